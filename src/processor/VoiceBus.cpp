#include "processor/VoiceBus.h"

#include <cstring>
#include <random>

namespace
{
    const char* const kAreaNamePrefix = "GlimmerodeVoiceBus_";

    std::int64_t drawReaderId()
    {
        std::uint64_t id = 0;
        try
        {
            std::random_device device;
            id = (static_cast<std::uint64_t> (device()) << 32) ^ static_cast<std::uint64_t> (device());
        }
        catch (...)
        {
            id = static_cast<std::uint64_t> (juce::Random::getSystemRandom().nextInt64());
        }
        // The lowest bit set keeps the id odd and never 0, so 0 in the area always means "no reader".
        return static_cast<std::int64_t> (id | 1u);
    }

    // The area is shared with another process; whole-word atomics on it are lock-free and address-free.
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "voice bus needs lock-free 32-bit atomics");

    std::atomic<std::uint32_t>& wordAt (unsigned char* view, std::size_t offset) noexcept
    {
        return *reinterpret_cast<std::atomic<std::uint32_t>*> (view + offset);
    }
}

VoiceBus::VoiceBus() : readerId (drawReaderId()) {}

VoiceBus::~VoiceBus()
{
    close();
}

char VoiceBus::voiceBusLetter (int busIndex) noexcept
{
    return static_cast<char> ('A' + juce::jlimit (0, kNumBuses - 1, busIndex));
}

std::string VoiceBus::areaName (int busIndex)
{
    return std::string (kAreaNamePrefix) + voiceBusLetter (busIndex);
}

bool VoiceBus::open (int busIndex) noexcept
{
    close();

    try
    {
        if (! region.open (areaName (busIndex), kAreaBytes))
            return false;
    }
    catch (...)
    {
        region.close();
        return false;
    }

    auto* view = getView();
    auto& magic = wordAt (view, kMagicOffset);
    const auto found = magic.load (std::memory_order_acquire);

    if (region.wasCreated() || found == 0)
    {
        std::memset (view, 0, kAreaBytes);
        magic.exchange (kMagic, std::memory_order_acq_rel);
    }
    else if (found != kMagic)
    {
        disabled.store (true, std::memory_order_release);
        lastActivitySum = -1;
        lastActivityTimeMs = 0.0;
    }

    openIndex = busIndex;
    return true;
}

void VoiceBus::close() noexcept
{
    region.close();
    openIndex = -1;
}
