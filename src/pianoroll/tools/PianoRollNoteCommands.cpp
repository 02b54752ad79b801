// Note commands: what the chosen item of a note's right-click menu does to the clicked note and to
// the selection, each a single undo step where it changes notes.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/BakedSliceCurve.h"
#include "pianoroll/tools/NoteTools.h"

#include "model/NoteSequence.h"
#include "modulation/VibratoDetection.h"
#include "pianoroll/curves/TakePolish.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "theme/ThemeManager.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/core/RollClipboards.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// Distance in beats between the curve samples that convertNotesToStandardMidi takes. Pitch changes
// land on this grid, so a converted note starts at the source's start plus a whole multiple of
// 0.05.
constexpr double kStandardMidiStep = 0.05;
// A converted run has to be longer than this many beats to become a note.
constexpr double kShortestRun = 0.01;
// A baked slice with up to 12 points keeps its curve. From 13 points on it is reduced to 10, so
// the two numbers differ on purpose: a curve just over the limit drops clearly below it.
constexpr int kMostBakedPoints = 12, kBakedCurvePoints = 10;
constexpr int kStatusShortMs = 4000, kStatusLongMs = 6000;
constexpr int kFewestSwings = 7;
constexpr double kLfoAnchorTolerance = 0.005;
constexpr double kDarkerShade = 0.7692308;   // 1 / 1.3

/** A number as a plain stream writes it: at most 6 significant digits, no trailing zeros. */
juce::String plainNumber (double value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Rounds halves away from zero, so 62.5 becomes 63, then holds the result within the MIDI keys 0
// to 127.
int roundedPitch (double pitch) { return juce::jlimit (0, 127, (int) std::round (pitch)); }

/** The key a converted sample sounds on: the curve's offset is rounded on its own (halves away
    from zero), so an offset of -0.5 lands a key lower. */
int pitchOfConvertedSample (const NoteData& source, double beat)
{
    // With note 60 and an offset of -0.5 the offset rounds to -1 and the key is 59. Rounding the
    // sum 59.5 instead would give 60.
    return juce::jlimit (0, 127, source.noteNumber + (int) std::round (source.pitchAtBeat (beat)));
}

/** The last point lying within the tolerance of t, or `fallback`. */
int lastPointNear (const std::vector<PitchPoint>& points, double t, int fallback)
{
    int found = fallback;
    // The scan runs to the end rather than stopping at the first hit, so where several points
    // share nearly the same time the one with the highest index wins.
    for (int i = 0; i < (int) points.size(); ++i)
        if (std::abs (points[(size_t) i].time - t) <= kLfoAnchorTolerance)
            found = i;
    return found;
}
} // namespace

// Reduces a long curve by picking existing points, not by interpolating new ones, so each kept
// point holds its exact time and value. The first and last points are kept, which leaves the
// slice's ends where they were.
std::vector<PitchPoint> thinBakedSliceCurve (const std::vector<PitchPoint>& points)
{
    const int count = (int) points.size();
    // This also returns an empty curve early, which the front() and back() calls below rely on.
    if (count <= kMostBakedPoints)
        return points;

    std::vector<PitchPoint> thinned { points.front() };
    // Eight inner points are spread evenly by index, not by time. With 28 points the step is 27 /
    // 9 = 3, so indices 3, 6 and so on up to 24 join 0 and 27. With 13 points the integer division
    // gives 1, 2, 4, 5, 6, 8, 9 and 10. As there are more than 12 points here, no index repeats.
    for (int i = 1; i <= kBakedCurvePoints - 2; ++i)
        thinned.push_back (points[(size_t) juce::jlimit (1, count - 2, i * (count - 1) / (kBakedCurvePoints - 1))]);
    thinned.push_back (points.back());
    return thinned;
}

// Works on a copy, so a command can target the clicked note together with the selection without
// changing what is selected.
std::set<int> RollToolSteps::selectionWithNote (int noteId) const
{
    auto ids = roll.noteSelection.selectedNoteIds;
    ids.insert (noteId);
    return ids;
}

// Replaces the selection only when the note is outside it. If the note is already selected, the
// whole selection and its primary note stay, so a command chosen on one of several selected notes
// still sees them all.
void RollToolSteps::selectNoteAlone (int noteId)
{
    if (roll.noteSelection.selectedNoteIds.count (noteId) != 0)
        return;

    roll.noteSelection.selectedNoteIds = { noteId };
    roll.noteSelection.primaryNoteId = noteId;
}

