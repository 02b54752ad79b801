/*
 * Exports hand-built sketches as MIDI files and checks the events that mido, a separate MIDI
 * library, reads back from them. sourceWith makes the input, readBack writes and re-reads the
 * file, and playedNotes pairs note-ons with note-offs, so expectations are in ticks at 480 per
 * beat. In MPE mode a glide becomes a chain of notes a semitone apart, in pitch wheel mode it
 * stays one note with wheel events. Tests that read a file back are skipped without mido; those on
 * collecting the tempo, the empty sketch and the file names run regardless.
 */
#include "FilesTestSupport.h"
#include "support/IndependentMidiReader.h"

#include "files/midi/MidiExportSource.h"
#include "files/midi/StandardMidiExport.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

namespace
{
    // hasProcessor is set because the export uses tempoBpm only with it; without it the tempo
    // written is 120 bpm, as the clamping test shows.
    MidiExportSource sourceWith (std::vector<NoteData> notes, int outputMode = MidiExportSource::kOutputModeMpe)
    {
        MidiExportSource source;
        source.hasProcessor = true;
        source.notes = std::move (notes);
        source.outputMode = outputMode;
        return source;
    }

    /** The plain export read back by mido. */
    ReadMidiFile readBack (const MidiExportSource& source)
    {
        // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. A
        // failed read gives an empty file, so the callers' size checks stop them before they index
        // into it.
        const auto file = exportMidiFile (source);
        EXPECT_TRUE (file.existsAsFile());
        auto read = IndependentMidiReader::read (file);
        EXPECT_TRUE (read.has_value()) << "mido could not read " << file.getFullPathName();
        return read.value_or (ReadMidiFile {});
    }

    struct Played
    {
        int note, channel, startTick, endTick, velocity;
    };

    /** Note-ons paired with the next note-off of the same note and channel. */
    std::vector<Played> playedNotes (const ReadMidiFile& file)
    {
        // Results come in note-on order. A note-on that finds no note-off is left out, so callers
        // notice it by the count. A note-off is not used up by its pair: two overlapping note-ons
        // of one key would both end at the same one.
        std::vector<Played> played;
        for (size_t i = 0; i < file.events.size(); ++i)
        {
            const auto& on = file.events[i];
            // A note-on with velocity 0 is a note-off in MIDI.
            if (! on.is ("note_on") || on.velocity == 0)
                continue;
            // The search follows file order rather than ticks, so a note-off written ahead of a
            // note-on on the same tick cannot end that note at once.
            for (size_t j = i + 1; j < file.events.size(); ++j)
            {
                const auto& off = file.events[j];
                if ((off.is ("note_off") || (off.is ("note_on") && off.velocity == 0)) && off.note == on.note
                    && off.channel == on.channel)
                {
                    played.push_back ({ on.note, on.channel, on.tick, off.tick, on.velocity });
                    break;
                }
            }
        }
        return played;
    }
}

class StandardMidiExport : public FilesTest {};

TEST_F (StandardMidiExport, CarriesTempoTimeSignatureAndTheAudibleNotesOnChannelOne)
{
    SKIP_WITHOUT_MIDO();

    // A ghosted note must not reach the file, so two of the three notes are expected.
    auto ghost = makeNote (67, 0.0, 1.0);
    ghost.ghosted = true;
    auto source = sourceWith ({ makeNote (60, 0.0, 1.0, 90), makeNote (64, 1.5, 0.5, 127), ghost });
    source.tempoBpm = 250.0;
    source.timeSignature = { 6, 8 };

    const auto file = readBack (source);
    EXPECT_EQ (file.type, 1);
    EXPECT_EQ (file.tracks, 1);
    EXPECT_EQ (file.ticksPerBeat, 480);

    const auto tempos = file.ofType ("set_tempo");
    ASSERT_EQ (tempos.size(), 1u);
    EXPECT_EQ (tempos[0].tick, 0);
    // 60,000,000 microseconds a minute divided by 250 bpm.
    EXPECT_EQ (tempos[0].tempo, 240000);

    const auto signatures = file.ofType ("time_signature");
    ASSERT_EQ (signatures.size(), 1u);
    EXPECT_EQ (signatures[0].numerator, 6);
    EXPECT_EQ (signatures[0].denominator, 8);
    EXPECT_EQ (signatures[0].clocksPerClick, 1);
    EXPECT_EQ (signatures[0].notated32nds, 96);

    const auto played = playedNotes (file);
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (played[0].note, 60);
    EXPECT_EQ (played[0].channel, 1);
    EXPECT_EQ (played[0].startTick, 0);
    EXPECT_EQ (played[0].endTick, 480);
    EXPECT_EQ (played[0].velocity, 90);
    EXPECT_EQ (played[1].note, 64);
    EXPECT_EQ (played[1].startTick, 720);
    EXPECT_EQ (played[1].endTick, 960);
}

