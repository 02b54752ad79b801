// Synth page: painting of the four views (browser, loading, embedded editor frame, detached), the
// hit areas the mouse handling reads, and the looks of the page's buttons.
#include "hosting/panels/HostedPluginEditor.h"

#include "hosting/panels/PathCircularArc.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

namespace
{
const juce::Colour kPageTop (0xff0c101c);
const juce::Colour kPageBottom (0xff05070d);
const juce::Colour kPageTopLine (0x0dffffff);
const juce::Colour kViewFill (0xff0a0e1a);
const juce::Colour kTitleText (0xffe2e8f0);
const juce::Colour kDimText (0xff64748b);

const juce::Colour kFrameTop (0xff161d2b);
const juce::Colour kFrameBottom (0xff0a0e18);
const juce::Colour kFrameOutline (0xff334155);
const juce::Colour kFrameHighlight (0x14ffffff);
const juce::Colour kFrameShadowLine (0x50000000);
const juce::Colour kDropShadow (0x90000000);
const juce::Colour kDetachHover (0xff1d2838);
const juce::Colour kCloseHover (0xd9d92626);
const juce::Colour kIconIdle (0xff94a3b8);

const juce::Colour kSky (0xff38bdf8);
const juce::Colour kSlate (0xff94a3b8);
const juce::Colour kPinnedGreen (0xff4ade80);
const juce::Colour kGreen (0xff22c55e);

const juce::Colour kCardFill (0x2c101724);
const juce::Colour kCardOutline (0x40334155);
const juce::Colour kCardHighlight (0x10ffffff);
const juce::Colour kBrowserTitle (0xfff1f5f9);

const juce::Colour kBevelDown (0xff11151f);
const juce::Colour kBevelHighlighted (0xff161d2b);
const juce::Colour kBevelIdle (0xff10151f);
const juce::Colour kBevelOutline (0xff2a3648);
const juce::Colour kBevelText (0xffb9c4d0);
const juce::Colour kGearIdle (0xffcbd5e1);

constexpr float kBevelRadius = 4.0f;
// The gear path is treated as drawn in a 24 by 24 box, and the scale below is the share of the
// button's inner side that this box fills.
constexpr float kGearDesignSize = 24.0f;
constexpr float kGearScale = 0.58f;
} // namespace

//==================================================================================================
HostedPluginEditor::BevelLF::BevelLF (juce::Colour hoverOutline) : hoverOutlineColour (hoverOutline) {}

// Paints the button face and its edge, ignoring the background colour JUCE passes in. Pressed wins
// over highlighted for the fill, while the outline depends on the highlight alone.
void HostedPluginEditor::BevelLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                                        bool down)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    g.setColour (down ? kBevelDown : highlighted ? kBevelHighlighted : kBevelIdle);
    // The size is clamped at zero because a button narrower than two pixels would otherwise give a
    // negative width.
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), kBevelRadius);
    // The cast selects the byte overload of withAlpha, where 0xe6 is 230 of 255, about 90 percent.
    // A plain integer would not state whether a byte or a 0 to 1 fraction is meant.
    g.setColour (highlighted ? hoverOutlineColour.withAlpha ((juce::uint8) 0xe6) : kBevelOutline);
    // Insets of 1.5 put the one-pixel stroke on pixel centres, so it covers whole pixels and lines
    // up with the edge of the fill.
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), kBevelRadius, 1.0f);
}

void HostedPluginEditor::BevelLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    g.setColour (highlighted ? juce::Colours::white : kBevelText);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (button.getButtonText(), juce::Rectangle<int> (1, 1, button.getWidth() - 2, button.getHeight() - 2),
                juce::Justification::centred, false);
}

HostedPluginEditor::GearBtnLF::GearBtnLF() : BevelLF (juce::Colour (0xff475569)) {}

juce::Path HostedPluginEditor::GearBtnLF::gearOutline()
{
    return gearIconOutline();
}

