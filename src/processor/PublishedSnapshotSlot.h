// One kind of immutable, versioned snapshot handed from the message thread to the audio thread.
//
// The message thread builds a new snapshot, retires the current owner, swaps the raw pointer in and
// frees every retired snapshot except the one the audio thread has announced in its in-use slot.
// The audio thread announces the current pointer in the in-use slot and re-reads the current
// pointer until both agree; from then on the snapshot stays owned until it clears the slot.
// The swap, the announcement and the reclaim check are sequentially consistent, so either the
// reclaim sees the announcement or the audio thread sees the new pointer and announces that one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

template <typename Snapshot>
class PublishedSnapshotSlot
{
public:
    PublishedSnapshotSlot() = default;
    /** The owner makes sure that the audio thread no longer reads. */
    ~PublishedSnapshotSlot() = default;

    PublishedSnapshotSlot (const PublishedSnapshotSlot&) = delete;
    PublishedSnapshotSlot& operator= (const PublishedSnapshotSlot&) = delete;

    // ---------------------------------------------------------------- message thread
    /** The version that the next snapshot carries (the first is 1). */
    std::uint64_t advanceVersion() noexcept { return ++versionCounter; }
    std::uint64_t getVersion() const noexcept { return versionCounter; }

    /** Makes `snapshot` current, retires the previous one and frees what the audio thread let go. */
    void publish (std::shared_ptr<const Snapshot> snapshot)
    {
        if (currentOwner != nullptr)
            retired.push_back (std::move (currentOwner));

        currentOwner = std::move (snapshot);
        current.exchange (currentOwner.get(), std::memory_order_seq_cst);
        releaseRetired();
    }

    /** Frees every retired snapshot except the one announced as in use, which keeps its place. */
    void releaseRetired()
    {
        const Snapshot* const held = inUse.load (std::memory_order_seq_cst);
        std::vector<std::shared_ptr<const Snapshot>> kept;
        for (auto& owner : retired)
            if (owner.get() == held)
                kept.push_back (std::move (owner));
        retired.swap (kept);
    }

    bool hasRetired() const noexcept { return ! retired.empty(); }
    std::size_t getRetiredCount() const noexcept { return retired.size(); }

    // ---------------------------------------------------------------- audio thread (single reader)
    /** Announces and returns the current snapshot (null before the first publish). Lock-free. */
    const Snapshot* take() noexcept
    {
        const Snapshot* snapshot = nullptr;
        do
        {
            snapshot = current.load (std::memory_order_seq_cst);
            inUse.exchange (snapshot, std::memory_order_seq_cst);
        }
        while (current.load (std::memory_order_seq_cst) != snapshot);

        return snapshot;
    }

    /** Clears the announcement; the snapshot may be freed by the next publish or release pass. */
    void release() noexcept { inUse.store (nullptr, std::memory_order_release); }

    // ---------------------------------------------------------------- any thread (inspection)
    const Snapshot* getCurrent() const noexcept { return current.load (std::memory_order_acquire); }
    const Snapshot* getInUse() const noexcept { return inUse.load (std::memory_order_acquire); }

private:
    std::shared_ptr<const Snapshot> currentOwner;                  // message thread
    std::vector<std::shared_ptr<const Snapshot>> retired;          // message thread
    std::atomic<const Snapshot*> current { nullptr };
    std::atomic<const Snapshot*> inUse { nullptr };
    std::uint64_t versionCounter = 0;                              // message thread
};
