/*
 * Exports small note lists to MPE MIDI files, reads them back through an independent reader (mido)
 * and checks the events: the zone setup, the channel each note gets, the expression around it and
 * how it ends. Most tests build a source with mpeSource, pass it through readBack and then compare
 * ticks, channels and values, at 480 ticks to the beat. firstMisroutedEvent serves as the common
 * check that no event can reach a wrong note, while the tests add the exact numbers. Tests that
 * read a file back skip themselves when mido is not there.
 */
#include "FilesTestSupport.h"
#include "support/IndependentMidiReader.h"

#include "files/midi/MpeMidiExport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // The export options stay at their defaults, so the bend range comes from `range` and
    // pressure, slide and pan are all written.
    MidiExportSource mpeSource (std::vector<NoteData> notes, int range = 48)
    {
        MidiExportSource source;
        source.hasProcessor = true;
        source.mpeBendRange = range;
        source.notes = std::move (notes);
        return source;
    }

    // The checks here do not stop the test: an unreadable file fails it and comes back as an empty
    // event list. Callers that dereference a found event must therefore assert that it exists
    // first.
    ReadMidiFile readBack (const MidiExportSource& source)
    {
        const auto file = exportMpeMidiFile (source);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_TRUE (file.getFileName().startsWith ("Glimmerode_mpe_export_"));
        auto read = IndependentMidiReader::read (file);
        EXPECT_TRUE (read.has_value()) << "mido could not read " << file.getFullPathName();
        return read.value_or (ReadMidiFile {});
    }

    // MIDI lets a note-on of velocity 0 stand for a note-off, so both forms count as an end and
    // isNoteOn must exclude that velocity.
    bool isNoteOff (const ReadMidiEvent& e) { return e.is ("note_off") || (e.is ("note_on") && e.velocity == 0); }
    bool isNoteOn (const ReadMidiEvent& e) { return e.is ("note_on") && e.velocity > 0; }
    // Controller 74 is the slide and 10 the pan. The controllers that set up the zone and the bend
    // ranges are not counted, or the setup before the first note would be reported as expression
    // without a note.
    bool isExpression (const ReadMidiEvent& e)
    {
        return e.is ("pitchwheel") || e.is ("aftertouch") || (e.is ("control_change") && (e.control == 74 || e.control == 10));
    }

    /** Walks the member channels as an MPE instrument would and reports the first event that would
        reach the wrong note: a second note on a sounding channel, a note-off for a note that does not
        sound there, or expression on a channel whose note has ended (other than the centre bend that
        closes it and the start group of the next note at its own tick). */
    juce::String firstMisroutedEvent (const ReadMidiFile& file)
    {
        // Holds a channel only while its note sounds. One note per channel is enough, since a
        // second one is itself the error looked for.
        std::map<int, int> sounding;     // channel -> note
        const auto& events = file.events;
        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            // Channel 1 is the zone's manager channel and carries no notes of its own, so the
            // rules below do not apply to it.
            if (e.channel < 2)
                continue;
            const auto where = " at tick " + juce::String (e.tick) + " on channel " + juce::String (e.channel);

            if (isNoteOn (e))
            {
                if (sounding.count (e.channel) != 0)
                    return "note " + juce::String (e.note) + " starts over note " + juce::String (sounding[e.channel]) + where;
                sounding[e.channel] = e.note;
            }
            else if (isNoteOff (e))
            {
                // The count is asked first because operator[] would insert an entry for a silent
                // channel, which would then pass for sounding.
                if (sounding.count (e.channel) == 0 || sounding[e.channel] != e.note)
                    return "note-off for note " + juce::String (e.note) + " that does not sound" + where;
                sounding.erase (e.channel);
            }
            else if (isExpression (e) && sounding.count (e.channel) == 0)
            {
                // The closing bend must be the very next event in the file after the note-off, on
                // the same channel and exactly at the centre, 8192. With any event in between it
                // is reported.
                const bool closingBend = e.is ("pitchwheel") && e.bend14() == 8192 && i > 0 && isNoteOff (events[i - 1])
                                         && events[i - 1].channel == e.channel;
                bool startGroup = false;
                // Looks ahead only while the tick stays the same. A bend at tick 480 is accepted
                // if its channel has a note-on later at tick 480, but not if that note-on comes at
                // 481.
                for (size_t j = i + 1; j < events.size() && events[j].tick == e.tick; ++j)
                    if (events[j].channel == e.channel && isNoteOn (events[j]))
                        startGroup = true;
                if (! closingBend && ! startGroup)
                    return "expression " + e.type + " with no note" + where;
            }
        }
        // Empty means no event was misrouted. A note that still sounds at the end of the file is
        // not reported, so tests that care about note ends check them separately.
        return {};
    }

    // Keeps the file's order across all channels, so front() is the earliest event and the values
    // can be tested for rising.
    std::vector<ReadMidiEvent> controllers (const ReadMidiFile& file, int control)
    {
        std::vector<ReadMidiEvent> found;
        for (const auto& e : file.ofType ("control_change"))
            if (e.control == control)
                found.push_back (e);
        return found;
    }
}

