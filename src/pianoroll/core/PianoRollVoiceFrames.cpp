// Piano roll core: the live voice trace's frames. The editor's voice step appends one frame per
// tick while a take is sung; the trace painter draws them.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/view/RollVoiceTrace.h"

namespace
{
constexpr int kTraceRepaintWidth = 48;   // px around a new frame's x
constexpr int kFirstExpressionKind = 1, kLastExpressionKind = 4;
} // namespace

void PianoRollEditor::beginVoiceFrames (int routeKind)
{
    voiceTake->voiceTrace.clear();
    // The full take's room up front, so that appending on the timer never reallocates.
    voiceTake->voiceTrace.reserve ((size_t) kMaxVoiceTracePoints);
    voiceTake->voiceRouteKind = routeKind;
}

int PianoRollEditor::getVoiceTakeTarget() const noexcept
{
    if (! expressionPanel.expressionPanelOpen || expressionPanel.expressionTab < kFirstExpressionKind || expressionPanel.expressionTab > kLastExpressionKind)
        return -1;
    return expressionPanel.expressionTab;
}

void PianoRollEditor::appendVoiceFrame (double beat, float heldPitch, float livePitch, float routedValue, int routeKind,
                                        float pressure, float slide, float pan)
{
    // Values of different controllers never share one trace.
    if (routeKind != voiceTake->voiceRouteKind)
    {
        for (auto& point : voiceTake->voiceTrace)
            point.routedValue = -1.0f;
        voiceTake->voiceRouteKind = routeKind;
    }

    if ((int) voiceTake->voiceTrace.size() >= kMaxVoiceTracePoints)
        return;

    voiceTake->voiceTrace.push_back ({ (float) beat, heldPitch, livePitch, routedValue, pressure, slide, pan });
    repaint ((int) beatToX (beat) - kTraceRepaintWidth / 2, viewModel.headerHeight, kTraceRepaintWidth, getHeight() - viewModel.headerHeight);
}

void PianoRollEditor::setLiveTraceOn (bool on)
{
    voiceTake->liveTraceOn = on;
    if (! on && ! voiceTake->voiceTrace.empty())
    {
        voiceTake->voiceTrace.clear();
        repaint();
    }
    repaint();
}

void PianoRollEditor::setVoicePitchMarkers (float smoothed, float raw)
{
    if (smoothed == voiceTake->voiceHeldPitch && raw == voiceTake->voiceLivePitch)
        return;

    voiceTake->voiceHeldPitch = smoothed;
    voiceTake->voiceLivePitch = raw;
    // The markers sit on the key column and reach 24 px past it.
    repaint (0, viewModel.headerHeight, viewModel.keyColumnWidth + 24, getHeight() - viewModel.headerHeight);
}
