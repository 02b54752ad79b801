// Editor window: the roll's view, tool, loop and groove settings exchanged with the processor. The
// processor keeps them for the plug-in state; the roll keeps them in its members. After a state
// load the processor's values go into the roll once; on every other tick the roll's values go back
// into the processor, under the exchange's lock so that a host saving from another thread never
// reads a list in the middle of its replacement.
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "dialogs/GrooveSettings.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"

namespace
{
// Copies the editor's settings in two passes that mirror each other, one from the processor into
// the roll and one back. viewExchangeStage runs a pending restore first, then the write-back, then
// the controller stage, so the values a state load brought reach the roll before the roll's values
// are stored. Values on the way in are limited where they pick a tool, mode or layer or size the
// panel and the pitch grid, and the write-back carries the limited values out again. A setting
// meant to survive a reload needs a line in both passes: with the write-back alone, the next tick
// would replace the loaded value by the roll's own.
constexpr auto acquire = std::memory_order_acquire;
// A thread that loads one of these atomics with acquire and sees the stored value also sees what
// this thread wrote before the release store.
constexpr auto release = std::memory_order_release;
constexpr int kMinExpressionPanelHeight = 150;
// Both ends are allowed values: a saved 0 becomes 1 and a saved 200 becomes 128.
constexpr int kMinEdo = 1, kMaxEdo = 128;
constexpr int kMaxFollowMode = 3;
// Highest tool value a restore lets through. If the tool enum grows past 7, this has to grow with
// it, or a project saved with tool 8 comes back with tool 7.
constexpr int kMaxTool = 7;
constexpr int kMaxCurveLayer = 3;               // pitch, pan, slide, pressure
} // namespace

// Runs the restore pass directly, without asking whether a restore is pending and without taking
// that mark, so a pending one is still handled by the next viewExchangeStage.
void GlimmerodeAudioProcessorEditor::copyViewStateIntoRoll()
{
    pushRestoredViewIntoRoll();
}

