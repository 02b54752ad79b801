// Editor window: the tick's playhead stage. It places the playhead (host or own transport, loops,
// a guard against small backward jitter), repaints only the strips the playhead crossed while the
// transport moves, drives the timer's rate, hands a Space press in a hosted synth's window to the
// roll, and keeps the sound button's light.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/StandaloneWrapper.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
constexpr double kMinTempo = 20.0, kMaxTempo = 400.0;
constexpr double kMinJitterBeats = 0.02;
constexpr double kJitterSeconds = 0.05;
constexpr double kLoopEndClearance = 0.001;
constexpr int kBaseStripMargin = 8;
constexpr float kStripMarginPerThickness = 4.0f;
constexpr int kOffscreenLimit = 10000;
constexpr double kMinSlotLength = 1.0e-6;
constexpr int kTimerToleranceMs = 5;
constexpr int kSlowRateHz = 30, kFastRateHz = 60;
constexpr float kAudibleOn = 0.004f;
constexpr float kAudibleHold = 0.0008f;
constexpr juce::uint32 kMidiInputWatchMs = 1000;

/** Where a POLY trigger slot plays: its cue's start plus the time since it fired, looping at its
    length back to its loop-back point. */
double triggerSlotPosition (double elapsed, double cueStart, double length, double loopBack)
{
    // A length of practically zero counts as no loop, which also keeps zero out of the fmod
    // divisors below.
    if (length <= kMinSlotLength || elapsed < length)
        return cueStart + elapsed;

    // A loop-back point at or past the end leaves nothing to repeat, so the whole slot loops:
    // length 4, loopBack 4 and elapsed 5 give cueStart + 1.
    if (length - loopBack <= kMinSlotLength)
        return cueStart + std::fmod (elapsed - length, length);

    return cueStart + loopBack + std::fmod (elapsed - length, length - loopBack);
}
} // namespace

// Copies the processor's atomics into one plain value, so the moving flag and the position stay
// the same throughout playheadStage. The position is still raw here; shift and wrap come later.
GlimmerodeAudioProcessorEditor::PlayheadSample GlimmerodeAudioProcessorEditor::samplePlayhead() const
{
    auto& p = processorRef;
    PlayheadSample s;
    s.triggerMode = p.playbackMode.load (std::memory_order_acquire) == GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    s.hostPlaying = p.hostPlaying.load (std::memory_order_acquire);
    const bool own = p.internalPlaying.load (std::memory_order_acquire);

    if (s.triggerMode)
    {
        bool anySlot = false;
        for (const auto& slot : p.triggerPlayer.triggerSlotStates)
            anySlot = anySlot || slot.active.load (std::memory_order_acquire);
        s.moving = anySlot || own;
    }
    else
    {
        s.moving = s.hostPlaying || own;
    }

    // In trigger mode the internal position counts even while the host plays.
    s.position = s.hostPlaying && ! s.triggerMode ? p.hostPpq.load (std::memory_order_acquire)
                                                 : p.internalPosition.load (std::memory_order_acquire);
    return s;
}

