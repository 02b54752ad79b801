// Paint timing: the section timer and its decaying peak.
#include "pianoroll/core/ScopedPaintTimer.h"

#include <juce_core/juce_core.h>

// Times one stretch of painting: the constructor reads the clock only when active with a non-null
// target, and stop folds the elapsed milliseconds into that peak once.
ScopedPaintTimer::ScopedPaintTimer (float* t, bool isActive) noexcept
    : target (t),
      active (isActive && t != nullptr),
      start (active ? juce::Time::getMillisecondCounterHiRes() : 0.0)
{
}

void ScopedPaintTimer::stop() noexcept
{
    if (! active)
        return;

    active = false;
    const auto elapsed = static_cast<float> (juce::Time::getMillisecondCounterHiRes() - start);
    *target = decayedPeak (*target, elapsed);
}
