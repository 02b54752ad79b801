// Parameter learn on the hosted instrument: a gesture binds at once, a parameter that moves by
// itself is ignored, a turned knob is taken once it moved far enough.
#include "HostingTestSupport.h"

#include <cmath>

using namespace HostingTestSupport;

namespace
{
    // These index the instrument's own parameter list, so they must follow its order. SetUp checks
    // the position of Wobble by name.
    constexpr int kCutoff = 0;
    constexpr int kResonance = 1;
    constexpr int kWobble = 2;
    constexpr int kTouch = 3;
}

class SynthHostLearnTest : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        host = std::make_unique<SynthHost>();
        LoadResult result;
        ASSERT_TRUE (loadAndWait (*host, pluginPath (kLearnVariant), result));
        ASSERT_TRUE (result.success) << result.message;
        instance = host->getPluginInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_EQ (instance->getParameters()[kWobble]->getName (128), "Wobble");
        // Loading is over: nudging the self-moving parameter sets it going.
        parameter (kWobble).setValue (0.5f);
    }

    void TearDown() override
    {
        host.reset();
        HostingTest::TearDown();
    }

    juce::AudioProcessorParameter& parameter (int index) { return *instance->getParameters()[index]; }

    /** Waits until the instrument's own wobble has moved since the last poll, then polls. */
    int pollAfterWobble (juce::String& name)
    {
        // A poll that saw no movement would give the calibration nothing to recognise the wobble
        // by, so the value must first move more than 0.001 away from where it stands now.
        const float before = parameter (kWobble).getValue();
        EXPECT_TRUE (runUntil ([&] { return std::abs (parameter (kWobble).getValue() - before) > 0.001f; }));
        return host->pollParameterLearn (name);
    }

    // Runs exactly the calibration's number of polls, with the wobble moving before each. The next
    // poll is the first that may take a turned knob.
    void calibrate()
    {
        juce::String name;
        for (int i = 0; i < SynthHost::kLearnCalibrationPolls; ++i)
            ASSERT_EQ (pollAfterWobble (name), -1);
    }

    std::unique_ptr<SynthHost> host;
    // Borrowed from the host, so it is good only while the instrument stays loaded. The test that
    // unloads first uses neither parameter() nor pollAfterWobble() afterwards.
    juce::AudioPluginInstance* instance = nullptr;
};

TEST_F (SynthHostLearnTest, aGestureDuringCalibrationBindsAtOnce)
{
    host->beginParameterLearn();
    juce::String name;
    // One poll leaves the learn inside its calibration, where a gesture must already be enough.
    ASSERT_EQ (host->pollParameterLearn (name), -1);

    parameter (kTouch).setValue (1.0f);   // the instrument reports a hand on its Cutoff knob
    EXPECT_EQ (host->pollParameterLearn (name), kCutoff);
    EXPECT_EQ (name, "Cutoff");
    EXPECT_FALSE (host->isLearning());
}

TEST_F (SynthHostLearnTest, aSelfMovingParameterIsIgnoredAndASlowlyTurnedKnobIsTaken)
{
    host->beginParameterLearn();
    calibrate();

    juce::String name;
    const float start = parameter (kResonance).getValue();
    parameter (kResonance).setValue (start + 0.015f);
    EXPECT_EQ (pollAfterWobble (name), -1);

    // This is another step of 0.015, the size that was just ignored. It is taken because the
    // distance counts from the starting value, now 0.03, and not from the previous poll.
    parameter (kResonance).setValue (start + 0.03f);
    EXPECT_EQ (pollAfterWobble (name), kResonance);
    EXPECT_EQ (name, "Resonance");
}

TEST_F (SynthHostLearnTest, aKnobTurnedOnlyDuringCalibrationIsNotTakenByThePolls)
{
    host->beginParameterLearn();
    juce::String name;
    ASSERT_EQ (pollAfterWobble (name), -1);
    parameter (kCutoff).setValue (0.9f);
    // Counts from 1 because one calibration poll was made before the knob moved.
    for (int i = 1; i < SynthHost::kLearnCalibrationPolls; ++i)
        ASSERT_EQ (pollAfterWobble (name), -1);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (pollAfterWobble (name), -1);
    EXPECT_EQ (host->finishParameterLearn (name), -1);
}

TEST_F (SynthHostLearnTest, theFinishPicksTheLargestMoveAndTiesGoToTheLowerIndex)
{
    // Both knobs start at 0.5. The moves are 0.4 and 0.4, a tie that goes to index 0, then 0.1
    // against 0.45, then none at all, which gives -1.
    struct Case { float cutoff, resonance; int expected; };
    for (const auto& c : { Case { 0.9f, 0.9f, kCutoff }, Case { 0.6f, 0.95f, kResonance }, Case { 0.5f, 0.5f, -1 } })
    {
        // The previous case left the knobs turned, so they go back before the learn begins and
        // takes its starting values.
        parameter (kCutoff).setValue (0.5f);
        parameter (kResonance).setValue (0.5f);
        host->beginParameterLearn();
        calibrate();   // marks the wobble, which the finish then leaves out

        parameter (kCutoff).setValue (c.cutoff);
        parameter (kResonance).setValue (c.resonance);
        juce::String name;
        // No poll comes between the turn and this call, so the choice is the finish's alone. It
        // also ends the learn when it finds nothing.
        EXPECT_EQ (host->finishParameterLearn (name), c.expected);
        EXPECT_FALSE (host->isLearning());
    }
}

TEST_F (SynthHostLearnTest, withoutAnInstrumentEveryPollAndTheFinishFindNothing)
{
    host->unloadPlugin();
    host->beginParameterLearn();
    juce::String name;
    // Two polls more than the calibration takes, so both phases are covered with no instrument
    // present.
    for (int i = 0; i < SynthHost::kLearnCalibrationPolls + 2; ++i)
        EXPECT_EQ (host->pollParameterLearn (name), -1);
    EXPECT_EQ (host->finishParameterLearn (name), -1);
    EXPECT_TRUE (name.isEmpty());
}
