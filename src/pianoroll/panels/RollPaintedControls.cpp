// The roll's own painted controls by name, where the press code finds them.
#include "pianoroll/panels/RollPanelCommands.h"

#include "pianoroll/mouse/ExpressionEditorState.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollExportSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"

// Collects the names and rectangles of the roll's controls into one list, in a fixed order: tools,
// playback strip, action bar, corner or Help buttons, export card, expression panel. Some
// rectangles are read from the state objects that hold them, others are computed here by the
// layout code. The open flags decide which cards are included, so the result describes the roll at
// the time of the call and has to be fetched again after a change.
std::vector<std::pair<juce::String, juce::Rectangle<float>>> RollPanelCommands::paintedControls()
{
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> controls;
    const auto add = [&] (const juce::String& name, juce::Rectangle<float> r)
    {
        // An empty rectangle stands for a control that is not shown, so callers receive only names
        // with an area.
        if (! r.isEmpty())
            controls.emplace_back (name, r);
    };

    for (int i = 0; i < RollToolbarState::kNumToolButtons; ++i)
        add ("tool " + juce::String (i + 1), RollPaintSteps { roll }.getToolButtonBounds (i));

    const auto& toolbar = *roll.toolbarState;
    const auto& strip = toolbar.playbackStripBounds;
    add ("Space", strip.spacePill);
    add ("AUTO", strip.autoButton);
    add ("TRIGGER", strip.triggerButton);
    add ("OFF", strip.offButton);
    add ("gear", strip.gearButton);
    add ("groove", strip.grooveButton);
    add ("snapping", strip.snappingButtonBounds);
    add ("scale", strip.scaleButton);
    add ("strip help", strip.helpButton);

    // Numbered by position, not by what is shown: if the second button is empty, the third is
    // still "action 3".
    for (size_t i = 0; i < toolbar.actionButtonBounds.size(); ++i)
        add ("action " + juce::String ((int) i + 1), toolbar.actionButtonBounds[i]);
    add ("flip", toolbar.flipButtonBounds);
    add ("action chevron", toolbar.actionToolbarToggleBounds);
    add ("time snap", toolbar.timeSnapButtonBounds);
    add ("pitch snap", toolbar.pitchSnapButtonBounds);
    add ("scale lock", toolbar.scaleLockButtonBounds);

    // The Help panel takes the corner buttons' place while it is open; its close and UI scale
    // buttons are a card's controls, floating over the rest.
    if (roll.panelFlags.helpPanelOpen)
    {
        const auto help = roll.settingsPanels->layoutHelpPanel();
        add ("card: Help close", help.close);

        // In the order of help.scales, which may hold at most as many entries as this array.
        constexpr int percents[] { 100, 125, 150, 175, 200 };
        for (size_t i = 0; i < help.scales.size(); ++i)
            add ("card: Help scale " + juce::String (percents[i]), help.scales[i]);
    }
    else
    {
        add ("link", roll.cardBounds->linkButtonBounds);
        add ("corner help", roll.cardBounds->helpButtonBounds);
    }

    if (roll.panelFlags.exportPanelOpen)
        for (const auto& [name, r] : RollExportSteps { roll }.exportPanelControls())
            add ("card: Export " + name, r);

    // The slide value keeps the controls listed while a closed panel is still partly in view.
    if (roll.expressionPanel.expressionPanelOpen || roll.expressionPanel.expressionPanelSlide > 0.001f)
    {
        const auto bar = RollExpressionGeometry { roll }.layoutExpressionBar();
        // Matched to bar.tabs by index, so the order and the number of tabs must agree with the
        // layout.
        const char* const tabNames[] { "Velocity", "Pressure (Z)", "Slide (Y)", "Pan (X)" };
        for (size_t i = 0; i < bar.tabs.size(); ++i)
            add (tabNames[i], bar.tabs[i]);
        for (size_t i = 0; i < bar.chips.size(); ++i)
            add ("lane chip " + juce::String ((int) i + 1), bar.chips[i]);
        add ("add lane", bar.addChip);
        add ("Strike", bar.strike);
        add ("Release", bar.release);
        add ("Rec", bar.record);
        add ("Snap", bar.snap);
        add ("Lock", bar.lock);
        add ("Simp", bar.simplify);
        // Not a button, but a control all the same: a press anywhere in it sets a value.
        add ("lane body", RollExpressionGeometry { roll }.getExpressionPanelBounds());
    }

    return controls;
}

// Returns copies of the stored rectangles, the stamp panel first and the ghost label second. Both
// have the same type, so swapping them would go unnoticed by the compiler.
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> RollPanelCommands::stampPanelAndGhostLabel() const
{
    return { roll.stamp->stampPanelBounds, roll.stamp->stampGhostLabelBounds };
}
