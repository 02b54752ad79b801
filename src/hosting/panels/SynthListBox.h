// One tier's list of scanned plug-ins in the synth browser: a row per plug-in with its tier stripe,
// name, an "AU" badge and a round "?" badge for its MPE guide. Painted entirely by the program; a
// click on a row (on release) chooses the plug-in, a click on its badge asks for the guide.
// Message thread.
#pragma once

#include "hosting/PluginScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <map>

class SynthListBox : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    static constexpr float kRowGap = 2.0f;          // above the first row and under every row
    static constexpr int kListPadding = 4;          // the list's height beyond its rows
    static constexpr int kMinListHeight = 20;

    SynthListBox();

    /** Row i's top: 2 + i x (s x rowHeight + 2), kept fractional. */
    float rowTop (int row) const;
    /** The row spacing at the current UI scale: s x rowHeight + 2. */
    float rowPitch() const;
    /** The row whose band (the row and the gap under it) holds y, or -1. */
    int rowAtY (float y) const;
    /** The height that holds every row at its fractional place: the pitch times the row count,
        rounded up, plus the padding; never below 20. */
    int preferredHeight() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The guide text of a row: its setup note, or a sentence that points to the maker's manual. */
    static juce::String guideTextFor (const ScannedPlugin& row);
    /** The colour of a row's guide badge, from its setup note. */
    static juce::Colour noteColour (const juce::String& setupNote);
    /** True when the (lower-case) note contains one of the phrases; the readiness rules read notes so. */
    static bool noteMentionsAny (const juce::String& note, std::initializer_list<const char*> phrases);

    juce::Array<ScannedPlugin> rows;
    juce::Colour colour { 0xff22c55e };
    float rowHeight = 28.0f;
    float nameFontHeight = 13.0f;
    int hoverRow = -1;
    std::map<int, juce::Rectangle<float>> badgeRects;   // rebuilt by every paint

    std::function<void (const juce::File&)> onPluginChosen;
    std::function<void (const juce::String&, const juce::String&)> onGuideRequested;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthListBox)
};
