// The Export Audio card, the render it starts through the processor's instrument, and what a
// finished, cancelled or silent render shows.
#include "AudioToolsSupport.h"
#include "FilesTestSupport.h"
#include "hosting/HostingTestSupport.h"

#include "files/audio/AudioExportCommands.h"
#include "files/audio/AudioExportTempFiles.h"
#include "files/audio/ExportSettingsComp.h"
#include "hosting/SynthHost.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

namespace
{
    /** Opens the roll's loop and selection state to the test. */
    class LoopRoll : public PianoRollEditor
    {
    public:
        using PianoRollEditor::PianoRollEditor;

        void setLoopEnd (double beat)
        {
            playbackState.loopMarkerGhosted = false;
            playbackState.loopEndManual = true;
            playbackState.loopEndBeat = beat;
        }

        // Leaves loopEndBeat alone, so the range cases below also show that a stale end of 6.0 is
        // ignored once the marker is ghosted.
        void switchLoopOff() { playbackState.loopMarkerGhosted = true; }
        void select (std::set<int> ids) { noteSelection.selectedNoteIds = std::move (ids); }
    };

    using HostingTestSupport::runUntil;

    float blockPeak (juce::AudioBuffer<float>& buffer)
    {
        return juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
    }

    /** A live block of the processor with a note-on from the host. */
    float liveBlockWithHostNote (GlimmerodeAudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
        processor.processBlock (buffer, midi);
        return blockPeak (buffer);
    }

    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
}

// Drives the export commands with a real processor and roll, while the chooser, the messages and
// the result window are recorded. Tests open the card, confirm or cancel by key press, let the
// message loop run and then read messages.all and results.
class AudioExportCommandsTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        roll.setProcessor (&processor);
        editor.setSize (1200, 800);
        editor.addAndMakeVisible (sibling);
        commands = std::make_unique<AudioExportCommands> (processor, roll, editor, chooser, messages);
        // Takes ownership of each result, so no window opens and a test can still read it after
        // the render.
        commands->showResultWindow = [this] (std::unique_ptr<AudioExportResultComp> result) { results.push_back (std::move (result)); };
    }

    void TearDown() override
    {
        // The commands go first, while the processor, roll, editor and the base fixture's set-up
        // they work with still exist.
        commands.reset();
        FilesTest::TearDown();
    }

    void addNotes (std::initializer_list<NoteData> notes)
    {
        for (const auto& n : notes)
            processor.getNoteSequence().addNote (n);
        roll.syncNotesFromModel();
    }

    // The returned card belongs to the modal, so use it only while the modal is open.
    ExportSettingsComp& openCard()
    {
        commands->exportAudioFile();
        auto* modal = commands->getExportSettingsModal();
        EXPECT_NE (modal, nullptr);
        return *dynamic_cast<ExportSettingsComp*> (modal->getContent());
    }

    /** Confirms the card with Return and waits for the render's outcome. */
    bool renderAndWait (bool cancelAtOnce = false)
    {
        openCard();
        commands->getExportSettingsModal()->keyPressed (returnKey);
        // The key press starts the render before it returns, so the flag already tells whether one
        // is running; without this exit a refused render would look like a finished one.
        if (! commands->audioRenderInProgress)
            return false;
        // Escape comes before any message is handled, so the render cannot have reported its end
        // yet.
        if (cancelAtOnce)
            commands->getAudioRenderModal()->keyPressed (escapeKey);
        return runUntil ([this] { return ! commands->audioRenderInProgress; });
    }

    juce::Array<juce::File> renderFiles() const
    {
        // Files of any extension count, so a partly written render under another name would show
        // up too.
        return getAudioExportTempFolder().findChildFiles (juce::File::findFiles, false, "*");
    }

    GlimmerodeAudioProcessor processor;
    LoopRoll roll { processor.getNoteSequence() };
    juce::Component editor, sibling;
    ScriptedChooser chooser;
    RecordedMessages messages;
    std::unique_ptr<AudioExportCommands> commands;
    std::vector<std::unique_ptr<AudioExportResultComp>> results;
};

