// ModeOnboardingDialog: the panel with its two cards, hover and the choice.
#include "midiio/panels/ModeOnboardingDialog.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Both are factors for scaled(): the hovered button's gradient ends at about 69 % of the highlight
// and its border at 62.5 %, so a channel of 200 becomes 137 and 125.
constexpr float kButtonBottomShade = 0.6896551f, kButtonBorderShade = 0.625f;

// The texts of one card. They turn into juce::String through its const char* constructor, which
// expects plain ASCII; other characters would need an explicit encoding.
struct Card
{
    const char* title;
    // paintCard walks all four entries. A fifth bullet would push the lines below it down by 24
    // units, so kCardContent would have to grow by the same amount.
    const char* bullets[4];
    const char* examples;
    const char* caution;
    const char* button;
};

const Card kMpeCard { "MPE (Polyphonic)",
                      { "Each note bends independently", "Pressure, slide & pan per note", "Chords with different bends",
                        "Full Glimmerode expression" },
                      "Equator, Pigments, Vital, Surge XT, Serum 2",
                      "  Requires MPE-compatible synths",
                      "Select MPE" };
const Card kPitchWheelCard { "Pitch Wheel",
                             { "Notes + pitch wheel on ch 1", "One shared bend for all notes", "Best for leads & bass lines",
                               "Works with any synth" },
                             "Kontakt, Massive, Sylenth1, Diva - any synth",
                             "  Match your synth's pitch bend range",
                             "Select Pitch Wheel" };

// Darkens a colour channel by channel and keeps its alpha. The casts truncate, and the factor must
// stay within 0 to 1: a larger one could pass 255, which does not fit the 8-bit channel.
juce::Colour scaled (juce::Colour c, float factor)
{
    return juce::Colour ((juce::uint8) ((float) c.getRed() * factor), (juce::uint8) ((float) c.getGreen() * factor),
                         (juce::uint8) ((float) c.getBlue() * factor), c.getAlpha());
}
} // namespace

// Settles the panel's size and shrink factor, lets paintPanel lay everything out unshrunk, then
// moves the recorded card areas to where they appear on screen. The mouse handlers rely on those
// areas, so before the first paint no card can be hit.
void ModeOnboardingDialog::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto W = (float) getWidth(), H = (float) getHeight();

    g.fillAll (juce::Colour (0xB8060A12));

    // Leaves 16 px free on each side and stops growing at 720 by 520 times the UI scale.
    float pw = juce::jmin (W - 32.0f, 720.0f * s), ph = juce::jmin (H - 32.0f, 520.0f * s);

    // Below this height the cards' lines run under their select buttons: the panel is laid out at
    // that height instead and shown shrunk evenly into its place, so that it keeps 16 px from the
    // edges and every line stays readable.
    const float shortest = kCardsTop * s + kCardContent * s + 20.0f * s;
    // At a UI scale of 1 the limit is 124 + 262 + 20 = 406. An editor 357 px high leaves 325,
    // which gives a scale of about 0.8. The test for a positive height keeps the factor from
    // becoming zero or negative, since the width is divided by it next.
    panelScale = ph < shortest && ph > 0.0f ? ph / shortest : 1.0f;
    if (panelScale < 1.0f)
    {
        // The transform shrinks the width too, so the layout gets a wider panel to make up for it.
        // At a scale of 0.8, 600 px of room allow 750, capped at 720, which shows as 576.
        pw = juce::jmin (720.0f * s, pw / panelScale);
        ph = shortest;
    }

    // The panel is centred in the dialog, so scaling about the dialog's centre keeps it centred.
    const auto shown = juce::AffineTransform::scale (panelScale, panelScale, W / 2.0f, H / 2.0f);
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (shown);
    paintPanel (g, { (W - pw) / 2.0f, (H - ph) / 2.0f, pw, ph });
    // This has to follow paintPanel, which sets both areas afresh in unshrunk coordinates on each
    // paint. Without the step, clicks and hover would miss the cards as drawn whenever the panel
    // is shrunk.
    mpeCardBounds = mpeCardBounds.transformedBy (shown);
    pitchWheelCardBounds = pitchWheelCardBounds.transformedBy (shown);
}

