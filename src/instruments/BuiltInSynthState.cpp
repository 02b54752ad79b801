// BuiltInSynth: the "bis" attributes of the plug-in state, the macros and the "BisModRoutes" child.
#include "instruments/BuiltInSynth.h"

#include <cmath>

namespace
{
// Saves and restores the synth's settings as XML attributes, with one table driving both
// directions. writeState walks the table and stores what each getter returns; readState walks it
// again and hands each setter either the stored value or the default, so no setting is skipped
// when a state lacks its key. Values travel between table and synth as double. Modulation routes
// and macros lie outside the table and have their own code in both methods, so a change to their
// format has to be made on both sides.
enum class Kind
{
    integer,
    flag,
    real
};

// One state key: how it is stored, its value when a state lacks it, and the getter and setter.
struct SynthKey
{
    // This is the attribute name in saved states: after a rename, a state saved under the old name
    // yields the missing value instead.
    const char* name;
    Kind kind;
    // Stands in for an absent key of any kind, and for a stored real number that is not finite.
    double missing;
    double (*get) (const BuiltInSynth&);
    void (*set) (BuiltInSynth&, double);
};

// Name is pasted into both getter and setter names, so BuiltInSynth needs a matching pair. The
// trip through double is exact, as a double holds every 32-bit integer.
#define GLIMMERODE_KEY_INT(key, Name, missing) \
    { key, Kind::integer, missing, [] (const BuiltInSynth& s) { return (double) s.get##Name(); }, [] (BuiltInSynth& s, double v) { s.set##Name ((int) v); } }
// On the way back anything other than 0.0 counts as true.
#define GLIMMERODE_KEY_FLAG(key, Name, missing) \
    { key, Kind::flag, missing, [] (const BuiltInSynth& s) { return s.get##Name() ? 1.0 : 0.0; }, [] (BuiltInSynth& s, double v) { s.set##Name (v != 0.0); } }
#define GLIMMERODE_KEY_REAL(key, Name, missing) \
    { key, Kind::real, missing, [] (const BuiltInSynth& s) { return (double) s.get##Name(); }, [] (BuiltInSynth& s, double v) { s.set##Name (v); } }

// Written and applied in this order.
const SynthKey synthKeys[] = {
    GLIMMERODE_KEY_INT ("bisWave", Waveform, 0),
    GLIMMERODE_KEY_INT ("bisOct", Octave, 0),
    GLIMMERODE_KEY_INT ("bisSemi", Semitones, 0),
    GLIMMERODE_KEY_INT ("bisUnison", Unison, 1),
    GLIMMERODE_KEY_REAL ("bisDetune", Detune, 25),
    { "bisLevel", Kind::real, -8.0, [] (const BuiltInSynth& s) { return (double) s.getLevelDb(); },
      [] (BuiltInSynth& s, double v) { s.setLevelDb ((float) v); } },
    GLIMMERODE_KEY_REAL ("bisAtk", Attack, 0.005),
    GLIMMERODE_KEY_REAL ("bisHold", Hold, 0),
    GLIMMERODE_KEY_REAL ("bisDec", Decay, 0.1),
    GLIMMERODE_KEY_REAL ("bisSus", Sustain, 0.7),
    GLIMMERODE_KEY_REAL ("bisRel", Release, 0.05),
    GLIMMERODE_KEY_FLAG ("bisFiltOn", FilterEnabled, 0),
    GLIMMERODE_KEY_INT ("bisFiltType", FilterType, 1),
    GLIMMERODE_KEY_REAL ("bisFiltCut", FilterCutoff, 20000),
    GLIMMERODE_KEY_REAL ("bisFiltRes", FilterResonance, 0),
    GLIMMERODE_KEY_REAL ("bisFiltDrv", FilterDrive, 0),
    GLIMMERODE_KEY_REAL ("bisPhase", Phase, 0),
    GLIMMERODE_KEY_REAL ("bisPhaseRand", PhaseRandom, 1),
    GLIMMERODE_KEY_REAL ("bisTune", TuningHz, 440),
    GLIMMERODE_KEY_REAL ("bisWidth", StereoWidth, 1),
    GLIMMERODE_KEY_REAL ("bisBlend", UnisonBlend, 0.75),
    GLIMMERODE_KEY_REAL ("bisPressCut", PressureToCutoff, 1),
    GLIMMERODE_KEY_REAL ("bisSlideCut", SlideToCutoff, 1),
    GLIMMERODE_KEY_REAL ("bisFiltMix", FilterMix, 1),
    GLIMMERODE_KEY_REAL ("bisGlide", Glide, 0),
    GLIMMERODE_KEY_REAL ("bisPan", Pan, 0),
    GLIMMERODE_KEY_REAL ("bisFEnvAmt", FilterEnvAmount, 0),
    GLIMMERODE_KEY_REAL ("bisFEnvAtk", FilterEnvAttack, 0.005),
    GLIMMERODE_KEY_REAL ("bisFEnvDec", FilterEnvDecay, 0.2),
    GLIMMERODE_KEY_REAL ("bisFEnvSus", FilterEnvSustain, 0),
    GLIMMERODE_KEY_REAL ("bisFEnvRel", FilterEnvRelease, 0.1),
    GLIMMERODE_KEY_REAL ("bisVelAmt", VelocityAmount, 1),
    GLIMMERODE_KEY_REAL ("bisVelCut", VelocityToCutoff, 0),
    GLIMMERODE_KEY_REAL ("bisPressCrv", PressureCurve, 1),
    GLIMMERODE_KEY_REAL ("bisSlideCrv", SlideCurve, 1),
    GLIMMERODE_KEY_REAL ("bisVelCrv", VelocityCurve, 1),
    GLIMMERODE_KEY_REAL ("bisRelCrv", ReleaseCurve, 5),
};

#undef GLIMMERODE_KEY_INT
#undef GLIMMERODE_KEY_FLAG
#undef GLIMMERODE_KEY_REAL

const char* const routesElement = "BisModRoutes";
const char* const routeElement = "R";
// This key is in the table, so writeState always stores it; readState can therefore take its
// absence to mean that the root holds no synth state.
const char* const presenceKey = "bisWave";

// Indices start at 0, so the first macro is stored as "bisMacro0".
juce::String macroKey (int index) { return "bisMacro" + juce::String (index); }

/** A stored number that is not finite counts as absent: a damaged or hostile state must not feed
    infinities or NaN to the voices, where the setters' clamps would let them through. */
double finiteSynthAttribute (const juce::XmlElement& e, juce::StringRef name, double missing)
{
    const auto value = e.getDoubleAttribute (name, missing);
    return std::isfinite (value) ? value : missing;
}
}

void BuiltInSynth::writeState (juce::XmlElement& root) const
{
    for (const auto& key : synthKeys)
    {
        const auto value = key.get (*this);
        // Integers and flags are stored as whole numbers, a flag as 0 or 1, to suit the integer
        // and bool reads in readState.
        if (key.kind == Kind::real)
            root.setAttribute (key.name, value);
        else
            root.setAttribute (key.name, (int) value);
    }

    // The element is written even when there are no routes, so that loading such a state clears
    // the list. Each call appends another child, and readState takes the first one, so the root
    // should not already hold one.
    auto* routes = root.createNewChildElement (routesElement);
    for (const auto& r : routeList)
    {
        auto* e = routes->createNewChildElement (routeElement);
        e->setAttribute ("s", r.source);
        e->setAttribute ("t", r.target);
        e->setAttribute ("d", r.depth);
        e->setAttribute ("b", r.b ? 1 : 0);
        e->setAttribute ("e", r.enabled ? 1 : 0);
    }

    for (int i = 0; i < numMacros; ++i)
        root.setAttribute (macroKey (i), getMacro (i));
}

void BuiltInSynth::readState (const juce::XmlElement& root)
{
    // Leaving before the first setter call keeps the current settings, routes and macros
    // untouched.
    if (! root.hasAttribute (presenceKey))
        return;

    for (const auto& key : synthKeys)
    {
        double value = key.missing;
        if (root.hasAttribute (key.name))
        {
            switch (key.kind)
            {
                case Kind::integer: value = root.getIntAttribute (key.name); break;
                case Kind::flag:    value = root.getBoolAttribute (key.name) ? 1.0 : 0.0; break;
                case Kind::real:    value = finiteSynthAttribute (root, key.name, key.missing); break;
            }
        }
        // Runs for absent keys too, so a value from the previously loaded state does not linger.
        key.set (*this, value);
    }

    // Without this child the current routes stay; with an empty one they are all removed.
    if (const auto* routes = root.getChildByName (routesElement))
    {
        clearModRoutes();
        for (const auto* e : routes->getChildIterator())
        {
            const auto index = addModRoute (e->getIntAttribute ("s", 0), e->getIntAttribute ("t", 0),
                                            finiteSynthAttribute (*e, "d", 0.0), e->getIntAttribute ("b", 0) != 0);
            // addModRoute takes no enabled state, so it is set afterwards through the returned
            // index; a negative index means there is no route to set. A route without "e" counts
            // as enabled.
            if (index >= 0)
                setModRouteEnabled (index, e->getIntAttribute ("e", 1) != 0);
        }
    }

    for (int i = 0; i < numMacros; ++i)
        setMacro (i, finiteSynthAttribute (root, macroKey (i), 0.0));
}
