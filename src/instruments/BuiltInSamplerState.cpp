// BuiltInSampler: the "bisSmp" attributes of the plug-in state.
#include "instruments/BuiltInSampler.h"

#include <cmath>

namespace
{
// The level doubles as the marker that a state holds sampler data: writeState writes it
// unconditionally, and readState changes nothing without it.
const char* const presenceKey = "bisSmpLevel";
const char* const fileKey = "bisSmpFile";

/** A stored number that is not finite counts as absent: a damaged or hostile state must not feed
    infinities or NaN to the voices, where the setters' clamps would let them through. */
double finiteSamplerAttribute (const juce::XmlElement& e, juce::StringRef name, double missing)
{
    const auto value = e.getDoubleAttribute (name, missing);
    return std::isfinite (value) ? value : missing;
}
}

void BuiltInSampler::writeState (juce::XmlElement& root) const
{
    // The path is written whether or not the file is there now: a save while its drive is away
    // must not lose the sample, nor its root, loop and range, for good.
    SampleState sample;
    {
        // The lock covers just this copy and is released before the getters below run; std::mutex
        // is not recursive, so a getter that took it again would deadlock.
        const std::lock_guard<std::mutex> lock (pathMutex);
        sample = unloadedSample;
    }
    // An empty path here means no failed restore is pending, so the values come from the current
    // sample. Otherwise the remembered state is written back whole, and the two sources are never
    // mixed.
    if (sample.path.isEmpty())
    {
        sample.path = getSampleFile();
        sample.rootNote = getRootNote();
        sample.loopMode = getLoopMode();
        sample.loopStart = getLoopStart();
        sample.loopEnd = getLoopEnd();
        sample.start = getStart();
        sample.end = getEnd();
    }

    // With no path the key is left out; readState then returns an empty path and restoreSample
    // does nothing.
    if (sample.path.isNotEmpty())
        root.setAttribute (fileKey, sample.path);

    root.setAttribute ("bisSmpRoot", sample.rootNote);
    root.setAttribute ("bisSmpLoopMode", sample.loopMode);
    root.setAttribute ("bisSmpLoopStart", sample.loopStart);
    root.setAttribute ("bisSmpLoopEnd", sample.loopEnd);
    root.setAttribute ("bisSmpStart", sample.start);
    root.setAttribute ("bisSmpEnd", sample.end);
    root.setAttribute ("bisSmpOct", getOctave());
    root.setAttribute ("bisSmpSemi", getSemitones());
    root.setAttribute (presenceKey, (double) getLevelDb());
    root.setAttribute ("bisSmpInterp", getInterpolation());
    root.setAttribute ("bisSmpAtk", getAttack());
    root.setAttribute ("bisSmpHold", getHold());
    root.setAttribute ("bisSmpDec", getDecay());
    root.setAttribute ("bisSmpSus", getSustain());
    root.setAttribute ("bisSmpRel", getRelease());
    root.setAttribute ("bisSmpFiltOn", getFilterEnabled() ? 1 : 0);
    root.setAttribute ("bisSmpFiltType", getFilterType());
    root.setAttribute ("bisSmpFiltCut", getFilterCutoff());
    root.setAttribute ("bisSmpFiltRes", getFilterResonance());
    root.setAttribute ("bisSmpFiltDrv", getFilterDrive());
    root.setAttribute ("bisSmpFiltMix", getFilterMix());
}

// Applies the parameters at once but only returns the sample part, because loading belongs to the
// message thread; the caller hands the result to restoreSample.
BuiltInSampler::SampleState BuiltInSampler::readState (const juce::XmlElement& root)
{
    SampleState sample;
    // Without the marker the current parameters stay as they are, and the default SampleState has
    // an empty path.
    if (! root.hasAttribute (presenceKey))
        return sample;

    // The fallback values from here to the filter mix equal the member initialisers in the class,
    // so an absent key gives the same setting as a new sampler. Keep the two in step.
    setLevelDb ((float) finiteSamplerAttribute (root, presenceKey, 0.0));
    setOctave (root.getIntAttribute ("bisSmpOct", 0));
    setSemitones (root.getIntAttribute ("bisSmpSemi", 0));
    setInterpolation (root.getIntAttribute ("bisSmpInterp", 1));
    setAttack (finiteSamplerAttribute (root, "bisSmpAtk", 0.005));
    setHold (finiteSamplerAttribute (root, "bisSmpHold", 0.0));
    setDecay (finiteSamplerAttribute (root, "bisSmpDec", 0.1));
    setSustain (finiteSamplerAttribute (root, "bisSmpSus", 1.0));
    setRelease (finiteSamplerAttribute (root, "bisSmpRel", 0.05));
    setFilterEnabled (root.hasAttribute ("bisSmpFiltOn") ? root.getBoolAttribute ("bisSmpFiltOn") : true);
    setFilterType (root.getIntAttribute ("bisSmpFiltType", 1));
    setFilterCutoff (finiteSamplerAttribute (root, "bisSmpFiltCut", 20000.0));
    setFilterResonance (finiteSamplerAttribute (root, "bisSmpFiltRes", 0.0));
    setFilterDrive (finiteSamplerAttribute (root, "bisSmpFiltDrv", 0.0));
    setFilterMix (finiteSamplerAttribute (root, "bisSmpFiltMix", 1.0));

    sample.path = root.getStringAttribute (fileKey);
    // Root, loop and range mean nothing without a file, so they keep the struct's defaults when
    // there is no path.
    if (sample.path.isNotEmpty())
    {
        sample.rootNote = root.getIntAttribute ("bisSmpRoot", 60);
        sample.loopMode = root.getIntAttribute ("bisSmpLoopMode", 0);
        sample.loopStart = root.getIntAttribute ("bisSmpLoopStart", 0);
        sample.loopEnd = root.getIntAttribute ("bisSmpLoopEnd", 0);
        sample.start = root.getIntAttribute ("bisSmpStart", 0);
        sample.end = root.getIntAttribute ("bisSmpEnd", 0);
    }
    return sample;
}

juce::Result BuiltInSampler::restoreSample (const SampleState& state)
{
    if (state.path.isEmpty())
        return juce::Result::ok();

    // Loading comes first because the setters below edit the current sample; called earlier they
    // would change the one being replaced.
    const auto loaded = loadSampleFile (state.path);
    if (loaded.failed())
    {
        const std::lock_guard<std::mutex> lock (pathMutex);
        // Kept whole so that writeState saves this state again instead of the values of the sample
        // that is still current.
        unloadedSample = state;
        return loaded;
    }

    setRootNote (state.rootNote);
    setLoopMode (state.loopMode);
    // An empty or reversed stored loop, such as 0/0, is skipped, which leaves the whole-sample
    // loop that the record's constructor set.
    if (state.loopStart < state.loopEnd)
        setLoopPoints (state.loopStart, state.loopEnd);
    // Likewise 0/0 leaves the play range unset, meaning the full length. writeState stores the
    // length as the end in that case, so an unset range on a 1000-frame sample comes back as 0 to
    // 1000.
    if (state.start < state.end)
        setPlayRange (state.start, state.end);
    return juce::Result::ok();
}
