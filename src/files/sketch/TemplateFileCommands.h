// Sketch templates (".glt"): every setting of a sketch without its content (no notes, trigger
// cues or controller lanes), as readable XML text in their own folder in Documents. Applying one
// changes the settings and keeps the notes, cues and lanes that are in the roll; it asks nothing
// and pushes no undo snapshot, because the notes are carried over unchanged and settings are not
// part of undo. Message thread only.
#pragma once

#include "files/FileChooserLauncher.h"
#include "files/UserMessages.h"

#include <juce_core/juce_core.h>

#include <functional>

class GlimmerodeAudioProcessor;

/** Documents / "Glimmerode Templates", created (with its parents) when missing; a failure to
    create it is ignored. Empty when the Documents folder is unknown. */
juce::File getTemplatesFolder();

class TemplateFileCommands
{
public:
    static constexpr const char* kTemplatesFolderName = "Glimmerode Templates";
    static constexpr const char* kDefaultTemplateName = "Default.glt";

    TemplateFileCommands (GlimmerodeAudioProcessor& owner, FileChooserLauncher& chooserLauncher, UserMessages& userMessages);
    ~TemplateFileCommands();

    /** File menu "Save as Template...": "Save Template" in the templates folder. */
    void launchSaveTemplateChooser();
    /** File menu "Open Template...": "Open Template" in the templates folder. */
    void launchOpenTemplateChooser();

    /** Writes the current state without notes, cues and lanes (extension ".glt"); true when written. */
    bool saveTemplateFile (const juce::File& chosen);
    /** Applies the chosen template and reports a file that is none. */
    void openTemplateFile (const juce::File& chosen);
    /** Applies one template file: false (and nothing changed) when it is no template or the current
        state cannot be read. Unless quiet, a toast says how many notes were kept. */
    bool applyTemplateFile (const juce::File& file, bool quiet);

    /** The default-template check of a fresh instance: applies "Default.glt" quietly unless the
        processor's template check has run before, a state was restored or the sketch has a note.
        The editor's constructor runs it last. Returns true when a template was applied. */
    bool applyDefaultTemplateIfFresh();

    /** Repaints the whole piano roll, then the whole editor, after a template was applied. */
    std::function<void()> repaintRollAndEditor;

private:
    enum class ApplyOutcome { applied, notATemplate, stateUnreadable };
    /** `whyNot` says why a file is no template (for notATemplate; empty when nothing tells). */
    ApplyOutcome applyTemplate (const juce::File& file, bool quiet, juce::String& whyNot);

    GlimmerodeAudioProcessor& processor;
    FileChooserLauncher& launcher;
    UserMessages& messages;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TemplateFileCommands)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateFileCommands)
};
