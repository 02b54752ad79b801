/*
 * Builds one sequence of timed events from a sketch and writes it out as a MIDI file.
 * buildStandardMidiFile lays down tempo and meter, renders the notes in one of two ways, adds the
 * controller lanes and hands the sequence to finishMidiExport. Events may be added out of time
 * order, because JUCE inserts each one by its time stamp and keeps insertion order on equal
 * stamps. Note-ons stay linked to their own note-offs until overlapping notes are resolved, so
 * that step has to run before the final pairing. exportMidiFile wraps all this with a temporary
 * name and a checked write.
 */
#include "files/midi/StandardMidiExport.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{
    using namespace MidiExportFormat;

    constexpr int kManagerChannel = 1;
    constexpr int kMidiChannels = 16;
    // In beats; at 480 ticks per quarter note one step is 24 ticks, which sets how finely a pitch
    // curve is followed.
    constexpr double kSweepStepBeats = 0.05;
    constexpr double kLaneStepBeats = 0.05;
    constexpr double kLaneEndTolerance = 1.0e-9;
    constexpr int kParameterLaneLimit = -1000;      // lanes at or below drive plug-in parameters, not MIDI
    constexpr int kPitchBendLane = -1;
    constexpr int kChannelPressureLane = -2;
    constexpr int kMaxControllerValue = 127;
    constexpr int kMinNoteVelocity = 1;
    constexpr int kMaxMidiValue = 127;
    constexpr int kRpnMsb = 101, kRpnLsb = 100, kDataEntryMsb = 6, kDataEntryLsb = 38;

    int clampNote (int note) noexcept { return juce::jlimit (0, kMaxMidiValue, note); }
    // The floor is 1 because a MIDI note-on with velocity 0 means note-off, which would leave the
    // note silent and its real note-off without a partner.
    int clampVelocity (int velocity) noexcept { return juce::jlimit (kMinNoteVelocity, kMaxMidiValue, velocity); }

    juce::MidiMessageSequence::MidiEventHolder* addAt (juce::MidiMessageSequence& sequence, juce::MidiMessage message, double ticks)
    {
        message.setTimeStamp (ticks);
        return sequence.addEvent (message);
    }

    /** The note-on keeps a link to its own note-off, so that a key struck again while the note
        sounds can end the right note (see endNotesStruckAgain). */
    void addNotePair (juce::MidiMessageSequence& sequence, int note, int velocity, double startBeat, double endBeat)
    {
        // The returned pointer stays valid while more events are added: the sequence keeps every
        // event in its own heap object and moves only the pointers to them.
        auto* on = addAt (sequence, juce::MidiMessage::noteOn (kManagerChannel, clampNote (note), (juce::uint8) clampVelocity (velocity)),
                          tickOf (startBeat));
        on->noteOffObject = addAt (sequence, juce::MidiMessage::noteOff (kManagerChannel, clampNote (note), (juce::uint8) 0),
                                   tickOf (endBeat));
    }

    /** Two notes of one key that overlap cannot both sound on one channel. The sounding note ends
        where the key is struck again and its own note-off is dropped, so the later note keeps its
        full length; otherwise the earlier note-off would cut the later note short and leave one
        note-off too many. Two strikes on one tick become one note that lasts until the later of
        their ends: ending the first where it began would leave a note of no length and cut the
        sound of whichever note was listed first. Works on the sorted sequence; only note-ons
        linked to their note-offs take part. */
    void endNotesStruckAgain (juce::MidiMessageSequence& sequence)
    {
        using Holder = juce::MidiMessageSequence::MidiEventHolder;
        struct Sounding { const Holder* noteOn; const Holder* noteOff; };
        constexpr int kKeysPerChannel = 128;
        std::map<int, Sounding> sounding;    // channel and key -> the note that sounds
        // Events in `dropped` are left out of the rebuilt sequence; note-ons in `endBefore` get a
        // new note-off placed directly in front of them. Both hold pointers into `sequence`, which
        // therefore must not change until the final swap.
        std::set<const Holder*> dropped, endBefore;

        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto* event = sequence.getEventPointer (i);
            const auto& message = event->message;
            if (dropped.count (event) != 0 || ! (message.isNoteOn() || message.isNoteOff()))
                continue;

            // One number per channel and key: channel 1, key 60 gives 1 * 128 + 60 = 188. Equal
            // keys on different channels never cut each other.
            const int key = message.getChannel() * kKeysPerChannel + message.getNoteNumber();
            const auto found = sounding.find (key);
            if (message.isNoteOff())
            {
                // A note-off clears the entry only when it belongs to the note now sounding. One
                // that belongs to an earlier, already replaced note must not end the later one.
                if (found != sounding.end() && found->second.noteOff == event)
                    sounding.erase (found);
                continue;
            }

            if (found != sounding.end())
            {
                const auto earlier = found->second;
                sounding.erase (found);
                // Same tick, for example key 60 at 0 to 960 and again at 0 to 480: the first
                // note-on and the note-off at 480 are dropped, and the second note-on is tied to
                // the note-off at 960. The merged note thus has the velocity of the note-on that
                // comes later in the sequence.
                if (earlier.noteOn->message.getTimeStamp() == message.getTimeStamp() && event->noteOffObject != nullptr)
                {
                    dropped.insert (earlier.noteOn);
                    const bool earlierEndsLater = earlier.noteOff->message.getTimeStamp() > event->noteOffObject->message.getTimeStamp();
                    dropped.insert (earlierEndsLater ? event->noteOffObject : earlier.noteOff);
                    sounding[key] = { event, earlierEndsLater ? earlier.noteOff : event->noteOffObject };
                    continue;
                }
                // With notes at 0 to 960 and 480 to 1440, the note-off at 960 goes and a new one
                // is put at 480. This also covers a note that ends exactly where the next begins
                // but whose note-off was inserted behind that note-on, as happens when the later
                // note is listed first.
                endBefore.insert (event);
                dropped.insert (earlier.noteOff);
            }
            if (event->noteOffObject != nullptr)
                sounding[key] = { event, event->noteOffObject };
        }

        if (dropped.empty() && endBefore.empty())
            return;

        // The new sequence gets copies of the messages without their note-off links, so pairing
        // has to be done again afterwards. Adding the extra note-off before its note-on is enough
        // to keep them in that order on the shared tick.
        juce::MidiMessageSequence rebuilt;
        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto* event = sequence.getEventPointer (i);
            const auto& message = event->message;
            if (dropped.count (event) != 0)
                continue;
            if (endBefore.count (event) != 0)
                addAt (rebuilt, juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber(), (juce::uint8) 0),
                       message.getTimeStamp());
            rebuilt.addEvent (message);
        }
        sequence.swapWith (rebuilt);
    }

    // Sets the receiver's bend range through registered parameter 0, pitch bend sensitivity. The
    // two selecting controllers must precede the data entry, which then gives the semitones and
    // zero cents; all share tick 0, so their order here is their order in the file. The range must
    // fit in seven bits, which the caller's clamp to 1..96 ensures.
    void addPitchWheelSetup (juce::MidiMessageSequence& sequence, int range)
    {
        addAt (sequence, juce::MidiMessage::controllerEvent (kManagerChannel, kRpnMsb, 0), 0.0);
        addAt (sequence, juce::MidiMessage::controllerEvent (kManagerChannel, kRpnLsb, 0), 0.0);
        addAt (sequence, juce::MidiMessage::controllerEvent (kManagerChannel, kDataEntryMsb, range & kMaxMidiValue), 0.0);
        addAt (sequence, juce::MidiMessage::controllerEvent (kManagerChannel, kDataEntryLsb, 0), 0.0);
        addAt (sequence, juce::MidiMessage::pitchWheel (kManagerChannel, kCentreBend), 0.0);
    }

    /** The note whose curve drives the wheel at a beat: one with pitch points beats one without,
        then the later start, then the higher id. Null when no note sounds. */
    const NoteData* wheelNoteAt (const std::vector<NoteData>& notes, double beat) noexcept
    {
        const NoteData* best = nullptr;
        for (const auto& note : notes)
        {
            // The end is exclusive: on the beat where one note stops and another starts, the wheel
            // already belongs to the new one. Ghosted notes never drive it, just as they are not
            // exported.
            if (note.ghosted || ! (note.startBeat <= beat && beat < note.endBeat()))
                continue;
            if (best == nullptr)
            {
                best = &note;
                continue;
            }
            const bool hasCurve = ! note.pitchPoints.empty();
            const bool bestHasCurve = ! best->pitchPoints.empty();
            // A curve outranks everything else, so a flat note that starts during a bent one does
            // not pull the wheel away. Start and id are compared only when both notes have a curve
            // or both have none.
            if (hasCurve != bestHasCurve)
            {
                if (hasCurve)
                    best = &note;
                continue;
            }
            if (note.startBeat > best->startBeat || (note.startBeat == best->startBeat && note.id > best->id))
                best = &note;
        }
        return best;
    }

    // Writes the notes at their own keys and one shared wheel track sampled across the whole span
    // from the first start to the last end. The range used to scale the bends is the same clamped
    // one announced in the setup; if the two differed, the bends would sound at the wrong size.
    void addPitchWheelNotes (juce::MidiMessageSequence& sequence, const MidiExportSource& source)
    {
        const int range = juce::jlimit (kMinBendRange, kMaxBendRange, source.monoBendRange);
        addPitchWheelSetup (sequence, range);

        bool any = false;
        double first = 0.0, last = 0.0;
        for (const auto& note : source.notes)
        {
            if (note.ghosted)
                continue;
            addNotePair (sequence, note.noteNumber, note.velocity, note.startBeat, note.endBeat());
            first = any ? std::min (first, note.startBeat) : note.startBeat;
            last = any ? std::max (last, note.endBeat()) : note.endBeat();
            any = true;
        }

        // The setup has just sent the centre, so a sweep that starts unbent adds nothing. From
        // here on an event is written only when the value changes.
        int previousBend = kCentreBend;
        if (any)
        {
            for (double b = first; b < last; b += kSweepStepBeats)
            {
                const auto* note = wheelNoteAt (source.notes, b);
                // In a gap between notes the offset is 0, which brings the wheel back to the
                // centre until the next note sounds.
                const double offset = note != nullptr ? bendOffsetAt (*note, b) : 0.0;
                const int bend = bendValueFor (offset, range);
                if (bend != previousBend)
                    addAt (sequence, juce::MidiMessage::pitchWheel (kManagerChannel, bend), tickOf (b));
                previousBend = bend;
            }
        }

        // The sweep stops short of the last end, so the wheel could still be bent there; this
        // returns it to rest. Without exported notes it lands on tick 0.
        addAt (sequence, juce::MidiMessage::pitchWheel (kManagerChannel, kCentreBend), any ? tickOf (last) : 0.0);
    }

    // Samples the rounded key every 0.05 beat: key 60 with an offset of 0.4 stays 60, with 0.5 it
    // becomes 61. The closing entry marks the end of the note, and its 0 is not a key to play. A
    // note of no length yields that entry alone.
    std::vector<MidiExportSample> semitoneSamples (const NoteData& note)
    {
        std::vector<MidiExportSample> samples;
        const double end = note.endBeat();
        for (double b = note.startBeat; b < end; b += kSweepStepBeats)
        {
            const double offset = note.pitchAtBeat (b) + note.microPitch;
            samples.push_back ({ b, clampNote (note.noteNumber + (int) std::round (offset)) });
        }
        samples.push_back ({ end, 0 });
        return samples;
    }

    // Joins neighbouring samples of equal key into one plain note. With samples 60 at beat 0, 61
    // at 0.05 and the end at 0.1, it writes key 60 for ticks 0 to 24 and key 61 for ticks 24 to
    // 48. If the end marker is the sole sample, the loop does not run and nothing is written.
    void addSemitonePieces (juce::MidiMessageSequence& sequence, const NoteData& note)
    {
        const auto samples = semitoneSamples (note);
        int current = samples.front().note;
        double pieceStart = samples.front().beat;

        for (size_t i = 1; i < samples.size(); ++i)
        {
            const auto& sample = samples[i];
            const bool lastSample = i + 1 == samples.size();
            // The end marker always closes the open piece, whatever its note value.
            if (sample.note == current && ! lastSample)
                continue;

            // A piece shorter than one tick would be a note-on and note-off on one tick.
            if (tickOf (pieceStart) < tickOf (sample.beat))
                addNotePair (sequence, current, note.velocity, pieceStart, sample.beat);

            // The next piece starts exactly where the last one stopped, so the chain has no gap.
            if (! lastSample)
            {
                current = sample.note;
                pieceStart = sample.beat;
            }
        }
    }

    void addMpeModeNotes (juce::MidiMessageSequence& sequence, const MidiExportSource& source)
    {
        for (const auto& note : source.notes)
        {
            if (note.ghosted)
                continue;
            if (note.pitchPoints.empty())
                addNotePair (sequence, note.noteNumber, note.velocity, note.startBeat, note.endBeat());
            else
                addSemitonePieces (sequence, note);
        }
    }

    // Expects a value already limited to the message's range: 0..16383 for the wheel, 0..127 for
    // the others. Wheel and pressure go to the single given channel; a controller sent to all
    // channels costs 16 events for each change.
    void addLaneValue (juce::MidiMessageSequence& sequence, const CCLane& lane, int channel, bool allChannels,
                       int value, double ticks)
    {
        if (lane.cc == kPitchBendLane)
            addAt (sequence, juce::MidiMessage::pitchWheel (channel, value), ticks);
        else if (lane.cc == kChannelPressureLane)
            addAt (sequence, juce::MidiMessage::channelPressureChange (channel, value), ticks);
        else if (allChannels)
            for (int c = 1; c <= kMidiChannels; ++c)
                addAt (sequence, juce::MidiMessage::controllerEvent (c, lane.cc & kMaxMidiValue, value), ticks);
        else
            addAt (sequence, juce::MidiMessage::controllerEvent (channel, lane.cc & kMaxMidiValue, value), ticks);
    }
}

