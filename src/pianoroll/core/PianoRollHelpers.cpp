// Helpers shared by the painters and the mouse handlers: just-intonation ratio names, grid lines
// that follow the live groove, the selected-point test, the content end, runs of selected
// segments, percent texts and the three colour-picker rows.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/CanvasMath.h"

#include "pianoroll/core/NoteNames.h"
#include "pianoroll/core/PercentText.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// One named interval: its size in cents above 1/1, within a single octave.
struct RatioRow
{
    double cents;
    const char* name;
};

// Ascending cents, so that a tie between two rows goes to the lower one.
constexpr RatioRow kJustIntonationRatios[] = {
    { 0.0, "1/1" },       { 70.672, "25/24" },  { 111.731, "16/15" }, { 150.637, "12/11" },
    { 165.004, "11/10" }, { 182.404, "10/9" },  { 203.91, "9/8" },    { 231.174, "8/7" },
    { 266.871, "7/6" },   { 315.641, "6/5" },   { 347.408, "11/9" },  { 386.314, "5/4" },
    { 435.084, "9/7" },   { 498.045, "4/3" },   { 551.318, "11/8" },  { 582.512, "7/5" },
    { 617.488, "10/7" },  { 701.955, "3/2" },   { 764.916, "14/9" },  { 813.686, "8/5" },
    { 840.528, "13/8" },  { 884.359, "5/3" },   { 933.129, "12/7" },  { 968.826, "7/4" },
    { 996.09, "16/9" },   { 1017.596, "9/5" },  { 1049.363, "11/6" }, { 1088.269, "15/8" },
};

constexpr double kCentsPerOctave = 1200.0;
constexpr double kMaxRatioDistanceCents = 15.0;
constexpr double kOnStepTolerance = 1.0e-6;
// Smaller shifts count as rounding noise from the groove calculation, not as a moved line.
constexpr double kMovedLineTolerance = 1.0e-9;
constexpr double kBetweenStepsAlpha = 0.45;
constexpr float kPercentDecimalsBelow = 0.1f;

const juce::Colour kPickerLabelColour { 0xFF94A3B8 };
const juce::Colour kPickerOutlineColour { 0xFF334155 };
constexpr float kPickerLabelFontHeight = 10.0f;
constexpr float kPickerLabelBox = 14.0f;
constexpr float kPickerBarIndent = 16.0f;
constexpr float kPickerOutlineCorner = 2.0f;
constexpr float kPickerOutlineWidth = 0.6f;
constexpr float kPickerRowGap = 3.0f;

enum class PickerRow { hue, saturation, brightness };

// Draws the label, the colour bar, its outline and the marker, hands the bar rectangle back
// through barOut and returns the y for the next row, so rows can be stacked by passing each result
// on. The sizes s applies to are unscaled, while rowWidth and rowHeight are used as given.
float drawPickerRow (juce::Graphics& g, PickerRow row, const char* label, float rowX, float y, float s,
                     float rowWidth, float rowHeight, float value, float hue, float saturation, float brightness,
                     juce::Rectangle<float>& barOut)
{
    g.setColour (kPickerLabelColour);
    g.setFont (makeUiFont (kPickerLabelFontHeight));
    g.drawText (label, juce::Rectangle<float> (rowX, y, kPickerLabelBox * s, kPickerLabelBox * s).toNearestIntEdges(),
                juce::Justification::centredLeft, true);

    barOut = { rowX + kPickerBarIndent * s, y, rowWidth - kPickerBarIndent * s, rowHeight };
    const int columns = static_cast<int> (barOut.getWidth());

    for (int i = 0; i < columns; ++i)
    {
        // The bar is painted in one pixel columns, with f running from 0 to just under 1: a 100 px
        // bar ends at 0.99.
        const float f = static_cast<float> (i) / barOut.getWidth();
        juce::Colour c;

        // The hue bar stays at full saturation and brightness so that its colours can be told
        // apart even when the current colour is dark or grey. The other two vary one component and
        // keep the rest of the current colour.
        switch (row)
        {
            case PickerRow::hue:        c = juce::Colour::fromHSV (f, 1.0f, 1.0f, 1.0f); break;
            case PickerRow::saturation: c = juce::Colour::fromHSV (hue, f, brightness, 1.0f); break;
            case PickerRow::brightness: c = juce::Colour::fromHSV (hue, saturation, f, 1.0f); break;
        }

        g.setColour (c);
        g.fillRect (barOut.getX() + static_cast<float> (i), barOut.getY(), 1.0f, barOut.getHeight());
    }

    g.setColour (kPickerOutlineColour);
    g.drawRoundedRectangle (barOut, kPickerOutlineCorner, kPickerOutlineWidth);

    g.setColour (juce::Colours::white);
    // The marker is cut down to a whole pixel so that it stays sharp, and it sticks out one pixel
    // above and below the bar. For a bar at x = 20 with width 100, a value of 0.5 puts it at 70.
    g.fillRect (static_cast<float> (static_cast<int> (barOut.getWidth() * value + barOut.getX())), y - 1.0f, 1.0f,
                rowHeight + 2.0f);

    return y + kPickerRowGap * s + rowHeight;
}
} // namespace

