// The trigger setup dialog on a real processor, opened by the roll as a musician opens it: cues added
// and learned through processBlock, the list geometry, the menus, the modulation routes with their
// source learn and curve editor, and the edits reaching the published snapshots.
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/RollTestSupport.h"
#include "processor/PlaybackTestSupport.h"
#include "support/PicturesForPeople.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <gtest/gtest.h>
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
/** A roll that lets the tests reach its trigger dialog and ruler range. */
class TriggerRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::toolbarState;
};

// Builds an event for one plain click: p is both the current and the pressed position, the click
// count is 1 and nothing was dragged. The target is also the originator, so p is in the target's
// own coordinates.
juce::MouseEvent eventAt (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    auto& source = *juce::Desktop::getInstance().getMouseSource (0);
    return { source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(),
             p, juce::Time::getCurrentTime(), 1, false };
}

// Paints into an image off the screen, children included. Tests call it after changing state and
// before reading getAreas, so that the areas match the new state, and often ignore the returned
// image.
juce::Image paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Presses and releases at the centre of an area. The dialog gives a control that is hidden or
// scrolled away an empty area, so the assertion catches a click on something that does not show.
// It ends this helper, not the calling test.
void click (juce::Component& c, juce::Rectangle<float> area, bool right = false, juce::ModifierKeys extra = {})
{
    ASSERT_FALSE (area.isEmpty());
    // The button flag and the extra keys are joined as raw bits, since a press carries both in one
    // value.
    const auto mods = juce::ModifierKeys ((right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier)
                                          | extra.getRawFlags());
    c.mouseDown (eventAt (c, area.getCentre(), mods));
    c.mouseUp (eventAt (c, area.getCentre(), mods));
}

/** The item with this id anywhere in the menu, or null. */
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    // The second argument makes the search go into submenus. The result points into the menu, so
    // callers keep the menu in a local for as long as they use the item.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();
    return nullptr;
}

// Sets the key and range and leaves the other fields at their defaults. Tests pass an end of -1
// for a cue without a fixed end.
TriggerCue cueAt (int note, double start, double end)
{
    TriggerCue cue;
    cue.note = note;
    cue.startBeat = start;
    cue.endBeat = end;
    return cue;
}

// Puts a roll on the sequence of the processor that the host loop drives. An edit in the dialog
// and a key sent through processBlock therefore meet in the same cues and routes.
class TriggerDialogTest : public PlaybackTestSupport::HostLoop
{
protected:
    void SetUp() override
    {
        HostLoop::SetUp();
        // The settings are pinned before the roll is built, so that its construction already sees
        // them.
        pinned = std::make_unique<RollTestSupport::PinnedSettings>();
        roll = std::make_unique<TriggerRoll> (processor.getNoteSequence());
        roll->setSize (RollTestSupport::kDefaultRollWidth, RollTestSupport::kDefaultRollHeight);
        roll->setProcessor (&processor);
    }

    // Undoes SetUp in reverse: the roll refers to the processor and was built under the pinned
    // settings, so it goes before either of them.
    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        HostLoop::TearDown();
    }

    // Goes through the same toggle as the user, so it must be called while the dialog is closed.
    // The painting lays out the areas that the tests click, and the returned reference is valid
    // until the dialog closes.
    MidiTriggerDialog& open()
    {
        RollPanelCommands { *roll }.toggleTriggerDialog();
        EXPECT_NE (roll->toolbarState->cueEditor, nullptr);
        paintOnce (*roll->toolbarState->cueEditor);
        return *roll->toolbarState->cueEditor;
    }

    // Puts a note-on at the first sample and runs one block, so the key takes the path through
    // processBlock rather than a direct call.
    void playKey (int note)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        runBlock();
    }

    std::unique_ptr<RollTestSupport::PinnedSettings> pinned;
    std::unique_ptr<TriggerRoll> roll;
};
} // namespace

