// Note accuracy of voice to notes.
//
// Without arguments: generated singing (re-articulated notes at 90-700 Hz, vibrato, scoops, breath
// noise), then legato phrases of a voice whose second and third partials outweigh its fundamental
// (each note's release laid over the next one's attack, or a short gap between them), run through
// the real recorder (host-fed, with its analysis thread and tracker) and the voice engine in each
// note entry mode, and their take frames through the take printer; each is scored against the sung
// notes. A note is found when a detected note has its number and starts within 50 ms of it; the rest
// of the detected notes are extra. The tracker's frames inside the sung notes (50 ms in from either
// end) that lie an octave (+-100 cents) below or above the sung pitch are counted: a tracker that
// locks onto a double period shows there. This is a check as well: the program exits with 1 when a
// mode finds less than its floor of the sung notes (a mode that prints nothing fails it at once).
//
// With a folder of WAV files: voice_accuracy_bench FOLDER [--preset FILE.gvp] [--notes NOTES.csv]
// [--frames FRAMES.csv]. The engine, recorder and capture settings come from the voice preset, as a
// musician sets them (bend policy, renote, gates, ...); only the note entry mode changes between the
// live runs. For every file the live chain runs in Instant, Smooth, Melody and Staccato, and the
// take printer prints the take sung in the preset's own mode. The notes CSV ("file,mode,onset_s,
// offset_s,midi_note,note_on_latency_s", stdout by default) gives every note on one clock, the
// audio: the time in the file where the note starts and where it ends; the note-on latency is how
// much later the live chain sent the note-on (empty for printed notes). The frames CSV
// ("file,time_s,hz,confidence") holds the tracker's frames at the middle of their level window,
// the point a take places them at. The program exits with 1 when no file could be read or a mode
// gave no note over all the files.
#include "RollBenchSupport.h"

#include "../tests/voice/LegatoVoice.h"
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <vector>

namespace
{
constexpr int kHop = 128;
constexpr int kBlock = 256;
constexpr double kTempo = 120.0;
constexpr double kOnsetTolerance = 0.05;   // s
constexpr std::int64_t kMaxPresetBytes = 1 << 20;
constexpr double kMaxFileSeconds = 1800.0;
constexpr int kModeInstant = 0, kModeSmooth = 1, kModeMelody = 2, kModeStaccato = 3;
const char* const kModeNames[] = { "Instant", "Smooth", "Melody", "Staccato" };

struct Detected
{
    double onset = -1.0, offset = -1.0;   // s of audio
    int note = -1;
    double sent = -1.0;                   // s of audio, when the note-on left the engine
};

struct TrackedFrame
{
    double time = 0.0;   // s, middle of the level window
    float pitch = 0.0f, confidence = 0.0f;
};

struct ChainResult
{
    std::vector<Detected> live;
    std::vector<TrackedFrame> frames;
};

/** The editor of a processor that no host drives: its recorder, engine and take printer are the
    plug-in's own, and nothing ticks it behind the bench's back. Voice takes are armed, as the
    musician arms them before singing a take: that turns voice mode on, without which the take
    printer prints nothing. */
struct Instrument
{
    Instrument()
    {
        editor.reset (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor.createEditor()));
        processor.getOwnPlayHead().tempo = kTempo;
        editor->setVoiceRecordArmed (true);
    }

    ~Instrument()
    {
        editor->getRecorder().setFrameCallback ({});
        editor->getRecorder().stop();
    }

    GlimmerodeAudioProcessor processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor;
};

/** Note-ons and note-offs from the engine's MIDI, dated with the engine's own note log. The log
    dates a note-on back to where the note began and a release back to where the voice ended; a
    note-off that the log does not date (a renote, a split) ends where the next note begins: in the
    same frame for a legato renote, else at the next onset. */
class NoteClock
{
public:
    NoteClock (std::vector<Detected>& notesIn, double rateIn) : notes (notesIn), rate (rateIn) {}

