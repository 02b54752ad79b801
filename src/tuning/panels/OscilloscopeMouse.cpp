// The Visualizer's mouse: tabs, pills, LEARN, sliders, orbit, picker, window drag and resize, the
// locked click-through, and the right button's menu.
#include "tuning/panels/Oscilloscope.h"

#include "theme/UiFonts.h"

namespace
{
// Radians of turn per pixel of pointer travel: a 100 pixel drag turns the view by 0.8 rad, about
// 46 degrees.
constexpr float kOrbitPerPixel = 0.008f;
// Just under a quarter turn (1.571 rad), so a drag cannot tip the view over the top or the bottom.
constexpr float kMaxPitch = 1.4f;
// The span has to stay equal to maximum minus minimum (4.0 - 0.15 = 3.85), because mouseDrag maps
// the fade slider as minimum plus span times fraction.
constexpr float kMinFadeSeconds = 0.15f, kMaxFadeSeconds = 4.0f, kFadeSpan = 3.85f;

enum ForwardKind { forwardDown, forwardDrag, forwardUp };

// Gives the index of the first cell under the pointer, so where cells overlap the lower index
// wins. A miss is -1, which is why callers test for >= 0.
template <size_t N>
int hitIndex (const std::array<juce::Rectangle<float>, N>& cells, juce::Point<float> at)
{
    for (size_t i = 0; i < N; ++i)
        if (! cells[i].isEmpty() && cells[i].contains (at))
            return (int) i;
    return -1;
}

// Not clamped: a pointer left of the cell gives a negative value and one past its right edge gives
// more than 1, so the callers or setters limit it. With x = 10 and width 200, a pointer at 60
// gives 0.25.
float fraction (float x, juce::Rectangle<float> r)
{
    return r.getWidth() > 0.0f ? (x - r.getX()) / r.getWidth() : 0.0f;
}
} // namespace

// Takes a ForwardKind as a plain int; anything other than down or drag is sent on as an up.
// Without a parent the event is dropped.
void Oscilloscope::forwardToRoll (const juce::MouseEvent& event, int kind)
{
    auto* roll = getParentComponent();
    if (roll == nullptr)
        return;
    // The parent reads positions in its own space, so the event has to be converted before its
    // handlers get it.
    const auto relayed = event.getEventRelativeTo (roll);
    if (kind == forwardDown)
        roll->mouseDown (relayed);
    else if (kind == forwardDrag)
        roll->mouseDrag (relayed);
    else
        roll->mouseUp (relayed);
}

void Oscilloscope::setControlsHidden (bool hidden)
{
    controlsHidden = hidden;
    // JUCE does not paint what lies behind an opaque component, so the flag has to be off for the
    // parent to show through while the controls are hidden.
    setOpaque (! hidden);
    setBufferedToImage (hidden);
    pickerOpen = false;
    repaint();
}

void Oscilloscope::applyPickedColour()
{
    customColour = juce::Colour::fromHSV (pickerHue, pickerSaturation, pickerBrightness, 1.0f);
    useCustomColour = true;
    // Dropping the image removes trails in the former colour; beginTrail makes a new one when it
    // finds it null.
    trailImage = {};
    repaint();
}

juce::PopupMenu Oscilloscope::buildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (menuLock, locked ? "Unlock" : "Lock");
    menu.addItem (menuControls, controlsHidden ? "Show Controls" : "Hide Controls");
    menu.addSeparator();
    menu.addItem (menuClose, "Close");
    return menu;
}

// Mouse presses reach this even while locked, because mouseDown handles the right button before it
// tests the lock. That makes the menu the way to unlock.
void Oscilloscope::handleMenuResult (int id)
{
    if (id == menuLock)
    {
        locked = ! locked;
        repaint();
    }
    else if (id == menuControls)
    {
        setControlsHidden (! controlsHidden);
    }
    else if (id == menuClose && onCloseRequested)
    {
        onCloseRequested();
    }
}

