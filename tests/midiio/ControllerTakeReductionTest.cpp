// The end of a controller take: the recorded stretch reduced inside the lane's older points, the
// report the roll shows, and the breadcrumb lines written only while raw takes are kept.
#include "midiio/ControllerTakeReduction.h"
#include "midiio/panels/RecordDrainBreadcrumbs.h"
#include "model/NoteSequence.h"
#include "settings/RedirectedFolders.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

namespace
{
class TakeReduction : public RedirectedFolders
{
protected:
    /** A lane with older points at beats 0.5 and 90, and a take of `count` values from beat 1 on. */
    int recordTake (int count)
    {
        const int lane = sequence.addCCLane (11, "Expression");
        sequence.insertCCLanePoint (lane, 0.5, 0.9);
        sequence.insertCCLanePoint (lane, 90.0, 0.1);
        auto& recorded = take.lanes[lane];
        recorded.capturedBefore = true;
        recorded.pointsBefore = sequence.getCCLanes().front().points;
        for (int i = 0; i < count; ++i)
            recorded.raw.push_back (PitchPoint (1.0 + i * 0.25, (i % 10) / 10.0));
        take.ccTakeLaneIds.insert (lane);
        return lane;
    }

    NoteSequence sequence;
    ControllerTake take;
};
} // namespace

TEST_F (TakeReduction, twoHundredPointsReducedToThirtyThreeReportEightyFourPercent)
{
    const int lane = recordTake (200);
    ControllerTakeReduction how;
    how.strength = 1.0;
    how.reduce = [] (std::vector<PitchPoint>& points, bool, double)
    {
        const auto last = points.back();
        points.resize (32);
        points.push_back (last);
    };
    std::vector<juce::String> lines;
    how.log = [&lines] (const juce::String& text) { lines.push_back (text); };

    const auto report = ccTake (take, sequence, how);
    EXPECT_EQ (report.statusText(), "CC take reduced: 200 -> 33 points (-84%)");
    const auto points = sequence.getCCLanes().front().points;
    ASSERT_EQ (points.size(), 35u) << "the older points outside the take stay around it";
    EXPECT_EQ (points.front().time, 0.5);
    EXPECT_EQ (points.back().time, 90.0);
    EXPECT_TRUE (take.lanes.empty() && take.ccTakeLaneIds.empty());
    ASSERT_GE (lines.size(), 4u);
    EXPECT_EQ (lines[0], "ccTake: lanes=1 written=1 coverEnd=-1.000");
    EXPECT_EQ (lines[1], "ccTake: lane " + juce::String (lane) + " written=200 cover 1.000..50.750 lfo=0");
    EXPECT_EQ (lines.back(), "  REDUCED 200 -> 33 (tol 0.60)");
}

TEST_F (TakeReduction, aTakeCoversOnlyUpToWhereItsOwnRecordingReached)
{
    ControllerTakeReduction how;
    take.ccTakeCoverEnd = 95.0;   // the host recorded past the lane's point at beat 90
    const int lane = recordTake (4);
    ccTake (take, sequence, how);
    auto points = sequence.getCCLanes().front().points;
    EXPECT_EQ (points.back().time, 95.0) << "the take reaches its cover end with its last value";
    EXPECT_EQ (take.ccTakeCoverEnd, ControllerTake::kNoCoverEnd);

    EXPECT_DOUBLE_EQ (points.back().value, 0.3);

    // The next take records beats 1 to 1.75 only: the point at 95 that the first take wrote stays
    // as it was, not stretched over by this take's last value.
    auto& next = take.lanes[lane];
    next.capturedBefore = true;
    next.pointsBefore = points;
    for (int i = 0; i < 4; ++i)
        next.raw.push_back (PitchPoint (1.0 + i * 0.25, 0.5));
    take.ccTakeLaneIds.insert (lane);
    ccTake (take, sequence, how);
    points = sequence.getCCLanes().front().points;
    ASSERT_EQ (points.size(), 6u) << "0.5, the four new points, 95";
    EXPECT_EQ (points.back().time, 95.0);
    EXPECT_DOUBLE_EQ (points.back().value, 0.3);
}

TEST_F (TakeReduction, rawModeKeepsTheTakeAndTooFewPointsSayWhy)
{
    recordTake (1);
    ControllerTakeReduction how;
    EXPECT_EQ (ccTake (take, sequence, how).statusText(), "CC take: no reduction (no written pts)");

    recordTake (10);
    how.keepRaw = true;
    EXPECT_TRUE (ccTake (take, sequence, how).aborted);
}

TEST_F (TakeReduction, breadcrumbsAreTimedCrlfLinesThatRestartAboveOneMebibyteAndOnlyWhileRawTakesAreKept)
{
    UserSettings::instance().setRecordRawAndSimplified (false);
    appendRecordDrainBreadcrumb ("off");
    const auto log = productFolder().getChildFile (RecordDrainBreadcrumbs::kFileName);
    EXPECT_FALSE (log.exists()) << "off: no file";

    UserSettings::instance().setRecordRawAndSimplified (true);
    appendRecordDrainBreadcrumb ("first\nsecond");
    UserSettings::instance().setRecordRawAndSimplified (false);
    ASSERT_TRUE (log.existsAsFile());
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (juce::String (text).matchesWildcard ("??:??:?? first\r\nsecond\r\n", false)) << text;

    juce::String big;
    big.preallocateBytes (1100000);
    for (int i = 0; i < 1100; ++i)
        big << juce::String::repeatedString ("x", 1000);
    ASSERT_TRUE (log.replaceWithText (big));
    RecordDrainBreadcrumbs::appendTo (log, "after");
    EXPECT_TRUE (log.loadFileAsString().matchesWildcard ("(rotated)\r\n??:??:?? after\r\n", false));
}

TEST_F (TakeReduction, everyFoundLaneIsMarkedEditedBeforeItsPointsAreReplaced)
{
    // Finding a take's lane marks the lanes edited (one version step); replacing its points is
    // another. A lane with too few points is still marked; a deleted lane is not.
    ControllerTakeReduction how;
    const struct
    {
        int points;
        bool laneRemains;
        std::int64_t versionSteps;
    } cases[] = { { 200, true, 2 }, { 1, true, 1 }, { 200, false, 0 } };

    for (const auto& c : cases)
    {
        const int lane = recordTake (c.points);
        if (! c.laneRemains)
            sequence.removeCCLane (lane);
        const auto before = sequence.getCCLanesVersion();
        ccTake (take, sequence, how);
        EXPECT_EQ (sequence.getCCLanesVersion() - before, c.versionSteps) << c.points << " points, lane kept " << c.laneRemains;
        if (c.laneRemains)
            sequence.removeCCLane (lane);
    }
}
