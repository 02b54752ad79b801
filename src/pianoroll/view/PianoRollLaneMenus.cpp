// Menus, overlays and expression editor: the controller lane menus: the add-lane menu of the "+"
// chip (mapped parameters, controllers, pitch bend, pressure, learn), the menu of one lane (learn,
// change its controller, its MIDI channel, delete) and what their choices do.
#include "fx/MappableParameter.h"
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/view/LaneMenuIds.h"
#include "pianoroll/view/RollViewSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ParameterDisplayName.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
// Builds the add-lane menu and the per-lane menu and carries out what is chosen in them. Item ids
// from the add-lane menu are translated into one lane code: a controller number from 0 up, -1 for
// pitch bend, -2 for pressure, -99 for learn, and -1000 or below for a mapped parameter. The code
// goes to a callback, which either adds a lane or, when the same menu is opened from a lane's own
// menu, changes that lane's controller. Edits are made on the sequence, and the roll's local lane
// list must be refreshed afterwards before it is read.
enum AddLaneItem { addPitchBend = 1, addPressure = 2, addLearn = 3, addNoParameters = 4 };
enum LaneItem { laneChangeNumber = 1, laneDelete = 2, laneLearn = 3 };
// In the add-lane menu controllers take ids 100 to 227 and parameters start at 5000, well clear of
// the small fixed ids. Channels can reuse 100 because they belong to the other menu.
constexpr int kControllerBase = 100, kParameterBase = 5000, kChannelBase = 100;
// Lies between the codes for pressure (-2) and the first parameter (-1000), so it cannot be
// mistaken for a lane's controller.
constexpr int kLearnResult = -99;
constexpr int kLearnCc = 1;

juce::String target() { return juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xaf")); }

// A controller counts as named when its table name differs from the generic "CC" plus number.
bool hasStandardName (int n) { return ccControllerName (n) != "CC" + juce::String (n); }

juce::String controllerEntry (int n)
{
    return juce::String (n) + ": " + (hasStandardName (n) ? ccControllerName (n) : juce::String ("-"));
}

juce::PopupMenu controllerRange (int first, int last)
{
    juce::PopupMenu sub;
    for (int n = first; n <= last; ++n)
        sub.addItem (kControllerBase + n, controllerEntry (n));
    return sub;
}
} // namespace

// Parameter 0 becomes -1000 and parameter 5 becomes -1005. addLaneFromMenu reverses this with the
// same formula.
int laneIdForMappedParameter (int parameterIndex) { return -parameterIndex - 1000; }

// The ranges are tested from the highest base down, because each test checks only a lower limit;
// swapping the first two would turn parameters into controllers.
std::optional<int> laneIdForMenuResult (int result)
{
    // Same result as laneIdForMappedParameter for the item's index: id 5003 is parameter 3 and
    // gives -1003.
    if (result >= kParameterBase)
        return 4000 - result;
    if (result >= kControllerBase)
        return result - kControllerBase;
    if (result == addPitchBend)
        return -1;
    if (result == addPressure)
        return -2;
    if (result == addLearn)
        return kLearnResult;
    // Reached by 0, which a popup menu reports when it is dismissed, and by the disabled "learn
    // one first" entry.
    return std::nullopt;
}

juce::String RollViewSteps::mappedParameterName (int index) const
{
    if (roll.processor == nullptr)
        return {};
    return parameterDisplayName (*roll.processor, index);
}

