// Painting: the labels over pitch points while they are dragged or their segment is moved: the
// pitch each point sits on and its offset from the note ("D#5  +3.0st"). Identical labels of one
// note merge, labels rise above the note's LFO bands, and one that covers the last is dimmed.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Turns the pitch points being dragged or moved into small text boxes above the curve.
// pitchPointLabelsOf reads the gesture state and the point selection and returns the merged labels
// of one note in canvas coordinates; paintPitchPointLabels decides whether anything shows, clips
// to the grid, then walks the notes and places their boxes. Both work out a note's left edge,
// width and base line with the same formulas, so a change to one must be made in the other. Labels
// are rebuilt on each paint.
constexpr double kSpanEdge = 1.0e-6;
constexpr float kNameFontHeight = 16.0f, kOffsetFontHeight = 13.0f;
// Box height, padding and lifts are multiplied by the UI scale factor when painting: at 1.5 the
// box is 39 high.
constexpr float kBoxHeight = 26.0f, kBoxPadding = 7.0f, kBoxLift = 11.0f, kMergedLift = 9.0f;
constexpr float kLfoClearance = 14.0f, kLfoReach = 10.0f, kCorner = 5.0f, kLeftInset = 4.0f;
constexpr float kDimmed = 0.35f;
// The value carries no alpha byte, so the colour is invisible until withAlpha is applied.
constexpr juce::uint32 kBoxColour = 0x0A0F1A;
constexpr int kBoxAlpha = 221, kOutlineAlpha = 68;

// Times are fractions of the note's length. A span without rendered points is skipped, and the
// small tolerance lets a point lying on a span's edge count as inside despite rounding.
bool insideRenderedSpan (const NoteData& note, double time) noexcept
{
    for (const auto& span : note.lfoSpans)
        if (! span.renderedPoints.empty() && time >= span.t0 - kSpanEdge && time <= span.t1 + kSpanEdge)
            return true;

    return false;
}
} // namespace

std::vector<RollPitchPointLabel> RollPaintSteps::pitchPointLabelsOf (const NoteData& note) const
{
    std::vector<RollPitchPointLabel> labels;

    // Ghosted notes get no labels, nor does a note whose LFO span is active or being dragged.
    if (note.ghosted || note.pitchPoints.empty() || note.id == roll.gesture->activeLfoSpan.first || note.id == roll.gesture->draggedLfoSpan.first)
        return labels;

    const float keyHeight = RollCoordinateSteps { roll }.getKeyHeight();
    const float noteX = roll.beatToX (note.startBeat);
    const float noteW = RollCoordinateSteps { roll }.getPixelsPerBeat() * static_cast<float> (note.lengthBeats);
    const double exact = note.noteNumber + note.microPitch;
    // The line where an offset of 0 lies; each semitone upwards subtracts one key height from it.
    const float baseY = RollCoordinateSteps { roll }.fractionalPitchToY (exact) + keyHeight / 2.0f;

    for (int i = 0; i < static_cast<int> (note.pitchPoints.size()); ++i)
    {
        // During a point drag both the grabbed point of the primary note and every selected point,
        // on whichever note, count as dragged.
        const bool dragged = roll.gesture->pointDragActive
                             && ((note.id == roll.noteSelection.primaryNoteId && i == roll.gesture->pointDragIndex) || roll.noteSelection.selectedPoints.count ({ note.id, i }) != 0);
        const bool moved = roll.gesture->segmentMoveActive && note.id == roll.gesture->segmentMoveNote && (i == roll.gesture->segmentMoveFirst || i == roll.gesture->segmentMoveSecond);
        const auto& point = note.pitchPoints[(size_t) i];

        if (! (dragged || moved) || insideRenderedSpan (note, point.time))
            continue;

        // An origin point's height is evaluated from the curve at its time; its stored value is
        // not used.
        const double value = point.origin ? pitchCurveValueAt (note.pitchPoints, point.time) : point.value;
        const float x = noteX + noteW * static_cast<float> (point.time);
        const float y = baseY - keyHeight * static_cast<float> (value);
        // Rounds to the nearest key and keeps it within 0 to 127: note 60 with an offset of 3.4
        // gives 63.
        const int pitch = static_cast<int> (juce::jlimit (0L, 127L, std::lround (note.noteNumber + value)));
        const auto name = roll.getKeyLabel (pitch);
        const auto offset = (value >= 0.0 ? "+" : "") + juce::String (value, 1) + "st";
        // The key decides which labels merge, and its text is also what the painter measures for
        // the box width.
        const auto key = name + "  " + offset;

        // Comparing the rounded text merges nearly equal points: on note 60, offsets of 2.96 and
        // 3.04 both read "+3.0st" on key 63.
        const auto same = std::find_if (labels.begin(), labels.end(), [&key] (const RollPitchPointLabel& l) { return l.key == key; });

        if (same != labels.end())
        {
            // Running mean of the merged points' x: two points averaging 100 joined by one at 130
            // give (2 * 100 + 130) / 3 = 110. The count must be raised only afterwards. For y the
            // topmost point wins.
            same->x = (static_cast<float> (same->count) * same->x + x) / static_cast<float> (same->count + 1);
            same->y = std::min (same->y, y);
            ++same->count;
        }
        else
        {
            labels.push_back ({ x, y, name, offset, key, 1 });
        }
    }

    return labels;
}

