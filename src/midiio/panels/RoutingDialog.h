// The "MIDI Settings" card, laid over the whole editor. So far it holds the choices the editor
// reads back and the callbacks it fills; its port lists, mode cards and range entries come with
// the MIDI settings dialog.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RoutingDialog : public juce::Component
{
public:
    // The choices, edited on a copy of the processor's settings.
    bool midiOutputEnabled = true;
    bool internalAudioEnabled = true;
    int mpeBendRange = 48;            // per-note range, semitones (the entries allow 1..96)
    int globalWheelRange = 2;         // the MPE manager channel's range, semitones
    bool globalWheelEnabled = false;
    int outputMode = 0;               // 0 MPE, 1 Pitch Wheel
    int pitchWheelRange = 12;         // semitones
    bool ignoreDawNotes = false;
    bool passthrough = false;
    juce::String outputPortName;      // the open output port, empty: host only
    bool outputFailed = false;        // the last output choice could not be opened

    /** Filled by the editor. */
    std::function<void()> onRefreshPorts;
    std::function<void()> onClosed;
    std::function<void()> onApply;
    std::function<void (bool)> onIgnoreDawNotesChanged;
    std::function<void (int)> onOutputRateChanged;
    std::function<void (const juce::String&)> onOutputPortChosen;
    std::function<void (bool)> onPassthroughChanged;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xCC000000)); }
};
