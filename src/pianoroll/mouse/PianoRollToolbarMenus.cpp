// Mouse handling: the two menus of the toolbar row, snapping and grid. Each is built afresh from the
// roll's state by one function and answered by one dispatch on its item ids, so the menu a test
// walks is the one the user sees.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "dialogs/PitchDivisionDialog.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <cmath>
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// Ids start at 1 because a JUCE popup menu reports 0 when it is dismissed.
enum SnappingMenuAction { snapTime = 1, snapPitch = 2, snapTuningPanel = 3 };

// Several ids are the start of a range and get an index added, so no other id may fall inside
// 40..43, 61..66 or 701..712. The pitch ids must also stay consecutive and in the order of
// kPitchDivisions.
enum GridMenuAction
{
    gridQuad = 1,
    gridTriplet = 2,
    gridComputerKeyboard = 14,
    gridUnghostAll = 19,
    gridMpeDefaults = 21,
    gridTogglePoints = 23,
    gridTunePoints = 24,
    gridGroove = 27,
    gridDeleteGhosts = 28,
    gridPitch12 = 40,
    gridPitch19 = 41,
    gridPitch24 = 42,
    gridPitch31 = 43,
    gridPitchCustom = 49,
    gridAdaptive = 60,
    gridFirstDivision = 61,      // 61..66: bar, beat, 1/8, 1/16, 1/32, 1/64
    gridFollowHostMeter = 700,
    gridFirstMeter = 701         // 701..712: the fixed meters below
};

constexpr int kSnappingMenuWidth = 180;
constexpr int kGridMenuWidth = 150;

constexpr int kNumDivisions = 6;
// The index into this table is the value kept in gridDivision, and from index 2 on the names can
// take the triplet mark.
const char* const kDivisionNames[kNumDivisions] = { "Bar", "Beat", "1/8", "1/16", "1/32", "1/64" };

struct Meter
{
    int numerator, denominator;
};
// A meter's place in the table decides its menu id: { 6, 8 } at index 8 is 709.
constexpr Meter kMeters[] = { { 4, 4 }, { 3, 4 }, { 2, 4 }, { 5, 4 }, { 6, 4 }, { 7, 4 },
                              { 3, 8 }, { 5, 8 }, { 6, 8 }, { 7, 8 }, { 9, 8 }, { 12, 8 } };
// Counted from the table, so the menu and the range test in handleGridMenuResult grow together
// when a meter is added.
constexpr int kNumMeters = (int) (sizeof (kMeters) / sizeof (kMeters[0]));

// Runs in step with kPitchDivisionNames and the ids from gridPitch12 to gridPitch31; all three
// need the same order and length.
constexpr int kPitchDivisions[] = { 12, 19, 24, 31 };
const char* const kPitchDivisionNames[] = { "12-TET (Standard)", "19-EDO", "24-EDO (Quarter-tone)", "31-EDO" };

juce::String onOff (const char* name, bool on) { return juce::String (name) + (on ? "  (On)" : "  (Off)"); }
// Gathers the ids up front, so the edits that follow walk their own list and not the notes they
// are changing.
std::vector<int> ghostedNoteIds (const std::vector<NoteData>& notes)
{
    std::vector<int> ids;
    for (const auto& note : notes)
        if (note.ghosted)
            ids.push_back (note.id);
    return ids;
}
constexpr int kMeterStatusMs = 4000;

/** The custom pitch division dialog's answer: a division of 2..128 becomes the grid's while the roll
    exists (a change may ask whether to conform the notes). */
struct CustomEdoResult
{
    // Turns null when the roll is deleted, so an answer that comes after that is ignored.
    juce::Component::SafePointer<PianoRollEditor> roll;

    void operator() (int divisions) const
    {
        if (roll != nullptr)
            RollNoteEditSteps { *roll }.choosePitchDivision (divisions);   // refuses anything outside 2..128
    }
};

} // namespace

// Returns at once; onResult runs later, when the user picks an item. It is not called when the
// menu is dismissed or the roll has gone in the meantime, so callers need not handle either case.
void PianoRollEditor::showRollMenu (juce::PopupMenu menu, juce::Point<int> at, int minimumWidth,
                                    std::function<void (int)> onResult)
{
    // The point comes in roll coordinates, while the menu wants a screen area; a 1 x 1 rectangle
    // makes it open at that very point.
    const auto screen = localPointToGlobal (at);
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea ({ screen.x, screen.y, 1, 1 })
                            .withMinimumWidth (minimumWidth),
                        [safe, onResult = std::move (onResult)] (int result)
                        {
                            if (safe != nullptr && result != 0 && onResult)
                                onResult (result);
                        });
}

