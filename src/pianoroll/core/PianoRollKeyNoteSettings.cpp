// Key note settings: the "Note Settings" dialog of one key of the key column, where it sits, and
// what its result changes (the roll's key table, the processor's copy, the colours of the key's notes).
#include "pianoroll/core/PianoRollEditor.h"

#include "dialogs/CustomNoteSettingsDialog.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"
#include "settings/UserSettings.h"
#include "pianoroll/panels/RollPanelCommands.h"

// Builds the dialog from the key's stored settings and connects its callbacks to the steps below,
// which store the result, resize the dialog and close it. A key outside the roll's range opens
// nothing.
void RollPanelCommands::openKeyNoteSettings (int note, float, float y)
{
    if (note < 0 || note >= roll.kNumKeys)
        return;

    // Only one key's dialog exists at a time; an open one is dropped without applying its entries.
    if (roll.keyNoteDialog != nullptr)
    {
        roll.removeChildComponent (roll.keyNoteDialog.get());
        roll.keyNoteDialog.reset();
    }

    KeyNoteSettings current;
    // Looked up with find, so that merely opening the dialog adds no entry to the table; a key
    // without one shows the defaults.
    if (const auto it = roll.noteLook.keyNoteSettings.find (note); it != roll.noteLook.keyNoteSettings.end())
        current = it->second;

    roll.keyNoteDialog = std::make_unique<CustomNoteSettingsDialog> (note, noteNameForPitch (note), current.customName,
                                                                current.autoColour, current.colour);
    auto& dialog = *roll.keyNoteDialog;

    // The roll outlives its own child; the deferred close checks that the roll is still there.
    dialog.onResult = [&roll = roll, note] (const CustomNoteSettingsDialog::Result& r)
    {
        RollCoreSteps { roll }.applyKeyNoteResult (note, r.name, r.autoColour, r.colour, r.clear);
        RollCoreSteps { roll }.closeKeyNoteDialogLater();
    };
    dialog.onCancel = [&roll = roll] { RollCoreSteps { roll }.closeKeyNoteDialogLater(); };
    dialog.onAutoColourChanged = [&roll = roll] (bool autoColour)
    {
        // Passing the current top keeps the dialog in place while its height changes, unless it
        // would then reach past the bottom.
        if (roll.keyNoteDialog != nullptr)
            RollCoreSteps { roll }.placeKeyNoteDialog (roll.keyNoteDialog->getY(), autoColour);
    };

    const int height = CustomNoteSettingsDialog::noteSettingsDialogHeight (current.autoColour);
    const float scale = UserSettings::getUiScaleFactor (UserSettings::instance());
    // Sets the final left edge and width with a provisional top. This has to come first, because
    // placeKeyNoteDialog keeps both and changes only top and height.
    dialog.setBounds (roll.viewModel.keyColumnWidth + 4, 0, (int) (300.0f * scale), height);
    // Centres the dialog on the given y: at 200 with a height of 120 its top is 140.
    RollCoreSteps { roll }.placeKeyNoteDialog ((int) y - height / 2, current.autoColour);
    roll.addAndMakeVisible (dialog);
    dialog.toFront (false);
}

void RollCoreSteps::placeKeyNoteDialog (int y, bool autoColour)
{
    if (roll.keyNoteDialog == nullptr)
        return;

    const int height = CustomNoteSettingsDialog::noteSettingsDialogHeight (autoColour);
    // A top above the header moves down to it; any other is held 4 pixels clear of the bottom. In
    // a roll 600 high, a dialog of 200 asked for at 500 lands at 396.
    y = y >= roll.viewModel.headerHeight ? std::min (roll.getHeight() - height - 4, y) : roll.viewModel.headerHeight;
    roll.keyNoteDialog->setBounds (roll.keyNoteDialog->getX(), y, roll.keyNoteDialog->getWidth(), height);
}

// The callbacks that ask for the close are members of the dialog. Destroying it directly would
// destroy the function still running, so it waits for the message loop.
void RollCoreSteps::closeKeyNoteDialogLater()
{
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe == nullptr)
            return;

        if (safe->keyNoteDialog != nullptr)
        {
            safe->removeChildComponent (safe->keyNoteDialog.get());
            safe->keyNoteDialog.reset();
        }

        safe->repaint();
    });
}

void RollCoreSteps::applyKeyNoteResult (int note, const juce::String& name, bool autoColour, std::uint32_t colour, bool clear)
{
    // Without a name or automatic colour there is nothing to keep, so the entry goes.
    if (clear || (! autoColour && name.isEmpty()))
        roll.noteLook.keyNoteSettings.erase (note);
    else
        roll.noteLook.keyNoteSettings[note] = KeyNoteSettings { name, autoColour, colour };

    roll.updateKeyColumnWidth();

    if (roll.processor != nullptr)
        roll.processor->savedView->customNoteSettings = roll.noteLook.keyNoteSettings;

    // Only automatic colour recolours the key's notes; clearing or switching it off leaves their
    // colours as they are.
    if (! clear && autoColour)
    {
        // One undo step, also for a key without notes, so the user's undo count stays predictable.
        roll.sequence->pushUndoSnapshot();

        for (const auto& local : roll.localNotes)
            if (local.noteNumber == note)
                roll.sequence->setNoteColours (local.id, colour, colour);

        roll.syncNotesFromModel();
    }

    roll.repaint();
}
