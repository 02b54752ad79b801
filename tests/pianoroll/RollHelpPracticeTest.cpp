// The Help card's practice mini-roll, painted with the card into an image and driven by synthesised
// presses, drags, right drags, releases and double-clicks: where the card holds it, items placed and
// snapped to eighths, moves kept to the top three rows, stretches never under an eighth, the right
// drag that erases, the point drag, the double-click point and the menu's restart that empties it.
#include "RollGestureSupport.h"

#include "pianoroll/panels/HelpPractice.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include <cmath>
#include <limits>

using namespace RollTestSupport;

namespace
{
class PracticeRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::helpOverlay;
    using PianoRollEditor::mouseDoubleClick;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::settingsPanels;
};

class HelpCardPractice : public ProcessorRollTest<PracticeRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<PracticeRoll>::SetUp();
        savedTab = RollSettingsPanels::helpTabIndex;
        RollSettingsPanels::helpTabIndex = 0;
        roll->panelFlags.helpPanelOpen = true;
        paint();
        // The card fades in over 150 ms from its first paint; the probes look at it fully shown.
        roll->helpOverlay->helpFadeStartMs -= 1000;
        paint();
        area = practice().practiceArea;
        ASSERT_FALSE (area.isEmpty());
        x0 = area.getX() + 22.0f;
        width = area.getWidth() - 22.0f;
        rowHeight = area.getHeight() / 5.0f;
    }

    void TearDown() override
    {
        RollSettingsPanels::helpTabIndex = savedTab;
        ProcessorRollTest<PracticeRoll>::TearDown();
    }

    RollSettingsPanels& practice() { return *roll->settingsPanels; }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    /** An event at a whole pixel, as the framework delivers them. */
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
    {
        at = at.roundToInt().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, clicks, false };
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = at.roundToInt().toFloat();
        roll->mouseDown (event (at, mods));
    }
    void drag (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { roll->mouseDrag (event (at, mods)); }
    void release (juce::Point<float> at) { roll->mouseUp (event (at, {})); }
    void doubleClick (juce::Point<float> at) { roll->mouseDoubleClick (event (at, juce::ModifierKeys::leftButtonModifier, 2)); }

    /** The centre of a practice row, and a point at a fraction of the practice width. */
    float rowCentre (int row) const { return area.getY() + rowHeight * (static_cast<float> (row) + 0.5f); }
    float xAt (float fraction) const { return x0 + width * fraction; }

    PracticeItem& add (int row, float start, float length, std::vector<juce::Point<float>> points = {})
    {
        practice().practiceItems.push_back ({ row, start, length, std::move (points) });
        return practice().practiceItems.back();
    }

    /** The box the layout gives an item. */
    juce::Rectangle<float> boxOf (int row, float start, float length) const
    {
        return { x0 + width * start, area.getY() + static_cast<float> (row) * rowHeight + 1.5f, width * length, rowHeight - 3.0f };
    }

    juce::Rectangle<float> area;
    float x0 = 0.0f, width = 0.0f, rowHeight = 0.0f;
    juce::Point<float> pressedAt;
    int savedTab = 0;
};
} // namespace

//==================================================================================================
TEST_F (HelpCardPractice, theCardHoldsThePracticeAreaUnderItsHintLinesAndAboveItsFooter)
{
    const auto l = practice().layoutHelpPanel();
    const int rows = (l.lines.size() + 1) / 2;
    EXPECT_EQ (area, l.practice) << "the painter stores the area it drew";
    EXPECT_TRUE (l.panel.contains (area));
    EXPECT_GE (area.getY(), l.panel.getY() + 78.0f + 30.0f * static_cast<float> (rows)) << "under the last hint row";
    EXPECT_LE (area.getBottom(), l.footerTop) << "above the footer's rule";
    EXPECT_FLOAT_EQ (l.panel.getHeight(), 124.0f + 30.0f * static_cast<float> (rows) + RollSettingsPanels::HelpPanelLayout::practiceBand);
    EXPECT_EQ (l.panel.getBottomRight(), roll->cardBounds->helpButtonBounds.getBottomRight()) << "the card keeps its corner on the \"?\" button";

    // An item shows where its box lies; the empty strip beside it does not change.
    const auto before = paint();
    add (1, 0.25f, 0.25f);
    const auto after = paint();
    const auto inside = boxOf (1, 0.25f, 0.25f).getCentre().toInt();
    const auto outside = boxOf (1, 0.75f, 0.125f).getCentre().toInt();
    EXPECT_NE (after.getPixelAt (inside.x, inside.y), before.getPixelAt (inside.x, inside.y));
    EXPECT_EQ (after.getPixelAt (outside.x, outside.y), before.getPixelAt (outside.x, outside.y));

    // Closed, the card and its practice strip are not painted and a double-click there is the roll's.
    roll->panelFlags.helpPanelOpen = false;
    const auto closed = paint();
    EXPECT_NE (closed.getPixelAt (inside.x, inside.y), after.getPixelAt (inside.x, inside.y));
    doubleClick (boxOf (1, 0.25f, 0.25f).getCentre());
    EXPECT_TRUE (practice().practiceItems.back().points.empty());
}

