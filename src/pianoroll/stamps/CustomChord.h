// The user's own chords (the Custom family) and their file "custom_chords.json": one JSON array on a
// single line in the product folder, without a version key.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

struct CustomChord
{
    juce::String name;
    std::vector<int> intervals;        // semitones above the root, ascending as the editor keeps them
    juce::String family { "Custom" };
    bool allowInversions = true;       // stored and edited; stamping applies inversions regardless
};

/** The most intervals one chord keeps from the file; each lies in 0..127. */
constexpr int kMaxCustomChordIntervals = 128;

/** "custom_chords.json" in the product folder. */
juce::File customChordsFile();

/** The chords of a parsed file; false (list untouched) unless the value is a JSON array. An element
    that is no object reads with every default; intervals are kept finite, within 0..127, at most
    kMaxCustomChordIntervals of them, and an empty list reads as {0}. */
bool customChordsFromJson (const juce::var& json, std::vector<CustomChord>& chords);

/** The one-line JSON text of the list: keys "name", "family", "allowInversions", "intervals". */
juce::String customChordsToJson (const std::vector<CustomChord>& chords);

/** Reads the file into the list; a missing, unreadable or non-array file leaves the list alone. */
void readCustomChordsFile (const juce::File& file, std::vector<CustomChord>& chords);

/** Writes the whole list; false when the file could not be replaced. */
bool writeCustomChordsFile (const juce::File& file, const std::vector<CustomChord>& chords);
