// Side panels: the layouts of the settings panels (Help, Preferences, Camera, Stretch, Playback
// Settings) and the painters that draw from them until the panels' own looks are
// drawn. The presses test the same layouts (PianoRollSettingsPanelPresses.cpp).
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "theme/UiFonts.h"

#include <algorithm>

namespace
{
// Help: the card sits in the roll's bottom-right corner above the lane strip.
constexpr float kHelpMaxWidth = 560.0f, kHelpBaseHeight = 124.0f, kHelpRowHeight = 30.0f, kHelpRendererRow = 30.0f;
constexpr int kHelpStandInRows = 4;             // hint rows until the tabs' own lines are counted
constexpr float kHelpTabWidth = 62.0f, kHelpTabHeight = 26.0f, kHelpScaleWidth = 36.0f, kHelpThemeWidth = 52.0f;
constexpr float kHelpCornerInset = 12.0f;

// Preferences.
constexpr float kPrefsWidth = 420.0f, kPrefsHeight = 560.0f, kPrefsTitle = 44.0f, kPrefsPad = 16.0f;
constexpr float kPrefsRow = 28.0f, kPrefsLabel = 18.0f, kPrefsGap = 10.0f, kPrefsTrackWidth = 6.0f;

// Camera: a fixed card.
constexpr float kCameraWidth = 360.0f, kCameraHeight = 340.0f;

// Button panels: Stretch, Playback Settings.
constexpr float kButtonHeight = 32.0f, kButtonGap = 8.0f, kFieldHeight = 30.0f;

// An area smaller than the panel is not an error: the panel then overhangs it equally on opposite
// sides.
juce::Rectangle<float> centredIn (juce::Rectangle<int> area, float w, float h)
{
    return juce::Rectangle<float> (w, h).withCentre (area.toFloat().getCentre());
}

// Measured from the top right corner, so it suits a panel of any width. The 24 unit box ends 18 in
// from the right edge, matching its inset from the top.
juce::Rectangle<float> closeBox (juce::Rectangle<float> panel, float s)
{
    return { panel.getRight() - 42.0f * s, panel.getY() + 18.0f * s, 24.0f * s, 24.0f * s };
}

/** `count` buttons across the bottom of a panel, `pad` in from its sides and bottom. */
std::vector<juce::Rectangle<float>> bottomButtons (juce::Rectangle<float> panel, int count, float pad, float s)
{
    std::vector<juce::Rectangle<float>> buttons;
    // `pad` arrives already scaled, while the gap is scaled here. Two buttons in a 320 wide panel
    // with a pad of 24 get (320 - 48 - 8) / 2 = 132 each. The count must be at least 1.
    const float w = (panel.getWidth() - 2.0f * pad - kButtonGap * s * static_cast<float> (count - 1)) / static_cast<float> (count);
    const float y = panel.getBottom() - pad - kButtonHeight * s;
    for (int i = 0; i < count; ++i)
        buttons.push_back ({ panel.getX() + pad + static_cast<float> (i) * (w + kButtonGap * s), y, w, kButtonHeight * s });
    return buttons;
}

/** A centred panel of w x h (at 100 %) with a close box and two buttons across its bottom. */
template <typename ButtonPanel>
ButtonPanel twoButtonPanel (juce::Rectangle<int> area, float w, float h, float s)
{
    // The fields are left empty for the caller to fill in.
    ButtonPanel l;
    l.panel = centredIn (area, w * s, h * s);
    l.close = closeBox (l.panel, s);
    l.buttons = bottomButtons (l.panel, 2, 24.0f * s, s);
    return l;
}
} // namespace

// Static, so the tab is shared by all piano rolls and outlasts closing the panel.
int PianoRollEditor::helpTab = 0;