// Returns true when the press is used up. A press outside the picker closes it but returns false,
// so the same click still acts on whatever lies under it.
bool Oscilloscope::pressPicker (const juce::MouseEvent& event)
{
    const auto at = event.position;
    if (pickerSvBounds.contains (at))
    {
        // The flag has to be set first, since mouseDrag chooses its branch by it. Calling
        // mouseDrag at once lets a plain click pick a colour without any movement.
        draggingSv = true;
        mouseDrag (event);
        return true;
    }
    if (pickerHueBounds.contains (at))
    {
        draggingHue = true;
        mouseDrag (event);
        return true;
    }
    if (resetBounds.contains (at))
    {
        useCustomColour = false;
        pickerOpen = false;
        trailImage = {};
        repaint();
        return true;
    }
    // The swatch is left out because mouseDown toggles the picker there: closing it here would
    // make that toggle open it again.
    if (! getColourPickerBounds().contains (at) && ! swatchBounds.contains (at))
    {
        pickerOpen = false;
        repaint();
    }
    return false;
}

// Handles the controls of the current view only. False leaves the press to mouseDown, which turns
// it into a resize or a window drag.
bool Oscilloscope::pressViewControls (juce::Point<float> at)
{
    if (viewMode == xy)
    {
        if (const auto i = hitIndex (xySliderBounds, at); i >= 0)
        {
            // Remembering the index lets mouseDrag keep moving this slider after the pointer has
            // left its cell.
            draggedXySlider = i;
            setXySlider (i, fraction (at.x, xySliderBounds[(size_t) i]));
            repaint();
            return true;
        }
        return false;
    }

    if (viewMode == xyz)
    {
        if (const auto i = hitIndex (xyzSliderBounds, at); i >= 0)
        {
            draggedXyzSlider = i;
            setXyzSlider (i, fraction (at.x, xyzSliderBounds[(size_t) i]));
            repaint();
            return true;
        }
        if (plotBounds.contains (at))
        {
            // The angles at the press are kept so mouseDrag can work from a fixed start instead of
            // adding up small steps. The flag also pauses the automatic spin in prepareXyz.
            orbiting = true;
            orbitAnchorX = at.x;
            orbitAnchorY = at.y;
            orbitStartPitch = orbitPitch;
            orbitStartYaw = orbitYaw;
            return true;
        }
        return false;
    }

    if (viewMode == wave)
    {
        if (const auto i = hitIndex (sourcePillBounds, at); i >= 0)
        {
            frequencySource = i;
            repaint();
            return true;
        }
        // The division pills count only while their source is chosen, so a press on their bounds
        // does nothing under another source.
        if (frequencySource == snap)
            if (const auto i = hitIndex (snapPillBounds, at); i >= 0)
            {
                snapDivision = i;
                repaint();
                return true;
            }
        if (frequencySource == follow)
            if (const auto i = hitIndex (followPillBounds, at); i >= 0)
            {
                followHighest = i == 1;
                repaint();
                return true;
            }
    }
    return false;
}

