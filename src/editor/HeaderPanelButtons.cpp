/*
 * Paints the header buttons and turns mouse events into their owner's callbacks. Each paint fills
 * the face, strokes the outline that the fill returned, and lays the label or icon on top. File,
 * Settings and Fullscreen act on the press; Undo, Redo, Mixer and a left click on the synth tab
 * act on a release inside the button. Public fields such as enabled and isRedo are plain data, so
 * the owner has to repaint after writing one.
 */
#include "editor/HeaderPanelButtons.h"

#include "editor/HeaderButtonStyle.h"
#include "hosting/panels/PathCircularArc.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
using namespace HeaderButtonStyle;

constexpr float kStandardHighlightTrim = 9.0f;
constexpr float kStandardBorderWidth = 0.8f;
const juce::Colour kGlyph (0xFFD0D8E0);
const juce::Colour kGlyphHovered (0xFFE0E8F0);
// The resting border's grey at about half opacity.
const juce::Colour kDisabledBorder (0x80475569);
constexpr float kIconBox = 24.0f;

constexpr float kLabelFontSize = 13.0f;
constexpr float kSynthTabFontSize = 15.0f;
constexpr int kSynthTabTextInset = 6;
constexpr float kSynthTabTriangleShare = 0.45f;
// Stays a uint8 because Colour::withAlpha reads a uint8 as 0 to 255 and a float as 0 to 1; 0xB2 is
// about 70 %.
constexpr juce::uint8 kSynthTabBorderAlpha = 0xB2;

constexpr float kArrowScale = 0.62f;
constexpr float kGearScale = 0.58f;
constexpr float kGearStrokeUnits = 1.5f;
constexpr float kGearHubDiameter = 6.0f;
constexpr float kFullscreenIconScale = 0.54f;
constexpr float kFullscreenStrokeUnits = 2.0f;
const char* const kExitFullscreenPath = "M14 10 21 3 M20 10 14 10 14 4 M3 21 10 14 M4 14 10 14 10 20";
const char* const kEnterFullscreenPath = "M15 15 21 21 M15 9 21 3 M21 16v5h-5 M21 8V3h-5 M3 16v5h5 M3 21 9 15 M3 8V3h5 M9 9 3 3";

constexpr float kFaderSpanScale = 0.52f;
constexpr float kFaderSpacing = 0.42f;
constexpr float kFaderTrackWidth = 1.4f;
constexpr juce::uint8 kFaderTrackAlpha = 0x73;
constexpr float kKnobWidth = 6.8f;
constexpr float kKnobHeight = 4.0f;
constexpr float kKnobCorner = 1.6f;
// Knob heights as shares of the track length, measured from its middle with positive values
// downwards. They must stay within -0.5 to 0.5 to keep the knob centres on the track.
constexpr float kKnobOffsets[3] = { 0.3f, -0.18f, 0.1f };
constexpr juce::uint8 kMixerActiveBorderAlpha = 0xCC;
constexpr float kMixerActiveBorderWidth = 1.2f;
const juce::Colour kKnobHovered (0xFF94A3B8);
const juce::Colour kKnobResting (0xFF64748B);

const juce::String kFullscreenTip { "Fullscreen (F11)" };
const juce::String kExitFullscreenTip { "Exit fullscreen (F11)" };

/** Places a 24-unit path scaled by k with its box centred on the button's inner centre. */
juce::Path placedIcon (juce::Path path, float w, float h, float k)
{
    const float cx = (w - 1.0f) / 2.0f + 0.5f;
    const float cy = (h - 1.0f) / 2.0f + 0.5f;
    path.applyTransform (juce::AffineTransform::scale (k).translated (cx - kIconBox / 2.0f * k, cy - kIconBox / 2.0f * k));
    return path;
}

// Two open subpaths: the head, then the shaft, which starts again at the tip (4, 9). It is meant
// for stroking; a fill would close both shapes.
juce::Path undoArrow()
{
    juce::Path p;
    p.startNewSubPath (9.0f, 14.0f);
    p.lineTo (4.0f, 9.0f);
    p.lineTo (9.0f, 4.0f);
    p.startNewSubPath (4.0f, 9.0f);
    p.lineTo (14.5f, 9.0f);
    p.cubicTo (17.5f, 9.0f, 20.0f, 11.5f, 20.0f, 14.5f);
    p.cubicTo (20.0f, 17.5f, 17.5f, 20.0f, 14.5f, 20.0f);
    p.lineTo (11.0f, 20.0f);
    return p;
}

