// The "MIDI Settings" dialog on its own: painted into an image at 100 % and 150 %, then pressed,
// scrolled and typed at with synthesised events; its callbacks are recorded.
#include "editor/EditorTestSupport.h"
#include "midiio/panels/RoutingDialog.h"
#include "settings/RedirectedFolders.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>

using editortest::mouseAt;

namespace
{
// Fixture with one dialog and the records its callbacks write. A test sets the dialog's public
// fields, paints so that the layout rectangles get filled, sends events to those rectangles, and
// then checks both the fields and the records. After a change to which controls are shown, it
// paints again before pressing one of them.
class RoutingDialogTest : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        // The settings object is shared by the whole test process, so a scale left behind by
        // another test would change the pixel sizes expected here.
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        dialog.setBounds (0, 0, 1000, 900);
        // The callbacks only record and write nothing back, so a changed field in the dialog was
        // changed by the dialog itself.
        dialog.onApply = [this] { ++applies; };
        dialog.onClose = [this] { ++closes; };
        dialog.onInputToggle = [this] (const juce::String& name, bool on) { toggles.add (name + (on ? " on" : " off")); };
        dialog.onOutputSelect = [this] (const juce::String& name) { selected.add (name); };
        dialog.onOutputRateChanged = [this] (int rate) { rates.add (rate); };
        dialog.onDawInputMuteChanged = [this] { ++mutes; };
    }

    void TearDown() override
    {
        // One test raises the scale to 150 and leaves it there. Restoring it here also works when
        // an ASSERT ends a test early, because gtest still runs TearDown then.
        UserSettings::instance().uiScale = 100;
        RedirectedFolders::TearDown();
    }

    // The image is thrown away. What counts is the side effect: painting fills the rectangles,
    // such as inputRowBounds and panelBounds, that the tests then press or measure.
    void paint()
    {
        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        juce::Graphics g (image);
        dialog.paint (g);
    }

    // Goes straight to mouseDown with no mouseUp, so the action has to happen on the press. An
    // empty rectangle still has a centre, (0, 0) for a default one, and that point lies on the
    // backdrop; press only what the last paint has laid out.
    void press (juce::Rectangle<float> area) { dialog.mouseDown (mouseAt (dialog, area.getCentre(), editortest::leftButton)); }

    // Also expects the dialog to consume the key. A key that should pass through has to be sent to
    // keyPressed directly.
    void type (int keyCode, juce::juce_wchar character = 0, juce::ModifierKeys mods = {})
    {
        EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (keyCode, mods, character)));
    }

    // Keeps the three parallel arrays at the same length, since a row index is used for all of
    // them. A time of -1 stands for no message so far. Enabled and failed names and the scroll
    // offset are left as they were.
    void setInputs (int count)
    {
        dialog.availableInputs.clear();
        dialog.msSinceChannelMessage.clear();
        dialog.msSinceAnyMessage.clear();
        for (int i = 0; i < count; ++i)
        {
            dialog.availableInputs.add ("Port " + juce::String (i + 1));
            dialog.msSinceChannelMessage.add (-1);
            dialog.msSinceAnyMessage.add (-1);
        }
    }

    // gtest builds a new fixture object for each test, so the dialog starts with its defaults and
    // the counters start at zero.
    RoutingDialog dialog;
    int applies = 0, closes = 0, mutes = 0;
    juce::StringArray toggles, selected;
    juce::Array<int> rates;
};
} // namespace

