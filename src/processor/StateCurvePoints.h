// The curve points of the plug-in state document: one child element per point, written in one of
// five forms that differ in which handle keys they carry, and read back key by key. Each is
// written as an element tree or as text, and read from a parsed element or straight from the text.
#pragma once

#include "model/NoteData.h"
#include "processor/StateElementWriters.h"
#include "processor/StateTextElement.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace StateCurvePoints
{
    /** Which attributes a point element carries. */
    enum class Form
    {
        full,       // "t", value; the four handles and "broken" only when the point has handles
        envelope,   // as full, never "broken"
        plain,      // "t" and "p" only
        sparse,     // "t", "p", each handle by itself when not 0; never "broken"
        complete    // "t", "p", all four handles and "hb" always
    };

    /** How one curve is stored: its element name, form, value key and what a missing key reads as. */
    struct Format
    {
        const char* tag;
        Form form;
        const char* valueKey;
        double missingValue;
        bool readsBroken;       // the reader takes "broken" (or "hb" for the complete form)
        bool carriesOrigin;     // "org" is written and read (the note's pitch curve only)
    };

    /** Appends one element per point, in curve order: to `parent`, or to the element the writer
        has open. */
    void write (juce::XmlElement& parent, const std::vector<PitchPoint>& points, const Format& format);
    void write (StateTreeWriter& writer, const std::vector<PitchPoint>& points, const Format& format);
    void write (StateTextWriter& writer, const std::vector<PitchPoint>& points, const Format& format);

    /** One point read from its element; a missing or non-finite number takes its missing value. */
    PitchPoint read (const juce::XmlElement& element, const Format& format);
    PitchPoint read (const StateTextElement& element, const Format& format);

    /** As above; `allNumbers` is set to false (and otherwise left alone) when the point's time or
        value is present but no finite number ("inf", "nan", "1e999"). */
    PitchPoint read (const juce::XmlElement& element, const Format& format, bool& allNumbers);
    PitchPoint read (const StateTextElement& element, const Format& format, bool& allNumbers);

    /** The double of `key`, or `missing` when the key is absent or its value is not finite. */
    double readFinite (const juce::XmlElement& element, juce::StringRef key, double missing);
    double readFinite (const StateTextElement& element, const char* key, double missing);

    /** An ARGB colour as the document stores it: the signed 32-bit value in decimal. */
    inline int colourToAttribute (std::uint32_t argb) noexcept { return static_cast<int> (argb); }
    std::uint32_t readColour (const juce::XmlElement& element, juce::StringRef key, std::uint32_t missing);
    std::uint32_t readColour (const StateTextElement& element, const char* key, std::uint32_t missing);
}
