// The Link panel with real instances in one process: the names, the card's size, which instances
// show as ghosts (also after the roll is made again), the note link with its "Original" ghosts and
// its refusal, the SYNTH card, the merge drop and the rename.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "processor/InstanceLinkRegistry.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollLinkPanel.h"

#include <functional>
#include <set>

using namespace RollTestSupport;

namespace
{
// Drives the Link panel through real processors that meet in the process-wide
// InstanceLinkRegistry. LinkRoll opens up the roll's panel state and handlers, and the LinkPanel
// fixture adds further instances, paints into an image and sends made-up mouse events straight to
// the roll. Painting is part of the control flow: it refreshes the card bounds and lets new rows
// take presses, so tests paint between a change and the next press. Results are read from the
// registry, the processors, the note sequence, or pixels of the picture.
class LinkRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using LinkPanelLayout = RollLinkPanel::LinkPanelLayout;
    using PianoRollEditor::mouseDoubleClick;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::linkPanelState;
    using PianoRollEditor::tickState;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::paintForeignNotes;
};

// The press position equals the event's own position, so a drag event made here reports no
// distance from its start. Drags work in these tests because the roll goes by the press it
// received before.
juce::MouseEvent eventAt (LinkRoll& roll, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &roll, &roll, now, at, now, 1, false };
}

// A name ending in " 12" gives 12. Without a space the whole name is parsed, and text that doesn't
// start with a number gives 0.
int counterOf (const juce::String& name) { return name.fromLastOccurrenceOf (" ", false, false).getIntValue(); }

class LinkPanel : public ProcessorRollTest<LinkRoll>
{
protected:
    void TearDown() override
    {
        // Destroys the other instances before the base class tears down. Left to the member's
        // destructor, they would live on until after TearDown.
        others.clear();
        ProcessorRollTest<LinkRoll>::TearDown();
    }

    // Notes follow one another from beat 0, each one beat long: { 64, 65 } puts 64 at beat 0 and
    // 65 at beat 1. The returned reference stays valid when more instances are added, because the
    // vector moves the owning pointers and not the processors.
    GlimmerodeAudioProcessor& addInstance (std::initializer_list<int> pitches)
    {
        others.push_back (std::make_unique<GlimmerodeAudioProcessor>());
        double beat = 0.0;
        for (const int p : pitches)
            others.back()->getNoteSequence().addNote (makeNote (p, beat++, 1.0));
        return *others.back();
    }

    // Calls paint directly, with no window or message loop. Tests use it as much for the layout it
    // leaves behind as for the picture.
    juce::Image paintOnce()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    // Sets the flag instead of pressing a button, then paints so that the card's bounds exist
    // before a test reads them or presses a row.
    void openPanel()
    {
        roll->panelFlags.linkPanelOpen = true;
        paintOnce();
    }

    /** The ghost layer alone on a transparent image, read at one point. */
    juce::Colour ghostAt (juce::Point<float> at)
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paintForeignNotes (g);
        return image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y));
    }

    void press (juce::Point<float> at) { roll->mouseDown (eventAt (*roll, at)); }
    // Reads the set kept in the registry for the own processor, not the roll's copy of it. The two
    // can differ until the roll takes the set again.
    std::set<GlimmerodeAudioProcessor*> hiddenBy() { return InstanceLinkRegistry::instance().getHiddenInstances (processor.get()); }
    void release (juce::Point<float> at) { roll->mouseUp (eventAt (*roll, at)); }

    // Lays the panel out anew on each call, so the bounds fit the current number of instances and
    // the card's current place. If no row matches, the failure is recorded and an empty row
    // returned, so the test runs on and a press then lands at that row's default position.
    LinkRoll::LinkPanelLayout::LinkRowHit rowOf (const GlimmerodeAudioProcessor& instance)
    {
        for (const auto& row : roll->linkPanelState->layoutLinkPanel().linkRows)
            if (row.instance == &instance)
                return row;
        ADD_FAILURE() << "no row for the instance";
        return {};
    }

    std::vector<std::unique_ptr<GlimmerodeAudioProcessor>> others;
};

