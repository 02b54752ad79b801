// The ROUTES tab: rows over the editor's route list, the detail area, destinations, the row menu
// and the MIDI-learn sweep as the audio thread receives it from the processor's timed ring.
#include "PanelTestSupport.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <map>

using namespace paneltest;

namespace
{
/** The top-level items and submenus of a menu, by text. */
struct MenuEntry
{
    // The braces in entriesOf() fill these by position, so their order must match the values given
    // there.
    int id;
    bool enabled, ticked;
    bool isSubmenu;
};

// The entries are copies, so they outlive a temporary menu passed in. The iterator does not go
// into submenus, and of two items with the same text the later one wins.
std::map<juce::String, MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::map<juce::String, MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries[item.text] = { item.itemID, item.isEnabled, item.isTicked, item.subMenu != nullptr };
    }
    return entries;
}

int rowOf (const std::vector<int>& slots, int route)
{
    // A route that is not listed gives slots.size(), one past the last row, and not -1.
    return (int) (std::find (slots.begin(), slots.end(), route) - slots.begin());
}
} // namespace

class RoutesTab : public PanelFixture
{
protected:
    VoiceSettingsComponent& openRoutes (std::vector<int> slots)
    {
        // The editor must exist before its list is written, and the list must be in place before
        // the panel shows the tab.
        openEditor();
        editor->routeSlots = std::move (slots);
        auto& panel = openPanel();
        panel.setActiveTab (VoiceSettingsComponent::tabRoutes);
        return panel;
    }
};

TEST_F (RoutesTab, theFirstEditorListsNoRoutesALaterOneListsThoseOnAndAnEmptyListShowsOnlyTheAddButton)
{
    openEditor();
    EXPECT_TRUE (editor->routeSlots.empty()) << "no Default.gvp: the first editor's list stays empty";
    // The second editor is made on the same processor, so it meets an engine that is already set
    // up and builds its list from the routes that are on.
    editor.reset();
    openEditor();
    EXPECT_EQ (editor->routeSlots, (std::vector<int> { 0, 1 })) << "LOUD and OPEN start switched on";

    auto& panel = openRoutes ({});
    EXPECT_FALSE (panel.emptyRouteMessageArea.isEmpty());
    // The pads and knobs are indexed by route and the source boxes by row. Both run to the same
    // count, so one loop covers them.
    for (int r = 0; r < VoiceSettingsComponent::kNumRoutes; ++r)
    {
        EXPECT_FALSE (panel.routePads[(size_t) r].isVisible());
        EXPECT_FALSE (panel.routeSmoothKnobs[(size_t) r].isVisible());
        EXPECT_FALSE (panel.rowSourceBoxes[(size_t) r].isVisible());
    }
    EXPECT_TRUE (panel.addRouteButton.isVisible());

    panel.addRoute (3);   // JAW, switched off so far
    // Source ids are the route number plus one, as a combo box keeps 0 for "nothing selected": 3
    // means route 2. Adding a route also switches it on and selects it.
    EXPECT_EQ (editor->routeSlots, (std::vector<int> { 2 }));
    EXPECT_TRUE (engine().jawRouteOn.load());
    EXPECT_EQ (panel.selectedRoute, 2);
    EXPECT_TRUE (panel.routePads[2].isVisible());
    EXPECT_TRUE (panel.vowelKnob.isVisible() && panel.lockKnob.isVisible()) << "JAW is a vowel axis";
    EXPECT_FALSE (panel.dynamicsKnob.isVisible());
}

TEST_F (RoutesTab, rowsSwapRoutesAndTheSelectionDecidesTheDetail)
{
    auto& panel = openRoutes ({ 0, 1, 4 });
    EXPECT_TRUE (panel.dynamicsKnob.isVisible()) << "LOUD selected";

    // Id 5 is route 4, which row 2 already shows. Row 2 receives row 0's old route, so no route is
    // listed twice. The synchronous notification has done its work before the next line runs.
    panel.rowSourceBoxes[0].setSelectedId (5, juce::sendNotificationSync);   // NOISE, listed in row 2
    EXPECT_EQ (editor->routeSlots, (std::vector<int> { 4, 1, 0 })) << "the two rows exchange";
    EXPECT_EQ (panel.selectedRoute, 4);
    EXPECT_TRUE (panel.invertCcToggle.isVisible());

    // Id 6 is route 5, which no row shows, so there is nothing to exchange: it takes the place of
    // route 1, which drops out of the list.
    panel.rowSourceBoxes[1].setSelectedId (6, juce::sendNotificationSync);   // PITCH, not listed
    EXPECT_EQ (editor->routeSlots, (std::vector<int> { 4, 5, 0 }));
    EXPECT_TRUE (engine().slideFromBrightness.load()) << "OPEN leaves the list but keeps its setting";
    EXPECT_FALSE (panel.routeSwitches[1].isVisible());

    // The switches are indexed by route, so [0] is still LOUD although LOUD now sits in row 2.
    panel.routeSwitches[0].triggerClick();   // switches LOUD off and selects it
    pumpMessages (5);
    EXPECT_FALSE (engine().pressureEnabled.load());
    EXPECT_EQ (panel.selectedRoute, 0);
    EXPECT_TRUE (panel.routeSmoothKnobs[0].isVisible());
}

