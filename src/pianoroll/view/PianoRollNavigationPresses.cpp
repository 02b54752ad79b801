// Menus, overlays and expression editor: the navigation view's mouse handling, docked strip and
// floating panel: hover cursors, jumps, dragging the viewport or its edges (scroll and zoom),
// moving, resizing, docking and undocking the panel. Presses use the rectangles its painters stored.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/view/RollViewSteps.h"
#include "settings/UserSettings.h"
#include "pianoroll/paint/RollNavigationView.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// Turns mouse input on the navigation view into scrolling, zooming and panel changes, for both the
// docked strip and the floating panel. A press picks at most one gesture by setting its flag and
// remembers the pointer, scroll or panel position at that moment; drags compute from those
// remembered values where needed, and the end of the gesture clears the flags. Hit tests rely on
// rectangles stored beforehand. While the view follows a running playhead, jumps and viewport
// drags have no effect, but the input is still consumed.
constexpr float kViewportMargin = 5.0f, kStripEdgeReach = 4.0f, kResizeCorner = 15.0f;
constexpr float kTitleHeight = 22.0f, kScrollButtonWidth = 18.0f, kUndockInset = 8.0f;
constexpr float kMinPanelWidth = 200.0f, kMaxPanelWidth = 800.0f, kMinPanelHeight = 120.0f, kMaxPanelHeight = 500.0f;
constexpr double kMinSpanBeats = 2.0;
// Vertical zoom 1 shows 128 rows, so visible rows are 128 divided by the zoom: 16 at zoom 8 and
// 256 at zoom 0.5.
constexpr float kMinRows = 4.0f, kMaxRows = 128.0f, kMinVerticalZoom = 0.5f, kMaxVerticalZoom = 8.0f;
constexpr float kScrollButtonBeats = 4.0f;
// Numbering starts at 1 because viewportEdgeAt returns 0 for the inside. The order matters too:
// navigationMouseDrag treats every value from edgeTop up as one that changes the vertical zoom.
enum Edge { edgeLeft = 1, edgeRight, edgeTop, edgeBottom, edgeTopLeft, edgeTopRight, edgeBottomLeft, edgeBottomRight };

float uiScale() { return UserSettings::getUiScaleFactor (UserSettings::instance()); }

/** Which edge or corner of the viewport the point is on (5 px margins), or 0 inside, -1 outside. */
int viewportEdgeAt (juce::Rectangle<float> viewport, juce::Point<float> at)
{
    // The viewport is widened by the margin first, so an edge can be grabbed from just outside it.
    if (viewport.isEmpty() || ! viewport.expanded (kViewportMargin).contains (at))
        return -1;
    const bool left = std::abs (at.x - viewport.getX()) <= kViewportMargin;
    const bool right = std::abs (at.x - viewport.getRight()) <= kViewportMargin;
    const bool top = std::abs (at.y - viewport.getY()) <= kViewportMargin;
    const bool bottom = std::abs (at.y - viewport.getBottom()) <= kViewportMargin;
    // Corners come before single edges, otherwise a corner would be reported as a plain side. On a
    // very narrow viewport both sides can match, and left and top win.
    if (top && left) return edgeTopLeft;
    if (top && right) return edgeTopRight;
    if (bottom && left) return edgeBottomLeft;
    if (bottom && right) return edgeBottomRight;
    if (left) return edgeLeft;
    if (right) return edgeRight;
    if (top) return edgeTop;
    if (bottom) return edgeBottom;
    return 0;
}
} // namespace

bool RollMouseHandlers::handleNavigationPanelPress (const juce::MouseEvent& event) { return roll.navigation->navigationMouseDown (event); }

void RollViewSteps::showTriggerCueMenu() { RollPanelCommands { roll }.toggleTriggerDialog(); }

// Needs both a follow mode and running playback; a stopped transport leaves navigation free.
bool RollNavigationView::isFollowingPlayhead() const
{
    return roll.playbackState.followMode != followOff && roll.isPlaying.load (std::memory_order_acquire);
}

