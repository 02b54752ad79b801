/*
 * Draws a render's progress by polling: a timer asks for a repaint, and each repaint reads the
 * shared atomic once, so the message thread neither waits for the render thread nor gets calls
 * from it. The atomic is borrowed, not owned, and must outlive the component.
 */
#include "files/audio/ExportProgressComp.h"

#include "theme/UiFonts.h"

#include <cmath>

namespace
{
    const juce::Colour kText (0xFFE2E8F0), kTrack (0xFF0B1322), kBar (0xFF22C55E), kCaption (0xFF64748B);
    constexpr float kBarTop = 24.0f, kBarHeight = 13.0f, kBarCorner = 6.5f;
    constexpr int kInset = 10;
}

ExportProgressComp::ExportProgressComp (const std::atomic<float>* renderProgress)
    : progress (renderProgress)
{
    setSize (kWidth, kHeight);
    startTimer (kRepaintIntervalMs);
}

ExportProgressComp::~ExportProgressComp()
{
    stopTimer();
}

void ExportProgressComp::timerCallback()
{
    repaint();
}

void ExportProgressComp::paint (juce::Graphics& g)
{
    // No source counts as 0, and the limits keep bar and percentage within 0 to 100 %.
    const float p = juce::jlimit (0.0f, 1.0f, progress != nullptr ? progress->load (std::memory_order_acquire) : 0.0f);
    const int w = getWidth();
    const float barWidth = (float) (w - 2 * kInset);

    g.setColour (kText);
    g.setFont (makeUiFontSemiBold (12.5f));
    g.drawText ("Rendering offline - " + juce::String ((int) std::round (p * 100.0f)) + "%", kInset, 2, w - 2 * kInset, 16,
                juce::Justification::centredLeft, true);

    g.setColour (kTrack);
    g.fillRoundedRectangle ((float) kInset, kBarTop, barWidth, kBarHeight, kBarCorner);

    // Even at 0 % a stub as wide as the bar is high shows where it will grow.
    g.setColour (kBar);
    // The full bar is 360 - 20 = 340 pixels, so the 13-pixel stub gives way to growth just below 4
    // %.
    g.fillRoundedRectangle ((float) kInset, kBarTop, juce::jmax (kBarHeight, barWidth * p), kBarHeight, kBarCorner);

    g.setColour (kCaption);
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Faster than realtime when the synth allows it.", kInset, 44, w - 2 * kInset, 14, juce::Justification::centredLeft, true);
}
