// Modulation routing on the synthesizer page: the rings with a depth handle per route around the
// target knobs, the cable dragged from a grip, the route, knob and source menus and their one
// dispatch.
#include "instrumentpanels/BuiltInSynthPanel.h"

#include "instrumentpanels/BuiltInPanelPainting.h"
#include "instruments/BuiltInSynth.h"
#include "instruments/SynthModRoute.h"

#include <cmath>

namespace
{
constexpr float kArcStart = knobArcStart;
constexpr float kArcEnd = knobArcEnd;
constexpr float kArcSweep = kArcEnd - kArcStart;
// At most this many routes per knob get a ring and a handle. Further ones stay reachable through
// the knob menu, which lists every route of the target.
constexpr int kMaxRings = 3;
constexpr float kInnerRingRadius = 28.0f;
// Rings lie at radii 28, 31.4 and 34.8.
constexpr float kRingSpacing = 3.4f;
// Used for both the hover highlight and the press, so a handle that lights up is one that can be
// grabbed. It is wider than the ring spacing, so neighbouring handles can overlap.
constexpr float kHandleReach = 8.0f;
constexpr float kRingZoneInner = 26.0f, kRingZoneOuter = 38.0f;
// Equals the reach of knobAt, which decides where a cable lands; keep the two the same, or the
// highlight would promise a wrong drop.
constexpr float kKnobHitDistance = 30.0f;
constexpr float kTargetCircleDiameter = 58.0f;
constexpr double kCableDepth = 0.5;
// Depth change per design unit of pointer travel: going from 0 to full depth takes about 167
// units.
constexpr double kDepthPerUnit = 0.006;

// The last digit of a route menu id. The values must stay within 1 to 9 to fit the stride of ten.
enum RouteAction
{
    actionRemove = 1,
    actionBipolar = 2,
    actionInvert = 3,
    actionDepth25 = 4,
    actionDepth50 = 5,
    actionDepth100 = 6,
    actionEnabled = 7
};

// Route items are numbered base + index x stride + action. Invert on route 2 is 1000 + 20 + 3 =
// 1023, and handleRouteMenuResult gets 2 and 3 back by division and remainder. The two ranges
// below 1000 carry a source or target id instead.
constexpr int kRouteMenuBase = 1000;
constexpr int kRouteMenuStride = 10;
constexpr int kModulateByBase = 100;
constexpr int kAssignToBase = 200;
// Used only for disabled lines of text, which cannot be chosen.
constexpr int kInfoItem = 9000;

/** The share of the knob's sweep that a full-depth route covers on each target. */
float targetSweepScale (int target)
{
    return target == modTargetCutoff ? 0.401f : target == modTargetLevel ? 0.182f : 1.0f;
}

// Angle 0 points straight up and grows clockwise, the convention of addCentredArc, so handles and
// dots sit exactly on the arcs.
juce::Point<float> onRing (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius };
}

// A disabled route with depth -0.5 and b set reads "(-50%, bi, off)".
juce::String routeSummary (const SynthModRoute& r)
{
    return "  (" + juce::String (juce::roundToInt (r.depth * 100.0)) + "%" + (r.b ? ", bi" : "") + (r.enabled ? "" : ", off") + ")";
}
} // namespace

juce::String BuiltInSynthPanel::modSourceName (int source)
{
    static const char* const names[] = { "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Velocity", "Pressure", "Slide" };
    // Indexed by source id, so the order must follow the ids. Any id outside the table, negative
    // ones included, is named "Filter Env".
    return source >= 0 && source < (int) std::size (names) ? names[source] : "Filter Env";
}

juce::String BuiltInSynthPanel::modTargetName (int target)
{
    static const char* const names[] = { "Cutoff", "Resonance", "Drive", "Detune", "Blend", "Width", "Level", "Filter Mix" };
    // Also indexed by id; an unknown target gives an empty name.
    return target >= 0 && target < (int) std::size (names) ? names[target] : juce::String();
}

