// Damaged or hand-made files open with what can be read, never silently and never at the cost of
// the sketch: a sketch that lost notes says how many, a template brings only settings and keeps the
// undo history, and overlapping notes of one key pair as a stack.
#include "FilesTestSupport.h"

#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MidiFileImport.h"
#include "files/midi/MidiImportCommands.h"
#include "files/sketch/SketchFileCommands.h"
#include "files/sketch/TemplateFileCommands.h"
#include "modulation/LfoFiles.h"
#include "platform/BoundedDocuments.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "support/MidiFileBytes.h"
#include "voice/pads/KitFile.h"
#include "voice/pads/PadSampleFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    juce::MemoryBlock stateOf (GlimmerodeAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    /** The state's bytes with the n-th (from 1) "<Note " made "</ote ": one changed byte. */
    juce::MemoryBlock withNoteTagBroken (const juce::MemoryBlock& state, int n)
    {
        auto bytes = state;
        auto* data = static_cast<char*> (bytes.getData());
        const std::string_view text (data, bytes.getSize());
        size_t at = 0;
        for (int i = 0; i < n; ++i)
            at = text.find ("<Note ", i == 0 ? 0 : at + 1);
        EXPECT_NE (at, std::string_view::npos);
        data[at + 1] = '/';
        return bytes;
    }

    int countNotes (GlimmerodeAudioProcessor& processor) { return (int) processor.getNoteSequence().getNotes().size(); }

    /** What a fresh instance holds once Open Sketch applied the bytes, and what it said. */
    struct OpenedSketch
    {
        int notes = 0;
        std::vector<RecordedMessages::Message> messages;
    };

    OpenedSketch openSketchBytes (const juce::MemoryBlock& bytes)
    {
        GlimmerodeAudioProcessor target;
        RecordedMessages messages;
        ScriptedChooser chooser;
        SketchFileCommands commands (target, chooser, messages);
        commands.applyLoadedSketch (bytes, SketchOpenDialog::everything);
        return { countNotes (target), messages.all };
    }

    juce::MemoryBlock binaryOfText (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        if (const auto xml = juce::parseXML (xmlText))
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }
}

class DamagedFiles : public FilesTest {};

TEST_F (DamagedFiles, ASketchThatLostNotesToADamagedByteSaysHowMany)
{
    GlimmerodeAudioProcessor source;
    for (int i = 0; i < 24; ++i)
        source.getNoteSequence().addNote (makeNote (48 + i, i * 0.5, 0.5));
    // The 10th note's tag closes the notes early: notes 11 to 24 fall outside them. The 10th is
    // gone from the text, so 14 notes of the 23 still there could not be read.
    const auto damaged = withNoteTagBroken (stateOf (source), 10);

    GlimmerodeAudioProcessor host;
    host.setStateInformation (damaged.getData(), (int) damaged.getSize());
    EXPECT_EQ (countNotes (host), 9);
    EXPECT_EQ (host.unreadNoteElements.exchange (0), 14) << "the editor tells the musician";

    const auto opened = openSketchBytes (damaged);
    EXPECT_EQ (opened.notes, 9);
    ASSERT_EQ (opened.messages.size(), 1u);
    EXPECT_EQ (opened.messages[0].kind, "warn");
    EXPECT_EQ (opened.messages[0].title, "Open Sketch");
    EXPECT_EQ (opened.messages[0].text, "14 note(s) of the sketch could not be read; the sketch opened without them.");

    GlimmerodeAudioProcessor target;
    const auto whole = stateOf (source);
    target.setStateInformation (whole.getData(), (int) whole.getSize());
    EXPECT_EQ (target.unreadNoteElements.exchange (0), 0) << "an undamaged sketch reads every note";
}

