/*
 * Carries a sketch between the processor and a file on disk, in both directions. Saving takes the
 * processor's state and writes it whole to the chosen file. Opening runs in two stages:
 * openSketchFile checks and loads the bytes and shows a dialog, then applyLoadedSketch hands the
 * chosen sections to the processor. Until the dialog is answered the bytes live in memory and the
 * current sketch is untouched. Failures on the way are reported through the user messages.
 */
#include "files/sketch/SketchFileCommands.h"

#include "files/FileChoosers.h"
#include "platform/BoundedDocuments.h"
#include "platform/WholeFileWriter.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <limits>

namespace
{
    const char* const kSketchExtension = "gl";
    const char* const kSaveTitle = "Save Sketch";
    const char* const kOpenTitle = "Open Sketch";
    const char* const kNotASketch = "That file is not a Glimmerode sketch:\n";

    juce::String notASketch (const juce::File& file, const juce::String& reason)
    {
        return withReason (kNotASketch + file.getFullPathName(), reason);
    }
}

SketchFileCommands::SketchFileCommands (GlimmerodeAudioProcessor& owner, FileChooserLauncher& chooserLauncher,
                                        UserMessages& userMessages)
    : processor (owner), launcher (chooserLauncher), messages (userMessages)
{
}

SketchFileCommands::~SketchFileCommands() = default;

void SketchFileCommands::launchSaveSketchChooser()
{
    // The chooser may answer after this object is gone; the weak reference then yields null and
    // the choice is ignored.
    juce::WeakReference<SketchFileCommands> self (this);
    launcher.launch (ChooserRequests::saveSketch (UserSettings::instance().getMidiDirectory()),
                     [self] (const juce::File& chosen)
                     {
                         if (auto* commands = self.get())
                             commands->saveSketchFile (chosen);
                     });
}

void SketchFileCommands::launchOpenSketchChooser()
{
    juce::WeakReference<SketchFileCommands> self (this);
    launcher.launch (ChooserRequests::openSketch (UserSettings::instance().getMidiDirectory()),
                     [self] (const juce::File& chosen)
                     {
                         if (auto* commands = self.get())
                             commands->openSketchFile (chosen);
                     });
}

// True only when the file was written. An empty choice returns false without a message, while a
// failed write also warns the user.
bool SketchFileCommands::saveSketchFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return false;

    // Remembered before anything is written, so the next chooser starts here even after a failure.
    UserSettings::instance().setMidiDirectory (chosen);

    // The file written can differ from the one chosen, so the failure message names this target.
    const auto target = fileToWriteForChoice (chosen, kSketchExtension);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    juce::String whyFailed;
    // An empty state counts as a failure and is never written, so it cannot replace an existing
    // sketch with nothing. `whyFailed` stays empty in that case.
    if (state.getSize() > 0 && writeWholeFile (target, state.getData(), state.getSize(), &whyFailed))
        return true;

    messages.warn (kSaveTitle, withReason ("Failed to save sketch to:\n" + target.getFullPathName(), whyFailed));
    return false;
}

// Goes from the cheapest check to the dearest: can the file be opened, is its size acceptable, can
// it be read, do its bytes form a state. Each failure warns and returns before the dialog appears
// or the plug-in window is hidden.
void SketchFileCommands::openSketchFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    if (const auto why = whyNotOpenable (chosen); why.isNotEmpty())
    {
        messages.warn (kOpenTitle, withReason ("Failed to read file:\n" + chosen.getFullPathName(), why));
        return;
    }

    // Unlike saving, opening remembers the folder only once the file has proved openable; a later
    // refusal of its content does not undo that.
    UserSettings::instance().setMidiDirectory (chosen);

    // A state is handed on with an int size; anything larger is no sketch and is not read at all.
    const auto maxBytes = std::min ((juce::int64) std::numeric_limits<int>::max(), BoundedDocuments::kMaxSketchBytes);
    if (chosen.getSize() > maxBytes)
    {
        messages.warn (kOpenTitle, notASketch (chosen, BoundedDocuments::describeFileTooLarge (chosen.getSize(), maxBytes)));
        return;
    }

    juce::MemoryBlock bytes;
    // The limit is passed again because the file can change between the size check and the read.
    if (juce::String unread; ! BoundedDocuments::readFileBytes (chosen, bytes, maxBytes, unread))
    {
        messages.warn (kOpenTitle, withReason ("Failed to read file:\n" + chosen.getFullPathName(), unread));
        return;
    }

    // Bytes that are no state would be applied as nothing after an undo step; say so instead, and why.
    if (const auto reason = whyNotASketch (bytes); reason.isNotEmpty())
    {
        messages.warn (kOpenTitle, notASketch (chosen, reason));
        return;
    }

    // With no dialog to ask which sections are wanted, nothing is applied.
    if (! showSketchOpenDialog)
        return;
    // Hidden while the dialog is up; applyLoadedSketch shows it again whatever the answer.
    if (hidePluginWindow)
        hidePluginWindow();

    auto dialog = std::make_unique<SketchOpenDialog> (chosen.getFileNameWithoutExtension());
    // Copies of the closure share this one block instead of duplicating the sketch. `bytes` has
    // been moved from and must not be used after this.
    auto sketchBytes = std::make_shared<const juce::MemoryBlock> (std::move (bytes));
    juce::WeakReference<SketchFileCommands> self (this);

    dialog->onResult = [self, sketchBytes] (int choice)
    {
        // The card that owns this closure is deleted while the sketch is applied; keep what is
        // needed on the stack.
        auto keptBytes = sketchBytes;
        auto keptSelf = self;
        if (auto* commands = keptSelf.get())
            commands->applyLoadedSketch (*keptBytes, choice);
    };

    showSketchOpenDialog (std::move (dialog));
}

