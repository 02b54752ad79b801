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
} // namespace

GlimmerodeAudioProcessorEditor::AudioOutputState GlimmerodeAudioProcessorEditor::getAudioOutputState() const
{
    auto* devices = findStandaloneDeviceManager();
    if (devices == nullptr)
        return AudioOutputState::running;

    auto* device = devices->getCurrentAudioDevice();
    if (device == nullptr)
        return AudioOutputState::noDevice;

    // A device that failed to start, or that the driver stopped, is still the current one.
    return device->isPlaying() ? AudioOutputState::running : AudioOutputState::deviceStopped;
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
    playButton.audioRunning = state == AudioOutputState::running;
    playButton.repaint();
    playButton.setTooltip (state == AudioOutputState::running ? kPlayTooltip : kNoAudioPlayTooltip);
    repaint (0, 0, getWidth(), headerHeight);
}
