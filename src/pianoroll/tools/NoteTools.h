// The note tools' operations on the roll that need its inner state: previews, commits and cancels
// of the tool dialogs. A friend of the roll. Message thread only.
#pragma once

#include "dialogs/GrooveSettings.h"
#include "dialogs/QuantizeSettings.h"
#include "model/NoteData.h"
#include "tuning/panels/Oscilloscope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

class PianoRollEditor;
struct NoteToolState;

struct NoteTools
{
    /** Moves the notes to the snapshot's straight notes with this groove (whole track or the
        selection at opening); no undo step. */
    static void previewGroove (PianoRollEditor& roll, const GrooveSettings& settings);
    /** One undo step: the dialog's groove written into the notes; kept running when keepLive. */
    static void applyGroove (PianoRollEditor& roll, bool keepLive);
    static void cancelGroove (PianoRollEditor& roll);
    static void changeGrooveScope (PianoRollEditor& roll, bool toSelection);
    static void closeGrooveDialog (PianoRollEditor& roll, NoteToolState& state);

    /** The selected notes quantized from the snapshot; no undo step. */
    static void previewQuantize (PianoRollEditor& roll, const QuantizeSettings& settings);
    /** One undo step: the pass on these notes; the locked controller lane follows the moved notes. */
    static void applyQuantize (PianoRollEditor& roll, const std::vector<NoteData>& notes, const QuantizeSettings& settings);
    static void commitQuantizeDialog (PianoRollEditor& roll);
    static void cancelQuantizeDialog (PianoRollEditor& roll);
    /** The toolbar button: commits an open dialog, else opens it (or repeats the last with Shift). */
    static void quantizeButton (PianoRollEditor& roll, bool shift);

    /** Moves each point of the lane the expression panel shows and locks once, by its index, to its
        new beat (never below 0); spans anchored at a moved point follow. Nothing without a locked lane. */
    static void moveLockedLanePoints (PianoRollEditor& roll, const std::map<int, double>& newTimeByIndex);
    /** Where the locked lane's points go when the notes move from `before` to `after` (matched by id):
        each point inside a moved note's old span shifts with that note; a point under several moved
        notes goes with the earliest of them. Empty without a locked lane. */
    static std::map<int, double> lockedLaneMoves (const PianoRollEditor& roll, std::vector<NoteData> before, const std::vector<NoteData>& after);

    /** Scales the selection in time from its earliest start, one undo step; the locked lane's
        points under the notes scale with them. */
    static void stretchSelection (PianoRollEditor& roll, double factor);

    /** The quick strum: the stored settings on the selection, one undo step (a fresh seed for Random). */
    static void applyStrum (PianoRollEditor& roll);

    /** Takes the voices out and brings the unison's source note back. */
    static void cancelUnison (PianoRollEditor& roll);

    /** The quick ramp: the stored ramp on every selected note, one undo step. */
    static void reapplyRamp (PianoRollEditor& roll);
    static void previewRamp (PianoRollEditor& roll);
    static void commitRamp (PianoRollEditor& roll);
    static void cancelRamp (PianoRollEditor& roll);

    /** The chop dialog's settings written into the selected notes at opening (and the rest of their
        stack groups); no undo step. */
    static void previewChop (PianoRollEditor& roll);
    /** Save keeps the previewed chops, Bake turns them into notes, Cancel restores the notes; each
        closes the dialog on a later turn; Save and Bake remember the chop for the chop key. */
    static void saveChop (PianoRollEditor& roll);
    static void bakeChop (PianoRollEditor& roll);
    static void cancelChop (PianoRollEditor& roll);
    static void closeChopLater (PianoRollEditor& roll);

    /** The plain chop key: cuts the selection into separate notes with the last saved chop, one
        undo step; opens the chop dialog while no chop was saved yet. */
    static void chopRepeatOrOpen (PianoRollEditor& roll);
    /** Cuts the selected notes with the last saved chop, one undo step; nothing without a saved
        chop or a selection. */
    static void showRhythmDialog (PianoRollEditor& roll);

    /** Two selected end points of two notes (the last of one, the first of the other) join the
        notes at their midpoint; otherwise each note's selected points merge into their mean. One
        undo step; nothing with fewer than two selected points. */
    static void joinSelectedPoints (PianoRollEditor& roll);

    /** Asks for one target pitch ("C4 +40") for the selected notes, then in one undo step moves a
        note without a pitch curve to the nearest key and every point of a curved note onto the
        target. A text that does not parse changes nothing. */
    static void showSetPitchPrompt (PianoRollEditor& roll);
    /** What the prompt's answer does; holds the roll and the notes it was opened for. */
    struct SetPitchPromptResult;

    /** The selection becomes these notes, the first the primary one. */
    static void selectOnly (PianoRollEditor& roll, const std::vector<int>& ids);

    /** The selected notes, in the roll's note order. */
    static std::vector<NoteData> selectedNotes (const PianoRollEditor& roll);
    static double tempo (const PianoRollEditor& roll);

    /** Takes the arpeggio out and brings the chord back (by undo while the opening's entry is the
        newest, else by adding the missing chord notes again); selects the chord. */
    static void cancelArp (PianoRollEditor& roll);
    /** Where the Arp dialog opens in a roll of this size: centred at two thirds of the width,
        vertically centred, kept 10 px from the sides and 30 px from the top. */
    static juce::Rectangle<int> arpDialogBounds (int rollWidth, int rollHeight, int uiScalePercent);

    /** The onsets of the notes that are not ghosted and start in (from, to], in note order. */
    static std::vector<Oscilloscope::GrooveHit> grooveHits (const std::vector<NoteData>& notes, double from, double to);
    /** The bounds of a new Visualizer over the note grid, cascaded by the number already open. */
    static juce::Rectangle<int> visualizerBounds (juce::Rectangle<int> grid, int alreadyOpen, float uiScale);

    /** Escape: runs the cancel action of the first open tool dialog that has one (LFO, Ramp,
        Strum, Chop, Unison, Tune, then Quantize and Groove); true when one ran. */
    static bool cancelFirstOpenDialog (PianoRollEditor& roll);
};
