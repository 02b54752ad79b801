/*
 * Renames a damaged settings file and holds one pending message under a mutex until it is taken.
 */
#include "settings/DamagedSettingsNotice.h"

#include <mutex>
#include <utility>

namespace
{
    std::mutex& noticeLock()
    {
        static std::mutex lock;
        return lock;
    }

    juce::String& pendingNotice()
    {
        static juce::String notice;
        return notice;
    }
}

namespace DamagedSettingsNotice
{
    void setAside (const juce::File& damagedFile, const juce::String& why)
    {
        const auto aside = damagedFile.getSiblingFile (damagedFile.getFileName() + kSuffix);
        // A failed rename leaves no notice, since the text promises a kept copy.
        if (! damagedFile.replaceFileIn (aside))
            return;

        const std::lock_guard<std::mutex> hold (noticeLock());
        // A reason without a final full stop gains one: "It is not JSON" becomes "It is not JSON.
        // It was kept as ...". A newer notice replaces one not yet taken.
        pendingNotice() = (why.isEmpty() ? juce::String() : why + (why.endsWithChar ('.') ? " " : ". "))
                          + "It was kept as " + aside.getFileName() + "; the default settings are used.";
    }

    juce::String take()
    {
        const std::lock_guard<std::mutex> hold (noticeLock());
        return std::exchange (pendingNotice(), {});
    }
}
