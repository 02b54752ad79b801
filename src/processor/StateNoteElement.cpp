// The "Note" element of the plug-in state document and its children: "ExprGS", the four curves,
// "LFO", "ExprLFO" and "Chop". Writing is one template over the tree and text writers, reading one
// template over parsed elements and elements read straight from the text.
#include "processor/StateNoteElement.h"

#include "model/NoteSequence.h"
#include "model/NoteTimeline.h"
#include "processor/StateCurvePoints.h"

#include <algorithm>
#include <cmath>

namespace
{
    using StateCurvePoints::Form;
    using StateCurvePoints::Format;
    using StateCurvePoints::readColour;
    using StateCurvePoints::readFinite;
    using StateCurvePoints::colourToAttribute;

    //  tag, form, value key, missing value, reads "broken", carries "org"
    const Format kPitch    { "PP",     Form::full,     "p", 0.0, true,  true };
    // Only pitch points carry the origin flag; the points of these three curves are stored without
    // it and keep their value under "v".
    const Format kPressure { "PressP", Form::full,     "v", 0.0, true,  false };
    const Format kSlide    { "SlideP", Form::full,     "v", 0.0, true,  false };
    const Format kPan      { "PanP",   Form::full,     "v", 0.0, true,  false };
    const Format kLfoShape { "SP",     Form::full,     "p", 0.0, true,  false };
    // The envelopes of a note's spans read "broken", whereas those of a controller lane's spans do
    // not, so the two tables are not interchangeable.
    const Format kLfoDepth { "DP",     Form::envelope, "p", 0.0, true,  false };
    const Format kLfoSpeed { "EP",     Form::envelope, "p", 0.0, true,  false };
    const Format kLfoDrawn { "GP",     Form::full,     "p", 0.0, true,  false };
    const Format kExprShape { "ESP",   Form::full,     "p", 0.0, true,  false };
    const Format kExprDepth { "EDP",   Form::envelope, "p", 0.0, true,  false };
    const Format kExprSpeed { "EEP",   Form::envelope, "p", 0.0, true,  false };
    // A drawn point without "v" reads as 0.5, the same value readExpressionLfo gives a span whose
    // "v0" or "v1" is missing.
    const Format kExprDrawn { "EAP",   Form::full,     "v", 0.5, true,  false };
    const Format kChopShape { "CSP",   Form::plain,    "p", 0.0, false, false };
    // Velocity and gap points without "p" read as 1.0, while a chop shape point without it reads
    // as 0.0.
    const Format kChopVelocity { "CVP", Form::sparse,  "p", 1.0, false, false };
    const Format kChopGap  { "CGP",    Form::sparse,   "p", 1.0, false, false };

    const char* const kNotesTag = "Notes";
    const char* const kNoteTag = "Note";
    const char* const kStopTag = "ExprGS";
    const char* const kLfoTag = "LFO";
    const char* const kExprLfoTag = "ExprLFO";
    const char* const kChopTag = "Chop";
    const char* const kSliceTag = "CSlice";
    const char* const kRangeTag = "CRG";

    constexpr std::uint32_t kDefaultColourA = 0xFF22C55Eu;
    constexpr std::uint32_t kDefaultColourB = 0xFF16A34Au;
    constexpr std::uint32_t kDefaultPointColour = 0xFFFBBF24u;
    constexpr std::uint32_t kMissingStopColour = 0xFFFFFFFFu;   // the colour -1
    // An opacity of 0.9995 is left out of the document, and the reader then leaves the note at the
    // opacity a new NoteData has.
    constexpr float kOpaqueThreshold = 0.999f;                  // opacities from here on are not written
    constexpr int kMaxExpressionColourMode = 7;
    constexpr int kOwnGradientStops = -1;                       // expressionGradient: the note's own stops
    constexpr int kNumGradientPresets = 8;
    // Upper bound for a span's "type". It relies on pan being the highest kind: a kind added after
    // it would be read back as pan until this constant is changed.
    constexpr int kMaxExpressionKind = static_cast<int> (ExpressionKind::pan);
    // A range start of 0.0005 is not written and reads back as exactly 0.0; an end of 0.9995
    // likewise reads back as 1.0.
    constexpr double kRangeStartWritten = 0.001;                // chop range ends this close to 0 / 1 are not written
    constexpr double kRangeEndWritten = 0.999;
    constexpr int kMaxChopSlices = 4096;
    // Far below the largest int, so that the store's next-group counter can never overflow.
    constexpr int kMaxStackGroup = 1 << 30;

