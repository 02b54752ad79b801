/*
 * Renders the whole synth from MIDI and judges the sound by peaks, zero crossings, tone fits and
 * spectra. Many tests start from a plain sine voice whose envelope and filter add nothing, then
 * change the one setting under test, so a measured level or pitch can be compared with a formula.
 * MIDI goes in as a buffer of timed events, often with the note-on and the later event in one
 * render, and the output is cut into windows around the event. The unison layout and output stage
 * are also called directly, and the last test counts memory allocations during rendering.
 */
#include "AllocationCounter.h"
#include "InstrumentTestSupport.h"

#include "instruments/BuiltInOutputStage.h"
#include "instruments/BuiltInSynth.h"
#include "instruments/UnisonLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace InstrumentTest;

namespace
{
constexpr double kRate = 48000.0;

// A plain sine voice: no filter, instant attack, full sustain, unity output level.
std::unique_ptr<BuiltInSynth> makePlainSynth (double rate = kRate, int wave = 0)
{
    auto synth = std::make_unique<BuiltInSynth>();
    synth->setWaveform (wave);
    synth->setFilterEnabled (false);
    synth->setAttack (0.0);
    synth->setSustain (1.0);
    synth->setLevelDb (0.0f);
    synth->prepare (rate);
    render (*synth, 4800); // lets the output gain settle on its new level
    return synth;
}

double noteHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

// Skips the first 50 ms so that the start of the note doesn't disturb the crossing count. The
// result is scaled by kRate, so the synth must have been prepared at that rate.
double renderedPitch (BuiltInSynth& synth, const juce::MidiBuffer& midi, int samples = 24000)
{
    const auto out = render (synth, samples, midi);
    const int skip = 2400;
    return zeroCrossingFrequency (out.left.data() + skip, samples - skip, kRate);
}
}

TEST (BuiltInSynth, notesNearTheTopOfTheRangeShowNoAliasEnergy)
{
    constexpr double rate = 44100.0;
    constexpr double aliasFloorDb = -80.0;
    struct Case { int wave; int note; };
    const Case cases[] = { { 1, 96 }, { 1, 108 }, { 1, 120 }, { 3, 123 }, { 4, 115 }, { 2, 110 }, { 1, 125 }, { 4, 127 } };

    for (const auto& c : cases)
    {
        auto synth = makePlainSynth (rate, c.wave);
        synth->setLevelDb (-6.0f);
        juce::MidiBuffer midi;
        addNoteOn (midi, 2, c.note, 100);
        // The first 4096 samples are dropped as onset. At 44.1 kHz a frame of 16384 makes each bin
        // about 2.69 Hz wide.
        constexpr size_t frame = 16384;
        const auto out = render (*synth, (int) (frame + 4096), midi);
        const auto spectrum = windowedSpectrum (out.left.data() + 4096, frame);

        const auto f0 = noteHz (c.note);
        const auto binHz = rate / (double) frame;
        const auto fundamental = spectrum[(size_t) std::lround (f0 / binHz)];
        // The alias level is divided by the fundamental, so a silent or misplaced note must stop
        // the test here.
        ASSERT_GT (fundamental, 0.05) << "note " << c.note;

        double worstAlias = 0.0;
        // The lowest eight bins are left out, because any offset in the signal and its window
        // leakage would land there.
        for (size_t k = 8; k < spectrum.size(); ++k)
        {
            const auto f = (double) k * binHz;
            const auto harmonic = std::round (f / f0);
            // Bins within eight bins, about 21.5 Hz, of a true harmonic are wanted signal; the
            // rest counts as alias. For note 120 at 8372 Hz the third harmonic of 25116 Hz would
            // fold to 18984 Hz, far from the second at 16744 Hz, and so be caught.
            if (harmonic >= 1.0 && std::abs (f - harmonic * f0) < 8.0 * binHz)
                continue;
            worstAlias = std::max (worstAlias, spectrum[k]);
        }
        EXPECT_LT (decibels (worstAlias / fundamental), aliasFloorDb) << "wave " << c.wave << " note " << c.note;
    }
}

