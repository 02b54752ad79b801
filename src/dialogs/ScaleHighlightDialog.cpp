// The Scale Highlight dialog: painting, its hit areas, hover and clicks.
#include "dialogs/ScaleHighlightDialog.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/ScaleDefinition.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lengths here are in unscaled dialog units and each use multiplies them by
// currentUiScaleFactor(). The y values are fixed rather than stacked, so moving a row also means
// checking the literal y values of the headings and separators in paint().
constexpr float kMargin = 18.0f;
constexpr float kTitleBarHeight = 42.0f;
constexpr float kRowHeight = 28.0f;
constexpr float kScaleRowY = 50.0f;
constexpr float kRootRowTop = 104.0f;
constexpr float kRootButtonHeight = 26.0f;
// Two rows of scale buttons fill 154 to 206 (154 + 28 + 24), just above the separator at 210. A
// third row would start at 182 + 28 = 210 and run into the separator and the Predictor row at 216.
constexpr float kScaleGridTop = 154.0f;
constexpr float kScaleButtonHeight = 24.0f;
constexpr float kScaleRowStep = 28.0f;
constexpr float kButtonGap = 2.0f;
// With a row height of 28 the rows cover 216 to 244, 248 to 276 and 280 to 308, so their hit areas
// never overlap.
constexpr float kPredictorY = 216.0f, kLockY = 248.0f, kNameRowsY = 280.0f;
constexpr float kDoneWidth = 96.0f, kDoneHeight = 30.0f, kDoneBottom = 42.0f;
constexpr int kRootsPerRow = 12, kScalesPerRow = 6;
constexpr float kSeparatorInset = 14.0f;
constexpr float kShineInset = 3.0f;              // from the left; the shine is twice this narrower than its button
constexpr juce::juce_wchar kCloseCross = 0x2715;

const juce::Colour kFrameTop { 0xf20e1220 };
const juce::Colour kFrameBottom { 0xf2060a12 };
const juce::Colour kOutline { 0xff334155 };
const juce::Colour kDim { 0xff64748b };
const juce::Colour kLabel { 0xffe2e8f0 };
const juce::Colour kOffTrack { 0xff1e293b };
const juce::Colour kOffOutline { 0xff475569 };
const juce::Colour kOffKnob { 0xff94a3b8 };
const juce::Colour kPredictorColour { 0xffef4444 };
const juce::Colour kLockColour { 0xfffbbf24 };
const juce::Colour kNameRowsColour { 0xff38bdf8 };

// Used for text boxes only; shapes and hit tests keep their float rectangles.
juce::Rectangle<int> whole (juce::Rectangle<float> r)
{
    return r.toNearestInt();
}

/** The widest toggle label (its font is scaled already) and a scaled gap after it. */
float labelColumnWidth (float s)
{
    // The list has to hold each text that paint() passes to drawToggleRow(), because the rows
    // share one column width. A longer label left out of it would be cut short with an ellipsis.
    float widest = 0.0f;
    const auto font = makeUiFont (14.0f);
    for (const char* text : { "Scale", "Predictor", "Lock to Scale", "Name rows 1-7" })
        widest = std::max (widest, font.getStringWidthFloat (text));
    return std::ceil (widest) + 8.0f * s;
}
} // namespace

ScaleHighlightDialog::ScaleHighlightDialog()
{
    setInterceptsMouseClicks (true, true);
    // The frame has rounded corners and a slightly transparent fill, so whatever lies behind has
    // to be painted too.
    setOpaque (false);
}

ScaleHighlightDialog::~ScaleHighlightDialog() = default;

// Works from the current width and scale on each call and so does not depend on layout(). At width
// 360 and scale 1 the row is 324 wide and the step 27: button 0 covers x 18 to 43, button 11
// covers 315 to 340. The gap is taken from the button's own width.
juce::Rectangle<float> ScaleHighlightDialog::rootButtonBounds (int i) const noexcept
{
    const float s = currentUiScaleFactor();
    const float iw = (float) getWidth() - 2.0f * kMargin * s;
    const float step = iw / kRootsPerRow;
    return { kMargin * s + (float) i * step, kRootRowTop * s, step - kButtonGap * s, kRootButtonHeight * s };
}

