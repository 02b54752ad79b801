// Painting: the navigation overview of the whole sketch, docked as a strip under the toolbar (its
// notes cached in an image, redrawn at most every 250 ms while the notes change) or floating as a
// panel with a pitch axis; the visible window, trigger cues, the playhead and the host's position on
// it; and the horizontal scroll helpers that share its timeline arithmetic.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/WholePixelImage.h"

#include "model/CurveEvaluation.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/paint/RollGlyphs.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/ScopedDrawingArea.h"
#include "pianoroll/paint/TriggerDisplay.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Both views of the sketch take the same steps: settle their geometry and record it, bring the
// shared pitch range up to date, draw the notes through drawCachedOverviewNotes, then lay cues and
// the view box with the playhead on top. The pitch range is tied to localNotesVersion, and each
// view has its own image, because size and range differ. A held-back redraw of the strip comes
// back through a timer that repaints it. The whole timeline fills the overview's width, while
// scrolling is limited by the end computeScrollLimits works out.
constexpr double kMinSpanBeats = 0.01;
constexpr int kPitchMargin = 3;          // rows above and below the notes' range
constexpr int kFloatingPitchMargin = 2;  // more rows around it in the floating panel
constexpr double kRenderThrottleMs = 250.0;

// Notes.
constexpr juce::uint8 kOwnColourAlpha = 0xBF, kAccentAlpha = 0xA6;
// Shares of a row's height: bars take 0.7 of it, curve strokes 0.5, each with a minimum of 1 px.
constexpr float kBarShare = 0.7f, kStrokeShare = 0.5f;
constexpr float kPxPerSample = 3.0f;
constexpr int kMinSamples = 4, kMaxSamples = 1 << 14;
constexpr size_t kWalkFrom = 32;         // curves this long are read by one forward walk

// View box.
const juce::Colour kOutsideShade { 0x40000000 };
constexpr juce::uint8 kBoxFillAlpha = 0x14, kBoxEdgeAlpha = 0xB2, kCrossAlpha = 0x80, kPlayheadAlpha = 0xCC;
constexpr float kCrossGap = 1.5f, kCrossArm = 5.0f, kCrossArmShare = 0.3f;

// Docked strip.
constexpr float kArrowWidth = 18.0f;
const juce::Colour kStripFill { 0xFF080D18 }, kStripLine { 0xFF1E293B };
constexpr juce::uint8 kGripAlpha = 0xB2;
constexpr float kGripInner = 1.5f, kGripOuter = 5.5f, kGripLine = 1.2f, kGripBox = 5.0f, kGripBoxLine = 0.8f;
constexpr float kGripTurnPerBeat = 90.0f;
constexpr juce::uint8 kHoverArrowAlpha = 0x40;
const juce::Colour kArrowFill { 0x18FFFFFF }, kArrowGlyph { 0xFF94A3B8 };
constexpr float kArrowGlyphSize = 7.0f;
constexpr juce::uint8 kDockedCueAlpha = 0x99, kHostMarkerAlpha = 0x8C;
constexpr float kHostDash = 3.0f, kHostDashThickness = 1.2f;

// Floating panel.
constexpr float kPanelRightReserve = 52.0f;
constexpr float kPanelCorner = 8.0f;
const juce::Colour kPanelFill { 0xF0080D18 }, kPanelEdge { 0xFF1E293B };
constexpr juce::uint8 kPanelTopLineAlpha = 0x4C;
constexpr float kTitleHeight = 22.0f, kTitleTop = 2.0f, kTitleInset = 10.0f, kTitleFont = 11.0f;
constexpr float kGripDot = 2.5f, kGripDotSpacing = 6.0f, kGripRowA = 7.0f, kGripRowB = 12.0f;
const juce::Colour kGripDotColour { 0x40FFFFFF };
constexpr float kDockWidth = 50.0f, kDockHeight = 16.0f, kDockInset = 6.0f, kDockTop = 5.0f, kDockFont = 9.0f;
constexpr juce::uint8 kDockFillAlpha = 0x33;
constexpr float kOverviewInset = 6.0f, kOverviewTop = 24.0f, kOverviewBottom = 26.0f;
const juce::Colour kOverviewFill { 0xFF0A0F1A }, kOverviewEdge { 0xFF1A2438 };
constexpr juce::uint8 kFloatingCueAlpha = 0x80, kTagAlpha = 0xB2, kTagTextAlpha = 0xCC;
constexpr float kTagFont = 8.0f, kTagHeight = 11.0f, kTagCorner = 2.5f;
constexpr float kResizeGrip = 12.0f, kResizeGripScaled = 10.0f, kResizeGripLine = 0.8f;