    // Fits only keys whose missing value is false in the reader. "tied" is missing as true, so it
    // is written as 0 or 1 every time instead.
    template <typename Writer>
    void writeFlagWhenSet (Writer& w, const char* key, bool set)
    {
        if (set)
            w.attribute (key, 1);
    }

    // Anchor 0 is a real value and is written; a negative one is left out, and readAnchor restores
    // it as -1 from the missing key.
    template <typename Writer>
    void writeAnchors (Writer& w, std::int32_t ai0, std::int32_t ai1)
    {
        if (ai0 >= 0) w.attribute ("ai0", ai0);
        if (ai1 >= 0) w.attribute ("ai1", ai1);
    }

    // Folds all negative values into -1, so the rest of the code has one value for "no anchor" to
    // deal with; a stored -7 reads as -1.
    template <typename Element>
    std::int32_t readAnchor (const Element& e, const char* key, int missing)
    {
        return std::max (-1, e.getIntAttribute (key, missing));
    }

    // Room for a typical curve at its first point, where growing point by point would allocate
    // three times for three points.
    constexpr size_t kTypicalCurvePoints = 4;

    // For points of LFO spans and chops: no flag is passed on, so a bad number in one of them does
    // not cause the note to be left out.
    template <typename Element>
    void readPointsInto (std::vector<PitchPoint>& points, const Element& e, const Format& format)
    {
        // Reserves only before the first point; a curve longer than four points grows as a vector
        // normally does.
        if (points.empty())
            points.reserve (kTypicalCurvePoints);
        points.push_back (StateCurvePoints::read (e, format));
    }

    // For the note's own four curves. One flag is shared by all their points, so the result holds
    // only as long as reading a point may clear it but does not set it back to true.
    template <typename Element>
    void readPointsInto (std::vector<PitchPoint>& points, const Element& e, const Format& format, bool& allNumbers)
    {
        if (points.empty())
            points.reserve (kTypicalCurvePoints);
        points.push_back (StateCurvePoints::read (e, format, allNumbers));
    }

    /** False when the key is present with a value that reads as no finite number ("inf", "nan",
        "1e999"): the reader would otherwise take a default in its place without a word. */
    template <typename Element>
    bool finiteWhenPresent (const Element& e, const char* key)
    {
        // A missing key falls back to 0.0, which is finite, and so passes. That 0.0 is used for
        // the test alone; the caller applies its own default to the value.
        return std::isfinite (e.getDoubleAttribute (key, 0.0));
    }

    //============================================================================================
    template <typename Writer>
    void writeLfo (Writer& w, const LfoSpan& span)
    {
        w.open (kLfoTag);
        w.attribute ("t0", span.t0);
        w.attribute ("t1", span.t1);
        w.attribute ("p0", span.startValue);
        w.attribute ("p1", span.endValue);
        w.attribute ("cy", span.cycles);
        w.attribute ("dp", span.depth);
        w.attribute ("tied", span.tiedEndpoints ? 1 : 0);
        writeFlagWhenSet (w, "perp", span.perpMode);
        // Anchors are optional here, unlike in a controller lane's span, because this reader takes
        // a missing one as -1.
        writeAnchors (w, span.ai0, span.ai1);
        StateCurvePoints::write (w, span.shape, kLfoShape);
        StateCurvePoints::write (w, span.depthEnv, kLfoDepth);
        StateCurvePoints::write (w, span.speedEnv, kLfoSpeed);
        StateCurvePoints::write (w, span.renderedPoints, kLfoDrawn);
        w.close();
    }

