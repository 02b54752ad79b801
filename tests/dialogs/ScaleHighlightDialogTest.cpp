// The Scale Highlight dialog: which clicks change which value, that every change is reported, and
// that the lower part only reacts while the highlight is on.
#include "ToolDialogTestSupport.h"

#include "dialogs/ScaleHighlightDialog.h"
#include "theme/UiFonts.h"
#include "voice/panel/GlyphRecorder.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace
{
// Drives a ScaleHighlightDialog with synthetic mouse events and checks its public fields, its two
// callbacks and its painted pixels. Each test gets a fresh dialog at a fixed UI scale; SetUp sizes
// it, hooks onChange and onClose to counters and paints it once before a test reads its
// rectangles. Tests then click at points taken from those rectangles and compare values and
// counts. A derived fixture repeats the set-up at 200 percent to check scaled geometry. The last
// test swaps the image painter for a recorder, so that it can look at characters instead of
// pixels.
struct ScaleHighlightDialogTest : ::testing::Test
{
    explicit ScaleHighlightDialogTest (int percent = 100) : scale (percent) {}

    void SetUp() override
    {
        // The setting is a percentage, so 200 gives s = 2. The scale member has already written it
        // by the time SetUp runs.
        const float s = UserSettings::instance().uiScale / 100.0f;
        dialog.setBounds (0, 0, (int) (ScaleHighlightDialog::kNominalWidth * s), (int) (ScaleHighlightDialog::kNominalHeight * s));
        dialog.onChange = [this] { ++changes; };
        dialog.onClose = [this] { ++closes; };
        paintInto (dialog);
    }

    // Press and release land on the same point, so this is a plain click with no drag in between.
    // The handlers are called directly, which needs no window on screen.
    void click (juce::Point<float> p)
    {
        dialog.mouseDown (mouseEventAt (dialog, p));
        dialog.mouseUp (mouseEventAt (dialog, p));
    }

    /** A point on a toggle row's switch, right of the label column. */
    juce::Point<float> onSwitch (juce::Rectangle<float> row) const { return { dialog.switchColumnX + 20.0f, row.getCentreY() }; }

    // Must stay declared before the dialog. Members are built in order and destroyed in reverse,
    // so the dialog lives entirely under the chosen scale and the old setting returns only after
    // it has gone.
    ScopedUiScale scale;
    ScaleHighlightDialog dialog;
    int changes = 0, closes = 0;
};
} // namespace

TEST_F (ScaleHighlightDialogTest, WithTheHighlightOffOnlyTheScaleRowAndTheClosersReact)
{
    // The highlight is off in a new dialog, so a root button, a scale button and the lock switch
    // must neither change a field nor call onChange.
    click (dialog.rootButtonBounds (4).getCentre());
    click (dialog.scaleButtonBounds (11).getCentre());
    click (onSwitch (dialog.lockBounds));
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (dialog.rootNote, 0);
    EXPECT_FALSE (dialog.lockOn);

    // Four pixels in from the row's left edge is inside the label column; only the part from
    // switchColumnX onwards flips the value.
    click ({ dialog.scaleToggleBounds.getX() + 4.0f, dialog.scaleToggleBounds.getCentreY() });
    EXPECT_FALSE (dialog.scaleOn) << "a click on the label does not flip";
    click (onSwitch (dialog.scaleToggleBounds));
    EXPECT_TRUE (dialog.scaleOn);
    EXPECT_EQ (changes, 1);

    // The cross and the Done button share onClose, one call each.
    click (dialog.closeBounds.getCentre());
    click (dialog.doneBounds.getCentre());
    EXPECT_EQ (closes, 2);
}

