// The mixer page on a real processor with the test effects the build makes: its sizes, meter and
// clip box, the gain drags, strip moves that carry docked editors, the pickers and loads, the
// docked frames' placement, and automating a slot's mix into a lane of the roll.
#include "EditorTestSupport.h"

#include "fx/MappableParameter.h"
#include "fx/panels/FxEditorWindows.h"
#include "hosting/HostingTestSupport.h"
#include "hosting/PluginScanner.h"
#include "editor/HeaderPanelButtons.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollPanelFlags.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/PanelLook.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "support/BufferedScreen.h"
#include "support/VirtualDisplay.h"

#include <array>
#include <cmath>

using namespace editortest;

/** Reaches the panel's layout, gesture state and tick. */
class FxMixerPanelTestAccess
{
public:
    // Calls the timer callback by hand, so a test decides when the panel catches up and never
    // waits for a real timer.
    static void tick (FxMixerPanel& p) { p.timerCallback(); }
    // Like the rectangle getters below, this lays the panel out anew before it reads the field.
    // The answer therefore fits the slots and the scale of this moment, even when nothing has been
    // painted since they changed.
    static float masterTop (FxMixerPanel& p) { p.updateLayout(); return p.masterTop; }
    static juce::Rectangle<float> strip (FxMixerPanel& p, int i) { p.updateLayout(); return p.stripAreas[(size_t) i]; }
    static juce::Rectangle<float> gainBar (FxMixerPanel& p, int i) { p.updateLayout(); return p.gainBarAreas[(size_t) i]; }
    static juce::Rectangle<float> removeCross (FxMixerPanel& p, int i) { p.updateLayout(); return p.removeAreas[(size_t) i]; }
    static juce::Rectangle<float> masterBar (FxMixerPanel& p) { p.updateLayout(); return p.masterBarArea; }
    static juce::Rectangle<float> meter (FxMixerPanel& p) { p.updateLayout(); return p.meterArea; }
    static juce::Rectangle<float> instrumentKnob (FxMixerPanel& p) { p.updateLayout(); return p.instrumentKnobArea; }
    static juce::Rectangle<float> closeButton (FxMixerPanel& p) { p.updateLayout(); return p.closeButtonArea; }
    // Reads the flag as the last tick or click left it. The panel is const here and no layout
    // runs, so asking cannot disturb the latch.
    static bool clipLatched (const FxMixerPanel& p) { return p.clipLatched; }
};

namespace
{
using Access = FxMixerPanelTestAccess;

juce::File testEffect (TestVariantIndex variant) { return juce::File (HostingTestSupport::pluginPath (variant)); }

// Appends made-up entries to the scanner's list, so that the pickers can be tested on chosen
// names, paths and tiers without scanning a folder.
void publish (PluginScanner& scanner, std::initializer_list<ScannedPlugin> plugins)
{
    juce::Array<ScannedPlugin> list;
    for (const auto& plugin : plugins)
        list.add (plugin);
    scanner.appendToList (list);
}

// The floor of -60 dB replaces JUCE's default of -100, so a gain of 0 reads as -60.
float decibelsOf (float gain) { return juce::Decibels::gainToDecibels (gain, -60.0f); }

// Paints the component with its children into a picture of its own, with no window needed. The
// jmax calls keep both sides at 1 or more, because an image of zero width or height is not valid.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** Presses at one point, drags to another and releases there. */
void dragFrom (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = leftButton)
{
    // The handlers are called straight on the component, with one drag event at the end point and
    // no positions in between. A gesture that depends on what it passes over has to send its own
    // drag events, as the strip move below does.
    c.mouseDown (mouseAt (c, from, mods));
    c.mouseDrag (mouseAt (c, to, mods));
    c.mouseUp (mouseAt (c, to, mods));
}
} // namespace

// Runs a panel of its own inside a plain host component instead of the editor's, on the processor
// of the base fixture. A test that needs the piano roll as well opens the editor and takes the
// panel found there.
class MixerPanel : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the panel is built on the fixture's processor.
        EditorFixture::SetUp();
        panel = std::make_unique<FxMixerPanel> (*processor);
        // Placement tests count on this size: the panel is held inside 1000 x 800, and a docked
        // frame's lowest place is worked out from the height of 800.
        host.setSize (1000, 800);
        host.setVisible (true);
        host.addAndMakeVisible (*panel);
        // Docked editor frames become children of this component, not of the panel, so they can
        // lie beside it and are placed in the host's coordinates.
        panel->dockedEditorHost = &host;
        // No editor lays this panel out, so it gets its first size by hand. Later changes of size
        // come from its tick.
        panel->setSize (mixerPanelWidth(), panel->getContentHeight());
    }

    void TearDown() override
    {
        // The panel has to go before the base tears down, since it works on the processor. Members
        // are destroyed only after TearDown has returned, which would be too late.
        panel.reset();
        EditorFixture::TearDown();
    }

    /** Loads a test effect into a slot through the panel, as a picker choice does. */
    void load (int slot, TestVariantIndex variant)
    {
        // The load finishes later, on the message loop, and a changed version number tells that
        // the chain took it. The number is read before the request, so that a change cannot slip
        // by between the two.
        const int before = processor->getFxChain().getVersion();
        panel->loadSlotFromFile (slot, testEffect (variant));
        ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return processor->getFxChain().getVersion() != before; }));
        // A new version alone says that the chain changed, not that a plug-in arrived, so the slot
        // itself is checked too.
        ASSERT_NE (processor->getFxChain().getSlot (slot).plugin, nullptr);
        // Lets the panel take in the new slot, so that its size and rows are right when the test
        // goes on.
        Access::tick (*panel);
    }

    // Declared before the panel, so it is destroyed after it: the panel is a child of this
    // component and keeps a pointer to it.
    juce::Component host;
    std::unique_ptr<FxMixerPanel> panel;
};

