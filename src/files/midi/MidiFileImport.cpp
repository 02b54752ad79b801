#include "files/midi/MidiFileImport.h"

#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MpeSketchFile.h"

namespace
{
    constexpr int kTempoMetaType = 0x51;
    constexpr double kMicrosecondsPerSecond = 1000000.0;
    const char* const kMpeExtension = ".mpe";
}

double findFirstTrackTempo (const juce::MidiFile& file)
{
    if (const auto* track = file.getTrack (0))
    {
        for (const auto* holder : *track)
        {
            const auto& m = holder->message;
            if (m.isMetaEvent() && m.getMetaEventType() == kTempoMetaType && m.getMetaEventLength() >= 3)
            {
                const auto* d = m.getMetaEventData();
                const double microseconds = (d[0] << 16) | (d[1] << 8) | d[2];
                if (microseconds > 0.0)
                    return 60.0 / (microseconds / kMicrosecondsPerSecond);
            }
        }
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

    // Quarter notes straight from the ticks; without a tick base, seconds at the single tempo.
    const int timeFormat = ticks.getTimeFormat();
    const double scale = timeFormat > 0 ? 1.0 / timeFormat : read.tempoBpm / 60.0;
    if (timeFormat <= 0)
        ticks.convertTimestampTicksToSeconds();

    for (int t = 0; t < ticks.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*ticks.getTrack (t));
        for (auto* holder : track)
            holder->message.setTimeStamp (holder->message.getTimeStamp() * scale);
        read.file.addTrack (track);
    }
    return read;
}

std::vector<NoteData> readMpeOrMidiFile (const juce::File& file)
{
    if (file.getFileExtension().equalsIgnoreCase (kMpeExtension))
        return readMpeSketchFile (file).notes;

    if (const auto read = readMidiFileInBeats (file))
        return midiEventsToNotes (read->file).notes;
    return {};
}
