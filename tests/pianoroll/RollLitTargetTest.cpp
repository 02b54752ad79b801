// What lies under the pointer decides what is lit, whichever stage of the hover takes the move. The
// roll is shown as a window shows it (a cached image redrawn only where a repaint was asked for),
// and after every move that window must equal a fresh paint of the roll: nothing stays lit that a
// fresh paint would not light, and nothing is missing that it would. A press goes to what is drawn
// on top where two panels overlap.
#include "RollGestureSupport.h"

#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/panels/NoteDesignLayout.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/view/RollExportPanel.h"
#include "pianoroll/view/RollViewSteps.h"
#include "settings/UserSettings.h"
#include "support/BufferedScreen.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace RollTestSupport;
using glimmerode::testing::BufferedScreen;

namespace
{
// The using-declarations lift members of PianoRollEditor into public view, so a test can ask the
// roll's own panel objects for their layouts and aim the pointer at the rectangles they return,
// rather than keep a second copy of that geometry.
class LitRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::noteDesignPanel;
    using PianoRollEditor::designPanel;
    using PianoRollEditor::linkPanelState;
};

// Each test assigns the result of show() to `screen`, moves the pointer with moveTo() and then
// compares through staleAfterMove(). Both the roll and the window belong to the fixture. The
// window is built on a reference to the roll, so it has to be dropped before the roll is replaced
// or destroyed.
class RollLitTarget : public ProcessorRollTest<LitRoll>
{
protected:
    void TearDown() override
    {
        screen.reset();   // the window goes before the roll it shows
        ProcessorRollTest<LitRoll>::TearDown();
    }

    /** A new roll with `open` applied, shown in a window; the open panels' fade-ins have ended. */
    std::unique_ptr<BufferedScreen> show (const std::function<void (LitRoll&)>& open)
    {
        // A test may call show() once per element in a loop. The window from the round before
        // still refers to the old roll, which is destroyed when `roll` is reassigned below, so the
        // window has to go first.
        screen.reset();
        processor->midiRecorder.midiRecordArmed.store (false);   // an element before may have armed it
        roll = std::make_unique<LitRoll> (processor->getNoteSequence());
        roll->rollClockMs = [] { return 1000.0; };   // what pulses on the clock stands still between paints
        // The default size is set before `open` runs, so `open` may choose another one. The window
        // is built last, from the roll's width and height at that time: a test that sets 700 x 420
        // gets a 700 x 420 window.
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->setProcessor (processor.get());
        open (*roll);
        // Painting once before the wait lets whatever `open` showed appear, and the paint after
        // the wait draws it settled. Several `at` functions read bounds kept in state objects
        // rather than asking for a layout, so they are meant to be called only after show() has
        // returned.
        freshRollPaint (*roll);
        std::this_thread::sleep_for (std::chrono::milliseconds (200));   // past the Help card's fade-in
        freshRollPaint (*roll);
        roll->repaint();
        return std::make_unique<BufferedScreen> (*roll, roll->getWidth(), roll->getHeight());
    }

    void moveTo (juce::Point<float> at) { BufferedScreen::movePointer (*roll, at); }

    /** Pixels the window shows that a fresh paint of the roll would draw otherwise. */
    int staleAfterMove()
    {
        // The window's image is taken before the fresh paint, so the comparison uses what stood in
        // the window right after the move. A result of 0 means that no pixel was counted as
        // different. `screen` must already hold a window here.
        const auto shown = screen->image();
        return pixelsThatDiffer (shown, freshRollPaint (*roll));
    }

    // Null until a test stores the result of show() in it, and null again from the start of the
    // next show() until that result is assigned.
    std::unique_ptr<BufferedScreen> screen;
};

/** A place of the roll that an earlier stage of the hover takes. */
struct Neighbour
{
    const char* name;
    // A function rather than a fixed point, because the corner buttons and the grid area depend on
    // the roll being shown. It is evaluated anew for every move.
    std::function<juce::Point<float> (LitRoll&)> at;
};

