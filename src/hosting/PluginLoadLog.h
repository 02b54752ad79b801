// The plug-in load log "plugin_load_breadcrumbs.log" in the product folder: one line per step of
// every load, written and closed at once, so that after a crash inside a plug-in its last line
// names the step that died.
#pragma once

#include <juce_core/juce_core.h>

/** The load log's full path (empty when the product folder cannot be named). Any thread. */
juce::File getLoadLogFile();

/** Appends one line: local time "%H:%M:%S." with three-digit milliseconds, two spaces, the message
    (line feeds written as CR LF), CR LF. The first line a process writes to a log above 2 MiB
    first restarts it with "(rotated - older breadcrumbs discarded)". File errors are ignored.
    Message thread and loader threads. */
void appendLoadBreadcrumb (const juce::String& message);

/** Appends one of the editor's own steps of a load: local time "%H:%M:%S" directly followed by the
    message (which starts with two spaces), CR LF. Never rotates the log. Message thread. */
void appendEditorLoadStep (const juce::String& message);

namespace PluginLoadLog
{
    constexpr const char* kFileName = "plugin_load_breadcrumbs.log";
    constexpr const char* kRotatedLine = "(rotated - older breadcrumbs discarded)";
    constexpr juce::int64 kRotateAboveBytes = 2 * 1024 * 1024;
}