// With no cues stored, the dialog shows one of its own. Opening it must not change the processor's
// list; closing applies the dialog's list, and the cue appears there.
TEST_F (TriggerDialogTest, AnEmptyListOpensAsOneAnyKeyCueThatTheProcessorGetsAtTheFirstEdit)
{
    auto& dialog = open();
    ASSERT_EQ (dialog.cues.size(), 1u);
    const auto& cue = dialog.cues[0];
    EXPECT_EQ (cue.name, "Trigger 1");
    EXPECT_TRUE (cue.anyKey);
    EXPECT_TRUE (cue.allOctaves);
    EXPECT_EQ (cue.note, 60);
    EXPECT_EQ (cue.startBeat, 0.0);
    EXPECT_LT (cue.endBeat, 0.0);
    // The cue on show belongs to the dialog alone at this point, so merely looking at the dialog
    // adds no trigger.
    EXPECT_TRUE (processor.getTriggerCues().empty());
    // The dialog stands 52 pixels from the roll's right edge and is centred in its height, at the
    // nominal 600 x 470.
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (roll->getWidth() - 600 - 52, (roll->getHeight() - 470) / 2, 600, 470));

    // Toggling again applies and closes.
    RollPanelCommands { *roll }.toggleTriggerDialog();
    EXPECT_EQ (roll->toolbarState->cueEditor, nullptr);
    EXPECT_EQ (processor.getTriggerCues().size(), 1u);
}

// Follows one new cue from the button to the sound: the dialog's list, the published snapshot,
// then a key through processBlock that fires it. The end fills the list up to its limit of eight.
TEST_F (TriggerDialogTest, AddTriggerTakesTheNextSlotAndRulerRangeAndItsKeyFiresTheCueThroughProcessBlock)
{
    // The four cues take keys 48 to 51, so the added one, the fifth, has to get 48 + 4 = 52 and
    // colour index 4.
    for (int i = 0; i < 4; ++i)
        processor.getTriggerCues().push_back (cueAt (48 + i, 0.0, 4.0));
    processor.triggerEnabled = true;
    // A range shown on the ruler gives the new cue its start and end, here 8 and 16.
    roll->toolbarState->timeRangeShown = true;
    roll->toolbarState->timeRangeStart = 8.0;
    roll->toolbarState->timeRangeEnd = 16.0;

    auto& dialog = open();
    click (dialog, dialog.getAreas().addTrigger);

    ASSERT_EQ (dialog.cues.size(), 5u);
    const auto& added = dialog.cues[4];
    EXPECT_EQ (added.note, 52);
    EXPECT_EQ (added.colorIndex, 4);
    EXPECT_EQ (added.name, "Trigger 5");
    EXPECT_EQ (dialog.selectedCue, 4);
    EXPECT_EQ (added.startBeat, 8.0);
    EXPECT_EQ (added.endBeat, 16.0);
    // The loop length is taken from the range as well: 16 - 8 = 8 beats.
    EXPECT_EQ (added.loopDur, 8.0);

    // The edit reached the published snapshot, and the playback mode follows the switch.
    auto snapshot = processor.takeTriggerCueSnapshot();
    ASSERT_EQ (snapshot.count(), 5);
    EXPECT_EQ (snapshot.cues()[4].note, 52);
    EXPECT_EQ (snapshot.cues()[4].startBeat, 8.0);
    // Given back before the next block runs, so the test does not hold a snapshot while the
    // processor plays.
    snapshot.release();
    EXPECT_EQ (processor.playbackMode.load(), GlimmerodeAudioProcessor::kPlaybackModeTrigger);

    playKey (52);
    // Cues are counted from 0, so index 4 is the added fifth cue.
    EXPECT_EQ (processor.triggerPlayer.lastTriggerCue, 4);
    EXPECT_TRUE (processor.triggerPlayer.isTriggerActive());

    // Five cues and three more make eight, the number at which addCue starts to answer false.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (dialog.addCue());
    // The cues were added by direct calls, so the dialog is painted again before its button areas
    // are read.
    paintOnce (dialog);
    EXPECT_TRUE (dialog.getAreas().addTrigger.isEmpty()) << "no Add Trigger button with eight cues";
    EXPECT_FALSE (dialog.addCue());
    EXPECT_EQ (dialog.cues.size(), 8u);
}

