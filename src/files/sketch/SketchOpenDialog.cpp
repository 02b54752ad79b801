/*
 * Covers its parent with a dimmed backdrop and a card, and turns a click or a key into one number
 * passed to onResult. The layout is worked out afresh from the component's size and the UI scale;
 * painting and hit-testing share those rectangles, so what is drawn is also what can be clicked.
 * Mouse and keyboard both end in answer, where a flag lets the first choice through and drops
 * later ones. While it is open the card follows focus changes and listens for keys on its window,
 * and it has to leave both listener lists before it is destroyed.
 */
#include "files/sketch/SketchOpenDialog.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
    // Layout in unscaled pixels; every size is multiplied by the UI scale.
    constexpr float kCardWidth = 390.0f;
    constexpr float kRowsTop = 65.0f;
    constexpr float kRowPitch = 56.0f;
    constexpr float kRowHeight = 48.0f;
    // Three pitches of 56, so it includes the 8 pixels of gap after the last row: that row ends at
    // 65 + 112 + 48 = 225, and the space for Cancel starts at 233. Has to grow along with
    // kNumRows.
    constexpr float kRowsHeight = 168.0f;
    constexpr float kCancelGap = 4.0f;
    constexpr float kCancelWidth = 90.0f;
    constexpr float kCancelHeight = 30.0f;
    // 65 + 168 + 40 + 14 = 287. The last two terms have to hold the Cancel button and the hint,
    // which take 4 + 30 + 2 + 14 = 50 of the 54 pixels.
    constexpr float kCardHeight = kRowsTop + kRowsHeight + 40.0f + 14.0f;
    // The share of the spare height that goes above the card: of 600 spare pixels, 270 are above
    // it and 330 below.
    constexpr float kCardVerticalPlace = 0.45f;
    constexpr float kSideMargin = 18.0f;
    constexpr float kTitleTop = 14.0f, kTitleHeight = 24.0f;
    constexpr float kFileTop = 38.0f, kFileHeight = 17.0f;
    // The right inset comes off the row's full width while the text starts 14 pixels in, so the
    // margin left on the right is 22 - 14 = 8.
    constexpr float kRowTextInset = 14.0f, kRowTextRightInset = 22.0f;
    constexpr float kRowTitleTop = 7.0f, kRowTitleHeight = 18.0f;
    constexpr float kRowDescriptionTop = 25.0f, kRowDescriptionHeight = 15.0f;
    constexpr float kEnterRightInset = 12.0f;
    constexpr float kHintGap = 2.0f, kHintHeight = 14.0f;

    constexpr float kCardRadius = 6.0f;
    constexpr float kRowRadius = 5.0f;

    const juce::Colour kBackdrop (0xB8060A12);
    const juce::Colour kCardTop (0xF20E1220), kCardBottom (0xF2060A12), kCardOutline (0xFF334155);
    const juce::Colour kTopLine (0x12FFFFFF), kTopLineHovered (0x20FFFFFF);
    const juce::Colour kRowTop (0xE0080C14), kRowTopHovered (0xE8141C2C);
    const juce::Colour kRowBottom (0xF0040810), kRowBottomHovered (0xF00A1120);
    const juce::Colour kRowOutline (0xFF475569);
    const juce::Colour kRowTitle (0xFFE2E8F0), kRowDescription (0xFF7C8A9C), kRowDescriptionHovered (0xFFA8B6C8);
    const juce::Colour kHint (0xFF64748B), kHintHovered (0xFF94A3B8);
    // Typed as uint8 so that withAlpha reads it on the 0 to 255 scale and not as a fraction: 0xD9
    // is 217, about 85 percent opaque.
    constexpr juce::uint8 kHoveredOutlineAlpha = 0xD9;

    struct RowText
    {
        const char* title;
        const char* description;
    };

    // The order is tied to Choice: choiceForClick answers the row index plus 1, so the rows must
    // stay in the order everything, midiOnly, synthOnly. The escapes are the UTF-8 bytes of a
    // dash, which is why paintRow reads the descriptions with fromUTF8.
    const RowText kRows[SketchOpenDialog::kNumRows] = {
        { "Everything", "Notes, expression, and the sketch's synth" },
        { "MIDI only", "Notes and expression \xe2\x80\x94 keeps your current synth" },
        { "Synth only", "Synth and its settings \xe2\x80\x94 keeps your current notes" },
    };

    // Asked for on every use and never stored, so bounds and hit-testing follow a change of scale.
    float uiScale() { return currentUiScaleFactor(); }

    // The casts drop the fraction, so a box at 18.9 starts at 18.
    juce::Rectangle<int> textBox (juce::Rectangle<float> r)
    {
        return { (int) r.getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight() };
    }
}

