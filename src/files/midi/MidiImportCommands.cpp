#include "files/midi/MidiImportCommands.h"

#include "files/FileChoosers.h"
#include "files/midi/MidiFileImport.h"
#include "model/NoteSequence.h"
#include "settings/UserSettings.h"

namespace
{
    const char* const kImportTitle = "Import";
    const char* const kMergeTitle = "Merge";
    const char* const kNoNotesFound = "No notes found in: ";
}

MidiImportCommands::MidiImportCommands (NoteSequence& notes, FileChooserLauncher& chooserLauncher, UserMessages& userMessages)
    : sequence (notes), launcher (chooserLauncher), messages (userMessages)
{
}

MidiImportCommands::~MidiImportCommands() = default;

void MidiImportCommands::launchImportMidiChooser()
{
    juce::WeakReference<MidiImportCommands> self (this);
    launcher.launch (ChooserRequests::importMidi (UserSettings::instance().getMidiDirectory()),
                     [self] (const juce::File& chosen) { if (auto* alive = self.get()) alive->importFile (chosen); });
}

void MidiImportCommands::launchMergeMidiChooser()
{
    juce::WeakReference<MidiImportCommands> self (this);
    launcher.launch (ChooserRequests::mergeMidi (UserSettings::instance().getMidiDirectory()),
                     [self] (const juce::File& chosen) { if (auto* alive = self.get()) alive->mergeFile (chosen); });
}

bool MidiImportCommands::importFile (const juce::File& chosen)
{
    return bringIn (chosen, true);
}

bool MidiImportCommands::mergeFile (const juce::File& chosen)
{
    return bringIn (chosen, false);
}

bool MidiImportCommands::bringIn (const juce::File& chosen, bool replace)
{
    if (! isOpenableFile (chosen))
        return false;

    UserSettings::instance().setMidiDirectory (chosen);
    int skippedNotes = 0;
    const auto notes = readMpeOrMidiFile (chosen, skippedNotes);
    const auto title = replace ? kImportTitle : kMergeTitle;

    // Notes the file holds but that could not be read are never left out silently.
    const auto skippedText = juce::String (skippedNotes) + " note(s) in the file could not be read (a start or length that is no number)";

    if (notes.empty())
    {
        messages.inform (title, kNoNotesFound + chosen.getFileName() + (skippedNotes > 0 ? "\n" + skippedText + "." : juce::String()));
        return false;
    }

    sequence.pushUndoSnapshot();

    // One publication for the whole file: the audio thread never plays a half-imported sketch, and
    // a long file does not copy the growing note list once per note.
    sequence.beginBatch();
    if (replace)
        sequence.clearNotes();
    for (const auto& note : notes)
        sequence.addNote (note);
    sequence.endBatch();

    if (repaintEditor)
        repaintEditor();

    if (skippedNotes > 0)
        messages.warn (title, juce::String ((int) notes.size()) + " note(s) of " + chosen.getFileName() + " were brought in; "
                                  + skippedText + " and were left out.");
    return true;
}