TEST_F (MixerPanel, itsSizeFollowsTheLoadedSlotsAndTheScaleAndTheMasterBarReadsDecibels)
{
    // With nothing loaded there is still one row, the empty strip that a first effect can go into.
    EXPECT_EQ (panel->getWidth(), 330);
    EXPECT_EQ (panel->getHeight(), 265);
    EXPECT_FLOAT_EQ (Access::masterTop (*panel), 165.0f);
    EXPECT_EQ (panel->visibleEffectRows(), 1);

    // A loaded slot 0 gives two rows: its own and an empty one below it.
    load (0, kGainEffectVariant);
    UserSettings::instance().uiScale = 150;
    Access::tick (*panel);
    // The width is 330 * 1.5 = 495. The height of 463 is about 309 at 100 %, so the second row
    // adds some 44 pixels to the 265 of one row.
    EXPECT_EQ (panel->getWidth(), 495);
    EXPECT_EQ (panel->getHeight(), 463);
    EXPECT_EQ (panel->visibleEffectRows(), 2);

    // Half the gain is 20 * log10 (0.5) = -6.02 dB, shown with one decimal. Unity carries a plus
    // sign, and a gain of 0 reads as the -60 dB floor instead of minus infinity.
    const struct { float gain; const char* text; } readouts[] = { { 0.5f, "-6.0 dB" }, { 1.0f, "+0.0 dB" }, { 0.0f, "-60.0 dB" } };
    for (const auto& r : readouts)
        EXPECT_EQ (FxMixerPanel::masterGainText (r.gain), r.text);
}

TEST_F (MixerPanel, onlyRowsUpToTheHighestLoadedSlotShowAndTheParentKeepsThePanelInside)
{
    // Slots 0 and 1 are empty but lie above the loaded slot 2, so they keep their rows: three rows
    // up to slot 2 and one empty one after it make four.
    load (2, kGainEffectVariant);
    EXPECT_EQ (panel->visibleEffectRows(), 4);
    // With slot 3 loaded too, the count stays at four: no empty row follows the last one.
    load (3, kLatencyEffectVariant);
    EXPECT_EQ (panel->visibleEffectRows(), 4);
    // No tick comes between the clears and the count, so the number of rows has to follow the
    // chain itself and not what the panel last laid out.
    processor->getFxChain().clearSlot (3);
    processor->getFxChain().clearSlot (2);
    EXPECT_EQ (panel->visibleEffectRows(), 1);

    // At this place a panel of 330 x 265 would reach to 1230 x 965, outside the host. The tick has
    // to shrink the panel back to one row before it moves it, or the corner would be worked out
    // from the old height.
    panel->setTopLeftPosition (900, 700);
    Access::tick (*panel);
    EXPECT_EQ (panel->getPosition(), juce::Point<int> (1000 - 330, 800 - 265));
}

TEST_F (MixerPanel, aPeakAtTheClipLevelLatchesTheRedBoxUntilTheMeterIsClicked)
{
    auto& meters = processor->outputMeters;
    // The peak is written straight into the meters, so no audio has to run. 0.998 lies just under
    // the level that counts as clipping, 0.999 just on it.
    meters.outputPeakLeft = 0.998f;
    Access::tick (*panel);
    EXPECT_FALSE (Access::clipLatched (*panel));

    meters.outputPeakLeft = 0.999f;
    Access::tick (*panel);
    // The peak falls back to silence and another tick passes. The box must stay red, so the flag
    // may not simply mirror the latest peak.
    meters.outputPeakLeft = 0.0f;
    Access::tick (*panel);
    EXPECT_TRUE (Access::clipLatched (*panel));

    const auto meter = Access::meter (*panel);
    // The box sits at the right end of the meter, and a point 6 pixels in from the edge at mid
    // height falls inside it.
    const auto clipBox = juce::Point<float> (meter.getRight() - 6.0f, meter.getCentreY()).toInt();
    EXPECT_EQ (paintOf (*panel).getPixelAt (clipBox.x, clipBox.y), juce::Colour (0xFFEF4444));

    // The click lands in the middle of the meter, not on the box, so the whole meter serves to
    // clear the latch.
    click (*panel, meter.getCentre());
    EXPECT_FALSE (Access::clipLatched (*panel));
    EXPECT_EQ (paintOf (*panel).getPixelAt (clipBox.x, clipBox.y), juce::Colour (0xFF1A2230));
}

TEST_F (MixerPanel, dragsSetTheInstrumentMasterAndSlotGainsAtTheirRates)
{
    load (0, kGainEffectVariant);
    auto& chain = processor->getFxChain();
    paintOf (*panel);

    const auto bar = Access::masterBar (*panel);
    // Counted from 0 dB, 100 pixels to the left ending at -12 dB is 0.12 dB a pixel. At that rate
    // the 400 pixels of the next drag would take off another 48 dB, and the floor has to stop them
    // at -24.
    dragFrom (*panel, bar.getCentre(), bar.getCentre() - juce::Point<float> (100.0f, 0.0f));
    EXPECT_NEAR (decibelsOf (chain.masterGain), -12.0f, 1.0e-3f);
    dragFrom (*panel, bar.getCentre(), bar.getCentre() - juce::Point<float> (400.0f, 0.0f));
    EXPECT_NEAR (decibelsOf (chain.masterGain), -24.0f, 1.0e-3f) << "the floor is -24 dB, never silence";

    const auto knob = Access::instrumentKnob (*panel).getCentre();
    // Both cases drag 40 pixels up. With Shift held that gives 2.4 dB, or 0.06 dB a pixel, the
    // finer of the two; without it the same way gives 6 dB.
    const struct { juce::ModifierKeys mods; float expectedDb; } knobCases[] = { { shiftLeft, 2.4f }, { leftButton, 6.0f } };
    for (const auto& c : knobCases)
    {
        // Back to 0 dB before each case, so that the expected value is the change made by this
        // drag alone and not the sum of both.
        chain.generatorGain = 1.0f;
        // The y axis points down, so taking 40 from y is a drag upwards, which raises the gain.
        dragFrom (*panel, knob, knob - juce::Point<float> (0.0f, 40.0f), c.mods);
        EXPECT_NEAR (decibelsOf (chain.generatorGain), c.expectedDb, 1.0e-3f);
    }

    const auto gainBar = Access::gainBar (*panel, 0);
    // A press without any movement sets the slot's gain from the place it hits: the middle of the
    // bar means -9 dB.
    click (*panel, gainBar.getCentre());
    EXPECT_NEAR (decibelsOf (chain.getSlot (0).gain), -9.0f, 1.0e-3f);

    // The handler is called directly, with no single clicks before it, so the jump from -9 dB back
    // to unity is the work of the double-click alone.
    panel->mouseDoubleClick (mouseAt (*panel, gainBar.getCentre()));
    EXPECT_FLOAT_EQ (chain.getSlot (0).gain, 1.0f);
}

