// The voices' block kernels against their plain per-sample code, on patches that reach every path:
// each filter mode, drive, mix, unison spreads, routes, bends, glides, steals, releases and stops.
#include "InstrumentTestSupport.h"

#include "instruments/BuiltInSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace InstrumentTest;

namespace
{
// One scenario for the comparison: setUp configures a fresh synth before it is prepared, and play
// fills the MIDI that is rendered for numSamples samples in blocks of blockSize. The name labels a
// failure in the test output.
struct ReferencePatch
{
    const char* name;
    double rate;
    int blockSize;
    int numSamples;
    std::function<void (BuiltInSynth&)> setUp;
    std::function<void (juce::MidiBuffer&)> play;
};

void addPressure (juce::MidiBuffer& m, int channel, int value, int at)
{
    m.addEvent (juce::MidiMessage::channelPressureChange (channel, value), at);
}

// Leaves the filter mix and envelope alone, so patches set those themselves. The type is a plain
// int, which lets a patch pass a mode outside the named ones.
void setFilter (BuiltInSynth& s, int type, double cutoff, double resonance, double drive)
{
    s.setFilterEnabled (true);
    s.setFilterType (type);
    s.setFilterCutoff (cutoff);
    s.setFilterResonance (resonance);
    s.setFilterDrive (drive);
}

// Chords on channel 1 with bends, expression and note-offs every `step` samples.
void playChannelOne (juce::MidiBuffer& m, int firstNote, int step)
{
    // Six notes four semitones apart, with velocities from 40 to 115. The odd 17 and the
    // third-of-a-step spacing help keep the starts away from block boundaries.
    for (int i = 0; i < 6; ++i)
        addNoteOn (m, 1, firstNote + 4 * i, 40 + 15 * i, 17 + i * step / 3);
    for (int k = 1; k < 12; ++k)
    {
        // The bend swings to alternate sides and widens: k = 1 gives 8192 - 700, k = 2 gives 8192
        // + 1400. At k = 11 it reaches 8192 - 7700 = 492, still inside the 14-bit range of 0 to
        // 16383; a larger k could leave it.
        addBend (m, 1, 8192 + (k % 2 == 0 ? 1 : -1) * 700 * k, k * step + 5);
        addPressure (m, 1, 10 * k, k * step + 11);
        addController (m, 1, 74, 127 - 9 * k, k * step + 101);
        addController (m, 1, 10, 11 * k, k * step + 203);
    }
    // Only the first, third and fifth notes are released; the others sound on, so released and
    // held voices are rendered together.
    for (int i = 0; i < 6; i += 2)
        addNoteOff (m, 1, firstNote + 4 * i, 8 * step + 31 * i);
}

// Built once, on first use. Each patch aims at a different mix of code paths, and its name says
// which.
const std::vector<ReferencePatch>& referencePatches()
{
    static const std::vector<ReferencePatch> patches {
        { "worst case: 15 MPE voices, unison 7, driven LP 24, 16 routes", 48000.0, 512, 16384,
          [] (BuiltInSynth& s)
          {
              s.setWaveform (1);
              s.setUnison (7);
              setFilter (s, BuiltInSynthFilter::lowPass24, 2000.0, 0.4, 0.8);
              s.setFilterEnvAmount (2.0);
              s.setFilterEnvAttack (0.01);
              s.setFilterEnvDecay (0.05);
              s.setFilterEnvSustain (0.3);
              s.setGlide (0.05);
              s.setRelease (0.08);
              s.setLevelDb (-24.0f); // well below the output clipper, which would hide differences
              // Route r takes source r % 8 and target r / 2, so each of the eight sources is used
              // twice and each of the eight targets receives two routes. Route 9, for example,
              // joins source 1 to target 4.
              for (int r = 0; r < 16; ++r)
                  s.addModRoute (r % 8, r / 2, 0.2, r % 2 == 0);
              for (int m = 0; m < 4; ++m)
                  s.setMacro (m, 0.3 + 0.1 * m);
          },
          [] (juce::MidiBuffer& m)
          {
              for (int ch = 2; ch <= 16; ++ch)
              {
                  // Added before the note at the same sample. The buffer keeps that order, so the
                  // note starts with pressure already applied.
                  addPressure (m, ch, 64, ch * 37);
                  addNoteOn (m, ch, 36 + 3 * ch, 60 + 4 * ch, ch * 37);
              }
              // The events come every 480 samples against blocks of 512, so they fall at a
              // different place in one block after another.
              for (int k = 1; k < 30; ++k)
                  for (int ch = 2; ch <= 16; ch += 2)
                  {
                      addBend (m, ch, 8192 + 40 * ch * (k % 5) - 300, k * 480 + ch);
                      addController (m, ch, 74, (k * 7 + ch) % 128, k * 480 + 200 + ch);
                      addPressure (m, ch, (k * 11 + ch) % 128, k * 480 + 333);
                  }
              // A second note on channel 5 while its first is still sounding.
              addNoteOn (m, 5, 70, 90, 6000);
              for (int ch = 2; ch <= 9; ++ch)
                  addNoteOff (m, ch, 0, 9000 + 13 * ch);
          } },

        { "LP 12, resonant, falling filter envelope, velocity to cutoff", 48000.0, 512, 12000,
          [] (BuiltInSynth& s)
          {
              s.setWaveform (2);
              s.setUnison (3);
              s.setDetune (40.0);
              s.setUnisonBlend (0.5);
              s.setStereoWidth (0.6);
              setFilter (s, BuiltInSynthFilter::lowPass12, 800.0, 0.9, 0.0);
              s.setFilterEnvAmount (-2.0);
              s.setFilterEnvAttack (0.02);
              s.setVelocityToCutoff (2.0);
              s.setVelocityCurve (2.0);
          },
          [] (juce::MidiBuffer& m)
          {
              // The standard MIDI sequence for the pitch-bend range: controllers 101 and 100
              // select parameter 0, and data entry on controller 6 sets 2 semitones. It is sent at
              // sample 0, ahead of the first note at 17.
              addController (m, 1, 101, 0, 0);
              addController (m, 1, 100, 0, 0);
              addController (m, 1, 6, 2, 0);
              playChannelOne (m, 48, 900);
          } },

        { "HP 12 half mixed, panned", 48000.0, 256, 12000,
          [] (BuiltInSynth& s)
          {
              s.setWaveform (3);
              s.setUnison (4);
              setFilter (s, BuiltInSynthFilter::highPass12, 300.0, 0.2, 0.3);
              s.setFilterMix (0.6);
              s.setPan (0.4);
              s.setReleaseCurve (2.0);
          },
          [] (juce::MidiBuffer& m) { playChannelOne (m, 40, 800); } },

        { "BP 12 at full drive, curved pressure and slide", 48000.0, 512, 12000,
          [] (BuiltInSynth& s)
          {
              s.setWaveform (4);
              s.setUnison (5);
              s.setDetune (80.0);
              s.setStereoWidth (0.0);
              setFilter (s, BuiltInSynthFilter::bandPass12, 600.0, 0.7, 1.0);
              s.setPressureCurve (2.5);
              s.setSlideCurve (0.5);
          },
          [] (juce::MidiBuffer& m) { playChannelOne (m, 55, 850); } },

        { "Notch, hold, fifteen channel-1 notes stealing and retriggering", 48000.0, 480, 14000,
          [] (BuiltInSynth& s)
          {
              s.setWaveform (0);
              s.setUnison (6);
              setFilter (s, BuiltInSynthFilter::notch, 1000.0, 0.5, 0.2);
              s.setHold (0.02);
              s.setRelease (0.03);
              s.setReleaseCurve (1.0);
              s.setLevelDb (-16.0f);
          },
          [] (juce::MidiBuffer& m)
          {
              for (int i = 0; i < 15; ++i)
                  addNoteOn (m, 1, 50 + i, 100, 100 + 211 * i);
              for (int i = 0; i < 15; i += 3)
                  addNoteOff (m, 1, 50 + i, 5000 + 97 * i);
              // Note 53 was released at 5000 + 97 x 3 = 5291, so it is struck again 609 samples
              // later, inside its release of 0.03 s, or 1440 samples.
              addNoteOn (m, 1, 53, 80, 5900);
              // Controller 123 lets the notes go, while 120 further down cuts sound off. The note
              // at 9500 makes sure that a voice is still sounding when 120 arrives.
              addController (m, 1, 123, 0, 9000);
              addNoteOn (m, 1, 60, 90, 9500);
              addController (m, 1, 120, 0, 12000);
          } },

        { "Unknown filter mode passes the driven input", 48000.0, 512, 8000,
          [] (BuiltInSynth& s)
          {
              s.setWaveform (1);
              s.setUnison (2);
              setFilter (s, 7, 1000.0, 0.0, 0.5);
          },
          [] (juce::MidiBuffer& m) { playChannelOne (m, 45, 600); } },

        { "Filter off: high notes, transposition, glide on the mono voice, stops", 48000.0, 512, 12000,
          [] (BuiltInSynth& s)
          {
              s.setFilterEnabled (false);
              s.setWaveform (1);
              s.setUnison (7);
              // With no randomness the oscillators start from the set phase, which covers the
              // fixed-phase start.
              s.setPhaseRandom (0.0);
              s.setPhase (0.3);
              // Three octaves and seven semitones raise the notes by 43. Note 98 becomes 141,
              // which at this tuning is 432 x 64 = 27648 Hz, above half the sample rate.
              s.setOctave (3);
              s.setSemitones (7);
              s.setTuningHz (432.0);
              s.setGlide (0.1);
          },
          [] (juce::MidiBuffer& m)
          {
              for (int i = 0; i < 5; ++i)
                  addNoteOn (m, 2 + i, 90 + 8 * i, 100, 50 * i);
              addNoteOn (m, 16, 60, 100, 300);
              // Struck while note 60 still sounds on channel 16, so the voice glides between the
              // two pitches; the full upward bend at 5000 then moves it further.
              addNoteOn (m, 16, 67, 100, 3000);
              addBend (m, 16, 0x3FFF, 5000);
              addController (m, 2, 123, 0, 7000);
              addController (m, 1, 120, 0, 10000);
          } },

        { "44.1 kHz odd blocks: level, detune, blend and width moved by pressure and slide", 44100.0, 333, 12000,
          [] (BuiltInSynth& s)
          {
              s.setWaveform (1);
              s.setUnison (7);
              setFilter (s, BuiltInSynthFilter::lowPass24, 5000.0, 0.1, 0.0);
              s.addModRoute (modSourcePressure, modTargetLevel, -0.5, false);
              s.addModRoute (modSourceSlide, modTargetDetune, 0.4, true);
              s.addModRoute (modSourcePressure, modTargetBlend, 0.6, true);
              s.addModRoute (modSourceSlide, modTargetWidth, -0.7, false);
              s.addModRoute (modSourceVelocity, modTargetFilterMix, -0.5, false);
              s.addModRoute (modSourceFilterEnv, modTargetCutoff, 0.5, false);
          },
          [] (juce::MidiBuffer& m) { playChannelOne (m, 43, 700); } },
    };
    return patches;
}

// Renders on a new synth each time, so nothing carries over from one render to the next. The two
// renders differ only in the flag, which means any random start phases must come out the same in
// both, or the comparison would fail.
Stereo renderPatch (const ReferencePatch& patch, bool sampleBySample)
{
    auto synth = std::make_unique<BuiltInSynth>();
    synth->setSampleBySampleRendering (sampleBySample);
    patch.setUp (*synth);
    synth->prepare (patch.rate);
    juce::MidiBuffer midi;
    patch.play (midi);
    return render (*synth, patch.numSamples, midi, patch.blockSize);
}

struct Difference
{
    double wholeDb = 0.0;
    // A floor far below the limit, raised by the first window that is loud enough to count.
    double worstWindowDb = -400.0;
    double signalEnergy = 0.0;
};

// Difference energy against the reference's energy, over the whole render and over each window that
// is not near-silent.
Difference compare (const Stereo& rendered, const Stereo& reference)
{
    constexpr size_t window = 1024;
    // Relative to the mean window energy. In a fading tail a tiny error would look large against
    // almost no signal: with a mean of 10, windows with an energy of 0.00001 or less are left out.
    constexpr double quietWindowDb = -60.0;
    Difference d;
    double diffEnergy = 0.0;
    std::vector<std::pair<double, double>> windows;
    for (size_t start = 0; start < reference.left.size(); start += window)
    {
        double s = 0.0, e = 0.0;
        // The last window may be shorter than the rest, so its end is held to the length of the
        // render.
        for (auto i = start; i < std::min (start + window, reference.left.size()); ++i)
        {
            const double dl = rendered.left[i] - reference.left[i], dr = rendered.right[i] - reference.right[i];
            e += dl * dl + dr * dr;
            s += (double) reference.left[i] * reference.left[i] + (double) reference.right[i] * reference.right[i];
        }
        windows.emplace_back (s, e);
        d.signalEnergy += s;
        diffEnergy += e;
    }

    // Identical renders have no difference energy, and the tiny minimum keeps the logarithm
    // finite: the result is then a very low number, which passes.
    d.wholeDb = 10.0 * std::log10 (std::max (diffEnergy, 1.0e-300) / d.signalEnergy);
    const auto meanWindowEnergy = d.signalEnergy / (double) windows.size();
    for (const auto& [s, e] : windows)
        if (10.0 * std::log10 (s / meanWindowEnergy) > quietWindowDb)
            d.worstWindowDb = std::max (d.worstWindowDb, 10.0 * std::log10 (std::max (e, 1.0e-300) / s));
    return d;
}
}

TEST (BuiltInSynthBlockRendering, richPatchesMatchThePerSampleReferenceWithinMinus90Decibels)
{
    // In energy this is one part in a billion, or about 0.00003 of the signal's amplitude.
    constexpr double limitDb = -90.0;
    for (const auto& patch : referencePatches())
    {
        SCOPED_TRACE (patch.name);
        const auto reference = renderPatch (patch, true);
        const auto d = compare (renderPatch (patch, false), reference);
        // Keeps a patch that has gone quiet from counting as a match.
        EXPECT_GT (d.signalEnergy, 1.0) << "the patch must sound";
        EXPECT_LT (d.wholeDb, limitDb);
        // Catches a short mismatch, such as one at a note start or a steal, that the average over
        // the whole render would dilute.
        EXPECT_LT (d.worstWindowDb, limitDb);
    }
}
