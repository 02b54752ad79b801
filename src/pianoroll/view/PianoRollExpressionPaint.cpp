// Menus, overlays and expression editor: painting the editor under the grid: its strip (title,
// chevron, tabs, lane chips, buttons), the ruler with its ranges and marks, and the body of the
// current tab (velocity bars, the selected notes' curves, or one controller lane).
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "pianoroll/view/RollViewSteps.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/mouse/RollHoverHints.h"

namespace
{
constexpr float kRulerHeight = 18.0f;
// Indexed by tab number: 0 velocity, 1 pressure, 2 slide, 3 pan. Tab 4 shows a controller lane in
// the lane's own colour. The tab loop runs to ExpressionBarLayout::numTabs, so that count may not
// pass the four entries here and in kTabNames.
constexpr std::uint32_t kTabColours[] = { 0xFFEAB308, 0xFFF97316, 0xFF8B5CF6, 0xFF22D3EE };
const char* const kTabNames[] = { "Velocity", "Pressure (Z)", "Slide (Y)", "Pan (X)" };
constexpr std::uint32_t kSelectionAmber = 0xFFFBBF24, kSelectedBar = 0xFF38BDF8, kRecordRed = 0xFFEF4444;
// kRangeRed and kSpanBlue have no alpha byte and would be transparent if used directly, so they go
// through rgb(). kLockAmber is opaque as it stands.
constexpr std::uint32_t kRangeRed = 0xFF3333, kLockAmber = 0xFFF59E0B, kSpanBlue = 0x52A0FF;

float uiScale() { return UserSettings::getUiScaleFactor (UserSettings::instance()); }

// Darkens by multiplying the colour channels and keeps alpha. The factor has to stay within 0 to
// 1, because a product above 255 does not fit the 8-bit channel.
juce::Colour scaled (juce::Colour c, float f)
{
    return juce::Colour ((juce::uint8) (c.getRed() * f), (juce::uint8) (c.getGreen() * f), (juce::uint8) (c.getBlue() * f), c.getAlpha());
}

// Shrinks each channel's distance to 255, so a factor of 0 or more cannot overflow. With 0.1 a
// channel of 55 is 200 away, 200 / 1.1 is cut to 181, and the result is 74.
juce::Colour brighter (juce::Colour c, float f)
{
    const auto up = [f] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((255 - v) / (1.0f + f))); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

juce::Colour textByBackground()
{
    // Goes by the measured brightness of the background, not by isLightTheme(), which the other
    // painting here mostly uses.
    return juce::Colour (ThemeManager::instance().getBackgroundColour().getBrightness() > 0.5f ? 0xE6111111u : 0xE6F1F5F9u);
}

// The mask drops any alpha in the value so that the argument alone sets it: 0xFF3333 with 0x55
// becomes 0x55FF3333.
juce::Colour rgb (std::uint32_t rgbValue, int alpha) { return juce::Colour (((std::uint32_t) alpha << 24) | (rgbValue & 0xFFFFFF)); }

void outline (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour c, float thickness = 1.0f)
{
    // A stroke is centred on its path. The half pixel inset keeps a 1 px stroke inside the
    // rectangle; without it half of the line would fall outside.
    g.setColour (c);
    g.drawRoundedRectangle (r.reduced (0.5f), corner, thickness);
}

void fill (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour c)
{
    g.setColour (c);
    g.fillRoundedRectangle (r, corner);
}

void centredText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, const juce::Font& font, juce::Colour c)
{
    g.setColour (c);
    g.setFont (font);
    g.drawText (text, r.toNearestInt(), juce::Justification::centred, true);
}

// The 12 px box is centred on the line's y and ends 2 px before the right edge of the key column,
// so the labels line up beside their lines.
void percentLabel (juce::Graphics& g, int percent, float y, int keyColumn)
{
    g.setColour (ThemeManager::instance().getContrastBackground());
    g.setFont (makeUiFont (9.0f));
    g.drawText (juce::String (percent) + "%", juce::Rectangle<float> (2.0f, y - 6.0f, (float) keyColumn - 4.0f, 12.0f),
                juce::Justification::centredRight, false);
}

// The box is centred on x and spans 16 to 4 px above y. Flooring its corner keeps the digits on
// whole pixels while a point moves by fractions.
void valueLabel (juce::Graphics& g, int value, float x, float y)
{
    g.setColour (textByBackground());
    g.setFont (makeUiFont (10.0f));
    g.drawText (juce::String (value), juce::Rectangle<float> (std::floor (x - 15.0f), std::floor (y - 16.0f), 30.0f, 12.0f),
                juce::Justification::centred, false);
}

// Fills with the colour already set on g, so the caller sets it first; half is the distance from
// the centre to each corner.
void diamond (juce::Graphics& g, juce::Point<float> at, float half)
{
    juce::Path p;
    p.addQuadrilateral (at.x, at.y - half, at.x + half, at.y, at.x, at.y + half, at.x - half, at.y);
    g.fillPath (p);
}

/** A range or mark over the ruler: red band with edges, or the accent's cursor line and arrow. */
void paintRulerRange (juce::Graphics& g, float xa, float xb, float top, float left, float right)
{
    // The ends may come in either order and are cut to the view. A range wholly to the left, such
    // as 10 to 30 with left at 60, gives x0 = 60 and x1 = 30 and is dropped by the next test.
    const float x0 = std::max (left, std::min (xa, xb)), x1 = std::min (right, std::max (xa, xb));
    if (x1 < x0)
        return;
    g.setColour (rgb (kRangeRed, 0x55));
    g.fillRect (x0, top, x1 - x0, kRulerHeight);
    g.setColour (rgb (kRangeRed, 0xCC));
    g.fillRect (x0, top, 1.0f, kRulerHeight);
    g.fillRect (x1 - 1.0f, top, 1.0f, kRulerHeight);
}

void paintPasteCursor (juce::Graphics& g, float x, float top, float left, float right, float rollBottom)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    // A mark outside the view is moved to the nearest edge instead of being hidden. The clamp
    // needs left to be no greater than right.
    x = std::clamp (x, left, right);
    g.setColour (accent.withAlpha (0.9f));
    g.fillRect (x, top, 1.0f, kRulerHeight);
    g.setColour (accent.withAlpha (0.45f));
    g.fillRect (x, top + kRulerHeight, 1.0f, rollBottom - top - kRulerHeight);
    juce::Path arrow;
    arrow.addTriangle (x - 4.0f, top, x + 4.0f, top, x, top + 6.0f);
    g.setColour (accent);
    g.fillPath (arrow);
}

