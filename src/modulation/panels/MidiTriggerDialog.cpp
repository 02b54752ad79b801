// The trigger dialog's cue side: construction, the cue model and its edits, the menus and prompts,
// note learning, the click dispatch, keys, wheel, tooltips and the timer.
#include "modulation/panels/MidiTriggerDialog.h"

#include "pianoroll/paint/TriggerDisplay.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"

#include <cmath>

namespace
{
// Size at 100 percent UI scale. The component is sized from these through scaledSize, so at 125
// percent it becomes 750 by 587, the half pixel of 587.5 being cut by integer division.
constexpr int kNominalWidth = 600, kNominalHeight = 470;
// addCue gives a new cue this note plus the number of cues already there, so the first gets 48 and
// the eighth 55.
constexpr int kFirstAddedNote = 48;
constexpr int kColourSlots = (int) triggerCuePalette.size();
// Beats. Menu values are computed from bar lengths while cue positions may be typed or taken from
// a selection, so a tick mark compares within this tolerance instead of testing doubles for
// equality.
constexpr double kMenuTolerance = 0.01;
constexpr int kMonoMode = 0, kPolyMode = 1;   // the processor's triggerPolyMode

const char* const kPitchClasses[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// What a click on a cue row hit. mouseDown finds the control and hands it to dispatchCueClick as a
// plain int, because the header declares the parameter that way and does not know this enum.
enum CueControl { enabledDot, noteButton, startField, endField, loopBackField, syncField, octBox, learnBadge, removeButton, wholeRow };

const char* const kNoteTip = "Which MIDI note fires this trigger.\nClick to pick a note.  Right-click: LEARN - play a key and it assigns itself.\nTIP: ANY KEY fires from every note - right for a single one-shot cue.";
const char* const kOctTip = "Fire from this note in EVERY octave.\nOff, only the exact note fires.";
const char* const kStartTip = "Where this cue starts playing.\nClick to type a bar:beat, or drag its marker in the ruler.";
const char* const kEndTip = "Where this cue stops.\nLoop End follows the pattern's own loop marker.";
const char* const kLoopBackTip = "Where a held loop jumps back to - which need not be the start.\nAuto returns to Start.\nTIP: put it after the attack to loop a sustain without re-striking it.";
const char* const kSyncTip = "Keep this phrase locked to the song's bars.\n\nOff:  every trigger starts the phrase from its top.\nSynced:  the phrase runs with the bar grid and the key GATES it - trigger mid-bar and you drop in mid-phrase, always in time.\n\nTIP: match the sync length to the phrase length (4-bar phrase - 4 bars). Click cycles, right-click lists.";

/** Times the percent, then over a hundred: dividing first loses the last pixel at some percents. */
int scaledSize (int nominal)
{
    return nominal * UserSettings::instance().getUiScalePercent() / 100;
}

// Strict comparison: 12.005 matches 12, while a difference of a full hundredth or more does not.
bool within (double a, double b) { return std::abs (a - b) < kMenuTolerance; }
} // namespace

int triggerDialogWidth() { return scaledSize (kNominalWidth); }
int triggerDialogHeight() { return scaledSize (kNominalHeight); }

juce::String triggerNoteName (int note, bool withOctave)
{
    // In C++ the remainder of a negative number is negative or zero, so twelve is added and the
    // remainder taken again to keep the index inside the table: note -1 gives -1, then 11, which
    // is B.
    return withOctave ? noteNameForPitch (note) : juce::String (kPitchClasses[((note % 12) + 12) % 12]);
}

//==================================================================================================
MidiTriggerDialog::MidiTriggerDialog() : MidiTriggerDialog (std::vector<TriggerCue> {}) {}

MidiTriggerDialog::MidiTriggerDialog (std::vector<TriggerCue> initialCues) : cues (std::move (initialCues))
{
    // The size is read once here; a later change of the UI scale does not resize an open dialog
    // through this class.
    setSize (triggerDialogWidth(), triggerDialogHeight());
    // Escape reaches keyPressed only when the dialog, or a child that passes the key up, has the
    // focus.
    setWantsKeyboardFocus (true);
    tooltipWindow.setLookAndFeel (&tipLook);
    startTimer (kTimerMs);
}

MidiTriggerDialog::~MidiTriggerDialog()
{
    // Teardown starts by stopping the timer, so no tick runs on a half-destroyed dialog. The
    // tooltip window then lets go of tipLook before the members are destroyed.
    stopTimer();
    tooltipWindow.setLookAndFeel (nullptr);
    curveEditor.reset();
    // The prompt window is owned by its modal state, not by the dialog, so it has to be ended
    // here. Result 0 makes its callback ignore the typed text, and the callback's SafePointer is
    // null by the time the dialog is gone.
    if (auto* prompt = openPromptWindow.getComponent())
        prompt->exitModalState (0);
}

float MidiTriggerDialog::scale() const { return currentUiScaleFactor(); }

// The common end of an edit: the owner is told first, then the dialog repaints. Code that changes
// just the view, such as scrolling or hovering, calls repaint directly, so the cues are not handed
// over again for it.
void MidiTriggerDialog::changed()
{
    if (onChange)
        onChange();
    repaint();
}

// Passing -1 stops learning here and disarms the processor with the same value. The two must move
// together, because tick takes a negative armed index on the processor, while learningCue is still
// set here, as a finished learn. It neither notifies the owner nor repaints; that is left to the
// caller.
void MidiTriggerDialog::setLearningCue (int cue)
{
    learningCue = cue;
    if (processor != nullptr)
        processor->triggerLearn.armTriggerLearn (cue);
}

double MidiTriggerDialog::barLengthBeats() const
{
    if (processor == nullptr)
        return 4.0;
    const auto sig = processor->getTimeSignature();
    // Positions are in quarter notes, hence the factor 4: 6/8 gives 6 * 4 / 8 = 3 and 4/4 gives 4.
    // A zero denominator falls back to 4 instead of dividing by zero.
    return sig.denominator > 0 ? sig.numerator * 4.0 / sig.denominator : 4.0;
}

double MidiTriggerDialog::beatLengthBeats() const
{
    if (processor == nullptr)
        return 1.0;
    const auto sig = processor->getTimeSignature();
    // The denominator alone sets the beat: 0.5 quarter notes in 6/8, 1 in 4/4.
    return sig.denominator > 0 ? 4.0 / sig.denominator : 1.0;
}

juce::String MidiTriggerDialog::formatBarBeat (double beats) const
{
    const double bar = barLengthBeats();
    // floor rather than truncation keeps the beat part from going negative for positions before
    // zero. In 6/8, where a bar is 3 and a beat 0.5, position 3.5 is bar index 1 with 0.5 left
    // over, which is 0.5 / 0.5 + 1 = 2, shown as "2:2.0".
    const double bars = std::floor (beats / bar);
    const double beat = (beats - bars * bar) / beatLengthBeats() + 1.0;
    return juce::String ((long long) bars + 1) + ":" + juce::String (beat, 1);
}

//==================================================================================================
bool MidiTriggerDialog::addCue()
{
    // The count is taken before the cue is appended, so it serves as the new cue's index and also
    // seeds its note, colour and name.
    const int count = (int) cues.size();
    if (count >= kMaxCues)
        return false;

    TriggerCue cue;
    cue.note = kFirstAddedNote + count;
    cue.startBeat = 0.0;
    cue.endBeat = TriggerCueTiming::kAutomaticEnd;
    cue.allOctaves = false;
    cue.anyKey = false;
    cue.enabled = true;
    // Wraps round the palette, so the index stays valid when there are more cues than colours.
    cue.colorIndex = count % kColourSlots;
    cue.loopDur = TriggerCueTiming::kNoLoop;
    cue.loopBack = TriggerCueTiming::kNoLoop;
    cue.sync = 0;
    cue.name = "Trigger " + juce::String (count + 1);

    if (rangeForNewCue)
    {
        const auto [start, end] = rangeForNewCue();
        // The callback's (-1, -1) fails this test, as does an empty or reversed range, and the cue
        // then keeps the defaults set above. A range from 4 to 12 is accepted and gives a loop
        // length of 8.
        if (start >= 0.0 && end > start)
        {
            cue.startBeat = start;
            cue.endBeat = end;
            cue.loopDur = end - start;
        }
    }

    cues.push_back (cue);
    selectedCue = count;
    changed();
    return true;
}

// Removing a cue shifts the later ones down by one, so the learning cue, the selection and the
// routes, which refer to cues by index, are corrected here before the owner is told. Deleting cue
// 1 while cue 2 is learning leaves the learn on index 1, still the same cue.
void MidiTriggerDialog::deleteCue (int index)
{
    if (index < 0 || index >= (int) cues.size())
        return;

    cues.erase (cues.begin() + index);
    if (learningCue == index)
        setLearningCue (-1);
    else if (learningCue > index)
        setLearningCue (learningCue - 1);

    if (selectedCue == index)
        selectedCue = -1;
    else if (selectedCue > index)
        --selectedCue;

    // Routes bound to a cue follow it; a route bound to the deleted cue would otherwise wake up on
    // whichever cue moved into its place, so it becomes global.
    for (auto& route : routes())
    {
        if (route.bind != TriggerModRoute::bindCue)
            continue;
        if (route.boundCue == index)
        {
            route.bind = TriggerModRoute::bindGlobal;
            route.boundCue = -1;
        }
        else if (route.boundCue > index)
        {
            --route.boundCue;
        }
    }
    changed();
}

//==================================================================================================
juce::PopupMenu MidiTriggerDialog::buildNoteMenu (int index) const
{
    juce::PopupMenu menu;
    if (index < 0 || index >= (int) cues.size())
        return menu;

    const auto& cue = cues[(size_t) index];
    // The learn entry reads differently while this cue is the one learning, but keeps the id 300,
    // since applyNoteMenuResult treats it as a toggle.
    if (learningCue == index)
        menu.addItem (300, "Stop Learning", true, true);
    else
        menu.addItem (300, "LEARN (play a key)");
    menu.addSeparator();
    menu.addItem (200, "ALL KEYS (any note)", true, cue.anyKey);
    menu.addSeparator();

    // Each submenu is titled with the octave its notes are named in, as the roll's key column names them.
    for (int k = 0; k <= 8; ++k)
    {
        juce::PopupMenu octave;
        // Submenus start at note 24 and the last one begins at 120, where the 127 limit cuts it to
        // eight notes. Note 60 falls in the submenu with k = 3, titled "Octave 5".
        const int first = 24 + 12 * k;
        for (int n = first; n < first + 12 && n <= 127; ++n)
            octave.addItem (n + 1, noteNameForPitch (n), true, ! cue.anyKey && cue.note == n);
        menu.addSubMenu ("Octave " + juce::String (first / 12), octave);
    }
    return menu;
}

void MidiTriggerDialog::applyNoteMenuResult (int index, int itemId)
{
    // The index is checked again because the menu is asynchronous and the list may have become
    // shorter while it was open.
    if (index < 0 || index >= (int) cues.size() || itemId <= 0)
        return;

    auto& cue = cues[(size_t) index];
    if (itemId == 300)
    {
        setLearningCue (learningCue == index ? -1 : index);
    }
    else if (itemId == 200)
    {
        cue.anyKey = true;
        cue.allOctaves = true;
        // Choosing any key or a particular note ends a running learn, even one for another cue, so
        // the next key played does not overwrite the choice just made.
        setLearningCue (-1);
    }
    else if (itemId >= 1 && itemId <= 128)
    {
        cue.anyKey = false;
        // Undoes the plus one of buildNoteMenu: item 61 is note 60.
        cue.note = itemId - 1;
        setLearningCue (-1);
    }
    else
    {
        return;
    }
    changed();
}

juce::PopupMenu MidiTriggerDialog::buildEndMenu (int index) const
{
    juce::PopupMenu menu;
    if (index < 0 || index >= (int) cues.size())
        return menu;

    const auto& cue = cues[(size_t) index];
    const double bar = barLengthBeats();
    menu.addItem (100, "Loop End (global)", true, cue.endBeat < 0.0);
    menu.addSeparator();
    static const int bars[] = { 1, 2, 4, 8, 16 };
    static const char* const labels[] = { "+1 Bar", "+2 Bars", "+4 Bars", "+8 Bars", "+16 Bars" };
    for (int i = 0; i < 5; ++i)
    {
        // End choices are measured from the cue's start, not from the song's beginning. With a
        // start of 4 in 4/4, "+2 Bars" stands for 4 + 4 * 2 = 12 and is ticked when the end is
        // within the tolerance of 12.
        const double value = cue.startBeat + bar * bars[i];
        menu.addItem (i + 1, labels[i], true, cue.endBeat > 0.0 && within (cue.endBeat, value));
    }
    menu.addSeparator();
    menu.addItem (200, "Custom (beat)...");
    return menu;
}

void MidiTriggerDialog::applyEndMenuResult (int index, int itemId)
{
    if (index < 0 || index >= (int) cues.size())
        return;

    auto& cue = cues[(size_t) index];
    // Must match the table in buildEndMenu entry for entry, because the item id is the table
    // position plus one.
    static const int bars[] = { 1, 2, 4, 8, 16 };
    if (itemId == 100)
    {
        cue.endBeat = TriggerCueTiming::kAutomaticEnd;
        cue.loopDur = TriggerCueTiming::kNoLoop;
    }
    else if (itemId >= 1 && itemId <= 5)
    {
        cue.endBeat = cue.startBeat + barLengthBeats() * bars[itemId - 1];
        // An explicit end also sets the loop length: from start 4, item 2 in 4/4 gives end 12 and
        // length 8. The automatic end above clears the length along with it.
        cue.loopDur = cue.endBeat - cue.startBeat;
    }
    else if (itemId == 200)
    {
        openPrompt (Prompt::end, index);
        // Nothing has been edited yet. The prompt reports the change itself through
        // applyPromptText when OK is pressed, so changed is skipped here.
        return;
    }
    else
    {
        return;
    }
    changed();
}

double MidiTriggerDialog::loopBackPhraseEnd (int index) const
{
    // The index is not checked here, so the caller must pass a valid one. An end past the start is
    // used as it stands; otherwise the phrase end is worked out from the notes.
    const auto& cue = cues[(size_t) index];
    if (cue.endBeat > cue.startBeat)
        return cue.endBeat;

    // The global end: the bars that cover every note running past the cue's start.
    const double bar = barLengthBeats();
    // Starting one bar past the cue keeps the phrase from having no length when there are no
    // notes, or none beyond the start.
    double reach = cue.startBeat + bar;
    if (processor != nullptr)
        for (const auto& note : processor->getNoteSequence().getNotes())
        {
            const double end = note.startBeat + note.lengthBeats;
            if (end > cue.startBeat && end > reach)
                reach = end;
        }
    // Rounds up to whole bars counted from the cue's start. In 4/4 with a start of 4 and the last
    // note ending at 13, the reach is 9 beats, so 3 bars, and the phrase ends at 4 + 12 = 16.
    return cue.startBeat + std::ceil ((reach - cue.startBeat) / bar) * bar;
}

// The entries come in two groups: positions counted back from phraseEnd and positions counted
// forward from the cue's start. The caller must hand the same phraseEnd to
// applyLoopBackMenuResult, or the chosen entry would set a different beat from the one ticked or
// greyed here.
juce::PopupMenu MidiTriggerDialog::buildLoopBackMenu (int index, double phraseEnd) const
{
    juce::PopupMenu menu;
    if (index < 0 || index >= (int) cues.size())
        return menu;

    const auto& cue = cues[(size_t) index];
    const double bar = barLengthBeats();
    menu.addItem (100, "Auto (start)", true, cue.loopBack < 0.0);
    menu.addSeparator();

    if (cue.startBeat < phraseEnd)
    {
        const double values[] = { phraseEnd - beatLengthBeats(), phraseEnd - bar, phraseEnd - 2.0 * bar };
        static const char* const labels[] = { "1 Beat from End", "1 Bar from End", "2 Bars from End" };
        for (int i = 0; i < 3; ++i)
        {
            // A jump target must lie past the start; others are shown greyed out. In 4/4 with
            // start 4 and end 8 the candidates are 7, 4 and 0, so just "1 Beat from End" can be
            // chosen.
            const bool valid = values[i] > cue.startBeat;
            menu.addItem (50 + i, labels[i], valid, cue.loopBack >= 0.0 && valid && within (cue.loopBack, values[i]));
        }
        menu.addSeparator();
    }

    static const int bars[] = { 1, 2, 4, 8 };
    // Bars are numbered within the phrase, whose first bar is 1. "Bar 3" is therefore two bars on
    // from the start: 12 for a start of 4 in 4/4.
    static const char* const labels[] = { "Bar 2", "Bar 3", "Bar 5", "Bar 9" };
    for (int i = 0; i < 4; ++i)
    {
        const double value = cue.startBeat + bar * bars[i];
        menu.addItem (i + 1, labels[i], true, cue.loopBack >= 0.0 && within (cue.loopBack, value));
    }
    menu.addSeparator();
    menu.addItem (200, "Custom (beat)...");
    return menu;
}

void MidiTriggerDialog::applyLoopBackMenuResult (int index, int itemId, double phraseEnd)
{
    if (index < 0 || index >= (int) cues.size())
        return;

    auto& cue = cues[(size_t) index];
    const double bar = barLengthBeats();
    static const int bars[] = { 1, 2, 4, 8 };
    if (itemId == 100)
    {
        cue.loopBack = TriggerCueTiming::kNoLoop;
    }
    else if (itemId >= 50 && itemId <= 52)
    {
        // Same order as the three "from End" entries of buildLoopBackMenu, whose ids start at 50.
        const double back[] = { beatLengthBeats(), bar, 2.0 * bar };
        const double value = phraseEnd - back[itemId - 50];
        // Repeats the menu's own condition, since the start or the time signature can differ by
        // the time the result arrives. The cue is then left alone and the owner is not told.
        if (value <= cue.startBeat)
            return;
        cue.loopBack = value;
    }
    else if (itemId >= 1 && itemId <= 4)
    {
        cue.loopBack = cue.startBeat + bar * bars[itemId - 1];
    }
    else if (itemId == 200)
    {
        openPrompt (Prompt::loopBack, index);
        return;
    }
    else
    {
        return;
    }
    changed();
}

juce::PopupMenu MidiTriggerDialog::buildSyncMenu (int index) const
{
    juce::PopupMenu menu;
    if (index < 0 || index >= (int) cues.size())
        return menu;

    // The position in this list is the value stored in sync, so it must keep kSyncChoices entries
    // in this order. Ids start at 400 to keep "Off", value 0, apart from the 0 of a dismissed
    // menu.
    static const char* const labels[] = { "Off", "2 beats", "1 bar", "2 bars", "4 bars", "8 bars", "16 bars", "32 bars" };
    for (int k = 0; k < kSyncChoices; ++k)
        menu.addItem (400 + k, labels[k], true, cues[(size_t) index].sync == k);
    return menu;
}

void MidiTriggerDialog::applySyncMenuResult (int index, int itemId)
{
    if (index < 0 || index >= (int) cues.size() || itemId < 400 || itemId >= 400 + kSyncChoices)
        return;
    cues[(size_t) index].sync = itemId - 400;
    changed();
}

//==================================================================================================
void MidiTriggerDialog::openPrompt (Prompt kind, int index)
{
    if (index < 0 || index >= (int) cues.size())
        return;

    const auto& cue = cues[(size_t) index];
    juce::String title, message, field = "beat", initial;
    switch (kind)
    {
        case Prompt::start:
            title = "Set Start Beat";
            message = "Enter the beat position for this trigger:";
            initial = juce::String (cue.startBeat, 2);
            break;
        case Prompt::end:
            title = "Set End Beat";
            message = "Enter the end beat position:";
            // A cue without an explicit end has no usable number to show, so a starting text is
            // offered instead.
            initial = cue.endBeat > 0.0 ? juce::String (cue.endBeat, 2) : juce::String ("16");
            break;
        case Prompt::loopBack:
            title = "Set Loop Back Beat";
            message = "Enter the beat position to loop back to:";
            initial = juce::String (cue.loopBack >= 0.0 ? cue.loopBack : cue.startBeat + barLengthBeats(), 2);
            break;
        case Prompt::rename:
            title = "Rename Trigger";
            message = "Enter a name for this trigger:";
            field = "name";
            initial = cue.name.isNotEmpty() ? cue.name : "Trigger " + juce::String (index + 1);
            break;
    }

    // One prompt at a time: an earlier one is closed with result 0, which drops whatever was typed
    // in it.
    if (auto* previous = openPromptWindow.getComponent())
        previous->exitModalState (0);

    // Asynchronous: a plug-in inside a host has no modal loop to wait in.
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor (field, initial);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    openPromptWindow = window;
    juce::Component::SafePointer<MidiTriggerDialog> safe (this);
    // The modal state deletes the window after the callback has run, so the callback can still
    // read the text editor through the raw window pointer. The dialog may go away earlier, which
    // is why it is reached through a SafePointer.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, window, kind, index, field] (int result)
                             {
                                 if (result == 1 && safe != nullptr)
                                     safe->applyPromptText (kind, index, window->getTextEditorContents (field));
                             }),
                             true);
}