TEST_F (RoutesTab, aStoredCurveIsPublishedWhenThePanelOpens)
{
    openEditor();
    // The points go in between opening the editor and opening the panel, because opening the panel
    // is what hands them to the engine.
    editor->PadLoud = { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } };
    openPanel();
    const auto& loud = engine().getRouteCurve (VoiceEngine::routeLoud);
    EXPECT_FLOAT_EQ (loud.pointAt (0), 1.0f);
    // The stored line falls from 1 to 0, and the engine's table runs from index 0 to 32, so index
    // 16 is halfway at 0.5.
    EXPECT_FLOAT_EQ (loud.pointAt (16), 0.5f);
    EXPECT_FLOAT_EQ (loud.pointAt (32), 0.0f);
    // Index 8 of 32 gives 0.25, so the curve left in place rises in a straight line.
    EXPECT_FLOAT_EQ (engine().getRouteCurve (VoiceEngine::routeJaw).pointAt (8), 0.25f) << "an empty list keeps the engine's curve";
    EXPECT_EQ (editor->PadJaw.size(), 5u) << "and takes the pad's default points";
}

TEST_F (RoutesTab, aDestinationTheTableLacksShowsTheControllerThatIsSent)
{
    // Stored before the panel opens, since the case is about what the box shows for a number it
    // finds and not for one picked in it.
    engine().noiseCC = 20;
    auto& panel = openRoutes ({ 4 });
    auto& box = panel.routeDestinationBoxes[VoiceEngine::routeNoise];
    EXPECT_EQ (box.getText(), "CC20");
    EXPECT_EQ (engine().noiseCC.load(), 20) << "showing it changes nothing";

    box.setSelectedId (6, juce::sendNotificationSync);   // "CC11 Expr"
    EXPECT_EQ (engine().noiseCC.load(), 11);
    box.setSelectedId (1, juce::sendNotificationSync);   // "Pressure (Z)"
    // Pressure has no controller number and is stored as a negative one.
    EXPECT_LT (engine().noiseCC.load(), 0);
    EXPECT_EQ (routeDestinationName (-1), "Pressure (Z)");
    EXPECT_EQ (routeDestinationName (2), "CC2 Breath");
    EXPECT_EQ (routeDestinationName (64), "CC64");
}

TEST_F (RoutesTab, aSweepWithBothChannelsSendsItsFirstStepOnChannelOneAndSixteen)
{
    struct Case
    {
        int scope;
        std::vector<int> channels;
    };
    // Scope 0 sends on both channels, 2 on channel 1 only and 3 on channel 16 only.
    for (const auto& c : { Case { 0, { 1, 16 } }, Case { 2, { 1 } }, Case { 3, { 16 } } })
    {
        auto& panel = openRoutes ({ 0, 5 });   // PITCH sends CC11
        engine().routeCcScope[VoiceEngine::routePitch] = c.scope;
        // Empties the ring of earlier messages, so that what is drained after the tick is that
        // tick's output alone.
        drainTimedMidi();

        // The arguments are the row, the route shown in it and the menu item's id; id 1 starts the
        // sweep. Nothing is expected in the ring until the timer ticks.
        panel.applyRouteMenuChoice (1, VoiceEngine::routePitch, 1);
        EXPECT_EQ (panel.sweepingRoute, VoiceEngine::routePitch);
        panel.timerCallback();

        const auto sent = drainTimedMidi();
        ASSERT_EQ (sent.size(), c.channels.size()) << c.scope;
        for (size_t i = 0; i < sent.size(); ++i)
        {
            EXPECT_TRUE (sent[i].isController());
            EXPECT_EQ (sent[i].getChannel(), c.channels[i]);
            EXPECT_EQ (sent[i].getControllerNumber(), 11);
            // 127 / 36 is 3.53, which rounds to 4.
            EXPECT_EQ (sent[i].getControllerValue(), 4) << "the first step is 1/36 of the way up";
        }
    }

    // The triangle climbs for 36 ticks and falls for 36.
    auto& panel = openRoutes ({ 5 });
    // One channel means one message per tick. The loop relies on that, as front() on an empty
    // result would be undefined.
    engine().routeCcScope[VoiceEngine::routePitch] = 3;
    panel.applyRouteMenuChoice (0, VoiceEngine::routePitch, 1);
    std::vector<int> values;
    for (int tick = 0; tick < 72; ++tick)
    {
        panel.timerCallback();
        values.push_back (drainTimedMidi().front().getControllerValue());
    }
    // The thirty-sixth tick, index 35, reaches the top at 36/36 of 127, and the seventy-second is
    // back at 0. Only the first half is checked for order.
    EXPECT_EQ (values[35], 127);
    EXPECT_EQ (values[71], 0);
    EXPECT_TRUE (std::is_sorted (values.begin(), values.begin() + 36));
}

