// Speed of the roll around the notes: the static background of a 3840 x 2160 roll at the deepest
// horizontal zoom (12-tone rows with scale, predictor and groove, or labelled 19-tone rows); a
// 20-cycle vibrato ribbon at that zoom, with the heap allocations of its geometry and of a whole
// note paint; the chop pieces of 200 chopped notes rebuilt after an edit against a paint that
// reuses them, and their rebuild alone; and the key column and the floating overview of a 5,000-note sketch while 8 trigger
// slots play. The frame budget is 16 ms.
#include "model/NoteSequence.h"
#include "dialogs/GrooveSettings.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/paint/PitchRibbon.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include "AllocationCounter.h"
#include "RollBenchSupport.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/paint/RollChopCache.h"

#include <benchmark/benchmark.h>

#include <memory>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
using namespace RollBenchSupport;

constexpr int kLargeWidth = 3840, kLargeHeight = 2160;
constexpr int kChoppedNotes = 200;
constexpr int kTriggerSlots = 8;

class AroundRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::renderBackground;
    using PianoRollEditor::renderNote;
    using PianoRollEditor::paintNoteBodies;
    using PianoRollEditor::paintKeyColumn;
    using PianoRollEditor::paintNavigationPanel;
    using PianoRollEditor::viewModel;
    using PianoRollEditor::gridState;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::navigation;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::localNotes;
    using PianoRollEditor::displaySettings;
    using PianoRollEditor::chopCache;
};

/** A roll of the given size whose first paint has sized its timeline. */
struct Roll
{
    Roll (int width, int height)
    {
        initialiseJuceOnce();
        roll = std::make_unique<AroundRoll> (sequence);
        roll->setSize (width, height);
        image = juce::Image (juce::Image::ARGB, width, height, true);
        paint();
    }

    void paint()
    {
        juce::Graphics g (image);
        roll->paint (g);
    }

    NoteSequence sequence;
    std::unique_ptr<AroundRoll> roll;
    juce::Image image;
};

void backgroundAtMaximumZoom (benchmark::State& state)
{
    Roll r (kLargeWidth, kLargeHeight);
    NoteData note;
    note.noteNumber = 64;
    r.sequence.addNote (note);
    r.paint();

    auto& roll = *r.roll;
    roll.viewModel.horizontalZoom = RollCoreSteps { roll }.maxHorizontalZoom();
    roll.viewModel.verticalZoom = 12.8f;    // 10 rows, 206 px each
    roll.viewModel.scrollKey = 58.0f;
    if (state.range (0) == 0)
    {
        roll.setScaleHighlight (true, 4, 0);
        roll.gridState.scalePredictor = true;
        roll.noteSelection.primaryNoteId = roll.localNotes.front().id;
        GrooveSettings groove;
        groove.enabled = true;
        groove.swing = 0.5f;
        roll.setGrooveSettings (groove);
    }
    else
    {
        roll.gridState.edoDivision = 19;
    }
    r.paint();

    juce::Graphics g (r.image);
    for (auto _ : state)
        roll.renderBackground (g);

    state.counters["px_per_beat"] = RollCoordinateSteps { roll }.getPixelsPerBeat();
    state.SetLabel (state.range (0) == 0 ? "12-tone, scale, predictor, groove" : "19-tone, labelled rows");
}

/** A 4-beat note with a 20-cycle vibrato over all of it, at the deepest zoom (0.5 beat in view). */
struct VibratoAtExtremeZoom : Roll
{
    VibratoAtExtremeZoom() : Roll (kRollWidth, kRollHeight)
    {
        note.noteNumber = 60;
        note.startBeat = 0.0;
        note.lengthBeats = 4.0;
        note.pitchPoints = { { 0.0, 0.0 }, { 1.0, 0.0 } };
        LfoSpan span;
        span.cycles = 20.0;
        span.depth = 0.5;
        span.shape = makeSineShapePoints();
        span.renderedPoints = renderLfoToPoints (span, {});
        note.lfoSpans.push_back (span);
        sequence.addNote (note);
        note = sequence.getNotes().front();

        roll->viewModel.horizontalZoom = RollCoreSteps { *roll }.maxHorizontalZoom();
        roll->viewModel.verticalZoom = 16.0f;
        roll->viewModel.scrollKey = 62.0f;
        roll->viewModel.scrollBeat = 1.8f;
        paint();
    }

    NoteData note;
};

void vibratoRibbonPaint (benchmark::State& state)
{
    VibratoAtExtremeZoom v;
    juce::Graphics g (v.image);
    v.roll->renderNote (g, v.note, false);

    std::size_t allocations = 0;
    {
        const AllocationCounter::Scope counted;
        for (auto _ : state)
            v.roll->renderNote (g, v.note, false);
        allocations = counted.allocations();
    }

    state.counters["note_px"] = RollCoordinateSteps { *v.roll }.getPixelsPerBeat() * 4.0f;
    state.counters["allocs_per_paint"] = benchmark::Counter ((double) allocations / (double) state.iterations());
}

