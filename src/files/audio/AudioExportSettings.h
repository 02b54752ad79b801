// The choices of the Export Audio card: held by the editor for its lifetime, written neither to the
// plug-in state nor to the settings file, read once when a render starts.
#pragma once

#include <cstdint>

enum class AudioExportFormat : std::uint8_t
{
    Wav = 0,
    Flac = 1
};

enum class AudioExportRange : std::int32_t
{
    AllContent = 0,
    LoopRegion = 1,
    Selection = 2
};

struct AudioExportSettings
{
    static constexpr double kMaxTailSeconds = 10.0;
    static constexpr double kTailStepSeconds = 0.5;
    static constexpr int kFloatBitDepth = 32;        // 32 means 32-bit float, WAV only
    static constexpr int kMaxFlacBitDepth = 24;

    double tailSeconds = 2.0;                        // rendered after the range, 0..10 in steps of 0.5
    double sampleRate = 48000.0;                     // 44100, 48000 or 96000
    std::int32_t bitDepth = 24;                      // 16, 24 or 32
    AudioExportFormat format = AudioExportFormat::Wav;
    bool normalize = false;                          // peak to -1 dBFS afterwards
    bool includeEffects = true;                      // through the effects chain and master level
    AudioExportRange range = AudioExportRange::LoopRegion;

    /** The depth a file of this format is written at: FLAC carries at most 24 bits. */
    static int writtenBitDepth (int depth, bool isFlac) noexcept
    {
        return isFlac && depth > kMaxFlacBitDepth - 1 ? kMaxFlacBitDepth : depth;
    }
};
