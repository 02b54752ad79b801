// Live voice input end to end inside a host: singing on the "Voice Sidechain" bus goes through the
// recorder, the analysis thread and the voice engine that the editor wires up, and comes out of
// processBlock as channel-16 notes of the sung pitches; switching input off ends the note; the
// audio block allocates nothing.
#include "AllocationCounter.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"
#include "support/StandaloneWrapper.h"
#include "voice/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kVoiceChannel = 16;

std::vector<float> sungNote (double midi, double seconds)
{
    testsignals::Tone tone;
    tone.f0 = 440.0 * std::pow (2.0, (midi - 69.0) / 12.0);
    tone.harmonics = 8;
    tone.rolloff = 1.2;
    tone.amplitude = 0.5;
    tone.vibratoHz = 5.0;
    tone.vibratoCents = 15.0;
    return testsignals::render (tone, kRate, (int) (seconds * kRate));
}

struct NoteOut
{
    bool on;
    int note;
};

class VoiceLiveInput : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        ASSERT_TRUE (processor->getBus (true, 0)->enable (true));
        processor->prepareToPlay (kRate, kBlock);
        editor.reset (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        processor->releaseResources();
        processor.reset();
        RedirectedFolders::TearDown();
    }

    /** Plays the samples into the sidechain block by block at about four times real time, keeping
        the channel-16 notes processBlock sends; counts what the blocks allocate. */
    void play (const std::vector<float>& samples)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (size_t start = 0; start < samples.size(); start += kBlock)
        {
            buffer.clear();
            const int n = (int) std::min ((size_t) kBlock, samples.size() - start);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, samples.data() + start, n);
            midi.clear();
            {
                const AllocationCounter::ScopedCount count;
                processor->processBlock (buffer, midi);
                allocations += count.allocations();
            }
            for (const auto event : midi)
            {
                const auto m = event.getMessage();
                if (m.getChannel() == kVoiceChannel && (m.isNoteOn() || m.isNoteOff()))
                    notes.push_back ({ m.isNoteOn(), m.getNoteNumber() });
            }
            juce::Thread::sleep ((int) (kBlock * 1000.0 / kRate / 4.0));
        }
    }

    std::vector<int> noteOns() const
    {
        std::vector<int> out;
        for (const auto& n : notes)
            if (n.on)
                out.push_back (n.note);
        return out;
    }

    std::unique_ptr<GlimmerodeAudioProcessor> processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor;
    std::vector<NoteOut> notes;
    std::size_t allocations = 0;
};
} // namespace

TEST_F (VoiceLiveInput, singingOnTheSidechainPlaysChannelSixteenNotesOfTheSungPitches)
{
    editor->requestVoiceInput (true, false);
    EXPECT_EQ (editor->getRecorder().hopSamples.load(), 128);

    // Warm-up: the first blocks after enabling may set up lazily.
    play (std::vector<float> (kBlock * 8, 0.0f));
    allocations = 0;

    auto phrase = sungNote (60.0, 0.8);
    for (auto v : std::vector<float> ((size_t) (0.4 * kRate), 0.0f))
        phrase.push_back (v);
    for (auto v : sungNote (67.0, 0.8))
        phrase.push_back (v);
    for (auto v : std::vector<float> ((size_t) (0.4 * kRate), 0.0f))
        phrase.push_back (v);
    play (phrase);

    EXPECT_EQ (noteOns(), (std::vector<int> { 60, 67 }));
    ASSERT_FALSE (notes.empty());
    EXPECT_FALSE (notes.back().on);   // the silence released the last note
    EXPECT_EQ (allocations, 0u);
}

TEST_F (VoiceLiveInput, switchingInputOffEndsTheHeldNote)
{
    editor->requestVoiceInput (true, false);
    play (sungNote (64.0, 0.6));
    ASSERT_EQ (noteOns(), (std::vector<int> { 64 }));
    ASSERT_TRUE (notes.back().on);

    editor->requestVoiceInput (false, false);
    play (std::vector<float> (kBlock * 4, 0.0f));
    ASSERT_FALSE (notes.empty());
    EXPECT_FALSE (notes.back().on);
    EXPECT_EQ (notes.back().note, 64);
}

TEST_F (VoiceLiveInput, switchingInputOffInAHostKeepsTheCaptureButNoLongerPlaysTheVoice)
{
    editor->requestVoiceInput (true, false);
    play (sungNote (64.0, 0.6));
    ASSERT_EQ (noteOns(), (std::vector<int> { 64 }));

    editor->setVoiceInputEnabled (false);
    auto& rec = editor->getRecorder();
    EXPECT_TRUE (rec.isRunning());
    EXPECT_TRUE (rec.isAnalysisRunning());

    // The capture goes on, but its frames no longer reach the voice engine.
    const auto framesBefore = rec.framesAnalysed.load();
    play (sungNote (67.0, 0.6));
    EXPECT_GT (rec.framesAnalysed.load(), framesBefore);
    EXPECT_EQ (noteOns(), (std::vector<int> { 64 }));
    ASSERT_FALSE (notes.empty());
    EXPECT_FALSE (notes.back().on);
}

class VoiceLiveInputStandalone : public RedirectedFolders {};

TEST_F (VoiceLiveInputStandalone, withoutAnAudioDeviceManagerInputStaysOff)
{
    glimmerode::testing::StandaloneWrapper standalone;
    auto processor = std::make_unique<GlimmerodeAudioProcessor>();
    processor->prepareToPlay (kRate, kBlock);
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->findStandaloneDeviceManager(), nullptr);

    editor->setVoiceInputEnabled (true);
    auto& rec = editor->getRecorder();
    EXPECT_FALSE (rec.isRunning());
    EXPECT_FALSE (rec.isAnalysisRunning());

    editor.reset();
    processor->releaseResources();
}
