// Core: the Perform tool's take, shared by the roll's tick (which records it while the transport
// plays and closes it at every loop wrap) and the mouse-up (which closes the last one): how a pitch
// is held to the scale, how a recorded trail becomes one note, and where the tick reads the mouse.
#pragma once

#include "pianoroll/core/PianoRollTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class NoteSequence;
class PianoRollEditor;

namespace PerformTake
{
/** A take ends at the loop end when the play position jumps back by more than this (beats). */
constexpr double kLoopWrapBeats = 0.5;
/** A take this short or shorter (beats) is discarded. */
constexpr double kShortestTake = 0.05;
constexpr int kTakeVelocity = 100;

/** The pitch under scale lock: with Scale Highlight and Scale Lock on, a 12-tone grid and Ctrl up,
    the scale note nearest the rounded pitch; otherwise the pitch as it is. */
double lockedPitch (const PianoRollEditor& roll, double pitch, bool ctrlDown);

/** Appends the loop end (last pitch and value) when it lies after the trail's last sample and the
    loop is on. */
void closeAtLoopEnd (std::vector<PitchPaintPoint>& trail, double loopEnd);

/** Adds the trail as one note in one undo step: the mean pitch rounded (0..127), from the first to
    the last sample, velocity 100, a pitch curve relative to the note with one point per sample and a
    last one at time 1, and for an expression target 1, 2 or 3 a pressure, slide or pan curve of the
    samples' values. Answers the new note's id, or -1 (nothing added) for fewer than two samples or a
    span of kShortestTake beats or less. */
int addTrailAsNote (NoteSequence& sequence, const std::vector<PitchPaintPoint>& trail, int expressionTarget);

/** The mouse position in the roll as the live take reads it: the roll's performMouseSource when
    set, else the framework's current mouse position relative to the roll. */
juce::Point<float> mousePosition (PianoRollEditor& roll);
} // namespace PerformTake
