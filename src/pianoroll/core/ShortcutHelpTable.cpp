// The Help overlay's reference rows, read afresh so that rebound keys show their current letters.
#include "pianoroll/core/ShortcutHelpTable.h"

#include "settings/ShortcutRegistry.h"

// Builds the rows of the Help overlay and narrows them to a tab and a search text. The tab names,
// the rows and the filter share one numbering: a name's index in the list is the category its rows
// carry, and 0 stands for all of them. Rows are built from the shortcut registry on every call, so
// a caller that keeps the vector keeps the labels of that moment and has to build again after a
// rebind. The filter works on whatever rows it is given and reads no bindings itself.
const juce::StringArray& shortcutHelpTabNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order is fixed by the category numbers below: "Navigate" is at index 5, and
    // the scroll and zoom rows carry 5. Inserting or moving a name means renumbering the rows.
    static const juce::StringArray names { "All", "Tools", "Drawing", "Editing", "Select", "Navigate", "Express.", "Playback" };
    return names;
}

// Rows made with key or keys take their label from the registry, while rows with a literal label
// are plain text. A literal row does not notice when the gesture it describes changes elsewhere,
// so it must be edited here by hand.
std::vector<ShortcutHelpRow> buildShortcutHelpRows()
{
    const auto& registry = ShortcutRegistry::instance();
    // Both helpers capture the registry by reference and are used only while the table is being
    // built; the rows hold finished strings.
    const auto key = [&registry] (ShortcutAction a) { return registry.getKeyLabel (a); };
    const auto keys = [&registry] (ShortcutAction a) { return registry.getKeyLabelWithAlt (a); };
    using A = ShortcutAction;
    // Placing pitch points follows the modifier the user chose for it, like the keys follow theirs.
    const auto placePoints = modifierChoiceLabel (registry.getModifierBinding (ModifierBinding::kAddPitchPoints)) + "+Click";

    // The order here is the order shown, since the filter keeps it. A label does not identify a
    // row: "LClick+Drag" stands under both 4 and 6, and the quickJoin key heads two rows of
    // category 3. Only the category number ties a row to its tab, so a row with a number outside 1
    // to 7 would show under "All" alone.
    return {
        { keys (A::toolPencil), "Pencil (Draw) tool", 1 },
        { key (A::toolPoint), "Point tool", 1 },
        { keys (A::toolSelect), "Select (Highlight) tool", 1 },
        { key (A::toolCut), "Cut (Slice) tool", 1 },
        { key (A::toolBrush), "Brush (Freehand) tool", 1 },
        { key (A::toolStamp), "Stamp (Chord) tool", 1 },
        { key (A::toolPerform), "Perform tool", 1 },
        { key (A::cycleFollow), "Cycle follow mode (Off/Play/Cam)", 1 },
        { keys (A::toggleHelp), "Toggle this help overlay", 1 },
        { key (A::toggleOscilloscope), "Visualizer", 1 },
        { key (A::toggleReveal), "Toggle Reveal Mode (draw-along)", 1 },

        { "LClick", "Draw new note", 2 },
        // A plain drag moves the note just drawn; Shift during the drag sets its length instead.
        { "LClick+Shift+Drag", "Create note + set length", 2 },
        { "DblClick note", "Add pitch point", 2 },
        { placePoints, "Place pitch points on note", 2 },
        { "RClick+Drag", "Erase notes (or delete per pref)", 2 },
        { "Drag note body", "Move note", 2 },
        { "Hold on segment", "Grab whole note to drag", 2 },
        { "Alt/MidBtn+Drag", "Bend curve shape (bezier)", 2 },
        { "Drag left edge", "Trim note start", 2 },
        { "Drag handle >", "Extend note right", 2 },
        { "Shift+Drag note", "Duplicate note(s)", 2 },
        { "DblClick pt", "Add pitch point (Point tool)", 2 },
        { "Drag point", "Move point (snapped)", 2 },
        { "Shift (drag pt)", "XY snap (grid lock)", 2 },
        { "Ctrl+Drag pt", "Free vertical (unsnapped)", 2 },
        { "Alt+Drag pt", "Free horizontal (time)", 2 },
        { "Alt/MidBtn+Drag pt", "Create bezier handles", 2 },
        { "Alt/MidBtn Click pt", "Remove bezier handles", 2 },
        { "Dbl Alt/MidBtn seg", "Reset curve to straight", 2 },
        { "RClick point", "Delete pitch point", 2 },
        { "Brush: Drag", "Paint freehand pitch curve", 2 },
        { "Brush: +RClick", "Lock to note while painting", 2 },
        { "Perform: +RClick", "Lock to note while recording", 2 },
        { "Stamp: Click", "Place chord at cursor", 2 },
        { "Stamp: Scroll", "Cycle chord type", 2 },
        { "Stamp: Sh+Scroll", "Cycle voicing / inversion", 2 },
        { "Cut: Drag", "Slice through notes", 2 },
        { "Perform: Drag", "Record sliding pitch (playing)", 2 },

        { "Ctrl+Z", "Undo", 3 },
        { "Ctrl+Shift+Z", "Redo", 3 },
        { "Ctrl+Y", "Redo (alternative)", 3 },
        { "Ctrl+C", "Copy selected notes", 3 },
        { "Ctrl+V", "Paste at playhead", 3 },
        { "Ctrl+B", "Duplicate at end (FL-style)", 3 },
        { "Ctrl+D", "Deselect all", 3 },
        { "Ctrl+Q", "Simplify / reduce pitch points", 3 },
        { "Delete / Bksp", "Delete selected notes/points", 3 },
        { key (A::quickJoin), "Join / merge selected notes", 3 },
        { key (A::quickJoin) + " (Point)", "Merge selected pitch points", 3 },
        { key (A::quickLFO), "LFO (quick-apply or Ctrl+L editor)", 3 },
        { key (A::quickRamp), "Quick-apply ramp (last settings)", 3 },
        { "Ctrl+R", "Open Ramp Editor dialog", 3 },
        { "Shift+Up/Down", "Transpose +/-1 semitone", 3 },
        { "Ctrl+Up/Down", "Transpose +/-12 (octave)", 3 },
        { "Shift+Up/Dn (pt)", "Move points +/-1 semitone", 3 },
        { "Ctrl+Up/Dn (pt)", "Move points +/-12 (octave)", 3 },
        { "N", "Align Note-On to first pitch pt", 3 },
        { key (A::unison), "Detuned Unison", 3 },

        { "LClick+Drag", "Box-select notes (Select tool)", 4 },
        { "LClick note", "Select single note", 4 },
        // Shift keeps the selection and adds what the click catches; no click takes a note out.
        { "Shift+Click", "Add to selection", 4 },
        { "Ctrl+A", "Select all notes", 4 },
        { "Drag header bar", "Time-range select", 4 },
        { "DblClick header", "Clear time selection", 4 },
        { "Drag selected", "Move all selected notes", 4 },
        { "RClick note", "Note context menu", 4 },
        { "DblRClick+Drag", "Ghost / unghost paint", 4 },

        { "Scroll", "Pan horizontally", 5 },
        { "Shift+Scroll", "Pan vertically", 5 },
        { "Ctrl+Scroll", "Zoom horizontal (at cursor)", 5 },
        { "Alt+Scroll", "Zoom vertical", 5 },
        { "MidClick+Drag", "Grab and pan the view", 5 },
        { key (A::zoomToFit), "Zoom to fit (selection or all)", 5 },

        { "Alt+1", "Pitch lane (bend curve)", 6 },
        { "Alt+2", "Pan (X) - CC10", 6 },
        { "Alt+3", "Slide (Y) - CC74", 6 },
        { "Alt+4", "Pressure (Z) - Aftertouch", 6 },
        { "LClick+Drag", "Add / paint expression point", 6 },
        { "RClick+Drag", "Erase expression points", 6 },
        { "W (Perform)", "Cycle MPE scroll wheel axis", 6 },
        { "Space (Stamp)", "Preview stamp chord at cursor", 6 },

        { "Space", "Play / Stop", 7 },
        { "Esc", "MIDI Panic (stop all notes)", 7 },
        { "Click header", "Move playhead to position", 7 },
        { "Loop flag drag", "Set loop end marker", 7 },
    };
}

// A row has to pass both tests, the category and the text. With category 7 and the search "PLAY",
// the rows "Play / Stop" and "Move playhead to position" remain; with category 0 the same search
// also finds "Paste at playhead" among the editing rows.
std::vector<ShortcutHelpRow> filterShortcutHelpRows (const std::vector<ShortcutHelpRow>& rows, int category, const juce::String& search)
{
    // Lowered once here, and each row's texts are lowered in the loop, which makes the match
    // ignore case. The text is not trimmed: "play " with a trailing space still finds "Play /
    // Stop" but no longer "playhead".
    const auto needle = search.toLowerCase();
    std::vector<ShortcutHelpRow> kept;

    for (const auto& row : rows)
        if ((category == 0 || row.category == category)
            && (needle.isEmpty() || row.key.toLowerCase().contains (needle) || row.description.toLowerCase().contains (needle)))
            kept.push_back (row);

    // The kept rows are copies, so the result does not depend on the lifetime of the vector passed
    // in. No match gives an empty vector.
    return kept;
}
