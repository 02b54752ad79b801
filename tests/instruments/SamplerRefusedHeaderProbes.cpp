// The sampler given a file whose header claims what no sound holds: the load returns at once with
// what the file claims, the sample that was playing keeps playing with its root, loop and range, and
// a good file loaded after it is the new sample. Ordinary files with metadata chunks and files at the
// header bounds still load.
#include "InstrumentTestSupport.h"
#include "SampleFiles.h"

#include "instruments/BuiltInSampler.h"
#include "support/HostileAudioHeaders.h"

#include <gtest/gtest.h>

using namespace InstrumentTest;
using SampleFiles::Format;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kFileRate = 44100.0;

// The folder is declared before the sampler, so the sampler is destroyed first and the files are
// deleted after it. TearDown runs before either goes.
struct SamplerRefusedHeader : ::testing::Test
{
    SampleFiles::ScratchFolder scratch;
    BuiltInSampler sampler;

    void TearDown() override { sampler.releaseSampleSlots(); }

    juce::File place (const juce::MemoryBlock& bytes, const juce::String& name) const
    {
        const auto file = scratch.folder.getChildFile (name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a File.
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File writeSine (const juce::String& name, Format format, double hz, double seconds)
    {
        const auto frames = (int) (seconds * kFileRate);
        return SampleFiles::write (scratch.folder, name, format, SampleFiles::sine (hz, kFileRate, frames), kFileRate);
    }

    // Plays the current sample at its own root note, so the result is the pitch recorded in the
    // file whatever the root is. Preparing at 48000 Hz for files made at 44100 Hz means a missing
    // rate conversion would show as a wrong pitch. This switches the filter off and leaves it off.
    double playedPitch()
    {
        sampler.setFilterEnabled (false);
        sampler.prepare (kRate);
        juce::MidiBuffer midi;
        addNoteOn (midi, 2, sampler.getRootNote(), 127);
        const auto out = render (sampler, 24000, midi);
        addNoteOff (midi, 2, sampler.getRootNote());
        // Measures 0.4 s from 50 ms in, which passes over the attack and stops 2400 samples before
        // the end of the render. For 441 Hz that is about 176 periods.
        return zeroCrossingFrequency (out.left.data() + 2400, 19200, kRate);
    }
};
} // namespace

TEST_F (SamplerRefusedHeader, aRefusedFileKeepsThePlayingSampleWithItsSettingsAndSaysWhatItClaims)
{
    const auto tone = writeSine ("tone", Format::wav, 441.0, 2.0);
    ASSERT_TRUE (sampler.loadSampleFile (tone.getFullPathName()).wasOk());
    // Settings chosen by hand before the refusals, so that a load which resets them, even to what
    // it would pick for this same tone, can be seen.
    sampler.setRootNote (64);
    sampler.setLoopMode (1);
    sampler.setLoopPoints (1000, 3000);
    sampler.setPlayRange (100, 40000);
    // Kept as a pointer, so the check below asks for the very same sample object and not for an
    // equal one loaded again.
    const auto* playing = sampler.getCurrentSample();

    struct Case { const char* what; juce::MemoryBlock bytes; const char* name; const char* message; };
    // Each header breaks one bound that its message names: channels, bits a sample, rate or
    // length. The messages are compared in full, so a change to their wording or to the accepted
    // ranges has to be made here too.
    const Case cases[] = {
        { "a WAV of 5761 channels at 8 bits", HostileAudioHeaders::wav ({ 5761, 8, 44100, 5761 * 100, 0 }), "channels.wav",
          "\"channels.wav\" could not be read as audio. The file claims 5761 channels; from 1 to 64 are read." },
        { "a WAV of 12 bits a sample", HostileAudioHeaders::wav ({ 1, 12, 44100, 100, 0 }), "odd.wav",
          "\"odd.wav\" could not be read as audio. The file claims 12 bits a sample; 8, 16, 24 or 32 are read." },
        { "a WAV at 2 GHz", HostileAudioHeaders::wav ({ 1, 16, 2000000000u, 20, 10 }), "fast.wav",
          "\"fast.wav\" could not be read as audio. The file claims a sample rate of 2000000000 Hz; rates from 1000 to 768000 Hz are read." },
        { "an AIFF of -1000 frames", HostileAudioHeaders::aiff ({ 1, 16, -1000, 0x400e, 0xac440000u, false }), "negative.aif",
          "\"negative.aif\" could not be read as audio. The file claims a length of -1000 samples." },
    };
    // The refusals follow one another on the same sampler, so each one also starts from the state
    // that the one before it left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto loaded = sampler.loadSampleFile (place (c.bytes, c.name).getFullPathName());
        ASSERT_TRUE (loaded.failed());
        EXPECT_EQ (loaded.getErrorMessage(), c.message);
        EXPECT_EQ (sampler.getCurrentSample(), playing);
        EXPECT_EQ (sampler.getSampleFile(), tone.getFullPathName());
        EXPECT_EQ (sampler.getSampleName(), "tone");
        EXPECT_EQ (sampler.getRootNote(), 64);
        EXPECT_EQ (sampler.getLoopMode(), 1);
        EXPECT_EQ (sampler.getLoopStart(), 1000);
        EXPECT_EQ (sampler.getLoopEnd(), 3000);
        EXPECT_EQ (sampler.getStart(), 100);
        EXPECT_EQ (sampler.getEnd(), 40000);
    }
    sampler.setRootNote (69);
    // With the loop off, the render has to fit in the play range: 24000 samples at 48000 Hz use
    // 22050 frames of the file, and from frame 100 that ends near 22150, well before 40000.
    sampler.setLoopMode (0);
    EXPECT_NEAR (playedPitch(), 441.0, 1.0) << "the old sample still plays";

