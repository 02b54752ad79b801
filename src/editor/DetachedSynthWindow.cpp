#include "editor/DetachedSynthWindow.h"

#include "theme/ThemeManager.h"

namespace
{
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 600;
} // namespace

FloatContentHost::FloatContentHost (juce::Component& page) : floatingPage (page)
{
    addAndMakeVisible (floatingPage);
    setSize (kDefaultWidth, kDefaultHeight);
}

FloatContentHost::~FloatContentHost()
{
    if (floatingPage.getParentComponent() == this)
        removeChildComponent (&floatingPage);
}

void FloatContentHost::resized()
{
    floatingPage.setBounds (getLocalBounds());
}

DetachedSynthWindow::DetachedSynthWindow (const juce::String& title, FloatContentHost& content, bool alwaysOnTop)
    : juce::DocumentWindow (title, ThemeManager::instance().getBackgroundColour(), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setContentNonOwned (&content, true);
    setAlwaysOnTop (alwaysOnTop);
    centreWithSize (getWidth(), getHeight());
}

void DetachedSynthWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
