// Presses after a paint into an image on the shortcut overlay (the gesture list and the shortcut
// editor), the Link panel with its synth prompt, and the Design panel's themes and sliders.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "processor/InstanceLinkRegistry.h"
#include "settings/ShortcutRegistry.h"
#include "theme/ThemeManager.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/RollCardBounds.h"

using namespace RollTestSupport;

namespace
{
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::designPanel;
    using PianoRollEditor::shortcutOverlayOpen;
    using PianoRollEditor::helpOverlay;
    using PianoRollEditor::linkPanelOpen;
    using PianoRollEditor::synthSwapConfirmOpen;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::linkMergePreviewOpen;
    using PianoRollEditor::linkPanelState;
    using PianoRollEditor::designPanelOpen;
};

class PanelPresses : public ProcessorRollTest<PanelRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<PanelRoll>::SetUp();
        savedTheme = ThemeManager::instance().getCurrentThemeIndex();
        savedTone = ThemeManager::instance().getGridTone();
    }

    void TearDown() override
    {
        ShortcutRegistry::instance().resetToDefaults();
        ThemeManager::instance().setCurrentTheme (savedTheme);
        ThemeManager::instance().setGridTone (savedTone);
        other.reset();
        ProcessorRollTest<PanelRoll>::TearDown();
    }

    void paintOnce() { paintRollOnce (*roll); }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { pressRollAt (*roll, at, mods); }

    /** The choice button of a modifier row on the editor's second page. */
    juce::Point<float> modifierButton (int row)
    {
        const auto l = roll->settingsPanels->layoutShortcutOverlay();
        return { l.panel.getX() + 60.0f, l.panel.getY() + 148.0f + 48.0f * static_cast<float> (row) + 14.0f };
    }

    std::unique_ptr<GlimmerodeAudioProcessor> other;
    int savedTheme = 0;
    float savedTone = 0.0f;
};
} // namespace

TEST_F (PanelPresses, aModifierConflictKeepsTheShortcutEditorOpenOnItsModifiersPage)
{
    auto& registry = ShortcutRegistry::instance();
    roll->openShortcutEditor();
    paintOnce();
    registry.setModifier (ModifierBinding::kAddPitchPoints, ModifierChoice::ctrl);
    ASSERT_TRUE (registry.hasModifierConflict());

    press ({ 3.0f, 3.0f });
    EXPECT_TRUE (roll->shortcutOverlayOpen);
    EXPECT_EQ (roll->helpOverlay->shortcutPageTab, 1);
    EXPECT_EQ (roll->helpOverlay->shortcutPageMessage, "Fix conflicts first!");

    press (roll->settingsPanels->layoutShortcutOverlay().done.getCentre());
    EXPECT_TRUE (roll->helpOverlay->shortcutPageOpen) << "Done is refused while the conflict stands";

    // Ctrl -> Alt on the second row mends it.
    press (modifierButton (1));
    EXPECT_EQ (registry.getModifierBinding (ModifierBinding::kAddPitchPoints).choice, ModifierChoice::alt);
    EXPECT_EQ (roll->helpOverlay->shortcutPageMessage, "Add Pitch Points set to Alt");

    press (modifierButton (0));   // Ctrl -> Alt again: now the first row conflicts
    EXPECT_EQ (roll->helpOverlay->shortcutPageMessage, "Highlight Select conflicts with Add Pitch Points");
    press (modifierButton (0));   // Alt -> Shift
    press (roll->settingsPanels->layoutShortcutOverlay().done.getCentre());
    EXPECT_FALSE (roll->helpOverlay->shortcutPageOpen);
    EXPECT_TRUE (roll->shortcutOverlayOpen);

    press ({ 3.0f, 3.0f });
    EXPECT_FALSE (roll->shortcutOverlayOpen);
}