juce::Path gearOutline()
{
    auto p = gearIconOutline();
    const float hub = kGearHubDiameter;
    // The hub circle spans 9 to 15 on both axes, centred in the 24-unit box.
    p.addEllipse (kIconBox / 2.0f - hub / 2.0f, kIconBox / 2.0f - hub / 2.0f, hub, hub);
    return p;
}

void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    // The last argument lets text that is too wide end in an ellipsis.
    g.drawText (text, area, juce::Justification::centred, true);
}
} // namespace

//==================================================================================================
HeaderButtonBase::HeaderButtonBase()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// JUCE sends the release to the component that was pressed, even when the pointer has left it, so
// the release handlers need this test to let a user cancel by dragging away. Right and bottom
// edges are excluded: a width of 80 accepts x from 0 to 79.
bool HeaderButtonBase::isInside (const juce::MouseEvent& event) const
{
    const auto p = event.getPosition();
    return p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight();
}

//==================================================================================================
FileButton::FileButton()
{
    setTooltip ("File menu");
}

// Fires on the press of any mouse button, with no wait for the release.
void FileButton::mouseDown (const juce::MouseEvent&)
{
    repaint();
    call (onClick);
}

void FileButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto outline = paintPanelFace (g, w, h, isHovered(), kStandardHighlightTrim);
    strokePanelBorder (g, outline, restingBorder(), kStandardBorderWidth);

    g.setColour (kGlyph);
    g.setFont (makeDisplayFontBold (kLabelFontSize));
    drawCentredText (g, label, getLocalBounds());
}

//==================================================================================================
void UndoRedoButton::mouseUp (const juce::MouseEvent& event)
{
    repaint();

    // The enabled field is the button's own flag, not Component::setEnabled, so mouse events still
    // arrive while it is false and have to be filtered here.
    if (enabled && isInside (event))
        call (onClick);
}

void UndoRedoButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // A disabled button keeps its resting face under the pointer, so that it doesn't look
    // clickable.
    const auto outline = paintPanelFace (g, w, h, enabled && isHovered(), kStandardHighlightTrim);
    strokePanelBorder (g, outline, enabled ? restingBorder() : kDisabledBorder, kStandardBorderWidth);

    auto arrow = undoArrow();

    // Mirrors the undo arrow within its box, x becoming 24 - x: the tip moves from 4 to 20 and now
    // points right.
    if (isRedo)
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (kIconBox, 0.0f));

    // The shorter side decides the scale. At 33 px it is 32 x 0.62 / 24, about 0.83, which makes
    // the 2-unit stroke about 1.65 px.
    const float k = juce::jmin (w - 1.0f, h - 1.0f) * kArrowScale / kIconBox;
    g.setColour (enabled ? kGlyph : restingBorder());
    g.strokePath (placedIcon (arrow, w, h, k),
                  juce::PathStrokeType (2.0f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==================================================================================================
SynthTabButton::SynthTabButton()
{
    setTooltip ("Switch between Piano Roll and Synth view");
}

// Assigning label directly would leave the old text on screen until something else repaints the
// button.
void SynthTabButton::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void SynthTabButton::mouseDown (const juce::MouseEvent& event)
{
    // The right click acts on the press, the left click on the release. The repaint comes after
    // the callback, so the button must still exist when onRightClick returns.
    if (event.mods.isRightButtonDown())
        call (onRightClick);

    repaint();
}

void SynthTabButton::mouseUp (const juce::MouseEvent& event)
{
    repaint();

    // During mouseUp, JUCE's modifiers still hold the button being released. Without this check a
    // right click would fire onRightClick and then onClick as well.
    if (! event.mods.isRightButtonDown() && isInside (event))
        call (onClick);
}

void SynthTabButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto outline = paintPanelFace (g, w, h, isHovered(), kStandardHighlightTrim);
    strokePanelBorder (g, outline, accent.withAlpha (kSynthTabBorderAlpha), 1.0f);

    // The display typeface has no small down-pointing triangle: the text is measured with a space
    // of the triangle's width in its place and the triangle is drawn as a path there.
    const auto font = makeDisplayFontBold (kSynthTabFontSize);
    const auto area = juce::Rectangle<int> (kSynthTabTextInset, 0, juce::jmax (getWidth() - 2 * kSynthTabTextInset, 0),
                                            juce::jmax (getHeight(), 0)).toFloat();
    const auto text = label + "  ";
    const float triangle = font.getHeight() * kSynthTabTriangleShare;
    // Reserves the triangle's width first, so a long label is shortened instead of pushing the
    // triangle out. In a 90 px button the area is 78 px; a 7 px triangle leaves at most 71 px for
    // text.
    const float textW = juce::jmin (font.getStringWidthFloat (text), juce::jmax (0.0f, area.getWidth() - triangle));
    // Centres text and triangle as one group.
    const float left = area.getCentreX() - (textW + triangle) / 2.0f;

    g.setColour (accent);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (left, area.getY(), textW, area.getHeight()), juce::Justification::centredLeft, true);

    // Sits a tenth of the triangle's width below the middle. A 7 px wide triangle is 4.2 px high
    // and is lowered by 0.7 px.
    const float cy = area.getCentreY() + triangle * 0.1f;
    juce::Path arrow;
    arrow.addTriangle (left + textW, cy - triangle * 0.3f, left + textW + triangle, cy - triangle * 0.3f,
                       left + textW + triangle / 2.0f, cy + triangle * 0.3f);
    g.fillPath (arrow);
}

