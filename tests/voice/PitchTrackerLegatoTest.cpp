// A held F4 sung after silence, legato out of other notes and after short gaps, through the live
// chain as a host feeds it (the recorder in host blocks with its analysis thread, the tracker, the
// median of three, the voice engine, all set up by the accuracy bench's voice preset). The voice's
// second and third partials are stronger than its fundamental, so it correlates as well at twice
// its period as at its period: a tracker that keeps following a lag it took at the note's first
// frames stays an octave low for the whole note.
#include "LegatoVoice.h"
#include "voice/VoiceEngine.h"
#include "voice/profiles/VoicePresetEngine.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 256, kHop = 128;
constexpr double kTempo = 120.0;
constexpr double kF4Hz = 349.23;
constexpr double kHeldSeconds = 3.0;
constexpr double kLeadInSeconds = 0.3, kBeforeSeconds = 0.8;
constexpr double kEdgeMargin = 0.05;   // s after F4's onset and before its end that are not scored
constexpr int kF4Note = 65;
// The engine glides into a note it entered from a wrong first frame: from this far into F4 it
// must hold F4 itself.
constexpr double kEngineSettleSeconds = 0.5;

double noteHz (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }

struct ChainFrame
{
    double centre = 0.0;   // s, middle of the analysed window
    float pitch = 0.0f;
    int heldNote = -1;     // the note the engine holds once it has taken the frame
};

/** The bench's preset into the recorder and the engine. */
void applyBenchPreset (InputRecorder& recorder, VoiceEngine& engine)
{
    const auto file = juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("bench/voice_bench_preset.gvp");
    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr) << file.getFullPathName();
    const auto* engineElement = root->getChildByName ("Engine");
    const auto* recorderElement = root->getChildByName ("Recorder");
    ASSERT_NE (engineElement, nullptr);
    ASSERT_NE (recorderElement, nullptr);
    VoicePresetEditorPart part;
    readEngineElement (*engineElement, engine, recorder, part);
    readRecorderElement (*recorderElement, recorder);
}

std::vector<ChainFrame> runLiveChain (const std::vector<float>& audio)
{
    InputRecorder recorder;
    VoiceEngine engine;
    applyBenchPreset (recorder, engine);
    recorder.hopSamples.store (kHop);

    std::vector<ChainFrame> frames;
    frames.reserve (audio.size() / kHop + 16);
    int held = -1;
    engine.prepare (kRate, kHop, 48.0, [&held] (const juce::MidiMessage& m)
    {
        if (m.isNoteOn())
            held = m.getNoteNumber();
        else if (m.isNoteOff() && m.getNoteNumber() == held)
            held = -1;
    });
    recorder.setFrameCallback ([&] (const PitchTracker::Frame& frame)
    {
        engine.timeBase.exchange (recorder.lastFrameCaptureEnd.load());
        engine.processFrame (frame);
        frames.push_back ({ (double) (frame.samplePos + PitchTracker::kWindow / 2) / kRate, frame.pitch, held });
    });
    EXPECT_TRUE (recorder.startHostFed (kRate));

    std::vector<float> padded (audio);
    padded.insert (padded.end(), (size_t) (0.5 * kRate), 0.0f);
    feedHostBlocks (recorder, padded, kBlock, kHop, kTempo / 60.0 / kRate);
    recorder.setFrameCallback ({});
    recorder.stop();
    return frames;
}

/** What comes before F4: a note (0 = nothing) and the gap between its release and F4's attack;
    a negative gap lays the release over the attack. */
struct Before
{
    const char* name;
    int note;
    double gap;
};
} // namespace

