// Turns a scanned spectrogram (348 rows of quarter semitones from note 21, one column per analysis
// step) into notes with pitch curves: spectral peaks scored by harmonic salience, followed over
// time as pitch tracks, corrected for octave errors, cut at pitch changes and measured into notes.
// Pure computation on copies of the scanner's data; safe on any thread.
#pragma once

#include "voice/DetectedNote.h"

#include <atomic>
#include <functional>
#include <vector>

/** A view of a spectrogram: column-major magnitudes, `rows` per column, each column normalised. */
struct AudioToNotesInput
{
    const float* magnitudes = nullptr;
    int columnCount = 0;
    int rows = 348;
    double rowsPerSemitone = 4.0;
    double lowestNote = 21.0;            // MIDI note of row 0
    double startBeat = 0.0;
    double endBeat = 0.0;
    double tempo = 120.0;
    const float* columnPeaks = nullptr;  // each column's peak before normalisation; may be null
};

struct AudioToNotesSettings
{
    bool monoMode = true;
    int maxVoices = 4;
    float peakThreshold = 0.04f;
    float minSalience = 0.06f;
    double maxFlatness = 0.45;
    int harmonics = 8;
    double harmonicPower = 0.8;
    double subOctaveRatio = 0.35;
    double exclusionCents = 60.0;
    double maxJumpCents = 85.0;
    int confirmFrames = 3;
    double holdMs = 45.0;
    double minNoteMs = 60.0;
    double splitCents = 80.0;
    double transitionMs = 90.0;
    double stableMs = 70.0;
    bool splitAtSemitones = false;
    double medianMs = 35.0;
    double curveToleranceCents = 5.0;
    double handleToleranceCents = 8.0;
    bool fitHandles = true;
    int pitchChoice = 0;                 // 0 median, 1 first value, 2 value after the median window
    int velocityMin = 60;
    int velocityMax = 115;
};

struct SpectralPeak
{
    double position = 0.0;               // fractional row
    float value = 0.0f;
};

/** One followed pitch, one value per column from startColumn; bridged columns have salience 0. */
struct PitchTrack
{
    int startColumn = 0;
    std::vector<double> pitches;
    std::vector<float> saliences;
    int gap = 0;                         // columns since the last match
    int matched = 0;
    bool confirmed = false;
};

/** The input with the counts derived from the settings and the harmonic template. */
class AnalysisContext
{
public:
    AnalysisContext (const AudioToNotesInput& input, const AudioToNotesSettings& settings);

    float magnitude (int column, int row) const noexcept;
    /** Linear between rows floor(position) and the next. */
    float sampleMagnitude (int column, double position) const noexcept;
    double spectralFlatness (int column) const;
    std::vector<SpectralPeak> findSpectralPeaks (int column) const;
    double harmonicSalience (int column, double position) const;
    std::vector<PitchTrack> splitTrackIntoSegments (const PitchTrack& track) const;
    DetectedNote buildDetectedNote (const PitchTrack& segment) const;

    const AudioToNotesInput& input;
    const AudioToNotesSettings& settings;
    double secondsPerColumn = 0.0;
    int holdColumns = 1, minNoteColumns = 1, medianColumns = 1;
    std::vector<double> harmonicOffsets, harmonicWeights;

    int roundedColumns (double ms) const;
};

/** The whole analysis; empty when the input is empty or the stop flag is seen. Progress 0..1. */
std::vector<DetectedNote> extractNotesFromSpectrogram (const AudioToNotesInput& input, const AudioToNotesSettings& settings,
                                                       const std::atomic<bool>* stopFlag,
                                                       const std::function<void (float)>& progress);

/** A view of copies of a scanner's result (348 rows, 4 per semitone, from note 21). */
AudioToNotesInput makeAudioToNotesInput (const std::vector<float>& magnitudes, const std::vector<float>& columnPeaks,
                                         int columnCount, double startBeat, double endBeat, double tempo);

/** One point of a traced path: x a fractional column, y a pitch (MIDI note). */
struct TracePoint
{
    double x = 0.0, y = 0.0;
};

/** The notes that follow a drawn path within `width` semitones of it. */
std::vector<DetectedNote> traceNotesAlongPath (const AudioToNotesInput& input, const AudioToNotesSettings& settings,
                                               std::vector<TracePoint> path, double width);

/** Detected notes as the sketch's notes; doubtful quiet ones are marked amber. */
std::vector<NoteData> audioNotesToNotes (const std::vector<DetectedNote>& detectedNotes, bool ghosted);
