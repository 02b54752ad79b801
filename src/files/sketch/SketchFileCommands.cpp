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
    const char* const kStateRootTag = "Glimmerode";
    const char* const kLegacyStateRootTag = "Brevallo";
    const char* const kSaveTitle = "Save Sketch";
    const char* const kOpenTitle = "Open Sketch";
    const char* const kNotASketch = "That file is not a Glimmerode sketch:\n";

    // The binary state form: a 32-bit magic number, the 32-bit length of the XML text, the text.
    constexpr size_t kBinaryHeaderBytes = 8;
    constexpr size_t kTextLengthOffset = 4;

    /** The framework's XML reader accepts a document cut off inside its root tag, so a file that
        lost its end would open as half a sketch; the length in the header tells. */
    bool holdsTheWholeText (const juce::MemoryBlock& bytes)
    {
        if (bytes.getSize() < kBinaryHeaderBytes)
            return false;
        const auto* header = static_cast<const char*> (bytes.getData());
        const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (header + kTextLengthOffset);
        return bytes.getSize() - kBinaryHeaderBytes >= textLength;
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

bool SketchFileCommands::saveSketchFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return false;

    // Remembered before anything is written, so the next chooser starts here even after a failure.
    UserSettings::instance().setMidiDirectory (chosen);

    const auto target = fileToWriteForChoice (chosen, kSketchExtension);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (state.getSize() > 0 && writeWholeFile (target, state.getData(), state.getSize()))
        return true;

    messages.warn (kSaveTitle, "Failed to save sketch to:\n" + target.getFullPathName());
    return false;
}

void SketchFileCommands::openSketchFile (const juce::File& chosen)
{
    if (! isOpenableFile (chosen))
        return;

    UserSettings::instance().setMidiDirectory (chosen);

    // A state is handed on with an int size; anything larger is no sketch and is not read at all.
    if (chosen.getSize() > std::min ((juce::int64) std::numeric_limits<int>::max(), BoundedDocuments::kMaxSketchBytes))
    {
        messages.warn (kOpenTitle, kNotASketch + chosen.getFullPathName());
        return;
    }

    juce::MemoryBlock bytes;
    if (! chosen.loadFileAsData (bytes))
    {
        messages.warn (kOpenTitle, "Failed to read file:\n" + chosen.getFullPathName());
        return;
    }

    // Bytes that are no state would be applied as nothing after an undo step; say so instead.
    if (! isSketchState (bytes))
    {
        messages.warn (kOpenTitle, kNotASketch + chosen.getFullPathName());
        return;
    }

    if (! showSketchOpenDialog)
        return;
    if (hidePluginWindow)
        hidePluginWindow();

    auto dialog = std::make_unique<SketchOpenDialog> (chosen.getFileNameWithoutExtension());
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

void SketchFileCommands::applyLoadedSketch (const juce::MemoryBlock& sketchBytes, int choice)
{
    if (dismissSketchOpenDialog)
        dismissSketchOpenDialog();
    if (showPluginWindow)
        showPluginWindow();

    if (choice != SketchOpenDialog::everything && choice != SketchOpenDialog::midiOnly && choice != SketchOpenDialog::synthOnly)
        return;

    if (! isSketchState (sketchBytes))
    {
        messages.warn (kOpenTitle, "The sketch could not be read.");
        return;
    }

    processor.getNoteSequence().pushUndoSnapshot();

    const auto* data = sketchBytes.getData();
    const auto size = sketchBytes.getSize();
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
}

bool SketchFileCommands::isSketchState (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() == 0 || bytes.getSize() > (size_t) std::numeric_limits<int>::max() || ! holdsTheWholeText (bytes))
        return false;

    try
    {
        const auto document = BoundedDocuments::parseXmlFromBinary (bytes.getData(), bytes.getSize());
        return document != nullptr && (document->hasTagName (kStateRootTag) || document->hasTagName (kLegacyStateRootTag));
    }
    catch (...)
    {
        return false;
    }
}
