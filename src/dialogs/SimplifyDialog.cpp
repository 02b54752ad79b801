// The simplify dialog: painting, its hit areas, mouse and keys.
#include "dialogs/SimplifyDialog.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
// Unscaled dialog units, multiplied by scale() where they are used. The y values are absolute, so
// making one row taller does not push the next one down.
constexpr float kMargin = 20.0f;
constexpr float kTitleBarHeight = 42.0f;
constexpr float kCornerRadius = 5.0f;
constexpr float kCloseSize = 24.0f;
// Distance from the right edge to the left side of the cross: 38 - 24 leaves 14 units on the
// right, the same as above it.
constexpr float kCloseInset = 38.0f;
constexpr float kTrackY = 82.5f;
constexpr float kTrackHeight = 5.0f;
constexpr float kThumbSize = 14.0f;
constexpr float kThumbDot = 5.0f;
// The hit area starts 7 units outside the track, half the 14 unit thumb, so the thumb can be
// grabbed over its full width at both ends. Its height, 76 to 94, likewise takes in the thumb's 78
// to 92.
constexpr float kSliderHitX = 13.0f;
constexpr float kSliderHitY = 76.0f;
constexpr float kSliderHitHeight = 18.0f;
constexpr float kOptionsY = 108.0f;
constexpr float kCheckSize = 13.0f;
constexpr float kOptionHeight = 17.0f;
constexpr float kButtonsY = 132.0f;
constexpr float kButtonWidth = 90.0f;
constexpr float kButtonHeight = 28.0f;
constexpr float kButtonGap = 8.0f;
// paint() writes this lower limit under the track as a literal "2", so the two have to change
// together.
constexpr int kMinBudget = 2;

const juce::Colour kPanelTop { 0xf2060a12 };
const juce::Colour kPanelBottom { 0xf20e1220 };
const juce::Colour kBorder { 0xff334155 };
const juce::Colour kTopHighlight { 0x12ffffff };
const juce::Colour kDimText { 0xff64748b };
const juce::Colour kInfoText { 0xff94a3b8 };
const juce::Colour kLabelText { 0xffb0bec5 };
const juce::Colour kTrack { 0xff1e293b };
const juce::Colour kCancelRed { 0xffef4444 };
const juce::Colour kApplyGreen { 0xff22c55e };

juce::Rectangle<int> whole (juce::Rectangle<float> r)
{
    return r.toNearestInt();
}
} // namespace

SimplifyDialog::SimplifyDialog()
{
    // Without this the component would not take keyboard focus, and Escape and Return would not
    // reach keyPressed() through it.
    setWantsKeyboardFocus (true);
}

SimplifyDialog::~SimplifyDialog() = default;

float SimplifyDialog::scale() const noexcept
{
    return currentUiScaleFactor();
}

// Computes the hit areas that paint() draws and the mouse handlers test. paint() and mouseDown()
// call it; mouseMove() relies on the areas from the latest call.
void SimplifyDialog::layout()
{
    const float s = scale();
    const auto w = (float) getWidth();
    const float content = w - 2.0f * kMargin * s;

    closeBounds = { w - kCloseInset * s, 14.0f * s, kCloseSize * s, kCloseSize * s };
    sliderBounds = { kSliderHitX * s, kSliderHitY * s, w - 2.0f * kSliderHitX * s, kSliderHitHeight * s };
    removeBeziersBounds = { kMargin * s, kOptionsY * s, content / 2.0f, kOptionHeight * s };
    roundBounds = { kMargin * s + content / 2.0f, kOptionsY * s, content / 2.0f, kOptionHeight * s };

    // Centres the pair of buttons, 90 + 8 + 90 = 188 units, within the margins. At a width of 300
    // and scale 1 the content is 260 wide, so the pair starts at 20 + 36 = 56.
    const float buttonsX = kMargin * s + (content - (2.0f * kButtonWidth + kButtonGap) * s) / 2.0f;
    cancelBounds = { buttonsX, kButtonsY * s, kButtonWidth * s, kButtonHeight * s };
    applyBounds = { buttonsX + (kButtonWidth + kButtonGap) * s, kButtonsY * s, kButtonWidth * s, kButtonHeight * s };
}

