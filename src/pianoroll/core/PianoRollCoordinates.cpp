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
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"

namespace
{
constexpr int kMinUiScalePercent = 100;
constexpr int kMaxUiScalePercent = 200;
// Share of the visible span that scrolling may pass beyond either end of the keys, and before beat
// 0 when viewBeforeBarOne is set.
constexpr float kScrollOvershootFraction = 0.25f;
constexpr float kKeyNameFontHeight = 10.0f;
constexpr int kKeyNamePadding = 10;
constexpr float kRatioLabelMaxFontHeight = 12.0f;
constexpr int kRatioLabelPadding = 12;
// The pitch grid is counted from this note, so note 60 stays on the grid whatever the division is.
constexpr double kEdoAnchorNote = 60.0;
constexpr int kSemitonesPerOctave = 12;
constexpr float kKeyColumnGripWidth = 6.0f;

int ceilToInt (double v) noexcept { return static_cast<int> (std::ceil (v)); }

// Rounds a beat count up to whole bars, then up to a whole beat.
int roundUpToBars (double beats, double barLength) noexcept
{
    // The second ceil matters for bars that are not whole beats: 8 beats in bars of 3.5 become 3
    // bars, 10.5 beats, then 11. The result can therefore lie past a bar line, but never before
    // the beats passed in.
    return ceilToInt (std::ceil (beats / barLength) * barLength);
}
} // namespace

// Zoom 1 shows the whole timeline; 64 beats at zoom 4 show 16. The zoom is a divisor here and must
// not be zero.
float RollCoordinateSteps::getVisibleBeats() const noexcept
{
    return static_cast<float> (roll.viewModel.timelineBeats) / roll.viewModel.horizontalZoom;
}

float RollCoordinateSteps::getVisibleKeyCount() const noexcept
{
    return static_cast<float> (roll.kNumKeys) / roll.viewModel.verticalZoom;
}

float RollCoordinateSteps::getPixelsPerBeat() const noexcept
{
    // The key column is taken off first, so changing its width rescales each beat. A 1080 pixel
    // roll with an 80 pixel column and 16 visible beats gives 62.5 pixels per beat.
    return static_cast<float> (roll.getWidth() - roll.viewModel.keyColumnWidth) / (static_cast<float> (roll.viewModel.timelineBeats) / roll.viewModel.horizontalZoom);
}

float RollCoordinateSteps::getKeyHeight() const noexcept
{
    // Uses the full height below the header, not the height from getGridArea, so sliding the
    // expression panel open covers rows without squeezing them.
    return static_cast<float> (roll.getHeight() - roll.viewModel.headerHeight) / (static_cast<float> (roll.kNumKeys) / roll.viewModel.verticalZoom);
}

namespace
{
// v on the nearest device pixel of the scale; v itself where the scale or v is unusable.
double nearestDevicePixel (double v, float deviceScale) noexcept
{
    const double scale = static_cast<double> (deviceScale);
    // The negated comparison also catches a NaN scale, which a plain scale <= 0 test would let
    // through to the division.
    if (! (scale > 0.0) || ! std::isfinite (scale) || ! std::isfinite (v))
        return v;
    // At scale 1.5, 10.3 becomes 15.45 device pixels, rounds to 15 and returns 10.0.
    return std::round (v * scale) / scale;
}
} // namespace

// Pixel position of beat 0 and of the top of row 0, which is note 127. Only this origin is
// rounded, not each beat or row, so spacing stays even while scrolling. The four mapping functions
// below repeat the same rounded expression; a change to one must be made in all of them, or
// drawing and hit testing drift apart.
juce::Point<double> RollCoordinateSteps::getViewOrigin() const noexcept
{
    const auto& view = roll.viewModel;
    return { nearestDevicePixel (static_cast<double> (view.keyColumnWidth) - static_cast<double> (getPixelsPerBeat()) * static_cast<double> (view.scrollBeat), view.deviceScale),
             nearestDevicePixel (static_cast<double> (view.headerHeight) - static_cast<double> (getKeyHeight()) * static_cast<double> (view.scrollKey), view.deviceScale) };
}

// Inverse of rowToY. The whole part counts rows down from note 127 and the fraction is the
// position inside the row. With a key height of zero the result is not finite, which yToPitch
// handles itself.
double RollCoordinateSteps::yToRow (float y) const noexcept
{
    const auto& view = roll.viewModel;
    const double kh = static_cast<double> (getKeyHeight());
    return (static_cast<double> (y) - nearestDevicePixel (static_cast<double> (view.headerHeight) - kh * static_cast<double> (view.scrollKey), view.deviceScale)) / kh;
}