/** The value of a long curve at a time that only grows from call to call. */
struct ForwardCurveWalk
{
    const std::vector<PitchPoint>& points;
    size_t index = 0;

    double at (double t) noexcept
    {
        // Stops at the last point not later than t. Where points share a time, the last of them
        // counts.
        while (index + 1 < points.size() && points[index + 1].time <= t)
            ++index;
        // After the last point the curve holds its value.
        if (index + 1 >= points.size())
            return points[index].value;

        const auto& a = points[index];
        const auto& b = points[index + 1];
        const double width = b.time - a.time;
        // Two points at the same time would divide by zero below.
        if (! (width > 0.0))
            return a.value;
        // Linear between the points: from 0 at time 0 to 2 at time 0.5, time 0.25 gives 1. The
        // limit makes times before the first point return its value.
        return a.value + std::clamp ((t - a.time) / width, 0.0, 1.0) * (b.value - a.value);
    }
};

/** The cues the roll shows: the open setup dialog's, else the processor's; null when there are none. */
const std::vector<TriggerCue>* shownCues (const MidiTriggerDialog* dialog, GlimmerodeAudioProcessor* processor)
{
    // The pointer leads into the dialog's or the processor's own list, so it is borrowed for the
    // paint and should not be kept.
    if (dialog != nullptr)
        return &dialog->getWorkingCues();
    return processor != nullptr ? &processor->getTriggerCues() : nullptr;
}
} // namespace

//==================================================================================================
void RollPaintSteps::updateNavigationPitchRange()
{
    // Works the range out once per version of the notes. Both views call this before they read the
    // low and high pitch.
    if (roll.navigation->navigationPitchVersion == roll.localNotesVersion)
        return;
    roll.navigation->navigationPitchVersion = roll.localNotesVersion;

    if (roll.localNotes.empty())
    {
        // Without notes the range comes from the visible rows: 40 visible keys and a scrollKey of
        // 30 give 55 here and 99 below, before the limits of the keyboard.
        roll.navigation->navigationPitchLow = std::max (0, 125 - static_cast<int> (RollCoordinateSteps { roll }.getVisibleKeyCount() + roll.viewModel.scrollKey));
        roll.navigation->navigationPitchHigh = std::min (PianoRollEditor::kNumKeys - 1, 129 - static_cast<int> (roll.viewModel.scrollKey));
        return;
    }

    // The bounds start crossed over, so the first note that counts sets both, and they stay
    // crossed when every note is ghosted.
    int lo = PianoRollEditor::kNumKeys - 1, hi = 0;
    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted)
            continue;

        // Starting from zero keeps the note's own row in the range, even if its curve lies wholly
        // above or below it.
        double down = 0.0, up = 0.0;
        const auto widen = [&] (const std::vector<PitchPoint>& points)
        {
            for (const auto& point : points)
            {
                down = std::min (down, point.value);
                up = std::max (up, point.value);
            }
        };
        // The pitch curve and the rendered LFO points widen the same two bounds separately; their
        // values are not added together.
        widen (note.pitchPoints);
        for (const auto& span : note.lfoSpans)
            widen (span.renderedPoints);

        // Rounded outwards to whole rows: note 60 with offsets from -0.3 to 1.2 covers 59 to 62,
        // which the margin below extends to 56 to 65.
        hi = std::max (hi, note.noteNumber + clampedIntCast (std::ceil (up), 0, PianoRollEditor::kNumKeys));
        lo = std::min (lo, note.noteNumber + clampedIntCast (std::floor (down), -PianoRollEditor::kNumKeys, 0));
    }

    // Reached when no note counted or none falls on the keyboard; the whole keyboard is shown
    // then.
    if (std::min (hi, PianoRollEditor::kNumKeys - 1) < std::max (lo, 0))
    {
        roll.navigation->navigationPitchLow = 0;
        roll.navigation->navigationPitchHigh = PianoRollEditor::kNumKeys - 1;
        return;
    }

    roll.navigation->navigationPitchHigh = std::min (hi + kPitchMargin, PianoRollEditor::kNumKeys - 1);
    roll.navigation->navigationPitchLow = std::max (lo - kPitchMargin, 0);
}

