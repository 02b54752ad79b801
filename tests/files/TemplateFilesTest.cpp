/*
 * Exercises saving, opening and applying template files, with a scripted file chooser and recorded
 * messages in place of real dialogs. The usual path is that one processor authors a template, a
 * second one receives it, and the second's notes, its stateRestored flag, the repaint count and
 * the recorded messages are then compared with what they were or should be. A template brings
 * settings, while notes, cues and lanes stay with the sketch that receives it, and a refused file
 * must leave that sketch as it was. For the default template to be found, it has to be saved as
 * Default.glt in the templates folder before a fresh instance or its editor looks for it.
 */
#include "FilesTestSupport.h"

#include "files/sketch/TemplateFileCommands.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
    // Plays the editor's part for one processor: it answers the choosers, keeps the messages and
    // counts the repaints that the commands ask for.
    struct TemplateEditor
    {
        explicit TemplateEditor (GlimmerodeAudioProcessor& processor)
            : commands (processor, chooser, messages)
        {
            // The callback captures this, so the object has to stay where it was built; a copy
            // would go on counting into the original's repaints.
            commands.repaintRollAndEditor = [this] { ++repaints; };
        }

        // chooser and messages stand above commands because members are constructed in declaration
        // order, whatever the initialiser list says, and commands is built from both.
        ScriptedChooser chooser;
        RecordedMessages messages;
        TemplateFileCommands commands;
        // An applied template raises this by exactly one; a refused one leaves it at 0.
        int repaints = 0;
    };

    // The numbers run upwards from firstNote, so 12 notes from 48 are 48 to 59. A count of 0 adds
    // nothing, which the empty-roll cases rely on.
    void addNotes (GlimmerodeAudioProcessor& processor, int count, int firstNote)
    {
        for (int i = 0; i < count; ++i)
            processor.getNoteSequence().addNote (makeNote (firstNote + i, i * 0.5, 0.5));
    }

    // Returns a copy in the sequence's order, so a list taken before a command can be compared
    // with one taken after it. That catches added, lost, replaced or reordered notes, but no
    // change of their timing.
    std::vector<int> noteNumbers (GlimmerodeAudioProcessor& processor)
    {
        std::vector<int> numbers;
        for (const auto& note : processor.getNoteSequence().getNotes())
            numbers.push_back (note.noteNumber);
        return numbers;
    }

    // The sections a template must not contain. The same list excuses them from the check that the
    // template keeps the rest of the state, so adding a name here changes both checks.
    const char* const kContent[] = { "Notes", "TriggerCues", "CCLanes" };
}

class TemplateFiles : public FilesTest {};

// Saves through the chooser and checks the file from both sides: the content sections are absent,
// and the other sections of the live state are present.
TEST_F (TemplateFiles, ATemplateCarriesTheSettingsButNoNotesCuesOrLanes)
{
    GlimmerodeAudioProcessor processor;
    // Notes and a lane are put in first, so their absence from the file shows that saving left
    // them out and not that there was nothing to write.
    addNotes (processor, 12, 48);
    processor.getNoteSequence().addCCLane (74, "Slide");
    TemplateEditor editor (processor);

    editor.commands.launchSaveTemplateChooser();
    const auto& request = editor.chooser.lastRequest();
    EXPECT_EQ (request.title, "Save Template");
    EXPECT_EQ (request.patterns, "*.glt");
    EXPECT_EQ (request.startLocation, documents.getChildFile ("Glimmerode Templates"));
    EXPECT_TRUE (request.startLocation.isDirectory()) << "the folder is made when a template chooser opens";
    // The name is chosen with a different extension: Lead.xml must end up as Lead.glt, and the
    // message below then calls it just "Lead".
    editor.chooser.choose (request.startLocation.getChildFile ("Lead.xml"));

    const auto file = request.startLocation.getChildFile ("Lead.glt");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Glimmerode");
    EXPECT_EQ (xml->getStringAttribute ("isTemplate"), "1");
    for (const auto* section : kContent)
        EXPECT_EQ (xml->getChildByName (section), nullptr) << section;

    // The sections to expect are read from the processor's own state and not from a fixed list, so
    // a section added to the state later is demanded of templates too.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto live = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (live, nullptr);
    for (auto* child : live->getChildIterator())
    {
        const bool content = std::find_if (std::begin (kContent), std::end (kContent), [child] (const char* s)
                                           { return child->hasTagName (s); }) != std::end (kContent);
        if (! content)
        {
            EXPECT_NE (xml->getChildByName (child->getTagName()), nullptr) << "the template keeps " << child->getTagName();
        }
    }

    ASSERT_EQ (editor.messages.all.size(), 1u);
    EXPECT_EQ (editor.messages.all[0].kind, "toast");
    EXPECT_EQ (editor.messages.all[0].title, "Template saved: Lead");
    EXPECT_EQ (editor.messages.all[0].text, "Load it any time from File > Open Template.");
}

