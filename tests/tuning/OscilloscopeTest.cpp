// The Visualizer window on a real processor's rings: the ring copy, the Wave time base of each
// source, the Follow decay, LEARN, the groove dots, the mouse (tabs, lock, resize, drag, orbit,
// picker) and the menu.
#include "tuning/panels/Oscilloscope.h"

#include "dialogs/ToolDialogTestSupport.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"
#include "tuning/panels/TraceRaster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Puts an Oscilloscope on a real processor inside a 1200 by 700 parent, at a scale of 100% so that
// the pixel values in the tests hold. Tests set its fields directly and call tick() and
// paintOnce() themselves, in the order a frame would need.
struct OscilloscopeFixture : RedirectedFolders
{
    void SetUp() override
    {
        // The folders are redirected before the processor is built, so whatever it reads or writes
        // while starting already goes to the redirected place.
        RedirectedFolders::SetUp();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        scope = std::make_unique<Oscilloscope> (*processor);
        // Time comes from clockMs, so a fade moves on only when a test advances that number.
        scope->nowMs = [this] { return clockMs; };
        parent.setSize (1200, 700);
        parent.addAndMakeVisible (*scope);
        scope->setBounds (100, 100, 420, 220);
    }

    void TearDown() override
    {
        // The window was built on a reference to the processor and has to go first; the folders
        // are restored last, after the processor is gone.
        scope.reset();
        processor.reset();
        RedirectedFolders::TearDown();
    }

    // Writes the same sine to both channels, as if sampled at 44.1 kHz. The phase starts at zero
    // on each call, so two calls in a row do not join smoothly.
    void feedSine (double hz, int count, float level = 0.5f)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto v = level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0);
            processor->visualizer.scopeRingLeft.pushVisualizerSample (v);
            processor->visualizer.scopeRingRight.pushVisualizerSample (v);
        }
    }

    // Tests that click on a control paint before they read its bounds, and paint again after a
    // click that changes what is shown.
    void paintOnce() { paintInto (*scope); }
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        scope->mouseDown (mouseEventAt (*scope, at, mods));
    }
    void drag (juce::Point<float> at) { scope->mouseDrag (mouseEventAt (*scope, at)); }
    void release (juce::Point<float> at) { scope->mouseUp (mouseEventAt (*scope, at)); }

    ScopedUiScale scale { 100 };
    double clockMs = 1000.0;
    juce::Component parent;
    std::unique_ptr<GlimmerodeAudioProcessor> processor;
    std::unique_ptr<Oscilloscope> scope;
};
} // namespace

TEST_F (OscilloscopeFixture, theRingIsCopiedOldestFirstWithTheNewestLast)
{
    // Five values more than the ring holds are written, so 0 to 4 are overwritten and 5 is the
    // oldest one left.
    for (int i = 0; i < Oscilloscope::kRingSize + 5; ++i)
        processor->visualizer.scopeRingLeft.pushVisualizerSample ((float) i);
    std::vector<float> copy (Oscilloscope::kRingSize);
    EXPECT_EQ (Oscilloscope::copyScopeRingBuffer (processor->visualizer.scopeRingLeft, copy.data()), Oscilloscope::kRingSize);
    EXPECT_EQ (copy.front(), 5.0f);
    EXPECT_EQ (copy.back(), (float) (Oscilloscope::kRingSize + 4));
}

TEST_F (OscilloscopeFixture, aLockedA4ShowsThreePeriodsFromARisingCrossing)
{
    feedSine (440.0, 20000);
    scope->frequencySource = Oscilloscope::midi;
    scope->setLockedNoteId (3);
    scope->setLockedFrequency (440.0f);
    scope->tick();

    EXPECT_EQ (scope->waveLength, 300.0f);   // P = 100 samples at 44.1 kHz
    // The window of three periods is 300 samples long and its start may slide by one period of
    // 100. q is the earliest start for which both still end at the last index, so the crossing has
    // to lie between q and q + 100.
    const auto q = Oscilloscope::kRingSize - 1 - 100 - 300;
    EXPECT_GE (scope->waveStart, (float) q);
    EXPECT_LE (scope->waveStart, (float) (q + 100));
    // A zero crossing of this sine falls between two samples; a whole number here would mean the
    // start had been rounded to a sample instead of interpolated.
    EXPECT_NE (scope->waveStart, std::floor (scope->waveStart));
    const auto i = (size_t) scope->waveStart;
    EXPECT_LT (scope->leftSamples[i], scope->leftSamples[i + 1]) << "the signal rises at the window's start";
}

