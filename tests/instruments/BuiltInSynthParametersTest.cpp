/*
 * Checks how the synth's settings are stored, limited, saved and mapped, mainly through its
 * setters and getters. A table pairs each state key with a setter and a getter, so the clamping,
 * XML and parameter-mapping tests can address a setting by its key alone. Modulation routes and
 * macros sit outside that table and are tested by index. Where stored values don't prove enough,
 * notes are rendered and the output is checked for level, finite samples and silence.
 */
#include "InstrumentTestSupport.h"

#include "instruments/BuiltInSynth.h"
#include "instruments/BuiltInSynthParamId.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace InstrumentTest;

namespace
{
// One row per setting. Values pass through as double whatever the real type, so the tests can loop
// over int, bool, float and double settings alike.
struct Param
{
    const char* key;
    std::function<void (BuiltInSynth&, double)> set;
    std::function<double (const BuiltInSynth&)> get;
};

// Pastes Name into setName and getName and casts to the setter's type on the way in, so a fraction
// given to an int setting is cut off. The lambdas capture nothing and take the synth as an
// argument, so one table serves many synths.
#define PARAM(key, Name, Type) \
    Param { key, [] (BuiltInSynth& s, double v) { s.set##Name ((Type) v); }, [] (const BuiltInSynth& s) { return (double) s.get##Name(); } }

std::vector<Param> allParams()
{
    return {
        PARAM ("bisWave", Waveform, int), PARAM ("bisOct", Octave, int), PARAM ("bisSemi", Semitones, int),
        PARAM ("bisUnison", Unison, int), PARAM ("bisDetune", Detune, double), PARAM ("bisLevel", LevelDb, float),
        PARAM ("bisAtk", Attack, double), PARAM ("bisHold", Hold, double), PARAM ("bisDec", Decay, double),
        PARAM ("bisSus", Sustain, double), PARAM ("bisRel", Release, double), PARAM ("bisFiltOn", FilterEnabled, bool),
        PARAM ("bisFiltType", FilterType, int), PARAM ("bisFiltCut", FilterCutoff, double),
        PARAM ("bisFiltRes", FilterResonance, double), PARAM ("bisFiltDrv", FilterDrive, double),
        PARAM ("bisPhase", Phase, double), PARAM ("bisPhaseRand", PhaseRandom, double), PARAM ("bisTune", TuningHz, double),
        PARAM ("bisWidth", StereoWidth, double), PARAM ("bisBlend", UnisonBlend, double),
        PARAM ("bisPressCut", PressureToCutoff, double), PARAM ("bisSlideCut", SlideToCutoff, double),
        PARAM ("bisFiltMix", FilterMix, double), PARAM ("bisGlide", Glide, double), PARAM ("bisPan", Pan, double),
        PARAM ("bisFEnvAmt", FilterEnvAmount, double), PARAM ("bisFEnvAtk", FilterEnvAttack, double),
        PARAM ("bisFEnvDec", FilterEnvDecay, double), PARAM ("bisFEnvSus", FilterEnvSustain, double),
        PARAM ("bisFEnvRel", FilterEnvRelease, double), PARAM ("bisVelAmt", VelocityAmount, double),
        PARAM ("bisVelCut", VelocityToCutoff, double), PARAM ("bisPressCrv", PressureCurve, double),
        PARAM ("bisSlideCrv", SlideCurve, double), PARAM ("bisVelCrv", VelocityCurve, double),
        PARAM ("bisRelCrv", ReleaseCurve, double),
    };
}
#undef PARAM

// Returns a reference into the caller's vector, which must outlive it. A key that isn't in the
// table throws, so a mistyped key fails the test rather than being skipped.
const Param& paramFor (const std::vector<Param>& params, const juce::String& key)
{
    for (const auto& p : params)
        if (key == p.key)
            return p;
    throw std::runtime_error ("unknown key");
}

std::unique_ptr<BuiltInSynth> makeSynth() { return std::make_unique<BuiltInSynth>(); }
}

TEST (BuiltInSynthParameters, settersClampToTheirRanges)
{
    struct Case { const char* key; double in; double stored; };
    // Rows with different numbers pin a limit, such as unison 9 stored as 7. Rows with equal
    // numbers, such as bisAtk at -1, pin setters that keep the value as given.
    const Case cases[] = {
        { "bisUnison", 0, 1 }, { "bisUnison", 9, 7 }, { "bisOct", -5, -3 }, { "bisOct", 4, 3 },
        { "bisSemi", -30, -24 }, { "bisSemi", 25, 24 }, { "bisTune", 500, 480 }, { "bisTune", 100, 400 },
        { "bisAtk", -1, -1 }, { "bisSus", 1.5, 1.5 }, { "bisDetune", -40, -40 }, { "bisWave", 9, 9 },
        { "bisFiltType", 12, 12 }, { "bisLevel", -80, -80 }, { "bisRelCrv", 0.1, 0.5 }, { "bisRelCrv", 9, 8 },
        { "bisFiltCut", 5, 20 }, { "bisFiltCut", 96000, 20000 }, { "bisFiltRes", 1.5, 1 }, { "bisFiltRes", -1, 0 },
        { "bisFiltDrv", 2, 1 }, { "bisFiltMix", -0.5, 0 }, { "bisBlend", 1.2, 1 }, { "bisWidth", -1, 0 },
        { "bisPhase", 1.5, 1 }, { "bisPhaseRand", -2, 0 }, { "bisPressCut", 3, 1 }, { "bisSlideCut", -3, 0 },
        { "bisVelAmt", 2, 1 }, { "bisVelCut", 5, 4 }, { "bisVelCut", -1, 0 }, { "bisPressCrv", 0.1, 0.3 },
        { "bisSlideCrv", 4, 3.5 }, { "bisVelCrv", 0.2, 0.3 }, { "bisGlide", 3, 2 }, { "bisGlide", -1, 0 },
        { "bisPan", -2, -1 }, { "bisPan", 2, 1 }, { "bisFEnvAmt", 5, 4 }, { "bisFEnvAmt", -5, -4 },
        { "bisFEnvAtk", -1, 0 }, { "bisFEnvDec", -1, 0 }, { "bisFEnvSus", 2, 1 }, { "bisFEnvRel", -1, 0 },
        { "bisFEnvRel", 7, 7 },
    };

    const auto params = allParams();
    for (const auto& c : cases)
    {
        // A fresh synth per row keeps one setting's value from hiding a setter that did nothing in
        // the next row.
        auto synth = makeSynth();
        const auto& p = paramFor (params, c.key);
        p.set (*synth, c.in);
        EXPECT_DOUBLE_EQ (p.get (*synth), c.stored) << c.key << " <- " << c.in;
    }

    auto synth = makeSynth();
    // Macro indices run from 0 to 3. Writes to 4 and -1 are dropped without reaching macro 0, and
    // reading index 4 gives 0.
    synth->setMacro (1, 1.7);
    synth->setMacro (4, 0.5);
    synth->setMacro (-1, 0.5);
    EXPECT_EQ (synth->getMacro (1), 1.0);
    EXPECT_EQ (synth->getMacro (4), 0.0);
    EXPECT_EQ (synth->getMacro (0), 0.0);
}

TEST (BuiltInSynthParameters, routesAreUpdatedByTheirSourceAndTargetAndLimitedToSixteen)
{
    auto synth = makeSynth();
    EXPECT_EQ (synth->addModRoute (0, 0, 0.5, false), 0);
    EXPECT_EQ (synth->addModRoute (4, 6, -1.0, false), 1);
    // Adding the same source and target again must reuse index 0 and replace depth and b, yet
    // leave the route switched off, so enabled is not part of what an update resets.
    synth->setModRouteEnabled (0, false);
    EXPECT_EQ (synth->addModRoute (0, 0, 0.25, true), 0);
    ASSERT_EQ (synth->getModRoutes().size(), 2u);
    EXPECT_EQ (synth->getModRoutes()[0].depth, 0.25);
    EXPECT_TRUE (synth->getModRoutes()[0].b);
    EXPECT_FALSE (synth->getModRoutes()[0].enabled);

    synth->setModRouteDepth (1, -3.0);
    EXPECT_EQ (synth->getModRoutes()[1].depth, -1.0);
    // Indices 7 and -1 lie outside the two-route list. No assertion follows, so the point is that
    // the calls return normally.
    synth->setModRouteDepth (7, 0.5);
    synth->setModRouteEnabled (-1, false);

    synth->clearModRoutes();
    // i % 8 with i / 8 gives sixteen different pairs, (0, 0) to (7, 1), so none of them updates an
    // earlier route. The pair (7, 7) is new as well and finds the list full, which yields -1.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (synth->addModRoute (i % 8, i / 8, 0.1, false), i);
    EXPECT_EQ (synth->addModRoute (7, 7, 0.1, false), -1);
    EXPECT_EQ (synth->getModRoutes().size(), 16u);
}

TEST (BuiltInSynthParameters, routesChangeTheSoundOfPlayingVoices)
{
    // The sum is source value times depth. Velocity 127 counts as 1, so depth -1 gives 2^-2 =
    // 0.25, or -12.04 dB. A bipolar macro maps 0 to -1 and 0.5 to 0, so depth 0.5 at macro 0 gives
    // 2^-1, or -6.02 dB.
    struct Case { const char* name; int source; int target; double depth; bool bipolar; double macro; double expectedDb; };
    // A full Level route scales by 2^(2 x sum): +-12.04 dB.
    const Case cases[] = {
        { "velocity 127 on level, depth -1", 4, 6, -1.0, false, 0.0, -12.04 },
        { "bipolar macro at centre adds nothing", 0, 6, 1.0, true, 0.5, 0.0 },
        { "bipolar macro at 0 removes", 0, 6, 0.5, true, 0.0, -6.02 },
        { "macro at 1 adds", 1, 6, 0.5, false, 1.0, 6.02 },
        { "a disabled route does nothing", 2, 6, 1.0, false, 1.0, 0.0 },
    };

    // Renders one held note and returns its settled peak. A null case renders without a route and
    // gives the reference that the other levels are divided by.
    auto level = [] (const Case* c)
    {
        auto synth = makeSynth();
        synth->setFilterEnabled (false);
        synth->setAttack (0.0);
        synth->setSustain (1.0);
        // The low level keeps the +6.02 dB case far from full scale, where clipping would falsify
        // the ratio.
        synth->setLevelDb (-20.0f);
        if (c != nullptr)
        {
            const auto index = synth->addModRoute (c->source, c->target, c->depth, c->bipolar);
            // Source 4 is velocity and not a macro, so its row writes to macro 0, which no route
            // reads in that case.
            synth->setMacro (c->source < 4 ? c->source : 0, c->macro);
            // The row's text decides whether its route is switched off, so renaming that row
            // changes what it tests.
            if (std::string (c->name).find ("disabled") != std::string::npos)
                synth->setModRouteEnabled (index, false);
        }
        synth->prepare (48000.0);
        juce::MidiBuffer midi;
        addNoteOn (midi, 2, 69, 127);
        const auto out = render (*synth, 9600, midi);
        // The first 4800 samples are left out so that the start of the note and the settling of
        // the gain don't count.
        return peak (out.left, 4800, 9600);
    };

    const auto reference = level (nullptr);
    for (const auto& c : cases)
        EXPECT_NEAR (decibels (level (&c) / reference), c.expectedDb, 0.05) << c.name;
}

TEST (BuiltInSynthParameters, stateKeysRoundTripThroughXml)
{
    const auto params = allParams();
    auto source = makeSynth();
    // The offset grows from row to row, so two continuous settings swapped between keys would be
    // noticed. Its long fraction also shows whether digits get lost in the text.
    double value = 0.123456789012345;
    for (const auto& p : params)
    {
        p.set (*source, p.get (*source) + value);
        value += 0.0101;
    }
    // The offsets stay below 1, so an int at 1 becomes 1.12 and is cast back to 1, and the enabled
    // flag stays true. These calls move the filter switch and waveform off those values
    // explicitly.
    source->setFilterEnabled (false);
    source->setWaveform (3);
    source->setLevelDb (-13.37f);
    source->addModRoute (5, 0, -0.33, true);
    source->addModRoute (7, 2, 0.9, false);
    source->setModRouteEnabled (1, false);
    for (int i = 0; i < 4; ++i)
        source->setMacro (i, 0.1 + i * 0.2);

    juce::XmlElement root ("STATE");
    source->writeState (root);
    // Going through text, not just the element in memory, makes number formatting and parsing part
    // of the check.
    const auto text = root.toString();
    const auto reparsed = juce::parseXML (text);
    ASSERT_NE (reparsed, nullptr);

    auto restored = makeSynth();
    restored->addModRoute (1, 1, 1.0, false); // replaced by the state's routes
    restored->readState (*reparsed);

    for (const auto& p : params)
    {
        EXPECT_TRUE (root.hasAttribute (p.key)) << p.key;
        // The tolerance grows with the value: 1e-13 up to magnitude 1, but 2e-9 for a cutoff of
        // 20000.
        EXPECT_NEAR (p.get (*restored), p.get (*source), 1.0e-13 * std::max (1.0, std::abs (p.get (*source)))) << p.key;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (restored->getMacro (i), source->getMacro (i), 1.0e-15) << i;

    const auto& a = source->getModRoutes();
    const auto& b = restored->getModRoutes();
    // Both lists are indexed together below, so unequal sizes must stop the test here.
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].source, b[i].source);
        EXPECT_EQ (a[i].target, b[i].target);
        EXPECT_NEAR (a[i].depth, b[i].depth, 1.0e-15);
        EXPECT_EQ (a[i].b, b[i].b);
        EXPECT_EQ (a[i].enabled, b[i].enabled);
    }
}

