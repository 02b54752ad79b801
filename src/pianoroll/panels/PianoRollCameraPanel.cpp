// Side panels: the Camera Settings card: follow in the right-click menu, follow smoothness and shake.
// Its size stays fixed at every UI scale; its text scales with the fonts.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLook.h"
#include "pianoroll/panels/SegmentLook.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollSettingsPanels.h"

namespace
{
// The content width is the card's width less 28 px on each side: 360 - 56 = 304.
constexpr float kWidth = 360.0f, kHeight = 340.0f, kContentWidth = 304.0f;
constexpr juce::uint32 kDescription = 0xff94a3b8, kHeading = 0xffb0bec5, kTrack = 0xff1e293b;

// Offsets of the rows below the title's top.
constexpr float kFollowRow = 40.0f, kFollowLine = 58.0f, kSmoothHeading = 88.0f, kSmoothSlider = 110.0f;
constexpr float kShakeHeading = 146.0f, kShakeSlider = 168.0f, kFooter = 204.0f;

// Leaves its font and colour set on the Graphics, so shapes drawn after it must set their own
// colour. Text that is too long is cut without an ellipsis.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, const juce::Font& font, juce::Colour colour,
               juce::Justification just = juce::Justification::centredLeft)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, r, just, false);
}

/** Heading with its percentage, then the slider at sliderY with its two end labels under it. */
void paintSliderRow (juce::Graphics& g, float d, float headingY, float sliderY, const juce::String& heading, float value,
                     juce::Colour accent, const juce::String& low, float lowWidth, const juce::String& high)
{
    drawText (g, heading, { d, headingY, kContentWidth, 18.0f }, makeUiFontSemiBold (12.0f), juce::Colour (kHeading));
    // The cast drops the fraction, so 0.559 reads 55%. The box ends at 224 + 80 = 304, which lines
    // the number up with the right end of the track.
    drawText (g, juce::String (static_cast<int> (value * 100.0f)) + "%", { d + 224.0f, headingY + 4.0f, 80.0f, 14.0f },
              makeUiFontSemiBold (10.0f), juce::Colours::white, juce::Justification::centredRight);

    g.setColour (juce::Colour (kTrack));
    // The 6 px track starts 5 px below the slider's top, which centres it on the 16 px knob: both
    // have their middle at sliderY + 8.
    g.fillRoundedRectangle (d, sliderY + 5.0f, kContentWidth, 6.0f, 3.0f);
    // The cast picks the overload that takes an alpha of 0 to 255; a plain int would be ambiguous
    // between that one and the float one.
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (d, sliderY + 5.0f, kContentWidth * value, 6.0f, 3.0f);
    // The knob's centre marks the value: 0.5 puts it 152 px along and its left edge at 144. At 0
    // and 1 it sticks out 8 px past the track. The value isn't clamped here, so it has to come in
    // as 0..1.
    const juce::Rectangle<float> knob (d + kContentWidth * value - 8.0f, sliderY, 16.0f, 16.0f);
    g.setColour (accent);
    g.fillEllipse (knob);
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (knob.getCentre()));

    drawText (g, low, { d, sliderY + 18.0f, lowWidth, 12.0f }, makeUiFont (9.0f), juce::Colour (kDescription));
    drawText (g, high, { d + kContentWidth - 50.0f, sliderY + 18.0f, 50.0f, 12.0f }, makeUiFont (9.0f), juce::Colour (kDescription),
              juce::Justification::centredRight);
}
} // namespace