    void onMidi (const juce::MidiMessage& m, std::int64_t now)
    {
        if (m.isNoteOn())
        {
            notes.push_back ({ -1.0, -1.0, m.getNoteNumber(), (double) now / rate });
            framesOns.push_back (notes.size() - 1);
        }
        else if (m.isNoteOff())
        {
            for (size_t i = notes.size(); i-- > 0;)
                if (notes[i].note == m.getNoteNumber() && notes[i].offset < 0.0 && ! isAwaiting (i))
                {
                    framesOffs.push_back (i);
                    break;
                }
        }
    }

    void afterFrame (const VoiceEngine& engine, int eventsBefore)
    {
        double onsetThisFrame = -1.0;
        for (int e = eventsBefore; e < engine.noteEventCount.load(); ++e)
        {
            const auto& event = engine.noteEvents[(size_t) (e % VoiceEngine::kNoteEventCapacity)];
            const double time = (double) event.time / rate;
            if (event.kind != 0)
            {
                if (framesOns.empty())
                    continue;
                const auto index = framesOns.front();
                framesOns.pop_front();
                notes[index].onset = time;
                onsetThisFrame = time;
                for (const auto waiting : awaitingNextOnset)
                    notes[waiting].offset = std::max (time, notes[waiting].onset);
                awaitingNextOnset.clear();
            }
            else if (! framesOffs.empty())
            {
                notes[framesOffs.front()].offset = std::max (time, notes[framesOffs.front()].onset);
                framesOffs.pop_front();
            }
        }
        // A legato renote ends the old note where the new one begins, in the same frame.
        for (const auto index : framesOffs)
            if (onsetThisFrame >= 0.0)
                notes[index].offset = std::max (onsetThisFrame, notes[index].onset);
            else
                awaitingNextOnset.push_back (index);
        framesOffs.clear();
        // A note-on whose log entry did not come in its frame keeps the time it was sent.
        for (const auto index : framesOns)
            notes[index].onset = notes[index].sent;
        framesOns.clear();
    }

    void finish (double endSeconds)
    {
        for (const auto index : awaitingNextOnset)
            notes[index].offset = endSeconds;
        awaitingNextOnset.clear();
        for (auto& n : notes)
            if (n.offset < 0.0)
                n.offset = endSeconds;
    }

private:
    bool isAwaiting (size_t index) const
    {
        return std::find (framesOffs.begin(), framesOffs.end(), index) != framesOffs.end()
            || std::find (awaitingNextOnset.begin(), awaitingNextOnset.end(), index) != awaitingNextOnset.end();
    }

    std::vector<Detected>& notes;
    double rate;
    std::deque<size_t> framesOns, framesOffs;
    std::vector<size_t> awaitingNextOnset;
};

/** The audio through the host-fed recorder and the engine, as the processor's block feeds them
    (a host mark after every block), paced so that the analysis FIFO never overflows. With `take`
    the recorder keeps the take's frames for the take printer. */
ChainResult runLiveChain (Instrument& instrument, const std::vector<float>& audio, double rate, int mode, bool take)
{
    auto& editor = *instrument.editor;
    auto& recorder = editor.getRecorder();
    auto& engine = editor.getVoiceEngine();
    ChainResult result;
    result.frames.reserve (audio.size() / kHop + 16);

    recorder.setFrameCallback ({});
    recorder.stop();
    recorder.hopSamples.store (kHop);
    recorder.startHostFed (rate);

    engine.noteEntryMode.store (mode);
    NoteClock clock (result.live, rate);
    engine.prepare (rate, kHop, (double) instrument.processor.getActiveBendRange(),
                    [&] (const juce::MidiMessage& m) { clock.onMidi (m, engine.timeBase.load()); });

    const int levelWindow = recorder.tracker.levelWindow.load();
    recorder.setFrameCallback ([&] (const PitchTracker::Frame& frame)
    {
        engine.timeBase.exchange (recorder.lastFrameCaptureEnd.load());
        const int eventsBefore = engine.noteEventCount.load();
        engine.processFrame (frame);
        clock.afterFrame (engine, eventsBefore);
        const auto centre = frame.samplePos + PitchTracker::kWindow - levelWindow / 2;
        result.frames.push_back ({ (double) centre / rate, frame.pitch, frame.confidence });
    });
    if (take)
        recorder.startTake (0.0);

    std::vector<float> padded (audio);
    padded.insert (padded.end(), (size_t) rate, 0.0f);   // a second of silence ends the last note
    const auto pushed = testsignals::feedHostBlocks (recorder, padded, kBlock, kHop, kTempo / 60.0 / rate);
    if (take)
        recorder.stopTake();
    recorder.setFrameCallback ({});
    clock.finish ((double) pushed / rate);
    return result;
}

