// How a voice take or a file print becomes notes: the curve point densities, the pitch curve's
// tolerance and the renote settings. The editor window writes them before every take or print.
#pragma once

#include "voice/VoiceFrameIn.h"

struct RollTakePrintSettings
{
    int printPointsPerBeat = 33;
    int pressurePointsPerBeat = 0, slidePointsPerBeat = 0, panPointsPerBeat = 0;   // 0: printPointsPerBeat
    double pitchCurveTolerance = 0.03;                  // semitones
    TakeRenoteSettings takeRenote;
};
