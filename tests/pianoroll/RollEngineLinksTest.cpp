/*
 * Checks what the roll tells playback while notes are dragged and when its groove changes. The
 * drag mode decides the engine's noteDragActive flag, which a release or an idle timer tick clears
 * again. The groove travels both ways: setting it on the roll stores the playback part in the
 * NoteSequence, and loading reads that part back into the roll's settings.
 */
#include "pianoroll/core/PianoRollEditor.h"
#include "dialogs/GrooveSettings.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

class RollDragMode : public RedirectedFolders {};

TEST_F (RollDragMode, onlyMovingAndDrawingNotesKeepDraggedVoicesSoundingUntilTheMouseIsReleased)
{
    GlimmerodeAudioProcessor processor;
    PianoRollEditor roll (processor.getNoteSequence());
    roll.setProcessor (&processor);
    auto& dragging = processor.getPlaybackEngine().noteDragActive;

    // Of the modes listed, only 3 and 4 hold the voices. setDragMode must return the same answer
    // that it writes to the engine's flag, so both are checked.
    const std::pair<PianoRollDragMode, bool> cases[] { { 1, false }, { 2, false }, { 3, true }, { 4, true },
                                                       { 5, false }, { 12, false }, { 15, false }, { kDragIdle, false } };
    for (const auto& [mode, held] : cases)
    {
        EXPECT_EQ (RollMouseHandlers { roll }.setDragMode (mode), held) << "the answer for " << mode;
        EXPECT_EQ (dragging.load(), held) << mode;
    }

    // Starts from a mode that raises the flag, so the release has something to clear.
    RollMouseHandlers { roll }.setDragMode (kDragNoteMove);
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               &roll, &roll, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    roll.mouseUp (up);
    EXPECT_FALSE (dragging.load());

    // A stale flag left by another writer is cleared by the next tick while nothing is dragged.
    dragging.store (true);
    roll.timerCallback();
    EXPECT_FALSE (dragging.load());
}

TEST_F (RollDragMode, theRollHandsPlaybackOnlyTheGroovesFeelAndTakesItBack)
{
    NoteSequence sequence;
    PianoRollEditor roll (sequence);

    GrooveSettings groove;
    groove.enabled = true;
    groove.amount = 1.0f;
    groove.swing = 0.0f;
    groove.accent = 0.0f;
    roll.setGrooveSettings (groove);
    EXPECT_FALSE (sequence.getPlaybackGroove().active);   // nothing to play: no swing, accent or template

    groove.swing = 0.5f;
    groove.tighten = 0.25f;
    groove.stepsPerBeat = 3;
    roll.setGrooveSettings (groove);
    const auto stored = sequence.getPlaybackGroove();
    EXPECT_TRUE (stored.active);
    EXPECT_FLOAT_EQ (stored.swing, 0.5f);
    EXPECT_FLOAT_EQ (stored.tighten, 0.25f);
    EXPECT_EQ (stored.stepsPerBeat, 3);

    // The values are swing, tighten, steps per beat and active. Loading an inactive groove must
    // switch the roll's groove off yet still take over its swing of 0.1 and its 2 steps.
    sequence.setPlaybackGroove ({ 0.1f, 0.0f, 2, false });
    roll.loadGrooveFromSequence();
    EXPECT_FALSE (roll.getGrooveSettings().enabled);
    EXPECT_FLOAT_EQ (roll.getGrooveSettings().swing, 0.1f);
    EXPECT_EQ (roll.getGrooveSettings().stepsPerBeat, 2);
}