    // A second use after the refusals: a good file becomes the sample, with a root of its own.
    const auto higher = writeSine ("higher", Format::flac, 882.0, 1.0);
    ASSERT_TRUE (sampler.loadSampleFile (higher.getFullPathName()).wasOk());
    EXPECT_EQ (sampler.getSampleName(), "higher");
    EXPECT_EQ (sampler.getSampleFile(), higher.getFullPathName());
    EXPECT_EQ (sampler.getCurrentSample()->getLength(), 44100);
    // 882 Hz lies just above the 880 Hz of note 81, so the root follows the new tone and the 69
    // set for the old one is not carried over.
    EXPECT_EQ (sampler.getRootNote(), 81);
    EXPECT_NEAR (playedPitch(), 882.0, 2.0);
}

TEST_F (SamplerRefusedHeader, ordinaryFilesAndFilesAtTheBoundsStillLoad)
{
    // One row for each file to write. The rows spell out bits, rate and metadata, which
    // SampleFiles::write does not let a caller choose.
    struct Written { const char* name; Format format; int bits; double rate; int channels; juce::StringPairArray metadata; };
    juce::StringPairArray described, listed, looped;
    described.set ("bwav description", "a take");                 // a "bext" chunk
    listed.set ("IART", "the singer");                            // a "LIST" "INFO" chunk
    looped.set ("NumSampleLoops", "1");                           // a "smpl" chunk
    looped.set ("Loop0Start", "100");
    looped.set ("Loop0End", "900");
    looped.set ("Loop0Type", "0");
    // Together these cover 8, 16, 24 and 32 bits, rates from 22050 to 192000 Hz and one, two and
    // six channels. The three metadata rows differ only in the extra chunk, so a failure there
    // points at how that chunk is read.
    const Written written[] = {
        { "float32", Format::wav, 32, 44100.0, 2, {} },
        { "eight", Format::wav, 8, 22050.0, 1, {} },
        { "deep", Format::wav, 24, 96000.0, 6, {} },
        { "broadcast", Format::wav, 16, 44100.0, 1, described },
        { "listed", Format::wav, 16, 44100.0, 1, listed },
        { "looped", Format::wav, 16, 44100.0, 1, looped },
        { "apple", Format::aiff, 24, 48000.0, 2, {} },
        { "lossless", Format::flac, 24, 192000.0, 2, {} },
        { "vorbis", Format::ogg, 16, 48000.0, 2, {} },
    };
    for (const auto& w : written)
    {
        SCOPED_TRACE (w.name);
        // A twentieth of a second, cut to whole frames: 22050 Hz gives 1102. The loop of the
        // "looped" row, 100 to 900, fits in its 2205 frames.
        const int frames = (int) (w.rate * 0.05);
        const auto file = scratch.folder.getChildFile (juce::String (w.name) + SampleFiles::extensionOf (w.format));
        {
            // The inner block ends the writer's life before the load, so the file is complete on
            // disk when the sampler opens it.
            auto format = SampleFiles::formatFor (w.format);
            std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
            ASSERT_NE (stream, nullptr);
            const int quality = w.format == Format::ogg ? format->getQualityOptions().size() - 1 : 0;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format->createWriterFor (stream.get(), w.rate, (unsigned int) w.channels, w.bits, w.metadata, quality));
            ASSERT_NE (writer, nullptr);
            // The writer has taken the stream over; without the release it would be deleted twice.
            stream.release();
            writer->writeFromAudioSampleBuffer (SampleFiles::sine (441.0, w.rate, frames, w.channels), 0, frames);
        }
        const auto loaded = sampler.loadSampleFile (file.getFullPathName());
        ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
        EXPECT_EQ (sampler.getSampleName(), w.name);
        EXPECT_EQ (sampler.getCurrentSample()->getNumChannels(), w.channels);
        // Ogg may come back up to 2048 frames longer or shorter; the other formats must keep the
        // exact count.
        EXPECT_NEAR (sampler.getCurrentSample()->getLength(), frames, w.format == Format::ogg ? 2048 : 0);
        EXPECT_EQ (sampler.getCurrentSample()->getSampleRate(), w.rate);
    }

    // Headers made byte by byte at the bounds themselves.
    struct Bound { const char* what; HostileAudioHeaders::WavHeader header; const char* name; int channels; };
    // The fourth number is the size of the sound data, channels times bytes a sample times 100
    // frames: 2 * 3 * 100 = 600 for the last row. It has to agree with the other fields, as each
    // file is expected to load with a length of 100.
    const Bound bounds[] = {
        { "64 channels of 32 bits", { 64, 32, 44100, 64 * 4 * 100, 100 }, "widest.wav", 64 },
        { "1000 Hz", { 1, 8, 1000, 100, 100 }, "slowest.wav", 1 },
        { "768000 Hz", { 2, 24, 768000, 600, 100 }, "fastest.wav", 2 },
    };
    // These sit on the limits quoted in the refusal messages, 64 channels and 1000 and 768000 Hz,
    // so a comparison that shut out the limit itself would fail here.
    for (const auto& b : bounds)
    {
        SCOPED_TRACE (b.what);
        const auto loaded = sampler.loadSampleFile (place (HostileAudioHeaders::wav (b.header), b.name).getFullPathName());
        ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
        EXPECT_EQ (sampler.getCurrentSample()->getLength(), 100);
        EXPECT_EQ (sampler.getCurrentSample()->getNumChannels(), b.channels);
    }
}

TEST_F (SamplerRefusedHeader, longSilencesThatCompressTightlyStillLoad)
{
    // Silence packs the most frames into each byte a compressed file holds.
    for (const auto format : { Format::flac, Format::ogg })
    {
        SCOPED_TRACE (SampleFiles::extensionOf (format));
        // One minute of stereo, 2646000 frames. A check that judged a claimed length by the size
        // of the file would have to let this through.
        juce::AudioBuffer<float> silence (2, (int) (60 * kFileRate));
        // A new AudioBuffer holds whatever was in memory, so the silence has to be written.
        silence.clear();
        const auto file = SampleFiles::write (scratch.folder, "silence", format, silence, kFileRate);
        const auto loaded = sampler.loadSampleFile (file.getFullPathName());
        ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage() << " (" << file.getSize() << " bytes)";
        // The same 2048 frames of leeway serves both formats, though only Ogg needed it in the
        // test above.
        EXPECT_NEAR (sampler.getCurrentSample()->getLength(), 60 * kFileRate, 2048);
    }
}
