// The singer's profile as XML, what applying it does to the tracker's ranges, and the quick
// calibration driven with scripted frames.
#include "voice/InputRecorder.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"
#include "voice/profiles/VoiceProfileApply.h"

#include <gtest/gtest.h>


namespace
{
// The peak of 0.2 is what the finished calibration reports as its loud peak: 20 * log10 (0.2) =
// -13.98 dB. Confidence and pitch are set so that the frame counts as voice.
PitchTracker::Frame voicedFrame (float f1 = 500.0f, float f2 = 1500.0f)
{
    PitchTracker::Frame f;
    f.level = 0.1f;
    f.peak = 0.2f;
    f.confidence = 0.9f;
    f.pitch = 57.0f;
    f.f1Hz = f1;
    f.f2Hz = f2;
    f.brightness = 0.5f;
    f.formantClarity = 0.5f;
    return f;
}

// A level of 0.001 is -60 dB, quiet enough for the room step to accept and the noise floor it then
// stores. Pitch and confidence keep their defaults, so the frame does not count as voice.
PitchTracker::Frame silentFrame()
{
    PitchTracker::Frame f;
    f.level = 0.001f;
    return f;
}

// One millisecond per frame: a hop of 128 samples at 128 kHz.
constexpr double kRate = 128000.0;
constexpr int kHop = 128;

// Since each frame lasts one millisecond, count can be read as a duration in milliseconds. The
// calibration keeps its time from the rate and hop passed with each frame, so no test has to wait
// in real time.
void feed (VoiceCalibration& c, const PitchTracker::Frame& f, int count)
{
    for (int i = 0; i < count; ++i)
        c.processFrame (f, kRate, kHop);
}
} // namespace

TEST (VoiceProfileXml, aFreshProfileWritesItsDefaultsAndFiveEmptyVowels)
{
    const auto xml = VoiceProfile().toXml();
    ASSERT_TRUE (xml->hasTagName ("VoiceProfile"));
    // Compared as text, so the written form with its one decimal is part of what is checked.
    EXPECT_EQ (xml->getStringAttribute ("noiseFloorDb"), "-100.0");
    EXPECT_EQ (xml->getStringAttribute ("inputGainDb"), "999.0");

    int vowels = 0;
    // Empty vowels are written too. Reading fills the slots by position, so leaving one out would
    // shift all the later vowels down a slot.
    for (const auto* v : xml->getChildWithTagNameIterator ("Vowel"))
    {
        ++vowels;
        EXPECT_EQ (v->getStringAttribute ("reps"), "0");
        EXPECT_EQ (v->getChildByName ("Shape"), nullptr);
    }
    EXPECT_EQ (vowels, 5);
}

TEST (VoiceProfileXml, aMeasuredProfileComesBackWholeAndMissingAttributesKeepTheirDefaults)
{
    VoiceProfile p;
    p.name = "Ann";
    p.noiseFloorDb = -63.5f;
    p.gateOnDb = -48.0f;
    p.pitchLoNote = 42.0f;
    p.pitchHiNote = 74.0f;
    // Only the third vowel and its second register are filled. The empty ones before them show
    // that both positions survive the trip through XML.
    p.vowels[2].f1 = 700.0f;
    p.vowels[2].f2 = 1200.0f;
    p.vowels[2].reps = 2;
    p.vowels[2].shapes[1].reps = 1;
    p.vowels[2].shapes[1].f0 = 330.0f;
    p.vowels[2].shapes[1].v[3] = 0.25f;

    VoiceProfile back;
    back.fromXml (*p.toXml());
    EXPECT_EQ (back.name, "Ann");
    EXPECT_FLOAT_EQ (back.noiseFloorDb, -63.5f);
    EXPECT_FLOAT_EQ (back.pitchHiNote, 74.0f);
    EXPECT_FLOAT_EQ (back.vowels[2].f2, 1200.0f);
    EXPECT_TRUE (back.vowels[2].shapes[1].isPresent());
    // The shape's numbers pass through decimal text, hence a tolerance where the other fields are
    // compared as floats.
    EXPECT_NEAR (back.vowels[2].shapes[1].v[3], 0.25f, 1e-5f);
    EXPECT_FALSE (back.vowels[2].shapes[0].isPresent());

    VoiceProfile sparse;
    sparse.fromXml (juce::XmlElement ("VoiceProfile"));
    EXPECT_FLOAT_EQ (sparse.noiseFloorDb, -100.0f);
    EXPECT_FLOAT_EQ (sparse.inputGainDb, 999.0f);
}

