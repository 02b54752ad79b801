// The LFO dialog's files: presets read with their defaults, saved shapes numbered and reused,
// waveforms through a scripted chooser, the saved-shapes menu, and python's json reading every
// file with its keys in order and CR LF line ends.
#include "modulation/LfoFiles.h"
#include "modulation/LfoPresetShapes.h"
#include "modulation/panels/LFODialog.h"
#include "LfoTestFolders.h"
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Answers every chooser at once with a set file and remembers the requests. */
struct ScriptedLauncher : FileChooserLauncher
{
    // The handler runs before launch returns, so a test can look for the file right after the
    // click. The request is stored first and can be checked even if the handler does nothing with
    // the answer.
    void launch (const FileChooserRequest& request, ResultHandler onResult) override
    {
        requests.push_back (request);
        onResult (answer);
    }
    // Read at the moment of the launch, so set it before the action that opens a chooser. The same
    // value answers later choosers until it is changed.
    juce::File answer;
    std::vector<FileChooserRequest> requests;
};

/** Python's json reads the file; prints the top-level keys in order, and CRLF when every line
    ends so. Empty when python3 is missing. */
juce::String pythonReads (const juce::File& file)
{
    juce::ChildProcess process;
    // The file is read as raw bytes, because text mode would turn CR LF into LF before it could be
    // counted. The count asks for at least one line end and for a CR before each LF. Python's dict
    // keeps the order of the file, so the joined keys also prove their order.
    const juce::String script = "import json,sys\n"
                                "raw=open(sys.argv[1],'rb').read()\n"
                                "d=json.loads(raw.decode('utf-8'))\n"
                                "crlf=raw.count(b'\\n')>0 and raw.count(b'\\n')==raw.count(b'\\r\\n')\n"
                                "print(','.join(d.keys())+(' CRLF' if crlf else ' LF'))\n";
    // The arguments go as an array, without a shell, so spaces in the path need no quoting.
    if (! process.start (juce::StringArray { "/usr/bin/python3", "-c", script, file.getFullPathName() }))
        return {};
    // The output is read to its end before the wait, so the child cannot stall on a full pipe. By
    // default ChildProcess captures the error stream too, so a parse error comes back as text and
    // fails the comparison instead of looking like a missing Python.
    const auto out = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (10000);
    return out;
}

// Appends to both vectors without clearing them, so pass empty ones. Separators are recorded as
// "---" with their own enabled flag, which keeps the two vectors in step. Submenus are not
// entered.
int itemCount (const juce::PopupMenu& menu, std::vector<juce::String>& texts, std::vector<bool>& enabled)
{
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.push_back (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
        enabled.push_back (it.getItem().isEnabled);
        ++count;
    }
    return count;
}
} // namespace

TEST (LfoFiles, aPresetWithOnlyCyclesTakesTheDefaults)
{
    ScopedDocuments documents;
    // The files are written before the dialog is built, since its constructor fills the combo and
    // this test does not refresh it. "[1, 2]" is valid JSON but no object, so it tests the
    // reader's check of the top level rather than its parser.
    lfoPresetsFolder().getChildFile ("Only cycles.gllfop").replaceWithText ("{\"cycles\": 8}");
    lfoPresetsFolder().getChildFile ("Broken.gllfop").replaceWithText ("[1, 2]");
    ScriptedLauncher launcher;
    LFODialog d (&launcher);
    // Moves the state away from the defaults first; otherwise a load that reset nothing would pass
    // too.
    d.getShapeCanvas().setPoints (makeSawShapePoints());
    d.getDepthEnvCanvas().setPoints (makeRiseEnvelopePoints());
    d.getShapeCanvas().setEndsLinked (false);
    d.perpMode = true;
    const int id = d.getPresetCombo().getItemId (d.getPresetCombo().getNumItems() - 1);
    for (int i = 0; i < d.getPresetCombo().getNumItems(); ++i)
        if (d.getPresetCombo().getItemText (i) == "Only cycles")
            d.getPresetCombo().setSelectedId (d.getPresetCombo().getItemId (i), juce::sendNotificationSync);
    EXPECT_GE (id, LFODialog::kFirstPresetId);
    EXPECT_DOUBLE_EQ (d.getCycles(), 8.0);
    EXPECT_DOUBLE_EQ (d.getDepth(), 2.0);
    EXPECT_TRUE (d.getShapeCanvas().areEndsLinked());
    EXPECT_FALSE (d.perpMode);
    // A missing shape is the exception among the defaults: the canvas keeps its saw, while the
    // missing depth envelope becomes two points starting at 1.
    EXPECT_EQ (d.getShapeCanvas().getPoints().size(), makeSawShapePoints().size());
    EXPECT_EQ (d.getDepthEnvCanvas().getPoints().size(), 2u);
    EXPECT_DOUBLE_EQ (d.getDepthEnvCanvas().getPoints()[0].value, 1.0);
    // An unusable file and an absent one both give no value, not a preset filled with defaults.
    EXPECT_FALSE (readLfoPresetFile (lfoPresetsFolder().getChildFile ("Broken.gllfop")).has_value());
    EXPECT_FALSE (readLfoPresetFile (lfoPresetsFolder().getChildFile ("Missing.gllfop")).has_value());
}