TEST_F (DamagedFiles, NotesEndingPastTheLatestBeatAreLeftOutOfAStateOrSketchAndSaid)
{
    GlimmerodeAudioProcessor source;
    source.getNoteSequence().addNote (makeNote (48, 0.0, 1.0));
    source.getNoteSequence().addNote (makeNote (50, 999999.5, 0.5));   // ends on the latest beat itself
    source.getNoteSequence().addNote (makeNote (52, 999999.5, 1.0));   // half a beat past it
    source.getNoteSequence().addNote (makeNote (53, 5.4e11, 1.0));
    const auto saved = stateOf (source);

    GlimmerodeAudioProcessor host;
    host.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (countNotes (host), 2);
    EXPECT_EQ (host.notesEndingPastTimeline.exchange (0), 2);
    EXPECT_EQ (host.unreadNoteElements.exchange (0), 0) << "left out for their end, not unreadable";

    for (const auto choice : { SketchOpenDialog::everything, SketchOpenDialog::midiOnly })
    {
        GlimmerodeAudioProcessor target;
        RecordedMessages messages;
        ScriptedChooser chooser;
        SketchFileCommands commands (target, chooser, messages);
        commands.applyLoadedSketch (saved, choice);
        EXPECT_EQ (countNotes (target), 2) << choice;
        ASSERT_EQ (messages.all.size(), 1u) << choice;
        EXPECT_EQ (messages.all[0].kind, "warn");
        EXPECT_EQ (messages.all[0].text, "The sketch opened without the notes that end too late:\n"
                                         "2 note(s) end past beat 1000000, the latest a note may end on.");
    }
}

TEST_F (DamagedFiles, ANumberWithATenDigitExponentRefusesTheWholeStateOrSketch)
{
    // The framework's double reader adds up an exponent's digits in an int with no check.
    GlimmerodeAudioProcessor source;
    source.getNoteSequence().addNote (makeNote (48, 0.0, 1.0));
    source.getNoteSequence().addNote (makeNote (50, 1.0, 1.0));
    auto hostile = stateOf (source);
    {
        // The binary form: a magic number, the text's length, the text, a zero.
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (hostile.getData()) + 4);
        const std::string text (static_cast<const char*> (hostile.getData()) + 8, length);
        const auto value = text.find (" start=\"");
        ASSERT_NE (value, std::string::npos);
        const auto from = value + 8;
        const auto edited = text.substr (0, from) + "1e2147483648" + text.substr (text.find ('"', from));
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) edited.size());
        out.write (edited.data(), edited.size());
        out.writeByte (0);
        hostile = out.getMemoryBlock();
    }

    GlimmerodeAudioProcessor host;
    host.getNoteSequence().addNote (makeNote (72, 0.0, 2.0));
    host.setStateInformation (hostile.getData(), (int) hostile.getSize());
    ASSERT_EQ (countNotes (host), 1) << "the host's state is refused whole";
    EXPECT_EQ (host.getNoteSequence().getNotes()[0].noteNumber, 72);

    RecordedMessages messages;
    ScriptedChooser chooser;
    SketchFileCommands commands (host, chooser, messages);
    commands.applyLoadedSketch (hostile, SketchOpenDialog::everything);
    ASSERT_EQ (countNotes (host), 1) << "the sketch is refused whole";
    EXPECT_EQ (host.getNoteSequence().getNotes()[0].noteNumber, 72);
    ASSERT_EQ (messages.all.size(), 1u);
    EXPECT_EQ (messages.all[0].kind, "warn");
    EXPECT_EQ (messages.all[0].text, "The sketch could not be read.");
}