TEST_F (RoutingDialogTest, sixInputsShowFourRowsWithACounterAndTheWheelScrollsNoFurtherThanTwo)
{
    setInputs (6);
    paint();
    EXPECT_EQ (dialog.visibleInputRows, 4);
    EXPECT_EQ (dialog.getInputCounterText(), "showing 1-4 of 6  (scroll)");
    EXPECT_FLOAT_EQ (dialog.inputListBounds.getHeight(), 4.0f * 24.0f);

    juce::MouseWheelDetails down {};
    // A negative delta moves towards later ports. Five steps would overshoot, but the last offset
    // that still fills four rows is 6 - 4 = 2.
    down.deltaY = -1.0f;
    for (int step = 0; step < 5; ++step)
        dialog.mouseWheelMove (mouseAt (dialog, dialog.inputListBounds.getCentre()), down);
    EXPECT_EQ (dialog.inputScroll, 2);
    EXPECT_EQ (dialog.getInputCounterText(), "showing 3-6 of 6  (scroll)");

    // Row rectangles belong to places on screen, not to ports: place 0 with a scroll offset of 2
    // is port index 2, "Port 3". No port is enabled yet, so the press asks for "on".
    press (dialog.inputRowBounds[0]);
    EXPECT_EQ (toggles, juce::StringArray ({ "Port 3 on" })) << "a row toggles the port it shows";

    dialog.mouseWheelMove (mouseAt (dialog, dialog.outputBoxBounds.getCentre()), down);
    EXPECT_EQ (dialog.inputScroll, 2) << "the wheel scrolls only over the list";

    // The scroll offset is still 2 when the list empties, so this paint also covers an offset
    // beyond the end of the list.
    setInputs (0);
    paint();
    EXPECT_EQ (dialog.visibleInputRows, 0);
    EXPECT_TRUE (dialog.inputListBounds.getHeight() == 0.0f);
}

TEST_F (RoutingDialogTest, theRowStateFollowsFailureAndTheTwoActivityTimes)
{
    setInputs (1);
    dialog.enabledInputs = { "Port 1" };
    // Times are in milliseconds. Failure beats activity, and a known channel time beats the other
    // one: 1200 gives whole seconds, 1200 / 1000 = 1, although some message came 100 ms ago. Only
    // when the channel time is -1 does the second time decide, where 500 still reads as idle and
    // 3000 as nothing yet.
    const struct
    {
        int sinceChannel, sinceAny;
        bool failed;
        const char* text;
    } cases[] = {
        { -1, -1, false, "on - nothing yet" }, { -1, 500, false, "connected, idle" }, { -1, 3000, false, "on - nothing yet" },
        { 300, 300, false, "receiving" },      { 1200, 100, false, "1s since last note" },
        { 2000, 2000, false, "2s since last note" }, { 300, 300, true, "in use elsewhere" },
    };

    for (const auto& c : cases)
    {
        dialog.msSinceChannelMessage.set (0, c.sinceChannel);
        dialog.msSinceAnyMessage.set (0, c.sinceAny);
        // Replaced for each case instead of added to, so a failure cannot carry over into the next
        // one.
        dialog.failedInputs = c.failed ? juce::StringArray ({ "Port 1" }) : juce::StringArray();
        EXPECT_EQ (dialog.getInputStateText (0), c.text) << c.sinceChannel << " " << c.sinceAny;
    }

    // The times of the last case, 300 and 300, are still set, so "off" has to win over recent
    // activity.
    dialog.enabledInputs.clear();
    dialog.failedInputs.clear();
    EXPECT_EQ (dialog.getInputStateText (0), "off");
}

