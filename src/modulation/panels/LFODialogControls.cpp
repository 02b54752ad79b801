// The LFO dialog's control callbacks: the Cycles and Depth sliders and labels, the debounce timer,
// the grid ladder, and the icon row of shape and envelope presets with the two flips.
#include "modulation/panels/LFODialog.h"

#include "modulation/LfoPresetShapes.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"

#include <array>
#include <cmath>

namespace
{
// Must stay in ascending order: stepGridDivisions takes the neighbour by index as the next larger
// or smaller count.
constexpr std::array<int, 9> kGridLadder { 2, 3, 4, 6, 8, 12, 16, 24, 32 };
constexpr int kRandomSlot = 9;
// Maps a preset index (0..7) to its button in iconButtons. Slots 4 and 5 are left out because they
// hold the two flips, so preset 4 sits on slot 6 and preset 7 on slot 9.
constexpr std::array<int, 8> kShapeSlots { 0, 1, 2, 3, 6, 7, 8, 9 };

// Takes a preset index, not a button slot. The seed matters only to the random steps, which any
// index outside 0..6 gives.
std::vector<PitchPoint> shapePreset (int presetIndex, std::uint32_t seed)
{
    switch (presetIndex)
    {
        case 0: return makeSineShapePoints();
        case 1: return makeTriangleShapePoints();
        case 2: return makeSawShapePoints();
        case 3: return makeSquareShapePoints();
        case 4: return makeDipShapePoints();
        case 5: return makeBumpShapePoints();
        case 6: return makePulseShapePoints();
        default: return makeRandomStepShapePoints (seed);
    }
}

// Unlike shapePreset this takes the button slot itself; any slot outside 10..13 gives the linear
// swell.
std::vector<PitchPoint> envelopePreset (int slot)
{
    switch (slot)
    {
        case 10: return makeFlatEnvelopePoints();
        case 11: return makeRiseEnvelopePoints();
        case 12: return makeFallEnvelopePoints();
        case 13: return makeSmoothSwellEnvelopePoints();
        default: return makeLinearSwellEnvelopePoints();
    }
}

/** The curve sampled for an icon; envelopes (0..1) are drawn over -1..1. */
std::function<float (float)> iconFunction (std::vector<PitchPoint> points, bool unipolar)
{
    // The lambda owns the points, because the button may call it after this function has returned.
    return [points = std::move (points), unipolar] (float t)
    {
        const double v = curveValueAt (points, static_cast<double> (t));
        return static_cast<float> (unipolar ? 2.0 * v - 1.0 : v);
    };
}
} // namespace

// Snaps count to the nearest rung, then moves one rung up or down, stopping at 2 and 32. The
// strict comparison lets the lower rung win a tie: 7 lies between 6 and 8, counts as 6, and steps
// to 8 or 4.
int stepGridDivisions (int count, bool up)
{
    size_t nearest = 0;
    for (size_t i = 1; i < kGridLadder.size(); ++i)
        if (std::abs (kGridLadder[i] - count) < std::abs (kGridLadder[nearest] - count))
            nearest = i;
    if (up)
        return kGridLadder[juce::jmin (nearest + 1, kGridLadder.size() - 1)];
    // The index is unsigned, so subtracting 1 from rung 0 would wrap round to a huge value.
    return kGridLadder[nearest == 0 ? 0 : nearest - 1];
}

void LFODialog::buildIconRow()
{
    for (int k = 0; k < 8; ++k)
    {
        const int slot = kShapeSlots[static_cast<size_t> (k)];
        auto& button = iconButtons[static_cast<size_t> (slot)];
        // The random button's icon always shows the first seed's steps.
        button.setShapeFromFunction (iconFunction (shapePreset (k, 1), false));
        button.onClick = [this, k] { pressShapePreset (k); };
    }
    iconButtons[4].setGlyph ('V');
    iconButtons[4].onClick = [this] { flipShapeVertical(); };
    iconButtons[5].setGlyph ('H');
    iconButtons[5].onClick = [this] { flipShapeHorizontal(); };
    for (int slot = 10; slot < kNumIcons; ++slot)
    {
        auto& button = iconButtons[static_cast<size_t> (slot)];
        button.setShapeFromFunction (iconFunction (envelopePreset (slot), true));
        button.onClick = [this, slot] { pressEnvelopePreset (slot); };
    }
    for (auto& button : iconButtons)
        addAndMakeVisible (button);
}

