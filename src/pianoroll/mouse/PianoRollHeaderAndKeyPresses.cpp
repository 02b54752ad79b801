// Mouse handling: presses in the header band (loop markers, the selected trigger cue's markers, the
// time selection and the playhead) and in the key column (its edge, and sounding a key). None of them
// edits notes, so none takes an undo step.
#include "pianoroll/core/PianoRollEditor.h"

#include "modulation/panels/MidiTriggerDialog.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <cmath>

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

bool PianoRollEditor::pressHeaderAndKeys (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);
    return pressHeaderBand (p) || pressKeyColumn (p);
}

std::vector<double> PianoRollEditor::selectedCueMarkerBeats() const
{
    if (playbackMode != kTriggerMode || toolbarState->cueEditor == nullptr)
        return {};

    const auto& cues = toolbarState->cueEditor->getWorkingCues();
    const int index = toolbarState->cueEditor->getSelectedCueIndex();

    if (index < 0 || index >= static_cast<int> (cues.size()))
        return {};

    const auto& cue = cues[(size_t) index];
    std::vector<double> beats { cue.startBeat, cue.endBeat > 0.0 ? cue.endBeat : getContentEndBeat() };

    if (cue.loopBack >= 0.0)
        beats.push_back (cue.loopBack);

    return beats;
}

bool PianoRollEditor::pressHeaderBand (const PressPoint& p)
{
    if (p.y < static_cast<float> (toolbarHeight) || p.y >= static_cast<float> (headerHeight)
        || p.x < static_cast<float> (keyColumnWidth))
        return false;

    const float toLoopEnd = std::abs (p.x - beatToX (getContentEndBeat()));

    if (p.right() && toLoopEnd < kLoopMarkerReach)
    {
        loopMarkerGhosted = ! loopMarkerGhosted;
        repaint();
        return true;
    }

    bool nearCue = false;

    for (const double beat : selectedCueMarkerBeats())
        nearCue = nearCue || std::abs (p.x - beatToX (beat)) <= kCueMarkerReach;

    if (tool == PianoRollTool::select || (p.right() && (tool == PianoRollTool::pencil || tool == PianoRollTool::point)))
    {
        const double beat = snapBeatNonNegative (xToBeat (p.x), p.alt());
        timeRangeSelecting = true;
        toolbarState->timeRangeShown = true;
        toolbarState->timeRangeStart = toolbarState->timeRangeEnd = timeRangeAnchor = beat;
        setDragMode (kDragTimeSelection);
        repaint();
        return true;
    }

    if (nearCue)
        return pressCueMarkers (p, true);

    if (! loopMarkerGhosted)
    {
        const float toLoopStart = std::abs (p.x - beatToX (0.0));

        if (toLoopStart < kLoopMarkerReach && toLoopStart <= toLoopEnd)
        {
            if (p.right())
            {
                loopMarkerGhosted = true;
            }
            else
            {
                loopStartDragging = true;
                setDragMode (kDragLoopMarker);
            }

            repaint();
            return true;
        }
    }

    if (toLoopEnd < kLoopMarkerReach)
    {
        loopMarkerGhosted = false;
        loopEndDragging = true;
        loopEndPressX = p.x;
        setDragMode (kDragLoopMarker);
        repaint();
        return true;
    }

    if (pressCueMarkers (p, false))
        return true;

    playheadMarkerBeat = snapBeat (std::max (0.0, xToBeat (p.x)), p.alt());
    playheadMarkerDragging = true;
    setDragMode (kDragPlayhead);
    repaint();
    return true;
}

bool PianoRollEditor::pressCueMarkers (const PressPoint& p, bool near)
{
    if (playbackMode != kTriggerMode || toolbarState->cueEditor == nullptr)
        return false;

    auto& cues = toolbarState->cueEditor->getWorkingCues();
    const int selected = toolbarState->cueEditor->getSelectedCueIndex();

    if (near)
    {
        const auto markers = selectedCueMarkerBeats();
        size_t nearest = 0;

        for (size_t i = 1; i < markers.size(); ++i)
            if (std::abs (p.x - beatToX (markers[i])) < std::abs (p.x - beatToX (markers[nearest])))
                nearest = i;

        auto& cue = cues[(size_t) selected];
        const double beat = snapBeat (xToBeat (p.x), p.alt());

        if (nearest == 0)
            cue.startBeat = std::max (0.0, beat);
        else if (nearest == 1)
            cue.endBeat = std::max (cue.startBeat + kShortestCue, beat);
        else
            cue.loopBack = std::max (cue.startBeat + kShortestReturn, beat);

        if (processor != nullptr)
        {
            processor->getTriggerCues() = cues;
            processor->refreshTriggerSnapshots();
        }

        cueDragging = true;
        cueDragPart = static_cast<int> (nearest);
        toolbarState->cueEditor->repaint();
        repaint();
        return true;
    }

    for (size_t i = 0; i < cues.size(); ++i)
    {
        if (static_cast<int> (i) != selected && std::abs (p.x - beatToX (cues[i].startBeat)) <= kCueSelectReach)
        {
            toolbarState->cueEditor->selectCue (static_cast<int> (i));
            toolbarState->cueEditor->repaint();
            repaint();
            return true;
        }
    }

    // With a cue selected the ruler belongs to the cue: the playhead stays.
    return selected >= 0;
}

bool PianoRollEditor::pressKeyColumn (const PressPoint& p)
{
    if (isOnKeyColumnEdge (p.x, p.y) && ! p.right())
    {
        if (p.clicks >= 2)
        {
            UserSettings::instance().setPianoKeyUserWidth (0);
            updateKeyColumnWidth();
            repaint();
            return true;
        }

        keyColumnResizing = true;
        setDragMode (kDragResize);
        return true;
    }

    if (p.x >= static_cast<float> (keyColumnWidth) || p.y < static_cast<float> (headerHeight))
        return false;

    if (p.right())
    {
        if (const int key = yToPitch (p.y); key >= 0 && key < kNumKeys)
            openKeyNoteSettings (key, p.x, p.y);

        return true;
    }

    if (processor == nullptr)
        return true;

    const int pitch = yToPitch (p.y);

    if (keyAuditionNote >= 0 && keyAuditionNote != pitch)
        queuePreview (juce::MidiMessage::noteOff (GlimmerodeAudioProcessor::kPreviewChannel, keyAuditionNote, (juce::uint8) 0));

    queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel, kWheelCentre));
    queuePreview (juce::MidiMessage::noteOn (GlimmerodeAudioProcessor::kPreviewChannel, pitch, (juce::uint8) kKeyAuditionVelocity));
    keyAuditionNote = pitch;
    repaint();
    return true;
}