juce::Colour BuiltInSynthPanel::modSourceColour (int source)
{
    switch (source)
    {
        case modSourceVelocity: return juce::Colour (0xFFEAB308);
        case modSourcePressure: return juce::Colour (0xFFF97316);
        case modSourceSlide:    return juce::Colour (0xFF8B5CF6);
        case modSourceFilterEnv: return juce::Colour (0xFF38BDF8);
        // The four macros share this colour, as does any unknown source.
        default:                return juce::Colour (0xFFEC4899);
    }
}

//==================================================================================================
void BuiltInSynthPanel::drawModulationRings (juce::Graphics& g, int knobId, juce::Point<float> centre, float position)
{
    // Draws a ring, a handle and the live dots for the first routes that aim at this knob. It only
    // appends to routeHandles, so the list has to be emptied before the knobs of a new paint are
    // drawn.
    const auto target = knobModTarget (knobId);
    if (target < 0 || synth == nullptr)
        return;

    // A negative position counts as the start of the arc.
    const float base = position >= 0.0f ? kArcStart + juce::jmin (position, 1.0f) * kArcSweep : kArcStart;
    // While a cable is out, its source takes precedence over a hovered one.
    const auto focus = cableSource >= 0 ? cableSource : hoveredSource;
    const auto& routes = synth->getModRoutes();
    int ring = 0;

    for (int index = 0; index < (int) routes.size() && ring < kMaxRings; ++index)
    {
        const auto& route = routes[(size_t) index];
        if (route.target != target)
            continue;

        // The ring number advances only for matching routes, disabled ones included. startRingDrag
        // counts in the same way to find a route from a distance.
        const float radius = kInnerRingRadius + kRingSpacing * (float) ring++;
        // Signed, so a negative depth runs anticlockwise from the knob's value. Depth 0.5 on the
        // cutoff covers 0.5 x 0.401, about a fifth of the arc.
        const float sweep = (float) route.depth * kArcSweep * targetSweepScale (target);
        float from = base, to = juce::jlimit (kArcStart, kArcEnd, base + sweep);
        // With b set the arc extends to both sides of the value. Its handle sits at the clockwise
        // end even for a negative depth; the sign then shows only in the direction the dots move.
        if (route.b)
        {
            from = juce::jmax (base - std::abs (sweep), kArcStart);
            to = juce::jmin (base + std::abs (sweep), kArcEnd);
        }

        float width = 2.2f, alpha = 0.85f;
        if (focus >= 0)
        {
            // A focused source overrides the dimming of disabled routes: its own rings are all
            // drawn at full strength and the others fade.
            const bool mine = route.source == focus;
            width = mine ? 3.0f : 1.6f;
            alpha = mine ? 1.0f : 0.22f;
        }
        else if (! route.enabled)
        {
            width = 1.2f;
            alpha = 0.18f;
        }

        const auto colour = modSourceColour (route.source);
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour.withAlpha (alpha));
        g.strokePath (arc, juce::PathStrokeType (width));

        if (route.b)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 178));
            g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (onRing (centre, radius, base)));
        }

        const auto handle = onRing (centre, radius, to);
        // The dragged handle stays hot when the pointer runs ahead of it.
        const bool hot = mousePos.getDistanceFrom (handle) < kHandleReach || routeDragIndex == index;
        const float r = hot ? 5.5f : 4.5f;
        g.setColour (BuiltInPanelColours::handleFill);
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (handle));
        g.setColour (colour.withAlpha (hot ? 1.0f : alpha));
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (handle), 1.6f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hot ? 255 : 204)));
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (handle));
        // Stores the route's index in the engine's list, which holds only until routes are
        // removed; the next paint records it afresh.
        routeHandles.push_back ({ handle, index, route.source });

        std::array<double, maxLiveVoices> values {};
        const auto count = synth->getModSourceValues (route.source, values.data());
        for (int i = 0; i < count; ++i)
        {
            const auto v = (float) values[(size_t) i];
            // Without b the value 0 to 1 runs from the knob's value to the handle. With b it is
            // spread to -1..1 first: 0.75 lies half a sweep forward, 0.25 half a sweep back. The
            // limit stops dots at the ends of the arc.
            const auto angle = juce::jlimit (kArcStart, kArcEnd, base + (route.b ? 2.0f * v - 1.0f : v) * sweep);
            const auto dot = onRing (centre, radius, angle);
            g.setColour (juce::Colours::white);
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (dot));
            g.setColour (colour);
            g.drawEllipse (juce::Rectangle<float> (5.2f, 5.2f).withCentre (dot), 1.0f);
        }
    }
}

