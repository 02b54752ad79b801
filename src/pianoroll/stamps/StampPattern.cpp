// Stamp patterns: their extents, the builder from roll notes, the file form and the thumbnail.
#include "pianoroll/stamps/StampPattern.h"

#include "model/CurveEvaluation.h"
#include "theme/ThemeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Turns roll notes into a pattern, a pattern into JSON text and back, and draws its thumbnail.
// Building from notes makes every position relative and bakes the LFO spans into plain curves,
// while reading replaces or clamps unusable numbers; both finish by deriving the extents from the
// notes. Pitch and expression curves go through the same writer and reader, told apart by a small
// format record. The thumbnail scales itself by the derived extents, so these must be current
// before it is drawn.
constexpr double kHandleEpsilon = 0.0001;
// Points this close to a span's edge count as inside it, so a curve point on the boundary does not
// stay beside the rendered point that replaces it.
constexpr double kSpanEdge = 0.0001;

// One component above the threshold is enough for all four to be written. Smaller handles are left
// out of the file and come back as 0.
bool hasWrittenHandles (const PitchPoint& p) noexcept
{
    return std::abs (p.handleInX) > kHandleEpsilon || std::abs (p.handleInY) > kHandleEpsilon
        || std::abs (p.handleOutX) > kHandleEpsilon || std::abs (p.handleOutY) > kHandleEpsilon;
}

void writeHandles (juce::DynamicObject& object, const PitchPoint& p)
{
    object.setProperty ("hix", p.handleInX);
    object.setProperty ("hiy", p.handleInY);
    object.setProperty ("hox", p.handleOutX);
    object.setProperty ("hoy", p.handleOutY);
}

double finiteOr (const juce::var& value, double fallback) noexcept
{
    // A void value would convert to 0 and pass for a real number: a null velocity would end up as
    // 1 after clamping instead of the default 100.
    if (value.isVoid() || value.isUndefined())
        return fallback;

    const auto x = (double) value;
    return std::isfinite (x) ? x : fallback;
}

// Accepts a null object, so a list element that is not a JSON object reads as defaults throughout.
double readNumber (const juce::DynamicObject* object, const char* key, double fallback)
{
    return object != nullptr && object->hasProperty (key) ? finiteOr (object->getProperty (key), fallback) : fallback;
}

void readHandles (const juce::DynamicObject* object, PitchPoint& p)
{
    p.handleInX = readNumber (object, "hix", 0.0);
    p.handleInY = readNumber (object, "hiy", 0.0);
    p.handleOutX = readNumber (object, "hox", 0.0);
    p.handleOutY = readNumber (object, "hoy", 0.0);
}

void sortCurve (std::vector<PitchPoint>& points)
{
    // The sort is stable because two points may share a time to form a step; swapping them would
    // turn the step round.
    std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
}

/** The curve with each span's rendered points in place of the points inside it, sorted by time. */
template <typename Span>
std::vector<PitchPoint> bakeSpans (std::vector<PitchPoint> curve, const std::vector<Span>& spans, int type)
{
    // Each span works on the result of the one before, so where two overlap, the later one's
    // points replace the earlier one's.
    for (const auto& span : spans)
    {
        // Only expression spans carry a type. For pitch spans this test is not compiled in and the
        // type argument has no effect.
        if constexpr (std::is_same_v<Span, ExpressionLfoSpan>)
            if (span.type != type)
                continue;

        // Without this, a span that has no rendered points would cut its stretch out of the curve
        // and put nothing in its place.
        if (span.renderedPoints.empty())
            continue;

        // With a span from 0.25 to 0.5 and curve points at 0, 0.3, 0.5 and 1, those at 0 and 1
        // stay and the rendered points go between them.
        std::vector<PitchPoint> merged;

        for (const auto& p : curve)
            if (p.time < span.t0 - kSpanEdge)
                merged.push_back (p);

        merged.insert (merged.end(), span.renderedPoints.begin(), span.renderedPoints.end());

        for (const auto& p : curve)
            if (p.time > span.t1 + kSpanEdge)
                merged.push_back (p);

        curve = std::move (merged);
    }

    sortCurve (curve);
    return curve;
}

/** How a curve is written: pitch points keep "p" and their broken-handle and origin flags; the
    expression curves keep "v" (0.5 when absent) and nothing more. */
struct CurveFormat
{
    const char* valueKey;
    double missingValue;
    bool withFlags;
};

