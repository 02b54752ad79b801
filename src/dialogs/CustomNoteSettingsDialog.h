// "Note Settings": the custom name and automatic colour of one key of the roll's key column. The
// dialog paints itself around one text field, reports the user's choice through its callbacks and
// changes nothing itself; storing the result and closing the dialog are its owner's work.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CustomNoteSettingsDialog : public juce::Component
{
public:
    struct Result
    {
        juce::String name;            // trimmed; empty means the key's own name
        bool autoColour = false;
        std::uint32_t colour = kDefaultColour;
        bool clear = false;           // remove the key's settings altogether
    };

    static constexpr std::uint32_t kDefaultColour = 0xFF22C55Eu;
    static constexpr std::array<std::uint32_t, 12> kPalette { 0xFF22C55Eu, 0xFF3B82F6u, 0xFFEF4444u, 0xFFF59E0Bu,
                                                              0xFF8B5CF6u, 0xFF06B6D4u, 0xFFEC4899u, 0xFFF97316u,
                                                              0xFFFBBF24u, 0xFFA855F7u, 0xFF14B8A6u, 0xFFE11D48u };

    std::function<void (const Result&)> onResult;
    std::function<void()> onCancel;
    std::function<void (bool)> onAutoColourChanged;

    CustomNoteSettingsDialog (int key, const juce::String& keyName, const juce::String& currentName, bool autoColour,
                              std::uint32_t colour);
    ~CustomNoteSettingsDialog() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    /** Escape is Cancel and Return is Apply, in the name field as on the dialog. */
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The dialog's height for its owner: taller while the colour swatches show. */
    static int noteSettingsDialogHeight (bool showColours);

    int getKey() const noexcept { return key; }
    bool isAutoColour() const noexcept { return autoColour; }
    std::uint32_t getColour() const noexcept { return colour; }
    juce::TextEditor& getNameField() noexcept { return nameField; }

    // Hit rectangles, in the dialog's coordinates (the swatches only while auto colour is on).
    juce::Rectangle<float> getToggleBounds() const;
    juce::Rectangle<float> getApplyBounds() const;
    juce::Rectangle<float> getCancelBounds() const;
    juce::Rectangle<float> getClearBounds() const;
    std::vector<juce::Rectangle<float>> getSwatchBounds() const;

private:
    void cancel();
    void apply();
    float scale() const;
    bool overControl (juce::Point<float>) const;

    int key = 0;
    juce::String keyName;
    std::uint32_t colour = kDefaultColour;
    bool autoColour = false;
    float nameFieldTop = 72.0f;
    juce::TextEditor nameField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomNoteSettingsDialog)
};
