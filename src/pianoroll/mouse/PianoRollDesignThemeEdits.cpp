// Mouse handling: the Design panel's colour edits of the Custom palette (picker bars, hex field,
// eyedropper), the saved-theme name entry and its keys, the panel's scrolling and its pointer.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/NoteDesignColours.h"
#include "pianoroll/panels/PanelLayout.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "theme/UserThemeList.h"
#include "pianoroll/panels/RollDesignPanel.h"

#include <optional>

namespace
{
// Further characters are swallowed once the name is this long: the key still counts as handled.
constexpr int kMaxThemeName = 24;
// Panel pixels scrolled per unit of wheel delta, so a delta of 0.5 moves the content 30 pixels.
constexpr float kWheelStep = 60.0f;

/** The hex text as ARGB: 6 digits (opaque) or 8, after white space and "#" are removed. */
std::optional<juce::uint32> parseHexColour (const juce::String& text)
{
    // Takes out every "#", wherever it stands, so "#3b82f6" and "3b82f6" read alike.
    const auto digits = text.trim().removeCharacters ("#");
    if (digits.length() != 6 && digits.length() != 8)
        return std::nullopt;
    if (! digits.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    // Read as 64 bits so that eight digits starting with 8 to f still fit before the cast.
    // "3b82f6" gives 0x003b82f6, and the opaque alpha makes it 0xff3b82f6.
    const auto value = (juce::uint32) digits.getHexValue64();
    return digits.length() == 6 ? (0xff000000u | value) : value;
}
} // namespace

// The hex field and the eyedropper both end here, after they have moved the picker's hue,
// saturation and brightness to the same colour.
void RollDesignPanel::applyCustomPaletteColour (juce::Colour colour)
{
    auto& themes = ThemeManager::instance();

    // Only the Custom palette takes single colours: the palette in use lends it its colours first.
    if (themes.getCurrentThemeIndex() != themes.getCustomThemeIndex())
    {
        // The copy has to come before the switch: afterwards the current index would already be
        // Custom's, and the palette that was in use could no longer be found through it.
        themes.copyThemeToCustom (themes.getCurrentThemeIndex());
        themes.setCurrentTheme (themes.getCustomThemeIndex());
    }
    themes.setCustomColour (themeColourSlot, colour.getARGB());
    // The playhead's colour is held a second time in the display settings, so both places are
    // written together.
    if (themeColourSlot == NoteDesignColours::customPlayhead)
        roll.displaySettings.playheadColour = colour;

    roll.repaint();
    if (auto* parent = roll.getParentComponent())
        parent->repaint();
}

// Opens the text field over the hex box. A call while it is open changes nothing, so text already
// typed is kept.
void RollDesignPanel::openDesignHexField()
{
    if (themeHexField != nullptr)
        return;

    auto field = std::make_unique<juce::TextEditor> ("designHex");
    field->setMultiLine (false);
    // Nine characters are the "#" and eight digits.
    field->setInputRestrictions (9, "#0123456789abcdefABCDEF");
    field->setFont (makeUiFont (11.0f));
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d1117));
    field->setColour (juce::TextEditor::textColourId, juce::Colour (0xfff1f5f9));
    field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff60a5fa));
    field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff60a5fa));
    field->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff3b82f6));
    field->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    // The starting text comes from the picker's state and not from the palette. The alpha is left
    // out, so Return on the unchanged text gives an opaque colour.
    const auto colour = juce::Colour::fromHSV (themePickerHue, themePickerSaturation, themePickerBrightness, 1.0f);
    field->setText ("#" + colour.toDisplayString (false).toUpperCase(), false);
    field->selectAll();

    // The field is deleted by what it calls, so the call waits until its key handling is over.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    const auto later = [safe] (bool apply)
    {
        juce::MessageManager::callAsync ([safe, apply]
        {
            // The message may run after the editor has gone, in which case the safe pointer is
            // null and nothing is touched.
            if (safe != nullptr)
                safe->designPanel->applyDesignHexText (apply);
        });
    };
    field->onReturnKey = [later] { later (true); };
    // Escape takes the same deferred path as Return, with false, so the field closes and its text
    // is dropped.
    field->onEscapeKey = [later] { later (false); };

    field->setBounds (layoutDesignPanel().hexBox.toNearestInt());
    roll.addAndMakeVisible (*field);
    themeHexField = std::move (field);
    // JUCE expects a component to be on screen before it takes the keyboard focus.
    if (roll.isShowing())
        themeHexField->grabKeyboardFocus();
}

// Closes the field, and applies its text first if asked. Text that is no colour closes it with the
// palette unchanged. The null test covers a second queued call, such as Return and Escape pressed
// before the first message ran.
void RollDesignPanel::applyDesignHexText (bool apply)
{
    if (themeHexField == nullptr)
        return;

    if (apply)
        if (const auto argb = parseHexColour (themeHexField->getText()))
        {
            const juce::Colour c (*argb);
            themePickerHue = c.getHue();
            themePickerSaturation = c.getSaturation();
            themePickerBrightness = c.getBrightness();
            applyCustomPaletteColour (c);
        }

    roll.removeChildComponent (themeHexField.get());
    themeHexField.reset();
    roll.repaint();
}

