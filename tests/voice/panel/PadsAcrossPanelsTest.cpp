// The TRIG page's pads outlive the panel that shows them: saving a voice preset rebuilds the panel,
// and closing the window deletes it, yet the taught pads and the open kit are still there in the
// next panel, as they still are in the engine's kit.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/PanelTestSupport.h"
#include "voice/profiles/VoiceProfileFiles.h"

using namespace paneltest;

namespace
{
class PadsAcrossPanels : public PanelFixture
{
};
} // namespace

TEST_F (PadsAcrossPanels, aRebuiltOrReopenedPanelShowsThePadsItsPredecessorHeld)
{
    const struct { const char* what; bool reopen; } cases[] = { { "a saved preset rebuilds the panel", false },
                                                                { "the window is closed and opened again", true } };
    for (const auto& c : cases)
    {
        auto* p = &openTrigTab();
        click (*p, p->padCellBounds[(size_t) p->pads.size()].getCentre().toFloat());
        ASSERT_GE (p->pads.size(), 2u) << c.what;
        const auto count = p->pads.size();
        p->padNameEditor.setText ("Snap", true);
        pumpMessages (5);    // the editor reports a text change on the message loop
        p->pads.back().takeCount = 3;
        p->pads.back().tmplN = 3;
        const auto kit = voiceProfilesFolder().getChildFile ("Kits").getChildFile ("Mine.glkit");
        kit.getParentDirectory().createDirectory();
        p->kitFile = kit;
        ASSERT_TRUE (kit.replaceWithText ("<GLKit/>"));

        if (c.reopen)
        {
            editor->closeVoiceSettingsWindow();
            pumpMessages (5);
            editor->showVoiceSettingsDialog();
        }
        else
        {
            ASSERT_TRUE (editor->saveVoicePreset (voicePresetsFolder().getChildFile ("Keep.gvp")));
            editor->rebuildVoiceSettingsPanel();
        }
        p = editor->getVoiceSettingsWindow()->getPanel();
        ASSERT_NE (p, nullptr);
        ASSERT_EQ (p->pads.size(), count) << c.what;
        EXPECT_EQ (p->pads.back().name, "Snap") << c.what;
        EXPECT_EQ (p->pads.back().takeCount, 3) << c.what;
        EXPECT_EQ (p->kitNameLabel.getText(), "Mine") << c.what;
        editor->closeVoiceSettingsWindow();
        pumpMessages (5);
    }
}