float RollCoordinateSteps::rowToY (double row) const noexcept
{
    const auto& view = roll.viewModel;
    const double kh = static_cast<double> (getKeyHeight());
    return static_cast<float> (nearestDevicePixel (static_cast<double> (view.headerHeight) - kh * static_cast<double> (view.scrollKey), view.deviceScale) + row * kh);
}

float PianoRollEditor::beatToX (double beat) const noexcept
{
    const double ppb = static_cast<double> (RollCoordinateSteps { *this }.getPixelsPerBeat());
    // The sum stays in double until the final cast, so far beats at high zoom lose less precision
    // than they would in float.
    return static_cast<float> (nearestDevicePixel (static_cast<double> (viewModel.keyColumnWidth) - ppb * static_cast<double> (viewModel.scrollBeat), viewModel.deviceScale) + ppb * beat);
}

// Not clamped: an x left of beat 0 gives a negative beat, which the scroll margin can bring into
// view.
double RollCoordinateSteps::xToBeat (float x) const noexcept
{
    const auto& view = roll.viewModel;
    const double ppb = static_cast<double> (getPixelsPerBeat());
    return (static_cast<double> (x) - nearestDevicePixel (static_cast<double> (view.keyColumnWidth) - ppb * static_cast<double> (view.scrollBeat), view.deviceScale)) / ppb;
}

// Gives the top edge of the note's row, not its centre: note 60 is row 67.
float RollCoordinateSteps::pitchToY (int note) const noexcept
{
    return rowToY (static_cast<double> (127 - note));
}

float RollCoordinateSteps::fractionalPitchToY (double pitch) const noexcept
{
    return rowToY (127.0 - pitch);
}

int RollCoordinateSteps::yToPitch (float y) const noexcept
{
    const double row = yToRow (y);
    // Converting an out-of-range double to int is undefined, and NaN would pass through
    // std::clamp, hence both guards before the cast. Row 67.9 truncates to 67 and gives note 60; a
    // non-finite row counts as row 0, note 127.
    const auto whole = std::isfinite (row) ? static_cast<int> (std::clamp (row, -1.0e6, 1.0e6)) : 0;
    return std::clamp (127 - whole, 0, 127);
}

float RollCoordinateSteps::semitonesToPixels (double semitones) const noexcept
{
    // The sign flips because y grows downwards while pitch grows upwards. This is a distance, so
    // neither scroll nor the rounded origin enters.
    return static_cast<float> (-semitones * static_cast<double> (getKeyHeight()));
}

double RollCoordinateSteps::yToFractionalPitch (float y) const noexcept
{
    // The half makes the centre of a row read as the whole pitch: row 67.5 gives 60.0.
    // fractionalPitchToY returns the top edge instead, so feeding its result for 60 back in here
    // yields 60.5.
    return 127.0 - yToRow (y) + 0.5;
}

double RollCoordinateSteps::pixelsToSemitones (float dy) const noexcept
{
    return -static_cast<double> (dy) / static_cast<double> (getKeyHeight());
}

bool RollCoordinateSteps::isOnKeyColumnEdge (float x, float y) const noexcept
{
    const auto edge = static_cast<float> (roll.viewModel.keyColumnWidth);
    // The grip lies wholly inside the column: with an edge at 80 it covers x from 74 up to but not
    // including 80, so the first grid pixel stays with the grid.
    return y >= static_cast<float> (roll.viewModel.headerHeight) && x >= edge - kKeyColumnGripWidth && x < edge;
}

int RollCoordinateSteps::getShownExpressionBodyHeight() const noexcept
{
    // At the window's smallest sizes a body of its set height would leave no note grid at all.
    constexpr int kGridKeptInSight = 80, kSmallestBody = 60;
    const int room = roll.getHeight() - roll.viewModel.headerHeight - static_cast<int> (roll.expressionPanel.expressionStripHeight)
                     - roll.kExpressionPanelChrome - kGridKeptInSight;
    // room may be small or negative in a low window, and the inner max then holds the limit at 60.
    // The outer min means a set height below that is still used as it is.
    return std::min (roll.expressionPanel.expressionPanelHeight, std::max (kSmallestBody, room));
}

