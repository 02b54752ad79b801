/*
 * Drives the saving and opening of a processor's state as a .gl file, with a scripted chooser,
 * recorded messages and the open card held by the test. A save goes from a chosen path to a file
 * that holds the state blob. An open goes from a path through reading and checking to the card,
 * and the card's answer decides whether the processor changes. State blobs taken before and after
 * show that a refused file left the processor alone, while the undo count shows that an accepted
 * one is a single step.
 */
#include "FilesTestSupport.h"

#include "files/sketch/SketchFileCommands.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "support/ScopedDiskConditions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    // The serialised state stands in for the whole processor: if two blobs are equal, nothing that
    // gets saved differs. The comparison relies on equal states being written as equal bytes.
    juce::MemoryBlock stateOf (GlimmerodeAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    /** The commands of one editor, with its parts recorded. */
    struct SketchEditor
    {
        // The callbacks capture this, so the object has to stay where it was built for as long as
        // the commands may call them.
        explicit SketchEditor (GlimmerodeAudioProcessor& processor)
            : commands (std::make_unique<SketchFileCommands> (processor, chooser, messages))
        {
            commands->showSketchOpenDialog = [this] (std::unique_ptr<SketchOpenDialog> d)
            {
                // Takes ownership of the card, so a test can inspect and answer it after
                // openSketchFile has returned. A null dialog therefore means that no card was ever
                // shown.
                dialog = std::move (d);
                dialog->setBounds (0, 0, 1400, 850);
            };
            // The editor deletes the card asynchronously; keeping it until the next one is the same for a test.
            commands->dismissSketchOpenDialog = [this] { ++dismissed; };
            commands->hidePluginWindow = [this] { ++hidden; };
            commands->showPluginWindow = [this] { ++shown; };
            commands->repaintRoll = [this] { ++repaints; };
        }

        // The chooser and messages are declared before the commands that are constructed with
        // them. Members are built in this order and destroyed in reverse, so both exist for the
        // commands' whole life.
        ScriptedChooser chooser;
        RecordedMessages messages;
        std::unique_ptr<SketchFileCommands> commands;
        std::unique_ptr<SketchOpenDialog> dialog;
        int dismissed = 0, hidden = 0, shown = 0, repaints = 0;
    };

    // Gives the processor two notes, one of them with a two-point pitch curve, and a bend range,
    // so a round trip has to carry nested note data and a setting outside the note list.
    void addSketchContent (GlimmerodeAudioProcessor& processor)
    {
        auto note = makeNote (64, 2.0, 1.5, 90);
        note.pitchPoints = curve ({ { 0.0, 0.0 }, { 1.0, 1.0 } });
        processor.getNoteSequence().addNote (note);
        processor.getNoteSequence().addNote (makeNote (67, 4.0, 0.5));
        processor.monoBendRange = 7;
    }
}

class SketchFiles : public FilesTest {};

TEST_F (SketchFiles, ASavedSketchOpenedWithEverythingRestoresTheSameState)
{
    GlimmerodeAudioProcessor source;
    addSketchContent (source);
    SketchEditor sourceEditor (source);
    sourceEditor.commands->launchSaveSketchChooser();
    // The name is chosen without an extension; the file is then expected as song.gl, so the
    // command has to add it.
    sourceEditor.chooser.choose (documents.getChildFile ("song"));

    const auto file = documents.getChildFile ("song.gl");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, stateOf (source)) << "the file is the state blob and nothing else";

    GlimmerodeAudioProcessor target;
    // A note that is not in the saved sketch. If opening merged instead of replacing, note 30
    // would survive and the blobs below would differ.
    target.getNoteSequence().addNote (makeNote (30, 0.0, 8.0));
    SketchEditor editor (target);
    editor.commands->launchOpenSketchChooser();
    editor.chooser.choose (file);

    ASSERT_NE (editor.dialog, nullptr);
    EXPECT_EQ (editor.dialog->sketchName, "song");
    EXPECT_EQ (editor.hidden, 1);
    // The return key has to give the card's "everything" answer, since the whole state is compared
    // right after it.
    EXPECT_TRUE (editor.dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    EXPECT_EQ (stateOf (target), written);
    // The blobs already match here; comparing the notes as well tells which field went wrong if
    // the restore fails. The size is asserted first because the loop indexes both lists.
    const auto notes = target.getNoteSequence().getNotes();
    const auto expected = source.getNoteSequence().getNotes();
    ASSERT_EQ (notes.size(), expected.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, expected[i].noteNumber);
        EXPECT_EQ (notes[i].startBeat, expected[i].startBeat);
        EXPECT_EQ (notes[i].pitchPoints.size(), expected[i].pitchPoints.size());
    }
    // addNote adds no undo step of its own (the refusal test below expects 0 after one), so this
    // single step comes from opening the sketch.
    EXPECT_EQ (target.getNoteSequence().getUndoCount(), 1u);
    EXPECT_EQ (editor.shown, 1);
    EXPECT_EQ (editor.repaints, 1);
    EXPECT_TRUE (editor.messages.all.empty());
}

