/*
 * Turns a nominal height into a ready font: the factories multiply it by the scale factor read
 * from UserSettings at that moment, so a font made before a scale change keeps its old size until
 * its owner asks for a new one. The embedded factories share one path: a function-local static
 * holds the typeface, and fontFrom sets height and letter spacing on it. The symbol factory skips
 * both and asks the platform for its sans-serif face.
 */
#include "theme/UiFonts.h"

#include "settings/UserSettings.h"

#include "GlimmerodeBinaryData.h"

namespace
{
constexpr int kUnscaledBelowPercent = 100;
constexpr int kMaxScalePercent = 200;
constexpr float kDisplayHeightMultiplier = 1.14f;
constexpr float kExtraKerning = 0.01f;

juce::Typeface::Ptr embeddedTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font (typeface);
    font.setHeight (height);
    return font.withExtraKerningFactor (kExtraKerning);
}
} // namespace

float currentUiScaleFactor()
{
    const auto& settings = UserSettings::instance();
    // A negative uiScalePlugin means the plug-in has no scale of its own, so uiScale applies.
    const auto percent = (settings.isPluginInstance && settings.uiScalePlugin >= 0) ? settings.uiScalePlugin
                                                                                     : settings.uiScale;
    if (percent < kUnscaledBelowPercent)
        return 1.0f;
    // 150 gives 1.5 and 250 is held at 2.0; 75 has already returned 1.0 above.
    return (float) juce::jmin (percent, kMaxScalePercent) / 100.0f;
}

juce::Font makeUiFont (float height)
{
    // Initialised on the first call only; later calls reuse it, whatever height they ask for.
    static const auto typeface = embeddedTypeface (GlimmerodeBinaryData::JuraMedium_ttf,
                                                   GlimmerodeBinaryData::JuraMedium_ttfSize);
    return fontFrom (typeface, height * currentUiScaleFactor());
}

juce::Font makeUiFontSemiBold (float height)
{
    static const auto typeface = embeddedTypeface (GlimmerodeBinaryData::JuraSemiBold_ttf,
                                                   GlimmerodeBinaryData::JuraSemiBold_ttfSize);
    return fontFrom (typeface, height * currentUiScaleFactor());
}

juce::Font makeUiFontBold (float height)
{
    static const auto typeface = embeddedTypeface (GlimmerodeBinaryData::JuraBold_ttf,
                                                   GlimmerodeBinaryData::JuraBold_ttfSize);
    return fontFrom (typeface, height * currentUiScaleFactor());
}

juce::Font makeDisplayFontSemiBold (float height)
{
    static const auto typeface = embeddedTypeface (GlimmerodeBinaryData::SairaSemiCondensedSemiBold_ttf,
                                                   GlimmerodeBinaryData::SairaSemiCondensedSemiBold_ttfSize);
    // A nominal height of 20 at a scale of 1.5 becomes 20 x 1.14 x 1.5 = 34.2.
    return fontFrom (typeface, (height * kDisplayHeightMultiplier) * currentUiScaleFactor());
}

juce::Font makeDisplayFontBold (float height)
{
    static const auto typeface = embeddedTypeface (GlimmerodeBinaryData::SairaSemiCondensedBold_ttf,
                                                   GlimmerodeBinaryData::SairaSemiCondensedBold_ttfSize);
    return fontFrom (typeface, (height * kDisplayHeightMultiplier) * currentUiScaleFactor());
}

juce::Font makeSymbolFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height * currentUiScaleFactor(), juce::Font::plain);
}
