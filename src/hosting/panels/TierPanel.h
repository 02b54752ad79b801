// One section of the synth browser: a header with the tier's title, an optional warning and the
// row count, above a scrolling list of that tier's plug-ins. Message thread.
#pragma once

#include "hosting/panels/SynthListBox.h"

class TierPanel : public juce::Component
{
public:
    static constexpr int kScrollBarThickness = 6;

    TierPanel (const juce::String& title, const juce::String& warning, juce::Colour colour, float rowHeight, float nameFontHeight);
    ~TierPanel() override;

    /** Shows a copy of the rows in the panel's colour, lays the panel out and repaints the list. */
    void setPlugins (const juce::Array<ScannedPlugin>& rows);

    SynthListBox& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    const juce::String& getTitle() const noexcept { return title; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String title, warning;
    juce::Colour colour;
    SynthListBox list;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TierPanel)
};
