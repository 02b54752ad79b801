/*
 * Lets the user pick a target file and writes the sketch onto it as standard MIDI, MPE MIDI or an
 * MPE sketch file. Each launch method only opens a chooser; the writing waits in a handler that
 * weakHandler calls with the choice. The two MIDI handlers build their export from currentSource
 * and share copyExportOnto, while the sketch handler reads the processor itself. All of them store
 * the chosen location before writing the target, and show one warning on failure.
 */
#include "files/midi/MidiExportCommands.h"

#include "files/FileChoosers.h"
#include "files/SaveFileViaTemporary.h"
#include "files/midi/MpeMidiExport.h"
#include "files/midi/MpeSketchFile.h"
#include "files/midi/StandardMidiExport.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

namespace
{
    const char* const kMidiExtension = "mid";
    const char* const kMpeExtension = "mpe";
    const char* const kExportMidiTitle = "Export MIDI";
    const char* const kExportMpeMidiTitle = "Export MPE MIDI";
    const char* const kExportMpeSketchTitle = "Export MPE Sketch";
    const char* const kMidiWriteFailure = "Glimmerode could not save the MIDI file. Check the folder permissions and free space.";
    const char* const kMpeWriteFailure = "Glimmerode could not write the selected file. Check the folder permissions and free space.";

    // Binds a member function as the chooser's callback through a weak reference, since the answer
    // can come after the commands object is gone; a captured raw pointer would then dangle,
    // whereas here the choice is dropped. The handler's bool is dropped too, so a failure must
    // reach the user through messages.
    template <typename Handler>
    FileChooserLauncher::ResultHandler weakHandler (MidiExportCommands* commands, Handler handler)
    {
        juce::WeakReference<MidiExportCommands> self (commands);
        return [self, handler] (const juce::File& chosen)
        {
            if (auto* alive = self.get())
                (alive->*handler) (chosen);
        };
    }
}

MidiExportCommands::MidiExportCommands (GlimmerodeAudioProcessor& owner, FileChooserLauncher& chooserLauncher,
                                        UserMessages& userMessages)
    : processor (owner), launcher (chooserLauncher), messages (userMessages)
{
}

MidiExportCommands::~MidiExportCommands() = default;

void MidiExportCommands::launchExportMidiChooser()
{
    launcher.launch (ChooserRequests::exportMidi (UserSettings::instance().getMidiDirectory()),
                     weakHandler (this, &MidiExportCommands::exportMidiToChosenFile));
}

void MidiExportCommands::launchExportMpeMidiChooser()
{
    launcher.launch (ChooserRequests::exportMpeMidi (UserSettings::instance().getMidiDirectory()),
                     weakHandler (this, &MidiExportCommands::exportMpeMidiToChosenFile));
}

void MidiExportCommands::launchExportMpeFileChooser()
{
    launcher.launch (ChooserRequests::exportMpeFile (UserSettings::instance().getMidiDirectory()),
                     weakHandler (this, &MidiExportCommands::writeMpeSketchFile));
}

void MidiExportCommands::handleExportChoice (int choice)
{
    if (choice == mpeFile)
        launchExportMpeFileChooser();
    else if (choice == standardMidi)
        launchExportMidiChooser();
    else if (choice == mpeMidi)
        launchExportMpeMidiChooser();
}

MidiExportSource MidiExportCommands::currentSource() const
{
    // Called once a file has been chosen, so the export holds the sketch as it is then, not as it
    // was when the chooser opened.
    return collectSource ? collectSource() : MidiExportSource::collect (processor);
}

bool MidiExportCommands::copyExportOnto (const juce::File& exported, const juce::File& chosen, const char* title)
{
    UserSettings::instance().setMidiDirectory (chosen);
    const auto target = fileToWriteForChoice (chosen, kMidiExtension);

    juce::String whyFailed;
    // The order matters: without a usable exported file the copy is never tried, the target stays
    // untouched and whyFailed stays empty, so the warning has no specific reason to give.
    if (exported != juce::File() && ! exported.isDirectory() && saveFileViaTemporary (exported, target, &whyFailed))
        return true;

    messages.warn (title, withReason (kMidiWriteFailure, whyFailed));
    return false;
}

bool MidiExportCommands::exportMidiToChosenFile (const juce::File& chosen)
{
    // A cancelled chooser ends here, before any notes are collected or an export is made, and
    // without a warning.
    if (chosen == juce::File())
        return false;
    return copyExportOnto (exportMidiFile (currentSource()), chosen, kExportMidiTitle);
}

bool MidiExportCommands::exportMpeMidiToChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return false;
    return copyExportOnto (exportMpeMidiFile (currentSource()), chosen, kExportMpeMidiTitle);
}

bool MidiExportCommands::writeMpeSketchFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return false;

    UserSettings::instance().setMidiDirectory (chosen);
    const auto target = fileToWriteForChoice (chosen, kMpeExtension);

    // Taken directly from the store, past collectSource and the chop expansion of
    // MidiExportSource, so a chopped note goes into the sketch file as one note and not as its
    // slices.
    const auto notes = processor.getNoteSequence().getNotes();
    const MpeLoopValues loop { processor.loopEndBeat.load (std::memory_order_acquire), processor.loopEndManual,
                               processor.loopCount.load (std::memory_order_acquire) };

    juce::String whyFailed;
    if (writeMpeSketchText (target, makeMpeSketchText (notes, loop), &whyFailed))
        return true;

    messages.warn (kExportMpeSketchTitle, withReason (kMpeWriteFailure, whyFailed));
    return false;
}
