// The markers over and above the grid: the host's parked position, the playhead, the playheads of
// sounding trigger slots, the playhead marker's triangle, the time selection and the trigger cues,
// painted through a recorder with a real processor behind the roll.
#include "PaintRecorder.h"
#include "RollWithProcessor.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/paint/TriggerDisplay.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
// Checks which markers a paint of the roll produces, and where, by searching the recorded fills
// for a colour, a place and a size. A test first sets the state on the roll, its toolbar or the
// processor, then constructs a RecordedPaint, whose recorder holds the fills and texts of that one
// paint. State changed afterwards needs a new RecordedPaint. For the playhead colour, markerXs
// collects the centres of narrow fills in the grid and drawsAt compares them with a beat's x. The
// other markers are matched directly in the fills.
struct RollMarkers : RollWithProcessor
{
    void SetUp() override
    {
        RollWithProcessor::SetUp();
        // The markers are recognised by colour, so the playhead gets a known one.
        roll().displaySettings.playheadColour = juce::Colour (0xFFFBBF24);
    }

    /** The x centres of the filled paths (dash pieces, triangles) in the grid, in the playhead colour's RGB. */
    std::vector<float> markerXs (const PaintRecorder& rec, juce::Colour colour) const
    {
        std::vector<float> xs;
        // Both colours are made opaque before comparing, so translucent dashes count too. The
        // height test drops the playhead marker's triangle, whose bottom touches the header's
        // lower edge: at 7 pixels high it starts 7 above that line, where only 1 is allowed.
        for (const auto& f : rec.fills)
            if (f.colour.withAlpha (1.0f) == colour.withAlpha (1.0f) && f.area.getY() >= (float) fixture->roll->viewModel.headerHeight - 1.0f
                && f.area.getWidth() < 12.0f)
                xs.push_back (f.area.getCentreX());
        return xs;
    }

    bool drawsAt (const std::vector<float>& xs, double beat)
    {
        const float x = roll().beatToX (beat);
        return std::any_of (xs.begin(), xs.end(), [x] (float v) { return std::abs (v - x) < 0.75f; });
    }

};
} // namespace

// With four beats to a bar, the mark sits at the host's beat minus the bars before the start bar.
// Host beat 8 with start bar 2 gives 8 - 4 = 4, start bar 3 gives 8 - 8 = 0, and start bar 4 gives
// 8 - 12 = -4, which lies before the roll's beginning and is not drawn.
TEST_F (RollMarkers, StoppedInAHostTheParkedPositionIsMarkedFromTheStartBar)
{
    processor->hostPpq = 8.0;
    processor->hostPpqSeen = true;

    struct Case { double startBar; double beat; bool drawn; };
    for (const auto& c : { Case { 2.0, 4.0, true }, Case { 3.0, 0.0, true }, Case { 4.0, -4.0, false } })
    {
        roll().playbackState.loopStartBar = c.startBar;
        const RecordedPaint painted (roll());
        const auto xs = markerXs (*painted.recorder, roll().displaySettings.playheadColour);
        EXPECT_EQ (drawsAt (xs, c.beat), c.drawn) << "start bar " << c.startBar;
    }

    // Start bar 2 drew a mark above and the host beat is still 8, so the flag is the only
    // difference.
    processor->hostPpqSeen = false;
    roll().playbackState.loopStartBar = 2.0;
    const RecordedPaint unknown (roll());
    EXPECT_FALSE (drawsAt (markerXs (*unknown.recorder, roll().displaySettings.playheadColour), 4.0)) << "no position reported yet";
}

TEST_F (RollMarkers, TheStandAloneAppNeverMarksAHostPosition)
{
    // JUCE applies this type to the next processor constructed, so it is set just before and put
    // back right after, leaving later processors unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    GlimmerodeAudioProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // The same values mark beat 4 in the hosted case.
    standalone.hostPpq = 8.0;
    standalone.hostPpqSeen = true;
    roll().processor = &standalone;
    roll().playbackState.loopStartBar = 2.0;
    const RecordedPaint painted (roll());
    EXPECT_FALSE (drawsAt (markerXs (*painted.recorder, roll().displaySettings.playheadColour), 4.0));
    // The local processor is destroyed when the test ends, so the roll must point at the fixture's
    // own again by then.
    roll().processor = processor.get();
}

TEST_F (RollMarkers, ASoundingTriggerSlotShowsWhereItPlaysAndLoopsOnlyWhileHeld)
{
    processor->triggerPolyMode = 1;
    roll().isPlaying = true;
    roll().playheadBeat = 16.0;
    // The slot started at beat 10 and plays four beats from 20, looping back to 1 beat after its
    // start. The loop therefore runs from 21 to 24, and 2 beats into it is beat 23. Without
    // looping, the slot has run out after four of the six beats and the ordinary playhead shows
    // instead.
    activateSlot (2, 10.0, 20.0, 4.0, 1.0, 9);   // 6 beats in: 4 played, then 2 into the loop of 3

    const auto slotColour = triggerCueColour (9);
    EXPECT_EQ (slotColour, juce::Colour (0xFFF59E0B)) << "colour index 9 takes the second colour";

    struct Case { bool loops; bool drawn; };
    for (const auto& c : { Case { true, true }, Case { false, false } })
    {
        processor->triggerLoopWhileHeld = c.loops;
        const RecordedPaint painted (roll());
        const auto& fills = painted.recorder->fills;
        const float x = roll().beatToX (23.0);
        const bool line = std::any_of (fills.begin(), fills.end(), [&] (const PaintRecorder::Fill& f)
                                       { return f.colour == slotColour.withAlpha (0.7f) && std::abs (f.area.getCentreX() - x) < 0.01f; });
        EXPECT_EQ (line, c.drawn) << "loop while held " << c.loops;

        // A drawn slot replaces the playhead.
        EXPECT_EQ (drawsAt (markerXs (*painted.recorder, roll().displaySettings.playheadColour), 16.0), ! c.drawn);
    }
}

