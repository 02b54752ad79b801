// Sketch files (".gl"): the processor's state blob written and read as it is, so a sketch saved
// from one instance opens in any other instance and in any host. Opening asks, in a card over the
// editor, how much of the sketch to take; the choice is applied after one undo snapshot.
//
// The editor owns one of these and forwards its File menu entries to it; the chooser, the user
// messages and the editor's own parts (the card's slot, the hosted plug-in window, the roll) are
// reached through what it is given. Message thread only.
#pragma once

#include "files/FileChooserLauncher.h"
#include "files/UserMessages.h"
#include "files/sketch/SketchOpenDialog.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class GlimmerodeAudioProcessor;

class SketchFileCommands
{
public:
    SketchFileCommands (GlimmerodeAudioProcessor& owner, FileChooserLauncher& chooserLauncher, UserMessages& userMessages);
    ~SketchFileCommands();

    /** "Save Sketch" in the remembered MIDI folder; the answer goes to saveSketchFile. */
    void launchSaveSketchChooser();
    /** "Open Sketch" in the remembered MIDI folder; the answer goes to openSketchFile. */
    void launchOpenSketchChooser();

    /** Writes the state blob to the chosen file (extension ".gl"); a failure is reported. Returns
        true when the file was written. An empty choice (cancelled) does nothing. */
    bool saveSketchFile (const juce::File& chosen);

    /** Reads the chosen file and, when it holds a sketch, shows the card that asks what to take.
        A file that cannot be read, or whose bytes are no sketch, is reported and changes nothing. */
    void openSketchFile (const juce::File& chosen);

    /** Applies a sketch read before: 0 nothing, 1 everything, 2 the notes side, 3 the synth side;
        choices 1 to 3 push one undo snapshot first. */
    void applyLoadedSketch (const juce::MemoryBlock& sketchBytes, int choice);

    /** True when the bytes are a state that the processor restores (either root form). */
    static bool isSketchState (const juce::MemoryBlock& bytes);
    /** Why the bytes are no sketch (cut short, refused by the document checks, another root), as
        the open message's second line; empty when they are one. */
    static juce::String whyNotASketch (const juce::MemoryBlock& bytes);

    // Installed by the editor.
    /** Puts the card into the editor's slot (deleting one still there), adds it, gives it the
        editor's bounds and keyboard focus. Without it no card is shown. */
    std::function<void (std::unique_ptr<SketchOpenDialog> dialog)> showSketchOpenDialog;
    /** Takes the card out of its slot and deletes it asynchronously (it answers from inside its
        own event handlers). */
    std::function<void()> dismissSketchOpenDialog;
    /** Hide and show the hosted instrument's window, which may float above the card. */
    std::function<void()> hidePluginWindow;
    std::function<void()> showPluginWindow;
    /** Repaints the whole piano roll after a sketch was applied. */
    std::function<void()> repaintRoll;

private:
    GlimmerodeAudioProcessor& processor;
    FileChooserLauncher& launcher;
    UserMessages& messages;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SketchFileCommands)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SketchFileCommands)
};
