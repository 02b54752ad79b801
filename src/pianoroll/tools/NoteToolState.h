// The working state of the roll's note tools: the open dialog of each kind and what a dialog
// keeps between its opening and its end. Held by the roll, reached only by the tools' code.
// Message thread only.
#pragma once

#include "dialogs/ChopDialog.h"
#include "dialogs/GrooveDialog.h"
#include "dialogs/JoinSettingsDialog.h"
#include "dialogs/QuantizeDialog.h"
#include "dialogs/RampDialog.h"
#include "dialogs/StrumDialog.h"
#include "dialogs/UnisonDialog.h"
#include "pianoroll/tools/RampCurves.h"
#include "pianoroll/tools/StrumChords.h"
#include "tuning/panels/ArpDialog.h"
#include "model/NoteData.h"
#include "pianoroll/core/NoteSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

struct NoteToolState
{
    // Groove: the notes as they were at opening lie in the roll's groove snapshot; these are the
    // same notes with the opening groove taken off, from which every preview starts.
    std::unique_ptr<GrooveDialog> grooveDialog;
    std::vector<NoteData> grooveBaseNotes;
    std::set<int> grooveSelectedIds;
    bool grooveApplyToSelection = false;
    // The notes the last preview step wrote and the store's note version right after it: while the
    // store is still at that version, a step writes only the notes whose groove result changed
    // (a knob step on a big sketch moves only the notes off the grid). Both buffers are reused.
    std::vector<NoteData> groovePreviewWritten, groovePreviewNext;
    std::uint64_t groovePreviewVersion = 0;

    // Quantize: the selected notes at opening lie in the roll's quantize snapshot; the last
    // committed settings are the roll's and live as long as it.
    std::unique_ptr<QuantizeDialog> quantizeDialog;
    bool hasLastQuantize = false;

    // Strum: amount, direction and keep are the roll's saved settings; these live with the roll.
    std::unique_ptr<StrumDialog> strumDialog;
    std::vector<PitchPoint> strumCurve;
    int strumSeed = 42;
    bool strumConfigured = false;
    std::vector<StrumNoteTiming> strumSnapshot;
    // The selected notes whole at opening: a Maintain preview moves curve points that a later start
    // clamps, so starts and lengths alone cannot bring a note back.
    std::vector<NoteData> strumOriginals;

    // Unison: the source note is out of the sequence while the dialog is open; the undo entry
    // pushed at opening holds it.
    std::unique_ptr<UnisonDialog> unisonDialog;
    int unisonSourceId = -1;
    NoteData unisonSource;
    std::vector<int> unisonVoiceIds;
    std::uint64_t unisonUndoSerial = 0;   // the opening's undo entry

    // Ramp: depth, time, extend and end are the roll's saved settings; these two are not saved.
    struct RampSnapshotEntry
    {
        int noteId = -1;
        std::vector<PitchPoint> pitchPoints;
        double startBeat = 0.0, lengthBeats = 0.0;
    };
    std::unique_ptr<RampDialog> rampDialog;
    std::vector<RampSnapshotEntry> rampSnapshot;
    bool rampRandom = false;
    std::vector<PitchPoint> rampShape;   // empty: the straight line

    // Arpeggiator: the chord is out of the sequence while the dialog is open; the undo entry pushed
    // at opening holds it, and the previews live in the sequence under arpPreviewIds.
    std::unique_ptr<ArpDialog> arpDialog;
    std::vector<NoteData> arpOriginals;
    NoteSelection arpSavedSelection;   // the whole selection at opening, primary note and points too
    std::vector<int> arpPreviewIds;
    std::uint64_t arpUndoSerial = 0;   // the opening's undo entry

    // Join: the seed of the random slide lengths; each Join press of the settings dialog draws a new one.
    int joinSeed = 42;
    std::unique_ptr<JoinSettingsDialog> joinSettingsDialog;

    // Chop: the open dialog works on the selected notes as they were at opening; the other members
    // of their stack groups, which every preview overwrites, are kept too so that Cancel restores
    // them. The range is fixed at opening. The last saved chop lives as long as the roll.
    struct ChopRange
    {
        double start = 0.0, end = 1.0;
        int anchorStart = -1, anchorEnd = -1;
    };
    std::unique_ptr<ChopDialog> chopPreviewDialog;
    std::vector<NoteData> chopSnapshot;
    std::vector<NoteData> chopGroupMembers;
    ChopRange chopRange;
    bool chopEnding = false;   // Save, Bake or Cancel ran; previews still queued are ignored
    // The chop that Save or Bake leaves for the chop key to repeat.
    int lastChopSlices = 4;
    double lastChopGap = 0.1;                        // 0..0.99 of each slice left silent
    std::vector<PitchPoint> lastChopSpeedPoints;     // slice density over the range; fewer than 2: even
    std::vector<PitchPoint> lastChopVelocityPoints;
    std::vector<PitchPoint> lastChopGapPoints;
    bool lastChopValid = false;

    /** Asks for the selection's source tempo and the target tempo, both starting at `tempo`; an
        AlertWindow in the product, answered directly by tests. */
    std::function<void (double tempo, std::function<void (bool ok, const juce::String& source, const juce::String& target)>)>
        askStretchTempos = makeStretchPrompt();
    static std::function<void (double, std::function<void (bool, const juce::String&, const juce::String&)>)> makeStretchPrompt();

    /** Asks for the target pitch of a selection of notes, showing `message` and starting at
        `initialText`; an AlertWindow in the product, answered directly by tests. */
    std::function<void (const juce::String& message, const juce::String& initialText,
                        std::function<void (bool ok, const juce::String& text)>)>
        askSetPitchTarget = makeSetPitchPrompt();
    static std::function<void (const juce::String&, const juce::String&, std::function<void (bool, const juce::String&)>)> makeSetPitchPrompt();

    // The Set Pitch panel's frequency and reference fields (its target pitch field is the roll's)
    // and the values it opened with; the Tuning Snap list's scroll in pixels.
    std::unique_ptr<juce::TextEditor> setPitchFrequencyField, setPitchReferenceField;
    double setPitchReferenceHz = 440.0;           // the open panel's A4
    double setPitchCurrentPitch = 60.0;           // its "CURRENT PITCH", in semitones
    float tuningSnapScroll = 0.0f;
};