TEST_F (RollMarkers, ThePlayheadMarkerTriangleFollowsItsSize)
{
    struct Case { float size; float width; float height; };
    // In both cases the height is 0.875 of the width: 8 gives 7 and 11.6 gives 10.15.
    for (const auto& c : { Case { 2.0f, 8.0f, 7.0f }, Case { 5.0f, 11.6f, 10.15f } })
    {
        roll().displaySettings.playheadThickness = c.size;
        roll().playbackState.playheadMarkerBeat = 2.0;
        const RecordedPaint painted (roll());
        const float x = roll().beatToX (2.0);
        const float header = static_cast<float> (roll().viewModel.headerHeight);

        const auto& fills = painted.recorder->fills;
        const auto triangle = std::find_if (fills.begin(), fills.end(), [&] (const PaintRecorder::Fill& f)
                                            { return f.path && f.colour == roll().displaySettings.playheadColour && f.area.getBottom() == header
                                                     && std::abs (f.area.getCentreX() - x) < 0.01f; });
        // Stops here if nothing was found, since the lines below dereference the iterator.
        ASSERT_NE (triangle, fills.end()) << c.size;
        EXPECT_NEAR (triangle->area.getWidth(), c.width, 0.01f);
        EXPECT_NEAR (triangle->area.getHeight(), c.height, 0.01f);
    }
}

TEST_F (RollMarkers, TriggerCuesShowOnlyInTriggerModeAndTheProcessorsOnlyWhenEnabled)
{
    auto& cues = processor->getTriggerCues();
    cues.clear();
    // Cues go to beats 2, 6 and 10, with the middle one disabled.
    for (int i = 0; i < 3; ++i)
    {
        TriggerCue cue;
        cue.startBeat = 2.0 + 4.0 * i;
        cue.colorIndex = i;
        cue.enabled = i != 1;
        cues.push_back (cue);
    }

    // Counts path fills centred on the cue's beat that end strictly above the header's lower edge.
    // The playhead marker's triangle ends exactly on that edge and so is not counted.
    const auto diamondsAt = [&] (const PaintRecorder& rec, int index)
    {
        const float x = roll().beatToX (2.0 + 4.0 * index);
        return std::count_if (rec.fills.begin(), rec.fills.end(), [&] (const PaintRecorder::Fill& f)
                              { return f.path && std::abs (f.area.getCentreX() - x) < 0.01f && f.area.getBottom() < (float) roll().viewModel.headerHeight; });
    };

    roll().playbackState.playbackMode = 0;
    const RecordedPaint autoMode (roll());
    EXPECT_EQ (diamondsAt (*autoMode.recorder, 0), 0) << "AUTO mode shows no cue";

    roll().playbackState.playbackMode = 1;
    const RecordedPaint triggerMode (roll());
    EXPECT_GT (diamondsAt (*triggerMode.recorder, 0), 0);
    EXPECT_EQ (diamondsAt (*triggerMode.recorder, 1), 0) << "a disabled cue is hidden";
    EXPECT_GT (diamondsAt (*triggerMode.recorder, 2), 0);

    // The setup dialog shows its own list, disabled cues included, and names the selected cue.
    MidiTriggerDialog dialog (cues);
    // The index counts from 0 and the label from 1, so cue 2 reads "Trigger 3".
    dialog.selectCue (2);
    roll().toolbarState->cueEditor = &dialog;
    const RecordedPaint withDialog (roll());
    EXPECT_GT (diamondsAt (*withDialog.recorder, 1), 0);
    EXPECT_TRUE (withDialog.recorder->wrote ("Trigger 3"));
    // The toolbar state holds a plain pointer to a local dialog, so it is cleared before the
    // dialog is destroyed.
    roll().toolbarState->cueEditor = nullptr;
}

TEST_F (RollMarkers, ATimeSelectionShowsOnlyWhenItsEndFollowsItsStart)
{
    const auto red = [&] (const PaintRecorder& rec)
    {
        return std::any_of (rec.fills.begin(), rec.fills.end(), [] (const PaintRecorder::Fill& f)
                            { return f.colour == juce::Colour (0xFFEF4444).withAlpha (0.35f); });
    };

    roll().toolbarState->timeRangeShown = true;
    roll().toolbarState->timeRangeStart = 1.0;
    roll().toolbarState->timeRangeEnd = 3.0;
    // The temporary RecordedPaint lives until the end of the full expression, so its recorder is
    // still valid inside the lambda.
    EXPECT_TRUE (red (*RecordedPaint (roll()).recorder));
    // Only the start moves, to 4 with the end still at 3, which makes the range run backwards.
    roll().toolbarState->timeRangeStart = 4.0;
    EXPECT_FALSE (red (*RecordedPaint (roll()).recorder));
}
