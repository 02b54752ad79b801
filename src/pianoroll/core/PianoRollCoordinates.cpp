// View model: beats and pitches to pixels and back, timeline growth, scroll clamps, header and
// key-column layout and its resize grip, note names and the equal-division pitch grid.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMinUiScalePercent = 100;
constexpr int kMaxUiScalePercent = 200;
constexpr float kScrollOvershootFraction = 0.25f;
constexpr float kKeyNameFontHeight = 10.0f;
constexpr int kKeyNamePadding = 10;
constexpr float kRatioLabelMaxFontHeight = 12.0f;
constexpr int kRatioLabelPadding = 12;
constexpr double kEdoAnchorNote = 60.0;
constexpr int kSemitonesPerOctave = 12;
constexpr float kKeyColumnGripWidth = 6.0f;

const char* const kSharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

int ceilToInt (double v) noexcept { return static_cast<int> (std::ceil (v)); }

// Rounds a beat count up to whole bars, then up to a whole beat.
int roundUpToBars (double beats, double barLength) noexcept
{
    return ceilToInt (std::ceil (beats / barLength) * barLength);
}
} // namespace

float PianoRollEditor::getVisibleBeats() const noexcept
{
    return static_cast<float> (viewModel.timelineBeats) / viewModel.horizontalZoom;
}

float PianoRollEditor::getVisibleKeyCount() const noexcept
{
    return static_cast<float> (kNumKeys) / viewModel.verticalZoom;
}

float PianoRollEditor::getPixelsPerBeat() const noexcept
{
    return static_cast<float> (getWidth() - viewModel.keyColumnWidth) / (static_cast<float> (viewModel.timelineBeats) / viewModel.horizontalZoom);
}

float PianoRollEditor::getKeyHeight() const noexcept
{
    return static_cast<float> (getHeight() - viewModel.headerHeight) / (static_cast<float> (kNumKeys) / viewModel.verticalZoom);
}

float PianoRollEditor::beatToX (double beat) const noexcept
{
    return static_cast<float> (static_cast<double> (getPixelsPerBeat()) * (beat - static_cast<double> (viewModel.scrollBeat)))
           + static_cast<float> (viewModel.keyColumnWidth);
}

double PianoRollEditor::xToBeat (float x) const noexcept
{
    return static_cast<double> ((x - static_cast<float> (viewModel.keyColumnWidth)) / getPixelsPerBeat() + viewModel.scrollBeat);
}

float PianoRollEditor::pitchToY (int note) const noexcept
{
    return getKeyHeight() * (static_cast<float> (127 - note) - viewModel.scrollKey) + static_cast<float> (viewModel.headerHeight);
}

float PianoRollEditor::fractionalPitchToY (double pitch) const noexcept
{
    return getKeyHeight() * static_cast<float> (127.0 - pitch - static_cast<double> (viewModel.scrollKey))
           + static_cast<float> (viewModel.headerHeight);
}

int PianoRollEditor::yToPitch (float y) const noexcept
{
    const auto row = static_cast<int> ((y - static_cast<float> (viewModel.headerHeight)) / getKeyHeight() + viewModel.scrollKey);
    return std::clamp (127 - row, 0, 127);
}

float PianoRollEditor::semitonesToPixels (double semitones) const noexcept
{
    return static_cast<float> (-semitones * static_cast<double> (getKeyHeight()));
}

double PianoRollEditor::yToFractionalPitch (float y) const noexcept
{
    const double rows = static_cast<double> ((y - static_cast<float> (viewModel.headerHeight)) / getKeyHeight());
    return 127.0 - (rows + static_cast<double> (viewModel.scrollKey)) + 0.5;
}

double PianoRollEditor::pixelsToSemitones (float dy) const noexcept
{
    return -static_cast<double> (dy) / static_cast<double> (getKeyHeight());
}

bool PianoRollEditor::isOnKeyColumnEdge (float x, float y) const noexcept
{
    const auto edge = static_cast<float> (viewModel.keyColumnWidth);
    return y >= static_cast<float> (viewModel.headerHeight) && x >= edge - kKeyColumnGripWidth && x < edge;
}

juce::Rectangle<int> PianoRollEditor::getGridArea() const noexcept
{
    const float t = expressionPanel.expressionSlide;
    const float eased = (3.0f - 2.0f * t) * t * t;
    const auto panel = std::lround (eased * static_cast<float> (expressionPanel.expressionPanelHeight + kExpressionPanelChrome));
    const auto h = getHeight() - viewModel.headerHeight - static_cast<int> (expressionPanel.expressionStripHeight) - static_cast<int> (panel);
    return { viewModel.keyColumnWidth, viewModel.headerHeight, getWidth() - viewModel.keyColumnWidth, h };
}

float RollCoreSteps::maxHorizontalZoom() const noexcept
{
    return static_cast<float> (std::max (roll.viewModel.timelineBeats, PianoRollEditor::kNumKeys));
}

float PianoRollEditor::getScrollMarginBeats() const noexcept
{
    return UserSettings::instance().viewBeforeBarOne ? getVisibleBeats() * kScrollOvershootFraction : 0.0f;
}

float PianoRollEditor::clampScrollBeat (float value, float maxStart) const noexcept
{
    const float m = getScrollMarginBeats();
    const float hi = std::max (maxStart, -m);

    if (value < -m)
        return -m;

    return value > hi ? hi : value;
}

