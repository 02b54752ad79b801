// Notes from a spectrogram: a sung-like melody scanned from a file, steady and gliding pitches on
// matrices drawn here, the background job with its stop, tracing along a path, and the conversion
// into the sketch's notes.
#include "TestAudioFiles.h"

#include "voice/AudioToNotesJob.h"
#include "voice/SpectrogramScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
constexpr int kRows = SpectrogramScanner::kRows;

struct Melody
{
    std::vector<int> notes { 60, 64, 67, 72, 69 };
    double noteSeconds = 0.5, gapSeconds = 0.1, rate = 44100.0;
    double attackSeconds = 0.0;          // a raised-cosine fade at both ends; 0 starts and stops hard

    // With the default timing the notes start at 0.1, 0.7, 1.3, 1.9 and 2.5 s. The tests compare
    // detected starts with this same function, so the audio and the expectation cannot drift
    // apart.
    double startSeconds (size_t i) const { return 0.1 + (double) i * (noteSeconds + gapSeconds); }

    std::vector<float> render() const
    {
        // Asking for the start of the note one past the last gives 3.1 s, and 0.2 s more makes a
        // buffer of about 3.3 s. The last note ends at 3.0 s, so the unchecked writes below stay
        // inside it.
        std::vector<float> out ((size_t) ((startSeconds (notes.size()) + 0.2) * rate), 0.0f);
        for (size_t k = 0; k < notes.size(); ++k)
        {
            // Equal temperament from A4: note 60 is nine semitones below 69, so 440 * 2^(-9/12)
            // gives about 261.6 Hz.
            const double hz = 440.0 * std::pow (2.0, (notes[k] - 69) / 12.0);
            const auto first = (size_t) (startSeconds (k) * rate);
            const auto length = (size_t) (noteSeconds * rate);
            for (size_t i = 0; i < length; ++i)
            {
                // Time restarts at zero for each note, so the sine begins at phase zero. Its end
                // is cut wherever the phase happens to be, unless a fade is set.
                const double t = (double) i / rate;
                // Counts samples to the nearer end of the note, so one formula fades both ends. A
                // fade of 0.003 s is 132.3 samples; with a fade of 0 the test below is false for
                // each sample and the division by it is not reached.
                const double edge = (double) std::min (i, length - 1 - i), fade = attackSeconds * rate;
                const double gain = edge < fade ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * edge / fade) : 1.0;
                out[first + i] = (float) (gain * 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t));
            }
        }
        return out;
    }
};

/** A scanned melody file held as the scanner's result copies. */
struct ScannedMelody
{
    Melody melody;
    std::vector<float> magnitudes, peaks;
    int columns = 0;
    double startBeat = 0.0, endBeat = 0.0, tempo = 120.0;

    // Renders, writes and scans the melody, then keeps copies, because the scanner and the
    // temporary folder are both local to this constructor. The checks here are EXPECT, since a
    // constructor cannot use the returning ASSERT macros.
    explicit ScannedMelody (double attackSeconds = 0.0)
    {
        melody.attackSeconds = attackSeconds;
        testfiles::TempFolder temp;
        const auto file = temp.file ("melody.wav");
        EXPECT_TRUE (testfiles::write (file, testfiles::Format::wav, melody.rate, { melody.render() }));
        SpectrogramScanner scanner;
        scanner.startScan (file.getFullPathName(), tempo, 0.0);
        // Polls for at most about 10 s, so a scan that hangs fails a test instead of blocking the
        // run. Users of the result check the column count before they rely on it.
        for (int i = 0; i < 2000 && scanner.isScanning(); ++i)
            juce::Thread::sleep (5);
        magnitudes = scanner.copyMagnitudes();
        peaks = scanner.copyColumnPeaks();
        columns = scanner.getColumnCount();
        startBeat = scanner.getStartBeat();
        endBeat = scanner.getEndBeat();
    }

