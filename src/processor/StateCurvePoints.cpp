// The curve point forms of the plug-in state document, and the small value readers that every
// element reader shares.
#include "processor/StateCurvePoints.h"

#include <cmath>

namespace StateCurvePoints
{
    namespace
    {
        const char* const kTimeKey = "t";
        const char* const kHandleKeys[] = { "hix", "hiy", "hox", "hoy" };
        const char* const kBrokenKey = "broken";
        const char* const kCompleteBrokenKey = "hb";
        const char* const kOriginKey = "org";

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
    }

    void write (juce::XmlElement& parent, const std::vector<PitchPoint>& points, const Format& format)
    {
        for (const auto& p : points)
        {
            auto* e = parent.createNewChildElement (format.tag);
            e->setAttribute (kTimeKey, p.time);
            e->setAttribute (format.valueKey, p.value);

            switch (format.form)
            {
                case Form::full:
                case Form::envelope:
                    if (p.hasHandles())
                    {
                        for (int h = 0; h < 4; ++h)
                            e->setAttribute (kHandleKeys[h], handleValue (p, h));

                        if (format.form == Form::full && p.handlesBroken)
                            e->setAttribute (kBrokenKey, 1);
                    }
                    break;

                case Form::plain:
                    break;

                case Form::sparse:
                    for (int h = 0; h < 4; ++h)
                        if (handleValue (p, h) != 0.0)
                            e->setAttribute (kHandleKeys[h], handleValue (p, h));
                    break;

                case Form::complete:
                    for (int h = 0; h < 4; ++h)
                        e->setAttribute (kHandleKeys[h], handleValue (p, h));
                    e->setAttribute (kCompleteBrokenKey, p.handlesBroken ? 1 : 0);
                    break;
            }

            if (format.carriesOrigin && p.origin)
                e->setAttribute (kOriginKey, 1);
        }
    }

    PitchPoint read (const juce::XmlElement& element, const Format& format)
    {
        PitchPoint p (readFinite (element, kTimeKey, 0.0), readFinite (element, format.valueKey, format.missingValue));

        if (format.form != Form::plain)
            for (int h = 0; h < 4; ++h)
                handleField (p, h) = readFinite (element, kHandleKeys[h], 0.0);

        if (format.readsBroken)
        {
            const char* key = format.form == Form::complete ? kCompleteBrokenKey : kBrokenKey;
            p.handlesBroken = element.getBoolAttribute (key, false);
        }

        if (format.carriesOrigin)
            p.origin = element.getBoolAttribute (kOriginKey, false);

        return p;
    }

    double readFinite (const juce::XmlElement& element, juce::StringRef key, double missing)
    {
        if (! element.hasAttribute (key))
            return missing;

        const auto value = element.getDoubleAttribute (key, missing);
        return std::isfinite (value) ? value : missing;
    }

    std::uint32_t readColour (const juce::XmlElement& element, juce::StringRef key, std::uint32_t missing)
    {
        if (! element.hasAttribute (key))
            return missing;

        // The signed decimal of the ARGB value; the unsigned form is accepted too.
        return static_cast<std::uint32_t> (element.getStringAttribute (key).getLargeIntValue());
    }
}