TEST_F (SketchFiles, SavingGivesTheFileTheSketchExtensionAndRemembersTheFolder)
{
    GlimmerodeAudioProcessor processor;
    SketchEditor editor (processor);
    const auto folder = documents.getChildFile ("sketches");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    struct Case { const char* chosen; const char* written; };
    // Only the last extension is replaced, so "a.b.c" becomes "a.b.gl". An extension that already
    // matches in another case is kept, so "Mix.GL" is not renamed, and a question mark in the name
    // survives.
    for (const auto& c : { Case { "take.mid", "take.gl" }, Case { "Mix.GL", "Mix.GL" }, Case { "a.b.c", "a.b.gl" },
                           Case { "what?.gl", "what?.gl" } })
    {
        EXPECT_TRUE (editor.commands->saveSketchFile (folder.getChildFile (c.chosen))) << c.chosen;
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile()) << c.chosen;
    }
    // The folder is remembered from saveSketchFile itself, without a chooser involved, and it is
    // kept in the MIDI directory setting.
    EXPECT_EQ (UserSettings::instance().getMidiDirectory(), folder);
    EXPECT_TRUE (editor.messages.all.empty());

    editor.commands->launchSaveSketchChooser();
    EXPECT_EQ (editor.chooser.lastRequest().startLocation, folder);
}

TEST_F (SketchFiles, ASketchThatCannotBeWrittenIsReported)
{
    GlimmerodeAudioProcessor processor;
    SketchEditor editor (processor);
    const auto blocker = documents.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder would be"));

    EXPECT_FALSE (editor.commands->saveSketchFile (blocker.getChildFile ("song.mid")));
    ASSERT_EQ (editor.messages.all.size(), 1u);
    EXPECT_EQ (editor.messages.all[0].kind, "warn");
    EXPECT_EQ (editor.messages.all[0].title, "Save Sketch");
    // The path chosen ended in .mid, yet the message names song.gl: the extension is changed
    // before the write, and the report gives the path that was really tried.
    EXPECT_EQ (editor.messages.all[0].text, "Failed to save sketch to:\n" + blocker.getChildFile ("song.gl").getFullPathName()
                                                + "\nA file named blocker stands where the folder should be.");
}