/** The take the last run recorded, printed by the editor's take printer as a host-fed take ends. */
std::vector<Detected> printTake (Instrument& instrument)
{
    auto& editor = *instrument.editor;
    auto& sequence = instrument.processor.getNoteSequence();
    sequence.clearNotes();
    const bool wasRecNotes = editor.recNotes;
    editor.recNotes = true;
    editor.beginTakeTiming();
    editor.flushTakeSegments (true);
    editor.recNotes = wasRecNotes;
    editor.getRecorder().stop();

    std::vector<Detected> notes;
    for (const auto& n : sequence.getNotes())
        notes.push_back ({ n.startBeat * 60.0 / kTempo, (n.startBeat + n.lengthBeats) * 60.0 / kTempo, n.noteNumber, -1.0 });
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

/** Prints one mode's score and returns the share of the sung notes it found. */
double score (const char* name, const std::vector<testsignals::SungNote>& sung, const std::vector<Detected>& detected, bool live)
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
    return sung.empty() ? 0.0 : found / (double) sung.size();
}

/** A mode's share of found notes against its floor; false, with the reason on stderr, below it. */
bool meetsFloor (const char* name, double found, double floor)
{
    if (found >= floor)
        return true;
    std::fprintf (stderr, "%s found %.1f %% of the sung notes, below its floor of %.1f %%\n", name, 100.0 * found, 100.0 * floor);
    return false;
}

/** The least share of the generated singing's notes that each mode finds when it works: well
    below what each finds (every live mode and the take print about 96 %), far above what a mode
    that lost its notes finds. */
constexpr double kFloors[] = { 0.8, 0.8, 0.8, 0.8 };
constexpr double kTakePrintFloor = 0.8;
/** The same for the legato phrases. Staccato strikes no joined note (it finds the phrases' first
    notes and those after a gap, 40 %), so it has none. */
constexpr double kLegatoFloors[] = { 0.8, 0.7, 0.7, 0.0 };
/** The most of the frames inside the sung notes that may lie an octave off the sung pitch: a
    tracker that holds a double period across joined notes puts a fifth of the legato phrases'
    frames there. */
constexpr double kOctaveOffCeiling = 0.01;

/** Legato phrases of the strong-partial voice: five notes each, rising and falling by the steps
    that carry a held note onto its double period or off it (up to an octave and a semitone), most
    joined legato and some after a gap of 20 or 40 ms, with a breath between phrases. */
std::vector<testsignals::SungNote> legatoSet (int phrases, unsigned seed = 9)
{
    constexpr int kLowest = 50, kHighest = 74;   // D3 .. D5
    constexpr int kSteps[] = { -13, -12, -7, -5, -3, -2, 2, 3, 5, 7, 8, 10, 11, 12, 13 };
    std::mt19937 rng (seed);
    const auto uniform = [&rng] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); };
    std::vector<testsignals::SungNote> notes;
    double at = 0.4;
    int previous = 62;
    for (int p = 0; p < phrases; ++p)
    {
        for (int n = 0; n < 5; ++n)
        {
            testsignals::SungNote note;
            int step = 0;
            do
                step = kSteps[(size_t) uniform (0.0, (double) std::size (kSteps) - 0.01)];
            while (previous + step < kLowest || previous + step > kHighest);
            note.midi = n == 0 ? previous : previous + step;
            note.length = uniform (0.5, 1.4);
            if (n > 0)
            {
                const double draw = uniform (0.0, 1.0);
                at += testsignals::kVoiceEdgeSeconds + (draw < 0.7 ? -testsignals::kVoiceEdgeSeconds : draw < 0.85 ? 0.02 : 0.04);
            }
            note.start = at;
            notes.push_back (note);
            at += note.length;
            previous = note.midi;
        }
        at += uniform (0.4, 0.8);
    }
    return notes;
}

