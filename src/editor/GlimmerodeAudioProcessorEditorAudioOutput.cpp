// Editor window: the stand-alone application's audio device as the musician meets it. Without a
// device that runs, the audio block never comes, so playback would sit on its first beat in
// silence: the transport refuses to start, playback that loses its device stops, and the status
// bar and the transport chip say why, with the audio settings one click away.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
constexpr const char* kNoDeviceNotice = "No audio device  |  Click Play to choose one in Audio Settings";
constexpr const char* kStoppedNotice = "Audio device stopped  |  Click Play to restart it in Audio Settings";
constexpr const char* kPlayTooltip = "Play / Pause";
constexpr const char* kNoAudioPlayTooltip = "No audio device is playing - click to choose one in Audio Settings";
// Audio blocks that have not come for this long have stopped (the framework's ALSA device waits
// up to this long for room in the device before it goes on).
constexpr int kBlocksStillComingMs = 2000;
// A device that says it plays has stopped once no block has come for this long: longer than a busy
// machine keeps an audio thread waiting, short enough for the musician to be told soon.
constexpr int kPlayingDeviceSilentMs = 5000;
} // namespace

GlimmerodeAudioProcessorEditor::AudioOutputState GlimmerodeAudioProcessorEditor::getAudioOutputState() const
{
    auto* devices = findStandaloneDeviceManager();
    if (devices == nullptr)
        return AudioOutputState::running;

    auto* device = devices->getCurrentAudioDevice();
    if (device == nullptr)
        return AudioOutputState::noDevice;

    // A device that failed to start, or that the driver stopped, is still the current one. What
    // tells is whether it plays the processor: the blocks of the stream it was started for.
    const auto sinceStreamBlock = processorRef.millisecondsSinceStreamBlock();

    // The framework's ALSA device says it plays while the sound server behind it has gone away or
    // stalled, and no block comes any more.
    if (device->isPlaying())
        return sinceStreamBlock > kPlayingDeviceSilentMs ? AudioOutputState::deviceStopped : AudioOutputState::running;

    // A device may say it is not playing and play on: the framework's ALSA device keeps an underrun
    // that its audio thread met while waiting for the device (a busy machine) as its error for good,
    // while its blocks go on coming. Such a device runs as long as the audio blocks do; a device
    // that was stopped has released the processor and calls no one back. (Its error text is the
    // audio thread's to rewrite, so it is not read here.)
    const bool blocksCome = sinceStreamBlock >= 0 && sinceStreamBlock <= kBlocksStillComingMs;
    return device->isOpen() && blocksCome ? AudioOutputState::running : AudioOutputState::deviceStopped;
}

bool GlimmerodeAudioProcessorEditor::refusePlaybackWithoutAudio()
{
    const auto state = getAudioOutputState();
    if (state == AudioOutputState::running)
        return false;

    explainNoAudio (state);
    return true;
}

void GlimmerodeAudioProcessorEditor::explainNoAudio (AudioOutputState state)
{
    const bool none = state != AudioOutputState::deviceStopped;
    const juce::String title = none ? "Playback needs an audio device" : "The audio device is not running";
    const juce::String line = none ? "Choose an output device in Audio Settings, then press Play again."
                                   : "Restart it or choose another in Audio Settings, then press Play again.";
    pianoRoll->showToast (title, line);
    showAudioSettingsDialog (title, line);
}

juce::String GlimmerodeAudioProcessorEditor::audioOutputNotice() const
{
    switch (audioOutputState)
    {
        case AudioOutputState::noDevice:      return kNoDeviceNotice;
        case AudioOutputState::deviceStopped: return kStoppedNotice;
        case AudioOutputState::running:
        default:                              return {};
    }
}

void GlimmerodeAudioProcessorEditor::audioOutputStage()
{
    auto& p = processorRef;
    const auto state = getAudioOutputState();

    // Playback that lost its device would go on claiming to play a block that never comes.
    if (state != AudioOutputState::running && p.internalPlaying.load (std::memory_order_acquire))
    {
        p.internalPlaying.exchange (false, std::memory_order_acq_rel);
        p.stopRequested.exchange (true, std::memory_order_acq_rel);
        pianoRoll->setCapturedLoopEndBeat (0.0);
        pianoRoll->showToast ("Playback stopped - the audio device stopped",
                             "Restart it or choose another in Settings > Audio Settings...");
    }

    if (state == audioOutputState)
        return;

    audioOutputState = state;
    if (state == AudioOutputState::deviceStopped)
        if (auto* device = findStandaloneDeviceManager()->getCurrentAudioDevice())
            juce::Logger::writeToLog ("The audio device " + device->getName().quoted() + " stopped"
                                      + (device->getLastError().isNotEmpty() ? ": " + device->getLastError() : juce::String()));
    playButton.audioRunning = state == AudioOutputState::running;
    playButton.repaint();
    playButton.setTooltip (state == AudioOutputState::running ? kPlayTooltip : kNoAudioPlayTooltip);
    repaint (0, 0, getWidth(), headerHeight);
}
