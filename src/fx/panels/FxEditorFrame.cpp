// Docked effect editors: the frame (title bar, drag, MIDI badge, shadow, focus following the
// plug-in) and the panel's opening, least-overlap placement and closing of frames.
#include "fx/panels/FxEditorWindows.h"

#include "hosting/panels/PluginWindowOrder.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Margin in unscaled pixels added round a frame's bounds when the parent is repainted, since a
// repaint of the bounds alone would not cover what lies just outside them.
constexpr int kShadowReach = 24;
constexpr int kFocusPollMs = 100;

// Cuts the fraction off instead of rounding: at scale 1.25 a 30-pixel title bar gives 37.5 and
// becomes 37.
int tr (float v) { return (int) v; }

// Draws a box with an arrow leaving its upper right corner. Offsets are relative to the centre
// `c`: at scale 1 the box spans -5 to 2 across and -2 to 5 down, and the arrow's tip lies at (5,
// -5.5).
void drawPopOutIcon (juce::Graphics& g, juce::Point<float> c, float s)
{
    g.drawRect (juce::Rectangle<float> (c.x - 5.0f * s, c.y - 2.0f * s, 7.0f * s, 7.0f * s), 1.2f);
    g.drawLine (c.x + 0.5f * s, c.y - s, c.x + 5.0f * s, c.y - 5.5f * s, 1.3f);
    g.drawLine (c.x + 1.5f * s, c.y - 5.5f * s, c.x + 5.0f * s, c.y - 5.5f * s, 1.3f);
    g.drawLine (c.x + 5.0f * s, c.y - 5.5f * s, c.x + 5.0f * s, c.y - 2.0f * s, 1.3f);
}
} // namespace

FxMixerPanel::FxEditorFrame::FxEditorFrame (const juce::String& frameTitle, std::unique_ptr<juce::Component> ownedEditor,
                                            std::function<void()> closeAction, std::function<void()> floatAction)
    : onClose (std::move (closeAction)), onFloat (std::move (floatAction)), title (frameTitle), editor (std::move (ownedEditor))
{
    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        // From here on a plug-in that resizes its own editor makes the frame follow through
        // componentMovedOrResized.
        editor->addComponentListener (this);
    }
    fitToEditor();
    startTimer (kFocusPollMs);
}

FxMixerPanel::FxEditorFrame::~FxEditorFrame()
{
    stopTimer();
    // Done while the frame still has its parent and bounds, so the margin round it is redrawn once
    // the frame is gone.
    if (auto* parent = getParentComponent())
        parent->repaint (getBounds().expanded (kShadowReach));
    // The editor is a member and is destroyed after this body, so the listener has to be taken off
    // here.
    if (editor != nullptr)
        editor->removeComponentListener (this);
}

// Hands the editor to the caller and leaves the frame without one. The listener goes first, so
// later resizes under a new owner no longer reach this frame. Afterwards the timer does nothing
// and a refit uses the empty size of 200 by 120.
std::unique_ptr<juce::Component> FxMixerPanel::FxEditorFrame::releaseEditor()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        removeChildComponent (editor.get());
    }
    return std::move (editor);
}

// Sizes the frame from the editor, never the other way round. At scale 1 an editor of 400 by 300
// gives a frame of 410 by 335 with the editor at (5, 30): a 5-pixel border left, right and below,
// and the title bar above. An editor smaller than 80 by 60 counts as that size.
void FxMixerPanel::FxEditorFrame::fitToEditor()
{
    const float s = currentUiScaleFactor();
    const int d = tr (5.0f * s), t = tr (30.0f * s);
    const int w = editor != nullptr ? juce::jmax (80, editor->getWidth()) : 200;
    const int h = editor != nullptr ? juce::jmax (60, editor->getHeight()) : 120;
    setSize (w + 2 * d, h + d + t);
    if (editor != nullptr)
        editor->setTopLeftPosition (d, t);
}

void FxMixerPanel::FxEditorFrame::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves are ignored because fitToEditor moves the editor itself. It does not resize the
    // editor, so a resize cannot set off an endless round of refits.
    if (&component == editor.get() && wasResized)
        fitToEditor();
}

