// VoiceEngine: the frame loop, note onsets and releases, and the helpers the note side shares.
#include "voice/VoiceEngine.h"

#include <algorithm>

namespace
{
constexpr int kWindowSamples = 1024;       // the analysis window a frame's peakIndex lies in
constexpr float kLowestVoicePitch = 20.0f;
// Holding a note asks for just this share of the onset confidence: with a sensitivity of 0.6 a
// note starts above 0.6 and holds down to 0.33, so a wavering voice does not chop it.
constexpr float kSustainConfidenceShare = 0.55f;
constexpr float kNoiseConfidenceCeiling = 0.35f;
constexpr float kNoiseOnsetStrength = 0.22f;
constexpr double kFallbackNoisePitch = 48.0;
constexpr float kWatchConfidence = 0.55f;
constexpr int kRangeWatchFrames = 4;
constexpr double kReleaseCooldownMs = 45.0;
constexpr int kNoteOn = 1, kNoteOnAfterSplit = 2, kNoteOff = 0;

// Weighs noise down as the pitch gets surer: full weight up to confidence 0.55, a quarter from
// 0.90 on. Noise 0.8 at confidence 0.725 gives 0.625 * 0.8 = 0.5.
float noiseWeight (float noise, float confidence) noexcept
{
    return (1.0f - 0.75f * juce::jlimit (0.0f, 1.0f, (confidence - 0.55f) / 0.35f)) * juce::jlimit (0.0f, 1.0f, noise);
}

// Reorders the caller's values, so pass a copy if their order matters. The count must be above
// zero; an even count yields the upper of the two middle values.
template <typename T>
T medianInPlace (T* values, int count) noexcept
{
    std::nth_element (values, values + count / 2, values + count);
    return values[count / 2];
}
/** How many frames of framePeriodMs an onset waits in a note entry mode (3..64). */
int onsetFramesFor (int noteEntryMode, float breathGuard, double framePeriodMs) noexcept
{
    double ms = 0.0;
    switch (noteEntryMode)
    {
        case 1:  ms = 46.0; break;
        case 2:  ms = 93.0; break;
        case 3:  ms = 14.0; break;
        default: ms = 6.0 + 17.0 * breathGuard; break;
    }
    // At a 5 ms frame the modes 1, 2 and 3 give 9, 19 and 3 frames. The 0.5 ms floor keeps a zero
    // period from dividing.
    return juce::jlimit (3, 64, (int) std::lround (ms / juce::jmax (framePeriodMs, 0.5)));
}
} // namespace

float voiceNoiseWeight (float noise, float confidence) noexcept { return noiseWeight (noise, confidence); }

void VoiceEngine::prepare (double sampleRate, int hopSamples, double bendRangeSemitones, MidiCallback callback)
{
    midiCallback = std::move (callback);
    bendRange = bendRangeSemitones > 0.0 ? bendRangeSemitones : kDefaultBendRange;
    hop = juce::jmax (1, hopSamples);
    // Hop 128 at 48000 Hz gives 2.67 ms. The frame loop uses the plain member; the atomic copy
    // serves onsetFrameCount.
    framePeriod = (double) hop * 1000.0 / juce::jmax (sampleRate, 1.0);
    framePeriodMs.store (framePeriod);
    smoothedCount = smoothedIndex = 0;
    heldNote.store (-1);
    soundingNote = -1;
    framesSinceOnset = -1;
    releaseCount = 0;
    routeValue[(size_t) routeLoud] = 0.0f;
    noteEventCount.store (0);
    feedbackSuppressed.store (false);
    feedbackSeen.store (false);
    restartSteadyDetector();
    routeLastSent.fill (-1);
}

int VoiceEngine::onsetWaitFrames() const noexcept
{
    return onsetFramesFor (noteEntryMode.load (std::memory_order_relaxed), breathGuard.load (std::memory_order_relaxed), framePeriod);
}

// Same count as onsetWaitFrames, but from the atomic period, so it does not touch the plain member
// that prepare writes.
int VoiceEngine::onsetFrameCount() const noexcept
{
    return onsetFramesFor (noteEntryMode.load (std::memory_order_relaxed), breathGuard.load (std::memory_order_relaxed),
                           framePeriodMs.load (std::memory_order_relaxed));
}

