/*
 * Carries MIDI from the caller of enqueueBlock to an output port on a separate thread. The enqueue
 * side drops copies and echoes of the block's input unless passthrough is on, then writes events
 * into a fixed ring, with the bytes of long ones in a second ring. The port thread wakes on a
 * signal or a timeout, rebuilds the messages and passes them through the thinner to the sink. Each
 * ring has one writer and one reader, so ports are swapped only after both sides have been brought
 * to rest.
 */
#include "midiio/MidiBridgeOut.h"

#include <cstring>
#include <thread>

namespace
{
    /** The framework's output port as the bridge's sink. */
    struct PortSink final : public MidiBridgeOut::Sink
    {
        // The port must not be null, since send and the destructor use it unchecked;
        // setOutputDevice tests it first.
        explicit PortSink (std::unique_ptr<juce::MidiOutput> p) : port (std::move (p)) {}
        ~PortSink() override { port->clearAllPendingMessages(); }
        void send (const juce::MidiMessage& message) override { port->sendMessageNow (message); }
        std::unique_ptr<juce::MidiOutput> port;
    };

    bool sameBytes (const juce::MidiMessageMetadata& a, const juce::MidiMessageMetadata& b) noexcept
    {
        return a.numBytes == b.numBytes && std::memcmp (a.data, b.data, (size_t) a.numBytes) == 0;
    }

    constexpr int kMaxShortEventBytes = 3;

    /** An event of up to three bytes as one word (its length included); 0 for a longer one. */
    std::uint32_t shortKey (const juce::MidiMessageMetadata& event) noexcept
    {
        if (event.numBytes < 1 || event.numBytes > kMaxShortEventBytes)
            return 0;
        // The bytes 90 3C 64 (hex) give 0x03903C64. The length in the top byte keeps a two-byte
        // event distinct from a three-byte one that ends in zero.
        std::uint32_t key = (std::uint32_t) event.numBytes << 24;
        for (int i = 0; i < event.numBytes; ++i)
            key |= (std::uint32_t) event.data[i] << (16 - 8 * i);
        return key;
    }

    std::uint64_t filterBit (std::uint32_t key) noexcept
    {
        // The shift leaves the top six bits, 0..63, to choose one of 64 bits. Different keys can
        // share a bit, so a set bit means only that a match is possible.
        return std::uint64_t { 1 } << ((key * 2654435761u) >> 26);
    }
}

MidiBridgeOut::MidiBridgeOut()
    : juce::Thread ("Glimmerode MIDI out"),
      fifoMessages ((size_t) kFifoSlots),
      longBytes ((size_t) kLongEventBytes),
      clock ([] { return juce::Time::getMillisecondCounter(); })
{
}

MidiBridgeOut::~MidiBridgeOut()
{
    // Stops the thread while the members it uses still exist.
    closePort();
}

void MidiBridgeOut::setClock (Clock newClock)
{
    // The port thread reads the clock without a lock, so it may be replaced only while that thread
    // is not running.
    jassert (! isThreadRunning());
    clock = std::move (newClock);
}

void MidiBridgeOut::setWaitMs (int ms)
{
    // Read by the port thread without a lock too. It limits how long a held message waits for the
    // next pass when nothing new arrives.
    jassert (! isThreadRunning());
    waitMs = ms;
}

//==================================================================================================
void MidiBridgeOut::enqueueBlock (const juce::MidiBuffer& outgoing, const juce::MidiBuffer& incoming) noexcept
{
    // Announce the enqueue before looking at the flag: closePort clears the flag first and then
    // waits until no enqueue is announced, so it never resets a ring this call is writing.
    enqueuesInProgress.fetch_add (1, std::memory_order_seq_cst);
    // Sequential consistency makes the handshake work: either this load sees the flag cleared, or
    // closePort sees the raised count and waits.
    if (portOpen.load (std::memory_order_seq_cst) && ! outgoing.isEmpty())
    {
        const bool filterEchoes = ! passthrough.load (std::memory_order_acquire);
        if (filterEchoes)
            collectInputKeys (incoming);

        for (const auto event : outgoing)
        {
            if (filterEchoes && isPassthroughCopyOrEcho (event, incoming))
                continue;

            // A full ring ends the block here; the events after this one are not tried.
            if (! push (event))
            {
                dropCount.fetch_add (1, std::memory_order_relaxed);
                break;
            }
        }
        // The wake-up is lock-free, so the port thread sends at once instead of at its next idle pass.
        wakeEvent.signal();
    }
    // Has to follow the last use of the rings, because closePort may reset them as soon as the
    // count is zero.
    enqueuesInProgress.fetch_sub (1, std::memory_order_seq_cst);
}

