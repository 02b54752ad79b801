// The pitch grid control, its conform question and step, and the retuning of notes onto a tuning table.
#include "pianoroll/core/PianoRollEditor.h"
#include "editor/ConfirmDialog.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "settings/UserSettings.h"
#include "tuning/LowestPitchClass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Pitches are fitted in two separate ways. Choosing another division of the octave opens a
// question, and a yes lets conformNotesToGrid move whole notes by row and micro pitch. retuneNotes
// instead writes pitch points, handing each note to retuneNoteToTuning with the notes that overlap
// it; it runs only while tuning snap is on and no equal division other than 12 is active. Both
// loops edit the sequence between beginBatch and endBatch, but only the conform step pushes an
// undo snapshot itself.
constexpr int kSemitonesPerOctave = 12;
constexpr double kCentsPerSemitone = 100.0;
constexpr double kCentsPerOctave = 1200.0;
constexpr double kStandardPitchHz = 440.0;
constexpr double kReferenceTolerance = 0.01;
// In semitones, so 0.01 cent. A smaller difference counts as in tune, which keeps a repeated
// retune from writing the same values again.
constexpr double kRetuneTolerance = 1.0e-4;
constexpr int kMinPitchDivisions = 2, kMaxPitchDivisions = 128;

// The remainder of a negative value is negative in C++, hence the added octave: -1 gives 11, and
// 14 gives 2.
int pitchClassOf (long value) { return (int) ((value % kSemitonesPerOctave + kSemitonesPerOctave) % kSemitonesPerOctave); }

/** Does a context note other than the one being tuned sound at the beat? */
bool anotherNoteSoundsAt (const std::vector<NoteData>& context, int id, double beat)
{
    return std::any_of (context.begin(), context.end(), [&] (const NoteData& n)
    {
        return n.id != id && beat >= n.startBeat && beat < n.endBeat();
    });
}

/** The nearest step of an n-step equal division (the table's offsets unused), relative to the note. */
double nearestEqualDivisionValue (double absolutePitch, int noteNumber, int steps, double refHz)
{
    // Pitch 60.4 on note 60 with 19 steps is 6040 cents: octave 5 with 40 cents left. Steps are
    // 63.16 cents apart, so step 1 is nearer than step 0, and the result is about 0.63 semitones
    // above the note.
    const double cents = kCentsPerSemitone * absolutePitch;
    const double octave = std::floor (cents / kCentsPerOctave);
    const double within = cents - kCentsPerOctave * octave;
    const double step = kCentsPerOctave / steps;

    double bestDistance = std::numeric_limits<double>::infinity();
    double bestPosition = 0.0;
    // Each step is also tried an octave up and down, so a pitch just under the octave can round up
    // into the next. With 1190 cents and 19 steps, the last step is 53 cents away but step 0
    // shifted up only 10. On a tie the candidate tried first stays.
    for (int j = 0; j < steps; ++j)
        for (const double shift : { 0.0, kCentsPerOctave, -kCentsPerOctave })
        {
            const double position = j * step + shift;
            const double distance = std::abs (position - within);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                bestPosition = position;
            }
        }

    // The reference moves the result but not the choice of step. 432 Hz adds about -0.32
    // semitones; a reference of zero or less adds nothing, which keeps it out of the logarithm.
    const double reference = std::abs (refHz - kStandardPitchHz) > kReferenceTolerance && refHz > 0.0
                               ? kSemitonesPerOctave * std::log2 (refHz / kStandardPitchHz) : 0.0;
    return bestPosition / kCentsPerSemitone + kSemitonesPerOctave * octave - noteNumber + reference;
}
}

// Returns false and leaves the grid alone outside 2 to 128. Choosing the current division again
// returns true but asks no question.
bool RollNoteEditSteps::choosePitchDivision (int divisions)
{
    if (divisions < kMinPitchDivisions || divisions > kMaxPitchDivisions)
        return false;

    const int old = roll.gridState.edoDivision;
    roll.gridState.edoDivision = divisions;

    if (divisions != old)
        RollCoreSteps { roll }.changeTuningGrid();

    roll.repaint();
    return true;
}

void RollCoreSteps::changeTuningGrid()
{
    if (roll.sequence->getNotes().empty())
        return;

    const auto name = roll.gridState.edoDivision == kSemitonesPerOctave ? juce::String ("12-TET") : juce::String (roll.gridState.edoDivision) + "-EDO";
    // A question still open names the previous grid, so it is taken down before its pointer is
    // reused.
    dismissConfirmDialog (roll.tuningConfirmDialog);

    roll.tuningConfirmDialog = std::make_unique<ConfirmDialog> (
        "Grid changed to " + name,
        "Keep everything sounding as it is, or conform existing notes to the nearest " + name
            + " degree?  Conform is one undoable step; pitch curves ride along unchanged.",
        "Conform notes", 0, "Don't conform");

    // The safe pointer turns null when the roll is destroyed, so a late answer does nothing. Both
    // answers end in the dismissal, which deletes the dialog later; this callback and its captures
    // live until then.
    roll.tuningConfirmDialog->onResult = [safeThis = juce::Component::SafePointer<PianoRollEditor> (&roll)] (bool confirmed)
    {
        if (safeThis == nullptr)
            return;
        if (confirmed)
            RollCoreSteps { *safeThis }.conformNotesToGrid();
        RollCoreSteps { *safeThis }.dismissConfirmDialog (safeThis->tuningConfirmDialog);
    };

    roll.addAndMakeVisible (*roll.tuningConfirmDialog);
    roll.tuningConfirmDialog->setBounds (0, 0, roll.getWidth(), roll.getHeight());
    roll.tuningConfirmDialog->toFront (true);
}

