// The note store's undo and redo: two bounded histories of the notes (frozen shares of the list),
// copies of the lanes and the playback groove, and the held start of a gesture, which becomes a step
// only once the gesture has changed something.
#include "model/NoteSequence.h"

#include <algorithm>

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    void appendBounded (std::deque<UndoSnapshot>& history, UndoSnapshot entry, std::size_t limit)
    {
        history.push_back (std::move (entry));

        while (history.size() > limit)
            history.pop_front();
    }

    // Whether a held gesture start differs from the state now. Every field of the records counts: a
    // field left out here would let a gesture that changed only that field lose its undo step. A NaN
    // compares unequal, which keeps the step.
    template <typename T, typename Same>
    bool sameList (const std::vector<T>& a, const std::vector<T>& b, Same&& same)
    {
        if (a.size() != b.size())
            return false;

        for (std::size_t i = 0; i < a.size(); ++i)
            if (! same (a[i], b[i]))
                return false;

        return true;
    }

    bool samePoint (const PitchPoint& a, const PitchPoint& b)
    {
        return a.time == b.time && a.value == b.value && a.handleInX == b.handleInX && a.handleInY == b.handleInY
               && a.handleOutX == b.handleOutX && a.handleOutY == b.handleOutY && a.handlesBroken == b.handlesBroken
               && a.origin == b.origin;
    }

    bool samePoints (const std::vector<PitchPoint>& a, const std::vector<PitchPoint>& b)
    {
        return sameList (a, b, samePoint);
    }

    template <typename Span>
    bool sameSpanFields (const Span& a, const Span& b)
    {
        return a.t0 == b.t0 && a.t1 == b.t1 && a.startValue == b.startValue && a.endValue == b.endValue && a.ai0 == b.ai0
               && a.ai1 == b.ai1 && a.cycles == b.cycles && a.depth == b.depth && a.tiedEndpoints == b.tiedEndpoints
               && a.perpMode == b.perpMode && samePoints (a.shape, b.shape) && samePoints (a.depthEnv, b.depthEnv)
               && samePoints (a.speedEnv, b.speedEnv) && samePoints (a.renderedPoints, b.renderedPoints);
    }

    bool sameLfoSpan (const LfoSpan& a, const LfoSpan& b) { return sameSpanFields (a, b); }

    bool sameExpressionLfoSpan (const ExpressionLfoSpan& a, const ExpressionLfoSpan& b)
    {
        return a.type == b.type && sameSpanFields (a, b);
    }

    bool sameChop (const ChopSettings& a, const ChopSettings& b)
    {
        const auto sameRange = [] (const ChopSettings::Range& x, const ChopSettings::Range& y)
        { return x.start == y.start && x.end == y.end; };

        return a.mode == b.mode && a.slices == b.slices && a.gap == b.gap && a.curve == b.curve
               && samePoints (a.shapePoints, b.shapePoints) && samePoints (a.velocityPoints, b.velocityPoints)
               && samePoints (a.gapPoints, b.gapPoints) && a.sliceTimes == b.sliceTimes && sameList (a.ranges, b.ranges, sameRange)
               && a.rhythmLength == b.rhythmLength && a.rhythmRate == b.rhythmRate && a.rangeStart == b.rangeStart
               && a.rangeEnd == b.rangeEnd && a.ra0 == b.ra0 && a.ra1 == b.ra1;
    }

    bool sameNote (const NoteData& a, const NoteData& b)
    {
        const auto sameStop = [] (const GradientStop& x, const GradientStop& y)
        { return x.position == y.position && x.colour == y.colour; };

        return a.noteNumber == b.noteNumber && a.microPitch == b.microPitch && a.startBeat == b.startBeat
               && a.lengthBeats == b.lengthBeats && a.velocity == b.velocity && samePoints (a.pitchPoints, b.pitchPoints)
               && samePoints (a.pressurePoints, b.pressurePoints) && samePoints (a.slidePoints, b.slidePoints)
               && samePoints (a.panPoints, b.panPoints) && a.pressureEdited == b.pressureEdited
               && a.slideEdited == b.slideEdited && a.panEdited == b.panEdited && a.releaseVelocity == b.releaseVelocity
               && a.playEndBeat == b.playEndBeat && a.curveOriginBeat == b.curveOriginBeat && a.id == b.id
               && a.ghosted == b.ghosted && a.hasCustomColours == b.hasCustomColours && a.colourA == b.colourA
               && a.colourB == b.colourB && a.usesDefaultDesign == b.usesDefaultDesign
               && a.expressionColourMode == b.expressionColourMode && a.expressionGradient == b.expressionGradient
               && sameList (a.gradientStops, b.gradientStops, sameStop) && a.exprCCLane == b.exprCCLane
               && a.lineWidth == b.lineWidth && a.stackGroup == b.stackGroup && a.hasRecordedCurves == b.hasRecordedCurves
               && a.opacity == b.opacity && a.hasPointColour == b.hasPointColour && a.pointColour == b.pointColour
               && sameList (a.lfoSpans, b.lfoSpans, sameLfoSpan)
               && sameList (a.expressionLfoSpans, b.expressionLfoSpans, sameExpressionLfoSpan) && a.hasChop == b.hasChop
               && sameChop (a.chop, b.chop);
    }

    bool sameNotes (const NoteList& a, const NoteList& b)
    {
        if (a.size() != b.size())
            return false;

        // Notes no edit touched are one shared record in both lists, so only the copied ones are compared.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (&*x != &*y && ! sameNote (*x, *y))
                return false;

        return true;
    }

    bool sameLane (const CCLane& a, const CCLane& b)
    {
        return a.id == b.id && a.cc == b.cc && a.label == b.label && a.channel == b.channel && a.name == b.name
               && a.colour == b.colour && samePoints (a.points, b.points) && sameList (a.lfoSpans, b.lfoSpans, sameLfoSpan)
               && a.defaultValue == b.defaultValue;
    }

    bool sameGroove (const PlaybackGroove& a, const PlaybackGroove& b)
    {
        return a.swing == b.swing && a.tighten == b.tighten && a.stepsPerBeat == b.stepsPerBeat && a.active == b.active;
    }
} // namespace