TEST (LfoFiles, savedShapesAreNumberedPerKindAndAFreedNumberIsReused)
{
    ScopedDocuments documents;
    LFODialog d;
    // The active tab picks the name's prefix and the canvas that is saved: tab 2 gives "Speed".
    d.setActiveTab (2);
    for (int i = 0; i < 3; ++i)
        d.getSaveShapeButton().onClick();
    const auto folder = savedShapesFolder();
    for (const char* name : { "Speed 01.glshape", "Speed 02.glshape", "Speed 03.glshape" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
    // A gap in the middle tells the two numbering schemes apart: the lowest free number is 02,
    // while counting on from the last would give 04.
    folder.getChildFile ("Speed 02.glshape").deleteFile();
    d.getSaveShapeButton().onClick();
    EXPECT_TRUE (folder.getChildFile ("Speed 02.glshape").existsAsFile());
    // Two digits are a minimum width, so 100 is written in full.
    EXPECT_EQ (savedShapeFileName ("Shape", 100), "Shape 100.glshape");

    // A shape of one point is not listed.
    folder.getChildFile ("Lonely.glshape").replaceWithText ("{\"points\": [{\"t\": 0, \"v\": 1}]}");
    const auto shapes = listSavedShapes();
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ (shapes.size(), 3u);
    EXPECT_EQ (shapes[0].name, "Speed 01");
    EXPECT_TRUE (shapes[0].range01);

    // A 0..1 shape loaded onto SHAPE spans -1..1; a -1..1 shape on an envelope spans 0..1.
    SavedShape unipolar { {}, "u", { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0), PitchPoint (1.0, 1.4) }, true };
    // The mapping is 2v - 1, then a clamp: 0 becomes -1, 1 stays 1, and 1.4 becomes 1.8 and is
    // held at 1. The other way is (v + 1) / 2, which takes -1 to 0.
    const auto onShape = savedShapePointsFor (unipolar, false);
    EXPECT_DOUBLE_EQ (onShape[0].value, -1.0);
    EXPECT_DOUBLE_EQ (onShape[1].value, 1.0);
    EXPECT_DOUBLE_EQ (onShape[2].value, 1.0);
    SavedShape bipolar { {}, "b", { PitchPoint (0.0, -1.0), PitchPoint (1.0, 1.0) }, false };
    EXPECT_DOUBLE_EQ (savedShapePointsFor (bipolar, true)[0].value, 0.0);

    d.setActiveTab (0);
    // Menu results count from 1, because JUCE returns 0 for a dismissed menu; result 1 is
    // therefore shapes[0]. The list passed must be the one the menu was built from, or the number
    // would name another shape.
    d.onSavedShapesMenuResult (1, shapes, false);
    EXPECT_DOUBLE_EQ (d.getShapeCanvas().getPoints().front().value, 1.0);   // flat 1 stays 1
    EXPECT_EQ (d.getSelectedShapePreset(), -1);
}

TEST (LfoFiles, everyFileIsJsonWithItsKeysInOrderAndCrLfLineEnds)
{
    ScopedDocuments documents;
    ScriptedLauncher launcher;
    LFODialog d (&launcher);
    // The chosen name ends in .txt on purpose: the dialog replaces the extension with its own, so
    // the file appears as Mine.gllfop.
    launcher.answer = documents.root.getChildFile ("Mine.txt");
    d.getSaveButton().onClick();
    const auto preset = documents.root.getChildFile ("Mine.gllfop");
    ASSERT_TRUE (preset.existsAsFile());
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].title, "Save LFO Preset");
    EXPECT_EQ (launcher.requests[0].startLocation, lfoPresetsFolder());

    launcher.answer = documents.root.getChildFile ("name.txt");
    // Import and export have ids of their own and do not look into the list of shapes, so an empty
    // one will do.
    d.onSavedShapesMenuResult (LFODialog::kExportItem, {}, false);
    const auto wave = documents.root.getChildFile ("name.glwav");
    ASSERT_TRUE (wave.existsAsFile());
    EXPECT_EQ (launcher.requests.back().title, "Export Waveform");
    EXPECT_EQ (launcher.requests.back().startLocation, lfoPresetsFolder());
    // Saving a shape goes straight to the saved-shapes folder, where it becomes "Shape 01" because
    // SHAPE is the active tab.
    d.getSaveShapeButton().onClick();

    const auto reads = pythonReads (preset);
    // The skip returns from the test at this point; the checks above have run by then and still
    // count.
    if (reads.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ (reads, "version,cycles,depth,noteBeats,tiedEndpoints,perpMode,shape,depthEnv,speedEnv CRLF");
    EXPECT_EQ (pythonReads (wave), "points,version CRLF");
    EXPECT_EQ (pythonReads (savedShapesFolder().getChildFile ("Shape 01.glshape")), "points,range01 CRLF");

    // The depth canvas exported and imported on SHAPE lands unchanged.
    d.setActiveTab (1);
    // A waveform file carries no range flag, unlike a saved shape, so its values are taken as they
    // are. Mapping 0..1 to -1..1 here would turn 0.2 into -0.6.
    d.getDepthEnvCanvas().setPoints ({ PitchPoint (0.0, 0.2), PitchPoint (1.0, 0.7) });
    launcher.answer = documents.root.getChildFile ("depth.glwav");
    d.onSavedShapesMenuResult (LFODialog::kExportItem, {}, false);
    d.setActiveTab (0);
    d.onSavedShapesMenuResult (LFODialog::kImportItem, {}, false);
    ASSERT_EQ (d.getShapeCanvas().getPoints().size(), 2u);
    EXPECT_DOUBLE_EQ (d.getShapeCanvas().getPoints()[0].value, 0.2);
    EXPECT_EQ (d.getSelectedShapePreset(), -1);
}