TEST_F (DamagedFiles, ATemplateWithSeveralNoteSectionsKeepsTheSketchAndItsHistory)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().pushUndoSnapshot();
    processor.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    processor.getNoteSequence().addNote (makeNote (62, 1.0, 1.0));
    ASSERT_EQ (processor.getNoteSequence().getUndoCount(), 1u);

    const auto file = documents.getChildFile ("hand.glt");
    ASSERT_TRUE (file.replaceWithText ("<Glimmerode isTemplate=\"1\" monoBendRange=\"5\">"
                                       "<Notes><Note nn=\"20\"/></Notes><Notes><Note nn=\"21\"/><Note nn=\"22\"/></Notes>"
                                       "<CCLanes/><TriggerCues/><CCLanes/><Theme>text<A><B/></A></Theme></Glimmerode>"));

    ScriptedChooser chooser;
    RecordedMessages messages;
    TemplateFileCommands commands (processor, chooser, messages);
    EXPECT_TRUE (commands.applyTemplateFile (file, false));

    const auto notes = processor.getNoteSequence().getNotes();
    ASSERT_EQ (notes.size(), 2u) << "no note section of the template replaces the sketch's";
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_EQ (notes[1].noteNumber, 62);
    EXPECT_EQ (processor.monoBendRange.load(), 5) << "the settings are applied";
    EXPECT_EQ (processor.getNoteSequence().getUndoCount(), 1u) << "the history is kept; settings are not part of undo";

    processor.getNoteSequence().undo();
    EXPECT_TRUE (processor.getNoteSequence().getNotes().empty()) << "the edits before the template can still be undone";
}

TEST_F (DamagedFiles, ARepeatedNoteOnOfOneKeyInOneTrackClosesTheOpenNoteThere)
{
    // on 0, on 1, off 2, off 3 on one key: the repetition closes the first note, the first
    // note-off the second, and the last note-off finds nothing open.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90).withTimeStamp (480));
    track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (960));
    track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (1440));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto file = documents.getChildFile ("stack.mid");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out, 1));
    }

    const auto read = readMidiFileInBeats (file);
    ASSERT_TRUE (read.has_value());
    const auto notes = midiEventsToNotes (read->file).notes;
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.0);
    EXPECT_EQ (notes[0].velocity, 100);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 1.0);
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 1.0);
    EXPECT_EQ (notes[1].velocity, 90);
}

TEST_F (DamagedFiles, BendsReachEveryNoteOpenWhenTheyCame)
{
    // Shared, not copied: two overlapping notes of one channel each follow the bends of their own span.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::pitchWheel (2, 8192 + 4096).withTimeStamp (240));
    track.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100).withTimeStamp (480));
    track.addEvent (juce::MidiMessage::pitchWheel (2, 8192).withTimeStamp (720));
    track.addEvent (juce::MidiMessage::noteOff (2, 60).withTimeStamp (960));
    track.addEvent (juce::MidiMessage::pitchWheel (2, 8192 - 4096).withTimeStamp (1200));
    track.addEvent (juce::MidiMessage::noteOff (2, 64).withTimeStamp (1440));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto file = documents.getChildFile ("bends.mid");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out, 1));
    }

    const auto read = readMidiFileInBeats (file);
    ASSERT_TRUE (read.has_value());
    const auto result = midiEventsToNotes (read->file);
    ASSERT_EQ (result.notes.size(), 2u);
    // One channel with notes: a bend range of 2 semitones, so a quarter of the wheel is 1 semitone.
    // Note 60 (beats 0..2) sees +1 at beat 0.5 and 0 at beat 1.5; note 64 (beats 1..3) starts at
    // +1, sees 0 at beat 1.5 and -1 at beat 2.5.
    const auto points = [] (const NoteData& n)
    {
        std::vector<std::pair<double, double>> p;
        for (const auto& point : n.pitchPoints)
            p.emplace_back (point.time, point.value);
        return p;
    };
    EXPECT_EQ (points (result.notes[0]), (std::vector<std::pair<double, double>> { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.75, 0.0 }, { 1.0, 0.0 } }));
    EXPECT_EQ (points (result.notes[1]), (std::vector<std::pair<double, double>> { { 0.0, 1.0 }, { 0.25, 0.0 }, { 0.75, -1.0 }, { 1.0, -1.0 } }));
}

