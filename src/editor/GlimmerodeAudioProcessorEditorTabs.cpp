// Editor window: the two tabs (piano roll, synth view), the synth-section notice and the floating
// built-in instrument.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/DetachedSynthWindow.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

namespace
{
constexpr float kNoticeStartAnimation = 0.3f;
} // namespace

void GlimmerodeAudioProcessorEditor::setActiveTab (Tab tab)
{
    auto& p = processorRef;
    auto& host = p.getSynthHost();
    activeTab = tab;
    p.uiTab = tab == Tab::synthView ? 1 : 0;

    const bool pluginLoaded = host.isPluginLoaded();
    const bool builtIn = p.useBuiltInSynth.load (std::memory_order_acquire);
    const bool sampler = p.useSamplerMode.load (std::memory_order_acquire);
    const bool hasSynth = pluginLoaded || builtIn || sampler;
    const bool mixerOpen = UserSettings::instance().mixerPanelOpen;

    if (tab != Tab::pianoRoll && ! hasSynth && ! host.isLoadPending() && ! mpeNotice.shownInThisEditor
        && UserSettings::instance().showSynthQuickStart)
    {
        mpeNotice.visible = true;
        hostedPluginPage.hidePluginWindow();
        mpeNotice.dontShowAgain = false;
        mpeNotice.shownInThisEditor = true;
        mpeNotice.animation = kNoticeStartAnimation;

        if (mpeNoticeOverlay == nullptr)
        {
            mpeNoticeOverlay = std::make_unique<ModalOverlay> (*this);
            addAndMakeVisible (*mpeNoticeOverlay);
        }

        mpeNoticeOverlay->setBounds (getLocalBounds());
        mpeNoticeOverlay->toFront (false);
    }

    if (tab == Tab::pianoRoll)
    {
        pianoRoll.setVisible (true);
        hostedPluginPage.setVisible (false);
        builtInSynthShell.setVisible (false);
        parameterStrip.setVisible (false);
        mixerPanel.setVisible (mixerOpen);
        mixerPanel.toFront (false);

        synthTabButton.setLabel (pluginLoaded ? host.getPluginName()
                                 : builtIn && sampler ? juce::String ("Sampler")
                                 : builtIn ? juce::String ("Built-in Synth")
                                           : juce::String ("Synth"));
    }
    else
    {
        pianoRoll.setVisible (false);
        mixerPanel.setVisible (mixerOpen);
        mixerPanel.showEffectEditorFrames();
        synthTabButton.setLabel ("Piano Roll");
        hostedPluginPage.showPluginWindow();

        if (builtInSynthShell.pageChosen && ! pluginLoaded)
        {
            if (builtInSynthShell.page == BuiltInSynthShell::samplerPage)
                builtInSynthShell.showSamplerPage();
            else
                builtInSynthShell.showSynthPage();

            builtInSynthShell.setVisible (true);
            hostedPluginPage.setVisible (false);
            parameterStrip.setVisible (true);
        }
        else if (pluginLoaded)
        {
            closeDetachedSynthWindow();
            builtInSynthShell.pageChosen = false;
            builtInSynthShell.setVisible (false);
            hostedPluginPage.setVisible (true);
            parameterStrip.setVisible (true);

            if (! hostedPluginPage.hasPluginEditor())
            {
                const auto name = host.getPluginName();
                hostedPluginPage.setPluginName (name);
                hostedPluginPage.setPluginEditor (host.createPluginEditor(), name);
            }

            if (parameterStrip.getSynthName().isEmpty())
                parameterStrip.setSynthInfo (host.getPluginName(), {}, 3);
        }
        else if (sampler || (builtIn && ! builtInPageClosed))
        {
            // Without a hosted instrument the built-in one sounds: the synth view opens on its
            // page until the user leaves it for the synth browser.
            if (sampler)
                builtInSynthShell.showSamplerPage();
            else
                builtInSynthShell.showSynthPage();
            builtInSynthShell.setVisible (true);
            hostedPluginPage.setVisible (false);
            parameterStrip.setVisible (true);
        }
        else
        {
            closeDetachedSynthWindow();
            builtInSynthShell.pageChosen = false;
            builtInSynthShell.setVisible (false);
            hostedPluginPage.setVisible (true);
            parameterStrip.setVisible (false);
        }

        updateSynthViewChrome();
    }

    resized();
    repaint();
}

