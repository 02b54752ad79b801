// The panel timer's watches on a real panel: a foreign writer on the voice bus (a real POSIX
// shared-memory area of this test's own) reclaimed once it has been still for 2 s, the clip hint's
// advice, and the input caption.
#include "voice/panel/PanelTestSupport.h"
#include "voice/panel/VoicePanelWatches.h"

#include "processor/VoiceBus.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceCalibration.h"

#include <atomic>
#include <thread>

using namespace paneltest;

namespace
{
class PanelTimerWatch : public PanelFixture {};

std::atomic<std::uint32_t>& magicOf (const VoiceBus& bus)
{
    return *reinterpret_cast<std::atomic<std::uint32_t>*> (bus.getView() + VoiceBus::kMagicOffset);
}
std::atomic<std::int64_t>& heartbeatOf (const VoiceBus& bus)
{
    return *reinterpret_cast<std::atomic<std::int64_t>*> (bus.getView() + VoiceBus::kWriterActivityOffset);
}
} // namespace

TEST_F (PanelTimerWatch, aForeignWriterThatFallsSilentForTwoSecondsGivesTheBusBack)
{
    constexpr std::uint32_t kForeignMagic = 0x31424F46;   // another format's header
    VoiceBus foreign;
    const int index = (processor->getVoiceBus().getSelectedIndex() + 3) % VoiceBus::kNumBuses;
    ASSERT_TRUE (foreign.open (index));
    magicOf (foreign).store (kForeignMagic);
    heartbeatOf (foreign).store (5);

    processor->setVoiceBusIndex (index);   // the reader opens the bus and finds the foreign header
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (processor->getVoiceBus().isDisabled());
    auto& p = openPanel();

    p.timerCallback();
    EXPECT_TRUE (p.watches->busForeign);
    heartbeatOf (foreign).store (6);   // the foreign writer is still alive
    std::this_thread::sleep_for (std::chrono::milliseconds (1200));
    p.timerCallback();
    std::this_thread::sleep_for (std::chrono::milliseconds (1200));
    p.timerCallback();
    EXPECT_TRUE (p.watches->busForeign) << "still within 2 s of its last sign of life";
    EXPECT_EQ (magicOf (foreign).load(), kForeignMagic);

    std::this_thread::sleep_for (std::chrono::milliseconds (900));
    p.timerCallback();
    EXPECT_FALSE (p.watches->busForeign);
    EXPECT_EQ (magicOf (foreign).load(), VoiceBus::kMagic) << "the mapping reads SVB2 again";
    EXPECT_EQ (heartbeatOf (foreign).load(), 0) << "and the rest of it is zero";
    EXPECT_FALSE (processor->getVoiceBus().isDisabled()) << "the watch gives the bus back to this processor's reader";
    p.timerCallback();
    EXPECT_FALSE (p.watches->busForeign);

    // The next audio block reads the bus again.
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    processor->processBlock (audio, midi);
    EXPECT_FALSE (processor->getVoiceBus().isDisabled());
    p.timerCallback();
    EXPECT_FALSE (p.watches->busForeign);
}

TEST_F (PanelTimerWatch, aClipAdvisesByHowFarTheGainCanGo)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    auto& rec = processor->getRecorder();
    struct Case { bool autoGain; double gain; const char* text; float cut; };
    const Case cases[] = {
        { false, 0.0, "Clipping - lower Gain by about 6 dB", 6.0f },
        { false, 3.0, "Clipping - lower Gain by about 6 dB", 6.0f },
        { false, -12.0, "Clipping before Glimmerode - turn your interface's input down about 6 dB", 0.0f },
        { true, 0.0, "Clipping - Auto-Gain is driving it. Turn Auto-Gain off to set the level by hand.", 0.0f },
    };
    for (const auto& c : cases)
    {
        rec.autoGain = c.autoGain;
        p.gainKnob.setValue (c.gain, juce::dontSendNotification);
        rec.peakHold = 1.0f;
        p.timerCallback();
        EXPECT_EQ (p.inputAdviceLabel.getText(), c.text);
        EXPECT_FLOAT_EQ (p.recommendedGainCutDb, c.cut) << c.text;
        EXPECT_EQ (p.gainWarningLevel, 90);
        EXPECT_TRUE (p.inputAdviceLabel.isVisible());
    }
    rec.autoGain = false;

    // A held peak of -0.4 dB needs 5.6 dB of cut, which the advice rounds to 6 (not 5).
    p.gainKnob.setValue (0.0, juce::dontSendNotification);
    rec.peakHold = juce::Decibels::decibelsToGain (-0.4f);
    for (int t = 0; t < 60; ++t)
        p.timerCallback();
    EXPECT_NEAR (p.recommendedGainCutDb, 5.6f, 0.01f);
    EXPECT_EQ (p.inputAdviceLabel.getText(), "Clipping - lower Gain by about 6 dB");

    // Quiet again: the hint stays while the held peak falls and for 90 ticks after its last refresh.
    rec.peakHold = 0.01f;
    int ticks = 0;
    while (p.gainWarningLevel > 0 && ticks < 1000)
    {
        p.timerCallback();
        ++ticks;
    }
    EXPECT_GT (ticks, 90 + 45);
    EXPECT_LT (ticks, 400);
    EXPECT_FALSE (p.inputAdviceLabel.isVisible());
}

