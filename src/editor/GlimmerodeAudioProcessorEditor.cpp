#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "pianoroll/core/PianoRollEditor.h"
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
    pianoRoll = std::make_unique<PianoRollEditor> (owner.getNoteSequence());
    pianoRoll->setProcessor (&owner);
    addAndMakeVisible (*pianoRoll);

    setResizable (true, true);
    setResizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    setSize (kDefaultWidth, kDefaultHeight);
    startTimer (kTimerIntervalMs);
}

GlimmerodeAudioProcessorEditor::~GlimmerodeAudioProcessorEditor()
{
    stopTimer();
    pianoRoll.reset();
}

void GlimmerodeAudioProcessorEditor::resized()
{
    if (pianoRoll != nullptr)
        pianoRoll->setBounds (getLocalBounds());
}

void GlimmerodeAudioProcessorEditor::timerCallback()
{
    // The roll copies the notes itself when it paints; it only needs a repaint once they moved.
    const auto version = glimmerodeProcessor.getNoteSequence().getNotesVersion();
    if (version != lastSeenNotesVersion && pianoRoll != nullptr)
    {
        lastSeenNotesVersion = version;
        pianoRoll->repaint();
    }
}

void GlimmerodeAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
    g.setColour (juce::Colour (kTitleColour));
    g.setFont (kTitleHeight);
    g.drawText (glimmerodeProcessor.getName(), getLocalBounds(), juce::Justification::centred);
}
