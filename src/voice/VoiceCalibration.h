// The guided calibration of a singer: the profile being measured plus the calibration's own state.
#pragma once

#include "voice/VoiceProfile.h"

struct VoiceCalibration
{
    enum class Mode
    {
        idle
    };

    VoiceProfile profile;
    Mode mode = Mode::idle;
};