std::vector<float> renderLegato (const std::vector<testsignals::SungNote>& sung, double rate, double seconds)
{
    std::vector<testsignals::VoiceNote> notes;
    for (const auto& n : sung)
        notes.push_back ({ 440.0 * std::pow (2.0, (n.midi - 69) / 12.0), n.start, n.length });
    return testsignals::renderVoice (notes, rate, seconds);
}

/** Prints the share of the tracker's frames inside the sung notes, 50 ms in from either end, that
    lie an octave below or above the sung pitch (within 100 cents of it), and returns both together. */
template <typename PitchAt>
double printOctaveShares (const std::vector<testsignals::SungNote>& sung, const std::vector<TrackedFrame>& frames, PitchAt sungHzAt)
{
    constexpr double kMargin = 0.05, kOctaveCents = 1200.0, kOctaveTolerance = 100.0;
    int scored = 0, low = 0, high = 0;
    size_t n = 0;
    for (const auto& f : frames)
    {
        while (n < sung.size() && f.time > sung[n].start + sung[n].length - kMargin)
            ++n;
        if (n == sung.size())
            break;
        if (f.time < sung[n].start + kMargin)
            continue;
        ++scored;
        if (f.pitch <= 0.0f)
            continue;
        const double cents = 100.0 * (f.pitch - testsignals::hzToMidi (sungHzAt (sung[n], f.time - sung[n].start)));
        low += std::abs (cents + kOctaveCents) <= kOctaveTolerance ? 1 : 0;
        high += std::abs (cents - kOctaveCents) <= kOctaveTolerance ? 1 : 0;
    }
    const double lowShare = scored > 0 ? low / (double) scored : 0.0, highShare = scored > 0 ? high / (double) scored : 0.0;
    std::printf ("%-12s octave low %5.2f %%  octave high %5.2f %%  (%d frames inside the sung notes)\n", "Tracker",
                 100.0 * lowShare, 100.0 * highShare, scored);
    return lowShare + highShare;
}

/** Scores every mode and the take print on one sung set; false when any falls below its floor or
    the tracker puts more than the ceiling of its frames an octave off. */
template <typename PitchAt>
bool scoreSung (Instrument& instrument, const std::vector<testsignals::SungNote>& sung, const std::vector<float>& audio,
                double rate, const double (&floors)[4], PitchAt sungHzAt)
{
    bool passed = true;
    for (int mode : { kModeInstant, kModeSmooth, kModeMelody, kModeStaccato })
    {
        const double found = score (kModeNames[mode], sung, runLiveChain (instrument, audio, rate, mode, false).live, true);
        passed = meetsFloor (kModeNames[mode], found, floors[mode]) && passed;
    }
    const auto take = runLiveChain (instrument, audio, rate, kModeSmooth, true);
    const double printed = score ("Take print", sung, printTake (instrument), false);
    const double octaveOff = printOctaveShares (sung, take.frames, sungHzAt);
    if (octaveOff > kOctaveOffCeiling)
    {
        std::fprintf (stderr, "The tracker put %.2f %% of the frames an octave off the sung pitch, above its ceiling of %.2f %%\n",
                      100.0 * octaveOff, 100.0 * kOctaveOffCeiling);
        passed = false;
    }
    return meetsFloor ("Take print", printed, kTakePrintFloor) && passed;
}

void printSetLine (const char* name, const std::vector<testsignals::SungNote>& sung, double seconds, double rate)
{
    const auto byNote = [] (auto& a, auto& b) { return a.midi < b.midi; };
    std::printf ("%s: %d notes, %.1f s at %.0f Hz, notes %d..%d\n", name, (int) sung.size(), seconds, rate,
                 std::min_element (sung.begin(), sung.end(), byNote)->midi, std::max_element (sung.begin(), sung.end(), byNote)->midi);
}

