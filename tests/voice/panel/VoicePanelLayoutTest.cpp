// The voice settings panel's layout: card widths, lengths at other UI scales, the route list's
// rows and scrolling, the TRIG grid, and the height the panel asks for.
#include "PanelTestSupport.h"

using namespace paneltest;

class PanelLayout : public PanelFixture {};

TEST_F (PanelLayout, theCardWeightsShareTheRowAtScaleOne)
{
    auto& panel = openPanel();
    panel.setSize (480, 850);

    // The three cards share 440 pixels in the proportion 5 : 2 : 3, one part being 44: 5 x 44 =
    // 220, 2 x 44 = 88 and 3 x 44 = 132.
    EXPECT_EQ (panel.cardAreas[1].getWidth(), 220) << "AUDIO";
    EXPECT_EQ (panel.cardAreas[2].getWidth(), 88) << "VOWEL";
    EXPECT_EQ (panel.cardAreas[3].getWidth(), 132) << "PITCH";
    EXPECT_EQ (panel.cardAreas[4].getWidth(), 8);
    EXPECT_EQ (panel.cardAreas[5].getWidth(), 8);
    EXPECT_EQ (panel.cardAreas[0].getHeight(), 110);
    // The map loses 5 pixels at each side of its card, 88 - 10 = 78 wide, and leaves 21 above and
    // 4 below.
    EXPECT_EQ (panel.vowelMap.getBounds(), panel.cardAreas[2].reduced (5, 0).withTrimmedTop (21).withTrimmedBottom (4));
}

TEST_F (PanelLayout, everyLengthFollowsTheUiScale)
{
    // Set before the panel opens, so its first layout already uses the factor. 720 by 1275 is 480
    // by 850 times 1.5, the size used at scale 1, which lets the lengths be compared directly.
    UserSettings::instance().uiScale = 150;
    auto& panel = openPanel();
    panel.setSize (720, 1275);

    EXPECT_FLOAT_EQ (panel.getUiScale(), 1.5f);
    EXPECT_EQ (panel.presetRowArea.getHeight(), 33);
    EXPECT_EQ (panel.cardAreas[0].getHeight(), 165) << "the card row's 110 base";
    EXPECT_EQ (panel.tabButtons[1].getHeight(), 39) << "26 x 1.5";
    EXPECT_EQ (panel.tabButtons[0].getHeight(), 39 + 6 + 3) << "the selected tab reaches into the page";
}

TEST_F (PanelLayout, eightRoutesShowSixRowsAndScrollByWholeRows)
{
    auto& panel = openPanel();
    // The list belongs to the editor and is filled before the tab is shown, so that the tab lays
    // out all eight rows.
    editor->routeSlots = { 0, 1, 2, 3, 4, 5, 6, 7 };
    panel.setActiveTab (VoiceSettingsComponent::tabRoutes);

    // Six rows of 26 make 156, and the two rows that do not fit give a scroll range of 52.
    EXPECT_EQ (panel.routeListViewport.getHeight(), 156);
    EXPECT_EQ (panel.routeListMaxScroll, 2 * 26);
    EXPECT_FALSE (panel.rowSourceBoxes[6].isVisible()) << "rows below the viewport are hidden";
    EXPECT_TRUE (panel.routeValueBars[6].isEmpty());
    EXPECT_TRUE (panel.rowSourceBoxes[5].isVisible());
    EXPECT_TRUE (panel.routeSwitches[0].isVisible());

    // Sets a raw scroll value, lays out again and returns a pixel from the bottom left of the
    // list, where the fade is drawn. The layout may correct the scroll value, which is why it is
    // read back after each call.
    const auto bottomFadeAt = [&panel] (int scroll)
    {
        panel.routeListScroll = scroll;
        panel.resized();
        const auto image = paintPanel (panel);
        const auto view = panel.routeListViewport;
        return image.getPixelAt (view.getX() + 2, view.getBottom() - 1);
    };
    const auto faded = bottomFadeAt (0);
    EXPECT_EQ (panel.routeListScroll, 0);
    const auto clear = bottomFadeAt (40);
    // 40 holds one whole row of 26, and the 14 left over are dropped.
    EXPECT_EQ (panel.routeListScroll, 26) << "scrolling keeps whole rows";
    bottomFadeAt (52);
    EXPECT_EQ (panel.routeListScroll, 52);
    EXPECT_TRUE (panel.rowSourceBoxes[7].isVisible());
    EXPECT_FALSE (panel.rowSourceBoxes[0].isVisible());
    const auto end = bottomFadeAt (52);
    EXPECT_NE (faded, end) << "the bottom fade shows until the list is scrolled to its end";
    // At a scroll of 26 the last row is still below the view, so the fade is there just as at 0.
    // Only 52 reaches the end.
    EXPECT_EQ (faded, clear);

    EXPECT_TRUE (panel.addRouteButton.isVisible());
    // Writing to the list does not update the rows by itself; refreshRouteRows() has to follow.
    editor->routeSlots = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    panel.refreshRouteRows();
    EXPECT_FALSE (panel.addRouteButton.isVisible()) << "all eleven are listed";
}

