// The "Voice / Input Settings" window: a resizable top-level window, always on top of the editor,
// whose only content is the voice settings panel, scrolled where the panel is taller than the
// display. The editor owns it and keeps at most one; the close button, Escape and the panel's own
// close control hand the deletion back to the editor on a later message-loop turn, so the window
// is never deleted from inside its own callback. It opens beside the editor: being always on top,
// it would otherwise hide the header's transport and microphone buttons that the singer needs
// while it is open. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class GlimmerodeAudioProcessorEditor;
class VoiceSettingsComponent;

class VoiceSettingsWindow : public juce::DocumentWindow,
                            private juce::Timer
{
public:
    static constexpr int kMinWidth = 440, kMaxWidth = 1000;
    static constexpr int kMinHeight = 520, kMaxHeight = 1600;
    static constexpr juce::uint32 kBackground = 0xff050508;
    /** Room kept above the content for a native title bar whose height is not known yet (px). */
    static constexpr int kTitleBarAllowance = 32;

    /** Builds the window and a new panel for the editor, beside the editor, and shows it. */
    explicit VoiceSettingsWindow (GlimmerodeAudioProcessorEditor& editor);
    ~VoiceSettingsWindow() override;

    void closeButtonPressed() override;
    /** Escape closes the window as its close button does. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Where a window of the given size opens (screen coordinates): right of the editor when the
        user area has room there, else left of it, top aligned with the editor's and kept on the
        screen. Without room on either side it goes to the user area's edge on the roomier side,
        its top below the editor's header, so that it covers the roll rather than the header's
        controls, as far as the user area holds the whole window; a window taller than the room
        below the header moves up as far as the user area needs. An empty user area keeps the
        window centred on the editor. */
    static juce::Rectangle<int> placeBesideEditor (juce::Rectangle<int> editorOnScreen, int headerHeight,
                                                   juce::Point<int> size, juce::Rectangle<int> userArea);

    /** The tallest content a window may have and still fit, with its frame, in the user area of
        the display it is on (the primary display while the content is on no desktop). The window
        shows its panel up to this height; a taller panel scrolls. Unlimited without any display. */
    static int tallestContentOnDisplay (const juce::Component& content);

    /** The panel the window shows now (null once it is gone). */
    VoiceSettingsComponent* getPanel() const;
    /** Shows a new panel in place of the one shown now, which is deleted. */
    void setPanel (VoiceSettingsComponent* newPanel);

private:
    /** The place beside the editor for the window's size, with the frame's top as far as it is
        known (a typical title bar's until the window manager has framed the window). */
    void placeBesideTheEditor();
    /** The frame a window has on the screen, its top at least a typical title bar's height. */
    static juce::BorderSize<int> frameOf (const juce::Component& window);
    /** Watches for the frame: once the window manager has framed the window the place is asserted
        again, once, and the window's top and bottom are then kept on the display until it has
        stood still for a while. Framing a window, the framework rewrites its size hints without
        the requested position, and a window manager that reads them late places the window by
        itself. */
    void timerCallback() override;

    /** Moves the window up (and, sideways, left) as far as the display needs to show all of it. */
    void keepOnDisplay (bool sideways = true);

    class PanelScroller;
    PanelScroller* scroller = nullptr;   // the content, owned by the window
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> editor;
    int ticksWatched = 0, ticksStill = 0;
    std::optional<juce::Rectangle<int>> framedAt;   // the bounds at the last look once framed
    juce::ComponentBoundsConstrainer sizeLimits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSettingsWindow)
};
