// The hover reads the rectangles that the last paint stored. A repaint of a few pixels (a play
// head's strip, a blinking caret) must leave every control where the full frame put it: the mouse
// over any place of the roll gets the same cursor and hints after such a repaint as before it.
#include "RollGestureSupport.h"

#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/view/RollExpressionPanel.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "support/BufferedScreen.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace RollTestSupport;

namespace
{
// Shared by the tests of this file and never set back, so time only moves forward from one roll
// and one sweep to the next.
double fixedClock = 5000.0;
double readFixedClock() { return fixedClock; }   // moved on by each sweep step

// What the roll gave at one place of the sweep.
struct Answer
{
    juce::MouseCursor cursor;
    juce::String hoverHint, itemHint;
};

/** A cursor by its standard shape, or "own" for the roll's image cursors (which differ per roll). */
std::string shapeOf (const juce::MouseCursor& cursor)
{
    using C = juce::MouseCursor;
    const std::pair<C::StandardCursorType, const char*> shapes[] {
        { C::NormalCursor, "normal" }, { C::PointingHandCursor, "hand" }, { C::DraggingHandCursor, "dragging hand" },
        { C::IBeamCursor, "ibeam" }, { C::CrosshairCursor, "crosshair" }, { C::LeftRightResizeCursor, "left-right" },
        { C::UpDownResizeCursor, "up-down" }, { C::TopLeftCornerResizeCursor, "top-left" }, { C::TopRightCornerResizeCursor, "top-right" },
        { C::ParentCursor, "parent" }, { C::NoCursor, "none" }, { C::WaitCursor, "wait" }, { C::CopyingCursor, "copying" },
        { C::UpDownLeftRightResizeCursor, "move" } };
    // The first standard shape that compares equal names the cursor.
    for (const auto& [type, name] : shapes)
        if (cursor == C (type))
            return name;
    // Different image cursors all end up here, so a comparison by shape cannot tell one from
    // another. Sweeps of one and the same roll can compare the cursors themselves instead.
    return "own";
}

// Builds rolls in a known state, paints them whole or clipped, and collects what the hover answers
// over a grid of places. A test paints first and sweeps afterwards, because the hover reads the
// rectangles stored by the paint.
class HoverAfterPartialPaint : public ProcessorRollTest<ProbeRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<ProbeRoll>::SetUp();
        // The roll reads its time from the sweep's clock, so grace periods pass without waiting.
        roll->rollClockMs = &readFixedClock;
    }

    /** A new roll (of type R) on the processor's store, which then holds one selected curved note
        with an LFO and no undo history. */
    template <typename R = ProbeRoll>
    void startOver()
    {
        // The old roll goes before the new one is built; otherwise both would exist on the same
        // note sequence for a moment.
        roll.reset();
        roll = std::make_unique<R> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->setProcessor (processor.get());
        // SetUp gave the clock to the first roll only, so each new roll needs it again.
        roll->rollClockMs = &readFixedClock;
        sequence().clearNotes();
        // The history is cleared after the notes, so that anything clearNotes may have recorded
        // goes too.
        sequence().clearUndoHistory();
        addSelectedCurvedNoteWithAnLfo();
    }

    // Paints into an image that is thrown away: what counts is the state the paint leaves in the
    // roll. The clip region stands for the part of the window being redrawn.
    void paintClipped (juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        roll->paint (g);
    }

    void paintWhole() { paintClipped (roll->getLocalBounds()); }

    // Moves the pointer over the roll row by row, every 6 pixels from (1, 1), and returns one
    // answer per place. The order matters to the callers, which turn an index back into a
    // position: index i is column i % columns in row i / columns. Sweeps can be compared index by
    // index only while the roll keeps its size.
    std::vector<Answer> sweep()
    {
        std::vector<Answer> answers;
        const auto now = juce::Time::getCurrentTime();
        for (int y = 1; y < roll->getHeight(); y += 6)
            for (int x = 1; x < roll->getWidth(); x += 6)
            {
                const juce::Point<float> at ((float) x, (float) y);
                fixedClock += 200.0;   // past every fly-out's grace since the last move
                // Without clearing, a hint left by the previous place would be read as this one's
                // answer wherever the move sets none.
                roll->hoverHints->hoverHint.clear();
                roll->hoverHints->itemHint.clear();
                // A move with no button down and no drag, handed straight to the roll without
                // going through a window.
                roll->mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                   roll.get(), roll.get(), now, at, now, 1, false });
                answers.push_back ({ roll->getMouseCursor(), roll->hoverHints->hoverHint, roll->hoverHints->itemHint });
            }
        return answers;
    }

    /** The sweep after a whole frame against the sweep after a repaint of a few pixels far from every
        control; the first is run twice so that state the sweep itself leaves is the same for both. */
    void expectTheSameAnswersAfterAPartialPaint (const char* setting)
    {
        paintWhole();
        sweep();
        paintWhole();
        const auto whole = sweep();
        // The whole frame is painted again so that both compared sweeps start from the same stored
        // rectangles. The small clip is then the only difference between them.
        paintWhole();
        paintClipped ({ 700, 330, 3, 3 });
        const auto partial = sweep();

        ASSERT_EQ (whole.size(), partial.size());
        int differences = 0;
        // Columns of the sweep, which is (width - 1) / 6 rounded up. With a width of 800 that is
        // 804 / 6 = 134, the last column being at x = 1 + 6 x 133 = 799.
        const int columns = (roll->getWidth() - 1 + 5) / 6;
        // Stops after five reports, so one misplaced control does not fill the log. The cursors
        // are compared directly, since both sweeps ran on the same roll.
        for (size_t i = 0; i < whole.size() && differences < 5; ++i)
            if (! (whole[i].cursor == partial[i].cursor) || whole[i].hoverHint != partial[i].hoverHint || whole[i].itemHint != partial[i].itemHint)
            {
                ++differences;
                ADD_FAILURE() << setting << ": at (" << 1 + 6 * ((int) i % columns) << ", " << 1 + 6 * ((int) i / columns) << ") the whole frame gave \""
                              << whole[i].hoverHint << "\" / \"" << whole[i].itemHint << "\", the partial repaint \"" << partial[i].hoverHint
                              << "\" / \"" << partial[i].itemHint << "\"" << (whole[i].cursor == partial[i].cursor ? "" : " and another cursor");
            }
    }

    int addSelectedCurvedNoteWithAnLfo()
    {
        NoteData note = makeNote (60, 2.0, 4.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (1.0, 0.0) });
        // The span covers the second half of the note, from t 0.5 to 1.0, and its ai0 and ai1 are
        // the indices of the pitch points at those two times.
        LfoSpan span;
        span.t0 = 0.5;
        span.t1 = 1.0;
        span.depth = 1.0;
        span.ai0 = 1;
        span.ai1 = 2;
        note.lfoSpans.push_back (span);
        const int id = sequence().addNote (note);
        std::vector<PitchPoint> rendered;
        // 17 points from 0.5 to 0.5 + 16/32 = 1.0, the same range as the span, so the wave drawn
        // fits the place it was added to.
        for (int k = 0; k <= 16; ++k)
            rendered.emplace_back (0.5 + k / 32.0, std::sin (k * 0.8));
        // The 0 is the index of the note's only span.
        sequence().setNoteLfoRenderedPoints (id, 0, rendered);
        // The roll takes over the new note before the selection names its id.
        roll->syncNotesFromModel();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        return id;
    }
};
/** A panel, a tool or an edit that a musician opens and closes again. */
struct ClosablePlace
{
    // Used in the failure texts.
    const char* name;
    // Opens with true and closes with false by writing the roll's state directly. No repaint is
    // asked for here, so the caller has to paint before the stored rectangles can follow the
    // change.
    std::function<void (ProbeRoll&, bool)> set;
};