TEST (LfoFiles, aComboRefreshKeepsTheChosenIdSelectedWhateverFileNowHasIt)
{
    ScopedDocuments documents;
    for (const char* name : { "a.gllfop", "b.gllfop" })
        lfoPresetsFolder().getChildFile (name).replaceWithText ("{\"cycles\": 3}");
    LFODialog d;
    auto& combo = d.getPresetCombo();
    ASSERT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (combo.getItemId (0), 100);
    EXPECT_EQ (combo.getItemId (1), 101);
    int chosen = 0;
    // Finds "b" by its text, so the test does not depend on the order in which the folder lists
    // the two files.
    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i) == "b")
            chosen = combo.getItemId (i);
    // Selects without a notification, so no preset is loaded and just the combo's state is under
    // test.
    combo.setSelectedId (chosen, juce::dontSendNotification);

    // b goes, c comes: the two files take the ids 100 and 101 again, and the chosen id stays
    // selected, now naming a or c.
    lfoPresetsFolder().getChildFile ("b.gllfop").deleteFile();
    lfoPresetsFolder().getChildFile ("c.gllfop").replaceWithText ("{\"cycles\": 5}");
    d.refreshPresetCombo();
    ASSERT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (combo.getSelectedId(), chosen);
    // The shown text must be that of the item now holding the id. Keeping the old text would leave
    // "b" on display after its file is gone.
    EXPECT_EQ (combo.getText(), combo.getItemText (combo.indexOfItemId (chosen)));
    EXPECT_NE (combo.getText(), "b");
}