void MidiBridgeOut::collectInputKeys (const juce::MidiBuffer& incoming) noexcept
{
    // The table starts afresh with each block, so an event is compared only with input of the same
    // block.
    numInputKeys = 0;
    inputKeyFilter = 0;
    for (const auto in : incoming)
    {
        const auto key = shortKey (in);
        if (key == 0)
            continue;
        // Past the table an input's copy goes out as it is; a block with so many played events is
        // beyond any loop worth guarding.
        if (numInputKeys == kMaxMatchedInputs)
            break;
        inputKeys[(size_t) numInputKeys] = key;
        inputClaimed[(size_t) numInputKeys] = false;
        ++numInputKeys;
        inputKeyFilter |= filterBit (key);
    }
}

bool MidiBridgeOut::isPassthroughCopyOrEcho (const juce::MidiMessageMetadata& event, const juce::MidiBuffer& incoming) noexcept
{
    const auto key = shortKey (event);
    if (key == 0)
    {
        // Long events (system exclusive) are rare: an equal one is held back as the input's copy.
        for (const auto in : incoming)
            if (sameBytes (event, in))
                return true;
        return false;
    }

    // A clear bit proves that no collected input has this key, which spares most searches of the
    // table when outgoing events differ from the input.
    if ((inputKeyFilter & filterBit (key)) == 0)
        return false;

    bool matched = false;
    for (int i = 0; i < numInputKeys; ++i)
    {
        if (inputKeys[(size_t) i] != key)
            continue;
        matched = true;
        // Each input accounts for one copy. If a note-on came in once and goes out twice, the
        // first claims the input and the second finds it taken and counts as an echo; both are
        // held back.
        if (! inputClaimed[(size_t) i])
        {
            inputClaimed[(size_t) i] = true;
            return true;
        }
    }

    // Every matching input already has its copy: this one came from the sketch, as a loop returns it.
    if (matched)
        echoCount.fetch_add (1, std::memory_order_relaxed);
    return matched;
}

