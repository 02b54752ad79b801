// Controller lanes: the lane operations, rendering into events in the audio block, controller names,
// the lane point edits and housekeeping.
#include "ModelTestSupport.h"

#include <array>

using namespace modeltest;

namespace
{
    // What one call of renderCCLanes wrote. The arrays are as large as the sequence's own limit of
    // events per block, and entries from count onwards are unused zeros.
    struct Block
    {
        std::array<CCLaneEvent, NoteSequence::maxCCEventsPerBlock> events {};
        std::array<std::int32_t, NoteSequence::maxCCEventsPerBlock> offsets {};
        int count = 0;

        // Reduces the events to their values in the order they were sent, so that a test can
        // compare a whole block at once.
        std::vector<int> values() const
        {
            std::vector<int> v;
            for (int i = 0; i < count; ++i)
                v.push_back (events[(std::size_t) i].value);
            return v;
        }
    };

    /** Renders one block evaluated at the given beats, at sample offsets 0, 64, 128, ... */
    Block render (NoteSequence& seq, std::vector<double> beats)
    {
        // Offsets grow by 64 whatever the beats are, so a test may repeat a beat to evaluate the
        // same position twice in one block.
        std::vector<std::int32_t> offsets;
        for (std::size_t i = 0; i < beats.size(); ++i)
            offsets.push_back (static_cast<std::int32_t> (64 * i));

        Block b;
        // The sequence remembers what it has sent, so two renders of the same sequence are not
        // independent: the second one reports only what is new.
        b.count = seq.renderCCLanes (beats.data(), offsets.data(), static_cast<int> (beats.size()),
                                     b.events.data(), b.offsets.data());
        return b;
    }

    // The lanes carry nothing but an id; the other fields keep their defaults.
    std::vector<CCLane> lanesWithIds (std::initializer_list<int> ids)
    {
        std::vector<CCLane> lanes;
        for (const auto id : ids)
        {
            CCLane l;
            l.id = id;
            lanes.push_back (l);
        }
        return lanes;
    }

    /** A lane with points at beats 0, 2, 4 and a span anchored at the points at 2 and 4. */
    int laneWithSpan (NoteSequence& seq)
    {
        const auto id = seq.addCCLane (1, "Mod");
        seq.addCCLanePoints (id, { pt (0.0, 0.1), pt (2.0, 0.5), pt (4.0, 0.9) });
        // The 1 and 2 are indexes into the lane's points, not beats. They have to follow when
        // points are inserted, removed or sorted, and the tests below check that.
        seq.editCCLane (id)->lfoSpans = { span (2.0, 4.0, 1, 2, { pt (2.0, 0.5), pt (3.0, 0.2), pt (4.0, 0.9) }) };
        // editCCLane changes the lane in place without publishing it. Publishing here means that a
        // version read by a test afterwards moves only through the calls being tested.
        seq.housekeep();
        return id;
    }

    // Reads the sequence's working lanes, not the published ones, and returns a copy that later
    // edits do not touch. For an unknown id it records a failure and still returns a default lane,
    // as ADD_FAILURE does not leave the function.
    CCLane laneById (const NoteSequence& seq, int id)
    {
        for (const auto& l : seq.getCCLanes())
            if (l.id == id)
                return l;

        ADD_FAILURE() << "no lane " << id;
        return {};
    }
} // namespace

// ======================================================================================== rendering

TEST (CCLanes, RenderingSendsTheExampleValuesOfEachKindOfLane)
{
    struct Case { int cc; int channel; double value; int expected; };
    // Values from 0 to 1 are scaled to the range of the lane's kind and rounded: 0.25 x 127 =
    // 31.75 gives 32, 0.5 x 16383 = 8191.5 gives 8192, and 0.25 x 1000 gives 250.
    const Case cases[] = {
        { 11, 1, 0.5, 64 },        // trunc(63.5 + 0.5)
        { -1, 1, 1.0, 16383 },
        { -1, 1, 0.0, 0 },
        { -1, 1, 0.5, 8192 },
        { -2, 3, 0.25, 32 },
        { -1005, 1, 0.25, 250 },   // thousandths for mapped parameter 5
        { 7, 0, 1.0, 127 },        // channel 0 is passed on: the block sends it on all channels
    };

    for (const auto& c : cases)
    {
        // A new sequence for each case, so no value remembered from the previous case can hold an
        // event back.
        NoteSequence seq;
        const auto id = seq.addCCLane (c.cc, "lane");
        seq.editCCLane (id)->channel = c.channel;
        seq.editCCLane (id)->defaultValue = c.value;
        seq.housekeep();

        // The lane has no points, so its default value is what gets sent.
        const auto b = render (seq, { 0.0 });
        ASSERT_EQ (b.count, 1) << c.cc;
        EXPECT_EQ (b.events[0].controller, c.cc);
        EXPECT_EQ (b.events[0].channel, c.channel);
        EXPECT_EQ (b.events[0].value, c.expected) << c.cc << " at " << c.value;
    }
}