TEST_F (AudioExportCommandsTest, TheSummaryShowsLengthDurationAndEstimatedSize)
{
    roll.setLoopEnd (16.0);
    auto& card = openCard();
    // At 2 beats a second 16 beats last 8 s, and the default tail adds 2 s. Size: 10 s * 48000 * 2
    // channels * 3 bytes = 2880000 bytes, which divided by 1048576 is 2.74658.
    EXPECT_EQ (card.getSummary(), "16 beats  |  0:10  |  ~2.74658 MB");

    struct Step { int button; const char* summary; };
    // Each row starts from what the rows before it left. FLAC is estimated at 0.6 of the WAV size:
    // 2.74658 * 0.6 = 1.64795. The last row is 10 s * 96000 * 2 * 4 bytes = 7680000 bytes, or
    // 7.32422 MB.
    const Step steps[] = {
        { ExportSettingsComp::flacButton, "16 beats  |  0:10  |  ~1.64795 MB (est.)" },
        { ExportSettingsComp::rate96Button, "16 beats  |  0:10  |  ~3.2959 MB (est.)" },
        { ExportSettingsComp::depth32Button, "16 beats  |  0:10  |  ~3.2959 MB (est.)" },   // greyed out with FLAC
        { ExportSettingsComp::wavButton, "16 beats  |  0:10  |  ~5.49316 MB" },
        { ExportSettingsComp::depth32Button, "16 beats  |  0:10  |  ~7.32422 MB" },
    };
    for (const auto& s : steps)
    {
        card.getChoiceButton (s.button).triggerClick();
        // triggerClick() only posts the click, so the message loop must run before the card shows
        // its effect.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (card.getSummary(), s.summary);
    }
    EXPECT_EQ (commands->audioExportSettings.bitDepth, 32);

    card.getNormalizeToggle().triggerClick();
    card.getEffectsToggle().triggerClick();
    card.getTailSlider().setValue (0.0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (commands->audioExportSettings.normalize);
    // Without the tail 8 s remain: 7.32422 * 0.8 = 5.85938. The word dry comes from switching the
    // effects off, and normalizing leaves the size alone.
    EXPECT_EQ (card.getSummary(), "16 beats  |  0:08  |  ~5.85938 MB  |  dry");

    card.getChoiceButton (ExportSettingsComp::flacButton).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (commands->audioExportSettings.bitDepth, 24) << "FLAC carries at most 24 bits";
    EXPECT_FALSE (card.getChoiceButton (ExportSettingsComp::depth32Button).isEnabled());
}

TEST_F (AudioExportCommandsTest, RangesThatCannotBeRenderedFallBackToAllContent)
{
    // The notes end at 5.5 and 18.0, so all content runs to the next multiple of 4 beats, 20.
    addNotes ({ makeNote (60, 1.0, 4.5), makeNote (62, 17.0, 1.0) });
    roll.switchLoopOff();
    // Asks for a loop that is switched off; opening the card must correct the stored setting, not
    // only grey out the button.
    commands->audioExportSettings.range = AudioExportRange::LoopRegion;
    auto& card = openCard();
    EXPECT_FALSE (card.getChoiceButton (ExportSettingsComp::loopButton).isEnabled());
    EXPECT_FALSE (card.getChoiceButton (ExportSettingsComp::selectionButton).isEnabled());
    EXPECT_EQ (commands->audioExportSettings.range, AudioExportRange::AllContent);
    EXPECT_EQ (card.getSummary(), "20 beats  |  0:12  |  ~3.2959 MB") << "rounded up to a whole bar";

    struct Case { AudioExportRange range; std::set<int> selection; double loopEnd; double start, end; };
    const auto ids = processor.getNoteSequence().getNotes();
    // A selection and a loop keep their exact ends, 17 to 18 and 0 to 6; only all content is
    // rounded up to bars. An id that matches no note and a loop end of -1, meaning loop off, fall
    // back to 0 to 20.
    const Case cases[] = {
        { AudioExportRange::Selection, { ids[1].id }, -1.0, 17.0, 18.0 },
        { AudioExportRange::Selection, { 999 }, -1.0, 0.0, 20.0 },
        { AudioExportRange::LoopRegion, {}, 6.0, 0.0, 6.0 },
        { AudioExportRange::LoopRegion, {}, -1.0, 0.0, 20.0 },
        { AudioExportRange::AllContent, {}, 6.0, 0.0, 20.0 },
    };
    for (const auto& c : cases)
    {
        roll.select (c.selection);
        if (c.loopEnd > 0.0)
            roll.setLoopEnd (c.loopEnd);
        else
            roll.switchLoopOff();
        // Starting at -1, which no case expects, shows that both values are written.
        double start = -1.0, end = -1.0;
        commands->getExportRange (c.range, start, end);
        EXPECT_EQ (start, c.start);
        EXPECT_EQ (end, c.end);
    }

    processor.getNoteSequence().clearNotes();
    double start = -1.0, end = -1.0;
    commands->getExportRange (AudioExportRange::AllContent, start, end);
    EXPECT_EQ (end, 16.0) << "an empty sketch renders four bars";
}

TEST_F (AudioExportCommandsTest, ARenderGoesThroughTheBuiltInSynthWhileTheLiveBlocksStaySilent)
{
    SKIP_WITHOUT_AUDIO_TOOLS();

    processor.prepareToPlay (48000.0, 512);
    // Without this check the zeros expected during the render could come from a synth that never
    // sounds.
    ASSERT_GT (liveBlockWithHostNote (processor), 0.001f) << "the live block sounds a host note";
    addNotes ({ makeNote (60, 0.0, 2.0), makeNote (67, 2.0, 2.0), makeNote (72, 4.0, 4.0) });
    roll.setLoopEnd (8.0);
    commands->audioExportSettings.normalize = true;

    // Not renderAndWait(), because the state is examined while the render is still running.
    openCard();
    commands->getExportSettingsModal()->keyPressed (returnKey);
    ASSERT_TRUE (commands->audioRenderInProgress);
    EXPECT_NE (commands->getAudioRenderModal(), nullptr);
    EXPECT_TRUE (processor.offlineRenderActive.load());
    EXPECT_FALSE (processor.outputEnabled.load());
    EXPECT_FALSE (sibling.isEnabled()) << "the editor takes no input while it renders";
    EXPECT_TRUE (commands->getAudioRenderModal()->isEnabled()) << "but the progress card does";
    // The live path shares the instrument with the render, so it must give exact silence though
    // the host keeps sending notes.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (liveBlockWithHostNote (processor), 0.0f) << "live block " << i;

    ASSERT_TRUE (runUntil ([this] { return ! commands->audioRenderInProgress; }));
    EXPECT_TRUE (processor.outputEnabled.load());
    EXPECT_FALSE (processor.offlineRenderActive.load());
    EXPECT_TRUE (sibling.isEnabled());
    EXPECT_TRUE (messages.all.empty());

    ASSERT_EQ (results.size(), 1u);
    const auto& result = *results[0];
    EXPECT_EQ (result.description, "24-bit 48kHz WAV, normalized");
    EXPECT_EQ (result.duration, "6.0s");
    EXPECT_TRUE (result.statistics.contains (" MIDI events   peak ")) << result.statistics;
    EXPECT_TRUE (result.statistics.endsWith (" dBFS"));
    // 8 beats are 4 s and the default tail is 2 s: 6 s * 48000 = 288000 samples per channel.
    EXPECT_EQ (AudioTools::soxi (result.file, "-s"), "288000");
    // 0.891 is 10^(-1/20), a peak of -1 dBFS, the level normalizing aims for.
    EXPECT_NEAR (AudioTools::maximumAmplitude (result.file), 0.891, 0.0015);
    EXPECT_GT (liveBlockWithHostNote (processor), 0.001f) << "the live block sounds again";
}

TEST_F (AudioExportCommandsTest, TheHostedTestInstrumentsToneIsInItsRender)
{
    SKIP_WITHOUT_AUDIO_TOOLS();

    processor.setRateAndBufferSizeDetails (HostingTestSupport::kSampleRate, 512);   // as a host does
    processor.prepareToPlay (HostingTestSupport::kSampleRate, 512);   // a short post-load mute
    auto& host = processor.getSynthHost();
    HostingTestSupport::LoadResult load;
    ASSERT_TRUE (HostingTestSupport::loadAndWait (host, HostingTestSupport::pluginPath (kSineVariant), load));
    ASSERT_TRUE (load.success) << load.message;
    HostingTestSupport::renderThroughMute (host, 2, 512);

    addNotes ({ makeNote (69, 0.0, 4.0) });
    roll.setLoopEnd (4.0);
    commands->audioExportSettings.tailSeconds = 0.0;
    commands->audioExportSettings.format = AudioExportFormat::Flac;

    // The message thread stays busy until the whole file is rendered, as it may on a loaded machine:
    // the plug-in must already be playing at the render's rate, not at the live 8 kHz.
    openCard();
    commands->getExportSettingsModal()->keyPressed (returnKey);
    ASSERT_TRUE (commands->audioRenderInProgress);
    // Sleeps without handling messages, for 30 s at most by its own count; the message loop gets
    // its turn only in runUntil() below.
    for (int waited = 0; commands->audioRenderProgress.load() < 1.0f && waited < 30000; waited += 5)
        juce::Thread::sleep (5);
    ASSERT_TRUE (runUntil ([this] { return ! commands->audioRenderInProgress; }));

    ASSERT_EQ (results.size(), 1u);
    const auto file = results[0]->file;
    EXPECT_TRUE (AudioTools::flacTestPasses (file));
    // Normalizing is left off, so the file carries the instrument's own level.
    EXPECT_NEAR (AudioTools::maximumAmplitude (file), 0.25, 0.01) << "the sine instrument's level";
    // With the plug-in still at 8 kHz, the 48 kHz file would hold the tone at 440 * 48 / 8 = 2640
    // Hz.
    EXPECT_NEAR (AudioTools::stat (file, "Rough   frequency", true), 440.0, 10.0) << "note 69";
    ASSERT_NE (host.getPluginInstance(), nullptr);
    EXPECT_EQ (host.getPluginInstance()->getSampleRate(), HostingTestSupport::kSampleRate) << "prepared back for live use";
    host.unloadPlugin();
}

TEST_F (AudioExportCommandsTest, ACancelledRenderLeavesNoFileAndSaysSo)
{
    addNotes ({ makeNote (60, 0.0, 2.0) });
    // Two minutes of sound at 2 beats a second, so that the cancel has a long render to interrupt.
    roll.setLoopEnd (240.0);
    ASSERT_TRUE (renderAndWait (true));

    EXPECT_TRUE (results.empty());
    EXPECT_EQ (renderFiles().size(), 0);
    ASSERT_EQ (messages.all.size(), 1u);
    EXPECT_EQ (messages.all[0].kind, "toast");
    EXPECT_EQ (messages.all[0].title, "Export cancelled");
    EXPECT_EQ (messages.all[0].text, "Nothing was written.");
    EXPECT_TRUE (processor.outputEnabled.load());
    EXPECT_FALSE (processor.offlineRenderActive.load());
}

TEST_F (AudioExportCommandsTest, ARenderOfNothingWarnsThatItIsSilentAndCountsNoEvents)
{
    // Both modes have to report 0: any channel set-up a mode sends on its own is no music and must
    // not hide the missing notes.
    for (const int outputMode : { 0, 1 })
    {
        SCOPED_TRACE (juce::String ("output mode ") + juce::String (outputMode));
        // Both recorders outlive the pass, so without clearing them the second pass would count
        // the first one's entries.
        messages.all.clear();
        results.clear();
        processor.midiOutputMode.store (outputMode);
        ASSERT_TRUE (renderAndWait());

        ASSERT_EQ (messages.all.size(), 1u);
        EXPECT_EQ (messages.all[0].kind, "warn");
        EXPECT_EQ (messages.all[0].title, "Export is silent");
        EXPECT_EQ (messages.all[0].text, "The render produced no MIDI at all, so the synth had nothing to play. The export range "
                                         "covers no notes - check the loop range if you exported a loop rather than everything.");
        ASSERT_EQ (results.size(), 1u) << "the silent file still gets its window";
        // A peak of 0 has no finite decibel value, as its logarithm is minus infinity, so the line
        // shows a word instead.
        EXPECT_EQ (results[0]->statistics, "0 MIDI events   peak SILENT");
    }
}

TEST_F (AudioExportCommandsTest, ASilentRenderOfPlayedNotesNamesTheEventsItSent)
{
    // finishAudioExport() is called directly with a chosen count and peak, so no synth has to
    // fail. The silence warning picks its text by the count: 0 points to the range, 7 to the
    // synth.
    const auto file = makeAudioExportTempFile ("wav");
    ASSERT_TRUE (file.replaceWithText ("RIFF pretend"));
    commands->renderedMidiEventCount = 7;
    commands->renderedPeak = 0.0f;
    commands->finishAudioExport (true, file, 2.0, "24-bit 48kHz WAV", true);

    ASSERT_FALSE (messages.all.empty());
    EXPECT_EQ (messages.all[0].kind, "warn");
    EXPECT_EQ (messages.all[0].title, "Export is silent");
    EXPECT_EQ (messages.all[0].text, "Glimmerode generated 7 MIDI events, but the synth returned silence for every one of them. "
                                     "Usually the synth was still loading its patch, or its output is routed somewhere Glimmerode "
                                     "cannot see. Play the roll first to confirm you hear it, then export.");
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0]->statistics, "7 MIDI events   peak SILENT");
}

