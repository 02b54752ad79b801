// The trigger keys that are down, by MIDI note, with the value the trigger logic stored for each
// (the cue index). Audio thread only.
#pragma once

#include <array>
#include <cstddef>

class HeldTriggerKeys
{
public:
    static constexpr int kNotHeld = -1;
    static constexpr int kNumKeys = 128;

    HeldTriggerKeys() noexcept { clearHeldTriggerKeys(); }

    void clearHeldTriggerKeys() noexcept
    {
        keys.fill (kNotHeld);
        heldTriggerKeyCount = 0;
    }

    bool anyTriggerKeyHeld() const noexcept { return heldTriggerKeyCount > 0; }
    int getCount() const noexcept { return heldTriggerKeyCount; }

    /** The stored value of a key, kNotHeld when it is not held or outside 0..127. */
    int valueOf (int note) const noexcept { return isKey (note) ? keys[(size_t) note] : kNotHeld; }

    void setHeldTriggerKey (int note, int value) noexcept
    {
        if (! isKey (note))
            return;
        if (keys[(size_t) note] == kNotHeld)
            ++heldTriggerKeyCount;
        keys[(size_t) note] = value;
    }

    bool releaseHeldTriggerKey (int note) noexcept
    {
        if (! isKey (note) || keys[(size_t) note] == kNotHeld)
            return false;
        keys[(size_t) note] = kNotHeld;
        --heldTriggerKeyCount;
        return true;
    }

private:
    static bool isKey (int note) noexcept { return note >= 0 && note < kNumKeys; }

    std::array<int, kNumKeys> keys {};
    int heldTriggerKeyCount = 0;
};
