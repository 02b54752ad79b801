// Chop expansion: the notes as they are played or exported, each chopped note replaced by its parts
// (the part before the chop range, the sounding slices, the part after it), in place and in order.
// The store is never changed. Pure functions: the store expands each note once, on the thread that
// publishes, when the note is frozen into a snapshot; exports expand copies of the notes.
#pragma once

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

/** Parts carry negative ids made from the source note's id and the part's place, so that no two
    parts of one expansion and no stored note (ids from 1 up) share an id, and a part keeps its id
    from snapshot to snapshot (the engine matches sounding voices by id). The layout holds source
    ids below 2^20 (the width trigger note ids give a source id) and up to kMaxChopSlices slices. */
namespace ChopPartIds
{
    constexpr std::int32_t kSourceIdBits = 20;
    constexpr std::int32_t kPartsPerNote = 2048;                 // 2^11: 2^20 x 2^11 = 2^31 ids
    constexpr std::int32_t kFirstSlicePart = 2;
    constexpr std::int32_t kMaxChopSlices = kPartsPerNote - kFirstSlicePart;

    /** Part 0 is the before-part, 1 the after-part, 2 + k slice k. */
    std::int32_t partId (std::int32_t sourceId, std::int32_t part) noexcept;
    inline std::int32_t beforePartId (std::int32_t sourceId) noexcept { return partId (sourceId, 0); }
    inline std::int32_t afterPartId (std::int32_t sourceId) noexcept { return partId (sourceId, 1); }
    inline std::int32_t slicePartId (std::int32_t sourceId, std::int32_t slice) noexcept
    {
        return partId (sourceId, kFirstSlicePart + slice);
    }

    /** The source id a part id was made from (its low kSourceIdBits bits); other ids unchanged. */
    std::int32_t sourceIdOf (std::int32_t id) noexcept;
}

/** Expands `notes` into `out`, reusing out's elements (copy-assigned) and cutting it to the count. */
void expandChoppedNotes (const std::vector<NoteData>& notes, std::vector<NoteData>& out);

/** Appends what one note plays: its parts when it is chopped, else a copy of the note. */
void appendPlayedParts (const NoteData& note, std::vector<NoteData>& out);

/** The same expansion into a new vector. */
std::vector<NoteData> expandChoppedNotes (const std::vector<NoteData>& notes);

/** The piece [a, b] of a note curve rescaled to 0..1, joined by straight lines (handles dropped). */
std::vector<PitchPoint> curveExtractRange (const std::vector<PitchPoint>& points, double a, double b);
