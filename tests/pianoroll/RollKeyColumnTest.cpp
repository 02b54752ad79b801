// The key column: which keys carry labels, the just ratios of a root-dependent tuning, and the keys
// lit by incoming MIDI and by the notes that trigger slots play.
#include "PaintRecorder.h"
#include "RollWithProcessor.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
struct RollKeys : RollWithProcessor
{
    juce::Rectangle<float> keyRow (int pitch)
    {
        return { 0.0f, RollCoordinateSteps { roll() }.pitchToY (pitch), static_cast<float> (roll().viewModel.keyColumnWidth), RollCoordinateSteps { roll() }.getKeyHeight() };
    }

    juce::Colour keyPixel (const juce::Image& image, int pitch)
    {
        return image.getPixelAt (roll().viewModel.keyColumnWidth - 1, juce::roundToInt (keyRow (pitch).getCentreY()));
    }
};
} // namespace

TEST_F (RollKeys, BelowFourteenPixelsOnlyCAndKeysOfTheirOwnAreLabelled)
{
    roll().noteLook.keyNoteSettings[62].customName = "Kick";

    struct Case { float keyHeight; bool everyKey; };
    for (const auto& c : { Case { 13.9f, false }, Case { 14.0f, true } })
    {
        roll().viewModel.verticalZoom = c.keyHeight * 128.0f / static_cast<float> (roll().getHeight() - roll().viewModel.headerHeight);
        roll().viewModel.scrollKey = 60.0f;
        const RecordedPaint painted (roll());
        const auto& rec = *painted.recorder;

        EXPECT_TRUE (rec.wrote ("C5", keyRow (60))) << c.keyHeight;
        EXPECT_TRUE (rec.wrote ("Kick", keyRow (62))) << c.keyHeight;
        EXPECT_EQ (rec.wrote ("E5", keyRow (64)), c.everyKey) << c.keyHeight;
        EXPECT_EQ (rec.wrote ("C#5", keyRow (61)), c.everyKey) << c.keyHeight;
    }
}

TEST_F (RollKeys, ARootDependentTuningNamesEachKeysRatioAboveTheRoot)
{
    roll().tuningState.tuneSnapOn = true;
    roll().tuningState.tuningLoaded = true;
    roll().tuningState.currentTuning.rootDependent = true;
    roll().tuningState.currentTuning.numIntervals = 12;
    roll().tuningState.currentTuning.centOffsets = { 0.0, 11.7, 3.9, 15.6, -13.7, -2.0, -9.8, 2.0, 13.7, -15.6, -3.9, -11.7 };
    roll().viewModel.scrollKey = 55.0f;

    // No selection: the root is C, so E is a just major third and G a fifth.
    const RecordedPaint painted (roll());
    EXPECT_TRUE (painted.recorder->wrote ("E5  5/4", keyRow (64)));
    EXPECT_TRUE (painted.recorder->wrote ("G5  3/2", keyRow (67)));

    // A tuning without intervals names no ratio and must not divide by its interval count.
    roll().tuningState.currentTuning.numIntervals = 0;
    const RecordedPaint noIntervals (roll());
    EXPECT_TRUE (noIntervals.recorder->wrote ("E5", keyRow (64)));
    EXPECT_FALSE (noIntervals.recorder->wrote ("5/4"));

    // A tuning that does not depend on the root names no ratios at all.
    roll().tuningState.currentTuning.numIntervals = 12;
    roll().tuningState.currentTuning.rootDependent = false;
    EXPECT_FALSE (RecordedPaint (roll()).recorder->wrote ("5/4"));
}

TEST_F (RollKeys, IncomingMidiLightsItsKeyBitByBit)
{
    roll().viewModel.scrollKey = 55.0f;
    const auto dark = fixture->paintFrame();

    processor->soundingNoteMask[0] = std::uint64_t (1) << 60;
    processor->soundingNoteMask[1] = std::uint64_t (1) << (67 - 64);
    const auto lit = fixture->paintFrame();

    for (const int pitch : { 60, 67 })
        EXPECT_NE (keyPixel (lit, pitch), keyPixel (dark, pitch)) << pitch;
    for (const int pitch : { 59, 61, 64, 68 })
        EXPECT_EQ (keyPixel (lit, pitch), keyPixel (dark, pitch)) << pitch;
}