    // Bad or missing numbers are replaced by defaults without being reported to the caller, so a
    // damaged span does not cost the user the whole note.
    template <typename Element>
    LfoSpan readLfo (const Element& e)
    {
        LfoSpan span;
        span.t0 = readFinite (e, "t0", 0.0);
        // The defaults are not those of a controller lane's span, where a missing "t1" is 0.0 and
        // a missing "dp" is 1.0; sharing one reader would change how sparse documents load.
        span.t1 = readFinite (e, "t1", 1.0);
        span.startValue = readFinite (e, "p0", 0.0);
        span.endValue = readFinite (e, "p1", 0.0);
        span.cycles = readFinite (e, "cy", 2.0);
        span.depth = readFinite (e, "dp", 2.0);
        span.tiedEndpoints = e.getBoolAttribute ("tied", true);
        span.perpMode = e.getBoolAttribute ("perp", false);
        span.ai0 = readAnchor (e, "ai0", -1);
        span.ai1 = readAnchor (e, "ai1", -1);

        // Each curve keeps the document order of its points, even where points of different curves
        // are mixed; other tags are ignored.
        for (const auto* child : e.getChildIterator())
        {
            if (child->hasTagName (kLfoShape.tag))      readPointsInto (span.shape, *child, kLfoShape);
            else if (child->hasTagName (kLfoDepth.tag)) readPointsInto (span.depthEnv, *child, kLfoDepth);
            else if (child->hasTagName (kLfoSpeed.tag)) readPointsInto (span.speedEnv, *child, kLfoSpeed);
            else if (child->hasTagName (kLfoDrawn.tag)) readPointsInto (span.renderedPoints, *child, kLfoDrawn);
        }
        return span;
    }

    template <typename Writer>
    void writeExpressionLfo (Writer& w, const ExpressionLfoSpan& span)
    {
        w.open (kExprLfoTag);
        // One list holds the spans of all expression kinds, so the kind has to be stored with each
        // span.
        w.attribute ("type", span.type);
        w.attribute ("t0", span.t0);
        w.attribute ("t1", span.t1);
        w.attribute ("v0", span.startValue);
        w.attribute ("v1", span.endValue);
        writeAnchors (w, span.ai0, span.ai1);
        w.attribute ("cy", span.cycles);
        w.attribute ("dp", span.depth);
        w.attribute ("tied", span.tiedEndpoints ? 1 : 0);
        writeFlagWhenSet (w, "perp", span.perpMode);
        StateCurvePoints::write (w, span.shape, kExprShape);
        StateCurvePoints::write (w, span.depthEnv, kExprDepth);
        StateCurvePoints::write (w, span.speedEnv, kExprSpeed);
        StateCurvePoints::write (w, span.renderedPoints, kExprDrawn);
        w.close();
    }

    template <typename Element>
    ExpressionLfoSpan readExpressionLfo (const Element& e)
    {
        ExpressionLfoSpan span;
        // Clamped rather than refused: a negative type becomes 0 and one above the highest kind
        // becomes pan.
        span.type = std::clamp (e.getIntAttribute ("type", 0), 0, kMaxExpressionKind);
        span.t0 = readFinite (e, "t0", 0.0);
        span.t1 = readFinite (e, "t1", 1.0);
        span.startValue = readFinite (e, "v0", 0.5);
        span.endValue = readFinite (e, "v1", 0.5);
        span.ai0 = readAnchor (e, "ai0", -1);
        span.ai1 = readAnchor (e, "ai1", -1);
        span.cycles = readFinite (e, "cy", 2.0);
        span.depth = readFinite (e, "dp", 2.0);
        span.tiedEndpoints = e.getBoolAttribute ("tied", true);
        span.perpMode = e.getBoolAttribute ("perp", false);

        for (const auto* child : e.getChildIterator())
        {
            if (child->hasTagName (kExprShape.tag))      readPointsInto (span.shape, *child, kExprShape);
            else if (child->hasTagName (kExprDepth.tag)) readPointsInto (span.depthEnv, *child, kExprDepth);
            else if (child->hasTagName (kExprSpeed.tag)) readPointsInto (span.speedEnv, *child, kExprSpeed);
            else if (child->hasTagName (kExprDrawn.tag)) readPointsInto (span.renderedPoints, *child, kExprDrawn);
        }
        return span;
    }

