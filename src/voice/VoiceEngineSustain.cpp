// VoiceEngine: the sustained note: breath re-attacks, pitch jumps and splits, the slew guard,
// auto-tune, the output median, the attack hold, bends and renotes, and the steady-tone watch.
#include "voice/VoiceEngine.h"

#include <algorithm>

namespace
{
// Takes one analysed frame of a sounding note and decides whether the note goes on, restarts or
// changes. The frame's pitch passes the slew guard and the jump check into referencePitch and
// followedPitch, then auto-tune and the median, and ends as a bend or a new note. The order
// matters, since each stage reads what the one before it left. A restart, split or renote returns
// early, so the bend and the routes at the end run only for a note that continues.
constexpr int kWindowSamples = 1024;
constexpr int kNoteOnAfterSplit = 2, kNoteOff = 0;
constexpr double kSteadyToneMs = 900.0;
constexpr float kSteadySpread = 0.05f, kSteadyConfidence = 0.88f;
constexpr double kBendRangeShare = 0.9;
} // namespace

// The tracking state and the median ring hold untransposed pitch, while held is a played note with
// transpose already in it. Add transpose before comparing a pitch with held.
void VoiceEngine::sustainPath (const PitchTracker::Frame& frame, int transpose) noexcept
{
    const float sens = sensitivity.load (std::memory_order_relaxed);
    const int held = getHeldNote();
    releaseCount = 0;
    ++framesSinceOnset;

    // A noise-started note that turns into voice takes the voice's pitch, or restarts on it.
    if (noiseNote)
    {
        // Voiced enough to sustain the note (its peak above the release gate, a pitch at all), and
        // confident as an onset would be.
        const bool sustainVoiced = frame.peak > gateOff.load (std::memory_order_relaxed) && frame.pitch > 20.0f;
        if (sustainVoiced && frame.confidence > sens)
        {
            // Two such frames in a row are needed, as any other frame sets the count back to 0.
            // With held 60 and transpose 12, a voice at 47.2 gives 59.2 and keeps the note, while
            // 49.6 gives 61.6, more than 1.5 away, and restarts it.
            if (++noiseNoteVoiced >= 2)
            {
                noiseNote = false;
                referencePitch = followedPitch = frame.pitch;
                if (std::abs (frame.pitch + transpose - held) > 1.5)
                {
                    endNoteForNewOnset (frame, false);
                    return;
                }
            }
        }
        else
        {
            noiseNoteVoiced = 0;
        }
    }

    // Breath re-attack: a dip and a fresh rise of the level start the note again.
    peakFollower = juce::jmax (peakFollower * 0.995f, frame.level);
    if (inDip)
    {
        dipMin = juce::jmin (dipMin, frame.level);
        // The rise must pass both limits, so a shallow dip needs a real rebound. With the follower
        // at 0.4 and a minimum of 0.05 the limits are 0.18 and 0.125, so 0.18 decides; with a
        // minimum of 0.11 it is 0.275.
        if (frame.level > juce::jmax (0.45f * peakFollower, 2.5f * dipMin))
        {
            inDip = false;
            peakFollower = frame.level;
            endNoteForNewOnset (frame, true);
            return;
        }
    }
    else if (frame.level < 0.3f * peakFollower)
    {
        inDip = true;
        dipMin = frame.level;
    }

    // Slew guard: a change faster than a voice can sing is believed only from a clear frame.
    double p = frame.pitch;
    // The speed is in semitones per second: one semitone within a 10 ms frame is 100. The floor of
    // 1 ms avoids a division by zero.
    if (std::abs (p - referencePitch) * 1000.0 / juce::jmax (framePeriod, 1.0) > styleMaxSlew.load (std::memory_order_relaxed)
        && frame.confidence < styleSolidClarity.load (std::memory_order_relaxed))
    {
        // The first doubtful frame passes, and from the second on the reference stands in for the
        // pitch. Clearing pendingJump as well keeps a run of unclear frames from confirming a
        // jump.
        if (++slewCount >= 2)
        {
            pendingJump = 0.0;
            p = referencePitch;
        }
    }
    else
    {
        slewCount = 0;
    }

    const bool loud = frame.level >= 0.5f * peakFollower;
    // A frame under 80 % of the sensitivity can't move the pitch. The first test lets a pitch
    // already replaced by the reference go on to the last branch, where it changes nothing.
    if (p != referencePitch && frame.confidence < 0.8f * sens)
    {
        pendingJump = 0.0;
        followedPitch = referencePitch;
    }
    else if (const double d = std::abs (p - referencePitch); d > 3.0)
    {
        // An upward jump on a quiet frame is forgotten. A quiet downward one is stored below, but
        // still needs a loud frame within a semitone of it to be accepted.
        if (p > referencePitch && ! loud)
        {
            pendingJump = 0.0;
        }
        else if (pendingJump != 0.0 && std::abs (p - pendingJump) < 1.0 && loud)
        {
            referencePitch = p;
            followedPitch = p;
            // From a reference of 60, frames at 67.0 and 67.3 confirm a jump of 7.3. Above the
            // split interval it starts a new note; otherwise the same note carries on at the new
            // pitch.
            if (d > splitInterval.load (std::memory_order_relaxed))
            {
                pendingJump = 0.0;
                endNoteForNewOnset (frame, true);
                return;
            }
        }
        else
        {
            // 0.0 means no jump is waiting. A jump to a different place replaces the stored one,
            // so its confirmation starts over.
            pendingJump = p;
        }
    }
    else
    {
        // On a quiet frame the pitch may fall at once but rises by at most 0.05: from 60, a
        // reading of 61 gives 60.05 and a reading of 59 gives 59.
        referencePitch = loud ? p : juce::jmin (referencePitch + 0.05, p);
        followedPitch = referencePitch;
        pendingJump = 0.0;
    }

    // Steady-tone watch: a voice never holds a pitch this still; the plug-in's own output does.
    steadyMin = juce::jmin (steadyMin, frame.pitch);
    steadyMax = juce::jmax (steadyMax, frame.pitch);
    steadyConfidence += (frame.confidence - steadyConfidence) * 0.05f;
    // At 10 ms a frame this is 90 frames. The raw frame pitch is measured, because the guarded one
    // can stand still by itself.
    if (++steadyFrames >= (int) (kSteadyToneMs / juce::jmax (framePeriod, 1.0)))
    {
        if (steadyMax - steadyMin < kSteadySpread && steadyConfidence > kSteadyConfidence)
        {
            feedbackSuppressed.store (true, std::memory_order_release);
            feedbackSeen.store (true, std::memory_order_release);
        }
        restartSteadyDetector();
    }

    // Auto-tune, relaxing on notes held long enough to sound human.
    tuneWeight += ((tuneGate.load (std::memory_order_relaxed) ? 1.0 : 0.0) - tuneWeight) * 0.25;
    // tuneWeight covers a quarter of the remaining way per frame (0, 0.25, 0.44), so opening or
    // closing the gate fades the correction instead of switching it.
    const double amount = autoTuneAmount.load (std::memory_order_relaxed) * tuneWeight;
    double output = followedPitch;
    if (amount > 0.001)
    {
        const double diff = tuneTargetNote (followedPitch) - followedPitch;
        onNoteFrames = std::abs (diff) < 0.25 ? juce::jmin (onNoteFrames + 1, 1000) : 0;
        // h stays 0 for the first 250 ms near the target and reaches 1 at 450 ms. At 350 ms it is
        // 0.5, and with full humanize a 20 ms retune time becomes 60 ms; from 450 ms on it is 100
        // ms.
        const double h = juce::jlimit (0.0, 1.0, (onNoteFrames * framePeriod - 250.0) / 200.0);
        const double timeConstant = juce::jmax ((double) retuneMs.load (std::memory_order_relaxed), 5.0)
                                    * (1.0 + 4.0 * humanizeAmt.load (std::memory_order_relaxed) * h * h * (3.0 - 2.0 * h));
        retuneOffset += (diff - retuneOffset) * (1.0 - std::exp (-framePeriod / timeConstant));
        output = followedPitch + tuneStrength (diff) * amount * retuneOffset;
    }

    medianRing[medianIndex] = (float) output;
    medianIndex = (medianIndex + 1) % kMedianRing;
    medianCount = juce::jmin (medianCount + 1, kMedianRing);
    const int window = juce::jlimit (1, kMedianRing, pitchSmoothWin.load (std::memory_order_relaxed));
    // Until the ring holds a full window the output passes unfiltered, so no stale slot is read.
    if (window > 1 && medianCount >= window)
    {
        float recent[kMedianRing];
        // medianIndex already points at the next slot, so the newest value lies one behind it.
        // Adding kMedianRing keeps the index from going negative. The copy is needed because
        // nth_element reorders its input.
        for (int i = 0; i < window; ++i)
            recent[i] = medianRing[(medianIndex - 1 - i + kMedianRing) % kMedianRing];
        std::nth_element (recent, recent + window / 2, recent + window);
        output = recent[window / 2];
    }

    const int tuned = tuneTargetNote (followedPitch);
    pushTrace ((float) (followedPitch + transpose), (float) (output + transpose), (float) (held + 1));
    displayInputPitch.store ((float) (followedPitch + transpose), std::memory_order_relaxed);
    displayOutputPitch.store ((float) (output + transpose), std::memory_order_relaxed);
    displayTunedNote.store (tuned, std::memory_order_relaxed);

    // The note's start stays on the note while the voice settles.
    const int mode = noteEntryMode.load (std::memory_order_relaxed);
    const double period = juce::jmax (framePeriod, 0.5);
    double outputPitch = output + transpose;
    const int holdMs = attackHoldMs.load (std::memory_order_relaxed);
    if (mode != 0 && holdMs > 0 && framesSinceOnset * period < holdMs)
    {
        // The first half of the hold stays exactly on the held note, the second half eases over to
        // the voice: with 100 ms, u is 0 up to 50 ms and 0.5 at 75 ms.
        const double u = juce::jlimit (0.0, 1.0, (framesSinceOnset * period / holdMs - 0.5) * 2.0);
        const double s = u * u * (3.0 - 2.0 * u);
        outputPitch = (1.0 - s) * held + s * (output + transpose);
    }

    const float off = gateOff.load (std::memory_order_relaxed);
    // Close to the release gate the last bend is kept, so the unsteady pitch of a fading voice
    // does not pull the note away.
    double targetBend = frame.peak < 1.6f * off ? currentBend : outputPitch - held;
    if (mode == 3)
    {
        if (stacPreviewBend.load (std::memory_order_relaxed))
        {
            // The preview bend follows the voice only during the hold, or for 20 ms if that is
            // longer, and then stays frozen.
            if (juce::jmax (holdMs, 20) > period * framesSinceOnset)
                previewBend = juce::jlimit (-2.0, 2.0, outputPitch - held);
            targetBend = previewBend;
        }
        else
        {
            targetBend = 0.0;
        }
    }
    else if (bendPolicy.load (std::memory_order_relaxed) == 0)
    {
        // With a bend range of 2 the note ends beyond 1.8 semitones, before the bend can run into
        // its limit.
        if (std::abs (targetBend) > kBendRangeShare * bendRange)
        {
            sendNoteOff (held);
            heldNote.store (-1, std::memory_order_release);
            reOnset = true;
            framesSinceOnset = -1;
            return;
        }
    }
    else
    {
        const int candidate = juce::jlimit (0, 127, noteSnapKey.load (std::memory_order_relaxed) ? nearestScaleNote (outputPitch)
                                                                                                  : (int) std::lround (outputPitch));
        // The 0.2 margin stops flicker between neighbours: from 60 towards 61, the voice must pass
        // 60.6.
        const bool wanted = frame.peak >= 1.6f * off && candidate != held
                            && std::abs (outputPitch - held) > std::abs (outputPitch - candidate) + 0.2
                            && framesSinceOnset >= 4
                            && std::abs (outputPitch - held) >= renoteCents.load (std::memory_order_relaxed) * 0.01;
        bool renote = false;
        if (const double grid = renoteStepBeats.load (std::memory_order_relaxed); grid > 0.0)
        {
            double beat = 0.0;
            if (hostPlaying.load (std::memory_order_acquire))
            {
                beat = hostBeat.load (std::memory_order_relaxed);
            }
            else
            {
                beatAccumulator += period * 0.001 * juce::jmax (tempo.load (std::memory_order_relaxed), 20.0) / 60.0;
                beat = beatAccumulator;
            }
            const auto step = (std::int64_t) std::floor (beat / grid);
            // lastGridStep is updated on each frame, so a wanted change that misses the moment of
            // a new step waits for the next one. With a grid of 0.25, beat 1.30 lies in step 5.
            renote = framesSinceOnset > 1 && step != lastGridStep && wanted;
            lastGridStep = step;
            renoteCount = 0;
        }
        else
        {
            renoteCount = wanted ? renoteCount + 1 : 0;
            renote = renoteCount >= 2;
        }

        if (renote)
        {
            renoteCount = 0;
            if (renoteLegato.load (std::memory_order_relaxed))
            {
                // The new note starts before the old one ends, so the two overlap. Resetting
                // framesSinceOnset then runs the attack hold again and blocks another renote for
                // four frames.
                sendNoteOn (candidate, lastVelocity);
                sendNoteOff (held);
                logNoteEvent (timeBase.load (std::memory_order_relaxed) - kWindowSamples, kNoteOnAfterSplit);
                heldNote.store (candidate, std::memory_order_release);
                lastNote = candidate;
                framesSinceOnset = 0;
            }
            else
            {
                // Only the note-off is sent here; reOnset leaves the start of the next note to a
                // later frame.
                sendNoteOff (held);
                reOnset = true;
                heldNote.store (-1, std::memory_order_release);
                framesSinceOnset = -1;
            }
            return;
        }
        targetBend = 0.0;
    }

    sendPitchBendLimited (targetBend);
    runRoutes (frame, transpose);
}
