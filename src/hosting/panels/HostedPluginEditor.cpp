#include "hosting/panels/HostedPluginEditor.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

HostedPluginEditor::HostedPluginEditor() = default;

HostedPluginEditor::~HostedPluginEditor()
{
    clearPluginEditor();
}

void HostedPluginEditor::setInfoText (const juce::String& text)
{
    infoText = text;

    if (pluginEditor == nullptr)
        repaint();
}

void HostedPluginEditor::hidePluginWindow()
{
    if (pluginEditor != nullptr)
        pluginEditor->setVisible (false);

    pluginWindowHidden = true;
}

void HostedPluginEditor::showPluginWindow()
{
    if (! pluginWindowHidden)
        return;

    if (pluginEditor != nullptr)
        pluginEditor->setVisible (true);

    pluginWindowHidden = false;
}

void HostedPluginEditor::setPluginEditor (juce::Component* editor, const juce::String& name)
{
    clearPluginEditor();
    pluginEditor.reset (editor);
    pluginName = name;

    if (pluginEditor != nullptr)
    {
        addChildComponent (*pluginEditor);
        pluginEditor->setVisible (! pluginWindowHidden);
        resized();
    }

    repaint();
}

void HostedPluginEditor::clearPluginEditor()
{
    if (pluginEditor != nullptr)
        removeChildComponent (pluginEditor.get());

    pluginEditor.reset();
    pluginName.clear();
    repaint();
}

void HostedPluginEditor::resized()
{
    if (pluginEditor != nullptr)
        pluginEditor->setTopLeftPosition (0, 0);
}

void HostedPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (ThemeManager::instance().getBackgroundColour());

    if (pluginEditor != nullptr)
        return;

    g.setColour (ThemeManager::instance().getSecondaryTextColour());
    g.setFont (makeUiFont (13.0f));
    g.drawFittedText (infoText.isNotEmpty() ? infoText : juce::String ("No synth loaded"), getLocalBounds().reduced (20),
                      juce::Justification::centred, 3);
}