    // Attributes come first, then child elements, so the test for a rhythmic mode is made twice:
    // once for the two rhythm attributes and once, further down, for the ranges.
    template <typename Writer>
    void writeChop (Writer& w, const ChopSettings& chop)
    {
        w.open (kChopTag);
        w.attribute ("mode", chop.mode);
        w.attribute ("slices", chop.slices);
        w.attribute ("gap", chop.gap);
        w.attribute ("curve", chop.curve ? 1 : 0);
        // Both ends are left out when the range covers practically everything; readChop supplies
        // 0.0 and 1.0 for the missing keys.
        if (chop.rangeStart > kRangeStartWritten) w.attribute ("rs", chop.rangeStart);
        if (chop.rangeEnd < kRangeEndWritten)     w.attribute ("re", chop.rangeEnd);
        if (chop.ra0 >= 0) w.attribute ("ra0", chop.ra0);
        if (chop.ra1 >= 0) w.attribute ("ra1", chop.ra1);

        // With mode 0 the rhythm length, rate and ranges are not stored. They read back as 4.0,
        // 1.0 and no ranges, whatever the settings held before saving.
        const bool rhythmic = chop.mode > 0;
        if (rhythmic)
        {
            w.attribute ("rlen", chop.rhythmLength);
            w.attribute ("rrate", chop.rhythmRate);
        }

        StateCurvePoints::write (w, chop.shapePoints, kChopShape);
        StateCurvePoints::write (w, chop.velocityPoints, kChopVelocity);
        StateCurvePoints::write (w, chop.gapPoints, kChopGap);

        // Slice times are written in every mode, unlike the ranges below, one element per time and
        // in list order.
        for (const auto t : chop.sliceTimes)
        {
            w.open (kSliceTag);
            w.attribute ("t", t);
            w.close();
        }

        if (rhythmic)
        {
            for (const auto& r : chop.ranges)
            {
                w.open (kRangeTag);
                w.attribute ("s", r.start);
                w.attribute ("e", r.end);
                w.close();
            }
        }
        w.close();
    }

    template <typename Element>
    ChopSettings readChop (const Element& e)
    {
        ChopSettings chop;
        // There is no upper limit on the mode; writeChop treats any value above 0 as rhythmic.
        chop.mode = std::max (0, e.getIntAttribute ("mode", 0));
        // A count of 0 becomes 1 and one of 10000 becomes 4096, so a chop that was read has at
        // least one slice and a bounded number; a missing count is 4.
        chop.slices = std::clamp (e.getIntAttribute ("slices", 4), 1, kMaxChopSlices);
        chop.gap = readFinite (e, "gap", 0.1);
        chop.curve = e.getBoolAttribute ("curve", true);
        chop.rhythmLength = readFinite (e, "rlen", 4.0);
        chop.rhythmRate = readFinite (e, "rrate", 1.0);
        chop.rangeStart = std::clamp (readFinite (e, "rs", 0.0), 0.0, 1.0);
        chop.rangeEnd = std::clamp (readFinite (e, "re", 1.0), 0.0, 1.0);
        chop.ra0 = readAnchor (e, "ra0", -1);
        chop.ra1 = readAnchor (e, "ra1", -1);

        // Ranges are taken from the document whatever the mode says, although writeChop stores
        // them only for a rhythmic one.
        for (const auto* child : e.getChildIterator())
        {
            if (child->hasTagName (kChopShape.tag))         readPointsInto (chop.shapePoints, *child, kChopShape);
            else if (child->hasTagName (kChopVelocity.tag)) readPointsInto (chop.velocityPoints, *child, kChopVelocity);
            else if (child->hasTagName (kChopGap.tag))      readPointsInto (chop.gapPoints, *child, kChopGap);
            else if (child->hasTagName (kSliceTag))         chop.sliceTimes.push_back (readFinite (*child, "t", 0.0));
            else if (child->hasTagName (kRangeTag))
                chop.ranges.push_back ({ readFinite (*child, "s", 0.0), readFinite (*child, "e", 0.0) });
        }
        return chop;
    }

