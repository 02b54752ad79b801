// The content of the "Exporting Audio" card: the render's progress as a percentage and a bar,
// repainted 15 times a second from the progress that the render thread stores.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class ExportProgressComp : public juce::Component,
                           private juce::Timer
{
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 62;
    static constexpr int kRepaintIntervalMs = 66;

    explicit ExportProgressComp (const std::atomic<float>* renderProgress);
    ~ExportProgressComp() override;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    const std::atomic<float>* progress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportProgressComp)
};
