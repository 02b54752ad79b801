// The offline render's writer: the sketch's MIDI from its own engine, the instrument's sound into
// WAV and FLAC files (read back with sox and flac), normalisation, cancel and the moving play head.
#include "AudioToolsSupport.h"
#include "FilesTestSupport.h"
#include "engine/MidiEvents.h"

#include "engine/PlaybackEngine.h"
#include "files/audio/AudioExportTempFiles.h"
#include "files/audio/RenderAudioToFile.h"
#include "instruments/BuiltInSynth.h"

#include <gtest/gtest.h>

#include <numeric>
#include <regex>

using namespace MidiEvents;

namespace
{
    /** Renders with a callback that only records the MIDI it is given, at its render sample. */
    struct MidiRecorder
    {
        std::vector<Event> events;
        RenderPlayHead playHead;

        std::vector<Event> render (const std::vector<NoteData>& notes, RenderSettings settings, const juce::File& file)
        {
            settings.playHead = &playHead;
            const bool ok = renderAudioToFile (file, [this] (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
            {
                const auto offset = (int) playHead.timeInSamples.load();
                for (const auto& e : decode (midi, offset))
                    events.push_back (e);
            }, notes, settings, nullptr);
            EXPECT_TRUE (ok);
            return events;
        }
    };

    /** The built-in synthesizer as the render's instrument. */
    struct SynthRender
    {
        explicit SynthRender (double rate) { synth.prepare (rate); }

        RenderBlockCallback callback()
        {
            return [this] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
            {
                synth.renderBlock (buffer, midi);
                ++blocks;
            };
        }

        BuiltInSynth synth;
        int blocks = 0;
    };

    RenderSettings eightBeatsWithTail()
    {
        RenderSettings s;
        s.sampleRate = 48000.0;
        s.tempo = 120.0;
        s.startBeat = 0.0;
        s.endBeat = 8.0;
        s.tailSeconds = 2.0;
        return s;
    }

