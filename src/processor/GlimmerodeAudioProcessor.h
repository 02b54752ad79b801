// The audio processor that the host instantiates, and the owner of every engine-side part for its
// whole life. Its members are built in declaration order and torn down in reverse.
//
// Threads: construction, destruction, createEditor, setVoiceBusIndex and latency updates run on
// the message thread; prepareToPlay and releaseResources on the host's setup thread (or the message
// thread) under processorLock; processBlock on the host's audio thread, which only ever tries
// processorLock and never blocks or allocates.
#pragma once

#include "engine/PlaybackEngine.h"
#include "fx/FxChain.h"
#include "fx/MidiGenerator.h"
#include "hosting/SynthHost.h"
#include "instruments/BuiltInSampler.h"
#include "instruments/BuiltInSynth.h"
#include "midiio/MidiBridgeOut.h"
#include "model/NoteSequence.h"
#include "platform/RecursiveCriticalSection.h"
#include "platform/SpinLock.h"
#include "processor/HeldNoteSet.h"
#include "processor/HostNoticeScheduler.h"
#include "processor/LoopRegion.h"
#include "processor/MetronomeClicks.h"
#include "processor/MidiNoteRecorder.h"
#include "processor/MultiProducerRing.h"
#include "processor/OutputMeters.h"
#include "processor/PadSampleVoices.h"
#include "processor/PortInputFifo.h"
#include "processor/SingleProducerRing.h"
#include "processor/StageTimer.h"
#include "processor/TimeSignaturePacked.h"
#include "processor/TriggerCuePlayer.h"
#include "processor/TriggerLearnHandshake.h"
#include "processor/TriggerSnapshots.h"
#include "processor/VoiceBus.h"
#include "processor/VoiceGateKey.h"
#include "processor/ViewStateExchange.h"
#include "voice/InputRecorder.h"
#include "voice/SpectrogramScanner.h"
#include "voice/VoiceEngine.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <utility>
#include <vector>

class MappableParameter;
class MidiInputDeviceTable;
class PluginScanner;
struct SavedViewSettings;
struct VoiceCalibration;