void FxMixerPanel::FxEditorFrame::repaintShadowArea()
{
    // The union covers the place the frame left as well as the one it now has, so no trace stays
    // behind during a drag.
    if (auto* parent = getParentComponent())
        parent->repaint (lastBounds.getUnion (getBounds()).expanded (kShadowReach));
    lastBounds = getBounds();
}

void FxMixerPanel::FxEditorFrame::moved() { repaintShadowArea(); }
void FxMixerPanel::FxEditorFrame::resized() { repaintShadowArea(); }
void FxMixerPanel::FxEditorFrame::visibilityChanged() { repaintShadowArea(); }

void FxMixerPanel::FxEditorFrame::timerCallback()
{
    if (editor == nullptr)
        return;
    const bool hasFocus = pluginChildWindowHasFocus (*editor);
    // Acts only on the change from unfocused to focused. Raising at every poll would keep pulling
    // this frame above others while its plug-in holds the focus.
    if (hasFocus && ! pluginHadFocus)
    {
        // False leaves the keyboard focus where it is, in the plug-in that has just received it.
        toFront (false);
        raisePluginChildWindow (*editor);
    }
    pluginHadFocus = hasFocus;
}

// Places the buttons from the right edge leftwards with gaps of 3 pixels. In a frame 410 wide at
// scale 1 the close button starts at 375, the float button at 344 and the MIDI badge at 307.
// Painting and the mouse handlers call this before using the rectangles, since the width or the UI
// scale may have changed.
void FxMixerPanel::FxEditorFrame::layoutButtons()
{
    const float s = currentUiScaleFactor();
    const float W = (float) getWidth();
    const float y = (30.0f * s - 19.0f * s) / 2.0f;
    closeButton = { W - 35.0f * s, y, 28.0f * s, 19.0f * s };
    floatButton = { closeButton.getX() - 31.0f * s, y, 28.0f * s, 19.0f * s };
    midiBadge = { floatButton.getX() - 37.0f * s, y, 34.0f * s, 19.0f * s };
}

void FxMixerPanel::FxEditorFrame::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const float W = (float) getWidth(), H = (float) getHeight(), T = 30.0f * s;
    const auto accent = ThemeManager::instance().getAccentColour();

    // The software renderer gets one flat translucent shape, which spares it the blur of the real
    // drop shadow. Either shadow is drawn first, so that the body painted next covers its inner
    // part.
    if (UserSettings::instance().getUseSoftwareRenderer())
    {
        g.setColour (juce::Colour (0x60000000));
        g.fillRoundedRectangle (0.0f, 4.0f * s, W, H, 6.0f * s);
    }
    else
    {
        juce::Path shape;
        shape.addRectangle (1.0f, 1.0f, juce::jmax (0.0f, W - 2.0f), juce::jmax (0.0f, H - 2.0f));
        juce::DropShadow (juce::Colour (0x90000000), tr (16.0f * s), { 0, tr (6.0f * s) }).drawForPath (g, shape);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF161D2B), 0.0f, 0.0f, juce::Colour (0xFF0A0E18), 0.0f, H, false));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 8.0f * s);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (0.5f, 0.5f, W - 1.0f, H - 1.0f, 8.0f * s, 1.0f);
    g.setColour (juce::Colour (0x14FFFFFF));
    g.fillRect (juce::Rectangle<float> (8.0f * s, 0.0f, W - 16.0f * s, 1.0f));
    g.setColour (juce::Colour (0x50000000));
    g.fillRect (juce::Rectangle<float> (1.0f, T - 1.0f, W - 2.0f, 1.0f));

    g.setColour (juce::Colour (0xFFE2E8F0));
    g.setFont (makeUiFontSemiBold (12.0f));
    g.drawText (title, juce::Rectangle<int> (tr (12.0f * s), 1, tr (W - 90.0f * s), tr (T) - 2), juce::Justification::centredLeft, true);

    layoutButtons();
    const bool midiOn = isMidiEnabled != nullptr && isMidiEnabled();
    if (midiOn || hovered == 3)
    {
        // The cast picks the 0 to 255 overload of withAlpha; 56 is about 22 percent opacity. An
        // enabled badge looks the same with or without the mouse over it.
        g.setColour (midiOn ? accent.withAlpha ((juce::uint8) 56) : juce::Colour (0xFF1D2838));
        g.fillRoundedRectangle (midiBadge, 4.0f * s);
    }
    g.setColour (midiOn ? accent : hovered == 3 ? juce::Colours::white : juce::Colour (0xFF64748B));
    g.setFont (makeUiFontSemiBold (8.5f));
    g.drawText ("MIDI", midiBadge.toNearestInt(), juce::Justification::centred, false);

    if (hovered == 1)
    {
        g.setColour (juce::Colour (0xFF1D2838));
        g.fillRoundedRectangle (floatButton, 4.0f * s);
    }
    g.setColour (hovered == 1 ? juce::Colours::white : juce::Colour (0xFF94A3B8));
    drawPopOutIcon (g, floatButton.getCentre(), s);

    if (hovered == 2)
    {
        g.setColour (juce::Colour (0xD9D92626));
        g.fillRoundedRectangle (closeButton, 4.0f * s);
    }
    g.setColour (hovered == 2 ? juce::Colours::white : juce::Colour (0xFF94A3B8));
    const auto c = closeButton.getCentre();
    g.drawLine (c.x - 3.8f * s, c.y - 3.8f * s, c.x + 3.8f * s, c.y + 3.8f * s, 1.4f);
    g.drawLine (c.x - 3.8f * s, c.y + 3.8f * s, c.x + 3.8f * s, c.y - 3.8f * s, 1.4f);
}