// Draws notes without pitch points as bars at once and gathers the others as curves. It works in
// whatever coordinates area is given in, which lets drawCachedOverviewNotes call it for an image.
void PianoRollEditor::paintOverviewNotes (juce::Graphics& g, juce::Rectangle<float> area, double startBeat, double endBeat,
                                          int pitchLow, int pitchHigh)
{
    // Keeps the two divisions below from meeting an empty span of beats or of rows.
    if (localNotes.empty() || endBeat - startBeat < kMinSpanBeats || pitchHigh - pitchLow + 1 < 1)
        return;

    const float ppb = area.getWidth() / static_cast<float> (endBeat - startBeat);
    const float rowH = area.getHeight() / static_cast<float> (pitchHigh - pitchLow + 1);
    const auto accent = ThemeManager::instance().getAccentColour();
    const juce::PathStrokeType curveStroke (std::max (1.0f, kStrokeShare * rowH), juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded);
    // Kept between calls so its storage can be used again. It is shared by all of them, so it has
    // to be emptied before the first note and calls must not overlap.
    static juce::Path curve;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    // Curves of one colour are stroked together: thousands of small strokes cost far more one by one.
    juce::Colour curveColour;
    curve.clear();
    // Draws what has been gathered in the current colour and empties the path. It has to run
    // before curveColour changes, or the gathered curves would take the next note's colour.
    const auto strokeCurves = [&]
    {
        if (! curve.isEmpty())
        {
            g.setColour (curveColour);
            g.strokePath (curve, curveStroke);
        }
        curve.clear();
    };

    for (const auto& note : localNotes)
    {
        if (note.ghosted)
            continue;

        const float x = area.getX() + static_cast<float> (note.startBeat - startBeat) * ppb;
        // A very short note still gets one pixel, so it does not vanish when the whole timeline is
        // squeezed into the view.
        const float w = std::max (1.0f, static_cast<float> (note.lengthBeats) * ppb);
        // Written as a negated test so that a position that is not a number is skipped as well.
        if (! (x + w >= area.getX() && x <= area.getRight()))
            continue;

        const auto colour = note.hasCustomColours ? juce::Colour (note.colourA).withAlpha (kOwnColourAlpha) : accent.withAlpha (kAccentAlpha);

        if (note.pitchPoints.empty())
        {
            g.setColour (colour);
            // The bar starts at the top of its row: with a low pitch of 57 and rows of 4 px, note
            // 60 begins 16 px above the bottom and is 2.8 px tall.
            g.fillRect (x, area.getBottom() - static_cast<float> (note.noteNumber - pitchLow + 1) * rowH, w,
                        std::max (1.0f, kBarShare * rowH));
            continue;
        }

        // Before the first curve the path is empty, so this only sets the colour. Notes whose
        // colours alternate cause one stroke per change.
        if (colour != curveColour)
        {
            strokeCurves();
            curveColour = colour;
        }

        // One step for every 3 px, within limits: a width of 30 gives 10 steps and one of 6 gives
        // the minimum of 4.
        const int n = std::max (kMinSamples, clampedIntCast (w / kPxPerSample, 0, kMaxSamples));
        const bool walk = note.pitchPoints.size() >= kWalkFrom;
        ForwardCurveWalk walker { note.pitchPoints };

        // Includes j = n so that the curve reaches the note's end. The times only grow, as the
        // walker needs.
        for (int j = 0; j <= n; ++j)
        {
            const double t = static_cast<double> (j) / n;
            const double pitch = note.noteNumber + (walk ? walker.at (t) : pitchCurveValueAt (note.pitchPoints, t));
            // The half row puts the curve in the middle of its row, where a bar would be measured
            // from the top.
            const juce::Point<float> p (x + w * static_cast<float> (t),
                                        area.getBottom() - static_cast<float> (pitch - pitchLow + 0.5) * rowH);
            if (j == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }
    }

    // The curves of the last colour are still waiting in the path.
    strokeCurves();
}

// Marks the visible window on an overview, shades the rest and adds the playhead. Docked, the box
// spans the full height and shows only the beats; floating, it also follows the visible rows and
// gets a cross.
void RollPaintSteps::paintOverviewViewBox (juce::Graphics& g, juce::Rectangle<float> area, double startBeat, double endBeat,
                                            int pitchLow, int pitchHigh, bool floating)
{
    if (endBeat - startBeat < kMinSpanBeats || pitchHigh - pitchLow + 1 < 1)
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    const float ppb = area.getWidth() / static_cast<float> (endBeat - startBeat);
    const float rowH = area.getHeight() / static_cast<float> (pitchHigh - pitchLow + 1);
    const float visibleRows = RollCoordinateSteps { roll }.getVisibleKeyCount();

    juce::Rectangle<float> box (area.getX() + static_cast<float> (roll.viewModel.scrollBeat - startBeat) * ppb, area.getY(),
                                RollCoordinateSteps { roll }.getVisibleBeats() * ppb, area.getHeight());
    // scrollKey counts rows from the highest key, so the rows above pitchHigh are taken off first.
    // On a keyboard of 128 keys with pitchHigh 100 those are 27, and a scrollKey of 37 puts the
    // box 10 rows down.
    if (floating)
        box = box.withY (area.getY() + (roll.viewModel.scrollKey - static_cast<float> (PianoRollEditor::kNumKeys - 1 - pitchHigh)) * rowH).withHeight (visibleRows * rowH);

    box = box.getIntersection (area);
    // When the window lies outside the overview or nearly so, the recorded box is emptied and
    // nothing is drawn, the playhead included.
    if (box.getWidth() < 1.0f || box.getHeight() < 1.0f)
    {
        roll.navigation->navigationViewBoxBounds = {};
        return;
    }
    roll.navigation->navigationViewBoxBounds = box;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    g.setColour (kOutsideShade);
    // The strips above and below take the full width and the two at the sides only the box's
    // height. They do not overlap, so the translucent shade has the same strength everywhere.
    g.fillRect (area.getX(), area.getY(), area.getWidth(), box.getY() - area.getY());
    g.fillRect (area.getX(), box.getBottom(), area.getWidth(), area.getBottom() - box.getBottom());
    g.fillRect (area.getX(), box.getY(), box.getX() - area.getX(), box.getHeight());
    g.fillRect (box.getRight(), box.getY(), area.getRight() - box.getRight(), box.getHeight());
    g.setColour (accent.withAlpha (kBoxFillAlpha));
    g.fillRect (box);
    g.setColour (accent.withAlpha (kBoxEdgeAlpha));
    g.drawRect (box, 1.0f);

    if (floating)
    {
        // Worked out from the scroll position and not from the box, which has been cut to the
        // area, then limited so the cross stays at the edge when the window's middle is outside.
        const float cx = std::clamp (area.getX() + static_cast<float> (roll.viewModel.scrollBeat + RollCoordinateSteps { roll }.getVisibleBeats() / 2.0f - startBeat) * ppb,
                                     area.getX(), area.getRight());
        const float cy = std::clamp (area.getBottom()
                                         - (static_cast<float> (PianoRollEditor::kNumKeys - 1) - roll.viewModel.scrollKey - visibleRows / 2.0f
                                            - static_cast<float> (pitchLow) + 0.5f) * rowH,
                                     area.getY(), area.getBottom());
        // The arms shrink in a low overview: 3 px at a height of 10, and 5 px from about 17
        // upwards.
        const float arm = std::min (kCrossArmShare * area.getHeight(), kCrossArm);
        g.setColour (accent.withAlpha (kCrossAlpha));
        g.drawLine (cx - kCrossGap - arm, cy, cx - kCrossGap, cy, 1.0f);
        g.drawLine (cx + kCrossGap, cy, cx + kCrossGap + arm, cy, 1.0f);
        g.drawLine (cx, cy - kCrossGap - arm, cx, cy - kCrossGap, 1.0f);
        g.drawLine (cx, cy + kCrossGap, cx, cy + kCrossGap + arm, 1.0f);
    }

    // Read once into a local, because the atomic value may change between the test and the
    // drawing.
    const double head = roll.playheadBeat.load (std::memory_order_acquire);
    if (startBeat <= head && head <= endBeat)
    {
        g.setColour (roll.displaySettings.playheadColour.withAlpha (kPlayheadAlpha));
        g.drawVerticalLine (static_cast<int> (area.getX() + static_cast<float> (head - startBeat) * ppb), area.getY(),
                            area.getBottom());
    }
}

//==================================================================================================
void PianoRollEditor::paintNavigationStrip (juce::Graphics& g)
{
    const float top = static_cast<float> (viewModel.toolbarHeight);
    const float h = static_cast<float> (PianoRollView::kNavStripHeight);
    const float width = static_cast<float> (getWidth());
    const float left = static_cast<float> (viewModel.keyColumnWidth);
    const auto accent = ThemeManager::instance().getAccentColour();

    // Recorded before the clip test, so the bounds are up to date even when the strip itself is
    // not repainted. OverviewRefresh uses them to know what to repaint.
    navigation->navigationStripBounds = { left, top, width - left, h };
    navigation->navigationGripBounds = { 0.0f, top, left, h };
    if (! g.getClipBounds().toFloat().intersects (navigation->navigationStripBounds.expanded (2.0f)))
        return;

    // Everything below stays within the strip, the turning grip too.
    const ScopedDrawingArea drawingArea (g, { 0.0f, top, width, h });

    g.setColour (kStripFill);
    g.fillRect (0.0f, top, width, h);
    g.setColour (kStripLine);
    g.fillRect (0.0f, static_cast<float> (static_cast<int> (top + h - 1.0f)), width, 1.0f);

    {
        const auto centre = navigation->navigationGripBounds.getCentre();
        juce::Graphics::ScopedSaveState saved (g);
        // A quarter turn per beat, so beat 1.5 stands at 135 degrees and a full turn takes 4
        // beats. The saved state undoes the rotation before the arrows are drawn.
        if (isPlaying.load (std::memory_order_acquire))
            g.addTransform (juce::AffineTransform::rotation (
                juce::degreesToRadians (static_cast<float> (playheadBeat.load (std::memory_order_acquire)) * kGripTurnPerBeat),
                centre.x, centre.y));

        g.setColour (accent.withAlpha (kGripAlpha));
        for (const auto& [dx, dy] : { std::pair { -1.0f, -1.0f }, { 1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, 1.0f } })
            g.drawLine (centre.x + dx * kGripInner, centre.y + dy * kGripInner, centre.x + dx * kGripOuter,
                        centre.y + dy * kGripOuter, kGripLine);
        g.drawRect (centre.x - kGripBox / 2.0f, centre.y - kGripBox / 2.0f, kGripBox, kGripBox, kGripBoxLine);
    }

    navigation->navigationScrollLeftBounds = { left, top, kArrowWidth, h };
    navigation->navigationScrollRightBounds = { width - kArrowWidth, top, kArrowWidth, h };
    // The side doubles as the value of navHoverButton: -1 for the left arrow, 1 for the right.
    for (const int side : { -1, 1 })
    {
        const auto& bounds = side < 0 ? navigation->navigationScrollLeftBounds : navigation->navigationScrollRightBounds;
        const bool hovered = navigation->navHoverButton == side;
        g.setColour (hovered ? accent.withAlpha (kHoverArrowAlpha) : kArrowFill);
        g.fillRect (bounds);
        g.setColour (hovered ? accent : kArrowGlyph);
        g.fillPath (RollGlyphs::arrowHead (bounds, kArrowGlyphSize, side < 0));
    }

    // The timeline lies between the arrows. getOverviewMarkerBounds repeats this arithmetic, so a
    // change here has to be made there as well.
    const juce::Rectangle<float> area (left + kArrowWidth, top + 1.0f, width - left - 2.0f * kArrowWidth, h - 2.0f);
    const double total = static_cast<double> (viewModel.timelineBeats);
    // Has to come before the notes are drawn, since the call below reads the pitch range it
    // stores.
    RollPaintSteps { *this }.updateNavigationPitchRange();

    navigation->drawCachedOverviewNotes (g, navigation->navigationOverviewCache, area, total, navigation->navigationPitchLow, navigation->navigationPitchHigh, true);

    const auto beatX = [&] (double beat) { return area.getX() + static_cast<float> (beat / total) * area.getWidth(); };

    if (playbackState.playbackMode == GlimmerodeAudioProcessor::kPlaybackModeTrigger)
        if (const auto* cues = shownCues (toolbarState->cueEditor, processor))
            for (const auto& cue : *cues)
                if (cue.enabled && cue.startBeat >= 0.0 && cue.startBeat <= total)
                {
                    g.setColour (triggerCueColour (cue.colorIndex).withAlpha (kDockedCueAlpha));
                    // Cut to a whole pixel so the cue is one sharp column and not two faint ones.
                    g.fillRect (static_cast<float> (static_cast<int> (beatX (cue.startBeat))), area.getY(), 1.0f, area.getHeight());
                }

    double position = 0.0;
    // The host's position is drawn only while the roll is not playing and only if there is one to
    // show. The call fills position, so the tests below depend on its success.
    if (! isPlaying.load (std::memory_order_acquire) && RollPaintSteps { *this }.getHostParkedBeat (position))
    {
        // The test for a positive total protects the division in beatX.
        if (position >= 0.0 && position <= total && total > 0.0)
        {
            const float x = beatX (position);
            const float dashes[] = { kHostDash, kHostDash };
            g.setColour (displaySettings.playheadColour.withAlpha (kHostMarkerAlpha));
            g.drawDashedLine ({ x, area.getY(), x, area.getBottom() }, dashes, 2, kHostDashThickness);
        }
    }

    // Drawn last, so its shade and frame cover the notes, the cues and the host marker.
    RollPaintSteps { *this }.paintOverviewViewBox (g, area, 0.0, total, navigation->navigationPitchLow, navigation->navigationPitchHigh, false);
}

void RollNavigationView::drawCachedOverviewNotes (juce::Graphics& g, RollNavigationView::NavigationOverviewCache& cache, juce::Rectangle<float> area,
                                               double total, int pitchLow, int pitchHigh, bool throttled)
{
    // The notes are drawn into the image only when what they depend on changed. Throttled, a change
    // of the notes alone is drawn at most every 250 ms, and a held-back change once that time has
    // passed; otherwise at once, so that the image always shows what a direct drawing would.
    const auto accent = ThemeManager::instance().getAccentColour();
    // The image is laid at a whole position and the remaining fraction stays inside it: an area
    // starting at 78.4 gives origin 78 and is drawn from 0.4.
    const juce::Point<int> origin (static_cast<int> (std::floor (area.getX())), static_cast<int> (std::floor (area.getY())));
    const auto within = area.translated (static_cast<float> (-origin.x), static_cast<float> (-origin.y));

    // The image holds device pixels, so a scaled display lays it as it is instead of resampling it.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Measured from the origin to the area's far edge, so the fraction is included, and rounded up
    // so the last column is not cut off.
    const int imageW = std::max (1, static_cast<int> (std::ceil (within.getRight() * scale)));
    const int imageH = std::max (1, static_cast<int> (std::ceil (within.getBottom() * scale)));
    // Everything but the notes that shapes the image. A mismatch is drawn at once even when
    // throttled, because the old image would have the wrong size, range or colour.
    const bool keyMatches = cache.image.isValid() && cache.width == imageW && cache.height == imageH && cache.scale == scale
                            && cache.pitchLow == pitchLow && cache.pitchHigh == pitchHigh && cache.totalBeats == total
                            && cache.accent == accent.getARGB();
    const double now = roll.rollClockMs();
    bool render = ! keyMatches || (! throttled && cache.notesVersion != roll.localNotesVersion);
    if (throttled && keyMatches && cache.notesVersion != roll.localNotesVersion)
    {
        const double waited = now - cache.renderedAtMs;
        render = waited >= kRenderThrottleMs;
        // Started once and not restarted by further paints, which would keep pushing the redraw
        // back. After a wait of 100 ms it is set to 151; the extra millisecond makes sure the
        // limit has passed when it fires.
        if (! render && ! overviewRefresh.isTimerRunning())
            overviewRefresh.startTimer (std::max (1, static_cast<int> (std::ceil (kRenderThrottleMs - waited)) + 1));
    }

    if (render)
    {
        // An image of the right size is cleared and used again; the new one below is created
        // already cleared.
        if (cache.image.isValid() && cache.image.getWidth() == imageW && cache.image.getHeight() == imageH)
            cache.image.clear (cache.image.getBounds());
        else
            cache.image = juce::Image (juce::Image::ARGB, imageW, imageH, true);

        {
            // The inner block ends this graphics context before the image is drawn to the screen.
            juce::Graphics imageGraphics (cache.image);
            // The notes are described in unscaled units, so the scale turns them into the image's
            // device pixels.
            imageGraphics.addTransform (juce::AffineTransform::scale (scale));
            roll.paintOverviewNotes (imageGraphics, within, 0.0, total, pitchLow, pitchHigh);
        }

        // The key is stored only after a redraw. While a change is held back the old notesVersion
        // stays, which is how the next paint notices that one is still due.
        cache.width = imageW;
        cache.scale = scale;
        cache.height = imageH;
        cache.pitchLow = pitchLow;
        cache.pitchHigh = pitchHigh;
        cache.totalBeats = total;
        cache.accent = accent.getARGB();
        cache.notesVersion = roll.localNotesVersion;
        cache.renderedAtMs = now;
    }

    // Runs whether or not the image was redrawn, so a held-back change shows the previous notes
    // meanwhile. The inverse scale brings device pixels back to the editor's units before the move
    // to the origin.
    drawImageOnWholePixels (g, cache.image, juce::AffineTransform::scale (1.0f / scale)
                                            .translated (static_cast<float> (origin.x), static_cast<float> (origin.y)));
}

void RollNavigationView::OverviewRefresh::timerCallback()
{
    // A JUCE timer repeats until it is stopped, so stopping it here makes it fire once per
    // held-back change. The repaint leads back to drawCachedOverviewNotes, which then finds the
    // time has passed.
    stopTimer();
    roll.repaint (roll.navigation->navigationStripBounds.getSmallestIntegerContainer());
}

void PianoRollEditor::paintNavigationPanel (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());

    // A reference, so the limits below move the stored panel itself and it stays reachable after
    // the editor has become smaller.
    auto& panel = navigation->navigationPanelBounds;
    // The outer maximum wins, so a panel too wide for the editor starts at 0. At scale 1, a panel
    // of 300 in a width of 1000 goes no further right than 648.
    panel.setX (std::max (0.0f, std::min (panel.getX(), width - panel.getWidth() - kPanelRightReserve * s)));
    panel.setY (std::max (0.0f, std::min (panel.getY(), height - panel.getHeight())));
    const float x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();

    g.setColour (kPanelFill);
    g.fillRoundedRectangle (panel, kPanelCorner);
    g.setColour (kPanelEdge);
    g.drawRoundedRectangle (panel, kPanelCorner, 1.0f);
    // The line runs only between the rounded corners and is left out when the panel is too narrow
    // to have such a stretch.
    if (w - 2.0f * kPanelCorner > 0.0f)
    {
        g.setColour (accent.withAlpha (kPanelTopLineAlpha));
        g.fillRect (x + kPanelCorner, static_cast<float> (static_cast<int> (y + 1.0f)), w - 2.0f * kPanelCorner, 1.0f);
    }

    const auto titleFont = makeUiFontSemiBold (kTitleFont);
    const juce::String title ("Navigation");
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText (title, juce::Rectangle<float> (x + kTitleInset * s, y + kTitleTop * s, std::ceil (titleFont.getStringWidthFloat (title) + 4.0f * s),
                                               kTitleHeight * s),
                juce::Justification::centredLeft, false);

    g.setColour (kGripDotColour);
    for (const float row : { kGripRowA, kGripRowB })
        for (int column = -1; column <= 1; ++column)
            g.fillEllipse (x + w / 2.0f + static_cast<float> (column) * kGripDotSpacing * s - kGripDot * s / 2.0f,
                           y + row * s - kGripDot * s / 2.0f, kGripDot * s, kGripDot * s);

    // Recorded from the panel's position after it was limited, so the rectangle matches the button
    // as drawn.
    navigation->navigationDockButtonBounds = { x + w - kDockWidth * s - kDockInset * s, y + kDockTop * s, kDockWidth * s, kDockHeight * s };
    g.setColour (accent.withAlpha (kDockFillAlpha));
    g.fillRoundedRectangle (navigation->navigationDockButtonBounds, 3.0f * s);
    g.setColour (accent);
    g.drawRoundedRectangle (navigation->navigationDockButtonBounds, 3.0f * s, 0.8f);
    g.setFont (makeUiFontSemiBold (kDockFont));
    g.drawText ("DOCK", navigation->navigationDockButtonBounds, juce::Justification::centred, false);

    // Starts 24 units below the panel's top and is 26 shorter than the panel, which leaves 2 units
    // at the bottom.
    const juce::Rectangle<float> area (x + kOverviewInset * s, y + kOverviewTop * s, w - 2.0f * kOverviewInset * s,
                                       h - kOverviewBottom * s);
    navigation->navigationPanelOverviewBounds = area;
    g.setColour (kOverviewFill);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (kOverviewEdge);
    g.drawRoundedRectangle (area, 4.0f, 0.6f);

    const double total = static_cast<double> (viewModel.timelineBeats);
    RollPaintSteps { *this }.updateNavigationPitchRange();
    // Widens local copies only, since the strip uses the stored range: 56 to 65 becomes 54 to 67
    // here.
    const int low = std::max (0, navigation->navigationPitchLow - kFloatingPitchMargin);
    const int high = std::min (kNumKeys - 1, navigation->navigationPitchHigh + kFloatingPitchMargin);
    // Not throttled, so a change of the notes shows in this paint, and kept in a separate cache so
    // the two views do not replace each other's image.
    navigation->drawCachedOverviewNotes (g, navigation->floatingOverviewCache, area, total, low, high, false);

    // The least total keeps the division by it below valid.
    if (playbackState.playbackMode == GlimmerodeAudioProcessor::kPlaybackModeTrigger && total >= kMinSpanBeats)
        if (const auto* cues = shownCues (toolbarState->cueEditor, processor))
        {
            const auto tagFont = makeUiFontSemiBold (kTagFont);
            for (const auto& cue : *cues)
            {
                const float cx = area.getX() + static_cast<float> (cue.startBeat / total) * area.getWidth();
                // A cue outside the timeline is skipped whole, so its tag does not appear at the
                // panel's edge either.
                if (! cue.enabled || cx < area.getX() || cx > area.getRight())
                    continue;

                const auto colour = triggerCueColour (cue.colorIndex);
                g.setColour (colour.withAlpha (kFloatingCueAlpha));
                g.fillRect (static_cast<float> (static_cast<int> (cx)), area.getY(), 1.0f, area.getHeight());

                // A cue that answers any key is starred; others name their key.
                const auto text = cue.anyKey ? juce::String() : getKeyLabel (cue.note);
                const float starSize = kTagFont * s;
                // The tag is as wide as its star or its text plus 3 units on each side, and is
                // centred on the cue's line below.
                const float tagW = (cue.anyKey ? starSize : tagFont.getStringWidthFloat (text)) + 6.0f * s;
                const juce::Rectangle<float> tag (cx - tagW / 2.0f, area.getY() + s, tagW, kTagHeight * s);
                g.setColour (colour.withAlpha (kTagAlpha));
                g.fillRoundedRectangle (tag, kTagCorner * s);
                g.setColour (juce::Colours::black.withAlpha (kTagTextAlpha));
                if (cue.anyKey)
                {
                    g.fillPath (RollGlyphs::star (tag, starSize));
                    continue;
                }
                g.setFont (tagFont);
                g.drawText (text, tag, juce::Justification::centred, false);
            }
        }

    // The box is given the widened range the notes were drawn with; the stored one would place it
    // on the wrong rows.
    RollPaintSteps { *this }.paintOverviewViewBox (g, area, 0.0, total, low, high, true);

    // The grip grows with the interface scale up to 12 px: scale 1 gives 10, scale 1.5 stays at
    // 12.
    const float grip = std::min (kResizeGrip, kResizeGripScaled * s);
    const float gx = x + w - grip - 2.0f, gy = y + h - grip - 2.0f;
    g.setColour (kGripDotColour);
    // Three parallel diagonals, each shorter than the last and nearer to the panel's corner.
    for (int j = 0; j < 3; ++j)
        g.drawLine (gx + 0.3f * grip * static_cast<float> (j), gy + grip, gx + grip, gy + 0.3f * grip * static_cast<float> (j),
                    kResizeGripLine);
}

