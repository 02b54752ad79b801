// The Stamp tool on a roll: wheel steps, a chord stamped by a drag, the panel and ghost painted into
// an image, patterns placed and saved, and the custom chord editor.
#include "RollGestureSupport.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "pianoroll/stamps/StampPanelLayout.h"
#include "support/PicturesForPeople.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
// Drives the piano roll's Stamp tool with made-up mouse and wheel events, then checks the notes,
// the undo count, the tool's state and the painted pixels. The roll subclass opens up members the
// tests need and catches popup menus, so a test can read a menu and pick an item without a window.
// The fixture owns the note sequence and builds the roll on it. A typical test builds the roll,
// paints once so that the panel's bounds are laid out, and then presses, drags and releases. The
// pattern library is a single shared object, so it is emptied around each test, while patterns and
// custom chords go to disk through the same paths the tests read back.
class StampRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::paintStampPreview;
    using PianoRollEditor::stamp;
    using PianoRollEditor::noteLook;

    // Keeps the menu and its callback instead of opening anything. The test later calls
    // chooseFromMenu with an item's id, which stands in for the user's click.
    void showRollMenu (juce::PopupMenu menu, juce::Point<int>, int, std::function<void (int)> onResult) override
    {
        shownMenus.push_back (std::move (menu));
        chooseFromMenu = std::move (onResult);
    }

    // Menus in the order they were asked for. An empty list is how a test proves that a press
    // opened none.
    std::vector<juce::PopupMenu> shownMenus;
    // Belongs to the latest menu, since a later one overwrites it. It is empty until a menu has
    // been asked for, and calling an empty std::function throws.
    std::function<void (int)> chooseFromMenu;
};

// The base class is set up first and torn down last, so the roll and the library are dealt with
// while its set-up is still in force.
class StampTool : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        // The library outlives a single test, so patterns left in it would shift the indices and
        // counts that the next test relies on.
        StampLibrary::getInstance().patterns.clear();
        StampLibrary::getInstance().allTags.clear();
    }

    void TearDown() override
    {
        // The roll works on the fixture's sequence and goes first, before the base class undoes
        // its set-up.
        roll.reset();
        StampLibrary::getInstance().patterns.clear();
        RedirectedFolders::TearDown();
    }

    // Can be called again within a test to get a roll with fresh tool state. The notes live in the
    // sequence, outside the roll, so they stay unless the test clears them. A custom chord file
    // has to be written before this call to be there when the roll is built.
    void makeRoll()
    {
        roll = std::make_unique<StampRoll> (sequence);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->tool = PianoRollTool::stamp;
    }

    // Builds an event at one point for a press that began at another. The last argument tells JUCE
    // whether the mouse has been dragged, and it is true as soon as the two points differ. The
    // click count stays 1, so no double click arises.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, 1, at != pressedAt };
    }

    /** A left-button press at one point, dragged to the other and released there. */
    void leftDrag (juce::Point<float> press, juce::Point<float> end)
    {
        roll->mouseDown (event (press, press, juce::ModifierKeys::leftButtonModifier));
        roll->mouseDrag (event (end, press, juce::ModifierKeys::leftButtonModifier));
        // The release carries no button flag, because the button is already up by then.
        roll->mouseUp (event (end, press, {}));
    }

    // Turns the wheel at a fixed point, (300, 300). A delta of 0.2 makes one step in these tests,
    // and the braces set the remaining wheel fields to zero.
    void wheel (float delta, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details {};
        details.deltaY = delta;
        roll->mouseWheelMove (event ({ 300.0f, 300.0f }, { 300.0f, 300.0f }, mods), details);
    }

    // Paints the whole roll into an image that starts out transparent. Many tests drop the picture
    // and call this for its other effect: painting lays out the panel's bounds, and the presses
    // aim at those.
    juce::Image paintFrame()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    // Pairs of pitch and length in the sequence's own order. Comparisons therefore check the order
    // of the notes too, but not their start beats.
    std::vector<std::pair<int, double>> notes() const
    {
        std::vector<std::pair<int, double>> result;

        for (const auto& n : sequence.getNotes())
            result.emplace_back (n.noteNumber, n.lengthBeats);

        return result;
    }

    PinnedSettings pinned;
    // Declared before the roll, so that it is destroyed after the roll that was built on it.
    NoteSequence sequence;
    std::unique_ptr<StampRoll> roll;
};
} // namespace

