// The choosers of the file commands: how each is built (title, patterns, mode, start folder, slot)
// and the small rules every result handler shares.
#pragma once

#include "files/FileChooserLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ChooserModes
{
    /** Open a file. */
    constexpr int open = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    /** Save a file; the writer replaces an existing one without asking. */
    constexpr int save = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    /** Save a file, asking before an existing one is replaced. */
    constexpr int saveAskingBeforeOverwrite = save | juce::FileBrowserComponent::warnAboutOverwriting;
}

/** A native chooser with the title, start location and patterns ("*" when the list is blank); file
    packages are not treated as folders and the dialog has no parent component. */
std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title, const juce::File& startLocation,
                                                    const juce::String& patterns);

std::unique_ptr<juce::FileChooser> makeImportMidiChooser (const juce::File& startFolder);
std::unique_ptr<juce::FileChooser> makeMergeMidiChooser (const juce::File& startFolder);
std::unique_ptr<juce::FileChooser> makeExportMidiChooser (const juce::File& startFolder);
std::unique_ptr<juce::FileChooser> makeExportMpeMidiChooser (const juce::File& startFolder);
std::unique_ptr<juce::FileChooser> makeExportMpeChooser (const juce::File& startFolder);

// The voice settings' and drum kits' choosers: each fixes title and patterns only; the caller keeps
// the chooser alive, launches it with its own flags and handles the result.
namespace ChooserPatterns
{
    constexpr const char* sample = "*.wav;*.aif;*.aiff;*.mp3;*.flac";
    constexpr const char* kit = "*.glkit";
    constexpr const char* calibration = "*.gvc;*.xml";
    constexpr const char* audioFile = "*.wav;*.aif;*.aiff;*.mp3;*.flac;*.ogg";
    constexpr const char* voicePreset = "*.gvp";
    constexpr const char* scanAudio = "*.wav;*.mp3;*.ogg;*.flac;*.aiff;*.aif";
    constexpr const char* overlayImage = "*.png;*.jpg;*.jpeg;*.bmp;*.gif";
}

std::unique_ptr<juce::FileChooser> makeAssignSampleChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeSaveKitChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeLoadKitChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeSaveCalibrationChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeAudioFileChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeSaveVoicePresetChooser (const juce::File& start);
/** The File menu's audio file to scan into a spectrogram, and its overlay image. */
std::unique_ptr<juce::FileChooser> makeScanAudioChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeOverlayImageChooser (const juce::File& start);

/** The requests of the choosers, each starting in the given folder. */
namespace ChooserRequests
{
    FileChooserRequest openSketch (const juce::File& startFolder);
    FileChooserRequest saveSketch (const juce::File& startFolder);
    FileChooserRequest openTemplate (const juce::File& startFolder);
    FileChooserRequest saveTemplate (const juce::File& startFolder);
    FileChooserRequest importMidi (const juce::File& startFolder);
    FileChooserRequest mergeMidi (const juce::File& startFolder);
    FileChooserRequest exportMidi (const juce::File& startFolder);
    FileChooserRequest exportMpeMidi (const juce::File& startFolder);
    FileChooserRequest exportMpeFile (const juce::File& startFolder);
}

/** The file a save command writes for a chosen path: the chosen name as the dialog confirmed it,
    with `extension` ("gl", "mid"...) in place of any other extension. An extension that already
    matches in any letter case is kept as it was typed. Empty for an empty path. */
juce::File fileToWriteForChoice (const juce::File& chosen, const juce::String& extension);

/** True when the path names something that can be opened as a file: not empty, existing, and
    an ordinary file (a link to one counts). */
bool isOpenableFile (const juce::File& chosen);

/** Why isOpenableFile is false, as the reason line of the command's message: "The file does not
    exist" (a link to nothing included), "It is a folder", "It is a socket, not a file"... Empty
    when it is true. */
juce::String whyNotOpenable (const juce::File& chosen);
