// Editor window: the File menu and the file commands behind it and behind the roll's Export panel.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/ConfirmDialog.h"
#include "editor/MenuAfterPress.h"
#include "editor/NewsStore.h"
#include "editor/ProductVersion.h"
#include "files/FileChoosers.h"
#include "files/sketch/SketchOpenDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/PlatformFolders.h"
#include "platform/UrlOpener.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <utility>

namespace
{
constexpr const char* kSupportPage = "https://glimmerode.app/support";
// Stands in when the plug-in's own play head holds a tempo of zero or less at the time an audio
// file is chosen for scanning.
constexpr double kFallbackTempo = 120.0;
// The File menu's Visualizer item (beside the editor's list of the other File menu ids).
constexpr int kFileMenuVisualizer = 17;
// The File menu's way to the MPE JSON file, beside "Export...": the Export panel offers the
// sketch, MIDI and audio forms but not this one.
constexpr int kFileMenuExportMpeFile = 30;
constexpr int kExportChoiceMpeFile = 1;   // the export choice's number for the MPE JSON file

/** Launches a chooser that keeps itself alive until its answer has been handled. */
void launchSelfHeldChooser (std::unique_ptr<juce::FileChooser> made, std::function<void (const juce::File&)> onChosen)
{
    // Shared rather than unique because the callback holds a copy of the pointer and JUCE stores
    // that callback in a std::function, which must be copyable. The copy inside the callback is
    // what keeps the chooser alive after this function returns.
    std::shared_ptr<juce::FileChooser> chooser (std::move (made));
    chooser->launchAsync (ChooserModes::open, [chooser, onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
    {
        // A cancelled chooser also ends up here, with an empty File, so the handlers passed in
        // have to test what they get.
        onChosen (finished.getResult());
    });
}
}

// Connects the file helpers and the roll to this editor. The roll must already exist, because its
// callbacks are assigned here. The lambdas hold a bare this, so none of them may be called once
// the editor is gone.
void GlimmerodeAudioProcessorEditor::installFileCommands()
{
    userMessages.showToast = [this] (const juce::String& title, const juce::String& message) { pianoRoll->showToast (title, message); };

    sketchFiles.showSketchOpenDialog = [this] (std::unique_ptr<SketchOpenDialog> dialog)
    {
        // A card still showing leaves the component tree before the assignment below destroys it.
        if (sketchOpenDialog != nullptr)
            removeChildComponent (sketchOpenDialog.get());
        sketchOpenDialog = std::move (dialog);
        addAndMakeVisible (*sketchOpenDialog);
        // Covers the whole window; resized() gives the card the same bounds again whenever the
        // window changes.
        sketchOpenDialog->setBounds (getLocalBounds());
        sketchOpenDialog->toFront (true);
    };
    sketchFiles.dismissSketchOpenDialog = [this]
    {
        if (sketchOpenDialog == nullptr)
            return;
        // The pointer is then moved into the queued callback, which leaves sketchOpenDialog null
        // at once: a second dismissal returns at the test above. It becomes a shared_ptr because
        // the queued std::function must be copyable.
        removeChildComponent (sketchOpenDialog.get());
        // The card answers from inside its own handlers: it goes once they have returned.
        juce::MessageManager::callAsync ([doomed = std::shared_ptr<SketchOpenDialog> (std::move (sketchOpenDialog))] {});
    };
    sketchFiles.hidePluginWindow = [this] { hostedPluginPage.hidePluginWindow(); };
    sketchFiles.showPluginWindow = [this] { hostedPluginPage.showPluginWindow(); };
    sketchFiles.repaintRoll = [this] { pianoRoll->repaint(); };

    templateFiles.repaintRollAndEditor = [this]
    {
        pianoRoll->repaint();
        repaint();
    };

    midiExport.collectSource = [this] { return pianoRoll->collectMidiExportSource(); };
    midiImport.repaintEditor = [this]
    {
        // An import changes the note model, so the roll takes its notes from there before it is
        // painted again.
        pianoRoll->syncNotesFromModel();
        pianoRoll->repaint();
        repaint();
    };

    pianoRoll->onExportMidi = [this] (int format)
    {
        // Only the MPE format has a branch of its own; every other value leads to the plain MIDI
        // chooser.
        if (format == PianoRollEditor::kExportMpeMidi)
            midiExport.launchExportMpeMidiChooser();
        else
            midiExport.launchExportMidiChooser();
    };
    pianoRoll->onExportAudio = [this] { exportAudioFile(); };
    pianoRoll->onSaveSketch = [this] { sketchFiles.launchSaveSketchChooser(); };
}

// Builds the menu from the current state: undo, redo and the two Clear items are greyed out when
// there is nothing to act on. A menu kept from an earlier opening would show stale entries. The
// ids given here are the ones handleFileMenuResult() switches on, so a new item needs a case there
// as well.
juce::PopupMenu GlimmerodeAudioProcessorEditor::buildFileMenu()
{
    auto& sequence = processorRef.getNoteSequence();
    juce::PopupMenu menu;
    menu.addItem (fileMenuNewWorkspace, "New Workspace");
    menu.addItem (fileMenuOpenSketch, "Open Sketch (.gl)...");
    menu.addItem (fileMenuSaveSketch, "Save Sketch (.gl)...");
    menu.addItem (fileMenuOpenTemplate, "Open Template...");
    menu.addItem (fileMenuSaveTemplate, "Save as Template...");
    menu.addItem (fileMenuExport, "Export...");
    menu.addItem (kFileMenuExportMpeFile, "Export MPE File...");
    menu.addSeparator();
    // The shortcut is only text in the label; adding the item binds no key.
    menu.addItem (fileMenuUndo, "Undo        Ctrl+Z", sequence.canUndo());
    menu.addItem (fileMenuRedo, "Redo        Ctrl+Y", sequence.canRedo());
    menu.addSeparator();
    menu.addItem (fileMenuImportMidi, "Import MIDI / MPE...");
    menu.addItem (fileMenuMergeMidi, "Merge MIDI / MPE...");
    menu.addItem (fileMenuScanAudio, "Scan Audio (Spectrogram)...");
    menu.addItem (fileMenuClearScan, "Clear Scan", processorRef.getSpectrogramScanner().hasResult());
    menu.addItem (fileMenuImportImage, "Import Image...");
    menu.addItem (fileMenuClearImage, "Clear Image", pianoRoll->hasOverlayImage());
    menu.addSeparator();
    const auto openVisualizers = (int) pianoRoll->visualizerWindows.size();
    // With two windows open the label reads "New Visualizer  (O)  -  2 open"; with none it is the
    // plain name. The id is the same in both cases, and choosing it calls showVisualizer() either
    // way.
    menu.addItem (kFileMenuVisualizer, openVisualizers > 0 ? "New Visualizer  (O)  -  " + juce::String (openVisualizers) + " open"
                                                           : juce::String ("Visualizer  (O)"));
    menu.addSeparator();
    menu.addItem (fileMenuHelp, "Help...");
    // The marker is written as UTF-8 bytes, so it goes through CharPointer_UTF8; a plain char
    // literal handed to juce::String is expected to be ASCII.
    menu.addItem (fileMenuWhatsNew, NewsStore::instance().unseenCount() > 0 ? juce::String (juce::CharPointer_UTF8 ("What's New   \xe2\x97\x8f"))
                                                                            : juce::String ("What's New"));
    menu.addItem (fileMenuReportProblem, "Report a Problem...");
    return menu;
}

void GlimmerodeAudioProcessorEditor::showFileMenu()
{
    // The menu opens where the press was, even when the mouse has moved on by the time it shows.
    const auto pressedAt = juce::Rectangle<int> (1, 1) + juce::Desktop::getMousePosition();
    // The menu and its options are handed over as functions, so their content is read when they
    // are called and not at the press. Only the press position is fixed here, captured by value.
    showMenuAfterPress (
        *this, [this] { return buildFileMenu(); },
        [this, pressedAt] { return juce::PopupMenu::Options().withTargetComponent (&fileButton).withTargetScreenArea (pressedAt); },
        [this] (int result) { handleFileMenuResult (result); });
}

// Carries out the chosen item. JUCE reports 0 for a menu closed without a choice, which falls to
// the default case; the button is still repainted at the end.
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
        case fileMenuNewWorkspace: confirmNewWorkspace(); break;
        case fileMenuWhatsNew:     showWhatsNew (true); break;
        case fileMenuReportProblem: openSupportPage(); break;
        case kFileMenuVisualizer:
            pianoRoll->showVisualizer();
            pianoRoll->repaint();
            break;
        case fileMenuExport:
            // The Export panel is opened on the roll, so the roll's tab comes to the front first.
            // Help below follows the same order.
            showPianoRollTab();
            pianoRoll->openExportPanelFromMenu();
            break;
        case kFileMenuExportMpeFile:
            midiExport.handleExportChoice (kExportChoiceMpeFile);
            break;
        case fileMenuScanAudio:
        {
            // The chooser owns itself and not the editor, so its answer can arrive after the
            // window was closed. The safe pointer is then null and the answer is dropped.
            juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
            launchSelfHeldChooser (makeScanAudioChooser (PlatformFolders::get (PlatformFolders::Kind::music)),
                                   [safe] (const juce::File& chosen)
                                   {
                                       if (safe != nullptr)
                                           safe->onScanAudioFileChosen (chosen);
                                   });
            break;
        }
        case fileMenuClearScan:
            processorRef.getSpectrogramScanner().clear();
            // The overlay is drawn on the roll, so clearing the scanner's result shows only once
            // the roll is painted again.
            pianoRoll->repaint();
            break;
        case fileMenuImportImage:
        {
            juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
            launchSelfHeldChooser (makeOverlayImageChooser (PlatformFolders::get (PlatformFolders::Kind::desktop)),
                                   [safe] (const juce::File& chosen)
                                   {
                                       if (safe != nullptr)
                                           safe->onOverlayImageChosen (chosen);
                                   });
            break;
        }
        case fileMenuClearImage:
            pianoRoll->clearOverlayImage();
            break;
        case fileMenuHelp:
            showPianoRollTab();
            pianoRoll->openHelpPanel();
            pianoRoll->restartHelpDemo();
            break;
        default: break;
    }
    fileButton.repaint();
}

