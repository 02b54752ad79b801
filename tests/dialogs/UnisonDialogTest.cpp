// The unison dialog: its offsets, copies, detents, cents mode, sizes and the first preview that the
// message loop delivers once the owner's callbacks are in place.
#include "ToolDialogTestSupport.h"

#include "dialogs/UnisonDialog.h"
#include "model/CurveEvaluation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/** The roll's side of the dialog: the source note leaves the store at opening, the copies take
    its place on every preview, Cancel brings it back. */
struct UnisonOwner
{
    // The order matters: the original is copied before the store is emptied, and rebuildPreview is
    // called before onPreview is set. That first rebuild therefore cannot reach the store, and the
    // first copies arrive only once the message loop runs.
    explicit UnisonOwner (NoteData source)
    {
        store.push_back (source);
        roll.setSize (1200, 1600);
        original = store;
        store.clear();
        dialog = std::make_unique<UnisonDialog>();
        dialog->sourceNote = source;
        dialog->rebuildPreview();
        // Each preview replaces the whole store, so copies do not pile up. The ids restart at
        // 1000, which keeps them apart from the source note's 7.
        dialog->onPreview = [this] (std::vector<NoteData> copies)
        {
            ++previews;
            store = std::move (copies);
            int id = 1000;
            for (auto& n : store)
                n.id = id++;
        };
        dialog->onApply = [this] { ++applies; };
        dialog->onCancel = [this] { store = original; ++cancels; };
        placeLikeTheRoll (roll, *dialog, UnisonDialog::kBaseWidth, UnisonDialog::kBaseHeight,
                          ToolDialogFrame::scale());
    }

    // Reads every stored note's pitch curve at time t, one value per copy in store order, so a
    // test can compare the spread directly.
    std::vector<double> offsetsAt (double t) const
    {
        std::vector<double> result;
        for (const auto& n : store)
            result.push_back (pitchCurveValueAt (n.pitchPoints, t));
        return result;
    }

    // Declared before the dialog, so the dialog is destroyed while its parent still exists.
    juce::Component roll;
    std::vector<NoteData> store, original;
    std::unique_ptr<UnisonDialog> dialog;
    int previews = 0, applies = 0, cancels = 0;
};

// A one-beat note without pitch points or spans, so whatever curve a copy has was made by the
// dialog.
NoteData plainNote()
{
    NoteData n;
    n.id = 7;
    n.noteNumber = 60;
    n.lengthBeats = 1.0;
    return n;
}
} // namespace

TEST (UnisonDialog, offsetsAreEvenlySpacedBetweenMinusAndPlusTheDetune)
{
    // The step is twice the detune divided by one less than the voices. Four voices at 2.0 give
    // 4/3, hence -2, -2/3, 2/3 and 2; nine at 12 give 3. A single voice expects an empty list, not
    // one zero offset.
    struct Case { int voices; double detune; std::vector<double> expected; };
    const Case cases[] = {
        { 1, 2.0, {} },
        { 2, 2.0, { -2.0, 2.0 } },
        { 3, 2.0, { -2.0, 0.0, 2.0 } },
        { 4, 2.0, { -2.0, -2.0 / 3.0, 2.0 / 3.0, 2.0 } },
        { 9, 12.0, { -12, -9, -6, -3, 0, 3, 6, 9, 12 } },
    };
    for (const auto& c : cases)
    {
        const auto offsets = UnisonDialog::computeUnisonOffsets (c.voices, c.detune);
        ASSERT_EQ (offsets.size(), c.expected.size()) << c.voices;
        for (size_t i = 0; i < offsets.size(); ++i)
            EXPECT_NEAR (offsets[i], c.expected[i], 1e-12) << c.voices << " voices, offset " << i;
    }
}

TEST (UnisonDialog, theFirstPreviewComesFromTheMessageLoopWithTheCallbacksInPlace)
{
    // Created before the owner, so the dialog is built, used and destroyed under this scale.
    ScopedUiScale scale (100);
    UnisonOwner owner (plainNote());
    // Before the loop turns, nothing has been delivered and the source note is already out of the
    // store.
    EXPECT_EQ (owner.previews, 0);
    EXPECT_TRUE (owner.store.empty());
    runMessageLoop();
    // At least one preview is asked for, not exactly one. The size check after it stops the test
    // before the indexing below could run past the end.
    ASSERT_GE (owner.previews, 1);
    ASSERT_EQ (owner.store.size(), 3u);
    const auto offsets = owner.offsetsAt (0.5);
    EXPECT_DOUBLE_EQ (offsets[0], -2.0);
    EXPECT_DOUBLE_EQ (offsets[1], 0.0);
    EXPECT_DOUBLE_EQ (offsets[2], 2.0);
    // A flat envelope on a note without a curve gives two-point curves at the offset.
    ASSERT_EQ (owner.store[0].pitchPoints.size(), 2u);
    EXPECT_EQ (owner.store[0].pitchPoints[1].time, 1.0);

    // The synchronous notification delivers the preview inside setValue, so the store can be read
    // without another turn of the loop. Nine voices at 12 are 3 apart: -12, -9 and so on up to 12.
    owner.dialog->getVoicesSlider().setValue (9, juce::sendNotificationSync);
    owner.dialog->getDetuneSlider().setValue (12, juce::sendNotificationSync);
    const auto nine = owner.offsetsAt (0.0);
    ASSERT_EQ (nine.size(), 9u);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR (nine[static_cast<size_t> (k)], -12.0 + 3.0 * k, 1e-9);

    // The handler is called directly, and the copies give way to the source note, recognisable by
    // its id 7.
    owner.dialog->getCancelButton().onClick();
    EXPECT_EQ (owner.cancels, 1);
    ASSERT_EQ (owner.store.size(), 1u);
    EXPECT_EQ (owner.store[0].id, 7);
}