// Maps a local x on the track linearly to a point count, and paint() does the reverse for the
// thumb. With maxPoints 42, width 240 and scale 1, the track runs from 20 to 220: x = 70 gives f =
// 0.25 and 40 * 0.25 + 2 = 12. Any x beyond the ends gives 2 or 42.
int SimplifyDialog::budgetForX (float x) const noexcept
{
    const float inset = kMargin * scale();
    const float width = (float) getWidth() - 2.0f * inset;
    // The width test avoids a division by zero, or a reversed track, when the dialog is no wider
    // than its margins.
    const float f = width > 0.0f ? std::clamp ((x - inset) / width, 0.0f, 1.0f) : 0.0f;
    const int budget = (int) std::lround ((maxPoints - kMinBudget) * f) + kMinBudget;
    // std::clamp needs its lower limit not to exceed the upper one. The inner max sees to that
    // when maxPoints is below 2, and the result is then 2.
    return std::clamp (budget, kMinBudget, std::max (kMinBudget, maxPoints));
}

void SimplifyDialog::setBudgetFromX (float x)
{
    const int budget = budgetForX (x);

    // Many x positions round to the same count, so a drag reports and repaints only when the count
    // changes.
    if (budget == targetPoints)
        return;

    // Stored before the callback, so a receiver that reads the member sees the new count too. The
    // dialog must outlive the callback because repaint() follows it.
    targetPoints = budget;

    if (onPointsChanged)
        onPointsChanged (targetPoints);

    repaint();
}

