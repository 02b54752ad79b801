// The note list's chunks: lookup by id, copy on write, appending and removing, and freezing for
// publication.
#include "model/NoteList.h"

#include "model/ChopExpansion.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
    /** A chunk this small after a removal joins a neighbour that has room, so that removals do not
        leave the table full of nearly empty chunks. */
    constexpr std::size_t mergeBelow = NoteList::chunkCapacity / 4;
}

NoteList NoteList::share()
{
    // The copy below duplicates only the chunk pointers, the count and the allFrozen flag.
    // Freezing has to come first: writableChunk copies a chunk only when it is marked frozen, so
    // an unfrozen one would be edited in place and change both lists.
    freeze();
    return NoteList (*this);
}

const NoteData& NoteList::operator[] (std::size_t index) const noexcept
{
    for (const auto& chunk : chunks)
    {
        // With chunks of 64 and 10 notes, index 70 passes the first chunk as 70 - 64 = 6 and lands
        // on record 6 of the second.
        if (index < chunk->records.size())
            return chunk->records[index]->note;
        index -= chunk->records.size();
    }

    // Reached only when index is not below size(). The assertion reports that in debug builds;
    // otherwise the last note stands in, which needs a list that is not empty.
    jassertfalse;
    return chunks.back()->records.back()->note;
}

std::vector<NoteData> NoteList::toVector() const
{
    std::vector<NoteData> copy;
    copy.reserve (count);
    for (const auto& chunk : chunks)
        for (const auto& record : chunk->records)
            copy.push_back (record->note);
    return copy;
}

std::size_t NoteList::chunkAtOrAbove (std::int32_t id) const noexcept
{
    // Compares last ids only, so it relies on every chunk holding at least one record. With last
    // ids 64 and 128, id 65 gives chunk 1. An id that was removed still gives a chunk, so callers
    // must look for the record itself.
    const auto it = std::lower_bound (chunks.begin(), chunks.end(), id,
                                      [] (const std::shared_ptr<Chunk>& chunk, std::int32_t wanted)
                                      { return chunk->records.back()->note.id < wanted; });
    return (std::size_t) (it - chunks.begin());
}

namespace
{
    template <typename Records>
    auto recordWithId (Records& records, std::int32_t id) noexcept
    {
        const auto it = std::lower_bound (records.begin(), records.end(), id,
                                          [] (const auto& record, std::int32_t wanted) { return record->note.id < wanted; });
        // lower_bound stops at the first id not below the wanted one, which may be a higher id;
        // the equality test turns that into "not found".
        return it != records.end() && (*it)->note.id == id ? it : records.end();
    }
}

const NoteData* NoteList::find (std::int32_t id) const noexcept
{
    const auto c = chunkAtOrAbove (id);
    if (c >= chunks.size())
        return nullptr;

    const auto& records = chunks[c]->records;
    const auto it = recordWithId (records, id);
    return it != records.end() ? &(*it)->note : nullptr;
}

//==================================================================================================
NoteList::Chunk& NoteList::writableChunk (std::size_t c)
{
    // Cleared before any change, because freeze() returns at once while this is true and would
    // leave the edited chunk without fresh runs.
    allFrozen = false;
    auto& chunk = chunks[c];
    if (chunk->frozen)
    {
        // Only the record pointers are carried over. The new chunk starts unfrozen with empty run
        // tables, which freezeChunk fills later; other holders keep the old chunk.
        auto copy = std::make_shared<Chunk>();
        copy->records.reserve (chunkCapacity);
        copy->records = chunk->records;
        chunk = std::move (copy);
    }
    return *chunk;
}

NoteData& NoteList::writableNote (std::shared_ptr<Record>& record)
{
    if (record->frozen)
    {
        // The parts are left behind on purpose: they belong to the note before the edit and are
        // expanded again at the next freeze. The pointer is replaced in place, so the chunk around
        // it must already be writable.
        auto copy = std::make_shared<Record>();
        copy->note = record->note;
        record = std::move (copy);
    }
    return record->note;
}

NoteData* NoteList::edit (std::int32_t id)
{
    const auto c = chunkAtOrAbove (id);
    // Tested before writableChunk, so that an unknown id copies nothing and leaves the list
    // frozen.
    if (c >= chunks.size() || recordWithId (chunks[c]->records, id) == chunks[c]->records.end())
        return nullptr;

    auto& records = writableChunk (c).records;
    // Searched a second time because writableChunk may have put a new chunk in place, and the
    // first result would point into the shared one.
    return &writableNote (*recordWithId (records, id));
}

void NoteList::append (NoteData note)
{
    const auto id = note.id;
    // The assignment overwrites the whole default note, its id included, so the id given here must
    // be the note's own.
    appendDefault (id) = std::move (note);
}

