// The mapping strip's selector look: the glass box, its label and its popup menu.
#include "fx/panels/ParamMappingStrip.h"

#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// The box, its label and the popup rows share this height, so the text looks the same open and
// closed. It goes to makeUiFont without the scale factor that the geometry below is multiplied by.
constexpr float kComboFontHeight = 11.5f;
const juce::Colour kComboText (0xFFCBD5E1);
const juce::Colour kInactiveText (0xFF555568);
const juce::Colour kMenuOutline (0xFF475569);

int nearest (double x) { return juce::roundToInt (x); }
} // namespace

void ParamMappingStrip::GlassComboLF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                                     juce::ComboBox& box)
{
    const float s = currentUiScaleFactor();
    // The label is a child that covers most of the box, so children must count here or the hover
    // look would vanish over the text.
    const bool hovered = box.isMouseOver (true);
    const bool open = box.isPopupActive();
    // The half-pixel inset keeps the 0.8 wide outline inside the component: at the left edge its
    // stroke covers x 0.1 to 0.9. The jmax calls stop a zero-sized box from giving a negative
    // size.
    const auto outline = makeBevelledPanelPath ({ 0.5f, 0.5f, static_cast<float> (juce::jmax (0, width - 1)),
                                                  static_cast<float> (juce::jmax (0, height - 1)) },
                                                4.0f, 7.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (hovered ? 0xE8101820 : 0xE0080C14), 0.0f,
                                                       juce::Colour (0xF0040810), static_cast<float> (height)));
    g.fillPath (outline);
    g.setColour (juce::Colour (0x15FFFFFF));
    // At scale 1 and width 200 the highlight runs from x 4.5 to 194.5, short of both ends.
    g.fillRect (4.0f * s + 0.5f, 0.5f, static_cast<float> (width) - 1.0f - 9.0f * s, 1.0f);

    const auto accent = ThemeManager::instance().getAccentColour();
    // An open popup wins over hovering. The cast picks the 8-bit overload of withAlpha, where 0xCC
    // is 80 percent; a plain int would be ambiguous between that and the float one.
    g.setColour (open ? accent.withAlpha (static_cast<juce::uint8> (0xCC)) : juce::Colour (hovered ? 0xFF64748B : 0xFF475569));
    g.strokePath (outline, juce::PathStrokeType (0.8f));

    const float cx = static_cast<float> (width) - 11.0f * s, cy = static_cast<float> (height) / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 3.2f * s, cy - 1.76f * s);
    chevron.lineTo (cx, cy + 1.92f * s);
    chevron.lineTo (cx + 3.2f * s, cy - 1.76f * s);
    g.setColour (hovered ? kComboText : kInactiveText);
    g.strokePath (chevron, juce::PathStrokeType (1.3f * s));
}

juce::Font ParamMappingStrip::GlassComboLF::getComboBoxFont (juce::ComboBox&)
{
    return makeUiFont (kComboFontHeight);
}

void ParamMappingStrip::GlassComboLF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const float s = currentUiScaleFactor();
    // The label ends about 16 scaled units before the right edge and the chevron starts 14.2
    // before it, which keeps text clear of the arrow.
    label.setBounds (nearest (8.0 * s), 0, box.getWidth() - nearest (24.0 * s), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, kComboText);
}

void ParamMappingStrip::GlassComboLF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xF00A1018), 0.0f, juce::Colour (0xF0040810),
                                                       static_cast<float> (height)));
    g.fillAll();
    g.setColour (kMenuOutline);
    g.drawRect (0, 0, width, height, 1);
}

void ParamMappingStrip::GlassComboLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                          bool isActive, bool isHighlighted, bool isTicked, bool,
                                                          const juce::String& text, const juce::String&, const juce::Drawable*,
                                                          const juce::Colour*)
{
    const float s = currentUiScaleFactor();
    if (isSeparator)
    {
        const int inset = nearest (6.0 * s);
        g.setColour (juce::Colour (0xFF252530));
        g.fillRect (area.getX() + inset, area.getCentreY(), area.getWidth() - 2 * inset, 1);
        return;
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    if (isActive && isHighlighted)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x33)));
        g.fillRect (area.reduced (nearest (2.0 * s), nearest (s)));
    }
    // Inactive is tested first, so a disabled row stays grey even when ticked. The accent colour
    // is the only sign of a tick, and submenu arrows, shortcuts, icons and per-item colours are
    // not drawn.
    g.setColour (! isActive ? kInactiveText : (isTicked ? accent : kComboText));
    g.setFont (makeUiFont (kComboFontHeight));
    g.drawText (text, area.reduced (nearest (10.0 * s), 0), juce::Justification::centredLeft, true);
}

int ParamMappingStrip::GlassComboLF::getPopupMenuBorderSize()
{
    return nearest (4.0 * currentUiScaleFactor());
}