// Replaces the button's text with the gear icon; the background still comes from BevelLF, and the
// text itself is not drawn.
void HostedPluginEditor::GearBtnLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const float w = juce::jmax (0.0f, (float) button.getWidth() - 2.0f);
    const float h = juce::jmax (0.0f, (float) button.getHeight() - 2.0f);
    // One design unit in pixels. A 26 by 26 button has an inner side of 24, so k is 24 * 0.58 / 24
    // = 0.58 and the 24-unit box becomes about 14 pixels wide.
    const float k = juce::jmin (w, h) * kGearScale / kGearDesignSize;
    // The added pixel makes up for the border that was taken off the width and height, so the icon
    // is centred on the full button.
    const float cx = w / 2.0f + 1.0f, cy = h / 2.0f + 1.0f;
    const float centre = kGearDesignSize / 2.0f;

    auto gear = gearOutline();
    // The order matters: the gear is moved so that its centre is at the origin, scaled there, and
    // then moved to the button's centre. Scaling first would make the centring offset wrong.
    gear.applyTransform (juce::AffineTransform::translation (-centre, -centre).scaled (k).translated (cx, cy));

    // The stroke width is scaled by the same k as the path, so the line weight keeps its
    // proportion at other button sizes.
    const juce::PathStrokeType stroke (1.5f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (highlighted ? juce::Colours::white : kGearIdle);
    g.strokePath (gear, stroke);
    g.drawEllipse (cx - 3.0f * k, cy - 3.0f * k, 6.0f * k, 6.0f * k, 1.5f * k);
}

//==================================================================================================
void HostedPluginEditor::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (kPageTop, 0.0f, 0.0f, kPageBottom, 0.0f, (float) getHeight(), false));
    g.fillAll();
    g.setColour (kPageTopLine);
    g.fillRect (0, 0, getWidth(), 1);

    // The detached view's hit areas are emptied on each paint and filled again by paintDetached
    // alone, so the buttons of a view that is no longer drawn cannot be hit.
    redockRect = showRect = pinRect = {};

    // The order sets the priority: a docked editor hides everything else, then comes the detached
    // view, then loading, and the browser is what remains. The first condition matches the one in
    // mouseDown and mouseMove, which keeps clicks and picture in step.
    if (pluginEditor != nullptr && ! detached)
        paintEmbeddedFrame (g);
    else if (detached)
        paintDetached (g);
    else if (busy)
        paintLoading (g);
    else
        paintBrowser (g);
}