// Takes a learn through its stations: the right click arms it, the block catches the key, the
// processor writes the key into its cue and the dialog's tick takes it over. A second learn is
// then ended by closing the dialog.
TEST_F (TriggerDialogTest, ARightClickOnTheNoteLearnsTheNextKeyPlayed)
{
    processor.getTriggerCues().push_back (cueAt (60, 0.0, 4.0));
    // Set so that learning a key can be seen to end the any-key setting.
    processor.getTriggerCues()[0].anyKey = true;
    auto& dialog = open();

    click (dialog, dialog.getAreas().cues[0].note, true);
    EXPECT_EQ (dialog.learningCue, 0);
    // The armed index is kept on the processor as well as in the dialog, since the key arrives in
    // processBlock, away from the dialog.
    EXPECT_EQ (processor.triggerLearn.armedLearnCue.load(), 0);
    EXPECT_EQ (roll->playbackState.playbackMode, 1) << "an armed learn keeps TRIGGER mode";

    playKey (64);
    // Must come after the block, which merely notes the key, and before tick, which brings the
    // result into the dialog.
    processor.applyLearnedTriggerNote();
    dialog.tick();

    EXPECT_EQ (dialog.learningCue, -1);
    EXPECT_EQ (dialog.lastLearnedCue, 0);
    EXPECT_EQ (dialog.cues[0].note, 64);
    EXPECT_FALSE (dialog.cues[0].anyKey);
    // Dialog and processor each hold a list of cues, so both are checked for the learned key.
    EXPECT_EQ (processor.getTriggerCues()[0].note, 64);

    // Closing ends any learn and returns to what the trigger switch says.
    click (dialog, dialog.getAreas().cues[0].note, true);
    EXPECT_EQ (processor.triggerLearn.armedLearnCue.load(), 0);
    RollPanelCommands { *roll }.closeTriggerDialog();
    // -1 stands for no learn armed. Left armed, the next key played after closing would still
    // change the cue.
    EXPECT_EQ (processor.triggerLearn.armedLearnCue.load(), -1);
    // The trigger switch was never turned on in this test, so the mode falls back to 0 once the
    // learn no longer holds it at 1.
    EXPECT_EQ (processor.playbackMode.load(), 0);
}

// Checks the list's height and scroll range with the route matrix closed and open, and the text of
// bar and beat fields. Six cues are more than the list can show, so there is something to scroll.
TEST_F (TriggerDialogTest, TheListShrinksForTheOpenMatrixAndFieldsReadBarsAndBeats)
{
    for (int i = 0; i < 6; ++i)
        processor.getTriggerCues().push_back (cueAt (48 + i, 0.0, -1.0));
    auto& dialog = open();

    EXPECT_FLOAT_EQ (dialog.cueListHeight(), 320.0f);
    // Six rows of 77 and 36 more make 498; less the visible 320 that leaves 178 to scroll.
    EXPECT_FLOAT_EQ (dialog.maxCueScroll(), 6 * 77 + 36 - 320.0f);
    EXPECT_EQ (dialog.formatBarBeat (0.0), "1:1.0");
    // Bars and beats count from 1. With four beats to the bar, 5.5 is one full bar and 1.5 beats,
    // which reads as bar 2, beat 2.5.
    EXPECT_EQ (dialog.formatBarBeat (5.5), "2:2.5");

    for (int i = 0; i < 5; ++i)
        processor.getTriggerModRoutes().emplace_back();
    // One route differs in source and mode, so the kept picture shows both kinds of row.
    processor.getTriggerModRoutes()[1].source = TriggerModRoute::sourceController;
    processor.getTriggerModRoutes()[1].override = true;
    click (dialog, dialog.getAreas().matrixHeader);
    EXPECT_TRUE (processor.modMatrixExpanded);
    testpictures::keep (paintOnce (dialog), "trigger-dialog-six-cues-five-routes");
    // The open matrix takes 148 from the cue list and leaves 172.
    EXPECT_FLOAT_EQ (dialog.cueListHeight(), 320.0f - 148.0f);
    EXPECT_EQ (dialog.getAreas().routes.size(), 5u);

    // Scrolled so that the first row is hidden, its note field is out of reach.
    dialog.cueScroll = 200.0f;
    // Unscrolled, the first row starts at 90 and is 74 high. Scrolled by 200 it lies from -110 to
    // -36, wholly above the list.
    paintOnce (dialog);
    EXPECT_TRUE (dialog.getAreas().cues[0].note.isEmpty());
}