TEST_F (ScaleHighlightDialogTest, EveryClickOnTheLowerPartSetsItsValueAndReports)
{
    // Writing the fields directly does not go through onChange, so the counter is still 0 when the
    // clicks begin. The lock is on only for the kept picture and is put back off, so that the
    // later click has something to switch on.
    dialog.scaleOn = true;
    dialog.lockOn = true;
    paintInto (dialog, "scale-highlight-on");
    dialog.lockOn = false;

    // Six reports are expected: one for the root, two for the same scale clicked twice, and one
    // for each of the three switches. The last click, on a label, adds none.
    click (dialog.rootButtonBounds (9).getCentre());
    click (dialog.scaleButtonBounds (11).getCentre());
    click (dialog.scaleButtonBounds (11).getCentre());   // the selected one again still reports
    click (onSwitch (dialog.predictorBounds));
    click (onSwitch (dialog.lockBounds));
    click (onSwitch (dialog.nameRowsBounds));
    click ({ dialog.nameRowsBounds.getX() + 4.0f, dialog.nameRowsBounds.getCentreY() });   // its label: nothing

    EXPECT_EQ (dialog.rootNote, 9);
    EXPECT_EQ (dialog.scaleIndex, 11);
    EXPECT_TRUE (dialog.predictorOn);
    EXPECT_TRUE (dialog.lockOn);
    EXPECT_TRUE (dialog.nameRowsOn);
    EXPECT_EQ (changes, 6);

    click (onSwitch (dialog.scaleToggleBounds));
    click (onSwitch (dialog.scaleToggleBounds));
    EXPECT_EQ (dialog.rootNote, 9) << "switching off and on keeps the choices";
    EXPECT_TRUE (dialog.lockOn);
}

TEST_F (ScaleHighlightDialogTest, ThePressInTheTitleBandDragsUnlessOnTheCross)
{
    // The parent is local while the dialog belongs to the fixture, so the dialog outlives it.
    juce::Component parent;
    parent.setBounds (0, 0, 800, 600);
    parent.addAndMakeVisible (dialog);
    dialog.setTopLeftPosition (100, 100);

    // The counter is read between press and release, so a close triggered by the press itself
    // would show here.
    dialog.mouseDown (mouseEventAt (dialog, { 60.0f, 20.0f }));
    EXPECT_EQ (closes, 0);
    dialog.mouseUp (mouseEventAt (dialog, { 60.0f, 20.0f }));
    // The cross is tried after the band, with the dialog still inside its parent, and must close
    // it once.
    click (dialog.closeBounds.getCentre());
    EXPECT_EQ (closes, 1);
}

namespace
{
// The test framework creates fixtures without arguments, so the percentage is handed on in the
// constructor. That is early enough for SetUp, which reads the setting to size the dialog.
struct ScaleHighlightAtDoubleScale : ScaleHighlightDialogTest
{
    ScaleHighlightAtDoubleScale() : ScaleHighlightDialogTest (200) {}
};
} // namespace

TEST_F (ScaleHighlightAtDoubleScale, EveryScaledLengthDoubles)
{
    // At 200 percent the dialog is 720 x 744. Each expected number is twice its base length: the
    // row tops are 104 and 154 doubled, and the close box is 24 wide and starts 34 from the right
    // edge, hence 48 and 68.
    EXPECT_FLOAT_EQ (dialog.rootRowTop, 208.0f);
    EXPECT_FLOAT_EQ (dialog.scaleGridTop, 308.0f);
    EXPECT_EQ (dialog.closeBounds, juce::Rectangle<float> (720.0f - 68.0f, 16.0f, 48.0f, 48.0f));
    EXPECT_EQ (dialog.doneBounds, juce::Rectangle<float> ((720.0f - 192.0f) / 2.0f, 744.0f - 84.0f, 192.0f, 60.0f));
    EXPECT_EQ (dialog.lockBounds, juce::Rectangle<float> (36.0f, 496.0f, 720.0f - 72.0f, 56.0f));

    // The label column: the widest label (its font already scaled) rounded up, then 8 x 2 more,
    // right of the 18 x 2 margin. A press just left of it is still on the label.
    float widest = 0.0f;
    for (const char* text : { "Scale", "Predictor", "Lock to Scale", "Name rows 1-7" })
        widest = std::max (widest, makeUiFont (14.0f).getStringWidthFloat (text));
    const float column = 36.0f + std::ceil (widest) + 16.0f;
    EXPECT_FLOAT_EQ (dialog.switchColumnX, column);

    // The two clicks straddle the column's edge, 4 pixels before it and 2 after it, so a column
    // that was left unscaled would fail one of them.
    click ({ column - 4.0f, dialog.scaleToggleBounds.getCentreY() });
    EXPECT_FALSE (dialog.scaleOn);
    click ({ column + 2.0f, dialog.scaleToggleBounds.getCentreY() });
    EXPECT_TRUE (dialog.scaleOn);
}

