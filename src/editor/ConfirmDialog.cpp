/*
 * Paints the question, finds what the mouse is over, and turns a click or key into one answer. The
 * geometry is not stored: paint and the mouse handlers ask the same bounds methods, which build on
 * getCardBounds() at the current UI scale, so what is drawn and what is hit move together. Mouse
 * moves only change hoverPart, which paint reads for its colours. Clicks, Enter and Escape all end
 * in answer(), which lets go of the keyboard before it calls onResult and ignores whatever comes
 * after the first answer.
 */
#include "editor/ConfirmDialog.h"

#include "editor/HeaderButtonStyle.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
constexpr float kCardWidth = 380.0f;
constexpr float kCardHeight = 150.0f;
constexpr float kCardTopShare = 0.45f;
constexpr float kCardInset = 18.0f;
// Measured from the card's bottom edge to the top of the buttons. With 32 of the 52 taken by the
// button, 20 remain below it for the hint line, which needs 3 + 11.
constexpr float kButtonFromBottom = 52.0f;
constexpr float kConfirmWidth = 108.0f;
constexpr float kCancelWidth = 90.0f;
constexpr float kButtonGap = 8.0f;
constexpr float kButtonHeight = 32.0f;
constexpr float kHintGap = 3.0f, kHintHeight = 11.0f;

const juce::Colour kBackdrop (0xB8060A12);
const juce::Colour kCardTop (0xF20E1220);
const juce::Colour kCardBottom (0xF2060A12);
const juce::Colour kCardOutline (0xFF334155);
const juce::Colour kCardSheen (0x12FFFFFF);
constexpr float kCardCorner = 6.0f;
const juce::Colour kMessageColour (0xFF94A3B8);
const juce::Colour kCancelIdle (0xFF64748B);
const juce::Colour kDestructive (0xFFD92626);
constexpr float kButtonCorner = 5.0f;
// Kept as uint8 so that Colour::withAlpha takes it as 0..255; its float overload expects 0..1, and
// a plain int would be ambiguous between the two.
constexpr juce::uint8 kButtonSheenAlpha = 46;
constexpr float kBottomShade = 1.0f / 1.5f;
constexpr float kIdleTopShade = 1.0f / 1.15f;
constexpr float kOutlineShade = 1.0f / 1.55f;
constexpr juce::uint8 kHintHoveredAlpha = 191;
constexpr juce::uint8 kHintIdleAlpha = 115;

juce::Rectangle<float> shrunkOutline (juce::Rectangle<float> r)
{
    // Moves the edge half a pixel inwards so that a one-pixel stroke, which is centred on its
    // path, stays inside the filled shape. The clamp keeps a tiny rectangle from getting a
    // negative size.
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };
}

bool isBareKey (const juce::KeyPress& key, int code)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == code && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
} // namespace

ConfirmDialog::ConfirmDialog (const juce::String& titleText, const juce::String& messageText,
                              const juce::String& confirmLabel, int isDestructive, const juce::String& cancelLabel)
    : destructive (isDestructive),
      title (titleText),
      message (messageText),
      confirmText (confirmLabel),
      cancelText (cancelLabel)
{
}

float ConfirmDialog::scale()
{
    return currentUiScaleFactor();
}

juce::Rectangle<float> ConfirmDialog::getCardBounds() const
{
    const float s = scale();
    const float w = kCardWidth * s, h = kCardHeight * s;
    // Puts 45% of the spare height above the card, slightly above centre: at scale 1 in an 800
    // high window the top is (800 - 150) * 0.45 = 292.5. In a window smaller than the card the
    // origin turns negative and the card is cut off at the edges.
    return { ((float) getWidth() - w) * 0.5f, ((float) getHeight() - h) * kCardTopShare, w, h };
}

juce::Rectangle<float> ConfirmDialog::getConfirmButtonBounds() const
{
    const float s = scale();
    const auto card = getCardBounds();
    // At scale 1 the button starts 380 - 18 - 108 = 254 from the card's left edge and 150 - 52 =
    // 98 below its top. The Cancel button and its hint are placed from this rectangle, so a change
    // here moves them too.
    return { card.getRight() - kCardInset * s - kConfirmWidth * s, card.getBottom() - kButtonFromBottom * s,
             kConfirmWidth * s, kButtonHeight * s };
}

juce::Rectangle<float> ConfirmDialog::getCancelButtonBounds() const
{
    const float s = scale();
    const auto confirm = getConfirmButtonBounds();
    return { confirm.getX() - kCancelWidth * s - kButtonGap * s, confirm.getY(), kCancelWidth * s, kButtonHeight * s };
}

juce::Rectangle<float> ConfirmDialog::getCancelHintBounds() const
{
    const float s = scale();
    const auto card = getCardBounds();
    const auto confirm = getConfirmButtonBounds();
    // The width runs from the card's inset to the confirm button's left edge, 254 - 18 = 236 at
    // scale 1, so the right-aligned hint cannot run into the "Enter" hint under that button.
    return { card.getX() + kCardInset * s, confirm.getBottom() + kHintGap * s, confirm.getX() - card.getX() - kCardInset * s,
             kHintHeight * s };
}

