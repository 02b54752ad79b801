// Side panels: the typed-number fields that panels create while they show them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Creates the panel field when it does not exist yet (single line, at most maxChars of digits and
    ".", centred text in the UI font of fontHeight, the panel colours and the accent as focused
    outline) and adds it to parent as its top-most child. Keeps an existing field. */
void makePanelNumberField (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field, const juce::String& name,
                           int maxChars, float fontHeight);

/** The panels' shared number field: made once (7 characters, font 15), then given value with two
    decimals on every call, notifying the field's listeners. */
void ensureNumberEditor (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field, const juce::String& name, double value);

/** Removes the field from parent and deletes it. */
void dropPanelField (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field);
