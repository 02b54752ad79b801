#include "engine/PlaybackEngine.h"

void PlaybackEngine::clearMpeVoiceSlots() noexcept
{
    for (auto& slot : mpeSlots)
        slot = MpeVoice {};
}

int PlaybackEngine::getActiveVoiceCount() const noexcept
{
    int count = 0;
    for (const auto& slot : mpeSlots)
        if (slot.active)
            ++count;
    return count;
}
