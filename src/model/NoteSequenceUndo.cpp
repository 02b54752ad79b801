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
    pushUndoSnapshot (nullptr);
}

void NoteSequence::pushUndoSnapshot (std::shared_ptr<UndoAttachment> attachment)
{
    Lock lock (mutex);
    appendBounded (undoHistory, UndoSnapshot { notes.share(), lanes, playbackGroove, std::move (attachment) }, maxUndoEntries);
    redoHistory.clear();
}

void NoteSequence::clearUndoHistory()
{
    Lock lock (mutex);
    undoHistory.clear();
    redoHistory.clear();
}

std::shared_ptr<UndoAttachment> NoteSequence::restoreFromHistory (std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to)
{
    if (from.empty())
        return nullptr;

    // The opposite history gets the outside state as it is now, so that stepping back over this
    // entry puts it back as well.
    auto attachment = std::move (from.back().attachment);
    appendBounded (to, UndoSnapshot { notes.share(), lanes, playbackGroove, attachment != nullptr ? attachment->capture() : nullptr },
                   maxUndoEntries);

    // The id counters are not part of an entry and never turn back, so ids handed out after the
    // entry was taken are not handed out again.
    notes = std::move (from.back().notes);
    lanes = std::move (from.back().lanes);
    playbackGroove = from.back().groove;
    from.pop_back();

    advanceAndPublishCCLanes();
    publishNotes();
    return attachment;
}

void NoteSequence::undo()
{
    std::shared_ptr<UndoAttachment> attachment;
    {
        Lock lock (mutex);
        attachment = restoreFromHistory (undoHistory, redoHistory);
    }
    if (attachment != nullptr)
        attachment->restore();
}

void NoteSequence::redo()
{
    std::shared_ptr<UndoAttachment> attachment;
    {
        Lock lock (mutex);
        attachment = restoreFromHistory (redoHistory, undoHistory);
    }
    if (attachment != nullptr)
        attachment->restore();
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
