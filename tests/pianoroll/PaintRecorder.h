// A software renderer that also remembers what was drawn: every filled rectangle and path with its
// colour, and every glyph with its font and place, so that a test can ask which colour a line had
// or whether a text was written, without reading pixels.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace RollTestSupport
{
class PaintRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Fill
    {
        juce::Rectangle<float> area;   // the rectangle, or a path's bounds
        juce::Colour colour;           // the colour, or a gradient's first colour
        bool path = false;
    };

    struct Glyph
    {
        int number;
        juce::Font font;
        juce::Point<float> at;
    };

    explicit PaintRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFill (const juce::FillType& fill) override
    {
        current = fill;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void saveState() override
    {
        saved.push_back (current);
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        if (! saved.empty())
        {
            current = saved.back();
            saved.pop_back();
        }
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        record (r.toFloat(), false);
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        record (r, false);
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        record (path.getBoundsTransformed (t), true);
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }

    void setFont (const juce::Font& font) override
    {
        currentFont = font;
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ glyph, currentFont, { t.getTranslationX(), t.getTranslationY() } });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    /** Where the text was written (the place of its first glyph) in a font of the family drawn; its
        spaces are not drawn and are skipped. Empty when it was not written inside `within`. */
    std::vector<juce::Point<float>> findText (const juce::String& text,
                                              juce::Rectangle<float> within = { -1.0e6f, -1.0e6f, 2.0e6f, 2.0e6f }) const
    {
        std::vector<juce::Point<float>> places;
        const auto visible = text.removeCharacters (" ");

        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            juce::Array<int> expected;
            juce::Array<float> offsets;
            glyphs[i].font.getGlyphPositions (visible, expected, offsets);
            if (expected.isEmpty() || i + (size_t) expected.size() > glyphs.size())
                continue;

            bool match = true;
            for (int k = 0; k < expected.size() && match; ++k)
                match = glyphs[i + (size_t) k].number == expected[k];

            if (match && within.contains (glyphs[i].at))
                places.push_back (glyphs[i].at);
        }
        return places;
    }

    bool wrote (const juce::String& text, juce::Rectangle<float> within = { -1.0e6f, -1.0e6f, 2.0e6f, 2.0e6f }) const
    {
        return ! findText (text, within).empty();
    }

    /** The fills whose area lies within `area` (rectangles only unless paths are asked for). */
    std::vector<Fill> fillsWithin (juce::Rectangle<float> area, bool paths = false) const
    {
        std::vector<Fill> found;
        for (const auto& f : fills)
            if (f.path == paths && area.contains (f.area))
                found.push_back (f);
        return found;
    }

    std::vector<Fill> fills;
    std::vector<Glyph> glyphs;

private:
    void record (juce::Rectangle<float> area, bool path)
    {
        fills.push_back ({ area, current.isGradient() ? current.gradient->getColour (0) : current.colour,
                           path });
    }

    juce::FillType current;
    std::vector<juce::FillType> saved;
    juce::Font currentFont;
};

/** Paints the component once into an image of its size through a recorder. */
struct RecordedPaint
{
    template <typename Painted>
    explicit RecordedPaint (Painted& component)
        : image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType()),
          recorder (std::make_unique<PaintRecorder> (image))
    {
        juce::Graphics g (*recorder);
        component.paint (g);
    }

    juce::Image image;
    std::unique_ptr<PaintRecorder> recorder;
};
} // namespace RollTestSupport
