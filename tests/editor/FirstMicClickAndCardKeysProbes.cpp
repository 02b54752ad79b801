// The stand-alone microphone clicked while a voice already sounds, as a musician does it: the first
// click (which opens the voice window), a second click and a third, and a take started while the
// note sounds, all seen from what reaches the synth; the New Workspace card answering Escape and
// Enter whichever component the window handed the focus back to; and the note names the computer
// keyboard dialog and the trigger menu show, against the roll's naming (note 60 reads "C5").
#include "StandaloneSingerFixture.h"

#include "editor/ConfirmDialog.h"
#include "editor/TransportButtons.h"
#include "midiio/panels/KeyboardMidiDialog.h"
#include "model/NoteSequence.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/panel/GlyphRecorder.h"

#include <algorithm>

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

namespace
{
constexpr int kA3 = 57;   // 220 Hz
} // namespace

class FirstMicClick : public StandaloneSingerFixture
{
protected:
    juce::String described() const
    {
        juce::StringArray out;
        for (const auto& m : sent)
            out.add (m.getDescription());
        return out.joinIntoString (", ");
    }

    /** The notes a synth fed every drained message still plays. */
    std::vector<int> sounding() const
    {
        std::vector<int> playing;
        for (const auto& m : sent)
        {
            auto at = std::find (playing.begin(), playing.end(), m.getNoteNumber());
            if (m.isNoteOn() && at == playing.end())
                playing.push_back (m.getNoteNumber());
            else if (m.isNoteOff() && at != playing.end())
                playing.erase (at);
        }
        return playing;
    }

    void clickMic (GlimmerodeAudioProcessorEditor& shell)
    {
        auto* mic = findChild<MicButton> (shell);
        ASSERT_NE (mic, nullptr);
        click (*mic, mic->getLocalBounds().getCentre().toFloat());
    }
};

// The first click with the voice already sounding: no tick of the editor or of the window's panel
// runs meanwhile (the message loop is not turned), yet the sung note reaches the synth.
TEST_F (FirstMicClick, theVoiceAlreadySoundingReachesTheSynthBeforeAnyTick)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    auto& shell = openSinging (1, 20.0);
    clickMic (shell);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_NE (shell.getVoiceSettingsWindow(), nullptr) << "the first click opens the voice window";
    EXPECT_TRUE (shell.getRecorder().isRunning());

    EXPECT_TRUE (waitFor ([&] { drain(); return count (kA3, true) >= 1; }, 3000))
        << "the sung A3 never sounded; the engine holds " << shell.getVoiceEngine().getHeldNote() << "; sent: " << described();
    juce::Thread::sleep (300);
    drain();
    EXPECT_EQ (count (kA3, true), 1) << described();
    EXPECT_EQ (sounding(), std::vector<int> { kA3 }) << described();
}

// Off and on again while the voice goes on: the off ends the note, the second on sounds it again,
// with the window's panel ticking in between as it does on screen.
TEST_F (FirstMicClick, aSecondAndAThirdClickEndAndRestartTheSoundingNote)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    auto& shell = openSinging (1, 30.0);
    clickMic (shell);
    ASSERT_TRUE (waitFor ([&] { drain(); return count (kA3, true) == 1; }, 3000)) << "first click";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    clickMic (shell);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    drain();
    EXPECT_FALSE (shell.getRecorder().isRunning());
    EXPECT_EQ (shell.getVoiceSettingsWindow(), nullptr) << "switching off closes the window";
    EXPECT_TRUE (sounding().empty()) << "the second click leaves a note sounding";

    clickMic (shell);
    EXPECT_TRUE (waitFor ([&] { drain(); return count (kA3, true) == 2; }, 3000))
        << "the third click never sounded the voice; the engine holds " << shell.getVoiceEngine().getHeldNote();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    drain();
    EXPECT_EQ (sounding(), std::vector<int> { kA3 }) << "the window's first ticks keep the note";
}

// A take started and ended by the transport while the live note sounds, the window open and
// ticking: after input goes off, the synth holds nothing.
TEST_F (FirstMicClick, aTakeStartedWhileTheNoteSoundsLeavesNothingHangingOnceInputGoesOff)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    auto& shell = openSinging (1, 30.0);
    clickMic (shell);
    ASSERT_TRUE (waitFor ([&] { drain(); return count (kA3, true) == 1; }, 3000));

    shell.voiceRecordArmed = true;
    processor->internalPlaying = true;
    Access::tick (shell);
    ASSERT_TRUE (shell.getRecorder().isWritingTakeFile()) << shell.getRecorder().lastError;
    EXPECT_TRUE (waitFor ([&] { drain(); return count (kA3, true) >= 2; }, 3000)) << "the take plays the voice";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    processor->internalPlaying = false;
    Access::tick (shell);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    drain();
    EXPECT_LE (sounding().size(), 1u) << "two voice notes at once after the take";

    clickMic (shell);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    drain();
    EXPECT_TRUE (sounding().empty()) << "input off leaves notes sounding";
    EXPECT_EQ (count (kA3, true), count (kA3, false));
}