namespace MidiExportFormat
{
    double tickOf (double beat) noexcept
    {
        // Beat 1.333 is 639.84 ticks and becomes 639. Starts and ends go through the same cut, so
        // notes that touch in beats also touch in ticks.
        return std::trunc (beat * kTicksPerQuarterNote);
    }

    int bendValueFor (double offsetSemitones, int rangeSemitones) noexcept
    {
        // An offset of 1 semitone at range 2 gives -4096, hence 8192 + 4096 = 12288. A full upward
        // bend would reach 16384, one above the top, and is clamped to 16383.
        const double scaled = offsetSemitones / (double) rangeSemitones * -(double) kCentreBend;
        // A value far outside the wheel (or not a number) must not reach the integer conversion.
        if (! (std::abs (scaled) <= (double) kMaxBend + kCentreBend))
            return scaled < 0.0 ? kMaxBend : 0;
        return juce::jlimit (0, kMaxBend, kCentreBend - (int) std::trunc (scaled));
    }

    double bendOffsetAt (const NoteData& note, double beat) noexcept
    {
        return note.pitchAtBeat (beat) + note.microPitch;
    }
}

void addTempoAndTimeSignature (juce::MidiMessageSequence& sequence, const MidiExportSource& source)
{
    const double tempo = source.hasProcessor ? juce::jlimit (kMinTempo, kMaxTempo, source.tempoBpm)
                                             : MidiExportSource::kDefaultTempo;
    // The clamp deals with infinite tempos but lets a NaN through, which would otherwise reach the
    // integer conversion below. At 120 the event holds 500000 microseconds per quarter note.
    const double safeTempo = std::isfinite (tempo) ? tempo : MidiExportSource::kDefaultTempo;
    addAt (sequence, juce::MidiMessage::tempoMetaEvent ((int) std::round (kMicrosecondsPerMinute / safeTempo)), 0.0);
    addAt (sequence, juce::MidiMessage::timeSignatureMetaEvent (source.timeSignature.numerator,
                                                                source.timeSignature.denominator), 0.0);
}

