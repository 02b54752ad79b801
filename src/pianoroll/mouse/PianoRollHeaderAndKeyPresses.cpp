// Mouse handling: presses in the header band (loop markers, the selected trigger cue's markers, the
// time selection and the playhead) and in the key column (its edge, and sounding a key). None of them
// edits notes, so none takes an undo step.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "modulation/panels/MidiTriggerDialog.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"

#include <cmath>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
constexpr float kLoopMarkerReach = 12.0f;    // px: closer than this grabs a loop marker
constexpr float kCueMarkerReach = 20.0f;     // px: this close or closer grabs a marker of the selected cue
constexpr float kCueSelectReach = 10.0f;     // px: a press this close to another cue's start selects it
constexpr double kShortestCue = 1.0;         // beats between a cue's start and its end
constexpr double kShortestReturn = 0.25;     // beats between a cue's start and its return marker
constexpr int kKeyAuditionVelocity = 100;
constexpr PianoRollDragMode kDragPlayhead = 1;
constexpr PianoRollDragMode kDragTimeSelection = 6;
constexpr PianoRollDragMode kDragLoopMarker = 11;
constexpr PianoRollDragMode kDragResize = 15;
constexpr int kTriggerMode = 1;
constexpr int kWheelCentre = 8192;
} // namespace

// The header band is tried first, and the key column sees only a press the header has refused.
// True means the press was consumed, even when nothing visible changed.
bool RollMouseHandlers::pressHeaderAndKeys (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);
    return pressHeaderBand (p) || pressKeyColumn (p);
}

// The order of the result is a contract: index 0 is the start, 1 the end and 2 the return marker,
// and pressCueMarkers picks the field to edit by that index. An empty result means there is no
// valid selected cue, so a non-empty one always holds at least two beats.
std::vector<double> RollMouseHandlers::selectedCueMarkerBeats() const
{
    if (roll.playbackState.playbackMode != kTriggerMode || roll.toolbarState->cueEditor == nullptr)
        return {};

    const auto& cues = roll.toolbarState->cueEditor->getWorkingCues();
    const int index = roll.toolbarState->cueEditor->getSelectedCueIndex();

    if (index < 0 || index >= static_cast<int> (cues.size()))
        return {};

    const auto& cue = cues[(size_t) index];
    // An end of zero or less is unset, so the end of the content stands in for it and the marker
    // can still be grabbed.
    std::vector<double> beats { cue.startBeat, cue.endBeat > 0.0 ? cue.endBeat : RollNoteQueries { roll }.getContentEndBeat() };

    // A negative loopBack means the cue has no return marker.
    if (cue.loopBack >= 0.0)
        beats.push_back (cue.loopBack);

    return beats;
}

// The first matching test takes the press, so the order of the tests sets the priority. Once the
// bounds check has passed, every path returns true and the key column is not asked.
bool RollMouseHandlers::pressHeaderBand (const PressPoint& p)
{
    if (p.y < static_cast<float> (roll.viewModel.toolbarHeight) || p.y >= static_cast<float> (roll.viewModel.headerHeight)
        || p.x < static_cast<float> (roll.viewModel.keyColumnWidth))
        return false;

    // The markers are taken where they are painted: the end at the loop's end while the loop end is
    // on, else where it would be; the start where playback wraps to.
    const double loopEndBeat = roll.playbackState.loopMarkerGhosted ? RollNoteQueries { roll }.getContentEndBeat() : roll.getLoopEndBeat();
    const float toLoopEnd = std::abs (p.x - roll.beatToX (loopEndBeat));

    // This comes before the tool test, so a right press on the loop end toggles it with the select
    // tool too, instead of starting a time selection.
    if (p.right() && toLoopEnd < kLoopMarkerReach)
    {
        roll.playbackState.loopMarkerGhosted = ! roll.playbackState.loopMarkerGhosted;
        roll.repaint();
        return true;
    }

    bool nearCue = false;

    for (const double beat : selectedCueMarkerBeats())
        nearCue = nearCue || std::abs (p.x - roll.beatToX (beat)) <= kCueMarkerReach;

    // The select tool starts a range with either button, pencil and point only with the right one.
    // Under select, the cue markers, loop dragging and playhead below are therefore out of reach.
    if (roll.tool == PianoRollTool::select || (p.right() && (roll.tool == PianoRollTool::pencil || roll.tool == PianoRollTool::point)))
    {
        const double beat = RollSnapSteps { roll }.snapBeatNonNegative (RollCoordinateSteps { roll }.xToBeat (p.x), p.alt());
        roll.gesture->timeRangeSelecting = true;
        roll.toolbarState->timeRangeShown = true;
        // The range starts empty, with both ends on the anchor.
        roll.toolbarState->timeRangeStart = roll.toolbarState->timeRangeEnd = roll.gesture->timeRangeAnchor = beat;
        setDragMode (kDragTimeSelection);
        roll.repaint();
        return true;
    }

    // The selected cue's markers win over the loop markers where their reaches overlap.
    if (nearCue)
        return pressCueMarkers (p, true);

    if (! roll.playbackState.loopMarkerGhosted)
    {
        const float toLoopStart = std::abs (p.x - roll.beatToX (roll.playbackState.loopWrapStart));

        // The nearer loop marker wins and a tie goes to the start. With the start at x 300 and the
        // end at 310, a press at 305 takes the start, while one at 307 is 7 px from the start and
        // 3 from the end and takes the end.
        if (toLoopStart < kLoopMarkerReach && toLoopStart <= toLoopEnd)
        {
            if (p.right())
            {
                roll.playbackState.loopMarkerGhosted = true;
            }
            else
            {
                roll.gesture->loopStartDragging = true;
                setDragMode (kDragLoopMarker);
            }

            roll.repaint();
            return true;
        }
    }

    if (toLoopEnd < kLoopMarkerReach)
    {
        // A ghosted end can be grabbed as well, and doing so turns the loop end back on. Right
        // presses this close were already handled by the toggle above.
        roll.playbackState.loopMarkerGhosted = false;
        roll.gesture->loopEndDragging = true;
        roll.gesture->loopEndPressX = p.x;
        setDragMode (kDragLoopMarker);
        roll.repaint();
        return true;
    }

    if (pressCueMarkers (p, false))
        return true;

    roll.playbackState.playheadMarkerBeat = RollSnapSteps { roll }.snapBeat (std::max (0.0, RollCoordinateSteps { roll }.xToBeat (p.x)), p.alt());
    roll.gesture->playheadMarkerDragging = true;
    setDragMode (kDragPlayhead);
    roll.repaint();
    return true;
}

