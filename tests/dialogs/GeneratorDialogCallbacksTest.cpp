// The generator dialogs' own controls: the preset curves of the strum and ramp buttons, the buttons
// that hand over to the owner (and do nothing while no owner listens), and the chop dialog's
// follow, gap and rate controls.
#include "ToolDialogTestSupport.h"

#include "dialogs/ChopDialog.h"
#include "dialogs/RampDialog.h"
#include "dialogs/StrumDialog.h"
#include "dialogs/UnisonDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// An expected curve point. The two handle fields default to zero, so a row that lists only time
// and value also demands flat handles from the dialog, not just unchecked ones.
struct Point { double t, v, hox = 0.0, hix = 0.0; };

// Compares time, value and the horizontal handles, point by point. The size check is an ASSERT,
// which returns from this helper before the loop could index past a shorter curve; the calling
// test still carries on with its next check.
void expectCurve (const std::vector<PitchPoint>& actual, const std::vector<Point>& expected, const juce::String& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (actual[i].time, expected[i].t, 1e-12) << what << " " << i;
        EXPECT_NEAR (actual[i].value, expected[i].v, 1e-12) << what << " " << i;
        EXPECT_NEAR (actual[i].handleOutX, expected[i].hox, 1e-12) << what << " " << i;
        EXPECT_NEAR (actual[i].handleInX, expected[i].hix, 1e-12) << what << " " << i;
    }
}

// These three curves are shared because the strum and ramp dialogs must both give them. All climb
// from -1 to 0; halfway through, kLate has only reached -0.75 while kEarly is already at -0.1.
const std::vector<Point> kRise { { 0, -1 }, { 1, 0 } };
const std::vector<Point> kLate { { 0, -1 }, { 0.5, -0.75 }, { 0.8, -0.35 }, { 1, 0 } };
const std::vector<Point> kEarly { { 0, -1 }, { 0.2, -0.35 }, { 0.5, -0.1 }, { 1, 0 } };
} // namespace

// Clicks are made by calling onClick directly, so each result is checked as soon as the handler
// returns, with no message loop in between. The position of a curve in each table is the index of
// the button that must produce it.
TEST (GeneratorDialogCallbacks, presetButtonsGiveTheirCurvesAndMarkOnlyThemselves)
{
    ScopedUiScale scale (100);
    StrumDialog strum;
    const std::vector<std::vector<Point>> strumCurves { kRise, kLate, kEarly };
    int previews = 0;
    strum.onPreview = [&previews] { ++previews; };
    for (int k = 0; k < 3; ++k)
    {
        strum.getPresetButton (k).onClick();
        expectCurve (strum.getCurvePoints(), strumCurves[static_cast<size_t> (k)], "strum " + juce::String (k + 1));
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ (strum.getPresetButton (other).isSelected(), other == k);
        // The counter is never reset, so k + 1 means exactly one preview for each click so far. A
        // second preview from the same click would fail here too.
        EXPECT_EQ (previews, k + 1) << "a curve button previews at once";
    }

    RampDialog ramp;
    // Only the third curve has handles: 0.3 out of the first point and -0.3 into the last,
    // reaching towards each other. The other rows leave them at zero, so a handle left over from
    // the third button would fail the fourth.
    const std::vector<std::vector<Point>> rampCurves { kRise, { { 0, 1 }, { 1, 0 } }, { { 0, -1, 0.3 }, { 1, 0, 0.0, -0.3 } }, kLate, kEarly };
    for (int k = 0; k < 5; ++k)
    {
        ramp.getPresetButton (k).onClick();
        expectCurve (ramp.getShapeCanvas().getPoints(), rampCurves[static_cast<size_t> (k)], "ramp " + juce::String (k + 1));
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ (ramp.getPresetButton (other).isSelected(), other == k);
    }
    // The flag must be set before the click, since the points are read straight after it. Button 1
    // gives (0, 1), (1, 0); replacing each time t by 1 - t and restoring time order gives (0, 0),
    // (1, 1).
    ramp.atEnd = true;
    ramp.getPresetButton (1).onClick();
    expectCurve (ramp.getShapeCanvas().getPoints(), { { 0, 0 }, { 1, 1 } }, "ramp 2 at the end, mirrored in time");
}