    // Optional values are left out when they equal what readNoteInto assumes for a missing key,
    // which keeps documents with many notes small. Changing a default on one side therefore needs
    // the same change on the other.
    template <typename Writer>
    void writeNote (Writer& w, const NoteData& note)
    {
        w.open (kNoteTag);
        w.attribute ("nn", note.noteNumber);
        // An exact comparison is enough: any other value, however small, is written, and a missing
        // key reads as 0.0.
        if (note.microPitch != 0.0)
            w.attribute ("mp", note.microPitch);
        w.attribute ("start", note.startBeat);
        w.attribute ("len", note.lengthBeats);
        w.attribute ("vel", note.velocity);
        // Group 0 means that the note is in no stack and is not written; the reader gives 0 for
        // the missing key.
        if (note.stackGroup > 0)
            w.attribute ("sgrp", note.stackGroup);
        w.attribute ("relVel", note.releaseVelocity);

        // There is no key for the flag itself. The presence of "colA" carries it, so the colours
        // must not be written for a note without custom colours.
        if (note.hasCustomColours)
        {
            w.attribute ("colA", colourToAttribute (note.colourA));
            w.attribute ("colB", colourToAttribute (note.colourB));
            writeFlagWhenSet (w, "desDef", note.usesDefaultDesign);
        }

        writeFlagWhenSet (w, "ghosted", note.ghosted);
        writeFlagWhenSet (w, "prEd", note.pressureEdited);
        writeFlagWhenSet (w, "slEd", note.slideEdited);
        writeFlagWhenSet (w, "paEd", note.panEdited);

        // A negative width means that none is set. It is left out, and the reader then does not
        // touch the width of the new note.
        if (note.lineWidth >= 0.0f)
            w.attribute ("lineW", (double) note.lineWidth);
        if (note.opacity < kOpaqueThreshold)
            w.attribute ("opac", (double) note.opacity);
        if (note.hasPointColour)
            w.attribute ("ptCol", colourToAttribute (note.pointColour));

        // Mode 0 drops the gradient, the controller lane and the note's own gradient stops along
        // with the mode, so they do not survive saving.
        const bool writesExpressionColour = note.expressionColourMode != 0;
        if (writesExpressionColour)
        {
            w.attribute ("exprCol", note.expressionColourMode);
            w.attribute ("exprGrad", note.expressionGradient);
            if (note.exprCCLane >= 0)
                w.attribute ("exprCCLane", note.exprCCLane);

            for (const auto& stop : note.gradientStops)
            {
                w.open (kStopTag);
                w.attribute ("p", (double) stop.position);
                w.attribute ("c", colourToAttribute (stop.colour));
                w.close();
            }
        }

        StateCurvePoints::write (w, note.pitchPoints, kPitch);
        StateCurvePoints::write (w, note.pressurePoints, kPressure);
        StateCurvePoints::write (w, note.slidePoints, kSlide);
        StateCurvePoints::write (w, note.panPoints, kPan);

        for (const auto& span : note.lfoSpans)
            writeLfo (w, span);
        for (const auto& span : note.expressionLfoSpans)
            writeExpressionLfo (w, span);
        // The presence of the "Chop" element is what stores hasChop, so it is written even when
        // all settings are at their defaults.
        if (note.hasChop)
            writeChop (w, note.chop);
        w.close();
    }

