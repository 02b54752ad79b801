// RoutingDialog: the port model's row states, the mouse, wheel and keys, the output menu and the
// refresh timer.
#include "midiio/panels/RoutingDialog.h"

#include "platform/PlatformClock.h"
#include "settings/UserSettings.h"

// Keyboard focus is needed for Escape and for typing into the range editor. The refresh does not
// start here but with startRefreshing().
RoutingDialog::RoutingDialog()
{
    setWantsKeyboardFocus (true);
}

// Ends the refresh before the callbacks and the port model are destroyed.
RoutingDialog::~RoutingDialog()
{
    stopTimer();
}

void RoutingDialog::timerCallback()
{
    // Refreshing comes first so that the repaint shows the new port model.
    if (onRefresh)
        onRefresh();
    repaint();
}

//==================================================================================================
bool RoutingDialog::isInputReceiving (int index) const
{
    // juce::Array answers an index past its end with 0, not -1, and 0 would read as a message that
    // has just arrived. The array therefore needs an entry for each available input.
    const auto a = msSinceChannelMessage[index];
    // An age of -1 means never and fails the second test. 1199 ms still counts as receiving, 1200
    // ms does not.
    return enabledInputs.contains (availableInputs[index]) && a >= 0 && a < kReceivingMs;
}

// The first state that fits wins, so the order of the tests is their priority: a failed port says
// so even if it is also listed as enabled.
juce::String RoutingDialog::getInputStateText (int index) const
{
    const auto& name = availableInputs[index];
    const bool enabled = enabledInputs.contains (name);
    const auto a = msSinceChannelMessage[index];
    const auto b = msSinceAnyMessage[index];

    if (failedInputs.contains (name))
        return "in use elsewhere";
    if (isInputReceiving (index))
        return "receiving";
    // Younger ages have already returned as receiving, so this starts at 1200 ms, shown as "1s"
    // because the division drops the rest. Once a channel message has come, an enabled port stays
    // in this state or the one above and never returns to the idle texts below.
    if (enabled && a >= 0)
        return juce::String (a / 1000) + "s since last note";
    // Reached only if no channel message has ever come, but something else arrived within the last
    // three seconds.
    if (enabled && b >= 0 && b < kConnectedMs)
        return "connected, idle";
    if (enabled)
        return "on - nothing yet";
    return "off";
}

juce::String RoutingDialog::getInputCounterText() const
{
    const int count = availableInputs.size();
    if (count <= kMaxVisibleInputs)
        return {};
    // More than four inputs are known here, so this is 4. Scrolled down by 2 in a list of 6, the
    // text reads "showing 3-6 of 6".
    const int shown = juce::jmin (count, kMaxVisibleInputs);
    return "showing " + juce::String (inputScroll + 1) + "-" + juce::String (inputScroll + shown) + " of "
           + juce::String (count) + "  (scroll)";
}

//==================================================================================================
juce::PopupMenu RoutingDialog::buildOutputMenu() const
{
    juce::PopupMenu menu;
    // Ids start at 1 because a JUCE menu reports 0 when it is dismissed without a choice.
    menu.addItem (1, "None - host only", true, outputPortName.isEmpty());
    // Ports are matched by name, so two outputs with the same name would both be ticked.
    for (int i = 0; i < availableOutputs.size(); ++i)
        menu.addItem (i + 2, availableOutputs[i], true, availableOutputs[i] == outputPortName);
    return menu;
}

// Static, with a SafePointer, because the menu answers later and the dialog may be gone by then.
void RoutingDialog::handleOutputMenuResult (juce::Component::SafePointer<RoutingDialog> dialog,
                                            const juce::StringArray& names, int result)
{
    if (result == 0)
        return;

    // Undoes the offset of buildOutputMenu: result 4 is names[2]. The empty string stands for no
    // port, as in outputPortName.
    const auto chosen = result == 1 ? juce::String() : names[result - 2];
    if (dialog == nullptr)
        return;
    if (dialog->onOutputSelect)
        dialog->onOutputSelect (chosen);
    // Checked again because the callback may have deleted the dialog.
    if (dialog != nullptr)
        dialog->repaint();
}

void RoutingDialog::showOutputMenu()
{
    // The names are taken now: the list may be refreshed while the menu is open.
    juce::Component::SafePointer<RoutingDialog> safe (this);
    const auto names = availableOutputs;
    // The box is recorded in panel coordinates; it must pass through the panel's shrink before it
    // is turned into a screen area, or the menu would open in the wrong place.
    const auto screenArea = localAreaToGlobal (outputBoxBounds.transformedBy (panelToDialog)).getSmallestIntegerContainer();
    buildOutputMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (screenArea),
                                     [safe, names] (int result) { handleOutputMenuResult (safe, names, result); });
}