TEST_F (HelpCardPractice, aPressOnAnEmptySpotPlacesAnEighthThatTheSameDragMovesByEighthsWithinTheTopThreeRows)
{
    press ({ xAt (0.3f), rowCentre (1) });
    ASSERT_EQ (practice().practiceItems.size(), 1u);
    EXPECT_EQ (practice().practiceItems[0].row, 1);
    EXPECT_FLOAT_EQ (practice().practiceItems[0].start, 0.25f);
    EXPECT_FLOAT_EQ (practice().practiceItems[0].length, 0.125f);
    EXPECT_TRUE (practice().practiceItemMoving);
    EXPECT_EQ (practice().practiceItemDragged, 0);
    release ({ xAt (0.3f), rowCentre (1) });

    // start = clamp(round(((x - grab) / W + start at press) x 8) / 8, 0, 1 - length); row = clamp(row under y, 0, 2).
    const struct { float start, length, moveBy; int toRow; float expectedStart; int expectedRow; } cases[] = {
        { 0.25f, 0.125f, 0.26f, 4, 0.5f, 2 },     // the two bottom rows are out of reach
        { 0.25f, 0.125f, 0.06f, 0, 0.25f, 0 },    // under half an eighth stays
        { 0.25f, 0.125f, -0.5f, 3, 0.0f, 2 },     // held at the left end
        { 0.5f, 0.25f, 0.9f, 1, 0.75f, 1 },       // held so that its end stays inside
        { 0.5f, 0.25f, -0.14f, 2, 0.375f, 2 },
    };
    for (const auto& c : cases)
    {
        practice().practiceItems = {};
        add (0, c.start, c.length);
        const auto grab = boxOf (0, c.start, c.length).getCentre().withX (xAt (c.start + 0.02f));
        press (grab);
        ASSERT_TRUE (practice().practiceItemMoving);
        drag ({ grab.x + width * c.moveBy, rowCentre (c.toRow) });
        const auto& item = practice().practiceItems[0];
        const float expected = std::clamp (std::round (((std::round (grab.x + width * c.moveBy) - std::round (grab.x)) / width + c.start) * 8.0f) / 8.0f,
                                           0.0f, 1.0f - c.length);
        EXPECT_FLOAT_EQ (expected, c.expectedStart) << "the case's own arithmetic";
        EXPECT_FLOAT_EQ (item.start, c.expectedStart) << c.start << " by " << c.moveBy;
        EXPECT_EQ (item.row, c.expectedRow) << c.start << " by " << c.moveBy;
        EXPECT_FLOAT_EQ (item.length, c.length) << "a move keeps the length";
        release ({});
        EXPECT_FALSE (practice().practiceItemMoving);
        EXPECT_EQ (practice().practiceItemDragged, -1);
    }

    // After the release a drag has nothing to move.
    drag ({ xAt (0.9f), rowCentre (0) });
    EXPECT_FLOAT_EQ (practice().practiceItems[0].start, 0.375f);
}

TEST_F (HelpCardPractice, aPressOnAnItemsEndStretchesItToTheNearestEighthNeverUnderOne)
{
    // length = max(1/8, round(clamp((x - x0) / W, 0, 1) x 8) / 8 - start).
    const struct { float toFraction; float expectedLength; } cases[] = {
        { 0.62f, 0.375f },
        { 0.30f, 0.125f },    // the end left of the start still leaves an eighth
        { 0.10f, 0.125f },
        { 1.30f, 0.75f },     // past the right end: the end of the strip
        { 0.81f, 0.5f },
    };
    for (const auto& c : cases)
    {
        practice().practiceItems = {};
        add (2, 0.25f, 0.125f);
        const auto box = boxOf (2, 0.25f, 0.125f);
        press ({ box.getRight() - 2.0f, box.getCentreY() });
        ASSERT_TRUE (practice().practiceItemResizing);
        EXPECT_FALSE (practice().practiceItemMoving);
        drag ({ xAt (c.toFraction), rowCentre (4) });
        EXPECT_FLOAT_EQ (practice().practiceItems[0].length, c.expectedLength) << c.toFraction;
        EXPECT_FLOAT_EQ (practice().practiceItems[0].start, 0.25f);
        EXPECT_EQ (practice().practiceItems[0].row, 2) << "a stretch keeps the row";
        release ({});
        EXPECT_FALSE (practice().practiceItemResizing);
        EXPECT_EQ (practice().practiceItemDragged, -1);
    }
}