// Each rejected value returns before changed, so the cue stays as it was and the owner hears
// nothing. The index is checked first because cues may have been deleted while the prompt was
// open.
void MidiTriggerDialog::applyPromptText (Prompt kind, int index, const juce::String& text)
{
    if (index < 0 || index >= (int) cues.size())
        return;

    auto& cue = cues[(size_t) index];
    const double value = text.trim().getDoubleValue();   // the leading number, 0 for none
    switch (kind)
    {
        case Prompt::start:
            if (value < 0.0)
                return;
            cue.startBeat = value;
            break;
        case Prompt::end:
            // The end has to lie past the start, which keeps the loop length below positive. Text
            // without a number reads as 0 and is dropped here too for a cue starting at 0 or
            // later.
            if (value <= cue.startBeat)
                return;
            cue.endBeat = value;
            cue.loopDur = value - cue.startBeat;
            break;
        case Prompt::loopBack:
            // A target equal to the start is refused as well; returning to the start is what Auto
            // in the loop back menu is for.
            if (value <= cue.startBeat)
                return;
            cue.loopBack = value;
            break;
        case Prompt::rename:
            if (text.trim().isEmpty())
                return;
            cue.name = text.trim();
            break;
    }
    changed();
}

//==================================================================================================
void MidiTriggerDialog::showMenuAt (juce::PopupMenu menu, std::function<void (int)> result)
{
    juce::Component::SafePointer<MidiTriggerDialog> safe (this);
    const auto at = juce::Desktop::getMousePosition();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }),
                        [safe, result = std::move (result)] (int id)
                        {
                            if (safe != nullptr && id != 0)
                                result (id);
                        });
}

