// Recording slots: finding and resetting slots, thinning the recorded points and turning a slot's
// points into a note's curves. Audio thread (reserve: prepare).
#include "processor/RecordingSlot.h"

#include <cmath>

void RecordingSlotTable::reserve()
{
    for (auto& slot : slots)
    {
        slot.bendPoints.reserve (kReservedPointsPerCurve);
        slot.pressurePoints.reserve (kReservedPointsPerCurve);
        slot.slidePoints.reserve (kReservedPointsPerCurve);
        slot.panPoints.reserve (kReservedPointsPerCurve);
    }
}

// Only finds the slot and does not mark it active, so a second call before the caller does so
// returns the same index. The caller must check for kNone before indexing.
int RecordingSlotTable::findFreeRecordingSlot() const noexcept
{
    for (int i = 0; i < kNumSlots; ++i)
        if (! slots[(size_t) i].active)
            return i;
    return kNone;
}

// If two active slots share channel and note, the lower index wins, whichever started first.
int RecordingSlotTable::findRecordingSlot (int channel, int note) const noexcept
{
    for (int i = 0; i < kNumSlots; ++i)
    {
        const auto& slot = slots[(size_t) i];
        if (slot.active && slot.channel == channel && slot.noteNumber == note)
            return i;
    }
    return kNone;
}

int RecordingSlotTable::findLatestRecordingSlot (int channel) const noexcept
{
    int found = kNone;
    double latest = -1.0;
    for (int i = 0; i < kNumSlots; ++i)
    {
        const auto& slot = slots[(size_t) i];
        // The active test matters because resetRecordingSlot leaves the old startBeat in place.
        if (slot.active && slot.channel == channel && slot.startBeat > latest)
        {
            latest = slot.startBeat;
            found = i;
        }
    }
    return found;
}

void RecordingSlotTable::resetRecordingSlot (int slotIndex) noexcept
{
    auto& slot = slots[(size_t) slotIndex];
    slot.active = false;
    slot.channel = 0;
    slot.noteNumber = 0;
    slot.baseBend = 0.0;
    // Clearing keeps each vector's capacity, so the next note refills the same storage.
    slot.bendPoints.clear();
    slot.pressurePoints.clear();
    slot.slidePoints.clear();
    slot.panPoints.clear();
}

void RecordingSlotTable::appendRecordedPoint (std::vector<RecordedPoint>& points, double beat, double value,
                                              double minBeatGap, double minValueChange)
{
    // At 24000 points, indices 0, 2, 4 up to 23998 move down to 0..11999. Reading at i * 2 stays
    // ahead of writing at i, so nothing is overwritten before it is copied.
    if (points.size() > kMaxRecordedPoints - 1)
    {
        // Keeping every second point halves the list in place instead of letting it grow.
        const std::size_t kept = (points.size() + 1) / 2;
        for (std::size_t i = 1; i < kept; ++i)
            points[i] = points[i * 2];
        points.resize (kept);
    }

    if (! points.empty())
    {
        auto& last = points.back();
        // With the last point at beat 2.000, one at 2.002 overwrites it. The size test protects
        // the very first point, so the curve keeps its starting value.
        if (std::abs (beat - last.beat) < kReplaceGapBeats && points.size() >= 2)
        {
            last = { beat, value };
            return;
        }

        // Either enough time or enough change keeps a point, so a quick jump is recorded even
        // inside the minimum gap.
        if (! (beat - last.beat >= minBeatGap || std::abs (value - last.value) >= minValueChange))
            return;
    }

    points.push_back ({ beat, value });
}

namespace
{
    // Maps beats to 0..1 of the note: start 4, length 2 and beat 5 give 0.5. Points outside the
    // note are clamped to its ends, and a length of zero or less puts them all at 0.
    void toCurve (const std::vector<RecordedPoint>& points, std::vector<PitchPoint>& curve, double startBeat,
                  double lengthBeats)
    {
        curve.clear();
        for (const auto& p : points)
        {
            const double t = lengthBeats > 0.0 ? (p.beat - startBeat) / lengthBeats : 0.0;
            curve.emplace_back (t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t), p.value);
        }
    }

    // An empty list gives false, so a curve with no points is never applied.
    template <typename Predicate>
    bool anyValue (const std::vector<RecordedPoint>& points, Predicate predicate) noexcept
    {
        for (const auto& p : points)
            if (predicate (p.value))
                return true;
        return false;
    }
}

// Each curve is judged separately: one that is switched off or never leaves its rest value leaves
// the note's points and flags as they were.
void RecordingSlotTable::applyRecordedCurves (const RecordingSlot& slot, NoteData& note, double lengthBeats,
                                              RecordedCurveFlags flags)
{
    // Slide and pan rest at 0.5, so 0.505 counts as still and 0.52 as movement.
    const auto awayFromCentre = [] (double v) { return std::abs (v - 0.5) > kExpressionThreshold; };

    if (flags.pitch && anyValue (slot.bendPoints, [] (double v) { return std::abs (v) > kPitchThreshold; }))
    {
        // Bend points are added after any the note already holds, whereas toCurve clears its
        // target first.
        for (const auto& p : slot.bendPoints)
        {
            const double t = lengthBeats > 0.0 ? (p.beat - slot.startBeat) / lengthBeats : 0.0;
            note.pitchPoints.emplace_back (t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t), p.value);
        }
        note.hasRecordedCurves = true;
    }

    // Pressure rests at 0, so a one-sided test is enough. A single point above the threshold keeps
    // the whole list, quiet points included.
    if (flags.pressure && anyValue (slot.pressurePoints, [] (double v) { return v > kExpressionThreshold; }))
    {
        toCurve (slot.pressurePoints, note.pressurePoints, slot.startBeat, lengthBeats);
        note.pressureEdited = true;
        note.hasRecordedCurves = true;
    }

    if (flags.slide && anyValue (slot.slidePoints, awayFromCentre))
    {
        toCurve (slot.slidePoints, note.slidePoints, slot.startBeat, lengthBeats);
        note.slideEdited = true;
        note.hasRecordedCurves = true;
    }

    if (flags.pan && anyValue (slot.panPoints, awayFromCentre))
    {
        toCurve (slot.panPoints, note.panPoints, slot.startBeat, lengthBeats);
        note.panEdited = true;
        note.hasRecordedCurves = true;
    }
}