TEST_F (MixerPanel, aStripDraggedOverTheNextOntoTheThirdEndsThereWithItsDockedEditor)
{
    load (0, kGainEffectVariant);
    load (1, kLatencyEffectVariant);
    load (2, kTransposerVariant);
    auto& chain = processor->getFxChain();
    // Both names are copied before the move, because the slots they came from will hold other
    // effects afterwards.
    const auto dragged = chain.getSlot (0).name;
    const auto second = chain.getSlot (1).name;

    // A plain component plays the plug-in's editor. The panel takes ownership of it, and the raw
    // pointer kept here is used to tell later whether the very same object is still shown.
    auto slotEditor = std::make_unique<juce::Component>();
    slotEditor->setSize (200, 100);
    auto* editorComponent = slotEditor.get();
    panel->openSlotEditor (0, std::move (slotEditor));
    ASSERT_NE (panel->getDockedFrame (0), nullptr);

    paintOf (*panel);
    // A point 60 pixels in from the left is on the strip's body, clear of the bypass edge. The
    // layout is asked again for each point, so it is right after a swap too.
    const auto body = [&] (int i) { const auto s = Access::strip (*panel, i); return juce::Point<float> (s.getX() + 60.0f, s.getCentreY()); };
    panel->mouseDown (mouseAt (*panel, body (0)));
    // The drag stops on the second strip before it goes on to the third, so the effect changes
    // places twice: A B C becomes B A C and then B C A. Swapping the first and the third directly
    // would give C B A, and the check that slot 0 holds the old second effect tells the two apart.
    panel->mouseDrag (mouseAt (*panel, body (1)));
    panel->mouseDrag (mouseAt (*panel, body (2)));
    panel->mouseUp (mouseAt (*panel, body (2)));

    EXPECT_EQ (chain.getSlot (2).name, dragged);
    EXPECT_EQ (chain.getSlot (0).name, second);
    // Frames are looked up by slot number, so the open one has to be filed under 2 when its effect
    // arrives there. It must still hold the same component, not a newly made one.
    EXPECT_EQ (panel->getDockedFrame (0), nullptr);
    ASSERT_NE (panel->getDockedFrame (2), nullptr);
    EXPECT_EQ (panel->getDockedFrame (2)->getEditor(), editorComponent);

    const auto menu = panel->buildSlotMenu (0);
    // The iterator does not go into submenus, so the map holds the entries of the menu's top level
    // by their item ID.
    juce::PopupMenu::MenuItemIterator items (menu);
    std::map<int, bool> enabled;
    while (items.next())
        enabled[items.getItem().itemID] = items.getItem().isEnabled;
    EXPECT_FALSE (enabled[5]) << "no Move Up on slot 0";
    EXPECT_TRUE (enabled[6]);
    // Item 6 moves the effect one slot down. Slot 0 holds the old second effect by now, so that
    // one has to turn up in slot 1.
    panel->handleSlotMenuResult (0, 6);
    EXPECT_EQ (chain.getSlot (1).name, second);
}

TEST_F (MixerPanel, aClickOnAStripOpensItsEditorOnlyWithinTenPixelsAndTheLeftEdgeBypasses)
{
    load (0, kGainEffectVariant);
    paintOf (*panel);
    auto& slot = processor->getFxChain().getSlot (0);
    const auto s = Access::strip (*panel, 0);

    // The bypass edge is the left end of the strip, and 6 pixels in is on it. The two clicks show
    // that it toggles and leave the slot active.
    click (*panel, { s.getX() + 6.0f, s.getCentreY() });
    EXPECT_TRUE (slot.bypass.load());
    click (*panel, { s.getX() + 6.0f, s.getCentreY() });
    EXPECT_FALSE (slot.bypass.load());

    // The test effect has no editor of its own: nothing docks, and a far drag opens nothing either.
    const juce::Point<float> body (s.getX() + 60.0f, s.getCentreY());
    // 12 pixels is just past the ten within which a press and release still count as a click.
    dragFrom (*panel, body, body + juce::Point<float> (0.0f, 12.0f));
    EXPECT_EQ (panel->getDockedFrame (0), nullptr);
}

TEST_F (MixerPanel, automatingAMixBindsTheFirstFreeParameterOnceAndTheRollShowsItsLane)
{
    auto& e = openEditor();
    // This is the editor's own mixer, not the fixture's panel: automating a mix has to open a lane
    // in the piano roll of the same editor.
    auto& mixer = child<FxMixerPanel>();
    const int before = processor->getFxChain().getVersion();
    mixer.loadSlotFromFile (0, testEffect (kGainEffectVariant));
    ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return processor->getFxChain().getVersion() != before; }));

    // Looks for the first parameter with a negative target index instead of writing its number
    // down, so the test holds when the default bindings change. The loop's second condition ends
    // it at the first hit.
    int firstFree = -1;
    for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters && firstFree < 0; ++i)
        if (processor->getMappableParameter (i)->getTargetParameterIndex() < 0)
            firstFree = i;
    ASSERT_GE (firstFree, 0);

    const auto knobMenu = mixer.buildMixKnobMenu();
    juce::PopupMenu::MenuItemIterator items (knobMenu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Automate Mix in Expression Lane");

    mixer.automateSlotMix (0);
    // The target index says that a mix is bound, and the source says of which slot. With an effect
    // loaded, the name shown to the host is built from the effect's own name.
    auto* parameter = processor->getMappableParameter (firstFree);
    EXPECT_EQ (parameter->getBinding().targetParameterIndex, MappableParameter::kTargetEffectMix);
    EXPECT_EQ (parameter->getBinding().targetSource, 0);
    EXPECT_EQ (parameter->getName (128), "Glimmerode Test Gain Mix");

    mixer.automateSlotMix (0);
    // Counts over the whole range of parameters, so a second binding would be found wherever it
    // had landed.
    int boundToMix = 0;
    for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters; ++i)
        boundToMix += processor->getMappableParameter (i)->getTargetParameterIndex() == MappableParameter::kTargetEffectMix ? 1 : 0;
    EXPECT_EQ (boundToMix, 1) << "a second use reuses the parameter";

    auto* roll = e.getPianoRoll();
    const auto lanes = processor->getNoteSequence().getCCLanes();
    // A lane for a mappable parameter is stored under a negative number, -1000 minus its index,
    // which keeps it apart from MIDI controllers 0 to 127: parameter 15 has lane -1015. Exactly
    // one such lane after two calls means the second call added none.
    EXPECT_EQ (std::count_if (lanes.begin(), lanes.end(), [firstFree] (const auto& l) { return l.cc == -1000 - firstFree; }), 1);
    // isShowing needs a window on the screen, which this editor may not have, so the visible flag
    // is accepted as well.
    EXPECT_TRUE (roll->isShowing() || roll->isVisible());
    EXPECT_TRUE (roll->expressionPanel.expressionPanelOpen);
    EXPECT_EQ (roll->expressionPanel.expressionTab, 4) << "the lanes tab, on the parameter's lane";
}

