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
    if (chosen == juce::File())
        return false;

    const auto title = replace ? kImportTitle : kMergeTitle;
    if (const auto why = whyNotOpenable (chosen); why.isNotEmpty())
    {
        messages.inform (title, withReason (kNoNotesFound + chosen.getFileName(), why));
        return false;
    }

    UserSettings::instance().setMidiDirectory (chosen);
    auto read = readNotesFile (chosen);
    auto& notes = read.notes;

    // Notes the file holds but that could not be read are never left out silently, and a file
    // refused as a whole says why on the line after the name.
    const auto skippedText = read.describeSkippedNotes();

    if (notes.empty())
    {
        const auto why = read.refusal.isNotEmpty() ? read.refusal : skippedText;
        messages.inform (title, withReason (kNoNotesFound + chosen.getFileName(), why));
        return false;
    }

    sequence.pushUndoSnapshot();

    // One publication for the whole file: the audio thread never plays a half-imported sketch, and
    // a long file does not copy the growing note list once per note.
    sequence.beginBatch();
    if (replace)
        sequence.clearNotes();
    const auto brought = (int) notes.size();
    for (auto& note : notes)
        sequence.addNote (std::move (note));
    sequence.endBatch();

    if (repaintEditor)
        repaintEditor();

    if (read.skippedNotes > 0)
        messages.warn (title, juce::String (brought) + " note(s) of " + chosen.getFileName() + " were brought in; "
                                  + skippedText + ".");
    return true;
}