// Applies one template to a roll with notes and to an empty one. Both keep what they had, and only
// the wording of the message differs.
TEST_F (TemplateFiles, ApplyingATemplateKeepsTheNotesThatAreInTheRoll)
{
    GlimmerodeAudioProcessor author;
    // The author's notes are 48 to 59 and the roll's are 70 to 74, so a note that travelled with
    // the template would show in the comparison.
    addNotes (author, 12, 48);
    author.monoBendRange = 5;
    TemplateEditor authorEditor (author);
    const auto file = getTemplatesFolder().getChildFile ("Twelve.glt");
    ASSERT_TRUE (authorEditor.commands.saveTemplateFile (file));

    struct Case { int notesInRoll; const char* message; };
    for (const auto& c : { Case { 5, "5 existing note(s) kept - only settings changed" }, Case { 0, "Settings loaded" } })
    {
        // A new processor and editor for each case, so that the flag, the undo count, the repaints
        // and the message list start from nothing.
        GlimmerodeAudioProcessor processor;
        addNotes (processor, c.notesInRoll, 70);
        const auto before = noteNumbers (processor);
        TemplateEditor editor (processor);

        editor.commands.launchOpenTemplateChooser();
        EXPECT_EQ (editor.chooser.lastRequest().title, "Open Template");
        // The answer has to run the whole apply before it returns, because the checks below follow
        // without waiting for any messages.
        editor.chooser.choose (file);

        EXPECT_EQ (noteNumbers (processor), before);
        EXPECT_EQ (processor.getNoteSequence().getUndoCount(), 0u) << "settings are not part of undo";
        // Applying counts as a restore. The default template is refused once this flag is set, so
        // it cannot later replace settings that were loaded by hand.
        EXPECT_TRUE (processor.stateRestored.load());
        EXPECT_EQ (editor.repaints, 1);
        ASSERT_EQ (editor.messages.all.size(), 1u);
        EXPECT_EQ (editor.messages.all[0].title, "Template applied: Twelve");
        EXPECT_EQ (editor.messages.all[0].text, c.message);
    }
}

// A template is plain text that can be edited to hold a Notes section. Applying such a file must
// still leave 80 and 81 in the roll and not bring in 20.
TEST_F (TemplateFiles, AHandMadeTemplateCannotBringItsOwnNotes)
{
    GlimmerodeAudioProcessor processor;
    addNotes (processor, 2, 80);
    const auto before = noteNumbers (processor);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto handMade = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (handMade, nullptr);
    // The state's own Notes go first, so that the section made next is the only one and a lookup
    // by name finds the intruder.
    handMade->deleteAllChildElementsWithTagName ("Notes");
    auto* notes = handMade->createNewChildElement ("Notes");
    auto* intruder = notes->createNewChildElement ("Note");
    intruder->setAttribute ("n", 20);
    intruder->setAttribute ("noteNumber", 20);
    const auto file = documents.getChildFile ("hand.glt");
    ASSERT_TRUE (handMade->writeTo (file));

    TemplateEditor editor (processor);
    EXPECT_TRUE (editor.commands.applyTemplateFile (file, true));
    EXPECT_EQ (noteNumbers (processor), before);
    EXPECT_TRUE (editor.messages.all.empty()) << "a quiet apply shows nothing";
}