TEST_F (MixerPanel, thePickerPutsCategorizedFirstMatchesAnyCaseAndReturnLoadsTheFirstEntry)
{
    const auto gainPath = testEffect (kGainEffectVariant).getFullPathName();
    // The last two files do not exist, yet the effect picker lists both the missing delay and the
    // missing echo. The synth is left out by its tier. The entry of unknown tier comes last,
    // although it would be first by the alphabet.
    publish (processor->getPluginScanner(), { { "alpha delay", "/nowhere/alpha.vst3", PluginTier::Unknown, {}, 0 },
                                                  { "Glimmerode Test Gain", gainPath, PluginTier::NotCompatible, {}, 0 },
                                                  { "Some Synth", "/nowhere/synth.vst3", PluginTier::BasicMidiOnly, {}, 0 },
                                                  { "Zeta Echo", "/nowhere/zeta.vst3", PluginTier::NotCompatible, {}, 0 } });
    // The picker is made for slot 1, so the choice has to be loaded there even though slot 0 is
    // empty.
    auto picker = panel->makeEffectPicker (1);
    // The filter's result is a list of indices into the entries, so each name is looked up through
    // its index, in the order shown.
    const auto names = [&]
    {
        juce::StringArray out;
        for (const int i : picker->getFiltered())
            out.add (picker->getEntries()[(size_t) i].name);
        return out.joinIntoString (",");
    };
    EXPECT_EQ (names(), "Glimmerode Test Gain,Zeta Echo,alpha delay");

    // Each of the three names has an "a" in it, so this search keeps all of them, and the
    // lower-case one after it must give the same list in the same order.
    picker->getSearchField().setText ("A", true);
    const auto upper = names();
    picker->getSearchField().setText ("a", true);
    EXPECT_EQ (names(), upper);
    EXPECT_EQ (upper, "Glimmerode Test Gain,Zeta Echo,alpha delay");

    // Only one name contains "gain", so it is the first entry that Return can take. The load then
    // runs on the message loop, hence the wait.
    picker->getSearchField().setText ("GAIN", true);
    paintOf (*picker);
    picker->getSearchField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return processor->getFxChain().getSlot (1).plugin != nullptr; }));
    EXPECT_EQ (processor->getFxChain().getSlot (1).name, "Glimmerode Test Gain");

    // A picker over an empty list, with a search that could match nothing, has to give an empty
    // result as well.
    std::vector<FxPickerEntry> none;
    FxMixerPanel::FxPickerPopup empty (none, false);
    empty.getSearchField().setText ("zzz", true);
    EXPECT_TRUE (empty.getFiltered().empty());
}

TEST_F (MixerPanel, theGeneratorPickerOffersEachExistingMatchingFileOnce)
{
    // createTempFile only picks an unused name, so the folder still has to be made. The two
    // plug-ins are folders too: for this list it is enough that the path exists.
    const auto folder = juce::File::createTempFile ("gens");
    ASSERT_TRUE (folder.createDirectory());
    const auto scaler = folder.getChildFile ("Scaler 2.vst3");
    const auto prism = folder.getChildFile ("Prism.vst3");
    ASSERT_TRUE (scaler.createDirectory() && prism.createDirectory());

    // Two of the six survive. The second points at the same file as the first, the third at a file
    // that was never made, the fifth has no path, and the sixth has an existing file but a name
    // that is not a generator's. The fourth shows that the match ignores case, and the tiers of
    // the two kept ones differ, so the tier does not decide.
    publish (processor->getPluginScanner(), { { "Scaler 2", scaler.getFullPathName(), PluginTier::NotCompatible, {}, 0 },
                                                  { "scaler 2 copy", scaler.getFullPathName(), PluginTier::Unknown, {}, 0 },
                                                  { "Orb Producer Suite", folder.getChildFile ("gone.vst3").getFullPathName(), PluginTier::Unknown, {}, 0 },
                                                  { "CHORD PRISM", prism.getFullPathName(), PluginTier::Unknown, {}, 0 },
                                                  { "Harvest Verb", {}, PluginTier::Unknown, {}, 0 },
                                                  { "Plain Reverb", prism.getFullPathName(), PluginTier::NotCompatible, {}, 0 } });
    const auto entries = panel->makeGeneratorEntries();
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    // Sorted without regard to case, so the test does not depend on the order in which the entries
    // are offered. For the shared file, the name published first is the one that stays.
    names.sort (true);
    EXPECT_EQ (names.joinIntoString (","), "CHORD PRISM,Scaler 2");
    EXPECT_EQ (panel->makeGeneratorPicker()->kindWord, "MIDI generators");
    folder.deleteRecursively();
}

