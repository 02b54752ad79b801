// Sends the processor's MIDI to one MIDI output port on a thread of its own, so that the audio
// thread only hands messages over and never talks to a device. Built with the processor; the
// thread runs only while a port is open.
//
// Three threads meet here. The audio thread is the only producer of the two rings (events, and the
// bytes of events too long for an event's own room); the bridge thread is the only consumer and the
// only user of the sink and the thinner while it runs; the message thread opens and closes the port.
// Closing clears `portOpen` first and waits out an enqueue in progress before it empties the rings,
// so the audio thread never writes into a ring that is being reset.
#pragma once

#include "midiio/MidiOutputThinner.h"
#include "platform/WakeSignal.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MidiBridgeOut : public juce::Thread
{
public:
    static constexpr int kFifoSlots = 8192;            // holds at most 8191 events
    static constexpr int kLongEventBytes = 65536;      // room for the bytes of long (sysex) events
    static constexpr int kInlineBytes = 8;             // an event this long or shorter needs no extra room
    static constexpr int kWaitMs = 5;
    static constexpr int kStopTimeoutMs = 500;
    static constexpr int kMaxMatchedInputs = 1024;     // input events a block can claim as passthrough copies

    /** Where the bridge thread sends; a real port, or a recorder in tests. */
    struct Sink
    {
        virtual ~Sink() = default;
        virtual void send (const juce::MidiMessage& message) = 0;
    };

    using Clock = std::function<std::uint32_t()>;

    /** Builds the thread object named "Glimmerode MIDI out"; does not start it. */
    MidiBridgeOut();
    /** Closes the port and stops the thread. */
    ~MidiBridgeOut() override;

    /** Audio thread, once per block: queues the outgoing events for the port. With `passthrough`
        off, an outgoing event byte-equal to an incoming one is held back: the first such event per
        incoming event is that input's own copy, every further one an echo of the sketch (counted
        in `echoCount`). Never blocks, never allocates. */
    void enqueueBlock (const juce::MidiBuffer& outgoing, const juce::MidiBuffer& incoming) noexcept;

    /** Message thread: closes the current port; an empty name stops there (true). Otherwise opens
        the first system output port with exactly this name and starts sending (true), or returns
        false and stays closed. */
    bool setOutputDevice (const juce::String& portName);

    /** Message thread: opens `sink` as the port under `portName`; the thread is started only when
        asked, so that a test can drive `processQueued` with its own clock. */
    void openSink (std::unique_ptr<Sink> sink, const juce::String& portName, bool startSending = true);

    /** Message thread: stops the thread, drops the port and empties the queue. */
    void closePort();

    /** The open port's name, empty when none. Message thread. */
    juce::String getDeviceName() const { return deviceName; }
    bool isPortOpen() const noexcept { return portOpen.load (std::memory_order_acquire); }

    /** The clock the thread reads (the framework's millisecond counter unless replaced). Set it
        while no port is open. */
    void setClock (Clock newClock);

    /** The longest the thread sleeps between passes when nothing wakes it (kWaitMs unless
        replaced). Set it while no port is open. */
    void setWaitMs (int ms);

    /** One pass of the bridge thread at time `nowMs`: sends, thins or drops every queued event,
        then sends the held-back values that are due. Only the bridge thread (or a test while the
        thread is not running) calls it. */
    void processQueued (std::uint32_t nowMs);

    void run() override;

    std::atomic<bool> passthrough { false };
    std::atomic<int> rate { 0 };         // thinning, messages per second per controller; 0 = off ("midiOutRate")
    std::atomic<int> echoCount { 0 };
    /** The echo count the MIDI Settings dialog saw last, kept here so that reopening the dialog
        does not warn again of echoes already shown. Message thread. */
    int lastEchoCountSeen = 0;
    std::atomic<int> dropCount { 0 };

private:
    struct QueuedEvent
    {
        int samplePosition = 0;
        int numBytes = 0;
        std::array<juce::uint8, kInlineBytes> bytes {};   // long events keep theirs in the long ring
    };

    void collectInputKeys (const juce::MidiBuffer& incoming) noexcept;
    bool isPassthroughCopyOrEcho (const juce::MidiMessageMetadata& event, const juce::MidiBuffer& incoming) noexcept;
    bool push (const juce::MidiMessageMetadata& event) noexcept;
    void sendNow (const juce::MidiMessage& message);

    juce::AbstractFifo fifo { kFifoSlots };
    std::vector<QueuedEvent> fifoMessages;
    juce::AbstractFifo longFifo { kLongEventBytes };
    std::vector<juce::uint8> longBytes;
    // The block's short input events packed into one word each, with a 64-bit filter over them, so
    // that most outgoing events are cleared of being echoes without a scan.
    std::array<std::uint32_t, kMaxMatchedInputs> inputKeys {};
    std::array<bool, kMaxMatchedInputs> inputClaimed {};
    int numInputKeys = 0;
    std::uint64_t inputKeyFilter = 0;

    std::atomic<bool> portOpen { false };
    std::atomic<int> enqueuesInProgress { 0 };
    std::unique_ptr<Sink> output;
    juce::String deviceName;
    WakeSignal wakeEvent;
    MidiOutputThinner thinner;
    Clock clock;
    int waitMs = kWaitMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiBridgeOut)
};
