// Note bodies painted into an image: where they lie, their theme, custom and selection colours, the
// ghost and spectrogram alphas, the expression-shaped body and the label.
#include "RollTestSupport.h"

#include "pianoroll/mouse/RollMouseHandlers.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

using namespace RollTestSupport;

namespace
{
// The default view: 31.25 px per beat, rows 20 px high, note 60's row from y 340 to 360. A note at
// beat 2 lasting 2 beats spans x 108.5 to 171; its plain body y 342 to 358.
constexpr double kStart = 2.0;
constexpr double kLength = 2.0;
constexpr int kBodyX = 150;
constexpr int kBodyTopY = 343;
constexpr int kBodyBottomY = 356;

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

/** An opaque colour laid over another at an alpha, as the renderer composes. */
juce::Colour over (juce::Colour below, juce::Colour colour, float alpha)
{
    return below.interpolatedWith (colour, alpha);
}

struct RollNoteRender : ::testing::Test, RollFixture<>
{
    RollNoteRender()
    {
        roll->displaySettings.cleanView = true;   // no labels over the sampled pixels
        empty = paintFrame();
    }

    NoteData plainNote (int number = 60) const
    {
        NoteData note;
        note.noteNumber = number;
        note.startBeat = kStart;
        note.lengthBeats = kLength;
        return note;
    }

    NoteData customNote (std::uint32_t a, std::uint32_t b) const
    {
        auto note = plainNote();
        note.hasCustomColours = true;
        note.colourA = a;
        note.colourB = b;
        return note;
    }

    juce::Image empty;
};
} // namespace