namespace
{
// Sums the three channels to a value from 0 to 765, enough to tell a lighter pixel from a darker
// one; alpha is left out.
int brightness (juce::Colour c)
{
    return (int) c.getRed() + (int) c.getGreen() + (int) c.getBlue();
}

// Allows a difference of 2 per channel, so rounding while blending does not count as a different
// colour. Alpha is not compared.
bool sameColour (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= 2 && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= 2
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= 2;
}
} // namespace

TEST_F (ScaleHighlightAtDoubleScale, TheSeparatorsEndsAndTheButtonShineAreScaledToo)
{
    // SetUp painted the dialog with the highlight off, so it is painted again after these fields
    // change; root 0 then appears as the selected button.
    dialog.scaleOn = true;
    dialog.rootNote = 0;
    const auto image = paintInto (dialog);

    // The separator under the "Scale" row lies at y 160, from x 14 x 2 to the width less 14 x 2;
    // the row above it shows the background alone.
    const int w = dialog.getWidth();
    struct Column { int x; bool separator; };
    // The line runs from x 28 to 692. Columns 30 and 690 are just inside it and must differ from
    // the pixel above; 20 and 700 are just outside and must match it.
    for (const auto& c : { Column { 20, false }, Column { 30, true }, Column { w - 30, true }, Column { w - 20, false } })
        EXPECT_EQ (! sameColour (image.getPixelAt (c.x, 160), image.getPixelAt (c.x, 159)), c.separator) << "x " << c.x;

    // The selected root button (36, 208, 50, 52): its shine runs from 3 x 2 in from the left to
    // 3 x 2 in from the right, along its top row.
    const auto button = dialog.rootButtonBounds (0);
    // The pixel positions below depend on this rectangle, so the test stops here if it differs.
    // With 6 pixels off each side the shine covers x 42 up to 80, which puts 41 and 81 outside it
    // and 45 and 77 inside.
    ASSERT_EQ (button, juce::Rectangle<float> (36.0f, 208.0f, 50.0f, 52.0f));
    EXPECT_LT (brightness (image.getPixelAt (41, 208)), brightness (image.getPixelAt (45, 208))) << "left of the shine";
    EXPECT_LT (brightness (image.getPixelAt (81, 208)), brightness (image.getPixelAt (77, 208))) << "right of the shine";
}

TEST_F (ScaleHighlightDialogTest, TheCloseCrossIsTheSymbolFacesCrossCharacter)
{
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    paneltest::GlyphRecorder recorder (image);
    {
        // The inner scope ends the Graphics before the recorded glyphs are read.
        juce::Graphics g (recorder);
        dialog.paintEntireComponent (g, true);
    }

    const auto drawn = recorder.glyphsIn (dialog.closeBounds);
    ASSERT_EQ (drawn.size(), 1u) << "one character in the close box";
    EXPECT_EQ (drawn[0].font.getTypefaceName(), makeSymbolFont (14.0f).getTypefaceName());

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // The recorder holds glyph numbers, not characters, so the cross U+2715 is looked up in the
    // very font that was drawn. Number 0 is the glyph for a character the font lacks; without the
    // check below, two zeros would compare equal.
    drawn[0].font.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x2715), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    EXPECT_NE (glyphs[0], 0) << "the face has the cross";
    EXPECT_EQ (drawn[0].glyph, glyphs[0]);
}