TEST (BuiltInSynth, amplitudeDecayFallsSixtyDecibelsInTheDecayTime)
{
    for (auto decaySeconds : { 0.2, 0.5 })
    {
        auto synth = makePlainSynth();
        synth->setSustain (0.0);
        synth->setDecay (decaySeconds);
        juce::MidiBuffer midi;
        addNoteOn (midi, 2, 69, 100);
        const auto out = render (*synth, (int) (kRate * (decaySeconds + 0.1)), midi);

        const auto start = peak (out.left, 0, 240);
        const auto at = (size_t) (decaySeconds * kRate);
        // A 440 Hz cycle lasts about 109 samples, so a window of 120 always holds a crest. At the
        // 0.2 s decay the level drops 0.75 dB within the window, which stays inside the 1 dB
        // tolerance.
        EXPECT_NEAR (decibels (peak (out.left, at - 120, at) / start), -60.0, 1.0) << decaySeconds;
        const auto half = at / 2;
        // Half the time giving half the decibels shows that the decay is exponential and doesn't
        // just meet the end point.
        EXPECT_NEAR (decibels (peak (out.left, half - 120, half) / start), -30.0, 1.0) << decaySeconds;
    }
}

TEST (BuiltInSynth, releaseFollowsItsCurveAndEndsAtTheReleaseTime)
{
    struct Case { double curve; double halfwayDb; };
    // Halfway through, the level is 0.5 to the power of the curve: 0.5 gives -6.02 dB and 0.5^5 =
    // 0.03125 gives -30.1 dB.
    for (const auto& c : { Case { 1.0, -6.02 }, Case { 5.0, -30.1 } })
    {
        auto synth = makePlainSynth();
        synth->setRelease (0.4);
        synth->setReleaseCurve (c.curve);
        juce::MidiBuffer midi;
        addNoteOn (midi, 2, 69, 100);
        addNoteOff (midi, 2, 69, 4800);
        const auto out = render (*synth, 4800 + (int) (0.5 * kRate), midi);

        const auto held = peak (out.left, 2400, 4800);
        const auto halfway = (size_t) (4800 + 0.2 * kRate);
        EXPECT_NEAR (decibels (peak (out.left, halfway - 110, halfway + 110) / held), c.halfwayDb, 0.5) << c.curve;
        // Exact zero right after 0.4 s shows that the voice has ended, where a mere -60 dB tail
        // would fail.
        EXPECT_EQ (peak (out.left, (size_t) (4800 + 0.4 * kRate) + 1, out.left.size()), 0.0) << c.curve;
    }
}

TEST (BuiltInSynth, allSoundOffFadesSixtyDecibelsInThreeMilliseconds)
{
    auto synth = makePlainSynth();
    juce::MidiBuffer midi;
    addNoteOn (midi, 16, 69, 100);
    addController (midi, 16, 120, 0, 4800);
    const auto out = render (*synth, 9600, midi);
    const auto held = peak (out.left, 2400, 4800);
    const auto threeMs = (size_t) (4800 + 0.003 * kRate);
    // 3 ms are 144 samples, so the fade loses about 0.42 dB per sample on average and the window
    // has to be very short.
    EXPECT_NEAR (decibels (peak (out.left, threeMs - 5, threeMs + 5) / held), -60.0, 1.5);
    EXPECT_EQ (peak (out.left, (size_t) (4800 + 0.0045 * kRate), out.left.size()), 0.0);
}