void ConfirmDialog::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.position;
    const int part = getCancelButtonBounds().contains (p) ? hoverCancel
                   : getConfirmButtonBounds().contains (p) ? hoverConfirm
                                                            : hoverNone;
    // Leaves early while the pointer stays on the same part, so that the full-window repaint
    // happens only when a highlight changes.
    if (part == hoverPart)
        return;

    hoverPart = part;
    setMouseCursor (part != hoverNone ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void ConfirmDialog::mouseExit (const juce::MouseEvent&)
{
    if (hoverPart != hoverNone)
    {
        hoverPart = hoverNone;
        repaint();
    }
}

void ConfirmDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;

    // A click on the card itself but beside both buttons matches no branch and leaves the question
    // open; only a click on the backdrop counts as Cancel.
    if (getConfirmButtonBounds().contains (p))
        answer (true);
    else if (getCancelButtonBounds().contains (p))
        answer (false);
    else if (! getCardBounds().contains (p))
        answer (false);
}

bool ConfirmDialog::keyPressed (const juce::KeyPress& key)
{
    if (isBareKey (key, juce::KeyPress::escapeKey))
        answer (false);
    else if (isBareKey (key, juce::KeyPress::returnKey))
        answer (true);

    // Every key is reported as used, even one that answers nothing, so that it does not travel on
    // to the components around or under the card while the question is open.
    return true;
}

void ConfirmDialog::answer (bool confirmed)
{
    if (resultSent)
        return;

    // Set before the callback, so that a second click or key arriving while onResult runs finds
    // the question already answered.
    resultSent = true;
    // Must come before onResult: while the keys are held, CardKeys pulls the focus back to the
    // card from components under it, which would undo a focus change made by the callback.
    keys.release();

    // Keep this last. The creator owns the dialog and could drop it in its handler, so no member
    // is read after the call.
    if (onResult)
        onResult (confirmed);
}

void ConfirmDialog::paint (juce::Graphics& g)
{
    const float s = scale();
    const auto card = getCardBounds();

    // The backdrop colour is translucent (alpha 0xB8, about 72%), so the window beneath stays
    // visible but dimmed. This relies on the component not being marked opaque.
    g.fillAll (kBackdrop);

    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, card.getY(), kCardBottom, 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, kCardCorner);
    g.setColour (kCardOutline);
    g.drawRoundedRectangle (shrunkOutline (card), kCardCorner, 1.0f);
    g.setColour (kCardSheen);
    // The light line starts and ends one corner radius in, where the top edge is straight; at full
    // width it would stick out past the rounded corners.
    g.fillRect (juce::Rectangle<float> (card.getX() + kCardCorner, card.getY(), card.getWidth() - 2.0f * kCardCorner, 1.0f));

    const int inset = (int) (kCardInset * s);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (18.0f));
    g.drawText (title, juce::Rectangle<int> ((int) card.getX() + inset, (int) card.getY() + (int) (14.0f * s),
                                             (int) card.getWidth() - (int) (36.0f * s), (int) (24.0f * s)),
                juce::Justification::centredLeft, true);

    g.setColour (kMessageColour);
    g.setFont (makeUiFont (12.5f));
    // Two lines at most, in a box that ends 44 + 34 = 78 below the card's top at scale 1, clear of
    // the buttons at 98. The 36 taken off the width is the 18 inset on both sides.
    g.drawFittedText (message, juce::Rectangle<int> ((int) card.getX() + inset, (int) card.getY() + (int) (44.0f * s),
                                                     (int) card.getWidth() - (int) (36.0f * s), (int) (34.0f * s)),
                      juce::Justification::topLeft, 2);

    const auto cancel = getCancelButtonBounds();
    g.setColour (hoverPart == hoverCancel ? juce::Colours::white : kCancelIdle);
    // Uses the font still set for the message above; a font change in between would alter this
    // label too.
    g.drawText (cancelText, cancel.toNearestInt(), juce::Justification::centred, true);

    const auto confirm = getConfirmButtonBounds();
    const auto base = destructive != 0 ? kDestructive : ThemeManager::instance().getAccentColour();
    const auto bottom = HeaderButtonStyle::scaleChannels (base, kBottomShade);
    // Hovering changes only the top factor, 1.0 instead of 1 / 1.15; the bottom and the outline
    // keep theirs.
    const auto top = HeaderButtonStyle::scaleChannels (base, hoverPart == hoverConfirm ? 1.0f : kIdleTopShade);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, confirm.getY(), bottom, 0.0f, confirm.getBottom(), false));
    g.fillRoundedRectangle (confirm, kButtonCorner);
    g.setColour (juce::Colours::white.withAlpha (kButtonSheenAlpha));
    g.fillRect (juce::Rectangle<float> (confirm.getX() + kButtonCorner, confirm.getY(), confirm.getWidth() - 2.0f * kButtonCorner, 1.0f));
    g.setColour (HeaderButtonStyle::scaleChannels (base, kOutlineShade));
    g.drawRoundedRectangle (shrunkOutline (confirm), kButtonCorner, 0.8f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (13.0f));
    g.drawText (confirmText, confirm, juce::Justification::centred, true);

    g.setColour (juce::Colours::white.withAlpha (hoverPart == hoverConfirm ? kHintHoveredAlpha : kHintIdleAlpha));
    g.setFont (makeUiFont (9.0f));
    g.drawText ("Enter", juce::Rectangle<int> ((int) confirm.getX(), (int) confirm.getBottom() + 3, (int) confirm.getWidth(),
                                               (int) (11.0f * s)),
                juce::Justification::centred, true);

    g.setColour (juce::Colours::white.withAlpha (hoverPart == hoverCancel ? kHintHoveredAlpha : kHintIdleAlpha));
    g.drawText (kCancelHint, getCancelHintBounds(), juce::Justification::centredRight, true);
}