void RollCoreSteps::conformNotesToGrid()
{
    // Taken once, before the first change, so that a single undo restores all the notes.
    roll.sequence->pushUndoSnapshot();
    // A copy, so the edits in the loop cannot disturb the iteration.
    const auto notes = roll.sequence->getNotes();

    roll.sequence->beginBatch();
    for (const auto& note : notes)
    {
        const double snapped = RollCoordinateSteps { roll }.snapPitchToDivision (note.exactPitch());
        // The row is the nearest whole note within 0 to 127, and the micro pitch carries the rest:
        // 60.63 becomes row 61 with -0.37. Beyond the range the remainder grows instead: 127.6
        // becomes row 127 with 0.6.
        const auto whole = (int) std::clamp<long> (std::lround (snapped), 0, 127);
        roll.sequence->moveNote (note.id, whole, note.startBeat);
        roll.sequence->setNoteMicroPitch (note.id, snapped - whole);
    }
    roll.sequence->endBatch();

    roll.syncNotesFromModel();
    roll.repaint();
}

// Takes the owning pointer by reference and empties it at once, so a second dismissal returns
// early and a new dialog can be stored before the old one is deleted.
void RollCoreSteps::dismissConfirmDialog (std::unique_ptr<ConfirmDialog>& dialog)
{
    if (dialog == nullptr)
        return;

    auto* released = dialog.release();
    roll.removeChildComponent (released);
    // The dialog may be dismissing itself from inside its own answer.
    juce::MessageManager::callAsync ([released] { delete released; });
}

//==================================================================================================
void RollNoteEditSteps::retuneNote (int noteId)
{
    retuneNotes ({ noteId });
}

