// Core: the "Computer Keyboard" panel over the roll. The panel only shows and reports; the roll
// keeps the on/off state and the octave, and silences what the keys sound before either changes.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "pianoroll/core/RollCoreSteps.h"
#include "theme/UiFonts.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
constexpr float kDialogWidth = 380.0f, kDialogHeight = 420.0f;
constexpr int kMinLeft = 10, kRightGap = 20, kMinTop = 30, kBottomGap = 70;
} // namespace

void RollToolCommands::showKeyboardMidiDialog()
{
    roll.panelFlags.helpPanelOpen = false;

    if (roll.keyboardState->keyboardMidiDialog != nullptr)
    {
        roll.keyboardState->keyboardMidiDialog->toFront (true);
        return;
    }

    auto dialog = std::make_unique<KeyboardMidiDialog>();
    dialog->enabledSource = &roll.keyboardState->keyboardMidiEnabled;
    dialog->octaveSource = &roll.quickSettings.keyboardOctave;
    dialog->heldKeysSource = &roll.keyboardState->heldKeyNotes;

    dialog->onEnabledChanged = [&roll = roll] (bool on)
    {
        // Without a processor nothing sounds, so the held keys stay as they are.
        if (roll.keyboardState->keyboardMidiEnabled && ! on && roll.processor != nullptr)
            RollCoreSteps { roll }.releaseHeldKeys();
        roll.keyboardState->keyboardMidiEnabled = on;
        if (roll.keyboardState->keyboardMidiDialog != nullptr)
            roll.keyboardState->keyboardMidiDialog->repaint();
        roll.repaint();
    };
    dialog->onOctaveChanged = [&roll = roll] (int octave)
    {
        if (roll.processor != nullptr)
            RollCoreSteps { roll }.releaseHeldKeys();   // no note may hang at the old octave
        roll.quickSettings.keyboardOctave = juce::jlimit (KeyboardMidiDialog::kMinOctave, KeyboardMidiDialog::kMaxOctave, octave);
        if (roll.keyboardState->keyboardMidiDialog != nullptr)
            roll.keyboardState->keyboardMidiDialog->repaint();
        roll.repaint();
    };
    dialog->onClose = [&roll = roll] { releaseChildAsync (roll, roll.keyboardState->keyboardMidiDialog); };

    const float s = currentUiScaleFactor();
    const int w = static_cast<int> (kDialogWidth * s), h = static_cast<int> (kDialogHeight * s);
    dialog->setBounds (juce::jmax (kMinLeft, roll.getWidth() - w - kRightGap), juce::jmax (kMinTop, roll.getHeight() - h - kBottomGap), w, h);
    roll.addAndMakeVisible (*dialog);
    roll.keyboardState->keyboardMidiDialog = std::move (dialog);
}