// The five places differ in how they are found: the toolbar and ruler points come from heights in
// the view model, the corner buttons from their stored bounds, and the shortcut button from the
// grid area. Tests move from a lit element onto each of them in turn.
std::vector<Neighbour> neighbours()
{
    return {
        { "the toolbar", [] (LitRoll& r) { return juce::Point<float> (200.0f, static_cast<float> (r.viewModel.toolbarHeight) / 2.0f); } },
        { "the ruler row", [] (LitRoll& r) { return juce::Point<float> (300.0f, static_cast<float> (r.viewModel.headerHeight) - 6.0f); } },
        { "the Help corner button", [] (LitRoll& r) { return r.cardBounds->helpButtonBounds.getCentre(); } },
        { "the Link corner button", [] (LitRoll& r) { return r.cardBounds->linkButtonBounds.getCentre(); } },
        { "the shortcut button", [] (LitRoll& r)
          {
              // The point is 15 px in from the grid's left and bottom edges. For a grid with its
              // left edge at 60 and its bottom at 600 that is (75, 585).
              const auto grid = RollCoordinateSteps { r }.getGridArea().toFloat();
              return juce::Point<float> (grid.getX() + 15.0f, grid.getBottom() - 15.0f);
          } },
    };
}
} // namespace

// The pointer goes back to the row before each neighbour, so each departure starts with the band
// and the pill lit. Going straight from neighbour to neighbour would test only the first
// departure.
TEST_F (RollLitTarget, thePerformRowAndItsLabelGoWhenAnEarlierStageTakesTheMove)
{
    screen = show ([] (LitRoll& r) { r.tool = PianoRollTool::perform; });
    const juce::Point<float> row (500.0f, yOfPitch (72.0));

    for (const auto& n : neighbours())
    {
        SCOPED_TRACE (n.name);
        moveTo (row);
        EXPECT_EQ (staleAfterMove(), 0) << "the band and the pill are drawn under the pointer";
        moveTo (n.at (*roll));
        EXPECT_EQ (staleAfterMove(), 0) << "the band and the pill went with the move onto " << n.name;
    }

    // The loop ends with the pointer on the last neighbour. Without this move the pointer would
    // leave from a place where the row is already dark, and the check would say nothing about the
    // exit.
    moveTo (row);
    BufferedScreen::pointerLeaves (*roll);
    EXPECT_EQ (staleAfterMove(), 0) << "nothing is left once the pointer left the roll";
}