// Maps a linear level to 0..1 across the loudness range in dB. With a range of -50 to -10 dB, a
// level of 0.1 is -20 dB and gives 0.75. A range narrower than 1 dB, or an inverted one, counts as
// 1 dB wide.
float VoiceEngine::loudnessNorm (float x) const noexcept
{
    if (x < 0.00001f)
        return 0.0f;
    const float db = juce::jmax (-80.0f, 20.0f * std::log10 (x));
    const float lo = loudRangeLowDb.load (std::memory_order_relaxed), hi = loudRangeHighDb.load (std::memory_order_relaxed);
    return juce::jlimit (0.0f, 1.0f, (db - lo) / juce::jmax (hi - lo, 1.0f));
}

int VoiceEngine::nearestScaleNote (double x) const noexcept
{
    const int n = (int) std::lround (x);
    const unsigned mask = tuneScaleMask.load (std::memory_order_relaxed);
    if (mask == 0)
        return n;
    const int root = tuneKeyRoot.load (std::memory_order_relaxed);
    int best = n;
    double bestDistance = 1.0e9;
    // Six semitones to each side cover all twelve pitch classes, so a scale with a single note
    // still finds a match.
    for (int candidate = n - 6; candidate <= n + 6; ++candidate)
    {
        // The second modulo keeps the shift below from going negative: candidate 3 with root 5
        // gives -2, then 10.
        const int pitchClass = ((candidate - root) % 12 + 12) % 12;
        if ((mask & (1u << pitchClass)) == 0)
            continue;
        const double distance = std::abs (x - candidate);
        // The strict comparison leaves a tie with the lower note, as candidates rise.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

int VoiceEngine::tuneTargetNote (double x) noexcept
{
    int best = nearestScaleNote (x);
    const unsigned mask = tuneScaleMask.load (std::memory_order_relaxed);
    // The lowest int marks "no previous target". Testing for it first also keeps the subtraction
    // below from overflowing.
    if (lastTunedNote != std::numeric_limits<int>::min())
    {
        const int pitchClass = ((lastTunedNote - tuneKeyRoot.load (std::memory_order_relaxed)) % 12 + 12) % 12;
        const bool inMask = mask == 0 || (mask & (1u << pitchClass)) != 0;
        if (inMask && std::abs (x - lastTunedNote) < std::abs (x - best) + 0.15)
            best = lastTunedNote;
    }
    lastTunedNote = best;
    return best;
}

// Tells how hard to pull towards a note at this distance: fully within half the reach, not at all
// beyond it, and a smooth curve between. Flex 0 to 1 shrinks the reach from 1.0 to 0.2 semitones.
// At flex 0.5 the reach is 0.6, and a distance of 0.45 gives t = 0.5 and strength 0.5.
double VoiceEngine::tuneStrength (double distance) const noexcept
{
    const double a = 1.0 - 0.8 * juce::jlimit (0.0, 1.0, (double) flexAmount.load (std::memory_order_relaxed));
    const double d = std::abs (distance);
    if (d <= a * 0.5)
        return 1.0;
    if (d >= a)
        return 0.0;
    const double t = (a - d) / (a * 0.5);
    return t * t * (3.0 - 2.0 * t);
}

void VoiceEngine::sendNoteOn (int note, int velocity) noexcept
{
    if (muteNotes.load (std::memory_order_relaxed) || ! midiCallback)
        return;
    sendMidi (juce::MidiMessage::noteOn (kVoiceChannel, note, (juce::uint8) velocity));
    // Set only when the note-on really goes out, so under a note mute heldNote and soundingNote
    // differ; followNoteMute relies on that difference.
    soundingNote = note;
}

void VoiceEngine::sendNoteOff (int note) noexcept
{
    // A note that sounds is ended even under a mute set since it started: it would hang otherwise.
    if (note == soundingNote)
        soundingNote = -1;
    else if (muteNotes.load (std::memory_order_relaxed))
        return;
    sendMidi (juce::MidiMessage::noteOff (kVoiceChannel, note));
}

void VoiceEngine::followNoteMute (const PitchTracker::Frame& frame, bool voiceSustains) noexcept
{
    // The engine keeps following the voice under the mute (the key detection counts its notes),
    // so the held note and what the synth plays can part; each frame brings them together again.
    if (muteNotes.load (std::memory_order_relaxed))
    {
        if (soundingNote >= 0)
        {
            sendMidi (juce::MidiMessage::noteOff (kVoiceChannel, soundingNote));
            soundingNote = -1;
        }
        return;
    }

    // A steady voice never starts another note by itself, so the note whose start the mute
    // swallowed starts now, with its onset's bend and velocity.
    const int held = getHeldNote();
    // A note already fading must not start late, hence the demand for a sustaining voice. Once the
    // note sounds, held equals soundingNote and later frames stop here.
    if (held < 0 || held == soundingNote || ! voiceSustains)
        return;
    // The bend goes first, so that the note starts at its pitch instead of sliding there.
    sendPitchBend (currentBend);
    sendNoteOn (held, lastVelocity);
    // The panel marks where the synth's note began, as it does for every other start.
    if (soundingNote == held)
        logNoteEvent (timeBase.load (std::memory_order_relaxed) - (kWindowSamples - frame.peakIndex), kNoteOn);
}

void VoiceEngine::sendPitchBend (double semitones) noexcept
{
    if (muteNotes.load (std::memory_order_relaxed))
        return;
    // The wheel has 14 bits with its centre at 8192. With a range of 2 semitones, a bend of +1
    // gives 12288; the full +2 would be 16384 and is clipped to 16383.
    const int value = juce::jlimit (0, 16383, (int) std::lround (semitones / bendRange * 8192.0) + 8192);
    lastBendSent = value;
    sendMidi (juce::MidiMessage::pitchWheel (kVoiceChannel, value));
}

// Glides towards the target by at most 1.5 semitones a call, which turns a pitch jump into several
// steps.
void VoiceEngine::sendPitchBendLimited (double target) noexcept
{
    constexpr double kMaxStep = 1.5;
    currentBend += juce::jlimit (-kMaxStep, kMaxStep, target - currentBend);
    const int value = juce::jlimit (0, 16383, (int) std::lround (currentBend / bendRange * 8192.0) + 8192);
    // Changes of one or two wheel steps are not sent. The comparison is with the last value sent,
    // while currentBend moves on regardless, so slow drifts add up and still go out.
    if (std::abs (value - lastBendSent) <= 2)
        return;
    lastBendSent = value;
    sendMidi (juce::MidiMessage::pitchWheel (kVoiceChannel, value));
}

// Ring buffer for a single writer: the entry is filled before the count is published with release
// order, so a reader that acquires the count sees the finished entry. With two writers, both could
// take the same slot.
void VoiceEngine::logNoteEvent (std::int64_t time, int kind) noexcept
{
    const int count = noteEventCount.load (std::memory_order_relaxed);
    noteEvents[(size_t) (count % kNoteEventCapacity)] = { time, kind };
    noteEventCount.store (count + 1, std::memory_order_release);
}

void VoiceEngine::pushTrace (float input, float output, float held) noexcept
{
    const int index = traceIndex.load (std::memory_order_relaxed);
    const auto slot = (size_t) (index % kTraceCapacity);
    traceInput[slot] = input;
    traceOutput[slot] = output;
    traceHeld[slot] = held;
    // Published last, as in logNoteEvent, so that the three values of a slot are in place before
    // the index covers them.
    traceIndex.store (index + 1, std::memory_order_release);
}

void VoiceEngine::watchRange (const PitchTracker::Frame& frame) noexcept
{
    if (! (frame.pitch > 12.0f && frame.pitch < 127.0f && frame.confidence > kWatchConfidence))
        return;
    const float low = pitchRangeLow.load (std::memory_order_relaxed), high = pitchRangeHigh.load (std::memory_order_relaxed);
    // Half a semitone of tolerance: with a top of 72, a pitch of 72.4 counts as inside and 72.6 as
    // outside. Frames too unsure to judge return above and leave the count and the flag as they
    // were.
    if (frame.pitch > high + 0.5f || frame.pitch < low - 0.5f)
    {
        if (++rangeFrames >= kRangeWatchFrames)
            outOfRange.store (frame.pitch > high ? 1 : -1, std::memory_order_relaxed);
    }
    else
    {
        rangeFrames = 0;
        outOfRange.store (0, std::memory_order_relaxed);
    }
}

void VoiceEngine::handleFlush() noexcept
{
    releaseHeldNote (kWindowSamples);
    // The pad's note-off must go out here, because the countdown that would have sent it is zeroed
    // below.
    if (soundingPadNote >= 0)
    {
        sendMidi (juce::MidiMessage::noteOff (kVoiceChannel, soundingPadNote));
        soundingPadNote = -1;
    }
    inHit = false;
    hitState = -1;
    padGuard.fill (0);
    padNoteOffCountdown = padSuppression = 0;
    reOnset = false;
    renoteCount = 0;
    pendingJump = 0.0;
    onsetWait = 0;
    noiseOnsetCount = 0;
}

void VoiceEngine::processFrame (const PitchTracker::Frame& frame) noexcept
{
    // The release's own copy of the frame period follows every frame, auto-tune on or off: copied
    // only in the auto-tune step, it kept its 2.67 ms start with auto-tune at 0, and a release or
    // retrigger guard then counted about twice the frames it should at a 5 ms frame.
    releaseFramePeriod = framePeriod;
    noteFrameReadings (frame);

    if (triggersActive.load (std::memory_order_relaxed) || teachArmed.load (std::memory_order_relaxed))
        matchTriggerFrame (frame);
    else if (inHit)
    {
        // The matcher no longer sees the hit end: followed on once triggers come back, it would
        // take the next hit for its own tail and never decide on it.
        inHit = false;
        hitState = -1;
    }
    for (auto& guard : padGuard)
        guard = juce::jmax (0, guard - 1);
    if (padNoteOffCountdown > 0 && --padNoteOffCountdown == 0 && soundingPadNote >= 0)
    {
        sendMidi (juce::MidiMessage::noteOff (kVoiceChannel, soundingPadNote));
        soundingPadNote = -1;
    }

    watchRange (frame);

    // The exchange consumes the request, so one request flushes once. It comes after the trigger
    // matching, so a hit begun in this very frame is dropped too.
    if (releaseRequested.exchange (false, std::memory_order_acq_rel))
        handleFlush();

    // Written before the mute can return, so the attack search in onsetPath has an unbroken run of
    // levels once the mute ends.
    levelRing[levelCount % kLevelRing] = frame.peak;
    ++levelCount;

    if (mute.load (std::memory_order_relaxed))
    {
        if (getHeldNote() >= 0)
            releaseHeldNote (kWindowSamples);
        return;
    }
    if (! midiCallback)
        return;

    countDownRouteReleases();

    const int transpose = semitoneShift.load (std::memory_order_relaxed) + 12 * octaveShift.load (std::memory_order_relaxed);
    const float sens = sensitivity.load (std::memory_order_relaxed);
    const float off = gateOff.load (std::memory_order_relaxed);
    // Starting a note needs the full sensitivity and the upper gate, holding it a lower confidence
    // and gateOff. The two sets of thresholds keep a borderline voice from toggling the note.
    const bool voiced = frame.confidence > sens && frame.peak > gateOn.load (std::memory_order_relaxed) && frame.pitch > kLowestVoicePitch;
    const bool sustain = frame.confidence > kSustainConfidenceShare * sens && frame.peak > off && frame.pitch > kLowestVoicePitch;
    const int held = getHeldNote();
    const bool hold = sustain || (offOnGateOffOnly.load (std::memory_order_relaxed) && held >= 0 && frame.peak > off);
    // A note the voice's noise started never turns voiced by itself: its noise keeps it going.
    followNoteMute (frame, sustain || (noiseNote && hold));

    // One path runs per frame. It is picked from the held note read above, so a note started in
    // onsetPath reaches sustainPath or releasePath on the next frame at the earliest.
    if (held < 0)
        onsetPath (frame, voiced, transpose);
    else if (hold)
        sustainPath (frame, transpose);
    else
        releasePath (frame, transpose);
}

void VoiceEngine::forceRouteResend() noexcept
{
    for (int route : { (int) routeLoud, (int) routeMouth, (int) routeNoise, (int) routeTongue, (int) routeJaw, (int) routePitch, (int) routeGrowl })
        routeLastSent[(size_t) route] = -1;
}

// Starts a note from unpitched noise on the second frame that qualifies, and returns true so that
// onsetPath stops. A weak frame in between does not reset the count; a peak below gateOff does.
bool VoiceEngine::noiseOnset (const PitchTracker::Frame& frame, int transpose) noexcept
{
    if (frame.peak < gateOff.load (std::memory_order_relaxed))
        noiseOnsetCount = 0;

    const float loud = loudnessNorm (frame.level);
    const float weight = noiseWeight (frame.noise, frame.confidence);
    if (! (noiseStartsNotes.load (std::memory_order_relaxed) && frame.peak > gateOn.load (std::memory_order_relaxed)
           && frame.confidence < kNoiseConfidenceCeiling && loud * weight > kNoiseOnsetStrength))
        return false;
    if (++noiseOnsetCount < 2)
        return false;
    noiseOnsetCount = 0;

    // The base is untransposed, but lastNote was stored transposed, so the shift comes off here
    // and is added back below. Without an earlier note the last followed pitch serves, then the
    // fixed fallback.
    const double base = lastNote >= 0 ? (double) (lastNote - transpose) : (referencePitch > kLowestVoicePitch ? referencePitch : kFallbackNoisePitch);
    const int note = juce::jlimit (0, 127, (int) std::lround (transpose + base));
    // The note is whole, so the bend carries the rest: a reference of 57.3 without transposition
    // plays 57 with a bend of 0.3. Bend policy 1 starts at the centre instead.
    currentBend = bendPolicy.load (std::memory_order_relaxed) == 1 ? 0.0 : transpose + base - note;
    sendPitchBend (currentBend);
    const int velocity = juce::jlimit (25, 127, (int) (loud * 90.0f + 25.0f));
    lastVelocity = velocity;
    sendNoteOn (note, velocity);
    logNoteEvent (timeBase.load (std::memory_order_relaxed) - (kWindowSamples - frame.peakIndex), kNoteOn);
    heldNote.store (note, std::memory_order_release);
    lastNote = note;
    routeValue[(size_t) routeLoud] = juce::jmax (0.25f, loud);
    routeValue[(size_t) routeMouth] = juce::jlimit (0.0f, 1.0f, frame.brightness);
    routeValue[(size_t) routeNoise] = juce::jlimit (0.0f, 1.0f, loud * weight);
    forceRouteResend();
    referencePitch = followedPitch = base;
    pendingJump = 0.0;
    peakFollower = frame.level;
    inDip = false;
    onsetWait = 0;
    // Lets processFrame keep this note going on hold alone, since its voice may never pass the
    // pitch test.
    noiseNote = true;
    noiseNoteVoiced = 0;
    framesSinceOnset = 0;
    releaseCount = 0;
    restartSteadyDetector();
    return true;
}

void VoiceEngine::onsetPath (const PitchTracker::Frame& frame, bool voiced, int transpose) noexcept
{
    // Runs down ahead of the early returns, so the guard elapses during a cooldown or pad
    // suppression as well.
    if (retrigger > 0)
        --retrigger;
    if (cooldown > 0)
    {
        --cooldown;
        onsetWait = 0;
        return;
    }
    if (padSuppression > 0)
    {
        --padSuppression;
        onsetWait = 0;
        noiseOnsetCount = 0;
        return;
    }

    if (noiseOnset (frame, transpose))
        return;

    const float guard = breathGuard.load (std::memory_order_relaxed);
    // Breath guard raises the confidence needed by up to 20 percent: a sensitivity of 0.5 becomes
    // 0.6 at full guard.
    if (! (voiced && frame.confidence >= sensitivity.load (std::memory_order_relaxed) * (1.0f + 0.2f * guard)))
    {
        onsetWait = 0;
        onsetPeak = onsetSum = 0.0f;
        onsetCount = 0;
        return;
    }
    onsetPeak = juce::jmax (onsetPeak, frame.level);
    onsetSum += frame.level;
    ++onsetCount;
    std::memmove (pitchHistory, pitchHistory + 1, sizeof (float) * (kHistory - 1));
    pitchHistory[kHistory - 1] = frame.pitch;

    // Placed after the gathering, so levels and pitches from the guard time already count when the
    // wait begins.
    if (retrigger > 0)
        return;

    const int mode = noteEntryMode.load (std::memory_order_relaxed);
    const bool staccato = mode == 3;
    const int w = onsetWaitFrames();
    const double period = juce::jmax (framePeriod, 0.5);
    // Staccato ignores the velocity look-ahead; the other modes take the longer wait. At 5 ms
    // frames, w = 9 and a look-ahead of 60 ms give 12 frames.
    const int framesToWait = staccato ? w : juce::jmax (w, (int) std::ceil (velLookaheadMs.load (std::memory_order_relaxed) / period));
    if (onsetWait == 0)
        onsetOffset = frame.peakIndex;
    if (++onsetWait < framesToWait)
        return;

    const int spanCount = juce::jmin (w, kHistory);
    const float* span = pitchHistory + kHistory - spanCount;
    const auto [lo, hi] = std::minmax_element (span, span + spanCount);
    // In mode 0 the allowed pitch spread shrinks from 1.6 semitones to 0.4 as breath guard rises
    // from 0 to 1.
    const double allowedSpread = mode == 0 ? 1.6 - 1.2 * guard : (staccato ? 0.35 : 0.6);
    if (*hi - *lo > allowedSpread)
    {
        // Staccato stops insisting on a steady pitch after about 90 ms, which is 18 unsteady
        // frames at 5 ms. The other modes keep waiting.
        const bool giveUp = staccato && ++unstableCount >= (int) std::lround (90.0 / period);
        if (! giveUp)
        {
            // Stepping back to w - 1 instead of 0 tests again on the next frame when w is the
            // whole wait. With w = 9 and a wait of 12, four more frames pass first.
            onsetWait = w - 1;
            return;
        }
    }
    unstableCount = 0;

    float recent[kHistory];
    int count = spanCount;
    // Outside mode 0 the newest third decides, at least three frames, which leaves out the scoop
    // into the note: 19 frames use the last 6.
    if (mode != 0 && count >= 3)
        count = juce::jmax (3, count / 3);
    std::copy (pitchHistory + kHistory - count, pitchHistory + kHistory, recent);
    const double p = medianInPlace (recent, count);

    // The note and its bend.
    lastTunedNote = std::numeric_limits<int>::min();
    onNoteFrames = 0;
    retuneOffset = tuneTargetNote (p) - p;
    tuneWeight = tuneGate.load (std::memory_order_relaxed) ? 1.0 : 0.0;
    // Tuning works on the sung pitch, and the transposition is added afterwards. A pitch of 61.7
    // aimed at 62 with amount 0.5, full strength and an open gate gives 61.85, so note 62 with a
    // bend of -0.15.
    const double target = transpose + p + tuneWeight * autoTuneAmount.load (std::memory_order_relaxed) * tuneStrength (retuneOffset) * retuneOffset;
    const int note = juce::jlimit (0, 127, noteSnapKey.load (std::memory_order_relaxed) ? nearestScaleNote (target) : (int) std::lround (target));
    previewBend = 0.0;
    currentBend = (staccato || bendPolicy.load (std::memory_order_relaxed) == 1) ? 0.0 : target - note;
    sendPitchBend (currentBend);

    // Velocity from the onset's level, its attack time or both.
    const float level = onsetCount > 0 ? 0.65f * onsetPeak + 0.35f * onsetSum / (float) onsetCount : onsetPeak;
    float v = loudnessNorm (level);
    if (const int source = velSource.load (std::memory_order_relaxed); source > 0)
    {
        const float quiet = 0.25f * juce::jmax (onsetPeak, 0.0001f);
        int k = 15;
        // Walks back to the latest frame no louder than a quarter of the onset peak; the distance
        // is the attack time. If none is found, 15 frames stand.
        for (int back = 1; back <= 15 && back <= levelCount; ++back)
            if (levelRing[(levelCount - back) % kLevelRing] <= quiet)
            {
                k = back;
                break;
            }
        const double attackMs = juce::jmax (k * period, 6.0);
        // Attack time on a log scale: 12 ms or less gives 1, 150 ms or more gives 0, and 40 ms
        // about 0.52.
        const float a = (float) juce::jlimit (0.0, 1.0, 1.0 - (std::log (attackMs) - std::log (12.0)) / (std::log (150.0) - std::log (12.0)));
        v = source == 1 ? a : (a + v) * 0.5f;
    }
    const int velocity = juce::jlimit (25, 127, (int) (v * 102.0f + 25.0f));
    lastVelocity = velocity;

    sendNoteOn (note, velocity);
    // Dates the note to the peak in the first waiting frame, not to now. With a wait of 9, hop 240
    // and a peak at 700, that is 324 + 8 * 240 = 2244 samples back. This must run before onsetWait
    // is cleared.
    logNoteEvent (timeBase.load (std::memory_order_relaxed) - (kWindowSamples - onsetOffset) - (std::int64_t) juce::jmax (onsetWait - 1, 0) * hop,
                  reOnset ? kNoteOnAfterSplit : kNoteOn);
    reOnset = false;
    heldNote.store (note, std::memory_order_release);
    lastNote = note;
    noiseNote = false;
    releaseCount = 0;
    onsetWait = 0;

    routeValue[(size_t) routeLoud] = juce::jmax (0.3f, loudnessNorm (level));
    routeValue[(size_t) routeMouth] = juce::jlimit (0.0f, 1.0f, frame.brightness);
    routeValue[(size_t) routeNoise] = 0.0f;
    forceRouteResend();
    peakFollower = level;
    inDip = false;

    // A pitch outside the singer's range is heard an octave or two off.
    const double low = pitchRangeLow.load (std::memory_order_relaxed), high = pitchRangeHigh.load (std::memory_order_relaxed);
    auto inside = [low, high] (double x) { return x > low - 0.5 && x < high + 0.5; };
    double folded = p;
    // With a range of 48 to 72, a pitch of 79 folds to 67 and 88 to 64. If neither octave fits,
    // the pitch stays as heard.
    if (p > high + 0.5)
        folded = inside (p - 12) ? p - 12 : (inside (p - 24) ? p - 24 : p);
    else if (p < low - 0.5)
        folded = inside (p + 12) ? p + 12 : (inside (p + 24) ? p + 24 : p);
    // Only the reference for following is folded; the note sent above keeps the pitch as heard.
    referencePitch = followedPitch = folded;
    framesSinceOnset = 0;
    pendingJump = 0.0;
    onsetPeak = onsetSum = 0.0f;
    onsetCount = 0;
    restartSteadyDetector();
}

void VoiceEngine::releasePath (const PitchTracker::Frame& frame, int transpose) noexcept
{
    pushTrace (-1.0f, -1.0f, (float) (getHeldNote() + 1));
    displayInputPitch.store (-1.0f, std::memory_order_relaxed);
    displayOutputPitch.store (-1.0f, std::memory_order_relaxed);
    displayTunedNote.store (-1, std::memory_order_relaxed);
    refreshRouteDisplays (frame, transpose);

    if (! inDip)
    {
        inDip = true;
        dipMin = frame.level;
    }
    dipMin = juce::jmin (dipMin, frame.level);

    // Fades the loudness controller while the release runs. With a 100 ms release and 5 ms frames
    // the time constant is 30 ms, so each frame keeps about 85 percent. It stops once the last
    // value sent is 12 or less.
    if (pressureEnabled.load (std::memory_order_relaxed) && routeLastSent[(size_t) routeLoud] > 12)
    {
        routeValue[(size_t) routeLoud] *= (float) std::exp (-framePeriod / juce::jmax (releaseMs.load (std::memory_order_relaxed) * 0.3, 10.0));
        sendRouteValue (routeTarget (routeLoud).load (std::memory_order_relaxed), routeValue[(size_t) routeLoud], routeLastSent[(size_t) routeLoud], routeLoud);
    }

    ++releaseCount;
    // The comparison is strict: 100 ms at 5 ms frames ends the note on the 21st frame. Releases
    // shorter than 10 ms count as 10.
    if (releaseCount * framePeriod > juce::jmax (releaseMs.load (std::memory_order_relaxed), 10.0f))
    {
        // Set here and not in releaseHeldNote, so a flush or a mute adds no cooldown of its own.
        cooldown = (int) (kReleaseCooldownMs / juce::jmax (framePeriod, 1.0));
        // Counts back the frames spent waiting plus one window, which dates the note-off near the
        // moment the voice stopped.
        releaseHeldNote ((std::int64_t) releaseCount * hop + kWindowSamples);
    }
}

// Ends the held note and arms the guards for the next one. The exchange hands the old note to one
// caller, so a second call finds -1 and sends nothing, yet the waiting state is cleared either
// way.
void VoiceEngine::releaseHeldNote (std::int64_t samplesBack) noexcept
{
    const int old = heldNote.exchange (-1, std::memory_order_acq_rel);
    onsetWait = 0;
    noiseNote = false;
    noiseNoteVoiced = 0;
    if (old < 0 || ! midiCallback)
        return;

    const double period = juce::jmax (releaseFramePeriod, 0.5);
    retrigger = (int) std::lround (retrigGuardMs.load (std::memory_order_relaxed) / period);
    sendNoteOff (old);
    // Centred after the note-off: the other way round, the note would jump in pitch while still
    // held. lastBendSent follows, so that sendPitchBendLimited compares with what the synth has.
    sendMidi (juce::MidiMessage::pitchWheel (kVoiceChannel, 8192));
    lastBendSent = 8192;
    currentBend = 0.0;
    logNoteEvent (timeBase.load (std::memory_order_relaxed) - samplesBack, kNoteOff);
    reOnset = false;
    for (int route = 0; route < numRoutes; ++route)
    {
        const int ms = routeReleaseMs[(size_t) route].load (std::memory_order_relaxed);
        // Zero means no release for this route, so a short time is raised to one frame: 3 ms at a
        // 5 ms period would otherwise truncate to 0.
        routeReleaseCountdown[(size_t) route] = ms > 0 ? juce::jmax (1, (int) (ms / period)) : 0;
    }
    releaseCount = 0;
}

// Gives up the held note without sending MIDI: the caller gets it, or -1 if none was held, and
// must send the note-off itself.
int VoiceEngine::takeHeldNote (std::int64_t samplesBack) noexcept
{
    const int old = heldNote.exchange (-1, std::memory_order_acq_rel);
    // What sounds is the caller's to end now: a mute set later must not end it a second time.
    soundingNote = -1;
    onsetWait = 0;
    noiseNote = false;
    noiseNoteVoiced = 0;
    if (old >= 0)
        logNoteEvent (timeBase.load (std::memory_order_relaxed) - samplesBack, kNoteOff);
    return old;
}

// Ends the note to make way for one that follows directly. Unlike releaseHeldNote it leaves the
// bend, the route countdowns and the retrigger guard alone.
void VoiceEngine::endNoteForNewOnset (const PitchTracker::Frame& frame, bool logOff) noexcept
{
    const int old = heldNote.exchange (-1, std::memory_order_acq_rel);
    if (old >= 0)
        sendNoteOff (old);
    if (logOff)
        logNoteEvent (timeBase.load (std::memory_order_relaxed) - kWindowSamples, kNoteOff);
    framesSinceOnset = -1;
    onsetOffset = frame.peakIndex;
    // This frame counts as the first of the wait. onsetPath records the offset only at a wait of
    // 0, so it had to be stored above.
    onsetWait = 1;
}
