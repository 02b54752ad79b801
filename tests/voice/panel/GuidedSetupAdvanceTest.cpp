// Where the guided setup goes once a VOLUME take completes its section: the next unfinished
// section around the three, or none, with the "Setup complete" toast only during the walk-through.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/PanelTestSupport.h"

#include <cmath>

using namespace paneltest;

namespace
{
// Gives the tests below their own suite name; it adds nothing to PanelFixture.
class GuidedSetupAdvance : public PanelFixture
{
};

// Turns a level in dB into the amplitude pushStepLevel takes, 20 dB per factor of ten: -10 dB
// gives about 0.316.
float linear (float db)
{
    return std::pow (10.0f, db / 20.0f);
}
} // namespace

TEST_F (GuidedSetupAdvance, finishingVolumeOpensTheNextUnfinishedSectionOrNoneAndOnlyTheWalkThroughSaysSo)
{
    // In opens, -1 means that no section is left; what names the case in a failure message.
    const struct { const char* what; bool pitchDone, vowelsDone, walkThrough; int opens; bool completeToast; } cases[] = {
        { "pitch done, vowels not", true, false, true, CalibrationSection::vowels, false },
        { "neither done", false, false, true, CalibrationSection::pitch, false },
        { "all done during the walk-through", true, true, true, -1, true },
        { "all done without the walk-through", true, true, false, -1, false },
    };
    for (const auto& c : cases)
    {
        // The editor outlives a case, so the lines below reset the state the former case left:
        // profile, holds, walk-through flag and open section.
        if (editor == nullptr)
            openEditor();
        editor->currentVoiceProfile = VoiceProfile();
        auto& p = openPanel();
        editor->previewMonitor = true;
        // A disabled knob keeps the loud take from moving GAIN.
        p.gainKnob.setEnabled (false);
        editor->currentVoiceProfile.pitchLoNote = c.pitchDone ? 45.0f : 0.0f;
        editor->currentVoiceProfile.pitchHiNote = c.pitchDone ? 69.0f : 0.0f;
        p.holdDone.fill (c.vowelsDone);
        p.guidedSetupOpen = c.walkThrough;
        p.guidedSection = CalibrationSection::volume;
        // Blanks the toast, or the title from the third case would still stand in the fourth.
        editor->getPianoRoll()->showToast ("", "");

        const float levels[] = { -70.0f, -45.0f, -10.0f };
        for (int step = 0; step < 3; ++step)
        {
            // The first toggle starts the step and the second stops it; the third stop completes
            // VOLUME.
            p.toggleCalibrationStep (step);
            p.pushStepLevel (linear (levels[step]));
            p.toggleCalibrationStep (step);
        }

        EXPECT_EQ (p.guidedSection, c.opens) << c.what;
        EXPECT_EQ (editor->getPianoRoll()->getToastTitle() == "Setup complete", c.completeToast) << c.what;
        // With -1 the right side is false even for a walk-through.
        EXPECT_EQ (p.guidedSetupOpen, c.walkThrough && c.opens >= 0) << c.what << ": the walk-through ends when nothing is left";
        editor->closeVoiceSettingsWindow();
        pumpMessages (5);
    }
}
