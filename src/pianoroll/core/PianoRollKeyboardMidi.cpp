// Core: the computer keyboard as a MIDI keyboard. Two rows of keys play notes from the chosen
// octave; the framework only reports that the key state changed, so releases are found by asking
// which held keys are still down. Losing focus silences whatever the keyboard and previews started.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/RollCoreSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/stamps/CustomChord.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int kPitchWheelMode = 1;
constexpr int kPitchWheelCentre = 8192;
constexpr int kPreviewChannel = 16;
constexpr double kMinRecordedBeats = 1.0 / 32.0;
constexpr double kMaxRecordedBeats = 64.0;
constexpr int kKeyboardVelocity = 100;
constexpr int kLowerRowFirstSemitone = 0, kUpperRowFirstSemitone = 12;

struct KeyRows
{
    const char* lower;
    const char* upper;
};

// Each row in semitone order from its first semitone.
constexpr KeyRows kQwerty { "ZSXDCVGBHNJM,L.;/", "Q2W3ER5T6Y7UI9O0P" };
constexpr KeyRows kAzerty { "WSXDCVGBHNJ,;L:M!", "A2Z3ER5T6Y7UI9O0P" };
constexpr KeyRows kQwertz { "YSXDCVGBHNJM,L.;/", "Q2W3ER5T6Z7UI9O0P" };

// Losing focus queues, at most: the largest chord preview with its bass released (note-off and
// bend centre a note), the bass once more, the silence of channels 2..15, the audition's note-off
// and a note-off for every key of both rows. Both rings take their whole share, so every held note
// is stopped.
constexpr int kMostHeldKeys = (int) std::char_traits<char>::length (kQwerty.lower) + (int) std::char_traits<char>::length (kQwerty.upper);
constexpr int kSilencedMemberChannels = 14;
static_assert (2 * (kMaxCustomChordIntervals + 1) + 2 + 2 * kSilencedMemberChannels + 1 + kMostHeldKeys <= GlimmerodeAudioProcessor::kPreviewRingSlots - 1,
               "the preview ring must hold everything losing focus sends");
static_assert (kMostHeldKeys <= GlimmerodeAudioProcessor::kKeyboardRingSlots - 1, "the keyboard ring must hold every held key's note-off");

int semitoneIn (const char* row, int keyCode)
{
    for (int i = 0; row[i] != 0; ++i)
        if ((int) (unsigned char) row[i] == keyCode)
            return i;
    return -1;
}
} // namespace

int RollCoreSteps::computerKeyToMidiNote (int keyCode) const
{
    const int layout = UserSettings::instance().keyboardLayout;
    const auto& rows = layout == 1 ? kAzerty : layout == 2 ? kQwertz : kQwerty;

    if (const int s = semitoneIn (rows.lower, keyCode); s >= 0)
        return roll.quickSettings.keyboardOctave * 12 + kLowerRowFirstSemitone + s;
    if (const int s = semitoneIn (rows.upper, keyCode); s >= 0)
        return roll.quickSettings.keyboardOctave * 12 + kUpperRowFirstSemitone + s;
    return -1;
}

void RollCoreSteps::sendKeyboardMidi (const juce::MidiMessage& message)
{
    if (roll.processor == nullptr)
        return;

    if (roll.processor->midiOutputMode.load (std::memory_order_acquire) != kPitchWheelMode)
    {
        roll.processor->queuePreviewMidi (message);
        return;
    }

    // In Pitch Wheel mode the keys play like MIDI from the host: notes only.
    if ((message.isNoteOn() && message.getVelocity() > 0) || message.isNoteOff())
        roll.processor->queueKeyboardInputMidi (message);
}

