#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
    constexpr juce::uint32 kBackgroundColour = 0xFF1A1B22;
    constexpr juce::uint32 kTitleColour = 0xFFE5E7EB;
    constexpr float kTitleHeight = 32.0f;
}

GlimmerodeAudioProcessorEditor::GlimmerodeAudioProcessorEditor (GlimmerodeAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      glimmerodeProcessor (owner)
{
    setResizable (true, true);
    setResizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    setSize (kDefaultWidth, kDefaultHeight);
}

GlimmerodeAudioProcessorEditor::~GlimmerodeAudioProcessorEditor() = default;

void GlimmerodeAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
    g.setColour (juce::Colour (kTitleColour));
    g.setFont (kTitleHeight);
    g.drawText (glimmerodeProcessor.getName(), getLocalBounds(), juce::Justification::centred);
}
