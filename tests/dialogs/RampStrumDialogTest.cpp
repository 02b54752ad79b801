// The ramp and strum dialogs: the ramp's points, the time readouts, the chips and toggles, the
// sizes at two scales, and first previews that come from the message loop.
#include "ToolDialogTestSupport.h"

#include "dialogs/RampDialog.h"
#include "dialogs/StrumDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
/** The roll's side of the ramp: every preview rewrites the selected note's curve. */
struct RampOwner
{
    RampOwner()
    {
        roll.setSize (1200, 900);
        dialog = std::make_unique<RampDialog>();
        dialog->noteLengthBeats = 1.0;
        dialog->updateTimeLabel();
        // The preview callback is still empty at this point, so this call can't be counted. The
        // first preview a test sees must therefore come from a later message loop turn.
        dialog->firePreview();
        dialog->onPreview = [this] (std::vector<PitchPoint> points)
        {
            ++previews;
            // The points arrive by value, so they are moved in and replace the previous curve
            // whole.
            curve = std::move (points);
        };
        dialog->onApply = [this] { ++applies; };
        placeLikeTheRoll (roll, *dialog, RampDialog::kBaseWidth, RampDialog::kBaseHeight, ToolDialogFrame::scale());
    }
    juce::Component roll;
    std::unique_ptr<RampDialog> dialog;
    std::vector<PitchPoint> curve;
    int previews = 0, applies = 0;
};
} // namespace

TEST (ToolDialogFrame, beatsReadAsATimeAtTheTempo)
{
    struct Case { double bpm, beats; const char* text; };
    const Case cases[] = { { 120, 0.0625, "31ms" }, { 120, 0.25, "125ms" }, { 120, 0.125, "63ms" }, { 120, 2, "1.0s" },
                           { 120, 4, "2.0s" },      { 60, 4, "4.0s" },       { 60, 1.5, "1.5s" },   { 10, 2, "12.0s" },
                           { 120, 2.5, "1.25s" },   { 120, 19.999, "10.0s" } };
    for (const auto& c : cases)
        EXPECT_EQ (ToolDialogFrame::formatBeatsAsTime (c.bpm, c.beats), c.text) << c.bpm << " bpm, " << c.beats;
}

TEST (RampDialog, theDefaultRampScoopsIntoTheNoteAndComesFromTheMessageLoop)
{
    ScopedUiScale scale (100);
    RampOwner owner;
    EXPECT_EQ (owner.previews, 0);
    runMessageLoop();
    // At least one preview is asked for, not exactly one, and the size check after it protects the
    // two indexed reads.
    ASSERT_GE (owner.previews, 1);
    ASSERT_EQ (owner.curve.size(), 2u);
    EXPECT_DOUBLE_EQ (owner.curve[0].time, 0.0);
    // The curve starts at half the depth shown: a readout of 7.0 gives -3.5. Point times are
    // fractions of the note, so a quarter beat in a one-beat note ends at 0.25, which is 125 ms at
    // 120 bpm.
    EXPECT_DOUBLE_EQ (owner.curve[0].value, -3.5);
    EXPECT_DOUBLE_EQ (owner.curve[1].time, 0.25);
    EXPECT_DOUBLE_EQ (owner.curve[1].value, 0.0);
    EXPECT_EQ (owner.dialog->getTimeReadout().getText(), "125ms");
    EXPECT_EQ (owner.dialog->getDepthValueLabel().getText(), "7.0");
    EXPECT_EQ (owner.dialog->getShapeCanvas().getHorizontalDivisions(), 14);
}

