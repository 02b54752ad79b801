/*
 * Works out the card and its buttons afresh from the component's size and the content's size
 * whenever they are needed. Painting, hovering and clicking use the same rectangles, so what is
 * drawn and what responds cannot drift apart. The buttons are painted areas, not child components,
 * which is why the mouse handlers test positions themselves. Clicks and keys all end in finish(),
 * which lets only the first answer through to onClose.
 */
#include "files/audio/HouseModal.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
    const juce::Colour kBackdrop (0xB8060A12);
    const juce::Colour kCardTop (0xF20E1220), kCardBottom (0xF2060A12), kCardOutline (0xFF334155);
    const juce::Colour kHighlight (0x12FFFFFF);
    const juce::Colour kCancelText (0xFF64748B);
    const juce::Colour kConfirmShine (0x2EFFFFFF);
    constexpr float kCardRadius = 6.0f;
    constexpr float kButtonRadius = 5.0f;
    constexpr float kTitleTop = 12.0f, kTitleHeight = 22.0f;
    constexpr float kHighlightInset = 6.0f;
    constexpr float kHoverLift = 0.15f;           // the unhovered confirm face is this much darker
    constexpr float kDarkFactor = 0.6666667f;
    constexpr float kOutlineFactor = 0.6451613f;
    constexpr float kHintTop = 33.0f, kHintHeight = 11.0f;
    constexpr juce::uint8 kHintAlphaHovered = 191, kHintAlpha = 115;

    juce::Rectangle<int> whole (juce::Rectangle<float> r)
    {
        return r.toNearestInt();
    }

    // Multiplies the colour channels and keeps the alpha. The result is cut to 8 bits without a
    // limit, so the factor must lie between 0 and 1, as it does for the callers here.
    juce::Colour scaled (juce::Colour c, float factor)
    {
        return juce::Colour ((juce::uint8) (int) (c.getRed() * factor), (juce::uint8) (int) (c.getGreen() * factor),
                             (juce::uint8) (int) (c.getBlue() * factor), c.getAlpha());
    }

    // Matches the key only without modifiers, so Shift+Return, for example, does not confirm.
    bool isBare (const juce::KeyPress& key, int code)
    {
        const auto mods = key.getModifiers();
        return key.getKeyCode() == code && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
               && ! mods.isCommandDown();
    }

    /** Left and top edges inside, right and bottom edges outside. */
    bool inside (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
    }
}

HouseModal::HouseModal (const juce::String& titleText, std::unique_ptr<juce::Component> contentComponent,
                        const juce::String& confirmButtonText, const juce::String& cancelButtonText)
    : title (titleText), content (std::move (contentComponent)), confirmText (confirmButtonText), cancelText (cancelButtonText)
{
    // Needed for the focus grab in visibilityChanged() and so for Escape and Return to arrive.
    setWantsKeyboardFocus (true);
    if (content != nullptr)
        addAndMakeVisible (*content);
}

HouseModal::~HouseModal() = default;

// Centres the card and sizes it around the content. A content of 430 by 266 gives a card of 466 by
// 362, which in an editor of 1000 by 800 starts at 267, 219. Without content, only the margins,
// header and footer remain.
juce::Rectangle<float> HouseModal::getCardBounds() const
{
    const float cw = content != nullptr ? (float) content->getWidth() : 0.0f;
    const float ch = content != nullptr ? (float) content->getHeight() : 0.0f;
    const float w = cw + 2.0f * kCardInset;
    const float h = ch + kHeaderHeight + kFooterHeight;
    return { ((float) getWidth() - w) / 2.0f, ((float) getHeight() - h) / 2.0f, w, h };
}

juce::Rectangle<float> HouseModal::getConfirmButtonBounds() const
{
    const auto card = getCardBounds();
    const float right = card.getRight() - kCardInset;
    // The button's top edge lies 44 pixels above the card's bottom edge. With a height of 30, that
    // leaves 14 pixels below it.
    const float foot = card.getBottom() - kHeaderHeight;
    return { right - kConfirmWidth, foot, kConfirmWidth, kButtonHeight };
}

juce::Rectangle<float> HouseModal::getCancelButtonBounds() const
{
    const auto card = getCardBounds();
    const float right = card.getRight() - kCardInset;
    const float foot = card.getBottom() - kHeaderHeight;
    // Cancel sits to the left of the confirm button, or takes the right-hand place when there is
    // none. With the inner right edge at 715, its left edge is 715 - 110 - 8 - 80 = 517, or 635
    // without a confirm button.
    const float x = hasConfirmButton() ? right - kConfirmWidth - kButtonGap - kCancelWidth : right - kCancelWidth;
    return { x, foot, kCancelWidth, kButtonHeight };
}

// Only moves the content, which keeps the size it came with. The content must therefore have its
// size before this runs, and a later change of that size needs another call to centre it again.
void HouseModal::resized()
{
    if (content == nullptr)
        return;
    const auto card = getCardBounds();
    content->setTopLeftPosition ((int) (card.getX() + kCardInset), (int) (card.getY() + kHeaderHeight));
}

