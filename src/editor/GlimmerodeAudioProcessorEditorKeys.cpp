// Editor window: the keys the window itself takes (performance overlay, fullscreen, space bar).
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "platform/HostWindowKeys.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
constexpr int kReportToastMs = 4000;

// True for the key alone: F11 matches, Shift+F11 does not.
bool isBare (const juce::KeyPress& key, int code)
{
    return key.getKeyCode() == code && ! key.getModifiers().isAnyModifierKeyDown();
}
} // namespace

// Returns true for a key it has taken; false lets JUCE offer the key elsewhere.
bool GlimmerodeAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    auto& p = processorRef;

    if (isBare (key, juce::KeyPress::F10Key))
    {
        perfOverlayEnabled = ! perfOverlayEnabled;

        // Peaks start from zero each time the overlay is switched on, so a report holds no figures
        // from an earlier session. Switching off leaves them as they are.
        if (perfOverlayEnabled)
        {
            auto& f = p.loadFigures;
            for (auto* figure : { &f.blockPeakMs, &f.instrumentPeakMs, &f.fxChainPeakMs, &f.enginePeakMs, &f.mergedTriggerPeakMs,
                                  &f.loadScore, &f.paintTotalPeakMs, &f.editorTickPeakMs })
                figure->store (0.0f);
            f.overrunCount.store (0);
            pianoRoll->paintSectionMs.fill (0.0f);
        }

        // Stored after the reset with release order, so a thread that reads true with acquire
        // order also sees the zeroed figures.
        p.loadFigures.timingEnabled.store (perfOverlayEnabled, std::memory_order_release);
        repaint();
        return true;
    }

    // Only a lower-case c counts, and only while the overlay shows.
    if (perfOverlayEnabled && key.getTextCharacter() == 'c')
    {
        juce::SystemClipboard::copyTextToClipboard (buildPerfReport());
        pianoRoll->showStatusText ("Perf report copied to clipboard", kReportToastMs);
        return true;
    }

    // Escape is taken only to leave fullscreen; in a normal window it passes through.
    if (isBare (key, juce::KeyPress::F11Key) || (isBare (key, juce::KeyPress::escapeKey) && isFullscreen))
    {
        toggleFullscreen();
        return true;
    }

    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    const bool standalone = p.wrapperType == juce::AudioProcessor::wrapperType_Standalone;

    if (pianoRoll->playbackState.spaceBarToDaw && ! standalone)
    {
        // The key belongs to the host's transport: it is taken here even when there is no outer
        // window to hand it to, so that it never starts the plug-in's own playback.
        if (auto* peer = getPeer())
            HostWindowKeys::postSpaceBarToHostWindow ((std::uintptr_t) peer->getNativeHandle());
        return true;
    }

    // The first condition that holds decides: output disabled, then a playing host outside trigger
    // mode. Running playback short-circuits the audio check, so that check can block a start but
    // not a stop. The key counts as taken in each case.
    if (! p.outputEnabled.load (std::memory_order_acquire))
        pianoRoll->toastOutputDisabled();
    else if (p.hostPlaying.load (std::memory_order_acquire) && pianoRoll->playbackState.playbackMode != GlimmerodeAudioProcessor::kPlaybackModeTrigger)
        pianoRoll->toastPauseHost();
    else if (p.internalPlaying.load (std::memory_order_acquire) || ! refusePlaybackWithoutAudio())
        pianoRoll->togglePlayback();

    return true;
}