// The first match wins, so the order matters. The close button is tested before the title strip,
// where any other press starts a window drag, and the switches and the matrix are tested before
// the cue rows.
void MidiTriggerDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;
    const float s = scale();

    if (areas.close.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    // The strip is the top 38 pixels at scale 1, or 47.5 at 1.25. It is computed here and not
    // taken from the recorded areas.
    if (p.y < 38.0f * s)
    {
        titleDrag = true;
        dragger.startDraggingComponent (this, event);
        return;
    }
    if (areas.loopSwitch.contains (p))
    {
        loopWhileHeld = ! loopWhileHeld;
        changed();
        return;
    }
    if (processor != nullptr && areas.polySwitch.contains (p))
    {
        // The left half of the switch picks mono and the right half poly, so clicking the half
        // already active sets the same mode again.
        const bool poly = p.x > areas.polySwitch.getX() + areas.polySwitch.getWidth() * 0.5f;
        processor->triggerPolyMode.exchange (poly ? kPolyMode : kMonoMode);
        changed();
        return;
    }
    if (areas.matrixHeader.contains (p))
    {
        if (processor != nullptr)
            processor->modMatrixExpanded = ! processor->modMatrixExpanded;
        repaint();
        return;
    }
    if (isModMatrixExpanded() && dispatchRouteClick (event))
        return;
    if (areas.addTrigger.contains (p) && (int) cues.size() < kMaxCues)
    {
        addCue();
        return;
    }

    // The areas date from the last paint and the cues may have changed since, so the loop stops at
    // the shorter of the two.
    const int count = std::min ((int) cues.size(), (int) areas.cues.size());
    for (int i = 0; i < count; ++i)
    {
        const auto& a = areas.cues[(size_t) i];
        // Each rectangle is paired by position with the entry in kinds below, so both lists must
        // be changed together. The second number grows the small targets by a few pixels. The
        // whole row comes last, because it would otherwise take the clicks meant for controls
        // inside it.
        const std::pair<juce::Rectangle<float>, float> tests[] = { { a.enabled, 4.0f }, { a.note, 0.0f }, { a.start, 0.0f },
                                                                   { a.end, 0.0f }, { a.loopBack, 0.0f }, { a.sync, 0.0f },
                                                                   { a.oct, 4.0f }, { a.badge, 0.0f }, { a.remove, 4.0f },
                                                                   { a.row, 3.0f } };
        const CueControl kinds[] = { enabledDot, noteButton, startField, endField, loopBackField, syncField,
                                     octBox, learnBadge, removeButton, wholeRow };
        for (int k = 0; k < 10; ++k)
        {
            // A control that is not shown has an empty area, which must stay out of reach when grown.
            const auto& [area, grow] = tests[k];
            if (! area.isEmpty() && area.expanded (grow).contains (p))
            {
                dispatchCueClick (i, kinds[k], event);
                return;
            }
        }
    }
}