TEST_F (RoutingDialogTest, thePanelStartsFromTheEstimateAndSettlesAtItsMeasuredHeight)
{
    setInputs (3);
    paint();
    // The first paint has no measured height to go by and uses the estimate, 72 + 610 + 34 = 716.
    // While painting it measures the real content and stores that in contentHeight for the next
    // paint.
    EXPECT_FLOAT_EQ (dialog.panelBounds.getHeight(), 716.0f) << "3 x 24 + 610 + 34 for the DAW input row";
    const auto measured = dialog.contentHeight;
    EXPECT_GT (measured, 0.0f);
    paint();
    EXPECT_FLOAT_EQ (dialog.panelBounds.getHeight(), measured);
    // Painting at the measured height must measure the same height again, or the panel would
    // change size from paint to paint.
    EXPECT_FLOAT_EQ (dialog.contentHeight, measured) << "settled";

    // A fresh dialog is needed because the fixture's one has already replaced its estimate with a
    // measurement. Without the DAW input row the estimate is 72 + 610 = 682.
    RoutingDialog standalone;
    standalone.setBounds (dialog.getBounds());
    standalone.showDawInputRow = false;
    standalone.availableInputs = dialog.availableInputs;
    juce::Image image (juce::Image::ARGB, 1000, 900, true);
    juce::Graphics g (image);
    standalone.paint (g);
    EXPECT_FLOAT_EQ (standalone.panelBounds.getHeight(), 682.0f);
    EXPECT_TRUE (standalone.toggleRowBounds[RoutingDialog::dawInputRow].isEmpty()) << "not drawn, not clickable";

    // At 1.5 times, the expected 750 corresponds to a panel width of 500 at 100 %, and 39 to a
    // close button of 26. TearDown puts the scale back.
    UserSettings::instance().uiScale = 150;
    RoutingDialog large;
    large.setBounds (0, 0, 1400, 1300);
    juce::Image bigImage (juce::Image::ARGB, 1400, 1300, true);
    juce::Graphics bigGraphics (bigImage);
    large.paint (bigGraphics);
    EXPECT_FLOAT_EQ (large.panelBounds.getWidth(), 750.0f);
    EXPECT_FLOAT_EQ (large.closeButtonBounds.getWidth(), 39.0f);
}

TEST_F (RoutingDialogTest, pressesReachTheirSwitchesAndOnlyTheRoutingOnesApply)
{
    setInputs (2);
    paint();

    // Both routing switches start switched on, so a press turns them off, and each press applies
    // once.
    press (dialog.toggleRowBounds[RoutingDialog::midiOutputRow]);
    EXPECT_FALSE (dialog.midiOutputEnabled);
    EXPECT_EQ (applies, 1);
    press (dialog.toggleRowBounds[RoutingDialog::internalAudioRow]);
    EXPECT_FALSE (dialog.internalAudioEnabled);
    EXPECT_EQ (applies, 2);

    // The chip at index 2 stands for 64. It reports through onOutputRateChanged and leaves the
    // apply count alone.
    press (dialog.rateChipBounds[2]);
    EXPECT_EQ (dialog.outputRate, 64);
    EXPECT_EQ (rates, juce::Array<int> ({ 64 }));
    EXPECT_EQ (applies, 2) << "a thinning chip does not apply";

    // Muting has its own callback too: the apply count is still 2 here, as the mode press below
    // brings it to 3.
    press (dialog.toggleRowBounds[RoutingDialog::dawInputRow]);
    EXPECT_TRUE (dialog.dawInputMuted);
    EXPECT_EQ (mutes, 1);

    // The two modes show different controls. The paint after the press empties the rectangle of
    // the wheel switch and fills those of the pitch wheel range chips, which is why it has to come
    // before the next press.
    press (dialog.modeSegmentBounds[1]);
    EXPECT_EQ (dialog.midiOutputMode, 1);
    EXPECT_EQ (applies, 3);
    paint();
    EXPECT_TRUE (dialog.globalWheelSwitchBounds.isEmpty());
    EXPECT_FALSE (dialog.pitchWheelRangeFieldBounds[0].isEmpty());
    press (dialog.pitchWheelRangeFieldBounds[2]);
    EXPECT_EQ (dialog.monoBendRange, 24);
    EXPECT_EQ (applies, 4);

    // Two paints are needed on this path: the first lays out the wheel switch of mode 0, the
    // second the range chips that appear once that switch is on.
    press (dialog.modeSegmentBounds[0]);
    paint();
    press (dialog.globalWheelSwitchBounds);
    EXPECT_TRUE (dialog.mpeWheelEnabled);
    paint();
    press (dialog.globalRangeFieldBounds[2]);
    EXPECT_EQ (dialog.mpeManagerBendRange, 7);

    // Set directly, without a press, so this checks the paint alone: it has to empty rectangles
    // left from the previous paint, or hidden chips would still take presses.
    dialog.mpeWheelEnabled = false;
    paint();
    EXPECT_TRUE (dialog.globalRangeFieldBounds[2].isEmpty()) << "the switched-off wheel's chips are gone";

    EXPECT_EQ (closes, 0);
    // The dialog only announces that it wants to close. Nothing here hides it, so the same
    // instance can be closed in four ways, each adding one to the count.
    press (dialog.doneButtonBounds);
    press (dialog.closeButtonBounds);
    dialog.mouseDown (mouseAt (dialog, { 2.0f, 2.0f }, editortest::leftButton));
    type (juce::KeyPress::escapeKey);
    EXPECT_EQ (closes, 4) << "Done, the close glyph, the backdrop and Escape";
    // Sent directly because type() would demand that the key is consumed.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('a', {}, 'a'))) << "other keys pass through";
}

