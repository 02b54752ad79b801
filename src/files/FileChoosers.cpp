/*
 * Describes the editor's file dialogs in two forms and checks what comes back from them. The make
 * functions build a juce::FileChooser through one shared helper and hand it to the caller, who
 * launches it and must keep it alive while the dialog is open. The ChooserRequests functions build
 * plain records instead, for a FileChooserLauncher to show. The functions at the end take the
 * chosen file: one settles the name to write, the others tell whether a file can be opened and why
 * not.
 */
#include "files/FileChoosers.h"

#include "platform/RegularFileReader.h"

namespace
{
    const char* const kSketchPattern = "*.gl";
    const char* const kTemplatePattern = "*.glt";
    const char* const kMidiOrMpePatterns = "*.mid;*.midi;*.mpe";
    const char* const kMidiPattern = "*.mid";
    const char* const kMpePattern = "*.mpe";

    // Named because FileChooser takes both as bare bools, which could be swapped without a compile
    // error.
    constexpr bool kUseNativeDialog = true;
    constexpr bool kTreatFilePackagesAsFolders = false;

    FileChooserRequest request (const char* title, const juce::File& start, const char* patterns, int flags, ChooserSlot slot)
    {
        // The braces fill FileChooserRequest by position, so this order must follow its fields; a
        // swapped title and pattern would still compile.
        return { title, start, patterns, flags, slot };
    }
}

std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title, const juce::File& startLocation,
                                                    const juce::String& patterns)
{
    // A blank pattern, spaces included, becomes "*" so that the dialog lists all files; other text
    // goes on untrimmed.
    const auto filter = patterns.trim().isEmpty() ? juce::String ("*") : patterns;
    return std::make_unique<juce::FileChooser> (title, startLocation, filter, kUseNativeDialog,
                                                kTreatFilePackagesAsFolders, nullptr);
}

// Has the same title and patterns as ChooserRequests::importMidi, so both forms offer the same
// files; change them together.
std::unique_ptr<juce::FileChooser> makeImportMidiChooser (const juce::File& startFolder)
{
    return makeFileChooser ("Import MIDI / MPE File", startFolder, kMidiOrMpePatterns);
}

std::unique_ptr<juce::FileChooser> makeMergeMidiChooser (const juce::File& startFolder)
{
    return makeFileChooser ("Merge MIDI / MPE File", startFolder, kMidiOrMpePatterns);
}

std::unique_ptr<juce::FileChooser> makeExportMidiChooser (const juce::File& startFolder)
{
    return makeFileChooser ("Export MIDI File", startFolder, kMidiPattern);
}

// Offers *.mid like the plain MIDI export; only the title tells the two dialogs apart.
std::unique_ptr<juce::FileChooser> makeExportMpeMidiChooser (const juce::File& startFolder)
{
    return makeFileChooser ("Export MPE MIDI File", startFolder, kMidiPattern);
}

std::unique_ptr<juce::FileChooser> makeExportMpeChooser (const juce::File& startFolder)
{
    return makeFileChooser ("Export MPE File", startFolder, kMpePattern);
}

std::unique_ptr<juce::FileChooser> makeAssignSampleChooser (const juce::File& start)
{
    return makeFileChooser ("Assign sample", start, ChooserPatterns::sample);
}

std::unique_ptr<juce::FileChooser> makeSaveKitChooser (const juce::File& start)
{
    return makeFileChooser ("Save kit", start, ChooserPatterns::kit);
}

// Shares its pattern with makeSaveKitChooser, so a kit saved under a matching name is listed here.
std::unique_ptr<juce::FileChooser> makeLoadKitChooser (const juce::File& start)
{
    return makeFileChooser ("Load kit", start, ChooserPatterns::kit);
}

std::unique_ptr<juce::FileChooser> makeSaveCalibrationChooser (const juce::File& start)
{
    return makeFileChooser ("Save calibration", start, ChooserPatterns::calibration);
}