// Fills row by row, six to a row. At width 360 and scale 1 the step is 54, so k = 7 falls in
// column 1 of row 1, at x = 18 + 54 = 72 and y = 154 + 28 = 182.
juce::Rectangle<float> ScaleHighlightDialog::scaleButtonBounds (int k) const noexcept
{
    const float s = currentUiScaleFactor();
    const float iw = (float) getWidth() - 2.0f * kMargin * s;
    const float step = iw / kScalesPerRow;
    return { kMargin * s + (float) (k % kScalesPerRow) * step, (kScaleGridTop + (float) (k / kScalesPerRow) * kScaleRowStep) * s,
             step - kButtonGap * s, kScaleButtonHeight * s };
}

// Tests the same rectangles that paint() draws, so the two cannot drift apart. A point in the
// narrow gap between two buttons gives -1.
int ScaleHighlightDialog::rootButtonAt (juce::Point<float> p) const noexcept
{
    for (int i = 0; i < kRootsPerRow; ++i)
        if (rootButtonBounds (i).contains (p))
            return i;
    return -1;
}

int ScaleHighlightDialog::scaleButtonAt (juce::Point<float> p) const noexcept
{
    for (int k = 0; k < kNumBuiltInScales; ++k)
        if (scaleButtonBounds (k).contains (p))
            return k;
    return -1;
}

// Recomputes the stored hit areas from the current size and scale. paint(), mouseMove() and
// mouseDown() call it first, so a click that comes before the first paint or after a resize still
// meets current areas.
void ScaleHighlightDialog::layout()
{
    const float s = currentUiScaleFactor();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float iw = w - 2.0f * kMargin * s;

    closeBounds = { w - 34.0f * s, 8.0f * s, 24.0f * s, 24.0f * s };
    // The x where the label column ends. paint() derives the label width back from it, and
    // mouseDown() ignores clicks on a toggle row to the left of it.
    switchColumnX = (kMargin * s) + labelColumnWidth (s);
    scaleToggleBounds = { kMargin * s, kScaleRowY * s, iw, kRowHeight * s };
    rootRowTop = kRootRowTop * s;
    scaleGridTop = kScaleGridTop * s;
    predictorBounds = { kMargin * s, kPredictorY * s, iw, kRowHeight * s };
    lockBounds = { kMargin * s, kLockY * s, iw, kRowHeight * s };
    nameRowsBounds = { kMargin * s, kNameRowsY * s, iw, kRowHeight * s };
    // Measured from the bottom edge, unlike the rows above: at 360 by 372 and scale 1 the button
    // covers x 132 to 228 and y 330 to 360.
    doneBounds = { (w - kDoneWidth * s) / 2.0f, h - kDoneBottom * s, kDoneWidth * s, kDoneHeight * s };
}

// Expects y and width already scaled. Nothing is drawn once the two insets would meet, that is at
// a width of 28 units or less.
void ScaleHighlightDialog::drawSeparator (juce::Graphics& g, juce::Colour colour, float y, float width, float s) const
{
    const float inset = kSeparatorInset * s;
    if (inset >= width - inset)
        return;
    // The cast picks the 0 to 255 overload of withAlpha() instead of the 0.0 to 1.0 one; 0x2e is
    // about 18 percent.
    g.setColour (colour.withAlpha ((juce::uint8) 0x2e));
    // Rounding y down puts the one pixel line on a whole pixel row, so it is not blurred over two.
    g.fillRect (inset, std::floor (y), width - 2.0f * inset, 1.0f);
}

