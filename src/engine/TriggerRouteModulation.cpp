// The trigger modulation routes' arithmetic and the per-block refresh of the engine's inputs.
#include "engine/TriggerRouteModulation.h"

#include "model/CurveEvaluation.h"

#include <algorithm>

namespace TriggerRouteModulation
{
namespace
{
    constexpr double kFourteenBitScale = 16383.0;
    constexpr double kSevenBitScale = 127.0;
    constexpr int kMidiMax = 127;

    // Bend and wheel sources run 0..16383, the others 0..127; the wrong scale would push the curve
    // input far past 1 or squeeze it near 0.
    bool isFourteenBitRoute (const TriggerModRoute& route) noexcept
    {
        return route.source == TriggerModRoute::sourceNoteBend || route.source == TriggerModRoute::sourceChannel1Wheel;
    }

    // Fewer than two points describe no line, so the input passes unchanged and unclamped;
    // otherwise the curve's result is held to 0..1, which keeps the output between outMin and
    // outMax.
    double throughCurve (const std::vector<PitchPoint>& curve, double x) noexcept
    {
        if (curve.size() < 2)
            return x;
        return std::clamp (evaluateCurveHeld (curve, x), 0.0, 1.0);
    }

    int clampMidi (double value) noexcept
    {
        return std::clamp ((int) value, 0, kMidiMax);
    }
}

int readLiveModSource (const TriggerModRoute& route, const TriggerSourceValues& values) noexcept
{
    switch (route.source)
    {
        case TriggerModRoute::sourceNoteBend:      return values.noteBend.load (std::memory_order_relaxed);
        case TriggerModRoute::sourcePressure:      return values.pressure.load (std::memory_order_relaxed);
        case TriggerModRoute::sourceSlide:         return values.slide.load (std::memory_order_relaxed);
        case TriggerModRoute::sourceChannel1Wheel: return values.wheel.load (std::memory_order_relaxed);
        case TriggerModRoute::sourceController:
            // The clamp keeps a stored controller number inside the 128-entry array: 200 reads
            // entry 127.
            return values.controllers[(size_t) std::clamp (route.cc, 0, kMidiMax)].load (std::memory_order_relaxed);
        case TriggerModRoute::sourceVelocity:      return values.velocity.load (std::memory_order_relaxed);
        default:                                   return 0;
    }
}

// Bend, pressure, slide and velocity come from the slot, so two running cues can differ; the
// capture holds no wheel or controller value, so those fall through to the live reader.
int readCueHitModSource (const TriggerModRoute& route, const TriggerVoiceCapture& slot,
                         const TriggerSourceValues& values) noexcept
{
    switch (route.source)
    {
        case TriggerModRoute::sourceNoteBend: return slot.bend;
        case TriggerModRoute::sourcePressure: return slot.pressure;
        case TriggerModRoute::sourceSlide:    return slot.slide;
        case TriggerModRoute::sourceVelocity: return slot.velocity;
        default:                              return readLiveModSource (route, values);
    }
}

void applyTriggerModRoute (const TriggerModRoute& route, int raw, RouteModulation& record, double* outValue,
                           double* restValue) noexcept
{
    // On a bend route with a straight curve, raw 16383 gives x = 1, and the range -12..12 makes
    // out 12. The anchor 0.5 gives rest 0, so add mode contributes +12 semitones; raw 0
    // contributes -12.
    const double x = throughCurve (route.curve, raw / (isFourteenBitRoute (route) ? kFourteenBitScale : kSevenBitScale));
    // The anchor goes through the same curve as the input, so an input at the anchor gives a delta
    // of zero whatever the curve's shape.
    const double a = throughCurve (route.curve, route.anchor);
    const double out = route.outMin + (route.outMax - route.outMin) * x;
    const double rest = route.outMin + (route.outMax - route.outMin) * a;

    if (outValue != nullptr)
        *outValue = out;
    if (restValue != nullptr)
        *restValue = rest;

    const auto delta = (float) (out - rest);
    switch (route.target)
    {
        case TriggerModRoute::targetPitch:
            // Pitch has no override flag in the record: replacing drops what earlier routes added,
            // and later adding routes still add on top, so the order of the routes matters.
            if (route.override)
                record.pitchOffset = (float) out;
            else
                record.pitchOffset += delta;
            break;
        case TriggerModRoute::targetPressure:
            if (route.override)
            {
                // The flag and value sit apart from the offset, so a later override replaces an
                // earlier one while offsets from other routes stay in the record.
                record.pressureOverride = true;
                record.pressureValue = (float) out;
            }
            else
            {
                record.pressureOffset += delta;
            }
            break;
        case TriggerModRoute::targetSlide:
            if (route.override)
            {
                record.slideOverride = true;
                record.slideValue = (float) out;
            }
            else
            {
                record.slideOffset += delta;
            }
            break;
        case TriggerModRoute::targetVelocity:
            if (route.override)
            {
                record.velocityOverride = true;
                record.velocityValue = (float) out;
            }
            else
            {
                record.velocityOffset += delta;
            }
            break;
        // Controller targets leave the record alone; their result reaches the caller through
        // outValue and restValue.
        default:
            break;
    }
}

bool isModSourceRouted (const std::vector<TriggerModRoute>& routes, int source, int controller) noexcept
{
    for (const auto& route : routes)
        if (route.enabled && route.source == source
            && (source != TriggerModRoute::sourceController || route.cc == controller))
            return true;
    return false;
}

void refreshEngineModulation (PlaybackEngine& engine, const std::vector<TriggerModRoute>& routes,
                              bool triggerModeWithActiveTrigger, bool polyMode, const TriggerSourceValues& values,
                              const SlotCaptures& slots) noexcept
{
    // Runs before the early return, so that offsets from the previous block cannot leak into an
    // unmodulated one.
    engine.resetModulationInputs();

    if (! triggerModeWithActiveTrigger)
    {
        engine.perGroupModulation = false;
        return;
    }

    engine.perGroupModulation = polyMode;

    for (const auto& route : routes)
    {
        if (! route.enabled || route.source == TriggerModRoute::sourceNone || route.target == TriggerModRoute::targetNone)
            continue;

        if (route.bind == TriggerModRoute::bindGlobal)
        {
            double out = 0.0, rest = 0.0;
            applyTriggerModRoute (route, readLiveModSource (route, values), engine.globalModulation, &out, &rest);

            // Controller outputs are filled for globally bound routes only; once kMaxLiveCcOutputs
            // are taken, further ones are dropped.
            if (route.target == TriggerModRoute::targetController && engine.liveCcOutputCount < PlaybackEngine::kMaxLiveCcOutputs)
            {
                auto& cc = engine.liveCcOutputs[(size_t) engine.liveCcOutputCount++];
                cc.active = true;
                cc.controller = route.targetCC;
                cc.value = clampMidi (out);
                cc.absolute = route.override;
                cc.rest = clampMidi (rest);
            }
        }
        else if (route.bind == TriggerModRoute::bindCue)
        {
            // Reads the source live, unlike per-trigger binding, and stops at the first running
            // slot that holds the bound cue; without one the route does nothing.
            for (int s = 0; s < kNumTriggerSlots; ++s)
            {
                if (slots[(size_t) s].active && slots[(size_t) s].cue == route.boundCue)
                {
                    applyTriggerModRoute (route, readLiveModSource (route, values), engine.groupModulation[(size_t) s]);
                    break;
                }
            }
        }
        else if (route.bind == TriggerModRoute::bindPerTrigger)
        {
            // Each running slot is worked out from its own capture into its own record: with a
            // straight curve, anchor 0.5 and range -12..12, captured bends of 8192 and 16383 give
            // about 0 and +12 semitones.
            for (int s = 0; s < kNumTriggerSlots; ++s)
                if (slots[(size_t) s].active)
                    applyTriggerModRoute (route, readCueHitModSource (route, slots[(size_t) s], values),
                                          engine.groupModulation[(size_t) s]);
        }
    }
}
}
