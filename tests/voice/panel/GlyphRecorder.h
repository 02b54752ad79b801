// Which letters a paint draws and where: a software renderer that notes every glyph it draws
// (its number, font and origin in image pixels) and then draws it as usual, and the texts those
// glyphs spell, line by line. Text that a painter cuts short shows here as missing glyphs.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>
#include <vector>

namespace paneltest
{
struct DrawnGlyph
{
    int glyph = 0;
    juce::Font font;
    juce::Point<float> origin;   // the glyph's baseline origin in image pixels
};

class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto toImage = stack->transform.getTransformWith (t);
        glyphs.push_back ({ glyphNumber, getFont(), juce::Point<float>().transformedBy (toImage) });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    /** The glyphs whose origin lies inside the area. */
    std::vector<DrawnGlyph> glyphsIn (juce::Rectangle<float> area) const
    {
        std::vector<DrawnGlyph> inside;
        for (const auto& g : glyphs)
            if (area.contains (g.origin))
                inside.push_back (g);
        return inside;
    }

    /** The texts spelled by the glyphs inside the area: glyphs on one baseline make one text, read
        left to right (letters, digits and the signs "#-+^>" are recognised). */
    juce::StringArray textsIn (juce::Rectangle<float> area) const
    {
        auto inside = glyphsIn (area);
        std::stable_sort (inside.begin(), inside.end(), [] (const DrawnGlyph& a, const DrawnGlyph& b)
                          { return std::make_pair (std::round (a.origin.y), a.origin.x) < std::make_pair (std::round (b.origin.y), b.origin.x); });
        juce::StringArray texts;
        float baseline = -1.0e9f;
        for (const auto& g : inside)
        {
            if (std::abs (g.origin.y - baseline) > 0.5f)
            {
                texts.add ({});
                baseline = g.origin.y;
            }
            texts.getReference (texts.size() - 1) += characterOf (g);
        }
        return texts;
    }

    std::vector<DrawnGlyph> glyphs;

private:
    static juce::juce_wchar characterOf (const DrawnGlyph& g)
    {
        static const juce::String alphabet ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#-+^>");
        juce::Array<int> numbers;
        juce::Array<float> offsets;
        g.font.getGlyphPositions (alphabet, numbers, offsets);
        for (int i = 0; i < juce::jmin (numbers.size(), alphabet.length()); ++i)
            if (numbers[i] == g.glyph)
                return alphabet[i];
        return '?';
    }
};
} // namespace paneltest