TEST (BuiltInSynthParameters, missingKeysTakeTheirMissingValuesOnlyWhenTheSectionExists)
{
    auto synth = makeSynth();
    synth->setLevelDb (3.0f);
    synth->setUnison (5);
    synth->addModRoute (1, 2, 0.5, false);

    // A level without bisWave doesn't count as a synth section, so the state is ignored and the
    // level stays at 3 dB instead of becoming 1.
    juce::XmlElement unrelated ("STATE");
    unrelated.setAttribute ("bisLevel", 1.0);
    synth->readState (unrelated);
    EXPECT_EQ (synth->getLevelDb(), 3.0f);

    // With bisWave present the section exists, so the absent keys overwrite the level and unison
    // set above rather than leaving them.
    juce::XmlElement sparse ("STATE");
    sparse.setAttribute ("bisWave", 2);
    synth->readState (sparse);
    EXPECT_EQ (synth->getWaveform(), 2);
    EXPECT_EQ (synth->getLevelDb(), -8.0f);
    EXPECT_EQ (synth->getUnison(), 1);
    EXPECT_FALSE (synth->getFilterEnabled());
    EXPECT_EQ (synth->getReleaseCurve(), 5.0);
    EXPECT_EQ (synth->getModRoutes().size(), 1u); // no "BisModRoutes": routes stay

    // A missing key and a new synth don't agree everywhere: the filter reads as off when its key
    // is absent, but a new synth has it on.
    auto fresh = makeSynth();
    EXPECT_TRUE (fresh->getFilterEnabled());
    EXPECT_EQ (fresh->getFilterType(), 1);
    EXPECT_EQ (fresh->getLevelDb(), -8.0f);
}