TEST (CCLanes, AValueIsSentOnlyWhenItChangesAndAgainAfterEveryPublication)
{
    NoteSequence seq;
    const auto id = seq.addCCLane (11, "Expression");
    seq.addCCLanePoints (id, { pt (0.0, 0.0), pt (1.0, 1.0) });

    // The ramp gives 0 at beat 0 and trunc(63.5 + 0.5) = 64 at beat 0.5. The repeats send nothing,
    // so the second event comes from the third evaluation point, at offset 2 x 64 = 128.
    auto b = render (seq, { 0.0, 0.0, 0.5, 0.5 });
    EXPECT_EQ (b.values(), (std::vector<int> { 0, 64 }));
    EXPECT_EQ (b.offsets[1], 128) << "at the offset of its evaluation point";

    // The memory of the last value lasts from one block to the next.
    EXPECT_EQ (render (seq, { 0.5, 0.5 }).count, 0);

    // Any publication makes the lane send its value again, even one that only renames it.
    // resetCCCache below has the same effect without a publication.
    seq.setCCLaneLabel (id, "renamed");   // a publication that changes no value
    EXPECT_EQ (render (seq, { 0.5 }).values(), (std::vector<int> { 64 }));

    seq.resetCCCache();
    EXPECT_EQ (render (seq, { 0.5 }).values(), (std::vector<int> { 64 }));
}

TEST (CCLanes, NoMoreThan128EventsPerBlockAndTheRestFollowLater)
{
    NoteSequence seq;
    for (int i = 0; i < 200; ++i)
    {
        // Lanes 128 to 199 reuse the controllers 0 to 71. They still send their own events later,
        // so the last value is remembered for the lane and not for the controller.
        const auto id = seq.addCCLane (i % 128, "lane");
        seq.addCCLanePoints (id, { pt (0.0, 0.0), pt (8.0, 1.0) });
    }

    const std::vector<double> eight { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 };
    const auto first = render (seq, eight);
    EXPECT_EQ (first.count, 128);

    // The cap is reached at the first point with lanes 0..127; lanes 128..199 send in the next block.
    for (int i = 0; i < first.count; ++i)
        EXPECT_EQ (first.offsets[(std::size_t) i], 0);

    // 200 - 128 = 72 lanes are left. An event that found no room must not count as sent, or these
    // would stay silent. Lanes 0 to 127 last sent 0 and are at 0 again, although the first block
    // went on to later beats.
    EXPECT_EQ (render (seq, { 0.0 }).count, 72);
    EXPECT_EQ (render (seq, { 0.0 }).count, 0);
}

TEST (CCLanes, LanesBeyondThe1024thAreNeverRendered)
{
    NoteSequence seq;
    // One lane more than the limit. All have a constant value, so a rendered lane sends exactly
    // one event, and the last lane has its own controller to make it recognisable.
    std::vector<CCLane> lanes (1025);
    for (std::size_t i = 0; i < lanes.size(); ++i)
    {
        lanes[i].id = static_cast<int> (i + 1);
        lanes[i].cc = 1;
        lanes[i].defaultValue = 0.5;
    }
    lanes.back().cc = 2;
    seq.setCCLanes (lanes);

    int total = 0;
    bool sawLast = false;
    // Twelve blocks have room for 12 x 128 = 1536 events, more than 1025. The limit per block
    // therefore cannot be what keeps the last lane silent.
    for (int block = 0; block < 12; ++block)
    {
        const auto b = render (seq, { 0.0 });
        total += b.count;
        for (int i = 0; i < b.count; ++i)
            sawLast = sawLast || b.events[(std::size_t) i].controller == 2;
    }

    EXPECT_EQ (total, 1024);
    EXPECT_FALSE (sawLast);
}

