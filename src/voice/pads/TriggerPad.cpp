// The pad types' names.
#include "voice/pads/TriggerPad.h"

const char* triggerPadTypeName (int type) noexcept
{
    switch ((TriggerPadType) type)
    {
        case TriggerPadType::kick:   return "Kick";
        case TriggerPadType::snare:  return "Snare";
        case TriggerPadType::hiHat:  return "Hi-hat";
        case TriggerPadType::click:  return "Click";
        case TriggerPadType::reject: return "Reject";
        case TriggerPadType::automatic:
        default:                     return "Auto";
    }
}