void appendCCLanesToMidi (const std::vector<CCLane>& lanes, juce::MidiMessageSequence& sequence)
{
    for (const auto& lane : lanes)
    {
        // A lane whose first point lies after its last has no span to sweep and is skipped, as are
        // lanes without points.
        if (lane.cc <= kParameterLaneLimit || lane.points.empty() || lane.points.front().time > lane.points.back().time)
            continue;

        const bool channelMessage = lane.cc == kPitchBendLane || lane.cc == kChannelPressureLane;
        const bool allChannels = ! channelMessage && lane.channel <= 0;
        // A lane channel of 0 or less means all 16 channels for a controller but channel 1 for
        // wheel and pressure.
        const int channel = lane.channel <= 0 ? 1 : juce::jlimit (1, kMidiChannels, lane.channel);
        const int maxValue = lane.cc == kPitchBendLane ? kMaxBend : kMaxControllerValue;

        bool sentAny = false;
        int previous = 0;
        // Repeated adding of 0.05 can drift slightly past the last point; the tolerance keeps that
        // final sample.
        const double lastBeat = lane.points.back().time + kLaneEndTolerance;
        for (double b = lane.points.front().time; b <= lastBeat; b += kLaneStepBeats)
        {
            const double v = lane.valueAtBeat (b);
            // Adding 0.5 before the cut rounds to the nearest value: 0.5 gives 64 on a controller
            // and 8192, the centre, on the wheel.
            const int n = juce::jlimit (0, maxValue, (int) std::trunc (v * maxValue + 0.5));
            // The first value is sent even when it is 0, which `previous` alone would take for no
            // change.
            if (! sentAny || n != previous)
                addLaneValue (sequence, lane, channel, allChannels, n, b * kTicksPerQuarterNote);
            previous = n;
            sentAny = true;
        }
    }
}

