// Side panels: the roll's state of the scan panels, and what the spectrogram panel's sliders, boxes
// and summaries show and set, shared by its painter and its presses.
#include "pianoroll/panels/ScanPanelLayouts.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/panels/SpectrogramNoteExtraction.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

// Holds what the spectrogram panel's controls show and set, so that its painter and its presses
// follow the same mappings. targetsOf gathers references to the scanner, the two trace amounts and
// the audio-only flag; the slider, monitor and summary functions work through that bundle, so a
// change lands at once in the owner's value. The roll owns the state, and the state owns the
// extraction object; both are built on first request. After a scan, centrePitch finds where the
// sound lies and scrollKeyShowing turns such a pitch into a scroll position.
ScanPanelsState::ScanPanelsState() = default;
ScanPanelsState::~ScanPanelsState() = default;

ScanPanelsState& ScanPanelsState::of (PianoRollEditor& roll)
{
    if (roll.scanPanels == nullptr)
        roll.scanPanels = std::make_unique<ScanPanelsState>();
    return *roll.scanPanels;
}

// The arguments count only on the call that creates the object. Later calls return it unchanged,
// so a roll has to pass the same scanner each time.
SpectrogramNoteExtraction& ScanPanelsState::extraction (PianoRollEditor& roll, SpectrogramScanner& scanner)
{
    if (noteExtraction == nullptr)
        noteExtraction = std::make_unique<SpectrogramNoteExtraction> (roll, scanner);
    return *noteExtraction;
}

bool ScanPanelsState::isExtracting() const
{
    // The order of the tests matters: each one guards the next from a null pointer. Asking never
    // creates the extraction object.
    return noteExtraction != nullptr && noteExtraction->getJob() != nullptr && noteExtraction->getJob()->isRunning();
}

