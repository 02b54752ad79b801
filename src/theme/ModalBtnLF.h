#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace VoiceStyle
{
/** The buttons of modal dialogs and panels: bevelled glass panels with bold text, optionally
    tinted with an accent. A panel keeps one instance per button style for its own lifetime. */
class ModalBtnLF : public juce::LookAndFeel_V4
{
public:
    static constexpr float kDefaultFontHeight = 11.0f;

    ModalBtnLF (std::uint32_t accentColour, bool useAccent);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::uint32_t accentColour;
    bool useAccent;
    float fontHeight = kDefaultFontHeight;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalBtnLF)
};
} // namespace VoiceStyle
