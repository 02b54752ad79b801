#pragma once

#include <juce_graphics/juce_graphics.h>

/** The effective UI scale of the process-wide UserSettings as a factor, 1.0 to 2.0, read afresh on
    every call: the plug-in's own scale inside a host when it is set, else the app's scale. */
float currentUiScaleFactor();

// Font factories: a nominal height times the UI scale, in the embedded typefaces (Jura for
// interface text, Saira SemiCondensed, set 14 % larger, for display text), with letter spacing
// widened by 1 % of the height. The typeface behind each factory is parsed once per process and
// shared by every font it returns. Message thread.

juce::Font makeUiFont (float height);
juce::Font makeUiFontSemiBold (float height);
juce::Font makeUiFontBold (float height);
juce::Font makeDisplayFontSemiBold (float height);
juce::Font makeDisplayFontBold (float height);

/** The embedded interface faces have no symbols (arrows, ticks, crosses, record marks): symbols come
    from the platform's sans-serif face, at the nominal height times the UI scale. */
juce::Font makeSymbolFont (float height);