TEST (VoiceProfileXml, takingOverAProfileCopiesItsMeasurementsAndExchangesTheNames)
{
    VoiceProfile measured;
    measured.name = "Typical";
    measured.vowels[VoiceProfile::vowelAH].f1 = 700.0f;
    measured.vowels[VoiceProfile::vowelAH].reps = 3;
    // This shape gets numbers but no pitch or repetitions, so it would not count as present. It
    // has to come across all the same: taking over copies the raw fields without judging them.
    measured.vowels[VoiceProfile::vowelEE].shapes[1].v[4] = 0.5f;
    measured.noiseFloorDb = -62.0f;
    measured.quietPeakDb = -30.0f;
    measured.loudPeakDb = -6.0f;
    measured.haveLevels = true;
    measured.gateOnDb = -40.0f;
    measured.gateOffDb = -45.0f;
    measured.loudFloorDb = -50.0f;
    measured.inputGainDb = 4.0f;
    measured.haveChain = true;
    measured.pitchLoNote = 45.5f;
    measured.pitchHiNote = 69.0f;
    // The reference copy has to be made before the move, because moveFrom changes the source: it
    // hands its name over and receives the other one.
    const VoiceProfile expected = measured;

    VoiceProfile current;
    current.name = "Mine";
    // The measured profile has 0 here, so finding 0 afterwards shows that the vowels were replaced
    // and not merged.
    current.vowels[VoiceProfile::vowelOO].f2 = 900.0f;
    current.moveFrom (std::move (measured));

    EXPECT_EQ (current.name, "Typical");
    EXPECT_EQ (measured.name, "Mine") << "the names are exchanged";
    EXPECT_EQ (current.vowels[VoiceProfile::vowelAH].f1, 700.0f);
    EXPECT_EQ (current.vowels[VoiceProfile::vowelAH].reps, 3);
    EXPECT_EQ (current.vowels[VoiceProfile::vowelEE].shapes[1].v[4], 0.5f);
    EXPECT_EQ (current.vowels[VoiceProfile::vowelOO].f2, 0.0f) << "all five vowels are replaced";
    // Exact comparison is right here, since the values are copied and never pass through text. The
    // names in the table tell which field failed.
    const struct { const char* field; float got, want; } fields[] = {
        { "noiseFloorDb", current.noiseFloorDb, expected.noiseFloorDb }, { "quietPeakDb", current.quietPeakDb, expected.quietPeakDb },
        { "loudPeakDb", current.loudPeakDb, expected.loudPeakDb },       { "gateOnDb", current.gateOnDb, expected.gateOnDb },
        { "gateOffDb", current.gateOffDb, expected.gateOffDb },          { "loudFloorDb", current.loudFloorDb, expected.loudFloorDb },
        { "inputGainDb", current.inputGainDb, expected.inputGainDb },    { "pitchLoNote", current.pitchLoNote, expected.pitchLoNote },
        { "pitchHiNote", current.pitchHiNote, expected.pitchHiNote },
    };
    for (const auto& f : fields)
        EXPECT_EQ (f.got, f.want) << f.field;
    EXPECT_TRUE (current.haveLevels);
    EXPECT_TRUE (current.haveChain);
}

