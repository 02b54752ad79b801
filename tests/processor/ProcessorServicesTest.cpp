// The audio block's services through the processor as a host drives it: trigger cues from host
// keys, MIDI recording, metronome, the test tone and the mute, and no allocation in steady state.
#include "AllocationCounter.h"
#include "PlaybackTestSupport.h"

#include "platform/PlatformFolders.h"
#include "settings/DiagnosticLog.h"

using PlaybackTestSupport::makeNote;

namespace
{
    // Runs the processor's block with its extra services switched on and checks what reaches the
    // audio, the MIDI output, the recorder and the diagnostic log. Keys are queued in the shared
    // MIDI buffer and seen by the next block only, since the host loop empties that buffer after
    // decoding it. The cue tests choose trigger mode, add notes and cues, then press keys, and
    // need no playing transport. The audio buffer keeps its samples after runBlock, so levels are
    // read straight from it. The final tests hand saved states to the processor and check what is
    // kept, refused and reported.
    class ProcessorServices : public PlaybackTestSupport::HostLoop
    {
    protected:
        void playKey (bool on, int note, int channel = 1)
        {
            midi.addEvent (on ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100)
                              : juce::MidiMessage::noteOff (channel, note), 0);
        }

        // A cue maps a key to a stretch of the note sequence, given in beats. The snapshots are
        // refreshed after the list has changed, so they include the new cue.
        void addCue (int note, double start, double end)
        {
            TriggerCue cue;
            cue.note = note;
            cue.startBeat = start;
            cue.endBeat = end;
            processor.getTriggerCues().push_back (cue);
            processor.refreshTriggerSnapshots();
        }

        /** Opens the process's diagnostic log in a temporary product folder for one test. */
        struct OpenDiagnosticLog
        {
            OpenDiagnosticLog()
            {
                root = juce::File::createTempFile ("glimmerode_log_test");
                root.createDirectory();
                root.getChildFile ("Desktop").createDirectory();
                // Both folders are redirected before the log is opened, so that its file lands
                // under the temporary root, where text() looks for it.
                PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, root);
                PlatformFolders::setOverride (PlatformFolders::Kind::desktop, root.getChildFile ("Desktop"));
                DiagnosticLog::instance().openMpeRecordLog();
            }

            ~OpenDiagnosticLog()
            {
                // The stop marker has to be written and polled while the desktop override still
                // stands, or the poll would look in another folder. The overrides are lifted next,
                // and the folder is deleted last.
                root.getChildFile ("Desktop").getChildFile ("MPE_RECORD_STOP").replaceWithText ("stop");
                pollMpeRecordLogMarkers (DiagnosticLog::instance());
                PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
                PlatformFolders::setOverride (PlatformFolders::Kind::desktop, {});
                root.deleteRecursively();
            }

            juce::String text() const
            {
                // Flushed first, so that lines still waiting to be written are in the file when it
                // is read.
                DiagnosticLog::instance().flush();
                return root.getChildFile ("Glimmerode").getChildFile ("mpe_record.log").loadFileAsString();
            }

            juce::File root;
        };

        // A negative note number counts the note ons of every pitch.
        static int countNoteOns (const std::vector<MidiEvents::Event>& events, int note = -1)
        {
            int count = 0;
            for (const auto& e : events)
                count += e.kind == MidiEvents::noteOn && (note < 0 || e.number == note);
            return count;
        }
    };
}

TEST_F (ProcessorServices, TheTestToneReachesAMutedOutputUnseenByMetersAndVisualizer)
{
    processor.outputMuted = true;
    processor.visualizer.visualizerOpen = true;
    processor.startLatencyTestTone();
    runBlock();

    // The tone is heard at full level although the output is muted, while the meter and the scope
    // stay at zero: it joins the signal after the mute and past both taps.
    EXPECT_NEAR (buffer.getMagnitude (0, 0, kBlock), 0.5f, 0.01f);
    EXPECT_NEAR (buffer.getMagnitude (1, 0, kBlock), 0.5f, 0.01f);
    EXPECT_EQ (processor.outputMeters.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.visualizer.scopeRingLeft.samples[100].load(), 0.0f);
    // The tone lasts 9600 samples, 0.2 seconds at 48 kHz, and one block uses up 512 of them.
    EXPECT_EQ (processor.testTone.testToneRemaining.load(), 9600 - kBlock);
}

