// Curve tools: the brush settings popover, painted inside the roll while the Brush is the tool. Its
// rectangles are what the Brush's mouse handlers hit-test.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/curves/RollCurveTools.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Width times scale: at scale 1 the panel measures 236 by 164 pixels, at scale 1.5 it measures 354
// by 208.5.
constexpr float kPanelWidth = 236.0f;            // times the UI scale
// The height has to follow the layout in paintBrushSettingsPanel. Three rows of 20 and two hints
// of 14 take 88 of the 89 scaled units, and the unscaled title strip and gaps take 69 of the 75
// fixed pixels. Adding a row there without raising these values makes the content run past the
// frame.
constexpr float kPanelScaledHeight = 89.0f;      // times the UI scale, plus the fixed part below
constexpr float kPanelFixedHeight = 75.0f;
constexpr float kRightMargin = 52.0f;            // times the UI scale, from the roll's right edge
constexpr float kTopMargin = 6.0f;               // below the note grid's top
constexpr float kBottomReserve = 60.0f;          // the panel's top stays this far above the roll's bottom
constexpr float kTitleHeight = 18.0f;
constexpr float kCornerRadius = 3.0f;
constexpr float kContentInset = 14.0f;
constexpr float kRowHeight = 20.0f;              // times the UI scale
constexpr float kTrackHeight = 6.0f;
constexpr float kThumbSize = 10.0f;
constexpr float kCheckSize = 13.0f;
constexpr float kHintHeight = 14.0f;             // times the UI scale
constexpr float kBrushSimplifyMin = 0.05f;
constexpr float kBrushSimplifyRange = 0.95f;

const juce::Colour kShadow { 0x50000000 };
const juce::Colour kPanelTop { 0xf20e1220 };
const juce::Colour kPanelBottom { 0xf2060a12 };
const juce::Colour kOutline { 0xff334155 };
const juce::Colour kTopLine { 0x12ffffff };
const juce::Colour kGripDot { 0x28ffffff };
const juce::Colour kLabel { 0xffe2e8f0 };
const juce::Colour kValue { 0xff94a3b8 };
const juce::Colour kTrack { 0xff1b2130 };
const juce::Colour kDim { 0xff64748b };
const juce::Colour kCheckOff { 0x14ffffff };
const juce::Colour kCheckOffOutline { 0xff475569 };
const juce::Colour kDivider { 0x1affffff };

// Floors position and size separately, so text starts on whole pixels and its box never grows past
// the float one; the right edge can land almost two pixels further left.
juce::Rectangle<int> textArea (float x, float y, float w, float h)
{
    return { (int) std::floor (x), (int) std::floor (y), (int) std::floor (w), (int) std::floor (h) };
}
} // namespace

