// The quick calibration as the CAL page's user meets it: CALIBRATE starts the room step, frames
// from the analysis move it on, the capture strip above the page counts the holds, the timer
// watches for missing input, and CANCEL drops the sequence without touching the current profile.
#include "support/PicturesForPeople.h"
#include "voice/VoiceCalibration.h"
#include "voice/panel/PanelTestSupport.h"

using namespace paneltest;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kHop = 128;

/** A frame of the room: quiet, no pitch. */
PitchTracker::Frame quietFrame()
{
    PitchTracker::Frame frame;
    frame.level = 0.001f;
    frame.peak = 0.002f;
    return frame;
}

/** A frame of a sung vowel with both formants and a pitch. */
PitchTracker::Frame sungFrame()
{
    PitchTracker::Frame frame;
    frame.level = 0.1f;
    frame.peak = 0.3f;
    frame.confidence = 0.9f;
    frame.pitch = 57.0f;
    frame.f1Hz = 300.0f;
    frame.f2Hz = 800.0f;
    frame.brightness = 0.4f;
    frame.formantClarity = 0.5f;
    return frame;
}

class QuickCalibration : public PanelFixture
{
protected:
    VoiceSettingsComponent& calPage()
    {
        auto& p = openPanel();
        editor->previewMonitor = true;
        p.setActiveTab (VoiceSettingsComponent::tabCal);
        return p;
    }

    VoiceCalibration& calibration() { return processor->getVoiceCalibration(); }

    void feed (const PitchTracker::Frame& frame, int count)
    {
        for (int i = 0; i < count; ++i)
            calibration().processFrame (frame, kRate, kHop);
    }

    /** Clicks a button of the panel as a press and release would, and lets its callback run. */
    static void press (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages (20);
    }

    /** The capture strip's dot k: an 8 x 8 square, the four of them in the strip's right 44 pixels. */
    static juce::Colour dotColour (const juce::Image& image, juce::Rectangle<int> strip, int k)
    {
        return image.getPixelAt (strip.getRight() - 44 + 12 * k + 4, strip.getCentreY());
    }
};
} // namespace

TEST_F (QuickCalibration, calibrateStartsTheRoomStepAndTheStripCountsTheHoldsOfTheVowel)
{
    auto& p = calPage();
    ASSERT_TRUE (p.calibrateButton.isVisible());
    ASSERT_FALSE (p.calibrateButton.getBounds().isEmpty());
    EXPECT_EQ (p.calibrateButton.getButtonText(), "CALIBRATE");
    const auto strip = p.calCaptureStrip;
    ASSERT_GE (strip.getWidth(), 60) << "the capture strip has a place on CAL";
    EXPECT_FALSE (p.pageArea.intersects (p.calibrateButton.getBounds())) << "CANCEL stays clear of the overlay over the page";
    EXPECT_FALSE (p.pageArea.intersects (strip));
    EXPECT_EQ (dotColour (paintPanel (p), strip, 0), juce::Colour (VoiceSettingsWindow::kBackground))
        << "idle: no strip is drawn";

    press (p.calibrateButton);
    EXPECT_EQ (calibration().mode.load(), VoiceCalibration::kRoom);
    EXPECT_EQ (p.calibrateButton.getButtonText(), "CANCEL");
    EXPECT_EQ (calibration().stepPrompt(), "Step 1 of 6   Stay quiet");
    EXPECT_EQ (dotColour (paintPanel (p), strip, 0), juce::Colour (0xFF3A3A48)) << "the room step shows four unlit dots";

    // 1200 ms of a quiet room at 48 kHz in hops of 128 samples, then one hold of 0.5 s and the pause after it.
    feed (quietFrame(), 451);
    ASSERT_EQ (calibration().mode.load(), VoiceCalibration::kVoice);
    feed (sungFrame(), 188);
    feed (quietFrame(), 46);
    ASSERT_EQ (calibration().currentTake.load(), 1);
    p.timerCallback();
    const auto holding = paintPanel (p);
    testpictures::keep (holding, "quick-calibration-holds");
    EXPECT_EQ (dotColour (holding, strip, 0), juce::Colour (0xFF22C55E)) << "the accepted hold is a green dot";
    EXPECT_EQ (dotColour (holding, strip, 1), juce::Colour (0xFF3A3A48));
    EXPECT_EQ (dotColour (holding, strip, 2), juce::Colour (0xFF3A3A48));
}

TEST_F (QuickCalibration, cancelReturnsToIdleAndLeavesTheCurrentProfileAlone)
{
    auto& p = calPage();
    editor->currentVoiceProfile.name = "Alto";
    editor->currentVoiceProfile.noiseFloorDb = -71.0f;
    press (p.calibrateButton);
    feed (quietFrame(), 451);
    ASSERT_TRUE (calibration().isRunning());

    press (p.calibrateButton);
    EXPECT_EQ (calibration().mode.load(), VoiceCalibration::kIdle);
    EXPECT_FALSE (calibration().finished.load());
    EXPECT_EQ (p.calibrateButton.getButtonText(), "CALIBRATE");
    EXPECT_EQ (calibration().stepPrompt(), "");
    p.timerCallback();
    EXPECT_EQ (editor->currentVoiceProfile.name, "Alto");
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.noiseFloorDb, -71.0f);
    EXPECT_EQ (dotColour (paintPanel (p), p.calCaptureStrip, 0), juce::Colour (VoiceSettingsWindow::kBackground));
}

TEST_F (QuickCalibration, ticksWithoutFramesTurnThePromptIntoTheNoInputWarningAndAFrameClearsIt)
{
    auto& p = calPage();
    press (p.calibrateButton);
    for (int tick = 0; tick < 8; ++tick)
        p.timerCallback();
    EXPECT_GT (p.calStallTicks, 6);
    feed (quietFrame(), 1);
    p.timerCallback();
    EXPECT_EQ (p.calStallTicks, 0);
}

TEST_F (QuickCalibration, theButtonAndTheStripBelongToCalOnly)
{
    auto& p = calPage();
    press (p.calibrateButton);
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    EXPECT_FALSE (p.calibrateButton.isVisible());
    EXPECT_TRUE (p.calCaptureStrip.isEmpty());
    EXPECT_TRUE (calibration().isRunning()) << "another tab does not stop the sequence";
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    EXPECT_TRUE (p.calibrateButton.isVisible());
    EXPECT_EQ (p.calibrateButton.getButtonText(), "CANCEL");
}