    /** Reads the element into a note that is as a new NoteData is. False when its pitch, start,
        length, velocities or a point of its four curves is present as no finite number: such a
        note has no place or sound that the document gives, and is not to be guessed at. */
    template <typename Element>
    bool readNoteInto (NoteData& note, const Element& e)
    {
        // These three are read as integers further down, where a value such as "inf" could not be
        // told from a number; hence the separate check as doubles.
        bool allNumbers = finiteWhenPresent (e, "nn") && finiteWhenPresent (e, "vel") && finiteWhenPresent (e, "relVel");
        const auto microPitch = e.getDoubleAttribute ("mp", 0.0);
        const auto start = e.getDoubleAttribute ("start", 0.0);
        const auto length = e.getDoubleAttribute ("len", 1.0);
        // The result is only noted and reading goes on, because readNote uses the note even then
        // and needs every field filled with a usable value.
        allNumbers = allNumbers && std::isfinite (microPitch) && std::isfinite (start) && std::isfinite (length);

        note.noteNumber = std::clamp (e.getIntAttribute ("nn", 60), NoteSequence::minNoteNumber, NoteSequence::maxNoteNumber);
        note.microPitch = std::isfinite (microPitch) ? microPitch : 0.0;
        // The finite check guards against infinity, which std::max would let through. A start of
        // -2.5 becomes 0.0.
        note.startBeat = std::isfinite (start) ? std::max (0.0, start) : 0.0;
        // An infinite length is replaced by 1.0 before the lower limit applies; a length of 0 or
        // less is raised to the shortest one a note may have.
        note.lengthBeats = std::max (NoteData::minLengthBeats, std::isfinite (length) ? length : 1.0);
        note.velocity = std::clamp (e.getIntAttribute ("vel", 100), NoteSequence::minVelocity, NoteSequence::maxVelocity);
        note.stackGroup = std::clamp (e.getIntAttribute ("sgrp", 0), 0, kMaxStackGroup);
        note.releaseVelocity = std::clamp (e.getIntAttribute ("relVel", 64), NoteSequence::minReleaseVelocity,
                                           NoteSequence::maxReleaseVelocity);

        // "colA" decides alone: a "colB" without it is ignored, while a "colA" without "colB" gets
        // the default second colour.
        note.hasCustomColours = e.hasAttribute ("colA");
        if (note.hasCustomColours)
        {
            note.colourA = readColour (e, "colA", kDefaultColourA);
            note.colourB = readColour (e, "colB", kDefaultColourB);
            note.usesDefaultDesign = e.getBoolAttribute ("desDef", false);
        }

        note.ghosted = e.getBoolAttribute ("ghosted", false);
        note.pressureEdited = e.getBoolAttribute ("prEd", false);
        note.slideEdited = e.getBoolAttribute ("slEd", false);
        note.panEdited = e.getBoolAttribute ("paEd", false);

        // Asking for the key first leaves the new note's own width in place when it is absent;
        // -1.0, meaning none, stands in only for a value that is present but unusable.
        if (e.hasAttribute ("lineW"))
            note.lineWidth = (float) readFinite (e, "lineW", -1.0);
        if (e.hasAttribute ("opac"))
            note.opacity = (float) std::clamp (readFinite (e, "opac", 1.0), 0.0, 1.0);
        if (e.hasAttribute ("ptCol"))
        {
            note.hasPointColour = true;
            note.pointColour = readColour (e, "ptCol", kDefaultPointColour);
        }

        if (e.hasAttribute ("exprCol"))
        {
            const auto mode = e.getIntAttribute ("exprCol", 0);
            // A mode outside 0 to 7 is ignored rather than clamped, since the nearest mode would
            // be a different way of colouring; the new note's mode stays.
            if (mode >= 0 && mode <= kMaxExpressionColourMode)
                note.expressionColourMode = mode;

            // An index outside the presets reads as the first preset, as the roll would take it.
            const auto gradient = e.getIntAttribute ("exprGrad", 0);
            // Accepts -1 to 7: -1 keeps the note's own stops, while -2 and 8 both become 0.
            note.expressionGradient = gradient >= kOwnGradientStops && gradient < kNumGradientPresets ? gradient : 0;
            note.exprCCLane = std::max (-1, e.getIntAttribute ("exprCCLane", -1));
        }

        for (const auto* child : e.getChildIterator())
        {
            if (child->hasTagName (kStopTag))
            {
                GradientStop stop;
                stop.position = (float) readFinite (*child, "p", 0.0);
                stop.colour = readColour (*child, "c", kMissingStopColour);
                note.gradientStops.push_back (stop);
            }
            else if (child->hasTagName (kPitch.tag))    readPointsInto (note.pitchPoints, *child, kPitch, allNumbers);
            else if (child->hasTagName (kPressure.tag)) readPointsInto (note.pressurePoints, *child, kPressure, allNumbers);
            else if (child->hasTagName (kSlide.tag))    readPointsInto (note.slidePoints, *child, kSlide, allNumbers);
            else if (child->hasTagName (kPan.tag))      readPointsInto (note.panPoints, *child, kPan, allNumbers);
            else if (child->hasTagName (kLfoTag))       note.lfoSpans.push_back (readLfo (*child));
            else if (child->hasTagName (kExprLfoTag))   note.expressionLfoSpans.push_back (readExpressionLfo (*child));
            else if (child->hasTagName (kChopTag))
            {
                // With more than one "Chop" child the last one wins, as each replaces the settings
                // as a whole.
                note.hasChop = true;
                note.chop = readChop (*child);
            }
        }

        // Has to wait until all children are read, because it looks at the last two pitch points
        // and at the origin flags of the whole curve.
        StateNoteElement::repairPitchOrigin (note);
        return allNumbers;
    }