// Receives every answer of the dialog. The dialog is closed and the plug-in window restored first,
// so that a cancelled opening also leaves the screen as it was.
void SketchFileCommands::applyLoadedSketch (const juce::MemoryBlock& sketchBytes, int choice)
{
    if (dismissSketchOpenDialog)
        dismissSketchOpenDialog();
    if (showPluginWindow)
        showPluginWindow();

    // Any other value means no section was chosen: no undo step and no change.
    if (choice != SketchOpenDialog::everything && choice != SketchOpenDialog::midiOnly && choice != SketchOpenDialog::synthOnly)
        return;

    // Checked again so that the undo step below is never taken for bytes that cannot be applied.
    if (! isSketchState (sketchBytes))
    {
        messages.warn (kOpenTitle, "The sketch could not be read.");
        return;
    }

    // Must come before the sections are applied, since it records the notes that are about to be
    // replaced.
    processor.getNoteSequence().pushUndoSnapshot();

    const auto* data = sketchBytes.getData();
    const auto size = sketchBytes.getSize();
    // The first flag selects the sketch's MIDI part, the second its synth part.
    if (choice == SketchOpenDialog::everything)
        processor.applySketchSections (data, size, true, true);
    else if (choice == SketchOpenDialog::midiOnly)
        processor.applySketchSections (data, size, true, false);
    else
        processor.applySketchSections (data, size, false, true);

    if (repaintRoll)
        repaintRoll();

    // A damaged sketch still opens with what could be read, but never silently.
    if (const auto unread = processor.unreadNoteElements.exchange (0); unread > 0)
        messages.warn (kOpenTitle, juce::String (unread) + " note(s) of the sketch could not be read; the sketch opened without them.");
    // Each counter is read and set to 0 in one step, so its notes are not reported again at the
    // next opening. The counts are separate, and one opening can show up to three messages.
    if (const auto withoutNumbers = processor.notesWithoutNumbers.exchange (0); withoutNumbers > 0)
        messages.warn (kOpenTitle, withReason ("The sketch opened without the notes whose numbers cannot be read:",
                                               describeNotesWithoutNumbers (withoutNumbers)));
    if (const auto tooLate = processor.notesEndingPastTimeline.exchange (0); tooLate > 0)
        messages.warn (kOpenTitle, withReason ("The sketch opened without the notes that end too late:",
                                               describeNotesEndingPastTimeline (tooLate)));
}

bool SketchFileCommands::isSketchState (const juce::MemoryBlock& bytes)
{
    return whyNotASketch (bytes).isEmpty();
}

// An empty result means the bytes can be applied. The size is tested first, because applying them
// needs a length that fits an int.
juce::String SketchFileCommands::whyNotASketch (const juce::MemoryBlock& bytes)
{
    // A state is handed on with an int size.
    if (bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return BoundedDocuments::describeFileTooLarge ((juce::int64) bytes.getSize(), std::numeric_limits<int>::max());
    return GlimmerodeAudioProcessor::describeUnreadableState (bytes.getData(), bytes.getSize());
}
