// The Stamp tool's costs: the panel with many custom chords, the pattern browser, a library rescan,
// the chord and key read-out of one tick, and committing a floating dialog's result.
#include "RollBenchSupport.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/ChordNaming.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "platform/PlatformFolders.h"

#include <benchmark/benchmark.h>
#include "pianoroll/tools/RollToolSteps.h"

namespace
{
// Times five jobs around the Stamp tool: two panel paints, a library rescan, a chord and key
// read-out, and the commit of an edited note list. This subclass opens the editor members that the
// benchmarks set or call directly. The panel benchmarks fill the chord list or the pattern
// library, build a roll on the matching tab and paint it into one image repeatedly. The pattern
// library is a single shared instance, so the benchmarks that use it empty it before and after.
// Those that touch the library or an editor redirect the settings folder first.
class BenchRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::paintStampPanel;
    using PianoRollEditor::stamp;
    using PianoRollEditor::tool;
};

/** A temporary product folder for the benchmark's files, removed at the end. */
struct TemporaryProductFolder
{
    TemporaryProductFolder()
    {
        // The root member is declared further down but has its value already, since member
        // initialisers run before the constructor body.
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, root);
    }

    ~TemporaryProductFolder()
    {
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
        root.deleteRecursively();
    }

    // A fresh Uuid gives each object its own folder, so two runs at once do not delete each
    // other's files.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_stamp_bench_" + juce::Uuid().toString());
};

/** A roll of the benchmark size with the Stamp tool chosen, on the given tab. */
std::unique_ptr<BenchRoll> makeStampRoll (NoteSequence& sequence, int tab)
{
    // The roll is built on the caller's sequence, so callers declare the sequence first and it
    // outlives the roll.
    auto roll = std::make_unique<BenchRoll> (sequence);
    roll->setSize (RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight);
    roll->tool = PianoRollTool::stamp;
    roll->stamp->stampPanelTab = tab;
    return roll;
}

/** Paints the panel once per iteration into an image of the roll's size. */
void paintPanelRepeatedly (benchmark::State& state, BenchRoll& roll)
{
    juce::Image image (juce::Image::ARGB, RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        roll.paintStampPanel (g);
    }
}

// Builds a six-note pattern that depends only on i, so runs are comparable. Notes stay within 48
// to 71: for i = 1 they are 49, 54, 59, 64, 69 and, after the wrap at 24, 50. The tags repeat
// every 20 patterns, so 500 patterns share 20 tags with 25 patterns each.
StampPattern benchPattern (int i)
{
    std::vector<NoteData> notes;

    for (int n = 0; n < 6; ++n)
    {
        NoteData note;
        note.noteNumber = 48 + (i + n * 5) % 24;
        note.startBeat = n * 0.5;
        note.lengthBeats = 0.5;
        note.pitchPoints = { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } };
        notes.push_back (note);
    }

    auto pattern = StampPattern::fromNotes (notes);
    pattern.name = "Pattern " + juce::String (i);
    pattern.tags = { "tag" + juce::String (i % 20) };
    return pattern;
}

void stampPanelWith200CustomChords (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    TemporaryProductFolder folder;
    NoteSequence sequence;
    auto roll = makeStampRoll (sequence, 0);

    for (int i = 0; i < 200; ++i)
        roll->stamp->customChords.push_back ({ "Chord " + juce::String (i), { 0, 3 + i % 5, 7 }, "Custom", true });

    // Comes after the chords are pushed straight into the list, because the table is derived from
    // that list.
    roll->stamp->rebuildCustomChordTable();
    roll->stamp->stampChordFamily = ChordFamilies::custom;
    paintPanelRepeatedly (state, *roll);
}
BENCHMARK (stampPanelWith200CustomChords)->Unit (benchmark::kMillisecond);

void patternBrowserWith500Patterns (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    TemporaryProductFolder folder;
    auto& library = StampLibrary::getInstance();
    library.patterns.clear();

    for (int i = 0; i < 500; ++i)
        library.patterns.push_back (benchPattern (i));

    // The patterns went into the vector directly, so the tag list has to be brought up to date by
    // hand.
    library.rebuildTagList();
    NoteSequence sequence;
    auto roll = makeStampRoll (sequence, 1);
    paintPanelRepeatedly (state, *roll);
    library.patterns.clear();
    library.allTags.clear();
}
BENCHMARK (patternBrowserWith500Patterns)->Unit (benchmark::kMillisecond);

void rescanOf1000Files (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    TemporaryProductFolder folder;
    auto& library = StampLibrary::getInstance();
    library.patterns.clear();

    // Saving happens before the timed loop, so only the rescan is measured.
    for (int i = 0; i < 1000; ++i)
    {
        auto pattern = benchPattern (i);
        library.savePattern (pattern);
    }

    for (auto _ : state)
        library.rescan();

    state.counters["patterns"] = (double) library.getNumPatterns();
    library.patterns.clear();
    library.allTags.clear();
}
BENCHMARK (rescanOf1000Files)->Unit (benchmark::kMillisecond);

void readOutPerTickAt10000NotesOf20Points (benchmark::State& state)
{
    std::vector<NoteData> notes;

    for (int i = 0; i < 10000; ++i)
    {
        NoteData note;
        note.noteNumber = 36 + (i * 7) % 60;
        // The integer division is intended: notes 0 to 3 start at beat 0, notes 4 to 7 at beat
        // 0.5. As each lasts 0.75 beats, eight notes sound in the first quarter beat of a step and
        // four in the rest.
        note.startBeat = (i / 4) * 0.5;
        note.lengthBeats = 0.75;

        for (int p = 0; p < 20; ++p)
            note.pitchPoints.emplace_back (p / 19.0, 0.4 * std::sin (p * 0.7));

        notes.push_back (note);
    }

    // The 2,500 chords span about 1,250 beats, so the reading starts near the middle of the list.
    double beat = 600.0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (buildChordKeyReadout (notes, beat));
        beat += 0.01;
    }
}
BENCHMARK (readOutPerTickAt10000NotesOf20Points)->Unit (benchmark::kMicrosecond);

void commitOfADialogAt5000Notes (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    TemporaryProductFolder folder;
    NoteSequence sequence;
    RollBenchSupport::fillSequence (sequence);
    BenchRoll roll (sequence);
    const auto opening = sequence.getNotes();
    auto result = opening;

    for (auto& note : result)
        note.noteNumber += 1;

    for (auto _ : state)
    {
        // Each commit gets a fresh copy of the opening notes, since the snapshot is passed as a
        // changeable object. The time of this copy is part of the result.
        auto snapshot = opening;
        RollToolSteps { roll }.commitSnapshotEdit (snapshot, result);
    }
}
BENCHMARK (commitOfADialogAt5000Notes)->Unit (benchmark::kMillisecond);
} // namespace
