// Grid and snapping: grid divisions per beat (fixed or adaptive), beat snap through the groove,
// bar length, preview bend units, and scale highlight with scale-lock snapping.
#include "pianoroll/core/PianoRollEditor.h"

#include "tuning/ScaleDefinition.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Turns zoom and grid settings into a snapping step and moves beats and pitches onto it. Beat
// snapping runs from snapBeatNonNegative through snapBeat to snapBeatToGrid, which works out the
// divisions anew on each call and falls back to whole bars when there are none. Pitch snapping
// looks both ways for the nearest scale note and settles ties by degree rank. Both read the roll's
// shared grid state, so a changed setting takes effect on the next call.
constexpr double kBendUnitsPerSide = 8192.0;
constexpr int kDefaultBendRange = 48;
constexpr int kMaxBendRange = 96;

// Adaptive grid: the first row whose pixels-per-beat threshold is passed gives the divisions.
struct AdaptiveRow
{
    float minPixelsPerBeat;
    int divisions;
};

// Rows must stay in descending order, since the first match wins: 250 pixels per beat passes 220
// and gives 8, but with the 40 row first it would give 2.
constexpr AdaptiveRow kStraightRows[] = { { 1100.0f, 32 }, { 500.0f, 16 }, { 220.0f, 8 }, { 96.0f, 4 }, { 40.0f, 2 } };
constexpr AdaptiveRow kTripletRows[] = { { 720.0f, 24 }, { 320.0f, 12 }, { 140.0f, 6 }, { 60.0f, 3 } };
constexpr float kMinPixelsForBeatGrid = 14.0f;

// The root is stored unclamped, so the degree is wrapped into 0..11 whatever the root holds.
int degreeAboveRoot (int note, int root) noexcept
{
    return (((note % 12) - root) % 12 + 12) % 12;
}

// Tie ranks of scale degrees: the root beats the fifth, the fifth beats the thirds.
int degreeRank (int degree) noexcept
{
    switch (degree)
    {
        case 0: return 7;
        case 7: return 6;
        case 3:
        case 4: return 5;
        default: return 3;
    }
}
} // namespace

int RollSnapSteps::getGridDivisionsPerBeat() const noexcept
{
    if (roll.gridState.gridDivision >= 0)
    {
        if (roll.gridState.gridDivision <= 1)
            return roll.gridState.gridDivision;

        // A fixed division of 2 or more doubles per step: 4 gives 2 << 2 = 8 straight or 3 << 2 =
        // 12 triplet divisions. Negative values select the adaptive grid below.
        return (roll.gridState.tripletGrid ? 3 : 2) << (roll.gridState.gridDivision - 2);
    }

    const float p = RollCoordinateSteps { roll }.getPixelsPerBeat();

    if (roll.gridState.tripletGrid)
    {
        for (const auto& row : kTripletRows)
            if (p > row.minPixelsPerBeat)
                return row.divisions;
    }
    else
    {
        for (const auto& row : kStraightRows)
            if (p > row.minPixelsPerBeat)
                return row.divisions;
    }

    return p >= kMinPixelsForBeatGrid ? 1 : 0;
}

double RollSnapSteps::snapBeatToGrid (double beat) const noexcept
{
    const int n = getGridDivisionsPerBeat();

    if (n > 0)
        return std::round (n * beat) / n;

    // Zero divisions means whole bars: in 3/4, beat 4 is 1.33 bars, which rounds to 1 and lands on
    // beat 3.
    const double bar = getBeatsPerBar();
    return std::round (beat / bar) * bar;
}

double RollSnapSteps::snapBeat (double beat, bool bypass) const noexcept
{
    if (bypass || ! roll.gridState.timeSnap)
        return beat;

    // Snapped in straight time and grooved again, so snapped notes land on grooved grid points.
    if (roll.toolPreviews->liveGrooveSettings.isActive())
        return grooveWarpBeat (snapBeatToGrid (grooveUnwarpBeat (beat, roll.toolPreviews->liveGrooveSettings)), roll.toolPreviews->liveGrooveSettings);

    return snapBeatToGrid (beat);
}

double RollSnapSteps::snapBeatNonNegative (double beat, bool bypass) const noexcept
{
    const double snapped = snapBeat (beat, bypass);
    return snapped < 0.0 ? 0.0 : snapped;
}

double RollSnapSteps::getBeatsPerBar() const noexcept
{
    // Beats are quarter notes, so 6/8 gives 6 * 4 / 8 = 3 beats.
    return roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator;
}

double RollSnapSteps::getCountLengthBeats() const noexcept
{
    return 4.0 / roll.gridState.timeSigDenominator;
}

double RollSnapSteps::getBendUnitsPerSemitone() const noexcept
{
    const int range = roll.processor != nullptr ? roll.processor->mpePitchBendRange.load (std::memory_order_acquire)
                                           : kDefaultBendRange;

    // Guards the division below; a range of zero or less counts as one semitone per side.
    if (range <= 0)
        return kBendUnitsPerSide;

    return kBendUnitsPerSide / std::min (range, kMaxBendRange);
}

bool RollSnapSteps::isPitchInScale (int note) const noexcept
{
    return getBuiltInScale (roll.gridState.scaleMode).inScale[static_cast<size_t> (degreeAboveRoot (note, roll.gridState.scaleRoot))] != 0;
}

int PianoRollEditor::getScaleMaskBits() const noexcept
{
    const auto& scale = getBuiltInScale (gridState.scaleMode);
    int mask = 0;

    // Bit n stands for the degree n above the root, not for a pitch class, so the mask stays the
    // same when the root changes.
    for (int n = 0; n < 12; ++n)
        if (scale.inScale[static_cast<size_t> (n)] != 0)
            mask |= 1 << n;

    return mask;
}

int RollSnapSteps::snapPitchToScale (int note) const noexcept
{
    if (! roll.gridState.scaleHighlight || ! roll.gridState.scaleLock || isPitchInScale (note))
        return note;

    // The start values -1 and 128 lie just outside the MIDI notes and mean that nothing was found
    // on that side.
    int below = -1;
    for (int n = note - 1; n >= 0; --n)
        if (isPitchInScale (n)) { below = n; break; }

    int above = 128;
    for (int n = note + 1; n <= 127; ++n)
        if (isPitchInScale (n)) { above = n; break; }

    const bool hasBelow = below >= 0;
    const bool hasAbove = above <= 127;

    if (! hasBelow && ! hasAbove)
        return note;

    if (! hasAbove)
        return below;

    if (! hasBelow)
        return above;

    const int downDistance = note - below;
    const int upDistance = above - note;

    if (downDistance != upDistance)
        return downDistance < upDistance ? below : above;

    // On equal distance the higher rank wins and equal ranks go down: with root 0, note 61 between
    // scale notes 60 (rank 7) and 62 (rank 3) becomes 60.
    const auto rankOf = [&roll = roll] (int n) { return degreeRank (degreeAboveRoot (n, roll.gridState.scaleRoot)); };
    return rankOf (above) > rankOf (below) ? above : below;
}

void PianoRollEditor::setScaleHighlight (bool on, int root, int mode)
{
    gridState.scaleHighlight = on;
    gridState.scaleRoot = root;
    gridState.scaleMode = mode;
    repaint();
}