// First of two steps: checks the file and asks for confirmation. The scan itself starts in
// onScanAudioConfirmed(). A cancelled chooser gives an empty File and ends here without a card.
void GlimmerodeAudioProcessorEditor::onScanAudioFileChosen (const juce::File& chosen)
{
    if (chosen == juce::File() || ! chosen.existsAsFile())
        return;

    // Read now and captured by the dialog's callback: a tempo changed while the card is open does
    // not affect this scan.
    double tempo = processorRef.getOwnPlayHead().tempo.load (std::memory_order_acquire);
    if (tempo <= 0.0)
        tempo = kFallbackTempo;

    const auto path = chosen.getFullPathName();
    auto dialog = std::make_unique<ConfirmDialog> ("Scan Audio?",
                                                   chosen.getFileName()
                                                       + " will be analyzed and mapped onto the roll as a spectrogram overlay. "
                                                         "May lag briefly while it processes.",
                                                   "Scan", 0, "Cancel");
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    dialog->onResult = [safe, path, tempo] (bool confirmed)
    {
        if (safe != nullptr)
            safe->onScanAudioConfirmed (confirmed, path, tempo);
    };
    showConfirmation (std::move (dialog));
}

void GlimmerodeAudioProcessorEditor::onScanAudioConfirmed (bool confirmed, const juce::String& path, double tempo)
{
    // Before the test, so that both answers close the card and bring the hosted plug-in's window
    // back.
    dismissConfirmation();
    if (! confirmed)
        return;

    processorRef.getSpectrogramScanner().startScan (path, tempo, 0.0);
    // JUCE restarts a timer that is already running, so there is no need to ask first whether it
    // is.
    startTimer (kTimerIntervalMs);
    repaint();
}

