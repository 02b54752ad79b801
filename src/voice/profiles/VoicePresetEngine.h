// The "Engine" and "Recorder" elements of a voice preset: every tracking, tuning and route setting
// of the voice engine and the recorder's input conditioning, plus the three editor values that
// travel in "Engine" (print spacing and the route slots). Message thread; each setting is one
// atomic store, so a load changes them one by one while voice input may be running.
#pragma once

#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <array>

/** The editor's values that a preset's "Engine" element carries. */
struct VoicePresetEditorPart
{
    static constexpr int kNumRoutes = VoiceEngine::numRoutes;

    int exprSpacingMs = 15;
    std::array<int, kNumRoutes> routeSpacingMs {};
    /** The slot list text; after a read, what the preset holds (empty when it holds none). */
    juce::String routeSlots;
};

void writeEngineElement (juce::XmlElement& element, const VoiceEngine& engine, const InputRecorder& recorder,
                         const VoicePresetEditorPart& editorPart);

/** Applies the element's attributes; what it lacks keeps its value, except the settings that are
    clamped also when missing (trigWait, levelWindowMs, exprSpacingMs). */
void readEngineElement (const juce::XmlElement& element, VoiceEngine& engine, InputRecorder& recorder,
                        VoicePresetEditorPart& editorPart);

void writeRecorderElement (juce::XmlElement& element, const InputRecorder& recorder);
/** The filters and the dynamics curve's switch; automatic gain is always switched off. */
void readRecorderElement (const juce::XmlElement& element, InputRecorder& recorder);