TEST (VoiceProfileApply, formantRangesSpanTheSingersVowelsWithMargin)
{
    VoiceProfile p;
    // The lowest F1 is the first vowel's and the highest the third's, so taking the first and last
    // vowel as the ends would give a wrong range.
    const float f1s[] = { 300.0f, 450.0f, 700.0f, 550.0f, 320.0f };
    const float f2s[] = { 800.0f, 900.0f, 1200.0f, 1800.0f, 2300.0f };
    for (int i = 0; i < 5; ++i)
    {
        p.vowels[(size_t) i].f1 = f1s[i];
        p.vowels[(size_t) i].f2 = f2s[i];
        p.vowels[(size_t) i].reps = 1;
        p.vowels[(size_t) i].brightness = 0.2f + 0.1f * (float) i;
    }

    InputRecorder recorder;
    VoiceEngine engine;
    applyProfileToVoice (p, recorder, engine);
    // The margin is a factor of 1.12 at each end: 300 / 1.12 = 267.857 and 700 * 1.12 = 784.
    EXPECT_NEAR (recorder.f1LowHz.load(), 267.857f, 0.01f);
    EXPECT_NEAR (recorder.f1HighHz.load(), 784.0f, 0.01f);

    // An unmeasured profile puts the default search ranges back.
    applyProfileToVoice (VoiceProfile(), recorder, engine);
    EXPECT_FLOAT_EQ (recorder.f1LowHz.load(), 250.0f);
    EXPECT_FLOAT_EQ (recorder.f1HighHz.load(), 900.0f);
}

//==================================================================================================
TEST (VoiceCalibrationSteps, promptsFollowTheSequenceAndAreEmptyWhenIdle)
{
    VoiceCalibration c;
    EXPECT_TRUE (c.stepPrompt().isEmpty());
    c.begin();
    EXPECT_EQ (c.stepPrompt(), "Step 1 of 6   Stay quiet");
    feed (c, silentFrame(), 1200);
    ASSERT_EQ (c.mode.load(), VoiceCalibration::kVoice);
    // Set directly to jump ahead without singing the earlier vowels. The room is step 1 and vowel
    // 0 is step 2, so vowel 2 shows as step 4.
    c.currentVowel.store (2);
    EXPECT_EQ (c.stepPrompt(), "Step 4 of 6   Sing AH   as in f-A-ther   -  LOW note");
    // Takes count from zero, so 2 is the third hold, where the instruction moves from the low note
    // to the higher one.
    c.currentTake.store (2);
    EXPECT_EQ (c.stepInstruction(), "Now clearly HIGHER - same vowel. Hold about a second, then pause.   Hold 3 of 4");
    // An index past the last vowel is held at the last one, EE, so the prompt stays readable.
    c.currentVowel.store (7);
    EXPECT_TRUE (c.stepPrompt().contains ("Sing EE"));
    c.cancel();
    EXPECT_TRUE (c.stepInstruction().isEmpty());
}

TEST (VoiceCalibrationSteps, aLoudRoomRepeatsAndAHoldNeedsMoreThan420MsOfVoice)
{
    VoiceCalibration c;
    c.begin();
    auto loud = silentFrame();
    // About -26 dB. The 2500 ms fed next are more than twice what a quiet room needs, yet the step
    // must not move on.
    loud.level = 0.05f;
    feed (c, loud, 2500);
    EXPECT_EQ (c.mode.load(), VoiceCalibration::kRoom);
    EXPECT_TRUE (c.stepPrompt().contains ("Too much noise - wait for quiet"));

    feed (c, silentFrame(), 1200);
    ASSERT_EQ (c.mode.load(), VoiceCalibration::kVoice);
    // The floor is that of the quiet frames alone; the loud ones fed before them must leave
    // nothing behind in it.
    EXPECT_NEAR (c.profile.noiseFloorDb, -60.0f, 0.01f);

    // A hold is judged when the silence after it has lasted long enough, so each try is followed
    // by 130 ms of quiet before the take number is read.
    feed (c, voicedFrame(), 419);
    feed (c, silentFrame(), 130);
    EXPECT_EQ (c.currentTake.load(), 0) << "419 ms of voice";

    // Rejected tries do not add up: this one and the 419 ms before it would together be far over
    // the limit.
    feed (c, voicedFrame(), 420);
    feed (c, silentFrame(), 130);
    EXPECT_EQ (c.currentTake.load(), 0) << "exactly 420 ms of voice is not enough";

    feed (c, voicedFrame(), 421);
    feed (c, silentFrame(), 130);
    EXPECT_EQ (c.currentTake.load(), 1) << "421 ms of voice";
}

