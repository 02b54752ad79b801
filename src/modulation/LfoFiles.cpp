// The LFO preset, saved-shape and waveform files: encoding, folders, writers and readers.
#include "modulation/LfoFiles.h"
#include "platform/BoundedDocuments.h"

#include "modulation/LfoPresetShapes.h"
#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

#include <algorithm>

namespace
{
// Turns LFO presets, saved shapes and waveforms into JSON files and back. Writers build an object
// tree, with curves encoded by pointListToVar, and pass it to writeJson; readers go through
// readJsonObject and decode curves with pointListFromVar, so both directions must agree on these
// keys. Nothing is cached: the library functions look at their folders on each call. Saved shapes
// also carry the value range they were drawn in, which savedShapePointsFor needs to fit them to
// another canvas.
const juce::Identifier kT ("t"), kV ("v"), kHix ("hix"), kHiy ("hiy"), kHox ("hox"), kHoy ("hoy"), kHb ("hb");

juce::File glimmerodeDocuments()
{
    const auto documents = PlatformFolders::get (PlatformFolders::Kind::documents);
    if (documents == juce::File())
        return PlatformFolders::productFolder();
    return documents.getChildFile (PlatformFolders::kProductFolderName);
}

juce::File createdFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory();   // a failure shows later as a failed write, which stays silent
    return folder;
}

// Takes over `root`: the var holds it by reference count and frees it when the text is made, so a
// caller must not touch the object afterwards.
bool writeJson (const juce::File& target, juce::DynamicObject* root)
{
    // JUCE's multi-line JSON writer; the whole-file writer turns its line ends into CR LF.
    return writeWholeTextFile (target, juce::JSON::toString (juce::var (root), false));
}

/** The file's JSON object, or nothing with why in `refusal`: the reader's reason (missing, a
    folder, too large...), the parser's, or that the value is no object. */
std::optional<juce::var> readJsonObject (const juce::File& file, juce::String& refusal)
{
    juce::String text;
    if (! BoundedDocuments::readTextFile (file, text, BoundedDocuments::kMaxSmallFileBytes, refusal))
    {
        // Gives the caller a reason even when the reader left none.
        if (refusal.isEmpty())
            refusal = "The file cannot be read";
        return std::nullopt;
    }
    juce::var parsed;
    if (const auto result = BoundedDocuments::parseJson (text, parsed); result.failed())
    {
        const auto& why = result.getErrorMessage();
        // A message that opens with "The document" already reads as a sentence and passes
        // unchanged; any other is wrapped as the parser's complaint.
        refusal = why.startsWith ("The document") ? why : "It is not JSON (" + why + ")";
        return std::nullopt;
    }
    if (parsed.getDynamicObject() == nullptr)   // an array is no object here
    {
        refusal = "It holds no JSON object";
        return std::nullopt;
    }
    return parsed;
}

} // namespace

juce::var pointListToVar (const std::vector<PitchPoint>& points)
{
    // A void var is written as JSON null, which pointListFromVar reads back as an empty list
    // because it is no array.
    if (points.empty())
        return {};
    juce::Array<juce::var> list;
    for (const auto& p : points)
    {
        // The var made at the end of the loop body takes ownership of this object.
        auto* object = new juce::DynamicObject();
        object->setProperty (kT, p.time);
        object->setProperty (kV, p.value);
        object->setProperty (kHix, p.handleInX);
        object->setProperty (kHiy, p.handleInY);
        object->setProperty (kHox, p.handleOutX);
        object->setProperty (kHoy, p.handleOutY);
        object->setProperty (kHb, p.handlesBroken);
        list.add (juce::var (object));
    }
    return list;
}