TEST_F (StampTool, theWheelStepsChordFamilyAndInversion)
{
    makeRoll();
    wheel (0.2f, juce::ModifierKeys::ctrlModifier);
    // One step up from family 2, the triads.
    EXPECT_EQ (roll->stamp->stampChordFamily, 3);
    wheel (0.1f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (roll->stamp->stampChordFamily, 3);                // below one step: summed, nothing yet
    wheel (0.1f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (roll->stamp->stampChordFamily, 4);
    // Without a modifier key the wheel steps the chord within its family. One step down from index
    // 0 gives 9, so this family holds ten chords.
    wheel (-0.2f);
    EXPECT_EQ (roll->stamp->stampChordIndex, 9);                 // wraps around the Extended table
    wheel (0.2f, juce::ModifierKeys::shiftModifier);
    wheel (0.2f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (roll->stamp->stampInversion, 2);

    // Four steps from family 4 across seven families: (4 + 4) mod 7 = 1. The way there leads
    // through family 0, and that passage is what resets the inversion.
    for (int i = 0; i < 4; ++i)
        wheel (0.2f, juce::ModifierKeys::ctrlModifier);   // 5, 6 (empty Custom), 0, 1

    EXPECT_EQ (roll->stamp->stampChordFamily, 1);
    EXPECT_EQ (roll->stamp->stampInversion, 0);                  // limited when the one-note Single chord came by
}

// The root on 60 gives 60, 64 and 67, and the drag from beat 2 to beat 3 gives them a length of 1.
TEST_F (StampTool, aOneBeatDragOnEmptyGridPlacesTheChordAsOneUndoStep)
{
    makeRoll();
    paintFrame();
    const auto undoBefore = sequence.getUndoCount();
    const juce::Point<float> press (xOfBeat (2.0), yOfPitch (60));
    const juce::Point<float> end (xOfBeat (3.0), yOfPitch (60));
    roll->mouseDown (event (press, press, juce::ModifierKeys::leftButtonModifier));
    // The press only anchors the chord. The notes are written at the release, with the length the
    // drag has reached by then.
    EXPECT_TRUE (roll->stamp->stampPressActive);
    roll->mouseDrag (event (end, press, juce::ModifierKeys::leftButtonModifier));
    roll->mouseUp (event (end, press, {}));

    EXPECT_EQ (notes(), (std::vector<std::pair<int, double>> { { 60, 1.0 }, { 64, 1.0 }, { 67, 1.0 } }));
    // Three notes count as one step, so a single undo takes the whole chord away again.
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);
    sequence.undo();
    EXPECT_TRUE (sequence.getNotes().empty());
}

TEST_F (StampTool, aTwoBeatDragBecomesTheLengthOfTheNextStampAndOfThePencil)
{
    makeRoll();
    paintFrame();
    const juce::Point<float> press (xOfBeat (2.0), yOfPitch (60));
    const juce::Point<float> end (xOfBeat (4.0), yOfPitch (60));
    leftDrag (press, end);

    // The length is kept in two places: one for the next stamp, the other shared with the pencil.
    EXPECT_DOUBLE_EQ (roll->stamp->stampDefaultLength, 2.0);
    EXPECT_DOUBLE_EQ (roll->quickSettings.lastNoteLength, 2.0);

    // A click places the remembered length.
    const juce::Point<float> click (xOfBeat (8.0), yOfPitch (60));
    // Press and release at the same point give no length of their own, so the one from the drag
    // before is used.
    roll->mouseDown (event (click, click, juce::ModifierKeys::leftButtonModifier));
    roll->mouseUp (event (click, click, {}));
    for (const auto& note : sequence.getNotes())
        EXPECT_DOUBLE_EQ (note.lengthBeats, 2.0) << note.startBeat;
    // Three notes from the drag and three from the click. Without this count the loop above would
    // also pass on an empty sequence.
    EXPECT_EQ (sequence.getNotes().size(), 6u);
}

TEST_F (StampTool, aDragFromANoteMovesItAndStampsNothing)
{
    makeRoll();
    // The note covers beats 1 to 2, so the press at 1.5 lands inside it.
    const auto id = sequence.addNote (makeNote (60, 1.0, 1.0));
    // The note went straight into the sequence, past the roll, which has to take it over before a
    // press can find it.
    roll->syncNotesFromModel();
    paintFrame();
    const auto undoBefore = sequence.getUndoCount();
    const juce::Point<float> press (xOfBeat (1.5), yOfPitch (60));
    const juce::Point<float> end (xOfBeat (3.5), yOfPitch (62));
    roll->mouseDown (event (press, press, juce::ModifierKeys::leftButtonModifier));
    // A note under the mouse wins over the Stamp: the press selects it and starts no chord.
    EXPECT_FALSE (roll->stamp->stampPressActive);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { id });
    roll->mouseDrag (event (end, press, juce::ModifierKeys::leftButtonModifier));
    roll->mouseUp (event (end, press, {}));

    ASSERT_EQ (sequence.getNotes().size(), 1u);
    EXPECT_EQ (sequence.getNotes()[0].noteNumber, 62);
    // The drag runs from 1.5 to 3.5, which is 2 beats, and moves the start from 1 to 3. The pitch
    // goes up by 2 in the same way.
    EXPECT_DOUBLE_EQ (sequence.getNotes()[0].startBeat, 3.0);
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);
}

