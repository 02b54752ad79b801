// GlimmerodeAudioProcessor: the MIDI queues into the audio thread (preview, timed and keyboard
// rings, the port input FIFO) with their producers on other threads and their drains in the block.
#include "processor/GlimmerodeAudioProcessor.h"

#include "platform/PlatformClock.h"
#include "processor/MidiInputDeviceTable.h"

namespace
{
    constexpr int kControllerAllSoundOff = 120;
    constexpr int kControllerAllNotesOff = 123;
    constexpr int kControllerSlide = 74;
    constexpr int kControllerPan = 10;
    constexpr int kOutputModePitchWheel = 1;
    // JUCE counts MIDI channels from 1 to 16, so these numbers go to setChannel as they stand; the
    // channel bits of the raw status byte start at 0.
    constexpr int kPitchWheelChannel = 1;
    constexpr int kMpePreviewChannel = 14;
    constexpr int kMpeTimedChannel = 15;
    constexpr float kLatencySmoothing = 0.2f;

    // Either controller silences a whole channel. The preview drain uses this test twice: to empty
    // the set of held notes, and to keep the message from a hosted instrument.
    bool isAllOff (const juce::MidiMessage& m) noexcept
    {
        return m.isController() && (m.getControllerNumber() == kControllerAllSoundOff || m.getControllerNumber() == kControllerAllNotesOff);
    }
}

//==================================================================================================
bool GlimmerodeAudioProcessor::queuePreviewMidi (const juce::MidiMessage& message)
{
    return previewRing.push (message);
}

bool GlimmerodeAudioProcessor::queueTimedMidi (const juce::MidiMessage& message)
{
    // The tick count is taken at queueing time. drainTimedRing subtracts it from its own clock
    // reading to learn how long the message waited.
    return timedRing.push ({ message, juce::Time::getHighResolutionTicks() });
}

bool GlimmerodeAudioProcessor::queueKeyboardInputMidi (const juce::MidiMessage& message)
{
    // Only notes enter this ring; bends, controllers and the rest are refused with false. The
    // argument true also lets a note-on of velocity 0 through, which MIDI treats as a note-off.
    if (! (message.isNoteOn (true) || message.isNoteOff (true)))
        return false;
    return keyboardInputRing.push (message);
}

void GlimmerodeAudioProcessor::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    // An empty message gives status 0, which is no valid status byte since those start at 0x80,
    // and data[0] is not read.
    const auto status = message.getRawDataSize() > 0 ? (std::uint8_t) data[0] : (std::uint8_t) 0;

    // The stamp comes before the tests below, so a device counts as active even when its message
    // is then dropped. A null source has no name to stamp, but its message can still be queued.
    if (source != nullptr)
        inputDevices->stampActivity (source->getName(), PortInputFilter::isChannelMessage (status),
                                     PlatformClock::millisecondCounter());

    // mergePortInput leaves the FIFO undrained while the same flag is false, so messages accepted
    // now would only pile up.
    if (! midiInputsOpen.load (std::memory_order_acquire) || PortInputFilter::isDropped (status))
        return;

    portInputFifo.push (message);
}

MidiInputDeviceTable& GlimmerodeAudioProcessor::getInputDevices() noexcept
{
    return *inputDevices;
}

// The identifier is compared with the device names in the table. The result is -1 both when no
// name matches and when the matching device has no stamp of this kind, since a time of 0 stands
// for none.
int GlimmerodeAudioProcessor::millisSincePortActivity (const juce::String& identifier, MidiActivityKind kind) const noexcept
{
    const int count = inputDevices->getDeviceCount();
    for (int i = 0; i < count; ++i)
    {
        if (inputDevices->getDeviceName (i) != identifier)
            continue;
        const auto last = kind == MidiActivityKind::channelMessage ? inputDevices->getChannelTimeMs (i) : inputDevices->getAnyTimeMs (i);
        if (last == 0)
            return -1;
        return (int) (PlatformClock::millisecondCounter() - last);
    }
    return -1;
}

int GlimmerodeAudioProcessor::millisecondsSinceLastBlock() const noexcept
{
    const auto lastBlock = (std::uint32_t) lastBlockTimeMs.load (std::memory_order_acquire);
    // A stored time of 0 means that no block has been stamped, which callers see as -1.
    return lastBlock == 0 ? -1 : (int) (PlatformClock::millisecondCounter() - lastBlock);
}

int GlimmerodeAudioProcessor::millisecondsSinceStreamBlock() const noexcept
{
    if (! streamPrepared.load (std::memory_order_acquire))
        return -1;

    const auto lastBlock = (std::uint32_t) lastBlockTimeMs.load (std::memory_order_acquire);
    const auto prepared = (std::uint32_t) streamPreparedTimeMs.load (std::memory_order_acquire);
    // A block older than the preparation belongs to an earlier stream and does not count. Reading
    // the unsigned difference as signed keeps the order right across the counter's wrap: prepared
    // at 4294967290 and a block at 4 differ by 10, so the block is the later one.
    if (lastBlock == 0 || (std::int32_t) (lastBlock - prepared) < 0)
        return -1;
    return (int) (PlatformClock::millisecondCounter() - lastBlock);
}

bool GlimmerodeAudioProcessor::isMidiInputStalled() const noexcept
{
    // Messages must be waiting for a stall to exist; an empty FIFO says nothing about the audio
    // thread.
    if (! midiInputsOpen.load (std::memory_order_acquire) || portInputFifo.getNumReady() < 1)
        return false;

    // Before the first block the age is -1, which is below any positive limit, so that state is
    // not reported as a stall.
    return millisecondsSinceLastBlock() > kMidiInputStallMs;
}

