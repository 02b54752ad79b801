// Mouse handling: what the roll's menus and prompts do with their answer where it is more than one
// command: the selection's Set Pitch, a lane asked for from the add-lane menu, and the notes an
// audio extraction hands back, which arrive as one undo step cleaned like a voice take.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CCLane.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ParameterDisplayName.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kLaneTab = 4;
constexpr int kLearnRequest = -99, kParameterRequestBase = -1000;
constexpr int kPitchBendLane = -1, kPressureLane = -2;
constexpr int kNoLaneRequest = 1000;
// The add-lane menu's items: a request is read back from the item id.
constexpr int kAddLanePitchBendItem = 1, kAddLanePressureItem = 2, kAddLaneLearnItem = 3;
constexpr int kAddLaneControllerItems = 100, kAddLaneParameterItems = 5000;
constexpr double kLargestAudioOffset = 100000.0;   // beats; further out the pixel maths overflow
} // namespace

juce::String pitchTextWithCents (double pitch)
{
    const int note = static_cast<int> (std::lround (pitch));
    const int cents = static_cast<int> (std::lround ((pitch - note) * 100.0));
    const auto name = noteNameForPitch (juce::jlimit (0, 127, note));
    return cents == 0 ? name : name + (cents > 0 ? " +" : " ") + juce::String (cents);
}

double readAudioOffsetBeats (const juce::String& text)
{
    const double beats = text.trim().getDoubleValue();
    return std::isfinite (beats) ? juce::jlimit (-kLargestAudioOffset, kLargestAudioOffset, beats) : 0.0;
}

juce::String PianoRollEditor::setPitchPromptText (const std::set<int>& ids) const
{
    for (const auto& note : localNotes)
        if (ids.count (note.id) != 0)
            return note.pitchPoints.empty() ? noteNameForPitch (note.noteNumber)
                                            : pitchTextWithCents (note.noteNumber + note.pitchPoints.front().value);

    return "C5";
}

bool PianoRollEditor::setPitchOfNotes (const std::set<int>& ids, const juce::String& text)
{
    const double target = parseNoteName (text.trim());

    if (target < 0.0)
        return false;

    syncNotesFromModel();
    sequence->pushUndoSnapshot();
    sequence->beginBatch();

    for (const auto& note : localNotes)
    {
        if (ids.count (note.id) == 0)
            continue;

        // A plain note moves to the nearest note; a curved one keeps its note and times and has
        // every point land on the target.
        if (note.pitchPoints.empty())
            sequence->moveNote (note.id, static_cast<int> (juce::jlimit (0L, 127L, std::lround (target))),
                                std::max (0.0, note.startBeat));
        else
            for (size_t i = 0; i < note.pitchPoints.size(); ++i)
                sequence->setPitchPointValue (note.id, static_cast<int> (i), target - note.exactPitch());
    }

    sequence->endBatch();
    syncNotesFromModel();
    repaint();
    return true;
}

void PianoRollEditor::applyAddLaneRequest (int request)
{
    int chosenLane = -1;

    if (request == kLearnRequest)
    {
        sequence->addCCLane (1, "Learning...");
        takeLanesFromStore();

        if (! localLanes.empty())
            learnLaneId = localLanes.back().id;
    }
    else if (request <= kParameterRequestBase)
    {
        const int parameter = kParameterRequestBase - request;
        auto name = processor != nullptr ? parameterDisplayName (processor->getMappableParameter (parameter)) : juce::String();

        if (name.isEmpty())
            name = "Param " + juce::String (parameter + 1);

        // A parameter has one lane: asking again shows the lane it already has.
        takeLanesFromStore();

        for (const auto& lane : localLanes)
            if (lane.cc == request && chosenLane < 0)
                chosenLane = lane.id;

        if (chosenLane < 0)
        {
            sequence->addCCLane (request, name);
            takeLanesFromStore();
            sequence->setCCLaneLabel (localLanes.empty() ? -1 : localLanes.back().id, name);
        }
    }
    else
    {
        const auto name = request == kPitchBendLane ? juce::String ("Pitch Bend")
                        : request == kPressureLane  ? juce::String ("Aftertouch")
                                                    : ccControllerName (request);
        sequence->addCCLane (request, name);
    }

    takeLanesFromStore();

    if (! localLanes.empty())
    {
        expressionTab = kLaneTab;
        expressionLaneId = chosenLane >= 0 ? chosenLane : localLanes.back().id;
    }

    repaint();
}

void PianoRollEditor::receiveExtractedNotes (std::vector<NoteData> notes)
{
    if (notes.empty())
        return;

    sequence->pushUndoSnapshot();
    selectedNoteIds.clear();

    for (auto& note : notes)
    {
        const int id = sequence->addNote (std::move (note));
        polishTakeNote (id, true, false);
        selectedNoteIds.insert (id);
    }

    syncNotesFromModel();
    repaint();
    showToast (juce::String (static_cast<int> (notes.size())) + " notes extracted", "Cleaned like a voice take - undo to revert");
}

int PianoRollEditor::addLaneRequestForItem (int itemId) noexcept
{
    if (itemId == kAddLaneLearnItem)
        return kLearnRequest;
    if (itemId == kAddLanePitchBendItem)
        return kPitchBendLane;
    if (itemId == kAddLanePressureItem)
        return kPressureLane;
    if (itemId >= kAddLaneParameterItems && itemId < kAddLaneParameterItems + GlimmerodeAudioProcessor::kNumMappableParameters)
        return kParameterRequestBase - (itemId - kAddLaneParameterItems);
    if (itemId >= kAddLaneControllerItems && itemId < kAddLaneControllerItems + 128)
        return itemId - kAddLaneControllerItems;
    return kNoLaneRequest;
}

juce::PopupMenu PianoRollEditor::buildAddLaneMenu() const
{
    juce::PopupMenu menu, controllers, parameters;
    menu.addItem (kAddLanePitchBendItem, "Pitch Bend");
    menu.addItem (kAddLanePressureItem, "Channel Pressure (Aftertouch)");
    menu.addItem (kAddLaneLearnItem, " Learn...");

    for (int c = 0; c < 128; ++c)
        controllers.addItem (kAddLaneControllerItems + c, ccControllerName (c));

    menu.addSubMenu ("Controllers", controllers);

    if (processor != nullptr)
    {
        for (int k = 0; k < GlimmerodeAudioProcessor::kNumMappableParameters; ++k)
            if (const auto name = parameterDisplayName (processor->getMappableParameter (k)); name.isNotEmpty())
                parameters.addItem (kAddLaneParameterItems + k, name);

        if (parameters.getNumItems() > 0)
            menu.addSubMenu ("Plug-in Parameters", parameters);
    }

    return menu;
}

void PianoRollEditor::showAddLaneMenu (juce::Point<int> screenPoint)
{
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    showRollMenu (buildAddLaneMenu(), getLocalPoint (nullptr, screenPoint), 0, [safe] (int itemId)
    {
        const int request = addLaneRequestForItem (itemId);

        if (safe != nullptr && request != kNoLaneRequest)
            safe->applyAddLaneRequest (request);
    });
}