void MidiTriggerDialog::dispatchCueClick (int index, int control, const juce::MouseEvent& event)
{
    auto& cue = cues[(size_t) index];
    const bool right = event.mods.isRightButtonDown();
    switch (control)
    {
        case enabledDot:
            cue.enabled = ! cue.enabled;
            changed();
            break;
        case noteButton:
            if (right)
            {
                setLearningCue (learningCue == index ? -1 : index);
                changed();
                break;
            }
            // A left click on the note opens the same menu as the badge; the right click above is
            // a shortcut that starts or stops learning without it.
            [[fallthrough]];
        case learnBadge:
            showMenuAt (buildNoteMenu (index), [this, index] (int id) { applyNoteMenuResult (index, id); });
            break;
        case octBox:
            cue.allOctaves = ! cue.allOctaves;
            changed();
            break;
        case startField:
            openPrompt (Prompt::start, index);
            break;
        case endField:
            showMenuAt (buildEndMenu (index), [this, index] (int id) { applyEndMenuResult (index, id); });
            break;
        case loopBackField:
        {
            // Worked out once and captured by the result function, so a choice is applied to the
            // phrase end the menu was built with, even if notes change while it is open.
            const double phraseEnd = loopBackPhraseEnd (index);
            showMenuAt (buildLoopBackMenu (index, phraseEnd),
                        [this, index, phraseEnd] (int id) { applyLoopBackMenuResult (index, id, phraseEnd); });
            break;
        }
        case syncField:
            if (right)
            {
                showMenuAt (buildSyncMenu (index), [this, index] (int id) { applySyncMenuResult (index, id); });
            }
            else
            {
                // Steps through the choices and wraps from 7 back to 0, which is "Off".
                cue.sync = (cue.sync + 1) % kSyncChoices;
                changed();
            }
            break;
        case removeButton:
            // Erasing the element invalidates the cue reference taken at the top, so it must not
            // be used after this call.
            deleteCue (index);
            break;
        case wholeRow:
            // Clicking the selected row again clears the selection.
            selectedCue = selectedCue == index ? -1 : index;
            changed();
            break;
        default:
            break;
    }
}

