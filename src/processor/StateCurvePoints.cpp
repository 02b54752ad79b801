// The curve point forms of the plug-in state document, and the small value readers that every
// element reader shares; each is one template over the writer or the element it works with.
#include "processor/StateCurvePoints.h"

#include <cmath>

namespace StateCurvePoints
{
    namespace
    {
        const char* const kTimeKey = "t";
        // The positions here are the indices that handleValue and handleField switch on, from 0
        // for handleInX to 3 for handleOutY. Reordering one of the three without the others would
        // store or load a handle under another's key.
        const char* const kHandleKeys[] = { "hix", "hiy", "hox", "hoy" };
        const char* const kBrokenKey = "broken";
        // The complete form's own key for the flag that is otherwise stored as "broken"; readPoint
        // picks between the two by form.
        const char* const kCompleteBrokenKey = "hb";
        const char* const kOriginKey = "org";

        // `which` is a position in kHandleKeys, 0 to 3. The default case stands for 3, so an index
        // out of range would also give handleOutY.
        double handleValue (const PitchPoint& p, int which) noexcept
        {
            switch (which)
            {
                case 0:  return p.handleInX;
                case 1:  return p.handleInY;
                case 2:  return p.handleOutX;
                default: return p.handleOutY;
            }
        }

        // Uses the same mapping as handleValue, but returns a reference into `p` so that readPoint
        // can assign the handles in a loop.
        double& handleField (PitchPoint& p, int which) noexcept
        {
            switch (which)
            {
                case 0:  return p.handleInX;
                case 1:  return p.handleInY;
                case 2:  return p.handleOutX;
                default: return p.handleOutY;
            }
        }

        // Gives each point one element, with its attributes in a fixed order: time, value,
        // handles, broken flag, origin. The text writer puts attributes out in call order, so
        // moving a call changes the saved bytes.
        template <typename Writer>
        void writePoints (Writer& writer, const std::vector<PitchPoint>& points, const Format& format)
        {
            for (const auto& p : points)
            {
                writer.open (format.tag);
                writer.attribute (kTimeKey, p.time);
                writer.attribute (format.valueKey, p.value);

                switch (format.form)
                {
                    case Form::full:
                    case Form::envelope:
                        // A point without handles gets neither the handle keys nor the broken
                        // flag. They read back as 0.0 and false, so a broken flag set on such a
                        // point is not kept.
                        if (p.hasHandles())
                        {
                            for (int h = 0; h < 4; ++h)
                                writer.attribute (kHandleKeys[h], handleValue (p, h));

                            if (format.form == Form::full && p.handlesBroken)
                                writer.attribute (kBrokenKey, 1);
                        }
                        break;

                    case Form::plain:
                        break;

                    case Form::sparse:
                        // A zero handle can be left out because readPoint takes 0.0 for an absent
                        // key. Handles of 0, 0, 0.25 and 0 give the single attribute "hox".
                        for (int h = 0; h < 4; ++h)
                            if (handleValue (p, h) != 0.0)
                                writer.attribute (kHandleKeys[h], handleValue (p, h));
                        break;

                    case Form::complete:
                        for (int h = 0; h < 4; ++h)
                            writer.attribute (kHandleKeys[h], handleValue (p, h));
                        writer.attribute (kCompleteBrokenKey, p.handlesBroken ? 1 : 0);
                        break;
                }

                // Written only when set, as an absent key reads back as false.
                if (format.carriesOrigin && p.origin)
                    writer.attribute (kOriginKey, 1);

                writer.close();
            }
        }

        // `allNumbers` is only ever lowered here, so a caller can pass one flag through many
        // points and test it once at the end. It may be null when the caller does not need to know
        // about replaced values.
        template <typename Element, typename Key>
        double finiteValue (const Element& element, Key key, double missing, bool* allNumbers = nullptr)
        {
            // An absent key reads as `missing` already: one look-up serves both cases.
            const auto value = element.getDoubleAttribute (key, missing);
            if (std::isfinite (value))
                return value;
            if (allNumbers != nullptr)
                *allNumbers = false;
            return missing;
        }

