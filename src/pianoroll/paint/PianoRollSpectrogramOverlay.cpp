// Paint: the scanned spectrogram laid over the rows, stretched across the beats its columns cover.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/ScopedPaintTimer.h"
#include "pianoroll/paint/SpectrogramOverlayRefresh.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/paint/RollPaintCommands.h"

void PianoRollEditor::paintSpectrogramHeatmap (juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    // Times itself: paint calls it at either of its two places in the layer order.
    ScopedPaintTimer timer (&paintSectionMs[sectionSpectro], RollPaintCommands { *this }.isPaintTimingEnabled());
    auto& scanner = processor->getSpectrogramScanner();
    const auto snapshot = scanner.getImageSnapshot();
    if (! snapshot.present || ! (snapshot.endBeat > snapshot.startBeat))
        return;

    // Image row y is centred on pitch 21 + (347 - y) / 4: the top row's centre lies on the highest
    // quarter semitone, so the picture reaches a half row beyond both end centres.
    const float kh = RollCoordinateSteps { *this }.getKeyHeight();
    const float rowHeight = kh / (float) SpectrogramScanner::kRowsPerSemitone;
    const double topPitch = SpectrogramScanner::kLowestNote + (SpectrogramScanner::kRows - 1) / (double) SpectrogramScanner::kRowsPerSemitone;
    const float top = RollCoordinateSteps { *this }.fractionalPitchToY (topPitch) + kh / 2.0f - rowHeight / 2.0f;
    const float x0 = beatToX (snapshot.startBeat), x1 = beatToX (snapshot.endBeat);
    const juce::Rectangle<float> target (x0, top, x1 - x0, rowHeight * (float) SpectrogramScanner::kRows);

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (RollCoordinateSteps { *this }.getGridArea());
    g.setOpacity (juce::jlimit (0.0f, 1.0f, scanner.settings.opacity));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (snapshot.image, target, juce::RectanglePlacement::stretchToFit);
}

void refreshSpectrogramOverlay (PianoRollEditor& roll, const SpectrogramScanner& scanner)
{
    const auto snapshot = scanner.getImageSnapshot();
    const int revision = snapshot.present ? snapshot.revision : -1;
    const bool changed = roll.spectrogramRevisionSeen != revision;
    if (changed)
        roll.spectrogramRevisionSeen = revision;
    if (changed || scanner.isScanning())
        roll.repaint();
}
