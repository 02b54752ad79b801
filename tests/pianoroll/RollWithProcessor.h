// A roll of the default size with a real processor behind it, in redirected user folders.
#pragma once

#include "RollTestSupport.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <memory>

namespace RollTestSupport
{
struct RollWithProcessor : RedirectedFolders
{
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        fixture = std::make_unique<RollFixture<>>();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        roll().processor = processor.get();
        fixture->paintFrame();
    }

    void TearDown() override
    {
        fixture.reset();
        processor.reset();
        RedirectedFolders::TearDown();
    }

    ProbeRoll& roll() { return *fixture->roll; }

    /** Makes trigger slot `index` sound: fired at `fired` on the play clock, playing its cue from
        `cueStart` for `length` beats, then looping from `loopStart` into it. */
    void activateSlot (int index, double fired, double cueStart, double length, double loopStart, int colour)
    {
        auto& slot = processor->triggerPlayer.triggerSlotStates[(size_t) index];
        slot.start = fired;
        slot.cueStart = cueStart;
        slot.length = length;
        slot.loopBackOffset = loopStart;
        slot.colorIndex = colour;
        slot.active = true;
    }
    NoteSequence& sequence() { return fixture->sequence; }

    std::unique_ptr<RollFixture<>> fixture;
    std::unique_ptr<GlimmerodeAudioProcessor> processor;
};
} // namespace RollTestSupport