/** Every place that opens and closes, the last being an LFO span's editing; the Perform tool and
    the selection only with `performAndSelection`. */
std::vector<ClosablePlace> closablePlaces (bool performAndSelection)
{
    // For a tool, closed means that the pencil is chosen. For the LFO span it means the pair { -1,
    // -1 }, which names no note and no span.
    std::vector<ClosablePlace> places {
        { "the Help panel", [] (ProbeRoll& r, bool open) { r.panelFlags.helpPanelOpen = open; } },
        { "the Design panel", [] (ProbeRoll& r, bool open) { r.panelFlags.designPanelOpen = open; } },
        { "the Note Design panel", [] (ProbeRoll& r, bool open) { r.panelFlags.noteDesignOpen = open; } },
        { "the Export panel", [] (ProbeRoll& r, bool open) { r.panelFlags.exportPanelOpen = open; } },
        { "the Preferences panel", [] (ProbeRoll& r, bool open) { r.panelFlags.preferencesOpen = open; } },
        { "the Camera panel", [] (ProbeRoll& r, bool open) { r.panelFlags.cameraPanelOpen = open; } },
        { "the Recording panel", [] (ProbeRoll& r, bool open) { r.panelFlags.recordingPanelOpen = open; } },
        { "the Playback Settings panel", [] (ProbeRoll& r, bool open) { r.panelFlags.playbackSettingsPanelOpen = open; } },
        { "the Set Pitch panel", [] (ProbeRoll& r, bool open) { r.panelFlags.setPitchPanelOpen = open; } },
        { "the shortcut overlay", [] (ProbeRoll& r, bool open) { r.panelFlags.shortcutOverlayOpen = open; } },
        { "the expression editor", [] (ProbeRoll& r, bool open) { r.expressionPanel.expressionPanelOpen = open; } },
        { "the Stamp tool", [] (ProbeRoll& r, bool open) { r.tool = open ? PianoRollTool::stamp : PianoRollTool::pencil; } },
        { "the LFO span's editing", [] (ProbeRoll& r, bool open)
          { r.gesture->activeLfoSpan = open ? std::pair<int, int> { r.noteSelection.primaryNoteId, 0 } : std::pair<int, int> { -1, -1 }; } },
    };
    if (performAndSelection)
    {
        const std::vector<ClosablePlace> more {
            { "the Perform tool", [] (ProbeRoll& r, bool open) { r.tool = open ? PianoRollTool::perform : PianoRollTool::pencil; } },
            { "the selection", [] (ProbeRoll& r, bool open)
              {
                  // Both directions start from an empty selection. Opening then selects every
                  // local note and leaves the last one as the primary; with the single note of
                  // startOver that is the selection it began with.
                  r.noteSelection.selectedNoteIds.clear();
                  r.noteSelection.primaryNoteId = -1;
                  if (open)
                      for (const auto& note : r.getLocalNotes())
                      {
                          r.noteSelection.selectedNoteIds.insert (note.id);
                          r.noteSelection.primaryNoteId = note.id;
                      }
              } },
        };
        // Inserted before the last entry, which keeps the LFO span's editing at the end of the
        // list.
        places.insert (places.end() - 1, more.begin(), more.end());
    }
    return places;
}

} // namespace