// Four files that fail at different points: binary data, a wrong root element, text that is no
// XML, and an oversized attribute. Each must give one warning, no repaint and an unset
// stateRestored flag.
TEST_F (TemplateFiles, FilesThatAreNoTemplateAreRefusedAndChangeNothing)
{
    GlimmerodeAudioProcessor donor;
    juce::MemoryBlock sketch;
    donor.getStateInformation (sketch);

    const auto sketchFile = documents.getChildFile ("song.glt");
    // The bytes of a full sketch are stored under the template extension, so the extension alone
    // must not get a file accepted.
    ASSERT_TRUE (sketchFile.replaceWithData (sketch.getData(), sketch.getSize()));
    const auto otherRoot = documents.getChildFile ("other.glt");
    ASSERT_TRUE (otherRoot.replaceWithText ("<?xml version=\"1.0\"?><Brevallo/>"));
    const auto notXml = documents.getChildFile ("garbage.glt");
    ASSERT_TRUE (notXml.replaceWithText ("not < xml"));
    const auto oversized = documents.getChildFile ("huge.glt");
    // Three characters times 500000 make 1,500,000, the 1.5 MB of the message, which therefore
    // counts a megabyte as 1,000,000. That is above the limit for text but far below the one for
    // encoded data, so the value must have been judged as text.
    ASSERT_TRUE (oversized.replaceWithText ("<Glimmerode instanceName=\"" + juce::String::repeatedString ("ab ", 500000) + "\"/>"));

    // The message names the reason on its second line.
    struct Case { juce::File file; juce::String reason; };
    const Case cases[] = {
        // A sketch is the binary form: its magic number stands where the template's text begins.
        { sketchFile, "The text is not well-formed XML (text stands before its first element, at line 1, byte 1: \"VC2!" },
        { otherRoot, "Its document is <Brevallo>, not a template's <Glimmerode>." },
        { notXml, "The text is not well-formed XML (text stands before its first element, at line 1, byte 1: \"not < xml\")." },
        { oversized, "An attribute value is too large: 1.5 MB, where text may hold 1.0 MB and encoded data 32.0 MB." },
    };
    for (const auto& [file, reason] : cases)
    {
        GlimmerodeAudioProcessor processor;
        TemplateEditor editor (processor);
        editor.commands.openTemplateFile (file);

        EXPECT_FALSE (processor.stateRestored.load()) << file.getFileName();
        EXPECT_EQ (editor.repaints, 0);
        ASSERT_EQ (editor.messages.all.size(), 1u) << file.getFileName();
        EXPECT_EQ (editor.messages.all[0].kind, "warn");
        EXPECT_EQ (editor.messages.all[0].title, "Open Template");
        // A prefix is compared because the sketch's reason stops inside its quotation, where the
        // binary bytes go on.
        EXPECT_TRUE (editor.messages.all[0].text.startsWith ("That file is not a Glimmerode template.\n" + reason))
            << editor.messages.all[0].text;
        // The sketch's message passes by its closing bracket, since its reason above is
        // incomplete. The wrong root and the oversized value pass by ending in their full reason.
        EXPECT_TRUE (editor.messages.all[0].text.endsWith (").") || editor.messages.all[0].text.endsWith (reason)) << editor.messages.all[0].text;
        EXPECT_FALSE (editor.messages.all[0].text.contains ("()")) << editor.messages.all[0].text;
    }
}

