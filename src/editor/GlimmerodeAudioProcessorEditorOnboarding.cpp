// Editor window: the one-time "Output Mode" question. A fresh instance asks shortly after its
// editor opens; an instance that restored a project, or already answered, never asks.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "midiio/panels/ModeOnboardingDialog.h"
#include "processor/GlimmerodeAudioProcessor.h"

void GlimmerodeAudioProcessorEditor::scheduleModeOnboarding()
{
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    juce::Timer::callAfterDelay (kModeOnboardingDelayMs, [safe]
    {
        if (safe != nullptr)
            safe->showModeOnboarding();
    });
}

void GlimmerodeAudioProcessorEditor::showModeOnboarding()
{
    if (modeOnboardingDialog != nullptr || processorRef.stateRestored.load (std::memory_order_acquire)
        || processorRef.outputModeChosen.load (std::memory_order_acquire))
        return;

    modeOnboardingDialog = std::make_unique<ModeOnboardingDialog>();
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    modeOnboardingDialog->onChoose = [safe] (int mode)
    {
        if (safe != nullptr)
            safe->applyOnboardingChoice (mode);
    };
    // A hosted plug-in's native window would cover the card: it hides while the card is up.
    hostedPluginPage.hidePluginWindow();
    addAndMakeVisible (*modeOnboardingDialog);
    modeOnboardingDialog->setBounds (getLocalBounds());
    modeOnboardingDialog->toFront (true);
}

void GlimmerodeAudioProcessorEditor::applyOnboardingChoice (int mode)
{
    const int previousMode = processorRef.midiOutputMode.exchange (mode, std::memory_order_acq_rel);

    // An instrument loaded before the answer was set up for the mode then in force.
    auto& host = processorRef.getSynthHost();
    if (mode != previousMode && host.isPluginLoaded())
        host.requestMpeConfiguration (mode == SynthHost::kOutputModePitchWheel ? 0 : SynthHost::kMpeMemberChannels);

    outputModePill.isPitchWheel = mode == 1;
    repaint();
    resized();
    processorRef.outputModeChosen.store (true, std::memory_order_release);

    // The choice arrives from the dialog's own mouse handler: it goes on a later turn.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe == nullptr || safe->modeOnboardingDialog == nullptr)
            return;
        safe->removeChildComponent (safe->modeOnboardingDialog.get());
        safe->modeOnboardingDialog.reset();
        // The plug-in's window belongs to the synth tab; on the piano roll it stays hidden until
        // that tab is shown again.
        if (safe->activeTab == Tab::synthView)
            safe->hostedPluginPage.showPluginWindow();
        safe->repaint();
    });
}
