// The MIDI key that gates the voice: the voice settings arm a learn or pick hold or toggle mode,
// the audio thread watches the block's input MIDI and keeps the held and toggled flags.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

struct VoiceGateKey
{
    static constexpr int kNoNote = -1;
    enum Mode { modeHold = 0, modeToggle = 1 };

    /** Audio thread: while learning, the first note-on (velocity above 0) becomes the key and ends
        the learn. Otherwise a note-on of the key sets held and flips toggled, and its note-off (or
        a note-on with velocity 0) clears held. The events stay in the MIDI. */
    void observe (const juce::MidiBuffer& midi) noexcept;

    /** Voice settings: arms a learn, or cancels it and forgets the key. */
    void setLearning (bool shouldLearn) noexcept;

    /** The state the voice settings read: held in hold mode, toggled in toggle mode. */
    bool isGateOpen() const noexcept;

    std::atomic<int> tuneBindNote { kNoNote };         // the bound key
    std::atomic<bool> tuneBindLearn { false };         // the next note-on becomes the key
    std::atomic<int> tuneBindToggle { modeHold };      // Mode
    std::atomic<bool> tuneBindKeyDown { false };       // the key is held
    std::atomic<bool> tuneBindKeyLatched { false };    // flipped by each press, for toggle mode
};
