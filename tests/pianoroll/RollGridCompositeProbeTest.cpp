// The grid laid from one image of the background and the notes, in the frames the first tests of it
// leave out: UI scales that put the grid's edges between device pixels, a shorter grid, an
// equal-division grid, the navigation strip docked, the camera path, changes of the theme, the
// key column and the size, the loop's shading coming and going, the software renderer switched,
// and frames that repaint only part of the roll. Each frame is the frame a fresh roll draws
// directly for the same state.
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/view/RollExpressionPanel.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace RollTestSupport;

namespace
{
// Notes drawn into their layer's image and laid over the background round a translucent channel
// by a level or two against the notes drawn straight onto it, never more.
constexpr int kCompositingTolerance = 3;

/** Where two frames differ by more than the compositing tolerance within `area` (device pixels;
    all of them when empty): empty when nowhere. */
std::string differencesBetween (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {})
{
    int count = 0, largest = 0;
    juce::Point<int> first;
    if (area.isEmpty())
        area = a.getBounds();
    area = area.getIntersection (a.getBounds());
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int apart = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            largest = std::max (largest, apart);
            if (apart > kCompositingTolerance && count++ == 0)
                first = { x, y };
        }

    if (count == 0)
        return {};
    std::ostringstream out;
    out << count << " pixels differ (by up to " << largest << "), the first at " << first.x << "," << first.y;
    return out.str();
}

/** Puts the process-wide theme selection back. */
struct ScopedThemeChoice
{
    ~ScopedThemeChoice() { ThemeManager::instance().setCurrentTheme (index); }
    int index = ThemeManager::instance().getCurrentThemeIndex();
};

/** Curved and straight notes across the default view, one of them selected. */
struct Sketch : RollFixture<>
{
    Sketch()
    {
        for (int i = 0; i < 6; ++i)
        {
            NoteData note;
            note.noteNumber = 58 + 2 * i;
            note.startBeat = 1.0 + 2.5 * i;
            note.lengthBeats = 3.0;
            if (i % 2 == 0)
                note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.2), PitchPoint (1.0, -0.4) };
            ids.push_back (sequence.addNote (note));
        }
        roll->syncNotesFromModel();
        roll->noteSelection.selectedNoteIds = { ids[2] };
    }

    bool gridComposed() const { return roll->paintCaches->grid.builtLayout != 0; }

    /** The grid and a few pixels around it, in device pixels: all that laying the grid from one
        image touches. Outside it the key column and the ruler keep their own pictures. */
    juce::Rectangle<int> aroundTheGrid (float scale) const
    {
        return (RollCoordinateSteps { *roll }.getGridArea().expanded (3).toFloat() * scale).getSmallestIntegerContainer();
    }

    /** Paints into `frame` as the framework paints a repaint of `parts` (roll pixels) over it. */
    void paintParts (juce::Image& frame, float scale, const juce::RectangleList<int>& parts)
    {
        juce::Graphics g (frame);
        juce::RectangleList<int> device;
        for (const auto& r : parts)
            device.add ((r.toFloat() * scale).getSmallestIntegerContainer());
        g.reduceClipRegion (device);
        g.addTransform (juce::AffineTransform::scale (scale));
        roll->paint (g);
    }

    std::vector<int> ids;
};

struct State
{
    const char* name;
    std::function<void (Sketch&)> set;
    bool changed = false;   // also tried with every change between two composed frames
};

