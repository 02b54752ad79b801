// "Join Settings": how fast the pitch slides between joined notes: one transition length for every
// seam, or a random length per seam between a minimum and a maximum, with a Join button that joins
// the selection now and a Done button. The length grid writes through to the roll at once; the
// random range is the dialog's own until Join or Done hands it over. Message thread.
#pragma once

#include "dialogs/PaintedDialogControls.h"
#include "editor/GlowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

/** The ladder of transition lengths the dialog offers, in beats, and their labels. */
inline constexpr std::array<double, 8> joinLengthValues { 0.01, 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0 };
inline constexpr std::array<const char*, 8> joinLengthLabels { "Inst", "1/16", "1/8", "1/4", "1/2", "1", "2", "4" };

/** The label of ladder index i, "?" outside 0..7. */
juce::String joinLengthLabel (int index);

class JoinSettingsDialog : public juce::Component
{
public:
    static constexpr int kBaseWidth = 420;
    static constexpr int kBaseHeight = 300;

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
    /** What drawLengthRow paints at `top`: the grid's two rows of four (both marks -1), or the Min
        row (minMark set) or the Max row (maxMark set) of eight. */
    std::vector<PaintedDialogControls::SegmentRow> lengthRows (int top, int minMark, int maxMark) const;
    /** The Randomize switch as it is painted: On, Off, and Seed while Randomize is on. */
    PaintedDialogControls::SegmentRow randomizeRow() const;

    int getGridY() const noexcept { return gridY; }
    int getMinRowY() const noexcept { return minRowY; }
    int getMaxRowY() const noexcept { return maxRowY; }
    juce::Rectangle<float> getOnBounds() const noexcept { return onBounds; }
    juce::Rectangle<float> getOffBounds() const noexcept { return offBounds; }
    juce::Rectangle<float> getSeedBounds() const noexcept { return seedBounds; }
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
    juce::Rectangle<float> onBounds, offBounds, seedBounds;   // fractional, as painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoinSettingsDialog)
};
