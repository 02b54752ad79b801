// Finished notes handed from the audio thread (one producer) to the message thread (one consumer).
// Holds kCapacity notes; a full ring drops the newest note while the push counter still counts it,
// so that the editor can notice the loss. Each slot keeps the capacity of its curves, so copying a
// recorded note in allocates only when its curves outgrow what the slot held before.
#pragma once

#include "model/NoteData.h"

#include <array>
#include <cstddef>
#include <atomic>

class RecordedNoteRing
{
public:
    static constexpr int kNumSlots = 256;
    static constexpr int kCapacity = kNumSlots - 1;   // one slot stays empty to tell full from empty
    static constexpr int kReservedPointsPerCurve = 256;

    /** Setup thread: gives every slot's curves room, so that typical notes copy in without allocating. */
    void reserve()
    {
        for (auto& note : slots)
        {
            note.pitchPoints.reserve (kReservedPointsPerCurve);
            note.pressurePoints.reserve (kReservedPointsPerCurve);
            note.slidePoints.reserve (kReservedPointsPerCurve);
            note.panPoints.reserve (kReservedPointsPerCurve);
        }
    }

    /** Producer: false when the ring was full and the note was dropped. */
    bool push (const NoteData& note)
    {
        pushCount.fetch_add (1, std::memory_order_relaxed);
        const int write = writeIndex.load (std::memory_order_relaxed);
        const int next = (write + 1) % kNumSlots;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[(size_t) write] = note;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer: moves the oldest note out; false when empty. */
    bool pop (NoteData& out)
    {
        const int read = readIndex.load (std::memory_order_relaxed);
        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        out = slots[(size_t) read];
        readIndex.store ((read + 1) % kNumSlots, std::memory_order_release);
        return true;
    }

    int getNumWaiting() const noexcept
    {
        return (writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire) + kNumSlots) % kNumSlots;
    }

    /** Every note ever offered, dropped ones included. */
    int getPushCount() const noexcept { return pushCount.load (std::memory_order_relaxed); }

private:
    std::array<NoteData, (size_t) kNumSlots> slots {};
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };
    std::atomic<int> pushCount { 0 };
};