void GlimmerodeAudioProcessorEditor::showPianoRollTab()
{
    if (! pianoRoll.isVisible())
        setActiveTab (Tab::pianoRoll);
}

void GlimmerodeAudioProcessorEditor::showHostedPluginPage()
{
    builtInPageClosed = true;
    closeDetachedSynthWindow();
    builtInSynthShell.pageChosen = false;
    builtInSynthShell.setVisible (false);
    hostedPluginPage.setVisible (activeTab == Tab::synthView);
}

void GlimmerodeAudioProcessorEditor::showBuiltInSynth()
{
    showBuiltInPage (false);
}

void GlimmerodeAudioProcessorEditor::showBuiltInSampler()
{
    showBuiltInPage (true);
}

void GlimmerodeAudioProcessorEditor::showBuiltInPage (bool sampler)
{
    builtInPageClosed = false;
    processorRef.useSamplerMode.store (sampler, std::memory_order_release);
    if (sampler)
        builtInSynthShell.showSamplerPage();
    else
        builtInSynthShell.showSynthPage();
    builtInSynthShell.setVisible (activeTab == Tab::synthView);
    hostedPluginPage.setVisible (false);
    parameterStrip.setSynthInfo (sampler ? "Glimmerode Sampler" : "Glimmerode Synth", "Fully MPE compatible out of the box", 0);
    updateSynthViewChrome();
    repaint();
}

void GlimmerodeAudioProcessorEditor::ModalOverlay::mouseDown (const juce::MouseEvent& event)
{
    editor.handleMpeNoticeClick (event.x, event.y);
}

void GlimmerodeAudioProcessorEditor::handleMpeNoticeClick (int, int)
{
    mpeNotice.visible = false;

    if (mpeNoticeOverlay != nullptr)
    {
        // The overlay is inside its own mouse handler here: it goes once that has returned.
        mpeNoticeOverlay->setVisible (false);
        removeChildComponent (mpeNoticeOverlay.get());
        juce::MessageManager::callAsync ([overlay = std::shared_ptr<ModalOverlay> (mpeNoticeOverlay.release())] {});
    }

    hostedPluginPage.showPluginWindow();
    repaint();
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::detachBuiltInSynth()
{
    if (detachedSynthWindow != nullptr)
        return;

    detachedSynthContent = std::make_unique<FloatContentHost> (builtInSynthShell.getSelectedPanel());
    builtInSynthShell.setFloating (true);
    detachedSynthWindow = std::make_unique<DetachedSynthWindow> (
        builtInSynthShell.page == BuiltInSynthShell::samplerPage ? "Glimmerode Sampler" : "Glimmerode Synth", *detachedSynthContent,
        UserSettings::instance().detachedSynthOnTop);

    detachedSynthWindow->onPinToggled = [this]
    {
        auto& settings = UserSettings::instance();
        settings.detachedSynthOnTop = ! settings.detachedSynthOnTop;
        settings.save();

        if (detachedSynthWindow != nullptr)
            detachedSynthWindow->setAlwaysOnTop (settings.detachedSynthOnTop);
    };
    detachedSynthWindow->onNamesRefresh = [this]
    {
        parameterStrip.refreshParameterNames();
        repaint();
    };
    detachedSynthWindow->onRedock = [this] { closeDetachedSynthWindow(); };
    detachedSynthWindow->onClose = [this] { closeDetachedSynthWindow(); };
    detachedSynthWindow->setVisible (true);
}

void GlimmerodeAudioProcessorEditor::closeDetachedSynthWindow()
{
    if (detachedSynthWindow == nullptr)
        return;

    detachedSynthWindow->setVisible (false);
    builtInSynthShell.setFloating (false);
    detachedSynthWindow.reset();
    detachedSynthContent.reset();
    builtInSynthShell.toFront (false);
    repaint();
}
