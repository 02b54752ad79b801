// Mouse handling: the Link panel's presses (note and synth links to the other open instances,
// which of them show, the start of a merge drag) and the presses of its SYNTH confirmation card.
// All of it needs an attached processor.
#include "pianoroll/panels/LinkMerge.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"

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

bool PianoRollEditor::pressLinkPanels (const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return false;

    if (synthSwapConfirmOpen)
        return pressLinkPrompt (e.position);

    return linkPanelShown && pressLinkPanel (e.position);
}

bool PianoRollEditor::pressLinkPrompt (juce::Point<float> at)
{
    // The SYNTH card takes every press while it is open; before its first paint it has no buttons
    // and a press only closes it when it lies outside.
    if (swapConfirmBounds.contains (at))
    {
        if (onCloseHostedWindow)
            onCloseHostedWindow();

        if (synthSwapRestoreMode)
            processor->unlinkSynth();
        else
        {
            processor->linkSynthToInstance (linkPromptTarget);
            if (processor->takeLinkRefused())
            {
                linkMessage = synthSwapOtherName + " is already using your synth";
                linkMessageAlpha = 1.0f;
                startTimer (kTimerPeriodMs);
            }
        }
    }
    else if (swapDialogBounds.contains (at) && ! swapCancelBounds.contains (at))
        return true;

    synthSwapConfirmOpen = false;
    linkPromptTarget = nullptr;
    repaint();
    return true;
}

void PianoRollEditor::toggleShownInstance (GlimmerodeAudioProcessor* instance)
{
    auto& registry = InstanceLinkRegistry::instance();
    auto hidden = registry.refreshViewerState (processor);
    if (hidden.erase (instance) == 0)
        hidden.insert (instance);
    registry.setHiddenInstances (processor, hidden);
    repaint();
}

bool PianoRollEditor::pressLinkPanel (juce::Point<float> at)
{
    if (linkPanelBounds.isEmpty() || ! linkPanelBounds.contains (at))
        return false;

    const auto l = layoutLinkPanel();

    if (l.close.contains (at))
    {
        linkPanelShown = false;
        repaint();
        return true;
    }

    if (at.y < l.panel.getY() + kLinkTitleStrip)
    {
        linkDragging = true;
        linkDragOffset = at - l.panel.getPosition();
        return true;
    }

    auto& registry = InstanceLinkRegistry::instance();

    for (const auto& row : l.rows)
    {
        if (row.midiButton.contains (at))
        {
            if (processor->getNoteLinkTarget() == row.instance)
                processor->unlinkInstance();
            else
            {
                processor->linkToInstance (row.instance);
                if (processor->takeLinkRefused())
                {
                    linkMessage = registry.getInstanceName (row.instance) + " is already using your MIDI";
                    linkMessageAlpha = 1.0f;
                    startTimer (kTimerPeriodMs);
                }
            }
            syncNotesFromModel();
            repaint();
            return true;
        }

        if (row.synthButton.contains (at))
        {
            synthSwapConfirmOpen = true;
            linkPromptTarget = row.instance;
            synthSwapRestoreMode = processor->getSynthLinkTarget() == row.instance;
            synthSwapOtherName = registry.getInstanceName (row.instance);
            // The card's buttons exist once it has been painted.
            swapDialogBounds = swapConfirmBounds = swapCancelBounds = {};
            repaint();
            return true;
        }
    }

    // The own eye exists only while this instance edits a linked one's notes.
    if (processor->getNoteLinkTarget() != nullptr && l.selfRow.withTrimmedLeft (6.0f).withTrimmedTop (4.0f).withSize (18.0f, 18.0f).contains (at))
    {
        toggleShownInstance (processor);
        return true;
    }

    for (const auto& row : l.rows)
    {
        if (row.preview.contains (at))
        {
            linkMergePreviewOpen = true;
            mergeSource = row.instance;
            mergeSourceName = row.name;
            mergePress = at;

            // Every instance under that name gives its notes: the musician sees one name.
            mergeNotes.clear();
            for (auto& foreign : registry.collectForeignNotes (processor, {}))
                if (foreign.sourceName == row.name)
                    mergeNotes.push_back (std::move (foreign.note));

            linkPanelShown = false;
            repaint();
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
