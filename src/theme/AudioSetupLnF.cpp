/*
 * Draws JUCE push buttons, tick boxes, combo boxes and popup menus in a glass style and registers
 * the colours used by other widgets' stock drawing. JUCE calls the overrides while painting or
 * laying out; these take their sizes from the widget's pixel height or width and pass their shapes
 * to drawGlassButton. The combo methods share one unit, so chevron and text margins grow together
 * and stay clear of each other. Fonts are sized apart from that unit, with the height divided by
 * the current UI scale factor. One process-wide object, built on first use, serves its callers.
 */
#include "theme/AudioSetupLnF.h"

#include "theme/DrawingHelpers.h"
#include "theme/FixedColours.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace VoiceStyle
{
namespace
{
// Pixels the whole button face moves down while pressed; its size does not change.
constexpr float kPressedOffset = 0.5f;

// At UI scale 1 the limits take over below about 23 px (10 / 0.44) and above about 28 px (12.5 /
// 0.44) of button height.
constexpr float kButtonFontOfHeight = 0.44f;
constexpr float kButtonFontMin = 10.0f;
constexpr float kButtonFontMax = 12.5f;

// Fraction of the box width, applied on all four sides, so a non-square box still gets an equal
// margin all round.
constexpr float kTickInsetOfBoxWidth = 0.27f;
constexpr float kTickElbowPullOfWidth = 0.06f;
constexpr float kTickMinStroke = 1.4f;
constexpr float kTickStrokeOfWidth = 0.11f;

// A combo box of this height is drawn at unit size; taller boxes scale the chevron and margins.
constexpr float kComboUnitHeight = 24.0f;
// Distance from the box's right edge to the chevron's centre line, before scaling by comboUnit().
constexpr float kChevronRightInset = 11.0f;
constexpr float kChevronHalfWidth = 3.2f;
constexpr float kChevronTopOfHalfWidth = 0.55f;
constexpr float kChevronTipOfHalfWidth = 0.6f;
constexpr float kChevronStroke = 1.3f;
constexpr float kComboTextLeft = 8.0f;
// Subtracted from the box width to give the label's width. As the label starts at 8, its right
// edge lies 16 units from the box's right edge, while the chevron's points reach 14.2 units (11 +
// 3.2).
constexpr float kComboTextRightReserve = 24.0f;
constexpr float kComboFontOfHeight = 0.5f;
constexpr float kComboFontMin = 10.0f;
constexpr float kComboFontMax = 12.0f;

constexpr float kLabelFontOfHeight = 0.62f;
constexpr float kLabelFontMin = 10.0f;
constexpr float kLabelFontMax = 12.5f;

const juce::Colour kMenuTop (0xFF0F0F14);
const juce::Colour kMenuBottom (0xFF0A0A10);

// lround sends halves away from zero whatever the floating-point rounding mode, so 12.5 gives 13.
int roundHalfAway (float x) { return (int) std::lround (x); }

// Never below 1: a 20 px box keeps the unit-size chevron and margins, while a 36 px box gets 1.5.
float comboUnit (int boxHeight) { return juce::jmax (1.0f, (float) boxHeight / kComboUnitHeight); }

/** A transparent accent makes the glass helpers use the selected palette's accent. */
const juce::Colour kThemeAccent (0x00000000);
} // namespace

// The colour JUCE passes in is ignored, so a button's own buttonColourId has no effect on this
// background.
void AudioSetupLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool highlighted, bool down)
{
    drawGlassButton (g, juce::Rectangle<float> (0.0f, down ? kPressedOffset : 0.0f, (float) button.getWidth(), (float) button.getHeight()),
                     down, highlighted, kThemeAccent);
}

juce::Font AudioSetupLnF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The limits apply after the division by the scale factor: a 40 px button at scale 2 gives
    // 8.8, which is raised to 10.
    return makeUiFontSemiBold (juce::jlimit (kButtonFontMin, kButtonFontMax,
                                             (float) buttonHeight * kButtonFontOfHeight / currentUiScaleFactor()));
}

