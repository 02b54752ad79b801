/*
 * Draws a card that frames one of two instrument pages, and turns mouse input on its header into
 * callbacks, moves and resizes. The card's place is worked out on demand by cardBounds() from the
 * shell's size, the UI scale and the dragged size and offset. resized() then places the header
 * controls, the pages and the lent controls, and both painting and hit tests read the bounds it
 * stored. A change of size, offset, page or floating state therefore needs resized() and then
 * repaint(). While floating, a placeholder with a re-dock button takes the card's place.
 */
#include "instrumentpanels/BuiltInSynthShell.h"

#include "hosting/panels/FloatHostBarHeight.h"
#include "instrumentpanels/BuiltInPanelPainting.h"
#include "instrumentpanels/BuiltInSamplerPanel.h"
#include "instrumentpanels/BuiltInSynthPanel.h"
#include "settings/UserSettings.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
// Colours are written as 0xAARRGGBB. A low first byte gives a tint instead of a solid fill:
// 0x14FFFFFF is white at 20/255, about 8 %, so whatever lies below shows through.
const juce::Colour kShellFill (0xFF080B14);
const juce::Colour kCardShadow (0x90000000);
const juce::Colour kCardTop (0xFF161D2B), kCardBottom (0xFF0A0E18);
const juce::Colour kCardOutline (0xFF334155);
const juce::Colour kCardHighlight (0x14FFFFFF);
const juce::Colour kCardDivider (0x50000000);
const juce::Colour kTitleColour (0xFFE2E8F0);
const juce::Colour kButtonHoverFill (0xFF1D2838);
const juce::Colour kGlyphResting (0xFF94A3B8);
const juce::Colour kCloseHoverFill (0xD9D92626);
const juce::Colour kPillOffFill (0x10FFFFFF), kPillOffOutline (0x2AFFFFFF), kPillOffText (0xFFB8C4D6);
const juce::Colour kGripHoverFill (0x2EFFFFFF), kGripRestingFill (0x14FFFFFF);
const juce::Colour kGripHoverLines (0xC0FFFFFF), kGripRestingLines (0x60FFFFFF);
const juce::Colour kFloatingCardFill (0xF20D1322);
const juce::Colour kFloatingText (0xFFC4D0E2);
const juce::Colour kRedockFill (0x14FFFFFF), kRedockOutline (0x2EFFFFFF);
const juce::Colour kLentPressed (0xFF24334A), kLentHover (0xFF1D2838), kLentResting (0x14FFFFFF);
const juce::Colour kLentOutlineHover (0xFF64748B), kLentOutlineResting (0xFF334155);
const juce::Colour kLentTextResting (0xFFB8C4D6);

// Lengths from here on are unscaled and get multiplied by uiScale() where they are used. The card
// offset limit is the exception: it is compared with pixel offsets as it stands.
constexpr float kDefaultCardWidth = 1004.0f, kDefaultCardHeight = 816.0f;
constexpr float kDefaultCardMargin = 24.0f;
constexpr float kMinCardWidth = 640.0f, kMinCardHeight = 420.0f;
// cardBounds() and mouseDrag() also use 8 x the scale, which is this margin on both sides. Change
// the three together, or the size limits and the position limits stop agreeing.
constexpr float kShellMargin = 4.0f;
constexpr float kMaxCardOffset = 4000.0f;
constexpr float kGripSize = 22.0f;
constexpr float kTitleFontHeight = 13.0f;
constexpr float kPillFontHeight = 9.0f;
constexpr float kButtonHeight = 20.0f, kButtonWidth = 30.0f;
constexpr float kLentFontHeight = 11.0f;
const char* const kSpaceRollLabel = "SPACE: ROLL";
const char* const kSpaceSynthLabel = "SPACE: SYNTH";
const char* const kPopOutIcon = "M14 4h6v6 M20 4l-8 8 M17 14v6H4V7h6";