constexpr CurveFormat kPitchCurveFormat { "p", 0.0, true };
constexpr CurveFormat kExpressionCurveFormat { "v", 0.5, false };

juce::var curveToJson (const std::vector<PitchPoint>& points, const CurveFormat& format)
{
    juce::Array<juce::var> list;

    for (const auto& p : points)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("t", p.time);
        object->setProperty (format.valueKey, p.value);

        if (hasWrittenHandles (p))
        {
            writeHandles (*object, p);

            // The broken flag is written only together with handles, whereas the origin flag below
            // does not depend on them.
            if (format.withFlags && p.handlesBroken)
                object->setProperty ("brk", true);
        }

        if (format.withFlags && p.origin)
            object->setProperty ("org", 1);

        // The var takes shared ownership of the object, which is freed with the last var that
        // refers to it.
        list.add (juce::var (object));
    }

    return list;
}

std::vector<PitchPoint> curveFromJson (const juce::var& json, const CurveFormat& format)
{
    std::vector<PitchPoint> points;

    // An absent key arrives here as a void value, which is not an array, and so gives an empty
    // curve.
    if (const auto* list = json.getArray())
    {
        for (const auto& element : *list)
        {
            const auto* object = element.getDynamicObject();
            PitchPoint p;
            // Times are clamped, so 1.2 becomes 1.0, but values need only be finite. Sorting has
            // to wait until all the times are clamped.
            p.time = juce::jlimit (0.0, 1.0, readNumber (object, "t", 0.0));
            p.value = readNumber (object, format.valueKey, format.missingValue);
            readHandles (object, p);

            if (format.withFlags)
            {
                p.handlesBroken = object != nullptr && (bool) object->getProperty ("brk");
                p.origin = object != nullptr && (int) readNumber (object, "org", 0.0) != 0;
            }

            points.push_back (p);
        }
    }

    sortCurve (points);
    return points;
}
} // namespace

void StampPattern::updateExtents()
{
    noteCount = (int) notes.size();

    if (notes.empty())
    {
        totalBeats = 0.0;
        pitchSpan = 0;
        return;
    }

    // The length is measured from beat 0 and includes any gap before the first note, but the pitch
    // span runs from the lowest note. Notes at beats 1 and 2, each 1.5 long, with pitch offsets 3
    // and 7 give 3.5 beats and a span of 4.
    totalBeats = 0.0;
    auto lowest = notes.front().pitchOffset, highest = lowest;

    for (const auto& note : notes)
    {
        totalBeats = std::max (totalBeats, note.beatOffset + note.lengthBeats);
        lowest = std::min (lowest, note.pitchOffset);
        highest = std::max (highest, note.pitchOffset);
    }

    pitchSpan = highest - lowest;
    previewDirty = true;
}

StampPattern StampPattern::fromNotes (const std::vector<NoteData>& source)
{
    StampPattern pattern;

    if (source.empty())
        return pattern;

    // The minimums need a full pass of their own, since the earliest or lowest note may stand
    // anywhere in the source. Note 60 at beat 4 and note 67 at beat 5 become offsets 0 and 0, then
    // 1 beat and 7 semitones.
    auto lowest = source.front().noteNumber;
    auto earliest = source.front().startBeat;

    for (const auto& note : source)
    {
        lowest = std::min (lowest, note.noteNumber);
        earliest = std::min (earliest, note.startBeat);
    }

    for (const auto& note : source)
    {
        StampNote s;
        s.beatOffset = note.startBeat - earliest;
        s.pitchOffset = note.noteNumber - lowest;
        s.lengthBeats = note.lengthBeats;
        s.velocity = note.velocity;
        s.microPitch = note.microPitch;
        // A stamp note has no place for LFO spans, so their effect survives only as points in the
        // curves.
        s.pitchPoints = bakeSpans (note.pitchPoints, note.lfoSpans, 0);
        s.pressurePoints = bakeSpans (note.pressurePoints, note.expressionLfoSpans, (int) ExpressionKind::pressure);
        s.slidePoints = bakeSpans (note.slidePoints, note.expressionLfoSpans, (int) ExpressionKind::slide);
        s.panPoints = bakeSpans (note.panPoints, note.expressionLfoSpans, (int) ExpressionKind::pan);
        pattern.notes.push_back (std::move (s));
    }

    pattern.createdDate = juce::Time::getCurrentTime().toISO8601 (true);
    pattern.updateExtents();
    return pattern;
}