TEST_F (StandardMidiExport, ClampsTheTempoAndWritesTheDenominatorAsAPowerOfTwo)
{
    SKIP_WITHOUT_MIDO();

    // The written tempo is 60,000,000 divided by the clamped bpm: 10 is raised to 20 (3,000,000)
    // and 1200 lowered to 999 (60,060). Without a processor the given 90 is passed over for 120
    // bpm (500,000), while the time signature is still taken. The file holds the denominator as an
    // exponent of two, so 6 cannot be written and becomes 8.
    struct Case { bool processor; double bpm; int numerator, denominator; int microseconds, writtenDenominator; };
    const Case cases[] = {
        { true, 250.0, 3, 4, 240000, 4 },
        { true, 10.0, 4, 4, 3000000, 4 },
        { true, 1200.0, 7, 8, 60060, 8 },
        { false, 90.0, 5, 6, 500000, 8 },
    };

    for (const auto& c : cases)
    {
        auto source = sourceWith ({ makeNote (60, 0.0, 1.0) });
        source.hasProcessor = c.processor;
        source.tempoBpm = c.bpm;
        source.timeSignature = { c.numerator, c.denominator };
        const auto file = readBack (source);

        ASSERT_EQ (file.ofType ("set_tempo").size(), 1u) << c.bpm;
        EXPECT_EQ (file.ofType ("set_tempo")[0].tempo, c.microseconds) << c.bpm;
        EXPECT_EQ (file.ofType ("time_signature")[0].numerator, c.numerator);
        EXPECT_EQ (file.ofType ("time_signature")[0].denominator, c.writtenDenominator) << c.denominator;
    }
}

TEST_F (StandardMidiExport, TakesTheTempoTheSketchPlaysAtAlsoWhenNoHostGivesOne)
{
    // The stand-alone application: no host tempo, the user's own 90 bpm is what plays and shows.
    GlimmerodeAudioProcessor processor;
    // The result of collect is checked directly, which needs no file and so no mido.
    processor.getOwnPlayHead().tempo = 90.0;
    EXPECT_EQ (MidiExportSource::collect (processor).tempoBpm, 90.0);
}

TEST_F (StandardMidiExport, PitchWheelModeAnnouncesTheRangeAndBendsWhileTheNoteKeepsItsNumber)
{
    SKIP_WITHOUT_MIDO();

    // The points count from the note's start and give semitones above its number. This curve
    // reaches two semitones halfway and stays there.
    auto rising = makeNote (60, 0.0, 1.0);
    rising.pitchPoints = curve ({ { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 2.0 } });
    auto flat = makeNote (62, 2.0, 1.0);
    flat.pitchPoints = curve ({ { 0.0, 0.0 }, { 1.0, 0.0 } });

    // A count of -1 means that the number of wheel events is not checked. The flat curve needs
    // two: the centre at tick 0 and again at the note's end. The wheel's centre is 8192, and two
    // of the range's twelve semitones add a sixth of 8192, which is 1365.
    struct Case { const char* what; NoteData note; int expectedWheelEvents; int highestBend; };
    const Case cases[] = {
        { "rising to +2 of 12", rising, -1, 8192 + 1365 },
        { "flat curve", flat, 2, 8192 },
    };

    for (const auto& c : cases)
    {
        auto source = sourceWith ({ c.note }, MidiExportSource::kOutputModePitchWheel);
        source.monoBendRange = 12;
        const auto file = readBack (source);

        std::vector<std::pair<int, int>> setup;
        for (const auto& e : file.ofType ("control_change"))
            if (e.tick == 0 && e.channel == 1)
                setup.emplace_back (e.control, e.value);
        // Controllers 101 and 100 at 0 select the pitch bend range, then 6 sets its semitones and
        // 38 its cents. The order matters: a receiver applies the data to whatever was selected
        // before.
        const std::vector<std::pair<int, int>> expectedSetup { { 101, 0 }, { 100, 0 }, { 6, 12 }, { 38, 0 } };
        EXPECT_EQ (setup, expectedSetup) << c.what;

        const auto wheels = file.ofType ("pitchwheel");
        ASSERT_GE (wheels.size(), 2u) << c.what;
        EXPECT_EQ (wheels.front().tick, 0);
        EXPECT_EQ (wheels.front().bend14(), 8192);
        EXPECT_EQ (wheels.back().bend14(), 8192) << "the wheel returns to its centre at the end";
        // Both notes last one beat, so the last wheel event falls on the note's end: tick 480 for
        // the rising one, 1440 for the flat one.
        EXPECT_EQ (wheels.back().tick, (int) ((c.note.startBeat + 1.0) * 480));
        if (c.expectedWheelEvents >= 0)
        {
            EXPECT_EQ ((int) wheels.size(), c.expectedWheelEvents) << c.what;
        }

        int highest = 0;
        for (const auto& w : wheels)
            highest = std::max (highest, w.bend14());
        EXPECT_EQ (highest, c.highestBend) << c.what;

        const auto played = playedNotes (file);
        ASSERT_EQ (played.size(), 1u) << c.what;
        EXPECT_EQ (played[0].note, c.note.noteNumber);
    }
}

