// The real chooser launcher: the operating system's own dialog, run asynchronously so that the
// host's message loop keeps going, held in one of two owning slots (open and save).
#pragma once

#include "files/FileChooserLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NativeFileChooserLauncher : public FileChooserLauncher
{
public:
    NativeFileChooserLauncher() = default;
    /** Deleting a chooser whose dialog is still open dismisses it without an answer. */
    ~NativeFileChooserLauncher() override = default;

    void launch (const FileChooserRequest& request, ResultHandler onResult) override;

private:
    std::unique_ptr<juce::FileChooser> openFileChooser;
    std::unique_ptr<juce::FileChooser> saveFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeFileChooserLauncher)
};