// Places the heading lines by adding offsets downwards from the panel's top: 24 + 38 + 14 + 22 +
// 26 = 124, which is kCardsTop. Whoever changes one of them must change that constant too, or
// paint will start shrinking at the wrong height.
void ModeOnboardingDialog::paintPanel (juce::Graphics& g, juce::Rectangle<float> panel)
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const float px = panel.getX(), py = panel.getY(), pw = panel.getWidth(), ph = panel.getHeight();

    juce::DropShadow (juce::Colour (0xA0000000), juce::roundToInt (22.0f * s), { 0, juce::roundToInt (8.0f * s) })
        .drawForRectangle (g, panel.toNearestInt());
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF161D2B), py, juce::Colour (0xFF0A0E18), py + ph));
    g.fillRoundedRectangle (panel, 12.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (px + 0.5f, py + 0.5f, pw - 1.0f, ph - 1.0f, 12.0f, 1.0f);
    g.setColour (juce::Colour (0x14FFFFFF));
    g.fillRect (px + 14.0f, py + 1.0f, pw - 28.0f, 1.0f);

    const float textX = px + 30.0f * s, textW = pw - 60.0f * s;
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontBold (26.0f));
    g.drawText ("Output Mode", juce::Rectangle<float> (textX, py + 24.0f * s, textW, 32.0f * s), juce::Justification::centred, true);

    const float barY = py + 24.0f * s + 38.0f * s;
    g.setColour (accent.withAlpha ((juce::uint8) 0x8C));
    g.fillRect (px + pw / 2.0f - 28.0f * s, barY, 56.0f * s, 2.0f);

    const float subtitleY = barY + 14.0f * s;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.setFont (makeUiFont (13.5f));
    g.drawText ("Choose how Glimmerode sends MIDI to your synth.", juce::Rectangle<float> (textX, subtitleY, textW, 20.0f * s),
                juce::Justification::centred, true);
    const float secondY = subtitleY + 22.0f * s;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    g.setFont (makeUiFont (11.5f));
    g.drawText ("You can change this anytime from the header mode pill.", juce::Rectangle<float> (textX, secondY, textW, 16.0f * s),
                juce::Justification::centred, true);

    const float top = secondY + 26.0f * s;
    // The 60 are the two side margins of 30 and the 16 is the gap between the cards. A panel of
    // 720 by 520 at scale 1 gives cards 322 wide and 520 - 124 - 20 = 376 high.
    const float cardW = (pw - 60.0f * s - 16.0f * s) / 2.0f, cardH = py + ph - top - 20.0f * s;
    mpeCardBounds = { textX, top, cardW, cardH };
    pitchWheelCardBounds = { textX + cardW + 16.0f * s, top, cardW, cardH };
    paintCard (g, mpeCardBounds, true, mpeCardHovered);
    paintCard (g, pitchWheelCardBounds, false, pitchWheelCardHovered);
}