    // Ignores the verdict of readNoteInto, so a single note is always returned, with defaults in
    // place of bad numbers. It neither checks the timeline nor adds expression curves; only
    // readNotes does that.
    template <typename Element>
    NoteData readNote (const Element& e)
    {
        NoteData note;
        readNoteInto (note, e);
        return note;
    }

    /** Reads each child into the new note that `addNote` returns (a NoteData&), giving it the
        default expression curves it lacks; counts the children named "Note" when asked to. A note
        holding a number that is none, or that ends past the timeline, is taken back out
        (`removeLast`) and counted under its cause in `leftOut`. */
    template <typename Element, typename AddNote, typename RemoveLast>
    void readNotes (const Element& notesElement, AddNote&& addNote, RemoveLast&& removeLast, int* childrenNamedNote,
                    StateNoteElement::NotesLeftOut& leftOut)
    {
        // Starts from zero, so the counts describe this call alone even if the caller reuses the
        // struct.
        leftOut = {};
        for (const auto* e : notesElement.getChildIterator())
        {
            // Counted before the note is judged, so notes left out later are included. Children
            // with other tags are not counted but are still read as notes.
            if (childrenNamedNote != nullptr && e->hasTagName (kNoteTag))
                ++*childrenNamedNote;

            // The reference points into the caller's container. It must not be used after
            // removeLast, nor kept until the next addNote, which may move the notes.
            NoteData& note = addNote();
            if (! readNoteInto (note, *e))
            {
                removeLast();
                ++leftOut.withoutNumbers;
                continue;
            }
            // Comes second on purpose: where a number was bad, start or length is only a default,
            // and its end would say nothing about the document. A note failing both tests is
            // counted once, under the numbers.
            if (! NoteTimeline::endsWithin (note))
            {
                removeLast();
                ++leftOut.endingPastTimeline;
                continue;
            }
            // Only notes that stay get here, so no curves are built for a note about to be
            // removed.
            note.ensurePressureCurve();
            note.ensureSlideCurve();
            note.ensurePanCurve();
        }
    }