// Finds the lowest and highest keys to show, from the notes that are not ghosted, with five keys
// of padding. The argument selects the caller's variant: 2 ignores pitch curves, and 1 falls back
// to the visible rows when there are no notes.
std::pair<int, int> RollNavigationView::navigationKeyRange (int use) const
{
    // Starting values outside the key range: high stays at -1 when no note contributes, which is
    // how the empty case is recognised below.
    int low = 128, high = -1;
    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted)
            continue;
        // Both start at 0, so the note's own key is always included even if its curve lies wholly
        // above or below it.
        double below = 0.0, above = 0.0;
        if (use != 2)
        {
            for (const auto& p : note.pitchPoints)
            {
                below = std::min (below, p.value);
                above = std::max (above, p.value);
            }
            for (const auto& span : note.lfoSpans)
                for (const auto& p : span.renderedPoints)
                {
                    below = std::min (below, p.value);
                    above = std::max (above, p.value);
                }
        }
        // Rounds outwards to whole keys: note 60 with a curve from -1.5 to 2.2 covers keys 58 to
        // 63.
        low = std::min (low, note.noteNumber + (int) std::floor (below));
        high = std::max (high, note.noteNumber + (int) std::ceil (above));
    }
    if (high < 0)
    {
        if (use != 1)
            return { 0, 127 };
        const float rows = kMaxRows / roll.viewModel.verticalZoom;
        // The visible keys plus about two more on each side. At vertical zoom 2 and scrollKey 40
        // there are 64 rows, giving keys 21 to 89.
        return { std::max (0, 125 - (int) (rows + roll.viewModel.scrollKey)), std::min (127, 129 - (int) roll.viewModel.scrollKey) };
    }
    // Notes from 60 to 72 give 55 to 77; a low key of 5 or less gives 0.
    if (use == 2)
        return { low - 5 < 1 ? 0 : low - 5, std::min (high + 5, 127) };
    // Curves can carry every note past the end of the keyboard, which would leave an inverted
    // range; the full keyboard is used in that case.
    if (std::min (high, 127) < std::max (low, 0))
        return { 0, 127 };
    return { low < 6 ? 0 : low - 5, std::min (std::min (high, 127) + 5, 127) };
}

// Centres the view on a point given as fractions of the overview. The vertical fraction counts
// upwards from lo, and leaving it out keeps the vertical scroll as it is.
void RollNavigationView::navigationJump (float fx, std::optional<float> fy, int lo, int hi)
{
    const float timeline = (float) roll.viewModel.timelineBeats, visibleBeats = timeline / roll.viewModel.horizontalZoom;
    // With 64 beats at zoom 4, 16 beats are visible, so a jump to 0.5 starts the view at beat 24.
    roll.viewModel.scrollBeat = RollCoordinateSteps { roll }.clampScrollBeat (fx * timeline - visibleBeats / 2.0f, std::max (0.0f, timeline - visibleBeats));
    if (fy.has_value())
    {
        const float rows = kMaxRows / roll.viewModel.verticalZoom;
        // The view may scroll past either end of the keyboard by a quarter of the visible rows.
        float low = -rows / 4.0f, high = kMaxRows - rows + rows / 4.0f;
        // Above 256 visible rows the limits cross, and std::clamp needs them in order, so both
        // become their midpoint.
        if (low > high)
            low = high = (low + high) / 2.0f;
        // scrollKey counts rows down from key 127, hence the subtraction. Over keys 0 to 127 at
        // zoom 4, a fraction of 0.5 gives 127 - 64 - 16 = 47.
        roll.viewModel.scrollKey = std::clamp (127.0f - (*fy * (float) (hi - lo + 1) + (float) lo) - rows / 2.0f, low, high);
    }
    roll.repaint();
}