float uiScale() { return currentUiScaleFactor(); }
// Rounds to whole pixels so that header slots and insets don't land between them. At a scale of
// 1.25, 5 becomes 6.25 and then 6, while 22 becomes 27.5 and then 28.
float roundedScaled (float v) { return (float) std::lround (v * uiScale()); }
} // namespace

float spacePillSize()
{
    const auto s = uiScale();
    const auto font = makeDisplayFontSemiBold (kPillFontHeight);
    // Both labels are measured, not just the one showing, so the pill keeps its width when the
    // mode is toggled and the controls to its left don't shift.
    const auto text = juce::jmax (font.getStringWidthFloat (kSpaceRollLabel), font.getStringWidthFloat (kSpaceSynthLabel));
    return juce::jmax (text + 16.0f * s, 92.0f * s);
}

float shellHeaderRightWidth()
{
    // The 80 is the sum of what placeHeaderButtons() sets out from the card's right edge: 8
    // margin, 30 close button, 4 gap, 30 pop-out button and 8 gap before the pill. A change there
    // has to be carried over here, because layoutHeaderSlots() keeps the lent controls out of this
    // width.
    return spacePillSize() + 80.0f * uiScale();
}

//==================================================================================================
juce::Font BuiltInSynthShell::ShellPillLnF::getTextButtonFont (juce::TextButton&, int)
{
    // Ignores the button's height, so all text buttons with this look share one font size.
    // drawButtonText() sets the same font itself, and the two must stay equal for measured and
    // drawn text to match.
    return makeUiFontSemiBold (kLentFontHeight);
}

void BuiltInSynthShell::ShellPillLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                            bool isMouseOverButton, bool isButtonDown)
{
    // Half a pixel is taken off each side so that the 1 px outline is centred inside the button's
    // edge and isn't cut off by its bounds.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto corner = 4.0f * uiScale();
    g.setColour (isButtonDown ? kLentPressed : isMouseOverButton ? kLentHover : kLentResting);
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (isMouseOverButton ? kLentOutlineHover : kLentOutlineResting);
    g.drawRoundedRectangle (bounds, corner, 1.0f);
}

