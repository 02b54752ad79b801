// Roll note helpers: the geometry of a note on the canvas, selection membership and the marquee
// selection, key labels and the built-in expression colour gradients.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/view/ScaleDegreeLabel.h"

#include <algorithm>
#include <array>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
constexpr int kNumNoteNames = 128;
constexpr float kMarqueeInset = 2.0f;          // px a marquee must reach into a flat note
// Gives a short curved note at least nine test positions: at 20 px the spacing alone would yield 2
// steps, and a bend between them could be missed.
constexpr int kMinMarqueeSamples = 8;
constexpr float kMarqueeSampleSpacing = 8.0f;  // px between samples of a curved note
constexpr float kMarqueeRowReach = 0.3f;       // of a key height around the drawn pitch

/** The 128 note names, built once: labels are drawn for every visible note on every paint. */
const std::array<juce::String, kNumNoteNames>& cachedNoteNames()
{
    // A function-local static is initialised on the first call, and the language makes that safe
    // across threads; later calls only hand out the reference.
    static const auto names = []
    {
        std::array<juce::String, kNumNoteNames> table;
        for (int n = 0; n < kNumNoteNames; ++n)
            table[(size_t) n] = noteNameForPitch (n);
        return table;
    }();
    return names;
}
} // namespace

// Converts the note from beats and pitch to pixels with the current zoom and scroll, so a result
// goes stale as soon as the view moves. The row follows exactPitch(), which need not be a whole
// key, so rowTop can lie between two key rows.
RollNoteGeometry RollNoteQueries::getNoteGeometry (const NoteData& note) const noexcept
{
    RollNoteGeometry geometry;
    geometry.keyHeight = RollCoordinateSteps { roll }.getKeyHeight();
    geometry.x = roll.beatToX (note.startBeat);
    geometry.width = RollCoordinateSteps { roll }.getPixelsPerBeat() * static_cast<float> (note.lengthBeats);
    geometry.right = geometry.x + geometry.width;
    geometry.rowTop = RollCoordinateSteps { roll }.fractionalPitchToY (note.exactPitch());
    geometry.rowCentre = geometry.rowTop + geometry.keyHeight / 2.0f;
    return geometry;
}

// Maps time as a fraction of the note's length and v as an offset in key rows. Screen y grows
// downwards, hence the minus: with x 100, width 200, rowCentre 300 and keyHeight 10, time 0.25 and
// v 2 land at (150, 280).
juce::Point<float> RollNoteQueries::pitchPointPosition (const RollNoteGeometry& geometry, double time, double v) noexcept
{
    return { geometry.x + static_cast<float> (time) * geometry.width,
             geometry.rowCentre - static_cast<float> (v) * geometry.keyHeight };
}

// The primary note counts as selected even when its id is not in the set, so both have to be
// changed to deselect it.
bool RollNoteQueries::isNoteSelected (int noteId) const noexcept
{
    return noteId == roll.noteSelection.primaryNoteId || roll.noteSelection.selectedNoteIds.count (noteId) != 0;
}

// Picks the label by precedence: a non-empty custom name, then the scale degree if degrees are
// shown, then the plain note name.
juce::String PianoRollEditor::getKeyLabel (int note) const
{
    const auto it = noteLook.keyNoteSettings.find (note);
    if (it != noteLook.keyNoteSettings.end() && it->second.customName.isNotEmpty())
        return it->second.customName;

    if (gridState.showScaleDegrees)
        return scaleDegreeLabel (note, gridState.scaleRoot, getScaleMaskBits());

    if (note >= 0 && note < kNumNoteNames)
        return cachedNoteNames()[(size_t) note];

    // Keys outside 0 to 127 have no slot in the cached table, so their name is built on the spot.
    return noteNameForPitch (note);
}

