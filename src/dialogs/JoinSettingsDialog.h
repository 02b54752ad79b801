// "Join Settings": how fast the pitch slides between joined notes: one transition length for every
// seam, or a random length per seam between a minimum and a maximum, with a Join button that joins
// the selection now and a Done button. The length grid writes through to the roll at once; the
// random range is the dialog's own until Join or Done hands it over. Message thread.
#pragma once

#include "editor/GlowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class JoinSettingsDialog : public juce::Component
{
public:
    static constexpr int kBaseWidth = 420;
    static constexpr int kBaseHeight = 300;
    static constexpr std::array<double, 8> kLengthValues { 0.01, 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0 };

    /** The label of ladder index i ("Inst", "1/16", ... "4"), "?" outside 0..7. */
    static juce::String lengthLabel (int index);

    explicit JoinSettingsDialog (double* lengthTarget);

    std::function<void()> onJoin;
    std::function<void()> onDone;

    bool canJoin = false;
    bool randomize = false;
    int minIndex = 0, maxIndex = 5;
    double minLength = 0.01, maxLength = 1.0;

    /** The ladder index under p in a row or grid whose top is `top`; -1 for none. */
    int lengthCellAt (juce::Point<float> p, int top) const;
    /** The value line: "Instant", "0.500 beats", or the random range. */
    juce::String valueText() const;

    int getGridY() const noexcept { return gridY; }
    int getMinRowY() const noexcept { return minRowY; }
    int getMaxRowY() const noexcept { return maxRowY; }
    juce::Rectangle<int> getOnBounds() const noexcept { return onBounds; }
    juce::Rectangle<int> getOffBounds() const noexcept { return offBounds; }
    juce::Rectangle<int> getSeedBounds() const noexcept { return seedBounds; }
    GlowButton& getJoinButton() noexcept { return joinButton; }
    GlowButton& getDoneButton() noexcept { return doneButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void drawLengthRow (juce::Graphics& g, int top, int minMark, int maxMark) const;
    void takeRangeFromIndices();

    double* lengthTarget = nullptr;
    GlowButton joinButton, doneButton;
    juce::ComponentDragger dragger;
    bool dragging = false;
    int labelY = 0, gridY = 0, randomizeY = 0, minRowY = 0, maxRowY = 0, noteY = 0;
    juce::Rectangle<int> onBounds, offBounds, seedBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoinSettingsDialog)
};