// Brings the local notes up to date, runs the command for the chosen item, then syncs again and
// repaints so the editor shows what the command did to the sequence. Commands that edit through
// the sequence directly rely on that closing sync.
void RollToolCommands::handleNoteMenuResult (int result, const NoteMenuContext& context)
{
    const int noteId = context.noteId;
    roll.syncNotesFromModel();
    const NoteData* clicked = RollNoteQueries { roll }.findLocalNote (noteId);
    // An existing selection is used as it is, even if the clicked note is not in it; the note
    // stands in only when nothing is selected. This differs from selectionWithNote, which adds the
    // clicked note in either case. Being a copy, it also stays intact while a command clears the
    // live selection.
    const std::set<int> selectionOrNote = roll.noteSelection.selectedNoteIds.empty() ? std::set<int> { noteId } : roll.noteSelection.selectedNoteIds;

    switch (result)
    {
        case 60: NoteTools::joinSelectedPoints (roll); break;
        case 1:
            RollNoteEditSteps { roll }.deleteSelectedNotes();
            roll.noteSelection.primaryNoteId = -1;
            break;
        case 17:
            // Cutting copies the notes before removing them, and takes the undo snapshot before
            // the first removal so that one undo brings them all back.
            RollNoteEditSteps { roll }.copyNotesToClipboard (selectionOrNote, std::nullopt);
            roll.sequence->pushUndoSnapshot();
            roll.sequence->beginBatch();
            for (const int id : selectionOrNote)
                roll.sequence->removeNote (id);
            roll.sequence->endBatch();
            roll.noteSelection.selectedNoteIds.clear();
            roll.noteSelection.primaryNoteId = -1;
            roll.noteSelection.selectedPoints.clear();
            roll.noteSelection.selectedSegments.clear();
            break;
        case 16: RollNoteEditSteps { roll }.copyNotesToClipboard (selectionOrNote, std::nullopt); break;
        case 18:
            if (! roll.clipboards->noteClipboard.empty())
                RollNoteEditSteps { roll }.pasteNotes (false);
            break;
        case 51:
        case 52: RollToolSteps { roll }.duplicateNotes (selectionOrNote, result == 52); break;
        case 11:
            // The note may be gone and the span index may not fit its present spans, so both are
            // checked before the span is read.
            if (clicked != nullptr && context.lfoSpanIndex >= 0 && context.lfoSpanIndex < (int) clicked->lfoSpans.size())
            {
                const auto& span = clicked->lfoSpans[(size_t) context.lfoSpanIndex];
                const auto& points = clicked->pitchPoints;
                roll.lfoEditing->lfoEditSegmentRuns.clear();
                // The dialog takes point indices while a span stores times, so each end is matched
                // to a curve point within 0.005. An end with no such point falls back to the first
                // or the last point of the curve.
                RollLfoCommands { roll }.openPitchLfoDialog (noteId, lastPointNear (points, span.t0, 0), lastPointNear (points, span.t1, (int) points.size() - 1));
            }
            break;
        case 12:
        case 14:
            if (context.lfoSpanIndex >= 0)
            {
                roll.sequence->pushUndoSnapshot();
                result == 12 ? roll.sequence->bakeNoteLfoSpan (noteId, context.lfoSpanIndex)
                             : roll.sequence->removeNoteLfoSpan (noteId, context.lfoSpanIndex);
            }
            break;
        case 8:
            if (context.segmentStart >= 0)
            {
                // A flat curve is first given its start point. That changes the note, hence the
                // undo snapshot, and the sync must follow so that the local notes hold the new
                // point before the dialog is opened on it.
                if (context.flatCurve)
                {
                    roll.sequence->pushUndoSnapshot();
                    roll.sequence->ensurePitchStartPoint (noteId);
                    roll.syncNotesFromModel();
                }
                roll.lfoEditing->lfoEditSegmentRuns.clear();
                RollLfoCommands { roll }.openPitchLfoDialog (noteId, context.segmentStart, context.segmentEnd);
            }
            break;
        case 23:
            RollToolSteps { roll }.selectNoteAlone (noteId);
            showChopDialog (context.chopStart, context.chopEnd);
            break;
        case 20:
            // Unlike the case above, this one narrows the selection to the clicked note even if
            // the note was already part of a larger selection, and it passes -1 for both ends in
            // place of a range from the menu context.
            roll.noteSelection.selectedNoteIds = { noteId };
            roll.noteSelection.primaryNoteId = noteId;
            showChopDialog (-1, -1);
            break;
        case 21: RollToolSteps { roll }.bakeChopOf (noteId); break;
        case 22:
            roll.sequence->pushUndoSnapshot();
            roll.sequence->clearChop (noteId);
            break;
        case 53:
            RollToolSteps { roll }.selectNoteAlone (noteId);
            showQuantizeDialog();
            break;
        case 2: showArpDialog(); break;
        case 3: showTuneDialog(); break;
        case 13: showUnisonDialog(); break;
        case 10:
            // The clicked note is a target of the panel; the selection stays as it is.
            RollPanelCommands { roll }.openSetPitchPanel ({}, RollToolSteps { roll }.selectionWithNote (noteId));
            break;
        case 40:
            // The copied pitch may be fractional: key 60 with a first curve point of 0.5 is stored
            // as 60.5. Only the first point counts, and a note without points gives its plain key.
            if (clicked != nullptr)
                roll.clipboards->copiedPitch = clicked->noteNumber + (clicked->pitchPoints.empty() ? 0.0 : clicked->pitchPoints.front().value);
            break;
        case 15: RollToolSteps { roll }.pastePitch (RollToolSteps { roll }.selectionWithNote (noteId)); break;
        case 9:
            RollToolSteps { roll }.selectNoteAlone (noteId);
            RollCurveCommands { roll }.openPitchSimplify();
            break;
        case 48: RollToolSteps { roll }.convertVibratoToLfo (noteId); break;
        case 49: RollToolSteps { roll }.polishTakeFromMenu (noteId); break;
        case 25: RollNoteEditSteps { roll }.rebaseNotesToCurveStarts (RollToolSteps { roll }.selectionWithNote (noteId)); break;
        case 26: RollToolSteps { roll }.convertNotesToStandardMidi (RollToolSteps { roll }.selectionWithNote (noteId)); break;
        case 6: openNoteDesignFor (noteId); break;
        case 7:
            roll.sequence->beginBatch();
            // The clicked note is cleared separately because it need not be part of the selection.
            roll.sequence->clearNoteColours (noteId);
            for (const int id : roll.noteSelection.selectedNoteIds)
                roll.sequence->clearNoteColours (id);
            roll.sequence->endBatch();
            break;
        case 30: case 31: case 32: case 33: case 34: case 35:
        {
            // Indexed by the menu result less 30, so 32 gives 0.5. The array must keep one entry
            // for each case label above; 30 and 35 both give full opacity.
            static constexpr double levels[] = { 1.0, 0.75, 0.5, 0.25, 0.1, 1.0 };
            RollToolSteps { roll }.setNotesOpacity (RollToolSteps { roll }.selectionWithNote (noteId), levels[result - 30]);
            break;
        }
        case 4: RollNoteEditSteps { roll }.toggleSelectionGhosted(); break;
        case 5:
            // Works as a toggle for the followed note. Choosing it on a different note moves the
            // following there instead of switching it off.
            if (roll.playbackState.followMode == followNote && roll.followCamera->followNoteId == noteId)
            {
                roll.playbackState.followMode = followOff;
                roll.followCamera->followNoteId = -1;
            }
            else
            {
                roll.playbackState.followMode = followNote;
                roll.followCamera->followNoteId = noteId;
            }
            break;
        case 27:
            RollToolSteps { roll }.selectNoteAlone (noteId);
            roll.stamp->openSaveAsPatternPanel();
            break;
        // A result with no case, 0 included, leaves at once and skips the closing sync and
        // repaint.
        default: return;
    }

    roll.syncNotesFromModel();
    roll.repaint();
}

