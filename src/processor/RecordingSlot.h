// The notes being recorded from MIDI input, one slot per sounding note, with their bend and
// expression curves as (beat, value) points. Audio thread only: the point lists reuse the capacity
// reserved by prepare, and a list is halved instead of growing past kMaxRecordedPoints.
#pragma once

#include "model/NoteData.h"

#include <array>
#include <cstddef>
#include <vector>

struct RecordedPoint
{
    double beat = 0.0;
    double value = 0.0;
};

struct RecordingSlot
{
    bool active = false;
    int channel = 0;
    int noteNumber = 0;
    int velocity = 100;
    double startBeat = 0.0;
    double baseBend = 0.0;     // semitones the note had at note-on; added to every recorded bend
    std::vector<RecordedPoint> bendPoints;
    std::vector<RecordedPoint> pressurePoints;   // 0..1
    std::vector<RecordedPoint> slidePoints;      // CC 74, 0..1
    std::vector<RecordedPoint> panPoints;        // CC 10, 0..1
};

/** Which recorded curves a finished note keeps. */
struct RecordedCurveFlags
{
    bool pressure = true;
    bool slide = true;
    bool pan = true;
    bool pitch = true;
};

class RecordingSlotTable
{
public:
    static constexpr int kNumSlots = 32;
    static constexpr int kNone = -1;
    static constexpr int kReservedPointsPerCurve = 2048;
    static constexpr std::size_t kMaxRecordedPoints = 24000;
    static constexpr double kReplaceGapBeats = 0.003;   // a point this close replaces the last one
    static constexpr double kPitchThreshold = 0.005;    // semitones
    static constexpr double kExpressionThreshold = 0.01;

    /** Message or setup thread: reserves every slot's point lists. */
    void reserve();

    int findFreeRecordingSlot() const noexcept;
    int findRecordingSlot (int channel, int note) const noexcept;
    /** The active slot on the channel with the greatest start above -1; the first on ties. */
    int findLatestRecordingSlot (int channel) const noexcept;
    void resetRecordingSlot (int slot) noexcept;

    RecordingSlot& operator[] (int slot) noexcept { return slots[(size_t) slot]; }
    const RecordingSlot& operator[] (int slot) const noexcept { return slots[(size_t) slot]; }

    /** Thinning append: see the implementation for the rules. */
    static void appendRecordedPoint (std::vector<RecordedPoint>& points, double beat, double value,
                                     double minBeatGap, double minValueChange);
    /** Turns the slot's point lists into the note's curves (normalised time, no handles). */
    static void applyRecordedCurves (const RecordingSlot& slot, NoteData& note, double lengthBeats,
                                     RecordedCurveFlags flags);

private:
    std::array<RecordingSlot, kNumSlots> slots;
};