//==================================================================================================
void GlimmerodeAudioProcessor::mergePortInput (juce::MidiBuffer& hostMidi) noexcept
{
    if (! midiInputsOpen.load (std::memory_order_acquire))
        return;

    // The clear must come before the drain, or it would also throw away the port messages just
    // added.
    if (midiInIgnoreHost.load (std::memory_order_acquire))
        hostMidi.clear();

    // The messages carry no sample position here, so they all land on sample 0. MidiBuffer keeps
    // events of equal position in the order they were added.
    portInputFifo.drain ([&hostMidi] (const juce::MidiMessage& m) { hostMidi.addEvent (m, 0); });
}

void GlimmerodeAudioProcessor::mergeKeyboardInput (juce::MidiBuffer& hostMidi) noexcept
{
    // While output is off this call leaves the queued keys in the ring.
    if (outputEnabled.load (std::memory_order_acquire))
        keyboardInputRing.drain ([&hostMidi] (const juce::MidiMessage& m) { hostMidi.addEvent (m, 0); });

    // The gate looks at the buffer after the merge, so that it sees the keyboard's notes together
    // with the others.
    voiceGateKey.observe (hostMidi);
}

void GlimmerodeAudioProcessor::drainPreviewRing (const PreviewRouting& routing) noexcept
{
    const bool pitchWheelMode = midiOutputMode.load (std::memory_order_acquire) == kOutputModePitchWheel;

    previewRing.drain ([&] (const juce::MidiMessage& original)
    {
        const int channel = original.getChannel();
        const bool fromPreviewChannel = channel == kPreviewChannel;

        // The held set follows the messages as they were queued, before any rerouting or dropping.
        // isNoteOn() leaves out velocity 0, which isNoteOff (true) then catches as a release.
        if (fromPreviewChannel)
        {
            if (original.isNoteOn())
                heldPreviewNotes.insert (original.getNoteNumber());
            else if (original.isNoteOff (true))
                heldPreviewNotes.erase (original.getNoteNumber());
            else if (isAllOff (original))
                heldPreviewNotes.clear();
        }

        if (! (fromPreviewChannel && routing.hostedInstrument))
        {
            blockMidiOut.addEvent (original, 0);
            return;
        }

        // A hosted instrument hears the previews on a channel it plays: 14 in MPE mode (a member
        // channel), 1 in Pitch Wheel mode.
        if (isAllOff (original))
            return;

        juce::MidiMessage moved (original);
        if (pitchWheelMode)
        {
            // A bend acts on a whole channel, so on channel 1 it would also bend the other notes
            // sounding there.
            if (moved.isPitchWheel())
                return;
            moved.setChannel (kPitchWheelChannel);
        }
        else
        {
            moved.setChannel (kMpePreviewChannel);
            // Pressure, slide and pan go out ahead of the note-on, all on sample 0, so the note
            // starts with the last member values. While the transport plays, the note goes out
            // without them.
            if (moved.isNoteOn() && ! routing.transportPlaying)
            {
                blockMidiOut.addEvent (juce::MidiMessage::channelPressureChange (kMpePreviewChannel,
                                           lastMemberExpression[memberPressure].load (std::memory_order_relaxed)), 0);
                blockMidiOut.addEvent (juce::MidiMessage::controllerEvent (kMpePreviewChannel, kControllerSlide,
                                           lastMemberExpression[memberSlide].load (std::memory_order_relaxed)), 0);
                blockMidiOut.addEvent (juce::MidiMessage::controllerEvent (kMpePreviewChannel, kControllerPan,
                                           lastMemberExpression[memberPan].load (std::memory_order_relaxed)), 0);
            }
        }

        blockMidiOut.addEvent (moved, 0);
    });
}

void GlimmerodeAudioProcessor::drainTimedRing (const PreviewRouting& routing) noexcept
{
    // This must precede the drain, which takes the entry away. The oldest message has waited
    // longest; an empty ring leaves the average as it was.
    if (const auto* oldest = timedRing.peekOldest())
    {
        const auto delayMs = (float) (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - oldest->ticks) * 1000.0);
        const auto smoothed = midiQueueLatencyMs.load (std::memory_order_relaxed);
        // Each reading moves the average by a fifth of the difference: from 4 ms, a delay of 9 ms
        // gives 5 ms.
        midiQueueLatencyMs.store (smoothed + (delayMs - smoothed) * kLatencySmoothing, std::memory_order_release);
    }

    const bool pitchWheelMode = midiOutputMode.load (std::memory_order_acquire) == kOutputModePitchWheel;

    timedRing.drain ([&] (const TimedMidiMessage& timed)
    {
        const auto& original = timed.message;
        const bool fromPreviewChannel = original.getChannel() == kPreviewChannel;

        if (fromPreviewChannel)
        {
            if (original.isNoteOn())
                heldPreviewNotes.insert (original.getNoteNumber());
            else if (original.isNoteOff (true))
                heldPreviewNotes.erase (original.getNoteNumber());
        }

        if (! (fromPreviewChannel && routing.hostedInstrument))
        {
            blockMidiOut.addEvent (original, 0);
            return;
        }

        juce::MidiMessage moved (original);
        if (pitchWheelMode)
        {
            // Channel pressure is as channel-wide as a bend, so neither may reach the shared
            // channel 1.
            if (moved.isPitchWheel() || moved.isChannelPressure())
                return;
            moved.setChannel (kPitchWheelChannel);
        }
        else
        {
            // Timed messages get a channel apart from the preview ring's 14, so a bend or pressure
            // on one does not move notes on the other.
            moved.setChannel (kMpeTimedChannel);
        }

        blockMidiOut.addEvent (moved, 0);
    });
}
