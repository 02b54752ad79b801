// The mixer page's gestures: hover, press, drag, release and double-click on its strips, the slot
// and mix-knob menus, slot moves that carry their editor windows, and automating a slot's mix.
#include "fx/panels/FxMixerPanel.h"

#include "fx/panels/FxEditorWindows.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
// Both gain knobs and the slot gain bar cover this range of 30 dB. Its lower end is a gain of
// about 0.063, not silence, and setSlotGainFromX repeats the numbers as literals.
constexpr float kMinDb = -24.0f;
constexpr float kMaxDb = 6.0f;

// Ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
enum SlotMenuItem
{
    openEditorItem = 1,
    bypassItem = 2,
    moveUpItem = 5,
    moveDownItem = 6,
    replaceItem = 7,
    removeItem = 8
};
// Shares the value 1 with openEditorItem without a clash, because the two menus are separate and
// each has its own result handler.
constexpr int kAutomateMixItem = 1;

// Decibels to linear gain, where multiplying by 0.05 is dividing by 20: 0 dB gives 1.0, +6 dB
// about 2.0 and -24 dB about 0.063.
float toGain (float db) { return std::pow (10.0f, db * 0.05f); }

// Grows the area by e on every side to make small controls easier to hit: a knob 20 wide with e =
// 3 becomes 26 wide around the same centre.
juce::Rectangle<float> enlarged (juce::Rectangle<float> a, float e)
{
    return { a.getX() - e, a.getY() - e, juce::jmax (0.0f, a.getWidth() + 2.0f * e), juce::jmax (0.0f, a.getHeight() + 2.0f * e) };
}

// Grows the height alone, so a thin gain bar is easier to hit while its left and right ends, which
// set the value, stay where they are.
juce::Rectangle<float> enlargedVertically (juce::Rectangle<float> a, float e)
{
    return { a.getX(), a.getY() - e, juce::jmax (0.0f, a.getWidth()), juce::jmax (0.0f, a.getHeight() + 2.0f * e) };
}

/** The area test of the page: the right and bottom edges are outside. */
bool inside (juce::Rectangle<float> a, juce::Point<float> p)
{
    return a.getX() <= p.x && p.x < a.getRight() && a.getY() <= p.y && p.y < a.getBottom();
}
} // namespace

