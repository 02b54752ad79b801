// Mouse handling: presses on the toolbar row (the seven tool buttons, and the playback strip's
// controls: "Space:" pill, AUTO, TRIGGER, OFF, gear, groove, snapping, scale, grid and help) and on
// the hidden playback switch at the bottom centre of the roll. None of them edits notes, so none
// pushes an undo snapshot.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// The grid button at the left end of the toolbar row, at 100 % UI scale.
constexpr float kGridButtonX = 6.0f;
constexpr float kGridButtonWidth = 27.0f, kGridButtonHeight = 18.0f;

// The bottom playback switch: whole pixels, never scaled.
constexpr int kSwitchWidth = 280;
constexpr int kSwitchExpandedHeight = 100, kSwitchCollapsedHeight = 22;
constexpr int kSwitchBottomMargin = 8;
constexpr int kSwitchHeaderHeight = 24;
constexpr int kSwitchButtonWidth = 65, kSwitchButtonHeight = 20;
constexpr int kSwitchButtonTop = 42;
constexpr int kSwitchFirstButtonX = 10 + (kSwitchWidth - 20 - 178) / 2 + 44;
constexpr int kSwitchButtonPitch = 69;

constexpr int kPlaybackAuto = 0, kPlaybackTrigger = 1;

/** Inclusive on every edge: a press on a control's border belongs to it. */
bool containsInclusive (const juce::Rectangle<float>& r, juce::Point<float> p) noexcept
{
    return ! r.isEmpty() && p.x >= r.getX() && p.x <= r.getRight() && p.y >= r.getY() && p.y <= r.getBottom();
}
} // namespace

bool RollMouseHandlers::isInToolButtonRow (const PressPoint& p) const
{
    const auto row = RollPaintCommands { roll }.getToolButtonRow().row();
    return p.x >= row.getX() && p.x <= row.getRight() && p.y >= row.getY() && p.y <= row.getBottom();
}

bool RollMouseHandlers::pressToolButton (const PressPoint& p)
{
    const auto row = RollPaintCommands { roll }.getToolButtonRow();

    for (int i = 0; i < ToolButtonRow::numButtons; ++i)
    {
        if (! containsInclusive (row.button (i), p.position()))
            continue;

        roll.tool = static_cast<PianoRollTool> (i);
        roll.setMouseCursor (RollPanelCommands { roll }.getToolCursor());
        roll.repaint();
        return true;
    }

    return false;
}

/** The snapping button answers before the panels that do not set anything up (Export, Note Design,
    the shortcut overlay); the settings panels and Design keep its clicks. */
bool RollMouseHandlers::pressSnappingButton (const PressPoint& p)
{
    const auto& button = roll.toolbarState->playbackStripBounds.snappingButtonBounds;
    if (p.y < 0.0f || p.y >= static_cast<float> (roll.viewModel.toolbarHeight) || isInToolButtonRow (p)
        || ! containsInclusive (button, p.position()))
        return false;

    showSnappingMenu (button.getBottomLeft().toInt());
    return true;
}

bool RollMouseHandlers::pressToolbarRow (const PressPoint& p)
{
    if (p.y < 0.0f || p.y >= static_cast<float> (roll.viewModel.toolbarHeight) || isInToolButtonRow (p))
        return false;

    const auto at = p.position();
    const auto& strip = roll.toolbarState->playbackStripBounds;
    auto* outputEnabled = roll.processor != nullptr ? &roll.processor->outputEnabled : nullptr;

    const auto choosePlaybackMode = [this, outputEnabled] (int mode)
    {
        roll.playbackState.playbackMode = mode;

        if (roll.processor != nullptr)
        {
            roll.processor->triggerEnabled.store (mode == kPlaybackTrigger, std::memory_order_release);
            roll.processor->playbackMode.store (mode, std::memory_order_release);
        }

        if (outputEnabled != nullptr)
            outputEnabled->store (true, std::memory_order_release);
    };

    if (containsInclusive (strip.spacePill, at))
    {
        roll.playbackState.spaceBarToDaw = ! roll.playbackState.spaceBarToDaw;
    }
    else if (containsInclusive (strip.autoButton, at))
    {
        choosePlaybackMode (kPlaybackAuto);
    }
    else if (containsInclusive (strip.triggerButton, at))
    {
        choosePlaybackMode (kPlaybackTrigger);
    }
    else if (containsInclusive (strip.offButton, at))
    {
        if (outputEnabled != nullptr)
            outputEnabled->store (false, std::memory_order_release);
    }
    else if (containsInclusive (strip.gearButton, at))
    {
        if (roll.playbackState.playbackMode == kPlaybackAuto)
        {
            RollPanelCommands { roll }.openPlaybackSettingsPanel();
            return true;
        }

        RollPanelCommands { roll }.toggleTriggerDialog();
    }
    else if (containsInclusive (strip.grooveButton, at))
    {
        RollToolCommands { roll }.showGrooveDialog();
    }
    else if (containsInclusive (strip.snappingButtonBounds, at))
    {
        showSnappingMenu (strip.snappingButtonBounds.getBottomLeft().toInt());
        return true;
    }
    else if (containsInclusive (strip.scaleButton, at))
    {
        // The highlight stays on even when the dialog is then dismissed.
        if (! roll.gridState.scaleHighlight)
            roll.gridState.scaleHighlight = true;

        RollToolCommands { roll }.showScaleHighlightDialog();
    }
    else
    {
        const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
        const float height = kGridButtonHeight * s;
        const juce::Rectangle<float> gridSettingsButtonBounds (kGridButtonX, (static_cast<float> (roll.viewModel.toolbarHeight) - height) / 2.0f,
                                                               kGridButtonWidth * s, height);

        if (containsInclusive (gridSettingsButtonBounds, at))
        {
            showGridMenu (gridSettingsButtonBounds.getBottomLeft().toInt());
            return true;
        }

        if (! containsInclusive (strip.helpButton, at))
            return true;

        roll.panelFlags.helpPanelOpen = ! roll.panelFlags.helpPanelOpen;
    }

    roll.repaint();
    return true;
}

bool RollMouseHandlers::pressBottomPlaybackSwitch (const PressPoint& p, bool firstTest)
{
    const int height = roll.toolbarState->bottomSwitchExpanded ? kSwitchExpandedHeight : kSwitchCollapsedHeight;
    const int top = roll.getHeight() - kSwitchBottomMargin - height;
    const int left = (roll.getWidth() - kSwitchWidth) / 2;
    const juce::Point<int> at (static_cast<int> (p.x), static_cast<int> (p.y));

    if (! juce::Rectangle<int> (left, top, kSwitchWidth, height).contains (at))
        return false;

    if (at.y < top + kSwitchHeaderHeight || ! roll.toolbarState->bottomSwitchExpanded)
    {
        roll.toolbarState->bottomSwitchExpanded = ! roll.toolbarState->bottomSwitchExpanded;
        roll.repaint();
        return true;
    }

    for (const int mode : { kPlaybackAuto, kPlaybackTrigger })
    {
        const juce::Rectangle<int> button (left + kSwitchFirstButtonX + mode * kSwitchButtonPitch, top + kSwitchButtonTop,
                                           kSwitchButtonWidth, kSwitchButtonHeight);

        if (! button.contains (at))
            continue;

        // Only the mode shown and the trigger switch change; the output stays as it was.
        roll.playbackState.playbackMode = mode;

        if (roll.processor != nullptr)
            roll.processor->triggerEnabled.store (mode == kPlaybackTrigger, std::memory_order_release);

        roll.repaint();
        return true;
    }

    return ! firstTest;
}