// The order of the tests is the priority: menu, lock, hidden controls, picker, then the single
// controls. Resizing and window dragging come last and take what nothing else wanted.
void Oscilloscope::mouseDown (const juce::MouseEvent& event)
{
    const auto s = currentUiScaleFactor();
    const auto at = event.position;
    const auto grip = resizeGripBounds.expanded (4.0f * s);

    // Screen coordinates are used because the window may shift while it is resized, which would
    // move positions measured inside it.
    auto startResize = [&]
    {
        resizing = true;
        resizeStartScreenX = event.getScreenX();
        resizeStartScreenY = event.getScreenY();
        resizeStartBounds = getBounds();
    };
    auto startWindowDrag = [&]
    {
        draggingWindow = true;
        dragAnchorX = event.x;
        dragAnchorY = event.y;
    };

    if (event.mods.isRightButtonDown() || event.mods.isPopupMenu())
    {
        // The menu answers later, when the window may already be deleted; the safe pointer is null
        // by then. Id 0 means the menu was dismissed without a choice.
        juce::Component::SafePointer<Oscilloscope> self (this);
        buildMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                   [self] (int id) { if (self != nullptr && id != 0) self->handleMenuResult (id); });
        return;
    }

    if (locked)
    {
        forwardToRoll (event, forwardDown);
        return;
    }

    if (controlsHidden)
    {
        if (toggleControlsBounds.contains (at))
            setControlsHidden (false);
        else if (grip.contains (at))
            startResize();
        else
            startWindowDrag();
        return;
    }

    if (pickerOpen && pressPicker (event))
        return;

    if (toggleControlsBounds.contains (at))
    {
        setControlsHidden (true);
        return;
    }

    if (closeButtonBounds.contains (at))
    {
        if (onCloseRequested)
            onCloseRequested();
        return;
    }

    if (viewMode == groove && ! fadeSliderBounds.isEmpty() && fadeSliderBounds.expanded (6.0f * s).contains (at))
    {
        draggingFade = true;
        mouseDrag (event);
        return;
    }

    if (const auto tab = hitIndex (tabBounds, at); tab >= 0)
    {
        viewMode = tab;
        // Both views draw into the same trail image, so without this the former view's trace would
        // fade out underneath the new one.
        if (tab == xy || tab == xyz)
            trailImage = {};
        repaint();
        return;
    }

    if (! learnButtonBounds.isEmpty() && learnButtonBounds.contains (at))
    {
        if (learnArmed)
            learnArmed = false;
        else
        {
            // A learned note only matters with the midi source, so arming selects it. Disarming
            // leaves the source as it is.
            frequencySource = midi;
            learnArmed = true;
        }
        repaint();
        return;
    }

    if (swatchBounds.contains (at))
    {
        pickerOpen = ! pickerOpen;
        // Loads the picker from the colour in use, so that its first drag starts from there.
        // Without a custom colour it keeps its former position.
        if (pickerOpen && useCustomColour)
            customColour.getHSB (pickerHue, pickerSaturation, pickerBrightness);
        repaint();
        return;
    }

    if (pressViewControls (at))
        return;

    if (grip.contains (at))
        startResize();
    else
        startWindowDrag();
}

