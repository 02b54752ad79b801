// The LFO dialog: its layout at the default size, the first preview from the message loop, the
// rate readout and typed rates, depth grids, the icon row, the grid ladder and the stepper presses.
#include "LfoTestFolders.h"
#include "modulation/LfoPresetShapes.h"
#include "modulation/LfoShapes.h"
#include "modulation/panels/LFODialog.h"
#include "settings/UserSettings.h"
#include "support/PicturesForPeople.h"
#include "theme/UiFonts.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Swaps the two scale settings in the shared UserSettings for the life of a scope and puts the old
// ones back at its end. Declare it before the dialog: locals are destroyed in reverse order, so
// the dialog is gone before the scale changes back.
struct ScopedScale
{
    // The old values are copied in the initialiser list, which runs before the body overwrites
    // them; assigning them later in the body would save the test's own values instead.
    explicit ScopedScale (int percent)
        : scale (UserSettings::instance().uiScale), scalePlugin (UserSettings::instance().uiScalePlugin)
    {
        UserSettings::instance().uiScale = percent;
        UserSettings::instance().uiScalePlugin = -1;
    }
    ~ScopedScale()
    {
        UserSettings::instance().uiScale = scale;
        UserSettings::instance().uiScalePlugin = scalePlugin;
    }
    int scale, scalePlugin;
};

// Builds a mouse event by hand so that a test can call the handlers without a real pointer. The
// target is both event component and originator, so p is read in the target's own coordinates. The
// press position equals the current one and the event counts as one click without a drag.
juce::MouseEvent eventAt (juce::Component& target, juce::Point<int> p, juce::ModifierKeys mods)
{
    auto& source = *juce::Desktop::getInstance().getMouseSource (0);
    return { source, p.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(),
             p.toFloat(), juce::Time::getCurrentTime(), 1, false };
}

// Calls the dialog's handlers directly, past JUCE's hit testing, so a child component under the
// point would not receive the press. It suits the tabs and steppers, which the dialog handles
// itself. The release follows at once, leaving no press pending for the next call.
void press (LFODialog& d, juce::Point<int> p, bool right = false)
{
    const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    d.mouseDown (eventAt (d, p, mods));
    d.mouseUp (eventAt (d, p, mods));
}

// Compares time and value pairwise in list order, so the same points in another order are unequal.
// The tolerance of 1e-12 absorbs rounding, such as that of 1 - (1 - t) after two mirrorings.
bool samePoints (const std::vector<PitchPoint>& a, const std::vector<PitchPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i].time - b[i].time) > 1e-12 || std::abs (a[i].value - b[i].value) > 1e-12)
            return false;
    return true;
}
} // namespace