std::unique_ptr<juce::FileChooser> makeAudioFileChooser (const juce::File& start)
{
    return makeFileChooser ("Choose an audio file", start, ChooserPatterns::audioFile);
}

std::unique_ptr<juce::FileChooser> makeSaveVoicePresetChooser (const juce::File& start)
{
    return makeFileChooser ("Save voice preset", start, ChooserPatterns::voicePreset);
}

std::unique_ptr<juce::FileChooser> makeScanAudioChooser (const juce::File& start)
{
    return makeFileChooser ("SCAN AUDIO (Spectrogram)", start, ChooserPatterns::scanAudio);
}

std::unique_ptr<juce::FileChooser> makeOverlayImageChooser (const juce::File& start)
{
    return makeFileChooser ("Import Image for Overlay", start, ChooserPatterns::overlayImage);
}

namespace ChooserRequests
{
    // Opening, importing and merging share the open slot, so launching one of them replaces a
    // chooser that another still holds there.
    FileChooserRequest openSketch (const juce::File& start)
    {
        return request ("Open Sketch", start, kSketchPattern, ChooserModes::open, ChooserSlot::open);
    }

    FileChooserRequest saveSketch (const juce::File& start)
    {
        return request ("Save Sketch", start, kSketchPattern, ChooserModes::saveAskingBeforeOverwrite, ChooserSlot::save);
    }

    FileChooserRequest openTemplate (const juce::File& start)
    {
        return request ("Open Template", start, kTemplatePattern, ChooserModes::open, ChooserSlot::open);
    }

    FileChooserRequest saveTemplate (const juce::File& start)
    {
        return request ("Save Template", start, kTemplatePattern, ChooserModes::saveAskingBeforeOverwrite, ChooserSlot::save);
    }

    FileChooserRequest importMidi (const juce::File& start)
    {
        return request ("Import MIDI / MPE File", start, kMidiOrMpePatterns, ChooserModes::open, ChooserSlot::open);
    }

    FileChooserRequest mergeMidi (const juce::File& start)
    {
        return request ("Merge MIDI / MPE File", start, kMidiOrMpePatterns, ChooserModes::open, ChooserSlot::open);
    }

    // Exports take the save slot, as sketch and template saving do, so launching one leaves a
    // chooser in the open slot in place.
    FileChooserRequest exportMidi (const juce::File& start)
    {
        return request ("Export MIDI File", start, kMidiPattern, ChooserModes::save, ChooserSlot::save);
    }

    FileChooserRequest exportMpeMidi (const juce::File& start)
    {
        return request ("Export MPE MIDI File", start, kMidiPattern, ChooserModes::save, ChooserSlot::save);
    }

    FileChooserRequest exportMpeFile (const juce::File& start)
    {
        return request ("Export MPE File", start, kMpePattern, ChooserModes::save, ChooserSlot::save);
    }
}

juce::File fileToWriteForChoice (const juce::File& chosen, const juce::String& extension)
{
    // A cancelled dialog arrives as an empty File and stays empty, so callers can test the result
    // before writing.
    if (chosen == juce::File())
        return {};

    // The name is the one the dialog confirmed (and asked about overwriting): another name would
    // write, or overwrite, a file the musician did not choose.
    auto target = chosen;
    if (! target.hasFileExtension (extension))
        target = target.withFileExtension (extension);
    return target;
}

bool isOpenableFile (const juce::File& chosen)
{
    // The empty check comes first and short-circuits, so a cancelled choice does not reach the
    // regular-file test.
    return chosen != juce::File() && RegularFileReader::isRegularFile (chosen);
}

// Explains a refusal rather than deciding it: ask isOpenableFile first, since an empty choice gets
// no separate check here.
juce::String whyNotOpenable (const juce::File& chosen)
{
    return RegularFileReader::describeUnopenable (chosen);
}
