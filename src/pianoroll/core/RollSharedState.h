// The roll's state that several concerns share, one plain struct each, declared beside the code
// that owns it, and the accessors through which the editor window keeps the values it mirrors into
// the plug-in state. The roll inherits it, so the accessors are the roll's own; its concerns and the
// editor window read and write the structs directly. Message thread only.
#pragma once

#include "pianoroll/core/RollDisplaySettings.h"
#include "pianoroll/core/RollGridState.h"
#include "pianoroll/core/RollNoteLook.h"
#include "pianoroll/core/RollPanelFlags.h"
#include "pianoroll/core/RollPlaybackState.h"
#include "pianoroll/core/RollQuickSettings.h"
#include "pianoroll/core/NoteSelection.h"
#include "pianoroll/core/RollTakePrintSettings.h"
#include "pianoroll/core/RollTuningState.h"
#include "pianoroll/core/PianoRollView.h"
#include "pianoroll/panels/RollRecordArms.h"
#include "pianoroll/view/RollExpressionPanel.h"

struct RollSharedState
{
    PianoRollView viewModel;
    RollGridState gridState;
    RollTuningState tuningState;
    NoteSelection noteSelection;
    RollQuickSettings quickSettings;
    RollPanelFlags panelFlags;
    RollPlaybackState playbackState;
    RollDisplaySettings displaySettings;
    RollNoteLook noteLook;
    RollExpressionPanel expressionPanel;
    RollRecordArms recordArms;
    RollTakePrintSettings takePrint;

    // The values the editor keeps for the plug-in state, read and restored as stored: no clamping,
    // repaint or notification.
    float getScrollBeat() const noexcept { return viewModel.scrollBeat; }
    float getScrollKey() const noexcept { return viewModel.scrollKey; }
    float getHorizontalZoom() const noexcept { return viewModel.horizontalZoom; }
    float getVerticalZoom() const noexcept { return viewModel.verticalZoom; }
    bool isScaleHighlightOn() const noexcept { return gridState.scaleHighlight; }
    int getScaleRoot() const noexcept { return gridState.scaleRoot; }
    int getScaleMode() const noexcept { return gridState.scaleMode; }
    bool isScaleLockOn() const noexcept { return gridState.scaleLock; }
    void setScaleLock (bool on) noexcept { gridState.scaleLock = on; }
    bool isScalePredictorOn() const noexcept { return gridState.scalePredictor; }
    void setScalePredictor (bool on) noexcept { gridState.scalePredictor = on; }
    int getCurveLayer() const noexcept { return quickSettings.curveLayer; }
    void setCurveLayer (int layer) noexcept { quickSettings.curveLayer = layer; }
    bool isCleanViewOn() const noexcept { return displaySettings.cleanView; }
    void setCleanView (bool on) noexcept { displaySettings.cleanView = on; }
    double getUiRampD() const noexcept { return quickSettings.rampDepth; }
    void setUiRampD (double depth) noexcept { quickSettings.rampDepth = depth; }
    double getUiRampT() const noexcept { return quickSettings.rampTime; }
    void setUiRampT (double time) noexcept { quickSettings.rampTime = time; }
    bool getUiRampExt() const noexcept { return quickSettings.rampExtend; }
    void setUiRampExt (bool on) noexcept { quickSettings.rampExtend = on; }
    bool getUiRampEnd() const noexcept { return quickSettings.rampAtEnd; }
    void setUiRampEnd (bool on) noexcept { quickSettings.rampAtEnd = on; }
    double getStrumAmount() const noexcept { return quickSettings.strumAmount; }
    void setStrumAmount (double amount) noexcept { quickSettings.strumAmount = amount; }
    int getStrumDirection() const noexcept { return quickSettings.strumDirection; }
    void setStrumDirection (int direction) noexcept { quickSettings.strumDirection = direction; }
    bool getStrumKeep() const noexcept { return quickSettings.strumKeep; }
    void setStrumKeep (bool on) noexcept { quickSettings.strumKeep = on; }
    double getLastNoteLength() const noexcept { return quickSettings.lastNoteLength; }
    void setLastNoteLength (double length) noexcept { quickSettings.lastNoteLength = length; }
    int getKeyboardOctave() const noexcept { return quickSettings.keyboardOctave; }
    void setKeyboardOctave (int octave) noexcept { quickSettings.keyboardOctave = octave; }
    bool isExpressionEditorOpen() const noexcept { return expressionPanel.expressionPanelOpen; }
    int getExpressionTab() const noexcept { return expressionPanel.expressionTab; }
};
