// The user tunings: ".gltune" files in the product folder's "tunings", and Scala imports.
#pragma once

#include "tuning/Tuning.h"

#include <optional>
#include <vector>

/** The product folder's "tunings", created when missing (a failure shows later as nothing read). */
juce::File tuningsFolder();

/** The tuning's file in the tunings folder: its name with space / \ : * ? " < > | as "_", then
    ".gltune". */
juce::File customTuningFile (const juce::String& name);

/** The tuning's JSON text: name, category, rootDependent, numIntervals, centOffsets and, when set,
    sourcePath, on one line. */
juce::String customTuningJson (const Tuning& tuning);

/** Replaces the tuning's file whole; false (the old file kept) when it could not be written. */
bool saveCustomTuning (const Tuning& tuning);

/** The farthest a degree may move a note, in cents either way: eight octaves, beyond any tuning
    (the harmonic series of the built-in list reaches about 3200). */
constexpr double kMaxTuningOffsetCents = 9600.0;

/** Every "*.gltune" directly in the tunings folder, in the file system's order, as user tunings
    (category "Custom"). A file that cannot be read, is empty or not JSON, whose degree count lies outside 1 to 4096, or
    with an offset that is no number or lies beyond kMaxTuningOffsetCents, is skipped, and the
    reason kept for takeSkippedTuningFileNotices. */
std::vector<Tuning> loadCustomTunings();

/** One line per tuning file that a listing skipped since the last call, naming the file and why;
    each file's reason is given once, until the file changes. Any thread. */
juce::StringArray takeSkippedTuningFileNotices();

/** Removes a user tuning's file; nothing for a built-in tuning or when no such file exists. */
void deleteCustomTuning (const Tuning& tuning);

/** A Scala scale file as a user tuning. Each line counts by its first word only, so a trailing
    comment or label never changes a value. Nothing when the file cannot be read (missing, a folder,
    unreadable, over the small-file cap), is empty, has no count line or a degree count outside 1
    to 4096, or holds a degree that is no number or lies more than kMaxTuningOffsetCents from its
    place; the error then reads "Failed to read file:", the path, and a line saying which. */
std::optional<Tuning> parseScalaTuning (const juce::File& file, juce::String& error);

/** Reads a Scala file and saves it as a user tuning (replacing one of the same file name). Nothing
    is written when the file is refused; the error then holds the message to show. */
std::optional<Tuning> importScalaTuning (const juce::File& file, juce::String& error);
