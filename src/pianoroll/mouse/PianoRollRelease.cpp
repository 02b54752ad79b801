// Mouse handling: the release dispatch. The release looks at the gesture members in one fixed
// order, commits what the gesture built, resets its members and ends the auditions it started; the
// closing step after every release re-bases a stacked primary note once the note store changed.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/mouse/BrushPanelDrag.h"
#include "pianoroll/mouse/TraceMerge.h"
#include "pianoroll/panels/LinkMerge.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "voice/AudioToNotes.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/mouse/RollPerformTake.h"

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr int kAllSoundOff = 120;
constexpr int kResetAllControllers = 123;
constexpr double kMinRememberedLength = 1.0 / 32.0;
constexpr double kMinKeptLfoDepth = 0.05;
constexpr double kNoTraceAmount = 0.001;
} // namespace

void PianoRollEditor::mouseUp (const juce::MouseEvent& e)
{
    // The press held the notes as they were; whichever way the release ends, the gesture becomes an
    // undo step only when it changed something, so a click that only selects leaves no step.
    struct SettleHeldSnapshot
    {
        NoteSequence& notes;
        ~SettleHeldSnapshot() { notes.settleHeldUndoSnapshot(); }
    } const settleOnExit { *sequence };

    // A stacked primary note is re-based after every release, also one that ends early; before the
    // snapshot settles, so the re-base joins the gesture's undo step.
    struct CloseOnExit
    {
        PianoRollEditor& roll;
        ~CloseOnExit() { roll.closeRelease(); }
    } const closeOnExit { *this };

    settingsPanels->releaseSettingsPanel();
    imageOverlay->draggedOverlaySlider = -1;
    ScanPanels::releaseSpectrogramPanel (*this);
    noteDesignPanel->noteDesignDrag = 0;
    if (designPanel->designSliderDragged >= 0)
    {
        // Grid opacity and grid tone reach the settings file once the pointer lets go.
        auto& settings = UserSettings::instance();
        const auto themeName = ThemeManager::instance().getCurrentTheme().name;
        if (designPanel->designSliderDragged == 3)
            settings.setThemeGridOpacity (themeName, gridOpacity);
        else if (designPanel->designSliderDragged == 4)
        {
            settings.themeGridTone[themeName] = juce::jlimit (-1.0f, 1.0f, ThemeManager::instance().getGridTone());
            settings.save();
        }
        designPanel->designSliderDragged = -1;
    }
    if (performTake->recordSimplifySliderDragged2 >= 0)
    {
        // The Perform panel's strength sliders save once, at the end of their drag.
        UserSettings::instance().save();
        performTake->recordSimplifySliderDragged2 = -1;
    }
    recordingPanels->recordingPanelDragging = false;
    if (recordingPanels->recordSimplifySliderDragged >= 0)
    {
        // A strength drag saves once, at its end.
        auto& settings = UserSettings::instance();
        recordingPanels->recordSimplifySliderDragged == 0 ? settings.setRecordSimplifyStrength (settings.getRecordSimplifyStrength(), true)
                                   : settings.setRecordSimplifyStrengthExpr (settings.getRecordSimplifyStrengthExpr(), true);
        recordingPanels->recordSimplifySliderDragged = -1;
        return;
    }
    // A navigation gesture's release is not the tool's.
    if (navigation->endNavigationGesture())
    {
        clearDragMode();
        return;
    }

    if (linkPanelState->linkPanelMoving)
    {
        linkPanelState->linkPanelMoving = false;
        return;
    }

    // A merge dropped on the note grid adds the notes at their own beats; anywhere else, nothing.
    if (linkMergeDragging)
    {
        linkMergeDragging = false;
        if (getGridArea().toFloat().contains (e.position) && ! linkPanelState->linkMergeNotes.empty())
        {
            mergeLinkedNotes (*sequence, linkPanelState->linkMergeNotes);
            syncNotesFromModel();
        }
        linkPanelState->linkMergeNotes.clear();
        linkPanelState->linkMergeSourceId = nullptr;
        repaint();
        return;
    }

    if (brushPanelDragging || brushSimplifyDragging)
    {
        // The Simplify value reaches the settings file once the slider lets go.
        if (brushSimplifyDragging)
            UserSettings::instance().save();

        brushPanelDragging = brushSimplifyDragging = false;
        BrushPanelDrag::end (*this);
        setMouseCursor (brushCursor);
        repaint();
    }

    if (! stamp->stampMouseUp (e))
        releaseDispatch (e);
}