std::vector<PitchPoint> pointListFromVar (const juce::var& value)
{
    std::vector<PitchPoint> points;
    const auto* list = value.getArray();
    if (list == nullptr)
        return points;
    for (const auto& element : *list)
    {
        PitchPoint p;
        if (element.isObject())
        {
            // A missing or null member counts as 0, so a point without handle keys gets zero
            // handles.
            auto number = [&element] (const juce::Identifier& key)
            {
                const auto& v = element[key];
                return v.isVoid() ? 0.0 : static_cast<double> (v);
            };
            p.time = number (kT);
            p.value = number (kV);
            p.handleInX = number (kHix);
            p.handleInY = number (kHiy);
            p.handleOutX = number (kHox);
            p.handleOutY = number (kHoy);
            p.handlesBroken = static_cast<bool> (element[kHb]);
        }
        // An element that is no object still adds a default point, so the list is as long as the
        // array.
        points.push_back (p);
    }
    return points;
}

juce::File lfoPresetsFolder()
{
    return createdFolder (glimmerodeDocuments().getChildFile ("LFO Presets"));
}

juce::File savedShapesFolder()
{
    return createdFolder (glimmerodeDocuments().getChildFile ("Shapes"));
}

juce::String savedShapeFileName (const juce::String& kind, int number)
{
    return kind + " " + juce::String (number).paddedLeft ('0', 2) + ".glshape";
}

juce::String savedShapeKind (int canvasTab)
{
    return canvasTab == 1 ? "Depth" : canvasTab == 2 ? "Speed" : "Shape";
}

juce::File saveLfoPresetFile (const juce::File& chosen, const LfoPresetData& preset)
{
    if (chosen.getFullPathName().isEmpty())
        return {};
    const auto target = chosen.withFileExtension (".gllfop");
    auto* root = new juce::DynamicObject();
    // readLfoPresetFile does not consult this number; it goes by the member names alone.
    root->setProperty ("version", 2);
    root->setProperty ("cycles", preset.cycles);
    root->setProperty ("depth", preset.depth);
    root->setProperty ("noteBeats", preset.noteBeats);
    root->setProperty ("tiedEndpoints", preset.tiedEndpoints);
    root->setProperty ("perpMode", preset.perpMode);
    root->setProperty ("shape", pointListToVar (preset.shape));
    root->setProperty ("depthEnv", pointListToVar (preset.depthEnv));
    root->setProperty ("speedEnv", pointListToVar (preset.speedEnv));
    return writeJson (target, root) ? target : juce::File();
}

std::optional<LfoPresetData> readLfoPresetFile (const juce::File& file)
{
    juce::String refusal;
    return readLfoPresetFile (file, refusal);
}

std::optional<LfoPresetData> readLfoPresetFile (const juce::File& file, juce::String& refusal)
{
    const auto root = readJsonObject (file, refusal);
    if (! root)
        return std::nullopt;
    // Takes the fallback for a member that is absent or null; any other value is left to the var's
    // own conversion.
    auto member = [&root] (const char* key, const juce::var& fallback)
    {
        const auto& v = (*root)[juce::Identifier (key)];
        return v.isVoid() ? fallback : v;
    };
    LfoPresetData preset;
    preset.cycles = static_cast<double> (member ("cycles", 4.0));
    preset.depth = static_cast<double> (member ("depth", 2.0));
    // Without this member the length reads as 0, not the 4.0 a fresh LfoPresetData has; the other
    // fallbacks here equal the struct's defaults.
    preset.noteBeats = static_cast<double> (member ("noteBeats", 0.0));
    preset.tiedEndpoints = static_cast<bool> (member ("tiedEndpoints", true));
    preset.perpMode = static_cast<bool> (member ("perpMode", false));
    preset.shape = pointListFromVar ((*root)["shape"]);
    preset.depthEnv = pointListFromVar ((*root)["depthEnv"]);
    preset.speedEnv = pointListFromVar ((*root)["speedEnv"]);
    if (preset.depthEnv.empty())
        preset.depthEnv = makeFlatEnvelopePoints();
    if (preset.speedEnv.empty())
        preset.speedEnv = makeFlatEnvelopePoints();
    return preset;
}

juce::Array<juce::File> listLfoPresetFiles()
{
    return lfoPresetsFolder().findChildFiles (juce::File::findFiles, false, "*.gllfop");
}

