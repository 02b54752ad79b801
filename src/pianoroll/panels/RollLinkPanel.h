// The Link panel's state and code: the panel listing the other instances, its prompt, its drag, and
// the merge preview it starts from another instance's notes. Message thread only.
#pragma once

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class PianoRollEditor;
class GlimmerodeAudioProcessor;

struct RollLinkPanel
{
    explicit RollLinkPanel (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // The Link panel, its prompt and the merge preview it starts.
    struct LinkPanelLayout;
    LinkPanelLayout layoutLinkPanel() const;
    bool pressLinkPrompt (juce::Point<float> at);
    bool pressLinkPanel (juce::Point<float> at);
    void toggleShownInstance (GlimmerodeAudioProcessor* instance);
    /** Stores the instances this roll hides in the registry, where they outlive the editor. */
    void publishHiddenInstances();
    /** Takes the instances this roll hides from the registry, hiding the ones it has not been told
        about yet; only when the number of other instances changed since the last time, since every
        instance's roll asks on every paint. */
    void refreshLinkVisibility();
    std::set<GlimmerodeAudioProcessor*> hiddenLinkInstances;
    bool linkStateSeeded = false;
    int lastOtherInstanceCount = 0;
    // The user's drag of the card, kept as a distance from its default place so that the card keeps
    // its distance from the right edge when the roll is resized.
    juce::Point<float> linkPanelPos;
    bool linkPanelMoving = false;
    juce::Point<float> linkPanelGrab;                   // the mouse minus the offset at the press
    GlimmerodeAudioProcessor* linkPromptTarget = nullptr;
    GlimmerodeAudioProcessor* linkMergeSourceId = nullptr;
    juce::String mergeSourceName;
    juce::Point<float> linkMergePreviewPos;
    std::vector<NoteData> linkMergeNotes;

    // Hit rectangles of the panel; empty while it is hidden.
    juce::Rectangle<float> linkPanelBounds, linkPanelCloseBounds;
    std::vector<juce::Rectangle<float>> linkPanelRowBounds;
    std::unique_ptr<juce::TextEditor> linkRenameEditor;
    /** Asks (title, message) and answers true for "Unlink"; empty: the framework's question box.
        Tests answer it themselves. */
    std::function<void (const juce::String&, const juce::String&, std::function<void (bool)>)> unlinkQuestion;
};