    AudioToNotesInput input() const { return makeAudioToNotesInput (magnitudes, peaks, columns, startBeat, endBeat, tempo); }
};

// The scan happens on the first call and is shared by the tests that need it. The reference is
// const so that one test cannot change what the next one sees.
const ScannedMelody& scannedMelody()
{
    static const ScannedMelody scanned;
    return scanned;
}

/** A matrix drawn by hand: each column holds one Gaussian line at the pitch the function gives
    (none for a pitch of 0). */
struct DrawnSpectrogram
{
    std::vector<float> magnitudes;
    int columns = 0;

    // Builds the matrix column after column: row b of column c sits at c * kRows + b. Columns
    // without a pitch keep the zeros from the assign and act as silence.
    DrawnSpectrogram (int columnCount, const std::function<double (int)>& pitchAt) : columns (columnCount)
    {
        magnitudes.assign ((size_t) columns * kRows, 0.0f);
        for (int c = 0; c < columns; ++c)
            if (const double pitch = pitchAt (c); pitch > 0.0)
            {
                // Four rows make a semitone and row 0 is note 21, so pitch 60 is centred on row
                // 156. Fractional pitches fall between rows: 64.2 gives 172.8.
                const double q = (pitch - 21.0) * 4.0;
                // The line has its peak of 1 at q and falls to about 0.61 one row away, so
                // neighbouring rows carry enough to show where between two rows the pitch lies.
                for (int b = 0; b < kRows; ++b)
                    magnitudes[(size_t) c * kRows + (size_t) b] = (float) std::exp (-(q - b) * (q - b) / 2.0);
            }
    }

    // 100 columns over 8 beats at 120 BPM: 40 ms per column.
    AudioToNotesInput input() const { return makeAudioToNotesInput (magnitudes, {}, columns, 0.0, columns * 0.08, 120.0); }
};

// Runs the message loop in 5 ms slices, because the job delivers its result on this thread and
// plain sleeping would keep the callback from running. It gives up after about 10 s with an empty
// optional, which differs from a received but empty list.
std::optional<std::vector<NoteData>> waitForCallback (std::optional<std::vector<NoteData>>& received)
{
    for (int i = 0; i < 2000 && ! received.has_value(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return received;
}
}

// Checks one scanned melody against the notes it was rendered from. A failing ASSERT leaves only
// this helper, so the caller still goes on to its next melody.
static void expectTheMelody (const ScannedMelody& scanned)
{
    ASSERT_GT (scanned.columns, 0);
    const auto notes = extractNotesFromSpectrogram (scanned.input(), {}, nullptr, {});
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ (notes.size(), scanned.melody.notes.size()) << "fade " << scanned.melody.attackSeconds;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, scanned.melody.notes[i]) << i;
        // Beats become seconds through the tempo: at 120 BPM a start at beat 1.4 is 0.7 s, the
        // second note.
        const double startSeconds = notes[i].startBeat * 60.0 / scanned.tempo;
        // A hard start splashes over the spectrum for a column or two; a track started there holds
        // the one followed pitch until it has missed more than 45 ms, so the note may start that
        // much late.
        EXPECT_NEAR (startSeconds, scanned.melody.startSeconds (i), 0.050) << i << ", fade " << scanned.melody.attackSeconds;
        // The factor 0.5 is the length of a beat in seconds at 120 BPM. It is written out here,
        // unlike the start above, so a different tempo in the scan needs a change on this line
        // too.
        EXPECT_NEAR (notes[i].lengthBeats * 0.5, scanned.melody.noteSeconds, 0.06) << i;
        EXPECT_GE (notes[i].velocity, 60);
        EXPECT_LE (notes[i].velocity, 115);
    }
}

TEST (AudioToNotes, AScannedFiveNoteMelodyGivesFiveNotesOnTheirNumbersAndTimes)
{
    // Hard starts splash over the whole spectrum for a few columns; a short fade splashes less but
    // still some. Either way every note is found on its number.
    static const ScannedMelody faded (0.003);
    for (const auto* melody : { &scannedMelody(), &faded })
        expectTheMelody (*melody);
}