TEST (LFODialog, layoutAtTheDefaultSize)
{
    ScopedDocuments documents;
    ScopedScale scale (100);
    LFODialog d;
    d.setSize (lfoDialogWidth(), lfoDialogHeight());
    EXPECT_EQ (d.getWidth(), 480);
    EXPECT_EQ (d.getHeight(), 430);
    // The rows share a margin of 10 and mostly gaps of 4: the combo ends at 10 + 404 = 414 and
    // Save starts at 418. The tabs touch each other, so tab 2 starts at 10 + 2 x 112 = 234. The
    // canvas ends at 102 + 194 = 296 and the icons start at 300.
    EXPECT_EQ (d.getPresetCombo().getBounds(), juce::Rectangle<int> (10, 48, 404, 22));
    EXPECT_EQ (d.getSaveButton().getBounds(), juce::Rectangle<int> (418, 48, 52, 22));
    EXPECT_EQ (d.getTabArea (0), juce::Rectangle<int> (10, 74, 112, 24));
    EXPECT_EQ (d.getTabArea (2), juce::Rectangle<int> (234, 74, 112, 24));
    EXPECT_EQ (d.getRowStepperArea(), juce::Rectangle<int> (350, 74, 58, 24));
    EXPECT_EQ (d.getColumnStepperArea(), juce::Rectangle<int> (412, 74, 58, 24));
    EXPECT_EQ (d.getShapeCanvas().getBounds(), juce::Rectangle<int> (10, 102, 460, 194));
    EXPECT_EQ (d.getIconButton (0).getBounds(), juce::Rectangle<int> (10, 300, 31, 22));
    EXPECT_EQ (d.getCyclesSlider().getY(), 326);
    EXPECT_EQ (d.getDepthSlider().getY(), 352);
    // The button row is centred: three buttons of 96 with gaps of 6 take 300, which leaves (480 -
    // 300) / 2 = 90 on the left. The next two follow at steps of 102.
    EXPECT_EQ (d.getApplyButton().getBounds(), juce::Rectangle<int> (90, 386, 96, 34));
    EXPECT_EQ (d.getBakeButton().getX(), 192);
    EXPECT_EQ (d.getCancelButton().getX(), 294);
    EXPECT_FALSE (d.getDeleteButton().isVisible());

    // Flag and visibility are set by hand here, so resized() has to be called to lay the row out
    // again. Four buttons take 4 x 96 + 3 x 6 = 402, and (480 - 402) / 2 = 39.
    d.editingExisting = true;
    d.getDeleteButton().setVisible (true);
    d.resized();
    EXPECT_EQ (d.getApplyButton().getX(), 39);
    EXPECT_EQ (d.getBakeButton().getX(), 141);
    EXPECT_EQ (d.getDeleteButton().getX(), 243);
    EXPECT_EQ (d.getCancelButton().getX(), 345);

    // Paints the dialog with its children into an off-screen image, so no window is needed. The
    // picture is kept for people to look at; no pixel is asserted.
    juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
    juce::Graphics g (image);
    d.paintEntireComponent (g, true);
    testpictures::keep (image, "lfo-dialog");
}

TEST (LFODialog, scalesWithTheUi)
{
    ScopedDocuments documents;
    ScopedScale scale (200);
    LFODialog d;
    d.setSize (lfoDialogWidth(), lfoDialogHeight());
    EXPECT_EQ (d.getWidth(), 960);
    // Position and size both double against the 100 % layout: 10, 48, 404, 22 become 20, 96, 808,
    // 44.
    EXPECT_EQ (d.getPresetCombo().getBounds(), juce::Rectangle<int> (20, 96, 808, 44));
    EXPECT_EQ (d.getApplyButton().getWidth(), 192);
}

// The value column starts at the label width plus the 10 s pad; the label width is the larger of
// 72 s and the width of "Depth (st)" plus 8 s, the sum truncated once (s = percent / 100, so
// at 130 % the pad is 13).
TEST (LFODialog, theSliderColumnFollowsTheWidestLabelPlusItsGapAtEveryScale)
{
    ScopedDocuments documents;
    // Steps through each whole percent because truncation errors of one pixel show up at some
    // scales and not at others.
    for (int percent = 100; percent <= 200; ++percent)
    {
        ScopedScale scale (percent);
        // The integer product is divided last, so 133 % gives 9576 / 100 = 95. With a pad of 13
        // the slider then starts at 108, unless the measured text asks for more.
        const int labelWidth = std::max (72 * percent / 100,
                                         (int) (makeUiFontSemiBold (16.0f).getStringWidthFloat ("Depth (st)") + 8.0 * percent / 100.0));
        LFODialog d;
        d.setSize (lfoDialogWidth(), lfoDialogHeight());
        EXPECT_EQ (d.getCyclesSlider().getX(), labelWidth + 10 * percent / 100) << percent;
    }
}

// The size is 480 x p / 100 by 430 x p / 100, truncated: at 105 % that is 504 x 451 exactly.
TEST (LFODialog, itsSizeIsTheNominalSizeTimesThePercentOverAHundred)
{
    struct Case { int percent, width, height; };
    // 133 % tells truncation from rounding: 430 x 133 / 100 is 571.9 and must give 571. No dialog
    // is built, since the two size functions read the setting themselves.
    for (const auto& c : { Case { 100, 480, 430 }, Case { 105, 504, 451 }, Case { 133, 638, 571 }, Case { 200, 960, 860 } })
    {
        ScopedScale scale (c.percent);
        EXPECT_EQ (lfoDialogWidth(), c.width) << c.percent;
        EXPECT_EQ (lfoDialogHeight(), c.height) << c.percent;
    }
}

