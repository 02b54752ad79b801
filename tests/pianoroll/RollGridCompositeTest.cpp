// The grid laid from one image of the background and the notes: the frame it gives is the frame a
// fresh roll draws directly for the same state, also where the layers between the background and
// the notes (the loop's shading and markers, the playback start marker's line, an image overlay,
// the range's shaded edges, the camera path) draw into the grid; after the note layer, the view,
// the theme, the key column or the size change; at UI scales that put the grid's edges between
// device pixels; with the software renderer switched; and in frames that repaint only part of it.
#include "RollTestSupport.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/paint/RollPaintCaches.h"
#include "pianoroll/view/RollExpressionPanel.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace RollTestSupport;

namespace
{
/** Where two frames differ by more than the compositing tolerance within `area` (device pixels;
    all of them when empty): empty when nowhere. */
std::string differencesBetween (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {})
{
    // `count` is the number of pixels over the tolerance, while `largest` follows every pixel in
    // the area, so the report can name the worst difference as well as how widespread it is.
    int count = 0, largest = 0;
    juce::Point<int> first;
    // An empty `area` means the whole frame. This is tested before the clipping below, so an area
    // that lies wholly outside the frame stays empty there, compares nothing and reports no
    // difference.
    if (area.isEmpty())
        area = a.getBounds();
    // The clip uses the bounds of `a` alone and `b` is read at the same coordinates, so both
    // frames must come from rolls of the same size painted at the same scale.
    area = area.getIntersection (a.getBounds());
    // Both images are mapped once for the whole scan, since asking an image for its pixels one at
    // a time would map it again for each.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            // The worst of the four channels decides. The 8-bit values are promoted to int before
            // subtraction, so 10 against 14 gives -4 and then 4, with no wrap-around.
            const int apart = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            largest = std::max (largest, apart);
            // The increment sits behind the `&&`, so it runs only for a pixel over the tolerance,
            // and `first` is stored only while the count was still 0. A difference equal to the
            // tolerance passes.
            if (apart > kCompositingTolerance && count++ == 0)
                first = { x, y };
        }

    // The empty string is the passing result. The tests compare with "" instead of a bool, so a
    // failing expectation prints the count, the size and the place of the difference.
    if (count == 0)
        return {};
    std::ostringstream out;
    out << count << " pixels differ (by up to " << largest << "), the first at " << first.x << "," << first.y;
    return out.str();
}

/** Puts the process-wide theme selection back. */
struct ScopedThemeChoice
{
    // Runs on every way out of the test's scope, an early return from a failed ASSERT included, so
    // a changed theme does not leak into the tests that follow in the same process.
    ~ScopedThemeChoice() { ThemeManager::instance().setCurrentTheme (index); }
    // Read when the object is constructed, so it has to be created before the first theme change.
    // The test also uses it as the theme to start each round from.
    int index = ThemeManager::instance().getCurrentThemeIndex();
};

/** Curved and straight notes across the default view, one of them selected. */
struct Sketch : RollFixture<>
{
    Sketch()
    {
        // Gives notes 58, 60, 62, 64, 66 and 68 at beats 1, 3.5, 6, 8.5, 11 and 13.5. Each is 3
        // beats long and starts 2.5 after the one before, so neighbours overlap by half a beat and
        // the last one ends at beat 16.5.
        for (int i = 0; i < 6; ++i)
        {
            NoteData note;
            note.noteNumber = 58 + 2 * i;
            note.startBeat = 1.0 + 2.5 * i;
            note.lengthBeats = 3.0;
            // Notes 0, 2 and 4 are curved. Tests that hover `{ ids[2], 1 }` need this: it names
            // the middle point of the third note, so that note must keep at least two points.
            if (i % 2 == 0)
                note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.2), PitchPoint (1.0, -0.4) };
            ids.push_back (sequence.addNote (note));
        }
        // The notes were added to the sequence, so the roll has to take them over before anything
        // is selected or painted.
        roll->syncNotesFromModel();
        roll->noteSelection.selectedNoteIds = { ids[2] };
    }

    // Tells the state of the cache at the moment of the call, not of a particular frame, so it
    // means something only right after the paint in question. A layout of 0 stands for a grid that
    // has not been composed.
    bool gridComposed() const { return roll->paintCaches->grid.builtLayout != 0; }
    bool layersDrewIntoTheGrid() const { return ! roll->paintCaches->grid.underNotes.isEmpty(); }

    /** The grid and a few pixels around it, in device pixels: all that laying the grid from one
        image touches. Outside it the key column and the ruler keep their own pictures. */
    juce::Rectangle<int> aroundTheGrid (float scale) const
    {
        // The 3 px margin is added in roll pixels and then scaled, and the result is rounded
        // outwards. At scale 1.25 an edge at roll pixel 51 falls at 63.75 and becomes 63 on the
        // left or 64 on the right, so device pixels the edge only partly covers are compared too.
        return (RollCoordinateSteps { *roll }.getGridArea().expanded (3).toFloat() * scale).getSmallestIntegerContainer();
    }

    /** Paints into `frame` as the framework paints a repaint of `parts` (roll pixels) over it. */
    void paintParts (juce::Image& frame, float scale, const juce::RectangleList<int>& parts) { paintRollParts (*roll, frame, scale, parts); }


    // In the order of creation, so an index means the same note in every sketch: tests move
    // `ids[1]`, hover `ids[2]` and select `ids[4]` instead of the `ids[2]` selected here.
    std::vector<int> ids;
};