NoteData& NoteList::appendDefault (std::int32_t id)
{
    jassert (chunks.empty() || id > chunks.back()->records.back()->note.id);

    // Only the last chunk takes new notes: the 65th opens a second chunk, and room left by
    // removals in earlier chunks is not refilled from here.
    if (chunks.empty() || chunks.back()->records.size() >= chunkCapacity)
    {
        chunks.push_back (std::make_shared<Chunk>());
        chunks.back()->records.reserve (chunkCapacity);
    }

    auto record = std::make_shared<Record>();
    record->note.id = id;
    // Refers to the record on the heap, so it stays valid when the pointer to it moves into the
    // chunk.
    auto& note = record->note;
    writableChunk (chunks.size() - 1).records.push_back (std::move (record));
    ++count;
    return note;
}

bool NoteList::remove (std::int32_t id)
{
    const auto c = chunkAtOrAbove (id);
    if (c >= chunks.size() || recordWithId (chunks[c]->records, id) == chunks[c]->records.end())
        return false;

    auto& records = writableChunk (c).records;
    // Drops this list's reference only; a shared copy that holds the old chunk still has the note.
    records.erase (recordWithId (records, id));
    --count;
    eraseChunkIfSmall (c);
    return true;
}

void NoteList::eraseChunkIfSmall (std::size_t c)
{
    const auto size = chunks[c]->records.size();
    if (size == 0)
    {
        // An empty chunk may not stay in the table: the searches, the iterator and freezeChunk all
        // read a first or last record without a test.
        chunks.erase (chunks.begin() + (std::ptrdiff_t) c);
        return;
    }

    if (size >= mergeBelow)
        return;

    // The neighbour with room takes the records; the order of ids stays ascending either way.
    if (c + 1 < chunks.size() && chunks[c + 1]->records.size() + size <= chunkCapacity)
    {
        // The next chunk's ids are all higher, so the records go in front. The limit is 16: a
        // chunk left with 15 records joins a neighbour that holds at most 49.
        auto& next = writableChunk (c + 1).records;
        next.insert (next.begin(), chunks[c]->records.begin(), chunks[c]->records.end());
        chunks.erase (chunks.begin() + (std::ptrdiff_t) c);
    }
    else if (c > 0 && chunks[c - 1]->records.size() + size <= chunkCapacity)
    {
        auto& previous = writableChunk (c - 1).records;
        previous.insert (previous.end(), chunks[c]->records.begin(), chunks[c]->records.end());
        chunks.erase (chunks.begin() + (std::ptrdiff_t) c);
    }
}

void NoteList::clear() noexcept
{
    chunks.clear();
    count = 0;
    // An empty list has nothing left to freeze.
    allFrozen = true;
}

//==================================================================================================
void NoteList::freeze()
{
    if (allFrozen)
        return;

    for (auto& chunk : chunks)
        if (! chunk->frozen)
            freezeChunk (*chunk);

    allFrozen = true;
}

void NoteList::freezeChunk (Chunk& chunk)
{
    chunk.storedNotes.clear();
    chunk.playedNotes.clear();
    chunk.storedNotes.reserve (chunk.records.size());
    chunk.playedNotes.reserve (chunk.records.size());

    for (auto& record : chunk.records)
    {
        // A record frozen earlier may sit in a chunk that was copied since; its parts are still
        // right and may be in use elsewhere, so they are not touched.
        if (! record->frozen)
        {
            record->parts.clear();
            if (record->note.hasChop)
                appendPlayedParts (record->note, record->parts);
            record->frozen = true;
        }

        chunk.storedNotes.push_back (&record->note);

        // Pointers to the parts are taken only now that the vector is complete, since growth would
        // move its elements. A chopped note without parts plays nothing.
        if (record->note.hasChop)
            for (const auto& part : record->parts)
                chunk.playedNotes.push_back (&part);
        else
            chunk.playedNotes.push_back (&record->note);
    }

    // Both runs get the stored notes' ids, so a search by source id works in the played run too,
    // where parts carry ids of their own.
    const auto firstId = chunk.records.front()->note.id;
    const auto lastId = chunk.records.back()->note.id;

    for (auto* run : { &chunk.stored, &chunk.played })
    {
        const auto& notes = run == &chunk.stored ? chunk.storedNotes : chunk.playedNotes;
        *run = NoteRun {};
        // Points into the chunk's own vector, which is not changed again once the chunk is frozen.
        run->pointers = notes.data();
        run->count = notes.size();
        run->firstSourceId = firstId;
        run->lastSourceId = lastId;
        run->measure();
    }

    chunk.frozen = true;
}

void NoteList::collectRuns (std::vector<const NoteRun*>& stored, std::vector<const NoteRun*>& played,
                            std::size_t& playedCount) const
{
    jassert (allFrozen);
    stored.clear();
    played.clear();
    stored.reserve (chunks.size());
    played.reserve (chunks.size());
    playedCount = 0;

    for (const auto& chunk : chunks)
    {
        stored.push_back (&chunk->stored);
        played.push_back (&chunk->played);
        // Counts parts, so the sum can differ from size().
        playedCount += chunk->played.count;
    }
}

bool NoteList::idsFindableFromParts() const noexcept
{
    // Ids ascend, so testing the last one covers the whole list.
    return chunks.empty() || chunks.back()->records.back()->note.id < (1 << ChopPartIds::kSourceIdBits);
}
