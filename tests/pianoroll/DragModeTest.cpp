/*
 * Sets the roll's drag mode to six values in turn and checks after each whether the playback
 * engine's noteDragActive flag is up. The flag is then lowered in two further ways, by a mouse
 * release and by a timer tick. The processor must be attached to the roll first, since the flag
 * lives in that processor's playback engine.
 */
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

class RollDragMode : public RedirectedFolders {};

TEST_F (RollDragMode, onlyNoteResizeAndMoveKeepDraggedVoicesSoundingUntilTheMouseIsReleased)
{
    GlimmerodeAudioProcessor processor;
    PianoRollEditor roll (processor.getNoteSequence());
    roll.setProcessor (&processor);
    auto& dragging = processor.getPlaybackEngine().noteDragActive;

    const std::pair<PianoRollDragMode, bool> cases[] { { 1, false }, { 2, false }, { kDragNoteResize, true },
                                                       { kDragNoteMove, true }, { 5, false }, { kDragIdle, false } };
    for (const auto& [mode, held] : cases)
    {
        // The order matters: 5 comes directly after kDragNoteMove, so its false shows the flag
        // being lowered, not merely left down.
        roll.setDragMode (mode);
        EXPECT_EQ (dragging.load(), held) << mode;
    }

    roll.setDragMode (kDragNoteMove);
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               &roll, &roll, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    roll.mouseUp (up);
    EXPECT_FALSE (dragging.load());

    // A stale flag left by another writer is cleared by the next tick while nothing is dragged.
    dragging.store (true);
    roll.timerCallback();
    EXPECT_FALSE (dragging.load());
}
