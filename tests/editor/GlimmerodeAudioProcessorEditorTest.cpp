#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

class EditorShell : public RedirectedFolders {};

TEST_F (EditorShell, theRollFillsTheWindowAndFollowsItsSize)
{
    GlimmerodeAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* shell = dynamic_cast<GlimmerodeAudioProcessorEditor*> (editor.get());
    ASSERT_NE (shell, nullptr);

    auto* roll = shell->getPianoRoll();
    ASSERT_NE (roll, nullptr);
    EXPECT_EQ (roll->getParentComponent(), shell);
    EXPECT_EQ (roll->getBounds(), shell->getLocalBounds());

    shell->setSize (900, 600);
    EXPECT_EQ (roll->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
}

TEST_F (EditorShell, paintsANoteAddedToTheStoreWithNoDisplay)
{
    GlimmerodeAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    const auto before = editor->createComponentSnapshot (editor->getLocalBounds());
    processor.getNoteSequence().addNoteAt (60, 0.0, 4.0);
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds());

    int changedPixels = 0;
    for (int y = 0; y < after.getHeight(); y += 2)
        for (int x = 0; x < after.getWidth(); x += 2)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++changedPixels;
    EXPECT_GT (changedPixels, 0);
}