TEST_F (RoutingDialogTest, theOutputMenuListsNoneAndThePortsAndAnswersWithTheChosenName)
{
    dialog.availableOutputs = { "Synth A", "Synth B" };
    dialog.outputPortName = "Synth B";
    const auto menu = dialog.buildOutputMenu();
    juce::StringArray items;
    juce::Array<bool> ticks;
    // Item ids start at 1 because JUCE reports 0 for a menu closed without a choice. Id 1 is the
    // "None" entry and port i has id i + 2, so "Synth B" at index 1 gets 3.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        ticks.add (it.getItem().isTicked);
    }
    EXPECT_EQ (items, juce::StringArray ({ "1 None - host only", "2 Synth A", "3 Synth B" }));
    EXPECT_EQ (ticks, juce::Array<bool> ({ false, false, true }));

    // The handler is static and reaches the dialog through a SafePointer, which becomes null if
    // the dialog is deleted. It gets the names separately, so a result is looked up in that list
    // and not in whatever the dialog holds by then.
    juce::Component::SafePointer<RoutingDialog> safe (&dialog);
    const auto names = dialog.availableOutputs;
    // Result 0 makes no callback, 1 answers with an empty name, 2 is index 0, "Synth A", and 9 is
    // index 7, past the two ports, which again gives an empty name.
    for (const int result : { 0, 1, 2, 9 })
        RoutingDialog::handleOutputMenuResult (safe, names, result);
    EXPECT_EQ (selected, juce::StringArray ({ "", "Synth A", "" })) << "0 does nothing, an index past the list is none";
}

