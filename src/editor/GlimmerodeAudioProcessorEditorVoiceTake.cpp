// Editor window: voice takes. The tick's voice step (stand-alone takes started and ended with the
// transport, the engine kept quiet during playback, the tuning targets, the live pitch marker),
// starting a stand-alone take file, and printing voice routes as data: the route functions, the
// print rates and the controller lanes.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/VoiceFrameIn.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr int kLiveHop = 128;
constexpr std::int64_t kReleaseLookBack = 1024;   // a released note ends at the window's start
constexpr double kFallbackDeviceRate = 44100.0;
constexpr double kMinTempo = 20.0, kMaxTempo = 400.0;
constexpr int kMinPointsPerBeat = 4, kMaxPointsPerBeat = 512;
constexpr int kMaxLanePoints = 4000;
constexpr double kLaneSpanSlack = 1.0e-6;
constexpr float kFlatRun = 0.004f;
constexpr int kSlideController = 74, kPanController = 10;

// The roll's expression kinds a take's trace follows, and the controllers their routes send
// (-1 channel pressure).
constexpr int kPressureKind = 1, kSlideKind = 2, kPanKind = 3, kLaneKind = 4;
constexpr int kKindControllers[] = { -1, kSlideController, kPanController };

const char* const kRouteLaneNames[] = { "Voice LOUD", "Voice OPEN",  "Voice JAW",  "Voice TONGUE", "Voice NOISE", "Voice PITCH",
                                        "Voice GROWL", "Voice RESO", "Voice BEND", "Voice CLIP",   "Voice PUNCH" };

double tempoOrDefault (double tempo) noexcept
{
    return tempo > 0.0 ? tempo : VoiceEngine::kDefaultTempo;
}

/** "take_" + local time to the second + ".wav" in "Glimmerode Recordings" of the Documents folder. */
juce::File newTakeFile()
{
    // Without a Documents folder the take goes to the home folder rather than the working folder.
    auto documents = PlatformFolders::get (PlatformFolders::Kind::documents);
    if (documents == juce::File())
        documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return documents.getChildFile ("Glimmerode Recordings")
        .getChildFile ("take_" + juce::Time::getCurrentTime().formatted ("%Y%m%d_%H%M%S") + ".wav");
}
} // namespace

//==================================================================================================
void GlimmerodeAudioProcessorEditor::voiceTimerStep()
{
    auto& engine = *voiceEngine;
    auto& rec = *recorder;

    if (! isRunningAsPlugin())
    {
        const bool playing = processorRef.internalPlaying.load (std::memory_order_acquire);
        engine.mute.exchange (playing && ! previewPlayback && ! rec.isWritingTakeFile());
        // Voice mode, not the live monitor, decides: a take armed with nothing to listen to still
        // starts, and fails with its cause.
        if (voiceInputOn && voiceRecordArmed && playing && ! rec.isWritingTakeFile())
            startVoiceTake();
        else if (rec.isWritingTakeFile() && (! playing || ! voiceRecordArmed || ! voiceInputOn))
            endVoiceTakeAndResumeLiveInput();

        startVoiceInputOnceAnInputExists();

        // Each gated stretch lands in the roll as soon as it closes, not only when the take ends.
        if (rec.isWritingTakeFile())
            flushTakeSegments (false);
    }

    pollVoiceState();

    if (pianoRoll->isLiveTraceOn() != voiceTrace)
        pianoRoll->setLiveTraceOn (voiceTrace);

    const bool live = rec.isWritingTakeFile() || rec.isRecordingHostFed();
    if (isVoiceModeOn() && (live || rec.isRunning()))
    {
        pianoRoll->setVoicePitchMarkers (engine.displayOutputPitch.load (std::memory_order_relaxed),
                                     engine.displayInputPitch.load (std::memory_order_relaxed));
        if (live)
            appendLiveTraceFrame();
    }
    else
    {
        pianoRoll->setVoicePitchMarkers (-1.0f, -1.0f);
    }
}

void GlimmerodeAudioProcessorEditor::endVoiceTakeAndResumeLiveInput()
{
    finishVoiceTake();

    // The take's file took the capture over and ending it tore capture down; live input that was
    // on before the take goes on after it, heard and traced as before.
    if (voiceInputOn && previewMonitor)
        setVoiceInputEnabled (true);
}