TEST_F (PanelPresses, aRightPressOnAPrimaryKeyPromotesTheAlternateBeforeItClears)
{
    auto& registry = ShortcutRegistry::instance();
    const auto action = ShortcutRegistry::shortcutDisplayOrder[0];
    registry.setAltKey (action, 'q');
    roll->openShortcutEditor();
    paintOnce();
    const auto l = roll->settingsPanels->layoutShortcutOverlay();
    const float rowMiddle = l.panel.getY() + 106.0f + 19.0f;
    const juce::Point<float> primary (l.panel.getX() + 50.0f, rowMiddle), alternate (l.panel.getX() + 100.0f, rowMiddle);
    const auto name = "\"" + registry.getActionDisplayName (action) + "\"";

    press (primary, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (registry.getBinding (action).key, 'q');
    EXPECT_FALSE (registry.hasAltKey (action));
    EXPECT_EQ (roll->helpOverlay->shortcutPageMessage, "Moved alt key to primary for " + name);

    press (primary, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (registry.hasKey (action));
    EXPECT_EQ (roll->helpOverlay->shortcutPageMessage, "Cleared " + name);

    press (alternate);
    EXPECT_TRUE (roll->helpOverlay->shortcutCapturing);
    EXPECT_TRUE (roll->helpOverlay->shortcutCaptureAlternative);
    press ({ l.panel.getX() + 300.0f, rowMiddle });
    EXPECT_FALSE (roll->helpOverlay->shortcutCaptureAlternative);
}

TEST_F (PanelPresses, theGestureListsSectionIndexStaysWithinItsEightTabs)
{
    roll->shortcutOverlayOpen = true;
    paintOnce();
    const auto l = roll->settingsPanels->layoutShortcutOverlay();
    const float y = l.panel.getY() + 88.0f;

    const struct { float x; int section; } cases[] = {
        { l.panel.getX() + 20.0f, 0 },
        { l.panel.getRight() - 20.0f, 7 },
        { l.panel.getCentreX() + 5.0f, 4 },
    };
    for (const auto& c : cases)
    {
        press ({ c.x, y });
        EXPECT_EQ (roll->helpOverlay->helpCategoryTab, c.section) << c.x;
    }
    press (l.customize.getCentre());
    EXPECT_TRUE (roll->helpOverlay->shortcutPageOpen);
}

TEST_F (PanelPresses, theLinkPanelTogglesShownInstancesOpensTheSynthCardAndLetsPressesBesideItThrough)
{
    other = std::make_unique<GlimmerodeAudioProcessor>();
    other->getNoteSequence().addNote (makeNote (64, 0.0, 1.0));
    auto& registry = InstanceLinkRegistry::instance();
    roll->linkPanelOpen = true;
    paintOnce();
    const auto l = roll->linkPanelState->layoutLinkPanel();
    ASSERT_EQ (l.rows.size(), 1u);
    const auto& row = l.rows[0];

    EXPECT_EQ (registry.getHiddenInstances (processor.get()).count (other.get()), 1u) << "another instance starts hidden";
    press (row.visibility.getCentre());
    EXPECT_EQ (registry.getHiddenInstances (processor.get()).count (other.get()), 0u);
    press (row.visibility.getCentre());
    EXPECT_EQ (registry.getHiddenInstances (processor.get()).count (other.get()), 1u);

    press (row.synthButton.getCentre());
    ASSERT_TRUE (roll->synthSwapConfirmOpen);
    EXPECT_EQ (roll->cardBounds->synthSwapOtherName, registry.getInstanceName (other.get()));
    paintOnce();
    press (roll->cardBounds->swapDialogBounds.getCentre());
    EXPECT_TRUE (roll->synthSwapConfirmOpen) << "a press inside the card off its buttons keeps it";
    press (roll->cardBounds->swapCancelBounds.getCentre());
    EXPECT_FALSE (roll->synthSwapConfirmOpen);
    EXPECT_EQ (processor->getSynthLinkTarget(), nullptr);

    paintOnce();
    const size_t before = sequence().getNotes().size();
    press ({ xOfBeat (1.5), yOfPitch (60) });
    EXPECT_EQ (sequence().getNotes().size(), before + 1) << "a press beside the panel reaches the roll";
    EXPECT_TRUE (roll->linkPanelOpen);

    press (row.preview.getCentre());
    EXPECT_TRUE (roll->linkMergePreviewOpen);
    ASSERT_EQ (roll->linkPanelState->mergeNotes.size(), 1u);
    EXPECT_EQ (roll->linkPanelState->mergeNotes[0].noteNumber, 64);
    EXPECT_FALSE (roll->linkPanelOpen);
}

TEST_F (PanelPresses, aThemeSwitchRecoloursOnlyTheNotesInTheOldThemesColoursInOneUndoStep)
{
    auto& themes = ThemeManager::instance();
    themes.setCurrentTheme (0);
    const auto oldNote = themes.getNoteColour().getARGB();

    auto plain = makeNote (60, 0.0, 1.0);
    auto ownDesign = makeNote (62, 1.0, 1.0);
    ownDesign.hasCustomColours = true;
    ownDesign.colourA = 0xff123456;
    ownDesign.colourB = 0xff654321;
    auto oldTheme = makeNote (64, 2.0, 1.0);
    oldTheme.hasCustomColours = true;
    oldTheme.colourA = oldNote;
    const int plainId = sequence().addNote (plain), ownId = sequence().addNote (ownDesign), oldId = sequence().addNote (oldTheme);
    roll->syncNotesFromModel();

    roll->designPanelOpen = true;
    paintOnce();
    press (roll->designPanel->layoutDesignPanel().themes[3].getCentre());
    EXPECT_EQ (themes.getCurrentThemeIndex(), 3);
    const auto newNote = themes.getNoteColour().getARGB();
    ASSERT_NE (newNote, oldNote);

    for (const auto& n : sequence().getNotes())
    {
        if (n.id == ownId)
        {
            EXPECT_EQ (n.colourA, 0xff123456u);
            EXPECT_FALSE (n.usesDefaultDesign);
        }
        else
        {
            EXPECT_TRUE (n.id == plainId || n.id == oldId);
            EXPECT_EQ (n.colourA, newNote);
            EXPECT_TRUE (n.usesDefaultDesign);
        }
    }

    sequence().undo();
    for (const auto& n : sequence().getNotes())
        EXPECT_NE (n.colourA, newNote) << "one undo step takes every recolouring back";
    EXPECT_TRUE (roll->designPanelOpen);
}

TEST_F (PanelPresses, theGridToneSnapsToZeroNearTheMiddleAndAPressOutsideClosesTheDesignPanel)
{
    roll->designPanelOpen = true;
    paintOnce();
    const auto l = roll->designPanel->layoutDesignPanel();
    const auto tone = l.sliders[1];

    press ({ tone.getX() + tone.getWidth() * 0.52f, tone.getCentreY() });
    EXPECT_EQ (ThemeManager::instance().getGridTone(), 0.0f);
    press ({ tone.getRight() - 0.5f, tone.getCentreY() });
    EXPECT_GT (ThemeManager::instance().getGridTone(), 0.95f);

    press ({ 3.0f, 3.0f });
    EXPECT_FALSE (roll->designPanelOpen);
}
