// Painting: the note layer pass. Which notes are drawn and in which order (selected notes last, on
// top), and what lies under and over them: base-pitch guides, the Pitch Wheel mode's shared-bend
// preview, point markers and end badges, pre-quantize outlines, notes being recorded and the
// chop-range curves, all clipped to the grid and, in Reveal Mode, to the part already played.
// The layer is kept as an image; a change to some notes redraws the image only where they were
// and are.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/WholePixelImage.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/core/ScopedPaintTimer.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/paint/DrawnBoundsRecorder.h"
#include "pianoroll/paint/NoteFill.h"
#include "pianoroll/paint/RollPaintCaches.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/paint/PaintKeyHash.h"
#include "pianoroll/paint/RollLayerShift.h"
#include "pianoroll/paint/RollNoteLayerCache.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/paint/RollPaintCommands.h"

namespace
{
constexpr int kCullMargin = 24;
constexpr float kCurveWanderRows = 8.0f;

// Base-pitch guides: 4 px dashes every 8 px, counted from the first pitch point.
const juce::Colour kGuideColour { 0xFF334155 };
constexpr float kGuideAlpha = 0.65f;
constexpr double kGuidePeriod = 8.0, kGuideDash = 4.0;

// Shared-bend preview.
constexpr int kPitchWheelMode = 1;
constexpr int kMinBendSamples = 12;
constexpr double kBendDifference = 0.05;
constexpr juce::uint8 kBendBandAlpha = 31, kBendCentreAlpha = 89, kBendEdgeAlpha = 51;
constexpr float kDashes[] = { 4.0f, 3.0f };

// Pre-quantize outlines.
constexpr double kMovedByQuantize = 1.0e-6;
constexpr juce::uint8 kQuantizeOutlineAlpha = 76;
constexpr float kQuantizeOutlineCorner = 2.0f;

// Notes being recorded.
constexpr double kMinRecordedBeats = 0.01;
constexpr float kRecordedFillAlpha = 0.45f;
constexpr double kPulseRate = 0.006;
const juce::Colour kRecordingRed { 0xFFEF4444 };
constexpr float kRecordingRimAlpha = 0.7f, kRecordingRim = 1.5f, kRecordingCorner = 2.0f;
constexpr float kEndBarWidth = 2.0f, kEndBarAlpha = 0.7f, kEndBarPulse = 0.3f;
constexpr float kPitchTraceAlpha = 0.65f, kPitchTraceWidth = 1.5f;
const juce::Colour kPressureTraceColour { 0x66F472B6 };
const juce::Colour kSlideTraceColour { 0x6660A5FA };
constexpr float kExpressionTraceWidth = 1.0f, kExpressionTraceScale = 2.0f;

// Chop-range curves.
const juce::Colour kChopRangeColour { 0x40FBBF24 };
constexpr int kMinChopRangeSamples = 16;
constexpr float kChopRangeSamplesPerPixel = 0.25f;
constexpr int kMaxChopRangeSamples = 1 << 16;

/** The notes that can lead the Pitch Wheel channel (every note not ghosted), ordered by start, and
    the longest of them: the notes covering a beat are then the ones starting within that length
    before it, found by a binary search instead of a scan of every note for every sample. Rebuilt
    once per paint pass (paintNoteBodies) or when asked about another note copy. Message thread only. */
struct BendLeadIndex
{
    void build (const std::vector<NoteData>& notes)
    {
        byStart.clear();
        longest = 0.0;
        for (const auto& note : notes)
            if (! note.ghosted)
            {
                byStart.push_back (&note);
                if (note.lengthBeats > longest)
                    longest = note.lengthBeats;
            }

        std::sort (byStart.begin(), byStart.end(), [] (const NoteData* a, const NoteData* b) { return a->startBeat < b->startBeat; });
        builtFor = &notes;
        builtData = notes.data();
        builtSize = notes.size();
    }

    bool isBuiltFor (const std::vector<NoteData>& notes) const noexcept
    {
        return builtFor == &notes && builtData == notes.data() && builtSize == notes.size();
    }

