// Spectrogram scanner: the scan on the worker thread: decoding, the mono mix, the reassigned
// short-time Fourier analysis onto the pitch axis and the BLEND of five window sizes.
#include "voice/SpectrogramScanner.h"
#include "voice/SpectrogramRenderCache.h"
#include "platform/AudioFileOpening.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Turns an audio file into a picture of pitch over time. scanFile decodes to mono, publishes the
// samples for playback before any analysis, then runs analysePass once, or once per blend window
// followed by blendPasses, and finally swaps the result in under imageMutex and renders it. A pass
// yields columns of kRows levels scaled to a top of 1, with the original peaks kept beside them.
// Stop requests are polled between steps, while progress and failure leave through atomics. The
// samples must stay alive and unchanged throughout, because the passes read them through a bare
// pointer.
constexpr int kBlendPasses = 5;
constexpr int kBlendFirstOrder = 9;           // 512 samples
// Lower limit for the hops of the short blend windows: 512 samples at sixteen hops per window
// would give 32, which is raised to 64.
constexpr int kBlendMinHop = 64;
constexpr float kBlendFloor = 0.02f;
constexpr double kGaussianFactor = 2.469136;  // 1 / (2 x 0.45^2): 0.45 rows standard deviation
constexpr int kProgressEveryFrames = 20;
constexpr int kDecodeChunkValues = 1 << 18;   // samples of all channels together per read
// Bins below this power are skipped before the reassignment divides by the power. Nothing visible
// is lost: a magnitude of 1e-7 over 512 samples lies near -194 dB, far under the -90 dB where
// levels begin.
constexpr double kMinLevelPower = 1e-14;

// A null flag means that the work cannot be stopped.
bool stopSeen (const std::atomic<bool>* stop) noexcept
{
    return stop != nullptr && stop->load (std::memory_order_acquire);
}

void storeProgress (std::atomic<float>* progress, float value) noexcept
{
    if (progress != nullptr)
        progress->store (value, std::memory_order_release);
}

/** Beats per second of audio at the request's tempo, with the audio's own tempo cancelled out
    against the project's so that the audio lies in time with the notes. */
double beatsPerSecond (double tempo, const SpectrogramScanner::Settings& settings)
{
    // With both tempos positive the audio tempo cancels: 90 / 60 x (120 / 90) = 2 beats per
    // second, the same as 120 / 60. The audio tempo decides the result only when the project tempo
    // is not positive.
    const double a = settings.audioBpm > 0.0 ? settings.audioBpm : tempo;
    const double ratio = settings.audioBpm > 0.0 && tempo > 0.0 ? tempo / settings.audioBpm : 1.0;
    return a / 60.0 * ratio;
}

// Scales each column to a maximum of 1 and keeps the former maximum in columnPeaks, so loudness is
// not lost. A silent column keeps its zeros and a peak of 0, which avoids a division by zero.
void normaliseColumns (SpectrogramScanner::PassResult& pass)
{
    const int rows = SpectrogramScanner::kRows;
    pass.columnPeaks.assign ((size_t) pass.columnCount, 0.0f);
    for (int c = 0; c < pass.columnCount; ++c)
    {
        float* column = pass.magnitudes.data() + (size_t) c * rows;
        const float peak = std::max (0.0f, *std::max_element (column, column + rows));
        pass.columnPeaks[(size_t) c] = peak;
        if (peak > 0.0f)
            for (int b = 0; b < rows; ++b)
                column[b] /= peak;
    }
}
}

// For a detail that goes straight to analysePass, this must equal two to the power of fftOrder for
// the same detail, as 8192 does with order 13, since the transform buffers are sized from the
// window. For the blend detail scanFile takes only the ratio of window to hop from it.
int SpectrogramScanner::windowSize (int detail) noexcept
{
    switch (detail)
    {
        case 0: return 1024;
        case 1: return 2048;
        case 2: return 4096;
        case 3: return 8192;
        case 4: return 512;
        case 5: return 4096;
        default: return 2048;
    }
}

