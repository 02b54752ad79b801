// The arpeggiator dialog: its first preview after the knobs' asynchronous start values, the layout
// at two scales, the TYPE and PATTERN rows, the reshuffle of Rand and the readouts.
#include "tuning/panels/ArpDialog.h"

#include "dialogs/ToolDialogTestSupport.h"

#include <gtest/gtest.h>

namespace
{
std::vector<NoteData> triad()
{
    std::vector<NoteData> notes;
    for (const auto number : { 60, 64, 67 })
    {
        NoteData n;
        n.noteNumber = number;
        n.lengthBeats = 2.0;
        notes.push_back (n);
    }
    return notes;
}

// The preview callback is set before the message loop runs, because the knobs' start values arrive
// asynchronously and would otherwise trigger a preview that nobody counts. The scale is declared
// ahead of the dialog, so the dialog is built at 100% and destroyed before the scale object.
struct ArpDialogFixture : ::testing::Test
{
    ArpDialogFixture()
    {
        dialog.sourceNotes = triad();
        dialog.onPreview = [this] (std::vector<NoteData> notes)
        {
            ++previews;
            last = std::move (notes);
        };
        dialog.setBounds (0, 0, ArpDialog::kBaseWidth, ArpDialog::kBaseHeight);
        runMessageLoop();
    }

    void click (juce::Rectangle<float> r) { pressAt (dialog, r.getCentre()); }

    ScopedUiScale scale { 100 };
    ArpDialog dialog;
    int previews = 0;
    std::vector<NoteData> last;
};
} // namespace

TEST_F (ArpDialogFixture, theFirstPreviewArrivesWithoutATouchAtAnEighthAndEightyPercent)
{
    EXPECT_GE (previews, 1);
    // The chord lasts 2 beats and an eighth is 0.5 beat, so four steps fit. At a gate of 80% each
    // note sounds for 0.5 * 0.8 = 0.4 beat.
    ASSERT_EQ (last.size(), 4u);
    EXPECT_DOUBLE_EQ (last[1].startBeat, 0.5);
    EXPECT_DOUBLE_EQ (last[0].lengthBeats, 0.4);
    EXPECT_EQ (dialog.rateValueLabel.getText(), "1/8");
    EXPECT_EQ (dialog.gateValueLabel.getText(), "80%");
}

TEST_F (ArpDialogFixture, theLayoutSetsRulesAndHeightAtEachScale)
{
    EXPECT_EQ (dialog.getHeight(), 300);
    EXPECT_EQ (dialog.getRuleYs(), (std::array<int, 3> { 158, 200, 244 }));
    EXPECT_EQ (dialog.cancelButton.getRight(), ArpDialog::kBaseWidth - 12);
    EXPECT_EQ (dialog.applyButton.getRight(), dialog.cancelButton.getX() - 6);

    ScopedUiScale doubled (200);
    // The height asked for is 720, yet the dialog ends up at 600: it sets its own height, twice
    // the 300 of the 100% scale, and the rules double with it.
    dialog.setSize (920, 720);
    EXPECT_EQ (dialog.getHeight(), 600);
    EXPECT_EQ (dialog.getRuleYs(), (std::array<int, 3> { 316, 400, 488 }));
}

TEST_F (ArpDialogFixture, typeAndPatternClicksPreviewAtOnce)
{
    const auto before = previews;
    click (dialog.getTypeButtonBounds (1));
    EXPECT_EQ (dialog.noteType, 1);
    EXPECT_EQ (previews, before + 1);
    ASSERT_GE (last.size(), 2u);
    // Type 1 is dotted, so the step grows from 0.5 to 0.5 * 1.5 = 0.75 beat.
    EXPECT_DOUBLE_EQ (last[1].startBeat, 0.75);

    click (dialog.getPatternButtonBounds (1));
    EXPECT_EQ (dialog.pattern, 1);
    // Pattern 1 runs downwards, so the run opens with the top note of the triad.
    EXPECT_EQ (last.front().noteNumber, 67);

    dialog.rateKnob.setValue (0.0, juce::sendNotificationSync);
    dialog.barLengthBeats = 3.0;
    // The bar length is a plain field that announces no change, so the preview has to be asked for
    // after setting it.
    dialog.refreshPreview();
    EXPECT_EQ (dialog.rateValueLabel.getText(), "1 Bar");
    ASSERT_EQ (last.size(), 1u);   // one dotted bar of 4.5 beats covers the 2-beat chord
}

TEST_F (ArpDialogFixture, randReshufflesOnEveryClickAndKeepsItsOrderOtherwise)
{
    click (dialog.getPatternButtonBounds (5));
    const auto firstSeed = dialog.seed;
    // The second click lands on the pattern that is already selected and must still draw a new
    // seed.
    click (dialog.getPatternButtonBounds (5));
    EXPECT_NE (dialog.seed, firstSeed);

    const auto seed = dialog.seed;
    // Neither the gate nor the note type may touch the seed, or the order of the notes would jump
    // while the user only adjusts their timing.
    dialog.gateKnob.setValue (50.0, juce::sendNotificationSync);
    click (dialog.getTypeButtonBounds (2));
    EXPECT_EQ (dialog.seed, seed);
    EXPECT_EQ (dialog.gateValueLabel.getText(), "50%");
}

TEST_F (ArpDialogFixture, applyAndCancelCallTheirCallbacksAndTheHeaderDragsTheDialog)
{
    int applied = 0, cancelled = 0;
    dialog.onApply = [&] { ++applied; };
    dialog.onCancel = [&] { ++cancelled; };
    pressAt (dialog.applyButton, dialog.applyButton.getLocalBounds().getCentre().toFloat());
    pressAt (dialog.cancelButton, dialog.cancelButton.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (cancelled, 1);

    juce::Component parent;
    parent.setSize (1000, 800);
    parent.addAndMakeVisible (dialog);
    dialog.setTopLeftPosition (100, 100);
    dialog.mouseDown (mouseEventAt (dialog, { 200.0f, 10.0f }));
    // The pointer moves by 30 and 40 pixels from where it went down in the header, which takes the
    // dialog from (100, 100) to (130, 140).
    dialog.mouseDrag (mouseEventAt (dialog, { 230.0f, 50.0f }));
    dialog.mouseUp (mouseEventAt (dialog, { 230.0f, 50.0f }));
    EXPECT_EQ (dialog.getPosition(), juce::Point<int> (130, 140));
    // The parent is local and the dialog belongs to the fixture, so the two are separated before
    // the parent goes out of scope.
    parent.removeChildComponent (&dialog);

    paintInto (dialog, "arp-dialog");
}
