// Key note settings: the "Note Settings" dialog of one key of the key column, where it sits, and
// what its result changes (the roll's key table, the processor's copy, the colours of the key's notes).
#include "pianoroll/core/PianoRollEditor.h"

#include "dialogs/CustomNoteSettingsDialog.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

void PianoRollEditor::openKeyNoteSettings (int note, float, float y)
{
    if (note < 0 || note >= kNumKeys)
        return;

    if (keyNoteDialog != nullptr)
    {
        removeChildComponent (keyNoteDialog.get());
        keyNoteDialog.reset();
    }

    KeyNoteSettings current;
    if (const auto it = keyNoteSettings.find (note); it != keyNoteSettings.end())
        current = it->second;

    keyNoteDialog = std::make_unique<CustomNoteSettingsDialog> (note, noteNameForPitch (note), current.customName,
                                                                current.autoColour, current.colour);
    auto& dialog = *keyNoteDialog;

    // The roll outlives its own child; the deferred close checks that the roll is still there.
    dialog.onResult = [this, note] (const CustomNoteSettingsDialog::Result& r)
    {
        applyKeyNoteResult (note, r.name, r.autoColour, r.colour, r.clear);
        closeKeyNoteDialogLater();
    };
    dialog.onCancel = [this] { closeKeyNoteDialogLater(); };
    dialog.onAutoColourChanged = [this] (bool autoColour)
    {
        if (keyNoteDialog != nullptr)
            placeKeyNoteDialog (keyNoteDialog->getY(), autoColour);
    };

    const int height = CustomNoteSettingsDialog::noteSettingsDialogHeight (current.autoColour);
    const float scale = UserSettings::getUiScaleFactor (UserSettings::instance());
    dialog.setBounds (keyColumnWidth + 4, 0, (int) (300.0f * scale), height);
    placeKeyNoteDialog ((int) y - height / 2, current.autoColour);
    addAndMakeVisible (dialog);
    dialog.toFront (false);
}

void PianoRollEditor::placeKeyNoteDialog (int y, bool autoColour)
{
    if (keyNoteDialog == nullptr)
        return;

    const int height = CustomNoteSettingsDialog::noteSettingsDialogHeight (autoColour);
    y = y >= headerHeight ? std::min (getHeight() - height - 4, y) : headerHeight;
    keyNoteDialog->setBounds (keyNoteDialog->getX(), y, keyNoteDialog->getWidth(), height);
}

void PianoRollEditor::closeKeyNoteDialogLater()
{
    juce::Component::SafePointer<PianoRollEditor> safe (this);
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

void PianoRollEditor::applyKeyNoteResult (int note, const juce::String& name, bool autoColour, std::uint32_t colour, bool clear)
{
    if (clear || (! autoColour && name.isEmpty()))
        keyNoteSettings.erase (note);
    else
        keyNoteSettings[note] = KeyNoteSettings { name, autoColour, colour };

    updateKeyColumnWidth();

    if (processor != nullptr)
        processor->customNoteSettings = keyNoteSettings;

    if (! clear && autoColour)
    {
        // One undo step, also for a key without notes, so the user's undo count stays predictable.
        sequence->pushUndoSnapshot();

        for (const auto& local : localNotes)
            if (local.noteNumber == note)
                sequence->setNoteColours (local.id, colour, colour);

        syncNotesFromModel();
    }

    repaint();
}