/** Scores every mode on the generated singing and on the legato phrases; false when any falls
    below its floor. */
bool scoreGeneratedSinging()
{
    Instrument instrument;

    constexpr double kRate = 48000.0;
    const auto sung = testsignals::singingSet (200);
    const double seconds = sung.back().start + sung.back().length + 0.5;
    printSetLine ("Generated singing", sung, seconds, kRate);
    bool passed = scoreSung (instrument, sung, testsignals::renderSinging (sung, kRate, seconds), kRate, kFloors,
                             [] (const testsignals::SungNote& n, double t) { return testsignals::sungPitchHz (n, t); });

    constexpr double kLegatoRate = 44100.0;
    const auto legato = legatoSet (16);
    const double legatoSeconds = legato.back().start + legato.back().length + 0.5;
    printSetLine ("Legato phrases", legato, legatoSeconds, kLegatoRate);
    // Joined notes are struck as notes of their own (the bench preset's bend policy), not bent
    // out of the first note of a phrase, so that each sung note can be found.
    auto& engine = instrument.editor->getVoiceEngine();
    const int bendPolicy = engine.bendPolicy.load();
    engine.bendPolicy.store (1);
    const auto legatoHzAt = [] (const testsignals::SungNote& n, double t)
    {
        return testsignals::voicePitchHz ({ 440.0 * std::pow (2.0, (n.midi - 69) / 12.0), n.start, n.length }, t);
    };
    passed = scoreSung (instrument, legato, renderLegato (legato, kLegatoRate, legatoSeconds), kLegatoRate, kLegatoFloors,
                         legatoHzAt) && passed;
    engine.bendPolicy.store (bendPolicy);
    return passed;
}

/** The preset's settings into the engine, the recorder and the editor's capture flags; a file too
    large to be a preset is refused before it is parsed. */
bool applyPreset (Instrument& instrument, const juce::File& preset)
{
    if (! preset.existsAsFile())
    {
        std::cerr << "No such preset: " << preset.getFullPathName() << "\n";
        return false;
    }
    if (preset.getSize() > kMaxPresetBytes)
    {
        std::cerr << "Not a voice preset (larger than " << kMaxPresetBytes << " bytes): " << preset.getFullPathName() << "\n";
        return false;
    }
    if (! instrument.editor->loadVoicePreset (preset, true))
    {
        std::cerr << "Not a voice preset: " << preset.getFullPathName() << "\n";
        return false;
    }
    return true;
}

bool readMono (juce::AudioFormatManager& formats, const juce::File& file, std::vector<float>& mono, double& rate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0 || reader->numChannels == 0
        || (double) reader->lengthInSamples / reader->sampleRate > kMaxFileSeconds)
        return false;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    mono.assign ((size_t) buffer.getNumSamples(), 0.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            mono[(size_t) i] += buffer.getSample (c, i) / (float) buffer.getNumChannels();
    rate = reader->sampleRate;
    return true;
}

juce::String noteLine (const juce::String& file, const char* mode, const Detected& n)
{
    auto line = file + "," + mode + "," + juce::String (n.onset, 4) + "," + juce::String (n.offset, 4) + "," + juce::String (n.note) + ",";
    if (n.sent >= 0.0)
        line << juce::String (n.sent - n.onset, 4);
    return line;
}