// Draws the text downwards from the card's top but hangs the button from its bottom, so spare
// height collects between the two. The text takes 18 + 30 + 4 * 24 + 8 + 34 + 28 = 214 and the
// button with its margin 48, together the 262 of kCardContent.
void ModeOnboardingDialog::paintCard (juce::Graphics& g, juce::Rectangle<float> card, bool mpe, bool hovered) const
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto& text = mpe ? kMpeCard : kPitchWheelCard;
    const auto titleColour = mpe ? accent : juce::Colour (0xFFB9C6D8);
    const auto dotColour = mpe ? accent : juce::Colour (0xFF64748B);
    const auto highlight = mpe ? accent : juce::Colour (0xFF4A5A70);
    const float x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();

    // The black veil is thinner under the pointer, so the hovered card looks lighter.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (hovered ? 0x30 : 0x46)));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (hovered ? (mpe ? accent.withAlpha ((juce::uint8) 0x8C) : juce::Colour (0xFF4A5A70)) : juce::Colour (0x22FFFFFF));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 8.0f, 1.0f);

    const float pad = 20.0f * s, inner = w - 2.0f * pad;
    float ly = y + 18.0f * s;
    g.setColour (titleColour);
    g.setFont (makeUiFontSemiBold (18.0f));
    g.drawText (text.title, juce::Rectangle<float> (x, ly, w, 24.0f * s), juce::Justification::centred, true);
    ly += 30.0f * s;

    for (const auto* bullet : text.bullets)
    {
        paintBullet (g, x + pad, ly, inner, bullet, dotColour);
        ly += 24.0f * s;
    }

    ly += 8.0f * s;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x61));
    g.setFont (makeUiFont (11.5f));
    // Wraps to two lines at most and may squeeze the text to 85 % of its width before cutting it
    // short.
    g.drawFittedText (text.examples, juce::Rectangle<float> (x + pad, ly, inner, 30.0f * s).toNearestInt(),
                      juce::Justification::topLeft, 2, 0.85f);
    ly += 34.0f * s;

    g.setColour (juce::Colour (0x99FBBF24));
    g.setFont (makeUiFont (11.0f));
    // The warning sign is drawn, not typed: the UI font has no glyph for it.
    const float sign = 9.0f * s;
    juce::Path triangle;
    // Base corner, apex, base corner: a triangle as wide as it is high, set 1.5 units below the
    // top of the text line beside it.
    triangle.addTriangle (x + pad, ly + 1.5f * s + sign, x + pad + sign * 0.5f, ly + 1.5f * s, x + pad + sign, ly + 1.5f * s + sign);
    g.strokePath (triangle, juce::PathStrokeType (1.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The stem of the exclamation mark covers 35 % to 70 % of the sign's height; the dot below it
    // starts at 78 %.
    g.fillRect (x + pad + sign * 0.5f - 0.5f * s, ly + 1.5f * s + sign * 0.35f, 1.0f * s, sign * 0.35f);
    g.fillRect (x + pad + sign * 0.5f - 0.5f * s, ly + 1.5f * s + sign * 0.78f, 1.0f * s, 1.0f * s);
    g.drawFittedText (text.caution, juce::Rectangle<float> (x + pad + sign + 4.0f * s, ly, inner - sign - 4.0f * s, 28.0f * s).toNearestInt(),
                      juce::Justification::topLeft, 2, 0.85f);

    // Measured from the card's bottom: 34 for the button and 14 beneath it. In a card 376 high the
    // button starts at 328, well below the text's end at 214.
    const juce::Rectangle<float> button { x + pad, y + h - 34.0f * s - 14.0f * s, inner, 34.0f * s };
    // Hovering anywhere on the card lights the button, because a click anywhere on the card makes
    // the choice.
    if (hovered)
    {
        g.setGradientFill (juce::ColourGradient::vertical (highlight, button.getY(), scaled (highlight, kButtonBottomShade), button.getBottom()));
        g.fillRoundedRectangle (button, 6.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        // From 6 px in to 12 px short of the right end.
        g.fillRect (button.getX() + 6.0f, button.getY(), button.getWidth() - 18.0f, 1.0f);
        g.setColour (scaled (highlight, kButtonBorderShade));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF1B2438), button.getY(), juce::Colour (0xFF121A2B), button.getBottom()));
        g.fillRoundedRectangle (button, 6.0f);
        g.setColour (mpe ? accent.withAlpha ((juce::uint8) 0x73) : juce::Colour (0xFF3A465C));
    }
    // Uses the colour that either branch above set last, so both must end by choosing the border
    // colour.
    g.drawRoundedRectangle (button, 6.0f, 1.0f);
    g.setColour (hovered ? juce::Colours::white : mpe ? accent : juce::Colour (0xFFB9C6D8));
    g.setFont (makeDisplayFontSemiBold (13.5f));
    g.drawText (text.button, button.toNearestInt(), juce::Justification::centred, true);
}

// Draws the dot, then the text 16 units further right on a single line, squeezed to 82 % at most.
// The dot's centre lies 9.5 units down, close to the middle of the 20-unit text box.
void ModeOnboardingDialog::paintBullet (juce::Graphics& g, float x, float y, float innerWidth, const juce::String& text, juce::Colour dot) const
{
    const float s = currentUiScaleFactor();
    g.setColour (dot);
    g.fillEllipse (x + 2.0f * s, y + 6.5f * s, 6.0f * s, 6.0f * s);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xBD));
    g.setFont (makeUiFont (13.5f));
    g.drawFittedText (text, juce::Rectangle<float> (x + 16.0f * s, y, innerWidth - 16.0f * s, 20.0f * s).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.82f);
}

// Puts out the highlight when the pointer leaves the dialog, and skips the repaint if no card was
// lit.
void ModeOnboardingDialog::mouseExit (const juce::MouseEvent&)
{
    if (! mpeCardHovered && ! pitchWheelCardHovered)
        return;

    mpeCardHovered = pitchWheelCardHovered = false;
    repaint();
}

// Repaints only when the pointer enters or leaves a card, not on each move. The areas compared are
// those the last paint stored in dialog coordinates, the same as the event's position.
void ModeOnboardingDialog::mouseMove (const juce::MouseEvent& e)
{
    const auto position = e.position;
    const bool overMpe = mpeCardBounds.contains (position), overPitchWheel = pitchWheelCardBounds.contains (position);
    if (overMpe == mpeCardHovered && overPitchWheel == pitchWheelCardHovered)
        return;

    mpeCardHovered = overMpe;
    pitchWheelCardHovered = overPitchWheel;
    setMouseCursor (overMpe || overPitchWheel ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

// Tests the position itself instead of the hover flags, so a press with no move before it, such as
// a touch, still counts. A press beside the cards does nothing.
void ModeOnboardingDialog::mouseDown (const juce::MouseEvent& e)
{
    if (! onChoose)
        return;
    if (mpeCardBounds.contains (e.position))
        onChoose (0);
    else if (pitchWheelCardBounds.contains (e.position))
        onChoose (1);
}
