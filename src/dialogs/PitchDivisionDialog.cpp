// The pitch division overlay: its card layout, painting, keys and its one answer.
#include "dialogs/PitchDivisionDialog.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <algorithm>

namespace
{
const char* const kTitle = "Custom Pitch Division";
const char* const kPrompt = "Enter the number of equal divisions per octave:";
const char* const kLabel = "DIVISIONS PER OCTAVE";
// The 2 and 128 are written out here, in the field's placeholder and in the "128-EDO" sample that
// the layout measures, so a change of kMinDivisions or kMaxDivisions has to reach all of them.
const char* const kHintInRange = "2 to 128 divisions. 12 is standard 12-TET.";
const char* const kHintOutOfRange = "Outside 2-128 - the division will not change.";
constexpr float kInset = 18.0f;
constexpr float kMinCardWidth = 380.0f;
constexpr float kButtonGap = 8.0f;

const juce::Colour kVeil { 0xb8060a12 };
const juce::Colour kCardTop { 0xf20e1220 };
const juce::Colour kCardBottom { 0xf2060a12 };
const juce::Colour kBorder { 0xff334155 };
const juce::Colour kGrey { 0xff64748b };
const juce::Colour kLabelGrey { 0xff94a3b8 };
const juce::Colour kRed { 0xffef4444 };

// Built afresh by both the layout and paint, so text is measured in the same fonts it is drawn
// with. The field's size of 14 is repeated in the constructor and in resized, which set the
// editor's own font.
struct Fonts
{
    juce::Font title = makeUiFontSemiBold (18.0f);
    juce::Font prompt = makeUiFont (12.5f);
    juce::Font label = makeDisplayFontSemiBold (10.0f);
    juce::Font readout = makeUiFontSemiBold (11.0f);
    juce::Font field = makeUiFont (14.0f);
    juce::Font hint = makeUiFont (11.0f);
    juce::Font button = makeUiFontSemiBold (12.5f);
};

// Both ends count: 2 and 128 pass, 1 and 129 do not. Only paint asks; Return and Apply hand the
// typed number on unchecked, so onResult can receive 0 or 999.
bool inRange (int n)
{
    return n >= PitchDivisionDialog::kMinDivisions && n <= PitchDivisionDialog::kMaxDivisions;
}
} // namespace

PitchDivisionDialog::PitchDivisionDialog (int currentDivisions)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    field.setFont (makeUiFont (14.0f));
    field.setJustification (juce::Justification::centredLeft);
    // Digits only and three at most, so typing cannot produce a negative number and -1 stays free
    // to mean cancel.
    field.setInputRestrictions (3, "0123456789");
    field.setTextToShowWhenEmpty ("Divisions (2-128)", kGrey);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0f172a));
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::outlineColourId, kBorder);
    field.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    field.setColour (juce::CaretComponent::caretColourId, accent);
    // The cast picks the 0-255 overload of withAlpha instead of the float one; 0x4c is 76 of 255,
    // about 30%.
    field.setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x4c));
    field.setText (juce::String (currentDivisions), false);
    // The hint and the readout are painted by the dialog, not by the field, so an edit has to
    // repaint the dialog to update them.
    field.onTextChange = [this] { repaint(); };
    field.onReturnKey = [this] { finish (typedNumber()); };
    field.onEscapeKey = [this] { finish (-1); };
    addAndMakeVisible (field);

    applyButton.setText ("Apply");
    applyButton.setGlowColour (juce::Colour (0xff22c55e));
    applyButton.setLit (true);
    applyButton.onClick = [this] { finish (typedNumber()); };
    addAndMakeVisible (applyButton);

    cancelButton.setText ("Cancel");
    cancelButton.setGlowColour (kRed);
    cancelButton.setLit (false);
    cancelButton.onClick = [this] { finish (-1); };
    addAndMakeVisible (cancelButton);

    setWantsKeyboardFocus (true);
}

PitchDivisionDialog::~PitchDivisionDialog()
{
    // Matters when the dialog is destroyed while still attached; after finish, leaving the parent
    // has already cleared watchedParent.
    if (watchedParent != nullptr)
        watchedParent->removeComponentListener (this);
}