TEST_F (LinkPanel, instancesAreNamedInOrderAndTheCardGrowsBySixtyPerOtherInstance)
{
    auto& registry = InstanceLinkRegistry::instance();
    const auto own = registry.getInstanceName (processor.get());
    EXPECT_TRUE (own.startsWith ("Glimmerode ")) << own;

    openPanel();
    // Alone, the card is 136 px high and doesn't follow the formula below, which would give 96 px
    // for no rows.
    EXPECT_EQ (roll->linkPanelState->linkPanelBounds.getHeight(), 136.0f) << "alone";
    EXPECT_EQ (roll->linkPanelState->linkPanelBounds.getWidth(), 300.0f);

    for (int count = 1; count <= 3; ++count)
    {
        auto& added = addInstance ({ 60 });
        const auto name = registry.getInstanceName (&added);
        EXPECT_TRUE (name.startsWith ("Glimmerode ")) << name;
        // Compared with the own counter and not with fixed numbers, because the registry is shared
        // by the whole process.
        EXPECT_EQ (counterOf (name), counterOf (own) + count) << "one more than the instance before";

        paintOnce();
        // One other instance gives 156 px, two give 216 and three give 276.
        EXPECT_EQ (roll->linkPanelState->linkPanelBounds.getHeight(), 96.0f + 60.0f * static_cast<float> (count));
        EXPECT_EQ (registry.countOtherInstances (processor.get()), count);
    }

    // A shown instance with a curved note, so the picture holds ghosts, both eyes and a preview.
    auto& curved = addInstance ({ 62, 64 });
    curved.getNoteSequence().addNote (makeNote (67, 2.0, 2.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }));
    paintOnce();   // the new row takes presses once it has been painted
    roll->mouseDown (eventAt (*roll, rowOf (curved).visibility.getCentre()));
    EXPECT_EQ (hiddenBy().count (&curved), 0u);
    const auto picture = paintOnce();
    // Writes the picture for a look by eye when the variable names a folder. Without it nothing is
    // written, and the checks don't depend on it.
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("ROLL_PICTURES", {}); folder.isNotEmpty())
        juce::PNGImageFormat().writeImageToStream (picture, *juce::File (folder).getChildFile ("link-panel.png").createOutputStream());

    // The shown instance's mini roll is drawn at its full 0.7 alpha.
    const auto preview = rowOf (curved).preview.toNearestInt();
    int brightest = 0;
    for (int y = preview.getY(); y < preview.getBottom(); ++y)
        for (int x = preview.getX(); x < preview.getRight(); ++x)
        {
            const auto p = picture.getPixelAt (x, y);
            // Compares the sum of red, green and blue, so one well covered pixel anywhere in the
            // preview is enough.
            brightest = std::max (brightest, p.getRed() + p.getGreen() + p.getBlue());
        }
    const auto colour = juce::Colour (registry.getColour (&curved));
    // At 0.7 alpha a fully covered pixel keeps at least 0.7 of the colour's sum whatever lies
    // behind it. Half the sum leaves room for soft edges, yet a much fainter preview fails.
    EXPECT_GT (brightest, (colour.getRed() + colour.getGreen() + colour.getBlue()) / 2);

    const auto l = roll->linkPanelState->layoutLinkPanel();
    // Rows are 60 px apart, so the first three buttons lie 116, 176 and 236 px below the card's
    // top, measured from the card and thus independent of where it stands.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (l.linkRows[i].midiButton.getPosition() - l.panel.getPosition(),
                   juce::Point<float> (56.0f, 116.0f + 60.0f * static_cast<float> (i)));
}

TEST_F (LinkPanel, aTitleDragMovesTheCardFromItsPlaceStopsItAtTheEdgesAndKeepsItsDistanceFromTheRightOnResize)
{
    openPanel();
    const float top = static_cast<float> (roll->viewModel.headerHeight);
    // Lambdas and not values, because the roll is resized and the card moved below; a stored
    // number would be stale.
    const auto width = [this] { return static_cast<float> (roll->getWidth()); };
    const auto card = [this] { return roll->linkPanelState->layoutLinkPanel().panel; };
    // The card's own place: 316 + 52 px in from the right edge (at 100 % scale), 8 px under the header.
    ASSERT_EQ (card().getPosition(), juce::Point<float> (width() - 316.0f - 52.0f, top + 8.0f));

    const auto titleDrag = [this, &card] (juce::Point<float> by)
    {
        // 100 px across and 20 px down from the card's corner lies on the title, clear of the rows
        // further down.
        const auto from = card().getPosition() + juce::Point<float> (100.0f, 20.0f);
        press (from);
        roll->mouseDrag (eventAt (*roll, from + by));
        release (from + by);
        paintOnce();
    };

    const float startX = width() - 368.0f;
    titleDrag ({ -100.0f, 40.0f });
    // The card starts 8 px under the header and moves 40 px down, hence 48.
    EXPECT_EQ (card().getPosition(), juce::Point<float> (startX - 100.0f, top + 48.0f)) << "the card follows the mouse's way";

    // Grown by 200 px, the roll keeps the card 100 px left of its place, so as far from the right edge.
    roll->setSize (kDefaultRollWidth + 200, kDefaultRollHeight);
    paintOnce();
    // The width has grown by 200 px, and width() includes that. The card's x therefore grows by
    // 200 too, while its height on the roll stays.
    EXPECT_EQ (card().getPosition(), juce::Point<float> (width() - 368.0f - 100.0f, top + 48.0f));

    titleDrag ({ -2000.0f, -500.0f });
    // The upper limit is the header's lower edge, not y 0, so the title can still be grabbed.
    EXPECT_EQ (card().getPosition(), juce::Point<float> (0.0f, top)) << "past the left and top edges the card stops at them";
}