TEST_F (StandardMidiExport, MpeModeCutsAGlideIntoSemitonePiecesWithoutGaps)
{
    SKIP_WITHOUT_MIDO();

    auto glide = makeNote (60, 1.0, 1.0, 77);
    glide.pitchPoints = curve ({ { 0.0, 0.0 }, { 1.0, 2.0 } });
    const auto played = playedNotes (readBack (sourceWith ({ glide })));

    ASSERT_EQ (played.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (played[(size_t) i].note, 60 + i);
        EXPECT_EQ (played[(size_t) i].channel, 1);
        EXPECT_EQ (played[(size_t) i].velocity, 77);
        // 0.05 beats are 24 ticks. The 480 is subtracted so that cuts are measured from the
        // glide's own start.
        EXPECT_EQ ((played[(size_t) i].startTick - 480) % 24, 0) << "pieces are cut at the 0.05-beat samples";
    }
    EXPECT_EQ (played[0].startTick, 480);
    // A piece must end on the tick where the next begins; a gap would be heard as a break in the
    // glide.
    EXPECT_EQ (played[0].endTick, played[1].startTick);
    EXPECT_EQ (played[1].endTick, played[2].startTick);
    EXPECT_EQ (played[2].endTick, 960);
}

TEST_F (StandardMidiExport, AKeyStruckAgainWhileItSoundsEndsTheEarlierNoteThereAndTheLaterKeepsItsEnd)
{
    SKIP_WITHOUT_MIDO();

    struct Span { int note, startTick, endTick; };
    struct Case { const char* what; std::vector<NoteData> notes; std::vector<Span> expected; };
    // Ticks are beats times 480 with the fraction dropped. In the first case 6.05 gives 2904,
    // which cuts the earlier note short of its own end at 2988, and 6.2749999 gives 3011, not
    // 3012. A start of 1.001 is 480.48 and falls on tick 480, so it joins the note at 1.0 and the
    // later end, 960, holds. With a third strike at 1.5, the joined note ends at 720 instead of
    // 960.
    const Case cases[] {
        // What an 80 % quantize of chopped slices leaves: 6.05 + 0.225 is 6.2749999... in doubles.
        { "two short overlapping slices", { makeNote (60, 6.0, 0.225), makeNote (60, 6.05, 0.225) },
          { { 60, 2880, 2904 }, { 60, 2904, 3011 } } },
        { "a long note struck again by a short one", { makeNote (60, 0.0, 4.0), makeNote (60, 1.0, 0.5) },
          { { 60, 0, 480 }, { 60, 480, 720 } } },
        { "three overlapping strikes", { makeNote (60, 0.0, 2.0), makeNote (60, 0.5, 2.0), makeNote (60, 1.0, 2.0) },
          { { 60, 0, 240 }, { 60, 240, 480 }, { 60, 480, 1440 } } },
        { "the later note listed first", { makeNote (60, 1.0, 1.0), makeNote (60, 0.0, 1.5) },
          { { 60, 0, 480 }, { 60, 480, 960 } } },
        { "notes that only touch", { makeNote (60, 0.0, 1.0), makeNote (60, 1.0, 1.0) },
          { { 60, 0, 480 }, { 60, 480, 960 } } },
        { "overlapping notes of two keys", { makeNote (60, 0.0, 2.0), makeNote (62, 1.0, 2.0) },
          { { 60, 0, 960 }, { 62, 480, 1440 } } },
        // Two strikes on one tick make one note until the later end: no note of no length, and
        // neither note's sound is cut, whichever of them is listed first.
        { "two strikes on one tick, the shorter listed first", { makeNote (60, 0.0, 1.0), makeNote (60, 0.0, 2.0) },
          { { 60, 0, 960 } } },
        { "two strikes on one tick, the longer listed first", { makeNote (60, 0.0, 2.0), makeNote (60, 0.0, 1.0) },
          { { 60, 0, 960 } } },
        { "the same note twice", { makeNote (60, 0.0, 1.0), makeNote (60, 0.0, 1.0) }, { { 60, 0, 480 } } },
        { "starts apart by less than a tick", { makeNote (60, 1.0, 1.0), makeNote (60, 1.001, 0.5) }, { { 60, 480, 960 } } },
        { "a third strike while two from one tick sound", { makeNote (60, 0.0, 2.0), makeNote (60, 0.0, 1.0), makeNote (60, 1.5, 1.0) },
          { { 60, 0, 720 }, { 60, 720, 1200 } } },
    };

    for (const int mode : { MidiExportSource::kOutputModeMpe, MidiExportSource::kOutputModePitchWheel })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (mode == MidiExportSource::kOutputModeMpe ? " (MPE mode)" : " (Pitch Wheel mode)"));
            const auto file = readBack (sourceWith (c.notes, mode));

            auto played = playedNotes (file);
            std::sort (played.begin(), played.end(), [] (const Played& a, const Played& b)
                       { return std::tie (a.startTick, a.note) < std::tie (b.startTick, b.note); });
            ASSERT_EQ (played.size(), c.expected.size());
            for (size_t i = 0; i < played.size(); ++i)
            {
                EXPECT_EQ (played[i].note, c.expected[i].note) << "note " << i;
                EXPECT_EQ (played[i].channel, 1) << "note " << i;
                EXPECT_EQ (played[i].startTick, c.expected[i].startTick) << "note " << i;
                EXPECT_EQ (played[i].endTick, c.expected[i].endTick) << "note " << i;
            }

            // playedNotes overlooks surplus note-offs, and one left over from a cut note would
            // silence the later strike of that key. Hence the raw count.
            const auto offs = std::count_if (file.events.begin(), file.events.end(), [] (const ReadMidiEvent& e)
                                             { return e.is ("note_off") || (e.is ("note_on") && e.velocity == 0); });
            EXPECT_EQ ((size_t) offs, c.expected.size()) << "one note-off for each note-on";
        }
}

