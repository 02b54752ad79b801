// Paint: the link and help buttons in the grid's bottom-right corner and the shortcut button in its
// bottom-left corner.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/CardDrawing.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/ScopedDrawingArea.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/core/RollCoordinateSteps.h"

#include <tuple>

namespace
{
constexpr juce::uint32 kInactiveButton = 0xff475569;
constexpr float kDrawnReach = 3.0f;   // past a button's outline (half its width) and antialiased edge
} // namespace

// The 60 units hold two 24-unit buttons and the 4-unit gap between them, leaving 8 units below at
// scale 1. The scale is held between 1 and 2 here.
float RollPaintSteps::cornerButtonsTop() const
{
    const float s = juce::jlimit (1.0f, 2.0f, currentUiScaleFactor());
    return static_cast<float> (RollCoordinateSteps { roll }.getGridArea().getBottom()) - 60.0f * s;
}

// Returns the link button first and the help button second; the caller unpacks them in that order.
// Starting 32 units from the right edge with a width of 24 leaves a margin of 8.
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> RollPaintSteps::cornerButtonAreas() const
{
    const float s = currentUiScaleFactor();
    const float x = static_cast<float> (RollCoordinateSteps { roll }.getGridArea().getRight()) - 32.0f * s;
    const float top = cornerButtonsTop();
    return { { x, top, 24.0f * s, 24.0f * s }, { x, top + 28.0f * s, 24.0f * s, 24.0f * s } };
}

void PianoRollEditor::paintCornerButtons (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const auto& theme = ThemeManager::instance();
    const auto accent = theme.getAccentColour();

    // Stored before the help panel is checked, so the rectangles follow the current grid and scale
    // even on paints that leave both buttons out.
    std::tie (cardBounds->linkButtonBounds, cardBounds->helpButtonBounds) = RollPaintSteps { *this }.cornerButtonAreas();

    if (! panelFlags.helpPanelOpen)
    {
        // Without a processor there is nothing to compare other instances with, so the count is 0.
        // The button then lights up only while the link panel is open.
        const int count = processor != nullptr ? InstanceLinkRegistry::instance().countOtherInstances (processor) : 0;
        const bool active = panelFlags.linkPanelOpen || count > 0;
        const auto c = active ? accent : juce::Colour (kInactiveButton);
        const float corner = 6.0f * s;
        // The badge is 14 units high and centred one unit above the button's top edge, so it
        // reaches 8 units above the button.
        const auto badge = juce::Rectangle<float> (14.0f * s, 14.0f * s)
                               .withCentre ({ cardBounds->linkButtonBounds.getRight() - 8.0f * s, cardBounds->linkButtonBounds.getY() - s });

        // The area has to include the badge, which sticks out of the button, plus the outline. The
        // object is declared in the condition so that it lives through the whole drawing block.
        if (const ScopedDrawingArea drawingArea (g, cardBounds->linkButtonBounds.getUnion (badge).expanded (s + kDrawnReach));
            drawingArea.isShown())
        {
            g.setColour (c.withAlpha (active ? 0.2f : 0.12f));
            g.fillRoundedRectangle (cardBounds->linkButtonBounds, corner);
            g.setColour (c.withAlpha (active ? 0.6f : 0.35f));
            g.drawRoundedRectangle (cardBounds->linkButtonBounds, corner, s);

            // The icon is laid out on a 24-unit square and drawn 14 pixels wide at scale 1. Moving
            // back 12 units from the button's centre puts the middle of that square there.
            const float u = 14.0f * s / 24.0f;
            const auto icon = makeLinkIconPath (cardBounds->linkButtonBounds.getCentre() - juce::Point<float> (12.0f * u, 12.0f * u), u);
            // An inactive icon takes its contrast from the theme: dark on a bright background,
            // light on a dark one.
            const auto iconColour = active ? accent
                                  : theme.getBackgroundColour().getBrightness() > 0.5f ? juce::Colour (0xff1e293b)
                                                                                      : juce::Colour (0xffb0bec5);
            g.setColour (iconColour);
            g.strokePath (icon, juce::PathStrokeType (2.0f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

            // An open link panel alone colours the button but gives it no badge.
            if (count > 0)
            {
                g.setColour (accent);
                g.fillEllipse (badge);
                drawCardText (g, juce::String (count), makeUiFontSemiBold (8.0f), juce::Colours::white, badge);
            }
        }

        if (const ScopedDrawingArea drawingArea (g, cardBounds->helpButtonBounds.expanded (s + kDrawnReach)); drawingArea.isShown())
        {
            g.setColour (accent.withAlpha (0.15f));
            g.fillRoundedRectangle (cardBounds->helpButtonBounds, corner);
            g.setColour (accent.withAlpha (0.5f));
            g.drawRoundedRectangle (cardBounds->helpButtonBounds, corner, s);
            drawCardText (g, "?", juce::Font (14.0f * s), accent, cardBounds->helpButtonBounds);
        }
    }

    // The shortcut button: the mouse code computes the same rectangle.
    const juce::Rectangle<float> shortcut (grid.getX() + 6.0f * s, grid.getBottom() - 25.0f * s, 18.0f * s, 20.0f * s);
    // This button is drawn whether or not the help panel is open. It ends 5 units above the grid's
    // bottom edge, and returning early is fine because nothing is painted after it.
    const ScopedDrawingArea drawingArea (g, shortcut.expanded (s + kDrawnReach));
    if (! drawingArea.isShown())
        return;

    g.setColour (panelFlags.shortcutOverlayOpen ? accent : juce::Colour (kInactiveButton));
    g.fillRoundedRectangle (shortcut, 4.0f * s);
    drawCardText (g, "?", makeUiFontSemiBold (9.5f), juce::Colours::white.withAlpha (0.9f), shortcut);
}