TEST_F (ProcessorServices, TheMetronomeClicksIntoTheOutputWhilePlaying)
{
    processor.metronomeOn = true;
    processor.metroSound = 1;
    processor.metroVol = 0.5f;
    // A whole beat puts the click at the very start of the block that is measured.
    head.set (1.0, true);
    runBlock();
    EXPECT_NEAR (buffer.getMagnitude (0, 0, kBlock), 0.55f * 0.75f, 0.01f);

    processor.outputMuted = true;
    runBlock();
    EXPECT_EQ (buffer.getMagnitude (0, 0, kBlock), 0.0f);
}

TEST_F (ProcessorServices, PolyTriggerKeysPlayTheirCuesAndReleaseOnlyTheirOwnVoices)
{
    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    processor.triggerPolyMode = 1;
    // Each cue covers exactly one note: key 60 plays beats 0 to 4 with note 48, key 62 beats 4 to
    // 8 with note 55. The pitch of a note off therefore tells which cue it belongs to.
    addNote (makeNote (48, 0.0, 4.0));
    addNote (makeNote (55, 4.0, 4.0));
    addCue (60, 0.0, 4.0);
    addCue (62, 4.0, 8.0);
    runBlock();

    playKey (true, 60);
    playKey (true, 62);
    const auto started = runBlocks (2);
    EXPECT_EQ (countNoteOns (started, 48), 1);
    EXPECT_EQ (countNoteOns (started, 55), 1);
    EXPECT_EQ (countNoteOns (started, 60), 0) << "trigger keys are consumed";

    playKey (false, 60);
    const auto released = runBlock();
    int offs48 = 0, offs55 = 0;
    for (const auto& e : released)
    {
        offs48 += e.kind == MidiEvents::noteOff && e.number == 48;
        offs55 += e.kind == MidiEvents::noteOff && e.number == 55;
    }
    EXPECT_EQ (offs48, 1);
    EXPECT_EQ (offs55, 0);
    // The second key is still down, so its slot must outlive the release of the first.
    EXPECT_TRUE (processor.triggerPlayer.triggerSlots[1].active);
}

// No note off for key 60 is ever sent, so the prepare itself has to clear the slots, their
// published states, the key's slot mapping and the held keys. Anything left over would keep a cue
// tied to a key from before the prepare.
TEST_F (ProcessorServices, APrepareEndsEveryHeldCueAndItsKey)
{
    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    processor.triggerPolyMode = 1;
    addNote (makeNote (48, 0.0, 4.0));
    addCue (60, 0.0, 4.0);
    playKey (true, 60);
    runBlock();
    ASSERT_TRUE (processor.triggerPlayer.triggerSlots[0].active);

    processor.prepareToPlay (kRate, kBlock);

    const auto& player = processor.triggerPlayer;
    for (int s = 0; s < TriggerCuePlayer::kNumSlots; ++s)
    {
        EXPECT_FALSE (player.triggerSlots[(size_t) s].active) << s;
        EXPECT_FALSE (player.triggerSlotStates[(size_t) s].active.load()) << s;
    }
    EXPECT_EQ (player.noteToTriggerSlot[60], TriggerCuePlayer::kNoSlot);
    EXPECT_FALSE (player.heldTriggerKeys.anyTriggerKeyHeld());
}

TEST_F (ProcessorServices, APolyCueHeldOverAStretchWithoutNotesPlaysSilenceAndSaysSo)
{
    // Opened before the blocks run, since the line looked for is written while they are processed.
    const OpenDiagnosticLog log;
    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    processor.triggerPolyMode = 1;
    addNote (makeNote (48, 0.0, 0.5));
    addCue (60, 0.0, 8.0);
    playKey (true, 60);

    // 60 blocks of 512 samples at 120 bpm and 48 kHz reach beat 1.28: the cue's one note is over.
    runBlocks (60);

    EXPECT_TRUE (log.text().contains ("TRIG poly rest block: cue held, merged empty -> engine gets silence (was: whole-roll fallback)"));
}

