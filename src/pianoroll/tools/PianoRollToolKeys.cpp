// Edit operations: the keys of the note tools (Escape of an open tool dialog, Q, the quick ramp,
// the join settings), tried by the roll's key handler before its own keys.
#include "pianoroll/core/PianoRollEditor.h"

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
        if (state.quantizeDialog != nullptr)
            return call (state.quantizeDialog->onCancel);
        if (state.grooveDialog != nullptr)
            return call (state.grooveDialog->onCancel);
        if (state.unisonDialog != nullptr)
            return call (state.unisonDialog->onCancel);
        if (state.strumDialog != nullptr)
            return call (state.strumDialog->onCancel);
        if (state.rampDialog != nullptr)
            return call (state.rampDialog->onCancel);
        if (state.chopDialog != nullptr)
            return call (state.chopDialog->onCancel);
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
