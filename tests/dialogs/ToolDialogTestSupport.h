// What the tool dialog tests share: a UI scale held for one test, synthesised mouse events, a paint
// into an image, and a turn of the message loop for the dialogs' asynchronous first values.
#pragma once

#include "settings/UserSettings.h"
#include "support/PicturesForPeople.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct ScopedUiScale
{
    explicit ScopedUiScale (int percent)
        : scale (UserSettings::instance().uiScale), scalePlugin (UserSettings::instance().uiScalePlugin)
    {
        UserSettings::instance().uiScale = percent;
        UserSettings::instance().uiScalePlugin = -1;
    }
    ~ScopedUiScale()
    {
        UserSettings::instance().uiScale = scale;
        UserSettings::instance().uiScalePlugin = scalePlugin;
    }
    int scale, scalePlugin;
};

inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> p,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto& source = *juce::Desktop::getInstance().getMouseSource (0);
    return { source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(),
             p, juce::Time::getCurrentTime(), 1, false };
}

inline void pressAt (juce::Component& target, juce::Point<float> p)
{
    target.mouseDown (mouseEventAt (target, p));
    target.mouseUp (mouseEventAt (target, p));
}

/** Paints the component (and its children) into an image, kept for people under a name when given. */
inline juce::Image paintInto (juce::Component& component, const juce::String& pictureName = {})
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    if (pictureName.isNotEmpty())
        testpictures::keep (image, pictureName);
    return image;
}

inline void runMessageLoop (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Places a dialog as the roll does: base size times the scale, lower right of a parent, then lets
    the dialog's own layout set its height. */
inline void placeLikeTheRoll (juce::Component& parent, juce::Component& dialog, int baseWidth, int baseHeight,
                              float s)
{
    const int w = static_cast<int> (baseWidth * s), h = static_cast<int> (baseHeight * s);
    parent.addAndMakeVisible (dialog);
    dialog.setBounds (juce::jmax (10, parent.getWidth() - w - 20), juce::jmax (30, parent.getHeight() - h - 70), w, h);
}