TEST_F (LinkPanel, aNewInstanceStaysHiddenUntilItsRowIsClickedAlsoAfterTheRollIsMadeAgain)
{
    openPanel();
    auto& shown = addInstance ({ 64 });
    // Beat 0.5 is the middle of the instance's first note, which runs from beat 0 to 1, so the
    // pixel lies in its fill.
    const auto ghostSpot = juce::Point<int> (juce::roundToInt (xOfBeat (0.5)), juce::roundToInt (yOfPitch (64)));

    // This paint also brings in the new instance, which is hidden by default. Its pixel serves as
    // the background to compare with.
    const auto hiddenPixel = paintOnce().getPixelAt (ghostSpot.x, ghostSpot.y);
    EXPECT_EQ (hiddenBy().count (&shown), 1u);

    press (rowOf (shown).visibility.getCentre());
    EXPECT_EQ (hiddenBy().count (&shown), 0u);
    EXPECT_NE (paintOnce().getPixelAt (ghostSpot.x, ghostSpot.y), hiddenPixel) << "its ghost is drawn once shown";

    auto& later = addInstance ({ 67 });
    paintOnce();
    EXPECT_EQ (hiddenBy().count (&later), 1u);

    // The new roll is built before the assignment destroys the old one, so both exist for a
    // moment. The processor stays the same, and the hidden set is stored under it.
    roll = std::make_unique<LinkRoll> (processor->getNoteSequence());
    roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    roll->setProcessor (processor.get());
    openPanel();
    EXPECT_EQ (hiddenBy().count (&shown), 0u) << "the choice outlives the roll";
    EXPECT_EQ (hiddenBy().count (&later), 1u);
}

TEST_F (LinkPanel, aMidiLinkShowsTheOtherNotesAndItsEndBringsTheOwnNotesBack)
{
    sequence().addNote (makeNote (60, 0.0, 1.0));
    auto& other = addInstance ({ 64, 65 });
    openPanel();

    press (rowOf (other).midiButton.getCentre());
    ASSERT_EQ (processor->getNoteLinkTarget(), &other);
    // While linked, the own sequence holds the other instance's two notes. The own note 60 is set
    // aside and must return when the link ends.
    EXPECT_EQ (sequence().getNotes().size(), 2u);
    EXPECT_EQ (roll->getLocalNotes().size(), 2u) << "the roll shows the linked notes at once";

    paintOnce();
    // The same button ends the link. The row is looked up again after the paint, since linking may
    // change the layout.
    press (rowOf (other).midiButton.getCentre());
    EXPECT_EQ (processor->getNoteLinkTarget(), nullptr);
    ASSERT_EQ (sequence().getNotes().size(), 1u);
    EXPECT_EQ (sequence().getNotes()[0].noteNumber, 60);
}

TEST_F (LinkPanel, aRefusedLinkNamesTheInstanceThatAlreadyUsesTheseNotes)
{
    auto& other = addInstance ({ 64 });
    // The other instance already plays this one's notes, so a link back would make the two depend
    // on each other. It is refused, and the target stays null.
    other.linkToInstance (processor.get());
    openPanel();

    press (rowOf (other).midiButton.getCentre());
    EXPECT_EQ (processor->getNoteLinkTarget(), nullptr);
    EXPECT_EQ (roll->tickState->linkMessage, InstanceLinkRegistry::instance().getInstanceName (&other) + " is already using your MIDI");
    EXPECT_EQ (roll->tickState->linkMessageAlpha, 1.0f);

    // It fades on the roll's ticks, about 1.3 s at 33 ms, and then goes.
    int ticks = 0;
    // The cap of 100 ticks ends the loop even if the alpha never reaches 0; the check below then
    // fails instead of the test hanging.
    for (; roll->tickState->linkMessageAlpha > 0.0f && ticks < 100; ++ticks)
        roll->timerCallback();
    // 1.0 / 0.025 = 40 ticks. The margin of one allows for float rounding, which can leave a tiny
    // rest after the 40th.
    EXPECT_NEAR (ticks, 40, 1) << "0.025 a tick";
    EXPECT_TRUE (roll->tickState->linkMessage.isEmpty());
    other.unlinkInstance();
}