/** The time grid's step in beats for a zoom: a quarter beat from 120 px per beat up to a bar below 20. */
double timeGridStep (float pixelsPerBeat, double barBeats, bool triplet)
{
    double step = pixelsPerBeat >= 120.0f ? 0.25 : pixelsPerBeat >= 60.0f ? 0.5 : pixelsPerBeat >= 20.0f ? 1.0 : barBeats;
    // Triplet steps replace the straight ones: at 80 px per beat the half beat becomes two thirds,
    // and at 120 px the quarter becomes one third.
    if (triplet)
        step = step <= 0.25 ? 1.0 / 3.0 : step <= 0.5 ? 2.0 / 3.0 : 1.0;
    return step;
}
} // namespace

void RollExpressionEditor::paintExpressionBodyBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& theme = ThemeManager::instance();
    const auto bg = theme.getBackgroundColour();
    const bool light = theme.isLightTheme();
    // The shading runs over the height of the area passed in, so callers with different heights
    // get different shades at the same y. The factors stay below 1, as scaled() needs.
    g.setGradientFill (juce::ColourGradient (scaled (bg, light ? 0.98039216f : 0.9090909f), 0.0f, area.getY(),
                                             scaled (bg, light ? 0.9259259f : 0.7246377f), 0.0f, area.getBottom(), false));
    g.fillRect (area);
}