float PianoRollEditor::clampScrollKey (float value) const noexcept
{
    const float v = static_cast<float> (kNumKeys) / viewModel.verticalZoom;
    float lo = -kScrollOvershootFraction * v;
    float hi = static_cast<float> (kNumKeys) - v + kScrollOvershootFraction * v;

    // Too few visible rows to scroll at all: the view rests at the centre of the range.
    if (lo > hi)
        lo = hi = (lo + hi) / 2.0f;

    return value < lo ? lo : std::min (hi, value);
}

int PianoRollEditor::updateTimelineLength()
{
    double contentEnd = 0.0;

    for (const auto& note : localNotes)
        contentEnd = std::max (contentEnd, note.startBeat + note.lengthBeats);

    // A scanned audio file can run past the last note; its spectrogram must stay reachable.
    if (processor != nullptr && processor->getSpectrogramScanner().hasImage())
        contentEnd = std::max (contentEnd, processor->getSpectrogramScanner().getEndBeat());

    const int result = timelineLengthFor (contentEnd);

    if (UserSettings::instance().getAutoExpandTimeline())
        return result;

    if (viewModel.storedTimelineBeats >= result)
        return viewModel.storedTimelineBeats;

    viewModel.storedTimelineBeats = result;
    return result;
}

int PianoRollEditor::timelineLengthFor (double contentEnd) const noexcept
{
    const double bar = gridState.timeSigNumerator * 4.0 / gridState.timeSigDenominator;
    const int marginBeats = ceilToInt (kTimelineMarginBars * bar);
    const int contentBeats = roundUpToBars (static_cast<double> (marginBeats + ceilToInt (contentEnd)), bar);

    const double longest = static_cast<double> (std::max (contentBeats, RollViewModel::kMinTimelineBeats));
    const int visibleEnd = ceilToInt (longest / static_cast<double> (viewModel.horizontalZoom) + static_cast<double> (viewModel.scrollBeat))
                           + kVisibleEndMarginBeats;
    const int visibleBeatsEnd = roundUpToBars (static_cast<double> (visibleEnd), bar);

    return std::max ({ contentBeats, visibleBeatsEnd, RollViewModel::kMinTimelineBeats });
}

void PianoRollEditor::updateHeaderLayout()
{
    const auto& settings = UserSettings::instance();
    const int percent = (settings.isPluginInstance && settings.uiScalePlugin >= 0) ? settings.uiScalePlugin
                                                                                    : settings.uiScale;
    const float s = static_cast<float> (std::clamp (percent, kMinUiScalePercent, kMaxUiScalePercent)) / 100.0f;

    viewModel.rulerHeight = static_cast<int> (static_cast<float> (RollViewModel::kUnscaledRulerHeight) * s);
    viewModel.toolbarHeight = static_cast<int> (static_cast<float> (RollViewModel::kUnscaledToolbarHeight) * s);
    viewModel.navStripHeight = (viewModel.navigationShown && ! viewModel.navigationFloating) ? RollViewModel::kNavStripHeight : 0;
    viewModel.headerHeight = viewModel.rulerHeight + viewModel.navStripHeight + viewModel.toolbarHeight;
}

void PianoRollEditor::updateKeyColumnWidth()
{
    int w = RollViewModel::kMinKeyColumnWidth;

    if (! noteLook.keyNoteSettings.empty())
    {
        const auto font = makeUiFontSemiBold (kKeyNameFontHeight);

        for (const auto& entry : noteLook.keyNoteSettings)
            if (entry.second.customName.isNotEmpty())
                w = std::max (w, static_cast<int> (font.getStringWidthFloat (entry.second.customName)) + kKeyNamePadding);
    }

    if (tuningState.tuneSnapOn && tuningState.tuningLoaded && tuningState.currentTuning.rootDependent)
    {
        const auto size = std::min (getKeyHeight() - 1.0f, kRatioLabelMaxFontHeight);
        const auto font = makeUiFontSemiBold (size);
        w = std::max (w, static_cast<int> (font.getStringWidthFloat ("G#5  11/8")) + kRatioLabelPadding);
    }

    const int fixedWidth = UserSettings::instance().pianoKeyUserWidth;
    viewModel.keyColumnWidth = fixedWidth > 0 ? fixedWidth : w;
}

double PianoRollEditor::snapPitchToDivision (double pitch) const noexcept
{
    if (! usesPitchDivision())
        return std::round (pitch);

    const double step = getPitchDivisionStep();
    return std::clamp (std::round ((pitch - kEdoAnchorNote) / step) * step + kEdoAnchorNote, 0.0, 127.0);
}

double PianoRollEditor::snapPitchOffsetToDivision (double base, double offset) const noexcept
{
    return snapPitchToDivision (base + offset) - base;
}

bool PianoRollEditor::usesPitchDivision() const noexcept
{
    return gridState.edoDivision >= 2 && gridState.edoDivision != kSemitonesPerOctave;
}

bool PianoRollEditor::snapsToScale (bool ctrlDown) const noexcept
{
    return gridState.scaleLock && gridState.scaleHighlight && ! usesPitchDivision() && ! ctrlDown;
}

double PianoRollEditor::getPitchDivisionStep() const noexcept
{
    return usesPitchDivision() ? static_cast<double> (kSemitonesPerOctave) / gridState.edoDivision : 1.0;
}

juce::String noteNameForPitch (int note)
{
    const int pitchClass = ((note % kSemitonesPerOctave) + kSemitonesPerOctave) % kSemitonesPerOctave;
    return juce::String (kSharpNames[pitchClass]) + juce::String (note / kSemitonesPerOctave);
}
