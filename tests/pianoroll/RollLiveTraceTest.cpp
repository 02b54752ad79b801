// The live voice trace: the frames a sung take leaves in the roll, and their painting (pitch lines,
// expression ribbons, the recorded lane in the expression editor) into an image.
#include "RollGestureSupport.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollCoreSteps.h"

using namespace RollTestSupport;

namespace
{
// Feeds hand-made voice frames into a roll and checks both the store they land in and the pixels
// they produce. The frames go in through append, are read back from the store with RollCoreSteps,
// and are painted by RollPaintCommands into an empty image whose pixels are then sorted by colour.
// SetUp fixes the scroll position and starts an empty take, so beats and pitches map to known
// places before a test adds its frames. Tests that need a routed controller begin the take again
// with its kind. Two tests go further than the trace painter: one paints the whole roll, the other
// logs the repaint areas the roll asks for.
class TraceRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::expressionPanel;
};

using Point = VoiceTracePoint;

class LiveTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        roll().viewModel.scrollBeat = 0.0f;
        roll().viewModel.scrollKey = 127.0f - 72.0f;   // note 72 in the top row: 60 and 62 well inside the grid
        // A take with route kind -1 has no routed controller, so the routed values stay at their
        // "none" of -1 unless a test starts another take.
        roll().beginVoiceFrames (-1);
    }

    TraceRoll& roll() { return *fixture.roll; }

    // The defaults of -1 mean "no value". The argument order differs from appendVoiceFrame, which
    // takes the kind before the pressure, so swapping two of them here would still compile.
    void append (double beat, float held, float live, float routed = -1.0f, float pressure = -1.0f, int kind = -1)
    {
        roll().appendVoiceFrame (beat, held, live, routed, kind, pressure, -1.0f, -1.0f);
    }

    // The image starts fully transparent and only the trace is painted into it, so an alpha of 0
    // means that the trace drew nothing at that pixel.
    juce::Image paintTrace()
    {
        juce::Image image (juce::Image::ARGB, roll().getWidth(), roll().getHeight(), true);
        juce::Graphics g (image);
        RollPaintCommands { roll() }.paintLiveTrace (g);
        return image;
    }

    // Adds half a key height to the row's top, so that samples are taken in the middle of the row.
    float rowY (float pitch) { return RollCoordinateSteps { roll() }.fractionalPitchToY (pitch) + RollCoordinateSteps { roll() }.getKeyHeight() / 2.0f; }
    juce::Colour at (const juce::Image& image, double beat, float y) { return image.getPixelAt ((int) roll().beatToX (beat), (int) y); }

    // JUCE returns pixels with their alpha divided out, so the channels can be compared even on
    // translucent paint, while the alpha is tested on its own. A teal such as (20, 200, 120) has
    // more blue than red, which is why isSlate has to rule out green.
    static bool isGreen (juce::Colour c) { return c.getAlpha() > 0x60 && c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue(); }
    static bool isSlate (juce::Colour c) { return c.getAlpha() > 0x20 && c.getBlue() > c.getRed() && ! isGreen (c); }
    static bool isOrange (juce::Colour c) { return c.getAlpha() > 0x20 && c.getRed() > c.getBlue() + 60; }
    static bool isBlank (juce::Colour c) { return c.getAlpha() == 0; }

    RollFixture<TraceRoll> fixture;
};
} // namespace

TEST_F (LiveTrace, theStoreHoldsOneTakeOfAtMost8192FramesAndNeverMixesTwoControllers)
{
    roll().beginVoiceFrames (2);
    EXPECT_EQ (RollCoreSteps { roll() }.getVoiceRouteKind(), 2);
    EXPECT_TRUE (RollCoreSteps { roll() }.getVoiceTrace().empty());
    // With the full capacity reserved when the take begins, appending up to the limit never
    // reallocates the vector.
    EXPECT_GE (RollCoreSteps { roll() }.getVoiceTrace().capacity(), (size_t) PianoRollEditor::kMaxVoiceTracePoints);

    // Runs one step past the limit: i goes from 0 to 8192, which makes 8193 frames.
    for (int i = 0; i < PianoRollEditor::kMaxVoiceTracePoints + 1; ++i)
        append (i * 0.01, 60.0f, 60.2f, 0.5f, 0.3f, 2);
    EXPECT_EQ ((int) RollCoreSteps { roll() }.getVoiceTrace().size(), PianoRollEditor::kMaxVoiceTracePoints) << "the 8193rd frame is ignored";

    // A frame of another controller turns every earlier routed value into "none", even when it is
    // itself dropped for want of room.
    append (100.0, 60.0f, 60.2f, 0.7f, 0.3f, 3);
    EXPECT_EQ (RollCoreSteps { roll() }.getVoiceRouteKind(), 3);
    const auto& trace = RollCoreSteps { roll() }.getVoiceTrace();
    EXPECT_TRUE (std::all_of (trace.begin(), trace.end(), [] (const Point& p) { return p.routedValue == -1.0f; }));
    EXPECT_FLOAT_EQ (trace.front().pressure, 0.3f) << "the other values stay";

    // A new take starts empty; the toggle off empties it too and on again starts from nothing.
    roll().beginVoiceFrames (-1);
    EXPECT_TRUE (RollCoreSteps { roll() }.getVoiceTrace().empty());
    // One frame goes in first, so that the empty store after the toggle shows that switching off
    // cleared it.
    append (1.0, 60.0f, 60.0f);
    roll().setLiveTraceOn (false);
    EXPECT_FALSE (roll().isLiveTraceOn());
    EXPECT_TRUE (RollCoreSteps { roll() }.getVoiceTrace().empty());
    roll().setLiveTraceOn (true);
    EXPECT_TRUE (RollCoreSteps { roll() }.getVoiceTrace().empty());
}

