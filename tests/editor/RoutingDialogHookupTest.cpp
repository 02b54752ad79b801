// The "MIDI Settings" dialog's hookup: it opens on the processor's routing settings, Apply carries
// the choices into the processor and the user settings (and schedules an MPE Configuration Message
// for a hosted synth when the output mode changed), and Close removes the dialog. The port switches refuse loops and explain failures in toasts.
#include "EditorTestSupport.h"

#include "hosting/HostingTestSupport.h"
#include "midiio/panels/RoutingDialog.h"
#include "pianoroll/core/PianoRollEditor.h"

using namespace editortest;

// The tests set the dialog's public fields or call its callbacks directly, then read the
// processor, the MIDI bridge, the user settings or the roll's toast to see what arrived. After
// onClose the editor no longer hands out the dialog, so a pointer fetched earlier must be fetched
// again after reopening.
class RoutingHookup : public EditorFixture {};

TEST_F (RoutingHookup, applyCarriesTheChoicesIntoTheProcessorAndTheClampedRangeIntoTheSettings)
{
    auto& shell = openEditor();
    // Stored before the dialog opens, because it is expected to take over the processor's values
    // as it is shown.
    processor->mpePitchBendRange.store (24);
    processor->midiOutputMode.store (1);
    shell.showRoutingDialog();
    auto* dialog = shell.getRoutingDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds(), shell.getLocalBounds());
    EXPECT_EQ (dialog->mpePitchBendRange, 24);
    EXPECT_EQ (dialog->midiOutputMode, 1);

    // These writes touch the dialog alone; onApply carries them on. 120 lies above the stored
    // setting's limit of 96, so the two destinations of the range can be told apart below.
    dialog->mpePitchBendRange = 120;
    dialog->mpeManagerBendRange = 7;
    dialog->mpeWheelEnabled = true;
    dialog->midiOutputMode = 0;
    dialog->monoBendRange = 5;
    dialog->midiOutputEnabled = false;
    dialog->onApply();

    EXPECT_EQ (processor->mpePitchBendRange.load(), 120) << "the entries limit the range, the processor takes it as it is";
    EXPECT_EQ (UserSettings::instance().pitchBendRange, 96);
    EXPECT_EQ (processor->mpeManagerBendRange.load(), 7);
    EXPECT_TRUE (processor->mpeWheelEnabled.load());
    EXPECT_EQ (processor->midiOutputMode.load(), 0);
    EXPECT_EQ (processor->monoBendRange.load(), 5);
    EXPECT_FALSE (processor->midiOutputEnabled.load());
    // The mode went from 1 to 0, which schedules a member count only where a synth is loaded.
    EXPECT_EQ (processor->getSynthHost().getPendingMpeMembers(), SynthHost::kNoPendingMpeMessage) << "no hosted synth";

    // The mute and the output rate act at once, without Apply. The mute callback takes no
    // argument, so the new state has to be in the field before it is called.
    dialog->dawInputMuted = true;
    dialog->onDawInputMuteChanged();
    EXPECT_TRUE (processor->midiInIgnoreHost.load());
    dialog->onOutputRateChanged (250);
    EXPECT_EQ (processor->getMidiBridgeOut().rate.load(), 250);

    dialog->onClose();
    EXPECT_EQ (shell.getRoutingDialog(), nullptr);
    dialog = nullptr;
    HostingTestSupport::drainMessages();
}

