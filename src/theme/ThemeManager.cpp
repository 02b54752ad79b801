/*
 * Keeps a table of palettes and the index of the selected one, and derives the editor's general
 * colours from that palette whenever they are asked for. The last entry is the editable one, and
 * the setters leave the others as built. colourSlot ties a slot number to a palette field, so
 * setCustomColour, toXml and fromXml share one order with the attribute names. The state element
 * stores colours as signed decimal text, read back through readDecimal. The grid tone and the
 * Custom palette's name are not part of that element.
 */
#include "theme/ThemeManager.h"

#include <limits>
#include <type_traits>

namespace
{
constexpr float kLightBrightnessThreshold = 0.5f;

// Amounts for juce::Colour's darker and brighter. darker (a) divides each channel by 1 + a, while
// brighter (a) divides each channel's distance from 255 by 1 + a. A white background darkened by
// 0.08 gives 255 / 1.08, so 236.
constexpr float kPanelLift = 0.08f;
constexpr float kBorderLiftDark = 0.1f;
constexpr float kBorderDropLight = 0.12f;
constexpr float kInsetDropDark = 0.15f;
constexpr float kInsetDropLight = 0.05f;

// Dark and Light name the kind of palette the text is drawn on, not the shade of the text: the
// Dark values are the pale ones.
constexpr std::uint32_t kTextDark = 0xFFF1F5F9;
constexpr std::uint32_t kTextLight = 0xFF111111;
constexpr std::uint32_t kSecondaryTextDark = 0xFFB0BEC5;
constexpr std::uint32_t kSecondaryTextLight = 0xFF555555;
constexpr std::uint32_t kDimTextDark = 0xFF8896A4;
constexpr std::uint32_t kDimTextLight = 0xFF777777;

const char* const kThemeTag = "Theme";
const char* const kSkinIndexAttribute = "skinIndex";
// The Custom palette's colours in slot order; "customBg" also marks an element that carries them.
const char* const kCustomColourAttributes[ThemeManager::kNumCustomColourSlots] {
    "customBg", "customHeader", "customAccent", "customAccent2",
    "customNote", "customGrid", "customPlayhead", "customPlay"
};

// The row order is the theme index, and saved states store that index, so moving a row would make
// an old state select another palette. Custom has to stay last, because customPalette() and toXml
// find it with themes.back(). The number of rows has to equal kNumThemes, which bounds the index
// checks.
std::vector<ThemePalette> makeBuiltInPalettes()
{
    // name, background, header, accent, accent2, note, grid, playhead, play, grid opacity
    return {
        { "Midnight",   0xFF090D18, 0xFF000000, 0xFF22C534, 0xFF3B82F6, 0xFF41CC58, 0xFF141A25, 0xFFFBBF24, 0xFF22C55E, 0.65f },
        { "Verdant",    0xFFFFFFFF, 0xFF111811, 0xFF18CB1B, 0xFF0AA9D8, 0xFF3FCD1C, 0xFF9AA4AD, 0xFFFFAD00, 0xFF22C55E, 0.3f },
        { "Obsidian",   0xFF111111, 0xFF0A0A0A, 0xFFA78BFA, 0xFF2DD4BF, 0xFF8B5CF6, 0xFF222222, 0xFFF472B6, 0xFF22C55E, 0.65f },
        { "Deep Ocean", 0xFF03060B, 0xFF020408, 0xFF38BDF8, 0xFFF59E0B, 0xFF0EA5E9, 0xFF162640, 0xFF67E8F9, 0xFF22C55E, 0.65f },
        { "Ember",      0xFF1A0A0A, 0xFF120606, 0xFFF97316, 0xFF38BDF8, 0xFFEA580C, 0xFF2A1515, 0xFFEF4444, 0xFF22C55E, 0.65f },
        { "Slate",      0xFF1E1E2E, 0xFF151520, 0xFF94A3B8, 0xFF60A5FA, 0xFF64748B, 0xFF2A2A3A, 0xFFF1F5F9, 0xFF22C55E, 0.65f },
        { "Sakura",     0xFF1A0F1A, 0xFF130A13, 0xFFF472B6, 0xFFA78BFA, 0xFFEC4899, 0xFF2A1A2A, 0xFFA78BFA, 0xFF22C55E, 0.65f },
        { "Yams",       0xFFFFFFFF, 0xFF271301, 0xFFF98107, 0xFF0D9488, 0xFFFF7A02, 0xFFC7B8B2, 0xFFEF4444, 0xFF22C55E, 0.65f },
        { "B/W",        0xFFF0F0F0, 0xFFDEDEDE, 0xFFFFFFFF, 0xFF666666, 0xFF333333, 0xFFCCCCCC, 0xFFEF4444, 0xFF22C55E, 0.65f },
        { "Crimson",    0xFF000000, 0xFF120404, 0xFFBD3131, 0xFFFBBF24, 0xFFB91C1C, 0xFF270000, 0xFFFBBF24, 0xFF22C55E, 0.65f },
        { "Neon",       0xFF070915, 0xFF040610, 0xFF91F61B, 0xFFF472B6, 0xFF7DDD15, 0xFF0E1225, 0xFF22C55E, 0xFF22C55E, 0.65f },
        { "Cloudscape", 0xFF7EC8F0, 0xFF2D4A61, 0xFF1C7AB8, 0xFF3FBF5F, 0xFFF2FBFF, 0xFF4AA8DE, 0xFFFFFFFF, 0xFF34A853, 0.3f },
        { "Custom",     0xFF0F172A, 0xFF0A0F1A, 0xFF22C55E, 0xFF3B82F6, 0xFF52BA63, 0xFF1E293B, 0xFFFBBF24, 0xFF22C55E, 0.65f },
    };
}

/** The colour of a Custom-colour slot (0 background .. 7 play), or null for any other slot. */
template <typename Palette>
auto* colourSlot (Palette& palette, int slot) noexcept
{
    using Colour = std::conditional_t<std::is_const_v<Palette>, const std::uint32_t, std::uint32_t>;
    // A typed null gives each return the same pointer type, which the deduced auto* requires; a
    // bare nullptr in the default case would not compile.
    Colour* none = nullptr;
    switch (slot)
    {
        case 0: return &palette.background;
        case 1: return &palette.header;
        case 2: return &palette.accent;
        case 3: return &palette.accent2;
        case 4: return &palette.note;
        case 5: return &palette.grid;
        case 6: return &palette.playhead;
        case 7: return &palette.play;
        default: return none;
    }
}

/** A decimal integer as C's strtol reads it: leading blanks, an optional sign, digits up to the
    first non-digit, 0 without digits. Magnitudes beyond 64 bits saturate instead of wrapping, so
    a huge index can never wrap into the valid range. */
juce::int64 readDecimal (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr juce::uint64 kLimit = (juce::uint64) std::numeric_limits<juce::int64>::max();
    juce::uint64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        // The test comes before the multiplication, so the product cannot overflow. Once the limit
        // is reached, each further digit leaves it there.
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }

    // The magnitude is at most the largest int64, so both the cast and the negation stay in range.
    const auto value = (juce::int64) magnitude;
    return negative ? -value : value;
}

/** The 32 bits of a colour written as a signed (or unsigned) decimal. */
std::uint32_t readColourAttribute (const juce::String& text)
{
    // Keeping the low 32 bits makes both spellings of a colour equal: -1 and 4294967295 each read
    // as 0xFFFFFFFF.
    return (std::uint32_t) ((juce::uint64) readDecimal (text) & 0xFFFFFFFFu);
}

// Colours with the top alpha bit set come out negative: opaque black, 0xFF000000, is written as
// -16777216.
juce::String colourAttributeText (std::uint32_t argb)
{
    return juce::String ((int) (std::int32_t) argb);
}
} // namespace

//==================================================================================================
bool ThemePalette::isLight() const
{
    // The comparison is strict. With a brightest channel of 127 (0.498) the palette is dark, with
    // 128 (0.502) it is light.
    return juce::Colour (background).getBrightness() > kLightBrightnessThreshold;
}

//==================================================================================================
ThemeManager& ThemeManager::instance()
{
    // Built on the first call; the language guarantees a single construction even if two threads
    // arrive together.
    static ThemeManager manager;
    return manager;
}

ThemeManager::ThemeManager()
    : themes (makeBuiltInPalettes())
{
    jassert ((int) themes.size() == kNumThemes);
}

const ThemePalette& ThemeManager::getCurrentTheme() const noexcept
{
    // No range check is needed here: setCurrentTheme and fromXml test the index before storing it,
    // and the table keeps its size after construction.
    return themes[(size_t) currentIndex];
}

juce::Colour ThemeManager::getBackgroundColour() const { return juce::Colour (getCurrentTheme().background); }
juce::Colour ThemeManager::getAccentColour() const     { return juce::Colour (getCurrentTheme().accent); }
juce::Colour ThemeManager::getAccent2Colour() const    { return juce::Colour (getCurrentTheme().accent2); }
juce::Colour ThemeManager::getNoteColour() const       { return juce::Colour (getCurrentTheme().note); }

bool ThemeManager::isLightTheme() const
{
    return getCurrentTheme().isLight();
}

juce::Colour ThemeManager::getContrastBackground() const
{
    constexpr double kContrast = 1.18;
    const auto background = getBackgroundColour();
    const bool light = isLightTheme();

    const auto shift = [light] (juce::uint8 c)
    {
        // The value stays within 0..255, so the cast cannot wrap, and the fraction is cut off. On
        // a light theme 255 becomes 255 / 1.18 = 216; on a dark one 9 becomes 255 - 246 / 1.18 =
        // 46.
        const auto value = light ? c / kContrast : 255.0 - (255 - c) / kContrast;
        return (juce::uint8) (int) value;
    };

    return juce::Colour (shift (background.getRed()), shift (background.getGreen()), shift (background.getBlue()),
                         background.getAlpha());
}

