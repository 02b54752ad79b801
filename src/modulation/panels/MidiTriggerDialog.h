// The "MIDI Trigger Setup" dialog: edits a working copy of the trigger cues and selects one of them.
// While it is open the roll shows its working list (every cue, the selected one with its range,
// loop-back point and name) instead of the processor's. Message thread only.
#pragma once

#include "processor/TriggerCue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MidiTriggerDialog : public juce::Component
{
public:
    explicit MidiTriggerDialog (std::vector<TriggerCue> cues) : workingCues (std::move (cues)) {}

    /** The cues as edited so far (they reach the processor when the dialog applies them). */
    const std::vector<TriggerCue>& getWorkingCues() const noexcept { return workingCues; }
    std::vector<TriggerCue>& getWorkingCues() noexcept { return workingCues; }

    /** The selected cue's index, -1 for none. */
    int getSelectedCueIndex() const noexcept { return selectedCue; }
    /** Selects a cue; an index outside the list selects none. */
    void selectCue (int index) noexcept
    {
        selectedCue = index >= 0 && index < static_cast<int> (workingCues.size()) ? index : -1;
    }

private:
    std::vector<TriggerCue> workingCues;
    int selectedCue = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTriggerDialog)
};
