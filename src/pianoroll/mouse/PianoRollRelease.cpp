// Mouse handling: the release dispatch. The release looks at the gesture members in one fixed
// order, commits what the gesture built, resets its members and ends the auditions it started; the
// closing step after every release re-bases a stacked primary note once the note store changed.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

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
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/view/RollExportSteps.h"

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;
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
        ~CloseOnExit() { RollMouseHandlers { roll }.closeRelease(); }
    } const closeOnExit { *this };

    RollMouseHandlers { *this }.endHoldByRelease();
    // The Preferences and Camera sliders save once, at the end of their drag, whichever step below
    // ends the release; a slider left held would follow the next hover.
    settingsPanels->releaseSettingsPanel();

    RollMouseHandlers { *this }.releaseDispatch (e);
}

void RollMouseHandlers::releaseDispatch (const juce::MouseEvent& e)
{
    // One fixed order; a step that ends the release leaves every later gesture member as it was.
    if (roll.gesture->panelScrollDragging)
    {
        roll.gesture->panelScrollDragging = false;
        roll.repaint();
        return;
    }

    if (roll.gesture->noteTransformBoxDragging || roll.gesture->pointTransformBoxDragging)
    {
        roll.gesture->pendingSegmentSelect = { -1, -1 };
    }

    releaseSegmentPress (e);

    // A navigation gesture's release is not the tool's.
    if (roll.navigation->endNavigationGesture())
    {
        clearDragMode();
        return;
    }

    if (roll.spectrogramTrace->spectrogramTraceActive)
    {
        // The notes the stroke collected become one note, in one undo step, selected.
        const auto& scanPanels = ScanPanelsState::of (roll);
        const double traceSmoothing = scanPanels.traceSmoothing, traceQuantize = scanPanels.traceQuantize;

        if (! roll.spectrogramTrace->spectrogramTraceNotes.empty())
        {
            auto notes = audioNotesToNotes ({ mergeTracedNotes (roll.spectrogramTrace->spectrogramTraceNotes) }, false);

            for (auto& note : notes)
            {
                if (traceSmoothing > kNoTraceAmount)
                    note.pitchPoints = thinTracedCurve (note.pitchPoints, 2.0 * traceSmoothing);

                if (traceQuantize > kNoTraceAmount)
                    pullTracedNoteToGrid (note, traceQuantize, [this] (double beat) { return roll.gridState.timeSnap ? RollSnapSteps { roll }.snapBeat (beat, false) : beat; });
            }

            roll.sequence->pushUndoSnapshot();
            roll.noteSelection.selectedNoteIds.clear();

            for (auto& note : notes)
                roll.noteSelection.selectedNoteIds.insert (roll.sequence->addNote (std::move (note)));

            roll.noteSelection.primaryNoteId = roll.noteSelection.selectedNoteIds.empty() ? -1 : *roll.noteSelection.selectedNoteIds.begin();
            roll.syncNotesFromModel();
            roll.spectrogramTrace->spectrogramTraceNotes.clear();
        }

        roll.spectrogramTrace->spectrogramTraceActive = false;
        ScanPanelsState::of (roll).spectrogramTracePath.clear();
        roll.setMouseCursor (roll.tool == PianoRollTool::brush ? roll.cursors->brushCursor : roll.cursors->pencilCursor);
        roll.repaint();
        return;
    }

    // A merge dropped on the note grid adds the notes at their own beats; anywhere else, nothing.
    if (roll.panelFlags.linkMergeDragging)
    {
        roll.panelFlags.linkMergeDragging = false;
        if (RollCoordinateSteps { roll }.getGridArea().toFloat().contains (e.position) && ! roll.linkPanelState->linkMergeNotes.empty())
        {
            mergeLinkedNotes (*roll.sequence, roll.linkPanelState->linkMergeNotes);
            roll.syncNotesFromModel();
        }
        roll.linkPanelState->linkMergeNotes.clear();
        roll.linkPanelState->linkMergeSourceId = nullptr;
        roll.repaint();
        return;
    }

    if (RollExportSteps { roll }.exportPanelMouseUp (e))
        return;

    // A practice drag of the Help card ends; the release goes on.
    roll.settingsPanels->releasePracticeArea();

    if (roll.gesture->lfoSpeedPointDragged >= 0 || roll.gesture->lfoDepthPointDragged >= 0)
    {
        if (roll.gesture->lfoSpeedPointDragged >= 0)
        {
            roll.gesture->lfoSpeedPointDragged = -1;
        }
        else
        {
            roll.gesture->lfoDepthPointDragged = -1;
            roll.gesture->lfoDepthHandleSide = 0;
        }

        clearDragMode();

        if (roll.gesture->activeLfoSpan.first >= 0)
            roll.sequence->propagateToStackGroup (roll.gesture->activeLfoSpan.first);

        roll.repaint();
        return;
    }

    if (roll.recordingPanels->recordSimplifySliderDragged >= 0)
    {
        // A strength drag saves once, at its end.
        auto& settings = UserSettings::instance();
        roll.recordingPanels->recordSimplifySliderDragged == 0 ? settings.setRecordSimplifyStrength (settings.getRecordSimplifyStrength(), true)
                                                               : settings.setRecordSimplifyStrengthExpr (settings.getRecordSimplifyStrengthExpr(), true);
        roll.recordingPanels->recordSimplifySliderDragged = -1;
        return;
    }

    if (roll.recordingPanels->recordingPanelDragging)
    {
        roll.recordingPanels->recordingPanelDragging = false;
        return;
    }

    if (roll.gesture->newLfoDepthDrag.first >= 0)
    {
        releaseNewLfoSpan();
        return;
    }

    if (roll.gesture->draggedLfoSpan.first >= 0)
    {
        releaseLfoSpanPress();
        return;
    }

    if (roll.gesture->keyColumnResizing)
    {
        roll.gesture->keyColumnResizing = false;
        clearDragMode();
        UserSettings::instance().setPianoKeyUserWidth (roll.viewModel.keyColumnWidth);
        roll.repaint();
        return;
    }

    // The expression panel's height, its markers, ranges and box end here; its point drags wait for
    // the auditions below.
    if (const auto& editor = *roll.expressionEditor;
        editor.expressionPanelResizing || editor.laneRangeDragging || editor.laneMarkerDragging || editor.noteRangeDragging
        || editor.noteMarkerDragging || editor.laneBoxSelecting || editor.expressionBoxSelecting)
    {
        roll.expressionEditor->releaseExpressionEditor();
        clearDragMode();
        return;
    }

    // Auditions end: the sounding note first, then everything on the preview channel is silenced.
    bool sent = false;

    if (roll.gesture->keyAuditionNote >= 0 && roll.processor != nullptr)
    {
        RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, roll.gesture->keyAuditionNote, (juce::uint8) 0));
        roll.gesture->keyAuditionNote = -1;
        sent = true;
        roll.repaint();
    }

    if (roll.gesture->auditionNote >= 0 && roll.processor != nullptr)
    {
        RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, PianoRollEditor::kPitchWheelCentre));
        RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, roll.gesture->auditionNote, (juce::uint8) 0));
        roll.gesture->auditionNote = -1;

        // During playback a point drag must not silence what the sketch itself plays on the channel.
        const bool playing = roll.processor->internalPlaying.load (std::memory_order_acquire)
                             || roll.processor->effectivePlaying.load (std::memory_order_acquire);

        if (! (roll.gesture->pointDragActive && playing))
            sent = true;
    }

    RollAuditions { roll }.releaseHeldAuditionNotes (sent);
    roll.gesture->lastAuditionPitch = -1;

    if (sent && roll.processor != nullptr)
    {
        RollAuditions { roll }.queuePreview (juce::MidiMessage::controllerEvent (kPreviewChannel, kAllSoundOff, 0));
        RollAuditions { roll }.queuePreview (juce::MidiMessage::controllerEvent (kPreviewChannel, kAllNotesOff, 0));
    }

    if (roll.gesture->brushPanelMoving || roll.gesture->brushSimplifyDragging)
    {
        // The Simplify value reaches the settings file once the slider lets go.
        if (roll.gesture->brushSimplifyDragging)
            UserSettings::instance().save();

        roll.gesture->brushPanelMoving = roll.gesture->brushSimplifyDragging = false;
        BrushPanelDrag::end (roll);
        roll.setMouseCursor (roll.cursors->brushCursor);
        roll.repaint();
    }

    // The Stamp panel's drags end and a pending stamp is placed; the rest of the release still runs.
    roll.stamp->stampMouseUp (e);

    if (roll.tool == PianoRollTool::perform && (roll.performTake->performNoteHeld || roll.performTake->pitchPainting || ! roll.performTake->pitchPaintTrail.empty()))
        releasePerformance (e);

    if (roll.performTake->recordSimplifySliderDragged2 >= 0)
    {
        // The Perform panel's strength sliders save once, at the end of their drag.
        UserSettings::instance().save();
        roll.performTake->recordSimplifySliderDragged2 = -1;
    }
    roll.imageOverlay->draggedOverlaySlider = -1;
    ScanPanels::releaseSpectrogramPanel (roll);
    roll.linkPanelState->linkPanelMoving = false;

    roll.designPanel->themeHueDragging = roll.designPanel->themeSaturationDragging = roll.designPanel->themeBrightnessDragging = false;
    if (roll.designPanel->designSliderDragged >= 0)
    {
        // Grid opacity and grid tone reach the settings file once the pointer lets go.
        auto& settings = UserSettings::instance();
        const auto themeName = ThemeManager::instance().getCurrentTheme().name;
        if (roll.designPanel->designSliderDragged == 0)
            settings.setThemeGridOpacity (themeName, roll.gridState.gridOpacity);
        else if (roll.designPanel->designSliderDragged == 1)
        {
            settings.themeGridTone[themeName] = juce::jlimit (-1.0f, 1.0f, ThemeManager::instance().getGridTone());
            settings.save();
        }
        roll.designPanel->designSliderDragged = -1;
    }

    if (roll.gesture->pencilDragActive && roll.gesture->pencilNoteId >= 0 && roll.gesture->pencilLengthChanged)
    {
        const auto notes = roll.sequence->getNotes();

        for (const auto& note : notes)
        {
            if (note.id == roll.gesture->pencilNoteId)
            {
                roll.quickSettings.lastNoteLength = std::max (note.lengthBeats, kMinRememberedLength);
                break;
            }
        }
    }

    roll.gesture->pencilDragActive = false;
    roll.gesture->pencilNoteId = -1;
    roll.gesture->pencilLengthChanged = false;
    auto& noteDesign = *roll.noteDesignPanel;
    noteDesign.noteDesignSvDragging = noteDesign.noteDesignHueDragging = noteDesign.noteDesignLineWidthDragging = noteDesign.noteDesignStopDragging = false;

    if (roll.gesture->noteMoveActive || roll.gesture->pointDragActive || roll.gesture->resizeActive || roll.gesture->cameraDragKey >= 0 || roll.gesture->groupDragActive)
        roll.setMouseCursor (RollPanelCommands { roll }.getToolCursor());

    if (roll.gesture->brushStrokeActive)
    {
        // Another button's release leaves the stroke going while the left button still paints.
        if (juce::ModifierKeys::currentModifiers.isLeftButtonDown())
            return;

        if (roll.gesture->auditionNote >= 0 && roll.processor != nullptr)
        {
            RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, roll.gesture->auditionNote, (juce::uint8) 0));
            RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, PianoRollEditor::kPitchWheelCentre));
            roll.gesture->auditionNote = -1;
        }

        RollCurveCommands { roll }.commitBrushStroke();
        roll.gesture->brushStrokeActive = false;
        clearDragMode();
        roll.repaint();
    }

    if (roll.gesture->cameraDragKey >= 0)
    {
        roll.gesture->cameraDragKey = -1;
        roll.repaint();
    }

    if (roll.expressionEditor->releaseExpressionEditor())
    {
        clearDragMode();
        return;
    }

    if (releaseGestureEnds())
        releaseNoteCommits (e);
}

