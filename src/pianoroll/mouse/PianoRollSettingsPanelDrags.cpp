// Mouse handling: drags, releases and hover of the settings panels (Preferences' scroll bar and
// trackpad-speed slider, Camera's two sliders) and of the shortcut overlay's scroll bar. A slider
// sets its value while it moves; the settings file is written once, at the release.
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "settings/UserSettings.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <algorithm>

namespace
{
// Accepts fixed arrays, vectors and initializer lists alike. Index 0 is a hit too, hence the
// comparison with zero or more.
template <typename Rectangles>
bool anyContains (const Rectangles& rects, juce::Point<float> at)
{
    return PanelLayout::indexContaining (rects, at) >= 0;
}
} // namespace

// Turns the pointer's height into a scroll offset, keeping the point where the thumb was grabbed
// under the pointer. With a track at y 100 and 300 high, a thumb of 60, a grab offset of 20 and a
// maximum of 480, y 240 gives (240 - 20 - 100) / 240 = 0.5, so the offset is 240.
void RollSettingsPanels::dragShortcutScrollbar (float y)
{
    const auto& overlay = *roll.helpOverlay;
    const auto track = overlay.panelScrollTrack, thumb = roll.cardBounds->panelScrollThumb;
    // Without a track or anything to scroll, the offset stays as it is.
    if (track.isEmpty() || overlay.panelScrollMax <= 0.0f)
        return;

    // The thumb's top can move only by the track height less its own height. The minimum of 1
    // avoids dividing by zero when the thumb fills the track.
    const float travel = std::max (1.0f, track.getHeight() - thumb.getHeight());
    roll.helpOverlay->panelScrollOffset = juce::jlimit (0.0f, 1.0f, (y - panelScrollGrabY - track.getY()) / travel) * overlay.panelScrollMax;
}

// Returns true when a drag begun by a press is in progress and its panel is still open; otherwise
// the caller may offer the drag elsewhere. An active Preferences drag is served before a Camera
// drag.
bool RollSettingsPanels::dragSettingsPanel (const juce::MouseEvent& e)
{
    const auto at = e.position;

    if (roll.panelFlags.preferencesOpen && (scrollDragging || trackpadSpeedDragging))
    {
        const auto l = layoutPreferencesPanel();
        if (scrollDragging)
        {
            const float travel = std::max (1.0f, l.scrollTrack.getHeight() - l.scrollThumb.getHeight());
            // The clamp keeps the content between its top and its end however far the pointer
            // leaves the track. If maxScroll is 0, the result is 0.
            prefsScroll = juce::jlimit (0.0f, l.maxScroll, (at.y - scrollGrabOffset - l.scrollTrack.getY()) / travel * l.maxScroll);
        }
        else
            UserSettings::instance().setTrackpadScrollSpeed (trackpadSpeedAt (l.trackpadTrack, at.x));
        roll.repaint();
        return true;
    }

    if (roll.panelFlags.cameraPanelOpen && (cameraSmoothingDragging || cameraShakeDragging))
    {
        const auto l = layoutCameraPanel();
        // The Camera sliders are laid out in the panel's own coordinates, so the pointer must be
        // converted first. Preferences compares with the raw position.
        const auto x = RollMouseHandlers { roll }.panelFit (RollPanel::camera).toPanel (at).x;
        auto& settings = UserSettings::instance();
        if (cameraSmoothingDragging)
            settings.setCameraFollowSmoothing (cameraSliderValue (l.cameraSmoothingSliderBounds, x));
        if (cameraShakeDragging)
            settings.setCameraShakeAmount (cameraSliderValue (l.cameraShakeSliderBounds, x));
        roll.repaint();
        return true;
    }

    return false;
}

void RollSettingsPanels::releaseSettingsPanel()
{
    // Must run before the flags are cleared, since they tell whether a setting was dragged. A
    // scroll drag alone writes nothing, because the scroll position is not one of the settings.
    if (trackpadSpeedDragging || cameraSmoothingDragging || cameraShakeDragging)
        UserSettings::instance().save();

    const bool wasDragging = scrollDragging || trackpadSpeedDragging || cameraSmoothingDragging || cameraShakeDragging;
    scrollDragging = trackpadSpeedDragging = false;
    cameraSmoothingDragging = cameraShakeDragging = false;
    if (wasDragging)
        roll.repaint();
}

// Sets the cursor for the panel under the pointer and returns true if the hover was taken. Help
// takes it only over its card, while open Preferences or Camera panels take it at every position.
bool RollSettingsPanels::hoverSettingsPanel (const juce::MouseEvent& e)
{
    const auto at = e.position;
    const auto hand = [this] (bool over)
    {
        roll.setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    };

    if (roll.panelFlags.helpPanelOpen && layoutHelpPanel().panel.contains (at))
    {
        const auto l = layoutHelpPanel();
        hand (l.close.contains (at) || anyContains (l.tabs, at) || anyContains (l.scales, at) || l.startup.contains (at)
              || l.themePair.contains (at) || l.rendererLink.contains (at) || l.rendererRow.contains (at));
        return true;
    }

    if (roll.panelFlags.preferencesOpen)
    {
        const auto l = layoutPreferencesPanel();
        if (trackpadSpeedDragging)
            UserSettings::instance().setTrackpadScrollSpeed (trackpadSpeedAt (l.trackpadTrack, at.x));
        // Rows scrolled out of the viewport still have rectangles, so without this test the hand
        // would appear over the header or below the visible rows.
        const bool inView = l.viewportBounds.contains (at);
        const bool overRow = inView && (anyContains (l.uiScaleButtons, at) || anyContains (l.assignWidthButtons, at)
                                        || anyContains (std::initializer_list<juce::Rectangle<float>> {
                                               l.contextMenuRow, l.quickDeleteRow, l.trackpadSliderHit, l.autoExpandRow, l.hideGhostsRow,
                                               l.viewBeforeBarOneRow, l.privacyLink, l.usageRow, l.fullscreenRow, l.gdiRow }, at));
        // The close box and the scroll track do not scroll with the rows, so they are tested
        // without the viewport condition.
        hand (overRow || l.closeBox.contains (at) || l.scrollTrack.contains (at));
        roll.hoverHints->light (RollHoverHints::Lit::preferencesPanel, at, l.cardBounds);
        roll.repaint();   // the close box's colour follows the pointer
        return true;
    }

    // The Camera panel keeps the plain arrow over all of it.
    if (roll.panelFlags.cameraPanelOpen)
    {
        roll.setMouseCursor (juce::MouseCursor::NormalCursor);
        roll.repaint();
        return true;
    }

    return false;
}