// Meant for expression curves only: a pitch curve written this way would lose its flags and get
// the wrong value key.
juce::var stampCurveToJson (const std::vector<PitchPoint>& points)
{
    return curveToJson (points, kExpressionCurveFormat);
}

std::vector<PitchPoint> stampCurveFromJson (const juce::var& json)
{
    return curveFromJson (json, kExpressionCurveFormat);
}

juce::String stampPatternToJson (const StampPattern& pattern)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("name", pattern.name);
    root->setProperty ("version", 1);
    root->setProperty ("totalBeats", pattern.totalBeats);
    root->setProperty ("pitchSpan", pattern.pitchSpan);
    root->setProperty ("createdDate", pattern.createdDate);

    juce::Array<juce::var> tags;

    for (const auto& tag : pattern.tags)
        tags.add (tag);

    root->setProperty ("tags", tags);

    juce::Array<juce::var> notes;

    for (const auto& note : pattern.notes)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("beatOffset", note.beatOffset);
        object->setProperty ("pitchOffset", note.pitchOffset);

        // Zero micro pitch and empty curves are left out to keep the text short; the reader's
        // defaults restore the same values.
        if (note.microPitch != 0.0)
            object->setProperty ("microPitch", note.microPitch);

        object->setProperty ("lengthBeats", note.lengthBeats);
        object->setProperty ("velocity", note.velocity);

        if (! note.pitchPoints.empty())
            object->setProperty ("pitchPoints", curveToJson (note.pitchPoints, kPitchCurveFormat));

        if (! note.pressurePoints.empty())
            object->setProperty ("pressure", stampCurveToJson (note.pressurePoints));

        if (! note.slidePoints.empty())
            object->setProperty ("slide", stampCurveToJson (note.slidePoints));

        if (! note.panPoints.empty())
            object->setProperty ("pan", stampCurveToJson (note.panPoints));

        notes.add (juce::var (object));
    }

    root->setProperty ("notes", notes);
    // The arguments ask for a single line and at most 15 decimal places, which keeps offsets such
    // as a third of a beat precise.
    return juce::JSON::toString (juce::var (root), true, 15);
}

StampPattern stampPatternFromJson (const juce::var& json, const juce::String& fallbackName)
{
    StampPattern pattern;

    // Returns before the fallback name is used, so content that could not be parsed yields a
    // nameless pattern without notes.
    if (json.isVoid())
        return pattern;

    const auto* root = json.getDynamicObject();
    pattern.name = root != nullptr && root->hasProperty ("name") ? root->getProperty ("name").toString() : fallbackName;

    if (root != nullptr)
    {
        pattern.createdDate = root->getProperty ("createdDate").toString();

        if (const auto* tags = root->getProperty ("tags").getArray())
            for (const auto& tag : *tags)
                pattern.tags.push_back (tag.toString());

        if (const auto* notes = root->getProperty ("notes").getArray())
        {
            for (const auto& element : *notes)
            {
                const auto* object = element.getDynamicObject();
                // An element that is not an object still adds a note, with offsets 0, length 1 and
                // velocity 100.
                StampNote note;
                note.beatOffset = std::max (0.0, readNumber (object, "beatOffset", 0.0));
                // The limit is applied before the cast because converting a double outside the int
                // range is undefined. 200 becomes 127, and 7.9 is cut to 7.
                note.pitchOffset = (int) juce::jlimit (0.0, 127.0, readNumber (object, "pitchOffset", 0.0));
                note.microPitch = readNumber (object, "microPitch", 0.0);
                note.lengthBeats = readNumber (object, "lengthBeats", 1.0);

                // A length of zero or less is replaced by a whole beat, not raised to some small
                // minimum.
                if (note.lengthBeats <= 0.0)
                    note.lengthBeats = 1.0;

                note.velocity = (int) juce::jlimit (1.0, 127.0, readNumber (object, "velocity", 100.0));

                if (object != nullptr)
                {
                    note.pitchPoints = curveFromJson (object->getProperty ("pitchPoints"), kPitchCurveFormat);
                    note.pressurePoints = stampCurveFromJson (object->getProperty ("pressure"));
                    note.slidePoints = stampCurveFromJson (object->getProperty ("slide"));
                    note.panPoints = stampCurveFromJson (object->getProperty ("pan"));
                }

                pattern.notes.push_back (std::move (note));
            }
        }
    }

    // The stored length and pitch span are not read back; deriving them here keeps them true to
    // the notes after clamping.
    pattern.updateExtents();
    return pattern;
}