// The strip's background, title and chevron are painted even when the panel is closed. Tabs, chips
// and buttons, then the ruler and one tab body follow only while the panel is visible. The panel
// state lives in expressionPanel, while most of the painting is done by expressionEditor.
void PianoRollEditor::paintExpressionEditor (juce::Graphics& g)
{
    const auto& theme = ThemeManager::instance();
    const bool light = theme.isLightTheme();
    const float s = uiScale();
    const float u = (float) RollCoordinateSteps { *this }.getGridArea().getBottom(), S = expressionPanel.expressionStripHeight, W = (float) getWidth();
    // A panel whose open flag is off is still painted while its slide value is above 0.001, so its
    // contents stay until the slide has run out.
    const bool visible = expressionPanel.expressionPanelOpen || expressionPanel.expressionPanelSlide > 0.001f;
    const float tw = RollViewSteps::expressionTitleWidth();

    // Strip.
    g.setColour (theme.getInsetColour());
    // Starts 1 px above the strip, over the last pixel row of the grid, where the dark separator
    // goes. The light line then takes the strip's own first row.
    g.fillRect (0.0f, u - 1.0f, W, S + 1.0f);
    g.setColour (juce::Colour (light ? 0x28000000u : 0x59000000u));
    g.fillRect (0.0f, u - 1.0f, W, 1.0f);
    g.setColour (juce::Colour (light ? 0x66FFFFFFu : 0x2EFFFFFFu));
    g.fillRect (0.0f, u, W, 1.0f);

    g.setColour (theme.getAccentColour());
    g.setFont (makeDisplayFontSemiBold (12.5f));
    g.drawText ("EXPRESSION", juce::Rectangle<float> (12.0f * s, u, tw, S), juce::Justification::centredLeft, false);

    {
        const float cx = tw + 27.0f * s, cy = u + S / 2.0f, hw = 3.5f * s, hh = 2.0f * s;
        juce::Path chevron;
        // The arrow points down while the panel is open and up while it is closed. It follows the
        // open flag, not the slide, so it flips at once.
        if (expressionPanel.expressionPanelOpen)
            chevron.addTriangle (cx - hw, cy - hh, cx + hw, cy - hh, cx, cy + hh);
        else
            chevron.addTriangle (cx - hw, cy + hh, cx + hw, cy + hh, cx, cy - hh);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillPath (chevron);
    }
    g.setColour (juce::Colour (0x2EFFFFFFu));
    g.fillRect (tw + 43.0f * s, u + 6.0f * s, std::max (s, 1.0f), S - 12.0f * s);

    // The chip loop below reads localLanes and pairs it by index with the layout's chips, so the
    // lanes have to be current before the layout is made.
    if (visible)
        RollNoteEditSteps { *this }.refreshLocalCCLanes();
    expressionEditor->storeExpressionBarBounds();
    const auto layout = RollExpressionGeometry { *this }.layoutExpressionBar();

    if (visible)
    {
        const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::expressionBar);
        for (int i = 0; i < ExpressionBarLayout::numTabs; ++i)
        {
            const auto r = layout.tabs[(size_t) i];
            const auto colour = juce::Colour (kTabColours[i]);
            if (i == expressionPanel.expressionTab)
            {
                fill (g, r, 5.0f * s, colour.withAlpha (0.18f));
                outline (g, r, 5.0f * s, colour.withAlpha (0.85f));
                // The underline is at most 70 scaled pixels long and leaves 8 on either side in a
                // narrow tab: at scale 1 a tab of 80 px gets 64, one of 100 px gets 70.
                fill (g, { r.getX() + 8.0f * s, r.getBottom() - 5.5f * s, std::min (70.0f * s, r.getWidth() - 16.0f * s), 2.0f * s }, s, colour);
            }
            else if (light)
            {
                fill (g, r, 5.0f * s, theme.getPanelColour());
                outline (g, r, 5.0f * s, theme.getContrastBackground());
            }
            else
            {
                const bool over = r.contains (mouse);
                fill (g, r, 5.0f * s, juce::Colours::white.withAlpha ((juce::uint8) (over ? 0x1A : 0x0C)));
                outline (g, r, 5.0f * s, juce::Colours::white.withAlpha ((juce::uint8) (over ? 0x30 : 0x1C)));
            }
            centredText (g, kTabNames[i], r, makeDisplayFontSemiBold (12.0f),
                         i == expressionPanel.expressionTab ? theme.getTextColour() : theme.getSecondaryTextColour());
        }

        // Chip i belongs to lane i. Both sizes are tested because the two lists are separate, and
        // a shorter one must not be read past its end.
        for (size_t i = 0; i < layout.chips.size() && i < localLanes.size(); ++i)
        {
            const auto& lane = localLanes[i];
            const auto r = layout.chips[i];
            const auto colour = juce::Colour (lane.colour);
            juce::Colour label;
            // Learning is tested first, so a lane that is both learning and open shows the red
            // learning look, not its own colour.
            if (lane.id == recordArms.learnLaneId)
            {
                fill (g, r, 4.0f * s, juce::Colour (0x30EF4444u));
                g.setColour (juce::Colour (kRecordRed));
                g.drawRoundedRectangle (r, 4.0f * s, 1.5f);
                label = juce::Colour (kRecordRed);
            }
            else if (expressionPanel.expressionTab == 4 && lane.id == expressionPanel.expressionLaneId)
            {
                // The open look needs tab 4 as well as the matching id, because expressionLaneId
                // can still name a lane while another tab is showing.
                fill (g, r, 5.0f * s, colour.withAlpha (0.2f));
                outline (g, r, 5.0f * s, colour.withAlpha (0.9f));
                fill (g, { r.getX() + 7.0f * s, r.getBottom() - 3.5f * s, r.getWidth() - 14.0f * s, 2.0f * s }, s, colour);
                label = juce::Colour (light ? 0xFF111111u : 0xFFF1F5F9u);
            }
            else
            {
                fill (g, r, 5.0f * s, light ? theme.getPanelColour() : juce::Colour (0x05FFFFFFu));
                outline (g, r, 5.0f * s, light ? theme.getContrastBackground() : juce::Colour (0x12FFFFFFu));
                label = juce::Colour (light ? 0xFF555555u : 0xFFB0BEC5u);
            }
            centredText (g, RollExpressionGeometry::expressionChipText (lane), r, makeDisplayFontSemiBold (9.5f), label);
        }
        fill (g, layout.addChip, 5.0f * s, light ? theme.getPanelColour() : juce::Colour (0x05FFFFFFu));
        outline (g, layout.addChip, 5.0f * s, theme.getAccentColour().withAlpha (0.5f));
        centredText (g, "+", layout.addChip, makeUiFontSemiBold (14.0f), theme.getAccentColour());

        const auto offButton = [&] (juce::Rectangle<float> r)
        {
            fill (g, r, 4.0f * s, theme.getPanelColour());
            outline (g, r, 4.0f * s, theme.getContrastBackground());
        };
        if (expressionPanel.expressionTab == 0)
        {
            // Mode 0 is Strike and 1 is Release. paintVelocityTabBody reads the same
            // velocityEditMode to choose which velocity its bars show.
            for (const int mode : { 0, 1 })
            {
                const auto r = mode == 0 ? layout.strike : layout.release;
                const bool on = expressionEditor->velocityEditMode == mode;
                if (on)
                {
                    fill (g, r, 4.0f * s, theme.getAccent2Colour().withAlpha (0.25f));
                    outline (g, r, 4.0f * s, theme.getAccent2Colour());
                }
                else
                {
                    offButton (r);
                }
                centredText (g, mode == 0 ? "Strike" : "Release", r, makeDisplayFontSemiBold (11.0f),
                             juce::Colour (on ? (light ? 0xFF111111u : 0xFFF1F5F9u) : (light ? 0xFF555555u : 0xFFB0BEC5u)));
            }
        }

        const auto toggleButton = [&] (juce::Rectangle<float> r, const char* text, bool on, juce::Colour onColour)
        {
            // An empty rectangle from the layout means the button has no place in the bar, so
            // nothing is drawn for it.
            if (r.isEmpty())
                return;
            if (on)
            {
                fill (g, r, 4.0f * s, onColour.withAlpha (0.25f));
                outline (g, r, 4.0f * s, onColour);
            }
            else
            {
                offButton (r);
            }
            centredText (g, text, r, makeUiFontSemiBold (9.0f), on ? theme.getTextColour() : theme.getSecondaryTextColour());
        };
        toggleButton (layout.snap, "Snap", expressionEditor->expressionSnap, theme.getAccentColour());
        toggleButton (layout.lock, "Lock", gesture->laneLock, juce::Colour (kLockAmber));

        // There is one Rec button for all tabs; its state is looked up for the tab now open, so
        // changing tab can change how it looks.
        const bool armed = expressionEditor->isExpressionTabArmed();
        const auto rec = layout.record;
        if (armed)
        {
            fill (g, rec, 4.0f * s, juce::Colour (kRecordRed).withAlpha (0.25f));
            outline (g, rec, 4.0f * s, juce::Colour (kRecordRed));
        }
        else
        {
            offButton (rec);
        }
        const auto recColour = armed ? juce::Colour (kRecordRed) : theme.getSecondaryTextColour();
        g.setColour (recColour);
        g.fillEllipse (rec.getX() + 8.0f * s - 3.0f * s, rec.getCentreY() - 3.0f * s, 6.0f * s, 6.0f * s);
        // The text takes what the dot leaves: it starts 14 scaled pixels in and is 28 wide, which
        // ends 2 short of a 44 wide button.
        centredText (g, "Rec", { rec.getX() + 14.0f * s, rec.getY(), 44.0f * s - 16.0f * s, rec.getHeight() }, makeUiFontSemiBold (9.0f),
                     armed ? theme.getTextColour() : theme.getSecondaryTextColour());

        if (! layout.simplify.isEmpty())
        {
            offButton (layout.simplify);
            centredText (g, "Simp", layout.simplify, makeUiFontSemiBold (8.5f), theme.getSecondaryTextColour());
        }
    }

    if (! visible)
        return;

    expressionEditor->paintExpressionRuler (g);
    const auto body = RollExpressionGeometry { *this }.getExpressionPanelBounds();
    // Tab 0 has bars and tab 4 a lane; the remaining tabs share the curve body, which picks its
    // note curve by tab number.
    if (expressionPanel.expressionTab == 0)
        expressionEditor->paintVelocityTabBody (g, body);
    else if (expressionPanel.expressionTab == 4)
        expressionEditor->paintLaneTabBody (g);
    else
        expressionEditor->paintCurveTabBody (g);
}

// The flags are spread out: velocity and pan are held by this editor, pressure and slide by the
// roll's record switches, and lanes by a map keyed by lane id.
bool RollExpressionEditor::isExpressionTabArmed() const
{
    switch (roll.expressionPanel.expressionTab)
    {
        case 0:  return velocityRecordArmed;
        case 1:  return roll.recordArms.recordSwitches.pressureRecordArmed;
        case 2:  return roll.recordArms.recordSwitches.slideRecordArmed;
        case 3:  return panRecordArmed;
        default:
        {
            // Uses find and not the index operator, which would add an entry for a lane that has
            // none. Such a lane counts as not armed.
            const auto it = roll.recordArms.laneRecordArmed.find (roll.expressionPanel.expressionLaneId);
            return it != roll.recordArms.laneRecordArmed.end() && it->second;
        }
    }
}

