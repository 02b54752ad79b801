// The "MIDI Settings" card's hookup: it opens on the processor's routing settings, Apply carries
// the choices into the processor and the user settings (and schedules an MPE Configuration Message
// for a hosted synth when the output mode changed), and Close removes the card.
#include "EditorTestSupport.h"

#include "hosting/HostingTestSupport.h"

using namespace editortest;

class RoutingHookup : public EditorFixture {};

TEST_F (RoutingHookup, applyCarriesTheChoicesIntoTheProcessorAndTheClampedRangeIntoTheSettings)
{
    auto& shell = openEditor();
    processor->mpePitchBendRange.store (24);
    processor->midiOutputMode.store (1);
    shell.showRoutingDialog();
    auto* dialog = shell.getRoutingDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds(), shell.getLocalBounds());
    EXPECT_EQ (dialog->mpeBendRange, 24);
    EXPECT_EQ (dialog->outputMode, 1);

    dialog->mpeBendRange = 120;
    dialog->globalWheelRange = 7;
    dialog->globalWheelEnabled = true;
    dialog->outputMode = 0;
    dialog->pitchWheelRange = 5;
    dialog->midiOutputEnabled = false;
    dialog->onApply();

    EXPECT_EQ (processor->mpePitchBendRange.load(), 120) << "the entries limit the range, the processor takes it as it is";
    EXPECT_EQ (UserSettings::instance().pitchBendRange, 96);
    EXPECT_EQ (processor->mpeManagerBendRange.load(), 7);
    EXPECT_TRUE (processor->mpeWheelEnabled.load());
    EXPECT_EQ (processor->midiOutputMode.load(), 0);
    EXPECT_EQ (processor->monoBendRange.load(), 5);
    EXPECT_FALSE (processor->midiOutputEnabled.load());
    EXPECT_EQ (processor->getSynthHost().getPendingMpeMembers(), SynthHost::kNoPendingMpeMessage) << "no hosted synth";

    dialog->onIgnoreDawNotesChanged (true);
    EXPECT_TRUE (processor->midiInIgnoreHost.load());
    dialog->onOutputRateChanged (250);
    EXPECT_EQ (processor->getMidiBridgeOut().rate.load(), 250);

    dialog->onClosed();
    EXPECT_EQ (shell.getRoutingDialog(), nullptr);
    dialog = nullptr;
    HostingTestSupport::drainMessages();
}

TEST_F (RoutingHookup, switchingTheOutputModeSchedulesTheMemberCountForTheHostedSynth)
{
    using namespace HostingTestSupport;
    auto& host = processor->getSynthHost();
    // Prepared first: the post-load mute is measured at the rate the host had when it loaded.
    processor->prepareToPlay (kSampleRate, kBlockSize);
    LoadResult loaded;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kSineVariant), loaded));
    ASSERT_TRUE (loaded.success) << loaded.message;
    renderThroughMute (host);

    juce::AudioBuffer<float> buffer (2, kBlockSize);
    const juce::MidiBuffer none;
    const auto renderOneBlock = [&] { host.processBlock (buffer, none); };
    renderOneBlock();   // sends what the load scheduled
    ASSERT_EQ (host.getPendingMpeMembers(), SynthHost::kNoPendingMpeMessage);

    auto& shell = openEditor();
    const struct
    {
        int mode, pending;
    } cases[] = { { 1, 0 }, { 0, 15 }, { 0, SynthHost::kNoPendingMpeMessage } };

    for (const auto& c : cases)
    {
        shell.showRoutingDialog();
        shell.getRoutingDialog()->outputMode = c.mode;
        shell.getRoutingDialog()->onApply();
        EXPECT_EQ (host.getPendingMpeMembers(), c.pending) << c.mode;
        shell.getRoutingDialog()->onClosed();
        renderOneBlock();
    }

    editor.reset();
    processor->releaseResources();
    drainMessages();
}

TEST_F (RoutingHookup, theOutputChoiceAndPassthroughReachTheBridgeAndExplainThemselvesInToasts)
{
    auto& shell = openEditor();
    shell.showRoutingDialog();
    auto* dialog = shell.getRoutingDialog();
    ASSERT_NE (dialog, nullptr);
    auto& roll = *shell.getPianoRoll();
    auto& bridge = processor->getMidiBridgeOut();

    dialog->onPassthroughChanged (true);
    EXPECT_TRUE (bridge.passthrough.load());
    EXPECT_EQ (roll.getToastTitle(), "Passthrough on - watch for loops");
    dialog->onPassthroughChanged (false);
    EXPECT_FALSE (bridge.passthrough.load());
    EXPECT_EQ (roll.getToastTitle(), "Passthrough on - watch for loops") << "switching off says nothing";

    dialog->onOutputPortChosen ("Glimmerode No Such Port");
    EXPECT_EQ (roll.getToastTitle(), "Could not open Glimmerode No Such Port");
    EXPECT_EQ (roll.getToastMessage(), "Another program may hold that port. Free it and try again.");
    EXPECT_TRUE (dialog->outputFailed);
    EXPECT_TRUE (dialog->outputPortName.isEmpty());
    EXPECT_FALSE (bridge.isPortOpen());

    dialog->onOutputPortChosen ({});
    EXPECT_FALSE (dialog->outputFailed) << "host only is always possible";
    EXPECT_FALSE (bridge.isPortOpen());

    dialog->onClosed();
    HostingTestSupport::drainMessages();
}