// Finds what lies under the pointer, first match winning, and stores it for the paint methods. The
// order follows mouseDown closely, so the highlight agrees with what a press would do.
void FxMixerPanel::mouseMove (const juce::MouseEvent& event)
{
    updateLayout();
    const auto p = event.position;
    auto target = MixerHoverTarget::none;
    int index = -1;

    // Tested before the title band so that the button wins where the two overlap.
    if (inside (closeButtonArea, p))
        target = MixerHoverTarget::closeButton;
    else if (p.y < 30.0f * scale)
        target = MixerHoverTarget::titleBar;
    else if (inside (generatorStripArea, p)
             || (inside (instrumentNameArea, p) && ! inside (enlarged (instrumentKnobArea, 3.0f * scale), p)))
        target = MixerHoverTarget::sourceRow;
    else if (inside (masterBarArea, p))
        target = MixerHoverTarget::masterBar;
    else
        for (int i = 0; i < kNumSlots; ++i)
            if (inside (stripAreas[(size_t) i], p))
            {
                target = MixerHoverTarget::effectStrip;
                index = i;
                break;
            }

    // The index is -1 unless a strip was hit, so it has to be checked before it is used on
    // removeAreas.
    const bool overRemove = index >= 0 && inside (removeAreas[(size_t) index], p);
    // The pointer moves far more often than the target changes; leaving here avoids a repaint of
    // the page on every move.
    if (target == hoverTarget && index == hoverIndex && overRemove == hoverRemove)
        return;
    hoverTarget = target;
    hoverIndex = index;
    hoverRemove = overRemove;
    const bool pointing = target != MixerHoverTarget::none && target != MixerHoverTarget::titleBar;
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void FxMixerPanel::mouseExit (const juce::MouseEvent&)
{
    if (hoverTarget == MixerHoverTarget::none)
        return;
    // The three hover fields are cleared together: a strip index or remove flag has meaning only
    // while the target is effectStrip.
    hoverIndex = -1;
    hoverRemove = false;
    hoverTarget = MixerHoverTarget::none;
    repaint();
}

// Turns a press into an immediate action or into a drag mode with its start values, which
// mouseDrag then works from. The tests run in order of priority and end at the first hit, so
// moving one changes which control wins where areas overlap.
void FxMixerPanel::mouseDown (const juce::MouseEvent& event)
{
    updateLayout();
    // Starts from a neutral state, so a press that hits no draggable control leaves mouseDrag and
    // mouseUp nothing to act on.
    dragMode = MixerDragMode::idle;
    pendingClickSlot = -1;
    const auto p = event.position;
    auto& chain = processor->getFxChain();

    if (inside (closeButtonArea, p))
    {
        if (onCloseRequested)
            onCloseRequested();
        return;
    }
    if (p.y < 30.0f * scale)
    {
        dragMode = MixerDragMode::movePanel;
        // Kept in the panel's own coordinates, because mouseDrag compares later positions with
        // this grab point.
        dragStartPoint = event.getPosition();
        return;
    }
    // The remove and bypass buttons count only while a generator is loaded. They are tested ahead
    // of the strip, whose own press would open the editor.
    if (generatorLoaded())
    {
        auto& generator = processor->getMidiGenerator();
        if (inside (generatorRemoveArea, p))
        {
            // The window goes first because it owns the editor, which must not outlive the plug-in
            // being unloaded.
            generatorWindow.reset();
            generator.unload();
            repaint();
            return;
        }
        if (inside (generatorBypassArea, p))
        {
            generator.bypass.store (! generator.bypass.load());
            repaint();
            return;
        }
    }
    if (inside (generatorStripArea, p))
    {
        if (generatorLoaded())
            showGeneratorEditor();
        else
            showGeneratorPicker();
        return;
    }
    // The enlarged knob can reach into the instrument name area, so it is tested first; mouseMove
    // leaves the same margin out of the name's hover.
    if (inside (enlarged (instrumentKnobArea, 3.0f * scale), p))
    {
        dragMode = MixerDragMode::instrumentGain;
        dragStartY = p.y;
        // The floor keeps a gain of 0 from becoming minus infinity: the drag then starts at -24
        // dB.
        dragStartDb = juce::Decibels::gainToDecibels (chain.generatorGain.load(), kMinDb);
        return;
    }
    if (inside (instrumentNameArea, p))
    {
        if (onInstrumentClicked)
            onInstrumentClicked();
        return;
    }

    // Finds the first strip containing the point; i stays -1 when there is none, and only then are
    // the master bar and the meter considered.
    int i = -1;
    for (int k = 0; k < kNumSlots && i < 0; ++k)
        if (inside (stripAreas[(size_t) k], p))
            i = k;

    if (i < 0)
    {
        if (inside (masterBarArea, p))
        {
            dragMode = MixerDragMode::masterLevel;
            // The floor here is -60 dB, though mouseDrag limits the result to -24..+6 dB. A master
            // at -40 dB therefore stays unchanged on the press and goes to at least -24 dB with
            // the first drag event.
            dragStartDb = juce::Decibels::gainToDecibels (chain.masterGain.load(), -60.0f);
            dragStartX = p.x;
        }
        else if (inside (meterArea, p))
        {
            // A click on the meter clears the clip lamp and both peak marks.
            clipLatched = false;
            peakLeft = peakRight = 0.0f;
            repaint();
        }
        return;
    }

    const auto k = (size_t) i;
    if (! slotLoaded (i))
    {
        // An empty slot has no menu, so a right click on it does nothing and other presses open
        // the picker.
        if (! event.mods.isRightButtonDown())
            showEffectPicker (i);
        return;
    }

    if (event.mods.isRightButtonDown())
    {
        if (inside (enlarged (mixKnobAreas[k], 3.0f * scale), p))
        {
            // The menu answers after this method has returned, so the panel may be gone by then
            // and is held weakly; the slot index is copied.
            juce::WeakReference<FxMixerPanel> weak (this);
            const auto screen = event.getScreenPosition();
            buildMixKnobMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                                              [weak, i] (int result)
                                              {
                                                  if (result == kAutomateMixItem && weak != nullptr)
                                                      weak->automateSlotMix (i);
                                              });
        }
        else
        {
            juce::Component::SafePointer<FxMixerPanel> safe (this);
            buildSlotMenu (i).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                             [safe, i] (int result)
                                             {
                                                 if (safe != nullptr)
                                                     safe->handleSlotMenuResult (i, result);
                                             });
        }
        return;
    }

    auto& slot = chain.getSlot (i);
    // The remove cross comes first among the left-button tests, ahead of the knob, the gain bar,
    // the bypass zone and the rest of the strip.
    if (inside (removeAreas[k], p))
    {
        chain.clearSlot (i);
        // Latency is refreshed after the chain has changed, here and after a bypass toggle, so
        // that it reflects the new state.
        processor->updateLatency();
        repaint();
    }
    else if (inside (enlarged (mixKnobAreas[k], 3.0f * scale), p))
    {
        dragMode = MixerDragMode::slotMix;
        dragSlot = i;
        dragStartY = p.y;
        dragStartMix = slot.mix.load();
    }
    else if (inside (enlargedVertically (gainBarAreas[k], 3.0f * scale), p))
    {
        dragMode = MixerDragMode::slotGain;
        dragSlot = i;
        // The gain bar is absolute: the press itself already sets the value under the pointer,
        // unlike the mix knob, which moves relative to its start.
        setSlotGainFromX (p.x);
    }
    else if (p.x < stripAreas[k].getX() + 18.0f * scale)
    {
        slot.bypass.store (! slot.bypass.load());
        processor->updateLatency();
        repaint();
    }
    else
    {
        dragMode = MixerDragMode::slotStrip;
        dragSlot = i;
        // The press could still be a click or the start of a move. mouseUp opens the editor unless
        // mouseDrag has cancelled this first.
        pendingClickSlot = i;
        dragStartY = p.y;
    }
}

