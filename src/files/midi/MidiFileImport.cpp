#include "files/midi/MidiFileImport.h"

#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MpeSketchFile.h"
#include "platform/BoundedDocuments.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <vector>

namespace
{
    constexpr int kTempoMetaType = 0x51;
    constexpr double kMicrosecondsPerSecond = 1000000.0;
    const char* const kMpeExtension = ".mpe";

    /** Every time stamp of the file from ticks to seconds through its tempo map (the tempo events of
        every track, or the SMPTE base), with the framework's rules: before the first tempo event
        120 bpm, a tempo event acts from its tick on, the last of several at one tick wins. The
        framework's own conversion walks the whole tempo map for every event, which a file of many
        tempo events turns quadratic; this one looks each event up in the map. */
    void convertTicksToSeconds (juce::MidiFile& file)
    {
        const int timeFormat = file.getTimeFormat();
        const auto forEveryEvent = [&file] (auto&& convert)
        {
            for (int t = 0; t < file.getNumTracks(); ++t)
                for (auto* holder : *file.getTrack (t))
                    holder->message.setTimeStamp (convert (holder->message.getTimeStamp()));
        };

        if (timeFormat < 0)
        {
            const double ticksPerSecond = -(timeFormat >> 8) * (timeFormat & 0xff);
            forEveryEvent ([ticksPerSecond] (double tick) { return ticksPerSecond > 0.0 ? tick / ticksPerSecond : 0.0; });
            return;
        }

        const double tickLength = 1.0 / juce::jmax (1, timeFormat & 0x7fff);
        struct TempoChange { double tick, secondsPerTick; };
        std::vector<TempoChange> changes;
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (const auto* holder : *file.getTrack (t))
                if (holder->message.isTempoMetaEvent())
                    changes.push_back ({ holder->message.getTimeStamp(),
                                         tickLength * holder->message.getTempoSecondsPerQuarterNote() });
        std::stable_sort (changes.begin(), changes.end(),
                          [] (const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

        struct Segment { double tick, seconds, secondsPerTick; };
        std::vector<Segment> segments { { 0.0, 0.0, 0.5 * tickLength } };
        for (const auto& change : changes)
        {
            auto& last = segments.back();
            if (change.tick <= last.tick)
                last.secondsPerTick = change.secondsPerTick;
            else
                segments.push_back ({ change.tick, last.seconds + (change.tick - last.tick) * last.secondsPerTick,
                                      change.secondsPerTick });
        }

        forEveryEvent ([&segments] (double tick)
        {
            // The segment that starts last before the tick: a tempo change at the tick itself acts after it.
            const auto after = std::lower_bound (segments.begin(), segments.end(), tick,
                                                 [] (const Segment& s, double t) { return s.tick < t; });
            const auto& segment = after == segments.begin() ? segments.front() : *(after - 1);
            return segment.seconds + (tick - segment.tick) * segment.secondsPerTick;
        });
    }
}

namespace
{
    constexpr size_t kChunkHeaderBytes = 8;   // a four-letter tag and a 32-bit length
    constexpr int kRiffWordsSearched = 8;     // the framework looks this far into a RIFF wrapper for "MThd"
    constexpr int kHighestFileType = 2;
    const juce::uint8 kEndOfTrack[] = { 0xff, 0x2f, 0x00 };

    /** Why the framework's reader refuses the bytes, found by walking the chunks as it does, in
        its order. A track whose length runs past the end is told apart from a cut file by its
        end-of-track event: a file cut short has lost it, an overstated length has not. */
    juce::String describeUnreadableMidiBytes (const juce::uint8* data, size_t size)
    {
        size_t position = 0;
        // A big-endian field of the value's size; false at the end of the bytes.
        const auto readField = [&] (auto& value)
        {
            using Value = std::remove_reference_t<decltype (value)>;
            if (size - position < sizeof (Value))
                return false;
            juce::uint32 assembled = 0;
            for (size_t i = 0; i < sizeof (Value); ++i)
                assembled = (assembled << 8) | data[position++];
            value = (Value) assembled;
            return true;
        };
        const auto cutInHeader = [size] { return "The file is cut short at byte " + juce::String ((juce::int64) size) + ", inside its header"; };
        const auto notMidi = juce::String ("The file is not a Standard MIDI File (it does not begin with \"MThd\")");

        juce::uint32 tag = 0;
        if (! readField (tag))
            return notMidi;
        if (tag != juce::ByteOrder::bigEndianInt ("MThd"))
        {
            bool found = false;
            for (int i = 0; tag == juce::ByteOrder::bigEndianInt ("RIFF") && i < kRiffWordsSearched && ! found; ++i)
            {
                juce::uint32 word = 0;
                if (! readField (word))
                    return notMidi;
                found = word == juce::ByteOrder::bigEndianInt ("MThd");
            }
            if (! found)
                return notMidi;
        }

        juce::uint32 headerLength = 0;
        juce::uint16 fileType = 0, trackCount = 0, timeFormat = 0;
        if (! readField (headerLength) || headerLength > size - position || ! readField (fileType))
            return cutInHeader();
        if (fileType > kHighestFileType)
            return "The file says it is of type " + juce::String (fileType) + "; Standard MIDI Files are of type 0, 1 or 2";
        if (! readField (trackCount))
            return cutInHeader();
        if (fileType == 0 && trackCount != 1)
            return "The file is of type 0, which holds one track, but it says it holds " + juce::String (trackCount);
        if (! readField (timeFormat))
            return cutInHeader();

        for (int track = 1; track <= trackCount; ++track)
        {
            const auto ofTracks = juce::String (track) + " of " + juce::String (trackCount);
            juce::uint32 chunkTag = 0, length = 0;
            if (! readField (chunkTag) || ! readField (length))
                return "The file is cut short at byte " + juce::String ((juce::int64) size) + ", before track " + ofTracks + " begins";

            const auto left = size - position;
            if (length > left)
            {
                const auto* start = data + position;
                const bool trackEnds = std::search (start, start + left, std::begin (kEndOfTrack), std::end (kEndOfTrack)) != start + left;
                const auto pastEnd = juce::String ((juce::int64) length - (juce::int64) left);
                if (trackEnds)
                    return "The length of track " + ofTracks + " runs " + pastEnd + " bytes past the end of the file";
                return "The file is cut short at byte " + juce::String ((juce::int64) size) + ", inside track " + ofTracks
                       + " (" + pastEnd + " bytes of it are missing)";
            }
            position += length;
        }

        if (position < size)
            return juce::String ((juce::int64) (size - position)) + " bytes follow the last of the file's " + juce::String (trackCount)
                   + " tracks";
        return "The file cannot be read as a Standard MIDI File";
    }
}

namespace
{
    constexpr int kMaxVariableLengthBytes = 4;   // the framework reads no longer time or length

    /** Where the framework stopped reading a track of a file it accepted, walking the events as it
        does: a time or length written in more than four bytes, an event whose data runs past the
        track's end, data where an event should begin without an earlier status byte. Empty when
        every track reads to its end. Positions are bytes of the file, counted from 1. */
    juce::String describeTrackThatStopsEarly (const juce::uint8* data, size_t size)
    {
        const auto at = [] (size_t offset) { return "at byte " + juce::String ((juce::int64) offset + 1); };
        size_t position = 0;
        const auto field = [&data, &size, &position] (size_t bytes)
        {
            juce::uint32 value = 0;
            for (size_t i = 0; i < bytes && position < size; ++i)
                value = (value << 8) | data[position++];
            return value;
        };

        // Already checked by the reader that accepted the file: the header and the track chunks.
        if (size < 14)
            return {};
        position = 4;
        position += field (4);
        if (position > size)
            return {};
        const auto trackCount = (int) ((data[10] << 8) | data[11]);

        for (int track = 1; track <= trackCount && position + 8 <= size; ++track)
        {
            const auto tag = field (4);
            const auto length = (size_t) field (4);
            const auto end = std::min (size, position + length);
            const auto ofTracks = "track " + juce::String (track) + " of " + juce::String (trackCount);
            if (tag != juce::ByteOrder::bigEndianInt ("MTrk"))
            {
                position = end;
                continue;
            }

            // A variable-length value; false when it runs longer than the reader takes or past the end.
            const auto readVariableLength = [&] (size_t& value)
            {
                value = 0;
                for (int i = 0; i < kMaxVariableLengthBytes && position < end; ++i)
                {
                    const auto byte = data[position++];
                    value = (value << 7) | (byte & 0x7fu);
                    if ((byte & 0x80) == 0)
                        return true;
                }
                return false;
            };

            juce::uint8 runningStatus = 0;
            while (position < end)
            {
                const auto eventStart = position;
                size_t delta = 0;
                if (! readVariableLength (delta))
                    return "The time of an event in " + ofTracks + " " + at (eventStart)
                           + " is written in more than four bytes or cut off by the track's end; the track is read no further";
                if (position >= end)
                    break;

                const auto statusAt = position;
                auto status = data[position];
                if (status < 0x80)
                {
                    if (runningStatus == 0)
                        return "In " + ofTracks + " " + at (statusAt) + " data stands where an event should begin, with no status byte "
                               "before it to repeat; the track is read no further";
                    status = runningStatus;
                }
                else
                {
                    ++position;
                }

                if (status == 0xff || status == 0xf0 || status == 0xf7)
                {
                    if (status == 0xff && position++ >= end)
                        return "A meta event in " + ofTracks + " " + at (statusAt) + " is cut off by the track's end";
                    size_t dataLength = 0;
                    const auto lengthAt = position;
                    if (! readVariableLength (dataLength))
                        return "The length of an event in " + ofTracks + " " + at (lengthAt)
                               + " is written in more than four bytes or cut off by the track's end; the track is read no further";
                    if (dataLength > end - position)
                        return juce::String (status == 0xff ? "A meta event" : "A system-exclusive message") + " in " + ofTracks + " "
                               + at (statusAt) + " says it holds " + juce::String ((juce::int64) dataLength) + " bytes, "
                               + juce::String ((juce::int64) (dataLength - (end - position))) + " more than its track has left";
                    position += dataLength;
                    continue;
                }

                const auto dataBytes = (size_t) juce::MidiMessage::getMessageLengthFromFirstByte (status) - 1;
                if (status < 0xf0)
                    runningStatus = status;
                if (dataBytes > end - position)
                    return "An event in " + ofTracks + " " + at (statusAt) + " is cut off by the track's end";
                position += dataBytes;
            }
            position = std::max (position, end);
        }
        return {};
    }
}

juce::String describeWhyNoNotes (const juce::File& file, const juce::MidiFile& read)
{
    juce::MemoryBlock bytes;
    if (juce::String unread; BoundedDocuments::readFileBytes (file, bytes, MidiImportFormat::kMaxFileBytes, unread))
        if (auto stopped = describeTrackThatStopsEarly (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize());
            stopped.isNotEmpty())
            return stopped;

    int noteOns = 0;
    for (int t = 0; t < read.getNumTracks(); ++t)
        for (const auto* holder : *read.getTrack (t))
            noteOns += holder->message.isNoteOn() ? 1 : 0;

    if (noteOns == 0)
        return "It holds no note-on in any of its " + juce::String (read.getNumTracks()) + " track(s)";
    if (noteOns == 1)
        return "Its one note-on has no note-off";
    return "None of its " + juce::String (noteOns) + " note-ons has a note-off";
}

double findFirstTrackTempo (const juce::MidiFile& file)
{
    const auto tempoOf = [] (const juce::MidiMessage& m) -> std::optional<double>
    {
        if (m.isMetaEvent() && m.getMetaEventType() == kTempoMetaType && m.getMetaEventLength() >= 3)
        {
            const auto* d = m.getMetaEventData();
            const double microseconds = (d[0] << 16) | (d[1] << 8) | d[2];
            if (microseconds > 0.0)
                return 60.0 / (microseconds / kMicrosecondsPerSecond);
        }
        return std::nullopt;
    };

    const auto* first = file.getTrack (0);
    if (first == nullptr)
        return MidiImportFormat::kDefaultTempo;

    for (const auto* holder : *first)
    {
        const auto tempo = tempoOf (holder->message);
        if (! tempo)
            continue;

        // Several tempo events at that tick: the tick-to-seconds conversion keeps the last of them
        // (tracks in order), and the beats must follow the same one or every note lands off the
        // grid by their ratio.
        const double tick = holder->message.getTimeStamp();
        double chosen = *tempo;
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (const auto* other : *file.getTrack (t))
                if (other->message.getTimeStamp() == tick)
                    if (const auto atTick = tempoOf (other->message))
                        chosen = *atTick;
        return chosen;
    }
    return MidiImportFormat::kDefaultTempo;
}

bool readMidiFileWithinBudget (const juce::File& file, juce::MidiFile& into)
{
    juce::String refusal;
    return readMidiFileWithinBudget (file, into, refusal);
}

bool readMidiFileWithinBudget (const juce::File& file, juce::MidiFile& into, juce::String& refusal)
{
    into.clear();
    refusal.clear();
    const auto refuse = [&refusal] (const juce::String& why)
    {
        refusal = why;
        return false;
    };

    juce::MemoryBlock bytes;
    if (! BoundedDocuments::readFileBytes (file, bytes, MidiImportFormat::kMaxFileBytes, refusal))
        return false;

    // The framework's note-off matching searches ahead from every note-on, which a file of
    // repeated note-ons turns quadratic; notes are paired by the importers in one pass instead.
    constexpr bool kMatchNoteOffs = false;
    juce::MemoryInputStream source (bytes, false);
    if (! into.readFrom (source, kMatchNoteOffs))
        return refuse (describeUnreadableMidiBytes (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize()));

    juce::int64 events = 0;
    for (int t = 0; t < into.getNumTracks(); ++t)
        events += into.getTrack (t)->getNumEvents();
    if (events > MidiImportFormat::kMaxEvents)
    {
        into.clear();
        return refuse ("The file holds " + juce::String (events) + " events, more than the "
                       + juce::String (MidiImportFormat::kMaxEvents) + " the reader takes");
    }

    juce::int64 noteOns = 0;
    for (int t = 0; t < into.getNumTracks(); ++t)
        for (const auto* holder : *into.getTrack (t))
            noteOns += holder->message.isNoteOn() ? 1 : 0;
    if (noteOns > MidiImportFormat::kMaxNotes)
    {
        into.clear();
        return refuse ("The file holds " + juce::String (noteOns) + " notes, more than the "
                       + juce::String (MidiImportFormat::kMaxNotes) + " the reader takes");
    }
    return true;
}

std::optional<MidiFileInBeats> readMidiFileInBeats (const juce::File& file)
{
    juce::String refusal;
    return readMidiFileInBeats (file, refusal);
}

std::optional<MidiFileInBeats> readMidiFileInBeats (const juce::File& file, juce::String& refusal)
{
    juce::MidiFile ticks;
    if (! readMidiFileWithinBudget (file, ticks, refusal))
        return std::nullopt;

    MidiFileInBeats read;
    read.tempoBpm = findFirstTrackTempo (ticks);

    // Seconds through the whole tempo map (or the SMPTE base), then beats at the one tempo: after
    // a tempo change a note keeps its time in seconds, which is where the sketch, playing at a
    // single tempo, sounds it as the file did.
    convertTicksToSeconds (ticks);
    const double scale = read.tempoBpm / 60.0;

    // Inside each track a note-on that repeats a key (channel and note) still sounding closes the
    // earlier note there: a note-off for the key goes in just before the repetition, as the
    // framework's note-off matching does. That matching searches ahead from every note-on, which a
    // file of repeated note-ons turns quadratic; this walks each track once. Notes overlapping
    // across tracks are left to the importers.
    std::array<bool, 16 * 128> sounding {};
    for (int t = 0; t < ticks.getNumTracks(); ++t)
    {
        sounding.fill (false);
        juce::MidiMessageSequence track;
        for (const auto* holder : *ticks.getTrack (t))
        {
            const auto m = holder->message.withTimeStamp (holder->message.getTimeStamp() * scale);
            if (m.isNoteOnOrOff())
            {
                auto& isSounding = sounding[(size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber())];
                if (m.isNoteOn() && isSounding)
                    track.addEvent (juce::MidiMessage::noteOff (m.getChannel(), m.getNoteNumber()).withTimeStamp (m.getTimeStamp()));
                isSounding = m.isNoteOn();
            }
            track.addEvent (m);
        }
        read.file.addTrack (track);
    }
    return read;
}

std::vector<NoteData> readMpeOrMidiFile (const juce::File& file)
{
    return readNotesFile (file).notes;
}

std::vector<NoteData> readMpeOrMidiFile (const juce::File& file, int& skippedNotes)
{
    auto read = readNotesFile (file);
    skippedNotes = read.skippedNotes;
    return std::move (read.notes);
}

MpeFileReadResult readNotesFile (const juce::File& file)
{
    if (file.getFileExtension().equalsIgnoreCase (kMpeExtension))
    {
        auto read = readMpeSketchFile (file);
        if (read.notes.empty() && read.refusal.isEmpty() && read.skippedNotes == 0)
            read.refusal = "Its \"notes\" list is empty";
        return read;
    }

    MpeFileReadResult result;
    if (auto read = readMidiFileInBeats (file, result.refusal))
    {
        result.notes = midiEventsToNotes (std::move (read->file)).notes;
        // A note without a finite place counts among those that could not be read, not as late.
        const auto leftOut = NoteTimeline::removeNotesEndingPast (result.notes);
        result.notesEndingTooLate = leftOut.endingPast;
        result.skippedNotes = leftOut.total();
        if (result.notes.empty() && result.skippedNotes == 0)
            result.refusal = describeWhyNoNotes (file, read->file);
    }
    return result;
}