TEST_F (TemplateFiles, ATemplateIsNotAppliedWhenTheSketchsOwnStateCannotBeReadAndSaysSo)
{
    // Without the current state there are no notes, cues or lanes to carry over: applying the
    // template anyway would swap the roll's content for whatever the template holds.
    struct UnreadableState : GlimmerodeAudioProcessor
    {
        // An empty block holds no readable state. The override touches nothing else, so adding and
        // listing notes still work on the real sequence.
        void getStateInformation (juce::MemoryBlock& destData) override { destData.reset(); }
    };

    GlimmerodeAudioProcessor author;
    TemplateEditor authorEditor (author);
    const auto file = getTemplatesFolder().getChildFile ("Plain.glt");
    // The template comes from an ordinary processor and is valid, which leaves the receiver's
    // unreadable state as the one cause of the refusal.
    ASSERT_TRUE (authorEditor.commands.saveTemplateFile (file));

    UnreadableState processor;
    addNotes (processor, 3, 60);
    const auto before = noteNumbers (processor);
    TemplateEditor editor (processor);
    editor.commands.openTemplateFile (file);

    EXPECT_EQ (noteNumbers (processor), before);
    EXPECT_FALSE (processor.stateRestored.load());
    EXPECT_EQ (editor.repaints, 0);
    ASSERT_EQ (editor.messages.all.size(), 1u);
    EXPECT_EQ (editor.messages.all[0].kind, "warn");
    EXPECT_EQ (editor.messages.all[0].title, "Open Template");
    EXPECT_EQ (editor.messages.all[0].text, "Could not read the current state, so the template was not applied.");
}

TEST_F (TemplateFiles, TheDefaultTemplateDressesOnlyAFreshEmptyInstance)
{
    GlimmerodeAudioProcessor author;
    TemplateEditor authorEditor (author);
    ASSERT_TRUE (authorEditor.commands.saveTemplateFile (getTemplatesFolder().getChildFile ("Default.glt")));

    // The two refused cases each differ from the accepted one in a single condition, so either a
    // restored state or one note must be enough to block the default template.
    struct Case { const char* what; bool restored; int notes; bool applied; };
    for (const auto& c : { Case { "fresh and empty", false, 0, true }, Case { "restored from a project", true, 0, false },
                           Case { "with a note", false, 1, false } })
    {
        GlimmerodeAudioProcessor processor;
        processor.stateRestored = c.restored;
        addNotes (processor, c.notes, 60);
        TemplateEditor editor (processor);

        EXPECT_EQ (editor.commands.applyDefaultTemplateIfFresh(), c.applied) << c.what;
        EXPECT_EQ (editor.repaints, c.applied ? 1 : 0) << c.what;
        EXPECT_TRUE (editor.messages.all.empty()) << c.what;
    }

    // Broken only after the cases above have used it. The processor below is fresh and empty, so
    // the refusal can come only from the file's contents.
    ASSERT_TRUE (getTemplatesFolder().getChildFile ("Default.glt").replaceWithText ("broken"));
    GlimmerodeAudioProcessor processor;
    TemplateEditor editor (processor);
    EXPECT_FALSE (editor.commands.applyDefaultTemplateIfFresh());
    EXPECT_TRUE (editor.messages.all.empty()) << "a broken default template stays silent";
}

TEST_F (TemplateFiles, TheFirstEditorOfAFreshInstanceAppliesTheDefaultTemplateAndLaterOnesDoNot)
{
    GlimmerodeAudioProcessor author;
    // Differs from the 48 a new processor starts with, so applying the template is visible in the
    // value.
    author.mpePitchBendRange = 24;
    TemplateEditor authorEditor (author);
    ASSERT_TRUE (authorEditor.commands.saveTemplateFile (getTemplatesFolder().getChildFile ("Default.glt")));

    GlimmerodeAudioProcessor processor;
    ASSERT_EQ (processor.mpePitchBendRange.load(), 48);
    // The editor is destroyed at once and no messages are run, so creating it must be enough to
    // apply the template.
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    EXPECT_EQ (processor.mpePitchBendRange.load(), 24) << "the editor's first opening applies Default.glt";

    // 36 is neither the starting 48 nor the template's 24, so a reset and a second apply would
    // both show.
    processor.mpePitchBendRange = 36;
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    EXPECT_EQ (processor.mpePitchBendRange.load(), 36) << "reopening the editor does not apply it again";

    TemplateEditor later (processor);
    EXPECT_FALSE (later.commands.applyDefaultTemplateIfFresh());
}
