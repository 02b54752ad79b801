// The trigger modulation route keys (current and the two earlier generations), the route curve
// elements and the "TriggerCues" element of the plug-in state document.
#include "processor/StateTriggerElements.h"

#include "processor/StateCurvePoints.h"

#include <algorithm>

namespace
{
    using StateCurvePoints::Form;
    using StateCurvePoints::Format;
    using StateCurvePoints::readFinite;

    //  tag, form, value key, missing value, reads "hb", carries "org"
    const Format kCurvePoint { "Pt", Form::complete, "p", 0.0, true, false };

    const char* const kRouteKeyPrefix = "triggerModRoute";
    // Presence of this key marks the current generation in readRoutes. writeRoute does not set it,
    // so whoever writes the routes must set it too: without it a document with a route 0 would be
    // read as four fixed routes, because "triggerModRoute0En" is there.
    const char* const kRouteCountKey = "triggerModRouteCount";
    const char* const kCurveSuffix = "Curve";
    const char* const kCuesTag = "TriggerCues";
    const char* const kCueTag = "Cue";

    // The four fixed routes of the earlier generation: route i has source i + 1.
    constexpr int kNumFixedRoutes = 4;

    constexpr int kHighestController = 127;
    constexpr int kHighestNote = 127;
    constexpr int kMaxSync = 7;
    // Also bounds a route's bound cue, which is read back as -1 to 7.
    constexpr int kNumCueColours = 8;

    // Joins prefix, index and suffix, so key (2, "Src") is "triggerModRoute2Src".
    juce::String key (int index, const char* suffix)
    {
        return StateTriggerElements::routePrefix (index) + suffix;
    }

    int clampController (int cc) { return std::clamp (cc, 0, kHighestController); }

    // Appends the stored points in document order. The curve element is found by its numbered
    // name, so its place among the root's children does not matter, and a missing element simply
    // leaves the curve empty for the default below.
    void readCurve (const juce::XmlElement& root, int index, TriggerModRoute& route)
    {
        if (const auto* curve = root.getChildByName (key (index, kCurveSuffix)))
            for (const auto* pt : curve->getChildWithTagNameIterator (kCurvePoint.tag))
                route.curve.push_back (StateCurvePoints::read (*pt, kCurvePoint));

        // Runs whether or not points were found. writeRoute stores no element for a curve of one
        // point or none, so this is what completes such a route on reading.
        route.ensureDefaultCurve();
    }

    // The fields shared by the current keys and the four fixed routes.
    void readTargetAndRange (const juce::XmlElement& root, int i, TriggerModRoute& route)
    {
        // A missing target reads as none, and one outside the range goes to its nearer end: a
        // stored 9 becomes 5, velocity. The casts give std::clamp the single argument type it
        // deduces.
        route.target = std::clamp (root.getIntAttribute (key (i, "Tgt"), TriggerModRoute::targetNone),
                                   (int) TriggerModRoute::targetNone, (int) TriggerModRoute::targetVelocity);
        route.targetCC = clampController (root.getIntAttribute (key (i, "TgtCC"), 1));
        route.override = root.getBoolAttribute (key (i, "Ovr"), false);
        route.anchor = readFinite (root, key (i, "Anchor"), 0.5);
        route.outMin = readFinite (root, key (i, "OutMin"), TriggerModRoute::kDefaultOutMin);
        route.outMax = readFinite (root, key (i, "OutMax"), TriggerModRoute::kDefaultOutMax);
    }

    std::vector<TriggerModRoute> readCurrentRoutes (const juce::XmlElement& root)
    {
        // Bounds the loop whatever the document says: a count of 40 reads 16 routes and a negative
        // one reads none.
        const int count = std::clamp (root.getIntAttribute (kRouteCountKey, 0), 0, StateTriggerElements::kMaxRoutes);
        std::vector<TriggerModRoute> routes;

        for (int i = 0; i < count; ++i)
        {
            // A fresh record per pass, so fields with no key here, such as the label, keep the
            // record's defaults.
            TriggerModRoute route;
            route.source = std::clamp (root.getIntAttribute (key (i, "Src"), TriggerModRoute::sourceNone),
                                       (int) TriggerModRoute::sourceNone, (int) TriggerModRoute::sourceVelocity);
            route.cc = clampController (root.getIntAttribute (key (i, "CC"), 1));
            // A missing "En" means on here, while in the fixed routes it means the route is left
            // out.
            route.enabled = root.getBoolAttribute (key (i, "En"), true);
            readTargetAndRange (root, i, route);
            route.bind = std::clamp (root.getIntAttribute (key (i, "Bind"), TriggerModRoute::bindGlobal),
                                     (int) TriggerModRoute::bindGlobal, (int) TriggerModRoute::bindPerTrigger);
            route.boundCue = std::clamp (root.getIntAttribute (key (i, "BndCue"), -1), -1, kNumCueColours - 1);
            readCurve (root, i, route);
            routes.push_back (std::move (route));
        }
        return routes;
    }

