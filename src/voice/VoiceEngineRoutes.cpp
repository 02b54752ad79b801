// VoiceEngine: the feature routes: curves, adaptive smoothing and sending pressure and controllers.
#include "voice/VoiceEngine.h"

float voiceNoiseWeight (float noise, float confidence) noexcept;

namespace
{
constexpr int kSlideController = 74;     // per-note slide: channel 16 only, whatever the scope
// Any scope other than these two sends to both channels, as `sendRouteValue` tests only for the
// one each channel is excluded by.
constexpr int kScopeChannelOneOnly = 2, kScopeVoiceChannelOnly = 3;
constexpr float kLowestPressure = 10.0f;

/** The panel's vowel positions: the stored jaw and tongue inputs as they are (raw) and after the
    vowel tune, which also leaves the tuned pair in `jaw` and `tongue`. */
void showVowelPosition (VoiceEngine& engine, float& jaw, float& tongue) noexcept
{
    engine.rawVowelJaw.store (jaw, std::memory_order_relaxed);
    engine.rawVowelTongue.store (tongue, std::memory_order_relaxed);
    engine.applyVowelTune (jaw, tongue);
    engine.tunedVowelJaw.store (jaw, std::memory_order_relaxed);
    engine.tunedVowelTongue.store (tongue, std::memory_order_relaxed);
}
} // namespace

float evalCurve33 (const VoiceRouteCurve& curve, float x) noexcept
{
    // At x = 1 `t` lands on the last point. Holding `k` one short of it gives a fraction of 1, so
    // the last point is returned without reading past the curve.
    const float t = juce::jlimit (0.0f, 1.0f, x) * (float) (VoiceRouteCurve::kNumPoints - 1);
    const int k = juce::jmin ((int) t, VoiceRouteCurve::kNumPoints - 2);
    const float a = curve.pointAt (k), b = curve.pointAt (k + 1);
    return a + (b - a) * (t - (float) k);
}

// One step of a low-pass whose speed adapts to the movement. `direction` counts the frames the
// target has kept pulling the same way, positive for up and negative for down, and belongs to the
// caller, who must pass the same variable each time. The slow time constant runs from 30 ms at
// `smooth` 0 to 400 ms at 1; the fast one is 12 ms.
float smoothRouteValue (float previous, float target, float smooth, double framePeriodMs, int& direction) noexcept
{
    const float delta = target - previous;
    if (delta > 0.0001f)
        direction = juce::jmax (1, direction + 1);
    else if (delta < -0.0001f)
        direction = juce::jmin (-1, direction - 1);
    else
        direction = 0;
    const double slow = 1.0 - std::exp (-framePeriodMs / (smooth * 370.0 + 30.0));
    const double fast = 1.0 - std::exp (-framePeriodMs / 12.0);
    const float threshold = smooth * 0.1f + 0.04f;
    // The fast constant joins in only for a gap above the threshold that has lasted three frames
    // in one direction, so jitter stays smoothed. At `smooth` 0.5 the threshold is 0.09: a gap of
    // 0.135 gives a weight of 0.5, and 0.18 or more gives 1.
    const float w = (std::abs (delta) < threshold || std::abs (direction) < 3) ? 0.0f
                                                                              : juce::jmin ((std::abs (delta) - threshold) / threshold, 1.0f);
    return previous + (float) (slow + (fast - slow) * w) * delta;
}

// A gate that opens over 4 dB above the floor, or over 18 dB in noise mode. With the floor at -50
// dB, a level of -48 dB gives 0.5, or 0.11 in noise mode. Zero input counts as -80 dB.
float VoiceEngine::loudnessAboveFloor (float x) const noexcept
{
    const float db = x > 0.0f ? juce::jmax (-80.0f, 20.0f * std::log10 (x)) : -80.0f;
    return juce::jlimit (0.0f, 1.0f, (db - loudRangeLowDb.load (std::memory_order_relaxed)) / (noiseMode.load (std::memory_order_relaxed) != 0 ? 18.0f : 4.0f));
}

float VoiceEngine::loudRawValue (float level, float peak) const noexcept
{
    const float mix = loudPeakMix.load (std::memory_order_relaxed);
    return loudnessNorm ((1.0f - mix) * level + mix * peak);
}

