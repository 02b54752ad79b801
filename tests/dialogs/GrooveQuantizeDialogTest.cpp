// The groove and quantize dialogs painted into images and driven by synthesised presses, drags and
// keys: knob sweeps at two scales, detents, resets, disabled buttons, pills, rings and tooltips.
#include "ToolDialogTestSupport.h"

#include "dialogs/GrooveDialog.h"
#include "dialogs/QuantizeDialog.h"
#include "dialogs/ToolDialogFrame.h"

#include <gtest/gtest.h>

namespace
{
// Paints straight after sizing because the tests ask for control bounds only once the dialog has
// been painted. The factor s has to match the ScopedUiScale of the test, 2.0 for 200 %.
template <typename Dialog>
void sized (Dialog& dialog, float s)
{
    dialog.setSize (static_cast<int> (Dialog::kBaseWidth * s), static_cast<int> (Dialog::kBaseHeight * s));
    paintInto (dialog);
}

// Screen y grows downwards, so dragging up subtracts. The whole distance is covered by a single
// drag event, which is why a test can expect exactly one change for it.
void dragUp (juce::Component& dialog, juce::Point<float> from, float pixels)
{
    dialog.mouseDown (mouseEventAt (dialog, from));
    dialog.mouseDrag (mouseEventAt (dialog, from.translated (0.0f, -pixels)));
    dialog.mouseUp (mouseEventAt (dialog, from.translated (0.0f, -pixels)));
}
} // namespace

// At 200 % a drag of 100 pixels is 50 dialog units. Swing therefore gains 0.02 a unit, tighten
// 0.008, and accent and tail 0.016 each.
TEST (GrooveDialog, aHundredPixelDragAtTwiceTheScaleMovesEachKnobByItsStep)
{
    ScopedUiScale scale (200);
    struct Case { int knob; float expected; };
    const Case cases[] = { { GrooveDialog::swingKnob, 1.0f }, { GrooveDialog::tightenKnob, 0.4f },
                           { GrooveDialog::accentKnob, 0.8f }, { GrooveDialog::tailKnob, 0.8f } };

    for (const auto& c : cases)
    {
        GrooveDialog dialog;
        // The tail is set to zero first, so that the 0.8 expected of it is the distance dragged
        // and nothing else.
        dialog.settings.tail = 0.0f;
        int changes = 0;
        dialog.onGrooveChanged = [&changes] (const GrooveSettings&) { ++changes; };
        sized (dialog, 2.0f);
        dragUp (dialog, dialog.getKnobBounds (c.knob).getCentre(), 100.0f);
        // Indexed by the knob's own constant, so the order here has to follow the numbering of the
        // knobs in GrooveDialog.
        const float values[] { dialog.settings.swing, dialog.settings.tighten, dialog.settings.accent, dialog.settings.tail };
        EXPECT_NEAR (values[c.knob], c.expected, 1e-5) << c.knob;
        EXPECT_EQ (changes, 1);
    }
}

TEST (GrooveDialog, swingSnapsToStraightResetsOnDoubleClickAndReadsAsAShare)
{
    ScopedUiScale scale (100);
    GrooveDialog dialog;
    sized (dialog, 1.0f);
    // One pixel at 100 % is worth 0.02 of swing, close enough to zero for the detent to pull it
    // back to exactly 0.
    dragUp (dialog, dialog.getKnobBounds (GrooveDialog::swingKnob).getCentre(), 1.0f);   // 0.02
    EXPECT_EQ (dialog.settings.swing, 0.0f);
    EXPECT_EQ (GrooveDialog::swingReadout (0.0f), "straight");
    // The readout is 50 plus a sixth of 100 for each unit of swing: 0.5 gives 58.3, 1.0 gives 66.7
    // and -1.0 gives 33.3. The expected text goes through CharPointer_UTF8 because juce::String
    // does not take a plain char pointer as UTF-8.
    struct Case { float swing; const char* readout; };
    for (const auto& c : { Case { 1.0f, "\xe2\x89\x88 MPC 66.7" }, Case { 0.5f, "\xe2\x89\x88 MPC 58.3" },
                           Case { 1.5f, "\xe2\x89\x88 MPC 75.0" }, Case { -1.0f, "\xe2\x89\x88 MPC 33.3" } })
        EXPECT_EQ (GrooveDialog::swingReadout (c.swing), juce::String (juce::CharPointer_UTF8 (c.readout))) << c.swing;

    // The accent is moved off zero by hand, so the double-click has something to reset.
    dialog.settings.accent = 0.6f;
    dialog.mouseDoubleClick (mouseEventAt (dialog, dialog.getKnobBounds (GrooveDialog::accentKnob).getCentre()));
    EXPECT_EQ (dialog.settings.accent, 0.0f);
}

