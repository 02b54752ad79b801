// The per-synth MPE setup guide card, laid over the whole editor. Only its place in the editor
// exists so far: the guide text and its pages come with the Synth page's cards.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MpeGuideDialog : public juce::Component
{
public:
    MpeGuideDialog (const juce::String& synth, const juce::String& guide) : synthName (synth), guideText (guide) {}

    std::function<void()> onClose;
    juce::String synthName, guideText;
};