void BuiltInSynthPanel::drawRoutingOverlays (juce::Graphics& g)
{
    // Must follow the drawing of the knobs and grips, because the circles and the cable use the
    // centres and rectangles that it records. An engine is needed as soon as a source has focus.
    const auto focus = cableSource >= 0 ? cableSource : hoveredSource;
    auto targetCircle = [] (juce::Point<float> centre)
    { return juce::Rectangle<float> (kTargetCircleDiameter, kTargetCircleDiameter).withCentre (centre); };

    // Circles the knobs that the focused source already modulates, disabled routes included.
    if (focus >= 0)
    {
        g.setColour (modSourceColour (focus).withAlpha (0.55f));
        for (const auto& route : synth->getModRoutes())
            if (route.source == focus)
                for (int k = 0; k < knobCount; ++k)
                    if (knobModTarget (k) == route.target)
                        g.drawEllipse (targetCircle (knobCentres[(size_t) k]), 1.6f);
    }

    if (cableSource < 0)
        return;

    const auto colour = modSourceColour (cableSource);
    for (int k = 0; k < knobCount; ++k)
    {
        // Knobs without a target cannot take a cable and get no circle.
        if (knobModTarget (k) < 0)
            continue;
        const bool near = cableEnd.getDistanceFrom (knobCentres[(size_t) k]) < kKnobHitDistance;
        g.setColour (colour.withAlpha (near ? 0.95f : 0.28f));
        g.drawEllipse (targetCircle (knobCentres[(size_t) k]), near ? 2.4f : 1.2f);
    }

    const auto start = gripCentre (cableSource);
    juce::Path cable;
    cable.startNewSubPath (start);
    // The control point lies midway across and 24 above the higher end, so the cable arches
    // upwards. From (100, 700) to (300, 500) it is (200, 476).
    cable.quadraticTo ((start.x + cableEnd.x) * 0.5f, juce::jmin (start.y, cableEnd.y) - 24.0f, cableEnd.x, cableEnd.y);
    g.setColour (colour.withAlpha (0.9f));
    g.strokePath (cable, juce::PathStrokeType (2.0f));
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (cableEnd));
}

juce::Point<float> BuiltInSynthPanel::gripCentre (int source) const noexcept
{
    // Macro source ids double as indexes into macroGripRects, so they must start at 0. Sources
    // other than the macros, pressure and slide fall through to the velocity grip.
    if (source >= modSourceMacro1 && source <= modSourceMacro4)
        return macroGripRects[(size_t) source].getCentre();
    if (source == modSourcePressure)
        return pressureGripRect.getCentre();
    if (source == modSourceSlide)
        return slideGripRect.getCentre();
    return velocityGripRect.getCentre();
}

//==================================================================================================
int BuiltInSynthPanel::routeHandleAt (juce::Point<float> p) const noexcept
{
    // Returns a place in routeHandles, not a route index; the caller has to read routeIndex from
    // the entry. Where handles overlap, the one drawn first wins, which on one knob is the inner
    // ring.
    for (size_t i = 0; i < routeHandles.size(); ++i)
        if (routeHandles[i].position.getDistanceFrom (p) < kHandleReach)
            return (int) i;
    return -1;
}

// Starts a cable when p is on one of the three expression grips. From then on cableSource is 0 or
// more, which makes drawRoutingOverlays draw the cable until dropCable ends it.
bool BuiltInSynthPanel::pressSourceGrip (juce::Point<float> p)
{
    const std::pair<juce::Rectangle<float>, int> grips[] = { { velocityGripRect, modSourceVelocity },
                                                             { pressureGripRect, modSourcePressure },
                                                             { slideGripRect, modSourceSlide } };
    for (const auto& grip : grips)
    {
        // Empty grips have to be skipped before expanding, since growing an unpainted one would
        // leave a small live area around the origin.
        if (grip.first.isEmpty() || ! grip.first.expanded (3.0f).contains (p))
            continue;
        cableSource = grip.second;
        cableEnd = p;
        hoverControl = -1;
        repaint();
        return true;
    }
    return false;
}