// Anchored at the bottom right: size comes first, then the corner, then the footer's parts from
// right to left. Parts that do not apply keep their empty default rectangle.
PianoRollEditor::HelpPanelLayout PianoRollEditor::layoutHelpPanel() const
{
    HelpPanelLayout l;
    const float s = currentUiScaleFactor();
    // Added to the height and taken off again for the footer. As the bottom edge is fixed, opening
    // the extra row makes the card grow upwards.
    const float renderer = helpTroubleshootOpen ? kHelpRendererRow * s : 0.0f;
    const float w = std::min (static_cast<float> (getWidth()) - 40.0f, kHelpMaxWidth * s);
    // At 100 % this is 124 + 4 * 30 = 244, or 274 with the renderer row open.
    const float h = kHelpBaseHeight * s + kHelpRowHeight * s * kHelpStandInRows + renderer;
    const float right = static_cast<float> (getWidth()) - kHelpCornerInset * s;
    const float bottom = static_cast<float> (getGridArea().getBottom()) - kHelpCornerInset * s;
    l.panel = { right - w, bottom - h, w, h };
    const float x = l.panel.getX(), y = l.panel.getY();

    l.close = { x + w - 38.0f * s, y + 8.0f * s, 24.0f * s, 24.0f * s };
    // Centres the strip: 7 * 62 = 434 in a 560 wide card leaves 63 at each side. The 7 has to
    // match the size of l.tabs.
    const float stripLeft = x + (w - 7.0f * kHelpTabWidth * s) / 2.0f;
    for (size_t j = 0; j < l.tabs.size(); ++j)
        l.tabs[j] = { stripLeft + kHelpTabWidth * s * static_cast<float> (j), y + 40.0f * s, kHelpTabWidth * s, kHelpTabHeight * s };

    // Top of the footer, which is 38 high and sits directly above the renderer row when that is
    // open.
    const float f = y + h - 38.0f * s - renderer;
    l.startup = { x + 16.0f * s, f + 10.0f * s, 120.0f * s, 18.0f * s };
    l.themePair = { x + w - 16.0f * s - 2.0f * kHelpThemeWidth * s, f + 6.0f * s, 2.0f * kHelpThemeWidth * s, 26.0f * s };
    // Leaves room for five scale chips and a gap of 10 to the left of the theme pair. In a 560
    // wide card the pair starts at 440 and the chips at 250.
    const float scalesLeft = l.themePair.getX() - 10.0f * s - 5.0f * kHelpScaleWidth * s;
    for (size_t i = 0; i < l.scales.size(); ++i)
        l.scales[i] = { scalesLeft + kHelpScaleWidth * s * static_cast<float> (i), f + 6.0f * s, kHelpScaleWidth * s, 26.0f * s };

    const float linkLeft = x + 138.0f * s, linkWidth = scalesLeft - 8.0f * s - linkLeft;
    // The link gets whatever is left between the startup box and the scale chips: 104 at full
    // width. Once the card is 532 or narrower at 100 %, 76 or less remains and the link is left
    // out.
    if (linkWidth > 76.0f * s)
        l.rendererLink = { linkLeft, f, linkWidth, 38.0f * s };
    if (helpTroubleshootOpen)
        l.rendererRow = { x + 16.0f * s, f + 38.0f * s, w - 32.0f * s, 30.0f * s };
    return l;
}

