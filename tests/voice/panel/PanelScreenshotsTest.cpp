// Every tab of the voice settings panel painted as the window shows it; with
// GLIMMERODE_PANEL_PNG_DIR set the pictures are written there for a person to look at.
#include "PanelTestSupport.h"
#include "support/PicturesForPeople.h"

using namespace paneltest;

class PanelScreenshots : public PanelFixture {};

TEST_F (PanelScreenshots, everyTabPaintsItsPageInsideTheFrame)
{
    auto& panel = openPanel();
    editor->routeSlots = { 0, 1, 2, 5, 8 };

    const auto shoot = [&] (const juce::String& name)
    {
        pumpMessages (30);   // the height request of the new page
        const auto image = paintPanel (panel);
        ASSERT_EQ (image.getWidth(), panel.getWidth());
        ASSERT_EQ (image.getHeight(), panel.fittedHeight) << name;
        // The page frame is drawn: its top edge carries the accent outline.
        EXPECT_NE (image.getPixelAt (panel.pageArea.getCentreX(), panel.pageArea.getY()),
                   juce::Colour (VoiceSettingsWindow::kBackground)) << name;

        testpictures::keep (image, "tab-" + name);
    };

    const char* const names[] = { "cal", "input", "track", "tune", "routes", "trig", "out" };
    for (int tab = 0; tab < VoiceSettingsComponent::numTabs; ++tab)
    {
        panel.setActiveTab (tab);
        shoot (names[tab]);
    }

    panel.setActiveTab (VoiceSettingsComponent::tabTrig);
    panel.triggersActiveToggle.setToggleState (true, juce::sendNotificationSync);
    shoot ("trig-on");

    panel.setActiveTab (VoiceSettingsComponent::tabTune);
    panel.keyDetect.resultCount = 3;
    panel.keyDetect.results = { VoiceSettingsComponent::KeyCandidate { 0.894, 0, 2 }, VoiceSettingsComponent::KeyCandidate { 0.76, 4, 3 },
                                VoiceSettingsComponent::KeyCandidate { 0.646, 7, 2 } };
    shoot ("tune-keys");
}

TEST_F (PanelScreenshots, theInputAndRoutesPagesAtOneAndAHalfTimesTheSize)
{
    UserSettings::instance().uiScale = 150;
    auto& panel = openPanel();
    editor->routeSlots = { 0, 1, 4 };

    for (const auto& [tab, name] : { std::pair<int, const char*> { VoiceSettingsComponent::tabInput, "input-150" },
                                     std::pair<int, const char*> { VoiceSettingsComponent::tabRoutes, "routes-150" } })
    {
        panel.setActiveTab (tab);
        pumpMessages (30);
        EXPECT_EQ (panel.getWidth(), 720);
        const auto image = paintPanel (panel);
        testpictures::keep (image, juce::String ("tab-") + name);
    }
}