juce::MidiFile finishMidiExport (juce::MidiMessageSequence& sequence)
{
    // The order matters: resolving overlaps walks the events in time order and needs the links set
    // when the notes were added. updateMatchedPairs then pairs each note-on with the next note-off
    // of its key, which is right only once no two notes of a key overlap. The caller's sequence is
    // changed by this.
    sequence.sort();
    endNotesStruckAgain (sequence);
    sequence.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (kTicksPerQuarterNote);
    file.addTrack (sequence);
    return file;
}

juce::MidiFile buildStandardMidiFile (const MidiExportSource& source)
{
    juce::MidiMessageSequence sequence;
    addTempoAndTimeSignature (sequence, source);

    // Without a processor the output mode is not consulted, and the notes are rendered as in MPE
    // mode.
    if (source.hasProcessor && source.outputMode == MidiExportSource::kOutputModePitchWheel)
        addPitchWheelNotes (sequence, source);
    else
        addMpeModeNotes (sequence, source);

    appendCCLanesToMidi (source.lanes, sequence);
    return finishMidiExport (sequence);
}

juce::File exportMidiFile (const MidiExportSource& source)
{
    // Ghosted notes count here, so a sketch that has nothing else still gives a file, one without
    // notes.
    if (source.notes.empty())
        return {};

    const auto file = buildStandardMidiFile (source);
    const auto target = makeMidiExportTempFile (kPlainExportStem);
    return saveMidiFile (file, target) ? target : juce::File();
}

juce::File makeMidiExportTempFile (const juce::String& stem)
{
    const auto folder = PlatformFolders::get (PlatformFolders::Kind::temp);
    const auto now = juce::Time::getCurrentTime().toMilliseconds();

    // Runs before each export and looks only at files directly in the folder whose names match the
    // export pattern.
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, kTempExportPattern))
    {
        const auto written = old.getLastModificationTime().toMilliseconds();
        // A file whose time cannot be read reports 0 and so counts as old.
        if (now - written > kTempExportMaxAgeMs)
            old.deleteFile();
    }

    return folder.getChildFile (stem + "_" + juce::Uuid().toString() + ".mid");
}

// Give it a name that is free, as makeMidiExportTempFile does: on failure the target is deleted,
// even if it held something before.
bool saveMidiFile (const juce::MidiFile& midiFile, const juce::File& target)
{
    const bool written = writeNewFileChecked (target, [&midiFile] (juce::OutputStream& out)
    {
        return midiFile.writeTo (out, kMidiFileType);
    });

    if (! written)
        target.deleteFile();
    return written;
}
