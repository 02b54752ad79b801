/*
 * Keeps pending counts in one process-wide map keyed by processor address, with the same mutex
 * held through each operation.
 */
#include "processor/UnreadNotesReport.h"

#include <map>
#include <mutex>

namespace
{
    std::mutex& reportLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::map<const GlimmerodeAudioProcessor*, int>& counts()
    {
        static std::map<const GlimmerodeAudioProcessor*, int> byProcessor;
        return byProcessor;
    }
}

namespace UnreadNotesReport
{
    void record (const GlimmerodeAudioProcessor& processor, int unreadNotes)
    {
        const std::lock_guard<std::mutex> hold (reportLock());
        // Just positive counts are stored, so a missing entry means 0, and a restore that read
        // everything also wipes an older count nobody took.
        if (unreadNotes > 0)
            counts()[&processor] = unreadNotes;
        else
            counts().erase (&processor);
    }

    int take (const GlimmerodeAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> hold (reportLock());
        const auto found = counts().find (&processor);
        if (found == counts().end())
            return 0;
        const auto count = found->second;
        counts().erase (found);
        return count;
    }

    void forget (const GlimmerodeAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> hold (reportLock());
        // The key is a bare address: an entry left behind could be taken by a later processor
        // built at the same place.
        counts().erase (&processor);
    }
}