// Pulls the pair towards the nearest vowel centre, more strongly the closer it already is.
// `nearestDistance` is a squared distance: 0.01 at full strength would give a pull of 0.90, which
// the cap holds at 0.85, so a jaw of 0.5 with its centre at 0.6 moves to 0.585. The cap leaves
// some of the singer's own movement.
void VoiceEngine::applyVowelTune (float& jaw, float& tongue) const noexcept
{
    const float strength = vowelTune.load (std::memory_order_relaxed);
    if (strength <= 0.001f)
        return;
    int nearest = 0;
    float nearestDistance = 1.0e9f;
    for (int i = 0; i < kNumVowelCentres; ++i)
    {
        const float dy = tongue - vowelCentreTongue[(size_t) i].load (std::memory_order_relaxed);
        const float dx = jaw - vowelCentreJaw[(size_t) i].load (std::memory_order_relaxed);
        const float distance = juce::jmin (dy * dy + dx * dx, 1.0e9f);
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = i;
        }
    }
    const float h = juce::jmin (std::exp (-nearestDistance / 0.0968f) * strength, 0.85f);
    jaw += (vowelCentreJaw[(size_t) nearest].load (std::memory_order_relaxed) - jaw) * h;
    tongue += (vowelCentreTongue[(size_t) nearest].load (std::memory_order_relaxed) - tongue) * h;
}

// Turns a value of 0 to 1 into MIDI, with a negative `target` meaning channel pressure. `lastSent`
// holds the last scaled number, up to 127 or 16383 depending on the form, and an unchanged number
// is not sent again. While muted it is left alone, so it keeps matching what really went out.
void VoiceEngine::sendRouteValue (int target, float value, int& lastSent, int route) noexcept
{
    if (! midiCallback || muteExpression.load (std::memory_order_relaxed))
        return;
    float v = juce::jlimit (0.0f, 1.0f, value);
    if (routeInvert[(size_t) routeSlot (route)].load (std::memory_order_relaxed))
        v = 1.0f - v;
    const int scope = routeCcScope[(size_t) routeSlot (route)].load (std::memory_order_relaxed);
    const bool toChannelOne = scope != kScopeVoiceChannelOnly, toVoiceChannel = scope != kScopeChannelOneOnly;

    if (target < 0)
    {
        // Pressure ignores the scope and never falls below 10, so even a release to 0 goes out as
        // 10.
        const int d = juce::jlimit ((int) kLowestPressure, 127, (int) std::lround (v * 127.0f));
        if (d == lastSent)
            return;
        lastSent = d;
        sendMidi (juce::MidiMessage::channelPressureChange (kVoiceChannel, d));
        return;
    }
    if (cc14bit.load (std::memory_order_relaxed) && target >= 1 && target <= 31)
    {
        // Controllers 1 to 31 have their fine half 32 numbers higher. A value of 0.5 becomes 8192,
        // sent as 64 and then 0.
        const int d = (int) std::lround (v * 16383.0f);
        if (d == lastSent)
            return;
        lastSent = d;
        for (int channel : { 1, kVoiceChannel })
            if (channel == 1 ? toChannelOne : toVoiceChannel)
            {
                sendMidi (juce::MidiMessage::controllerEvent (channel, target, d >> 7));
                sendMidi (juce::MidiMessage::controllerEvent (channel, target + 32, d & 127));
            }
        return;
    }
    const int d = (int) std::lround (v * 127.0f);
    if (d == lastSent)
        return;
    lastSent = d;
    if (target == kSlideController)
    {
        sendMidi (juce::MidiMessage::controllerEvent (kVoiceChannel, target, d));
        return;
    }
    if (toChannelOne)
        sendMidi (juce::MidiMessage::controllerEvent (1, target, d));
    if (toVoiceChannel)
        sendMidi (juce::MidiMessage::controllerEvent (kVoiceChannel, target, d));
}

// Takes one input through curve, smoothing, display and sending. The smoothing also runs while the
// route is switched off, so switching it on continues from the current value. The punch route
// skips it because `runRoutes` already gives it a decay. `invertCurve` acts before smoothing and
// is separate from the inversion in `sendRouteValue`; with both on they cancel out in what is
// sent.
void VoiceEngine::sendRoute (int route, float raw, bool invertCurve) noexcept
{
    const auto slot = (size_t) route;
    routeInput[slot].store (raw, std::memory_order_relaxed);
    float c = evalCurve33 (routeCurves[slot], raw);
    if (invertCurve)
        c = 1.0f - c;
    float sent = c;
    if (route != routePunch)
    {
        routeValue[slot] = smoothRouteValue (routeValue[slot], c, routeSmoothing (route).load (std::memory_order_relaxed), framePeriod, routeDirection[slot]);
        sent = routeValue[slot];
    }
    const float lowest = route == routeLoud ? kLowestPressure : 0.0f;
    // The shown output is cut to 7-bit steps, so 0.5 appears as 63/127, and the loudness route
    // does not go below 10/127.
    routeOutput[slot].store (juce::jlimit (lowest, 127.0f, (float) (int) (sent * 127.0f)) / 127.0f, std::memory_order_relaxed);
    if (routeOnFlag (route).load (std::memory_order_relaxed))
        sendRouteValue (routeTarget (route).load (std::memory_order_relaxed), sent, routeLastSent[slot], route);
}