// Change this together with windowSize: an order too large for the window would make the transform
// run past its buffers.
int SpectrogramScanner::fftOrder (int detail) noexcept
{
    switch (detail)
    {
        case 0: return 10;
        case 2: return 12;
        case 3: return 13;
        case 4: return 9;
        default: return 11;
    }
}

// The hop is a fixed fraction of the window, so the overlap stays the same whichever window is
// used: resolution 3 gives 256 for 2048 samples and 1024 for 8192. Unknown values fall back to a
// quarter.
int SpectrogramScanner::hopSize (int window, int timeResolution) noexcept
{
    switch (timeResolution)
    {
        case 1: return window / 2;
        case 2: return window / 4;
        case 3: return window / 8;
        case 4: return window / 16;
        default: return window / 4;
    }
}

//==================================================================================================
SpectrogramScanner::PassStatus SpectrogramScanner::analysePass (const float* x, std::int64_t n, const PassContext& context,
                                                                int window, int order, int hop, float progressBase,
                                                                float progressSpan, PassResult& out)
{
    const auto& settings = *context.settings;
    const int N = window;
    // A hop of zero would divide by zero in the frame count below.
    hop = std::max (1, hop);

    // w is a Hann window and d its slope per sample, taken as a central difference with both ends
    // left at zero. The transform through d tells how far a partial lies from the centre of its
    // bin.
    std::vector<float> w ((size_t) N), d ((size_t) N, 0.0f);
    for (int i = 0; i < N; ++i)
        w[(size_t) i] = (float) (0.5 * (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * i / (N - 1))));
    for (int i = 1; i < N - 1; ++i)
        d[(size_t) i] = (w[(size_t) i + 1] - w[(size_t) i - 1]) * 0.5f;

    // Counts the windows that fit whole: 10240 samples with a window of 2048 and a hop of 512 give
    // 8192 / 512 + 1 = 17. Audio shorter than a window still gets one column, which stays silent
    // because the loop below is skipped.
    const std::int64_t frames = std::clamp<std::int64_t> ((n - N) / hop + 1, 1, kMaxFrames);
    const int F = (int) frames;
    // Both divisions round up. When g frames share a column, 10 frames with g = 3 make 4 columns,
    // the last holding a single frame.
    const int g = F > kMaxColumns ? (F + kMaxColumns - 1) / kMaxColumns : 1;
    const int C = (F + g - 1) / g;

    out = {};
    // The magnitudes grow with the length of the audio, so a failed allocation here becomes a
    // status that scanFile can report instead of an exception leaving the pass.
    try
    {
        out.magnitudes.assign ((size_t) C * kRows, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return PassStatus::outOfMemory;
    }
    out.columnCount = C;

    const double bps = beatsPerSecond (context.tempo, settings);
    // The decoder delay is subtracted because the samples it adds at the front push the music
    // later in the decoded signal.
    const double beatBase = context.startBeat + settings.offsetBeats - context.mp3OffsetBeats;
    out.hopBeats = hop / context.sampleRate * bps;
    out.columnWidthBeats = g * out.hopBeats;

    std::vector<int> framesInColumn (g > 1 ? (size_t) C : 0, 0);
    std::vector<float> plain ((size_t) N * 2), derived ((size_t) N * 2);
    juce::dsp::FFT fft (order);

    const double sr = context.sampleRate;
    const double tuneHz = settings.tuneHz;
    // Converts radians per sample into bins: a full turn per sample spans N bins.
    const double reassignScale = N / (2.0 * juce::MathConstants<double>::pi);

    if (n >= N)
    {
        for (int f = 0; f < F; ++f)
        {
            if (stopSeen (context.stop))
                return PassStatus::stopped;

            const std::int64_t s = (std::int64_t) f * hop;
            const int c = std::min (f / g, C - 1);
            // The transform works in place on 2N floats, real samples in and interleaved real and
            // imaginary parts out, so the upper half still holds results of the previous frame.
            std::fill (plain.begin() + N, plain.end(), 0.0f);
            std::fill (derived.begin() + N, derived.end(), 0.0f);
            for (int i = 0; i < N; ++i)
            {
                const float v = x[s + i];
                plain[(size_t) i] = v * w[(size_t) i];
                derived[(size_t) i] = v * d[(size_t) i];
            }
            fft.performRealOnlyForwardTransform (plain.data());
            fft.performRealOnlyForwardTransform (derived.data());

            // A frame is placed at the centre of its window, not its start: the first one of 2048
            // samples at 48 kHz and 120 BPM lies 1024 / 48000 x 2 = 0.043 beats after beatBase.
            const double beat = beatBase + ((double) (s + N / 2) / sr) * bps;
            out.firstBeat = std::min (out.firstBeat, beat);
            out.lastBeat = std::max (out.lastBeat, beat);

            float* column = out.magnitudes.data() + (size_t) c * kRows;
            for (int i = 1; i < N / 2; ++i)
            {
                const double re = plain[(size_t) (2 * i)], im = plain[(size_t) (2 * i + 1)];
                const double P = re * re + im * im;
                if (P < kMinLevelPower)
                    continue;
                // Maps -90 dB to 0 and 0 dB to 1. A full-scale sine centred on a bin reaches about
                // N / 4 through the Hann window, so -12 dB and a level near 0.87.
                const double level = (20.0 * std::log10 (std::max (1e-10, std::sqrt (P) / N)) + 90.0) / 90.0;
                if (level <= 0.0)
                    continue;
                const double dre = derived[(size_t) (2 * i)], dim = derived[(size_t) (2 * i + 1)];
                // Reassignment: the imaginary part of derived over plain is the frequency offset
                // in radians per sample, and subtracting it moves the energy from the bin's centre
                // to where the partial really lies. This gives pitch finer than the bin spacing.
                const double r = i - (re * dim - im * dre) / P * reassignScale;
                // Written as a negated range so that a NaN is rejected too.
                if (! (r >= 1.0 && r < N / 2))
                    continue;
                const double hz = sr * r / N;
                if (hz < 20.0 || hz > 20000.0)
                    continue;
                // MIDI note number as a fraction, with tuneHz as note 69; an octave above it gives
                // 81.
                const double m = 12.0 * std::log2 (hz / tuneHz) + 69.0;
                if (m < 21.0 || m >= 108.0)
                    continue;
                const double q = (m - kLowestNote) * kRowsPerSemitone;
                const int k0 = (int) std::round (q);
                // Spreads the level over five rows around the exact position, so a partial between
                // two rows shades both. For q = 100.3, row 100 gets 0.80 of the level and row 101
                // gets 0.30. Bins landing on the same row add up, so sums may exceed 1 until
                // normaliseColumns.
                for (int j = -2; j <= 2; ++j)
                {
                    const int b = k0 + j;
                    if (b >= 0 && b < kRows)
                        column[b] += (float) (level * std::exp (-(q - b) * (q - b) * kGaussianFactor));
                }
            }

            if (g > 1)
                ++framesInColumn[(size_t) c];
            if ((f + 1) % kProgressEveryFrames == 0)
                storeProgress (context.progress, progressBase + progressSpan * (float) (f + 1) / (float) F);
            // Ends the loop when the next window would read past the last sample.
            if (s + hop + N > n)
                break;
        }
    }

    // Shared columns become the mean of their frames. This has to come before normaliseColumns, so
    // that the stored peak is that of the mean.
    if (g > 1)
        for (int c = 0; c < C; ++c)
            if (const int count = framesInColumn[(size_t) c]; count > 1)
                for (int b = 0; b < kRows; ++b)
                    out.magnitudes[(size_t) c * kRows + (size_t) b] /= (float) count;

    normaliseColumns (out);
    return PassStatus::done;
}

