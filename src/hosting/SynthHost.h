// The hosted instrument: one VST3 instrument plug-in, owned by an audio graph, loaded
// asynchronously behind a load log and an in-flight marker, fed on the audio thread without locks,
// saved with the plug-in state, and open to parameter learn.
//
// Threads:
// - audio thread: processBlock and setPlayHead only. It reaches the instance through
//   `activePlugin` and announces what it uses in `inUsePlugin`; it takes no lock and does not
//   allocate on ordinary blocks.
// - the host's setup thread (under the processor lock): prepareToPlay, releaseResources.
// - message thread: loading, unloading, the load completions, state restore completion, editors,
//   parameter learn.
// - any thread: setParameterInNextBlock leaves parameter values in lock-free slots that the next
//   block applies under the audio thread's hold of the instance.
// - loader threads: the in-process binary scan of a plug-in file without a cached description,
//   one at a time; they reach the host only by posting to the message thread.
// Writers that need the instance alone call waitForAudioThread (null the published pointer, then
// yield until the audio thread has let go) and then take the host lock (the graph's callback lock)
// while they touch the node or the instance's state. Every hand-off access is sequentially
// consistent, so either the writer sees the announcement or the audio thread sees the null.
//
// Files are split by concern: SynthHost.cpp (graph, audio side, release and teardown),
// SynthHostLoading.cpp (load pipeline and binary scan), SynthHostState.cpp (plug-in state, recent
// list, default preset), SynthHostLearn.cpp (parameter learn).
#pragma once