TEST (BuiltInSynthParameters, aStateWithNonFiniteNumbersReadsThemAsMissingAndStaysAudible)
{
    // A damaged or hostile state must not turn the output into infinities or NaN: a number that is
    // not finite counts as absent, so its key takes its missing value.
    const auto params = allParams();
    struct Missing { const char* key; double value; };
    const Missing missing[] = { { "bisDetune", 25.0 }, { "bisLevel", -8.0 }, { "bisAtk", 0.005 }, { "bisSus", 0.7 },
                                { "bisTune", 440.0 }, { "bisFiltCut", 20000.0 }, { "bisGlide", 0.0 },
                                { "bisRelCrv", 5.0 }, { "bisFEnvAmt", 0.0 }, { "bisPan", 0.0 } };

    // The text 1e999 is a plain number that overflows double to infinity, so checking for the
    // words nan and inf alone would not catch it.
    for (const char* text : { "nan", "inf", "-inf", "1e999" })
    {
        juce::XmlElement root ("STATE");
        // Without this key the whole state would be skipped and the checks below would only see
        // the values of a new synth.
        root.setAttribute ("bisWave", 1);
        for (const auto& m : missing)
            root.setAttribute (m.key, text);
        for (int i = 0; i < 4; ++i)
            root.setAttribute ("bisMacro" + juce::String (i), text);
        auto* routes = root.createNewChildElement ("BisModRoutes");
        auto* route = routes->createNewChildElement ("R");
        route->setAttribute ("s", 0);
        route->setAttribute ("t", 6);
        route->setAttribute ("d", text);

        auto synth = makeSynth();
        // Starting macro 0 at 0.5 shows that the bad value resets it to 0 and does not merely
        // leave it alone.
        synth->setMacro (0, 0.5);
        synth->readState (root);

        for (const auto& m : missing)
            EXPECT_EQ (paramFor (params, m.key).get (*synth), m.value) << m.key << " = " << text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (synth->getMacro (i), 0.0) << i << " = " << text;
        // The route itself survives and only its depth falls to 0, so one bad number doesn't
        // remove the rest of the entry.
        ASSERT_EQ (synth->getModRoutes().size(), 1u) << text;
        EXPECT_EQ (synth->getModRoutes()[0].depth, 0.0) << text;

        synth->prepare (44100.0);
        juce::MidiBuffer midi;
        addNoteOn (midi, 1, 60, 100);
        const auto out = render (*synth, 4096, midi);
        bool allFinite = true;
        for (size_t i = 0; i < out.left.size(); ++i)
            allFinite = allFinite && std::isfinite (out.left[i]) && std::isfinite (out.right[i]);
        EXPECT_TRUE (allFinite) << text;
        // Silence would pass the finite check too, so the note must also be heard.
        EXPECT_GT (peak (out.left, 0, out.left.size()), 0.01) << text;
    }
}