void VoiceEngine::runRoutes (const PitchTracker::Frame& frame, int transpose) noexcept
{
    const float low = pitchRangeLow.load (std::memory_order_relaxed), high = pitchRangeHigh.load (std::memory_order_relaxed);

    sendRoute (routeLoud, loudRawValue (frame.level, frame.peak));
    // A negative value means no reading, and the last one is kept.
    if (frame.jaw >= 0.0f)
        jawInput = frame.jaw;
    if (frame.tongue >= 0.0f)
        tongueInput = frame.tongue;
    sendRoute (routeMouth, juce::jlimit (0.0f, 1.0f, frame.brightness));
    // The tune works on copies. Applied to the stored inputs, it would pull a held vowel closer to
    // its centre with every frame.
    float jaw = jawInput, tongue = tongueInput;
    showVowelPosition (*this, jaw, tongue);
    sendRoute (routeJaw, jaw);
    sendRoute (routeTongue, tongue);
    sendRoute (routeNoise, loudnessAboveFloor (frame.level) * voiceNoiseWeight (frame.noise, frame.confidence),
               noiseInvert.load (std::memory_order_relaxed));
    sendRoute (routePitch, juce::jlimit (0.0f, 1.0f, (float) (followedPitch + transpose - low) / juce::jmax (high - low, 1.0f)));
    // Rises at once to a stronger punch and otherwise decays, with a time constant from 20 to 400
    // ms.
    punchHeld = juce::jmax (punchHeld * (float) std::exp (-framePeriod / (punchSmooth.load (std::memory_order_relaxed) * 380.0 + 20.0)), frame.punch);
    sendRoute (routePunch, punchHeld);
    sendRoute (routeClip, juce::jlimit (0.0f, 1.0f, frame.clip));
    const float bendSpan = 2.0f * juce::jmax (bendRouteRange.load (std::memory_order_relaxed), 0.25f);
    // The held note sits at 0.5. With a bend range of 2 the span is 4 semitones, so singing one
    // semitone above it gives 0.75.
    sendRoute (routeBend, juce::jlimit (0.0f, 1.0f, (float) (followedPitch + transpose - getHeldNote()) / bendSpan + 0.5f));
    sendRoute (routeGrowl, juce::jlimit (0.0f, 1.0f, frame.growl));
    if (frame.formantClarity >= 0.0f)
        resoInput = frame.formantClarity;
    sendRoute (routeReso, resoInput);
}

// Updates the inputs the panel shows without sending anything or moving the smoothed values. The
// jaw, tongue and resonance memories are shared with `runRoutes`. Pitch is shown over a fixed span
// here, 36 to 84, so 60 appears as 0.5.
void VoiceEngine::refreshRouteDisplays (const PitchTracker::Frame& frame, int transpose) noexcept
{
    routeInput[(size_t) routeLoud].store (loudRawValue (frame.level, frame.peak), std::memory_order_relaxed);
    if (frame.jaw >= 0.0f)
        jawInput = frame.jaw;
    if (frame.tongue >= 0.0f)
        tongueInput = frame.tongue;
    routeInput[(size_t) routeMouth].store (juce::jlimit (0.0f, 1.0f, frame.brightness), std::memory_order_relaxed);
    float jaw = jawInput, tongue = tongueInput;
    showVowelPosition (*this, jaw, tongue);
    routeInput[(size_t) routeJaw].store (jaw, std::memory_order_relaxed);
    routeInput[(size_t) routeTongue].store (tongue, std::memory_order_relaxed);
    routeInput[(size_t) routePitch].store (juce::jlimit (0.0f, 1.0f, (float) (referencePitch + transpose - 36.0) / 48.0f), std::memory_order_relaxed);
    routeInput[(size_t) routeGrowl].store (juce::jlimit (0.0f, 1.0f, frame.growl), std::memory_order_relaxed);
    if (frame.formantClarity >= 0.0f)
        resoInput = frame.formantClarity;
    routeInput[(size_t) routeReso].store (resoInput, std::memory_order_relaxed);
    routeInput[(size_t) routeNoise].store (juce::jlimit (0.0f, 1.0f, loudnessNorm (frame.level) * voiceNoiseWeight (frame.noise, frame.confidence)),
                                         std::memory_order_relaxed);
}

