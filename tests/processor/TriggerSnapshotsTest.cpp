/*
 * Exercises how the processor hands trigger cues and modulation routes to readers as versioned
 * snapshots. Tests edit the live lists through the processor, publish them, then take snapshots
 * and check what they hold. An edit shows up only in a snapshot taken after the next publish. A
 * snapshot already held keeps its old contents and stays on the retired list until its holder
 * releases it and the list is swept.
 */
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

namespace
{
    class TriggerSnapshots : public RedirectedFolders {};
}

TEST_F (TriggerSnapshots, ANewInstancePublishesEmptyListsAsVersionOne)
{
    GlimmerodeAudioProcessor processor;
    auto cues = processor.takeTriggerCueSnapshot();
    auto routes = processor.takeTriggerModRouteSnapshot();

    EXPECT_EQ (cues.version(), 1u);
    EXPECT_EQ (cues.count(), 0);
    // Slot 0 can be read although the count is 0, and it holds a default cue.
    const auto& first = cues.cues()[0];
    EXPECT_EQ (first.note, 60);
    EXPECT_DOUBLE_EQ (first.startBeat, 0.0);
    EXPECT_DOUBLE_EQ (first.endBeat, -1.0);
    EXPECT_TRUE (first.enabled);
    EXPECT_DOUBLE_EQ (first.loopDur, -1.0);
    EXPECT_EQ (first.sync, 0);
    EXPECT_EQ (routes.version(), 1u);
    EXPECT_TRUE (routes.routes().empty());
}

TEST_F (TriggerSnapshots, RefreshingElevenCuesKeepsAndPublishesEight)
{
    GlimmerodeAudioProcessor processor;
    for (int i = 0; i < 11; ++i)
    {
        TriggerCue cue;
        cue.note = 40 + i;
        cue.name = "cue " + juce::String (i);
        processor.getTriggerCues().push_back (cue);
    }
    TriggerModRoute route;
    route.ensureDefaultCurve();
    processor.getTriggerModRoutes().push_back (route);

    processor.refreshTriggerSnapshots();

    EXPECT_EQ (processor.getTriggerCues().size(), 8u);
    auto cues = processor.takeTriggerCueSnapshot();
    EXPECT_EQ (cues.count(), 8);
    // Cue i has note 40 + i, so the last of the first eight is 40 + 7 = 47. The version is 2
    // because a new processor has already published version 1.
    EXPECT_EQ (cues.cues()[7].note, 47);
    EXPECT_EQ (cues.version(), 2u);

    auto routes = processor.takeTriggerModRouteSnapshot();
    ASSERT_EQ (routes.routes().size(), 1u);
    EXPECT_EQ (routes.routes()[0].curve.size(), 2u);
}

TEST_F (TriggerSnapshots, ASnapshotHeldByTheAudioThreadOutlivesLaterPublishes)
{
    GlimmerodeAudioProcessor processor;
    processor.getTriggerCues().push_back ({});
    processor.refreshTriggerSnapshots();

    auto held = processor.takeTriggerCueSnapshot();
    const auto* heldSnapshot = held.get();
    const auto heldVersion = held.version();

    processor.getTriggerCues()[0].note = 72;
    // The first publish replaces the held snapshot, and the second replaces one with note 72 that
    // nobody took. Two are replaced, yet only one has to be kept.
    processor.publishTriggerCues();
    processor.publishTriggerCues();

    const auto& slot = processor.getTriggerCueSnapshots();
    EXPECT_EQ (slot.getRetiredCount(), 1u);                 // only the held one survives
    EXPECT_EQ (slot.getInUse(), heldSnapshot);
    EXPECT_EQ (held.version(), heldVersion);
    EXPECT_EQ (held.cues()[0].note, 60);

    held.release();
    // Releasing the handle does not remove the snapshot from the retired list; the sweep below
    // does.
    EXPECT_TRUE (processor.hasRetiredTriggerSnapshots());
    processor.releaseRetiredTriggerCues();
    EXPECT_EQ (slot.getRetiredCount(), 0u);

    auto latest = processor.takeTriggerCueSnapshot();
    EXPECT_EQ (latest.cues()[0].note, 72);
}
