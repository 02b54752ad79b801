// Editor window: the "MIDI Settings" dialog's hookup. The dialog shows a copy that the refresh
// reads from the processor, the bridge and the system's ports ten times a second; its callbacks
// carry each change into the processor at once. The routing operations behind the port switches
// guard against MIDI loops and explain every refusal or failure in a roll toast.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/StandaloneWrapper.h"
#include "midiio/panels/RoutingDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/PlatformClock.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/MidiInputDeviceTable.h"
#include "settings/UserSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Creates the routing dialog, fills it from the processor and carries its changes back.
// showRoutingDialog wires the callbacks, refreshes the port lists and loads the output options.
// After that, refreshRoutingDialogPorts keeps only ports, bridge state and activity times current,
// while the output options wait in the dialog until applyRoutingDialog stores them. Values shared
// with the processor and the bridge are atomics, read with acquire and written with release.
// Closing releases the dialog, so the methods that reach for it test for null first.
constexpr auto acquire = std::memory_order_acquire;
constexpr auto release = std::memory_order_release;
constexpr int kMinBendRange = 1, kMaxBendRange = 96;
constexpr int kMpeMemberChannels = 15;
constexpr int kPitchWheelMode = 1;

juce::StringArray systemPortNames (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& device : devices)
        names.add (device.name);
    return names;
}

/** Milliseconds since a stamped time, -1 when the port never sent such a message. */
int millisSince (std::uint32_t stampMs, std::uint32_t nowMs)
{
    // Zero is reserved for "never". The subtraction is unsigned, so it survives the counter's
    // wrap: a stamp of 0xFFFFFFF0 read at 0x10 gives 32 ms.
    return stampMs == 0 ? -1 : (int) (nowMs - stampMs);
}
} // namespace

void GlimmerodeAudioProcessorEditor::showRoutingDialog()
{
    // closeRoutingDialog brings this window back, but only if the synth tab is the active one by
    // then.
    hostedPluginPage.hidePluginWindow();

    if (routingDialog == nullptr)
    {
        routingDialog = std::make_unique<RoutingDialog>();
        auto& dialog = *routingDialog;
        juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
        // Wraps a callback body so that it runs only while the editor exists. The safe pointer and
        // the body are captured by value because the returned function outlives this block;
        // capturing them by reference would leave the dialog with dangling references.
        const auto withEditor = [safe] (auto body)
        {
            return [safe, body] (auto... args)
            {
                if (safe != nullptr)
                    body (*safe, args...);
            };
        };

        dialog.onInputToggle = withEditor ([] (auto& e, const juce::String& name, bool on) { e.toggleMidiInputPort (name, on); });
        dialog.onOutputSelect = withEditor ([] (auto& e, const juce::String& name) { e.selectMidiOutputPort (name); });
        dialog.onPassthroughChanged = withEditor ([] (auto& e, bool on) { e.setMidiPassthrough (on); });
        dialog.onOutputRateChanged = withEditor ([] (auto& e, int rate) { e.setMidiOutputRate (rate); });
        dialog.onDawInputMuteChanged = withEditor ([] (auto& e) { e.applyDawInputMute(); });
        dialog.onApply = withEditor ([] (auto& e) { e.applyRoutingDialog(); });
        dialog.onClose = withEditor ([] (auto& e) { e.closeRoutingDialog(); });
        dialog.startRefreshing();
    }

    // Called directly so the lists are filled before the dialog is made visible, without waiting
    // for its first refresh.
    refreshRoutingDialogPorts();
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    routingDialog->onRefresh = [safe]
    {
        if (safe != nullptr)
            safe->refreshRoutingDialogPorts();
    };

    auto& p = processorRef;
    auto& dialog = *routingDialog;
    // These seven options are loaded here and not in the periodic refresh, which would otherwise
    // overwrite an edit the user has not applied yet. applyRoutingDialog writes the same seven
    // back, so a new option needs a line in both places.
    dialog.midiOutputEnabled = p.midiOutputEnabled.load (acquire);
    dialog.internalAudioEnabled = p.internalAudioEnabled.load (acquire);
    dialog.mpePitchBendRange = p.mpePitchBendRange.load (acquire);
    dialog.mpeManagerBendRange = p.mpeManagerBendRange.load (acquire);
    dialog.mpeWheelEnabled = p.mpeWheelEnabled.load (acquire);
    dialog.midiOutputMode = p.midiOutputMode.load (acquire);
    dialog.monoBendRange = p.monoBendRange.load (acquire);

    addAndMakeVisible (dialog);
    dialog.setBounds (getLocalBounds());
    dialog.toFront (true);
    // JUCE asserts when a component that is not showing asks for the keyboard focus.
    if (dialog.isShowing())
        dialog.grabKeyboardFocus();
}

