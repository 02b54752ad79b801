// The piano roll's colours: row shades, grid lines and note highlights derived from the current
// palette and the live grid tone. They hold no state; the roll's background cache hashes them, so a
// change of theme or tone re-renders the cached grid.
#include "theme/ThemeManager.h"

namespace
{
constexpr float kToneDeadZone = 0.001f;

// Light palette (darker) and dark palette (brighter) steps of each derived colour.
constexpr float kShadeALight = 0.02f,  kShadeADark = 0.08f;
constexpr float kShadeBLight = 0.07f,  kShadeBDark = 0.03f;
constexpr float kShadeCLight = 0.01f,  kShadeCDark = 0.06f;
constexpr float kShadeCDarkSaturation = 1.1f;
constexpr float kShadeDLight = 0.04f,  kShadeDDark = 0.02f;   // darker on both kinds of palette
constexpr float kMediumLight = 0.45f,  kMediumDark = 0.45f;
constexpr float kLineLight = 0.75f,    kLineDark = 0.75f;
// On a light palette this darkens less than the medium and plain line steps; on a dark one it
// brightens more than both.
constexpr float kStrongLight = 0.4f,   kStrongDark = 0.9f;

constexpr float kNoteHighlightLift = 0.2f;
constexpr float kNoteGlowLift = 0.5f;
constexpr float kNoteGlowAlpha = 0.95f;

constexpr float kWhiteKeyLift = 0.12f;
constexpr float kBlackKeyDrop = 0.35f;

juce::Colour lightOrDark (juce::Colour base, bool light, float lightDarker, float darkBrighter)
{
    // A channel of 100 with a step of 0.75 becomes 100 / 1.75 = 57 on a light palette and 255 -
    // 155 / 1.75 = 166 on a dark one.
    return light ? base.darker (lightDarker) : base.brighter (darkBrighter);
}
} // namespace

juce::Colour ThemeManager::applyGridTone (juce::Colour colour) const
{
    const float t = gridTone;
    juce::Colour target;
    float amount = 0.0f;

    if (t > kToneDeadZone)
    {
        target = juce::Colours::white;
        amount = t;
    }
    else if (t < -kToneDeadZone)
    {
        target = juce::Colours::black;
        amount = -t;
    }
    else
    {
        return colour;
    }

    // Both targets are opaque, so mixing would raise the alpha of a translucent colour; the
    // original alpha is put back afterwards.
    return colour.interpolatedWith (target, amount).withAlpha (colour.getAlpha());
}

juce::Colour ThemeManager::keyShadeA() const
{
    return lightOrDark (getBackgroundColour(), isLightTheme(), kShadeALight, kShadeADark);
}

juce::Colour ThemeManager::keyShadeB() const
{
    return lightOrDark (getBackgroundColour(), isLightTheme(), kShadeBLight, kShadeBDark);
}

juce::Colour ThemeManager::keyShadeC() const
{
    const auto background = getBackgroundColour();
    // Brightening moves the channels closer together and pales the hue, which the extra saturation
    // partly offsets. A grey background has no saturation to multiply and stays grey.
    return isLightTheme() ? background.darker (kShadeCLight)
                          : background.brighter (kShadeCDark).withMultipliedSaturation (kShadeCDarkSaturation);
}

juce::Colour ThemeManager::keyShadeD() const
{
    // Darkens on both kinds of palette, so lightOrDark does not fit here.
    return getBackgroundColour().darker (isLightTheme() ? kShadeDLight : kShadeDDark);
}

juce::Colour ThemeManager::tonedGridColour() const
{
    return applyGridTone (juce::Colour (getCurrentTheme().grid));
}

juce::Colour ThemeManager::gridLineColourMedium() const
{
    // The light or dark step comes before the tone. At a tone of 1 or -1 all the grid colours
    // therefore end in the same white or black, and the steps between them vanish.
    return applyGridTone (lightOrDark (juce::Colour (getCurrentTheme().grid), isLightTheme(), kMediumLight, kMediumDark));
}

juce::Colour ThemeManager::gridLineColour() const
{
    return applyGridTone (lightOrDark (juce::Colour (getCurrentTheme().grid), isLightTheme(), kLineLight, kLineDark));
}

juce::Colour ThemeManager::gridLineColourStrong() const
{
    return applyGridTone (lightOrDark (juce::Colour (getCurrentTheme().grid), isLightTheme(), kStrongLight, kStrongDark));
}

juce::Colour ThemeManager::getNoteHighlightColour() const
{
    // Lifted on light and dark palettes alike; a pure white note colour has no room left and stays
    // as it is.
    return getNoteColour().brighter (kNoteHighlightLift);
}

juce::Colour ThemeManager::getSelectedNoteGlowColour() const
{
    return getNoteColour().brighter (kNoteGlowLift).withAlpha (kNoteGlowAlpha);
}

juce::Colour ThemeManager::getWhiteKeyColour() const
{
    // Brightened even on a light palette, where a white background simply stays white.
    return getBackgroundColour().brighter (kWhiteKeyLift);
}

juce::Colour ThemeManager::blackKeyColour() const
{
    // A white background gives 255 / 1.35, so black keys of 188 there; they are only as dark as
    // the background allows.
    return getBackgroundColour().darker (kBlackKeyDrop);
}