// Stacks the rows with a running y that starts shifted up by the scroll, then derives the overflow
// and the scroll bar from where y ended. The content rectangle itself does not scroll.
PianoRollEditor::PreferencesPanelLayout PianoRollEditor::layoutPreferencesPanel() const
{
    PreferencesPanelLayout l;
    const float s = currentUiScaleFactor();
    // On a low roll the height gives way, keeping 20 pixels free above and below; the rows then
    // scroll.
    l.panel = centredIn (getLocalBounds(), kPrefsWidth * s, std::min (kPrefsHeight * s, static_cast<float> (getHeight()) - 40.0f));
    // Overrides closeBox's inset so that the 24 high box is centred in the 44 high title strip.
    l.close = closeBox (l.panel, s).withY (l.panel.getY() + 10.0f * s);
    l.content = l.panel.withTrimmedTop (kPrefsTitle * s).reduced (kPrefsPad * s, 0.0f).withTrimmedBottom (kPrefsPad * s);

    // Room for the scroll bar is reserved even when none shows, so rows keep their width when it
    // appears: 388 - 12 = 376 at 100 %.
    const float width = l.content.getWidth() - (kPrefsTrackWidth + 6.0f) * s;
    float y = l.content.getY() - prefsScroll;
    // Both helpers advance y, so the order of the calls below is the order on screen. A labelled
    // row takes 18 + 28 + 10 = 56.
    const auto row = [&] (float height)
    {
        y += kPrefsLabel * s;
        const juce::Rectangle<float> r (l.content.getX(), y, width, height * s);
        y = r.getBottom() + kPrefsGap * s;
        return r;
    };
    // Toggles leave no space for a label and sit closer together, taking 28 + 4 = 32 each.
    const auto toggle = [&]
    {
        const juce::Rectangle<float> r (l.content.getX(), y, width, kPrefsRow * s);
        y = r.getBottom() + 4.0f * s;
        return r;
    };

    l.rightClick = PanelLayout::chipRow<2> (row (kPrefsRow), 6.0f * s);
    l.scales = PanelLayout::chipRow<5> (row (kPrefsRow), 6.0f * s);
    // The row still takes its full height in the stack; only the slider's box is thinned to 12.
    l.speedSlider = row (kPrefsRow).reduced (40.0f * s, 8.0f * s);
    // Leaves one label's height above the whole group of toggles.
    y += kPrefsLabel * s;
    l.autoExpand = toggle();
    l.hideGhosts = toggle();
    l.viewBeforeBarOne = toggle();
    l.usageData = toggle();
    l.privacyLink = toggle().withWidth (width / 2.0f);
    l.fullscreen = toggle();
    l.renderer = toggle();
    l.assignWidth = PanelLayout::chipRow<4> (row (kPrefsRow), 6.0f * s);

    // Adding the scroll back cancels the shift, so the total does not depend on the scroll
    // position. At 100 % it is 466, which fits the 500 of a full height panel. A roll 480 high
    // leaves 380, so 86 is hidden.
    const float total = y + prefsScroll - l.content.getY();
    const float hidden = std::max (0.0f, total - l.content.getHeight());
    l.hiddenHeight = hidden;
    // When everything fits, track and thumb stay empty. The test also keeps the division by hidden
    // below from being by zero.
    if (hidden > 0.0f)
    {
        l.track = { l.content.getRight() - kPrefsTrackWidth * s, l.content.getY(), kPrefsTrackWidth * s, l.content.getHeight() };
        // The thumb covers the same share of the track as the view does of the rows, 380 * 380 /
        // 466 = 310 in that example, but never less than 20.
        const float thumbHeight = std::max (20.0f * s, l.track.getHeight() * l.content.getHeight() / total);
        const float travel = l.track.getHeight() - thumbHeight;
        // The clamp keeps the thumb on its track if the scroll lies outside the range, as it can
        // after the roll has grown.
        l.thumb = l.track.withHeight (thumbHeight).withY (l.track.getY() + travel * juce::jlimit (0.0f, 1.0f, prefsScroll / hidden));
    }
    return l;
}

PianoRollEditor::CameraPanelLayout PianoRollEditor::layoutCameraPanel() const
{
    CameraPanelLayout l;
    // Unlike the Help and Preferences layouts, this one ignores the UI scale: the offsets below
    // are plain pixels.
    l.panel = centredIn (getLocalBounds(), kCameraWidth, kCameraHeight);
    const float x = l.panel.getX(), y = l.panel.getY();
    l.close = { x + 316.0f, y + 20.0f, 28.0f, 28.0f };
    l.rightClickFollow = { x + 24.0f, y + 70.0f, 312.0f, 28.0f };
    l.smoothSlider = { x + 24.0f, y + 150.0f, 312.0f, 24.0f };
    l.shakeSlider = { x + 24.0f, y + 230.0f, 312.0f, 24.0f };
    return l;
}

PianoRollEditor::ButtonPanelLayout PianoRollEditor::layoutStretchPanel() const
{
    // Buttons: "Cancel", "Stretch", "Stretch\n+ set BPM"; fields: from, to.
    ButtonPanelLayout l;
    l.panel = centredIn (getLocalBounds(), 360.0f, 300.0f);
    const float x = l.panel.getX(), y = l.panel.getY();
    l.close = { x + 318.0f, y + 18.0f, 24.0f, 24.0f };
    // Three buttons and two gaps of 8 share the 312 between the side margins, about 98.7 each.
    // This layout does not follow the UI scale either.
    const float w = (312.0f - 16.0f) / 3.0f;
    for (int i = 0; i < 3; ++i)
        l.buttons.push_back ({ x + 24.0f + static_cast<float> (i) * (w + kButtonGap), y + 244.0f, w, kButtonHeight });
    // The order matters: paintStretchPanel puts the "from" editor on the first and the "to" editor
    // on the second.
    l.fields = { { x + 24.0f, y + 126.0f, 312.0f, kFieldHeight }, { x + 24.0f, y + 184.0f, 312.0f, kFieldHeight } };
    return l;
}

