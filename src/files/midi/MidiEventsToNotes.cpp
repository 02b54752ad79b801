#include "files/midi/MidiEventsToNotes.h"

#include "model/NoteSequence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace
{
    using namespace MidiImportFormat;

    constexpr int kNumChannels = 16;
    constexpr int kNullRpnPart = 127;
    constexpr int kRpnMsbController = 101, kRpnLsbController = 100, kDataEntryController = 6;
    constexpr int kBendRangeRpn = 0, kMpeConfigurationRpn = 6;
    constexpr int kLowerZoneManager = 1, kUpperZoneManager = 16;

    struct MidiChannelImportState
    {
        double bend = 0.0;          // normalised, -1 .. just below +1
        double bendRange = -1.0;    // semitones from RPN 0; -1: never set
        int rpnMsb = kNullRpnPart;
        int rpnLsb = kNullRpnPart;
    };

    struct TimedValue
    {
        double beat = 0.0;
        double value = 0.0;
        size_t order = 0;   // the event's place in the walk, which keeps equal times apart
    };

    /** A stretch of one channel's event stream: the events that arrived while a note was open. */
    struct EventRange
    {
        size_t begin = 0, end = 0;
    };

    /** One channel's bends, channel pressure and slides in the order they arrived. Every note of
        the channel refers to its stretch of these instead of holding a copy: 128 held notes under
        half a million bends would otherwise hold 64 million copies. */
    struct ChannelStreams
    {
        std::vector<TimedValue> bends, pressure, slides;
    };

    struct OpenMidiNote
    {
        int noteNumber = 0;
        int velocity = 0;
        double startBeat = 0.0;
        double startBend = 0.0;
        EventRange bendEvents, pressureEvents, slideEvents;   // this note's stretch of its channel's streams
        std::vector<TimedValue> aftertouchEvents;   // polyphonic aftertouch reaches one note only
    };

    struct FinishedNote
    {
        OpenMidiNote note;
        int channel = 1;
        double endBeat = 0.0;
    };

    using NoteKey = std::pair<int, int>;   // (channel 1..16, note number)

    /** Walks the events in time order and pairs notes: a note-off closes the latest open note-on of
        its key and channel. One pass, each event handled in constant time; the curves are built
        afterwards. */
    class EventWalk
    {
    public:
        void run (const juce::MidiFile& file)
        {
            std::vector<const juce::MidiMessage*> events;
            for (int t = 0; t < file.getNumTracks(); ++t)
                if (const auto* track = file.getTrack (t))
                    for (const auto* holder : *track)
                        events.push_back (&holder->message);

            // Stable: equal times keep the order of their tracks and, inside a track, of the file.
            std::stable_sort (events.begin(), events.end(), [] (const juce::MidiMessage* a, const juce::MidiMessage* b)
                              { return a->getTimeStamp() < b->getTimeStamp(); });

            // One place for every note the file can give, not a list regrown to twice its size.
            finished.reserve ((size_t) std::count_if (events.begin(), events.end(),
                                                      [] (const juce::MidiMessage* m) { return m->isNoteOn(); }));
            for (const auto* message : events)
            {
                handle (*message);
                ++order;
            }
        }

        std::array<MidiChannelImportState, kNumChannels + 1> channels;   // index 1..16
        std::array<ChannelStreams, kNumChannels + 1> streams;  // index 1..16
        std::set<int> channelsWithNotes;
        std::vector<FinishedNote> finished;
        bool mpeConfigured = false;   // an MPE Configuration Message opened a zone

        /** A General MIDI file without RPN 0 bends over 2 semitones however many channels it
            plays; only a file laid out as MPE gets the MPE default. */
        bool isMpeFile() const
        {
            return mpeConfigured || (channelsWithNotes.size() > 1 && channelsWithNotes.count (kLowerZoneManager) == 0);
        }

    private:
        void handle (const juce::MidiMessage& m)
        {
            const auto* data = m.getRawData();
            if (m.getRawDataSize() < 1 || data[0] >= 0xF0)
                return;

            const int c = (data[0] & 0x0F) + 1;
            const double beat = m.getTimeStamp();
            auto& channel = channels[(size_t) c];
            auto& stream = streams[(size_t) c];

            if (m.isController())
            {
                const int number = m.getControllerNumber();
                const int value = m.getControllerValue();
                if (number == kRpnMsbController)
                    channel.rpnMsb = value;
                else if (number == kRpnLsbController)
                    channel.rpnLsb = value;
                else if (number == kDataEntryController && channel.rpnMsb == 0 && channel.rpnLsb == kBendRangeRpn)
                    channel.bendRange = value;
                else if (number == kDataEntryController && channel.rpnMsb == 0 && channel.rpnLsb == kMpeConfigurationRpn
                         && (c == kLowerZoneManager || c == kUpperZoneManager) && value > 0)
                    mpeConfigured = true;
                else if (number == kSlideController)
                    stream.slides.push_back ({ beat, value / kSevenBitScale, order });
            }
            else if (m.isPitchWheel())
            {
                channel.bend = (m.getPitchWheelValue() - 8192) * kBendStep;
                stream.bends.push_back ({ beat, channel.bend, order });
            }
            else if (m.isChannelPressure())
            {
                stream.pressure.push_back ({ beat, m.getChannelPressureValue() / kSevenBitScale, order });
            }
            else if (m.isAftertouch())
            {
                auto found = open.find ({ c, m.getNoteNumber() });
                if (found != open.end() && ! found->second.empty())
                    found->second.back().aftertouchEvents.push_back ({ beat, m.getAfterTouchValue() / kSevenBitScale, order });
            }
            else if (m.isNoteOn())   // velocity above 0
            {
                channelsWithNotes.insert (c);
                OpenMidiNote note;
                note.noteNumber = m.getNoteNumber();
                note.velocity = m.getVelocity();
                note.startBeat = beat;
                note.startBend = channel.bend;
                note.bendEvents.begin = stream.bends.size();
                note.pressureEvents.begin = stream.pressure.size();
                note.slideEvents.begin = stream.slides.size();
                open[{ c, note.noteNumber }].push_back (std::move (note));
            }
            else if (m.isNoteOff())   // also a note-on with velocity 0
            {
                auto found = open.find ({ c, m.getNoteNumber() });
                if (found == open.end() || found->second.empty())
                    return;
                auto note = std::move (found->second.back());
                found->second.pop_back();
                note.bendEvents.end = stream.bends.size();
                note.pressureEvents.end = stream.pressure.size();
                note.slideEvents.end = stream.slides.size();
                finished.push_back ({ std::move (note), c, beat });
            }
        }

        std::map<NoteKey, std::vector<OpenMidiNote>> open;
        size_t order = 0;
    };

    /** A note's pressure events: its channel's pressure while it was open and its own polyphonic
        aftertouch, in the order the walk met them. */
    std::vector<TimedValue> notePressure (const std::vector<TimedValue>& channelPressure, EventRange range,
                                          const std::vector<TimedValue>& aftertouch)
    {
        std::vector<TimedValue> merged (channelPressure.begin() + (std::ptrdiff_t) range.begin,
                                        channelPressure.begin() + (std::ptrdiff_t) range.end);
        if (aftertouch.empty())
            return merged;
        const auto middle = merged.size();
        merged.insert (merged.end(), aftertouch.begin(), aftertouch.end());
        std::inplace_merge (merged.begin(), merged.begin() + (std::ptrdiff_t) middle, merged.end(),
                            [] (const TimedValue& a, const TimedValue& b) { return a.order < b.order; });
        return merged;
    }

    /** Interior points closer than the spacing are dropped unless they move enough; the last point
        always carries the value of the last event, kept or not. */
    template <typename AddPoint>
    void thinInto (const TimedValue* events, size_t count, double startBeat, double length, double scale,
                   double firstValue, double minChange, AddPoint&& add)
    {
        add (0.0, firstValue);
        double lastTime = 0.0, lastValue = firstValue;
        for (size_t i = 0; i < count; ++i)
        {
            const auto& event = events[i];
            const double u = (event.beat - startBeat) / length;
            const double v = scale * event.value;
            if (u <= 0.0 || u >= 1.0 || (u - lastTime < kMinPointSpacing && std::abs (v - lastValue) < minChange))
                continue;
            add (u, v);
            lastTime = u;
            lastValue = v;
        }
        add (1.0, count == 0 ? firstValue : scale * events[count - 1].value);
    }

    void buildExpressionCurve (const TimedValue* events, size_t count, double startBeat, double length,
                               std::vector<PitchPoint>& curve)
    {
        if (count == 0)
            return;
        thinInto (events, count, startBeat, length, 1.0, events[0].value, kMinExpressionChange,
                  [&] (double t, double v) { addClampedCurvePoint (curve, t, v); });
    }
}