void StampPattern::renderPreview (int width, int height)
{
    // Clearing the stale mark here too records that there is nothing left to draw until the
    // pattern changes.
    if (notes.empty() || width <= 0 || height <= 0)
    {
        previewImage = {};
        previewDirty = false;
        return;
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    const auto outline = accent.brighter (0.2f);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff0d1117));

    // Every horizontal position is divided by this, so a pattern of almost no length is drawn as
    // if it lasted one beat.
    const auto span = totalBeats < 0.01 ? 1.0 : totalBeats;
    double lo = 0.0, hi = pitchSpan;

    for (const auto& note : notes)
    {
        if (note.pitchPoints.empty())
        {
            lo = std::min (lo, (double) note.pitchOffset);
            hi = std::max (hi, (double) note.pitchOffset);
            continue;
        }

        // Samples the curve at 21 evenly spaced times, so bends beyond the notes' own pitches
        // widen the vertical range. Values that are not finite are skipped, as one would spoil the
        // scale for the whole image.
        for (int i = 0; i <= 20; ++i)
        {
            const auto v = note.pitchOffset + pitchCurveValueAt (note.pitchPoints, i * 0.05);

            if (std::isfinite (v))
            {
                lo = std::min (lo, v);
                hi = std::max (hi, v);
            }
        }
    }

    const auto range = std::max (1.0, hi - lo + 1.0);
    const auto aw = (double) width - 6.0, ah = (double) height - 6.0;
    const auto rowH = (float) std::max (ah / (range + 1.0), 2.0);
    // Puts a pitch in the middle of its row, with higher pitches further up and a 3 px margin. For
    // a height of 46 and pitches 0 to 7, the range is 8 and the drawing height 40, so pitch 0 lies
    // at 40.5 and pitch 7 at 5.5.
    const auto yOf = [&] (double v) { return (float) ((ah + 3.0) - ((v - lo + 0.5) / range) * ah); };

    for (const auto& note : notes)
    {
        const auto x = (float) (3.0 + (note.beatOffset / span) * aw);
        // Very short notes get 2 px so that they remain visible.
        const auto nw = (float) std::max ((note.lengthBeats / span) * aw, 2.0);

        if (note.pitchPoints.empty())
        {
            const juce::Rectangle<float> bar (x, yOf (note.pitchOffset) - rowH / 2.0f, nw, rowH);
            g.setColour (accent);
            g.fillRoundedRectangle (bar, 1.5f);
            g.setColour (outline);
            g.drawRoundedRectangle (bar, 1.5f, 0.5f);
            continue;
        }

        // A note is at most as wide as the thumbnail on screen, so its segments stay within it too.
        const auto visibleWidth = std::min (nw, (float) width);
        // Uses one segment for each 2 px, with at least 8: a 57 px note gets 28, a 10 px note gets
        // 8. The inner maximum keeps the upper limit from falling below the lower one on a tiny
        // thumbnail.
        const auto segments = juce::jlimit (8, std::max (8, width), (int) (visibleWidth / 2.0f));
        juce::Path ribbon;

        for (int j = 0; j <= segments; ++j)
        {
            const auto t = (double) j / segments;
            const auto px = x + (float) t * nw;
            const auto py = yOf (note.pitchOffset + pitchCurveValueAt (note.pitchPoints, t)) - rowH / 2.0f;
            j == 0 ? ribbon.startNewSubPath (px, py) : ribbon.lineTo (px, py);
        }

        // The first loop traced the upper edge from left to right; this one returns along the
        // lower edge, one row height below, so that closing the path gives a filled band.
        for (int j = segments; j >= 0; --j)
        {
            const auto t = (double) j / segments;
            ribbon.lineTo (x + (float) t * nw, yOf (note.pitchOffset + pitchCurveValueAt (note.pitchPoints, t)) + rowH / 2.0f);
        }

        ribbon.closeSubPath();
        g.setColour (accent);
        g.fillPath (ribbon);
        g.setColour (outline);
        g.strokePath (ribbon, juce::PathStrokeType (0.5f));
    }

    // The drawing was done on a new image, so copies of the pattern that share the old thumbnail
    // keep it unchanged.
    previewImage = image;
    previewDirty = false;
}
