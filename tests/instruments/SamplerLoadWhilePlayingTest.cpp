// Loading samples while the audio thread plays: the hand-over must never let a block read a freed
// record. This file depends only on the engine and juce_audio_formats, so that it can also be built
// with ThreadSanitizer.
#include "SampleFiles.h"

#include "instruments/BuiltInSampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double kFileRate = 44100.0;
constexpr double kOutputRate = 48000.0;

// Fifteen notes, 50 to 64 on channels 2 to 16, each starting at the sample equal to its channel
// number. The block they are given to must therefore be longer than 16 samples.
juce::MidiBuffer notesOnEveryChannel()
{
    juce::MidiBuffer midi;
    for (int ch = 2; ch <= 16; ++ch)
        midi.addEvent (juce::MidiMessage::noteOn (ch, 48 + ch, (juce::uint8) 100), ch);
    return midi;
}

// The finite test is needed as well as the range test, since a NaN compares false with any limit.
bool isClean (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const auto x = b.getSample (c, i);
            if (! std::isfinite (x) || std::abs (x) > 1.0f)
                return false;
        }
    return true;
}
}

TEST (SamplerLoadWhilePlaying, loadsAndEditsOnTheMessageThreadLeaveTheAudioThreadReadingValidSamples)
{
    SampleFiles::ScratchFolder scratch;
    std::vector<juce::File> files;
    const SampleFiles::Format formats[] = { SampleFiles::Format::wav, SampleFiles::Format::flac, SampleFiles::Format::ogg };
    // The three files differ in format, length and channel count (4000 mono, 7000 stereo, 10000
    // mono frames), so a block that mixed one sample's data with another's bounds has a chance to
    // show.
    for (int i = 0; i < 3; ++i)
        files.push_back (SampleFiles::write (scratch.folder, "f" + juce::String (i), formats[i],
                                             SampleFiles::sine (220.0 * (i + 1), kFileRate, 4000 + 3000 * i, 1 + i % 2),
                                             kFileRate));

    BuiltInSampler sampler;
    sampler.prepare (kOutputRate);
    // Loaded before the thread starts, so the first notes already have a sample to play.
    ASSERT_TRUE (sampler.loadSampleFile (files[0].getFullPathName()).wasOk());

    std::atomic<bool> running { true };
    std::atomic<bool> everythingClean { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        const auto notes = notesOnEveryChannel();
        juce::MidiBuffer empty;
        int n = 0;
        while (running.load())
        {
            // Notes go in on blocks 0, 50, 100 and so on, which keeps starting voices while the
            // loads below replace the sample.
            sampler.renderBlock (buffer, n++ % 50 == 0 ? notes : empty);
            if (! isClean (buffer))
                everythingClean = false;
            ++blocks;
        }
    });

    // Each round loads a file and then changes its settings, with no lock shared with the audio
    // thread. The points stay inside the shortest file of 4000 frames: the loop ends at 2413 at
    // the latest and the play range at 3500.
    for (int round = 0; round < 60; ++round)
    {
        const auto& file = files[(size_t) (round % 3)];
        ASSERT_TRUE (sampler.loadSampleFile (file.getFullPathName()).wasOk());
        sampler.setRootNote (50 + round % 20);
        sampler.setLoopMode (round % 3);
        sampler.setLoopPoints (100 + round, 2000 + 7 * round);
        sampler.setPlayRange (round, 3500);
        sampler.setFilterCutoff (200.0 + 100.0 * round);
        sampler.setInterpolation (round % 2);
        std::this_thread::yield();
    }

    // A block may be half done when the count is read, so waiting for four more gives at least
    // three that begin after the last edit.
    const auto before = blocks.load();
    while (blocks.load() < before + 4)
        std::this_thread::yield();
    running = false;
    // The join comes before the checks, so no block is still running when they read the sampler.
    audio.join();

    EXPECT_TRUE (everythingClean.load());
    // Round 59 is the last, and 59 % 3 = 2 is the Ogg file.
    EXPECT_EQ (sampler.getSampleFile(), files[59 % 3].getFullPathName());
}

TEST (SamplerLoadWhilePlaying, nineLoadsWithinOneBlockKeepEveryRecordTheAudioThreadMayRead)
{
    SampleFiles::ScratchFolder scratch;
    BuiltInSampler sampler;
    sampler.prepare (kOutputRate);
    juce::AudioBuffer<float> buffer (2, 128);

    const auto first = SampleFiles::write (scratch.folder, "first", SampleFiles::Format::wav,
                                           SampleFiles::sine (441.0, kFileRate, 44100), kFileRate);
    ASSERT_TRUE (sampler.loadSampleFile (first.getFullPathName()).wasOk());
    // One block of 128 samples starts the voices, leaving nearly all of the one-second sample
    // still to be played.
    sampler.renderBlock (buffer, notesOnEveryChannel());

    // No block is rendered between these loads, so the audio side gets no turn in which to move on
    // from the first sample. Everything runs on one thread, which makes the order the same on each
    // run.
    for (int i = 0; i < 9; ++i)
    {
        const auto f = SampleFiles::write (scratch.folder, "n" + juce::String (i), SampleFiles::Format::wav,
                                           SampleFiles::sine (100.0 + 50 * i, kFileRate, 2000 + i), kFileRate);
        ASSERT_TRUE (sampler.loadSampleFile (f.getFullPathName()).wasOk());
    }

    juce::MidiBuffer empty;
    // These blocks are the first after the nine loads: voices started on the first sample have to
    // go on or end without reading memory that has been released.
    for (int i = 0; i < 5; ++i)
    {
        sampler.renderBlock (buffer, empty);
        EXPECT_TRUE (isClean (buffer));
    }
    EXPECT_EQ (sampler.getSampleName(), "n8");
}
