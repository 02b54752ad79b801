// The "Note" element of the plug-in state document and its children: "ExprGS", the four curves,
// "LFO", "ExprLFO" and "Chop".
#include "processor/StateNoteElement.h"

#include "model/NoteSequence.h"
#include "processor/StateCurvePoints.h"

#include <algorithm>

namespace
{
    using StateCurvePoints::Form;
    using StateCurvePoints::Format;
    using StateCurvePoints::readColour;
    using StateCurvePoints::readFinite;
    using StateCurvePoints::colourToAttribute;

    //  tag, form, value key, missing value, reads "broken", carries "org"
    const Format kPitch    { "PP",     Form::full,     "p", 0.0, true,  true };
    const Format kPressure { "PressP", Form::full,     "v", 0.0, true,  false };
    const Format kSlide    { "SlideP", Form::full,     "v", 0.0, true,  false };
    const Format kPan      { "PanP",   Form::full,     "v", 0.0, true,  false };
    const Format kLfoShape { "SP",     Form::full,     "p", 0.0, true,  false };
    const Format kLfoDepth { "DP",     Form::envelope, "p", 0.0, true,  false };
    const Format kLfoSpeed { "EP",     Form::envelope, "p", 0.0, true,  false };
    const Format kLfoDrawn { "GP",     Form::full,     "p", 0.0, true,  false };
    const Format kExprShape { "ESP",   Form::full,     "p", 0.0, true,  false };
    const Format kExprDepth { "EDP",   Form::envelope, "p", 0.0, true,  false };
    const Format kExprSpeed { "EEP",   Form::envelope, "p", 0.0, true,  false };
    const Format kExprDrawn { "EAP",   Form::full,     "v", 0.5, true,  false };
    const Format kChopShape { "CSP",   Form::plain,    "p", 0.0, false, false };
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
    constexpr float kOpaqueThreshold = 0.999f;                  // opacities from here on are not written
    constexpr int kMaxExpressionColourMode = 7;
    constexpr int kOwnGradientStops = -1;                       // expressionGradient: the note's own stops
    constexpr int kNumGradientPresets = 8;
    constexpr int kMaxExpressionKind = static_cast<int> (ExpressionKind::pan);
    constexpr double kRangeStartWritten = 0.001;                // chop range ends this close to 0 / 1 are not written
    constexpr double kRangeEndWritten = 0.999;
    constexpr int kMaxChopSlices = 4096;
    // Far below the largest int, so that the store's next-group counter can never overflow.
    constexpr int kMaxStackGroup = 1 << 30;

    void writeFlagWhenSet (juce::XmlElement& e, const char* key, bool set)
    {
        if (set)
            e.setAttribute (key, 1);
    }

    void writeAnchors (juce::XmlElement& e, std::int32_t ai0, std::int32_t ai1)
    {
        if (ai0 >= 0) e.setAttribute ("ai0", ai0);
        if (ai1 >= 0) e.setAttribute ("ai1", ai1);
    }

    std::int32_t readAnchor (const juce::XmlElement& e, const char* key, int missing)
    {
        return std::max (-1, e.getIntAttribute (key, missing));
    }

    void readPointsInto (std::vector<PitchPoint>& points, const juce::XmlElement& e, const Format& format)
    {
        points.push_back (StateCurvePoints::read (e, format));
    }

    //============================================================================================
    void writeLfo (juce::XmlElement& note, const LfoSpan& span)
    {
        auto* e = note.createNewChildElement (kLfoTag);
        e->setAttribute ("t0", span.t0);
        e->setAttribute ("t1", span.t1);
        e->setAttribute ("p0", span.startValue);
        e->setAttribute ("p1", span.endValue);
        e->setAttribute ("cy", span.cycles);
        e->setAttribute ("dp", span.depth);
        e->setAttribute ("tied", span.tiedEndpoints ? 1 : 0);
        writeFlagWhenSet (*e, "perp", span.perpMode);
        writeAnchors (*e, span.ai0, span.ai1);
        StateCurvePoints::write (*e, span.shape, kLfoShape);
        StateCurvePoints::write (*e, span.depthEnv, kLfoDepth);
        StateCurvePoints::write (*e, span.speedEnv, kLfoSpeed);
        StateCurvePoints::write (*e, span.renderedPoints, kLfoDrawn);
    }

    LfoSpan readLfo (const juce::XmlElement& e)
    {
        LfoSpan span;
        span.t0 = readFinite (e, "t0", 0.0);
        span.t1 = readFinite (e, "t1", 1.0);
        span.startValue = readFinite (e, "p0", 0.0);
        span.endValue = readFinite (e, "p1", 0.0);
        span.cycles = readFinite (e, "cy", 2.0);
        span.depth = readFinite (e, "dp", 2.0);
        span.tiedEndpoints = e.getBoolAttribute ("tied", true);
        span.perpMode = e.getBoolAttribute ("perp", false);
        span.ai0 = readAnchor (e, "ai0", -1);
        span.ai1 = readAnchor (e, "ai1", -1);

        for (const auto* child : e.getChildIterator())
        {
            if (child->hasTagName (kLfoShape.tag))      readPointsInto (span.shape, *child, kLfoShape);
            else if (child->hasTagName (kLfoDepth.tag)) readPointsInto (span.depthEnv, *child, kLfoDepth);
            else if (child->hasTagName (kLfoSpeed.tag)) readPointsInto (span.speedEnv, *child, kLfoSpeed);
            else if (child->hasTagName (kLfoDrawn.tag)) readPointsInto (span.renderedPoints, *child, kLfoDrawn);
        }
        return span;
    }