void RollPaintCommands::paintPitchPointLabels (juce::Graphics& g)
{
    // Labels show only during a point drag or a segment move, and not once three or more points
    // are selected.
    if (roll.displaySettings.pitchPointsHidden || roll.noteSelection.selectedPoints.size() >= 3 || ! (roll.gesture->pointDragActive || roll.gesture->segmentMoveActive))
        return;

    // Restores the clip region on every way out, including the early return below.
    const juce::Graphics::ScopedSaveState saved (g);
    const auto grid = RollCoordinateSteps { roll }.getGridArea();
    g.reduceClipRegion (grid);

    // While playing with reveal on, the clip is narrowed further; a false result ends the paint
    // with no label drawn.
    if (roll.playbackState.revealOn && roll.isPlaying.load (std::memory_order_acquire) && roll.playheadBeat.load (std::memory_order_acquire) >= 0.0
        && ! RollPaintSteps { roll }.clipToRevealedArea (g))
        return;

    const float f = UserSettings::getUiScaleFactor (UserSettings::instance());
    const auto nameFont = makeUiFontSemiBold (kNameFontHeight), offsetFont = makeUiFont (kOffsetFontHeight);
    const auto accent = ThemeManager::instance().getAccentColour().brighter (0.3f);
    const float keyHeight = RollCoordinateSteps { roll }.getKeyHeight();
    // Declared outside the note loop, so a box is also checked against the last box of an earlier
    // note.
    juce::Rectangle<float> previous;

    for (const auto& note : roll.localNotes)
    {
        const float noteX = roll.beatToX (note.startBeat);
        const float noteW = RollCoordinateSteps { roll }.getPixelsPerBeat() * static_cast<float> (note.lengthBeats);

        if (noteX + noteW < static_cast<float> (grid.getX()) || noteX > static_cast<float> (grid.getRight()))
            continue;

        const double exact = note.noteNumber + note.microPitch;
        const float baseY = RollCoordinateSteps { roll }.fractionalPitchToY (exact) + keyHeight / 2.0f;

        // The vector comes back by value, so the loop keeps it alive after the temporary
        // RollPaintSteps is gone.
        for (const auto& label : RollPaintSteps { roll }.pitchPointLabelsOf (note))
        {
            // The whole text is measured in the larger name font although the offset is drawn
            // smaller.
            const float boxW = nameFont.getStringWidthFloat (label.key) + 2.0f * kBoxPadding * f;
            const float boxH = kBoxHeight * f;
            // Centred on the point, but pushed right where it would run into the key column.
            const float boxX = std::max (static_cast<float> (roll.viewModel.keyColumnWidth) + kLeftInset * f, label.x - boxW / 2.0f);
            // With scale 1, point size 10 and y at 200, the top is 200 - 5 - 26 - 11 = 158, which
            // leaves 11 pixels above the marker. A merged label sits 9 higher, at 149.
            float boxY = label.y - roll.displaySettings.pitchPointSize / 2.0f - kBoxHeight * f - kBoxLift * f - (label.count >= 2 ? kMergedLift * f : 0.0f);

            // Rise above the LFO bands the box would cover.
            float highest = std::numeric_limits<float>::max();
            for (const auto& span : note.lfoSpans)
            {
                const float from = noteX + noteW * static_cast<float> (span.t0) - kLfoReach;
                const float to = noteX + noteW * static_cast<float> (span.t1) + kLfoReach;

                // Only spans that overlap the box sideways, widened by the reach at both ends, can
                // push it up.
                if (span.renderedPoints.empty() || to < boxX || from > boxX + boxW)
                    continue;

                for (const auto& p : span.renderedPoints)
                    highest = std::min (highest, baseY - keyHeight * static_cast<float> (p.value));
            }

            // The untouched maximum means no band was met. Otherwise the box may only rise: a band
            // top at 150 with scale 1 gives 150 - 26 - 14 = 110, so 158 becomes 110.
            if (highest < std::numeric_limits<float>::max())
                boxY = std::min (boxY, highest - kBoxHeight * f - kLfoClearance * f);

            const juce::Rectangle<float> box (boxX, boxY, boxW, boxH);
            // Only the box drawn just before is compared, and the empty rectangle of the first
            // round never dims.
            const float k = ! previous.isEmpty() && box.intersects (previous) ? kDimmed : 1.0f;

            g.setColour (juce::Colour (kBoxColour).withAlpha (static_cast<juce::uint8> (std::lround (kBoxAlpha * k))));
            g.fillRoundedRectangle (box, kCorner * f);
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (std::lround (kOutlineAlpha * k))));
            g.drawRoundedRectangle (box, kCorner * f, 0.7f);

            // The two spaces match those in the key, so the name, the gap and the offset share the
            // measured width.
            const float nameW = nameFont.getStringWidthFloat (label.name + "  ");
            g.setFont (nameFont);
            g.setColour (juce::Colours::white.withAlpha (k));
            g.drawText (label.name, juce::Rectangle<float> (boxX + kBoxPadding * f, boxY, nameW, boxH).toNearestInt(),
                        juce::Justification::centredLeft, true);
            g.setFont (offsetFont);
            g.setColour (accent.withMultipliedAlpha (k));
            g.drawText (label.offset,
                        juce::Rectangle<float> (boxX + kBoxPadding * f + nameW, boxY, boxW - nameW - 2.0f * kBoxPadding * f, boxH).toNearestInt(),
                        juce::Justification::centredLeft, true);
            // Stored for dimmed boxes too, so in a run of overlapping boxes each one after the
            // first is dimmed.
            previous = box;
        }
    }
}