TEST (RampDialog, theRampIsCutToTheNoteAndMirroredAtItsEnd)
{
    ScopedUiScale scale (100);
    RampOwner owner;
    runMessageLoop();
    auto& d = *owner.dialog;
    // A two-beat ramp doesn't fit a one-beat note, so its last point stops at 1.0 instead of 2.0.
    d.rampTimeBeats = 2.0;
    auto whole = d.buildRampPoints (1.0, 0.0);
    EXPECT_DOUBLE_EQ (whole.back().time, 1.0);
    // Setting the field sends no preview by itself; the press on End below rebuilds the curve with
    // it.
    d.rampTimeBeats = 0.25;
    paintInto (d);

    const auto before = d.getShapeCanvas().getPoints();
    pressAt (d, d.getEndBounds().getCentre());
    ASSERT_TRUE (d.atEnd);
    ASSERT_EQ (owner.curve.size(), 2u);
    // At the end the ramp fills the last quarter, from 1 - 0.25 = 0.75 to 1.0, and runs from 0
    // away to -3.5.
    EXPECT_DOUBLE_EQ (owner.curve.front().time, 0.75);
    EXPECT_DOUBLE_EQ (owner.curve.front().value, 0.0);
    EXPECT_DOUBLE_EQ (owner.curve.back().time, 1.0);
    EXPECT_DOUBLE_EQ (owner.curve.back().value, -3.5);
    // Pressing the side that is already chosen must not mirror again or send another preview.
    const int previews = owner.previews;
    pressAt (d, d.getEndBounds().getCentre());
    EXPECT_EQ (owner.previews, previews);
    pressAt (d, d.getStartBounds().getCentre());
    EXPECT_FALSE (d.atEnd);
    // Going to the end and back must restore the drawn shape. The sizes are compared first so the
    // loop can't read past the shorter list.
    ASSERT_EQ (d.getShapeCanvas().getPoints().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR (d.getShapeCanvas().getPoints()[i].value, before[i].value, 1e-12);
}

// The canvas gets two divisions per unit of depth, up to 24: depth 7 gives 14, 12 gives 24, and 30
// still gives 24.
TEST (RampDialog, depthSetsTheGridAndTypedDepthsOutsideTheRangeAreIgnored)
{
    ScopedUiScale scale (100);
    RampOwner owner;
    runMessageLoop();
    auto& d = *owner.dialog;
    struct Case { double depth; int divisions; };
    for (const auto& c : { Case { 1, 2 }, Case { 7, 14 }, Case { 12, 24 }, Case { 30, 24 } })
    {
        // The synchronous notification runs the listeners inside this call, so the divisions can
        // be read on the next line.
        d.getDepthSlider().setValue (c.depth, juce::sendNotificationSync);
        EXPECT_EQ (d.getShapeCanvas().getHorizontalDivisions(), c.divisions) << c.depth;
    }
    d.getDepthValueLabel().setText ("60", juce::sendNotificationSync);
    // The 30 is left over from the loop's last case; typing 60 must not disturb it.
    EXPECT_DOUBLE_EQ (d.getDepth(), 30.0);
    d.getDepthValueLabel().setText ("9.5", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (d.getDepth(), 9.5);
}

TEST (RampDialog, chipsAndTogglesSetTheTimeAndFlags)
{
    ScopedUiScale scale (100);
    RampOwner owner;
    runMessageLoop();
    auto& d = *owner.dialog;
    paintInto (d);
    // Taken as the baseline before the free-time chip adds 32 pixels for its slider. Choosing a
    // fixed length must give exactly this height back.
    const int heightWithoutSlider = d.getHeight();
    pressAt (d, d.getChipBounds (0).getCentre());
    EXPECT_TRUE (d.freeTime);
    EXPECT_TRUE (d.getTimeSlider().isVisible());
    EXPECT_EQ (d.getHeight(), heightWithoutSlider + 32);
    pressAt (d, d.getChipBounds (6).getCentre());
    EXPECT_FALSE (d.freeTime);
    // Chip 6 stands for 2 beats, which at 120 bpm is the 1.0s in the readout.
    EXPECT_DOUBLE_EQ (d.rampTimeBeats, 2.0);
    EXPECT_EQ (d.getTimeReadout().getText(), "1.0s");
    EXPECT_EQ (d.getHeight(), heightWithoutSlider);

    // The new-seed control does nothing until random depth is on, so the same press is tried
    // before and after switching it.
    const int seed = d.rampSeed;
    pressAt (d, d.getNewSeedBounds().getCentre());
    EXPECT_EQ (d.rampSeed, seed);
    pressAt (d, d.getRandomBounds (true).getCentre());
    EXPECT_TRUE (d.randomDepth);
    pressAt (d, d.getNewSeedBounds().getCentre());
    EXPECT_NE (d.rampSeed, seed);
    // Counted just before the toggle, so that one change is seen to send exactly one preview.
    const int previews = owner.previews;
    pressAt (d, d.getExtendBounds (false).getCentre());
    EXPECT_FALSE (d.extendMidi);
    EXPECT_EQ (owner.previews, previews + 1);
    pressAt (d, d.getExtendBounds (true).getCentre());
    EXPECT_TRUE (d.extendMidi);

    // A press in the header zone only drags.
    pressAt (d, { d.getChipBounds (3).getCentreX(), d.getHeaderZoneHeight() - 1.0f });
    // Still the 2 beats from chip 6: the press was in chip 3's column but too high to choose it.
    EXPECT_DOUBLE_EQ (d.rampTimeBeats, 2.0);
}

TEST (RampDialog, presetsFillTheCanvasAndMarkTheirButton)
{
    ScopedUiScale scale (100);
    RampOwner owner;
    runMessageLoop();
    auto& d = *owner.dialog;
    d.getPresetButton (2).onClick();
    EXPECT_TRUE (d.getPresetButton (2).isSelected());
    EXPECT_FALSE (d.getPresetButton (0).isSelected());
    ASSERT_EQ (d.getShapeCanvas().getPoints().size(), 2u);
    // The canvas measures handles across the ramp, the curve across the note. With a ramp of a
    // quarter of the note, 0.3 becomes 0.075.
    EXPECT_DOUBLE_EQ (d.getShapeCanvas().getPoints()[0].handleOutX, 0.3);
    EXPECT_DOUBLE_EQ (owner.curve[0].handleOutX, 0.3 * 0.25);
}

TEST (ToolDialogSizes, rampAndStrumScaleWithTheUi)
{
    for (const int percent : { 100, 200 })
    {
        // The scale is set before the dialogs are built, and fresh ones are made for each pass, so
        // nothing carries over from the other size.
        ScopedUiScale scale (percent);
        const float s = ToolDialogFrame::scale();
        juce::Component roll;
        roll.setSize (2000, 1600);
        RampDialog ramp;
        placeLikeTheRoll (roll, ramp, RampDialog::kBaseWidth, RampDialog::kBaseHeight, s);
        EXPECT_EQ (ramp.getWidth(), static_cast<int> (448 * s));
        EXPECT_EQ (ramp.getApplyButton().getWidth(), static_cast<int> (104 * s));
        EXPECT_EQ (ramp.getCancelButton().getRight(), ramp.getWidth() - static_cast<int> (6 * s));
        // The height follows from the button row, so it is checked against the Cancel button's top
        // and not as a fixed number.
        EXPECT_EQ (ramp.getHeight(), ramp.getCancelButton().getY() + static_cast<int> (42 * s));
        paintInto (ramp, "ramp-" + juce::String (percent));

        StrumDialog strum;
        placeLikeTheRoll (roll, strum, StrumDialog::kBaseWidth, StrumDialog::kBaseHeight, s);
        EXPECT_EQ (strum.getBounds().getWidth(), static_cast<int> (480 * s));
        EXPECT_EQ (strum.getHeight(), static_cast<int> (430 * s));
        // The offsets are cut to whole pixels one by one, then added. At 100 percent the canvas is
        // at 12, 102 and measures 456 x 110; at 200 percent it is at 24, 204 and measures 912 x
        // 220.
        EXPECT_EQ (strum.getTimingCanvas().getBounds(),
                   juce::Rectangle<int> (static_cast<int> (12 * s), static_cast<int> (64 * s) + static_cast<int> (32 * s)
                                                                        + static_cast<int> (6 * s),
                                         strum.getWidth() - 2 * static_cast<int> (12 * s), static_cast<int> (110 * s)));
        EXPECT_EQ (strum.getCancelButton().getWidth(), static_cast<int> (110 * s));
        paintInto (strum, "strum-" + juce::String (percent));
    }
}

TEST (StrumDialog, previewsEveryChangeAndReadsTheAmountAtTheTempo)
{
    ScopedUiScale scale (100);
    juce::Component roll;
    roll.setSize (1200, 900);
    StrumDialog d;
    int previews = 0;
    // Set before the dialog is placed, so the count of 0 further down proves that neither building
    // nor placing it previews at once.
    d.onPreview = [&previews] { ++previews; };
    placeLikeTheRoll (roll, d, StrumDialog::kBaseWidth, StrumDialog::kBaseHeight, 1.0f);
    EXPECT_EQ (d.getAmountValueLabel().getText(), "63ms");
    EXPECT_EQ (previews, 0);
    runMessageLoop();
    EXPECT_EQ (previews, 1);
    EXPECT_TRUE (d.amountFromSlider);
    paintInto (d);

    // Picking a cell clears the slider flag, and a cell also moves the slider: cell 5 is 1 beat,
    // or 500 ms at 120 bpm. Moving the slider itself sets the flag again.
    pressAt (d, d.getCellBounds (2).getCentre());
    EXPECT_FALSE (d.amountFromSlider);
    EXPECT_DOUBLE_EQ (d.amountBeats, 0.125);
    pressAt (d, d.getCellBounds (5).getCentre());
    EXPECT_DOUBLE_EQ (d.getAmountSlider().getValue(), 1.0);
    EXPECT_EQ (d.getAmountValueLabel().getText(), "500ms");
    d.getAmountSlider().setValue (0.125, juce::sendNotificationSync);
    EXPECT_TRUE (d.amountFromSlider);

    // Each press on direction 2 must draw a new seed, even when that direction is already chosen;
    // a repeated seed would leave only one entry in the set.
    std::set<int> seeds;
    const int before = previews;
    pressAt (d, d.getDirectionBounds (2).getCentre());
    seeds.insert (d.strumSeed);
    pressAt (d, d.getDirectionBounds (2).getCentre());
    seeds.insert (d.strumSeed);
    EXPECT_EQ (seeds.size(), 2u);
    pressAt (d, d.getDirectionBounds (0).getCentre());
    pressAt (d, d.getDirectionBounds (0).getCentre());
    EXPECT_EQ (d.direction, 0);
    // All four direction presses count, including the second one on direction 0. Unlike the ramp's
    // End segment, a repeated press here still previews.
    EXPECT_EQ (previews, before + 4);
    pressAt (d, d.getEndModeBounds (1).getCentre());
    EXPECT_EQ (d.endMode, 1);
    // A press in the header over a control only drags.
    pressAt (d, { d.getDirectionBounds (1).getCentreX(), 30.0f });
    EXPECT_EQ (d.direction, 0);

    d.getPresetButton (1).onClick();
    // This preset's curve has four points, and choosing it moves the mark from the first button.
    EXPECT_EQ (d.getCurvePoints().size(), 4u);
    EXPECT_TRUE (d.getPresetButton (1).isSelected());
    EXPECT_FALSE (d.getPresetButton (0).isSelected());

    // Writing these fields doesn't refresh the label, so it is updated by hand. At 60 bpm a beat
    // lasts one second, so 1.5 beats read 1.5s.
    d.hostBpm = 60.0;
    d.amountBeats = 1.5;
    d.updateAmountLabel();
    EXPECT_EQ (d.getAmountValueLabel().getText(), "1.5s");
}