bool BuiltInSynthPanel::pressMacroGrip (juce::Point<float> p)
{
    for (int k = 0; k < BuiltInSynth::numMacros; ++k)
    {
        if (! macroGripRects[(size_t) k].expanded (2.0f).contains (p))
            continue;
        // The macro's index is used directly as its source id.
        cableSource = k;
        cableEnd = p;
        hoverControl = -1;
        repaint();
        return true;
    }
    return false;
}

bool BuiltInSynthPanel::openSourceMenuAt (juce::Point<float> p)
{
    // Tests the macro grips first, then the expression grips, then the whole cards, so a click
    // anywhere on a card opens its source's menu. The pan card is absent because it has no source.
    for (int k = 0; k < BuiltInSynth::numMacros; ++k)
    {
        if (macroGripRects[(size_t) k].expanded (3.0f).contains (p))
        {
            showSourceRouteMenu (k);
            return true;
        }
    }

    const std::pair<juce::Rectangle<float>, int> places[] = { { velocityGripRect.expanded (3.0f), modSourceVelocity },
                                                              { pressureGripRect.expanded (3.0f), modSourcePressure },
                                                              { slideGripRect.expanded (3.0f), modSourceSlide },
                                                              { velocityCardRect, modSourceVelocity },
                                                              { pressureCardRect, modSourcePressure },
                                                              { slideCardRect, modSourceSlide } };
    for (const auto& place : places)
    {
        if (! place.first.isEmpty() && place.first.contains (p))
        {
            showSourceRouteMenu (place.second);
            return true;
        }
    }
    return false;
}

// Chooses between three menus: a knob with a target lists what modulates it, a macro knob lists
// where it goes, and the others show a note only.
void BuiltInSynthPanel::openKnobMenu (int knobId)
{
    const auto target = knobModTarget (knobId);
    if (target >= 0)
    {
        showMenuAtMouse (buildKnobMenu (target), target, -1);
        return;
    }

    if (knobId >= knobMacro1 && knobId <= knobMacro4)
    {
        // A macro knob is itself a source, and the difference from the first macro knob is its
        // source id, 0 to 3.
        showSourceRouteMenu (knobId - knobMacro1);
        return;
    }

    juce::PopupMenu info;
    // Disabled, so this menu can be dismissed but yields no choice.
    info.addItem (kInfoItem, "Global parameter - one value for all voices", false);
    showMenuAtMouse (info, -1, -1);
}

bool BuiltInSynthPanel::startRingDrag (juce::Point<float> p)
{
    // Off every knob this is -1, which must come out of knobModTarget as no target; the check
    // below then also protects the index into knobCentres.
    const auto knob = knobAt (p);
    const auto target = knobModTarget (knob);
    if (target < 0)
        return false;

    const auto d = p.getDistanceFrom (knobCentres[(size_t) knob]);
    // Closer in, the press belongs to the knob itself, so the caller can go on to an ordinary knob
    // drag.
    if (d <= kRingZoneInner || d >= kRingZoneOuter)
        return false;

    // Converts the distance to the nearest ring number. At 27 the result is round (-0.29) = 0, the
    // inner ring; at 29.8 it is round (0.53) = 1, the second.
    const auto wanted = juce::jlimit (0, kMaxRings - 1, juce::roundToInt ((d - kInnerRingRadius) / kRingSpacing));
    const auto& routes = synth->getModRoutes();
    int chosen = -1, seen = 0;
    for (int i = 0; i < (int) routes.size(); ++i)
    {
        if (routes[(size_t) i].target != target)
            continue;
        // Updated on each match, so when the knob has fewer routes than the wanted ring, the last
        // one is taken.
        chosen = i;
        if (seen++ == wanted)
            break;
    }

    if (chosen < 0)
        return false;
    startRouteDrag (chosen, p);
    return true;
}

