// BuiltInSynth: parameter setters and getters, macros and modulation routes.
#include "instruments/BuiltInSynth.h"

#include "instruments/BuiltInOutputStage.h"

#include <algorithm>

namespace
{
constexpr int kMinOctave = -3, kMaxOctave = 3;
constexpr int kMinSemitones = -24, kMaxSemitones = 24;
constexpr int kMinUnison = 1, kMaxUnison = maxUnisonVoices;
constexpr double kMinTuningHz = 400.0, kMaxTuningHz = 480.0;
constexpr double kMinReleaseCurve = 0.5, kMaxReleaseCurve = 8.0;
constexpr double kMinResponseCurve = 0.3, kMaxResponseCurve = 3.5;
constexpr double kMaxVelocityToCutoffOctaves = 4.0;
constexpr double kMaxGlideSeconds = 2.0;
constexpr double kMaxFilterEnvOctaves = 4.0;

double unit (double v) { return std::clamp (v, 0.0, 1.0); }

// The acquire load pairs with the release stores in the setters: a thread that reads a new value
// also sees what the setting thread wrote before it.
template <typename T>
T loadParam (const std::atomic<T>& a) noexcept { return a.load (std::memory_order_acquire); }
}

// Called after the new value is stored, so a thread that acquires the raised version also sees
// that value. The count says that something changed, not which parameter.
void BuiltInSynth::parametersChanged() noexcept
{
    parameterVersion.fetch_add (1, std::memory_order_acq_rel);
}

// Goes through the public setters, so the defaults pass the same clamps and raise the parameter
// version like any other change.
void BuiltInSynth::setDefaults()
{
    setWaveform (0);
    setOctave (0);
    setSemitones (0);
    setUnison (1);
    setDetune (25.0);
    setLevelDb (-8.0f);
    // Starts the smoothed gain at its target so that the two agree from the outset. It must follow
    // setLevelDb, which computes gainTarget.
    gainSmoothed = gainTarget.load (std::memory_order_relaxed);
    setAttack (0.005);
    setHold (0.0);
    setDecay (0.1);
    setSustain (0.7);
    setRelease (0.05);
    setFilterEnabled (true);
    setFilterType (BuiltInSynthFilter::lowPass24);
    setFilterCutoff (BuiltInSynthFilter::maxCutoffHz);
    setFilterResonance (0.0);
    setFilterDrive (0.0);
    setPhase (0.0);
    setPhaseRandom (1.0);
    setTuningHz (440.0);
    setStereoWidth (1.0);
    setUnisonBlend (0.75);
    setPressureToCutoff (1.0);
    setSlideToCutoff (1.0);
    setFilterMix (1.0);
    setGlide (0.0);
    setPan (0.0);
    setFilterEnvAmount (0.0);
    setFilterEnvAttack (0.005);
    setFilterEnvDecay (0.2);
    setFilterEnvSustain (0.0);
    setFilterEnvRelease (0.1);
    setVelocityAmount (1.0);
    setVelocityToCutoff (0.0);
    setPressureCurve (1.0);
    setSlideCurve (1.0);
    setVelocityCurve (1.0);
    setReleaseCurve (5.0);
    for (int i = 0; i < numMacros; ++i)
        setMacro (i, 0.0);
}

// Each use defines a setter and getter pair: the Octave row yields setOctave (int) and
// getOctave(). clampExpr is pasted as text into the setter, so it must refer to the argument by
// the name value. The store comes before parametersChanged() so that the version never announces a
// value that is not there yet.
#define GLIMMERODE_SYNTH_PARAM(Name, Type, field, clampExpr)                                \
    void BuiltInSynth::set##Name (Type value)                                              \
    {                                                                                      \
        field.store (clampExpr, std::memory_order_release);                                \
        parametersChanged();                                                               \
    }                                                                                      \
    Type BuiltInSynth::get##Name() const noexcept { return loadParam (field); }