TEST_F (DamagedFiles, ANoteWithANumberThatIsNoneIsLeftOutOfAStateOrSketchCountedAndSaid)
{
    // Each used to come back as a note at beat 0, one beat long (or at pitch 0, or with a flat
    // curve point), without a word; the .mpe reader refuses the same values.
    const struct { const char* name; const char* noteKeys; const char* children; } cases[] = {
        { "start inf", "start=\"inf\" len=\"1\"", "" },
        { "start 1e999", "start=\"1e999\" len=\"1\"", "" },
        { "start Infinity", "start=\"Infinity\" len=\"1\"", "" },
        { "start nan", "start=\"nan\" len=\"1\"", "" },
        { "start -inf", "start=\"-inf\" len=\"1\"", "" },
        { "length nan", "start=\"2\" len=\"nan\"", "" },
        { "length 1e999", "start=\"2\" len=\"1e999\"", "" },
        { "pitch inf", "nn=\"inf\" start=\"2\" len=\"1\"", "" },
        { "pitch 1e999", "nn=\"1e999\" start=\"2\" len=\"1\"", "" },
        { "micro pitch nan", "mp=\"nan\" start=\"2\" len=\"1\"", "" },
        { "velocity nan", "vel=\"nan\" start=\"2\" len=\"1\"", "" },
        { "release velocity inf", "relVel=\"inf\" start=\"2\" len=\"1\"", "" },
        { "pitch point time nan", "start=\"2\" len=\"1\"", "<PP t=\"nan\" p=\"1\"/>" },
        { "pitch point value inf", "start=\"2\" len=\"1\"", "<PP t=\"0\" p=\"inf\"/>" },
        { "pressure point value 1e999", "start=\"2\" len=\"1\"", "<PressP t=\"0.5\" v=\"1e999\"/>" },
        { "pan point time Infinity", "start=\"2\" len=\"1\"", "<PanP t=\"Infinity\" v=\"0.5\"/>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto state = binaryOfText (juce::String ("<Glimmerode><Notes><Note nn=\"60\" start=\"0\" len=\"1\"/>")
                                         + "<Note " + c.noteKeys + ">" + c.children + "</Note>"
                                         + "<Note nn=\"64\" start=\"999999.5\" len=\"1\"/></Notes></Glimmerode>");
        ASSERT_GT (state.getSize(), 0u);

        GlimmerodeAudioProcessor host;
        host.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_EQ (countNotes (host), 1);
        EXPECT_EQ (host.getNoteSequence().getNotes()[0].noteNumber, 60);
        EXPECT_EQ (host.notesWithoutNumbers.exchange (0), 1);
        EXPECT_EQ (host.notesEndingPastTimeline.exchange (0), 1) << "each cause counted on its own";

        const auto opened = openSketchBytes (state);
        EXPECT_EQ (opened.notes, 1);
        ASSERT_EQ (opened.messages.size(), 2u);
        EXPECT_EQ (opened.messages[0].kind, "warn");
        EXPECT_EQ (opened.messages[0].text, "The sketch opened without the notes whose numbers cannot be read:\n"
                                            "1 note(s) hold a pitch, start, length, velocity or curve point that is no number.");
        EXPECT_EQ (opened.messages[1].text, "The sketch opened without the notes that end too late:\n"
                                         "1 note(s) end past beat 1000000, the latest a note may end on.");
    }
}

TEST_F (DamagedFiles, AStateWhoseRootDiffersOnlyInCaseIsRefusedNamingItsRoot)
{
    for (const juce::String tag : { "GLIMMERODE", "glimmerode", "BREVALLO" })
    {
        SCOPED_TRACE (tag);
        const auto state = binaryOfText ("<" + tag + "><Notes><Note nn=\"40\" start=\"0\" len=\"1\"/></Notes></" + tag + ">");
        const auto expected = "Its document is <" + tag + ">, not a Glimmerode state";

        GlimmerodeAudioProcessor host;
        host.getNoteSequence().addNote (makeNote (72, 0.0, 2.0));
        host.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_EQ (countNotes (host), 1) << "the host's state is not applied";
        EXPECT_EQ (host.takeRefusedHostStateNotice(), expected);

        const auto file = documents.getChildFile ("cased.gl");
        ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
        GlimmerodeAudioProcessor target;
        OpenSketchDesk desk (target);
        desk.sketch.openSketchFile (file);
        EXPECT_EQ (desk.offered, 0) << "no card for a sketch that will not be applied";
        ASSERT_EQ (desk.messages.all.size(), 1u);
        EXPECT_EQ (desk.messages.all[0].text, "That file is not a Glimmerode sketch:\n" + file.getFullPathName() + "\n" + expected + ".");
    }
}