TEST (AudioToNotes, TheMelodyReportsRisingProgressUpToOne)
{
    const auto& scanned = scannedMelody();
    ASSERT_GT (scanned.columns, 0);
    // Starting below zero lets a first report of 0 count as rising.
    float lastProgress = -1.0f;
    bool progressRose = true;
    const auto notes = extractNotesFromSpectrogram (scanned.input(), {}, nullptr, [&] (float p)
    {
        // Once false, the flag stays false, so a single drop anywhere in the run is still seen
        // after the call. Equal reports in a row are accepted.
        progressRose = progressRose && p >= lastProgress;
        lastProgress = p;
    });

    EXPECT_EQ (notes.size(), scanned.melody.notes.size());
    EXPECT_TRUE (progressRose);
    EXPECT_FLOAT_EQ (lastProgress, 1.0f);
}

TEST (AudioToNotes, SteadyGlidingAndBrokenPitchesBecomeTheNotesAMusicianHears)
{
    struct Case
    {
        const char* name;
        std::function<double (int)> pitchAt;
        std::vector<int> numbers;
    };
    // At 40 ms per column, the one missing column at 30 is a short gap, while columns 30 to 39 are
    // silent for 400 ms and split the tone. The glide rises from 60 to 60.79 over 80 columns; its
    // middle, about 60.4, rounds to 60 although its end would round to 61.
    const Case cases[] = {
        { "a steady tone is one flat note", [] (int c) { return c >= 10 && c < 60 ? 60.0 : 0.0; }, { 60 } },
        { "a quick step of two semitones splits in two", [] (int c) { return c < 10 || c >= 70 ? 0.0 : (c < 40 ? 60.0 : 62.0); }, { 60, 62 } },
        { "a slow glide stays one note", [] (int c) { return c >= 10 && c < 90 ? 60.0 + (c - 10) * 0.01 : 0.0; }, { 60 } },
        { "a short gap is bridged", [] (int c) { return c >= 10 && c < 60 && c != 30 ? 64.0 : 0.0; }, { 64 } },
        { "a long gap ends the note", [] (int c) { return c >= 10 && c < 60 && (c < 30 || c >= 40) ? 64.0 : 0.0; }, { 64, 64 } },
        { "too short for a note", [] (int c) { return c >= 10 && c < 11 ? 64.0 : 0.0; }, {} },
    };
    for (const auto& c : cases)
    {
        const DrawnSpectrogram drawn (100, c.pitchAt);
        const auto notes = extractNotesFromSpectrogram (drawn.input(), {}, nullptr, {});
        std::vector<int> numbers;
        for (const auto& n : notes)
            numbers.push_back (n.noteNumber);
        // Comparing whole lists checks the number of notes, their order and their pitches at once.
        EXPECT_EQ (numbers, c.numbers) << c.name;
    }

    const DrawnSpectrogram steady (100, [] (int c) { return c >= 10 && c < 60 ? 60.0 : 0.0; });
    const auto notes = extractNotesFromSpectrogram (steady.input(), {}, nullptr, {});
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitchPoints.size(), 2u) << "a flat pitch keeps only its ends";
    // The tone begins in column 10 and a column is 0.08 beats wide, so the centre of that column
    // lies at beat 0.84.
    EXPECT_NEAR (notes[0].startBeat, 10.5 * 0.08, 1e-9);
    EXPECT_EQ (notes[0].velocity, 60) << "equal loudness: every note gets the lowest velocity";
}

