// The synthesizer page driven as a user drives it: synthesised mouse events on a page painted at its
// design size, over a real BuiltInSynth.
#include "PanelTestSupport.h"

#include "instrumentpanels/BuiltInPanelPainting.h"
#include "instruments/SynthModRoute.h"

using namespace paneltest;
using Access = BuiltInSynthPanelTestAccess;
using P = BuiltInSynthPanel;

class SynthPanel : public SynthPageFixture
{
protected:
    juce::Point<float> knob (int id) const { return Access::knobCentre (panel, id); }

    /** Drags a knob upwards by `up` units in steps of at most 10, as a hand does. */
    void turn (int id, float up)
    {
        const auto from = knob (id);
        panel.mouseDown (mouseAt (panel, from, leftButton));
        const int n = juce::jmax (1, (int) std::ceil (std::abs (up) / 10.0f));
        for (int i = 1; i <= n; ++i)
            panel.mouseDrag (mouseAt (panel, from - juce::Point<float> (0.0f, up * (float) i / (float) n), leftButton));
        panel.mouseUp (mouseAt (panel, from - juce::Point<float> (0.0f, up), leftButton));
        paintOnce (panel);
    }
};

TEST_F (SynthPanel, knobDragsFollowTheirLawsAndTheEngineKeepsItsLimits)
{
    const struct
    {
        const char* what;
        int knob;
        std::function<void (BuiltInSynth&)> setUp;
        float up;
        std::function<double (BuiltInSynth&)> read;
        double expected;
    } cases[] = {
        { "WAVE up 150 wraps through five shapes to Sine", P::knobWave, [] (BuiltInSynth& s) { s.setWaveform (0); }, 150.0f,
          [] (BuiltInSynth& s) { return (double) s.getWaveform(); }, 0.0 },
        { "WAVE down 30 from Sine is Pulse", P::knobWave, [] (BuiltInSynth& s) { s.setWaveform (0); }, -30.0f,
          [] (BuiltInSynth& s) { return (double) s.getWaveform(); }, 4.0 },
        { "OCT up 500 asks for +20 and gets +3", P::knobOctave, [] (BuiltInSynth& s) { s.setOctave (0); }, 500.0f,
          [] (BuiltInSynth& s) { return (double) s.getOctave(); }, 3.0 },
        { "LEVEL stops at +6 dB", P::knobLevel, [] (BuiltInSynth& s) { s.setLevelDb (0.0f); }, 400.0f,
          [] (BuiltInSynth& s) { return (double) s.getLevelDb(); }, 6.0 },
        { "LEVEL stops at -60 dB", P::knobLevel, [] (BuiltInSynth& s) { s.setLevelDb (0.0f); }, -400.0f,
          [] (BuiltInSynth& s) { return (double) s.getLevelDb(); }, -60.0 },
        { "ATK from 0 grows 0.0001 s per unit", P::knobAttack, [] (BuiltInSynth& s) { s.setAttack (0.0); }, 10.0f,
          [] (BuiltInSynth& s) { return s.getAttack(); }, 0.001 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.setUp (synth);
        turn (c.knob, c.up);
        EXPECT_NEAR (c.read (synth), c.expected, 1.0e-4);
    }
}

TEST_F (SynthPanel, knobValueTextsShowLevelsAndFrequenciesAsAMusicianReadsThem)
{
    const struct
    {
        int knob;
        std::function<void (BuiltInSynth&)> set;
        const char* text;
    } cases[] = {
        { P::knobLevel, [] (BuiltInSynth& s) { s.setLevelDb (-59.0f); }, "-inf" },
        { P::knobLevel, [] (BuiltInSynth& s) { s.setLevelDb (-58.9f); }, "-58.9 dB" },
        { P::knobCutoff, [] (BuiltInSynth& s) { s.setFilterCutoff (999.0); }, "999 Hz" },
        { P::knobCutoff, [] (BuiltInSynth& s) { s.setFilterCutoff (1000.0); }, "1.0 kHz" },
        { P::knobOctave, [] (BuiltInSynth& s) { s.setOctave (0); }, "+0" },
        { P::knobSemitones, [] (BuiltInSynth& s) { s.setSemitones (-2); }, "-2" },
        { P::knobAttack, [] (BuiltInSynth& s) { s.setAttack (1.5); }, "1.50 s" },
        { P::knobGlide, [] (BuiltInSynth& s) { s.setGlide (0.0); }, "Off" },
    };

    for (const auto& c : cases)
    {
        c.set (synth);
        EXPECT_EQ (panel.knobValueText (c.knob), c.text);
    }
}

TEST_F (SynthPanel, aTooltipShowsOnlyAfterTheMouseRestedAndNeverDuringADrag)
{
    Access::useTestClock (panel);
    const auto cutoff = knob (P::knobCutoff);
    panel.mouseMove (mouseAt (panel, cutoff));
    paintOnce (panel);
    EXPECT_TRUE (panel.getTooltipBounds().isEmpty()) << "no tooltip before the delay";

    Access::testNow += P::tooltipDelayMs - 1;
    paintOnce (panel);
    EXPECT_TRUE (panel.getTooltipBounds().isEmpty()) << "still resting";

    Access::testNow += 1;
    paintOnce (panel);
    EXPECT_FALSE (panel.getTooltipBounds().isEmpty()) << "rested 450 ms";

    panel.mouseDown (mouseAt (panel, cutoff, leftButton));
    panel.mouseDrag (mouseAt (panel, cutoff - juce::Point<float> (0.0f, 5.0f), leftButton));
    panel.mouseMove (mouseAt (panel, cutoff));
    Access::testNow += 1000;
    paintOnce (panel);
    EXPECT_TRUE (panel.getTooltipBounds().isEmpty()) << "a knob is being dragged";
    panel.mouseUp (mouseAt (panel, cutoff, leftButton));
}

TEST_F (SynthPanel, theMacroGripDroppedOnCutoffMakesOneRouteOnTheInnermostRing)
{
    const auto grip = Access::macroGrip (panel, 0).getCentre();
    const auto cutoff = knob (P::knobCutoff);

    for (int drop = 0; drop < 2; ++drop)
    {
        SCOPED_TRACE (drop == 0 ? "first drop" : "second drop");
        drag (panel, grip, { (cutoff - grip) * 0.5f, cutoff - grip });
        ASSERT_EQ (synth.getModRoutes().size(), 1u);
        const auto route = synth.getModRoutes()[0];
        EXPECT_EQ (route.source, modSourceMacro1);
        EXPECT_EQ (route.target, modTargetCutoff);
        EXPECT_DOUBLE_EQ (route.depth, 0.5);
        EXPECT_FALSE (route.b);
    }

    paintOnce (panel);
    const auto& handles = Access::routeHandles (panel);
    ASSERT_EQ (handles.size(), 1u);
    EXPECT_NEAR (handles[0].position.getDistanceFrom (cutoff), 28.0f, 0.01f) << "innermost ring";
}

TEST_F (SynthPanel, aSeventeenthRouteIsRefusedAndACableOnEmptySpaceIsDiscarded)
{
    for (int source = modSourceMacro2; synth.getModRoutes().size() < (size_t) maxSynthModRoutes; ++source)
        for (int target = 0; target < numSynthModTargets && synth.getModRoutes().size() < (size_t) maxSynthModRoutes; ++target)
            synth.addModRoute (source, target, 0.3, false);
    paintOnce (panel);

    const auto grip = Access::macroGrip (panel, 0).getCentre();
    drag (panel, grip, { knob (P::knobCutoff) - grip });
    drag (panel, grip, { juce::Point<float> (400.0f, 0.0f) - grip });

    EXPECT_EQ (synth.getModRoutes().size(), (size_t) maxSynthModRoutes);
    for (const auto& r : synth.getModRoutes())
        EXPECT_NE (r.source, modSourceMacro1);
}

TEST_F (SynthPanel, routeMenuChoicesActOnTheRouteTheyWereBuiltFor)
{
    synth.addModRoute (modSourceVelocity, modTargetResonance, 0.2, false);
    synth.addModRoute (modSourcePressure, modTargetCutoff, -0.8, false);

    const struct
    {
        const char* item;
        double depth;
        bool bipolar;
    } cases[] = { { "Depth 25%", -0.25, false }, { "Depth 100%", -1.0, false }, { "Invert depth", 1.0, false },
                  { "Bipolar (swing around knob)", 1.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        const auto id = findItemId (panel.buildRouteMenu (1), c.item);
        ASSERT_GE (id, 1000);
        panel.handleRouteMenuResult (id, -1, -1);
        EXPECT_DOUBLE_EQ (synth.getModRoutes()[1].depth, c.depth);
        EXPECT_EQ (synth.getModRoutes()[1].b, c.bipolar);
    }

    const auto removeFirst = findItemId (panel.buildRouteMenu (0), "Remove");
    panel.handleRouteMenuResult (removeFirst, -1, -1);
    ASSERT_EQ (synth.getModRoutes().size(), 1u);
    EXPECT_EQ (synth.getModRoutes()[0].source, modSourcePressure) << "the later route moved up";
    panel.handleRouteMenuResult (removeFirst + 30, -1, -1);
    EXPECT_EQ (synth.getModRoutes().size(), 1u) << "a stale index changes nothing";

    const auto assign = findItemId (panel.buildSourceMenu (modSourceSlide), "Drive");
    panel.handleRouteMenuResult (assign, -1, modSourceSlide);
    ASSERT_EQ (synth.getModRoutes().size(), 2u);
    EXPECT_EQ (synth.getModRoutes()[1].target, modTargetDrive);
    EXPECT_DOUBLE_EQ (synth.getModRoutes()[1].depth, 0.5);
}

TEST_F (SynthPanel, aPressureCardClickBendsTheCurveThroughThePointer)
{
    synth.setPressureToCutoff (1.0);
    synth.setPressureCurve (1.0);
    const auto card = Access::pressureCard (panel);
    const juce::Point<float> atHalfAQuarterUp (card.getX() + 6.0f + 0.5f * (card.getWidth() - 12.0f),
                                               card.getY() + 6.0f + 0.75f * (card.getHeight() - 12.0f));
    click (panel, atHalfAQuarterUp);
    EXPECT_NEAR (synth.getPressureCurve(), 2.0, 1.0e-3);

    const juce::Point<float> rightFifthHalfWayUp (card.getRight() - 8.0f, card.getY() + 6.0f + 0.5f * (card.getHeight() - 12.0f));
    click (panel, rightFifthHalfWayUp);
    EXPECT_NEAR (synth.getPressureToCutoff(), 0.5, 1.0e-6) << "the depth side sets the amount to the clicked height";
}

TEST_F (SynthPanel, thePatchMenuInitialisesToABareSineAndNudgesTheTuningWithinItsRange)
{
    synth.setWaveform (1);
    synth.setUnison (5);
    synth.addModRoute (modSourceMacro1, modTargetCutoff, 0.5, false);
    panel.handlePatchMenuResult (findItemId (panel.buildPatchMenu(), "Initialize patch  (barebones sine)"));
    EXPECT_EQ (synth.getWaveform(), 0);
    EXPECT_EQ (synth.getUnison(), 1);
    EXPECT_FALSE (synth.getFilterEnabled());
    EXPECT_TRUE (synth.getModRoutes().empty());

    panel.handlePatchMenuResult (findItemId (panel.buildPatchMenu(), "444.0 Hz"));
    EXPECT_DOUBLE_EQ (synth.getTuningHz(), 444.0);
    synth.setTuningHz (479.8);
    const auto nudgeUp = findItemId (panel.buildPatchMenu(), "Nudge +0.5 Hz");
    panel.handlePatchMenuResult (nudgeUp);
    EXPECT_DOUBLE_EQ (synth.getTuningHz(), 480.0);

    bool ticked = false;
    const auto menu = panel.buildPatchMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        ticked = ticked || (it.getItem().isTicked && it.getItem().itemID != 0);
    EXPECT_FALSE (ticked) << "480 Hz is none of the listed tunings";
}

TEST_F (SynthPanel, theDisplayedFilterResponseMatchesTheFilterShapes)
{
    EXPECT_DOUBLE_EQ (filterResponseDb (filterNotch, 1.0, 0.0, 1.0), -24.0) << "a notch at resonance 0 reaches the floor";
    EXPECT_NEAR (filterResponseDb (filterLowPass12, 0.01, 0.0, 1.0), 0.0, 0.01);
    EXPECT_NEAR (filterResponseDb (filterHighPass12, 100.0, 0.0, 1.0), 0.0, 0.01);
    EXPECT_NEAR (filterResponseDb (filterLowPass24, 10.0, 0.0, 1.0), -24.0, 1.0e-9) << "two orders down at ten times the cutoff";
    for (int type = 0; type < numBuiltInFilterTypes; ++type)
        EXPECT_DOUBLE_EQ (filterResponseDb (type, 1.0, 0.7, 0.0), 0.0) << "mix 0 is flat";
}

TEST_F (SynthPanel, clicksOnTheSelectorAndTheBoxStepAndSwitchTheFilter)
{
    synth.setFilterType (filterLowPass12);
    synth.setFilterEnabled (true);
    const juce::Point<float> selectorLeft (483.0f + (469.0f - 124.0f) * 0.5f + 5.0f, 342.0f + 128.0f + 10.0f);
    click (panel, selectorLeft);
    EXPECT_EQ (synth.getFilterType(), filterNotch) << "left of LP 12 wraps to Notch";
    click (panel, selectorLeft + juce::Point<float> (110.0f, 0.0f));
    EXPECT_EQ (synth.getFilterType(), filterLowPass12);
}

TEST_F (SynthPanel, doubleClickRestoresTheDefaultAndTheSamplerTabAsksForTheSampler)
{
    synth.setDetune (80.0);
    panel.mouseDoubleClick (mouseAt (panel, knob (P::knobDetune), leftButton, 2));
    EXPECT_DOUBLE_EQ (synth.getDetune(), 25.0);

    int switches = 0;
    panel.onSwitchToSampler = [&switches] { ++switches; };
    click (panel, { 870.0f, 20.0f }, rightButton);
    EXPECT_EQ (switches, 1);
}

TEST_F (SynthPanel, theSpaceKeyIsSwallowedUnlessTheSettingPassesItOn)
{
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    UserSettings::instance().synthSpaceLock = false;
    EXPECT_TRUE (panel.keyPressed (space));
    UserSettings::instance().synthSpaceLock = true;
    EXPECT_FALSE (panel.keyPressed (space)) << "no plug-in editor around the page to take it";
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
}

TEST_F (SynthPanel, aNarrowPagePaintsNothingAndAWideOneCentresTheCanvas)
{
    panel.setSize (99, 756);
    const auto narrow = paintOnce (panel);
    EXPECT_EQ (narrow.getPixelAt (50, 300).getAlpha(), 0);

    panel.setSize (1920, 756);
    paintOnce (panel);
    EXPECT_EQ (panel.toDesign ({ 480.0f, 0.0f }), juce::Point<float> (0.0f, 0.0f));
    synth.setWaveform (0);
    click (panel, { 100.0f, 256.0f });
    EXPECT_EQ (synth.getWaveform(), 0) << "the bars hit nothing";
}
