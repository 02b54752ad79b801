/*
 * Checks what the file commands ask of a chooser, what file name a choice turns into, and which
 * names the voice and kit patterns let through. In the command tests the sketch, template and
 * export commands share one scripted chooser: a launch leaves a request to read back, and choose()
 * answers it as the musician would. The start folder carries over from one command to another, so
 * the order of launches and answers is part of what is tested. The last two tests call free
 * functions directly and need no command objects.
 */
#include "FilesTestSupport.h"

#include "files/FileChoosers.h"
#include "files/midi/MidiExportCommands.h"
#include "files/sketch/SketchFileCommands.h"
#include "files/sketch/TemplateFileCommands.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

class FileChoosers : public FilesTest {};

TEST_F (FileChoosers, EachCommandAsksWithItsOwnTitlePatternModeAndSlot)
{
    GlimmerodeAudioProcessor processor;
    ScriptedChooser chooser;
    RecordedMessages messages;
    SketchFileCommands sketches (processor, chooser, messages);
    TemplateFileCommands templates (processor, chooser, messages);
    MidiExportCommands exports (processor, chooser, messages);

    // This folder is never created here, and it is set before the first launch, so the five rows
    // that don't use the templates folder must all fall back to Documents.
    UserSettings::instance().setMidiDirectory (documents.getChildFile ("deleted meanwhile"));

    // The flags are compared as an exact sum, so a missing or extra bit fails the row: both Save
    // rows carry 128, while the three export rows stop at 2 + 4.
    struct Case { std::function<void()> launch; const char* title; const char* patterns; int flags; ChooserSlot slot; bool templatesFolder; };
    const Case cases[] = {
        { [&] { sketches.launchOpenSketchChooser(); }, "Open Sketch", "*.gl", 1 + 4, ChooserSlot::open, false },
        { [&] { sketches.launchSaveSketchChooser(); }, "Save Sketch", "*.gl", 2 + 4 + 128, ChooserSlot::save, false },
        { [&] { templates.launchOpenTemplateChooser(); }, "Open Template", "*.glt", 1 + 4, ChooserSlot::open, true },
        { [&] { templates.launchSaveTemplateChooser(); }, "Save Template", "*.glt", 2 + 4 + 128, ChooserSlot::save, true },
        { [&] { exports.handleExportChoice (1); }, "Export MPE File", "*.mpe", 2 + 4, ChooserSlot::save, false },
        { [&] { exports.handleExportChoice (2); }, "Export MIDI File", "*.mid", 2 + 4, ChooserSlot::save, false },
        { [&] { exports.handleExportChoice (3); }, "Export MPE MIDI File", "*.mid", 2 + 4, ChooserSlot::save, false },
    };

    // No request is answered in this loop, so no choice can move the start folder between rows.
    for (const auto& c : cases)
    {
        c.launch();
        const auto& request = chooser.lastRequest();
        EXPECT_EQ (request.title, c.title);
        EXPECT_EQ (request.patterns, c.patterns) << c.title;
        EXPECT_EQ (request.flags, c.flags) << c.title;
        EXPECT_EQ (request.slot, c.slot) << c.title;
        EXPECT_EQ (request.startLocation, c.templatesFolder ? getTemplatesFolder() : documents)
            << c.title << ": a remembered folder that no longer exists falls back to Documents";
    }

    // Choices 1 to 3 are the exports in the table; 0 and 4 lie just outside on either side.
    const auto launched = chooser.launches.size();
    exports.handleExportChoice (0);
    exports.handleExportChoice (4);
    EXPECT_EQ (chooser.launches.size(), launched) << "a dismissed or unknown export choice opens nothing";

}