TEST (CCLanes, RenderingReleasesTheLaneSnapshotSoRetiredOnesAreFreed)
{
    NoteSequence seq;
    const auto id = seq.addCCLane (1, "Mod");
    render (seq, { 0.0 });
    // Each rename publishes a new snapshot and retires the one before. If the render above still
    // held its snapshot, that one could not be freed and the count would stay above zero.
    seq.setCCLaneLabel (id, "a");
    seq.setCCLaneLabel (id, "b");
    EXPECT_EQ (seq.getRetiredLaneSnapshotCount(), 0u);
}

// ======================================================================================== lane operations

TEST (CCLanes, NewLanesTakeThePaletteColourOfTheirPlace)
{
    NoteSequence seq;
    std::vector<std::uint32_t> colours;
    // The palette has eight colours, so the places 8 and 16 get the colour of place 0 again.
    for (int i = 0; i < 17; ++i)
    {
        const auto id = seq.addCCLane (1, "lane");
        colours.push_back (laneById (seq, id).colour);
    }

    EXPECT_EQ (colours[0], 0xff22c55eu);
    EXPECT_EQ (colours[1], 0xfff59e0bu);
    EXPECT_EQ (colours[8], 0xff22c55eu);
    EXPECT_EQ (colours[16], 0xff22c55eu);

    // Ids count from 1, so this is the first lane, with the values a new lane starts with.
    const auto lane = laneById (seq, 1);
    EXPECT_EQ (lane.channel, 1);
    EXPECT_EQ (lane.defaultValue, 0.5);
    EXPECT_EQ (lane.name, "lane");
}

TEST (CCLanes, SetLanesRaisesTheNextIdAboveTheirIds)
{
    NoteSequence seq;
    for (int i = 0; i < 4; ++i)
        seq.addCCLane (1, "lane");   // next id is 5

    // The call takes the contents and leaves the caller's vector empty, so a named vector is
    // needed. The highest id, 9, lifts the next one from 5 to 10; otherwise the counter would
    // later reach 9 and two lanes would share an id.
    auto lanes = lanesWithIds ({ 3, 9 });
    seq.setCCLanes (lanes);
    EXPECT_TRUE (lanes.empty());
    EXPECT_EQ (seq.addCCLane (1, "lane"), 10);
}

TEST (CCLanes, RemovingALanePublishesOnlyWhenOneWentAway)
{
    NoteSequence seq;
    const auto id = seq.addCCLane (1, "lane");
    const auto version = seq.getCCLanesVersion();

    // Asking for an id that does not exist leaves the version alone, while a real removal
    // publishes at once, without housekeeping.
    seq.removeCCLane (id + 1);
    EXPECT_EQ (seq.getCCLanesVersion(), version);
    seq.removeCCLane (id);
    EXPECT_EQ (seq.getCCLanesVersion(), version + 1);
    EXPECT_TRUE (seq.getPublishedCCLanes()->lanes.empty());
}

TEST (CCLanes, AppendedPointsShiftTheAnchorsOfLaterPoints)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);

    // The new point is sorted in between the beats 2 and 4. The start anchor stays at 1, and the
    // end anchor moves from 2 to 3 so that it still means the point at beat 4.
    seq.addCCLanePoints (id, { pt (3.0, 0.3) });
    const auto lane = laneById (seq, id);
    EXPECT_EQ (times (lane.points), (std::vector<double> { 0.0, 2.0, 3.0, 4.0 }));
    EXPECT_EQ (lane.lfoSpans[0].ai0, 1);
    EXPECT_EQ (lane.lfoSpans[0].ai1, 3);
}

TEST (CCLanes, ReplacingPointsKeepsOnlySpansWhoseAnchorsRemain)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);

    // Anchors are found again by the time of their points: beats 2 and 4 both exist in the new
    // list, at indexes 1 and 2, so the span survives.
    seq.reanchorCCLaneLfos (id, { pt (1.0, 0.0), pt (2.0, 0.5), pt (4.0, 0.9) });
    auto lane = laneById (seq, id);
    ASSERT_EQ (lane.lfoSpans.size(), 1u);
    EXPECT_EQ (lane.lfoSpans[0].ai0, 1);
    EXPECT_EQ (lane.lfoSpans[0].ai1, 2);

    // Beat 2 is still there but beat 4 is not, and one lost end is enough to drop the whole span.
    seq.reanchorCCLaneLfos (id, { pt (2.0, 0.5), pt (5.0, 0.9) });
    EXPECT_TRUE (laneById (seq, id).lfoSpans.empty()) << "the end anchor's time is gone";

    // An anchor of -1 refers to no point, so there is no time to look for in the new list.
    seq.editCCLane (id)->lfoSpans = { span (0.0, 1.0, -1, 0) };
    seq.reanchorCCLaneLfos (id, { pt (2.0, 0.5) });
    EXPECT_TRUE (laneById (seq, id).lfoSpans.empty()) << "an unanchored end removes the span";
}

