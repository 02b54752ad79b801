// Core: the right-click menu of one note. Opening consumes the request the mouse handlers (or the
// deferred tick) left, reads where along the note the click fell, builds the items for the clicked
// note and the selection, and hands the chosen id to one dispatch.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/core/RollLookup.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// Looks the label up in the registry on every call, so the menu text shows the binding held there
// when the menu is built.
juce::String keyOf (ShortcutAction action)
{
    return ShortcutRegistry::instance().getKeyLabel (action).toUpperCase();
}

/** An Opacity item, ticked when the clicked note's opacity is within 0.01 of the item's value. */
void addOpacityMenuItem (juce::PopupMenu& menu, int id, const juce::String& text, double value, double opacity)
{
    menu.addItem (id, text, true, std::abs (opacity - value) < 0.01);
}

/** The first segment u with time(u) <= t <= time(u + 1), or -1. */
int segmentAt (const std::vector<PitchPoint>& points, double t)
{
    // Writing u + 1 < size() keeps an empty list from wrapping the unsigned count. A time on a
    // shared point belongs to the earlier segment: with points at 0, 0.5 and 1, t 0.5 gives
    // segment 0.
    for (size_t u = 0; u + 1 < points.size(); ++u)
        if (points[u].time <= t && t <= points[u + 1].time)
            return (int) u;
    return -1;
}
} // namespace

// Turns the click's x into a position within the note and notes which curve segment and which LFO
// span lie there. If the note is gone, the context carries only its id and the default values.
NoteMenuContext RollCoreSteps::makeNoteMenuContext (int noteId, float x) const
{
    NoteMenuContext context;
    context.noteId = noteId;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    if (note == nullptr)
        return context;

    const float left = roll.beatToX (note->startBeat);
    const float width = roll.beatToX (note->endBeat()) - left;
    // Position along the note from 0 to 1: a click at x 150 on a note that starts at 100 and is
    // 200 px wide gives 0.25. A note without width gives 0 instead of a division by zero.
    const double t = juce::jlimit (0.0, 1.0, width > 0.0f ? (double) (x - left) / width : 0.0);
    const auto& points = note->pitchPoints;

    // Fewer than two points form no segment, so the note is treated as one flat stretch with the
    // ends 0 and 1; the chop range keeps its defaults.
    if (points.size() < 2)
    {
        context.flatCurve = true;
        context.segmentStart = 0;
        context.segmentEnd = 1;
    }
    else
    {
        // A click before the first or after the last point has no segment. The segment range then
        // falls back to the whole curve, while the chop range is set to -1 at both ends, so the
        // two must be read separately.
        const int u = segmentAt (points, t);
        context.segmentStart = u >= 0 ? u : 0;
        context.segmentEnd = u >= 0 ? u + 1 : (int) points.size() - 1;
        context.chopStart = u;
        context.chopEnd = u >= 0 ? u + 1 : -1;
    }

    // Both ends of a span count as inside, and where spans overlap or touch the first in the list
    // wins.
    for (size_t i = 0; i < note->lfoSpans.size(); ++i)
        if (note->lfoSpans[i].t0 <= t && t <= note->lfoSpans[i].t1)
        {
            context.lfoSpanIndex = (int) i;
            break;
        }

    return context;
}