void MidiTriggerDialog::mouseDoubleClick (const juce::MouseEvent& event)
{
    // By the time a double click arrives, mouseDown has run for both clicks, so a row's selection
    // has been toggled twice and is back where it was. A name opens the rename prompt; anywhere
    // else a remaining selection is cleared.
    for (size_t i = 0; i < areas.cues.size() && i < cues.size(); ++i)
        if (areas.cues[i].name.contains (event.position))
        {
            openPrompt (Prompt::rename, (int) i);
            return;
        }

    if (selectedCue >= 0)
    {
        selectedCue = -1;
        changed();
    }
}

void MidiTriggerDialog::mouseDrag (const juce::MouseEvent& event)
{
    if (titleDrag)
    {
        dragger.dragComponent (this, event, nullptr);
        return;
    }
    // The route being dragged can disappear or be scrolled out of view during the drag, so its
    // index is checked against both the painted areas and the routes, and an empty anchor area is
    // skipped.
    if (anchorDragRoute >= 0 && anchorDragRoute < (int) areas.routes.size() && anchorDragRoute < (int) routes().size()
        && ! areas.routes[(size_t) anchorDragRoute].anchor.isEmpty())
    {
        setRouteAnchorFromX (anchorDragRoute, event.position.x, event.mods.isShiftDown());
        changed();
    }
}

