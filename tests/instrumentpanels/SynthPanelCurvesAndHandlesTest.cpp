// The synthesizer page's expression cards, route rings and release handle, driven as a user drives them:
// presses, drags and double-clicks on the cards and the handle, routes drawn around their target knobs.
#include "PanelTestSupport.h"

#include "instruments/SynthModRoute.h"

#include <cmath>

using namespace paneltest;
using Access = BuiltInSynthPanelTestAccess;
using P = BuiltInSynthPanel;

namespace
{
// Cards are 100 x 96 at y 628; their plot is inset by 6 on every side.
constexpr float kCardTop = 628.0f, kCardHeight = 96.0f, kInset = 6.0f;
constexpr float kPanCardX = 536.0f, kVelocityCardX = 652.0f;

float plotY (double value) { return kCardTop + kInset + (float) (1.0 - value) * (kCardHeight - 2.0f * kInset); }
}

class SynthHandles : public SynthPageFixture
{
protected:
    void doubleClick (juce::Point<float> at)
    {
        click (panel, at);
        panel.mouseDown (mouseAt (panel, at, leftButton, 2));
        panel.mouseUp (mouseAt (panel, at, leftButton, 2));
        panel.mouseDoubleClick (mouseAt (panel, at, leftButton, 2));
        paintOnce (panel);
    }
};

TEST_F (SynthHandles, theVelocityCardsLeftPartSetsTheAmountFromTheHeightOfThePress)
{
    const struct { const char* where; float y; double expectedAmount; } cases[] = {
        { "top of the plot: velocity has no effect", plotY (1.0), 0.0 },
        { "bottom of the plot: full velocity response", plotY (0.0), 1.0 },
        { "a quarter up", plotY (0.25), 0.75 },
    };
    for (const auto& c : cases)
    {
        synth.setVelocityAmount (0.5);
        click (panel, { kVelocityCardX + 10.0f, c.y });
        EXPECT_NEAR (synth.getVelocityAmount(), c.expectedAmount, 1e-6) << c.where;
    }
}

TEST_F (SynthHandles, doubleClickingACardReturnsItToItsOneToOneResponse)
{
    synth.setPan (1.0);
    doubleClick ({ kPanCardX + 50.0f, plotY (0.9) });
    EXPECT_DOUBLE_EQ (synth.getPan(), 0.0);

    synth.setVelocityAmount (0.2);
    synth.setVelocityCurve (2.5);
    doubleClick ({ kVelocityCardX + 60.0f, plotY (0.5) });
    EXPECT_DOUBLE_EQ (synth.getVelocityAmount(), 1.0);
    EXPECT_DOUBLE_EQ (synth.getVelocityCurve(), 1.0);
}

TEST_F (SynthHandles, theVelocityCardNamesWhatVelocityDrives)
{
    synth.setVelocityToCutoff (0.0);
    EXPECT_EQ (Access::velocityTargetLine (panel), "NOT MAPPED");

    synth.setVelocityToCutoff (0.5);
    EXPECT_EQ (Access::velocityTargetLine (panel), "-> CUTOFF");

    synth.addModRoute (modSourceVelocity, modTargetResonance, 0.5, false);
    synth.addModRoute (modSourceVelocity, modTargetDrive, 0.5, false);
    synth.addModRoute (modSourceVelocity, modTargetWidth, 0.5, false);
    EXPECT_EQ (Access::velocityTargetLine (panel), "-> 4 TARGETS");

    synth.setVelocityToCutoff (0.0);
    synth.setModRouteEnabled (0, false);
    synth.setModRouteEnabled (1, false);
    EXPECT_EQ (Access::velocityTargetLine (panel), "-> WIDTH");
}

TEST_F (SynthHandles, aFullDepthRoutesHandleSweepsByItsTargetsScaleFromTheKnobsValue)
{
    // Each knob sits at the start of its arc (225 degrees clockwise from 12 o'clock), so the
    // handle of a unipolar route of depth 1 lies at 225 + scale x 270 degrees, clamped to 495.
    synth.setFilterCutoff (20.0);
    synth.setFilterResonance (0.0);
    synth.setLevelDb (-60.0f);
    synth.addModRoute (modSourceMacro1, modTargetCutoff, 1.0, false);
    synth.addModRoute (modSourceMacro2, modTargetLevel, 1.0, false);
    synth.addModRoute (modSourceMacro3, modTargetResonance, 1.0, false);
    paintOnce (panel);

    const struct { int knob; int routeIndex; double sweepDegrees; } cases[] = {
        { P::knobCutoff, 0, 0.401 * 270.0 },
        { P::knobLevel, 1, 0.182 * 270.0 },
        { P::knobResonance, 2, 270.0 },
    };
    const auto& handles = Access::routeHandles (panel);
    for (const auto& c : cases)
    {
        const BuiltInSynthPanel::RouteHandle* handle = nullptr;
        for (const auto& h : handles)
            if (h.routeIndex == c.routeIndex)
                handle = &h;
        ASSERT_NE (handle, nullptr) << "route " << c.routeIndex;

        const auto centre = Access::knobCentre (panel, c.knob);
        const auto angle = juce::degreesToRadians (225.0 + c.sweepDegrees);
        const auto radius = 28.0; // the first ring around the knob
        EXPECT_NEAR (handle->position.x, centre.x + std::sin (angle) * radius, 0.05) << "route " << c.routeIndex;
        EXPECT_NEAR (handle->position.y, centre.y - std::cos (angle) * radius, 0.05) << "route " << c.routeIndex;
    }
}

TEST_F (SynthHandles, theReleaseHandleBendsTheReleaseCurveAndHidesWithoutSustain)
{
    synth.setSustain (0.7);
    synth.setReleaseCurve (3.0);
    paintOnce (panel);
    const auto handle = Access::releaseHandle (panel);
    ASSERT_GT (handle.x, 0.0f) << "shown while the sustain is above 0.02";

    // The handle marks the level half way through the release: dragged to 0.35 of the area with a
    // sustain of 0.7, half the sustain is left there, which is a curve of 1.
    const auto area = Access::releaseArea (panel);
    const auto y = area.getBottom() - 0.35f * juce::jmax (area.getHeight() - 4.0f, 8.0f);
    drag (panel, handle, { { 0.0f, y - handle.y } });
    EXPECT_NEAR (synth.getReleaseCurve(), 1.0, 1e-3);

    paintOnce (panel);
    doubleClick (Access::releaseHandle (panel));
    EXPECT_DOUBLE_EQ (synth.getReleaseCurve(), 5.0);

    synth.setSustain (0.01);
    paintOnce (panel);
    EXPECT_LE (Access::releaseHandle (panel).x, 0.0f);
    drag (panel, { area.getCentreX(), area.getBottom() - 10.0f }, { { 0.0f, -30.0f } });
    EXPECT_DOUBLE_EQ (synth.getReleaseCurve(), 5.0) << "a hidden handle takes no press";
}