TEST_F (HoverAfterPartialPaint, everyControlAnswersWhereTheWholeFramePutIt)
{
    // Unlike ClosablePlace this only opens, because each setting gets a roll of its own and is
    // never undone.
    struct Setting
    {
        const char* name;
        std::function<void (ProbeRoll&)> open;
    };

    const std::vector<Setting> settings {
        { "a selected note", [] (ProbeRoll&) {} },
        { "a selected run of its curve", [] (ProbeRoll& r)
          {
              // Segment 0 is selected together with points 0 and 1, its two ends.
              const int id = r.noteSelection.primaryNoteId;
              r.noteSelection.selectedSegments = { { id, 0 } };
              r.noteSelection.selectedPoints = { { id, 0 }, { id, 1 } };
          } },
        { "a box of selected points", [] (ProbeRoll& r)
          {
              const int id = r.noteSelection.primaryNoteId;
              // All three points of the curve are selected, so the transform box spans the whole
              // of it.
              r.noteSelection.selectedPoints = { { id, 0 }, { id, 1 }, { id, 2 } };
              r.gesture->transformBoxVisible = true;
          } },
        { "its LFO span being edited", [] (ProbeRoll& r) { r.gesture->activeLfoSpan = { r.noteSelection.primaryNoteId, 0 }; } },
        { "the expression editor", [] (ProbeRoll& r) { r.expressionPanel.expressionPanelOpen = true; } },
        { "the Help panel", [] (ProbeRoll& r) { r.panelFlags.helpPanelOpen = true; } },
        { "the Design panel", [] (ProbeRoll& r) { r.panelFlags.designPanelOpen = true; } },
        { "the Note Design panel", [] (ProbeRoll& r) { r.panelFlags.noteDesignOpen = true; } },
        { "the Export panel", [] (ProbeRoll& r) { r.panelFlags.exportPanelOpen = true; } },
        { "the Preferences panel", [] (ProbeRoll& r) { r.panelFlags.preferencesOpen = true; } },
        { "the Camera panel", [] (ProbeRoll& r) { r.panelFlags.cameraPanelOpen = true; } },
        { "the Recording panel", [] (ProbeRoll& r) { r.panelFlags.recordingPanelOpen = true; } },
        { "the Playback Settings panel", [] (ProbeRoll& r) { r.panelFlags.playbackSettingsPanelOpen = true; } },
        { "the Set Pitch panel", [] (ProbeRoll& r) { r.panelFlags.setPitchPanelOpen = true; } },
        { "the shortcut overlay", [] (ProbeRoll& r) { r.panelFlags.shortcutOverlayOpen = true; } },
        { "the Stamp tool", [] (ProbeRoll& r) { r.tool = PianoRollTool::stamp; } },
    };

    for (const int scale : { 100, 200 })
        for (const auto& setting : settings)
        {
            // The scale is set before the roll is built, so the new roll and its first paint
            // already meet it.
            pinned->settings.uiScale = scale;
            startOver();
            setting.open (*roll);
            // The joined string is a temporary that lives until the call returns, so the pointer
            // from toRawUTF8 stays valid throughout.
            expectTheSameAnswersAfterAPartialPaint ((juce::String (setting.name) + " at " + juce::String (scale) + " %").toRawUTF8());
        }
}

