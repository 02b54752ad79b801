#include "files/midi/MidiFileImport.h"

#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MpeSketchFile.h"

#include <algorithm>
#include <array>
#include <optional>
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
    into.clear();
    if (! file.existsAsFile() || file.getSize() > MidiImportFormat::kMaxFileBytes)
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk() || stream.getTotalLength() > MidiImportFormat::kMaxFileBytes)
        return false;

    // The framework's note-off matching searches ahead from every note-on, which a file of
    // repeated note-ons turns quadratic; notes are paired by the importers in one pass instead.
    constexpr bool kMatchNoteOffs = false;
    if (! into.readFrom (stream, kMatchNoteOffs))
        return false;

    juce::int64 events = 0;
    for (int t = 0; t < into.getNumTracks(); ++t)
        events += into.getTrack (t)->getNumEvents();
    if (events > MidiImportFormat::kMaxEvents)
    {
        into.clear();
        return false;
    }
    return true;
}

std::optional<MidiFileInBeats> readMidiFileInBeats (const juce::File& file)
{
    juce::MidiFile ticks;
    if (! readMidiFileWithinBudget (file, ticks))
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
    int skippedNotes = 0;
    return readMpeOrMidiFile (file, skippedNotes);
}

std::vector<NoteData> readMpeOrMidiFile (const juce::File& file, int& skippedNotes)
{
    skippedNotes = 0;
    if (file.getFileExtension().equalsIgnoreCase (kMpeExtension))
    {
        auto read = readMpeSketchFile (file);
        skippedNotes = read.skippedNotes;
        return std::move (read.notes);
    }

    if (const auto read = readMidiFileInBeats (file))
        return midiEventsToNotes (read->file).notes;
    return {};
}