// Folds the interval into one octave and takes the nearest table row, if it is close enough. 1902
// cents folds to 702 and gives "3/2"; the octave itself is not part of the name.
juce::String justIntonationRatioName (double cents)
{
    double a = std::fmod (cents, kCentsPerOctave);
    // std::fmod keeps the sign of its input, so a downward interval needs an octave added: -498
    // becomes 702, which also reads as "3/2".
    if (a < 0.0)
        a += kCentsPerOctave;

    const RatioRow* best = nullptr;
    double bestDistance = 0.0;

    for (const auto& row : kJustIntonationRatios)
    {
        const double distance = std::abs (a - row.cents);

        if (best == nullptr || distance < bestDistance)
        {
            best = &row;
            bestDistance = distance;
        }
    }

    // A distance of exactly 15 still counts. 400 cents is 13.686 from 5/4 and gets that name,
    // while 460 is almost 25 from its nearest row and gives an empty string. The table is not
    // empty, so best is set by now.
    return bestDistance > kMaxRatioDistanceCents ? juce::String() : juce::String (best->name);
}

// A point counts as selected on its own or as an end of the pressed segment. Segment i joins
// points i and i + 1, and a negative segment index means that none is pressed.
bool RollNoteQueries::isCurvePointSelected (int noteId, int pointIndex) const
{
    if (roll.noteSelection.selectedPoints.count ({ noteId, pointIndex }) != 0)
        return true;

    return noteId == roll.gesture->pressedSegment.first && roll.gesture->pressedSegment.second >= 0
           && (pointIndex == roll.gesture->pressedSegment.second || pointIndex == roll.gesture->pressedSegment.second + 1);
}

// The beat is warped first and converted to pixels second, so lines placed here shift with the
// live groove settings.
float RollNoteQueries::grooveAwareBeatToX (double beat) const noexcept
{
    return roll.beatToX (grooveWarpBeat (beat, roll.toolPreviews->liveGrooveSettings));
}

void RollNoteQueries::drawGrooveAwareGridLine (juce::Graphics& g, double beat, juce::Colour colour,
                                               juce::Rectangle<float> area) const
{
    const float x = grooveAwareBeatToX (beat);

    // Lines exactly on the edge of the key column or on the right edge of the view are still
    // drawn.
    if (x < static_cast<float> (roll.viewModel.keyColumnWidth) || x > static_cast<float> (roll.getWidth()))
        return;

    if (roll.toolPreviews->liveGrooveSettings.isActive())
    {
        // At least one step per beat, which keeps the division below from failing on a zero
        // setting.
        const int n = std::max (1, static_cast<int> (roll.toolPreviews->liveGrooveSettings.stepsPerBeat));
        const double f = beat / (1.0 / n);
        // The beat is expressed in steps and compared with the nearest whole one. With 4 steps per
        // beat, 1.25 is step 5, which is on a step and odd. The tolerance is needed because a step
        // such as 1/3 has no exact floating point value.
        const double nearest = std::round (f);
        const bool onStep = std::abs (f - nearest) < kOnStepTolerance;
        const bool oddStep = (static_cast<long long> (nearest) % 2) != 0;
        // A line stands out only while the groove dialog is open, and then only on odd steps that
        // the groove really displaces.
        const bool moved = roll.toolPreviews->grooveDialogOpen && onStep && oddStep
                           && std::abs (grooveWarpBeat (beat, roll.toolPreviews->liveGrooveSettings) - beat) > kMovedLineTolerance;

        if (moved)
        {
            // Strengthens faint lines and keeps the result between 0.35 and 0.9: an alpha of 0.1
            // becomes 0.3 + 0.25 = 0.55, or 140 of 255.
            const float e = std::clamp (colour.getFloatAlpha() * 3.0f + 0.25f, 0.35f, 0.9f);
            colour = ThemeManager::instance().getAccentColour().withAlpha (static_cast<juce::uint8> (std::lround (255.0f * e)));
        }
        else if (! onStep)
        {
            // Lines between steps keep 45 percent of their alpha, so 100 becomes 45.
            const auto faded = std::nearbyint (kBetweenStepsAlpha * colour.getAlpha());   // half to even
            colour = colour.withAlpha (static_cast<juce::uint8> (std::min (255.0, faded)));
        }
    }

    if (area.getHeight() > 0.0f)
    {
        g.setColour (colour);
        // On a device pixel column: the line moves with a view moved by whole device pixels.
        g.fillRect (floorToDevicePixel (x, g.getInternalContext().getPhysicalPixelScaleFactor()), area.getY(), 1.0f, area.getHeight());
    }
}