//==================================================================================================
bool SpectrogramScanner::blendPasses (const std::vector<PassResult>& passes, const Settings& settings,
                                      const std::atomic<bool>* stop, PassResult& out)
{
    // Needs at least one pass, ordered from the shortest window to the longest, because the
    // weights below go by position. The pass with the most columns supplies the time grid; on a
    // tie the earlier one is kept.
    const int count = (int) passes.size();
    int reference = 0;
    for (int k = 1; k < count; ++k)
        if (passes[(size_t) k].columnCount > passes[(size_t) reference].columnCount)
            reference = k;
    const auto& ref = passes[(size_t) reference];

    // Long windows resolve low rows, short ones high rows: each row weighs the passes by how near
    // the octave of its frequency lies to the octave each window suits best.
    static constexpr double kCentres[kBlendPasses] = { 15.0, 13.0, 11.0, 9.0, 7.0 };
    std::vector<double> weights ((size_t) kRows * (size_t) count, 0.0);
    for (int b = 0; b < kRows; ++b)
    {
        const double hz = settings.tuneHz * std::pow (2.0, (b / (double) kRowsPerSemitone + kLowestNote - 69.0) / 12.0);
        // The clamp keeps the octave within the span of the centres, so with five passes some
        // weight is always above zero.
        const double L = std::clamp (std::log2 (hz), 7.0, 15.0);
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
        {
            // The weight falls to zero two octaves from the centre. At 2048 Hz (octave 11) the
            // 2048 window counts alone; at 1024 Hz (octave 10) the 2048 and 4096 windows get 0.25
            // each, which becomes one half after the division by the sum.
            const double u = std::max (0.0, 1.0 - std::abs (L - kCentres[k % kBlendPasses]) / 2.0);
            weights[(size_t) (b * count + k)] = u * u;
            sum += u * u;
        }
        for (int k = 0; k < count; ++k)
            weights[(size_t) (b * count + k)] = sum > 0.0 ? weights[(size_t) (b * count + k)] / sum : 0.0;
    }

    out = {};
    out.columnCount = ref.columnCount;
    out.firstBeat = ref.firstBeat;
    out.lastBeat = ref.lastBeat;
    out.hopBeats = ref.hopBeats;
    out.columnWidthBeats = ref.columnWidthBeats;
    out.magnitudes.assign ((size_t) out.columnCount * kRows, 0.0f);
    out.columnPeaks.assign ((size_t) out.columnCount, 0.0f);

    std::vector<int> index ((size_t) count);
    std::vector<float> fraction ((size_t) count), values ((size_t) count);
    const float logFloor = std::log (kBlendFloor);

    for (int v = 0; v < out.columnCount; ++v)
    {
        if (stopSeen (stop))
            return false;

        // Passes differ in hop and in first beat, so columns are matched by beat and not by index.
        const double D = ref.firstBeat + v * ref.columnWidthBeats;
        float peak = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            const auto& p = passes[(size_t) k];
            // A position of 3.25 mixes columns 3 and 4 at 0.75 to 0.25. Beats outside a pass are
            // held at its first or last column, and the tiny minimum width guards the division.
            const double pos = std::clamp ((D - p.firstBeat) / std::max (p.columnWidthBeats, 1e-9), 0.0,
                                           (double) (p.columnCount - 1));
            index[(size_t) k] = (int) pos;
            fraction[(size_t) k] = (float) (pos - (int) pos);
            peak = std::max (peak, p.columnPeaks[(size_t) index[(size_t) k]]);
        }
        // The loudest peak among the passes stands for the column, since the levels being mixed
        // were already scaled to 1 in each pass.
        out.columnPeaks[(size_t) v] = peak;

        float* column = out.magnitudes.data() + (size_t) v * kRows;
        for (int b = 0; b < kRows; ++b)
        {
            bool any = false;
            for (int k = 0; k < count; ++k)
            {
                const auto& p = passes[(size_t) k];
                const int i0 = index[(size_t) k];
                const int i1 = std::min (i0 + 1, p.columnCount - 1);
                const float t = fraction[(size_t) k];
                values[(size_t) k] = (1.0f - t) * p.magnitudes[(size_t) i0 * kRows + (size_t) b]
                                     + t * p.magnitudes[(size_t) i1 * kRows + (size_t) b];
                any = any || values[(size_t) k] > kBlendFloor;
            }

            float result = 0.0f;
            const double* W = weights.data() + (size_t) (b * count);
            switch (settings.blendMode)
            {
                case 0:   // Sharp: a weighted geometric mean, so every resolution must agree
                {
                    // With no pass above the floor the row stays at zero, and the logarithms are
                    // saved.
                    if (! any)
                        break;
                    double sum = 0.0;
                    for (int k = 0; k < count; ++k)
                        sum += W[k] * (values[(size_t) k] > kBlendFloor ? std::log (values[(size_t) k]) : logFloor);
                    // With weights of one half, values of 0.5 and 0 (raised to 0.02) give the
                    // square root of 0.01, so 0.1: a pass that misses a partial pulls it down hard
                    // without erasing it.
                    result = (float) std::exp (sum);
                    if (result <= kBlendFloor)
                        result = 0.0f;
                    break;
                }
                case 1:   // Bright
                    // The weights are ignored here, so a partial seen by a single window shows at
                    // full strength.
                    result = *std::max_element (values.begin(), values.end());
                    break;
                case 2:   // Bands
                default:
                    for (int k = 0; k < count; ++k)
                        result += (float) (W[k] * values[(size_t) k]);
                    break;
            }
            column[b] = result;
        }

        // Mixing can leave a column's maximum below 1, so it is scaled again; columnPeaks keeps
        // the loudness found above.
        const float top = *std::max_element (column, column + kRows);
        if (top > 0.0f)
            for (int b = 0; b < kRows; ++b)
                column[b] /= top;
    }
    return true;
}

