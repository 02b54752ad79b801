// The roll's tick's own state (PianoRollTimer.cpp): what the 33 ms tick remembers from one turn
// to the next (cursor flashes, the host position drawn last, the published notes seen last, the
// link message fade, the MIDI-input key masks, the count-in). Message thread only.
#pragma once

#include "pianoroll/core/PianoRollTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

struct RollTickState
{
    explicit RollTickState (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    juce::uint32 toolCursorColour = 0;            // note colour the tool cursors were built with
    juce::uint32 cursorFlashDeadlineMs = 0;       // 0: no flash pending
    juce::MouseCursor flashCursorA, flashCursorB;  // flashed while zooming: A horizontal, B vertical
    juce::MouseCursor flashSavedCursor;
    double lastPlayheadBeat = -1.0e9;             // host position drawn by the last tick
    int pendingRebaseNoteId = -1;
    std::uint64_t lastNotesSnapshot = ~std::uint64_t {};   // version of the published notes seen last
    bool recordArmedSeen = false;
    int linkTickCounter = 0;
    juce::String linkMessage;
    float linkMessageAlpha = 0.0f;
    std::uint64_t midiInKeyMaskLow = 0, midiInKeyMaskHigh = 0;
    bool wholeNoteGrab = false;
    double cachedBeatsPerBar = 4.0;
    CountIn countIn;
};