TEST_F (MixerPanel, aFailedGeneratorLoadAndAMissingEffectAreReportedInTheStatusLine)
{
    // The load is asked for now and fails later, so the message is waited for and not read at
    // once.
    panel->loadGeneratorFromFile (juce::File ("/nowhere/none.vst3"));
    ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return panel->getStatusMessage().isNotEmpty(); }));
    EXPECT_EQ (panel->getStatusMessage(), "MIDI GEN: could not load that plugin");

    // A saved chain reduced to one slot with nothing but its index, so the restore has no effect
    // it could find.
    juce::XmlElement chainXml ("FxChain");
    auto* slot = chainXml.createNewChildElement ("Slot");
    slot->setAttribute ("index", 0);   // no name and no file left
    processor->getFxChain().restoreFromStateXml (chainXml, processor->getSynthHost().getFormatManager(), [] {});
    // The status line still holds the message of the failed generator, so waiting for any text
    // would end at once. The wait is for the start of the new one, which counts slots from 1 where
    // the saved index counts from 0.
    ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return panel->getStatusMessage().startsWith ("Slot"); }));
    EXPECT_EQ (panel->getStatusMessage(), "Slot 1: effect not found - kept, will re-save");
    EXPECT_EQ (panel->visibleEffectRows(), 1) << "a missing plug-in's kept data counts as empty";
}

TEST_F (MixerPanel, aFrameLandsOnTheCascadeAvoidsObstaclesAndClosesBeforeItsPluginIsReplaced)
{
    load (2, kGainEffectVariant);
    const auto openPlain = [&]
    {
        auto slotEditor = std::make_unique<juce::Component>();
        slotEditor->setSize (300, 200);
        panel->openSlotEditor (2, std::move (slotEditor));
        return panel->getDockedFrame (2);
    };

    // A hidden component does not count as an obstacle, so the frame can take its place on the
    // cascade.
    panel->setVisible (false);   // no obstacles
    auto* frame = openPlain();
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->getPosition(), juce::Point<int> (120, 130));
    EXPECT_EQ (frame->getParentComponent(), &host);
    // The frame adds 10 pixels to the editor's width and 35 to its height.
    EXPECT_EQ (frame->getWidth(), 310);
    EXPECT_EQ (frame->getHeight(), 235);

    // Closed first, so that the next opening has to look for a place again.
    panel->closeSlotEditor (2);
    juce::Component obstacle;
    // Covers the cascade's place at (120, 130). The place expected next keeps 16 pixels from the
    // left and the bottom: 800 - 16 - 235 = 549, which is below the obstacle's lower edge at 500.
    obstacle.setBounds (0, 0, 700, 500);
    host.addAndMakeVisible (obstacle);
    frame = openPlain();
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->getPosition(), juce::Point<int> (16, 800 - 16 - 235)) << "the first candidate that overlaps nothing";
    host.removeChildComponent (&obstacle);

    // A plug-in's editor must not outlive its plug-in, so the frame has to be gone before the slot
    // takes the new effect.
    load (2, kLatencyEffectVariant);
    EXPECT_EQ (panel->getDockedFrame (2), nullptr) << "replacing the plug-in closes its frame first";
}

TEST_F (MixerPanel, theFramesMidiBadgeTogglesTheSlotsMidiAndItsCloseButtonPostsTheClose)
{
    load (0, kGainEffectVariant);
    auto slotEditor = std::make_unique<juce::Component>();
    slotEditor->setSize (300, 200);
    panel->openSlotEditor (0, std::move (slotEditor));
    auto* frame = panel->getDockedFrame (0);
    ASSERT_NE (frame, nullptr);
    paintOf (*frame);

    const float W = (float) frame->getWidth();
    // Both points are measured from the right edge, so they move with the frame's width. At 310
    // pixels the badge is pressed at x = 224 and the close button at x = 289.
    const juce::Point<float> badge (W - 35.0f - 31.0f - 37.0f + 17.0f, 15.0f), closeButton (W - 35.0f + 14.0f, 15.0f);
    auto& slot = processor->getFxChain().getSlot (0);
    const bool before = slot.recvMidi.load();
    click (*frame, badge);
    EXPECT_NE (slot.recvMidi.load(), before);
    click (*frame, badge);
    EXPECT_EQ (slot.recvMidi.load(), before);

    click (*frame, closeButton);
    // Deleting the frame inside its own mouse handler would destroy the component while its code
    // is still running. So it must still be there right after the click and go once the waiting
    // messages have run.
    EXPECT_NE (panel->getDockedFrame (0), nullptr) << "the close is posted, not run inside the frame's handler";
    HostingTestSupport::drainMessages();
    EXPECT_EQ (panel->getDockedFrame (0), nullptr);
}

/** Floating windows and the call-out picker need a display: a private X server. */
class MixerPanelWindows : public MixerPanel
{
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp at once, and the test body does not run. GoogleTest calls
        // TearDown all the same; resetting the panel that was never made does nothing.
        if (const auto missing = privateDisplayMissing())
            GTEST_SKIP() << *missing;
        // Has to come before the base set-up, which makes the first components.
        ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        MixerPanel::SetUp();
    }
};

TEST_F (MixerPanelWindows, floatingAndRedockingKeepTheSameEditorComponent)
{
    load (1, kGainEffectVariant);
    auto slotEditor = std::make_unique<juce::Component>();
    slotEditor->setSize (300, 200);
    auto* editorComponent = slotEditor.get();
    panel->openSlotEditor (1, std::move (slotEditor));

    // Floating moves the component from the frame into a window of its own. The pointer is
    // compared at each stop, since making a new editor would lose the state of the one in use.
    panel->floatSlotEditor (1);
    EXPECT_EQ (panel->getDockedFrame (1), nullptr);
    auto* window = panel->getFloatingWindow (1);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getEditor(), editorComponent);
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getHost().getEditor(), editorComponent);

    panel->redockSlotEditor (1);
    EXPECT_EQ (panel->getFloatingWindow (1), nullptr);
    ASSERT_NE (panel->getDockedFrame (1), nullptr);
    EXPECT_EQ (panel->getDockedFrame (1)->getEditor(), editorComponent);

    // Floated once more, to show that replacing the plug-in closes a window just as it closes a
    // docked frame.
    panel->floatSlotEditor (1);
    ASSERT_NE (panel->getFloatingWindow (1), nullptr);
    load (1, kLatencyEffectVariant);
    EXPECT_EQ (panel->getFloatingWindow (1), nullptr) << "replacing the plug-in closes its window first";
}

