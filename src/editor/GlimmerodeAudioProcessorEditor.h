// The plug-in's editor window. Built on the processor by reference; keeps plain pointers into the
// processor and never owns its members. The host owns the editor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

class GlimmerodeAudioProcessor;
class PianoRollEditor;

class GlimmerodeAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer
{
public:
    /** The editor's tabs (state key "uiTab"). */
    enum class Tab
    {
        pianoRoll = 0,
        synthView = 1
    };

    static constexpr int kDefaultWidth = 1400;
    static constexpr int kDefaultHeight = 850;
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 400;
    static constexpr int kMaxWidth = 4096;
    static constexpr int kMaxHeight = 2160;
    static constexpr int kTimerIntervalMs = 33;
    static constexpr juce::uint32 kLogPollIntervalMs = 1000;

    explicit GlimmerodeAudioProcessorEditor (GlimmerodeAudioProcessor& owner);
    ~GlimmerodeAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The roll that fills the window (the editor owns it; it keeps a plain pointer to the store). */
    PianoRollEditor* getPianoRoll() const noexcept { return pianoRoll.get(); }

private:
    void timerCallback() override;

    GlimmerodeAudioProcessor& glimmerodeProcessor;
    std::unique_ptr<PianoRollEditor> pianoRoll;
    std::uint64_t lastSeenNotesVersion = 0;
    juce::uint32 lastLogPollMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlimmerodeAudioProcessorEditor)
};
