// What the editor's tick remembers from one tick to the next: counters, last-seen values and
// cooldowns. Each editor keeps its own, so that two instances in one host never compare one
// processor's counters with the other's; only the toast cool-downs are shared. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

/** The polyphony and stuck-note toasts' counters. Unlike the rest of the tick's memory they are
    one set for the whole process: every open editor's tick counts them down, so two windows show
    one warning per cool-down between them, not one each. Message thread only. */
struct ToastCooldowns
{
    int polyphonyCooldown = 0;           // ticks
    int stuckCounter = 0, stuckCooldown = 0;

    static ToastCooldowns& shared() noexcept
    {
        static ToastCooldowns cooldowns;
        return cooldowns;
    }
};

struct EditorTickWatch
{
    static constexpr int kNumTriggerSlots = 8;

    // Feedback watch.
    int tickCounter = 0;                 // 0..29
    int feedbackHoldOff = 0;             // in feedback checks

    // The hosted synth's editor.
    bool firstTick = true;
    bool synthLoaded = false;
    std::uint64_t synthLoadGeneration = 0;

    // Once-only and once-a-second work.
    bool standaloneTitleBarSet = false;
    bool firstRunMidiInputsDone = false;
    bool logWasOpen = false;
    juce::uint32 lastSecondMs = 0;       // 0 never
    juce::uint32 lastMidiInputWatchMs = 0;

    // Voice take watch.
    double voicePosition = 0.0;
    juce::uint32 voiceMovedMs = 0;       // 0 not yet known

    // Change detectors.
    bool hostPlaying = false, ownPlaying = false;
    std::int32_t mpeConfigCount = 0;
    std::array<std::uint64_t, 2> inputNoteMasks {};
    std::uint32_t inputChannelMask = 0;
    double inputPitchSum = 0.0;
    int themeIndex = -1;
    bool transportMoving = false;
    bool quickStartCardOpen = false;
    std::array<int, 4> mixerBoundsWithCard {};   // where the mixer was when the open card last looked
    bool rollBackdropShown = false;
    bool mixerUnderBackdrop = false;             // the mixer waits under the roll, which paints it dimmed
    int externalEdits = 0;
    std::array<std::uint64_t, 2> synthKeyMasks {};
    int chordCountdown = 0;
    juce::String chordReadout;

    // Playhead display.
    double playhead = 0.0;
    bool wasMoving = false;
    bool playing = false;
    int playheadX = -1;                  // -1 none painted
    double playheadPainted = 0.0;        // the beat of the play head last painted
    std::array<float, 4> rollView {};    // scroll beat, scroll key, zooms
    juce::Rectangle<int> overviewMarker;
    std::array<int, kNumTriggerSlots> triggerX {};
    std::array<bool, kNumTriggerSlots> triggerWasActive {};
    bool spaceWasDown = false;
    bool soundLight = false;

    // Record pipeline.
    bool runawayWindowStarted = false;
    juce::uint32 runawayWindowStartMs = 0;
    int runawayEmittedAtStart = 0;
    int recordingStarts = 0;
    std::array<int, 5> traceCounters {};  // note-ons, note-offs, opened, closed, scans
    std::int64_t targetLaneVersion = -1;
    std::map<int, bool> targetLaneArmed;
    std::int64_t laneMapVersion = -1;
    std::map<std::pair<int, int>, int> laneByController;   // {controller, channel} -> lane id
};