#include "hosting/InflightMarker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SynthHost
{
public:
    /** Hears the outcome of a load on the message thread: success with an empty message, or
        failure with a message for the user. */
    using LoadCallback = std::function<void (bool success, const juce::String& message)>;

    static constexpr int kMaxRecentPaths = 10;
    static constexpr double kPostLoadSilenceSeconds = 2.0;
    static constexpr int kMidiScratchBytes = 65536;
    static constexpr int kMpeMemberChannels = 15;        // a lower zone on channels 2 to 16
    static constexpr int kMaxMpeMemberChannels = 15;
    static constexpr int kNoPendingMpeMessage = -1;
    static constexpr int kOutputModePitchWheel = 1;
    static constexpr int kGraphOutputChannels = 2;
    static constexpr juce::uint32 midiInNodeId = 1;
    static constexpr juce::uint32 audioOutNodeId = 2;
    static constexpr juce::uint32 kFirstNodeIdBase = 100;   // the first plug-in node takes 101
    static constexpr int kMaxParameterNameLength = 128;

    // Parameter learn.
    static constexpr int kLearnCalibrationPolls = 8;
    static constexpr float kCalibrationMoveThreshold = 0.0005f;
    static constexpr float kSelfMovingJumpThreshold = 0.2f;
    static constexpr float kLearnMoveThreshold = 0.02f;
    static constexpr float kFinishMoveThreshold = 0.001f;

    SynthHost();
    /** Teardown: marks the host dead, holds off the audio thread, joins the loader threads,
        cancels pending loads and releases the instrument. */
    ~SynthHost();

    /** Run first whenever the instrument is released (message thread); the editor installs one
        that deletes the plug-in's editor windows while the plug-in still exists. */
    std::function<void()> onBeforePluginRelease;

    /** The processor's output mode (0 MPE, 1 Pitch Wheel), read when a load finishes. Message
        thread, before the audio thread runs. */
    void setOutputModeSource (const std::atomic<int>* outputModeValue) noexcept;

    //==============================================================================================
    /** Under the processor lock: holds off the audio thread, stores rate and block size, prepares
        the graph (and with it the instrument), sizes the audio-thread scratch, republishes. */
    void prepareToPlay (double newSampleRate, int newBlockSize);
    /** Under the processor lock: holds off the audio thread and releases the graph. Does not
        republish: the instrument stays silent until the next prepareToPlay. */
    void releaseResources();

    /** Audio thread: renders the block's MIDI through the instrument into the buffer (silence when
        there is none, it is suspended, the post-load mute runs or the block cannot be served).
        Never blocks; does not allocate for blocks up to the prepared size. */
    void processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;
    /** Audio thread: the play head handed to the instrument before each block. */
    void setPlayHead (juce::AudioPlayHead* newPlayHead) noexcept;

    //==============================================================================================
    /** True from a successful insertion until the instrument is released. Any thread. */
    bool isPluginLoaded() const noexcept { return loaded.load (std::memory_order_seq_cst); }
    /** True from a load request until its completion, an unload or teardown. Any thread. */
    bool isLoading() const noexcept { return loadPending.load (std::memory_order_acquire); }
    /** Message thread: the loaded instrument's name, empty without one. */
    juce::String getPluginName() const;
    /** Message thread: the instrument's latency in samples, 0 without one. */
    int getPluginLatencySamples() const noexcept;
    /** Lent to the effects chain and the MIDI generator to load their own plug-ins. */
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }
    /** Message thread: the instrument's editor, or null when it has none or nothing is loaded. */
    juce::AudioProcessorEditor* createPluginEditor();
    /** Message thread: the loaded instance (null without one), for reaching its parameters. The
        pointer is valid until the next load, unload or teardown. */
    juce::AudioPluginInstance* getPluginInstance() const;
    /** Message thread: the listener hears every instrument this host holds, from its insertion
        until its release (the one loaded now included), so that it learns when the instrument
        renames or re-describes its parameters. The listener may be called on any thread. */
    void addInstrumentListener (juce::AudioProcessorListener* listener);
    void removeInstrumentListener (juce::AudioProcessorListener* listener);
    /** Message thread: queues an MPE Configuration Message with this many member channels
        (clamped to 0..15) for the next rendered block; does nothing without an instrument. */
    void requestMpeConfiguration (int memberCount);
    /** The member count waiting to be sent with the next block; kNoPendingMpeMessage when none. */
    int getPendingMpeMembers() const noexcept { return pendingMpeMembers.load (std::memory_order_seq_cst); }

    /** Any thread, never blocking: leaves a value (0..1) for the
        instrument's parameter number in slot 0..kParameterSlots-1 (one per caller's parameter;
        the newest value of a slot wins). The next rendered block sets it before the instrument
        renders, while it holds the instrument as it does for rendering, so a value never meets an
        instance that is being freed. A value left for an instrument that has been released since
        is dropped; a parameter number beyond the instrument's list does nothing. */
    void setParameterInNextBlock (int slot, int parameterNumber, float value) noexcept;
    /** Forgets the value waiting in a slot (a newer one was set directly on the message thread). */
    void forgetParameterInNextBlock (int slot) noexcept;
    static constexpr int kParameterSlots = 128;

    //==============================================================================================
    /** Message thread: starts loading a plug-in file; returns at once. The callback runs later on
        the message thread unless the request is overtaken (a newer load, restore or unload). */
    void loadPluginFromFile (const juce::String& path, LoadCallback callback);
    /** Message thread: writes the in-flight marker, releases the current instrument and asks the
        format manager for the new instance. Does nothing (and drops the callback) when the host
        is dead or the generation is stale. */
    void loadPlugin (const juce::PluginDescription& description, std::uint64_t generation, LoadCallback callback);
    /** Message thread: cancels every pending load and releases the instrument. */
    void unloadPlugin();
    /** Message thread: runs onBeforePluginRelease, ends a learn, holds off the audio thread and
        removes the instrument from the graph. */
    void releaseHostedPlugin();
    /** Same as the destructor's teardown; idempotent. Message thread. */
    void shutdown();

    /** Any non-audio thread: withdraws the instrument from the audio thread and waits until the
        audio thread has let go of it. No time limit. */
    void waitForAudioThread() noexcept;
    /** Any non-audio thread: publishes the instrument again when one is loaded. */
    void republishPlugin() noexcept;

    //==============================================================================================
    /** The "HostedPlugin" element for the plug-in state (owned by the caller). Any thread; off the
        message thread it waits for the message thread, since the instance's state calls belong
        there. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    /** Restores from a "HostedPlugin" element: the recent list at once, the instrument
        asynchronously (its saved state after the load). Any thread. */
    void restoreFromState (const juce::XmlElement& element);
    /** Message thread: replaces the file with the instrument's raw state; true when the state was
        not empty and the file was written. */
    bool writePluginStateToFile (const juce::File& file);
    /** Message thread: puts the path at the front of the recent list (no duplicates, at most 10);
        returns the new count. */
    int addRecentPath (const juce::String& path);
    /** Message thread, inside a node insertion: switches the MPE mode of the one outside synth
        that needs it ("vital" in its name) on. */
    void applyDefaultPreset (const juce::String& pluginName);

    //==============================================================================================
    /** Message thread: starts a learn: snapshots every parameter and listens for gestures. */
    void beginParameterLearn();
    /** Message thread, every 33 ms while learning: the learned parameter index (its name in
        `name`), or -1 while nothing qualifies. */
    int pollParameterLearn (juce::String& name);
    /** Message thread: ends the learn with this parameter; returns the index. */
    int takeLearnedParameter (int index, juce::String& name);
    /** Message thread: ends the learn with the parameter that moved most, or -1. */
    int finishParameterLearn (juce::String& name);
    bool isLearning() const noexcept { return learning; }

    //==============================================================================================
    bool isAlive() const noexcept { return alive->load (std::memory_order_acquire); }
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }
    std::uint64_t getLoadGeneration() const noexcept { return loadGeneration.load (std::memory_order_acquire); }
    /** This host's in-flight marker file. */
    juce::File getInflightMarkerFile() const { return marker->getFile(); }

    /** Adds the MPE Configuration Message for this member count at the sample position: RPN 6 on
        channel 1 with the count, then the null RPN (CC 101 0, CC 100 6, CC 6 n, CC 101 127,
        CC 100 127). */
    static void addMpeConfigurationMessage (juce::MidiBuffer& midi, int memberCount, int samplePosition);