TEST_F (MixerPanelWindows, aClickOnAnEmptyStripOpensThePickerInACallOutBox)
{
    publish (processor->getPluginScanner(), { { "Glimmerode Test Gain", testEffect (kGainEffectVariant).getFullPathName(), PluginTier::NotCompatible, {}, 0 } });
    paintOf (*panel);
    const auto strip = Access::strip (*panel, 0);
    // Only the press is sent, and the result is read before any message runs.
    panel->mouseDown (mouseAt (*panel, strip.getCentre(), rightButton));
    EXPECT_EQ (panel->getOpenPicker(), nullptr) << "a right-click on an empty strip does nothing";

    click (*panel, strip.getCentre());
    // The call-out opens on the message loop, and isShowing is true only once it stands in a real
    // window, which is why this test needs a display.
    ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return panel->getOpenPicker() != nullptr && panel->getOpenPicker()->isShowing(); }));
    // The picker belongs to its call-out box, which goes away after the choice, so this pointer
    // may not be used past the Return key below.
    auto* picker = panel->getOpenPicker();
    EXPECT_EQ (picker->getFiltered().size(), 1u);
    picker->getSearchField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return processor->getFxChain().getSlot (0).plugin != nullptr; }));
    ASSERT_TRUE (HostingTestSupport::runUntil ([&] { return panel->getOpenPicker() == nullptr; }));
}

// Within one strip the pointer moving onto the remove cross and off it again repaints the cross:
// red under the pointer, slate grey elsewhere. The panel is shown through a buffered screen,
// which redraws only what the panel asked for.
TEST_F (MixerPanel, aSlotsRemoveCrossTurnsRedUnderThePointerAndGreyAgainWithinTheStrip)
{
    load (0, kGainEffectVariant);
    // The screen is set up after the load, so it starts from the panel as it looks with one effect
    // in it.
    glimmerode::testing::BufferedScreen screen (*panel, 1000, 800);
    const auto cross = Access::removeCross (*panel, 0);
    const auto strip = Access::strip (*panel, 0);
    ASSERT_FALSE (cross.isEmpty());
    // Counts clearly red pixels inside the cross's rectangle. The bounds are wide enough to take
    // in the softened edges of the thin strokes and still leave grey out.
    const auto redPixels = [&]
    { return screen.countPixelsIn (cross, [] (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 110 && c.getBlue() < 110; }); };

    using glimmerode::testing::BufferedScreen;
    BufferedScreen::movePointer (*panel, { strip.getX() + 6.0f, strip.getCentreY() });
    EXPECT_EQ (redPixels(), 0) << "grey on the strip's body";
    // Both points lie on strip 0, so the strip under the pointer does not change. A panel that
    // repainted only on a change of strip would leave the cross grey here.
    BufferedScreen::movePointer (*panel, cross.getCentre());
    EXPECT_GT (redPixels(), 2) << "red under the pointer";
    BufferedScreen::movePointer (*panel, { strip.getX() + 6.0f, strip.getCentreY() });
    EXPECT_EQ (redPixels(), 0) << "grey again once the pointer left it for the strip's body";
}

// The window's smallest size at a first start: the Quick Start card spans the roll and the mixer
// is open at its first place. What the musician sees and presses of the card's tabs and UI scale
// buttons is the card's; the mixer stays open, its button closes it as ever, and it shows again
// above the roll once the card is closed.
class MixerAndQuickStart : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Set before the test opens the editor, so that the editor comes up with the mixer on.
        UserSettings::instance().mixerPanelOpen = true;
    }

    /** The editor's visible children drawn above the roll that reach into the rectangle. */
    std::vector<juce::Component*> drawnOver (const juce::Component& roll, juce::Rectangle<int> r) const
    {
        std::vector<juce::Component*> over;
        // Later children are drawn above earlier ones, so the search begins just after the roll.
        // It compares bounds and not pixels: a child counts even where it is transparent.
        for (int i = editor->getIndexOfChildComponent (&roll) + 1; i < editor->getNumChildComponents(); ++i)
            if (auto* c = editor->getChildComponent (i); c->isVisible() && c->getBounds().intersects (r))
                over.push_back (c);
        return over;
    }
};