// Takes the exchange's lock for the whole pass, so the settings come from one state and not from
// two. The lock ends with the method, before viewExchangeStage goes on to the write-back, which
// enters the same exchange again.
void GlimmerodeAudioProcessorEditor::pushRestoredViewIntoRoll()
{
    auto& p = processorRef;
    auto& roll = *pianoRoll;
    const auto lock = p.viewStateExchange.lock();

    roll.playbackState.loopStartBar = p.loopStartBar.load (acquire);
    roll.playbackState.loopEndBeat = p.loopEndBeat.load (acquire);
    // These two flags are copied by plain assignment, unlike the loads around them, so they rely
    // on the exchange's lock and should not be moved out of the locked part.
    roll.playbackState.loopEndManual = p.loopEndManual;
    roll.playbackState.loopMarkerGhosted = p.loopMarkerGhosted;
    roll.playbackState.loopWrapStart = p.loopWrapStart.load (acquire);
    roll.playbackState.loopCount = p.loopCount.load (acquire);
    // The time signature only travels into the roll here; the write-back has no line for it, so
    // the roll does not become its source.
    const auto signature = p.getTimeSignature();
    roll.setTimeSignature (signature.numerator, signature.denominator);
    roll.playbackState.loopRegion = p.loopRegion.load();
    roll.playbackState.playbackMode = p.playbackMode.load (acquire);
    roll.playbackState.triggerNote = p.triggerNote.load (acquire);

    roll.setScaleHighlight (p.savedView->scaleHighlight, p.savedView->scaleRoot, p.savedView->scaleMode);
    roll.setScaleLock (p.savedView->scaleLock);
    roll.setScalePredictor (p.savedView->scalePredictor);

    // The five values are matched by position, not by name. Their order has to follow the look
    // settings' members, which the write-back reads by name; two swapped numbers could compile and
    // merely look wrong.
    roll.setLookSettings ({ p.savedView->noteWidthFactor, p.savedView->pitchPointSize, juce::Colour (p.savedView->playheadColor), p.savedView->playheadOpacity, p.savedView->playheadThickness });
    roll.playbackState.spaceBarToDaw = p.savedView->spaceBarDAW;

    roll.setViewState (p.savedView->viewScrollX, p.savedView->viewScrollY, p.savedView->viewZoomX, p.savedView->viewZoomY);

    roll.setJoinSettings ({ p.savedView->joinLen, p.savedView->joinRand, p.savedView->joinRMin, p.savedView->joinRMax });
    // The number is limited before the cast, so a damaged or newer state cannot produce a tool
    // value outside 0 to 7: a saved -1 gives 0 and a saved 12 gives 7.
    roll.setToolValue (static_cast<PianoRollTool> (juce::jlimit (0, kMaxTool, p.savedView->uiTool)));
    roll.gridState.tripletGrid = p.savedView->uiTriplet;
    roll.gridState.gridDivision = p.savedView->uiGridFixed;
    roll.gridState.gridVisible = p.savedView->uiGridVis;
    // The saved grid opacity stays in the project; the roll takes the theme's grid look.
    roll.applyThemeGridLook();
    roll.setCleanView (p.savedView->uiClean);
    roll.playbackState.revealOn = p.savedView->uiReveal;
    roll.setFollowMode (juce::jlimit (0, kMaxFollowMode, p.savedView->uiFollow));
    roll.playbackState.playheadMarkerBeat = p.savedView->uiMarker;
    // Only a lower bound is applied: a saved height of 90 becomes 150, while 600 passes unchanged.
    // The write-back then stores the 150.
    roll.expressionPanel.expressionPanelHeight = juce::jmax (kMinExpressionPanelHeight, p.savedView->uiExprH);
    // Assigned straight to the member without a setter, so this limit is the check the value gets
    // on its way in.
    roll.gridState.edoDivision = juce::jlimit (kMinEdo, kMaxEdo, p.savedView->uiEDO);

    roll.setUiRampD (p.savedView->uiRampD);
    roll.setUiRampT (p.savedView->uiRampT);
    roll.setUiRampExt (p.savedView->uiRampExt);
    roll.setUiRampEnd (p.savedView->uiRampEnd);
    roll.setStrumAmount (p.savedView->uiStrumAmt);
    roll.setStrumDirection (p.savedView->uiStrumDir);
    roll.setStrumKeep (p.savedView->uiStrumKeep);
    roll.setLastNoteLength (p.savedView->uiNoteLen);
    roll.setKeyboardOctave (p.savedView->uiKbOctave);
    roll.setCurveLayer (juce::jlimit (0, kMaxCurveLayer, p.savedView->uiCurveLayer));

    roll.noteLook.designDefault = p.savedView->autoColor;
    roll.noteLook.exprPitchGlobal = p.savedView->exprPitchGlobal;
    roll.setSavedDesigns (p.savedView->savedDesigns);
    roll.setSavedExpressionGradients (p.savedView->savedExprGradients);
    roll.recordArms.laneRecordArmed = p.savedView->laneRecordArmed;

    // Tail and template are not in the state: a loaded groove starts from their defaults rather
    // than keeping what the previous groove left in this window. A sketch opened for its sound
    // alone loads no groove; the live one keeps them.
    auto groove = p.viewStateExchange.keepsLiveGroove() ? roll.getGrooveSettings() : GrooveSettings {};
    // These six fields are overwritten whichever groove was chosen above. The choice therefore
    // decides just the fields not listed here, such as tail and template.
    groove.enabled = p.grooveOn.load (acquire);
    groove.swing = p.grooveSwing.load (acquire);
    groove.amount = p.grooveAmount.load (acquire);
    groove.tighten = p.grooveTighten.load (acquire);
    groove.accent = p.grooveAccent.load (acquire);
    groove.stepsPerBeat = p.grooveDiv.load (acquire);
    roll.setGrooveSettings (groove);

    roll.setKeyNoteSettings (p.savedView->customNoteSettings);

    // applyTuningPreset takes no arguments, so the switch, index and reference pitch have to be in
    // the roll before it is called.
    roll.setTuningSnap ({ p.savedView->tuneSnapOn, p.savedView->tuneSnapIdx, p.savedView->tuneSnapHz });
    roll.applyTuningPreset();
    // Measured after the tuning is loaded: a root-dependent tuning widens the column for its ratios.
    roll.updateKeyColumnWidth();
}