TEST (PitchTrackerLegato, aHeldF4IsFollowedAtItsOwnPitchWhateverWasSungBeforeIt)
{
    constexpr double kLegato = -kVoiceEdgeSeconds;
    const Before rows[] = {
        { "silence", 0, 0.0 },
        { "C4 legato", 60, kLegato },
        { "A3 legato", 57, kLegato },
        { "G3 legato", 55, kLegato },
        { "F#3 legato", 54, kLegato },
        { "F3 legato", 53, kLegato },
        { "E3 legato", 52, kLegato },
        { "F3, 20 ms gap", 53, 0.02 },
        { "F3, 40 ms gap", 53, 0.04 },
    };
    for (const auto& row : rows)
    {
        std::vector<VoiceNote> notes;
        double f4Start = kLeadInSeconds;
        if (row.note > 0)
        {
            notes.push_back ({ noteHz (row.note), kLeadInSeconds, kBeforeSeconds });
            f4Start = kLeadInSeconds + kBeforeSeconds + kVoiceEdgeSeconds + row.gap;
        }
        const VoiceNote f4 { kF4Hz, f4Start, kHeldSeconds };
        notes.push_back (f4);
        const auto frames = runLiveChain (renderVoice (notes, kRate, f4Start + kHeldSeconds + 0.3));

        int scored = 0, within = 0, octaveLow = 0, engineScored = 0, heldF4 = 0;
        for (const auto& f : frames)
        {
            if (f.centre < f4Start + kEdgeMargin || f.centre > f4Start + kHeldSeconds - kEdgeMargin)
                continue;
            ++scored;
            const double cents = f.pitch > 0.0f ? centsBetween (f.pitch, hzToMidi (voicePitchHz (f4, f.centre - f4Start))) : 1e9;
            within += std::abs (cents) <= 50.0 ? 1 : 0;
            octaveLow += std::abs (cents + 1200.0) <= 100.0 ? 1 : 0;
            if (f.centre >= f4Start + kEngineSettleSeconds)
            {
                ++engineScored;
                heldF4 += f.heldNote == kF4Note ? 1 : 0;
            }
        }
        ASSERT_GT (scored, 900) << row.name;
        EXPECT_GE (within, scored * 99 / 100) << row.name << ": " << within << " of " << scored
                                              << " frames within 50 cents of F4, " << octaveLow << " an octave low";
        EXPECT_EQ (heldF4, engineScored) << row.name << ": the engine held F4 on " << heldF4 << " of the " << engineScored
                                         << " frames from 0.5 s after its onset to its end";
    }
}

// The same legato entries analysed as an audio file is (the decimated search at a quarter of the
// rate, every frame kept, no median): F4 is found at its own pitch there too.
TEST (PitchTrackerLegato, aHeldF4IsFollowedAtItsOwnPitchByTheDecimatedFileAnalysis)
{
    constexpr int kDecimation = 4, kFileHop = 256;
    for (const int before : { 60, 53, 52 })
    {
        const double f4Start = kLeadInSeconds + kBeforeSeconds;   // the release over the attack
        const VoiceNote f4 { kF4Hz, f4Start, kHeldSeconds };
        const auto audio = renderVoice ({ { noteHz (before), kLeadInSeconds, kBeforeSeconds }, f4 }, kRate, f4Start + kHeldSeconds + 0.3);
        PitchTracker tracker;
        tracker.prepare (kRate, kFileHop);
        tracker.decimation = kDecimation;
        std::vector<PitchTracker::Frame> frames;
        tracker.pushSamples (audio.data(), (int) audio.size(), frames);

        int scored = 0, within = 0;
        for (const auto& f : frames)
        {
            // A decimated window spans four times as many input samples.
            const double centre = (double) (f.samplePos + PitchTracker::kWindow) / kRate - 0.5 * kDecimation * PitchTracker::kWindow / kRate;
            if (centre < f4Start + kEdgeMargin + 0.05 || centre > f4Start + kHeldSeconds - kEdgeMargin - 0.05)
                continue;
            ++scored;
            if (f.pitch > 0.0f && std::abs (centsBetween (f.pitch, hzToMidi (voicePitchHz (f4, centre - f4Start)))) <= 50.0)
                ++within;
        }
        ASSERT_GT (scored, 400) << before;
        EXPECT_GE (within, scored * 99 / 100) << "after note " << before << ": " << within << " of " << scored << " frames within 50 cents";
    }
}
