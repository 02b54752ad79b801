// Editor window: the two tabs (piano roll, synth view), the built-in instrument (chosen, floating in
// its own window) and the strip controls it borrows while it shows.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/DetachedSynthWindow.h"
#include "hosting/panels/PluginWindowOrder.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"
#include "settings/UserSettings.h"

namespace
{
// The size the floating built-in window opens with, centred.
constexpr int kBuiltInWindowWidth = 1020;
constexpr int kBuiltInWindowHeight = 840;
} // namespace

// Brings each page, the strip, the mixer and the tab button in line with the tab and the current
// instrument. In the synth view a loaded plug-in wins over everything, then a chosen built-in
// page, then sampler mode, and otherwise the plug-in page shows. Change the instrument flags
// before calling it, as it reads them once at the start.
void GlimmerodeAudioProcessorEditor::setActiveTab (Tab tab)
{
    auto& p = processorRef;
    auto& host = p.getSynthHost();
    // Set before anything else because synthTabLabel, called further down, reads it.
    activeTab = tab;
    p.savedView->uiTab = tab == Tab::synthView ? 1 : 0;

    const bool pluginLoaded = host.isPluginLoaded();
    const bool builtIn = p.useBuiltInSynth.load (std::memory_order_acquire);
    const bool sampler = p.useSamplerMode.load (std::memory_order_acquire);
    const bool hasSynth = pluginLoaded || builtIn || sampler;
    const bool mixerOpen = UserSettings::instance().mixerPanelOpen;

    // The notice appears only when there is no instrument and none is loading, and at most once
    // for each editor. The mark is set before showMpeNotice, so a nested call of this method could
    // not open it twice.
    if (tab != Tab::pianoRoll && ! hasSynth && ! host.isLoading() && ! mpeNotice.shownInThisEditor
        && UserSettings::instance().showSynthQuickStart)
    {
        mpeNotice.shownInThisEditor = true;
        showMpeNotice();
    }

    if (tab == Tab::pianoRoll)
    {
        pianoRoll->setVisible (true);
        hostedPluginPage.setVisible (false);
        builtInSynthShell.setVisible (false);
        parameterStrip.setVisible (false);
        mixerPanel.setVisible (mixerOpen);
        // The argument false raises the mixer without giving it the keyboard focus.
        mixerPanel.toFront (false);

        synthTabButton.setLabel (synthTabLabel());
    }
    else
    {
        pianoRoll->setVisible (false);
        mixerPanel.setVisible (mixerOpen);
        mixerPanel.showEffectEditorFrames();
        synthTabButton.setLabel (synthTabLabel());
        hostedPluginPage.showPluginWindow();

        // A chosen page counts only while no plug-in is loaded. The next branch clears pageChosen,
        // so the built-in page does not come back by itself after that plug-in is unloaded.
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
            // The floating window is closed before the shell is hidden, because closing it docks
            // the page in the shell and brings the shell to the front.
            closeDetachedSynthWindow();
            builtInSynthShell.pageChosen = false;
            builtInSynthShell.setVisible (false);
            hostedPluginPage.setVisible (true);
            parameterStrip.setVisible (true);

            // An editor already in the page is kept when the user switches tabs. One is created
            // only if the page has none, as when this window opens on a plug-in loaded earlier.
            if (! hostedPluginPage.hasPluginEditor())
            {
                const auto name = host.getPluginName();
                hostedPluginPage.setPluginName (name);
                hostedPluginPage.setPluginEditor (host.createPluginEditor(), name);
            }

            // Only fills an empty strip, so a note found by onPluginLoaded is not overwritten. 3
            // is the kind mpeReadinessKind uses for unknown support.
            if (parameterStrip.getSynthName().isEmpty())
                parameterStrip.setSynthInfo (host.getPluginName(), {}, 3);
        }
        else if (sampler)
        {
            builtInSynthShell.showSamplerPage();
            builtInSynthShell.setVisible (true);
            hostedPluginPage.setVisible (false);
            parameterStrip.setVisible (true);
        }
        else
        {
            // A built-in synth whose page is not chosen also ends here, so the plug-in page shows
            // and the strip is hidden.
            closeDetachedSynthWindow();
            builtInSynthShell.pageChosen = false;
            builtInSynthShell.setVisible (false);
            hostedPluginPage.setVisible (true);
            parameterStrip.setVisible (false);
        }
    }

    // Either branch may have changed whether the built-in shell shows.
    updateSynthViewChrome();
    // The layout runs after updateSynthViewChrome, which may have moved controls between the strip
    // and the shell.
    resized();
    repaint();
}

juce::String GlimmerodeAudioProcessorEditor::synthTabLabel() const
{
    // The button names the other tab: the instrument from the roll, the roll from the synth view.
    if (activeTab == Tab::synthView)
        return "Piano Roll";

    auto& p = processorRef;
    auto& host = p.getSynthHost();
    if (host.isPluginLoaded())
        return host.getPluginName();
    // Tested before the built-in synth, because choosing the sampler sets both flags and the label
    // would otherwise read "Built-in Synth".
    if (p.useSamplerMode.load (std::memory_order_acquire))
        return "Sampler";
    if (p.useBuiltInSynth.load (std::memory_order_acquire))
        return "Built-in Synth";
    return "Synth";
}