TEST_F (StandardMidiExport, WritesControllerLanesOnTheirChannelsAndOnlyWhenTheValueChanges)
{
    SKIP_WITHOUT_MIDO();

    // Channel 0 sends a controller to all 16 channels. The value 0.5 at beat 0.05 becomes 64, from
    // 63.5.
    CCLane allChannels;
    allChannels.cc = 1;
    allChannels.channel = 0;
    allChannels.points = curve ({ { 0.0, 0.0 }, { 0.1, 1.0 } });

    // cc -1 is the pitch wheel, which goes to channel 1 alone when its channel is 0. The value 1.0
    // is the top of the 14-bit range, 16383, and staying there writes a single event.
    CCLane bendOnNoChannel;
    bendOnNoChannel.cc = -1;
    bendOnNoChannel.channel = 0;
    bendOnNoChannel.points = curve ({ { 0.0, 1.0 }, { 1.0, 1.0 } });

    // A level lane gives one event, at its first point: beat 2 is tick 960.
    CCLane flatOnFive;
    flatOnFive.cc = 74;
    flatOnFive.channel = 5;
    flatOnFive.points = curve ({ { 2.0, 0.5 }, { 3.0, 0.5 } });

    // This lane rises from 0 to 1, so its events would show in the total if it were written.
    CCLane parameterLane;
    parameterLane.cc = -1003;
    parameterLane.points = curve ({ { 0.0, 0.0 }, { 1.0, 1.0 } });

    auto source = sourceWith ({ makeNote (60, 0.0, 4.0) });
    source.lanes = { allChannels, bendOnNoChannel, flatOnFive, parameterLane };
    const auto file = readBack (source);

    // The all-channels lane: values 0, 64 and 127 at beats 0, 0.05 and 0.1, each on 16 channels.
    std::map<int, std::vector<int>> channelsPerValue;
    for (const auto& e : file.ofType ("control_change"))
        if (e.control == 1)
            channelsPerValue[e.value].push_back (e.channel);
    ASSERT_EQ (channelsPerValue.size(), 3u);
    for (const auto& [value, channels] : channelsPerValue)
    {
        // The vectors are compared in order, so the 16 events of a value must run from channel 1
        // up to 16.
        std::vector<int> expected (16);
        std::iota (expected.begin(), expected.end(), 1);
        EXPECT_EQ (channels, expected) << "value " << value;
    }

    const auto wheels = file.ofType ("pitchwheel");
    ASSERT_EQ (wheels.size(), 1u);
    EXPECT_EQ (wheels[0].channel, 1);
    EXPECT_EQ (wheels[0].bend14(), 16383);

    std::vector<ReadMidiEvent> slides;
    for (const auto& e : file.ofType ("control_change"))
        if (e.control == 74)
            slides.push_back (e);
    ASSERT_EQ (slides.size(), 1u);
    EXPECT_EQ (slides[0].channel, 5);
    EXPECT_EQ (slides[0].tick, 960);
    EXPECT_EQ (slides[0].value, 64);

    EXPECT_EQ (file.ofType ("control_change").size(), 3u * 16u + 1u) << "a parameter lane writes no MIDI";
}