TEST_F (ProcessorServices, AVoiceBusBacklogIsDroppedDownToItsLimitAndCountedAsSkipped)
{
    // Ten blocks of 512 samples wait: above max(8 x 512, 4096), so two block-sized reads (1024
    // samples) are dropped before the block's own read of 512.
    auto* view = processor.getVoiceBus().getView();
    ASSERT_NE (view, nullptr);
    // Reads the bus memory as 32-bit atomic words at byte offsets, so the test can set the indices
    // as a writer on the other side would.
    auto word = [view] (std::size_t offset) -> std::atomic<std::uint32_t>&
    {
        return *reinterpret_cast<std::atomic<std::uint32_t>*> (view + offset);
    };
    word (VoiceBus::kReadIndexOffset).store (0);
    // The indices count samples: 5120 written and none read.
    word (VoiceBus::kWriteIndexOffset).store (10 * kBlock);

    auto& recorder = processor.getRecorder();
    const auto skippedBefore = recorder.droppedSamples.load();
    const auto clockBefore = recorder.hostFedCount.load();
    runBlock();

    // 5120 waiting less 1024 dropped leaves the limit of 4096; the block then reads its own 512,
    // so the read index stands at 1536.
    EXPECT_EQ (word (VoiceBus::kReadIndexOffset).load(), (std::uint32_t) (3 * kBlock));
    EXPECT_EQ (recorder.droppedSamples.load() - skippedBefore, 2 * kBlock);
    // The clock moves on by the dropped samples too, 1024 + 512, so a skip does not shift later
    // positions in time.
    EXPECT_EQ (recorder.hostFedCount.load() - clockBefore, 3 * kBlock);
}

TEST_F (ProcessorServices, NotesPlayedWhileArmedArriveInTheRecordedNoteRing)
{
    processor.midiRecorder.midiRecordArmed = true;
    head.set (0.0, true);
    runBlock();
    // Queued after one block, the key goes down at sample 512, beat 0.0213. Only the first of the
    // next eight blocks sees it, and the release comes eight blocks later, for a length of 4096
    // samples or about 0.171 beats.
    playKey (true, 64, 1);
    runBlocks (8);
    playKey (false, 64, 1);
    runBlock();

    NoteData note;
    ASSERT_TRUE (processor.midiRecorder.getRecordedNoteRing().pop (note));
    EXPECT_EQ (note.noteNumber, 64);
    EXPECT_NEAR (note.startBeat, kBlock / kSamplesPerBeat, 1.0e-9);
    EXPECT_NEAR (note.lengthBeats, 8 * kBlock / kSamplesPerBeat, 1.0e-9);
}

TEST_F (ProcessorServices, TriggerPlayRecordingAndExtrasAllocateNothingInSteadyState)
{
    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    processor.triggerPolyMode = 1;
    processor.metronomeOn = true;
    processor.visualizer.visualizerOpen = true;
    processor.midiRecorder.midiRecordArmed = true;
    processor.midiRecorder.midiRecordExpression = true;
    for (int i = 0; i < 64; ++i)
        addNote (makeNote (40 + i % 30, i * 0.0625, 0.2));
    for (int c = 0; c < 8; ++c)
    {
        addCue (60 + c, c * 0.5, c * 0.5 + 0.25);
        // The eight presses stay queued until block 0 takes them, and no release follows, so the
        // cues are held for the whole run.
        playKey (true, 60 + c, 2);
    }

    std::size_t allocations = 0;
    for (int block = 0; block < 400; ++block)
    {
        // The bend stays between 8192 and 11191, within the 14-bit range.
        midi.addEvent (juce::MidiMessage::pitchWheel (3, 8192 + (block * 37) % 3000), 10);
        midi.addEvent (juce::MidiMessage::channelPressureChange (3, block % 128), 20);
        if (block % 16 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (3, 30 + block % 20, (juce::uint8) 80), 30);
        // Releases the note pressed eight blocks earlier: block 16 plays note 46, and block 24
        // computes 30 + 16 and ends it.
        if (block % 16 == 8)
            midi.addEvent (juce::MidiMessage::noteOff (3, 30 + (block - 8) % 20), 30);
        if (block % 100 == 0)
            processor.startLatencyTestTone();

        buffer.clear();
        // The first 100 blocks may still allocate while storage grows; the other 300 are counted.
        // Only processBlock is inside the counted scope, so the test's own work around it does not
        // matter.
        if (block < 100)
        {
            processor.processBlock (buffer, midi);
        }
        else
        {
            const AllocationCounter::ScopedCount count;
            processor.processBlock (buffer, midi);
            allocations += count.allocations();
        }
        midi.clear();

        NoteData drained;
        // Emptied after every block, so recorded notes do not pile up in the ring over the run.
        while (processor.midiRecorder.getRecordedNoteRing().pop (drained)) {}
    }

    EXPECT_EQ (allocations, 0u);
    // The key is still held after 204800 samples, so its slot remains active although the cue
    // spans only 6000.
    EXPECT_TRUE (processor.triggerPlayer.triggerSlots[7].active);
}