void VoiceEngine::countDownRouteReleases() noexcept
{
    for (int route = 0; route < numRoutes; ++route)
    {
        auto& countdown = routeReleaseCountdown[(size_t) route];
        // A countdown at 0 is idle; one set to 3 releases on the third call, and once. The route's
        // on flag is not asked, so a route switched off in the meantime still lets go of its
        // controller.
        if (countdown <= 0 || --countdown > 0)
            continue;
        routeOutput[(size_t) route].store (0.0f, std::memory_order_relaxed);
        sendRouteValue (routeTarget (route).load (std::memory_order_relaxed), 0.0f, routeLastSent[(size_t) route], route);
    }
}

float VoiceEngine::getRouteOutputForCc (int controller) const noexcept
{
    // The first route in order wins when several share a controller; -1 means none is sending it.
    for (int route = 0; route < numRoutes; ++route)
        if (routeOnFlag (route).load() && routeTarget (route).load() == controller)
            return routeOutput[(size_t) route].load();
    return -1.0f;
}

// Computes a route's value from a recorded frame, without the live smoothing. `first` and `second`
// are the memory that `runRoutes` keeps in members: the caller has to keep one pair per route and
// pass the frames in order, as frames without a reading repeat what is stored there.
float VoiceEngine::routeValueForTakeFrame (int route, const VoiceFrameIn& frame, float& first, float& second,
                                          double takeTempo) const noexcept
{
    const auto unit = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };
    route = juce::jlimit (0, numRoutes - 1, route);
    float raw = 0.0f;
    switch (route)
    {
        case routeLoud:  raw = loudRawValue (frame.level, frame.peak); break;
        case routeMouth: raw = unit (frame.brightness); break;
        case routeJaw:
        case routeTongue:
        {
            // Jaw is kept in the route's own cell and tongue in the other for the jaw route, the
            // other way round for the tongue route.
            float& jawCell = route == routeJaw ? first : second;
            float& tongueCell = route == routeJaw ? second : first;
            if (frame.jaw >= 0.0f)
                jawCell = frame.jaw;
            if (frame.tongue >= 0.0f)
                tongueCell = frame.tongue;
            float jaw = jawCell, tongue = tongueCell;
            applyVowelTune (jaw, tongue);
            raw = route == routeJaw ? jaw : tongue;
            break;
        }
        case routeNoise: raw = loudnessAboveFloor (frame.level) * voiceNoiseWeight (frame.noise, frame.confidence); break;
        case routePitch:
        {
            const float low = pitchRangeLow.load (std::memory_order_relaxed), high = pitchRangeHigh.load (std::memory_order_relaxed);
            const int transpose = octaveShift.load (std::memory_order_relaxed) * 12 + semitoneShift.load (std::memory_order_relaxed);
            if (frame.pitch > 20.0f)
                first = unit (((float) transpose + frame.pitch - low) / juce::jmax (high - low, 1.0f));
            raw = first;
            break;
        }
        case routeGrowl: raw = unit (frame.growl); break;
        case routeReso:
            if (frame.resonance >= 0.0f)
                first = frame.resonance;
            raw = first;
            break;
        case routeBend:
            // No held note is known here, so the bend is measured from the nearest semitone: a
            // pitch of 60.2 with a range of 2 gives 0.55.
            if (frame.pitch > 20.0f)
                first = unit ((frame.pitch - std::round (frame.pitch)) / (2.0f * juce::jmax (bendRouteRange.load (std::memory_order_relaxed), 0.25f)) + 0.5f);
            raw = first;
            break;
        case routeClip: raw = unit (frame.clip); break;
        case routePunch:
        default:
        {
            // `second` holds the beat of the previous frame, and a negative one means there is
            // none, so nothing decays. A step of 0.01 beats at a tempo of 120 is 5 ms; the limits
            // keep a jump in the beats from counting as more than 200 ms.
            const double elapsedMs = second >= 0.0f ? juce::jlimit (1.0, 200.0, (frame.beat - second) * 60000.0 / juce::jmax (takeTempo, 1.0)) : 0.0;
            second = (float) frame.beat;
            first = juce::jmax (first * (float) std::exp (-elapsedMs / (punchSmooth.load (std::memory_order_relaxed) * 380.0 + 20.0)), frame.punch);
            raw = unit (first);
            break;
        }
    }
    const float value = evalCurve33 (routeCurves[(size_t) route], raw);
    return route == routeNoise && noiseInvert.load (std::memory_order_relaxed) ? 1.0f - value : value;
}
