// Painting: the tool buttons in the toolbar row (with the tools' own icons) and the snap and scale
// toolbar under the grid, whose time snap, pitch snap and scale lock words are click targets.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/RollGlyphs.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/ScopedDrawingArea.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Tool buttons: the row's layout is the press code's too; icon sizes scale with the UI.
constexpr float kIconSizes[] = { 16.0f, 18.0f, 18.0f, 18.0f, 18.0f, 16.0f, 18.0f };
const juce::Colour kButtonShadow { 0x60000000 };
// The radius serves only the blurred shadow and the corner only the plain one, while the offset is
// shared by both.
constexpr int kShadowRadius = 4;
constexpr float kShadowOffset = 3.0f, kShadowCorner = 4.0f;
const juce::Colour kIdleTop { 0xFF0A0E18 }, kIdleBottom { 0xFF050810 };
const juce::Colour kIdleTopLine { 0x15FFFFFF }, kIdleOutline { 0xFF475569 };
constexpr float kActiveTopDarker = 0.3f, kActiveBottomDarker = 0.6f, kActiveOutlineDarker = 0.7f;
const juce::Colour kActiveHighlight { 0x2EFFFFFF }, kActiveShade { 0x59000000 };
constexpr float kLineInset = 2.5f, kThickLine = 1.5f, kOutlineWidth = 0.8f;

// Tool icons, drawn on a 24-unit square.
constexpr float kIconBox = 24.0f;
const juce::Colour kIconColour { 0xFFE2E8F0 };
constexpr float kIconStroke = 1.8f;

// Snap and scale toolbar.
constexpr float kSnapFont = 11.0f;
constexpr float kDot = 4.0f, kWordGap = 6.0f, kRightInset = 10.0f, kTabsGap = 8.0f;
// The hit height is the row height with the padding above and below: 16 + 2 * 4 = 24. Change one
// and the others must follow, or the target no longer sits evenly around its word.
constexpr float kRowHeight = 16.0f, kHitPadding = 4.0f, kHitHeight = 24.0f;
const juce::Colour kOffColour { 0xFF64748B };
const juce::Colour kAmber { 0xFFFBBF24 };
// The uint8 type selects the withAlpha overload that counts to 255; the float below selects the
// one that counts from 0 to 1.
constexpr juce::uint8 kDotAlpha = 128;
constexpr float kDimmedAlpha = 0.5f;
// A name of up to 20 characters is kept whole. A longer one is cut to 18 plus an ellipsis, so a
// shortened name is 19 long.
constexpr int kTuningNameLimit = 20, kTuningNameKept = 18;
constexpr float kSymbolSize = 9.0f;

// Says which of the stored rectangles a word fills when it is drawn. Words with targetNone fill
// none.
enum SnapTarget { targetNone = 0, targetTimeSnap, targetPitchSnap, targetScaleLock };

// One word of the snap row. paintSnapToolbar fills it from brace lists, so the order of the fields
// matters and new ones belong at the end, with a default.
struct SnapToolbarItem
{
    juce::String text;
    juce::Colour colour;
    bool dimmed = false;
    int target = targetNone;
    bool notesSymbol = false;     // drawn before the text: the tuning's beamed notes
};

