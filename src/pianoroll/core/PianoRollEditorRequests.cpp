// Core: what the editor window asks of the roll (playback toggle, toasts, the status-bar hint).
#include "pianoroll/core/PianoRollEditor.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"

namespace
{
juce::String keyed (ShortcutAction action, const char* rest)
{
    return "(" + ShortcutRegistry::instance().getKeyLabel (action) + ") " + rest;
}
} // namespace

void PianoRollEditor::togglePlayback()
{
    if (processor != nullptr && ! processor->outputEnabled.load (std::memory_order_acquire))
    {
        toastOutputDisabled();
        return;
    }

    if (onTogglePlayback)
        onTogglePlayback (markerBeat);
}

void PianoRollEditor::showToast (const juce::String& title, const juce::String& message)
{
    toastTitle = title;
    toastMessage = message;
    toastAlpha = 1.0f;
    toastAgeTicks = 0;
    repaint();
}

void PianoRollEditor::toastOutputDisabled()
{
    showToast ("Output is disabled", "Right-click the loop bar to re-enable output");
}

void PianoRollEditor::toastPauseHost()
{
    showToast ("Pause the DAW to use plugin playback", "Drag the playhead to set a start location");
}

juce::String PianoRollEditor::getStatusHint (const juce::Image*& icon)
{
    icon = nullptr;

    if (statusText.isNotEmpty())
    {
        if (juce::Time::getMillisecondCounter() < statusUntilMs)
            return statusText;
        statusText.clear();
    }

    if (hoverHint.isNotEmpty())
        return hoverHint;

    if (itemHint.isNotEmpty())
        return itemHint;

    const bool dragErase = UserSettings::instance().getRightClickMode() == 0;

    switch (tool)
    {
        case PianoRollTool::pencil:
            return keyed (ShortcutAction::toolPencil, dragErase
                              ? "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  Esc: Stop all notes"
                              : "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RClick: Erase  |  Esc: Stop all notes");
        case PianoRollTool::point:
            return keyed (ShortcutAction::toolPoint, "Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu");
        case PianoRollTool::select:
            return keyed (ShortcutAction::toolSelect, "Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete");
        case PianoRollTool::cut:
            return keyed (ShortcutAction::toolCut, "Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free");
        case PianoRollTool::brush:
            return keyed (ShortcutAction::toolBrush, "Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify");
        case PianoRollTool::stamp:
            return keyed (ShortcutAction::toolStamp, "Stamp  |  Click: Place");
        case PianoRollTool::perform:
            return "Perform  |  Press Play, then click+drag to record sliding pitch";
        case PianoRollTool::camera:
            return "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete";
    }

    return "(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes";
}