struct Case
{
    const char* name;
    // Applied to a new sketch before its first paint, and again to the fresh roll it is compared
    // with, so it must give the same state each time it runs.
    std::function<void (Sketch&)> set;
    bool drawsIntoTheGrid;   // a layer between the background and the notes draws into the grid
};

const Case kCases[] {
    { "nothing between the layers in the grid (the playback start marker and the sketch's end out of view)",
      [] (Sketch& t)
      {
          // Beat 1000 and the long note's end at beat 402 both lie far beyond the sketch's last
          // note at 16.5, which keeps what is drawn at either of them out of the grid. This is the
          // one case that expects no layer in between.
          t.roll->playbackState.playheadMarkerBeat = 1000.0;
          NoteData longNote;
          longNote.noteNumber = 55;
          longNote.startBeat = 2.0;
          longNote.lengthBeats = 400.0;
          t.sequence.addNote (longNote);
      },
      false },
    { "the playback start marker's line across the grid", [] (Sketch& t) { t.roll->playbackState.playheadMarkerBeat = 5.0; }, true },
    { "the loop ending in view: the grid after it shaded",
      [] (Sketch& t)
      {
          t.roll->playbackState.loopMarkerGhosted = false;
          t.roll->playbackState.loopEndManual = true;
          t.roll->playbackState.loopEndBeat = 9.0;
      },
      true },
    { "the loop starting in view: the grid before it shaded, its marker over the notes' rows",
      [] (Sketch& t)
      {
          t.roll->playbackState.loopMarkerGhosted = false;
          t.roll->playbackState.loopWrapStart = 4.0;
      },
      true },
    { "an image traced over the grid",
      [] (Sketch& t)
      {
          // The image is cleared when created, so the corners outside the ellipse stay transparent
          // and the grid has to show through them in both the direct and the composed frame.
          juce::Image picture (juce::Image::ARGB, 120, 60, true);
          juce::Graphics pg (picture);
          pg.setColour (juce::Colours::orange);
          pg.fillEllipse (0.0f, 0.0f, 120.0f, 60.0f);
          t.roll->imageOverlay->overlayImage = picture;
          t.roll->imageOverlay->overlayShown = true;
          t.roll->imageOverlay->overlayBeat = 3.0;
          t.roll->imageOverlay->overlayPitch = 66.0f;
      },
      true },
};
} // namespace

TEST (RollGridComposite, TheGridLaidFromOneImageOfBothLayersLooksLikeTheFrameDrawnDirectly)
{
    // At whole scales each roll pixel edge falls on a device pixel edge. The fractional scales are
    // tried by the probes further down.
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : kCases)
        {
            const auto name = std::string (c.name) + ", scale " + std::to_string (scale);
            Sketch t;
            c.set (t);

            // The first frame of a state is drawn directly, the second renders the images and
            // composes the grid, the third lays it again as it is.
            const auto direct = t.paintScaled (scale);
            const auto composed = t.paintScaled (scale);
            EXPECT_TRUE (t.gridComposed()) << name;
            // Guards the case itself: if a state stopped putting anything between the layers, the
            // comparisons below could still pass without trying what the case is named for.
            EXPECT_EQ (t.layersDrewIntoTheGrid(), c.drawsIntoTheGrid) << name;
            const auto again = t.paintScaled (scale);

            EXPECT_LE (largestDifference (direct, composed), kCompositingTolerance) << name;
            EXPECT_LE (largestDifference (direct, again), kCompositingTolerance) << name;
        }
}