/** An icon path: strokes or fills in the icon colour on the common 24-unit square. */
std::unique_ptr<juce::Drawable> makeIcon (juce::Path strokes, juce::Path fills = {})
{
    // Both corners of the square belong to every icon, so all icons share one scale when placed.
    for (auto* p : { &strokes, &fills })
    {
        // A sub-path with no line draws nothing but still widens the path's bounds. The paths came
        // in by value, so the caller's shapes are not touched.
        p->startNewSubPath (0.0f, 0.0f);
        p->startNewSubPath (kIconBox, kIconBox);
    }

    auto icon = std::make_unique<juce::DrawableComposite>();

    auto outline = std::make_unique<juce::DrawablePath>();
    outline->setPath (strokes);
    outline->setFill (juce::FillType());
    outline->setStrokeFill (kIconColour);
    outline->setStrokeType (juce::PathStrokeType (kIconStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The composite takes over the released pointer and deletes its children itself. The order of
    // adding is the order of painting, so the fills lie over the strokes.
    icon->addAndMakeVisible (outline.release());

    auto solid = std::make_unique<juce::DrawablePath>();
    solid->setPath (fills);
    solid->setFill (kIconColour);
    icon->addAndMakeVisible (solid.release());

    // Must follow both additions, since it takes the box from the content present at this moment,
    // and drawWithin scales the icon from that box.
    icon->resetBoundingBoxToContentArea();
    return icon;
}
} // namespace

//==================================================================================================
void RollPaintCommands::initToolbarIcons()
{
    // Pencil: a slanted shaft with its sharpened tip at the lower left.
    {
        juce::Path shaft;
        shaft.startNewSubPath (6.0f, 18.0f);
        shaft.lineTo (16.5f, 7.5f);
        shaft.lineTo (19.5f, 10.5f);
        shaft.lineTo (9.0f, 21.0f);
        shaft.closeSubPath();
        // A second line across the shaft. Both its ends lie exactly on the shaft's long edges,
        // where x + y is 24 and 30.
        shaft.startNewSubPath (14.5f, 9.5f);
        shaft.lineTo (17.5f, 12.5f);
        juce::Path tip;
        // Two corners are the shaft's own lower corners, so the tip joins without a gap.
        tip.addTriangle (6.0f, 18.0f, 9.0f, 21.0f, 4.0f, 23.0f);
        // The slot number is also the button's index and is compared with the numeric value of
        // roll.tool, so the slots must keep the order of the PianoRollTool values.
        roll.toolbarState->toolIcons[0] = makeIcon (shaft, tip);
    }

    // Point: a bent curve through a point marker.
    {
        juce::Path curve;
        curve.startNewSubPath (2.0f, 19.0f);
        curve.quadraticTo (7.0f, 4.0f, 12.0f, 12.0f);
        // This control point mirrors the first one about (12, 12), so the curve passes the
        // marker's centre without a kink.
        curve.quadraticTo (17.0f, 20.0f, 22.0f, 5.0f);
        juce::Path marker;
        marker.addEllipse (8.5f, 8.5f, 7.0f, 7.0f);
        roll.toolbarState->toolIcons[1] = makeIcon (curve, marker);
    }

    // Select: a dashed marquee with a pointer in its corner.
    {
        juce::Path marquee;
        // Gives x = 3, 7 and 11: three dashes of 2 units with gaps of 2, along the top and the
        // left edge only. The lower right is left to the pointer.
        for (float x = 3.0f; x < 15.0f; x += 4.0f)
        {
            marquee.startNewSubPath (x, 3.0f);
            marquee.lineTo (x + 2.0f, 3.0f);
            marquee.startNewSubPath (3.0f, x);
            marquee.lineTo (3.0f, x + 2.0f);
        }
        juce::Path pointer;
        pointer.startNewSubPath (10.0f, 10.0f);
        pointer.lineTo (21.0f, 14.5f);
        pointer.lineTo (16.0f, 16.0f);
        pointer.lineTo (14.5f, 21.0f);
        pointer.closeSubPath();
        roll.toolbarState->toolIcons[2] = makeIcon (marquee, pointer);
    }

    // Cut: a note bar split by a slanted blade.
    {
        juce::Path bars;
        bars.addRoundedRectangle (2.0f, 9.0f, 8.0f, 6.0f, 1.5f);
        bars.addRoundedRectangle (14.0f, 9.0f, 8.0f, 6.0f, 1.5f);
        juce::Path blade;
        blade.startNewSubPath (15.0f, 2.0f);
        // The blade crosses the gap between the bars, which runs from x = 10 to 14. At the bars'
        // middle height, y = 12, it is at x = 12.
        blade.lineTo (9.0f, 22.0f);
        roll.toolbarState->toolIcons[3] = makeIcon (blade, bars);
    }

    // Brush: a handle ending in a rounded tuft, with a painted stroke below.
    {
        juce::Path handle;
        handle.startNewSubPath (21.0f, 3.0f);
        // Ends inside the tuft's ellipse, so the filled tuft covers the joint.
        handle.lineTo (12.5f, 11.5f);
        handle.startNewSubPath (3.0f, 21.0f);
        handle.quadraticTo (6.0f, 15.0f, 10.0f, 14.0f);
        juce::Path tuft;
        tuft.addEllipse (8.0f, 10.0f, 6.5f, 6.5f);
        roll.toolbarState->toolIcons[4] = makeIcon (handle, tuft);
    }

    // Stamp: a knob on a stem over a wide foot, and its print.
    {
        juce::Path stem;
        stem.startNewSubPath (12.0f, 8.0f);
        // The stem starts within the knob, which reaches down to 8.5, and ends on the body's upper
        // edge at 12.
        stem.lineTo (12.0f, 12.0f);
        stem.startNewSubPath (4.0f, 21.5f);
        stem.lineTo (20.0f, 21.5f);
        juce::Path body;
        body.addEllipse (8.5f, 1.5f, 7.0f, 7.0f);
        body.addRoundedRectangle (4.0f, 12.0f, 16.0f, 5.5f, 1.5f);
        roll.toolbarState->toolIcons[5] = makeIcon (stem, body);
    }

    // Perform: three keys of a keyboard with a sounding wave above.
    {
        juce::Path keys;
        keys.addRoundedRectangle (3.0f, 12.0f, 18.0f, 10.0f, 1.5f);
        // The dividers at 9 and 15 cut the 18-unit keyboard into three keys of 6 units.
        keys.startNewSubPath (9.0f, 12.0f);
        keys.lineTo (9.0f, 22.0f);
        keys.startNewSubPath (15.0f, 12.0f);
        keys.lineTo (15.0f, 22.0f);
        keys.startNewSubPath (3.0f, 6.0f);
        keys.quadraticTo (7.5f, 1.0f, 12.0f, 6.0f);
        keys.quadraticTo (16.5f, 11.0f, 21.0f, 6.0f);
        // There is nothing to fill here. The empty second path still receives the two corners in
        // makeIcon, so this icon is scaled like the others.
        roll.toolbarState->toolIcons[6] = makeIcon (keys);
    }
}

juce::Rectangle<float> RollPaintSteps::getToolButtonBounds (int index) const noexcept
{
    // The press hits the buttons where they are drawn: one layout serves both.
    return RollPaintCommands { roll }.getToolButtonRow().button (index);
}

void PianoRollEditor::paintToolButtons (juce::Graphics& g)
{
    // Reading the flag also clears it, so one setting suppresses one call and the next paint draws
    // the row again unless the flag is set anew.
    if (std::exchange (toolbarState->toolButtonsDrawnWithBand, false))
        return;

    toolbarState->drawToolButtonRow (g);
}

void RollToolbarState::drawToolButtonRow (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    // The size table has seven entries, so the button count must not grow beyond it without a new
    // entry there. A slot with no icon is passed on as null and gives a button without a picture.
    for (int i = 0; i < RollToolbarState::kNumToolButtons; ++i)
        RollPaintSteps { roll }.drawToolButton (g, i, static_cast<int> (roll.tool) == i, toolIcons[(size_t) i].get(), kIconSizes[i] * s);
}

// Builds the button from the bottom up: shadow, gradient face, edge lines, outline, icon. The
// bounds come from the shared row layout, so the face follows a narrowed row while the icon keeps
// the size it is given.
void RollPaintSteps::drawToolButton (juce::Graphics& g, int index, bool active, const juce::Drawable* icon, float iconSize)
{
    const auto r = getToolButtonBounds (index);
    const auto accent = ThemeManager::instance().getAccentColour();

    // The software renderer gets one flat shape shifted down by the offset; otherwise a blurred
    // shadow is drawn, which takes whole-pixel bounds.
    if (UserSettings::instance().getUseSoftwareRenderer())
    {
        g.setColour (kButtonShadow);
        g.fillRoundedRectangle (r.translated (0.0f, kShadowOffset), kShadowCorner);
    }
    else
    {
        juce::DropShadow (kButtonShadow, kShadowRadius, { 0, static_cast<int> (kShadowOffset) }).drawForRectangle (g, r.toType<int>());
    }

    // Both gradient points share the same x, so the colour changes only from top to bottom.
    g.setGradientFill (juce::ColourGradient (active ? accent.darker (kActiveTopDarker) : kIdleTop, r.getX(), r.getY(),
                                             active ? accent.darker (kActiveBottomDarker) : kIdleBottom, r.getX(), r.getBottom(),
                                             false));
    g.fillRoundedRectangle (r, ToolButtonRow::cornerRadius);

    // The lines stop 2.5 px short of either side to stay off the rounded corners: a button 36 px
    // wide gets lines of 31.
    const float lineWidth = r.getWidth() - 2.0f * kLineInset;
    if (active)
    {
        g.setColour (kActiveHighlight);
        g.fillRect (r.getX() + kLineInset, r.getY(), lineWidth, kThickLine);
        g.setColour (kActiveShade);
        g.fillRect (r.getX() + kLineInset, r.getBottom() - kThickLine, lineWidth, kThickLine);
        g.setColour (accent.darker (kActiveOutlineDarker));
    }
    else
    {
        g.setColour (kIdleTopLine);
        g.fillRect (r.getX() + kLineInset, r.getY(), lineWidth, 1.0f);
        g.setColour (kIdleOutline);
    }
    g.drawRoundedRectangle (r, ToolButtonRow::cornerRadius, kOutlineWidth);

    // The icon is centred in the button. In a 36 by 24 button an 18 px icon has 9 px left and
    // right and 3 px above and below.
    if (icon != nullptr)
        icon->drawWithin (g,
                          { r.getX() + (r.getWidth() - iconSize) / 2.0f, r.getY() + (r.getHeight() - iconSize) / 2.0f, iconSize,
                            iconSize },
                          juce::RectanglePlacement::centred, 1.0f);
}

//==================================================================================================
void PianoRollEditor::paintSnapToolbar (juce::Graphics& g)
{
    // Cleared before the early return, so a hidden row leaves no targets. Scale Lock's rectangle
    // also stays empty when its word is not in the row.
    toolbarState->timeSnapButtonBounds = {};
    toolbarState->pitchSnapButtonBounds = {};
    toolbarState->scaleLockButtonBounds = {};

    if (panelFlags.helpPanelOpen || panelFlags.designPanelOpen || panelFlags.preferencesOpen || panelFlags.cameraPanelOpen || panelFlags.shortcutOverlayOpen || panelFlags.exportPanelOpen
        || tool == PianoRollTool::perform || expressionPanel.expressionPanelOpen)
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    // Read at paint time: holding Alt or Ctrl shows the snap as off without changing gridState,
    // and the word follows the key only when the row is repainted.
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();

    // Five is the most there can be: the division and the two snaps are present whenever the row
    // is drawn, the tuning and Scale Lock are optional. A further word needs more room here and in
    // widths.
    SnapToolbarItem items[5];
    int count = 0;
    items[count++] = { gridState.edoDivision == 12 ? juce::String ("12-TET") : juce::String (gridState.edoDivision) + "-EDO", accent, false, targetNone };

    if (gridState.timeSnap && ! modifiers.isAltDown())
        items[count++] = { "Time Snap", accent, false, targetTimeSnap };
    else
        items[count++] = { "Time Snap OFF", kOffColour, true, targetTimeSnap };

    if (gridState.pitchSnap && ! modifiers.isCtrlDown())
        items[count++] = { "Pitch Snap", accent, false, targetPitchSnap };
    else
        items[count++] = { "Pitch Snap OFF", kOffColour, true, targetPitchSnap };

    if (tuningState.tuneSnapOn && tuningState.tuningLoaded)
    {
        auto name = tuningState.currentTuning.name;
        if (name.length() > kTuningNameLimit)
            name = name.substring (0, kTuningNameKept) + juce::String::fromUTF8 ("\xe2\x80\xa6");
        items[count++] = { name, kAmber, false, targetNone, true };
    }

    // Both switches must be on for the word to appear, so it can be a target only while the lock
    // is on.
    if (gridState.scaleHighlight && gridState.scaleLock)
        items[count++] = { "Scale Lock", kAmber, false, targetScaleLock };

    const float s = currentUiScaleFactor();
    const auto font = makeUiFontSemiBold (kSnapFont);
    g.setFont (font);
    const float dot = kDot * s;
    const float gap = kWordGap * s;

    float widths[5];
    // Separators stand only between words. At scale 1 each takes 6 + 4 + 6 = 16 px, so three words
    // need 32. The drawing loop advances x by the same amounts, and the two must agree or the row
    // no longer ends at its right inset.
    float total = static_cast<float> (count - 1) * (2.0f * gap + dot);
    const float symbol = kSymbolSize * s;
    const float symbolRoom = symbol + font.getStringWidthFloat (" ");
    for (int i = 0; i < count; ++i)
    {
        widths[i] = font.getStringWidthFloat (items[i].text) + (items[i].notesSymbol ? symbolRoom : 0.0f);
        total += widths[i];
    }

    // Right-aligned, but never under the expression strip's title.
    float x = std::max (static_cast<float> (getWidth()) - total - kRightInset * s, toolbarState->expressionHandleRight + kTabsGap * s);
    // Centres the row in the strip under the grid: at scale 1 a strip of 28 px puts it (28 - 16) /
    // 2 = 6 px below the grid's bottom.
    const float rowY = static_cast<float> (RollCoordinateSteps { *this }.getGridArea().getBottom()) + (expressionPanel.expressionStripHeight - kRowHeight * s) / 2.0f;
    const int textTop = static_cast<int> (rowY);

    // The row's words reach a little past their boxes (the last box's padding, glyphs overhanging
    // their line); a row's height either side holds them all.
    const ScopedDrawingArea drawingArea (g, juce::Rectangle<float> (x, rowY, total + kHitPadding * s, kRowHeight * s)
                                                .expanded (kRowHeight * s));

    for (int i = 0; i < count; ++i)
    {
        const auto& item = items[i];
        // The target reaches 4 units past the word on each side. Words are 16 units apart, so
        // neighbouring targets still have 8 units between them.
        const juce::Rectangle<float> hit (x - kHitPadding * s, rowY - kHitPadding * s, widths[i] + 2.0f * kHitPadding * s,
                                          kHitHeight * s);
        if (item.target == targetTimeSnap)
            toolbarState->timeSnapButtonBounds = hit;
        else if (item.target == targetPitchSnap)
            toolbarState->pitchSnapButtonBounds = hit;
        else if (item.target == targetScaleLock)
            toolbarState->scaleLockButtonBounds = hit;

        g.setColour (item.colour.withAlpha (item.dimmed ? kDimmedAlpha : 1.0f));
        // The casts drop fractions of a pixel. The padding added to the width makes up for that at
        // normal scale, so a word that was measured to fit is not shortened with an ellipsis.
        const juce::Rectangle<int> box (static_cast<int> (x), textTop, static_cast<int> (kHitPadding * s + widths[i]),
                                        static_cast<int> (kRowHeight * s));
        if (item.notesSymbol)
        {
            g.fillPath (RollGlyphs::beamedNotes (box.toFloat(), symbol));
            // The text starts after the room counted for the symbol in widths, so symbol and text
            // together fill the measured width.
            g.drawText (item.text, box.withTrimmedLeft (static_cast<int> (symbolRoom)), juce::Justification::centredLeft, true);
        }
        else
        {
            g.drawText (item.text, box, juce::Justification::centredLeft, true);
        }

        x += widths[i];
        if (i + 1 < count)
        {
            x += gap;
            g.setColour (kOffColour.withAlpha (kDotAlpha));
            // The offset of half the row less half the dot centres the dot on the row's height.
            g.fillEllipse (x, rowY + kRowHeight / 2.0f * s - kDot / 2.0f * s, dot, dot);
            x += dot + gap;
        }
    }
}
