// Records the notes played on the MIDI input while recording is armed and the transport plays:
// simple notes (number, start, length, velocity) or, in expression mode, one recording slot per note
// that follows its channel's pitch wheel, pressure, CC 74 and CC 10 (channel 1 is the MPE manager
// channel whose wheel bends every recorded note). Finished notes and armed controller values go to
// the message thread through single-producer rings; the roll draws the notes still being recorded
// from a live view.
//
// Threads: processBlock and the live view run on the audio thread and never wait (the target list
// is only tried). The settings atomics and setControllerTargets belong to the message thread, which
// also drains the rings and reads the view and counters.
#pragma once

#include "processor/ControllerEventRing.h"
#include "processor/HeldNoteSet.h"
#include "processor/LoopRegion.h"
#include "processor/RecordedNoteRing.h"
#include "processor/RecordingSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <atomic>
#include <mutex>
#include <vector>

class MidiNoteRecorder
{
public:
    static constexpr int kNumKeys = 128;
    static constexpr int kMaxControllerTargets = 1024;
    static constexpr int kLiveViewSlots = 16;
    static constexpr int kLiveViewPoints = 128;
    static constexpr int kLiveViewInterval = 8;          // blocks between live-view refreshes
    static constexpr int kHeldInputChannelStride = 256;
    static constexpr int kManagerChannel = 1;
    static constexpr double kMinNoteBeats = 0.0625;
    static constexpr double kMaxNoteBeats = 256.0;
    static constexpr double kMaxLoopNoteBeats = 4096.0;
    static constexpr double kLoopJumpBeats = 0.5;       // a position this far back is a loop jump
    static constexpr double kMaxLoopEndBeat = 100000.0;
    static constexpr double kBendGapBeats = 0.015;
    static constexpr double kMemberBendChange = 0.01;   // semitones
    static constexpr double kManagerBendChangeDivisor = 400.0;
    static constexpr double kMinManagerBendChange = 0.002;
    static constexpr double kMaxManagerBendChange = 0.1;
    static constexpr double kFineExpressionGap = 0.005;
    static constexpr double kFineExpressionChange = 0.005;
    static constexpr double kCoarseExpressionGap = 0.015;
    static constexpr double kCoarseExpressionChange = 0.02;
    static constexpr int kDefaultManagerBendRange = 2;

    using HeldInputNotes = HeldNoteSet<17 * kHeldInputChannelStride>;

    /** A controller to record: number, -1 pitch wheel, -2 channel pressure; `lane` is the editor's. */
    struct ControllerTarget
    {
        int controller = 0;
        int channel = 1;
        int lane = 0;
    };

    struct PendingKey
    {
        bool active = false;
        int note = 0;
        int velocity = 0;
        double startBeat = 0.0;
    };

    struct HeldKey
    {
        bool held = false;
        int velocity = 0;
        int channel = 1;
    };

    /** One note being recorded, as the roll draws it. Written every 8th block by the audio thread;
        the roll reads after seeing `liveViewVersion` move and accepts a view that mixes blocks. */
    struct LiveViewSlot
    {
        bool active = false;
        int note = 0;
        int velocity = 0;
        double startBeat = 0.0;
        double nowBeat = 0.0;
        std::array<float, kLiveViewPoints> pitchTimes {}, pitchValues {};
        std::array<float, kLiveViewPoints> pressureTimes {}, pressureValues {};
        std::array<float, kLiveViewPoints> slideTimes {}, slideValues {};
        int pitchCount = 0, pressureCount = 0, slideCount = 0;
    };

    /** What the audio block knows about this block. */
    struct Block
    {
        const juce::MidiBuffer* midi = nullptr;        // the host MIDI after trigger mode took its keys
        double position = 0.0;                          // beat of the first sample
        double blockBeats = 0.0;
        double tempo = 120.0;
        int numSamples = 0;
        bool playing = false;
        double bendRange = 48.0;                        // the active output bend range
        bool managerWheelEnabled = false;
        int managerBendRange = kDefaultManagerBendRange;
        int recordOffsetMs = 0;
        LoopRegion loopRegion;
        double loopEnd = 0.0;                           // effectiveLoopEnd
        const float* channelBend = nullptr;             // 16 entries, -1..1, may be null
        juce::MidiBuffer* blockMidiOut = nullptr;       // receives re-struck notes
        HeldInputNotes* heldInputNotes = nullptr;
    };

