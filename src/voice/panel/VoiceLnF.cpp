/*
 * Styles the voice settings' controls: the constructor fills the colour ids that stock controls
 * and some drawing methods look up, and the overrides paint buttons, tick boxes, editors, combo
 * boxes, sliders and tooltips. Buttons choose a special look through component properties. For
 * tooltips, a line is classified by its text, turned into styled text and measured.
 * getTooltipBounds adds up those heights to size the window, and drawTooltip repeats the same walk
 * to paint it, so a change to spacing in one must be made in the other.
 */
#include "voice/panel/VoiceLnF.h"

#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
const juce::Colour kSurface (0xFF0F0F14);
const juce::Colour kBorder (0xFF252530);
const juce::Colour kBorderHot (0xFF3A3A48);
const juce::Colour kLightText (0xFFCBD5E1);
const juce::Colour kDimText (0xFF555568);
const juce::Colour kFaceTopHot (0xFF141420);
const juce::Colour kFaceBottom (0xFF0A0A10);
const juce::Colour kFaceBottomHot (0xFF0F0F18);
const juce::Colour kTintTopVeil (0xE00F0F14);
const juce::Colour kTintBottomVeil (0xE00A0A10);
const juce::Colour kDisabledVeil (0x600A0A10);

constexpr float kCorner = 2.0f;
constexpr float kTabCorner = 5.0f;
const juce::Colour kTabRest (0xFF0A0A10);
const juce::Colour kTabHot (0xFF12121A);
const juce::Colour kTabEdge (0xFF1A1A24);
constexpr float kSelectedTabOutlineAlpha = 0.45f;
constexpr int kTabOpening = 3;     // the selected tab runs this far into the page below it

const juce::Colour kTextEditorFill (0xFF0B0B11);
constexpr juce::uint8 kFocusOutlineAlpha = 0x99;

const juce::Colour kTooltipTop (0xFF15151D);
const juce::Colour kTooltipBottom (0xFF0A0A11);
const juce::Colour kTooltipRule (0xFF262630);
const juce::Colour kTooltipLabel (0xFF7C8AA0);
const juce::Colour kTooltipTip (0xFFEAB308);
constexpr float kTooltipSmallFont = 10.5f;
constexpr float kTooltipLargeFont = 11.5f;
constexpr float kGlyphFontHeight = 18.0f;

bool isProperty (const juce::Component& c, const char* name)
{
    return (bool) c.getProperties().getWithDefault (name, false);
}

// Asked for at each use, so what is drawn with it follows the theme; the colour ids set in the
// constructor keep the accent read there.
juce::Colour accent() { return ThemeManager::instance().getAccentColour(); }

bool isUpperCaseLetters (const juce::String& text)
{
    for (auto c : text)
        if (c < 'A' || c > 'Z')
            return false;
    return text.isNotEmpty();
}

/** The rest of a keyed line after its " - ". */
juce::String keyedText (const juce::String& line)
{
    return line.fromFirstOccurrenceOf (" - ", false, false).trim();
}
} // namespace

// Sorts a line by its opening, and the order of the tests matters: "TIP: hold shift" has a colon
// at index 3 and would pass as labelled, and so would "MIX - dry: wet", with its colon at 9. What
// matches nothing is body text.
TooltipLineKind classifyTooltipLine (const juce::String& line)
{
    if (line.startsWith ("TIP:"))
        return TooltipLineKind::tip;

    const int space = line.indexOfChar (' ');
    // The first space must end a capital word of 3 to 12 letters and begin " - ". "DRIVE - adds
    // grit" passes with its space at 5; "LOW CUT - filter" fails, since " CU" follows LOW.
    if (space >= 3 && space <= 12 && line.substring (space, space + 3) == " - " && isUpperCaseLetters (line.substring (0, space)))
        return TooltipLineKind::keyed;

    const int colon = line.indexOfChar (':');
    // A colon further in than index 13 is taken as part of a sentence. "Range: 0 to 10" is
    // labelled, with its colon at 5.
    if (colon >= 0 && colon <= 13)
        return TooltipLineKind::labelled;

    return TooltipLineKind::body;
}