void GlimmerodeAudioProcessorEditor::refreshRoutingDialogPorts()
{
    if (routingDialog == nullptr)
        return;

    auto& dialog = *routingDialog;
    auto& p = processorRef;
    auto* holder = findStandalonePluginHolder();
    const auto now = PlatformClock::millisecondCounter();

    const auto inputDevices = juce::MidiInput::getAvailableDevices();
    const auto inputs = systemPortNames (inputDevices);
    // Runs only when the list of names differs in content or order from the last one seen; an
    // unchanged refresh skips the scrolling and the registration below.
    if (inputs != dialog.availableInputs)
    {
        const auto previous = dialog.availableInputs;
        dialog.availableInputs = inputs;

        // An empty earlier list means the dialog has just been filled for the first time, or had
        // no ports at all. Nothing flashes then, or the first new port would flash each time the
        // dialog opens.
        if (! previous.isEmpty())
        {
            for (int i = 0; i < inputs.size(); ++i)
            {
                if (previous.contains (inputs[i]))
                    continue;

                // A port plugged in while the dialog is open is scrolled into view and flashes.
                if (i > dialog.inputScroll + RoutingDialog::kMaxVisibleInputs - 1)
                    dialog.inputScroll = i - (RoutingDialog::kMaxVisibleInputs - 1);
                else if (i < dialog.inputScroll)
                    dialog.inputScroll = i;
                // Keeps the last page full. If four rows fit and port 5 of six is new, the scroll
                // becomes 5 - 3 = 2, which is also the limit 6 - 4. With fewer ports than rows the
                // inner jmax makes the limit 0.
                dialog.inputScroll = juce::jlimit (0, juce::jmax (inputs.size() - RoutingDialog::kMaxVisibleInputs, 0), dialog.inputScroll);
                dialog.flashIndex = i;
                dialog.flashTimeMs = now;
                dialog.repaint();
                // Only the first new port is shown, since there is a single flash index; others
                // that arrived in the same refresh just appear in the list.
                break;
            }
        }

        p.getInputDevices().setActivityPortNames (inputs);

        // Only for the activity times: the processor opened no port itself here, so it drops
        // the messages after stamping them. One registration for every port, because this JUCE
        // registers a port's own callback only while that port is already enabled.
        if (holder != nullptr)
            holder->deviceManager.addMidiInputDeviceCallback ({}, &p);
    }

    dialog.availableOutputs = systemPortNames (juce::MidiOutput::getAvailableDevices());

    auto& bridge = p.getMidiBridgeOut();
    dialog.outputPortName = bridge.getDeviceName();
    dialog.outputRate = bridge.rate.load (acquire);
    dialog.passthroughOn = bridge.passthrough.load (acquire);

    const int echoes = bridge.echoCount.load (acquire);
    // Lights when the count has moved since the last look and stays lit while the count is above
    // zero. Going from 0 to 3 lights it and staying at 3 keeps it lit; after a reset to 0 it is
    // still lit for one refresh, then goes out.
    dialog.echoDetected = echoes != bridge.lastEchoCountSeen || (echoes > 0 && dialog.echoDetected);
    bridge.lastEchoCountSeen = echoes;

    // Both lists run parallel to availableInputs: the loop adds exactly one entry to each per
    // port, -1 where nothing is known, so one row index serves all three.
    dialog.msSinceChannelMessage.clearQuick();
    dialog.msSinceAnyMessage.clearQuick();
    const auto& table = p.getInputDevices();
    for (const auto& name : dialog.availableInputs)
    {
        // The search stops at the first slot with this name, so two ports with the same name show
        // the same times.
        int slot = -1;
        for (int i = 0; i < table.getDeviceCount() && slot < 0; ++i)
            if (table.getDeviceName (i) == name)
                slot = i;

        dialog.msSinceChannelMessage.add (slot < 0 ? -1 : millisSince (table.getChannelTimeMs (slot), now));
        dialog.msSinceAnyMessage.add (slot < 0 ? -1 : millisSince (table.getAnyTimeMs (slot), now));
    }

    // In the stand-alone application the wrapper's device manager decides which inputs are open,
    // so its state is copied into the processor before being read back below. In a host there is
    // no holder and the processor's own list stands. Despite the method's name, the values passed
    // are port names.
    if (holder != nullptr)
    {
        juce::StringArray enabled;
        for (const auto& device : inputDevices)
            if (holder->deviceManager.isMidiInputDeviceEnabled (device.identifier))
                enabled.add (device.name);
        p.rememberMidiInputIds (enabled);
    }
    dialog.enabledInputs = p.getMidiInputIds();

    dialog.hostSuspended = p.isMidiInputStalled();
    dialog.dawInputMuted = p.midiInIgnoreHost.load (acquire);
    dialog.showDawInputRow = p.wrapperType != juce::AudioProcessor::wrapperType_Standalone;
}