// The pending count can only be seen between Apply and the next processed block, because that
// block sends it and sets it back to the no-message value.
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
    // The MIDI buffer is empty, so anything sent during such a block comes from the host's own
    // schedule.
    const auto renderOneBlock = [&] { host.processBlock (buffer, none); };
    renderOneBlock();   // sends what the load scheduled
    // Without this starting point, a count left from loading could pass for the result of the
    // first Apply.
    ASSERT_EQ (host.getPendingMpeMembers(), SynthHost::kNoPendingMpeMessage);

    auto& shell = openEditor();
    const struct
    {
        // The order of the cases matters, since each starts from the mode the one before it left:
        // going to mode 1 schedules 0, going back to 0 schedules 15, and applying 0 again changes
        // nothing and schedules nothing.
        int mode, pending;
    } cases[] = { { 1, 0 }, { 0, 15 }, { 0, SynthHost::kNoPendingMpeMessage } };

    for (const auto& c : cases)
    {
        shell.showRoutingDialog();
        shell.getRoutingDialog()->midiOutputMode = c.mode;
        shell.getRoutingDialog()->onApply();
        EXPECT_EQ (host.getPendingMpeMembers(), c.pending) << c.mode;
        shell.getRoutingDialog()->onClose();
        // Sends the count just checked. If it were left pending, the third case would still read
        // the 15 of the second.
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
    // The title still being the earlier one is how the test sees that no new toast replaced it.
    EXPECT_EQ (roll.getToastTitle(), "Passthrough on - watch for loops") << "switching off says nothing";

    dialog->onOutputSelect ("Glimmerode No Such Port");
    EXPECT_EQ (roll.getToastTitle(), "Could not open Glimmerode No Such Port");
    EXPECT_EQ (roll.getToastMessage(), "Another program may hold that port. Free it and try again.");
    // A failed opening leaves the mark set and the port name empty, so the dialog does not show a
    // port that is not open.
    EXPECT_TRUE (dialog->outputFailed);
    EXPECT_TRUE (dialog->outputPortName.isEmpty());
    EXPECT_FALSE (bridge.isPortOpen());

    // The empty name stands for host only. There is no port to open, so this choice also clears
    // the mark of the failed attempt before it.
    dialog->onOutputSelect ({});
    EXPECT_FALSE (dialog->outputFailed) << "host only is always possible";
    EXPECT_FALSE (bridge.isPortOpen());

    dialog->onClose();
    HostingTestSupport::drainMessages();
}

namespace
{
// Drops what it is sent, which lets the bridge hold an open, named port without any MIDI device on
// the machine.
struct SilentSink final : public MidiBridgeOut::Sink
{
    void send (const juce::MidiMessage&) override {}
};
} // namespace

// Covers the loop check in both directions. Each refusal must leave the ports, lists and settings
// as they were and show only a toast.
TEST_F (RoutingHookup, theOutputPortIsRefusedAsAnInputAndAnEnabledInputAsTheOutput)
{
    auto& shell = openEditor();
    shell.showRoutingDialog();
    auto* dialog = shell.getRoutingDialog();
    ASSERT_NE (dialog, nullptr);
    auto& roll = *shell.getPianoRoll();
    auto& bridge = processor->getMidiBridgeOut();
    // The bridge takes ownership of the sink. The name given here is the one the input toggle
    // below collides with.
    bridge.openSink (std::make_unique<SilentSink>(), "Loop Port", false);

    dialog->onInputToggle ("Loop Port", true);
    EXPECT_EQ (roll.getToastTitle(), "That port is our MIDI OUTPUT");
    EXPECT_TRUE (processor->getMidiInputIds().isEmpty());
    EXPECT_TRUE (dialog->failedInputs.isEmpty()) << "a refusal is not a failure";
    EXPECT_FALSE (UserSettings::instance().midiInputsChosen) << "a refusal changes nothing";

    // The stand-alone application may have the port switched on through its device manager.
    processor->rememberMidiInputIds ({ "Keys" });
    // The check has to come before the current port is closed; otherwise a refused choice would
    // leave the musician with no output at all.
    dialog->onOutputSelect ("Keys");
    EXPECT_EQ (roll.getToastTitle(), "That port is already a MIDI INPUT");
    EXPECT_EQ (bridge.getDeviceName(), "Loop Port") << "the old output stays open";
    EXPECT_TRUE (bridge.isPortOpen());

    dialog->onOutputSelect ({});
    EXPECT_FALSE (bridge.isPortOpen()) << "the empty choice is never refused";
    EXPECT_EQ (dialog->outputPortName, "");
    dialog->onClose();
    HostingTestSupport::drainMessages();
}