//==================================================================================================
void RoutingDialog::mouseDown (const juce::MouseEvent& e)
{
    // The hit areas are in panel coordinates, so the click is converted once for all the tests
    // below. The first area that matches takes the click.
    const auto position = toPanel (e.getPosition().toFloat());
    const auto call = [] (const std::function<void()>& callback)
    {
        if (callback)
            callback();
    };

    // An open range editor lies over the panel and takes each click, so nothing beneath it can
    // react.
    if (rangeEditorTarget != noRangeEditor)
    {
        rangeEditorMouseDown (position);
        return;
    }

    // A click outside the panel closes the dialog like its two buttons. The return follows
    // directly, so no member is used after onClose.
    if (closeButtonBounds.contains (position) || doneButtonBounds.contains (position) || ! panelBounds.contains (position))
    {
        call (onClose);
        return;
    }

    if (toggleRowBounds[midiOutputRow].contains (position) || toggleRowBounds[internalAudioRow].contains (position))
    {
        // The reference picks which of the two switches to flip; the editor then reads the new
        // values through onApply.
        auto& value = toggleRowBounds[midiOutputRow].contains (position) ? midiOutputEnabled : internalAudioEnabled;
        value = ! value;
        call (onApply);
    }
    else if (toggleRowBounds[dawInputRow].contains (position))
    {
        // Flipped before the call, because the callback passes no value and the new state is in
        // this member.
        dawInputMuted = ! dawInputMuted;
        call (onDawInputMuteChanged);
    }
    else if (toggleRowBounds[passthroughRow].contains (position))
    {
        passthroughOn = ! passthroughOn;
        if (onPassthroughChanged)
            onPassthroughChanged (passthroughOn);
    }
    else if (outputBoxBounds.contains (position))
    {
        showOutputMenu();
        return;
    }
    else
    {
        // Stops the searches after the first hit, and tells at the end whether anything changed
        // that needs a repaint.
        bool handled = false;
        for (size_t k = 0; k < rateChipBounds.size() && ! handled; ++k)
            if (rateChipBounds[k].contains (position))
            {
                handled = true;
                outputRate = outputRateChoices[k];
                if (onOutputRateChanged)
                    onOutputRateChanged (outputRate);
            }

        // Tests only the rows in use and adds the scroll offset: scrolled by 2, row 1 is
        // availableInputs[3]. enabledInputs is left alone here; the callback just gets the wanted
        // state.
        for (int i = 0; i < visibleInputRows && ! handled; ++i)
            if (inputRowBounds[(size_t) i].contains (position))
            {
                handled = true;
                // A copy, so the name survives if the callback replaces the list.
                const auto port = availableInputs[inputScroll + i];
                if (onInputToggle)
                    onInputToggle (port, ! enabledInputs.contains (port));
            }

        for (int i = 0; i < 2 && ! handled; ++i)
            if (modeSegmentBounds[(size_t) i].contains (position))
            {
                handled = true;
                midiOutputMode = i;
                call (onApply);
            }

        // Only the controls of the chosen mode are tested, so areas recorded for the other mode
        // cannot take the click.
        if (! handled && midiOutputMode == 0)
        {
            // Widens the switch's target by 4 px on each side at 100 % UI scale and by 6 px at 150
            // %.
            const auto grow = 4.0f * (float) UserSettings::instance().getUiScalePercent() / 100.0f;
            const auto wheelSwitch = globalWheelSwitchBounds.expanded (grow);
            // The unwidened area is tested for emptiness because expanding an empty rectangle by 4
            // px gives one of 8 by 8, which would catch clicks with no switch there.
            if (! globalWheelSwitchBounds.isEmpty() && wheelSwitch.contains (position))
            {
                handled = true;
                mpeWheelEnabled = ! mpeWheelEnabled;
                call (onApply);
            }
            // The short circuit stops at the first hit, so one click changes no more than one
            // value.
            handled = handled || rangeFieldMouseDown (position, globalRangeFieldBounds, globalWheelRange)
                      || rangeFieldMouseDown (position, mpeRangeFieldBounds, mpePerNoteRange);
        }
        else if (! handled)
        {
            handled = rangeFieldMouseDown (position, pitchWheelRangeFieldBounds, pitchWheelRange);
        }

        if (! handled)
            return;
    }

    repaint();
}

void RoutingDialog::mouseExit (const juce::MouseEvent&)
{
    // A point far outside, so that no row counts as hovered.
    hoverPoint = kNoHover;
    repaint();
}

void RoutingDialog::mouseMove (const juce::MouseEvent& e)
{
    // Kept in dialog coordinates, whereas the cursor test in the next statement converts to panel
    // coordinates.
    hoverPoint = e.position;
    setMouseCursor (isOverClickable (toPanel (e.getPosition().toFloat())) ? juce::MouseCursor::PointingHandCursor
                                                                 : juce::MouseCursor::NormalCursor);
    repaint();
}

// Decides only the cursor shape and must be kept in step with mouseDown: a new control needs an
// entry in both. While the range editor is open, only its two buttons count.
bool RoutingDialog::isOverClickable (juce::Point<float> position) const
{
    if (rangeEditorTarget != noRangeEditor)
        return rangeEditorApplyBounds.contains (position) || rangeEditorCancelBounds.contains (position);

    // Generic because the arrays of areas differ in length.
    const auto anyContains = [&position] (const auto& areas)
    {
        for (const auto& area : areas)
            if (area.contains (position))
                return true;
        return false;
    };

    return closeButtonBounds.contains (position) || doneButtonBounds.contains (position)
           || outputBoxBounds.contains (position) || globalWheelSwitchBounds.contains (position)
           || anyContains (inputRowBounds) || anyContains (toggleRowBounds) || anyContains (mpeRangeFieldBounds)
           || anyContains (globalRangeFieldBounds) || anyContains (pitchWheelRangeFieldBounds)
           || anyContains (modeSegmentBounds) || anyContains (rateChipBounds);
}

