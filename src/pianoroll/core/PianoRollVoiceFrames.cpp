// Piano roll core: the live voice trace's frames. The editor's voice step appends one frame per
// tick while a take is sung; the trace painter draws them.
#include "pianoroll/core/PianoRollEditor.h"

namespace
{
constexpr int kTraceRepaintWidth = 48;   // px around a new frame's x
constexpr int kFirstExpressionKind = 1, kLastExpressionKind = 4;
} // namespace

void PianoRollEditor::beginVoiceFrames (int routeKind)
{
    voiceTrace.clear();
    // The full take's room up front, so that appending on the timer never reallocates.
    voiceTrace.reserve ((size_t) kMaxVoiceTracePoints);
    voiceRouteKind = routeKind;
}

int PianoRollEditor::getVoiceTakeTarget() const noexcept
{
    if (! expressionEditorOpen || expressionTab < kFirstExpressionKind || expressionTab > kLastExpressionKind)
        return -1;
    return expressionTab;
}

void PianoRollEditor::appendVoiceFrame (double beat, float heldPitch, float livePitch, float routedValue, int routeKind,
                                        float pressure, float slide, float pan)
{
    // Values of different controllers never share one trace.
    if (routeKind != voiceRouteKind)
    {
        for (auto& point : voiceTrace)
            point.routedValue = -1.0f;
        voiceRouteKind = routeKind;
    }

    if ((int) voiceTrace.size() >= kMaxVoiceTracePoints)
        return;

    voiceTrace.push_back ({ (float) beat, heldPitch, livePitch, routedValue, pressure, slide, pan });
    repaint ((int) beatToX (beat) - kTraceRepaintWidth / 2, headerHeight, kTraceRepaintWidth, getHeight() - headerHeight);
}

void PianoRollEditor::setLiveTraceOn (bool on)
{
    liveTraceOn = on;
    if (! on && ! voiceTrace.empty())
    {
        voiceTrace.clear();
        repaint();
    }
    repaint();
}

void PianoRollEditor::setLiveVoicePitch (float smoothed, float raw)
{
    if (smoothed == liveVoicePitch && raw == liveVoiceRawPitch)
        return;

    liveVoicePitch = smoothed;
    liveVoiceRawPitch = raw;
    // The markers sit on the key column and reach 24 px past it.
    repaint (0, headerHeight, keyColumnWidth + 24, getHeight() - headerHeight);
}
