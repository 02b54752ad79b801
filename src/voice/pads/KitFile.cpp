// Kit files: writing and reading the "Trig" elements, their lists and take audio.
#include "voice/pads/KitFile.h"
#include "platform/BoundedDocuments.h"

#include "platform/WholeFileWriter.h"

#include <cmath>

namespace
{
// Turns pads into a kit document and back. Writing goes from writeKitFile through appendKitPads,
// which puts a pad's settings, lists and encoded takes into the attributes of one element; reading
// goes from readKitFile through readKitPads to readPad, which bounds the counts, note, similarity
// and guard it finds. The caller's pads are replaced only after the whole document has been read.
// Both directions need the rate of the takes in memory, because the text form stores audio at a
// fixed rate of its own.
constexpr const char* kRootTag = "GLKit";
constexpr const char* kPadTag = "Trig";
// Digits kept after the point, so a saved value comes back rounded: at two decimals a level of
// -12.3456 returns as -12.35.
constexpr int kLevelDecimals = 2, kBrightnessDecimals = 3, kFeatureDecimals = 5;
constexpr int kLowestNote = 0, kHighestNote = 127;
constexpr float kLowestSimilarity = -1.0f, kHighestSimilarity = 1.0f;
// A hand-edited guard outside the GUARD knob's span could freeze a pad or make it chatter.
constexpr float kLowestGuardMs = 30.0f, kHighestGuardMs = 250.0f;

/** Values each followed by a comma, so that the text ends with one. */
template <size_t N>
juce::String listText (const std::array<float, N>& values, int count, int decimals)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << juce::String ((double) values[(size_t) i], decimals) << ",";
    return text;
}

/** Entry i of a comma list into values[i] for i below count; entries the list lacks stay. */
template <size_t N>
void readList (const juce::String& text, std::array<float, N>& values, int count)
{
    const auto tokens = BoundedDocuments::splitList (text);
    // The smallest of the three bounds wins, so neither a short list nor an oversized count runs
    // past the tokens or the array.
    for (int i = 0; i < juce::jmin (count, tokens.size(), (int) N); ++i)
        values[(size_t) i] = (float) tokens[i].getDoubleValue();
}

// Guards the clamps in readPad: a NaN compares false with both bounds and would pass through
// jlimit unchanged. An infinity takes the fallback too, instead of landing on a bound.
float finiteOr (double value, float fallback)
{
    return std::isfinite (value) ? (float) value : fallback;
}

TriggerPad readPad (const juce::XmlElement& e, double takeRate)
{
    TriggerPad pad;
    pad.name = e.getStringAttribute ("name", "Trigger");
    pad.note = juce::jlimit (kLowestNote, kHighestNote, e.getIntAttribute ("note", TriggerPad::kDefaultNote));
    pad.vel = e.getIntAttribute ("vel", 1) != 0;
    const auto path = e.getStringAttribute ("sample");
    // A path that is not absolute on this system, such as a drive-letter path read on macOS,
    // leaves the pad without a sample file; juce::File expects absolute paths.
    pad.sample = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    // A negative count would divide by zero in the running mean of the next take.
    pad.tmplN = juce::jlimit (0, TriggerPad::kMaxTakes, e.getStringAttribute ("tmplN", "0").getIntValue());
    pad.simLo = juce::jlimit (kLowestSimilarity, kHighestSimilarity,
                              finiteOr (e.getDoubleAttribute ("simLo", 1.0), TriggerPad::kUntaughtSimilarity));
    pad.guardMs = juce::jlimit (kLowestGuardMs, kHighestGuardMs,
                                finiteOr (e.getDoubleAttribute ("guardMs", TriggerPad::kDefaultGuardMs), TriggerPad::kDefaultGuardMs));
    pad.type = e.getIntAttribute ("type", (int) TriggerPadType::automatic);
    pad.cutSelf = e.getIntAttribute ("cutSelf", 0) != 0;
    // Must be read before the lists below: it limits how many entries each per-take list fills and
    // which "bank" and "aud" attributes are looked up, and its clamp keeps those loops inside the
    // arrays.
    pad.takeCount = juce::jlimit (0, TriggerPad::kMaxTakes, e.getStringAttribute ("takeCount", "0").getIntValue());

    readList (e.getStringAttribute ("takeDb"), pad.takeDb, pad.takeCount);
    readList (e.getStringAttribute ("takeDbE"), pad.takeDbE, pad.takeCount);
    readList (e.getStringAttribute ("takeBr"), pad.takeBr, pad.takeCount);
    for (int i = 0; i < pad.takeCount; ++i)
        readList (e.getStringAttribute ("bank" + juce::String (i)), pad.bank[(size_t) i], TriggerPad::kFeatures);
    readList (e.getStringAttribute ("tmpl"), pad.tmpl, TriggerPad::kTemplateSize);

    // A take whose audio is absent or unreadable is only marked invalid. Its levels, brightness
    // and features stay, and those are what buildTriggerKit works from.
    for (int i = 0; i < pad.takeCount; ++i)
        pad.takeAudioValid[(size_t) i] = decodeTakeAudio (e.getStringAttribute ("aud" + juce::String (i)),
                                                          pad.takeAudio[(size_t) i], takeRate);
    return pad;
}
} // namespace