class MpeMidiExport : public FilesTest {};

TEST_F (MpeMidiExport, AnnouncesTheLowerZoneAndTheBendRangesBeforeAnyNote)
{
    SKIP_WITHOUT_MIDO();

    // A processor range of 0 means that none is known: the file must then announce 48, while 24 is
    // written as it is.
    struct Case { int processorRange; int writtenRange; };
    for (const auto& c : { Case { 24, 24 }, Case { 0, 48 } })
    {
        const auto file = readBack (mpeSource ({ makeNote (60, 0.0, 1.0) }, c.processorRange));

        std::vector<std::tuple<int, int, int>> setup;   // channel, controller, value
        // Takes only the controllers that select a registered parameter (101, 100) and set its
        // value (6, 38). The note also starts at tick 0, so its slide and pan controllers would
        // otherwise land in the list.
        for (const auto& e : file.events)
            if (e.is ("control_change") && e.tick == 0 && (e.control == 100 || e.control == 101 || e.control == 6 || e.control == 38))
                setup.emplace_back (e.channel, e.control, e.value);

        // Each group of six selects a parameter, sets it and deselects it with 127, 127, so that a
        // later data entry cannot change it by accident. Parameter 6 on channel 1 announces a
        // lower zone of 15 member channels; parameter 0 then sets that channel's own bend range to
        // 2 semitones.
        std::vector<std::tuple<int, int, int>> expected {
            { 1, 101, 0 }, { 1, 100, 6 }, { 1, 6, 15 }, { 1, 38, 0 }, { 1, 101, 127 }, { 1, 100, 127 },
            { 1, 101, 0 }, { 1, 100, 0 }, { 1, 6, 2 }, { 1, 38, 0 }, { 1, 101, 127 }, { 1, 100, 127 },
        };
        // Adds 15 channels of six messages to the 12 above, 102 in all. The comparison is of whole
        // lists, so order and repeats count too.
        for (int channel = 2; channel <= 16; ++channel)
            for (const auto& [control, value] : std::vector<std::pair<int, int>> {
                     { 101, 0 }, { 100, 0 }, { 6, c.writtenRange }, { 38, 0 }, { 101, 127 }, { 100, 127 } })
                expected.emplace_back (channel, control, value);

        EXPECT_EQ (setup, expected) << "processor range " << c.processorRange;

        const auto firstNoteOn = std::find_if (file.events.begin(), file.events.end(), isNoteOn);
        ASSERT_NE (firstNoteOn, file.events.end());
        // Searches backwards for the last parameter selection. base() points one past the event
        // found, so the check below asks for at least one more event between it and the first
        // note-on, which the note's start group supplies.
        const auto lastSetup = std::find_if (file.events.rbegin(), file.events.rend(), [] (const ReadMidiEvent& e)
                                             { return e.is ("control_change") && e.control == 100; });
        EXPECT_LT (std::distance (file.events.begin(), lastSetup.base()), std::distance (file.events.begin(), firstNoteOn));
    }
}

