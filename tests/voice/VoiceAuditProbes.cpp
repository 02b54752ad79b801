// What a singer and a synth see when the monitor's note mute changes while a voice already sounds
// (a second and a third change, a split and a hiss under the mute), every note name the voice
// window shows against the roll's naming (note 60 reads "C5"), and the voice window at 200 % on a
// 1920 x 1200 display opened a second time and from low on the screen.
#include "voice/panel/GlyphRecorder.h"
#include "voice/panel/PanelTestSupport.h"

#include "support/VirtualDisplay.h"
#include "voice/VoiceEngine.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace paneltest;

namespace
{
constexpr double kFramePeriodMs = 5.8;
constexpr int kHop = 128;
constexpr double kRate = kHop * 1000.0 / kFramePeriodMs;

PitchTracker::Frame voiced (float pitch, float level = 0.2f, float peak = 0.3f) { return testsignals::sungFrame (pitch, level, peak); }

PitchTracker::Frame quiet() { return voiced (0.0f, 0.0f, 0.0f); }

PitchTracker::Frame hiss() { return testsignals::hissFrame(); }

/** An engine on the live hop whose MIDI callback keeps every message, and what a synth holds. */
struct Singer
{
    VoiceEngine engine;
    std::vector<juce::MidiMessage> sent;

    Singer()
    {
        engine.noteEntryMode = 1;   // Smooth
        engine.prepare (kRate, kHop, 48.0, [this] (const juce::MidiMessage& m) { sent.push_back (m); });
    }

    void feed (const PitchTracker::Frame& frame, int count)
    {
        for (int i = 0; i < count; ++i)
            engine.processFrame (frame);
    }

    /** Frames fed until a note-on arrives (0 when none within the limit). */
    int framesToNoteOn (const PitchTracker::Frame& frame, int limit)
    {
        const auto before = noteOns();
        for (int i = 1; i <= limit; ++i)
        {
            engine.processFrame (frame);
            if (noteOns() > before)
                return i;
        }
        return 0;
    }

    int noteOns() const { return count ([] (const juce::MidiMessage& m) { return m.isNoteOn(); }); }
    int noteOffs() const { return count ([] (const juce::MidiMessage& m) { return m.isNoteOff(); }); }

    int count (const std::function<bool (const juce::MidiMessage&)>& match) const
    {
        int n = 0;
        for (const auto& m : sent)
            n += match (m) ? 1 : 0;
        return n;
    }

    /** The notes a synth fed these messages still plays. */
    std::vector<int> sounding() const
    {
        std::vector<int> depth (128, 0);
        for (const auto& m : sent)
        {
            if (m.isNoteOn())
                depth[(size_t) m.getNoteNumber()] = 1;
            else if (m.isNoteOff())
                depth[(size_t) m.getNoteNumber()] = 0;
        }
        std::vector<int> notes;
        for (int n = 0; n < 128; ++n)
            if (depth[(size_t) n] != 0)
                notes.push_back (n);
        return notes;
    }
};
} // namespace

// Mute, unmute, mute, unmute while one steady voice goes on: each lift sounds the held note again,
// each mute ends it, and when the voice stops nothing is left sounding.
TEST (VoiceMuteProbes, aMuteSwitchedTwiceEachWayWhileTheVoiceGoesOnLeavesTheSynthInStepWithTheEngine)
{
    Singer s;
    s.engine.muteNotes = true;
    s.feed (voiced (57.0f), 12);
    ASSERT_EQ (s.engine.getHeldNote(), 57);
    EXPECT_EQ (s.noteOns(), 0);

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        s.engine.muteNotes = false;
        const int frames = s.framesToNoteOn (voiced (57.0f), 6);
        EXPECT_GE (frames, 1) << "the held note never reached the synth";
        EXPECT_LE (frames, 2);
        EXPECT_EQ (s.sounding(), std::vector<int> { 57 });

        s.engine.muteNotes = true;
        s.feed (voiced (57.0f), 3);
        EXPECT_TRUE (s.sounding().empty()) << "the mute ends what sounds";
        EXPECT_EQ (s.engine.getHeldNote(), 57);
    }

    s.engine.muteNotes = false;
    EXPECT_GE (s.framesToNoteOn (voiced (57.0f), 6), 1);
    s.feed (quiet(), 40);
    EXPECT_EQ (s.engine.getHeldNote(), -1);
    EXPECT_TRUE (s.sounding().empty());
    EXPECT_EQ (s.noteOns(), 3);
    EXPECT_EQ (s.noteOffs(), 3);
}