void RollToolSteps::duplicateNotes (const std::set<int>& ids, bool linked)
{
    // The limits start crossed over. If no local note matches the ids they stay that way, and the
    // test below returns before an undo snapshot is taken.
    double lowest = 1e18, highest = -1e18;
    for (const auto& note : roll.localNotes)
        if (ids.count (note.id) != 0)
        {
            lowest = std::min (lowest, note.startBeat);
            highest = std::max (highest, note.endBeat());
        }

    if (! (lowest < highest))
        return;

    // The copies start at the shown time range if there is one, otherwise right where the latest
    // of the source notes ends.
    const double target = roll.toolbarState->timeRangeShown ? roll.toolbarState->timeRangeStart : highest;
    roll.sequence->pushUndoSnapshot();
    std::set<int> added;
    roll.sequence->beginBatch();

    // The loop walks the editor's local notes while the copies go into the sequence; the local
    // list is only synced after the batch has ended.
    for (const auto& note : roll.localNotes)
    {
        if (ids.count (note.id) == 0)
            continue;

        NoteData copy = note;
        // The group is shifted as a whole, which keeps the spacing between its notes. Sources
        // starting at 2 and 3.5 with a latest end of 4 give copies at 4 and 5.5.
        copy.startBeat = std::max (0.0, target - lowest + note.startBeat);
        // A linked copy joins the stack group of its source, while an unlinked one is set to 0 so
        // that it does not carry over the group it was copied with.
        copy.stackGroup = linked ? roll.sequence->ensureStackGroup (note.id) : 0;
        added.insert (roll.sequence->addNote (std::move (copy)));
    }

    roll.sequence->endBatch();
    roll.syncNotesFromModel();
    roll.noteSelection.selectedNoteIds = added;
    roll.noteSelection.primaryNoteId = added.empty() ? -1 : *added.begin();
}