TEST_F (OscilloscopeFixture, eachSourceSetsItsWindow)
{
    // Lengths and starts are in samples. At 120 bpm a beat is 22050 samples, so 5512.5 is a
    // quarter of it. At 10 bpm the same division would need 66150 and is held at 8192. The snap
    // start is counted back by the whole part of the length, 5512. Follow and midi without a
    // frequency fall back to 8192 samples but start one sample earlier than snap does at that
    // length.
    struct Case { int source; int division; double bpm; float length; float start; };
    const Case cases[] {
        { Oscilloscope::snap, 0, 120.0, 5512.5f, (float) (16384 - 5512) },
        { Oscilloscope::snap, 1, 120.0, 8192.0f, 8192.0f },
        { Oscilloscope::snap, 0, 10.0, 8192.0f, 8192.0f },
        { Oscilloscope::free, 0, 120.0, 4096.0f, 12288.0f },
        { Oscilloscope::follow, 0, 120.0, 8192.0f, 16383.0f - 8192.0f },   // no note sounds
        { Oscilloscope::midi, 0, 120.0, 8192.0f, 16383.0f - 8192.0f },     // nothing locked
    };
    for (const auto& c : cases)
    {
        // One window serves all the cases, so each sets source, division and tempo anew before the
        // tick that computes the window.
        scope->frequencySource = c.source;
        scope->snapDivision = c.division;
        scope->bpm = c.bpm;
        scope->tick();
        EXPECT_EQ (scope->waveLength, c.length) << "source " << c.source;
        EXPECT_EQ (scope->waveStart, c.start) << "source " << c.source;
    }
}

TEST_F (OscilloscopeFixture, theFollowFrequencyFadesBelowTwentyHertzAfterSeventySixTicks)
{
    scope->frequencySource = Oscilloscope::follow;
    scope->followFrequency = 440.0f;
    int ticks = 0;
    // The bound on the ticks ends the loop if the frequency stops falling, so a broken decay fails
    // the count below instead of hanging the test.
    while (scope->followFrequency > 20.0f && ticks < 1000)
    {
        scope->tick();
        ++ticks;
    }
    // Both counts fit a factor of 0.96 per tick: 440 Hz is at about 20.6 after 75 ticks and 19.8
    // after 76, then at about 14.9 after 83.
    EXPECT_EQ (ticks, 76);
    // A frequency at or below 20 Hz no longer sets the window; the length is the same as with no
    // note sounding.
    EXPECT_EQ (scope->waveLength, 8192.0f);
    while (scope->followFrequency > 0.0f && ticks < 1000)
    {
        scope->tick();
        ++ticks;
    }
    EXPECT_EQ (ticks, 83);   // below 15 Hz it is dropped
}

TEST_F (OscilloscopeFixture, learnWaitsForATargetThenLocksToIt)
{
    // A pair of -1 stands for no note to learn. The callback captures it by reference, so the test
    // can let a note appear between two ticks.
    std::pair<int, int> target { -1, -1 };
    scope->getLearnTarget = [&target] { return target; };
    paintOnce();
    press (scope->sourcePillBounds[Oscilloscope::midi].getCentre());
    paintOnce();
    press (scope->learnButtonBounds.getCentre());
    EXPECT_TRUE (scope->learnArmed);

    scope->tick();
    // A tick without a target must leave LEARN armed, or the user would have to press it again for
    // each attempt.
    EXPECT_TRUE (scope->learnArmed);

    target = { 7, 69 };
    scope->tick();
    EXPECT_FALSE (scope->learnArmed);
    EXPECT_EQ (scope->lockedNoteId, 7);
    EXPECT_EQ (scope->lockedNoteNumber, 69);
    // Note number 69 is A4, so the lock derives 440 Hz from the number that came with the target.
    EXPECT_FLOAT_EQ (scope->lockedFrequency, 440.0f);
    EXPECT_EQ (scope->frequencySource, Oscilloscope::midi);
}

