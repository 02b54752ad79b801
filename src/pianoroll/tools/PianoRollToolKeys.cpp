// Edit operations: the keys of the note tools (Escape of an open tool dialog, Q, the quick ramp,
// the join settings), tried by the roll's key handler before its own keys.
#include "pianoroll/core/PianoRollEditor.h"

#include "modulation/panels/LFODialog.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "settings/ShortcutRegistry.h"

namespace
{
bool plain (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
}

bool isLetter (const juce::KeyPress& key, juce::juce_wchar letter)
{
    return juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode())) == letter;
}

/** Calls the callback when installed; true when it was. */
bool call (const std::function<void()>& callback)
{
    if (! callback)
        return false;
    const auto copy = callback;   // the callback may delete its dialog and with it the original
    copy();
    return true;
}
} // namespace

bool NoteTools::keyPressed (PianoRollEditor& roll, const juce::KeyPress& key)
{
    auto& state = roll.getNoteToolState();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain (key))
    {
        // The first open dialog with a cancel action restores the notes it changed and closes.
        const std::function<void()>* cancels[] = {
            roll.getLfoDialog() != nullptr ? &roll.getLfoDialog()->onCancel : nullptr,
            state.rampDialog != nullptr ? &state.rampDialog->onCancel : nullptr,
            state.strumDialog != nullptr ? &state.strumDialog->onCancel : nullptr,
            state.chopDialog != nullptr ? &state.chopDialog->onCancel : nullptr,
            state.unisonDialog != nullptr ? &state.unisonDialog->onCancel : nullptr,
            roll.tuneDialog != nullptr ? &roll.tuneDialog->onCancel : nullptr,
            state.quantizeDialog != nullptr ? &state.quantizeDialog->onCancel : nullptr,
            state.grooveDialog != nullptr ? &state.grooveDialog->onCancel : nullptr,
        };
        for (const auto* cancel : cancels)
            if (cancel != nullptr && call (*cancel))
                return true;
        return false;
    }

    if (isLetter (key, 'q') && key.getModifiers().isShiftDown() && state.quantizeDialog != nullptr)
        return true;

    if (isLetter (key, 'q') && plain (key))
    {
        if (state.quantizeDialog != nullptr)
            return call (state.quantizeDialog->onApply) || true;

        if (! roll.selectedNoteIds.empty())
        {
            roll.quantizeRepeatOrOpen();
            return true;
        }
    }

    const auto& registry = ShortcutRegistry::instance();
    if (const int rampKey = registry.getBinding (ShortcutAction::quickRamp).key; rampKey != 0 && ! roll.selectedNoteIds.empty())
    {
        if (registry.matchesKeyPress (ShortcutAction::quickRamp, key) && plain (key))
        {
            reapplyRamp (roll);
            return true;
        }
        const auto mods = key.getModifiers();
        if (mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown() && isLetter (key, static_cast<juce::juce_wchar> (rampKey)))
        {
            roll.showRampDialog();
            return true;
        }
    }

    if (const int joinKey = registry.getBinding (ShortcutAction::quickJoin).key; joinKey != 0)
    {
        const auto mods = key.getModifiers();
        if (mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown() && isLetter (key, static_cast<juce::juce_wchar> (joinKey)))
        {
            roll.showJoinSettingsDialog();
            return true;
        }
    }

    // The plain strum key repeats the stored strum once the dialog has set one.
    if (ShortcutRegistry::instance().matchesKeyPress (ShortcutAction::strum, key) && plain (key)
        && ! roll.selectedNoteIds.empty() && state.strumConfigured)
    {
        applyStrum (roll);
        return true;
    }

    // The plain chop key repeats the saved chop as separate notes (or opens the dialog until then).
    if (registry.matchesKeyPress (ShortcutAction::chop, key) && plain (key) && ! roll.selectedNoteIds.empty())
    {
        chopRepeatOrOpen (roll);
        roll.repaint();
        return true;
    }

    return false;
}
