// The editor's live voice wiring: ending the held voice note, the round-trip probe note, arming
// takes, and the live trace the voice step hands the roll while a take records.
#include "EditorTestSupport.h"

#include "editor/TransportButtons.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "pianoroll/core/RollCoreSteps.h"

#include <algorithm>
#include <functional>

using namespace editortest;

namespace
{
std::vector<std::vector<juce::uint8>> previewBytes (GlimmerodeAudioProcessor& processor)
{
    processor.getBlockMidiOut().clear();
    processor.drainPreviewRing ({ false, false });
    std::vector<std::vector<juce::uint8>> out;
    for (const auto metadata : processor.getBlockMidiOut())
    {
        const auto m = metadata.getMessage();
        out.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }
    return out;
}

using Bytes = std::vector<std::vector<juce::uint8>>;
} // namespace

class VoiceLiveWiring : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        processor->prepareToPlay (44100.0, 256);
        openEditor();
    }

    void TearDown() override
    {
        editor->requestVoiceInput (false, false);
        EditorFixture::TearDown();
    }
};

TEST_F (VoiceLiveWiring, allNotesOffEndsOnlyAHeldVoiceNote)
{
    struct Case { int held; Bytes sent; };
    const Case cases[] = {
        { 64, { { 0x8F, 64, 0 }, { 0xEF, 0x00, 0x40 }, { 0xDF, 0x00 } } },
        { -1, {} },
    };
    for (const auto& c : cases)
    {
        editor->getVoiceEngine().heldNote.store (c.held);
        editor->sendVoiceAllNotesOff();
        EXPECT_EQ (previewBytes (*processor), c.sent) << "held " << c.held;
        EXPECT_EQ (editor->getVoiceEngine().heldNote.load(), -1);
    }
    editor->sendVoiceAllNotesOff();
    EXPECT_TRUE (previewBytes (*processor).empty()) << "a second call finds nothing held";
}

// The file's pause ends the voice note for the engine: a mute set afterwards must not end it again,
// nor may the engine believe a note still sounds.
TEST_F (VoiceLiveWiring, allNotesOffLeavesTheEngineNoSoundingNoteToEndAgain)
{
    auto& engine = editor->getVoiceEngine();
    std::vector<juce::MidiMessage> sent;
    engine.noteEntryMode = 1;
    engine.muteNotes = false;
    engine.prepare (44100.0, 128, 48.0, [&sent] (const juce::MidiMessage& m) { sent.push_back (m); });
    PitchTracker::Frame tone;
    tone.pitch = 60.0f;
    tone.confidence = 0.9f;
    tone.level = 0.2f;
    tone.peak = 0.3f;
    tone.peakIndex = 512;
    for (int i = 0; i < 40 && engine.getHeldNote() < 0; ++i)
        engine.processFrame (tone);
    ASSERT_EQ (engine.getHeldNote(), 60);
    ASSERT_EQ (std::count_if (sent.begin(), sent.end(), [] (auto& m) { return m.isNoteOn(); }), 1);

    editor->sendVoiceAllNotesOff();
    EXPECT_EQ (previewBytes (*processor), (Bytes { { 0x8F, 60, 0 }, { 0xEF, 0x00, 0x40 }, { 0xDF, 0x00 } }));

    engine.muteNotes = true;
    for (int i = 0; i < 3; ++i)
        engine.processFrame (tone);
    EXPECT_EQ (std::count_if (sent.begin(), sent.end(), [] (auto& m) { return m.isNoteOff(); }), 0)
        << "the note the synth already ended is ended a second time";
    engine.prepare (44100.0, 128, 48.0, {});
}

TEST_F (VoiceLiveWiring, theRoundTripProbeIsNote81OnChannel16AfterABendCentre)
{
    editor->sendRoundTripTestNote (true);
    EXPECT_EQ (previewBytes (*processor), (Bytes { { 0xEF, 0x00, 0x40 }, { 0x9F, 81, 127 } }));
    editor->sendRoundTripTestNote (false);
    EXPECT_EQ (previewBytes (*processor), (Bytes { { 0x8F, 81, 0 } }));
}

TEST_F (VoiceLiveWiring, armingTakesAsksForVoiceInputWithoutOpeningTheWindow)
{
    auto* mic = findChild<MicButton> (*editor);
    ASSERT_NE (mic, nullptr);
    ASSERT_FALSE (editor->voiceInputOn);

    editor->setVoiceRecordArmed (true);
    EXPECT_TRUE (editor->voiceRecordArmed);
    EXPECT_TRUE (editor->voiceInputOn);
    EXPECT_TRUE (editor->previewMonitor);
    EXPECT_EQ (editor->getVoiceSettingsWindow(), nullptr);
    EXPECT_TRUE (mic->recordTakesOnPlay);
    EXPECT_TRUE (mic->voiceInputOn);

    editor->setVoiceRecordArmed (false);
    EXPECT_FALSE (editor->voiceRecordArmed);
    EXPECT_TRUE (editor->voiceInputOn) << "disarming leaves voice input on";
    EXPECT_FALSE (mic->recordTakesOnPlay);
}