juce::Rectangle<int> RollCoordinateSteps::getGridArea() const noexcept
{
    const float t = roll.expressionPanel.expressionPanelSlide;
    // Smoothstep easing: 0 and 1 map to themselves, and a slide of 0.25 gives 2.5 * 0.0625, about
    // 0.16, so the panel starts and stops gently.
    const float eased = (3.0f - 2.0f * t) * t * t;
    const auto panel = std::lround (eased * static_cast<float> (getShownExpressionBodyHeight() + roll.kExpressionPanelChrome));
    const auto h = roll.getHeight() - roll.viewModel.headerHeight - static_cast<int> (roll.expressionPanel.expressionStripHeight) - static_cast<int> (panel);
    return { roll.viewModel.keyColumnWidth, roll.viewModel.headerHeight, roll.getWidth() - roll.viewModel.keyColumnWidth, h };
}

float RollCoreSteps::maxHorizontalZoom() const noexcept
{
    // At a zoom equal to timelineBeats exactly one beat fills the width, so the limit has to grow
    // with the timeline.
    return static_cast<float> (std::max (roll.viewModel.timelineBeats, PianoRollEditor::kNumKeys));
}

float RollCoordinateSteps::getScrollMarginBeats() const noexcept
{
    return UserSettings::instance().viewBeforeBarOne ? getVisibleBeats() * kScrollOvershootFraction : 0.0f;
}

float RollCoordinateSteps::clampScrollBeat (float value, float maxStart) const noexcept
{
    const float m = getScrollMarginBeats();
    // A short timeline can put maxStart below the left margin; raising hi to -m keeps the range
    // from turning inside out.
    const float hi = std::max (maxStart, -m);

    if (value < -m)
        return -m;

    return value > hi ? hi : value;
}

float RollCoordinateSteps::clampScrollKey (float value) const noexcept
{
    const float v = static_cast<float> (roll.kNumKeys) / roll.viewModel.verticalZoom;
    float lo = -kScrollOvershootFraction * v;
    // With 128 keys at zoom 2, v is 64 and the range runs from -16 to 80. lo passes hi only when v
    // is more than twice the key count, that is, at a zoom under 0.5.
    float hi = static_cast<float> (roll.kNumKeys) - v + kScrollOvershootFraction * v;

    // Too few visible rows to scroll at all: the view rests at the centre of the range.
    if (lo > hi)
        lo = hi = (lo + hi) / 2.0f;

    return value < lo ? lo : std::min (hi, value);
}

// Returns the length and leaves viewModel.timelineBeats to the caller. The result also depends on
// the current zoom and scroll, so it can change while the notes do not.
int RollLayoutUpdates::updateTimelineLength()
{
    double contentEnd = 0.0;

    for (const auto& note : roll.localNotes)
        contentEnd = std::max (contentEnd, note.startBeat + note.lengthBeats);

    // A scanned audio file can run past the last note; its spectrogram must stay reachable.
    if (roll.processor != nullptr && roll.processor->getSpectrogramScanner().hasImage())
        contentEnd = std::max (contentEnd, roll.processor->getSpectrogramScanner().getEndBeat());

    const int result = RollCoordinateSteps { roll }.timelineLengthFor (contentEnd);

    if (UserSettings::instance().getAutoExpandTimeline())
        return result;

    // Without auto expand the stored length only grows: deleting the last notes or scrolling back
    // does not shorten the timeline.
    if (roll.viewModel.storedTimelineBeats >= result)
        return roll.viewModel.storedTimelineBeats;

    roll.viewModel.storedTimelineBeats = result;
    return result;
}

int RollCoordinateSteps::timelineLengthFor (double contentEnd) const noexcept
{
    // Bar length in quarter-note beats: 4/4 gives 4, 7/8 gives 3.5.
    const double bar = roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator;
    const int marginBeats = ceilToInt (roll.kTimelineMarginBars * bar);
    const int contentBeats = roundUpToBars (static_cast<double> (marginBeats + ceilToInt (contentEnd)), bar);

    const double longest = static_cast<double> (std::max (contentBeats, PianoRollView::kMinTimelineBeats));
    // The visible span is worked out from the content length, not from viewModel.timelineBeats, so
    // an earlier result does not feed its own growth. With 64 beats, zoom 4 and scroll 10 the view
    // ends at 26, before the margin.
    const int visibleEnd = ceilToInt (longest / static_cast<double> (roll.viewModel.horizontalZoom) + static_cast<double> (roll.viewModel.scrollBeat))
                           + roll.kVisibleEndMarginBeats;
    const int visibleBeatsEnd = roundUpToBars (static_cast<double> (visibleEnd), bar);

    return std::max ({ contentBeats, visibleBeatsEnd, PianoRollView::kMinTimelineBeats });
}