TEST (RollGridComposite, AfterTheNotesOrTheViewChangeTheComposedGridShowsTheNewFrame)
{
    struct Change
    {
        const char* name;
        std::function<void (Sketch&)> change;
    };
    // The fresh roll's part of the test picks out the moved note by its position here,
    // `changes[1]`, so a new entry placed before it needs that index adjusted.
    const Change changes[] {
        { "a point hovered: the note layer redrawn where that note lies", [] (Sketch& t) { t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 }; } },
        { "a note moved", [] (Sketch& t) { t.sequence.moveNote (t.ids[1], 70, 6.0); } },
        { "the view scrolled by a beat: both images moved", [] (Sketch& t) { t.roll->viewModel.scrollBeat += 1.0f; } },
        { "the view scrolled by a fraction of a row", [] (Sketch& t) { t.roll->viewModel.scrollKey += 0.37f; } },
        { "the key column widened", [] (Sketch& t) { t.roll->viewModel.keyColumnWidth += 10; } },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : kCases)
            for (const auto& change : changes)
            {
                const auto name = std::string (c.name) + ", then " + change.name + ", scale " + std::to_string (scale);
                Sketch t;
                c.set (t);
                t.paintScaled (scale);
                t.paintScaled (scale);
                // An ASSERT leaves the test at once, so no later combination runs. Without a
                // composed grid to start from, the change would not exercise what the test is
                // about.
                ASSERT_TRUE (t.gridComposed()) << name;

                change.change (t);
                // Needed for the moved note, which is changed in the sequence and not in the roll.
                // For the other changes it runs just the same.
                t.roll->syncNotesFromModel();
                const auto next = t.paintScaled (scale);
                const auto resting = t.paintScaled (scale);

                // The same view drawn directly, by a roll that never composed anything.
                Sketch fresh;
                c.set (fresh);
                // Copying the whole view carries over the scroll in either axis and the wider key
                // column, so these changes need no replay on the fresh roll. The hover is copied
                // next, which leaves only the note move to repeat.
                fresh.roll->viewModel = t.roll->viewModel;
                // The hovered point holds a note id taken from the other sketch. It names the same
                // note here because both sketches add their notes in the same order and are
                // expected to get equal ids.
                fresh.roll->hoverHints->hoveredPoint = t.roll->hoverHints->hoveredPoint;
                // Compares the two pointers, not the text. `change` refers to an element of the
                // array, so its name is the very same pointer when it is that element.
                if (change.name == changes[1].name)
                    fresh.sequence.moveNote (fresh.ids[1], 70, 6.0);
                fresh.roll->syncNotesFromModel();
                const auto direct = fresh.paintScaled (scale);

                EXPECT_LE (largestDifference (direct, resting), kCompositingTolerance) << name;
                // Read after both frames have been painted, so it reports the grid at rest. The
                // resting frame is checked either way, and the frame right after the change only
                // when the grid is composed by then.
                if (t.gridComposed())
                {
                    EXPECT_LE (largestDifference (direct, next), kCompositingTolerance) << name << ": the first frame";
                }
            }
}

namespace
{

// Like the cases above but without a claim about the layers in between, since these states are
// judged by the pixels alone.
struct State
{
    const char* name;
    std::function<void (Sketch&)> set;
    // False unless an entry says otherwise. Four of the ten states set it, which keeps the test of
    // nine changes at three scales to 108 combinations.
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

// At 1.25 and 1.75 only every fourth roll pixel edge meets a device pixel edge, and at 1.5 every
// second one: roll pixel 51 falls at 76.5. The whole scales are there for comparison.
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

            // No area is given, so the key column, the ruler and everything else outside the grid
            // have to match as well.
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
    // The theme change is recognised below as `changes[2]`, so it has to keep that place or both
    // checks must follow it. It is the only entry that alters state outside the sketch it is
    // given.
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

