// Note accuracy of voice to notes. Without arguments: generated singing (re-articulated notes at
// 90-700 Hz, vibrato, scoops, breath noise) runs through the real recorder (host-fed, with its
// analysis thread and tracker) and the voice engine in each note entry mode, and its take frames
// through the take note placement; each is scored against the sung notes. A note is found when a
// detected note has its number and starts within 50 ms of it; the rest of the detected notes are
// extra. With a folder of WAV files as the argument it prints, for every file, the notes that the
// live chain (Smooth) and the take placement find, as CSV lines "file,mode,onset_s,offset_s,midi_note".
#include "RollBenchSupport.h"

#include "../tests/voice/TestSignals.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

namespace
{
constexpr int kHop = 128;
constexpr int kBlock = 256;
constexpr double kTempo = 120.0;
constexpr double kOnsetTolerance = 0.05;   // s
constexpr int kModeInstant = 0, kModeSmooth = 1, kModeMelody = 2, kModeStaccato = 3;
const char* const kModeNames[] = { "Instant", "Smooth", "Melody", "Staccato" };

struct Detected
{
    double onset = 0.0, offset = -1.0;   // s; onset as the engine logs it
    int note = -1;
    double sent = 0.0;                    // s, when the note-on left the engine
};

struct ChainResult
{
    std::vector<Detected> live;
    std::vector<VoiceFrameIn> takeFrames;   // beats at kTempo from the take's first sample
};

/** The audio through a host-fed recorder and the engine, paced so that its FIFO never overflows. */
ChainResult runLiveChain (const std::vector<float>& audio, double rate, int mode)
{
    ChainResult result;
    result.takeFrames.reserve (audio.size() / kHop + 16);
    InputRecorder recorder;
    recorder.hopSamples.store (kHop);
    recorder.startHostFed (rate);

    VoiceEngine engine;
    engine.noteEntryMode.store (mode);
    std::vector<Detected> pending;
    engine.prepare (rate, kHop, 48.0, [&] (const juce::MidiMessage& m)
    {
        const double now = (double) engine.timeBase.load() / rate;
        if (m.isNoteOn())
            result.live.push_back ({ now, -1.0, m.getNoteNumber(), now });
        else if (m.isNoteOff())
            for (auto it = result.live.rbegin(); it != result.live.rend(); ++it)
                if (it->note == m.getNoteNumber() && it->offset < 0.0)
                {
                    it->offset = now;
                    break;
                }
    });

    const int levelWindow = recorder.tracker.levelWindow.load();
    const double beatsPerSample = kTempo / 60.0 / rate;
    size_t onsetsTaken = 0;
    recorder.setFrameCallback ([&] (const PitchTracker::Frame& frame)
    {
        engine.timeBase.exchange (recorder.lastFrameCaptureEnd.load());
        const int eventsBefore = engine.noteEventCount.load();
        engine.processFrame (frame);
        // The engine's log dates each note-on back to where the note began.
        for (int e = eventsBefore; e < engine.noteEventCount.load(); ++e)
        {
            const auto& event = engine.noteEvents[(size_t) (e % VoiceEngine::kNoteEventCapacity)];
            if (event.kind != 0 && onsetsTaken < result.live.size())
                result.live[onsetsTaken++].onset = (double) event.time / rate;
        }
        const auto centre = frame.samplePos + PitchTracker::kWindow - levelWindow / 2;
        result.takeFrames.push_back (VoiceFrameIn::fromFrame (frame, (double) centre * beatsPerSample));
    });

    std::vector<float> padded (audio);
    padded.insert (padded.end(), (size_t) rate, 0.0f);   // a second of silence ends the last note
    std::int64_t pushed = 0;
    for (size_t start = 0; start + kBlock <= padded.size(); start += kBlock)
    {
        const float* channels[] = { padded.data() + start };
        recorder.pushHostInput (channels, 1, kBlock);
        pushed += kBlock;
        if (pushed % 16384 == 0 || start + 2 * kBlock > padded.size())
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (recorder.lastFrameEnd.load() < pushed - PitchTracker::kWindow - kHop
                   && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);
        }
    }
    recorder.setFrameCallback ({});
    recorder.stop();
    return result;
}

