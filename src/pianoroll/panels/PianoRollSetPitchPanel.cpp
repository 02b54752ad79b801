// Side panels: the Set Pitch panel, in which the user types a target pitch (a note name with cents,
// or a frequency against an A4 reference) and moves the chosen pitch points, or whole notes, to it:
// its layout (shared by painter and presses), fields, painter, presses, apply and close.
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/core/RollChildren.h"
#include "pianoroll/panels/RollPanelSteps.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/PitchTargets.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/PanelLook.h"
#include "pianoroll/tools/NoteToolState.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollCardBounds.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

namespace
{
// Side of the square panel before scaling. The offsets in layoutSetPitchPanel and the painter
// assume this 340 unit square, so at a scale of 1.5 the panel is 510 pixels wide and an offset of
// 20 becomes 30.
constexpr float kSide = 340.0f;
constexpr int kFocusDelayMs = 50;
// Starting pitch when nothing is chosen, or when the chosen note or point can no longer be found.
constexpr double kDefaultPitch = 60.0;
// Values index ButtonPanelLayout::buttons, and their order carries meaning: the press handler
// treats indices below applyButton as a close, and the painter reaches the two mode toggles as
// noteCentsButton + mode.
enum SetPitchButton { cancelButton, applyButton, noteCentsButton, frequencyButton };
// Values index ButtonPanelLayout::fields. The note field and the frequency field share
// targetField's rectangle, which is why just one of them may show at a time.
enum SetPitchField { targetField, referenceField };

// The result points into the vector passed in, so it holds only while that vector lives and is not
// resized. An unknown id gives null.
const NoteData* findIn (const std::vector<NoteData>& notes, int id)
{
    const auto it = std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
    return it != notes.end() ? &*it : nullptr;
}

// Takes the null check as well as the range check, so a caller may use the note and the index
// directly once this returns true.
bool hasPoint (const NoteData* note, int index)
{
    return note != nullptr && index >= 0 && index < static_cast<int> (note->pitchPoints.size());
}

// Equal temperament around pitch 69, which sounds at the reference; every 12 steps double the
// frequency. With a 440 Hz reference, pitch 60 gives 440 * 2^(-9/12) = 261.63 Hz.
double frequencyOf (double pitch, double referenceHz)
{
    return referenceHz * std::pow (2.0, (pitch - 69.0) / 12.0);
}

/** A rectangle of the panel in unscaled panel coordinates. */
juce::Rectangle<float> at (juce::Rectangle<float> panel, float s, float x, float y, float w, float h)
{
    // The panel's origin is already in roll pixels, so only the offsets and sizes are scaled: with
    // the panel at x = 100 and s = 2, an x of 20 lands at 140.
    return { panel.getX() + x * s, panel.getY() + y * s, w * s, h * s };
}

/** Darkening by a divides each channel by 1 + a. */
juce::Colour darkened (juce::Colour c, float a)
{
    // For example 200 with a = 0.25 becomes 160, and a = 0 leaves the channel as it was. With a at
    // or above zero the result stays within a byte. Alpha is passed on untouched.
    const auto channel = [a] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (v / (1.0f + a))); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// A missing field, an empty one and text that starts with no number all read as 0, so callers
// accept only values above zero.
double readNumber (const std::unique_ptr<juce::TextEditor>& field)
{
    return field != nullptr ? field->getText().trim().getDoubleValue() : 0.0;
}
/** Makes one of the panel's fields with its starting text on the roll, replacing the one held. */
void makeSetPitchField (PianoRollEditor& roll, std::unique_ptr<juce::TextEditor>& field, const juce::String& text)
{
    // An editor still held from an earlier opening has to be handed over before the pointer is
    // overwritten on the next line.
    releaseChildAsync (roll, field);
    field = std::make_unique<juce::TextEditor>();
    auto& f = *field;
    f.setFont (makeUiFont (14.0f));
    f.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0f172a));
    f.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    f.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff334155));
    f.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00e5ff));
    f.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x4c00e5ff));
    f.setJustification (juce::Justification::centredLeft);
    // Focus selects the starting text, so the first key typed replaces it.
    f.setSelectAllWhenFocused (true);
    // The false keeps this first text from being reported to listeners as a change.
    f.setText (text, false);
    // The roll becomes the parent but not the owner; the unique_ptr still decides how long the
    // editor lives.
    roll.addAndMakeVisible (f);
}
} // namespace

