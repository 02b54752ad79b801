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

std::optional<MidiFileInBeats> readMidiFileInBeats (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return std::nullopt;

    juce::MidiFile ticks;
    constexpr bool kCloseRepeatedNoteOns = true;
    if (! ticks.readFrom (stream, kCloseRepeatedNoteOns))
        return std::nullopt;

    MidiFileInBeats read;
    read.tempoBpm = findFirstTrackTempo (ticks);

    // Seconds through the whole tempo map (or the SMPTE base), then beats at the one tempo: after
    // a tempo change a note keeps its time in seconds, which is where the sketch, playing at a
    // single tempo, sounds it as the file did.
    ticks.convertTimestampTicksToSeconds();
    const double scale = read.tempoBpm / 60.0;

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