void addClampedCurvePoint (std::vector<PitchPoint>& curve, double time, double value)
{
    curve.emplace_back (juce::jlimit (0.0, 1.0, time), juce::jlimit (0.0, 1.0, value));
}

namespace
{
    MidiImportResult notesOfWalk (const EventWalk& walk);
}

MidiImportResult midiEventsToNotes (const juce::MidiFile& fileInBeats)
{
    EventWalk walk;
    walk.run (fileInBeats);
    return notesOfWalk (walk);
}

MidiImportResult midiEventsToNotes (juce::MidiFile&& fileInBeats)
{
    EventWalk walk;
    walk.run (fileInBeats);
    if (! walk.finished.empty())
        fileInBeats.clear();
    return notesOfWalk (walk);
}

namespace
{
MidiImportResult notesOfWalk (const EventWalk& walk)
{
    MidiImportResult result;
    // A file of a few hundred thousand short notes would otherwise spend most of its time
    // regrowing the list.
    result.notes.reserve (walk.finished.size());
    const double assumedRange = walk.isMpeFile() ? kMpeBendRange : kGeneralMidiBendRange;

    for (const auto& done : walk.finished)
    {
        const auto& open = done.note;
        const double channelRange = walk.channels[(size_t) done.channel].bendRange;
        const double range = channelRange >= 0.0 ? channelRange : assumedRange;
        result.pitchBendRange = range;

        double length = done.endBeat - open.startBeat;
        if (length < kMinNoteBeats)
            length = kShortNoteBeats;

        NoteData note;
        note.noteNumber = open.noteNumber;
        note.startBeat = open.startBeat;
        note.lengthBeats = length;
        note.velocity = juce::jlimit (NoteSequence::minVelocity, NoteSequence::maxVelocity, open.velocity);
        note.microPitch = 0.0;
        note.releaseVelocity = 64;

        const auto& streams = walk.streams[(size_t) done.channel];
        const auto* bends = streams.bends.data() + open.bendEvents.begin;
        const auto bendCount = open.bendEvents.end - open.bendEvents.begin;
        if (std::abs (open.startBend) > kFlatBendThreshold || bendCount > 0)
        {
            ++result.notesWithPitchCurve;
            thinInto (bends, bendCount, open.startBeat, length, range, range * open.startBend, kMinPitchChange,
                      [&] (double t, double v) { note.pitchPoints.emplace_back (t, v); });
        }

        if (open.aftertouchEvents.empty())
        {
            buildExpressionCurve (streams.pressure.data() + open.pressureEvents.begin, open.pressureEvents.end - open.pressureEvents.begin,
                                  open.startBeat, length, note.pressurePoints);
        }
        else
        {
            const auto pressure = notePressure (streams.pressure, open.pressureEvents, open.aftertouchEvents);
            buildExpressionCurve (pressure.data(), pressure.size(), open.startBeat, length, note.pressurePoints);
        }
        buildExpressionCurve (streams.slides.data() + open.slideEvents.begin, open.slideEvents.end - open.slideEvents.begin,
                              open.startBeat, length, note.slidePoints);
        note.pressureEdited = ! note.pressurePoints.empty();
        note.slideEdited = ! note.slidePoints.empty();

        result.notes.push_back (std::move (note));
    }
    return result;
}
} // namespace