TEST_F (HelpCardPractice, aRightDragErasesTheTopmostItemUnderThePointerOnlyWhileTheCardIsOpen)
{
    add (0, 0.0f, 0.5f);
    add (0, 0.25f, 0.25f);
    add (1, 0.0f, 0.25f);
    const auto overlap = juce::Point<float> (xAt (0.3f), rowCentre (0));
    const auto right = juce::ModifierKeys::rightButtonModifier;

    press (overlap, right);
    EXPECT_EQ (practice().practiceItems.size(), 3u) << "the press itself erases nothing";
    drag (overlap, right);
    ASSERT_EQ (practice().practiceItems.size(), 2u);
    EXPECT_FLOAT_EQ (practice().practiceItems[0].length, 0.5f) << "the later of the two went first";
    EXPECT_EQ (practice().practiceItems[1].row, 1);
    drag ({ xAt (0.8f), rowCentre (0) }, right);
    EXPECT_EQ (practice().practiceItems.size(), 2u) << "an empty spot erases nothing";
    drag (overlap, right);
    ASSERT_EQ (practice().practiceItems.size(), 1u);
    EXPECT_EQ (practice().practiceItems[0].row, 1);
    release (overlap);

    roll->panelFlags.helpPanelOpen = false;
    drag ({ xAt (0.1f), rowCentre (1) }, right);
    EXPECT_EQ (practice().practiceItems.size(), 1u) << "a closed card erases nothing";
}

TEST_F (HelpCardPractice, aPressOnACurvePointDragsItAlongTheItemAndTheReleaseLetsGo)
{
    add (0, 0.0f, 0.5f, { { 0.5f, 0.0f } });
    const auto box = boxOf (0, 0.0f, 0.5f);
    press (box.getCentre());
    ASSERT_EQ (practice().practicePointDragged, std::make_pair (0, 0));
    EXPECT_FALSE (practice().practiceItemMoving) << "the point, not the item";

    // px = clamp((x - box x) / box width, 0, 1); centre = box top + (h - 3) / 2;
    // py = clamp(-(y - centre) / (h x 1.2), -1.5, 1.5) with h the row height.
    const float centre = box.getY() + (rowHeight - 3.0f) / 2.0f;
    const float formula = std::numeric_limits<float>::quiet_NaN();
    const struct { float dx, dy, expectedX, expectedY; } cases[] = {
        { 0.25f, -0.6f, formula, formula },
        { -0.3f, 3.0f, 0.0f, -1.5f },     // held at the item's start and one and a half down
        { 1.4f, -4.0f, 1.0f, 1.5f },      // and at its end and one and a half up
        { 0.75f, 0.36f, formula, formula },
    };
    for (const auto& c : cases)
    {
        const auto to = juce::Point<float> (box.getX() + box.getWidth() * c.dx, centre + rowHeight * c.dy).roundToInt().toFloat();
        drag (to);
        const auto point = practice().practiceItems[0].points[0];
        EXPECT_FLOAT_EQ (point.x, std::isnan (c.expectedX) ? (to.x - box.getX()) / box.getWidth() : c.expectedX) << c.dx;
        EXPECT_FLOAT_EQ (point.y, std::isnan (c.expectedY) ? -(to.y - centre) / (rowHeight * 1.2f) : c.expectedY) << c.dy;
    }

    release ({});
    EXPECT_EQ (practice().practicePointDragged, std::make_pair (-1, -1));
    EXPECT_FLOAT_EQ (practice().practiceItems[0].start, 0.0f);
}

TEST_F (HelpCardPractice, aDoubleClickOnAnItemAddsACurvePointInTimeOrderAndElsewhereInTheAreaNothing)
{
    add (1, 0.25f, 0.25f);
    add (1, 0.25f, 0.125f);
    const auto box = boxOf (1, 0.25f, 0.25f);
    const float h = rowHeight - 3.0f, mid = box.getY() + h / 2.0f;

    // t = clamp((x - x0) / w, 0, 1); v = clamp(-(y - (top + h / 2)) / (h x 0.4), -1, 1); the first item in order.
    const auto at = juce::Point<float> (box.getX() + box.getWidth() * 0.3f, mid - h * 0.2f).roundToInt().toFloat();
    doubleClick (at);
    auto& points = practice().practiceItems[0].points;
    ASSERT_EQ (points.size(), 1u);
    EXPECT_FLOAT_EQ (points[0].x, (at.x - box.getX()) / box.getWidth());
    EXPECT_FLOAT_EQ (points[0].y, -(at.y - mid) / (h * 0.4f));
    EXPECT_TRUE (practice().practiceItems[1].points.empty()) << "only the first of the two items under it";

    const auto earlier = juce::Point<float> (box.getX() + box.getWidth() * 0.1f, box.getY() + 1.0f).roundToInt().toFloat();
    doubleClick (earlier);
    ASSERT_EQ (points.size(), 2u);
    EXPECT_LT (points[0].x, points[1].x) << "sorted by time";
    EXPECT_FLOAT_EQ (points[0].y, std::min (1.0f, -(earlier.y - mid) / (h * 0.4f)));

    doubleClick ({ xAt (0.9f), rowCentre (3) });
    EXPECT_EQ (points.size(), 2u) << "no item there";
}