void RollNoteEditSteps::retuneNotes (const std::set<int>& noteIds)
{
    const bool equalDivisionGrid = roll.gridState.edoDivision >= 2 && roll.gridState.edoDivision != kSemitonesPerOctave;
    if (equalDivisionGrid || ! roll.tuningState.tuneSnapOn || noteIds.empty())
        return;

    // The table is loaded on first need; the check is repeated because loading may leave none.
    if (! roll.tuningState.tuningLoaded)
        roll.applyTuningPreset();
    if (! roll.tuningState.tuningLoaded)
        return;

    // This copy is not refreshed during the batch. Notes are tuned against the others as they were
    // at its start, so the order of the ids does not affect the roots.
    auto context = roll.sequence->getNotes();
    const int root = UserSettings::instance().jiRootSource == 1 ? roll.gridState.scaleRoot : -1;

    // Only notes that overlap a note can sound at one of its moments, so each note is tuned
    // against those alone (found by start in the sorted context), plus one other note when none
    // overlaps, which tells a lone note from a sketch of one. Same answer as the whole context,
    // without a pass over every note for every point of every note.
    std::sort (context.begin(), context.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    // The context is sorted by start alone, so an early but long note may still reach into a later
    // one. None that starts more than the longest length before a note can: for a note at beat 8
    // and a longest length of 4, the search begins at beat 4.
    double longest = 0.0;
    for (const auto& n : context)
        longest = std::max (longest, n.lengthBeats);

    // Built after the sort, since it stores positions in the sorted order.
    std::unordered_map<int, size_t> indexOfId;
    for (size_t i = 0; i < context.size(); ++i)
        indexOfId.emplace (context[i].id, i);

    std::vector<NoteData> overlapping;
    roll.sequence->beginBatch();
    for (const int id : noteIds)
    {
        const auto found = indexOfId.find (id);
        if (found == indexOfId.end())
            continue;
        const auto self = context.begin() + (long) found->second;

        overlapping.clear();
        const auto first = std::lower_bound (context.begin(), context.end(), self->startBeat - longest,
                                             [] (const NoteData& n, double beat) { return n.startBeat < beat; });
        // A start exactly at this note's end is included because a pitch point at time 1.0 lies on
        // that beat, where such a note already sounds. A note that ends exactly at this one's
        // start is left out. The note itself is kept even with no length.
        for (auto it = first; it != context.end() && it->startBeat <= self->endBeat(); ++it)
            if (it->endBeat() > self->startBeat || it->id == id)
                overlapping.push_back (*it);

        // The added note lets a root-dependent table get past the lone-note return in
        // retuneNoteToTuning. As it does not overlap, rootAt still finds the note alone at its
        // beats.
        if (overlapping.size() == 1 && context.size() > 1)
            overlapping.push_back (context.front().id != id ? context.front() : context.back());

        RollCoreSteps::retuneNoteToTuning (*roll.sequence, id, roll.tuningState.currentTuning, overlapping, roll.tuningState.tuneSnapHz, root);
    }
    roll.sequence->endBatch();
}

// Returns true only if it inserted or moved a pitch point. A note without points gets one constant
// offset; otherwise each point is fitted on its own.
bool RollCoreSteps::retuneNoteToTuning (NoteSequence& seq, int id, const Tuning& tuning,
                                          const std::vector<NoteData>& context, double refHz, int root)
{
    // Only this note is copied: a batch of thousands must not copy the whole sketch per note.
    const NoteData* live = seq.findNote (id);
    if (live == nullptr)
        return false;
    const NoteData note = *live;

    const bool rootDependent = tuning.rootDependent;
    if (rootDependent && std::none_of (context.begin(), context.end(), [id] (const NoteData& n) { return n.id != id; }))
        return false;

    const int fixedRoot = root >= 0 ? pitchClassOf (root) : -1;

    /** The root at a beat of the note: the lowest pitch sounding with it, or -1 when it is alone there. */
    auto rootAt = [&] (double beat)
    {
        // A table that needs no root gets a constant 0, never -1, so the search for neighbouring
        // roots below has nothing to fill. A fixed root comes before whatever sounds.
        if (! rootDependent)
            return 0;
        if (fixedRoot >= 0)
            return fixedRoot;
        return anotherNoteSoundsAt (context, id, beat) ? lowestPitchClassAt (context, beat, id) : -1;
    };

    if (note.pitchPoints.empty())
    {
        // Without a curve, the root at the note's start serves for the whole note. If the note is
        // alone there it is its own root, and its offset becomes 0.
        int rootClass = rootAt (note.startBeat);
        if (rootClass < 0)
            rootClass = pitchClassOf (note.noteNumber);

        double offset = tuning.centsForNote (note.noteNumber, rootClass, refHz) / kCentsPerSemitone;
        if (rootDependent && rootClass == pitchClassOf (note.noteNumber))
            offset = 0.0;
        if (std::abs (offset) <= kRetuneTolerance)
            return false;

        // Point times are fractions of the note's length, so equal values at 0 and 1 hold the
        // offset throughout. A table value of -14 cents gives -0.14 at both ends.
        seq.insertPitchPoint (id, 0.0, offset);
        seq.insertPitchPoint (id, 1.0, offset);
        return true;
    }

    const auto& points = note.pitchPoints;
    const int count = (int) points.size();
    std::vector<int> roots ((size_t) count);
    for (int i = 0; i < count; ++i)
        roots[(size_t) i] = rootAt (note.startBeat + points[(size_t) i].time * note.lengthBeats);

    // Gaps are filled from the roots as first found, not from filled ones. With { 0, -1, -1, -1, 7
    // } the fourth point takes 7; filling in place would have handed it the 0 spread from the
    // left. At equal distance the earlier point wins, so the middle one takes 0.
    const auto known = roots;
    for (int i = 0; i < count; ++i)
    {
        if (known[(size_t) i] >= 0)
            continue;
        int nearest = -1;
        for (int distance = 1; distance < count && nearest < 0; ++distance)
            for (const int j : { i - distance, i + distance })
                if (nearest < 0 && j >= 0 && j < count && known[(size_t) j] >= 0)
                    nearest = known[(size_t) j];
        // With no root known at any point, each point is its own root and lands on its nearest
        // semitone.
        roots[(size_t) i] = nearest >= 0 ? nearest
                                         : pitchClassOf (std::lround (note.noteNumber + points[(size_t) i].value));
    }

    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        const auto& point = points[(size_t) i];
        const double absolute = note.noteNumber + point.value;
        const long nearestSemitone = std::lround (absolute);
        double value;
        // A point on the root goes to the plain semitone. Tables with 12 intervals, or with a
        // root, add the table's cents: on note 60 a value of 0.9 is nearest to 61, and -12 cents
        // there gives 0.88. Other tables are treated as equal divisions.
        if (rootDependent && pitchClassOf (nearestSemitone) == roots[(size_t) i])
            value = (double) nearestSemitone - note.noteNumber;
        else if (tuning.numIntervals == kSemitonesPerOctave || rootDependent)
            value = (double) nearestSemitone - note.noteNumber
                  + tuning.centsForNote ((int) nearestSemitone, roots[(size_t) i], refHz) / kCentsPerSemitone;
        else
            value = nearestEqualDivisionValue (absolute, note.noteNumber, std::max (1, tuning.numIntervals), refHz);

        if (std::abs (value - point.value) > kRetuneTolerance)
        {
            // The time is passed on unchanged, so the points keep their order and the indices
            // taken from the copy still fit.
            seq.movePitchPoint (id, i, point.time, value);
            changed = true;
        }
    }
    return changed;
}
