/*
 * Checks the UI scale factor and the font factories that multiply their height by it. One table
 * holds each factory with its expected multiplier and face names, and three of the tests loop over
 * it, so a new row is covered by all three. Tests that depend on the scale set it through
 * ScopedUiScale and then call the factories, which read it on every call.
 */
#include "ThemeTestSupport.h"

#include "theme/UiFonts.h"

#include <functional>

namespace
{
using Factory = std::function<juce::Font (float)>;

struct NamedFactory
{
    const char* name;
    Factory make;
    float heightMultiplier;
    const char* family;   // as the embedded font names itself
    const char* style;
};

// The names are compared literally with what the face reports. For the Saira SemiBold face the
// weight sits in the family name and the style is Regular.
const NamedFactory kFactories[] {
    { "makeUiFont",              makeUiFont,              1.0f,  "Jura", "Medium" },
    { "makeUiFontSemiBold",      makeUiFontSemiBold,      1.0f,  "Jura", "SemiBold" },
    { "makeUiFontBold",          makeUiFontBold,          1.0f,  "Jura", "Bold" },
    { "makeDisplayFontSemiBold", makeDisplayFontSemiBold, 1.14f, "Saira SemiCondensed SemiBold", "Regular" },
    { "makeDisplayFontBold",     makeDisplayFontBold,     1.14f, "Saira SemiCondensed SemiCond", "Bold" },
};
} // namespace

TEST (UiScale, followsThePluginScaleInsideAHostAndClampsTheRange)
{
    struct Case
    {
        int uiScale, uiScalePlugin;
        bool isPlugin;
        float factor;
    };
    // The factor is the percentage over 100, held between 1.0 and 2.0: 90 gives 1.0 and 250 gives
    // 2.0. The plug-in value wins only inside a host, so 175 with 125 gives 1.25 there, while 150
    // with 125 gives 1.5 outside. A plug-in value of -1 falls back to the general scale.
    const Case cases[] {
        { 100, -1, false, 1.0f },   { 150, -1, false, 1.5f },  { 90, -1, false, 1.0f },
        { 250, -1, false, 2.0f },   { 100, 125, true, 1.25f }, { 175, 125, true, 1.25f },
        { 150, -1, true, 1.5f },    { 150, 125, false, 1.5f }, { 100, 0, true, 1.0f },
    };
    for (const auto& c : cases)
    {
        ScopedUiScale scale (c.uiScale, c.uiScalePlugin, c.isPlugin);
        EXPECT_FLOAT_EQ (currentUiScaleFactor(), c.factor)
            << c.uiScale << " / " << c.uiScalePlugin << (c.isPlugin ? " plug-in" : "");
    }
}

TEST (UiFonts, heightsAreTheNominalHeightTimesTheUiScale)
{
    for (const int percent : { 100, 150 })
    {
        ScopedUiScale scale (percent);
        for (const auto& factory : kFactories)
        {
            const auto expected = 12.0f * factory.heightMultiplier * (float) percent / 100.0f;
            EXPECT_NEAR (factory.make (12.0f).getHeight(), expected, 1.0e-4f) << factory.name << " at " << percent;
        }
    }

    ScopedUiScale scale (150);
    EXPECT_FLOAT_EQ (makeUiFont (12.0f).getHeight(), 18.0f);
    // The display multiplier and the UI scale combine: 12 * 1.14 * 1.5 = 20.52.
    EXPECT_NEAR (makeDisplayFontBold (12.0f).getHeight(), 20.52f, 1.0e-4f);
}

TEST (UiFonts, aChangedScaleTakesEffectAtTheNextCall)
{
    ScopedUiScale before (100);
    EXPECT_FLOAT_EQ (makeUiFontBold (10.0f).getHeight(), 10.0f);
    // Nested on purpose: this guard saves 100 and is destroyed first, then the outer one restores
    // the value from before the test.
    ScopedUiScale after (200);
    EXPECT_FLOAT_EQ (makeUiFontBold (10.0f).getHeight(), 20.0f);
}

TEST (UiFonts, everyFactoryUsesItsEmbeddedFaceNotAFallback)
{
    ScopedUiScale scale (100);
    const auto fallbackName = juce::Font (12.0f).getTypefacePtr()->getName();

    for (const auto& factory : kFactories)
    {
        const auto font = factory.make (14.0f);
        const auto typeface = font.getTypefacePtr();
        // Fatal because the next lines dereference the typeface; it also ends the loop for the
        // remaining factories.
        ASSERT_NE (typeface, nullptr) << factory.name;
        EXPECT_EQ (typeface->getName(), factory.family) << factory.name;
        EXPECT_EQ (typeface->getStyle(), factory.style) << factory.name;
        EXPECT_NE (typeface->getName(), fallbackName) << factory.name;
        EXPECT_EQ (font.getTypefaceName(), factory.family) << factory.name;

        // The face really holds outlines: a letter has a non-empty glyph path.
        juce::Path outline;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "W", 0.0f, 0.0f);
        glyphs.createPath (outline);
        EXPECT_FALSE (outline.isEmpty()) << factory.name;
    }
}

TEST (UiFonts, callsOfOneFactoryShareOneTypefaceAndAddOnePercentKerning)
{
    for (const auto& factory : kFactories)
    {
        // Two different heights show that the typeface is shared across sizes, not once per size.
        const auto first = factory.make (10.0f);
        const auto second = factory.make (30.0f);
        EXPECT_EQ (first.getTypefacePtr().get(), second.getTypefacePtr().get()) << factory.name;
        EXPECT_FLOAT_EQ (first.getExtraKerningFactor(), 0.01f) << factory.name;
    }

    EXPECT_NE (makeUiFont (10.0f).getTypefacePtr().get(), makeUiFontBold (10.0f).getTypefacePtr().get());
}

TEST (UiFonts, theFrameworkLimitsTheHeight)
{
    ScopedUiScale scale (200);
    // The limit acts after scaling: 0.01 * 2 = 0.02 is raised to 0.1, and 9000 * 2 = 18000 is cut
    // to 10000. Limiting first would give 0.2 and 18000.
    EXPECT_FLOAT_EQ (makeUiFont (0.01f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (makeUiFont (9000.0f).getHeight(), 10000.0f);
}