// Mutes left from before (a window closed with its live preview off mutes everything) must not
// outlive the click that switches voice input on: a voice already sounding reaches its onset
// within a few frames of capture starting, long before the window's first tick.
TEST_F (VoiceLiveWiring, switchingVoiceInputOnLiftsStaleMonitorMutesBeforeAnyTickWithOrWithoutTheWindow)
{
    auto& engine = editor->getVoiceEngine();
    for (const bool openPanel : { false, true })
    {
        SCOPED_TRACE (openPanel ? "with the window" : "without the window");
        editor->requestVoiceInput (false, false);
        for (auto* mute : { &engine.muteNotes, &engine.muteExpression, &engine.muteTriggers })
            mute->store (true);

        editor->requestVoiceInput (true, openPanel);
        EXPECT_EQ (editor->getVoiceSettingsWindow() != nullptr, openPanel);
        EXPECT_FALSE (engine.muteNotes.load());
        EXPECT_FALSE (engine.muteExpression.load());
        EXPECT_FALSE (engine.muteTriggers.load());

        // And switched off, the voice is muted again, trigger hits included.
        editor->requestVoiceInput (false, false);
        EXPECT_TRUE (engine.muteNotes.load());
        EXPECT_TRUE (engine.muteExpression.load());
        EXPECT_TRUE (engine.muteTriggers.load());
    }
}

TEST_F (VoiceLiveWiring, theMicButtonShowsWhetherVoiceInputIsEnabledNotWhetherVoiceModeIsOn)
{
    auto* mic = findChild<MicButton> (*editor);
    ASSERT_NE (mic, nullptr);

    // Each step as the musician makes it: the mic click, the window's live-preview switch, the
    // mic click that ends voice input.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool voiceMode, inputEnabled;
    };
    const Step steps[] = {
        { "voice input asked for", [this] { editor->requestVoiceInput (true, false); }, true, true },
        { "live preview switched off", [this] { editor->setVoiceInputEnabled (false); }, true, false },
        { "live preview switched on", [this] { editor->setVoiceInputEnabled (true); }, true, true },
        { "voice input ended", [this] { editor->requestVoiceInput (false, false); }, false, false },
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (editor->voiceInputOn, step.voiceMode) << step.what;
        EXPECT_EQ (editor->previewMonitor, step.inputEnabled) << step.what;
        EXPECT_EQ (mic->voiceInputOn, step.inputEnabled) << step.what;
    }
}

TEST_F (VoiceLiveWiring, aRecordingTakeLeavesOneTraceFramePerVoiceStep)
{
    auto& roll = *editor->getPianoRoll();
    auto& engine = editor->getVoiceEngine();
    auto& rec = editor->getRecorder();
    editor->requestVoiceInput (true, false);
    ASSERT_TRUE (rec.isHostFed());

    // Pressure from LOUD, CC 74 from MOUTH; nothing sends CC 10.
    for (int route = 0; route < VoiceEngine::numRoutes; ++route)
        engine.routeOnFlag (route).store (false);
    engine.routeOnFlag (VoiceEngine::routeLoud).store (true);
    engine.routeTarget (VoiceEngine::routeLoud).store (-1);
    engine.routeOutput[VoiceEngine::routeLoud].store (0.25f);
    engine.routeOnFlag (VoiceEngine::routeMouth).store (true);
    engine.routeTarget (VoiceEngine::routeMouth).store (74);
    engine.routeOutput[VoiceEngine::routeMouth].store (0.5f);
    engine.heldNote.store (60);
    engine.smoothedPitch.store (60.3f);
    roll.playheadBeat.store (4.5);

    editor->voiceTimerStep();
    EXPECT_TRUE (RollCoreSteps { roll }.getVoiceTrace().empty()) << "no take records yet";

    roll.beginVoiceFrames (roll.getVoiceTakeTarget());
    rec.startTake (0.0);
    editor->voiceTimerStep();
    editor->voiceTimerStep();
    ASSERT_EQ (RollCoreSteps { roll }.getVoiceTrace().size(), 2u);
    const auto& frame = RollCoreSteps { roll }.getVoiceTrace().back();
    EXPECT_FLOAT_EQ (frame.beat, 4.5f);
    EXPECT_FLOAT_EQ (frame.heldPitch, 60.0f);
    EXPECT_FLOAT_EQ (frame.livePitch, 60.3f);
    EXPECT_FLOAT_EQ (frame.pressure, 0.25f);
    EXPECT_FLOAT_EQ (frame.slide, 0.5f);
    EXPECT_FLOAT_EQ (frame.pan, -1.0f);
    EXPECT_FLOAT_EQ (frame.routedValue, -1.0f) << "the expression editor shows no lane";
    EXPECT_EQ (RollCoreSteps { roll }.getVoiceRouteKind(), -1);

    // The voice window's "Live trace" reaches the roll on the next step and empties the trace.
    editor->voiceTrace = false;
    editor->voiceTimerStep();
    EXPECT_FALSE (roll.isLiveTraceOn());
    EXPECT_EQ (RollCoreSteps { roll }.getVoiceTrace().size(), 1u) << "emptied, then this step's frame";
    rec.stopTake();
}

// New Workspace starts an empty sketch: the trace the last take left on the roll goes with its
// notes, and the roll paints none of it.
TEST_F (VoiceLiveWiring, newWorkspaceClearsTheLastTakesVoiceTrace)
{
    auto& roll = *editor->getPianoRoll();
    roll.beginVoiceFrames (-1);
    for (double beat : { 1.0, 1.5, 2.0 })
        roll.appendVoiceFrame (beat, 60.0f, 60.2f, -1.0f, -1, 0.5f, 0.5f, -1.0f);
    ASSERT_EQ (RollCoreSteps { roll }.getVoiceTrace().size(), 3u);

    editor->newWorkspace (true);
    EXPECT_TRUE (RollCoreSteps { roll }.getVoiceTrace().empty());
}
