// The view-state handshake between the editor's tick, the state writer and the state reader.
#include "processor/ViewStateExchange.h"

void ViewStateExchange::beginRestore()
{
    const std::lock_guard<std::mutex> guard (mutex);
    restoring = true;
}

void ViewStateExchange::endRestore()
{
    const std::lock_guard<std::mutex> guard (mutex);
    restoring = false;
    viewRestorePending.store (true, std::memory_order_release);
}
