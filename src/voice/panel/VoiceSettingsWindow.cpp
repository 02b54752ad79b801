#include "voice/panel/VoiceSettingsWindow.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <limits>

namespace
{
// How often and how long the window looks for the frame a window manager gives it: a busy machine
// may frame it late.
constexpr int kFrameWatchMs = 50, kFrameWatchTicks = 400, kSettledTicks = 40;
} // namespace

//==================================================================================================
// The window's content: the panel, scrolled when it is taller than the display holds. The panel
// sizes itself (its first size, then the heights its pages need) and the window follows it up to
// the display's height; a taller panel keeps its height and scrolls. When the user resizes the
// window, the panel takes the new width, and the new height too unless it scrolls.
class VoiceSettingsWindow::PanelScroller final : public juce::Viewport
{
public:
    explicit PanelScroller (std::function<void()> fittedCallback) : onFitted (std::move (fittedCallback))
    {
        setScrollBarsShown (true, false);
        panelWatch.onResized = [this]
        {
            if (! following)
                fitToPanel();
        };
    }

    ~PanelScroller() override
    {
        if (auto* panel = getViewedComponent())
            panel->removeComponentListener (&panelWatch);
    }

    void setPanel (juce::Component* panel)
    {
        if (auto* old = getViewedComponent())
            old->removeComponentListener (&panelWatch);
        setViewedComponent (panel, true);
        panel->addComponentListener (&panelWatch);
        fitToPanel();
    }

    void resized() override
    {
        juce::Viewport::resized();
        if (! fitting)
            followWindow();
    }

    /** Sizes itself to the panel again within the height the display holds now. */
    void fitToDisplay() { fitToPanel(); }

private:
    struct PanelWatch final : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized && onResized != nullptr)
                onResized();
        }
        std::function<void()> onResized;
    };

    void fitToPanel()
    {
        auto* panel = getViewedComponent();
        if (panel == nullptr)
            return;
        const int limit = tallestContentOnDisplay (*this);
        const bool scrolls = panel->getHeight() > limit;
        {
            const juce::ScopedValueSetter<bool> guard (fitting, true);
            setSize (panel->getWidth() + (scrolls ? getScrollBarThickness() : 0), juce::jmin (panel->getHeight(), limit));
        }
        if (onFitted != nullptr)
            onFitted();
    }

    void followWindow()
    {
        auto* panel = getViewedComponent();
        if (panel == nullptr)
            return;
        const bool scrolls = panel->getHeight() > tallestContentOnDisplay (*this);
        const juce::ScopedValueSetter<bool> guard (following, true);
        panel->setSize (juce::jmax (1, getWidth() - (scrolls ? getScrollBarThickness() : 0)), scrolls ? panel->getHeight() : getHeight());
    }

    std::function<void()> onFitted;
    PanelWatch panelWatch;
    bool fitting = false, following = false;
};

//==================================================================================================
VoiceSettingsWindow::VoiceSettingsWindow (GlimmerodeAudioProcessorEditor& owner)
    : juce::DocumentWindow ("Voice / Input Settings", juce::Colour (kBackground), juce::DocumentWindow::closeButton, true),
      editor (&owner)
{
    setUsingNativeTitleBar (true);
    scroller = new PanelScroller ([this] { keepOnDisplay(); });
    scroller->setPanel (new VoiceSettingsComponent (owner));
    setContentOwned (scroller, true);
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
        // The window's bounds are its content area; a native frame adds its title bar above it and
        // its borders around it, which stay on the display too.
        const auto frame = frameOf (*this);
        const auto place = placeBesideEditor (editorOnScreen, owner->getHeaderHeight() + frame.getTop(), { getWidth(), getHeight() },
                                              frame.subtractedFrom (display->userArea));
        setTopLeftPosition (place.getPosition());
    }
}

juce::BorderSize<int> VoiceSettingsWindow::frameOf (const juce::Component& window)
{
    // The frame is known only once the window manager has framed the window; a typical title
    // bar's height is kept free at least.
    const auto* peer = window.getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    if (! frame)
        return { kTitleBarAllowance, 0, 0, 0 };
    return { juce::jmax (kTitleBarAllowance, frame->getTop()), frame->getLeft(), frame->getBottom(), frame->getRight() };
}

int VoiceSettingsWindow::tallestContentOnDisplay (const juce::Component& content)
{
    const auto* window = content.getTopLevelComponent();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = window->isOnDesktop() ? displays.getDisplayForRect (window->getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr || display->userArea.isEmpty())
        return std::numeric_limits<int>::max();
    // What the window adds around its content: the frame, and the content's own place in it.
    const auto frame = frameOf (*window);
    const int around = window->getHeight() - content.getHeight();
    return juce::jmax (1, display->userArea.getHeight() - frame.getTopAndBottom() - juce::jmax (0, around));
}

void VoiceSettingsWindow::timerCallback()
{
    auto* peer = getPeer();
    if (framedAt.has_value())
    {
        // On a busy machine the window manager's own placement of the window may reach it after
        // the place above: until the window has stood still for a while, a top or bottom off the
        // display is brought back onto it. Sideways it goes where it is put (the musician may drag
        // it half off the display, or onto another one).
        keepOnDisplay (false);
        const auto bounds = getScreenBounds();
        ticksStill = bounds == *framedAt ? ticksStill + 1 : 0;
        framedAt = bounds;
        if (ticksStill >= kSettledTicks || ++ticksWatched >= kFrameWatchTicks)
            stopTimer();
        return;
    }

    if (peer != nullptr && peer->getFrameSizeIfPresent())
    {
        // The real frame may be taller than the allowance the window was sized with: the window
        // takes the height the display holds with this frame, then its place again.
        scroller->fitToDisplay();
        placeBesideTheEditor();
        framedAt = getScreenBounds();
        return;
    }

    // A window manager that never frames it (or none at all) leaves the first place standing.
    if (++ticksWatched >= kFrameWatchTicks)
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

    // Below the header as far as the display lets the whole window show; a window taller than the
    // room under the header covers it rather than lose its bottom under the display's edge.
    const int x = roomRight >= roomLeft ? area.getRight() - size.x : area.getX();
    const int y = juce::jmax (area.getY(), juce::jmin (editor.getY() + headerHeight, area.getBottom() - size.y));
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
    return dynamic_cast<VoiceSettingsComponent*> (scroller->getViewedComponent());
}

void VoiceSettingsWindow::setPanel (VoiceSettingsComponent* newPanel)
{
    scroller->setPanel (newPanel);
}

void VoiceSettingsWindow::keepOnDisplay (bool sideways)
{
    // Grown by its panel after it was placed, the window moves up or left as far as the display needs.
    if (! isOnDesktop())
        return;
    const auto bounds = getScreenBounds();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
    {
        const auto area = frameOf (*this).subtractedFrom (display->userArea);
        const int x = sideways ? juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth())) : bounds.getX();
        const int y = juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - bounds.getHeight()));
        if (x != bounds.getX() || y != bounds.getY())
            setTopLeftPosition (getX() + x - bounds.getX(), getY() + y - bounds.getY());
    }
}