juce::Colour ThemeManager::getPanelColour() const
{
    const auto& theme = getCurrentTheme();
    const juce::Colour background (theme.background);
    return theme.isLight() ? background.darker (kPanelLift) : background.brighter (kPanelLift);
}

juce::Colour ThemeManager::getBorderColour() const
{
    const auto& theme = getCurrentTheme();
    const juce::Colour background (theme.background);
    return theme.isLight() ? background.darker (kBorderDropLight) : background.brighter (kBorderLiftDark);
}

juce::Colour ThemeManager::getInsetColour() const
{
    const auto& theme = getCurrentTheme();
    const juce::Colour background (theme.background);
    // Darker on both kinds of palette, unlike the panel and border, which turn brighter on a dark
    // one. A black background stays black, since dividing zero changes nothing.
    return background.darker (theme.isLight() ? kInsetDropLight : kInsetDropDark);
}

juce::Colour ThemeManager::getTextColour() const
{
    return juce::Colour (getCurrentTheme().isLight() ? kTextLight : kTextDark);
}

juce::Colour ThemeManager::getSecondaryTextColour() const
{
    return juce::Colour (getCurrentTheme().isLight() ? kSecondaryTextLight : kSecondaryTextDark);
}

juce::Colour ThemeManager::getDimTextColour() const
{
    return juce::Colour (getCurrentTheme().isLight() ? kDimTextLight : kDimTextDark);
}

void ThemeManager::setCurrentTheme (int n)
{
    if (n >= 0 && n < kNumThemes)
        currentIndex = n;
}

void ThemeManager::setGridTone (float t)
{
    gridTone = juce::jlimit (-1.0f, 1.0f, t);
}

void ThemeManager::copyThemeToCustom (int n)
{
    // The upper bound also turns away the Custom index itself, leaving only the built-in palettes
    // as sources.
    if (n < 0 || n >= getCustomThemeIndex())
        return;

    const auto& source = themes[(size_t) n];
    auto& custom = customPalette();
    // Copied field by field because assigning the whole struct would also replace the name and
    // grid opacity. A colour added to ThemePalette needs its own line here.
    custom.background = source.background;
    custom.header = source.header;
    custom.accent = source.accent;
    custom.accent2 = source.accent2;
    custom.note = source.note;
    custom.grid = source.grid;
    custom.playhead = source.playhead;
    custom.play = source.play;
}

void ThemeManager::setCustomColour (int slot, std::uint32_t argb)
{
    if (auto* colour = colourSlot (customPalette(), slot))
        *colour = argb;
}

void ThemeManager::setCustomName (const juce::String& name)
{
    customPalette().name = name;
}

std::unique_ptr<juce::XmlElement> ThemeManager::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (kThemeTag);
    element->setAttribute (kSkinIndexAttribute, currentIndex);

    // The Custom colours are written whichever palette is selected. Each slot in this range has a
    // field, so the pointer is not null here; raising kNumCustomColourSlots without a new case in
    // colourSlot would break that.
    for (int slot = 0; slot < kNumCustomColourSlots; ++slot)
        element->setAttribute (kCustomColourAttributes[slot], colourAttributeText (*colourSlot (themes.back(), slot)));

    return element;
}

void ThemeManager::fromXml (const juce::XmlElement& element)
{
    if (element.getTagName() != kThemeTag)
        return;

    // A missing attribute, or text without digits, gives index 0 and so selects the first palette.
    const auto index = element.hasAttribute (kSkinIndexAttribute)
                           ? readDecimal (element.getStringAttribute (kSkinIndexAttribute))
                           : 0;
    // Checked as 64 bits before narrowing: 4294967296 cut to 32 bits would be 0 and pass as valid.
    // An index out of range keeps the present selection.
    if (index >= 0 && index < kNumThemes)
        currentIndex = (int) index;

    // Without the first colour the Custom palette is left alone, though the selection above has
    // already been applied.
    if (! element.hasAttribute (kCustomColourAttributes[0]))
        return;

    // Each colour is optional from here on: a missing attribute keeps that slot's present value.
    for (int slot = 0; slot < kNumCustomColourSlots; ++slot)
        if (element.hasAttribute (kCustomColourAttributes[slot]))
            *colourSlot (customPalette(), slot) = readColourAttribute (element.getStringAttribute (kCustomColourAttributes[slot]));
}

//==================================================================================================
juce::Colour currentThemeBackground()
{
    return ThemeManager::instance().getBackgroundColour();
}