TEST_F (LiveTrace, theTakeTargetIsTheExpressionKindTheEditorShows)
{
    // A closed panel gives -1 even on tab 2, and tab 0 gives -1 even when open. In the remaining
    // cases the target is the tab number itself.
    struct Case { bool open; int tab; int target; };
    for (const auto& c : { Case { false, 2, -1 }, Case { true, 0, -1 }, Case { true, 1, 1 }, Case { true, 3, 3 }, Case { true, 4, 4 } })
    {
        roll().expressionPanel.expressionPanelOpen = c.open;
        roll().expressionPanel.expressionTab = c.tab;
        EXPECT_EQ (roll().getVoiceTakeTarget(), c.target) << c.open << " tab " << c.tab;
    }
}

TEST_F (LiveTrace, oneFrameDrawsNothing)
{
    // Full pressure is set too, so a ribbon as well as a line would show up if one frame were
    // enough to draw a segment.
    append (1.0, 60.0f, 60.0f, -1.0f, 1.0f);
    const auto image = paintTrace();
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            ASSERT_TRUE (isBlank (image.getPixelAt (x, y))) << x << "," << y;
}

TEST_F (LiveTrace, silenceBreaksTheVoiceLineAndTheHeldNoteLineNeedsANote)
{
    // Beats 1..2 voiced on a held 62, 2..2.5 voiced without a held note, 2.5..3 silent, 3..4 voiced.
    for (double beat = 1.0; beat <= 4.0001; beat += 0.25)
    {
        // Quarter beats put exactly one frame, at 2.75, in this window. Its live value of 0
        // removes the segments 2.5 to 2.75 and 2.75 to 3, which the samples at 2.6 and 2.9 fall
        // into.
        const bool silent = beat > 2.6 && beat < 2.9;
        append (beat, beat <= 2.0 ? 62.0f : -1.0f, silent ? 0.0f : 60.0f);
    }
    const auto image = paintTrace();
    const float voice = rowY (60.0f), note = rowY (62.0f);
    // Outside the grid the blank checks below would pass without testing anything.
    ASSERT_TRUE (RollCoordinateSteps { roll() }.getGridArea().toFloat().contains (roll().beatToX (1.0), voice));

    EXPECT_TRUE (isGreen (at (image, 1.6, voice)));
    EXPECT_TRUE (isGreen (at (image, 3.6, voice)));
    EXPECT_TRUE (isBlank (at (image, 2.6, voice))) << "a silent frame breaks the line on both sides";
    EXPECT_TRUE (isBlank (at (image, 2.9, voice)));

    EXPECT_TRUE (isSlate (at (image, 1.6, note))) << "the held note's row while a note is held";
    EXPECT_TRUE (isBlank (at (image, 2.35, note))) << "no held note, no grey line";
}