    std::vector<NoteData> fourNotes()
    {
        std::vector<NoteData> notes { makeNote (60, 0.0, 2.0), makeNote (64, 2.0, 2.0), makeNote (67, 4.0, 2.0), makeNote (72, 6.0, 2.0) };
        for (size_t i = 0; i < notes.size(); ++i)
            notes[i].id = (int) i + 1;   // the engine follows notes by their store ids
        return notes;
    }
}

class AudioRenderTest : public FilesTest {};

TEST_F (AudioRenderTest, RendersTheNotesFromTheStartAndEndsEveryVoice)
{
    NoteData first = makeNote (65, 0.0, 1.0);
    NoteData second = makeNote (69, 1000.5 / 24000.0, 1.0);
    first.id = 1;   // the engine follows notes by their store ids
    second.id = 2;

    RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.tempo = 120.0;
    settings.endBeat = 2.0;
    MidiRecorder recorder;
    const auto events = recorder.render ({ first, second }, settings, temp.getChildFile ("a.wav"));

    const auto configuration = fullMpeConfiguration (0, 48);
    ASSERT_GT (events.size(), configuration.size());
    EXPECT_EQ (std::vector<Event> (events.begin(), events.begin() + (long) configuration.size()), configuration);
    EXPECT_EQ (ofKind (events, noteOn), (std::vector<Event> { on (1, 2, 65, 100), on (1000, 3, 69, 100) }));
    EXPECT_EQ (ofKind (events, noteOff).size(), 2u);
}

TEST_F (AudioRenderTest, APitchWheelRenderStartsWithItsOwnBendRange)
{
    RenderSettings settings;
    settings.outputMode = PlaybackEngine::kOutputModePitchWheel;
    settings.monoBendRange = 7;
    settings.endBeat = 0.1;
    MidiRecorder recorder;
    const auto events = recorder.render ({}, settings, temp.getChildFile ("a.wav"));
    EXPECT_NE (std::find (events.begin(), events.end(), cc (0, 1, 6, 7)), events.end());
}

TEST_F (AudioRenderTest, NotesStillSoundingAtTheEndAreReleasedInTheUnwrittenLastCall)
{
    RenderSettings settings;
    settings.endBeat = 1.0;
    MidiRecorder recorder;
    const auto events = recorder.render ({ makeNote (60, 0.0, 8.0) }, settings, temp.getChildFile ("a.wav"));
    EXPECT_EQ (ofKind (events, noteOn).size(), 1u);
    EXPECT_EQ (ofKind (events, noteOff).size(), 1u) << "the note outlives the range and the tail";
}

TEST_F (AudioRenderTest, HostedPluginsSeeAPlayHeadThatMovesWithTheRender)
{
    RenderSettings settings = eightBeatsWithTail();
    settings.tailSeconds = 1.0;
    RenderPlayHead playHead;
    settings.playHead = &playHead;
    std::vector<juce::AudioPlayHead::PositionInfo> seen;

    ASSERT_TRUE (renderAudioToFile (temp.getChildFile ("a.wav"), [&] (juce::AudioBuffer<float>&, juce::MidiBuffer&)
    {
        seen.push_back (*playHead.getPosition());
    }, {}, settings, nullptr));

    const double beatsPerBlock = 512.0 / 48000.0 * 2.0;
    ASSERT_GT (seen.size(), 10u);
    for (size_t i = 1; i + 1 < seen.size(); ++i)   // the last call releases the voices at the last position
    {
        EXPECT_NEAR (*seen[i].getPpqPosition(), (double) i * beatsPerBlock, 1.0e-9);
        EXPECT_EQ (*seen[i].getTimeInSamples(), (juce::int64) i * 512);
        EXPECT_EQ (seen[i].getIsPlaying(), *seen[i].getPpqPosition() < 8.0);
        EXPECT_EQ (*seen[i].getBpm(), 120.0);
    }
}

TEST_F (AudioRenderTest, WavAndFlacFilesHoldTheRangeAndTheTailAtTheirDepth)
{
    SKIP_WITHOUT_AUDIO_TOOLS();

    struct Case { bool flac; int depth; const char* soxiDepth; const char* encoding; };
    const Case cases[] = {
        { false, 24, "24", "Signed Integer PCM" },
        { true, 24, "24", "FLAC" },
        { true, 32, "24", "FLAC" },          // FLAC carries at most 24 bits
        { false, 32, "32", "Floating Point PCM" },
        { false, 16, "16", "Signed Integer PCM" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flac ? "FLAC " : "WAV ") + juce::String (c.depth));
        auto settings = eightBeatsWithTail();
        settings.isFlac = c.flac;
        settings.bitDepth = c.depth;
        std::int32_t events = 0;
        float peak = 0.0f;
        settings.midiEventCountOut = &events;
        settings.peakOut = &peak;
        SynthRender synth (settings.sampleRate);
        const auto file = temp.getChildFile (c.flac ? "render.flac" : "render.wav");

        ASSERT_TRUE (renderAudioToFile (file, synth.callback(), fourNotes(), settings, nullptr));
        EXPECT_EQ (synth.blocks, 563 + 1) << "562 blocks of 512, one of 256, and the release call";
        EXPECT_EQ (AudioTools::soxi (file, "-c"), "2");
        EXPECT_EQ (AudioTools::soxi (file, "-s"), "288000");
        EXPECT_EQ (AudioTools::soxi (file, "-r"), "48000");
        EXPECT_EQ (AudioTools::soxi (file, "-b"), c.soxiDepth);
        EXPECT_EQ (AudioTools::soxi (file, "-e"), c.encoding);
        if (c.flac)
        {
            EXPECT_TRUE (AudioTools::flacTestPasses (file));
        }
        EXPECT_GT (events, 8);
        EXPECT_GT (peak, 0.01f);
        EXPECT_NEAR (AudioTools::maximumAmplitude (file), peak, c.depth == 16 ? 1.0e-4 : 1.0e-5);
    }
}

TEST_F (AudioRenderTest, NormalisingBringsThePeakToMinusOneDecibel)
{
    SKIP_WITHOUT_AUDIO_TOOLS();

    for (const bool flac : { false, true })
    {
        auto settings = eightBeatsWithTail();
        settings.isFlac = flac;
        settings.normalize = true;
        float peak = 0.0f;
        settings.peakOut = &peak;
        SynthRender synth (settings.sampleRate);
        const auto file = temp.getChildFile (flac ? "n.flac" : "n.wav");

        ASSERT_TRUE (renderAudioToFile (file, synth.callback(), fourNotes(), settings, nullptr));
        EXPECT_NEAR (AudioTools::maximumAmplitude (file), 0.891, 0.0015) << (flac ? "FLAC" : "WAV");
        EXPECT_EQ (AudioTools::soxi (file, "-s"), "288000");
        EXPECT_GT (std::abs (peak - 0.891f), 0.01f) << "the reported peak is the sound before normalising";
        EXPECT_EQ (temp.findChildFiles (juce::File::findFiles, false, "*_norm*").size(), 0) << "no copy is left behind";
    }
}

TEST_F (AudioRenderTest, ANormalisedCopyThatCannotBeWrittenLeavesTheRenderAsItWas)
{
    SKIP_WITHOUT_AUDIO_TOOLS();

    auto settings = eightBeatsWithTail();
    settings.normalize = true;
    float peak = 0.0f;
    settings.peakOut = &peak;
    const auto file = temp.getChildFile ("blocked.wav");
    ASSERT_TRUE (temp.getChildFile ("blocked_norm.wav").createDirectory().wasOk());   // where the copy would go
    SynthRender synth (settings.sampleRate);

    ASSERT_TRUE (renderAudioToFile (file, synth.callback(), fourNotes(), settings, nullptr));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_NEAR (AudioTools::maximumAmplitude (file), peak, 1.0e-5);
}