// Only draws; the clickable row comes from layout(). x and y are scaled already, and passing the
// same labelWidth for each row is what lines the switches up.
void ScaleHighlightDialog::drawToggleRow (juce::Graphics& g, float x, float y, float labelWidth, const juce::String& text,
                                          bool on, juce::Colour colour) const
{
    const float s = currentUiScaleFactor();
    g.setColour (kLabel);
    g.setFont (makeUiFont (14.0f));
    g.drawText (text, whole ({ x, y, labelWidth, 26.0f * s }), juce::Justification::centredLeft, true);

    const juce::Rectangle<float> track { x + labelWidth + 10.0f * s, y + 2.0f * s, 44.0f * s, 22.0f * s };
    g.setColour (on ? colour.withAlpha ((juce::uint8) 0x4c) : kOffTrack);
    g.fillRoundedRectangle (track, 11.0f * s);
    g.setColour (on ? colour : kOffOutline);
    g.drawRoundedRectangle (track, 11.0f * s, 1.0f);

    const float knob = 16.0f * s;
    // The 16 unit knob keeps 3 units of space at either end of the 44 unit track: with the track
    // at 100 to 144 it sits at 103 to 119 when off and at 125 to 141 when on.
    const float knobX = on ? track.getRight() - 19.0f * s : track.getX() + 3.0f * s;
    const float knobY = y + 5.0f * s;
    g.setColour (on ? colour : kOffKnob);
    g.fillEllipse (knobX, knobY, knob, knob);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
    g.fillEllipse (knobX + 3.0f * s, knobY + 2.0f * s, knob * 0.45f, knob * 0.45f);

    g.setColour (on ? colour : kDim);
    g.setFont (makeUiFontSemiBold (11.0f));
    g.drawText (on ? "On" : "Off", whole ({ track.getRight() + 8.0f * s, y + 2.0f * s, 30.0f * s, 22.0f * s }),
                juce::Justification::centredLeft, true);
}

