// Side panels: the MPE Expression Defaults panel, which chooses whether a new note's flat pressure,
// slide and pan come from the last edited expression (Auto) or from three fixed values (Manual):
// its layout (shared by painter, presses and the drag dispatch), its painter and presses.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/PanelLook.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <cmath>

namespace
{
// These sizes are in unscaled units, and layOut multiplies them by the UI scale s. kEdgeGap is the
// exception: it is used as plain pixels, so the smallest distance from the roll's left and top
// edges does not grow with the scale.
constexpr float kMinWidth = 340.0f, kMargin = 22.0f, kEdgeGap = 4.0f;
constexpr float kTop = 18.0f, kTitle = 26.0f, kHeading = 16.0f, kModeBar = 30.0f, kDescription = 18.0f;
constexpr float kHairlineGap = 12.0f, kSliderLabel = 18.0f, kSliderTrackRow = 18.0f, kTrackHeight = 4.0f;
constexpr float kZoneGrow = 6.0f, kCloseHeight = 32.0f, kBottom = 18.0f, kGap = 8.0f;
constexpr float kLabelValueGap = 14.0f, kModePad = 24.0f, kClosePad = 34.0f, kCloseMinWidth = 90.0f;
constexpr float kMarkerWidthFraction = 0.6f, kMarkerMaxWidth = 52.0f;

const char* const kAutoText = "Inherits from last edited/selected expression";
const char* const kManualText = "Fixed values applied to every new note";
const std::array<const char*, 3> kSliderLabels { "Pressure (Z) - AT", "Slide (Y) - CC74", "Pan (X) - CC10" };

juce::Font titleFont()       { return makeUiFontSemiBold (18.0f); }
juce::Font headingFont()     { return makeDisplayFontSemiBold (10.0f); }
juce::Font textFont()        { return makeUiFont (12.0f); }
juce::Font modeFont()        { return makeUiFontSemiBold (13.0f); }
juce::Font closeFont()       { return makeUiFontSemiBold (14.0f); }

/** Everything the painter draws, laid out once for painter and presses alike. */
struct MpeGeometry
{
    float s = 1.0f;
    juce::Rectangle<float> panel, title, modeHeading, modeBar, description, rule1, valuesHeading, rule2, close;
    // The index is the stored mode itself: 0 is Auto and 1 is Manual. The painter and the press
    // both rely on that order.
    std::array<juce::Rectangle<float>, 2> modeHalves;
    // One index runs through all three arrays: 0 pressure, 1 slide, 2 pan. The track is the thin
    // line that gets painted, and the zone is the taller area around it that takes presses.
    std::array<juce::Rectangle<float>, 3> labels, tracks, zones;
};

// Depends only on the roll's bounds, the UI scale and the fonts, so the painter and the press
// handler get identical rectangles without storing any between them.
MpeGeometry layOut (juce::Rectangle<int> roll)
{
    MpeGeometry m;
    const float s = m.s = currentUiScaleFactor();

    float widest = titleFont().getStringWidthFloat ("MPE Expression Defaults");
    // Both description texts are measured whichever one is showing, so the panel keeps its width
    // when the mode changes. "Manual" counts twice because the two halves of the mode bar share
    // one size.
    widest = std::max ({ widest, textFont().getStringWidthFloat (kAutoText), textFont().getStringWidthFloat (kManualText),
                         2.0f * modeFont().getStringWidthFloat ("Manual") + kModePad * s,
                         std::max (closeFont().getStringWidthFloat ("Close") + kClosePad * s, kCloseMinWidth * s) });
    // Label and value share a row, one at each end, so the row needs room for the label, a gap and
    // the widest value in range, "100%".
    for (const auto* label : kSliderLabels)
        widest = std::max (widest, textFont().getStringWidthFloat (label) + kLabelValueGap * s + textFont().getStringWidthFloat ("100%"));

    const float w = std::ceil (std::max (kMinWidth * s, widest + 2.0f * kMargin * s));
    // This sum must list the same rows and gaps as the steps below, or the Close button and the
    // bottom margin no longer fit. At scale 1 it comes to 346, with Close starting 296 below the
    // panel's top and ending at 328.
    const float h = (kTop + kTitle + kGap + kHeading + kModeBar + kGap + kDescription + 2.0f * kHairlineGap + kHeading
                     + 3.0f * (kSliderLabel + kSliderTrackRow) + 2.0f * kHairlineGap + kCloseHeight + kBottom) * s;
    const auto centre = roll.toFloat().getCentre();
    // Centred, but kept at least kEdgeGap from the left and top. In a roll 300 wide, a panel of
    // 340 would start at -20 and is moved to 4, so the overflow goes to the right, where the Close
    // button is.
    m.panel = { std::max (kEdgeGap, centre.x - w / 2.0f), std::max (kEdgeGap, centre.y - h / 2.0f), w, h };

    const float x = m.panel.getX() + kMargin * s, cw = w - 2.0f * kMargin * s;
    float y = m.panel.getY() + kTop * s;
    // Takes an unscaled height, returns the row at the current y and moves y past it. The calls
    // must therefore stay in top-to-bottom order.
    const auto row = [&] (float height)
    {
        const juce::Rectangle<float> r (x, y, cw, height * s);
        y += height * s;
        return r;
    };

    m.title = row (kTitle);
    y += kGap * s;
    m.modeHeading = row (kHeading);
    m.modeBar = row (kModeBar);
    m.modeHalves = PanelLayout::chipRow<2> (m.modeBar, 0.0f);
    y += kGap * s;
    m.description = row (kDescription);
    y += kHairlineGap * s;
    // A row of no height only records where the line goes; the painter gives it one pixel.
    m.rule1 = row (0.0f);
    y += kHairlineGap * s;
    m.valuesHeading = row (kHeading);
    for (size_t i = 0; i < 3; ++i)
    {
        m.labels[i] = row (kSliderLabel);
        const auto trackRow = row (kSliderTrackRow);
        m.tracks[i] = trackRow.withSizeKeepingCentre (cw, kTrackHeight * s);
        // At scale 1 the 4 high track grows by 6 above and below to 16. That stays inside its row
        // of 18, so neighbouring zones cannot overlap. The sides are not widened, so a press maps
        // to the same span the knob travels.
        m.zones[i] = m.tracks[i].expanded (0.0f, kZoneGrow * s);
    }
    y += kHairlineGap * s;
    m.rule2 = row (0.0f);
    y += kHairlineGap * s;
    // The same formula took part in the panel's width above, so the button fits between the
    // margins. Change both together.
    const float closeWidth = std::max (closeFont().getStringWidthFloat ("Close") + kClosePad * s, kCloseMinWidth * s);
    m.close = { x + cw - closeWidth, y, closeWidth, kCloseHeight * s };
    return m;
}

/** A button whose top-left and bottom-right corners are rounded and the other two cut. */
juce::Path bevelled (juce::Rectangle<float> r, float round, float cut)
{
    juce::Path p;
    p.startNewSubPath (r.getX() + round, r.getY());
    p.lineTo (r.getRight() - cut, r.getY());
    p.lineTo (r.getRight(), r.getY() + cut);
    p.lineTo (r.getRight(), r.getBottom() - round);
    p.quadraticTo (r.getRight(), r.getBottom(), r.getRight() - round, r.getBottom());
    p.lineTo (r.getX() + cut, r.getBottom());
    p.lineTo (r.getX(), r.getBottom() - cut);
    p.lineTo (r.getX(), r.getY() + round);
    p.quadraticTo (r.getX(), r.getY(), r.getX() + round, r.getY());
    p.closeSubPath();
    return p;
}

// Rounds to the nearest whole percent, so 0.126 gives "13%". It does not limit the value.
juce::String percentText (double v)
{
    return juce::String (static_cast<int> (std::lround (v * 100.0))) + "%";
}

/** A press on one of the Manual mode's sliders sets its value and starts its drag. */
struct MpeDefaultsSliderPress
{
    // Held by reference, so the object must not outlive the press it is built for.
    RollRecordingPanels& panels;
    juce::Point<float> at;

