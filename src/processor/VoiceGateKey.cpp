/*
 * Turns note events into a held flag and a toggled flag, from which isGateOpen() picks by mode.
 * The block's MIDI and the settings meet only in atomics, so neither side waits for a lock.
 */
#include "processor/VoiceGateKey.h"

void VoiceGateKey::observe (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        const bool noteOn = message.isNoteOn();   // velocity above 0
        const bool noteOff = message.isNoteOff (true);

        if (tuneBindLearn.load (std::memory_order_acquire))
        {
            if (noteOn)
            {
                tuneBindNote.store (message.getNoteNumber(), std::memory_order_release);
                tuneBindLearn.store (false, std::memory_order_release);
            }
            // While learning, every event stops here, so the press that binds the key does not
            // also open the gate or flip the toggle.
            continue;
        }

        const int key = tuneBindNote.load (std::memory_order_acquire);
        if (key < 0 || ! (noteOn || noteOff) || message.getNoteNumber() != key)
            continue;

        if (noteOn)
        {
            // Both flags are kept up in either mode, so a mode change needs no replay of earlier
            // presses.
            tuneBindKeyDown.store (true, std::memory_order_release);
            tuneBindKeyLatched.store (! tuneBindKeyLatched.load (std::memory_order_acquire), std::memory_order_release);
        }
        else
        {
            tuneBindKeyDown.store (false, std::memory_order_release);
        }
    }
}

void VoiceGateKey::setLearning (bool shouldLearn) noexcept
{
    // Arming keeps the old key until a new note-on replaces it; only cancelling unbinds.
    if (! shouldLearn)
        tuneBindNote.store (kNoNote, std::memory_order_release);
    tuneBindLearn.store (shouldLearn, std::memory_order_release);
}

bool VoiceGateKey::isGateOpen() const noexcept
{
    return tuneBindToggle.load (std::memory_order_acquire) == modeToggle ? tuneBindKeyLatched.load (std::memory_order_acquire)
                                                               : tuneBindKeyDown.load (std::memory_order_acquire);
}
