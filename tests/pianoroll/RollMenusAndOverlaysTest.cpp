// The roll's loop end, key labels by scale degree, note gradients, toolbar tooltips, hosted
// trigger dialog, navigation drags, edge auto-scroll and the image overlay's animation and panel.
#include "GifWriter.h"
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/view/ScaleDegreeLabel.h"
#include "pianoroll/view/SvgArc.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/view/RollViewSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "modulation/panels/MidiTriggerDialog.h"

using namespace RollTestSupport;

namespace
{
// Tests the roll's controls and overlays by setting their state directly, calling the step that
// uses it or sending made-up mouse events, and reading the state back. Painting comes first
// wherever a control is to be hit, because the roll stores the bounds of its buttons, sliders and
// strips while it paints, and the mouse handlers and hints go by those bounds. A change of size
// needs another paint for the same reason. The fixture provides the roll, its processor and the
// note sequence, and the derived roll class opens up the navigation, image overlay and gradient
// presets.
class MenusRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::navigation;
    using PianoRollEditor::imageOverlay;
    using PianoRollEditor::gradientPresets;
};

class MenusAndOverlays : public ProcessorRollTest<MenusRoll>
{
protected:
    // The image is thrown away. What counts is that painting fills in the bounds the tests then
    // aim at.
    void paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    // The roll is both the event's component and its originator, so positions are in the roll's
    // own coordinates. The position also serves as the mouse-down position, so a drag event built
    // here reports no distance from its start.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, at, now, 1, false };
    }

    // The pitch is fixed at 60, since the callers care only about where the note lies in time. The
    // roll is synced so that it sees the note too.
    int addNote (double start, double length)
    {
        const int id = sequence().addNote (makeNote (60, start, length));
        roll->syncNotesFromModel();
        return id;
    }
};

// juce::String expects a plain char pointer to hold ASCII, so these bytes are passed explicitly as
// UTF-8.
const juce::String flat (juce::CharPointer_UTF8 ("\xe2\x99\xad"));
} // namespace

TEST_F (MenusAndOverlays, theLoopEndFollowsTheLastBarUnlessGhostedOrPlacedByHand)
{
    struct Case { int numerator, denominator; double noteEnd; bool ghosted, manual; double manualBeat; double expected; };
    // Without notes, 3/4 gives four bars of three beats, 12. A note ending at 13 in 4/4 reaches
    // into the fourth bar, so the end is 16. Ghosting switches the loop end off, and a hand-placed
    // end counts only when it lies above 0, so the last case falls back to 16.
    const Case cases[] = {
        { 3, 4, -1.0, false, false, 0.0, 12.0 },
        { 4, 4, 13.0, false, false, 0.0, 16.0 },
        { 4, 4, 13.0, true, false, 0.0, PianoRollEditor::kLoopEndDisabled },
        { 4, 4, 13.0, false, true, 6.5, 6.5 },
        { 4, 4, 13.0, false, true, 0.0, 16.0 },
    };
    for (const auto& c : cases)
    {
        sequence().clearNotes();
        // A note end of -1 leaves the sequence empty. Otherwise the note starts two beats before
        // its end, so that it stops exactly there.
        if (c.noteEnd > 0.0)
            sequence().addNote (makeNote (64, c.noteEnd - 2.0, 2.0));
        roll->syncNotesFromModel();
        roll->gridState.timeSigNumerator = c.numerator;
        roll->gridState.timeSigDenominator = c.denominator;
        roll->playbackState.loopMarkerGhosted = c.ghosted;
        roll->playbackState.loopEndManual = c.manual;
        roll->playbackState.loopEndBeat = c.manualBeat;
        EXPECT_EQ (roll->getLoopEndBeat(), c.expected) << c.numerator << "/" << c.denominator << " " << c.noteEnd;
    }
}