// Turns the note's chop into notes of their own, thins the curves that came out too dense and
// selects the results. The snapshot comes first, so baking and thinning are undone together. If
// baking adds nothing, the selection stays as it was.
void RollToolSteps::bakeChopOf (int noteId)
{
    roll.sequence->pushUndoSnapshot();
    const auto added = roll.sequence->bakeChop (noteId);

    for (const int id : added)
        if (const NoteData* note = roll.sequence->findNote (id); note != nullptr && (int) note->pitchPoints.size() > kMostBakedPoints)
        {
            const auto thinned = thinBakedSliceCurve (note->pitchPoints);
            roll.sequence->setPitchPoints (id, thinned);
        }

    if (! added.empty())
    {
        roll.noteSelection.selectedNoteIds = added;
        roll.noteSelection.primaryNoteId = *added.begin();
    }
}

void RollToolSteps::pastePitch (const std::set<int>& ids)
{
    // A negative copied pitch means there is nothing to paste, and no undo step is made.
    if (roll.clipboards->copiedPitch < 0.0)
        return;

    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();

    for (const auto& note : roll.sequence->getNotes())
    {
        if (ids.count (note.id) == 0)
            continue;

        // A note without a curve can only take a whole key, so 62.5 moves it to 63. A note with a
        // curve keeps its key and has each point set to the same offset: on key 60 that is 2.5.
        // The points keep their times, but the shape between them becomes level at the copied
        // pitch.
        if (note.pitchPoints.empty())
            roll.sequence->moveNote (note.id, roundedPitch (roll.clipboards->copiedPitch), note.startBeat);
        else
            for (int i = 0; i < (int) note.pitchPoints.size(); ++i)
                roll.sequence->movePitchPoint (note.id, i, note.pitchPoints[(size_t) i].time, roll.clipboards->copiedPitch - note.noteNumber);
    }

    roll.sequence->endBatch();
}

// Takes the selection alone, with no clicked note added, and does the sync and repaint that the
// menu handler otherwise does after the conversion.
void RollToolCommands::convertSelectionToStandardMidi()
{
    RollToolSteps { roll }.convertNotesToStandardMidi (roll.noteSelection.selectedNoteIds);
    roll.syncNotesFromModel();
    roll.repaint();
}

