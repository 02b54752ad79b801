// The Scale Highlight dialog over the roll: opened from the toolbar and the keyboard button, it edits
// the roll's scale, root and highlight settings and copies them back when it closes.
#include "pianoroll/core/PianoRollEditor.h"

#include "theme/UiFonts.h"

namespace
{
constexpr int kMinLeft = 10, kRightGap = 20, kMinTop = 30, kBottomGap = 70;
} // namespace

void PianoRollEditor::showScaleHighlightDialog()
{
    panelFlags.helpPanelOpen = false;

    // Every request builds a fresh dialog at the default place, showing the roll's values.
    if (scaleHighlightDialog != nullptr)
    {
        removeChildComponent (scaleHighlightDialog.get());
        scaleHighlightDialog.reset();
    }

    scaleHighlightDialog = std::make_unique<ScaleHighlightDialog>();
    auto& dialog = *scaleHighlightDialog;
    dialog.scaleOn = gridState.scaleHighlight;
    dialog.rootNote = gridState.scaleRoot;
    dialog.scaleIndex = gridState.scaleMode;
    dialog.predictorOn = gridState.scalePredictor;
    dialog.lockOn = gridState.scaleLock;
    dialog.nameRowsOn = gridState.showScaleDegrees;

    const auto copyBack = [this]
    {
        const auto& d = *scaleHighlightDialog;
        gridState.scaleHighlight = d.scaleOn;
        gridState.scaleRoot = d.rootNote;
        gridState.scaleMode = d.scaleIndex;
        gridState.scalePredictor = d.predictorOn;
        gridState.scaleLock = d.lockOn;
        gridState.showScaleDegrees = d.nameRowsOn;
    };
    dialog.onChange = [this, copyBack]
    {
        if (scaleHighlightDialog == nullptr)
            return;
        copyBack();
        repaint();
    };
    dialog.onClose = [this, copyBack]
    {
        if (scaleHighlightDialog == nullptr)
            return;
        copyBack();
        releaseChildAsync (scaleHighlightDialog);   // the close runs inside the dialog's own click
        repaint();
    };

    const float s = currentUiScaleFactor();
    const int w = static_cast<int> (s * ScaleHighlightDialog::kNominalWidth);
    const int h = static_cast<int> (s * ScaleHighlightDialog::kNominalHeight);
    addAndMakeVisible (dialog);
    dialog.setBounds (juce::jmax (kMinLeft, getWidth() - w - kRightGap), juce::jmax (kMinTop, getHeight() - h - kBottomGap), w, h);
}
