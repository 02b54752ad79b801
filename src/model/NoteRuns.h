// What the audio thread plays from: notes in list order, held as runs of notes that are never
// copied for it. A published snapshot hands out one run per piece of the store's list, each with
// the bounds of its notes in time and in source id, so that a block skips the runs that cannot
// touch it and finds a voice's note without a walk over the whole sketch. A plain vector of notes
// is one run without bounds (every note is looked at, as before).
//
// Threads: a view only points at notes; whoever hands it out keeps them alive and unchanged for as
// long as it is used. Every member is allocation-free and lock-free.
#pragma once

#include "model/NoteData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** A stretch of notes in list order, and the bounds that let a reader skip it. */
struct NoteRun
{
    const NoteData* const* pointers = nullptr;   // the notes, kept elsewhere ...
    const NoteData* values = nullptr;            // ... or side by side (one of the two is set)
    std::size_t count = 0;
    /** False when nothing measured the notes or some time is not a finite number: never skipped. */
    bool bounded = false;
    double earliestStart = 0.0;
    double latestReach = 0.0;     // the latest start, endBeat() or play end of any note
    double latestEnd = 0.0;       // the latest endBeat()
    std::int32_t firstSourceId = 0;   // ids of the stored notes the run was made from, ascending
    std::int32_t lastSourceId = 0;

    const NoteData& operator[] (std::size_t i) const noexcept { return values != nullptr ? values[i] : *pointers[i]; }

    /** False only when no note of the run can start at or before `to` and reach `from`. */
    bool mayTouch (double from, double to) const noexcept
    {
        return ! bounded || (earliestStart <= to && latestReach >= from);
    }

    /** Measures the time bounds of the run's notes (the source ids are the owner's to set). */
    void measure() noexcept;
};

/** Where a reader found a note last; a stale hint only costs a search. */
struct NoteHint
{
    int run = -1;
    int index = -1;
};

class NoteRuns
{
public:
    NoteRuns() noexcept = default;
    /** One unbounded run over the vector, which must outlive the view. */
    explicit NoteRuns (const std::vector<NoteData>& notes) noexcept;
    /** `runs` in list order; with `ascendingIds` the runs' source ids ascend and stay below the
        width a chop part id keeps, so that a note is found by a binary search over the runs. */
    NoteRuns (const NoteRun* const* runs, std::size_t runsInTable, std::size_t notesInRuns, bool ascendingIds) noexcept;

    /** The notes before any window. */
    std::size_t size() const noexcept { return noteCount; }
    bool empty() const noexcept { return noteCount == 0; }

    /** The same notes seen through a window: only those with startBeat < end and endBeat() > start. */
    NoteRuns overlapping (double start, double end) const noexcept;

    /** Every note, in list order. */
    template <typename Visit>
    void forEach (Visit&& visit) const
    {
        forEachTouching (lowestBeat, highestBeat, visit);
    }

    /** In list order, every note except those in runs that cannot start at or before `to` and
        reach `from`: the caller keeps its own exact test. */
    template <typename Visit>
    void forEachTouching (double from, double to, Visit&& visit) const
    {
        const auto runs = runCount();
        for (std::size_t k = 0; k < runs; ++k)
        {
            const auto& run = runAt (k);
            if (! run.mayTouch (from, to) || (windowed && ! run.mayTouch (windowStart, windowEnd)))
                continue;

            for (std::size_t i = 0; i < run.count; ++i)
                if (isSeen (run[i]))
                    visit (run[i]);
        }
    }

    /** The first note with the id (null when there is none); tries and updates the hint. */
    const NoteData* find (std::int32_t id, NoteHint& hint) const noexcept;

    /** The latest endBeat() of the notes seen; `fallback` when there is none. */
    double latestEnd (double fallback) const noexcept;

private:
    static constexpr double lowestBeat = -1.0e300;
    static constexpr double highestBeat = 1.0e300;

    std::size_t runCount() const noexcept { return runList != nullptr ? runsInList : (single.count > 0 ? 1 : 0); }
    const NoteRun& runAt (std::size_t k) const noexcept { return runList != nullptr ? *runList[k] : single; }
    bool isSeen (const NoteData& note) const noexcept
    {
        return ! windowed || (note.startBeat < windowEnd && note.endBeat() > windowStart);
    }
    const NoteData* findInRun (std::size_t k, std::int32_t id, NoteHint& hint) const noexcept;

    const NoteRun* const* runList = nullptr;
    std::size_t runsInList = 0;
    NoteRun single;                // the run of a plain vector (runList is null then)
    std::size_t noteCount = 0;
    bool idsAscending = false;
    bool windowed = false;
    double windowStart = 0.0;
    double windowEnd = 0.0;
};