TEST (BuiltInSynth, unisonOffsetsAndGainsMatchTheDesignNumbers)
{
    // Four voices spread evenly over -1 to 1, with the upper half scaled by 0.97. The spacing is
    // thus not symmetric, and 1/3 becomes about 0.3233.
    const double offsets[] = { -1.0, -1.0 / 3.0, 0.97 / 3.0, 0.97 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (unisonOffset (i, 4), offsets[i], 1.0e-12) << i;
    EXPECT_EQ (unisonOffset (0, 1), 0.0);

    // The squares of the four gains add up to about 1.381, and times h squared that is 1, so the
    // total power over both sides matches a single voice.
    const auto h = 0.85094;
    const auto four = computeUnisonLayout (4, 25.0, 0.75, 1.0);
    const double gains[] = { 0.5925245, 0.582605, 0.582605, 0.5925245 };
    const auto c = std::pow (2.0, 25.0 / 1200.0);
    for (int i = 0; i < 4; ++i)
    {
        const auto& slot = four.slots[(size_t) i];
        // Offset -1 gives angle 0, fully left, and 0 gives the middle. The top voice at 0.97 stops
        // just short of fully right.
        const auto angle = (0.5 + 0.5 * offsets[i]) * pi / 2.0;
        EXPECT_EQ (slot.centre, i == 1 || i == 2) << i;
        EXPECT_NEAR (slot.leftGain, std::cos (angle) * gains[i] * h, 1.0e-5) << i;
        EXPECT_NEAR (slot.rightGain, std::sin (angle) * gains[i] * h, 1.0e-5) << i;
        // Detune is linear in frequency around 1, not in cents, so the lowest voice sits at 1 - (c
        // - 1) and not at 1 / c.
        EXPECT_NEAR (slot.ratio, 1.0 + offsets[i] * (c - 1.0), 1.0e-12) << i;
    }

    const auto one = computeUnisonLayout (1, 25.0, 0.75, 1.0);
    EXPECT_TRUE (one.slots[0].centre);
    EXPECT_NEAR (one.slots[0].leftGain, std::cos (pi / 4.0), 1.0e-6);
    EXPECT_NEAR (one.slots[0].rightGain, std::cos (pi / 4.0), 1.0e-6);

    // At width 0 the sides must carry equal gain in each slot, however far the slot is detuned.
    const auto narrow = computeUnisonLayout (7, 25.0, 0.4, 0.0);
    for (const auto& slot : narrow.slots)
        EXPECT_NEAR (slot.leftGain, slot.rightGain, 1.0e-6);
}

TEST (BuiltInSynth, unisonOscillatorsSoundAtTheirDetunedRatios)
{
    auto synth = makePlainSynth();
    synth->setUnison (3);
    synth->setDetune (100.0);
    // Width 0 puts the detuned voices into the left channel alike, and that is the channel
    // measured below.
    synth->setStereoWidth (0.0);
    synth->setUnisonBlend (0.6);
    juce::MidiBuffer midi;
    addNoteOn (midi, 2, 69, 100);
    const auto out = render (*synth, 72000, midi);
    const auto* x = out.left.data() + 24000;
    const auto c = std::pow (2.0, 100.0 / 1200.0);
    // With c about 1.0595 the three tones lie near 413.8, 440 and 465.4 Hz. The probe at 453.2 Hz
    // falls between two of them and must find almost nothing, which rules out a broad smear.
    for (auto ratio : { 1.0 - (c - 1.0), 1.0, 1.0 + 0.97 * (c - 1.0) })
        EXPECT_GT (toneAmplitude (x, 48000, 440.0 * ratio, kRate), 0.1) << ratio;
    EXPECT_LT (toneAmplitude (x, 48000, 440.0 * 1.03, kRate), 0.01);
}

TEST (BuiltInSynth, pitchFollowsChannelBendRanges)
{
    struct Case { const char* name; std::function<void (juce::MidiBuffer&)> midi; double semitones; };
    // The bend is (value - 8192) / 8192 times the range. On a member channel 0x3000 is half of 48,
    // or +24, and note 57 lies 12 below 69, which leaves +12. On channel 1 a bend of 0 is the full
    // -12.
    const Case cases[] = {
        { "centre is exactly zero", [] (juce::MidiBuffer& m) { addBend (m, 3, 0x2000); addNoteOn (m, 3, 69, 100); }, 0.0 },
        { "member full bend is 48 semitones", [] (juce::MidiBuffer& m) { addBend (m, 3, 0x3FFF); addNoteOn (m, 3, 45, 100); },
          8191.0 / 8192.0 * 48.0 - 24.0 },
        { "member bend sent before the note-on", [] (juce::MidiBuffer& m) { addBend (m, 5, 0x3000); addNoteOn (m, 5, 57, 100); }, 12.0 },
        { "channel 1 defaults to 12 semitones", [] (juce::MidiBuffer& m) { addBend (m, 1, 0); addNoteOn (m, 1, 69, 100); }, -12.0 },
        { "RPN 0 sets the channel 1 range", [] (juce::MidiBuffer& m)
          { addController (m, 1, 101, 0); addController (m, 1, 100, 0); addController (m, 1, 6, 2);
            addBend (m, 1, 0); addNoteOn (m, 1, 69, 100); }, -2.0 },
        { "data entry without RPN 0 is ignored", [] (juce::MidiBuffer& m)
          { addController (m, 1, 101, 127); addController (m, 1, 6, 2); addBend (m, 1, 0); addNoteOn (m, 1, 69, 100); }, -12.0 },
        { "a channel 1 note ignores member bends", [] (juce::MidiBuffer& m) { addBend (m, 2, 0x3FFF); addNoteOn (m, 1, 69, 100); }, 0.0 },
        { "mono channel bend before the note-on", [] (juce::MidiBuffer& m) { addBend (m, 16, 0x1000); addNoteOn (m, 16, 69, 100); }, -24.0 },
    };

    for (const auto& c : cases)
    {
        auto synth = makePlainSynth();
        juce::MidiBuffer midi;
        c.midi (midi);
        const auto expected = 440.0 * std::pow (2.0, c.semitones / 12.0);
        // The ratio tolerance of 1e-3 is about 1.7 cents, tight enough to tell 8191 / 8192 of a
        // range from a wrong range, but not from the full one.
        EXPECT_NEAR (renderedPitch (*synth, midi) / expected, 1.0, 1.0e-3) << c.name;
    }
}

TEST (BuiltInSynth, aMemberBendKeptForTheNextNoteIsForgottenByPrepareAndByControllers120And123)
{
    struct Case { const char* name; int channel; std::function<void (BuiltInSynth&)> clear; };
    const auto controller = [] (int channel, int number)
    {
        // The returned lambda outlives this call, so it has to copy channel and number; references
        // to them would dangle.
        return [channel, number] (BuiltInSynth& s)
        {
            juce::MidiBuffer m;
            addController (m, channel, number, 0);
            render (s, 256, m);
        };
    };
    const Case cases[] = {
        { "prepare", 5, [] (BuiltInSynth& s) { s.prepare (kRate); } },
        { "all notes off on the channel", 5, controller (5, 123) },
        { "all sound off on the channel", 5, controller (5, 120) },
        { "all notes off on the mono channel", 16, controller (16, 123) },
        { "all sound off on the mono channel", 16, controller (16, 120) },
    };

    for (const auto& c : cases)
    {
        auto synth = makePlainSynth();
        juce::MidiBuffer bend;
        addBend (bend, c.channel, 0x3000);
        // The bend gets a render of its own, so the synth has stored it before the clearing step
        // runs.
        render (*synth, 256, bend);
        c.clear (*synth);

        juce::MidiBuffer note;
        addNoteOn (note, c.channel, 69, 100);
        // A bend still remembered would raise the note by 24 semitones to 1760 Hz, four times the
        // expected pitch.
        EXPECT_NEAR (renderedPitch (*synth, note) / 440.0, 1.0, 1.0e-3) << c.name;
    }
}

TEST (BuiltInSynth, aMemberNoteOnOverASoundingNoteChangesPitchWithoutANewAttack)
{
    auto synth = makePlainSynth();
    synth->setAttack (0.05);
    juce::MidiBuffer midi;
    addNoteOn (midi, 5, 57, 100);
    addNoteOn (midi, 5, 69, 100, 9600);
    const auto out = render (*synth, 19200, midi);
    const auto before = peak (out.left, 8600, 9600);
    // The attack lasts 2400 samples, so a restarted envelope would be only about 4 % up after
    // these 100 samples and the ratio would fall far below 1.
    const auto after = peak (out.left, 9600, 9700);
    EXPECT_NEAR (after / before, 1.0, 0.02);
    EXPECT_NEAR (zeroCrossingFrequency (out.left.data() + 12000, 7200, kRate), 440.0, 0.5);
}

TEST (BuiltInSynth, aNoteOffForEitherNoteOfARestruckMemberVoiceReleasesIt)
{
    // After the restrike the voice still answers to both note numbers, so a note-off for the
    // earlier key must release it too.
    for (const int releasedNote : { 57, 69 })
    {
        auto synth = makePlainSynth();
        synth->setRelease (0.05);
        juce::MidiBuffer midi;
        addNoteOn (midi, 5, 57, 100);
        addNoteOn (midi, 5, 69, 100, 9600);
        addNoteOff (midi, 5, releasedNote, 14400);
        const auto out = render (*synth, 28800, midi);
        const auto held = peak (out.left, 12000, 14400);
        // The result is a ratio to the held level, so a voice that never sounded must fail here
        // and not pass as released.
        ASSERT_GT (held, 0.01);
        EXPECT_LT (peak (out.left, 24000, 28800) / held, 0.01) << "note-off for " << releasedNote;
    }
}

TEST (BuiltInSynth, channelOneNotesLightTheirKeysUntilReleased)
{
    auto synth = makePlainSynth();
    juce::MidiBuffer on;
    addNoteOn (on, 1, 60, 100);
    addNoteOn (on, 1, 64, 100);
    addNoteOn (on, 3, 67, 100);
    render (*synth, 512, on);
    EXPECT_EQ (synth->keyHeld[60].load(), 1);
    EXPECT_EQ (synth->keyHeld[64].load(), 1);
    EXPECT_EQ (synth->keyHeld[67].load(), 0);
    // The roll's keys follow the held channel-1 keys only: the member note on channel 3 sounds
    // without lighting its key.
    using Masks = std::array<std::uint64_t, 2>;
    // The first word holds notes 0 to 63 and the second starts at 64, so note 60 is bit 60 of word
    // 0 and note 64 is bit 0 of word 1.
    EXPECT_EQ (synth->getKeyHeldMasks(), (Masks { std::uint64_t { 1 } << 60, std::uint64_t { 1 } }));

    juce::MidiBuffer off;
    addNoteOff (off, 1, 60);
    render (*synth, 512, off);
    EXPECT_EQ (synth->keyHeld[60].load(), 0);
    EXPECT_EQ (synth->keyHeld[64].load(), 1);
    EXPECT_EQ (synth->getKeyHeldMasks(), (Masks { 0, std::uint64_t { 1 } })) << "a released key goes dark during its release";

    juce::MidiBuffer allOff;
    addController (allOff, 1, 123, 0);
    render (*synth, 512, allOff);
    EXPECT_EQ (synth->keyHeld[64].load(), 0);
    EXPECT_EQ (synth->getKeyHeldMasks(), (Masks { 0, 0 }));
}

TEST (BuiltInSynth, fifteenChannelOneNotesStealAVoiceWithoutSilencingIt)
{
    auto synth = makePlainSynth();
    // Fifteen summed voices would push the output into the clipper at unity level.
    synth->setLevelDb (-30.0f);
    juce::MidiBuffer midi;
    for (int i = 0; i < 15; ++i)
        addNoteOn (midi, 1, 48 + i, 100);
    const auto out = render (*synth, 4800, midi);
    EXPECT_GT (peak (out.left, 2400, 4800), 0.0);
    // Held notes report stage 4 here, while a released voice reports 5, so the display must follow
    // a voice that is still held.
    EXPECT_EQ (synth->getDisplayEnvelopeStage(), 4);
}

TEST (BuiltInSynth, outputStageSmoothsGainAndClipsSoftly)
{
    // Above 0.8 the curve is 0.8 + 0.2 x tanh ((x - 0.8) / 0.2): 0.9 gives tanh (0.5) and 2.0
    // gives tanh (6). Below the knee samples pass unchanged.
    EXPECT_NEAR (BuiltInOutputStage::softClip (0.9f), 0.8 + 0.2 * std::tanh (0.5), 1.0e-6);
    EXPECT_NEAR (BuiltInOutputStage::softClip (-2.0f), -(0.8 + 0.2 * std::tanh (6.0)), 1.0e-6);
    EXPECT_GE (BuiltInOutputStage::softClip (-2.0f), -1.0f);
    EXPECT_EQ (BuiltInOutputStage::softClip (0.5f), 0.5f);
    EXPECT_EQ (BuiltInOutputStage::gainForLevelDb (-59.0f), 0.0f);
    EXPECT_NEAR (BuiltInOutputStage::gainForLevelDb (-6.0f), 0.501187, 1.0e-6);

    // Huge and infinite samples lead the ramp, because the block version must bound them just as
    // the single-sample version does.
    std::vector<float> ramp { 1.0e30f, -std::numeric_limits<float>::infinity() };
    for (int i = -3000; i <= 3000; ++i)
        ramp.push_back (i / 1000.0f);
    auto clipped = ramp;
    BuiltInOutputStage::softClip (clipped.data(), (int) clipped.size());
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        if (std::abs (ramp[i]) <= 0.8f)
        {
            ASSERT_EQ (clipped[i], ramp[i]);
        }
        ASSERT_NEAR (clipped[i], BuiltInOutputStage::softClip (ramp[i]), 2.0e-7) << ramp[i];
        ASSERT_LE (std::abs (clipped[i]), 1.0f) << ramp[i];
    }

    // The smoothed gain belongs to the caller and is updated in place, so it carries over between
    // blocks. Falling to just under 1 % in 919 samples matches a factor of 0.995 per sample.
    std::vector<float> left (919, 1.0f), right (919, 1.0f);
    float smoothed = 0.5f;
    BuiltInOutputStage::apply (left.data(), right.data(), 919, 0.0f, smoothed);
    EXPECT_LT (smoothed, 0.5f * 0.01f);
    EXPECT_GT (smoothed, 0.5f * 0.0095f);
}

