/*
 * Turns colour themes into JSON files and back, and locates the folder that holds them. Reading
 * parses the file once, then takes each colour through readThemeColour, so a missing or wrongly
 * typed entry costs only that colour its default. Writing stores the colours as hexadecimal text
 * and hands the finished string to writeWholeTextFile. Both directions share the key identifiers,
 * so renaming a colour key makes files saved earlier fall back to the default for it.
 */
#include "theme/ColourTheme.h"
#include "platform/BoundedDocuments.h"

#include "platform/WholeFileWriter.h"

#include "platform/PlatformFolders.h"

namespace
{
const char* const kThemesFolderName = "Themes";
// Written into each saved theme; readFromFile does not look at it.
constexpr int kThemeFileVersion = 1;

const juce::Identifier kNameKey ("name");
const juce::Identifier kVersionKey ("version");
const juce::Identifier kBackgroundKey ("background");
const juce::Identifier kHeaderKey ("headerBg");
const juce::Identifier kAccentKey ("accent");
const juce::Identifier kAccent2Key ("accent2");
const juce::Identifier kNoteKey ("noteDefault");
const juce::Identifier kGridKey ("gridLine");
const juce::Identifier kPlayheadKey ("playheadColor");
const juce::Identifier kPlayKey ("playColor");
const juce::Identifier kCreatedDateKey ("createdDate");

// Gives -1 for a character that is not a hexadecimal digit, which readThemeColour uses to skip it.
int hexDigitValue (juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9') return (int) (c - '0');
    if (c >= 'a' && c <= 'f') return (int) (c - 'a') + 10;
    if (c >= 'A' && c <= 'F') return (int) (c - 'A') + 10;
    return -1;
}

juce::String colourText (std::uint32_t argb)
{
    // Widening from unsigned keeps the value positive. Leading zeros are dropped, so 0x0010FF00
    // becomes "10ff00", which readThemeColour still reads back as the same number.
    return juce::String::toHexString ((juce::int64) argb);
}
} // namespace

//==================================================================================================
juce::File userThemesFolder()
{
    const auto product = PlatformFolders::productFolder();
    if (product == juce::File())
        return {};
    return product.getChildFile (kThemesFolderName);
}

std::uint32_t readThemeColour (const juce::var& parsed, const juce::Identifier& key, std::uint32_t defaultColour)
{
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! object->hasProperty (key))
        return defaultColour;

    const auto& value = object->getProperty (key);

    // Checked before the integer cases: a var holding a string would convert to a number.
    if (value.isString())
    {
        // Other characters are skipped, so "#FF22C55E" gives 0xFF22C55E. Each digit shifts the
        // earlier ones left by four bits, and from the ninth on the oldest fall out at the top.
        // Six digits leave the alpha at 0, and a string without hexadecimal digits gives 0 rather
        // than the default.
        std::uint32_t colour = 0;
        for (auto p = value.toString().getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto digit = hexDigitValue (*p);
            if (digit >= 0)
                colour = (colour << 4) | (std::uint32_t) digit;
        }
        return colour;
    }

    // Masking also accepts colours stored as signed 32-bit numbers: -14498466 becomes 0xFF22C55E.
    if (value.isInt() || value.isInt64())
        return (std::uint32_t) ((juce::uint64) (juce::int64) value & 0xFFFFFFFFu);

    return defaultColour;
}

ColourTheme ColourTheme::readFromFile (const juce::File& file)
{
    ColourTheme theme;
    theme.file = file;

    const auto parsed = BoundedDocuments::parseJsonFile (file);
    // The name is still empty here, which marks the record as holding no theme; the colours keep
    // their defaults.
    if (parsed.isVoid())
        return theme;

    auto* object = parsed.getDynamicObject();
    // Only a missing name falls back to the file name. A name that is present but empty stays
    // empty, and so marks the file as holding no theme.
    theme.name = (object != nullptr && object->hasProperty (kNameKey))
                     ? object->getProperty (kNameKey).toString()
                     : file.getFileNameWithoutExtension();

    if (object != nullptr && object->hasProperty (kCreatedDateKey))
        theme.createdDate = object->getProperty (kCreatedDateKey).toString();

    theme.background = readThemeColour (parsed, kBackgroundKey, kDefaultBackground);
    theme.header = readThemeColour (parsed, kHeaderKey, kDefaultHeader);
    theme.accent = readThemeColour (parsed, kAccentKey, kDefaultAccent);
    theme.accent2 = readThemeColour (parsed, kAccent2Key, kDefaultAccent2);
    theme.note = readThemeColour (parsed, kNoteKey, kDefaultNote);
    theme.grid = readThemeColour (parsed, kGridKey, kDefaultGrid);
    theme.playhead = readThemeColour (parsed, kPlayheadKey, kDefaultPlayhead);
    theme.play = readThemeColour (parsed, kPlayKey, kDefaultPlay);
    return theme;
}

void ColourTheme::writeToFile (const ColourTheme& theme)
{
    if (theme.file == juce::File())
        return;

    // The var takes shared ownership of the object, so the raw pointer stays valid while json
    // lives and needs no delete.
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    object->setProperty (kNameKey, theme.name);
    object->setProperty (kVersionKey, kThemeFileVersion);
    object->setProperty (kBackgroundKey, colourText (theme.background));
    object->setProperty (kHeaderKey, colourText (theme.header));
    object->setProperty (kAccentKey, colourText (theme.accent));
    object->setProperty (kAccent2Key, colourText (theme.accent2));
    object->setProperty (kNoteKey, colourText (theme.note));
    object->setProperty (kGridKey, colourText (theme.grid));
    object->setProperty (kPlayheadKey, colourText (theme.playhead));
    object->setProperty (kPlayKey, colourText (theme.play));
    object->setProperty (kCreatedDateKey, theme.createdDate);

    // The true asks for the whole object on one line.
    const auto text = juce::JSON::toString (json, true);

    writeWholeTextFile (theme.file, text);
}
