// The custom chord list and its file.
#include "pianoroll/stamps/CustomChord.h"

#include "platform/BoundedDocuments.h"
#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

#include <algorithm>
#include <cmath>

// Moves the user's chord list to and from one JSON file. Reading runs from the file through the
// size-bounded parser to customChordsFromJson; writing runs through customChordsToJson to a
// whole-file write. Damage is contained per element: a malformed one falls back to defaults and
// keeps its place, so the list has as many chords as the array has elements.
juce::File customChordsFile()
{
    return PlatformFolders::productFolder().getChildFile ("custom_chords.json");
}

bool customChordsFromJson (const juce::var& json, std::vector<CustomChord>& chords)
{
    const auto* elements = json.getArray();

    if (elements == nullptr)
        return false;

    // Cleared only after the array check, so a failed parse cannot wipe the chords already held.
    chords.clear();

    for (const auto& element : *elements)
    {
        CustomChord chord;
        chord.name = "Custom";

        if (auto* object = element.getDynamicObject())
        {
            if (object->hasProperty ("name"))
                chord.name = object->getProperty ("name").toString();

            if (object->hasProperty ("family"))
                chord.family = object->getProperty ("family").toString();

            if (object->hasProperty ("allowInversions"))
                chord.allowInversions = (bool) object->getProperty ("allowInversions");

            if (const auto* intervals = object->getProperty ("intervals").getArray())
            {
                for (const auto& value : *intervals)
                {
                    if ((int) chord.intervals.size() >= kMaxCustomChordIntervals)
                        break;

                    const auto semitones = (double) value;

                    // Clamped as a double before the cast, since converting a value beyond int's
                    // range is undefined. 200 becomes 127, -3 becomes 0 and 7.9 becomes 7; order
                    // and duplicates stay as the file has them.
                    if (std::isfinite (semitones))
                        chord.intervals.push_back ((int) juce::jlimit (0.0, 127.0, semitones));
                }
            }
        }

        // Keeps the rule that a loaded chord has at least one interval.
        if (chord.intervals.empty())
            chord.intervals = { 0 };

        chords.push_back (std::move (chord));
    }

    return true;
}

juce::String customChordsToJson (const std::vector<CustomChord>& chords)
{
    juce::Array<juce::var> list;

    for (const auto& chord : chords)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", chord.name);
        object->setProperty ("family", chord.family);
        object->setProperty ("allowInversions", chord.allowInversions);

        juce::Array<juce::var> intervals;

        for (const auto interval : chord.intervals)
            intervals.add (interval);

        object->setProperty ("intervals", intervals);
        // The var takes a counted reference to the object, which frees it with the list; no delete
        // is needed.
        list.add (juce::var (object));
    }

    return juce::JSON::toString (juce::var (list), true);
}

void readCustomChordsFile (const juce::File& file, std::vector<CustomChord>& chords)
{
    if (! file.existsAsFile())
        return;

    // A file too large or nested too deep parses to nothing, which leaves the list alone.
    customChordsFromJson (BoundedDocuments::parseJsonFile (file), chords);
}

bool writeCustomChordsFile (const juce::File& file, const std::vector<CustomChord>& chords)
{
    // On a first save the folder may not exist yet; an existing one is left as it is.
    file.getParentDirectory().createDirectory();
    return writeWholeTextFile (file, customChordsToJson (chords));
}
