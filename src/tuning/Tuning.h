// A tuning table: how many cents each degree of the octave moves a note from equal temperament.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

struct Tuning
{
    juce::String name;
    juce::String category;
    bool rootDependent = true;          // degrees counted from a root pitch class, else from C
    std::int32_t numIntervals = 12;     // at least 1 whenever centOffsets is not empty
    std::vector<double> centOffsets;    // degree 0 first; a missing degree has no offset
    bool builtIn = true;
    juce::String sourcePath;            // the Scala file a user tuning came from

    /** Cents for a MIDI note with a root pitch class (ignored unless rootDependent) and the reference
        pitch of A4 in Hz; 0 when the tuning has no offsets or the degree lies beyond them. */
    double centsForNote (int note, int root, double referenceHz) const;
};
