// The "SavedDesigns", "SavedExprGrads" and "CustomNoteSettings" elements of the plug-in state.
#include "processor/StateRollElements.h"

#include "processor/StateCurvePoints.h"

namespace
{
    using StateCurvePoints::colourToAttribute;
    using StateCurvePoints::readColour;

    // Only the writers below use these tags. No reader compares the tag of the element it is
    // handed, so the caller has to pass the right one to each.
    const char* const kDesignsTag = "SavedDesigns";
    const char* const kDesignTag = "Design";
    const char* const kGradientsTag = "SavedExprGrads";
    const char* const kGradientTag = "ExprGrad";
    const char* const kStopTag = "S";
    const char* const kKeySettingsTag = "CustomNoteSettings";
    const char* const kKeyTag = "CNS";

    constexpr std::uint32_t kMissingStopColour = 0xFFFFFFFFu;   // the colour -1
    // Inclusive: readKeySettings keeps key 127 and skips 128.
    constexpr int kHighestKey = 127;
}

namespace StateRollElements
{
    // An empty list still gives an element, just without children. The children follow the
    // vector's order and carry no index, so that order is the only record of a design's place.
    std::unique_ptr<juce::XmlElement> writeDesigns (const std::vector<SavedNoteDesign>& designs)
    {
        auto element = std::make_unique<juce::XmlElement> (kDesignsTag);
        for (const auto& d : designs)
        {
            auto* e = element->createNewChildElement (kDesignTag);
            e->setAttribute ("name", d.name);
            e->setAttribute ("colA", colourToAttribute (d.colourA));
            e->setAttribute ("colB", colourToAttribute (d.colourB));
            // Stored as the digit 1 or 0, which getBoolAttribute in readDesigns turns back into a
            // bool.
            e->setAttribute ("grad", d.gradient ? 1 : 0);
        }
        return element;
    }

    std::vector<SavedNoteDesign> readDesigns (const juce::XmlElement& element)
    {
        std::vector<SavedNoteDesign> designs;
        for (const auto* e : element.getChildIterator())
        {
            SavedNoteDesign d;
            // The fallback name stands in only for an absent attribute; a name stored as empty
            // text stays empty.
            d.name = e->getStringAttribute ("name", "Design");
            d.colourA = readColour (*e, "colA", SavedNoteDesign::kDefaultColourA);
            d.colourB = readColour (*e, "colB", SavedNoteDesign::kDefaultColourB);
            d.gradient = e->getBoolAttribute ("grad", false);
            designs.push_back (std::move (d));
        }
        return designs;
    }

    std::unique_ptr<juce::XmlElement> writeGradients (const std::vector<SavedExpressionGradient>& gradients)
    {
        auto element = std::make_unique<juce::XmlElement> (kGradientsTag);
        for (const auto& g : gradients)
        {
            auto* e = element->createNewChildElement (kGradientTag);
            e->setAttribute ("name", g.name);
            for (const auto& stop : g.stops)
            {
                auto* s = e->createNewChildElement (kStopTag);
                // Widening a float to double is exact, so the cast back in readGradients can
                // recover it: 0.1f goes out as about 0.1000000014901161 and narrows to the same
                // float.
                s->setAttribute ("p", (double) stop.position);
                s->setAttribute ("c", colourToAttribute (stop.colour));
            }
        }
        return element;
    }

    // Stops keep the document's order and are neither sorted nor limited to a range here. A
    // gradient without children is kept with an empty stop list.
    std::vector<SavedExpressionGradient> readGradients (const juce::XmlElement& element)
    {
        std::vector<SavedExpressionGradient> gradients;
        for (const auto* e : element.getChildIterator())
        {
            SavedExpressionGradient g;
            g.name = e->getStringAttribute ("name", "Gradient");
            for (const auto* s : e->getChildIterator())
            {
                GradientStop stop;
                stop.position = (float) StateCurvePoints::readFinite (*s, "p", 0.0);
                stop.colour = readColour (*s, "c", kMissingStopColour);
                g.stops.push_back (stop);
            }
            gradients.push_back (std::move (g));
        }
        return gradients;
    }

    std::unique_ptr<juce::XmlElement> writeKeySettings (const std::map<int, KeyNoteSettings>& settings)
    {
        auto element = std::make_unique<juce::XmlElement> (kKeySettingsTag);
        for (const auto& [key, s] : settings)
        {
            auto* e = element->createNewChildElement (kKeyTag);
            e->setAttribute ("nn", key);
            // An empty name is left out, and readKeySettings gets an empty string for the absent
            // attribute, so the two forms mean the same.
            if (s.customName.isNotEmpty())
                e->setAttribute ("name", s.customName);
            // The colour is stored only while autoColour is on. With it off, the key's colour is
            // not saved and reads back as kDefaultColour.
            if (s.autoColour)
            {
                e->setAttribute ("autoCol", 1);
                e->setAttribute ("col", colourToAttribute (s.colour));
            }
        }
        return element;
    }

    std::map<int, KeyNoteSettings> readKeySettings (const juce::XmlElement& element)
    {
        std::map<int, KeyNoteSettings> settings;
        for (const auto* e : element.getChildIterator())
        {
            // A missing "nn" becomes -1, which the range check below drops together with keys that
            // are out of range.
            const int key = e->getIntAttribute ("nn", -1);
            if (key < 0 || key > kHighestKey)
                continue;

            KeyNoteSettings s;
            s.customName = e->getStringAttribute ("name");
            s.autoColour = e->getBoolAttribute ("autoCol", false);
            // The colour is looked up in two steps: "col" wins, then "colA", then the default. An
            // element with only "colA" therefore takes that colour, though writeKeySettings itself
            // writes only "col".
            const auto fallback = readColour (*e, "colA", KeyNoteSettings::kDefaultColour);
            s.colour = (juce::uint32) readColour (*e, "col", fallback);
            // Assignment through the map means the last of several children with the same key
            // wins: of two with "nn" 60, the second replaces the first completely.
            settings[key] = s;
        }
        return settings;
    }
}