TEST_F (MenusAndOverlays, rowsNamedByScaleDegreeReadFlatsAboveAndSharpsBelow)
{
    // Bit n is set when the note n semitones above the root belongs to the scale: 0xAB5 has bits
    // 0, 2, 4, 5, 7, 9 and 11, and 0x295 has bits 0, 2, 4, 7 and 9.
    constexpr int major = 0xAB5, pentatonic = 0x295;
    struct Case { int note, root, mask; juce::String label; };
    // A note outside the scale is named as the flat of the next scale note above. In the
    // pentatonic, note 65 is 5 semitones up and the next member, at 7, is the fourth, hence flat
    // 4. Note 71 has only the octave above it, hence flat 1. With root 2, note 61 is 11 semitones
    // up, the major seventh degree.
    const Case cases[] = {
        { 60, 0, major, "1" }, { 62, 0, major, "2" }, { 61, 0, major, flat + "2" }, { 66, 0, major, flat + "5" },
        { 71, 0, major, "7" }, { 61, 2, major, "7" }, { 65, 0, pentatonic, flat + "4" }, { 71, 0, pentatonic, flat + "1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scaleDegreeLabel (c.note, c.root, c.mask), c.label) << c.note << " root " << c.root;

    roll->gridState.scaleRoot = 0;
    roll->gridState.showScaleDegrees = true;
    EXPECT_EQ (roll->getKeyLabel (61), flat + "2") << "C major is the first scale";
    roll->noteLook.keyNoteSettings[61].customName = "Snare";
    EXPECT_EQ (roll->getKeyLabel (61), "Snare") << "a custom name wins over the degree";
    roll->gridState.showScaleDegrees = false;
    // Key 62 is used because the custom name of key 61 would win whether degrees are shown or not.
    EXPECT_NE (roll->getKeyLabel (62), "2") << "off, the rows read their note names again";
}

TEST_F (MenusAndOverlays, aNoteGradientTakesOneStopPerSixPixelsBetween8And128Segments)
{
    auto note = makeNote (60, 0.0, 4.0);
    note.pressurePoints = { { 0.0, 0.0 }, { 1.0, 1.0 } };
    note.expressionColourMode = 4;
    // Width divided by 6 gives 5, 10 and 200, which the limits turn into 8, 10 and 128. The
    // gradient has one colour more than it has segments, because both ends need one.
    const std::pair<float, int> widths[] = { { 30.0f, 8 }, { 60.0f, 10 }, { 1200.0f, 128 } };
    for (const auto& [width, segments] : widths)
        EXPECT_EQ (RollViewSteps { *roll }.buildNoteExpressionGradient (note, { 10.0f, 10.0f, width, 20.0f }).getNumColours(), segments + 1) << width;
}

TEST_F (MenusAndOverlays, aNoteGradientTakesItsOwnStopsElseItsPresetElseTheFirstPresetElseTheFallback)
{
    auto note = makeNote (60, 0.0, 4.0);
    note.expressionColourMode = 1;
    note.velocity = 127;
    // The lambda holds the note by reference, so the changes made to it below take effect at the
    // next call.
    const auto colour = [&] { return RollViewSteps { *roll }.buildNoteExpressionGradient (note, { 10.0f, 10.0f, 40.0f, 20.0f }).getColour (0); };
    auto& presets = roll->gradientPresets;
    ASSERT_GE (presets.size(), 2u);
    // Velocity 127 reads as 1, the far end of the gradient, so the expected colour is the preset's
    // last stop.
    const auto top = [&presets] (size_t i) { return juce::Colour (presets[i].stops.back().colour); };

    note.expressionGradient = 1;
    EXPECT_EQ (colour(), top (1));
    // The list's size is the first index past its end, so this covers the boundary as well as a
    // far value and a negative one.
    for (const int beyond : { (int) presets.size(), 99, -1 })
    {
        note.expressionGradient = beyond;
        EXPECT_EQ (colour(), top (0)) << "preset " << beyond << " is not in the list: the first one serves";
    }
    note.gradientStops = { { 0.0f, 0xFF000000 }, { 1.0f, 0xFF0000FF } };
    EXPECT_EQ (colour(), juce::Colour (0xFF0000FFu)) << "the note's own stops win";

    note.gradientStops.clear();
    // This is a reference to the roll's own list, so clearing it leaves the roll without presets.
    // The note's own stops are emptied first, since they would win over the fallback.
    presets.clear();
    EXPECT_EQ (colour(), juce::Colour (0xFF22C55Eu)) << "without presets: the fallback's green at 1";
    note.velocity = 0;
    EXPECT_EQ (colour(), juce::Colours::white) << "and its white at 0";
}

TEST_F (MenusAndOverlays, aLaneColouredNoteFollowsTheFirstRenderedSpanElseTheLanesPointsElseTheMiddle)
{
    auto note = makeNote (60, 0.0, 1.0);
    note.expressionColourMode = 7;
    // Black to white turns the value into a grey level, so the red channel divided by 255 gives
    // back the value the gradient was built from.
    note.gradientStops = { { 0.0f, 0xFF000000u }, { 1.0f, 0xFFFFFFFFu } };
    const auto grey = [&]
    {
        const auto c = RollViewSteps { *roll }.buildNoteExpressionGradient (note, { 10.0f, 10.0f, 60.0f, 20.0f }).getColour (0);
        return c.getRed() / 255.0;
    };
    // Changes a lane in place and then lets the sequence do its housekeeping. The id must belong
    // to a lane in the sequence.
    const auto edit = [this] (int id, const std::function<void (CCLane&)>& change)
    {
        change (*sequence().editCCLane (id));
        sequence().housekeep();
    };

    // A lane flat at 0.2 whose first span has no rendered points and whose second, far from the
    // note, is rendered at 0.9: the note takes the rendered points.
    const int spans = sequence().addCCLane (1, "Mod");
    // The points lie at 0.2, so a result of 0.9 can only have come from the rendered span.
    sequence().insertCCLanePoint (spans, 0.0, 0.2);
    sequence().insertCCLanePoint (spans, 8.0, 0.2);
    edit (spans, [] (CCLane& lane)
    {
        LfoSpan bare;
        bare.t0 = 1.0;
        bare.t1 = 2.0;
        LfoSpan rendered;
        rendered.t0 = 4.0;
        rendered.t1 = 6.0;
        rendered.renderedPoints = { { 4.0, 0.9 }, { 6.0, 0.9 } };
        lane.lfoSpans = { bare, rendered };
    });

    // A lane without points or spans, its default value 0.8: the middle.
    const int empty = sequence().addCCLane (7, "Volume");
    edit (empty, [] (CCLane& lane) { lane.defaultValue = 0.8; });

    struct Case { int lane; double value; const char* why; };
    for (const auto& c : { Case { spans, 0.9, "the first span with rendered points stands for the lane" },
                           Case { empty, 0.5, "a lane without points is the middle, not its default" },
                           Case { 9999, 0.5, "no such lane" } })
    {
        note.exprCCLane = c.lane;
        // Colours have 8 bits per channel, so 0.5 comes back as 127 or 128 out of 255. The
        // tolerance allows for one such step.
        EXPECT_NEAR (grey(), c.value, 1.0 / 255.0 + 1e-9) << c.why;
    }
}

TEST_F (MenusAndOverlays, theTriggerDialogsGlobalEndFollowsTheNotesNotTheRollsLoopMarker)
{
    // The roll's loop marker sits at 12; the notes end at 13, so a cue on Loop End from beat 0
    // covers four bars (E = 16) and its LOOP BACK menu offers "1 Bar from End" at 12.
    roll->playbackState.loopMarkerGhosted = false;
    roll->playbackState.loopEndManual = true;
    roll->playbackState.loopEndBeat = 12.0;
    ASSERT_DOUBLE_EQ (roll->getLoopEndBeat(), 12.0);
    addNote (9.0, 4.0);

    RollPanelCommands { *roll }.toggleTriggerDialog();
    auto* dialog = roll->toolbarState->cueEditor;
    ASSERT_NE (dialog, nullptr);
    ASSERT_EQ (dialog->cues.size(), 1u) << "an empty list opens with the default cue";
    EXPECT_LT (dialog->cues[0].endBeat, 0.0) << "the default cue ends at Loop End";

    const double end = dialog->loopBackPhraseEnd (0);
    // Had the dialog taken the roll's marker at 12 as the end, this would be 12, and one bar
    // before it would be 8 instead of the 12 expected below.
    EXPECT_DOUBLE_EQ (end, 16.0);
    dialog->applyLoopBackMenuResult (0, 51, end);
    EXPECT_DOUBLE_EQ (dialog->cues[0].loopBack, 12.0);

    // The second toggle closes the dialog, so the local pointer must not be used after this.
    RollPanelCommands { *roll }.toggleTriggerDialog();
    EXPECT_EQ (roll->toolbarState->cueEditor, nullptr);
}

TEST_F (MenusAndOverlays, toolbarControlsShowTheirTooltipsAndTheSpaceSwitchOnlyInsideAHost)
{
    paint();
    // A reference to the roll's stored bounds. The changes of mode, snapping and scale below need
    // no repaint, because the hint text is made from the current state when it is asked for.
    const auto& strip = roll->toolbarState->playbackStripBounds;
    ASSERT_FALSE (strip.autoButton.isEmpty());
    EXPECT_FALSE (strip.spacePill.isEmpty()) << "inside a host the Space switch shows where it fits";
    EXPECT_EQ (RollPaintCommands { *roll }.toolbarHintAt (strip.autoButton.getCentre()), "Auto Mode  |  Playback follows DAW transport automatically");
    EXPECT_EQ (RollPaintCommands { *roll }.toolbarHintAt (strip.gearButton.getCentre()), "Playback Settings  |  Configure start bar and loop count");
    roll->playbackState.playbackMode = 1;
    EXPECT_EQ (RollPaintCommands { *roll }.toolbarHintAt (strip.gearButton.getCentre()), "Configure Triggers  |  Set up MIDI note cues for trigger mode");
    roll->gridState.timeSnap = roll->gridState.pitchSnap = false;
    EXPECT_EQ (RollPaintCommands { *roll }.toolbarHintAt (strip.snappingButtonBounds.getCentre()), "Snapping  (Off)  |  Click to configure");
    roll->gridState.scaleHighlight = false;
    EXPECT_EQ (RollPaintCommands { *roll }.toolbarHintAt (strip.scaleButton.getCentre()), "Scale Highlight  (Off)  |  Click to turn on and configure");
    EXPECT_EQ (RollPaintCommands { *roll }.toolbarHintAt ({ 15.0f, 26.0f }), "Grid settings  |  Current: Quad (1/4)");

    // The bounds still describe the old width until the roll is painted again.
    roll->setSize (700, kDefaultRollHeight);
    paint();
    EXPECT_TRUE (roll->toolbarState->playbackStripBounds.spacePill.isEmpty()) << "too close to the tool buttons, the Space switch goes";
    EXPECT_FALSE (roll->toolbarState->playbackStripBounds.autoButton.isEmpty()) << "the playback group stays";
}

TEST_F (MenusAndOverlays, aNavigationEdgeDragToTwoBeatsOrLessChangesNothing)
{
    paint();
    const auto strip = roll->navigation->navigationStripBounds;
    ASSERT_FALSE (strip.isEmpty());
    const float timeline = (float) roll->viewModel.timelineBeats;
    roll->viewModel.scrollBeat = 0.0f;
    const float zoom = roll->viewModel.horizontalZoom;
    // Maps a beat of the whole timeline to an x on the strip, whose full width stands for the
    // timeline.
    const auto xOfTimelineBeat = [&] (float beat) { return strip.getX() + beat / timeline * strip.getWidth(); };

    // The drag is put in progress by hand, as if the right edge of the visible range had been
    // pressed.
    roll->navigation->navDraggingEdge = true;
    roll->navigation->navEdge = 2;
    // A refused drag still returns true, because the event belongs to the gesture in progress.
    EXPECT_TRUE (roll->navigation->navigationMouseDrag (event ({ xOfTimelineBeat (1.9f), strip.getCentreY() })));
    EXPECT_EQ (roll->viewModel.horizontalZoom, zoom) << "a span of 2 beats or less is refused";
    roll->navigation->navigationMouseDrag (event ({ xOfTimelineBeat (8.0f), strip.getCentreY() }));
    // The zoom is the timeline's length divided by the visible span, here 0 to 8 beats.
    EXPECT_NEAR (roll->viewModel.horizontalZoom, timeline / 8.0f, 0.05f);
    EXPECT_TRUE (roll->navigation->endNavigationGesture());
    // The first call ended the gesture, so the second finds none to end.
    EXPECT_FALSE (roll->navigation->endNavigationGesture());
}

TEST_F (MenusAndOverlays, aDragThirtyPixelsIntoTheLeftEdgeBandScrolls0_0875BeatsPerEvent)
{
    const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();
    roll->viewModel.horizontalZoom = 8.0f;
    roll->viewModel.scrollBeat = 10.0f;
    // The vertical centre keeps the top and bottom edges out of play, and starting at beat 10
    // leaves room to scroll left without reaching the limit at 0.
    RollMouseHandlers { *roll }.autoScrollNearEdges (grid.getX() + 30.0f, grid.getCentreY());
    EXPECT_NEAR (roll->viewModel.scrollBeat, 10.0f - 0.0875f, 1e-5f);
}

TEST_F (MenusAndOverlays, aGifShowsEachFrameForItsDelayWithZeroReadAsATenthOfASecond)
{
    const std::vector<juce::uint32> palette { 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
    const auto file = juce::File::createTempFile (".gif");
    // GIF delays are given in hundredths of a second, so 5 and 20 mean 50 and 200 ms, and the 0 of
    // the first frame is shown for 100 ms.
    const auto gif = GifWriter (2, 2, palette).control (0, 1).image (0, 0, 2, 2, { 1, 1, 1, 1 })
                         .control (5, 1).image (0, 0, 2, 2, { 2, 2, 2, 2 })
                         .control (20, 1).image (0, 0, 2, 2, { 3, 3, 3, 3 }).finish();
    ASSERT_TRUE (file.replaceWithData (gif.data(), gif.size()));
    juce::uint32 clock = 5000;
    // The roll reads this local variable as its clock, so time moves only when the test adds to
    // it.
    roll->setTickClocks ({ [&clock] { return clock; }, {}, {} });
    roll->filesDropped ({ file.getFullPathName() }, 300, 300);
    // The drop has already decoded the frames into memory, so the file is no longer needed.
    file.deleteFile();
    ASSERT_EQ (roll->imageOverlay->overlayFrames.size(), 3u);
    // Lines the last tick up with the clock, so that the first frame's time starts to count from
    // here.
    roll->imageOverlay->overlayLastTickMs = clock;

    // 10 ms ticks: each frame's time on screen, from the tick it appeared to the tick it went.
    std::vector<int> shown;
    int since = 0, frame = 0;
    // The three frames take 350 ms, which is 35 ticks. The bound of 40 ends the loop even if the
    // animation never moves on.
    for (int tick = 0; tick < 40 && shown.size() < 3; ++tick)
    {
        clock += 10;
        since += 10;
        roll->advanceOverlayAnimation();
        // The third change is the return from the last frame to the first, which completes the
        // last frame's time.
        if (roll->imageOverlay->overlayFrameIndex != frame)
        {
            shown.push_back (since);
            since = 0;
            frame = roll->imageOverlay->overlayFrameIndex;
        }
    }
    EXPECT_EQ (shown, (std::vector<int> { 100, 50, 200 }));
}

TEST_F (MenusAndOverlays, theImagePanelsSlidersLockAndClearActOnTheOverlay)
{
    roll->imageOverlay->overlayImage = juce::Image (juce::Image::ARGB, 40, 20, true);
    roll->imageOverlay->overlayShown = true;
    paint();
    const auto scaleW = roll->imageOverlay->overlaySliderBounds[3];
    ASSERT_FALSE (scaleW.isEmpty());
    ASSERT_TRUE (roll->imageOverlay->overlayAspectLocked);

    // This slider runs from 0.1 to 10, a span of 9.9, so 2.5 lies (2.5 - 0.1) / 9.9, about 0.24,
    // of the way along it. The press alone sets the value, without a drag.
    const float at = (2.5f - 0.1f) / 9.9f;
    roll->mouseDown (event ({ scaleW.getX() + at * scaleW.getWidth(), scaleW.getCentreY() }));
    roll->mouseUp (event ({ scaleW.getX() + at * scaleW.getWidth(), scaleW.getCentreY() }));
    EXPECT_NEAR (roll->imageOverlay->overlayScaleW, 2.5f, 1e-4f);
    EXPECT_EQ (roll->imageOverlay->overlayScaleH, roll->imageOverlay->overlayScaleW) << "locked, the height follows";

    const auto positionY = roll->imageOverlay->overlaySliderBounds[2];
    roll->mouseDown (event ({ positionY.getX() - 1.0f + 1.0f, positionY.getCentreY() }));
    // The pointer is 50 pixels past the slider's end, and the value stops at the slider's maximum
    // of 147.
    roll->mouseDrag (event ({ positionY.getRight() + 50.0f, positionY.getCentreY() }));
    roll->mouseUp (event ({ positionY.getRight() + 50.0f, positionY.getCentreY() }));
    EXPECT_FLOAT_EQ (roll->imageOverlay->overlayPitch, 147.0f);

    // The panel gone under a drag (its bounds emptied): the slider keeps its value.
    roll->mouseDown (event ({ positionY.getCentreX(), positionY.getCentreY() }));
    // Read after the press, which has itself already moved the value to the middle of the slider.
    const float kept = roll->imageOverlay->overlayPitch;
    roll->imageOverlay->overlaySliderBounds.fill ({});
    roll->mouseDrag (event ({ positionY.getX() + 2.0f, positionY.getCentreY() }));
    roll->mouseUp (event ({ positionY.getX() + 2.0f, positionY.getCentreY() }));
    EXPECT_FLOAT_EQ (roll->imageOverlay->overlayPitch, kept);
    // Painting gives the panel its bounds again, which the Clear button below needs.
    paint();

    // The centre is copied before the press, because clearing empties the button's bounds.
    const auto clear = roll->imageOverlay->overlayClearBounds.getCentre();
    roll->mouseDown (event (clear));
    EXPECT_FALSE (roll->imageOverlay->overlayShown);
    EXPECT_TRUE (roll->imageOverlay->overlayClearBounds.isEmpty()) << "the next press there reaches the roll";
}

TEST_F (MenusAndOverlays, aNewCueTakesTheRulerRangeElseTheSelectedNotes)
{
    roll->toolbarState->timeRangeShown = true;
    roll->toolbarState->timeRangeStart = 4.0;
    roll->toolbarState->timeRangeEnd = 8.0;
    EXPECT_EQ (RollCoreSteps { *roll }.getRangeForNewCue(), std::make_pair (4.0, 8.0));
    // The start and end still hold 4 and 8, so it is the flag alone that hands over to the
    // selection.
    roll->toolbarState->timeRangeShown = false;
    roll->noteSelection.selectedNoteIds = { addNote (2.0, 1.0), addNote (4.5, 1.0) };
    // The range runs from the earliest start, 2, to the latest end, 4.5 + 1 = 5.5.
    EXPECT_EQ (RollCoreSteps { *roll }.getRangeForNewCue(), std::make_pair (2.0, 5.5));
    roll->noteSelection.selectedNoteIds.clear();
    EXPECT_EQ (RollCoreSteps { *roll }.getRangeForNewCue(), std::make_pair (-1.0, -1.0));
}

TEST(ToolbarGlyphs, anArcBetweenTwoPointsOfACircleStaysOnThatCircleTheShortWay)
{
    // The gear's teeth are arcs from one point of a circle around (12, 12) to the next: each must
    // stay within the circle, however far round the next point lies, in either direction.
    struct Case { float fromDegrees, toDegrees; bool sweep; };
    // A true sweep goes towards larger angles. The pair 350 and 10 crosses the zero angle both
    // ways, and 170 degrees comes close to the half circle where short and long way meet.
    const Case cases[] = { { 0.0f, 30.0f, true }, { 30.0f, 0.0f, false }, { 0.0f, 170.0f, true }, { 350.0f, 10.0f, true }, { 10.0f, 350.0f, false } };
    const float radius = 10.0f;
    const auto at = [radius] (float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        return juce::Point<float> (12.0f + radius * std::cos (a), 12.0f + radius * std::sin (a));
    };

    for (const auto& c : cases)
    {
        juce::Path path;
        // The arc continues from the path's current point, so a subpath has to be started first.
        path.startNewSubPath (at (c.fromDegrees));
        addSvgArcTo (path, at (c.toDegrees), radius, c.sweep);
        const auto bounds = path.getBounds();
        // The circle around (12, 12) with radius 10 fills the square from 2 to 22. An arc drawn
        // around another centre would bulge out of it.
        EXPECT_TRUE (juce::Rectangle<float> (2.0f, 2.0f, 20.0f, 20.0f).expanded (0.05f).contains (bounds))
            << c.fromDegrees << " -> " << c.toDegrees << ": " << bounds.toString();
        // Half the circle is about 31.4 long. A 30 degree arc taken the long way round would
        // measure about 57.6.
        EXPECT_LT (path.getLength(), juce::MathConstants<float>::pi * radius + 0.1f) << "the short way round";
        EXPECT_LT (path.getCurrentPosition().getDistanceFrom (at (c.toDegrees)), 0.01f);
    }
}

TEST_F (MenusAndOverlays, theFloatingNavigationPanelResizesOnlyBetween200By120And800By500)
{
    roll->viewModel.navigationFloating = true;
    roll->navigation->navigationPanelBounds = { 100.0f, 100.0f, 360.0f, 240.0f };
    paint();
    // Read back after painting, so that the corner is taken from the bounds the roll actually
    // uses.
    const auto panel = roll->navigation->navigationPanelBounds;
    const juce::Point<float> corner (panel.getRight() - 3.0f, panel.getBottom() - 3.0f);

    struct Case { float dx, dy, width, height; };
    // The panel starts at 360 by 240, so a drag by 40 and -20 gives 400 by 220, while the two
    // large drags end at the limits.
    for (const auto& c : { Case { -1000.0f, -1000.0f, 200.0f, 120.0f }, Case { 1000.0f, 1000.0f, 800.0f, 500.0f }, Case { 40.0f, -20.0f, 400.0f, 220.0f } })
    {
        // Restores the starting bounds, since the previous pass has moved the corner that is
        // pressed next.
        roll->navigation->navigationPanelBounds = panel;
        roll->mouseDown (event (corner));
        roll->mouseDrag (event (corner + juce::Point<float> (c.dx, c.dy)));
        EXPECT_EQ (roll->navigation->navigationPanelBounds.getWidth(), c.width) << c.dx;
        EXPECT_EQ (roll->navigation->navigationPanelBounds.getHeight(), c.height) << c.dy;
        roll->mouseUp (event (corner + juce::Point<float> (c.dx, c.dy), {}));
        EXPECT_FALSE (roll->navigation->endNavigationGesture()) << "the release ended the resize";
    }
}

TEST_F (MenusAndOverlays, theDockedStripsScrollButtonsStepFourBeatsAndLightUnderThePointer)
{
    roll->viewModel.horizontalZoom = 4.0f;
    roll->viewModel.scrollBeat = 10.0f;
    paint();
    const auto left = roll->navigation->navigationScrollLeftBounds.getCentre();
    const auto right = roll->navigation->navigationScrollRightBounds.getCentre();
    ASSERT_FALSE (roll->navigation->navigationScrollLeftBounds.isEmpty());

    // The presses build on each other: 10 goes to 6 and back to 10. From 2 a step left would reach
    // -2, which is held at 0.
    roll->mouseDown (event (left));
    roll->mouseUp (event (left, {}));
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 6.0f);
    roll->mouseDown (event (right));
    roll->mouseUp (event (right, {}));
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 10.0f);
    roll->viewModel.scrollBeat = 2.0f;
    roll->mouseDown (event (left));
    roll->mouseUp (event (left, {}));
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f) << "the view stays within its scroll limit";

    // Moves carry no mouse button. The hover value is 1 over the right button, -1 over the left
    // one and 0 away from both.
    roll->mouseMove (event (right, {}));
    EXPECT_EQ (roll->navigation->navHoverButton, 1);
    roll->mouseMove (event (left, {}));
    EXPECT_EQ (roll->navigation->navHoverButton, -1);
    roll->mouseMove (event ({ (float) roll->getWidth() / 2.0f, (float) roll->getHeight() / 2.0f }, {}));
    EXPECT_EQ (roll->navigation->navHoverButton, 0);
}
