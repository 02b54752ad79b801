// Core: the roll's own tick. It takes back flashed cursors, decides a press-and-hold, follows the
// host's play position, keeps the note copy in step with the store, gives the chord preview its
// step, clicks the count-in, records the Perform tool's live take and stops itself once nothing is
// left to animate. Time and keys come through tickClocks, the mouse through PerformTake, so that
// every step can run without a display.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PerformTake.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "theme/ThemeManager.h"
#include "tuning/panels/Oscilloscope.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/paint/RollLayerShift.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollAuditions.h"

namespace
{
constexpr juce::uint32 kHoldGrabMs = 250;
constexpr std::int64_t kMenuDelayMs = 250;
constexpr double kPlayheadEpsilon = 1.0e-6;
constexpr float kPlayheadStripWidth = 10.0f;
constexpr double kFollowLow = 0.1, kFollowHigh = 0.9, kFollowCentre = 0.5;
constexpr float kLinkMessageFadeStep = 0.025f;
constexpr int kLinkPollTicks = 8;
constexpr int kKeyColumnMargin = 4;
constexpr double kTakeSampleSpacing = 0.01;   // beats between two samples of a live take
constexpr int kPerformChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr int kPitchWheelMax = 16383;
constexpr int kSlideController = 74, kPanController = 10;
} // namespace

//==================================================================================================
bool RollCoreSteps::isExpressionPanelSettled() const noexcept
{
    return roll.expressionPanel.expressionPanelOpen ? roll.expressionPanel.expressionPanelSlide == 1.0f : roll.expressionPanel.expressionPanelSlide == 0.0f;
}

double RollCoreSteps::getLoopStartOffsetBeats() const noexcept
{
    return (roll.playbackState.loopStartBar - 1.0) * roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator;
}