// Replaces each curved note by a row of plain notes that follow its curve in whole keys. Notes
// without pitch points are left in place, but they drop out of the selection, which is rebuilt
// from the new notes.
void RollToolSteps::convertNotesToStandardMidi (const std::set<int>& ids)
{
    roll.sequence->pushUndoSnapshot();
    std::vector<NoteData> curved;
    for (auto& note : roll.sequence->getNotes())
        if (ids.count (note.id) != 0 && ! note.pitchPoints.empty())
            curved.push_back (std::move (note));

    roll.noteSelection.selectedNoteIds.clear();
    roll.noteSelection.primaryNoteId = -1;
    roll.sequence->beginBatch();

    for (const auto& source : curved)
    {
        roll.sequence->removeNote (source.id);
        const double end = source.endBeat();
        std::vector<std::pair<double, int>> samples;   // beat, pitch

        for (int i = 0;; ++i)
        {
            // The beat is worked out from the index rather than by adding the step repeatedly, so
            // rounding errors do not build up along a long note.
            const double beat = source.startBeat + i * kStandardMidiStep;
            if (beat >= end)
                break;
            samples.emplace_back (beat, pitchOfConvertedSample (source, beat));
        }
        // This closing sample gives the last run its end at the exact end of the note, which
        // rarely falls on the sampling grid. Its pitch is read just before the end, still inside
        // the note.
        samples.emplace_back (end, pitchOfConvertedSample (source, end - 0.001));

        size_t runStart = 0;
        // Joins neighbouring samples of equal pitch into one note. For a note from 0 to 0.2 with
        // samples 60, 60, 61, 61 and the closing one, the change at 0.1 yields key 60 from 0 to
        // 0.1, and the closing sample yields key 61 from 0.1 to 0.2. The last sample ends the run
        // even when its pitch is the same.
        for (size_t i = 1; i < samples.size(); ++i)
        {
            const bool last = i + 1 == samples.size();
            if (samples[i].second == samples[runStart].second && ! last)
                continue;

            const double length = samples[i].first - samples[runStart].first;
            // Runs between grid samples last at least 0.05, so this drops only a sliver at the
            // end. In a note 0.105 long whose pitch changes at 0.1, the remaining 0.005 makes no
            // note.
            if (length > kShortestRun)
            {
                // Only key, time, velocity and colours are carried over; the other fields keep
                // their defaults, so the new note has no curve from the source.
                NoteData plain;
                plain.noteNumber = samples[runStart].second;
                plain.startBeat = samples[runStart].first;
                plain.lengthBeats = length;
                plain.velocity = juce::jlimit (1, 127, (int) source.velocity);
                plain.hasCustomColours = source.hasCustomColours;
                plain.colourA = source.colourA;
                plain.colourB = source.colourB;
                const int added = roll.sequence->addNote (std::move (plain));
                roll.noteSelection.selectedNoteIds.insert (added);
                // The first note created becomes the primary one.
                if (roll.noteSelection.primaryNoteId < 0)
                    roll.noteSelection.primaryNoteId = added;
            }
            runStart = i;
        }
    }

    roll.sequence->endBatch();
}

// Looks for vibrato on a copy of the note and writes the new curve and LFO spans to the sequence
// only if something was captured. Otherwise the note stays as it is and the status text gives the
// reason, taken from the detection report.
void RollToolSteps::convertVibratoToLfo (int noteId)
{
    roll.sequence->pushUndoSnapshot();
    const NoteData* found = RollNoteQueries { roll }.findLocalNote (noteId);
    NoteData copy = found != nullptr ? *found : NoteData {};
    LfoDetectReport report;
    // A note that is gone leaves the report as it starts, so the swing count explains it.
    const int captured = found != nullptr ? detectLfoOnNote (copy, { 0.12, 3, 0.3, 3.0, 3, 0.08, 0.55 }, &report) : 0;

    if (captured > 0)
    {
        roll.sequence->setPitchPoints (noteId, copy.pitchPoints);
        for (const auto& span : copy.lfoSpans)
            roll.sequence->addNoteLfoSpan (noteId, span);
        roll.showStatusText (juce::String (captured) + (captured == 1 ? " LFO captured" : " LFOs captured"), kStatusShortMs);
        return;
    }

    // A stretch reached the fit (or survived the depth tests) and was refused there.
    const bool fitFailed = report.candidates > 0;
    juce::String text;

    // The reasons are tried in order and the first that holds is shown, so too few swings hides a
    // poor fit. A negative best fit is reported as no steady vibrato rather than as a number. Fits
    // are scaled by 100 to read as cents, so 0.125 shows as 12.5. The longest run is halved into
    // whole cycles, so 5 shows as 2.
    if (report.swings < kFewestSwings)
        text = "No capture: only " + juce::String (report.swings) + " swings detected";
    else if (fitFailed)
        text = report.bestFit < 0.0 ? juce::String ("No capture: no steady vibrato found")
                                    : "No capture: fit off by " + plainNumber (report.bestFit * 100.0) + " cents (allowed "
                                          + plainNumber (report.allowedFit * 100.0) + ")";
    else if (report.irregularRuns > 0)
        text = "No capture: wobble too irregular (period spread)";
    else
        text = "No capture: longest steady run " + juce::String (report.longestRun / 2) + " cycles (need 3)";

    roll.showStatusText (text, kStatusLongMs);
}