    void writeExpressionLfo (juce::XmlElement& note, const ExpressionLfoSpan& span)
    {
        auto* e = note.createNewChildElement (kExprLfoTag);
        e->setAttribute ("type", span.type);
        e->setAttribute ("t0", span.t0);
        e->setAttribute ("t1", span.t1);
        e->setAttribute ("v0", span.startValue);
        e->setAttribute ("v1", span.endValue);
        writeAnchors (*e, span.ai0, span.ai1);
        e->setAttribute ("cy", span.cycles);
        e->setAttribute ("dp", span.depth);
        e->setAttribute ("tied", span.tiedEndpoints ? 1 : 0);
        writeFlagWhenSet (*e, "perp", span.perpMode);
        StateCurvePoints::write (*e, span.shape, kExprShape);
        StateCurvePoints::write (*e, span.depthEnv, kExprDepth);
        StateCurvePoints::write (*e, span.speedEnv, kExprSpeed);
        StateCurvePoints::write (*e, span.renderedPoints, kExprDrawn);
    }

    ExpressionLfoSpan readExpressionLfo (const juce::XmlElement& e)
    {
        ExpressionLfoSpan span;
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

    void writeChop (juce::XmlElement& note, const ChopSettings& chop)
    {
        auto* e = note.createNewChildElement (kChopTag);
        e->setAttribute ("mode", chop.mode);
        e->setAttribute ("slices", chop.slices);
        e->setAttribute ("gap", chop.gap);
        e->setAttribute ("curve", chop.curve ? 1 : 0);
        if (chop.rangeStart > kRangeStartWritten) e->setAttribute ("rs", chop.rangeStart);
        if (chop.rangeEnd < kRangeEndWritten)     e->setAttribute ("re", chop.rangeEnd);
        if (chop.ra0 >= 0) e->setAttribute ("ra0", chop.ra0);
        if (chop.ra1 >= 0) e->setAttribute ("ra1", chop.ra1);

        const bool rhythmic = chop.mode > 0;
        if (rhythmic)
        {
            e->setAttribute ("rlen", chop.rhythmLength);
            e->setAttribute ("rrate", chop.rhythmRate);
        }

        StateCurvePoints::write (*e, chop.shapePoints, kChopShape);
        StateCurvePoints::write (*e, chop.velocityPoints, kChopVelocity);
        StateCurvePoints::write (*e, chop.gapPoints, kChopGap);

        for (const auto t : chop.sliceTimes)
            e->createNewChildElement (kSliceTag)->setAttribute ("t", t);

        if (rhythmic)
        {
            for (const auto& r : chop.ranges)
            {
                auto* range = e->createNewChildElement (kRangeTag);
                range->setAttribute ("s", r.start);
                range->setAttribute ("e", r.end);
            }
        }
    }

    ChopSettings readChop (const juce::XmlElement& e)
    {
        ChopSettings chop;
        chop.mode = std::max (0, e.getIntAttribute ("mode", 0));
        chop.slices = std::clamp (e.getIntAttribute ("slices", 4), 1, kMaxChopSlices);
        chop.gap = readFinite (e, "gap", 0.1);
        chop.curve = e.getBoolAttribute ("curve", true);
        chop.rhythmLength = readFinite (e, "rlen", 4.0);
        chop.rhythmRate = readFinite (e, "rrate", 1.0);
        chop.rangeStart = std::clamp (readFinite (e, "rs", 0.0), 0.0, 1.0);
        chop.rangeEnd = std::clamp (readFinite (e, "re", 1.0), 0.0, 1.0);
        chop.ra0 = readAnchor (e, "ra0", -1);
        chop.ra1 = readAnchor (e, "ra1", -1);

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
}

namespace StateNoteElement
{
    void write (juce::XmlElement& notes, const NoteData& note)
    {
        notes.addChildElement (create (note).release());
    }

    std::unique_ptr<juce::XmlElement> createAll (const std::vector<NoteData>& notes)
    {
        auto element = std::make_unique<juce::XmlElement> (kNotesTag);
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            element->prependChildElement (create (*it).release());
        return element;
    }

    std::unique_ptr<juce::XmlElement> create (const NoteData& note)
    {
        auto element = std::make_unique<juce::XmlElement> (kNoteTag);
        auto* e = element.get();
        e->setAttribute ("nn", note.noteNumber);
        if (note.microPitch != 0.0)
            e->setAttribute ("mp", note.microPitch);
        e->setAttribute ("start", note.startBeat);
        e->setAttribute ("len", note.lengthBeats);
        e->setAttribute ("vel", note.velocity);
        if (note.stackGroup > 0)
            e->setAttribute ("sgrp", note.stackGroup);
        e->setAttribute ("relVel", note.releaseVelocity);

        if (note.hasCustomColours)
        {
            e->setAttribute ("colA", colourToAttribute (note.colourA));
            e->setAttribute ("colB", colourToAttribute (note.colourB));
            writeFlagWhenSet (*e, "desDef", note.usesDefaultDesign);
        }

        writeFlagWhenSet (*e, "ghosted", note.ghosted);
        writeFlagWhenSet (*e, "prEd", note.pressureEdited);
        writeFlagWhenSet (*e, "slEd", note.slideEdited);
        writeFlagWhenSet (*e, "paEd", note.panEdited);

        if (note.lineWidth >= 0.0f)
            e->setAttribute ("lineW", (double) note.lineWidth);
        if (note.opacity < kOpaqueThreshold)
            e->setAttribute ("opac", (double) note.opacity);
        if (note.hasPointColour)
            e->setAttribute ("ptCol", colourToAttribute (note.pointColour));

        const bool writesExpressionColour = note.expressionColourMode != 0;
        if (writesExpressionColour)
        {
            e->setAttribute ("exprCol", note.expressionColourMode);
            e->setAttribute ("exprGrad", note.expressionGradient);
            if (note.exprCCLane >= 0)
                e->setAttribute ("exprCCLane", note.exprCCLane);

            for (const auto& stop : note.gradientStops)
            {
                auto* s = e->createNewChildElement (kStopTag);
                s->setAttribute ("p", (double) stop.position);
                s->setAttribute ("c", colourToAttribute (stop.colour));
            }
        }

        StateCurvePoints::write (*e, note.pitchPoints, kPitch);
        StateCurvePoints::write (*e, note.pressurePoints, kPressure);
        StateCurvePoints::write (*e, note.slidePoints, kSlide);
        StateCurvePoints::write (*e, note.panPoints, kPan);

        for (const auto& span : note.lfoSpans)
            writeLfo (*e, span);
        for (const auto& span : note.expressionLfoSpans)
            writeExpressionLfo (*e, span);
        if (note.hasChop)
            writeChop (*e, note.chop);
        return element;
    }

    NoteData read (const juce::XmlElement& e)
    {
        NoteData note;
        note.noteNumber = std::clamp (e.getIntAttribute ("nn", 60), NoteSequence::minNoteNumber, NoteSequence::maxNoteNumber);
        note.microPitch = readFinite (e, "mp", 0.0);
        note.startBeat = std::max (0.0, readFinite (e, "start", 0.0));
        note.lengthBeats = std::max (NoteData::minLengthBeats, readFinite (e, "len", 1.0));
        note.velocity = std::clamp (e.getIntAttribute ("vel", 100), NoteSequence::minVelocity, NoteSequence::maxVelocity);
        note.stackGroup = std::clamp (e.getIntAttribute ("sgrp", 0), 0, kMaxStackGroup);
        note.releaseVelocity = std::clamp (e.getIntAttribute ("relVel", 64), NoteSequence::minReleaseVelocity,
                                           NoteSequence::maxReleaseVelocity);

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
            if (mode >= 0 && mode <= kMaxExpressionColourMode)
                note.expressionColourMode = mode;

            note.expressionGradient = std::clamp (e.getIntAttribute ("exprGrad", 0), kOwnGradientStops, kNumGradientPresets - 1);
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
            else if (child->hasTagName (kPitch.tag))    readPointsInto (note.pitchPoints, *child, kPitch);
            else if (child->hasTagName (kPressure.tag)) readPointsInto (note.pressurePoints, *child, kPressure);
            else if (child->hasTagName (kSlide.tag))    readPointsInto (note.slidePoints, *child, kSlide);
            else if (child->hasTagName (kPan.tag))      readPointsInto (note.panPoints, *child, kPan);
            else if (child->hasTagName (kLfoTag))       note.lfoSpans.push_back (readLfo (*child));
            else if (child->hasTagName (kExprLfoTag))   note.expressionLfoSpans.push_back (readExpressionLfo (*child));
            else if (child->hasTagName (kChopTag))
            {
                note.hasChop = true;
                note.chop = readChop (*child);
            }
        }

        repairPitchOrigin (note);
        return note;
    }

    void repairPitchOrigin (NoteData& note)
    {
        auto& points = note.pitchPoints;
        if (points.size() < 2)
            return;

        if (std::any_of (points.begin(), points.end(), [] (const PitchPoint& p) { return p.origin; }))
            return;

        auto& last = points.back();
        const auto& beforeLast = points[points.size() - 2];
        if (last.time == 1.0 && last.value == 0.0 && ! last.hasHandles() && beforeLast.value != 0.0)
            last.origin = true;
    }
}