TEST (LFODialog, theFirstPreviewComesFromTheMessageLoopWithTheOwnersSpan)
{
    ScopedDocuments documents;
    ScopedScale scale (100);
    LFODialog d;
    std::vector<std::vector<PitchPoint>> previews;
    d.setSpanEnds (0.0, 0.0, 1.0, 0.0);   // no callback yet: nothing delivered
    d.onPreview = [&previews] (std::vector<PitchPoint> points) { previews.push_back (std::move (points)); };
    EXPECT_TRUE (previews.empty());
    // Runs the message loop for 20 ms so that the pending preview can arrive. The check before it
    // shows that setting the callback delivers nothing by itself. At least one preview is
    // required, not exactly one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_FALSE (previews.empty());
    EXPECT_FALSE (previews.back().empty());
    // These are the values a new dialog starts with: 4 cycles, a depth of 2 and the first shape
    // preset, whose icon is lit.
    EXPECT_DOUBLE_EQ (d.getCycles(), 4.0);
    EXPECT_EQ (d.getCyclesValueLabel().getText(), "4.0");
    EXPECT_EQ (d.getDepthValueLabel().getText(), "2.0");
    EXPECT_EQ (d.getSelectedShapePreset(), 0);
    EXPECT_TRUE (d.getIconButton (0).isSelected());

    // A speed envelope flat at one half makes half the cycles.
    d.getSpeedEnvCanvas().setPoints ({ PitchPoint (0.0, 0.5), PitchPoint (1.0, 0.5) });
    EXPECT_EQ (d.getCyclesValueLabel().getText(), "2.0");
}