    std::vector<const NoteData*> byStart;
    double longest = 0.0;
    const std::vector<NoteData>* builtFor = nullptr;
    const NoteData* builtData = nullptr;
    size_t builtSize = 0;
};

BendLeadIndex& bendLeadIndex()
{
    static BendLeadIndex index;
    return index;
}

/** The pitch offset that the one Pitch Wheel channel plays at a beat: the curve of the covering
    note that wins (a curved note over a straight one, then the later start, then the higher id).
    The winner does not depend on the order the candidates are visited in. */
double leadPitchOffsetAt (const BendLeadIndex& index, double beat)
{
    const NoteData* lead = nullptr;
    const auto& byStart = index.byStart;

    // Candidates start at or before the beat and no earlier than the longest note's length before it.
    auto it = std::upper_bound (byStart.begin(), byStart.end(), beat,
                                [] (double b, const NoteData* n) { return b < n->startBeat; });

    while (it != byStart.begin())
    {
        const NoteData& note = **--it;
        if (note.startBeat < beat - index.longest)
            break;

        if (beat < note.startBeat || beat > note.startBeat + note.lengthBeats)
            continue;

        if (lead == nullptr)
        {
            lead = &note;
            continue;
        }

        const bool curved = ! note.pitchPoints.empty();
        const bool leadCurved = ! lead->pitchPoints.empty();

        if (curved != leadCurved)
        {
            if (curved)
                lead = &note;
            continue;
        }

        if (note.startBeat > lead->startBeat || (note.startBeat == lead->startBeat && note.id > lead->id))
            lead = &note;
    }

    return lead != nullptr ? lead->pitchAtBeat (beat) : 0.0;
}

/** The note of an id: a binary search, since the note copy keeps the store's order (ids ascending),
    with a scan only when that search misses (a note gone, or a copy edited out of order). */
const NoteData* findNoteInIdOrder (const std::vector<NoteData>& notes, int id)
{
    const auto it = std::lower_bound (notes.begin(), notes.end(), id, [] (const NoteData& n, int key) { return n.id < key; });
    if (it != notes.end() && it->id == id)
        return &*it;

    const auto found = std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
    return found != notes.end() ? &*found : nullptr;
}

void strokeDashed (juce::Graphics& g, const juce::Path& path, juce::Path& scratch)
{
    juce::PathStrokeType (1.0f).createDashedStroke (scratch, path, kDashes, 2);
    g.fillPath (scratch);
}

// Region redraw of the note layer image.
constexpr double kMaxRegionShare = 0.5;   // of the image's pixels; above it the whole layer is drawn again
constexpr int kContentBandRows = 32;      // device rows per band of the image's content cells
constexpr int kContentCellColumns = 64;   // device columns per content cell
constexpr int kSliverColumns = 2;         // device columns of the sliver that widens a redrawn region's clip
constexpr float kMarkerReach = 8.0f;      // beyond half a marker's size: hover growth, sprite padding, drop shadow
constexpr float kBadgeReach = 3.0f;       // beyond a badge's growth when emphasised: its shadow and outline
constexpr float kBadgeGrowth = 0.06f;     // half the emphasised badge's growth, with room to spare
constexpr int kColourByPitch = 3;         // a note's expression colour mode: its pitch among all the notes' pitches

// Moving the image with the scroll.
constexpr int kPinnedColumns = 1;         // device columns at the grid's right end whose shapes the renderer pins
constexpr float kViewEdgeReach = 48.0f;   // px from the grid's ends within which a note's drawing follows the view
constexpr float kLabelReach = 2.0f;       // px around a label's box that its glyphs' antialiasing and placement may touch

void addPoints (PaintKeyHash& hash, const std::vector<PitchPoint>& points)
{
    hash.add (static_cast<std::int64_t> (points.size()));
    for (const auto& p : points)
    {
        for (const double v : { p.time, p.value, p.handleInX, p.handleInY, p.handleOutX, p.handleOutY })
            hash.add (v);
        hash.add (static_cast<int> (p.handlesBroken) | static_cast<int> (p.origin) << 1);
    }
}

template <typename Span>
void addSpan (PaintKeyHash& hash, const Span& span)
{
    for (const double v : { span.t0, span.t1, span.startValue, span.endValue, span.cycles, span.depth })
        hash.add (v);
    for (const int v : { span.ai0, span.ai1, static_cast<int> (span.tiedEndpoints), static_cast<int> (span.perpMode) })
        hash.add (v);
    addPoints (hash, span.shape);
    addPoints (hash, span.depthEnv);
    addPoints (hash, span.speedEnv);
    addPoints (hash, span.renderedPoints);
}

/** Every field of a note: a note whose hash is unchanged draws the same (a field added to the note
    record must be added here, or an edit of it alone would leave the image stale). */
std::uint64_t hashNoteData (const NoteData& n)
{
    PaintKeyHash hash;
    for (const int v : { n.noteNumber, n.velocity, n.releaseVelocity, n.id, n.expressionColourMode, n.expressionGradient, n.exprCCLane,
                         n.stackGroup, static_cast<int> (n.pressureEdited), static_cast<int> (n.slideEdited), static_cast<int> (n.panEdited),
                         static_cast<int> (n.ghosted), static_cast<int> (n.hasCustomColours), static_cast<int> (n.usesDefaultDesign),
                         static_cast<int> (n.hasRecordedCurves), static_cast<int> (n.hasPointColour), static_cast<int> (n.hasChop) })
        hash.add (v);
    for (const double v : { n.microPitch, n.startBeat, n.lengthBeats, n.playEndBeat, n.curveOriginBeat })
        hash.add (v);
    hash.add (n.lineWidth);
    hash.add (n.opacity);
    for (const std::uint32_t v : { n.colourA, n.colourB, n.pointColour })
        hash.add (static_cast<std::uint64_t> (v));

    for (const auto* points : { &n.pitchPoints, &n.pressurePoints, &n.slidePoints, &n.panPoints })
        addPoints (hash, *points);

    hash.add (static_cast<std::int64_t> (n.gradientStops.size()));
    for (const auto& stop : n.gradientStops)
    {
        hash.add (stop.position);
        hash.add (static_cast<std::uint64_t> (stop.colour));
    }

    hash.add (static_cast<std::int64_t> (n.lfoSpans.size()));
    for (const auto& span : n.lfoSpans)
        addSpan (hash, span);
    hash.add (static_cast<std::int64_t> (n.expressionLfoSpans.size()));
    for (const auto& span : n.expressionLfoSpans)
    {
        hash.add (span.type);
        addSpan (hash, span);
    }

    const auto& chop = n.chop;
    for (const int v : { chop.mode, chop.slices, chop.ra0, chop.ra1, static_cast<int> (chop.curve) })
        hash.add (v);
    for (const double v : { chop.gap, chop.rhythmLength, chop.rhythmRate, chop.rangeStart, chop.rangeEnd })
        hash.add (v);
    for (const auto* points : { &chop.shapePoints, &chop.velocityPoints, &chop.gapPoints })
        addPoints (hash, *points);
    hash.add (static_cast<std::int64_t> (chop.sliceTimes.size()));
    for (const double t : chop.sliceTimes)
        hash.add (t);
    hash.add (static_cast<std::int64_t> (chop.ranges.size()));
    for (const auto& range : chop.ranges)
    {
        hash.add (range.start);
        hash.add (range.end);
    }

    return hash.state;
}
} // namespace