TEST_F (RoutesTab, aSweepOnPressureNeverSendsLessThanTen)
{
    auto& panel = openRoutes ({ 5 });
    // The sweep starts while the route still sends a controller, as the row menu does not offer
    // one for pressure. The destination is changed afterwards.
    panel.applyRouteMenuChoice (0, VoiceEngine::routePitch, 1);
    engine().pitchTarget = -1;   // changed to "Pressure (Z)" while it sweeps
    drainTimedMidi();
    panel.timerCallback();
    const auto sent = drainTimedMidi();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].isChannelPressure());
    EXPECT_EQ (sent[0].getChannel(), 16);
    // The first step would be 4 by the triangle and is raised to the floor of 10.
    EXPECT_EQ (sent[0].getChannelPressureValue(), 10);
}

TEST_F (RoutesTab, theRowMenuOffersWhatTheDestinationAllows)
{
    auto& panel = openRoutes ({ 0, 4, 5 });
    struct Case
    {
        // `row` is an index into the list opened above: 0 is LOUD, 1 NOISE and 2 PITCH.
        int row;
        int destination;
        bool sweepable, channelMenu, noiseMenu;
    };
    const Case cases[] = {
        { 0, -1, false, false, false },   // LOUD on pressure
        { 0, 10, false, true, false },    // CC10 Pan: channels, but no sweep
        { 0, 74, false, false, false },   // the per-note slide
        { 1, 2, true, true, true },       // NOISE on CC2
        { 2, 11, true, true, false },
    };
    for (const auto& c : cases)
    {
        const int route = editor->routeSlots[(size_t) c.row];
        // routeTarget() gives access to the stored destination itself, so the assignment changes
        // the engine. The menu is built anew for each case and so sees the new value.
        engine().routeTarget (route) = c.destination;
        const auto entries = entriesOf (panel.buildRouteMenu (c.row));
        // at() throws for a text that is missing, so the entry's presence is asserted before its
        // state is read.
        ASSERT_EQ (entries.count ("MIDI Learn - sweep this CC"), 1u);
        EXPECT_EQ (entries.at ("MIDI Learn - sweep this CC").enabled, c.sweepable) << c.destination;
        EXPECT_EQ (entries.count ("CC channel (this route)") == 1, c.channelMenu) << c.destination;
        EXPECT_EQ (entries.count ("Noise reading") == 1, c.noiseMenu) << c.destination;
        EXPECT_EQ (entries.count ("Remove this route"), 1u);
    }

    // A sweeping route can always be stopped, whatever its destination became.
    panel.applyRouteMenuChoice (2, VoiceEngine::routePitch, 1);
    // 74 cannot be swept, as the cases above show, so a menu that looked only at the destination
    // would grey out the one item that ends the sweep.
    engine().pitchTarget = 74;
    const auto entries = entriesOf (panel.buildRouteMenu (2));
    ASSERT_EQ (entries.count ("Stop sweeping (MIDI Learn)"), 1u);
    EXPECT_TRUE (entries.at ("Stop sweeping (MIDI Learn)").enabled);
    EXPECT_TRUE (entries.at ("Stop sweeping (MIDI Learn)").ticked);
    EXPECT_TRUE (panel.buildRouteMenu (7).getNumItems() == 0) << "no menu for a row that is not listed";
}