void GlimmerodeAudioProcessorEditor::showPianoRollTab()
{
    if (! pianoRoll->isVisible())
        setActiveTab (Tab::pianoRoll);
}

// Changes only what is shown: the instrument flags stay as they are, so a built-in instrument
// remains selected behind the plug-in page.
void GlimmerodeAudioProcessorEditor::showHostedPluginPage()
{
    closeDetachedSynthWindow();
    builtInSynthShell.pageChosen = false;
    builtInSynthShell.setVisible (false);
    // Reads the shell's visibility, so it must follow the line that hides the shell. It then gives
    // the strip its borrowed controls back.
    updateSynthViewChrome();

    // A floating page's back button can be pressed while the roll shows: the synth view's pages
    // then wait for the tab instead of covering the roll.
    hostedPluginPage.setVisible (activeTab == Tab::synthView);
    parameterStrip.setVisible (activeTab == Tab::synthView);
    resized();
    repaint();
}

void GlimmerodeAudioProcessorEditor::showBuiltInSynth()
{
    showBuiltInPage (false);
}

void GlimmerodeAudioProcessorEditor::showBuiltInSampler()
{
    showBuiltInPage (true);
}

// Switches between the two built-in pages. It sets only the sampler flag: making a built-in
// instrument the current one, with the plug-in unloaded, is left to chooseBuiltInSynth and
// chooseBuiltInSampler.
void GlimmerodeAudioProcessorEditor::showBuiltInPage (bool sampler)
{
    processorRef.useSamplerMode.store (sampler, std::memory_order_release);
    if (sampler)
        builtInSynthShell.showSamplerPage();
    else
        builtInSynthShell.showSynthPage();
    // While the roll is in front the shell stays hidden, and setActiveTab shows it later.
    // updateSynthViewChrome below relies on this flag being up to date.
    builtInSynthShell.setVisible (activeTab == Tab::synthView);
    hostedPluginPage.setVisible (false);
    parameterStrip.setSynthInfo (sampler ? "Glimmerode Sampler" : "Glimmerode Synth", "Fully MPE compatible out of the box", 0);
    updateSynthViewChrome();
    repaint();
}

void GlimmerodeAudioProcessorEditor::chooseBuiltInSynth()
{
    // The plug-in goes first, because setActiveTab and synthTabLabel prefer a loaded plug-in to
    // the flags set here.
    unloadHostedPlugin();
    processorRef.useBuiltInSynth.exchange (true, std::memory_order_acq_rel);
    processorRef.useSamplerMode.exchange (false, std::memory_order_acq_rel);

    hostedPluginPage.setVisible (false);
    parameterStrip.setVisible (true);
    builtInSynthShell.showSynthPage();
    // The shell takes the place of the plug-in page. This method does not run resized(), so the
    // bounds are copied by hand.
    builtInSynthShell.setBounds (hostedPluginPage.getBounds());
    builtInSynthShell.setVisible (activeTab == Tab::synthView);
    updateSynthViewChrome();

    // The strip's names are refreshed after the rebinding, so that they show the new instrument's
    // parameters.
    processorRef.rebindForNewInstrument();
    parameterStrip.refreshParameterNames();
    synthTabButton.setLabel ("Piano Roll");
    parameterStrip.setSynthInfo ("Glimmerode Synth", "Fully MPE compatible out of the box", 0);
    repaint();
}

void GlimmerodeAudioProcessorEditor::chooseBuiltInSampler()
{
    unloadHostedPlugin();
    // Both flags are set for the sampler, so code that tells the two built-in instruments apart
    // must test useSamplerMode first.
    processorRef.useBuiltInSynth.exchange (true, std::memory_order_acq_rel);
    processorRef.useSamplerMode.exchange (true, std::memory_order_acq_rel);

    parameterStrip.refreshParameterNames();
    parameterStrip.setVisible (true);
    builtInSynthShell.setBounds (hostedPluginPage.getBounds());
    synthTabButton.setLabel ("Piano Roll");
    // Comes last: it shows the page, fills the strip's note and lends the controls, all with the
    // flags already set.
    showBuiltInPage (true);
}

