// Naming what sounds: the chord of a set of pitch classes, the likeliest keys of a pitch histogram,
// and the one-line chord and key read-out the roll's header shows while the play head runs.
// Pure computation on the message thread; nothing is kept between calls but the constant tables.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

/** One row of the naming table: a quality appended to the root's name, its intervals above the root
    (root omitted, compared modulo 12) and its weight (heavier wins). */
struct ChordQuality
{
    const char* name = "";
    std::vector<int> intervals;
    int weight = 0;
};

/** The 21 qualities, built on first use. */
const std::vector<ChordQuality>& chordQualityTable();

/** A guess at the key: root pitch class, mode (0 major, 1 minor), the percent of counted pitches in
    its scale, and its name ("C maj", "F# min"). */
struct KeyCandidate
{
    int root = 0;
    int mode = 0;
    float score = 0.0f;
    std::string name;
};

/** The sharp name of a pitch class, any integer brought into 0..11 ("G" for -5). */
const char* pitchClassSharpName (int pitch) noexcept;

/** "Cmaj", "A#min7", "E" for one class, "C F#" when no quality fits, "" for none. */
std::string detectChordName (const std::set<int>& pitchClasses);

/** At most three keys, best first; empty for an empty histogram. Of two keys with the same pitch
    classes and score (relative major and minor) only the first is listed. */
std::vector<KeyCandidate> detectKeyName (const int histogram[12]);

/** "Chord: <name>  |  Key: <key> <score>%  <key> <score>%": the chord sounding at the beat and the keys
    of everything begun before it; ghosted notes take no part. Empty when nothing sounds or counts. */
std::string buildChordKeyReadout (const std::vector<NoteData>& notes, double beat);

/** The sharp name and octave of a MIDI note as the key column names it (60 gives "C5", 0 gives "C0"). */
juce::String noteNameWithOctave (int midiNote);