void PianoRollEditor::releaseDispatch (const juce::MouseEvent& e)
{
    if (noteTransformBoxDragging || pointTransformBoxDragging)
    {
        pendingSegmentNoteId = -1;
        pendingSegmentIndex = -1;
    }

    releaseSegmentPress (e);

    if (expressionEditor->releaseExpressionEditor())
    {
        clearDragMode();
        return;
    }

    if (exportPanelMouseUp (e))
        return;

    if (spectrogramTraceActive)
    {
        // The notes the stroke collected become one note, in one undo step, selected.
        const auto& scanPanels = ScanPanelsState::of (*this);
        const double traceSmoothing = scanPanels.traceSmoothing, traceQuantize = scanPanels.traceQuantize;

        if (! spectrogramTraceNotes.empty())
        {
            auto notes = audioNotesToNotes ({ mergeTracedNotes (spectrogramTraceNotes) }, false);

            for (auto& note : notes)
            {
                if (traceSmoothing > kNoTraceAmount)
                    note.pitchPoints = thinTracedCurve (note.pitchPoints, 2.0 * traceSmoothing);

                if (traceQuantize > kNoTraceAmount)
                    pullTracedNoteToGrid (note, traceQuantize, [this] (double beat) { return timeSnap ? snapBeat (beat, false) : beat; });
            }

            sequence->pushUndoSnapshot();
            selectedNoteIds.clear();

            for (auto& note : notes)
                selectedNoteIds.insert (sequence->addNote (std::move (note)));

            primaryNoteId = selectedNoteIds.empty() ? -1 : *selectedNoteIds.begin();
            syncNotesFromModel();
            spectrogramTraceNotes.clear();
        }

        spectrogramTraceActive = false;
        ScanPanelsState::of (*this).tracePoints.clear();
        setMouseCursor (tool == PianoRollTool::brush ? brushCursor : pencilCursor);
        repaint();
        return;
    }

    if (lfoSpeedPointDragged >= 0 || lfoDepthPointDragged >= 0)
    {
        if (lfoSpeedPointDragged >= 0)
        {
            lfoSpeedPointDragged = -1;
        }
        else
        {
            lfoDepthPointDragged = -1;
            lfoDepthHandleSide = 0;
        }

        clearDragMode();

        if (activeLfoSpan.first >= 0)
            sequence->propagateToStackGroup (activeLfoSpan.first);

        repaint();
        return;
    }

    if (newLfoDepthDrag.first >= 0)
    {
        releaseNewLfoSpan();
        return;
    }

    if (draggedLfoSpan.first >= 0)
    {
        releaseLfoSpanPress();
        return;
    }

    if (keyColumnResizing)
    {
        keyColumnResizing = false;
        clearDragMode();
        UserSettings::instance().setPianoKeyUserWidth (keyColumnWidth);
        repaint();
        return;
    }

    // Auditions end: the sounding note first, then everything on the preview channel is silenced.
    bool sent = false;

    if (keyAuditionNote >= 0 && processor != nullptr)
    {
        queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, keyAuditionNote, (juce::uint8) 0));
        keyAuditionNote = -1;
        sent = true;
        repaint();
    }

    if (auditionNote >= 0 && processor != nullptr)
    {
        queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, PianoRollEditor::kPitchWheelCentre));
        queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, auditionNote, (juce::uint8) 0));
        auditionNote = -1;

        // During playback a point drag must not silence what the sketch itself plays on the channel.
        const bool playing = processor->internalPlaying.load (std::memory_order_acquire)
                             || processor->effectivePlaying.load (std::memory_order_acquire);

        if (! (pointDragActive && playing))
            sent = true;
    }

    releaseHeldAuditionNotes (sent);
    lastAuditionPitch = -1;

    if (sent && processor != nullptr)
    {
        queuePreview (juce::MidiMessage::controllerEvent (kPreviewChannel, kAllSoundOff, 0));
        queuePreview (juce::MidiMessage::controllerEvent (kPreviewChannel, kResetAllControllers, 0));
    }

    if (pencilDragActive && pencilNoteId >= 0 && pencilLengthChanged)
    {
        const auto notes = sequence->getNotes();

        for (const auto& note : notes)
        {
            if (note.id == pencilNoteId)
            {
                lastNoteLength = std::max (note.lengthBeats, kMinRememberedLength);
                break;
            }
        }
    }

    pencilDragActive = false;
    pencilNoteId = -1;
    pencilLengthChanged = false;

    if (noteMoveActive || pointDragActive || resizeActive || cameraPointDragged >= 0 || groupDragActive)
        setMouseCursor (getToolCursor());

    if (cameraPointDragged >= 0)
    {
        cameraPointDragged = -1;
        repaint();
    }

    if (brushStrokeActive)
    {
        // Another button's release leaves the stroke going while the left button still paints.
        if (juce::ModifierKeys::currentModifiers.isLeftButtonDown())
            return;

        if (auditionNote >= 0 && processor != nullptr)
        {
            queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, auditionNote, (juce::uint8) 0));
            queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, PianoRollEditor::kPitchWheelCentre));
            auditionNote = -1;
        }

        commitBrushStroke();
        brushStrokeActive = false;
        clearDragMode();
        repaint();
    }

    if (tool == PianoRollTool::perform && (performTake->performNoteHeld || performTake->performRecording || ! performTake->performTrail.empty()))
        releasePerformance (e);

    if (releaseGestureEnds())
        releaseNoteCommits (e);
}

