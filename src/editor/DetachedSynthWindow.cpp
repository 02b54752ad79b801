/*
 * Hosts a synth's component under a bar of three buttons, and supplies the desktop window such a
 * host can live in. The host borrows its content: it places and shows the component but never
 * deletes it. paint() lays out the bar and records each button's rectangle, which the mouse
 * handlers then test, so the buttons can be hit only after a first paint. Re-docking and pinning
 * are left to callbacks, while the space mode is written to the settings here. A timer watches the
 * UI scale and adjusts the surrounding window when the bar's height changes.
 */
#include "editor/DetachedSynthWindow.h"

#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
constexpr float kMinWidth = 220.0f;
constexpr int kMinScalePercent = 100;
constexpr int kMaxScalePercent = 200;
constexpr int kMinWindowHeight = 1;

const juce::Colour kWindowBackground (0xff0a0e1a);
const juce::Colour kHostFill (0xff0a0e18);
const juce::Colour kBarTop (0xff161d2b);
const juce::Colour kBarHighlight (0x14ffffff);
const juce::Colour kBarShadow (0x50000000);
const juce::Colour kButtonTopHover (0xe8101820);
const juce::Colour kButtonTop (0xe0080c14);
const juce::Colour kButtonBottom (0xf0040810);
const juce::Colour kButtonOutline (0xff475569);
const juce::Colour kLabelIdle (0xff94a3b8);
const juce::Colour kHintText (0xff64748b);

// Shades of the accent colour for an active button's gradient and outline.
constexpr float kActiveTopShade = 0.8695652f;
constexpr float kActiveBottomShade = 0.6666667f;

int currentScalePercent()
{
    // A stored value outside the range is pulled to its end: 80 counts as 100 and 250 as 200.
    return juce::jlimit (kMinScalePercent, kMaxScalePercent, UserSettings::instance().getUiScalePercent());
}

juce::Colour shaded (juce::Colour colour, float factor)
{
    return juce::Colour::fromFloatRGBA (colour.getFloatRed() * factor, colour.getFloatGreen() * factor,
                                        colour.getFloatBlue() * factor, colour.getFloatAlpha());
}
} // namespace

int floatHostMinWidth()
{
    return juce::roundToInt (kMinWidth * currentUiScaleFactor());
}

std::unique_ptr<FloatContentHost> makeFloatContentHost()
{
    return std::make_unique<FloatContentHost>();
}

//==================================================================================================
FloatContentHost::FloatContentHost() : scalePercent (currentScalePercent())
{
    // scalePercent already holds the scale at construction, so the first tick resizes nothing
    // unless the scale has changed since.
    startTimer (kScaleCheckIntervalMs);
}

FloatContentHost::~FloatContentHost()
{
    // The parent check below leaves the content alone if it has meanwhile been moved into another
    // component.
    stopTimer();

    // The content belongs to someone else and outlives this host.
    if (auto* shown = content.getComponent(); shown != nullptr && shown->getParentComponent() == this)
        removeChildComponent (shown);
}

void FloatContentHost::setContent (juce::Component* component, bool fill)
{
    content = component;
    fillContent = fill;

    if (component != nullptr)
    {
        component->setVisible (true);
        addAndMakeVisible (component);
        // Called by hand because adding a child does not change the host's own size, so JUCE would
        // not lay it out. A null component skips all this and only empties the host.
        resized();
    }
}

void FloatContentHost::clearContent() noexcept
{
    // Only forgets the component, without taking it out of the child list; from here on resized()
    // and the destructor pass it over.
    content = nullptr;
    fillContent = false;
}

void FloatContentHost::resized()
{
    auto* shown = content.getComponent();

    if (shown == nullptr)
        return;

    const int bar = floatHostBarHeight();
    // Zero when the host is shorter than its bar, so that the content never gets a negative
    // height.
    const int free = juce::jmax (0, getHeight() - bar);

    if (fillContent)
    {
        shown->setBounds (0, bar, getWidth(), free);
        return;
    }

    const int w = shown->getWidth(), h = shown->getHeight();
    // Content that does not fill keeps its own size and is centred in the space below the bar: 400
    // wide in a 600 wide host gives x = 100, and 300 high in 400 free gives 50 below the bar.
    // Larger content is held at the left edge and right under the bar, so it is cut off at the
    // right and bottom and never covers the buttons.
    shown->setTopLeftPosition (juce::jmax (0, (getWidth() - w) / 2), bar + ((free - h) / 2 > 0 ? (free - h) / 2 : 0));
}