TEST_F (LinkPanel, theRollStopsTickingBesideOtherInstancesAndTicksOnForANoteLinkOrTheOpenLinkPanel)
{
    // The callback is called by hand, as no message loop runs. It decides itself whether to stop
    // the timer, so isTimerRunning shows its decision.
    roll->timerCallback();
    EXPECT_FALSE (roll->isTimerRunning()) << "alone, nothing animates";

    auto& other = addInstance ({ 64 });
    // The callback before has stopped the timer. It must be started again, or the next check would
    // pass without testing anything.
    roll->startTimer (33);
    roll->timerCallback();
    EXPECT_FALSE (roll->isTimerRunning()) << "another instance in the host is no reason to tick";

    roll->panelFlags.linkPanelOpen = true;
    roll->startTimer (33);
    roll->timerCallback();
    EXPECT_TRUE (roll->isTimerRunning()) << "the open Link panel keeps its counts current";
    roll->panelFlags.linkPanelOpen = false;
    roll->timerCallback();
    EXPECT_FALSE (roll->isTimerRunning());

    processor->linkToInstance (&other);
    roll->startTimer (33);
    roll->timerCallback();
    EXPECT_TRUE (roll->isTimerRunning()) << "a note link keeps the tick";
    sequence().addNoteAt (70, 3.0, 1.0);   // an edit no press made: a key, an undo
    roll->timerCallback();
    EXPECT_TRUE (roll->isTimerRunning());
    // The one linked note plus the added one make 2. The count is read from the other processor,
    // so the edit has left the own sequence.
    EXPECT_EQ (other.getNoteSequence().getNoteCount(), 2) << "the edit reached the linked instance";

    processor->unlinkInstance();
    roll->timerCallback();
    EXPECT_FALSE (roll->isTimerRunning()) << "unlinked, it stops";
}

TEST_F (LinkPanel, theOwnNotesShowAsOriginalGhostsWhileLinkedAndTheOwnEyeHidesThem)
{
    sequence().addNote (makeNote (60, 0.0, 2.0));
    auto& other = addInstance ({ 67 });
    openPanel();
    press (rowOf (other).midiButton.getCentre());
    ASSERT_EQ (processor->getNoteLinkTarget(), &other);
    const auto picture = paintOnce();
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("ROLL_PICTURES", {}); folder.isNotEmpty())
        juce::PNGImageFormat().writeImageToStream (picture, *juce::File (folder).getChildFile ("link-original.png").createOutputStream());

    // The own note sits where none of the linked instance's notes are.
    const juce::Point<float> spot (xOfBeat (1.0), yOfPitch (60));
    // The own eye has no bounds of its own in the layout used here, so its spot is measured from
    // the corner of the name field.
    const auto ownEye = roll->linkPanelState->layoutLinkPanel().linkNameBounds.getPosition() + juce::Point<float> (15.0f, 13.0f);
    // Original ghosts use the instance's colour with its saturation set to 0.3, which tells them
    // from the ghosts of other instances.
    const auto shade = juce::Colour (InstanceLinkRegistry::instance().getColour (processor.get())).withSaturation (0.3f);

    // The steps build on each other and must run in this order: the second press on the eye undoes
    // the first, and the last step ends the link made above.
    const struct { const char* step; std::function<void()> action; bool drawn; } steps[] = {
        { "linked", [] {}, true },
        { "own eye closed", [&] { press (ownEye); }, false },
        { "own eye open", [&] { press (ownEye); }, true },
        { "unlinked", [&] { press (rowOf (other).midiButton.getCentre()); }, false },
    };

    for (const auto& s : steps)
    {
        s.action();
        const auto pixel = ghostAt (spot);
        EXPECT_EQ (pixel.getAlpha() > 0, s.drawn) << s.step;
        if (! s.drawn)
            continue;

        EXPECT_EQ (pixel.getAlpha(), 46) << "a ghost's fill";
        // Pixels are stored premultiplied in 8 bits. At alpha 46 one stored step is about 255 / 46
        // = 5.5 once divided out again, so a margin of 6 allows for a single rounding step.
        EXPECT_NEAR (pixel.getRed(), shade.getRed(), 6) << s.step;
        EXPECT_NEAR (pixel.getGreen(), shade.getGreen(), 6) << s.step;
        EXPECT_NEAR (pixel.getBlue(), shade.getBlue(), 6) << s.step;
    }

    EXPECT_EQ (processor->getNoteLinkTarget(), nullptr);
    ASSERT_EQ (sequence().getNotes().size(), 1u);
    EXPECT_EQ (sequence().getNotes()[0].noteNumber, 60);
}

