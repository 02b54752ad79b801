// The handshake around the roll's view, tool and design settings that the processor keeps for the
// plug-in state. Three parties touch those fields: the editor's tick copies the roll's values in
// (message thread), the state writer reads them for a save (whatever thread the host saves from),
// and the state reader replaces them (a project or sketch load). The fields include lists and maps
// that are replaced whole, so a save running while the tick writes could read a list in the middle
// of its replacement; every write and every save holds this lock.
//
// A restore also tells the editor to push the restored values into the roll. Until the editor has
// taken that news, its copy-back is skipped: otherwise the roll's old values would overwrite what
// was just loaded.
#pragma once

#include <atomic>
#include <mutex>

class ViewStateExchange
{
public:
    using Lock = std::unique_lock<std::mutex>;

    /** Held while the view fields are read (a save, or the editor pushing them into the roll). */
    Lock lock() const { return Lock (mutex); }

    /** The state reader, before it writes the fields: the editor's copy-back stops from here. */
    void beginRestore();
    /** The state reader, after it wrote the fields: the editor pushes them into the roll next. */
    void endRestore();

    /** The state reader, before a restore: whether it keeps the instance's notes side, groove
        included (a sketch opened for its sound alone). The groove's unsaved settings then stay
        with the editor; any other restore loads a groove, which starts from their defaults. */
    void setKeepsLiveGroove (bool keeps) noexcept { liveGrooveKept.store (keeps, std::memory_order_release); }
    bool keepsLiveGroove() const noexcept { return liveGrooveKept.load (std::memory_order_acquire); }

    /** The editor: true once after each finished restore. */
    bool takeRestorePending() noexcept { return viewRestorePending.exchange (false, std::memory_order_acq_rel); }
    bool isRestorePending() const noexcept { return viewRestorePending.load (std::memory_order_acquire); }

    /** The editor's copy-back: runs `write` under the lock, unless a restore is running or its
        values have not reached the roll yet. Returns whether it ran. */
    template <typename Write>
    bool writeBack (Write&& write)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (restoring || viewRestorePending.load (std::memory_order_acquire))
            return false;

        write();
        return true;
    }

private:
    mutable std::mutex mutex;
    bool restoring = false;                 // under mutex
    std::atomic<bool> viewRestorePending { false };
    std::atomic<bool> liveGrooveKept { false };
};