//==================================================================================================
bool RollNavigationView::navigationMouseMove (const juce::MouseEvent& e)
{
    const auto at = e.position;
    int hover = 0;
    bool handled = false;
    const auto setCursor = [this] (juce::MouseCursor::StandardCursorType type)
    {
        // The cursor is set only when it differs from the current one, as this runs on each mouse
        // move.
        if (roll.getMouseCursor() != juce::MouseCursor (type))
            roll.setMouseCursor (type);
    };

    if (roll.viewModel.navigationShown && roll.viewModel.navigationFloating && navigationPanelBounds.contains (at))
    {
        handled = true;
        if (navigationPanelOverviewBounds.contains (at))
        {
            switch (viewportEdgeAt (navigationViewBoxBounds, at))
            {
                case edgeTopLeft: case edgeBottomRight: setCursor (juce::MouseCursor::TopLeftCornerResizeCursor); break;
                case edgeTopRight: case edgeBottomLeft: setCursor (juce::MouseCursor::TopRightCornerResizeCursor); break;
                case edgeLeft: case edgeRight: setCursor (juce::MouseCursor::LeftRightResizeCursor); break;
                case edgeTop: case edgeBottom: setCursor (juce::MouseCursor::UpDownResizeCursor); break;
                case 0: setCursor (juce::MouseCursor::DraggingHandCursor); break;
                default: setCursor (juce::MouseCursor::PointingHandCursor); break;
            }
        }
        // Checked after the overview, so the resize cursor wins where the two areas overlap.
        if (at.x >= navigationPanelBounds.getRight() - kResizeCorner && at.y >= navigationPanelBounds.getBottom() - kResizeCorner)
            setCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    }
    else if (roll.viewModel.navigationShown && ! roll.viewModel.navigationFloating && ! navigationStripBounds.isEmpty()
             && at.y >= navigationStripBounds.getY() && at.y < navigationStripBounds.getBottom())
    {
        handled = true;
        // -1 stands for the left scroll button, 1 for the right one and 0 for neither.
        hover = navigationScrollLeftBounds.contains (at) ? -1 : navigationScrollRightBounds.contains (at) ? 1 : 0;
        const auto& viewport = navigationViewBoxBounds;
        if (! viewport.isEmpty() && viewport.contains (at))
            setCursor (std::abs (at.x - viewport.getX()) <= kStripEdgeReach || std::abs (at.x - viewport.getRight()) <= kStripEdgeReach
                           ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::DraggingHandCursor);
        else if (navigationGripBounds.contains (at)
                 || (at.x >= navigationScrollLeftBounds.getRight() && at.x < navigationScrollRightBounds.getX()))
            setCursor (juce::MouseCursor::PointingHandCursor);
    }
    else if (at.y >= (float) (roll.viewModel.headerHeight - roll.viewModel.rulerHeight) && at.y < (float) roll.viewModel.headerHeight && at.x > (float) roll.viewModel.keyColumnWidth)
    {
        // Over the ruler, right of the key column, the move also counts as handled.
        handled = true;
        setCursor (juce::MouseCursor::PointingHandCursor);
    }

    // hover starts at 0 on each move, so leaving a scroll button by any route clears its
    // highlight, and a repaint happens only on a change.
    if (hover != navHoverButton)
    {
        navHoverButton = hover;
        roll.repaint();
    }
    return handled;
}