TEST (BuiltInSynth, aBufferWithFewerThanTwoChannelsIsSilent)
{
    auto synth = makePlainSynth();
    juce::AudioBuffer<float> mono (1, 256);
    // The stray sample shows that the buffer is cleared; merely leaving it untouched would keep a
    // peak of 1.
    mono.setSample (0, 3, 1.0f);
    juce::MidiBuffer midi;
    addNoteOn (midi, 2, 69, 100);
    synth->renderBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 256), 0.0f);
}

TEST (BuiltInSynth, renderingTheWorstCaseAllocatesNothing)
{
    auto synth = std::make_unique<BuiltInSynth>();
    synth->setUnison (7);
    synth->setFilterType (1);
    synth->setFilterDrive (0.7);
    synth->setFilterEnvAmount (2.0);
    for (int r = 0; r < 16; ++r)
        synth->addModRoute (r % 8, r / 2, 0.3, r % 2 == 0);
    synth->prepare (kRate);

    juce::MidiBuffer midi;
    for (int ch = 2; ch <= 16; ++ch)
        addNoteOn (midi, ch, 40 + ch, 100, ch * 10);
    // JUCE keeps a message this long on the heap, so copying it into a MidiMessage while rendering
    // would be counted.
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 100);
    addBend (midi, 3, 0x3000, 200);
    addController (midi, 4, 74, 90, 300);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer empty;
    // Counting starts after the buffers and MIDI events are built, since those allocate on their
    // own.
    AllocationCounter::Scope counting;
    synth->renderBlock (buffer, midi);
    // Further blocks without events cover the steady state after the notes, bend and controller
    // have been handled.
    for (int i = 0; i < 20; ++i)
        synth->renderBlock (buffer, empty);
    EXPECT_EQ (counting.allocations(), 0);
    // A silent synth would pass the count for the wrong reason, so the last block must contain
    // sound.
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}