TEST_F (SketchFiles, OpeningAFileThatIsNoSketchChangesNothingAndSaysSo)
{
    GlimmerodeAudioProcessor donor;
    const auto good = stateOf (donor);
    // Correctly framed XML with the wrong root element, so it gets past the framing check and has
    // to be refused by the root's name.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), foreign);

    // Each refusal names its reason on the line after the path.
    juce::MemoryBlock oversized;
    juce::XmlElement withHugeName ("Glimmerode");
    // 3 bytes repeated 500,000 times make 1,500,000 bytes, and divided by 1,048,576 that is 1.43.
    // The expected message says 1.5 MB, so the size is rounded up to the next tenth.
    withHugeName.setAttribute ("instanceName", juce::String::repeatedString ("ab ", 500000));   // 1.43 MB of text
    juce::AudioProcessor::copyXmlToBinary (withHugeName, oversized);

    // The binary framing holds, but the text inside it begins with a stray character.
    juce::MemoryBlock strayText;
    {
        const juce::String text ("x<Glimmerode><Notes/></Glimmerode>");
        // The inner block matters: the stream may hold more memory than was written, and its
        // destructor trims strayText to the real size. The length written is the 34 bytes of text
        // plus 1 for the closing zero, 35.
        juce::MemoryOutputStream out (strayText, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        out << text;
        out.writeByte (0);
    }

    struct Case { const char* name; juce::MemoryBlock bytes; juce::String reason; };
    // The header is 8 bytes, with the document's length as a little-endian int at byte 4. The
    // truncated file therefore expects 8 plus that length as its full extent, while 6 bytes end
    // inside the header. Bare XML text without the header is refused as well. The stray text is
    // quoted up to its first 24 characters.
    const Case cases[] = {
        { "empty.gl", {}, "It is empty" },
        { "garbage.gl", juce::MemoryBlock ("\x01\x02 not a sketch at all \xff\xfe", 24), "It does not hold a saved plug-in state" },
        { "truncated.gl", juce::MemoryBlock (good.getData(), good.getSize() / 2),
          "It is cut short at byte " + juce::String ((juce::int64) good.getSize() / 2) + ", where its document runs to byte "
              + juce::String (8 + (juce::int64) juce::ByteOrder::littleEndianInt (static_cast<const char*> (good.getData()) + 4)) },
        { "header-only.gl", juce::MemoryBlock (good.getData(), 6), "It is cut short at byte 6, inside its header" },
        { "other-root.gl", foreign, "Its document is <SomethingElse>, not a Glimmerode state" },
        { "text.gl", juce::MemoryBlock ("<Glimmerode/>", 13), "It does not hold a saved plug-in state" },
        { "oversized.gl", oversized, "An attribute value is too large: 1.5 MB, where text may hold 1.0 MB and encoded data 32.0 MB" },
        { "stray-text.gl", strayText,
          "The text is not well-formed XML (text stands before its first element, at line 1, byte 1: \"x<Glimmerode><Notes/></G\")" },
    };

    for (const auto& c : cases)
    {
        GlimmerodeAudioProcessor processor;
        // With a note present, a refused file that cleared the sketch would show up in the state
        // comparison.
        processor.getNoteSequence().addNote (makeNote (50, 1.0, 1.0));
        const auto before = stateOf (processor);
        SketchEditor editor (processor);

        const auto file = documents.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()) || c.bytes.getSize() == 0);
        if (c.bytes.getSize() == 0)
        {
            // JUCE's replaceWithData deletes the file when it is given no bytes, so the empty file
            // has to be created separately. That is also why the assertion above lets a size of 0
            // through.
            ASSERT_TRUE (file.create().wasOk());
        }

        editor.commands->openSketchFile (file);

        EXPECT_EQ (editor.dialog, nullptr) << c.name;
        EXPECT_EQ (editor.hidden, 0) << c.name;
        EXPECT_EQ (processor.getNoteSequence().getUndoCount(), 0u) << c.name;
        EXPECT_EQ (stateOf (processor), before) << c.name;
        // A refused file must not leave the processor marked as restored, which the state blob
        // alone might not show.
        EXPECT_FALSE (processor.stateRestored.load()) << c.name;
        ASSERT_EQ (editor.messages.all.size(), 1u) << c.name;
        EXPECT_EQ (editor.messages.all[0].kind, "warn");
        EXPECT_EQ (editor.messages.all[0].title, "Open Sketch");
        EXPECT_EQ (editor.messages.all[0].text, "That file is not a Glimmerode sketch:\n" + file.getFullPathName() + "\n" + c.reason + ".");
    }
}

TEST_F (SketchFiles, EachAnswerOfTheCardPushesOneUndoStepExceptCancel)
{
    GlimmerodeAudioProcessor source;
    addSketchContent (source);
    const auto file = documents.getChildFile ("two notes.gl");
    const auto blob = stateOf (source);
    ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));

    struct Case { int choice; size_t undoSteps; };
    // Choice 0 is cancel; the other three differ in what they take from the file, but each must be
    // undoable in one step.
    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 1 }, Case { 3, 1 } })
    {
        GlimmerodeAudioProcessor processor;
        processor.getNoteSequence().addNote (makeNote (30, 0.0, 8.0));
        SketchEditor editor (processor);
        editor.commands->openSketchFile (file);
        ASSERT_NE (editor.dialog, nullptr);

        editor.dialog->answer (c.choice);
        // For choice 0 this matters most: if the second answer got through, the undo count would
        // be 1 instead of 0 and the roll would be repainted.
        editor.dialog->answer (1);   // a second answer before the card disappears is ignored

        EXPECT_EQ (processor.getNoteSequence().getUndoCount(), c.undoSteps) << c.choice;
        EXPECT_EQ (editor.dismissed, 1) << c.choice;
        EXPECT_EQ (editor.shown, 1) << "the plug-in window comes back whatever the answer";
        EXPECT_EQ (editor.repaints, c.choice == 0 ? 0 : 1);

        if (c.choice == 0)
        {
            EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 1);
        }
        if (c.undoSteps == 1)
        {
            // The source held two notes, so finding exactly one, number 30, proves that the undo
            // brought back the earlier list and not a mixture.
            processor.getNoteSequence().undo();
            const auto notes = processor.getNoteSequence().getNotes();
            ASSERT_EQ (notes.size(), 1u) << "undo brings the notes back, choice " << c.choice;
            EXPECT_EQ (notes[0].noteNumber, 30);
        }
    }
}