// Checks both that the window agrees with a fresh paint and that Close really changes. Agreement
// alone would also hold if the button never lit, so its brightness is compared with an idle value
// measured earlier in the same window.
TEST_F (RollLitTarget, theMpeDefaultsPanelsCloseLightsUnderThePointerAndNothingBehindThePanelGetsHover)
{
    screen = show ([] (LitRoll& r) { r.panelFlags.mpeDefaultsOpen = true; });
    const auto l = roll->recordingPanels->layoutMpeDefaultsPanel();
    // 40 px left of the panel at half its height. The assertion below it makes sure the point is
    // outside the panel, since the cursor and hint checks are about what lies behind it.
    const juce::Point<float> behind (l.panel.getX() - 40.0f, l.panel.getCentreY());
    ASSERT_FALSE (l.panel.contains (behind));

    moveTo (behind);
    EXPECT_TRUE (roll->getMouseCursor() == juce::MouseCursor::NormalCursor) << "no grid tool's cursor under the modal panel";
    EXPECT_TRUE (roll->hoverHints->itemHint.isEmpty()) << "and no grid hint";
    // The baseline is read while the pointer is beside the panel. Hovering must raise it by more
    // than 0.01, and afterwards it must return to within 0.001, a tolerance ten times smaller than
    // the required rise.
    const float idle = screen->brightnessIn (l.close);

    moveTo (l.close.getCentre());
    EXPECT_TRUE (roll->getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (staleAfterMove(), 0);
    EXPECT_GT (screen->brightnessIn (l.close), idle + 0.01f) << "Close is brighter while hovered";

    moveTo (behind);
    EXPECT_EQ (staleAfterMove(), 0);
    EXPECT_NEAR (screen->brightnessIn (l.close), idle, 0.001f);

    // The second way out: the pointer leaves the roll directly from Close, so no later move inside
    // the roll can clear the light. The first way, above, was a move to a point beside the panel.
    moveTo (l.close.getCentre());
    BufferedScreen::pointerLeaves (*roll);
    EXPECT_EQ (staleAfterMove(), 0);
    EXPECT_NEAR (screen->brightnessIn (l.close), idle, 0.001f) << "not bright once the pointer left the roll from it";
}

TEST_F (RollLitTarget, aPressOnTheExportPanelDrawnOverTheQuickStartCardIsTheExportPanels)
{
    // -1 stands for "no export yet". The callback receives a format number and 0 is the one
    // expected, so 0 could not serve as the starting value.
    int exported = -1;
    screen = show ([&exported] (LitRoll& r)
    {
        r.panelFlags.helpPanelOpen = true;
        r.panelFlags.exportPanelOpen = true;
        r.exportPanelState->exportTab = 0;
        r.exportPanelState->exportFormat = 0;   // Standard MIDI
        r.onExportMidi = [&exported] (int format) { exported = format; };
    });

    // "Export to File...": 130 x 32 at (panel x + 310, panel y + 390).
    const auto panel = RollViewSteps { *roll }.getExportPanelBounds().toFloat();
    const juce::Rectangle<float> action (panel.getX() + 310.0f, panel.getY() + 390.0f, 130.0f, 32.0f);
    // This proves only that the card and the button overlap somewhere, not that a particular point
    // is covered by both. The presses below are therefore spread along the button.
    ASSERT_TRUE (roll->settingsPanels->layoutHelpPanel().panel.intersects (action)) << "the card lies under the button in this layout";

    // On the 130 px wide button these fractions give presses 13, 65 and 117 px from its left edge,
    // each 16 px below its top.
    for (const float along : { 0.1f, 0.5f, 0.9f })
    {
        SCOPED_TRACE (along);
        // A successful press changes the result and closes the panel, so both are put back before
        // each round. Otherwise the second press would find no panel, and an old 0 could pass for
        // a new export.
        exported = -1;
        roll->panelFlags.exportPanelOpen = true;
        const juce::Point<float> at (action.getX() + along * action.getWidth(), action.getCentreY());
        pressRollAt (*roll, at);
        EXPECT_EQ (exported, 0) << "the press exports Standard MIDI";
        EXPECT_FALSE (roll->panelFlags.exportPanelOpen) << "and closes the panel";
        EXPECT_TRUE (roll->panelFlags.helpPanelOpen) << "the card under the panel kept its place";
    }
}

namespace
{
/** An element that looks different under the pointer: how to show it, and where it lies once shown. */
struct LitElement
{
    const char* name;
    // Run by show() before its paints, so the state set here is what gets drawn. `at` is called
    // only once show() has returned and the bounds are current.
    std::function<void (LitRoll&)> open;
    std::function<juce::Point<float> (LitRoll&)> at;
};

// Adds the note to the processor's sequence, not to the roll, so it outlives the roll and has to
// be cleared before the next case. Returns the new note's id, which is also made the primary note,
// the sole selection and the owner of the open span.
int addNoteWithAnOpenLfoSpan (LitRoll& r, int pitch = 60, double start = 2.0)
{
    // Point times are fractions of the note's 8 beats. With the default start of 2.0 the points
    // lie at beats 2, 6 and 10, and the span from 0.5 to 1.0 covers beats 6 to 10. The values of
    // ai0 and ai1 match the list positions of the points at those two times.
    NoteData note = makeNote (pitch, start, 8.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (1.0, 0.0) });
    LfoSpan span;
    span.t0 = 0.5;
    span.t1 = 1.0;
    span.depth = 1.0;
    span.ai0 = 1;
    span.ai1 = 2;
    note.lfoSpans.push_back (span);
    auto& notes = r.processor->getNoteSequence();
    const int id = notes.addNote (note);
    // Seventeen points from 0.5 (k = 0) to 0.5 + 16/32 = 1.0 (k = 16), the same range as the span.
    // The sine's argument ends at 12.8, a little over two full turns.
    std::vector<PitchPoint> rendered;   // the span's wave, as the model renders it
    for (int k = 0; k <= 16; ++k)
        rendered.emplace_back (0.5 + k / 32.0, std::sin (k * 0.8));
    notes.setNoteLfoRenderedPoints (id, 0, rendered);
    // The roll takes the changed notes from the model before the selection and the open span name
    // the new id. In activeLfoSpan the first value is the note id and the second the span's index;
    // a negative first value means that no span is open.
    r.syncNotesFromModel();
    r.noteSelection.primaryNoteId = id;
    r.noteSelection.selectedNoteIds = { id };
    r.gesture->activeLfoSpan = { id, 0 };
    return id;
}

// One opener captures `processor` by reference, so the returned list must not be used after the
// processor is gone. The functions only describe the elements; nothing is opened until show() runs
// them.
std::vector<LitElement> litElements (GlimmerodeAudioProcessor& processor)
{
    return {
        { "the Perform tool's row and label", [] (LitRoll& r) { r.tool = PianoRollTool::perform; },
          [] (LitRoll&) { return juce::Point<float> (500.0f, yOfPitch (72.0)); } },
        { "the MPE Expression Defaults panel's Close", [] (LitRoll& r) { r.panelFlags.mpeDefaultsOpen = true; },
          [] (LitRoll& r) { return r.recordingPanels->layoutMpeDefaultsPanel().close.getCentre(); } },
        { "the Tuning Snap panel's close button", [] (LitRoll& r) { r.panelFlags.tuningSnapPanelOpen = true; },
          [] (LitRoll& r) { return r.settingsPanels->layoutTuningSnapPanel().tuningSnapCloseBounds.getCentre(); } },
        { "the Tuning Snap panel's switch", [] (LitRoll& r) { r.panelFlags.tuningSnapPanelOpen = true; },
          [] (LitRoll& r) { return r.settingsPanels->layoutTuningSnapPanel().tuningSnapEnableBounds.getCentre(); } },
        { "the Set Pitch panel's close box", [] (LitRoll& r) { RollPanelCommands { r }.openSetPitchPanel ({}, {}); },
          [] (LitRoll& r) { return r.settingsPanels->layoutSetPitchPanel().close.getCentre(); } },
        { "the Stretch panel's close box", [] (LitRoll& r) { r.openStretchPanel(); },
          [] (LitRoll& r) { return r.settingsPanels->layoutStretchPanel().close.getCentre(); } },
        { "the Playback Settings panel's first button", [] (LitRoll& r) { r.panelFlags.playbackSettingsPanelOpen = true; },
          [] (LitRoll& r) { return r.settingsPanels->layoutPlaybackSettingsPanel().buttons.front().getCentre(); } },
        { "the Recording panel's close cross", [] (LitRoll& r) { r.panelFlags.recordingPanelOpen = true; },
          [] (LitRoll& r) { return r.recordingPanels->layoutRecordingPanel().close.getCentre(); } },
        { "the Preferences panel's close box", [] (LitRoll& r) { r.panelFlags.preferencesOpen = true; },
          [] (LitRoll& r) { return r.settingsPanels->layoutPreferencesPanel().closeBox.getCentre(); } },
        { "the controller-lane recording panel's close cross",
          [&processor] (LitRoll& r)
          {
              // show() disarms recording before it calls `open`, so arming here takes effect for
              // this element, and the next show() clears the flag again. The roll has to be told
              // through takeRecordArm() after the flag is set.
              processor.midiRecorder.midiRecordArmed.store (true);
              r.takeRecordArm();
          },
          [] (LitRoll& r) { return r.recordingPanels->layoutControllerRecordPanel().close.getCentre(); } },
        { "the Note Design panel's Cancel", [] (LitRoll& r) { r.panelFlags.noteDesignOpen = true; },
          [] (LitRoll& r) { return r.noteDesignPanel->layoutNoteDesignPanel().cancel.getCentre(); } },
        { "the Export panel's drag area", [] (LitRoll& r) { r.panelFlags.exportPanelOpen = true; },
          [] (LitRoll& r)
          {
              // The point is centred across the panel and 328 + 19 = 347 px below its top edge.
              const auto panel = RollViewSteps { r }.getExportPanelBounds().toFloat();
              return juce::Point<float> (panel.getCentreX(), panel.getY() + 328.0f + 19.0f);
          } },
        { "the action toolbar's first button", [] (LitRoll&) {},
          [] (LitRoll& r) { return r.toolbarState->actionButtonBounds[0].getCentre(); } },
        { "the action toolbar's chevron", [] (LitRoll&) {},
          [] (LitRoll& r) { return r.toolbarState->actionToolbarToggleBounds.getCentre(); } },
        { "the expression editor's Slide tab", [] (LitRoll& r) { r.expressionPanel.expressionPanelOpen = true; },
          [] (LitRoll& r) { return RollExpressionGeometry { r }.layoutExpressionBar().tabs[2].getCentre(); } },
        { "the stamp pattern browser's Rescan", [] (LitRoll& r)
          {
              // Both the tool and the tab are set before show() paints, and the Rescan bounds are
              // read only afterwards.
              r.tool = PianoRollTool::stamp;
              r.stamp->stampPanelTab = 1;
          },
          [] (LitRoll& r) { return r.stamp->patternRescanBounds.getCentre(); } },
        { "the open LFO span's phase button", [] (LitRoll& r) { addNoteWithAnOpenLfoSpan (r); },
          [] (LitRoll& r) { return r.lfoOverlay->lfoPhaseButtonBounds.getCentre(); } },
        { "the open LFO span's shape button", [] (LitRoll& r) { addNoteWithAnOpenLfoSpan (r); },
          [] (LitRoll& r) { return r.lfoOverlay->lfoShapeButtonBounds.getCentre(); } },
        { "the loop end marker", [] (LitRoll& r)
          {
              // The marker's x comes from getLoopEndBeat() when the point is asked for, not from
              // the 6.0 set here, so the pointer goes where the roll itself puts the loop's end.
              r.playbackState.loopMarkerGhosted = false;
              r.playbackState.loopEndManual = true;
              r.playbackState.loopEndBeat = 6.0;
          },
          [] (LitRoll& r) { return juce::Point<float> (r.beatToX (r.getLoopEndBeat()), static_cast<float> (r.viewModel.headerHeight) - 4.0f); } },
        { "the shortcut overlay's scroll thumb", [] (LitRoll& r) { r.panelFlags.shortcutOverlayOpen = true; },
          [] (LitRoll& r) { return r.cardBounds->panelScrollThumb.getCentre(); } },
    };
}
} // namespace