// Runs the one gesture that mouseDown or its helpers flagged; the first flag found set wins.
void Oscilloscope::mouseDrag (const juce::MouseEvent& event)
{
    if (locked)
    {
        forwardToRoll (event, forwardDrag);
        return;
    }

    const auto at = event.position;
    if (draggingFade)
    {
        // Halfway along the slider gives 0.15 + 3.85 * 0.5 = 2.075 seconds. The limit covers drags
        // beyond either end.
        grooveFadeSeconds = juce::jlimit (kMinFadeSeconds, kMaxFadeSeconds, kMinFadeSeconds + kFadeSpan * fraction (at.x, fadeSliderBounds));
        repaint();
    }
    else if (draggingSv && pickerOpen)
    {
        pickerSaturation = juce::jlimit (0.0f, 1.0f, fraction (at.x, pickerSvBounds));
        // Brightness runs upwards while y grows downwards, hence the 1 minus.
        pickerBrightness = juce::jlimit (0.0f, 1.0f, 1.0f - (at.y - pickerSvBounds.getY()) / pickerSvBounds.getHeight());
        applyPickedColour();
    }
    else if (draggingHue && pickerOpen)
    {
        pickerHue = juce::jlimit (0.0f, 1.0f, fraction (at.x, pickerHueBounds));
        applyPickedColour();
    }
    else if (draggedXySlider >= 0)
    {
        setXySlider (draggedXySlider, fraction (at.x, xySliderBounds[(size_t) draggedXySlider]));
        repaint();
    }
    else if (draggedXyzSlider >= 0)
    {
        setXyzSlider (draggedXyzSlider, fraction (at.x, xyzSliderBounds[(size_t) draggedXyzSlider]));
        repaint();
    }
    else if (orbiting)
    {
        orbitYaw = orbitStartYaw + (at.x - orbitAnchorX) * kOrbitPerPixel;
        // Pitch is limited but yaw is not, so the view can be turned round any number of times.
        orbitPitch = juce::jlimit (-kMaxPitch, kMaxPitch, orbitStartPitch + (at.y - orbitAnchorY) * kOrbitPerPixel);
        repaint();
    }
    else if (resizing)
    {
        const auto s = currentUiScaleFactor();
        const auto parentSize = getParentComponent() != nullptr ? getParentComponent()->getLocalBounds() : getBounds();
        const int dx = event.getScreenX() - resizeStartScreenX, dy = event.getScreenY() - resizeStartScreenY;
        int width = std::max (0, std::max ((int) (200.0f * s), resizeStartBounds.getWidth() + dx));
        int height = std::max (0, std::max ((int) (120.0f * s), resizeStartBounds.getHeight() + dy));
        // Growing past the parent's right edge pushes the window left: in a parent 800 wide, a
        // window at 500 grown to 400 wide moves to 400. A width above 800 puts x at 0, and the
        // width is cut only after that.
        const int x = resizeStartBounds.getX() < 0 ? 0 : std::min (resizeStartBounds.getX(), std::max (0, parentSize.getWidth() - width));
        const int y = resizeStartBounds.getY() < 0 ? 0 : std::min (resizeStartBounds.getY(), std::max (0, parentSize.getHeight() - height));
        // The parent's size is applied last and so overrides the minimum size.
        width = std::min (width, parentSize.getWidth());
        height = std::min (height, parentSize.getHeight());
        setBounds (x, y, width, height);
    }
    else if (draggingWindow)
    {
        const auto parentSize = getParentComponent() != nullptr ? getParentComponent()->getLocalBounds() : getBounds();
        const int width = std::min (getWidth(), parentSize.getWidth()), height = std::min (getHeight(), parentSize.getHeight());
        // Moves the window until the grabbed point is under the pointer again: at x 100, grabbed
        // at 30 with the pointer now at 50, it goes to 120.
        const int x = juce::jlimit (0, std::max (0, parentSize.getWidth() - width), getX() + event.x - dragAnchorX);
        const int y = juce::jlimit (0, std::max (0, parentSize.getHeight() - height), getY() + event.y - dragAnchorY);
        setBounds (x, y, width, height);
    }
}

void Oscilloscope::mouseUp (const juce::MouseEvent& event)
{
    if (locked)
        forwardToRoll (event, forwardUp);

    // Cleared in the locked case too, so no gesture begun before locking stays active.
    draggingWindow = resizing = orbiting = draggingSv = draggingHue = draggingFade = false;
    draggedXySlider = draggedXyzSlider = -1;
}

void Oscilloscope::mouseMove (const juce::MouseEvent& event)
{
    // Has to use the same margin as mouseDown, or the cursor would promise a resize where a press
    // does something else.
    const auto grip = resizeGripBounds.expanded (4.0f * currentUiScaleFactor());
    setMouseCursor (grip.contains (event.position) ? juce::MouseCursor::BottomRightCornerResizeCursor
                                                   : juce::MouseCursor::NormalCursor);
}

void Oscilloscope::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (viewMode == xyz && plotBounds.contains (event.position))
    {
        // A positive wheel delta brings the camera closer: 0.2 takes a distance of 2.5 to 2.2.
        cameraDistance = juce::jlimit (0.8f, 8.0f, cameraDistance - wheel.deltaY * 1.5f);
        repaint();
        return;
    }
    juce::Component::mouseWheelMove (event, wheel);
}

void Oscilloscope::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (viewMode == xyz && plotBounds.contains (event.position))
    {
        orbitPitch = 0.35f;
        orbitYaw = 0.0f;
        cameraDistance = 2.5f;
        repaint();
    }
}
