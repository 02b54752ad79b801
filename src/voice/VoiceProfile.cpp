// VoiceProfile: validity and the "VoiceProfile" XML element.
#include "voice/VoiceProfile.h"

namespace
{
// Turns a voice profile into an XML element and back, and supplies the small operations on the
// record itself. Numbers, flags and shape vectors each go through a helper pair or a matching
// convention, so writer and reader must change together. Vowels are matched by position and shapes
// by their register number. Reading overwrites the record in place, so what it held before can
// survive where the element has no entry.
constexpr int kShapeDecimals = 5;

/** The framework's double attribute form keeps one decimal on whole values ("-100.0"). */
void setNumber (juce::XmlElement& e, const char* key, float value)
{
    e.setAttribute (juce::Identifier (key), (double) value);
}

// The fallback serves only a missing attribute; text that is not a number reads as 0.
float readNumber (const juce::XmlElement& e, const char* key, float fallback)
{
    return (float) e.getDoubleAttribute (juce::Identifier (key), (double) fallback);
}

/** Flags are read as integers: any non-zero integer is true, text that is not a number false. */
bool readFlag (const juce::XmlElement& e, const char* key)
{
    return e.getIntAttribute (juce::Identifier (key), 0) != 0;
}

// Writes the bands in order with five decimals, so 0.25 becomes "0.25000" and a reloaded band can
// differ by rounding. The single space is the separator readShapeText splits at.
juce::String shapeText (const VoiceProfile::Shape& shape)
{
    juce::StringArray numbers;
    for (float x : shape.v)
        numbers.add (juce::String ((double) x, kShapeDecimals));
    return numbers.joinIntoString (" ");
}

/** Splits at every single space: two spaces in a row give an empty token, which reads 0. Elements
    beyond the tokens keep their values. */
void readShapeText (const juce::String& text, VoiceProfile::Shape& shape)
{
    int index = 0;
    int start = 0;
    const int length = text.length();
    // The test is <= so that an empty token at the very end still counts: "0.5 " sets band 0 to
    // 0.5 and band 1 to 0, and an empty text sets band 0 to 0. Bands past the sixteenth are
    // ignored.
    while (index < VoiceProfile::kShapeBands && start <= length)
    {
        int end = text.indexOfChar (start, ' ');
        // The last token has no space after it, so it runs to the end of the text. Setting start
        // to length + 1 then ends the loop.
        if (end < 0)
            end = length;
        shape.v[(size_t) index++] = (float) text.substring (start, end).getDoubleValue();
        start = end + 1;
    }
}
} // namespace

// Only the hold count and the two formants are checked, so a vowel without any spectral shape
// still passes.
bool VoiceProfile::hasAllVowels() const noexcept
{
    for (const auto& vowel : vowels)
        if (! vowel.isValid())
            return false;
    return true;
}

// The vowels are plain arrays, so copying them allocates nothing, and swapping the names avoids
// copying the text. Afterwards the other profile holds this one's old name and its own numbers. A
// field added to the struct must be added here too, or it is silently left behind.
void VoiceProfile::moveFrom (VoiceProfile&& other) noexcept
{
    vowels = other.vowels;
    name.swapWith (other.name);
    noiseFloorDb = other.noiseFloorDb;
    quietPeakDb = other.quietPeakDb;
    loudPeakDb = other.loudPeakDb;
    haveLevels = other.haveLevels;
    gateOnDb = other.gateOnDb;
    gateOffDb = other.gateOffDb;
    loudFloorDb = other.loudFloorDb;
    inputGainDb = other.inputGainDb;
    haveChain = other.haveChain;
    pitchLoNote = other.pitchLoNote;
    pitchHiNote = other.pitchHiNote;
}

const char* VoiceProfile::vowelName (int index) noexcept
{
    // The order must follow VowelIndex, since the enum value is the index. The clamp turns -1 into
    // "OO" and 9 into "EE".
    static const char* const names[numVowels] = { "OO", "OH", "AH", "EH", "EE" };
    return names[juce::jlimit (0, numVowels - 1, index)];
}

