// Editor window: the keys the window itself takes (performance overlay, fullscreen, space bar).
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "platform/HostWindowKeys.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
constexpr int kReportToastMs = 4000;

bool isBare (const juce::KeyPress& key, int code)
{
    return key.getKeyCode() == code && ! key.getModifiers().isAnyModifierKeyDown();
}

juce::String performanceReport (GlimmerodeAudioProcessor& p, const PianoRollEditor& roll)
{
    auto& f = p.loadFigures;
    juce::String report = "=== Glimmerode perf report ===\n";
    report << "block ms: " << f.blockPeakMs.load() << "\n"
           << "instrument ms: " << f.instrumentPeakMs.load() << "\n"
           << "fx ms: " << f.fxChainPeakMs.load() << "\n"
           << "engine ms: " << f.enginePeakMs.load() << "\n"
           << "overruns: " << f.overrunCount.load() << "\n";

    for (int section = 0; section < PianoRollEditor::numPaintSections; ++section)
        report << "roll section " << section << " ms: " << roll.paintSectionMs[(size_t) section] << "\n";

    return report;
}
} // namespace

bool GlimmerodeAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    auto& p = processorRef;

    if (isBare (key, juce::KeyPress::F10Key))
    {
        perfOverlayEnabled = ! perfOverlayEnabled;

        if (perfOverlayEnabled)
        {
            auto& f = p.loadFigures;
            for (auto* figure : { &f.blockPeakMs, &f.instrumentPeakMs, &f.fxChainPeakMs, &f.enginePeakMs, &f.mergedTriggerPeakMs,
                                  &f.loadScore })
                figure->store (0.0f);
            f.overrunCount.store (0);
            pianoRoll.paintSectionMs.fill (0.0f);
        }

        p.loadFigures.timingEnabled.store (perfOverlayEnabled, std::memory_order_release);
        repaint();
        return true;
    }

    if (perfOverlayEnabled && key.getTextCharacter() == 'c')
    {
        juce::SystemClipboard::copyTextToClipboard (performanceReport (p, pianoRoll));
        pianoRoll.showStatusText ("Perf report copied to clipboard", kReportToastMs);
        return true;
    }

    if (isBare (key, juce::KeyPress::F11Key) || (isBare (key, juce::KeyPress::escapeKey) && isFullscreen))
    {
        toggleFullscreen();
        return true;
    }

    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    const bool standalone = p.wrapperType == juce::AudioProcessor::wrapperType_Standalone;

    if (pianoRoll.getSpaceBarToHost() && ! standalone)
    {
        // Reported handled only when a host window took the key; otherwise the host sees it
        // through the ordinary key path.
        auto* peer = getPeer();
        return peer != nullptr && HostWindowKeys::postSpaceBarToHostWindow ((std::uintptr_t) peer->getNativeHandle());
    }

    if (! p.outputEnabled.load (std::memory_order_acquire))
        pianoRoll.toastOutputDisabled();
    else if (p.hostPlaying.load (std::memory_order_acquire) && pianoRoll.getPlaybackMode() != GlimmerodeAudioProcessor::kPlaybackModeTrigger)
        pianoRoll.toastPauseHost();
    else
        pianoRoll.togglePlayback();

    return true;
}

void GlimmerodeAudioProcessorEditor::toggleFullscreen()
{
    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone || fullscreenReentry)
        return;

    const juce::ScopedValueSetter<bool> guard (fullscreenReentry, true);
    auto* window = getTopLevelComponent();

    if (window == nullptr || window == this)
        return;

    isFullscreen = ! isFullscreen;
    juce::Desktop::getInstance().setKioskModeComponent (isFullscreen ? window : nullptr, false);
    resized();
    repaint();
}
