// The curve tools' state and code: the Brush stroke and its settings panel, and the open simplify
// dialog with the curves it saved at opening, its preview, apply and cancel steps. Message thread
// only.
#pragma once

#include "dialogs/SimplifyDialog.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct RollCurveTools
{
    explicit RollCurveTools (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Curve tools: the Brush stroke and its settings panel, and the open simplify.
    std::vector<RollBrushSample> brushStroke;
    juce::Rectangle<float> brushPanelBounds, brushPanelDragBounds, brushSliderBounds, brushSnapRowBounds;
    juce::Point<float> brushPanelOffset;             // how far the user dragged the panel from home
    std::unique_ptr<SimplifyDialog> simplifyDialog;
    int simplifyBudget = -1;                         // last budget chosen, -1 none
    bool simplifyRemoveBeziers = false;
    bool simplifyRoundToSemitone = false;
    std::map<int, std::vector<PitchPoint>> simplifyPitchBackup;        // note id -> points at opening
    std::map<int, std::vector<PitchPoint>> simplifyExpressionBackup;   // note id -> curve at opening
    std::vector<PitchPoint> simplifyLaneBackup;
    std::vector<LfoSpan> simplifyLaneSpansBackup;    // a lane preview may drop spans; Cancel restores them
    int simplifyLaneId = -1;

    // Simplify steps.
    int simplifyCurveMode() const noexcept;
    void showSimplifyDialog (int maxPoints, int curveCount, int totalPoints,
                             std::function<void (int)> preview, std::function<void()> apply, std::function<void()> cancel);
    void openExpressionSimplifyFor (int mode);
    void rememberSimplifyChoices (int budget);
    void previewPitchSimplify (int budget);
    void applyPitchSimplify();
    void cancelPitchSimplify();
    void previewSegmentSimplify (int noteId, int firstIndex, int lastIndex, int selectedCount, int budget);
    void applySegmentSimplify();
    void cancelSegmentSimplify (int noteId);
    void previewExpressionSimplify (int mode, int budget);
    void applyExpressionSimplify();
    void cancelExpressionSimplify (int mode);
    void writeExpressionCurve (int noteId, int mode, const std::vector<PitchPoint>& points);
    void previewCCLaneSimplify (int laneId, int budget);
    void applyCCLaneSimplify();
    void cancelCCLaneSimplify (int laneId);
    void closeSimplifyDialog();
};