VoiceLnF::VoiceLnF()
{
    const auto theAccent = accent();
    setColour (juce::Slider::backgroundColourId, kBorder);
    setColour (juce::Slider::trackColourId, theAccent);
    setColour (juce::Slider::thumbColourId, kLightText);
    setColour (juce::Slider::textBoxTextColourId, kLightText);
    setColour (juce::Slider::textBoxBackgroundColourId, kSurface);
    setColour (juce::Slider::textBoxOutlineColourId, kBorder);
    setColour (juce::Label::textColourId, kLightText);
    setColour (juce::ToggleButton::textColourId, kLightText);
    setColour (juce::ToggleButton::tickColourId, theAccent);
    setColour (juce::ToggleButton::tickDisabledColourId, kBorderHot);
    // drawButtonBackground takes exactly this colour as no tint, so the two must change together.
    setColour (juce::TextButton::buttonColourId, kSurface);
    setColour (juce::TextButton::textColourOffId, kLightText);
    setColour (juce::ComboBox::backgroundColourId, kSurface);
    setColour (juce::ComboBox::outlineColourId, kBorder);
    setColour (juce::ComboBox::textColourId, kLightText);
    setColour (juce::ComboBox::arrowColourId, kDimText);
    setColour (juce::ComboBox::focusedOutlineColourId, kBorderHot);
    setColour (juce::PopupMenu::backgroundColourId, kSurface);
    setColour (juce::PopupMenu::textColourId, kLightText);
    setColour (juce::PopupMenu::headerTextColourId, kDimText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, theAccent.withAlpha ((juce::uint8) 0x38));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

//==================================================================================================
void VoiceLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                     bool highlighted, bool down)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();

    if (isProperty (button, "vsTab"))
    {
        juce::Path tab;
        tab.addRoundedRectangle (0.75f, 0.75f, w - 1.5f, h - 0.75f, kTabCorner, kTabCorner, true, true, false, false);

        if (isProperty (button, "vsTabOn"))
        {
            g.setColour (kSurface);
            g.fillPath (tab);
            g.setColour (accent().withAlpha (kSelectedTabOutlineAlpha));
            g.strokePath (tab, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            // Painted after the outline to wipe its lowest 3 pixels; in the other order the stroke
            // would close the tab off from the page.
            g.setColour (kSurface);
            g.fillRect (0.0f, h - (float) kTabOpening, w, (float) kTabOpening);
        }
        else
        {
            g.setColour (highlighted ? kTabHot : kTabRest);
            g.fillPath (tab);
            g.setColour (highlighted ? kBorderHot : kTabEdge);
            g.strokePath (tab, juce::PathStrokeType (0.8f));
        }
        return;
    }

    // A transparent colour or the default kSurface means a plain button; another one tints the
    // face and the outline.
    const bool tinted = colour.getAlpha() != 0 && colour != kSurface;
    const bool active = down || button.getToggleState();
    // Pressing moves the face down by half a pixel: on a button 24 high it spans 0.5 to 23.5 at
    // rest and 1 to 24 when down.
    const float yo = down ? 1.0f : 0.5f;
    const juce::Rectangle<float> face (0.5f, yo, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

    auto top = tinted ? colour.withMultipliedAlpha (0.55f).overlaidWith (kTintTopVeil) : (highlighted ? kFaceTopHot : kSurface);
    auto bottom = tinted ? colour.withMultipliedAlpha (0.35f).overlaidWith (kTintBottomVeil) : (highlighted ? kFaceBottomHot : kFaceBottom);
    if (down)
    {
        top = top.darker (0.45f);
        bottom = bottom.darker (0.2f);
    }

    g.setGradientFill (juce::ColourGradient (top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false));
    g.fillRoundedRectangle (face, kCorner);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (down ? 0x08 : 0x10)));
    g.fillRect (juce::Rectangle<float> (2.5f, yo, juce::jmax (0.0f, w - 1.0f) - 4.0f, 1.0f));

    // Pressed or toggled is tested before tinted, so a plain button that is on gets the accent
    // outline. A disabled tinted button that is neither falls through to the plain border.
    if (active)
    {
        g.setColour (tinted ? colour.withAlpha (down ? 1.0f : 0.85f) : accent());
        g.drawRoundedRectangle (face, kCorner, down ? 1.8f : 1.4f);
    }
    else if (tinted && button.isEnabled())
    {
        g.setColour (colour.withAlpha (0.85f));
        g.drawRoundedRectangle (face, kCorner, 1.4f);
    }
    else
    {
        g.setColour (highlighted ? kBorderHot : kBorder);
        g.drawRoundedRectangle (face, kCorner, 0.8f);
    }

    // Comes last so that the veil dims the face, the top highlight and the outline together.
    if (! button.isEnabled())
    {
        g.setColour (kDisabledVeil);
        g.fillRoundedRectangle (face, kCorner);
    }
}