class GlimmerodeAudioProcessor : public juce::AudioProcessor,
                                 public juce::MidiInputCallback
{
public:
    /** The processor's own play head: tempo, position and playing flag that the audio block keeps
        current. Lent to the hosted instrument before every render, and to the MIDI generator when
        the host gives none. Written and read on the audio thread; the fields are atomics because
        hosted plug-ins may ask from threads of their own. */
    class GlimmerodePlayHead : public juce::AudioPlayHead
    {
    public:
        static constexpr double kDefaultTempo = 120.0;
        static constexpr double kDefaultSampleRate = 44100.0;

        /** Tempo, position in quarter notes, time 0 and the playing flag; never a time signature,
            loop, bar count, bar start or host time. */
        juce::Optional<PositionInfo> getPosition() const override;

        std::atomic<double> tempo { kDefaultTempo };        // beats per minute
        std::atomic<double> ppqPosition { 0.0 };            // quarter notes
        std::atomic<bool> playing { false };
        std::atomic<double> sampleRate { kDefaultSampleRate };
        std::atomic<int> tailCountdownSamples { 0 };
        std::atomic<bool> wasPlaying { false };
    };

    using MidiBridgeOut = ::MidiBridgeOut;
    using PublishedTriggerCues = ::PublishedTriggerCues;
    using PublishedTriggerModRoutes = ::PublishedTriggerModRoutes;

    static constexpr int kNumMappableParameters = 128;
    static constexpr int kNumPadSamples = 9;          // 8 pads and the preview buffer
    static constexpr int kNumPadVoices = 8;
    static constexpr int kMinVoiceBufferSamples = 512;
    static constexpr int kVoiceBufferBlocks = 4;
    static constexpr int kScratchMidiBytes = 98312;
    static constexpr int kScratchEventCapacity = 512;
    static constexpr double kTailSeconds = 10.0;
    static constexpr double kRecorderRateTolerance = 1.0;   // Hz
    static constexpr int kTeardownDrainMs = 20;
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr int kDefaultBlockSize = 512;

    GlimmerodeAudioProcessor();
    ~GlimmerodeAudioProcessor() override;

    //==============================================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return kTailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool supportsMPE() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================================
    // The plug-in state document (GlimmerodeAudioProcessorState*.cpp); message thread.

    /** A new "VoiceRoutes" element from the voice engine's route settings (owned by the caller). */
    std::unique_ptr<juce::XmlElement> createVoiceRoutesXml() const;
    /** Takes each route's "on", "t" and "s" and the layout strings where present, then raises the
        routes-restored flag. */
    void restoreVoiceRoutes (const juce::XmlElement& element);
    /** Reads and clears the routes-restored flag (the editor refreshes its route display). */
    bool takeVoiceRoutesRestored() noexcept { return std::exchange (routeLayoutRestored, false); }
    /** Message thread: the voice window's route list and per-route print spacing, each a
        comma-separated list, saved with the voice routes as "slots" and "spacing". */
    void setVoiceRouteLayout (const juce::String& slots, const juce::String& spacing) { routeSlots = slots; routeSpacing = spacing; }
    const juce::String& getVoiceRouteSlots() const noexcept { return routeSlots; }
    const juce::String& getVoiceRouteSpacing() const noexcept { return routeSpacing; }
    /** False until the first editor of this instance opens; that editor loads the default voice preset. */
    std::atomic<bool> firstEditorOpened { false };
    /** How many note elements of the last restored or opened document could not be read as notes:
        a damaged document still loads what it can, but never silently. The restore stores it; the
        Open Sketch command or the editor's tick exchanges it with 0 and tells the musician. */
    std::atomic<int> unreadNoteElements { 0 };
    /** Notes the last restored state held that end past NoteTimeline::kLatestEndBeat and were left
        out; read and reset by whoever tells the user. */
    std::atomic<int> notesEndingPastTimeline { 0 };
    /** Notes the last restored state held with a pitch, start, length, velocity or curve point
        that is no finite number ("inf", "nan", "1e999"), left out; read and reset as above. */
    std::atomic<int> notesWithoutNumbers { 0 };
    /** Exchanged with true by the first editor that considers the user's default template. */
    std::atomic<bool> defaultTemplateChecked { false };
    /** Why the last state the host handed over was refused (the instance kept its project), and
        empties it; "" when none was refused since, or a later state loaded. The editor's tick
        takes it and shows it. */
    juce::String takeRefusedHostStateNotice();
    /** Why the bytes are no state the restore takes (cut short, refused by the document checks,
        another root), in words for the user; empty when they are one. */
    static juce::String describeUnreadableState (const void* data, size_t numBytes);
    /** Opens a sketch blob into this instance: everything, only its notes side or only its synth
        side; the sections not taken stay as they are. */
    void applySketchSections (const void* data, size_t size, bool takeNotes, bool takeSound);
    /** Moves "_undo_guard" across the middle in one gesture, so that the host sees a change. */
    void nudgeUndoGuard();
    /** Audio thread: gives the effects chain the block's MIDI from sample 0 on, when a slot takes MIDI. */
    void copyMidiForFxChain() noexcept;
    /** Opens (or closes) the plug-in's own connection to the MIDI input port with this name. True
        for an empty name, a port already on, and every closing; false when it could not be opened. */
    bool setMidiInputDeviceEnabled (const juce::String& portName, bool enable);
    /** Message thread: closes the MIDI output port and opens the one with this name (none for an
        empty name). False when no present port has the name; the previous port stays closed. */
    bool setMidiOutputDevice (const juce::String& portName);
    const juce::String& getInstanceName() const noexcept { return instanceName; }
    /** The name saved with the state; the Link panel's rename sets it with the registry's. */
    void setInstanceName (const juce::String& name) { instanceName = name; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** MIDI input ports deliver here (their driver threads). */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    //==============================================================================================
    /** Clamps to 0..7; reopens the voice bus with processing suspended unless that bus is already
        the current one and mapped. Message thread. */
    void setVoiceBusIndex (int index);

    //==============================================================================================
    // Parameter mappings (GlimmerodeAudioProcessorMappings.cpp).

    /** Forwards a mapped parameter's value (0..1) to its binding; unbound parameters do nothing.
        Any thread (host automation threads, the message thread, the audio thread for lanes). */
    void applyMappedParameter (int index, double value) noexcept;
    /** Message thread: unbinds every parameter, slot-mix bindings included, and binds parameters
        0..14 to their built-in synthesizer defaults. */
    void resetParameterMappings();
    /** Message thread, when the instrument changes: unbinds every parameter bound to a parameter
        number and binds parameters 0..14 to their defaults; the effect slots stay, and so do the
        bindings to their mixes. */
    void rebindForNewInstrument();
    /** Message thread: unbinds one parameter; indexes outside 0..127 are ignored. */
    void clearParameterMapping (int index);
    /** Message thread: binds one parameter; indexes outside 0..127 are ignored. */
    void setParameterMapping (int index, int targetIndex, const juce::String& name, int source);
    /** Message thread: binds a parameter to an effect slot's mix, the first unbound one (else the
        first bound to another slot's mix), named "<slot name> Mix" or "FX n Mix". A parameter
        already bound to that mix is returned as it is (no rename, nothing told to the host).
        Returns the parameter's index, or -1 when none is free. */
    int mapFxSlotMix (int slot, const juce::String& slotName);
    /** The value callback of every mappable parameter (the host's automation thread, the message
        thread): notes a move of a lane-driven parameter from outside, then applies the value. */
    void forwardMappedParameter (int index, float value) noexcept;
    /** Message thread: every parameter bound to a parameter of a target takes the value that its
        target now holds, read back through the binding's value map, and the host hears of each one
        that moved. The target is not driven. Runs by itself a few times a second, so a knob of the
        synth page, a preset or a hosted plug-in's own editor shows in the host. Lane-driven
        parameters are left alone while their lane plays, and so is a parameter that the host moved
        since the last look (its value may still be on its way to the target); slot-mix bindings
        keep their value. Does nothing while a restore runs. */
    void reportBoundTargetValues();
    /** The value a parameter bound to a target would have to hold to give that target its present
        value (0..1); none when it is unbound, bound to a slot mix or the target cannot be read. */
    std::optional<float> boundTargetValue (int index);

    /** The parameters that a controller lane of the sketch drives, one bit per index: set by the
        audio thread while it plays such a lane, emptied when it handles a stop or reset request. */
    std::array<std::atomic<std::uint64_t>, 2> laneDrivenParameters {};
    /** The last lane-driven parameter that the host or the user moved (-1: none yet), and how many
        such moves there have been. */
    std::atomic<int> lastLaneParameterMovedFromOutside { -1 };
    std::atomic<std::uint32_t> laneParameterOutsideMoves { 0 };

    //==============================================================================================
    // MIDI queues into the audio thread (GlimmerodeAudioProcessorMidiQueues.cpp).
    // The preview and keyboard rings are sized for the largest burst the piano roll queues between
    // two blocks (the roll checks this where it sends them): a full ring drops a message, and a
    // dropped note-off leaves a note sounding.
    static constexpr int kPreviewRingSlots = 2048;
    static constexpr int kTimedRingSlots = 256;
    static constexpr int kKeyboardRingSlots = 64;
    static constexpr int kPortInputFifoSlots = 4096;
    static constexpr int kPreviewChannel = 16;
    static constexpr int kMidiInputStallMs = 250;

    /** A message of the timed ring and the high-resolution tick count of its push. */
    struct TimedMidiMessage
    {
        juce::MidiMessage message;
        std::int64_t ticks = 0;
    };

    /** How the previews are routed in this block (the audio block passes what it knows). */
    struct PreviewRouting
    {
        bool hostedInstrument = false;   // a hosted instrument is loaded
        bool transportPlaying = false;
    };

    /** Message thread (one producer): a piano-roll audition; dropped when the ring is full. */
    bool queuePreviewMidi (const juce::MidiMessage& message);
    /** Voice, learn and test MIDI, stamped now; dropped when full. Safe from the message thread and
        the voice analysis thread at once: the ring takes several producers and never blocks. */
    bool queueTimedMidi (const juce::MidiMessage& message);
    /** Piano roll: a computer-keyboard note that counts as played input. Only note-ons and
        note-offs are taken; dropped when full. */
    bool queueKeyboardInputMidi (const juce::MidiMessage& message);

    /** Audio thread, while ports are open: drops the host's MIDI when "midiInIgnoreHost" is set,
        then appends every queued port message at sample 0. */
    void mergePortInput (juce::MidiBuffer& hostMidi) noexcept;
    /** Audio thread, while output is enabled: appends the keyboard notes at sample 0 and lets the
        voice gate key watch the result. */
    void mergeKeyboardInput (juce::MidiBuffer& hostMidi) noexcept;
    /** Audio thread: moves waiting previews into the block's MIDI (channel moves for a hosted
        instrument) and keeps heldPreviewNotes. */
    void drainPreviewRing (const PreviewRouting& routing) noexcept;
    /** Audio thread, right after the preview ring: moves the timed messages into the block's MIDI
        and follows the queue's delay in midiQueueLatencyMs. */
    void drainTimedRing (const PreviewRouting& routing) noexcept;
    /** Audio thread, while output is disabled: waiting previews are dropped. */
    void discardWaitingPreviews() noexcept { previewRing.discardWaiting(); }

    /** True while ports are open, a block has run, port input waits and the host has not called
        the audio block for more than 250 ms. */
    bool isMidiInputStalled() const noexcept;
    /** Milliseconds since the audio block last ran; -1 before the first block. Any thread. */
    int millisecondsSinceLastBlock() const noexcept;
    /** Milliseconds since the audio block last ran for the stream the processor was last prepared
        for; -1 once it is released, or while no block of that stream has come. Any thread. */
    int millisecondsSinceStreamBlock() const noexcept;
    /** The MIDI settings list the system's input devices here (message thread). */
    MidiInputDeviceTable& getInputDevices() noexcept;
    /** Which of a port's activity times an age is measured from. */
    enum class MidiActivityKind { anyMessage, channelMessage };
    /** Message thread: milliseconds since the listed input port with this name last sent a message
        of the kind; -1 when no port has the name or it has sent none since it was listed. */
    int millisSincePortActivity (const juce::String& identifier, MidiActivityKind kind) const noexcept;
    int getPortInputDropCount() const noexcept { return portInputFifo.getDropCount(); }
    VoiceGateKey& getVoiceGateKey() noexcept { return voiceGateKey; }
    float getMidiQueueLatencyMs() const noexcept { return midiQueueLatencyMs.load (std::memory_order_acquire); }
    /** The block's own MIDI, which the preview and timed drains fill (audio thread). */
    juce::MidiBuffer& getBlockMidiOut() noexcept { return blockMidiOut; }

    //==============================================================================================
    // Trigger cues and modulation routes (GlimmerodeAudioProcessorTriggers.cpp).
    static constexpr int kMaxTriggerCues = PublishedTriggerCues::kMaxCues;

    /** The live lists; message thread only. Call refreshTriggerSnapshots after changing them. */
    std::vector<TriggerCue>& getTriggerCues() noexcept { return triggerCues; }
    std::vector<TriggerModRoute>& getTriggerModRoutes() noexcept { return triggerModRoutes; }

    /** Message thread: keeps the first 8 cues, then publishes the cues and the routes. */
    void refreshTriggerSnapshots();
    void publishTriggerCues();
    void publishTriggerModRoutes();
    void releaseRetiredTriggerCues();
    void releaseRetiredTriggerModRoutes();
    bool hasRetiredTriggerSnapshots() const noexcept { return triggerCueSnapshots.hasRetired() || triggerModRouteSnapshots.hasRetired(); }

    /** Audio thread: holds on the current snapshots for one block (release at the block's end). */
    TriggerCueSnapshotUse takeTriggerCueSnapshot() noexcept { return TriggerCueSnapshotUse (triggerCueSnapshots); }
    TriggerModRouteSnapshotUse takeTriggerModRouteSnapshot() noexcept { return TriggerModRouteSnapshotUse (triggerModRouteSnapshots); }

    const PublishedSnapshotSlot<PublishedTriggerCues>& getTriggerCueSnapshots() const noexcept { return triggerCueSnapshots; }
    const PublishedSnapshotSlot<PublishedTriggerModRoutes>& getTriggerModRouteSnapshots() const noexcept { return triggerModRouteSnapshots; }

    //==============================================================================================
    // Links between instances (GlimmerodeAudioProcessorLinks.cpp); message thread.

    /** Edits `other`'s notes in this instance's roll; this instance's own notes are set aside. */
    void linkToInstance (GlimmerodeAudioProcessor* other);
    /** Copies this instance's notes to the note-linked instance (one undo step there). */
    void pushNotesToLinkedInstance();
    /** Ends the note link and puts this instance's own notes back (one undo step). */
    void unlinkInstance();
    /** Plays through a copy of `other`'s instrument and parameter bindings. */
    void linkSynthToInstance (GlimmerodeAudioProcessor* other);
    /** Ends the synth link and puts the own instrument and every own binding back. */
    void unlinkSynth();

    GlimmerodeAudioProcessor* getNoteLinkTarget() const noexcept { return noteLinkTarget; }
    GlimmerodeAudioProcessor* getSynthLinkTarget() const noexcept { return synthLinkTarget; }
    std::int64_t getLinkedNotesVersion() const noexcept { return linkedNotesVersion; }
    bool hasLinkSaveState() const noexcept { return linkSaveState != nullptr; }
    /** The own notes set aside while this instance shows a note-linked instance's part; empty
        without a note link. */
    const std::vector<NoteData>& getSavedOwnNotes() const noexcept;
    /** Reads and clears the refusal of a link that would have formed a loop. */
    bool takeLinkRefused() noexcept { return linkRefused.exchange (false, std::memory_order_acq_rel); }

    /** Sums the active effect slots' latencies under the slot lock, then reports a changed total. */
    void updateLatency();
    /** Refreshes the effect sum when the slot lock is free at once, adds the hosted instrument's
        latency when it plays, and tells the host only when the total changed. */
    void reportLatencyIfChanged();

    //==============================================================================================
    double getSampleRateValue() const noexcept { return sampleRate.load (std::memory_order_acquire); }
    int getBlockSizeValue() const noexcept { return blockSize.load (std::memory_order_acquire); }
    NoteSequence& getNoteSequence() noexcept { return noteSequence; }
    SynthHost& getSynthHost() noexcept { return synthHost; }
    FxChain& getFxChain() noexcept { return fxChain; }
    MidiGenerator& getMidiGenerator() noexcept { return midiGenerator; }
    BuiltInSynth& getBuiltInSynth() noexcept { return builtInSynth; }
    BuiltInSampler& getBuiltInSampler() noexcept { return builtInSampler; }
    VoiceEngine& getVoiceEngine() noexcept { return voiceEngine; }
    InputRecorder& getRecorder() noexcept { return recorder; }
    /** Message thread: the take file the voice window's take row offers when the editor's own
        last take is gone; empty until one is set. */
    juce::String takePath;
    VoiceCalibration& getVoiceCalibration() noexcept;
    SpectrogramScanner& getSpectrogramScanner() noexcept { return spectrogramScanner; }
    PlaybackEngine& getPlaybackEngine() noexcept { return playbackEngine; }
    const VoiceBus& getVoiceBus() const noexcept { return voiceBus; }
    VoiceBus& getVoiceBus() noexcept { return voiceBus; }
    GlimmerodePlayHead& getOwnPlayHead() noexcept { return playHead; }
    /** The tempo the sketch plays at (the tempo display's): the host's while it gives one, else the
        processor's own. Any thread. */
    double getCurrentBpm() const noexcept { return playHead.tempo.load (std::memory_order_acquire); }
    RecursiveCriticalSection& getProcessorLock() noexcept { return processorLock; }
    MidiBridgeOut& getMidiBridgeOut() noexcept { return midiBridgeOut; }

    MappableParameter* getMappableParameter (int index) const noexcept;
    juce::AudioParameterFloat* getUndoGuardParameter() const noexcept { return undoGuardParam; }
    juce::AudioParameterFloat* getPlayTriggerParameter() const noexcept { return playTriggerParam; }

    /** The scanner, created on first use (message thread). */
    PluginScanner& getPluginScanner();

    /** Samples per channel of the voice-bus scratch buffer (sized by prepareToPlay). */
    int getVoiceBufferSamples() const noexcept { return voiceBuffer.getNumSamples(); }
    int getReportedLatency() const noexcept { return reportedLatency.load (std::memory_order_acquire); }
    /** The effects chain's part of the reported latency (samples). */
    int getEffectsLatency() const noexcept { return fxLatency.load (std::memory_order_acquire); }

    //==============================================================================================
    // What the editor's tick drains and watches (message thread unless noted).

    /** Audio thread: a finished recorded note into the ring; counted even when the ring is full. */
    bool pushRecordedNote (const NoteData& note) { return midiRecorder.getRecordedNoteRing().push (note); }
    /** Applies a learned cue key and frees retired trigger snapshots first, then moves the oldest
        recorded note out; false when none waits. */
    bool serviceEditorTick (NoteData& out);
    /** Moves the oldest recorded controller value out; false when none waits. */
    bool popRecordedEvent (ControllerEvent& out);
    /** Every recorded note ever offered to the ring. */
    int getEmittedNoteCount() const noexcept { return midiRecorder.getRecordedNoteRing().getPushCount(); }
    /** Moves whenever the notes change from outside the editor (a restore, a linked instance). */
    int getExternalEditCount() const noexcept { return externalEditCounter.load (std::memory_order_acquire); }
    void noteExternalEdit() noexcept { externalEditCounter.fetch_add (1, std::memory_order_acq_rel); }
    /** Input channels (bit 0 = channel 1) with a sounding input note, and each one's pitch (its
        lowest held note plus its bend, semitones). */
    std::uint32_t getSoundingInputChannels() const noexcept { return channelPitchValidMask.load (std::memory_order_acquire); }
    float getInputChannelPitch (int channelIndex) const noexcept { return channelPitch[(size_t) channelIndex].load (std::memory_order_acquire); }

    //==============================================================================================
    // Audio-thread services (GlimmerodeAudioProcessorServices.cpp): trigger cues, MIDI recording,
    // clicks, pad voices, meters. Their settings and results are atomics shared with the editor.

    /** Message thread (the editor's timer, before reclaiming retired trigger snapshots): applies a
        learned cue key when it still matches the armed request. */
    void applyLearnedTriggerNote();
    /** Message thread (state restore): ends any cue-key learn; returns the cue that was armed. */
    int cancelTriggerLearn();
    /** Starts a pad voice; audio thread. */
    void startPadVoice (int pad, float gain, bool cutSelf) noexcept { padSampleVoices.startPadVoice (pad, gain, cutSelf); }
    /** The voice settings panel asks to hear a sample (index; 8 and above play the preview buffer). */
    void requestPadPreview (int sampleIndex) noexcept { padSampleVoices.padPreviewRequest.store (sampleIndex, std::memory_order_release); }
    /** Message thread (the voice settings panel): makes `sample` the sound of pad `index` (0..7,
        8 the preview buffer). Copies outside the lock and swaps under it; the old sound is freed
        here, never on the audio thread. Voices still playing the old sound stop at the next block. */
    void loadPadSample (int index, const juce::AudioBuffer<float>& sample);
    /** Any thread: the length in samples of pad sound `index` (0 when empty or out of range). */
    int getPadSampleLength (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, kNumPadSamples) ? padSampleLengths[(size_t) index].load (std::memory_order_acquire) : 0;
    }
    /** Audio thread: reference playback is on and the scanner holds decoded audio. */
    bool isScanPlaybackActive() const noexcept;
    /** Audio thread: adds the scanned audio for a block starting at `blockStartBeat` into every
        channel of `output`, in time with the sketch. */
    void mixScanPlayback (juce::AudioBuffer<float>& output, double blockStartBeat, double beatsPerSample) noexcept;
    /** Builds both metronome beeps for this rate (prepare; the constructor builds them for 44100 Hz). */
    void generateMetronomeBeeps (double rate) { metronome.generateMetronomeBeeps (rate); }
    /** Starts the 0.2 s latency-test tone (voice settings). */
    void startLatencyTestTone() noexcept { testTone.start (getSampleRateValue()); }

    TriggerLearnHandshake triggerLearn;
    TriggerCuePlayer triggerPlayer { { internalPlaying, internalPosition, internalStartedByTrigger, stopRequested, triggerActive } };
    MidiNoteRecorder midiRecorder;
    MetronomeClicks metronome;
    OutputMeters outputMeters;
    VisualizerFeed visualizer;
    LatencyTestTone testTone;
    ProcessLoadFigures loadFigures;
    std::atomic<bool> metronomeOn { false };
    std::atomic<bool> referenceAudioSolo { false };   // set by the Scan Audio panel: the scanned audio plays alone

    //==============================================================================================
    // Cross-thread switches and settings read by the audio block without a lock.
    std::atomic<bool> useBuiltInSynth { true };
    std::atomic<bool> useSamplerMode { false };
    std::atomic<bool> outputEnabled { true };
    std::atomic<bool> midiOutputEnabled { true };
    std::atomic<bool> internalAudioEnabled { true };
    std::atomic<int> mpePitchBendRange { 48 };
    std::atomic<int> mpeManagerBendRange { 2 };
    std::atomic<bool> mpeWheelEnabled { false };
    std::atomic<int> midiOutputMode { 0 };
    std::atomic<int> monoBendRange { 12 };
    std::atomic<int> playbackMode { 0 };

    /** Set by a state restore; the editor offers no output-mode onboarding while it is set. */
    std::atomic<bool> stateRestored { false };
    /** Set once the output-mode onboarding was answered here, so that it is asked only once. */
    std::atomic<bool> outputModeChosen { false };
    /** Guards the view fields (savedView and the project settings below) against a save running
        while the editor copies them in, and tells the editor when a restore replaced them (it then
        pushes them into the roll). */
    ViewStateExchange viewStateExchange;

    /** The copy of the record-offset preference that the audio block reads (ms). */
    std::atomic<int> recordOffsetMs { 0 };

    //==============================================================================================
    // Project settings: what a project remembers besides its notes, lanes and hosted plug-ins.
    // Atomics are read by the audio block; plain members belong to the message thread.
    static constexpr int kFallbackBendRange = 48;
    static constexpr int kPlaybackModeAuto = 0;
    static constexpr int kPlaybackModeTrigger = 1;

    /** A sketch position after the loops: inside an active region it wraps at the region's end;
        otherwise at loopEnd back to wrapStart, for ever or (countPasses) until `passes` passes
        have played (0 or less: endless). */
    static double wrapIntoLoop (double position, const LoopRegion& region, double loopEnd, double wrapStart,
                                double passes, bool countPasses) noexcept;
    /** The time signature unpacked from the packed atomic. */
    TimeSignature getTimeSignature() const noexcept;
    /** Quarter notes per bar of the project's time signature. */
    double getBarLengthBeats() const noexcept;
    /** The output's bend range in semitones: the override when set, else the mode's range; 48 when
        that is not positive. */
    int getActiveBendRange() const noexcept;
    /** Replaces the remembered MIDI input port identifiers without opening any port. */
    void rememberMidiInputIds (const juce::StringArray& ids);
    const juce::StringArray& getMidiInputIds() const noexcept { return midiInputIds; }

    /** The editor's and the roll's settings kept for the state; message thread (never null). */
    std::unique_ptr<SavedViewSettings> savedView;
    std::atomic<TimeSignaturePacked> timeSignaturePacked { packTimeSignature (4, 4) };
    bool timeSigFollowHost = true;
    std::atomic<double> loopStartBar { 1.0 };          // host bar (from 1) where sketch beat 0 lies
    std::atomic<double> loopEndBeat { -1.0 };          // -1: not set
    bool loopEndManual = false;
    bool loopMarkerGhosted = true;
    std::atomic<double> loopWrapStart { 0.0 };
    std::atomic<double> loopCount { 0.0 };             // 0 or less: endless
    std::atomic<bool> grooveOn { false };
    std::atomic<float> grooveSwing { 0.0f }, grooveAmount { 1.0f }, grooveTighten { 0.0f }, grooveAccent { 0.0f };
    std::atomic<int> grooveDiv { 4 };
    std::atomic<int> triggerNote { -1 };
    std::atomic<bool> triggerEnabled { false };
    std::atomic<bool> triggerLoopWhileHeld { true };
    std::atomic<int> triggerPolyMode { 0 };
    std::atomic<float> metroVol { 1.0f };
    std::atomic<int> metroSound { 0 };
    std::atomic<int> bendRangeOverride { 0 };           // above 0 replaces the mode's range; not saved

    //==============================================================================================
    // Transport: written by the message thread (play button, space bar, loop settings) and by the
    // audio block; each value is a single atomic store and readers accept values of different blocks.
    std::atomic<double> effectiveLoopEnd { 0.0 };      // 0 or less: no loop end
    AtomicLoopRegion loopRegion;
    std::atomic<bool> internalPlaying { false };
    std::atomic<double> internalPosition { 0.0 };      // sketch beats
    std::atomic<int> internalStartedByTrigger { 0 };
    std::atomic<bool> stopRequested { false };
    std::atomic<int> localPassCount { 0 };             // the own playback's pass count, reset by every start from a beat;
                                                       // its wrap at the loop end counts nothing (the loop count does not apply)
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> offlineRenderActive { false };   // an offline export renders: the block is silent
    std::atomic<bool> outputMuted { false };
    /** Monitor "AUDIO": while set and the spectrogram scanner plays its audio, the block's MIDI
        output is cleared, so only the scanned audio is heard from this instance. */
    std::atomic<bool> audioOnly { false };
    std::atomic<bool> midiInputsOpen { false };
    std::atomic<bool> midiInIgnoreHost { false };

    // Written by the audio block for the editor and the roll.
    std::atomic<double> hostPpq { 0.0 };
    std::atomic<bool> hostPpqSeen { false };
    std::atomic<double> hostBpm { GlimmerodePlayHead::kDefaultTempo };
    std::atomic<bool> hostPlaying { false };
    std::atomic<bool> hostRecording { false };
    std::atomic<TimeSignaturePacked> hostTimeSignaturePacked { 0 };   // 0: none or invalid
    std::atomic<bool> effectivePlaying { false };
    std::atomic<double> firstPlayBeat { -1.0 };        // -1: the run was started by a trigger
    std::atomic<bool> hostSuspended { false };
    std::atomic<int> lastBlockTimeMs { 0 };
    std::atomic<int> streamPreparedTimeMs { 0 };
    std::atomic<bool> streamPrepared { false };
    std::atomic<int> lastHostNoteTimeMs { 0 };
    /** Last channel pressure, CC 74 and CC 10 values rendered on member channels 2 to 15. */
    enum MemberExpression { memberPressure = 0, memberSlide = 1, memberPan = 2 };
    std::array<std::atomic<int>, 3> lastMemberExpression {};
    /** The latest controller of the input: CC number, -1 pitch wheel, -2 channel pressure. */
    struct ControllerMove
    {
        std::atomic<int> controller { 0 };
        std::atomic<int> channel { 0 };
        std::atomic<int> counter { 0 };
    };
    ControllerMove lastControllerMoved;
    /** Input notes sounding after the block: notes 0..63 in the first word, 64..127 in the second. */
    std::array<std::atomic<std::uint64_t>, 2> soundingNoteMask {};
    std::atomic<double> lastHostPpq { 0.0 };           // the latest ppq the host did give

private:
    struct LinkSaveState;

    void addParameters();
    void applyDefaultParameterMappings (bool announce);
    void setBuiltInSamplerDefaults();
    void announceMappingChange (MappableParameter& param);
    /** Takes the bound target's value (unchanged when it has none); true when the value moved. */
    bool takeBoundTargetValue (MappableParameter& param);
    /** After a restore has returned to the host: parameter names, the values that differ from their
        targets, and a latency change found while restoring. */
    void sendRestoreNotices();
    void markValueForRestoreNotice (int index) noexcept;
    /** The restore's thread, as the restore ends: every parameter bound to a target that the
        restore has set takes that target's value, before the host reads the values back. */
    void showRestoredTargetValues();
    /** What a parameter's target holds now, when it can be read on this thread while a restore
        ends: a hosted instrument still loading, or one that only the message thread may reach,
        gives none. */
    std::optional<float> restoredTargetValue (int index);
    /** Unbinds every parameter bound to a parameter number, and slot mixes too when asked, then
        binds the defaults. */
    void resetBindings (bool keepSlotMixes);
    /** A controller lane of the sketch is driving this parameter (any thread). */
    bool isLaneDriven (int index) const noexcept;
    void applyToHostedInstrument (int paramIndex, int target, float value) noexcept;
    void setHostedParameterNow (int target, float value);
    static void replaceNotesAsOneEdit (NoteSequence& sequence, const std::vector<NoteData>& notes);
    void restoreOwnInstrument();
    void handleInstanceRemoved (GlimmerodeAudioProcessor* removed);
    void prepareVoiceInput (double newSampleRate, int maxBlock);
    void shutDownHostedInstrument();

    // Audio block stages (GlimmerodeAudioProcessorBlock.cpp, GlimmerodeAudioProcessorTransport.cpp).
    static constexpr int kHeldInputChannelStride = 256;   // heldInputNotes key = channel x 256 + note
    static constexpr int kTriggerPolyModePoly = 1;
    static constexpr int kVoiceBacklogBlocks = 8;        // voice-bus backlog kept: 8 blocks ...
    static constexpr int kMinVoiceBacklogSamples = 4096; // ... or at least this many samples

    /** The sketch's placement and loop settings, read once at the start of a block. */
    struct BlockSettings
    {
        bool triggerMode = false;
        double barBeats = 4.0;
        double loopStartBar = 1.0;
        double loopCount = 0.0;
        double loopEnd = 0.0;
        double wrapStart = 0.0;     // clamped to 0 .. loop end - 0.001
    };

    /** Where the block plays: sketch beats of its first sample, its length in beats, and whether it plays. */
    struct BlockTransport
    {
        double tempo = GlimmerodePlayHead::kDefaultTempo;
        double position = 0.0;
        double blockBeats = 0.0;
        bool playing = false;
        bool hostIsPlaying = false;
    };

    BlockSettings readBlockSettings() const noexcept;
    void runInputStage (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples, bool triggerMode) noexcept;
    void feedVoiceRecorder (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    bool updateSuspension() noexcept;
    void renderLockedBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const NoteSnapshotUse& notes,
                            const BlockSettings& settings) noexcept;
    void handleResetRequest (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    /** True when the block ends with the stop (AUTO mode). */
    bool handleStopRequest (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool triggerMode) noexcept;
    void sendHeldNoteOffs (juce::MidiBuffer& out) noexcept;
    void handOutRequestMidi (juce::MidiBuffer& midi) noexcept;
    void renderInstrumentOnly (juce::AudioBuffer<float>& buffer) noexcept;
    void logHostMidi (const juce::MidiBuffer& midi) noexcept;
    NoteRuns chooseEngineNotes (const NoteSnapshotUse& notes, bool triggerMode, const BlockTransport& transport) noexcept;
    void pushEngineSettings (bool triggerMode) noexcept;
    void noteMemberExpression() noexcept;
    void noteControllerMoves (const juce::MidiBuffer& midi) noexcept;
    void mergeHostMidiForInstrument (const juce::MidiBuffer& midi) noexcept;
    void routeInstrumentAndMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void publishInputNotes() noexcept;
    static void outputSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    static void copyMidi (const juce::MidiBuffer& source, juce::MidiBuffer& destination) noexcept;

    void handlePlayTrigger() noexcept;
    BlockTransport followTransport (int numSamples, const BlockSettings& settings) noexcept;
    void advanceInternalTransport (const BlockTransport& transport, const BlockSettings& settings,
                                   const LoopRegion& region) noexcept;
    void publishTransport (const BlockTransport& transport, int numSamples, bool triggerMode) noexcept;

    // Steps of the block whose subsystems come later: each keeps its place in the block.
    void beginLoadMeasurement (int numSamples) noexcept;
    void endLoadMeasurement() noexcept;
    void feedRecorderFromVoiceBus (int numSamples) noexcept;
    void handleTriggerKeyLearn (juce::MidiBuffer& midi) noexcept;
    void takeTriggerSnapshots() noexcept;
    void releaseTriggerSnapshots() noexcept;
    void runTriggerInput (juce::MidiBuffer& midi, const NoteRuns& storedNotes) noexcept;
    void clearTriggerState() noexcept;
    NoteRuns buildMergedTriggerNotes (const NoteRuns& storedNotes, const BlockTransport& transport) noexcept;
    void computeMonoCueWindow() noexcept;
    double wrapInsideMonoCue (double endBeat) noexcept;
    void shiftTriggerOrigins (double beats) noexcept;
    void refreshEngineModulation (bool triggerMode) noexcept;
    void renderControllerLanes (const BlockTransport& transport, int numSamples) noexcept;
    void resetControllerLaneCache() noexcept;
    void forgetLaneDrivenParameters() noexcept;
    void recordMidiInput (const juce::MidiBuffer& hostMidi, const BlockTransport& transport, int numSamples) noexcept;
    bool fxChainReceivesMidi() noexcept;
    void handBlockToMidiBridge (const juce::MidiBuffer& hostMidi) noexcept;
    void mixPadSampleVoices (juce::AudioBuffer<float>& buffer) noexcept;
    void feedMetersAndExtras (juce::AudioBuffer<float>& buffer) noexcept;
    void mixReferenceAudio (juce::AudioBuffer<float>& buffer) noexcept;
    void feedLiveRecordingView() noexcept;
    void feedVisualizerAndTestTone (juce::AudioBuffer<float>& buffer) noexcept;
    void setVoiceEngineTiming (double tempo, double position, bool playing) noexcept;

    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    // Sections of the state document (GlimmerodeAudioProcessorState.cpp, ...StateRestore.cpp).
    std::unique_ptr<juce::XmlElement> createParamMappingsXml() const;
    void restoreParamMappings (const juce::XmlElement& element);
    /** Reads a state blob; with clearUndo the note store's histories are emptied at the end, as a
        host's restore must. Opening a sketch keeps the step its dialog pushed, so that the user
        can undo the opening. False, with nothing changed, when the bytes are no state it takes. */
    bool restoreFromBytes (const void* data, int sizeInBytes, bool clearUndo);
    /** A state the host handed over was not taken: says why in the diagnostic log and leaves the
        reason for the editor (GlimmerodeAudioProcessorRefusedState.cpp). */
    void reportRefusedHostState (const void* data, int sizeInBytes);
    std::mutex refusedHostStateMutex;
    juce::String refusedHostStateNotice;   // guarded by refusedHostStateMutex
    /** The notes and lanes of a document where they were read straight from its text. */
    struct SectionsReadFromText
    {
        std::optional<NoteList> notes;
        std::optional<std::vector<CCLane>> lanes;
    };
    void restoreDocument (const juce::XmlElement& document, bool clearUndo, SectionsReadFromText& sections);
    void restoreTransportAndTriggerSettings (const juce::XmlElement& document);
    void restoreTriggers (const juce::XmlElement& document);
    void restoreRollAndInstruments (const juce::XmlElement& document);
    void restorePortsAndTools (const juce::XmlElement& document);
    void restoreSamplerSample (const BuiltInSampler::SampleState& sample);

    //==============================================================================================
    // Members in construction order; teardown runs the other way.
    InputRecorder recorder;                                                   // 1
    VoiceEngine voiceEngine;                                                  // 2
    juce::String routeSlots, routeSpacing;                                    // 3
    bool routeLayoutRestored = false;                                         // 4
    SpinLock padSampleLock;                                                   // 5
    std::array<juce::AudioBuffer<float>, kNumPadSamples> padSamples;          // 6
    PadSampleVoices::Lengths padSampleLengths {};                            // 7, written under padSampleLock
    PadSampleVoices padSampleVoices;                                          // 8
    std::unique_ptr<VoiceCalibration> voiceCalibration;                       // 9, the voice panels and the analysis thread
    VoiceBus voiceBus;                                                        // 10
    juce::AudioBuffer<float> voiceBuffer;                                     // 11
    NoteSequence noteSequence;                                                // 12
    juce::String instanceName;                                                // 13
    PlaybackEngine playbackEngine;                                            // 14
    SynthHost synthHost;                                                      // 15
    FxChain fxChain;                                                          // 16
    MidiGenerator midiGenerator;                                              // 17
    BuiltInSynth builtInSynth;                                                // 18
    std::shared_ptr<float> samplerLoadToken = std::make_shared<float> (0.0f); // 19, handed to async sample loads
    std::shared_ptr<float> samplerLoadTokenAlias = samplerLoadToken;
    BuiltInSampler builtInSampler;                                            // 20
    SpectrogramScanner spectrogramScanner;                                    // 22
    std::unique_ptr<LinkSaveState> linkSaveState;                             // 23
    GlimmerodeAudioProcessor* synthLinkTarget = nullptr;                      //    message thread only
    GlimmerodeAudioProcessor* noteLinkTarget = nullptr;
    std::int64_t linkedNotesVersion = 0;
    std::atomic<bool> linkRefused { false };
    RecursiveCriticalSection processorLock;                                   // 27
    std::atomic<int> fxLatency { 0 };                                         // 28
    std::atomic<int> reportedLatency { -1 };
    std::atomic<int> externalEditCounter { 0 };
    PortInputFifo<juce::MidiMessage, kPortInputFifoSlots> portInputFifo;     // 29: driver threads -> audio
    std::unique_ptr<MidiInputDeviceTable> inputDevices;                       //     settings and port driver threads
    MidiBridgeOut midiBridgeOut;                                              // 30
    juce::StringArray midiInputIds;                                           // 31
    std::vector<TriggerCue> triggerCues;                                      // 32, message thread only
    std::vector<TriggerModRoute> triggerModRoutes;
    SingleProducerRing<juce::MidiMessage, kPreviewRingSlots> previewRing;     // 33
    MultiProducerRing<TimedMidiMessage, kTimedRingSlots> timedRing;
    std::atomic<float> midiQueueLatencyMs { 0.0f };
    SingleProducerRing<juce::MidiMessage, kKeyboardRingSlots> keyboardInputRing;
    VoiceGateKey voiceGateKey;
    std::unique_ptr<PluginScanner> pluginScanner;                             // 36
    std::atomic<double> sampleRate { kDefaultSampleRate };                    // 39
    std::atomic<int> blockSize { kDefaultBlockSize };
    std::array<MappableParameter*, kNumMappableParameters> mappableParameters {}; // 40, owned by the framework
    juce::AudioParameterFloat* undoGuardParam = nullptr;
    juce::AudioParameterFloat* playTriggerParam = nullptr;
    PublishedSnapshotSlot<PublishedTriggerCues> triggerCueSnapshots;          // 42
    PublishedSnapshotSlot<PublishedTriggerModRoutes> triggerModRouteSnapshots;
    juce::MidiBuffer blockMidiOut;                                            // 43: the block's own MIDI
    juce::MidiBuffer fxMidi;                                                  //     MIDI for effect slots
    juce::MidiBuffer triggerPassMidi;                                         //     trigger pass-through
    GlimmerodePlayHead playHead;                                              // 44

    // Audio-thread state kept between blocks.
    HeldNoteSet<128> heldPreviewNotes;                  // notes sounding on channel 16 from the previews
    HeldNoteSet<17 * kHeldInputChannelStride> heldInputNotes;
    NoteRuns blockPlayedNotes;                          // the held snapshot's notes as played, this block only
    bool suspendHandled = false;
    float playTriggerLast = 0.0f;
    bool previousBlockPlaying = false;
    LoopRegion lastLoopRegion;
    std::array<float, 16> channelBend {};              // -1..1 per input channel
    std::array<std::atomic<float>, 16> channelPitch {}; // pitch of each channel's lowest held input note
    std::atomic<std::uint32_t> channelPitchValidMask { 0 };
    std::atomic<bool> triggerActive { false };
    double loadMeasureStartMs = -1.0;                   // -1: this block is not measured
    int loadMeasureSamples = 0;
    BlockTransport serviceTransport;                    // this block's transport, for the clicks
    TriggerCueSnapshotUse blockTriggerCues;             // held for one TRIGGER-mode block
    TriggerModRouteSnapshotUse blockTriggerModRoutes;

    // What each bound target held at the last look (NaN: look again) and whether the first look,
    // which tells the host every bound value, has run: message thread only.
    std::array<float, kNumMappableParameters> lastBoundTargetValues {};
    // Each parameter's own value at the last look (NaN: not looked at yet): one that differs now
    // was moved by the host meanwhile (message thread only).
    std::array<float, kNumMappableParameters> lastShownValues {};
    // A restore is running (its notices wait for it to return to the host), the parameters whose
    // values it set, one bit per index, and whether it changed the latency (message thread).
    std::atomic<bool> restoreRunning { false };
    std::array<std::atomic<std::uint64_t>, 2> valuesForRestoreNotice {};
    // Held while bound parameters take their targets' values: by the regular look and the restore
    // notices on the message thread, and by the end of a restore on whatever thread the host
    // restores. A look that began before the restore can then never write a value of the old
    // targets over the restored ones. Never held while the host is called.
    std::mutex boundValuesMutex;
    bool latencyChangedWhileRestoring = false;
    std::unique_ptr<HostNoticeScheduler> hostNotices;

public:
    /** Whether the trigger dialog shows its MOD MATRIX open; kept for the instance's life, not saved. */
    bool modMatrixExpanded = false;

private:
    // Last, so that it goes first: open input ports stop calling handleIncomingMidiMessage before
    // anything that it touches is torn down.
    std::vector<std::unique_ptr<juce::MidiInput>> openMidiInputs;             // message thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlimmerodeAudioProcessor)
};
