// Menus, overlays and expression editor: the image overlay's "IMAGE" panel at the grid's right
// edge: opacity, position and scale sliders, the aspect lock and "Clear Image", painted with their
// hit rectangles and driven by presses and drags on them.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/panels/RollCardBounds.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Draws the image overlay's controls and lets the mouse change them. Painting computes the
// rectangles of the panel, sliders, lock and clear button and stores them on the overlay; a press
// is then matched against those stored rectangles, so nothing can be hit before it has been
// painted. A press on a slider records its index, and later drags turn the pointer's x into a
// fraction from 0 to 1 that becomes the real value. That conversion is the reverse of the one used
// when painting, so the two must change together.
constexpr float kPanelWidth = 150.0f, kPanelHeight = 210.0f, kPanelInset = 8.0f, kColumnInset = 6.0f;
// Pitch runs from -20 to 147 and scale from 0.1 to 10. Painting subtracts the low value and
// divides by the span, while applyOverlaySlider multiplies and adds, so both must use these same
// constants.
constexpr float kPitchLow = -20.0f, kPitchSpan = 167.0f, kScaleLow = 0.1f, kScaleSpan = 9.9f;
constexpr std::uint32_t kViolet = 0xffa78bfa, kSky = 0xff38bdf8, kGreen = 0xff22c55e;
// The order is shared by kSliderTops, the rows table in the painter and overlaySliderBounds, all
// of which are indexed by these values. A new slider needs an entry in each, placed before
// numSliders.
enum Slider { opacitySlider, positionXSlider, positionYSlider, scaleWSlider, scaleHSlider, numSliders };
// Sliders sit 26 units apart except for the last gap of 48, which makes room for the lock button
// at 120 between the two scale sliders.
constexpr float kSliderTops[numSliders] = { 20.0f, 46.0f, 72.0f, 98.0f, 146.0f };
constexpr float kLockTop = 120.0f;

float uiScale() { return UserSettings::getUiScaleFactor (UserSettings::instance()); }
bool lightTheme() { return ThemeManager::instance().getBackgroundColour().getBrightness() > 0.5f; }
// Only the padding and the minimum are multiplied by the UI scale here; the font's height is added
// as it is. The minimum keeps small fonts from squeezing the row.
float rowHeight (const juce::Font& font, float pad, float minimum, float s) { return std::max (pad * s + font.getHeight(), minimum * s); }
} // namespace

