// Probes of notes recorded where the host's position lies near the latest beat a note may end on:
// a note that ends on that beat stays, one that ends past it is left out and said, a note held
// through a jump back from there keeps its second part, and undo after such passes takes back the
// pass that placed notes.
#include "EditorTestSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

class RecordedNoteEndBound : public RecordingEditorFixture
{
protected:
    /** One block of a playing host at `position`, a quarter beat long, with `messages` at its start. */
    void block (double position, std::initializer_list<juce::MidiMessage> messages, bool playing = true)
    {
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent (message, 0);
        MidiNoteRecorder::Block b;
        b.midi = &midi;
        b.playing = playing;
        b.numSamples = 64;
        b.blockBeats = 0.25;
        b.position = position;
        processor->midiRecorder.processBlock (b);
    }

    void arm (bool on) { processor->midiRecorder.midiRecordArmed.store (on); }
};

TEST_F (RecordedNoteEndBound, ANoteEndingOnTheLatestBeatStaysAndOneEndingPastItIsLeftOutWithTheReason)
{
    arm (true);
    block (999999.0, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    block (1000000.0, { juce::MidiMessage::noteOff (1, 60) });
    block (999999.75, { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    block (1000000.0, {});
    arm (false);
    block (1000000.25, {}, false);   // stopping closes note 62 at the last recording position: its shortest length

    Access::tick (*editor);
    const auto notes = sequence().getNotes();
    ASSERT_EQ (notes.size(), 2u) << "both notes end on beat 1000000";
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[0].startBeat + notes[0].lengthBeats, 1000000.0);
    EXPECT_EQ (notes[1].noteNumber, 62);
    EXPECT_DOUBLE_EQ (notes[1].startBeat + notes[1].lengthBeats, 1000000.0);
}

TEST_F (RecordedNoteEndBound, TheShortestRecordedNoteStartingJustBeforeTheLatestBeatIsLeftOutAndSaid)
{
    arm (true);
    block (999999.99, { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    block (999999.99, { juce::MidiMessage::noteOff (1, 62) });   // shorter than 1/16 beat: stored 0.0625 long
    arm (false);
    block (1000000.0, {}, false);

    Access::tick (*editor);
    EXPECT_EQ (sequence().getNoteCount(), 0);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "1 recorded note(s) left out");
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "1 note(s) end past beat 1000000, the latest a note may end on.");
}

TEST_F (RecordedNoteEndBound, ANoteHeldThroughAJumpBackFromTheLatestBeatKeepsItsSecondPartAndUndoTakesBackOnlyPlacedPasses)
{
    const int existing = sequence().addNoteAt (48, 0.0, 1.0);
    ASSERT_GE (existing, 0);

    // A first pass whose only note is left out places nothing: it may not become an undo step.
    arm (true);
    block (999999.97, { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100) });
    block (999999.99, { juce::MidiMessage::noteOff (1, 61) });   // 0.02 long: stored 0.0625, ends past
    arm (false);
    block (1000000.0, {}, false);
    Access::tick (*editor);
    ASSERT_EQ (sequence().getNoteCount(), 1);

    // Second pass: note 60 held from 999999.9; the host jumps back to beat 4 with no loop set, so
    // the first part closes at the last position plus the block (1000000.15, past the bound) and
    // the note goes on from beat 4 until its note-off at beat 5.
    arm (true);
    block (999999.9, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    block (4.0, {});
    block (5.0, { juce::MidiMessage::noteOff (1, 60) });
    arm (false);
    block (5.25, {}, false);
    Access::tick (*editor);

    const auto notes = sequence().getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 4.0);
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 1.0);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "1 recorded note(s) left out");

    sequence().undo();
    ASSERT_EQ (sequence().getNoteCount(), 1) << "undo took back an empty pass instead of the one that placed note 60";
    EXPECT_EQ (sequence().getNotes()[0].noteNumber, 48);
}

namespace
{
    juce::MemoryBlock stateOfText (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        if (const auto xml = juce::parseXML (xmlText))
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }
}

// A host state restored under an open editor whose notes hold numbers that are none or end past
// the timeline: the editor's next tick says what was left out, once, and a good state the host
// restores next loads whole without a word.
class HostStateLeftOutNotes : public EditorFixture {};

TEST_F (HostStateLeftOutNotes, TheNextTickSaysWhatWasLeftOutOnceAndAGoodStateAfterLoadsWhole)
{
    openEditor();
    Access::tick (*editor);
    editor->getPianoRoll()->showToast ("", "");

    const auto damaged = stateOfText ("<Glimmerode><Notes><Note nn=\"60\" start=\"0\" len=\"1\"/>"
                                       "<Note nn=\"61\" start=\"nan\" len=\"1\"/><Note nn=\"62\" start=\"0\" len=\"Infinity\"/>"
                                       "<Note nn=\"64\" start=\"999999.5\" len=\"1\"/></Notes></Glimmerode>");
    processor->setStateInformation (damaged.getData(), (int) damaged.getSize());
    Access::tick (*editor);
    ASSERT_EQ (processor->getNoteSequence().getNoteCount(), 1);
    EXPECT_EQ (processor->getNoteSequence().getNotes()[0].noteNumber, 60);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Notes of the saved sketch left out");
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(),
               "2 note(s) hold a pitch, start, length, velocity or curve point that is no number; "
               "1 note(s) end past beat 1000000, the latest a note may end on.");

    editor->getPianoRoll()->showToast ("", "");
    Access::tick (*editor);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "") << "said once";

    const auto good = stateOfText ("<Glimmerode><Notes><Note nn=\"65\" start=\"0\" len=\"1\"/>"
                                    "<Note nn=\"67\" start=\"1\" len=\"1\"/></Notes></Glimmerode>");
    processor->setStateInformation (good.getData(), (int) good.getSize());
    Access::tick (*editor);
    EXPECT_EQ (processor->getNoteSequence().getNoteCount(), 2);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "");
}