    /** Setup thread: reserves every slot's curves and the scratch note. */
    void prepare();

    /** Audio thread: one block of recording. */
    void processBlock (const Block& block);
    /** Audio thread, first thing of every block: counts blocks for the live view. */
    void countBlock() noexcept { ++blockCounter; }
    /** Audio thread: refreshes the live view on every 8th counted block while armed. */
    void feedLiveRecordingView (double position) noexcept;

    /** Message thread: the controllers to record (the audio thread keeps its copy while this runs). */
    void setControllerTargets (const std::vector<ControllerTarget>& targets);

    RecordedNoteRing& getRecordedNoteRing() noexcept { return recordedNoteRing; }
    const RecordedNoteRing& getRecordedNoteRing() const noexcept { return recordedNoteRing; }
    ControllerEventRing& getControllerEventRing() noexcept { return controllerEventRing; }
    const std::array<LiveViewSlot, kLiveViewSlots>& getLiveView() const noexcept { return liveRecordView; }
    const RecordingSlotTable& getRecordingSlots() const noexcept { return recordingSlots; }
    bool isRecordingActive() const noexcept { return recordingActive; }

    // Settings written by the editor and the roll.
    std::atomic<bool> midiRecordArmed { false };
    std::atomic<bool> midiRecordEnabled { true };
    std::atomic<bool> midiRecordExpression { false };
    std::atomic<bool> recordBend { true };
    std::atomic<bool> recordPressure { true };
    std::atomic<bool> recordSlide { true };
    std::atomic<bool> recordPan { true };
    std::atomic<bool> recordHighResolution { false };

    // Diagnostic counters for the editor's record log.
    std::atomic<int> lastPickedUpKey { -1 };            // note + channel x 256 of the last start, -1 none
    std::atomic<int> recordingStarts { 0 };             // counts recording passes that began
    std::atomic<int> keysPickedUpSlots { 0 };
    std::atomic<int> keysPickedUpSimple { 0 };
    std::atomic<int> noteOnsSeen { 0 };
    std::atomic<int> noteOffsSeen { 0 };
    std::atomic<int> simpleNotesClosed { 0 };
    std::atomic<int> recordingPasses { 0 };
    std::atomic<int> liveViewVersion { 0 };

private:
    void copyControllerTargets() noexcept;
    void pickUpHeldKeys (const Block& block, const std::array<bool, kNumKeys>& heldBefore);
    void closeAndRestartAtLoopJump (const Block& block);
    void closeEverything();
    void handleEvent (const Block& block, const juce::MidiMessage& message, double beat);
    void handleManagerChannel (const juce::MidiMessage& message, double beat, const Block& block);
    void handleMemberChannel (const juce::MidiMessage& message, int channel, double beat, const Block& block);
    void appendExpression (int slotIndex, const juce::MidiMessage& message, double beat) noexcept;
    void startSlot (int slotIndex, int channel, int note, int velocity, double beat, double baseBend);
    void pushSlotAsNote (int slotIndex, double lengthBeats, int releaseVelocity);
    void pushSimpleNote (const PendingKey& key, double lengthBeats);
    void pushControllerTargets (const juce::MidiMessage& message, int channel, double beat) noexcept;
    /** Hands one recorded controller value to the message thread; false when the ring was full. */
    bool pushControllerEvent (const ControllerEvent& event) noexcept { return controllerEventRing.push (event); }
    void logEvent (const juce::MidiMessage& message, int channel, double beat, double position, bool playing);

    RecordingSlotTable recordingSlots;
    std::array<PendingKey, kNumKeys> pendingRecordKeys {};
    std::array<HeldKey, kNumKeys> recordHeldKeys {};
    double managerBend = 0.0;
    double lastRecordBeat = -1.0;
    bool recordingActive = false;
    bool recordArmedLastBlock = false;
    std::uint32_t blockCounter = 0;
    NoteData scratchNote;

    std::mutex targetMutex;
    std::vector<ControllerTarget> editorTargets;         // under targetMutex
    std::array<ControllerTarget, kMaxControllerTargets> ccRecordTargets {};
    int ccRecordTargetCount = 0;

    RecordedNoteRing recordedNoteRing;
    ControllerEventRing controllerEventRing;
    std::array<LiveViewSlot, kLiveViewSlots> liveRecordView {};
};
