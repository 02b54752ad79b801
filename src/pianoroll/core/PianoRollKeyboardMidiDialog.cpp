// Core: the "Computer Keyboard" panel over the roll. The panel only shows and reports; the roll
// keeps the on/off state and the octave, and silences what the keys sound before either changes.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/RollCoreSteps.h"
#include "theme/UiFonts.h"
#include "pianoroll/core/RollKeyboardState.h"

namespace
{
constexpr float kDialogWidth = 380.0f, kDialogHeight = 420.0f;
constexpr int kMinLeft = 10, kRightGap = 20, kMinTop = 30, kBottomGap = 70;
} // namespace

void PianoRollEditor::showKeyboardMidiDialog()
{
    panelFlags.helpPanelOpen = false;

    if (keyboardState->keyboardMidiDialog != nullptr)
    {
        keyboardState->keyboardMidiDialog->toFront (true);
        return;
    }

    auto dialog = std::make_unique<KeyboardMidiDialog>();
    dialog->enabledSource = &keyboardState->keyboardMidiEnabled;
    dialog->octaveSource = &quickSettings.keyboardOctave;
    dialog->heldKeysSource = &keyboardState->heldKeyNotes;

    dialog->onEnabledChanged = [this] (bool on)
    {
        // Without a processor nothing sounds, so the held keys stay as they are.
        if (keyboardState->keyboardMidiEnabled && ! on && processor != nullptr)
            RollCoreSteps { *this }.releaseHeldKeys();
        keyboardState->keyboardMidiEnabled = on;
        if (keyboardState->keyboardMidiDialog != nullptr)
            keyboardState->keyboardMidiDialog->repaint();
        repaint();
    };
    dialog->onOctaveChanged = [this] (int octave)
    {
        if (processor != nullptr)
            RollCoreSteps { *this }.releaseHeldKeys();   // no note may hang at the old octave
        quickSettings.keyboardOctave = juce::jlimit (KeyboardMidiDialog::kMinOctave, KeyboardMidiDialog::kMaxOctave, octave);
        if (keyboardState->keyboardMidiDialog != nullptr)
            keyboardState->keyboardMidiDialog->repaint();
        repaint();
    };
    dialog->onClose = [this] { releaseChildAsync (keyboardState->keyboardMidiDialog); };

    const float s = currentUiScaleFactor();
    const int w = static_cast<int> (kDialogWidth * s), h = static_cast<int> (kDialogHeight * s);
    dialog->setBounds (juce::jmax (kMinLeft, getWidth() - w - kRightGap), juce::jmax (kMinTop, getHeight() - h - kBottomGap), w, h);
    addAndMakeVisible (*dialog);
    keyboardState->keyboardMidiDialog = std::move (dialog);
}