//==================================================================================================
juce::PopupMenu RollMouseHandlers::buildSnappingMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (snapTime, onOff ("Time Snapping", roll.gridState.timeSnap));
    menu.addItem (snapPitch, onOff ("Pitch Snapping", roll.gridState.pitchSnap));
    menu.addSeparator();
    // The label tells whether tuning snap is on, but choosing the item opens or closes its panel
    // and leaves the snap itself as it is.
    menu.addItem (snapTuningPanel, roll.tuningState.tuneSnapOn ? "Tuning Snap  (On)" : "Tuning Snap...");
    return menu;
}

// Each item flips the state as it is when the answer arrives, not as it was when the menu was
// built. An unknown id leaves without a repaint.
void RollMouseHandlers::handleSnappingMenuResult (int result)
{
    switch (result)
    {
        case snapTime:        roll.gridState.timeSnap = ! roll.gridState.timeSnap; break;
        case snapPitch:       roll.gridState.pitchSnap = ! roll.gridState.pitchSnap; break;
        case snapTuningPanel: roll.panelFlags.tuningSnapPanelOpen = ! roll.panelFlags.tuningSnapPanelOpen; break;
        default:              return;
    }
    roll.repaint();
}

void RollMouseHandlers::showSnappingMenu (juce::Point<int> at)
{
    // Captures the roll and not this handler, which may be a temporary that is gone by the time
    // the menu answers. The reference holds because showRollMenu calls back only while the roll
    // exists.
    roll.showRollMenu (buildSnappingMenu(), at, kSnappingMenuWidth, [&roll = roll] (int result) { RollMouseHandlers { roll }.handleSnappingMenuResult (result); });
}

//==================================================================================================
juce::PopupMenu RollMouseHandlers::buildGridMenu() const
{
    // Counted here for both ghost items below, which are greyed out at 0.
    int ghosts = 0;
    for (const auto& note : roll.localNotes)
        ghosts += note.ghosted ? 1 : 0;

    juce::PopupMenu menu;
    const auto tuneKey = ShortcutRegistry::instance().getKeyLabel (ShortcutAction::tune);
    // Greyed out while no note is selected.
    menu.addItem (gridTunePoints, "Tune Points  (" + tuneKey + " / Ctrl+" + tuneKey + ")", ! roll.noteSelection.selectedNoteIds.empty());
    menu.addSeparator();
    menu.addItem (gridMpeDefaults, roll.noteLook.mpeDefaultsMode == 0 ? "MPE Defaults  (Auto)" : "MPE Defaults  (Manual)");
    menu.addItem (gridComputerKeyboard, RollCoreSteps { roll }.isComputerKeyboardEnabled() ? "Computer Keyboard  (On)" : "Computer Keyboard");
    menu.addItem (gridTogglePoints, juce::String (roll.displaySettings.pitchPointsHidden ? "Show Points" : "Hide Points") + "        Shift+P");
    juce::String groove ("Groove");
    // An amount of 0.35 shows as 35%; an inactive groove shows no figure.
    if (roll.toolPreviews->liveGrooveSettings.isActive())
        groove << "  (" << juce::roundToInt (roll.toolPreviews->liveGrooveSettings.amount * 100.0f) << "%)";
    menu.addItem (gridGroove, groove + "        Shift+G");

    juce::PopupMenu division;
    // The last two arguments are enabled and ticked. One flag ticks either Quad or Triplet, so
    // exactly one of them is marked.
    division.addItem (gridQuad, "Quad (1/4 beat)", true, ! roll.gridState.tripletGrid);
    division.addItem (gridTriplet, "Triplet (1/3 beat)", true, roll.gridState.tripletGrid);
    division.addSeparator();
    // A negative gridDivision means adaptive, and then none of the six fixed divisions below can
    // match and be ticked.
    division.addItem (gridAdaptive, "Adaptive  (follows zoom)", true, roll.gridState.gridDivision < 0);
    for (int i = 0; i < kNumDivisions; ++i)
    {
        // Bar and beat are whole units: only the subdivisions take the triplet mark.
        const juce::String name = juce::String (kDivisionNames[i]) + (roll.gridState.tripletGrid && i >= 2 ? "T" : "");
        division.addItem (gridFirstDivision + i, name, true, roll.gridState.gridDivision == i);
    }
    menu.addSubMenu ("Grid Division", division);

    // Without a processor there is no host to follow, and the fixed meters are ticked as usual.
    const bool follows = roll.processor != nullptr && roll.processor->timeSigFollowHost;
    juce::PopupMenu meter;
    juce::String followText ("Auto (follow host)");
    // Numerator and denominator are loaded as one atomic value, so they cannot come from two
    // different changes. 0 stands for no known host meter.
    const TimeSignaturePacked hostMeter = roll.processor != nullptr
                                              ? roll.processor->hostTimeSignaturePacked.load (std::memory_order_acquire)
                                              : TimeSignaturePacked { 0 };
    if (hostMeter != 0)
    {
        const auto host = unpackTimeSignature (hostMeter);
        followText << "  -  host is " << host.numerator << "/" << host.denominator;
    }
    else
    {
        followText << "  -  no host meter";
    }
    meter.addItem (gridFollowHostMeter, followText, true, follows);
    meter.addSeparator();
    for (int i = 0; i < kNumMeters; ++i)
    {
        const auto& m = kMeters[i];
        // While the host is followed no fixed meter is ticked, even one equal to the current
        // meter, so that the submenu shows a single tick.
        meter.addItem (gridFirstMeter + i, juce::String (m.numerator) + "/" + juce::String (m.denominator), true,
                       ! follows && m.numerator == roll.gridState.timeSigNumerator && m.denominator == roll.gridState.timeSigDenominator);
    }
    // The title shows the meter the roll is using, which can differ from the host's named inside
    // the submenu.
    menu.addSubMenu ("Time Signature  (" + juce::String (roll.gridState.timeSigNumerator) + "/" + juce::String (roll.gridState.timeSigDenominator) + ")",
                     meter);

    menu.addSeparator();
    menu.addItem (gridUnghostAll, "Unghost All Notes", ghosts > 0);
    menu.addItem (gridDeleteGhosts, ghosts > 0 ? "Delete All Ghost Notes (" + juce::String (ghosts) + ")"
                                                : juce::String ("Delete All Ghost Notes"),
                  ghosts > 0);

    juce::PopupMenu pitch;
    for (int i = 0; i < 4; ++i)
    {
        if (i == 1)
            pitch.addSeparator();
        // The check mark is part of the text here. A custom division such as 17 matches none of
        // the four, and only the submenu's title, "17-EDO", tells it.
        pitch.addItem (gridPitch12 + i,
                       juce::String::fromUTF8 (kPitchDivisionNames[i]) + (roll.gridState.edoDivision == kPitchDivisions[i] ? juce::String::fromUTF8 ("  \xe2\x9c\x93") : juce::String()));
    }
    pitch.addSeparator();
    pitch.addItem (gridPitchCustom, "Custom...");
    menu.addSubMenu (roll.gridState.edoDivision == 12 ? juce::String ("Pitch Division  (12-TET)")
                                       : "Pitch Division  (" + juce::String (roll.gridState.edoDivision) + "-EDO)",
                     pitch);
    return menu;
}

