// The user tuning files: their folder and names, the JSON writer and reader, and Scala imports.
#include "tuning/TuningFiles.h"
#include "platform/BoundedDocuments.h"
#include "platform/RegularFileReader.h"

#include "tuning/TuningPresets.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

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

/** One Scala degree read from its word: its cents, or why it cannot be used. */
struct ScalaDegree
{
    std::optional<double> cents;   // nothing: the degree moves nothing
    juce::String refusal;          // not empty: the word is no value a tuning can use
};

/** The words of a degree line begin with their number: digits, or a sign or a point before one. */
bool startsWithNumber (const juce::String& word)
{
    auto p = word.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit (*p);
}

bool isWholeNumber (const juce::String& word)
{
    const auto digits = word.startsWithChar ('+') || word.startsWithChar ('-') ? word.substring (1) : word;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}

/** One Scala degree: "a/b" a ratio, a word with a point cents, a bare integer n the ratio n/1.
    No cents for a ratio that is not positive (it moves nothing). A word that is no number ("inf",
    "nan.0", "9/inf"), or whose number reads as infinite ("100.0e999"), is refused: it would
    retune notes to pitches that do not exist. */
ScalaDegree scalaDegreeCents (const juce::String& word)
{
    const ScalaDegree notANumber { std::nullopt, "is not a number" };
    if (! BoundedDocuments::exponentWithinParser (word))
        return notANumber;

    const auto checked = [&notANumber] (std::initializer_list<double> read, std::optional<double> cents)
    {
        for (auto value : read)
            if (! std::isfinite (value))
                return notANumber;
        if (cents && ! std::isfinite (*cents))
            return notANumber;
        return ScalaDegree { cents, {} };
    };

    if (word.containsChar ('/'))
    {
        auto tokens = juce::StringArray::fromTokens (word, "/", "");
        if (! startsWithNumber (tokens[0]) || ! startsWithNumber (tokens[1]))
            return notANumber;
        const auto numerator = tokens[0].getDoubleValue();
        const auto denominator = tokens[1].getDoubleValue();
        return checked ({ numerator, denominator }, centsOfRatio (numerator, denominator));
    }
    if (word.containsChar ('.'))
    {
        if (! startsWithNumber (word))
            return notANumber;
        const auto cents = word.getDoubleValue();
        return checked ({ cents }, cents);
    }
    if (! isWholeNumber (word))
        return ScalaDegree { std::nullopt, "is neither a ratio, a whole number nor cents" };
    return checked ({}, centsOfRatio ((double) word.getLargeIntValue(), 1.0));
}

/** Where degree `degree` (1 = the first listed value) of a `count`-degree table sits when it
    moves nothing, in cents above the root. */
double nominalCents (int degree, int count)
{
    return count == 12 ? 100.0 * degree : 1200.0 * degree / count;
}

bool offsetIsMeaningful (double cents) { return std::abs (cents) <= kMaxTuningOffsetCents; }

/** A number for a notice: three decimals while it is of a size a tuning means, else three
    significant digits with an exponent ("1e+308"), so a hand-edited 1e308 does not fill the
    notice with hundreds of digits. */
juce::String shortNumberText (double value)
{
    constexpr double kLargestPlainValue = 1.0e6;
    constexpr size_t kShortFormChars = 32;
    if (std::abs (value) < kLargestPlainValue)
        return juce::String (value, 3);

    char text[kShortFormChars] {};
    std::snprintf (text, sizeof (text), "%.3g", value);
    return juce::String (text);
}

juce::String centsText (double cents) { return shortNumberText (cents) + " cents"; }

juce::String beyondRange (double cents)
{
    return centsText (cents) + " lies more than " + juce::String ((int) kMaxTuningOffsetCents) + " cents from its degree";
}

