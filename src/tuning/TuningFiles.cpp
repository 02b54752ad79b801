// The user tuning files: their folder and names, the JSON writer and reader, and Scala imports.
#include "tuning/TuningFiles.h"
#include "platform/BoundedDocuments.h"

#include "tuning/TuningPresets.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier kName ("name"), kCategory ("category"), kRootDependent ("rootDependent"),
    kNumIntervals ("numIntervals"), kCentOffsets ("centOffsets"), kSourcePath ("sourcePath");

constexpr const char* kCustomCategory = "Custom";
constexpr const char* kTuningExtension = ".gltune";
constexpr int kJsonDecimalPlaces = 15;

bool countIsAllowed (double count) { return count >= 1 && count <= kMaxTuningDegrees; }

Tuning userTuning()
{
    Tuning t;
    t.category = kCustomCategory;
    t.builtIn = false;
    return t;
}

juce::String firstWord (const juce::String& line)
{
    return line.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false);
}

std::optional<double> centsOfRatio (double numerator, double denominator)
{
    if (numerator > 0.0 && denominator > 0.0)
        return 1200.0 * std::log2 (numerator / denominator);
    return std::nullopt;
}

/** One Scala degree read from its word. */
struct ScalaDegree
{
    std::optional<double> cents;   // nothing: the degree moves nothing
    bool finite = true;            // false: a number of the word is infinite or not a number
};

/** One Scala degree: "a/b" a ratio, a word with a point cents, a bare integer n the ratio n/1.
    No cents for a ratio that is not positive, or for an exponent too long for the framework's
    reader. A number that reads as infinite or as no number at all ("9/inf", "1e999") makes the
    degree not finite: it would retune notes to pitches that do not exist. */
ScalaDegree scalaDegreeCents (const juce::String& word)
{
    if (! BoundedDocuments::exponentWithinParser (word))
        return {};

    const auto checked = [] (std::initializer_list<double> read, std::optional<double> cents)
    {
        bool finite = ! cents || std::isfinite (*cents);
        for (auto value : read)
            finite = finite && std::isfinite (value);
        return ScalaDegree { cents, finite };
    };

    if (word.containsChar ('/'))
    {
        auto tokens = juce::StringArray::fromTokens (word, "/", "");
        const auto numerator = tokens[0].getDoubleValue();
        const auto denominator = tokens[1].getDoubleValue();
        return checked ({ numerator, denominator }, centsOfRatio (numerator, denominator));
    }
    if (word.containsChar ('.'))
    {
        const auto cents = word.getDoubleValue();
        return checked ({ cents }, cents);
    }
    return checked ({}, centsOfRatio ((double) word.getLargeIntValue(), 1.0));
}

juce::String failedToRead (const juce::File& file)
{
    return "Failed to read file:\n" + file.getFullPathName();
}
} // namespace

juce::File tuningsFolder()
{
    auto folder = PlatformFolders::productFolder().getChildFile ("tunings");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::File customTuningFile (const juce::String& name)
{
    auto fileName = name;
    for (auto c : juce::String (" /\\:*?\"<>|"))
        fileName = fileName.replaceCharacter (c, '_');
    return tuningsFolder().getChildFile (fileName + kTuningExtension);
}

juce::String customTuningJson (const Tuning& tuning)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (kName, tuning.name);
    object->setProperty (kCategory, kCustomCategory);
    object->setProperty (kRootDependent, tuning.rootDependent);
    object->setProperty (kNumIntervals, (int) tuning.numIntervals);
    juce::Array<juce::var> offsets;
    for (auto offset : tuning.centOffsets)
        offsets.add (offset);
    object->setProperty (kCentOffsets, offsets);
    if (tuning.sourcePath.isNotEmpty())
        object->setProperty (kSourcePath, tuning.sourcePath);
    return juce::JSON::toString (juce::var (object), true, kJsonDecimalPlaces);
}