// For each element the window is checked after 12 moves: one from away, five pairs of onto the
// element and onto a neighbour, and one exit from the roll. Differences are collected per element,
// so one failing move does not hide the others and one failing element does not stop the loop.
TEST_F (RollLitTarget, everyElementLitUnderThePointerLooksAsAFreshPaintAfterEveryMove)
{
    int elements = 0, failing = 0;
    for (const auto& element : litElements (*processor))
    {
        SCOPED_TRACE (element.name);
        // Notes live in the processor's sequence and survive the new roll that show() makes.
        // Without this, a note added for one LFO element would still be there for the next.
        sequence().clearNotes();
        screen = show (element.open);
        const auto on = element.at (*roll);
        // The second condition catches bounds that were never filled in. An empty default
        // rectangle has its centre at (0, 0), which lies inside the roll, so the first condition
        // alone would accept it.
        if (! roll->getLocalBounds().toFloat().contains (on) || on.isOrigin())
        {
            ADD_FAILURE() << element.name << " is not shown in this layout";
            continue;
        }

        ++elements;
        std::vector<std::string> stale;
        // Notes a difference instead of failing at once. With 12 differing pixels on the toolbar
        // move the entry reads "onto the toolbar (12 px)", and the entries are joined into one
        // failure at the end.
        const auto check = [&] (const std::string& move)
        {
            if (const int pixels = staleAfterMove(); pixels != 0)
                stale.push_back (move + " (" + std::to_string (pixels) + " px)");
        };

        moveTo ({ 900.0f, 250.0f });
        check ("from away");
        for (const auto& n : neighbours())
        {
            moveTo (on);
            check ("onto it");
            moveTo (n.at (*roll));
            check (std::string ("onto ") + n.name);
        }
        // The last neighbour has just taken the pointer, so it goes back onto the element first.
        // The exit is then tested from the lit state.
        moveTo (on);
        BufferedScreen::pointerLeaves (*roll);
        check ("out of the roll");

        if (! stale.empty())
        {
            ++failing;
            std::string moves;
            for (const auto& m : stale)
                moves += "\n  " + m;
            ADD_FAILURE() << element.name << ": the window differs from a fresh paint after" << moves;
        }
    }
    // Printed on a passing run too. The first number counts only elements that were found in the
    // layout, so a drop in it shows that some were skipped.
    std::cout << "[ lit elements ] " << elements << " elements, " << failing << " with a stale window" << std::endl;
}