TEST (VoiceCalibrationSteps, everyRoomFrameIsCapturedSoundAndOnlyAVoicedHoldFrameIsLater)
{
    VoiceCalibration c;
    c.begin();
    EXPECT_FALSE (c.hearing.load());

    // The room step listens to whatever the room makes, down to digital silence.
    auto still = silentFrame();
    still.level = 0.0f;
    for (const auto& frame : { silentFrame(), still })
    {
        // Cleared before each frame, so a true value can only come from the frame just processed.
        c.hearing.store (false);
        c.processFrame (frame, kRate, kHop);
        EXPECT_EQ (c.mode.load(), VoiceCalibration::kRoom);
        EXPECT_TRUE (c.hearing.load()) << "room level " << frame.level;
    }

    // With the two frames above this makes 1200 ms, which completes the room step.
    feed (c, silentFrame(), 1198);
    ASSERT_EQ (c.mode.load(), VoiceCalibration::kVoice);
    // The flag is still set from the room step; the first quiet frame of the voice step has to
    // clear it.
    feed (c, silentFrame(), 1);
    EXPECT_FALSE (c.hearing.load()) << "a quiet frame is no hold";
    feed (c, voicedFrame(), 1);
    EXPECT_TRUE (c.hearing.load());
}

TEST (VoiceCalibrationSteps, framesAreTimedAtTheAnalysisHop)
{
    // AVERAGING doubles the hop: the room's 1200 ms are then half as many frames.
    VoiceCalibration c;
    c.begin();
    // A hop of 256 at 44.1 kHz lasts 5.805 ms, so 206 frames make 1195.8 ms and the next one
    // 1201.6 ms. Timed with a hop of 128, the step would need 414 frames.
    for (int i = 0; i < 206; ++i)
        c.processFrame (silentFrame(), 44100.0, 256);
    EXPECT_EQ (c.mode.load(), VoiceCalibration::kRoom);
    c.processFrame (silentFrame(), 44100.0, 256);
    EXPECT_EQ (c.mode.load(), VoiceCalibration::kVoice);
}

TEST (VoiceCalibrationSteps, fourHoldsOfEachVowelFinishWithAMeasuredProfile)
{
    VoiceCalibration c;
    c.begin();
    feed (c, silentFrame(), 1200);
    for (int vowel = 0; vowel < 5; ++vowel)
        for (int hold = 0; hold < 4; ++hold)
        {
            // Each hold lasts 500 ms, over the 420 ms limit, and raises F1 by 1 Hz. For vowel 3
            // the four holds give 600, 601, 602 and 603 Hz, hence the spread of 3 checked below.
            // After four holds the calibration goes on to the next vowel by itself.
            feed (c, voicedFrame (300.0f + 100.0f * (float) vowel + (float) hold, 1000.0f + 200.0f * (float) vowel), 500);
            feed (c, silentFrame(), 130);
        }

    ASSERT_TRUE (c.finished.load());
    EXPECT_EQ (c.stepPrompt(), "Profile captured");
    EXPECT_TRUE (c.profile.hasAllVowels());
    EXPECT_EQ (c.profile.vowels[3].reps, 4);
    EXPECT_FLOAT_EQ (c.profile.vowels[3].f1Spread, 3.0f);
    EXPECT_NEAR (c.profile.loudPeakDb, -13.98f, 0.01f);
    // Called last, after the prompt and the profile have been read: it reports the finished run,
    // and the calibration no longer counts as running.
    EXPECT_TRUE (c.consumeFinished());
    EXPECT_FALSE (c.isRunning());
}