TEST_F (StampTool, aGridPressOnThePatternsTabWithoutAPatternAnchorsTheChord)
{
    makeRoll();
    // Tab 1 holds the patterns. The library is empty here, so there is no pattern to place and the
    // press falls back to the current chord.
    roll->stamp->stampPanelTab = 1;
    paintFrame();
    const juce::Point<float> press (xOfBeat (2.0), yOfPitch (60));
    roll->mouseDown (event (press, press, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (roll->stamp->stampPressActive);
    EXPECT_EQ (roll->stamp->stampPressPitch, 60);
    roll->mouseUp (event (press, press, {}));

    EXPECT_FALSE (roll->stamp->stampPressActive);
    // A plain click takes the default length, which is 1 beat as long as no drag has changed it.
    EXPECT_EQ (notes(), (std::vector<std::pair<int, double>> { { 60, 1.0 }, { 64, 1.0 }, { 67, 1.0 } }));
}

TEST_F (StampTool, theAnchorAndTheEndOfAStampAreSnappedAltOrNot)
{
    // Half-beat grid: a press at 2.3 anchors at 2.5, a release at 4.1 ends at 4.0, so the chord is 1.5 beats.
    struct Case { const char* keys; juce::ModifierKeys mods; };
    const Case cases[] = { { "plain", {} }, { "Alt", juce::ModifierKeys::altModifier } };
    makeRoll();
    // Two divisions to the beat put the lines at 2.0, 2.5 and so on. Snapping goes to the nearest
    // line, not the one before: 2.3 is 0.2 away from 2.5 but 0.3 away from 2.0.
    roll->gridState.gridDivision = 2;
    roll->gridState.timeSnap = true;
    paintFrame();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keys);
        // Notes from the case before would break the count of three below.
        sequence.clearNotes();
        const juce::Point<float> press (xOfBeat (2.3), yOfPitch (60));
        const juce::Point<float> end (xOfBeat (4.1), yOfPitch (60));
        roll->mouseDown (event (press, press, c.mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        EXPECT_DOUBLE_EQ (roll->stamp->stampPressBeat, 2.5);
        roll->mouseDrag (event (end, press, c.mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        // The button flag is gone at the release, but the key is still held, so the end of the
        // stamp is tested with Alt as well.
        roll->mouseUp (event (end, press, c.mods));

        ASSERT_EQ (sequence.getNotes().size(), 3u);
        for (const auto& note : sequence.getNotes())
        {
            EXPECT_DOUBLE_EQ (note.startBeat, 2.5);
            EXPECT_DOUBLE_EQ (note.lengthBeats, 1.5);
        }
    }
}

TEST_F (StampTool, aChordWithoutNotesStillEndsAsOneUndoStepAndEmptiesTheSelection)
{
    makeRoll();
    const int old = sequence.addNote (makeNote (40, 10.0, 1.0));
    roll->syncNotesFromModel();
    roll->noteSelection.selectedNoteIds = { old };
    // The chord goes into the list directly, because the editor refuses to save one with fewer
    // than two intervals.
    roll->stamp->customChords.push_back ({ "Nothing", {}, "Custom", true });
    // The family table is built from the custom chords and has to be rebuilt after the list
    // changes, before family 6 is selected.
    roll->stamp->rebuildCustomChordTable();
    roll->stamp->stampChordFamily = 6;
    roll->stamp->stampChordIndex = 0;
    // Makes sure the chosen chord really is the empty one and not a fallback with a note in it, or
    // the checks below would say nothing.
    ASSERT_TRUE (roll->stamp->getCurrentChordIntervals().empty());
    paintFrame();
    const auto undoBefore = sequence.getUndoCount();

    leftDrag ({ xOfBeat (2.0), yOfPitch (60) }, { xOfBeat (3.0), yOfPitch (60) });

    EXPECT_EQ (sequence.getNotes().size(), 1u);
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);
    // The placed notes replace the selection. With none placed, even the note that was selected
    // before drops out.
    EXPECT_TRUE (roll->noteSelection.selectedNoteIds.empty());
}

TEST_F (StampTool, thePanelSitsTopRightAndKeepsItsHeightAcrossFamilies)
{
    makeRoll();
    paintFrame();
    EXPECT_FLOAT_EQ (roll->stamp->stampPanelBounds.getX(), (float) (kDefaultRollWidth - 432));
    const auto height = roll->stamp->stampPanelBounds.getHeight();

    // Runs through families 0 to 6, including the Custom family, which is empty here. The number
    // of chords must not change the height.
    for (int family = 0; family < 7; ++family)
    {
        roll->stamp->stampChordFamily = family;
        paintFrame();
        EXPECT_FLOAT_EQ (roll->stamp->stampPanelBounds.getHeight(), height) << family;
    }

    roll->tool = PianoRollTool::pencil;
    paintFrame();
    // Painting with another tool clears the bounds, so a later press at that place can't hit a
    // panel that is no longer drawn.
    EXPECT_TRUE (roll->stamp->stampPanelBounds.isEmpty());
}

TEST_F (StampTool, noGhostIsDrawnOverThePanelOrOutsideTheGrid)
{
    makeRoll();
    // The centre of the panel is read further down, and it is known only after a paint.
    paintFrame();

    // Runs the ghost painter alone on a transparent image, so a pixel with any alpha comes from
    // the ghost. Looking at every second pixel in both directions is enough to tell something from
    // nothing.
    const auto ghostPixels = [this] (juce::Point<float> hover)
    {
        roll->stamp->stampHoverPosition = hover;
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paintStampPreview (g);
        int painted = 0;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                painted += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

        return painted;
    };

    // A spot where the ghost must appear. It shows that the zeros below come from the place and
    // not from a painter that draws nothing at all.
    EXPECT_GT (ghostPixels ({ xOfBeat (2.0), yOfPitch (60) }), 0);
    EXPECT_EQ (ghostPixels (roll->stamp->stampPanelBounds.getCentre()), 0);
    EXPECT_EQ (ghostPixels ({ 20.0f, yOfPitch (60) }), 0);   // over the key column
    EXPECT_EQ (ghostPixels ({ xOfBeat (2.0), 40.0f }), 0);   // over the header
}

TEST_F (StampTool, everyGhostNoteTakesTheDragsStrengthWhetherChordArpeggioOrBass)
{
    makeRoll();
    paintFrame();
    auto& stamp = *roll->stamp;
    stamp.stampChordFamily = 2;   // Triads: Major
    stamp.stampChordIndex = 0;

    // The sampled note starts at beat 2 on pitch 60: the first arpeggio step with Arp, the bass with
    // Bass. Full strength is 0x59 while the length is dragged, 0x40 otherwise, for every kind.
    struct Case { const char* what; bool arp, bass, dragging; int alpha; };
    const Case cases[] = {
        { "chord note", false, false, false, 0x40 },
        { "chord note, dragged", false, false, true, 0x59 },
        { "arpeggio note", true, false, false, 0x40 },
        { "arpeggio note, dragged", true, false, true, 0x59 },
        { "bass note", false, true, false, 0x40 },
        { "bass note, dragged", false, true, true, 0x59 },
    };
    for (const auto& c : cases)
    {
        stamp.stampArpEnabled = c.arp;
        // With the bass on, the chord moves up an octave to 72, 76 and 79, so the ghost on pitch
        // 60 is the bass alone.
        stamp.stampBassMode = c.bass;
        // The press is set by hand instead of through mouse events, so the ghost painter can be
        // run on either state directly.
        stamp.stampPressActive = c.dragging;
        stamp.stampPressBeat = 2.0;
        stamp.stampPressPitch = 60;
        // While dragging, the ghost stays at the pressed beat and the hover point marks its end, 2
        // beats on. Otherwise the ghost starts at the hover point itself.
        stamp.stampHoverPosition = { xOfBeat (c.dragging ? 4.0 : 2.0), yOfPitch (60) };

        // A new image for each case, since translucent ghosts drawn over each other would add up
        // to a higher alpha.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        {
            // The inner scope ends the Graphics object, and with it the drawing, before a pixel is
            // read.
            juce::Graphics g (image);
            roll->paintStampPreview (g);
        }
        // Six pixels in from the left edge keeps the sample inside the note. The background is
        // transparent, so the alpha read here is that of the ghost itself, give or take 1 for
        // rounding.
        const auto pixel = image.getPixelAt ((int) xOfBeat (2.0) + 6, (int) yOfPitch (60));
        EXPECT_NEAR (pixel.getAlpha(), c.alpha, 1) << c.what;
    }
    stamp.stampPressActive = false;
}

TEST_F (StampTool, aPatternPlacedHighLandsItsTopNotesOn127InOneUndoStep)
{
    makeRoll();
    auto pattern = StampPattern::fromNotes ({ makeNote (60, 4.0, 1.0), makeNote (64, 4.5, 1.0), makeNote (67, 5.0, 0.5) });
    pattern.name = "Riff";
    ASSERT_TRUE (StampLibrary::getInstance().savePattern (pattern));
    // An index into the library's list, where the pattern just saved is the first.
    roll->stamp->selectedPatternIndex = 0;
    const auto undoBefore = sequence.getUndoCount();

    // The pattern's lowest note goes to 125 and the others keep their distance of 4 and 7. That
    // would be 129 and 132, so both stop at 127 and stay two separate notes.
    roll->stamp->placeStampPattern (1.0, 125);
    EXPECT_EQ (notes(), (std::vector<std::pair<int, double>> { { 125, 1.0 }, { 127, 1.0 }, { 127, 0.5 } }));
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);
}

TEST_F (StampTool, selectedNotesAreSavedAsAPatternAndAFailedWriteIsToldAndNotListed)
{
    makeRoll();
    for (const auto& n : { makeNote (60, 4.0, 1.0), makeNote (64, 4.5, 1.0) })
        roll->noteSelection.selectedNoteIds.insert (sequence.addNote (n));

    roll->stamp->openSaveAsPatternPanel();
    ASSERT_TRUE (roll->panelFlags.saveAsPatternOpen);
    // Nobody typed a name, so the pattern takes the numbered default. The space in it becomes an
    // underscore in the file name.
    roll->stamp->commitSaveAsPattern();
    EXPECT_FALSE (roll->panelFlags.saveAsPatternOpen);
    ASSERT_EQ (StampLibrary::getInstance().getNumPatterns(), 1);
    EXPECT_EQ (StampLibrary::getInstance().patterns[0].name, "Pattern 1");
    EXPECT_EQ (roll->stamp->stampPanelTab, 1);
    EXPECT_EQ (roll->stamp->selectedPatternIndex, 0);
    EXPECT_TRUE (StampLibrary::getUserFolder().getChildFile ("Pattern_1.glkstamp").existsAsFile());

    ASSERT_TRUE (StampLibrary::getUserFolder().deleteRecursively());
    // A plain file now stands where the folder belongs, so no pattern can be written below it. The
    // library still lists the first pattern, as its list is held in memory.
    ASSERT_TRUE (StampLibrary::getUserFolder().replaceWithText ("in the way"));
    roll->stamp->openSaveAsPatternPanel();
    roll->stamp->commitSaveAsPattern();
    EXPECT_EQ (StampLibrary::getInstance().getNumPatterns(), 1);
    EXPECT_EQ (roll->getToastTitle(), "Failed to write file:");
    // The number in the name has moved on to 2, because one pattern is listed already.
    EXPECT_TRUE (roll->getToastMessage().endsWith ("Pattern_2.glkstamp"));
    EXPECT_TRUE (roll->panelFlags.saveAsPatternOpen);                  // the work is still there
}

TEST_F (StampTool, aChordFileHoldingAnObjectIsLeftAloneAndOneIntervalChordsAreRefused)
{
    const auto file = customChordsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Valid JSON, but an object where a list of chords is expected. It has to be on disk before
    // the roll is built.
    ASSERT_TRUE (file.replaceWithText (R"({"name": "not a list"})"));
    makeRoll();
    EXPECT_TRUE (roll->stamp->customChords.empty());
    EXPECT_TRUE (roll->stamp->getChordFamilyTable (6).empty());
    // Building the roll must not write an empty list over a file it could not use.
    EXPECT_EQ (file.loadFileAsString(), R"({"name": "not a list"})");

    // "+ Create", a name, then Save with the root alone: refused, the editor stays open.
    paintFrame();
    // The prompt answers at once with a confirmed name, so no dialogue opens and the next check
    // can follow directly.
    roll->stamp->stampPrompter.askText = [] (auto&&, auto&&, auto&&, auto&&, auto&&, std::function<void (bool, const juce::String&)> done)
    { done (true, "Wide"); };
    const juce::Point<float> create = roll->stamp->stampCreateButtonBounds.getCentre();
    roll->mouseDown (event (create, create, juce::ModifierKeys::leftButtonModifier));
    ASSERT_TRUE (roll->stamp->customChordEditorOpen);

    // The corner of the editor's box, 170 to the left of the roll's centre and 180 above it. The
    // points below are offsets from this corner and must follow any change to the editor's layout.
    const float boxX = kDefaultRollWidth / 2.0f - 170.0f, boxY = kDefaultRollHeight / 2.0f - 180.0f;
    const juce::Point<float> nameBox (boxX + 40.0f, boxY + 70.0f), save (boxX + 250.0f, boxY + 240.0f);
    // The keyboard starts 20 in from the box, and its white keys are 20 wide. Seven white keys
    // make an octave, so key 7 adds interval 12. The extra 5 puts the press inside the key.
    const juce::Point<float> octaveKey (boxX + 20.0f + 7 * 20.0f + 5.0f, boxY + 112.0f + 50.0f);
    const juce::Point<float> rootKey (boxX + 25.0f, boxY + 112.0f + 50.0f);
    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (nameBox.x, nameBox.y));
    EXPECT_EQ (roll->stamp->customChordEditName, "Wide");
    // The press is handled, yet nothing is saved: the root alone is no chord.
    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (save.x, save.y));
    EXPECT_TRUE (roll->stamp->customChordEditorOpen);
    EXPECT_TRUE (roll->stamp->customChords.empty());

    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (rootKey.x, rootKey.y));
    EXPECT_EQ (roll->stamp->customChordEditIntervals, std::vector<int> { 0 });   // the root never goes
    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (octaveKey.x, octaveKey.y));
    EXPECT_EQ (roll->stamp->customChordEditIntervals, (std::vector<int> { 0, 12 }));
    // With 0 and 12 in place the same press saves the chord, closes the editor and selects the
    // Custom family.
    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (save.x, save.y));
    EXPECT_FALSE (roll->stamp->customChordEditorOpen);
    ASSERT_EQ (roll->stamp->customChords.size(), 1u);
    EXPECT_EQ (roll->stamp->stampChordFamily, 6);
    EXPECT_STREQ (roll->stamp->getCurrentChordName(), "Wide");
    // The object that was in the file gives way to the chord list only now, when there is a chord
    // to save.
    EXPECT_TRUE (file.loadFileAsString().contains ("\"Wide\""));
}


