/*
 * Drives a tuning dialog in memory and checks its fields, its readout and the tuning files it
 * writes. The fixture redirects the folders first, then builds the dialog and gives it a launcher
 * that answers file choosers at once, so an import runs from mouse press to saved file within one
 * call. Presses go straight to the dialog's mouse handler, at points taken from its own layout
 * rectangles, so the layout has to be done before a press. The last test paints into an image
 * instead of a window.
 */
#include "pianoroll/tools/TuneDialog.h"

#include "settings/RedirectedFolders.h"
#include "tuning/TuningFiles.h"

#include <gtest/gtest.h>

namespace
{
/** Answers every chooser with a file the test chose, and remembers what was asked. */
struct ScriptedLauncher : FileChooserLauncher
{
    juce::File answer;
    FileChooserRequest lastRequest;
    // The result is delivered before launch returns, so a test can check the import right after
    // the press.
    void launch (const FileChooserRequest& request, ResultHandler onResult) override
    {
        lastRequest = request;
        onResult (answer);
    }
};

NoteData noteAt (int noteNumber, double start, int id)
{
    NoteData n;
    n.noteNumber = noteNumber;
    n.startBeat = start;
    n.lengthBeats = 1.0;
    n.id = id;
    return n;
}

class TuneDialogTest : public RedirectedFolders
{
protected:
    // The base runs first, so whatever the dialog reads or writes from its construction on falls
    // in the redirected folders.
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        dialog = std::make_unique<TuneDialog>();
        dialog->setSize (460, 480);
        dialog->setChooserLauncher (&launcher);
    }
    // The reverse of SetUp: the dialog goes while the redirected folders and the launcher it
    // points to still exist.
    void TearDown() override
    {
        dialog.reset();
        RedirectedFolders::TearDown();
    }

    juce::File scala (const juce::String& name, const juce::String& text) const
    {
        auto file = root.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    void press (juce::Point<float> p, bool right = false)
    {
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const auto now = juce::Time::getCurrentTime();
        dialog->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                             0.0f, dialog.get(), dialog.get(), now, p, now, 1, false));
    }

    // Declared first so that it is built before the dialog and destroyed after it; JUCE components
    // need it alive.
    juce::ScopedJuceInitialiser_GUI gui;
    ScriptedLauncher launcher;
    std::unique_ptr<TuneDialog> dialog;
};
} // namespace

TEST_F (TuneDialogTest, opensOnTheFirstBuiltInTuningWithTheLowestNoteAsRootAndReadsEachNote)
{
    EXPECT_EQ (dialog->categories.joinIntoString (","), "EDO,Historical,Just Intonation,Special,World");
    EXPECT_EQ (dialog->allTunings[(size_t) dialog->selectedTuning].name, "5-Limit Major");
    EXPECT_TRUE (dialog->autoRoot);

    // The higher note is passed first, yet the root is 60 % 12 = 0 and the readout starts with the
    // lower note. A pure 5/4 third is 386.3 cents against 400 in equal steps, hence -13.7.
    dialog->setNotes ({ noteAt (64, 0.0, 2), noteAt (60, 0.0, 1) });
    EXPECT_EQ (dialog->getRoot(), 0);
    EXPECT_EQ (dialog->readoutBox.getText(),
               "C5   no change\nE5   -13.7" + juce::String::fromUTF8 ("\xc2\xa2") + "  (flatter)\n");

    // Measured against 440 Hz, 1200 * log2 (442 / 440) is about 7.85 cents, which takes the root's
    // reading from no change to +7.9.
    dialog->refField.setText ("442");
    dialog->commitReference();
    EXPECT_TRUE (dialog->readoutBox.getText().startsWith ("C5   +7.9"));
    for (const auto& [typed, shown] : { std::pair { "1000", "600.0" }, std::pair { "", "200.0" } })
    {
        dialog->refField.setText (typed);
        dialog->commitReference();
        EXPECT_EQ (dialog->refField.getText(), shown);
    }
}

TEST_F (TuneDialogTest, importingAScalaFileSavesItAndShowsItUnderCustom)
{
    dialog->resized();
    // The description line is blank, so the tuning takes its name from the file. Lines that start
    // with an exclamation mark are comments in this format.
    launcher.answer = scala ("bright fifths.scl", "! a test scale\n\n12\n!\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n701.955 ! 3/2\n"
                                                  "800.0\n900.0\n1000.0\n1100.0\n2/1\n");
    press (dialog->importRect.getCentre());
    EXPECT_EQ (launcher.lastRequest.title, "Import Scala Tuning File");
    EXPECT_EQ (launcher.lastRequest.patterns, "*.scl");

    EXPECT_TRUE (customTuningFile ("bright fifths").existsAsFile());
    EXPECT_EQ (dialog->categories[dialog->currentCategory], "Custom");
    const auto* selected = dialog->getSelectedTuning();
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->name, "bright fifths");
    // The seventh pitch line, 701.955, less the 700 cents of seven equal steps leaves 1.955. Entry
    // 0 is the root, which a Scala file does not list.
    EXPECT_NEAR (selected->centOffsets[7], 1.955, 0.001);

    // A right press on its row deletes it at once; the Custom tab goes with the last user tuning.
    press ({ dialog->listRect.getCentreX(), dialog->listRect.getY() + 2.0f + 12.0f }, true);
    EXPECT_FALSE (customTuningFile ("bright fifths").existsAsFile());
    EXPECT_EQ (dialog->categories.indexOf ("Custom"), -1);
}

TEST_F (TuneDialogTest, aRefusedFileIsNamedInTheReadoutAndNothingIsWritten)
{
    dialog->resized();
    launcher.answer = scala ("huge.scl", "Huge\n5000\n");
    press (dialog->importRect.getCentre());
    EXPECT_EQ (dialog->readoutBox.getText(), "Failed to read file:\n" + launcher.answer.getFullPathName()
                                                 + "\nThe degree count 5000 on line 2 lies outside 1 to 4096.");
    EXPECT_TRUE (loadCustomTunings().empty());
    EXPECT_EQ (dialog->categories.indexOf ("Custom"), -1);

    // A user tuning named like a built-in one: the built-in row stays the one selected.
    launcher.answer = scala ("p.scl", "Pythagorean\n12\n");
    press (dialog->importRect.getCentre());
    EXPECT_EQ (dialog->categories[dialog->currentCategory], "Custom");
    EXPECT_TRUE (dialog->getSelectedTuning()->builtIn);
}

TEST_F (TuneDialogTest, paintsItsListButtonsAndReadout)
{
    dialog->setNotes ({ noteAt (62, 0.0, 1) });
    juce::Image image (juce::Image::ARGB, 460, 480, true);
    juce::Graphics g (image);
    dialog->paintEntireComponent (g, false);
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tune_dialog.png");
    // JUCE's FileOutputStream appends to a file that exists, so a picture from an earlier run has
    // to go first.
    path.deleteFile();
    juce::FileOutputStream out (path);
    juce::PNGImageFormat().writeImageToStream (image, out);
    EXPECT_NE (image.getPixelAt (20, 100), image.getPixelAt (20, 20));   // list box over the body
}
