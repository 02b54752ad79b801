#pragma once

#include <juce_core/juce_core.h>

/** The user's folders in which the product keeps and looks for files.

    On Linux the roaming application-data folder is the XDG config folder (~/.config); the product
    folder "Glimmerode" lives inside it. Each folder can be redirected for the rest of the process
    (tests point them at temporary folders). Safe to call from any thread. */
class PlatformFolders
{
public:
    enum class Kind
    {
        roamingAppData,
        documents,
        desktop,
        temp,
        music      // the XDG music folder (XDG_MUSIC_DIR of user-dirs, else ~/Music)
    };

    /** The folder of that kind: the override when one is set, else the system's. May be the empty
        juce::File when the system cannot name it; may not exist yet. */
    static juce::File get (Kind kind);

    /** Redirects a kind of folder for the rest of the process; an empty juce::File removes the
        redirection. */
    static void setOverride (Kind kind, const juce::File& folder);

    /** "Glimmerode" inside the roaming application-data folder; not created here. */
    static juce::File productFolder();

    /** productFolder(), created with its parents when missing. */
    static juce::File createProductFolder();

    static constexpr const char* kProductFolderName = "Glimmerode";
};