void GlimmerodeAudioProcessorEditor::appendLiveTraceFrame()
{
    const auto& engine = *voiceEngine;
    const int kind = pianoRoll->getVoiceTakeTarget();
    float routed = -1.0f;
    if (kind == kPressureKind || kind == kSlideKind || kind == kPanKind)
    {
        routed = engine.getRouteOutputForCc (kKindControllers[kind - kPressureKind]);
    }
    else if (kind == kLaneKind)
    {
        const auto& lanes = pianoRoll->getLocalLanes();
        const auto lane = std::find_if (lanes.begin(), lanes.end(),
                                        [id = pianoRoll->expressionPanel.expressionLaneId] (const CCLane& l) { return l.id == id; });
        if (lane != lanes.end())
            routed = engine.getRouteOutputForCc (lane->cc);
    }

    const int held = engine.getHeldNote();
    pianoRoll->appendVoiceFrame (pianoRoll->playheadBeat.load (std::memory_order_relaxed), held >= 0 ? (float) held : -1.0f,
                                engine.smoothedPitch.load (std::memory_order_relaxed), routed, kind,
                                engine.getRouteOutputForCc (kKindControllers[0]), engine.getRouteOutputForCc (kKindControllers[1]),
                                engine.getRouteOutputForCc (kKindControllers[2]));
}

void GlimmerodeAudioProcessorEditor::startVoiceTake()
{
    auto* devices = findStandaloneDeviceManager();
    if (devices == nullptr)
        return;

    auto& rec = *recorder;
    rec.hopSamples.store (kLiveHop);
    // The engine changes only while no frame runs through it. The note the live voice holds ends
    // first: preparing the engine for the take forgets it, and the synth would keep it.
    rec.setFrameCallback ({});
    voiceEngine->releaseHeldNote (kReleaseLookBack);
    if (isVoiceModeOn())
    {
        auto* device = devices->getCurrentAudioDevice();
        const double rate = device != nullptr ? device->getCurrentSampleRate() : kFallbackDeviceRate;
        prepareVoiceEngine (rate > 0.0 ? rate : kFallbackDeviceRate);
        installVoiceFrameCallback();
    }

    // The take's tempo, loop and scan position are its own, never those of the take before.
    beginTakeTiming();
    if (rec.startTakeFile (*devices, newTakeFile(), &processorRef.internalPosition, isVoiceModeOn()))
    {
        if (rec.fileMode.load())
            rec.filePlaying.store (true);
        rec.droppedSamples.store (0);
        pianoRoll->beginVoiceFrames (pianoRoll->getVoiceTakeTarget());
        return;
    }

    voiceRecordArmed = false;
    refreshMicButton();
    pianoRoll->showToast ("Audio record failed: " + rec.lastError, "Enable an input in File > Audio Settings...");
    showAudioSettingsDialog ("Audio record failed: " + rec.lastError, "Enable an input in File > Audio Settings...");
}

//==================================================================================================
GlimmerodeAudioProcessorEditor::TakeRouteFunction GlimmerodeAudioProcessorEditor::makeTakeRouteFunction (int routeIndex)
{
    const bool peakRoute = routeIndex == VoiceEngine::routeClip || routeIndex == VoiceEngine::routePunch;
    auto cells = std::make_shared<std::array<float, 2>> (std::array<float, 2> { peakRoute ? 0.0f : 0.5f,
                                                                               routeIndex == VoiceEngine::routePunch ? -1.0f : 0.5f });
    auto* engine = voiceEngine;
    auto* tempo = &processorRef.getOwnPlayHead().tempo;
    return [engine, tempo, routeIndex, cells] (const VoiceFrameIn& frame)
    {
        return engine->routeValueForTakeFrame (routeIndex, frame, (*cells)[0], (*cells)[1], tempo->load (std::memory_order_acquire));
    };
}

GlimmerodeAudioProcessorEditor::TakeRouteFunction GlimmerodeAudioProcessorEditor::takeRouteFunctionForTarget (int target)
{
    for (int route = 0; route < VoiceEngine::numRoutes; ++route)
        if (voiceEngine->isRouteOn (route) && voiceEngine->getRouteTarget (route) == target)
            return makeTakeRouteFunction (route);
    return {};
}

