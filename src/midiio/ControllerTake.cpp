// Controller takes: thinning and collecting recorded values, showing them live.
#include "midiio/ControllerTake.h"

#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
// Collects controller values per lane in two steps: accept filters a value and stores it, and
// flushPending later hands the waiting points to the sequence in one batch per lane. Each accepted
// point goes both to raw, which stays for the end of the take, and to pending, which is emptied by
// each flush.
constexpr double kMinTempo = 20.0, kMaxTempo = 400.0;
constexpr double kSameValue = 1.0e-9;
constexpr double kOneMillisecondOfBeatsPerBpm = 0.001 / 60.0;
constexpr double kSmallestMidiStep = 1.0 / 254.0;    // half a 7-bit step

std::vector<PitchPoint> lanePoints (NoteSequence& sequence, std::int32_t laneId)
{
    for (auto& lane : sequence.getCCLanes())
        if (lane.id == laneId)
            return std::move (lane.points);

    return {};
}

PitchPoint point (double beat, double value)
{
    PitchPoint p;
    p.time = beat;
    p.value = value;
    return p;
}
} // namespace

bool ControllerTake::accept (std::int32_t laneId, double beat, double value, double tempo, NoteSequence& sequence)
{
    if (const auto last = lastAccepted.find (laneId); last != lastAccepted.end())
    {
        const double change = std::abs (value - last->second.value);
        const double after = beat - last->second.beat;
        // One millisecond in beats: at 120 bpm, 120 * 0.001 / 60 = 0.002.
        const double oneMs = std::clamp (tempo, kMinTempo, kMaxTempo) * kOneMillisecondOfBeatsPerBpm;

        // A value earlier than the last accepted beat gives a negative distance, so only the 1e-9
        // test can reject it.
        if (change < kSameValue || (after >= 0.0 && after <= oneMs && change < kSmallestMidiStep))
            return false;
    }

    lastAccepted[laneId] = { beat, value };

    auto& lane = lanes[laneId];
    if (! lane.capturedBefore)
    {
        lane.capturedBefore = true;
        // Taken at the lane's first accepted value, before this take's points are flushed there,
        // so the end of the take can tell old points from new.
        lane.pointsBefore = lanePoints (sequence, laneId);
        lane.firstBeat = lane.lastBeat = beat;
    }

    const auto p = point (beat, std::clamp (value, 0.0, 1.0));
    lane.raw.push_back (p);
    lane.firstBeat = std::min (lane.firstBeat, beat);
    lane.lastBeat = std::max (lane.lastBeat, beat);
    lane.pending.push_back (p);
    ccTakeLaneIds.insert (laneId);
    return true;
}

bool ControllerTake::flushPending (NoteSequence& sequence)
{
    bool any = false;

    for (auto& [laneId, lane] : lanes)
    {
        if (lane.pending.empty())
            continue;

        sequence.addCCLanePoints (laneId, lane.pending);
        lane.pending.clear();
        any = true;
    }

    return any;
}