TEST_F (RoutesTab, menuChoicesWriteTheRouteAndRemovingItLeavesItsSweepRunningUntilTheTabIsLeft)
{
    auto& panel = openRoutes ({ 0, 5 });
    const int pitch = VoiceEngine::routePitch;
    // Ids 2, 22 and 33 set invert, scope 2 and a release of 500 ms. The values are read straight
    // back, with no message loop in between.
    panel.applyRouteMenuChoice (1, pitch, 2);
    EXPECT_TRUE (engine().routeInvert[(size_t) pitch].load());
    panel.applyRouteMenuChoice (1, pitch, 22);
    EXPECT_EQ (engine().routeCcScope[(size_t) pitch].load(), 2);
    panel.applyRouteMenuChoice (1, pitch, 33);
    EXPECT_EQ (engine().routeReleaseMs[(size_t) pitch].load(), 500);

    // A spacing of its own is set first, so that the choice has something to clear. 0 stands for
    // following the common setting.
    editor->routeSpacingMs[(size_t) pitch] = 8;
    panel.applyRouteMenuChoice (1, pitch, 10);   // "Same as all"
    EXPECT_EQ (editor->routeSpacingMs[(size_t) pitch], 0);
    // The slots are written in row order. The spacings hold one value for each of the eleven
    // routes, listed or not.
    const auto routes = processor->createVoiceRoutesXml();
    EXPECT_EQ (routes->getStringAttribute ("slots"), "0,5") << "the layout goes to the plug-in state";
    EXPECT_EQ (routes->getStringAttribute ("spacing"), "0,0,0,0,0,0,0,0,0,0,0");

    // No tick runs between starting the sweep and removing the route, so the first tick afterwards
    // still sends the first step, 4.
    panel.applyRouteMenuChoice (1, pitch, 1);
    ASSERT_EQ (panel.sweepingRoute, pitch);
    panel.applyRouteMenuChoice (rowOf (editor->routeSlots, pitch), pitch, 3);   // "Remove this route"
    EXPECT_EQ (editor->routeSlots, (std::vector<int> { 0 }));
    EXPECT_FALSE (engine().pitchRouteOn.load());
    EXPECT_EQ (engine().pitchTarget.load(), 11) << "the route keeps its destination";
    EXPECT_EQ (panel.sweepingRoute, pitch) << "removing the swept route does not stop its sweep";
    drainTimedMidi();
    panel.timerCallback();
    const auto sent = drainTimedMidi();
    ASSERT_EQ (sent.size(), 1u) << "the sweep goes on to the route's destination, on channel 1 only (scope 2)";
    EXPECT_TRUE (sent[0].isController());
    EXPECT_EQ (sent[0].getChannel(), 1);
    EXPECT_EQ (sent[0].getControllerNumber(), 11);
    EXPECT_EQ (sent[0].getControllerValue(), 4) << "the first step is 1/36 of the way up";

    // Leaving the tab is what stops it.
    panel.setActiveTab (VoiceSettingsComponent::tabOut);
    // -1 means that no route is being swept, and the tick that follows must send nothing.
    EXPECT_EQ (panel.sweepingRoute, -1);
    panel.timerCallback();
    EXPECT_TRUE (drainTimedMidi().empty());
}

TEST_F (RoutesTab, twoRoutesOnOneDestinationLeaveTheSelectedOneOn)
{
    auto& panel = openRoutes ({ 0, 1, 4, 9 });
    // Both switches are set straight in the engine, past the panel, so the clash exists until a
    // timer tick finds it.
    engine().noiseRouteOn = true;
    engine().clipRouteOn = true;   // NOISE and CLIP both on CC2
    panel.selectedRoute = VoiceEngine::routeClip;
    // The selected route wins, whatever its row or number: CLIP is listed after NOISE and still
    // stays on.
    panel.timerCallback();
    EXPECT_TRUE (engine().clipRouteOn.load());
    EXPECT_FALSE (engine().noiseRouteOn.load());
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "NOISE turned off");
    EXPECT_TRUE (editor->getPianoRoll()->getToastMessage().startsWith ("CLIP already sends CC2 Breath."));
    // This tick runs with NOISE already off, so the controls that depend on it can follow.
    panel.timerCallback();
    EXPECT_FALSE (panel.voicelessStartsToggle.isEnabled()) << "voiceless starts need the NOISE route";
}

