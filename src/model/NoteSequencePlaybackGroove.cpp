// The note store's playback groove: the swing and timing feel the roll hands to playback.
#include "model/NoteSequence.h"

void NoteSequence::setPlaybackGroove (const PlaybackGroove& groove)
{
    std::lock_guard<std::mutex> lock (mutex);
    playbackGroove = groove;
}

NoteSequence::PlaybackGroove NoteSequence::getPlaybackGroove() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return playbackGroove;
}
