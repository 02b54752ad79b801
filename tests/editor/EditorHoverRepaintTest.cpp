// The editor's own painted cards and pop-ups light the control under the pointer after the
// pointer's moves: each is shown through a buffered screen, which redraws only what was asked.
#include "EditorTestSupport.h"

#include "editor/MetronomeVolumePopup.h"
#include "support/BufferedScreen.h"

using namespace editortest;
using glimmerode::testing::BufferedScreen;

class EditorHover : public EditorFixture {};

TEST_F (EditorHover, theMetronomePopupsClickAndToneLightUnderThePointerAndGoOutAfterIt)
{
    MetronomeVolumePopup popup;
    popup.setBounds (10, 10, 180, 96);
    BufferedScreen screen (popup, 240, 140);
    const auto tone = popup.segmentBounds[1];
    ASSERT_FALSE (tone.isEmpty());

    // The baseline is taken with the pointer inside the popup but off TONE, so the later rise
    // comes from the segment itself and not from the pointer entering the popup.
    BufferedScreen::movePointer (popup, popup.getSliderBounds().getCentre());
    const float idle = screen.brightnessIn (tone);
    BufferedScreen::movePointer (popup, tone.getCentre());
    EXPECT_GT (screen.brightnessIn (tone), idle + 0.005f) << "TONE lights under the pointer";
    BufferedScreen::pointerLeaves (popup);
    // The screen keeps old pixels until a redraw is asked for, so a missing repaint on leaving
    // would show as a brightness still above idle.
    EXPECT_NEAR (screen.brightnessIn (tone), idle, 0.001f) << "and goes out once the pointer left";
}

TEST_F (EditorHover, theSynthNoticesGotItLightsUnderThePointerAndGoesOutAfterIt)
{
    // The settings that bring up the notice are in place before the editor opens.
    processor->useBuiltInSynth = false;
    processor->useSamplerMode = false;
    UserSettings::instance().showSynthQuickStart = true;
    auto& shell = openEditor();
    shell.setActiveTab (GlimmerodeAudioProcessorEditor::Tab::synthView);
    ASSERT_TRUE (shell.isMpeNoticeVisible());
    auto* overlay = shell.getNoticeOverlay();
    ASSERT_NE (overlay, nullptr);
    BufferedScreen screen (shell, shell.getWidth(), shell.getHeight());
    // The rectangle serves both as an area of the shell's picture and as a target inside the
    // overlay, which works while the overlay starts at the shell's top left corner.
    const auto gotIt = shell.getNoticeGotItBounds();

    BufferedScreen::movePointer (*overlay, { 5.0f, 5.0f });
    const float idle = screen.brightnessIn (gotIt);
    BufferedScreen::movePointer (*overlay, gotIt.getCentre());
    EXPECT_GT (screen.brightnessIn (gotIt), idle + 0.005f) << "\"Got it\" lights under the pointer";
    BufferedScreen::movePointer (*overlay, { 5.0f, 5.0f });
    EXPECT_NEAR (screen.brightnessIn (gotIt), idle, 0.001f) << "and goes out when the pointer leaves it";
}