//==================================================================================================
void PianoRollEditor::paintNoteBodies (juce::Graphics& g)
{
    if (noteLayerCache == nullptr)
        noteLayerCache = std::make_unique<RollNoteLayerCache>();

    auto& cache = *noteLayerCache;
    if (layerShifts == nullptr)
        layerShifts = std::make_unique<RollLayerShifts>();
    auto& shift = layerShifts->notes;
    const bool intoCache = cache.rendering;
    ScopedPaintTimer timer (&paintSectionMs[sectionNotes], ! intoCache && RollPaintCommands { *this }.isPaintTimingEnabled());

    const auto gridInt = RollCoordinateSteps { *this }.getGridArea();
    const auto grid = gridInt.toFloat();
    const auto& theme = ThemeManager::instance();
    const float kh = RollCoordinateSteps { *this }.getKeyHeight();
    const float ppb = RollCoordinateSteps { *this }.getPixelsPerBeat();

    const auto overlapsGrid = [&] (const RollNoteGeometry& geo)
    {
        return geo.isFinite() && geo.right >= grid.getX() && geo.x <= grid.getRight();
    };

    // Visible notes: the area grown by 24 px, and rows up to 8 rows beyond it because curves wander.
    const float wander = kCurveWanderRows * kh;
    const auto isVisibleIn = [&] (const RollNoteGeometry& geo, juce::Rectangle<int> area)
    {
        const auto bounds = area.expanded (kCullMargin);
        return overlapsGrid (geo) && ! (geo.right < static_cast<float> (bounds.getX()) || geo.x > static_cast<float> (bounds.getRight())
                                        || geo.rowTop < static_cast<float> (bounds.getY()) - wander
                                        || geo.rowTop > static_cast<float> (bounds.getBottom()) + wander);
    };

    // The passes of one note drawn outside its renderer, each for one note, so that everything a
    // note draws can also be measured alone.
    const auto drawGuide = [&] (juce::Graphics& gg, const NoteData& note)
    {
        if (note.ghosted || note.pitchPoints.empty())
            return;

        const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
        if (! overlapsGrid (geo))
            return;

        // On a device pixel row, so that the dashes move with a view moved by whole device pixels.
        const auto clip = gg.getClipBounds();
        const float y = floorToDevicePixel (geo.rowTop + kh / 2.0f, gg.getInternalContext().getPhysicalPixelScaleFactor());
        if (! (y + 1.0f > static_cast<float> (clip.getY()) && y < static_cast<float> (clip.getBottom())))
            return;

        gg.setColour (kGuideColour.withAlpha (kGuideAlpha));

        // Doubles: far along a zoomed-in note a float step of 8 px could round away and never end.
        const double xs = geo.x + geo.width * static_cast<float> (note.pitchPoints.front().time);
        const double len = geo.right - xs;
        const double end = std::min (grid.getRight() - xs, len);

        for (double k = std::max (0.0, kGuidePeriod * std::floor ((grid.getX() - xs) / kGuidePeriod)); k < end; k += kGuidePeriod)
            gg.fillRect (juce::Rectangle<float>::leftTopRightBottom (static_cast<float> (xs + k), y, static_cast<float> (xs + std::min (len, k + kGuideDash)), y + 1.0f));
    };

    const auto drawQuantizeOutline = [&] (juce::Graphics& gg, const NoteData& before)
    {
        const auto* now = findNoteInIdOrder (localNotes, before.id);
        if (now == nullptr || (std::abs (now->startBeat - before.startBeat) < kMovedByQuantize
                                        && std::abs (now->lengthBeats - before.lengthBeats) < kMovedByQuantize))
            return;

        const auto geo = RollNoteQueries { *this }.getNoteGeometry (before);
        gg.setColour (theme.getAccentColour().withAlpha (kQuantizeOutlineAlpha));
        gg.drawRoundedRectangle (geo.x, geo.rowTop + 1.0f, geo.width, kh - 2.0f, kQuantizeOutlineCorner, 1.0f);
    };

    const auto drawChopRange = [&] (juce::Graphics& gg, const NoteData& note)
    {
        if (! note.hasChop || note.pitchPoints.empty())
            return;

        const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
        if (! overlapsGrid (geo))
            return;

        static juce::Path curve, dashed;
        const double rs = note.chop.rangeStart;
        const double re = note.chop.rangeEnd;
        const int n = std::max (kMinChopRangeSamples, clampedIntCast (kChopRangeSamplesPerPixel * (re - rs) * geo.width, 0, kMaxChopRangeSamples));

        curve.clear();
        for (int i = 0; i <= n; ++i)
        {
            const double t = rs + (re - rs) * i / n;
            const juce::Point<float> p (geo.x + geo.width * static_cast<float> (t),
                                        geo.rowCentre - kh * static_cast<float> (pitchCurveValueAt (note.pitchPoints, t)));
            if (i == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }

        gg.setColour (kChopRangeColour);
        strokeDashed (gg, curve, dashed);
    };

    // In Pitch Wheel mode a note's preview shows the bend that other notes lead: its drawing depends
    // on them, so a change to one note is drawn into the whole image again.
    const bool sharedBendShown = processor != nullptr && processor->midiOutputMode.load (std::memory_order_acquire) == kPitchWheelMode
                                 && std::any_of (localNotes.begin(), localNotes.end(),
                                                 [] (const NoteData& n) { return ! n.ghosted && ! n.pitchPoints.empty(); });

    const bool regionPass = intoCache && cache.redrawRegion != nullptr;
    const auto skippedInRegion = [&] (const NoteData& note)
    {
        return regionPass && cache.touchesRegion[static_cast<size_t> (&note - localNotes.data())] == 0;
    };

    if (! intoCache)
    {
        // Everything the layer shows beyond the play head, the notes' own state and the scroll: the
        // zooms and size, the looks, the labels and the modes the notes are drawn in.
        const auto layerKey = [this] (float scale)
        {
            const auto& settings = UserSettings::instance();
            const auto& looks = ThemeManager::instance();
            const auto area = RollCoordinateSteps { *this }.getGridArea();
            PaintKeyHash hash;

            hash.add (scale);
            hash.add (UserSettings::getUiScaleFactor (settings));
            for (const int v : { getWidth(), getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), viewModel.keyColumnWidth, gridState.edoDivision })
                hash.add (v);
            for (const float v : { viewModel.horizontalZoom, viewModel.verticalZoom, RollCoordinateSteps { *this }.getPixelsPerBeat(), RollCoordinateSteps { *this }.getKeyHeight(), displaySettings.noteWidthFactor, displaySettings.pitchPointSize })
                hash.add (v);

            for (const auto colour : { looks.getAccentColour(), looks.getAccent2Colour(), looks.getNoteColour(), looks.getNoteHighlightColour(),
                                       looks.getSelectedNoteGlowColour(), looks.getBackgroundColour() })
                hash.add (colour);

            for (const int v : { static_cast<int> (displaySettings.cleanView), static_cast<int> (displaySettings.pitchPointsHidden), static_cast<int> (tool),
                                 static_cast<int> (isPlaying.load (std::memory_order_acquire)), static_cast<int> (RollCoordinateSteps { *this }.usesPitchDivision()),
                                 static_cast<int> (settings.getHideGhostsDuringPlayback()), settings.getAssignWidthSource(),
                                 static_cast<int> (noteLook.expressionPitchGlobal) })
                hash.add (v);

            // Notes coloured by pitch take their colour from where it lies among all the notes'
            // pitches, and notes coloured by a lane from the lane: a change to either recolours
            // notes that did not change themselves.
            if (! noteLook.expressionPitchGlobal)
                hash.add (noteLayerCache->pitchRange);
            hash.add (localLanesVersion);

            if (processor != nullptr)
            {
                hash.add (processor->midiOutputMode.load (std::memory_order_acquire));
                hash.add (static_cast<int> (processor->getSpectrogramScanner().hasImage()));
            }

            for (const auto& preset : gradientPresets)
                for (const auto& stop : preset.stops)
                {
                    hash.add (stop.position);
                    hash.add (static_cast<std::uint64_t> (stop.colour));
                }

            // The labels follow the key names, the scale degrees and the naming settings.
            if (! displaySettings.cleanView)
                for (int note = 0; note < 128; ++note)
                    hash.add (getKeyLabel (note));

            // 0 stands for "no image".
            return hash.state != 0 ? hash.state : std::uint64_t { 1 };
        };

        // Each note's state: its data (hashed again only when the note copy moved) and the marks
        // the selection, the hovers and the drags put on it. Returns all of them in one hash.
        const auto noteStates = [this, &cache]
        {
            const size_t count = localNotes.size();
            if (cache.hashedVersion != localNotesVersion || cache.dataHashes.size() != count)
            {
                cache.dataHashes.resize (count);
                double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
                for (size_t i = 0; i < count; ++i)
                {
                    const auto& note = localNotes[i];
                    cache.dataHashes[i] = hashNoteData (note);
                    low = std::min (low, static_cast<double> (note.noteNumber));
                    high = std::max (high, static_cast<double> (note.noteNumber));
                    for (const auto& point : note.pitchPoints)
                    {
                        low = std::min (low, note.noteNumber + point.value);
                        high = std::max (high, note.noteNumber + point.value);
                    }
                }

                // Only a note coloured by pitch shows the range: without one, moving the highest
                // note keeps the region redraw.
                PaintKeyHash range;
                if (std::any_of (localNotes.begin(), localNotes.end(), [] (const NoteData& n) { return n.expressionColourMode == kColourByPitch; }))
                {
                    range.add (low);
                    range.add (high);
                }
                cache.pitchRange = range.state;
                cache.hashedVersion = localNotesVersion;
            }

            cache.states.resize (count);
            for (size_t i = 0; i < count; ++i)
            {
                const int id = localNotes[i].id;
                PaintKeyHash hash;
                hash.add (cache.dataHashes[i]);
                hash.add (static_cast<int> (RollNoteQueries { *this }.isNoteSelected (id)) | static_cast<int> (id == noteSelection.primaryNoteId) << 1);

                for (auto it = noteSelection.selectedPoints.lower_bound ({ id, std::numeric_limits<int>::min() }); it != noteSelection.selectedPoints.end() && it->first == id; ++it)
                    hash.add (it->second);

                int tag = 0;
                const auto mark = [&] (bool on, int value)
                {
                    ++tag;
                    if (on)
                    {
                        hash.add (tag);
                        hash.add (value);
                    }
                };
                mark (hoverHints->hoveredPoint.first == id, hoverHints->hoveredPoint.second);
                mark (gesture->pressedSegment.first == id, gesture->pressedSegment.second);
                mark (gesture->pointDragActive && id == noteSelection.primaryNoteId, gesture->pointDragIndex);
                mark (hoverHints->noteEndBadgeHovered && hoverHints->hoveredEndBadgeNote == id, 0);
                mark (gesture->resizeActive && gesture->resizeNoteId == id, static_cast<int> (gesture->resizeFromLeft));
                mark (lfoOverlay->lfoEditNoteId == id, lfoOverlay->lfoEditSpanIndex);
                mark (gesture->activeLfoSpan.first == id, gesture->activeLfoSpan.second);
                mark (gesture->draggedLfoSpan.first == id, gesture->draggedLfoSpan.second);
                mark (gesture->segmentBendActive && gesture->segmentBendTarget.first == id, gesture->segmentBendTarget.second);
                cache.states[i] = hash.state;
            }

            // A note's outline from before a quantize is drawn as one of its marks.
            for (const auto& before : toolPreviews->quantizeSnapshot)
                if (const auto* now = findNoteInIdOrder (localNotes, before.id))
                {
                    PaintKeyHash hash;
                    hash.state = cache.states[static_cast<size_t> (now - localNotes.data())];
                    hash.add (before.startBeat);
                    hash.add (before.lengthBeats);
                    hash.add (before.noteNumber);
                    cache.states[static_cast<size_t> (now - localNotes.data())] = hash.state;
                }

            PaintKeyHash all;
            all.add (static_cast<std::int64_t> (count));
            for (const auto state : cache.states)
                all.add (state);
            return all.state;
        };

        // The point markers and end badge of a note, by their reach: their passes draw every note's
        // at once.
        const auto drawMarkReach = [&] (juce::Graphics& mg, const NoteData& note)
        {
            const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
            if (! displaySettings.pitchPointsHidden && ! note.ghosted && note.id != lfoOverlay->lfoEditNoteId && overlapsGrid (geo))
            {
                const float reach = displaySettings.pitchPointSize * 0.5f + kMarkerReach;
                for (const auto& point : note.pitchPoints)
                {
                    const double value = point.origin ? pitchCurveValueAt (note.pitchPoints, point.time) : point.value;
                    const float x = geo.x + geo.width * static_cast<float> (point.time);
                    const float y = geo.rowCentre - static_cast<float> (value) * kh;
                    if (std::isfinite (x) && std::isfinite (y))
                        mg.fillRect (juce::Rectangle<float> (x - reach, y - reach, 2.0f * reach, 2.0f * reach));
                }
            }

            juce::Rectangle<float> badge, hitBox;
            if (noteSelection.primaryNoteId >= 0 && RollHitTestSteps { *this }.getNoteEndBadgeBounds (note, badge, hitBox))
                mg.fillRect (badge.expanded (kBadgeGrowth * badge.getWidth() + kBadgeReach));
        };

        const auto measureMarks = [&] (DrawnBoundsRecorder& recorder, const NoteData& note)
        {
            recorder.takeBounds();
            juce::Graphics mg (recorder);
            mg.reduceClipRegion (gridInt);
            drawMarkReach (mg, note);
            return recorder.takeBounds();
        };

        // The device pixels of the image that one note's drawing touches in the current state:
        // its renderer's drawing and its own passes measured by a context that draws nothing, and
        // its marks by their reach.
        const auto measureNote = [&] (DrawnBoundsRecorder& recorder, const NoteData& note)
        {
            recorder.takeBounds();
            juce::Graphics mg (recorder);
            mg.reduceClipRegion (gridInt);

            if (! displaySettings.cleanView)
                drawGuide (mg, note);

            // The renderer's own drawing, not an override's: measuring draws nothing.
            if (isVisibleIn (RollNoteQueries { *this }.getNoteGeometry (note), gridInt))
                PianoRollEditor::renderNote (mg, note, RollNoteQueries { *this }.isNoteSelected (note.id));

            drawMarkReach (mg, note);

            for (const auto& before : toolPreviews->quantizeSnapshot)
                if (before.id == note.id)
                    drawQuantizeOutline (mg, before);

            drawChopRange (mg, note);
            return recorder.takeBounds();
        };

        // Where the image has content, in cells of device pixels, laid instead of the whole image.
        const auto findContent = [&] (float scale)
        {
            cache.content.clear();
            cache.contentKnown = cache.boundsKnown;
            if (! cache.boundsKnown)
                return;

            const auto imageArea = cache.image.getBounds();
            const int columns = (imageArea.getWidth() + kContentCellColumns - 1) / kContentCellColumns;
            const int bands = (imageArea.getHeight() + kContentBandRows - 1) / kContentBandRows;
            static std::vector<char> cells;
            cells.assign (static_cast<size_t> (columns * bands), 0);

            for (const auto& drawn : cache.drawnNotes)
            {
                const auto b = drawn.bounds.getIntersection (imageArea);
                if (b.isEmpty())
                    continue;

                for (int band = b.getY() / kContentBandRows; band <= (b.getBottom() - 1) / kContentBandRows; ++band)
                    for (int column = b.getX() / kContentCellColumns; column <= (b.getRight() - 1) / kContentCellColumns; ++column)
                        cells[static_cast<size_t> (band * columns + column)] = 1;
            }

            for (int band = 0; band < bands; ++band)
                for (int column = 0; column < columns;)
                {
                    if (cells[static_cast<size_t> (band * columns + column)] == 0)
                    {
                        ++column;
                        continue;
                    }

                    const int first = column;
                    while (column < columns && cells[static_cast<size_t> (band * columns + column)] != 0)
                        ++column;

                    const auto device = juce::Rectangle<int> (first * kContentCellColumns, band * kContentBandRows,
                                                              (column - first) * kContentCellColumns, kContentBandRows)
                                            .getIntersection (imageArea)
                                            .toFloat();
                    cache.content.add ((device / scale).getSmallestIntegerContainer());
                }
        };

        // Notes being recorded pulse and grow from frame to frame: that layer is always drawn live.
        const bool live = processor != nullptr && processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire);
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int w = std::max (1, juce::roundToInt (static_cast<float> (getWidth()) * scale));
        const int h = std::max (1, juce::roundToInt (static_cast<float> (getHeight()) * scale));
        const std::uint64_t states = live ? 0 : noteStates();
        const std::uint64_t fixedKey = live ? 0 : layerKey (scale);
        const std::uint64_t key = [&]() -> std::uint64_t
        {
            if (fixedKey == 0)
                return 0;
            PaintKeyHash viewed;
            viewed.add (fixedKey);
            viewed.add (viewModel.scrollBeat);
            viewed.add (viewModel.scrollKey);
            return viewed.state != 0 ? viewed.state : 1;
        }();
        const bool sizeMatches = cache.image.isValid() && cache.image.getWidth() == w && cache.image.getHeight() == h;

        // The image is laid under the same clip as the direct drawing, the play head's reveal included,
        // so a frame where only the play head moved costs one image. Most of it is transparent:
        // only the parts with content are blended.
        const auto layImageIn = [&] (const juce::RectangleList<int>& area)
        {
            juce::Graphics::ScopedSaveState saved (g);
            if (cache.contentKnown)
            {
                // The renderer clips an image to a list by cutting out each part the list leaves
                // out: a list of a few parts is cheaper than the grid's many content cells.
                static juce::RectangleList<int> within;
                within = cache.content;
                within.clipTo (area);
                g.reduceClipRegion (within);
            }
            else
            {
                g.reduceClipRegion (area);
            }
            RollPaintSteps { *this }.clipToRevealedArea (g);
            drawImageOnWholePixels (g, cache.image, juce::AffineTransform::scale (1.0f / scale));
        };

        // When the background's pass left the grid to this one, the grid is laid from one image of
        // both layers, except where the layers between them drew into it this frame (there the
        // background, those layers and this image go down in their order) and except while the
        // play head reveals the notes, whose clip moves at every frame.
        const auto layInTheirOrder = [&]
        {
            RollCoreSteps { *this }.layGridUnderNotes (g, juce::RectangleList<int> (gridInt));
            layImageIn (juce::RectangleList<int> (gridInt));
        };
        const auto layImage = [&]
        {
            auto& composite = paintCaches->grid;
            if (! composite.pending)
            {
                layImageIn (juce::RectangleList<int> (gridInt));
                return;
            }

            if (juce::Rectangle<int> revealed; RollPaintSteps { *this }.getRevealedArea (revealed))
            {
                layInTheirOrder();
                return;
            }

            const auto gridDevice = (grid * scale).getSmallestIntegerContainer().getIntersection (cache.image.getBounds());
            PaintKeyHash layout;
            for (const int v : { gridDevice.getX(), gridDevice.getY(), gridDevice.getWidth(), gridDevice.getHeight(), viewModel.keyColumnWidth })
                layout.add (v);
            layout.add (scale);
            const auto layoutKey = layout.state != 0 ? layout.state : std::uint64_t { 1 };

            static juce::RectangleList<int> content;
            content.clear();
            if (cache.contentKnown)
                for (const auto& r : cache.content)
                    content.add ((r.toFloat() * scale).getSmallestIntegerContainer());
            else
                content.add (gridDevice);

            const auto shadowDevice = (RollCoreSteps { *this }.getKeyColumnShadowArea() * scale).getSmallestIntegerContainer().expanded (1);
            const bool composed = composite.compose (layoutKey, paintCaches->backgroundCache, cache.image, content, gridDevice, shadowDevice,
                                                     [&] (juce::Graphics& cg)
                                                     {
                                                         cg.addTransform (juce::AffineTransform::scale (scale));
                                                         RollCoreSteps { *this }.paintKeyColumnShadow (cg);
                                                     });
            if (! composed)
            {
                layInTheirOrder();
                return;
            }

            composite.pending = false;
            static juce::RectangleList<int> under;
            RollGridComposite::toLogical (composite.underNotes, scale, gridInt, under);
            composite.lay (g, gridInt, under, scale);
            if (! under.isEmpty())
            {
                RollCoreSteps { *this }.layGridUnderNotes (g, under);
                layImageIn (under);
            }
        };

        // The notes whose state moved since the image was drawn: the pixels they covered and cover
        // now are cleared and drawn again, clipped to them, by every note that touches them, in the
        // order of a whole drawing. False (and the image untouched) when that would cost about as
        // much as drawing the whole layer.
        const auto redrawChangedNotes = [&]
        {
            const auto imageArea = cache.image.getBounds();
            DrawnBoundsRecorder recorder (imageArea, scale);
            static juce::RectangleList<int> region;
            static std::vector<RollNoteLayerCache::DrawnNote> next;
            static std::vector<char> seen;
            static std::unordered_map<int, size_t> oldIndexOf;

            const auto& old = cache.drawnNotes;
            const size_t count = localNotes.size();
            const bool aligned = old.size() == count
                                 && std::equal (old.begin(), old.end(), localNotes.begin(),
                                                [] (const RollNoteLayerCache::DrawnNote& d, const NoteData& n) { return d.id == n.id; });
            if (! aligned)
            {
                oldIndexOf.clear();
                for (size_t j = 0; j < old.size(); ++j)
                    oldIndexOf.emplace (old[j].id, j);
            }

            region.clear();
            next.resize (count);
            seen.assign (old.size(), 0);

            for (size_t i = 0; i < count; ++i)
            {
                const auto& note = localNotes[i];
                const RollNoteLayerCache::DrawnNote* before = nullptr;
                if (aligned)
                {
                    before = &old[i];
                }
                else if (const auto found = oldIndexOf.find (note.id); found != oldIndexOf.end() && seen[found->second] == 0)
                {
                    before = &old[found->second];
                }

                if (before != nullptr)
                    seen[static_cast<size_t> (before - old.data())] = 1;

                next[i].id = note.id;
                next[i].state = cache.states[i];

                if (before != nullptr && before->state == cache.states[i])
                {
                    next[i].bounds = before->bounds;
                    continue;
                }

                if (before != nullptr)
                    region.add (before->bounds);
                next[i].bounds = measureNote (recorder, note);
                region.add (next[i].bounds);
            }

            for (size_t j = 0; j < old.size(); ++j)
                if (seen[j] == 0)
                    region.add (old[j].bounds);

            region.clipTo (imageArea);
            double pixels = 0.0;
            for (const auto& r : region)
                pixels += static_cast<double> (r.getWidth()) * r.getHeight();
            if (pixels > kMaxRegionShare * imageArea.getWidth() * imageArea.getHeight())
                return false;

            // The renderer pins the path edges that lie beyond its clip's right end inside the clip's
            // last pixel column. A sliver at the grid's right end makes the region's clip reach as far
            // as a whole drawing's, so a shape crossing the region's right side fills as it does there.
            if (! region.isEmpty())
            {
                const auto gridDevice = (grid * scale).getSmallestIntegerContainer().getIntersection (imageArea);
                region.add (gridDevice.withLeft (gridDevice.getRight() - kSliverColumns).withHeight (1));
            }

            cache.drawnNotes.swap (next);
            cache.drawnStates = states;
            cache.touchesRegion.resize (count);
            for (size_t i = 0; i < count; ++i)
                cache.touchesRegion[i] = region.intersectsRectangle (cache.drawnNotes[i].bounds) ? 1 : 0;

            for (const auto& r : region)
                cache.image.clear (r);
            paintCaches->grid.notes.drawn (region);

            if (! region.isEmpty())
            {
                juce::Graphics cg (cache.image);
                cg.reduceClipRegion (region);
                cg.addTransform (juce::AffineTransform::scale (scale));
                const juce::ScopedValueSetter<bool> rendering (cache.rendering, true);
                const juce::ScopedValueSetter<const juce::RectangleList<int>*> redrawn (cache.redrawRegion, &region);
                paintNoteBodies (cg);
            }

            findContent (scale);
            return true;
        };

        // Where beat 0 and the top row lie, and the grid's device pixels in the image.
        const juce::Point<float> origin (beatToX (0.0), RollCoordinateSteps { *this }.fractionalPitchToY (static_cast<double> (kNumKeys - 1)));
        const auto gridDevice = grid * scale;
        const auto outer = gridDevice.getSmallestIntegerContainer().getIntersection (cache.image.getBounds());

        // Each strip is drawn on its own, with the notes near it only. The renderer pins the edges
        // of a shape that crosses its clip's right end inside the clip's last column, which a whole
        // drawing does only at the grid's right end: a strip that ends before it is drawn with one
        // column more in its clip, and that column's pixels are put back as they were. One
        // rectangle of clip keeps every shape's rasterising to the strip's own width.
        const auto drawStrips = [&] (const juce::RectangleList<int>& strips)
        {
            static juce::RectangleList<int> near;
            static std::vector<juce::uint32> keptColumn;
            for (const auto& strip : strips)
            {
                const bool pinned = strip.getRight() < outer.getRight();
                const auto column = juce::Rectangle<int> (strip.getRight(), strip.getY(), kPinnedColumns, strip.getHeight())
                                        .getIntersection (cache.image.getBounds());
                if (pinned)
                {
                    const juce::Image::BitmapData pixels (cache.image, juce::Image::BitmapData::readOnly);
                    keptColumn.resize (static_cast<size_t> (column.getWidth() * column.getHeight()));
                    auto* kept = keptColumn.data();
                    for (int y = column.getY(); y < column.getBottom(); ++y, kept += column.getWidth())
                        std::memcpy (kept, pixels.getPixelPointer (column.getX(), y), static_cast<size_t> (column.getWidth()) * sizeof (juce::uint32));
                }

                paintCaches->grid.notes.drawn (juce::RectangleList<int> (strip));
                cache.image.clear (strip);
                near.clear();
                near.add ((strip.toFloat() / scale).getSmallestIntegerContainer());

                {
                    juce::Graphics cg (cache.image);
                    cg.reduceClipRegion (pinned ? strip.getUnion (column) : strip);
                    cg.addTransform (juce::AffineTransform::scale (scale));
                    const juce::ScopedValueSetter<bool> rendering (cache.rendering, true);
                    const juce::ScopedValueSetter<const juce::RectangleList<int>*> drawn (cache.stripAreas, &near);
                    paintNoteBodies (cg);
                }

                if (pinned)
                {
                    const juce::Image::BitmapData pixels (cache.image, juce::Image::BitmapData::writeOnly);
                    const auto* kept = keptColumn.data();
                    for (int y = column.getY(); y < column.getBottom(); ++y, kept += column.getWidth())
                        std::memcpy (pixels.getPixelPointer (column.getX(), y), kept, static_cast<size_t> (column.getWidth()) * sizeof (juce::uint32));
                }
            }

            if (cache.contentKnown)
            {
                for (const auto& strip : strips)
                    cache.content.add ((strip.toFloat() / scale).getSmallestIntegerContainer());
                cache.content.clipTo (gridInt);
            }
        };

        // Only the scroll moved since the picture was drawn: the image is moved by the scrolled
        // distance and the strips it uncovers are drawn. The notes' recorded bounds do not follow:
        // the next change of a note draws the whole image again.
        const auto shiftImage = [&]
        {
            const auto imageArea = cache.image.getBounds();
            const int left = static_cast<int> (std::ceil (gridDevice.getX())), top = static_cast<int> (std::ceil (gridDevice.getY()));
            const auto moving = juce::Rectangle<int>::leftTopRightBottom (left, top, static_cast<int> (std::floor (gridDevice.getRight())),
                                                                        static_cast<int> (std::floor (gridDevice.getBottom())))
                                    .getIntersection (imageArea);

            // The renderer pins the edges of a shape cut by its clip's right end inside the clip's
            // last column: that column of the old picture is drawn again wherever it moved.
            static RollLayerShift::Plan plan;
            if (moving.isEmpty() || ! shift.plan (origin, scale, outer, moving, kPinnedColumns, plan))
                return false;

            // A note cut by the grid's left or right end is drawn for the part that shows (its label
            // kept in view, its curve sampled where it shows): moved, it is not the note drawn afresh.
            // After a move by whole pixels the rest of the picture is exact: where those notes lie is
            // kept, with what earlier such moves left inexact moved along, and the frame once the
            // view rests draws only that again. A move by a fraction of a pixel leaves all of it inexact.
            const bool tracked = plan.whole && (! shift.approximate || cache.inexactKnown);
            static juce::RectangleList<int> inexact;
            inexact.clear();
            if (tracked)
            {
                if (shift.approximate)
                {
                    for (const auto& r : cache.inexact)
                        inexact.add (r + plan.distance);
                    inexact.clipTo (plan.kept);
                }

                if (plan.distance.x != 0)
                {
                    const float moved = static_cast<float> (plan.distance.x) / scale;
                    const auto nearAnEnd = [&] (float x, float right)
                    {
                        return (x < grid.getX() + kViewEdgeReach && right > grid.getX() - kViewEdgeReach)
                               || (x < grid.getRight() + kViewEdgeReach && right > grid.getRight() - kViewEdgeReach);
                    };

                    const int widthSource = UserSettings::instance().getAssignWidthSource();
                    for (const auto& note : localNotes)
                    {
                        const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
                        if (! geo.isFinite() || ! (nearAnEnd (geo.x, geo.right) || nearAnEnd (geo.x - moved, geo.right - moved)))
                            continue;

                        // A ribbon, a thin line or a body takes its samples where the whole note's
                        // lie, so only the label follows the view: kept at the grid's left end while
                        // the note starts before it, within the note's row. The base curves of LFO
                        // spans, chopped pieces and a ribbon shaped by an expression are sampled where
                        // they show: those notes are inexact wherever their drawing may reach (their
                        // curve's wander beyond the row and the cull margin around it).
                        if (! note.lfoSpans.empty() || note.hasChop || isWidthSourceActive (note, widthSource))
                        {
                            const auto reach = juce::Rectangle<float>::leftTopRightBottom (geo.x - kCullMargin, geo.rowTop - wander - kCullMargin,
                                                                                          geo.right + kCullMargin, geo.rowTop + kh + wander + kCullMargin);
                            inexact.add ((reach.getIntersection (grid) * scale).getSmallestIntegerContainer());
                        }
                        else
                        {
                            // The label where the last view drew it, carried by the move, and where
                            // this one draws it: the same place unless the grid's left end holds it.
                            auto before = geo;
                            before.x -= moved;
                            before.right -= moved;
                            const auto then = RollPaintSteps { *this }.getNoteLabelBox (note, before).translated (moved, 0.0f);
                            const auto now = RollPaintSteps { *this }.getNoteLabelBox (note, geo);
                            if (then != now)
                                for (const auto& label : { then, now })
                                    if (! label.isEmpty())
                                        inexact.add ((label.expanded (kLabelReach).getIntersection (grid) * scale).getSmallestIntegerContainer());
                        }
                    }
                }

                inexact.clipTo (outer);
                plan.exact = inexact.isEmpty();
            }
            else
            {
                plan.exact = false;
            }

            RollLayerShift::move (cache.image, plan);
            paintCaches->grid.notes.moved (plan.distance, plan.kept);

            // The parts with content moved with the pixels: laid as before, most of the image is
            // still not blended.
            if (cache.contentKnown)
            {
                static juce::RectangleList<int> content;
                content.clear();
                const auto moved = plan.distance.toFloat() / scale;
                for (const auto& r : cache.content)
                    content.add ((r.toFloat() + moved).getSmallestIntegerContainer());
                cache.content.swapWith (content);
            }

            drawStrips (plan.redrawn);

            shift.moved (plan, origin, scale);
            cache.imageKey = plan.exact ? key : 0;
            cache.boundsKnown = false;
            cache.inexactKnown = tracked && ! plan.exact;
            cache.inexact.swapWith (inexact);
            if (! plan.exact && ! isTimerRunning())
                startTimer (kTimerPeriodMs);   // the tick asks for the exact picture once the view rests
            return true;
        };

        // The view rests after moves by whole pixels: the notes those moves left inexact are drawn
        // again, in a strip on each side of the grid's middle (the notes cut by its left and by its
        // right end, and where earlier moves carried them).
        const auto settleImage = [&]
        {
            const int middle = outer.getCentreX();
            juce::Rectangle<int> leftSide, rightSide;
            for (const auto& r : cache.inexact)
            {
                auto& side = r.getCentreX() < middle ? leftSide : rightSide;
                side = side.isEmpty() ? r : side.getUnion (r);
            }

            static juce::RectangleList<int> strips;
            strips.clear();
            strips.add (leftSide);
            strips.add (rightSide);
            strips.clipTo (outer);
            drawStrips (strips);

            shift.holdPicture (fixedKey, origin, true);
            cache.imageKey = key;
            cache.inexact.clear();
            cache.inexactKnown = false;
        };

        // Drawn live, the layer keeps no picture to move or to make exact.
        if (key == 0)
        {
            shift.forget();
            cache.inexactKnown = false;
        }

        if (key != 0 && sizeMatches && key != cache.imageKey && states == cache.drawnStates && shift.fixedKey == fixedKey)
        {
            PaintKeyHash combined;
            combined.add (key);
            combined.add (states);
            const bool resting = shift.approximate && combined.state == cache.lastKey;
            if (resting && cache.inexactKnown && shift.fixedKey == fixedKey)
            {
                settleImage();
                layImage();
                return;
            }
            if (! resting && shiftImage())
            {
                cache.lastKey = combined.state;
                layImage();
                return;
            }
        }

        if (key != 0 && sizeMatches && key == cache.imageKey)
        {
            if (states == cache.drawnStates)
            {
                layImage();
                return;
            }

            if (cache.boundsKnown && ! sharedBendShown && redrawChangedNotes())
            {
                layImage();
                return;
            }
        }

        // A state that changes from paint to paint (a drag, a scroll) is drawn directly and never
        // costs an image render; the image is rendered on the second paint with the same state.
        PaintKeyHash combined;
        combined.add (key);
        combined.add (states);
        const std::uint64_t paintKey = key != 0 ? combined.state : 0;
        const bool render = paintKey != 0 && paintKey == cache.lastKey;
        cache.lastKey = paintKey;

        if (render)
        {
            cache.imageKey = 0;
            shift.forget();
            cache.inexactKnown = false;

            if (sizeMatches)
            {
                cache.image.clear (cache.image.getBounds());
            }
            else
            {
                try
                {
                    cache.image = juce::Image (juce::Image::ARGB, w, h, true, juce::NativeImageType());
                }
                catch (const std::bad_alloc&)
                {
                    cache.image = {};
                }
            }

            if (cache.image.isValid())
            {
                // Drawn through a recorder that passes the drawing on, so that where each note lands
                // is known without drawing it twice.
                cache.drawnNotes.assign (localNotes.size(), {});
                {
                    juce::Graphics cg (cache.image);
                    cg.addTransform (juce::AffineTransform::scale (scale));
                    DrawnBoundsRecorder recorder (cg.getInternalContext(), cache.image.getBounds(), scale);
                    juce::Graphics rg (recorder);
                    const juce::ScopedValueSetter<bool> rendering (cache.rendering, true);
                    const juce::ScopedValueSetter<DrawnBoundsRecorder*> recording (cache.recorder, &recorder);
                    paintNoteBodies (rg);
                }

                paintCaches->grid.notes.all();
                cache.imageKey = key;
                shift.holdPicture (fixedKey, { beatToX (0.0), RollCoordinateSteps { *this }.fractionalPitchToY (static_cast<double> (kNumKeys - 1)) }, true);
                cache.drawnStates = states;
                cache.boundsKnown = ! sharedBendShown;

                DrawnBoundsRecorder marks (cache.image.getBounds(), scale);
                for (size_t i = 0; i < localNotes.size(); ++i)
                {
                    auto& drawn = cache.drawnNotes[i];
                    drawn.id = localNotes[i].id;
                    drawn.state = cache.states[i];

                    if (! cache.boundsKnown)
                        drawn.bounds = {};
                    else if (const auto reach = measureMarks (marks, localNotes[i]); ! reach.isEmpty())
                        drawn.bounds = drawn.bounds.isEmpty() ? reach : drawn.bounds.getUnion (reach);
                }

                findContent (scale);
                layImage();
                return;
            }
        }
    }

    // While the whole image is drawn, what each note's own passes draw is added to its bounds.
    auto* const recorder = intoCache && ! regionPass ? cache.recorder : nullptr;
    const auto beginNote = [recorder]
    {
        if (recorder != nullptr)
            recorder->takeBounds();
    };
    const auto endNote = [&] (const NoteData& note)
    {
        if (recorder == nullptr)
            return;

        const auto drawn = recorder->takeBounds();
        auto& bounds = cache.drawnNotes[static_cast<size_t> (&note - localNotes.data())].bounds;
        if (! drawn.isEmpty())
            bounds = bounds.isEmpty() ? drawn : bounds.getUnion (drawn);
    };

    // Drawn directly, the notes go over the grid as the layers under them left it.
    if (! intoCache && paintCaches->grid.pending)
        RollCoreSteps { *this }.layGridUnderNotes (g, juce::RectangleList<int> (gridInt));

    g.saveState();
    g.reduceClipRegion (gridInt);
    if (! intoCache)
        RollPaintSteps { *this }.clipToRevealedArea (g);

    // A strip uncovered by a scroll is drawn by the notes near it only.
    const auto* strips = intoCache ? cache.stripAreas : nullptr;
    const auto nearStrips = [&] (const NoteData& note)
    {
        const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
        return strips == nullptr || std::any_of (strips->begin(), strips->end(), [&] (juce::Rectangle<int> r) { return isVisibleIn (geo, r); });
    };

    if (! displaySettings.cleanView)
        for (const auto& note : localNotes)
            if (! skippedInRegion (note) && nearStrips (note))
            {
                beginNote();
                drawGuide (g, note);
                endNote (note);
            }

    if (sharedBendShown)
    {
        bendLeadIndex().build (localNotes);

        // The preview follows the note's row within the same wander as the notes' own cull.
        const auto clip = g.getClipBounds();

        for (const auto& note : localNotes)
        {
            if (note.ghosted)
                continue;

            const float rowTop = RollCoordinateSteps { *this }.fractionalPitchToY (note.exactPitch());
            if (rowTop + kh < static_cast<float> (clip.getY()) - wander || rowTop > static_cast<float> (clip.getBottom()) + wander)
                continue;

            RollPaintSteps { *this }.paintSharedBendPreview (g, note, localNotes);
        }
    }

    static std::vector<const NoteData*> unselected, selected;
    unselected.clear();
    selected.clear();

    // A region is redrawn with the notes a whole drawing would draw there, whatever the clip.
    const auto cullArea = regionPass ? gridInt : g.getClipBounds();

    for (const auto& note : localNotes)
    {
        if (skippedInRegion (note) || (strips == nullptr ? ! isVisibleIn (RollNoteQueries { *this }.getNoteGeometry (note), cullArea) : ! nearStrips (note)))
            continue;

        (RollNoteQueries { *this }.isNoteSelected (note.id) ? selected : unselected).push_back (&note);
    }

    // Pointers into the note copy keep its order, so ordering equal keys by address is a stable sort
    // without the buffer that std::stable_sort allocates.
    const auto drawOrder = [] (const NoteData* a, const NoteData* b)
    {
        if (a->startBeat != b->startBeat)
            return a->startBeat < b->startBeat;
        if (a->noteNumber != b->noteNumber)
            return a->noteNumber < b->noteNumber;
        return a < b;
    };
    std::sort (unselected.begin(), unselected.end(), drawOrder);
    std::sort (selected.begin(), selected.end(), drawOrder);

    for (const auto* note : unselected)
    {
        beginNote();
        renderNote (g, *note, false);
        endNote (*note);
    }
    for (const auto* note : selected)
    {
        beginNote();
        renderNote (g, *note, true);
        endNote (*note);
    }

    // The markers are laid as sprites, which the renderer composites at the alpha of the current
    // colour: left as the last note set it, markers would fade with whatever note was drawn last.
    g.setOpacity (1.0f);
    if (! displaySettings.pitchPointsHidden)
        RollPaintSteps { *this }.paintPitchPointMarkers (g);
    RollPaintSteps { *this }.paintNoteEndBadges (g);

    for (const auto& before : toolPreviews->quantizeSnapshot)
    {
        beginNote();
        drawQuantizeOutline (g, before);
        if (const auto* now = findNoteInIdOrder (localNotes, before.id))
            endNote (*now);
    }
    if (processor != nullptr && processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire))
    {
        // The slots are written by the audio thread without a lock: a frame may show a slot mid-update.
        const float pulse = 0.5f + 0.5f * static_cast<float> (std::sin (kPulseRate * juce::Time::getMillisecondCounter()));
        static juce::Path trace;

        for (const auto& slot : processor->midiRecorder.getLiveView())
        {
            if (! slot.active || ! (slot.nowBeat - slot.startBeat >= kMinRecordedBeats))
                continue;

            const float x = beatToX (slot.startBeat);
            const float w = ppb * static_cast<float> (slot.nowBeat - slot.startBeat);
            const float rowTop = RollCoordinateSteps { *this }.pitchToY (slot.note);
            const float rowCentre = rowTop + kh / 2.0f;

            if (x + w < grid.getX() || x > grid.getRight() || rowTop + kh < grid.getY() || rowTop > grid.getBottom())
                continue;

            const juce::Rectangle<float> r (x, rowTop + 1.0f, w, kh - 2.0f);
            g.setColour (theme.getNoteColour().withAlpha (kRecordedFillAlpha));
            g.fillRoundedRectangle (r, kRecordingCorner);
            g.setColour (kRecordingRed.withAlpha (kRecordingRimAlpha * pulse));
            g.drawRoundedRectangle (r, kRecordingCorner, kRecordingRim);
            g.setColour (theme.getAccentColour().withAlpha (kEndBarAlpha + kEndBarPulse * pulse));
            g.fillRect (x + w - kEndBarWidth, rowTop + 1.0f, kEndBarWidth, kh - 2.0f);

            const auto strokeTrace = [&] (const auto& times, const auto& values, int count, auto yOf, juce::Colour colour, float width)
            {
                if (count <= 1)
                    return;

                trace.clear();
                const int n = std::min (count, static_cast<int> (times.size()));
                for (int i = 0; i < n; ++i)
                {
                    const juce::Point<float> p (x + w * times[(size_t) i], yOf (values[(size_t) i]));
                    if (i == 0)
                        trace.startNewSubPath (p);
                    else
                        trace.lineTo (p);
                }

                g.setColour (colour);
                g.strokePath (trace, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            };

            strokeTrace (slot.pitchTimes, slot.pitchValues, slot.pitchCount, [&] (float v) { return rowCentre - v * kh; },
                         theme.getNoteColour().withAlpha (kPitchTraceAlpha), kPitchTraceWidth);
            strokeTrace (slot.pressureTimes, slot.pressureValues, slot.pressureCount,
                         [&] (float v) { return rowCentre - kExpressionTraceScale * kh * v; }, kPressureTraceColour,
                         kExpressionTraceWidth);
            strokeTrace (slot.slideTimes, slot.slideValues, slot.slideCount,
                         [&] (float v) { return rowCentre + kExpressionTraceScale * kh * (v - 0.5f); }, kSlideTraceColour,
                         kExpressionTraceWidth);
        }
    }

    g.restoreState();
    g.saveState();
    g.reduceClipRegion (gridInt);
    if (! intoCache)
        RollPaintSteps { *this }.clipToRevealedArea (g);

    for (const auto& note : localNotes)
        if (! skippedInRegion (note) && nearStrips (note))
        {
            beginNote();
            drawChopRange (g, note);
            endNote (note);
        }

    g.restoreState();
}