        template <typename Element>
        PitchPoint readPoint (const Element& element, const Format& format, bool* allNumbers = nullptr)
        {
            PitchPoint p (finiteValue (element, kTimeKey, 0.0, allNumbers),
                          finiteValue (element, format.valueKey, format.missingValue, allNumbers));

            // The handles are read without `allNumbers`: a non-finite handle becomes 0.0 and does
            // not count against the point. In the plain form handle keys are ignored even if
            // present.
            if (format.form != Form::plain)
                for (int h = 0; h < 4; ++h)
                    handleField (p, h) = finiteValue (element, kHandleKeys[h], 0.0);

            // Reading the flag depends on the format and not on the form alone, so a format can
            // accept "broken" on elements whose form does not write it.
            if (format.readsBroken)
            {
                const char* key = format.form == Form::complete ? kCompleteBrokenKey : kBrokenKey;
                p.handlesBroken = element.getBoolAttribute (key, false);
            }

            if (format.carriesOrigin)
                p.origin = element.getBoolAttribute (kOriginKey, false);

            return p;
        }

        // The two overloads let colour() work on either element type. The value is read as 64 bits
        // because the unsigned form, up to 4294967295, does not fit a signed 32-bit integer.
        juce::int64 largeInt (const juce::XmlElement& element, juce::StringRef key)
        {
            return element.getStringAttribute (key).getLargeIntValue();
        }

        juce::int64 largeInt (const StateTextElement& element, const char* key)
        {
            return element.getLargeIntAttribute (key, 0);
        }

        // The cast keeps the low 32 bits, so both spellings give the same colour: -16777216 and
        // 4278190080 both become 0xFF000000. Presence is tested first because 0 is itself a valid
        // colour and cannot stand for an absent key.
        template <typename Element, typename Key>
        std::uint32_t colour (const Element& element, Key key, std::uint32_t missing)
        {
            if (! element.hasAttribute (key))
                return missing;

            // The signed decimal of the ARGB value; the unsigned form is accepted too.
            return static_cast<std::uint32_t> (largeInt (element, key));
        }
    }

    void write (juce::XmlElement& parent, const std::vector<PitchPoint>& points, const Format& format)
    {
        // The tree writer starts with `parent` as its open element, so the points are added after
        // any children it already has.
        StateTreeWriter writer (parent);
        writePoints (writer, points, format);
    }

    // These two leave the enclosing element open for the caller to close. With the text writer,
    // the first point ends that element's start tag, so its own attributes must be written before
    // this call.
    void write (StateTreeWriter& writer, const std::vector<PitchPoint>& points, const Format& format) { writePoints (writer, points, format); }
    void write (StateTextWriter& writer, const std::vector<PitchPoint>& points, const Format& format) { writePoints (writer, points, format); }

    PitchPoint read (const juce::XmlElement& element, const Format& format) { return readPoint (element, format); }
    PitchPoint read (const StateTextElement& element, const Format& format) { return readPoint (element, format); }

    // The caller must set `allNumbers` to true beforehand, as a good point leaves it untouched.
    PitchPoint read (const juce::XmlElement& element, const Format& format, bool& allNumbers)
    {
        return readPoint (element, format, &allNumbers);
    }

    PitchPoint read (const StateTextElement& element, const Format& format, bool& allNumbers)
    {
        return readPoint (element, format, &allNumbers);
    }

    double readFinite (const juce::XmlElement& element, juce::StringRef key, double missing) { return finiteValue (element, key, missing); }
    double readFinite (const StateTextElement& element, const char* key, double missing) { return finiteValue (element, key, missing); }

    std::uint32_t readColour (const juce::XmlElement& element, juce::StringRef key, std::uint32_t missing) { return colour (element, key, missing); }
    std::uint32_t readColour (const StateTextElement& element, const char* key, std::uint32_t missing) { return colour (element, key, missing); }
}