void MidiTriggerDialog::mouseUp (const juce::MouseEvent& event)
{
    // Ends either kind of drag, so a later mouseDrag does nothing until another press starts one.
    titleDrag = false;
    anchorDragRoute = -1;
    mouse = event.position;
    updateHoverCursor();
}

void MidiTriggerDialog::mouseMove (const juce::MouseEvent& event)
{
    mouse = event.position;
    updateHoverCursor();
    repaint();
}

void MidiTriggerDialog::mouseExit (const juce::MouseEvent&)
{
    // A point outside the component, so that nothing is hit by the hover position once the pointer
    // has left.
    mouse = { -1.0f, -1.0f };
    repaint();
}

void MidiTriggerDialog::updateHoverCursor()
{
    bool hand = areas.close.contains (mouse) || areas.loopSwitch.contains (mouse) || areas.polySwitch.contains (mouse)
                || areas.addTrigger.contains (mouse);
    for (const auto& a : areas.cues)
        hand = hand || a.row.contains (mouse);
    setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void MidiTriggerDialog::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const float s = scale();
    if (areas.list.contains (event.position))
    {
        // The upper bound is applied by the next paint.
        cueScroll = std::max (0.0f, cueScroll - wheel.deltaY * 80.0f * s);
        repaint();
        return;
    }
    // Route rows are 34 pixels high in a 130 pixel view at scale 1. Three routes take 102 and do
    // not scroll; four take 136 and scroll by at most 6.
    const float content = 34.0f * s * (float) routes().size();
    if (isModMatrixExpanded() && event.position.y > areas.matrixHeader.getBottom() && content > 130.0f * s)
    {
        routeScroll = juce::jlimit (0.0f, content - 130.0f * s, routeScroll - wheel.deltaY * 60.0f * s);
        repaint();
    }
}