//==================================================================================================
void PianoRollEditor::timerCallback()
{
    const auto counterNow = [this] { return tickClocks.counterMs ? tickClocks.counterMs() : juce::Time::getMillisecondCounter(); };
    const auto wallNow = [this] { return tickClocks.wallMs ? tickClocks.wallMs() : juce::Time::currentTimeMillis(); };
    const auto keyDown = [this] (int keyCode)
    {
        return tickClocks.isKeyDown ? tickClocks.isKeyDown (keyCode) : juce::KeyPress::isKeyCurrentlyDown (keyCode);
    };

    RollExpressionGeometry { *this }.animateExpressionPanel (counterNow());

    // A layer laid from its image moved by a rounded distance while the view scrolled is painted
    // exactly once the view has rested for a whole tick. Both layers are asked: each counts ticks.
    if (layerShifts != nullptr)
    {
        const bool backgroundRested = layerShifts->background.restedSinceLastTick();
        const bool notesRested = layerShifts->notes.restedSinceLastTick();
        if (backgroundRested || notesRested)
            repaint();
    }

    // Tool cursors follow the theme's note colour.
    if (const auto colour = ThemeManager::instance().getNoteColour().getARGB(); colour != tickState->toolCursorColour)
    {
        RollPanelCommands { *this }.rebuildToolCursors();
        tickState->toolCursorColour = colour;
    }

    // A flashed cursor goes back once its time is up.
    if (tickState->cursorFlashDeadlineMs != 0 && (std::int32_t) (counterNow() - tickState->cursorFlashDeadlineMs) >= 0)
    {
        tickState->cursorFlashDeadlineMs = 0;
        const auto current = getMouseCursor();
        if (current == tickState->flashCursorA || current == tickState->flashCursorB)
            setMouseCursor (tickState->flashSavedCursor);
    }

    // A drag that ended without a mouse-up (focus lost, window closed) must not keep voices held.
    if (gesture->dragMode == kDragIdle && processor != nullptr)
        processor->getPlaybackEngine().noteDragActive.store (false, std::memory_order_release);

    if (processor != nullptr)
    {
        takeRecordArm();
        RollCoreSteps { *this }.followHostPlayhead();
    }

    sequence->housekeep();
    tickState->cachedBeatsPerBar = RollSnapSteps { *this }.getBeatsPerBar();

    if (processor != nullptr)
    {
        const auto packed = processor->hostTimeSignaturePacked.load (std::memory_order_acquire);
        if (processor->timeSigFollowHost && packed != 0 && ! RollCoreSteps { *this }.isTransportRunning())
        {
            const auto signature = unpackTimeSignature (packed);
            if (signature.numerator != gridState.timeSigNumerator || signature.denominator != gridState.timeSigDenominator)
                setTimeSignature (signature.numerator, signature.denominator, true);
        }

        if (processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire) && ! cardBounds->recArmedBounds.isEmpty())
            repaint (cardBounds->recArmedBounds.expanded (2.0f).getSmallestIntegerContainer());
    }

    if (tickState->pendingRebaseNoteId >= 0 && gesture->dragMode == kDragIdle)
    {
        const int id = std::exchange (tickState->pendingRebaseNoteId, -1);
        sequence->rebaseNoteToNearestSemitone (id);
        sequence->propagateToStackGroup (id);
        syncNotesFromModel();
        repaint();
    }

    // After a change of the store a stacked primary note is re-based, once no drag holds it.
    if (const auto version = sequence->getNotesVersion(); version != tickState->lastNotesSnapshot && gesture->dragMode == kDragIdle)
    {
        if (const auto* primary = noteSelection.primaryNoteId >= 0 ? RollNoteQueries { *this }.findLocalNote (noteSelection.primaryNoteId) : nullptr; primary != nullptr && primary->stackGroup > 0)
        {
            sequence->rebaseNoteToNearestSemitone (noteSelection.primaryNoteId);
            sequence->propagateToStackGroup (noteSelection.primaryNoteId);
            syncNotesFromModel();
            repaint();
        }
        tickState->lastNotesSnapshot = sequence->getNotesVersion();
    }

    RollNoteEditSteps { *this }.refreshLocalCCLanes();

    // Visualizers on the "MIDI" source, the only one that reads the locked note, show the note
    // being edited.
    if (noteSelection.primaryNoteId >= 0)
        for (auto& window : visualizerWindows)
            if (auto* scope = dynamic_cast<Oscilloscope*> (window.get()); scope != nullptr && scope->frequencySource == Oscilloscope::midi)
                scope->setLockedNoteId (noteSelection.primaryNoteId);

    syncNotesFromModel();

    // The note-linked instance gets this sketch's edits, never half a gesture.
    const bool interacting = isGestureActive() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (processor != nullptr && ! interacting && processor->getNoteLinkTarget() != nullptr
        && (std::int64_t) processor->getNoteSequence().getNotesVersion() != processor->getLinkedNotesVersion())
        processor->pushNotesToLinkedInstance();

    if (processor != nullptr && ! interacting && ++tickState->linkTickCounter >= kLinkPollTicks)
    {
        tickState->linkTickCounter = 0;
        if (InstanceLinkRegistry::instance().countOtherInstances (processor) > 0 || panelFlags.linkPanelOpen)
            repaint();
    }

    if (tickState->linkMessageAlpha > 0.0f)
    {
        tickState->linkMessageAlpha -= kLinkMessageFadeStep;
        if (tickState->linkMessageAlpha <= 0.0f)
        {
            tickState->linkMessageAlpha = 0.0f;
            tickState->linkMessage.clear();
        }
        repaint();
    }

    if (panelFlags.toolDialogOpen && isShowing())
        repaint();

    // A deferred note menu opens from here or from the editor window's tick, whichever runs first.
    if (menuRequests->deferredNoteMenu && menuRequests->deferredNoteMenuId >= 0 && wallNow() - menuRequests->deferredNoteMenuMs >= kMenuDelayMs)
    {
        gesture->pendingNoteMenu = { true, menuRequests->deferredNoteMenuId, menuRequests->deferredNoteMenuX };
        menuRequests->deferredNoteMenu = false;
        menuRequests->deferredNoteMenuId = -1;
        menuRequests->rightPressActive = false;
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PianoRollEditor> (this)]
        {
            if (safeThis != nullptr && safeThis->gesture->pendingNoteMenu.active)
                safeThis->showNoteContextMenu();
        });
    }

    if (paintOverlays->holdRingActive && paintOverlays->holdNoteId >= 0 && counterNow() - paintOverlays->holdStartMs >= kHoldGrabMs)
        RollCoreSteps { *this }.grabHeldNote();

    if (processor != nullptr)
        stamp->chordPreviewStep (wallNow(), keyDown (' '));

    if (tickState->countIn.active && processor != nullptr && wallNow() >= tickState->countIn.nextClickMs)
        RollCoreSteps { *this }.countInStep (wallNow());

    // The Perform tool's live take: a press held while the transport was stopped starts it once the
    // transport runs; while it records, every tick samples the pitch under the mouse.
    const bool performing = tool == PianoRollTool::perform;
    const bool playing = isPlaying.load (std::memory_order_acquire);
    if (! performing)
        performTake->pitchPaintRequested = false;   // the press that asked for it belonged to the Perform tool

    if (performTake->pitchPaintRequested && performing && playing)
    {
        performTake->pitchPaintRequested = false;
        const auto mouse = PerformTake::mousePosition (*this);
        const bool ctrl = juce::ModifierKeys::currentModifiers.isCtrlDown();
        performTake->pitchPaintTrail.clear();
        performTake->pitchPaintTrail.push_back ({ playheadBeat.load (std::memory_order_acquire),
                                  PerformTake::lockedPitch (*this, RollCoordinateSteps { *this }.fractionalPitchAt (mouse.y), ctrl), performTake->performExpressionValue });
        performTake->pitchPainting = true;
    }

    if (performTake->pitchPainting && performing && playing)
    {
        const double beat = playheadBeat.load (std::memory_order_acquire);
        const auto mouse = PerformTake::mousePosition (*this);
        const auto mods = juce::ModifierKeys::currentModifiers;
        const double pitchUnderMouse = PerformTake::lockedPitch (*this, RollCoordinateSteps { *this }.fractionalPitchAt (mouse.y), mods.isCtrlDown());

        // Playback jumped back at the loop end: the pass so far becomes a note, the next pass a new take.
        if (! performTake->pitchPaintTrail.empty() && performTake->pitchPaintTrail.back().beat - PerformTake::kLoopWrapBeats > beat)
        {
            PerformTake::closeAtLoopEnd (performTake->pitchPaintTrail, getLoopEndBeat());
            // A pass that the loop ended becomes a note of its pitch curve alone.
            if (const int id = PerformTake::addTrailAsNote (*sequence, performTake->pitchPaintTrail, 0); id >= 0)
            {
                RollNoteEditSteps { *this }.polishTakeNote (id, false, true);
                syncNotesFromModel();
            }
            performTake->pitchPaintTrail = { { beat, pitchUnderMouse, performTake->performExpressionValue } };
        }

        if (mouse.y >= (float) viewModel.headerHeight && mouse.x >= 0.0f
            && (performTake->pitchPaintTrail.empty() || beat > performTake->pitchPaintTrail.back().beat + kTakeSampleSpacing))
        {
            // Shift or the right button holds the take on whole semitones.
            double pitch = RollCoordinateSteps { *this }.fractionalPitchAt (mouse.y);
            if (mods.isShiftDown() || mods.isRightButtonDown())
                pitch = std::round (pitch);
            pitch = PerformTake::lockedPitch (*this, pitch, mods.isCtrlDown());
            performTake->pitchPaintTrail.push_back ({ beat, pitch, performTake->performExpressionValue });

            if (processor != nullptr && gesture->auditionNote >= 0)
            {
                const int wheel = juce::jlimit (0, kPitchWheelMax, (int) (RollSnapSteps { *this }.getBendUnitsPerSemitone() * (pitch - gesture->auditionNote)) + kPitchWheelCentre);
                RollAuditions { *this }.queuePreview (juce::MidiMessage::pitchWheel (kPerformChannel, wheel));

                const auto level = (juce::uint8) juce::jlimit (0, 127, (int) (performTake->performExpressionValue * 127.0));
                if (performTake->performExpressionTarget == 1)
                    RollAuditions { *this }.queuePreview (juce::MidiMessage::channelPressureChange (kPerformChannel, level));
                else if (performTake->performExpressionTarget == 2 || performTake->performExpressionTarget == 3)
                    RollAuditions { *this }.queuePreview (juce::MidiMessage::controllerEvent (kPerformChannel, performTake->performExpressionTarget == 2 ? kSlideController
                                                                                                                  : kPanController, level));
            }
        }

        repaint();
        return;
    }

    // A running scan repaints the roll on every tick; when it ends, the roll turns to its pitches.
    if (processor != nullptr)
    {
        auto& scanner = processor->getSpectrogramScanner();
        auto& scanState = ScanPanelsState::of (*this);

        if (scanner.isScanning())
        {
            scanState.scanWasRunning = true;
            repaint();
        }
        else if (std::exchange (scanState.scanWasRunning, false))
        {
            // A click on the overlay may have started the tick faster; the scan is over, so back
            // to the roll's own period.
            startTimer (kTimerPeriodMs);

            if (const double centre = ScanPanels::centrePitch (scanner); centre > 0.0)
                viewModel.scrollKey = ScanPanels::scrollKeyShowing (centre, viewModel.verticalZoom);
            repaint();
        }
    }

    RollCoreSteps { *this }.idleStep();
}

