// Menus, overlays and expression editor: the key column's scale-degree labels ("Name rows 1-7"):
// a row in the scale reads its degree, one just off it reads as the flattened or sharpened degree.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/view/ScaleDegreeLabel.h"

juce::String scaleDegreeLabel (int note, int root, int scaleMask)
{
    std::array<int, 12> degree {};
    int count = 0;
    for (int i = 0; i < 12; ++i)
        if ((scaleMask >> i) & 1)
            degree[(size_t) i] = ++count;

    const int r = ((note % 12) - root + 24) % 12;
    const auto at = [&degree, r] (int offset) { return degree[(size_t) ((r + offset + 12) % 12)]; };
    const juce::String flat (juce::CharPointer_UTF8 ("\xe2\x99\xad")), sharp (juce::CharPointer_UTF8 ("\xe2\x99\xaf"));

    if (at (0) > 0)
        return juce::String (at (0));
    for (const int offset : { 1, 2 })
        if (at (offset) > 0)
            return flat + juce::String (at (offset));
    for (const int offset : { -1, -2 })
        if (at (offset) > 0)
            return sharp + juce::String (at (offset));
    return juce::String (r + 1);
}
