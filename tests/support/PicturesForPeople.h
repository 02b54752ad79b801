// Pictures a person looks at: with GLIMMERODE_PANEL_PNG_DIR set, a test writes the images it paints
// there as PNG files; without it nothing is written.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace testpictures
{
inline void keep (const juce::Image& image, const juce::String& name)
{
    const char* folder = std::getenv ("GLIMMERODE_PANEL_PNG_DIR");
    if (folder == nullptr || *folder == 0)
        return;

    juce::File (folder).createDirectory();
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
}