void BuiltInSynthShell::ShellPillLnF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton, bool)
{
    g.setFont (makeUiFontSemiBold (kLentFontHeight));
    // A toggled button keeps its white text without the pointer over it. That is its only sign of
    // being on, since the background depends on hover and press alone.
    g.setColour (isMouseOverButton || button.getToggleState() ? juce::Colours::white : kLentTextResting);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

//==================================================================================================
BuiltInSynthShell::BuiltInSynthShell (BuiltInSynthPanel& synth, BuiltInSamplerPanel& sampler)
    : synthPanel (&synth), samplerPanel (&sampler)
{
    // addChildComponent() doesn't switch visibility on. The pages stay hidden until pageChosen is
    // set and resized() picks one of them.
    addChildComponent (synthPanel);
    addChildComponent (samplerPanel);
}

BuiltInSynthShell::~BuiltInSynthShell()
{
    // A control still lent when the shell goes must not keep pointing at the shell's look.
    for (size_t i = 0; i < lentControls.size(); ++i)
        if (lentControls[i] != nullptr && &lentControls[i]->getLookAndFeel() == &pillLookAndFeel)
            lentControls[i]->setLookAndFeel (savedLooks[i]);

    setLookAndFeel (nullptr);
    // Drops whatever the callbacks captured, so nothing can be called back through them during the
    // rest of the teardown.
    onPopOut = onClose = onRedock = onSpaceModeChanged = nullptr;
}

juce::Component& BuiltInSynthShell::getSelectedPanel() const noexcept
{
    if (page == samplerPage)
        return *samplerPanel;
    return *synthPanel;
}

juce::String BuiltInSynthShell::pageTitle() const
{
    return page == samplerPage ? "Glimmerode Sampler" : "Glimmerode Synth";
}

void BuiltInSynthShell::showSynthPage()
{
    // The page is only recorded here; resized() does the actual showing and hiding. pageChosen has
    // to be set before showPages(), or both panels would stay hidden.
    page = synthPage;
    pageChosen = true;
    showPages();
}

void BuiltInSynthShell::showSamplerPage()
{
    page = samplerPage;
    pageChosen = true;
    showPages();
}

void BuiltInSynthShell::showPages()
{
    // resized() is called directly because setVisible() causes no layout when the shell's size is
    // unchanged. While floating, it returns before it touches the panels, so a page change then
    // shows only in the placeholder's title.
    setVisible (true);
    resized();
    repaint();
}

void BuiltInSynthShell::setFloating (bool shouldFloat)
{
    // Must be set before resized() below, which uses it to decide whether the panels and lent
    // controls are laid out at all.
    floating = shouldFloat;

    if (floating)
    {
        // A panel that has already moved to another parent is left alone; hiding it here would
        // blank the window that now shows it. The casts give the two panel types one common type
        // for the list.
        for (juce::Component* panel : { (juce::Component*) synthPanel, (juce::Component*) samplerPanel })
            if (panel->getParentComponent() == this)
                panel->setVisible (false);
    }
    else
    {
        // Adding a child takes it away from its previous parent, so this brings a page back from
        // the floating window. Which of the two becomes visible is left to resized() below.
        addChildComponent (synthPanel);
        addChildComponent (samplerPanel);
    }

    for (auto* control : lentControls)
        if (control != nullptr)
            control->setVisible (! floating);

    resized();
    repaint();
}

//==================================================================================================
juce::Rectangle<float> BuiltInSynthShell::cardBounds() const noexcept
{
    const auto s = uiScale();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // An unsized card leaves a wider margin than the 4 s the clamps allow a resized one.
    const auto defaultWidth = juce::jmin (kDefaultCardWidth * s, w - kDefaultCardMargin * s);
    const auto defaultHeight = juce::jmin (kDefaultCardHeight * s, h - kDefaultCardMargin * s);
    // A cardWidth of 0 means that the user hasn't resized the card yet. The lower limit is itself
    // capped at the available width, because jlimit() needs its lower bound not to exceed the
    // upper one. At a scale of 1, a shell 600 wide gives 592 for both bounds, and the card is 592
    // wide despite the 640 minimum.
    const auto width = juce::jlimit (juce::jmin (kMinCardWidth * s, w - 8.0f * s), w - 8.0f * s,
                                     cardWidth > 0.0f ? cardWidth : defaultWidth);
    const auto height = juce::jlimit (juce::jmin (kMinCardHeight * s, h - 8.0f * s), h - 8.0f * s,
                                      cardHeight > 0.0f ? cardHeight : defaultHeight);
    const auto margin = kShellMargin * s;
    // The offset is measured from the centred position, so the card stays centred as the shell
    // changes size until it is dragged. The limits apply to the result and not to the stored
    // offset. The inner jmax() keeps the upper bound from falling below the margin when the card
    // fills the shell.
    const auto x = juce::jlimit (margin, juce::jmax (w - width - margin, margin), (w - width) * 0.5f + cardOffsetX);
    const auto y = juce::jlimit (margin, juce::jmax (h - height - margin, margin), (h - height) * 0.5f + cardOffsetY);
    return { x, y, width, height };
}

juce::Rectangle<float> BuiltInSynthShell::resizeGripBounds() const noexcept
{
    const auto card = cardBounds();
    const auto size = kGripSize * uiScale();
    return { card.getRight() - size, card.getBottom() - size, size, size };
}

void BuiltInSynthShell::resized()
{
    const auto s = uiScale();
    const auto card = cardBounds();
    // Done before the floating check, as is the re-dock button, so both sets of bounds are current
    // whichever state is painted next.
    placeHeaderButtons (card);

    const auto redockFont = makeUiFont (11.5f);
    // paintFloating() builds the same 320 x 110 rectangle, and its button text uses the same 11.5
    // font. Keep them equal, or the button moves off its placeholder or its label no longer fits.
    const juce::Rectangle<float> placeholder = juce::Rectangle<float> (320.0f * s, 110.0f * s).withCentre (getLocalBounds().toFloat().getCentre());
    const auto redockWidth = juce::jmax (redockFont.getStringWidthFloat ("Re-dock") + 24.0f * s, 88.0f * s);
    redockBounds = { placeholder.getCentreX() - redockWidth * 0.5f, placeholder.getBottom() - 14.0f * s - 26.0f * s, redockWidth, 26.0f * s };

    // The panels may belong to another window now, so their bounds and visibility must not be
    // touched from here.
    if (floating)
        return;

    const auto bar = (float) floatHostBarHeight();
    const auto inset = roundedScaled (5.0f);
    // The page fills the card below the header bar, with the inset left free at the sides and the
    // bottom. That strip of shell around the page also leaves part of the resize grip uncovered by
    // the panel.
    const auto panelArea = juce::Rectangle<float> (card.getX() + inset, card.getY() + bar, card.getWidth() - 2.0f * inset,
                                                   card.getHeight() - inset - bar).toNearestInt();
    // Both panels get the bounds, including the hidden one, so switching pages needs no other
    // size.
    synthPanel->setBounds (panelArea);
    samplerPanel->setBounds (panelArea);
    synthPanel->setVisible (pageChosen && page == synthPage);
    samplerPanel->setVisible (pageChosen && page == samplerPage);
    layoutHeaderSlots (card);
}

void BuiltInSynthShell::placeHeaderButtons (juce::Rectangle<float> card)
{
    const auto s = uiScale();
    const auto bar = (float) floatHostBarHeight();
    // Works from the card's right edge inwards, each control placed from the one before. With a
    // scale of 1 and a right edge at 1000, the close button spans 962 to 992, the pop-out button
    // 928 to 958, and the pill ends at 920.
    const auto top = card.getY() + (bar - kButtonHeight * s) * 0.5f;
    closeBounds = { card.getRight() - 8.0f * s - kButtonWidth * s, top, kButtonWidth * s, kButtonHeight * s };
    popOutBounds = closeBounds.withX (closeBounds.getX() - 4.0f * s - kButtonWidth * s);
    const auto pill = spacePillSize();
    spacePillBounds = { popOutBounds.getX() - 8.0f * s - pill, top, pill, kButtonHeight * s };
}

void BuiltInSynthShell::layoutHeaderSlots (juce::Rectangle<float> card)
{
    bool any = false;
    for (auto* control : lentControls)
        any = any || control != nullptr;
    if (! any)
        return;

    const auto s = uiScale();
    const auto slotHeight = roundedScaled (22.0f);
    const auto gap = roundedScaled (4.0f);
    // At a scale of 1 the slots are 22, 168, 22 and 68 wide, which with three gaps of 4 makes a
    // group of 292. The second slot is the only one that gives way when space is short.
    float widths[numHeaderSlots] = { slotHeight, roundedScaled (168.0f), slotHeight, roundedScaled (68.0f) };

    // The 28 covers the title's 14 left inset in paintDocked() and the same again as a gap after
    // the text.
    const auto titleWidth = makeUiFontSemiBold (kTitleFontHeight).getStringWidthFloat (pageTitle()) + 28.0f * s;
    const auto rightSide = shellHeaderRightWidth();
    // Captures the widths by reference, so calls made after the second slot has shrunk return the
    // smaller total.
    auto groupWidth = [&widths, gap] { return widths[0] + widths[1] + widths[2] + widths[3] + 3.0f * gap; };
    const auto room = card.getWidth() - titleWidth - rightSide - 16.0f * s;
    // Takes the whole shortfall from the second slot, but not below 90. With a group of 292 and
    // room for 260, the shortfall is 32 and the slot goes from 168 to 136.
    if (groupWidth() > room)
        widths[1] = juce::jmax (roundedScaled (90.0f), widths[1] - (groupWidth() - room));

    auto x = card.getCentreX() - groupWidth() * 0.5f;
    // The group is centred first, then pushed left to clear the pill and buttons, then right to
    // clear the title. The last clamp wins, so the title keeps its space if both can't be met.
    x = juce::jmin (x, card.getRight() - rightSide - groupWidth());
    x = juce::jmax (x, card.getX() + titleWidth);
    const auto y = card.getY() + (roundedScaled (32.0f) - slotHeight) * 0.5f;

    for (int i = 0; i < numHeaderSlots; ++i)
    {
        if (auto* control = lentControls[(size_t) i])
            control->setBounds (juce::Rectangle<float> (x, y, widths[i], slotHeight).toNearestInt());
        // Advances for an empty slot too, so the other controls keep their places whichever ones
        // are lent.
        x += widths[i] + gap;
    }
}

//==================================================================================================
void BuiltInSynthShell::paint (juce::Graphics& g)
{
    g.fillAll (kShellFill);
    if (floating)
        paintFloating (g);
    else
        paintDocked (g);
}

void BuiltInSynthShell::paintDocked (juce::Graphics& g)
{
    const auto s = uiScale();
    const auto card = cardBounds();
    const auto bar = (float) floatHostBarHeight();
    const auto corner = 8.0f * s;

    juce::Path body;
    body.addRoundedRectangle (card, corner);
    juce::DropShadow (kCardShadow, (int) roundedScaled (20.0f), { 0, (int) roundedScaled (7.0f) }).drawForPath (g, body);
    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, card.getY(), kCardBottom, 0.0f, card.getBottom(), false));
    g.fillPath (body);
    g.setColour (kCardOutline);
    g.drawRoundedRectangle (card.reduced (0.5f), corner, 1.0f);
    g.setColour (kCardHighlight);
    // Starts and ends 8 in from the sides, the same as the corner radius, so the highlight stays
    // on the straight part of the top edge.
    g.fillRect (card.getX() + 8.0f * s, card.getY(), card.getWidth() - 16.0f * s, 1.0f);
    g.setColour (kCardDivider);
    g.fillRect (card.getX(), card.getY() + bar, card.getWidth(), 1.0f);

    g.setColour (kTitleColour);
    g.setFont (makeUiFontSemiBold (kTitleFontHeight));
    const auto titleLeft = card.getX() + 14.0f * s;
    // The title may run up to 24 before the pill and is shortened with an ellipsis beyond that.
    // The floor of 40 keeps the width positive on a very narrow card.
    const auto titleWidth = juce::jmax (40.0f, spacePillBounds.getX() - 24.0f * s - titleLeft);
    g.drawText (pageTitle(), juce::Rectangle<float> (titleLeft, card.getY(), titleWidth, bar), juce::Justification::centredLeft, true);

    // Read from the settings on each paint instead of being cached, so a change made elsewhere
    // shows as soon as the shell repaints.
    const bool lock = UserSettings::instance().getSynthSpaceLock();
    const auto accent = ThemeManager::instance().getAccentColour();
    g.setColour (lock ? accent.withAlpha ((juce::uint8) 0x33) : kPillOffFill);
    g.fillRoundedRectangle (spacePillBounds, 4.0f * s);
    g.setColour (lock ? accent.withAlpha ((juce::uint8) 0xCC) : kPillOffOutline);
    g.drawRoundedRectangle (spacePillBounds, 4.0f * s, 1.0f);
    g.setColour (lock ? juce::Colours::white : kPillOffText);
    g.setFont (makeDisplayFontSemiBold (kPillFontHeight));
    g.drawText (lock ? kSpaceRollLabel : kSpaceSynthLabel, spacePillBounds, juce::Justification::centred, false);

    if (popOutHovered)
    {
        g.setColour (kButtonHoverFill);
        g.fillRoundedRectangle (popOutBounds, 4.0f * s);
    }
    const auto iconBox = juce::Rectangle<float> (14.0f * s, 14.0f * s).withCentre (popOutBounds.getCentre());
    // The scale cancels out in the stroke value: 1.25 x 24 / 14 is about 2.14 at any UI scale.
    drawSvgPathIcon (g, kPopOutIcon, iconBox, popOutHovered ? juce::Colours::white : kGlyphResting, 1.25f * s * 24.0f / iconBox.getWidth());

    if (closeHovered)
    {
        g.setColour (kCloseHoverFill);
        g.fillRoundedRectangle (closeBounds, 4.0f * s);
    }
    const auto c = closeBounds.getCentre();
    const auto half = 4.0f * s;
    g.setColour (closeHovered ? juce::Colours::white : kGlyphResting);
    g.drawLine (c.x - half, c.y - half, c.x + half, c.y + half, 1.4f * s);
    g.drawLine (c.x - half, c.y + half, c.x + half, c.y - half, 1.4f * s);

    const auto grip = resizeGripBounds();
    juce::Path triangle;
    triangle.addTriangle (grip.getRight(), grip.getY(), grip.getRight(), grip.getBottom(), grip.getX(), grip.getBottom());
    g.setColour (gripHovered ? kGripHoverFill : kGripRestingFill);
    g.fillPath (triangle);
    g.setColour (gripHovered ? kGripHoverLines : kGripRestingLines);
    for (int i = 0; i < 3; ++i)
    {
        // The three lines start 5, 9.5 and 14 from the corner, times the scale. All are less than
        // the grip's size of 22, so they stay inside the triangle and run parallel to its long
        // side.
        const auto d = (5.0f + 4.5f * (float) i) * s;
        g.drawLine (grip.getRight() - d, grip.getBottom(), grip.getRight(), grip.getBottom() - d, s);
    }
}

