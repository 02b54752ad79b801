// The end of a controller take: the reduction of each recorded stretch and its report.
#include "midiio/ControllerTakeReduction.h"

#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
// Ends a take by emptying it into local variables, then rebuilding each touched lane from three
// runs: old points before the recorded stretch, the reduced recording, and old points after it.
// The old points come from the snapshot made when the take first reached the lane, since the live
// lane may already show the recording. The counts and the reason gathered along the way feed the
// status text.
constexpr double kCoverEpsilon = 0.000001, kKeepEpsilon = 0.000000001;

juce::String fixed (double v, int decimals) { return juce::String (v, decimals); }
} // namespace

juce::String ControllerTakeReport::statusText() const
{
    // With 200 points written and 50 kept, the share removed is 1 - 50 / 200 = 0.75, shown as
    // (-75%).
    if (written >= 1)
        return "CC take reduced: " + juce::String (written) + " -> " + juce::String (kept) + " points (-"
             + juce::String ((int) std::lround ((1.0 - (double) kept / written) * 100.0)) + "%)";
    return "CC take: no reduction (" + (reason.isNotEmpty() ? reason : "lanes " + juce::String (lanes)) + ")";
}

ControllerTakeReport ccTake (ControllerTake& take, NoteSequence& sequence, const ControllerTakeReduction& how)
{
    const auto log = [&how] (const juce::String& text) { if (how.log) how.log (text); };
    auto lanes = std::move (take.lanes);
    auto touched = std::move (take.ccTakeLaneIds);
    const double coverEnd = take.ccTakeCoverEnd;
    // A moved-from container has no promised content, so both are cleared explicitly. lastAccepted
    // is left alone, as it carries over to the next take.
    take.lanes.clear();
    take.ccTakeLaneIds.clear();
    take.ccTakeCoverEnd = ControllerTake::kNoCoverEnd;

    ControllerTakeReport report;
    report.lanes = (int) touched.size();
    int withPoints = 0;
    for (const auto id : touched)
        if (const auto it = lanes.find (id); it != lanes.end() && ! it->second.raw.empty())
            ++withPoints;
    log ("ccTake: lanes=" + juce::String (report.lanes) + " written=" + juce::String (withPoints) + " coverEnd=" + fixed (coverEnd, 3));

    if (touched.empty())
    {
        log ("ccTake: ABORT no lanes");
        report.aborted = true;
        return report;
    }
    // The take has already been emptied, so leaving here discards the collected points and keeps
    // whatever the flushes put into the lanes.
    if (how.keepRaw)
    {
        log ("ccTake: ABORT mode=Raw");
        report.aborted = true;
        return report;
    }

    const double s = std::clamp (how.strength, 0.0, 1.0);
    // Maps strength 0..1 to a scale of 0.15..0.6; the default 0.75 gives 0.4875.
    const double scale = 0.45 * s + 0.15;
    for (const auto id : touched)
    {
        // Found under the store's lock and marked edited, so whoever watches the lanes version
        // looks again; only this thread writes lanes, so the live lane can be read afterwards.
        const CCLane* lane = sequence.editCCLane (id);
        if (lane == nullptr)
            continue;
        const bool lfo = ! lane->lfoSpans.empty();

        const auto found = lanes.find (id);
        if (found == lanes.end() || found->second.raw.size() < 2)
        {
            log ("  skip: nothing written");
            report.reason = "no written pts";
            continue;
        }

        auto points = found->second.raw;
        // Stable, so points on the same beat stay in the order in which they arrived.
        std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
        // The cover end only ever lengthens the stretch; with kNoCoverEnd (-1) a recording at
        // beats 4 to 7.5 still ends at 7.5.
        const double start = points.front().time, end = std::max (points.back().time, coverEnd);
        log ("ccTake: lane " + juce::String (id) + " written=" + juce::String ((int) points.size()) + " cover " + fixed (start, 3) + ".."
             + fixed (end, 3) + " lfo=" + (lfo ? "1" : "0"));
        // Holds the last value up to the cover end. If the last point is at 7.5 and the cover end
        // is 8, a copy is added at 8 with its handles zeroed, and it counts among the written
        // points.
        if (points.back().time + kCoverEpsilon < end)
        {
            auto last = points.back();
            last.time = end;
            last.handleInX = last.handleInY = last.handleOutX = last.handleOutY = 0.0;
            points.push_back (last);
        }
        const int n = (int) points.size();

        std::vector<PitchPoint> before, after;
        const auto& snapshot = found->second.capturedBefore ? found->second.pointsBefore : lane->points;
        // Old points from start to end, with a tiny margin on both sides, go into neither list and
        // are thereby replaced.
        for (const auto& p : snapshot)
        {
            if (p.time < start - kKeepEpsilon)
                before.push_back (p);
            else if (p.time > end + kKeepEpsilon)
                after.push_back (p);
        }
        log ("  kept before=" + juce::String ((int) before.size()) + " after=" + juce::String ((int) after.size()));

        auto reduced = points;
        if (how.reduce)
            how.reduce (reduced, lfo, scale);
        // A result of fewer than two points is refused and the whole recording is used instead.
        if (reduced.size() < 2)
            reduced = points;
        const int m = (int) reduced.size();
        // Only the report and log note this; the lane is still written below.
        if (m >= n)
        {
            report.reason = "reducer kept " + juce::String (m) + "/" + juce::String (n) + " tol " + fixed (scale, 2) + " str " + fixed (s, 2);
            log ("  reducer no-op: " + report.reason);
        }
        report.kept += m;
        report.written += n;

        // Joined in time order, provided the snapshot and the reducer's output are themselves in
        // order.
        std::vector<PitchPoint> result = std::move (before);
        result.insert (result.end(), reduced.begin(), reduced.end());
        result.insert (result.end(), after.begin(), after.end());
        log ("  REDUCED " + juce::String (n) + " -> " + juce::String (m) + " (tol " + fixed (scale, 2) + ")");
        sequence.reanchorCCLaneLfos (id, result);
    }
    return report;
}
