// A held voice note: how far its bend may go before the note starts again, and the watch for a
// tone too steady to be a voice (the plug-in hearing its own output).
#include "voice/VoiceEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double kFramePeriodMs = 5.8;
constexpr int kHop = 128;
constexpr double kRate = kHop * 1000.0 / kFramePeriodMs;

PitchTracker::Frame held (float pitch, float confidence = 0.9f)
{
    PitchTracker::Frame f;
    f.pitch = pitch;
    f.confidence = confidence;
    f.level = 0.2f;
    f.peak = 0.3f;
    f.peakIndex = 512;
    f.brightness = 0.5f;
    return f;
}

struct Singer
{
    VoiceEngine engine;
    std::vector<juce::MidiMessage> sent;

    explicit Singer (double bendRange = 48.0)
    {
        engine.noteEntryMode = 1;   // Smooth
        engine.autoTuneAmount = 0.0f;
        engine.prepare (kRate, kHop, bendRange, [this] (const juce::MidiMessage& m) { sent.push_back (m); });
    }

    void sing (const PitchTracker::Frame& f, int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine.processFrame (f);
    }

    int noteOffs (int note) const
    {
        int n = 0;
        for (const auto& m : sent)
            n += m.isNoteOff() && m.getNoteNumber() == note ? 1 : 0;
        return n;
    }
};
} // namespace

TEST (VoiceSustain, withTheBendPolicyAHeldNoteEndsOnlyWhenItsBendPassesNineTenthsOfTheRange)
{
    // Range 48: the limit is 43.2 semitones from the held note.
    struct Case { float to; bool ends; };
    for (const Case c : { Case { 84.0f, true }, Case { 83.0f, false } })
    {
        Singer s;
        s.engine.bendPolicy = 0;
        s.engine.splitInterval = 48.0f;   // the jump itself never splits
        s.sing (held (40.0f), 40);
        ASSERT_EQ (s.engine.getHeldNote(), 40);
        s.sing (held (c.to), 30);
        EXPECT_EQ (s.noteOffs (40), c.ends ? 1 : 0) << c.to;
    }
}

TEST (VoiceSustain, aToneSteadierThanAVoiceForAbout900MsSetsTheFeedbackFlag)
{
    struct Case { const char* what; float wobble; float confidence; bool flagged; };
    const Case cases[] = {
        { "perfectly steady and clear", 0.0f, 0.95f, true },
        { "a tenth of a semitone of wobble", 0.1f, 0.95f, false },
        { "steady but only fairly clear", 0.0f, 0.85f, false },
    };
    for (const auto& c : cases)
    {
        Singer s;
        const int frames = (int) (2.0 * 900.0 / kFramePeriodMs);
        for (int i = 0; i < frames; ++i)
            s.engine.processFrame (held (60.0f + ((i & 1) != 0 ? c.wobble : 0.0f), c.confidence));
        EXPECT_EQ (s.engine.feedbackSeen.load(), c.flagged) << c.what;
    }
}
