/*
 * Turns the sketch's notes into MIDI events, with one member channel per sounding note. Setup
 * messages go in first at tick 0, then a walk over the sorted note starts and ends hands out
 * channels and writes note-ons and note-offs. A second pass adds the bend, slide, pressure and pan
 * changes, because a note's real stop is known only after the walk. The bend range announced in
 * the setup must be the one the bends are scaled with.
 */
#include "files/midi/MpeMidiExport.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace MidiExportFormat;
    using namespace MpeExportFormat;

    constexpr int kManagerChannel = 1;
    constexpr int kMaxMidiValue = 127;
    // A note-on with velocity 0 means note-off in MIDI, so the quietest note is sent as 1.
    constexpr int kMinNoteVelocity = 1;
    constexpr int kRpnMsb = 101, kRpnLsb = 100, kDataEntryMsb = 6, kDataEntryLsb = 38;
    constexpr int kNullRpn = 127;
    constexpr int kMpeConfigurationRpn = 6;
    constexpr int kPitchBendRangeRpn = 0;
    constexpr int kSlideController = 74;
    constexpr int kPanController = 10;

    void addAt (juce::MidiMessageSequence& sequence, juce::MidiMessage message, double ticks)
    {
        message.setTimeStamp (ticks);
        sequence.addEvent (message);
    }

    // Selects a registered parameter, sets it and deselects it. The six controllers must stay in
    // this order, which holds because addEvent puts an event behind those with the same time
    // stamp. A bend range of 48 goes out as 101=0, 100=0, 6=48, 38=0, 101=127, 100=127.
    void addRpn (juce::MidiMessageSequence& sequence, int channel, int rpn, int value)
    {
        addAt (sequence, juce::MidiMessage::controllerEvent (channel, kRpnMsb, 0), 0.0);
        addAt (sequence, juce::MidiMessage::controllerEvent (channel, kRpnLsb, rpn), 0.0);
        addAt (sequence, juce::MidiMessage::controllerEvent (channel, kDataEntryMsb, value & kMaxMidiValue), 0.0);
        addAt (sequence, juce::MidiMessage::controllerEvent (channel, kDataEntryLsb, 0), 0.0);
        // With the null parameter selected, a later data entry controller on this channel cannot
        // change the value just set.
        addAt (sequence, juce::MidiMessage::controllerEvent (channel, kRpnMsb, kNullRpn), 0.0);
        addAt (sequence, juce::MidiMessage::controllerEvent (channel, kRpnLsb, kNullRpn), 0.0);
    }

    // Scales 0..1 to 0..127 and cuts the fraction: 0.5 gives 63.5 and is sent as 63, while 127
    // needs a full 1.0.
    int expressionValue (double v) noexcept
    {
        return juce::jlimit (0, kMaxMidiValue, (int) std::trunc (v * kMaxMidiValue));
    }

    /** Bend, slide, pressure and pan of a note at a beat, as sent. */
    struct Expression
    {
        int bend = kCentreBend;
        int slide = 0;
        int pressure = 0;
        int pan = 0;
    };

    /** Which of the per-note expressions the file carries (the bend always travels). */
    struct IncludedExpressions
    {
        bool slide = true;
        bool pressure = true;
        bool pan = true;
    };

    Expression expressionAt (const NoteData& note, double beat, int range) noexcept
    {
        return { bendValueFor (bendOffsetAt (note, beat), range), expressionValue (note.slideAtBeat (beat)),
                 expressionValue (note.pressureAtBeat (beat)), expressionValue (note.panAtBeat (beat)) };
    }

    /** The order of the walk: time order; within 0.0001 beat an end before a start. Kept stable so
        that simultaneous starts keep the note-list order. */
    std::vector<MpeExportEvent> sortedNoteEvents (const std::vector<NoteData>& notes)
    {
        std::vector<MpeExportEvent> events;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            // A ghosted note gets no entry, so its voice keeps channel 0 and the update pass
            // leaves it out too.
            if (notes[i].ghosted)
                continue;
            events.push_back ({ notes[i].startBeat, true, (int) i });
            events.push_back ({ notes[i].endBeat(), false, (int) i });
        }

        std::stable_sort (events.begin(), events.end(), [] (const MpeExportEvent& a, const MpeExportEvent& b)
        {
            if (std::abs (a.beat - b.beat) > kSimultaneousBeats)
                return a.beat < b.beat;
            // The end goes first to free its slot: a note starting at beat 4 can then use the
            // channel of one ending there instead of taking one that still sounds.
            return ! a.isNoteOn && b.isNoteOn;
        });
        return events;
    }

    /** Where each note sounds: its channel and the beat at which it stops sounding there (its
        own end, or the moment a later note took the channel from it). */
    struct NoteVoice
    {
        int channel = 0;            // 0: never started
        double stopBeat = 0.0;
        bool ended = false;
    };

    // Keeps references to the sequence and the note list, so both must outlive it. The voices run
    // parallel to the note list and share its indices.
    class MpeNoteWriter
    {
    public:
        MpeNoteWriter (juce::MidiMessageSequence& s, const std::vector<NoteData>& n, int r, IncludedExpressions e)
            : sequence (s), notes (n), range (r), included (e), voices (n.size()) {}

        void run()
        {
            for (const auto& event : sortedNoteEvents (notes))
            {
                if (event.isNoteOn)
                    start (event.noteIndex);
                else
                    end (event.noteIndex);
            }

            // Waits for the walk because a later note may cut this one short. The sequence sorts
            // by time stamp, so these events still land between note-on and note-off.
            for (size_t i = 0; i < notes.size(); ++i)
                if (voices[i].channel != 0)
                    addUpdates (notes[i], voices[i]);
        }

    private:
        void start (int index)
        {
            auto& voice = voices[(size_t) index];
            // A note of (almost) no length ends before it starts in the walk; it never sounds.
            if (voice.ended)
                return;

            const int slot = takeSlot (index);
            const int channel = slot + kFirstMemberChannel;
            voice.channel = channel;
            slots.channelOfNote[index] = channel;
            slots.holder[(size_t) slot] = index;

            const auto& note = notes[(size_t) index];
            const double tick = tickOf (note.startBeat);
            const auto values = expressionAt (note, note.startBeat, range);
            // The expression values precede the note-on at the same tick, so the note begins with
            // its own bend and not with what the channel held before.
            addAt (sequence, juce::MidiMessage::pitchWheel (channel, values.bend), tick);
            if (included.slide)
                addAt (sequence, juce::MidiMessage::controllerEvent (channel, kSlideController, values.slide), tick);
            if (included.pressure)
                addAt (sequence, juce::MidiMessage::channelPressureChange (channel, values.pressure), tick);
            if (included.pan)
                addAt (sequence, juce::MidiMessage::controllerEvent (channel, kPanController, values.pan), tick);
            addAt (sequence, juce::MidiMessage::noteOn (channel, clampNote (note.noteNumber),
                                                        (juce::uint8) juce::jlimit (kMinNoteVelocity, kMaxMidiValue, note.velocity)),
                   tick);
        }

        /** The first free slot from the cursor on; when all 15 sound, the slot at the cursor is
            taken from its note, which is ended there first so that nothing of it reaches the new
            note on that channel. */
        int takeSlot (int index)
        {
            for (int k = 0; k < kMemberChannels; ++k)
            {
                // The search wraps round: with the cursor at 14 and that slot free, 14 is returned
                // and the cursor becomes (14 + 1) % 15 = 0. This spreads notes over the channels
                // instead of reusing the lowest free one.
                const int slot = (slots.cursor + k) % kMemberChannels;
                if (slots.holder[(size_t) slot] == MpeChannelSlots::kFree)
                {
                    slots.cursor = (slot + 1) % kMemberChannels;
                    return slot;
                }
            }

            const int slot = slots.cursor;
            slots.cursor = (slot + 1) % kMemberChannels;
            const int stolen = slots.holder[(size_t) slot];
            // Stopping at the new note's start puts the old note's note-off and centred bend on
            // that tick before start adds the new note's events there.
            if (stolen != MpeChannelSlots::kFree)
                stopVoice (stolen, notes[(size_t) index].startBeat);
            return slot;
        }

        void end (int index)
        {
            auto& voice = voices[(size_t) index];
            if (voice.ended)
                return;
            // The end was met before the start, as with a note shorter than 0.0001 beat. Marking
            // it ended makes start return without taking a slot.
            if (voice.channel == 0)
            {
                voice.ended = true;
                return;
            }
            stopVoice (index, notes[(size_t) index].endBeat());
        }

        // Needs a voice that has a channel, since the slot is derived from it. The bend is centred
        // after the note-off so that the pitch does not jump while the key is held. The beat is
        // the note's own end or, when its channel is taken, the new note's start.
        void stopVoice (int index, double beat)
        {
            auto& voice = voices[(size_t) index];
            const auto& note = notes[(size_t) index];
            const double tick = tickOf (beat);
            addAt (sequence, juce::MidiMessage::noteOff (voice.channel, clampNote (note.noteNumber),
                                                         (juce::uint8) juce::jlimit (0, kMaxMidiValue, note.releaseVelocity)),
                   tick);
            addAt (sequence, juce::MidiMessage::pitchWheel (voice.channel, kCentreBend), tick);

            voice.ended = true;
            voice.stopBeat = beat;
            const int slot = voice.channel - kFirstMemberChannel;
            if (slots.holder[(size_t) slot] == index)
                slots.holder[(size_t) slot] = MpeChannelSlots::kFree;
        }

        /** Updates every 0.025 beat while the note sounds. None lands on or after the tick of its
            note-off: the channel may already belong to the next note there. */
        void addUpdates (const NoteData& note, const NoteVoice& voice)
        {
            const double stopTick = tickOf (voice.stopBeat);
            bool first = true;
            Expression last;
            // The values at startBeat were sent by start, so sampling begins one step later: a
            // note at beat 2 is sampled at 2.025, 2.05 and so on, and one shorter than a step gets
            // no update.
            for (double b = note.startBeat + kUpdateStepBeats; b < voice.stopBeat; b += kUpdateStepBeats)
            {
                const double tick = tickOf (b);
                if (tick >= stopTick)
                    break;

                const auto values = expressionAt (note, b, range);
                // The first update sends the included values even if unchanged, as last holds no
                // sample yet. After that only changes are written, which keeps a steady note from
                // filling the file.
                if (first || values.bend != last.bend)
                    addAt (sequence, juce::MidiMessage::pitchWheel (voice.channel, values.bend), tick);
                if (included.slide && (first || values.slide != last.slide))
                    addAt (sequence, juce::MidiMessage::controllerEvent (voice.channel, kSlideController, values.slide), tick);
                if (included.pressure && (first || values.pressure != last.pressure))
                    addAt (sequence, juce::MidiMessage::channelPressureChange (voice.channel, values.pressure), tick);
                if (included.pan && (first || values.pan != last.pan))
                    addAt (sequence, juce::MidiMessage::controllerEvent (voice.channel, kPanController, values.pan), tick);
                last = values;
                first = false;
            }
        }

        static int clampNote (int note) noexcept { return juce::jlimit (0, kMaxMidiValue, note); }

        juce::MidiMessageSequence& sequence;
        const std::vector<NoteData>& notes;
        const int range;
        const IncludedExpressions included;
        std::vector<NoteVoice> voices;
        MpeChannelSlots slots;
    };
}