juce::PopupMenu RollViewSteps::buildAddLaneMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (addLearn, target() + " Learn...");

    juce::PopupMenu parameters;
    // Parameters without a name are skipped, but the id still carries the original index, so gaps
    // in the list do not shift the mapping.
    for (int j = 0; j < GlimmerodeAudioProcessor::kNumMappableParameters; ++j)
        if (const auto name = mappedParameterName (j); name.isNotEmpty())
            parameters.addItem (kParameterBase + j, name);
    if (parameters.getNumItems() > 0)
        menu.addSubMenu ("Plugin Parameters", parameters);
    else
        menu.addItem (addNoParameters, "Plugin Parameters (learn one first)", false);

    menu.addSeparator();
    // A shortcut list of the named controllers among the first twenty. The ids match those in the
    // submenus, so either entry leads to the same lane code.
    for (int n = 0; n < 20; ++n)
        if (hasStandardName (n))
            menu.addItem (kControllerBase + n, juce::String (n) + ": " + ccControllerName (n));
    menu.addSeparator();
    menu.addSubMenu ("0-31 (All Controllers)", controllerRange (0, 31));
    menu.addSeparator();
    menu.addSubMenu ("32-63 (LSB Controllers)", controllerRange (32, 63));
    menu.addSubMenu ("64-95 (Switches & Effects)", controllerRange (64, 95));
    menu.addSubMenu ("96-127 (Data/Misc)", controllerRange (96, 127));
    menu.addSeparator();
    menu.addItem (addPitchBend, "Pitch Bend");
    menu.addItem (addPressure, "Channel Pressure (Aftertouch)");
    return menu;
}

void RollExpressionGeometry::showAddLaneMenu (juce::Point<int> screenPoint)
{
    // Captures the roll and not this object, since these helpers are created as short-lived
    // temporaries around a roll.
    showAddLaneMenu (screenPoint, [&roll = roll] (int laneCc) { RollViewSteps { roll }.addLaneFromMenu (laneCc); });
}

void RollExpressionGeometry::showAddLaneMenu (juce::Point<int> screenPoint, AddLaneMenuAction onLane)
{
    // The action is moved into the callback, which therefore owns it and does not depend on this
    // function's parameter staying alive.
    roll.showRollMenu (RollViewSteps { roll }.buildAddLaneMenu(), roll.getLocalPoint (nullptr, screenPoint), 0, [onLane = std::move (onLane)] (int result)
    {
        if (const auto laneCc = laneIdForMenuResult (result); laneCc.has_value() && onLane)
            onLane (*laneCc);
    });
}

// Stores the controller counter as it stands now, so that moves made before learning began can be
// told from later ones. Without a processor only the lane id is set.
void RollViewSteps::startLaneLearn (int laneId)
{
    roll.recordArms.learnLaneId = laneId;
    if (roll.processor != nullptr)
        roll.recordArms.learnCounterSnapshot = roll.processor->lastControllerMoved.counter.load (std::memory_order_acquire);
}

void RollViewSteps::addLaneFromMenu (int laneCc)
{
    // The new lane exists in the sequence first, so the local list is refreshed before its last
    // entry is taken as the lane just added.
    const auto selectLast = [this]
    {
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        if (roll.localLanes.empty())
            return;
        roll.expressionPanel.expressionTab = expressionTabLane;
        roll.expressionPanel.expressionLaneId = roll.localLanes.back().id;
    };

    if (laneCc == kLearnResult)
    {
        roll.sequence->addCCLane (kLearnCc, "Learning...");
        selectLast();
        // Learning needs the new lane's id, which is read from the list that selectLast has just
        // refreshed.
        if (! roll.localLanes.empty())
            startLaneLearn (roll.localLanes.back().id);
    }
    else if (laneCc <= -1000)
    {
        // Reverses laneIdForMappedParameter: -1004 gives index 4, which falls back to the name
        // "Param 5" if the parameter has none.
        const int j = -laneCc - 1000;
        auto name = mappedParameterName (j);
        if (name.isEmpty())
            name = "Param " + juce::String (j + 1);
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        // A parameter that already has a lane gets that lane selected in place of a second one.
        const auto existing = std::find_if (roll.localLanes.begin(), roll.localLanes.end(), [laneCc] (const CCLane& l) { return l.cc == laneCc; });
        if (existing != roll.localLanes.end())
        {
            roll.expressionPanel.expressionTab = expressionTabLane;
            roll.expressionPanel.expressionLaneId = existing->id;
        }
        else
        {
            const int id = roll.sequence->addCCLane (laneCc, name);
            roll.sequence->setCCLaneLabel (id, name);
            selectLast();
        }
    }
    else
    {
        // The stored name is the controller's table name ("CC-1" for the wheel); the chip shows
        // "Pitch Bend" and "Aftertouch" by the lane's controller.
        roll.sequence->addCCLane (laneCc, ccControllerName (laneCc));
        selectLast();
    }
    roll.repaint();
}

