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

    /** Cents that move the MIDI note from its equal-tempered pitch: the offset of the note's degree
        (counted from root when root-dependent, else the pitch class taken to the nearest of the
        table's steps), plus the reference pitch's distance from 440 Hz. 0, with no reference
        shift, for an empty table or a degree beyond it. */
    double centsForNote (int note, int root, double refHz) const;
};
