// A pad sample whose header claims what no sound holds, dropped on a pad cell as the musician drops
// it: the drop returns, the pad and the processor's slot keep the sound they had, the toast says what
// the file claims, and a good file dropped after it still becomes the pad's sound.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/PanelTestSupport.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "support/HostileAudioHeaders.h"
#include "voice/pads/PadSampleFile.h"

using namespace paneltest;

namespace
{
class PadRefusedSample : public PanelFixture
{
protected:
    juce::File place (const juce::MemoryBlock& bytes, const juce::String& name) const
    {
        return HostileAudioHeaders::place (documents, bytes, name);
    }

    /** A mono 16-bit WAV of `frames` decaying samples at 44100 Hz. */
    juce::File hitWav (const juce::String& name, int frames, float level)
    {
        const auto wav = documents.getChildFile (name);
        wav.deleteFile();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        EXPECT_NE (writer, nullptr);
        juce::AudioBuffer<float> hit (1, frames);
        for (int i = 0; i < frames; ++i)
            hit.setSample (0, i, level * std::exp (-0.002f * (float) i));
        writer->writeFromAudioSampleBuffer (hit, 0, frames);
        return wav;
    }

    void dropOnPad (VoiceSettingsComponent& p, int pad, const juce::File& file)
    {
        const auto at = p.padCellBounds[(size_t) pad].getCentre();
        p.filesDropped ({ file.getFullPathName() }, at.x, at.y);
    }

    juce::String toastTitle() { return editor->getPianoRoll()->getToastTitle(); }
    juce::String toastMessage() { return editor->getPianoRoll()->getToastMessage(); }
};
} // namespace