void RollToolSteps::polishTakeFromMenu (int noteId)
{
    roll.sequence->pushUndoSnapshot();
    const NoteData* found = RollNoteQueries { roll }.findLocalNote (noteId);
    NoteData copy;
    TakePolishSettings settings;
    // The polish levels follow the editor's current pitch division.
    settings.levelStep = roll.getPitchDivisionStep();

    // The copy is filled inside the call, and only if the note was found, because the null test
    // comes first. A failed polish leaves the sequence's note unchanged.
    if (found == nullptr || ! polishNotePitchCurve ((copy = *found), 0.25, settings))
    {
        roll.showStatusText ("Nothing to polish on this note", kStatusShortMs);
        return;
    }

    roll.sequence->setPitchPoints (noteId, copy.pitchPoints);
    if (NoteData* live = roll.sequence->findNote (noteId))
    {
        // Taken after the new points were set, so replacing the note keeps them and removes only
        // the old LFO spans. Without this step the polished spans would be added on top of the old
        // ones.
        NoteData replaced = *live;
        replaced.lfoSpans.clear();
        roll.sequence->replaceNote (noteId, replaced);
    }
    for (const auto& span : copy.lfoSpans)
        roll.sequence->addNoteLfoSpan (noteId, span);
    // The refit comes last because it needs both the new curve and the new spans in the sequence.
    RollNoteEditSteps { roll }.refitNoteLfos (noteId);
    roll.showStatusText ("Polished: 12TET levels, easy glides", kStatusShortMs);
}

void RollToolSteps::setNotesOpacity (const std::set<int>& ids, double opacity)
{
    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();

    // An id that no longer has a note is skipped. The others are changed through a copy handed to
    // replaceNote, with the opacity held between 0 and 1.
    for (const int id : ids)
        if (const NoteData* live = roll.sequence->findNote (id))
        {
            NoteData changed = *live;
            changed.opacity = (float) juce::jlimit (0.0, 1.0, opacity);
            roll.sequence->replaceNote (id, changed);
        }

    roll.sequence->endBatch();
}

// Loads the note's look into the design panel and then opens it. A note that is missing or has no
// custom colours gets the theme's colours in the panel, and nothing is written to the note here.
void RollToolCommands::openNoteDesignFor (int noteId)
{
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    roll.noteDesignPanel->noteDesignNoteId = noteId;

    if (note != nullptr && note->hasCustomColours)
    {
        roll.noteDesignPanel->designColourA = note->colourA;
        roll.noteDesignPanel->designColourB = note->colourB;
        // The gradient switch is not read from the note but follows from its two colours being
        // different.
        roll.noteDesignPanel->designIsGradient = note->colourA != note->colourB;
    }
    else
    {
        // Without colours of its own the panel starts from the theme's accent, the colour a note
        // designed from the Default toggle takes too, its second colour a shade darker.
        const juce::Colour themed (ThemeManager::instance().getCurrentTheme().accent);
        roll.noteDesignPanel->designColourA = themed.getARGB();
        // Each channel is scaled and cut down to a whole number, so 200 becomes 153; the alpha is
        // kept.
        roll.noteDesignPanel->designColourB = juce::Colour ((juce::uint8) (themed.getRed() * kDarkerShade), (juce::uint8) (themed.getGreen() * kDarkerShade),
                                      (juce::uint8) (themed.getBlue() * kDarkerShade), themed.getAlpha())
                            .getARGB();
        roll.noteDesignPanel->designIsGradient = false;
    }

    roll.noteLook.designDefault = note != nullptr && note->usesDefaultDesign;
    // The hue, saturation and brightness values are derived from the first colour, whichever
    // branch set it, so they must be filled after it.
    const juce::Colour a (roll.noteDesignPanel->designColourA);
    roll.noteDesignPanel->designHue = a.getHue();
    roll.noteDesignPanel->designSaturation = a.getSaturation();
    roll.noteDesignPanel->designBrightness = a.getBrightness();
    roll.noteDesignPanel->designEditSlot = 0;
    roll.noteDesignPanel->noteDesignScroll = 0.0f;
    roll.panelFlags.noteDesignOpen = true;
    roll.repaint();
}
