/*
 * Sends an address to the installed replacement function if there is one, otherwise to the default
 * browser.
 */
#include "platform/UrlOpener.h"

namespace
{
    std::function<bool (const juce::String&)>& replacementOpener()
    {
        // Built on first use, so static initialisation order does not matter.
        static std::function<bool (const juce::String&)> opener;
        return opener;
    }
}

bool openUrlInBrowser (const juce::String& address)
{
    if (auto& opener = replacementOpener())
        return opener (address);
    return juce::URL (address).launchInDefaultBrowser();
}

void setUrlOpener (std::function<bool (const juce::String&)> opener)
{
    replacementOpener() = std::move (opener);
}
