// A state the host hands over that the restore refuses keeps the instance's project; the editor
// says so, with the reason, the next time it is on screen.
#include "EditorTestSupport.h"

#include "pianoroll/core/PianoRollEditor.h"

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

class RefusedHostStateToast : public EditorFixture {};

TEST_F (RefusedHostStateToast, theEditorOpenedAfterARefusedStateShowsWhyOnce)
{
    // Refused while no editor was open, as a host restores a project before its windows.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), foreign);
    processor->setStateInformation (foreign.getData(), (int) foreign.getSize());

    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    Access::tick (shell);
    EXPECT_EQ (roll.getToastTitle(), "The host's saved state was not loaded");
    EXPECT_EQ (roll.getToastMessage(), "Its document is <SomethingElse>, not a Glimmerode state. This instance kept its project.");

    roll.showToast ({}, {});
    Access::tick (shell);
    EXPECT_EQ (roll.getToastTitle(), "") << "told once";
}