// Compares a roll that never opened a place with one that opened and closed it, each swept after a
// whole paint. If a control's rectangle outlives the closing, the second roll still answers there
// and the two sweeps differ.
TEST_F (HoverAfterPartialPaint, aClosedPanelLeavesNoPlaceThatStillAnswers)
{
    const auto settings = closablePlaces (true);

    const auto freshRoll = [this] { startOver(); };

    for (const auto& setting : settings)
    {
        freshRoll();
        // Closing a place that is not open looks idle, but it brings this roll to the same state
        // the other one ends in. For the selection it does real work, as startOver leaves the note
        // selected.
        setting.set (*roll, false);
        paintWhole();
        const auto never = sweep();

        freshRoll();
        setting.set (*roll, true);
        paintWhole();
        const auto open = sweep();
        int answered = 0;
        // Counts the places where opening changed the cursor's shape or the hover hint. If there
        // were none, the comparison after closing would prove nothing, so that fails by itself.
        for (size_t i = 0; i < never.size(); ++i)
            answered += (shapeOf (never[i].cursor) != shapeOf (open[i].cursor) || never[i].hoverHint != open[i].hoverHint) ? 1 : 0;
        EXPECT_GT (answered, 0) << setting.name << " is open and answers somewhere";
        // The open place is painted once more after the sweep, so its rectangles are freshly
        // stored when it closes. The paint after the closing is the one that has to drop them.
        paintWhole();
        setting.set (*roll, false);
        paintWhole();
        const auto closed = sweep();

        ASSERT_EQ (never.size(), closed.size());
        int differences = 0;
        const int columns = (roll->getWidth() - 1 + 5) / 6;
        // The two sweeps come from different rolls, so the cursors are compared by shape. The item
        // hint counts here as well.
        for (size_t i = 0; i < never.size() && differences < 5; ++i)
            if (shapeOf (never[i].cursor) != shapeOf (closed[i].cursor) || never[i].hoverHint != closed[i].hoverHint || never[i].itemHint != closed[i].itemHint)
            {
                ++differences;
                ADD_FAILURE() << "after closing " << setting.name << ": at (" << 1 + 6 * ((int) i % columns) << ", " << 1 + 6 * ((int) i / columns)
                              << ") a roll that never opened it gave " << shapeOf (never[i].cursor) << " \"" << never[i].hoverHint << "\" / \""
                              << never[i].itemHint << "\", this one " << shapeOf (closed[i].cursor) << " \"" << closed[i].hoverHint << "\" / \""
                              << closed[i].itemHint << "\"";
            }
    }
}

namespace
{
/** A roll whose menus are counted instead of opened. */
class MenuCountingRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    // The callback is never called, so a press that asks for a menu returns at once and chooses
    // nothing. The count reaches the test through pressOutcome.
    void showRollMenu (juce::PopupMenu, juce::Point<int>, int, std::function<void (int)>) override { ++menusShown; }
    int menusShown = 0;
};

/** What a press changed that a musician would meet: the notes, the selection, the tool, the open
    panels, the gesture it started, the view, the snaps, a status text and a menu. */