// Draws the frame around the editor and, while doing so, stores the header, close and detach areas
// that the mouse methods test. Since all of them derive from embeddedEditorBounds, a moved editor
// needs a repaint before its hit areas are right again.
void HostedPluginEditor::paintEmbeddedFrame (juce::Graphics& g)
{
    const auto bounds = embeddedEditorBounds();
    // The frame sticks out 5 pixels on each side of the editor, hence the 10 added to the width,
    // and starts one header height above it.
    const float X = (float) bounds.getX() - 5.0f, Y = (float) bounds.getY() - (float) kHeaderHeight;
    const float Wf = (float) bounds.getWidth() + 10.0f;
    const juce::Rectangle<float> frame (X, Y, Wf, (float) bounds.getHeight() + 37.0f);

    headerRect = { X, Y, Wf, (float) kHeaderHeight };
    juce::DropShadow (kDropShadow, 20, { 0, 7 }).drawForRectangle (g, frame.toNearestInt());

    g.setGradientFill (juce::ColourGradient (kFrameTop, 0.0f, frame.getY(), kFrameBottom, 0.0f, frame.getBottom(), false));
    g.fillRoundedRectangle (frame, 8.0f);
    g.setColour (kFrameOutline);
    g.drawRoundedRectangle (frame.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (kFrameHighlight);
    g.fillRect (X + 8.0f, Y, Wf - 16.0f, 1.0f);
    g.setColour (kFrameShadowLine);
    g.fillRect (X + 1.0f, Y + 31.0f, Wf - 2.0f, 1.0f);

    g.setColour (kTitleText);
    g.setFont (makeUiFontSemiBold (13.0f));
    g.drawText (pluginName.isNotEmpty() ? pluginName : juce::String ("Synth"),
                juce::Rectangle<int> ((int) (X + 14.0f), (int) Y + 1, (int) juce::jmax (40.0f, Wf - 110.0f), 30),
                juce::Justification::centredLeft, true);

    // Close ends 8 pixels from the right edge. Detach has the same size and ends at Wf - 42, which
    // leaves a gap of 4 between the two.
    closeRect = { X + Wf - 38.0f, Y + 6.0f, 30.0f, 20.0f };
    detachRect = { X + Wf - 72.0f, Y + 6.0f, 30.0f, 20.0f };

    if (hoverDetach)
    {
        g.setColour (kDetachHover);
        g.fillRoundedRectangle (detachRect, 4.0f);
    }

    if (hoverClose)
    {
        g.setColour (kCloseHover);
        g.fillRoundedRectangle (closeRect, 4.0f);
    }

    {
        // The icon is a small box with an arrow leaving its top right corner, drawn relative to
        // the button's centre so it follows the hit area.
        const float u = detachRect.getCentreX(), v = detachRect.getCentreY();
        g.setColour (hoverDetach ? juce::Colours::white : kIconIdle);
        g.drawRect (juce::Rectangle<float> (u - 5.0f, v - 2.0f, 7.0f, 7.0f), 1.2f);
        g.drawLine (u + 0.5f, v - 1.0f, u + 5.0f, v - 5.5f, 1.3f);
        g.drawLine (u + 1.5f, v - 5.5f, u + 5.0f, v - 5.5f, 1.3f);
        g.drawLine (u + 5.0f, v - 5.5f, u + 5.0f, v - 2.0f, 1.3f);
    }

    {
        const float u = closeRect.getCentreX(), v = closeRect.getCentreY();
        g.setColour (hoverClose ? juce::Colours::white : kIconIdle);
        g.drawLine (u - 4.0f, v - 4.0f, u + 4.0f, v + 4.0f, 1.4f);
        g.drawLine (u - 4.0f, v + 4.0f, u + 4.0f, v - 4.0f, 1.4f);
    }
}

// Draws the placeholder shown while the editor floats and stores the areas of its three controls
// for mouseDown and mouseMove. All positions hang on one centre point at 42 percent of the height.
void HostedPluginEditor::paintDetached (juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float cx = width / 2.0f, cy = (float) getHeight() * 0.42f;

    g.fillAll (kViewFill);
    g.setColour (kSky.withAlpha ((juce::uint8) 0x26));
    g.drawEllipse (cx - 30.0f, cy - 30.0f, 60.0f, 60.0f, 2.0f);
    g.setColour (kSky.withAlpha ((juce::uint8) 0x66));
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

    g.setColour (kTitleText);
    g.setFont (makeUiFontSemiBold (18.0f));
    g.drawText ("Synth Detached", juce::Rectangle<int> (0, (int) (cy + 45.0f), getWidth(), 30), juce::Justification::centred, false);
    g.setColour (kDimText);
    g.setFont (makeUiFont (13.0f));
    g.drawText (pluginName.isNotEmpty() ? pluginName + " is in a separate window" : juce::String ("Synth is in a separate window"),
                juce::Rectangle<int> (0, (int) (cy + 70.0f), getWidth(), 24), juce::Justification::centred, true);

    // The two buttons are 110 wide and mirror each other around the centre: one ends 6 pixels left
    // of it, the other starts 6 pixels right of it.
    redockRect = { cx - 116.0f, cy + 105.0f, 110.0f, 32.0f };
    showRect = { cx + 6.0f, cy + 105.0f, 110.0f, 32.0f };

    auto button = [&g] (juce::Rectangle<float> area, juce::Colour colour, const char* label, bool hovered)
    {
        g.setColour (colour.withAlpha (hovered ? 0.3f : 0.18f));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (colour.withAlpha (hovered ? 0.9f : 0.55f));
        g.drawRoundedRectangle (area, 3.0f, 1.5f);
        g.setColour (colour.withAlpha (hovered ? 1.0f : 0.85f));
        g.setFont (makeUiFontSemiBold (13.0f));
        g.drawText (label, area, juce::Justification::centred, false);
    };

    button (redockRect, kSky, "Re-dock", hoverRedock);
    button (showRect, kSlate, "Show Synth", hoverShow);

    // Read from the settings at each paint, not from a copy, so a pin toggled on the floating
    // window's bar shows here after the repaint in setPinned.
    const bool pinned = UserSettings::instance().detachedSynthOnTop;
    const float a = cx - 65.0f, c = cy + 150.0f;
    const auto k = pinned ? kPinnedGreen : kSlate;
    // The hit area takes in the label as well as the 14-pixel box: it runs from a - 4 to a + 136,
    // while the label's rectangle ends at a + 120.
    pinRect = { a - 4.0f, c - 4.0f, 140.0f, 22.0f };

    g.setColour (k.withAlpha (hoverPin ? 0.3f : 0.18f));
    g.fillRoundedRectangle (a, c, 14.0f, 14.0f, 3.0f);
    g.setColour (k.withAlpha (hoverPin ? 0.9f : 0.55f));
    g.drawRoundedRectangle (a, c, 14.0f, 14.0f, 3.0f, 1.0f);

    if (pinned)
    {
        g.setColour (kPinnedGreen);
        g.drawLine (a + 3.0f, c + 7.0f, a + 6.0f, c + 10.0f, 2.0f);
        g.drawLine (a + 6.0f, c + 10.0f, a + 11.0f, c + 4.0f, 2.0f);
    }

    g.setColour (k.withAlpha (hoverPin ? 1.0f : 0.7f));
    g.setFont (makeUiFont (12.0f));
    g.drawText (pinned ? "Pinned" : "Auto", juce::Rectangle<int> ((int) (a + 20.0f), (int) c, 100, 14), juce::Justification::centredLeft, false);
}

void HostedPluginEditor::paintLoading (juce::Graphics& g)
{
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() * 0.42f;
    g.fillAll (kViewFill);

    // Rings are drawn from the outside in, fainter the further out: n = 3 gives radius 64 with
    // alpha 0.06, and n = 0 gives radius 22 with alpha 0.15.
    for (int n = 3; n >= 0; --n)
    {
        const float r = 14.0f * (float) n + 22.0f;
        g.setColour (kGreen.withAlpha (0.06f + 0.03f * (float) (3 - n)));
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.5f);
    }

    g.setColour (kGreen.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (cx - 8.0f, cy - 8.0f, 16.0f, 16.0f);
    g.setColour (kGreen);
    g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);

    g.setColour (kTitleText);
    g.setFont (makeUiFontSemiBold (20.0f));
    // An empty statusText falls back to a general message, so the line never reads as loading
    // nothing.
    g.drawText (statusText.isNotEmpty() ? "Loading " + statusText + "..." : juce::String ("Loading plugin..."),
                juce::Rectangle<int> (0, (int) (cy + 60.0f), getWidth(), 30), juce::Justification::centred, true);
    g.setColour (kDimText);
    g.setFont (makeUiFont (12.0f));
    g.drawText ("First load after an update is the slowest - cached after that", juce::Rectangle<int> (0, (int) (cy + 88.0f), getWidth(), 20),
                juce::Justification::centred, true);
}