    // Only the routes that are switched on come back, packed together: with routes 1 and 3 on, the
    // result has two entries, whose sources are 2 and 4. The fields not read here stay at the
    // record's defaults.
    std::vector<TriggerModRoute> readFixedRoutes (const juce::XmlElement& root)
    {
        std::vector<TriggerModRoute> routes;
        for (int i = 0; i < kNumFixedRoutes; ++i)
        {
            if (! root.getBoolAttribute (key (i, "En"), false))
                continue;

            TriggerModRoute route;
            // The source comes from the route's position and no "Src" key is read, so it has to be
            // set from i and not from the size of the packed list.
            route.source = i + 1;
            readTargetAndRange (root, i, route);
            readCurve (root, i, route);
            routes.push_back (std::move (route));
        }
        return routes;
    }

    // Turns each switch that is on into one route with the default curve, in the order of the
    // table.
    std::vector<TriggerModRoute> readSwitchRoutes (const juce::XmlElement& root)
    {
        struct Switch
        {
            const char* key;
            const char* overrideKey;   // null: the switch has no override key
            // One number serves as both source and target, which relies on the two numberings
            // agreeing for bend, pressure and slide.
            int sourceAndTarget;
        };
        const Switch switches[] = {
            { "triggerModPitch", nullptr, TriggerModRoute::sourceNoteBend },
            { "triggerModPressure", "triggerModPressureOvr", TriggerModRoute::sourcePressure },
            { "triggerModSlide", "triggerModSlideOvr", TriggerModRoute::sourceSlide },
        };

        std::vector<TriggerModRoute> routes;
        for (const auto& s : switches)
        {
            if (! root.getBoolAttribute (s.key, false))
                continue;

            TriggerModRoute route;
            route.source = s.sourceAndTarget;
            route.target = s.sourceAndTarget;
            // The null test has to come first, since the pitch switch has no key to look up.
            route.override = s.overrideKey != nullptr && root.getBoolAttribute (s.overrideKey, false);
            route.ensureDefaultCurve();
            routes.push_back (std::move (route));
        }
        return routes;
    }
}

namespace StateTriggerElements
{
    juce::String routePrefix (int index)
    {
        // The index is made a juce::String before the join: adding a plain int to the prefix would
        // move the pointer instead of appending digits.
        return kRouteKeyPrefix + juce::String (index);
    }

    void writeRoute (juce::XmlElement& root, int i, const TriggerModRoute& route)
    {
        // The record's own target numbering is stored (4 a controller, 5 velocity), so that the
        // document, the live list and the engine give every number one meaning.
        root.setAttribute (key (i, "Src"), route.source);
        root.setAttribute (key (i, "CC"), route.cc);
        root.setAttribute (key (i, "En"), route.enabled ? 1 : 0);
        root.setAttribute (key (i, "Tgt"), route.target);
        root.setAttribute (key (i, "TgtCC"), route.targetCC);
        root.setAttribute (key (i, "Ovr"), route.override ? 1 : 0);
        root.setAttribute (key (i, "Anchor"), route.anchor);
        root.setAttribute (key (i, "OutMin"), route.outMin);
        root.setAttribute (key (i, "OutMax"), route.outMax);
        root.setAttribute (key (i, "Bind"), route.bind);
        root.setAttribute (key (i, "BndCue"), route.boundCue);

        // Fewer than two points are not worth an element, as the reader supplies the default curve
        // when none is found.
        if (route.curve.size() > 1)
        {
            // The root owns the new child; the pointer is only used to fill it.
            auto* curve = root.createNewChildElement (key (i, kCurveSuffix));
            StateCurvePoints::write (*curve, route.curve, kCurvePoint);
        }
    }

