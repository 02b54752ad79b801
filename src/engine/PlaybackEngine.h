// Renders the sketch's notes into MIDI for every block: MPE voices on member channels 2 to 15 with
// per-note bend, pressure, slide (CC 74) and pan (CC 10), or Pitch Wheel voices on channel 1 that
// follow one lead note.
//
// Threads: rendering, the setters, reset, stop and group release run on the audio thread (or on an
// offline render's own thread for a private engine) and never allocate or lock. The processor's
// prepare and release steps touch the slots under the processor lock, which the audio block only
// tries. The message thread writes noteDragActive and reads the atomics below.
#pragma once

#include "engine/EngineMidi.h"
#include "engine/OrderedMidiWriter.h"
#include "engine/RouteModulation.h"
#include "model/NoteData.h"
#include "model/NoteRuns.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class PlaybackEngine
{
public:
    static constexpr int kNumMpeSlots = 14;
    static constexpr int kNumMonoSlots = 16;
    static constexpr int kManagerChannel = 1;
    static constexpr int kFirstMemberChannel = 2;
    static constexpr int kMonoChannel = 1;
    static constexpr int kNumTriggerGroups = 8;
    static constexpr int kMaxLiveCcOutputs = 8;
    static constexpr double kNoBlockEndBeat = -1.0;
    static constexpr double kDefaultMpeBendRange = 48.0;
    static constexpr double kDefaultManagerBendRange = 2.0;
    static constexpr double kDefaultMonoBendRange = 12.0;
    static constexpr int kMinBendRange = 1;
    static constexpr int kMaxBendRange = 96;
    static constexpr int kBendCentre = 8192;
    static constexpr int kBendMax = 16383;
    static constexpr int kOutputModeMpe = 0;
    static constexpr int kOutputModePitchWheel = 1;

    /** One slot of the MPE voice pool; slot i plays on channel i + 2. */
    struct MpeVoice
    {
        bool active = false;
        std::int32_t noteId = -1;
        std::int32_t noteNumber = 0;
        double startBeat = 0.0;         // the note's span when the voice took it
        double endBeat = 0.0;
        std::int32_t lastBend = kBendCentre; // last values sent on the channel
        std::int32_t lastPressure = 0;
        std::int32_t lastSlide = 0;
        std::int32_t lastPan = 0;
        std::int32_t noteOnSample = -1;  // offset of the note-on in the current block, -1 outside it
    };

    /** One Pitch Wheel slot; the slots only track which notes sound, all on channel 1. */
    struct MonoVoice
    {
        bool active = false;
        std::int32_t noteId = -1;
        std::int32_t noteNumber = 0;
        double startBeat = 0.0;
        double endBeat = 0.0;
    };

    PlaybackEngine() = default;

    /** The rate the owner renders at; the engine itself works in beats and sample offsets. */
    void setSampleRate (double newSampleRate) noexcept { sampleRate.store (newSampleRate, std::memory_order_release); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }

    //==============================================================================================
    /** Renders one block into `out` (sample offsets 0..numSamples-1). blockStartBeat is the beat of
        the first sample, blockEndBeat the beat of the sample after the block. The notes stay
        unchanged and alive for the call; the engine keeps no pointer into them. */
    void renderBlock (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                      double blockEndBeat, int numSamples, bool playing) noexcept;
    void renderBlock (juce::MidiBuffer& out, const std::vector<NoteData>& notes, double blockStartBeat,
                      double blockEndBeat, int numSamples, bool playing) noexcept
    {
        renderBlock (out, NoteRuns (notes), blockStartBeat, blockEndBeat, numSamples, playing);
    }

    /** Clamps to 1..96; a changed value makes the next playing block resend the configuration. */
    double setMpeBendRange (int semitones) noexcept;
    double setMonoBendRange (int semitones) noexcept;
    /** Manager-channel bend range (clamped to 1..96) and wheel flag; a change resends the configuration. */
    void setManagerBendRange (int semitones) noexcept;
    void setManagerWheelEnabled (bool enabled) noexcept;
    /** A mode other than the current one silences both modes at the next block. */
    void setOutputMode (int mode) noexcept;

    double getMpeBendRange() const noexcept { return mpeBendRange.load (std::memory_order_relaxed); }
    double getMonoBendRange() const noexcept { return monoBendRange; }
    double getManagerBendRange() const noexcept { return managerBendRange; }
    bool isManagerWheelEnabled() const noexcept { return managerWheelEnabled; }
    int getOutputMode() const noexcept { return outputMode; }
    int getActiveVoiceCount() const noexcept { return activeVoiceCount.load (std::memory_order_acquire); }

    /** Silences the current mode's voices at sample 0 and forgets the transport, so that the next
        playing block resends the set-up (the MPE configuration and bend ranges, or the Pitch Wheel
        range) and chases. */
    void reset (juce::MidiBuffer& out) noexcept;
    /** Note-offs for every sounding MPE voice; the slots keep their other fields. */
    void stopMpeVoices (juce::MidiBuffer& out) noexcept;
    void resetMpeVoices (juce::MidiBuffer& out) noexcept;
    /** Every MPE slot back to its defaults, without sending anything. */
    void clearMpeVoiceSlots() noexcept;
    /** Ends the MPE voices whose note belongs to a trigger-cue group. */
    void releaseGroupVoices (juce::MidiBuffer& out, int sampleOffset, int group) noexcept;

    /** Restarts the notes that cover `beat`: controllers at sample 0, note-ons at sample 1 (or 0 in
        a one-sample block). */
    void chaseMpeNotes (juce::MidiBuffer& out, const NoteRuns& notes, double beat, int numSamples = 2) noexcept;
    void chaseMpeNotes (juce::MidiBuffer& out, const std::vector<NoteData>& notes, double beat, int numSamples = 2) noexcept
    {
        chaseMpeNotes (out, NoteRuns (notes), beat, numSamples);
    }
    /** A free slot, round robin; when all are busy the earliest-started voice is stolen. */
    int allocateMpeVoice (juce::MidiBuffer& out, int sampleOffset) noexcept;
    void sendMpeBendRanges (juce::MidiBuffer& out) noexcept;

    void renderMonoBlock (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                          double blockEndBeat, int numSamples) noexcept;
    void resetMonoVoices (juce::MidiBuffer& out) noexcept;
    int allocateMonoVoice (juce::MidiBuffer& out, int sampleOffset) noexcept;
    /** Id of the note that owns the pitch wheel, or -1 when nothing sounds. */
    std::int32_t pickMonoLeadNote (const NoteRuns& notes) const noexcept;
    std::int32_t pickMonoLeadNote (const std::vector<NoteData>& notes) const noexcept { return pickMonoLeadNote (NoteRuns (notes)); }

    /** Every modulation input back to neutral (done before each rendered block). */
    void resetModulationInputs() noexcept;

    //==============================================================================================
    // Inspection for the editor and tests.
    const MpeVoice& getMpeVoice (int slot) const noexcept { return mpeVoices[(size_t) juce::jlimit (0, kNumMpeSlots - 1, slot)]; }
    const MonoVoice& getMonoVoice (int slot) const noexcept { return monoVoices[(size_t) juce::jlimit (0, kNumMonoSlots - 1, slot)]; }
    bool areBendRangesSent() const noexcept { return bendRangesSent; }
    int getMonoLastBend() const noexcept { return monoLastBend; }

    //==============================================================================================
    // Modulation inputs, written by the audio block before each render.
    std::array<RouteCcOutput, kMaxLiveCcOutputs> liveCcOutputs {};
    std::int32_t liveCcOutputCount = 0;
    std::array<RouteModulation, kNumTriggerGroups> groupModulation {};
    RouteModulation globalModulation;
    bool perGroupModulation = false;

    /** Raised by the piano roll while notes are dragged: voices of moved notes keep sounding. */
    std::atomic<bool> noteDragActive { false };
    /** Counts full MPE configurations sent; the editor watches it. */
    std::atomic<std::int32_t> mpeConfigSendCount { 0 };
    /** False until the next playing block has sent the full configuration. */
    std::atomic<bool> mpeConfigured { false };
    /** End beat of the previous playing block; negative = none. */
    std::atomic<double> lastBlockEndBeat { kNoBlockEndBeat };

private:
    static constexpr double kMinBlockBeats = 0.0001;      // shorter blocks get no held-voice updates
    static constexpr double kChaseJumpBeats = 0.1;        // a block this far from the last one chases
    static constexpr double kMinBackJumpBeats = 0.001;
    static constexpr int kMaxUpdatePoints = 16;
    static constexpr int kSamplesPerUpdatePoint = 32;
    static constexpr int kGlideThreshold = 85;            // of 16383: smaller bend jumps are not ramped
    static constexpr int kMaxGlideSteps = 8;
    static constexpr std::uint32_t kPathLineIntervalMs = 1000;

    // Rendering steps.
    void sendFullMpeConfiguration (juce::MidiBuffer& out, bool reprogramsRange) noexcept;
    void startMpeVoice (juce::MidiBuffer& out, const NoteData& note, int slot, int setupOffset, int noteOnOffset,
                        double beat) noexcept;
    void releaseMpePass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                         double blockEndBeat, int numSamples) noexcept;
    void releaseWhereItEnds (juce::MidiBuffer& out, int slot, const NoteData& note, double blockStartBeat,
                             double blockEndBeat, int numSamples, int earliestSample) noexcept;
    void writeMpeRelease (juce::MidiBuffer& out, int slot, int sample, int velocity) noexcept;
    void writeDueMpeReleases (juce::MidiBuffer& out, int upToSample) noexcept;
    void endDueMpeVoice (juce::MidiBuffer& out, int slot) noexcept;
    void handOverOffsets (int slot, int& setupOffset, int& noteOnOffset) const noexcept;
    bool isReleaseDue (int slot) const noexcept;
    void finishMpeBlock (juce::MidiBuffer& out) noexcept;
    void noteOnMpePass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                        double blockEndBeat, int numSamples) noexcept;
    void heldMpePass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                      double blockEndBeat, int numSamples) noexcept;
    void updateHeldMpeVoice (juce::MidiBuffer& out, int slot, const NoteData& note, int sample, double beat) noexcept;
    void catchUpEndingMpeVoice (juce::MidiBuffer& out, int slot, int releaseSample) noexcept;
    void releaseMonoPass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                          double blockEndBeat, int numSamples) noexcept;
    void noteOnMonoPass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                         double blockEndBeat, int numSamples) noexcept;
    void leadMonoUpdates (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                          double blockEndBeat, int numSamples) noexcept;
    int recountMpeVoices() noexcept;
    int recountMonoVoices() noexcept;
    void writePathLine (bool monoPath) noexcept;
    int velocityFor (const NoteData& note) const noexcept;

    bool isHeldByMpeVoice (std::int32_t id) const noexcept;
    bool isHeldByMonoVoice (std::int32_t id) const noexcept;

    int mpeBendValue (double pitch) const noexcept;
    int monoBendValue (double pitch) const noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    OrderedMidiWriter midiOut;   // every public call that writes MIDI holds a scope of it

    std::array<MpeVoice, kNumMpeSlots> mpeVoices {};
    std::array<NoteHint, kNumMpeSlots> mpeNoteHints {};
    /** The release of a voice whose note ends in the block being rendered (or is stolen in it).
        Until it is written the voice sounds, and takes held-voice updates, up to its sample; once
        written, a new note on the channel has its controllers on that sample at the earliest,
        after the release. Empty between blocks. */
    struct BlockRelease
    {
        int sample = -1;
        int velocity = 0;
        bool written = false;
    };
    std::array<BlockRelease, kNumMpeSlots> blockReleases {};
    /** The block being rendered, while its note-on pass may end voices before the held-voice pass
        has followed their curves up to their ends. Empty outside that pass. */
    struct BlockSpan
    {
        const NoteRuns* notes = nullptr;
        double startBeat = 0.0;
        double endBeat = 0.0;
        int numSamples = 0;
    };
    BlockSpan heldUpdateSpan {};
    int nextVoiceCursor = 0;
    bool wasPlaying = false;
    bool bendRangesSent = false;
    std::atomic<std::int32_t> activeVoiceCount { 0 };
    std::atomic<double> mpeBendRange { kDefaultMpeBendRange };
    double managerBendRange = kDefaultManagerBendRange;
    bool managerWheelEnabled = false;
    int outputMode = kOutputModeMpe;
    bool modeChanged = false;

    double monoBendRange = kDefaultMonoBendRange;
    std::array<MonoVoice, kNumMonoSlots> monoVoices {};
    std::array<NoteHint, kNumMonoSlots> monoNoteHints {};
    std::int32_t monoLastBend = kBendCentre;
    std::int32_t monoLastPressure = 0;
    std::int32_t monoLastSlide = 64;
    std::int32_t monoLastPan = 64;

    std::uint32_t lastMpePathLineMs = 0;
    std::uint32_t lastMonoPathLineMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackEngine)
};