// The index must be valid, as it is not checked here. Remembering the depth at the press keeps the
// route from jumping when it is grabbed.
void BuiltInSynthPanel::startRouteDrag (int routeIndex, juce::Point<float> p)
{
    routeDragIndex = routeIndex;
    routeDragStart = p;
    routeDragStartDepth = synth->getModRoutes()[(size_t) routeIndex].depth;
    hoverControl = -1;
}

void BuiltInSynthPanel::dragRouteDepth (juce::Point<float> p)
{
    // The list may have become shorter since the press, which would leave the index pointing past
    // its end.
    if (routeDragIndex >= (int) synth->getModRoutes().size())
        return;
    // Moving right or up raises the depth, left or down lowers it. From 0.2, going 30 right and 20
    // up adds 50 x 0.006 = 0.3 and gives 0.5. Measuring from the press point rather than adding up
    // steps means that returning there restores the starting depth.
    const auto moved = (p.x - routeDragStart.x) - (p.y - routeDragStart.y);
    synth->setModRouteDepth (routeDragIndex, juce::jlimit (-1.0, 1.0, routeDragStartDepth + moved * kDepthPerUnit));
    repaint();
}

void BuiltInSynthPanel::dropCable (juce::Point<float> p)
{
    if (synth != nullptr)
    {
        // -1 when the cable is let go away from a knob or over one without a target; no route is
        // made then.
        const auto target = knobModTarget (knobAt (p));
        if (target >= 0)
            synth->addModRoute (cableSource, target, kCableDepth, false);
    }
    // Cleared in every case, so a missed drop or an absent engine cannot leave a cable hanging
    // from the grip.
    cableSource = -1;
    repaint();
}

//==================================================================================================
juce::PopupMenu BuiltInSynthPanel::buildRouteMenu (int routeIndex) const
{
    juce::PopupMenu menu;
    // A bad index or an absent engine yields an empty menu.
    if (synth == nullptr || routeIndex < 0 || routeIndex >= (int) synth->getModRoutes().size())
        return menu;

    const auto& route = synth->getModRoutes()[(size_t) routeIndex];
    // The route's position is baked into the ids, so they are valid only as long as the list keeps
    // its order.
    const int base = kRouteMenuBase + routeIndex * kRouteMenuStride;
    menu.addItem (base + actionEnabled, "Enabled", true, route.enabled);
    menu.addItem (base + actionBipolar, "Bipolar (swing around knob)", true, route.b);
    menu.addItem (base + actionInvert, "Invert depth");
    menu.addItem (base + actionDepth25, "Depth 25%");
    menu.addItem (base + actionDepth50, "Depth 50%");
    menu.addItem (base + actionDepth100, "Depth 100%");
    menu.addSeparator();
    menu.addItem (base + actionRemove, "Remove");
    return menu;
}

juce::PopupMenu BuiltInSynthPanel::buildKnobMenu (int target) const
{
    juce::PopupMenu menu;
    menu.addItem (kInfoItem, "Per-voice: MPE pressure / slide / velocity modulate each note", false);
    menu.addSeparator();

    bool listed = false;
    const auto& routes = synth->getModRoutes();
    // Goes through all routes of the target, not only those that have a ring. The engine's index
    // i, not the position in the menu, goes into the ids. An engine is required.
    for (int i = 0; i < (int) routes.size(); ++i)
    {
        if (routes[(size_t) i].target != target)
            continue;
        menu.addSubMenu (modSourceName (routes[(size_t) i].source) + routeSummary (routes[(size_t) i]), buildRouteMenu (i));
        listed = true;
    }
    if (listed)
        menu.addSeparator();

    juce::PopupMenu sources;
    // Stops at slide, so the filter envelope is not offered as a new source.
    for (int s = modSourceMacro1; s <= modSourceSlide; ++s)
        sources.addItem (kModulateByBase + s, modSourceName (s));
    menu.addSubMenu ("Modulate by", sources);
    return menu;
}