TEST_F (StampTool, paintsEveryStateAMusicianSees)
{
    for (const auto& n : { makeNote (60, 0.0, 2.0), makeNote (64, 0.0, 2.0), makeNote (67, 0.0, 2.0) })
        sequence.addNote (n);

    makeRoll();
    roll->syncNotesFromModel();
    paintFrame();
    roll->stamp->stampHoverPosition = { xOfBeat (5.0), yOfPitch (62) };
    testpictures::keep (paintFrame(), "stamp_chords");

    // The three switches go on together, so the panel shows its arpeggio and bass controls at
    // once.
    roll->stamp->stampArpEnabled = roll->stamp->stampBassMode = roll->stamp->stampArpIncludeBass = true;
    roll->stamp->stampChordFamily = 3;
    roll->stamp->stampInversion = 1;
    const auto before = roll->stamp->stampPanelBounds.getHeight();
    const auto arp = paintFrame();
    // The arpeggio controls need extra room, unlike a change of family, which leaves the height
    // alone.
    EXPECT_GT (roll->stamp->stampPanelBounds.getHeight(), before);
    testpictures::keep (arp, "stamp_arp_bass");

    for (int i = 0; i < 3; ++i)
    {
        auto pattern = StampPattern::fromNotes ({ makeNote (60 + i, 0.0, 1.0), makeNote (64, 1.0, 1.0),
                                                  makeNote (67, 2.0, 2.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }) });
        pattern.name = "Riff " + juce::String (i);
        pattern.tags = { i == 0 ? "bass" : "lead" };
        ASSERT_TRUE (StampLibrary::getInstance().savePattern (pattern));
    }

    roll->stamp->stampPanelTab = 1;
    roll->stamp->selectedPatternIndex = 1;
    testpictures::keep (paintFrame(), "stamp_patterns");

    roll->noteSelection.selectedNoteIds = { 1, 2, 3 };
    roll->stamp->openSaveAsPatternPanel();
    testpictures::keep (paintFrame(), "stamp_save_as_pattern");
    // Closed again so that the press on the create button below reaches the Stamp panel.
    roll->stamp->closeSaveAsPatternPanel();

    roll->stamp->stampPanelTab = 0;
    // Back on the chords tab, the panel needs a paint before the bounds of its create button can
    // be used.
    paintFrame();
    const auto create = roll->stamp->stampCreateButtonBounds.getCentre();
    roll->mouseDown (event (create, create, juce::ModifierKeys::leftButtonModifier));
    testpictures::keep (paintFrame(), "stamp_chord_editor");
}

