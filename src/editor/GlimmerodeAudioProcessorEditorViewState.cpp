// Editor window: the roll's view, tool, loop and groove settings exchanged with the processor. The
// processor keeps them for the plug-in state; the roll keeps them in its members. After a state
// load the processor's values go into the roll once; on every other tick the roll's values go back
// into the processor, under the exchange's lock so that a host saving from another thread never
// reads a list in the middle of its replacement.
#include "editor/GlimmerodeAudioProcessorEditor.h"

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

    roll.setLoopStartBar (p.loopStartBar.load (acquire));
    roll.setStoredLoopEndBeat (p.loopEndBeat.load (acquire));
    roll.setLoopEndManual (p.loopEndManual);
    roll.setLoopMarkerGhosted (p.loopMarkerGhosted);
    roll.setLoopWrapStart (p.loopWrapStart.load (acquire));
    roll.setLoopCount (p.loopCount.load (acquire));
    const auto signature = p.getTimeSignature();
    roll.setTimeSignature (signature.numerator, signature.denominator);
    roll.setLoopRegion (p.loopRegion.load());
    roll.setPlaybackMode (p.playbackMode.load (acquire));
    roll.setTriggerNote (p.triggerNote.load (acquire));

    roll.setScaleHighlight (p.scaleHighlight, p.scaleRoot, p.scaleMode);
    roll.setScaleLock (p.scaleLock);
    roll.setScalePredictor (p.scalePredictor);

    roll.setLookSettings ({ p.noteWidthFactor, p.pitchPointSize, juce::Colour (p.playheadColor), p.playheadOpacity, p.playheadThickness });
    roll.setSpaceBarToHost (p.spaceBarDAW);

    roll.setViewState (p.viewScrollX, p.viewScrollY, p.viewZoomX, p.viewZoomY);

    roll.setJoinSettings ({ p.joinLen, p.joinRand, p.joinRMin, p.joinRMax });
    roll.setToolValue (static_cast<PianoRollTool> (juce::jlimit (0, kMaxTool, p.uiTool)));
    roll.setTripletGrid (p.uiTriplet);
    roll.setGridDivision (p.uiGridFixed);
    roll.setGridVisible (p.uiGridVis);
    // The saved grid opacity stays in the project; the roll takes the theme's grid look.
    roll.applyThemeGridLook();
    roll.setCleanView (p.uiClean);
    roll.setRevealOn (p.uiReveal);
    roll.setFollowMode (juce::jlimit (0, kMaxFollowMode, p.uiFollow));
    roll.setMarkerBeat (p.uiMarker);
    roll.setExpressionPanelHeight (juce::jmax (kMinExpressionPanelHeight, p.uiExprH));
    roll.setEdoDivision (juce::jlimit (kMinEdo, kMaxEdo, p.uiEDO));

    roll.setUiRampD (p.uiRampD);
    roll.setUiRampT (p.uiRampT);
    roll.setUiRampExt (p.uiRampExt);
    roll.setUiRampEnd (p.uiRampEnd);
    roll.setStrumAmount (p.uiStrumAmt);
    roll.setStrumDirection (p.uiStrumDir);
    roll.setStrumKeep (p.uiStrumKeep);
    roll.setLastNoteLength (p.uiNoteLen);
    roll.setKeyboardOctave (p.uiKbOctave);
    roll.setCurveLayer (juce::jlimit (0, kMaxCurveLayer, p.uiCurveLayer));

    roll.setAutoNoteColour (p.autoColor);
    roll.setExpressionPitchGlobal (p.exprPitchGlobal);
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
        p.loopStartBar.store (roll.getLoopStartBar(), release);
        p.loopEndBeat.store (roll.getStoredLoopEndBeat(), release);
        p.loopEndManual = roll.isLoopEndManual();
        p.loopMarkerGhosted = roll.isLoopMarkerGhosted();
        p.loopWrapStart.store (roll.getLoopWrapStart(), release);
        p.loopCount.store (roll.getLoopCount(), release);
        p.effectiveLoopEnd.store (roll.getLoopEndBeat(), release);
        p.loopRegion.store (roll.getLoopRegion());
        p.playbackMode.store (roll.getPlaybackMode(), release);
        p.triggerNote.store (roll.getTriggerNote(), release);

        p.scaleHighlight = roll.isScaleHighlightOn();
        p.scaleRoot = roll.getScaleRoot();
        p.scaleMode = roll.getScaleMode();
        p.scaleLock = roll.isScaleLockOn();
        p.scalePredictor = roll.isScalePredictorOn();
        p.viewScrollX = roll.getScrollBeat();
        p.viewScrollY = roll.getScrollKey();
        p.viewZoomX = roll.getHorizontalZoom();
        p.viewZoomY = roll.getVerticalZoom();

        const auto join = roll.getJoinSettings();
        p.joinLen = join.length;
        p.joinRand = join.random;
        p.joinRMin = join.randomMin;
        p.joinRMax = join.randomMax;
        p.uiTool = static_cast<int> (roll.getTool());
        p.uiTriplet = roll.isTripletGrid();
        p.uiGridFixed = roll.getGridDivision();
        p.uiGridVis = roll.isGridVisible();
        p.uiGridOp = roll.getGridOpacity();
        p.uiClean = roll.isCleanViewOn();
        p.uiReveal = roll.isRevealOn();
        p.uiFollow = roll.getFollowMode();
        p.uiMarker = roll.getMarkerBeat();
        p.uiExprH = roll.getExpressionPanelHeight();
        p.uiEDO = roll.getEdoDivision();
        p.uiRampD = roll.getUiRampD();
        p.uiRampT = roll.getUiRampT();
        p.uiRampExt = roll.getUiRampExt();
        p.uiRampEnd = roll.getUiRampEnd();
        p.uiStrumAmt = roll.getStrumAmount();
        p.uiStrumDir = roll.getStrumDirection();
        p.uiStrumKeep = roll.getStrumKeep();
        p.uiNoteLen = roll.getLastNoteLength();
        p.uiKbOctave = roll.getKeyboardOctave();
        p.uiCurveLayer = roll.getCurveLayer();
        p.uiTab = activeTab == Tab::synthView ? 1 : 0;

        const auto look = roll.getLookSettings();
        p.noteWidthFactor = look.noteWidthFactor;
        p.pitchPointSize = look.pitchPointSize;
        p.playheadColor = look.playheadColour.getARGB();
        p.playheadOpacity = look.playheadOpacity;
        p.playheadThickness = look.playheadThickness;
        p.spaceBarDAW = roll.getSpaceBarToHost();
        p.autoColor = roll.isAutoNoteColourOn();
        p.exprPitchGlobal = roll.isExpressionPitchGlobal();
        p.uiLinkPanel = roll.isLinkPanelShown();
        p.savedDesigns = roll.getSavedDesigns();
        p.savedExprGradients = roll.getSavedExpressionGradients();

        const auto& groove = roll.getGrooveSettings();
        p.grooveOn.store (groove.enabled, release);
        p.grooveSwing.store (groove.swing, release);
        p.grooveAmount.store (groove.amount, release);
        p.grooveTighten.store (groove.tighten, release);
        p.grooveAccent.store (groove.accent, release);
        p.grooveDiv.store (groove.stepsPerBeat, release);

        p.customNoteSettings = roll.getKeyNoteSettings();
        const auto snap = roll.getTuningSnap();
        p.tuneSnapOn = snap.on;
        p.tuneSnapIdx = snap.index;
        p.tuneSnapHz = snap.referenceHz;

        auto& recorderSwitches = p.midiRecorder;
        recorderSwitches.midiRecordEnabled.store (roll.recordSwitches.notes, release);
        recorderSwitches.recordBend.store (roll.recordSwitches.pitchBend, release);
        recorderSwitches.recordPressure.store (roll.recordSwitches.pressureRecordArmed, release);
        recorderSwitches.recordSlide.store (roll.recordSwitches.slideRecordArmed, release);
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