/** The take's frames placed as notes by the roll, as a take print does. */
std::vector<Detected> printTake (const std::vector<VoiceFrameIn>& frames)
{
    NoteSequence sequence;
    PianoRollEditor roll (sequence);
    std::atomic<double> tempo { kTempo };
    roll.tempoSource = &tempo;
    roll.placeVoiceTakeNotes (frames, 0.126f, 0.05f, 0.0f, 10.0f, false, 0, 15.0f, 0x0FFF, 0, {}, {}, {}, -34.0f, -8.0f);
    std::vector<Detected> notes;
    for (const auto& n : sequence.getNotes())
        notes.push_back ({ n.startBeat * 60.0 / kTempo, (n.startBeat + n.lengthBeats) * 60.0 / kTempo, n.noteNumber, 0.0 });
    std::sort (notes.begin(), notes.end(), [] (const Detected& a, const Detected& b) { return a.onset < b.onset; });
    return notes;
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
    return v[v.size() / 2];
}

void score (const char* name, const std::vector<testsignals::SungNote>& sung, const std::vector<Detected>& detected, bool live)
{
    std::vector<bool> used (detected.size(), false);
    std::vector<double> onsetErrors, latencies;
    int found = 0;
    for (const auto& truth : sung)
    {
        int best = -1;
        for (size_t d = 0; d < detected.size(); ++d)
            if (! used[d] && detected[d].note == truth.midi && std::abs (detected[d].onset - truth.start) <= kOnsetTolerance
                && (best < 0 || std::abs (detected[d].onset - truth.start) < std::abs (detected[(size_t) best].onset - truth.start)))
                best = (int) d;
        if (best < 0)
            continue;
        used[(size_t) best] = true;
        ++found;
        onsetErrors.push_back (std::abs (detected[(size_t) best].onset - truth.start) * 1000.0);
        latencies.push_back ((detected[(size_t) best].sent - truth.start) * 1000.0);
    }
    const int extra = (int) detected.size() - found;
    std::printf ("%-12s found %5.1f %%  extra %5.1f %%  median onset error %5.1f ms", name, 100.0 * found / (double) sung.size(),
                 100.0 * extra / (double) sung.size(), median (onsetErrors));
    if (live)
        std::printf ("  median note-on latency %5.1f ms", median (latencies));
    std::printf ("  (%d sung, %d detected)\n", (int) sung.size(), (int) detected.size());
}

void scoreGeneratedSinging()
{
    constexpr double kRate = 48000.0;
    constexpr int kNotes = 200;
    const auto sung = testsignals::singingSet (kNotes);
    const double seconds = sung.back().start + sung.back().length + 0.5;
    const auto audio = testsignals::renderSinging (sung, kRate, seconds);
    std::printf ("Generated singing: %d notes, %.1f s at %.0f Hz, notes %d..%d\n", kNotes, seconds, kRate,
                 std::min_element (sung.begin(), sung.end(), [] (auto& a, auto& b) { return a.midi < b.midi; })->midi,
                 std::max_element (sung.begin(), sung.end(), [] (auto& a, auto& b) { return a.midi < b.midi; })->midi);

    std::vector<VoiceFrameIn> takeFrames;
    for (int mode : { kModeInstant, kModeSmooth, kModeMelody, kModeStaccato })
    {
        auto chain = runLiveChain (audio, kRate, mode);
        score (kModeNames[mode], sung, chain.live, true);
        if (mode == kModeSmooth)
            takeFrames = std::move (chain.takeFrames);
    }
    score ("Take print", sung, printTake (takeFrames), false);
}

void writeCsvForFolder (const juce::File& folder)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::cout << "file,mode,onset_s,offset_s,midi_note\n";
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.WAV"))
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
        {
            std::cerr << "skipped (not readable): " << file.getFullPathName() << "\n";
            continue;
        }
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        std::vector<float> mono ((size_t) buffer.getNumSamples(), 0.0f);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                mono[(size_t) i] += buffer.getSample (c, i) / (float) buffer.getNumChannels();

        auto chain = runLiveChain (mono, reader->sampleRate, kModeSmooth);
        const auto name = file.getFileName();
        for (const auto& n : chain.live)
            std::printf ("%s,Smooth,%.4f,%.4f,%d\n", name.toRawUTF8(), n.onset, n.offset, n.note);
        for (const auto& n : printTake (chain.takeFrames))
            std::printf ("%s,Take,%.4f,%.4f,%d\n", name.toRawUTF8(), n.onset, n.offset, n.note);
    }
}
} // namespace

int main (int argc, char** argv)
{
    RollBenchSupport::initialiseJuceOnce();
    if (argc > 1)
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        if (! folder.isDirectory())
        {
            std::cerr << "Not a folder: " << argv[1] << "\n";
            return 1;
        }
        writeCsvForFolder (folder);
        return 0;
    }
    scoreGeneratedSinging();
    return 0;
}