TEST_F (StampTool, thePatternMenuActsOnTheFileItWasOpenedFor)
{
    makeRoll();
    auto pattern = StampPattern::fromNotes ({ makeNote (60, 0.0, 1.0) });
    pattern.name = "Riff";
    ASSERT_TRUE (StampLibrary::getInstance().savePattern (pattern));
    // Saving fills in the pattern's file. The menu's results are tied to this file and not to an
    // index, which may change while a menu is open.
    const auto file = pattern.file;
    // A reference into the library's vector. It holds as long as no pattern is added or removed,
    // so it is not used after the delete below.
    auto& stored = StampLibrary::getInstance().patterns[0];

    juce::String answer;
    // The answer is captured by reference, so changing the variable changes what the next prompt
    // returns.
    roll->stamp->stampPrompter.askText = [&answer] (auto&&, auto&&, auto&&, auto&&, auto&&, std::function<void (bool, const juce::String&)> done)
    { done (true, answer); };

    answer = "Drums, , LoFi, drums";
    // Result 2 edits the tags. The text is split at commas, and each part is trimmed and put in
    // lower case. The empty part is dropped, while the second "drums" is kept.
    roll->stamp->applyPatternMenuResult (2, file);
    EXPECT_EQ (stored.tags, (std::vector<juce::String> { "drums", "lofi", "drums" }));
    // Reads the file again to show that the change reached the disk and not just the list in
    // memory.
    EXPECT_EQ (StampLibrary::readPatternFile (file, false).tags, stored.tags);

    answer = "  Groove  ";
    // Result 1 renames. The name is trimmed but keeps its capitals, and the pattern stays in the
    // same file.
    roll->stamp->applyPatternMenuResult (1, file);
    EXPECT_EQ (StampLibrary::readPatternFile (file, false).name, "Groove");

    roll->stamp->applyPatternMenuResult (3, file.getSiblingFile ("Other.glkstamp"));   // not listed: nothing happens
    EXPECT_EQ (StampLibrary::getInstance().getNumPatterns(), 1);

    roll->stamp->selectedPatternIndex = 0;
    // Result 3 deletes the entry and its file. The deleted pattern was the selected one, so the
    // selection goes to -1, meaning none.
    roll->stamp->applyPatternMenuResult (3, file);
    EXPECT_EQ (StampLibrary::getInstance().getNumPatterns(), 0);
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (roll->stamp->selectedPatternIndex, -1);
}

TEST_F (StampTool, theGateFollowsADragAlongItsTrackWithinItsLimits)
{
    makeRoll();
    // Switched on before the paint, so that the gate's track is laid out when its bounds are read.
    roll->stamp->stampArpEnabled = true;
    paintFrame();
    const auto track = roll->stamp->stampGateTrackBounds;
    const juce::Point<float> press (track.getX() + track.getWidth() * 0.5f, track.getCentreY());
    roll->mouseDown (event (press, press, juce::ModifierKeys::leftButtonModifier));
    // The gate follows the position along the track, so the middle gives about 0.5. The tolerance
    // leaves room for pixel rounding.
    EXPECT_NEAR (roll->stamp->stampArpGate, 0.5, 0.01);

    const juce::Point<float> left (track.getX() - 50.0f, track.getCentreY());
    roll->mouseDrag (event (left, press, juce::ModifierKeys::leftButtonModifier));
    // The drag goes on left of the track, where the gate stops at its lower limit of 0.05 and does
    // not reach 0 or below.
    EXPECT_DOUBLE_EQ (roll->stamp->stampArpGate, 0.05);
    roll->mouseUp (event (left, press, {}));
    // A release after a gate drag must not stamp a chord.
    EXPECT_TRUE (sequence.getNotes().empty());
}

