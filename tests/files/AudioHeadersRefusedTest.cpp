// Every audio reader refuses a file whose header claims what no sound holds (channels, sample size,
// sample rate, length, chunks past the end), says what it claims, and returns: the framework's
// readers loop for ever, crash or allocate by such claims once they decode a sample.
#include "FilesTestSupport.h"

#include "instruments/BuiltInSampler.h"
#include "platform/AudioFileOpening.h"
#include "voice/AudioFileJobs.h"
#include "voice/InputRecorder.h"
#include "voice/pads/PadSampleFile.h"

#include "support/HostileAudioHeaders.h"

#include <gtest/gtest.h>

namespace
{
    class AudioHeadersRefused : public FilesTest
    {
    protected:
        juce::File place (const juce::MemoryBlock& bytes, const juce::String& name) const
        {
            return HostileAudioHeaders::place (documents, bytes, name);
        }
    };

    /** One hostile header a test: on a reader that loops or crashes, the others still report. */
    class EachHostileHeader : public AudioHeadersRefused, public ::testing::WithParamInterface<int>
    {
    };
}

TEST_P (EachHostileHeader, EveryAudioReaderRefusesItAndSaysWhatItClaims)
{
    const auto hostile = HostileAudioHeaders::cases()[(size_t) GetParam()];
    SCOPED_TRACE (hostile.what);
    const auto file = place (hostile.bytes, hostile.name);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String refusal;
    EXPECT_EQ (openAudioFileReader (formats, file, refusal), nullptr);
    EXPECT_TRUE (refusal.contains (hostile.refusalHolds)) << "said: " << refusal;

    juce::AudioBuffer<float> padSample;
    std::array<float, TriggerPad::kPeakBins> peaks {};
    EXPECT_FALSE (readPadSampleFile (file, 48000.0, padSample, peaks));

    BuiltInSampler sampler;
    const auto loaded = sampler.loadSampleFile (file.getFullPathName());
    EXPECT_TRUE (loaded.failed());
    EXPECT_TRUE (loaded.getErrorMessage().contains (hostile.refusalHolds)) << "said: " << loaded.getErrorMessage();

    // A host state naming the file restores without it, and a save keeps its path.
    juce::XmlElement state ("Glimmerode");
    state.setAttribute ("bisSmpLevel", 0.0);
    state.setAttribute ("bisSmpFile", file.getFullPathName());
    BuiltInSampler restored;
    EXPECT_TRUE (restored.restoreSample (restored.readState (state)).failed());
    EXPECT_FALSE (restored.sampleLoaded.load());
    juce::XmlElement saved ("Glimmerode");
    restored.writeState (saved);
    EXPECT_EQ (saved.getStringAttribute ("bisSmpFile"), file.getFullPathName());

    InputRecorder recorder;
    juce::String message;
    EXPECT_FALSE (decodeAudioFileWorker (recorder, file, 48000.0, message));
    EXPECT_TRUE (message.startsWith ("Unreadable audio file. ") && message.contains (hostile.refusalHolds)) << "said: " << message;
}

INSTANTIATE_TEST_SUITE_P (Headers, EachHostileHeader, ::testing::Range (0, (int) HostileAudioHeaders::cases().size()));

TEST_F (AudioHeadersRefused, AWavCutShortInsideItsDataKeepsTheFramesItHolds)
{
    // 2^31 - 256 bytes claimed, 300 frames present: the frames present are the sample.
    const auto file = place (HostileAudioHeaders::wav ({ 1, 16, 44100, 0x7fffff00u, 300 }), "cut.wav");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = openAudioFileReader (formats, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_LE (reader->lengthInSamples, (juce::int64) file.getSize() / 2);
    EXPECT_GE (reader->lengthInSamples, 300);

    BuiltInSampler sampler;
    const auto loaded = sampler.loadSampleFile (file.getFullPathName());
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    EXPECT_EQ (sampler.getSampleName(), "cut");
}

TEST_F (AudioHeadersRefused, TheSamplerRefusesALengthItCouldNotHoldBeforeSettingMemoryAsideForIt)
{
    // 2^31 - 1 stereo frames claimed by 262 KB: what a compressed file could hold, 17 GB as floats.
    const auto file = place (HostileAudioHeaders::flac (0x7fffffffull, 2, 44100, 16, 262200), "claims.flac");
    BuiltInSampler sampler;
    const auto loaded = sampler.loadSampleFile (file.getFullPathName());
    EXPECT_EQ (loaded.getErrorMessage(), "\"claims.flac\" is too long to load as a sample.");
    EXPECT_FALSE (sampler.sampleLoaded.load());
}

TEST_F (AudioHeadersRefused, TheBoundsThemselvesAreRead)
{
    using namespace AudioHeaderBounds;
    const struct { HostileAudioHeaders::WavHeader header; const char* name; } sound[] = {
        { { (std::uint16_t) kMaxChannels, 32, 44100, kMaxChannels * 4 * 10, 10 }, "widest.wav" },
        { { 1, 8, (std::uint32_t) kMinSampleRate, 10, 10 }, "slowest.wav" },
        { { 2, 24, (std::uint32_t) kMaxSampleRate, 60, 10 }, "fastest.wav" },
    };
    for (const auto& c : sound)
    {
        SCOPED_TRACE (c.name);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::String refusal;
        const auto reader = openAudioFileReader (formats, place (HostileAudioHeaders::wav (c.header), c.name), refusal);
        ASSERT_NE (reader, nullptr) << refusal;
        EXPECT_EQ (reader->lengthInSamples, 10);
    }
}