// Under the mute the voice leaps past the split interval: the engine moves on to the new note. When
// the mute lifts the synth plays the note the engine holds, never the one the voice left.
TEST (VoiceMuteProbes, aNoteSplitUnderTheMuteSoundsAsTheNewNoteOnceTheMuteLifts)
{
    Singer s;
    s.engine.splitInterval = 4.0f;
    s.engine.muteNotes = true;
    s.feed (voiced (57.0f), 20);
    s.feed (voiced (64.0f), 30);
    ASSERT_EQ (s.engine.getHeldNote(), 64) << "the engine follows the leap under the mute";

    s.engine.muteNotes = false;
    EXPECT_GE (s.framesToNoteOn (voiced (64.0f), 6), 1);
    EXPECT_EQ (s.sounding(), std::vector<int> { 64 });
    EXPECT_EQ (s.count ([] (const juce::MidiMessage& m) { return m.isNoteOn() && m.getNoteNumber() == 57; }), 0);

    s.feed (quiet(), 40);
    EXPECT_TRUE (s.sounding().empty());
}

// A renote (bend policy "no bends") under the mute: the same rule, the held note sounds at the lift.
TEST (VoiceMuteProbes, aRenoteUnderTheMuteSoundsAsTheRenotedNoteOnceTheMuteLifts)
{
    Singer s;
    s.engine.bendPolicy = 1;
    s.engine.muteNotes = true;
    s.feed (voiced (57.0f), 20);
    s.feed (voiced (59.0f), 20);
    ASSERT_EQ (s.engine.getHeldNote(), 59);

    s.engine.muteNotes = false;
    EXPECT_GE (s.framesToNoteOn (voiced (59.0f), 6), 1);
    EXPECT_EQ (s.sounding(), std::vector<int> { 59 });
    s.feed (quiet(), 40);
    EXPECT_TRUE (s.sounding().empty());
}

// A hiss that starts a note while notes are muted, then goes on after the mute lifts: the engine
// holds a note the synth never got unless it sounds it.
TEST (VoiceMuteProbes, aNoteAHissStartedUnderTheMuteSoundsOnceTheMuteLiftsWhileTheHissGoesOn)
{
    Singer s;
    s.engine.noiseStartsNotes = true;
    s.engine.offOnGateOffOnly = true;
    s.engine.muteNotes = true;
    s.feed (hiss(), 4);
    const int held = s.engine.getHeldNote();
    ASSERT_GE (held, 0) << "the hiss starts a note under the mute";
    EXPECT_EQ (s.noteOns(), 0);

    s.engine.muteNotes = false;
    s.feed (hiss(), 6);
    ASSERT_EQ (s.engine.getHeldNote(), held) << "the hiss still holds its note";
    EXPECT_EQ (s.sounding(), std::vector<int> { held }) << "the engine holds a note it never sent";
}

// The flush the editor asks for while a swallowed note is held: nothing was sent, so nothing but
// the bend's centre goes out, and the next voice starts a note of its own.
TEST (VoiceMuteProbes, aFlushOfANoteTheMuteSwallowedSendsNoNoteOffAndTheNextVoiceSoundsAfterTheLift)
{
    Singer s;
    s.engine.muteNotes = true;
    s.feed (voiced (57.0f), 12);
    ASSERT_EQ (s.engine.getHeldNote(), 57);
    s.engine.releaseRequested = true;
    s.feed (quiet(), 40);
    EXPECT_EQ (s.noteOffs(), 0) << "a note that never sounded is not ended";
    EXPECT_EQ (s.engine.getHeldNote(), -1);

    s.engine.muteNotes = false;
    EXPECT_GE (s.framesToNoteOn (voiced (60.0f), 30), 1);
    EXPECT_EQ (s.sounding(), std::vector<int> { 60 });
}

//==================================================================================================
namespace
{
// One display for every window of this file, there before the framework first looks for one: a
// window opened earlier in the program without it leaves the framework with no display to fit.
glimmerode::testing::ProcessDisplay& laptopDisplay()
{
    static glimmerode::testing::ProcessDisplay server ("1920x1200x24");
    return server;
}

/** The panel's fixture with the laptop's display there, and Xlib set up as a host sets it up. */
class PanelOnLaptopDisplay : public PanelFixture
{
protected:
    void SetUp() override
    {
        if (laptopDisplay().ok())
        {
            ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        }
        PanelFixture::SetUp();
    }
};

class VoiceWindowNoteNames : public PanelOnLaptopDisplay
{
protected:
    void TearDown() override
    {
        engine().smoothedPitch = -1.0f;
        engine().rawPitch = -1.0f;
        engine().displayTunedNote = -1;
        PanelOnLaptopDisplay::TearDown();
    }