PianoRollEditor::ButtonPanelLayout PianoRollEditor::layoutPlaybackSettingsPanel() const
{
    // Buttons: "Cancel", "Apply"; fields: start bar, loop count.
    const float s = currentUiScaleFactor();
    auto l = twoButtonPanel<ButtonPanelLayout> (getLocalBounds(), 320.0f, 240.0f, s);
    const float fieldWidth = 90.0f * s;
    // Right aligned with the buttons, 24 in from the edge, which leaves the left side free. At 100
    // % the fields run from 206 to 296.
    l.fields = { { l.panel.getRight() - 24.0f * s - fieldWidth, l.panel.getY() + 64.0f * s, fieldWidth, kFieldHeight * s },
                 { l.panel.getRight() - 24.0f * s - fieldWidth, l.panel.getY() + 112.0f * s, fieldWidth, kFieldHeight * s } };
    return l;
}

//==================================================================================================
namespace
{
// Collects the single boxes first, then each group in argument order. A group can be an array or a
// vector, as only begin and end are used.
template <typename... Groups>
std::vector<juce::Rectangle<float>> gather (std::initializer_list<juce::Rectangle<float>> singles, const Groups&... groups)
{
    std::vector<juce::Rectangle<float>> all (singles);
    (all.insert (all.end(), std::begin (groups), std::end (groups)), ...);
    return all;
}
} // namespace

void PianoRollEditor::paintHelpPanel (juce::Graphics& g)
{
    const auto l = layoutHelpPanel();
    // Recorded at each paint from the layout just used, with the fraction dropped.
    helpPanelTop = static_cast<int> (l.panel.getY());
    PanelLayout::paintStandIn (g, l.panel, "Quick Start // Help",
                               gather ({ l.close, l.startup, l.themePair, l.rendererLink, l.rendererRow }, l.tabs, l.scales));
}

void PianoRollEditor::paintPreferencesPanel (juce::Graphics& g)
{
    const auto l = layoutPreferencesPanel();
    // Holds the height that does not fit, not the full height of the rows; it is 0 when no
    // scrolling is needed.
    prefsContentHeight = l.hiddenHeight;
    g.saveState();
    // Drawn before the clip is narrowed, because the title, close box and scroll bar lie outside
    // the row area.
    PanelLayout::paintStandIn (g, l.panel, "User Preferences", { l.close, l.track, l.thumb });
    // Cuts off rows scrolled partly or wholly out of the content. The saved state is restored
    // afterwards, so later painting is not clipped.
    g.reduceClipRegion (l.content.toNearestInt());
    PanelLayout::paintBoxes (g, gather ({ l.speedSlider, l.autoExpand, l.hideGhosts, l.viewBeforeBarOne, l.privacyLink, l.usageData,
                                         l.fullscreen, l.renderer },
                                       l.rightClick, l.scales, l.assignWidth));
    g.restoreState();
}

void PianoRollEditor::paintCameraPanel (juce::Graphics& g)
{
    const auto l = layoutCameraPanel();
    PanelLayout::paintStandIn (g, l.panel, "Camera Settings", { l.close, l.rightClickFollow, l.smoothSlider, l.shakeSlider });
}

void PianoRollEditor::paintStretchPanel (juce::Graphics& g)
{
    const auto l = layoutStretchPanel();
    PanelLayout::paintStandIn (g, l.panel, "Stretch MIDI to BPM", gather ({ l.close }, l.buttons));
    // The editors are moved at each paint so that they stay on the panel when the roll is resized.
    // Neither is touched unless both exist.
    if (stretchFromField != nullptr && stretchToField != nullptr)
    {
        stretchFromField->setBounds (l.fields[0].toNearestInt());
        stretchToField->setBounds (l.fields[1].toNearestInt());
    }
}

void PianoRollEditor::paintPlaybackSettingsPanel (juce::Graphics& g)
{
    const auto l = layoutPlaybackSettingsPanel();
    PanelLayout::paintStandIn (g, l.panel, "Playback Settings", gather ({ l.close }, l.buttons));
    if (playbackBarField != nullptr && playbackLoopField != nullptr)
    {
        // Field order comes from the layout: start bar first, loop count second.
        playbackBarField->setBounds (l.fields[0].toNearestInt());
        playbackLoopField->setBounds (l.fields[1].toNearestInt());
    }
}