SketchOpenDialog::SketchOpenDialog (const juce::String& nameOfSketch)
    : sketchName (nameOfSketch)
{
    // Without this, grabKeyboardFocus in globalFocusChanged could not bring the focus to the card.
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

SketchOpenDialog::~SketchOpenDialog()
{
    // The window and the desktop hold plain pointers to this object, so both have to let go of it
    // here.
    stopListeningToWindow();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void SketchOpenDialog::stopListeningToWindow()
{
    // The SafePointer turns null when the window is deleted first; there is then nothing to
    // unregister from.
    if (listenedWindow != nullptr)
        listenedWindow->removeKeyListener (this);
    listenedWindow = nullptr;
}

void SketchOpenDialog::parentHierarchyChanged()
{
    // A component without a parent is its own top-level component, so the parent is tested first.
    // A card taken out of the editor thus gets null here and stops listening to its old window.
    auto* window = getParentComponent() != nullptr ? getTopLevelComponent() : nullptr;
    // Runs for a change anywhere up the parent chain; when the window is still the same, the
    // registration stays as it is.
    if (window == listenedWindow.getComponent())
        return;

    stopListeningToWindow();
    if (window != nullptr && window != this)
    {
        window->addKeyListener (this);
        listenedWindow = window;
    }
}

bool SketchOpenDialog::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys the card answers itself never get here: it consumes every key it is sent.
    return ! answered && isShowing() && keyPressed (key);
}

// Taking the focus brings another notification, this time with the card as the focused component,
// and the focused == this test ends the exchange there. Once answered, the card no longer pulls
// the focus back from whatever receives it next.
void SketchOpenDialog::globalFocusChanged (juce::Component* focused)
{
    // Only a component of the card's own window: focus that left for another window (or
    // another application) stays there.
    if (answered || focused == nullptr || focused == this || ! isShowing()
        || focused->getTopLevelComponent() != getTopLevelComponent())
        return;

    grabKeyboardFocus();
}

juce::Rectangle<float> SketchOpenDialog::getCardBounds() const
{
    const float s = uiScale();
    const float w = (float) getWidth(), h = (float) getHeight();
    return { (w - kCardWidth * s) * 0.5f, (h - kCardHeight * s) * kCardVerticalPlace, kCardWidth * s, kCardHeight * s };
}

juce::Rectangle<float> SketchOpenDialog::getCancelBounds() const
{
    const float s = uiScale();
    const auto card = getCardBounds();
    return { card.getX() + (card.getWidth() - kCancelWidth * s) * 0.5f, card.getY() + (kRowsTop + kRowsHeight + kCancelGap) * s,
             kCancelWidth * s, kCancelHeight * s };
}

juce::Rectangle<float> SketchOpenDialog::getHintBounds() const
{
    const float s = uiScale();
    const auto card = getCardBounds();
    const auto cancelBounds = getCancelBounds();
    return { card.getX() + kSideMargin * s, cancelBounds.getBottom() + kHintGap * s, card.getWidth() - 2.0f * kSideMargin * s, kHintHeight * s };
}

juce::Rectangle<float> SketchOpenDialog::getRowBounds (int row) const
{
    const float s = uiScale();
    const auto card = getCardBounds();
    // At scale 1.5, row 1 starts (65 + 56) * 1.5 = 181.5 pixels below the card's top.
    return { card.getX() + kSideMargin * s, card.getY() + kRowsTop * s + kRowPitch * s * (float) row,
             card.getWidth() - 2.0f * kSideMargin * s, kRowHeight * s };
}

int SketchOpenDialog::hoverIndexAt (juce::Point<float> position) const
{
    for (int row = 0; row < kNumRows; ++row)
        if (getRowBounds (row).contains (position))
            return row;
    if (getCancelBounds().contains (position))
        return kCancelHover;
    return kNoHover;
}

int SketchOpenDialog::choiceForClick (juce::Point<float> position) const
{
    const int index = hoverIndexAt (position);
    // kCancelHover is 3, the same as kNumRows, so the upper bound keeps Cancel from being answered
    // as choice 4. Row 2 gives 3, synthOnly.
    if (index >= 0 && index < kNumRows)
        return index + 1;
    if (index == kCancelHover || ! getCardBounds().contains (position))
        return cancel;
    // The card's empty space answers nothing. This must stay negative, because cancel is 0 and
    // mouseDown passes on everything from 0 up.
    return -1;
}

void SketchOpenDialog::answer (int choice)
{
    if (answered)
        return;
    // Set before the callback, so that a second answer arriving while onResult runs returns at
    // once.
    answered = true;
    if (onResult)
        onResult (choice);
}

void SketchOpenDialog::mouseMove (const juce::MouseEvent& event)
{
    const int index = hoverIndexAt (event.position);
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    // Cancel is index 3 and gets the hand as well; the backdrop keeps the normal cursor although a
    // click there cancels.
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void SketchOpenDialog::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex == kNoHover)
        return;
    hoverIndex = kNoHover;
    repaint();
}

