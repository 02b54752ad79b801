/*
 * Shows a synth's setup instructions as numbered steps on a card over a dimmed background. The
 * constructor splits the setup note into steps once; each paint then measures them, sizes the card
 * to fit and stores the card, close icon and OK button areas. The mouse methods test those stored
 * areas, so hit testing always reflects the last paint. Each way of dismissing the dialog ends in
 * close(), which merely calls onClose, so taking the dialog off the screen is up to whoever set
 * that callback.
 */
#include "hosting/panels/MpeGuideDialog.h"

#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
const juce::Colour kDim (0xcc000000);
const juce::Colour kCardTop (0xf20e1220);
const juce::Colour kCardBottom (0xf2060a12);
const juce::Colour kCardOutline (0xff334155);

constexpr float kCardWidth = 540.0f;
constexpr float kCardRadius = 10.0f;
constexpr float kInset = 28.0f;
constexpr float kNumberColumn = 36.0f;

// Shades of the accent colour of the OK button.
constexpr float kOkHoverBottomShade = 0.8333333f;
constexpr float kOkTopShade = 0.9090909f;
constexpr float kOkBottomShade = 0.71428573f;
constexpr float kOkOutlineShade = 0.6666667f;

// Scales the three colour channels and leaves alpha alone. Factors below 1 darken: a channel of
// 200 with 0.9090909 becomes about 182.
juce::Colour shaded (juce::Colour colour, float factor)
{
    return juce::Colour::fromFloatRGBA (colour.getFloatRed() * factor, colour.getFloatGreen() * factor, colour.getFloatBlue() * factor,
                                        colour.getFloatAlpha());
}

// Wraps one step's text to the given width. The paint method calls this once to measure and once
// to draw, and both calls must use the same width or the text would not fit the row reserved for
// it.
juce::TextLayout stepLayout (const juce::String& text, juce::Colour colour, float width)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text.trim(), makeUiFont (15.0f), colour);
    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

/** The OK button's outline: cut top-right and bottom-left corners, rounded other two. */
juce::Path okButtonPath (juce::Rectangle<float> r)
{
    juce::Path p;
    p.startNewSubPath (r.getX() + 3.0f, r.getY());
    p.lineTo (r.getRight() - 6.0f, r.getY());
    p.lineTo (r.getRight(), r.getY() + 6.0f);
    p.lineTo (r.getRight(), r.getBottom() - 3.0f);
    p.quadraticTo (r.getRight(), r.getBottom(), r.getRight() - 3.0f, r.getBottom());
    p.lineTo (r.getX() + 6.0f, r.getBottom());
    p.lineTo (r.getX(), r.getBottom() - 6.0f);
    p.lineTo (r.getX(), r.getY() + 3.0f);
    p.quadraticTo (r.getX(), r.getY(), r.getX() + 3.0f, r.getY());
    p.closeSubPath();
    return p;
}
} // namespace

MpeGuideDialog::MpeGuideDialog (const juce::String& synth, const juce::String& setupNote)
    : synthName (synth), pitchWheelGuide (setupNote.containsIgnoreCase ("No MPE")), steps (stepsForNote (setupNote))
{
    // Needed for keyPressed to receive Escape and Return.
    setWantsKeyboardFocus (true);
}

juce::StringArray MpeGuideDialog::stepsForNote (const juce::String& setupNote)
{
    const bool pitchWheel = setupNote.containsIgnoreCase ("No MPE");

    // Notes of this kind hold no instructions to split, so two fixed steps stand in. Other "No
    // MPE" notes still go through the comma split below, under the pitch wheel heading.
    if (pitchWheel && (setupNote.containsIgnoreCase ("basic MIDI only") || setupNote.endsWithIgnoreCase ("(original)")))
        return { "Switch to Pitchwheel mode in MIDI Settings", "Set the plugin's pitch bend range to match Glimmerode's Pitch Wheel range" };

    juce::StringArray pieces;

    // Blank pieces are dropped, so "Enable MPE, , Set range" gives two steps rather than three
    // with an empty one between.
    for (const auto& piece : juce::StringArray::fromTokens (setupNote, ",", {}))
        if (piece.trim().isNotEmpty())
            pieces.add (piece.trim());

    // Keeps the list from ever being empty: a note that is empty or made of commas alone becomes a
    // single step as it stands.
    if (pieces.isEmpty())
        pieces.add (setupNote);

    return pieces;
}

void MpeGuideDialog::close()
{
    if (onClose)
        onClose();
}