bool MidiTriggerDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape with Shift, Ctrl or Alt is left unhandled, as are other keys, so a parent can still
    // act on them.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

juce::String MidiTriggerDialog::getTooltip()
{
    // Asks for the pointer position now instead of using the one stored by mouseMove. The helpers
    // below take a pointer to a rectangle member and test that rectangle in every recorded row.
    const auto p = getMouseXYRelative().toFloat();
    const auto inAny = [&] (auto member) -> bool
    {
        for (const auto& a : areas.cues)
            if ((a.*member).contains (p))
                return true;
        return false;
    };
    const auto inRoute = [&] (auto member) -> bool
    {
        for (const auto& a : areas.routes)
            if ((a.*member).contains (p))
                return true;
        return false;
    };

    if (inAny (&CueAreas::note)) return kNoteTip;
    if (inAny (&CueAreas::oct)) return kOctTip;
    if (inAny (&CueAreas::start)) return kStartTip;
    if (inAny (&CueAreas::end)) return kEndTip;
    if (inAny (&CueAreas::loopBack)) return kLoopBackTip;
    if (inAny (&CueAreas::sync)) return kSyncTip;
    if (inAny (&CueAreas::enabled)) return "Mute or unmute this trigger.";
    if (inAny (&CueAreas::badge)) return "Listen for the next note you play and assign it.";
    if (inAny (&CueAreas::remove)) return "Delete this trigger.";
    if (areas.loopSwitch.contains (p)) return "Hold the key and the cue repeats until you release it.";
    if (areas.polySwitch.contains (p)) return "MONO: one cue at a time - a new one replaces it.\nPOLY: cues overlap, each with its own playhead.";
    if (areas.addTrigger.contains (p)) return "Add a trigger.\nTIP: it takes its range from the red ruler selection if there is one, otherwise from the selected notes.";
    if (inRoute (&RouteAreas::source)) return "What drives this route.\nVelocity is the trigger key's strike; MPE and controllers are streams you move while the phrase plays.\nTIP: Learn listens for the next control you touch.";
    if (inRoute (&RouteAreas::target)) return "What the source moves - pitch, pressure, slide, a CC, or velocity - across every voice the route covers.";
    if (inRoute (&RouteAreas::curve)) return "The transfer curve from input to output.\nClick to shape it.\nThe green dot rides the LIVE input, so you can see exactly where you are on the curve while playing.";
    if (inRoute (&RouteAreas::mode)) return "Ovr REPLACES what the notes drew with the incoming value.\nAdd BENDS around the drawn value from the anchor point, so the sketch stays and your hand leans on it.";
    if (inRoute (&RouteAreas::anchor)) return "Add mode's rest point.\nLowest: input only ever pushes up.\nHighest: input only ever pulls down.\nMiddle: bends both ways around the sketch.";
    if (inRoute (&RouteAreas::remove)) return "Remove this route.";
    if (areas.addRoute.contains (p)) return "Add a modulation route.\nA source you play drives a playback parameter through a shapeable curve, live, while phrases run.";
    if (areas.matrixHeader.contains (p)) return "Live modulation while triggering.\nRoute wheels, pressure, slide or the trigger key's velocity onto pitch, pressure, slide or any CC - on top of what the sketch already plays.";
    return {};
}