TEST_F (LinkPanel, theSynthCardTakesEveryPressAndItsConfirmBorrowsThenRestores)
{
    auto& other = addInstance ({ 64 });
    openPanel();

    press (rowOf (other).synthButton.getCentre());
    ASSERT_TRUE (roll->panelFlags.synthSwapDialogOpen);
    // One card serves both ways. This flag tells borrowing, with a height of 240 px, from giving
    // the synth back, with 190 px.
    EXPECT_FALSE (roll->cardBounds->linkPromptUnlink);
    paintOnce();
    EXPECT_EQ (roll->cardBounds->swapDialogBounds.getHeight(), 240.0f);

    const size_t before = sequence().getNotes().size();
    // An empty spot on the grid, where a press that got through could change the notes; the count
    // before and after would show it.
    press ({ xOfBeat (0.5), yOfPitch (40) });
    EXPECT_FALSE (roll->panelFlags.synthSwapDialogOpen) << "a press outside closes the card";
    EXPECT_EQ (sequence().getNotes().size(), before) << "and reaches nothing under it";

    press (rowOf (other).synthButton.getCentre());
    // The confirm button's bounds come from painting the card, so it is painted before they are
    // read.
    paintOnce();
    press (roll->cardBounds->swapConfirmBounds.getCentre());
    EXPECT_FALSE (roll->panelFlags.synthSwapDialogOpen);
    EXPECT_EQ (processor->getSynthLinkTarget(), &other);

    paintOnce();
    press (rowOf (other).synthButton.getCentre());
    ASSERT_TRUE (roll->cardBounds->linkPromptUnlink) << "the same button offers the own synth back";
    paintOnce();
    EXPECT_EQ (roll->cardBounds->swapDialogBounds.getHeight(), 190.0f);
    press (roll->cardBounds->swapConfirmBounds.getCentre());
    EXPECT_EQ (processor->getSynthLinkTarget(), nullptr);
}

TEST_F (LinkPanel, aMergeDroppedOnTheGridIsOneUndoStepAndOnTheRulerNothing)
{
    sequence().addNote (makeNote (60, 0.0, 1.0));
    auto& other = addInstance ({ 64, 67 });
    const struct { juce::Point<float> drop; size_t added; } cases[] = {
        { { xOfBeat (4.0), 90.0f }, 0 },             // the ruler
        { { 20.0f, yOfPitch (60) }, 0 },             // the key column
        { { xOfBeat (4.0), yOfPitch (50) }, 2 },     // the grid
    };

    for (const auto& c : cases)
    {
        // Starting a merge drag closes the panel, so it is opened again for each case.
        openPanel();
        // A copy, because auto drops a reference. It keeps the old notes for the comparison after
        // the drop.
        const auto before = sequence().getNotes();
        press (rowOf (other).preview.getCentre());
        ASSERT_TRUE (roll->panelFlags.linkMergeDragging);
        EXPECT_FALSE (roll->panelFlags.linkPanelOpen);
        roll->mouseDrag (eventAt (*roll, c.drop));
        paintOnce();
        release (c.drop);
        EXPECT_FALSE (roll->panelFlags.linkMergeDragging);
        EXPECT_TRUE (roll->linkPanelState->linkMergeNotes.empty());

        const auto after = sequence().getNotes();
        // The grid case goes from 1 note to 3. The two refused drops leave the sequence as it was,
        // so the cases don't disturb each other.
        ASSERT_EQ (after.size(), before.size() + c.added) << c.drop.toString();
        if (c.added == 0)
            continue;

        std::set<int> ids;
        for (const auto& n : after)
            ids.insert (n.id);
        EXPECT_EQ (ids.size(), after.size()) << "merged notes get ids of their own";
        // Merged notes are appended in their source order: 64, then 67 as the last. 67 keeps its
        // own beat 1 although the drop was at beat 4.
        EXPECT_EQ (after[after.size() - 2].noteNumber, 64);
        EXPECT_EQ (after.back().startBeat, 1.0) << "the drop point does not move them";
        EXPECT_FALSE (after.back().pressurePoints.empty());

        sequence().undo();
        EXPECT_EQ (sequence().getNotes().size(), before.size()) << "one undo removes the whole merge";
    }
}

