// The built-in instruments' pages and the shell that shows them.
#include "instruments/panels/BuiltInSamplerPanel.h"
#include "instruments/panels/BuiltInSynthPanel.h"
#include "instruments/panels/BuiltInSynthShell.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Draws the two instrument pages, each a title over the theme's background, and the shell that
// shows the selected one while docked. Choosing a page or docking changes a field first and then
// goes through showSelected, which derives visibility and bounds from selectedPage and floating.
// The pages are held by reference, so they must outlive the shell's use of them.
void paintPageTitle (juce::Graphics& g, const juce::Component& page, const juce::String& title)
{
    g.fillAll (ThemeManager::instance().getBackgroundColour());
    g.setColour (ThemeManager::instance().getAccentColour());
    g.setFont (makeDisplayFontSemiBold (18.0f));
    g.drawText (title, page.getLocalBounds().reduced (16), juce::Justification::centredTop, false);
}
} // namespace

void BuiltInSynthPanel::setEngine (BuiltInSynth* engine)
{
    synth = engine;
    repaint();
}

void BuiltInSynthPanel::paint (juce::Graphics& g)
{
    paintPageTitle (g, *this, "Built-in Synth");
}

void BuiltInSamplerPanel::setEngine (BuiltInSampler* engine)
{
    sampler = engine;
    repaint();
}

void BuiltInSamplerPanel::paint (juce::Graphics& g)
{
    paintPageTitle (g, *this, "Sampler");
}

BuiltInSynthShell::BuiltInSynthShell (BuiltInSynthPanel& synth, BuiltInSamplerPanel& sampler)
    : synthPanel (synth), samplerPanel (sampler)
{
    // Added without being made visible, so the constructor leaves the choice of page to
    // showSelected.
    addChildComponent (synthPanel);
    addChildComponent (samplerPanel);
    showSelected();
}

juce::Component& BuiltInSynthShell::getSelectedPanel() const noexcept
{
    if (selectedPage == samplerPage)
        return samplerPanel;
    return synthPanel;
}

void BuiltInSynthShell::showSynthPage()
{
    selectedPage = synthPage;
    builtInPageShowing = true;
    showSelected();
}

void BuiltInSynthShell::showSamplerPage()
{
    selectedPage = samplerPage;
    builtInPageShowing = true;
    showSelected();
}

void BuiltInSynthShell::setFloating (bool shouldFloat)
{
    floating = shouldFloat;

    // addChildComponent takes a component away from any other parent, so a page held by another
    // window is back here before its visibility and bounds are set.
    if (! floating)
    {
        addChildComponent (synthPanel);
        addChildComponent (samplerPanel);
    }

    showSelected();
}

void BuiltInSynthShell::showSelected()
{
    if (! floating)
    {
        synthPanel.setVisible (selectedPage == synthPage);
        samplerPanel.setVisible (selectedPage == samplerPage);
        // Called directly because changing the page leaves the shell's size as it was, so JUCE
        // would not call it.
        resized();
    }

    repaint();
}

void BuiltInSynthShell::resized()
{
    // While floating, the pages' bounds belong to whoever holds them, and a resize of the shell
    // must not overwrite them.
    if (floating)
        return;

    synthPanel.setBounds (getLocalBounds());
    samplerPanel.setBounds (getLocalBounds());
}

void BuiltInSynthShell::paint (juce::Graphics& g)
{
    g.fillAll (ThemeManager::instance().getBackgroundColour());
}