TEST_F (AudioRenderTest, TheEventCountNamesWhatTheNotesFedTheInstrumentAndIsZeroWithoutANote)
{
    // The engine always opens with its set-up (the MPE configuration, or the Pitch Wheel mode's
    // bend range); on its own that plays nothing, so a render without a note counts no events.
    // Once a note plays, every event of the written blocks counts.
    struct Case { int outputMode; bool withNote; };
    for (const auto& c : { Case { 0, false }, Case { 1, false }, Case { 0, true }, Case { 1, true } })
    {
        SCOPED_TRACE (juce::String ("mode ") + juce::String (c.outputMode) + (c.withNote ? " with a note" : " without notes"));
        RenderSettings settings;
        settings.sampleRate = 48000.0;
        settings.tempo = 120.0;
        settings.endBeat = 4.0;
        settings.tailSeconds = 0.5;
        settings.outputMode = c.outputMode;
        std::int32_t count = -1;
        settings.midiEventCountOut = &count;

        auto note = makeNote (60, c.withNote ? 1.0 : 10.0, 1.0);   // at beat 10 it lies past the range
        note.id = 1;
        std::vector<int> eventsPerCall;
        ASSERT_TRUE (renderAudioToFile (temp.getChildFile ("count.wav"), [&eventsPerCall] (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
        {
            eventsPerCall.push_back (midi.getNumEvents());
        }, { note }, settings, nullptr));

        ASSERT_GE (eventsPerCall.size(), 2u);
        const int written = std::accumulate (eventsPerCall.begin(), eventsPerCall.end() - 1, 0);   // the last call only releases
        EXPECT_GT (written, 0) << "the set-up reached the instrument";
        EXPECT_EQ (count, c.withNote ? written : 0);
    }
}

TEST_F (AudioRenderTest, ACancelledOrEmptyRenderEndsAsItShould)
{
    std::atomic<bool> cancel { true };
    auto settings = eightBeatsWithTail();
    SynthRender cancelled (settings.sampleRate);
    const auto file = temp.getChildFile ("c.wav");
    EXPECT_FALSE (renderAudioToFile (file, cancelled.callback(), fourNotes(), settings, &cancel));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (cancelled.blocks, 1) << "only the call that releases the voices";

    settings.endBeat = 0.0;
    settings.tailSeconds = 0.0;
    std::int32_t events = -1;
    float peak = -1.0f;
    settings.midiEventCountOut = &events;
    settings.peakOut = &peak;
    SynthRender empty (settings.sampleRate);
    const auto emptyFile = temp.getChildFile ("e.wav");
    EXPECT_TRUE (renderAudioToFile (emptyFile, empty.callback(), fourNotes(), settings, nullptr));
    EXPECT_TRUE (emptyFile.existsAsFile());
    EXPECT_EQ (events, 0);
    EXPECT_EQ (peak, 0.0f);
    if (AudioTools::available())
    {
        EXPECT_EQ (AudioTools::soxi (emptyFile, "-s"), "0");
    }
}

TEST_F (AudioRenderTest, DescriptionsNameDepthRateFormatAndOptions)
{
    struct Case { int depth; double rate; bool flac, normalize, effects; const char* text; };
    const Case cases[] = {
        { 24, 48000.0, false, false, true, "24-bit 48kHz WAV" },
        { 16, 44100.0, true, true, false, "16-bit 44.1kHz FLAC, normalized, dry (no FX)" },
        { 32, 96000.0, false, false, true, "32-bit float 96kHz WAV" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describeRender (c.depth, c.rate, c.flac, c.normalize, c.effects), c.text);
}

TEST_F (AudioRenderTest, RenderFilesAreNamedByTimeAndOldOnesGo)
{
    const auto folder = getAudioExportTempFolder();
    ASSERT_EQ (folder, temp.getChildFile ("Glimmerode_AudioExport"));
    ASSERT_TRUE (folder.isDirectory());

    const auto old = folder.getChildFile ("Glimmerode_render_20000101_000000_00000000.wav");
    const auto recent = folder.getChildFile ("Glimmerode_render_20000101_000001_00000000.wav");
    const auto other = folder.getChildFile ("keep.wav");
    for (const auto& f : { old, recent, other })
        ASSERT_TRUE (f.replaceWithText ("x"));
    const auto now = juce::Time::getCurrentTime();
    old.setLastModificationTime (now - juce::RelativeTime::days (8));
    other.setLastModificationTime (now - juce::RelativeTime::days (8));
    recent.setLastModificationTime (now - juce::RelativeTime::days (6));

    const auto file = makeAudioExportTempFile ("flac");
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.exists());
    EXPECT_TRUE (other.exists());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(), std::regex ("Glimmerode_render_\\d{8}_\\d{6}_[0-9a-f]{8}\\.flac")))
        << file.getFileName();
}