//==================================================================================================
// The curves' own presses, the note-tool strip and the docked navigation strip are drawn under the
// panels; a press on a panel that lies over one of them is the panel's.
namespace
{
/** "Export to File..." of the Export panel (Standard MIDI): 130 x 32 at (panel x + 310, panel y + 390). */
juce::Rectangle<float> exportToFileButton (LitRoll& r)
{
    const auto panel = RollViewSteps { r }.getExportPanelBounds().toFloat();
    return { panel.getX() + 310.0f, panel.getY() + 390.0f, 130.0f, 32.0f };
}

// The roll keeps a callback that writes to `exported`, so that variable must still exist whenever
// this roll is pressed.
void openTheExportPanel (LitRoll& r, int& exported)
{
    r.panelFlags.exportPanelOpen = true;
    r.exportPanelState->exportTab = 0;
    r.exportPanelState->exportFormat = 0;   // Standard MIDI
    r.onExportMidi = [&exported] (int format) { exported = format; };
}

/** Whole beats and rows that carry `from` nearest to `to` on the default view. */
std::pair<double, int> beatsAndRowsBetween (juce::Point<float> from, juce::Point<float> to)
{
    // Distances are rounded to the nearest half beat and the nearest whole row: 3.3 beats become
    // round(6.6) / 2 = 3.5. Rows count downwards, so a caller subtracts them from a pitch.
    return { std::round ((to.x - from.x) / kPixelsPerBeat * 2.0f) / 2.0, static_cast<int> (std::round ((to.y - from.y) / kRowHeight)) };
}
} // namespace

