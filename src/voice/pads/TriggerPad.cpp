// The pad types, the automatic class, take levels and similarity, trimming a take and the text
// form of a take's audio.
#include "voice/pads/TriggerPad.h"

#include <cmath>

namespace
{
// Supplies what the kit file and the engine's kit need to know about a pad's takes: their level,
// likeness, probable class and audio. A recording is cut down to its hit by trimTakeAudio;
// encodeTakeAudio and decodeTakeAudio then carry it to text and back as 16-bit samples at 22050
// Hz, so a round trip is close but not exact. The functions keep no state between calls.
constexpr float kMinTakeLevel = 0.00001f;
constexpr float kTakeFloorDb = -60.0f;
constexpr double kMinSimilarityNorm = 1e-9;

constexpr float kKickTilt = 0.12f, kHatTilt = -0.1f;
constexpr float kHatTiltBrightness = 0.5f, kKickBrightness = 0.4f, kHatBrightness = 0.58f;
constexpr float kSnareDropDb = 5.0f;

// Sample counts, not times: at 48000 Hz they are 10 ms before the onset and 50 ms after the last
// loud sample.
constexpr int kOnsetLead = 480, kTailKeep = 2400;
constexpr float kOnsetShare = 0.1f, kOnsetFloor = 0.001f;
constexpr float kTailShare = 0.02f, kTailFloor = 0.0005f;

constexpr double kStoredRate = 22050.0;
constexpr double kMinTakeRate = 8000.0;
constexpr float kFullScale = 32767.0f;
} // namespace

const char* triggerPadTypeName (int type) noexcept
{
    // The number may come from a kit file and match no type; it then falls to the default and
    // reads "Auto".
    switch ((TriggerPadType) type)
    {
        case TriggerPadType::kick:   return "Kick";
        case TriggerPadType::snare:  return "Snare";
        case TriggerPadType::hiHat:  return "Hi-hat";
        case TriggerPadType::click:  return "Click";
        case TriggerPadType::reject: return "Reject";
        case TriggerPadType::automatic:
        default:                     return "Auto";
    }
}

float defaultGuardMsForType (TriggerPadType type) noexcept
{
    switch (type)
    {
        case TriggerPadType::kick:  return 45.0f;
        case TriggerPadType::snare: return 40.0f;
        case TriggerPadType::automatic:
        case TriggerPadType::hiHat:
        case TriggerPadType::click:
        case TriggerPadType::reject:
        default:                    return TriggerPad::kDefaultGuardMs;
    }
}

float takeLevelDb (float level) noexcept
{
    // Written as a negated test so that a NaN ends up here too; `level <= 0` would let it through.
    if (! (level > 0.0f))
        return kTakeFloorDb;
    // A level of 0.5 gives about -6 dB; 0.0005 would give about -66 and is held at -60.
    return juce::jmax (kTakeFloorDb, 20.0f * std::log10 (juce::jmax (level, kMinTakeLevel)));
}

// Plain cosine over the features, without the weights and the brightness that the kit's own
// comparison adds. A take scaled by a positive factor still scores 1, and an all-zero one scores 0
// because of the floor under the norm.
double featureSimilarity (const float* a, const float* b) noexcept
{
    double dot = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < TriggerPad::kFeatures; ++i)
    {
        dot += (double) a[i] * (double) b[i];
        aa += (double) a[i] * (double) a[i];
        bb += (double) b[i] * (double) b[i];
    }
    return dot / juce::jmax (std::sqrt (aa) * std::sqrt (bb), kMinSimilarityNorm);
}

double takeAudioRate (double processorRate) noexcept
{
    // A rate of 0 becomes 8000, which keeps it clear of the rates below 1 that encoding and
    // decoding refuse.
    return juce::jmax (processorRate, kMinTakeRate);
}

//==================================================================================================
TriggerPadType TriggerPad::detectType() const noexcept
{
    const int n = juce::jlimit (0, kMaxTakes, takeCount);
    if (n < 2)
        return TriggerPadType::automatic;

    float tilt = 0.0f, brightness = 0.0f, drop = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto& f = bank[(size_t) i];
        tilt += (f[0] + f[1] + f[2] + f[3] - f[12] - f[13] - f[14] - f[15]) * 0.25f;
        brightness += takeBr[(size_t) i];
        drop += takeDb[(size_t) i] - takeDbE[(size_t) i];
    }
    tilt /= (float) n;
    brightness /= (float) n;
    drop /= (float) n;

    // The first match wins, so the order of the tests matters. Averages of tilt 0, brightness 0.5
    // and drop 6 match none of the first four and give a snare; with a drop of 3 they give a
    // click.
    if (tilt > kKickTilt)
        return TriggerPadType::kick;
    // A clearly negative tilt lowers the brightness a hi-hat needs from 0.58 to 0.5.
    if (tilt < kHatTilt && brightness > kHatTiltBrightness)
        return TriggerPadType::hiHat;
    if (brightness < kKickBrightness)
        return TriggerPadType::kick;
    if (brightness > kHatBrightness)
        return TriggerPadType::hiHat;
    if (drop > kSnareDropDb)
        return TriggerPadType::snare;
    return TriggerPadType::click;
}

