/*
 * Plays short generated sine files through the sampler and measures what comes out, and checks the
 * values its setters, loaders and saved state give back. The fixture writes a file into a scratch
 * folder, loads it and prepares the sampler; a test then fills a MIDI buffer with timed events,
 * renders it and measures peaks or zero-crossing frequency over a stretch of the output. The
 * ping-pong tests drive a bare voice one sample at a time instead, because they need its position
 * after each step. The allocation test arms the shared counter around its block renders.
 */
#include "AllocationCounter.h"
#include "InstrumentTestSupport.h"
#include "SampleFiles.h"

#include "instruments/BuiltInSampler.h"
#include "instruments/SampleRootDetection.h"

#include <gtest/gtest.h>

#include <memory>

using namespace InstrumentTest;
using SampleFiles::Format;

namespace
{
// The output rate differs from the file rate on purpose: a sampler that ignored the file's rate
// would play a 441 Hz file at 441 x 48000 / 44100 = 480 Hz and fail the pitch checks.
constexpr double kRate = 48000.0;
constexpr double kFileRate = 44100.0;

struct SamplerFixture : ::testing::Test
{
    // Declared before the sampler, so it is destroyed after it: the folder outlives the object
    // that loaded files from it.
    SampleFiles::ScratchFolder scratch;
    std::unique_ptr<BuiltInSampler> sampler = std::make_unique<BuiltInSampler>();

