// One recording pass of controller values into controller lanes. The editor's tick feeds it the
// values the processor recorded (thinning repeats), shows them in the lanes live, and when the pass
// ends `ccTake` writes the take into the lanes: inside the stretch of beats the take covered its
// points replace the lane's old ones, outside it the old points stay.
//
// Message thread only.
#pragma once

#include "model/CCLane.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class NoteSequence;

struct ControllerTake
{
    /** What the take holds of one lane. */
    struct LaneTake
    {
        bool capturedBefore = false;
        std::vector<PitchPoint> pointsBefore;   // the lane as the take first found it
        std::vector<PitchPoint> raw;            // time = beat, value 0..1
        double firstBeat = 0.0, lastBeat = 0.0;
        std::vector<PitchPoint> pending;        // accepted, not yet shown in the lane
    };

    /** The last value accepted for a lane: {beat, value}. Kept across takes, so that a value the
        controller repeats is stored once however long the pause. */
    struct Accepted
    {
        double beat = 0.0;
        double value = 0.0;
    };

    /** Offers one recorded value (tempo clamped to 20..400 bpm). False when it repeats the lane's
        last accepted value (a difference below 1e-9, or below 1/254 within a millisecond after it);
        otherwise it is accepted, joins the take and waits in the lane's pending points. */
    bool accept (std::int32_t laneId, double beat, double value, double tempo, NoteSequence& sequence);

    /** The pending points of every lane go into the lanes (one publication each); true when any did. */
    bool flushPending (NoteSequence& sequence);

    bool active = false;
    bool recordingLastTick = false;
    int idleTicks = 0;
    /** The beat up to which the host recorded during the take; kNoCoverEnd until it does. Every
        take starts without one, or it would reach back over the lanes to an earlier take's end. */
    static constexpr double kNoCoverEnd = -1.0;
    double ccTakeCoverEnd = kNoCoverEnd;

    std::map<std::int32_t, Accepted> lastAccepted;
    std::map<std::int32_t, LaneTake> lanes;
    std::set<std::int32_t> ccTakeLaneIds;   // the lanes the take wrote to
};
