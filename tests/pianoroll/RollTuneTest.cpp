// The roll's Tune commands: the dialog on notes and points, its apply as one undo step, cancel,
// the repeat of the last tuning and the tune key.
#include "RollGestureSupport.h"
#include "pianoroll/tools/TuneDialog.h"

#include "settings/ShortcutRegistry.h"
#include "tuning/TuningFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// The using-declarations inherit the base constructors and make the three named members public, so
// the tests can set a selection and inspect the dialog and tuning state directly.
class TuneRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::tuneDialog;
    using PianoRollEditor::tuningState;
};

// Each test gets an empty note sequence and its own roll over it, so note ids, undo counts and the
// remembered tuning don't carry over between tests.
class RollTune : public RedirectedFolders
{
protected:
    // The order matters: folders are redirected first, then the settings are pinned, and the roll
    // is built last so that it starts under both.
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<TuneRoll> (notes);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }
    // Tears down in the reverse order of SetUp, so the roll goes while its settings, its notes and
    // the redirected folders still exist.
    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    // Returns a point's offset in semitones from its note, so 0.137 is 13.7 cents. The id must
    // name an existing note, as the lookup isn't checked; an index past the last point throws from
    // at().
    double pointValue (int id, int index) { return notes.findNote (id)->pitchPoints.at ((size_t) index).value; }

    /** Picks 5-Limit Major with a fixed root of E (which raises C by 13.7 cents) and applies. */
    void applyFiveLimitFromE (double referenceHz)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, so callers still
        // check the results themselves.
        ASSERT_NE (roll->tuneDialog, nullptr);
        auto& dialog = *roll->tuneDialog;
        dialog.selectedTuning = 0;
        dialog.autoRoot = false;
        // Combo box ids start at 1 because JUCE keeps 0 for no selection. Counting from C = 1, E
        // is 5.
        dialog.rootBox.setSelectedId (5, juce::dontSendNotification);
        dialog.referenceHz = referenceHz;
        // Runs the button's handler directly. It has to come last: the roll's tuneDialog is null
        // afterwards, so the dialog reference must not be used again.
        dialog.applyButton.onClick();
    }

    std::unique_ptr<PinnedSettings> pinned;
    NoteSequence notes;
    std::unique_ptr<TuneRoll> roll;
};
} // namespace

TEST_F (RollTune, twoNotesAndAPointOfAThirdRetuneInOneUndoStep)
{
    const int d = notes.addNote (makeNote (62, 0.0, 1.0));
    const int e = notes.addNote (makeNote (64, 0.0, 1.0));
    // Both points start at 0.3 but just the first gets selected, so the second shows whether the
    // tuning spills over to its neighbours.
    const int c = notes.addNote (makeNote (60, 2.0, 1.0, { { 0.0, 0.3 }, { 1.0, 0.3 } }));
    roll->syncNotesFromModel();
    roll->noteSelection.selectedNoteIds = { d, e };
    roll->noteSelection.selectedPoints = { { c, 0 } };

    RollToolCommands { *roll }.showTuneDialog();
    ASSERT_NE (roll->tuneDialog, nullptr);
    // Two selected notes plus one selected point make three entries.
    EXPECT_EQ (roll->tuneDialog->notes.size(), 3u);
    EXPECT_EQ (roll->tuneDialog->getWidth(), 460);
    // The dialog sits 20 px from the roll's right edge, but never less than 10 px from the left: a
    // 1000 px roll gives 520, while one narrower than 490 px gives 10.
    EXPECT_EQ (roll->tuneDialog->getX(), std::max (10, roll->getWidth() - 460 - 20));

    const auto undoBefore = notes.getUndoCount();
    applyFiveLimitFromE (440.0);
    EXPECT_EQ (notes.getUndoCount(), undoBefore + 1);
    EXPECT_EQ (roll->tuneDialog, nullptr);
    EXPECT_TRUE (roll->tuningState.tuningApplied);

    // The tuning replaces the old bend instead of adding to it: 0.3 becomes 0.137, not 0.437.
    EXPECT_NEAR (pointValue (c, 0), 0.137, 1e-9);
    EXPECT_NEAR (pointValue (c, 1), 0.3, 1e-9);                  // not selected
    EXPECT_NEAR (pointValue (d, 0), 0.182, 1e-9);                // D over E: degree 10 of 5-Limit Major, +18.2 cents
    EXPECT_TRUE (notes.findNote (e)->pitchPoints.empty());        // the root itself

    // A single undo must bring back the point's old value and also remove the point that the
    // tuning gave to D.
    notes.undo();
    EXPECT_NEAR (pointValue (c, 0), 0.3, 1e-9);
    EXPECT_TRUE (notes.findNote (d)->pitchPoints.empty());
}