void BuiltInSynthShell::paintFloating (juce::Graphics& g)
{
    const auto s = uiScale();
    const auto placeholder = juce::Rectangle<float> (320.0f * s, 110.0f * s).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (kFloatingCardFill);
    g.fillRoundedRectangle (placeholder, 8.0f * s);
    g.setColour (kCardOutline);
    g.drawRoundedRectangle (placeholder, 8.0f * s, 1.0f);

    g.setColour (kFloatingText);
    g.setFont (makeUiFont (kTitleFontHeight));
    // The trimmed 38 at the bottom leaves room for the button, so the message is centred above it.
    g.drawText (pageTitle() + " is floating", placeholder.withTrimmedBottom (38.0f * s), juce::Justification::centred, false);

    // Hover is worked out from the last pointer position instead of a flag, so mouseExit() has to
    // move that position away to clear it.
    const bool hovered = redockBounds.contains (lastMouse);
    const auto accent = ThemeManager::instance().getAccentColour();
    g.setColour (hovered ? accent.withAlpha ((juce::uint8) 0x40) : kRedockFill);
    g.fillRoundedRectangle (redockBounds, 6.0f * s);
    g.setColour (hovered ? accent : kRedockOutline);
    g.drawRoundedRectangle (redockBounds, 6.0f * s, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFont (11.5f));
    g.drawText ("Re-dock", redockBounds, juce::Justification::centred, false);
}

