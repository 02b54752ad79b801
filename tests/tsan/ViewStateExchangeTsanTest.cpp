// Thread test of the view-state hand-over: the editor's tick replaces the saved lists while a host
// saves from another thread and a project load replaces them from a third.
#include "processor/ViewStateExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (ViewStateExchangeTsan, ASaveNeverSeesAListInTheMiddleOfItsReplacement)
{
    ViewStateExchange exchange;
    std::vector<int> savedDesigns;   // every list written is n copies of n
    constexpr int kTicks = 4000, kMinSaves = 100;
    std::atomic<bool> done { false }, loading { true };
    std::atomic<int> torn { 0 }, saves { 0 };

    std::thread host ([&]
    {
        while (! done.load (std::memory_order_acquire))
        {
            const auto lock = exchange.lock();
            for (const int value : savedDesigns)
                if (value != (int) savedDesigns.size())
                    torn.fetch_add (1, std::memory_order_relaxed);
            saves.fetch_add (1, std::memory_order_relaxed);
        }
    });

    std::thread projectLoad ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            exchange.beginRestore();
            {
                const auto lock = exchange.lock();
                savedDesigns.assign (3, 3);
            }
            exchange.endRestore();
        }
        loading.store (false);
    });

    // The tick goes on until the other two have overlapped it, however the threads are scheduled.
    // While the load runs, a restore may stand between every take and write-back of the tick, so
    // writes then are a matter of scheduling.
    int written = 0, tick = 0;
    const auto runTick = [&]
    {
        exchange.takeRestorePending();
        const bool wrote = exchange.writeBack ([&] { savedDesigns.assign ((size_t) (tick % 7 + 1), tick % 7 + 1); });
        written += wrote ? 1 : 0;
        ++tick;
        return wrote;
    };

    while (tick < kTicks || saves.load() < kMinSaves || loading.load())
        runTick();

    projectLoad.join();

    // With the load over, the restore it left pending is taken by the next tick and every tick
    // writes from then on; they go on, every one writing, while the host saves a while longer.
    int ticksAfterLoad = 0, refusedAfterLoad = 0;
    for (const int savesAtLoadEnd = saves.load(); ticksAfterLoad < kTicks || saves.load() < savesAtLoadEnd + kMinSaves; ++ticksAfterLoad)
        refusedAfterLoad += runTick() ? 0 : 1;

    done.store (true, std::memory_order_release);
    host.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (refusedAfterLoad, 0) << "a tick after the last restore kept its values back";
    EXPECT_GT (written, 0);
    EXPECT_GE (saves.load(), kMinSaves);
}