void GlimmerodeAudioProcessorEditor::playheadStage (PlayheadSample sample)
{
    auto& p = processorRef;
    double position = sample.position;

    if (! sample.triggerMode)
    {
        // Only the host's position is shifted, to count from the loop's start bar. Bars are
        // numbered from 1: with start bar 5 and four-beat bars, 16 beats come off, so host beat 16
        // becomes 0.
        if (sample.hostPlaying)
            position -= (p.loopStartBar.load (std::memory_order_acquire) - 1.0) * p.getBarLengthBeats();

        const double loopEnd = p.effectiveLoopEnd.load (std::memory_order_acquire);
        // Keeps the wrap start just short of the loop end, so the wrapped stretch never shrinks to
        // nothing when the loop has a length. The inner jmax keeps the upper limit from falling
        // below the lower one when the loop end is 0.
        const double wrapStart = juce::jlimit (0.0, juce::jmax (0.0, loopEnd - kLoopEndClearance),
                                               p.loopWrapStart.load (std::memory_order_acquire));
        position = GlimmerodeAudioProcessor::wrapIntoLoop (position, pianoRoll->playbackState.loopRegion, loopEnd, wrapStart,
                                                           p.loopCount.load (std::memory_order_acquire), true);
    }

    if (sample.moving)
    {
        const double tempo = juce::jlimit (kMinTempo, kMaxTempo, p.getOwnPlayHead().tempo.load (std::memory_order_acquire));
        // The allowance grows with tempo: 0.1 beats at 120 BPM, with the 0.02 floor taking over
        // below 24 BPM.
        const double jitter = juce::jmax (kMinJitterBeats, tempo / 60.0 * kJitterSeconds);
        // A small step back holds the last position: 7.95 after 8.0 stays at 8.0 at 120 BPM. A
        // larger one, such as a loop wrap or a locate, passes through. The first moving tick has
        // no earlier position to compare with, hence wasMoving.
        if (watch.wasMoving && position < watch.playhead && watch.playhead - position < jitter)
            position = watch.playhead;
        watch.playhead = position;
    }
    else if (watch.wasMoving)
    {
        // Runs once, on the tick where movement ends; later idle ticks leave the playhead at 0.
        watch.playhead = 0.0;
        if (pianoRoll->playbackState.followMode != 0)
            pianoRoll->repaint();
    }
    watch.wasMoving = sample.moving;

    pianoRoll->playheadBeat.store (watch.playhead, std::memory_order_release);
    pianoRoll->isPlaying.store (sample.moving, std::memory_order_release);
    if (playButton.playing != sample.moving)
    {
        playButton.playing = sample.moving;
        playButton.repaint();
    }

    spaceHandOff();

    const bool soundOn = ! p.outputMuted.load (std::memory_order_acquire);
    const float level = p.outputMeters.outputPeak.load (std::memory_order_acquire);
    // Two thresholds stop the light from flickering: a level of 0.002 keeps a lit button lit but
    // doesn't light a dark one.
    const bool audible = soundButton.audible ? level > kAudibleHold : level > kAudibleOn;
    if (soundButton.soundOn != soundOn || soundButton.audible != audible)
    {
        soundButton.soundOn = soundOn;
        soundButton.audible = audible;
        soundButton.repaint();
    }

    repaintPlayhead (sample.moving, watch.playhead);

    const bool fast = sample.moving && activeTab == Tab::pianoRoll;
    const int wanted = fast ? kFastTimerIntervalMs : kTimerIntervalMs;
    // Setting the timer restarts its countdown, so small differences are ignored. startTimerHz
    // works in whole milliseconds (60 Hz becomes 16), and an exact comparison could restart it on
    // every tick.
    if (std::abs (getTimerInterval() - wanted) > kTimerToleranceMs)
        startTimerHz (fast ? kFastRateHz : kSlowRateHz);

    const int edits = p.getExternalEditCount();
    if (edits != watch.externalEdits)
    {
        watch.externalEdits = edits;
        pianoRoll->repaint();
    }

    standaloneMidiInputWatch();
}