//==================================================================================================
void trimTakeAudio (juce::AudioBuffer<float>& take)
{
    const int n = take.getNumSamples();
    if (n <= 0 || take.getNumChannels() <= 0)
        return;

    const float* x = take.getReadPointer (0);
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = juce::jmax (peak, std::abs (x[i]));

    // A tenth of the peak, so a peak of 0.5 looks for 0.05. The fixed floor keeps faint noise in a
    // near-silent take from passing as an onset.
    const float onsetLevel = juce::jmax (kOnsetShare * peak, kOnsetFloor);
    // The value n means that no onset was found; the loop condition also uses it to stop at the
    // first hit.
    int onset = n;
    for (int i = 0; i < n && onset == n; ++i)
        if (std::abs (x[i]) >= onsetLevel)
            onset = i;
    // An onset at 1000 starts the cut at 520, which keeps the attack's lead-in. When no onset was
    // found, only the last 480 samples remain.
    const int start = onset > kOnsetLead ? onset - kOnsetLead : 0;

    const float tailLevel = juce::jmax (kTailShare * peak, kTailFloor);
    int end = start;
    for (int i = n - 1; i > start; --i)
    {
        if (std::abs (x[i]) >= tailLevel)
        {
            end = i;
            break;
        }
    }
    // The end is an inclusive index, hence the limit of n - 1 here and the + 1 in the length
    // below.
    end = juce::jmin (end + kTailKeep, n - 1);

    const int kept = end - start + 1;
    // With nothing to cut, the buffer stays as it is, further channels included; a trimmed take
    // keeps only the first channel.
    if (start <= 0 && kept >= n)
        return;

    juce::AudioBuffer<float> trimmed (1, kept);
    trimmed.copyFrom (0, 0, take, 0, start, kept);
    take = std::move (trimmed);
}

//==================================================================================================
juce::String encodeTakeAudio (const juce::AudioBuffer<float>& take, double sampleRate)
{
    const int length = take.getNumSamples();
    if (length == 0 || take.getNumChannels() == 0 || sampleRate < 1.0)
        return {};
    // One second at 48000 Hz, 48000 samples, becomes 22050 stored ones.
    const auto count = (int) std::floor ((double) length * kStoredRate / sampleRate);
    if (count < 1)
        return {};

    const float* x = take.getReadPointer (0);
    juce::MemoryBlock bytes ((size_t) count * 2);
    auto* out = static_cast<std::uint8_t*> (bytes.getData());
    for (int k = 0; k < count; ++k)
    {
        const double pos = (double) k * sampleRate / kStoredRate;
        const double base = std::floor (pos);
        const float a = x[juce::jlimit (0, length - 1, (int) base)];
        const float b = x[juce::jlimit (0, length - 1, (int) base + 1)];
        // Limiting to 32767 on both sides stops samples beyond full scale from wrapping round to
        // the opposite sign.
        const auto v = (int) juce::jlimit (-32767L, 32767L, std::lroundf ((((float) (pos - base)) * (b - a) + a) * kFullScale));
        const auto word = (std::uint16_t) (std::int16_t) v;
        // Low byte first, written by hand, so the text does not depend on the machine's byte
        // order; sampleAt in decodeTakeAudio joins the bytes the same way.
        out[2 * k] = (std::uint8_t) (word & 0xff);
        out[2 * k + 1] = (std::uint8_t) (word >> 8);
    }
    return bytes.toBase64Encoding();
}

bool decodeTakeAudio (const juce::String& text, juce::AudioBuffer<float>& take, double sampleRate)
{
    juce::MemoryBlock bytes;
    if (text.isEmpty() || ! bytes.fromBase64Encoding (text) || bytes.getSize() < 2 || sampleRate < 1.0)
    {
        // Emptied on failure, so a recording already in the buffer cannot pass for the decoded
        // one.
        take.setSize (0, 0);
        return false;
    }

    // Two bytes per sample; an odd byte at the end is ignored.
    const int sourceCount = (int) (bytes.getSize() / 2);
    const auto count = (int) std::floor ((double) sourceCount * sampleRate / kStoredRate);
    if (count < 1)
    {
        take.setSize (0, 0);
        return false;
    }

    const auto* in = static_cast<const std::uint8_t*> (bytes.getData());
    const auto sampleAt = [in, sourceCount] (int index)
    {
        const int i = juce::jlimit (0, sourceCount - 1, index);
        // Joined as an unsigned word and then read as signed: bytes 0xff and 0xff give -1, not
        // 65535.
        return (float) (std::int16_t) (std::uint16_t) (in[2 * i] | (in[2 * i + 1] << 8)) / kFullScale;
    };

    take.setSize (1, count);
    float* x = take.getWritePointer (0);
    for (int k = 0; k < count; ++k)
    {
        // The encoder's mapping reversed: at 44100 Hz output sample 3 reads at 1.5, halfway
        // between stored samples 1 and 2.
        const double pos = (double) k * kStoredRate / sampleRate;
        const double base = std::floor (pos);
        const float a = sampleAt ((int) base), b = sampleAt ((int) base + 1);
        x[k] = a + (b - a) * (float) (pos - base);
    }
    return true;
}