//==================================================================================================
void RollExpressionEditor::paintExpressionRuler (juce::Graphics& g)
{
    // Draws back to front: background, bar and beat ticks with numbers, the primary note's span,
    // then ranges and marks. Note ranges are stored as fractions of the note and lane ranges in
    // beats, so each kind is converted to pixels in its own way.
    const auto& theme = ThemeManager::instance();
    const bool light = theme.isLightTheme();
    const float s = uiScale();
    const float W = (float) roll.getWidth(), left = (float) roll.viewModel.keyColumnWidth;
    const float N = (float) RollCoordinateSteps { roll }.getGridArea().getBottom() + roll.expressionPanel.expressionStripHeight;
    const auto bg = theme.getBackgroundColour();

    g.setColour (light ? scaled (theme.getInsetColour(), 0.86956525f) : scaled (bg, 0.6896551f));
    g.fillRect (0.0f, N, W, kRulerHeight);
    g.setColour (light ? theme.getBorderColour().withAlpha (0.6f) : theme.getAccentColour().withAlpha (0.28f));
    g.fillRect (0.0f, N, W, 1.0f);
    g.setColour (theme.getBorderColour().withAlpha (0.8f));
    g.fillRect (0.0f, N + kRulerHeight, W, 1.0f);

    // Beats here are quarter notes. In 6/8 a bar is 6 * 4 / 8 = 3 beats long and its ticks are 4 /
    // 8 = 0.5 apart.
    const double barBeats = roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator, beatBeats = 4.0 / roll.gridState.timeSigDenominator;
    const auto tick = light ? scaled (bg, 0.89285713f) : brighter (bg, 0.1f);
    const auto numberFont = makeDisplayFontSemiBold (9.5f);
    const float numberWidth = numberFont.getStringWidthFloat ("0000");
    // Decided once for the whole ruler with room for four digits, so at a given zoom either all
    // bar lines in view have numbers or none do.
    const bool numbered = (float) barBeats * RollCoordinateSteps { roll }.getPixelsPerBeat() >= 6.0f * s + numberWidth;
    const int bars = (int) std::floor (roll.viewModel.timelineBeats / barBeats);
    const int firstBar = std::max (0, (int) std::floor (RollCoordinateSteps { roll }.xToBeat (left) / barBeats));
    // The last bar is included so that the line closing the timeline is drawn; ticks after that
    // point are cut off by the test against timelineBeats.
    const int lastBar = std::min (bars, (int) std::ceil (RollCoordinateSteps { roll }.xToBeat (W) / barBeats));
    for (int i = firstBar; i <= lastBar; ++i)
    {
        for (int j = 0; j < std::max (roll.gridState.timeSigNumerator, 1); ++j)
        {
            const double at = i * barBeats + j * beatBeats;
            if (at > roll.viewModel.timelineBeats)
                break;
            const float x = roll.beatToX (at);
            // Skips instead of leaving the loop, because the first bar can begin left of the view
            // while its later beats are inside.
            if (x < left || x > W)
                continue;
            g.setColour (tick.withAlpha (j == 0 ? 0.9f : 76.0f / 255.0f));
            if (j == 0)
                g.fillRect (x, N + 1.0f, 1.0f, kRulerHeight - 1.0f);
            else
                g.fillRect (x, N + 6.0f, 1.0f, 9.0f);
            if (j == 0 && numbered)
            {
                g.setColour (juce::Colour (light ? 0xFF555555u : 0xFFB0BEC5u).withAlpha (0.95f));
                g.setFont (numberFont);
                g.drawText (juce::String (i + 1), juce::Rectangle<float> (x + s, N + 1.0f, std::ceil (numberWidth), 16.0f),
                            juce::Justification::centredLeft, false);
            }
        }
    }

    if (const NoteData* primary = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId))
    {
        // The span is cut to the view before its edges are drawn, so a note running out of view
        // gets an edge line at the border.
        const float x0 = std::max (left, roll.beatToX (primary->startBeat));
        const float x1 = std::min (W, roll.beatToX (primary->startBeat + primary->lengthBeats));
        if (x1 > x0)
        {
            // The lock colour needs tab 4 too: with the lock on, the other tabs still show the
            // blue span.
            const bool locked = roll.gesture->laneLock && roll.expressionPanel.expressionTab == 4;
            g.setColour (locked ? juce::Colour (0x20F59E0Bu) : rgb (kSpanBlue, 0x18));
            g.fillRect (x0, N, x1 - x0, kRulerHeight);
            g.setColour (locked ? juce::Colour (0x88F59E0Bu) : rgb (kSpanBlue, 0x66));
            g.fillRect (x0, N, 1.0f, kRulerHeight);
            g.fillRect (x1 - 1.0f, N, 1.0f, kRulerHeight);
        }
        // Taken from the uncut note, because the stored fractions refer to its whole length. With
        // nx 100 and nw 200, a range of 0.25 to 0.5 covers 150 to 200; using the cut span would
        // shift it as the view scrolls.
        const float nx = roll.beatToX (primary->startBeat), nw = roll.beatToX (primary->startBeat + primary->lengthBeats) - nx;
        if (noteRangeShown && noteRangeNoteId == primary->id)
            paintRulerRange (g, nx + nw * (float) noteRangeStart, nx + nw * (float) noteRangeEnd, N, left, W);
        if (noteMarkerShown && noteMarkerNoteId == primary->id)
            paintPasteCursor (g, nx + nw * (float) noteMarkerFraction, N, left, W, (float) roll.getHeight());
    }
    if (roll.expressionPanel.expressionTab == 4)
    {
        // Lane ranges and marks are in timeline beats and need no note, so they are drawn even
        // when no note is primary.
        if (laneRangeShown)
            paintRulerRange (g, roll.beatToX (laneRangeStart), roll.beatToX (laneRangeEnd), N, left, W);
        if (laneMarkerShown)
            paintPasteCursor (g, roll.beatToX (laneMarkerBeat), N, left, W, (float) roll.getHeight());
    }
}