// Calls layout() before anything else because the close cross, the Done button and the label width
// are drawn from the areas it stores.
void ScaleHighlightDialog::paint (juce::Graphics& g)
{
    layout();

    const float s = currentUiScaleFactor();
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth(), h = bounds.getHeight();
    const float iw = w - 2.0f * kMargin * s;
    const auto accent = ThemeManager::instance().getAccentColour();

    g.setGradientFill (juce::ColourGradient (kFrameTop, 0.0f, 0.0f, kFrameBottom, 0.0f, h, false));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (kOutline);
    // Moved in by half a pixel so that the one pixel stroke lies wholly inside the component and
    // is not clipped at its edge.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 6.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (5.0f, 0.0f, w - 10.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (20.0f));
    g.drawText ("Scale Highlight", whole ({ kMargin * s, 8.0f * s, iw, 24.0f * s }), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x40ffffff));
    for (const float dx : { -11.0f, -3.0f, 5.0f })
        for (const float dy : { 8.0f, 14.0f })
            g.fillEllipse (w / 2.0f + dx * s, dy * s, 3.0f * s, 3.0f * s);

    // The interface typeface has no cross: it comes from the symbol face.
    g.setColour (closeHover ? juce::Colours::white : kDim);
    g.setFont (makeSymbolFont (14.0f).boldened());   // the nearest the symbol face has to semibold
    g.drawText (juce::String::charToString (kCloseCross), whole (closeBounds), juce::Justification::centred, false);

    g.setColour (accent);
    g.setFont (makeUiFont (10.5f));
    g.drawText ("Live preview on the roll", whole ({ kMargin * s, 32.0f * s, iw, 13.0f * s }), juce::Justification::centredLeft, true);

    // Undoes the sum in layout(), so the drawn switches and the clickable column rest on the same
    // measurement.
    const float lw = switchColumnX - kMargin * s;
    drawToggleRow (g, kMargin * s, kScaleRowY * s, lw, "Scale", scaleOn, accent);

    // Everything inside this block exists only while the scale is on; mouseDown() returns at the
    // matching point. The dialog keeps its size either way, and Done stays at the bottom.
    if (scaleOn)
    {
        // Takes y in unscaled units and scales it itself, whereas drawSeparator() and
        // drawToggleRow() want scaled values.
        const auto heading = [&] (const char* text, float y)
        {
            g.setColour (accent.withAlpha (0.85f));
            g.setFont (makeDisplayFontSemiBold (10.0f));
            g.drawText (text, whole ({ kMargin * s, y * s, iw, 14.0f * s }), juce::Justification::centredLeft, true);
        };
        // The selected look wins over the hovered one, so pointing at the current choice changes
        // nothing. The gradient runs from the top to the bottom of r, which is already scaled.
        const auto button = [&] (juce::Rectangle<float> r, const juce::String& text, bool selected, bool hovered)
        {
            juce::Colour top { 0xe0080c14 }, bottom { 0xf0040810 }, outline = kOutline, textColour { 0xff94a3b8 };
            if (selected)
            {
                top = accent.darker (0.1f);
                bottom = accent.darker (0.4f);
                outline = accent.darker (0.5f);
                textColour = juce::Colours::white;
            }
            else if (hovered)
            {
                top = juce::Colour (0xe0101828);
                bottom = juce::Colour (0xf0081018);
                outline = kOffOutline;
                textColour = juce::Colour (0xffcbd5e1);
            }
            g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (outline);
            g.drawRoundedRectangle (r, 4.0f, 0.8f);
            if (selected || hovered)
            {
                g.setColour (juce::Colours::white.withAlpha (selected ? 0.15f : 0.06f));
                g.fillRect (r.getX() + kShineInset * s, r.getY(), r.getWidth() - 2.0f * kShineInset * s, 1.0f);
            }
            g.setColour (textColour);
            g.setFont (selected ? makeUiFontSemiBold (10.0f) : makeUiFont (10.0f));
            g.drawText (text, whole (r), juce::Justification::centred, true);
        };

        drawSeparator (g, accent, 80.0f * s, w, s);
        heading ("ROOT NOTE", 86.0f);
        // rootNote is only compared here, not used as an index, so a value outside 0 to 11 simply
        // leaves no button selected. The same goes for scaleIndex below.
        for (int i = 0; i < kRootsPerRow; ++i)
            button (rootButtonBounds (i), rootNoteNames[(size_t) i], i == rootNote, i == hoverRoot);

        heading ("SCALE", 136.0f);
        for (int k = 0; k < kNumBuiltInScales; ++k)
            button (scaleButtonBounds (k), builtInScaleLabels[(size_t) k].shortName, k == scaleIndex, k == hoverScale);

        drawSeparator (g, accent, 210.0f * s, w, s);
        drawToggleRow (g, kMargin * s, kPredictorY * s, lw, "Predictor", predictorOn, kPredictorColour);
        drawToggleRow (g, kMargin * s, kLockY * s, lw, "Lock to Scale", lockOn, kLockColour);
        drawToggleRow (g, kMargin * s, kNameRowsY * s, lw, "Name rows 1-7", nameRowsOn, kNameRowsColour);
    }

    const auto r = doneBounds;
    // Runs clockwise from the top left: the top right and bottom left corners are cut by 6 pixels,
    // the other two rounded by 3. These sizes do not follow the UI scale. Clicks are tested
    // against the full rectangle, so the cut corners count as well.
    juce::Path done;
    done.startNewSubPath (r.getX() + 3.0f, r.getY());
    done.lineTo (r.getRight() - 6.0f, r.getY());
    done.lineTo (r.getRight(), r.getY() + 6.0f);
    done.lineTo (r.getRight(), r.getBottom() - 3.0f);
    done.quadraticTo (r.getRight(), r.getBottom(), r.getRight() - 3.0f, r.getBottom());
    done.lineTo (r.getX() + 6.0f, r.getBottom());
    done.lineTo (r.getX(), r.getBottom() - 6.0f);
    done.lineTo (r.getX(), r.getY() + 3.0f);
    done.quadraticTo (r.getX(), r.getY(), r.getX() + 3.0f, r.getY());
    done.closeSubPath();
    g.setGradientFill (juce::ColourGradient (doneHover ? accent : accent.darker (0.1f), 0.0f, r.getY(),
                                             doneHover ? accent.darker (0.2f) : accent.darker (0.4f), 0.0f, r.getBottom(), false));
    g.fillPath (done);
    g.setColour (accent.darker (0.5f));
    g.strokePath (done, juce::PathStrokeType (0.8f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
    g.fillRect (r.getX() + 4.0f * s, r.getY(), 85.0f * s, 1.2f);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (14.0f));
    g.drawText ("Done", whole (r), juce::Justification::centred, false);
}

