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

    struct ChannelState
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
    };

    struct OpenNote
    {
        int noteNumber = 0;
        int velocity = 0;
        double startBeat = 0.0;
        double startBend = 0.0;
        std::vector<TimedValue> bendEvents, pressureEvents, slideEvents;
    };

    struct FinishedNote
    {
        OpenNote note;
        int channel = 1;
        double endBeat = 0.0;
    };

    using NoteKey = std::pair<int, int>;   // (channel 1..16, note number)

    /** Walks the events in time order and pairs notes; the curves are built afterwards. */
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

            for (const auto* message : events)
                handle (*message);
        }

        std::array<ChannelState, kNumChannels + 1> channels;   // index 1..16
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
                    forOpenNotesOf (c, [&] (OpenNote& n) { n.slideEvents.push_back ({ beat, value / kSevenBitScale }); });
            }
            else if (m.isPitchWheel())
            {
                channel.bend = (m.getPitchWheelValue() - 8192) * kBendStep;
                forOpenNotesOf (c, [&] (OpenNote& n) { n.bendEvents.push_back ({ beat, channel.bend }); });
            }
            else if (m.isChannelPressure())
            {
                const double value = m.getChannelPressureValue() / kSevenBitScale;
                forOpenNotesOf (c, [&] (OpenNote& n) { n.pressureEvents.push_back ({ beat, value }); });
            }
            else if (m.isAftertouch())
            {
                auto found = open.find ({ c, m.getNoteNumber() });
                if (found != open.end() && ! found->second.empty())
                    found->second.back().pressureEvents.push_back ({ beat, m.getAfterTouchValue() / kSevenBitScale });
            }
            else if (m.isNoteOn())   // velocity above 0
            {
                channelsWithNotes.insert (c);
                OpenNote note;
                note.noteNumber = m.getNoteNumber();
                note.velocity = m.getVelocity();
                note.startBeat = beat;
                note.startBend = channel.bend;
                open[{ c, note.noteNumber }].push_back (std::move (note));
            }
            else if (m.isNoteOff())   // also a note-on with velocity 0
            {
                auto found = open.find ({ c, m.getNoteNumber() });
                if (found == open.end() || found->second.empty())
                    return;
                finished.push_back ({ std::move (found->second.back()), c, beat });
                found->second.pop_back();
            }
        }

        template <typename Fn>
        void forOpenNotesOf (int c, Fn&& fn)
        {
            for (auto it = open.lower_bound ({ c, 0 }); it != open.end() && it->first.first == c; ++it)
                for (auto& note : it->second)
                    fn (note);
        }

        std::map<NoteKey, std::vector<OpenNote>> open;
    };

    /** Interior points closer than the spacing are dropped unless they move enough; the last point
        always carries the value of the last event, kept or not. */
    template <typename AddPoint>
    void thinInto (const std::vector<TimedValue>& events, double startBeat, double length, double scale,
                   double firstValue, double minChange, AddPoint&& add)
    {
        add (0.0, firstValue);
        double lastTime = 0.0, lastValue = firstValue;
        for (const auto& event : events)
        {
            const double u = (event.beat - startBeat) / length;
            const double v = scale * event.value;
            if (u <= 0.0 || u >= 1.0 || (u - lastTime < kMinPointSpacing && std::abs (v - lastValue) < minChange))
                continue;
            add (u, v);
            lastTime = u;
            lastValue = v;
        }
        add (1.0, events.empty() ? firstValue : scale * events.back().value);
    }

    void buildExpressionCurve (const std::vector<TimedValue>& events, double startBeat, double length,
                               std::vector<PitchPoint>& curve)
    {
        if (events.empty())
            return;
        thinInto (events, startBeat, length, 1.0, events.front().value, kMinExpressionChange,
                  [&] (double t, double v) { addClampedCurvePoint (curve, t, v); });
    }
}

void addClampedCurvePoint (std::vector<PitchPoint>& curve, double time, double value)
{
    curve.emplace_back (juce::jlimit (0.0, 1.0, time), juce::jlimit (0.0, 1.0, value));
}

MidiImportResult midiEventsToNotes (const juce::MidiFile& fileInBeats)
{
    EventWalk walk;
    walk.run (fileInBeats);

    MidiImportResult result;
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

        if (std::abs (open.startBend) > kFlatBendThreshold || ! open.bendEvents.empty())
        {
            ++result.notesWithPitchCurve;
            thinInto (open.bendEvents, open.startBeat, length, range, range * open.startBend, kMinPitchChange,
                      [&] (double t, double v) { note.pitchPoints.emplace_back (t, v); });
        }

        buildExpressionCurve (open.pressureEvents, open.startBeat, length, note.pressurePoints);
        buildExpressionCurve (open.slideEvents, open.startBeat, length, note.slidePoints);
        note.pressureEdited = ! note.pressurePoints.empty();
        note.slideEdited = ! note.slidePoints.empty();

        result.notes.push_back (std::move (note));
    }
    return result;
}