// Nothing is cached: each call works from the roll's present size and scale, so opening, painting
// and pressing agree as long as they all ask here.
RollSettingsPanels::ButtonPanelLayout RollSettingsPanels::layoutSetPitchPanel() const
{
    const float s = currentUiScaleFactor();
    ButtonPanelLayout l;
    l.panel = juce::Rectangle<float> (kSide * s, kSide * s).withCentre (roll.getLocalBounds().toFloat().getCentre());
    l.close = at (l.panel, s, 298.0f, 14.0f, 26.0f, 26.0f);
    // Must stay in SetPitchButton order. Both rows keep a margin of 20 at each side: 20 + 145 + 10
    // + 145 = 320 and 20 + 146 + 8 + 146 = 320, out of 340.
    l.buttons = { at (l.panel, s, 20.0f, 292.0f, 145.0f, 32.0f),     // Cancel
                  at (l.panel, s, 175.0f, 292.0f, 145.0f, 32.0f),    // Apply
                  at (l.panel, s, 20.0f, 136.0f, 146.0f, 28.0f),     // Note + Cents
                  at (l.panel, s, 174.0f, 136.0f, 146.0f, 28.0f) };  // Frequency
    // Must stay in SetPitchField order. The gaps between the rows hold the captions and the hint
    // that the painter places by its own offsets, so moving a field means moving those too.
    l.fields = { at (l.panel, s, 20.0f, 188.0f, 300.0f, 28.0f),      // target pitch or frequency
                 at (l.panel, s, 20.0f, 254.0f, 80.0f, 24.0f) };     // reference
    return l;
}