const State kStates[] {
    { "the plain sketch", [] (Sketch&) {}, true },
    { "the playback start marker's line across the grid", [] (Sketch& t) { t.roll->playbackState.playheadMarkerBeat = 5.0; }, true },
    { "the loop ending in view",
      [] (Sketch& t)
      {
          t.roll->playbackState.loopMarkerGhosted = false;
          t.roll->playbackState.loopEndManual = true;
          t.roll->playbackState.loopEndBeat = 9.0;
      } },
    { "the expression editor open", [] (Sketch& t) { t.roll->expressionPanel.expressionPanelSlide = 1.0f; }, true },
    { "an equal-division pitch grid", [] (Sketch& t) { t.roll->gridState.edoDivision = 19; }, true },
    { "the navigation strip docked",
      [] (Sketch& t)
      {
          t.roll->viewModel.navigationShown = true;
          t.roll->viewModel.navigationFloating = false;
      } },
    { "above the highest row: the range's top edge shaded across the grid", [] (Sketch& t) { t.roll->viewModel.scrollKey = -2.3f; } },
    { "below the lowest row: the range's bottom edge shaded across the grid", [] (Sketch& t) { t.roll->viewModel.scrollKey = 119.6f; } },
    { "before the first beat",
      [] (Sketch& t)
      {
          t.pinned.settings.viewBeforeBarOne = true;
          t.roll->viewModel.scrollBeat = -1.7f;
      } },
    { "the camera path drawn", [] (Sketch& t) { t.roll->followCamera->cameraPath = { PitchPoint (0.5, 0.0), PitchPoint (6.0, 3.0), PitchPoint (14.0, -2.0) }; } },
};

const float kScales[] { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };
const float kFewerScales[] { 1.0f, 1.25f, 1.75f };   // where many changes are tried
} // namespace

TEST (RollGridCompositeProbe, AtEveryUiScaleTheComposedGridLooksLikeTheFrameDrawnDirectly)
{
    for (const float scale : kScales)
        for (const auto& s : kStates)
        {
            const auto name = std::string (s.name) + ", scale " + std::to_string (scale);
            Sketch t;
            s.set (t);

            const auto direct = t.paintScaled (scale);
            const auto composed = t.paintScaled (scale);
            const auto again = t.paintScaled (scale);
            EXPECT_TRUE (t.gridComposed()) << name;

            EXPECT_EQ (differencesBetween (direct, composed), "") << name;
            EXPECT_EQ (differencesBetween (direct, again), "") << name;
        }
}

TEST (RollGridCompositeProbe, AfterAChangeBetweenComposedFramesTheFrameIsTheOneARollDrawsAfresh)
{
    struct Change
    {
        const char* name;
        std::function<void (Sketch&)> change;
    };
    const Change changes[] {
        { "another note selected", [] (Sketch& t) { t.roll->noteSelection.selectedNoteIds = { t.ids[4] }; } },
        { "a point hovered", [] (Sketch& t) { t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 }; } },
        { "another theme", [] (Sketch&) { ThemeManager::instance().setCurrentTheme ((ThemeManager::instance().getCurrentThemeIndex() + 1) % 2); } },
        { "the key column narrowed", [] (Sketch& t) { t.roll->viewModel.keyColumnWidth -= 7; } },
        { "the roll resized", [] (Sketch& t) { t.roll->setSize (kDefaultRollWidth - 33, kDefaultRollHeight - 21); } },
        { "the loop's shading appearing",
          [] (Sketch& t)
          {
              t.roll->playbackState.loopMarkerGhosted = false;
              t.roll->playbackState.loopEndManual = true;
              t.roll->playbackState.loopEndBeat = 7.0;
          } },
        { "the loop's shading gone",
          [] (Sketch& t)
          {
              t.roll->playbackState.loopMarkerGhosted = true;
              t.roll->playbackState.loopEndManual = false;
          } },
        { "the expression editor opened", [] (Sketch& t) { t.roll->expressionPanel.expressionPanelSlide = 1.0f; } },
        { "the camera path added", [] (Sketch& t) { t.roll->followCamera->cameraPath = { PitchPoint (0.5, 0.0), PitchPoint (9.0, 2.0) }; } },
    };

    ScopedThemeChoice theme;
    for (const float scale : kFewerScales)
        for (const auto& s : kStates)
            for (const auto& c : changes)
            {
                if (! s.changed)
                    continue;

                const auto name = std::string (s.name) + ", then " + c.name + ", scale " + std::to_string (scale);
                ThemeManager::instance().setCurrentTheme (theme.index);
                Sketch t;
                s.set (t);
                t.paintScaled (scale);
                t.paintScaled (scale);
                t.paintScaled (scale);
                EXPECT_TRUE (t.gridComposed()) << name;

                c.change (t);
                const auto next = t.paintScaled (scale);
                const auto composed = t.paintScaled (scale);
                const auto again = t.paintScaled (scale);

                if (c.name == changes[2].name)
                    ThemeManager::instance().setCurrentTheme (theme.index);
                Sketch fresh;
                s.set (fresh);
                c.change (fresh);
                auto direct = fresh.paintScaled (scale);

                // In some themes the notes' image laid over the grid rounds a translucent edge by
                // more than the tolerance against the notes drawn directly, composed or not: there
                // the frame to match is the one of a roll that lays the notes' image over a
                // background drawn directly, which never composes.
                const auto first = direct;
                if (c.name == changes[2].name)
                {
                    fresh.pinned.settings.useSoftwareRenderer = true;
                    fresh.paintScaled (scale);
                    direct = fresh.paintScaled (scale);
                    fresh.pinned.settings.useSoftwareRenderer = false;
                }

                EXPECT_EQ (differencesBetween (first, next, fresh.aroundTheGrid (scale)), "") << name << ": the first frame";
                EXPECT_EQ (differencesBetween (direct, composed, fresh.aroundTheGrid (scale)), "") << name << ": the second frame";
                EXPECT_EQ (differencesBetween (direct, again, fresh.aroundTheGrid (scale)), "") << name << ": the third frame";
            }
}

