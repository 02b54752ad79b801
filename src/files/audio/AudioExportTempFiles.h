// Where renders are written: "Glimmerode_AudioExport" in the temporary folder. Renders stay there
// after the render (the result window drags and copies them); the next render removes those older
// than 7 days.
#pragma once

#include <juce_core/juce_core.h>

namespace AudioExportTempFiles
{
    const char* const kFolderName = "Glimmerode_AudioExport";
    const char* const kRenderPattern = "Glimmerode_render_*";
    constexpr juce::int64 kMaxAgeMs = 604800000;   // 7 days
}

/** The folder, created when missing (a failure is not reported). */
juce::File getAudioExportTempFolder();

/** A fresh render file in that folder (not created): "Glimmerode_render_", the local time as
    "%Y%m%d_%H%M%S", "_", 8 hexadecimal digits and the extension (without its dot). First deletes
    the renders there older than 7 days. */
juce::File makeAudioExportTempFile (const juce::String& extension);
