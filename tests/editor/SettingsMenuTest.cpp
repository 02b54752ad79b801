// The Settings button's menu and the Record button's record options.
#include "editor/EditorTestSupport.h"
#include "editor/TransportButtons.h"
#include "editor/UpdateBanner.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/UrlOpener.h"

using namespace editortest;

namespace
{
// Lists the menu's entries in order as id and text, leaving out separators and section headers.
// The iterator does not descend into submenus by default, so a submenu would count as one entry.
// The texts are copied, so the result outlives a temporary menu.
std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator && ! it.getItem().isSectionHeader)
            items.emplace_back (it.getItem().itemID, it.getItem().text);
    return items;
}

// No menu is popped up here: a test builds it, reads its items and hands an item's id to the
// handler that receives the user's choice.
class SettingsMenuTest : public EditorFixture
{
};
}

TEST_F (SettingsMenuTest, inAHostTheSettingsMenuHasSixItemsAndNoWindowEntries)
{
    auto& e = openEditor();
    const auto items = itemsOf (e.buildSettingsMenu());
    const std::vector<std::pair<int, juce::String>> expected {
        { 1, "Customize Shortcuts" }, { 2, "Change Design" },      { 3, "User Preferences..." },
        { 4, "Recording Settings..." }, { 5, "Camera Settings..." }, { 6, "MIDI Settings..." },
    };
    EXPECT_EQ (items, expected);

    // Starts on another tab so that the switch can be seen. Id 4 is Recording Settings, whose
    // panel belongs to the roll.
    e.setActiveTab (GlimmerodeAudioProcessorEditor::Tab::synthView);
    e.handleSettingsMenuResult (4);
    EXPECT_EQ (e.getActiveTab(), GlimmerodeAudioProcessorEditor::Tab::pianoRoll);
}

TEST_F (SettingsMenuTest, recordOptionsTickNotesWhileArmedAndToggleTheArm)
{
    auto& e = openEditor();
    auto& armed = processor->midiRecorder.midiRecordArmed;
    armed = false;
    EXPECT_EQ (itemsOf (e.buildRecordOptionsMenu()),
               (std::vector<std::pair<int, juce::String>> { { 1, "Notes" }, { 20, "Recording Settings..." } }));

    // The same id arms and disarms, so the result depends on the state before the call.
    e.handleRecordOptionsResult (1);
    EXPECT_TRUE (armed.load());
    EXPECT_TRUE (child<RecordButton>().armed);
    // The tick is part of the item's text rather than the menu's own ticked state, so comparing
    // texts is enough to find it.
    EXPECT_EQ (itemsOf (e.buildRecordOptionsMenu())[0].second, juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 Notes")));

    e.handleRecordOptionsResult (0);   // dismissed: nothing changes
    EXPECT_TRUE (armed.load());
    e.handleRecordOptionsResult (1);
    EXPECT_FALSE (armed.load());
}

TEST_F (SettingsMenuTest, theRecordButtonShowsTheRollsLanePanelAtOnceAndDisarmingFreesItsPlace)
{
    auto& e = openEditor();
    auto& roll = *e.getPianoRoll();
    auto& record = child<RecordButton>();
    auto& notes = processor->getNoteSequence();
    // Draws the roll into an off-screen image, as no window repaints it during the test.
    const auto paintRoll = [&roll]
    {
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        juce::Graphics g (image);
        roll.paint (g);
    };
    roll.stopTimer();   // the roll at rest: its tick is not there to notice the arm
    paintRoll();

    click (record, record.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (processor->midiRecorder.midiRecordArmed.load());
    EXPECT_TRUE (roll.panelFlags.ccRecordPanelOpen) << "arming opens the lane panel under the chip";
    // The timer is checked before each hand-made tick, so a tick that stopped it would fail the
    // following round.
    for (int tick = 0; tick < 3; ++tick)
    {
        EXPECT_TRUE (roll.isTimerRunning()) << "the chip pulses on the roll's tick while armed, tick " << tick;
        roll.timerCallback();
    }
    paintRoll();

    // At 100 %: the chip's right edge 52 px inside the roll, its top 10 px under the header and 26
    // high; the 250 px wide panel hangs 6 px under it, right edges lined up.
    const float chipRight = (float) roll.getWidth() - 52.0f, panelTop = (float) roll.viewModel.headerHeight + 36.0f + 6.0f;
    // The middle of the panel's width, 60 px below its top. In a roll 1000 px wide the chip ends
    // at 948, which puts the point at x 823.
    const juce::Point<float> inPanel (chipRight - 125.0f, panelTop + 60.0f);

    click (record, record.getLocalBounds().getCentre().toFloat());
    ASSERT_FALSE (processor->midiRecorder.midiRecordArmed.load());
    EXPECT_FALSE (roll.panelFlags.ccRecordPanelOpen) << "disarming closes the lane panel";

    roll.setToolValue (PianoRollTool::pencil);
    // Counted after disarming, so the one added note can only come from the press below.
    const auto before = notes.getNotes().size();
    click (roll, inPanel);
    EXPECT_EQ (notes.getNotes().size(), before + 1) << "where the panel was, the Pencil draws a note";
}

TEST_F (SettingsMenuTest, theUpdateBannerStaysHiddenAndAnyPressOpensTheDownloadPage)
{
    auto& e = openEditor();
    e.setSize (1200, 800);
    auto& banner = child<UpdateBanner>();
    EXPECT_FALSE (banner.isVisible());

    banner.setSize (300, 30);
    // The point lies inside the banner, but the button gets its place only in paint, so nothing
    // may light up yet.
    banner.updateHover ({ 5.0f, 5.0f });
    EXPECT_FALSE (banner.hovered) << "no button before the first paint";

    {
        // The notice is shared, so it is written under its lock. The inner scope ends before
        // painting because this mutex is not recursive, and a paint that locked it on the same
        // thread would hang.
        auto& notice = UpdateNotice::instance();
        const std::lock_guard<std::mutex> guard (notice.mutex);
        notice.latestVersion = "1.0.0";
        notice.downloadUrl = {};
    }
    juce::Image image (juce::Image::ARGB, 300, 30, true);
    juce::Graphics g (image);
    banner.paint (g);
    // Too narrow for the hint: the button follows the text or sits 8 px in from the right edge.
    EXPECT_FLOAT_EQ (banner.buttonX + banner.buttonWidth, std::min (300.0f - 8.0f, banner.buttonX + banner.buttonWidth));
    // Uses the place the paint has just stored, 2 px inside the button's top left corner.
    banner.updateHover ({ banner.buttonX + 2.0f, banner.buttonY + 2.0f });
    EXPECT_TRUE (banner.hovered);

    std::vector<juce::String> opened;
    // Records the address instead of starting a browser. The lambda refers to a local vector, so
    // the opener must be reset before the test ends, which happens right after the click.
    setUrlOpener ([&opened] (const juce::String& url) { opened.push_back (url); return true; });
    click (banner, { 3.0f, 15.0f });   // on the text, not the button
    setUrlOpener ({});
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_TRUE (opened[0].startsWith ("https://glimmerode.app/"));
}
