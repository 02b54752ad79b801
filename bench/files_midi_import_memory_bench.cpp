// What a MIDI Import of many notes costs at its peak: a file of repeated note-ons of one key (each
// closes the note before it) brought into an empty sketch through the Import command. The peak is
// the process's largest resident size, so a figure holds only for the first case a process runs:
// run one case a process (--benchmark_filter=<name>) and read its counters, "peak_bytes" (above
// what the process held before the case), "peak_bytes_per_note" and "held_bytes_per_note" (what
// the imported notes keep in the sketch afterwards).
#include "files/midi/MidiFileImport.h"
#include "files/midi/MidiImportCommands.h"
#include "model/NoteSequence.h"
#include "support/HostileReaders.h"
#include "support/MidiFileBytes.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    /** The resident size now, in bytes. */
    long long residentBytes()
    {
        long long pages = 0, resident = 0;
        std::ifstream ("/proc/self/statm") >> pages >> resident;
        return resident * (long long) ::sysconf (_SC_PAGESIZE);
    }

    /** The largest resident size the process has had, in bytes. */
    long long peakResidentBytes()
    {
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        return (long long) usage.ru_maxrss * 1024;
    }

    void importRepeatedNoteOns (benchmark::State& state)
    {
        static HostileReaders::Context context;
        const auto count = (int) state.range (0);
        const auto bytes = MidiFileBytes::midiBytes ({ MidiFileBytes::repeatedNoteOns (count, 1) }, 0);
        const auto file = context.place (bytes.getData(), bytes.getSize(), "repeated_" + juce::String (count) + ".mid");

        long long peak = 0, held = 0;
        int notes = 0;
        for (auto _ : state)
        {
            ::malloc_trim (0);
            const auto before = residentBytes();
            {
                NoteSequence sequence;
                MidiImportCommands commands (sequence, context.chooser, context.messages);
                commands.importFile (file);
                notes = sequence.getNoteCount();
                ::malloc_trim (0);
                held = std::max (held, residentBytes() - before);
            }
            peak = std::max (peak, peakResidentBytes() - before);
        }
        state.counters["notes"] = notes;
        state.counters["peak_bytes"] = (double) peak;
        state.counters["peak_bytes_per_note"] = (double) peak / std::max (1, std::max (notes, count - 1));
        if (notes > 0)
            state.counters["held_bytes_per_note"] = (double) held / notes;
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("Import of repeated note-ons", importRepeatedNoteOns)
            ->Arg (100000)->Arg (MidiImportFormat::kMaxNotes)->Arg (300000)->Arg (900000)
            ->Iterations (1)->Unit (benchmark::kMillisecond);
        return true;
    }();
}