// A loop end set by hand wins over the notes. Otherwise the end is that of the last sounding note,
// rounded up to a whole bar, or four bars when there are no notes.
double RollNoteQueries::getContentEndBeat() const noexcept
{
    if (roll.playbackState.loopEndManual && roll.playbackState.loopEndBeat > 0.0)
        return roll.playbackState.loopEndBeat;

    // Bar length in quarter-note beats: 6/8 gives 6 * 4 / 8 = 3. The 4.0 makes the whole
    // expression floating point, so odd metres are not truncated.
    const double bar = roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator;

    if (roll.localNotes.empty())
        return 4.0 * bar;

    double end = 0.0;
    for (const auto& note : roll.localNotes)
        end = std::max (end, note.startBeat + note.lengthBeats);

    // In 4/4, notes that end at beat 9 give 12, while an end exactly at 8 stays at 8.
    return std::ceil (end / bar) * bar;
}

// Groups the selected segments of one note into stretches of neighbours and returns them as first
// and last point. Segments 2, 3, 4 and 7 give (2, 5) and (7, 8): the second number is the last
// segment plus one, because a segment ends at the next point.
std::vector<std::pair<int, int>> RollNoteQueries::getSelectedSegmentRuns (int noteId) const
{
    std::vector<int> indices;

    for (const auto& segment : roll.noteSelection.selectedSegments)
        if (segment.first == noteId)
            indices.push_back (segment.second);

    // The walk below compares neighbours, so it needs ascending order.
    std::sort (indices.begin(), indices.end());

    std::vector<std::pair<int, int>> runs;

    if (indices.empty())
        return runs;

    int start = indices.front();
    int previous = start;

    for (size_t i = 1; i < indices.size(); ++i)
    {
        // A gap closes the current run at the end point of the previous segment and opens a new
        // one here.
        if (indices[i] != previous + 1)
        {
            runs.emplace_back (start, previous + 1);
            start = indices[i];
        }

        previous = indices[i];
    }

    // The loop closes a run only when it meets a gap, so the last one is still open and is added
    // here; a single segment gets its run from this line alone.
    runs.emplace_back (start, previous + 1);
    return runs;
}

// Takes a fraction, not a percentage. Below 0.1 it shows one decimal, so 0.056 reads "5.6%"; from
// there on the decimals are cut off rather than rounded, so 0.256 reads "25%".
juce::String formatPercent (float x)
{
    if (x < kPercentDecimalsBelow)
        return juce::String (x * 100.0f, 1) + "%";

    return juce::String (static_cast<int> (x * 100.0f)) + "%";
}

// The value passed in places only the marker, while the bar colours come from the picker state in
// the design panel. The same holds for the two rows below.
float RollPanelCommands::drawHueRow (juce::Graphics& g, float rowX, float y, float s, float rowWidth, float rowHeight,
                                   float value, juce::Rectangle<float>& barOut) const
{
    return drawPickerRow (g, PickerRow::hue, "H", rowX, y, s, rowWidth, rowHeight, value, roll.designPanel->themePickerHue,
                          roll.designPanel->themePickerSaturation, roll.designPanel->themePickerBrightness, barOut);
}

// The bar is shaded with the current hue and brightness, so it has to be repainted when either of
// them changes.
float RollPanelCommands::drawSaturationRow (juce::Graphics& g, float rowX, float y, float s, float rowWidth,
                                          float rowHeight, float value, juce::Rectangle<float>& barOut) const
{
    return drawPickerRow (g, PickerRow::saturation, "S", rowX, y, s, rowWidth, rowHeight, value, roll.designPanel->themePickerHue,
                          roll.designPanel->themePickerSaturation, roll.designPanel->themePickerBrightness, barOut);
}

// Shaded with the current hue and saturation, from black at the left end towards the full colour
// at the right.
float RollPanelCommands::drawBrightnessRow (juce::Graphics& g, float rowX, float y, float s, float rowWidth,
                                          float rowHeight, float value, juce::Rectangle<float>& barOut) const
{
    return drawPickerRow (g, PickerRow::brightness, "B", rowX, y, s, rowWidth, rowHeight, value, roll.designPanel->themePickerHue,
                          roll.designPanel->themePickerSaturation, roll.designPanel->themePickerBrightness, barOut);
}