// Rows that end in a plain value store the argument unchanged, so any limit on them has to come
// from the caller or the reader. The others limit it first: setOctave (5) stores 3, and
// getOctave() then returns 3.
GLIMMERODE_SYNTH_PARAM (Waveform, int, wave, value)
GLIMMERODE_SYNTH_PARAM (Octave, int, octave, std::clamp (value, kMinOctave, kMaxOctave))
GLIMMERODE_SYNTH_PARAM (Semitones, int, semitones, std::clamp (value, kMinSemitones, kMaxSemitones))
GLIMMERODE_SYNTH_PARAM (Unison, int, unison, std::clamp (value, kMinUnison, kMaxUnison))
GLIMMERODE_SYNTH_PARAM (Detune, double, detune, value)
GLIMMERODE_SYNTH_PARAM (UnisonBlend, double, blend, unit (value))
GLIMMERODE_SYNTH_PARAM (StereoWidth, double, width, unit (value))
GLIMMERODE_SYNTH_PARAM (Phase, double, phase, unit (value))
GLIMMERODE_SYNTH_PARAM (PhaseRandom, double, phaseRandom, unit (value))
GLIMMERODE_SYNTH_PARAM (TuningHz, double, tuning, std::clamp (value, kMinTuningHz, kMaxTuningHz))
GLIMMERODE_SYNTH_PARAM (Attack, double, attack, value)
GLIMMERODE_SYNTH_PARAM (Hold, double, hold, value)
GLIMMERODE_SYNTH_PARAM (Decay, double, decay, value)
GLIMMERODE_SYNTH_PARAM (Sustain, double, sustain, value)
GLIMMERODE_SYNTH_PARAM (Release, double, release, value)
GLIMMERODE_SYNTH_PARAM (ReleaseCurve, double, releaseCurve, std::clamp (value, kMinReleaseCurve, kMaxReleaseCurve))
GLIMMERODE_SYNTH_PARAM (FilterEnabled, bool, filterOn, value)
GLIMMERODE_SYNTH_PARAM (FilterType, int, filterType, value)
GLIMMERODE_SYNTH_PARAM (FilterCutoff, double, cutoff, std::clamp (value, BuiltInSynthFilter::minCutoffHz, BuiltInSynthFilter::maxCutoffHz))
GLIMMERODE_SYNTH_PARAM (FilterResonance, double, resonance, unit (value))
GLIMMERODE_SYNTH_PARAM (FilterDrive, double, drive, unit (value))
GLIMMERODE_SYNTH_PARAM (FilterMix, double, filterMix, unit (value))
GLIMMERODE_SYNTH_PARAM (PressureToCutoff, double, pressureToCutoff, unit (value))
GLIMMERODE_SYNTH_PARAM (SlideToCutoff, double, slideToCutoff, unit (value))
GLIMMERODE_SYNTH_PARAM (VelocityAmount, double, velocityAmount, unit (value))
GLIMMERODE_SYNTH_PARAM (VelocityToCutoff, double, velocityToCutoff, std::clamp (value, 0.0, kMaxVelocityToCutoffOctaves))
GLIMMERODE_SYNTH_PARAM (PressureCurve, double, pressureCurve, std::clamp (value, kMinResponseCurve, kMaxResponseCurve))
GLIMMERODE_SYNTH_PARAM (SlideCurve, double, slideCurve, std::clamp (value, kMinResponseCurve, kMaxResponseCurve))
GLIMMERODE_SYNTH_PARAM (VelocityCurve, double, velocityCurve, std::clamp (value, kMinResponseCurve, kMaxResponseCurve))
GLIMMERODE_SYNTH_PARAM (Glide, double, glide, std::clamp (value, 0.0, kMaxGlideSeconds))
GLIMMERODE_SYNTH_PARAM (Pan, double, pan, std::clamp (value, -1.0, 1.0))
GLIMMERODE_SYNTH_PARAM (FilterEnvAmount, double, filterEnvAmount, std::clamp (value, -kMaxFilterEnvOctaves, kMaxFilterEnvOctaves))
GLIMMERODE_SYNTH_PARAM (FilterEnvAttack, double, filterEnvAttack, std::max (value, 0.0))
GLIMMERODE_SYNTH_PARAM (FilterEnvDecay, double, filterEnvDecay, std::max (value, 0.0))
GLIMMERODE_SYNTH_PARAM (FilterEnvSustain, double, filterEnvSustain, unit (value))
GLIMMERODE_SYNTH_PARAM (FilterEnvRelease, double, filterEnvRelease, std::max (value, 0.0))

#undef GLIMMERODE_SYNTH_PARAM

void BuiltInSynth::setLevelDb (float db)
{
    // The dB figure is kept for getLevelDb, while its linear gain is worked out here once and
    // handed over in gainTarget. They are two separate stores, so another thread can briefly see
    // the new level with the old gain. The parameter version is not raised.
    levelDb.store (db, std::memory_order_release);
    gainTarget.store (BuiltInOutputStage::gainForLevelDb (db), std::memory_order_release);
}