std::vector<GradientPreset> PianoRollEditor::buildGradientPresets()
{
    const auto preset = [] (const char* name, std::initializer_list<GradientStop> stops)
    {
        // Some names hold non-ASCII bytes, so they go through the UTF-8 pointer; the plain char
        // constructor of juce::String expects ASCII.
        return GradientPreset { juce::String (juce::CharPointer_UTF8 (name)), std::vector<GradientStop> (stops) };
    };

    // Each stop pairs a position from 0 to 1 with an ARGB colour, and every list is in rising
    // order from 0 to 1.
    return {
        preset ("Cool \xe2\x86\x92 Hot", { { 0.0f, 0xFF0066FF }, { 0.25f, 0xFF00CCFF }, { 0.5f, 0xFF22C55E },
                                         { 0.75f, 0xFFFBBF24 }, { 1.0f, 0xFFEF4444 } }),
        preset ("Ice \xe2\x86\x92 Fire", { { 0.0f, 0xFF0066FF }, { 0.35f, 0xFF00CCFF }, { 0.5f, 0xFFFFFFFF },
                                         { 0.65f, 0xFFFFCC00 }, { 1.0f, 0xFFFF3300 } }),
        preset ("Neon Pulse", { { 0.0f, 0xFF00FF88 }, { 0.5f, 0xFFFF00FF }, { 1.0f, 0xFF00FF88 } }),
        preset ("Sunset", { { 0.0f, 0xFF4C1D95 }, { 0.33f, 0xFFEC4899 }, { 0.66f, 0xFFF97316 }, { 1.0f, 0xFFFBBF24 } }),
        preset ("Ocean", { { 0.0f, 0xFF0C4A6E }, { 0.5f, 0xFF0891B2 }, { 1.0f, 0xFF6EE7B7 } }),
        preset ("Mono Fade", { { 0.0f, 0xFF1A1A2E }, { 1.0f, 0xFF22C55E } }),
        preset ("Rainbow", { { 0.0f, 0xFFFF0000 }, { 0.167f, 0xFFFF8800 }, { 0.333f, 0xFFFFFF00 }, { 0.5f, 0xFF00FF00 },
                             { 0.667f, 0xFF0088FF }, { 0.833f, 0xFF8800FF }, { 1.0f, 0xFFFF0088 } }),
        preset ("Thermal", { { 0.0f, 0xFF000000 }, { 0.33f, 0xFFCC0000 }, { 0.66f, 0xFFFFCC00 }, { 1.0f, 0xFFFFFFFF } }),
    };
}

// Returns a pointer into roll.localNotes, or null for an unknown id. It must not be kept across a
// change of that vector, such as a new sync from the model.
const NoteData* RollNoteQueries::findLocalNote (int noteId) const noexcept
{
    const auto it = std::find_if (roll.localNotes.begin(), roll.localNotes.end(), [noteId] (const NoteData& n) { return n.id == noteId; });
    return it != roll.localNotes.end() ? &*it : nullptr;
}

// Tests the notes of the local copy against the box, whose corners may come in any order. An
// additive call adds hits to the present selection and leaves selected points and segments alone.
void RollNoteEditSteps::selectInRect (float x1, float y1, float x2, float y2, bool additive)
{
    if (! additive)
    {
        roll.noteSelection.selectedNoteIds.clear();
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
    }

    const float left = std::min (x1, x2), right = std::max (x1, x2);
    const float top = std::min (y1, y2), bottom = std::max (y1, y2);
    const double firstBeat = RollCoordinateSteps { roll }.xToBeat (left), lastBeat = RollCoordinateSteps { roll }.xToBeat (right);

    for (const auto& note : roll.localNotes)
    {
        // A cheap rejection in beats before any geometry is worked out. A box that merely touches
        // a note's start or end does not count as overlapping.
        if (note.ghosted || firstBeat >= note.endBeat() || lastBeat <= note.startBeat)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        const float kh = geo.keyHeight;
        bool hit = false;

        if (note.pitchPoints.empty())
        {
            // For a note drawn from x 100 to 150, the box must begin left of 148 and end right of
            // 102; the same inset applies vertically.
            hit = left < geo.right - kMarqueeInset && right > geo.x + kMarqueeInset
                  && top < geo.rowTop + kh - kMarqueeInset && bottom > geo.rowTop + kMarqueeInset;
        }
        else
        {
            // A curved note is caught where its drawn pitch passes through the box.
            const int count = std::max (kMinMarqueeSamples, static_cast<int> (geo.width / kMarqueeSampleSpacing));

            // Both ends are sampled because i runs up to count: a 400 px note gets 50 steps and 51
            // samples. The loop ends at the first hit.
            for (int i = 0; i <= count && ! hit; ++i)
            {
                const double beat = note.startBeat + note.lengthBeats * i / count;
                const float x = roll.beatToX (beat);
                const float y = geo.rowCentre - kh * static_cast<float> (note.pitchAtBeat (beat));
                // With a key height of 20 px the drawn pitch is widened to a band of 6 px above
                // and below, so a thin curve is not hard to catch.
                hit = x >= left && x <= right && top < y + kMarqueeRowReach * kh && bottom > y - kMarqueeRowReach * kh;
            }
        }

        if (hit)
            roll.noteSelection.selectedNoteIds.insert (note.id);
    }

    // The primary is taken anew from the whole set, so an additive marquee can change it too; -1
    // stands for no selection.
    roll.noteSelection.primaryNoteId = roll.noteSelection.selectedNoteIds.empty() ? -1 : *roll.noteSelection.selectedNoteIds.begin();
}