TEST_F (FileChoosers, TheFolderOfASavedSketchIsWhereTheOtherChoosersStartButTemplatesKeepTheirOwn)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    ScriptedChooser chooser;
    RecordedMessages messages;
    SketchFileCommands sketches (processor, chooser, messages);
    TemplateFileCommands templates (processor, chooser, messages);
    MidiExportCommands exports (processor, chooser, messages);

    // The folder has to exist on disk, since a remembered folder that is missing gives way to
    // Documents.
    const auto project = documents.getChildFile ("project");
    ASSERT_TRUE (project.createDirectory().wasOk());
    sketches.launchSaveSketchChooser();
    chooser.choose (project.getChildFile ("idea.gl"));

    // Answered after the sketch save on purpose: if a template choice overwrote the shared folder,
    // the exports and Open Sketch below would start in the templates folder instead of project.
    templates.launchSaveTemplateChooser();
    chooser.choose (getTemplatesFolder().getChildFile ("Mine.glt"));

    for (int choice : { 1, 2, 3 })
    {
        exports.handleExportChoice (choice);
        EXPECT_EQ (chooser.lastRequest().startLocation, project) << choice;
    }
    sketches.launchOpenSketchChooser();
    EXPECT_EQ (chooser.lastRequest().startLocation, project);
}

TEST (ChosenFiles, GetTheCommandsExtensionAndKeepTheChosenName)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    struct Case { const char* chosen; const char* extension; const char* written; };
    // An extension that already matches is kept whatever its case, so SONG.MID stays as typed; a
    // different one is replaced, so song.txt becomes song.mid. Characters such as | and : survive
    // in the name.
    const Case cases[] = {
        { "song", "mid", "song.mid" },
        { "song.txt", "mid", "song.mid" },
        { "SONG.MID", "mid", "SONG.MID" },
        { "take.mid", "gl", "take.gl" },
        { "x.mid", "mpe", "x.mpe" },
        { "a|b:c.glt", "glt", "a|b:c.glt" },
        { "a:b", "gl", "a:b.gl" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fileToWriteForChoice (folder.getChildFile (c.chosen), c.extension).getFileName(), c.written) << c.chosen;
    // An empty File, meaning nothing was chosen, stays empty instead of becoming a bare extension.
    EXPECT_EQ (fileToWriteForChoice ({}, "gl"), juce::File());
}

TEST_F (FileChoosers, TheVoiceAndKitFactoriesListTheFilesTheirCallersLoad)
{
    const auto start = documents.getChildFile ("MyVoice.gvp");
    // The loop deduces one pointer type for the whole list, so every factory in it must keep the
    // same signature.
    for (auto* make : { makeAssignSampleChooser, makeSaveKitChooser, makeLoadKitChooser, makeSaveCalibrationChooser,
                        makeAudioFileChooser, makeSaveVoicePresetChooser })
        EXPECT_NE (make (start), nullptr);
    EXPECT_FALSE (start.exists()) << "a factory shows nothing and creates nothing";

    // The filter matches on the file name alone, so none of these files needs to exist.
    auto accepts = [this] (const char* patterns, const char* name)
    {
        return juce::WildcardFileFilter (patterns, "*", {}).isFileSuitable (documents.getChildFile (name));
    };
    EXPECT_TRUE (accepts (ChooserPatterns::audioFile, "take.ogg"));
    EXPECT_FALSE (accepts (ChooserPatterns::sample, "take.ogg")) << "the sampler cannot play Ogg Vorbis";
    EXPECT_TRUE (accepts (ChooserPatterns::sample, "kick.aiff"));
    EXPECT_TRUE (accepts (ChooserPatterns::calibration, "mine.xml"));
    EXPECT_TRUE (accepts (ChooserPatterns::calibration, "mine.gvc"));
    // Kits and voice presets must not list each other's files: .gvp is turned away here and
    // accepted by the voice preset pattern below.
    EXPECT_FALSE (accepts (ChooserPatterns::kit, "kit.gvp"));
    EXPECT_TRUE (accepts (ChooserPatterns::voicePreset, "MyVoice.gvp"));
}