void PianoRollEditor::paintImageOverlayPanel (juce::Graphics& g)
{
    // Cleared before the early return, so a hidden overlay leaves no rectangles behind that a
    // press or a running drag could still match.
    imageOverlay->overlayPanelBounds = imageOverlay->overlayLockBounds = imageOverlay->overlayClearBounds = {};
    imageOverlay->overlaySliderBounds.fill ({});
    if (! imageOverlay->overlayShown || ! imageOverlay->overlayImage.isValid())
        return;

    const float s = uiScale();
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const float w = kPanelWidth * s, h = kPanelHeight * s;
    // The panel goes just below the scan panel when that one has bounds, and is centred vertically
    // in the grid otherwise.
    const float y = ! cardBounds->scanPanelBounds.isEmpty() ? cardBounds->scanPanelBounds.getBottom() + kPanelInset * s : grid.getCentreY() - h / 2.0f;
    imageOverlay->overlayPanelBounds = { grid.getRight() - w - kPanelInset * s, y, w, h };
    const auto panel = imageOverlay->overlayPanelBounds;

    g.setColour (juce::Colour (0xdd0a1520u));
    g.fillRoundedRectangle (panel, 6.0f * s);
    g.setColour (juce::Colour (0x44ffffffu));
    g.drawRoundedRectangle (panel, 6.0f * s, s);

    const float x0 = panel.getX() + kColumnInset * s, w0 = w - 2.0f * kColumnInset * s;
    const auto titleFont = makeUiFontSemiBold (9.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colour (kViolet));
    g.drawText ("IMAGE", juce::Rectangle<float> (x0, panel.getY() + 4.0f * s, w0, rowHeight (titleFont, 2.0f, 12.0f, s)),
                juce::Justification::centredLeft, false);

    // A timeline shorter than two beats counts as one, which keeps the Position X division away
    // from zero.
    const float timeline = viewModel.timelineBeats < 2 ? 1.0f : (float) viewModel.timelineBeats;
    struct Row { const char* label; juce::String value; float position; std::uint32_t colour; };
    // Each row holds the text of the real value and its fraction along the track. Beat 8 on a
    // 32-beat timeline gives 0.25, and pitch 63.5 gives 83.5 / 167 = 0.5.
    const Row rows[numSliders] = {
        { "Opacity", juce::String ((int) (imageOverlay->overlayOpacity * 100.0f)) + "%", imageOverlay->overlayOpacity, kViolet },
        { "Position X", juce::String (imageOverlay->overlayBeat, 1) + "b", (float) imageOverlay->overlayBeat / timeline, kSky },
        { "Position Y", juce::String ((int) imageOverlay->overlayPitch), (imageOverlay->overlayPitch - kPitchLow) / kPitchSpan, kSky },
        { "Scale W", juce::String (imageOverlay->overlayScaleW, 2) + "x", (imageOverlay->overlayScaleW - kScaleLow) / kScaleSpan, kGreen },
        { "Scale H", juce::String (imageOverlay->overlayScaleH, 2) + "x", (imageOverlay->overlayScaleH - kScaleLow) / kScaleSpan, kGreen },
    };
    const auto labelFont = makeUiFont (8.0f);
    const float labelHeight = rowHeight (labelFont, 2.0f, 12.0f, s);
    const auto labelColour = juce::Colour (lightTheme() ? 0xff555555u : 0xffb0bec5u);
    for (int k = 0; k < numSliders; ++k)
    {
        const float top = panel.getY() + kSliderTops[k] * s;
        g.setFont (labelFont);
        g.setColour (labelColour);
        const juce::Rectangle<float> labelRow (x0, top, w0, labelHeight);
        g.drawText (rows[k].label, labelRow, juce::Justification::centredLeft, false);
        g.drawText (rows[k].value, labelRow, juce::Justification::centredRight, false);

        const float trackTop = top + std::max (labelHeight + s, 13.0f * s);
        // Clamped for drawing only: a value beyond the slider's range parks the knob at the end of
        // the track, while the text still shows the true number.
        const float filled = std::clamp (rows[k].position, 0.0f, 1.0f) * w0;
        g.setColour (juce::Colour (0x33ffffffu));
        g.fillRoundedRectangle (x0, trackTop, w0, 6.0f * s, 3.0f * s);
        g.setColour (juce::Colour (rows[k].colour));
        g.fillRoundedRectangle (x0, trackTop, filled, 6.0f * s, 3.0f * s);
        g.setColour (juce::Colour (lightTheme() ? 0xff111111u : 0xfff1f5f9u));
        g.fillEllipse (x0 + filled - 4.0f * s, trackTop - s, 8.0f * s, 8.0f * s);
        // The hit area reaches 4 units above and below the 6-unit track to make it easier to grab.
        // Its left edge and width equal the track's, because the drag computes its fraction from
        // this rectangle.
        imageOverlay->overlaySliderBounds[(size_t) k] = { x0, trackTop - 4.0f * s, w0, 14.0f * s };
    }

    const auto lockFont = makeUiFontSemiBold (7.5f);
    const float lockWidth = 40.0f * s, lockHeight = rowHeight (lockFont, 2.0f, 14.0f, s);
    imageOverlay->overlayLockBounds = { x0 + (w0 - lockWidth) / 2.0f, panel.getY() + kLockTop * s, lockWidth, lockHeight };
    g.setColour (juce::Colour (imageOverlay->overlayAspectLocked ? 0x66a78bfau : 0x33ffffffu));
    g.fillRoundedRectangle (imageOverlay->overlayLockBounds, 3.0f * s);
    g.setColour (juce::Colour (imageOverlay->overlayAspectLocked ? kViolet : 0xff64748bu));
    g.drawRoundedRectangle (imageOverlay->overlayLockBounds, 3.0f * s, 0.5f * s);
    g.setFont (lockFont);
    g.setColour (juce::Colour (lightTheme() ? 0xe6111111u : 0xe6f1f5f9u));
    g.drawText (imageOverlay->overlayAspectLocked ? "Locked" : "Free", imageOverlay->overlayLockBounds, juce::Justification::centred, false);

    const auto clearFont = makeUiFontSemiBold (8.0f);
    const float clearHeight = rowHeight (clearFont, 4.0f, 16.0f, s);
    // Measured up from the panel's bottom, so a taller font makes the button grow upwards instead
    // of out of the panel.
    imageOverlay->overlayClearBounds = { x0, panel.getBottom() - 6.0f * s - clearHeight, w0, clearHeight };
    g.setColour (juce::Colour (0x33ff6666u));
    g.fillRoundedRectangle (imageOverlay->overlayClearBounds, 3.0f * s);
    g.setColour (juce::Colour (0xffff6666u));
    g.drawRoundedRectangle (imageOverlay->overlayClearBounds, 3.0f * s, 0.5f * s);
    g.setFont (clearFont);
    g.setColour (juce::Colour (0xffff9999u));
    g.drawText ("Clear Image", imageOverlay->overlayClearBounds, juce::Justification::centred, false);
}