TEST (AudioToNotes, InMonoModeANewPitchWaitsUntilTheTrackBeforeItHasEnded)
{
    // 40 ms columns: a track ends once it has missed more than one column (45 ms of hold). A stray
    // line in column 0 starts a track; the tone from column 1 on may start its own only when that
    // track has ended, in column 2. The stray track never becomes a note.
    struct Case
    {
        const char* name;
        std::function<double (int)> pitchAt;
        int firstColumn, lastColumn;
    };
    const Case cases[] = {
        { "an octave above the tone", [] (int c) { return c == 0 ? 72.0 : (c < 40 ? 60.0 : 0.0); }, 2, 39 },
        { "a fifth below the tone", [] (int c) { return c == 0 ? 53.0 : (c < 40 ? 60.0 : 0.0); }, 2, 39 },
        { "no stray line: the tone starts its track at once", [] (int c) { return c < 40 ? 60.0 : 0.0; }, 0, 39 },
    };
    for (const auto& c : cases)
    {
        const DrawnSpectrogram drawn (100, c.pitchAt);
        const auto notes = extractNotesFromSpectrogram (drawn.input(), {}, nullptr, {});
        ASSERT_EQ (notes.size(), 1u) << c.name;
        EXPECT_EQ (notes[0].noteNumber, 60) << c.name;
        // A note starts at the centre of its first column and ends at the centre of its last.
        EXPECT_NEAR (notes[0].startBeat, (c.firstColumn + 0.5) * 0.08, 1e-9) << c.name;
        // Centre to centre is one column width less than the number of columns: columns 2 to 39
        // are 38 columns, and the length is 37 * 0.08 = 2.96 beats.
        EXPECT_NEAR (notes[0].lengthBeats, (c.lastColumn - c.firstColumn) * 0.08, 1e-9) << c.name;
    }
}

TEST (AudioToNotes, AStopFlagOrAnEmptyInputGivesNothing)
{
    // A tone fills all 100 columns, so the empty result below can be put down to the stop flag,
    // which is set before the call.
    const DrawnSpectrogram drawn (100, [] (int) { return 60.0; });
    const std::atomic<bool> stop { true };
    EXPECT_TRUE (extractNotesFromSpectrogram (drawn.input(), {}, &stop, {}).empty());
    EXPECT_TRUE (extractNotesFromSpectrogram ({}, {}, nullptr, {}).empty());

    const DrawnSpectrogram noise (100, [] (int) { return 0.0; });
    // A copy is filled because the drawn matrix is const. The same 0.5 in each row means plenty of
    // level but no line that stands out, which must not be taken for a pitch.
    auto flat = noise;
    std::fill (flat.magnitudes.begin(), flat.magnitudes.end(), 0.5f);
    EXPECT_TRUE (extractNotesFromSpectrogram (flat.input(), {}, nullptr, {}).empty()) << "every column flatter than the limit";
}