TEST_F (PadRefusedSample, aDroppedHeaderThatClaimsTooMuchKeepsThePadsSoundAndSaysWhatItClaims)
{
    // The processor runs at 48 kHz: the pad's sound is resampled from the file's 44.1 kHz.
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    auto& p = openTrigTab();
    ASSERT_FALSE (p.padCellBounds[0].isEmpty());

    dropOnPad (p, 0, hitWav ("first.wav", 4410, 0.5f));
    ASSERT_TRUE (p.getSelectedPad()->hasSamplePeaks);
    const int goodLength = processor->getPadSampleLength (0);
    EXPECT_EQ (goodLength, 4800) << "0.1 s at the processor's rate";
    const auto goodPeaks = p.getSelectedPad()->samplePeaks;

    struct Case { const char* what; juce::MemoryBlock bytes; const char* name; const char* claim; };
    const Case cases[] = {
        { "5761 channels at 8 bits", HostileAudioHeaders::wav ({ 5761, 8, 44100, 5761 * 100, 0 }), "channels.wav", "5761 channels" },
        { "an AIFF of 5761 channels", HostileAudioHeaders::aiff ({ 5761, 8, 1, 0x400e, 0xac440000u, true }), "channels.aif", "5761 channels" },
        { "a FLAC of 4294967295 frames", HostileAudioHeaders::flac (0xffffffffull), "long.flac", "4294967295 samples" },
        { "a WAV at 1 Hz", HostileAudioHeaders::wav ({ 1, 16, 1, 2000000000u, 10 }), "slow.wav", "sample rate of 1 Hz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dropOnPad (p, 0, place (c.bytes, c.name));
        EXPECT_EQ (processor->getPadSampleLength (0), goodLength) << "the slot keeps its sound";
        EXPECT_EQ (p.getSelectedPad()->samplePeaks, goodPeaks);
        EXPECT_TRUE (p.getSelectedPad()->hasSamplePeaks);
        EXPECT_EQ (toastTitle(), "Sample not loaded");
        EXPECT_TRUE (toastMessage().startsWith (juce::String (c.name) + " could not be read as audio.")) << toastMessage();
        EXPECT_TRUE (toastMessage().contains (c.claim)) << "says what the file claims: " << toastMessage();
        EXPECT_TRUE (toastMessage().endsWith ("The pad keeps its sound.")) << toastMessage();
        EXPECT_EQ (p.getSelectedPad()->sample.getFileName(), "first.wav") << "the pad keeps the file of its sound";
        EXPECT_EQ (p.padSampleButton.getButtonText(), "first.wav");
    }

    // A second use after the refusals: a good file still becomes the pad's sound.
    dropOnPad (p, 0, hitWav ("second.wav", 8820, 0.25f));
    EXPECT_EQ (processor->getPadSampleLength (0), 9600);
    EXPECT_NEAR (p.getSelectedPad()->samplePeaks[0], 0.25f, 0.01f);
    EXPECT_EQ (p.getSelectedPad()->sample.getFileName(), "second.wav");
}

TEST_F (PadRefusedSample, filesAtTheHeaderBoundsAreStillPadSounds)
{
    auto& p = openTrigTab();
    struct Case { const char* what; HostileAudioHeaders::WavHeader header; const char* name; int length; };
    // Silent frames of each: the pad takes at most 4 s of the file, resampled to 44.1 kHz.
    const Case cases[] = {
        { "64 channels of 32 bits", { 64, 32, 44100, 64 * 4 * 441, 441 }, "widest.wav", 441 },
        { "1000 Hz", { 1, 8, 1000, 100, 100 }, "slowest.wav", 4410 },
        { "768000 Hz", { 2, 24, 768000, 6 * 7680, 7680 }, "fastest.wav", 441 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dropOnPad (p, 0, place (HostileAudioHeaders::wav (c.header), c.name));
        EXPECT_EQ (processor->getPadSampleLength (0), c.length);
        EXPECT_EQ (p.getSelectedPad()->sample.getFileName(), c.name);
    }
}

TEST_F (PadRefusedSample, aRefusedVoiceInputFileKeepsTheLoadedFileAndAGoodOneAfterItLoads)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    auto& rec = processor->getRecorder();
    ASSERT_TRUE (rec.prepare (48000.0, false));
    const auto waitFor = [] (std::function<bool()> condition)
    {
        for (int i = 0; i < 500 && ! condition(); ++i)
            pumpMessages (20);
        return condition();
    };

    const auto first = hitWav ("first.wav", 4410, 0.5f);
    p.filesDropped ({ first.getFullPathName() }, 5, 5);
    ASSERT_TRUE (waitFor ([&] { return toastTitle() == "Loaded: first.wav"; })) << toastTitle();
    EXPECT_EQ (rec.getFileLength(), 4800) << "0.1 s at the recorder's 48 kHz";
    // A loaded file is looked through for its pitch range on the same worker; a file dropped
    // before that is over is answered "Still busy", which is not what this test is about.
    ASSERT_TRUE (waitFor ([&] { return ! rec.isFileJobBusy(); }));

    p.filesDropped ({ place (HostileAudioHeaders::wav ({ 5761, 8, 44100, 5761 * 100, 0 }), "channels.wav").getFullPathName() }, 5, 5);
    ASSERT_TRUE (waitFor ([&] { return toastTitle() == "Could not load channels.wav"; })) << toastTitle();
    EXPECT_EQ (toastMessage(), "Unreadable audio file. The file claims 5761 channels; from 1 to 64 are read");
    EXPECT_EQ (rec.filePath, first.getFullPathName()) << "the loaded file stays";
    EXPECT_EQ (rec.getFileLength(), 4800);

    const auto second = hitWav ("second.wav", 8820, 0.25f);
    p.filesDropped ({ second.getFullPathName() }, 5, 5);
    ASSERT_TRUE (waitFor ([&] { return toastTitle() == "Loaded: second.wav"; })) << toastTitle();
    EXPECT_EQ (rec.filePath, second.getFullPathName());
    EXPECT_EQ (rec.getFileLength(), 9600);
}

TEST_F (PadRefusedSample, aSixChannelFileGivesATwoChannelSoundOfItsFirstTwoChannels)
{
    // Each of the six channels holds its own level: 0.1, 0.2, ... 0.6; 10 s of them.
    const auto wide = documents.getChildFile ("six.wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wide), 44100.0, 6, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> levels (6, 441000);
        for (int c = 0; c < 6; ++c)
            juce::FloatVectorOperations::fill (levels.getWritePointer (c), 0.1f * (float) (c + 1), 441000);
        writer->writeFromAudioSampleBuffer (levels, 0, 441000);
    }

    juce::AudioBuffer<float> sample;
    std::array<float, TriggerPad::kPeakBins> peaks {};
    ASSERT_TRUE (readPadSampleFile (wide, 44100.0, sample, peaks));
    ASSERT_EQ (sample.getNumChannels(), 2);
    EXPECT_EQ (sample.getNumSamples(), 4 * 44100) << "the first 4 seconds";
    for (int c = 0; c < 2; ++c)
        for (const int i : { 0, 100000, 4 * 44100 - 1 })
            EXPECT_NEAR (sample.getSample (c, i), 0.1f * (float) (c + 1), 0.001f) << "channel " << c << " at " << i;
    EXPECT_NEAR (peaks[47], 0.1f, 0.001f);
}