void RollLayoutUpdates::updateHeaderLayout()
{
    const auto& settings = UserSettings::instance();
    // A negative plugin scale means none is set, and the general one applies.
    const int percent = (settings.isPluginInstance && settings.uiScalePlugin >= 0) ? settings.uiScalePlugin
                                                                                    : settings.uiScale;
    const float s = static_cast<float> (std::clamp (percent, kMinUiScalePercent, kMaxUiScalePercent)) / 100.0f;

    roll.viewModel.rulerHeight = static_cast<int> (static_cast<float> (PianoRollView::kUnscaledRulerHeight) * s);
    roll.viewModel.toolbarHeight = static_cast<int> (static_cast<float> (PianoRollView::kUnscaledToolbarHeight) * s);
    roll.viewModel.navStripHeight = (roll.viewModel.navigationShown && ! roll.viewModel.navigationFloating) ? PianoRollView::kNavStripHeight : 0;
    // Summed last, from the heights just set; the vertical mapping reads this total, so a change
    // here moves and rescales the rows.
    roll.viewModel.headerHeight = roll.viewModel.rulerHeight + roll.viewModel.navStripHeight + roll.viewModel.toolbarHeight;
}

void PianoRollEditor::updateKeyColumnWidth()
{
    int w = PianoRollView::kMinKeyColumnWidth;

    if (! noteLook.keyNoteSettings.empty())
    {
        const auto font = makeUiFontSemiBold (kKeyNameFontHeight);

        for (const auto& entry : noteLook.keyNoteSettings)
            if (entry.second.customName.isNotEmpty())
                w = std::max (w, static_cast<int> (font.getStringWidthFloat (entry.second.customName)) + kKeyNamePadding);
    }

    if (tuningState.tuneSnapOn && tuningState.tuningLoaded && tuningState.currentTuning.rootDependent)
    {
        // The label font follows the row height, so headerHeight must be up to date before this
        // runs. Key height does not depend on the column width, so there is no circular
        // dependency.
        const auto size = std::min (RollCoordinateSteps { *this }.getKeyHeight() - 1.0f, kRatioLabelMaxFontHeight);
        const auto font = makeUiFontSemiBold (size);
        w = std::max (w, static_cast<int> (font.getStringWidthFloat ("G#5  11/8")) + kRatioLabelPadding);
    }

    const int fixedWidth = UserSettings::instance().pianoKeyUserWidth;
    // A positive user width wins even where it is narrower than the measured labels.
    viewModel.keyColumnWidth = fixedWidth > 0 ? fixedWidth : w;
}

double RollCoordinateSteps::snapPitchToDivision (double pitch) const noexcept
{
    if (! usesPitchDivision())
        return std::round (pitch);

    const double step = roll.getPitchDivisionStep();
    // A division of 5 has a step of 2.4: pitch 63 is 1.25 steps above 60, rounds to 1 and gives
    // 62.4. The clamp can end off the grid, as 127 first snaps to 127.2 and is cut back to 127.
    // The whole-semitone branch above does not clamp.
    return std::clamp (std::round ((pitch - kEdoAnchorNote) / step) * step + kEdoAnchorNote, 0.0, 127.0);
}

double RollCoordinateSteps::snapPitchOffsetToDivision (double base, double offset) const noexcept
{
    // Snaps the pitch reached, not the offset: with whole semitones, base 60.3 and offset 0.4
    // reach 60.7, snap to 61 and return about 0.7.
    return snapPitchToDivision (base + offset) - base;
}

bool RollCoordinateSteps::usesPitchDivision() const noexcept
{
    // Twelve divisions equal the plain semitone grid, and values below 2 turn the division off.
    // This also keeps zero out of the divisor in getPitchDivisionStep.
    return roll.gridState.edoDivision >= 2 && roll.gridState.edoDivision != kSemitonesPerOctave;
}

bool RollCoordinateSteps::snapsToScale (bool ctrlDown) const noexcept
{
    return roll.gridState.scaleLock && roll.gridState.scaleHighlight && ! usesPitchDivision() && ! ctrlDown;
}

double PianoRollEditor::getPitchDivisionStep() const noexcept
{
    return RollCoordinateSteps { *this }.usesPitchDivision() ? static_cast<double> (kSemitonesPerOctave) / gridState.edoDivision : 1.0;
}