void PianoRollEditor::takeRecordArm()
{
    if (processor == nullptr)
        return;

    // The lane panel opens and closes on the edges of arming only: the user may close it between.
    const bool armed = processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire);
    if (armed == tickState->recordArmedSeen)
        return;
    tickState->recordArmedSeen = armed;
    panelFlags.ccRecordPanelOpen = armed;

    if (! armed)
    {
        // Gone from the screen from now on: the chip's and the panel's places take no press,
        // whenever the next paint comes.
        repaint (cardBounds->recArmedBounds.getUnion (recordingPanels->ccRecordPanelBounds).expanded (2.0f).getSmallestIntegerContainer());
        cardBounds->recArmedBounds = {};
        recordingPanels->ccRecordPanelBounds = {};
        recordingPanels->ccRecordPanelClose = {};
        recordingPanels->ccRecordTargets.clear();
        return;
    }

    repaint();
    if (! isTimerRunning())
        startTimer (kTimerPeriodMs);
}

void RollCoreSteps::repaintStripAtX (float x, juce::Rectangle<int> area)
{
    roll.repaint (juce::Rectangle<float> (x - kPlayheadStripWidth / 2.0f, (float) area.getY(), kPlayheadStripWidth, (float) area.getHeight())
                      .getSmallestIntegerContainer());
}