// Starts with layout(), since the cross, options and buttons are drawn from the stored areas.
// Later shapes cover earlier ones, so the order of the drawing steps counts.
void SimplifyDialog::paint (juce::Graphics& g)
{
    layout();

    const float s = scale();
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth();
    const float content = w - 2.0f * kMargin * s;
    const auto accent = ThemeManager::instance().getAccentColour();

    g.setGradientFill (juce::ColourGradient (kPanelTop, 0.0f, 0.0f, kPanelBottom, 0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds, kCornerRadius * s);
    g.setColour (kBorder);
    g.drawRoundedRectangle (bounds.reduced (0.5f), kCornerRadius * s, 1.0f);
    g.setColour (kTopHighlight);
    g.fillRect (kCornerRadius * s, 1.0f, w - 2.0f * kCornerRadius * s, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (15.0f));
    // The width leaves out both margins and 28 units more, so the title ends 10 units before the
    // close area and a long text is shortened rather than drawn under the cross.
    g.drawText ("Simplify Pitch Points", whole ({ kMargin * s, 14.0f * s, w - (2.0f * kMargin + 28.0f) * s, 22.0f * s }),
                juce::Justification::centredLeft, true);

    // The cross and the tick are drawn: the interface typeface has no glyphs for them.
    const auto cross = juce::Rectangle<float> (9.0f * s, 9.0f * s).withCentre (closeBounds.getCentre());
    g.setColour (closeHovered ? juce::Colours::white : kDimText);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.6f * s);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, 1.6f * s);

    // Only a count of exactly 1 takes the first wording; 0 reads "across 0 notes".
    const juce::String info = curveCount == 1
                                  ? juce::String (totalPoints) + " points on 1 note"
                                  : juce::String (totalPoints) + " points across " + juce::String (curveCount) + " notes";
    g.setColour (kInfoText);
    g.setFont (makeUiFont (10.5f));
    g.drawText (info, whole ({ kMargin * s, 40.0f * s, content, 14.0f * s }), juce::Justification::centredLeft, true);

    g.setFont (makeUiFontSemiBold (11.0f));
    g.setColour (kLabelText);
    g.drawText ("Points", whole ({ kMargin * s, 58.0f * s, 50.0f * s, 18.0f * s }), juce::Justification::centredLeft, false);
    g.setColour (juce::Colours::white);
    g.drawText (juce::String (targetPoints), whole ({ w - 50.0f * s, 58.0f * s, 30.0f * s, 18.0f * s }),
                juce::Justification::centredRight, false);

    const juce::Rectangle<float> track { kMargin * s, kTrackY * s, content, kTrackHeight * s };
    // The reverse of budgetForX(): with maxPoints 42 and targetPoints 12, f is 10 / 40 = 0.25. The
    // test prevents a division by zero when maxPoints is 2, and the clamp keeps the thumb on the
    // track if targetPoints lies outside the range.
    const float f = maxPoints > kMinBudget ? std::clamp ((float) (targetPoints - kMinBudget) / (float) (maxPoints - kMinBudget), 0.0f, 1.0f)
                                           : 0.0f;
    const float thumbX = track.getX() + f * track.getWidth();
    g.setColour (kTrack);
    g.fillRoundedRectangle (track, kTrackHeight * s / 2.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 140));
    // The filled part ends at the thumb's centre; the thumb is drawn afterwards and hides that
    // end.
    g.fillRoundedRectangle (track.withWidth (thumbX - track.getX()), kTrackHeight * s / 2.0f);
    g.setColour (accent);
    g.fillEllipse (juce::Rectangle<float> (kThumbSize * s, kThumbSize * s).withCentre ({ thumbX, track.getCentreY() }));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (kThumbDot * s, kThumbDot * s).withCentre ({ thumbX, track.getCentreY() }));

    g.setColour (kDimText);
    g.setFont (makeUiFont (8.5f));
    g.drawText ("2", whole ({ kMargin * s, 93.0f * s, content, 10.0f * s }), juce::Justification::centredLeft, false);
    g.drawText (juce::String (maxPoints), whole ({ kMargin * s, 93.0f * s, content, 10.0f * s }), juce::Justification::centredRight, false);

    // Draws the box at the left of the area, centred vertically, with the label 19 units in. Box
    // and label both lie in the area that mouseDown() tests, so a click on either one flips the
    // option.
    const auto drawOption = [&] (juce::Rectangle<float> area, const juce::String& label, bool on)
    {
        const juce::Rectangle<float> box { area.getX(), area.getCentreY() - kCheckSize * s / 2.0f, kCheckSize * s, kCheckSize * s };

        if (on)
        {
            g.setColour (accent);
            g.fillRoundedRectangle (box, 3.0f * s);
            juce::Path tick;
            tick.startNewSubPath (box.getX() + 3.0f * s, box.getY() + 6.5f * s);
            tick.lineTo (box.getX() + 5.5f * s, box.getY() + 9.5f * s);
            tick.lineTo (box.getX() + 10.0f * s, box.getY() + 3.5f * s);
            g.setColour (juce::Colours::white);
            g.strokePath (tick, juce::PathStrokeType (1.6f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            g.setColour (kTrack);
            g.fillRoundedRectangle (box, 3.0f * s);
            g.setColour (kBorder);
            g.drawRoundedRectangle (box.reduced (0.5f), 3.0f * s, 1.0f);
        }

        g.setColour (kLabelText);
        g.setFont (makeUiFont (10.5f));
        g.drawText (label, whole (area.withTrimmedLeft ((kCheckSize + 6.0f) * s)), juce::Justification::centredLeft, true);
    };

    drawOption (removeBeziersBounds, "Remove Beziers", removeBeziers);
    drawOption (roundBounds, "Round to Semitone", roundToSemitone);

    // One tone serves for all three parts: faint for the fill, stronger for the outline and at
    // full strength for the text.
    const auto drawButton = [&] (juce::Rectangle<float> area, const juce::String& text, juce::Colour tone)
    {
        g.setColour (tone.withAlpha (0.12f));
        g.fillRoundedRectangle (area, 4.0f * s);
        g.setColour (tone.withAlpha (0.55f));
        g.drawRoundedRectangle (area.reduced (0.5f), 4.0f * s, 1.0f);
        g.setColour (tone);
        g.setFont (makeUiFontSemiBold (11.0f));
        g.drawText (text, whole (area), juce::Justification::centred, false);
    };

    drawButton (cancelBounds, "Cancel", kCancelRed);
    drawButton (applyBounds, "Apply", kApplyGreen);
}

// The close cross lies inside the title strip, so it has to be tested first or a press on it would
// start a window drag. The areas further down do not overlap.
void SimplifyDialog::mouseDown (const juce::MouseEvent& event)
{
    layout();
    const auto p = event.position;

    if (closeBounds.contains (p))
    {
        if (onCancel)
            onCancel();

        return;
    }

    if (p.y < kTitleBarHeight * scale())
    {
        windowDragging = true;
        // Kept in screen coordinates because the dialog moves under the mouse during the drag,
        // which would shift local positions along with it.
        dragStartScreen = event.getScreenPosition();
        dragStartPosition = getPosition();
        return;
    }

    if (sliderBounds.contains (p))
    {
        sliderDragging = true;
        // A press anywhere on the slider moves the thumb there at once, without having to hit the
        // thumb first.
        setBudgetFromX (p.x);
        return;
    }

    // Takes the option by reference so that the member itself changes. It calls onPointsChanged
    // directly, as setBudgetFromX() would return early on an unchanged count. The callback passes
    // only the count, so its receiver has to read the options from the dialog.
    const auto flip = [this] (bool& option)
    {
        option = ! option;

        if (onPointsChanged)
            onPointsChanged (targetPoints);

        repaint();
    };

    if (removeBeziersBounds.contains (p))
        flip (removeBeziers);
    else if (roundBounds.contains (p))
        flip (roundToSemitone);
    else if (applyBounds.contains (p) && onApply)
        onApply();
    else if (cancelBounds.contains (p) && onCancel)
        onCancel();
}

void SimplifyDialog::mouseDrag (const juce::MouseEvent& event)
{
    // Once begun, a slider drag goes on even when the mouse leaves the slider area; budgetForX()
    // limits the value.
    if (sliderDragging)
    {
        setBudgetFromX (event.position.x);
        return;
    }

    if (! windowDragging)
        return;

    // Adds the whole distance since the press to the start position, so a drag held back at an
    // edge picks up again exactly under the mouse. From (100, 50), a movement of (30, -60) gives
    // (130, -10), which is then limited to y = 0.
    const auto moved = dragStartPosition + (event.getScreenPosition() - dragStartScreen);
    const auto* parent = getParentComponent();
    // If the dialog is larger than its parent the difference is negative; the max turns it into 0
    // and pins the dialog to the top left.
    const int maxX = parent != nullptr ? std::max (0, parent->getWidth() - getWidth()) : moved.x;
    const int maxY = parent != nullptr ? std::max (0, parent->getHeight() - getHeight()) : moved.y;
    setTopLeftPosition (std::clamp (moved.x, 0, maxX), std::clamp (moved.y, 0, maxY));
}

void SimplifyDialog::mouseUp (const juce::MouseEvent&)
{
    sliderDragging = false;
    windowDragging = false;
}

// The clickable areas are tested before the title strip, so the close cross shows the pointing
// hand and the rest of the strip the dragging hand.
void SimplifyDialog::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.position;
    const bool pointing = closeBounds.contains (p) || sliderBounds.contains (p) || removeBeziersBounds.contains (p)
                          || roundBounds.contains (p) || cancelBounds.contains (p) || applyBounds.contains (p);

    if (pointing)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (p.y < kTitleBarHeight * scale())
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    closeHovered = closeBounds.contains (p);
    repaint();
}

void SimplifyDialog::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint();
    }
}

// Returning false lets the key travel on to other components. Escape and Return held with Shift,
// Ctrl or Alt are therefore passed on, while the plain keys count as handled even when their
// callback is not set.
bool SimplifyDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (onCancel)
            onCancel();

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (onApply)
            onApply();

        return true;
    }

    return false;
}