void RollMouseHandlers::releaseNewLfoSpan()
{
    const auto [noteId, spanIndex] = roll.gesture->newLfoDepthDrag;
    roll.gesture->newLfoDepthDrag = { -1, -1 };
    clearDragMode();

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    const bool exists = note != nullptr && spanIndex >= 0 && spanIndex < static_cast<int> (note->lfoSpans.size());
    const double depth = exists ? note->lfoSpans[(size_t) spanIndex].depth : 0.0;

    // A span released (nearly) flat was a click, not a wish for vibrato.
    if (depth >= kMinKeptLfoDepth)
    {
        roll.gesture->activeLfoSpan = { noteId, spanIndex };
    }
    else
    {
        roll.sequence->removeNoteLfoSpan (noteId, spanIndex);
        roll.syncNotesFromModel();
    }

    roll.repaint();
}

void RollMouseHandlers::releaseLfoSpanPress()
{
    const auto [noteId, spanIndex] = roll.gesture->draggedLfoSpan;

    // A tap on the badge of the span already open for editing opens its speed bar.
    if (roll.gesture->lfoBadgeMoved && roll.gesture->lfoRegionDragPhase == 0 && roll.gesture->draggedLfoSpan == roll.gesture->activeLfoSpan)
        roll.lfoOverlay->lfoSpeedBarSpan = roll.gesture->draggedLfoSpan;

    roll.gesture->activeLfoSpan = roll.gesture->draggedLfoSpan;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    if (note != nullptr && spanIndex >= 0 && spanIndex < static_cast<int> (note->lfoSpans.size()))
    {
        const std::vector<PitchPoint> flat { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
        const bool noDepthEnvelope = note->lfoSpans[(size_t) spanIndex].depthEnv.empty();
        const bool noSpeedEnvelope = note->lfoSpans[(size_t) spanIndex].speedEnv.empty();

        if (noDepthEnvelope)
        {
            roll.sequence->setNoteLfoDepthPoints (noteId, spanIndex, flat);
            roll.syncNotesFromModel();
        }

        if (noSpeedEnvelope)
        {
            roll.sequence->setNoteLfoSpeedPoints (noteId, spanIndex, flat);
            roll.syncNotesFromModel();
        }
    }

    roll.gesture->draggedLfoSpan = { -1, -1 };
    clearDragMode();
    roll.repaint();
}

void RollAuditions::releaseHeldAuditionNotes (bool& sentSomething)
{
    if (roll.gesture->heldAuditionNotes.empty() || roll.processor == nullptr)
        return;

    for (const auto& held : roll.gesture->heldAuditionNotes)
    {
        queuePreview (juce::MidiMessage::noteOff (held.channel, held.note, (juce::uint8) 0));
        queuePreview (juce::MidiMessage::pitchWheel (held.channel, PianoRollEditor::kPitchWheelCentre));
    }

    roll.gesture->heldAuditionNotes.clear();
    sentSomething = true;
}

juce::MouseCursor RollPanelCommands::getToolCursor() const
{
    switch (roll.tool)
    {
        case PianoRollTool::pencil:  return roll.cursors->pencilCursor;
        case PianoRollTool::point:   return roll.cursors->pointCursor;
        case PianoRollTool::select:  return roll.cursors->selectCursor;
        case PianoRollTool::cut:     return roll.cursors->cutCursor;
        case PianoRollTool::brush:   return roll.cursors->brushCursor;
        case PianoRollTool::stamp:   return roll.cursors->stampCursor;
        case PianoRollTool::perform: return roll.cursors->performCursor;
        case PianoRollTool::camera:  return juce::MouseCursor::CrosshairCursor;
    }

    return roll.cursors->pencilCursor;
}

juce::MouseCursor RollPanelCommands::cursorForCurrentTool() const
{
    // The Camera has no cursor of its own to go back to: it takes the Pencil's, as the Pencil does.
    if (roll.tool == PianoRollTool::camera || roll.tool == PianoRollTool::pencil)
        return roll.cursors->pencilCursor;

    return getToolCursor();
}

void RollMouseHandlers::closeRelease()
{
    if (roll.noteSelection.primaryNoteId < 0)
        return;

    if (static_cast<std::int64_t> (roll.sequence->getNotesVersion()) != roll.gesture->stackRebaseVersion)
    {
        const NoteData* primary = roll.sequence->findNote (roll.noteSelection.primaryNoteId);

        if (primary != nullptr && primary->stackGroup >= 1)
        {
            roll.sequence->rebaseNoteToNearestSemitone (roll.noteSelection.primaryNoteId);
            roll.sequence->propagateToStackGroup (roll.noteSelection.primaryNoteId);
            roll.syncNotesFromModel();
            roll.repaint();
        }

        roll.gesture->stackRebaseVersion = static_cast<std::int64_t> (roll.sequence->getNotesVersion());
    }
}
