// The Visualizer's state and timer tick: the ring copies, the LEARN lock, the live frequency and
// the preparation of the current view's picture.
#include "tuning/panels/Oscilloscope.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns the processor's scope data into what the next paint shows. Each tick resolves a pending
// LEARN, refreshes the live frequency, copies the rings and prepares the current view, then asks
// for a repaint. The order matters: LEARN may switch the source that the frequency lookup uses,
// and the view preparation follows the ring copy.
constexpr float kPeakDecay = 0.995f;
} // namespace

Oscilloscope::Oscilloscope (GlimmerodeAudioProcessor& owner) : processor (&owner)
{
    setOpaque (true);
}

Oscilloscope::~Oscilloscope()
{
    stopTimer();
}

int Oscilloscope::copyScopeRingBuffer (const VisualizerRing& ring, float* destination) noexcept
{
    // The write position is read once, so a writer moving on during the loop cannot shift the
    // order of the copied slots.
    const int start = ring.writeIndex.load (std::memory_order_acquire) % kRingSize;
    for (int i = 0; i < kRingSize; ++i)
        destination[i] = ring.samples[(size_t) ((start + i) % kRingSize)].load (std::memory_order_relaxed);
    return kRingSize;
}

float Oscilloscope::noteFrequency (double noteNumber) noexcept
{
    return (float) (440.0 * std::pow (2.0, (noteNumber - 69.0) / 12.0));
}

float Oscilloscope::getTriggerFrequency() const noexcept
{
    switch (frequencySource)
    {
        case follow: return followFrequency;
        // Falls back to the frequency stored when the note was locked until a live reading above
        // 20 Hz exists.
        case midi:   return liveFrequency > kMinFrequency ? liveFrequency : lockedFrequency;
        default:     return 0.0f;
    }
}

float Oscilloscope::computeWindowRms (float start, float length) const noexcept
{
    const int n = std::max (1, (int) length);
    const int i0 = (int) start;
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
    {
        // The double modulo also wraps negative positions: -3 becomes kRingSize - 3.
        const auto v = (double) leftSamples[(size_t) (((i0 + k) % kRingSize + kRingSize) % kRingSize)];
        sum += v * v;
    }
    return (float) std::sqrt (sum / n);
}

juce::Rectangle<float> Oscilloscope::getColourPickerBounds() const noexcept
{
    const auto s = currentUiScaleFactor();
    const float width = 160.0f * s, height = 130.0f * s;
    auto left = std::max (4.0f * s, swatchBounds.getCentreX() - 80.0f * s);
    // Near the right edge the picker slides left to keep a margin of 4 scaled pixels.
    if (left + width > (float) getWidth() - 4.0f * s)
        left = (float) getWidth() - width - 4.0f * s;
    return { left, swatchBounds.getBottom() + 4.0f * s, width, height };
}

void Oscilloscope::tick()
{
    const auto started = nowMs();
    if (processor != nullptr)
        sampleRate = processor->getSampleRateValue();

    if (learnArmed && getLearnTarget)
    {
        const auto [id, note] = getLearnTarget();
        // A negative id means no note was picked yet, so LEARN stays armed for the next tick.
        if (id >= 0 && learnArmed)
        {
            lockedNoteId = id;
            lockedNoteNumber = note;
            lockedFrequency = noteFrequency (note);
            learnArmed = false;
            frequencySource = midi;
            repaint();
        }
    }

    float f = 0.0f;
    if (frequencySource == midi && lockedNoteId >= 0 && getNoteFrequency)
        f = getNoteFrequency (lockedNoteId);
    else if (processor != nullptr)
        f = processor->visualizer.scopeLatestHz.load (std::memory_order_relaxed);
    // A reading of 20 Hz or less keeps the last usable frequency instead of clearing it.
    if (f > kMinFrequency)
        liveFrequency = f;

    const auto accent = ThemeManager::instance().getAccentColour();

    // Groove works from note onsets, so it leaves before the ring copy.
    if (viewMode == groove)
    {
        collectGrooveDots (started);
        traceColour = useCustomColour ? customColour : accent;
        repaint();
        return;
    }

    if (processor != nullptr)
    {
        copyScopeRingBuffer (processor->visualizer.scopeRingLeft, leftSamples.data());
        copyScopeRingBuffer (processor->visualizer.scopeRingRight, rightSamples.data());
    }

    if (viewMode == xy)
        prepareXy();
    else if (viewMode == xyz)
        prepareXyz();
    else
        updateWaveTimeBase();   // also tints traceColour by level

    if (viewMode != wave)
        traceColour = useCustomColour ? customColour : accent;
    else
        timerPeakMs = std::max (timerPeakMs * kPeakDecay, nowMs() - started);

    repaint();
}