TEST_F (RoutingHookup, anInputThatCannotBeOpenedIsMarkedFailedUntilItIsSwitchedOff)
{
    auto& shell = openEditor();
    shell.showRoutingDialog();
    auto* dialog = shell.getRoutingDialog();
    ASSERT_NE (dialog, nullptr);
    auto& roll = *shell.getPianoRoll();

    dialog->onInputToggle ("Glimmerode Absent Keys", true);
    EXPECT_EQ (roll.getToastTitle(), "Could not open Glimmerode Absent Keys");
    EXPECT_EQ (roll.getToastMessage(), "Another program holds that port - usually your DAW. Free it there, then enable it here again.");
    EXPECT_EQ (dialog->failedInputs, juce::StringArray ({ "Glimmerode Absent Keys" }));
    EXPECT_TRUE (dialog->enabledInputs.isEmpty());
    // A failed opening still counts as the user's own choice of inputs, unlike the refusal in the
    // test above, which leaves this flag unset.
    EXPECT_TRUE (UserSettings::instance().midiInputsChosen);

    // The second attempt fails as well, and the name must not be added to the list again.
    dialog->onInputToggle ("Glimmerode Absent Keys", true);
    EXPECT_EQ (dialog->failedInputs.size(), 1) << "marked once";
    // Switching off clears the mark although the port was never opened.
    dialog->onInputToggle ("Glimmerode Absent Keys", false);
    EXPECT_TRUE (dialog->failedInputs.isEmpty());
    dialog->onClose();
    HostingTestSupport::drainMessages();
}

// The bridge keeps a running total of echoes, and the dialog warns once the total passes what had
// been counted when it opened. Here 0 to 3 warns, reopening at 3 is quiet, 4 warns again, and
// reopening at 4 is quiet.
TEST_F (RoutingHookup, theRefreshMirrorsTheBridgeAndTheEchoWarningReturnsOnlyWithNewEchoes)
{
    auto& shell = openEditor();
    auto& bridge = processor->getMidiBridgeOut();
    bridge.rate.store (128);
    bridge.passthrough.store (true);
    processor->midiInIgnoreHost.store (true);

    shell.showRoutingDialog();
    auto* dialog = shell.getRoutingDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->outputRate, 128);
    EXPECT_TRUE (dialog->passthroughOn);
    EXPECT_TRUE (dialog->dawInputMuted);
    EXPECT_TRUE (dialog->showDawInputRow) << "inside a host";
    EXPECT_FALSE (dialog->echoDetected);
    // The two lists run in parallel, one time per input, which also holds on a machine without any
    // MIDI input.
    EXPECT_EQ (dialog->msSinceAnyMessage.size(), dialog->availableInputs.size());

    bridge.echoCount.store (3);
    dialog->onRefresh();
    EXPECT_TRUE (dialog->echoDetected);
    // The total is still 3 at this refresh, so a warning based only on the change since the last
    // refresh would vanish here.
    dialog->onRefresh();
    EXPECT_TRUE (dialog->echoDetected) << "latched while echoes were counted";

    shell.showRoutingDialog();
    EXPECT_EQ (shell.getRoutingDialog(), dialog) << "a second opening keeps the same dialog";

    dialog->onClose();
    HostingTestSupport::drainMessages();
    shell.showRoutingDialog();
    dialog = shell.getRoutingDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->echoDetected) << "the echoes counted before were seen: reopening does not warn again";

    // Another instance's echoes are counted by its own bridge and do not trip this one.
    GlimmerodeAudioProcessor other;
    // 9 is above the 3 already seen, so a counter shared between instances would set off the
    // warning.
    other.getMidiBridgeOut().echoCount.store (9);
    dialog->onRefresh();
    EXPECT_FALSE (dialog->echoDetected);

    bridge.echoCount.store (4);
    dialog->onRefresh();
    EXPECT_TRUE (dialog->echoDetected) << "a new echo warns";
    dialog->onClose();
    HostingTestSupport::drainMessages();

    shell.showRoutingDialog();
    EXPECT_FALSE (shell.getRoutingDialog()->echoDetected);
    shell.getRoutingDialog()->onClose();
    HostingTestSupport::drainMessages();
}