TEST (RollGridCompositeProbe, ScrollsInBothAxesThenAnEditLeaveTheFreshFrame)
{
    for (const float scale : kScales)
        for (const auto& s : kStates)
        {
            const auto name = std::string (s.name) + ", scale " + std::to_string (scale);
            Sketch t;
            s.set (t);
            t.paintScaled (scale);
            t.paintScaled (scale);

            for (int i = 0; i < 3; ++i)
            {
                t.roll->viewModel.scrollBeat += 0.5f;
                t.paintScaled (scale);
                t.roll->viewModel.scrollKey += 1.0f;
                t.paintScaled (scale);
            }
            t.paintScaled (scale);
            t.sequence.moveNote (t.ids[1], 66, 5.0);
            t.roll->syncNotesFromModel();
            const auto edited = t.paintScaled (scale);
            const auto resting = t.paintScaled (scale);

            Sketch fresh;
            s.set (fresh);
            fresh.roll->viewModel = t.roll->viewModel;
            fresh.sequence.moveNote (fresh.ids[1], 66, 5.0);
            fresh.roll->syncNotesFromModel();
            const auto direct = fresh.paintScaled (scale);

            EXPECT_EQ (differencesBetween (direct, edited, fresh.aroundTheGrid (scale)), "") << name << ": the edit's frame";
            EXPECT_EQ (differencesBetween (direct, resting, fresh.aroundTheGrid (scale)), "") << name << ": the resting frame";
        }
}

TEST (RollGridCompositeProbe, TheSoftwareRendererSwitchedOnAndOffLeavesTheFreshFrame)
{
    for (const float scale : kScales)
        for (const auto& s : kStates)
        {
            const auto name = std::string (s.name) + ", scale " + std::to_string (scale);
            Sketch t;
            s.set (t);
            t.paintScaled (scale);
            t.paintScaled (scale);

            // Meanwhile the background is drawn directly and the note layer redraws a note.
            t.pinned.settings.useSoftwareRenderer = true;
            t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 };
            t.paintScaled (scale);
            t.paintScaled (scale);
            t.pinned.settings.useSoftwareRenderer = false;
            t.paintScaled (scale);
            const auto back = t.paintScaled (scale);
            const auto composed = t.paintScaled (scale);
            EXPECT_TRUE (t.gridComposed()) << name;

            Sketch fresh;
            s.set (fresh);
            fresh.roll->viewModel = t.roll->viewModel;
            fresh.roll->hoverHints->hoveredPoint = { fresh.ids[2], 1 };
            const auto direct = fresh.paintScaled (scale);

            EXPECT_EQ (differencesBetween (direct, back, fresh.aroundTheGrid (scale)), "") << name << ": the frame after";
            EXPECT_EQ (differencesBetween (direct, composed, fresh.aroundTheGrid (scale)), "") << name << ": the composed frame";
        }
}

