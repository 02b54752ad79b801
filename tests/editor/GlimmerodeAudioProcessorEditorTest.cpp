/*
 * Builds a real processor and the editor it creates, then checks where the piano roll sits and
 * when it picks up stored notes. Each test declares the processor before the editor, so the editor
 * is destroyed first. Notes go into the processor's store and show up in the roll's local list
 * only after a paint.
 */
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

class EditorShell : public RedirectedFolders {};

TEST_F (EditorShell, theRollFillsTheWindowBelowTheHeaderAndFollowsItsSize)
{
    GlimmerodeAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* shell = dynamic_cast<GlimmerodeAudioProcessorEditor*> (editor.get());
    ASSERT_NE (shell, nullptr);

    auto* roll = shell->getPianoRoll();
    ASSERT_NE (roll, nullptr);
    EXPECT_EQ (roll->getParentComponent(), shell);
    EXPECT_EQ (roll->getBounds(), shell->getLocalBounds().withTrimmedTop (48).reduced (6, 0).withTrimmedBottom (6));

    shell->setSize (900, 600);
    // From 900 by 600, 48 off the top leaves 552, 6 off each side leaves 888, and 6 off the bottom
    // leaves 546.
    EXPECT_EQ (roll->getBounds(), juce::Rectangle<int> (6, 48, 888, 546));
}

TEST_F (EditorShell, aNoteAddedToTheStoreReachesTheRollAtItsNextPaintWithNoDisplay)
{
    GlimmerodeAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* roll = dynamic_cast<GlimmerodeAudioProcessorEditor&> (*editor).getPianoRoll();

    processor.getNoteSequence().addNoteAt (60, 0.0, 4.0);
    EXPECT_TRUE (roll->getLocalNotes().empty());

    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (snapshot.getWidth(), processor.savedView->editorW);
    ASSERT_EQ (roll->getLocalNotes().size(), 1u);
    EXPECT_EQ (roll->getLocalNotes().front().noteNumber, 60);
}