void RollCoreSteps::followHostPlayhead()
{
    if (roll.isPlaying.load (std::memory_order_acquire) || roll.processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone
        || ! roll.processor->hostPpqSeen.load (std::memory_order_acquire))
        return;

    const double beat = roll.processor->hostPpq.load (std::memory_order_acquire) - getLoopStartOffsetBeats();

    if (std::abs (beat - roll.tickState->lastPlayheadBeat) > kPlayheadEpsilon)
    {
        const auto grid = RollCoordinateSteps { roll }.getGridArea();
        for (const double b : { roll.tickState->lastPlayheadBeat, beat })
        {
            repaintStripAtX (roll.beatToX (b), grid);
            roll.repaint (roll.getOverviewMarkerBounds (b));
        }
        roll.tickState->lastPlayheadBeat = beat;
    }

    if (roll.playbackState.followMode == followOff || beat < 0.0)
        return;

    const double visible = roll.viewModel.timelineBeats / roll.viewModel.horizontalZoom;
    if (beat < roll.viewModel.scrollBeat + kFollowLow * visible || beat > roll.viewModel.scrollBeat + kFollowHigh * visible)
    {
        roll.viewModel.scrollBeat = RollCoordinateSteps { roll }.clampScrollBeat ((float) (beat - kFollowCentre * visible), (float) std::max (roll.viewModel.timelineBeats - visible, 0.0));
        roll.repaint();
    }
}

