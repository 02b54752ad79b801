// Editor window: the news. The tick starts the process's one news refresh and opens the What's New
// panel by itself once per editor when something is new; the File menu opens it on request.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/NewsStore.h"
#include "editor/ProductVersion.h"
#include "editor/WhatsNewDialog.h"
#include "settings/UserSettings.h"

namespace
{
constexpr juce::uint32 kWhatsNewDelayMs = 1400;
}

void GlimmerodeAudioProcessorEditor::showWhatsNew (bool openOnNews)
{
    if (whatsNewDialog != nullptr)
        return;

    auto dialog = std::make_unique<WhatsNewDialog> (openOnNews, kProductVersion);
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    dialog->onClose = [safe]
    {
        if (safe == nullptr || safe->whatsNewDialog == nullptr)
            return;
        safe->hostedPluginPage.showPluginWindow();
        safe->removeChildComponent (safe->whatsNewDialog.get());
        // The panel asks from inside its own handlers: it goes once they have returned.
        juce::MessageManager::callAsync ([doomed = std::shared_ptr<juce::Component> (std::move (safe->whatsNewDialog))] {});
    };

    // The hosted plug-in's native window would cover the card: it hides while the card is up.
    hostedPluginPage.hidePluginWindow();
    whatsNewDialog = std::move (dialog);
    addAndMakeVisible (*whatsNewDialog);
    whatsNewDialog->setBounds (getLocalBounds());
    whatsNewDialog->toFront (true);
    whatsNewDialog->grabKeyboardFocus();
}

void GlimmerodeAudioProcessorEditor::newsStage()
{
    NewsStore::instance().refreshOnce();
}

void GlimmerodeAudioProcessorEditor::whatsNewStage()
{
    auto& settings = UserSettings::instance();
    if (whatsNewShown || millisecondCounter() - timerStartMs < kWhatsNewDelayMs || ! settings.getShowWhatsNewOnStartup())
        return;

    auto& store = NewsStore::instance();
    const auto unseen = store.unseenCount();
    if (settings.isSettingsFileMissing())
    {
        // A first run starts with the current notes taken as read: nothing to announce yet.
        store.markReleaseNotesSeen (kProductVersion);
        whatsNewShown = true;
        return;
    }

    if (unseen > 0 || settings.lastSeenWhatsNewVersion != kProductVersion)
    {
        whatsNewShown = true;
        store.markReleaseNotesSeen (kProductVersion);
        showWhatsNew (unseen > 0);
    }
}