// Pass near as true only when selectedCueMarkerBeats is non-empty: that branch indexes the cues
// with the selected index without checking it again.
bool RollMouseHandlers::pressCueMarkers (const PressPoint& p, bool near)
{
    if (roll.playbackState.playbackMode != kTriggerMode || roll.toolbarState->cueEditor == nullptr)
        return false;

    auto& cues = roll.toolbarState->cueEditor->getWorkingCues();
    const int selected = roll.toolbarState->cueEditor->getSelectedCueIndex();

    if (near)
    {
        const auto markers = selectedCueMarkerBeats();
        size_t nearest = 0;

        // The strict comparison keeps the earlier marker on a tie, so the start wins over the end
        // and the end over the return marker.
        for (size_t i = 1; i < markers.size(); ++i)
            if (std::abs (p.x - roll.beatToX (markers[i])) < std::abs (p.x - roll.beatToX (markers[nearest])))
                nearest = i;

        auto& cue = cues[(size_t) selected];
        const double beat = RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), p.alt());

        // The press itself already moves the marker to the snapped beat. With the start at 4, a
        // press at 4.5 puts the end at 5, and a press at 4.1 puts the return marker at 4.25. An
        // end that was unset gets a real value here, since the result is at least one beat.
        if (nearest == 0)
            cue.startBeat = std::max (0.0, beat);
        else if (nearest == 1)
            cue.endBeat = std::max (cue.startBeat + kShortestCue, beat);
        else
            cue.loopBack = std::max (cue.startBeat + kShortestReturn, beat);

        if (roll.processor != nullptr)
        {
            // The edit was made in the dialog's working list, so the whole list is copied to the
            // processor before the snapshots are refreshed from it.
            roll.processor->getTriggerCues() = cues;
            roll.processor->refreshTriggerSnapshots();
        }

        roll.gesture->cueDragging = true;
        roll.gesture->cueDragPart = static_cast<int> (nearest);
        roll.toolbarState->cueEditor->repaint();
        roll.repaint();
        return true;
    }

    // The first cue in list order within reach is selected, not the nearest. The selected cue is
    // skipped.
    for (size_t i = 0; i < cues.size(); ++i)
    {
        if (static_cast<int> (i) != selected && std::abs (p.x - roll.beatToX (cues[i].startBeat)) <= kCueSelectReach)
        {
            roll.toolbarState->cueEditor->selectCue (static_cast<int> (i));
            roll.toolbarState->cueEditor->repaint();
            roll.repaint();
            return true;
        }
    }

    // With a cue selected the ruler belongs to the cue: the playhead stays.
    return selected >= 0;
}

bool RollMouseHandlers::pressKeyColumn (const PressPoint& p)
{
    // The edge is tested before the column bounds, so it can also be caught from the grid side. A
    // right press on it falls through to the tests below.
    if (RollCoordinateSteps { roll }.isOnKeyColumnEdge (p.x, p.y) && ! p.right())
    {
        if (p.clicks >= 2)
        {
            UserSettings::instance().setPianoKeyUserWidth (0);
            roll.updateKeyColumnWidth();
            roll.repaint();
            return true;
        }

        roll.gesture->keyColumnResizing = true;
        setDragMode (kDragResize);
        return true;
    }

    if (p.x >= static_cast<float> (roll.viewModel.keyColumnWidth) || p.y < static_cast<float> (roll.viewModel.headerHeight))
        return false;

    if (p.right())
    {
        // A right press that maps to no key opens nothing but is still consumed.
        if (const int key = RollCoordinateSteps { roll }.yToPitch (p.y); key >= 0 && key < PianoRollEditor::kNumKeys)
            RollPanelCommands { roll }.openKeyNoteSettings (key, p.x, p.y);

        return true;
    }

    if (roll.processor == nullptr)
        return true;

    const int pitch = RollCoordinateSteps { roll }.yToPitch (p.y);

    // A negative keyAuditionNote means no key is sounding. A different key that is still held is
    // released first, because its number is overwritten below and its note-off could no longer be
    // sent.
    if (roll.gesture->keyAuditionNote >= 0 && roll.gesture->keyAuditionNote != pitch)
        RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOff (GlimmerodeAudioProcessor::kPreviewChannel, roll.gesture->keyAuditionNote, (juce::uint8) 0));

    // The wheel is centred before the note-on so that a bend left on the preview channel does not
    // detune the key.
    RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel, kWheelCentre));
    RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOn (GlimmerodeAudioProcessor::kPreviewChannel, pitch, (juce::uint8) kKeyAuditionVelocity));
    roll.gesture->keyAuditionNote = pitch;
    roll.repaint();
    return true;
}