// Works out the new hover state and the cursor, and repaints only when a highlight really changes,
// since this runs for every mouse movement.
void ScaleHighlightDialog::mouseMove (const juce::MouseEvent& event)
{
    layout();
    const auto p = event.position;
    const bool newClose = closeBounds.contains (p), newDone = doneBounds.contains (p);
    // With the scale off the buttons are not drawn, so their hover values are carried over
    // unchanged and cause no repaint.
    const int newRoot = scaleOn ? rootButtonAt (p) : hoverRoot;
    const int newScale = scaleOn ? scaleButtonAt (p) : hoverScale;

    const bool pointing = newClose || newDone || scaleToggleBounds.contains (p)
                          || (scaleOn && (rootButtonAt (p) >= 0 || scaleButtonAt (p) >= 0 || predictorBounds.contains (p)
                                          || lockBounds.contains (p) || nameRowsBounds.contains (p)));
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (newClose != closeHover || newDone != doneHover || newRoot != hoverRoot || newScale != hoverScale)
    {
        closeHover = newClose;
        doneHover = newDone;
        hoverRoot = newRoot;
        hoverScale = newScale;
        repaint();
    }
}

void ScaleHighlightDialog::mouseExit (const juce::MouseEvent&)
{
    // Has to be worked out before the resets below, which would otherwise hide whether a highlight
    // was showing.
    const bool changed = hoverRoot != -1 || hoverScale != -1 || closeHover || doneHover;
    hoverRoot = hoverScale = -1;
    closeHover = doneHover = false;
    if (changed)
        repaint();
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

// The first matching area takes the click, so the order of the tests matters: the close cross lies
// inside the title strip and must come before it. Done and the Scale switch come before the
// scaleOn test because they work with the scale off too.
void ScaleHighlightDialog::mouseDown (const juce::MouseEvent& event)
{
    layout();
    const auto p = event.position;
    // Call this after the member has been written, as onChange hands over no value and its
    // receiver reads the members. repaint() still follows the callback, so onChange must not
    // delete the dialog.
    const auto changed = [this]
    {
        if (onChange)
            onChange();
        repaint();
    };

    if (closeBounds.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    // The strip spans the full width above y = 42 units, 63 pixels at a scale of 1.5. Only a press
    // here sets dragging, which mouseDrag() checks.
    if (p.y < kTitleBarHeight * currentUiScaleFactor())
    {
        dragging = true;
        dragger.startDraggingComponent (this, event);
        return;
    }
    if (doneBounds.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    if (scaleToggleBounds.contains (p) && p.x >= switchColumnX)
    {
        scaleOn = ! scaleOn;
        changed();
        return;
    }
    if (! scaleOn)
        return;

    // Clicking the entry that is already selected still reports a change.
    if (const int i = rootButtonAt (p); i >= 0)
    {
        rootNote = i;
        changed();
    }
    else if (const int k = scaleButtonAt (p); k >= 0)
    {
        scaleIndex = k;
        changed();
    }
    else if (p.x >= switchColumnX)
    {
        // Each pair holds a pointer to its flag, so the flip reaches the member although the pairs
        // themselves are copies. The rows do not overlap, so their order in the list has no
        // effect.
        for (auto [bounds, flag] : { std::pair<juce::Rectangle<float>, bool*> { predictorBounds, &predictorOn },
                                     { nameRowsBounds, &nameRowsOn }, { lockBounds, &lockOn } })
            if (bounds.contains (p))
            {
                *flag = ! *flag;
                changed();
                return;
            }
    }
}

void ScaleHighlightDialog::mouseDrag (const juce::MouseEvent& event)
{
    // Without this test, a drag begun on a button would move the dialog with no start position
    // recorded for it. The null constrainer means the drag is not held within any bounds.
    if (dragging)
        dragger.dragComponent (this, event, nullptr);
}

void ScaleHighlightDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}
