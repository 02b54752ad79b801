// Painting: the note layer pass. Which notes are drawn and in which order (selected notes last, on
// top), and what lies under and over them: base-pitch guides, the Pitch Wheel mode's shared-bend
// preview, point markers and end badges, pre-quantize outlines, notes being recorded and the
// chop-range curves, all clipped to the grid and, in Reveal Mode, to the part already played.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/core/ScopedPaintTimer.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/paint/PaintKeyHash.h"
#include "pianoroll/paint/RollNoteLayerCache.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
} // namespace

//==================================================================================================
void PianoRollEditor::paintNoteBodies (juce::Graphics& g)
{
    if (noteLayerCache == nullptr)
        noteLayerCache = std::make_unique<RollNoteLayerCache>();

    auto& cache = *noteLayerCache;
    const bool intoCache = cache.rendering;
    ScopedPaintTimer timer (&paintSectionMs[sectionNotes], ! intoCache && isPaintTimingEnabled());

    // Everything the layer shows beyond the play head: the notes, the view, the selection, hovers and
    // drags that mark notes or points, the looks, the labels and the modes the notes are drawn in.
    const auto noteLayerKey = [this] (float scale)
    {
        const auto& theme = ThemeManager::instance();
        const auto& settings = UserSettings::instance();
        const auto grid = getGridArea();
        PaintKeyHash hash;

        hash.add (localNotesVersion);
        hash.add (scale);
        hash.add (UserSettings::getUiScaleFactor (settings));
        for (const int v : { getWidth(), getHeight(), grid.getX(), grid.getY(), grid.getWidth(), grid.getHeight(), keyColumnWidth, edoDivision })
            hash.add (v);
        for (const float v : { scrollBeat, scrollKey, horizontalZoom, verticalZoom, getPixelsPerBeat(), getKeyHeight(), beatToX (0.0),
                               pitchToY (60), noteWidthFactor, pitchPointSize })
            hash.add (v);

        for (const auto colour : { theme.getAccentColour(), theme.getAccent2Colour(), theme.getNoteColour(), theme.getNoteHighlightColour(),
                                   theme.getSelectedNoteGlowColour(), theme.getBackgroundColour() })
            hash.add (colour);

        for (const int v : { static_cast<int> (cleanView), static_cast<int> (pitchPointsHidden), static_cast<int> (tool),
                             static_cast<int> (isPlaying.load (std::memory_order_acquire)), static_cast<int> (usesPitchDivision()),
                             static_cast<int> (settings.getHideGhostsDuringPlayback()), settings.getAssignWidthSource(),
                             static_cast<int> (expressionPitchGlobal) })
            hash.add (v);

        if (processor != nullptr)
        {
            hash.add (processor->midiOutputMode.load (std::memory_order_acquire));
            hash.add (static_cast<int> (processor->getSpectrogramScanner().hasImage()));
        }

        hash.add (primaryNoteId);
        hash.add (static_cast<std::int64_t> (selectedNoteIds.size()));
        for (const int id : selectedNoteIds)
            hash.add (id);
        hash.add (static_cast<std::int64_t> (selectedPoints.size()));
        for (const auto& [noteId, index] : selectedPoints)
            hash.add ((static_cast<std::int64_t> (noteId) << 32) ^ index);

        for (const int v : { hoveredPoint.first, hoveredPoint.second, gesture->pendingSegmentNoteId, gesture->pendingSegmentIndex,
                             static_cast<int> (gesture->pointDragActive), gesture->pointDragIndex, static_cast<int> (noteEndBadgeHovered), noteEndBadgeNoteId,
                             static_cast<int> (gesture->resizeActive), static_cast<int> (gesture->resizeFromLeft), gesture->resizeNoteId, lfoEditNoteId,
                             lfoEditSpanIndex, gesture->activeLfoSpan.first, gesture->activeLfoSpan.second, gesture->draggedLfoSpan.first, gesture->draggedLfoSpan.second,
                             static_cast<int> (gesture->segmentBendActive), segmentBendTarget.first, segmentBendTarget.second })
            hash.add (v);

        hash.add (static_cast<std::int64_t> (toolPreviews->quantizeSnapshot.size()));
        for (const auto& before : toolPreviews->quantizeSnapshot)
        {
            hash.add (before.id);
            hash.add (before.startBeat);
            hash.add (before.lengthBeats);
            hash.add (before.noteNumber);
        }

        for (const auto& preset : gradientPresets)
            for (const auto& stop : preset.stops)
            {
                hash.add (stop.position);
                hash.add (static_cast<std::uint64_t> (stop.colour));
            }

        // The labels follow the key names, the scale degrees and the naming settings.
        if (! cleanView)
            for (int note = 0; note < 128; ++note)
                hash.add (getKeyLabel (note));

        // 0 stands for "no image".
        return hash.state != 0 ? hash.state : std::uint64_t { 1 };
    };

    if (! intoCache)
    {
        // Notes being recorded pulse and grow from frame to frame: that layer is always drawn live.
        const bool live = processor != nullptr && processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire);
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int w = std::max (1, juce::roundToInt (static_cast<float> (getWidth()) * scale));
        const int h = std::max (1, juce::roundToInt (static_cast<float> (getHeight()) * scale));
        const std::uint64_t key = live ? 0 : noteLayerKey (scale);
        const bool sizeMatches = cache.image.isValid() && cache.image.getWidth() == w && cache.image.getHeight() == h;

        // The image is laid under the same clip as the direct drawing, the play head's reveal included,
        // so a frame where only the play head moved costs one image.
        const auto layImage = [&]
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (getGridArea());
            clipToRevealedArea (g);
            g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / scale));
        };

        if (key != 0 && sizeMatches && key == cache.imageKey)
        {
            layImage();
            return;
        }

        // A state that changes from paint to paint (a drag, a scroll, a hover) is drawn directly and
        // never costs an image render; the image is rendered on the second paint with the same state.
        const bool render = key != 0 && key == cache.lastKey;
        cache.lastKey = key;

        if (render)
        {
            cache.imageKey = 0;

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
                {
                    juce::Graphics cg (cache.image);
                    cg.addTransform (juce::AffineTransform::scale (scale));
                    const juce::ScopedValueSetter<bool> rendering (cache.rendering, true);
                    paintNoteBodies (cg);
                }

                cache.imageKey = key;
                layImage();
                return;
            }
        }
    }

    const auto gridInt = getGridArea();
    const auto grid = gridInt.toFloat();
    const auto& theme = ThemeManager::instance();
    const float kh = getKeyHeight();
    const float ppb = getPixelsPerBeat();

    g.saveState();
    g.reduceClipRegion (gridInt);
    if (! intoCache)
        clipToRevealedArea (g);

    const auto overlapsGrid = [&] (const NoteGeometry& geo)
    {
        return geo.isFinite() && geo.right >= grid.getX() && geo.x <= grid.getRight();
    };

    if (! cleanView)
    {
        const auto clip = g.getClipBounds();
        g.setColour (kGuideColour.withAlpha (kGuideAlpha));

        for (const auto& note : localNotes)
        {
            if (note.ghosted || note.pitchPoints.empty())
                continue;

            const auto geo = getNoteGeometry (note);
            if (! overlapsGrid (geo))
                continue;

            const int y = clampedIntCast (geo.rowTop + kh / 2.0f, clip.getY() - 1, clip.getBottom());
            if (y < clip.getY() || y >= clip.getBottom())
                continue;

            // Doubles: far along a zoomed-in note a float step of 8 px could round away and never end.
            const double xs = geo.x + geo.width * static_cast<float> (note.pitchPoints.front().time);
            const double len = geo.right - xs;
            const double end = std::min (grid.getRight() - xs, len);

            for (double k = std::max (0.0, kGuidePeriod * std::floor ((grid.getX() - xs) / kGuidePeriod)); k < end; k += kGuidePeriod)
                g.drawHorizontalLine (y, static_cast<float> (xs + k), static_cast<float> (xs + std::min (len, k + kGuideDash)));
        }
    }

    if (processor != nullptr && processor->midiOutputMode.load (std::memory_order_acquire) == kPitchWheelMode
        && std::any_of (localNotes.begin(), localNotes.end(),
                        [] (const NoteData& n) { return ! n.ghosted && ! n.pitchPoints.empty(); }))
    {
        bendLeadIndex().build (localNotes);

        // The preview follows the note's row within the same wander as the notes' own cull.
        const auto clip = g.getClipBounds();
        const float reach = kCurveWanderRows * kh;

        for (const auto& note : localNotes)
        {
            if (note.ghosted)
                continue;

            const float rowTop = fractionalPitchToY (note.exactPitch());
            if (rowTop + kh < static_cast<float> (clip.getY()) - reach || rowTop > static_cast<float> (clip.getBottom()) + reach)
                continue;

            paintSharedBendPreview (g, note, localNotes);
        }
    }

    // Visible notes: the clip grown by 24 px, and rows up to 8 rows beyond it because curves wander.
    static std::vector<const NoteData*> unselected, selected;
    unselected.clear();
    selected.clear();

    const auto bounds = g.getClipBounds().expanded (kCullMargin);
    const float wander = kCurveWanderRows * kh;

    for (const auto& note : localNotes)
    {
        const auto geo = getNoteGeometry (note);
        if (! overlapsGrid (geo) || geo.right < static_cast<float> (bounds.getX()) || geo.x > static_cast<float> (bounds.getRight())
            || geo.rowTop < static_cast<float> (bounds.getY()) - wander || geo.rowTop > static_cast<float> (bounds.getBottom()) + wander)
            continue;

        (isNoteSelected (note.id) ? selected : unselected).push_back (&note);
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
        renderNote (g, *note, false);
    for (const auto* note : selected)
        renderNote (g, *note, true);

    if (! pitchPointsHidden)
        paintPitchPointMarkers (g);
    paintNoteEndBadges (g);

    if (! toolPreviews->quantizeSnapshot.empty())
    {
        g.setColour (theme.getAccentColour().withAlpha (kQuantizeOutlineAlpha));

        for (const auto& before : toolPreviews->quantizeSnapshot)
        {
            const auto* now = findNoteInIdOrder (localNotes, before.id);
            if (now == nullptr || (std::abs (now->startBeat - before.startBeat) < kMovedByQuantize
                                            && std::abs (now->lengthBeats - before.lengthBeats) < kMovedByQuantize))
                continue;

            const auto geo = getNoteGeometry (before);
            g.drawRoundedRectangle (geo.x, geo.rowTop + 1.0f, geo.width, kh - 2.0f, kQuantizeOutlineCorner, 1.0f);
        }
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
            const float rowTop = pitchToY (slot.note);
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
        clipToRevealedArea (g);

    {
        static juce::Path curve, dashed;

        for (const auto& note : localNotes)
        {
            if (! note.hasChop || note.pitchPoints.empty())
                continue;

            const auto geo = getNoteGeometry (note);
            if (! overlapsGrid (geo))
                continue;

            const double rs = note.chop.rangeStart;
            const double re = note.chop.rangeEnd;
            const int n = std::max (kMinChopRangeSamples,
                                    clampedIntCast (kChopRangeSamplesPerPixel * (re - rs) * geo.width, 0, kMaxChopRangeSamples));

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

            g.setColour (kChopRangeColour);
            strokeDashed (g, curve, dashed);
        }
    }

    g.restoreState();
}

bool PianoRollEditor::clipToRevealedArea (juce::Graphics& g)
{
    const double playhead = playheadBeat.load (std::memory_order_acquire);

    if (! revealOn || ! isPlaying.load (std::memory_order_acquire) || ! (playhead >= 0.0))
        return false;

    const auto grid = getGridArea();
    const float w = beatToX (playhead) - static_cast<float> (grid.getX());

    if (! (w > 0.0f))
        return false;

    g.reduceClipRegion (grid.getX(), grid.getY(), clampedIntCast (std::round (w), 0, grid.getWidth()), grid.getHeight());
    return true;
}

void PianoRollEditor::paintSharedBendPreview (juce::Graphics& g, const NoteData& note, const std::vector<NoteData>& notes)
{
    const auto geo = getNoteGeometry (note);
    const auto grid = getGridArea().toFloat();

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
        return juce::Point<float> (beatToX (beat), geo.rowCentre - static_cast<float> (lead[(size_t) i]) * kh + shift);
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
