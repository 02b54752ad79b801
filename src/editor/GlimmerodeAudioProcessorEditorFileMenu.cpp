// Editor window: the File menu and the file commands behind it and behind the roll's Export panel.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/NewsStore.h"
#include "editor/ProductVersion.h"
#include "platform/UrlOpener.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
constexpr const char* kSupportPage = "https://glimmerode.app/support";
}

void GlimmerodeAudioProcessorEditor::installFileCommands()
{
    userMessages.showToast = [this] (const juce::String& title, const juce::String& message) { pianoRoll.showToast (title, message); };

    sketchFiles.showSketchOpenDialog = [this] (std::unique_ptr<SketchOpenDialog> dialog)
    {
        if (sketchOpenDialog != nullptr)
            removeChildComponent (sketchOpenDialog.get());
        sketchOpenDialog = std::move (dialog);
        addAndMakeVisible (*sketchOpenDialog);
        sketchOpenDialog->setBounds (getLocalBounds());
        sketchOpenDialog->toFront (true);
    };
    sketchFiles.dismissSketchOpenDialog = [this]
    {
        if (sketchOpenDialog == nullptr)
            return;
        removeChildComponent (sketchOpenDialog.get());
        // The card answers from inside its own handlers: it goes once they have returned.
        juce::MessageManager::callAsync ([doomed = std::shared_ptr<SketchOpenDialog> (std::move (sketchOpenDialog))] {});
    };
    sketchFiles.hidePluginWindow = [this] { hostedPluginPage.hidePluginWindow(); };
    sketchFiles.showPluginWindow = [this] { hostedPluginPage.showPluginWindow(); };
    sketchFiles.repaintRoll = [this] { pianoRoll.repaint(); };

    templateFiles.repaintRollAndEditor = [this]
    {
        pianoRoll.repaint();
        repaint();
    };

    midiExport.collectSource = [this] { return pianoRoll.collectMidiExportSource(); };
    midiImport.repaintEditor = [this]
    {
        pianoRoll.syncNotesFromModel();
        pianoRoll.repaint();
        repaint();
    };

    pianoRoll.onExportMidi = [this] (int format)
    {
        if (format == PianoRollEditor::kExportMpeMidi)
            midiExport.launchExportMpeMidiChooser();
        else
            midiExport.launchExportMidiChooser();
    };
    pianoRoll.onExportAudio = [this] { exportAudioFile(); };
    pianoRoll.onSaveSketch = [this] { sketchFiles.launchSaveSketchChooser(); };
}

juce::PopupMenu GlimmerodeAudioProcessorEditor::buildFileMenu()
{
    auto& sequence = processorRef.getNoteSequence();
    juce::PopupMenu menu;
    menu.addItem (fileMenuOpenSketch, "Open Sketch (.gl)...");
    menu.addItem (fileMenuSaveSketch, "Save Sketch (.gl)...");
    menu.addItem (fileMenuOpenTemplate, "Open Template...");
    menu.addItem (fileMenuSaveTemplate, "Save as Template...");
    menu.addItem (fileMenuExport, "Export...");
    menu.addSeparator();
    menu.addItem (fileMenuUndo, "Undo        Ctrl+Z", sequence.canUndo());
    menu.addItem (fileMenuRedo, "Redo        Ctrl+Y", sequence.canRedo());
    menu.addSeparator();
    menu.addItem (fileMenuImportMidi, "Import MIDI / MPE...");
    menu.addItem (fileMenuMergeMidi, "Merge MIDI / MPE...");
    menu.addSeparator();
    menu.addItem (fileMenuWhatsNew, NewsStore::instance().unseenCount() > 0 ? juce::String (juce::CharPointer_UTF8 ("What's New   \xe2\x97\x8f"))
                                                                            : juce::String ("What's New"));
    menu.addItem (fileMenuReportProblem, "Report a Problem...");
    return menu;
}

void GlimmerodeAudioProcessorEditor::showFileMenu()
{
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    buildFileMenu().showMenuAsync (juce::PopupMenu::Options()
                                       .withTargetComponent (&fileButton)
                                       .withTargetScreenArea (juce::Rectangle<int> (1, 1) + juce::Desktop::getMousePosition()),
                                   [safe] (int result)
                                   {
                                       if (safe != nullptr)
                                           safe->handleFileMenuResult (result);
                                   });
}

void GlimmerodeAudioProcessorEditor::handleFileMenuResult (int result)
{
    switch (result)
    {
        case fileMenuImportMidi:   launchImportMidiChooser(); break;
        case fileMenuMergeMidi:    launchMergeMidiChooser(); break;
        case fileMenuUndo:         undo(); break;
        case fileMenuRedo:         redo(); break;
        case fileMenuOpenSketch:   sketchFiles.launchOpenSketchChooser(); break;
        case fileMenuSaveSketch:   sketchFiles.launchSaveSketchChooser(); break;
        case fileMenuOpenTemplate: templateFiles.launchOpenTemplateChooser(); break;
        case fileMenuSaveTemplate: templateFiles.launchSaveTemplateChooser(); break;
        case fileMenuWhatsNew:     showWhatsNew (true); break;
        case fileMenuReportProblem: openSupportPage(); break;
        case fileMenuExport:
            showPianoRollTab();
            pianoRoll.openExportPanelFromMenu();
            break;
        default: break;
    }
    fileButton.repaint();
}

juce::URL GlimmerodeAudioProcessorEditor::supportPageUrl() const
{
    return juce::URL (kSupportPage)
        .withParameter ("v", kProductVersion)
        .withParameter ("os", "Linux")
        .withParameter ("wrap", (processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone) ? "standalone" : "plugin");
}

void GlimmerodeAudioProcessorEditor::openSupportPage()
{
    openUrlInBrowser (supportPageUrl().toString (true));
}