//==================================================================================================
void RollExpressionEditor::paintVelocityTabBody (juce::Graphics& g, juce::Rectangle<float> body)
{
    // Unchopped notes give one bar each and chopped notes one per slice. The grid lines and labels
    // come before the clip, and the bars go inside it, drawn by paintVelocityBar.
    const auto& theme = ThemeManager::instance();
    paintExpressionBodyBackground (g, { 0.0f, body.getY(), (float) roll.getWidth(), body.getHeight() });
    for (const int p : { 25, 50, 75, 100 })
    {
        // Turns the percentage into a velocity and places it on a scale from 1 at the bottom to
        // 127 at the top: 50 gives 63, and 62 / 126 is 0.492 of the height.
        const float y = std::floor (body.getBottom() - body.getHeight() * (float) ((int) std::floor (p * 1.27) - 1) / 126.0f);
        g.setColour (theme.getBorderColour().withAlpha ((juce::uint8) 0x80));
        g.fillRect (body.getX(), y, body.getWidth(), 1.0f);
        percentLabel (g, p, y, roll.viewModel.keyColumnWidth);
    }

    // The clip lasts until the end of the method. The percent labels were drawn before it, since
    // they sit in the key column.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (body.toNearestInt());
    // paintVelocityBar reads its area from here and not from an argument, so this has to be set
    // before the first bar.
    roll.expressionPanel.velocityBarBody = body;
    // Holds the exact start beats already drawn, which lets an unselected note be skipped when
    // another one covers its place.
    std::set<double> startsDrawn;
    for (const auto& note : roll.localNotes)
    {
        const bool sel = RollViewSteps { roll }.isPrimaryOrSelected (note.id);
        const auto& slices = note.chop.sliceTimes;
        if (note.hasChop && slices.size() >= 2)
        {
            // Slice times are boundaries given as fractions of the note, so n of them make n - 1
            // bars, each at the start of its slice.
            for (size_t j = 0; j + 1 < slices.size(); ++j)
            {
                int v = note.releaseVelocity;
                if (velocityEditMode != 1)
                {
                    // The velocity curve is read at the middle of the slice and scales the note's
                    // velocity: 100 with a curve value of 0.5 gives 50. The result never falls
                    // below 1, and without curve points the factor is 1.
                    const double middle = (slices[j] + slices[j + 1]) / 2.0;
                    const double c = note.chop.velocityPoints.empty() ? 1.0 : std::clamp (evaluateCurveHeld (note.chop.velocityPoints, middle), 0.0, 1.0);
                    v = std::clamp ((int) std::lround (note.velocity * c), 1, 127);
                }
                paintVelocityBar (g, roll.beatToX (note.startBeat + slices[j] * note.lengthBeats), v, note.id, sel, true);
            }
            continue;
        }
        const float x = roll.beatToX (note.startBeat);
        // Five pixels of margin keep the dot of a note just outside the edge, as the usual radius
        // is 4.5. Notes dropped here do not mark their start as drawn.
        if (x < (float) roll.viewModel.keyColumnWidth - 5.0f || x > (float) roll.getWidth() + 5.0f)
            continue;
        // In a chord the first unselected note in list order stands for the others, but selected
        // notes are drawn regardless, so their bars and values can be seen.
        if (startsDrawn.count (note.startBeat) != 0 && ! sel)
            continue;
        startsDrawn.insert (note.startBeat);
        paintVelocityBar (g, x, velocityEditMode == 1 ? note.releaseVelocity : note.velocity, note.id, sel, false);
    }
}

void RollExpressionEditor::paintVelocityBar (juce::Graphics& g, float x, int value, int noteId, bool selected, bool slice)
{
    // The slices of a chopped note arrive without a range check, so the test is needed here even
    // though whole notes have passed it already.
    if (x < (float) roll.viewModel.keyColumnWidth - 5.0f || x > (float) roll.getWidth() + 5.0f)
        return;
    const auto& theme = ThemeManager::instance();
    const auto body = roll.expressionPanel.velocityBarBody;
    const float y = RollViewSteps::velocityToY (value, body);
    auto colour = selected ? juce::Colour (kSelectedBar) : theme.getContrastBackground();
    if (slice)
        colour = colour.withAlpha ((juce::uint8) (selected ? 0xD9 : 0xB2));
    // The stem is left out when the dot sits at or below the bottom, where its height would be
    // zero or negative.
    if (y < body.getBottom())
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xB2));
        g.fillRect (std::floor (x), y, 1.0f, body.getBottom() - y);
    }
    // Goes by note id, so while a chopped note is dragged the dots of all its slices grow.
    const bool dragged = velocityDragActive && velocityDragNoteId == noteId;
    const float r = dragged ? 6.0f : slice ? 3.5f : 4.5f;
    g.setColour (colour);
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    if (selected)
    {
        g.setColour (theme.getTextColour().withAlpha ((juce::uint8) 0xCC));
        g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 1.0f);
    }
    if (selected || dragged)
        valueLabel (g, value, x, y);
}

//==================================================================================================
void RollExpressionEditor::paintExpressionTimeGrid (juce::Graphics& g, juce::Rectangle<float> body, bool laneColours)
{
    // Shared by the curve tabs and the lane tab; laneColours changes only line colours and
    // strengths, so the positions agree in both.
    const auto& theme = ThemeManager::instance();
    const double bar = roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator;
    const double step = timeGridStep (RollCoordinateSteps { roll }.getPixelsPerBeat(), bar, roll.gridState.tripletGrid);
    // The first line is rounded down to a multiple of the step, so the lines stay at fixed beats
    // while scrolling: a left edge at 5.3 with step 0.5 starts from 5.0, which the test against
    // the body then drops.
    const double firstBeat = std::floor (RollCoordinateSteps { roll }.xToBeat (body.getX()) / step) * step, lastBeat = RollCoordinateSteps { roll }.xToBeat (body.getRight());
    const auto barColour = laneColours ? (theme.isLightTheme() ? scaled (theme.getBackgroundColour(), 0.89285713f)
                                                               : brighter (theme.getBackgroundColour(), 0.1f)).withAlpha (0.5f)
                                       : theme.getBorderColour().withAlpha (0.5f);
    for (double beat = firstBeat; beat <= lastBeat; beat += step)
    {
        if (beat < 0.0)
            continue;
        const float x = roll.beatToX (beat);
        if (x < body.getX() || x > body.getRight())
            continue;
        // Adding the step again and again leaves rounding errors, above all with thirds. A beat of
        // 11.9999999 in 4-beat bars would count as bar 2; the small addition lifts it to bar 3,
        // and the remainder is within the tolerance.
        const bool onBar = std::abs (beat - std::floor (beat / bar + 1.0e-6) * bar) < 1.0e-4;
        const bool onBeat = std::abs (beat - std::round (beat)) < 0.001;
        g.setColour (onBar ? barColour : theme.getBorderColour().withAlpha (onBeat ? 0.3f : (laneColours ? 0.15f : 0.12f)));
        g.fillRect (x, body.getY(), 1.0f, body.getHeight());
    }
}

