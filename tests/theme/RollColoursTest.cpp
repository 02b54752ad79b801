// The piano roll's colours derived from the palette's background and grid colours and the grid tone.
#include "ThemeTestSupport.h"

#include "theme/ThemeManager.h"

namespace
{
/** A manager whose Custom palette is selected and holds this background and grid colour. */
std::unique_ptr<ThemeManager> paletteWith (std::uint32_t background, std::uint32_t grid)
{
    // Slot 0 is the background and slot 5 the grid. The Custom palette must also be selected,
    // because the derived colours are worked out from the current palette, not from the one last
    // edited.
    auto manager = std::make_unique<ThemeManager>();
    manager->setCustomColour (0, background);
    manager->setCustomColour (5, grid);
    manager->setCurrentTheme (manager->getCustomThemeIndex());
    return manager;
}

struct RollColours
{
    juce::uint32 a, b, c, d, medium, line, strong, toned;
};

// Copies plain ARGB values out, so the result outlives a temporary manager such as the one
// paletteWith returns in the calls below.
RollColours coloursOf (const ThemeManager& m)
{
    return { m.keyShadeA().getARGB(), m.keyShadeB().getARGB(), m.keyShadeC().getARGB(), m.keyShadeD().getARGB(),
             m.gridLineColourMedium().getARGB(), m.gridLineColour().getARGB(), m.gridLineColourStrong().getARGB(),
             m.tonedGridColour().getARGB() };
}
} // namespace

TEST (RollColours, darkPalettesBrightenTheRowsExceptShadeDAndLightPalettesDarkenAll)
{
    // The grid colour keeps its own alpha through every derived colour.
    const auto dark = coloursOf (*paletteWith (0xFF202020, 0x80406080));
    // Channels move towards 255 by division and drop the fraction. Shade C, for example, brightens
    // 0x20 by 0.06: 255 - 223 / 1.06 = 44.6, kept as 44 = 0x2C.
    EXPECT_EQ (dark.a, 0xFF303030u);
    EXPECT_EQ (dark.b, 0xFF262626u);
    EXPECT_EQ (dark.c, 0xFF2C2C2Cu);
    EXPECT_EQ (dark.d, 0xFF1F1F1Fu);
    EXPECT_EQ (dark.medium, 0x807B91A7u);
    EXPECT_EQ (dark.line, 0x8091A4B6u);
    EXPECT_EQ (dark.strong, 0x809AABBCu);   // brighter(0.9) on dark palettes ...
    EXPECT_EQ (dark.toned, 0x80406080u);

    const auto light = coloursOf (*paletteWith (0xFFE0E0E0, 0x80406080));
    EXPECT_EQ (light.a, 0xFFDBDBDBu);
    EXPECT_EQ (light.b, 0xFFD1D1D1u);
    EXPECT_EQ (light.c, 0xFFDDDDDDu);
    EXPECT_EQ (light.d, 0xFFD7D7D7u);
    // Darkening divides the channel itself: strong turns 0x40 into 64 / 1.4 = 45.7, kept as 45 =
    // 0x2D.
    EXPECT_EQ (light.medium, 0x802C4258u);
    EXPECT_EQ (light.line, 0x80243649u);
    EXPECT_EQ (light.strong, 0x802D445Bu);  // ... but darker(0.4) on light ones
}

TEST (RollColours, theLightTestLooksAtTheBackgroundAndHalfBrightnessCountsAsDark)
{
    // One step of grey decides the direction: 0x80 is darkened to 0x7D, 0x7F is brightened to
    // 0x88.
    EXPECT_EQ (paletteWith (0xFF808080, 0xFF000000)->keyShadeA().getARGB(), 0xFF7D7D7Du);   // 128/255: light
    EXPECT_EQ (paletteWith (0xFF7F7F7F, 0xFF000000)->keyShadeA().getARGB(), 0xFF888888u);   // 127/255: dark

    // A bright grid on a dark background is still treated as on a dark palette.
    EXPECT_EQ (paletteWith (0xFF202020, 0xFFFFFFFF)->gridLineColour().getARGB(), 0xFFFFFFFFu);
}

TEST (RollColours, onADarkPaletteShadeCIsMoreSaturatedThanItsBrightening)
{
    // A tinted background is needed, since a grey one has no saturation to scale. Brightening
    // gives (29, 44, 74), a saturation of 45 / 74 = 0.61, and the factor 1.1 lifts it to about
    // 0.67.
    const auto manager = paletteWith (0xFF102040, 0xFF000000);
    const auto brightened = juce::Colour (0xFF102040).brighter (0.06f);
    EXPECT_NEAR (manager->keyShadeC().getSaturation(), std::min (1.0f, brightened.getSaturation() * 1.1f), 0.01f);
    EXPECT_GT (manager->keyShadeC().getSaturation(), brightened.getSaturation());
}

TEST (RollColours, theGridToneHasADeadZoneAndReachesWhiteOrBlackKeepingAlpha)
{
    const auto manager = paletteWith (0xFF202020, 0x80406080);
    const juce::Colour grid (0x80406080);

    struct Case { float tone; bool unchanged; };
    // Tones up to 0.001 either way leave the grid colour exactly as it is; 0.01 already changes
    // it.
    for (const auto& c : { Case { 0.0005f, true }, Case { -0.001f, true }, Case { 0.0f, true }, Case { 0.01f, false },
                           Case { -0.01f, false } })
    {
        manager->setGridTone (c.tone);
        EXPECT_EQ (manager->tonedGridColour() == grid, c.unchanged) << c.tone;
        EXPECT_EQ (manager->tonedGridColour().getAlpha(), 0x80) << c.tone;
    }

    manager->setGridTone (0.01f);
    EXPECT_GT (manager->tonedGridColour().getBrightness(), grid.getBrightness());
    manager->setGridTone (-0.01f);
    EXPECT_LT (manager->tonedGridColour().getBrightness(), grid.getBrightness());

    manager->setGridTone (1.0f);
    for (const auto colour : { manager->tonedGridColour(), manager->gridLineColour(), manager->gridLineColourStrong() })
        EXPECT_EQ (colour.getARGB(), 0x80FFFFFFu);
    EXPECT_EQ (manager->keyShadeA().getARGB(), 0xFF303030u);   // the row shades are not toned

    manager->setGridTone (-1.0f);
    // On a dark palette this colour is brightened, and brightening black would give a grey.
    // Getting pure black shows that the tone is applied after that step.
    EXPECT_EQ (manager->gridLineColourMedium().getARGB(), 0x80000000u);
}

TEST (RollColours, notesHighlightAndGlowFromThePalettesNoteColour)
{
    ThemeManager manager;   // Midnight: note 0xFF41CC58
    // The values fit brightening by 0.2 and 0.5: red 0x41 becomes 255 - 190 / 1.2 = 96.7, kept as
    // 0x60, and 255 - 190 / 1.5 = 128.3, kept as 0x80. The glow's alpha 0xF2 is 0.95 * 255.
    EXPECT_EQ (manager.getNoteHighlightColour().getARGB(), 0xFF60D473u);
    EXPECT_EQ (manager.getSelectedNoteGlowColour().getARGB(), 0xF280DD8Fu);
}
