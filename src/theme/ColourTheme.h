#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** One colour theme of the user's own, kept as a ".glktheme" file (one JSON object on one line).
    Colours are 0xAARRGGBB; their defaults are the Custom palette's starting colours. */
struct ColourTheme
{
    static constexpr std::uint32_t kDefaultBackground = 0xFF0F172A;
    static constexpr std::uint32_t kDefaultHeader = 0xFF0A0F1A;
    static constexpr std::uint32_t kDefaultAccent = 0xFF22C55E;
    static constexpr std::uint32_t kDefaultAccent2 = 0xFF3B82F6;
    static constexpr std::uint32_t kDefaultNote = 0xFF52BA63;
    static constexpr std::uint32_t kDefaultGrid = 0xFF1E293B;
    static constexpr std::uint32_t kDefaultPlayhead = 0xFFFBBF24;
    static constexpr std::uint32_t kDefaultPlay = 0xFF22C55E;

    juce::String name;
    std::uint32_t background = kDefaultBackground;
    std::uint32_t header = kDefaultHeader;
    std::uint32_t accent = kDefaultAccent;
    std::uint32_t accent2 = kDefaultAccent2;
    std::uint32_t note = kDefaultNote;
    std::uint32_t grid = kDefaultGrid;
    std::uint32_t playhead = kDefaultPlayhead;
    std::uint32_t play = kDefaultPlay;
    juce::File file;
    /** Milliseconds since 1970-01-01 00:00 UTC in decimal digits for themes saved here; files
        from elsewhere may hold any text. */
    juce::String createdDate;

    /** Reads one theme file. A record whose name is empty stands for a file that holds no theme
        (unreadable, empty, not JSON, or an empty "name"). Never throws. */
    static ColourTheme readFromFile (const juce::File& file);

    /** Writes the theme's JSON to theme.file through a hidden temporary sibling that then replaces
        it, so an interrupted or failed write never leaves a truncated theme. Reports nothing. */
    static void writeToFile (const ColourTheme& theme);
};

/** "Themes" in the product folder; the empty juce::File when the system names no roaming
    application-data folder, so that nothing is read or written relative to the working folder. */
juce::File userThemesFolder();

/** One colour of a parsed theme object: a string contributes its hexadecimal digits (the last
    eight count), an integer its low 32 bits; anything else, or a missing key, gives the default. */
std::uint32_t readThemeColour (const juce::var& parsed, const juce::Identifier& key, std::uint32_t defaultColour);
