// Editor window: the roll's view, tool, loop and groove settings exchanged with the processor. The
// processor keeps them for the plug-in state; the roll keeps them in its members. After a state
// load the processor's values go into the roll once; on every other tick the roll's values go back
// into the processor, under the exchange's lock so that a host saving from another thread never
// reads a list in the middle of its replacement.
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "dialogs/GrooveSettings.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
constexpr auto acquire = std::memory_order_acquire;
constexpr auto release = std::memory_order_release;
constexpr int kMinExpressionPanelHeight = 150;
constexpr int kMinEdo = 1, kMaxEdo = 128;
constexpr int kMaxFollowMode = 3;
constexpr int kMaxTool = 7;
constexpr int kMaxCurveLayer = 3;               // pitch, pan, slide, pressure
} // namespace

void GlimmerodeAudioProcessorEditor::copyViewStateIntoRoll()
{
    pushRestoredViewIntoRoll();
}

void GlimmerodeAudioProcessorEditor::pushRestoredViewIntoRoll()
{
    auto& p = processorRef;
    auto& roll = *pianoRoll;
    const auto lock = p.viewStateExchange.lock();

    roll.playbackState.loopStartBar = p.loopStartBar.load (acquire);
    roll.playbackState.loopEndBeat = p.loopEndBeat.load (acquire);
    roll.playbackState.loopEndManual = p.loopEndManual;
    roll.playbackState.loopMarkerGhosted = p.loopMarkerGhosted;
    roll.playbackState.loopWrapStart = p.loopWrapStart.load (acquire);
    roll.playbackState.loopCount = p.loopCount.load (acquire);
    const auto signature = p.getTimeSignature();
    roll.setTimeSignature (signature.numerator, signature.denominator);
    roll.playbackState.loopRegion = p.loopRegion.load();
    roll.playbackState.playbackMode = p.playbackMode.load (acquire);
    roll.playbackState.triggerNote = p.triggerNote.load (acquire);

    roll.setScaleHighlight (p.scaleHighlight, p.scaleRoot, p.scaleMode);
    roll.gridState.scaleLock = p.scaleLock;
    roll.gridState.scalePredictor = p.scalePredictor;

    roll.setLookSettings ({ p.noteWidthFactor, p.pitchPointSize, juce::Colour (p.playheadColor), p.playheadOpacity, p.playheadThickness });
    roll.playbackState.spaceBarToHost = p.spaceBarDAW;

    roll.setViewState (p.viewScrollX, p.viewScrollY, p.viewZoomX, p.viewZoomY);

    roll.setJoinSettings ({ p.joinLen, p.joinRand, p.joinRMin, p.joinRMax });
    roll.setToolValue (static_cast<PianoRollTool> (juce::jlimit (0, kMaxTool, p.uiTool)));
    roll.gridState.tripletGrid = p.uiTriplet;
    roll.gridState.gridDivision = p.uiGridFixed;
    roll.gridState.gridVisible = p.uiGridVis;
    // The saved grid opacity stays in the project; the roll takes the theme's grid look.
    roll.applyThemeGridLook();
    roll.displaySettings.cleanView = p.uiClean;
    roll.playbackState.revealOn = p.uiReveal;
    roll.setFollowMode (juce::jlimit (0, kMaxFollowMode, p.uiFollow));
    roll.playbackState.playheadMarkerBeat = p.uiMarker;
    roll.expressionPanel.expressionPanelHeight = juce::jmax (kMinExpressionPanelHeight, p.uiExprH);
    roll.gridState.edoDivision = juce::jlimit (kMinEdo, kMaxEdo, p.uiEDO);

    roll.quickSettings.rampDepth = p.uiRampD;
    roll.quickSettings.rampTime = p.uiRampT;
    roll.quickSettings.rampExtend = p.uiRampExt;
    roll.quickSettings.rampAtEnd = p.uiRampEnd;
    roll.quickSettings.strumAmount = p.uiStrumAmt;
    roll.quickSettings.strumDirection = p.uiStrumDir;
    roll.quickSettings.strumKeep = p.uiStrumKeep;
    roll.quickSettings.lastNoteLength = p.uiNoteLen;
    roll.quickSettings.keyboardOctave = p.uiKbOctave;
    roll.quickSettings.curveLayer = juce::jlimit (0, kMaxCurveLayer, p.uiCurveLayer);

    roll.noteLook.designDefault = p.autoColor;
    roll.noteLook.expressionPitchGlobal = p.exprPitchGlobal;
    roll.setSavedDesigns (p.savedDesigns);
    roll.setSavedExpressionGradients (p.savedExprGradients);

    auto groove = roll.getGrooveSettings();
    groove.enabled = p.grooveOn.load (acquire);
    groove.swing = p.grooveSwing.load (acquire);
    groove.amount = p.grooveAmount.load (acquire);
    groove.tighten = p.grooveTighten.load (acquire);
    groove.accent = p.grooveAccent.load (acquire);
    groove.stepsPerBeat = p.grooveDiv.load (acquire);
    roll.setGrooveSettings (groove);

    roll.setKeyNoteSettings (p.customNoteSettings);

    roll.setTuningSnap ({ p.tuneSnapOn, p.tuneSnapIdx, p.tuneSnapHz });
    roll.applyTuningPreset();
    // Measured after the tuning is loaded: a root-dependent tuning widens the column for its ratios.
    roll.updateKeyColumnWidth();
}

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
        p.effectiveLoopEnd.store (roll.getLoopEndBeat(), release);
        p.loopRegion.store (roll.playbackState.loopRegion);
        p.playbackMode.store (roll.playbackState.playbackMode, release);
        p.triggerNote.store (roll.playbackState.triggerNote, release);

        p.scaleHighlight = roll.gridState.scaleHighlight;
        p.scaleRoot = roll.gridState.scaleRoot;
        p.scaleMode = roll.gridState.scaleMode;
        p.scaleLock = roll.gridState.scaleLock;
        p.scalePredictor = roll.gridState.scalePredictor;
        p.viewScrollX = roll.viewModel.scrollBeat;
        p.viewScrollY = roll.viewModel.scrollKey;
        p.viewZoomX = roll.viewModel.horizontalZoom;
        p.viewZoomY = roll.viewModel.verticalZoom;

        const auto join = roll.getJoinSettings();
        p.joinLen = join.length;
        p.joinRand = join.random;
        p.joinRMin = join.randomMin;
        p.joinRMax = join.randomMax;
        p.uiTool = static_cast<int> (roll.getTool());
        p.uiTriplet = roll.gridState.tripletGrid;
        p.uiGridFixed = roll.gridState.gridDivision;
        p.uiGridVis = roll.gridState.gridVisible;
        p.uiGridOp = roll.gridState.gridOpacity;
        p.uiClean = roll.displaySettings.cleanView;
        p.uiReveal = roll.playbackState.revealOn;
        p.uiFollow = roll.playbackState.followMode;
        p.uiMarker = roll.playbackState.playheadMarkerBeat;
        p.uiExprH = roll.expressionPanel.expressionPanelHeight;
        p.uiEDO = roll.gridState.edoDivision;
        p.uiRampD = roll.quickSettings.rampDepth;
        p.uiRampT = roll.quickSettings.rampTime;
        p.uiRampExt = roll.quickSettings.rampExtend;
        p.uiRampEnd = roll.quickSettings.rampAtEnd;
        p.uiStrumAmt = roll.quickSettings.strumAmount;
        p.uiStrumDir = roll.quickSettings.strumDirection;
        p.uiStrumKeep = roll.quickSettings.strumKeep;
        p.uiNoteLen = roll.quickSettings.lastNoteLength;
        p.uiKbOctave = roll.quickSettings.keyboardOctave;
        p.uiCurveLayer = roll.quickSettings.curveLayer;
        p.uiTab = activeTab == Tab::synthView ? 1 : 0;

        const auto look = roll.getLookSettings();
        p.noteWidthFactor = look.noteWidthFactor;
        p.pitchPointSize = look.pitchPointSize;
        p.playheadColor = look.playheadColour.getARGB();
        p.playheadOpacity = look.playheadOpacity;
        p.playheadThickness = look.playheadThickness;
        p.spaceBarDAW = roll.playbackState.spaceBarToHost;
        p.autoColor = roll.noteLook.designDefault;
        p.exprPitchGlobal = roll.noteLook.expressionPitchGlobal;
        p.uiLinkPanel = roll.panelFlags.linkPanelOpen;
        p.savedDesigns = roll.noteLook.savedDesigns;
        p.savedExprGradients = roll.noteLook.savedGradients;

        const auto& groove = roll.getGrooveSettings();
        p.grooveOn.store (groove.enabled, release);
        p.grooveSwing.store (groove.swing, release);
        p.grooveAmount.store (groove.amount, release);
        p.grooveTighten.store (groove.tighten, release);
        p.grooveAccent.store (groove.accent, release);
        p.grooveDiv.store (groove.stepsPerBeat, release);

        p.customNoteSettings = roll.noteLook.keyNoteSettings;
        const auto snap = roll.getTuningSnap();
        p.tuneSnapOn = snap.on;
        p.tuneSnapIdx = snap.index;
        p.tuneSnapHz = snap.referenceHz;

        auto& recorderSwitches = p.midiRecorder;
        recorderSwitches.midiRecordEnabled.store (roll.recordArms.recordSwitches.notes, release);
        recorderSwitches.recordBend.store (roll.recordArms.recordSwitches.pitchBend, release);
        recorderSwitches.recordPressure.store (roll.recordArms.recordSwitches.pressureRecordArmed, release);
        recorderSwitches.recordSlide.store (roll.recordArms.recordSwitches.slideRecordArmed, release);
    });
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::viewExchangeStage()
{
    if (processorRef.viewStateExchange.takeRestorePending())
    {
        pushRestoredViewIntoRoll();

        if (isFullscreen)
        {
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
    writeViewStateBack();
    controllerTargetStage();
}