TEST_F (StampTool, aGateDragWhoseTrackWentAwayLeavesTheGateAsItWas)
{
    makeRoll();
    roll->stamp->stampArpEnabled = true;
    paintFrame();
    const auto track = roll->stamp->stampGateTrackBounds;
    const juce::Point<float> press (track.getX() + track.getWidth() * 0.5f, track.getCentreY());
    roll->mouseDown (event (press, press, juce::ModifierKeys::leftButtonModifier));
    const auto gate = roll->stamp->stampArpGate;

    // Another tool is chosen mid-drag and painted (the panel and its track go), then the Stamp comes back.
    roll->tool = PianoRollTool::pencil;
    paintFrame();
    roll->tool = PianoRollTool::stamp;

    // Two points far apart: if either were still measured against a track, the gate would move.
    // The track's bounds are empty now, and a share of an empty width means nothing.
    for (const float x : { 0.0f, 300.0f })
    {
        roll->mouseDrag (event ({ x, track.getCentreY() }, press, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (roll->stamp->stampArpGate, gate) << x;
    }
    roll->mouseUp (event ({ 300.0f, track.getCentreY() }, press, {}));
}

TEST_F (StampTool, theSaveAsPatternPanelsAddChipTakesATagAsTypedWithEitherButton)
{
    makeRoll();
    for (const auto& n : { makeNote (60, 4.0, 1.0), makeNote (64, 4.5, 1.0) })
        roll->noteSelection.selectedNoteIds.insert (sequence.addNote (n));
    roll->stamp->openSaveAsPatternPanel();
    paintFrame();
    const auto add = roll->stamp->saveAsPatternAddTagBounds.getCentre();
    ASSERT_FALSE (roll->stamp->saveAsPatternAddTagBounds.isEmpty());

    struct Asked { juce::String title, message, field, label; };
    std::vector<Asked> asked;
    roll->stamp->stampPrompter.askText = [&asked] (const juce::String& title, const juce::String& message, const juce::String& field,
                                                   const juce::String& label, const juce::String&, std::function<void (bool, const juce::String&)> done)
    {
        asked.push_back ({ title, message, field, label });
        // The answer has spaces around it and capitals inside, to tell trimming from a change of
        // case.
        done (true, "  LoFi ");
    };

    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        roll->mouseDown (event (add, add, button));
        roll->mouseUp (event (add, add, {}));
    }

    // One prompt for each press. Three or four would mean that a release asks as well.
    ASSERT_EQ (asked.size(), 2u);
    for (const auto& a : asked)
    {
        EXPECT_EQ (a.title, "Add Tag");
        EXPECT_EQ (a.message, "Enter a new tag:");
        EXPECT_EQ (a.field, "tag");
        EXPECT_EQ (a.label, "Tag");
    }
    // The spaces are gone but the capitals stay, unlike the tags edited through the pattern menu.
    // A tag entered twice is kept twice.
    EXPECT_EQ (roll->stamp->pendingPatternTags, (std::vector<juce::String> { "LoFi", "LoFi" }));
    EXPECT_TRUE (roll->panelFlags.saveAsPatternOpen);
}

TEST_F (StampTool, editingACustomChordFromItsChipMenuOpensTheEditorOnTheCustomFamily)
{
    makeRoll();
    roll->stamp->customChords.push_back ({ "Wide", { 0, 7, 12 }, "Custom", false });
    roll->stamp->rebuildCustomChordTable();
    roll->stamp->stampChordFamily = 6;
    // Set to a value the editor would not use, so the 6 checked at the end must come from opening
    // it.
    roll->stamp->editingChordFamily = -1;
    paintFrame();

    // The first chip of the Custom family's row.
    const auto l = roll->stamp->layoutStampPanel();
    ASSERT_FALSE (l.chordChips.empty());
    const auto chip = l.chordChips.front().getCentre();
    roll->mouseDown (event (chip, chip, juce::ModifierKeys::rightButtonModifier));
    roll->mouseUp (event (chip, chip, {}));
    ASSERT_EQ (roll->shownMenus.size(), 1u);

    std::vector<juce::String> items;
    for (juce::PopupMenu::MenuItemIterator it (roll->shownMenus.front()); it.next();)
        items.push_back (it.getItem().text);
    EXPECT_EQ (items, (std::vector<juce::String> { "Edit \"Wide\"", "Delete \"Wide\"" }));

    // Id 1 is the edit item. The callback runs here just as it would after a click in the menu.
    roll->chooseFromMenu (1);
    EXPECT_TRUE (roll->stamp->customChordEditorOpen);
    EXPECT_EQ (roll->stamp->editingCustomChordIndex, 0);
    EXPECT_EQ (roll->stamp->editingChordFamily, 6);
    EXPECT_EQ (roll->stamp->customChordEditName, "Wide");
    EXPECT_EQ (roll->stamp->customChordEditIntervals, (std::vector<int> { 0, 7, 12 }));
    // The chord was stored with inversions off. The editor has to load that flag too, or saving
    // would switch it on unnoticed.
    EXPECT_FALSE (roll->stamp->customChordEditAllowInversions);
}


TEST_F (StampTool, aRightPressOnTheChordsTabChangesNothing)
{
    makeRoll();
    roll->stamp->stampChordFamily = 2;
    paintFrame();
    const auto l = roll->stamp->layoutStampPanel();
    ASSERT_GT (l.familyTabs.size(), 1u);
    ASSERT_GT (l.chordChips.size(), 1u);

    struct Case { const char* control; juce::Point<float> at; };
    // The targets are chosen so that acting on the press would show: tab 0 is not the family in
    // use, chip 1 is not the chord in use, and the switch and the other tab are both off.
    for (const auto& c : { Case { "a family tab", l.familyTabs[0].getCentre() }, Case { "a chord chip", l.chordChips[1].getCentre() },
                           Case { "the Arp switch", l.arpSwitch.getCentre() }, Case { "the Patterns tab", l.patternsTab.getCentre() } })
    {
        // Reset for each control, so a change caused by one can't hide or cause a failure in the
        // next.
        roll->stamp->stampChordFamily = 2;
        roll->stamp->stampChordIndex = 0;
        roll->stamp->stampArpEnabled = false;
        roll->stamp->stampPanelTab = 0;
        roll->mouseDown (event (c.at, c.at, juce::ModifierKeys::rightButtonModifier));
        roll->mouseUp (event (c.at, c.at, {}));
        EXPECT_EQ (roll->stamp->stampChordFamily, 2) << c.control;
        EXPECT_EQ (roll->stamp->stampChordIndex, 0) << c.control;
        EXPECT_FALSE (roll->stamp->stampArpEnabled) << c.control;
        EXPECT_EQ (roll->stamp->stampPanelTab, 0) << c.control;
        EXPECT_TRUE (roll->shownMenus.empty()) << c.control;
    }
}

TEST_F (StampTool, aChordListThatCannotBeWrittenIsToldWithItsPath)
{
    makeRoll();
    // Writing the list must fail, because a folder of that name already exists. The roll is built
    // before that, so loading is not affected.
    ASSERT_TRUE (customChordsFile().createDirectory().wasOk());   // a folder where the file belongs
    roll->stamp->customChords.push_back ({ "Kept", { 0, 7 }, "Custom", true });
    roll->stamp->saveCustomChords();
    EXPECT_EQ (roll->getToastTitle(), "Failed to write file:");
    EXPECT_EQ (roll->getToastMessage(), customChordsFile().getFullPathName());
}

TEST_F (StampTool, thePatternsTabGivesAHandOverItsCardsChipsAndButtonsAndScrollsOverItsWholeList)
{
    // Three patterns fill the list's first row and the left card of its second.
    for (int i = 0; i < 3; ++i)
    {
        auto pattern = StampPattern::fromNotes ({ makeNote (60 + i, 0.0, 1.0) });
        pattern.name = "Riff " + juce::String (i);
        pattern.tags = { "bass" };
        ASSERT_TRUE (StampLibrary::getInstance().savePattern (pattern));
    }

    makeRoll();
    roll->stamp->stampPanelTab = 1;
    paintFrame();
    // A reference to the bounds from the last paint, so it would change with the next one.
    const auto& cards = roll->stamp->patternCardBounds;
    ASSERT_EQ (cards.size(), 3u);
    ASSERT_FALSE (roll->stamp->patternTagChipBounds.empty());

    // Moves the mouse without a button and returns the cursor the roll has chosen for that point.
    const auto cursorAt = [this] (juce::Point<float> at)
    {
        roll->mouseMove (event (at, at, {}));
        return roll->getMouseCursor();
    };
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (cursorAt (cards[0].first.getCentre()) == hand);
    EXPECT_TRUE (cursorAt (roll->stamp->patternTagChipBounds.back().first.getCentre()) == hand);
    EXPECT_TRUE (cursorAt (roll->stamp->patternOpenFolderBounds.getCentre()) == hand);
    EXPECT_TRUE (cursorAt (roll->stamp->patternRescanBounds.getCentre()) == hand);

    // Right of the third card: inside the list, on no card.
    const juce::Point<float> gap (cards[1].first.getCentreX(), cards[2].first.getCentreY());
    ASSERT_TRUE (roll->stamp->patternBrowserListBounds.contains (gap));
    EXPECT_TRUE (cursorAt (gap) == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    const int chord = roll->stamp->stampChordIndex;
    juce::MouseWheelDetails details {};
    // Five times the travel of one chord step, so a wheel that still reached the chord would not
    // go unnoticed for want of travel.
    details.deltaY = -1.0f;
    roll->mouseWheelMove (event (gap, gap, {}), details);
    EXPECT_EQ (roll->stamp->stampChordIndex, chord) << "the wheel scrolls the list, it does not step the chord";
}

TEST_F (StampTool, aStampedChordBecomesTheSelectionWithItsRootPrimaryAndTakesTheExpressionDefaults)
{
    makeRoll();
    const int old = sequence.addNote (makeNote (40, 10.0, 1.0));
    roll->syncNotesFromModel();
    // An older note is selected and primary beforehand, so the checks show that the stamp replaces
    // both and does not add to them.
    roll->noteSelection.selectedNoteIds = { old };
    roll->noteSelection.primaryNoteId = old;
    roll->noteLook.mpeDefaultsMode = 1;
    // With this mode on, the manual value must turn up in the pressure points of the stamped
    // notes.
    roll->noteLook.manualPressure = 0.7;
    paintFrame();

    const juce::Point<float> press (xOfBeat (0.0), yOfPitch (60));
    const juce::Point<float> end (xOfBeat (2.0), yOfPitch (60));
    leftDrag (press, end);

    std::set<int> placed;
    int rootId = -1;
    for (const auto& note : sequence.getNotes())
    {
        if (note.id == old)
            continue;
        placed.insert (note.id);
        if (note.noteNumber == 60)
            rootId = note.id;
        // A note without points would pass the loop below unchecked.
        ASSERT_FALSE (note.pressurePoints.empty()) << note.noteNumber;
        for (const auto& point : note.pressurePoints)
            EXPECT_DOUBLE_EQ (point.value, 0.7) << note.noteNumber;
    }
    EXPECT_EQ (placed.size(), 3u);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, placed);
    // The primary note is the root on 60, found by its pitch and not by its place in the list.
    EXPECT_EQ (roll->noteSelection.primaryNoteId, rootId);
    EXPECT_DOUBLE_EQ (roll->stamp->stampDefaultLength, 2.0);
    EXPECT_DOUBLE_EQ (roll->quickSettings.lastNoteLength, 2.0);
}

TEST_F (StampTool, aBassHeldUnderAnArpeggioKeepsTheDesignColourWhileTheArpeggioTakesItsKeyColours)
{
    makeRoll();
    constexpr juce::uint32 keyRed = 0xffff0000, designBlue = 0xff0000ff;
    std::map<int, KeyNoteSettings> keys;
    // Each of the 128 keys gets the same red, so a note's colour tells whether it came from its
    // key or from the design, whatever its pitch.
    for (int key = 0; key < 128; ++key)
        keys[key] = { {}, true, keyRed };
    roll->setKeyNoteSettings (keys);
    roll->noteLook.currentDesign.valid = true;
    roll->noteLook.currentDesign.colourA = roll->noteLook.currentDesign.colourB = designBlue;

    struct Case
    {
        const char* name;
        bool arpeggio;
        juce::uint32 bassColour;
    };

    for (const auto& c : { Case { "arpeggio beside the bass", true, designBlue }, Case { "plain chord over the bass", false, keyRed } })
    {
        SCOPED_TRACE (c.name);
        sequence.clearNotes();
        roll->syncNotesFromModel();
        roll->stamp->stampBassMode = true;
        roll->stamp->stampArpEnabled = c.arpeggio;
        // The bass is held beside the arpeggio and not played as one of its steps. Only such a
        // held bass is expected in the design's blue.
        roll->stamp->stampArpIncludeBass = false;
        paintFrame();

        const juce::Point<float> press (xOfBeat (0.0), yOfPitch (60));
        const juce::Point<float> end (xOfBeat (2.0), yOfPitch (60));
        leftDrag (press, end);

        int basses = 0;
        for (const auto& note : sequence.getNotes())
        {
            // The chord sits an octave higher when the bass is on, so a note on 60 can only be the
            // bass.
            if (note.noteNumber == 60)
            {
                ++basses;
                EXPECT_EQ (note.colourA, c.bassColour);
            }
            else
            {
                EXPECT_EQ (note.colourA, keyRed) << note.noteNumber;
            }
        }
        // Guards against a missing bass, which the colour checks in the loop would not notice.
        EXPECT_EQ (basses, 1);
    }
}

TEST_F (StampTool, aPatternCardsMenuOffersRenameEditTagsAndDeleteOnlyForAUserPattern)
{
    makeRoll();
    auto user = StampPattern::fromNotes ({ makeNote (60, 0.0, 1.0) });
    user.name = "Mine";
    ASSERT_TRUE (StampLibrary::getInstance().savePattern (user));
    auto factory = StampPattern::fromNotes ({ makeNote (62, 0.0, 1.0) });
    factory.name = "Shipped";
    // The factory pattern goes straight into the list, without being saved to a file.
    factory.isFactory = true;
    StampLibrary::getInstance().patterns.push_back (factory);
    roll->stamp->stampPanelTab = 1;
    paintFrame();
    ASSERT_EQ (roll->stamp->patternCardBounds.size(), 2u);

    for (const auto& [rect, index] : roll->stamp->patternCardBounds)
    {
        // A card carries the index of its pattern, which leads back to the library's entry.
        const bool isFactory = StampLibrary::getInstance().patterns[(size_t) index].isFactory;
        SCOPED_TRACE (isFactory ? "factory" : "user");
        roll->shownMenus.clear();
        const auto at = rect.getCentre();
        roll->mouseDown (event (at, at, juce::ModifierKeys::rightButtonModifier));
        roll->mouseUp (event (at, at, {}));

        ASSERT_EQ (roll->shownMenus.size(), 1u);
        std::vector<std::pair<juce::String, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (roll->shownMenus.front()); it.next();)
            if (! it.getItem().isSeparator)
                items.emplace_back (it.getItem().text, it.getItem().isEnabled);
        // All three items appear for both kinds of pattern. For a factory pattern they are greyed
        // out, not left out.
        EXPECT_EQ (items, (std::vector<std::pair<juce::String, bool>> {
                              { "Rename...", ! isFactory }, { "Edit Tags...", ! isFactory }, { "Delete", ! isFactory } }));
    }
}