bool MidiBridgeOut::push (const juce::MidiMessageMetadata& event) noexcept
{
    if (fifo.getFreeSpace() < 1)
        return false;

    if (event.numBytes > kInlineBytes)
    {
        // Both rings are checked before either is written, so a refused event leaves nothing
        // behind.
        if (longFifo.getFreeSpace() < event.numBytes)
            return false;
        // This write is completed at the end of the block, before the slot is published, so the
        // reader never meets a slot whose long bytes are not there yet.
        const auto scope = longFifo.write (event.numBytes);
        std::memcpy (longBytes.data() + scope.startIndex1, event.data, (size_t) scope.blockSize1);
        std::memcpy (longBytes.data() + scope.startIndex2, event.data + scope.blockSize1, (size_t) scope.blockSize2);
    }

    const auto scope = fifo.write (1);
    // A write of one element may land in either part of the ring's split range; the part with size
    // 1 holds the index.
    auto& slot = fifoMessages[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    slot.samplePosition = event.samplePosition;
    slot.numBytes = event.numBytes;
    if (event.numBytes <= kInlineBytes)
        std::memcpy (slot.bytes.data(), event.data, (size_t) event.numBytes);
    return true;
}

//==================================================================================================
void MidiBridgeOut::processQueued (std::uint32_t nowMs)
{
    thinner.setRate (rate.load (std::memory_order_acquire));

    // Takes what is ready now; events that arrive during the pass wait for the next one.
    const int ready = fifo.getNumReady();
    if (ready > 0)
    {
        const auto scope = fifo.read (ready);
        scope.forEach ([&] (int index)
        {
            const auto& slot = fifoMessages[(size_t) index];
            juce::MidiMessage message;
            if (slot.numBytes > kInlineBytes)
            {
                juce::HeapBlock<juce::uint8> bytes ((size_t) slot.numBytes);
                // Long bytes carry no position of their own. They are found by reading in the same
                // order as push wrote them, with the length from the slot.
                const auto longScope = longFifo.read (slot.numBytes);
                std::memcpy (bytes.get(), longBytes.data() + longScope.startIndex1, (size_t) longScope.blockSize1);
                std::memcpy (bytes.get() + longScope.blockSize1, longBytes.data() + longScope.startIndex2, (size_t) longScope.blockSize2);
                message = juce::MidiMessage (bytes.get(), slot.numBytes, slot.samplePosition);
            }
            else if (slot.numBytes > 0)
            {
                message = juce::MidiMessage (slot.bytes.data(), slot.numBytes, slot.samplePosition);
            }
            else
            {
                return;
            }

            // Tested after the long bytes have been read, so the two rings stay in step even
            // without a sink.
            if (output == nullptr)
                return;
            if (thinner.offer (message, nowMs))
                sendNow (message);
            else
                dropCount.fetch_add (1, std::memory_order_relaxed);
        });
    }

    // Runs on passes without new events too, so held messages go out when their time comes.
    if (output != nullptr && thinner.getRate() >= 1)
        thinner.flushDue (nowMs, [this] (const juce::MidiMessage& held) { sendNow (held); });
}

void MidiBridgeOut::sendNow (const juce::MidiMessage& message)
{
    if (output != nullptr)
        output->send (message);
}

void MidiBridgeOut::run()
{
    while (! threadShouldExit())
    {
        wakeEvent.wait (waitMs);
        // Checked again after the wait, since the wake-up may come from closePort rather than from
        // new events.
        if (threadShouldExit())
            break;
        processQueued (clock());
    }
}

//==================================================================================================
void MidiBridgeOut::closePort()
{
    // The order matters: refuse new enqueues, wait for the running one, stop the thread, and only
    // then release the sink and reset the rings, which neither side is using by then.
    portOpen.store (false, std::memory_order_seq_cst);
    while (enqueuesInProgress.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();

    if (isThreadRunning())
    {
        signalThreadShouldExit();
        // The thread sleeps on wakeEvent, so the exit flag alone would go unnoticed until the wait
        // times out.
        wakeEvent.signal();
        stopThread (kStopTimeoutMs);
    }

    output.reset();
    deviceName.clear();
    fifo.reset();
    longFifo.reset();
}

void MidiBridgeOut::openSink (std::unique_ptr<Sink> sink, const juce::String& portName, bool startSending)
{
    closePort();
    output = std::move (sink);
    deviceName = portName;
    thinner.reset();
    // Set after the sink and the thinner are ready, as enqueues are accepted from here on. A null
    // sink leaves the port closed.
    portOpen.store (output != nullptr, std::memory_order_seq_cst);
    // Without startSending no thread is started, and the queue moves only when processQueued is
    // called directly.
    if (output != nullptr && startSending)
        startThread();
}

bool MidiBridgeOut::setOutputDevice (const juce::String& portName)
{
    // The old port is closed before the search, so a failed change leaves no port open.
    closePort();

    // An empty name asks for no output, which closing has already achieved.
    if (portName.isEmpty())
        return true;

    for (const auto& device : juce::MidiOutput::getAvailableDevices())
    {
        // Devices are matched by name, and the first match decides: if it cannot be opened, a
        // second device of the same name is not tried.
        if (device.name != portName)
            continue;

        auto port = juce::MidiOutput::openDevice (device.identifier);
        if (port == nullptr)
            return false;

        openSink (std::make_unique<PortSink> (std::move (port)), portName);
        return true;
    }

    return false;
}