// Expects t already clamped to 0..1 and leaves repainting to the caller. On a scale slider, t =
// 0.5 gives 0.5 * 9.9 + 0.1 = 5.05.
void RollImageOverlay::applyOverlaySlider (int slider, float t)
{
    switch (slider)
    {
        case opacitySlider:   overlayOpacity = t; break;
        case positionXSlider: overlayBeat = (double) roll.viewModel.timelineBeats * t; break;
        case positionYSlider: overlayPitch = t * kPitchSpan + kPitchLow; break;
        case scaleWSlider:
            overlayScaleW = t * kScaleSpan + kScaleLow;
            // The lock makes both scales equal; it does not preserve an earlier ratio between
            // them.
            if (overlayAspectLocked)
                overlayScaleH = overlayScaleW;
            break;
        case scaleHSlider:
            overlayScaleH = t * kScaleSpan + kScaleLow;
            if (overlayAspectLocked)
                overlayScaleW = overlayScaleH;
            break;
        default: break;
    }
}

// Only x matters, so the pointer may wander above or below the track during a drag.
bool RollImageOverlay::dragImageOverlaySlider (float x)
{
    // Clamping the index keeps the array access in range whatever draggedOverlaySlider holds.
    const auto& r = overlaySliderBounds[(size_t) std::clamp (draggedOverlaySlider, 0, numSliders - 1)];
    // A panel closed under the drag has no slider left to follow: the value stays.
    if (r.isEmpty())
        return true;
    // With a track starting at x = 100 and 138 wide, a pointer at 169 gives 0.5. Positions past
    // either end stick to 0 or 1.
    applyOverlaySlider (std::clamp (draggedOverlaySlider, 0, numSliders - 1), std::clamp ((x - r.getX()) / std::max (1.0f, r.getWidth()), 0.0f, 1.0f));
    roll.repaint();
    return true;
}

// Returns false only for a press outside the panel; a press on its empty background is still
// consumed, so it does not count as a press on the grid behind.
bool RollImageOverlay::pressImageOverlayPanel (const juce::MouseEvent& e)
{
    const auto at = e.position;
    if (overlayPanelBounds.isEmpty() || ! overlayPanelBounds.contains (at))
        return false;

    // Sliders are tested before the lock. The Scale W hit area can reach slightly below the lock's
    // top edge, and there the slider takes the press.
    for (int k = 0; k < numSliders; ++k)
    {
        if (! overlaySliderBounds[(size_t) k].contains (at))
            continue;
        // The value jumps to the pressed position at once, and the stored index tells later drags
        // which slider to follow.
        draggedOverlaySlider = k;
        return dragImageOverlaySlider (at.x);
    }
    if (overlayLockBounds.contains (at))
    {
        overlayAspectLocked = ! overlayAspectLocked;
        // Locking copies the width scale to the height scale immediately, so the two sliders agree
        // before either is moved.
        if (overlayAspectLocked)
            overlayScaleH = overlayScaleW;
        roll.repaint();
    }
    else if (overlayClearBounds.contains (at))
    {
        overlayShown = false;
        overlayImage = {};
        overlayFrames.clear();
        // Emptied here and not left to the next paint, so a press or drag arriving before it finds
        // no panel.
        overlayPanelBounds = overlayLockBounds = overlayClearBounds = {};
        overlaySliderBounds.fill ({});
        roll.repaint();
    }
    return true;
}
