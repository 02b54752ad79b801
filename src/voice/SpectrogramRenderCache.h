// What a spectrogram re-render can keep from the last one. A slider of the spectrogram panel
// re-renders the picture on every drag step, and a ten-minute file holds 8,192 columns: smoothing
// them again costs several frames. The smoothed and choked copy therefore lives on (in the caller's
// work buffer) until blur, choke or the magnitudes change; the colour of each level lives on until
// the brightness changes; and settings that the picture does not show (opacity, which the painter
// applies, and the analysis settings) leave the picture alone.
#pragma once

#include "voice/SpectrogramScanner.h"

#include <vector>

/** One per scanner; the scanner holds its image lock around every use. */
class SpectrogramRenderCache
{
public:
    /** The magnitudes were replaced: the next render smooths them again. */
    void magnitudesChanged() noexcept;

    /** Renders `magnitudes` into `image` as SpectrogramScanner::renderImage does, redoing only what
        the settings changed since the last render; `work` holds the smoothed copy between calls.
        Returns false when the image already shows these settings. */
    bool render (const std::vector<float>& magnitudes, int columns, const SpectrogramScanner::Settings& settings,
                 std::vector<float>& work, juce::Image& image);

private:
    struct Smoothing
    {
        bool on = false;
        float blur = 0.0f, choke = 0.0f;
        bool operator== (const Smoothing& o) const noexcept { return on == o.on && (! on || (blur == o.blur && choke == o.choke)); }
    };

    struct Mapping
    {
        float thresholdDb = 0.0f, brightness = 0.0f, focus = 0.0f;
        int octaveShift = 0;
        bool operator== (const Mapping& o) const noexcept
        {
            return thresholdDb == o.thresholdDb && brightness == o.brightness && focus == o.focus && octaveShift == o.octaveShift;
        }
    };

    bool smoothedValid = false;
    Smoothing smoothed;
    bool pictureValid = false;
    Mapping pictured;
    int picturedColumns = 0;
    const juce::ImagePixelData* picturedPixels = nullptr;
    float rampBrightness = -1.0f;
    std::vector<juce::PixelARGB> ramp;
};