// Stores the selection for applySetPitch, works out one pitch to start from, builds the three
// editors and only then marks the panel open. The sets are ordered, so the starting pitch comes
// from the lowest note id and, for points, its lowest index.
void RollPanelCommands::openSetPitchPanel (const std::set<std::pair<int, int>>& points, const std::set<int>& notes)
{
    auto& tools = roll.getNoteToolState();
    auto& setPitchFrequencyField = tools.setPitchFrequencyField;
    auto& setPitchReferenceField = tools.setPitchReferenceField;
    auto& setPitchReferenceHz = tools.setPitchReferenceHz;
    auto& setPitchCurrentPitch = tools.setPitchCurrentPitch;
    roll.settingsPanels->setPitchPoints = points;
    roll.settingsPanels->setPitchNotes = notes;
    // The panel works on its own copy of the reference; the roll's tuning gets it back only when a
    // target is applied.
    setPitchReferenceHz = roll.tuningState.tuneSnapHz;
    roll.settingsPanels->setPitchInputMode = RollSettingsPanels::noteCentsMode;

    double pitch = kDefaultPitch;
    juce::String text = "C5";
    // Points take precedence over notes. If the first point is stale, the defaults stay and the
    // notes are not tried.
    if (! points.empty())
    {
        const auto [id, index] = *points.begin();
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (id); hasPoint (note, index))
        {
            const double value = note->pitchPoints[static_cast<size_t> (index)].value;
            // A point's value is an offset from the note number: note 60 with value 0.4 starts the
            // panel at 60.4.
            pitch = note->noteNumber + value;
            text = formatPitchWithCents (note->noteNumber, value);
        }
    }
    else if (! notes.empty())
    {
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (*notes.begin()); note != nullptr)
        {
            // A note without points has no offset to add, so its bare number and name are used;
            // otherwise its first point stands for the whole note.
            if (note->pitchPoints.empty())
            {
                pitch = note->noteNumber;
                text = noteNameForPitch (note->noteNumber);
            }
            else
            {
                pitch = note->noteNumber + note->pitchPoints.front().value;
                text = formatPitchWithCents (note->noteNumber, note->pitchPoints.front().value);
            }
        }
    }
    // Kept for the painter's current pitch row, which goes on showing the starting pitch while a
    // target is typed.
    setPitchCurrentPitch = pitch;

    makeSetPitchField (roll, roll.settingsPanels->setPitchTargetField, text);
    // The text is rounded to two decimals, so applying it unchanged can differ minutely from the
    // start: 261.63 Hz at 440 reads back as about 60.0003.
    makeSetPitchField (roll, setPitchFrequencyField, juce::String (frequencyOf (pitch, setPitchReferenceHz), 2));
    makeSetPitchField (roll, setPitchReferenceField, juce::String (setPitchReferenceHz, 1));
    // The handler captures the roll and not this object, because RollPanelCommands may be a
    // temporary that is gone before Return is pressed.
    roll.settingsPanels->setPitchTargetField->onReturnKey = [&roll = roll] { RollPanelSteps { roll }.applySetPitch(); };
    setPitchFrequencyField->onReturnKey = [&roll = roll] { RollPanelSteps { roll }.applySetPitch(); };
    // The panel opens in note mode, and both target editors lie on the same rectangle.
    setPitchFrequencyField->setVisible (false);
    const auto l = roll.settingsPanels->layoutSetPitchPanel();
    roll.settingsPanels->setPitchTargetField->setBounds (l.fields[targetField].toNearestInt());
    setPitchFrequencyField->setBounds (l.fields[targetField].toNearestInt());
    setPitchReferenceField->setBounds (l.fields[referenceField].toNearestInt());

    roll.panelFlags.setPitchPanelOpen = true;
    roll.repaint();

    // By the time this runs the roll may be deleted or the panel closed, hence the safe pointer
    // and the flag test. Mode and fields are looked up then, not captured, because the user may
    // have switched modes within the delay.
    juce::Timer::callAfterDelay (kFocusDelayMs, [weak = juce::Component::SafePointer<PianoRollEditor> (&roll)]
    {
        if (weak == nullptr || ! weak->panelFlags.setPitchPanelOpen)
            return;
        const bool noteMode = weak->settingsPanels->setPitchInputMode == RollSettingsPanels::noteCentsMode;
        auto& field = noteMode && weak->settingsPanels->setPitchTargetField != nullptr ? weak->settingsPanels->setPitchTargetField
                                                                                       : weak->getNoteToolState().setPitchFrequencyField;
        // Keyboard focus can be taken only by a component that is on screen.
        if (field != nullptr && field->isShowing())
            field->grabKeyboardFocus();
    });
}