TEST_F (RollNoteRender, ABodyFillsItsNoteRectangleWithTheThemesGradientTopToBottom)
{
    sequence.addNote (plainNote());
    const auto image = paintFrame();
    const auto& theme = ThemeManager::instance();

    EXPECT_TRUE (near (image.getPixelAt (kBodyX, kBodyTopY), theme.getNoteHighlightColour(), 8))
        << describe (image.getPixelAt (kBodyX, kBodyTopY));
    EXPECT_TRUE (near (image.getPixelAt (kBodyX, kBodyBottomY), theme.getNoteColour(), 8))
        << describe (image.getPixelAt (kBodyX, kBodyBottomY));

    // Outside the body and its shadows the roll is untouched.
    for (const auto& [x, y] : { std::pair { 105, 350 }, { 180, 350 }, { kBodyX, 339 }, { kBodyX, 367 } })
        EXPECT_EQ (image.getPixelAt (x, y), empty.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (RollNoteRender, CustomColoursRunFromColourAToColourBAndTheirOwnAlphaNeverShows)
{
    struct Case { std::uint32_t a, b; juce::Colour top, bottom; };
    const Case cases[] {
        { 0xFFFF0000, 0xFF0000FF, juce::Colour (0xFFFF0000), juce::Colour (0xFF0000FF) },
        { 0xFF20C0A0, 0xFF20C0A0, juce::Colour (0xFF20C0A0), juce::Colour (0xFF20C0A0) },
        { 0x40FFFFFF, 0x40FFFFFF, juce::Colours::white, juce::Colours::white },
    };

    for (const auto& c : cases)
    {
        NoteSequence notes;
        ProbeRoll probe (notes);
        probe.setSize (kDefaultRollWidth, kDefaultRollHeight);
        probe.displaySettings.cleanView = true;
        notes.addNote (customNote (c.a, c.b));

        juce::Image image (juce::Image::ARGB, probe.getWidth(), probe.getHeight(), true);
        juce::Graphics g (image);
        probe.paint (g);

        const int tolerance = c.a == c.b ? 0 : 32;   // a gradient has moved a little at the sampled rows
        EXPECT_TRUE (near (image.getPixelAt (kBodyX, kBodyTopY), c.top, tolerance)) << describe (image.getPixelAt (kBodyX, kBodyTopY));
        EXPECT_TRUE (near (image.getPixelAt (kBodyX, kBodyBottomY), c.bottom, tolerance))
            << describe (image.getPixelAt (kBodyX, kBodyBottomY));
    }
}

TEST_F (RollNoteRender, AGhostedNoteIsDrawnAtThirtyPercentOverItsShadows)
{
    auto note = customNote (0xFFFFFFFF, 0xFFFFFFFF);
    note.ghosted = true;
    sequence.addNote (note);
    const auto image = paintFrame();

    // Both shadows lie under the body at the ghost's alpha, then the body at 0.3.
    const auto background = empty.getPixelAt (kBodyX, 350);
    const auto shaded = over (over (background, juce::Colours::black, 0.22f * 0.3f), juce::Colours::black, 0.12f * 0.3f);
    const auto expected = over (shaded, juce::Colours::white, 0.3f);
    EXPECT_TRUE (near (image.getPixelAt (kBodyX, 350), expected, 3)) << describe (image.getPixelAt (kBodyX, 350));
}

TEST_F (RollNoteRender, ASelectedNoteIsDrawnOverAnUnselectedOneThatStartsLater)
{
    const int selected = sequence.addNote (customNote (0xFF0000FF, 0xFF0000FF));
    auto later = customNote (0xFFFF0000, 0xFFFF0000);
    later.startBeat = kStart + 1.0;
    sequence.addNote (later);
    roll->noteSelection.selectedNoteIds = { selected };

    const auto glow = juce::Colour (0xFF0000FF).brighter (0.55f).withSaturation (0.6f).withAlpha (1.0f);
    const auto image = paintFrame();
    EXPECT_TRUE (near (image.getPixelAt (155, 350), glow, 2)) << describe (image.getPixelAt (155, 350));

    roll->noteSelection.selectedNoteIds.clear();   // unselected, the later start lies on top
    const auto plain = paintFrame();
    EXPECT_TRUE (near (plain.getPixelAt (155, 350), juce::Colour (0xFFFF0000), 2)) << describe (plain.getPixelAt (155, 350));
}

TEST_F (RollNoteRender, ASpectrogramImageDimsOnlyTheNotesThatAreNeitherSelectedNorGhosted)
{
    GlimmerodeAudioProcessor processor;
    roll->setProcessor (&processor);

    const int primary = sequence.addNote (customNote (0xFFFFFFFF, 0xFFFFFFFF));
    auto other = customNote (0xFFFFFFFF, 0xFFFFFFFF);
    other.noteNumber = 64;   // rows 260 to 280
    sequence.addNote (other);
    auto ghost = other;
    ghost.noteNumber = 68;   // rows 180 to 200
    ghost.ghosted = true;
    sequence.addNote (ghost);
    roll->noteSelection.primaryNoteId = primary;

    const auto before = paintFrame();
    processor.getSpectrogramScanner().setImageExtent (0.0, 4.0, 1);
    const auto after = paintFrame();

    EXPECT_EQ (after.getPixelAt (kBodyX, 350), before.getPixelAt (kBodyX, 350));   // the primary note
    EXPECT_EQ (after.getPixelAt (kBodyX, 190), before.getPixelAt (kBodyX, 190));   // the ghost

    const auto background = empty.getPixelAt (kBodyX, 270);
    const float e = 0.45f;
    const auto shaded = over (over (background, juce::Colours::black, 0.22f * e), juce::Colours::black, 0.12f * e);
    EXPECT_TRUE (near (after.getPixelAt (kBodyX, 270), over (shaded, juce::Colours::white, e), 3))
        << describe (after.getPixelAt (kBodyX, 270));

    roll->setProcessor (nullptr);
}

TEST_F (RollNoteRender, GhostsCanHideWhileTheRollPlays)
{
    auto note = customNote (0xFFFFFFFF, 0xFFFFFFFF);
    note.ghosted = true;
    sequence.addNote (note);
    pinned.settings.hideGhostsDuringPlayback = true;

    roll->isPlaying = true;
    EXPECT_EQ (paintFrame().getPixelAt (kBodyX, 350), empty.getPixelAt (kBodyX, 350));

    roll->isPlaying = false;
    EXPECT_NE (paintFrame().getPixelAt (kBodyX, 350), empty.getPixelAt (kBodyX, 350));
}

TEST_F (RollNoteRender, ANoteTouchingTheGridsLeftEdgeIsDrawnAndOneJustLeftOfItIsNot)
{
    roll->syncNotesFromModel();
    const auto drawnAt = [this] (double start)
    {
        auto note = plainNote();
        note.startBeat = start;
        note.lengthBeats = 1.0;   // ends at beat 0, the grid's left edge, when it starts at -1
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->renderNote (g, note, false);
        return image.getPixelAt (48, 350).getAlpha() != 0;   // its shadow reaches into the grid
    };

    EXPECT_TRUE (drawnAt (-1.0));
    EXPECT_FALSE (drawnAt (-1.0 - 0.01 / 31.25));
}

TEST_F (RollNoteRender, AnEditedWidthSourceShapesStraightNotesWiderThanEightPixels)
{
    pinned.settings.assignWidthSource = 1;   // pressure

    struct Case { double widthPx; bool edited; bool plainBody; };
    for (const auto& c : { Case { 8.0, true, true }, Case { 9.0, true, false }, Case { 9.0, false, true } })
    {
        NoteSequence notes;
        ProbeRoll probe (notes);
        probe.setSize (kDefaultRollWidth, kDefaultRollHeight);
        probe.displaySettings.cleanView = true;

        auto note = plainNote();
        note.lengthBeats = c.widthPx / 31.25;
        note.pressurePoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) };   // as thin as it gets
        note.pressureEdited = c.edited;
        notes.addNote (note);

        juce::Image image (juce::Image::ARGB, probe.getWidth(), probe.getHeight(), true);
        juce::Graphics g (image);
        probe.paint (g);

        // A plain body covers its row's upper part; a pressure of 0 leaves only a hairline at the centre.
        EXPECT_EQ (image.getPixelAt (112, 344) != empty.getPixelAt (112, 344), c.plainBody) << c.widthPx << " px";
    }
}

