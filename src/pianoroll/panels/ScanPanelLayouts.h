// Side panels: the Scan Audio panel (how a dropped audio file is scanned) and the spectrogram panel
// over the scan. Here are their state, which each roll owns (ScanPanelsState::of), the rectangles
// that their painters draw and their presses test, and the tables and values of their controls.
#pragma once

#include "voice/AudioToNotes.h"
#include "voice/SpectrogramScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GlimmerodeAudioProcessor;
class PianoRollEditor;
class SpectrogramNoteExtraction;

namespace ScanPanels
{
/** The Scan Audio "Detail (FFT)" buttons in panel order: label, the scanner's detail value, hint. */
struct DetailButton
{
    const char* label;
    int detail;
    const char* hint;
};

inline constexpr std::array<DetailButton, 6> detailButtons { {
    { "512", 4, "Voice, whistle, leads - sharpest motion" },
    { "1K", 0, "Balanced - most melodic sources" },
    { "2K", 1, "Finer pitch, slower - sustained parts" },
    { "4K", 2, "Bass and drones" },
    { "8K", 3, "Deep bass - very time-smeared" },
    { "BLND", 5, "Full mixes - softens moving pitch" },
} };

/** The button showing a detail value, or -1. */
inline int detailButtonOf (int detail) noexcept
{
    for (size_t i = 0; i < detailButtons.size(); ++i)
        if (detailButtons[i].detail == detail)
            return (int) i;
    return -1;
}

inline constexpr std::array<const char*, 3> channelNames { "Mono", "Left", "Right" };

// The spectrogram panel's sliders, by the id a drag keeps (3 is not used).
enum SliderId
{
    thresholdSlider = 0, opacitySlider = 1, brightnessSlider = 2, audioVolumeSlider = 4,
    smoothingSlider = 5, quantizeSlider = 6, blurSlider = 7, focusSlider = 8, chokeSlider = 9,
    numSliderIds = 10
};

enum Section { spectrogramSection = 0, claritySection, alignSection, playbackSection, traceSection, numSections };

inline constexpr std::array<const char*, numSections> sectionNames { "SPECTROGRAM", "CLARITY", "ALIGN", "PLAYBACK", "TRACE" };
/** What the "Set Audio Offset" prompt answers with: the button's result (1 OK, 0 Cancel) and the
    field's text. */
using AudioOffsetPromptResult = std::function<void (int result, const juce::String& text)>;
} // namespace ScanPanels

/** One roll's state of the two panels (message thread only). */
class ScanPanelsState
{
public:
    ScanPanelsState();
    ~ScanPanelsState();

    /** The roll's state, made on first use; it goes with the roll. */
    static ScanPanelsState& of (PianoRollEditor& roll);

    // Scan Audio panel (its open flag is the roll's scanAudioPanelOpen).
    juce::String scanAudioPath;                   // the dropped file, full path
    bool scanAudioMatchTempo = false;             // "Match project tempo" (stand-alone only)
    int scanAudioChannel = 0;                     // 0 Mono, 1 Left, 2 Right
    std::unique_ptr<juce::TextEditor> scanAudioBpmField;

    // Spectrogram panel (its lock is the roll's spectrogramPanelLocked).
    bool spectrogramPanelCollapsed = false;       // only the title strip shows
    juce::Point<float> spectrogramPanelOffset;    // the user's drag of the panel
    juce::Point<float> scanPanelGrab;
    bool spectrogramPanelDragging = false;
    int spectrogramActiveSlider = -1;             // the slider a drag moves, -1 none
    std::unique_ptr<juce::TextEditor> spectrogramBpmField;
    bool traceEnabled = false;                    // the TRACE section's switch; a press over the image traces either way
    float traceSmoothing = 0.09f;                 // 0..1
    float traceQuantize = 0.22f;                  // 0..1
    std::vector<TracePoint> spectrogramTracePath;          // x analysis column, y pitch
    std::unique_ptr<SpectrogramNoteExtraction> noteExtraction;
    bool scanWasRunning = false;                  // the roll's timer saw the scan running

    /** Shows the "Set Audio Offset" question over the roll with the field's first text and
        answers with the button's result (1 OK, 0 Cancel) and the field's text; tests answer it. */
    std::function<void (PianoRollEditor& roll, const juce::String& initialText, ScanPanels::AudioOffsetPromptResult done)> askOffset;

