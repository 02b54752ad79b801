// Ids of notes played from trigger slots: bits 0..19 the source note's id, bits 20..22 the slot
// (group), bits 23..30 the loop pass. The pass wraps at 256 so that a key held for hundreds of
// passes never sets the sign bit: negative ids belong to chop parts.
#pragma once

#include <cstdint>

namespace TriggerNoteId
{
    constexpr std::int32_t kBaseMask = 0xFFFFF;
    constexpr std::int32_t kGroupMask = 0x700000;
    constexpr int kGroupShift = 20;
    constexpr int kPassShift = 23;
    constexpr std::int32_t kPassWrap = 0xFF;
}

inline std::int32_t makeTriggerNoteId (std::int32_t baseId, int group, int pass) noexcept
{
    using namespace TriggerNoteId;
    const auto wrappedPass = (std::uint32_t) pass & (std::uint32_t) kPassWrap;
    return (std::int32_t) (((std::uint32_t) baseId & (std::uint32_t) kBaseMask)
                           | (((std::uint32_t) group << kGroupShift) & (std::uint32_t) kGroupMask)
                           | (wrappedPass << kPassShift));
}

inline int triggerGroupOfId (std::int32_t id) noexcept
{
    return (int) ((id >> TriggerNoteId::kGroupShift) & 7);
}