TEST_F (RollNoteRender, AnEqualDivisionGridCentresALowerBodyInTheRow)
{
    roll->gridState.edoDivision = 19;   // body 12 / 19 x 20 - 2 = 10.63 px high, from y 344.68
    const auto emptyEdo = paintFrame();
    sequence.addNote (plainNote());
    const auto image = paintFrame();

    EXPECT_EQ (image.getPixelAt (kBodyX, 343), emptyEdo.getPixelAt (kBodyX, 343));
    EXPECT_NE (image.getPixelAt (kBodyX, 346), emptyEdo.getPixelAt (kBodyX, 346));
    EXPECT_NE (image.getPixelAt (kBodyX, 354), emptyEdo.getPixelAt (kBodyX, 354));
}

TEST_F (RollNoteRender, TheLabelNeedsSevenPixelsOfFontAndEighteenOfRoom)
{
    // At vertical zoom 2 a roll 100 + 64 x k px high has rows k px high. A label needs a font of at
    // least 7 px (rows of 9) and more than 18 px between the note's start + 8 and its end - 4.
    struct Case { int rollHeight; double lengthBeats; bool labelled; };
    for (const auto& c : { Case { 676, kLength, true }, Case { 670, kLength, false }, Case { 1380, 1.0, true },
                           Case { 1380, 0.95, false } })
    {
        NoteSequence notes;
        ProbeRoll probe (notes);
        probe.setSize (kDefaultRollWidth, c.rollHeight);
        probe.viewModel.verticalZoom = 2.0f;
        auto note = plainNote();
        note.lengthBeats = c.lengthBeats;
        notes.addNote (note);

        const auto paintWith = [&] (bool clean)
        {
            probe.displaySettings.cleanView = clean;
            juce::Image image (juce::Image::ARGB, probe.getWidth(), probe.getHeight(), true);
            juce::Graphics g (image);
            probe.paint (g);
            return image;
        };

        // The second frame of each look: both compared frames blit the same cached background and
        // lay the note layer from its image, so only the label can tell them apart.
        paintWith (false);
        const auto labelled = paintWith (false);
        paintWith (true);
        const auto clean = paintWith (true);
        const auto geometry = RollNoteQueries { probe }.getNoteGeometry (probe.getLocalNotes().front());
        bool differs = false;
        for (int x = (int) geometry.x; x < (int) geometry.right; ++x)
            for (int y = (int) geometry.rowTop; y < (int) (geometry.rowTop + geometry.keyHeight); ++y)
                differs = differs || labelled.getPixelAt (x, y) != clean.getPixelAt (x, y);

        EXPECT_EQ (differs, c.labelled) << c.rollHeight << " px roll, " << c.lengthBeats << " beats";
    }
}