void RollDesignPanel::pickDesignColourAt (juce::Point<float> at)
{
    // Drawn at scale 1, one image pixel is one unit of the roll, so the pointer's position can
    // index the image directly.
    const auto image = roll.createComponentSnapshot (roll.getLocalBounds(), false, 1.0f);
    if (image.isValid())
    {
        // A position on or past the edge reads the nearest pixel: x 800 in an image 800 wide reads
        // column 799.
        const auto pixel = image.getPixelAt (juce::jlimit (0, image.getWidth() - 1, (int) at.x),
                                             juce::jlimit (0, image.getHeight() - 1, (int) at.y));
        themePickerHue = pixel.getHue();
        themePickerSaturation = pixel.getSaturation();
        themePickerBrightness = pixel.getBrightness();
        applyCustomPaletteColour (pixel);
    }

    // Disarmed even when no image could be made, so one pick is one attempt.
    themeEyedropperArmed = false;
    roll.setMouseCursor (juce::MouseCursor::NormalCursor);
    roll.repaint();
}

void RollDesignPanel::saveDesignTheme()
{
    // A name of nothing but spaces counts as empty and gets the default name.
    const auto typed = themeNameEntryText.trim();
    UserThemeList::instance().saveCurrentAs (typed.isEmpty() ? juce::String ("My Theme") : typed);
    themeNameEntryOpen = false;
    themeNameEntryText.clear();
    roll.repaint();
}

// Returns true when the key was used up. While the name entry is open that is so for every key,
// even one that changes nothing, so typing a name triggers no other shortcut.
bool RollDesignPanel::designPanelKeyPressed (const juce::KeyPress& key)
{
    if (! roll.panelFlags.designPanelOpen)
        return false;

    if (! themeNameEntryOpen)
    {
        if (key != juce::KeyPress::escapeKey)
            return false;
        closeDesignPanel();
        designScrollOffset = 0.0f;
        return true;
    }

    // Only printable ASCII, from space to "~", is added to the name.
    const auto c = key.getTextCharacter();
    if (key == juce::KeyPress::escapeKey)
    {
        themeNameEntryOpen = false;
        themeNameEntryText.clear();
    }
    else if (key == juce::KeyPress::returnKey)
        saveDesignTheme();
    else if (key == juce::KeyPress::backspaceKey)
        themeNameEntryText = themeNameEntryText.dropLastCharacters (1);
    else if (c >= 0x20 && c <= 0x7e && themeNameEntryText.length() < kMaxThemeName)
        themeNameEntryText += juce::String::charToString (c);

    roll.repaint();
    return true;
}

bool RollDesignPanel::designPanelWheel (juce::Point<float>, float deltaY)
{
    if (! roll.panelFlags.designPanelOpen)
        return false;
    // A positive delta scrolls towards the top, where the offset stops at zero: 20 - 0.5 * 60
    // would be -10 and becomes 0.
    designScrollOffset = std::max (0.0f, designScrollOffset - deltaY * kWheelStep);
    roll.repaint();
    return true;
}

void RollDesignPanel::designPanelMouseMove (juce::Point<float> at)
{
    if (! roll.panelFlags.designPanelOpen)
        return;
    if (themeEyedropperArmed)
    {
        // An armed eyedropper can pick anywhere on the roll, so the crosshair wins over the
        // panel's own targets.
        roll.setMouseCursor (juce::MouseCursor::CrosshairCursor);
        return;
    }

    const auto l = layoutDesignPanel();
    // The close button is tested by itself. The other targets count only inside the viewport, so
    // one that is scrolled out of sight never shows the hand.
    bool hand = l.close.contains (at);
    if (l.viewport.contains (at))
    {
        // With no colour slot chosen the hex box and the eyedropper become empty rectangles, which
        // contain no point.
        const juce::Rectangle<float> single[] = { l.saveTheme, themeColourSlot >= 0 ? l.hexBox : juce::Rectangle<float>(),
                                                  themeColourSlot >= 0 ? l.eyedropper : juce::Rectangle<float>() };
        hand = hand || PanelLayout::indexContaining (l.themes, at) >= 0 || PanelLayout::indexContaining (l.savedRows, at) >= 0
               || PanelLayout::indexContaining (l.slots, at) >= 0 || PanelLayout::indexContaining (l.toggles, at) >= 0
               || PanelLayout::indexContaining (l.sliders, at) >= 0 || PanelLayout::indexContaining (l.swatches, at) >= 0
               || (themeColourSlot >= 0 && PanelLayout::indexContaining (l.pickerBars(), at) >= 0) || PanelLayout::indexContaining (single, at) >= 0;
    }
    roll.setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}
