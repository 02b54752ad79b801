// The LFO dialog opened from the roll over a pitch, expression or lane stretch: the dialog and the
// edit it previews (the curve saved at the opening, the anchors and the rendered preview). The
// roll's launchers and menus call into it. Message thread only.
#pragma once

#include "model/NoteData.h"

#include <memory>
#include <utility>
#include <vector>

class LFODialog;

class PianoRollEditor;

struct RollLfoEditing
{
    explicit RollLfoEditing (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    bool launchExpressionLfoDialog (int noteId, int kind, int first, int last, const ExpressionLfoSpan* taken);
    bool launchCcLaneLfoDialog (int laneId, int first, int last, const LfoSpan* taken);
    void placeLfoDialog();
    void endPitchLfoEdit();
    LfoSpan pitchLfoSpanFromEdit() const;
    /** The saved curve back in the note and, for an edited span, its rendered points: the state an
        undo snapshot of the edit must hold. */
    void restorePitchLfoEditState();
    /** A drag of the pitch curve of the note the dialog edits: the dialog's copy of the curve
        (`lfoEditSavedPoints`) takes the points outside the span, the outer handles of its anchors
        and a dragged anchor, and the dialog previews over the new curve. Without that the next
        preview would rebuild the note from the curve as it was at the opening. */
    void followPitchEdit (int noteId);

    std::shared_ptr<LFODialog> lfoDialog;          // shared so a close can outlive the callback
    bool pitchDialogOpen = false;                 // the open dialog edits a pitch curve (its launcher holds the tool-dialog flag)
    int lfoEditAnchor0 = -1, lfoEditAnchor1 = -1;  // lfoEditNoteId / lfoEditSpanIndex: the edit
    std::vector<PitchPoint> lfoEditSavedPoints, lfoEditBasePoints, lfoEditSavedRendered, lfoEditPreviewPoints;
    double lfoEditT0 = 0.0, lfoEditT1 = 1.0, lfoEditV0 = 0.0, lfoEditV1 = 0.0;
    double lfoEditPreviewDepth = 0.0;
    std::vector<std::pair<int, int>> lfoEditSegmentRuns;

    // The quick LFO.
    bool hasLastLfo = false;
    LfoSpan lastLfo;                              // the last applied pitch LFO
};