void RollMouseHandlers::showGridMenu (juce::Point<int> at)
{
    roll.showRollMenu (buildGridMenu(), at, kGridMenuWidth, [&roll = roll] (int result) { RollMouseHandlers { roll }.handleGridMenuResult (result); });
}

// The ids that carry an index are tested by range first, the single ones by the switch. Branches
// that break end in the shared repaint; those that return have nothing to show yet or leave the
// painting to the call they made.
void RollMouseHandlers::handleGridMenuResult (int result)
{
    if (result >= gridFirstDivision && result < gridFirstDivision + kNumDivisions)
    {
        // Id 63 gives index 2, the 1/8 division. The triplet flag is separate and keeps its value.
        roll.gridState.gridDivision = result - gridFirstDivision;
    }
    else if (result >= gridFirstMeter && result < gridFirstMeter + kNumMeters)
    {
        // Id 703 gives index 2, which is 2/4. The false marks the meter as the user's own choice,
        // which ends following the host once it is applied.
        const auto& m = kMeters[result - gridFirstMeter];
        roll.setTimeSignature (m.numerator, m.denominator, false);
        return;
    }
    else if (result >= gridPitch12 && result <= gridPitch31)
    {
        // A change of division asks whether to conform the notes to the new grid.
        if (! RollNoteEditSteps { roll }.choosePitchDivision (kPitchDivisions[result - gridPitch12]))
            return;
    }
    else
    {
        switch (result)
        {
            case gridQuad:             roll.gridState.tripletGrid = false; break;
            case gridTriplet:          roll.gridState.tripletGrid = true; break;
            // The value buildGridMenu reads as adaptive.
            case gridAdaptive:         roll.gridState.gridDivision = -1; break;
            case gridTunePoints:       RollToolCommands { roll }.showTuneDialog(); break;
            case gridPitchCustom:
            {
                // The overlay owns and deletes itself once it has answered.
                auto* dialog = new PitchDivisionDialog (roll.gridState.edoDivision);
                // The answer comes after this function has returned, so it goes to an object
                // holding its own safe pointer to the roll.
                dialog->onResult = CustomEdoResult { juce::Component::SafePointer<PianoRollEditor> (&roll) };
                roll.addChildComponent (dialog);
                // addChildComponent adds the dialog hidden, so it already covers the whole roll
                // when it is first shown.
                dialog->setBounds (roll.getLocalBounds());
                dialog->setVisible (true);
                dialog->toFront (true);
                return;
            }
            // Only opens the panel; choosing the item again does not close it.
            case gridMpeDefaults:      roll.panelFlags.mpeDefaultsOpen = true; break;
            case gridComputerKeyboard: RollToolCommands { roll }.showKeyboardMidiDialog(); return;
            case gridTogglePoints:     roll.displaySettings.pitchPointsHidden = ! roll.displaySettings.pitchPointsHidden; break;
            case gridGroove:           RollToolCommands { roll }.showGrooveDialog(); break;
            case gridUnghostAll:       unghostAllNotes(); break;
            case gridDeleteGhosts:     deleteAllGhostNotes(); break;
            case gridFollowHostMeter:
            {
                if (roll.processor == nullptr)
                    return;
                roll.processor->timeSigFollowHost = ! roll.processor->timeSigFollowHost;
                // The host's meter: taken at once when nothing plays (following stays on),
                // otherwise by the tick after playback stops.
                const auto host = roll.processor->hostTimeSignaturePacked.load (std::memory_order_acquire);
                // Applies only when following has just been switched on and a host meter is known.
                // Switching it off keeps the current meter.
                if (roll.processor->timeSigFollowHost && host != 0)
                {
                    const auto meter = unpackTimeSignature (host);
                    // The true keeps following on; false would make a successful change clear the
                    // flag that was just set.
                    roll.setTimeSignature (meter.numerator, meter.denominator, true);
                }
                break;
            }
            default: return;
        }
    }
    roll.repaint();
}

