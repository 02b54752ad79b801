// The reader's view of notes as runs: measuring a run, windows, and finding a note by id.
#include "model/NoteRuns.h"

#include "model/ChopExpansion.h"

#include <algorithm>
#include <cmath>

void NoteRun::measure() noexcept
{
    bounded = count > 0;
    for (std::size_t i = 0; i < count && bounded; ++i)
    {
        const auto& note = (*this)[i];
        const double end = note.endBeat();
        // One time that is not finite makes the whole run unbounded. The bounds may then be half
        // filled, so readers must test `bounded` before they use them.
        if (! std::isfinite (note.startBeat) || ! std::isfinite (end) || ! std::isfinite (note.playEndBeat))
        {
            bounded = false;
            break;
        }

        // A note from beat 4 to 5 with playEndBeat 6.5 reaches 6.5, while latestEnd stays 5; with
        // playEndBeat at -1 it reaches 5.
        const double reach = std::max ({ note.startBeat, end, note.playEndBeat });
        // The first note seeds the bounds. Starting from the default 0 would give a run whose
        // notes begin at beat 8 an earliest start of 0.
        earliestStart = i == 0 ? note.startBeat : std::min (earliestStart, note.startBeat);
        latestReach = i == 0 ? reach : std::max (latestReach, reach);
        latestEnd = i == 0 ? end : std::max (latestEnd, end);
    }
}

//==================================================================================================
NoteRuns::NoteRuns (const std::vector<NoteData>& notes) noexcept : noteCount (notes.size())
{
    single.values = notes.data();
    single.count = notes.size();
}

NoteRuns::NoteRuns (const NoteRun* const* runs, std::size_t runsInTable, std::size_t notesInRuns, bool ascendingIds) noexcept
    : runList (runs), runsInList (runsInTable), noteCount (notesInRuns), idsAscending (ascendingIds)
{
}

NoteRuns NoteRuns::overlapping (double start, double end) const noexcept
{
    auto view = *this;
    view.windowed = true;
    // Windows laid over each other narrow: 0..8 and then 4..12 leaves 4..8. The later start and
    // the earlier end together are the same test as passing both windows.
    view.windowStart = windowed ? std::max (windowStart, start) : start;
    view.windowEnd = windowed ? std::min (windowEnd, end) : end;
    return view;
}

const NoteData* NoteRuns::findInRun (std::size_t k, std::int32_t id, NoteHint& hint) const noexcept
{
    const auto& run = runAt (k);
    for (std::size_t i = 0; i < run.count; ++i)
    {
        const auto& note = run[i];
        // A note outside the window counts as not found, even when its id matches.
        if (note.id == id && isSeen (note))
        {
            hint = { (int) k, (int) i };
            return &note;
        }
    }
    return nullptr;
}

const NoteData* NoteRuns::find (std::int32_t id, NoteHint& hint) const noexcept
{
    const auto runs = runCount();

    // The snapshot rarely changes between blocks, so the place found last time is tried first.
    if (hint.run >= 0 && (std::size_t) hint.run < runs && hint.index >= 0)
    {
        const auto& run = runAt ((std::size_t) hint.run);
        if ((std::size_t) hint.index < run.count)
        {
            const auto& note = run[(std::size_t) hint.index];
            if (note.id == id && isSeen (note))
                return &note;
        }
    }

    if (idsAscending)
    {
        // A chop part lies in the run of the note it was cut from.
        const auto source = ChopPartIds::sourceIdOf (id);
        // Finds the first run whose last source id is not below the wanted one. With last ids 64,
        // 128 and 200 and source 100, the search tries run 1, then run 0, and ends at run 1.
        std::size_t low = 0, high = runs;
        while (low < high)
        {
            const auto middle = low + (high - low) / 2;
            if (runAt (middle).lastSourceId < source)
                low = middle + 1;
            else
                high = middle;
        }

        // An id that falls in a gap between two runs is turned away here without walking the run.
        if (low < runs && runAt (low).firstSourceId <= source)
            if (const auto* note = findInRun (low, id, hint))
                return note;
    }
    else
    {
        for (std::size_t k = 0; k < runs; ++k)
            if (const auto* note = findInRun (k, id, hint))
                return note;
    }

    // Forgets the old place after a miss, so the next call goes straight to the search.
    hint = {};
    return nullptr;
}

double NoteRuns::latestEnd (double fallback) const noexcept
{
    bool any = false;
    double latest = fallback;
    const auto runs = runCount();

    for (std::size_t k = 0; k < runs; ++k)
    {
        const auto& run = runAt (k);
        // The stored bound serves only without a window, because the window may hide the very note
        // that ends last.
        if (run.bounded && ! windowed)
        {
            // The first end found replaces the fallback instead of competing with it: with
            // fallback 16 and a single note ending at 4, the result is 4.
            latest = any ? std::max (latest, run.latestEnd) : run.latestEnd;
            any = true;
            continue;
        }

        for (std::size_t i = 0; i < run.count; ++i)
        {
            const auto& note = run[i];
            if (! isSeen (note))
                continue;
            latest = any ? std::max (latest, note.endBeat()) : note.endBeat();
            any = true;
        }
    }

    return latest;
}