TEST_F (StampTool, aStampNearTheTopStopsItsUpperNotesAt127AndABassNeedsAChordOfTwoNotesOrMore)
{
    struct Case { const char* what; int family; bool bass; int root; std::vector<int> pitches; };
    // A triad on 125 would reach 129 and 132, and both stop at 127. With the bass on, the triad
    // moves up 12 to 72, 76 and 79, and the bass takes the root and comes last. A single note gets
    // no bass and is not moved.
    const Case cases[] = {
        { "a major triad on 125", ChordFamilies::triads, false, 125, { 125, 127, 127 } },
        { "a major triad on 60 with its bass", ChordFamilies::triads, true, 60, { 72, 76, 79, 60 } },
        { "one note with the bass on", ChordFamilies::single, true, 60, { 60 } },
    };

    for (const auto& c : cases)
    {
        sequence.clearNotes();
        makeRoll();
        roll->stamp->stampChordFamily = c.family;
        roll->stamp->stampChordIndex = 0;
        roll->stamp->stampBassMode = c.bass;
        // The press is filled in by hand, so the release alone places the chord. Its pitch comes
        // from the press, which is why the mouse's height does not matter here.
        roll->stamp->stampPressActive = true;
        roll->stamp->stampPressBeat = 2.0;
        roll->stamp->stampPressPitch = c.root;
        const juce::Point<float> at (xOfBeat (2.0), 300.0f);
        roll->mouseUp (event (at, at, {}));

        std::vector<int> pitches;
        for (const auto& n : sequence.getNotes())
            pitches.push_back (n.noteNumber);
        EXPECT_EQ (pitches, c.pitches) << c.what;
    }
}

