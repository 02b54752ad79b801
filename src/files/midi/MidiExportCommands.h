// The export commands that ask for a target: Export MIDI File, Export MPE MIDI File and Export MPE
// File, and the export choice that picks one of them. The MIDI files are written whole into the
// temporary folder first and then copied onto the chosen target; the temporary file stays, as the
// drag-out gesture uses the same files. Message thread only.
#pragma once

#include "files/FileChooserLauncher.h"
#include "files/UserMessages.h"
#include "files/midi/MidiExportSource.h"

#include <functional>

class GlimmerodeAudioProcessor;

class MidiExportCommands
{
public:
    /** The numbers of the export choice. */
    enum ExportChoice
    {
        mpeFile = 1,
        standardMidi = 2,
        mpeMidi = 3
    };

    MidiExportCommands (GlimmerodeAudioProcessor& owner, FileChooserLauncher& chooserLauncher, UserMessages& userMessages);
    ~MidiExportCommands();

    void launchExportMidiChooser();
    void launchExportMpeMidiChooser();
    void launchExportMpeFileChooser();
    /** 1 Export MPE File, 2 Export MIDI, 3 Export MPE MIDI; anything else (0: dismissed) nothing. */
    void handleExportChoice (int choice);

    /** The result handlers: write the export, copy it onto the chosen file (its extension set to
        ".mid"), and report a failure (also a sketch without notes). True when the target was written;
        an empty choice (cancelled) does nothing. */
    bool exportMidiToChosenFile (const juce::File& chosen);
    bool exportMpeMidiToChosenFile (const juce::File& chosen);
    /** Writes the ".mpe" JSON file of the notes and loop values onto the chosen file (its extension
        set to ".mpe"); a failed write is reported. */
    bool writeMpeSketchFile (const juce::File& chosen);

    /** What the MIDI exports read; the roll may install its own (its time signature). Without it
        the processor's notes, lanes, settings and time signature are used. */
    std::function<MidiExportSource()> collectSource;

private:
    MidiExportSource currentSource() const;
    bool copyExportOnto (const juce::File& exported, const juce::File& chosen, const char* title);

    GlimmerodeAudioProcessor& processor;
    FileChooserLauncher& launcher;
    UserMessages& messages;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiExportCommands)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiExportCommands)
};