    // Created before the loops so that it holds the theme the test began with, and destroyed after
    // them.
    ScopedThemeChoice theme;
    for (const float scale : kFewerScales)
        for (const auto& s : kStates)
            for (const auto& c : changes)
            {
                if (! s.changed)
                    continue;

                const auto name = std::string (s.name) + ", then " + c.name + ", scale " + std::to_string (scale);
                // A round with the theme change ends with the other theme still set, because the
                // fresh roll applies it last. Each round therefore goes back to the starting theme
                // before building its sketch.
                ThemeManager::instance().setCurrentTheme (theme.index);
                Sketch t;
                s.set (t);
                // Three paints bring the roll to rest: drawn directly, composed, then laid again
                // from the same image. The change thus meets a grid that is already being reused.
                t.paintScaled (scale);
                t.paintScaled (scale);
                t.paintScaled (scale);
                EXPECT_TRUE (t.gridComposed()) << name;

                c.change (t);
                // The frames after the change are kept separately because each can be produced
                // differently: right after the change, once the images are renewed, and when the
                // grid is reused.
                const auto next = t.paintScaled (scale);
                const auto composed = t.paintScaled (scale);
                const auto again = t.paintScaled (scale);

                // The change steps on from the current theme, so applying it twice would undo it:
                // from theme 0 the first roll goes to 1, and without this reset the fresh roll
                // would go back to 0 and be compared in the wrong colours.
                if (c.name == changes[2].name)
                    ThemeManager::instance().setCurrentTheme (theme.index);
                // State and change are both in place before its first paint, so that paint is a
                // direct drawing of the end state with nothing cached from before.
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
                    // Only this second frame is kept as the reference for composed frames.
                    // Assigning it makes `direct` refer to another image, while `first` goes on
                    // holding the frame painted before the switch.
                    direct = fresh.paintScaled (scale);
                    fresh.pinned.settings.useSoftwareRenderer = false;
                }

                EXPECT_EQ (differencesBetween (first, next, fresh.aroundTheGrid (scale)), "") << name << ": the first frame";
                EXPECT_EQ (differencesBetween (direct, composed, fresh.aroundTheGrid (scale)), "") << name << ": the second frame";
                EXPECT_EQ (differencesBetween (direct, again, fresh.aroundTheGrid (scale)), "") << name << ": the third frame";
            }
}

TEST (RollGridCompositeProbe, AfterScrollsAndAnEditOrTheSoftwareRendererSwitchedTheFramesAreTheFreshOnes)
{
    // Each history runs on a composed sketch and says what a fresh roll needs to show the same;
    // the frames it leaves are compared with that roll's direct frame.
    struct History
    {
        const char* name;
        // Returns the frames to check with a label for each, in the order they were painted. The
        // labels are string literals, so the pointers stay valid after the call.
        std::function<std::vector<std::pair<const char*, juce::Image>> (Sketch&, float)> run;
        // Repeats only what the view does not hold, such as a moved note or a hover. The view
        // itself is copied before this runs.
        std::function<void (Sketch&)> sameOnAFreshRoll;
        bool composedAtTheEnd;
    };
    const History histories[] {
        { "scrolls in both axes, then an edit",
          [] (Sketch& t, float scale)
          {
              // Each half beat and each row is painted on its own, so the images are moved along
              // one axis at a time. Together the three rounds scroll by 1.5 beats and 3 rows.
              for (int i = 0; i < 3; ++i)
              {
                  t.roll->viewModel.scrollBeat += 0.5f;
                  t.paintScaled (scale);
                  t.roll->viewModel.scrollKey += 1.0f;
                  t.paintScaled (scale);
              }
              t.paintScaled (scale);
              // Takes the second note from 60 at beat 3.5 to 66 at beat 5, after the cached images
              // have already been shifted by the scrolls. The fresh roll's step below must use the
              // same numbers.
              t.sequence.moveNote (t.ids[1], 66, 5.0);
              t.roll->syncNotesFromModel();
              auto edited = t.paintScaled (scale);
              // The elements of a braced list are evaluated from left to right, and `edited` was
              // painted before it, so the frame painted inside the list is the later one.
              return std::vector<std::pair<const char*, juce::Image>> { { "the edit's frame", edited }, { "the resting frame", t.paintScaled (scale) } };
          },
          [] (Sketch& fresh) { fresh.sequence.moveNote (fresh.ids[1], 66, 5.0); },
          false },
        { "the software renderer switched on while the note layer redraws a note, then off",
          [] (Sketch& t, float scale)
          {
              t.pinned.settings.useSoftwareRenderer = true;
              // The hover changes while the software renderer is on, so the note layer alters at a
              // time when no grid is composed. Once it is switched off, an image kept from before
              // would lack the hovered point.
              t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 };
              t.paintScaled (scale);
              t.paintScaled (scale);
              t.pinned.settings.useSoftwareRenderer = false;
              // The first frame after switching back is painted but not compared. The two that are
              // returned are the second and third.
              t.paintScaled (scale);
              auto back = t.paintScaled (scale);
              return std::vector<std::pair<const char*, juce::Image>> { { "the frame after", back }, { "the composed frame", t.paintScaled (scale) } };
          },
          [] (Sketch& fresh) { fresh.roll->hoverHints->hoveredPoint = { fresh.ids[2], 1 }; },
          true },
    };

    for (const auto& h : histories)
        for (const float scale : kScales)
            for (const auto& s : kStates)
            {
                const auto name = std::string (h.name) + ", " + s.name + ", scale " + std::to_string (scale);
                Sketch t;
                s.set (t);
                t.paintScaled (scale);
                t.paintScaled (scale);
                const auto frames = h.run (t, scale);
                // Only the renderer history promises a composed grid at its end. After the edit
                // the frames just have to look right, however they were produced.
                if (h.composedAtTheEnd)
                {
                    EXPECT_TRUE (t.gridComposed()) << name;
                }

                Sketch fresh;
                s.set (fresh);
                // Copied after the state is set, so the scroll position reached by the history
                // replaces the one the state chose.
                fresh.roll->viewModel = t.roll->viewModel;
                h.sameOnAFreshRoll (fresh);
                fresh.roll->syncNotesFromModel();
                const auto direct = fresh.paintScaled (scale);

                for (const auto& [which, frame] : frames)
                    EXPECT_EQ (differencesBetween (direct, frame, fresh.aroundTheGrid (scale)), "") << name << ": " << which;
            }
}

