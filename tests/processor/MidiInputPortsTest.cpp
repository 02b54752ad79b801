// The processor's own MIDI input ports, known by name: opening, closing, refusing, and what a real
// port delivers. The real-port cases open a virtual ALSA port, which needs the kernel's sequencer.
#include "processor/GlimmerodeAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <thread>

namespace
{
// Looks for the device file only, which lets the real-port tests skip on machines and containers
// without the sequencer.
bool hasAlsaSequencer()
{
    return juce::File ("/dev/snd/seq").exists();
}

constexpr const char* kNoSequencer = "the kernel has no ALSA sequencer (/dev/snd/seq is absent), so no virtual MIDI port can be made";

/** Waits up to two seconds for the processor's port queue to hand over `count` events. */
std::vector<juce::MidiMessage> drainPortInput (GlimmerodeAudioProcessor& processor, size_t count)
{
    // Port messages arrive on another thread, so this polls 200 times with 10 ms between polls.
    // `count` only ends the wait early: a block is taken whole, so more events may come back, and
    // a caller expecting none waits the full two seconds.
    std::vector<juce::MidiMessage> got;
    for (int attempt = 0; attempt < 200 && got.size() < count; ++attempt)
    {
        juce::MidiBuffer block;
        processor.mergePortInput (block);
        for (const auto metadata : block)
            got.push_back (metadata.getMessage());
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return got;
}
} // namespace

TEST (MidiInputPorts, NamesThatAreEmptyAbsentOrNotOpenNeverFail)
{
    GlimmerodeAudioProcessor processor;
    // Success here means that there was nothing to open, so the return value alone does not show
    // that a port is open.
    EXPECT_TRUE (processor.setMidiInputDeviceEnabled ({}, true)) << "an empty name is nothing to do";
    EXPECT_FALSE (processor.setMidiInputDeviceEnabled ("Glimmerode No Such Port", true));
    EXPECT_TRUE (processor.getMidiInputIds().isEmpty()) << "an absent port stays out of the list";
    EXPECT_TRUE (processor.setMidiInputDeviceEnabled ("Glimmerode No Such Port", false)) << "switching off always works";
    // The flag must stay off after a failed opening as well as after switching off a port that was
    // never on.
    EXPECT_FALSE (processor.midiInputsOpen.load());
}

TEST (MidiInputPorts, TheOutputPortIsChosenThroughTheProcessor)
{
    GlimmerodeAudioProcessor processor;
    // An unknown name fails and leaves the bridge closed, whereas the empty name below is a valid
    // request and succeeds.
    EXPECT_FALSE (processor.setMidiOutputDevice ("Glimmerode No Such Output"));
    EXPECT_FALSE (processor.getMidiBridgeOut().isPortOpen());
    EXPECT_TRUE (processor.setMidiOutputDevice ({})) << "an empty name closes the port and stops there";
}

TEST (MidiInputPorts, AVirtualPortDeliversNotesButNeverClockOrSysexAndOpensOnce)
{
    if (! hasAlsaSequencer())
        GTEST_SKIP() << kNoSequencer;

    // A virtual output port of ours shows up to everyone else as an input port of that name.
    const juce::String portName ("Glimmerode Test Keys");
    // Declared before the processor, so the virtual port outlives the input that is connected to
    // it.
    auto keys = juce::MidiOutput::createNewDevice (portName);
    ASSERT_NE (keys, nullptr);

    GlimmerodeAudioProcessor processor;
    ASSERT_TRUE (processor.setMidiInputDeviceEnabled (portName, true));
    EXPECT_TRUE (processor.setMidiInputDeviceEnabled (portName, true)) << "already on: success without a second opening";
    // One entry after two requests shows that the repeated one did not add the port again.
    EXPECT_EQ (processor.getMidiInputIds(), juce::StringArray ({ portName }));
    EXPECT_TRUE (processor.midiInputsOpen.load());

    const juce::uint8 sysex[] = { 0x7D, 0x01 };
    // The unwanted messages go before and between the two notes. If one got through, it would
    // arrive ahead of the note-off and upset the count or the order checked below.
    keys->sendMessageNow (juce::MidiMessage::midiClock());
    keys->sendMessageNow (juce::MidiMessage::createSysExMessage (sysex, 2));
    keys->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    keys->sendMessageNow (juce::MidiMessage::midiStart());
    keys->sendMessageNow (juce::MidiMessage::noteOff (1, 60));

    const auto got = drainPortInput (processor, 2);
    ASSERT_EQ (got.size(), 2u);
    EXPECT_TRUE (got[0].isNoteOn());
    EXPECT_TRUE (got[1].isNoteOff());

    EXPECT_TRUE (processor.setMidiInputDeviceEnabled (portName, false));
    EXPECT_TRUE (processor.getMidiInputIds().isEmpty());
    EXPECT_FALSE (processor.midiInputsOpen.load());
    // The virtual port itself is still alive, so silence here comes from the processor having
    // closed its input.
    keys->sendMessageNow (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    EXPECT_TRUE (drainPortInput (processor, 1).empty()) << "a closed port delivers nothing";
}

TEST (MidiInputPorts, ASavedListWithEmptyEntriesRestoresJustItsPorts)
{
    if (! hasAlsaSequencer())
        GTEST_SKIP() << kNoSequencer;

    auto first = juce::MidiOutput::createNewDevice ("Glimmerode Test Port A");
    auto second = juce::MidiOutput::createNewDevice ("Glimmerode Test Port B");
    ASSERT_TRUE (first != nullptr && second != nullptr);

    GlimmerodeAudioProcessor processor;
    // The names are separated by a bar. The double bar and the trailing one produce empty entries,
    // which must be neither opened nor listed.
    const juce::String xml ("<Glimmerode midiInDev=\"Glimmerode Test Port A||Glimmerode Test Port B|\"/>");
    juce::MemoryBlock data;
    // Wraps the XML in the binary form that JUCE uses for plug-in state, so the list is restored
    // through the same call that a host makes.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), data);
    processor.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_EQ (processor.getMidiInputIds(), juce::StringArray ({ "Glimmerode Test Port A", "Glimmerode Test Port B" }));
}