// Runs on each viewExchangeStage tick, changed or not. The roll is taken as const, so this pass
// reads it and alters nothing but the processor's side.
void GlimmerodeAudioProcessorEditor::writeViewStateBack()
{
    auto& p = processorRef;
    const auto& roll = *pianoRoll;

    p.viewStateExchange.writeBack ([&]
    {
        p.loopStartBar.store (roll.playbackState.loopStartBar, release);
        p.loopEndBeat.store (roll.playbackState.loopEndBeat, release);
        p.loopEndManual = roll.playbackState.loopEndManual;
        p.loopMarkerGhosted = roll.playbackState.loopMarkerGhosted;
        p.loopWrapStart.store (roll.playbackState.loopWrapStart, release);
        p.loopCount.store (roll.playbackState.loopCount, release);
        // Derived rather than mirrored: the roll works out the loop end it uses now, and the
        // result is stored beside the raw loopEndBeat. The restore does not read it, since the
        // roll can work it out again from the restored loop values.
        p.effectiveLoopEnd.store (roll.getLoopEndBeat(), release);
        p.loopRegion.store (roll.playbackState.loopRegion);
        p.playbackMode.store (roll.playbackState.playbackMode, release);
        p.triggerNote.store (roll.playbackState.triggerNote, release);

        p.savedView->scaleHighlight = roll.isScaleHighlightOn();
        p.savedView->scaleRoot = roll.getScaleRoot();
        p.savedView->scaleMode = roll.getScaleMode();
        p.savedView->scaleLock = roll.isScaleLockOn();
        p.savedView->scalePredictor = roll.isScalePredictorOn();
        p.savedView->viewScrollX = roll.getScrollBeat();
        p.savedView->viewScrollY = roll.getScrollKey();
        p.savedView->viewZoomX = roll.getHorizontalZoom();
        p.savedView->viewZoomY = roll.getVerticalZoom();

        // Taken once into a local so that the four stored values belong to the same settings.
        const auto join = roll.getJoinSettings();
        p.savedView->joinLen = join.length;
        p.savedView->joinRand = join.random;
        p.savedView->joinRMin = join.randomMin;
        p.savedView->joinRMax = join.randomMax;
        // Stored as a plain integer, so the enum's numbering is part of the saved state:
        // renumbering the tools would make older projects open with a different one.
        p.savedView->uiTool = static_cast<int> (roll.getTool());
        p.savedView->uiTriplet = roll.gridState.tripletGrid;
        p.savedView->uiGridFixed = roll.gridState.gridDivision;
        p.savedView->uiGridVis = roll.gridState.gridVisible;
        p.savedView->uiGridOp = roll.gridState.gridOpacity;
        p.savedView->uiClean = roll.isCleanViewOn();
        p.savedView->uiReveal = roll.playbackState.revealOn;
        p.savedView->uiFollow = roll.playbackState.followMode;
        p.savedView->uiMarker = roll.playbackState.playheadMarkerBeat;
        p.savedView->uiExprH = roll.expressionPanel.expressionPanelHeight;
        p.savedView->uiEDO = roll.gridState.edoDivision;
        p.savedView->uiRampD = roll.getUiRampD();
        p.savedView->uiRampT = roll.getUiRampT();
        p.savedView->uiRampExt = roll.getUiRampExt();
        p.savedView->uiRampEnd = roll.getUiRampEnd();
        p.savedView->uiStrumAmt = roll.getStrumAmount();
        p.savedView->uiStrumDir = roll.getStrumDirection();
        p.savedView->uiStrumKeep = roll.getStrumKeep();
        p.savedView->uiNoteLen = roll.getLastNoteLength();
        p.savedView->uiKbOctave = roll.getKeyboardOctave();
        p.savedView->uiCurveLayer = roll.getCurveLayer();
        // Comes from the editor, not the roll: 1 for the synth view and 0 for whichever other tab
        // is active. The restore pass above does not set the tab from it.
        p.savedView->uiTab = activeTab == Tab::synthView ? 1 : 0;

        const auto look = roll.getLookSettings();
        p.savedView->noteWidthFactor = look.noteWidthFactor;
        p.savedView->pitchPointSize = look.pitchPointSize;
        // Packed into one ARGB number, the same form from which the restore builds its
        // juce::Colour, so the alpha part survives the round trip.
        p.savedView->playheadColor = look.playheadColour.getARGB();
        p.savedView->playheadOpacity = look.playheadOpacity;
        p.savedView->playheadThickness = look.playheadThickness;
        p.savedView->spaceBarDAW = roll.playbackState.spaceBarToDaw;
        p.savedView->autoColor = roll.noteLook.designDefault;
        p.savedView->exprPitchGlobal = roll.noteLook.exprPitchGlobal;
        p.savedView->uiLinkPanel = roll.panelFlags.linkPanelOpen;
        // Set through setters on the way in but read directly from noteLook on the way out. The
        // roll is const here, so the lists are copied and stay in the roll.
        p.savedView->savedDesigns = roll.noteLook.savedDesigns;
        p.savedView->savedExprGradients = roll.noteLook.savedGradients;
        p.savedView->laneRecordArmed = roll.recordArms.laneRecordArmed;

        // Six groove fields go back, the same six the restore loads. A further groove field would
        // need an atomic in the processor and a line in both passes.
        const auto& groove = roll.getGrooveSettings();
        p.grooveOn.store (groove.enabled, release);
        p.grooveSwing.store (groove.swing, release);
        p.grooveAmount.store (groove.amount, release);
        p.grooveTighten.store (groove.tighten, release);
        p.grooveAccent.store (groove.accent, release);
        p.grooveDiv.store (groove.stepsPerBeat, release);

        p.savedView->customNoteSettings = roll.noteLook.keyNoteSettings;
        const auto snap = roll.getTuningSnap();
        p.savedView->tuneSnapOn = snap.on;
        p.savedView->tuneSnapIdx = snap.index;
        p.savedView->tuneSnapHz = snap.referenceHz;

        auto& recorderSwitches = p.midiRecorder;
        // The record switches go one way, from the roll to the recorder; the restore pass does not
        // set them.
        recorderSwitches.midiRecordEnabled.store (roll.recordArms.recordSwitches.recordArmNotes, release);
        recorderSwitches.recordBend.store (roll.recordArms.recordSwitches.recordArmPitchBend, release);
        recorderSwitches.recordPressure.store (roll.recordArms.recordSwitches.pressureRecordArmed, release);
        recorderSwitches.recordSlide.store (roll.recordArms.recordSwitches.slideRecordArmed, release);
    });
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::viewExchangeStage()
{
    // The restore has to come before the write-back below. In the opposite order the roll's old
    // values would be offered to the processor before the loaded ones had reached the roll.
    if (processorRef.viewStateExchange.takeRestorePending())
    {
        pushRestoredViewIntoRoll();
        // The restore brought the project's bindings: the strip names what the host now sees.
        parameterStrip.refreshParameterNames();

        if (isFullscreen)
        {
            // The call runs from a later message, by which time the host may have closed the
            // editor. The SafePointer then reads null and nothing is touched, where a captured
            // this would dangle.
            juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
            juce::MessageManager::callAsync ([safe]
            {
                if (safe != nullptr)
                    safe->reassertFullscreenBounds();
            });
        }

        pianoRoll->repaint();
    }

    // A window manager that moved or resized the fullscreen window gets it back over its display.
    reassertFullscreenBounds();
    // Runs after a restore too, in the same tick, so values the restore limited are stored in
    // their limited form at once: a saved EDO of 200 is 128 in the processor from here on.
    writeViewStateBack();
    controllerTargetStage();
}