TEST_F (SketchFiles, ChooserAnswersAfterTheEditorIsGoneChangeNothing)
{
    GlimmerodeAudioProcessor processor;
    ScriptedChooser chooser;
    RecordedMessages messages;
    {
        // The inner scope destroys the commands while the chooser lives on with both handlers, as
        // when an editor closes with a file dialog still open.
        SketchFileCommands commands (processor, chooser, messages);
        commands.launchSaveSketchChooser();
        commands.launchOpenSketchChooser();
    }
    chooser.launches[0].handler (documents.getChildFile ("late.gl"));
    // late.gl does not exist, so an open that still ran would report a missing file. The empty
    // message list is what proves this handler did nothing.
    chooser.launches[1].handler (documents.getChildFile ("late.gl"));

    EXPECT_FALSE (documents.getChildFile ("late.gl").existsAsFile());
    EXPECT_TRUE (messages.all.empty());
}

TEST_F (SketchFiles, ACancelledChoiceDoesNothingAndAFolderOrAMissingFileSaysWhy)
{
    GlimmerodeAudioProcessor processor;
    SketchEditor editor (processor);
    // An empty File is what a cancelled chooser hands over. It has to be told apart from a missing
    // file, which does get a message.
    editor.commands->openSketchFile ({});
    EXPECT_FALSE (editor.commands->saveSketchFile ({}));
    EXPECT_TRUE (editor.messages.all.empty());

    editor.commands->openSketchFile (documents);
    const auto missing = documents.getChildFile ("missing.gl");
    editor.commands->openSketchFile (missing);

    EXPECT_EQ (editor.dialog, nullptr);
    ASSERT_EQ (editor.messages.all.size(), 2u);
    EXPECT_EQ (editor.messages.all[0].text, "Failed to read file:\n" + documents.getFullPathName() + "\nIt is a folder.");
    EXPECT_EQ (editor.messages.all[1].text, "Failed to read file:\n" + missing.getFullPathName() + "\nThe file does not exist.");
    // Neither the cancelled save nor the failed opens may leave a file behind.
    EXPECT_TRUE (documents.findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST_F (SketchFiles, OpeningAFileThatMayNotBeReadSaysWhy)
{
    GlimmerodeAudioProcessor donor;
    const auto good = stateOf (donor);
    const auto file = documents.getChildFile ("locked.gl");
    ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
    ASSERT_TRUE (file.setReadOnly (true));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    // Permission bits do not bind the super-user, so the test first tries to read the file itself.
    // It restores the mode before skipping so that the file can be cleaned up normally.
    if (juce::FileInputStream (file).openedOk())
    {
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
        GTEST_SKIP() << "this user may read a file of mode 000 (the super-user)";
    }

    GlimmerodeAudioProcessor processor;
    SketchEditor editor (processor);
    // The mode is put back right after this call and before the assertions, because a failed
    // ASSERT returns at once and would leave the file locked.
    editor.commands->openSketchFile (file);
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);

    EXPECT_EQ (editor.dialog, nullptr);
    ASSERT_EQ (editor.messages.all.size(), 1u);
    EXPECT_EQ (editor.messages.all[0].title, "Open Sketch");
    EXPECT_EQ (editor.messages.all[0].text, "Failed to read file:\n" + file.getFullPathName() + "\nThe file cannot be read.");
}

TEST_F (SketchFiles, OpeningAFileThatNeverEndsReadsNoMoreThanItsSize)
{
    // A pipe or a device given a sketch's name reports a size of 0 and never ends: the whole of
    // what it gave was read into memory.
    const auto file = documents.getChildFile ("endless.gl");
    ScopedEndlessFile endless (file, 4 * 1024 * 1024);
    if (! endless.isMade())
        GTEST_SKIP() << "no named pipe can be made in the documents folder";

    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (50, 1.0, 1.0));
    const auto before = stateOf (processor);
    SketchEditor editor (processor);
    editor.commands->openSketchFile (file);

    // The limit is 2 * 65,536 = 131,072 bytes, far below the 4,194,304 given to the endless file,
    // so reading on past the reported size would break it.
    EXPECT_LE (endless.bytesTaken(), 2 * 65536) << "a pipe's buffer at most";
    EXPECT_EQ (stateOf (processor), before);
    // Just the start of the message is compared, so the wording of the reason after the path is
    // left open.
    ASSERT_EQ (editor.messages.all.size(), 1u);
    // A pipe is not opened at all, so it is no sketch that is empty but a file that is not read.
    EXPECT_TRUE (editor.messages.all[0].text.startsWith ("Failed to read file:\n" + file.getFullPathName())) << editor.messages.all[0].text;
}