TEST_F (PanelLayout, theTrigGridHasACellForEveryPadAndTheAddCells)
{
    auto& panel = openPanel();
    panel.setActiveTab (VoiceSettingsComponent::tabTrig);
    EXPECT_TRUE (panel.padCellBounds[0].isEmpty()) << "the pad editor waits for the master switch";
    EXPECT_FALSE (panel.padNameEditor.isVisible());

    // triggerClick() only posts the click. The toggle changes once the message loop runs, so the
    // checks must wait for pumpMessages().
    panel.triggersActiveToggle.triggerClick();
    pumpMessages (5);
    EXPECT_TRUE (panel.padNameEditor.isVisible()) << "the switch re-applies the tab";
    EXPECT_EQ (panel.padNameEditor.getText(), "Kick");
    EXPECT_FALSE (panel.padCellBounds[2].isEmpty()) << "one pad, the add cell and the Reject cell";
    EXPECT_TRUE (panel.padCellBounds[4].isEmpty());

    for (const char* name : { "Snare", "Hat" })
    {
        TriggerPad pad;
        pad.name = name;
        panel.pads.push_back (pad);
    }
    // The pads were pushed straight into the list, so the cells must be laid out again. Three pads
    // and two add cells fill cells 0 to 4, and with four to a row cell 4 lands under cell 0.
    panel.resized();
    EXPECT_FALSE (panel.padCellBounds[4].isEmpty()) << "three pads and two add cells take a second row";
    EXPECT_EQ (panel.padCellBounds[4].getY(), panel.padCellBounds[0].getBottom() + 6);
}

TEST_F (PanelLayout, theTrigNameRowIsThePadNameAndDeleteAndPlusTriggerTakesOnlySpaceNothingElseUses)
{
    auto& panel = openPanel();
    panel.setSize (480, 850);
    panel.setActiveTab (VoiceSettingsComponent::tabTrig);
    panel.triggersActiveToggle.triggerClick();
    pumpMessages (5);

    // The row under the pad heading: DELETE at its right 58 wide, a 6 gap, the name the rest.
    const auto name = panel.padNameEditor.getBounds(), del = panel.deletePadButton.getBounds();
    EXPECT_EQ (del.getWidth(), 58);
    EXPECT_EQ (del.getRight(), panel.padGridBounds.getRight());
    EXPECT_EQ (name.getX(), panel.padGridBounds.getX());
    EXPECT_EQ (name.getRight() + 6, del.getX());
    EXPECT_EQ (name.getY(), del.getY());

    const auto add = panel.addTriggerButton.getBounds();
    ASSERT_TRUE (panel.addTriggerButton.isVisible());
    EXPECT_EQ (add.getWidth(), 76);
    // getBounds() is relative to a component's parent, so these comparisons need components that
    // share one parent. An empty rectangle intersects nothing, so a control that has been given no
    // bounds passes.
    const juce::Component* others[] = { &panel.padNameEditor, &panel.deletePadButton, &panel.padTypeBox, &panel.padGuardKnob,
                                        &panel.takeCaptureButton, &panel.clearTakesButton, &panel.trigInputLabel,
                                        &panel.trigOutputLabel, &panel.padNoteBox, &panel.padSampleButton, &panel.padVelocityToggle,
                                        &panel.padCutSelfToggle, &panel.saveKitButton, &panel.loadKitButton, &panel.kitNameLabel,
                                        &panel.triggersActiveToggle, &panel.identitySpeedBox };
    for (const auto* other : others)
        EXPECT_FALSE (add.intersects (other->getBounds())) << other->getName() << " " << other->getBounds().toString();
    // The strip, the grid and the banner are areas of the panel and not components, so the loop
    // above cannot cover them.
    EXPECT_FALSE (add.intersects (panel.takeStripBounds));
    EXPECT_FALSE (add.intersects (panel.padGridBounds));
    EXPECT_FALSE (add.intersects (panel.teachBannerBounds));
}

TEST_F (PanelLayout, thePanelAsksForItsPageHeightAndKeepsAHeightTheUserChose)
{
    auto& panel = openPanel();
    panel.setActiveTab (VoiceSettingsComponent::tabTune);
    pumpMessages();
    const int tuneHeight = panel.getHeight();
    EXPECT_EQ (panel.fittedHeight, tuneHeight);
    // The fixed parts add up to 364, and the page's top is read from the panel, so the check does
    // not depend on the height of what lies above the page.
    EXPECT_EQ (tuneHeight, 8 + panel.pageArea.getY() + 240 + 50 + 24 + 11 + 16 + 3 + 12);

    panel.setSize (panel.getWidth(), tuneHeight - 60);   // the user shrinks the window
    pumpMessages();
    EXPECT_EQ (panel.getHeight(), tuneHeight - 60) << "a refused height is not forced back";
    // The panel remembers which height was turned down. That lets it tell the same request, which
    // it drops, from a new one.
    EXPECT_EQ (panel.refusedHeight, tuneHeight);

    panel.setActiveTab (VoiceSettingsComponent::tabInput);
    pumpMessages();
    // This tab needs a different height, 398 plus the page's top, so the earlier refusal does not
    // hold it back.
    EXPECT_EQ (panel.getHeight(), 8 + 40 + panel.pageArea.getY() + 40 + 10 + 8 + 280 + 12);

    panel.setSize (150, 400);   // too narrow to fit anything
    // fittedHeight records the last height asked for. If it is unchanged after the tab switch, no
    // new request was made at this width.
    const int narrowRequests = panel.fittedHeight;
    panel.setActiveTab (VoiceSettingsComponent::tabTrack);
    pumpMessages();
    EXPECT_EQ (panel.getHeight(), 400);
    EXPECT_EQ (panel.fittedHeight, narrowRequests);
}
