// Core: what a note drawn in the roll takes from it (flat expression curves at the defaults, the
// note design, its key's colour), the pitch wheel that sounds a note at a point of it, the clean-up
// of a recorded note, and the lane of a learned plug-in parameter.
#include "pianoroll/core/PianoRollEditor.h"

#include "fx/MappableParameter.h"
#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "pianoroll/curves/RecordedTakeCleanup.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <algorithm>
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// The second note colour is the first darkened by this ratio, channel by channel.
constexpr std::uint32_t kShadeNumerator = 20, kShadeDenominator = 23;
constexpr double kNoteLevelSnapFraction = 0.35;   // the polish of a finished (not a take's) note
// Parameter 0 gets -1000 and parameter 5 gets -1005, so non-negative indices each have their own
// controller number, well below zero.
constexpr int kParameterLaneBase = -1000;          // lane controller of parameter p: -1000 - p
constexpr int kLanesTab = 4;

// Two points of equal value at positions 0 and 1 hold the curve level from end to end.
std::vector<PitchPoint> flatCurve (double value)
{
    return { PitchPoint (0.0, value), PitchPoint (1.0, value) };
}

// Scales red, green and blue by 20/23 and keeps alpha. Multiplying before the integer division
// matters, since 20/23 alone would be 0; a channel of 230 becomes 200, and 255 becomes 221 because
// the fraction is dropped.
std::uint32_t shaded (std::uint32_t argb) noexcept
{
    const auto channel = [argb] (int shift) { return ((argb >> shift) & 0xffu) * kShadeNumerator / kShadeDenominator; };
    return (argb & 0xff000000u) | (channel (16) << 16) | (channel (8) << 8) | channel (0);
}
} // namespace

void RollNoteEditSteps::applyExpressionDefaultsToNote (int noteId)
{
    const auto defaults = roll.noteLook.currentExpressionDefaults();
    // The three curves are written as one batch; an early return added before endBatch would leave
    // it open.
    roll.sequence->beginBatch();
    roll.sequence->setPressurePoints (noteId, flatCurve (defaults.pressure));
    roll.sequence->setSlidePoints (noteId, flatCurve (defaults.slide));
    roll.sequence->setPanPoints (noteId, flatCurve (defaults.pan));
    roll.sequence->endBatch();
}

void PianoRollEditor::applyCurrentDesignToNote (int noteId)
{
    const auto& design = noteLook.currentDesign;
    sequence->beginBatch();

    // Without a valid design the note takes the theme's note colour and its shaded partner, and
    // its line width, points and gradient stay untouched.
    if (! design.valid)
    {
        const auto colour = ThemeManager::instance().getNoteColour().getARGB();
        sequence->setNoteColours (noteId, colour, shaded (colour));
        sequence->setNoteUsesDefaultDesign (noteId, true);
    }
    else
    {
        sequence->setNoteColours (noteId, design.colourA, design.colourB);
        sequence->setNoteUsesDefaultDesign (noteId, true);
        // A negative width means the design sets none, so the note keeps its own; the lane check
        // below treats negative ids the same way.
        if (design.lineWidth >= 0.0f)
            sequence->setNoteLineWidth (noteId, design.lineWidth);
        if (design.hasCustomPointColour)
            sequence->setNotePointColour (noteId, design.pointColour);
        // The stops first: the store marks a note given stops as using no preset, and the design's
        // preset index must survive that.
        sequence->setGradientStops (noteId, design.exprGradientStops);
        sequence->setNoteExpressionColouring (noteId, design.exprColourMode, design.exprGradientIndex);
        if (design.exprCCLane >= 0)
            sequence->setNoteExpressionCCLane (noteId, design.exprCCLane);
    }

    sequence->endBatch();
}

// Gives both note colours the key's single colour, replacing whatever pair the note had. When the
// key has automatic colouring, this and applyCurrentDesignToNote write the same two colours, so
// the later call wins.
void PianoRollEditor::applyKeyColourToNote (int noteId, int key)
{
    const auto it = noteLook.keyNoteSettings.find (key);

    // A key with no settings, or with automatic colouring off, leaves the note as it is.
    if (it != noteLook.keyNoteSettings.end() && it->second.autoColour)
        sequence->setNoteColours (noteId, it->second.colour, it->second.colour);
}