// The order of the tests decides what an overlapping press does. For the floating panel it is dock
// button, viewport, overview, title bar, then resize corner. Returns true when the press was used.
bool RollNavigationView::navigationMouseDown (const juce::MouseEvent& e)
{
    const auto at = e.position;
    if (! roll.viewModel.navigationShown)
        return false;

    if (roll.viewModel.navigationFloating)
    {
        if (! navigationPanelBounds.contains (at))
            return false;
        if (navigationDockButtonBounds.contains (at))
        {
            roll.viewModel.navigationFloating = false;
            // Docking changes what the header has to hold, so its layout is updated before the
            // repaint.
            RollLayoutUpdates { roll }.updateHeaderLayout();
            roll.repaint();
            return true;
        }
        if (const int edge = viewportEdgeAt (navigationViewBoxBounds, at); edge >= 0)
        {
            // The drag works from these starting values and not from the previous mouse position,
            // so rounding and clamping do not build up along the way.
            navPressPoint = at;
            navPressScrollBeat = roll.viewModel.scrollBeat;
            navPressScrollKey = roll.viewModel.scrollKey;
            if (edge == 0)
                navDraggingViewport = true;
            else
            {
                navDraggingEdge = true;
                navEdge = edge;
            }
            return true;
        }
        const auto& area = navigationPanelOverviewBounds;
        if (area.contains (at))
        {
            if (! isFollowingPlayhead())
            {
                const auto [lo, hi] = navigationKeyRange (0);
                // Screen y grows downwards while the jump's vertical fraction grows upwards, hence
                // the 1 minus.
                navigationJump ((at.x - area.getX()) / area.getWidth(), 1.0f - (at.y - area.getY()) / area.getHeight(), lo, hi);
            }
            return true;
        }
        const auto panel = navigationPanelBounds;
        if (at.x >= panel.getX() && at.x <= panel.getRight() && at.y >= panel.getY() && at.y <= panel.getY() + kTitleHeight * uiScale())
        {
            navMovingPanel = true;
            // Keeps the point that was grabbed under the pointer, so the panel does not jump to it
            // when the move begins.
            navPressOffset = at - panel.getPosition();
            return true;
        }
        if (at.x >= panel.getRight() - kResizeCorner && at.y >= panel.getBottom() - kResizeCorner)
        {
            navResizingPanel = true;
            navPressPoint = at;
            navPressPanelBounds = panel;
        }
        // Any other press inside the panel is swallowed, so it does not act on the grid
        // underneath.
        return true;
    }

    const auto& strip = navigationStripBounds;
    if (strip.isEmpty() || at.y < strip.getY() || at.y >= strip.getBottom())
        return false;
    if (navigationGripBounds.contains (at))
    {
        roll.viewModel.navigationFloating = true;
        RollLayoutUpdates { roll }.updateHeaderLayout();
        // Read after the layout update, so the panel is placed against the grid as it is once the
        // strip has left the header.
        const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();
        navigationPanelBounds.setPosition (grid.getRight() - navigationPanelBounds.getWidth() - kUndockInset, grid.getY() + kUndockInset);
        roll.repaint();
        return true;
    }
    if (navigationScrollLeftBounds.contains (at) || navigationScrollRightBounds.contains (at))
    {
        // The buttons scroll by a fixed four beats, whatever the zoom.
        RollPaintCommands { roll }.scrollByBeats (navigationScrollLeftBounds.contains (at) ? -kScrollButtonBeats : kScrollButtonBeats);
        return true;
    }
    const auto& viewport = navigationViewBoxBounds;
    if (! viewport.isEmpty() && viewport.contains (at))
    {
        navPressPoint = at;
        navPressScrollBeat = roll.viewModel.scrollBeat;
        navPressScrollKey = roll.viewModel.scrollKey;
        // The strip offers only the left and right edges, since it changes time and not pitch. On
        // a viewport too narrow to tell them apart, the left edge wins.
        if (std::abs (at.x - viewport.getX()) <= kStripEdgeReach || std::abs (at.x - viewport.getRight()) <= kStripEdgeReach)
        {
            navDraggingEdge = true;
            navEdge = std::abs (at.x - viewport.getX()) <= kStripEdgeReach ? edgeLeft : edgeRight;
        }
        else
        {
            navDraggingViewport = true;
        }
        return true;
    }
    if (strip.contains (at))
    {
        if (! isFollowingPlayhead())
            navigationJump (std::clamp ((at.x - (strip.getX() + kScrollButtonWidth)) / (strip.getWidth() - 2.0f * kScrollButtonWidth), 0.0f, 1.0f),
                            std::nullopt, 0, 127);
        return true;
    }
    return false;
}