void NoteSequence::pushUndoSnapshot()
{
    pushUndoSnapshot (nullptr);
}

void NoteSequence::pushUndoSnapshot (std::shared_ptr<UndoAttachment> attachment)
{
    Lock lock (mutex);
    settleHeldUndoLocked();
    appendBounded (undoHistory, UndoSnapshot { notes.share(), lanes, playbackGroove, std::move (attachment), nextUndoSerial++ }, maxUndoEntries);
    redoHistory.clear();
}

void NoteSequence::holdUndoSnapshot()
{
    Lock lock (mutex);

    if (! heldUndo.has_value())
        heldUndo = UndoSnapshot { notes.share(), lanes, playbackGroove, nullptr, 0 };
}

bool NoteSequence::restoreHeldUndoSnapshot()
{
    Lock lock (mutex);

    if (! heldUndo.has_value())
        return false;

    // The start stays held: the gesture goes on from it, and becomes a step only if it changes
    // something after all.
    notes = heldUndo->notes.share();
    lanes = heldUndo->lanes;
    playbackGroove = heldUndo->groove;
    advanceAndPublishCCLanes();
    publishNotes();
    return true;
}

void NoteSequence::settleHeldUndoSnapshot()
{
    Lock lock (mutex);
    settleHeldUndoLocked();
}

void NoteSequence::settleHeldUndoLocked()
{
    if (! heldUndo.has_value())
        return;

    auto held = std::move (*heldUndo);
    heldUndo.reset();

    if (! heldDiffersLocked (held))
        return;

    held.serial = nextUndoSerial++;
    appendBounded (undoHistory, std::move (held), maxUndoEntries);
    redoHistory.clear();
}

bool NoteSequence::heldDiffersLocked (const UndoSnapshot& held) const
{
    return ! (sameNotes (held.notes, notes) && sameList (held.lanes, lanes, sameLane) && sameGroove (held.groove, playbackGroove));
}

void NoteSequence::clearUndoHistory()
{
    Lock lock (mutex);
    heldUndo.reset();
    undoHistory.clear();
    redoHistory.clear();
}

std::shared_ptr<UndoAttachment> NoteSequence::restoreFromHistory (std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to)
{
    if (from.empty())
        return nullptr;

    // The opposite history gets the outside state as it is now, so that stepping back over this
    // entry puts it back as well.
    auto attachment = std::move (from.back().attachment);
    appendBounded (to, UndoSnapshot { notes.share(), lanes, playbackGroove, attachment != nullptr ? attachment->capture() : nullptr,
                                      from.back().serial },
                   maxUndoEntries);

    // The id counters are not part of an entry and never turn back, so ids handed out after the
    // entry was taken are not handed out again.
    notes = std::move (from.back().notes);
    lanes = std::move (from.back().lanes);
    playbackGroove = from.back().groove;
    from.pop_back();

    advanceAndPublishCCLanes();
    publishNotes();
    return attachment;
}

void NoteSequence::undo()
{
    std::shared_ptr<UndoAttachment> attachment;
    {
        Lock lock (mutex);
        settleHeldUndoLocked();
        attachment = restoreFromHistory (undoHistory, redoHistory);
    }
    if (attachment != nullptr)
        attachment->restore();
}

void NoteSequence::redo()
{
    std::shared_ptr<UndoAttachment> attachment;
    {
        Lock lock (mutex);
        settleHeldUndoLocked();
        attachment = restoreFromHistory (redoHistory, undoHistory);
    }
    if (attachment != nullptr)
        attachment->restore();
}

std::uint64_t NoteSequence::getNewestUndoSerial() const
{
    Lock lock (mutex);
    return undoHistory.empty() ? 0 : undoHistory.back().serial;
}

bool NoteSequence::undoIfNewest (std::uint64_t serial)
{
    std::shared_ptr<UndoAttachment> attachment;
    {
        Lock lock (mutex);
        settleHeldUndoLocked();

        if (serial == 0 || undoHistory.empty() || undoHistory.back().serial != serial)
            return false;

        attachment = restoreFromHistory (undoHistory, redoHistory);
    }
    if (attachment != nullptr)
        attachment->restore();
    return true;
}

bool NoteSequence::canUndo() const
{
    Lock lock (mutex);
    // A gesture's held start that nothing has changed yet is no step an undo could take back.
    return ! undoHistory.empty() || (heldUndo.has_value() && heldDiffersLocked (*heldUndo));
}

bool NoteSequence::canRedo() const
{
    Lock lock (mutex);
    return ! redoHistory.empty();
}

std::size_t NoteSequence::getUndoCount() const
{
    Lock lock (mutex);
    return std::min (undoHistory.size() + (heldUndo.has_value() ? 1u : 0u), maxUndoEntries);
}

std::size_t NoteSequence::getRedoCount() const
{
    Lock lock (mutex);
    return redoHistory.size();
}
