// The Scale Highlight dialog over the roll: opened from the toolbar and the keyboard button, it edits
// the roll's scale, root and highlight settings and copies them back when it closes.
#include "pianoroll/core/PianoRollEditor.h"
#include "dialogs/ScaleHighlightDialog.h"
#include "pianoroll/core/RollChildren.h"

#include "theme/UiFonts.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
constexpr int kMinLeft = 10, kRightGap = 20, kMinTop = 30, kBottomGap = 70;
} // namespace

void RollToolCommands::showScaleHighlightDialog()
{
    roll.panelFlags.helpPanelOpen = false;

    // Every request builds a fresh dialog at the default place, showing the roll's values.
    if (roll.scaleHighlightDialog != nullptr)
    {
        roll.removeChildComponent (roll.scaleHighlightDialog.get());
        roll.scaleHighlightDialog.reset();
    }

    roll.scaleHighlightDialog = std::make_unique<ScaleHighlightDialog>();
    auto& dialog = *roll.scaleHighlightDialog;
    dialog.scaleOn = roll.gridState.scaleHighlight;
    dialog.rootNote = roll.gridState.scaleRoot;
    dialog.scaleIndex = roll.gridState.scaleMode;
    dialog.predictorOn = roll.gridState.scalePredictor;
    dialog.lockOn = roll.gridState.scaleLock;
    dialog.nameRowsOn = roll.gridState.showScaleDegrees;

    const auto copyBack = [&roll = roll]
    {
        const auto& d = *roll.scaleHighlightDialog;
        roll.gridState.scaleHighlight = d.scaleOn;
        roll.gridState.scaleRoot = d.rootNote;
        roll.gridState.scaleMode = d.scaleIndex;
        roll.gridState.scalePredictor = d.predictorOn;
        roll.gridState.scaleLock = d.lockOn;
        roll.gridState.showScaleDegrees = d.nameRowsOn;
    };
    dialog.onChange = [&roll = roll, copyBack]
    {
        if (roll.scaleHighlightDialog == nullptr)
            return;
        copyBack();
        roll.repaint();
    };
    dialog.onClose = [&roll = roll, copyBack]
    {
        if (roll.scaleHighlightDialog == nullptr)
            return;
        copyBack();
        releaseChildAsync (roll, roll.scaleHighlightDialog);   // the close runs inside the dialog's own click
        roll.repaint();
    };

    const float s = currentUiScaleFactor();
    const int w = static_cast<int> (s * ScaleHighlightDialog::kNominalWidth);
    const int h = static_cast<int> (s * ScaleHighlightDialog::kNominalHeight);
    roll.addAndMakeVisible (dialog);
    dialog.setBounds (juce::jmax (kMinLeft, roll.getWidth() - w - kRightGap), juce::jmax (kMinTop, roll.getHeight() - h - kBottomGap), w, h);
}