void RollExpressionEditor::paintBelowZeroBand (juce::Graphics& g, juce::Rectangle<float> body)
{
    // The value scale is 1.1 high, of which 0.1 lies below zero, so the zero line is one eleventh
    // up: 20 px in a body of 220.
    const float zeroY = body.getBottom() - body.getHeight() / 11.0f;
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRect (body.getX(), zeroY, body.getWidth(), body.getBottom() - zeroY);
    g.setColour (ThemeManager::instance().getBorderColour().withAlpha (0.8f));
    g.fillRect (body.getX(), zeroY, body.getWidth(), 1.0f);
}

void RollExpressionEditor::paintCurveTabBody (juce::Graphics& g)
{
    // Draws the value lines and time grid first, then the curves of the primary and selected notes
    // inside a clip, then the selection box, the note range and the hint for an empty selection.
    const auto& theme = ThemeManager::instance();
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    const float h = body.getHeight();
    paintExpressionBodyBackground (g, { 0.0f, body.getY(), (float) roll.getWidth(), h });

    // The horizontal lines follow the step that values snap to at this height. It must round to at
    // least 1 percent, because the loop below adds it to move on.
    const int step = (int) std::lround (RollExpressionGeometry::expressionValueSnapStep (h) * 100.0);
    // Labels keep steps of 10 when the lines are closer than that, and go to 25 when the lines are
    // further apart than 10.
    const int labelStep = step <= 10 ? 10 : 25;
    for (int p = 0; p <= 100; p += step)
    {
        const float y = std::floor (RollExpressionGeometry { roll }.expressionValueToY (p / 100.0, body));
        g.setColour (theme.getBorderColour().withAlpha (p % 25 == 0 ? 0.5f : 0.2f));
        g.fillRect (body.getX(), y, body.getWidth(), 1.0f);
    }
    for (int p = 0; p <= 100; p += labelStep)
        percentLabel (g, p, std::floor (RollExpressionGeometry { roll }.expressionValueToY (p / 100.0, body)), roll.viewModel.keyColumnWidth);

    g.setColour (theme.getBorderColour().withAlpha (0.7f));
    // This is the line for value 0.5: on a scale from -0.1 to 1.0 it lies (0.5 + 0.1) / 1.1 =
    // 0.545 of the height above the bottom.
    g.fillRect (body.getX(), body.getBottom() - h * 0.54545456f, body.getWidth(), 1.0f);
    paintBelowZeroBand (g, body);
    paintExpressionTimeGrid (g, body, false);

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (body.toNearestInt());
    const auto colour = juce::Colour (kTabColours[juce::jlimit (1, 3, roll.expressionPanel.expressionTab)]);
    for (const auto& note : roll.localNotes)
    {
        if (! RollViewSteps { roll }.isPrimaryOrSelected (note.id))
            continue;
        // The points decide whether there is anything to draw and place the dots later; the line
        // itself is sampled through the note's own value methods.
        const auto curve = expressionCurveOf (note);
        const float x0 = roll.beatToX (note.startBeat), width = roll.beatToX (note.startBeat + note.lengthBeats) - x0;
        if (curve.empty() || width < 1.0f)
            continue;
        const bool primary = note.id == roll.noteSelection.primaryNoteId;
        const float f = primary ? 1.0f : 0.4f;
        // One sample for about every 2 px, so a note 300 px wide takes 150 segments and 151
        // points. The minimum of 2 keeps the divisions by n valid.
        const int n = std::max (2, (int) (width / 2.0f));
        juce::Path line, area;
        // The filled area starts and ends at the bottom of the body, so unlike the lane's area it
        // also covers the band below zero.
        area.startNewSubPath (x0, body.getBottom());
        for (int i = 0; i <= n; ++i)
        {
            const double beat = note.startBeat + note.lengthBeats * i / n;
            const double v = roll.expressionPanel.expressionTab == 1 ? note.pressureAtBeat (beat) : roll.expressionPanel.expressionTab == 2 ? note.slideAtBeat (beat) : note.panAtBeat (beat);
            const juce::Point<float> at (x0 + width * (float) i / (float) n, RollExpressionGeometry { roll }.expressionValueToY (v, body));
            if (i == 0)
                line.startNewSubPath (at);
            else
                line.lineTo (at);
            area.lineTo (at);
        }
        area.lineTo (x0 + width, body.getBottom());
        area.closeSubPath();
        g.setColour (colour.withAlpha (0.12f * f));
        g.fillPath (area);
        g.setColour (colour.withAlpha (0.8f * f));
        g.strokePath (line, juce::PathStrokeType (1.5f));

        if (primary)
        {
            // Only the primary note shows points and handles; other selected notes have just their
            // line and fill at 0.4 of the strength.
            const auto& drag = activeExprDrag();
            // The drag index counts within the owner's points, so it means nothing for another
            // note and the owner has to match first.
            const bool ownDrag = drag.active && drag.owner == note.id;
            for (int i = 0; i < (int) curve.size(); ++i)
            {
                const auto& pt = curve[(size_t) i];
                const juce::Point<float> at (x0 + width * (float) pt.time, RollExpressionGeometry { roll }.expressionValueToY (pt.value, body));
                // The selection holds point indices, so it is valid only together with the note id
                // it was made for.
                const bool selected = selectedExpressionPointsNoteId == note.id && selectedExpressionPoints.count (i) != 0;
                const bool dragged = ownDrag && exprPointDrag.active && drag.index == i;
                // Handles show on a point that is dragged or selected, on the point whose handle
                // is dragged and its direct neighbours, and on both ends of a segment being bent:
                // bending segment 3 shows those of points 3 and 4.
                const bool showHandles = pt.hasHandles()
                                      && (dragged || selected || (ownDrag && exprHandleDrag.active && std::abs (drag.index - i) <= 1)
                                          || (ownDrag && exprSegmentBend.active && (i == drag.index || i == drag.index + 1)));
                // Point times here are fractions of the note, so its width in pixels is the time
                // scale. The lane tab passes pixels per beat instead.
                if (showHandles)
                    paintPointHandles (g, pt, at, width, h, colour, 0.5f, 0.8f);
                const float r = dragged ? 6.0f : 4.5f;
                g.setColour (selected ? juce::Colour (kSelectionAmber) : colour);
                g.fillEllipse (at.x - r, at.y - r, 2.0f * r, 2.0f * r);
                if (selected)
                {
                    g.setColour (juce::Colour (0xE6FBBF24u));
                    g.drawEllipse (at.x - r, at.y - r, 2.0f * r, 2.0f * r, 2.0f);
                }
                else
                {
                    g.setColour (theme.getTextColour().withAlpha ((juce::uint8) 0xCC));
                    g.drawEllipse (at.x - r, at.y - r, 2.0f * r, 2.0f * r, 1.0f);
                }
                // Shows the value on the MIDI scale: 0.5 * 127 = 63.5 is rounded to 64.
                if (dragged)
                    valueLabel (g, (int) std::lround (pt.value * 127.0), at.x, at.y);
            }
        }
        g.setColour (colour.withAlpha (0.3f * f));
        g.fillRect (x0, body.getY(), 1.0f, h);
        g.fillRect (x0 + width, body.getY(), 1.0f, h);
    }

    paintExpressionMarquee (g);
    if (noteRangeShown)
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteRangeNoteId))
        {
            // The range belongs to the note it was made on, primary or not, and its ends may be
            // stored in either order, so they are sorted before drawing.
            const float x0 = roll.beatToX (note->startBeat), width = roll.beatToX (note->startBeat + note->lengthBeats) - x0;
            const float a = x0 + width * (float) std::min (noteRangeStart, noteRangeEnd);
            const float b = x0 + width * (float) std::max (noteRangeStart, noteRangeEnd);
            g.setColour (rgb (kRangeRed, 0x18));
            g.fillRect (a, body.getY(), b - a, h);
            g.setColour (rgb (kRangeRed, 0x66));
            g.fillRect (a, body.getY(), 1.0f, h);
            g.fillRect (b - 1.0f, body.getY(), 1.0f, h);
        }
    // Both conditions are needed, because a negative primary id alone can still go with a set of
    // selected notes whose curves are shown.
    if (roll.noteSelection.primaryNoteId < 0 && roll.noteSelection.selectedNoteIds.empty())
    {
        g.setColour (rgb (theme.isLightTheme() ? 0x555555 : 0xB0BEC5, 0x80));
        g.setFont (makeUiFont (12.0f));
        g.drawText ("Select a note to edit expression", body.toNearestInt(), juce::Justification::centred, false);
    }
}