//==================================================================================================
void BuiltInSynthShell::mouseMove (const juce::MouseEvent& e)
{
    lastMouse = e.position;
    auto shape = juce::MouseCursor::NormalCursor;

    if (floating)
    {
        if (redockBounds.contains (lastMouse))
            shape = juce::MouseCursor::PointingHandCursor;
    }
    else
    {
        const auto card = cardBounds();
        gripHovered = resizeGripBounds().contains (lastMouse);
        popOutHovered = popOutBounds.contains (lastMouse);
        closeHovered = closeBounds.contains (lastMouse);

        // The header strip is tested last because the buttons and the pill lie inside it; tested
        // earlier, it would give them the dragging cursor.
        if (gripHovered)
            shape = juce::MouseCursor::BottomRightCornerResizeCursor;
        else if (popOutHovered || closeHovered || spacePillBounds.contains (lastMouse))
            shape = juce::MouseCursor::PointingHandCursor;
        else if (card.withHeight ((float) floatHostBarHeight()).contains (lastMouse))
            shape = juce::MouseCursor::DraggingHandCursor;
    }

    setMouseCursor (shape);
    repaint();
}

// Also sent when the pointer moves onto the page inside the card: no header control is under it then.
void BuiltInSynthShell::mouseExit (const juce::MouseEvent&)
{
    // A point outside the shell, so that no bounds test against lastMouse can succeed.
    lastMouse = { -100.0f, -100.0f };
    gripHovered = popOutHovered = closeHovered = false;
    repaint();
}