// The order is required: in JUCE a plug-in's editor must be deleted before its processor. The
// window showing that editor goes first, then the editor, then the plug-in. Flags, tab and label
// are left to the callers.
void GlimmerodeAudioProcessorEditor::unloadHostedPlugin()
{
    hostedPluginPage.destroyDetachedWindow();
    hostedPluginPage.clearPluginEditor();
    processorRef.getSynthHost().unloadPlugin();
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::detachBuiltInSynth()
{
    // One floating window at most: a second request while it is up does nothing.
    if (detachedSynthWindow != nullptr)
        return;

    detachedSynthContent = makeFloatContentHost();

    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    detachedSynthWindow = std::make_unique<DetachedSynthWindow> (builtInSynthShell.pageTitle(), [safe]
    {
        // The window goes down inside its own close handling: dock once that has returned.
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->closeDetachedSynthWindow();
        });
    });

    detachedSynthContent->onRedock = [this] { closeDetachedSynthWindow(); };
    detachedSynthContent->onSpaceModeChanged = [this]
    {
        parameterStrip.refreshParameterNames();
        repaint();
    };
    // The flipped setting is saved and applied at once to the open window.
    detachedSynthContent->onPinToggle = [this]
    {
        auto& settings = UserSettings::instance();
        settings.detachedSynthOnTop = ! settings.detachedSynthOnTop;
        settings.save();

        if (detachedSynthWindow != nullptr)
            detachedSynthWindow->setAlwaysOnTop (settings.detachedSynthOnTop);
    };

    detachedSynthContent->setContent (&builtInSynthShell.getSelectedPanel(), true);
    // The window does not own its content, so detachedSynthContent must outlive it. The argument
    // false keeps the window from taking its size from the content, and the next line sets it.
    detachedSynthWindow->setContentNonOwned (detachedSynthContent.get(), false);
    detachedSynthWindow->centreWithSize (kBuiltInWindowWidth, kBuiltInWindowHeight);
    detachedSynthWindow->setVisible (true);
    builtInSynthShell.setFloating (true);
}

void GlimmerodeAudioProcessorEditor::closeDetachedSynthWindow()
{
    // Callers need not know whether a window is up: without one this does nothing.
    if (detachedSynthWindow == nullptr)
        return;

    detachedSynthWindow->setVisible (false);
    builtInSynthShell.setFloating (false);
    // The window still holds a plain pointer to its content, so it is destroyed before the
    // content.
    detachedSynthWindow.reset();
    detachedSynthContent.reset();
    builtInSynthShell.toFront (false);
    repaint();
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::updateSynthViewChrome()
{
    // While the shell is visible, its header borrows four controls from the parameter strip, and
    // they go back when it is hidden. Call this after each change of the shell's visibility.
    auto& shell = builtInSynthShell;
    const bool shellVisible = shell.isVisible();

    // Makes repeated calls harmless. A second lending would record the shell's pill look as the
    // look to restore, and the controls would keep it back in the strip.
    if (shellVisible == stripControlsLent)
        return;

    stripControlsLent = shellVisible;

    // The position in this array is the header slot, and it also indexes savedLooks. selectorSlot
    // below names the place of parameterSelector and must follow if the order changes.
    const std::array<juce::Component*, BuiltInSynthShell::numHeaderSlots> controls {
        &parameterStrip.helpButton, &parameterStrip.parameterSelector, &parameterStrip.clearButton, &parameterStrip.learnButton
    };
    constexpr size_t selectorSlot = 1;
    auto& pillLook = shell.getPillLookAndFeel();

    if (shellVisible)
    {
        // Set before resized(), so the strip's layout can take into account that the controls are
        // elsewhere.
        parameterStrip.learnControlsHostedElsewhere = true;
        parameterStrip.resized();
        shell.lentControls = controls;

        for (size_t i = 0; i < controls.size(); ++i)
        {
            auto* control = controls[i];

            // The look it shows in the strip, taken before the shell becomes its parent.
            if (i != selectorSlot)
                shell.savedLooks[i] = &control->getLookAndFeel();

            // A floating page leaves the header empty: the controls show again when it docks.
            shell.addChildComponent (control);
            control->setVisible (! shell.isFloating());

            // The selector keeps whatever look it has, so nothing is saved for it and nothing is
            // restored later.
            if (i == selectorSlot)
                continue;

            if (&control->getLookAndFeel() != &pillLook)
            {
                control->setLookAndFeel (&pillLook);
                control->sendLookAndFeelChange();
            }
        }

        shell.resized();
        return;
    }

    for (size_t i = 0; i < controls.size(); ++i)
    {
        auto* control = controls[i];
        auto* saved = shell.savedLooks[i];

        // Skips the selector, slots with nothing saved, and controls that already show the saved
        // look.
        if (i == selectorSlot || saved == nullptr || &control->getLookAndFeel() == saved)
            continue;

        // The look it had was its parent's or the default one, unless it was its own.
        control->setLookAndFeel (saved == &juce::LookAndFeel::getDefaultLookAndFeel() ? nullptr : saved);
        control->sendLookAndFeelChange();
    }

    // The saved pointers are dropped once used, so that the next lending starts from the looks in
    // force then.
    shell.savedLooks = {};
    shell.lentControls = {};
    parameterStrip.learnControlsHostedElsewhere = false;

    for (auto* control : controls)
    {
        control->setVisible (true);
        // Adding a control to the strip takes it out of the shell, and also shows the ones that
        // were hidden while the page was floating.
        parameterStrip.addAndMakeVisible (control);
    }

    // Lays the strip out with its controls back, after the flag above has been cleared.
    parameterStrip.resized();
}