TEST_F (RoutingDialogTest, theRangeEditorTakesTwoDigitsClampsTo96AndIgnoresZero)
{
    paint();
    // The chip at index 4 is the custom one: it opens the editor, filled with the current range,
    // instead of applying a value.
    press (dialog.mpeRangeFieldBounds[4]);
    ASSERT_EQ (dialog.rangeEditorTarget, RoutingDialog::mpePerNoteRange);
    EXPECT_EQ (dialog.rangeEditorText, "48");

    // A third digit is dropped but the key is still consumed, as type() checks.
    type ('7', '7');
    EXPECT_EQ (dialog.rangeEditorText, "48") << "two digits already";
    type (juce::KeyPress::backspaceKey);
    type (juce::KeyPress::backspaceKey);
    type ('9', '9');
    type ('9', '9');
    EXPECT_EQ (dialog.rangeEditorText, "99");
    paint();
    EXPECT_FALSE (dialog.rangeEditorCardBounds.isEmpty());
    type (juce::KeyPress::returnKey, 0, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (dialog.rangeEditorTarget, RoutingDialog::mpePerNoteRange) << "Shift+Enter is consumed and does nothing";
    // The text keeps the 99 as typed; the clamp to 96 happens when it is applied.
    type (juce::KeyPress::returnKey);
    EXPECT_EQ (dialog.mpePitchBendRange, 96);
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (dialog.rangeEditorTarget, RoutingDialog::noRangeEditor);

    // Set directly so that no apply is counted. The paint then lays out the chips of this mode.
    dialog.midiOutputMode = 1;
    paint();
    press (dialog.pitchWheelRangeFieldBounds[4]);
    type (juce::KeyPress::backspaceKey);
    type (juce::KeyPress::backspaceKey);
    type ('0', '0');
    // The Apply button gets its place when the open editor is painted, so a paint has to come
    // before the press.
    paint();
    press (dialog.rangeEditorApplyBounds);
    EXPECT_EQ (dialog.monoBendRange, 12) << "0 applies nothing";
    EXPECT_EQ (applies, 1);

    press (dialog.pitchWheelRangeFieldBounds[4]);
    type (juce::KeyPress::backspaceKey);
    type (juce::KeyPress::backspaceKey);
    type ('5', '5');
    paint();
    // Four pixels in from the panel's corner is inside the panel but off the card. That separates
    // cancelling the editor from a press on the backdrop, which would close the dialog.
    dialog.mouseDown (mouseAt (dialog, dialog.panelBounds.getTopLeft() + juce::Point<float> (4.0f, 4.0f), editortest::leftButton));
    EXPECT_EQ (dialog.rangeEditorTarget, RoutingDialog::noRangeEditor) << "a click outside the card cancels";
    EXPECT_EQ (closes, 0) << "and does not close the dialog";
    EXPECT_EQ (dialog.monoBendRange, 12);

    press (dialog.pitchWheelRangeFieldBounds[4]);
    type (juce::KeyPress::backspaceKey);
    type (juce::KeyPress::backspaceKey);
    type ('5', '5');
    paint();
    press (dialog.rangeEditorApplyBounds);
    EXPECT_EQ (dialog.monoBendRange, 5);
    paint();
    EXPECT_GT (dialog.pitchWheelRangeFieldBounds[4].getWidth(), 0.0f) << "the Custom chip now shows the typed range";
    // The editor was closed by Apply, so this Escape reaches the dialog itself.
    type (juce::KeyPress::escapeKey);
    EXPECT_EQ (closes, 1) << "Escape closes the dialog only once the editor is closed";
}

TEST_F (RoutingDialogTest, aReceivingRowsHaloLiesOverItsDot)
{
    // A port that failed once and has since been switched on elsewhere keeps its red failure dot;
    // while it receives, its halo is drawn after the dot and the port name, so it tints the dot.
    setInputs (1);
    dialog.enabledInputs = { "Port 1" };
    dialog.failedInputs = { "Port 1" };
    dialog.msSinceChannelMessage.set (0, 100);
    dialog.msSinceAnyMessage.set (0, 100);
    // Without this the pixel check below would mean little, since no halo would be drawn.
    ASSERT_TRUE (dialog.isInputReceiving (0));

    // The paint() helper discards its image, and this test has to read a pixel.
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    {
        // The inner scope ends the Graphics object before the pixel is read, so drawing that a
        // native renderer still holds back has reached the image.
        juce::Graphics g (image);
        dialog.paint (g);
    }

    const auto row = dialog.inputRowBounds[0];
    // The dot's centre is 36 pixels right of the panel's left edge at 100 %, at half the row's
    // height. These numbers repeat the dialog's layout and must change with it.
    const auto centre = juce::Point<float> (dialog.panelBounds.getX() + 24.0f + 12.0f, row.getCentreY());
    const auto pixel = image.getPixelAt ((int) centre.x, (int) centre.y);

    const juce::Colour red (0xFFF87171);
    // With the halo on top, the pixel is the accent colour at 35 % over the red. If the dot were
    // drawn last, it would be plain red. The accent is read from the theme, so a different accent
    // does not break the test, and the tolerance of 3 allows for rounding in the blend.
    const auto expected = red.overlaidWith (ThemeManager::instance().getAccentColour().withAlpha (0.35f));
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3) << pixel.toDisplayString (true);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3) << pixel.toDisplayString (true);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3) << pixel.toDisplayString (true);
}