void MpeGuideDialog::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    // The card's width less both insets and the number column: at scale 1 that is 540 - 56 - 36 =
    // 448.
    const float textWidth = kCardWidth * s - 2.0f * kInset * s - kNumberColumn * s;
    const auto stepColour = juce::Colours::white.withAlpha ((juce::uint8) 0xe6);

    g.fillAll (kDim);

    juce::Array<float> rowHeights;
    float rowsHeight = 0.0f;

    for (const auto& step : steps)
    {
        // Each row has 20 of padding plus the taller of the text and the 24-high badge. At scale
        // 1, text 18 high gives 44, and text 36 high gives 60.
        const float r = 20.0f * s + juce::jmax (4.0f * s + stepLayout (step, stepColour, textWidth).getHeight(), 24.0f * s);
        rowHeights.add (r);
        rowsHeight += r;
    }

    const float cardW = kCardWidth * s;
    // The fixed parts add up to 142 at scale 1, so two rows of 44 make a card 230 high. One such
    // row would give 186 and is raised to the minimum of 200.
    const float cardH = juce::jmax (rowsHeight + 58.0f * s + 64.0f * s + 20.0f * s, 200.0f * s);
    cardBounds = { ((float) getWidth() - cardW) / 2.0f, ((float) getHeight() - cardH) / 2.0f, cardW, cardH };
    const float cx = cardBounds.getX(), cy = cardBounds.getY();

    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, cy, kCardBottom, 0.0f, cardBounds.getBottom(), false));
    g.fillRoundedRectangle (cardBounds, kCardRadius);
    g.setColour (kCardOutline);
    g.drawRoundedRectangle (cardBounds.reduced (0.5f), kCardRadius, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (18.0f));
    // The extra 30 taken off the width ends the title before the close icon, at 482 against 500
    // from the card's left edge at scale 1. Longer names are shortened with an ellipsis.
    g.drawText (synthName, juce::Rectangle<float> (cx + kInset * s, cy + 18.0f * s, cardW - 2.0f * kInset * s - 30.0f * s, 24.0f * s).toNearestInt(),
                juce::Justification::centredLeft, true);

    closeBounds = { cx + cardW - 40.0f * s, cy + 14.0f * s, 26.0f * s, 26.0f * s };
    drawCloseIcon (g, closeBounds, closeHovered);

    g.setColour (accent);
    g.setFont (makeUiFontSemiBold (11.0f));
    g.drawText (pitchWheelGuide ? "PITCH WHEEL SETUP" : "MPE SETUP GUIDE", juce::Rectangle<float> (cx + kInset * s, cy + 48.0f * s, 200.0f * s, 16.0f * s),
                juce::Justification::centredLeft, false);

    float y = cy + 74.0f * s;
    const float textX = cx + kInset * s + kNumberColumn * s;

    for (int n = 0; n < steps.size(); ++n)
    {
        const float r = rowHeights[n];
        const juce::Rectangle<float> badge (cx + kInset * s, y + 10.0f * s, 24.0f * s, 24.0f * s);
        g.setColour (accent.withAlpha ((juce::uint8) 0x33));
        g.fillEllipse (badge);
        g.setColour (accent);
        g.drawEllipse (badge, 1.0f);
        g.setFont (makeUiFontSemiBold (12.0f));
        g.drawText (juce::String (n + 1), badge, juce::Justification::centred, false);

        // Text and badge both start 10 below the row's top, and the 20 taken off the height is the
        // padding added when the row was measured.
        stepLayout (steps[n], stepColour, textWidth).draw (g, { textX, y + 10.0f * s, textWidth, r - 20.0f * s });

        // Separators go between rows, so the last row has none. The cast to int puts the line on a
        // whole pixel, which keeps it crisp when the scaled position is fractional.
        if (n < steps.size() - 1)
        {
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRect (juce::Rectangle<float> (textX, (float) (int) (y + r - 1.0f), cx + kInset * s + cardW - 2.0f * kInset * s - textX, 1.0f));
        }

        y += r;
    }

    // 270 is half the card's width of 540, so the 100-wide button is centred. It follows y, which
    // by now stands below the last row.
    okBounds = { cx + 270.0f * s - 50.0f * s, y + 8.0f * s, 100.0f * s, 32.0f * s };
    const auto ok = okButtonPath (okBounds);

    if (okHovered)
        g.setGradientFill (juce::ColourGradient (accent, 0.0f, okBounds.getY(), shaded (accent, kOkHoverBottomShade), 0.0f, okBounds.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (shaded (accent, kOkTopShade), 0.0f, okBounds.getY(), shaded (accent, kOkBottomShade), 0.0f,
                                                 okBounds.getBottom(), false));

    g.fillPath (ok);
    g.setColour (shaded (accent, kOkOutlineShade));
    g.strokePath (ok, juce::PathStrokeType (0.8f));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // The highlight runs from 4 to 93 at scale 1, stopping just before the cut corner that begins
    // at 94.
    g.fillRect (okBounds.getX() + 4.0f, okBounds.getY(), 100.0f * s - 11.0f, 1.2f);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (14.0f));
    g.drawText ("OK", okBounds.toNearestInt(), juce::Justification::centred, false);
}

void MpeGuideDialog::mouseMove (const juce::MouseEvent& event)
{
    const bool overClose = closeBounds.contains (event.position), overOk = okBounds.contains (event.position);
    const bool changed = overClose != closeHovered || overOk != okHovered;
    closeHovered = overClose;
    okHovered = overOk;
    // The cursor is set on each move, while the repaint below waits for a change of hover state.
    setMouseCursor (overClose || overOk ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (changed)
        repaint();
}

void MpeGuideDialog::mouseExit (const juce::MouseEvent&)
{
    const bool wasHovered = closeHovered || okHovered;
    closeHovered = okHovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (wasHovered)
        repaint();
}

void MpeGuideDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;

    // A press outside the card dismisses the dialog as well; a press elsewhere on the card does
    // nothing.
    if (closeBounds.contains (p) || okBounds.contains (p) || ! cardBounds.contains (p))
        close();
}

bool MpeGuideDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape and Return count only without Shift, Ctrl or Alt. Any other key returns false, so
    // JUCE can offer it to other components.
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();

    if (plain && (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey))
    {
        close();
        return true;
    }

    return false;
}
