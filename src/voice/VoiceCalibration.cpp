// VoiceCalibration: starting and ending the sequence, its prompts, and the per-frame measurement of
// the room and the vowel holds.
#include "voice/VoiceCalibration.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// A frame counts as voiced only when it exceeds both this level and the confidence below; equal
// values count as silence.
constexpr float kVoiceLevel = 0.008f;
constexpr float kVoiceConfidence = 0.55f;
constexpr double kRoomMs = 1200.0;
constexpr float kRoomTooLoud = 0.02f;
// Scales the displayed progress only. A hold can be accepted from kMinHoldMs, before progress
// reaches 1.
constexpr double kProgressVoiceMs = 700.0;
constexpr double kVowelTimeoutMs = 14000.0;
constexpr double kHoldEndSilenceMs = 120.0;
// A hold needs more than 420 ms of voice: the threshold is the next single-precision value above
// 420, so a hold of exactly 420 ms is not enough.
const float kMinHoldMs = std::nextafter (420.0f, 421.0f);
constexpr size_t kMinF2Samples = 5;
// Keeps the logarithm off zero: silence gives 20 * log10 (0.000001) = -120 dB, before toDb applies
// kNoFloorDb as its lower limit.
constexpr float kLevelFloor = 0.000001f;
constexpr float kMinShapeLength = 0.000001f;

// Indexed by the calibration's vowel index, so the order must match VoiceProfile::vowelName and
// there must be an entry for each vowel.
const char* const kVowelHints[] = { "as in b-OO-t", "as in b-OA-t", "as in f-A-ther", "as in b-E-d", "as in b-EE-t" };

float toDb (float level)
{
    return juce::jmax (VoiceProfile::kNoFloorDb, 20.0f * std::log10 (juce::jmax (level, kLevelFloor)));
}

/** The element at count / 2 after sorting (the upper middle of an even count); 0 for none. */
float medianOf (std::vector<float>& values)
{
    if (values.empty())
        return 0.0f;
    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    // This reorders the caller's list, so afterwards equal positions in the lists of a
    // CalibrationSamples no longer belong to the same frame or hold.
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

float rangeOf (const std::vector<float>& values)
{
    if (values.size() < 2)
        return 0.0f;
    const auto [lo, hi] = std::minmax_element (values.begin(), values.end());
    return *hi - *lo;
}
} // namespace

//==================================================================================================
void CalibrationSamples::clear() noexcept
{
    for (auto* list : { &f1, &f2, &brightness, &reso, &pitchHz })
        list->clear();
}

void CalibrationSamples::reserve (size_t count)
{
    for (auto* list : { &f1, &f2, &brightness, &reso, &pitchHz })
        list->reserve (count);
}

//==================================================================================================
void VoiceCalibration::begin()
{
    // A cancel only stores the mode; a frame that read the old mode may still be inside
    // processFrame, working on the lists rewritten below.
    mode.store (kIdle);
    // processFrame raises the flag before it reads the mode, so a frame that read the earlier mode
    // still has the flag up when this loop looks.
    while (frameInProgress.load())
        std::this_thread::yield();

    profile = VoiceProfile();
    vowelIndex = takeIndex = roomFrames = silentFrames = vowelFrames = voicedFrames = bandFrames = 0;
    std::fill (std::begin (bandSum), std::end (bandSum), 0.0f);
    peakLevel = 0.0f;
    roomLevelCount = 0;
    framesSeen.store (0);
    hearing.store (false);
    lastLevel.store (0.0f);
    // Reserving here, on the message thread, lets the analysis thread append without allocating
    // until a hold exceeds 512 frames. A vowel adds at most four entries, one per accepted hold.
    holdSamples.reserve ((size_t) kHoldCapacity);
    vowelSamples.reserve ((size_t) kVowelCapacity);
    holdSamples.clear();
    vowelSamples.clear();
    tooLoud.store (false);
    finished.store (false);
    progress.store (0.0f);
    // Frames may start measuring as soon as this is stored, so the plain fields must be reset
    // above it. The two atomics below are not read by the room step.
    mode.store (kRoom);
    currentVowel.store (0);
    currentTake.store (0);
}