// Moves the highlight only and leaves the canvas alone. An index of -1 matches no button and so
// clears the highlight.
void LFODialog::setSelectedShapePreset (int index)
{
    selectedShapePreset = index;
    for (int k = 0; k < 8; ++k)
    {
        auto& button = iconButtons[static_cast<size_t> (kShapeSlots[static_cast<size_t> (k)])];
        button.setSelected (k == index);
        button.repaint();
    }
    repaint();
}

void LFODialog::pressShapePreset (int presetIndex)
{
    // Counting up before use gives each press of the random button a new seed. The other presets
    // ignore the 0.
    const std::uint32_t seed = presetIndex == 7 ? ++randomStepSeed : 0;
    shapeCanvas.setPoints (shapePreset (presetIndex, seed));
    setSelectedShapePreset (presetIndex);
}

void LFODialog::pressEnvelopePreset (int slot)
{
    activeCanvas().setPoints (envelopePreset (slot));
}

// Mirrors a copy of the points about zero, handles included, so the curve's bends turn over along
// with its points.
void LFODialog::flipShapeVertical()
{
    auto points = shapeCanvas.getPoints();
    const double low = shapeCanvas.getMinimum(), high = shapeCanvas.getMaximum();
    for (auto& p : points)
    {
        p.value = -p.value;
        p.handleInY = -p.handleInY;
        p.handleOutY = -p.handleOutY;
        // Negation can leave the canvas range when that is not symmetric about zero: 0.4 becomes
        // -0.4, which a minimum of 0 would raise to 0.
        p.value = p.value < low ? low : juce::jmin (p.value, high);
    }
    shapeCanvas.setPoints (std::move (points));
    setSelectedShapePreset (-1);
}

void LFODialog::flipShapeHorizontal()
{
    shapeCanvas.flipHorizontal();
    setSelectedShapePreset (-1);
}

void LFODialog::depthLabelChanged()
{
    const double x = depthValueLabel.getText().getDoubleValue();
    if (x >= 0.0 && x <= 48.0)
        depthSlider.setValue (x, juce::sendNotificationSync);
}

void LFODialog::depthSliderChanged()
{
    applyDepthGrid (depthSlider.getValue());
    // The silent update keeps the label from reporting this text back as if the user had typed it.
    depthValueLabel.setText (juce::String (depthSlider.getValue(), 1), juce::dontSendNotification);
    rebuildPreview();
}

void LFODialog::cyclesLabelChanged()
{
    const auto text = cyclesValueLabel.getText().trim();
    double c = text.getDoubleValue();
    // A rate in Hz becomes cycles by multiplying with the note's length in seconds. For 4 beats at
    // 120 bpm, "5 hz" gives 5 * 4 * 60 / 120 = 10 cycles. The floors rule out a zero length and a
    // division by zero.
    if (text.toLowerCase().endsWith ("hz"))
        c = c * juce::jmax ((t1 - t0) * noteBeats, 0.0001) * 60.0 / juce::jmax (bpm, 1.0);
    if (c >= 0.1 && c <= 1000.0)
        cyclesSlider.setValue (c, juce::sendNotificationSync);
    // Runs for refused input too, so an entry outside 0.1..1000 is replaced by the value the
    // slider still holds.
    cyclesValueLabel.setText (juce::String (cyclesSlider.getValue(), 1), juce::dontSendNotification);
}

void LFODialog::cyclesSliderChanged()
{
    updateRateReadout (activeSpeedFactor());
    // Past 150 cycles a rebuild is dear: the preview follows once the slider rests.
    if (cyclesSlider.getValue() > kDeferredCycles)
    {
        // Starting a running timer restarts its countdown, so further movement keeps pushing the
        // rebuild back.
        startTimer (kDebounceMs);
        return;
    }
    // Drops a rebuild still pending from a higher value, which would otherwise repeat the one done
    // here.
    stopTimer();
    rebuildPreview();
}

void LFODialog::timerCallback()
{
    // JUCE timers repeat until stopped; this makes it fire once per rest.
    stopTimer();
    rebuildPreview();
}
