// Menus, overlays and expression editor: the editor's geometry under the grid (bar, header strip,
// body), its value mapping and the layout of the bar's controls that the painter and the press share.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHeaderHeight = 18.0f;
constexpr float kShownRange = 1.1f, kShownFloor = 0.1f;

constexpr float kTitleGap = 4.0f, kTabsLead = 51.0f, kTabWidth = 86.0f, kTabPitch = 90.0f;
constexpr float kTabHeight = 26.0f, kTabMargin = 6.0f;
constexpr float kLaneTabWidth = 70.0f, kLaneTabGap = 4.0f, kAddLaneWidth = 24.0f;
constexpr float kButtonHeight = 20.0f, kButtonMargin = 10.0f;
constexpr float kStrikeGap = 12.0f, kStrikeWidth = 52.0f, kReleaseWidth = 66.0f, kPairGap = 4.0f;
constexpr float kRightButtonWidth = 44.0f, kRightInset = 8.0f, kRightGap = 6.0f;
constexpr float kSimplifyWidth = 40.0f, kSimplifyGap = 4.0f;
constexpr float kHandleInset = 8.0f, kHandleWidth = 110.0f;

constexpr float kNoteStartReach = 10.0f;
constexpr float kBarReachX = 12.0f, kBarReachY = 16.0f;

float uiScale() { return UserSettings::getUiScaleFactor (UserSettings::instance()); }
} // namespace

juce::Rectangle<float> PianoRollEditor::getExpressionPanelHeaderBounds() const noexcept
{
    const float top = (float) getGridArea().getBottom() + expressionStripHeight;
    return { (float) keyColumnWidth, top, (float) (getWidth() - keyColumnWidth), kHeaderHeight };
}

juce::Rectangle<float> PianoRollEditor::getExpressionPanelBounds() const noexcept
{
    const auto header = getExpressionPanelHeaderBounds();
    return { header.getX(), header.getBottom(), header.getWidth(), std::max (0.0f, (float) getHeight() - header.getBottom()) };
}

float PianoRollEditor::expressionValueToY (double value, juce::Rectangle<float> body) const noexcept
{
    const float shown = std::clamp ((float) (value + kShownFloor) / kShownRange, 0.0f, 1.0f);
    return body.getBottom() - shown * body.getHeight();
}

double PianoRollEditor::yToExpressionValue (float y, juce::Rectangle<float> body) const noexcept
{
    if (body.getHeight() <= 0.0f)
        return 0.0;
    return std::clamp ((double) ((body.getBottom() - y) / body.getHeight() * kShownRange - kShownFloor), 0.0, 1.0);
}

float PianoRollEditor::expressionValueToHeight (double offset, juce::Rectangle<float> body) const noexcept
{
    return body.getHeight() * (float) offset / kShownRange;
}

int PianoRollEditor::yToVelocity (float y, juce::Rectangle<float> body) noexcept
{
    if (body.getHeight() <= 0.0f)
        return 1;
    return std::clamp ((int) std::lround ((body.getBottom() - y) / body.getHeight() * 126.0f + 1.0f), 1, 127);
}

int PianoRollEditor::findNoteStartNearX (float x) const
{
    const bool onlySelected = ! selectedNoteIds.empty();
    int best = -1;
    float bestDistance = kNoteStartReach;
    for (const auto& note : localNotes)
    {
        if (onlySelected && selectedNoteIds.count (note.id) == 0)
            continue;
        const float d = std::abs (beatToX (note.startBeat) - x);
        if (d <= bestDistance)
        {
            best = note.id;
            bestDistance = d;
        }
    }
    return best;
}

int PianoRollEditor::findVelocityBarAt (float x, float y) const
{
    const auto body = getExpressionPanelBounds();
    for (const auto& note : localNotes)
    {
        if (note.ghosted || (note.id != primaryNoteId && selectedNoteIds.count (note.id) == 0))
            continue;
        const int velocity = velocityTarget == 1 ? note.releaseVelocity : note.velocity;
        const float top = body.getBottom() - (float) (velocity - 1) / 126.0f * body.getHeight();
        if (std::abs (beatToX (note.startBeat) - x) <= kBarReachX && std::abs (top - y) <= kBarReachY)
            return note.id;
    }
    return -1;
}