bool RollPaintSteps::getRevealedArea (juce::Rectangle<int>& area) const
{
    const double playhead = roll.playheadBeat.load (std::memory_order_acquire);

    if (! roll.playbackState.revealOn || ! roll.isPlaying.load (std::memory_order_acquire) || ! (playhead >= 0.0))
        return false;

    const auto grid = RollCoordinateSteps { roll }.getGridArea();
    const float w = roll.beatToX (playhead) - static_cast<float> (grid.getX());

    if (! (w > 0.0f))
        return false;

    area = { grid.getX(), grid.getY(), clampedIntCast (std::round (w), 0, grid.getWidth()), grid.getHeight() };
    return true;
}

bool RollPaintSteps::clipToRevealedArea (juce::Graphics& g)
{
    juce::Rectangle<int> revealed;
    if (! getRevealedArea (revealed))
        return false;

    g.reduceClipRegion (revealed);
    return true;
}

void RollPaintSteps::paintSharedBendPreview (juce::Graphics& g, const NoteData& note, const std::vector<NoteData>& notes)
{
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();

    if (! geo.isFinite() || geo.right < grid.getX() || geo.x > grid.getRight())
        return;

    auto& index = bendLeadIndex();
    if (! index.isBuiltFor (notes))
        index.build (notes);

    const int m = std::max (kMinBendSamples, clampedIntCast (geo.width / 3.0f, 0, 1 << 14));
    static std::vector<double> lead;
    lead.resize ((size_t) m + 1);

    bool differs = false;
    for (int i = 0; i <= m; ++i)
    {
        const double beat = note.startBeat + note.lengthBeats * i / m;
        lead[(size_t) i] = leadPitchOffsetAt (index, beat);
        if (std::abs (lead[(size_t) i] - note.pitchAtBeat (beat)) > kBendDifference)
            differs = true;
    }

    if (! differs)
        return;

    const float kh = geo.keyHeight;
    const auto colour = note.hasCustomColours ? juce::Colour (note.colourA) : ThemeManager::instance().getAccentColour();
    const auto pointAt = [&] (int i, float shift)
    {
        const double beat = note.startBeat + note.lengthBeats * i / m;
        return juce::Point<float> (roll.beatToX (beat), geo.rowCentre - static_cast<float> (lead[(size_t) i]) * kh + shift);
    };

    static juce::Path band, centre, upper, lower, dashed;
    band.clear();
    centre.clear();
    upper.clear();
    lower.clear();

    for (int i = 0; i <= m; ++i)
    {
        if (i == 0)
        {
            band.startNewSubPath (pointAt (i, -kh / 2.0f));
            centre.startNewSubPath (pointAt (i, 0.0f));
            upper.startNewSubPath (pointAt (i, -kh / 2.0f));
            lower.startNewSubPath (pointAt (i, kh / 2.0f));
            continue;
        }

        band.lineTo (pointAt (i, -kh / 2.0f));
        centre.lineTo (pointAt (i, 0.0f));
        upper.lineTo (pointAt (i, -kh / 2.0f));
        lower.lineTo (pointAt (i, kh / 2.0f));
    }

    for (int i = m; i >= 0; --i)
        band.lineTo (pointAt (i, kh / 2.0f));
    band.closeSubPath();

    g.setColour (colour.withAlpha (kBendBandAlpha));
    g.fillPath (band);
    g.setColour (colour.withAlpha (kBendCentreAlpha));
    strokeDashed (g, centre, dashed);
    g.setColour (colour.withAlpha (kBendEdgeAlpha));
    strokeDashed (g, upper, dashed);
    strokeDashed (g, lower, dashed);
}