juce::MidiFile buildMpeMidiFile (const MidiExportSource& source)
{
    int range = source.hasProcessor ? source.mpeBendRange : kDefaultMemberBendRange;
    // A processor range below the minimum counts as not set and becomes 48, while the panel's
    // value further down is raised to the minimum instead.
    if (range < kMinBendRange)
        range = kDefaultMemberBendRange;
    range = std::min (range, kMaxBendRange);

    IncludedExpressions included;
    if (const auto& options = source.mpeOptions)
    {
        range = juce::jlimit (kMinBendRange, kMaxBendRange, options->bendRange);
        included = { options->includeSlide, options->includePressure, options->includePan };
    }

    juce::MidiMessageSequence sequence;
    addTempoAndTimeSignature (sequence, source);

    // Declares the lower zone with 15 members. It precedes the bend ranges because a receiver
    // resets those to defaults when the zone is configured.
    addRpn (sequence, kManagerChannel, kMpeConfigurationRpn, kMemberChannels);
    addRpn (sequence, kManagerChannel, kPitchBendRangeRpn, kManagerBendRange);
    for (int k = 0; k < kMemberChannels; ++k)
        addRpn (sequence, kFirstMemberChannel + k, kPitchBendRangeRpn, range);

    MpeNoteWriter (sequence, source.notes, range, included).run();

    appendCCLanesToMidi (source.lanes, sequence);
    return finishMidiExport (sequence);
}

juce::File exportMpeMidiFile (const MidiExportSource& source)
{
    // A list holding only ghosted notes is not empty, so it still gives a file, just without note
    // events.
    if (source.notes.empty())
        return {};

    const auto file = buildMpeMidiFile (source);
    const auto target = makeMidiExportTempFile (kMpeExportStem);
    return saveMidiFile (file, target) ? target : juce::File();
}