TEST_F (LinkPanel, aMergeFromEitherOfTwoInstancesOfOneNameTakesTheNotesOfBoth)
{
    auto& first = addInstance ({ 60, 62 });
    auto& second = addInstance ({ 72 });
    auto& registry = InstanceLinkRegistry::instance();
    registry.updateInstance (&first, "Pads");
    registry.updateInstance (&second, "Pads");

    // Either row must give the same result, so the drag is started once from each.
    for (auto* source : { &first, &second })
    {
        openPanel();
        press (rowOf (*source).preview.getCentre());
        ASSERT_TRUE (roll->panelFlags.linkMergeDragging);
        // A multiset ignores the order in which the instances are gathered, yet would still show a
        // note taken twice.
        std::multiset<int> pitches;
        for (const auto& n : roll->linkPanelState->linkMergeNotes)
            pitches.insert (n.noteNumber);
        EXPECT_EQ (pitches, (std::multiset<int> { 60, 62, 72 }));
        // Ends the drag on the key column, where a drop adds nothing, so the second round starts
        // with an empty sequence.
        release ({ 20.0f, yOfPitch (60) });
    }
    EXPECT_TRUE (sequence().getNotes().empty()) << "dropped on the key column";
}

TEST_F (LinkPanel, aRenameCommitsTrimmedBlankGivesTheProductNameAndEscapeKeepsTheOld)
{
    addInstance ({ 64 });
    openPanel();
    auto& registry = InstanceLinkRegistry::instance();
    // The cases run in order on one instance: the cancelled "Bass" expects the "Lead" committed
    // just before it.
    const struct { const char* typed; bool commit; const char* expected; } cases[] = {
        { "  Lead  ", true, "Lead" },
        { "Bass", false, "Lead" },
        { "   ", true, "Glimmerode" },
    };

    for (const auto& c : cases)
    {
        roll->mouseDoubleClick (eventAt (*roll, roll->linkPanelState->layoutLinkPanel().linkNameBounds.getCentre()));
        ASSERT_NE (roll->linkPanelState->linkRenameEditor, nullptr);
        roll->linkPanelState->linkRenameEditor->setText (c.typed);
        // Called directly in place of a key press: true stands for committing, false for Escape.
        RollMouseHandlers { *roll }.finishLinkRename (c.commit);
        EXPECT_EQ (roll->linkPanelState->linkRenameEditor, nullptr);
        EXPECT_EQ (registry.getInstanceName (processor.get()), c.expected) << c.typed;
        EXPECT_EQ (processor->getInstanceName(), c.expected) << "the processor keeps the name it saves: " << c.typed;
    }

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Unpacks the binary state back into XML. A null result means the data was not in that form,
    // so the assert must come before the attribute is read.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("instanceName"), "Glimmerode") << "the state keeps the name";
}
} // namespace

TEST_F (LinkPanel, theRollTakesWhichInstancesItHidesAgainOnlyWhenTheNumberOfOtherInstancesChanges)
{
    // The other instance's note sits at beat 0 on note 60's row; it starts hidden.
    addInstance ({ 60 });
    const juce::Point<float> spot (xOfBeat (0.5), yOfPitch (60));
    // This first look also makes the roll take the hidden set for one other instance. Without it,
    // the change below would not be behind the roll's back.
    EXPECT_EQ (ghostAt (spot).getAlpha(), 0) << "a new instance starts hidden";

    // The stored set changes behind the roll's back: while the count of other instances stays, the
    // roll keeps the set it took.
    InstanceLinkRegistry::instance().setHiddenInstances (processor.get(), {});
    EXPECT_EQ (ghostAt (spot).getAlpha(), 0) << "the same number of other instances";

    // The new note lies on row 72, away from the spot, so the colour found there comes from the
    // first instance's note 60.
    addInstance ({ 72 });
    EXPECT_GT (ghostAt (spot).getAlpha(), 0) << "one more instance: the stored set is taken again";
}
