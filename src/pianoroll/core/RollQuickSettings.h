// The quick settings of the roll's edits (the curve layer, the note length, the keyboard octave,
// the Ramp, Strum and Join tools), mirrored into the plug-in state under the keys in quotes.
// Message thread only.
#pragma once

struct RollQuickSettings
{
    int curveLayer = 0;                           // kept in the processor while the editor is closed
    double lastNoteLength = 1.0;                  // "uiNoteLen"
    int keyboardOctave = 3;                       // "uiKbOctave"
    double rampDepth = 7.0;                       // "uiRampD", semitones
    double rampTime = 0.25;                       // "uiRampT", beats
    bool rampExtend = false;                      // "uiRampExt"
    bool rampAtEnd = false;                       // "uiRampEnd"
    double strumAmount = 0.125;                   // "uiStrumAmt", beats
    int strumDirection = 0;                       // "uiStrumDir"
    bool strumKeep = true;                        // "uiStrumKeep"
    double joinLength = 0.5;                      // "joinLen"
    bool joinRandom = false;                      // "joinRand"
    double joinRandomMin = 0.01;                  // "joinRMin"
    double joinRandomMax = 1.0;                   // "joinRMax"
};