// Returns true when the roll is in the requested meter on return, including when it already was.
// It returns false, with nothing changed, for a meter out of range, without a processor or while
// the transport runs.
bool PianoRollEditor::setTimeSignature (int numerator, int denominator, bool fromHost)
{
    // Powers of two up to 32 only: 7/8 passes and 7/12 is refused.
    const bool validDenominator = denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8
                                  || denominator == 16 || denominator == 32;
    if (processor == nullptr || numerator < 1 || numerator > 32 || ! validDenominator)
        return false;
    // Comes before the transport test, so asking for the current meter during playback succeeds
    // without a message.
    if (numerator == gridState.timeSigNumerator && denominator == gridState.timeSigDenominator)
        return true;

    // Never while anything plays: a chosen meter is chosen again after playback stops, a host's one is
    // taken by the first tick after it.
    if (RollCoreSteps { *this }.isTransportRunning())
    {
        showStatusText (fromHost ? "Host changed to " + juce::String (numerator) + "/" + juce::String (denominator)
                                       + " - applies when playback stops."
                                 : juce::String ("Time signature applies when playback stops."),
                        kMeterStatusMs);
        return false;
    }

    // Both numbers are stored as one atomic value, so another thread reading it never sees the new
    // numerator with the old denominator.
    processor->timeSignaturePacked.store (packTimeSignature (numerator, denominator), std::memory_order_release);
    if (! fromHost)
        processor->timeSigFollowHost = false;
    // The overload with two arguments, not a call back into this one.
    setTimeSignature (numerator, denominator);
    repaint();
    return true;
}

// Changes the model first and then refreshes the roll's own copy from it. All notes change inside
// one batch, after a single undo snapshot.
void RollMouseHandlers::unghostAllNotes()
{
    const auto ghosted = ghostedNoteIds (roll.localNotes);
    // Leaves before the snapshot, so that choosing this without any ghosts adds no undo step.
    if (ghosted.empty())
        return;

    // Taken before the first change, so it holds the notes while they are still ghosted.
    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();
    for (const int id : ghosted)
        roll.sequence->setNoteGhosted (id, false);
    roll.sequence->endBatch();
    // localNotes still shows the old flags up to here.
    roll.syncNotesFromModel();
}

// Works like unghostAllNotes, but removed notes must also leave the selection, which refers to
// them by id.
void RollMouseHandlers::deleteAllGhostNotes()
{
    const auto ghosted = ghostedNoteIds (roll.localNotes);
    if (ghosted.empty())
        return;

    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();
    for (const int id : ghosted)
    {
        roll.sequence->removeNote (id);
        // Otherwise the selection would keep ids of notes that no longer exist. Selected notes
        // that are not ghosts stay selected.
        roll.noteSelection.selectedNoteIds.erase (id);
        if (roll.noteSelection.primaryNoteId == id)
            roll.noteSelection.primaryNoteId = -1;
    }
    roll.sequence->endBatch();
    // Points and segments are deselected altogether, including those on notes that remain.
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    // Done last, when the batch is closed and the selection no longer names a removed note.
    roll.syncNotesFromModel();
}
