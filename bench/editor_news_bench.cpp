// Speed of the What's New work: parsing a release-notes feed at its 1,200,000-character limit, one
// fold click in a notes list of 15 versions x 400 bullets (the relayout it causes), and stretching
// a sketch of 10,000 notes to a new tempo.
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "editor/NewsStore.h"
#include "editor/WhatsNewDialog.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
/** A feed of 15 versions whose bodies together come close to the limit. */
juce::String bigFeed (int bulletsPerVersion, int bulletLength)
{
    juce::StringArray versions;
    for (int v = 0; v < 15; ++v)
    {
        juce::String body;
        for (int b = 0; b < bulletsPerVersion; ++b)
        {
            if (b % 40 == 0)
                body << "## Section " << b / 40 << "\\n";
            body << "- Lead " << b << ": " << juce::String::repeatedString ("word ", bulletLength / 5) << "\\n";
        }
        versions.add ("{\"version\": \"1." + juce::String (v) + "\", \"released_on\": \"May 2026\", \"body\": \"" + body + "\"}");
    }
    return "{\"versions\": [" + versions.joinIntoString (",") + "]}";
}

void BM_ParseReleaseNotesFeed (benchmark::State& state)
{
    UserSettings settings;
    NewsStore store (settings);
    const auto feed = bigFeed (400, 180);
    for (auto _ : state)
        benchmark::DoNotOptimize (store.parseReleaseNotes (feed));
    state.counters["characters"] = (double) feed.length();
}
BENCHMARK (BM_ParseReleaseNotesFeed)->Unit (benchmark::kMillisecond);

void BM_NotesFoldClick (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    NewsStore::instance().parseReleaseNotes (bigFeed (400, 60));
    WhatsNewDialog::NotesContent notes ("1.0");   // 1.0 starts unfolded
    notes.layoutRows (620);
    const auto row = notes.rows[0];
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { row.x + 10.0f, row.y + 5.0f }, {}, 1.0f, 0.0f,
                                  0.0f, 0.0f, 0.0f, &notes, &notes, now, { row.x + 10.0f, row.y + 5.0f }, now, 1, false);
    for (auto _ : state)
        notes.mouseDown (press);   // folds, then unfolds, version 1.0 with its 400 bullets
    state.counters["rows"] = (double) notes.rows.size();
}
BENCHMARK (BM_NotesFoldClick)->Unit (benchmark::kMillisecond);

void BM_ApplyTempoStretch (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    NewsStore::setEndpoints ("http://127.0.0.1:9/", "http://127.0.0.1:9/");
    GlimmerodeAudioProcessor processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor.createEditor()));
    editor->setSize (1400, 850);
    RollBenchSupport::fillSequence (processor.getNoteSequence(), true, 10000);

    bool slower = true;
    for (auto _ : state)
    {
        // Alternating 120 -> 60 and 60 -> 120 keeps the sketch where it was.
        editor->applyTempoStretch (slower ? 120.0 : 60.0, slower ? 60.0 : 120.0, false);
        slower = ! slower;
    }
    state.counters["notes"] = (double) processor.getNoteSequence().getNoteCount();
}
BENCHMARK (BM_ApplyTempoStretch)->Unit (benchmark::kMillisecond);
}
