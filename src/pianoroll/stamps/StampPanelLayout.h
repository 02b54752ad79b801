// The Stamp panel's geometry, shared by its painter and the roll's press handler.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "tuning/Arpeggiator.h"

#include <vector>

/** The widths of the panel's chips: the name in the panel's semi-bold font plus a fixed margin. */
float stampFamilyTabWidth (const char* name);
/** Where a ghost's label goes beside the mouse: `rise` px above and right of it, else left of it,
    else below it (right, then left), the first place that lies inside `room` clear of `avoid` (the
    Stamp panel, which is drawn over the label); with none, right and above, flipped left at the
    room's right edge and below it under the room's top. */
juce::Rectangle<float> placeStampGhostLabel (juce::Point<float> mouse, float width, float height, float rise,
                                             juce::Rectangle<float> room, juce::Rectangle<float> avoid);
/** Draws the frame of a ghost's label at its place (`placeStampGhostLabel`) and returns the box for the text. */
juce::Rectangle<float> drawStampGhostLabelFrame (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour accent);
float stampChordChipWidth (const char* name);
float stampCreateButtonWidth();
/** Rows needed to lay the widths out with the gap between them, wrapping at 348 x the UI scale. */
int chipRowCount (const std::vector<float>& widths, float gap);

struct RollStampTool::StampPanelLayout
{
    float s = 1.0f;                      // the UI scale factor
    float margin = 6.0f;                 // p
    float contentLeft = 0.0f, contentWidth = 0.0f;
    juce::Rectangle<float> panel, grip;
    juce::Rectangle<float> chordsTab, patternsTab;
    juce::Rectangle<float> body;         // the Patterns tab's browser area
    float familyLabelTop = 0.0f, chordLabelTop = 0.0f, inversionLabelTop = 0.0f;
    std::vector<juce::Rectangle<float>> familyTabs;      // one per family, in id order
    std::vector<juce::Rectangle<float>> chordChips;      // one per row of the current family
    juce::Rectangle<float> createButton;
    std::vector<juce::Rectangle<float>> inversionChips;
    float dividerY = 0.0f;
    juce::Rectangle<float> arpSwitch, bassSwitch, includeBassSwitch;   // includeBass empty when hidden
    juce::Rectangle<float> rateLabel, gateLabel;
    std::vector<juce::Rectangle<float>> rateChips, feelChips, directionChips;   // empty while Arp is off
    juce::Rectangle<float> gateRow, gateTrack, gateValue;

    static constexpr const char* kRateNames[4] { "1/4", "1/8", "1/16", "1/32" };   // stampArpRate 2..5
    static constexpr const char* kFeelNames[3] { "Norm", "Dot", "Trip" };
    static constexpr const char* kDirectionNames[4] { "Up", "Dn", "UD", "Rnd" };
    /** The arpeggiator's pattern for a direction chip: "Rnd" is its random order, not its fourth. */
    static constexpr int arpPatternForDirection (int direction) noexcept
    {
        return direction == 3 ? arpRandom : direction < 0 || direction > 3 ? arpUp : direction;
    }
    static constexpr const char* kInversionNames[4] { "Root", "1st", "2nd", "3rd" };
    static constexpr int kFirstPanelRate = 2;
};
