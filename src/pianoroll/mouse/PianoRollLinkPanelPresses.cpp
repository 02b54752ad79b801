// Mouse handling: the Link panel's presses (note and synth links to the other open instances,
// which of them show, the start of a merge drag) and the presses of its SYNTH confirmation card.
// All of it needs an attached processor.
#include "pianoroll/panels/LinkMerge.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

namespace
{
constexpr float kLinkTitleStrip = 40.0f;
} // namespace

void mergeLinkedNotes (NoteSequence& sequence, const std::vector<NoteData>& notes)
{
    if (notes.empty())
        return;

    sequence.pushUndoSnapshot();
    // One publication for the whole drop: the audio thread never plays half of it.
    sequence.beginBatch();
    for (const auto& note : notes)
        sequence.addNote (note);
    sequence.endBatch();
}

bool RollMouseHandlers::pressLinkPanels (const juce::MouseEvent& e)
{
    if (roll.processor == nullptr)
        return false;

    if (roll.panelFlags.synthSwapDialogOpen)
        return roll.linkPanelState->pressLinkPrompt (e.position);

    return roll.panelFlags.linkPanelOpen && roll.linkPanelState->pressLinkPanel (e.position);
}

bool RollLinkPanel::pressLinkPrompt (juce::Point<float> at)
{
    // The SYNTH card takes every press while it is open; before its first paint it has no buttons
    // and a press only closes it when it lies outside.
    if (roll.cardBounds->swapConfirmBounds.contains (at))
    {
        if (roll.onBeforeSynthSwap)
            roll.onBeforeSynthSwap();

        if (roll.cardBounds->linkPromptUnlink)
            roll.processor->unlinkSynth();
        else
        {
            roll.processor->linkSynthToInstance (linkPromptTarget);
            if (roll.processor->takeLinkRefused())
            {
                roll.tickState->linkMessage = roll.cardBounds->linkPromptName + " is already using your synth";
                roll.tickState->linkMessageAlpha = 1.0f;
                roll.startTimer (PianoRollEditor::kTimerPeriodMs);
            }
        }
    }
    else if (roll.cardBounds->swapDialogBounds.contains (at) && ! roll.cardBounds->swapCancelBounds.contains (at))
        return true;

    roll.panelFlags.synthSwapDialogOpen = false;
    linkPromptTarget = nullptr;
    roll.repaint();
    return true;
}

void RollLinkPanel::toggleShownInstance (GlimmerodeAudioProcessor* instance)
{
    refreshLinkVisibility();
    if (hiddenLinkInstances.erase (instance) == 0)
        hiddenLinkInstances.insert (instance);
    publishHiddenInstances();
    roll.repaint();
}

void RollLinkPanel::publishHiddenInstances()
{
    InstanceLinkRegistry::instance().setHiddenInstances (roll.processor, hiddenLinkInstances);
}

void RollLinkPanel::refreshLinkVisibility()
{
    if (roll.processor == nullptr)
        return;

    auto& registry = InstanceLinkRegistry::instance();
    const int others = registry.countOtherInstances (roll.processor);
    if (linkStateSeeded && others == lastOtherInstanceCount)
        return;

    linkStateSeeded = true;
    lastOtherInstanceCount = others;
    hiddenLinkInstances = registry.refreshViewerState (roll.processor);
}

bool RollLinkPanel::pressLinkPanel (juce::Point<float> at)
{
    if (roll.linkPanelState->linkPanelBounds.isEmpty() || ! roll.linkPanelState->linkPanelBounds.contains (at))
        return false;

    const auto l = layoutLinkPanel();

    if (l.close.contains (at))
    {
        roll.panelFlags.linkPanelOpen = false;
        roll.repaint();
        return true;
    }

    if (at.y < l.panel.getY() + kLinkTitleStrip)
    {
        linkPanelMoving = true;
        linkPanelGrab = at - linkPanelPos;
        return true;
    }

    auto& registry = InstanceLinkRegistry::instance();

    for (const auto& row : l.linkRows)
    {
        if (row.midiButton.contains (at))
        {
            if (roll.processor->getNoteLinkTarget() == row.instance)
                roll.processor->unlinkInstance();
            else
            {
                roll.processor->linkToInstance (row.instance);
                if (roll.processor->takeLinkRefused())
                {
                    roll.tickState->linkMessage = registry.getInstanceName (row.instance) + " is already using your MIDI";
                    roll.tickState->linkMessageAlpha = 1.0f;
                    roll.startTimer (PianoRollEditor::kTimerPeriodMs);
                }
            }
            roll.syncNotesFromModel();
            roll.repaint();
            return true;
        }

        if (row.synthButton.contains (at))
        {
            roll.panelFlags.synthSwapDialogOpen = true;
            linkPromptTarget = row.instance;
            roll.cardBounds->linkPromptUnlink = roll.processor->getSynthLinkTarget() == row.instance;
            roll.cardBounds->linkPromptName = registry.getInstanceName (row.instance);
            // The card's buttons exist once it has been painted.
            roll.cardBounds->swapDialogBounds = roll.cardBounds->swapConfirmBounds = roll.cardBounds->swapCancelBounds = {};
            roll.repaint();
            return true;
        }
    }

    // The own eye exists only while this instance edits a linked one's notes.
    if (roll.processor->getNoteLinkTarget() != nullptr && l.linkNameBounds.withTrimmedLeft (6.0f).withTrimmedTop (4.0f).withSize (18.0f, 18.0f).contains (at))
    {
        toggleShownInstance (roll.processor);
        return true;
    }

    for (const auto& row : l.linkRows)
    {
        if (row.preview.contains (at))
        {
            roll.panelFlags.linkMergeDragging = true;
            linkMergeSourceId = row.instance;
            mergeSourceName = row.name;
            linkMergePreviewPos = at;

            // Every instance under that name gives its notes: the musician sees one name.
            linkMergeNotes.clear();
            for (auto& foreign : registry.collectForeignNotes (roll.processor, {}))
                if (foreign.sourceName == row.name)
                    linkMergeNotes.push_back (std::move (foreign.note));

            roll.panelFlags.linkPanelOpen = false;
            roll.repaint();
            return true;
        }

        if (row.visibility.contains (at))
        {
            toggleShownInstance (row.instance);
            return true;
        }
    }

    return true;
}