void SketchOpenDialog::mouseDown (const juce::MouseEvent& event)
{
    const int choice = choiceForClick (event.position);
    if (choice >= 0)
        answer (choice);
}

bool SketchOpenDialog::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Shift+Enter or Ctrl+Escape therefore answers nothing, but is still consumed below.
    const bool plain = ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown());

    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
        answer (cancel);
    else if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
        answer (everything);

    // The card is modal: no key reaches the roll behind it.
    return true;
}

void SketchOpenDialog::paint (juce::Graphics& g)
{
    const float s = uiScale();
    // The colour's alpha is 0xB8, 184 of 255, so the editor shows through dimmed.
    g.fillAll (kBackdrop);

    const auto card = getCardBounds();
    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, card.getY(), kCardBottom, 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, kCardRadius);
    g.setColour (kCardOutline);
    // The stroke is centred on its path; moving the path in by half a pixel keeps the 1 pixel line
    // inside the card.
    g.drawRoundedRectangle (card.reduced (0.5f), kCardRadius, 1.0f);
    g.setColour (kTopLine);
    g.drawHorizontalLine ((int) card.getY(), card.getX() + 6.0f, card.getRight() - 6.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (19.0f));
    g.drawText ("Open Sketch", textBox ({ card.getX() + kSideMargin * s, card.getY() + kTitleTop * s,
                                          card.getWidth() - 2.0f * kSideMargin * s, kTitleHeight * s }),
                juce::Justification::centredLeft, true);

    g.setColour (ThemeManager::instance().getAccentColour());
    g.setFont (makeUiFont (12.5f));
    // The extension is added here, so the constructor expects the name without it. A name too long
    // for the box ends in an ellipsis.
    g.drawText (sketchName + ".gl", textBox ({ card.getX() + kSideMargin * s, card.getY() + kFileTop * s,
                                               card.getWidth() - 2.0f * kSideMargin * s, kFileHeight * s }),
                juce::Justification::centredLeft, true);

    for (int row = 0; row < kNumRows; ++row)
        paintRow (g, row, s);

    g.setColour (hoverIndex == kCancelHover ? juce::Colours::white : kHint);
    g.setFont (makeUiFont (12.5f));
    g.drawText ("Cancel", textBox (getCancelBounds()), juce::Justification::centred, true);

    // A click on the dimmed area cancels too; without this line the card would just vanish.
    g.setColour (kHint);
    g.setFont (makeUiFont (10.0f));
    g.drawText (kCancelHint, textBox (getHintBounds()), juce::Justification::centred, true);
}

void SketchOpenDialog::paintRow (juce::Graphics& g, int row, float s) const
{
    const bool hovered = row == hoverIndex;
    const auto r = getRowBounds (row);

    g.setGradientFill (juce::ColourGradient (hovered ? kRowTopHovered : kRowTop, 0.0f, r.getY(),
                                             hovered ? kRowBottomHovered : kRowBottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, kRowRadius);
    if (hovered)
    {
        g.setColour (ThemeManager::instance().getAccentColour().withAlpha (kHoveredOutlineAlpha));
        g.drawRoundedRectangle (r.reduced (0.5f), kRowRadius, 1.2f);
    }
    else
    {
        g.setColour (kRowOutline);
        g.drawRoundedRectangle (r.reduced (0.5f), kRowRadius, 0.8f);
    }
    g.setColour (hovered ? kTopLineHovered : kTopLine);
    // Inset by 5 pixels, the row's corner radius, so the line stays on the straight part of the
    // top edge.
    g.drawHorizontalLine ((int) r.getY(), r.getX() + 5.0f, r.getRight() - 5.0f);

    g.setColour (hovered ? juce::Colours::white : kRowTitle);
    g.setFont (makeUiFontSemiBold (14.0f));
    g.drawText (kRows[row].title, textBox ({ r.getX() + kRowTextInset * s, r.getY() + kRowTitleTop * s,
                                             r.getWidth() - kRowTextRightInset * s, kRowTitleHeight * s }),
                juce::Justification::centredLeft, true);

    g.setColour (hovered ? kRowDescriptionHovered : kRowDescription);
    g.setFont (makeUiFont (11.0f));
    g.drawText (juce::String::fromUTF8 (kRows[row].description),
                textBox ({ r.getX() + kRowTextInset * s, r.getY() + kRowDescriptionTop * s,
                           r.getWidth() - kRowTextRightInset * s, kRowDescriptionHeight * s }),
                juce::Justification::centredLeft, true);

    // The label belongs to the row that keyPressed answers for a plain Enter; the two have to
    // change together.
    if (row == 0)
    {
        g.setColour (hovered ? kHintHovered : kHint);
        g.setFont (makeUiFont (10.0f));
        g.drawText ("Enter", textBox ({ r.getX(), r.getY(), r.getWidth() - kEnterRightInset * s, r.getHeight() }),
                    juce::Justification::centredRight, true);
    }
}