// Acts on the first gesture flag found set and returns false if none is, leaving the drag to
// others.
bool RollNavigationView::navigationMouseDrag (const juce::MouseEvent& e)
{
    const auto at = e.position;
    const auto area = roll.viewModel.navigationFloating ? navigationPanelOverviewBounds : navigationStripBounds;
    const float timeline = (float) roll.viewModel.timelineBeats;

    // Following can begin in the middle of a drag; the scroll gesture is then dropped for good,
    // while moving or resizing the panel carries on.
    if ((navDraggingViewport || navDraggingEdge) && isFollowingPlayhead())
    {
        navDraggingViewport = navDraggingEdge = false;
        return true;
    }

    if (navDraggingViewport)
    {
        // Converts pixels to beats by the overview's width: 100 beats over 400 pixels is 4 pixels
        // a beat, so a 40-pixel drag scrolls 10 beats.
        if (area.getWidth() > 0.0f)
            roll.viewModel.scrollBeat = RollCoordinateSteps { roll }.clampScrollBeat (navPressScrollBeat + (at.x - navPressPoint.x) / (area.getWidth() / timeline),
                                          std::max (0.0f, timeline - timeline / roll.viewModel.horizontalZoom));
        // Only the floating panel scrolls vertically, and only when its overview is tall enough
        // for the conversion to be usable.
        if (roll.viewModel.navigationFloating && area.getHeight() > 10.0f)
        {
            const auto [lo, hi] = navigationKeyRange (2);
            roll.viewModel.scrollKey = RollCoordinateSteps { roll }.clampScrollKey (navPressScrollKey + (at.y - navPressPoint.y) / (area.getHeight() / (float) (hi - lo + 1)));
        }
        roll.repaint();
        return true;
    }

    if (navDraggingEdge)
    {
        // The beat under the pointer, held within the timeline even when the pointer leaves the
        // overview.
        const float edgeBeat = std::clamp ((at.x - area.getX()) / std::max (1.0f, area.getWidth()), 0.0f, 1.0f) * timeline;
        const float ceiling = std::max (timeline, 128.0f);
        const bool left = navEdge == edgeLeft || navEdge == edgeTopLeft || navEdge == edgeBottomLeft;
        const bool right = navEdge == edgeRight || navEdge == edgeTopRight || navEdge == edgeBottomRight;
        if (left)
        {
            // The right side stays fixed. With 64 beats, zoom 4 and scroll 16 it lies at beat 32;
            // dragging the left edge to 24 leaves 8 beats and gives zoom 8.
            const float span = timeline / roll.viewModel.horizontalZoom + roll.viewModel.scrollBeat - edgeBeat;
            // A span of two beats or less is ignored, which keeps the last valid zoom and stops
            // the edges from crossing.
            if (span > kMinSpanBeats)
            {
                roll.viewModel.scrollBeat = edgeBeat;
                roll.viewModel.horizontalZoom = std::clamp (timeline / span, 1.0f, ceiling);
            }
        }
        else if (right)
        {
            // The left side stays fixed here, so only the zoom changes: from scroll 16, an edge at
            // beat 48 shows 32 of 64 beats, which is zoom 2.
            const float span = edgeBeat - roll.viewModel.scrollBeat;
            if (span > kMinSpanBeats)
                roll.viewModel.horizontalZoom = std::clamp (timeline / span, 1.0f, ceiling);
        }
        if (navEdge >= edgeTop)
        {
            const auto [lo, hi] = navigationKeyRange (1);
            // The pointer's row counted down from key 127: rows inside the overview plus those
            // above its top key. With keys 48 to 87 over 200 pixels, 50 pixels down is 10 + 40 =
            // 50.
            const float r = std::max (0.0f, (at.y - area.getY()) / (area.getHeight() / (float) (hi - lo + 1)) + (float) (127 - hi));
            const bool top = navEdge == edgeTop || navEdge == edgeTopLeft || navEdge == edgeTopRight;
            // A top edge keeps the bottom row fixed and a bottom edge keeps the top row. At zoom 4
            // and scrollKey 40 the bottom is row 72, so a top edge at row 56 leaves 16 rows, or
            // zoom 8.
            const float rows = top ? kMaxRows / roll.viewModel.verticalZoom + roll.viewModel.scrollKey - r : r - roll.viewModel.scrollKey;
            if (rows > kMinRows && rows < kMaxRows)
            {
                roll.viewModel.verticalZoom = std::clamp (kMaxRows / rows, kMinVerticalZoom, kMaxVerticalZoom);
                if (top)
                {
                    // Worked out again from the zoom after clamping, which may show more rows than
                    // were asked for.
                    const float shown = kMaxRows / roll.viewModel.verticalZoom;
                    float low = -shown / 4.0f, high = kMaxRows - shown + shown / 4.0f;
                    if (low > high)
                        low = high = (low + high) / 2.0f;
                    // Moving the top edge also moves the scroll position, since scrollKey is the
                    // first visible row.
                    roll.viewModel.scrollKey = navEdge == edgeTop ? RollCoordinateSteps { roll }.clampScrollKey (r) : std::clamp (r, low, high);
                }
            }
        }
        roll.repaint();
        return true;
    }

    if (navMovingPanel)
    {
        navigationPanelBounds.setPosition (at - navPressOffset);
        roll.repaint();
        return true;
    }
    if (navResizingPanel)
    {
        // Sized from the bounds at the press, so the top left corner stays put. A panel 300 wide
        // dragged 600 pixels further stops at 800.
        navigationPanelBounds.setSize (std::clamp (navPressPanelBounds.getWidth() + at.x - navPressPoint.x, kMinPanelWidth, kMaxPanelWidth),
                                       std::clamp (navPressPanelBounds.getHeight() + at.y - navPressPoint.y, kMinPanelHeight, kMaxPanelHeight));
        roll.repaint();
        return true;
    }
    return false;
}

// Clears every gesture flag and reports whether one was active, so the caller can tell if the
// release belonged to the navigation view. navEdge may keep its old value, as it is read only
// while an edge is dragged.
bool RollNavigationView::endNavigationGesture()
{
    const bool any = navMovingPanel || navResizingPanel || navDraggingViewport || navDraggingEdge;
    navMovingPanel = navResizingPanel = navDraggingViewport = navDraggingEdge = false;
    return any;
}