bool PianoRollEditor::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown || ! keyboardState->keyboardMidiEnabled || processor == nullptr || keyboardState->heldKeyNotes.empty())
        return false;

    const int defaultChannel = RollCoreSteps { *this }.defaultKeyboardChannel();
    // The transport mirror follows the host's playhead while the host plays; the processor's own
    // position stands still then, so notes timed from it would all land on one stale beat.
    const double position = playheadBeat.load (std::memory_order_acquire);
    std::vector<int> released;

    for (const auto& [keyCode, note] : keyboardState->heldKeyNotes)
    {
        const bool down = tickClocks.isKeyDown ? tickClocks.isKeyDown (keyCode) : juce::KeyPress::isKeyCurrentlyDown (keyCode);
        if (down)
            continue;

        const auto channelIt = keyboardState->heldKeyChannels.find (keyCode);
        const int channel = channelIt != keyboardState->heldKeyChannels.end() ? channelIt->second : defaultChannel;
        RollCoreSteps { *this }.sendKeyboardMidi (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
        RollCoreSteps { *this }.sendKeyboardMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));

        if (const auto start = keyboardState->heldKeyStartBeats.find (keyCode); start != keyboardState->heldKeyStartBeats.end())
        {
            const double length = std::max (position - start->second, kMinRecordedBeats);
            if (length > 0.0 && length < kMaxRecordedBeats && processor->midiRecorder.midiRecordEnabled.load (std::memory_order_acquire))
            {
                NoteData recorded;
                recorded.noteNumber = note;
                recorded.startBeat = start->second;
                recorded.lengthBeats = length;
                recorded.velocity = kKeyboardVelocity;
                processor->pushRecordedNote (recorded);
            }
            keyboardState->heldKeyStartBeats.erase (start);
        }

        released.push_back (keyCode);
    }

    for (const int keyCode : released)
    {
        keyboardState->heldKeyNotes.erase (keyCode);
        keyboardState->heldKeyChannels.erase (keyCode);
    }

    if (released.empty())
        return false;

    repaint();
    return true;
}

void PianoRollEditor::focusLost (FocusChangeType)
{
    stamp->releaseChordPreview (RollStampTool::previewBassPart | RollStampTool::previewSilenceAll);
    stamp->chordPreview.chordHeld = stamp->chordPreview.previewSounding = stamp->chordPreview.arpRunning = false;
    stamp->chordPreview.arpNote = stamp->chordPreview.arpChannel = -1;
    // The ghost's timed arpeggio sounds through the held notes just released: forget where it was.
    stamp->chordPreview.arpSchedule.clear();
    stamp->chordPreview.arpScheduleIndex = stamp->chordPreview.arpScheduleChannel = -1;

    if (processor == nullptr)
        return;

    if (gesture->auditionNote >= 0)
    {
        processor->queuePreviewMidi (juce::MidiMessage::noteOff (kPreviewChannel, gesture->auditionNote, (juce::uint8) 0));
        gesture->auditionNote = -1;
    }

    // The key column lights the held keys: released here, their rows go dark now.
    const bool keysWereLit = ! keyboardState->heldKeyNotes.empty();
    RollCoreSteps { *this }.releaseHeldKeys();
    if (keysWereLit)
        repaint();
}

int RollCoreSteps::defaultKeyboardChannel() const noexcept
{
    return roll.processor != nullptr && roll.processor->midiOutputMode.load (std::memory_order_acquire) == kPitchWheelMode ? 1 : kPreviewChannel;
}

void RollCoreSteps::releaseHeldKeys()
{
    for (const auto& [keyCode, note] : roll.keyboardState->heldKeyNotes)
    {
        const auto channel = roll.keyboardState->heldKeyChannels.find (keyCode);
        sendKeyboardMidi (juce::MidiMessage::noteOff (channel != roll.keyboardState->heldKeyChannels.end() ? channel->second : defaultKeyboardChannel(), note, (juce::uint8) 0));
    }

    roll.keyboardState->heldKeyNotes.clear();
    roll.keyboardState->heldKeyChannels.clear();
    roll.keyboardState->heldKeyStartBeats.clear();
}
