// The roll's key dispatcher: typing modes first, then Escape, the computer keyboard, the fixed
// shortcuts, the rebindable keys, the space bar and the arrows; unknown keys go to the parent.
#include "RollGestureSupport.h"

#include "pianoroll/core/RollCoreSteps.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollTickState.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
// The using-declarations make these editor members public here, so the tests can set state
// directly and read the result of a key press without going through the mouse or a panel.
class KeyRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::tool;
    using PianoRollEditor::keyboardState;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::helpOverlay;
    using PianoRollEditor::tickState;
};

// Fixture for the dispatcher tests: each test presses keys on the roll, then checks the roll's
// state, the processor's flags or the queued MIDI messages.
class RollKeyDispatch : public ProcessorRollTest<KeyRoll>
{
protected:
    // Builds a KeyPress and hands it straight to keyPressed, so no window or focus is needed. The
    // return value is the dispatcher's answer: true when the roll consumed the key, false when the
    // parent should get it. Letters are passed as an upper-case code with the typed character in
    // text; Ctrl combinations pass 0 because they type nothing.
    bool press (int code, int mods = 0, juce::juce_wchar text = 0)
    {
        return roll->keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), text));
    }
};
} // namespace

TEST_F (RollKeyDispatch, TheHelpSearchTakesEveryKeyAndSlashOrQuestionMarkClosesIt)
{
    roll->panelFlags.shortcutOverlayOpen = true;
    const float zoom = roll->viewModel.horizontalZoom;
    // With a note in the sequence, z as a shortcut would have something to fit and would change
    // the zoom. That makes the unchanged zoom below a real check that the search took the key.
    processor->getNoteSequence().addNoteAt (60, 8.0, 1.0);

    EXPECT_TRUE (press ('Z', 0, 'z'));
    EXPECT_TRUE (press ('3', 0, '3'));
    // F5 has no character to type, so it is consumed but adds nothing: the search text after the
    // three presses is "z3".
    EXPECT_TRUE (press (juce::KeyPress::F5Key));
    EXPECT_EQ (roll->helpOverlay->shortcutOverlayText, "z3");
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, zoom) << "z typed, not zoomed";
    EXPECT_TRUE (press (juce::KeyPress::backspaceKey));
    EXPECT_EQ (roll->helpOverlay->shortcutOverlayText, "z");

    // The question mark is treated as a command even while typing: it closes the overlay and
    // clears the search text instead of being appended to it.
    EXPECT_TRUE (press ('/', juce::ModifierKeys::shiftModifier, '?'));
    EXPECT_FALSE (roll->panelFlags.shortcutOverlayOpen);
    EXPECT_TRUE (roll->helpOverlay->shortcutOverlayText.isEmpty());
}

TEST_F (RollKeyDispatch, TheComputerKeyboardPlaysOnRotatingChannelsAndOctaveKeysStopAtTheEnds)
{
    RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);
    // Takes whatever enabling the keyboard may have queued, so the message count below covers just
    // the key presses.
    queued();

    EXPECT_TRUE (press ('Z', 0, 'z'));
    EXPECT_TRUE (press ('Z', 0, 'z')) << "auto-repeat";
    // Two presses of Z give two messages, not four, because a key that is already held does not
    // sound again. The pitch wheel comes before the note-on, so the channel's bend is set when the
    // note starts. Note 36 is the C of octave 3: 3 x 12.
    auto messages = queued();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isPitchWheel());
    EXPECT_TRUE (messages[1].isNoteOn());
    EXPECT_EQ (messages[1].getNoteNumber(), 36);
    EXPECT_EQ (messages[1].getChannel(), 2);

    // Z is still held on channel 2, so the next note moves on to channel 3. Separate channels let
    // each held note carry its own bend.
    EXPECT_TRUE (press ('X', 0, 'x'));
    EXPECT_EQ (queued().back().getChannel(), 3);
    EXPECT_TRUE (press ('A', 0, 'a')) << "an unused letter is still consumed";

    // The octave runs from 0 to 8. At either end the key is still consumed but leaves the value as
    // it is, so it cannot fall through to another shortcut.
    roll->quickSettings.keyboardOctave = 8;
    EXPECT_TRUE (press ('=', 0, '='));
    EXPECT_EQ (roll->quickSettings.keyboardOctave, 8);
    roll->quickSettings.keyboardOctave = 0;
    EXPECT_TRUE (press ('-', 0, '-'));
    EXPECT_EQ (roll->quickSettings.keyboardOctave, 0);
    // Z and X were pressed above and never released by the test, so the empty list at the end
    // shows that the octave step from 0 to 1 let them go.
    EXPECT_TRUE (press ('=', 0, '='));
    EXPECT_EQ (roll->quickSettings.keyboardOctave, 1);
    EXPECT_TRUE (roll->keyboardState->heldKeyNotes.empty()) << "an octave change releases the held keys";
}

