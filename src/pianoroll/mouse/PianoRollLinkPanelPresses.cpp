// Mouse handling: the presses of the Link panel (note and synth links to the other open instances,
// which of them show, the merge preview) and of its synth prompt. Both need an attached processor.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"

bool PianoRollEditor::pressLinkPanels (const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return false;

    if (linkPromptOpen)
        return pressLinkPrompt (e.position);

    return linkPanelShown && pressLinkPanel (e.position);
}

bool PianoRollEditor::pressLinkPrompt (juce::Point<float> at)
{
    const auto l = layoutLinkPrompt();
    const auto refusedSays = [this] (const juce::String& what)
    {
        if (! processor->takeLinkRefused())
            return;
        linkMessage = linkPromptName + what;
        linkMessageAlpha = 1.0f;
        startTimer (kTimerPeriodMs);
    };

    if (l.buttons[0].contains (at))
    {
        if (onCloseHostedWindow)
            onCloseHostedWindow();

        if (linkPromptUnlink)
            processor->unlinkSynth();
        else
        {
            processor->linkSynthToInstance (linkPromptTarget);
            refusedSays (" is already using your synth");
        }
    }
    else if (l.panel.contains (at) && ! l.buttons[1].contains (at))
        return true;

    linkPromptOpen = false;
    linkPromptTarget = nullptr;
    repaint();
    return true;
}

void PianoRollEditor::toggleShownInstance (GlimmerodeAudioProcessor* instance)
{
    auto& registry = InstanceLinkRegistry::instance();
    auto hidden = registry.getHiddenInstances (processor);
    if (hidden.erase (instance) == 0)
        hidden.insert (instance);
    registry.setHiddenInstances (processor, hidden);
}

bool PianoRollEditor::pressLinkPanel (juce::Point<float> at)
{
    const auto l = layoutLinkPanel();
    if (! l.panel.contains (at))
        return false;

    if (l.close.contains (at))
    {
        linkPanelShown = false;
        repaint();
        return true;
    }

    if (l.titleBar.contains (at))
    {
        linkDragging = true;
        linkDragOffset = at - l.panel.getPosition();
        repaint();
        return true;
    }

    for (const auto& row : l.rows)
    {
        if (row.midiChip.contains (at))
        {
            if (processor->getNoteLinkTarget() == row.instance)
                processor->unlinkInstance();
            else
            {
                processor->linkToInstance (row.instance);
                if (processor->takeLinkRefused())
                {
                    linkMessage = row.name + " is already using your MIDI";
                    linkMessageAlpha = 1.0f;
                    startTimer (kTimerPeriodMs);
                }
            }
            syncNotesFromModel();
            repaint();
            return true;
        }

        if (row.synthChip.contains (at))
        {
            linkPromptOpen = true;
            linkPromptTarget = row.instance;
            linkPromptUnlink = processor->getSynthLinkTarget() == row.instance;
            linkPromptName = InstanceLinkRegistry::instance().getInstanceName (row.instance);
            repaint();
            return true;
        }
    }

    if (l.showAll.contains (at))
    {
        toggleShownInstance (processor);
        repaint();
        return true;
    }

    for (const auto& row : l.rows)
    {
        if (row.merge.contains (at))
        {
            std::vector<InstanceLinkRegistry::TaggedNotes> foreign;
            InstanceLinkRegistry::instance().collectForeignNotes (foreign, processor, {});
            mergeNotes.clear();
            for (const auto& tagged : foreign)
                if (tagged.name == row.name)
                    mergeNotes.insert (mergeNotes.end(), tagged.notes.begin(), tagged.notes.end());

            linkMergePreviewOpen = true;
            mergeSource = row.instance;
            mergeSourceName = row.name;
            mergePress = at;
            linkPanelShown = false;
            repaint();
            return true;
        }

        if (row.row.contains (at))
        {
            toggleShownInstance (row.instance);
            repaint();
            return true;
        }
    }

    return true;
}