//==================================================================================================
juce::Rectangle<int> PianoRollEditor::getOverviewMarkerBounds (double beat) const noexcept
{
    // Gives the small area around a beat on the docked strip. It is empty when the strip is hidden
    // or floating, the timeline is too short or the beat lies outside it, and the negated test
    // also catches a beat that is not a number.
    const double total = static_cast<double> (viewModel.timelineBeats);
    if (! viewModel.navigationShown || viewModel.navigationFloating || total < kMinSpanBeats || ! (beat >= 0.0 && beat <= total))
        return {};

    const double span = getWidth() - viewModel.keyColumnWidth - 2.0 * kArrowWidth;
    // With a width of 1096 and a key column of 60 the span is 1000, so beat 16 of 64 falls at 328
    // and the area covers 326 to 330, two columns on either side of the marker.
    return { static_cast<int> (beat / total * span + viewModel.keyColumnWidth + kArrowWidth) - 2, viewModel.toolbarHeight, 5, PianoRollView::kNavStripHeight };
}

// Returns the beat where scrolling ends, which is the end of the timeline and not the greatest
// scroll position; the caller takes off the visible beats. It may also raise the stored timeline
// length.
float RollPaintSteps::computeScrollLimits()
{
    // Two ends are kept: ghosted notes count towards the length of the timeline, but the margin
    // after the last note is measured from notes that are not ghosted.
    double soundingEnd = 0.0, contentEnd = 0.0;
    for (const auto& note : roll.localNotes)
    {
        contentEnd = std::max (contentEnd, note.endBeat());
        if (! note.ghosted)
            soundingEnd = std::max (soundingEnd, note.endBeat());
    }

    // A spectrogram image lengthens the timeline like a note, so it can be scrolled to its end.
    if (roll.processor != nullptr && roll.processor->getSpectrogramScanner().hasImage())
        contentEnd = std::max (contentEnd, roll.processor->getSpectrogramScanner().getEndBeat());

    const double pastLastNote = soundingEnd + PianoRollEditor::kVisibleEndMarginBeats;
    const int length = RollCoordinateSteps { roll }.timelineLengthFor (contentEnd);

    if (! UserSettings::instance().getAutoExpandTimeline())
    {
        // With automatic growth off, the stored length holds as long as it covers the content: 64
        // stays when 32 is needed. Notes near the end can still push the limit past it through
        // pastLastNote.
        if (roll.viewModel.storedTimelineBeats >= length)
            return static_cast<float> (std::max (static_cast<double> (roll.viewModel.storedTimelineBeats), pastLastNote));
        // Content that needs more raises the stored length, say from 64 to 96. Nothing here lowers
        // it again when the content shrinks.
        roll.viewModel.storedTimelineBeats = length;
    }

    return static_cast<float> (std::max (static_cast<double> (length), pastLastNote));
}

void RollPaintCommands::scrollByBeats (float delta)
{
    // While playback runs with a follow mode on, scrolling by hand has no effect.
    if (roll.playbackState.followMode != followOff && roll.isPlaying.load (std::memory_order_acquire))
        return;

    // The upper limit handed to the clamp lets the window's right edge just reach the end: 64
    // beats with 16 visible give 48. When more is visible than the timeline holds, this limit is
    // negative, and clampScrollBeat has to deal with it.
    roll.viewModel.scrollBeat = RollCoordinateSteps { roll }.clampScrollBeat (roll.viewModel.scrollBeat + delta, RollPaintSteps { roll }.computeScrollLimits() - RollCoordinateSteps { roll }.getVisibleBeats());
    // The whole editor is repainted, because the grid, the notes and the view box on the overview
    // all depend on scrollBeat.
    roll.repaint();
}