TEST_F (OscilloscopeFixture, grooveDotsArriveAsThePlayHeadPassesAndFade)
{
    double beat = 1.0;
    std::vector<std::pair<double, double>> asked;
    scope->getPlayheadBeat = [&beat] { return beat; };
    scope->getGrooveHits = [&asked] (double from, double to)
    {
        asked.push_back ({ from, to });
        return std::vector<Oscilloscope::GrooveHit> { { 0.5f, 1.0f } };
    };
    scope->viewMode = Oscilloscope::groove;

    scope->tick();
    ASSERT_EQ (asked.size(), 1u);
    // The first poll has no earlier position to start from, so it looks back 0.02 beat from the
    // play head at 1.0; a hit exactly under the play head is not missed.
    EXPECT_DOUBLE_EQ (asked[0].first, 0.98);
    ASSERT_EQ (scope->grooveDots.size(), 1u);
    EXPECT_NEAR (scope->grooveDots[0].cosAngle, -1.0f, 1e-6f);   // half a beat: the top

    scope->tick();   // the play head stands: nothing asked
    EXPECT_EQ (asked.size(), 1u);

    beat = 0.5;      // looped back: polled again from just before the new position
    scope->tick();
    // The play head jumped from 1.0 to 0.5. A range from the old position would run backwards, so
    // the poll starts afresh at 0.5 - 0.02 = 0.48.
    EXPECT_DOUBLE_EQ (asked.back().first, 0.48);

    scope->grooveFadeSeconds = 0.15f;
    // The fade lasts 150 ms and the clock moves 151 ms past the dots' arrival. The play head
    // stands still meanwhile, so no new dot hides the removal.
    clockMs += 151.0;
    scope->tick();
    EXPECT_TRUE (scope->grooveDots.empty());

    scope->grooveFadeSeconds = 4.0f;
    // A single poll now returns 200 hits; the list must stop at kMaxGrooveDots however many arrive
    // together.
    scope->getGrooveHits = [] (double, double) { return std::vector<Oscilloscope::GrooveHit> (200); };
    beat = 2.0;
    scope->tick();
    EXPECT_EQ (scope->grooveDots.size(), (size_t) Oscilloscope::kMaxGrooveDots);
}

TEST_F (OscilloscopeFixture, theMenuLocksHidesAndClosesAndALockedWindowPassesClicksOn)
{
    // Plays the part of the piano roll: it is the window's parent and notes where a passed-on
    // click arrives, in its own coordinates.
    struct Recorder : juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override { pressed = e.position; ++downs; }
        juce::Point<float> pressed;
        int downs = 0;
    } roll;
    roll.setSize (1200, 700);
    // Adding the window here takes it out of the fixture's parent, since a JUCE component has one
    // parent at a time.
    roll.addAndMakeVisible (*scope);
    int closes = 0;
    scope->onCloseRequested = [&closes] { ++closes; };

    auto texts = [this]
    {
        juce::StringArray result;
        const auto menu = scope->buildMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                result.add (it.getItem().text);
        return result;
    };
    EXPECT_EQ (texts(), (juce::StringArray { "Lock", "Hide Controls", "Close" }));

    scope->handleMenuResult (Oscilloscope::menuLock);
    scope->handleMenuResult (Oscilloscope::menuControls);
    EXPECT_EQ (texts(), (juce::StringArray { "Unlock", "Show Controls", "Close" }));
    EXPECT_FALSE (scope->isOpaque());

    press ({ 50.0f, 60.0f });
    EXPECT_EQ (roll.downs, 1);
    // The window sits at (100, 100), so a click at (50, 60) inside it has to reach the parent as
    // (150, 160).
    EXPECT_EQ (roll.pressed, juce::Point<float> (150.0f, 160.0f));

    // A JUCE popup menu returns 0 when it is dismissed without a choice, and 42 belongs to no item
    // here; neither may count as a close.
    scope->handleMenuResult (0);
    scope->handleMenuResult (42);
    scope->handleMenuResult (Oscilloscope::menuClose);
    EXPECT_EQ (closes, 1);
    // The roll is local and dies before the fixture's window, so the window is detached first.
    roll.removeChildComponent (scope.get());
}