// Also runs when only a higher ancestor changes. Dropping the old registration before taking the
// new one leaves the dialog listening to its present parent alone, or to nobody once it is
// detached.
void PitchDivisionDialog::parentHierarchyChanged()
{
    if (watchedParent != nullptr)
        watchedParent->removeComponentListener (this);
    watchedParent = getParentComponent();
    if (watchedParent != nullptr)
        watchedParent->addComponentListener (this);
}

// A parent's destructor detaches its children without deleting them, so an unanswered dialog would
// leak without this. onResult is not called on this path. If finish has already run, its own
// queued delete is pending and a second one would free the object twice.
void PitchDivisionDialog::componentBeingDeleted (juce::Component&)
{
    watchedParent = nullptr;
    if (finished)
        return;
    finished = true;
    juce::MessageManager::callAsync ([self = this] { delete self; });
}

int PitchDivisionDialog::typedNumber() const
{
    // "012" gives 12. An empty field gives 0, which is out of range and so brings up the red hint.
    return field.getText().trim().getIntValue();
}

void PitchDivisionDialog::finish (int result)
{
    if (finished)
        return;

    // Set before any outside code runs: onResult may call finish again or delete the parent, and
    // both paths check this flag, so just one delete is ever queued.
    finished = true;
    setVisible (false);

    if (onResult)
        onResult (result);

    // Looked up only after onResult, which may have removed the dialog or its parent. The removal
    // triggers parentHierarchyChanged, which ends the listening.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // Not under the handler that answered (a key or a button of this dialog).
    juce::MessageManager::callAsync ([self = this] { delete self; });
}

// Stacks the rows downwards, each top being the previous top plus its height and a gap; all tops
// are relative to the card's top edge. Gaps are multiplied by s, while font heights are used as
// the fonts report them. paint, resized and mouseDown all call this, so drawing, child placement
// and hit test agree.
PitchDivisionDialog::Layout PitchDivisionDialog::pitchDivisionLayout() const
{
    const float s = currentUiScaleFactor();
    const Fonts f;
    Layout l;

    l.titleTop = 16.0f * s;
    l.titleHeight = f.title.getHeight();
    l.promptTop = l.titleTop + l.titleHeight + 6.0f * s;
    l.promptHeight = f.prompt.getHeight();
    l.labelTop = l.promptTop + l.promptHeight + 16.0f * s;
    l.labelHeight = std::max (f.label.getHeight(), f.readout.getHeight());
    l.fieldTop = l.labelTop + l.labelHeight + 5.0f * s;
    l.fieldHeight = f.field.getHeight() + 12.0f * s;
    l.hintTop = l.fieldTop + l.fieldHeight + 8.0f * s;
    l.hintHeight = f.hint.getHeight();
    l.buttonsTop = l.hintTop + l.hintHeight + 18.0f * s;
    l.buttonHeight = std::max (30.0f * s, f.button.getHeight() + 14.0f * s);
    const float cardHeight = l.buttonsTop + l.buttonHeight + 16.0f * s;

    l.buttonWidth = std::max ({ f.button.getStringWidthFloat ("Cancel") + 34.0f * s,
                                f.button.getStringWidthFloat ("Apply") + 34.0f * s, 96.0f * s });
    // Both hints are measured, whichever is showing, so the card keeps its width while the typed
    // number moves in and out of range. The last entry keeps 16 x s between the label and the
    // readout sharing its row.
    const float content = std::max ({ 2.0f * l.buttonWidth + kButtonGap * s, f.title.getStringWidthFloat (kTitle),
                                       f.prompt.getStringWidthFloat (kPrompt), f.hint.getStringWidthFloat (kHintInRange),
                                       f.hint.getStringWidthFloat (kHintOutOfRange),
                                       f.label.getStringWidthFloat (kLabel) + f.readout.getStringWidthFloat ("128-EDO") + 16.0f * s });
    const float cardWidth = std::max (kMinCardWidth * s, 36.0f * s + content);

    const auto w = (float) getWidth(), h = (float) getHeight();
    // Centred across, slightly above the middle down: a 240 high card in a height of 600 gets 162
    // above it and 198 below. The max keeps the top left corner visible when the card is larger
    // than the dialog.
    l.card = { std::max (0.0f, (w - cardWidth) / 2.0f), std::max (0.0f, (h - cardHeight) * 0.45f), cardWidth, cardHeight };
    return l;
}

