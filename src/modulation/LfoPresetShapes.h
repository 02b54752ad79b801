// The LFO dialog's preset curves: one-cycle shapes (time 0..1, value -1..1) and span envelopes
// (time 0..1, value 0..1), plus the amber that marks LFO elements. Every call builds a fresh list.
#pragma once

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** A square wave with its high half split round the cycle's ends: (0, 1), (0.245, 1), (0.255, -1),
    (0.745, -1), (0.755, 1), (1, 1). (Vibrato capture tries a square of its own,
    makeVibratoSquareShapePoints.) */
std::vector<PitchPoint> makeSquareShapePoints();
std::vector<PitchPoint> makeSawShapePoints();
std::vector<PitchPoint> makeDipShapePoints();
std::vector<PitchPoint> makeBumpShapePoints();
std::vector<PitchPoint> makePulseShapePoints();
/** Eight held random steps joined by ramps 0.006 wide (16 points); a seed always gives one list. */
std::vector<PitchPoint> makeRandomStepShapePoints (std::uint32_t seed);

std::vector<PitchPoint> makeFlatEnvelopePoints();
std::vector<PitchPoint> makeRiseEnvelopePoints();
std::vector<PitchPoint> makeFallEnvelopePoints();
std::vector<PitchPoint> makeSmoothSwellEnvelopePoints();
std::vector<PitchPoint> makeLinearSwellEnvelopePoints();

/** The fixed amber of LFO elements. */
juce::Colour lfoColour();