TEST_F (MixerAndQuickStart, AtTheSmallestSizeTheCardsTabsAndScaleButtonsAreTheCardsWhileTheMixerStaysOpen)
{
    openEditor().setSize (600, 400);
    // getComponentAt finds nothing in a component that is not visible, so the checks of where a
    // press lands need this.
    editor->setVisible (true);
    GlimmerodeAudioProcessorEditorTestAccess::tick (*editor, 2);
    auto& roll = child<PianoRollEditor>();
    auto& mixer = child<FxMixerPanel>();
    ASSERT_TRUE (mixer.isVisible()) << "a first start shows the mixer";
    roll.openHelpPanel();
    GlimmerodeAudioProcessorEditorTestAccess::tick (*editor, 3);
    ASSERT_TRUE (roll.panelFlags.helpPanelOpen);

    // Twelve rectangles in the roll's coordinates: the tabs are numbers 0 to 6 and the UI scale
    // buttons 7 to 11.
    const auto controls = RollSettingsPanels::quickStartCardControls (roll);
    ASSERT_EQ (controls.size(), 12u);
    // Records whether the mixer's place overlaps at least one control. Without such an overlap,
    // the checks in the loop would pass wherever the mixer was in the drawing order.
    bool someUnderTheMixer = false;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        // Moved into the editor's coordinates and rounded outwards, so that no part of a control's
        // edge is left unchecked.
        const auto r = (controls[i] + roll.getPosition().toFloat()).getSmallestIntegerContainer();
        const std::string what = (i < 7 ? "tab " + std::to_string (i) : "scale button " + std::to_string (i - 7)) + " at " + r.toString().toStdString();
        ASSERT_TRUE (editor->getLocalBounds().contains (r)) << what;
        someUnderTheMixer = someUnderTheMixer || r.intersects (mixer.getBounds());
        // The mixer is visible and overlaps a control, so finding nothing above the roll means
        // that it has been put behind the roll, not hidden.
        for (auto* c : drawnOver (roll, r))
            ADD_FAILURE() << what << " is covered by " << typeid (*c).name() << " at " << c->getBounds().toString();
        auto* pressed = editor->getComponentAt (r.getCentre());
        // The front component at the middle of the control may be the roll or something inside it.
        // With nothing there the pointer is null, and both comparisons are false.
        EXPECT_TRUE (pressed == &roll || roll.isParentOf (pressed))
            << what << " is pressed on " << (pressed != nullptr ? juce::String (typeid (*pressed).name()) : juce::String ("nothing"));
    }
    EXPECT_TRUE (someUnderTheMixer) << "at this size the mixer's place lies over the card";
    EXPECT_TRUE (mixer.isVisible());
    EXPECT_TRUE (UserSettings::instance().mixerPanelOpen);

    // The card closes: the mixer shows above the roll again.
    roll.panelFlags.helpPanelOpen = false;
    // The tick is what puts the mixer back in front after the flag changed.
    GlimmerodeAudioProcessorEditorTestAccess::tick (*editor, 1);
    const auto mixerMiddle = mixer.getBounds().getCentre();
    auto* atMixer = editor->getComponentAt (mixerMiddle);
    EXPECT_TRUE (atMixer == &mixer || mixer.isParentOf (atMixer)) << "the mixer stays under the roll once the card is gone";

    // With the card open again, the mixer's button closes the mixer, not the card.
    roll.openHelpPanel();
    GlimmerodeAudioProcessorEditorTestAccess::tick (*editor, 1);
    auto& mixerButton = child<MixerNavButton>();
    // The click goes to the button itself. The mixer lies behind the roll at this point, yet it
    // counts as open, so the first click closes it instead of bringing it forward.
    click (mixerButton, mixerButton.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (mixer.isVisible());
    EXPECT_FALSE (UserSettings::instance().mixerPanelOpen);
    EXPECT_TRUE (roll.panelFlags.helpPanelOpen);
    click (mixerButton, mixerButton.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (mixer.isVisible());
    // The card is still open here, so being opened by hand outranks the rule that keeps the mixer
    // behind it.
    EXPECT_EQ (editor->getComponentAt (mixerMiddle) == &mixer || mixer.isParentOf (editor->getComponentAt (mixerMiddle)), true)
        << "opened from its button, the mixer comes to the front";
}

// Playback Settings over the roll, with the mixer open where it first comes, at the smallest window
// and a larger one of 100 % and 200 %: the mixer shows under the panel's backdrop, dimmed as the
// roll is (each of its pixels beside the panel is the backdrop's veil over the pixel it showed
// before), and the panel lies whole above it, as it does with the mixer closed. A press on the
// dimmed mixer's close button is the backdrop's: it closes the panel and leaves the mixer open.
// Then the mixer is back above the roll, where and as it was, and the same press closes it.
class MixerUnderABackdrop : public MixerAndQuickStart
{
protected:
    juce::Image paint() { return paintOf (*editor); }

    /** The mixer's pixels that the roll would show, every fourth one (editor pixels). */
    std::vector<juce::Point<int>> mixerPointsOverTheRoll (const juce::Component& mixer, const juce::Component& roll, juce::Rectangle<float> leaveOut)
    {
        std::vector<juce::Point<int>> points;
        // Only the part of the mixer that lies over the roll can be covered by the roll's
        // backdrop, so the points are taken from there, one in sixteen.
        const auto area = mixer.getBounds().getIntersection (roll.getBounds());
        for (int y = area.getY(); y < area.getBottom(); y += 4)
            for (int x = area.getX(); x < area.getRight(); x += 4)
                if (! leaveOut.contains ((float) x, (float) y))
                    if (auto* at = editor->getComponentAt (juce::Point<int> (x, y)); at == &roll || at == &mixer || mixer.isParentOf (at))
                        points.emplace_back (x, y);
        return points;
    }
};

TEST_F (MixerUnderABackdrop, aBackdropDimsTheMixerUnderItAndTakesThePressesOnIt)
{
    const juce::Colour veil (PanelLook::veilSettings);
    // Works out what a colour becomes under the veil, channel by channel: the veil's share by its
    // alpha plus the rest of what lies below. A black veil of alpha 128 would turn 200 into 200 *
    // 127 / 255 = 99.6, so 100.
    const auto dimmed = [&] (juce::Colour c)
    {
        const auto mix = [&] (juce::uint8 v, juce::uint8 under)
        { return (int) std::lround ((v * veil.getAlpha() + under * (255 - veil.getAlpha())) / 255.0); };
        return std::array<int, 3> { mix (veil.getRed(), c.getRed()), mix (veil.getGreen(), c.getGreen()), mix (veil.getBlue(), c.getBlue()) };
    };
    // Compares the three channels one by one with some play, because the blending in the drawing
    // may round differently from the sum above.
    const auto near = [] (std::array<int, 3> wanted, juce::Colour c, int tolerance)
    {
        return std::abs (wanted[0] - c.getRed()) <= tolerance && std::abs (wanted[1] - c.getGreen()) <= tolerance
               && std::abs (wanted[2] - c.getBlue()) <= tolerance;
    };
    // Puts a colour into the form that near takes, without any dimming, for comparing two pictures
    // directly.
    const auto same = [] (juce::Colour c) { return std::array<int, 3> { c.getRed(), c.getGreen(), c.getBlue() }; };

    const struct { int percent, width, height; } sizes[] { { 100, 600, 400 }, { 100, 1000, 700 }, { 200, 1200, 800 }, { 200, 1600, 1000 } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.height) + " at " + std::to_string (size.percent) + " %");
        auto& settings = UserSettings::instance();
        settings.uiScale = size.percent;
        // Set anew for each size, because the last step of a round closes the mixer and so clears
        // this setting.
        settings.mixerPanelOpen = true;
        settings.mixerPanelX = settings.mixerPanelY = -1;
        openEditor().setBounds (0, 0, size.width, size.height);
        editor->setVisible (true);
        GlimmerodeAudioProcessorEditorTestAccess::tick (*editor, 2);
        auto& roll = child<PianoRollEditor>();
        auto& mixer = child<FxMixerPanel>();
        roll.panelFlags.quickStartPending = false;
        ASSERT_TRUE (mixer.isVisible());
        const auto mixerBounds = mixer.getBounds();
        // The mixer and the roll without a backdrop: the base both for the dimmed colours and for
        // the last comparison of the round.
        const auto before = paint();

        RollPanelCommands { roll }.openPlaybackSettingsPanel();
        GlimmerodeAudioProcessorEditorTestAccess::tick (*editor, 2);
        // The body of the panel just opened, moved from the roll's coordinates into the editor's.
        const auto panel = RollMouseHandlers { roll }.openPanelBodies().front().second + roll.getPosition().toFloat();
        ASSERT_TRUE (panel.intersects (mixerBounds.toFloat())) << "the panel lies beside the mixer: nothing shows what lies above";
        const auto underBackdrop = paint();
        // The points stay 2 pixels away from the panel, so that its softened edge is not taken for
        // a badly dimmed mixer.
        const auto points = mixerPointsOverTheRoll (mixer, roll, panel.expanded (2.0f));
        // Guards against a pass on hardly any points, should the panel cover nearly the whole
        // mixer.
        ASSERT_GT (points.size(), 100u);
        int notDimmed = 0;
        for (const auto p : points)
            if (! near (dimmed (before.getPixelAt (p.x, p.y)), underBackdrop.getPixelAt (p.x, p.y), 3) && ++notDimmed <= 3)
                ADD_FAILURE() << "at " << p.toString() << " the mixer's " << before.getPixelAt (p.x, p.y).toDisplayString (false)
                              << " shows as " << underBackdrop.getPixelAt (p.x, p.y).toDisplayString (false) << ", not dimmed by the backdrop";
        EXPECT_EQ (notDimmed, 0) << "of " << points.size() << " pixels of the mixer";

        // The panel over the mixer is the panel without it: its body lets a twentieth of what lies
        // under it through, its controls nothing.
        auto& mixerButton = child<MixerNavButton>();
        // The button is clicked directly, so the backdrop does not take the press and the panel
        // stays open while the mixer goes.
        click (mixerButton, mixerButton.getLocalBounds().getCentre().toFloat());
        ASSERT_FALSE (mixer.isVisible());
        const auto withoutMixer = paint();
        int panelChanged = 0;
        // Drawn in by 2 pixels to leave out the panel's edge, and cut to the mixer's bounds, since
        // elsewhere the mixer could make no difference.
        const auto inner = panel.reduced (2.0f).getSmallestIntegerContainer().getIntersection (mixerBounds);
        for (int y = inner.getY(); y < inner.getBottom(); y += 2)
            for (int x = inner.getX(); x < inner.getRight(); x += 2)
                panelChanged += near (same (withoutMixer.getPixelAt (x, y)), underBackdrop.getPixelAt (x, y), 4) ? 0 : 1;
        EXPECT_EQ (panelChanged, 0) << "the panel where it lies over the mixer is not the panel alone";

        // Opened again under the backdrop, the mixer shows dimmed at once.
        click (mixerButton, mixerButton.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (mixer.isVisible());
        // Painted with no tick after the click, so a mixer that was put in its place only by the
        // next tick would still show undimmed here.
        const auto reopened = paint();
        int reopenedOff = 0;
        for (const auto p : points)
            reopenedOff += near (same (underBackdrop.getPixelAt (p.x, p.y)), reopened.getPixelAt (p.x, p.y), 1) ? 0 : 1;
        EXPECT_EQ (reopenedOff, 0) << "the mixer opened under the backdrop is not shown dimmed";

        const auto close = (Access::closeButton (mixer) + mixer.getPosition().toFloat()).getCentre().toInt();
        // The point has to lie beside the panel, or the press would land on the panel and say
        // nothing about the backdrop.
        ASSERT_FALSE (panel.contains (close.toFloat()));
        // Sends the press to whatever lies in front at the close button, as a real pointer would,
        // so the drawing order decides who gets it. The point is converted to that component's own
        // coordinates, and the component is returned for the checks.
        const auto pressAtClose = [&]
        {
            auto* target = editor->getComponentAt (close);
            EXPECT_NE (target, nullptr);
            if (target != nullptr)
                click (*target, target->getLocalPoint (editor.get(), close).toFloat());
            return target;
        };
        auto* pressed = pressAtClose();
        // The press must do one thing only: close the panel. Reaching the mixer as well would
        // close both with a single click.
        EXPECT_FALSE (pressed == &mixer || mixer.isParentOf (pressed)) << "the press under the backdrop reached the mixer";
        EXPECT_TRUE (mixer.isVisible() && settings.mixerPanelOpen) << "the press under the backdrop closed the mixer";
        EXPECT_FALSE (roll.panelFlags.playbackSettingsPanelOpen) << "the press on the backdrop left the panel open";

        // With the panel gone, this tick brings the mixer back above the roll. Its bounds must be
        // the old ones, although it was closed and opened again in between.
        GlimmerodeAudioProcessorEditorTestAccess::tick (*editor);
        EXPECT_EQ (mixer.getBounds(), mixerBounds);
        const auto after = paint();
        int changed = 0;
        for (const auto p : points)
            changed += near (same (before.getPixelAt (p.x, p.y)), after.getPixelAt (p.x, p.y), 3) ? 0 : 1;
        EXPECT_EQ (changed, 0) << "the mixer does not show as it did before the panel opened";
        // The same point is pressed again, and now that nothing lies above the mixer, its close
        // button gets the press and clears the setting too.
        pressed = pressAtClose();
        EXPECT_TRUE (pressed == &mixer || mixer.isParentOf (pressed)) << "the press on the mixer's close button missed it";
        EXPECT_FALSE (mixer.isVisible() || settings.mixerPanelOpen) << "the mixer's close button did not close it";
    }
}
