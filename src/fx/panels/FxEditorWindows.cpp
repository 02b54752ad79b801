// Floating effect editors (the window, its title-bar host with RE-DOCK / PINNED / MIDI) and the
// MIDI generator's window; the panel's float, re-dock and close transitions.
#include "fx/panels/FxEditorWindows.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Moves an effect's editor between its docked frame and a floating desktop window, and draws and
// handles that window's title bar. Floating takes the editor out of the frame, wraps it in a
// window and rebinds the slot's callbacks; re-docking reverses the path. Exactly one owner holds
// the editor at a time, and the host keeps only a raw pointer that must be nulled before the
// editor leaves or dies. Clicks on the title bar go out through callbacks, as does the close
// button.
int tr (float v) { return (int) v; }

// Darkens by scaling red, green and blue, truncating each and keeping alpha: a channel of 200 at
// 0.6666667 becomes 133. The factor must stay within 0 to 1, because the casts do not clamp.
juce::Colour scaledChannels (juce::Colour c, float factor)
{
    return juce::Colour::fromRGBA ((juce::uint8) (c.getRed() * factor), (juce::uint8) (c.getGreen() * factor),
                                   (juce::uint8) (c.getBlue() * factor), c.getAlpha());
}

void paintHostButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, bool active, bool hovered, float s)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto top = active ? scaledChannels (accent, 0.8695652f) : juce::Colour (hovered ? 0xE8101820 : 0xE0080C14);
    const auto bottom = active ? scaledChannels (accent, 0.6666667f) : juce::Colour (0xF0040810);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, 3.0f * s);
    g.setColour (active ? scaledChannels (accent, 0.6666667f) : hovered ? accent.withAlpha ((juce::uint8) 230) : juce::Colour (0xFF475569));
    // The half-pixel inset keeps the 0.8-wide stroke inside the area instead of straddling its
    // edge.
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f, 3.0f * s, 0.8f);
    g.setColour (active || hovered ? juce::Colours::white : juce::Colour (0xFF94A3B8));
    g.setFont (makeUiFontSemiBold (10.0f));
    g.drawText (label, area, juce::Justification::centred, false);
}
} // namespace

// Passing null only forgets the pointer; the old editor stays a child until it is removed or
// destroyed. The explicit resized() places a new editor even though the host's own size has not
// changed.
void FxMixerPanel::FxFloatHost::setEditor (juce::Component* newEditor)
{
    editor = newEditor;
    if (editor != nullptr)
        addAndMakeVisible (*editor);
    resized();
}

void FxMixerPanel::FxFloatHost::resized()
{
    if (editor == nullptr)
        return;
    const int T = tr (30.0f * currentUiScaleFactor());
    const int x = juce::jmax (0, (getWidth() - editor->getWidth()) / 2);
    // Centres the editor in the space below the title bar, but never lets it rise over the bar. At
    // scale 1, a 230-high host with a 100-high editor gives a = 100, halved to 50, so the top is
    // 80; a negative a falls back to 30.
    int a = getHeight() - T <= 0 ? -editor->getHeight() : getHeight() - editor->getHeight() - T;
    a /= 2;
    editor->setTopLeftPosition (x, a > 0 ? T + a : T);
}

// The pin button is wider when pinned, so the MIDI button moves with it: at scale 1 it starts at
// 130 when pinned and at 122 otherwise, 4 pixels after the pin button either way.
void FxMixerPanel::FxFloatHost::layoutButtons()
{
    const float s = currentUiScaleFactor();
    redockButton = { 6.0f * s, 5.0f * s, 58.0f * s, 20.0f * s };
    pinButton = { 68.0f * s, 5.0f * s, (pinned ? 58.0f : 50.0f) * s, 20.0f * s };
    midiButton = { 68.0f * s + (pinned ? 62.0f : 54.0f) * s, 5.0f * s, 44.0f * s, 20.0f * s };
}

// These numbers are shared by mouseDown's switch, the hovered field and paint; 0 means no button.
int FxMixerPanel::FxFloatHost::buttonAt (juce::Point<float> p) const
{
    return redockButton.contains (p) ? 1 : pinButton.contains (p) ? 2 : midiButton.contains (p) ? 3 : 0;
}

void FxMixerPanel::FxFloatHost::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const int T = tr (30.0f * s);
    const float W = (float) getWidth();
    g.fillAll (juce::Colour (0xFF0A0E18));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF161D2B), 0.0f, 0.0f, juce::Colour (0xFF0A0E18), 0.0f, (float) T, false));
    g.fillRect (0, 0, getWidth(), T);
    g.setColour (juce::Colour (0x14FFFFFF));
    g.fillRect (juce::Rectangle<float> (4.0f, 0.0f, W - 8.0f, 1.0f));
    g.setColour (juce::Colour (0x50000000));
    g.fillRect (juce::Rectangle<float> (0.0f, (float) T - 1.0f, W, 1.0f));

    // Recomputed here and in the mouse handlers because both the UI scale and the pinned state
    // shift the rectangles.
    layoutButtons();
    const bool midiOn = isMidiEnabled != nullptr && isMidiEnabled();
    paintHostButton (g, redockButton, "RE-DOCK", false, hovered == 1, s);
    paintHostButton (g, pinButton, pinned ? "PINNED" : "AUTO", pinned, hovered == 2, s);
    paintHostButton (g, midiButton, "MIDI", midiOn, hovered == 3, s);

    const float right = midiButton.getRight();
    g.setColour (juce::Colour (0xFF64748B));
    g.setFont (makeUiFont (10.0f));
    // The hint gets what is left after the MIDI button and ends in an ellipsis if cut. At scale 1,
    // pinned and 220 wide, the button ends at 174, so the text starts at 182 and has 32 pixels.
    g.drawText (pinned ? "Stays above all windows" : "Normal stacking",
                juce::Rectangle<int> (tr (8.0f * s + right), tr (5.0f * s), juce::jmax (0, getWidth() - tr (14.0f * s) - tr (right)), tr (20.0f * s)),
                juce::Justification::centredLeft, true);
}