// Layout and painting happen in one pass, which stores the rectangles in curveTools as it goes.
// The areas that answer the mouse are therefore those of the last paint, and a changed offset,
// scale or setting needs a repaint before they match again.
void PianoRollEditor::paintBrushSettingsPanel (juce::Graphics& g)
{
    if (tool != PianoRollTool::brush)
    {
        // Empty rectangles contain no point, so the panel cannot catch a click while another tool
        // is active.
        curveTools->brushPanelBounds = curveTools->brushPanelDragBounds = curveTools->brushSliderBounds = curveTools->brushSnapRowBounds = {};
        return;
    }

    // Another popup of the roll owns the space; the panel's rectangles stay as they were.
    const bool otherPopupOpen = panelFlags.helpPanelOpen || panelFlags.designPanelOpen || panelFlags.noteDesignOpen || panelFlags.exportPanelOpen
                                || panelFlags.preferencesOpen || panelFlags.cameraPanelOpen || panelFlags.scanAudioPanelOpen || panelFlags.tuningSnapPanelOpen
                                || panelFlags.setPitchPanelOpen || panelFlags.stretchPanelOpen || panelFlags.playbackSettingsPanelOpen
                                || panelFlags.recordingPanelOpen || panelFlags.mpeDefaultsOpen || panelFlags.ccRecordPanelOpen
                                || panelFlags.saveAsPatternOpen || panelFlags.shortcutOverlayOpen || panelFlags.synthSwapDialogOpen
                                || panelFlags.linkMergeDragging || panelFlags.toolDialogOpen;

    if (otherPopupOpen)
        return;

    const auto& settings = UserSettings::instance();
    // Scales below 1 count as 1: the fonts keep a fixed size, and the rows must stay at least 20
    // pixels high to hold them.
    const float s = std::max (UserSettings::getUiScaleFactor (settings), 1.0f);
    const float width = kPanelWidth * s;
    const float height = kPanelScaledHeight * s + kPanelFixedHeight;
    const auto rollWidth = (float) getWidth();
    const auto rollHeight = (float) getHeight();
    const auto gridTop = (float) RollCoordinateSteps { *this }.getGridArea().getY();

    // The offset moves the panel from its resting place at the right edge. Only the result is
    // limited, not the stored offset: in a roll 1000 wide at scale 1 the panel rests at 712, and
    // an offset of 100 gives 812, which is cut to 764. A roll narrower than the panel gives 0.
    const float xMax = rollWidth - width - kRightMargin * s + curveTools->brushPanelOffset.x;
    const float x = xMax < 0.0f ? 0.0f : std::min (std::max (rollWidth - width, 0.0f), xMax);
    // Only the panel's top is limited, so its lower part may leave the roll while the title strip
    // stays in reach. With a roll 600 high the top stops at 540. In a very low roll that limit
    // would lie above the grid, and the grid's top takes its place.
    const float yWant = gridTop + kTopMargin + curveTools->brushPanelOffset.y;
    const float y = yWant < gridTop ? gridTop : std::min (std::max (rollHeight - kBottomReserve, gridTop), yWant);
    curveTools->brushPanelBounds = { x, y, width, height };

    const auto accent = ThemeManager::instance().getAccentColour();
    const float simplify = settings.brushSimplify;
    const bool snapOn = settings.getBrushSnapStart();

    juce::Path frame;
    frame.addRoundedRectangle (curveTools->brushPanelBounds, kCornerRadius);
    // The shadow goes first so that the panel's fill covers its inner part.
    juce::DropShadow (kShadow, 10, { 0, 3 }).drawForPath (g, frame);
    g.setGradientFill (juce::ColourGradient (kPanelTop, 0.0f, y, kPanelBottom, 0.0f, y + height, false));
    g.fillPath (frame);
    g.setColour (kOutline);
    // Half a pixel of inset keeps the one pixel stroke, which is centred on its path, inside the
    // bounds.
    g.drawRoundedRectangle (curveTools->brushPanelBounds.reduced (0.5f), kCornerRadius, 1.0f);
    g.setColour (kTopLine);
    // Shortened by the corner radius at both ends so that the line does not stick out of the
    // rounded corners.
    g.fillRect (juce::Rectangle<float> (x + kCornerRadius, y, width - 2.0f * kCornerRadius, 1.0f));

    curveTools->brushPanelDragBounds = { x, y, width, kTitleHeight };
    g.setColour (kGripDot);

    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (x + width / 2.0f - 10.0f + 8.0f * (float) i, y + 4.0f + 6.0f * (float) j, 2.5f, 2.5f);

    const float left = x + kContentInset;
    const float w = width - 2.0f * kContentInset;
    const float r = kRowHeight * s;
    const float c0 = y + kTitleHeight;

    g.setFont (makeUiFontSemiBold (12.0f));
    g.setColour (accent);
    g.drawText ("BRUSH", textArea (left, c0, w, r), juce::Justification::centredLeft, false);

    const float c1 = c0 + r + 6.0f;
    g.setFont (makeUiFontSemiBold (11.0f));
    g.setColour (kLabel);
    g.drawText ("Simplify", textArea (left, c1, 0.6f * w, r), juce::Justification::centredLeft, false);
    g.setFont (makeUiFont (11.0f));
    g.setColour (kValue);
    g.drawText (juce::String (simplify, 2), textArea (left + 0.6f * w, c1, 0.4f * w, r), juce::Justification::centredRight, false);

    const float c2 = c1 + r;
    const float trackTop = c2 + 4.0f;
    // Maps 0.05 to 1.00 onto 0 to 1, so a setting of 0.50 gives 0.45 / 0.95, about 0.47. The clamp
    // keeps a stored value outside that range from drawing beyond the track.
    const float f = std::clamp ((simplify - kBrushSimplifyMin) / kBrushSimplifyRange, 0.0f, 1.0f);
    // Taller than the 6 pixel track to make it easier to hit: it begins 5 pixels above the track
    // and ends 7 below it, which also covers the thumb's height.
    curveTools->brushSliderBounds = { left, trackTop - 5.0f, w, 18.0f };
    g.setColour (kTrack);
    g.fillRoundedRectangle (left, trackTop, w, kTrackHeight, 3.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 191));
    // The fill is at least as wide as it is high, so at the lowest setting it still draws as a
    // rounded cap.
    g.fillRoundedRectangle (left, trackTop, std::max (f * w, kTrackHeight), kTrackHeight, 3.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 235));
    g.fillEllipse (left + f * w - kThumbSize / 2.0f, trackTop - 2.0f, kThumbSize, kThumbSize);

    const float c3 = c2 + 14.0f;
    g.setFont (makeUiFont (9.0f));
    g.setColour (kDim);
    g.drawText ("Detail", textArea (left, c3, w / 2.0f, 12.0f), juce::Justification::centredLeft, false);
    g.drawText ("Smooth", textArea (left + w / 2.0f, c3, w / 2.0f, 12.0f), juce::Justification::centredRight, false);

    const float c4 = c3 + 10.0f;
    // The whole row is the target, not just the box. It begins 24 pixels below c2, while the
    // slider's area ends 17 below it, so the two never overlap.
    curveTools->brushSnapRowBounds = { left, c4, w, r };
    const juce::Rectangle<float> box { left, c4 + (r - kCheckSize) / 2.0f, kCheckSize, kCheckSize };
    g.setColour (snapOn ? accent.withAlpha ((juce::uint8) 71) : kCheckOff);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (snapOn ? accent : kCheckOffOutline);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    if (snapOn)
    {
        juce::Path tick;
        // These offsets are fixed pixels because the box stays 13 pixels wide at every scale.
        tick.startNewSubPath (left + 3.0f, box.getY() + 6.5f);
        tick.lineTo (left + 5.5f, box.getY() + 9.5f);
        tick.lineTo (left + 10.0f, box.getY() + 3.5f);
        g.setColour (accent);
        g.strokePath (tick, juce::PathStrokeType (1.8f));
    }

    g.setFont (makeUiFont (11.0f));
    g.setColour (kLabel);
    // The 21 pixels are the 13 of the box plus a gap of 8.
    g.drawText ("Snap start to grid", textArea (left + 21.0f, c4, w - 21.0f, r), juce::Justification::centredLeft, false);

    const float c5 = c4 + r + 12.0f;
    g.setColour (kDivider);
    g.fillRect (juce::Rectangle<float> (left, c5, w, 1.0f));

    const float c6 = c5 + 9.0f;
    g.setFont (makeUiFont (10.0f));
    g.setColour (kDim);
    g.drawText ("Hold Shift or Right-click: lock pitch", textArea (left, c6, w, kHintHeight * s), juce::Justification::centredLeft, false);
    g.drawText ("Ctrl+drag: box select", textArea (left, c6 + kHintHeight * s, w, kHintHeight * s), juce::Justification::centredLeft, false);
}