void AudioSetupLnF::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool highlighted, bool)
{
    // Shrinks the area by one pixel on each side; jmax keeps an area narrower than 2 px from
    // getting a negative size.
    const juce::Rectangle<float> box (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    // The ticked state takes the place a pressed button has in drawButtonBackground, and a
    // disabled box shows no hover.
    drawGlassButton (g, box, ticked, highlighted && isEnabled, kThemeAccent);

    if (! ticked)
        return;

    // For w = 22 the box is 20 wide, the inset 5.4 and the inner square 9.2.
    const auto inset = kTickInsetOfBoxWidth * box.getWidth();
    const juce::Rectangle<float> inner (box.getX() + inset, box.getY() + inset,
                                        juce::jmax (0.0f, box.getWidth() - 2.0f * inset),
                                        juce::jmax (0.0f, box.getHeight() - 2.0f * inset));
    juce::Path tick;
    // Runs from the middle of the left side to an elbow on the bottom edge, then to the top right
    // corner. The elbow sits slightly left of centre: 4.05 instead of 4.6 for an inner width of
    // 9.2.
    tick.startNewSubPath (inner.getX(), inner.getY() + inner.getHeight() / 2.0f);
    tick.lineTo (inner.getX() + inner.getWidth() / 2.0f - kTickElbowPullOfWidth * inner.getWidth(), inner.getBottom());
    tick.lineTo (inner.getRight(), inner.getY());

    // The accent is fetched on each paint here, unlike the copies the constructor registers.
    g.setColour (isEnabled ? ThemeManager::instance().getAccentColour() : sectionHeadingColour());
    // Thickness follows the full width w, not the shrunken box; below about 12.7 px the 1.4
    // minimum applies.
    g.strokePath (tick, juce::PathStrokeType (juce::jmax (kTickMinStroke, w * kTickStrokeOfWidth),
                                              juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void AudioSetupLnF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Both gradient points have x = 0, so the colour changes only from top to bottom.
    g.setGradientFill (juce::ColourGradient (kMenuTop, 0.0f, 0.0f, kMenuBottom, 0.0f, (float) height, false));
    g.fillRect (0, 0, width, height);
    // Drawn after the fill, which would otherwise cover the one-pixel border.
    g.setColour (uiBorderGreyColour());
    g.drawRect (0, 0, width, height, 1);
}

void AudioSetupLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Passing true counts the child components too; without it the hover look would drop out while
    // the mouse is over the text label.
    const auto hover = box.isMouseOver (true);
    drawGlassButton (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), box.isPopupActive(), hover, kThemeAccent);

    const auto u = comboUnit (height);
    // The chevron is placed from width and height alone, ignoring the button rectangle JUCE
    // supplies. In a 100 x 24 box its centre is x = 89, with the arms starting at y = 10.24 and
    // the tip at y = 13.92.
    const auto cx = (float) width - kChevronRightInset * u;
    const auto cy = (float) height / 2.0f;
    const auto a = kChevronHalfWidth * u;

    juce::Path chevron;
    chevron.startNewSubPath (cx - a, cy - kChevronTopOfHalfWidth * a);
    chevron.lineTo (cx, cy + kChevronTipOfHalfWidth * a);
    chevron.lineTo (cx + a, cy - kChevronTopOfHalfWidth * a);

    g.setColour (hover ? uiLightSlateColour() : sectionHeadingColour());
    g.strokePath (chevron, juce::PathStrokeType (kChevronStroke * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font AudioSetupLnF::getComboBoxFont (juce::ComboBox& box)
{
    // At scale 1 the text stops growing at a 24 px box height, just where comboUnit() starts to
    // enlarge the chevron.
    return makeUiFont (juce::jlimit (kComboFontMin, kComboFontMax,
                                     (float) box.getHeight() * kComboFontOfHeight / currentUiScaleFactor()));
}

void AudioSetupLnF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Must use the same unit as drawComboBox, or the label could run under the chevron in tall
    // boxes.
    const auto u = comboUnit (box.getHeight());
    label.setBounds (roundHalfAway (kComboTextLeft * u), 0,
                     box.getWidth() - roundHalfAway (kComboTextRightReserve * u), box.getHeight());
    label.setFont (getComboBoxFont (box));
    // A colour set on the label itself wins over the Label::textColourId registered in the
    // constructor.
    label.setColour (juce::Label::textColourId, uiLightSlateColour());
}

juce::Font AudioSetupLnF::getLabelFont (juce::Label& label)
{
    return makeUiFont (juce::jlimit (kLabelFontMin, kLabelFontMax,
                                     (float) label.getHeight() * kLabelFontOfHeight / currentUiScaleFactor()));
}
AudioSetupLnF::AudioSetupLnF()
{
    // Read once at construction, so the accent entries below keep the theme that was current then.
    const auto accent = juce::Colour (ThemeManager::instance().getCurrentTheme().accent);
    const juce::Colour text (0xFFCBD5E1), field (0xFF0F0F14), outline (0xFF252530), list (0xFF07070C), dim (0xFF555568);
    const std::pair<int, juce::Colour> colourIds[] = {
        { juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF0A0A10) },
        { juce::Label::textColourId, text },
        { juce::ComboBox::backgroundColourId, field },
        { juce::ComboBox::buttonColourId, field },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, outline },
        { juce::ComboBox::arrowColourId, dim },
        { juce::ListBox::backgroundColourId, list },
        { juce::ListBox::outlineColourId, outline },
        { juce::ListBox::textColourId, text },
        { juce::TextEditor::highlightColourId, accent.withAlpha (0.2f) },
        { juce::TextButton::buttonColourId, field },
        { juce::TextButton::textColourOffId, text },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::ToggleButton::textColourId, text },
        { juce::ToggleButton::tickColourId, accent },
        { juce::ToggleButton::tickDisabledColourId, dim },
        { juce::PopupMenu::backgroundColourId, field },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha (0.22f) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
        { juce::ScrollBar::thumbColourId, juce::Colour (0xFF3A3A48) },
        { juce::ScrollBar::trackColourId, list },
    };
    // Colours set here apply to widgets that use this look and have no colour of their own set for
    // the same id.
    for (const auto& [id, colour] : colourIds)
        setColour (id, colour);
}

AudioSetupLnF& AudioSetupLnF::shared()
{
    // Built on the first call, which also fixes when the constructor reads the theme. Callers get
    // a reference and must not delete it.
    static AudioSetupLnF look;
    return look;
}
} // namespace VoiceStyle