//==================================================================================================
juce::PopupMenu RollViewSteps::buildCCLaneMenu (int laneId) const
{
    juce::PopupMenu menu;
    // May be null, in which case the menu is still built and no channel is ticked.
    const CCLane* lane = RollExpressionGeometry { roll }.findLocalLane (laneId);
    menu.addItem (laneLearn, roll.recordArms.learnLaneId == laneId ? juce::String ("Cancel Learn") : target() + " Learn");
    menu.addSeparator();
    menu.addItem (laneChangeNumber, "Change CC Number...");
    juce::PopupMenu channels;
    for (int c = 1; c <= 16; ++c)
        channels.addItem (kChannelBase + c, "Channel " + juce::String (c), true, lane != nullptr && lane->channel == c);
    menu.addSubMenu ("MIDI Channel", channels);
    menu.addSeparator();
    menu.addItem (laneDelete, "Delete Lane");
    return menu;
}

void RollExpressionGeometry::showCCLaneMenu (int laneId, juce::Point<int> screenPoint)
{
    // Refreshing first means that a lane already gone from the sequence opens no menu.
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    if (findLocalLane (laneId) == nullptr)
        return;
    // The callback keeps the lane's id and not a pointer, so the lane is looked up again when a
    // choice arrives.
    roll.showRollMenu (RollViewSteps { roll }.buildCCLaneMenu (laneId), roll.getLocalPoint (nullptr, screenPoint), 0,
                  [&roll = roll, laneId] (int result) { RollViewSteps { roll }.handleCCLaneMenuResult (laneId, result); });
}

void RollViewSteps::handleCCLaneMenuResult (int laneId, int result)
{
    if (result == laneLearn)
    {
        // The same item starts and cancels learning; -1 means that no lane is learning.
        if (roll.recordArms.learnLaneId == laneId)
            roll.recordArms.learnLaneId = -1;
        else
            startLaneLearn (laneId);
        roll.repaint();
    }
    else if (result == laneChangeNumber)
    {
        // Reuses the add-lane menu with a different action, so the chosen code replaces this
        // lane's controller and adds no lane.
        RollExpressionGeometry { roll }.showAddLaneMenu (juce::Desktop::getMousePosition(), [&roll = roll, laneId] (int laneCc) { RollViewSteps { roll }.changeLaneController (laneId, laneCc); });
    }
    else if (result > kChannelBase && result <= kChannelBase + 16)
    {
        if (CCLane* lane = roll.sequence->editCCLane (laneId))
            lane->channel = result - kChannelBase;
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        roll.repaint();
    }
    else if (result == laneDelete)
    {
        roll.sequence->removeCCLane (laneId);
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        // If the deleted lane was the one open in the expression panel, the panel returns to tab 0
        // so that it does not point at a missing lane.
        if (roll.expressionPanel.expressionTab == expressionTabLane && roll.expressionPanel.expressionLaneId == laneId)
        {
            roll.expressionPanel.expressionTab = 0;
            roll.expressionPanel.expressionLaneId = -1;
        }
        if (roll.recordArms.learnLaneId == laneId)
            roll.recordArms.learnLaneId = -1;
        roll.repaint();
    }
}

void RollViewSteps::changeLaneController (int laneId, int laneCc)
{
    if (laneCc == kLearnResult)
    {
        if (CCLane* lane = roll.sequence->editCCLane (laneId))
        {
            // Only the name changes at this point; the lane keeps its current controller when
            // learning starts.
            lane->name = "Learning...";
            startLaneLearn (laneId);
        }
    }
    else if (CCLane* lane = roll.sequence->editCCLane (laneId))
    {
        lane->cc = laneCc;
        lane->name = ccControllerName (laneCc);
    }
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    roll.repaint();
}