TEST (RollGridCompositeProbe, APartialRepaintOverAComposedFrameLeavesTheFreshFrame)
{
    struct Repaint
    {
        const char* name;
        // Takes the sketch because the parts are placed relative to its grid, whose area can
        // differ between states.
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
              // Begins 13 px left of the grid and 9 px above it, so 287 px of its width and 141 px
              // of its height lie within the grid's edges and the repaint has to join the pictures
              // on both sides without a seam.
              return juce::RectangleList<int> (juce::Rectangle<int> (grid.getX() - 13, grid.getY() - 9, 300, 150));
          } },
        { "two parts, one in the grid, one in the ruler",
          [] (Sketch& t)
          {
              const auto grid = RollCoordinateSteps { *t.roll }.getGridArea();
              // The second part spans 20 to 5 px above the grid and so does not touch the first.
              // The box around both is much larger than either, which shows whether pixels between
              // the parts are left as they were.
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
                // Set after the state, so it also replaces the marker at beat 5 of the marker
                // state. The fresh roll must get the same value.
                t.roll->playbackState.playheadMarkerBeat = 8.0;
                t.paintScaled (scale);
                t.paintScaled (scale);
                auto frame = t.paintScaled (scale);
                EXPECT_TRUE (t.gridComposed()) << name;

                // What lies under the repainted parts is wiped first: a repaint must put it all back.
                {
                    // The inner scope ends this drawing context before another one is opened on
                    // the same frame.
                    juce::Graphics wipe (frame);
                    for (const auto& part : r.parts (t))
                    {
                        wipe.setColour (juce::Colours::magenta);
                        // Rounded outwards from scaled roll pixels. The repaint must cover the
                        // same device pixels, or a magenta rim would be left along a part's edge
                        // at fractional scales.
                        wipe.fillRect ((part.toFloat() * scale).getSmallestIntegerContainer());
                    }
                }
                t.paintParts (frame, scale, r.parts (t));

                Sketch fresh;
                s.set (fresh);
                fresh.roll->playbackState.playheadMarkerBeat = 8.0;
                const auto direct = fresh.paintScaled (scale);

                // The whole frame is compared, so this catches a repaint that leaves magenta
                // behind as well as one that draws outside its parts.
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

            // With the play head at beat 9, between the start of the fourth note at 8.5 and its
            // end at 11.5, part of the sketch has been reached and the rest has not.
            t.roll->playbackState.revealOn = true;
            t.roll->playheadBeat.store (9.0);
            t.roll->isPlaying.store (true);
            t.paintScaled (scale);
            // The scroll and the hover below get a paint each, so the layers take up one change at
            // a time during the reveal.
            t.roll->viewModel.scrollKey += 1.0f;
            t.paintScaled (scale);
            t.roll->hoverHints->hoveredPoint = { t.ids[2], 1 };
            t.paintScaled (scale);
            t.paintScaled (scale);

            // Only playback stops: the reveal setting and the play head at beat 9 stay as they
            // are, which is why the fresh roll is given both but is never set playing.
            t.roll->isPlaying.store (false);
            const auto stopped = t.paintScaled (scale);
            const auto resting = t.paintScaled (scale);
            // Asked after the second frame, so the grid may be composed in either of the two
            // frames after playback.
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