TEST (CCLanes, ControllerNames)
{
    struct Case { int number; const char* name; };
    // Numbers without a name, including negative ones and those above 127, fall back to "CC" and
    // the number.
    for (const auto& c : { Case { 1, "Modulation Wheel" }, Case { 120, "All Sound Off" }, Case { 74, "Brightness" },
                           Case { 3, "CC3" }, Case { 126, "CC126" }, Case { -2, "CC-2" }, Case { 128, "CC128" } })
        EXPECT_EQ (ccControllerName (c.number), juce::String (c.name)) << c.number;
}

// ======================================================================================== lane point edits

TEST (CCLanes, RangeSearchIncludesBothEnds)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);
    // Both limits lie exactly on points, at indexes 1 and 2. A reference holds the point's index
    // together with its time.
    const auto refs = seq.findCCLanePointsInRange (id, 2.0, 4.0);
    ASSERT_EQ (refs.size(), 2u);
    EXPECT_EQ (refs[0].pointIndex, 1);
    EXPECT_EQ (refs[1].time, 4.0);
    EXPECT_TRUE (seq.findCCLanePointsInRange (id + 1, 0.0, 9.0).empty());
}

TEST (CCLanes, InsertAtAnExistingBeatGoesBeforeItAndAnchorsFollow)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);

    // The value 1.5 is clamped to 1.0. The new point takes index 1, in front of the old one at
    // beat 2, so both anchors move up by one and the span stays on its original points.
    seq.insertCCLanePoint (id, 2.0, 1.5);
    const auto lane = laneById (seq, id);
    EXPECT_EQ (values (lane.points), (std::vector<double> { 0.1, 1.0, 0.5, 0.9 }));
    EXPECT_EQ (lane.lfoSpans[0].ai0, 2);
    EXPECT_EQ (lane.lfoSpans[0].ai1, 3);
}

TEST (CCLanes, RemovingAnAnchorPointDeletesItsSpan)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);
    // Index 0 lies in front of the span, so the span survives and its anchors drop from 1 and 2 to
    // 0 and 1.
    seq.removeCCLanePoint (id, 0);
    EXPECT_EQ (laneById (seq, id).lfoSpans[0].ai0, 0);
    // After that shift, index 1 is the span's end anchor.
    seq.removeCCLanePoint (id, 1);
    EXPECT_TRUE (laneById (seq, id).lfoSpans.empty());
}

TEST (CCLanes, DragStopsAtBeatZeroAndItsSpanEndWithIt)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);
    const auto refs = seq.findCCLanePointsInRange (id, 1.5, 2.5);   // the point at 2, the span's start

    // Two steps of one drag: the arguments are the previous and the new offset, and the second
    // step begins where the first ended. In the end 2 - 2.5 = -0.5 is held at beat 0. The span's
    // start and its first rendered point move along, while its end stays at 4.
    seq.commitCCLanePointDrag (id, refs, 0.0, -1.0);
    seq.commitCCLanePointDrag (id, refs, -1.0, -2.5);
    const auto lane = laneById (seq, id);
    EXPECT_EQ (times (lane.points), (std::vector<double> { 0.0, 0.0, 4.0 }));
    EXPECT_EQ (lane.lfoSpans[0].t0, 0.0);
    EXPECT_EQ (lane.lfoSpans[0].t1, 4.0);
    EXPECT_EQ (lane.lfoSpans[0].renderedPoints[0].time, 0.0);
}

TEST (CCLanes, DragStepWithTheSameOffsetReSortsLeavesSpansAndPublishes)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);
    // Moving a single point does not sort, so the list may be out of order afterwards and indexes
    // stay as they were.
    seq.moveCCLanePoint (id, 0, 5.0, 0.1);   // out of order until the next sort
    EXPECT_EQ (times (laneById (seq, id).points), (std::vector<double> { 5.0, 2.0, 4.0 }));

    const auto version = seq.getCCLanesVersion();
    // Equal offsets mean that nothing is moved: the point stays at 2.0 and does not go to 2.5. The
    // step still sorts the list and publishes once.
    seq.commitCCLanePointDrag (id, { { 1, 2.0 } }, 0.5, 0.5);
    const auto lane = laneById (seq, id);
    EXPECT_EQ (times (lane.points), (std::vector<double> { 2.0, 4.0, 5.0 }));
    EXPECT_EQ (lane.lfoSpans[0].t0, 2.0);
    EXPECT_EQ (seq.getCCLanesVersion(), version + 1);
}

