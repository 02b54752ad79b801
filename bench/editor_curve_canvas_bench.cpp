// Speed of the curve dialogs' canvas paint: one held-curve evaluation per pixel column, so the
// cost grows with the width. Measured 2,000 px wide with the default sine and with a dense
// 64-point curve with handles.
#include "editor/WaveformCanvas.h"
#include "settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
void initialiseJuceOnce()
{
    // Left alive at exit: shutting the framework down after the other statics have gone crashes.
    static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInit);
    UserSettings::instance().uiScale = 100;
}

void paintCanvas (benchmark::State& state, int pointCount)
{
    initialiseJuceOnce();
    WaveformCanvas canvas;
    canvas.setBounds (0, 0, 2000, 240);
    canvas.setLabels ("DEPTH", "TIME");
    if (pointCount > 0)
    {
        std::vector<PitchPoint> points;
        for (int i = 0; i < pointCount; ++i)
        {
            const double t = (double) i / (pointCount - 1);
            PitchPoint p (t, std::sin (t * 12.0));
            p.handleInX = -0.004;
            p.handleOutX = 0.004;
            points.push_back (p);
        }
        canvas.setPoints (points);
    }
    juce::Image image (juce::Image::ARGB, 2000, 240, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        canvas.paintEntireComponent (g, false);
    }
}
} // namespace

static void BM_CanvasPaint2000pxSine (benchmark::State& state) { paintCanvas (state, 0); }
static void BM_CanvasPaint2000px64Points (benchmark::State& state) { paintCanvas (state, 64); }
BENCHMARK (BM_CanvasPaint2000pxSine)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CanvasPaint2000px64Points)->Unit (benchmark::kMillisecond);