void BuiltInSynthShell::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (floating)
    {
        // The floating state has its own single target. Returning here keeps the docked card's
        // bounds, which are still stored, from reacting to clicks.
        if (redockBounds.contains (p) && onRedock)
            onRedock();
        return;
    }

    // The buttons and the pill come before the header strip they sit in, otherwise pressing one
    // would start a move. Each returns at once, so dragMode stays dragNone and moving the mouse
    // afterwards does nothing.
    if (popOutBounds.contains (p))
    {
        if (onPopOut)
            onPopOut();
        return;
    }

    if (closeBounds.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }

    if (spacePillBounds.contains (p))
    {
        auto& settings = UserSettings::instance();
        // The setting is changed before the callback runs, so a listener that reads it gets the
        // new mode.
        settings.setSynthSpaceLock (! settings.getSynthSpaceLock());
        if (onSpaceModeChanged)
            onSpaceModeChanged();
        repaint();
        return;
    }

    const auto card = cardBounds();
    if (resizeGripBounds().contains (p))
    {
        dragMode = dragResize;
        // The drag keeps its starting point and starting card. mouseDrag() works from the total
        // distance each time, so clamping and rounding don't add up over many events.
        dragStartMouse = p;
        dragStartCard = card;
    }
    else if (card.withHeight ((float) floatHostBarHeight()).contains (p))
    {
        dragMode = dragMove;
        dragStartMouse = p;
        dragStartOffset = { cardOffsetX, cardOffsetY };
    }
}