    // The length is cut to whole frames at the file rate, so 0.25 s gives 11025 frames.
    juce::File writeSine (const juce::String& name, Format format, double hz, double seconds, int channels = 1)
    {
        const auto frames = (int) (seconds * kFileRate);
        return SampleFiles::write (scratch.folder, name, format, SampleFiles::sine (hz, kFileRate, frames, channels), kFileRate);
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. The filter is
    // switched off so that the measured peaks and pitches come from the sample and the envelope
    // alone.
    void loadPlain (const juce::File& file)
    {
        ASSERT_TRUE (sampler->loadSampleFile (file.getFullPathName()).wasOk()) << file.getFullPathName();
        sampler->setFilterEnabled (false);
        sampler->prepare (kRate);
    }
};

// Measures the left channel only. Callers start at 2400, which is 50 ms into the render, to keep
// the attack out of the measurement.
double pitchOf (const Stereo& out, size_t from, size_t count)
{
    return zeroCrossingFrequency (out.left.data() + from, (int) count, kRate);
}
}

TEST_F (SamplerFixture, playsGeneratedFilesAtTheRightPitch)
{
    struct Case { Format format; int note; double expectedHz; };
    // The 441 Hz file gets root 69, and playback is relative to that root: 81 is an octave up and
    // gives 882 Hz, 57 an octave down gives 220.5 Hz, and 76 is seven semitones up, about 660.8
    // Hz.
    const Case cases[] = { { Format::wav, 69, 441.0 }, { Format::wav, 81, 882.0 }, { Format::flac, 57, 220.5 },
                           { Format::ogg, 69, 441.0 }, { Format::aiff, 76, 441.0 * std::pow (2.0, 7.0 / 12.0) } };

    for (const auto& c : cases)
    {
        sampler = std::make_unique<BuiltInSampler>();
        loadPlain (writeSine ("tone", c.format, 441.0, 2.0, 2));
        EXPECT_EQ (sampler->getRootNote(), 69) << SampleFiles::extensionOf (c.format);
        EXPECT_EQ (sampler->getSampleName(), "tone");

        juce::MidiBuffer midi;
        // Channel 2, because a note on channel 1 makes no sound here, as a later test checks.
        addNoteOn (midi, 2, c.note, 127);
        // Half a second stays inside the file even at the highest note: note 81 reads 2 x 44100 /
        // 48000 file frames per output sample, so 24000 samples use 44100 of the 88200 frames.
        const auto out = render (*sampler, 24000, midi);
        EXPECT_NEAR (pitchOf (out, 2400, 19200) / c.expectedHz, 1.0, 1.0e-3) << SampleFiles::extensionOf (c.format) << " note " << c.note;
        EXPECT_NEAR (peak (out.left, 2400, 24000), 0.5, 0.03);
        EXPECT_NEAR (peak (out.right, 2400, 24000), 0.5, 0.03);
    }
}

TEST (SampleRootDetection, findsTheFundamentalNotAMultipleOfItsPeriod)
{
    struct Case { double hz; int frames; int root; };
    // The expected roots are the nearest MIDI notes: 100 Hz is 69 + 12 x log2 (100 / 440) = 43.35,
    // so 43. A detector that took two periods for one would place 441 Hz at 57 instead of 69.
    // Where there is no pitch to find the answer is 60: 0 Hz has no period, and 23 frames hold
    // less than a quarter of the 100-frame cycle of 441 Hz.
    const Case cases[] = { { 441.0, 44100, 69 }, { 220.0, 44100, 57 }, { 100.0, 44100, 43 }, { 110.0, 44100, 45 },
                           { 1000.0, 44100, 83 }, { 0.0, 44100, 60 }, { 441.0, 23, 60 } };
    for (const auto& c : cases)
    {
        const auto audio = SampleFiles::sine (c.hz, kFileRate, c.frames);
        EXPECT_EQ (SampleRootDetection::detectRootNote (audio, c.frames, kFileRate), c.root) << c.hz << " Hz";
    }
}

TEST_F (SamplerFixture, forwardAndPingPongLoopsKeepANoteSoundingPastTheSampleEnd)
{
    for (int mode : { 0, 1, 2 })
    {
        sampler = std::make_unique<BuiltInSampler>();
        loadPlain (writeSine ("short", Format::wav, 441.0, 0.25));
        sampler->setLoopMode (mode);
        sampler->setLoopPoints (1000, 3000); // whole periods of the 100-frame cycle

        juce::MidiBuffer midi;
        addNoteOn (midi, 3, 69, 127);
        const auto out = render (*sampler, 48000, midi);
        // At its root the 11025-frame file lasts 12000 output samples, so a window that opens at
        // 36000 can hold sound only if the loop is running.
        const auto late = peak (out.left, 36000, 48000);
        if (mode == 0)
        {
            // Exactly zero, not just quiet: without a loop the voice must add nothing once the
            // sample has run out.
            EXPECT_EQ (late, 0.0);
            continue;
        }
        EXPECT_NEAR (late, 0.5, 0.02) << mode;
        if (mode == 1) // a ping-pong turn mirrors the wave, which changes its zero crossings
        {
            EXPECT_NEAR (pitchOf (out, 36000, 12000), 441.0, 1.0);
        }
    }
}

TEST (BuiltInSamplerVoice, pingPongReflectsAtBothEndsAndFoldsLongStepsBackIntoTheLoop)
{
    struct Case { int loopStart, loopEnd; int semitonesAboveRoot; };
    // The voice is prepared at the file's own rate, so the step is 2 ^ (semitones / 12) frames: 1,
    // 4, 8, 16 and 32. The 700 to 703 case is the hard one: a step of 16 crosses the 3-frame loop
    // more than five times, so a single reflection would still land outside it.
    const Case cases[] = { { 1000, 2000, 0 }, { 1000, 2000, 24 }, { 500, 510, 36 }, { 700, 703, 48 }, { 100, 4000, 60 } };

    for (const auto& c : cases)
    {
        BuiltInSamplerSample sample (SampleFiles::sine (441.0, kFileRate, 8000), kFileRate, "s");
        sample.setLoopMode (BuiltInSamplerSample::loopPingPong);
        sample.setLoop ({ c.loopStart, c.loopEnd });
        sample.setRootNote (60);

        BuiltInSamplerVoice voice;
        voice.prepare (kFileRate);
        SamplerVoiceSettings settings;
        settings.filterEnabled = false;
        settings.release = 1.0;
        voice.applySettings (settings);
        voice.setSample (&sample);
        voice.startNote (60 + c.semitonesAboveRoot, 127, 0.0, 0.0, 0.0);

        std::vector<float> left (1), right (1);
        bool enteredLoop = false, turnedBack = false, turnedForward = false;
        // The voice starts out moving forward, so the first change seen has to be a turn at the
        // loop end.
        bool wasForward = true;
        for (int i = 0; i < 20000; ++i)
        {
            voice.render (left.data(), right.data(), 1);
            const auto p = voice.getPosition();
            // The run from frame 0 up to the loop start lies outside the loop, so the bounds are
            // checked only from the first position at or past that start.
            enteredLoop = enteredLoop || p >= c.loopStart;
            if (enteredLoop)
            {
                ASSERT_GE (p, c.loopStart) << c.loopEnd << " step " << c.semitonesAboveRoot << " sample " << i;
                // The end itself is a legal position: a step that lands exactly on it reflects
                // onto itself.
                ASSERT_LE (p, c.loopEnd) << c.loopEnd << " step " << c.semitonesAboveRoot << " sample " << i;
            }
            turnedBack = turnedBack || (wasForward && ! voice.isMovingForward());
            turnedForward = turnedForward || (! wasForward && voice.isMovingForward());
            wasForward = voice.isMovingForward();
        }
        EXPECT_TRUE (voice.isActive());
        // The bounds alone would also pass for a voice stuck at one end, so a turn in both
        // directions is required.
        EXPECT_TRUE (turnedBack && turnedForward) << c.loopEnd << " step " << c.semitonesAboveRoot;
    }
}

TEST (BuiltInSamplerVoice, pingPongReflectionMatchesTheWorkedPositions)
{
    // Step 1 from position 0: 1999 -> 2000 reflects to 2000 and travels back; later 1000 -> 999
    // reflects to 1001 and travels forward.
    BuiltInSamplerSample sample (SampleFiles::sine (441.0, kFileRate, 4000), kFileRate, "s");
    sample.setLoopMode (BuiltInSamplerSample::loopPingPong);
    sample.setLoop ({ 1000, 2000 });
    sample.setRootNote (60);
    BuiltInSamplerVoice voice;
    // At the file's own rate and root the step is exactly 1.0, so the positions are whole numbers
    // and can be compared without a tolerance.
    voice.prepare (kFileRate);
    voice.setSample (&sample);
    voice.startNote (60, 127, 0.0, 0.0, 0.0);
    std::vector<float> l (1), r (1);
    for (int i = 0; i < 2000; ++i)
        voice.render (l.data(), r.data(), 1);
    EXPECT_EQ (voice.getPosition(), 2000.0);
    EXPECT_FALSE (voice.isMovingForward());
    // A thousand renders walk back from 2000 to 1000; the next would reach 999 and mirrors to 2 x
    // 1000 - 999 = 1001.
    for (int i = 0; i < 1001; ++i)
        voice.render (l.data(), r.data(), 1);
    EXPECT_EQ (voice.getPosition(), 1001.0);
    EXPECT_TRUE (voice.isMovingForward());
}

TEST_F (SamplerFixture, loopAndPlayRangeAreClampedToTheSample)
{
    loadPlain (writeSine ("thousand", Format::wav, 441.0, 1000.0 / kFileRate));
    struct Case { int start, end, clampedStart, clampedEnd; };
    // The start is clamped first, to 0 up to the last frame 999, and the end then to between start
    // + 1 and the length 1000. So 500, 400 becomes 500, 501, and 2000, 10 becomes 999, 1000: a
    // range holds at least one frame, even when its ends arrive swapped.
    for (const auto& c : { Case { 500, 400, 500, 501 }, Case { -5, 5000, 0, 1000 }, Case { 2000, 10, 999, 1000 } })
    {
        sampler->setLoopPoints (c.start, c.end);
        EXPECT_EQ (sampler->getLoopStart(), c.clampedStart);
        EXPECT_EQ (sampler->getLoopEnd(), c.clampedEnd);
        sampler->setPlayRange (c.start, c.end);
        EXPECT_EQ (sampler->getStart(), c.clampedStart);
        EXPECT_EQ (sampler->getEnd(), c.clampedEnd);
    }

    // With no sample loaded the loop setters have no effect and the getters answer with 0, and
    // with 60 for the root.
    BuiltInSampler empty;
    empty.setLoopPoints (10, 20);
    empty.setLoopMode (1);
    EXPECT_EQ (empty.getLoopEnd(), 0);
    EXPECT_EQ (empty.getLoopMode(), 0);
    EXPECT_EQ (empty.getRootNote(), 60);
}

TEST_F (SamplerFixture, aFailedLoadKeepsTheWorkingSampleAndItsPath)
{
    const auto good = writeSine ("good", Format::wav, 441.0, 1.0);
    loadPlain (good);

    const auto garbage = scratch.folder.getChildFile ("broken.wav");
    garbage.replaceWithText ("this is not audio");
    // Five ways to fail: a text file with an audio extension, a file that does not exist, a
    // folder, an empty path and a relative path. They run in a row on one sampler, so damage done
    // by an earlier failure would also show in the later checks.
    const juce::String attempts[] = { garbage.getFullPathName(), scratch.folder.getChildFile ("missing.wav").getFullPathName(),
                                      scratch.folder.getFullPathName(), "", "relative.wav" };
    for (const auto& path : attempts)
    {
        const auto result = sampler->loadSampleFile (path);
        EXPECT_TRUE (result.failed()) << path;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << path;
        EXPECT_EQ (sampler->getSampleFile(), good.getFullPathName()) << path;
        EXPECT_EQ (sampler->getSampleName(), "good") << path;
    }

    // Matching names are not enough; the kept sample must still play, and without another prepare.
    juce::MidiBuffer midi;
    addNoteOn (midi, 2, 69, 127);
    const auto out = render (*sampler, 9600, midi);
    EXPECT_NEAR (pitchOf (out, 2400, 7200), 441.0 * kFileRate / kFileRate, 1.0);
}

TEST_F (SamplerFixture, channelOneIsSilentAndMemberNotesTakeTheirChannelsControllers)
{
    loadPlain (writeSine ("tone", Format::wav, 441.0, 2.0));

    juce::MidiBuffer channelOne;
    addNoteOn (channelOne, 1, 69, 127);
    EXPECT_EQ (peak (render (*sampler, 4800, channelOne).left, 0, 4800), 0.0);

    juce::MidiBuffer bentBefore;
    // The value is (0x3000 - 8192) / 8192 = half of the range. Note 57 sits 12 semitones below the
    // root, so the net shift is +12 and the result 882 Hz. The bend comes before the note, so the
    // channel has to remember it for a note that starts later.
    addBend (bentBefore, 7, 0x3000); // +24 semitones at the 48-semitone member range
    addNoteOn (bentBefore, 7, 57, 127);
    const auto out = render (*sampler, 24000, bentBefore);
    EXPECT_NEAR (pitchOf (out, 2400, 19200), 441.0 * 2.0, 1.0);
}

TEST_F (SamplerFixture, releaseAndAllSoundOffFallSixtyDecibelsInTheirTimes)
{
    loadPlain (writeSine ("tone", Format::wav, 441.0, 3.0));
    sampler->setAttack (0.0);
    sampler->setRelease (0.3);

    juce::MidiBuffer midi;
    addNoteOn (midi, 4, 69, 127);
    // Both stops fall on sample 4800: a note-off for the voice on channel 4, and controller 120,
    // all sound off, for the one on channel 16.
    addNoteOff (midi, 4, 69, 4800);
    addNoteOn (midi, 16, 69, 127);
    addController (midi, 16, 120, 0, 4800);
    sampler->setLevelDb (-6.0f);
    const auto out = render (*sampler, 4800 + 24000, midi);
    // Both voices play the same note from the same sample, so they add up to twice one voice. The
    // level setting cancels out in the ratios below.
    const auto held = peak (out.left, 2400, 4800) / 2.0; // two voices were sounding
    const auto at = (size_t) (4800 + 0.3 * kRate);
    // One cycle of 441 Hz is about 109 samples at 48 kHz, so the 220-sample window spans two
    // cycles and is sure to contain a crest.
    EXPECT_NEAR (decibels (peak (out.left, at - 110, at + 110) / held), -60.0, 1.0);

    // The mono voice's 3 ms fade has ended long before: what remains is the member voice alone.
    const auto justAfter = (size_t) (4800 + 0.005 * kRate);
    // The fall is a straight line in decibels, 60 dB in 0.3 s, so 5 ms after the note-off the
    // voice should be only 1 dB down.
    EXPECT_NEAR (decibels (peak (out.left, justAfter, justAfter + 220) / held), -60.0 * 0.005 / 0.3, 0.5);
}

TEST_F (SamplerFixture, zeroCrossingSearchFindsTheNearestSignChange)
{
    loadPlain (writeSine ("tone", Format::wav, 430.0, 0.1));
    const auto* sample = sampler->getCurrentSample();
    ASSERT_NE (sample, nullptr);
    // A 430 Hz sine crosses zero every 51.28 frames: at 974.3, 1025.6 and 1076.9 near frame 1000.
    struct Case { int position, crossing; };
    // The answer is the first frame after a sign change, and distance is counted from that frame:
    // from 1000, frame 975 is 25 away and 1026 is 26 away, so 975 wins although the crossing at
    // 1025.6 is slightly nearer. Near the ends, 10 gives 52 because the sine's start at frame 0 is
    // no sign change, and 4400 gives 4359 because the next candidate, 4410, is past the last
    // frame.
    for (const auto& c : { Case { 1000, 975 }, Case { 1012, 1026 }, Case { 1050, 1026 }, Case { 10, 52 }, Case { 4400, 4359 } })
        EXPECT_EQ (sample->findNearestZeroCrossing (c.position), c.crossing) << c.position;

    juce::AudioBuffer<float> zeros (1, 2000);
    zeros.clear();
    BuiltInSamplerSample silent (std::move (zeros), kFileRate, "silent");
    // A sample with no sign change hands back the position it was asked about.
    EXPECT_EQ (silent.findNearestZeroCrossing (700), 700);
}

TEST_F (SamplerFixture, stateKeysRoundTripAndRestoreTheSample)
{
    loadPlain (writeSine ("tone", Format::flac, 441.0, 1.0));
    sampler->setRootNote (64);
    sampler->setLoopMode (2);
    sampler->setLoopPoints (1000, 3000);
    sampler->setPlayRange (100, 40000);
    // The level, envelope and filter numbers differ from the values a missing key gives, as listed
    // in the non-finite test below, so a key lost on either side would show.
    sampler->setLevelDb (-4.5f);
    sampler->setOctave (-1);
    sampler->setSemitones (5);
    sampler->setInterpolation (0);
    sampler->setAttack (0.01);
    sampler->setHold (0.2);
    sampler->setDecay (0.3);
    sampler->setSustain (0.4);
    sampler->setRelease (0.6);
    sampler->setFilterEnabled (false);
    sampler->setFilterType (3);
    sampler->setFilterCutoff (1234.5);
    sampler->setFilterResonance (0.25);
    sampler->setFilterDrive (0.75);
    sampler->setFilterMix (0.5);

    juce::XmlElement root ("STATE");
    sampler->writeState (root);

    BuiltInSampler restored;
    // The state goes through text and back, so the exact comparisons below also require that
    // numbers such as 0.01 survive being printed and parsed. Reading the state only describes the
    // sample; loading its file is a separate step that can fail.
    const auto state = restored.readState (*juce::parseXML (root.toString()));
    ASSERT_TRUE (restored.restoreSample (state).wasOk());

    EXPECT_EQ (restored.getSampleFile(), sampler->getSampleFile());
    EXPECT_EQ (restored.getRootNote(), 64);
    EXPECT_EQ (restored.getLoopMode(), 2);
    EXPECT_EQ (restored.getLoopStart(), 1000);
    EXPECT_EQ (restored.getLoopEnd(), 3000);
    EXPECT_EQ (restored.getStart(), 100);
    EXPECT_EQ (restored.getEnd(), 40000);
    EXPECT_EQ (restored.getLevelDb(), -4.5f);
    EXPECT_EQ (restored.getOctave(), -1);
    EXPECT_EQ (restored.getSemitones(), 5);
    EXPECT_EQ (restored.getInterpolation(), 0);
    EXPECT_EQ (restored.getAttack(), 0.01);
    EXPECT_EQ (restored.getHold(), 0.2);
    EXPECT_EQ (restored.getDecay(), 0.3);
    EXPECT_EQ (restored.getSustain(), 0.4);
    EXPECT_EQ (restored.getRelease(), 0.6);
    EXPECT_FALSE (restored.getFilterEnabled());
    EXPECT_EQ (restored.getFilterType(), 3);
    EXPECT_EQ (restored.getFilterCutoff(), 1234.5);
    EXPECT_EQ (restored.getFilterResonance(), 0.25);
    EXPECT_EQ (restored.getFilterDrive(), 0.75);
    EXPECT_EQ (restored.getFilterMix(), 0.5);

    // Without "bisSmpLevel" nothing is read.
    juce::XmlElement other ("STATE");
    other.setAttribute ("bisSmpOct", 2);
    EXPECT_TRUE (restored.readState (other).path.isEmpty());
    // The octave key said 2, so the -1 from the earlier state shows that it was ignored.
    EXPECT_EQ (restored.getOctave(), -1);
}

TEST_F (SamplerFixture, aStateWithNonFiniteNumbersReadsThemAsMissingAndStaysAudible)
{
    // A damaged or hostile state must not turn the output into infinities or NaN: a number that is
    // not finite counts as absent, so its key takes its missing value.
    for (const char* text : { "nan", "inf", "-inf", "1e999" })
    {
        sampler = std::make_unique<BuiltInSampler>();
        loadPlain (writeSine ("tone", Format::wav, 441.0, 1.0));

        juce::XmlElement root ("STATE");
        // The text 1e999 looks like an ordinary number but is too large for a double and overflows
        // to infinity when parsed.
        for (const char* key : { "bisSmpLevel", "bisSmpAtk", "bisSmpHold", "bisSmpDec", "bisSmpSus", "bisSmpRel",
                                 "bisSmpFiltCut", "bisSmpFiltRes", "bisSmpFiltDrv", "bisSmpFiltMix" })
            root.setAttribute (key, text);
        // The filter is turned on so that a bad cutoff, resonance, drive or mix would reach the
        // audio rather than lie unused.
        root.setAttribute ("bisSmpFiltOn", 1);
        sampler->readState (root);

        EXPECT_EQ (sampler->getLevelDb(), 0.0f) << text;
        EXPECT_EQ (sampler->getAttack(), 0.005) << text;
        EXPECT_EQ (sampler->getHold(), 0.0) << text;
        EXPECT_EQ (sampler->getDecay(), 0.1) << text;
        EXPECT_EQ (sampler->getSustain(), 1.0) << text;
        EXPECT_EQ (sampler->getRelease(), 0.05) << text;
        EXPECT_EQ (sampler->getFilterCutoff(), 20000.0) << text;
        EXPECT_EQ (sampler->getFilterResonance(), 0.0) << text;
        EXPECT_EQ (sampler->getFilterDrive(), 0.0) << text;
        EXPECT_EQ (sampler->getFilterMix(), 1.0) << text;

        sampler->prepare (kRate);
        juce::MidiBuffer midi;
        addNoteOn (midi, 2, 69, 127);
        const auto out = render (*sampler, 4800, midi);
        bool allFinite = true;
        for (size_t i = 0; i < out.left.size(); ++i)
            allFinite = allFinite && std::isfinite (out.left[i]) && std::isfinite (out.right[i]);
        EXPECT_TRUE (allFinite) << text;
        // Silence is finite too, so the note must also be heard.
        EXPECT_GT (peak (out.left, 0, out.left.size()), 0.1) << text;
    }
}

TEST_F (SamplerFixture, aSampleWhoseFileIsAwayIsSavedWithItsPathRootLoopAndRange)
{
    const auto file = writeSine ("away", Format::wav, 441.0, 1.0);
    const auto away = file.getSiblingFile ("away-moved.wav");
    loadPlain (file);
    sampler->setRootNote (64);
    sampler->setLoopMode (1);
    sampler->setLoopPoints (1000, 3000);
    sampler->setPlayRange (100, 40000);

    // Writes a sampler's state and returns its sample keys as one line of text, with "(none)" for
    // an absent key, next to a copy of the XML that another instance can read.
    const auto savedAttributes = [] (const BuiltInSampler& s)
    {
        juce::XmlElement root ("STATE");
        s.writeState (root);
        juce::StringArray text;
        for (const auto* key : { "bisSmpFile", "bisSmpRoot", "bisSmpLoopMode", "bisSmpLoopStart", "bisSmpLoopEnd", "bisSmpStart", "bisSmpEnd" })
            text.add (juce::String (key) + "=" + (root.hasAttribute (key) ? root.getStringAttribute (key) : juce::String ("(none)")));
        return std::make_pair (text.joinIntoString (" "), std::make_unique<juce::XmlElement> (root));
    };
    const auto expected = "bisSmpFile=" + file.getFullPathName()
                          + " bisSmpRoot=64 bisSmpLoopMode=1 bisSmpLoopStart=1000 bisSmpLoopEnd=3000 bisSmpStart=100 bisSmpEnd=40000";

    // The drive goes away while the sample plays: the save still names it.
    ASSERT_TRUE (file.moveFileTo (away));
    auto [whileAway, state] = savedAttributes (*sampler);
    EXPECT_EQ (whileAway, expected);

    // A new instance restores while the file is still away, and saves it again unchanged.
    BuiltInSampler restored;
    // The restore fails and leaves no sample loaded, yet the instance must hold on to the path,
    // root, loop and range it read, or the next save would lose them.
    EXPECT_TRUE (restored.restoreSample (restored.readState (*state)).failed());
    EXPECT_FALSE (restored.hasSample());
    auto [restoredWhileAway, stateAgain] = savedAttributes (restored);
    EXPECT_EQ (restoredWhileAway, expected);

    // Back on its drive, the twice-saved state brings the sample back whole.
    ASSERT_TRUE (away.moveFileTo (file));
    BuiltInSampler back;
    ASSERT_TRUE (back.restoreSample (back.readState (*stateAgain)).wasOk());
    EXPECT_EQ (savedAttributes (back).first, expected);

    // Loading another sample forgets the one that was away.
    const auto other = writeSine ("other", Format::wav, 441.0, 1.0);
    ASSERT_TRUE (restored.loadSampleFile (other.getFullPathName()).wasOk());
    // Root 69 is detected from the new file and loop mode 0 is a fresh start; 64 and 1 would mean
    // that the remembered settings had leaked into it.
    EXPECT_TRUE (savedAttributes (restored).first.startsWith ("bisSmpFile=" + other.getFullPathName() + " bisSmpRoot=69 bisSmpLoopMode=0"));
}

TEST_F (SamplerFixture, settersClampToTheirRanges)
{
    sampler->setOctave (7);
    EXPECT_EQ (sampler->getOctave(), 3);
    sampler->setSemitones (-30);
    EXPECT_EQ (sampler->getSemitones(), -24);
    sampler->setFilterCutoff (1.0);
    EXPECT_EQ (sampler->getFilterCutoff(), 20.0);
    sampler->setFilterResonance (4.0);
    EXPECT_EQ (sampler->getFilterResonance(), 1.0);
    sampler->setFilterDrive (-1.0);
    EXPECT_EQ (sampler->getFilterDrive(), 0.0);
    sampler->setFilterMix (1.5);
    EXPECT_EQ (sampler->getFilterMix(), 1.0);
    // Sustain, attack and interpolation are expected back exactly as given, even out of range,
    // unlike the setters above.
    sampler->setSustain (2.0);
    EXPECT_EQ (sampler->getSustain(), 2.0);
    sampler->setAttack (-1.0);
    EXPECT_EQ (sampler->getAttack(), -1.0);
    sampler->setInterpolation (7);
    EXPECT_EQ (sampler->getInterpolation(), 7);
}

TEST_F (SamplerFixture, renderingFifteenCubicVoicesAllocatesNothing)
{
    loadPlain (writeSine ("tone", Format::wav, 441.0, 1.0, 2));
    sampler->setFilterEnabled (true);
    sampler->setFilterDrive (0.5);
    sampler->setFilterCutoff (3000.0);
    sampler->setLoopMode (1);
    sampler->setLoopPoints (1000, 20000);
    sampler->prepare (kRate);

    juce::MidiBuffer midi;
    // One note on each of the fifteen channels 2 to 16, starting one sample apart.
    for (int ch = 2; ch <= 16; ++ch)
        addNoteOn (midi, ch, 50 + ch, 100, ch);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer empty;
    // Counting covers the whole program from here on, so the buffers and the MIDI events have to
    // be built before this line. The 101 blocks last more than a second, long enough for the
    // higher notes to run round the loop.
    AllocationCounter::Scope counting;
    sampler->renderBlock (buffer, midi);
    for (int i = 0; i < 100; ++i)
        sampler->renderBlock (buffer, empty);
    // The count is read as an argument, before the check itself could allocate anything.
    EXPECT_EQ (counting.allocations(), 0);
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}

TEST_F (SamplerFixture, aNoteStruckDuringTheAllSoundOffFadeIsANormalNoteWithTheNormalRelease)
{
    loadPlain (writeSine ("tone", Format::wav, 441.0, 3.0));
    sampler->setAttack (0.0);
    sampler->setRelease (0.3);

    // The second note starts 44 samples, about 0.9 ms, into the 3 ms fade, while the old note is
    // still dying away on the same channel.
    constexpr int fadeStart = 4800, restrike = fadeStart + 44, noteOff = restrike + 8820;
    juce::MidiBuffer midi;
    addNoteOn (midi, 16, 69, 127);
    addController (midi, 16, 120, 0, fadeStart);
    addNoteOn (midi, 16, 69, 127, restrike);
    addNoteOff (midi, 16, 69, noteOff);
    const auto out = render (*sampler, noteOff + 24000, midi);

    const auto held = peak (out.left, restrike + 2205, noteOff);
    ASSERT_GT (held, 0.1) << "the second note sounds at its full level";

    // At 200 dB per second the expected levels are -1, -20 and -60 dB. Had the note kept the
    // fade's speed, it would be past -60 dB at the first of these points.
    const struct { double secondsAfterOff; double expectedDb; } cases[] = {
        { 0.005, -60.0 * 0.005 / 0.3 },   // the release's own slope, not the 3 ms fade
        { 0.1, -60.0 * 0.1 / 0.3 },
        { 0.3, -60.0 },
    };
    for (const auto& c : cases)
    {
        const auto at = (size_t) (noteOff + c.secondsAfterOff * kRate);
        EXPECT_NEAR (decibels (peak (out.left, at, at + 220) / held), c.expectedDb, 1.0) << c.secondsAfterOff << " s after the note-off";
    }
}
