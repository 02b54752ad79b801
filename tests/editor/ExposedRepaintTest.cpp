// What a closed pop-up leaves behind: the window system keeps the window's pixels and, when a menu
// or dialog over them goes away, asks for only the uncovered area to be painted again. That area
// must come out exactly as a fresh paint of the whole window would draw it.
#include "EditorTestSupport.h"

#include "pianoroll/core/PianoRollEditor.h"

using namespace editortest;

namespace
{
juce::Image paintWhole (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Pixels of the area that differ between two images of one size by more than the rounding that
    a clip edge or a gradient brings (a level or two of a channel). */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const auto apart = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > 4; };
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (apart (p.getRed(), q.getRed()) || apart (p.getGreen(), q.getGreen()) || apart (p.getBlue(), q.getBlue())
                || apart (p.getAlpha(), q.getAlpha()))
            {
                ++count;
            }
        }
    return count;
}
} // namespace

class ExposedRepaint : public EditorFixture
{
};

TEST_F (ExposedRepaint, anAreaUncoveredByAClosedPopupPaintsAsAFreshPaintOfTheWholeWindowDoes)
{
    auto& shell = openEditor();
    shell.setSize (1200, 800);
    auto* roll = findChild<PianoRollEditor> (shell);
    ASSERT_NE (roll, nullptr);

    const auto rollTop = roll->getBoundsInParent().getY();
    struct Case
    {
        const char* where;
        juce::Rectangle<int> area;
    };
    // Where menus drop down and where a file dialog stands: the editor's header, the roll's
    // toolbar band and ruler, the note grid, and pieces that straddle the two headers.
    const Case cases[] = {
        { "a File menu under the header's left buttons", { 10, 20, 220, 300 } },
        { "a menu over the editor's header and the roll's toolbar", { 400, 5, 260, 120 } },
        { "a thin strip of the roll's toolbar band", { 300, rollTop + 3, 500, 10 } },
        { "a note menu over the roll's ruler and grid", { 600, rollTop + 40, 240, 260 } },
        { "a save dialog in the middle", { 250, 150, 700, 450 } },
        { "one pixel column across every band", { 777, 0, 1, 800 } },
    };

    // An empty sketch, then notes with one selected (the selection's tool bar stands over the grid).
    for (int state = 0; state < 2; ++state)
    {
        if (state == 1)
        {
            auto& sequence = processor->getNoteSequence();
            sequence.addNoteAt (60, 1.0, 1.0);
            const auto selected = sequence.addNoteAt (64, 2.0, 2.0);
            roll->syncNotesFromModel();
            roll->noteSelection.primaryNoteId = selected;
            roll->noteSelection.selectedNoteIds = { selected };
        }
        const auto fresh = paintWhole (shell);
        ASSERT_EQ (differingPixels (fresh, paintWhole (shell), shell.getLocalBounds()), 0) << "two whole paints agree";

        for (const auto& c : cases)
        {
            auto screen = fresh.createCopy();
            {
                // The closed pop-up's pixels, still in the window's image.
                juce::Graphics g (screen);
                g.setColour (juce::Colours::magenta);
                g.fillRect (c.area);
            }
            {
                juce::Graphics g (screen);
                g.reduceClipRegion (c.area);
                shell.paintEntireComponent (g, true);
            }
            EXPECT_EQ (differingPixels (screen, fresh, c.area), 0) << c.where << ", state " << state;
        }
    }
}