bool VoiceCalibration::consumeFinished() noexcept
{
    // Goes idle whether or not a result is waiting, so a call during a running sequence ends it.
    // The exchange reports each finished sequence once.
    mode.store (kIdle);
    return finished.exchange (false);
}

void VoiceCalibration::cancel() noexcept
{
    mode.store (kIdle);
    finished.store (false);
}

bool VoiceCalibration::isRunning() const noexcept
{
    const int m = mode.load();
    return m != kIdle && m != kDone;
}

juce::String VoiceCalibration::stepPrompt() const
{
    const int m = mode.load();
    // The room is step 1 and the vowels are steps 2 to 6: vowel index 2 gives "Step 4 of 6".
    const int step = m == kRoom ? 1 : m == kVoice ? currentVowel.load() + 2 : kNumSteps;
    const juce::String head = "Step " + juce::String (step) + " of " + juce::String (kNumSteps) + "   ";

    switch (m)
    {
        case kRoom:
            return head + (tooLoud.load() ? "Too much noise - wait for quiet" : "Stay quiet");
        case kVoice:
        {
            const int v = juce::jlimit (0, VoiceProfile::numVowels - 1, currentVowel.load());
            return head + "Sing " + VoiceProfile::vowelName (v) + "   " + kVowelHints[v]
                   + (currentTake.load() < 2 ? "   -  LOW note" : "   -  HIGH note");
        }
        case kDone:
            return "Profile captured";
        default:
            return {};
    }
}

juce::String VoiceCalibration::stepInstruction() const
{
    switch (mode.load())
    {
        case kRoom:
            return "Measuring your room's noise floor - do not sing yet";
        case kVoice:
        {
            const int take = currentTake.load();
            return juce::String (take < 2 ? "Comfortably LOW pitch. " : "Now clearly HIGHER - same vowel. ")
                   + "Hold about a second, then pause.   Hold " + juce::String (take + 1) + " of " + juce::String (kHoldsPerVowel);
        }
        case kDone:
            return "Saved and applied";
        default:
            return {};
    }
}

//==================================================================================================
void VoiceCalibration::processFrame (const PitchTracker::Frame& frame, double sampleRate, int hopSamples)
{
    frameInProgress.store (true);
    // Read once, so the frame that completes the room step is not also measured as a vowel frame.
    const int m = mode.load();
    if (m == kRoom || m == kVoice)
    {
        framesSeen.fetch_add (1);
        lastLevel.store (frame.level);
        // For example, 128 samples at 48000 Hz last about 2.67 ms. The lower limits prevent a
        // division by zero and a frame of no length, which would never advance the timers.
        const double frameMs = (double) juce::jmax (hopSamples, 1) * 1000.0 / juce::jmax (sampleRate, 1.0);
        if (m == kRoom)
            processRoomFrame (frame, frameMs);
        else
            processVoiceFrame (frame, frameMs);
    }
    frameInProgress.store (false);
}