TEST_F (DamagedFiles, EachReaderNamesWhyItRefusedWhatTheFileHolds)
{
    // The reason a reader gives for the file, through its refusal argument.
    const auto reasonOf = [] (std::function<void (const juce::File&, juce::String&)> read)
    {
        return [read] (const juce::File& f)
        {
            juce::String refusal;
            read (f, refusal);
            return refusal;
        };
    };
    const auto readKit = reasonOf ([] (const juce::File& f, juce::String& r) { std::vector<TriggerPad> pads; readKitFile (f, pads, 48000.0, r); });
    const auto readPreset = reasonOf ([] (const juce::File& f, juce::String& r) { readLfoPresetFile (f, r); });
    const auto readWaveform = reasonOf ([] (const juce::File& f, juce::String& r) { importWaveformFile (f, r); });
    const auto readXml = reasonOf ([] (const juce::File& f, juce::String& r) { BoundedDocuments::parseXmlFile (f, 1 << 20, r); });
    const auto readPadSample = reasonOf ([] (const juce::File& f, juce::String& r)
    {
        juce::AudioBuffer<float> sample;
        std::array<float, TriggerPad::kPeakBins> peaks {};
        readPadSampleFile (f, 48000.0, sample, peaks, r);
    });

    const struct
    {
        const char* file;
        const char* holds;
        std::function<juce::String (const juce::File&)> read;
        const char* said;
    } cases[] = {
        { "a.glkit", "<Kit/>", readKit, "Its document is <Kit>, not a kit's <GLKit>" },
        { "b.glkit", "<GLKit>\n<Trig name=\"&foo;\"/></GLKit>", readKit, "The document holds an unknown entity, \"&foo;\" at line 2" },
        { "c.gvp", "<a>\n\n<b v=\"&#0;\"/></a>", readXml, "The document holds a character reference that names no character, \"&#0;\" at line 3" },
        { "d.gvp", "<a>&#xZZ;</a>", readXml, "The document holds a character reference that is not a number the reader takes, \"&#xZZ;\" at line 1" },
        { "e.gvp", "<a>\n<b/><?pi x?>text</a>", readXml, "The document holds text right after a processing instruction at line 2" },
        { "f.gllfop", "[1, 2]", readPreset, "It holds no JSON object" },
        { "g.gllfop", "not json", readPreset, "It is not JSON (" },
        { "h.gllfop", "{\"a\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
          readPreset, "The document nests deeper than 64 levels" },
        { "i.glwav", "{\"points\": []}", readWaveform, "It holds no points" },
        { "j.wav", "not audio at all, only words", readPadSample, "No audio format the program reads takes it" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = documents.getChildFile (c.file);
        ASSERT_TRUE (file.replaceWithText (c.holds));
        const auto said = c.read (file);
        EXPECT_TRUE (said.startsWith (c.said)) << "said: " << said;
    }
}

namespace
{
    std::vector<int> pitchesOf (GlimmerodeAudioProcessor& processor)
    {
        std::vector<int> pitches;
        for (const auto& note : processor.getNoteSequence().getNotes())
            pitches.push_back (note.noteNumber);
        return pitches;
    }

    bool allFinite (const PitchPoint& p)
    {
        return std::isfinite (p.time) && std::isfinite (p.value) && std::isfinite (p.handleInX) && std::isfinite (p.handleInY)
               && std::isfinite (p.handleOutX) && std::isfinite (p.handleOutY);
    }
}

// Numbers that are none ("inf", "1e999", "nan") in a sketch opened as a musician opens it: each
// choice of the card leaves such a note out only where it takes the sketch's notes, says so once,
// and the next sketch opens whole and without a word; controller lanes and trigger cues of a state
// hold numbers only; a Standard MIDI File whose tempo is zero brings in notes with numbers; a
// chosen path that is no file leaves the remembered folder and the notes as they were.

TEST_F (DamagedFiles, EachChoiceOfTheCardLeavesOutSuchANoteOnlyWhereItTakesTheNotesAndTheNextSketchOpensWhole)
{
    const auto damaged = binaryOfText ("<Glimmerode><Notes><Note nn=\"60\" start=\"0\" len=\"1\"/>"
                                       "<Note nn=\"62\" start=\"1e999\" len=\"1\"/></Notes></Glimmerode>");
    const auto whole = binaryOfText ("<Glimmerode><Notes><Note nn=\"65\" start=\"0\" len=\"1\"/>"
                                     "<Note nn=\"67\" start=\"1\" len=\"1\"/></Notes></Glimmerode>");
    const juce::String said = "The sketch opened without the notes whose numbers cannot be read:\n"
                              "1 note(s) hold a pitch, start, length, velocity or curve point that is no number.";
    const struct { const char* name; int choice; std::vector<int> pitches; bool tells; } cases[] = {
        { "Everything", SketchOpenDialog::everything, { 60 }, true },
        { "MIDI only", SketchOpenDialog::midiOnly, { 60 }, true },
        { "Synth only", SketchOpenDialog::synthOnly, { 48 }, false },   // the instance keeps its notes
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlimmerodeAudioProcessor target;
        target.getNoteSequence().addNote (makeNote (48, 0.0, 2.0));
        RecordedMessages messages;
        ScriptedChooser chooser;
        SketchFileCommands commands (target, chooser, messages);

        commands.applyLoadedSketch (damaged, c.choice);
        EXPECT_EQ (pitchesOf (target), c.pitches);
        if (c.tells)
        {
            ASSERT_EQ (messages.all.size(), 1u);
            EXPECT_EQ (messages.all[0].kind, "warn");
            EXPECT_EQ (messages.all[0].title, "Open Sketch");
            EXPECT_EQ (messages.all[0].text, said);
        }
        else
        {
            EXPECT_TRUE (messages.all.empty());
        }
        EXPECT_EQ (target.notesWithoutNumbers.load(), 0) << "said once: the editor's tick does not say it again";

        // The next sketch, whole, opens with all of its notes and without a word.
        messages.all.clear();
        commands.applyLoadedSketch (whole, SketchOpenDialog::everything);
        EXPECT_EQ (pitchesOf (target), (std::vector<int> { 65, 67 }));
        EXPECT_TRUE (messages.all.empty());
    }
}

TEST_F (DamagedFiles, LanesAndTriggerCuesOfAStateHoldNumbersOnlyAndKeepTheirGoodNeighbours)
{
    const auto state = binaryOfText (
        "<Glimmerode triggerEnabled=\"0\">"
        "<TriggerCues><Cue name=\"A\" beat=\"inf\" endBeat=\"nan\" loopDur=\"1e999\" loopBack=\"-inf\"/>"
        "<Cue name=\"B\" beat=\"4\"/></TriggerCues>"
        "<CCLanes><CCLane cc=\"11\" defVal=\"nan\"><CCP t=\"inf\" v=\"0.5\"/><CCP t=\"2\" v=\"nan\" hix=\"1e999\"/>"
        "<CCP t=\"3\" v=\"0.25\"/>"
        "<CCLFO t0=\"nan\" t1=\"inf\" v0=\"1e999\" v1=\"0.5\" cy=\"nan\" dp=\"inf\"/></CCLane></CCLanes>"
        "</Glimmerode>");
    GlimmerodeAudioProcessor host;
    host.setStateInformation (state.getData(), (int) state.getSize());

    const auto& cues = host.getTriggerCues();
    ASSERT_EQ (cues.size(), 2u);
    EXPECT_EQ (cues[1].name, "B");
    EXPECT_EQ (cues[1].startBeat, 4.0);
    for (const auto& cue : cues)
    {
        SCOPED_TRACE (cue.name);
        EXPECT_TRUE (std::isfinite (cue.startBeat) && std::isfinite (cue.endBeat) && std::isfinite (cue.loopDur)
                     && std::isfinite (cue.loopBack));
    }

    const auto lanes = host.getNoteSequence().getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_TRUE (std::isfinite (lanes[0].defaultValue));
    ASSERT_FALSE (lanes[0].points.empty());
    EXPECT_TRUE (std::any_of (lanes[0].points.begin(), lanes[0].points.end(),
                              [] (const PitchPoint& p) { return p.time == 3.0 && p.value == 0.25; }));
    for (const auto& p : lanes[0].points)
        EXPECT_TRUE (allFinite (p)) << p.time << " " << p.value;
    for (const auto& span : lanes[0].lfoSpans)
        EXPECT_TRUE (std::isfinite (span.t0) && std::isfinite (span.t1) && std::isfinite (span.startValue)
                     && std::isfinite (span.endValue) && std::isfinite (span.cycles) && std::isfinite (span.depth));
}

TEST_F (DamagedFiles, AMidiFileWhoseTempoIsZeroBringsInNotesWithNumbers)
{
    // A tempo event of 0 microseconds per quarter note, then a note of one beat.
    juce::MemoryOutputStream track;
    const juce::uint8 events[] = { 0x00, 0xff, 0x51, 0x03, 0x00, 0x00, 0x00,
                                   0x00, 0x90, 0x3c, 0x40, 0x60, 0x80, 0x3c, 0x40,
                                   0x00, 0xff, 0x2f, 0x00 };
    track.write (events, sizeof (events));
    const auto file = documents.getChildFile ("zero tempo.mid");
    const auto bytes = MidiFileBytes::midiBytes ({ track.getMemoryBlock() }, 0);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    for (const auto& note : readMpeOrMidiFile (file))
    {
        EXPECT_TRUE (std::isfinite (note.startBeat));
        EXPECT_TRUE (std::isfinite (note.lengthBeats));
        EXPECT_GE (note.startBeat, 0.0);
        EXPECT_GT (note.lengthBeats, 0.0);
    }
}

TEST_F (DamagedFiles, APathThatIsNoFileLeavesTheRememberedFolderAndTheNotesAsTheyWere)
{
    const auto songs = documents.getChildFile ("songs");
    ASSERT_TRUE (songs.createDirectory().wasOk());
    const auto elsewhere = documents.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    UserSettings::instance().setMidiDirectory (songs);
    ASSERT_EQ (UserSettings::instance().getMidiDirectory(), songs);

    GlimmerodeAudioProcessor target;
    target.getNoteSequence().addNote (makeNote (48, 0.0, 2.0));
    OpenSketchDesk desk (target);
    ScriptedChooser chooser;
    RecordedMessages messages;
    MidiImportCommands import (target.getNoteSequence(), chooser, messages);
    for (const auto& path : { elsewhere, elsewhere.getChildFile ("gone.gl"), elsewhere.getChildFile ("gone.mid") })
    {
        SCOPED_TRACE (path.getFullPathName());
        desk.sketch.openSketchFile (path);
        EXPECT_FALSE (import.importFile (path));
        EXPECT_FALSE (import.mergeFile (path));
        EXPECT_EQ (desk.offered, 0);
        EXPECT_EQ (UserSettings::instance().getMidiDirectory(), songs);
        EXPECT_EQ (pitchesOf (target), (std::vector<int> { 48 }));
    }
}