TEST_F (OscilloscopeFixture, resizeAndDragKeepTheWindowInsideTheRoll)
{
    paintOnce();
    const auto grip = scope->resizeGripBounds.getCentre();
    press (grip);
    EXPECT_TRUE (scope->resizing);
    drag (grip - juce::Point<float> (1000.0f, 1000.0f));
    // Pulling the grip far up and left stops at the smallest size, 200 by 120, with the top left
    // corner where it was.
    EXPECT_EQ (scope->getBounds(), juce::Rectangle<int> (100, 100, 200, 120));
    drag (grip + juce::Point<float> (5000.0f, 5000.0f));
    // Pulled far beyond the roll, the window takes the roll's full size, and its corner moves from
    // (100, 100) to the origin so that it fits.
    EXPECT_EQ (scope->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));
    release (grip);

    scope->setBounds (100, 100, 420, 220);
    paintOnce();
    press ({ 200.0f, 100.0f });   // inside the plot of the Wave view: a window drag
    EXPECT_TRUE (scope->draggingWindow);
    drag ({ 5000.0f, -3000.0f });
    // The drag is clamped on both axes: x stops at 1200 - 420 = 780, where the right edges meet,
    // and y stops at 0.
    EXPECT_EQ (scope->getPosition(), juce::Point<int> (1200 - 420, 0));
    release ({ 0.0f, 0.0f });
    EXPECT_FALSE (scope->draggingWindow);
}

TEST_F (OscilloscopeFixture, tabsOrbitAndPicker)
{
    paintOnce();
    press (scope->tabBounds[Oscilloscope::xyz].getCentre());
    EXPECT_EQ (scope->viewMode, Oscilloscope::xyz);
    paintOnce();

    const auto centre = scope->plotBounds.getCentre();
    press (centre);
    EXPECT_TRUE (scope->orbiting);
    drag (centre.translated (100.0f, 1000.0f));
    // The pitch is clamped at 1.4, which the 1000 pixel drag runs into. The yaw is not at a limit
    // and shows the rate: 100 pixels give 0.8, or 0.008 per pixel.
    EXPECT_FLOAT_EQ (scope->orbitPitch, 1.4f);
    EXPECT_FLOAT_EQ (scope->orbitYaw, 0.8f);
    release (centre);
    scope->mouseDoubleClick (mouseEventAt (*scope, centre));
    // A double click restores the resting view, which has a slight pitch of 0.35 and no yaw.
    EXPECT_FLOAT_EQ (scope->orbitPitch, 0.35f);
    EXPECT_FLOAT_EQ (scope->orbitYaw, 0.0f);

    press (scope->swatchBounds.getCentre());
    EXPECT_TRUE (scope->pickerOpen);
    paintOnce();
    // One pixel inside the corner, because a JUCE rectangle does not contain its own right edge.
    // The press alone switches to the custom colour, before any release.
    press (scope->pickerSvBounds.getTopRight().translated (-1.0f, 1.0f));
    EXPECT_TRUE (scope->useCustomColour);
    release ({});
    press (scope->resetBounds.getCentre());
    EXPECT_FALSE (scope->useCustomColour);
    // Reset does two things at once: it drops the custom colour and closes the picker.
    EXPECT_FALSE (scope->pickerOpen);
}

TEST_F (OscilloscopeFixture, everyViewPaintsWithControlsShownAndHidden)
{
    feedSine (220.0, 20000);
    for (const auto hidden : { false, true })
        for (int view = 0; view < 4; ++view)
        {
            scope->viewMode = view;
            scope->setControlsHidden (hidden);
            scope->tick();
            // Only the passes with the controls shown hand over a name for each view.
            const auto image = paintInto (*scope, hidden ? juce::String() : "visualizer-view-" + juce::String (view));
            EXPECT_EQ (image.getWidth(), 420);
        }
}