//==================================================================================================
// The New Workspace card on a window of the display, the focus handed back to the roll under it,
// as the window does when the File menu closes: one key answers it.
class CardKeysOnADisplay : public EditorOnDisplayFixture
{
protected:
    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};

TEST_F (CardKeysOnADisplay, theFirstEscapeOrEnterAnswersTheNewWorkspaceCardWhereverTheFocusWent)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool closes, clears;
    };
    const Case cases[] = {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true, false },
        { "Enter", juce::KeyPress (juce::KeyPress::returnKey), true, true },
        { "Shift+Enter", juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false, false },
    };
    // The first-start question, which comes up 600 ms after the window opens, is answered: the keys
    // here are for the New Workspace card alone, however slow the machine.
    processor->outputModeChosen.store (true);
    auto& shell = openEditor();
    shell.setBounds (40, 30, 1000, 700);
    shell.addToDesktop (0);
    shell.setVisible (true);
    pump (100);

    for (const auto& c : cases)
    {
        for (const bool focusOnRoll : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (focusOnRoll ? ", focus back on the roll" : ", focus on the card"));
            auto& sequence = processor->getNoteSequence();
            sequence.clearNotes();
            sequence.addNoteAt (60, 0.0, 1.0);

            shell.confirmNewWorkspace();
            pump();
            ASSERT_NE (shell.getActiveDialog(), nullptr);
            if (focusOnRoll)
                shell.getPianoRoll()->grabKeyboardFocus();

            auto* peer = shell.getPeer();
            ASSERT_NE (peer, nullptr);
            EXPECT_TRUE (peer->handleKeyPress (c.key)) << "the key went nowhere";
            pump();
            EXPECT_EQ (shell.getActiveDialog() == nullptr, c.closes);
            EXPECT_EQ (sequence.getNotes().empty(), c.clears);
            if (shell.getActiveDialog() != nullptr)
            {
                peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
                pump();
                EXPECT_EQ (shell.getActiveDialog(), nullptr) << "a second Escape closes it";
            }
        }
    }
}

//==================================================================================================
// The computer keyboard dialog as it paints, at the default octave 3 and at octave 8.
TEST (NoteNamesProbes, theComputerKeyboardDialogLabelsItsKeysAsTheRollNamesTheirNotes)
{
    struct Case
    {
        int octave;
        const char* lowestRow;    // Z X C: semitones 0, 2, 4
        const char* highestRow;   // O P of the upper row: semitones 26, 28
        const char* octaveLow;    // what a key named an octave low would read
    };
    for (const auto& c : { Case { 3, "C3D3E3", "D5E5", "C2" }, Case { 8, "C8D8E8", "D10E10", "C7" } })
    {
        SCOPED_TRACE (c.octave);
        KeyboardMidiDialog dialog;
        const bool on = true;
        const int octave = c.octave;
        dialog.enabledSource = &on;
        dialog.octaveSource = &octave;
        dialog.setSize (380, 420);
        juce::Image image (juce::Image::ARGB, 380, 420, true);
        paneltest::GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            dialog.paint (g);
        }
        // Each row of keys reads as one text: its names run together (whitespace draws no glyph).
        const auto texts = recorder.textsIn ({ 0.0f, 0.0f, 380.0f, 420.0f });
        bool lowest = false, highest = false, low = false;
        for (const auto& t : texts)
        {
            lowest = lowest || t.startsWith (c.lowestRow);
            highest = highest || (t.endsWith (c.highestRow) && t.startsWith ("C"));
            low = low || (t.startsWith ("C") && t.contains (c.octaveLow) && ! t.contains (juce::String (c.octaveLow) + "0"));
        }
        EXPECT_TRUE (lowest) << texts.joinIntoString (" | ");
        EXPECT_TRUE (highest) << texts.joinIntoString (" | ");
        EXPECT_FALSE (low) << "a key named an octave low: " << texts.joinIntoString (" | ");
    }
}

// The trigger dialog's note menu: note 60 is named C5 in the submenu of octave 5, and the menu's
// notes run from C2 (24) as the key column names them.
TEST (NoteNamesProbes, theTriggerNoteMenuNamesEachNoteAsTheRollDoes)
{
    TriggerCue cue;
    cue.note = 60;
    MidiTriggerDialog dialog ({ cue });
    const auto menu = dialog.buildNoteMenu (0);
    std::map<int, std::pair<juce::String, juce::String>> named;   // note -> (submenu, item)
    for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
        if (auto* sub = top.getItem().subMenu.get())
            for (juce::PopupMenu::MenuItemIterator it (*sub); it.next();)
                named[it.getItem().itemID - 1] = { top.getItem().text, it.getItem().text };

    ASSERT_TRUE (named.count (60));
    EXPECT_EQ (named[60].second, "C5");
    EXPECT_EQ (named[60].first, "Octave 5");
    EXPECT_EQ (named[57].second, "A4");
    EXPECT_EQ (named[24].second, "C2");
    EXPECT_EQ (named[24].first, "Octave 2");
}