std::unique_ptr<juce::XmlElement> VoiceProfile::toXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("VoiceProfile");
    root->setAttribute ("name", name);
    setNumber (*root, "noiseFloorDb", noiseFloorDb);
    setNumber (*root, "quietPeakDb", quietPeakDb);
    setNumber (*root, "loudPeakDb", loudPeakDb);
    // Written as 1 or 0 because readFlag reads an integer; a word such as "true" would come back
    // as false.
    root->setAttribute ("haveLevels", haveLevels ? 1 : 0);
    setNumber (*root, "gateOnDb", gateOnDb);
    setNumber (*root, "gateOffDb", gateOffDb);
    setNumber (*root, "loudFloorDb", loudFloorDb);
    setNumber (*root, "inputGainDb", inputGainDb);
    root->setAttribute ("haveChain", haveChain ? 1 : 0);
    setNumber (*root, "pitchLoNote", pitchLoNote);
    setNumber (*root, "pitchHiNote", pitchHiNote);

    // Unmeasured vowels are written too, with their zeros. Leaving one out would shift the later
    // ones, as fromXml counts elements and ignores the names.
    for (int i = 0; i < numVowels; ++i)
    {
        const auto& vowel = vowels[(size_t) i];
        auto* element = root->createNewChildElement ("Vowel");
        element->setAttribute ("name", vowelName (i));
        setNumber (*element, "f1", vowel.f1);
        setNumber (*element, "f2", vowel.f2);
        setNumber (*element, "f1Spread", vowel.f1Spread);
        setNumber (*element, "f2Spread", vowel.f2Spread);
        setNumber (*element, "brightness", vowel.brightness);
        setNumber (*element, "reso", vowel.reso);
        setNumber (*element, "f0", vowel.f0);
        element->setAttribute ("reps", vowel.reps);

        for (int reg = 0; reg < kRegisters; ++reg)
        {
            const auto& shape = vowel.shapes[(size_t) reg];
            // Shapes can be left out because each carries its register: a vowel with only the high
            // hold writes one "Shape" with reg 1.
            if (! shape.isPresent())
                continue;
            auto* s = element->createNewChildElement ("Shape");
            s->setAttribute ("reg", reg);
            setNumber (*s, "f0", shape.f0);
            s->setAttribute ("reps", shape.reps);
            s->setAttribute ("v", shapeText (shape));
        }
    }
    return root;
}

void VoiceProfile::fromXml (const juce::XmlElement& e)
{
    name = e.getStringAttribute ("name");
    noiseFloorDb = readNumber (e, "noiseFloorDb", kNoFloorDb);
    quietPeakDb = readNumber (e, "quietPeakDb", 0.0f);
    loudPeakDb = readNumber (e, "loudPeakDb", 0.0f);
    haveLevels = readFlag (e, "haveLevels");
    gateOnDb = readNumber (e, "gateOnDb", 0.0f);
    gateOffDb = readNumber (e, "gateOffDb", 0.0f);
    loudFloorDb = readNumber (e, "loudFloorDb", 0.0f);
    // A missing gain must not read as 0, which is a valid gain in dB, so it takes the marker for
    // not measured.
    inputGainDb = readNumber (e, "inputGainDb", kInputGainNotMeasured);
    haveChain = readFlag (e, "haveChain");
    pitchLoNote = readNumber (e, "pitchLoNote", 0.0f);
    pitchHiNote = readNumber (e, "pitchHiNote", 0.0f);

    // The i-th "Vowel" fills vowel i whatever its name says.
    int index = 0;
    for (const auto* element : e.getChildWithTagNameIterator ("Vowel"))
    {
        // A sixth "Vowel" is ignored. With only three, vowels 3 and 4 keep their old contents.
        if (index >= numVowels)
            break;
        auto& vowel = vowels[(size_t) index++];
        // Within an element that is present, a missing number becomes 0 instead of keeping the old
        // value.
        vowel.f1 = readNumber (*element, "f1", 0.0f);
        vowel.f2 = readNumber (*element, "f2", 0.0f);
        vowel.f1Spread = readNumber (*element, "f1Spread", 0.0f);
        vowel.f2Spread = readNumber (*element, "f2Spread", 0.0f);
        vowel.brightness = readNumber (*element, "brightness", 0.0f);
        vowel.reso = readNumber (*element, "reso", 0.0f);
        vowel.f0 = readNumber (*element, "f0", 0.0f);
        vowel.reps = element->getIntAttribute ("reps", 0);

        for (const auto* s : element->getChildWithTagNameIterator ("Shape"))
        {
            // The clamp keeps the index inside the array: a reg of 7 lands in register 1, and a
            // negative or missing one in register 0. If two shapes name the same register, the
            // later one overwrites the earlier.
            auto& shape = vowel.shapes[(size_t) juce::jlimit (0, kRegisters - 1, s->getIntAttribute ("reg", 0))];
            shape.f0 = readNumber (*s, "f0", 0.0f);
            shape.reps = s->getIntAttribute ("reps", 0);
            // Without "v" the shape takes the new f0 and reps but keeps its previous bands.
            if (s->hasAttribute ("v"))
                readShapeText (s->getStringAttribute ("v"), shape);
        }
    }
}