juce::File exportWaveformFile (const juce::File& chosen, const std::vector<PitchPoint>& points)
{
    if (chosen.getFullPathName().isEmpty())
        return {};
    const auto target = chosen.withFileExtension (".glwav");
    auto* root = new juce::DynamicObject();
    root->setProperty ("points", pointListToVar (points));
    root->setProperty ("version", 1);
    return writeJson (target, root) ? target : juce::File();
}

std::vector<PitchPoint> importWaveformFile (const juce::File& file)
{
    juce::String refusal;
    return importWaveformFile (file, refusal);
}

std::vector<PitchPoint> importWaveformFile (const juce::File& file, juce::String& refusal)
{
    // Cleared before the path check, so an empty result with an empty refusal means that no file
    // was chosen, while a failed read has a reason.
    refusal.clear();
    if (file.getFullPathName().isEmpty())
        return {};
    const auto root = readJsonObject (file, refusal);
    if (! root)
        return {};
    auto points = pointListFromVar ((*root)["points"]);
    if (points.empty())
        refusal = "It holds no points";
    return points;
}

juce::File saveCurrentShape (int canvasTab, const std::vector<PitchPoint>& points)
{
    const auto folder = savedShapesFolder();
    const auto kind = savedShapeKind (canvasTab);
    int n = 1;
    // Takes the lowest free number: with 01 and 03 present the new file is 02. Each kind counts
    // separately.
    while (folder.getChildFile (savedShapeFileName (kind, n)).existsAsFile())
        ++n;
    const auto target = folder.getChildFile (savedShapeFileName (kind, n));
    auto* root = new juce::DynamicObject();
    root->setProperty ("points", pointListToVar (points));
    // Tab 0 draws in -1..1 and the other tabs in 0..1; savedShapePointsFor relies on this flag to
    // convert.
    root->setProperty ("range01", canvasTab != 0);
    return writeJson (target, root) ? target : juce::File();
}

std::vector<SavedShape> listSavedShapes()
{
    auto files = savedShapesFolder().findChildFiles (juce::File::findFiles, false, "*.glshape");
    // Sorted here because the folder listing promises no order. Names compare as text, so "Depth
    // 100" comes before "Depth 99".
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    std::vector<SavedShape> shapes;
    for (const auto& file : files)
    {
        juce::String unread;   // a library entry that cannot be read is left out of the menu
        const auto root = readJsonObject (file, unread);
        if (! root)
            continue;
        auto points = pointListFromVar ((*root)["points"]);
        if (points.size() < 2)
            continue;
        // A file without "range01" reads as false and so counts as a -1..1 shape.
        shapes.push_back ({ file, file.getFileNameWithoutExtension(), std::move (points),
                            static_cast<bool> ((*root)["range01"]) });
    }
    return shapes;
}

std::vector<PitchPoint> savedShapePointsFor (const SavedShape& shape, bool envelopeCanvas)
{
    // Works on a copy, so the library entry keeps its own range and can be fitted to either canvas
    // again.
    auto points = shape.points;
    const double low = envelopeCanvas ? 0.0 : -1.0;
    for (auto& p : points)
    {
        if (shape.range01 && ! envelopeCanvas)
        {
            // Handles are offsets from their point, so they take the scale but not the shift:
            // value 0.75 becomes 0.5, while a handle of 0.2 becomes 0.4.
            p.value = 2.0 * p.value - 1.0;
            p.handleInY *= 2.0;
            p.handleOutY *= 2.0;
        }
        else if (! shape.range01 && envelopeCanvas)
        {
            // The inverse mapping: value -0.5 becomes 0.25 and a handle of 0.4 becomes 0.2. Times
            // and the handles' X parts stay as they are in both directions.
            p.value = 0.5 * p.value + 0.5;
            p.handleInY *= 0.5;
            p.handleOutY *= 0.5;
        }
        // Runs even when the ranges already match, so a stored 1.3 comes out as 1. Only the
        // point's value is limited; its handles keep their length.
        p.value = p.value < low ? low : juce::jmin (p.value, 1.0);
    }
    return points;
}
