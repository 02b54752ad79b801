#include "hosting/BoundedTextFile.h"

bool readBoundedTextFile (const juce::File& file, juce::String& text)
{
    if (! file.existsAsFile() || file.getSize() > kMaxScannedTextFileBytes)
        return false;
    text = file.loadFileAsString();
    return true;
}
