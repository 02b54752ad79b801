// Every tab of the voice settings panel painted as the window shows it; the pictures are written
// to the temporary folder ("glimmerode-voice-panel") for a person to look at.
#include "PanelTestSupport.h"

using namespace paneltest;

class PanelScreenshots : public PanelFixture {};

TEST_F (PanelScreenshots, everyTabPaintsItsPageInsideTheFrame)
{
    auto& panel = openPanel();
    editor->routeSlots = { 0, 1, 2, 5, 8 };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode-voice-panel");
    folder.createDirectory();

    const char* const names[] = { "cal", "input", "track", "tune", "routes", "trig", "out" };
    for (int tab = 0; tab < VoiceSettingsComponent::numTabs; ++tab)
    {
        panel.setActiveTab (tab);
        pumpMessages (30);   // the height request of the new page
        const auto image = paintPanel (panel);
        ASSERT_EQ (image.getWidth(), panel.getWidth());

        juce::File file = folder.getChildFile (juce::String ("tab-") + names[tab] + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
}