void VoiceCalibration::processRoomFrame (const PitchTracker::Frame& frame, double frameMs)
{
    // The room's own sound is what this step captures, however quiet it is.
    hearing.store (true);
    ++roomFrames;
    // 768 levels cover the 1200 ms for frames of 1.5625 ms or longer. With shorter frames the
    // later levels are ignored, but the time still counts.
    if (roomLevelCount < kRoomLevelCapacity)
        roomLevels[roomLevelCount++] = frame.level;
    progress.store ((float) juce::jlimit (0.0, 1.0, roomFrames * frameMs / kRoomMs));
    if (roomFrames * frameMs < kRoomMs)
        return;

    std::sort (roomLevels, roomLevels + roomLevelCount);
    // Takes the level three quarters up the sorted list, so a short click does not raise the
    // floor: of 450 levels it is index 337, with 112 at or above it left out.
    const float level = roomLevelCount > 0 ? roomLevels[juce::jlimit (0, roomLevelCount - 1, (int) (roomLevelCount * 0.75))] : 0.0f;
    if (level > kRoomTooLoud)
    {
        // Measures the room again from the start. The flag stays set, and the prompt with it,
        // until a whole pass is quiet enough.
        tooLoud.store (true);
        roomFrames = roomLevelCount = 0;
        progress.store (0.0f);
        return;
    }

    tooLoud.store (false);
    profile.noiseFloorDb = toDb (level);
    vowelIndex = takeIndex = roomFrames = silentFrames = vowelFrames = voicedFrames = 0;
    holdSamples.clear();
    vowelSamples.clear();
    mode.store (kVoice);
    currentVowel.store (0);
    currentTake.store (0);
    progress.store (0.0f);
}

void VoiceCalibration::processVoiceFrame (const PitchTracker::Frame& frame, double frameMs)
{
    // Counts voiced and silent frames alike, across all holds of the vowel, for the timeout.
    ++vowelFrames;
    if (frame.level > kVoiceLevel && frame.confidence > kVoiceConfidence)
    {
        hearing.store (true);
        ++voicedFrames;
        silentFrames = 0;
        // Kept across holds and vowels, and rejected holds count too; finishVowel turns it into
        // the profile's loudest peak.
        peakLevel = juce::jmax (peakLevel, frame.peak);
        // Missing readings are skipped rather than stored as zeros, so the lists of one hold can
        // differ in length.
        if (frame.f1Hz > 0.0f)
            holdSamples.f1.push_back (frame.f1Hz);
        if (frame.f2Hz > 0.0f)
            holdSamples.f2.push_back (frame.f2Hz);
        holdSamples.brightness.push_back (frame.brightness);
        if (frame.formantClarity >= 0.0f)
            holdSamples.reso.push_back (frame.formantClarity);
        // Converts a MIDI note to Hz: note 57 gives 440 * 2^(-1) = 220 Hz.
        if (frame.pitch > 0.0f)
            holdSamples.pitchHz.push_back (440.0f * std::pow (2.0f, (frame.pitch - 69.0f) / 12.0f));
        if (frame.shapeValid)
        {
            for (int i = 0; i < VoiceProfile::kShapeBands; ++i)
                bandSum[i] += frame.shape[i];
            ++bandFrames;
        }
        progress.store ((float) juce::jlimit (0.0, 1.0, voicedFrames * frameMs / kProgressVoiceMs));
        // A voiced frame ends neither a hold nor a vowel, so a timeout takes effect at the next
        // unvoiced frame.
        return;
    }

    hearing.store (false);
    const bool timedOut = vowelFrames * frameMs > kVowelTimeoutMs;
    bool holdEnded = false;
    if (voicedFrames > 0)
    {
        ++silentFrames;
        // Any voiced frame resets silentFrames, so a dip shorter than 120 ms does not split a
        // hold. At 2.67 ms a frame, the hold ends after about 45 silent frames.
        if (silentFrames * frameMs >= kHoldEndSilenceMs)
        {
            endHold (frameMs);
            holdEnded = true;
        }
    }

    if (! holdEnded && ! timedOut)
        return;
    // A timeout without an accepted hold keeps waiting on the same vowel. The timer is not reset,
    // so the first hold accepted after that finishes the vowel at once.
    if (takeIndex >= kHoldsPerVowel || (timedOut && ! vowelSamples.f1.empty()))
        finishVowel();
}