void RollNoteEditSteps::adoptNoteDesign (int noteId)
{
    roll.noteDesignPanel->setCurrentDesignFromNote (noteId);
}

int RollNoteEditSteps::getNoteBendAt (int noteId, double fraction) const
{
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    // A note that can't be found reads as unbent, at the wheel's centre.
    if (note == nullptr)
        return roll.kPitchWheelCentre;

    return RollAuditions { roll }.pitchWheelValueForNoteAt (*note, fraction);
}

//==================================================================================================
int RollNoteEditSteps::polishTakeNote (int noteId, bool takeMode, bool captureLfos)
{
    const NoteData* live = roll.sequence->findNote (noteId);

    // A missing note returns 0, the same result as a note in which no LFO was captured.
    if (live == nullptr)
        return 0;

    // The clean-up edits a copy, and the sequence sees the result only when replaceNote stores it
    // whole.
    NoteData note = *live;
    note.hasRecordedCurves = true;   // the reduction runs once on a flagged note and clears the flag

    const auto& settings = UserSettings::instance();
    auto options = takeCleanupOptionsFromSettings (settings, false, roll.getPitchDivisionStep());
    // Capture needs both the caller's request and the user's setting; either one can turn it off.
    options.captureLfos = captureLfos && settings.getRecordCaptureLfos();
    options.preserveFineTuning = false;
    // A take gets strict LFO detection and no level snapping, while a finished note gets standard
    // detection and snapping at 0.35.
    options.lfoDetect = takeMode ? LfoDetectParams::strict() : LfoDetectParams::standard();
    options.levelSnapFraction = takeMode ? 0.0 : kNoteLevelSnapFraction;

    const int captured = cleanUpDrainedTakeNote (note, options);
    roll.sequence->replaceNote (noteId, note);

    // Must follow replaceNote: the refit is given only the id, so the cleaned note has to be
    // stored first.
    if (captured > 0)
        refitNoteLfos (noteId);

    return captured;
}

// Finds or creates the parameter's lane, then selects it in the expression panel and opens that
// panel if needed. Repeated calls for one parameter reuse its lane, because the search goes by the
// controller number derived from the index.
void PianoRollEditor::ensureParameterLane (int parameterIndex, const juce::String& name)
{
    // The search below reads localLanes, so the list is refreshed first; a stale one could miss an
    // existing lane and add a second.
    RollNoteEditSteps { *this }.refreshLocalCCLanes();
    const int controller = kParameterLaneBase - parameterIndex;
    int laneId = -1;

    const auto existing = std::find_if (localLanes.begin(), localLanes.end(), [controller] (const CCLane& l) { return l.cc == controller; });

    if (existing != localLanes.end())
    {
        laneId = existing->id;
    }
    else
    {
        auto label = name;
        // The caller's name comes first, then the parameter's display name, then a number counted
        // from one, so index 4 gives "Param 5".
        if (label.isEmpty() && processor != nullptr)
            if (auto* parameter = processor->getMappableParameter (parameterIndex))
                label = parameter->getDisplayName();
        if (label.isEmpty())
            label = "Param " + juce::String (parameterIndex + 1);

        sequence->addCCLane (controller, label);
        // Refreshed again so the list includes the lane just added; its id is then read from the
        // last entry, which relies on new lanes going to the end.
        RollNoteEditSteps { *this }.refreshLocalCCLanes();
        if (localLanes.empty())
            return;
        laneId = localLanes.back().id;
        sequence->setCCLaneLabel (laneId, label);
        if (laneId < 0)
            return;
    }

    // Tab and lane are set even when the panel is already open, so the call also switches an open
    // panel to this lane.
    expressionPanel.expressionTab = kLanesTab;
    expressionPanel.expressionLaneId = laneId;

    if (! expressionPanel.expressionPanelOpen)
    {
        expressionPanel.expressionPanelOpen = true;
        if (! isTimerRunning())
            startTimer (kTimerPeriodMs);
        repaint();
    }

    repaint();
}

// Sets the flag and repaints without starting the animation timer, unlike the expression panel
// above; calling it while the panel is open only repaints.
void PianoRollEditor::openRecordingPanel()
{
    panelFlags.recordingPanelOpen = true;
    repaint();
}
