// Joining notes into one: the pitch curve of the joined note glides from each former note to the
// next over a transition length, expression curves and LFO spans are carried over. A pure
// computation on copies; the roll replaces the notes by the result as one undo step.
#pragma once

#include "model/NoteData.h"

#include <vector>

struct JoinSettings
{
    double transitionLength = 0.5;   // beats
    bool randomize = false;
    double randomMin = 0.01, randomMax = 1.0;
    int seed = 42;

    /** The slide length at the seam met at event index i. */
    double joinTransitionLengthAt (int eventIndex) const noexcept;
};

/** The joined note (id 0): the first note's pitch and fields, from the earliest start over the
    whole span; false when fewer than two notes or no span. */
bool joinNotes (std::vector<NoteData> notes, const JoinSettings& transition, NoteData& joined);

/** Two notes joined end to start: the left note's end point (index leftEnd) and the right note's
    first point become one point at their mean (its time in midpointTime); the note runs from the
    left start to the right end with the left note's pitch and fields. False, nothing joined, when
    that span is empty. */
bool joinNoteEnds (const NoteData& left, int leftEnd, const NoteData& right, NoteData& joined, double& midpointTime);
