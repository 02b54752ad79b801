// An audio device type for tests: its one device "Singer" runs a thread of its own that plays a
// known signal into its input channels at the device rate, block by block, as a sound card would.
// An AudioDeviceManager opens it through its ordinary device-type machinery.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace singing
{
inline const juce::String kTypeName { "Singing Test" };
inline const juce::String kDeviceName { "Singer" };

/** What the singer sings: the samples (silence after them) and how many input channels it has. */
struct Song
{
    std::mutex lock;
    std::vector<float> samples;
    int inputChannels = 1;
    double speed = 1.0;                 // 1 = real time; more plays faster
    std::atomic<std::int64_t> played { 0 };
    /** The device keeps an underrun it recovered from as its error and says it is not playing,
        while its thread plays on: what the framework's ALSA device does after an underrun met
        while waiting for the device. */
    std::atomic<bool> underrunKept { false };
    /** The device's thread stops calling back although nothing stopped the device (a device gone). */
    std::atomic<bool> gone { false };

    void sing (std::vector<float> newSamples)
    {
        const std::lock_guard<std::mutex> hold (lock);
        samples = std::move (newSamples);
        played = 0;
    }
};

class SingingDevice : public juce::AudioIODevice
{
public:
    explicit SingingDevice (std::shared_ptr<Song> s) : juce::AudioIODevice (kDeviceName, kTypeName), song (std::move (s)) {}
    ~SingingDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int c = 0; c < song->inputChannels; ++c)
            names.add ("Mic " + juce::String (c + 1));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 128, 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block) override
    {
        close();
        activeInputs = inputs;
        activeInputs.setRange (song->inputChannels, juce::jmax (0, activeInputs.getHighestBit() + 1), false);
        activeOutputs = outputs;
        activeOutputs.setRange (2, juce::jmax (0, activeOutputs.getHighestBit() + 1), false);
        sampleRate = rate > 0.0 ? rate : 48000.0;
        blockSize = block > 0 ? block : getDefaultBufferSize();
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == nullptr || playing)
            return;
        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        playing = true;
        thread = std::thread ([this] { run(); });
    }

    void stop() override
    {
        if (! playing)
            return;
        playing = false;
        thread.join();
        if (auto* c = callback)
            c->audioDeviceStopped();
        callback = nullptr;
    }

    bool isPlaying() override { return playing && ! song->underrunKept; }
    juce::String getLastError() override { return song->underrunKept ? juce::String ("Broken pipe") : juce::String(); }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run()
    {
        const int numIns = activeInputs.getHighestBit() + 1;
        juce::AudioBuffer<float> ins (juce::jmax (1, numIns), blockSize), outs (2, blockSize);
        std::vector<const float*> inPointers;
        std::vector<float*> outPointers;
        for (int c = 0; c < numIns; ++c)
            if (activeInputs[c])
                inPointers.push_back (ins.getReadPointer (c));
        for (int c = 0; c < 2; ++c)
            if (activeOutputs[c])
                outPointers.push_back (outs.getWritePointer (c));

        const auto begin = std::chrono::steady_clock::now();
        std::int64_t position = 0;
        while (playing && ! song->gone)
        {
            ins.clear();
            {
                const std::lock_guard<std::mutex> hold (song->lock);
                const auto start = song->played.load();
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto at = (size_t) (start + i);
                    const float v = at < song->samples.size() ? song->samples[at] : 0.0f;
                    for (int c = 0; c < numIns; ++c)
                        ins.setSample (c, i, v);
                }
                song->played = start + blockSize;
            }
            callback->audioDeviceIOCallbackWithContext (inPointers.data(), (int) inPointers.size(), outPointers.data(),
                                                         (int) outPointers.size(), blockSize, {});
            position += blockSize;
            const auto due = begin + std::chrono::duration<double> (position / (sampleRate * song->speed));
            std::this_thread::sleep_until (std::chrono::time_point_cast<std::chrono::steady_clock::duration> (due));
        }
    }

    std::shared_ptr<Song> song;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int blockSize = 256;
    bool opened = false;
    std::atomic<bool> playing { false };
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread thread;
};

class SingingDeviceType : public juce::AudioIODeviceType
{
public:
    explicit SingingDeviceType (std::shared_ptr<Song> s) : juce::AudioIODeviceType (kTypeName), song (std::move (s)) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { kDeviceName }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new SingingDevice (song); }

private:
    std::shared_ptr<Song> song;
};

/** Opens the singer on a manager at the given rate with all its input channels and two outputs;
    returns the manager's error text (empty on success). */
inline juce::String openSinger (juce::AudioDeviceManager& manager, std::shared_ptr<Song> song, double rate, int block = 256)
{
    manager.addAudioDeviceType (std::make_unique<SingingDeviceType> (song));
    manager.setCurrentAudioDeviceType (kTypeName, true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = kDeviceName;
    setup.outputDeviceName = kDeviceName;
    setup.sampleRate = rate;
    setup.bufferSize = block;
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, song->inputChannels, true);
    setup.outputChannels.setRange (0, 2, true);
    return manager.setAudioDeviceSetup (setup, true);
}
} // namespace singing