TEST_F (ProcessorServices, AStateTheHostHandsOverThatIsRefusedIsLoggedAndKeptForTheEditor)
{
    // A refused state was ignored without a word: the instance kept its old project and nothing
    // said so. The reason now goes to the diagnostic log and waits for the editor.
    const OpenDiagnosticLog log;
    // This one note is the project that each refused state must leave in place.
    processor.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    juce::MemoryBlock good;
    processor.getStateInformation (good);

    juce::MemoryBlock huge;
    juce::XmlElement withHugeName ("Glimmerode");
    // Three characters repeated 500000 times make 1.5 million, above the 1.0 MB that text may
    // hold.
    withHugeName.setAttribute ("instanceName", juce::String::repeatedString ("ab ", 500000));
    juce::AudioProcessor::copyXmlToBinary (withHugeName, huge);
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), foreign);

    struct Case { const char* name; juce::MemoryBlock bytes; juce::String reason; };
    const Case cases[] = {
        { "cut short", juce::MemoryBlock (good.getData(), 100),
          "It is cut short at byte 100, where its document runs to byte "
              + juce::String (8 + (juce::int64) juce::ByteOrder::littleEndianInt (static_cast<const char*> (good.getData()) + 4)) },
        { "a huge attribute", huge, "An attribute value is too large: 1.5 MB, where text may hold 1.0 MB and encoded data 32.0 MB" },
        { "another root", foreign, "Its document is <SomethingElse>, not a Glimmerode state" },
        { "no state at all", juce::MemoryBlock ("not a state", 11), "It does not hold a saved plug-in state" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setStateInformation (c.bytes.getData(), (int) c.bytes.getSize());
        EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 1) << "the old project stays";
        EXPECT_EQ (processor.takeRefusedHostStateNotice(), c.reason);
        // Taking the notice empties it, so a second call returns nothing.
        EXPECT_EQ (processor.takeRefusedHostStateNotice(), "") << "told once";
        EXPECT_TRUE (log.text().contains ("Host state refused (" + juce::String ((int) c.bytes.getSize()) + " bytes): " + c.reason))
            << log.text();
    }

    // An accepted state, and the empty one a host gives a fresh instance, leave nothing to tell.
    processor.setStateInformation (good.getData(), (int) good.getSize());
    // No data at all counts as a fresh start, not as a refusal.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.takeRefusedHostStateNotice(), "");
}

TEST_F (ProcessorServices, AGoodStateAfterARefusedOneLoadsAndLeavesNoStaleNotice)
{
    // The notice says the instance kept its project; once a later state has loaded, that is no
    // longer true and nothing is left to tell.
    const OpenDiagnosticLog log;
    GlimmerodeAudioProcessor other;
    other.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    other.getNoteSequence().addNote (makeNote (64, 1.0, 1.0));
    juce::MemoryBlock good;
    other.getStateInformation (good);

    // A root tag of a hundred thousand letters is named in a short form.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement (juce::String::repeatedString ("x", 100000)), foreign);

    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    // The notice is left untaken here on purpose: the good state that follows has to remove it,
    // not an earlier read.
    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 0);
    processor.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 2) << "the good state loads";
    EXPECT_EQ (processor.takeRefusedHostStateNotice(), "");

    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    const auto notice = processor.takeRefusedHostStateNotice();
    // Only the first 40 letters of the root's name are quoted, which keeps the message short for
    // any input.
    EXPECT_EQ (notice, "Its document is <" + juce::String::repeatedString ("x", 40) + ">, not a Glimmerode state");
    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 2) << "the refused one changes nothing";
    EXPECT_EQ (processor.takeRefusedHostStateNotice(), "") << "told once";
}
