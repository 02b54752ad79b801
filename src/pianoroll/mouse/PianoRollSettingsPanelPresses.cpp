// Mouse handling: the presses of the settings panels (Help, Set Pitch, Stretch, Playback Settings,
// Tuning Snap, Preferences, Camera) and the UI scale change they share with the Design panel.
#include "pianoroll/mouse/FullScreenWindow.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "platform/UrlOpener.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// Indexed by the position of the pressed button in the Help card's scale row, so order and count
// must match that row: button 2 means 150 percent.
constexpr int kUiScaleChoices[] = { 100, 125, 150, 175, 200 };
constexpr int kMinUiScale = 100, kMaxUiScale = 200;
// Sizes at 100 percent. applyUiScale multiplies them by the scale, so the smallest window at 150
// percent is 900 by 600.
constexpr float kMinWindowWidth = 600.0f, kMinWindowHeight = 400.0f;
constexpr int kMaxEditorWidth = 2000, kMaxEditorHeight = 1200;
constexpr const char* kPrivacyPage = "https://glimmerode.app/privacy";

/** A press on a control of a panel whose rows scroll: rows scrolled under the header or below the
    viewport take no presses. */
struct PanelHitTest
{
    juce::Point<float> at;
    juce::Rectangle<float> visibleArea;

    // The press must lie in the row and in the viewport. With a row from y 80 to 120 and a
    // viewport starting at 100, a press at 90 misses and one at 110 hits.
    bool operator() (juce::Rectangle<float> r) const { return ! r.isEmpty() && r.contains (at) && visibleArea.contains (at); }
};
} // namespace

// Offers the press to the Help card first, then to the topmost panel at that point, and last to
// the open panels in fixed order. Returns true when the press was used.
bool RollMouseHandlers::pressSettingsPanel (const juce::MouseEvent& e)
{
    const auto at = e.position;

    // The Help card takes the presses on it, except where a panel painted after it (the Export
    // panel, say) lies over it: that one is what the musician sees and presses.
    if (roll.panelFlags.helpPanelOpen && ! RollMouseHandlers { roll }.panelCoveredAt (RollPanel::help, at))
    {
        if (roll.onQuickStartCardPressed && roll.settingsPanels->layoutHelpPanel().panel.contains (at))
            roll.onQuickStartCardPressed();
        // The practice area is asked before the rest of the card. If both decline, the press goes
        // on to the other panels.
        if (roll.settingsPanels->pressPracticeArea (e) || roll.settingsPanels->pressHelpPanel (at))
            return true;
    }

    // The panels are asked in a fixed order below; where two lie over each other, the one drawn on
    // top is what the musician sees and presses.
    const auto top = RollMouseHandlers { roll }.topPanelAt (at);
    // Recording and MPE defaults can decline a press even when they are on top; the ordered search
    // then decides. The other panels named here use up the press whatever it hits, so true is
    // returned for them.
    if (top == RollPanel::setPitch)
        roll.settingsPanels->pressSetPitchPanel (inPanel (RollPanel::setPitch, e).position);
    else if (top == RollPanel::stretch)
        pressStretchPanel (at);
    else if (top == RollPanel::playbackSettings)
        pressPlaybackSettingsPanel (at);
    else if (top == RollPanel::tuningSnap)
        roll.settingsPanels->pressTuningSnapPanel (at);
    else if (! (top == RollPanel::recording && roll.recordingPanels->pressRecordingPanel (inPanel (RollPanel::recording, e)))
             && ! (top == RollPanel::mpeDefaults && roll.recordingPanels->pressMpeDefaultsPanel (inPanel (RollPanel::mpeDefaults, e))))
        return pressSettingsPanelsInOrder (e);
    return true;
}

