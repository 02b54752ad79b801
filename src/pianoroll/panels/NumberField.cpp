// Side panels: the typed-number fields that panels create while they show them.
#include "pianoroll/panels/NumberField.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Creates, fills and removes a text field that the calling panel owns through a unique_ptr, with
// null meaning that no field is shown. Creation does nothing when the field exists, so a panel can
// ask for it repeatedly, and refreshing the value goes through that same step first. Dropping the
// field leaves the pointer null, so the next request builds a new one.
constexpr juce::uint32 kFieldBackground = 0xff0e1220, kFieldOutline = 0xff334155;
constexpr const char* kNumberCharacters = "0123456789.";
constexpr int kNumberEditorChars = 7;
constexpr float kNumberEditorFont = 15.0f;
} // namespace

void makePanelNumberField (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field, const juce::String& name,
                           int maxChars, float fontHeight)
{
    if (field != nullptr)
        return;

    field = std::make_unique<juce::TextEditor> (name);
    field->setMultiLine (false);
    field->setInputRestrictions (maxChars, kNumberCharacters);
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (kFieldBackground));
    field->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field->setColour (juce::TextEditor::outlineColourId, juce::Colour (kFieldOutline));
    // The accent is read only at creation; a field kept through a theme change holds the old one
    // until it is dropped and made again.
    field->setColour (juce::TextEditor::focusedOutlineColourId, ThemeManager::instance().getAccentColour());
    field->setFont (makeUiFont (fontHeight));
    field->applyFontToAllText (makeUiFont (fontHeight));
    field->setJustification (juce::Justification::centred);
    parent.addAndMakeVisible (*field);
    field->toFront (false);
}

void ensureNumberEditor (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field, const juce::String& name, double value)
{
    makePanelNumberField (parent, field, name, kNumberEditorChars, kNumberEditorFont);
    // Replaces whatever was typed, so 12.5 shows as 12.50.
    field->setText (juce::String (value, 2), true);
}

void dropPanelField (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field)
{
    // The parent does not own its child, so the field is detached first and deleted by the reset
    // below.
    if (field != nullptr)
        parent.removeChildComponent (field.get());
    field.reset();
}
