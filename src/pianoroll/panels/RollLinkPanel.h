// The Link panel's state and code: the panel listing the other instances, its prompt, its drag, and
// the merge preview it starts from another instance's notes. Message thread only.
#pragma once

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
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
    juce::Point<float> linkPanelPos { -1.0f, -1.0f };   // negative: the grid's top-right corner
    bool linkPanelMoving = false;
    juce::Point<float> linkDragOffset;
    GlimmerodeAudioProcessor* linkPromptTarget = nullptr;
    GlimmerodeAudioProcessor* linkMergeSourceId = nullptr;
    juce::String mergeSourceName;
    juce::Point<float> mergePress;
    std::vector<NoteData> linkMergeNotes;

    // Hit rectangles of the panel; empty while it is hidden.
    juce::Rectangle<float> linkPanelBounds, linkPanelCloseBounds;
    std::vector<juce::Rectangle<float>> linkPanelRowBounds;
    std::unique_ptr<juce::TextEditor> linkRenameEditor;
    /** Asks (title, message) and answers true for "Unlink"; empty: the framework's question box.
        Tests answer it themselves. */
    std::function<void (const juce::String&, const juce::String&, std::function<void (bool)>)> unlinkQuestion;
};