ExpressionBarLayout PianoRollEditor::layoutExpressionBar() const
{
    const float s = uiScale();
    const float barTop = (float) getGridArea().getBottom();
    const float h = expressionStripHeight;
    const float title = makeDisplayFontSemiBold (12.5f).getStringWidthFloat ("EXPRESSION");

    ExpressionBarLayout layout;
    const float th = std::min (kTabHeight * s, h - kTabMargin * s);
    const float ty = barTop + (h - th) / 2.0f;
    for (int i = 0; i < ExpressionBarLayout::numTabs; ++i)
        layout.tabs[(size_t) i] = { title + kTitleGap + kTabsLead * s + (float) i * kTabPitch * s, ty, kTabWidth * s, th };

    const float bh = std::min (kButtonHeight * s, h - kButtonMargin * s);
    const float by = barTop + (h - bh) / 2.0f;
    if (expressionTab == 0)
    {
        layout.strike = { addLaneButtonBounds.getRight() + kStrikeGap * s, by, kStrikeWidth * s, bh };
        layout.release = { layout.strike.getRight() + kPairGap * s, by, kReleaseWidth * s, bh };
    }

    const float w = kRightButtonWidth * s;
    const juce::Rectangle<float> rightmost ((float) getWidth() - kRightInset * s - w, by, w, bh);
    if (expressionTab == 0)
    {
        layout.record = rightmost;
        return layout;
    }
    layout.snap = rightmost;
    float left = rightmost.getX();
    if (expressionTab == 4)
    {
        layout.lock = rightmost.withX (left - kRightGap * s - w);
        left = layout.lock.getX();
    }
    layout.record = rightmost.withX (left - kRightGap * s - w);
    layout.simplify = { layout.record.getX() - kSimplifyGap * s - kSimplifyWidth * s, by, kSimplifyWidth * s, bh };
    return layout;
}

void PianoRollEditor::storeExpressionBarBounds()
{
    const float s = uiScale();
    const float barTop = (float) getGridArea().getBottom();
    const float h = expressionStripHeight;
    const float bh = std::min (kButtonHeight * s, h - kButtonMargin * s);
    const float by = barTop + (h - bh) / 2.0f;

    laneTabBounds.clear();
    addLaneButtonBounds = {};
    expressionOpenHandleBounds = {};
    if (! expressionEditorOpen)
    {
        expressionOpenHandleBounds = { kHandleInset * s, by, kHandleWidth * s, bh };
        expressionHandleRight = expressionOpenHandleBounds.getRight();
        return;
    }
    const auto layout = layoutExpressionBar();
    // Open, the title left of the tabs is the handle that closes the editor.
    expressionOpenHandleBounds = { 0.0f, barTop, layout.tabs[0].getX(), h };
    float x = layout.tabs.back().getRight() + kLaneTabGap * s;
    for (size_t i = 0; i < localLanes.size(); ++i)
    {
        laneTabBounds.push_back ({ x, layout.tabs[0].getY(), kLaneTabWidth * s, layout.tabs[0].getHeight() });
        x += (kLaneTabWidth + kLaneTabGap) * s;
    }
    addLaneButtonBounds = { x, by, kAddLaneWidth * s, bh };
    expressionHandleRight = addLaneButtonBounds.getRight();
}

void PianoRollEditor::toggleExpressionPanel()
{
    expressionEditorOpen = ! expressionEditorOpen;
    // No slide animation yet: the editor takes its full height at once.
    expressionSlide = expressionEditorOpen ? 1.0f : 0.0f;
    repaint();
}

// The lane's own menu is not built yet: its presses already arrive here.
void PianoRollEditor::showCCLaneMenu (int, juce::Point<int>) {}