TEST (UnisonDialog, hasItsSizesAtOneAndTwoTimesScale)
{
    // 250 percent adds fractions: 349 x 2.5 is 872.5, and the cast cuts it to 872.
    for (const int percent : { 100, 200, 250 })
    {
        ScopedUiScale scale (percent);
        const float s = ToolDialogFrame::scale();
        UnisonOwner owner (plainNote());
        auto& d = *owner.dialog;
        EXPECT_EQ (d.getWidth(), static_cast<int> (420 * s)) << percent;
        EXPECT_EQ (d.getHeight(), static_cast<int> (349 * s)) << percent;
        // The width comes to 263, so the slider ends at 347 and leaves 73 on the right: a 58 wide
        // column, a gap of 3 and a margin of 12.
        EXPECT_EQ (d.getVoicesSlider().getBounds(), juce::Rectangle<int> (84, 48, 420 - 3 - 58 - 84 - 12, 28) * s);
        EXPECT_EQ (d.getDepthEnvelope().getBounds(), juce::Rectangle<int> (12, 160, 396, 64) * s);
        EXPECT_EQ (d.getApplyButton().getBounds(), juce::Rectangle<int> (420 - 238, 305, 110, 34) * s);
        EXPECT_EQ (d.getCancelButton().getBounds(), juce::Rectangle<int> (420 - 122, 305, 110, 34) * s);
        // The top edge comes from the base height of 352 used for placing, while the dialog's own
        // layout makes it 349 high. At 100 percent y is 1600 - 352 - 70 = 1178.
        EXPECT_EQ (d.getY(), 1600 - static_cast<int> (352 * s) - 70);
        const auto image = paintInto (d, "unison-" + juce::String (percent));
        EXPECT_EQ (image.getWidth(), d.getWidth());
    }
}

TEST (UnisonDialog, centsModeShowsCentsAndKeepsTheSpread)
{
    ScopedUiScale scale (100);
    UnisonOwner owner (plainNote());
    runMessageLoop();
    auto& d = *owner.dialog;
    paintInto (d);
    // Only the display changes unit: 2 semitones read as 200 cents, and the copies' curves stay in
    // semitones.
    pressAt (d, d.getCentsBounds().getCentre());
    EXPECT_TRUE (d.centsMode);
    EXPECT_EQ (d.getDetuneValueLabel().getText(), "200 c");
    EXPECT_DOUBLE_EQ (owner.offsetsAt (0.5).back(), 2.0);
    // Choosing the mode already in use must not convert again, which would turn 200 into a far
    // larger number.
    pressAt (d, d.getCentsBounds().getCentre());
    EXPECT_EQ (d.getDetuneValueLabel().getText(), "200 c");
    // 5000 is held at the slider's limit of 1200 cents, which becomes 12 semitones when the mode
    // changes back.
    d.getDetuneSlider().setValue (5000, juce::sendNotificationSync);
    EXPECT_EQ (d.getDetuneValueLabel().getText(), "1200 c");
    pressAt (d, d.getSemitonesBounds().getCentre());
    EXPECT_EQ (d.getDetuneValueLabel().getText(), "12.00 st");
    EXPECT_DOUBLE_EQ (owner.offsetsAt (0.5).back(), 12.0);

    // A press in the header only drags; the toggle below it still answers.
    const int previews = owner.previews;
    // Same column as the cents toggle but up in the header, so only the height tells the two
    // apart.
    pressAt (d, { d.getCentsBounds().getCentreX(), 20.0f });
    EXPECT_FALSE (d.centsMode);
    EXPECT_EQ (owner.previews, previews);
}