TEST_F (MpeMidiExport, GivesANoteItsOwnChannelWithBendPressureSlideAndPan)
{
    SKIP_WITHOUT_MIDO();

    // Starts at beat 1 and lasts one beat, so ticks 480 to 960. Starting later than 0 keeps the
    // start group apart from the setup at tick 0.
    auto octaveUp = makeNote (60, 1.0, 1.0, 99);
    octaveUp.pitchPoints = curve ({ { 0.0, 12.0 }, { 1.0, 12.0 } });
    octaveUp.slidePoints = curve ({ { 0.0, 0.5 }, { 1.0, 0.5 } });
    octaveUp.panPoints = curve ({ { 0.0, 0.0 }, { 1.0, 1.0 } });
    octaveUp.releaseVelocity = 64;

    const auto file = readBack (mpeSource ({ octaveUp }));
    const auto member = file.onChannel (2);

    const auto noteOn = std::find_if (member.begin(), member.end(), isNoteOn);
    ASSERT_NE (noteOn, member.end());
    EXPECT_EQ (noteOn->note, 60);
    EXPECT_EQ (noteOn->velocity, 99);
    EXPECT_EQ (noteOn->tick, 480);

    // The start group precedes the note-on at its tick: bend, slide, pressure, pan.
    std::vector<juce::String> group;
    for (auto it = member.begin(); it != noteOn; ++it)
        if (it->tick == 480)
            group.push_back (it->type + (it->is ("control_change") ? juce::String (it->control) : juce::String()));
    EXPECT_EQ (group, (std::vector<juce::String> { "pitchwheel", "control_change74", "aftertouch", "control_change10" }));

    const auto bends = file.ofType ("pitchwheel");
    ASSERT_FALSE (bends.empty());
    // The bend spans 8192 steps for the full range of 48 semitones, so 12 semitones give 12 / 48 *
    // 8192 = 2048 above the centre.
    EXPECT_EQ (bends.front().bend14(), 8192 + 2048) << "+12 semitones of 48";

    const auto pressures = file.ofType ("aftertouch");
    ASSERT_FALSE (pressures.empty());
    for (const auto& p : pressures)
        EXPECT_EQ (p.value, 127) << "a note without a pressure curve presses fully";

    const auto slides = controllers (file, 74);
    ASSERT_EQ (slides.size(), 2u) << "the start group and the first update; a flat curve sends nothing more";
    // 0.5 * 127 is 63.5, and the fraction is cut off.
    EXPECT_EQ (slides[0].value, 63);
    EXPECT_EQ (slides[1].value, 63);
    // 0.025 beat is 12 ticks. One tick of leeway allows for rounding.
    EXPECT_NEAR (slides[1].tick, 480 + 12, 1) << "one update step (0.025 beat) after the start";

    const auto pans = controllers (file, 10);
    ASSERT_GT (pans.size(), 10u);
    EXPECT_EQ (pans.front().value, 0);
    // The pan curve climbs from 0 to 1 over the note, so a value that falls would mean updates out
    // of order. Equal neighbours are accepted.
    EXPECT_TRUE (std::is_sorted (pans.begin(), pans.end(), [] (auto& a, auto& b) { return a.value < b.value; }));

    const auto offs = file.ofType ("note_off");
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (offs[0].channel, 2);
    EXPECT_EQ (offs[0].tick, 960);
    EXPECT_EQ (offs[0].velocity, 64);
    EXPECT_EQ (bends.back().tick, 960);
    EXPECT_EQ (bends.back().bend14(), 8192) << "the channel's bend goes back to its centre";
    EXPECT_EQ (firstMisroutedEvent (file), "");
}

TEST_F (MpeMidiExport, ASixteenthSimultaneousNoteEndsTheNoteWhoseChannelItTakes)
{
    SKIP_WITHOUT_MIDO();

    std::vector<NoteData> notes;
    // The starts lie 0.1 beat apart and every note lasts 4 beats, so all 15 member channels are
    // still busy when the last note begins at beat 1.5.
    for (int i = 0; i < 16; ++i)
    {
        auto note = makeNote (40 + i, 0.1 * i, 4.0);
        // The two pressure ranges do not overlap, so a value on the shared channel tells which
        // note sent it.
        note.pressurePoints = i == 15 ? curve ({ { 0.0, 0.9 }, { 1.0, 0.9 } })     // sends 114 only
                                      : curve ({ { 0.0, 0.0 }, { 1.0, 0.4 } });    // 0..50, ever changing
        notes.push_back (note);
    }

    const auto file = readBack (mpeSource (notes));
    EXPECT_EQ (firstMisroutedEvent (file), "");

    std::map<int, int> channelOfNote;
    for (const auto& e : file.events)
        if (isNoteOn (e))
            channelOfNote[e.note] = e.channel;
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (channelOfNote[40 + i], 2 + i);
    EXPECT_EQ (channelOfNote[55], 2) << "the round robin comes back to the first member channel";

    // Beat 1.5 is tick 720. Left alone, the first note would have ended at beat 4, tick 1920.
    const auto stolenTick = (int) (0.1 * 15 * 480);
    const auto channelTwo = file.onChannel (2);
    const auto newNoteOn = std::find_if (channelTwo.begin(), channelTwo.end(), [] (auto& e) { return isNoteOn (e) && e.note == 55; });
    ASSERT_NE (newNoteOn, channelTwo.end());
    EXPECT_EQ (newNoteOn->tick, stolenTick);

    int offsOfFirstNote = 0;
    for (auto it = channelTwo.begin(); it != channelTwo.end(); ++it)
    {
        if (isNoteOff (*it) && it->note == 40)
        {
            ++offsOfFirstNote;
            // Both events share one tick, so only their position in the file shows that the
            // note-off comes first.
            EXPECT_LT (std::distance (channelTwo.begin(), it), std::distance (channelTwo.begin(), newNoteOn))
                << "the first note ends before its channel is taken";
            EXPECT_EQ (it->tick, stolenTick);
        }
        // Pressure of the old note is a risk only after the new note-on, because until the theft
        // its updates rightly use this channel.
        if (it > newNoteOn && it->is ("aftertouch"))
        {
            EXPECT_EQ (it->value, 114) << "pressure of the old note reached the new one at tick " << it->tick;
        }
    }
    // The note-off due at the old end must not be sent as well as the early one.
    EXPECT_EQ (offsOfFirstNote, 1);
}

