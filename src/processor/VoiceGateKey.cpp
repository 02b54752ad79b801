#include "processor/VoiceGateKey.h"

void VoiceGateKey::observe (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        const bool noteOn = message.isNoteOn();   // velocity above 0
        const bool noteOff = message.isNoteOff (true);

        if (learning.load (std::memory_order_acquire))
        {
            if (noteOn)
            {
                note.store (message.getNoteNumber(), std::memory_order_release);
                learning.store (false, std::memory_order_release);
            }
            continue;
        }

        const int key = note.load (std::memory_order_acquire);
        if (key < 0 || ! (noteOn || noteOff) || message.getNoteNumber() != key)
            continue;

        if (noteOn)
        {
            held.store (true, std::memory_order_release);
            toggled.store (! toggled.load (std::memory_order_acquire), std::memory_order_release);
        }
        else
        {
            held.store (false, std::memory_order_release);
        }
    }
}

void VoiceGateKey::setLearning (bool shouldLearn) noexcept
{
    if (! shouldLearn)
        note.store (kNoNote, std::memory_order_release);
    learning.store (shouldLearn, std::memory_order_release);
}

bool VoiceGateKey::isGateOpen() const noexcept
{
    return mode.load (std::memory_order_acquire) == modeToggle ? toggled.load (std::memory_order_acquire)
                                                               : held.load (std::memory_order_acquire);
}