TEST (CCLanes, MoveClampsTheValueButNotTheBeat)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);
    // Unlike a drag, this call accepts a beat before zero; the value 4.0 is held at 1.0.
    seq.moveCCLanePoint (id, 1, -3.0, 4.0);
    EXPECT_EQ (laneById (seq, id).points[1].time, -3.0);
    EXPECT_EQ (laneById (seq, id).points[1].value, 1.0);
}

TEST (CCLanes, LaneEditsOfAnUnknownLaneOrIndexPublishNothing)
{
    NoteSequence seq;
    const auto id = laneWithSpan (seq);
    const auto before = seq.getCCLanes();
    const auto version = seq.getCCLanesVersion();
    const auto unknown = id + 7;

    seq.insertCCLanePoint (unknown, 1.0, 0.5);
    seq.removeCCLanePoint (unknown, 0);
    // With three points, index 3 is the first one past the end.
    seq.removeCCLanePoint (id, 3);
    seq.removeCCLanePoint (id, -1);
    seq.moveCCLanePoint (unknown, 0, 1.0, 0.5);
    seq.moveCCLanePoint (id, 3, 1.0, 0.5);
    seq.commitCCLanePointDrag (unknown, { { 0, 0.0 } }, 0.0, 1.0);
    seq.setCCLaneLabel (unknown, "x");
    seq.addCCLanePoints (unknown, { pt (1.0, 0.5) });
    // The lane exists here, but an empty list of points is no edit either.
    seq.addCCLanePoints (id, {});
    seq.reanchorCCLaneLfos (unknown, {});
    EXPECT_EQ (seq.editCCLane (unknown), nullptr);
    // Housekeeping would publish an edit left waiting by one of the calls above. The checks then
    // cover the version, the working lanes and the published ones.
    seq.housekeep();

    EXPECT_EQ (seq.getCCLanesVersion(), version);
    expectSameLanes (seq.getCCLanes(), before);
    expectSameLanes (seq.getPublishedCCLanes()->lanes, before);
}

// ======================================================================================== housekeeping

TEST (CCLanes, HousekeepPublishesLanesEditedInPlaceWithTheAdvancedVersionOnly)
{
    NoteSequence seq;
    const auto id = seq.addCCLane (1, "Mod");
    const auto published = seq.getPublishedCCLanes();

    seq.housekeep();
    // Compares the snapshot pointers, not their contents: even a publication of identical lanes
    // would fail here.
    EXPECT_EQ (seq.getPublishedCCLanes(), published) << "nothing edited in place: nothing published";

    // Asking for the lane to edit advances the version at once, before anything is written, while
    // the published snapshot keeps the old value.
    seq.editCCLane (id)->defaultValue = 0.9;
    const auto version = seq.getCCLanesVersion();
    EXPECT_EQ (version, published->version + 1);
    EXPECT_EQ (seq.getPublishedCCLanes(), published) << "the in-place edit waits for housekeeping";

    // The new snapshot takes over the version that editCCLane had already advanced. Counting up
    // again here would leave the two out of step and make the next housekeeping publish once more.
    seq.housekeep();
    const auto fresh = seq.getPublishedCCLanes();
    EXPECT_EQ (fresh->version, version);
    EXPECT_EQ (fresh->lanes[0].defaultValue, 0.9);
    EXPECT_EQ (seq.getCCLanesVersion(), version);

    seq.housekeep();
    EXPECT_EQ (seq.getPublishedCCLanes(), fresh);
}

TEST (CCLanes, HousekeepFreesNoteSnapshotsOnceTheAudioThreadLetsGo)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    // Holds on to version 1, the state after the first note, in the way the audio thread does
    // while it reads.
    auto use = seq.takeNotesSnapshot();
    seq.addNoteAt (62, 0.0, 1.0);
    seq.addNoteAt (64, 0.0, 1.0);
    // Version 2 was replaced too, but nobody used it, so it is already gone. Version 3 is the
    // current one.
    EXPECT_EQ (seq.getRetiredNoteVersions(), (std::vector<std::uint64_t> { 1 }));

    // The order matters: housekeeping can free the old version only after its user has let go.
    use.release();
    seq.housekeep();
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
}