TEST_F (RollKeyDispatch, AltAndADigitPickThePitchLaneOrAnExpressionLaneAsTheHelpOverlaySays)
{
    // The help overlay: Alt+1 pitch lane, Alt+2 pan (X), Alt+3 slide (Y), Alt+4 pressure (Z); the
    // expression edit modes number pan 1, pressure 2, slide 3.
    RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);   // the digits would otherwise play notes
    struct Case { int digit; int layer; };
    // Alt+1 comes last on purpose: its expected 0 has to replace the 2 left by Alt+4, so it cannot
    // pass merely by being the starting value.
    for (const auto c : { Case { '2', 1 }, Case { '3', 3 }, Case { '4', 2 }, Case { '1', 0 } })
    {
        EXPECT_TRUE (press (c.digit, juce::ModifierKeys::altModifier, (juce::juce_wchar) c.digit)) << (char) c.digit;
        EXPECT_EQ (roll->quickSettings.curveLayer, c.layer) << (char) c.digit;
    }
    EXPECT_TRUE (roll->keyboardState->heldKeyNotes.empty()) << "no note was played";

    // The loop ended on layer 0, so a different layer is set first. If Alt+5 fell back to the
    // pitch lane, the 2 would be lost.
    roll->quickSettings.curveLayer = 2;
    press ('5', juce::ModifierKeys::altModifier, '5');
    EXPECT_EQ (roll->quickSettings.curveLayer, 2) << "Alt+5 picks nothing";
}