    std::vector<TriggerModRoute> readRoutes (const juce::XmlElement& root)
    {
        // Must be tested first, because current documents with routes also carry the "En" key
        // tested next. A count of 0 still ends here, with an empty list.
        if (root.hasAttribute (kRouteCountKey))
            return readCurrentRoutes (root);
        // Presence is tested, not the value, so a document whose route 0 is off still has its
        // other three read.
        if (root.hasAttribute (key (0, "En")))
            return readFixedRoutes (root);
        if (root.hasAttribute ("triggerModPitch"))
            return readSwitchRoutes (root);
        return {};
    }

    std::unique_ptr<juce::XmlElement> writeCues (const std::vector<TriggerCue>& cues)
    {
        auto element = std::make_unique<juce::XmlElement> (kCuesTag);
        for (const auto& cue : cues)
        {
            auto* e = element->createNewChildElement (kCueTag);
            e->setAttribute ("note", cue.note);
            e->setAttribute ("beat", cue.startBeat);
            e->setAttribute ("endBeat", cue.endBeat);
            e->setAttribute ("allOctaves", cue.allOctaves ? 1 : 0);
            e->setAttribute ("anyKey", cue.anyKey ? 1 : 0);
            e->setAttribute ("enabled", cue.enabled ? 1 : 0);
            e->setAttribute ("colorIndex", cue.colorIndex);
            // The optional attributes are left out when they hold their "none" value, and readCues
            // then restores that value from its defaults.
            if (cue.loopDur > 0.0)
                e->setAttribute ("loopDur", cue.loopDur);
            // Beat 0 is a real place to jump back to, so the test includes it, unlike the loop
            // length above.
            if (cue.loopBack >= 0.0)
                e->setAttribute ("loopBack", cue.loopBack);
            if (cue.sync > 0)
                e->setAttribute ("sync", cue.sync);
            // A cue written without a name comes back with the numbered name that readCues makes.
            if (cue.name.isNotEmpty())
                e->setAttribute ("name", cue.name);
        }
        return element;
    }

    std::vector<TriggerCue> readCues (const juce::XmlElement& element, int maxCues)
    {
        std::vector<TriggerCue> cues;
        for (const auto* e : element.getChildWithTagNameIterator (kCueTag))
        {
            if ((int) cues.size() >= maxCues)
                break;

            // Position decides the defaults for colour and name: a third cue without them gets
            // colour 2 and "Trigger 3", and a ninth wraps round to colour 0.
            const int cuesBefore = (int) cues.size();
            TriggerCue cue;
            cue.note = std::clamp (e->getIntAttribute ("note", TriggerCueTiming::kDefaultNote), 0, kHighestNote);
            cue.startBeat = std::max (0.0, readFinite (*e, "beat", 0.0));
            // Not clamped like the start, since a negative end has a meaning of its own.
            cue.endBeat = readFinite (*e, "endBeat", TriggerCueTiming::kAutomaticEnd);
            cue.allOctaves = e->getBoolAttribute ("allOctaves", false);
            cue.anyKey = e->getBoolAttribute ("anyKey", false);
            cue.enabled = e->getBoolAttribute ("enabled", true);
            cue.colorIndex = std::clamp (e->getIntAttribute ("colorIndex", cuesBefore % kNumCueColours), 0, kNumCueColours - 1);
            cue.loopDur = readFinite (*e, "loopDur", TriggerCueTiming::kNoLoop);
            cue.loopBack = readFinite (*e, "loopBack", TriggerCueTiming::kNoLoop);
            cue.sync = std::clamp (e->getIntAttribute ("sync", 0), 0, kMaxSync);
            // Asks for presence, so that a stored name is taken as it is, even an empty one.
            cue.name = e->hasAttribute ("name") ? e->getStringAttribute ("name") : "Trigger " + juce::String (cuesBefore + 1);

            // A loop length stands in for a missing end: start 8 with loopDur 4 ends at 12. An end
            // of 0 or more is left as read.
            if (cue.endBeat < 0.0 && cue.loopDur > 0.0)
                cue.endBeat = cue.startBeat + cue.loopDur;

            cues.push_back (std::move (cue));
        }
        return cues;
    }
}