TEST_F (StandardMidiExport, WritesNothingForASketchWithoutNotes)
{
    EXPECT_EQ (exportMidiFile (sourceWith ({})), juce::File());
    EXPECT_TRUE (temp.findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST_F (StandardMidiExport, NamesTemporaryExportsFreshlyAndRemovesThoseOlderThanAWeek)
{
    const auto now = juce::Time::getCurrentTime();
    struct Old { const char* name; int ageDays; bool kept; };
    // A file goes when it is more than a week old and also carries one of the export's two
    // prefixes. The 30-day file with another name stays.
    const Old files[] = {
        { "Glimmerode_export_old.mid", 8, false },
        { "Glimmerode_mpe_export_old.mid", 30, false },
        { "Glimmerode_export_recent.mid", 1, true },
        { "someone_elses_export.mid", 30, true },
    };
    for (const auto& f : files)
    {
        const auto file = temp.getChildFile (f.name);
        ASSERT_TRUE (file.replaceWithText ("x"));
        // The date is set after writing, because writing would reset it to now.
        ASSERT_TRUE (file.setLastModificationTime (now - juce::RelativeTime::days (f.ageDays)));
    }

    // Exporting does the clean-up too, so the old files are checked after these calls. The two
    // sources are equal; the names must differ all the same.
    const auto first = exportMidiFile (sourceWith ({ makeNote (60, 0.0, 1.0) }));
    const auto second = exportMidiFile (sourceWith ({ makeNote (60, 0.0, 1.0) }));

    for (const auto& f : files)
        EXPECT_EQ (temp.getChildFile (f.name).existsAsFile(), f.kept) << f.name;

    for (const auto& exported : { first, second })
    {
        EXPECT_EQ (exported.getParentDirectory(), temp);
        const auto name = exported.getFileNameWithoutExtension();
        EXPECT_TRUE (name.startsWith ("Glimmerode_export_")) << name;
        EXPECT_EQ (name.fromLastOccurrenceOf ("_", false, false).length(), 32);
        EXPECT_TRUE (name.fromLastOccurrenceOf ("_", false, false).containsOnly ("0123456789abcdef"));
        EXPECT_EQ (exported.getFileExtension(), ".mid");
    }
    EXPECT_NE (first, second);
}