TEST (LFODialog, rateReadoutAndTypedRates)
{
    ScopedDocuments documents;
    LFODialog d;
    d.getCyclesSlider().setValue (4.0, juce::dontSendNotification);
    d.t0 = 0.0;
    d.t1 = 1.0;
    d.noteBeats = 4.0;
    // Four cycles over four beats make 1 cycle per beat. The 2.00 Hz beside it means two beats a
    // second, so the dialog must start at 120 bpm for this text to hold.
    d.updateRateReadout (1.0);
    EXPECT_EQ (d.getRateLabel().getText(), "2.00 Hz  (1.00 cy/beat)");
    // The warning prints the cap as a whole number with the fraction dropped, so 1.5 reads "~1
    // Hz".
    d.engineRateCapHz = 1.5;
    d.updateRateReadout (1.0);
    EXPECT_EQ (d.getRateLabel().getText(), "2.00 Hz  (1.00 cy/beat)  |  over ~1 Hz engine cap");
    // A zero argument gives the bare "0 Hz", without the beat rate and without the warning,
    // although the cap is still set.
    d.updateRateReadout (0.0);
    EXPECT_EQ (d.getRateLabel().getText(), "0 Hz");
    // A cap of 0 means no cap: 2 Hz is above it, yet no warning appears. The span of zero length
    // set next does not disturb the readout either.
    d.engineRateCapHz = 0.0;
    d.t1 = 0.0;
    d.updateRateReadout (1.0);
    EXPECT_EQ (d.getRateLabel().getText(), "2.00 Hz  (1.00 cy/beat)");

    d.t1 = 1.0;
    d.noteBeats = 1.0;
    struct Case { double bpm; const char* typed; double cycles; const char* shown; };
    // The rows run in order on one dialog, and the rejected entries rely on the 2.0 left by "2
    // hz". A rate in Hz is turned into cycles over the note: one beat at 120 bpm lasts 0.5 s, so 2
    // Hz makes 1 cycle, and at 60 bpm it makes 2. "5000" is refused rather than clamped, and a
    // plain number is taken as cycles.
    const Case cases[] = { { 120, "2 Hz", 1.0, "1.0" }, { 60, "2 hz", 2.0, "2.0" }, { 120, "abc", 2.0, "2.0" },
                           { 120, "5000", 2.0, "2.0" }, { 120, " 12.5 ", 12.5, "12.5" } };
    for (const auto& c : cases)
    {
        d.bpm = c.bpm;
        // The synchronous notification runs the label's handler before setText returns, so the
        // results can be read on the next line.
        d.getCyclesValueLabel().setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (d.getCycles(), c.cycles) << c.typed;
        EXPECT_EQ (d.getCyclesValueLabel().getText(), c.shown) << c.typed;
    }
    d.getDepthValueLabel().setText ("60", juce::sendNotificationSync);
    EXPECT_EQ (d.getDepthValueLabel().getText(), "60");
    d.getDepthValueLabel().setText ("12.5", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (d.getDepth(), 12.5);
}

TEST (LFODialog, depthSetsTheShapeGridUntilTheUserStepsIt)
{
    ScopedDocuments documents;
    ScopedScale scale (100);
    LFODialog d;
    d.setSize (480, 430);
    struct Case { double depth; int rows; const char* top; };
    // The grid spans minus to plus the depth, so rows times step is twice the depth: 3 gives 6
    // rows of 1 st, 20 gives 10 rows of 4 st, 48 gives 12 rows of 8 st. Depths below 1, zero
    // included, are drawn as 1 st.
    const Case cases[] = { { 0.4, 2, "+1 st" }, { 1, 2, "+1 st" }, { 3, 6, "+3 st" }, { 12, 12, "+12 st" },
                           { 20, 10, "+20 st" }, { 24, 12, "+24 st" }, { 48, 12, "+48 st" }, { 0, 2, "+1 st" } };
    for (const auto& c : cases)
    {
        LfoSpan span;
        span.depth = c.depth;
        d.loadSpan (span);
        EXPECT_EQ (d.getShapeCanvas().getHorizontalDivisions(), c.rows) << c.depth;
        EXPECT_EQ (d.getShapeCanvas().getTopLabel(), c.top) << c.depth;
    }
    // A span without a shape shows the sine; without envelopes the canvases keep theirs.
    d.getDepthEnvCanvas().setPoints (makeRiseEnvelopePoints());
    d.loadSpan (LfoSpan());
    EXPECT_TRUE (samePoints (d.getShapeCanvas().getPoints(), makeSineShapePoints()));
    EXPECT_TRUE (samePoints (d.getDepthEnvCanvas().getPoints(), makeRiseEnvelopePoints()));

    // The rows stepper on SHAPE takes the grid from the depth slider.
    const auto rows = d.getRowStepperArea();
    press (d, { rows.getX() + 5, rows.getCentreY() });   // body, left button: up
    EXPECT_TRUE (d.isGridRowsSetByUser());
    // The count is read back rather than written out, because it depends on the depth the empty
    // span left. Depth 3 would give 6 rows if the user's step did not hold; the top label still
    // follows the slider.
    const int stepped = d.getShapeCanvas().getHorizontalDivisions();
    d.getDepthSlider().setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (d.getShapeCanvas().getHorizontalDivisions(), stepped);
    EXPECT_EQ (d.getShapeCanvas().getTopLabel(), "+3 st");
}

TEST (LFODialog, gridLadderAndStepperPresses)
{
    ScopedDocuments documents;
    struct Case { int count; bool up; int result; };
    // The ends hold: 32 up stays 32 and 2 down stays 2. A count between rungs need not land on its
    // nearest neighbour: 10 down gives 6, passing over the 8 that 7 up reaches.
    for (const auto& c : { Case { 5, true, 6 }, Case { 7, true, 8 }, Case { 10, false, 6 }, Case { 32, true, 32 },
                           Case { 2, false, 2 }, Case { 4, true, 6 } })
        EXPECT_EQ (stepGridDivisions (c.count, c.up), c.result) << c.count;

    ScopedScale scale (100);
    LFODialog d;
    d.setSize (480, 430);
    d.setActiveTab (1);
    const auto rows = d.getRowStepperArea();
    const int before = d.getDepthEnvCanvas().getHorizontalDivisions();   // 8
    press (d, { rows.getX() + 5, rows.getCentreY() }, true);              // right-click on the body: down
    EXPECT_EQ (d.getDepthEnvCanvas().getHorizontalDivisions(), stepGridDivisions (before, false));
    // The flag belongs to the SHAPE grid, so stepping an envelope's rows leaves the depth slider
    // in charge of the shape's.
    EXPECT_FALSE (d.isGridRowsSetByUser());
    // On the arrows the position decides the direction, even with the left button. Down and up
    // cancel out, so the count ends where the right-click left it.
    press (d, { rows.getRight() - 4, rows.getBottom() - 3 });             // lower arrow: down
    press (d, { rows.getRight() - 4, rows.getY() + 2 });                  // upper arrow: up
    EXPECT_EQ (d.getDepthEnvCanvas().getHorizontalDivisions(), stepGridDivisions (before, false));

    press (d, d.getTabArea (2).getCentre());
    EXPECT_EQ (d.getActiveTab(), 2);
    EXPECT_TRUE (d.getSpeedEnvCanvas().isVisible());
    EXPECT_TRUE (d.getRateLabel().isVisible());
    // The icon row changes with the tab: shape icons such as 0 give way to envelope icons such as
    // 12.
    EXPECT_FALSE (d.getIconButton (0).isVisible());
    EXPECT_TRUE (d.getIconButton (12).isVisible());

    // The header band is 38 pixels at any scale.
    d.mouseDown (eventAt (d, { 200, 37 }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (d.isDragging());
    // The release ends the first drag, so the next check speaks for row 38 alone. Row 37 is the
    // last one inside the band.
    d.mouseUp (eventAt (d, { 200, 37 }, juce::ModifierKeys::leftButtonModifier));
    d.mouseDown (eventAt (d, { 200, 38 }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (d.isDragging());
}

TEST (LFODialog, iconRowSetsShapesEnvelopesAndFlips)
{
    ScopedDocuments documents;
    ScopedScale scale (100);
    LFODialog d;
    d.setSize (480, 430);
    // Each press moves the seed on by one, to 8 and then 9, and the generator gives the same
    // points for the same seed. Without the check that the two seeds differ, an unchanged shape
    // could pass for a new one.
    d.getIconButton (9).onClick();
    EXPECT_TRUE (samePoints (d.getShapeCanvas().getPoints(), makeRandomStepShapePoints (8)));
    d.getIconButton (9).onClick();
    EXPECT_TRUE (samePoints (d.getShapeCanvas().getPoints(), makeRandomStepShapePoints (9)));
    EXPECT_FALSE (samePoints (makeRandomStepShapePoints (8), makeRandomStepShapePoints (9)));
    EXPECT_EQ (makeRandomStepShapePoints (3).size(), 16u);
    // Icon numbers and preset numbers are not the same: icon 9 stands for preset 7.
    EXPECT_EQ (d.getSelectedShapePreset(), 7);
    EXPECT_TRUE (d.getIconButton (9).isSelected());

    d.getIconButton (2).onClick();   // saw
    const auto saw = d.getShapeCanvas().getPoints();
    d.getIconButton (5).onClick();
    d.getIconButton (5).onClick();
    EXPECT_TRUE (samePoints (d.getShapeCanvas().getPoints(), saw));
    // Two flips bring the saw's points back, but the preset stays unselected: a flip clears the
    // choice and the points are not matched against the presets again.
    EXPECT_EQ (d.getSelectedShapePreset(), -1);

    d.getShapeCanvas().setPoints ({ PitchPoint (0.0, -1.5), PitchPoint (1.0, 0.5) });
    d.getIconButton (4).onClick();
    // The flip negates and then clamps to -1..1: -1.5 becomes 1.5 and is held at 1.0, while 0.5
    // becomes -0.5.
    EXPECT_DOUBLE_EQ (d.getShapeCanvas().getPoints()[0].value, 1.0);
    EXPECT_DOUBLE_EQ (d.getShapeCanvas().getPoints()[1].value, -0.5);

    d.setActiveTab (1);
    // Taken before the click to show that an envelope icon writes to the active tab's canvas and
    // leaves the other envelope alone.
    const auto speed = d.getSpeedEnvCanvas().getPoints();
    d.getIconButton (11).onClick();
    EXPECT_TRUE (samePoints (d.getDepthEnvCanvas().getPoints(), makeRiseEnvelopePoints()));
    EXPECT_TRUE (samePoints (d.getSpeedEnvCanvas().getPoints(), speed));
}