std::string pressOutcome (MenuCountingRoll& roll, NoteSequence& notes)
{
    // The outcome is one line of text, so two rolls are compared with a single string comparison
    // and a failure shows both states in full.
    std::string out;
    // The primary note is given by its position in the list, or -1 if there is none, and not by
    // its id, which may differ between two rolls whose notes were added separately.
    int primary = -1, index = 0;
    for (const auto& n : notes.getNotes())
    {
        primary = n.id == roll.noteSelection.primaryNoteId ? index : primary;
        ++index;
        // std::to_string writes six decimals, so a shift in beats much smaller than a millionth
        // does not show.
        out += "note " + std::to_string (n.noteNumber) + " " + std::to_string (n.startBeat) + " "
               + std::to_string (n.lengthBeats) + " " + std::to_string (n.pitchPoints.size()) + " " + std::to_string (n.lfoSpans.size()) + "; ";
    }
    // Only the sizes of the selections are written, again without ids.
    out += "primary note " + std::to_string (primary) + " selected " + std::to_string (roll.noteSelection.selectedNoteIds.size())
           + " points " + std::to_string (roll.noteSelection.selectedPoints.size()) + "; tool " + std::to_string ((int) roll.tool) + "; panels ";
    const auto& f = roll.panelFlags;
    // One digit per panel in the order listed: with only Help and Export open the text starts with
    // 1001. A new panel flag has to be added here before a press that opens its panel can show.
    for (const bool open : { f.helpPanelOpen, f.designPanelOpen, f.noteDesignOpen, f.exportPanelOpen, f.preferencesOpen, f.cameraPanelOpen,
                             f.scanAudioPanelOpen, f.tuningSnapPanelOpen, f.setPitchPanelOpen, f.stretchPanelOpen, f.playbackSettingsPanelOpen,
                             f.recordingPanelOpen, f.mpeDefaultsOpen, f.ccRecordPanelOpen, f.saveAsPatternOpen, f.shortcutOverlayOpen, f.linkPanelOpen })
        out += open ? "1" : "0";
    out += "; drag " + std::to_string ((int) roll.gesture->dragMode) + "; view " + std::to_string (roll.viewModel.scrollBeat) + " "
           + std::to_string (roll.viewModel.scrollKey) + " " + std::to_string (roll.viewModel.keyColumnWidth) + "; snaps "
           + std::to_string (roll.gridState.timeSnap) + std::to_string (roll.gridState.pitchSnap) + "; expression "
           + std::to_string (roll.expressionPanel.expressionPanelOpen) + "; status " + roll.hoverHints->statusText.toStdString()
           + "; menus " + std::to_string (roll.menusShown);
    return out;
}
} // namespace

