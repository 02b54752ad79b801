// The synth menu's rules that need no editor: how a setup note reads as MPE readiness, a plug-in
// file's busy name, the scan-paths menu's remove ids, and the window size round a loaded plug-in's
// editor. Only the synth menu code calls them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct SynthMenuRules
{
    /** The MPE readiness look (0 ready, 1 needs setup, 2 no MPE, 3 unknown) of a setup note. */
    static int mpeReadinessKind (const juce::String& setupNote);
    /** The busy name of a plug-in file: its file name without the extension (a leading dot stays). */
    static juce::String pluginDisplayName (const juce::String& path);

    /** The remove id of custom path i, and back (-1 for any other id). */
    static int removeScanPathId (int index);
    static int scanPathIndexOfRemoveId (int itemId);

    /** The editor's size after a plug-in editor of this size was loaded, and its largest size:
        big editors on scaled displays are taken at their logical size; the result holds the plug-in
        editor with the page's margins, never shrinks the window and stays inside the display. */
    struct WindowFit
    {
        int width = 0, height = 0, maxWidth = 0, maxHeight = 0;
    };
    static WindowFit fitWindowToPluginEditor (int pluginWidth, int pluginHeight, int editorWidth, int editorHeight,
                                              const juce::Displays::Display* display, juce::Rectangle<int> allDisplays);
};