    // Returns true only on a hit, which lets the caller try the sliders in turn and stop at the
    // first that takes the press. It can be const because it writes only through references.
    bool operator() (juce::Rectangle<float> slider, double& value, int index) const
    {
        if (! slider.contains (at))
            return false;

        // The drag dispatch moves it on from here.
        value = PanelLayout::sliderFractionAt (slider, at.x);
        panels.mpeDefaultsSliderDragged = index;
        panels.roll.repaint();
        return true;
    }
};
} // namespace

// Hands out just the parts that react to the mouse. The sliders are the tall zones, not the thin
// tracks.
RollRecordingPanels::MpeDefaultsLayout RollRecordingPanels::layoutMpeDefaultsPanel() const
{
    const auto m = layOut (roll.getLocalBounds());
    MpeDefaultsLayout l;
    l.panel = m.panel;
    l.close = m.close;
    l.modeChoices = m.modeHalves;
    l.sliders = m.zones;
    return l;
}

void PianoRollEditor::paintMpeDefaultsPanel (juce::Graphics& g)
{
    const auto m = layOut (getLocalBounds());
    const float s = m.s;
    const auto accent = ThemeManager::instance().getAccentColour();
    const bool manual = noteLook.mpeDefaultsMode == 1;
    // The rows show the defaults in force for the current mode, so they are filled in Auto as well
    // as in Manual.
    const auto values = noteLook.currentExpressionDefaults();

    PanelLook::paintVeil (g, getLocalBounds().toFloat(), PanelLook::veilSettings);
    PanelLook::paintBody (g, m.panel, { 0xf20e1220, 0xf2060a12, PanelLook::controlBorder, 6.0f * s });

    g.setColour (juce::Colours::white);
    g.setFont (titleFont());
    g.drawText ("MPE Expression Defaults", m.title, juce::Justification::centredLeft, false);

    g.setColour (accent.withAlpha (0.85f));
    g.setFont (headingFont());
    g.drawText ("MODE", m.modeHeading, juce::Justification::centredLeft, false);
    g.drawText ("DEFAULT VALUES", m.valuesHeading, juce::Justification::centredLeft, false);

    // The mode bar: the chosen half in the accent with a marker near its bottom edge.
    const float corner = 4.0f * s;
    for (int i = 0; i < 2; ++i)
    {
        const auto half = m.modeHalves[(size_t) i];
        const bool chosen = (i == 1) == manual;
        juce::Path shape;
        // The left half rounds only its left corners and the right half only its right ones, so
        // the two read as one bar.
        shape.addRoundedRectangle (half.getX(), half.getY(), half.getWidth(), half.getHeight(), corner, corner,
                                   i == 0, i == 1, i == 0, i == 1);
        if (chosen)
        {
            g.setColour (accent.withAlpha (0.18f));
            g.fillPath (shape);
            g.setColour (accent.withAlpha (0.85f));
            g.strokePath (shape, juce::PathStrokeType (1.0f));
            // At scale 1 and the smallest width a half is 148 wide; 60 percent of that is 88.8, so
            // the limit of 52 applies.
            const float markerWidth = std::min (half.getWidth() * kMarkerWidthFraction, kMarkerMaxWidth * s);
            g.setColour (accent);
            g.fillRect (juce::Rectangle<float> (markerWidth, 2.0f * s).withCentre ({ half.getCentreX(), half.getBottom() - 4.0f * s }));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xe0080c14), 0.0f, half.getY(),
                                                     juce::Colour (0xf0040810), 0.0f, half.getBottom(), false));
            g.fillPath (shape);
            g.setColour (juce::Colour (PanelLook::disabledColour));
            g.strokePath (shape, juce::PathStrokeType (1.0f));
        }
        g.setColour (chosen ? juce::Colours::white : juce::Colour (PanelLook::bodyTextColour));
        g.setFont (modeFont());
        g.drawText (i == 0 ? "Auto" : "Manual", half, juce::Justification::centred, false);
    }
    g.setColour (juce::Colour (0x20ffffff));
    g.drawVerticalLine (juce::roundToInt (m.modeBar.getCentreX()), m.modeBar.getY() + 4.0f * s, m.modeBar.getBottom() - 4.0f * s);

    g.setColour (juce::Colour (0xff7c8aa0));
    g.setFont (textFont());
    g.drawText (manual ? kManualText : kAutoText, m.description, juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0x16ffffff));
    for (const auto& rule : { m.rule1, m.rule2 })
        g.fillRect (rule.withHeight (1.0f));

    // The order must match kSliderLabels and the slider indexes used in pressMpeDefaultsPanel.
    const std::array<double, 3> shown { values.pressure, values.slide, values.pan };
    for (size_t i = 0; i < 3; ++i)
    {
        // Only the fill and the knob use the limited value, which keeps them on the track. The
        // percentage text prints the value as it is.
        const float v = juce::jlimit (0.0f, 1.0f, static_cast<float> (shown[i]));
        g.setFont (textFont());
        // Auto uses dimmer colours for these rows, matching the press handler, which ignores the
        // sliders in that mode.
        g.setColour (juce::Colour (manual ? 0xff9fb0c8 : 0xff8a99ad));
        g.drawText (kSliderLabels[i], m.labels[i], juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (manual ? 0xffe4ebf5 : 0xff8a99ad));
        g.drawText (percentText (shown[i]), m.labels[i], juce::Justification::centredRight, false);

        const auto track = m.tracks[i];
        g.setColour (juce::Colour (0x1effffff));
        g.fillRoundedRectangle (track, track.getHeight() / 2.0f);
        g.setColour (accent.withAlpha (manual ? 0.85f : 0.35f));
        // The minimum width leaves a short stub visible at zero.
        g.fillRoundedRectangle (track.withWidth (std::max (3.0f * s, track.getWidth() * v)), track.getHeight() / 2.0f);

        const juce::Point<float> knob (track.getX() + track.getWidth() * v, track.getCentreY());
        g.setColour (accent.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (16.0f * s, 16.0f * s).withCentre (knob));
        g.setColour (manual ? juce::Colours::white : juce::Colour (PanelLook::bodyTextColour));
        g.fillEllipse (juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre (knob));
    }

    const bool closeHovered = m.close.contains (hoverHints->pointerOver (RollHoverHints::Lit::mpeDefaultsPanel));
    const auto button = bevelled (m.close, 3.0f * s, 6.0f * s);
    const auto top = closeHovered ? accent.brighter (0.25f) : accent;
    g.setGradientFill (juce::ColourGradient (top, 0.0f, m.close.getY(), top.darker (0.45f), 0.0f, m.close.getBottom(), false));
    g.fillPath (button);
    g.setColour (juce::Colours::white);
    g.setFont (closeFont());
    g.drawText ("Close", m.close, juce::Justification::centred, false);
}

