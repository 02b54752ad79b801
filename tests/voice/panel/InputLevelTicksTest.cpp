// The input level as the panel's timer reads it from a recorder fed block by block, one tick's
// worth of audio before each tick: the clip hint after one clipped block, the loud step of the
// guided setup and the VOLUME section's gate rules.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/panel/PanelTestSupport.h"
#include "voice/panel/VoicePanelWatches.h"

#include <cmath>

using namespace paneltest;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kTickSamples = 1600;   // 33 ms of input between two ticks

float linear (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

class InputLevelTicks : public PanelFixture
{
protected:
    VoiceSettingsComponent& fedPanel()
    {
        auto& p = openPanel();
        editor->previewMonitor = true;   // voice input counts as on: the guided setup arms nothing
        editor->gateSame = false;
        editor->anchorQuiet = false;
        auto& rec = processor->getRecorder();
        rec.autoGain = false;
        rec.inputGainDb = 0.0f;
        rec.hpfHz = 0.0f;   // the sine reaches the meter as it is
        if (! rec.isRunning())
        {
            EXPECT_TRUE (rec.prepare (kRate, false));
        }
        return p;
    }

    /** One tick's worth of a 440 Hz sine at the amplitude (0 = silence), handed over as a host does. */
    void feed (float amplitude)
    {
        std::vector<float> block (kTickSamples);
        for (auto& x : block)
            x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (sample++) / kRate);
        const float* channels[] = { block.data() };
        processor->getRecorder().pushHostInput (channels, 1, kTickSamples);
    }

    std::int64_t sample = 0;
};
} // namespace

TEST_F (InputLevelTicks, aSingleClippedBlockKeepsTheHintFiftyNineMoreTicksAndHidesItNinetyTicksAfterTheLastRefresh)
{
    auto& p = fedPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    p.gainKnob.setValue (0.0, juce::dontSendNotification);

    feed (1.0f);
    p.timerCallback();
    ASSERT_EQ (p.gainWarningLevel, 90) << "the clipped tick shows the hint";
    ASSERT_EQ (p.watches->clipTicks, 60);

    int refreshed = 0, hiddenAfter = -1;
    for (int tick = 1; tick <= 400 && hiddenAfter < 0; ++tick)
    {
        feed (0.0f);
        p.timerCallback();
        if (p.gainWarningLevel == 90)
            refreshed = tick;
        if (p.gainWarningLevel == 0)
            hiddenAfter = tick;
    }
    EXPECT_EQ (refreshed, 59) << "refreshed while the clip ticks count down";
    EXPECT_EQ (hiddenAfter, 59 + 90) << "hidden 90 ticks after the last refresh";
    EXPECT_FALSE (p.fixGainButton.isVisible());
}

TEST_F (InputLevelTicks, theLoudStepRecordsTheInputsPeakEveryTickSilenceIncluded)
{
    auto& p = fedPanel();
    p.gainKnob.setEnabled (false);
    p.guidedSection = CalibrationSection::volume;
    p.toggleCalibrationStep (2);
    ASSERT_EQ (p.guidedTakeStep, 2);

    // 200 ticks: a sine at -20 dBFS for 100 ticks, then one at -10 dBFS for 90, then 10 silent ones.
    for (int t = 0; t < 200; ++t)
    {
        feed (t < 100 ? linear (-20.0f) : t < 190 ? linear (-10.0f) : 0.0f);
        p.timerCallback();
    }
    ASSERT_EQ (p.calStepLevelCount[CalibrationSection::volume][2], 110) << "the last 110 ticks are kept";
    EXPECT_NEAR (p.calStepLevels[CalibrationSection::volume][2][0], linear (-20.0f), 0.002f) << "the oldest kept tick is the 91st";
    EXPECT_LT (p.calStepLevels[CalibrationSection::volume][2][109], linear (-10.0f)) << "silence decays the level";
    EXPECT_NEAR (p.stepLevelDb (CalibrationSection::volume, 2), -10.0f, 0.05f) << "the loud level is the highest peak";
    p.toggleCalibrationStep (2);
    EXPECT_EQ (p.calStepLabel[CalibrationSection::volume][2], "loud -10.0 dB");
}

TEST_F (InputLevelTicks, theVolumeSectionsGateRulesAndGainTarget)
{
    const struct
    {
        const char* what;
        float room, quiet, loud;
        bool gainEnabled;
        double gainBefore;
        float on, off, bottom, gainAfter;
    } cases[] = {
        // Quiet - 8 = -53 lies below room + 10 = -40: the gate sits half way, -47.5.
        { "quiet near the room", -50.0f, -45.0f, -6.0f, false, 0.0, -47.5f, -49.5f, -48.0f, 999.0f },
        // 0.3 dB from the target: the knob stays.
        { "loud at -6.3 dB", -70.0f, -40.0f, -6.3f, true, 0.0, -48.0f, -54.0f, -43.0f, 0.0f },
        // +54 dB is clamped to +48 and the three levels rise by 48 before the gates: room -37,
        // quiet -27, loud -12; on = (-27 - 37) / 2 = -32 (quiet - 8 lies below room + 10); the room
        // take's own peak (-85) stays as recorded, so off = room + 4 = -33, capped at on - 2 = -34.
        { "loud at -60 dB", -85.0f, -75.0f, -60.0f, true, 0.0, -32.0f, -34.0f, -30.0f, 48.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = fedPanel();
        p.gainKnob.setEnabled (c.gainEnabled);
        p.gainKnob.setValue (c.gainBefore, juce::dontSendNotification);
        p.guidedSection = CalibrationSection::volume;
        const float levels[] = { c.room, c.quiet, c.loud };
        for (int step = 0; step < 3; ++step)
        {
            p.toggleCalibrationStep (step);
            p.pushStepLevel (linear (levels[step]));
            p.toggleCalibrationStep (step);
        }
        const auto& profile = editor->currentVoiceProfile;
        EXPECT_NEAR (profile.gateOnDb, c.on, 0.01f) << c.what;
        EXPECT_NEAR (profile.gateOffDb, c.off, 0.01f) << c.what;
        EXPECT_NEAR (profile.loudFloorDb, c.bottom, 0.01f) << c.what;
        EXPECT_NEAR (profile.inputGainDb, c.gainAfter, 0.01f) << c.what;
        editor->currentVoiceProfile = VoiceProfile();
        p.resetCalibration();
    }
}