TEST_F (MpeMidiExport, BackToBackNotesTakeTheNextChannelAndEndBeforeTheNextStarts)
{
    SKIP_WITHOUT_MIDO();

    // The first note ends less than one tick after an update step.
    const auto file = readBack (mpeSource ({ makeNote (60, 0.0, 1.001), makeNote (62, 1.001, 1.0), makeNote (64, 2.001, 1.0) }));
    EXPECT_EQ (firstMisroutedEvent (file), "");

    // Channel 2 is free again when the second note starts, yet the notes go on to channels 3 and
    // 4. A release that still rings on the old channel is thus not bent by the next note.
    std::vector<std::pair<int, int>> ons;
    for (const auto& e : file.events)
        if (isNoteOn (e))
            ons.emplace_back (e.note, e.channel);
    EXPECT_EQ (ons, (std::vector<std::pair<int, int>> { { 60, 2 }, { 62, 3 }, { 64, 4 } }));

    // At tick 480 the first note's end group comes before the second note's start group, and no
    // update of the first note follows its note-off.
    std::vector<juce::String> atBoundary;
    // 1.001 beats are 480.48 ticks, so the end, the next start and the update step at beat 1 all
    // fall on tick 480. control_change3 appears twice in the list because slide and pan differ
    // only in their controller number, which is not recorded here.
    for (const auto& e : file.events)
        if (e.tick == 480 && e.channel >= 2)
            atBoundary.push_back (e.type + juce::String (e.channel));
    EXPECT_EQ (atBoundary, (std::vector<juce::String> { "note_off2", "pitchwheel2", "pitchwheel3", "control_change3",
                                                         "aftertouch3", "control_change3", "note_on3" }));
}

TEST_F (MpeMidiExport, WritesNothingForASketchWithoutAudibleNotes)
{
    // Called without readBack, which expects a file to exist. An export with nothing to write
    // returns a default File, and as nothing is read back, the test needs no mido.
    EXPECT_EQ (exportMpeMidiFile (mpeSource ({})), juce::File());
}

TEST_F (MpeMidiExport, OverlappingStrikesOfOneKeyEachKeepTheirWholeLengthOnTheirOwnChannels)
{
    SKIP_WITHOUT_MIDO();

    struct Span { int channel, startTick, endTick; };
    struct Case { const char* what; std::vector<NoteData> notes; std::vector<Span> expected; };
    // At 480 ticks to the beat, a strike at beat 0.5 lasting 2 beats spans ticks 240 to 1200.
    // Strikes on one tick take their channels in the order they are given.
    const Case cases[] {
        { "three overlapping strikes", { makeNote (60, 0.0, 2.0), makeNote (60, 0.5, 2.0), makeNote (60, 1.0, 2.0) },
          { { 2, 0, 960 }, { 3, 240, 1200 }, { 4, 480, 1440 } } },
        { "a short note inside a long one", { makeNote (60, 0.0, 4.0), makeNote (60, 1.0, 0.5) },
          { { 2, 0, 1920 }, { 3, 480, 720 } } },
        { "two strikes on one tick", { makeNote (60, 0.0, 1.0), makeNote (60, 0.0, 2.0) },
          { { 2, 0, 480 }, { 3, 0, 960 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = readBack (mpeSource (c.notes));
        EXPECT_EQ (firstMisroutedEvent (file), "");

        std::vector<Span> played;
        // Pairs each note-on with the next note-off on its channel. All notes share key 60, so
        // pairing by key would be wrong: the long note from tick 0 would seem to end at 720, with
        // the short one inside it.
        for (size_t i = 0; i < file.events.size(); ++i)
            if (isNoteOn (file.events[i]))
                for (size_t j = i + 1; j < file.events.size(); ++j)
                    if (isNoteOff (file.events[j]) && file.events[j].channel == file.events[i].channel)
                    {
                        played.push_back ({ file.events[i].channel, file.events[i].tick, file.events[j].tick });
                        break;
                    }
        // A note-on without a note-off adds no span, so a lost end shows up as a wrong count
        // before any index is used.
        ASSERT_EQ (played.size(), c.expected.size());
        for (size_t i = 0; i < played.size(); ++i)
        {
            EXPECT_EQ (played[i].channel, c.expected[i].channel) << "note " << i;
            EXPECT_EQ (played[i].startTick, c.expected[i].startTick) << "note " << i;
            EXPECT_EQ (played[i].endTick, c.expected[i].endTick) << "note " << i;
        }
    }
}