// Reads the reference, then the target, then edits the model as one undoable batch, and closes the
// panel on every path. A target that can't be read changes no notes.
void RollPanelSteps::applySetPitch()
{
    auto& tools = roll.getNoteToolState();
    auto& setPitchFrequencyField = tools.setPitchFrequencyField;
    auto& setPitchReferenceField = tools.setPitchReferenceField;
    auto& setPitchReferenceHz = tools.setPitchReferenceHz;
    // Read before the target, because the frequency conversion depends on it. Blank, non-numeric,
    // zero or negative text keeps the reference held so far.
    if (const double reference = readNumber (setPitchReferenceField); reference > 0.0)
        setPitchReferenceHz = reference;

    // Stays negative when no target could be worked out.
    double target = -1.0;
    if (roll.settingsPanels->setPitchInputMode == RollSettingsPanels::noteCentsMode && roll.settingsPanels->setPitchTargetField != nullptr)
        target = parseNoteName (roll.settingsPanels->setPitchTargetField->getText().trim());
    else if (roll.settingsPanels->setPitchInputMode == RollSettingsPanels::frequencyMode && setPitchFrequencyField != nullptr)
    {
        const double hz = readNumber (setPitchFrequencyField);
        // The inverse of frequencyOf: 880 Hz against 440 gives 69 + 12 = 81. Both values must be
        // positive for the logarithm to be defined.
        if (hz > 0.0 && setPitchReferenceHz > 0.0)
            target = 69.0 + 12.0 * std::log2 (hz / setPitchReferenceHz);
    }

    // This also catches frequencies below pitch 0, about 8.18 Hz at a 440 reference. Leaving here
    // adds no undo snapshot and keeps the roll's tuning reference as it was.
    if (target < 0.0)
    {
        RollPanelCommands { roll }.closeSetPitchPanel();
        return;
    }

    // The snapshot must precede the first change, so that undo returns to the state before it.
    // From here on there is no early return, which keeps beginBatch and endBatch paired.
    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();

    // Only values change, never times or notes, so one copy of the notes serves every point. A point's
    // value counts from the note number: the note's fine offset is a tuning of its own that the
    // target does not take back.
    const auto notes = roll.sequence->getNotes();
    for (const auto& [id, index] : roll.settingsPanels->setPitchPoints)
    {
        const NoteData* note = findIn (notes, id);
        // The time is passed back unchanged and only the value moves: target 60.4 on note 62
        // stores -1.6. Points whose note or index no longer exists are skipped.
        if (hasPoint (note, index))
            roll.sequence->movePitchPoint (id, index, note->pitchPoints[static_cast<size_t> (index)].time, target - note->noteNumber);
    }

    // Inside the same batch, so moved points and whole notes share the one undo snapshot.
    landNotesOnPitch (*roll.sequence, roll.settingsPanels->setPitchNotes, target);

    roll.sequence->endBatch();
    roll.tuningState.tuneSnapHz = setPitchReferenceHz;
    // The edits went to the sequence, so the roll's own notes are refreshed from it.
    roll.syncNotesFromModel();
    // Has to come last, since closing clears the two sets that the steps above read.
    RollPanelCommands { roll }.closeSetPitchPanel();
}

void RollPanelCommands::closeSetPitchPanel()
{
    auto& tools = roll.getNoteToolState();
    // Clearing the flag also stops a focus callback still pending from openSetPitchPanel.
    roll.panelFlags.setPitchPanelOpen = false;
    // Return in a field applies and closes: the fields go on a later turn, not under their own handler.
    releaseChildAsync (roll, roll.settingsPanels->setPitchTargetField);
    releaseChildAsync (roll, tools.setPitchFrequencyField);
    releaseChildAsync (roll, tools.setPitchReferenceField);
    roll.settingsPanels->setPitchPoints.clear();
    roll.settingsPanels->setPitchNotes.clear();
    // Empties the control areas that the painter stored, as the controls are no longer drawn.
    roll.cardBounds->setPitchControlBounds = {};
    roll.repaint();
}

void RollSettingsPanels::pressSetPitchPanel (juce::Point<float> where)
{
    pressButtonPanel (layoutSetPitchPanel(), where, [this] (int button)
    {
        // Apply closes the panel itself, so no close is needed here. The next branch takes Cancel
        // and any index below it.
        if (button == applyButton)
            RollPanelSteps { roll }.applySetPitch();
        else if (button < applyButton)
            RollPanelCommands { roll }.closeSetPitchPanel();
        else
        {
            // Switching converts nothing: each mode's editor keeps its own text.
            setPitchInputMode = button == noteCentsButton ? noteCentsMode : frequencyMode;
            auto& field = setPitchInputMode == noteCentsMode ? roll.settingsPanels->setPitchTargetField : roll.getNoteToolState().setPitchFrequencyField;
            if (field != nullptr)
            {
                // Made visible before the focus test, since a hidden field never counts as
                // showing. The other target editor is hidden by the repaint that follows.
                field->setVisible (true);
                if (field->isShowing())
                    field->grabKeyboardFocus();
            }
            roll.repaint();
        }
    });
}

