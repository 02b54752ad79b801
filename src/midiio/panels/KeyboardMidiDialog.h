// The "Computer Keyboard" panel inside the roll: the keyboard layout, which key plays which note,
// the octave and the Keyboard MIDI switch. It owns no MIDI state: it reads the roll's values through
// pointers at every paint and reports each change through the callbacks the roll installs.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>

class KeyboardMidiDialog : public juce::Component
{
public:
    enum ComputerKeyboardLayout { qwerty = 0, azerty = 1, qwertz = 2 };

    static constexpr int kMinOctave = 0, kMaxOctave = 8, kDefaultOctave = 3;
    static constexpr int kCellsPerRow = 10;

    /** One cell of the key rows; a gap has semitone -1. */
    struct KeyCap
    {
        char label = ' ';
        int keyCode = 0;
        int semitone = -1;
        bool black = false;
    };
    using KeyRow = std::array<KeyCap, kCellsPerRow>;

    /** The four rows (upper black, upper white, lower black, lower white) of a layout; any value
        outside 0..2 is QWERTY. */
    static std::array<KeyRow, 4> keyRowsFor (int layout);
    /** "C5" for note 60, as the roll's key column names it; empty above 127. */
    static juce::String noteName (int note);

    std::function<void (bool)> onEnabledChanged;
    std::function<void()> onClose;
    std::function<void (int)> onOctaveChanged;

    const bool* enabledSource = nullptr;
    const int* octaveSource = nullptr;
    const std::map<int, int>* heldKeysSource = nullptr;

    juce::Rectangle<float> toggleBounds, closeBounds, octaveDownBounds, octaveUpBounds;
    std::array<juce::Rectangle<float>, 3> layoutButtonBounds {};

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool isEnabled() const noexcept { return enabledSource != nullptr && *enabledSource; }
    int shownOctave() const noexcept { return octaveSource != nullptr ? *octaveSource : kDefaultOctave; }
    void paintKeyRow (juce::Graphics& g, const KeyRow& row, float y, float height, juce::Colour accent) const;

    juce::ComponentDragger dragger;
    bool dragging = false;
};
