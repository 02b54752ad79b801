// Take timing: how far the gated stretches of a recording take have been scanned and where its
// sample positions lie in beats. Only the take printing and voice take code touch it, so the editor
// holds it by pointer. Message thread only.
#pragma once

#include <cstdint>

struct EditorTakeTiming
{
    /** Where the scan of a take's frames stands, and the loop its beats wrap in. */
    struct VoiceTakeState
    {
        std::int64_t scanPos = 0;       // the first take frame not yet scanned
        int notesPlaced = 0;
        std::int64_t segmentStart = -1; // first frame of the open gated stretch, -1 none
        int belowCount = 0;             // consecutive frames below the off gate
        bool loopWrap = false;
        double loopStart = 0.0, loopEnd = -1.0;
        double takeTempo = 120.0;
    };

    /** Where a take's sample positions lie in beats; refreshed on every flush. */
    struct TakeBeatMapping
    {
        std::int64_t offset = 0;        // from a frame's start to the middle of its level window
        std::int64_t hostCount = -1;    // the recorder's last host mark, -1 for a device take
        double lastHostPos = 0.0;
        double takeStartValue = 0.0;
        std::int64_t takeStartCount = 0;
        double beatsPerSample = 0.0;
    };

    VoiceTakeState takeState;
    TakeBeatMapping takeBeats;
};
