// The processor's createEditor lives with the editor, so the processor never names the window
// that sits above it.
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

juce::AudioProcessorEditor* GlimmerodeAudioProcessor::createEditor()
{
    return new GlimmerodeAudioProcessorEditor (*this);
}