int MidiTriggerDialog::tipControlUnderPointer() const
{
    const auto p = getMouseXYRelative().toFloat();

    for (size_t i = 0; i < areas.cues.size(); ++i)
        if (areas.cues[i].row.contains (p))
            return static_cast<int> (i);

    for (size_t i = 0; i < areas.routes.size(); ++i)
    {
        const auto& r = areas.routes[i];

        // Route ids follow the cue ids so the two cannot collide: with three painted cues, the
        // second route returns 3 + 1 = 4. Routes have no recorded row rectangle, so their parts
        // are tested one by one, and the gaps between them count as no control.
        for (const auto& part : { r.source, r.target, r.curve, r.mode, r.anchor, r.remove })
            if (part.contains (p))
                return static_cast<int> (areas.cues.size() + i);
    }

    return -1;
}

//==================================================================================================
void MidiTriggerDialog::tick()
{
    if (processor == nullptr)
        return;

    // The processor clears its armed index when the learn is over. The acquire load keeps the
    // reads of its cue list below from being moved ahead of this check.
    if (learningCue >= 0 && processor->triggerLearn.armedLearnCue.load (std::memory_order_acquire) < 0)
    {
        // The processor committed the played key into its own list.
        lastLearnedCue = learningCue;
        // Set directly rather than through setLearningCue, as the processor is already disarmed.
        learningCue = -1;
        const auto& live = processor->getTriggerCues();
        if (lastLearnedCue < (int) cues.size() && lastLearnedCue < (int) live.size())
        {
            // The learned key must reach the working copy before onChange, because the owner
            // copies that list back into the processor and the old note would replace the new one.
            // Just these two fields are taken, which leaves other edits in the dialog untouched.
            cues[(size_t) lastLearnedCue].note = live[(size_t) lastLearnedCue].note;
            cues[(size_t) lastLearnedCue].anyKey = live[(size_t) lastLearnedCue].anyKey;
        }
        if (onChange)
            onChange();
    }

    takeLearnedRouteSource();
    repaint();   // every tick: sounding cues, live values and the pulsing learn badge
}