int writeCsvForFolder (const juce::File& folder, const juce::File& preset, std::ostream& notesOut, std::ostream* framesOut)
{
    Instrument instrument;
    if (preset != juce::File() && ! applyPreset (instrument, preset))
        return 1;
    const int presetMode = juce::jlimit (kModeInstant, kModeStaccato, instrument.editor->getVoiceEngine().noteEntryMode.load());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    notesOut << "file,mode,onset_s,offset_s,midi_note,note_on_latency_s\n";
    if (framesOut != nullptr)
        *framesOut << "file,time_s,hz,confidence\n";

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.WAV");
    files.sort();
    int filesRead = 0, printedNotes = 0;
    int liveNotes[] = { 0, 0, 0, 0 };
    for (const auto& file : files)
    {
        std::vector<float> mono;
        double rate = 0.0;
        if (! readMono (formats, file, mono, rate))
        {
            std::cerr << "skipped (not readable, or longer than " << kMaxFileSeconds << " s): " << file.getFullPathName() << "\n";
            continue;
        }
        ++filesRead;
        const auto name = file.getFileName();
        std::vector<Detected> printed;
        for (int mode : { kModeInstant, kModeSmooth, kModeMelody, kModeStaccato })
        {
            const auto chain = runLiveChain (instrument, mono, rate, mode, mode == presetMode);
            liveNotes[mode] += (int) chain.live.size();
            for (const auto& n : chain.live)
                notesOut << noteLine (name, kModeNames[mode], n) << "\n";
            if (mode == presetMode)
            {
                printed = printTake (instrument);
                if (framesOut != nullptr)
                    for (const auto& f : chain.frames)
                        *framesOut << name << "," << juce::String (f.time, 4) << ","
                                   << juce::String (f.pitch > 0.0f ? 440.0 * std::pow (2.0, (f.pitch - 69.0) / 12.0) : 0.0, 2) << ","
                                   << juce::String (f.confidence, 3) << "\n";
            }
        }
        printedNotes += (int) printed.size();
        for (const auto& n : printed)
            notesOut << noteLine (name, "Take", n) << "\n";
    }
    instrument.editor->getVoiceEngine().noteEntryMode.store (presetMode);

    // A run that measured nothing is a failure, not an empty result.
    if (filesRead == 0)
    {
        std::cerr << "No readable WAV file in " << folder.getFullPathName() << "\n";
        return 1;
    }
    int result = 0;
    for (int mode : { kModeInstant, kModeSmooth, kModeMelody, kModeStaccato })
        if (liveNotes[mode] == 0)
        {
            std::cerr << kModeNames[mode] << " gave no note for " << filesRead << " file(s)\n";
            result = 1;
        }
    if (printedNotes == 0)
    {
        std::cerr << "The take printer printed no note for " << filesRead << " file(s)\n";
        result = 1;
    }
    return result;
}

juce::File argumentFile (const char* text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}
} // namespace

int main (int argc, char** argv)
{
    RollBenchSupport::initialiseJuceOnce();
    if (argc <= 1)
        return scoreGeneratedSinging() ? 0 : 1;

    const auto folder = argumentFile (argv[1]);
    if (! folder.isDirectory())
    {
        std::cerr << "Not a folder: " << argv[1] << "\n";
        return 1;
    }
    juce::File preset, notesFile, framesFile;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        if (option == "--preset")
            preset = argumentFile (argv[i + 1]);
        else if (option == "--notes")
            notesFile = argumentFile (argv[i + 1]);
        else if (option == "--frames")
            framesFile = argumentFile (argv[i + 1]);
        else
        {
            std::cerr << "Unknown option: " << argv[i] << "\nUsage: voice_accuracy_bench FOLDER [--preset FILE.gvp] "
                      << "[--notes NOTES.csv] [--frames FRAMES.csv]\n";
            return 1;
        }
    }
    if (argc % 2 != 0)
    {
        std::cerr << "Option without a value: " << argv[argc - 1] << "\n";
        return 1;
    }

    std::unique_ptr<std::ofstream> notesStream, framesStream;
    if (notesFile != juce::File())
        notesStream = std::make_unique<std::ofstream> (notesFile.getFullPathName().toStdString());
    if (framesFile != juce::File())
        framesStream = std::make_unique<std::ofstream> (framesFile.getFullPathName().toStdString());
    if ((notesStream != nullptr && ! *notesStream) || (framesStream != nullptr && ! *framesStream))
    {
        std::cerr << "Could not write the CSV files\n";
        return 1;
    }
    return writeCsvForFolder (folder, preset, notesStream != nullptr ? *notesStream : std::cout, framesStream.get());
}