void GlimmerodeAudioProcessorEditor::onOverlayImageChosen (const juce::File& chosen)
{
    if (chosen == juce::File() || ! chosen.existsAsFile())
        return;
    // The editor is repainted only when the image could be loaded.
    if (pianoRoll->loadOverlayImage (chosen))
        repaint();
}

// Shows one card at a time over the whole window, and a newer card replaces the one before it. The
// hosted plug-in's window stays hidden meanwhile, and dismissConfirmation() is the counterpart
// that shows it again, so each dialog's onResult has to call it for Cancel as well.
void GlimmerodeAudioProcessorEditor::showConfirmation (std::unique_ptr<ConfirmDialog> dialog)
{
    hostedPluginPage.hidePluginWindow();
    if (activeDialog != nullptr)
        removeChildComponent (activeDialog.get());

    activeDialog = std::move (dialog);
    addAndMakeVisible (*activeDialog);
    activeDialog->setBounds (getLocalBounds());
    activeDialog->toFront (true);
}

void GlimmerodeAudioProcessorEditor::dismissConfirmation()
{
    if (activeDialog != nullptr)
    {
        // Moving the pointer into the queued callback empties activeDialog at once, so a new card
        // can be shown before the old one is destroyed, and resized() no longer sees the old one.
        removeChildComponent (activeDialog.get());
        // The card answers from inside its own handler: it goes once that has returned.
        juce::MessageManager::callAsync ([doomed = std::shared_ptr<ConfirmDialog> (std::move (activeDialog))] {});
    }
    // Outside the test, so the plug-in's window is asked to show even when no card was up.
    hostedPluginPage.showPluginWindow();
}

