// Calibrated vowel templates that a PitchTracker matches each frame's timbre shape against.
#pragma once

#include <cstdint>

struct VowelTemplateSet
{
    static constexpr int kMaxTemplates = 16;
    static constexpr int kShapeSize = 16;

    /** Templates in use, 0..16. */
    int count = 0;
    /** Template k's timbre shape, unit length like PitchTracker::Frame::shape. */
    float shapes[kMaxTemplates][kShapeSize] {};
    /** Pitch (Hz) at which template k was sung. */
    float f0Hz[kMaxTemplates] {};
    /** Calibrated articulation of template k, 0..1 each. */
    float tongue[kMaxTemplates] {};
    float jaw[kMaxTemplates] {};
    /** Vowel that template k belongs to; several templates may share one. */
    std::int32_t label[kMaxTemplates] {};
};