TEST (LfoFiles, theSavedShapesMenuListsShapesThenImportAndExport)
{
    ScopedDocuments documents;
    LFODialog d;
    std::vector<juce::String> texts;
    std::vector<bool> enabled;
    // With no shapes the placeholder is a disabled row, so it cannot be chosen, and the separator,
    // import and export still follow.
    itemCount (d.buildSavedShapesMenu (listSavedShapes(), std::make_shared<bool> (false)), texts, enabled);
    ASSERT_EQ (texts.size(), 4u);
    EXPECT_EQ (texts[0], "No saved shapes yet");
    EXPECT_FALSE (enabled[0]);
    EXPECT_EQ (texts[1], "---");
    EXPECT_EQ (texts[2], "Import shape from file...");
    EXPECT_EQ (texts[3], "Export current shape...");

    d.getSaveShapeButton().onClick();
    auto deleted = std::make_shared<bool> (false);
    const auto shapes = listSavedShapes();
    // The menu is kept in a named variable because the iterator refers to its items; iterating
    // over a temporary would leave it dangling.
    const auto menu = d.buildSavedShapesMenu (shapes, deleted);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Shape 01");
    // The menu item owns the row through its counted pointer, so the test borrows it and must not
    // delete it. The cast gives null for another component type, and the assertion stops the test
    // before the row is used.
    auto* row = dynamic_cast<SavedShapeRow*> (it.getItem().customComponent.get());
    ASSERT_NE (row, nullptr);
    row->setSize (20, 24);
    EXPECT_EQ (row->deleteArea().getWidth(), 20);   // narrower than the cross: all delete area
    EXPECT_EQ (renderShapeThumbnail (shapes[0].points, false).getWidth(), 56);
}

TEST (LfoFiles, handEditedUnsortedTimesLoadAndExportInTheFilesOrder)
{
    ScopedDocuments documents;
    ScriptedLauncher launcher;
    LFODialog d (&launcher);
    const std::vector<double> fileTimes { 0.8, 0.2, 0.5 };
    // Picks out the times alone, to be compared exactly and in order. That works because a decimal
    // in the file parses to the same double as the literal in the test.
    const auto timesOf = [] (const std::vector<PitchPoint>& points)
    {
        std::vector<double> times;
        for (const auto& p : points)
            times.push_back (p.time);
        return times;
    };

    // A waveform imported on SHAPE, then exported again: the file's order both ways.
    const auto wave = documents.root.getChildFile ("edited.glwav");
    wave.replaceWithText ("{\"points\": [{\"t\": 0.8, \"v\": 0.1}, {\"t\": 0.2, \"v\": -0.4}, {\"t\": 0.5, \"v\": 0.9}]}");
    launcher.answer = wave;
    d.onSavedShapesMenuResult (LFODialog::kImportItem, {}, false);
    EXPECT_EQ (timesOf (d.getShapeCanvas().getPoints()), fileTimes);
    launcher.answer = documents.root.getChildFile ("again.glwav");
    d.onSavedShapesMenuResult (LFODialog::kExportItem, {}, false);
    // Reads the newly exported file, not the source, so both import and export have to keep the
    // order. It also needs the writer to print enough digits for the times to come back unchanged.
    EXPECT_EQ (timesOf (importWaveformFile (launcher.answer)), fileTimes);

    // A preset's shape and envelopes load as the file lists them too.
    lfoPresetsFolder().getChildFile ("Edited.gllfop").replaceWithText (
        "{\"shape\": [{\"t\": 0.8, \"v\": 0.1}, {\"t\": 0.2, \"v\": -0.4}, {\"t\": 0.5, \"v\": 0.9}],"
        " \"depthEnv\": [{\"t\": 0.8, \"v\": 1}, {\"t\": 0.2, \"v\": 0}, {\"t\": 0.5, \"v\": 0.5}]}");
    // The preset was written after the dialog was built, so the combo has to read the folder again
    // before the name can be found.
    d.refreshPresetCombo();
    auto& combo = d.getPresetCombo();
    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i) == "Edited")
            combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
    EXPECT_EQ (timesOf (d.getShapeCanvas().getPoints()), fileTimes);
    EXPECT_EQ (timesOf (d.getDepthEnvCanvas().getPoints()), fileTimes);

    // Mirroring is a gesture: it sorts what it mirrors.
    d.getShapeCanvas().flipHorizontal();
    // The expected times are written as differences because 1.0 - 0.8 is not exactly the double
    // 0.2 and the comparison has no tolerance. Mirroring 0.8, 0.2, 0.5 gives 0.2, 0.8, 0.5, which
    // is then sorted to 0.2, 0.5, 0.8.
    EXPECT_EQ (timesOf (d.getShapeCanvas().getPoints()), (std::vector<double> { 1.0 - 0.8, 1.0 - 0.5, 1.0 - 0.2 }));
}
