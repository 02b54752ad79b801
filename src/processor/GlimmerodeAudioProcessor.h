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
#include "fx/MappableParameter.h"
#include "fx/MidiGenerator.h"
#include "hosting/PluginScanner.h"
#include "hosting/SynthHost.h"
#include "instruments/BuiltInSampler.h"
#include "instruments/BuiltInSynth.h"
#include "midiio/MidiBridgeOut.h"
#include "model/NoteSequence.h"
#include "platform/RecursiveCriticalSection.h"
#include "platform/SpinLock.h"
#include "processor/VoiceBus.h"
#include "voice/InputRecorder.h"
#include "voice/SpectrogramScanner.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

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

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** MIDI input ports deliver here (their driver threads). */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    //==============================================================================================
    /** Clamps to 0..7; reopens the voice bus with processing suspended unless that bus is already
        the current one and mapped. Message thread. */
    void setVoiceBusIndex (int index);

    /** Forwards a mapped parameter's value (0..1) to its binding; unbound parameters do nothing.
        Any thread (host automation arrives on the audio thread). */
    void applyMappedParameter (int index, double value) noexcept;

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
    VoiceCalibration& getVoiceCalibration() noexcept { return voiceCalibration; }
    SpectrogramScanner& getSpectrogramScanner() noexcept { return spectrogramScanner; }
    PlaybackEngine& getPlaybackEngine() noexcept { return playbackEngine; }
    const VoiceBus& getVoiceBus() const noexcept { return voiceBus; }
    GlimmerodePlayHead& getOwnPlayHead() noexcept { return playHead; }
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

    /** The copy of the record-offset preference that the audio block reads (ms). */
    std::atomic<int> recordOffsetMs { 0 };

private:
    struct PadSampleVoice
    {
        bool active = false;
        int pad = -1;
        int position = 0;
        float gain = 0.0f;
    };

    struct LinkSaveState;

    static constexpr int kPlaybackModeTrigger = 1;

    void addParameters();
    void handleInstanceRemoved (GlimmerodeAudioProcessor* removed);
    void prepareVoiceInput (double newSampleRate, int maxBlock);
    void shutDownHostedInstrument();

    // Audio block stages.
    void runInputStage (juce::MidiBuffer& midi, int numSamples) noexcept;
    void renderLockedBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void renderInstrument (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi) noexcept;
    static void outputSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    //==============================================================================================
    // Members in construction order; teardown runs the other way.
    InputRecorder recorder;                                                   // 1
    VoiceEngine voiceEngine;                                                  // 2
    juce::String routeSlots, routeSpacing;                                    // 3
    bool routeLayoutRestored = false;                                         // 4
    SpinLock padSampleLock;                                                   // 5
    std::array<juce::AudioBuffer<float>, kNumPadSamples> padSamples;          // 6
    std::array<int, kNumPadSamples> padSampleLengths {};                      // 7, under padSampleLock
    std::array<PadSampleVoice, kNumPadVoices> padSampleVoices {};             // 8
    VoiceCalibration voiceCalibration;                                        // 9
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
    std::atomic<double> hostTempo { GlimmerodePlayHead::kDefaultTempo };     // 24
    std::atomic<double> hostPosition { 0.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<bool> timingEnabled { false };                                // 25
    std::atomic<double> blockPeakMs { 0.0 };
    RecursiveCriticalSection processorLock;                                   // 27
    std::atomic<int> fxLatency { 0 };                                         // 28
    std::atomic<int> reportedLatency { -1 };
    MidiBridgeOut midiBridgeOut;                                              // 30
    juce::StringArray midiInputIds;                                           // 31
    std::unique_ptr<PluginScanner> pluginScanner;                             // 36
    std::atomic<double> sampleRate { kDefaultSampleRate };                    // 39
    std::atomic<int> blockSize { kDefaultBlockSize };
    std::array<MappableParameter*, kNumMappableParameters> mappableParams {}; // 40, owned by the framework
    juce::AudioParameterFloat* undoGuardParam = nullptr;
    juce::AudioParameterFloat* playTriggerParam = nullptr;
    juce::MidiBuffer blockMidiOut;                                            // 43: the block's own MIDI
    juce::MidiBuffer fxMidi;                                                  //     MIDI for effect slots
    juce::MidiBuffer triggerPassMidi;                                         //     trigger pass-through
    std::vector<NoteData> noteCache;                                          //     notes the engine renders
    std::vector<NoteData> mergedTriggerNotes;                                 //     trigger windows' notes
    GlimmerodePlayHead playHead;                                              // 44

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlimmerodeAudioProcessor)
};
