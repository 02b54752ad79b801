// The chop cache: the pieces of each chopped note, built once and kept until the notes or the
// horizontal zoom change. Message thread only.
#pragma once

#include "model/NoteData.h"

#include <cstdint>
#include <map>
#include <vector>

class PianoRollEditor;

struct RollChopCache
{
    explicit RollChopCache (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    struct ChopCacheEntry
    {
        bool built = false;
        std::vector<NoteData> pieces;
    };
    std::map<int, ChopCacheEntry> chopSliceCache;
    std::int64_t chopSliceCacheVersion = -1;
    float chopSliceCachePixelsPerBeat = -1.0f;
    void buildChopPieces (const NoteData& note, ChopCacheEntry& entry);
};