TEST (AudioToNotes, TheJobPostsItsNotesOnceAndASecondClickStopsItWithAnEmptyList)
{
    const auto& scanned = scannedMelody();
    AudioToNotesJob job;
    std::optional<std::vector<NoteData>> received;
    int calls = 0;
    // Counts deliveries and checks the thread they arrive on. The counter is needed because a
    // repeated callback would simply overwrite the list and go unnoticed.
    const auto onDone = [&] (std::vector<NoteData> notes)
    {
        ++calls;
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        received = std::move (notes);
    };

    // The last flag asks for ghosted notes, which the check on the first note confirms.
    job.start (scanned.magnitudes, scanned.peaks, scanned.columns, scanned.startBeat, scanned.endBeat, scanned.tempo, {}, true, onDone);
    auto notes = waitForCallback (received);
    ASSERT_TRUE (notes.has_value());
    ASSERT_EQ (notes->size(), 5u);
    EXPECT_TRUE (notes->front().ghosted);
    EXPECT_FALSE (job.isRunning());
    EXPECT_FLOAT_EQ (job.getProgress(), 1.0f);

    // Many columns keep the worker busy long enough for the second click to find it running.
    std::vector<float> many;
    // Forty copies of the matrix go with forty times the columns and the end beat, so the beats
    // per column stay as they were.
    for (int i = 0; i < 40; ++i)
        many.insert (many.end(), scanned.magnitudes.begin(), scanned.magnitudes.end());
    // Without this reset the next wait would return at once with the list from the first run.
    received.reset();
    job.start (many, {}, scanned.columns * 40, 0.0, scanned.endBeat * 40.0, 120.0, {}, false, onDone);
    EXPECT_FALSE (job.requestStop());
    // A stopped job still reports back. The wait ends on the callback itself, and the list inside
    // must then be empty.
    notes = waitForCallback (received);
    ASSERT_TRUE (notes.has_value());
    EXPECT_TRUE (notes->empty());
    EXPECT_FLOAT_EQ (job.getProgress(), 0.0f);

    // Starting again while one runs stops and joins the first: each callback runs once.
    received.reset();
    calls = 0;
    job.start (many, {}, scanned.columns * 40, 0.0, scanned.endBeat * 40.0, 120.0, {}, false, onDone);
    job.start (scanned.magnitudes, scanned.peaks, scanned.columns, scanned.startBeat, scanned.endBeat, scanned.tempo, {}, false, onDone);
    // Waits for two calls and not for a filled result, since the stopped first job also fills it.
    // Five notes at the end show that the second job's list arrived last.
    for (int i = 0; i < 2000 && calls < 2; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (calls, 2);
    ASSERT_TRUE (received.has_value());
    EXPECT_EQ (received->size(), 5u);
}

TEST (AudioToNotes, ATraceOverSilenceFollowsThePathAtTheLowestVelocityInEitherDirection)
{
    const DrawnSpectrogram silence (100, [] (int) { return 0.0; });
    const AudioToNotesSettings settings;
    // Each point is a column and a pitch. The path climbs two semitones over 80 columns, and the
    // note takes its middle pitch, 61.
    const std::vector<TracePoint> path { { 10.0, 60.0 }, { 50.0, 61.0 }, { 90.0, 62.0 } };
    const auto forward = traceNotesAlongPath (silence.input(), settings, path, 1.5);
    ASSERT_EQ (forward.size(), 1u);
    EXPECT_EQ (forward[0].noteNumber, 61);
    EXPECT_EQ (forward[0].velocity, settings.velocityMin);
    EXPECT_NEAR (forward[0].startBeat, 10.5 * 0.08, 1e-9);
    ASSERT_GE (forward[0].pitchPoints.size(), 2u);
    // Pitch points are semitones relative to the note number: 60 - 61 gives -1 at the start and 62
    // - 61 gives +1 at the end.
    EXPECT_NEAR (forward[0].pitchPoints.front().value, -1.0, 0.05);
    EXPECT_NEAR (forward[0].pitchPoints.back().value, 1.0, 0.05);

    // The points come in as right, left, middle. Start and length must match the ordered path, so
    // callers need not sort what was drawn.
    const auto backward = traceNotesAlongPath (silence.input(), settings, { path[2], path[0], path[1] }, 1.5);
    ASSERT_EQ (backward.size(), 1u);
    EXPECT_DOUBLE_EQ (backward[0].startBeat, forward[0].startBeat);
    EXPECT_DOUBLE_EQ (backward[0].lengthBeats, forward[0].lengthBeats);

    // A single point spans no columns, and the path after it lies wholly beyond the 100 columns;
    // both must give an empty list.
    EXPECT_TRUE (traceNotesAlongPath (silence.input(), settings, { path[0] }, 1.5).empty());
    EXPECT_TRUE (traceNotesAlongPath (silence.input(), settings, { { 200.0, 60.0 }, { 300.0, 60.0 } }, 1.5).empty());
}

TEST (AudioToNotes, ATraceSnapsToTheLineNearThePathAndIgnoresOnesFarAway)
{
    const DrawnSpectrogram line (100, [] (int) { return 64.2; });
    const auto near = traceNotesAlongPath (line.input(), {}, { { 0.0, 64.0 }, { 99.0, 64.0 } }, 1.5);
    ASSERT_EQ (near.size(), 1u);
    EXPECT_EQ (near[0].noteNumber, 64);
    // Rows are 0.25 semitones apart, and the nearest one to 64.2 stands for 64.25. Taking that row
    // alone would miss the tolerance of 0.02, so the pitch has to be found between rows.
    EXPECT_NEAR (near[0].pitchPoints.front().value, 0.2, 0.02) << "the line's own pitch";
    EXPECT_GT (near[0].velocity, 60);

    // The line is now 4.2 semitones from the path. The trace still returns a note, but at the
    // path's own pitch.
    const auto far = traceNotesAlongPath (line.input(), {}, { { 0.0, 60.0 }, { 99.0, 60.0 } }, 1.5);
    ASSERT_EQ (far.size(), 1u);
    EXPECT_EQ (far[0].noteNumber, 60) << "a line four semitones away is not taken";
}

TEST (AudioToNotes, QuietDetectedNotesAreMarkedAmberAndCurvesCarryOver)
{
    // The fields get values that differ from each other and from the defaults, so a swapped or
    // forgotten field shows up in the checks.
    DetectedNote detected;
    detected.noteNumber = 62;
    detected.startBeat = 1.5;
    detected.lengthBeats = 0.75;
    detected.velocity = 77;
    PitchPoint curved (0.5, 0.3);
    curved.handleInX = -0.1;
    curved.handleInY = -0.05;
    curved.handleOutX = 0.1;
    curved.handleOutY = 0.05;
    detected.pitchPoints = { { 0.0, 0.0 }, curved, { 1.0, 0.2 } };

    struct Case { double loudness; bool amber; };
    // The limit itself is not doubtful: loudness 0.09 gets the custom colours, 0.1 does not.
    for (const auto& c : { Case { 0.09, true }, Case { 0.1, false }, Case { 0.8, false } })
    {
        detected.loudness = c.loudness;
        const auto notes = audioNotesToNotes ({ detected }, false);
        ASSERT_EQ (notes.size(), 1u);
        const auto& n = notes[0];
        EXPECT_EQ (n.hasCustomColours, c.amber) << c.loudness;
        if (c.amber)
        {
            EXPECT_EQ (n.colourA, 0x80F59E0Bu);
            EXPECT_EQ (n.colourB, 0x80D97706u);
        }
        EXPECT_EQ (n.noteNumber, 62);
        EXPECT_DOUBLE_EQ (n.startBeat, 1.5);
        EXPECT_DOUBLE_EQ (n.lengthBeats, 0.75);
        EXPECT_EQ (n.velocity, 77);
        ASSERT_EQ (n.pitchPoints.size(), 3u);
        EXPECT_DOUBLE_EQ (n.pitchPoints[1].handleOutY, 0.05);
        EXPECT_FALSE (n.pitchPoints[0].hasHandles());
        // No pressure, slide or pan points are set on the detected note above, yet the converted
        // note must have some in each of the three lists.
        EXPECT_FALSE (n.pressurePoints.empty());
        EXPECT_FALSE (n.slidePoints.empty());
        EXPECT_FALSE (n.panPoints.empty());
    }
    EXPECT_TRUE (audioNotesToNotes ({ detected }, true).front().ghosted);
}

TEST (AudioToNotes, AFreshDetectedNoteBecomesAOneBeatMiddleCAtFullLoudness)
{
    const auto notes = audioNotesToNotes ({ DetectedNote() }, false);
    ASSERT_EQ (notes.size(), 1u);
    const auto& n = notes[0];
    EXPECT_EQ (n.noteNumber, 60);
    EXPECT_DOUBLE_EQ (n.startBeat, 0.0);
    EXPECT_DOUBLE_EQ (n.lengthBeats, 1.0);
    EXPECT_EQ (n.velocity, 100);
    EXPECT_FALSE (n.hasCustomColours) << "loudness 1 is no doubtful note";
    EXPECT_TRUE (n.pitchPoints.empty());
}