void HouseModal::finish (bool result)
{
    if (responded)
        return;
    // Set before the callback, so a second answer that arrives while onClose is still running is
    // dropped. The answer is also used up when onClose is empty, so the owner must set it before
    // the card can be used.
    responded = true;
    if (onClose)
        onClose (result);
}

void HouseModal::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.position;
    int hover = noButton;
    if (inside (getCancelButtonBounds(), p))
        hover = cancelButton;
    else if (hasConfirmButton() && inside (getConfirmButtonBounds(), p))
        hover = confirmButton;

    // Repaints only when the hovered button changes, not on every movement of the mouse.
    if (hover == hoveredButton)
        return;
    hoveredButton = hover;
    setMouseCursor (hover != noButton ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void HouseModal::mouseExit (const juce::MouseEvent&)
{
    if (hoveredButton == noButton)
        return;
    hoveredButton = noButton;
    repaint();
}

// Answers on the press, not on the release. A press on the card outside both buttons does nothing,
// and neither does one on the backdrop when closeOnBackdropClick is off.
void HouseModal::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;
    if (hasConfirmButton() && inside (getConfirmButtonBounds(), p))
        finish (true);
    else if (inside (getCancelButtonBounds(), p))
        finish (false);
    else if (closeOnBackdropClick && ! inside (getCardBounds(), p))
        finish (false);
}

bool HouseModal::keyPressed (const juce::KeyPress& key)
{
    // Every key ends here, so nothing behind the card reacts while it has the focus.
    if (isBare (key, juce::KeyPress::escapeKey))
        finish (false);
    else if (isBare (key, juce::KeyPress::returnKey) && hasConfirmButton())
        finish (true);
    // Returning true marks the key as used, so JUCE does not pass it on to the parent components.
    return true;
}

void HouseModal::visibilityChanged()
{
    // JUCE gives the focus only to a component that is on screen, and isVisible() alone does not
    // tell whether the parents are showing too.
    if (isVisible() && isShowing())
        grabKeyboardFocus();
}

// Draws from back to front. The content is a child component, so JUCE paints it on top afterwards.
void HouseModal::paint (juce::Graphics& g)
{
    g.fillAll (kBackdrop);

    const auto card = getCardBounds();
    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, card.getY(), kCardBottom, 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, kCardRadius);

    g.setColour (kCardOutline);
    // The half-pixel inset puts the middle of the one-pixel line on pixel centres, which keeps it
    // sharp and inside the card's edge.
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f, juce::jmax (0.0f, card.getWidth() - 1.0f),
                            juce::jmax (0.0f, card.getHeight() - 1.0f), kCardRadius, 1.0f);

    g.setColour (kHighlight);
    g.fillRect (card.getX() + kHighlightInset, card.getY(), card.getWidth() - 2.0f * kHighlightInset, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (17.0f));
    g.drawText (title, (int) (card.getX() + kCardInset), (int) (card.getY() + kTitleTop), (int) (card.getWidth() - 2.0f * kCardInset),
                (int) kTitleHeight, juce::Justification::centredLeft, true);

    g.setColour (hoveredButton == cancelButton ? juce::Colours::white : kCancelText);
    g.setFont (makeUiFont (12.5f));
    g.drawText (cancelText, whole (getCancelButtonBounds()), juce::Justification::centred, true);

    if (hasConfirmButton())
        paintConfirmButton (g);
}

void HouseModal::paintConfirmButton (juce::Graphics& g) const
{
    const auto r = getConfirmButtonBounds();
    const bool hovered = hoveredButton == confirmButton;
    const auto accent = ThemeManager::instance().getAccentColour();
    // Hovering shows the accent colour itself. Otherwise the factor is 1 / 1.15, about 0.87, so a
    // channel of 200 becomes 173.
    const auto light = scaled (accent, 1.0f / (1.0f + (hovered ? 0.0f : kHoverLift)));
    const auto dark = scaled (accent, kDarkFactor);

    g.setGradientFill (juce::ColourGradient (light, 0.0f, r.getY(), dark, 0.0f, r.getY() + kButtonHeight, false));
    g.fillRoundedRectangle (r, kButtonRadius);

    g.setColour (kConfirmShine);
    g.fillRect (r.getX() + 5.0f, r.getY(), kConfirmWidth - 10.0f, 1.0f);

    g.setColour (scaled (accent, kOutlineFactor));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, kConfirmWidth - 1.0f, kButtonHeight - 1.0f, kButtonRadius, 0.8f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (13.0f));
    g.drawText (confirmText, whole (r), juce::Justification::centred, true);

    // The hint is drawn over the lower part of the button and shares its hover state, growing more
    // opaque with it.
    g.setColour (juce::Colours::white.withAlpha (hovered ? kHintAlphaHovered : kHintAlpha));
    g.setFont (makeUiFont (9.0f));
    g.drawText ("Enter", whole ({ r.getX(), r.getY() + kHintTop, kConfirmWidth, kHintHeight }), juce::Justification::centred, true);
}