void FxMixerPanel::mouseDrag (const juce::MouseEvent& event)
{
    const auto p = event.position;
    auto& chain = processor->getFxChain();
    const bool fine = event.mods.isShiftDown();

    switch (dragMode)
    {
        case MixerDragMode::instrumentGain:
        {
            // Works from the start value instead of adding steps, so rounding does not build up.
            // At scale 1, 20 pixels up from 0 dB gives +5 dB, or +1.2 dB with Shift; 40 pixels
            // would give +10 and is held at +6.
            const float d = juce::jlimit (kMinDb, kMaxDb, (dragStartY - p.y) * (fine ? 0.06f : 0.25f) / scale + dragStartDb);
            chain.generatorGain.store (toGain (d));
            repaint();
            break;
        }
        case MixerDragMode::movePanel:
        {
            auto* parent = getParentComponent();
            if (parent == nullptr)
                break;
            const int PW = parent->getWidth(), PH = parent->getHeight(), w = getWidth(), h = getHeight();
            // Positions are relative to the panel, which itself moves, so the distance from the
            // grab point is exactly the step still to make to bring that point back under the
            // pointer.
            int nx = getX() + event.getPosition().x - dragStartPoint.x;
            int ny = getY() + event.getPosition().y - dragStartPoint.y;
            const int maxX = juce::jmax (0, PW - w);
            // A panel taller than its parent may slide down until just its title band shows:
            // parent 400, panel 600 and scale 1 give 370. One that fits stays wholly inside:
            // parent 900 gives 300.
            const int maxY = PH < h ? juce::jmax (0, PH - (int) (30.0f * scale)) : PH - h;
            nx = nx < 0 ? 0 : juce::jmin (maxX, nx);
            ny = ny < 0 ? 0 : juce::jmin (juce::jmax (0, maxY), ny);
            setBounds (nx, ny, w, h);
            if (onMoved)
                onMoved ({ nx, ny });
            break;
        }
        case MixerDragMode::masterLevel:
        {
            // Horizontal here, since the master is a bar: at scale 1, 50 pixels to the right add 6
            // dB, or 1.5 dB with Shift.
            const float d = juce::jlimit (kMinDb, kMaxDb, (p.x - dragStartX) * (fine ? 0.03f : 0.12f) / scale + dragStartDb);
            chain.masterGain.store (toGain (d));
            repaint();
            break;
        }
        case MixerDragMode::slotMix:
            // The slot is checked again because it may have been emptied since the press.
            if (slotLoaded (dragSlot))
            {
                // The full mix range takes 130 pixels at scale 1, so 65 pixels up from 0.25 gives
                // 0.75.
                chain.getSlot (dragSlot).mix.store (juce::jlimit (0.0f, 1.0f, (dragStartY - p.y) / (130.0f * scale) + dragStartMix));
                repaint();
            }
            break;
        case MixerDragMode::slotGain:
            setSlotGainFromX (p.x);
            break;
        case MixerDragMode::slotStrip:
        {
            // More than 10 units of vertical travel rules out a click for the rest of this press,
            // even if the pointer comes back.
            if (std::abs (p.y - dragStartY) > 10.0f * scale)
                pendingClickSlot = -1;
            for (int j = 0; j < kNumSlots; ++j)
            {
                if (j == dragSlot || ! inside (stripAreas[(size_t) j], p))
                    continue;
                // Two loaded slots trade places as soon as the pointer enters the other strip.
                // dragSlot then follows the moved effect, so one drag can carry it past several
                // strips; an empty slot is not a target.
                if (slotLoaded (j) && slotLoaded (dragSlot))
                {
                    swapSlotsWithWindows (dragSlot, j);
                    dragSlot = j;
                    repaint();
                }
                break;
            }
            break;
        }
        case MixerDragMode::idle:
            break;
    }
}