void FxMixerPanel::FxEditorFrame::mouseDown (const juce::MouseEvent& event)
{
    // The frame comes forward first and the plug-in's own child window after it, so that the
    // window is not left behind the frame.
    toFront (true);
    if (editor != nullptr && findPluginChildWindow (*editor) != 0)
        raisePluginChildWindow (*editor);
    layoutButtons();
    const auto p = event.position;

    if (midiBadge.contains (p))
    {
        // Passes on the wanted state, the opposite of the current one. Without an isMidiEnabled
        // callback the state counts as off, so a click asks for on.
        if (onMidiToggled)
            onMidiToggled (! (isMidiEnabled != nullptr && isMidiEnabled()));
        repaint();
        return;
    }
    if (floatButton.contains (p))
    {
        if (onFloat)
            onFloat();
        return;
    }
    if (closeButton.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    // Only a press in the title bar outside the three buttons starts a drag. The grab point is
    // kept in the frame's own coordinates.
    if (p.y < 30.0f * currentUiScaleFactor())
    {
        dragging = true;
        dragStart = event.getPosition();
    }
}

void FxMixerPanel::FxEditorFrame::mouseDrag (const juce::MouseEvent& event)
{
    auto* parent = getParentComponent();
    if (! dragging || parent == nullptr)
        return;
    // The event is relative to the frame, which moves during the drag, so the frame's position is
    // added back. A frame at x 100 grabbed at 40 with the mouse now at 55 goes to 115. The limit
    // keeps the full width inside the parent; a frame wider than the parent stays at 0.
    const int x = juce::jlimit (0, juce::jmax (0, parent->getWidth() - getWidth()), event.x + getX() - dragStart.x);
    int y = event.y + getY() - dragStart.y;
    // Downwards only the title bar has to stay inside: in a parent 600 high at scale 1, y may
    // reach 570, which leaves the frame within reach of the mouse.
    y = y < 0 ? 0 : juce::jmin (y, juce::jmax (0, parent->getHeight() - tr (30.0f * currentUiScaleFactor())));
    setTopLeftPosition (x, y);
}

void FxMixerPanel::FxEditorFrame::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void FxMixerPanel::FxEditorFrame::mouseMove (const juce::MouseEvent& event)
{
    layoutButtons();
    const auto p = event.position;
    // These codes are what paint compares with: 1 for float, 2 for close, 3 for the MIDI badge, 0
    // for none. A repaint follows only when the code changes, not on each mouse move.
    const int now = floatButton.contains (p) ? 1 : closeButton.contains (p) ? 2 : midiBadge.contains (p) ? 3 : 0;
    setMouseCursor (now != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void FxMixerPanel::FxEditorFrame::mouseExit (const juce::MouseEvent&)
{
    if (hovered != 0)
    {
        hovered = 0;
        repaint();
    }
}

//==================================================================================================

FxMixerPanel::FxEditorFrame* FxMixerPanel::getDockedFrame (int slot) const noexcept
{
    // The frame stays owned by the panel, so the pointer is good only until the slot's frame is
    // closed or replaced. An index out of range gives null, like a slot with no docked frame.
    return juce::isPositiveAndBelow (slot, kNumSlots) ? dockedFrames[(size_t) slot].get() : nullptr;
}

void FxMixerPanel::showSlotEditor (int slot)
{
    if (! slotLoaded (slot))
        return;
    const auto k = (size_t) slot;
    // An editor already docked or floating is brought forward instead. JUCE's createEditorIfNeeded
    // returns the existing editor when there is one, and wrapping that in a second unique_ptr
    // would delete it twice.
    if (dockedFrames[k] != nullptr)
    {
        dockedFrames[k]->toFront (true);
        return;
    }
    if (floatingWindows[k] != nullptr)
    {
        floatingWindows[k]->toFront (true);
        return;
    }
    auto* plugin = processor->getFxChain().getSlot (slot).plugin.get();
    // The result is null for a plug-in that has no editor, and then nothing opens. Otherwise the
    // caller owns the editor and passes it on at once.
    if (auto* editor = plugin->createEditorIfNeeded())
        openSlotEditor (slot, std::unique_ptr<juce::Component> (editor));
}

void FxMixerPanel::openSlotEditor (int slot, std::unique_ptr<juce::Component> editor)
{
    juce::Component* host = dockedEditorHost != nullptr && dockedEditorHost->isVisible() ? dockedEditorHost : getParentComponent();
    // On these returns the editor is destroyed with the parameter, so it does not leak when there
    // is nowhere to show it.
    if (host == nullptr || editor == nullptr || ! slotLoaded (slot))
        return;

    const auto k = (size_t) slot;
    juce::WeakReference<FxMixerPanel> weak (this);
    auto frame = std::make_unique<FxEditorFrame> (processor->getFxChain().getSlot (slot).name, std::move (editor), nullptr, nullptr);

    const float s = currentUiScaleFactor();
    const int m = tr (16.0f * s);
    const int fw = frame->getWidth(), fh = frame->getHeight();
    const int hw = host->getWidth(), hh = host->getHeight();
    // The furthest position that still leaves the margin at the right and bottom. A host 1000 wide
    // with a frame of 410 and a margin of 16 gives 574; a frame too large for the host gives 0.
    const int maxX = juce::jmax (0, hw - m - fw), maxY = juce::jmax (0, hh - m - fh);
    // Candidates in order of preference: a spot stepped by slot, then the four corners, the top
    // centre and the middles of the left and right sides. At scale 1 slot 2 starts at (120, 130),
    // unless the limits pull it back.
    const juce::Point<int> candidates[] = {
        { juce::jmin (slot * tr (30.0f * s) + tr (60.0f * s), maxX), juce::jmin (slot * tr (30.0f * s) + tr (70.0f * s), maxY) },
        { m, m }, { maxX, m }, { m, maxY }, { maxX, maxY },
        { juce::jmax (m, hw / 2 - fw / 2), m },
        { m, juce::jmax (m, hh / 2 - fh / 2) },
        { maxX, juce::jmax (m, hh / 2 - fh / 2) }
    };

    // Small children such as buttons do not count as obstacles. The new frame is not yet a child
    // of the host, so it cannot be its own obstacle.
    std::vector<juce::Rectangle<int>> obstacles;
    for (auto* child : host->getChildren())
        if (child->isVisible() && child->getWidth() >= 160 && child->getHeight() >= 120)
            obstacles.push_back (child->getBounds());

    juce::Point<int> best = candidates[0];
    // Minus one means that no candidate has been measured yet, since a real cost is zero or more.
    std::int64_t bestCost = -1;
    for (const auto& candidate : candidates)
    {
        const juce::Rectangle<int> placed (candidate.x, candidate.y, fw, fh);
        std::int64_t cost = 0;
        for (const auto& obstacle : obstacles)
        {
            const auto overlap = placed.getIntersection (obstacle);
            // The cost is the covered area in pixels, summed over the obstacles: an overlap of 100
            // by 50 adds 5000. Where two obstacles overlap each other, the shared part counts
            // twice.
            cost += (std::int64_t) overlap.getWidth() * (std::int64_t) overlap.getHeight();
        }
        // The strict comparison lets the earlier candidate win a tie, and a spot with no overlap
        // ends the search at once.
        if (bestCost < 0 || cost < bestCost)
        {
            bestCost = cost;
            best = candidate;
        }
        if (cost == 0)
            break;
    }

    frame->setTopLeftPosition (best);
    host->addAndMakeVisible (*frame);
    frame->toFront (true);
    // The frame must be stored before the rebinding, which looks it up in dockedFrames and fills
    // in the callbacks that were passed as null above.
    dockedFrames[k] = std::move (frame);
    rebindSlotWindows (slot);
}

void FxMixerPanel::closeSlotEditor (int slot)
{
    // Destroys the frame together with the editor it still owns; a slot without a frame is left as
    // it is.
    if (juce::isPositiveAndBelow (slot, kNumSlots))
        dockedFrames[(size_t) slot].reset();
}

void FxMixerPanel::showEffectEditorFrames()
{
    for (auto& frame : dockedFrames)
        if (frame != nullptr)
            frame->toFront (false);
}

// Gives the slot's docked frame and floating window their callbacks, replacing earlier ones. The
// callbacks hold the slot number and not the plug-in, so they act on whatever the slot contains
// when they run.
void FxMixerPanel::rebindSlotWindows (int slot)
{
    if (! juce::isPositiveAndBelow (slot, kNumSlots))
        return;
    juce::WeakReference<FxMixerPanel> weak (this);
    auto* chain = &processor->getFxChain();
    // Posted, so that a frame or window is never deleted inside its own mouse handler.
    const auto post = [weak, slot] (void (FxMixerPanel::*action) (int))
    {
        return [weak, slot, action]
        {
            juce::MessageManager::callAsync ([weak, slot, action]
                                             {
                                                 // The panel may be gone by the time the posted
                                                 // message is handled; the weak reference is then
                                                 // null and the action is dropped.
                                                 if (auto* panel = weak.get())
                                                     (panel->*action) (slot);
                                             });
        };
    };
    // An empty slot reads as MIDI off whatever its stored flag says, and the toggle below leaves
    // that flag alone.
    const auto midiEnabled = [chain, slot] { return chain->getSlot (slot).plugin != nullptr && chain->getSlot (slot).recvMidi.load(); };
    const auto midiToggled = [chain, slot] (bool on)
    {
        if (chain->getSlot (slot).plugin != nullptr)
            chain->getSlot (slot).recvMidi.store (on);
    };

    if (auto* frame = dockedFrames[(size_t) slot].get())
    {
        frame->onFloat = post (&FxMixerPanel::floatSlotEditor);
        frame->onClose = post (&FxMixerPanel::closeSlotEditor);
        frame->isMidiEnabled = midiEnabled;
        frame->onMidiToggled = midiToggled;
    }
    if (auto* window = floatingWindows[(size_t) slot].get())
    {
        auto& host = window->getHost();
        host.onRedock = post (&FxMixerPanel::redockSlotEditor);
        host.onPinChanged = [window] (bool pinned) { window->setAlwaysOnTop (pinned); };
        host.isMidiEnabled = midiEnabled;
        host.onMidiToggled = midiToggled;
        window->onClose = [weak, slot]
        {
            if (auto* panel = weak.get())
                panel->floatingWindows[(size_t) slot].reset();
        };
    }
}