    /** The extraction job and trace analysis of the roll, made on first use. */
    SpectrogramNoteExtraction& extraction (PianoRollEditor& roll, SpectrogramScanner& scanner);
    bool isExtracting() const;
};

struct ScanAudioPanelLayout
{
    float s = 1.0f;
    int rowCount = 3;                                   // 4 with the stand-alone tempo switch
    juce::Rectangle<float> body, settingsBox, bpmBox, tempoSwitch, tempoSwitchHit, scan, cancel;
    std::array<juce::Rectangle<float>, 4> rows {};
    std::array<juce::Rectangle<float>, 3> channels {};
    std::array<juce::Rectangle<float>, 6> details {};
};

struct SpectrogramPanelLayout
{
    float s = 1.0f;
    bool shown = false;
    juce::Rectangle<float> body, titleStrip, fftButton;
    std::array<juce::Rectangle<float>, ScanPanels::numSections> headers {};
    std::array<juce::Rectangle<float>, ScanPanels::numSliderIds> sliders {};   // the tracks; empty when hidden
    std::array<juce::Rectangle<float>, ScanPanels::numSliderIds> sliderRows {};
    juce::Rectangle<float> overlaySwitch, traceSwitch, bpmBox, offsetBox, channelBox;
    std::array<juce::Rectangle<float>, 2> octaveSteps {}, tuneSteps {};        // minus, plus
    juce::Rectangle<float> octaveValue, tuneValue;
    std::array<juce::Rectangle<float>, 3> monitor {};                          // AUDIO, MIDI, BOTH
    // Rows for their labels.
    juce::Rectangle<float> bpmRow, offsetRow, octaveRow, tuneRow, channelRow, monitorRow, overlayRow, traceRow;
    juce::Rectangle<float> extract, clear;
};