void FxMixerPanel::mouseUp (const juce::MouseEvent&)
{
    // A strip press that never became a move counts as a click and opens the editor.
    if (dragMode == MixerDragMode::slotStrip && pendingClickSlot >= 0)
        showSlotEditor (pendingClickSlot);
    if (dragMode == MixerDragMode::movePanel && onMoveFinished)
        onMoveFinished (getPosition());
    dragMode = MixerDragMode::idle;
    dragSlot = -1;
    pendingClickSlot = -1;
    repaint();
}

// Resets the control under the pointer to its neutral value: gain 1.0, which is 0 dB, or a fully
// wet mix. The presses have already run mouseDown, which set a gain bar from the pointer position,
// and this overrides that.
void FxMixerPanel::mouseDoubleClick (const juce::MouseEvent& event)
{
    updateLayout();
    const auto p = event.position;
    auto& chain = processor->getFxChain();

    if (inside (masterBarArea, p))
        chain.masterGain.store (1.0f);
    else if (inside (enlarged (instrumentKnobArea, 3.0f * scale), p))
        chain.generatorGain.store (1.0f);
    else
    {
        bool matched = false;
        for (int i = 0; i < kNumSlots && ! matched; ++i)
        {
            // Empty slots still have knob and bar areas, but there is nothing in them to reset.
            if (! slotLoaded (i))
                continue;
            auto& slot = chain.getSlot (i);
            if (inside (enlarged (mixKnobAreas[(size_t) i], 3.0f * scale), p))
            {
                slot.mix.store (1.0f);
                matched = true;
            }
            else if (inside (enlargedVertically (gainBarAreas[(size_t) i], 3.0f * scale), p))
            {
                slot.gain.store (1.0f);
                matched = true;
            }
        }
        if (! matched)
            return;
    }
    repaint();
}