TEST (RollGridCompositeProbe, APartialRepaintOverAComposedFrameLeavesTheFreshFrame)
{
    struct Repaint
    {
        const char* name;
        std::function<juce::RectangleList<int> (Sketch&)> parts;
    };
    const Repaint repaints[] {
        { "a part inside the grid across the marker and the notes",
          [] (Sketch& t)
          {
              const auto grid = RollCoordinateSteps { *t.roll }.getGridArea();
              return juce::RectangleList<int> (juce::Rectangle<int> (grid.getX() + 100, grid.getY() + 40, 180, 200));
          } },
        { "a part across the grid's left edge and top",
          [] (Sketch& t)
          {
              const auto grid = RollCoordinateSteps { *t.roll }.getGridArea();
              return juce::RectangleList<int> (juce::Rectangle<int> (grid.getX() - 13, grid.getY() - 9, 300, 150));
          } },
        { "two parts, one in the grid, one in the ruler",
          [] (Sketch& t)
          {
              const auto grid = RollCoordinateSteps { *t.roll }.getGridArea();
              juce::RectangleList<int> list (juce::Rectangle<int> (grid.getX() + 140, grid.getY() + 100, 30, 300));
              list.add (juce::Rectangle<int> (grid.getX() + 20, grid.getY() - 20, 400, 15));
              return list;
          } },
    };

    for (const float scale : kScales)
        for (const auto& s : kStates)
            for (const auto& r : repaints)
            {
                const auto name = std::string (s.name) + ", " + r.name + ", scale " + std::to_string (scale);
                Sketch t;
                s.set (t);
                t.roll->playbackState.playheadMarkerBeat = 8.0;
                t.paintScaled (scale);
                t.paintScaled (scale);
                auto frame = t.paintScaled (scale);
                EXPECT_TRUE (t.gridComposed()) << name;

                // What lies under the repainted parts is wiped first: a repaint must put it all back.
                {
                    juce::Graphics wipe (frame);
                    for (const auto& part : r.parts (t))
                    {
                        wipe.setColour (juce::Colours::magenta);
                        wipe.fillRect ((part.toFloat() * scale).getSmallestIntegerContainer());
                    }
                }
                t.paintParts (frame, scale, r.parts (t));

                Sketch fresh;
                s.set (fresh);
                fresh.roll->playbackState.playheadMarkerBeat = 8.0;
                const auto direct = fresh.paintScaled (scale);

                EXPECT_EQ (differencesBetween (direct, frame), "") << name;
            }
}

TEST (RollGridCompositeProbe, WhatTheLayersChangedWhileTheNotesWereRevealedReachesTheComposedGridAfterwards)
{
    // While the play head reveals the notes nothing is composed: one scroll of both layers and a
    // redrawn note meanwhile are composed once playback stops.
    for (const float scale : kFewerScales)
        for (const auto& s : kStates)
        {
            if (! s.changed)
                continue;

            const auto name = std::string (s.name) + ", scale " + std::to_string (scale);
            Sketch t;
            s.set (t);
            t.paintScaled (scale);
            t.paintScaled (scale);
            t.paintScaled (scale);

            t.roll->playbackState.revealOn = true;
            t.roll->playheadBeat.store (9.0);
            t.roll->isPlaying.store (true);
            t.paintScaled (scale);
            t.roll->viewModel.scrollKey += 1.0f;
            t.paintScaled (scale);
            t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 };
            t.paintScaled (scale);
            t.paintScaled (scale);

            t.roll->isPlaying.store (false);
            const auto stopped = t.paintScaled (scale);
            const auto resting = t.paintScaled (scale);
            EXPECT_TRUE (t.gridComposed()) << name;

            Sketch fresh;
            s.set (fresh);
            fresh.roll->playbackState.revealOn = true;
            fresh.roll->playheadBeat.store (9.0);
            fresh.roll->viewModel = t.roll->viewModel;
            fresh.roll->hoverHints->hoveredPoint = { fresh.ids[2], 1 };
            const auto direct = fresh.paintScaled (scale);

            EXPECT_EQ (differencesBetween (direct, stopped, fresh.aroundTheGrid (scale)), "") << name << ": the frame after playback";
            EXPECT_EQ (differencesBetween (direct, resting, fresh.aroundTheGrid (scale)), "") << name << ": the next frame";
        }
}