TEST_F (RoutesTab, theOptionsBuiltWithTheRoutesWriteTheirSettings)
{
    auto& panel = openRoutes ({ 2 });
    // The knob counts in percent and the setting is a fraction, so 50 becomes 0.5. The recorder
    // and its tracker each hold the value, and both have to be written.
    panel.lockKnob.setValue (50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->getRecorder().vowelLean.load(), 0.5f);
    EXPECT_FLOAT_EQ (processor->getRecorder().tracker.vowelLean.load(), 0.5f);
    panel.vowelKnob.setValue (30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine().vowelTune.load(), 0.3f);
    panel.routeSmoothKnobs[2].setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine().jawSmooth.load(), 0.4f);

    // The clicks are posted, not run at once, so the messages are pumped after each one.
    for (auto* option : { &panel.cc14BitToggle, &panel.holdThroughConsonantsToggle })
    {
        option->triggerClick();
        pumpMessages (5);
    }
    EXPECT_TRUE (engine().cc14bit.load());
    EXPECT_FALSE (engine().offOnGateOffOnly.load());

    panel.printDetailBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (editor->exprSpacingMs, 4);
}

TEST_F (RoutesTab, theWheelScrollsTheRouteListByOneRowAndNeverPastItsEnds)
{
    auto& panel = openRoutes ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    ASSERT_GT (panel.routeListMaxScroll, 0) << "eight rows, six shown";
    const auto inList = panel.routeListViewport.getCentre().toFloat();
    const auto wheel = [&] (float delta)
    {
        // The pointer is placed inside the list. A delta of -1 scrolls down and +1 scrolls up.
        panel.mouseWheelMove (mouseAt (panel, inList), juce::MouseWheelDetails { 0.0f, delta, false, false, false });
    };
    const int row = panel.scaled (26);
    wheel (-1.0f);
    EXPECT_EQ (panel.routeListScroll, row);
    // Only two rows are hidden, so five more turns push well past the end.
    for (int i = 0; i < 5; ++i)
        wheel (-1.0f);
    // The end is rounded down to a whole row, which matters where the range is no multiple of the
    // row height. At scale 1 it is 52 - 0 = 52.
    EXPECT_EQ (panel.routeListScroll, panel.routeListMaxScroll - panel.routeListMaxScroll % row) << "stops at the end";
    for (int i = 0; i < 5; ++i)
        wheel (1.0f);
    EXPECT_EQ (panel.routeListScroll, 0) << "and at the top";
}

TEST_F (RoutesTab, aRemovedRoutesSweepGoesOnUntilAnotherRowStartsOneWhichRestartsThePhase)
{
    auto& panel = openRoutes ({ 5, 2 });   // PITCH sends CC11, JAW CC76
    const int pitch = VoiceEngine::routePitch, jaw = VoiceEngine::routeJaw;
    // Scope 2 limits each route to channel 1, so one tick gives one message and the counts below
    // stay simple.
    engine().routeCcScope[pitch] = 2;
    engine().routeCcScope[jaw] = 2;
    drainTimedMidi();

    panel.applyRouteMenuChoice (0, pitch, 1);
    for (int t = 0; t < 10; ++t)
        panel.timerCallback();
    // The removal comes after ten steps, so the next tick shows whether the phase carried on or
    // began again.
    panel.applyRouteMenuChoice (0, pitch, 3);   // "Remove this route"
    ASSERT_EQ (editor->routeSlots, (std::vector<int> { 2 }));
    drainTimedMidi();

    panel.timerCallback();
    auto sent = drainTimedMidi();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getControllerNumber(), 11);
    // 11 / 36 of 127 is 38.8, which rounds to 39; a restarted sweep would send 4.
    EXPECT_EQ (sent[0].getControllerValue(), juce::roundToInt (11.0f / 36.0f * 127.0f)) << "the eleventh step of the climb";

    // JAW has moved up to row 0. Its menu offers to start a sweep and not to stop one, because the
    // running sweep belongs to PITCH.
    const auto jawMenu = entriesOf (panel.buildRouteMenu (0));
    ASSERT_EQ (jawMenu.count ("MIDI Learn - sweep this CC"), 1u);
    EXPECT_FALSE (jawMenu.at ("MIDI Learn - sweep this CC").ticked);

    // The panel keeps a single sweeping route, so starting JAW's sweep ends PITCH's without a
    // separate stop.
    panel.applyRouteMenuChoice (0, jaw, 1);   // JAW's row starts its own sweep
    EXPECT_EQ (panel.sweepingRoute, jaw);
    EXPECT_EQ (panel.selectedRoute, jaw);
    panel.timerCallback();
    sent = drainTimedMidi();
    ASSERT_EQ (sent.size(), 1u) << "only the new route is swept";
    EXPECT_EQ (sent[0].getControllerNumber(), 76);
    // Had the phase carried over, this would be the twelfth step, 12 / 36 of 127, or 42.
    EXPECT_EQ (sent[0].getControllerValue(), 4) << "its phase starts again at 0";
}