void GlimmerodeAudioProcessorEditor::repaintPlayhead (bool moving, double playhead)
{
    auto& roll = *pianoRoll;

    if (! moving)
    {
        // A playheadX of -1 means no playhead is on record. Resetting it here makes the full
        // repaint after a stop happen once, not on every idle tick.
        if (watch.playheadX >= 0 || ! watch.overviewMarker.isEmpty())
        {
            watch.playheadX = -1;
            watch.overviewMarker = {};
            roll.repaint();
        }
        return;
    }

    if (activeTab != Tab::pianoRoll)
        return;

    const std::array<float, 4> view { roll.getScrollBeat(), roll.getScrollKey(), roll.getHorizontalZoom(), roll.getVerticalZoom() };
    const bool viewMoved = view != watch.rollView;
    watch.rollView = view;

    // Strips are only valid against an unchanged view, so a scroll or zoom repaints everything. It
    // also leaves playheadX at -1, which brings one more full repaint on the next tick before
    // strips take over.
    if (viewMoved || watch.playheadX < 0)
    {
        roll.repaint();
        watch.playheadX = viewMoved ? -1 : (int) roll.beatToX (playhead);
        watch.playheadPainted = playhead;
        watch.overviewMarker = {};
        return;
    }

    // The roll says what follows the play head: the strips it left and entered, the keys it lights,
    // the overview's marks (or all of it while following, revealing or recording).
    if (playhead != watch.playheadPainted)
        for (const auto& r : RollPaintCommands { roll }.getPlayheadMoveArea (watch.playheadPainted, playhead))
            roll.repaint (r);
    watch.playheadX = (int) roll.beatToX (playhead);
    watch.playheadPainted = playhead;

    const bool polyTriggers = processorRef.playbackMode.load (std::memory_order_acquire) == GlimmerodeAudioProcessor::kPlaybackModeTrigger
                           && processorRef.triggerPolyMode.load (std::memory_order_acquire) == 1;
    if (! polyTriggers)
        return;

    // Half the strip's width, growing with the line: a thickness of 2 gives 16, a strip 32 pixels
    // wide.
    const int margin = kBaseStripMargin + (int) (kStripMarginPerThickness * roll.getLookSettings().playheadThickness);
    const int height = roll.getHeight();
    auto& slots = processorRef.triggerPlayer.triggerSlotStates;
    for (size_t i = 0; i < watch.triggerX.size() && i < slots.size(); ++i)
    {
        auto& lastX = watch.triggerX[i];
        // This acquire load must stay ahead of the relaxed loads of the slot's other fields, which
        // have no ordering of their own.
        const bool active = slots[i].active.load (std::memory_order_acquire);

        if (! active)
        {
            // A slot that has just ended gets its last strip repainted once, to wipe its line.
            if (watch.triggerWasActive[i])
                roll.repaint (lastX - margin, 0, 2 * margin, height);
            watch.triggerWasActive[i] = false;
            continue;
        }

        const double elapsed = playhead - slots[i].start.load (std::memory_order_relaxed);
        // The slot starts later than the playhead shown, so it has no place to draw yet; its
        // remembered state is left alone.
        if (elapsed < 0.0)
            continue;

        const double slotBeat = triggerSlotPosition (elapsed, slots[i].cueStart.load (std::memory_order_relaxed),
                                                     slots[i].length.load (std::memory_order_relaxed),
                                                     slots[i].loopBackOffset.load (std::memory_order_relaxed));
        // Bounds the strip arithmetic for far-off beats; 10000 pixels past either edge is well out
        // of sight.
        const int slotX = juce::jlimit (-kOffscreenLimit, roll.getWidth() + kOffscreenLimit, (int) roll.beatToX (slotBeat));
        roll.repaint (slotX - margin, 0, 2 * margin, height);
        // After a pause lastX belongs to an earlier firing whose strip was already wiped, so it
        // counts only if the slot was active last time.
        if (watch.triggerWasActive[i] && lastX != slotX)
            roll.repaint (lastX - margin, 0, 2 * margin, height);

        lastX = slotX;
        watch.triggerWasActive[i] = true;
    }
}

// Polls the key's state, because a press in the plug-in's own window doesn't arrive here as a key
// event. Acts on the change from up to down, so holding Space toggles once.
void GlimmerodeAudioProcessorEditor::spaceHandOff()
{
    if (! UserSettings::instance().getSynthSpaceLock() || ! processorRef.getSynthHost().isPluginLoaded())
    {
        watch.spaceWasDown = false;
        return;
    }

    const bool down = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey);
    const bool pressed = down && ! watch.spaceWasDown;
    // Stored before the focus checks below, so a press made elsewhere and still held can't count
    // as new once the focus changes.
    watch.spaceWasDown = down;

    if (! pressed)
        return;

    // Only a press that went to a hosted plug-in's window: this process in front, none of our own
    // components holding the keyboard focus.
    if (! juce::Process::isForegroundProcess() || juce::Component::getCurrentlyFocusedComponent() != nullptr)
        return;

    if (pianoRoll->onTogglePlayback)
    {
        // An active loop region starts playback at its first beat; otherwise the playhead marker
        // decides.
        const auto& region = pianoRoll->playbackState.loopRegion;
        pianoRoll->onTogglePlayback (region.isActive() ? region.startBeat : pianoRoll->playbackState.playheadMarkerBeat);
    }
}

void GlimmerodeAudioProcessorEditor::standaloneMidiInputWatch()
{
    if (! pianoRoll->midiInputPanelOpen)
        return;

    const auto now = millisecondCounter();
    // Zero means no check has run yet, so the first one goes ahead at once; after that they are at
    // least a second apart.
    if (watch.lastMidiInputWatchMs != 0 && now - watch.lastMidiInputWatchMs < kMidiInputWatchMs)
        return;
    watch.lastMidiInputWatchMs = now;

    auto* holder = findStandalonePluginHolder();
    // There is no holder unless the standalone wrapper is running, and then there are no devices
    // to list.
    if (holder == nullptr)
        return;

    juce::StringArray enabled;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        if (holder->deviceManager.isMidiInputDeviceEnabled (device.identifier))
            enabled.add (device.name);

    // The list is handed over even when empty, so switching off the last input is passed on too.
    processorRef.rememberMidiInputIds (enabled);
    pianoRoll->repaint();
}