TEST_F (RollTune, aReferenceOf442AddsItsCentsAndCancelChangesNothing)
{
    const int c = notes.addNote (makeNote (60, 0.0, 1.0, { { 0.0, 0.3 } }));
    roll->syncNotesFromModel();
    roll->noteSelection.selectedPoints = { { c, 0 } };

    RollToolCommands { *roll }.showTunePointsDialog();
    ASSERT_NE (roll->tuneDialog, nullptr);
    ASSERT_EQ (roll->tuneDialog->notes.size(), 1u);
    EXPECT_EQ (roll->tuneDialog->notes[0].noteNumber, 60);
    const auto undoBefore = notes.getUndoCount();
    roll->tuneDialog->cancelButton.onClick();
    EXPECT_EQ (roll->tuneDialog, nullptr);
    EXPECT_EQ (notes.getUndoCount(), undoBefore);
    EXPECT_FALSE (roll->tuningState.tuningApplied);
    EXPECT_DOUBLE_EQ (pointValue (c, 0), 0.3);

    // Relies on the point selection made before the cancel still being in place.
    RollToolCommands { *roll }.showTunePointsDialog();
    applyFiveLimitFromE (442.0);
    // The reference shift adds to the tuning's offset: 12 x log2 (442 / 440) is about 0.0785
    // semitones, so the point ends near 0.2155.
    EXPECT_NEAR (pointValue (c, 0), 0.137 + 12.0 * std::log2 (442.0 / 440.0), 1e-9);
    EXPECT_NEAR (pointValue (c, 0) - 0.137, 0.0785, 0.0001);
}

TEST_F (RollTune, theTuneKeyRepeatsTheLastTuningOnNotesAndAsksForPointsAlone)
{
    const int d = notes.addNote (makeNote (62, 0.0, 1.0));
    const int c = notes.addNote (makeNote (60, 2.0, 1.0, { { 0.0, 0.3 } }));
    roll->syncNotesFromModel();
    const auto& binding = ShortcutRegistry::instance().getBinding (ShortcutAction::tune);
    // The key press below is built from this binding, so an unbound key would make the rest of the
    // test meaningless.
    ASSERT_GT (binding.key, 0);
    const juce::KeyPress tuneKey (binding.key, {}, static_cast<juce::juce_wchar> (binding.key));

    roll->noteSelection.selectedNoteIds = { d };
    roll->keyPressed (tuneKey);
    // Nothing has been applied on this roll yet, so there is no tuning to repeat and the key has
    // to ask.
    ASSERT_NE (roll->tuneDialog, nullptr);
    applyFiveLimitFromE (440.0);
    EXPECT_NEAR (pointValue (d, 0), 0.182, 1e-9);

    // Again on another note, without a dialog: one undo step.
    const int g = notes.addNote (makeNote (67, 4.0, 1.0));
    roll->syncNotesFromModel();
    roll->noteSelection.selectedNoteIds = { g };
    const auto undoBefore = notes.getUndoCount();
    roll->keyPressed (tuneKey);
    EXPECT_EQ (roll->tuneDialog, nullptr);
    EXPECT_EQ (notes.getUndoCount(), undoBefore + 1);
    EXPECT_NEAR (pointValue (g, 0), 0.156, 1e-9);    // G over E: the minor third 6/5

    // Points alone always open the dialog; Escape cancels it.
    roll->noteSelection.selectedNoteIds.clear();
    roll->noteSelection.selectedPoints = { { c, 0 } };
    roll->keyPressed (tuneKey);
    ASSERT_NE (roll->tuneDialog, nullptr);
    roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (roll->tuneDialog, nullptr);

    // A last index past the list (a user tuning whose file went away) does nothing at all.
    roll->tuningState.lastTuningIndex = 999;
    roll->noteSelection.selectedNoteIds = { g };
    const auto undoNow = notes.getUndoCount();
    RollToolCommands { *roll }.repeatLastTuning();
    EXPECT_EQ (notes.getUndoCount(), undoNow);
}

