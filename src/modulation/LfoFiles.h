// The LFO dialog's own JSON files: presets (".gllfop", the whole LFO setting), saved shapes
// (".glshape", one curve in the Shapes library) and waveforms (".glwav", one curve anywhere).
// Readers are lenient: a missing member takes its default; a file that cannot be read gives
// nothing, and the reader says why to a caller that asks.
// Writers replace the target whole, with CR LF line ends, and report nothing. Message thread.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The JSON array of a point list ("t", "v", "hix", "hiy", "hox", "hoy", "hb"); null when empty. */
juce::var pointListToVar (const std::vector<PitchPoint>& points);
/** The point list of a JSON value, in the file's order; empty unless the value is an array. */
std::vector<PitchPoint> pointListFromVar (const juce::var& value);

/** Documents/Glimmerode/LFO Presets and Documents/Glimmerode/Shapes, created when missing. When
    the Documents folder is unknown, the product folder stands in for Documents/Glimmerode. */
juce::File lfoPresetsFolder();
juce::File savedShapesFolder();

/** "Shape 01.glshape", "Depth 12.glshape", "Speed 100.glshape". */
juce::String savedShapeFileName (const juce::String& kind, int number);
/** The kind of saved shape a canvas tab makes: "Shape", "Depth", "Speed". */
juce::String savedShapeKind (int canvasTab);

/** Everything an LFO preset holds. */
struct LfoPresetData
{
    double cycles = 4.0;
    double depth = 2.0;
    double noteBeats = 4.0;
    bool tiedEndpoints = true;
    bool perpMode = false;
    std::vector<PitchPoint> shape, depthEnv, speedEnv;
};

/** Writes the preset to the file with its extension made ".gllfop"; nothing for an empty path.
    Returns the file written (empty when none). */
juce::File saveLfoPresetFile (const juce::File& chosen, const LfoPresetData& preset);
/** The preset in a file: defaults for missing members, an empty shape when it has none, flat
    envelopes for missing ones; nothing when the file is missing or not a JSON object. */
std::optional<LfoPresetData> readLfoPresetFile (const juce::File& file);
/** As above, with why nothing was read in `refusal` ("The file does not exist", "It is a folder",
    "It is not JSON (...)", "It holds no JSON object"...). */
std::optional<LfoPresetData> readLfoPresetFile (const juce::File& file, juce::String& refusal);
/** The preset files of the presets folder, in the listing's order (their ids follow it). */
juce::Array<juce::File> listLfoPresetFiles();

/** Writes the curve with its extension made ".glwav"; nothing for an empty path. */
juce::File exportWaveformFile (const juce::File& chosen, const std::vector<PitchPoint>& points);
/** The curve of a waveform file; empty when it cannot be read or holds no points. */
std::vector<PitchPoint> importWaveformFile (const juce::File& file);
/** As above, with why it gave no points in `refusal` (as readLfoPresetFile's, or "It holds no
    points"); empty for an empty path, which is no choice. */
std::vector<PitchPoint> importWaveformFile (const juce::File& file, juce::String& refusal);

/** One entry of the saved-shapes library. */
struct SavedShape
{
    juce::File file;
    juce::String name;
    std::vector<PitchPoint> points;
    bool range01 = false;
};

/** Writes the curve as the next free "<kind> NN.glshape" of the shapes folder (a freed number is
    reused). Returns the file written, empty when the write failed. */
juce::File saveCurrentShape (int canvasTab, const std::vector<PitchPoint>& points);
/** The saved shapes with at least two points, sorted by path ignoring case. */
std::vector<SavedShape> listSavedShapes();
/** A saved shape's points for a canvas: mapped between the 0..1 and -1..1 ranges when the shape
    was saved from the other kind of canvas, then clamped into the target's range. */
std::vector<PitchPoint> savedShapePointsFor (const SavedShape& shape, bool envelopeCanvas);