// Each case puts one control of the curves beneath "Export to File..." and presses where the two
// coincide. `place` arranges it, `at` finds the shared point, and `underneathActed` names what the
// lower control did, or returns an empty string. The text is compared with "", so a failure shows
// which reaction took place.
TEST_F (RollLitTarget, aPressOnTheExportPanelOverTheCurvesOwnControlsIsThePanels)
{
    struct Case
    {
        const char* what;
        std::function<void (LitRoll&)> place;   // puts the thing under "Export to File..."
        std::function<juce::Point<float> (LitRoll&)> at;
        juce::ModifierKeys mods;
        // Looks at the state after the press and must see its own control's reaction only; the
        // export itself is checked separately in the loop.
        std::function<std::string (LitRoll&)> underneathActed;   // empty when it did not
    };

    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    const Case cases[] = {
        { "the open LFO span's phase button",
          [] (LitRoll& r)
          {
              // The button's place is known only once it has been painted, so the note is added
              // twice: first at pitch 60, beat 2, to measure the distance to the panel's button,
              // then moved by it. A distance of 4 beats right and 3 rows down gives pitch 57 at
              // beat 6.
              addNoteWithAnOpenLfoSpan (r);
              freshRollPaint (r);
              const auto [beats, rows] = beatsAndRowsBetween (r.lfoOverlay->lfoPhaseButtonBounds.getCentre(), exportToFileButton (r).getCentre());
              r.processor->getNoteSequence().clearNotes();
              addNoteWithAnOpenLfoSpan (r, 60 - rows, 2.0 + beats);
          },
          [] (LitRoll& r) { return r.lfoOverlay->lfoPhaseButtonBounds.getCentre(); }, leftButton,
          [] (LitRoll& r)
          {
              // front() relies on the sequence holding just the one note, which the clearing in
              // `place` and at the start of each round provides. The closed edit is tested before
              // the shape, as either would mean the press had got through.
              const auto& spans = r.processor->getNoteSequence().getNotes().front().lfoSpans;
              if (r.gesture->activeLfoSpan.first < 0)
                  return std::string ("the span's edit closed");
              return spans.empty() || spans.front().shape.empty() ? std::string() : std::string ("the waveform flipped");
          } },
        { "the open LFO span's empty surroundings",
          [] (LitRoll& r) { addNoteWithAnOpenLfoSpan (r, 72, 0.0); },
          [] (LitRoll& r) { return exportToFileButton (r).getCentre(); }, leftButton,
          [] (LitRoll& r) { return r.gesture->activeLfoSpan.first < 0 ? std::string ("the span's edit closed") : std::string(); } },
        { "a pitch point's time rail",
          [] (LitRoll& r)
          {
              // This is an application-wide setting, not part of the roll, so it stays on after
              // this case's roll is gone. The loop turns it off again at the end of each round.
              UserSettings::instance().pointTimeRail = true;
              // The middle point on the button's row, left of its centre: the rail runs to its right.
              const auto button = exportToFileButton (r);
              // Rows are counted down from y = 100, where this formula gives pitch 72. A button
              // centre 3.4 rows below that gives 127 - 55 - 3 = 69.
              const double pitch = 127.0 - 55.0 - std::floor ((button.getCentreY() - 100.0f) / kRowHeight);
              const double beat = std::round ((button.getX() + 30.0f - kGridLeft) / kPixelsPerBeat);
              // Starting 4 beats early with a length of 8 puts the point at 0.5 exactly on `beat`:
              // for beat 10 the note runs from 6 to 14 and its middle point is at 10.
              r.processor->getNoteSequence().addNote (makeNote (static_cast<int> (pitch), beat - 4.0, 8.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }));
              r.syncNotesFromModel();
          },
          [] (LitRoll& r)
          {
              const auto button = exportToFileButton (r);
              // Searches the button column by column, from 1 px inside its edges, for the first
              // spot the roll's own hit test counts as rail. If there is none, the origin is
              // returned, and the loop's containment assertion then stops the test rather than
              // pressing somewhere meaningless.
              for (float x = button.getX() + 1.0f; x < button.getRight(); x += 1.0f)
                  for (float y = button.getY() + 1.0f; y < button.getBottom(); y += 1.0f)
                      if (RollMouseHandlers { r }.hitTestPointTimeRail (x, y).first >= 0)
                          return juce::Point<float> (x, y);
              return juce::Point<float>();
          },
          leftButton,
          [] (LitRoll& r) { return r.gesture->pointRailDrag ? std::string ("a time-rail drag started") : std::string(); } },
        { "the grid, pressed with Ctrl and the right button",
          [] (LitRoll&) {},
          [] (LitRoll& r) { return exportToFileButton (r).getCentre(); },
          juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier),
          [] (LitRoll& r) { return r.gesture->boxSelectActive ? std::string ("a point marquee started") : std::string(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sequence().clearNotes();
        int exported = -1;
        // show() runs this function before it returns, so capturing the loop's variables by
        // reference is enough for `place`. The panel is opened first, because `place` reads the
        // position of its button.
        screen = show ([&] (LitRoll& r)
        {
            openTheExportPanel (r, exported);
            c.place (r);
        });
        freshRollPaint (*roll);
        const auto at = c.at (*roll);
        // Without this check, a control that had drifted out from under the button would make the
        // test pass for the wrong reason: the press would not be on both.
        ASSERT_TRUE (exportToFileButton (*roll).contains (at)) << c.what << " lies under the button in this layout";

        pressRollAt (*roll, at, c.mods);
        EXPECT_EQ (c.underneathActed (*roll), "") << "the press reached what is drawn under the panel";
        // Only a left press is expected to export. The case with Ctrl and the right button checks
        // just that no marquee starts.
        if (c.mods.isLeftButtonDown())
        {
            EXPECT_EQ (exported, 0) << "the press exports Standard MIDI";
        }
        UserSettings::instance().pointTimeRail = false;
    }
}

TEST_F (RollLitTarget, aPressOnTheExportPanelOverTheDockedNavigationStripIsThePanels)
{
    int exported = -1;
    screen = show ([&exported] (LitRoll& r)
    {
        // Runs after show() has set its default size, so this smaller size is the one that is laid
        // out, painted and given to the window.
        r.setSize (700, 420);   // the panel reaches over the strip
        openTheExportPanel (r, exported);
    });
    const auto panel = RollViewSteps { *roll }.getExportPanelBounds().toFloat();
    // The second tab begins 16 + 106 = 122 px from the panel's left edge and 44 px below its top,
    // and is 100 x 28 px.
    const juce::Rectangle<float> secondTab (panel.getX() + 16.0f + 106.0f, panel.getY() + 44.0f, 100.0f, 28.0f);
    const auto strip = roll->navigation->navigationStripBounds;
    // The centre of the intersection lies in both the tab and the strip, so a single press can
    // show which of them takes it. The tab was set to 0 when the panel was opened, so a 1
    // afterwards must come from this press.
    const auto both = secondTab.getIntersection (strip);
    ASSERT_FALSE (both.isEmpty()) << "the panel's second tab lies over the strip in this layout";
    const float scrollBefore = roll->viewModel.scrollBeat;

    pressRollAt (*roll, both.getCentre());
    EXPECT_EQ (roll->exportPanelState->exportTab, 1) << "the tab drawn on top takes the press";
    EXPECT_EQ (roll->viewModel.scrollBeat, scrollBefore) << "the strip under the panel does not move the view";
    EXPECT_FALSE (roll->navigation->navDraggingViewport);
    // Releases the button at the same point as the press, with a click count of 1 and no drag, so
    // that whatever the press began is finished before the roll is torn down.
    roll->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), both.getCentre(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     roll.get(), roll.get(), juce::Time::getCurrentTime(), both.getCentre(), juce::Time::getCurrentTime(), 1, false));
}