// A row cut by the top of its list must answer clicks on its visible part alone. Otherwise a click
// on the options row above could switch off a cue that nobody sees there.
TEST_F (TriggerDialogTest, ARowHalfScrolledOutOfItsListReactsOnlyWhereItShows)
{
    for (int i = 0; i < 6; ++i)
        processor.getTriggerCues().push_back (cueAt (48 + i, 0.0, -1.0));
    auto& dialog = open();

    // Row 0 now spans y 40 to 114 while the list starts at 90: its enabled dot would sit at
    // (30, 50, 16, 16), under the options row, where nothing of the row shows.
    dialog.cueScroll = 50.0f;
    paintOnce (dialog);
    const auto& row = dialog.getAreas().cues[0];
    // The row's area is cut to the part that shows, so it starts at the list's top of 90 and not
    // at 40.
    EXPECT_FLOAT_EQ (row.row.getY(), 90.0f);
    EXPECT_TRUE (row.enabled.isEmpty());
    // The centre of the hidden dot: 30 + 8 and 50 + 8.
    const juce::Point<float> underTheOptionsRow (38.0f, 58.0f);
    dialog.mouseDown (eventAt (dialog, underTheOptionsRow, juce::ModifierKeys::leftButtonModifier));
    dialog.mouseUp (eventAt (dialog, underTheOptionsRow, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (dialog.cues[0].enabled);
    // -1 means that no cue is selected, so the click did not reach the row in any other way
    // either.
    EXPECT_EQ (dialog.selectedCue, -1);

    // The same for a route row scrolled half above the route list.
    for (int i = 0; i < 5; ++i)
        processor.getTriggerModRoutes().emplace_back();
    click (dialog, dialog.getAreas().matrixHeader);
    dialog.routeScroll = 20.0f;
    paintOnce (dialog);
    // The route list begins 22 below the top of the Add Route button; fields of a row scrolled by
    // 20 are cut at that line.
    const float listTop = dialog.getAreas().addRoute.getY() + 22.0f;
    EXPECT_FLOAT_EQ (dialog.getAreas().routes[0].source.getY(), listTop);
    EXPECT_FLOAT_EQ (dialog.getAreas().routes[0].remove.getY(), listTop);
}

// Feeds menu ids and prompt texts straight to the handlers that the menus and prompts would call,
// without showing a window. Later parts work on the cue as earlier ones left it.
TEST_F (TriggerDialogTest, CueMenusAndPromptsSetWhatTheyOffer)
{
    processor.getTriggerCues().push_back (cueAt (60, 0.0, -1.0));
    auto note = PlaybackTestSupport::makeNote (60, 9.0, 4.0);   // ends at 13: the phrase covers four bars
    addNote (note);
    auto& dialog = open();

    // The cue has no end of its own, so the phrase end comes from the notes: the last one stops at
    // 13, which is rounded up to the full bar at 16.
    const double end = dialog.loopBackPhraseEnd (0);
    EXPECT_EQ (end, 16.0);
    const auto menu = dialog.buildLoopBackMenu (0, end);
    const auto* oneBar = findItem (menu, 51);
    ASSERT_NE (oneBar, nullptr);
    EXPECT_EQ (oneBar->text, "1 Bar from End");
    // One bar back from the phrase end is 16 - 4 = 12.
    dialog.applyLoopBackMenuResult (0, 51, end);
    EXPECT_EQ (dialog.cues[0].loopBack, 12.0);

    const auto notes = dialog.buildNoteMenu (0);
    // Ids are the note number plus one, because a popup menu answers 0 when it is dismissed. Note
    // 127 is therefore item 128, and 129 must not exist.
    ASSERT_NE (findItem (notes, 128), nullptr) << "note 127 is the last note";
    EXPECT_EQ (findItem (notes, 128)->text, "G10") << "named as the roll's key column names it";
    ASSERT_NE (findItem (notes, 61), nullptr);
    EXPECT_EQ (findItem (notes, 61)->text, "C5");
    EXPECT_EQ (findItem (notes, 129), nullptr);
    dialog.applyNoteMenuResult (0, 64 + 1);
    EXPECT_EQ (dialog.cues[0].note, 64);
    EXPECT_FALSE (dialog.cues[0].anyKey);

    struct Case { MidiTriggerDialog::Prompt prompt; const char* text; double start, end, loopBack; };
    // The rows run in order on one cue, and the numbers are its whole state after each row. A
    // refused text repeats the values of the row before: "-3" keeps the loop-back at 12, and the
    // "2" after it is taken.
    const Case cases[] = {
        { MidiTriggerDialog::Prompt::end, "0", 0.0, -1.0, 12.0 },        // equal to the start: refused
        { MidiTriggerDialog::Prompt::end, "6.5 beats", 0.0, 6.5, 12.0 },
        { MidiTriggerDialog::Prompt::start, "0", 0.0, 6.5, 12.0 },
        { MidiTriggerDialog::Prompt::loopBack, "-3", 0.0, 6.5, 12.0 },
        { MidiTriggerDialog::Prompt::loopBack, "2", 0.0, 6.5, 2.0 },
    };
    for (const auto& c : cases)
    {
        dialog.applyPromptText (c.prompt, 0, c.text);
        EXPECT_EQ (dialog.cues[0].startBeat, c.start) << c.text;
        EXPECT_EQ (dialog.cues[0].endBeat, c.end) << c.text;
        EXPECT_EQ (dialog.cues[0].loopBack, c.loopBack) << c.text;
    }
    // The loop length followed the accepted end: 6.5 - 0 = 6.5.
    EXPECT_EQ (dialog.cues[0].loopDur, 6.5);

    // The name is trimmed, so blanks alone leave it empty.
    dialog.applyPromptText (MidiTriggerDialog::Prompt::rename, 0, "   ");
    EXPECT_EQ (dialog.cues[0].name, "");
    dialog.applyPromptText (MidiTriggerDialog::Prompt::rename, 0, " Verse ");
    EXPECT_EQ (dialog.cues[0].name, "Verse");

    // Each click moves on to the next sync choice, and eight of them come round to 0 again.
    for (int i = 0; i < 8; ++i)
        click (dialog, dialog.getAreas().cues[0].sync);
    EXPECT_EQ (dialog.cues[0].sync, 0);

    dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_NE (roll->toolbarState->cueEditor, nullptr) << "Esc with ctrl held does not close";
}

// Adds one route and changes it through menu ids, slider clicks and the mode field, then checks
// the published snapshot. It shows that a new target brings its own range and that the mode
// decides whether there is an anchor.
TEST_F (TriggerDialogTest, AddRouteAndItsMenusSetSourceTargetAndRange)
{
    // Set before opening, so that the first painting already lays out the matrix and its Add Route
    // button.
    processor.modMatrixExpanded = true;
    auto& dialog = open();
    click (dialog, dialog.getAreas().addRoute);

    ASSERT_EQ (processor.getTriggerModRoutes().size(), 1u);
    // Refers to the stored route itself, so the expectations below follow each edit. No route is
    // added or removed after this, which would make the reference invalid.
    const auto& route = processor.getTriggerModRoutes()[0];
    EXPECT_EQ (route.source, TriggerModRoute::sourceVelocity);
    EXPECT_EQ (route.target, TriggerModRoute::targetNone);
    EXPECT_FALSE (route.override);
    EXPECT_EQ (route.anchor, 0.5);
    EXPECT_EQ (route.outMin, -12.0);
    EXPECT_EQ (route.outMax, 12.0);
    EXPECT_EQ (route.curve.size(), 2u);
    EXPECT_EQ (MidiTriggerDialog::routeSourceLabel (route), "Velocity");
    EXPECT_EQ (MidiTriggerDialog::routeTargetText (route), "None");

    // Controller targets have the id 100 + controller number, so 174 is CC74, and the range
    // changes to the controller's 0 to 127.
    dialog.applyRouteTargetMenuResult (0, 174);
    EXPECT_EQ (MidiTriggerDialog::routeTargetText (route), "CC74");
    EXPECT_EQ (route.outMin, 0.0);
    EXPECT_EQ (route.outMax, 127.0);
    dialog.applyRouteTargetMenuResult (0, 1);
    EXPECT_EQ (route.outMax, 127.0) << "None keeps the range";

    // Ids from 60 bind the route to one cue, which the label marks with a hollow diamond. Id 51
    // below binds it per trigger, marked with a filled one.
    dialog.applyRouteSourceMenuResult (0, 62);
    EXPECT_EQ (MidiTriggerDialog::routeSourceLabel (route), juce::String::charToString (0x25c7) + " Velocity");
    dialog.applyRouteSourceMenuResult (0, 51);
    EXPECT_EQ (MidiTriggerDialog::routeSourceLabel (route), juce::String::charToString (0x25c6) + " Velocity");

    // The anchor slider snaps with shift; in Ovr mode it is gone.
    paintOnce (dialog);
    // A copy of the area, taken after the painting that gave the route's row its place.
    const auto slider = dialog.getAreas().routes[0].anchor;
    ASSERT_FALSE (slider.isEmpty());
    const auto shiftClickAt = [&] (float fraction)
    {
        const juce::Point<float> p (slider.getX() + slider.getWidth() * fraction, slider.getCentreY());
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        dialog.mouseDown (eventAt (dialog, p, mods));
        dialog.mouseUp (eventAt (dialog, p, mods));
    };
    // With shift held, 0.6 goes to 0.5 and 0.8 below goes to 1.0, the nearest half in both cases.
    shiftClickAt (0.6f);
    EXPECT_EQ (route.anchor, 0.5);
    shiftClickAt (0.8f);
    EXPECT_EQ (route.anchor, 1.0);

    // Narrowed to the field's left 10 pixels, so the click lands 5 pixels in, on the side that
    // switches to override.
    click (dialog, dialog.getAreas().routes[0].mode.withWidth (10.0f));
    EXPECT_TRUE (route.override);
    paintOnce (dialog);
    EXPECT_TRUE (dialog.getAreas().routes[0].anchor.isEmpty());

    auto snapshot = processor.takeTriggerModRouteSnapshot();
    ASSERT_EQ (snapshot.routes().size(), 1u);
    EXPECT_TRUE (snapshot.routes()[0].override);
    // Per trigger is what source item 51 chose above, so that edit reached the published routes as
    // well.
    EXPECT_EQ (snapshot.routes()[0].bind, TriggerModRoute::bindPerTrigger);
}

// Routes name cues by index, and a learn names its route by index. Each removal therefore has to
// shift the indices above it and release those that pointed at the removed entry.
TEST_F (TriggerDialogTest, DeletingACueAndRemovingARouteKeepBindingsAndLearnOnTheirOwnRoutes)
{
    for (int i = 0; i < 3; ++i)
        processor.getTriggerCues().push_back (cueAt (48 + i, 0.0, 4.0));
    processor.modMatrixExpanded = true;
    auto& dialog = open();
    for (int i = 0; i < 3; ++i)
        dialog.addRoute();
    auto& routes = processor.getTriggerModRoutes();
    // The id is 60 plus the cue's index, counted from 0.
    dialog.applyRouteSourceMenuResult (0, 60 + 1);   // bound to cue 1
    dialog.applyRouteSourceMenuResult (1, 60 + 2);   // bound to cue 2

    // Cue 2 moves down to index 1. Route 0 loses its cue and becomes global, while route 1 has its
    // index lowered from 2 to 1.
    dialog.deleteCue (1);
    EXPECT_EQ (routes[0].bind, TriggerModRoute::bindGlobal) << "bound to the deleted cue";
    EXPECT_EQ (routes[0].boundCue, -1);
    EXPECT_EQ (routes[1].bind, TriggerModRoute::bindCue);
    EXPECT_EQ (routes[1].boundCue, 1) << "follows its cue";

    // A learn armed on the last route follows it when an earlier route goes.
    auto& learn = processor.triggerPlayer.modSourceLearn;
    dialog.applyRouteSourceMenuResult (2, 1);
    EXPECT_TRUE (learn.learning.load());
    EXPECT_EQ (dialog.learningRoute, 2);
    // The learning route moves from index 2 to 1 with the list.
    dialog.removeRoute (0);
    EXPECT_EQ (dialog.learningRoute, 1);
    // Plays the part of the incoming controller: number and kind are filled in first and learning
    // is cleared last, because tick takes a cleared flag as a finished learn.
    learn.cc = 21;
    learn.kind = TriggerModRoute::sourceController;
    learn.learning = false;
    dialog.tick();
    ASSERT_EQ (routes.size(), 2u);
    EXPECT_EQ (routes[1].source, TriggerModRoute::sourceController);
    EXPECT_EQ (routes[1].cc, 21);
    // The neighbour keeps its source, so the learned controller went to the shifted index and not
    // to another route.
    EXPECT_EQ (routes[0].source, TriggerModRoute::sourceVelocity);

    // A learn for a route that is removed is cancelled rather than landing elsewhere.
    dialog.applyRouteSourceMenuResult (1, 1);
    dialog.removeRoute (1);
    EXPECT_EQ (dialog.learningRoute, -1);
    // Ended on the player too; otherwise the next controller moved would complete a learn that has
    // no route.
    EXPECT_FALSE (learn.learning.load());
    // With no learn pending, tick has nothing to hand on, and the remaining route stays as it was.
    dialog.tick();
    EXPECT_EQ (routes.size(), 1u);
    EXPECT_EQ (routes[0].source, TriggerModRoute::sourceVelocity);
}

// The editor writes into the live route while it is open, so Cancel has to restore curve and range
// from what it held before, and publish them again for playback.
TEST_F (TriggerDialogTest, TheCurveEditorEditsLiveAndCancelPutsTheRouteBack)
{
    processor.modMatrixExpanded = true;
    auto& dialog = open();
    dialog.addRoute();
    dialog.applyRouteTargetMenuResult (0, 2);   // Pitch, -12..12
    auto& route = processor.getTriggerModRoutes()[0];
    // A copy, whereas route above refers to the live entry that the editor changes.
    const auto before = route.curve;
    const auto versionBefore = processor.getTriggerModRouteSnapshots().getVersion();

    dialog.openRouteCurveEditor (0);
    ASSERT_NE (dialog.curveEditor, nullptr);
    auto& editor = *dialog.curveEditor;
    // The editor is a child of the roll and not of the dialog, so the dialog's bounds do not
    // confine it.
    EXPECT_EQ (editor.getParentComponent(), roll.get());
    EXPECT_EQ (editor.inputLabel, "Velocity");
    EXPECT_EQ (editor.outputLabel, "Pitch (st)");

    editor.applyPreset (3);
    // From -12 to 12 there are 24 semitones; two points for each and one more make 49.
    EXPECT_EQ (route.curve.size(), 49u) << "one step per semitone of -12..12";
    editor.maxField.setText ("7", juce::sendNotificationSync);
    EXPECT_EQ (route.outMax, 7.0);
    // The grid follows the new range with one division per semitone: 7 - (-12) = 19.
    EXPECT_EQ (editor.canvas.getHorizontalDivisions(), 19);

    // Cancel destroys the editor, so the reference to it must not be used after this line.
    editor.onCancel();
    EXPECT_EQ (dialog.curveEditor, nullptr);
    ASSERT_EQ (route.curve.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (route.curve[i].value, before[i].value);
    EXPECT_EQ (route.outMin, -12.0);
    EXPECT_EQ (route.outMax, 12.0);
    // Restoring the route is not enough by itself: a newer version shows that the restored state
    // was published in place of the edited one.
    EXPECT_GT (processor.getTriggerModRouteSnapshots().getVersion(), versionBefore);
    auto snapshot = processor.takeTriggerModRouteSnapshot();
    EXPECT_EQ (snapshot.routes()[0].curve.size(), before.size());
    EXPECT_EQ (snapshot.routes()[0].outMax, 12.0);
}

namespace
{
/** The interface scale set for one test and put back after it. */
struct ScopedUiPercent
{
    // Keeps both scale settings before changing them. The plugin's own one is set to -1 so that
    // the general percent decides the sizes.
    explicit ScopedUiPercent (int percent)
        : general (UserSettings::instance().uiScale), plugin (UserSettings::instance().uiScalePlugin)
    {
        UserSettings::instance().uiScale = percent;
        UserSettings::instance().uiScalePlugin = -1;
    }
    // Runs when an assertion leaves the test early too, so the shared settings do not carry a
    // scale over to other tests.
    ~ScopedUiPercent()
    {
        UserSettings::instance().uiScale = general;
        UserSettings::instance().uiScalePlugin = plugin;
    }
    int general, plugin;
};
} // namespace

// The trigger dialog is 600 x 470 and the curve editor 370 x 410, each times the percent over a
// hundred and truncated: 600 x 106 / 100 = 636, 370 x 130 / 100 = 481.
TEST (TriggerDialogSize, BothWindowsAreTheNominalSizeTimesThePercentOverAHundred)
{
    struct Case { int percent, width, height, editorWidth, editorHeight; };
    // At 106 percent three lengths show the truncation: 470 gives 498.2 and becomes 498, 370 gives
    // 392.2 and becomes 392, and 410 gives 434.6 and becomes 434, not 435.
    for (const auto& c : { Case { 100, 600, 470, 370, 410 }, Case { 106, 636, 498, 392, 434 },
                           Case { 130, 780, 611, 481, 533 }, Case { 200, 1200, 940, 740, 820 } })
    {
        // Set before the dialog is built, so that its size and the editor's are worked out at this
        // scale.
        ScopedUiPercent scale (c.percent);
        EXPECT_EQ (triggerDialogWidth(), c.width) << c.percent;
        EXPECT_EQ (triggerDialogHeight(), c.height) << c.percent;

        // No roll or processor stands behind this dialog; it still needs a route of its own before
        // a curve editor can open for index 0.
        MidiTriggerDialog dialog;
        dialog.addRoute();
        dialog.openRouteCurveEditor (0);
        ASSERT_NE (dialog.curveEditor, nullptr);
        EXPECT_EQ (dialog.curveEditor->getWidth(), c.editorWidth) << c.percent;
        EXPECT_EQ (dialog.curveEditor->getHeight(), c.editorHeight) << c.percent;
    }
}

// The curve editor's lengths are their base times the scale, truncated: at 130 % Apply and Cancel
// are 90 x 1.3 = 117 wide and 39 high, Cancel starts at 481 - 117 - 18 = 346 and Apply at
// 481 - 234 - 10.4 - 18, truncated to 218; a preset is (481 - 15.6 - 36) / 4 -> 107 wide, 33 high.
TEST (TriggerDialogSize, TheCurveEditorsLengthsAreTheirBaseTimesTheScale)
{
    ScopedUiPercent scale (130);
    MidiTriggerDialog dialog;
    dialog.addRoute();
    dialog.openRouteCurveEditor (0);
    ASSERT_NE (dialog.curveEditor, nullptr);
    auto& editor = *dialog.curveEditor;
    // The positions below are measured from the right edge, so they mean nothing unless the width
    // is 481.
    ASSERT_EQ (editor.getWidth(), 481);

    EXPECT_EQ (editor.getApplyArea().getX(), 218);
    EXPECT_EQ (editor.getApplyArea().getWidth(), 117);
    EXPECT_EQ (editor.getApplyArea().getHeight(), 39);
    EXPECT_EQ (editor.getCancelArea().getX(), 346);
    EXPECT_EQ (editor.getCancelArea().getWidth(), 117);
    EXPECT_EQ (editor.getPresetArea (1).getWidth(), 107);
    EXPECT_EQ (editor.getPresetArea (1).getHeight(), 33);
    EXPECT_EQ (editor.minField.getWidth(), 71);
    EXPECT_EQ (editor.minField.getHeight(), 31);
}