TEST_F (RollKeyDispatch, FixedAndRebindableShortcuts)
{
    auto& sequence = processor->getNoteSequence();
    EXPECT_TRUE (press ('Z', juce::ModifierKeys::ctrlModifier, 0)) << "nothing to undo, still consumed";
    EXPECT_FALSE (press (juce::KeyPress::upKey, juce::ModifierKeys::altModifier)) << "Alt+Up falls through";
    EXPECT_FALSE (press (juce::KeyPress::F7Key)) << "an unknown key goes to the parent";

    // The tool letters are looked up in the shared ShortcutRegistry, so these expectations hold
    // while it has its default bindings.
    EXPECT_TRUE (press ('C', 0, 'c'));
    EXPECT_EQ (roll->tool, PianoRollTool::cut);
    EXPECT_TRUE (press ('V', 0, 'v'));
    EXPECT_EQ (roll->tool, PianoRollTool::pencil);

    roll->tool = PianoRollTool::perform;
    // In the Perform tool W steps through four expression targets and wraps round: from 0 to 1, 2,
    // 3 and back to 0. The value is set to 0.7 before each press so that its reset to 0.0 can be
    // seen.
    for (const int expected : { 1, 2, 3, 0 })
    {
        roll->performTake->performExpressionValue = 0.7;
        EXPECT_TRUE (press ('W', 0, 'w'));
        EXPECT_EQ (roll->performTake->performExpressionTarget, expected);
        EXPECT_EQ (roll->performTake->performExpressionValue, 0.0) << "a new target starts from nothing";
    }
    roll->tool = PianoRollTool::pencil;
    EXPECT_TRUE (press ('W', 0, 'w'));
    EXPECT_TRUE (roll->playbackState.revealOn) << "in other tools w toggles Reveal";

    // Zoom to fit a single beat-long note at beat 8 on a 64-beat timeline.
    sequence.addNoteAt (60, 8.0, 1.0);
    // The fit leaves one beat free on each side of the note. The note covers beats 8 to 9, so
    // beats 7 to 10 are shown: three of 64 beats gives a zoom of 64 / 3, and the view scrolls to
    // beat 7.
    roll->viewModel.timelineBeats = 64;
    EXPECT_TRUE (press ('Z', 0, 'z'));
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 64.0f / 3.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 7.0f);

    const int id = sequence.getNotes().front().id;
    // The snapshot must be taken before the move, because it holds the state that undo returns to:
    // pitch 60. Redo then brings back the moved pitch, 64.
    sequence.pushUndoSnapshot();
    sequence.moveNote (id, 64, 8.0);
    EXPECT_TRUE (press ('Z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (sequence.getNotes().front().noteNumber, 60);
    EXPECT_TRUE (press ('Y', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (sequence.getNotes().front().noteNumber, 64);

    // With no overlay open and no typing mode on, Escape asks the processor to stop.
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_TRUE (processor->stopRequested.load());
}

TEST_F (RollKeyDispatch, SpaceStartsStopsOrExplainsWhyNot)
{
    std::vector<double> calls;
    // Stands in for the owner of the transport and records the beat of each request, so an empty
    // list means that playback was not asked to change.
    roll->onTogglePlayback = [&] (double beat) { calls.push_back (beat); };
    roll->playbackState.playheadMarkerBeat = 3.0;

    // While the host plays, the key is consumed and a toast explains why, but no request goes out.
    processor->hostPlaying = true;
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_EQ (roll->getToastTitle(), "Pause the DAW to use plugin playback");
    EXPECT_TRUE (calls.empty());

    processor->hostPlaying = false;
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    // A start passes the playhead marker's beat, here 3.0.
    EXPECT_EQ (calls, std::vector<double> { 3.0 });

    processor->internalPlaying = true;
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_EQ (calls.back(), 0.0) << "space while playing stops";
    // Internal playback is switched off again so that the next space is a request to start, which
    // is what the disabled output refuses.
    processor->internalPlaying = false;

    processor->outputEnabled = false;
    calls.clear();
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_EQ (roll->getToastTitle(), "Output is disabled");
    EXPECT_TRUE (calls.empty());
}

TEST_F (RollKeyDispatch, SpaceDuringACountInCancelsItAndTheNextSpaceStartsANewOne)
{
    std::vector<double> calls;
    roll->onTogglePlayback = [&] (double beat) { calls.push_back (beat); };
    roll->playbackState.playheadMarkerBeat = 2.0;
    roll->tool = PianoRollTool::perform;   // the Perform tool always counts in

    // The first space starts the count-in at the marker's beat and holds back the playback
    // request; the call list is still empty after the second space.
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_TRUE (roll->tickState->countIn.active);
    EXPECT_DOUBLE_EQ (roll->tickState->countIn.startBeat, 2.0);
    EXPECT_FALSE (roll->tickState->countIn.forHost);

    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_FALSE (roll->tickState->countIn.active) << "a second space cancels the count-in";
    EXPECT_TRUE (calls.empty()) << "and starts nothing";

    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_TRUE (roll->tickState->countIn.active) << "the next space counts in again";
    // Cancels the count-in again, so that an inactive count-in further down means it was refused,
    // not left over.
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));

    // While the host plays, a wanted count-in for the plug-in's own playback is refused with a word.
    processor->hostPlaying = true;
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_FALSE (roll->tickState->countIn.active);
    EXPECT_EQ (roll->getToastTitle(), "Pause the DAW to use plugin playback");
    processor->hostPlaying = false;
    roll->tool = PianoRollTool::pencil;
}

TEST_F (RollKeyDispatch, TheCustomizePageRebindsAKeyAndSaysWhatItTookAway)
{
    auto& registry = ShortcutRegistry::instance();
    // The registry is a singleton shared with other tests, so it is put back to its defaults both
    // before this test and at its end.
    registry.resetToDefaults();
    roll->panelFlags.shortcutOverlayOpen = true;
    roll->helpOverlay->shortcutEditMode = true;

    EXPECT_TRUE (press ('B', 0, 'b')) << "not capturing: consumed, nothing changes";
    EXPECT_EQ (registry.getBinding (ShortcutAction::toolCut).key, 'c');

    // Arms a capture by hand: the next acceptable key becomes the main key of toolCut. Keys that
    // are refused leave the capture waiting.
    roll->helpOverlay->captureActive = true;
    roll->helpOverlay->captureAction = ShortcutAction::toolCut;
    EXPECT_TRUE (press (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (roll->helpOverlay->captureActive) << "Backspace on the key (not the alternative) does nothing";
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_TRUE (roll->helpOverlay->captureActive) << "space cannot be bound";

    // The key is stored in lower case, so Shift+B binds 'b'. A key belongs to one action at a
    // time: Brush loses it, its binding becomes 0, and the status line names the loss.
    EXPECT_TRUE (press ('B', juce::ModifierKeys::shiftModifier, 'B'));
    EXPECT_FALSE (roll->helpOverlay->captureActive);
    EXPECT_EQ (roll->helpOverlay->shortcutStatus, "Unbound \"Brush\" (was B)");
    EXPECT_EQ (registry.getBinding (ShortcutAction::toolCut).key, 'b');
    EXPECT_EQ (registry.getBinding (ShortcutAction::toolBrush).key, 0);

    roll->helpOverlay->captureActive = true;
    roll->helpOverlay->captureAction = ShortcutAction::toolPencil;
    roll->helpOverlay->captureAlternate = true;
    // Taking E as Pencil's alternative clears it as Select's main key, but Select keeps its own
    // alternative and still answers to H.
    EXPECT_TRUE (press ('E', 0, 'e'));
    EXPECT_EQ (registry.getBinding (ShortcutAction::toolPencil).altKey, 'e');
    EXPECT_EQ (registry.getBinding (ShortcutAction::toolSelect).key, 0);
    EXPECT_TRUE (registry.matchesKeyPress (ShortcutAction::toolSelect, juce::KeyPress ('H', {}, 'h')));

    // The action and the alternative flag carry over from the previous capture, so Delete removes
    // Pencil's alternative key.
    roll->helpOverlay->captureActive = true;
    EXPECT_TRUE (press (juce::KeyPress::deleteKey));
    EXPECT_EQ (roll->helpOverlay->shortcutStatus, "Removed alt key");
    EXPECT_EQ (registry.getBinding (ShortcutAction::toolPencil).altKey, 0);

    roll->helpOverlay->captureActive = true;
    EXPECT_TRUE (press ('8', 0, '8'));
    EXPECT_TRUE (roll->helpOverlay->shortcutStatus.isEmpty()) << "an unused character unbinds nothing";

    // Escape goes back one level at a time: it leaves edit mode first and does not close the
    // overlay.
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->helpOverlay->shortcutEditMode);
    EXPECT_TRUE (roll->panelFlags.shortcutOverlayOpen) << "the overlay stays";
    registry.resetToDefaults();
}

TEST_F (RollKeyDispatch, ADisabledShortcutRegistryLeavesToolKeysToTheParentUntilEnabledAgain)
{
    auto& registry = ShortcutRegistry::instance();
    // Starts from Select, so that V would visibly change the tool to Pencil if it still matched.
    roll->tool = PianoRollTool::select;
    registry.setEnabled (false);
    EXPECT_FALSE (press ('V', 0, 'v')) << "no rebindable key matches, so the key is not the roll's";
    EXPECT_EQ (roll->tool, PianoRollTool::select);

    // Enabling has to be undone on the shared registry as well as tested, or the tool keys would
    // stay dead for later tests.
    registry.setEnabled (true);
    EXPECT_TRUE (press ('V', 0, 'v'));
    EXPECT_EQ (roll->tool, PianoRollTool::pencil);
    EXPECT_TRUE (press ('E', 0, 'e'));
    EXPECT_EQ (roll->tool, PianoRollTool::select);
}

TEST_F (RollKeyDispatch, AKeyHeldOnTheComputerKeyboardLightsItsKeyInTheKeyColumnUntilItIsReleased)
{
    RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);
    roll->quickSettings.keyboardOctave = 5;
    // The baseline is painted before any key is held. Each pixel is later compared with the same
    // pixel here, so the key's own white or black colour does not matter.
    const auto unlit = freshRollPaint (*roll);
    const int x = 10, y = static_cast<int> (yOfPitch (60.0)), yAbove = static_cast<int> (yOfPitch (61.0));

    EXPECT_TRUE (press ('Z', 0, 'z'));   // the lower row's first key plays the octave's C: 5 x 12 = 60
    const auto held = freshRollPaint (*roll);
    EXPECT_NE (held.getPixelAt (x, y), unlit.getPixelAt (x, y)) << "the held key's row is lit";
    EXPECT_EQ (held.getPixelAt (x, yAbove), unlit.getPixelAt (x, yAbove)) << "its neighbour is not";

    EXPECT_TRUE (press ('=', 0, '='));   // an octave change releases every held key
    EXPECT_EQ (freshRollPaint (*roll).getPixelAt (x, y), unlit.getPixelAt (x, y)) << "a released key is not lit";
}

TEST_F (RollKeyDispatch, AKeyHeldWhenTheRollLosesTheFocusGoesDarkOnScreenToo)
{
    RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);
    roll->quickSettings.keyboardOctave = 5;
    // The pixels are read from a buffered screen because a completely fresh paint would show the
    // key dark even if losing the focus had asked for no repaint.
    glimmerode::testing::BufferedScreen screen (*roll, roll->getWidth(), roll->getHeight());
    const int x = 10, y = static_cast<int> (yOfPitch (60.0));
    const auto unlit = screen.image().getPixelAt (x, y);

    EXPECT_TRUE (press ('Z', 0, 'z'));
    EXPECT_NE (screen.image().getPixelAt (x, y), unlit) << "the held key's row is lit on screen";

    // Losing the focus releases every held key: its light goes with the note, not at some later repaint.
    roll->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (roll->keyboardState->heldKeyNotes.empty());
    EXPECT_EQ (screen.image().getPixelAt (x, y), unlit) << "a released key is not lit on screen";
}