/** Why the files of the tunings folder were skipped, each file's reason given once. */
class SkippedTuningFiles
{
public:
    void report (const juce::File& file, const juce::String& reason)
    {
        const auto key = file.getFullPathName();
        const auto stamp = reason + "|" + juce::String (file.getLastModificationTime().toMilliseconds()) + "|"
                           + juce::String (file.getSize());
        const std::lock_guard<std::mutex> lock (mutex);
        auto& told = toldFor[key];
        if (told == stamp)
            return;
        told = stamp;
        pending.add (file.getFileName() + ": " + reason);
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto notices = pending;
        pending.clear();
        return notices;
    }

    static SkippedTuningFiles& instance()
    {
        static SkippedTuningFiles skipped;
        return skipped;
    }

private:
    std::mutex mutex;
    std::map<juce::String, juce::String> toldFor;
    juce::StringArray pending;
};

juce::String failedToRead (const juce::File& file)
{
    return "Failed to read file:\n" + file.getFullPathName();
}

/** "Failed to read file:", the path, then the reason on its own line ended by a full stop. */
juce::String failedToRead (const juce::File& file, const juce::String& reason)
{
    return failedToRead (file) + "\n" + reason + (reason.endsWithChar ('.') ? "" : ".");
}

juce::String countOutsideRange (const juce::String& countText, int lineNumber)
{
    return "The degree count " + countText.substring (0, 40) + " on line " + juce::String (lineNumber) + " lies outside 1 to "
           + juce::String (kMaxTuningDegrees);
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
        auto& skipped = SkippedTuningFiles::instance();
        juce::String text, unread;
        juce::var parsed;
        if (const auto notAFile = RegularFileReader::describeNotAFile (file); notAFile.isNotEmpty())
        {
            skipped.report (file, notAFile.replaceSection (0, 1, notAFile.substring (0, 1).toLowerCase()));
            continue;
        }
        if (! BoundedDocuments::readTextFile (file, text, BoundedDocuments::kMaxSmallFileBytes, unread))
        {
            skipped.report (file, unread.isNotEmpty() ? unread.substring (0, 1).toLowerCase() + unread.substring (1)
                                                      : juce::String ("the file cannot be read"));
            continue;
        }
        // The JSON reader takes a text of nothing but white space as no value at all, which would
        // list the file as a tuning of twelve equal degrees.
        if (text.trim().isEmpty())
        {
            skipped.report (file, "it is empty");
            continue;
        }
        if (const auto json = BoundedDocuments::parseJson (text, parsed); json.failed())
        {
            skipped.report (file, "it is not JSON (" + json.getErrorMessage() + ")");
            continue;
        }

        auto t = userTuning();
        t.name = parsed.getProperty (kName, "Custom").toString();
        t.rootDependent = (bool) parsed.getProperty (kRootDependent, true);
        const auto count = (double) parsed.getProperty (kNumIntervals, 12);
        if (! countIsAllowed (count))
        {
            const auto& given = parsed.getProperty (kNumIntervals, 12);
            const auto countText = std::isfinite (count) && std::abs (count) >= 1.0e6 ? shortNumberText (count)
                                                                                      : given.toString().substring (0, 40);
            skipped.report (file, "its degree count " + countText
                                      + " lies outside 1 to "
                                      + juce::String (kMaxTuningDegrees));
            continue;
        }
        t.numIntervals = (std::int32_t) count;

        // An offset that is no number, or lies beyond any pitch a degree can mean, would retune
        // notes to no pitch at all.
        juce::String refusal;
        if (const auto* offsets = parsed.getProperty (kCentOffsets, {}).getArray())
        {
            for (int degree = 0; degree < offsets->size() && refusal.isEmpty(); ++degree)
            {
                // Each element reads as a number as the JSON value converts (a quoted "7" is 7, a
                // word without a number 0); only what reads as no number or lies too far is refused.
                const auto& offset = offsets->getReference (degree);
                const auto cents = (double) offset;
                if (! std::isfinite (cents))
                    refusal = "the offset of degree " + juce::String (degree) + " (" + offset.toString().substring (0, 40)
                              + ") is not a number";
                else if (! offsetIsMeaningful (cents))
                    refusal = "the offset of degree " + juce::String (degree) + ", " + beyondRange (cents);
                else
                    t.centOffsets.push_back (cents);
            }
        }
        if (refusal.isNotEmpty())
        {
            skipped.report (file, refusal);
            continue;
        }
        t.sourcePath = parsed.getProperty (kSourcePath, "").toString();
        tunings.push_back (std::move (t));
    }
    return tunings;
}

