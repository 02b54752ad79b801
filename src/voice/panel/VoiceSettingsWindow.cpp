#include "voice/panel/VoiceSettingsWindow.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "voice/panel/VoiceSettingsComponent.h"

namespace
{
// Room kept above the content for a native title bar whose height is not known yet (px).
constexpr int kTitleBarAllowance = 32;
// How often and how long the window looks for the frame a window manager gives it: a busy machine
// may frame it late.
constexpr int kFrameWatchMs = 50, kFrameWatchTicks = 400;
} // namespace

VoiceSettingsWindow::VoiceSettingsWindow (GlimmerodeAudioProcessorEditor& owner)
    : juce::DocumentWindow ("Voice / Input Settings", juce::Colour (kBackground), juce::DocumentWindow::closeButton, true),
      editor (&owner)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new VoiceSettingsComponent (owner), true);
    setResizable (true, false);

    // The limits act when the user resizes; a window opened at a large UI scale may start above them.
    sizeLimits.setSizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    setConstrainer (&sizeLimits);

    setAlwaysOnTop (true);
    placeBesideTheEditor();
    setVisible (true);
    startTimer (kFrameWatchMs);
}

void VoiceSettingsWindow::placeBesideTheEditor()
{
    auto* owner = editor.getComponent();
    if (owner == nullptr)
        return;

    // Without any display there is nothing to place it on; the window keeps the framework's place.
    const auto editorOnScreen = owner->getScreenBounds();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorOnScreen))
    {
        // The window's bounds are its content area; a native frame adds its title bar above it.
        // The frame is known only once the window manager has framed the window; a typical title
        // bar's height is kept free at least.
        const auto frame = getPeer() != nullptr ? getPeer()->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
        const int frameTop = juce::jmax (kTitleBarAllowance, frame ? frame->getTop() : 0);
        const auto place = placeBesideEditor (editorOnScreen, owner->getHeaderHeight() + frameTop, { getWidth(), getHeight() },
                                              display->userArea);
        setTopLeftPosition (place.getPosition());
    }
}

void VoiceSettingsWindow::timerCallback()
{
    auto* peer = getPeer();
    if (peer != nullptr && peer->getFrameSizeIfPresent())
    {
        stopTimer();
        placeBesideTheEditor();
        return;
    }

    // A window manager that never frames it (or none at all) leaves the first place standing.
    if (++ticksWithoutFrame >= kFrameWatchTicks)
        stopTimer();
}

juce::Rectangle<int> VoiceSettingsWindow::placeBesideEditor (juce::Rectangle<int> editor, int headerHeight, juce::Point<int> size,
                                                            juce::Rectangle<int> area)
{
    juce::Rectangle<int> window (size.x, size.y);
    if (area.isEmpty())
        return window.withCentre (editor.getCentre());

    const int roomRight = area.getRight() - editor.getRight(), roomLeft = editor.getX() - area.getX();
    if (roomRight >= size.x || roomLeft >= size.x)
    {
        const int x = roomRight >= size.x ? editor.getRight() : editor.getX() - size.x;
        // Top with the editor's, moved up only as far as the screen needs, never above its top.
        const int y = juce::jmax (area.getY(), juce::jmin (editor.getY(), area.getBottom() - size.y));
        return window.withPosition (x, y);
    }

    const int x = roomRight >= roomLeft ? area.getRight() - size.x : area.getX();
    const int y = juce::jmax (area.getY(), editor.getY() + headerHeight);
    return window.withPosition (juce::jmax (area.getX(), x), y);
}

bool VoiceSettingsWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

VoiceSettingsWindow::~VoiceSettingsWindow()
{
    editor = nullptr;
}

void VoiceSettingsWindow::closeButtonPressed()
{
    // The window goes on a later turn of the message loop, never from inside its own callback.
    auto owner = editor;
    juce::MessageManager::callAsync ([owner]
    {
        if (auto* e = owner.getComponent())
            e->closeVoiceSettingsWindow();
    });
}

VoiceSettingsComponent* VoiceSettingsWindow::getPanel() const
{
    return dynamic_cast<VoiceSettingsComponent*> (getContentComponent());
}
