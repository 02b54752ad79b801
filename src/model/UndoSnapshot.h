// One entry of the note store's undo or redo history: the notes, the controller lanes and the
// playback groove taken at one moment. The notes are a frozen share of the list (NoteList.h), so an entry costs the chunk
// table and what later edits copied, not a copy of the sketch; restoring an entry puts that list
// back, ids and all.
#pragma once

#include "model/CCLane.h"
#include "model/NoteList.h"
#include "model/PlaybackGroove.h"

#include <cstdint>
#include <memory>
#include <vector>

/** State outside the note store that one undo step also turns back (a re-timing's trigger cues and
    loop end, say). Its owner makes it; the store keeps it with the entry. */
struct UndoAttachment
{
    virtual ~UndoAttachment() = default;
    /** The state as it is now, to be restored by the opposite history. */
    virtual std::shared_ptr<UndoAttachment> capture() const = 0;
    /** Puts the remembered state back. Called on the message thread without the store's lock. */
    virtual void restore() = 0;
};

struct UndoSnapshot
{
    NoteList notes;
    std::vector<CCLane> lanes;
    PlaybackGroove groove;
    std::shared_ptr<UndoAttachment> attachment;   // null for steps that change only notes and lanes
    /** Names the step: an entry moved to the other history and back keeps it, so an operation that
        took the step can later tell whether it is still the newest. Never 0. */
    std::uint64_t serial;
};