void RollExpressionEditor::paintPointHandles (juce::Graphics& g, const PitchPoint& pt, juce::Point<float> at, float timeScale, float h,
                                         juce::Colour colour, float lineAlpha, float endAlpha)
{
    // Handles are offsets from their point. Heights are divided by the 1.1 value range: with h 220
    // an offset of 0.2 lies 40 px higher, subtracted because y grows downwards.
    for (const bool in : { true, false })
    {
        const double hx = in ? pt.handleInX : pt.handleOutX, hy = in ? pt.handleInY : pt.handleOutY;
        // An offset of exactly zero in both directions means this side has no handle; drawing it
        // would put a diamond on the point.
        if (hx == 0.0 && hy == 0.0)
            continue;
        const juce::Point<float> end (at.x + (float) hx * timeScale, at.y - h * (float) hy / 1.1f);
        g.setColour (colour.withAlpha (lineAlpha));
        g.drawLine ({ at, end }, 1.0f);
        g.setColour (colour.withAlpha (endAlpha));
        diamond (g, end, 3.5f);
    }
}

void RollExpressionEditor::paintExpressionMarquee (juce::Graphics& g)
{
    if (! laneBoxSelecting && ! expressionBoxSelecting)
        return;
    // The note curves and the lane share this one box. It is built from two opposite corners, so a
    // drag in any direction gives a proper rectangle.
    const auto box = juce::Rectangle<float> (exprBoxAnchor, exprBoxCorner);
    g.setColour (juce::Colour (0x30FBBF24u));
    g.fillRect (box);
    g.setColour (juce::Colour (0x90FBBF24u));
    g.drawRect (box, 1.0f);
}