private:
    /** Marks the first parameter whose change gesture begins during a learn. Any thread. */
    class LearnGestureListener : public juce::AudioProcessorListener
    {
    public:
        explicit LearnGestureListener (std::atomic<int>& slot) : gestureSlot (slot) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;

    private:
        std::atomic<int>& gestureSlot;
    };

    void applyWaitingParameters (juce::AudioPluginInstance& instance) noexcept;
    void addIoNodes();
    void rebuildBusViews();
    void configureGraph();
    void resizeBusScratch();
    juce::AudioPluginInstance* nodeInstance() const noexcept;
    bool isGenerationCurrent (std::uint64_t generation) const noexcept;
    bool isPitchWheelMode() const noexcept;

    void onInstanceCreated (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                            const juce::PluginDescription& description, std::uint64_t generation,
                            const LoadCallback& finish);
    bool insertPluginNode (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::PluginDescription& description);
    void finishLoad (std::uint64_t generation, const LoadCallback& callback, bool success, const juce::String& message);
    void postLoadStep (std::shared_ptr<const juce::PluginDescription> description, LoadCallback callback,
                       const juce::String& path, std::uint64_t generation);
    void postFailureStep (const juce::String& message, LoadCallback callback, std::uint64_t generation);
    void scanFileAndLoad (juce::String path, LoadCallback callback, std::uint64_t generation);
    void cancelPendingLoads();
    void detachLearnListener();
    void attachInstrumentListeners();
    void detachInstrumentListeners();
    void clearLearnVectors();
    juce::String parameterName (int index) const;

    //==============================================================================================
    std::shared_ptr<std::atomic<bool>> alive;            // outlives the host; queued steps hold a share
    std::shared_ptr<InflightMarker> marker;              // outlives the host; overtaken loads clear it
    std::mutex loaderMutex;                              // guards loaderThreads
    std::mutex binaryScanMutex;                          // held by a scan thread for its whole scan
    std::vector<std::thread> loaderThreads;
    std::atomic<std::uint64_t> loadGeneration { 0 };
    juce::AudioProcessorGraph graph;                     // its callback lock is the host lock
    juce::AudioPluginFormatManager formatManager;
    juce::uint32 pluginNodeId = kFirstNodeIdBase;
    juce::uint32 lastNodeId = kFirstNodeIdBase;
    juce::AudioProcessorGraph::Node::Ptr pluginNode;     // under the host lock
    std::atomic<bool> loaded { false };
    std::atomic<juce::AudioPluginInstance*> activePlugin { nullptr };
    std::atomic<juce::AudioPluginInstance*> inUsePlugin { nullptr };
    std::atomic<juce::AudioPlayHead*> playHead { nullptr };
    juce::PluginDescription loadedDescription;           // under the host lock
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };
    std::atomic<bool> prepared { false };
    std::atomic<int> silenceSamplesLeft { 0 };
    // The audio thread's scratch: written only while the instrument is withdrawn (hand-off above).
    juce::AudioBuffer<float> busScratch;
    std::vector<juce::AudioBuffer<float>> busViews;      // entry n: the first n samples of busScratch
    std::atomic<int> pluginOutputChannels { kGraphOutputChannels };
    std::atomic<bool> monoOutput { false };              // the instrument renders one channel only
    juce::MidiBuffer midiScratch;
    std::atomic<int> pendingMpeMembers { kNoPendingMpeMessage };
    juce::StringArray recentPaths;                       // under the host lock
    juce::String filePath;
    std::atomic<const std::atomic<int>*> midiOutputMode { nullptr };
    std::atomic<bool> restoringState { false };          // a load started by a state restore is under way
    // What a restore is loading, and the load generation it started (under the host lock): until
    // that load ends, the saved state names this instrument, not the one that is going away or none.
    std::shared_ptr<const juce::XmlElement> elementBeingRestored;
    std::uint64_t restoreGeneration = 0;

    // Parameter learn (message thread, except the gesture slot).
    bool learning = false;
    std::vector<float> learnSnapshot;
    std::vector<bool> selfMoving;
    std::vector<juce::uint8> movedLastPoll;
    int learnPollCount = 0;
    std::atomic<int> gestureParameterIndex { -1 };
    LearnGestureListener learnListener { gestureParameterIndex };
    juce::AudioProcessor* listenedProcessor = nullptr;

    // Message thread: the listeners every instrument gets, and the instance they are attached to.
    std::vector<juce::AudioProcessorListener*> instrumentListeners;
    juce::AudioProcessor* listenedInstrument = nullptr;

    std::atomic<bool> loadPending { false };
    bool tornDown = false;

    // Parameter values waiting for the next block, one word a slot, so that a value, its parameter
    // and the instrument it was meant for are written and read together: the low 12 bits of that
    // instrument's serial (which every release and insertion advances), the parameter number in
    // the next 20 bits, the value's bits in the low half.
    std::array<std::atomic<std::uint64_t>, kParameterSlots> waitingParameters {};
    std::array<std::atomic<std::uint64_t>, kParameterSlots / 64> waitingParameterMask {};
    std::atomic<std::uint64_t> instrumentSerial { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthHost)
};