TEST_F (RollLitTarget, aPressOnTheRecordingPanelOverTheNoteToolStripIsThePanels)
{
    screen = show ([] (LitRoll& r)
    {
        r.setSize (744, 700);   // the panel, at its own size, reaches over the strip's column
        r.panelFlags.recordingPanelOpen = true;
    });
    const auto chevron = roll->toolbarState->actionToolbarToggleBounds;
    // The panel is larger than this roll: it shows shrunk into it.
    const auto panel = RollMouseHandlers { *roll }.panelFit (RollPanel::recording).shown (roll->recordingPanels->recordingPanelBounds);
    ASSERT_TRUE (panel.contains (chevron)) << "the panel lies over the strip's chevron in this layout";
    // The state is read before the press rather than assumed, so the check holds whether the strip
    // starts open or collapsed.
    const bool collapsed = roll->toolbarState->actionToolbarCollapsed;

    pressRollAt (*roll, chevron.getCentre());
    EXPECT_EQ (roll->toolbarState->actionToolbarCollapsed, collapsed) << "the strip under the panel keeps its state";
    EXPECT_TRUE (roll->panelFlags.recordingPanelOpen) << "a press inside the panel leaves it open";
}

TEST_F (RollLitTarget, aPressOnTheFloatingNavigationPanelOverTheGridIsThePanelsWhileAnLfoSpanIsOpen)
{
    screen = show ([] (LitRoll& r)
    {
        r.viewModel.navigationFloating = true;
        // The note runs from beat 14 to 22 and its open span from 18 to 22. The span has to be
        // open beforehand, as the test is about whether a press on the panel closes it.
        addNoteWithAnOpenLfoSpan (r, 60, 14.0);   // right of the panel
    });
    const auto panel = roll->navigation->navigationPanelBounds;
    // 4 px below the panel's top edge, in the middle of its width. The assertion that follows
    // confirms that the grid lies there too.
    const juce::Point<float> title (panel.getCentreX(), panel.getY() + 4.0f);
    ASSERT_TRUE (RollCoordinateSteps { *roll }.getGridArea().toFloat().contains (title)) << "the panel lies over the grid";

    pressRollAt (*roll, title);
    EXPECT_TRUE (roll->navigation->navMovingPanel) << "the press on the panel's title moves the panel";
    EXPECT_GE (roll->gesture->activeLfoSpan.first, 0) << "the span under the panel stays open";
    // The press began a move of the panel and this test sends no release of its own, so the flag
    // is cleared by hand before teardown.
    roll->navigation->navMovingPanel = false;
}