// Returns false only when the panel is closed. While it is open each press is consumed, even one
// that hits nothing, so the caller can tell that the notes beneath should not get it.
bool RollRecordingPanels::pressMpeDefaultsPanel (const juce::MouseEvent& e)
{
    if (! roll.panelFlags.mpeDefaultsOpen)
        return false;

    const auto at = e.position;
    const auto l = layoutMpeDefaultsPanel();
    // Cleared before anything is tested, so a press that misses the sliders cannot leave an
    // earlier drag index in force.
    mpeDefaultsSliderDragged = -1;

    // A press outside closes the panel just as Close does. Nothing has to be committed here, since
    // mode and slider changes are written as they happen.
    if (! l.panel.contains (at) || l.close.contains (at))
    {
        roll.panelFlags.mpeDefaultsOpen = false;
        roll.repaint();
        return true;
    }

    if (const int i = PanelLayout::indexContaining (l.modeChoices, at); i >= 0)
    {
        roll.noteLook.mpeDefaultsMode = i;
        roll.repaint();
        return true;
    }

    if (roll.noteLook.mpeDefaultsMode == 1)
    {
        auto& look = roll.noteLook;
        const MpeDefaultsSliderPress slider { *this, at };
        // The short-circuit ends the search at the first slider hit. The index passed with each
        // value tells the drag which one to move.
        if (! slider (l.sliders[0], look.manualPressure, 0) && ! slider (l.sliders[1], look.manualSlide, 1))
            slider (l.sliders[2], look.manualPan, 2);
    }

    return true;
}