// Painting also has side effects: it records the control areas, and it positions, shrinks and
// shows or hides the real text editors.
void PianoRollEditor::paintSetPitchPanel (juce::Graphics& g)
{
    auto& tools = getNoteToolState();
    auto& setPitchFrequencyField = tools.setPitchFrequencyField;
    auto& setPitchReferenceField = tools.setPitchReferenceField;
    auto& setPitchReferenceHz = tools.setPitchReferenceHz;
    auto& setPitchCurrentPitch = tools.setPitchCurrentPitch;
    const auto l = settingsPanels->layoutSetPitchPanel();
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::setPitchPanel);
    const auto p = l.panel;
    cardBounds->setPitchControlBounds = { l.close, l.buttons[cancelButton], l.buttons[applyButton], l.buttons[noteCentsButton], l.buttons[frequencyButton] };

    PanelLook::paintVeil (g, getLocalBounds().toFloat(), PanelLook::veilSetPitch);
    PanelLook::paintBody (g, p, { 0xf20e1220, 0xf2060a12, 0xff39465e, 10.0f * s });

    // Sets colour and font on each call, so drawing done in between can't leak into the text.
    const auto text = [&g] (const juce::String& t, juce::Rectangle<float> box, juce::Font font, juce::uint32 colour,
                            juce::Justification j = juce::Justification::centredLeft)
    {
        g.setColour (juce::Colour (colour));
        g.setFont (font);
        g.drawText (t, box, j, false);
    };

    text ("Set Pitch", at (p, s, 20.0f, 16.0f, 270.0f, 22.0f), makeUiFontSemiBold (17.0f), 0xffffffff);
    drawCloseIcon (g, l.close, l.close.contains (mouse));

    // The current pitch and its frequency.
    text ("CURRENT PITCH", at (p, s, 20.0f, 50.0f, 300.0f, 14.0f), makeUiFont (10.0f), 0xff94a3b8);
    const auto box = at (p, s, 20.0f, 66.0f, 300.0f, 44.0f);
    g.setColour (juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (box, 6.0f * s);
    const auto inner = box.reduced (10.0f * s, 2.0f * s);
    // Rounding to the nearest note keeps the shown offset within half a step: 59.6 reads as note
    // 60 with -0.4, not as 59 with +0.6.
    const int rounded = juce::roundToInt (setPitchCurrentPitch);
    text (formatPitchWithCents (rounded, setPitchCurrentPitch - rounded), inner, makeUiFontSemiBold (15.0f), 0xffffffff);
    // Uses the reference the panel holds, not the text being typed into the reference field.
    const double hz = frequencyOf (setPitchCurrentPitch, setPitchReferenceHz);
    text (juce::String (hz, hz >= 1000.0 ? 1 : 2) + " Hz", inner, makeUiFont (12.0f), 0xff64748b, juce::Justification::centredRight);

    // The input mode toggles.
    text ("INPUT MODE", at (p, s, 20.0f, 118.0f, 300.0f, 14.0f), makeUiFont (10.0f), 0xff94a3b8);
    // Relies on noteCentsMode being 0 and frequencyMode being 1, in the same order as their
    // buttons.
    for (int mode = 0; mode < 2; ++mode)
    {
        const auto r = l.buttons[(size_t) (noteCentsButton + mode)];
        const bool chosen = settingsPanels->setPitchInputMode == mode, hovered = r.contains (mouse);
        g.setColour (chosen ? accent.withAlpha (hovered ? 0.28f : 0.18f) : juce::Colour (hovered ? 0xff2a3548 : 0xff1e293b));
        g.fillRoundedRectangle (r, 6.0f * s);
        g.setColour (chosen ? accent : juce::Colour (0xff475569));
        // The half pixel inset keeps the one pixel outline inside the filled shape.
        g.drawRoundedRectangle (r.reduced (0.5f), 6.0f * s, 1.0f);
        text (mode == 0 ? "Note + Cents" : "Frequency", r, makeUiFontSemiBold (11.0f), chosen ? 0xffffffff : 0xff94a3b8,
              juce::Justification::centred);
    }

    const bool noteMode = settingsPanels->setPitchInputMode == RollSettingsPanels::noteCentsMode;
    text (noteMode ? "TARGET PITCH" : "TARGET FREQUENCY", at (p, s, 20.0f, 172.0f, 300.0f, 14.0f), makeUiFont (10.0f), 0xff94a3b8);
    text (noteMode ? "e.g. G#5, C4 +40, Eb3 -20" : "e.g. 440.0, 261.63", at (p, s, 20.0f, 218.0f, 300.0f, 12.0f), makeUiFont (9.0f), 0xff475569);
    text (referencePitchCaption(), at (p, s, 20.0f, 238.0f, 300.0f, 14.0f), makeUiFont (10.0f), 0xff94a3b8);
    text ("Hz", at (p, s, 106.0f, 254.0f, 30.0f, 24.0f), makeUiFont (12.0f), 0xff64748b);

    // Cancel and Apply.
    const auto cancel = l.buttons[cancelButton];
    const bool cancelHovered = cancel.contains (mouse);
    g.setColour (juce::Colour (cancelHovered ? 0xff2a3548 : 0xff1e293b));
    g.fillRoundedRectangle (cancel, 6.0f * s);
    g.setColour (juce::Colour (cancelHovered ? 0xff64748b : 0xff475569));
    g.drawRoundedRectangle (cancel.reduced (0.5f), 6.0f * s, 1.0f);
    text ("Cancel", cancel, makeUiFontSemiBold (12.0f), cancelHovered ? 0xffffffff : 0xff94a3b8, juce::Justification::centred);

    const auto apply = l.buttons[applyButton];
    const bool applyHovered = apply.contains (mouse);
    // Both gradient points have x = 0, so the shade runs straight down. Hovering darkens both ends
    // less: a channel of 200 ends at 154 when hovered and at 143 otherwise.
    g.setGradientFill (juce::ColourGradient (darkened (accent, applyHovered ? 0.0f : 0.05f), 0.0f, apply.getY(),
                                             darkened (accent, applyHovered ? 0.3f : 0.4f), 0.0f, apply.getBottom(), false));
    g.fillRoundedRectangle (apply, 6.0f * s);
    g.setColour (darkened (accent, 0.55f));
    g.drawRoundedRectangle (apply.reduced (0.5f), 6.0f * s, 1.0f);
    text ("Apply", apply, makeUiFontSemiBold (12.0f), 0xffffffff, juce::Justification::centred);

    // The fields sit over the painted rows, shrunk with the panel where the roll is too small for
    // it; only the current mode's target field shows.
    const auto fit = RollMouseHandlers { *this }.panelFit (RollPanel::setPitch).toArea;
    const auto place = [&fit] (juce::Component& field, juce::Rectangle<float> area)
    {
        // The bounds stay in layout coordinates and the transform alone does the shrinking.
        // Setting both at each paint lets the fields follow a resized roll.
        field.setBounds (area.toNearestInt());
        field.setTransform (fit);
    };
    if (settingsPanels->setPitchTargetField != nullptr)
    {
        place (*settingsPanels->setPitchTargetField, l.fields[targetField]);
        settingsPanels->setPitchTargetField->setVisible (noteMode);
    }
    if (setPitchFrequencyField != nullptr)
    {
        place (*setPitchFrequencyField, l.fields[targetField]);
        setPitchFrequencyField->setVisible (! noteMode);
    }
    if (setPitchReferenceField != nullptr)
        place (*setPitchReferenceField, l.fields[referenceField]);
}