//==================================================================================================
void FloatContentHost::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const int bar = floatHostBarHeight();
    const float width = (float) getWidth();
    const auto& settings = UserSettings::instance();
    // Both modes are read afresh at every paint, so the labels follow a changed setting as soon as
    // something repaints the host.
    const bool pinned = settings.detachedSynthOnTop;
    const bool spaceForRoll = settings.synthSpaceLock;

    g.fillAll (kHostFill);
    g.setGradientFill (juce::ColourGradient (kBarTop, 0.0f, 0.0f, kHostFill, 0.0f, (float) bar, false));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), bar));
    g.setColour (kBarHighlight);
    g.fillRect (4.0f, 0.0f, width - 8.0f, 1.0f);
    g.setColour (kBarShadow);
    g.fillRect (0.0f, (float) bar - 1.0f, width, 1.0f);

    const float y = 6.0f * s, h = 20.0f * s;
    // The order of these three calls matters: the third button is placed from pinRect, which the
    // second call has just written. At scale 1 RE-DOCK spans 6..64, AUTO 68..118 or PINNED
    // 68..126, and the space button begins 4 further on, at 122 or 130.
    drawBarButton (g, { 6.0f * s, y, 58.0f * s, h }, "RE-DOCK", false, hoverRedock, pressedRedock, redockRect);
    drawBarButton (g, { 68.0f * s, y, (pinned ? 58.0f : 50.0f) * s, h }, pinned ? "PINNED" : "AUTO", pinned, hoverPin, pressedPin, pinRect);
    drawBarButton (g, { pinRect.getRight() + 4.0f * s, y, 92.0f * s, h }, spaceForRoll ? "SPACE: ROLL" : "SPACE: SYNTH", spaceForRoll,
                   hoverSpace, pressedSpace, spaceRect);

    // The hint takes what is left of the bar. At scale 1 and the minimum width of 220 it would
    // start at 222 or 230, so its width is clamped to zero and no text shows.
    const float hintX = spaceRect.getRight() + 8.0f * s;
    g.setColour (kHintText);
    g.setFont (makeUiFont (10.0f));
    g.drawText (pinned ? "Stays above all windows" : "Hover piano roll to hide, hover away to show",
                juce::Rectangle<int> ((int) hintX, (int) (6.0f * s), juce::jmax (0, getWidth() - juce::roundToInt (6.0f * s) - (int) hintX),
                                      (int) (20.0f * s)),
                juce::Justification::centredLeft, true);
}