void GlimmerodeAudioProcessorEditor::updatePrintRates (double tempo)
{
    tempo = tempo > 0.0 ? juce::jlimit (kMinTempo, kMaxTempo, tempo) : VoiceEngine::kDefaultTempo;
    const double msPerBeat = 60000.0 / tempo;
    const auto rate = [msPerBeat] (int spacing)
    { return spacing > 0 ? (int) juce::jlimit ((double) kMinPointsPerBeat, (double) kMaxPointsPerBeat, msPerBeat / spacing) : 0; };

    auto& roll = *pianoRoll;
    roll.takePrint.printPointsPerBeat = (int) juce::jlimit ((double) kMinPointsPerBeat, (double) kMaxPointsPerBeat,
                                                  msPerBeat / juce::jmax (exprSpacingMs, 1));
    roll.takePrint.pressurePointsPerBeat = rate (routeSpacingMs[0]);
    roll.takePrint.slidePointsPerBeat = rate (routeSpacingMs[1]);
    roll.takePrint.panPointsPerBeat = 0;
    for (int route = 0; route < VoiceEngine::numRoutes; ++route)
    {
        const int target = voiceEngine->getRouteTarget (route);
        if (target == kSlideController)
            roll.takePrint.slidePointsPerBeat = rate (routeSpacingMs[(size_t) route]);
        else if (target == kPanController)
            roll.takePrint.panPointsPerBeat = rate (routeSpacingMs[(size_t) route]);
        else if (target < 0)
            roll.takePrint.pressurePointsPerBeat = rate (routeSpacingMs[(size_t) route]);
    }
    roll.takePrint.pitchCurveTolerance = juce::jlimit (0.005, 0.1, exprSpacingMs * 0.002);
}

void GlimmerodeAudioProcessorEditor::printVoiceLanes (const std::vector<VoiceFrameIn>& frames)
{
    if (frames.size() < 2)
        return;
    auto& sequence = processorRef.getNoteSequence();
    const double first = frames.front().beat, last = frames.back().beat;
    const double span = juce::jmax (last - first, 0.001);
    const double tempo = tempoOrDefault (processorRef.getOwnPlayHead().tempo.load (std::memory_order_acquire));
    bool wrote = false;

    // Every lane of the take reaches the audio thread in one publication.
    sequence.beginBatch();
    for (int route = 0; route < VoiceEngine::numRoutes; ++route)
    {
        const int target = voiceEngine->getRouteTarget (route);
        if (! voiceEngine->isRouteOn (route) || target < 0 || target == kSlideController || target == kPanController)
            continue;
        auto fn = makeTakeRouteFunction (route);

        // The lane keeps its points outside the take; the take's span is printed anew.
        std::vector<PitchPoint> points;
        std::int32_t laneId = -1;
        for (const auto& lane : sequence.getCCLanes())
            if (lane.cc == target)
            {
                laneId = lane.id;
                for (const auto& p : lane.points)
                    if (p.time < first - kLaneSpanSlack || p.time > last + kLaneSpanSlack)
                        points.push_back (p);
                break;
            }
        if (laneId < 0)
            laneId = sequence.addCCLane (target, juce::String (kRouteLaneNames[route]) + " (global CC" + juce::String (target) + ")");
        if (auto* lane = sequence.editCCLane (laneId))
            lane->channel = 0;

        const int spacing = routeSpacingMs[(size_t) juce::jlimit (0, VoiceEngine::numRoutes - 1, route)];
        const double ppb = spacing >= 1 ? juce::jlimit ((double) kMinPointsPerBeat, (double) kMaxPointsPerBeat, 60000.0 / tempo / spacing)
                                        : (double) pianoRoll->takePrint.printPointsPerBeat;
        const int step = juce::jmax (1, (int) ((double) frames.size() / juce::jmax (ppb * span, 2.0)));

        // Flat runs collapse to their first point and one pending point at their end.
        std::vector<PitchPoint> printed;
        std::optional<PitchPoint> pending;
        float lastEmitted = 0.0f;
        bool emitted = false;
        for (size_t i = 0; i < frames.size(); i += (size_t) step)
        {
            const float v = juce::jlimit (0.0f, 1.0f, fn (frames[i]));
            if (emitted && std::abs (v - lastEmitted) <= kFlatRun)
            {
                pending = PitchPoint (frames[i].beat, v);
                continue;
            }
            if (pending)
                printed.push_back (*pending);
            pending.reset();
            printed.emplace_back (frames[i].beat, v);
            lastEmitted = v;
            emitted = true;
        }
        if (pending)
            printed.push_back (*pending);

        points.insert (points.end(), printed.begin(), printed.end());
        if ((int) points.size() > kMaxLanePoints)
        {
            std::vector<PitchPoint> thinned;
            thinned.reserve ((size_t) kMaxLanePoints);
            for (int i = 0; i < kMaxLanePoints; ++i)
                thinned.push_back (points[(size_t) ((std::int64_t) i * ((std::int64_t) points.size() - 1) / (kMaxLanePoints - 1))]);
            points = std::move (thinned);
        }
        points.emplace_back (last, juce::jlimit (0.0f, 1.0f, fn (frames.back())));
        std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
        sequence.reanchorCCLaneLfos (laneId, points);
        wrote = true;
    }
    sequence.endBatch();

    if (wrote)
        pianoRoll->repaint();
}