// First finds where an open place answers the hover, then presses some of those places on two
// fresh rolls, one that never opened it and one that opened and closed it. Both presses must have
// the same outcome.
TEST_F (HoverAfterPartialPaint, aClosedPanelTakesNoPressWhereItsControlsWere)
{
    const auto settings = closablePlaces (false);

    // Every roll pressed in this test is made here, which is what makes the static_cast to
    // MenuCountingRoll below valid.
    const auto freshRoll = [this] { startOver<MenuCountingRoll>(); };
    const auto pressAndRelease = [this] (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        // A single left click without a drag; the position and the place where the button went
        // down are the same.
        const juce::MouseEvent e { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                   0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, false };
        roll->mouseDown (e);
        roll->mouseUp (e);
        // Read after the release, so the outcome covers what the press and the release left behind
        // together.
        return pressOutcome (static_cast<MenuCountingRoll&> (*roll), sequence());
    };

    for (const auto& setting : settings)
    {
        // Where the open panel answers the hover, its controls are.
        freshRoll();
        // Here one roll gives both sweeps, first closed and then open, since they only serve to
        // find the controls.
        setting.set (*roll, false);
        paintWhole();
        const auto never = sweep();
        setting.set (*roll, true);
        paintWhole();
        const auto open = sweep();

        std::vector<juce::Point<float>> places;
        const int columns = (roll->getWidth() - 1 + 5) / 6;
        for (size_t i = 0; i < never.size(); ++i)
            if (shapeOf (never[i].cursor) != shapeOf (open[i].cursor) || never[i].hoverHint != open[i].hoverHint)
            {
                // Turns the index back into the swept position: with 134 columns, index 135 is
                // column 1 of row 1, the point (7, 7).
                const juce::Point<float> at ((float) (1 + 6 * ((int) i % columns)), (float) (1 + 6 * ((int) i / columns)));
                // Places in the toolbar are left out, so only those at or below its lower edge get
                // a press.
                if (at.y >= (float) roll->viewModel.toolbarHeight)
                    places.push_back (at);
            }

        int differences = 0;
        // Spreads the presses over all the places found: 100 places give a step of 8 and 13
        // presses, from 0 to 96. With fewer than 12 the division gives 0, and the minimum of 1
        // keeps the loop moving.
        const size_t step = std::max<size_t> (1, places.size() / 12);
        for (size_t k = 0; k < places.size() && differences < 3; k += step)
        {
            // A press can change notes, tool or view, so each one gets a new roll.
            freshRoll();
            setting.set (*roll, false);
            paintWhole();
            const auto expected = pressAndRelease (places[k]);

            freshRoll();
            setting.set (*roll, true);
            // This paint stores the open place's rectangles, and the one after the closing must
            // replace them. No move comes in between, so the press meets just what the last paint
            // left.
            paintWhole();
            setting.set (*roll, false);
            paintWhole();
            const auto got = pressAndRelease (places[k]);

            if (expected != got)
            {
                ++differences;
                ADD_FAILURE() << "after closing " << setting.name << ", a press at (" << places[k].x << ", " << places[k].y << ")\n  gave " << got
                              << "\n  where a roll that never opened it gave " << expected;
            }
        }
    }
}

// The open LFO span's phase and shape buttons light under the pointer; the painter reads the
// pointer itself (see the LFO overlay's tests). A window redraws only what was asked, so a move
// onto a button or off it must ask the roll for a repaint: the roll is shown through a buffered
// screen, and a paint of the roll after a move is that repaint.
namespace
{
class PaintCountingRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    void paint (juce::Graphics& g) override
    {
        // Counts whole calls of paint, whatever their clip, and then draws as usual.
        ++paints;
        ProbeRoll::paint (g);
    }
    int paints = 0;
};
} // namespace

TEST_F (HoverAfterPartialPaint, aMoveOntoOrOffAnOpenLfoSpansButtonRepaintsIt)
{
    startOver<PaintCountingRoll>();
    // A reference cast throws if the roll is not of this type, so a wrong setup fails here and not
    // in the counts.
    auto& counting = dynamic_cast<PaintCountingRoll&> (*roll);
    // The span must be open before the buttons' bounds are read below, as they belong to its
    // editing.
    roll->gesture->activeLfoSpan = { roll->noteSelection.primaryNoteId, 0 };
    glimmerode::testing::BufferedScreen screen (*roll, roll->getWidth(), roll->getHeight());
    const auto phase = roll->lfoOverlay->lfoPhaseButtonBounds, shape = roll->lfoOverlay->lfoShapeButtonBounds;
    // An empty rectangle would mean that the buttons were never laid out, and the moves below
    // would aim at nothing.
    ASSERT_FALSE (phase.isEmpty());
    ASSERT_FALSE (shape.isEmpty());
    // 60 pixels below the phase button, meant to be clear of both buttons.
    const juce::Point<float> away (phase.getCentreX(), phase.getBottom() + 60.0f);

    const auto repaintedAfterMoveTo = [&] (juce::Point<float> at)
    {
        glimmerode::testing::BufferedScreen::movePointer (*roll, at);
        // The count is taken after the move and before the screen is brought up to date, so only a
        // paint that was still due when the image was asked for makes this true.
        const int before = counting.paints;
        screen.image();
        return counting.paints > before;
    };
    // The result is ignored: this puts the pointer in a known place off the buttons and uses up
    // any repaint still due from the setup, which would otherwise be credited to the next move.
    repaintedAfterMoveTo (away);
    EXPECT_TRUE (repaintedAfterMoveTo (phase.getCentre())) << "onto the phase button";
    // Goes straight from one button to the other, with no stop outside them, so a repaint has to
    // follow even though the pointer is over a button before and after.
    EXPECT_TRUE (repaintedAfterMoveTo (shape.getCentre())) << "from it onto the shape button";
    EXPECT_TRUE (repaintedAfterMoveTo (away)) << "off the shape button";
}