bool saveCustomTuning (const Tuning& tuning)
{
    return writeWholeTextFile (customTuningFile (tuning.name), customTuningJson (tuning));
}

std::vector<Tuning> loadCustomTunings()
{
    std::vector<Tuning> tunings;
    for (const auto& file : tuningsFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + kTuningExtension))
    {
        juce::String text;
        juce::var parsed;
        if (! BoundedDocuments::readTextFile (file, text) || BoundedDocuments::parseJson (text, parsed).failed())
            continue;

        auto t = userTuning();
        t.name = parsed.getProperty (kName, "Custom").toString();
        t.rootDependent = (bool) parsed.getProperty (kRootDependent, true);
        const auto count = (double) parsed.getProperty (kNumIntervals, 12);
        if (! countIsAllowed (count))
            continue;
        t.numIntervals = (std::int32_t) count;
        if (const auto* offsets = parsed.getProperty (kCentOffsets, {}).getArray())
            for (const auto& offset : *offsets)
                t.centOffsets.push_back ((double) offset);
        // An offset of "-1e999" reads as an infinity, which would retune notes to no pitch at all.
        if (! std::all_of (t.centOffsets.begin(), t.centOffsets.end(), [] (double c) { return std::isfinite (c); }))
            continue;
        t.sourcePath = parsed.getProperty (kSourcePath, "").toString();
        tunings.push_back (std::move (t));
    }
    return tunings;
}

void deleteCustomTuning (const Tuning& tuning)
{
    if (tuning.builtIn)
        return;
    const auto file = customTuningFile (tuning.name);
    if (file.existsAsFile())
        file.deleteFile();
}

std::optional<Tuning> parseScalaTuning (const juce::File& file, juce::String& error)
{
    juce::String text;
    if (file.isDirectory() || ! BoundedDocuments::readTextFile (file, text))
    {
        error = failedToRead (file);
        return std::nullopt;
    }

    enum class State { description, count, degrees };
    auto state = State::description;
    auto t = userTuning();
    t.sourcePath = file.getFullPathName();
    int count = 0;
    std::vector<std::optional<double>> values;
    bool allFinite = true;

    for (auto line : juce::StringArray::fromLines (text))
    {
        line = line.trim();
        if (line.startsWithChar ('!'))
            continue;
        if (state == State::description)
        {
            t.name = line.isNotEmpty() ? line : file.getFileNameWithoutExtension();
            state = State::count;
        }
        else if (state == State::count)
        {
            const auto parsed = firstWord (line).getLargeIntValue();
            if (! countIsAllowed ((double) parsed))
                break;
            count = (int) parsed;
            state = State::degrees;
        }
        else if (line.isNotEmpty() && (int) values.size() < count)
        {
            const auto degree = scalaDegreeCents (firstWord (line));
            allFinite = allFinite && degree.finite;
            values.push_back (degree.cents);
        }
    }

    if (! countIsAllowed (count) || ! allFinite)
    {
        error = failedToRead (file);
        return std::nullopt;
    }

    // The unison is implicit and the last value (the period) is never a degree of its own. In a
    // 12-degree table degree k sits on the k-th semitone above the root, so it stores its distance
    // from that semitone (a 350-cent third stays a third); other tables step by their own size and
    // store the distance from the nearest semitone. A degree without a usable ratio moves nothing.
    t.numIntervals = count;
    t.rootDependent = count == 12;
    t.centOffsets.assign ((size_t) count, 0.0);
    for (size_t i = 0; i < values.size() && (int) i + 1 < count; ++i)
        if (values[i])
            t.centOffsets[i + 1] = t.rootDependent ? *values[i] - 100.0 * (double) (i + 1)
                                                   : distanceFromNearestSemitone (*values[i]);
    return t;
}

std::optional<Tuning> importScalaTuning (const juce::File& file, juce::String& error)
{
    auto tuning = parseScalaTuning (file, error);
    if (tuning)
        saveCustomTuning (*tuning);   // a failed write keeps the previous file and stays silent
    return tuning;
}
