// The File menu's "Import MIDI / MPE..." (the file's notes replace the sketch's) and "Merge MIDI /
// MPE..." (they join them): Standard MIDI Files, plain or MPE, and ".mpe" files, each one undo
// step. Only notes change: lanes, cues, loop, tempo and time signature stay. Message thread only.
#pragma once

#include "files/FileChooserLauncher.h"
#include "files/UserMessages.h"

#include <functional>

class NoteSequence;

class MidiImportCommands
{
public:
    MidiImportCommands (NoteSequence& notes, FileChooserLauncher& chooserLauncher, UserMessages& userMessages);
    ~MidiImportCommands();

    /** "Import MIDI / MPE File" in the remembered MIDI folder; the answer goes to importFile. */
    void launchImportMidiChooser();
    /** "Merge MIDI / MPE File" in the remembered MIDI folder; the answer goes to mergeFile. */
    void launchMergeMidiChooser();

    /** The chooser results. Nothing for a cancelled choice, a folder or a missing file; a file
        without a complete note is reported ("No notes found in: " and its name) and changes nothing.
        Otherwise one undo snapshot, then (Import only) every note removed, then the file's notes
        added in the order read. True when notes were added. */
    bool importFile (const juce::File& chosen);
    bool mergeFile (const juce::File& chosen);

    /** Repaints the editor after notes were added. */
    std::function<void()> repaintEditor;

private:
    bool bringIn (const juce::File& chosen, bool replace);

    NoteSequence& sequence;
    FileChooserLauncher& launcher;
    UserMessages& messages;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiImportCommands)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiImportCommands)
};