void VoiceCalibration::endHold (double frameMs)
{
    // Only voiced frames count towards the length: at 2.67 ms each, 158 are needed. A rejected
    // hold leaves takeIndex alone, so the singer repeats it.
    const bool accepted = (float) (voicedFrames * frameMs) >= kMinHoldMs && ! holdSamples.f1.empty()
                          && holdSamples.f2.size() >= kMinF2Samples;
    if (accepted)
    {
        auto& vowel = profile.vowels[(size_t) juce::jlimit (0, VoiceProfile::numVowels - 1, vowelIndex)];
        const float pitch = medianOf (holdSamples.pitchHz);
        if (bandFrames > 0)
        {
            // Holds 1 and 2 are sung low, 3 and 4 high: each register averages its own holds.
            auto& shape = vowel.shapes[takeIndex < 2 ? 0 : 1];
            double length = 0.0;
            for (int i = 0; i < VoiceProfile::kShapeBands; ++i)
            {
                auto& x = shape.v[(size_t) i];
                // Weights the stored shape by the holds already in it. For a register's first hold
                // reps is 0, so only the new average remains; the sum is then scaled to unit
                // length.
                x = bandSum[i] / (float) bandFrames + (float) shape.reps * x;
                length += (double) x * (double) x;
            }
            const auto norm = (float) std::sqrt (length);
            if (norm > kMinShapeLength)
                for (auto& x : shape.v)
                    x /= norm;
            // Must run before reps goes up: with one hold at 110 Hz stored, a second at 120 Hz
            // gives (1 * 110 + 120) / 2 = 115 Hz.
            shape.f0 = ((float) shape.reps * shape.f0 + pitch) / (float) (shape.reps + 1);
            ++shape.reps;
        }

        vowelSamples.f1.push_back (medianOf (holdSamples.f1));
        vowelSamples.f2.push_back (medianOf (holdSamples.f2));
        vowelSamples.brightness.push_back (medianOf (holdSamples.brightness));
        vowelSamples.reso.push_back (medianOf (holdSamples.reso));
        vowelSamples.pitchHz.push_back (pitch);
        currentTake.store (++takeIndex);
    }

    holdSamples.clear();
    voicedFrames = silentFrames = bandFrames = 0;
    std::fill (std::begin (bandSum), std::end (bandSum), 0.0f);
    progress.store (0.0f);
}

// Reduces the accepted holds to one value per measure, each a median of the medians endHold
// stored, then moves to the next vowel or completes the profile.
void VoiceCalibration::finishVowel()
{
    auto& vowel = profile.vowels[(size_t) juce::jlimit (0, VoiceProfile::numVowels - 1, vowelIndex)];
    vowel.f1Spread = rangeOf (vowelSamples.f1);
    vowel.f2Spread = rangeOf (vowelSamples.f2);
    vowel.reps = (int) vowelSamples.f1.size();
    // Holds at 500, 510, 530 and 600 Hz give 530, the upper middle, with a spread of 100.
    vowel.f1 = medianOf (vowelSamples.f1);
    vowel.f2 = medianOf (vowelSamples.f2);
    vowel.brightness = medianOf (vowelSamples.brightness);
    vowel.reso = medianOf (vowelSamples.reso);
    // With two low and two high holds this is the lower of the high pitches: 110, 112, 220 and 225
    // Hz give 220. The registers' own pitches are in shapes.
    vowel.f0 = medianOf (vowelSamples.pitchHz);

    // A vowel that timed out inside a hold drops that hold whole, its bands included.
    vowelSamples.clear();
    holdSamples.clear();
    takeIndex = vowelFrames = voicedFrames = silentFrames = bandFrames = 0;
    std::fill (std::begin (bandSum), std::end (bandSum), 0.0f);
    currentTake.store (0);

    if (++vowelIndex < VoiceProfile::numVowels)
    {
        currentVowel.store (vowelIndex);
        return;
    }

    profile.loudPeakDb = toDb (peakLevel);
    profile.haveLevels = true;
    mode.store (kDone);
    // Stored last, so a reader that sees it set finds the profile complete.
    finished.store (true);
}