void GlimmerodeAudioProcessorEditor::applyRoutingDialog()
{
    if (routingDialog == nullptr)
        return;

    auto& proc = processorRef;
    const auto& d = *routingDialog;
    // Must be read before the stores below; afterwards the old mode is gone and a change could no
    // longer be noticed.
    const int previousMode = proc.midiOutputMode.load (acquire);

    proc.midiOutputEnabled.store (d.midiOutputEnabled, release);
    proc.internalAudioEnabled.store (d.internalAudioEnabled, release);
    proc.mpePitchBendRange.store (d.mpePitchBendRange, release);
    proc.mpeManagerBendRange.store (d.mpeManagerBendRange, release);
    proc.mpeWheelEnabled.store (d.mpeWheelEnabled, release);
    proc.midiOutputMode.store (d.midiOutputMode, release);
    proc.monoBendRange.store (d.monoBendRange, release);

    auto& settings = UserSettings::instance();
    // The saved range is held to 1 through 96: a 0 is saved as 1, a 120 as 96.
    settings.pitchBendRange = juce::jlimit (kMinBendRange, kMaxBendRange, d.mpePitchBendRange);
    settings.save();

    // The hosted synth hears the new member count with its next block.
    if (d.midiOutputMode != previousMode && proc.getSynthHost().isPluginLoaded())
        proc.getSynthHost().requestMpeConfiguration (d.midiOutputMode == kPitchWheelMode ? 0 : kMpeMemberChannels);

    // The panel holds its own copy of this flag, so it has to be told here and again on closing.
    synthPanel.midiOutputEnabled = d.midiOutputEnabled;
    repaint();
}

void GlimmerodeAudioProcessorEditor::closeRoutingDialog()
{
    if (routingDialog != nullptr)
    {
        // Taken from the processor, not the dialog, whose fields may hold edits that were never
        // applied.
        synthPanel.midiOutputEnabled = processorRef.midiOutputEnabled.load (acquire);
        repaint();
        removeChildComponent (routingDialog.get());
        // Never deleted inside its own callback: the mouse or key handler is still on the stack.
        auto* closed = routingDialog.release();
        // release() has already emptied the member, so a refresh arriving before the deletion
        // returns early, and reopening builds a new dialog.
        juce::MessageManager::callAsync ([closed] { delete closed; });
    }

    if (activeTab == Tab::synthView)
        hostedPluginPage.showPluginWindow();
}

void GlimmerodeAudioProcessorEditor::setMidiOutputRate (int rate)
{
    processorRef.getMidiBridgeOut().rate.store (rate, release);
}