juce::Font VoiceLnF::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The embedded UI typefaces have no record or stop symbol, so the icon characters come from
    // the platform's sans-serif face, at the size the UI font would have.
    if (isProperty (button, "vsGlyph"))
        return makeSymbolFont (kGlyphFontHeight);
    // Follows the button height within limits: 24 high gives 11.04, 18 is raised to 9 and 30 is
    // held at 12.5.
    return makeUiFontSemiBold (juce::jlimit (9.0f, 12.5f, 0.46f * (float) buttonHeight));
}

void VoiceLnF::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                            bool isEnabled, bool, bool)
{
    // The largest square that fits, less 2 pixels, centred: a 20 by 16 area gives a 14-pixel box
    // at offset (3, 1).
    const float s = juce::jmin (w, h) - 2.0f;
    const juce::Rectangle<float> box (x + (w - s) * 0.5f, y + (h - s) * 0.5f, s, s);
    const auto theAccent = accent();

    drawInsetWell (g, box, ticked ? theAccent : juce::Colour());
    if (! ticked)
        return;

    g.setColour (theAccent.withAlpha (isEnabled ? 0.22f : 0.1f));
    g.fillRoundedRectangle (box.reduced (1.0f).withSize (juce::jmax (0.0f, s - 2.0f), juce::jmax (0.0f, s - 2.0f)), kCorner);

    // The mark is 0.44 of the box, and 0.28 on either side centres it. Its stroke runs from the
    // left at mid height down to a low point 36 % across, then up to the top right.
    const float q = juce::jmax (0.0f, 0.44f * s);
    const float ix = box.getX() + 0.28f * s, iy = box.getY() + 0.28f * s;
    juce::Path tick;
    tick.startNewSubPath (ix, iy + q * 0.5f);
    tick.lineTo (ix + 0.36f * q, iy + q);
    tick.lineTo (ix + q, iy);
    g.setColour (isEnabled ? theAccent : theAccent.withAlpha ((juce::uint8) 0x66));
    g.strokePath (tick, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==================================================================================================
void VoiceLnF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (kTextEditorFill);
    g.fillRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, kCorner);
}

void VoiceLnF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const bool focused = editor.hasKeyboardFocus (true);
    g.setColour (focused ? accent().withAlpha (kFocusOutlineAlpha) : kBorder);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, kCorner, focused ? 1.2f : 0.8f);
}

juce::Font VoiceLnF::getPopupMenuFont()
{
    return makeUiFontSemiBold (12.0f);
}