TEST (BuiltInSynthParameters, mappedParametersReachTheirSettersOnTheirRanges)
{
    struct Case { int id; float v; const char* key; double expected; };
    // Cutoff is exponential: 0.5 gives 20 x sqrt (1000), about 632 Hz. Times grow with the square:
    // attack at 0.5 gives 32 x 0.25 = 8 s and release at 0.25 gives 32 x 0.0625 = 2 s. Level runs
    // linearly in decibels from -60 to 6.
    const Case cases[] = {
        { paramCutoff, 0.5f, "bisFiltCut", 20.0 * std::sqrt (1000.0) }, { paramCutoff, 1.0f, "bisFiltCut", 20000.0 },
        { paramResonance, 0.25f, "bisFiltRes", 0.25 }, { paramAttack, 0.5f, "bisAtk", 8.0 },
        { paramDecay, 1.0f, "bisDec", 32.0 }, { paramSustain, 0.3f, "bisSus", 0.3 }, { paramRelease, 0.25f, "bisRel", 2.0 },
        { paramDetune, 0.5f, "bisDetune", 50.0 }, { paramLevel, 0.0f, "bisLevel", -60.0 }, { paramLevel, 1.0f, "bisLevel", 6.0 },
        { paramGlide, 0.5f, "bisGlide", 0.5 }, { paramFilterEnvAmount, 0.0f, "bisFEnvAmt", -4.0 },
        { paramFilterEnvAttack, 0.5f, "bisFEnvAtk", 1.0 }, { paramFilterEnvDecay, 1.0f, "bisFEnvDec", 4.0 },
        { paramFilterEnvSustain, 0.75f, "bisFEnvSus", 0.75 }, { paramFilterEnvRelease, 0.5f, "bisFEnvRel", 1.0 },
        { paramVelocityAmount, 0.5f, "bisVelAmt", 0.5 }, { paramVelocityToCutoff, 1.0f, "bisVelCut", 3.0 },
    };
    const auto params = allParams();
    for (const auto& c : cases)
    {
        auto synth = makeSynth();
        applyBuiltInSynthParam (*synth, c.id, c.v);
        // The input is a float, so the tolerance is relative, with an absolute floor for values
        // below 1.
        EXPECT_NEAR (paramFor (params, c.key).get (*synth), c.expected, 1.0e-4 * std::max (1.0, std::abs (c.expected))) << c.id;
    }

    auto synth = makeSynth();
    applyBuiltInSynthParam (*synth, paramMacro3, 0.6f);
    EXPECT_NEAR (synth->getMacro (2), 0.6, 1.0e-6);
    // Ids 20 and -1 map to nothing and must be ignored; the cutoff is read back to show that it
    // still has its initial value.
    applyBuiltInSynthParam (*synth, 20, 1.0f);
    applyBuiltInSynthParam (*synth, -1, 1.0f);
    EXPECT_EQ (synth->getFilterCutoff(), 20000.0);
}