juce::PopupMenu BuiltInSynthPanel::buildSourceMenu (int source) const
{
    // Counterpart of buildKnobMenu: lists the targets of one source and offers new ones. It also
    // needs an engine.
    juce::PopupMenu menu;
    bool listed = false;
    const auto& routes = synth->getModRoutes();
    for (int i = 0; i < (int) routes.size(); ++i)
    {
        if (routes[(size_t) i].source != source)
            continue;
        menu.addSubMenu ("-> " + modTargetName (routes[(size_t) i].target) + routeSummary (routes[(size_t) i]), buildRouteMenu (i));
        listed = true;
    }
    if (listed)
        menu.addSeparator();

    juce::PopupMenu targets;
    for (int t = 0; t < numSynthModTargets; ++t)
        targets.addItem (kAssignToBase + t, modTargetName (t));
    menu.addSubMenu ("Assign to", targets);
    return menu;
}

void BuiltInSynthPanel::handleRouteMenuResult (int result, int target, int source)
{
    // A menu closed without a choice reports 0.
    if (synth == nullptr || result <= 0)
        return;

    auto& s = *synth;
    if (result < kRouteMenuBase)
    {
        // An assign id means something only with a source, a modulate id only with a target;
        // whoever shows the menu passes the one it was built for and -1 for the other.
        if (result >= kAssignToBase && result < kAssignToBase + 100 && source >= 0)
            s.addModRoute (source, result - kAssignToBase, kCableDepth, false);
        else if (result >= kModulateByBase && result < kAssignToBase && target >= 0)
            s.addModRoute (result - kModulateByBase, target, kCableDepth, false);
        repaint();
        return;
    }

    const auto index = (result - kRouteMenuBase) / kRouteMenuStride;
    const auto action = (result - kRouteMenuBase) % kRouteMenuStride;
    // Routes may have gone while the menu was open.
    if (index >= (int) s.getModRoutes().size())
        return;

    // A copy, so the old values stay readable while the engine's list is changed below.
    const auto route = s.getModRoutes()[(size_t) index];
    switch (action)
    {
        case actionRemove:
        {
            // The engine keeps no gaps: the routes after the removed one move up a place.
            auto kept = s.getModRoutes();
            // Works on a copy taken before the clear; the engine's own list is then refilled from
            // it in the same order.
            kept.erase (kept.begin() + index);
            s.clearModRoutes();
            for (size_t i = 0; i < kept.size(); ++i)
            {
                s.addModRoute (kept[i].source, kept[i].target, kept[i].depth, kept[i].b);
                // addModRoute has no parameter for the enabled state, so disabled routes are
                // switched off afterwards. This counts on each route returning to position i.
                if (! kept[i].enabled)
                    s.setModRouteEnabled ((int) i, false);
            }
            // Called once, after the whole list has been rebuilt.
            s.applyModRoutes();
            break;
        }
        case actionBipolar:  s.setModRouteBipolar (index, ! route.b); break;
        case actionInvert:   s.setModRouteDepth (index, -route.depth); break;
        case actionDepth25:
        case actionDepth50:
        case actionDepth100:
        {
            const double magnitude = action == actionDepth25 ? 0.25 : action == actionDepth50 ? 0.5 : 1.0;
            // The presets change only the size and keep the direction: "Depth 50%" on a route at
            // -0.3 gives -0.5.
            s.setModRouteDepth (index, route.depth < 0.0 ? -magnitude : magnitude);
            break;
        }
        case actionEnabled:  s.setModRouteEnabled (index, ! route.enabled); break;
        default:             break;
    }
    repaint();
}

void BuiltInSynthPanel::showMenuAtMouse (juce::PopupMenu menu, int target, int source)
{
    // The handler runs later: it holds the panel only through the menu's safe pointer.
    showPanelMenu (*this, std::move (menu), {}, [this, target, source] (int result)
    {
        // setEngine may have put in null while the menu was open.
        if (synth != nullptr)
            handleRouteMenuResult (result, target, source);
    });
}

void BuiltInSynthPanel::showSourceRouteMenu (int source)
{
    // The target is -1 because the items here need only the source.
    showMenuAtMouse (buildSourceMenu (source), -1, source);
}