juce::StringArray takeSkippedTuningFileNotices()
{
    return SkippedTuningFiles::instance().take();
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
    juce::String text, unread;
    // The reader says what stands in a file's place: the framework's folder test also takes a
    // socket for a folder.
    if (! BoundedDocuments::readTextFile (file, text, BoundedDocuments::kMaxSmallFileBytes, unread) && unread.isEmpty())
        unread = "The file cannot be read";
    else if (unread.isEmpty() && text.trim().isEmpty())
        unread = "It is empty";
    if (unread.isNotEmpty())
    {
        error = failedToRead (file, unread);
        return std::nullopt;
    }

    enum class State { description, count, degrees };
    auto state = State::description;
    auto t = userTuning();
    t.sourcePath = file.getFullPathName();
    int count = 0;
    std::vector<std::optional<double>> values;
    std::vector<int> valueLines;
    juce::String degreeRefusal, countRefusal;

    const auto lines = juce::StringArray::fromLines (text);
    for (int lineIndex = 0; lineIndex < lines.size() && degreeRefusal.isEmpty(); ++lineIndex)
    {
        const auto line = lines[lineIndex].trim();
        // The empty piece after the file's last line end is no line of the file.
        if (line.startsWithChar ('!') || (line.isEmpty() && lineIndex == lines.size() - 1))
            continue;
        if (state == State::description)
        {
            t.name = line.isNotEmpty() ? line : file.getFileNameWithoutExtension();
            state = State::count;
        }
        else if (state == State::count)
        {
            // The count is the line's leading integer; its digits are looked at before its value,
            // which the framework's reader lets wrap around.
            const auto word = firstWord (line);
            const auto sign = word.startsWithChar ('-') ? juce::String ("-") : juce::String();
            const auto magnitude = word.startsWithChar ('+') || word.startsWithChar ('-') ? word.substring (1) : word;
            const auto digits = magnitude.initialSectionContainingOnly ("0123456789");
            if (digits.isEmpty())
            {
                countRefusal = "Line " + juce::String (lineIndex + 1) + " (\"" + word.substring (0, 40)
                               + "\") should give the degree count, a whole number from 1 to " + juce::String (kMaxTuningDegrees);
                break;
            }
            const auto parsed = (sign + digits).getLargeIntValue();
            if (digits.trimCharactersAtStart ("0").length() > 9 || ! countIsAllowed ((double) parsed))
            {
                countRefusal = countOutsideRange (sign + digits, lineIndex + 1);
                break;
            }
            count = (int) parsed;
            state = State::degrees;
        }
        else if (line.isNotEmpty() && (int) values.size() < count)
        {
            const auto word = firstWord (line);
            const auto degree = scalaDegreeCents (word);
            const int degreeNumber = (int) values.size() + 1;
            const auto where = "line " + juce::String (lineIndex + 1) + ", degree " + juce::String (degreeNumber) + ": \""
                               + word.substring (0, 40) + "\" ";
            if (degree.refusal.isNotEmpty())
                degreeRefusal = where + degree.refusal;
            else if (degree.cents && ! offsetIsMeaningful (*degree.cents - nominalCents (degreeNumber, count)))
                degreeRefusal = where + "gives " + beyondRange (*degree.cents - nominalCents (degreeNumber, count));
            values.push_back (degree.cents);
        }
    }

    if (! countIsAllowed (count))
    {
        if (countRefusal.isEmpty())
            countRefusal = state == State::description ? "It holds only comments" : "It has no line with the degree count";
        error = failedToRead (file, countRefusal);
        return std::nullopt;
    }
    if (degreeRefusal.isNotEmpty())
    {
        error = failedToRead (file, "At " + degreeRefusal);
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