void GlimmerodeAudioProcessorEditor::applyDawInputMute()
{
    if (routingDialog != nullptr)
        processorRef.midiInIgnoreHost.store (routingDialog->dawInputMuted, release);
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::toggleMidiInputPort (const juce::String& portName, bool enable)
{
    auto& bridge = processorRef.getMidiBridgeOut();
    // Only switching on is refused; switching off can't create a loop. The empty test keeps "no
    // output" from matching an empty port name. selectMidiOutputPort holds the same rule from the
    // other side.
    if (enable && portName.isNotEmpty() && portName == bridge.getDeviceName())
    {
        pianoRoll->showToast ("That port is our MIDI OUTPUT",
                             "Enabling it as an input too would loop our own MIDI back into itself forever. "
                             "Pick a different port, or change the output.");
        return;
    }

    // Starts from the dialog's present list so that failures of other ports stay marked; the
    // result is written back at the end.
    juce::StringArray failed = routingDialog != nullptr ? routingDialog->failedInputs : juce::StringArray();
    const auto noteResult = [&] (bool ok, const juce::String& advice)
    {
        if (ok)
        {
            failed.removeString (portName);
            return;
        }
        failed.addIfNotAlreadyThere (portName);
        pianoRoll->showToast ("Could not open " + portName, advice);
    };

    auto& settings = UserSettings::instance();

    if (auto* holder = findStandalonePluginHolder())
    {
        auto& devices = holder->deviceManager;
        const auto available = juce::MidiInput::getAvailableDevices();
        // The dialog knows ports by name, the device manager by identifier. There is no early
        // exit, so every port with this name is switched.
        for (const auto& device : available)
            if (device.name == portName)
                devices.setMidiInputDeviceEnabled (device.identifier, enable);

        // The device manager's setter returns nothing, so success is learned by asking which ports
        // are enabled now.
        juce::StringArray enabled;
        for (const auto& device : available)
            if (devices.isMidiInputDeviceEnabled (device.identifier))
                enabled.add (device.name);

        // Switching off counts as success, which also clears an earlier failure mark for this
        // port.
        noteResult (! enable || enabled.contains (portName),
                    "Another program holds that port - often a DAW or another standalone instrument. "
                    "Close it there, then enable this port again.");
        settings.markMidiInputsChosen();
        processorRef.rememberMidiInputIds (enabled);
    }
    else
    {
        settings.markMidiInputsChosen();
        noteResult (processorRef.setMidiInputDeviceEnabled (portName, enable),
                    "Another program holds that port - usually your DAW. Free it there, then enable it here again.");
    }

    if (routingDialog != nullptr)
    {
        routingDialog->failedInputs = failed;
        routingDialog->enabledInputs = processorRef.getMidiInputIds();
        routingDialog->repaint();
    }
}

void GlimmerodeAudioProcessorEditor::selectMidiOutputPort (const juce::String& portName)
{
    // An empty name stands for no output: it skips the loop check, and its success brings no
    // toast.
    if (portName.isNotEmpty() && processorRef.getMidiInputIds().contains (portName))
    {
        pianoRoll->showToast ("That port is already a MIDI INPUT",
                             "Sending to a port we also listen on would loop our own MIDI back into itself. "
                             "Turn it off as an input first.");
        return;
    }

    // Opening closes the current port first, so a failed choice leaves none open.
    const bool ok = processorRef.setMidiOutputDevice (portName);
    if (routingDialog != nullptr)
    {
        routingDialog->outputFailed = ! ok;
        routingDialog->outputPortName = ok ? portName : juce::String();
        routingDialog->repaint();
    }

    if (! ok)
        pianoRoll->showToast ("Could not open " + portName, "Another program may hold that port. Free it and try again.");
    else if (portName.isNotEmpty())
        pianoRoll->showToast ("MIDI out: " + portName,
                             "MPE goes straight to the port, around the host. Thin it below if the receiver chokes on dense data.");
}

void GlimmerodeAudioProcessorEditor::setMidiPassthrough (bool on)
{
    processorRef.getMidiBridgeOut().passthrough.store (on, release);
    // The dialog's copy is set now, so the switch doesn't lag until the next refresh. Unlike the
    // port choices, passthrough is never refused here, only warned about.
    if (routingDialog != nullptr)
        routingDialog->passthroughOn = on;
    if (on)
        pianoRoll->showToast ("Passthrough on - watch for loops",
                             "Incoming MIDI now leaves via the port too. If your DAW also listens on it, that is a feedback loop.");
}
