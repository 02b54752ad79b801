// The groove record and its time warp: pure functions of beats, no state, no locks, no allocation.
#pragma once

#include <cstdint>
#include <vector>

struct NoteData;

/** One groove: odd grid steps pushed late or early by the swing, scaled by the amount. */
struct GrooveSettings
{
    bool enabled = false;
    std::int32_t stepsPerBeat = 4;      // values below 1 act as 1
    float swing = 0.0f;                 // odd-step offset = swing / 3 steps (before amount)
    float amount = 1.0f;
    float tighten = 0.0f;               // 0..1, shape of the interpolation between steps
    float accent = 0.0f;                // -1..1, velocity change of notes on odd steps
    float tail = 1.0f;                  // -1..1, how far a note's end follows its start
    std::vector<float> stepTemplate;    // per-step offsets in steps; nothing fills it yet
    double templateBeats = 4.0;
    double trailingBeats = 4.0;         // copied with the record; nothing reads it yet

    /** Enabled, amount above 1e-4, and a template, a swing or an accent above 1e-4 in magnitude. */
    bool isActive() const noexcept;
};

/** Offset in steps of grid step `step`: swing / 3 x amount on odd steps, 0 on even ones. */
double grooveStepOffset (std::int64_t step, const GrooveSettings& settings) noexcept;

/** The tighten blend of a fraction x (0..1) of a step; x itself when tighten is negligible. */
double grooveTightenBlend (double x, double tighten) noexcept;

/** The grooved position of a straight beat; the beat unchanged when the groove is not active. */
double grooveWarpBeat (double beat, const GrooveSettings& settings) noexcept;

/** The straight beat whose grooved position is `beat`; the beat unchanged when not active. */
double grooveUnwarpBeat (double beat, const GrooveSettings& settings) noexcept;

/** Applies the groove to straight notes in place, or takes it off grooved notes when `remove`:
    starts warp (never before beat 0), ends follow by `tail`, odd-step notes take the accent. */
void applyGrooveToNotes (std::vector<NoteData>& notes, const GrooveSettings& settings, bool remove);