juce::String GlimmerodeAudioProcessorEditor::supportOsName (juce::SystemStats::OperatingSystemType type)
{
    // The support page sorts reports by these names; it knows no others.
    using OS = juce::SystemStats;
    static const std::pair<OS::OperatingSystemType, const char*> names[] = {
        { OS::Win2000, "Windows 2000" },  { OS::WinXP, "Windows XP" },       { OS::WinVista, "Windows Vista" },
        { OS::Windows7, "Windows 7" },    { OS::Windows8_0, "Windows 8.0" }, { OS::Windows8_1, "Windows 8.1" },
        { OS::Windows10, "Windows 10" },  { OS::Windows11, "Windows 11" }
    };

    // The match is exact. A system outside the table, such as macOS or Linux, falls through to
    // "Unknown OS".
    for (const auto& [known, name] : names)
        if (known == type)
            return name;
    return "Unknown OS";
}

juce::URL GlimmerodeAudioProcessorEditor::supportPageUrl() const
{
    // withParameter() returns a new URL each time, so the calls are chained; a result left unused
    // would lose its parameter.
    return juce::URL (kSupportPage)
        .withParameter ("v", kProductVersion)
        .withParameter ("os", supportOsName (juce::SystemStats::getOperatingSystemType()))
        .withParameter ("wrap", (processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone) ? "standalone" : "plugin");
}

void GlimmerodeAudioProcessorEditor::openSupportPage()
{
    // The true keeps the query parameters in the text. Without it the page would open with no
    // version, system or wrapper type.
    openUrlInBrowser (supportPageUrl().toString (true));
}

void GlimmerodeAudioProcessorEditor::confirmNewWorkspace()
{
    auto dialog = std::make_unique<ConfirmDialog> ("New Workspace?",
                                                   "Clears all notes, curves, expression lanes and trigger cues, and unloads the hosted synth. "
                                                   "Cannot be undone.",
                                                   "New Workspace", 1, "Cancel");
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    dialog->onResult = [safe] (bool confirmed)
    {
        if (safe != nullptr)
            safe->newWorkspace (confirmed);
    };
    showConfirmation (std::move (dialog));
}

// Empties the sketch in order: notes and view, lanes and cues, then hosted synth and effects, and
// last the switch to the built-in synth with its display. Nothing is touched before the answer is
// known to be yes, apart from closing the card.
void GlimmerodeAudioProcessorEditor::newWorkspace (bool confirmed)
{
    dismissConfirmation();
    if (! confirmed)
        return;

    auto& sequence = processorRef.getNoteSequence();
    sequence.clearNotes();
    // The last take's voice trace belonged to the old sketch: the roll starts an empty one.
    pianoRoll->beginVoiceFrames (-1);
    pianoRoll->resetTimelineLength();
    // Keeps the key scroll and the vertical zoom, and brings the horizontal zoom into 1 to 8: a
    // zoom of 12 becomes 8, while 3 stays 3.
    pianoRoll->setViewState (0.0f, pianoRoll->getScrollKey(), juce::jlimit (1.0f, 8.0f, pianoRoll->getHorizontalZoom()),
                            pianoRoll->getVerticalZoom());
    pianoRoll->repaint();

    std::vector<CCLane> noLanes;
    // An empty list replaces whatever lanes the sequence had.
    sequence.setCCLanes (noLanes);
    processorRef.getTriggerCues().clear();
    // Taken after the cues are cleared; in the other order the snapshots would still hold the old
    // cues.
    processorRef.refreshTriggerSnapshots();

    unloadHostedPlugin();
    for (int slot = 0; slot < 4; ++slot)
        processorRef.getFxChain().clearSlot (slot);
    // Comes after the synth is unloaded and the four effect slots are cleared, so that the latency
    // is worked out without them.
    processorRef.updateLatency();

    processorRef.useBuiltInSynth.exchange (true, std::memory_order_acq_rel);
    processorRef.useSamplerMode.exchange (false, std::memory_order_acq_rel);
    processorRef.resetParameterMappings();
    // The names are read again only after the mappings were reset, else the strip would go on
    // showing the old ones.
    parameterStrip.refreshParameterNames();
    parameterStrip.setSynthInfo ("Glimmerode Synth", "Fully MPE compatible out of the box", 0);

    // With the roll hidden a synth view is on screen, so the built-in synth's page takes the
    // hosted page's place and bounds at once. With the roll showing, only the tab's label has to
    // change.
    if (! pianoRoll->isVisible())
    {
        hostedPluginPage.setVisible (false);
        builtInSynthShell.setBounds (hostedPluginPage.getBounds());
        builtInSynthShell.showSynthPage();
        builtInSynthShell.setVisible (true);
        updateSynthViewChrome();
        parameterStrip.setVisible (true);
    }
    else
    {
        synthTabButton.setLabel (synthTabLabel());
    }
    pianoRoll->repaint();
}