void FloatContentHost::drawBarButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, bool active,
                                      bool hovered, bool pressed, juce::Rectangle<float>& hitRect)
{
    const float s = currentUiScaleFactor();
    // Stored before the pressed shift below, so that a press moves only the drawing and the
    // clickable area stays where it was.
    hitRect = area;

    if (pressed)
        area = area.translated (0.0f, s);

    const auto accent = ThemeManager::instance().getAccentColour();
    const float radius = 3.0f * s;

    if (active)
        g.setGradientFill (juce::ColourGradient (shaded (accent, kActiveTopShade), 0.0f, area.getY(),
                                                 shaded (accent, kActiveBottomShade), 0.0f, area.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (hovered ? kButtonTopHover : kButtonTop, 0.0f, area.getY(), kButtonBottom, 0.0f,
                                                 area.getBottom(), false));

    g.fillRoundedRectangle (area, radius);
    // An active button keeps its accent outline whether hovered or not. The cast picks the 0..255
    // overload of withAlpha; 0xe6 is about 90%.
    g.setColour (active ? shaded (accent, kActiveBottomShade) : hovered ? accent.withAlpha ((juce::uint8) 0xe6) : kButtonOutline);
    g.drawRoundedRectangle (area, radius, juce::jmax (0.8f, 0.8f * s));

    g.setColour (hovered || active ? juce::Colours::white : kLabelIdle);
    g.setFont (makeUiFontSemiBold (10.0f));
    g.drawText (label, area, juce::Justification::centred, false);
}

//==================================================================================================
void FloatContentHost::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.position;
    // Hovering reaches 2 pixels beyond each button, while pressing needs the exact rectangle. At
    // scale 1 the gaps are 4 wide, so neighbouring hover areas meet without overlapping: RE-DOCK
    // ends at 66, where the pin button's begins.
    const bool redock = redockRect.expanded (2.0f).contains (p);
    const bool pin = pinRect.expanded (2.0f).contains (p);
    const bool space = spaceRect.expanded (2.0f).contains (p);

    if (redock == hoverRedock && pin == hoverPin && space == hoverSpace)
        return;

    hoverRedock = redock;
    hoverPin = pin;
    hoverSpace = space;
    setMouseCursor (redock || pin || space ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void FloatContentHost::mouseExit (const juce::MouseEvent&)
{
    if (! (hoverRedock || hoverPin || hoverSpace))
        return;

    hoverRedock = hoverPin = hoverSpace = false;
    repaint();
}

void FloatContentHost::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;

    // At most one button is marked per press, and nothing is triggered yet: mouseUp acts only if
    // the release is over the same button, so dragging off cancels.
    if (redockRect.contains (p))
        pressedRedock = true;
    else if (pinRect.contains (p))
        pressedPin = true;
    else if (spaceRect.contains (p))
        pressedSpace = true;
    else
        return;

    repaint();
}

void FloatContentHost::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.position;

    if (pressedSpace && spaceRect.contains (p))
    {
        pressedSpace = false;
        auto& settings = UserSettings::instance();
        // Flips the stored mode first, so that onSpaceModeChanged already reads the new value. The
        // host is repainted after that callback, which therefore has to leave it alive.
        settings.setSynthSpaceLock (! settings.getSynthSpaceLock());

        if (onSpaceModeChanged)
            onSpaceModeChanged();

        repaint();
        return;
    }

    // The two callbacks below may delete this host: nothing may follow them.
    if (pressedRedock && redockRect.contains (p) && onRedock)
    {
        // Cleared before the call, since the host may be gone afterwards.
        pressedRedock = false;
        onRedock();
        return;
    }

    if (pressedPin && pinRect.contains (p) && onPinToggle)
    {
        pressedPin = false;
        onPinToggle();
        return;
    }

    // Reached when the release is off the pressed button or its callback is not set: the press is
    // dropped without effect.
    pressedRedock = pressedPin = pressedSpace = false;
    repaint();
}

void FloatContentHost::timerCallback()
{
    const int percent = currentScalePercent();

    if (percent == scalePercent)
        return;

    // The old height has to be worked out before scalePercent is overwritten.
    const int oldBar = floatHostBarHeightAtScale ((float) scalePercent / 100.0f);
    const int newBar = floatHostBarHeightAtScale ((float) percent / 100.0f);
    scalePercent = percent;

    auto* top = getTopLevelComponent();
    auto* window = dynamic_cast<juce::ResizableWindow*> (top);

    // Skipped while the host has no parent, when getTopLevelComponent() returns the host itself,
    // and for a full-screen window, whose size is not the host's to change.
    if (top != this && top != nullptr && ! (window != nullptr && window->isFullScreen()))
    {
        // Gives the window exactly the bar's growth, so the content area keeps its height: if the
        // bar goes from 32 to 48, a window 500 high becomes 516. The width is only ever raised to
        // the scaled minimum, not reduced.
        const int height = top->getHeight() + newBar - oldBar;
        top->setBounds (top->getX(), top->getY(), juce::jmax (top->getWidth(), floatHostMinWidth()),
                        height < 2 ? kMinWindowHeight : height);
    }

    // Needed even after setBounds: the bar's height can change while the host's size does not, as
    // in full screen, and then no layout would follow by itself.
    resized();
    repaint();
}

//==================================================================================================
DetachedSynthWindow::DetachedSynthWindow (const juce::String& name, std::function<void()> closeCallback)
    : juce::DocumentWindow (name + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 Glimmerode")), kWindowBackground,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      onClose (std::move (closeCallback))
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    // Applied once, at construction; a later change of the setting needs its own setAlwaysOnTop
    // call on the window.
    setAlwaysOnTop (UserSettings::instance().detachedSynthOnTop);
    setWantsKeyboardFocus (false);
}

DetachedSynthWindow::~DetachedSynthWindow()
{
    // The content is never the window's: let it go before the window's own teardown.
    clearContentComponent();
}

void DetachedSynthWindow::closeButtonPressed()
{
    // The window neither hides nor deletes itself; closing is entirely the callback's work, and
    // without one the button does nothing. Keep the call last, as the callback may destroy the
    // window.
    if (onClose)
        onClose();
}