void FxMixerPanel::FxFloatHost::mouseDown (const juce::MouseEvent& event)
{
    layoutButtons();
    switch (buttonAt (event.position))
    {
        case 1:
            if (onRedock)
                onRedock();
            break;
        case 2:
            // Flipped before the callback, which therefore receives the new state. The host
            // changes only its own flag and label; the window's stacking is left to the callback.
            pinned = ! pinned;
            if (onPinChanged)
                onPinChanged (pinned);
            repaint();
            break;
        case 3:
            if (onMidiToggled)
                onMidiToggled (! (isMidiEnabled != nullptr && isMidiEnabled()));
            repaint();
            break;
        default: break;
    }
}

void FxMixerPanel::FxFloatHost::mouseMove (const juce::MouseEvent& event)
{
    layoutButtons();
    const int now = buttonAt (event.position);
    setMouseCursor (now != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void FxMixerPanel::FxFloatHost::mouseExit (const juce::MouseEvent&)
{
    if (hovered != 0)
    {
        hovered = 0;
        repaint();
    }
}

//==================================================================================================

FxMixerPanel::FxEditorWindow::FxEditorWindow (const juce::String& title, std::unique_ptr<juce::Component> ownedEditor)
    : juce::DocumentWindow (title, juce::Colour (0xFF0A0E18), juce::DocumentWindow::closeButton, true),
      editor (std::move (ownedEditor)), host (std::make_unique<FxFloatHost>())
{
    setUsingNativeTitleBar (true);
    const float s = currentUiScaleFactor();
    // Sized before the editor is attached, so setEditor lays it out at the final size. At scale 1
    // a 180 by 100 editor gives a 220 by 130 host, with the editor at (20, 30).
    host->setSize (juce::jmax (editor->getWidth(), tr (220.0f * s)), editor->getHeight() + tr (30.0f * s));
    host->setEditor (editor.get());
    setContentNonOwned (host.get(), true);
    setResizable (false, false);
    centreWithSize (host->getWidth(), host->getHeight());
    // Matches the host's initial pinned state.
    setAlwaysOnTop (true);
}

// The host drops its raw pointer and leaves the window before the editor and then the host are
// destroyed, so nothing points at a deleted component.
FxMixerPanel::FxEditorWindow::~FxEditorWindow()
{
    if (host != nullptr)
        host->setEditor (nullptr);
    clearContentComponent();
    editor.reset();
    onClose = nullptr;
    host.reset();
}

// Detaches the editor without deleting it and leaves an empty host behind. A second call returns
// null.
std::unique_ptr<juce::Component> FxMixerPanel::FxEditorWindow::releaseEditor()
{
    if (editor != nullptr)
        host->removeChildComponent (editor.get());
    host->setEditor (nullptr);
    return std::move (editor);
}

void FxMixerPanel::FxEditorWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

GenFloatWindow::GenFloatWindow (const juce::String& generatorName)
    : juce::DocumentWindow (generatorName + juce::String::fromUTF8 (" \xe2\x80\x94 MIDI GEN"), juce::Colour (0xFF0A0E1A),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
}

void GenFloatWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

std::unique_ptr<GenFloatWindow> makeGenFloatWindow (const juce::String& generatorName, FxMixerPanel& panel)
{
    auto window = std::make_unique<GenFloatWindow> (generatorName);
    juce::WeakReference<FxMixerPanel> weak (&panel);
    // The close is posted because closeGeneratorWindow destroys the window whose button handler is
    // still running. The panel may be gone by the time the message arrives, hence the weak
    // reference.
    window->onClose = [weak]
    {
        juce::MessageManager::callAsync ([weak]
                                         {
                                             if (auto* p = weak.get())
                                                 p->closeGeneratorWindow();
                                         });
    };
    return window;
}

//==================================================================================================

FxMixerPanel::FxEditorWindow* FxMixerPanel::getFloatingWindow (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, kNumSlots) ? floatingWindows[(size_t) slot].get() : nullptr;
}

void FxMixerPanel::floatSlotEditor (int slot)
{
    if (! juce::isPositiveAndBelow (slot, kNumSlots) || dockedFrames[(size_t) slot] == nullptr || ! slotLoaded (slot))
        return;
    const auto k = (size_t) slot;
    auto editor = dockedFrames[k]->releaseEditor();
    // The frame goes even if it held no editor; in that case no window opens.
    dockedFrames[k].reset();
    if (editor == nullptr)
        return;

    auto window = std::make_unique<FxEditorWindow> (processor->getFxChain().getSlot (slot).name, std::move (editor));
    window->setVisible (true);
    window->toFront (true);
    floatingWindows[k] = std::move (window);
    // Must follow the store above, since it looks up the slot's window to install the callbacks.
    rebindSlotWindows (slot);
}

void FxMixerPanel::redockSlotEditor (int slot)
{
    if (! juce::isPositiveAndBelow (slot, kNumSlots) || floatingWindows[(size_t) slot] == nullptr)
        return;
    auto editor = floatingWindows[(size_t) slot]->releaseEditor();
    floatingWindows[(size_t) slot].reset();
    // If the slot was emptied meanwhile, the editor is simply destroyed when this function
    // returns.
    if (slotLoaded (slot))
        openSlotEditor (slot, std::move (editor));
}

void FxMixerPanel::closeGeneratorWindow()
{
    generatorWindow.reset();
}
