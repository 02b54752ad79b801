// Core: the tools' hints for their toolbar buttons and for the status bar (see the header).
#include "pianoroll/core/PianoRollToolHints.h"

#include "pianoroll/stamps/ChordTables.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"

namespace
{
// Each hint is joined from a key label, a fixed text and endings that depend on state. toolHint
// picks the route: Pencil, Stamp and Perform have builders of their own, Camera is a plain
// literal, and the other four read their table row directly. Key labels, the point modifier and
// the right-click mode are looked up on each call and nothing is cached, so a changed binding
// shows the next time a hint is built.
struct ToolHintRow
{
    ShortcutAction action;
    const char* button;       // after "(K) "
    const char* status;       // after "(K) "; nullptr: the button's text
};

// Rows in tool order. The Pencil's texts depend on the right-click mode, the Stamp's and the
// Perform's on their state; those rows hold the parts that do not.
const ToolHintRow kRows[] = {
    { ShortcutAction::toolPencil, "Pencil  |  LClick: Draw  |  DblClick: Pitch pt", "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts" },
    { ShortcutAction::toolPoint, "Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu", nullptr },
    { ShortcutAction::toolSelect, "Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete", nullptr },
    { ShortcutAction::toolCut, "Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free", nullptr },
    { ShortcutAction::toolBrush, "Brush  |  Click+Drag: Paint  |  +RClick: Note lock  |  Ctrl+Q: Reduce pts",
      "Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify" },
    { ShortcutAction::toolStamp, "Stamp [", "Stamp  |  Click: Place  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Type [" },
    { ShortcutAction::toolPerform, "Perform  |  Play then click+drag to record sliding pitch", "Perform  |  Press Play, then click+drag to record sliding pitch" },
};

// Indexed by performTarget. Entry 0 is empty, and performHint checks for 1 to 3 before indexing,
// so other values never read outside the array.
const char* const kScrollTargets[] = { "", "  |  Scroll: Pressure", "  |  Scroll: Slide", "  |  Scroll: Pan" };

// An empty key label would leave "() " in front of the text, which is why performHint tests for
// one before calling this.
juce::String keyed (ShortcutAction action, const juce::String& rest)
{
    return "(" + ShortcutRegistry::instance().getKeyLabel (action) + ") " + rest;
}

/** The Pencil's point-placing click names the modifier the user chose for it (the gesture follows
    that binding, not Shift, which sets a new note's length). */
juce::String withPointModifier (juce::String hint)
{
    // The replacement matches the literal phrase, and a hint without it comes back unchanged. The
    // Pencil's status text and toolHint's last return must therefore keep exactly this wording.
    // With the label "Alt" the result reads "Alt+Click: Place pts".
    const auto& registry = ShortcutRegistry::instance();
    return hint.replace ("Shift+Click: Place pts",
                         modifierChoiceLabel (registry.getModifierBinding (ModifierBinding::kAddPitchPoints)) + "+Click: Place pts");
}

bool rightClickErases()
{
    // Mode 1 makes the right button erase; the hints treat every other value as the mode where a
    // right click opens the menu.
    return UserSettings::instance().getRightClickMode() == 1;
}

juce::String pencilHint (ToolHintPlace place)
{
    const bool erases = rightClickErases();
    const auto& row = kRows[0];
    if (place == ToolHintPlace::toolButton)
        return keyed (row.action, juce::String (row.button)
                                      + (erases ? "  |  RClick: Erase  |  Hold RClick: Menu" : "  |  RDrag: Delete  |  RClick: Menu")
                                      + "  |  Esc: Stop all notes");
    // Only the status text holds the "Shift+Click" phrase, so the button's branch does without
    // withPointModifier.
    return keyed (row.action, withPointModifier (row.status) + (erases ? "  |  RClick: Erase" : "  |  RDrag: Erase")
                                  + "  |  Esc: Stop all notes");
}

juce::String stampHint (ToolHintPlace place, const ToolHintState& state)
{
    const auto& row = kRows[5];
    // Both texts of the Stamp row end in an open "[", which the bracket at the end of this string
    // closes.
    const auto chord = juce::String (chordFamilyName (static_cast<ChordFamily> (state.chordFamily))) + " > " + state.chordName + "]";
    if (place == ToolHintPlace::toolButton)
        return keyed (row.action, row.button + chord
                                      + "  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion");
    return keyed (row.action, row.status + chord + "  |  Shift: Inv" + (rightClickErases() ? "  |  Hold RClick: Menu" : ""));
}

juce::String performHint (ToolHintPlace place, const ToolHintState& state)
{
    const auto& row = kRows[6];
    const bool targeted = state.performTarget >= 1 && state.performTarget <= 3;

    if (place == ToolHintPlace::toolButton)
    {
        // The Perform action may have no key; then the hint goes without the brackets.
        const auto key = ShortcutRegistry::instance().getKeyLabel (row.action);
        return key.isEmpty() ? juce::String (row.button) : keyed (row.action, row.button);
    }

    // A take being painted replaces the whole status hint. The percentage is cut, not rounded: a
    // value of 0.456 shows as 45%.
    if (state.pitchPainting)
        return juce::String ("REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel")
               + (targeted ? "  |  Wheel: " + juce::String (static_cast<int> (state.performValue * 100.0)) + "%" : juce::String());
    return juce::String (row.status) + (targeted ? kScrollTargets[state.performTarget] : "");
}
} // namespace

juce::String toolHint (PianoRollTool tool, ToolHintPlace place, const ToolHintState& state)
{
    switch (tool)
    {
        case PianoRollTool::pencil:  return pencilHint (place);
        case PianoRollTool::stamp:   return stampHint (place, state);
        case PianoRollTool::perform: return performHint (place, state);
        case PianoRollTool::camera:  return "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete";
        case PianoRollTool::point:
        case PianoRollTool::select:
        case PianoRollTool::cut:
        case PianoRollTool::brush:
        {
            // The tool's enum value is the row index, so the enum and the table must be reordered
            // together. A null status falls back to the button's text.
            const auto& row = kRows[static_cast<int> (tool)];
            return keyed (row.action, place == ToolHintPlace::statusBar && row.status != nullptr ? row.status : row.button);
        }
    }

    // Reached only with a tool value that none of the cases handles, since each case returns.
    return withPointModifier ("(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes");
}