void RollCoreSteps::grabHeldNote()
{
    roll.paintOverlays->holdRingActive = false;
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();

    const NoteData* held = RollNoteQueries { roll }.findLocalNote (roll.paintOverlays->holdNoteId);
    if (held != nullptr)
        for (int j = 0; j < (int) held->pitchPoints.size(); ++j)
            roll.noteSelection.selectedPoints.insert ({ roll.paintOverlays->holdNoteId, j });

    roll.paintOverlays->holdSegmentActive = false;
    roll.gesture->noteMovePressPos = { roll.paintOverlays->holdX, roll.paintOverlays->holdY };
    if (held != nullptr)
    {
        roll.gesture->noteMovePrimaryNote = held->noteNumber;
        roll.gesture->noteMovePrimaryStart = held->startBeat;
    }

    roll.tickState->wholeNoteGrab = true;
    roll.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    roll.repaint();
}

void RollCoreSteps::countInStep (std::int64_t now)
{
    if (roll.tickState->countIn.beatsLeft >= 1)
    {
        roll.processor->metronome.beatClickVoice.start (0);
        --roll.tickState->countIn.beatsLeft;
        roll.tickState->countIn.nextClickMs = now + (std::int64_t) roll.tickState->countIn.beatMs;
    }
    else
    {
        roll.tickState->countIn.active = false;

        if (roll.tickState->countIn.forHost)
        {
            roll.tickState->countIn.forHost = false;
            handSpaceToHost();
        }
        else if (roll.onTogglePlayback)
        {
            roll.onTogglePlayback (roll.tickState->countIn.startBeat);
        }
    }

    roll.repaint();
}

void RollCoreSteps::idleStep()
{
    bool midiKeysHeld = false;

    if (roll.processor != nullptr && roll.processor->midiInputsOpen.load (std::memory_order_acquire))
    {
        const auto low = roll.processor->soundingNoteMask[0].load (std::memory_order_acquire);
        const auto high = roll.processor->soundingNoteMask[1].load (std::memory_order_acquire);
        midiKeysHeld = (low | high) != 0;

        if (low != roll.tickState->midiInKeyMaskLow || high != roll.tickState->midiInKeyMaskHigh)
        {
            roll.tickState->midiInKeyMaskLow = low;
            roll.tickState->midiInKeyMaskHigh = high;
            roll.repaint (0, roll.viewModel.headerHeight, roll.viewModel.keyColumnWidth + kKeyColumnMargin, roll.getHeight() - roll.viewModel.headerHeight);
        }
    }

    // A take waits for the transport or the Perform tool to come back until the mouse-up ends it.
    if (roll.performTake->pitchPainting)
        return;

    // A note link needs the ticks while it lasts: the push reaches the linked instance whatever
    // edited the notes (a key, an undo), not only a press that woke the tick. The open Link panel
    // needs them for its counts. Other instances merely being open do not: the tick would otherwise
    // run, and repaint the roll every eighth time, for as long as two instances share a host.
    const bool linksOpen = roll.processor != nullptr && (roll.panelFlags.linkPanelOpen || roll.processor->getNoteLinkTarget() != nullptr);
    const auto& preview = roll.stamp->chordPreview;
    const bool busy = linksOpen || midiKeysHeld || roll.performTake->pitchPaintRequested || preview.previewArmed || preview.previewSounding || preview.chordHeld
                   || preview.spaceHoldPending || roll.tickState->countIn.active || roll.paintOverlays->holdRingActive || roll.tickState->linkMessageAlpha > 0.0f
                   || roll.tickState->cursorFlashDeadlineMs != 0 || ! isExpressionPanelSettled()
                   || (roll.layerShifts != nullptr && roll.layerShifts->approximate())
                   || (roll.processor != nullptr && roll.processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire))
                   || (roll.processor != nullptr && (roll.processor->getSpectrogramScanner().isScanning() || ScanPanelsState::of (roll).scanWasRunning
                                                || ScanPanelsState::of (roll).isExtracting()));

    if (! busy)
    {
        roll.stopTimer();
        roll.repaint();
    }
}

bool RollCoreSteps::isNoteDragHoldingTimeline() const noexcept
{
    return roll.gesture->groupDragActive || roll.gesture->pencilDragActive;
}
