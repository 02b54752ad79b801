/*
 * Checks what happens to a sketch's undo history when saved state is loaded in two ways. Applying
 * sections of a sketch must keep the step pushed just before, so that one undo brings note 60
 * back, while a restore must leave nothing to undo or redo.
 */
#include "StateTestSupport.h"

using namespace StateTestSupport;

TEST_F (StateTest, AHostRestoreStartsWithEmptyHistoriesButOpeningASketchCanBeUndone)
{
    GlimmerodeAudioProcessor source;
    source.getNoteSequence().addNoteAt (72, 0.0, 1.0);
    const auto sketch = stateBytes (source);

    struct Case { const char* name; bool takeNotes, takeSound; };
    const Case openings[] = { { "everything", true, true }, { "notes only", true, false }, { "synth only", false, true } };

    for (const auto& c : openings)
    {
        GlimmerodeAudioProcessor p;
        auto& notes = p.getNoteSequence();
        notes.addNoteAt (60, 0.0, 1.0);

        // The open dialog pushes one step before the sketch is applied; that step must survive.
        notes.pushUndoSnapshot();
        p.applySketchSections (sketch.getData(), sketch.getSize(), c.takeNotes, c.takeSound);
        EXPECT_EQ (notes.getUndoCount(), 1u) << c.name;

        notes.undo();
        // Asserted, not just expected, because front() on an empty list is undefined.
        ASSERT_EQ (notes.getNotes().size(), 1u) << c.name;
        EXPECT_EQ (notes.getNotes().front().noteNumber, 60) << c.name;
    }

    GlimmerodeAudioProcessor hosted;
    hosted.getNoteSequence().pushUndoSnapshot();
    hosted.getNoteSequence().addNoteAt (61, 0.0, 1.0);
    // Undoing moves the pushed step to the redo side, so the restore has a redo step to clear.
    hosted.getNoteSequence().undo();
    ASSERT_TRUE (hosted.getNoteSequence().canRedo());
    restore (hosted, sketch);
    EXPECT_FALSE (hosted.getNoteSequence().canUndo());
    EXPECT_FALSE (hosted.getNoteSequence().canRedo());
}