    template <typename Element>
    std::vector<NoteData> readNoteVector (const Element& notesElement, StateNoteElement::NotesLeftOut& leftOut)
    {
        std::vector<NoteData> notes;
        // One slot per child is the most that can be needed, so the vector does not reallocate and
        // move notes while it fills.
        notes.reserve ((size_t) notesElement.getNumChildElements());
        // The spelled-out return type matters: without it the lambda would return a copy, not the
        // note inside the vector.
        readNotes (notesElement, [&notes]() -> NoteData& { return notes.emplace_back(); }, [&notes] { notes.pop_back(); },
                   nullptr, leftOut);
        return notes;
    }
}

namespace StateNoteElement
{
    void write (juce::XmlElement& notes, const NoteData& note)
    {
        StateTreeWriter writer (notes);
        writeNote (writer, note);
    }

    // An empty list still produces the "Notes" element, without children.
    void writeAll (StateTextWriter& writer, const NoteList& notes)
    {
        writer.open (kNotesTag);
        for (const auto& note : notes)
            writeNote (writer, note);
        writer.close();
    }

    NoteData read (const juce::XmlElement& element) { return readNote (element); }
    NoteData read (const StateTextElement& element) { return readNote (element); }

    std::vector<NoteData> readAll (const juce::XmlElement& notes)
    {
        // This overload's caller has no use for the counts, but the reader needs somewhere to put
        // them.
        NotesLeftOut leftOut;
        return readNoteVector (notes, leftOut);
    }

    std::vector<NoteData> readAll (const StateTextElement& notes)
    {
        NotesLeftOut leftOut;
        return readNoteVector (notes, leftOut);
    }

    std::vector<NoteData> readAll (const juce::XmlElement& notes, NotesLeftOut& leftOut)
    {
        return readNoteVector (notes, leftOut);
    }

    NoteList readList (const StateTextElement& notes, int& childrenNamedNote, NotesLeftOut& leftOut)
    {
        // The ids only keep the list's order; the store gives the notes their own.
        NoteList list;
        std::int32_t nextId = 0;
        // readNotes only adds to this count, unlike `leftOut`, which it clears itself, so it has
        // to be zeroed here.
        childrenNamedNote = 0;
        // The id is raised after use, so nextId - 1 is the note just added. If the third note is
        // refused, id 2 is removed and the next note gets 3: the ids 0, 1, 3 have a gap but still
        // rise in document order.
        readNotes (notes, [&list, &nextId]() -> NoteData& { return list.appendDefault (nextId++); },
                   [&list, &nextId] { list.remove (nextId - 1); }, &childrenNamedNote, leftOut);
        return list;
    }

    void repairPitchOrigin (NoteData& note)
    {
        auto& points = note.pitchPoints;
        // Also protects the index below: with fewer than two points, size() - 2 would wrap round
        // to a huge unsigned number.
        if (points.size() < 2)
            return;

        // One flagged point is enough to show that the curve already stores origins, so nothing is
        // changed. This also makes a second call on a repaired note harmless.
        if (std::any_of (points.begin(), points.end(), [] (const PitchPoint& p) { return p.origin; }))
            return;

        auto& last = points.back();
        const auto& beforeLast = points[points.size() - 2];
        // Points (0, 0), (0.5, 2), (1, 0) get the flag on the last one. With (0, 0), (1, 0)
        // nothing happens, as the point before the end is 0. The comparisons are exact, so an end
        // at 0.999 is left as an ordinary point.
        if (last.time == 1.0 && last.value == 0.0 && ! last.hasHandles() && beforeLast.value != 0.0)
            last.origin = true;
    }
}