// The tips are looked up by position and compared in full, so a change of wording in the dialog
// has to be made here as well.
TEST (GrooveDialog, theSixteenthsChoiceAndTheSwingKnobExplainThemselvesInMpcTerms)
{
    ScopedUiScale scale (100);
    GrooveDialog dialog;
    sized (dialog, 1.0f);
    EXPECT_EQ (dialog.tooltipAt (dialog.getGridBounds (1).getCentre()),
               "Swing the 16ths - what MPC, Maschine and FL swing by default, and where modern bounce lives");
    EXPECT_EQ (dialog.tooltipAt (dialog.getKnobBounds (GrooveDialog::swingKnob).getCentre()),
               "How far the groove's offbeats move against the downbeats, which never move at all. This is the swing itself."
               "\n\nLowest:  -100% - offbeats land EARLY, the rushed or reverse feel (MPC 33)"
               "\nHighest:  +150% - a hard shuffle well past the triplet (MPC 75)"
               "\n\n0 is straight and has a detent. +100% is the exact triplet, MPC 66 - the classic swing everything else "
               "is measured against. Double-click to reset.");
}

TEST (GrooveDialog, withoutNotesBakeIsOffAndTheScopeCallsOnlyOnAChange)
{
    ScopedUiScale scale (100);
    GrooveDialog dialog;
    // The flags are set before the first paint, which lays out the controls the presses below aim
    // at.
    dialog.hasNotes = false;
    dialog.selectionAvailable = true;
    dialog.selectionLabel = "Selection - 3 notes";
    int bakes = 0, keeps = 0, cancels = 0;
    std::vector<bool> scopes;
    dialog.onBake = [&bakes] { ++bakes; };
    dialog.onKeepLive = [&keeps] { ++keeps; };
    dialog.onCancel = [&cancels] { ++cancels; };
    dialog.onScopeChanged = [&scopes] (bool s) { scopes.push_back (s); };
    dialog.setSize (GrooveDialog::kBaseWidth, GrooveDialog::kBaseHeight);
    paintInto (dialog, "groove-dialog");

    // In the first scope Bake still has its place, but without notes a press on it must not reach
    // the owner.
    pressAt (dialog, dialog.getBakeBounds().getCentre());
    EXPECT_EQ (bakes, 0);
    // Scope 0 is already in force, so pressing it reports nothing. Only the press on scope 1 calls
    // back, with true, which leaves a single entry in the list.
    pressAt (dialog, dialog.getScopeBounds (0).getCentre());
    pressAt (dialog, dialog.getScopeBounds (1).getCentre());
    EXPECT_EQ (scopes, (std::vector<bool> { true }));

    // The bounds follow the last paint, so the dialog is painted again before Bake is expected to
    // be gone. Return then goes to Keep live and Escape to Cancel. For a key it does not use the
    // dialog returns false, which lets JUCE offer it to other components.
    paintInto (dialog);
    EXPECT_TRUE (dialog.getBakeBounds().isEmpty()) << "no Bake in selection scope";
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (keeps, 1);
    EXPECT_EQ (cancels, 1);

    pressAt (dialog, dialog.getGridBounds (0).getCentre());
    EXPECT_EQ (dialog.settings.stepsPerBeat, 2);
}