// Used when the topmost panel did not settle the press. An open panel is asked even if the press
// lies outside it, which is how a press elsewhere closes it. Since the first open panel ends the
// chain, the order of the branches matters.
bool RollMouseHandlers::pressSettingsPanelsInOrder (const juce::MouseEvent& e)
{
    const auto at = e.position;
    if (roll.panelFlags.setPitchPanelOpen)
        roll.settingsPanels->pressSetPitchPanel (inPanel (RollPanel::setPitch, e).position);
    else if (roll.panelFlags.stretchPanelOpen)
        pressStretchPanel (at);
    else if (roll.panelFlags.playbackSettingsPanelOpen)
        pressPlaybackSettingsPanel (at);
    else if (roll.panelFlags.tuningSnapPanelOpen)
        roll.settingsPanels->pressTuningSnapPanel (at);
    else if (roll.recordingPanels->pressMpeDefaultsPanel (inPanel (RollPanel::mpeDefaults, e))
             || roll.recordingPanels->pressRecordingPanel (inPanel (RollPanel::recording, e)))
        return true;
    else if (roll.panelFlags.preferencesOpen)
        roll.settingsPanels->pressPreferencesPanel (at);
    else if (roll.panelFlags.cameraPanelOpen)
        roll.settingsPanels->pressCameraPanel (inPanel (RollPanel::camera, e).position);
    else
        return false;

    return true;
}

void RollMouseHandlers::pressStretchPanel (juce::Point<float> at)
{
    // Button 0 and a press that closes the panel, reported as -1, both arrive as 0; other buttons
    // keep their index.
    roll.settingsPanels->pressButtonPanel (roll.settingsPanels->layoutStretchPanel(), at, [this] (int button) { RollPanelCommands { roll }.applyStretchPanel (button < 0 ? 0 : button); });
}

void RollMouseHandlers::pressPlaybackSettingsPanel (juce::Point<float> at)
{
    // The same mapping as for the Stretch panel: -1 becomes 0.
    roll.settingsPanels->pressButtonPanel (roll.settingsPanels->layoutPlaybackSettingsPanel(), at, [this] (int button) { RollPanelCommands { roll }.applyPlaybackSettings (button < 0 ? 0 : button); });
}

//==================================================================================================
bool RollSettingsPanels::pressHelpPanel (juce::Point<float> at)
{
    const auto l = layoutHelpPanel();
    // Only presses on the card are used. Within it every press returns true, even between the
    // controls, so it does not reach what lies below.
    if (! l.panel.contains (at))
        return false;

    if (l.close.contains (at))
        roll.panelFlags.helpPanelOpen = false;
    else if (const int tab = PanelLayout::indexContaining (l.tabs, at); tab >= 0)
        helpTabIndex = tab;
    else if (l.startup.contains (at))
        UserSettings::instance().setShowQuickStartOnOpen (! UserSettings::instance().getShowQuickStartOnOpen());
    else if (l.themePair.contains (at))
    {
        // The pair offers the other brightness: a dark background switches to the light palette.
        const int palette = currentThemeBackground().getBrightness() < 0.5f ? 1 : 0;
        // The palette is copied to the custom theme before it is made current. For a dark
        // background of brightness 0.2 the palette is 1, and for 0.8 it is 0.
        ThemeManager::instance().copyThemeToCustom (palette);
        ThemeManager::instance().setCurrentTheme (palette);
        roll.repaint();
        // The theme colours more than the roll, so the whole window is repainted as well.
        if (auto* top = roll.getTopLevelComponent())
            top->repaint();
        return true;
    }
    else if (l.rendererLink.contains (at))
        helpRendererRowOpen = ! helpRendererRowOpen;
    else if (l.rendererRow.contains (at))
        switchRenderer();
    else if (const int i = PanelLayout::indexContaining (l.scales, at); i >= 0)
        RollMouseHandlers { roll }.applyUiScale (kUiScaleChoices[i]);
    else
        return true;

    roll.repaint();
    return true;
}

// Reports the pressed button's index to act, or -1 for the close box and for a press outside the
// panel. A press on a blank part of the panel calls nothing, so the panel stays as it is.
void RollSettingsPanels::pressButtonPanel (const RollSettingsPanels::ButtonPanelLayout& layout, juce::Point<float> at, const std::function<void (int)>& act)
{
    if (! layout.panel.contains (at) || layout.close.contains (at))
        act (-1);
    else if (const int i = PanelLayout::indexContaining (layout.buttons, at); i >= 0)
        act (i);
}