// Works out the card's boxes from the roll's size alone. A roll of 1000 x 700 puts the card at
// 320, 180, the content's left edge at 348 and the title's top at 202.
RollSettingsPanels::CameraPanelLayout RollSettingsPanels::layoutCameraPanel() const
{
    CameraPanelLayout l;
    l.panel = { (static_cast<float> (roll.getWidth()) - kWidth) / 2.0f, (static_cast<float> (roll.getHeight()) - kHeight) / 2.0f, kWidth, kHeight };
    const float x = l.panel.getX(), d = x + 28.0f, top = l.panel.getY() + 22.0f;
    l.contentLeft = d;
    l.top = top;
    // Ends 16 px short of the card's right edge: 316 + 28 = 344 of 360.
    l.close = { x + 316.0f, l.panel.getY() + 20.0f, 28.0f, 28.0f };
    l.cameraFollowRowBounds = { d, top + kFollowRow, kContentWidth, 17.0f };
    // Larger than the track so that the knob is covered at both ends: 8 px more on each side, and
    // 2 px above and below its 16 px. The value scale itself therefore starts 8 px inside these
    // bounds and is 304 px long, not 320.
    l.cameraSmoothingSliderBounds = { d - 8.0f, top + kSmoothSlider - 2.0f, kContentWidth + 16.0f, 20.0f };
    l.cameraShakeSliderBounds = { d - 8.0f, top + kShakeSlider - 2.0f, kContentWidth + 16.0f, 20.0f };
    return l;
}

// Takes the card's position from layoutCameraPanel and places the texts with the same row offsets,
// so moving a row constant moves its drawing and its bounds together. The settings are read on
// each paint, so a changed value shows at the next repaint.
void PianoRollEditor::paintCameraPanel (juce::Graphics& g)
{
    const auto l = settingsPanels->layoutCameraPanel();
    const auto& settings = UserSettings::instance();
    const auto accent = ThemeManager::instance().getAccentColour();
    const float d = l.contentLeft, top = l.top;

    // The veil goes first; painted later it would darken the card as well.
    PanelLook::paintVeil (g, getLocalBounds().toFloat(), PanelLook::veilSettings);
    PanelLook::paintBody (g, l.panel, PanelLook::cameraBodyStyle (12.0f));
    drawText (g, "Camera Settings", { d, top, kContentWidth, 24.0f }, makeUiFontSemiBold (18.0f), juce::Colours::white);
    SegmentLook::paintCross (g, l.close, juce::Colour (PanelLook::labelColour), 10.0f);

    const bool follow = settings.getCameraRightClickFollow();
    // The box is only the 13 px at the left of the row; cameraFollowRowBounds spans the whole
    // content width, label included.
    const juce::Rectangle<float> box (d, top + kFollowRow, 13.0f, 13.0f);
    g.setColour (follow ? accent : juce::Colour (PanelLook::controlBorder));
    g.fillRoundedRectangle (box, 2.5f);
    g.setColour (juce::Colour (0x25ffffff));
    g.drawRoundedRectangle (box, 2.5f, 0.6f);
    if (follow)
        SegmentLook::paintTick (g, box, juce::Colours::white);
    // The text starts 8 px after the 13 px box and ends with the content: 21 + 283 = 304.
    drawText (g, "Right-Click Follow", { d + 21.0f, top + kFollowRow - 1.0f, 283.0f, 16.0f }, makeUiFontSemiBold (12.0f), juce::Colours::white);
    drawText (g, "Show \"Follow Note\" in right-click context menu.", { d + 21.0f, top + kFollowLine, 283.0f, 14.0f },
              makeUiFont (10.0f), juce::Colour (kDescription));

    paintSliderRow (g, d, top + kSmoothHeading, top + kSmoothSlider, "Follow Smoothness", settings.getCameraFollowSmoothing(),
                    accent, "Instant", 50.0f, "Smooth");
    paintSliderRow (g, d, top + kShakeHeading, top + kShakeSlider, "Camera Shake", settings.getCameraShakeAmount(),
                    accent, "Off", 30.0f, "Heavy");

    drawText (g, "Settings are saved across all sessions.", { d, top + kFooter, kContentWidth, 14.0f }, makeUiFont (10.0f),
              juce::Colour (PanelLook::labelColour));
}