TEST (QuantizeDialog, theStartKnobStopsAtFullStrengthAndPillsSetTheSettings)
{
    ScopedUiScale scale (200);
    QuantizeDialog dialog;
    int changes = 0;
    dialog.onQuantizeChanged = [&changes] (const QuantizeSettings&) { ++changes; };
    sized (dialog, 2.0f);

    // This dialog gives its bounds in unscaled units, unlike the groove dialog, whose bounds are
    // used as pixels directly. The centre is doubled here to match the 200 % scale; the tests at
    // 100 % can leave that out.
    const auto toScreen = [] (juce::Rectangle<float> r) { return r.getCentre() * 2.0f; };
    dragUp (dialog, toScreen (dialog.getStartKnob()), 125.0f);
    EXPECT_FLOAT_EQ (dialog.settings.startStrength, 1.0f);

    // A press on a numbered pill does two things: it turns the automatic end off and sets the
    // division.
    pressAt (dialog, toScreen (dialog.getEndPill (4)));
    EXPECT_FALSE (dialog.settings.autoEnd);
    EXPECT_EQ (dialog.settings.endDivision, 8);
    pressAt (dialog, toScreen (dialog.getAnchorPill (1)));
    pressAt (dialog, toScreen (dialog.getAnchorPill (2)));
    EXPECT_FALSE (dialog.settings.anchorMiddle);
    EXPECT_TRUE (dialog.settings.anchorEnd);
    pressAt (dialog, toScreen (dialog.getTupletPill (2)));
    EXPECT_EQ (dialog.settings.tupletMode, 2);
    pressAt (dialog, toScreen (dialog.getStartPill (3)));
    pressAt (dialog, toScreen (dialog.getStartPill (3)));   // already chosen: still a change
    EXPECT_EQ (dialog.settings.startDivision, 4);
    // One change for the drag, one for the end pill, two for the anchors, one for the tuplet and
    // two for the start pill pressed twice make 7.
    EXPECT_EQ (changes, 7);

    // Only the automatic choice puts a ring on a pill, the one it has settled on; without it the
    // answer is -1, no ring. A division of 16 selects pill 4, the same index that set a division
    // of 8 on the end grid above.
    EXPECT_EQ (QuantizeDialog::ringedGridPill (true, 2), 2);
    EXPECT_EQ (QuantizeDialog::ringedGridPill (false, 2), -1);
    EXPECT_EQ (QuantizeDialog::selectedGridPill (false, 16), 4);
    paintInto (dialog, "quantize-dialog");
}

TEST (QuantizeDialog, keysAndTooltipsFollowTheControls)
{
    ScopedUiScale scale (100);
    QuantizeDialog dialog;
    int applies = 0, cancels = 0;
    dialog.onApply = [&applies] { ++applies; };
    dialog.onCancel = [&cancels] { ++cancels; };
    sized (dialog, 1.0f);
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pressAt (dialog, dialog.getCancelBounds().getCentre());
    EXPECT_EQ (applies, 1);
    // One cancel comes from Escape and one from the press on the button.
    EXPECT_EQ (cancels, 2);
    // Neither the keys nor the press may touch the settings, so these still hold their starting
    // values.
    EXPECT_TRUE (dialog.settings.quantizeTiming);
    EXPECT_EQ (dialog.settings.swing, 0.0f);
}

TEST (QuantizeDialog, aChosenPillIsAnAccentGradientAndTheStrengthKnobHasNoPointer)
{
    ScopedUiScale scale (100);
    QuantizeDialog dialog;
    sized (dialog, 1.0f);
    const auto image = paintInto (dialog, "quantize-dialog-pills");
    const auto accent = ToolDialogFrame::accent();
    // Compares channel by channel and ignores alpha. The 8-bit channels are promoted to int before
    // the subtraction, so a negative difference does not wrap.
    const auto near = [] (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    };

    // "Auto" is chosen on the start grid: left of its label, halfway down, the gradient is halfway
    // between the accent darkened by 1.1 and by 1.4.
    const auto pill = dialog.getStartPill (0);
    const auto middle = ToolDialogFrame::darkenedBy (accent, 1.1f).interpolatedWith (ToolDialogFrame::darkenedBy (accent, 1.4f), 0.5f);
    const auto sample = image.getPixelAt ((int) pill.getX() + 4, (int) pill.getCentreY());
    EXPECT_TRUE (near (sample, middle, 10)) << sample.toDisplayString (true) << " " << middle.toDisplayString (true);

    // START at 80 %: where the arc ends (216 + 288 x 0.8 degrees, radius 23.5) the arc's own colour
    // shows, not a white pointer dot.
    const auto knob = dialog.getStartKnob();
    // JUCE measures angles clockwise from twelve o'clock. 216 + 230.4 is 446.4 degrees, a full
    // turn and 86.4 more, so the sampled point lies just above three o'clock.
    const float angle = juce::degreesToRadians (216.0f + 288.0f * 0.8f);
    const auto end = knob.getCentre().getPointOnCircumference (23.5f, angle);
    const auto arc = image.getPixelAt ((int) end.x, (int) end.y);
    EXPECT_TRUE (near (arc, ToolDialogFrame::lightenedBy (accent, 1.4f), 24)) << arc.toDisplayString (true);
}