float BuiltInSynth::getLevelDb() const noexcept { return loadParam (levelDb); }

void BuiltInSynth::setMacro (int index, double value)
{
    // A bad index changes nothing and raises no version. The check must precede the cast below,
    // which would turn -1 into a huge index.
    if (index < 0 || index >= numMacros)
        return;
    macros[(std::size_t) index].store (unit (value), std::memory_order_release);
    parametersChanged();
}

double BuiltInSynth::getMacro (int index) const noexcept
{
    // A bad index reads as 0.0, which a caller cannot tell apart from a macro set to zero.
    if (index < 0 || index >= numMacros)
        return 0.0;
    return loadParam (macros[(std::size_t) index]);
}

//==============================================================================
int BuiltInSynth::addModRoute (int source, int target, double depth, bool b)
{
    // A source and target pair identifies a route, so adding the same pair again updates the
    // existing entry and returns its old index instead of creating a duplicate.
    for (std::size_t i = 0; i < routeList.size(); ++i)
    {
        auto& r = routeList[i];
        if (r.source == source && r.target == target)
        {
            // The enabled flag is left alone: a route that was switched off stays off when it is
            // added again.
            r.depth = depth;
            r.b = b;
            applyModRoutes();
            return (int) i;
        }
    }

    // Checked only after the search, so a known pair can still be updated when the table is full.
    if ((int) routeList.size() >= maxSynthModRoutes)
        return -1;

    // New routes start enabled.
    routeList.push_back ({ source, target, depth, b, true });
    applyModRoutes();
    // Routes are appended at the end, so earlier indices keep their meaning until clearModRoutes
    // empties the list.
    return (int) routeList.size() - 1;
}

void BuiltInSynth::setModRouteEnabled (int index, bool enabled)
{
    // This also absorbs the -1 that addModRoute returns for a full table, so its result can be
    // passed on unchecked.
    if (index < 0 || index >= (int) routeList.size())
        return;
    routeList[(std::size_t) index].enabled = enabled;
    applyModRoutes();
}

void BuiltInSynth::setModRouteDepth (int index, double depth)
{
    if (index < 0 || index >= (int) routeList.size())
        return;
    // A depth of 1.5 is stored as 1; the sign is kept, so -1 is full depth in the opposite
    // direction.
    routeList[(std::size_t) index].depth = std::clamp (depth, -1.0, 1.0);
    applyModRoutes();
}

// The flag goes into the route's b field, the one addModRoute fills from its last argument.
void BuiltInSynth::setModRouteBipolar (int index, bool bipolar)
{
    if (index < 0 || index >= (int) routeList.size())
        return;
    routeList[(std::size_t) index].b = bipolar;
    applyModRoutes();
}

void BuiltInSynth::clearModRoutes()
{
    routeList.clear();
    // Publishes a count of 0. The old entries stay in the published table but lie beyond the
    // count.
    applyModRoutes();
}

// Copies the editable routeList into the table of atomics that other threads can read; each edit
// above ends with this call. Calls must not overlap: a second writer would make the version even
// while the first is still copying.
void BuiltInSynth::applyModRoutes()
{
    const auto count = std::min ((int) routeList.size(), maxSynthModRoutes);
    // Odd while the table is being rewritten, so a reader that overlaps the rewrite sees a change.
    routeVersion.fetch_add (1, std::memory_order_acq_rel);
    // Each field is atomic by itself, so an overlapping read gets intact fields but perhaps a
    // mixture of old and new routes. Only the version around the copy reveals that, which is why
    // these stores can be relaxed.
    for (int i = 0; i < count; ++i)
    {
        const auto& r = routeList[(std::size_t) i];
        auto& p = publishedRoutes[(std::size_t) i];
        p.source.store (r.source, std::memory_order_relaxed);
        p.target.store (r.target, std::memory_order_relaxed);
        p.depth.store (r.depth, std::memory_order_relaxed);
        p.b.store (r.b, std::memory_order_relaxed);
        p.enabled.store (r.enabled, std::memory_order_relaxed);
    }
    publishedRouteCount.store (count, std::memory_order_relaxed);
    // The version is even again and two higher than before: a reader that saw 4 before its copy
    // and sees 6 after it knows the copy is stale. The release half of this step puts the count
    // and all fields before the new version.
    routeVersion.fetch_add (1, std::memory_order_acq_rel);
}