void appendKitPads (juce::XmlElement& root, const std::vector<TriggerPad>& pads, double takeRate)
{
    for (const auto& pad : pads)
    {
        auto* e = root.createNewChildElement (kPadTag);
        // The clamped count is both stored and used for the lists, so the element cannot announce
        // more takes than it writes.
        const int n = juce::jlimit (0, TriggerPad::kMaxTakes, pad.takeCount);
        e->setAttribute ("name", pad.name);
        e->setAttribute ("note", pad.note);
        e->setAttribute ("vel", pad.vel ? "1" : "0");
        e->setAttribute ("sample", pad.sample.getFullPathName());
        e->setAttribute ("tmplN", pad.tmplN);
        e->setAttribute ("simLo", (double) pad.simLo);
        e->setAttribute ("guardMs", (double) pad.guardMs);
        e->setAttribute ("type", pad.type);
        e->setAttribute ("cutSelf", pad.cutSelf ? "1" : "0");
        e->setAttribute ("takeCount", n);
        e->setAttribute ("takeDb", listText (pad.takeDb, n, kLevelDecimals));
        e->setAttribute ("takeDbE", listText (pad.takeDbE, n, kLevelDecimals));
        e->setAttribute ("takeBr", listText (pad.takeBr, n, kBrightnessDecimals));
        for (int i = 0; i < n; ++i)
            e->setAttribute ("bank" + juce::String (i), listText (pad.bank[(size_t) i], TriggerPad::kFeatures, kFeatureDecimals));
        e->setAttribute ("tmpl", listText (pad.tmpl, TriggerPad::kTemplateSize, kFeatureDecimals));
        // A take without a valid recording gets no attribute; readPad then decodes an empty text
        // and marks the take invalid again.
        for (int i = 0; i < n; ++i)
            if (pad.takeAudioValid[(size_t) i])
                e->setAttribute ("aud" + juce::String (i), encodeTakeAudio (pad.takeAudio[(size_t) i], takeRate));
    }
}

bool readKitPads (const juce::XmlElement& root, std::vector<TriggerPad>& pads, double takeRate)
{
    if (! root.hasTagName (kRootTag))
        return false;

    std::vector<TriggerPad> read;
    read.reserve ((size_t) TriggerPad::kMaxPads);
    for (const auto* child : root.getChildIterator())
    {
        // Pads are taken in document order, and whatever follows the last one that fits is
        // ignored.
        if ((int) read.size() >= TriggerPad::kMaxPads)
            break;
        read.push_back (readPad (*child, takeRate));
    }

    // A kit without pads still counts as read, so after a success `pads` is never empty.
    if (read.empty())
    {
        TriggerPad kick;
        kick.name = "Kick";
        read.push_back (std::move (kick));
    }
    pads = std::move (read);
    return true;
}

bool writeKitFile (const juce::File& target, const std::vector<TriggerPad>& pads, double takeRate)
{
    juce::XmlElement root (kRootTag);
    appendKitPads (root, pads, takeRate);
    return writeWholeFile (target, root.toString());
}

bool readKitFile (const juce::File& file, std::vector<TriggerPad>& pads, double takeRate)
{
    juce::String refusal;
    return readKitFile (file, pads, takeRate, refusal);
}

bool readKitFile (const juce::File& file, std::vector<TriggerPad>& pads, double takeRate, juce::String& refusal)
{
    constexpr int kMaxQuotedKitTagChars = 40;
    const auto root = BoundedDocuments::parseXmlFile (file, BoundedDocuments::kMaxSmallFileBytes, refusal);
    if (root == nullptr)
    {
        // A failure has to come with a reason, so a general one fills in when the parser left
        // none.
        if (refusal.isEmpty())
            refusal = "The file cannot be read";
        return false;
    }
    if (readKitPads (*root, pads, takeRate))
        return true;
    // readKitPads fails only on the root's tag, so the refusal can name that as the cause. The tag
    // comes from the file and may be very long, hence the cut at 40 characters.
    refusal = "Its document is <" + root->getTagName().substring (0, kMaxQuotedKitTagChars) + ">, not a kit's <" + kRootTag + ">";
    return false;
}