TEST_F (OscilloscopeFixture, aTrailFadesToNothingOnceTheSignalStops)
{
    feedSine (220.0, 20000);
    for (const auto view : { Oscilloscope::xy, Oscilloscope::xyz })
    {
        scope->viewMode = view;
        // Drops the trail of the previous view, so each view is judged by its own four frames.
        scope->trailImage = {};
        scope->persist = 0.9f;
        auto clear = [this]
        {
            const juce::Image::BitmapData pixels (scope->trailImage, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    if (*reinterpret_cast<const std::uint32_t*> (pixels.getPixelPointer (x, y)) != 0)
                        return false;
            return true;
        };

        // A figure that changes shape and place from frame to frame.
        for (int i = 0; i < 4; ++i)
        {
            scope->offsetMs = 1.5f * (float) i;
            scope->orbitYaw += 0.7f;
            scope->tick();
            paintOnce();
        }
        // The check below opens the image's pixels, so the test stops here if painting made no
        // trail.
        ASSERT_TRUE (scope->trailImage.isValid());
        EXPECT_FALSE (clear());

        // Nothing new is drawn: only the fade can clear what the four frames left.
        scope->xyPath.clear();
        scope->phaseSegments.clear();
        // The loop paints without ticking, so the emptied paths stay empty. The number of frames
        // comes from the persist value, which means a slower fade is given more of them.
        for (int i = 0; i < TraceRaster::framesUntilClear (scope->persist); ++i)
            paintOnce();
        EXPECT_TRUE (clear()) << "view " << view;
    }
}

TEST_F (OscilloscopeFixture, windowsOnOneRingDrawTheSameTraceOnlyWithTheSameLook)
{
    feedSine (220.0, 20000);
    // A second window on the same processor, with the same size and clock, so the look is the one
    // thing that can make its trace differ.
    Oscilloscope other (*processor);
    other.nowMs = [this] { return clockMs; };
    parent.addAndMakeVisible (other);
    other.setBounds (100, 100, 420, 220);

    // Images of different sizes count as different; this check also keeps the pixel loop within
    // both images.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    struct Look
    {
        const char* what;
        float glow;
        bool custom;
        bool sameTrace;
    };
    const Look looks[] = { { "same look", 1.5f, false, true },
                           { "other glow", 3.5f, false, false },
                           { "custom colour", 1.5f, true, false } };

    for (const auto view : { Oscilloscope::xy, Oscilloscope::xyz })
        for (const auto& look : looks)
        {
            // Both windows go back to the same view, an empty trail and the default look, so
            // nothing of the previous case carries over.
            for (auto* s : { scope.get(), &other })
            {
                s->viewMode = view;
                s->trailImage = {};
                s->glow = 1.5f;
                s->useCustomColour = false;
            }
            other.glow = look.glow;
            other.useCustomColour = look.custom;
            // Set in every case but used only when the custom flag is on; the first case thus also
            // shows that an unused colour does not change the trace.
            other.customColour = juce::Colour (0xff22c55e);

            // Both windows tick with no samples pushed in between, so they read the same ring
            // contents.
            scope->tick();
            other.tick();
            paintInto (*scope);
            paintInto (other);
            // A JUCE image shares its pixels when assigned, so a real copy is taken for the
            // comparison.
            const auto first = scope->trailImage.createCopy();
            const auto second = other.trailImage.createCopy();
            EXPECT_EQ (same (first, second), look.sameTrace) << look.what << ", view " << view;
        }
    // The second window is local, so it leaves the fixture's parent before it is destroyed.
    parent.removeChildComponent (&other);
}

TEST_F (OscilloscopeFixture, theSlowFrameLineNamesEveryPeak)
{
    EXPECT_TRUE (scope->slowFrameText().isEmpty());
    // The limit is 40 + 8 = 48 ms, so a gap of 47 on its own leaves the line empty.
    scope->paintGapPeakMs = 47.0;   // a gap is slow only 8 ms past the 40 ms a frame may take
    EXPECT_TRUE (scope->slowFrameText().isEmpty());

    scope->timerPeakMs = 12.3;
    processor->loadFigures.blockPeakMs = 3.5f;
    processor->loadFigures.editorTickPeakMs = 1.5f;
    processor->loadFigures.paintTotalPeakMs = 21.0f;
    // Once one figure is slow the line lists them all, including the paint time of 0.0 and the gap
    // of 47 that was not slow by itself. The gap is written without decimals, the others with one.
    EXPECT_EQ (scope->slowFrameText(), "SLOW tmr 12.3  pnt 0.0  gap 47  blk 3.5  ui 1.5  roll 21.0ms");
}