// Works through the panel from the outside in: closing, the scroll bar, then the rows. Rows go
// through the viewport test, while the close box and scroll bar do not.
void RollSettingsPanels::pressPreferencesPanel (juce::Point<float> at)
{
    // Not const, because a jump of the scroll bar below needs the layout again.
    auto l = layoutPreferencesPanel();
    auto& settings = UserSettings::instance();

    if (! l.cardBounds.contains (at) || l.closeBox.contains (at))
    {
        roll.panelFlags.preferencesOpen = false;
        // The next opening starts at the top of the rows.
        prefsScroll = 0.0f;
        roll.repaint();
        return;
    }

    if (l.maxScroll > 0.0f && l.scrollTrack.contains (at))
    {
        if (! l.scrollThumb.contains (at))
        {
            const float travel = std::max (1.0f, l.scrollTrack.getHeight() - l.scrollThumb.getHeight());
            // A press beside the thumb centres it on the pointer. With a track at y 100 and 300
            // high, a thumb of 60 and a maxScroll of 400, a press at 250 gives (250 - 30 - 100) /
            // 240 = 0.5, so the scroll is 200.
            prefsScroll = juce::jlimit (0.0f, l.maxScroll,
                                        (at.y - l.scrollThumb.getHeight() / 2.0f - l.scrollTrack.getY()) / travel * l.maxScroll);
            // The thumb has moved, and the grab offset below must be measured from its new place,
            // or the first drag would make it jump.
            l = layoutPreferencesPanel();
        }
        // Distance from the thumb's top to the pointer. dragSettingsPanel subtracts it on each
        // move, so the thumb keeps its place under the pointer.
        scrollGrabOffset = juce::jlimit (0.0f, l.scrollThumb.getHeight(), at.y - l.scrollThumb.getY());
        scrollDragging = true;
        roll.repaint();
        return;
    }

    const PanelHitTest row { at, l.viewportBounds };
    // Gives the index of the first visible rectangle under the press, or -1.
    const auto rowIn = [&row] (const auto& rects)
    {
        for (size_t i = 0; i < rects.size(); ++i)
            if (row (rects[i]))
                return static_cast<int> (i);
        return -1;
    };

    if (row (l.contextMenuRow))
        settings.setRightClickMode (0);
    else if (row (l.quickDeleteRow))
        settings.setRightClickMode (1);
    else if (const int scale = rowIn (l.uiScaleButtons); scale >= 0)
    {
        RollMouseHandlers { roll }.applyUiScale (l.uiScalePresets[static_cast<size_t> (scale)]);
        return;
    }
    else if (row (l.trackpadSliderHit))
    {
        // The value is set at the press, so a click without a drag works too. The flag lets
        // dragSettingsPanel continue and makes releaseSettingsPanel save.
        trackpadSpeedDragging = true;
        settings.setTrackpadScrollSpeed (trackpadSpeedAt (l.trackpadTrack, at.x));
    }
    else if (row (l.autoExpandRow))
    {
        settings.setAutoExpandTimeline (! settings.getAutoExpandTimeline());
        // Read after the switch, so this runs when the option has just been turned off. The
        // timeline, shown and stored, then goes back to its minimum length.
        if (! settings.getAutoExpandTimeline())
            roll.viewModel.timelineBeats = roll.viewModel.storedTimelineBeats = PianoRollView::kMinTimelineBeats;
    }
    else if (row (l.hideGhostsRow))
        settings.setHideGhostsDuringPlayback (! settings.getHideGhostsDuringPlayback());
    else if (row (l.viewBeforeBarOneRow))
    {
        settings.setViewBeforeBarOne (! settings.viewBeforeBarOne);
        // With the option off, the view may not start before beat 0: a scroll of -4 becomes 0, and
        // one of 12 stays.
        if (! settings.viewBeforeBarOne)
            roll.viewModel.scrollBeat = std::max (0.0f, roll.viewModel.scrollBeat);
    }
    else if (row (l.privacyLink))
    {
        openUrlInBrowser (kPrivacyPage);
        return;
    }
    else if (row (l.usageRow))
        settings.setUsageTelemetryEnabled (! settings.getUsageTelemetryEnabled());
    else if (row (l.fullscreenRow))
    {
        if (roll.onToggleFullscreen)
            roll.onToggleFullscreen();
    }
    else if (row (l.gdiRow))
        switchRenderer();
    else if (const int source = rowIn (l.assignWidthButtons); source >= 0)
        settings.setAssignWidthSource (source);
    else
        return;

    roll.repaint();
}