// Paints the card and the headings behind the browser. The geometry comes from browserLayout, so
// the card follows its column and list height, while the row heights here scale with the interface
// factor.
void HostedPluginEditor::paintBrowser (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto l = browserLayout();
    // The card is padded by 16 pixels at the sides and 14 above and below; the 32 and 28 are those
    // paddings counted twice.
    const juce::Rectangle<float> card ((float) l.cardX - 16.0f, (float) l.top - 14.0f, (float) l.cardWidth + 32.0f,
                                       (float) (l.listBottom - l.top) + 28.0f);

    g.setColour (kCardFill);
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (kCardOutline);
    g.drawRoundedRectangle (card.reduced (0.5f), 10.0f, 1.0f);
    g.setColour (kCardHighlight);
    // The highlight is inset by the corner radius at both ends: cardX - 6 is 10 pixels inside the
    // card's left edge, and the width is 20 less than the card's. It therefore stays on the
    // straight part of the top edge.
    g.fillRect ((float) l.cardX - 6.0f, (float) l.top - 14.0f, (float) l.cardWidth + 12.0f, 1.0f);

    g.setColour (kBrowserTitle);
    g.setFont (makeUiFontSemiBold (20.0f));
    g.drawText ("Synth Browser", juce::Rectangle<int> (l.cardX, l.top, l.cardWidth, (int) (26.0f * s)), juce::Justification::centred, false);
    g.setColour (kDimText);
    g.setFont (makeUiFont (12.0f));
    g.drawText ("Click any synth to load it. Click the ? button for a synth-specific guide.",
                juce::Rectangle<int> (l.cardX, l.top + (int) (28.0f * s), l.cardWidth, (int) (16.0f * s)), juce::Justification::centred, true);
}