TEST_F (RollKeys, TriggerSlotsLightTheKeysOfTheNotesTheyPlay)
{
    NoteData note;
    note.noteNumber = 64;
    note.startBeat = 21.0;
    note.lengthBeats = 1.0;
    sequence().addNote (note);
    roll().viewModel.scrollKey = 55.0f;
    processor->playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    processor->triggerPolyMode = 1;
    roll().isPlaying = true;
    roll().playheadBeat = 3.5;
    const auto before = fixture->paintFrame();

    activateSlot (0, 2.0, 20.0, 4.0, 0.0, 0);   // 1.5 beats in: sketch beat 21.5
    const auto during = fixture->paintFrame();
    EXPECT_NE (keyPixel (during, 64), keyPixel (before, 64));
    EXPECT_EQ (keyPixel (during, 65), keyPixel (before, 65));
}

TEST_F (RollKeys, PolyphonicTriggerPlaybackLightsOnlyTheKeysItsSoundingSlotsPlay)
{
    // A note under the play head: in polyphonic trigger playback only the slots sound, so with no
    // slot sounding (none active, or one fired after the play head) no key is lit.
    NoteData note;
    note.noteNumber = 64;
    note.startBeat = 3.0;
    note.lengthBeats = 1.0;
    sequence().addNote (note);
    roll().viewModel.scrollKey = 55.0f;
    processor->playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    processor->triggerPolyMode = 1;
    roll().playheadBeat = 3.5;
    const auto stopped = fixture->paintFrame();

    roll().isPlaying = true;
    EXPECT_EQ (keyPixel (fixture->paintFrame(), 64), keyPixel (stopped, 64));

    activateSlot (0, 5.0, 20.0, 4.0, 0.0, 0);   // fired after the play head: not sounding yet
    EXPECT_EQ (keyPixel (fixture->paintFrame(), 64), keyPixel (stopped, 64));

    // Without trigger playback the play head lights the key it covers.
    processor->playbackMode = GlimmerodeAudioProcessor::kPlaybackModeAuto;
    EXPECT_NE (keyPixel (fixture->paintFrame(), 64), keyPixel (stopped, 64));
}

TEST_F (RollKeys, OnlyTriggerPlaybackLightsKeysBySlotsOtherwiseThePlayHeadDoes)
{
    // Note 64 lies under the play head; a sounding slot plays note 67 elsewhere in the sketch.
    for (const auto& [number, start] : { std::pair { 64, 3.0 }, std::pair { 67, 21.0 } })
    {
        NoteData note;
        note.noteNumber = number;
        note.startBeat = start;
        note.lengthBeats = 1.0;
        sequence().addNote (note);
    }
    roll().viewModel.scrollKey = 55.0f;
    roll().playheadBeat = 3.5;
    const auto stopped = fixture->paintFrame();
    roll().isPlaying = true;
    activateSlot (0, 2.0, 20.0, 4.0, 0.0, 0);   // 1.5 beats in: sketch beat 21.5

    struct Case { int playbackMode, polyMode; bool headLit, slotLit; };
    constexpr int automatic = GlimmerodeAudioProcessor::kPlaybackModeAuto, trigger = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    for (const auto& c : { Case { automatic, 0, true, false },
                           Case { automatic, 1, true, false },    // the saved polyphony alone is no trigger playback
                           Case { trigger, 0, true, false },      // one cue at a time moves the play head itself
                           Case { trigger, 1, false, true } })
    {
        processor->playbackMode = c.playbackMode;
        processor->triggerPolyMode = c.polyMode;
        const auto frame = fixture->paintFrame();
        EXPECT_EQ (keyPixel (frame, 64) != keyPixel (stopped, 64), c.headLit) << c.playbackMode << "/" << c.polyMode;
        EXPECT_EQ (keyPixel (frame, 67) != keyPixel (stopped, 67), c.slotLit) << c.playbackMode << "/" << c.polyMode;
    }
}
