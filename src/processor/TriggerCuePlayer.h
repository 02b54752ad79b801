// Trigger cues in TRIGGER playback mode: MIDI keys fire cues, each playing its stretch of the sketch
// from the internal clock (optionally locked to the bar grid), looping while the key is held. MONO
// plays one cue and moves the internal transport; POLY plays up to eight cues in slots with their
// own origins, merged into one note list for the engine. Controllers on the trigger channel feed
// the modulation sources.
//
// Threads: everything runs on the audio thread; the editor reads triggerSlotStates (active is
// published last), heldTriggerKeysShown, the source velocity and modSourceLearn, and the trigger
// dialog writes modSourceLearn's request.
#pragma once

#include "engine/PlaybackEngine.h"
#include "engine/TriggerModSources.h"
#include "processor/HeldTriggerKeys.h"
#include "processor/ReusableNoteList.h"
#include "processor/TriggerCue.h"
#include "processor/TriggerLearnHandshake.h"
#include "engine/TriggerModRoute.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <vector>

/** Audio-thread state of one POLY slot. */
struct TriggerSlot
{
    bool active = false;
    int cue = -1;
    double origin = 0.0;          // internal-clock beat where the cue's start plays
    double cueStart = 0.0;
    double length = -1.0;
    double loopBackOffset = 0.0;
    int note = -1;
    int channel = -1;
    int bend = TriggerSourceValues::kBendCentre;
    int pressure = 0;
    int slide = TriggerSourceValues::kSlideCentre;
    int velocity = TriggerSourceValues::kDefaultVelocity;
};

/** A slot as the editor sees it; `active` is stored last with release order. */
struct TriggerSlotState
{
    std::atomic<bool> active { false };
    std::atomic<double> start { 0.0 };
    std::atomic<double> cueStart { 0.0 };
    std::atomic<double> length { -1.0 };
    std::atomic<double> loopBackOffset { 0.0 };
    std::atomic<int> cue { -1 };
    std::atomic<int> colorIndex { 0 };
};

/** The trigger dialog learning a route's source from the next controller moved. */
struct ModSourceLearn
{
    static constexpr int kNoReport = -1;

    std::atomic<bool> learning { false };
    std::atomic<int> kind { kNoReport };   // the learned source kind; the dialog takes it back to -1
    std::atomic<int> cc { 0 };
};

/** The processor's transport atomics that trigger keys start and stop. */
struct TriggerTransportLink
{
    std::atomic<bool>& internalPlaying;
    std::atomic<double>& internalPosition;
    std::atomic<int>& internalStartedByTrigger;
    std::atomic<bool>& stopRequested;
    std::atomic<bool>& triggerActive;
};

/** The window a MONO cue plays and loops in. */
struct MonoCueWindow
{
    bool valid = false;
    double start = 0.0;
    double end = 0.0;
    double loopBack = -1.0;
};

class TriggerCuePlayer
{
public:
    static constexpr int kNumSlots = 8;
    static constexpr std::uint8_t kNoSlot = 255;
    static constexpr int kTriggerPassChannel = 16;     // previews and echoes: never trigger keys
    static constexpr double kMaxAutomaticBeats = 64.0;
    static constexpr double kNoteStartEpsilon = 0.001;
    static constexpr double kMinLoopSection = 1.0e-6;
    static constexpr int kMaxExtraPasses = 4;           // passes kStart .. kStart + 4 per block
    static constexpr double kStopAfterNotesBeats = 0.5;

    /** One block's inputs to the trigger pass. */
    struct InputBlock
    {
        juce::MidiBuffer* hostMidi = nullptr;           // replaced by what passes through
        const TriggerCueTiming* cues = nullptr;         // the snapshot's 8 entries
        int cueCount = 0;
        const std::vector<TriggerModRoute>* routes = nullptr;
        bool hasHostPosition = false;
        double hostPpq = 0.0;
        double barBeats = 4.0;
        const std::vector<NoteData>* notes = nullptr;   // the notes as stored: a plain list, or when
        NoteRuns storedNotes;                           // it is null, the published snapshot's runs
        bool polyMode = false;
        int triggerNote = -1;
        PlaybackEngine* engine = nullptr;
        juce::MidiBuffer* blockMidiOut = nullptr;
    };

    explicit TriggerCuePlayer (TriggerTransportLink link) noexcept;

    /** Setup thread: room for the pass-through MIDI and the merged note lists; every slot, held
        key and key-to-slot entry back to idle. */
    void prepare (int midiBytes, std::size_t noteCapacity);

    /** Cue-key learn: the first note-on of the host MIDI, else the first note-on waiting among the previews. */
    void runCueKeyLearn (TriggerLearnHandshake& learn, const juce::MidiBuffer& hostMidi,
                         const juce::MidiMessage* previewNoteOn) noexcept;
    /** The trigger pass over the host MIDI (TRIGGER mode). */
    void runTriggerInput (const InputBlock& block) noexcept;
    /** AUTO mode: releases every held key; true when it did (a CC 123 on channel 1 went out). */
    bool clearForAutoMode (juce::MidiBuffer& blockMidiOut) noexcept;
    /** A stop request in TRIGGER mode. */
    void clearOnStop() noexcept;

