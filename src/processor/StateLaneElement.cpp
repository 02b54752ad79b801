// The "CCLanes" element of the plug-in state document and its "CCLane", "CCP" and "CCLFO" children;
// read from parsed elements or straight from the text by one template.
#include "processor/StateLaneElement.h"

#include "processor/StateCurvePoints.h"

#include <algorithm>

namespace
{
    using StateCurvePoints::Form;
    using StateCurvePoints::Format;
    using StateCurvePoints::readFinite;

    //  tag, form, value key, missing value, reads "broken", carries "org"
    const Format kLanePoint { "CCP", Form::full,     "v", 0.0, true,  false };
    // The four span formats are matched only inside a "CCLFO" element. "CSP" and "CGP" also tag a
    // note's chop points, in other forms, so a tag has its meaning only within its parent.
    const Format kLfoShape  { "CSP", Form::full,     "p", 0.0, true,  false };
    const Format kLfoDepth  { "CDP", Form::envelope, "p", 0.0, false, false };
    const Format kLfoSpeed  { "CEP", Form::envelope, "p", 0.0, false, false };
    const Format kLfoDrawn  { "CGP", Form::full,     "v", 0.0, true,  false };

    const char* const kLanesTag = "CCLanes";
    const char* const kLaneTag = "CCLane";
    const char* const kLfoTag = "CCLFO";

    constexpr std::uint32_t kDefaultLaneColour = 0xFF22C55Eu;
    constexpr int kDefaultLaneCC = 11;
    constexpr int kHighestController = 127;
    // Works out to -1127. It bounds a lane's "cc" value, not its "id", so "cc" can hold anything
    // from -1127 to 127.
    constexpr int kLowestLaneId = -1000 - 127;   // automation of mapped parameter 127
    constexpr int kLastChannel = 16;             // 0 or less: all channels

    // The attributes go out before the curve points, since in XML text they belong to the start
    // tag, which has to be finished before a child can follow.
    void writeLfo (StateTextWriter& w, const LfoSpan& span)
    {
        w.open (kLfoTag);
        w.attribute ("ai0", span.ai0);
        w.attribute ("ai1", span.ai1);
        w.attribute ("t0", span.t0);
        w.attribute ("t1", span.t1);
        w.attribute ("v0", span.startValue);
        w.attribute ("v1", span.endValue);
        w.attribute ("cy", span.cycles);
        w.attribute ("dp", span.depth);
        w.attribute ("tied", span.tiedEndpoints ? 1 : 0);
        // Written only when set; readLfo takes a missing "perp" as false, so the flag survives a
        // round trip.
        if (span.perpMode)
            w.attribute ("perp", 1);
        StateCurvePoints::write (w, span.shape, kLfoShape);
        StateCurvePoints::write (w, span.depthEnv, kLfoDepth);
        StateCurvePoints::write (w, span.speedEnv, kLfoSpeed);
        StateCurvePoints::write (w, span.renderedPoints, kLfoDrawn);
        w.close();
    }

    // Serves both element classes, which must therefore offer the same attribute getters and child
    // iteration. A span is never refused: what is missing takes the default given here.
    template <typename Element>
    LfoSpan readLfo (const Element& e)
    {
        LfoSpan span;
        // Anything below -1 becomes -1, so -5 reads as -1. A missing key gives 0 or 1 instead,
        // which is why writeLfo writes both anchors even when they are negative.
        span.ai0 = std::max (-1, e.getIntAttribute ("ai0", 0));
        span.ai1 = std::max (-1, e.getIntAttribute ("ai1", 1));
        span.t0 = readFinite (e, "t0", 0.0);
        span.t1 = readFinite (e, "t1", 0.0);
        span.startValue = readFinite (e, "v0", 0.5);
        span.endValue = readFinite (e, "v1", 0.5);
        span.cycles = readFinite (e, "cy", 2.0);
        span.depth = readFinite (e, "dp", 1.0);
        span.tiedEndpoints = e.getBoolAttribute ("tied", true);
        span.perpMode = e.getBoolAttribute ("perp", false);

        // Points are sorted into their curves by tag and keep document order within each curve;
        // children with other tags are skipped.
        for (const auto* child : e.getChildIterator())
        {
            if (child->hasTagName (kLfoShape.tag))      span.shape.push_back (StateCurvePoints::read (*child, kLfoShape));
            else if (child->hasTagName (kLfoDepth.tag)) span.depthEnv.push_back (StateCurvePoints::read (*child, kLfoDepth));
            else if (child->hasTagName (kLfoSpeed.tag)) span.speedEnv.push_back (StateCurvePoints::read (*child, kLfoSpeed));
            else if (child->hasTagName (kLfoDrawn.tag)) span.renderedPoints.push_back (StateCurvePoints::read (*child, kLfoDrawn));
        }
        return span;
    }

    // Lanes come back in document order, and lanes sharing an "id" are neither merged nor dropped.
    template <typename Element>
    std::vector<CCLane> readLanes (const Element& element)
    {
        std::vector<CCLane> lanes;
        for (const auto* e : element.getChildIterator())
        {
            if (! e->hasTagName (kLaneTag))
                continue;

            CCLane lane;
            lane.id = e->getIntAttribute ("id", 1);
            // A "cc" of 200 becomes 127 and one of -2000 becomes -1127; a missing one is 11.
            lane.cc = std::clamp (e->getIntAttribute ("cc", kDefaultLaneCC), kLowestLaneId, kHighestController);
            // A missing "ch" means channel 1, not all channels. A negative value is raised to 0,
            // which still means all channels, and 20 becomes 16.
            lane.channel = std::clamp (e->getIntAttribute ("ch", 1), 0, kLastChannel);
            lane.name = e->getStringAttribute ("name");
            lane.colour = StateCurvePoints::readColour (*e, "color", kDefaultLaneColour);
            // The finite check has to come before the clamp, because std::clamp hands a NaN back
            // unchanged.
            lane.defaultValue = std::clamp (readFinite (*e, "defVal", 0.5), 0.0, 1.0);

            for (const auto* child : e->getChildIterator())
            {
                if (child->hasTagName (kLanePoint.tag))
                    lane.points.push_back (StateCurvePoints::read (*child, kLanePoint));
                else if (child->hasTagName (kLfoTag))
                    lane.lfoSpans.push_back (readLfo (*child));
            }
            // The lane is built afresh for each element, so its points and spans can be moved out
            // instead of copied.
            lanes.push_back (std::move (lane));
        }
        return lanes;
    }
}

namespace StateLaneElement
{
    // An empty list still writes the "CCLanes" element, without children, which reads back as no
    // lanes.
    void write (StateTextWriter& w, const std::vector<CCLane>& lanes)
    {
        w.open (kLanesTag);
        for (const auto& lane : lanes)
        {
            w.open (kLaneTag);
            w.attribute ("id", lane.id);
            w.attribute ("cc", lane.cc);
            w.attribute ("ch", lane.channel);
            w.attribute ("name", lane.name);
            w.attribute ("color", StateCurvePoints::colourToAttribute (lane.colour));
            w.attribute ("defVal", lane.defaultValue);
            StateCurvePoints::write (w, lane.points, kLanePoint);
            for (const auto& span : lane.lfoSpans)
                writeLfo (w, span);
            w.close();
        }
        w.close();
    }

    // Both overloads run the same template, so the defaults and clamps cannot drift apart between
    // the two ways of reading.
    std::vector<CCLane> read (const juce::XmlElement& element) { return readLanes (element); }
    std::vector<CCLane> read (const StateTextElement& element) { return readLanes (element); }
}