TEST_F (RollNoteRender, DamagedNotesWhoseNumbersAreNotNumbersAreNeitherDrawnNorHit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto noLength = plainNote();
    noLength.lengthBeats = nan;
    auto noPitch = plainNote();
    noPitch.microPitch = nan;
    auto noPoint = plainNote();
    noPoint.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, nan), PitchPoint (nan, 1.0) };

    for (const auto& damaged : { noLength, noPitch, noPoint })
        sequence.addNote (damaged);
    roll->noteSelection.primaryNoteId = 3;

    const auto image = paintFrame();
    EXPECT_EQ (image.getPixelAt (kBodyX, 350), empty.getPixelAt (kBodyX, 350));
    EXPECT_EQ (image.getPixelAt (kBodyX, 330), empty.getPixelAt (kBodyX, 330));

    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (kBodyX, 350.0f, false, true), -1);
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchSegment (kBodyX, 350.0f), std::make_pair (-1, -1));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPoint (kBodyX, 350.0f), std::make_pair (-1, -1));
}

TEST_F (RollNoteRender, AtFourPixelsWideANoteSwitchesToOneRectangleThatKeepsItsColourAndPlace)
{
    // 4 px at 31.25 px per beat is 0.128 beats: a note of 4.25 px keeps its detail, one of 3.75 px
    // is one rectangle. Both start at x 108.5, so column 110 lies inside either at the row's centre
    // (y 350), and either drawing begins at the body's top (y 342) or, curved, near the ribbon's top.
    // The switch is about the body: the point markers, drawn the same over either, are hidden so
    // that their anti-aliased rims (placed by the note's width) do not stand for the body's edge.
    struct Case { const char* name; bool curved; };
    for (const auto& c : { Case { "straight", false }, Case { "curved", true } })
    {
        const auto paintWidth = [&] (double widthPx)
        {
            NoteSequence notes;
            ProbeRoll probe (notes);
            probe.setSize (kDefaultRollWidth, kDefaultRollHeight);
            probe.displaySettings.cleanView = true;
            probe.displaySettings.pitchPointsHidden = true;
            auto note = plainNote();
            note.lengthBeats = widthPx / 31.25;
            if (c.curved)
                note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) };
            notes.addNote (note);

            juce::Image image (juce::Image::ARGB, probe.getWidth(), probe.getHeight(), true);
            juce::Graphics g (image);
            probe.paint (g);
            return image;
        };

        const auto detailed = paintWidth (4.25);
        const auto simplified = paintWidth (3.75);

        EXPECT_TRUE (near (detailed.getPixelAt (110, 350), simplified.getPixelAt (110, 350), 24))
            << c.name << ": " << describe (detailed.getPixelAt (110, 350)) << " / " << describe (simplified.getPixelAt (110, 350));

        // The rectangle draws nowhere the detailed note left untouched; a ribbon's rounded start may
        // leave the rectangle's quarter-covered corner pixels bare, so curved, a pixel may lie next
        // to the detailed drawing.
        const auto inked = [&] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y) != empty.getPixelAt (x, y); };
        const int reach = c.curved ? 1 : 0;
        const auto inkedNear = [&] (const juce::Image& image, int x, int y)
        {
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (inked (image, x + dx, y + dy))
                        return true;
            return false;
        };
        int topDetailed = -1, topSimplified = -1;
        for (int y = 330; y < 372; ++y)
        {
            if (topDetailed < 0 && inked (detailed, 110, y))
                topDetailed = y;
            if (topSimplified < 0 && inked (simplified, 110, y))
                topSimplified = y;
            for (int x = 100; x < 120; ++x)
                EXPECT_FALSE (inked (simplified, x, y) && ! inkedNear (detailed, x, y)) << c.name << " at " << x << ", " << y;
        }

        EXPECT_NEAR (topSimplified, topDetailed, c.curved ? 1 : 0) << c.name;
    }
}