void RoutingDialog::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int count = availableInputs.size();
    if (! inputListBounds.contains (toPanel (e.getPosition().toFloat())) || count <= kMaxVisibleInputs || wheel.deltaY == 0.0f)
        return;

    // Moves one row per wheel event, whatever its size; a positive delta goes towards the start.
    // With 6 inputs the offset stays within 0 to 2, and the test for more than four inputs keeps
    // the upper limit above the lower.
    inputScroll = juce::jlimit (0, count - kMaxVisibleInputs, inputScroll - (wheel.deltaY > 0.0f ? 1 : -1));
    repaint();
}

// Returning true marks the key as used. With the range editor closed only plain Escape is used and
// the rest go on to the parent; with it open each key is swallowed, so typing cannot trigger
// anything else.
bool RoutingDialog::keyPressed (const juce::KeyPress& key)
{
    const bool plain = ! (key.getModifiers().isShiftDown() || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown());

    if (rangeEditorTarget == noRangeEditor)
    {
        if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
        {
            if (onClose)
                onClose();
            return true;
        }
        return false;
    }

    const auto character = key.getTextCharacter();
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (plain)
            closeRangeEditor();
    }
    else if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (plain)
            applyRangeEditor();
    }
    else if (key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        if (plain)
        {
            rangeEditorText = rangeEditorText.dropLastCharacters (1);
            repaint();
        }
    }
    else if (character >= '0' && character <= '9' && rangeEditorText.length() < 2)
    {
        // Two digits at most, so the text cannot pass 99. The editor opens with the current value,
        // so after "48" a digit is accepted only once Backspace has made room.
        rangeEditorText << juce::String::charToString (character);
        repaint();
    }
    return true;
}

//==================================================================================================
// The bend range editor.
int RoutingDialog::getRangeValue (int target) const
{
    return target == globalWheelRange ? mpeManagerBendRange : target == mpePerNoteRange ? mpePitchBendRange : monoBendRange;
}

// The writable twin of getRangeValue; both must map the targets alike. A target that is neither of
// the two MPE ranges falls through to the mono range.
int& RoutingDialog::rangeValue (int target)
{
    return target == globalWheelRange ? mpeManagerBendRange : target == mpePerNoteRange ? mpePitchBendRange : monoBendRange;
}

// The arrays are static, so the returned reference stays valid. Their order is that of a field's
// first four areas.
const std::array<int, 4>& RoutingDialog::getRangePresets (int target)
{
    static constexpr std::array<int, 4> bendPresets { 2, 12, 24, 48 }, globalWheelPresets { 1, 2, 7, 12 };
    return target == globalWheelRange ? globalWheelPresets : bendPresets;
}

void RoutingDialog::openRangeEditor (int target)
{
    rangeEditorTarget = target;
    rangeEditorText = juce::String (getRangeValue (target));
    // JUCE can give the focus only to a component that is on screen.
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void RoutingDialog::applyRangeEditor()
{
    const int value = rangeEditorText.getIntValue();
    // An empty text or a zero is dropped: the editor closes, the old value stays and onApply is
    // not called. Anything above 96 is stored as 96.
    if (rangeEditorText.isNotEmpty() && value > 0)
    {
        rangeValue (rangeEditorTarget) = juce::jmin (value, kMaxRange);
        if (onApply)
            onApply();
    }
    // Last, because it resets rangeEditorTarget, which picks the value written above.
    closeRangeEditor();
}

// Clearing the target is what hands mouse and keys back to the panel.
void RoutingDialog::closeRangeEditor()
{
    rangeEditorTarget = noRangeEditor;
    rangeEditorText.clear();
    repaint();
}

// A click on the card beside its buttons leaves the editor open; one outside the card cancels it.
bool RoutingDialog::rangeEditorMouseDown (juce::Point<float> position)
{
    if (rangeEditorApplyBounds.contains (position))
        applyRangeEditor();
    else if (rangeEditorCancelBounds.contains (position) || ! rangeEditorCardBounds.contains (position))
        closeRangeEditor();
    return true;
}

// Areas 0 to 3 are the preset chips and area 4 opens the editor. The third chip of the global
// wheel field, for example, stores 7. The result tells mouseDown whether the click was used.
bool RoutingDialog::rangeFieldMouseDown (juce::Point<float> position, const std::array<juce::Rectangle<float>, 5>& field, int target)
{
    for (int i = 0; i < 4; ++i)
        if (field[(size_t) i].contains (position))
        {
            rangeValue (target) = getRangePresets (target)[(size_t) i];
            if (onApply)
                onApply();
            return true;
        }

    if (field[4].contains (position))
    {
        openRangeEditor (target);
        return true;
    }
    return false;
}