void PitchDivisionDialog::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto l = pitchDivisionLayout();
    const Fonts f;
    const auto accent = ThemeManager::instance().getAccentColour();

    g.fillAll (kVeil);
    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, l.card.getY(), kCardBottom, 0.0f, l.card.getBottom(), false));
    g.fillRoundedRectangle (l.card, 6.0f * s);
    g.setColour (kBorder);
    g.drawRoundedRectangle (l.card, 6.0f * s, std::max (1.0f, s));
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (l.card.getX() + 6.0f * s, l.card.getY() + 1.0f, l.card.getWidth() - 12.0f * s, 1.0f);

    const float x = l.card.getX() + kInset * s, width = l.card.getWidth() - 2.0f * kInset * s;
    const auto row = [&] (float top, float height) { return juce::Rectangle<float> (x, l.card.getY() + top, width, height).toNearestInt(); };

    g.setColour (juce::Colours::white);
    g.setFont (f.title);
    g.drawText (kTitle, row (l.titleTop, l.titleHeight), juce::Justification::centredLeft, true);
    g.setColour (accent);
    g.setFont (f.prompt);
    g.drawText (kPrompt, row (l.promptTop, l.promptHeight), juce::Justification::centredLeft, true);
    g.setColour (kLabelGrey);
    g.setFont (f.label);
    g.drawText (kLabel, row (l.labelTop, l.labelHeight), juce::Justification::centredLeft, true);

    const int n = typedNumber();
    g.setFont (f.hint);
    if (inRange (n))
    {
        g.setColour (kGrey);
        g.drawText (kHintInRange, row (l.hintTop, l.hintHeight), juce::Justification::centredLeft, true);
        g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
        g.setFont (f.readout);
        g.drawText (juce::String (n) + "-EDO", row (l.labelTop, l.labelHeight), juce::Justification::centredRight, true);
    }
    else
    {
        g.setColour (kRed);
        g.drawText (kHintOutOfRange, row (l.hintTop, l.hintHeight), juce::Justification::centredLeft, true);
    }
}

void PitchDivisionDialog::resized()
{
    const float s = currentUiScaleFactor();
    const auto l = pitchDivisionLayout();
    field.setBounds (juce::Rectangle<float> (l.card.getX() + kInset * s, l.card.getY() + l.fieldTop,
                                             l.card.getWidth() - 2.0f * kInset * s, l.fieldHeight).toNearestInt());
    // Placed from the right: with the card ending at 700, scale 1 and buttons 96 wide, Cancel
    // starts at 586 and Apply at 482.
    const float cancelX = l.card.getRight() - kInset * s - l.buttonWidth;
    const float top = l.card.getY() + l.buttonsTop;
    cancelButton.setBounds (juce::Rectangle<float> (cancelX, top, l.buttonWidth, l.buttonHeight).toNearestInt());
    applyButton.setBounds (juce::Rectangle<float> (cancelX - kButtonGap * s - l.buttonWidth, top, l.buttonWidth, l.buttonHeight).toNearestInt());
    // setFont affects only text inserted later; this call also restyles the text already in the
    // field.
    field.applyFontToAllText (makeUiFont (14.0f));
}

void PitchDivisionDialog::mouseDown (const juce::MouseEvent& event)
{
    if (! pitchDivisionLayout().card.contains (event.position))
        finish (-1);
}

bool PitchDivisionDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With Shift, Ctrl or Alt held, Escape and Return do nothing here, yet they are still
    // swallowed by the return below.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
        finish (-1);
    else if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
        finish (typedNumber());

    return true;   // nothing reaches the roll while the dialog has the focus
}

void PitchDivisionDialog::visibilityChanged()
{
    // The focus can be taken only while the dialog is on screen, so it should be added to its
    // parent before it is made visible. Selecting everything lets the first digit replace the old
    // number. The finished test keeps a dialog that has answered from taking the focus.
    if (isVisible() && ! finished)
    {
        field.grabKeyboardFocus();
        field.selectAll();
    }
}

void PitchDivisionDialog::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}
