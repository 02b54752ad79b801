// The in-flight marker of one SynthHost: a small file in the product folder that exists exactly
// while that host creates and inserts a plug-in. One left behind by another process proves that
// the process died inside that load; the state restore then refuses to load the plug-in again.
//
// Each host has a marker of its own ("plugin_load_inflight-<process>-<host>.deadman"), so that a
// load in one instance never looks like a crash to another instance, and finishing one load never
// removes another instance's record. A marker is removed when its load finishes, and also when
// the load is overtaken or cancelled, once its instance has come back (or the host is destroyed).
// Markers of this process are never evidence of a crash: the process is evidently alive.
//
// Content: three lines separated by CR LF: the plug-in's name, its file, and the time the load
// began (milliseconds since 1970 UTC). Message thread only, except where noted.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

class InflightMarker
{
public:
    static constexpr const char* kFilePrefix = "plugin_load_inflight";
    static constexpr const char* kFileSuffix = ".deadman";
    /** The single shared marker of older versions; still read as evidence by the restore check. */
    static constexpr const char* kLegacyFileName = "plugin_load_inflight.deadman";

    InflightMarker();

    /** This host's marker file (product folder; empty when the folder cannot be named). */
    juce::File getFile() const;

    /** Writes the marker for the load of this generation, replacing an earlier one as a whole. */
    void write (const juce::PluginDescription& description, std::uint64_t generation);
    /** Deletes the marker when it still belongs to the load of this generation. */
    void clear (std::uint64_t generation);
    /** Deletes the marker whatever load wrote it. */
    void clear();

    /** The restore check: true when a marker left by another process names this plug-in (by name
        or by file); those markers are deleted and the refusal is logged. Markers of other
        plug-ins are left for their own restore. Any thread. */
    static bool refusesRestore (const juce::String& pluginName, const juce::String& pluginFile);

    /** After a successful load: markers of other processes that name this plug-in are stale. */
    static void clearForeignMarkersNaming (const juce::String& pluginName, const juce::String& pluginFile);

private:
    static juce::String processToken();
    static juce::Array<juce::File> findForeignMarkers();
    static bool names (const juce::File& markerFile, const juce::String& pluginName, const juce::String& pluginFile);

    const juce::String fileName;
    std::atomic<std::uint64_t> writtenGeneration { 0 };   // 0: no marker of this host on disk

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InflightMarker)
};
