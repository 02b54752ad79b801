// How the readers of outside data scale with their input: MIDI note pairing against repeated
// note-ons and against bends under many held notes, and a sketch opened by one side against its
// count of top-level elements. Each should grow linearly (Google Benchmark's BigO fit says which).
#include "files/midi/MidiEventsToNotes.h"
#include "platform/BoundedDocuments.h"

#include <benchmark/benchmark.h>

namespace
{
    juce::MidiFile fileOf (const juce::MidiMessageSequence& track)
    {
        // With one tick to the quarter note, a timestamp of i in the benchmarks below is also beat
        // i.
        juce::MidiFile file;
        file.setTicksPerQuarterNote (1);
        file.addTrack (track);
        return file;
    }

    // No note-off is added, so the key's notes can be told apart only by the next note-on. The
    // track is built outside the timed loop.
    void repeatedNoteOns (benchmark::State& state)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < state.range (0); ++i)
            track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (i));
        const auto file = fileOf (track);
        for (auto _ : state)
            benchmark::DoNotOptimize (midiEventsToNotes (file));
        state.SetComplexityN (state.range (0));
    }

    // The 128 notes share one channel, so each bend applies to all of them. At the largest size,
    // visiting every held note for every bend would take 128 * 262,144, about 33.5 million steps.
    void bendsUnder128HeldNotes (benchmark::State& state)
    {
        juce::MidiMessageSequence track;
        for (int note = 0; note < 128; ++note)
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
        for (int i = 0; i < state.range (0); ++i)
            track.addEvent (juce::MidiMessage::pitchWheel (1, i % 16384).withTimeStamp (1 + i));
        // The last bend falls at range(0), so releasing at range(0) + 2 keeps the notes held
        // through all of them.
        for (int note = 0; note < 128; ++note)
            track.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp ((double) state.range (0) + 2));
        const auto file = fileOf (track);
        for (auto _ : state)
            benchmark::DoNotOptimize (midiEventsToNotes (file));
        state.SetComplexityN (state.range (0));
    }

    void removeTopLevelElements (benchmark::State& state)
    {
        juce::String text ("<Glimmerode>");
        for (int i = 0; i < state.range (0); ++i)
            text << "<Theme/><Keep/>";
        text << "</Glimmerode>";
        for (auto _ : state)
        {
            // Removal changes the document, so each iteration needs a newly parsed one, and the
            // pause keeps that parsing out of the figure.
            state.PauseTiming();
            auto document = BoundedDocuments::parseXml (text);
            state.ResumeTiming();
            BoundedDocuments::removeChildrenWhere (*document, [] (const juce::XmlElement& e) { return e.hasTagName ("Theme"); });
            benchmark::DoNotOptimize (document);
        }
        // N counts pairs: 65,536 means 131,072 elements, of which every second one is removed.
        state.SetComplexityN (state.range (0));
    }

    void jsonDepthScan (benchmark::State& state)
    {
        const auto text = juce::String::repeatedString ("[1, {\"a\": \"b\"}], ", (int) state.range (0));
        // The final 0 follows the last repeated comma and keeps the array well formed. Nesting
        // stays at 3 whatever the length, so only the length grows. Joining the text is timed too.
        for (auto _ : state)
            benchmark::DoNotOptimize (BoundedDocuments::jsonDepthWithin ("[" + text + "0]"));
        state.SetComplexityN (state.range (0));
    }
}

// Five sizes, 1,024 to 262,144 in steps of 4, give the complexity fit its points.
BENCHMARK (repeatedNoteOns)->RangeMultiplier (4)->Range (1 << 10, 1 << 18)->Complexity();
BENCHMARK (bendsUnder128HeldNotes)->RangeMultiplier (4)->Range (1 << 10, 1 << 18)->Complexity();
BENCHMARK (removeTopLevelElements)->RangeMultiplier (4)->Range (1 << 8, 1 << 16)->Complexity();
BENCHMARK (jsonDepthScan)->RangeMultiplier (4)->Range (1 << 8, 1 << 16)->Complexity();