void BuiltInSynthShell::mouseDrag (const juce::MouseEvent& e)
{
    const auto delta = e.position - dragStartMouse;

    if (dragMode == dragResize)
    {
        const auto s = uiScale();
        const auto w = (float) getWidth(), h = (float) getHeight();
        // Same limits as in cardBounds(). The result is stored in pixels with the scale already
        // included, and from then on replaces the default size.
        cardWidth = juce::jlimit (juce::jmin (kMinCardWidth * s, w - 8.0f * s), w - 8.0f * s, dragStartCard.getWidth() + delta.x);
        cardHeight = juce::jlimit (juce::jmin (kMinCardHeight * s, h - 8.0f * s), h - 8.0f * s, dragStartCard.getHeight() + delta.y);
        // The top-left corner stays where it was.
        cardOffsetX = dragStartCard.getX() - (w - cardWidth) * 0.5f;
        cardOffsetY = dragStartCard.getY() - (h - cardHeight) * 0.5f;
        // The pointer can leave the grip during the drag, so the cursor is set again here.
        setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    }
    else if (dragMode == dragMove)
    {
        // This is only a coarse bound on the stored value. cardBounds() keeps the card on screen,
        // and a shell that grows later lets the card move further towards its stored offset.
        cardOffsetX = juce::jlimit (-kMaxCardOffset, kMaxCardOffset, dragStartOffset.x + delta.x);
        cardOffsetY = juce::jlimit (-kMaxCardOffset, kMaxCardOffset, dragStartOffset.y + delta.y);
    }
    else
    {
        return;
    }

    // The shell's own size hasn't changed, so JUCE won't call this by itself; without it the page
    // and header controls would stay behind the card.
    resized();
    repaint();
}

void BuiltInSynthShell::mouseUp (const juce::MouseEvent&)
{
    dragMode = dragNone;
}

bool BuiltInSynthShell::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent component, so the helper's result must
    // be passed on unchanged.
    return handleBuiltInPanelKey (*this, key);
}
