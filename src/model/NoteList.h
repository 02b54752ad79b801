// The note store's list of notes: list order, ids ascending (every new note gets an id above all
// others and is appended; removals keep the order). The notes sit in chunks of at most
// chunkCapacity; chunks and notes are shared between the live list, the published snapshots and the
// undo entries. Freezing marks every chunk and note as shared; an edit of a frozen piece copies it
// first (copy on write), so a snapshot or an undo entry costs the chunk table plus what its edits
// copied, never a copy of the whole sketch.
//
// Freezing also builds what playback reads of a chunk: its notes as played (a chopped note
// replaced in place by its parts, expanded once per note) and the run bounds (NoteRuns.h). A
// frozen piece never changes again and is freed by whoever drops the last reference: the store's
// own thread, or a thread that read a shared copy (NoteSequence::shareNotes); never the audio
// thread, which holds no reference.
//
// Threads: the store's thread, under the store's mutex, for every member; a published frozen copy
// may be read from any thread.
#pragma once

#include "model/NoteData.h"
#include "model/NoteRuns.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

class NoteList
{
public:
    /** Notes per chunk: the first edit of a shared chunk copies this many note references, and a
        snapshot holds one reference per chunk. */
    static constexpr std::size_t chunkCapacity = 64;

    NoteList() = default;
    /** A move leaves the source empty. */
    NoteList (NoteList&& other) noexcept { *this = std::move (other); }
    NoteList& operator= (NoteList&& other) noexcept
    {
        if (this == &other)
            return *this;
        chunks = std::move (other.chunks);
        other.chunks.clear();
        count = std::exchange (other.count, 0);
        allFrozen = std::exchange (other.allFrozen, true);
        return *this;
    }

    /** A copy that shares every piece: freezes this list first, so later edits of either copy the
        pieces they change. */
    NoteList share();

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    /** The note at a list position (walks the chunk table). */
    const NoteData& operator[] (std::size_t index) const noexcept;
    /** A deep copy in list order. */
    std::vector<NoteData> toVector() const;
    operator std::vector<NoteData>() const { return toVector(); }

    /** The note with the id, or null (binary search over the ascending ids). */
    const NoteData* find (std::int32_t id) const noexcept;

    // ---------------------------------------------------------------- mutators
    /** The note with the id made private to this list (copied when frozen), or null. The pointer
        stays valid until the next call on the list. */
    NoteData* edit (std::int32_t id);
    /** Appends the note; its id must be above every id in the list. */
    void append (NoteData note);
    /** Appends a default note with the id (above every id in the list) and returns it to be
        filled in where it will stay: a reader that makes notes one by one moves none. Valid until
        the next call on the list. */
    NoteData& appendDefault (std::int32_t id);
    /** Removes the note with the id; false when there is none. */
    bool remove (std::int32_t id);
    void clear() noexcept;
    /** Calls edit for every note, in list order. */
    template <typename Edit>
    void editEach (Edit&& edit)
    {
        for (std::size_t c = 0; c < chunks.size(); ++c)
        {
            auto& chunk = writableChunk (c);
            for (auto& record : chunk.records)
                edit (writableNote (record));
        }
    }

    // ---------------------------------------------------------------- playback
    /** Freezes every piece edited since the last freeze: chop expansion and run bounds. */
    void freeze();
    /** The runs of a frozen list, one per chunk: the stored notes and the notes as played. */
    void collectRuns (std::vector<const NoteRun*>& stored, std::vector<const NoteRun*>& played,
                      std::size_t& playedCount) const;
    /** True while the ids are small enough to be found again from a chop part's id. */
    bool idsFindableFromParts() const noexcept;

    // ---------------------------------------------------------------- reading in list order
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = NoteData;
        using difference_type = std::ptrdiff_t;
        using pointer = const NoteData*;
        using reference = const NoteData&;

        Iterator (const NoteList& list, std::size_t chunk, std::size_t index) noexcept : owner (&list), c (chunk), i (index) {}
        reference operator*() const noexcept { return owner->chunks[c]->records[i]->note; }
        pointer operator->() const noexcept { return &**this; }
        Iterator& operator++() noexcept
        {
            if (++i >= owner->chunks[c]->records.size())
            {
                ++c;
                i = 0;
            }
            return *this;
        }
        bool operator== (const Iterator& other) const noexcept { return c == other.c && i == other.i; }
        bool operator!= (const Iterator& other) const noexcept { return ! (*this == other); }

    private:
        const NoteList* owner;
        std::size_t c, i;
    };

    Iterator begin() const noexcept { return Iterator (*this, 0, 0); }
    Iterator end() const noexcept { return Iterator (*this, chunks.size(), 0); }

private:
    /** One stored note and, once frozen, what it plays when it is chopped. */
    struct Record
    {
        NoteData note;
        std::vector<NoteData> parts;
        bool frozen = false;
    };

    struct Chunk
    {
        std::vector<std::shared_ptr<Record>> records;   // ids ascending
        bool frozen = false;
        // Built when frozen:
        std::vector<const NoteData*> storedNotes;
        std::vector<const NoteData*> playedNotes;
        NoteRun stored;
        NoteRun played;
    };

    NoteList (const NoteList&) = default;
    NoteList& operator= (const NoteList&) = default;

    /** The chunk whose last id is the first at or above `id` (chunks.size() when none). */
    std::size_t chunkAtOrAbove (std::int32_t id) const noexcept;
    Chunk& writableChunk (std::size_t c);
    static NoteData& writableNote (std::shared_ptr<Record>& record);
    static void freezeChunk (Chunk& chunk);
    void eraseChunkIfSmall (std::size_t c);

    std::vector<std::shared_ptr<Chunk>> chunks;
    std::size_t count = 0;
    bool allFrozen = true;
};
