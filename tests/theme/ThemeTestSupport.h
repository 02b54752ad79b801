/*
 * Gives the theme tests guards for process-wide state and helpers for checking pixels. The two
 * guards copy the state in their constructor and write it back in their destructor, so a test that
 * leaves early on a failed ASSERT still restores the singletons. The colour helpers take the
 * expected value as a packed ARGB integer, and pixelIs() adds an alpha check to rgbNear().
 */
#pragma once

#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

// Sets the process-wide UI scale for one test and puts the previous one back.
class ScopedUiScale
{
public:
    ScopedUiScale (int uiScale, int uiScalePlugin = -1, bool isPluginInstance = false)
        : settings (UserSettings::instance()),
          savedScale (settings.uiScale), savedPluginScale (settings.uiScalePlugin), savedIsPlugin (settings.isPluginInstance)
    {
        settings.uiScale = uiScale;
        settings.uiScalePlugin = uiScalePlugin;
        settings.isPluginInstance = isPluginInstance;
    }

    ~ScopedUiScale()
    {
        settings.uiScale = savedScale;
        settings.uiScalePlugin = savedPluginScale;
        settings.isPluginInstance = savedIsPlugin;
    }

private:
    // Must stay the first member: members are initialised in declaration order, and the saved
    // values are read through this reference.
    UserSettings& settings;
    int savedScale, savedPluginScale;
    bool savedIsPlugin;
};

// Keeps the process-wide theme (selection, Custom colours and name) as a test found it.
class ScopedThemeState
{
public:
    ScopedThemeState()
        : saved (ThemeManager::instance().toXml()),
          savedName (ThemeManager::instance().getThemes().back().name),
          savedTone (ThemeManager::instance().getGridTone())
    {
    }

    ~ScopedThemeState()
    {
        auto& manager = ThemeManager::instance();
        manager.fromXml (*saved);
        // Name and tone are set after fromXml(), so the saved values win whatever the XML load
        // does to them.
        manager.setCustomName (savedName);
        manager.setGridTone (savedTone);
    }

private:
    std::unique_ptr<juce::XmlElement> saved;
    juce::String savedName;
    float savedTone;
};

inline juce::Image clearImage (int width, int height)
{
    // The last argument clears the pixels; without it a new image may hold random data and
    // isClear() would mean nothing.
    return juce::Image (juce::Image::ARGB, width, height, true);
}

/** Each of red, green and blue within the tolerance of the expected colour. */
inline bool rgbNear (juce::Colour actual, std::uint32_t expected, int tolerance = 2)
{
    // Alpha is ignored here. The 8-bit channels promote to int before subtracting, so a difference
    // can be negative and abs() works.
    const juce::Colour e (expected);
    return std::abs (actual.getRed() - e.getRed()) <= tolerance
        && std::abs (actual.getGreen() - e.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - e.getBlue()) <= tolerance;
}

/** Squared distance of the colours' red, green and blue. */
inline int rgbDistance (juce::Colour actual, std::uint32_t other)
{
    const juce::Colour o (other);
    const auto dr = actual.getRed() - o.getRed();
    const auto dg = actual.getGreen() - o.getGreen();
    const auto db = actual.getBlue() - o.getBlue();
    return dr * dr + dg * dg + db * db;
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, std::uint32_t expected, int tolerance = 1)
{
    const auto actual = image.getPixelAt (x, y);
    const juce::Colour e (expected);
    if (std::abs (actual.getAlpha() - e.getAlpha()) <= tolerance && rgbNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                         << actual.toString() << ", expected 0x" << e.toString();
}

inline bool isClear (const juce::Image& image, int x, int y)
{
    // Coordinates outside the image count as clear too, because getPixelAt() returns transparent
    // black there.
    return image.getPixelAt (x, y).getAlpha() == 0;
}