// Maps a position on the dragged slot's bar to -24..+6 dB, leaving out one pixel at each end as
// the painting does. On a bar 102 wide, 81 pixels from its left edge gives n = 0.8, so 0 dB and
// gain 1.0.
void FxMixerPanel::setSlotGainFromX (float x)
{
    if (! slotLoaded (dragSlot))
        return;
    const auto& bar = gainBarAreas[(size_t) dragSlot];
    const float n = juce::jlimit (0.0f, 1.0f, (x - bar.getX() - 1.0f) / (bar.getWidth() - 2.0f));
    processor->getFxChain().getSlot (dragSlot).gain.store (toGain (n * 30.0f - 24.0f));
    repaint();
}

juce::PopupMenu FxMixerPanel::buildSlotMenu (int slot)
{
    juce::PopupMenu menu;
    const bool bypassed = processor->getFxChain().getSlot (slot).bypass.load();
    menu.addItem (openEditorItem, "Open Editor");
    menu.addItem (bypassItem, bypassed ? "Enable" : "Bypass");
    menu.addSeparator();
    // Moving needs a loaded neighbour, as in dragging. The limits are literals for slots 0 to 3,
    // and handleSlotMenuResult repeats them, so a different slot count means changing both.
    menu.addItem (moveUpItem, "Move Up", slot >= 1 && slot <= 3 && slotLoaded (slot - 1));
    menu.addItem (moveDownItem, "Move Down", slot >= 0 && slot <= 2 && slotLoaded (slot + 1));
    menu.addItem (replaceItem, "Replace...");
    menu.addSeparator();
    menu.addItem (removeItem, "Remove");
    return menu;
}

juce::PopupMenu FxMixerPanel::buildMixKnobMenu()
{
    juce::PopupMenu menu;
    menu.addItem (kAutomateMixItem, "Automate Mix in Expression Lane");
    return menu;
}

void FxMixerPanel::handleSlotMenuResult (int slot, int result)
{
    // A result of 0 means the menu was dismissed. The slot is tested again because it may have
    // been emptied while the menu was open.
    if (result == 0 || ! slotLoaded (slot))
        return;
    auto& chain = processor->getFxChain();

    switch (result)
    {
        case openEditorItem: showSlotEditor (slot); break;
        case bypassItem:
            chain.getSlot (slot).bypass.store (! chain.getSlot (slot).bypass.load());
            processor->updateLatency();
            break;
        case moveUpItem: if (slot >= 1) swapSlotsWithWindows (slot, slot - 1); break;
        case moveDownItem: if (slot <= 2) swapSlotsWithWindows (slot, slot + 1); break;
        case replaceItem: showEffectPicker (slot); break;
        case removeItem:
            chain.clearSlot (slot);
            processor->updateLatency();
            break;
        default: return;
    }
    repaint();
}

// Swaps the two effects and lets their editor windows go with them, so each window stays with its
// plug-in. The windows are rebound last, once both holders have their new contents.
void FxMixerPanel::swapSlotsWithWindows (int a, int b)
{
    processor->getFxChain().swapSlots (a, b);
    std::swap (floatingWindows[(size_t) a], floatingWindows[(size_t) b]);
    std::swap (dockedFrames[(size_t) a], dockedFrames[(size_t) b]);
    rebindSlotWindows (a);
    rebindSlotWindows (b);
}

void FxMixerPanel::automateSlotMix (int slot)
{
    auto name = processor->getFxChain().getSlot (slot).name;
    // A slot without a name is labelled by its position counted from 1, so slot 2 becomes "FX 3"
    // and its lane "FX 3 Mix".
    if (name.isEmpty())
        name = "FX " + juce::String (slot + 1);
    const int index = processor->mapFxSlotMix (slot, name);
    // A negative index means no mapping was made, so the listener is not told.
    if (index < 0)
        return;
    if (onMixAutomated)
        onMixAutomated (index, name + " Mix");
}
