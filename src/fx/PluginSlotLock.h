// The spin lock of a hosted plug-in slot (the effects chain's slots and the MIDI generator).
#pragma once

#include "platform/SpinLock.h"

/** Compare-and-swap attempts in a row a loader makes on a plug-in slot's lock before it yields
    before each further attempt. */
constexpr int kPluginSlotLockImmediateAttempts = 21;
