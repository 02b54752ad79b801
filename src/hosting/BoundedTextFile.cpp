/*
 * Reads scanner text files through BoundedDocuments with the 8 MiB limit.
 */
#include "hosting/BoundedTextFile.h"

#include "platform/BoundedDocuments.h"

bool readBoundedTextFile (const juce::File& file, juce::String& text)
{
    return BoundedDocuments::readTextFile (file, text, kMaxScannedTextFileBytes);
}