//==================================================================================================
void RollExpressionEditor::paintLaneTabBody (juce::Graphics& g)
{
    // The pointer leads into the local lane list and is used until the end of the method, so the
    // lanes must not be refreshed in between. An unknown id leaves the body unpainted.
    const CCLane* lane = RollExpressionGeometry { roll }.findLocalLane (roll.expressionPanel.expressionLaneId);
    if (lane == nullptr)
        return;
    const auto& theme = ThemeManager::instance();
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    const float h = body.getHeight();
    // Reaches down to the bottom of the roll, where the curve tabs stop at the bottom of the body.
    paintExpressionBodyBackground (g, { 0.0f, body.getY(), (float) roll.getWidth(), (float) roll.getHeight() - body.getY() });
    paintExpressionTimeGrid (g, body, true);
    for (const int p : { 25, 50, 75, 100 })
    {
        const float y = std::floor (RollExpressionGeometry { roll }.expressionValueToY (p / 100.0, body));
        g.setColour (theme.getBorderColour().withAlpha (0.4f));
        g.fillRect (body.getX(), y, body.getWidth(), 1.0f);
        if (p == 50)
        {
            // The middle line is drawn a second time on top of the first, so it comes out stronger
            // than the other three.
            g.setColour (theme.getBorderColour().withAlpha (0.6f));
            g.fillRect (body.getX(), y, body.getWidth(), 1.0f);
        }
        percentLabel (g, p, y, roll.viewModel.keyColumnWidth);
    }
    paintBelowZeroBand (g, body);

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (body.toNearestInt());
    const auto colour = juce::Colour (lane->colour);
    const auto& points = lane->points;
    if (points.size() == 1)
    {
        // A single point has no segment to sample, so its value is drawn as a level line across
        // the whole body.
        g.setColour (colour.withAlpha (0.4f));
        g.fillRect (body.getX(), RollExpressionGeometry { roll }.expressionValueToY (points[0].value, body), body.getWidth(), 1.0f);
    }
    else if (points.size() >= 2)
    {
        // Sampling covers only the part between the first and last point that is in view; if they
        // lie wholly to one side, xb is not above xa and no curve is drawn.
        const float xa = std::max (body.getX(), roll.beatToX (points.front().time));
        const float xb = std::min (body.getRight(), roll.beatToX (points.back().time));
        if (xb > xa)
        {
            const int n = std::max (2, (int) ((xb - xa) / 2.0f));
            // The fill closes on the zero line, not at the bottom, so values below zero are filled
            // downwards from that line.
            const float zeroY = RollExpressionGeometry { roll }.expressionValueToY (0.0, body);
            juce::Path line, area;
            area.startNewSubPath (xa, zeroY);
            for (int i = 0; i <= n; ++i)
            {
                const float x = xa + (xb - xa) * (float) i / (float) n;
                const juce::Point<float> at (x, RollExpressionGeometry { roll }.expressionValueToY (lane->valueAtBeat (RollCoordinateSteps { roll }.xToBeat (x)), body));
                if (i == 0)
                    line.startNewSubPath (at);
                else
                    line.lineTo (at);
                area.lineTo (at);
            }
            area.lineTo (xb, zeroY);
            area.closeSubPath();
            g.setColour (colour.withAlpha (0.08f));
            g.fillPath (area);
            g.setColour (colour.withAlpha (0.8f));
            g.strokePath (line, juce::PathStrokeType (1.5f));
        }
        // Dashed lines carry the first value to the left edge and the last value to the right
        // edge, wherever the outer points leave space in the body.
        const float dashes[] = { 4.0f, 3.0f };
        g.setColour (colour.withAlpha (0.3f));
        const float firstX = roll.beatToX (points.front().time), lastX = roll.beatToX (points.back().time);
        if (firstX > body.getX())
        {
            const float y = RollExpressionGeometry { roll }.expressionValueToY (points.front().value, body);
            g.drawDashedLine ({ body.getX(), y, firstX, y }, dashes, 2, 1.0f);
        }
        if (lastX < body.getRight())
        {
            const float y = RollExpressionGeometry { roll }.expressionValueToY (points.back().value, body);
            g.drawDashedLine ({ lastX, y, body.getRight(), y }, dashes, 2, 1.0f);
        }
    }

    // Points in view, thinned to about one per 4 px unless they are dragged or selected.
    const double from = RollCoordinateSteps { roll }.xToBeat (body.getX() - 10.0f), to = RollCoordinateSteps { roll }.xToBeat (body.getRight() + 10.0f);
    // The binary searches need the points sorted by time. The range reaches 10 px past either
    // edge, so points just outside still show the part of their dot that overlaps the body.
    const auto byTime = [] (const PitchPoint& pt, double t) { return pt.time < t; };
    const int first = (int) (std::lower_bound (points.begin(), points.end(), from, byTime) - points.begin());
    const int last = (int) (std::lower_bound (points.begin(), points.end(), to, byTime) - points.begin());
    const int k = std::max (0, last - first);
    const int quarter = (int) (body.getWidth() * 0.25f);
    const int m = quarter < 2 ? 1 : quarter;
    // Rounds up so that the regular pick stays within the budget of a quarter of the width: 800 px
    // allow 200 points, so 500 in view give (500 + 199) / 200 = 3 and each third one is drawn.
    const int stride = k <= m ? 1 : (k + m - 1) / m;
    const auto& drag = activeLaneDrag();
    // As with notes, the drag index and the selected indices count only if their lane id matches
    // the lane shown.
    const bool ownDrag = drag.active && drag.owner == lane->id;
    const bool ownSelection = selectedLanePointsLaneId == lane->id;
    const float pixelsPerBeat = RollCoordinateSteps { roll }.getPixelsPerBeat();
    const bool lightBackground = theme.getBackgroundColour().getBrightness() > 0.5f;
    for (int i = first; i < last; ++i)
    {
        const bool selected = ownSelection && selectedLanePoints.count (i) != 0;
        // In a group drag the point that was grabbed and all selected points count as dragged; a
        // single drag marks only its own point.
        const bool dragged = ownDrag && ((lanePointDrag.active && drag.index == i) || (laneGroupDrag.active && (drag.index == i || selected)));
        const bool gestured = ownDrag && ((laneHandleDrag.active && drag.index == i) || (laneSegmentBend.active && (i == drag.index || i == drag.index + 1)));
        // Thinning must not hide points in use, so selected, dragged and gestured ones are drawn
        // whatever their place in the stride.
        if (! selected && ! dragged && ! gestured && (i - first) % stride != 0)
            continue;
        const auto& pt = points[(size_t) i];
        const juce::Point<float> at (roll.beatToX (pt.time), RollExpressionGeometry { roll }.expressionValueToY (pt.value, body));
        const float r = dragged ? 6.0f : 4.5f;
        // A point with handles that is not in use gets neither handles nor ring: the loop moves on
        // to the next one after filling its dot.
        const bool bareHandles = pt.hasHandles() && ! dragged && ! selected && ! gestured;
        if (pt.hasHandles() && ! bareHandles)
            paintPointHandles (g, pt, at, pixelsPerBeat, h, colour, 0x80 / 255.0f, 0xCC / 255.0f);
        if (dragged)
        {
            // The faint disc reaches 3 px beyond the dot on all sides and has to be filled first,
            // or it would tint the dot.
            g.setColour (colour.withAlpha ((juce::uint8) 0x4C));
            g.fillEllipse (at.x - r - 3.0f, at.y - r - 3.0f, 2.0f * (r + 3.0f), 2.0f * (r + 3.0f));
        }
        g.setColour (selected ? juce::Colour (kSelectionAmber) : dragged ? colour : colour.withAlpha ((juce::uint8) 0xE6));
        g.fillEllipse (at.x - r, at.y - r, 2.0f * r, 2.0f * r);
        if (bareHandles)
            continue;
        // The ring contrasts with the measured background brightness; selected points take a
        // thicker amber ring in either case.
        g.setColour (selected ? juce::Colour (0xE6FBBF24u) : juce::Colour (lightBackground ? 0xFF111111u : 0xFFF1F5F9u));
        g.drawEllipse (at.x - r, at.y - r, 2.0f * r, 2.0f * r, selected ? 2.0f : 1.0f);
    }
    paintExpressionMarquee (g);
}