//==================================================================================================
void VoiceLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The true counts the child label as well; it covers the text area, so without it the hover
    // look would vanish over the text.
    const bool hovered = box.isMouseOver (true);
    drawGlassButton (g, { 0.0f, 0.0f, (float) width, (float) height }, box.hasKeyboardFocus (false), hovered, juce::Colour());

    const float w = (float) width, mid = (float) height * 0.5f;
    juce::Path arrow;
    // The arrow is centred 13 pixels from the right edge and starts at w - 16.2.
    // positionComboBoxText ends the label at 8 + (w - 24) = w - 16, so move the two together.
    arrow.startNewSubPath (w - 16.2f, mid - 1.76f);
    arrow.lineTo (w - 13.0f, mid + 1.92f);
    arrow.lineTo (w - 9.8f, mid - 1.76f);
    g.setColour (hovered ? kLightText : box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (arrow, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font VoiceLnF::getComboBoxFont (juce::ComboBox&)
{
    return makeUiFontSemiBold (12.0f);
}

void VoiceLnF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (8, 0, box.getWidth() - 24, box.getHeight());
    label.setFont (makeUiFontSemiBold (12.0f));
    label.setMinimumHorizontalScale (0.7f);
}

juce::Font VoiceLnF::getLabelFont (juce::Label& label)
{
    // Keeps the label's own height up to 13 but swaps in the UI typeface; the 11 set in
    // createSliderTextBox passes unchanged.
    return makeUiFontSemiBold (juce::jmin (label.getFont().getHeight(), 13.0f));
}

//==================================================================================================
void VoiceLnF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                 juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Draws a horizontal track with one thumb: the style and the minimum and maximum positions are
    // ignored, and sliderPos is read as an x coordinate.
    const float cy = (float) y + (float) height * 0.5f;
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle ((float) x, cy - 2.0f, (float) width, 4.0f, kCorner);

    g.setColour (slider.findColour (juce::Slider::trackColourId).withAlpha (slider.isEnabled() ? 0.85f : 0.3f));
    // The 4-pixel minimum leaves room for the rounded ends of a bar 4 high when the thumb is at
    // the start.
    g.fillRoundedRectangle ((float) x, cy - 2.0f, juce::jmax (4.0f, sliderPos - (float) x), 4.0f, kCorner);

    const juce::Rectangle<float> thumb (sliderPos - 5.0f, cy - 5.0f, 10.0f, 10.0f);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (thumb);
    g.setColour (kFaceBottom);
    g.drawEllipse (thumb, 1.0f);
}

juce::Label* VoiceLnF::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label and the slider takes ownership of the returned pointer, so
    // it is only restyled here.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (makeUiFontSemiBold (11.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setMinimumHorizontalScale (0.55f);
    return label;
}

//==================================================================================================
int VoiceLnF::scaledTip (float n) const
{
    // A distance of 10 at a tooltipScale of 1.5 becomes 15. Sizing and painting both take their
    // padding from here, so the two agree.
    return juce::roundToInt (n * tooltipScale);
}

// Builds the styled text that is both measured and painted. A keyed line loses its dash: "MIX -
// dry to wet" becomes MIX, large and in the accent, three spaces, then the small light text. A
// labelled line is split after its first colon and the gap rebuilt as one space.
juce::AttributedString VoiceLnF::makeTooltipLine (const juce::String& line, TooltipLineKind kind) const
{
    const auto small = makeUiFontSemiBold (kTooltipSmallFont * tooltipScale);
    const auto large = makeUiFontSemiBold (kTooltipLargeFont * tooltipScale);
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);

    switch (kind)
    {
        case TooltipLineKind::labelled:
            text.append (line.upToFirstOccurrenceOf (":", true, false) + " ", small, kTooltipLabel);
            text.append (line.fromFirstOccurrenceOf (":", false, false).trim(), small, kLightText);
            break;
        case TooltipLineKind::tip:
            text.append (line, small, kTooltipTip);
            break;
        case TooltipLineKind::keyed:
            text.append (line.upToFirstOccurrenceOf (" ", false, false) + "   ", large, accent());
            text.append (keyedText (line), small, kLightText);
            break;
        case TooltipLineKind::body:
        default:
            text.append (line, large, juce::Colours::white);
            break;
    }
    return text;
}

// Lays the line out for real so that wrapping counts, with a height limit too large to cut it off.
// The result is rounded up plus 2 pixels, with a scaled minimum of 15: at scale 1, 13.2 gives 16
// and 11 gives 15. The width floor of 40 must match the one in drawTooltip.
int VoiceLnF::tooltipLineHeight (const juce::String& line, TooltipLineKind kind, int textWidth) const
{
    juce::TextLayout layout;
    layout.createLayout (makeTooltipLine (line, kind), (float) juce::jmax (40, textWidth), 10000000.0f);
    return juce::jmax (scaledTip (15.0f), (int) std::ceil (layout.getHeight()) + 2);
}