// The numeric ids are the contract with RollToolCommands::handleNoteMenuResult, which receives the
// chosen one; an id changed here must change there as well. The clicked note may be missing, so
// each use of it is guarded.
juce::PopupMenu RollCoreSteps::buildNoteContextMenu (const NoteMenuContext& context) const
{
    const NoteData* clicked = RollNoteQueries { roll }.findLocalNote (context.noteId);
    // With an empty selection the count is still 1, so the texts speak of one note rather than
    // none.
    const int n = std::max (1, (int) roll.noteSelection.selectedNoteIds.size());
    const juce::String count = juce::String (n) + (n == 1 ? " note" : " notes");
    const bool chopped = clicked != nullptr && clicked->hasChop;

    // One curve is enough to enable the curve items, whether it belongs to the clicked note or to
    // any selected one. The ghost state, in contrast, is read from the selected notes only.
    bool hasCurve = clicked != nullptr && ! clicked->pitchPoints.empty();
    bool anyGhosted = false;
    for (const auto& note : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
        {
            hasCurve = hasCurve || ! note.pitchPoints.empty();
            anyGhosted = anyGhosted || note.ghosted;
        }

    juce::PopupMenu menu;

    if (roll.noteSelection.selectedPoints.size() >= 2)
    {
        menu.addItem (60, "Join Points  (" + keyOf (ShortcutAction::quickJoin) + ")");
        menu.addSeparator();
    }

    menu.addItem (1, "Delete " + count);
    menu.addSeparator();
    menu.addItem (17, "Cut  (Ctrl+X)");
    menu.addItem (16, "Copy  (Ctrl+C)");
    menu.addItem (18, "Paste  (Ctrl+V)", ! roll.clipboards->noteClipboard.empty());
    const juce::String where = roll.toolbarState->timeRangeShown ? "to Ruler Selection" : "After";
    menu.addItem (51, "Duplicate " + where);
    menu.addItem (52, "Duplicate " + where + "  (Smart-Linked)");
    menu.addSeparator();

    // The click position decides between the two groups: on an existing span the menu offers to
    // edit, bake or delete it, elsewhere on a segment it offers a new LFO.
    if (context.lfoSpanIndex >= 0)
    {
        menu.addItem (11, "Edit LFO...");
        menu.addItem (12, "Bake LFO to Points");
        menu.addItem (14, "Delete LFO");
        menu.addSeparator();
    }
    else if (context.segmentStart >= 0)
    {
        menu.addItem (8, "LFO...  (Ctrl+L)");
        menu.addSeparator();
    }

    if (! chopped)
    {
        menu.addItem (23, "Chop...  (Ctrl+" + keyOf (ShortcutAction::chop) + ")");
    }
    else
    {
        menu.addItem (20, "Edit Chop...");
        menu.addItem (21, "Bake Chop");
        menu.addItem (22, "Delete Chop");
    }

    menu.addSeparator();
    menu.addItem (53, "Quantize...  (Shift+Q)");
    menu.addItem (2, "Arpeggiate " + count);
    if (n > 1)
        menu.addItem (3, "Tune " + juce::String (n) + " notes (JI)");
    menu.addItem (13, "Detuned Unison...  (" + keyOf (ShortcutAction::unison) + ")");
    menu.addSeparator();
    menu.addItem (10, "Set Pitch...");
    menu.addItem (40, "Copy Pitch");
    // A negative copiedPitch means there is nothing to paste, so the item is greyed out.
    menu.addItem (15, "Paste Pitch", roll.clipboards->copiedPitch >= 0.0);
    menu.addItem (9, "Simplify Pitch Points  (Ctrl+Q)");
    menu.addItem (48, "Convert vibrato to LFO", hasCurve);
    menu.addItem (49, "Polish Take", hasCurve);
    menu.addItem (25, "Align Note-On  (N)", hasCurve);
    // Unlike the three items above, which are greyed out without a curve, this one is left out
    // altogether.
    if (hasCurve)
        menu.addItem (26, "Convert to Standard MIDI");
    menu.addSeparator();
    menu.addItem (6, n == 1 ? juce::String ("Change Design...") : "Change Design (" + juce::String (n) + " notes)...");
    if (clicked != nullptr && clicked->hasCustomColours)
        menu.addItem (7, "Reset Color");

    // A missing note is treated as fully opaque, which ticks 100% and disables the reset.
    const double opacity = clicked != nullptr ? clicked->opacity : 1.0;
    juce::PopupMenu opacityMenu;
    static constexpr double levels[] = { 1.0, 0.75, 0.5, 0.25, 0.1 };
    static const char* const labels[] = { "100%", "75%", "50%", "25%", "10%" };
    // Index i ties three things together: the label, the level and the id 30 + i. Both arrays must
    // keep the same order, and a sixth level would collide with id 35, the reset item.
    for (int i = 0; i < 5; ++i)
        addOpacityMenuItem (opacityMenu, 30 + i, labels[i], levels[i], opacity);
    opacityMenu.addSeparator();
    opacityMenu.addItem (35, "Reset to Full", opacity < 0.999);
    menu.addSubMenu ("Opacity", opacityMenu);

    // A single ghosted note in the selection is enough to turn the text into Unghost, even if the
    // others are not ghosted.
    menu.addItem (4, (anyGhosted ? "Unghost " : "Ghost ") + count);
    menu.addSeparator();
    const bool following = roll.playbackState.followMode == followNote && roll.followCamera->followNoteId == context.noteId;
    menu.addItem (5, following ? "Stop Following Note" : "Follow Note");
    menu.addItem (27, "Save as Pattern...");
    return menu;
}

// Does nothing unless a request with a valid note id is pending, so it can be called without
// checking first.
void PianoRollEditor::showNoteContextMenu()
{
    if (! gesture->pendingNoteMenu.active || gesture->pendingNoteMenu.noteId < 0)
        return;

    const int noteId = gesture->pendingNoteMenu.noteId;
    const float x = gesture->pendingNoteMenu.x;
    // The id and x are copied out before this reset. Clearing the request before the menu opens
    // means a further call finds nothing pending and cannot open it twice.
    gesture->pendingNoteMenu = {};

    // The context and the menu items are read from the local note copy, so it has to be brought up
    // to date before either is made.
    syncNotesFromModel();
    const auto context = RollCoreSteps { *this }.makeNoteMenuContext (noteId, x);
    // The result arrives later, when the roll may have been deleted, so the callback holds a weak
    // pointer and checks it. The context is captured by value, since this function has returned by
    // then.
    showRollMenu (RollCoreSteps { *this }.buildNoteContextMenu (context), getMouseXYRelative(), 0,
                  [weak = juce::Component::SafePointer<juce::Component> (this), context] (int result)
                  {
                      if (auto* roll = getPianoRollEditor (weak))
                          RollToolCommands { *roll }.handleNoteMenuResult (result, context);
                  });
}
