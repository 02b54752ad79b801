// The voice settings' pads turned into the engine's trigger kit: each taught take becomes a
// 33-value template; dimensions that tell the pads apart and vary little within a pad weigh more;
// each pad's similarity threshold sits just below how alike its own takes are; and the pad's sound
// class sets fixed acceptance limits. Every call rebuilds the whole kit. Message thread.
#pragma once

#include "voice/VoiceEngine.h"
#include "voice/pads/TriggerPad.h"

#include <vector>

/** The records of the first eight pads; returns how many were built. Allocates nothing. */
int buildTriggerKit (const std::vector<TriggerPad>& pads, double framePeriodMs, TriggerKitPad (&records)[TriggerKitPad::kMaxPads]);

/** Builds the kit, hands it to the engine and switches the matcher on only when `triggersOn` and
    some pad is taught. */
void syncTriggerKit (const std::vector<TriggerPad>& pads, bool triggersOn, VoiceEngine& engine);