void vibratoRibbonGeometry (benchmark::State& state)
{
    VibratoAtExtremeZoom v;
    const auto geo = RollNoteQueries { *v.roll }.getNoteGeometry (v.note);
    const auto grid = RollCoordinateSteps { *v.roll }.getGridArea().toFloat();
    PitchRibbon::Placement place;
    place.noteX = geo.x;
    place.noteWidth = geo.width;
    place.rowCentre = geo.rowCentre;
    place.keyHeight = place.rowHeight = geo.keyHeight;
    place.lineWidth = v.roll->displaySettings.noteWidthFactor;
    place.gridLeft = grid.getX();
    place.gridRight = grid.getRight();

    PitchRibbon ribbon;
    ribbon.build (v.note, place);

    std::size_t allocations = 0;
    {
        const AllocationCounter::Scope counted;
        for (auto _ : state)
            ribbon.build (v.note, place);
        allocations = counted.allocations();
    }

    state.counters["steps"] = ribbon.getEdgePointCount() - 2;
    state.counters["allocs_per_build"] = benchmark::Counter ((double) allocations / (double) state.iterations());
}

/** Chopped note i of 200: 8 slices of a bent curve, 24 to a row of bars. */
NoteData makeChoppedNote (int i)
{
    NoteData note;
    note.noteNumber = 48 + i % 24;
    note.startBeat = (i / 24) * 4.0;
    note.lengthBeats = 3.5;
    note.pitchPoints = { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, -1.0 } };
    note.hasChop = true;
    note.chop.sliceTimes = { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 };
    note.chop.gap = 0.2;
    return note;
}

/** 200 chopped notes of 8 slices each, with bent curves, all in view. Range 0 paints them as they
    are; range 1 edits one note's velocity first, which rebuilds that note's pieces and redraws the
    layer's image where the note lies. */
void chopPiecesAfterAnEdit (benchmark::State& state)
{
    Roll r (kRollWidth, kRollHeight);
    r.sequence.beginBatch();
    for (int i = 0; i < kChoppedNotes; ++i)
        r.sequence.addNote (makeChoppedNote (i));
    r.sequence.endBatch();

    auto& roll = *r.roll;
    roll.viewModel.horizontalZoom = 1.0f;
    roll.viewModel.verticalZoom = 4.0f;
    roll.viewModel.scrollKey = 127.0f - 75.0f;

    // Two frames of the same state, as any idle moment gives: the note layer's image is drawn.
    r.paint();
    r.paint();

    const int edited = r.sequence.getNotes().front().id;
    const bool edit = state.range (0) != 0;
    int velocity = 1;
    juce::Graphics g (r.image);

    for (auto _ : state)
    {
        if (edit)
        {
            velocity = velocity % 127 + 1;
            r.sequence.setNoteVelocity (edited, velocity);
            roll.syncNotesFromModel();
        }
        roll.paintNoteBodies (g);
    }

    state.SetLabel (edit ? "after an edit (pieces rebuilt)" : "pieces reused");
}

/** The pieces of the same 200 chopped notes built again, without painting them. */
void chopPiecesRebuild (benchmark::State& state)
{
    Roll r (kRollWidth, kRollHeight);
    r.sequence.beginBatch();
    for (int i = 0; i < kChoppedNotes; ++i)
        r.sequence.addNote (makeChoppedNote (i));
    r.sequence.endBatch();
    r.paint();

    const auto& notes = r.roll->localNotes;
    std::size_t pieces = 0;
    for (auto _ : state)
    {
        r.roll->chopCache->chopSliceCache.clear();
        for (const auto& note : notes)
            r.roll->chopCache->buildChopPieces (note, r.roll->chopCache->chopSliceCache[note.id]);
        pieces = 0;
        for (const auto& entry : r.roll->chopCache->chopSliceCache)
            pieces += entry.second.pieces.size();
    }

    state.counters["pieces"] = static_cast<double> (pieces);
}

/** 5,000 curved notes in view, a processor whose 8 trigger slots play cues through the sketch. */
struct PlayingTriggers : Roll
{
    PlayingTriggers() : Roll (kRollWidth, kRollHeight)
    {
        fillSequence (sequence);
        roll->setProcessor (&processor);
        processor.triggerPolyMode = 1;
        for (int i = 0; i < kTriggerSlots; ++i)
        {
            auto& slot = processor.triggerPlayer.triggerSlotStates[(size_t) i];
            slot.start = 0.5 * i;
            slot.cueStart = 32.0 * i;
            slot.length = 16.0;
            slot.loopBackOffset = 4.0;
            slot.colorIndex = i;
            slot.active = true;
        }
        roll->playbackState.playbackMode = 1;
        roll->isPlaying = true;
        roll->playheadBeat = 27.0;
        roll->viewModel.verticalZoom = 1.0f;
        roll->viewModel.scrollKey = 0.0f;
        roll->viewModel.navigationFloating = true;
        roll->navigation->navigationPanelBounds = { 200.0f, 150.0f, 800.0f, 500.0f };
        paint();
    }

    GlimmerodeAudioProcessor processor;
};

void keyColumnWhileTriggersPlay (benchmark::State& state)
{
    PlayingTriggers p;
    juce::Graphics g (p.image);
    for (auto _ : state)
        p.roll->paintKeyColumn (g);
}

void floatingOverviewWhileTriggersPlay (benchmark::State& state)
{
    PlayingTriggers p;
    juce::Graphics g (p.image);
    for (auto _ : state)
        p.roll->paintNavigationPanel (g);
}
} // namespace

BENCHMARK (backgroundAtMaximumZoom)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (vibratoRibbonPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (vibratoRibbonGeometry)->Unit (benchmark::kMicrosecond);
BENCHMARK (chopPiecesAfterAnEdit)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (chopPiecesRebuild)->Unit (benchmark::kMillisecond);
BENCHMARK (keyColumnWhileTriggersPlay)->Unit (benchmark::kMicrosecond);
BENCHMARK (floatingOverviewWhileTriggersPlay)->Unit (benchmark::kMillisecond);