TEST (GeneratorDialogCallbacks, buttonsCallTheirOwnersSlotAndNothingWithoutOne)
{
    ScopedUiScale scale (100);
    ChopDialog chop;
    StrumDialog strum;
    RampDialog ramp;
    UnisonDialog unison;
    runMessageLoop();

    // Both members are references into the dialogs above, so assigning to slot changes the
    // dialog's own callback even though the table is const. The dialogs have to outlive the table.
    struct Case { const char* name; GlowButton& button; std::function<void()>& slot; };
    const Case cases[] = { { "chop Save", chop.getButton ("Save"), chop.onApply },
                           { "chop Bake", chop.getButton ("Bake"), chop.onBake },
                           { "chop Cancel", chop.getButton ("Cancel"), chop.onCancel },
                           { "strum Apply", strum.getApplyButton(), strum.onApply },
                           { "strum Cancel", strum.getCancelButton(), strum.onCancel },
                           { "ramp Apply", ramp.getApplyButton(), ramp.onApply },
                           { "ramp Cancel", ramp.getCancelButton(), ramp.onCancel },
                           { "unison Apply", unison.getApplyButton(), unison.onApply },
                           { "unison Cancel", unison.getCancelButton(), unison.onCancel } };
    for (const auto& c : cases)
    {
        // Calling an empty std::function throws, so this click passes only if the button's handler
        // checks its slot first.
        c.slot = nullptr;
        c.button.onClick();   // nobody listens yet: nothing happens
        int calls = 0;
        c.slot = [&calls] { ++calls; };
        c.button.onClick();
        EXPECT_EQ (calls, 1) << c.name;
        // The slot holds a reference to calls, which ends with this pass of the loop, so it is
        // emptied before that.
        c.slot = nullptr;
    }
}

TEST (GeneratorDialogCallbacks, chopFollowGapAndRateRewriteTheirReadoutsAndPreview)
{
    ScopedUiScale scale (100);
    ChopDialog d;
    int previews = 0;
    d.onPreview = [&previews] (std::vector<double>) { ++previews; };
    runMessageLoop();
    // Previews that arrive while the new dialog settles are dropped from the count, so the numbers
    // below belong to the controls alone.
    previews = 0;

    // The test compares with the state it finds, so it holds whichever way the switch starts.
    const bool follow = d.followCurve;
    d.getButton ("Follow Curve").onClick();
    EXPECT_NE (d.followCurve, follow);
    EXPECT_EQ (previews, 1);

    // The synchronous notification runs the slider's callback before setValue returns, so label,
    // value and preview can be checked at once. The slider counts in percent and getGap gives a
    // fraction: 37 becomes 0.37.
    d.getGapSlider().setValue (37.0, juce::sendNotificationSync);
    EXPECT_EQ (d.getGapValueLabel().getText(), "37%");
    EXPECT_DOUBLE_EQ (d.getGap(), 0.37);
    EXPECT_EQ (previews, 2);

    struct Typed { const char* text; double rate; const char* shown; };
    // The rows share one dialog, so their order matters. "2.5 X" sets 2.5; "9" and "0.05" are
    // refused, so they expect the rate of the first row and its text put back; "x8" then moves on
    // to 8.0.
    for (const auto& c : { Typed { "2.5 X", 2.5, "2.5x" }, Typed { "9", 2.5, "2.5x" }, Typed { "0.05", 2.5, "2.5x" },
                           Typed { "x8", 8.0, "8.0x" } })
    {
        d.getRateValueLabel().setText (c.text, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (d.rateValue, c.rate) << c.text;
        EXPECT_DOUBLE_EQ (d.getRateSlider().getValue(), c.rate) << c.text;
        EXPECT_EQ (d.getRateValueLabel().getText(), c.shown) << c.text;
    }
}

TEST (GeneratorDialogCallbacks, typedNumbersMoveTheirSlidersAtOnceAndPreviewOnTheNextMessage)
{
    ScopedUiScale scale (100);
    ChopDialog chop;
    RampDialog ramp;
    UnisonDialog unison;
    unison.sourceNote.noteNumber = 60;
    int previews = 0;
    chop.onPreview = [&previews] (std::vector<double>) { ++previews; };
    ramp.onPreview = [&previews] (std::vector<PitchPoint>) { ++previews; };
    unison.onPreview = [&previews] (std::vector<NoteData>) { ++previews; };
    runMessageLoop();

    // The value is a function because it has to be read after the typing; a plain number would be
    // fixed when the table is built.
    struct Case
    {
        const char* control;
        juce::Label& label;
        const char* typed;
        std::function<double()> value;
        double expected;
    };
    const Case cases[] = {
        { "Chop Slices", chop.getSlicesValueLabel(), "12", [&chop] { return (double) chop.getSlices(); }, 12.0 },
        { "Ramp Depth", ramp.getDepthValueLabel(), "9.5", [&ramp] { return ramp.getDepth(); }, 9.5 },
        { "Unison Voices", unison.getVoicesValueLabel(), "5", [&unison] { return unison.getVoicesSlider().getValue(); }, 5.0 },
        { "Unison Detune", unison.getDetuneValueLabel(), "3.5 st", [&unison] { return unison.getDetuneSlider().getValue(); }, 3.5 },
    };
    for (const auto& c : cases)
    {
        // All three dialogs add to the same counter, so it starts again at zero for each row.
        previews = 0;
        c.label.setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (c.value(), c.expected) << c.control;
        EXPECT_EQ (previews, 0) << c.control << ": the slider's own callback waits for the message loop";
        runMessageLoop();
        EXPECT_EQ (previews, 1) << c.control;
    }
}
