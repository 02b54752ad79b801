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
    int written = 0;
    for (int tick = 0; tick < kTicks || saves.load() < kMinSaves || loading.load(); ++tick)
    {
        exchange.takeRestorePending();
        if (exchange.writeBack ([&] { savedDesigns.assign ((size_t) (tick % 7 + 1), tick % 7 + 1); }))
            ++written;
    }

    projectLoad.join();
    done.store (true, std::memory_order_release);
    host.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (written, 0);
    EXPECT_GE (saves.load(), kMinSaves);
}
