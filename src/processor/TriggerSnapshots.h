// The immutable snapshots of the trigger cues and modulation routes that the audio thread reads,
// and its holds on them for one block.
#pragma once

#include "processor/PublishedSnapshotSlot.h"
#include "processor/TriggerCue.h"
#include "engine/TriggerModRoute.h"

#include <array>
#include <cstdint>
#include <vector>

/** Immutable once published. Entries beyond `count` hold the default cue. */
struct PublishedTriggerCues
{
    static constexpr int kMaxCues = 8;

    std::uint64_t version = 0;
    std::array<TriggerCueTiming, kMaxCues> cues {};
    std::uint64_t count = 0;
};

/** Immutable once published: full copies of the live routes, curves included. */
struct PublishedTriggerModRoutes
{
    std::uint64_t version = 0;
    std::vector<TriggerModRoute> routes;
};

namespace TriggerSnapshotDefaults
{
    // Built at load time, so that an audio-thread read of an empty hold never runs a guarded
    // first-use initialisation.
    inline const PublishedTriggerCues noCues {};
    inline const std::vector<TriggerModRoute> noRoutes {};
}

/** The audio thread's hold on a published snapshot for one block. Move-only; the destructor
    releases a hold that is still open. */
template <typename Snapshot>
class TriggerSnapshotUse
{
public:
    TriggerSnapshotUse() noexcept = default;
    TriggerSnapshotUse (PublishedSnapshotSlot<Snapshot>& owner) noexcept : slot (&owner), snapshot (owner.take()) {}
    TriggerSnapshotUse (TriggerSnapshotUse&& other) noexcept : slot (other.slot), snapshot (other.snapshot)
    {
        other.slot = nullptr;
        other.snapshot = nullptr;
    }
    TriggerSnapshotUse& operator= (TriggerSnapshotUse&& other) noexcept
    {
        if (this != &other)
        {
            release();
            slot = other.slot;
            snapshot = other.snapshot;
            other.slot = nullptr;
            other.snapshot = nullptr;
        }
        return *this;
    }
    TriggerSnapshotUse (const TriggerSnapshotUse&) = delete;
    TriggerSnapshotUse& operator= (const TriggerSnapshotUse&) = delete;
    ~TriggerSnapshotUse() { release(); }

    bool isHeld() const noexcept { return snapshot != nullptr; }
    const Snapshot* get() const noexcept { return snapshot; }
    std::uint64_t version() const noexcept { return snapshot != nullptr ? snapshot->version : 0; }

    /** Clears the in-use slot and forgets the pointers. */
    void release() noexcept
    {
        if (slot != nullptr)
            slot->release();
        slot = nullptr;
        snapshot = nullptr;
    }

protected:
    PublishedSnapshotSlot<Snapshot>* slot = nullptr;
    const Snapshot* snapshot = nullptr;
};

class TriggerCueSnapshotUse : public TriggerSnapshotUse<PublishedTriggerCues>
{
public:
    using TriggerSnapshotUse::TriggerSnapshotUse;

    /** The entry array; the defaults when nothing is held. */
    const std::array<TriggerCueTiming, PublishedTriggerCues::kMaxCues>& cues() const noexcept
    {
        return snapshot != nullptr ? snapshot->cues : TriggerSnapshotDefaults::noCues.cues;
    }
    int count() const noexcept { return snapshot != nullptr ? (int) snapshot->count : 0; }
};

class TriggerModRouteSnapshotUse : public TriggerSnapshotUse<PublishedTriggerModRoutes>
{
public:
    using TriggerSnapshotUse::TriggerSnapshotUse;

    /** The routes; an empty list when nothing is held. */
    const std::vector<TriggerModRoute>& routes() const noexcept
    {
        return snapshot != nullptr ? snapshot->routes : TriggerSnapshotDefaults::noRoutes;
    }
};
