// Editor window: the "MIDI Settings" card. It opens on a copy of the processor's routing settings;
// its callbacks carry the choices into the processor, the user settings and the editor, and close
// the card (deleted on a later turn of the message loop, never inside its own callback).
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

namespace
{
constexpr auto acquire = std::memory_order_acquire;
constexpr auto release = std::memory_order_release;
constexpr int kMinBendRange = 1, kMaxBendRange = 96;
constexpr int kMpeMemberChannels = 15;
constexpr int kPitchWheelMode = 1;
} // namespace

void GlimmerodeAudioProcessorEditor::showRoutingDialog()
{
    auto& p = processorRef;
    auto dialog = std::make_unique<RoutingDialog>();
    dialog->midiOutputEnabled = p.midiOutputEnabled.load (acquire);
    dialog->internalAudioEnabled = p.internalAudioEnabled.load (acquire);
    dialog->mpeBendRange = p.mpePitchBendRange.load (acquire);
    dialog->globalWheelRange = p.mpeManagerBendRange.load (acquire);
    dialog->globalWheelEnabled = p.mpeWheelEnabled.load (acquire);
    dialog->outputMode = p.midiOutputMode.load (acquire);
    dialog->pitchWheelRange = p.monoBendRange.load (acquire);
    dialog->ignoreDawNotes = p.midiInIgnoreHost.load (acquire);
    dialog->passthrough = p.getMidiBridgeOut().passthrough.load (acquire);
    dialog->outputPortName = p.getMidiBridgeOut().getDeviceName();

    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    dialog->onRefreshPorts = [safe]
    {
        if (safe != nullptr)
            safe->refreshRoutingDialogPorts();
    };

    dialog->onClosed = [safe]
    {
        if (safe == nullptr)
            return;

        auto& editor = *safe;
        if (editor.routingDialog != nullptr)
        {
            editor.synthPanel.midiOutputEnabled = editor.processorRef.midiOutputEnabled.load (acquire);
            editor.repaint();
            editor.removeChildComponent (editor.routingDialog.get());
            auto* closed = editor.routingDialog.release();
            juce::MessageManager::callAsync ([closed] { delete closed; });
        }

        if (editor.activeTab == Tab::synthView)
            editor.hostedPluginPage.showPluginWindow();
    };

    dialog->onApply = [safe]
    {
        if (safe == nullptr || safe->routingDialog == nullptr)
            return;

        auto& editor = *safe;
        auto& proc = editor.processorRef;
        const auto& d = *editor.routingDialog;
        const int previousMode = proc.midiOutputMode.load (acquire);

        proc.midiOutputEnabled.store (d.midiOutputEnabled, release);
        proc.internalAudioEnabled.store (d.internalAudioEnabled, release);
        proc.mpePitchBendRange.store (d.mpeBendRange, release);
        proc.mpeManagerBendRange.store (d.globalWheelRange, release);
        proc.mpeWheelEnabled.store (d.globalWheelEnabled, release);
        proc.midiOutputMode.store (d.outputMode, release);
        proc.monoBendRange.store (d.pitchWheelRange, release);

        auto& settings = UserSettings::instance();
        settings.pitchBendRange = juce::jlimit (kMinBendRange, kMaxBendRange, d.mpeBendRange);
        settings.save();

        // The hosted synth hears the new member count with its next block.
        if (d.outputMode != previousMode && proc.getSynthHost().isPluginLoaded())
            proc.getSynthHost().requestMpeConfiguration (d.outputMode == kPitchWheelMode ? 0 : kMpeMemberChannels);

        editor.synthPanel.midiOutputEnabled = d.midiOutputEnabled;
        editor.repaint();
    };

    dialog->onIgnoreDawNotesChanged = [safe] (bool ignore)
    {
        if (safe != nullptr)
            safe->processorRef.midiInIgnoreHost.store (ignore, release);
    };

    dialog->onOutputRateChanged = [safe] (int rate)
    {
        if (safe != nullptr)
            safe->processorRef.getMidiBridgeOut().rate.store (rate, release);
    };

    dialog->onOutputPortChosen = [safe] (const juce::String& portName)
    {
        if (safe != nullptr)
            safe->selectMidiOutputPort (portName);
    };

    dialog->onPassthroughChanged = [safe] (bool on)
    {
        if (safe != nullptr)
            safe->setMidiPassthrough (on);
    };

    if (routingDialog != nullptr)
        removeChildComponent (routingDialog.get());

    routingDialog = std::move (dialog);
    hostedPluginPage.hidePluginWindow();
    addAndMakeVisible (*routingDialog);
    routingDialog->setBounds (getLocalBounds());
    routingDialog->toFront (true);
}

void GlimmerodeAudioProcessorEditor::selectMidiOutputPort (const juce::String& portName)
{
    auto& bridge = processorRef.getMidiBridgeOut();
    if (portName.isNotEmpty() && processorRef.getMidiInputIds().contains (portName))
    {
        pianoRoll.showToast ("That port is already a MIDI INPUT",
                             "Sending to a port we also listen on would loop our own MIDI back into itself. "
                             "Turn it off as an input first.");
        return;
    }

    // Opening closes the current port first, so a failed choice leaves none open.
    const bool ok = bridge.setOutputDevice (portName);
    if (routingDialog != nullptr)
    {
        routingDialog->outputFailed = ! ok;
        routingDialog->outputPortName = ok ? portName : juce::String();
        routingDialog->repaint();
    }

    if (! ok)
        pianoRoll.showToast ("Could not open " + portName, "Another program may hold that port. Free it and try again.");
    else if (portName.isNotEmpty())
        pianoRoll.showToast ("MIDI out: " + portName,
                             "MPE goes straight to the port, around the host. Thin it below if the receiver chokes on dense data.");
}

void GlimmerodeAudioProcessorEditor::setMidiPassthrough (bool on)
{
    processorRef.getMidiBridgeOut().passthrough.store (on, release);
    if (routingDialog != nullptr)
        routingDialog->passthrough = on;
    if (on)
        pianoRoll.showToast ("Passthrough on - watch for loops",
                             "Incoming MIDI now leaves via the port too. If your DAW also listens on it, that is a feedback loop.");
}

void GlimmerodeAudioProcessorEditor::refreshRoutingDialogPorts()
{
    // The card lists no ports yet; its port lists are read from the system when it has them.
}