TEST_F (PanelTimerWatch, theInputCaptionSaysWhereTheVoiceComesFrom)
{
    auto& p = openPanel();
    p.timerCallback();
    if (editor->isRunningAsPlugin())
    {
        EXPECT_EQ (p.inputDeviceButton.getButtonText(), "No audio - add Glimmerode FX on bus " + voiceBusLetter (processor->getVoiceBus().getSelectedIndex()));
    }
    else
    {
        EXPECT_EQ (p.inputDeviceButton.getButtonText(), "No mic detected - click to select");
    }
    EXPECT_EQ (p.inputDeviceButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffef4444));
}

TEST_F (PanelTimerWatch, theGuidedSetupStopsAskingForBusAudioOnceAWriterIsHeard)
{
    processor->prepareToPlay (48000.0, 256);
    auto& p = openPanel();
    if (! editor->isRunningAsPlugin())
        GTEST_SKIP() << "the bus notice is the plug-in's";
    const auto& bus = processor->getVoiceBus();
    ASSERT_NE (bus.getView(), nullptr);
    p.timerCallback();
    EXPECT_TRUE (p.calibrationInputNotice().text.startsWith ("No audio yet - put Glimmerode FX on your mic track and set it to bus "));

    heartbeatOf (bus).store (heartbeatOf (bus).load() + 1);   // a writer sends a block
    p.timerCallback();
    EXPECT_EQ (p.calibrationInputNotice().text, "");
}

TEST_F (PanelTimerWatch, withAutoGainOnTheGainKnobFollowsTheGainTheRecorderApplies)
{
    auto& p = openPanel();
    auto& rec = processor->getRecorder();
    p.gainKnob.setValue (3.0, juce::dontSendNotification);
    rec.autoGainDb.store (7.5f);
    p.timerCallback();
    EXPECT_DOUBLE_EQ (p.gainKnob.getValue(), 3.0) << "Auto-Gain off: the knob is the user's";

    rec.autoGain.store (true);
    p.timerCallback();
    EXPECT_NEAR (p.gainKnob.getValue(), 7.5, 0.05);
    rec.autoGainDb.store (-4.0f);
    p.timerCallback();
    EXPECT_NEAR (p.gainKnob.getValue(), -4.0, 0.05);
    EXPECT_FLOAT_EQ (rec.inputGainDb.load(), 0.0f) << "following the applied gain writes no manual gain";
}

// The tick applies a finished calibration before the range knobs follow the engine, so the
// measured range shows on LOW and HIGH in the very tick that takes the result.
TEST_F (PanelTimerWatch, aFinishedCalibrationsRangeShowsOnTheRangeKnobsInTheSameTick)
{
    auto& p = openPanel();
    auto& calibration = processor->getVoiceCalibration();
    calibration.profile.pitchLoNote = 45.0f;
    calibration.profile.pitchHiNote = 79.0f;
    calibration.mode.store (VoiceCalibration::kDone);
    calibration.finished.store (true);

    p.timerCallback();
    EXPECT_FALSE (calibration.finished.load()) << "the result is taken";
    EXPECT_DOUBLE_EQ (p.lowKnob.getValue(), 45.0);
    EXPECT_DOUBLE_EQ (p.highKnob.getValue(), 79.0);
}