//==================================================================================================
void SpectrogramScanner::scanFile (const Request& request)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const juce::File file (request.path);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (file.existsAsFile())
        reader = openAudioFileReader (formats, file);

    // An unreadable or empty file resets the progress and leaves the former picture, samples and
    // name as they were.
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->sampleRate <= 0.0)
    {
        progress.store (0.0f, std::memory_order_release);
        return;
    }
    if (stopRequested.load (std::memory_order_acquire))
        return;

    // The limit is applied before the narrowing to int; a longer file is cut at kMaxSamples.
    const int n = (int) std::min<std::int64_t> (reader->lengthInSamples, kMaxSamples);
    const int channels = std::max (1, (int) reader->numChannels);
    const double rate = reader->sampleRate;
    const auto& s = request.settings;

    // Decoded a chunk at a time into the mono signal: a file of many channels never needs them all
    // in memory at once, and the chunk stays small whatever channel count a header claims.
    DecodedAudio mono ((size_t) n);
    const int chunkLength = std::max (1, kDecodeChunkValues / channels);
    juce::AudioBuffer<float> decoded (channels, chunkLength);
    // Index of the one channel to copy, or -1 to average them. Asking for the second channel of a
    // mono file falls back to the first.
    const int only = s.channel == 1 ? 0 : (s.channel == 2 ? (channels >= 2 ? 1 : 0) : -1);
    for (int start = 0; start < n; start += chunkLength)
    {
        if (stopRequested.load (std::memory_order_acquire))
            return;
        const int length = std::min (chunkLength, n - start);
        reader->read (&decoded, 0, length, start, true, true);
        float* out = mono.data() + start;
        if (only >= 0)
        {
            std::copy (decoded.getReadPointer (only), decoded.getReadPointer (only) + length, out);
            continue;
        }
        std::fill (out, out + length, 0.0f);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* in = decoded.getReadPointer (ch);
            for (int i = 0; i < length; ++i)
                out[i] += in[i];
        }
        // Dividing by the channel count makes the mix a mean, so identical channels keep their
        // level.
        for (int i = 0; i < length; ++i)
            out[i] /= (float) channels;
    }
    progress.store (0.1f, std::memory_order_release);
    if (stopRequested.load (std::memory_order_acquire))
        return;

    // Releases the decoding buffer before the analysis allocates its own memory.
    decoded.setSize (0, 0);
    progress.store (0.15f, std::memory_order_release);
    if (stopRequested.load (std::memory_order_acquire))
        return;

    const double bpm = s.audioBpm > 0.0 ? s.audioBpm : request.tempo;
    const double decoderDelayBeats = file.getFileExtension().toLowerCase() == ".mp3"
                                      ? kMp3DecoderDelaySamples / rate / (60.0 / bpm)
                                      : 0.0;

    // Playback and analysis share one constant buffer. This local pointer keeps it alive for x
    // until the scan returns, even if playback lets go of it sooner.
    const auto shared = std::make_shared<const DecodedAudio> (std::move (mono));
    const float* x = shared->data();
    publishSamples (shared, rate, request, decoderDelayBeats);

    PassContext context { rate, request.tempo, request.startBeat, decoderDelayBeats, &s, &stopRequested, &progress };
    PassResult result;
    // A stop passes through without effect; only running out of memory resets the progress and
    // raises the failed flag.
    const auto fail = [this] (PassStatus status)
    {
        if (status == PassStatus::outOfMemory)
        {
            progress.store (0.0f, std::memory_order_release);
            failed.store (true, std::memory_order_release);
        }
    };

    if (s.detail != kDetailBlend)
    {
        const int window = windowSize (s.detail);
        if (const auto status = analysePass (x, n, context, window, fftOrder (s.detail), hopSize (window, s.timeResolution),
                                             0.15f, 0.7f, result);
            status != PassStatus::done)
            return fail (status);
    }
    else
    {
        // Hops per window for the chosen time resolution, applied to each blend window so that
        // they overlap alike: resolution 3 gives 4096 / 512 = 8, hence hops of 64 for 512 samples
        // and 1024 for 8192.
        const int h = std::max (2, windowSize (s.detail) / std::max (hopSize (windowSize (s.detail), s.timeResolution), 1));
        std::vector<PassResult> passes ((size_t) kBlendPasses);
        for (int k = 0; k < kBlendPasses; ++k)
        {
            // Windows run from 512 to 8192 while the order climbs from 9 to 13, so window and
            // order stay matched. The sequence must also follow kCentres in blendPasses.
            const int window = 512 << k;
            if (const auto status = analysePass (x, n, context, window, kBlendFirstOrder + k, std::max (kBlendMinHop, window / h),
                                                 0.12f + 0.15f * (float) k, 0.15f, passes[(size_t) k]);
                status != PassStatus::done)
                return fail (status);
        }
        if (! blendPasses (passes, s, &stopRequested, result))
            return;
    }

    progress.store (0.9f, std::memory_order_release);
    {
        // Magnitudes, beat range, picture and revision change under one lock, so a reader holding
        // it never sees parts of two scans.
        const std::lock_guard<std::mutex> lock (imageMutex);
        magnitudes = std::move (result.magnitudes);
        columnPeaks = std::move (result.columnPeaks);
        columnCount = result.columnCount;
        imageStartBeat = result.firstBeat;
        imageEndBeat = result.lastBeat + result.hopBeats * 0.5;
        // Must come before render: the cache compares settings, column count and pixel data but
        // not the magnitudes, so a new scan of the same width could otherwise keep the old
        // picture.
        renderCache->magnitudesChanged();
        renderCache->render (magnitudes, columnCount, s, workCopy, image);
        ++revision;
    }
    progress.store (0.95f, std::memory_order_release);

    // A stop seen this late leaves the new picture in place, but path, name and final progress are
    // not set.
    if (stopRequested.load (std::memory_order_acquire))
        return;
    {
        const std::lock_guard<std::mutex> lock (fileMutex);
        results.assign (1, request.path);
        // Paths may come from either kind of system: the name is what follows the last separator.
        fileName = request.path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    }
    // Stored last and with release order, so a thread that reads 1 with acquire also sees the
    // results written before it.
    progress.store (1.0f, std::memory_order_release);
}

void SpectrogramScanner::publishSamples (DecodedAudioPtr mono, double rate, const Request& request, double decoderDelayBeats)
{
    // The placement goes out before the audio, so that a block that sees the new audio never plays
    // it at the old place for long; playback reads each field once per block.
    projectTempo.store (request.tempo, std::memory_order_release);
    // Zero means that the audio has no tempo of its own; negative settings are folded into it.
    fileTempo.store (request.settings.audioBpm > 0.0 ? request.settings.audioBpm : 0.0, std::memory_order_release);
    scanStartBeat.store (request.startBeat, std::memory_order_release);
    alignmentOffset.store (request.settings.offsetBeats, std::memory_order_release);
    mp3OffsetBeats.store (decoderDelayBeats, std::memory_order_release);
    setDecodedAudioBuffer (std::move (mono), rate);
}
