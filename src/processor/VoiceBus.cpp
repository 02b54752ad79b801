/*
 * Maps a named shared area and drains float samples from its ring into the caller's buffer. open()
 * builds the name, maps the area and judges its magic; from then on available() and read() work
 * from two free-running indexes stored in the area itself, and close() unmaps it. The mapping and
 * openIndex are plain members, so open() and close() must not overlap a read, while the disabled
 * flag and takeover count are atomics that other threads may look at.
 */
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
            // Each draw gives 32 bits, so two fill the high and low halves. random_device may
            // throw where no entropy source can be opened, hence the fallback below.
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
    static_assert (std::atomic<std::int64_t>::is_always_lock_free, "voice bus needs lock-free 64-bit atomics");

    std::atomic<std::uint32_t>& wordAt (unsigned char* view, std::size_t offset) noexcept
    {
        return *reinterpret_cast<std::atomic<std::uint32_t>*> (view + offset);
    }

    std::atomic<std::int64_t>& longAt (unsigned char* view, std::size_t offset) noexcept
    {
        // Needs an 8-byte aligned address: the offsets used here (24, 32 and 48) are multiples of
        // 8, so the view's own alignment decides.
        return *reinterpret_cast<std::atomic<std::int64_t>*> (view + offset);
    }

    const float* ringOf (const unsigned char* view) noexcept
    {
        return reinterpret_cast<const float*> (view + VoiceBus::kRingOffset);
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

namespace
{
    std::string& testAreaTag()
    {
        static std::string tag;
        return tag;
    }
}

void VoiceBus::useTestAreaNames (const std::string& processTag)
{
    testAreaTag() = processTag;
}

std::string VoiceBus::areaName (int busIndex)
{
    auto name = std::string (kAreaNamePrefix) + voiceBusLetter (busIndex);
    if (! testAreaTag().empty())
        name += "_" + testAreaTag();
    return name;
}

bool VoiceBus::open (int busIndex) noexcept
{
    close();

    // The function is noexcept and building the name can allocate, so an exception leaving this
    // block would end the process.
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

    // Each open judges the area afresh: a bus that was foreign before may be ours now.
    const bool foreign = ! region.wasCreated() && found != 0 && found != kMagic;
    if (region.wasCreated() || found == 0)
    {
        // Clearing comes before stamping, and the exchange releases it: a process that acquires
        // kMagic also sees the zeroed indexes. An area with a foreign magic skips this and keeps
        // its bytes.
        std::memset (view, 0, kAreaBytes);
        magic.exchange (kMagic, std::memory_order_acq_rel);
    }
    // A foreign area still counts as opened and stays mapped; reads just return 0 until
    // clearDisabled() or another open().
    disabled.store (foreign, std::memory_order_release);

    openIndex = busIndex;
    return true;
}

void VoiceBus::clearDisabled() noexcept
{
    disabled.store (false, std::memory_order_release);
}

void VoiceBus::close() noexcept
{
    // The disabled flag is left as it was; the next successful open() sets it again.
    region.close();
    openIndex = -1;
}

std::int64_t VoiceBus::getWriterActivity() const noexcept
{
    auto* view = getView();
    return view != nullptr ? longAt (view, kWriterActivityOffset).load (std::memory_order_acquire) : 0;
}

int VoiceBus::available() const noexcept
{
    auto* view = getView();
    if (view == nullptr || isDisabled())
        return 0;

    // Unsigned subtraction survives the wrap: write 5 and read 4294967290 give 11 unread samples.
    const auto write = wordAt (view, kWriteIndexOffset).load (std::memory_order_acquire);
    const auto read = wordAt (view, kReadIndexOffset).load (std::memory_order_acquire);
    return (int) juce::jmin<std::uint32_t> (write - read, (std::uint32_t) kRingSamples);
}

int VoiceBus::read (float* destination, int count) noexcept
{
    auto* view = getView();
    if (view == nullptr || destination == nullptr || count < 1 || isDisabled())
        return 0;

    auto& lastReader = longAt (view, kReaderIdOffset);
    const auto previousReader = lastReader.load (std::memory_order_acquire);
    // An id of 0 is a fresh area and not a takeover. Two readers alternating on one bus each
    // overwrite the other's id, so both keep counting.
    if (previousReader != 0 && previousReader != readerId)
        takeoverCount.fetch_add (1, std::memory_order_acq_rel);
    lastReader.store (readerId, std::memory_order_release);

    longAt (view, kReadCallsOffset).fetch_add (1, std::memory_order_acq_rel);

    // The write index is published after the samples it covers (acquire pairs with the writer's
    // release), and the differences are unsigned so that the indexes may wrap at 2^32.
    const auto write = wordAt (view, kWriteIndexOffset).load (std::memory_order_acquire);
    auto read = wordAt (view, kReadIndexOffset).load (std::memory_order_acquire);
    // With write at 40000 and read at 1000 the gap is 39000, so reading restarts at 40000 - 32768
    // = 7232.
    if (write - read > (std::uint32_t) kRingSamples)
        read = write - (std::uint32_t) kRingSamples;

    const auto n = juce::jmin ((std::uint32_t) count, write - read);
    const auto* ring = ringOf (view);
    // The mask replaces a modulo because the ring size is a power of two; it also divides 2^32, so
    // an index wrap continues at the next slot.
    for (std::uint32_t i = 0; i < n; ++i)
        destination[i] = ring[(read + i) & kRingMask];

    // Stored after the copy, with release, so the index does not pass samples still being copied.
    // It also makes any skip over overwritten samples permanent.
    wordAt (view, kReadIndexOffset).store (read + n, std::memory_order_release);
    return (int) n;
}
