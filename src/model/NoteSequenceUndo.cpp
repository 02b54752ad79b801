// The note store's undo and redo: two bounded histories of the notes (frozen shares of the list),
// copies of the lanes and the playback groove.
#include "model/NoteSequence.h"

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    void appendBounded (std::deque<UndoSnapshot>& history, UndoSnapshot entry, std::size_t limit)
    {
        history.push_back (std::move (entry));

        while (history.size() > limit)
            history.pop_front();
    }
} // namespace

void NoteSequence::pushUndoSnapshot()
{
    Lock lock (mutex);
    appendBounded (undoHistory, UndoSnapshot { notes.share(), lanes, playbackGroove }, maxUndoEntries);
    redoHistory.clear();
}

void NoteSequence::clearUndoHistory()
{
    Lock lock (mutex);
    undoHistory.clear();
    redoHistory.clear();
}

void NoteSequence::restoreFromHistory (std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to)
{
    if (from.empty())
        return;

    appendBounded (to, UndoSnapshot { notes.share(), lanes, playbackGroove }, maxUndoEntries);

    // The id counters are not part of an entry and never turn back, so ids handed out after the
    // entry was taken are not handed out again.
    notes = std::move (from.back().notes);
    lanes = std::move (from.back().lanes);
    playbackGroove = from.back().groove;
    from.pop_back();

    advanceAndPublishCCLanes();
    publishNotes();
}

void NoteSequence::undo()
{
    Lock lock (mutex);
    restoreFromHistory (undoHistory, redoHistory);
}

void NoteSequence::redo()
{
    Lock lock (mutex);
    restoreFromHistory (redoHistory, undoHistory);
}

bool NoteSequence::canUndo() const
{
    Lock lock (mutex);
    return ! undoHistory.empty();
}

bool NoteSequence::canRedo() const
{
    Lock lock (mutex);
    return ! redoHistory.empty();
}

std::size_t NoteSequence::getUndoCount() const
{
    Lock lock (mutex);
    return undoHistory.size();
}

std::size_t NoteSequence::getRedoCount() const
{
    Lock lock (mutex);
    return redoHistory.size();
}