TEST_F (StampTool, theSelectedChordResolvesAnyIndexWithinItsFamily)
{
    makeRoll();
    struct Case { int family; int index; const char* name; };
    // Index 40 is taken down to the last triad and -3 up to the first. Family 6 has no chords here
    // and family 9 does not exist, so both fall back to the single note.
    const Case cases[] { { 2, 40, "Sus4" }, { 2, -3, "Major" }, { 6, 0, "Single" }, { 6, 5, "Single" }, { 9, 2, "Single" } };

    for (const auto& c : cases)
    {
        roll->stamp->stampChordFamily = c.family;
        roll->stamp->stampChordIndex = c.index;
        EXPECT_STREQ (roll->stamp->getCurrentChordName(), c.name) << c.family << " " << c.index;
    }

    EXPECT_EQ (roll->stamp->stampChordIndex, 2);   // resolving never writes the selection back
}

TEST_F (StampTool, savingAnEditedCustomChordKeepsItsPlaceAndDeletingTheLastSelectsTheNewLast)
{
    makeRoll();
    roll->stamp->customChords = { { "One", { 0, 3 }, "Custom", true }, { "Two", { 0, 4 }, "Custom", true }, { "Three", { 0, 5 }, "Custom", true } };
    roll->stamp->rebuildCustomChordTable();
    paintFrame();

    const float boxX = kDefaultRollWidth / 2.0f - 170.0f, boxY = kDefaultRollHeight / 2.0f - 180.0f;
    const juce::Point<float> nameBox (boxX + 40.0f, boxY + 70.0f), save (boxX + 250.0f, boxY + 240.0f);
    // Fourteen white keys of 20 are two octaves, so this key adds interval 24.
    const juce::Point<float> twoOctaves (boxX + 20.0f + 14 * 20.0f + 5.0f, boxY + 112.0f + 50.0f);

    // Edit the first chord: its place in the list is kept.
    roll->stamp->customChordEditorOpen = true;
    roll->stamp->editingCustomChordIndex = 0;
    roll->stamp->customChordEditName = "First";
    roll->stamp->customChordEditIntervals = { 0 };
    roll->stamp->stampInversion = 2;
    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (twoOctaves.x, twoOctaves.y));
    EXPECT_EQ (roll->stamp->customChordEditIntervals, (std::vector<int> { 0, 24 }));

    // A cancelled name prompt leaves the name as it was.
    roll->stamp->stampPrompter.askText = [] (auto&&, auto&&, auto&&, auto&&, auto&&, std::function<void (bool, const juce::String&)> done)
    { done (false, "Typed"); };
    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (nameBox.x, nameBox.y));
    EXPECT_EQ (roll->stamp->customChordEditName, "First");

    EXPECT_TRUE (roll->stamp->customChordEditorMouseDown (save.x, save.y));
    EXPECT_FALSE (roll->stamp->customChordEditorOpen);
    ASSERT_EQ (roll->stamp->customChords.size(), 3u);
    EXPECT_EQ (roll->stamp->customChords[0].name, "First");
    EXPECT_EQ (roll->stamp->customChords[0].intervals, (std::vector<int> { 0, 24 }));
    EXPECT_EQ (roll->stamp->stampChordFamily, 6);
    EXPECT_EQ (roll->stamp->stampChordIndex, 0);
    // Saving selects the edited chord in its root position. The inversion of 2 set above would not
    // fit a chord of two notes.
    EXPECT_EQ (roll->stamp->stampInversion, 0);
    EXPECT_EQ (roll->stamp->editingCustomChordIndex, -1);

    // Deleting the selected last chord selects the new last; deleting the only one leaves index 0.
    roll->stamp->stampChordIndex = 2;
    roll->stamp->deleteCustomChord (2);
    EXPECT_EQ (roll->stamp->stampChordIndex, 1);
    // There is no chord 7, so the list stays as it is.
    roll->stamp->deleteCustomChord (7);
    EXPECT_EQ (roll->stamp->customChords.size(), 2u);
    roll->stamp->deleteCustomChord (1);
    roll->stamp->deleteCustomChord (0);
    EXPECT_EQ (roll->stamp->stampChordIndex, 0);
    EXPECT_TRUE (roll->stamp->getChordFamilyTable (6).empty());
    // With the Custom family empty again, the current chord is the fallback note, so the tool
    // still has something to stamp.
    EXPECT_STREQ (roll->stamp->getCurrentChordName(), "Single");
}

TEST_F (StampTool, aCustomChordElementWithOnlyANameTakesEveryOtherDefault)
{
    const auto file = customChordsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // One element with a name alone and one that is no object at all. Both are loaded: the number
    // becomes a chord made of defaults only, its name included.
    ASSERT_TRUE (file.replaceWithText (R"([{"name": "Bare"}, 5])"));
    makeRoll();
    ASSERT_EQ (roll->stamp->customChords.size(), 2u);

    // The first element names std::pair, which fixes the type for the second one's bare braces.
    for (const auto& [chord, name] : { std::pair { roll->stamp->customChords[0], "Bare" }, { roll->stamp->customChords[1], "Custom" } })
    {
        EXPECT_EQ (chord.name, name);
        EXPECT_EQ (chord.family, "Custom");
        EXPECT_TRUE (chord.allowInversions);
        // The root alone is accepted from a file, though the editor would refuse to save such a
        // chord.
        EXPECT_EQ (chord.intervals, std::vector<int> { 0 });
    }
}
