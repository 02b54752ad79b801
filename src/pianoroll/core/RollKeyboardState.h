// The keyboard's state: what the key dispatcher keeps between presses, the computer keyboard
// played as MIDI (keys down, their channels and start beats, its dialog) and the auditions the
// keys start. Message thread only.
#pragma once

#include "midiio/panels/KeyboardMidiDialog.h"
#include "model/PianoRollTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct RollKeyboardState
{
    explicit RollKeyboardState (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // What the key dispatcher keeps between presses (PianoRollKeys.cpp).
    juce::String toolHintOverride;                // shown in place of the tool hint; emptied by tool keys
    PianoRollTool previousTool = PianoRollTool::pencil;
    bool noteRiderOn = false;
    std::int64_t noteRiderClock = 0;
    // The computer keyboard as MIDI: the keys down, by key code.
    bool keyboardMidiEnabled = false;
    std::map<int, int> heldKeyNotes, heldKeyChannels;
    std::unique_ptr<KeyboardMidiDialog> keyboardMidiDialog;
    std::map<int, double> heldKeyStartBeats;
    int nextKeyboardChannel = 2;
    bool pointsSelectedByAll = false;             // Ctrl+A in the Point tool selected the points
    std::vector<std::pair<int, int>> auditionList;   // (note, channel) sounding from the last audition
    int auditionGeneration = 0;
};