TEST_F (HelpCardPractice, restartingTheHelpDemoEmptiesThePracticeAndForgetsItsGesture)
{
    add (0, 0.0f, 0.25f, { { 0.5f, 0.5f } });
    add (2, 0.5f, 0.25f);
    press (boxOf (2, 0.5f, 0.25f).getCentre());
    ASSERT_TRUE (practice().practiceItemMoving);
    roll->stopTimer();

    roll->restartHelpDemo();
    EXPECT_TRUE (practice().practiceItems.empty());
    EXPECT_FALSE (practice().practiceItemMoving);
    EXPECT_FALSE (practice().practiceItemResizing);
    EXPECT_EQ (practice().practiceItemDragged, -1);
    EXPECT_EQ (practice().practicePointDragged, std::make_pair (-1, -1));
    EXPECT_TRUE (roll->isTimerRunning());
    EXPECT_EQ (roll->getTimerInterval(), 33);
}

TEST_F (HelpCardPractice, aPressOnTheCardNeverReachesTheActionButtonsPaintedUnderIt)
{
    const int id = sequence().addNote (makeNote (60, 1.0, 1.0));
    roll->syncNotesFromModel();
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    paint();

    const auto l = practice().layoutHelpPanel();
    int covered = 0;
    for (const auto& button : roll->toolbarState->actionButtonBounds)
    {
        const auto under = button.getIntersection (l.panel);
        if (under.isEmpty() || l.close.contains (under.getCentre()))   // the close mark is the card's own
            continue;
        ++covered;
        const auto notes = sequence().getNotes();
        press (under.getCentre());
        release (under.getCentre());
        EXPECT_TRUE (roll->panelFlags.helpPanelOpen) << "no tool dialog took the press";
        EXPECT_EQ (sequence().getNotes().size(), notes.size());
        EXPECT_EQ (sequence().getNotes().front().startBeat, notes.front().startBeat);
    }
    EXPECT_GT (covered, 0) << "on this roll the card covers part of the column";
}

TEST_F (HelpCardPractice, aReleaseEndsAManualDefaultsSliderDragSoALaterPracticeDragMovesOnlyTheItem)
{
    // The MPE Expression Defaults panel, Manual page, stays open beside the card.
    roll->panelFlags.mpeDefaultsOpen = true;
    roll->noteLook.mpeDefaultsMode = 1;
    paint();
    const auto slider = roll->recordingPanels->layoutMpeDefaultsPanel().sliders[0];
    ASSERT_FALSE (slider.isEmpty());
    const auto onSlider = slider.getCentre().withX (slider.getX() + slider.getWidth() * 0.1f);
    ASSERT_FALSE (practice().layoutHelpPanel().panel.contains (onSlider)) << "the slider's left end lies beside the card";

    press (onSlider);
    drag (onSlider.withX (slider.getX() + slider.getWidth() * 0.3f));
    release (onSlider.withX (slider.getX() + slider.getWidth() * 0.3f));
    const double pressure = roll->noteLook.manualPressure;
    EXPECT_NEAR (pressure, 0.3, 0.01) << "the slider followed its own drag";

    // A later drag begun on a practice item moves the item; the slider's drag ended at its release.
    // The panel stays open; it is painted over part of the card and takes the presses there, so the
    // item is grabbed where the card shows it.
    EXPECT_EQ (roll->recordingPanels->mpeDefaultsSliderDragged, -1) << "the release ended the slider's drag";
    add (0, 0.25f, 0.125f);
    const auto box = boxOf (0, 0.25f, 0.125f);
    const auto panel = roll->recordingPanels->layoutMpeDefaultsPanel().panel;
    auto grab = box.getCentre().withX (xAt (0.27f));
    for (float f = 0.26f; f < 0.37f && panel.contains (grab); f += 0.01f)
        grab = grab.withX (xAt (f));
    ASSERT_FALSE (panel.contains (grab)) << "part of the item shows beside the panel";
    ASSERT_TRUE (box.contains (grab));
    press (grab);
    ASSERT_TRUE (practice().practiceItemMoving);
    drag ({ grab.x + width * 0.25f, grab.y });
    EXPECT_FLOAT_EQ (practice().practiceItems[0].start, 0.5f);
    EXPECT_DOUBLE_EQ (roll->noteLook.manualPressure, pressure) << "the Manual default stays where its own drag left it";
    release ({ grab.x + width * 0.25f, grab.y });
}