//==================================================================================================
MixerNavButton::MixerNavButton()
{
    setTooltip ("Mixer");
}

// No repaint happens here: the active look is read from isActive at the next paint, so the owner
// has to repaint the button when the panel opens or closes.
void MixerNavButton::mouseUp (const juce::MouseEvent& event)
{
    if (isInside (event))
        call (onClick);
}

void MixerNavButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Asked once per paint, so border and knobs agree. An empty function counts as inactive.
    const bool active = isActive && isActive();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto outline = paintPanelFace (g, w, h, isHovered(), kStandardHighlightTrim);

    if (active)
        strokePanelBorder (g, outline, accent.withAlpha (kMixerActiveBorderAlpha), kMixerActiveBorderWidth);
    else
        strokePanelBorder (g, outline, restingBorder(), kStandardBorderWidth);

    // The active accent wins over the hover shade.
    const auto knob = active ? accent : (isHovered() ? kKnobHovered : kKnobResting);
    // Track length and spacing follow the shorter side, while knob size is fixed in pixels. At 33
    // px the track is 16.6 px long and the faders are 7 px apart, just clear of the 6.8 px knobs.
    const float t = juce::jmin (w - 1.0f, h - 1.0f) * kFaderSpanScale;
    const float cx = (w - 1.0f) / 2.0f + 0.5f;
    const float cy = (h - 1.0f) / 2.0f + 0.5f;

    for (int i = 0; i < 3; ++i)
    {
        const float x = cx + (float) (i - 1) * kFaderSpacing * t;
        g.setColour (knob.withAlpha (kFaderTrackAlpha));
        g.drawLine (x, cy - t / 2.0f, x, cy + t / 2.0f, kFaderTrackWidth);
        // The solid knob goes on after its translucent track, to cover the line behind it.
        g.setColour (knob);
        g.fillRoundedRectangle (x - kKnobWidth / 2.0f, cy + t * kKnobOffsets[i] - kKnobHeight / 2.0f, kKnobWidth, kKnobHeight,
                                kKnobCorner);
    }
}

//==================================================================================================
SettingsButton::SettingsButton()
{
    setTooltip ("Preferences");
}

void SettingsButton::mouseDown (const juce::MouseEvent&)
{
    repaint();
    call (onClick);
}

void SettingsButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto outline = paintPanelFace (g, w, h, isHovered(), kStandardHighlightTrim);
    strokePanelBorder (g, outline, restingBorder(), kStandardBorderWidth);

    // Built at the first paint and shared by later ones; placedIcon works on a copy.
    static const juce::Path gear = gearOutline();
    const float k = juce::jmin (w - 1.0f, h - 1.0f) * kGearScale / kIconBox;
    g.setColour (isHovered() ? kGlyphHovered : kGlyph);
    g.strokePath (placedIcon (gear, w, h, k),
                  juce::PathStrokeType (kGearStrokeUnits * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==================================================================================================
FullscreenButton::FullscreenButton()
{
    setTooltip (kFullscreenTip);
}

void FullscreenButton::mouseEnter (const juce::MouseEvent&)
{
    // The tooltip text is chosen on entry, because the fullscreen state can have changed since the
    // last visit. The icon asks for the state again at each paint.
    setTooltip (fullscreenNow() ? kExitFullscreenTip : kFullscreenTip);
    repaint();
}

void FullscreenButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto outline = paintPanelFace (g, w, h, isHovered(), kStandardHighlightTrim);
    strokePanelBorder (g, outline, restingBorder(), kStandardBorderWidth);

    const float side = juce::jmin (w - 1.0f, h - 1.0f) * kFullscreenIconScale;
    drawSvgPathIcon (g, fullscreenNow() ? kExitFullscreenPath : kEnterFullscreenPath,
                     juce::Rectangle<float> (side, side).withCentre ({ w / 2.0f, h / 2.0f }),
                     isHovered() ? kGlyphHovered : kGlyph, kFullscreenStrokeUnits);
}