    /** POLY: the notes of every running slot between blockStart and blockEnd of the internal clock
        (copies re-timed to their slots, kept in a list reused from block to block). */
    const std::vector<NoteData>& buildMergedTriggerNotes (const NoteRuns& notes, double blockStart, double blockEnd,
                                                          bool loopWhileHeld);
    const std::vector<NoteData>& buildMergedTriggerNotes (const std::vector<NoteData>& notes, double blockStart,
                                                          double blockEnd, bool loopWhileHeld)
    {
        return buildMergedTriggerNotes (NoteRuns (notes), blockStart, blockEnd, loopWhileHeld);
    }
    /** MONO: the window of the latest cue (invalid when that cue is no index of the snapshot). */
    MonoCueWindow computeMonoCueWindow (const TriggerCueTiming* cues, int cueCount, const NoteRuns& notes,
                                        double barBeats) noexcept;
    MonoCueWindow computeMonoCueWindow (const TriggerCueTiming* cues, int cueCount, const std::vector<NoteData>& notes,
                                        double barBeats) noexcept
    {
        return computeMonoCueWindow (cues, cueCount, NoteRuns (notes), barBeats);
    }
    /** MONO: the notes that overlap the window, seen through it (nothing is copied). */
    NoteRuns buildMonoCueNotes (const NoteRuns& notes) const noexcept;
    /** MONO: where the internal clock goes after a block ending at `endBeat`. */
    double wrapInsideMonoCue (double endBeat, bool loopWhileHeld, const NoteRuns& notes) noexcept;
    double wrapInsideMonoCue (double endBeat, bool loopWhileHeld, const std::vector<NoteData>& notes) noexcept
    {
        return wrapInsideMonoCue (endBeat, loopWhileHeld, NoteRuns (notes));
    }
    /** The internal clock wrapped back by `beats`: running slots follow it. */
    void shiftTriggerOrigins (double beats) noexcept;

    /** Bars covering the last note that overlaps the cue's first 64 beats (at least one bar). */
    static double automaticCueLengthInRuns (const NoteRuns& notes, double cueStart, double barBeats) noexcept;
    static double automaticCueLength (const std::vector<NoteData>& notes, double cueStart, double barBeats) noexcept
    {
        return automaticCueLengthInRuns (NoteRuns (notes), cueStart, barBeats);
    }
    /** The sync period in beats, 0 for none. */
    static double syncPeriod (int sync, double barBeats) noexcept;

    const MonoCueWindow& getMonoCueWindow() const noexcept { return monoWindow; }
    /** The slots' captured values for the route refresh. */
    std::array<TriggerVoiceCapture, kNumSlots> getCaptures() const noexcept;
    bool isTriggerActive() const noexcept { return link.triggerActive.load (std::memory_order_acquire); }
    /** True while any POLY slot plays a cue. */
    bool anyTriggerSlotActive() const noexcept
    {
        for (const auto& slot : triggerSlots)
            if (slot.active)
                return true;
        return false;
    }

    std::array<TriggerSlot, kNumSlots> triggerSlots {};
    std::array<TriggerSlotState, kNumSlots> triggerSlotStates {};
    std::array<std::uint8_t, 128> noteToTriggerSlot {};
    HeldTriggerKeys heldTriggerKeys;
    std::atomic<int> heldTriggerKeysShown { 0 };
    int lastTriggerCue = -1;
    int lastTriggerChannel = -1;
    TriggerSourceValues triggerSourceValues;
    ModSourceLearn modSourceLearn;

private:
    struct SourceNote
    {
        double offsetStart = 0.0;
        double offsetEnd = 0.0;
        double clipBefore = 0.0;
    };

    int pickCue (const InputBlock& block, int key, TriggerCueTiming& cueOut) const noexcept;
    void fireCue (const InputBlock& block, int cueIndex, const TriggerCueTiming& cue, int key, int channel, int velocity) noexcept;
    bool releaseKey (const InputBlock& block, int key, int samplePosition) noexcept;
    bool takeModulationSource (const InputBlock& block, const juce::MidiMessage& message) noexcept;
    bool takeSlotController (const juce::MidiMessage& message) noexcept;
    void resetSlot (int slot) noexcept;
    void resetAll() noexcept;
    void emitTriggerCueNotes (const TriggerSlot& slot, int slotIndex, const NoteData& note, const SourceNote& source,
                              int pass, double backPoint, double windowStart, double windowEnd, double blockStart,
                              double blockEnd);

    TriggerTransportLink link;
    juce::MidiBuffer triggerPassMidi;
    ReusableNoteList mergedTriggerNotes;
    MonoCueWindow monoWindow;
};