TEST (UnisonDialog, detuneSticksToWholeSemitonesWhileDragged)
{
    UnisonDialog d;
    auto& slider = d.getDetuneSlider();
    using S = juce::Slider;
    // 1.93 is 0.07 from a whole semitone and sticks; 1.85 is 0.15 away and stays. Outside a drag
    // nothing sticks, so a fine value can still be set.
    EXPECT_DOUBLE_EQ (slider.snapValue (1.93, S::absoluteDrag), 2.0);
    EXPECT_DOUBLE_EQ (slider.snapValue (1.85, S::absoluteDrag), 1.85);
    EXPECT_DOUBLE_EQ (slider.snapValue (1.93, S::notDragging), 1.93);
    d.setCentsMode (true);
    // In cents the whole semitones lie at multiples of 100 and the reach grows with them: 7 away
    // sticks, 15 away does not.
    EXPECT_DOUBLE_EQ (slider.snapValue (193.0, S::velocityDrag), 200.0);
    EXPECT_DOUBLE_EQ (slider.snapValue (185.0, S::velocityDrag), 185.0);
}

TEST (UnisonDialog, typedValuesAreParsedAndBadOnesIgnored)
{
    ScopedUiScale scale (100);
    UnisonOwner owner (plainNote());
    runMessageLoop();
    auto& d = *owner.dialog;
    struct Case { const char* typed; double expected; const char* shown; };
    // The cases run in order on one dialog. "abc" expects the 3.5 left by the case before it, and
    // the label returns to that value; "40" is a number, so it is brought down to the limit of 12.
    const Case cases[] = { { "3.5 st", 3.5, "3.50 st" }, { "abc", 3.5, "3.50 st" }, { "40", 12.0, "12.00 st" } };
    for (const auto& c : cases)
    {
        d.getDetuneValueLabel().setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (d.getDetuneSlider().getValue(), c.expected) << c.typed;
        EXPECT_EQ (d.getDetuneValueLabel().getText(), c.shown) << c.typed;
    }
    d.getVoicesValueLabel().setText ("5", juce::sendNotificationSync);
    runMessageLoop();
    EXPECT_EQ (owner.store.size(), 5u);
    // An excessive voice count is dropped, unlike the detune above, so the earlier 5 stays.
    d.getVoicesValueLabel().setText ("12", juce::sendNotificationSync);
    EXPECT_EQ (d.getVoicesSlider().getValue(), 5.0);
}

TEST (UnisonDialog, theEnvelopeScalesTheCurveAndAddsItsInnerPoints)
{
    ScopedUiScale scale (100);
    NoteData source = plainNote();
    // The curve is flat at 1, so any other value in a copy comes from the offset and the envelope.
    // The middle point sits 0.002 from the envelope point at 0.5.
    source.pitchPoints = { PitchPoint (0.0, 1.0), PitchPoint (0.502, 1.0), PitchPoint (1.0, 1.0) };
    LfoSpan span;
    span.startValue = 1.0;
    span.renderedPoints = { PitchPoint (0.2, 1.5) };
    source.lfoSpans.push_back (span);
    UnisonOwner owner (source);
    runMessageLoop();
    auto& d = *owner.dialog;
    // Zero at the ends, one in the middle at 0.25 and at 0.5 (the latter crowded by a curve point).
    d.getDepthEnvelope().setPoints ({ PitchPoint (0.0, 0.0), PitchPoint (0.25, 1.0), PitchPoint (0.5, 1.0),
                                      PitchPoint (1.0, 0.0) });
    ASSERT_EQ (owner.store.size(), 3u);
    // The copy at offset +2. Each value is the source's 1 plus 2 times the depth there: 1 at the
    // ends and 3 at 0.25. The envelope's 0.25 is added as a point, but 0.5 is left out because
    // 0.502 is so close, which makes four points and not five.
    const auto& high = owner.store[2];
    ASSERT_EQ (high.pitchPoints.size(), 4u);
    EXPECT_DOUBLE_EQ (high.pitchPoints[0].value, 1.0);
    EXPECT_DOUBLE_EQ (high.pitchPoints[1].time, 0.25);
    EXPECT_DOUBLE_EQ (high.pitchPoints[1].value, 3.0);
    // The depth at 0.502 is already past the peak, so it is read from the envelope's own curve
    // instead of being taken as 1.
    EXPECT_NEAR (high.pitchPoints[2].value, 1.0 + 2.0 * pitchCurveValueAt (d.getDepthEnvelope().getPoints(), 0.502),
                 1e-12);
    EXPECT_DOUBLE_EQ (high.pitchPoints[3].value, 1.0);
    EXPECT_FALSE (high.pitchPoints[1].origin);
    // The spans follow the full offset wherever the envelope sits.
    EXPECT_DOUBLE_EQ (high.lfoSpans[0].startValue, 3.0);
    EXPECT_DOUBLE_EQ (high.lfoSpans[0].renderedPoints[0].value, 3.5);
    // The centre copy stays the source.
    EXPECT_EQ (owner.store[1].pitchPoints.size(), 3u);
}