    /** The texts the panel paints itself (its buttons, drawn over it, left out) inside the area. */
    juce::StringArray textsPainted (VoiceSettingsComponent& p, juce::Rectangle<float> area)
    {
        juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
        GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            p.paint (g);
        }
        return recorder.textsIn (area);
    }
};
} // namespace

// The PITCH card's value as the window paints it: the roll's naming with the cents after it.
TEST_F (VoiceWindowNoteNames, thePitchCardNamesTheSungPitchAsTheRollDoes)
{
    struct Case
    {
        float pitch;
        const char* shown;
    };
    // Note 57 is 220 Hz, "A4" in the roll's key column; 59.6 lies 40 cents under C5.
    const Case cases[] = { { 57.12f, "A4+12c" }, { 56.93f, "A4-7c" }, { 60.0f, "C5" }, { 59.6f, "C5-40c" }, { 69.0f, "A5" } };
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabTune);
    pumpMessages (30);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        engine().smoothedPitch = c.pitch;
        engine().rawPitch = c.pitch;
        const auto card = p.cardAreas[3].toFloat();
        ASSERT_FALSE (card.isEmpty());
        const auto texts = textsPainted (p, card.withHeight (20.0f));
        // The heading's title and value stand on one baseline (whitespace draws no glyph).
        EXPECT_TRUE (texts.contains ("Pitch" + juce::String (c.shown))) << texts.joinIntoString (" | ");
    }
}

// The TUNE tab's target readout and the Tune Bind Learn caption after a tick of the panel's timer.
TEST_F (VoiceWindowNoteNames, theTuneTargetAndTheLearnCaptionNameNotesAsTheRollDoes)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabTune);
    pumpMessages (30);

    engine().displayTunedNote = 57;
    const auto box = p.tuneRollBox.toFloat();
    ASSERT_FALSE (box.isEmpty());
    const auto texts = textsPainted (p, box.withTrimmedTop (box.getHeight() - 20.0f).withTrimmedLeft (box.getWidth() - 80.0f));
    // The arrow before the name is no glyph the recorder spells.
    EXPECT_TRUE (texts.size() == 1 && texts[0].endsWith ("A4")) << texts.joinIntoString (" | ");

    editor->tuneBindSource = 0;
    auto& gate = processor->getVoiceGateKey();
    gate.tuneBindLearn = false;
    for (const auto& [note, caption] : { std::pair { 60, "C5" }, std::pair { 57, "A4" }, std::pair { 0, "C0" } })
    {
        gate.tuneBindNote = note;
        p.timerCallback();
        EXPECT_EQ (p.learnButton.getButtonText(), juce::String (caption)) << note;
    }
}

//==================================================================================================
namespace
{
class VoiceWindowAtTwoHundredPercent : public PanelOnLaptopDisplay
{
protected:
    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        UserSettings::instance().uiScale = 100;
        PanelOnLaptopDisplay::TearDown();
    }
};
} // namespace

// The window opened, closed and opened again, with the editor high and then low on the display,
// and opened by the microphone's click: every time it lies on the display with its title bar.
TEST_F (VoiceWindowAtTwoHundredPercent, everyOpeningLiesOnTheDisplayWhereverTheEditorStands)
{
    if (! laptopDisplay().ok())
        GTEST_SKIP() << laptopDisplay().failure;

    UserSettings::instance().uiScale = 200;
    auto& shell = openEditor();
    shell.addToDesktop (0);
    shell.setVisible (true);
    const juce::Rectangle<int> userArea (0, 0, 1920, 1200);
    constexpr int kTitleBar = 32;   // a native title bar

    const juce::Rectangle<int> editorPlaces[] = { { 40, 30, 1200, 800 }, { 40, 30, 1200, 800 }, { 300, 700, 1200, 480 }, { 700, 380, 1200, 800 } };
    for (const auto& place : editorPlaces)
    {
        SCOPED_TRACE (place.toString());
        shell.setBounds (place);
        auto& panel = openPanel();
        panel.setActiveTab (VoiceSettingsComponent::tabCal);
        pumpMessages (150);
        auto* window = editor->getVoiceSettingsWindow();
        ASSERT_NE (window, nullptr);
        const auto bounds = window->getScreenBounds();
        EXPECT_TRUE (userArea.contains (bounds.withTop (bounds.getY() - kTitleBar))) << bounds.toString();
        editor->closeVoiceSettingsWindow();
        pumpMessages (20);
    }
}
