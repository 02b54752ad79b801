// Side panels: the rectangles of the panels the roll paints over itself, as their painters draw
// them and their presses test them.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollSettingsPanels.h"

#include <array>
#include <vector>

struct RollSettingsPanels::HelpPanelLayout
{
    juce::Rectangle<float> panel, close, startup, themePair, rendererLink, rendererRow;
    juce::Rectangle<float> practice;                // the practice mini-roll under the hint lines
    std::array<juce::Rectangle<float>, 7> tabs;
    std::array<juce::Rectangle<float>, 5> scales;   // 100 % .. 200 %
    juce::StringArray lines;                        // the selected tab's hint lines
    float footerTop = 0.0f, s = 1.0f;
    /** The tab shown: the process-wide choice clamped to the tabs. */
    static int selectedTab() noexcept;
    /** The height the practice mini-roll adds to the card (times the UI scale): its rows and the
        gaps that part it from the hint lines and the footer. */
    static constexpr float practiceBand = 84.0f;
};

struct RollSettingsPanels::PreferencesPanelLayout
{
    juce::Rectangle<float> cardBounds, viewportBounds, closeBox;   // viewportBounds: the scrolled content
    juce::Rectangle<float> contextMenuRow, quickDeleteRow;
    std::array<juce::Rectangle<float>, 5> uiScaleButtons;
    static constexpr std::array<int, 5> uiScalePresets { 100, 125, 150, 175, 200 };   // percent, one per button
    juce::Rectangle<float> trackpadSliderHit;
    juce::Rectangle<float> trackpadTrack;               // the slider's travel, inside trackpadSliderHit
    juce::Rectangle<float> viewBeforeBarOneRow, autoExpandRow, hideGhostsRow, usageRow, fullscreenRow, gdiRow;
    juce::Rectangle<float> privacyLink;                 // at the right end of the usage data row's title line
    std::array<juce::Rectangle<float>, 4> assignWidthButtons;  // off, pressure, slide, pan
    juce::Rectangle<float> scrollTrack, scrollThumb;
    float maxScroll = 0.0f;                             // how far the content can scroll
    float contentHeight = 0.0f, headerRow = 0.0f, s = 1.0f;
};

/** The trackpad scroll speed, 1 to 5, at x along the Preferences slider's track. */
inline float trackpadSpeedAt (juce::Rectangle<float> track, float x)
{
    return 1.0f + 4.0f * juce::jlimit (0.0f, 1.0f, (x - track.getX()) / juce::jmax (track.getWidth(), 1.0f));
}

/** A Camera slider's value 0..1 at x: the hit rectangle reaches 8 px past each end of the track. */
inline float cameraSliderValue (juce::Rectangle<float> slider, float x)
{
    return juce::jlimit (0.0f, 1.0f, (x - (slider.getX() + 8.0f)) / (slider.getWidth() - 16.0f));
}

struct RollSettingsPanels::CameraPanelLayout
{
    juce::Rectangle<float> panel, close, cameraFollowRowBounds, cameraSmoothingSliderBounds, cameraShakeSliderBounds;
    float contentLeft = 0.0f, top = 0.0f;               // the rows' left edge and the title's top
};

struct RollSettingsPanels::TuningSnapPanelLayout
{
    juce::Rectangle<float> tuningSnapPanelBounds, tuningSnapCloseBounds, tuningSnapEnableBounds;
    juce::Rectangle<float> tuningSnapBassBounds, tuningSnapScaleKeyBounds;   // the root's sources
    std::vector<juce::Rectangle<float>> tuningSnapRowBounds;   // one per tuning of the list, clipped to the viewport (empty when out)
    std::vector<juce::Rectangle<float>> rows;           // the same rows unclipped
    std::vector<Tuning> tunings;                        // built-in tunings, then the user ones
    struct Header
    {
        juce::String name;
        juce::Rectangle<float> bounds;
    };
    std::vector<Header> headers;
    juce::Rectangle<float> title, notice, rootLabel, tuningSnapListBounds, reference;   // the list: the scrolled viewport
    float contentHeight = 0.0f, scroll = 0.0f, maxScroll = 0.0f;
};

/** A panel of buttons: the close box, then its buttons in order (the panel's own meaning). */
struct RollSettingsPanels::ButtonPanelLayout
{
    juce::Rectangle<float> panel, close;
    std::vector<juce::Rectangle<float>> buttons;
    std::vector<juce::Rectangle<float>> fields;         // where the number fields sit
};

struct RollSettingsPanels::ShortcutOverlayLayout
{
    juce::Rectangle<float> panel, customize, done, reset;
    float hidden = 0.0f;                                // how far the list can scroll (the wheel's limit)
    float s = 1.0f;                                     // the UI scale it was laid out at
};

struct RollLinkPanel::LinkPanelLayout
{
    struct LinkRowHit
    {
        GlimmerodeAudioProcessor* instance = nullptr;
        juce::String name;
        std::uint32_t colour = 0;
        int noteCount = 0;
        juce::Rectangle<float> card, visibility, preview, midiButton, synthButton, eyeHand;
    };
    juce::Rectangle<float> panel, close, titleBar, linkNameBounds;
    juce::String selfName { "Glimmerode" };
    std::uint32_t selfColour = 0;
    int selfNoteCount = 0;
    std::vector<LinkRowHit> linkRows;                   // the other instances, in registry order
};

struct RollDesignPanel::DesignPanelLayout
{
    juce::Rectangle<float> panel, close, content;
    std::vector<juce::Rectangle<float>> themes;         // one per palette
    std::array<juce::Rectangle<float>, 4> toggles;      // clean UI, flat background, realistic keys, point time rail
    std::array<juce::Rectangle<float>, 5> scales;
    std::array<juce::Rectangle<float>, 8> slots;        // the Custom theme's colours
    juce::Rectangle<float> themeHueBounds, themeSaturationBounds, themeBrightnessBounds;   // the colour picker's bars
    std::array<juce::Rectangle<float>, 3> pickerBars() const { return { themeHueBounds, themeSaturationBounds, themeBrightnessBounds }; }
    std::array<juce::Rectangle<float>, 6> sliders;      // grid opacity, grid tone, note thickness, point size, playhead opacity and size
    std::array<juce::Rectangle<float>, 8> swatches;     // playhead colours
    juce::Rectangle<float> viewport;                    // the scrolling content's visible area
    float contentHeight = 0.0f;                         // of the whole content, unscrolled
    juce::Rectangle<float> saveTheme, nameEntry, okTheme, hexBox, eyedropper, preview;
    std::vector<juce::Rectangle<float>> savedRows, savedDeletes;   // one per saved theme
    std::vector<float> headings;                        // tops of the section headings
};