// The only frame without pressure is at 2.25, so the segments on both sides of it lose their
// ribbon. The samples at 2.1 and 2.4 lie in those two segments, those at 1.5 and 3.0 in segments
// with a value at both ends.
TEST_F (LiveTrace, aRibbonFollowsTheVoiceWhereBothEndsHaveAValue)
{
    // Full pressure from beat 1 to 2, none (-1) at 2.25, full again from 2.5 to 3.5.
    for (double beat = 1.0; beat <= 3.5001; beat += 0.25)
        append (beat, -1.0f, 60.0f, -1.0f, std::abs (beat - 2.25) < 0.01 ? -1.0f : 1.0f);
    const auto image = paintTrace();
    // At 0.35 rows from the centre the sample is clear of the voice line yet within the ribbon's
    // 0.475. The last check samples at 0.8 rows plus a pixel, well outside it.
    const float inside = rowY (60.0f) + RollCoordinateSteps { roll() }.getKeyHeight() * 0.35f;   // half width at 1 is 0.475 rows

    EXPECT_TRUE (isOrange (at (image, 1.5, inside)));
    EXPECT_TRUE (isOrange (at (image, 3.0, inside)));
    EXPECT_TRUE (isBlank (at (image, 2.1, inside))) << "a value of -1 at either end leaves the segment out";
    EXPECT_TRUE (isBlank (at (image, 2.4, inside)));
    EXPECT_TRUE (isBlank (at (image, 1.5, rowY (60.0f) + RollCoordinateSteps { roll() }.getKeyHeight() * 0.8f + 1.0f))) << "no wider than the value";
}

TEST_F (LiveTrace, theRecordedLaneIsDrawnOnlyWhileTheExpressionEditorIsOpen)
{
    // The frames below carry kind 2 as well. A frame of another kind would turn the earlier routed
    // values into "none".
    roll().beginVoiceFrames (2);
    for (double beat = 1.0; beat <= 3.0001; beat += 0.25)
        append (beat, -1.0f, 60.0f, 0.5f, -1.0f, 2);

    roll().expressionPanel.expressionPanelOpen = true;
    roll().expressionPanel.expressionPanelSlide = 1.0f;
    const auto body = RollExpressionGeometry { roll() }.getExpressionPanelBounds();
    // A routed value of 0.5 belongs at half the panel's height, whichever way the scale runs.
    const float laneY = body.getY() + (float) roll().expressionPanel.expressionPanelHeight * 0.5f;
    ASSERT_GT (body.getHeight(), 8.0f);
    const auto open = paintTrace();
    // Beat 2.1 lies between the frames at 2.0 and 2.25, so this samples the line joining them.
    const auto lane = open.getPixelAt ((int) roll().beatToX (2.1), (int) laneY);
    EXPECT_GT (lane.getAlpha(), 0x50) << "the lane's line at half height";
    EXPECT_GT (lane.getBlue(), 0xe0);
    EXPECT_LT (lane.getRed(), 0x80);

    // The slide stays at 1, so it is the open flag alone that hides the lane.
    roll().expressionPanel.expressionPanelOpen = false;
    const auto closed = paintTrace();
    EXPECT_TRUE (isBlank (closed.getPixelAt ((int) roll().beatToX (2.1), (int) laneY)));
}

TEST_F (LiveTrace, theRollPaintsTheTraceOnlyWhileLiveTraceIsOn)
{
    for (double beat = 1.0; beat <= 3.0001; beat += 0.25)
        append (beat, -1.0f, 60.0f);
    const auto traced = fixture.paintFrame();
    const auto y = (int) rowY (60.0f);
    const auto x = (int) roll().beatToX (2.1);
    EXPECT_TRUE (isGreen (traced.getPixelAt (x, y)));

    roll().setLiveTraceOn (false);
    const auto plain = fixture.paintFrame();
    // The whole roll is painted here, background included, so the pixel can only be tested for not
    // being green, not for being blank.
    EXPECT_FALSE (isGreen (plain.getPixelAt (x, y)));
}

TEST_F (LiveTrace, theVoiceMarkersRepaintTheKeyColumnOnlyWhenTheyMove)
{
    auto& log = RepaintLog::attach (roll());
    // The key column plus 24 pixels to its right, from below the header down to the bottom edge.
    const juce::Rectangle<int> keys { 0, roll().viewModel.headerHeight, roll().viewModel.keyColumnWidth + 24,
                                      roll().getHeight() - roll().viewModel.headerHeight };

    struct Step { float held, live; bool repaints; };
    // The steps build on each other, because a call is compared with the markers left by the one
    // before. Moving the live pitch from 60.4 to 60.5 under the same held note is enough to
    // repaint, and so is clearing both to -1.
    for (const auto& step : { Step { 60.0f, 60.4f, true }, Step { 60.0f, 60.4f, false }, Step { 60.0f, 60.5f, true },
                              Step { -1.0f, -1.0f, true }, Step { -1.0f, -1.0f, false } })
    {
        log.clear();
        roll().setVoicePitchMarkers (step.held, step.live);
        if (step.repaints)
        {
            ASSERT_EQ (log.areas.size(), 1u) << step.held << " " << step.live;
            EXPECT_EQ (log.areas[0], keys);
        }
        else
        {
            EXPECT_TRUE (log.areas.empty() && ! log.all) << "the same values twice repaint once";
        }
    }
}