namespace ScanPanels
{
namespace
{
// Bottom of the threshold slider, whose top is 0 dB. Reading and writing the slider both use it,
// so they stay inverse to each other.
constexpr float kFloorDb = -90.0f;
// The values at slider position 1. The focus texts double the value to get a percentage, so that
// factor 2 has to change along with kMaxFocus.
constexpr float kMaxBrightness = 4.0f, kMaxBlur = 2.0f, kMaxFocus = 0.5f;

/** The whole percent below the value; a stored 0.22 (a little under it as a float) still reads 22%. */
juce::String percent (double fraction)
{
    // Rounding down keeps 0.999 at 99%, so 100% appears only from 0.999999 upward.
    return juce::String ((int) std::floor (100.0 * fraction + 1.0e-4)) + "%";
}
} // namespace

float sliderPosition (int id, const SliderTargets& t)
{
    const auto& s = t.scanner.settings;
    float position = 0.0f;
    switch (id)
    {
        // Maps -90..0 dB to 0..1: -60 dB gives (-60 + 90) / 90, about 0.33.
        case thresholdSlider:   position = (s.thresholdDb - kFloorDb) / -kFloorDb; break;
        case opacitySlider:     position = s.opacity; break;
        case brightnessSlider:  position = s.brightness / kMaxBrightness; break;
        case audioVolumeSlider: position = t.scanner.audioVolume.load (std::memory_order_acquire); break;
        case smoothingSlider:   position = t.traceSmoothing; break;
        case quantizeSlider:    position = t.traceQuantize; break;
        case blurSlider:        position = s.blur / kMaxBlur; break;
        case focusSlider:       position = s.focus / kMaxFocus; break;
        case chokeSlider:       position = s.choke; break;
        default: break;
    }
    // A stored value beyond the slider's range pins the knob to the end without changing the
    // setting: brightness 5 gives 1.25, drawn at 1.
    return juce::jlimit (0.0f, 1.0f, position);
}

// Inverse of sliderPosition, so both switches must treat an id alike or the knob would not stay
// where it is dragged. The position is limited first, which lets a drag run past the track's ends.
// Volume and the trace amounts return false because the image does not depend on them; an unknown
// id changes nothing.
bool setSliderPosition (int id, float position, const SliderTargets& t)
{
    auto& s = t.scanner.settings;
    const float p = juce::jlimit (0.0f, 1.0f, position);
    switch (id)
    {
        // Position 0.5 gives -90 + 45 = -45 dB, and 1 gives 0 dB.
        case thresholdSlider:   s.thresholdDb = kFloorDb - kFloorDb * p; return true;
        case opacitySlider:     s.opacity = p; return true;
        case brightnessSlider:  s.brightness = kMaxBrightness * p; return true;
        case blurSlider:        s.blur = kMaxBlur * p; return true;
        case focusSlider:       s.focus = kMaxFocus * p; return true;
        case chokeSlider:       s.choke = p; return true;
        case audioVolumeSlider: t.scanner.audioVolume.store (p, std::memory_order_release); return false;
        case smoothingSlider:   t.traceSmoothing = p; return false;
        case quantizeSlider:    t.traceQuantize = p; return false;
        default:                return false;
    }
}

juce::String sliderText (int id, const SliderTargets& t)
{
    const auto& s = t.scanner.settings;
    switch (id)
    {
        // The cast cuts toward zero, so -45.5 reads "-45 dB".
        case thresholdSlider:  return juce::String ((int) s.thresholdDb) + " dB";
        case opacitySlider:    return percent (s.opacity);
        // Percent of the slider's range and not of the stored factor: brightness 1 reads 25%, 4
        // reads 100%.
        case brightnessSlider: return percent (sliderPosition (id, t));
        case smoothingSlider:  return percent (t.traceSmoothing);
        case quantizeSlider:   return percent (t.traceQuantize);
        case blurSlider:       return juce::String (s.blur, 1);
        // Focus runs 0..0.5, so 0.25 reads 50%.
        case focusSlider:      return percent (2.0 * s.focus);
        case chokeSlider:      return percent (s.choke);
        default:               return {};
    }
}

const char* sliderLabel (int id)
{
    switch (id)
    {
        case thresholdSlider:   return "Threshold";
        case opacitySlider:     return "Opacity";
        case brightnessSlider:  return "Brightness";
        case audioVolumeSlider: return "Audio vol";
        case smoothingSlider:   return "Smoothing";
        case quantizeSlider:    return "Quantize";
        case blurSlider:        return "Blur";
        case focusSlider:       return "Focus";
        case chokeSlider:       return "Choke";
        default:                return "";
    }
}

juce::String bpmText (double audioBpm)
{
    // Zero or a negative tempo means none is set.
    return audioBpm > 0.0 ? juce::String (audioBpm, 1) : juce::String ("--");
}

juce::String offsetText (double offsetBeats)
{
    // Offsets within a thousandth of a beat count as none; 0.5 reads "0.50 b".
    return std::abs (offsetBeats) <= 0.001 ? juce::String ("0") : juce::String (offsetBeats, 2) + " b";
}

juce::String octaveText (int shift)
{
    // Only a positive shift needs its sign added; a negative number brings its own.
    return shift > 0 ? "+" + juce::String (shift) : juce::String (shift);
}

SliderTargets targetsOf (GlimmerodeAudioProcessor& processor, ScanPanelsState& state)
{
    // Filled in member order. The two trace amounts have the same type, so swapping them would
    // still compile. The result holds references and must not outlive the processor or the state.
    return { processor.getSpectrogramScanner(), state.traceSmoothing, state.traceQuantize, processor.audioOnly };
}

void paintSwitch (juce::Graphics& g, juce::Rectangle<float> track, bool on, juce::Colour accent, float knob, float edge)
{
    g.setColour (on ? accent.withAlpha (0.85f) : juce::Colour (0x26ffffff));
    g.fillRoundedRectangle (track, track.getHeight() / 2.0f);
    g.setColour (on ? juce::Colours::white : juce::Colour (0xff8b99ad));
    // The ellipse is placed by its left edge, hence the knob's width is subtracted on the right.
    // With a track from 0 to 30, edge 2 and knob 12, it starts at 16 when on and at 2 when off.
    g.fillEllipse (on ? track.getRight() - edge - knob : track.getX() + edge, track.getCentreY() - knob / 2.0f, knob, knob);
}

double centrePitch (const SpectrogramScanner& scanner)
{
    const auto magnitudes = scanner.copyMagnitudes();
    const auto peaks = scanner.copyColumnPeaks();
    constexpr int rows = SpectrogramScanner::kRows;
    // The two copies come from separate calls and may differ in length, so only columns complete
    // in both are counted.
    const size_t columns = std::min (peaks.size(), magnitudes.size() / rows);

    std::array<double, rows> weights {};
    double total = 0.0;
    for (size_t c = 0; c < columns; ++c)
        for (int b = 0; b < rows; ++b)
        {
            // Magnitudes lie column by column, each with its rows in sequence. Multiplying by the
            // column's peak keeps quiet columns from counting as much as loud ones.
            const double w = (double) magnitudes[c * rows + (size_t) b] * (double) peaks[c];
            weights[(size_t) b] += w;
            total += w;
        }

    // Written as a negation so that a NaN total also ends here, as do an empty and a silent scan.
    if (! (total > 0.0))
        return 0.0;

    double cumulative = 0.0;
    for (int b = 0; b < rows; ++b)
    {
        cumulative += weights[(size_t) b];
        // The median is the first row where the running sum reaches half the total: weights 1, 2,
        // 5 sum to 8, and the sums 1, 3, 8 pass 4 at the third row. The row index then becomes a
        // pitch, in fractions of a semitone.
        if (cumulative >= total / 2.0)
            return SpectrogramScanner::kLowestNote + (double) b / SpectrogramScanner::kRowsPerSemitone;
    }
    return 0.0;
}

float scrollKeyShowing (double pitch, float verticalZoom)
{
    constexpr float keys = 128.0f;
    // Zoom 2 shows 64 keys. The lower limit on the zoom avoids a division by zero.
    const float visible = keys / juce::jmax (0.001f, verticalZoom);
    float lo = -visible / 4.0f, hi = keys - visible + visible / 4.0f;
    // Below zoom 0.5 more than 256 keys fit and the limits cross. Both then take their midpoint,
    // which centres the keyboard and keeps the range valid for jlimit.
    if (lo > hi)
        lo = hi = (lo + hi) / 2.0f;
    // Half the view is subtracted to move the pitch from the top row to the middle: pitch 60 at
    // zoom 2 gives 67 - 32 = 35, within the limits -16..80.
    return juce::jlimit (lo, hi, (float) (127.0 - pitch) - visible / 2.0f);
}

int monitorMode (const SliderTargets& t)
{
    // Playback is tested first: with it off the mode is MIDI, whatever the audio-only flag holds.
    if (! t.scanner.audioPlayback.load (std::memory_order_acquire))
        return 1;
    return t.audioOnly.load (std::memory_order_acquire) ? 0 : 2;
}

void setMonitorMode (int mode, const SliderTargets& t)
{
    // Stored before the playback flag, so that a switch from MIDI to AUDIO does not pass through
    // BOTH: whoever sees playback turned on also sees this flag.
    t.audioOnly.store (mode == 0, std::memory_order_release);
    t.scanner.audioPlayback.store (mode != 1, std::memory_order_release);
}

juce::String sectionSummary (int section, const SliderTargets& t, bool traceOn)
{
    const auto& s = t.scanner.settings;
    switch (section)
    {
        case spectrogramSection:
            return juce::String ((int) s.thresholdDb) + " dB - " + percent (s.opacity);
        case claritySection:
            return "blur " + juce::String (s.blur, 1) + " - " + percent (2.0 * s.focus);
        case alignSection:
            // The tempo is rounded to a whole number here, unlike bpmText with its one decimal:
            // 128.4 reads "128 BPM".
            return (s.audioBpm > 0.0 ? juce::String (juce::roundToInt (s.audioBpm)) : juce::String ("--")) + " BPM - "
                   + juce::String (juce::roundToInt (s.tuneHz)) + " Hz";
        case playbackSection:
        {
            const int mode = monitorMode (t);
            return mode == 0 ? "audio only" : mode == 1 ? "midi only" : "both";
        }
        case traceSection:
            return traceOn ? "on" : "off";
        default:
            return {};
    }
}
} // namespace ScanPanels