namespace ScanPanels
{
/** The Scan Audio card centred in the roll: 3 rows in a host, 4 stand-alone. */
ScanAudioPanelLayout layoutScanAudioPanel (juce::Rectangle<int> roll, bool standalone, float s);
/** The card in the roll at the UI scale, with the stand-alone row when the processor runs stand-alone. */
ScanAudioPanelLayout layoutScanAudioPanel (juce::Rectangle<int> roll, const GlimmerodeAudioProcessor* processor);
/** The spectrogram panel in the grid, kept inside it; not shown without a scan. */
SpectrogramPanelLayout layoutSpectrogramPanel (juce::Rectangle<int> grid, const ScanPanelsState& state,
                                              const SpectrogramScanner& scanner, int sections, float s);

/** Opens the Scan Audio panel for a dropped audio file: each opening starts from Mono, without the
    tempo switch and with a new empty "Audio BPM" field, and keeps the scanner's detail. The caller
    sets the open flag. */
void openScanAudioPanel (PianoRollEditor& roll, const juce::String& path);
/** The Scan Audio "Audio BPM" field, and the spectrogram panel's BPM field over `box`. */
std::unique_ptr<juce::TextEditor> makeScanAudioBpmField();
std::unique_ptr<juce::TextEditor> makeSpectrogramBpmField (double audioBpm, juce::Colour accent);

/** Closes the Scan Audio panel's field and, with startScan, hands the panel's choices to the scanner
    and scans the file (when it exists): the typed tempo or -1, the channel, and the project tempo,
    which the stand-alone app's "Match project tempo" replaces by the typed one. The caller clears
    the open flag. */
void closeScanAudioPanel (PianoRollEditor& roll, GlimmerodeAudioProcessor* processor, bool startScan);
/** The spectrogram panel's BPM field over its box (nothing when the box has no area), focused; it
    replaces an older one. */
void openSpectrogramBpmField (PianoRollEditor& roll, SpectrogramScanner& scanner, juce::Rectangle<float> bpmBox);
/** Applies (Return, focus loss) or discards (Escape) the spectrogram panel's BPM field. */
void commitSpectrogramBpmField (PianoRollEditor& roll, SpectrogramScanner& scanner, bool apply);
/** Scans the last scanned file again with the scanner's current settings, waking the roll's timer. */
void rescan (PianoRollEditor& roll, SpectrogramScanner& scanner);

/** What the spectrogram panel's controls move: the scanner's settings and the roll's trace amounts
    and monitor choice. */
struct SliderTargets
{
    SpectrogramScanner& scanner;
    float& traceSmoothing;
    float& traceQuantize;
    std::atomic<bool>& audioOnly;                 // the processor's Monitor "AUDIO" flag
};
SliderTargets targetsOf (GlimmerodeAudioProcessor& processor, ScanPanelsState& state);

/** The slider's position 0..1 for its current value. */
float sliderPosition (int id, const SliderTargets& targets);
/** Sets the slider's value from a position 0..1; true when the image must be rebuilt. */
bool setSliderPosition (int id, float position, const SliderTargets& targets);
/** The value text a slider row shows (empty for Audio vol). */
juce::String sliderText (int id, const SliderTargets& targets);
const char* sliderLabel (int id);
/** The section's summary while it is collapsed. */
juce::String sectionSummary (int section, const SliderTargets& targets, bool traceOn);
/** "AUDIO" 0, "MIDI" 1, "BOTH" 2: the scanner's playback flag and the roll's audio-only choice. */
int monitorMode (const SliderTargets& targets);
void setMonitorMode (int mode, const SliderTargets& targets);
juce::String bpmText (double audioBpm);
juce::String offsetText (double offsetBeats);
juce::String octaveText (int shift);
/** The "Set Audio Offset" prompt over the roll; its answer goes to onAudioOffsetResult while the
    roll is still there. */
void askAudioOffset (PianoRollEditor& roll, SpectrogramScanner& scanner);
/** The prompt's answer: on 1 (OK) the trimmed text's beats (0 for a text that is no number)
    become the scan's start offset, the scan reruns and the roll repaints; 0 (Cancel) keeps it. */
void onAudioOffsetResult (PianoRollEditor& roll, SpectrogramScanner& scanner, int result, const juce::String& text);
/** The alert window itself: the question icon, the roll as associated component, one "offset"
    field labelled "Beats", and "OK" (1) / "Cancel" (0) that answer clicks only. */
void showAudioOffsetWindow (PianoRollEditor& roll, const juce::String& initialText, AudioOffsetPromptResult done);
/** The right-click menu's choice: hide or show the settings, or lock or unlock the panel. */
void onSpectrogramPanelMenuResult (PianoRollEditor& roll, int id);
/** The FFT menu's choice: ids 1..6 the detail + 1, ids 7..9 the blend mode + 7; a change rescans. */
void onFftMenuResult (PianoRollEditor& roll, SpectrogramScanner& scanner, int id);
/** mouseDrag: the title-strip drag or the slider pressed last; false when neither is active. */
bool dragSpectrogramPanel (PianoRollEditor& roll, SpectrogramScanner& scanner, juce::Point<float> mouse);
/** mouseUp: no slider and no panel drag any more. */
void releaseSpectrogramPanel (PianoRollEditor& roll);
/** A Brush or Pencil press over the scanned spectrogram, without Ctrl, starts a trace at its point;
    false otherwise (the press goes on to the tool's own stroke). */
bool startTrace (PianoRollEditor& roll, juce::Point<float> at, juce::ModifierKeys mods);
/** A drag step of the trace: once the point moved more than 0.1 frame or 0.05 semitone it joins
    the path, and the notes along the path come back. */
std::optional<std::vector<DetectedNote>> extendTrace (PianoRollEditor& roll, SpectrogramScanner& scanner,
                                                     juce::Point<float> mouse);

/** The weighted median pitch of the scan (rows weighted by their level in each column times the
    column's loudness); 0 without a result. */
double centrePitch (const SpectrogramScanner& scanner);
/** The roll's scroll key (rows below note 127 at the top) that centres the pitch, kept within a
    quarter of the view beyond either end of the keyboard. */
float scrollKeyShowing (double pitch, float verticalZoom);

/** A switch: the track, the knob at the right in white when on, at the left in grey when off. */
void paintSwitch (juce::Graphics& g, juce::Rectangle<float> track, bool on, juce::Colour accent, float knob, float edge);
} // namespace ScanPanels
