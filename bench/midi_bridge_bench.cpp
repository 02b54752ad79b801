// Cost of handing a block to the MIDI output bridge on the audio thread: 1,000 rendered events plus
// the block's 200 input events merged in, checked against those inputs for echoes (passthrough off)
// or queued as they are (passthrough on).
#include "midiio/MidiBridgeOut.h"

#include <benchmark/benchmark.h>

namespace
{
    struct NullSink final : public MidiBridgeOut::Sink
    {
        void send (const juce::MidiMessage&) override {}
    };
}

static void BM_MidiBridgeEnqueueBlock (benchmark::State& state)
{
    constexpr int kRendered = 1000;
    constexpr int kInputs = 200;
    juce::MidiBuffer outgoing, incoming;
    for (int i = 0; i < kRendered; ++i)
        outgoing.addEvent (juce::MidiMessage::pitchWheel (2 + i % 15, (i * 37) % 16384), i % 512);
    for (int i = 0; i < kInputs; ++i)
    {
        const auto played = juce::MidiMessage::controllerEvent (1, 74, i % 128);
        incoming.addEvent (played, i * 2);
        outgoing.addEvent (played, i * 2);
    }

    MidiBridgeOut bridge;
    bridge.passthrough = state.range (0) != 0;
    bridge.openSink (std::make_unique<NullSink>(), "Null", false);

    for (auto _ : state)
    {
        bridge.enqueueBlock (outgoing, incoming);
        state.PauseTiming();
        bridge.processQueued (0);
        state.ResumeTiming();
    }
    state.SetLabel (state.range (0) != 0 ? "passthrough on" : "passthrough off");
}
BENCHMARK (BM_MidiBridgeEnqueueBlock)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