// Expects the position in the panel's own coordinates; the callers convert it first. A press
// outside the panel closes it.
void RollSettingsPanels::pressCameraPanel (juce::Point<float> at)
{
    const auto l = layoutCameraPanel();
    auto& settings = UserSettings::instance();

    if (! l.panel.contains (at) || l.close.contains (at))
        roll.panelFlags.cameraPanelOpen = false;
    else if (l.cameraFollowRowBounds.contains (at))
        settings.setCameraRightClickFollow (! settings.getCameraRightClickFollow());
    else if (l.cameraSmoothingSliderBounds.contains (at))
    {
        // As with the trackpad slider, the press sets the value at once and the flag hands further
        // moves to dragSettingsPanel.
        cameraSmoothingDragging = true;
        settings.setCameraFollowSmoothing (cameraSliderValue (l.cameraSmoothingSliderBounds, at.x));
    }
    else if (l.cameraShakeSliderBounds.contains (at))
    {
        cameraShakeDragging = true;
        settings.setCameraShakeAmount (cameraSliderValue (l.cameraShakeSliderBounds, at.x));
    }
    else
        return;

    roll.repaint();
}

//==================================================================================================
void RollSettingsPanels::switchRenderer()
{
    auto& settings = UserSettings::instance();
    const bool old = settings.getUseSoftwareRenderer();
    settings.setUseSoftwareRenderer (! old);

    // Where the window has a single engine (Linux), only the setting changes.
    const int engine = old ? 1 : 0;
    // The window may have no peer, or fewer engines than the wanted index. With one engine, index
    // 1 is skipped and the setting alone has changed.
    if (auto* top = roll.getTopLevelComponent())
        if (auto* peer = top->getPeer(); peer != nullptr && engine < peer->getAvailableRenderingEngines().size())
            peer->setCurrentRenderingEngine (engine);
}

// Stores the new scale, adjusts the header and window limits, then resizes the editor in
// proportion. The old percentage is read before it is overwritten, because the resize needs the
// ratio of the two.
void RollMouseHandlers::applyUiScale (int percent)
{
    auto& settings = UserSettings::instance();
    const int n = juce::jlimit (kMinUiScale, kMaxUiScale, percent);
    const int old = settings.getUiScalePercent();
    // An unchanged scale stops here, so pressing the current choice again does not resize
    // anything.
    if (n == old)
        return;

    settings.setUiScale (n);
    RollLayoutUpdates { roll }.updateHeaderLayout();
    const float s = static_cast<float> (n) / 100.0f;

    // The cast gives null when the top-level component is not a JUCE resizable window, and the
    // limits are then left alone.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (roll.getTopLevelComponent()))
    {
        const int minW = static_cast<int> (kMinWindowWidth * s), minH = static_cast<int> (kMinWindowHeight * s);
        // The upper limit grows only once the scaled size passes the fixed one: 150 percent gives
        // 1800, so 2000 stays, while 200 percent gives 2400.
        const int maxW = std::max (kMaxEditorWidth, static_cast<int> (1200.0f * s));
        const int maxH = std::max (kMaxEditorHeight, static_cast<int> (800.0f * s));

        // The limits change without resizing the window: the resize below scales the size the
        // window had, not one the new minimum has already pushed up (which would grow it twice).
        if (auto* limits = window->getConstrainer())
            limits->setSizeLimits (minW, minH, maxW, maxH);
        else
            window->setResizeLimits (minW, minH, maxW, maxH);
    }

    auto* editor = roll.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return;

    // The shell's full-screen view covers the display by its bounds, not through the window's own
    // full-screen mode, so it is asked too: the display keeps its size either way.
    const bool fullScreen = (roll.isFullscreenActive && roll.isFullscreenActive()) || isTopLevelWindowFullScreen (editor);
    // The rescale callback stands first, so it is called in full screen too. If it returns true,
    // the size has been dealt with and the editor is not resized here.
    if (! (roll.onUiScaleRescale && roll.onUiScaleRescale()) && ! fullScreen)
    {
        // Multiplying before dividing keeps the ratio in whole numbers: a width of 1000 going from
        // 100 to 150 percent gives 1000 * 150 / 100 = 1500, whereas 150 / 100 alone would be cut
        // to 1.
        const int w = juce::jlimit (static_cast<int> (kMinWindowWidth * s), kMaxEditorWidth, editor->getWidth() * n / old);
        const int h = juce::jlimit (static_cast<int> (kMinWindowHeight * s), kMaxEditorHeight, editor->getHeight() * n / old);
        editor->setSize (w, h);
    }

    // Called directly because setSize may have been skipped or may have left the size unchanged,
    // and the children still need laying out at the new scale.
    editor->resized();
    editor->repaint();
}