TEST_F (RollTune, aLauncherWhoseSelectionNamesNothingStillEndsTheOpenDialog)
{
    const int c = notes.addNote (makeNote (60, 0.0, 1.0, { { 0.0, 0.3 } }));
    roll->syncNotesFromModel();

    struct Case { const char* launcher; bool points; };
    for (const auto& test : { Case { "showTuneDialog", false }, Case { "showTunePointsDialog", true } })
    {
        roll->noteSelection.selectedNoteIds = { c };
        roll->noteSelection.selectedPoints = { { c, 0 } };
        RollToolCommands { *roll }.showTuneDialog();
        ASSERT_NE (roll->tuneDialog, nullptr);
        // Counted while the dialog is open, so one child fewer later shows that the dialog left
        // the roll and wasn't just hidden.
        const int children = roll->getNumChildComponents();

        // Ids and point indices that name nothing: no new dialog, and the old one is gone too.
        roll->noteSelection.selectedNoteIds = { c + 100 };
        roll->noteSelection.selectedPoints = { { c + 100, 0 } };
        // This one names a real note but a missing point: the note has a single point, at index 0.
        if (test.points)
            roll->noteSelection.selectedPoints.insert ({ c, 7 });
        test.points ? RollToolCommands { *roll }.showTunePointsDialog() : RollToolCommands { *roll }.showTuneDialog();
        EXPECT_EQ (roll->tuneDialog, nullptr) << test.launcher;
        EXPECT_EQ (roll->getNumChildComponents(), children - 1) << test.launcher;
    }
}

TEST_F (RollTune, theAlternateTuneKeyAlwaysAsksEvenAfterATuningWasApplied)
{
    auto& registry = ShortcutRegistry::instance();
    // The registry is shared by the whole process, so the destructor puts the old alternate key
    // back on every exit, including the early return of a failed ASSERT.
    struct AltKeyRestorer
    {
        ShortcutRegistry& registry;
        // Initialised from the member above, so registry must stay declared first. The value is
        // read before the test sets its own key.
        std::int32_t saved = registry.getBinding (ShortcutAction::tune).altKey;
        ~AltKeyRestorer()
        {
            // Zero stands for no alternate key, which is restored by clearing rather than by
            // setting a key of 0.
            if (saved != 0)
                registry.setAltKey (ShortcutAction::tune, (juce::juce_wchar) saved);
            else
                registry.clearAltKey (ShortcutAction::tune);
        }
    } restorer { registry };
    const juce::juce_wchar alternate = 'y';
    ASSERT_FALSE (registry.checkKeyConflict (ShortcutAction::tune, alternate).conflict);
    registry.setAltKey (ShortcutAction::tune, alternate);
    const juce::KeyPress alternateKey (alternate, {}, alternate);

    const int d = notes.addNote (makeNote (62, 0.0, 1.0));
    const int g = notes.addNote (makeNote (67, 4.0, 1.0));
    roll->syncNotesFromModel();

    roll->noteSelection.selectedNoteIds = { d };
    roll->keyPressed (alternateKey);
    ASSERT_NE (roll->tuneDialog, nullptr);
    applyFiveLimitFromE (440.0);
    // The last check depends on this: without an applied tuning, the main key would open the
    // dialog too and the test would prove nothing about the alternate one.
    ASSERT_TRUE (roll->tuningState.tuningApplied);

    // With a tuning remembered, the alternate key still opens the dialog and changes nothing yet.
    roll->noteSelection.selectedNoteIds = { g };
    const auto undoBefore = notes.getUndoCount();
    roll->keyPressed (alternateKey);
    EXPECT_NE (roll->tuneDialog, nullptr);
    EXPECT_EQ (notes.getUndoCount(), undoBefore);
    EXPECT_TRUE (notes.findNote (g)->pitchPoints.empty());
}
