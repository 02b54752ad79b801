// Core: the Stamp tool's chord preview. Shift+Space, or Space held a moment, sounds the active chord
// (or its arpeggio) at the row under the mouse; a Space tap arms the ghost so that it sounds while the
// play head passes it. The roll's tick steps the arpeggio and releases whatever nothing keeps sounding.
// Every message goes through the processor's preview queue.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/stamps/ChordTables.h"
#include "pianoroll/stamps/CustomChord.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/stamps/RollStampTool.h"

#include <algorithm>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

namespace
{
// Sounds preview chords as MIDI messages and remembers what is sounding so that it can be
// released. Key presses mostly set flags and times in the shared chordPreview state; the periodic
// step then turns a long press into a held chord, advances the arpeggio, follows the ghost and
// releases notes that no flag keeps alive. One sender records note and channel in two parallel
// lists, which releasing walks through. The arpeggio, the schedule and the bass also have fields
// of their own, released by the parts a caller names.
constexpr int kUnassignedChannel = 16;
// The arpeggio and a bass held under it have separate channels, so the bend messages of the steps
// leave the bass alone.
constexpr int kArpChannel = 15, kArpBassChannel = 14;
constexpr int kFirstMemberChannel = 2, kLastMemberChannel = 15;
constexpr int kAllNotesOff = 123;
constexpr int kPitchWheelCentre = 8192;
constexpr int kPreviewVelocity = 100;
constexpr double kDefaultBpm = 120.0;
// A tempo below this counts as unset and is replaced by the default, which also keeps zero out of
// the step division.
constexpr double kMinBpm = 20.0;
// Step lengths in beats, each half of the one before; the rate setting is the index.
constexpr std::array<double, 7> kArpRateBeats { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
constexpr std::int64_t kSpaceRepeatMs = 200;   // a second Space sooner than this is a bounce
constexpr std::int64_t kSpaceHoldMs = 300;     // Space held this long sounds the chord
// Timer periods. An arpeggio step is noticed only on a tick, so the shorter period keeps steps
// closer to their due time.
constexpr int kChordTickMs = 33, kArpTickMs = 16;
constexpr int kGhostBassKind = 2;              // buildStampChordNotes' kind of a bass outside the arpeggio

// The most one tick queues: a ghost chord sounding when Space has been held long enough is released
// (note-off and bend centre a note) and the held chord sounds (bend centre, three expression
// messages and the note-on a note), and a tool changed meanwhile releases it again with its
// arpeggio, schedule and bass notes. The preview ring takes it whole, so no note-off is lost.
constexpr int kLargestPreviewNotes = kMaxCustomChordIntervals + 1;   // the largest chord and its bass
// The 3 * 2 stands for the arpeggio, schedule and bass fields, whose note-offs and bend centres
// come on top of those for the held lists.
static_assert ((2 + 5 + 2) * kLargestPreviewNotes + 3 * 2 <= GlimmerodeAudioProcessor::kPreviewRingSlots - 1,
               "the preview ring must hold a whole tick of chord preview");

// The values are compared with stampArpDirection; a value outside this list plays the notes as
// listed.
enum ArpOrder { orderAsListed = 0, orderReversed = 1, orderUpAndDown = 2, orderRandom = 3 };

// Pass centre as false where the bend need not be reset here, as in an arpeggio step: the next
// note on that channel begins with its own bend centre.
void noteOffAndCentre (GlimmerodeAudioProcessor& p, int note, int channel, bool centre = true)
{
    p.queuePreviewMidi (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
    if (centre)
        p.queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
}

void forgetHeldNote (StampChordPreview& preview, int note)
{
    // Runs backwards so that an erase does not shift entries still to be visited. Both lists lose
    // the same index, since a channel belongs to its note by position alone.
    for (size_t j = preview.heldPreviewNotes.size(); j-- > 0;)
        if (preview.heldPreviewNotes[j] == note)
        {
            preview.heldPreviewNotes.erase (preview.heldPreviewNotes.begin() + (std::ptrdiff_t) j);
            if (j < preview.heldPreviewChannels.size())
                preview.heldPreviewChannels.erase (preview.heldPreviewChannels.begin() + (std::ptrdiff_t) j);
        }
}
/** With "Bass" on, a chord of two or more notes gets the row (on the scale) as its bass and sounds
    an octave higher; -1 otherwise. */
int takeBass (const PianoRollEditor& roll, bool bassMode, const std::vector<int>& intervals, int& row)
{
    if (! bassMode || intervals.size() <= 1)
        return -1;

    const int bass = RollSnapSteps { roll }.snapPitchToScale (juce::jlimit (0, 127, row));
    // Changes the caller's row, after the bass was taken from the old one. Row 60 gives a bass
    // from 60 and a root of 72, so intervals 0, 4 and 7 aim at 72, 76 and 79.
    row += 12;
    return bass;
}
} // namespace

//==================================================================================================
double RollCoreSteps::arpeggioStepMs (int rate, int noteType, double bpm) noexcept
{
    // A rate outside the table uses its nearest end: negative the first entry, too large the last.
    const double beats = rate < 0 ? kArpRateBeats[0] : kArpRateBeats[(size_t) std::min (rate, (int) kArpRateBeats.size() - 1)];
    const double tempo = bpm < kMinBpm ? kDefaultBpm : bpm;
    // Rate 3 is half a beat: at 120 BPM 0.5 * 60000 / 120 = 250 ms. Note type 1 makes that 375 ms
    // and note type 2 about 166.7 ms.
    double ms = beats * 60000.0 / tempo;

    if (noteType == 1)
        ms *= 1.5;
    else if (noteType == 2)
        ms *= 2.0 / 3.0;

    return ms;
}

bool RollCoreSteps::isTransportRunning() const noexcept
{
    // Either kind of playback counts, the host's or the sketch's own; without a processor the
    // answer is false.
    return roll.processor != nullptr
        && (roll.processor->hostPlaying.load (std::memory_order_acquire) || roll.processor->internalPlaying.load (std::memory_order_acquire));
}

// Times stored from this clock are later compared with the `now` given to chordPreviewStep, so its
// caller must pass a time from the same clock.
std::int64_t RollStampTool::chordPreviewNowMs() const
{
    return roll.tickClocks.wallMs ? roll.tickClocks.wallMs() : juce::Time::currentTimeMillis();
}

//==================================================================================================
void RollStampTool::releaseChordPreview (int parts)
{
    if (roll.processor == nullptr)
        return;

    auto& p = *roll.processor;
    auto& preview = chordPreview;

    // The held lists are released whatever `parts` says; with 0 they are all that is released.
    for (size_t j = 0; j < preview.heldPreviewNotes.size(); ++j)
    {
        // Should the lists differ in length, a note without a channel is released on 16. The clamp
        // keeps the channel within MIDI's 1 to 16.
        const int channel = j < preview.heldPreviewChannels.size() ? std::clamp (preview.heldPreviewChannels[j], 1, 16)
                                                                   : kUnassignedChannel;
        noteOffAndCentre (p, preview.heldPreviewNotes[j], channel);
    }

    preview.heldPreviewNotes.clear();
    preview.heldPreviewChannels.clear();
    // Without a row, revoiceChordPreview does nothing until a chord sounds again.
    preview.previewRow = -1;

    if ((parts & previewArpPart) != 0)
    {
        if (preview.arpNote >= 0 && preview.arpChannel >= 0)
            noteOffAndCentre (p, preview.arpNote, preview.arpChannel);
        preview.arpRunning = false;
        preview.arpNote = preview.arpChannel = -1;
    }

    if ((parts & previewSchedulePart) != 0)
    {
        // The index refers to the schedule, so the note has to be read before the schedule is
        // cleared below.
        if (preview.arpScheduleIndex >= 0 && preview.arpScheduleChannel >= 0
            && (size_t) preview.arpScheduleIndex < preview.arpSchedule.size())
            noteOffAndCentre (p, preview.arpSchedule[(size_t) preview.arpScheduleIndex].note, preview.arpScheduleChannel);
        preview.arpSchedule.clear();
        preview.arpScheduleIndex = preview.arpScheduleChannel = -1;
    }

    if ((parts & previewBassPart) != 0)
    {
        if (preview.bassNote >= 0 && preview.bassChannel >= 0)
            noteOffAndCentre (p, preview.bassNote, preview.bassChannel);
        preview.bassNote = preview.bassChannel = -1;
    }

    // With nothing playing, whatever a dropped note-off left behind is silenced too.
    if ((parts & previewSilenceAll) != 0 && ! RollCoreSteps { roll }.isTransportRunning())
        for (int channel = kFirstMemberChannel; channel <= kLastMemberChannel; ++channel)
        {
            // The loop covers the channels chord notes are sent on, 2 to 15. The transport check
            // matters because this message would also cut notes that playback is sounding there.
            p.queuePreviewMidi (juce::MidiMessage::controllerEvent (channel, kAllNotesOff, 0));
            p.queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
        }
}

void RollStampTool::sendChordPreviewNote (int note, int channel, bool withExpression)
{
    // Bend and expression go out before the note-on, so the note does not start with what an
    // earlier note left on the channel. The processor must exist: there is no check here.
    roll.processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
    if (withExpression)
        RollAuditions { roll }.previewExpressionDefaults (channel);
    roll.processor->queuePreviewMidi (juce::MidiMessage::noteOn (channel, note, (juce::uint8) kPreviewVelocity));
    chordPreview.heldPreviewNotes.push_back (note);
    // Pushed together with the note, which keeps the two lists parallel for every later release.
    chordPreview.heldPreviewChannels.push_back (channel);
}

int RollStampTool::chordPreviewRow (bool followMouse) const
{
    const auto top = (float) roll.viewModel.headerHeight;
    // Halfway between the header and the bottom edge: a header of 40 in a roll 640 high gives y =
    // 340.
    const auto middle = ((float) roll.viewModel.headerHeight + (float) roll.getHeight()) / 2.0f;
    auto y = stampHoverPosition.y;

    if (y < top || y < 0.0f)
    {
        // A hover position above the grid is no use as a row. Key presses then ask for the live
        // mouse, the ghost for the middle row; a mouse outside the roll's height ends at the
        // middle too.
        y = followMouse ? roll.getMouseXYRelative().toFloat().y : middle;

        if (y < top || y < 0.0f || y > (float) roll.getHeight())
            y = middle;
    }

    return RollCoordinateSteps { roll }.yToPitch (y);
}

int RollStampTool::soundPlainChord (int root, const std::vector<int>& intervals, int bass, bool withExpression)
{
    // Channels are handed out downward from 15, one a note, so each note can bend by itself. From
    // the 14th note on they share channel 2.
    int channel = kArpChannel;

    for (const auto interval : intervals)
    {
        sendChordPreviewNote (RollSnapSteps { roll }.snapPitchToScale (juce::jlimit (0, 127, root + interval)), channel, withExpression);
        channel = std::max (channel - 1, kFirstMemberChannel);
    }

    if (bass >= 0)
    {
        // The loop has already stepped past the last note, and this steps once more: a triad uses
        // 15, 14 and 13, leaves `channel` at 12, and the bass goes to 11.
        const auto bassChannel = std::max (channel - 1, kFirstMemberChannel);
        sendChordPreviewNote (bass, bassChannel, withExpression);
        chordPreview.bassNote = bass;
        chordPreview.bassChannel = bassChannel;
    }

    return kChordTickMs;
}

bool RollStampTool::soundHeldChord (int row, bool withExpression)
{
    if (roll.processor == nullptr || row < 0 || row > 127)
        return false;

    auto& preview = chordPreview;
    // Stored before takeBass can raise `row` by an octave, because revoiceChordPreview compares it
    // with the row under the mouse.
    preview.previewRow = row;

    const auto intervals = chordApplyInversion (getCurrentChordIntervals(), stampInversion);
    const int bass = takeBass (roll, stampBassMode, intervals, row);

    int tickMs = kChordTickMs;

    // A single interval has nothing to step through and sounds as a plain chord even with the
    // arpeggio on.
    if (stampArpEnabled && intervals.size() > 1)
    {
        auto& notes = preview.arpNotes;
        notes.clear();

        // The bass goes in first, so reversing the order moves it to the end.
        if (bass >= 0 && stampArpIncludeBass)
            notes.push_back (bass);

        for (const auto interval : intervals)
            notes.push_back (RollSnapSteps { roll }.snapPitchToScale (juce::jlimit (0, 127, row + interval)));

        if (stampArpDirection == orderReversed)
            std::reverse (notes.begin(), notes.end());
        else if (stampArpDirection == orderUpAndDown)
            for (auto i = (int) notes.size() - 2; i >= 1; --i)
                notes.push_back (notes[(size_t) i]);

        preview.arpStep = 0;
        preview.arpRunning = true;
        // The first note sounds right now, so the next step is due one full step length later.
        preview.arpLastStepMs = chordPreviewNowMs();
        preview.arpNote = preview.arpChannel = -1;
        // Drops the ghost's schedule, which would otherwise belong to a chord that is no longer
        // being followed.
        preview.arpSchedule.clear();
        preview.arpScheduleIndex = -1;

        if (! notes.empty())
        {
            const auto index = stampArpDirection == orderRandom ? juce::Random::getSystemRandom().nextInt ((int) notes.size()) : 0;
            sendChordPreviewNote (notes[(size_t) index], kArpChannel, withExpression);
            preview.arpNote = notes[(size_t) index];
            preview.arpChannel = kArpChannel;
        }

        if (bass >= 0 && ! stampArpIncludeBass)
        {
            // This bass sounds on under the steps. It is also noted in the bass fields, from which
            // each step puts it back into the held lists.
            sendChordPreviewNote (bass, kArpBassChannel, withExpression);
            preview.bassNote = bass;
            preview.bassChannel = kArpBassChannel;
        }

        tickMs = kArpTickMs;
    }
    else
    {
        tickMs = soundPlainChord (row, intervals, bass, withExpression);
    }

    preview.chordHeld = true;
    // Restarts the roll's timer at the period this kind of chord needs, since the tick is what
    // steps and releases it.
    roll.startTimer (tickMs);
    return true;
}

//==================================================================================================
bool RollStampTool::stampSpaceKeyPressed (bool shiftDown)
{
    auto& preview = chordPreview;

    if (shiftDown)
    {
        // Key repeats while the chord is held land here and must not start it again.
        if (preview.chordHeld)
            return true;

        if (preview.previewArmed || ! preview.heldPreviewNotes.empty())
        {
            // Has to come before the new chord, which overwrites the arpeggio and bass fields that
            // name the old notes.
            releaseChordPreview (previewArpPart | previewSchedulePart | previewBassPart | previewSilenceAll);
            preview.previewArmed = preview.chordHeld = false;
        }

        // Shift+Space sounds each note as a bend centre and its note-on; a held Space, decided by
        // the tick, sends the expression defaults between them.
        soundHeldChord (chordPreviewRow (true), false);
        return true;
    }

    // Key repeats during an undecided or sounding hold are ignored; otherwise they would reach the
    // toggle below and disarm the preview.
    if (preview.chordHeld || preview.spaceHoldPending)
        return true;

    const auto now = chordPreviewNowMs();
    // After a press at 1000 ms, one at 1150 is ignored and one at 1200 counts.
    if (now - preview.lastSpaceMs < kSpaceRepeatMs)
        return true;

    preview.lastSpaceMs = now;

    if (! preview.previewArmed && preview.heldPreviewNotes.empty())
    {
        // At this point the press may still be a tap or a hold, so both flags are set and the tick
        // decides between them.
        preview.previewArmed = preview.spaceHoldPending = true;
        preview.spaceDownMs = now;
        roll.startTimer (kChordTickMs);
    }
    else
    {
        // A second press ends the preview: the notes are released first, then the flags that kept
        // it alive are cleared.
        releaseChordPreview (previewBassPart | previewSilenceAll);
        preview.previewArmed = preview.chordHeld = preview.spaceHoldPending = false;
    }

    // Reached only by a plain Space that armed or disarmed the preview; ignored presses and
    // Shift+Space answer true.
    return false;
}

//==================================================================================================
void RollStampTool::chordPreviewStep (std::int64_t now, bool spaceDown)
{
    // The processor must exist. The order below matters: the hold is decided first, then the key's
    // release, the arpeggio and the ghost, and the clean-up comes last because it judges the flags
    // the earlier steps leave.
    auto& p = *roll.processor;
    auto& preview = chordPreview;

    // A tap arms the ghost; a hold sounds the chord here and now, stopping the sketch's own playback.
    if (preview.spaceHoldPending && ! spaceDown)
    {
        // previewArmed stays set, which is what makes a tap arm the ghost.
        preview.spaceHoldPending = false;
    }
    else if (preview.spaceHoldPending && now - preview.spaceDownMs > kSpaceHoldMs)
    {
        // Disarming keeps ghostPreviewStep from sounding the same chord a second time later in
        // this tick. With Space down at 1000 ms the hold begins at the first tick after 1300.
        preview.spaceHoldPending = preview.previewArmed = preview.previewSounding = false;
        // A ghost chord may have begun to sound while the hold was undecided; its notes go before
        // the held chord starts.
        releaseChordPreview (0);

        if (p.internalPlaying.load (std::memory_order_acquire))
        {
            // Cleared here as well as requested, so the remaining steps of this tick already read
            // the sketch as stopped.
            p.internalPlaying.store (false, std::memory_order_release);
            p.stopRequested.store (true, std::memory_order_release);
        }

        soundHeldChord (chordPreviewRow (true));
    }

    if (preview.chordHeld && ! spaceDown)
    {
        releaseChordPreview (previewArpPart | previewSchedulePart | previewBassPart | previewSilenceAll);
        preview.chordHeld = false;
    }

    if (preview.arpRunning && preview.chordHeld && ! preview.arpNotes.empty())
    {
        const double bpm = p.getOwnPlayHead().tempo.load (std::memory_order_acquire);
        const auto stepMs = (std::int64_t) RollCoreSteps::arpeggioStepMs (stampArpRate, stampArpMode, bpm);

        if (now - preview.arpLastStepMs >= stepMs)
        {
            // Counts from now and not from the due time, so a late tick causes one step and not a
            // burst of missed ones.
            preview.arpLastStepMs = now;

            if (preview.arpNote >= 0 && preview.arpChannel >= 0)
            {
                noteOffAndCentre (p, preview.arpNote, preview.arpChannel, false);
                // The step just ended must not be released again later. The lists are rebuilt from
                // the bass alone, which is still sounding.
                preview.heldPreviewNotes.clear();
                preview.heldPreviewChannels.clear();
                if (preview.bassNote >= 0 && preview.bassChannel >= 0)
                {
                    preview.heldPreviewNotes.push_back (preview.bassNote);
                    preview.heldPreviewChannels.push_back (preview.bassChannel);
                }
            }

            ++preview.arpStep;
            const auto n = (int) preview.arpNotes.size();
            // arpStep keeps counting and the remainder wraps it: with four notes, step 4 is the
            // first note again. The check for an empty list above keeps `n` from being zero.
            const int note = stampArpDirection == orderRandom ? preview.arpNotes[(size_t) juce::Random::getSystemRandom().nextInt (n)]
                                                              : preview.arpNotes[(size_t) (preview.arpStep % n)];
            sendChordPreviewNote (note, kArpChannel);
            preview.arpNote = note;
            preview.arpChannel = kArpChannel;
        }
    }

    ghostPreviewStep();

    // Notes in the held lists live only as long as one of these flags is set; a new kind of
    // preview needs a flag here or it is silenced on the next tick.
    const bool keepsSounding = preview.chordHeld || preview.previewArmed || preview.previewSounding || preview.arpRunning;
    if (! preview.heldPreviewNotes.empty() && ! keepsSounding)
        releaseChordPreview (previewBassPart);

    // Leaving the Stamp tool ends the preview even with Space still down, so no chord sounds on
    // under another tool.
    if (roll.tool != PianoRollTool::stamp && (! preview.heldPreviewNotes.empty() || preview.chordHeld || preview.previewArmed))
    {
        releaseChordPreview (previewArpPart | previewSchedulePart | previewBassPart);
        preview.previewArmed = preview.previewSounding = preview.chordHeld = false;
    }
}

void RollStampTool::ghostPreviewStep()
{
    auto& p = *roll.processor;
    auto& preview = chordPreview;
    const bool ownPlayback = p.internalPlaying.load (std::memory_order_acquire);
    const bool playing = roll.isPlaying.load (std::memory_order_acquire) || ownPlayback || p.hostPlaying.load (std::memory_order_acquire);

    if (! preview.previewArmed || ! playing)
        return;

    // The sketch's own playback has its own position; otherwise the roll's play head is followed.
    const double m = ownPlayback ? p.internalPosition.load (std::memory_order_acquire) : roll.playheadBeat.load (std::memory_order_acquire);
    const double start = std::max (RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (stampHoverPosition.x), false), 0.0);
    const double end = start + stampDefaultLength;
    // The end is excluded: a ghost at beat 4 of length 2 sounds from 4 up to, but not at, 6.
    const bool inside = start <= m && m < end;
    const auto intervals = chordApplyInversion (getCurrentChordIntervals(), stampInversion);

    if (stampArpEnabled && intervals.size() > 1)
    {
        auto& schedule = preview.arpSchedule;

        // A schedule left while nothing sounds was built for an earlier position, so it is built
        // anew.
        if (! schedule.empty() && ! preview.previewSounding)
            schedule.clear();

        if (schedule.empty())
        {
            // Built once and kept while the play head is inside the ghost. Outside, it is built
            // and dropped again in the same tick, so it matches the ghost's current place when the
            // play head enters.
            const auto root = chordPreviewRow (false);
            preview.previewRow = root;
            std::vector<int> kinds;
            const auto notes = buildStampChordNotes (root, start, stampDefaultLength, &kinds);

            // The arpeggio's steps first; a bass the arpeggio leaves out sounds under the whole ghost.
            for (size_t i = 0; i < notes.size(); ++i)
                if (kinds[i] != kGhostBassKind)
                    schedule.push_back ({ notes[i].noteNumber, notes[i].startBeat, notes[i].startBeat + notes[i].lengthBeats });

            for (size_t i = 0; i < notes.size(); ++i)
                if (kinds[i] == kGhostBassKind)
                    schedule.push_back ({ notes[i].noteNumber, start, end });

            preview.previewSounding = true;
        }

        // The first entry whose span holds the position wins, and -1 means none does. With spans 4
        // to 4.5 and 4.5 to 5, beat 4.5 picks the second.
        int index = -1;
        for (size_t i = 0; i < schedule.size(); ++i)
            if (schedule[i].start <= m && m < schedule[i].end)
            {
                index = (int) i;
                break;
            }

        // Messages go out only when the entry changes; further ticks within one step send nothing.
        if (index != preview.arpScheduleIndex)
        {
            if (preview.arpScheduleIndex >= 0 && preview.arpScheduleChannel >= 0
                && (size_t) preview.arpScheduleIndex < schedule.size())
            {
                const auto old = schedule[(size_t) preview.arpScheduleIndex].note;
                // The old note ends before the next begins, since both use the arpeggio channel
                // and a later bend centre would reach the new note.
                noteOffAndCentre (p, old, preview.arpScheduleChannel);
                forgetHeldNote (preview, old);
            }

            if (index < 0)
            {
                preview.arpScheduleChannel = -1;
            }
            else
            {
                sendChordPreviewNote (schedule[(size_t) index].note, kArpChannel);
                preview.arpScheduleChannel = kArpChannel;
            }

            preview.arpScheduleIndex = index;
        }

        if (! inside && preview.previewSounding)
        {
            if (index >= 0 && preview.arpScheduleChannel >= 0)
                noteOffAndCentre (p, schedule[(size_t) index].note, preview.arpScheduleChannel, false);

            preview.heldPreviewNotes.clear();
            preview.heldPreviewChannels.clear();
            schedule.clear();
            preview.arpScheduleIndex = preview.arpScheduleChannel = -1;
            preview.previewSounding = false;
        }
        return;
    }

    // previewSounding makes the chord sound once on entry, not on every tick inside the ghost.
    if (inside && ! preview.previewSounding)
    {
        auto root = chordPreviewRow (false);
        preview.previewRow = root;
        int bass = -1;

        if (stampBassMode && intervals.size() > 1)
        {
            bass = RollSnapSteps { roll }.snapPitchToScale (juce::jlimit (0, 127, root));
            root += 12;
        }

        soundPlainChord (root, intervals, bass);
        preview.previewSounding = true;
    }
    else if (! inside && preview.previewSounding)
    {
        // The held lists are enough here, because soundPlainChord records the bass in them too.
        // Clearing the flag lets the chord sound again when a loop brings the play head back.
        releaseChordPreview (0);
        preview.previewSounding = false;
    }
}

void RollStampTool::revoiceChordPreview (int row, bool evenOnSameRow)
{
    auto& preview = chordPreview;

    // Only a chord that is already sounding is moved. evenOnSameRow is for a caller that needs the
    // chord sounded anew although the row is unchanged.
    if (roll.processor == nullptr || preview.heldPreviewNotes.empty() || preview.previewRow < 0 || row < 0 || row > 127
        || (row == preview.previewRow && ! evenOnSameRow))
        return;

    for (size_t j = 0; j < preview.heldPreviewNotes.size(); ++j)
    {
        const int channel = j < preview.heldPreviewChannels.size() ? preview.heldPreviewChannels[j] : kUnassignedChannel;
        roll.processor->queuePreviewMidi (juce::MidiMessage::noteOff (channel, preview.heldPreviewNotes[j], (juce::uint8) 0));
        roll.processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
    }

    preview.heldPreviewNotes.clear();
    preview.heldPreviewChannels.clear();
    // As in soundHeldChord, this must precede takeBass, which raises `row`.
    preview.previewRow = row;

    const auto intervals = chordApplyInversion (getCurrentChordIntervals(), stampInversion);
    const int bass = takeBass (roll, stampBassMode, intervals, row);

    // Channels are handed out upward here: a triad uses 2, 3 and 4 and its bass 5. Past the 14th
    // note they share channel 15.
    int channel = kFirstMemberChannel;

    for (const auto interval : intervals)
    {
        sendChordPreviewNote (RollSnapSteps { roll }.snapPitchToScale (juce::jlimit (0, 127, row + interval)), channel);
        channel = std::min (channel + 1, kLastMemberChannel);
    }

    if (bass >= 0)
    {
        sendChordPreviewNote (bass, channel);
        preview.bassNote = bass;
        preview.bassChannel = channel;
    }

    roll.repaint();
}
