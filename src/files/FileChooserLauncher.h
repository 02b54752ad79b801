// The one way every file command asks the user for a file: a request naming the dialog, and a
// handler that receives the chosen file (empty when the user cancelled). Commands depend on this
// interface only, so the native dialog can be replaced by a scripted answer.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The two chooser slots of the editor: a launch into a slot replaces the chooser held there. */
enum class ChooserSlot
{
    open,
    save
};

/** Everything that describes one chooser dialog. */
struct FileChooserRequest
{
    juce::String title;
    juce::File startLocation;     // a folder (or a file) where the dialog opens
    juce::String patterns;        // "*.gl", "*.mid;*.midi;*.mpe"; blank means all files
    int flags = 0;                // juce::FileBrowserComponent flags
    ChooserSlot slot = ChooserSlot::open;
};

class FileChooserLauncher
{
public:
    /** Receives the chosen file; an empty juce::File means cancelled. Message thread. */
    using ResultHandler = std::function<void (const juce::File& chosen)>;

    virtual ~FileChooserLauncher() = default;

    /** Starts the dialog and returns at once; the handler runs later on the message thread, at most
        once, and never after the chooser was replaced by a newer launch into the same slot. */
    virtual void launch (const FileChooserRequest& request, ResultHandler onResult) = 0;
};