void PianoRollEditor::releaseNewLfoSpan()
{
    const auto [noteId, spanIndex] = newLfoDepthDrag;
    newLfoDepthDrag = { -1, -1 };
    clearDragMode();

    const NoteData* note = findLocalNote (noteId);
    const bool exists = note != nullptr && spanIndex >= 0 && spanIndex < static_cast<int> (note->lfoSpans.size());
    const double depth = exists ? note->lfoSpans[(size_t) spanIndex].depth : 0.0;

    // A span released (nearly) flat was a click, not a wish for vibrato.
    if (depth >= kMinKeptLfoDepth)
    {
        activeLfoSpan = { noteId, spanIndex };
    }
    else
    {
        sequence->removeNoteLfoSpan (noteId, spanIndex);
        syncNotesFromModel();
    }

    repaint();
}

void PianoRollEditor::releaseLfoSpanPress()
{
    const auto [noteId, spanIndex] = draggedLfoSpan;

    // A tap on the badge of the span already open for editing opens its speed bar.
    if (lfoBadgeDragged && lfoRegionDragPhase == 0 && draggedLfoSpan == activeLfoSpan)
        lfoOverlay->lfoSpeedBarSpan = draggedLfoSpan;

    activeLfoSpan = draggedLfoSpan;
    const NoteData* note = findLocalNote (noteId);

    if (note != nullptr && spanIndex >= 0 && spanIndex < static_cast<int> (note->lfoSpans.size()))
    {
        const std::vector<PitchPoint> flat { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
        const bool noDepthEnvelope = note->lfoSpans[(size_t) spanIndex].depthEnv.empty();
        const bool noSpeedEnvelope = note->lfoSpans[(size_t) spanIndex].speedEnv.empty();

        if (noDepthEnvelope)
        {
            sequence->setNoteLfoDepthPoints (noteId, spanIndex, flat);
            syncNotesFromModel();
        }

        if (noSpeedEnvelope)
        {
            sequence->setNoteLfoSpeedPoints (noteId, spanIndex, flat);
            syncNotesFromModel();
        }
    }

    draggedLfoSpan = { -1, -1 };
    clearDragMode();
    repaint();
}

void PianoRollEditor::releaseHeldAuditionNotes (bool& sentSomething)
{
    if (heldAuditionNotes.empty() || processor == nullptr)
        return;

    for (const auto& held : heldAuditionNotes)
    {
        queuePreview (juce::MidiMessage::noteOff (held.channel, held.note, (juce::uint8) 0));
        queuePreview (juce::MidiMessage::pitchWheel (held.channel, PianoRollEditor::kPitchWheelCentre));
    }

    heldAuditionNotes.clear();
    sentSomething = true;
}

juce::MouseCursor PianoRollEditor::getToolCursor() const
{
    switch (tool)
    {
        case PianoRollTool::pencil:  return pencilCursor;
        case PianoRollTool::point:   return pointCursor;
        case PianoRollTool::select:  return selectCursor;
        case PianoRollTool::cut:     return cutCursor;
        case PianoRollTool::brush:   return brushCursor;
        case PianoRollTool::stamp:   return stampCursor;
        case PianoRollTool::perform: return performCursor;
        case PianoRollTool::camera:  return juce::MouseCursor::CrosshairCursor;
    }

    return pencilCursor;
}

void PianoRollEditor::closeRelease()
{
    if (primaryNoteId < 0)
        return;

    if (static_cast<std::int64_t> (sequence->getNotesVersion()) != stackRebaseVersion)
    {
        const NoteData* primary = sequence->findNote (primaryNoteId);

        if (primary != nullptr && primary->stackGroup >= 1)
        {
            sequence->rebaseNoteToNearestSemitone (primaryNoteId);
            sequence->propagateToStackGroup (primaryNoteId);
            syncNotesFromModel();
            repaint();
        }

        stackRebaseVersion = static_cast<std::int64_t> (sequence->getNotesVersion());
    }
}