TEST_F (RollNoteRender, BelowFourDevicePixelsOfRowHeightACurvedNoteFollowsItsCurveAndASelectedOneKeepsItsHandles)
{
    // Rows 3 px high (vertical zoom 0.8) at scale 1, and 1.875 px (zoom 0.5), 3.75 device px, at
    // scale 2: both below 4 device pixels. The note bends 8 semitones up and back over 8 beats,
    // 250 px: its curve rises 24 px, or 15 px, above its row, far beyond the row itself.
    struct Case { const char* name; float scale, verticalZoom; };
    for (const auto& c : { Case { "rows of 3 px at scale 1", 1.0f, 0.8f }, Case { "rows of 3.75 device px at scale 2", 2.0f, 0.5f } })
    {
        NoteSequence notes;
        ProbeRoll probe (notes);
        probe.setSize (kDefaultRollWidth, kDefaultRollHeight);
        probe.displaySettings.cleanView = true;           // no base-pitch guide along the row
        probe.displaySettings.pitchPointsHidden = true;   // no markers over the sampled pixels
        probe.viewModel.verticalZoom = c.verticalZoom;
        probe.viewModel.scrollKey = 0.0f;
        probe.tool = PianoRollTool::pencil;

        const auto paint = [&]
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (probe.getWidth() * c.scale),
                               juce::roundToInt (probe.getHeight() * c.scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            probe.paint (g);
            return image;
        };
        const auto blank = paint();

        auto note = plainNote();
        note.lengthBeats = 8.0;
        PitchPoint top (0.5, 8.0);
        top.handleOutX = 0.1;    // a tenth of the note (25 px) right
        top.handleOutY = -4.0;   // and four rows down
        note.pitchPoints = { PitchPoint (0.0, 0.0), top, PitchPoint (1.0, 0.0) };
        const int id = notes.addNote (note);

        const auto image = paint();
        probe.syncNotesFromModel();
        const auto& drawn = probe.localNotes.front();
        const auto geo = RollNoteQueries { probe }.getNoteGeometry (drawn);
        ASSERT_LT (geo.keyHeight * c.scale, 4.0f) << c.name;

        const auto inked = [&] (const juce::Image& frame, int x, int y) { return frame.getPixelAt (x, y) != blank.getPixelAt (x, y); };
        for (const double t : { 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9 })
        {
            // The curve's place in device pixels: y = row centre - value x row height.
            const float x = geo.x + geo.width * static_cast<float> (t);
            const float value = static_cast<float> (drawn.pitchAtBeat (drawn.startBeat + t * drawn.lengthBeats));
            const float y = geo.rowCentre - value * geo.keyHeight;
            const int dx = static_cast<int> (x * c.scale), dy = static_cast<int> (y * c.scale);

            bool found = false;
            for (int d = -1; d <= 1; ++d)
                found = found || inked (image, dx, dy + d);
            EXPECT_TRUE (found) << c.name << ": nothing drawn on the curve at t " << t << " (" << dx << ", " << dy << ")";

            // Where the curve lies well above the row, the row itself is left bare.
            if (value * geo.keyHeight > 6.0f)
            {
                EXPECT_FALSE (inked (image, dx, static_cast<int> (geo.rowCentre * c.scale))) << c.name << ": the row is drawn at t " << t;
            }
        }

        // Selected, with its bent point's handle selected: the handle's disc is drawn at its end.
        probe.noteSelection.selectedNoteIds = { id };
        probe.noteSelection.primaryNoteId = id;
        probe.noteSelection.selectedPoints.insert ({ id, 1 });
        const auto selected = paint();
        const float hx = geo.x + geo.width * static_cast<float> (top.time + top.handleOutX);
        const float hy = geo.rowCentre - static_cast<float> (top.value + top.handleOutY) * geo.keyHeight;
        const auto handle = selected.getPixelAt (juce::roundToInt (hx * c.scale), juce::roundToInt (hy * c.scale));
        EXPECT_TRUE (near (handle, juce::Colour (0xFFF97316), 40)) << c.name << ": " << describe (handle);
    }
}