juce::Rectangle<int> VoiceLnF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                 juce::Rectangle<int> parentArea)
{
    const auto lines = juce::StringArray::fromLines (tipText);
    const int padX = scaledTip (10.0f), padY = scaledTip (7.0f);

    int natural = 0;
    for (const auto& line : lines)
    {
        const auto kind = classifyTooltipLine (line);
        const bool small = kind == TooltipLineKind::tip || kind == TooltipLineKind::labelled;
        const auto font = makeUiFontSemiBold ((small ? kTooltipSmallFont : kTooltipLargeFont) * tooltipScale);
        // At scale 1 the 22 added is the two side paddings of 10 and the 2 that textWidth takes
        // off again, so the widest line keeps its measured width unless a limit below cuts it.
        natural = juce::jmax (natural, (int) font.getStringWidthFloat (line) + scaledTip (22.0f));
    }

    const int minWidth = scaledTip (170.0f);
    // At scale 1 a natural width of 120 becomes 170 and one of 500 becomes 340, or 280 in a parent
    // 300 wide. The minimum ignores the parent; the return statement cuts the result to fit.
    const int w = natural < minWidth ? minWidth : juce::jmin (natural, scaledTip (340.0f), parentArea.getWidth() - 20);
    const int textWidth = w - 2 * padX - 2;

    // Repeats drawTooltip's walk: blank lines take no space, and a tip adds 6 for the two steps of
    // 3 around its rule.
    int h = 2 * padY;
    for (const auto& raw : lines)
    {
        const auto line = raw.trim();
        if (line.isEmpty())
            continue;
        const auto kind = classifyTooltipLine (line);
        if (kind == TooltipLineKind::tip)
            h += scaledTip (6.0f);
        h += tooltipLineHeight (line, kind, textWidth);
    }

    // Opens towards the roomier side: past the centre the tooltip goes left of or above the
    // pointer. At x 800 in a parent from 0 to 1000, a width of 200 puts it at 590.
    int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 10 : screenPos.x + 14;
    int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 18;
    // Pulls the tooltip back inside the parent; one larger than the parent is pinned to its left
    // or top edge, and its size is cut below.
    x = juce::jmax (parentArea.getX(), juce::jmin (x, juce::jmax (parentArea.getX(), parentArea.getRight() - w)));
    y = juce::jmax (parentArea.getY(), juce::jmin (y, juce::jmax (parentArea.getY(), parentArea.getBottom() - h)));
    return { x, y, juce::jmin (parentArea.getWidth(), w), juce::jmin (parentArea.getHeight(), h) };
}

void VoiceLnF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f), juce::jmax (0.0f, (float) height - 1.0f));
    g.setGradientFill (juce::ColourGradient (kTooltipTop, 0.0f, 0.0f, kTooltipBottom, 0.0f, (float) height, false));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (kBorderHot);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    const int padX = scaledTip (10.0f), padY = scaledTip (7.0f);
    // Must equal the textWidth in getTooltipBounds, or lines wrap differently from how they were
    // measured and overrun the height.
    const int textWidth = width - 2 * padX - 2;
    int y = padY;

    for (const auto& raw : juce::StringArray::fromLines (text))
    {
        const auto line = raw.trim();
        if (line.isEmpty())
            continue;

        const auto kind = classifyTooltipLine (line);
        if (kind == TooltipLineKind::tip)
        {
            y += scaledTip (3.0f);
            // Skips a rule whose width would be zero or negative; the spacing above and below
            // stays, as it was counted in the height.
            if (width - padX > padX)
            {
                g.setColour (kTooltipRule);
                g.fillRect (padX, y, width - 2 * padX, 1);
            }
            y += scaledTip (3.0f);
        }

        const int lineHeight = tooltipLineHeight (line, kind, textWidth);
        juce::TextLayout layout;
        layout.createLayout (makeTooltipLine (line, kind), (float) juce::jmax (40, textWidth), 10000000.0f);
        layout.draw (g, juce::Rectangle<float> ((float) padX, (float) y, (float) textWidth, (float) lineHeight));
        y += lineHeight;
    }
}
