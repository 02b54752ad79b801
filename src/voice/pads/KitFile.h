// Kit files (".glkit"): every pad of the TRIG page with its teaching, settings, sample path and
// take recordings, as one "GLKit" XML document with a "Trig" element per pad. Message thread.
#pragma once

#include "voice/pads/TriggerPad.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Appends one "Trig" element per pad to the root. `takeRate` is the rate of the takes in memory. */
void appendKitPads (juce::XmlElement& root, const std::vector<TriggerPad>& pads, double takeRate);

/** The pads of a "GLKit" element (at most eight; one "Kick" pad when it holds none), with their
    take audio resampled to `takeRate`. False, with `pads` untouched, for another root. */
bool readKitPads (const juce::XmlElement& root, std::vector<TriggerPad>& pads, double takeRate);

/** The kit document written whole to the file; false when nothing was written. */
bool writeKitFile (const juce::File& target, const std::vector<TriggerPad>& pads, double takeRate);

/** The pads of a kit file; false, with `pads` untouched, for a file that is missing, not XML or
    not a kit. */
bool readKitFile (const juce::File& file, std::vector<TriggerPad>& pads, double takeRate);

/** As above, with why nothing was read in `refusal`: the reader's reason ("The file does not
    exist", "It is a folder", a parser's complaint...) or "Its document is <X>, not a kit's <GLKit>". */
bool readKitFile (const juce::File& file, std::vector<TriggerPad>& pads, double takeRate, juce::String& refusal);