TEST_F (AudioExportCommandsTest, RefusalsExplainThemselves)
{
    // With no plug-in or sampler loaded either, nothing is left that could render. Both entry
    // points must refuse, as the card and the render can be started separately.
    processor.useBuiltInSynth.store (false);
    commands->exportAudioFile();
    commands->startAudioExportRender();
    EXPECT_EQ (commands->getExportSettingsModal(), nullptr);
    ASSERT_EQ (messages.all.size(), 2u);
    for (const auto& m : messages.all)
    {
        EXPECT_EQ (m.kind, "inform");
        EXPECT_EQ (m.title, "Export Audio");
        EXPECT_EQ (m.text, "No synth loaded. Load a synth, built-in synth, or sampler first to render audio.");
    }

    messages.all.clear();
    // The refusal goes by this flag, so no real render is needed; it is put back below because no
    // render will clear it.
    commands->audioRenderInProgress = true;
    commands->exportAudioFile();
    ASSERT_EQ (messages.all.size(), 1u);
    EXPECT_EQ (messages.all[0].text, "An audio render is already in progress.");
    commands->audioRenderInProgress = false;
}

TEST_F (AudioExportCommandsTest, SaveAudioAsCopiesTheRenderUnderTheChosenName)
{
    const auto rendered = makeAudioExportTempFile ("wav");
    ASSERT_TRUE (rendered.replaceWithText ("RIFF pretend"));
    const auto folder = documents.getChildFile ("mixes");

    struct Case { const char* chosen; const char* written; };
    // A missing extension is added, a matching one is kept whatever its case, and a foreign one is
    // replaced.
    const Case cases[] = { { "take", "take.wav" }, { "TAKE2.WAV", "TAKE2.WAV" }, { "take3.mp3", "take3.wav" } };
    for (const auto& c : cases)
    {
        commands->saveRenderedAudioAs (rendered, false);
        EXPECT_EQ (chooser.lastRequest().title, "Save Audio As");
        EXPECT_EQ (chooser.lastRequest().patterns, "*.wav");
        EXPECT_EQ (chooser.lastRequest().slot, ChooserSlot::save);
        // The copy happens only once the chooser answers. This test does not create the mixes
        // folder itself, so saving has to.
        chooser.choose (folder.getChildFile (c.chosen));
        EXPECT_TRUE (folder.getChildFile (c.written).hasIdenticalContentTo (rendered)) << c.chosen;
    }
    EXPECT_TRUE (rendered.existsAsFile()) << "the render itself stays";
    EXPECT_EQ (UserSettings::instance().getMidiDirectory(), folder);

    const auto blocker = documents.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder would be"));
    commands->saveRenderedAudioAs (rendered, true);
    EXPECT_EQ (chooser.lastRequest().patterns, "*.flac");
    chooser.choose (blocker.getChildFile ("x.flac"));
    // A single message also shows that the three saves before it raised none.
    ASSERT_EQ (messages.all.size(), 1u);
    EXPECT_EQ (messages.all[0].title, "Save Audio");
    EXPECT_EQ (messages.all[0].text, "Glimmerode could not save the file. Check the folder permissions and free space.\n"
                                     "A file named blocker stands where the folder should be.");
}
