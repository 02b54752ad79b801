// The File menu's file commands, and the audio export cards over the editor window: opened from the
// roll's Export panel, sized with the window, and a render in progress undone when the window goes.
#include "EditorTestSupport.h"

#include "files/audio/AudioExportTempFiles.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/view/RollExportSteps.h"
#include "pianoroll/view/RollViewSteps.h"

using namespace editortest;
using Tab = GlimmerodeAudioProcessorEditor::Tab;

namespace
{
    // Reduces a menu item to its id, text and enabled state, so that a whole menu can be compared
    // with one EXPECT_EQ on vectors. The order of the lines counts as well.
    struct MenuLine
    {
        int id;
        juce::String text;
        bool enabled;
        bool operator== (const MenuLine& o) const { return id == o.id && text == o.text && enabled == o.enabled; }
    };

    // Walks the top level of the menu only. A separator is written as "-", because its own text is
    // empty and would say little in a failure report.
    std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuLine> lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.itemID, item.isSeparator ? juce::String ("-") : item.text, item.isEnabled });
        }
        return lines;
    }

    // Turns the message loop for the given time, so that asynchronous callbacks posted by the
    // editor or by a render can arrive.
    void runMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}

class FileMenuAndExport : public EditorFixture
{
protected:
    // The last test counts the files left in the export temp folder and expects none, so every
    // test starts with the temp folder redirected.
    void SetUp() override
    {
        EditorFixture::SetUp();
        redirectTempFolder();
    }
};

TEST_F (FileMenuAndExport, theFileMenuListsTheFileCommandsWithUndoFollowingTheStore)
{
    auto& shell = openEditor();
    // In menu order, separators included, so positions in this list serve as indices too: Undo is
    // entry 8, after seven commands and one separator.
    const std::vector<MenuLine> expected {
        { 16, "New Workspace", true }, { 20, "Open Sketch (.gl)...", true }, { 21, "Save Sketch (.gl)...", true }, { 26, "Open Template...", true },
        { 27, "Save as Template...", true }, { 23, "Export...", true }, { 30, "Export MPE File...", true }, { 0, "-", true },
        { 4, "Undo        Ctrl+Z", false }, { 5, "Redo        Ctrl+Y", false }, { 0, "-", true },
        { 1, "Import MIDI / MPE...", true }, { 13, "Merge MIDI / MPE...", true }, { 7, "Scan Audio (Spectrogram)...", true },
        { 8, "Clear Scan", false }, { 10, "Import Image...", true }, { 11, "Clear Image", false }, { 0, "-", true },
        { 17, "Visualizer  (O)", true }, { 0, "-", true },
        { 14, "Help...", true }, { 28, "What's New", true }, { 29, "Report a Problem...", true },
    };
    EXPECT_EQ (linesOf (shell.buildFileMenu()), expected);

    // The snapshot is taken before the note is added. Undo therefore goes back to the empty
    // sequence, which is why the note count below is 0 again.
    processor->getNoteSequence().pushUndoSnapshot();
    processor->getNoteSequence().addNote (NoteData());
    EXPECT_TRUE (linesOf (shell.buildFileMenu())[8].enabled) << "Undo after an edit";

    shell.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuUndo);
    EXPECT_EQ (processor->getNoteSequence().getNoteCount(), 0);
    // A popup menu reports 0 when it is dismissed without a choice. The call only has to return.
    shell.handleFileMenuResult (0);
}

TEST_F (FileMenuAndExport, theVisualizerItemOpensOneMoreWindowAndTellsHowManyAreOpen)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    // Builds a new menu on every call, since the item's text changes with the number of open
    // windows.
    const auto visualizerText = [&shell]
    {
        for (const auto& line : linesOf (shell.buildFileMenu()))
            if (line.id == 17)
                return line.text;
        return juce::String();
    };

    // Seven requests against a limit of six: the loop ends with six windows, and the text counts
    // those, not the requests.
    for (int open = 1; open <= 7; ++open)
        shell.handleFileMenuResult (17);
    EXPECT_EQ (roll.visualizerWindows.size(), 6u) << "a seventh is refused";
    EXPECT_EQ (visualizerText(), "New Visualizer  (O)  -  6 open");
    EXPECT_TRUE (processor->visualizer.visualizerOpen.load());

    RollToolCommands { roll }.closeAllVisualizers();
    EXPECT_EQ (visualizerText(), "Visualizer  (O)");
    EXPECT_FALSE (processor->visualizer.visualizerOpen.load());
}

TEST_F (FileMenuAndExport, exportOpensTheRollsPanelOnTheRollTabWithTheFormatFollowingTheOutputMode)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    // Ctrl+S followed by Escape leaves the panel closed with Sketch as its last tab. Export from
    // the menu must then reopen it on that tab, even though the Synth tab is in front.
    roll.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    shell.setActiveTab (Tab::synthView);

    shell.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuExport);
    EXPECT_EQ (shell.getActiveTab(), Tab::pianoRoll);
    EXPECT_TRUE (roll.panelFlags.exportPanelOpen);
    EXPECT_EQ (RollViewSteps { roll }.getExportTab(), PianoRollEditor::kExportTabSketch) << "the tab is kept";
    // The format is worked out separately from the tab: the panel shows Sketch while the effective
    // format is MPE MIDI.
    EXPECT_EQ (RollExportSteps { roll }.getEffectiveExportFormat(), PianoRollEditor::kExportMpeMidi);
}

TEST_F (FileMenuAndExport, theExportAudioCardCoversTheWindowAndFollowsItsSize)
{
    auto& shell = openEditor();
    // Asserted first, because calling an empty std::function throws.
    ASSERT_TRUE (shell.getPianoRoll()->onExportAudio != nullptr);
    shell.getPianoRoll()->onExportAudio();

    auto* card = shell.getAudioExport().getExportSettingsModal();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getParentComponent(), &shell);
    EXPECT_EQ (card->getBounds(), shell.getLocalBounds());
    // Width and height grow by different amounts, so a card that followed only one of them, or
    // mixed them up, would fail.
    shell.setSize (shell.getWidth() + 100, shell.getHeight() + 50);
    EXPECT_EQ (card->getBounds(), shell.getLocalBounds());

    // The card has to be gone as soon as the key is handled. The messages are turned only after
    // the check, for whatever is still queued.
    card->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (shell.getAudioExport().getExportSettingsModal(), nullptr);
    runMessages (20);
}

TEST_F (FileMenuAndExport, closingTheWindowDuringARenderGivesTheProcessorItsOutputBack)
{
    auto& shell = openEditor();
    processor->getNoteSequence().addNote (NoteData());
    // A ten second tail lengthens the render, so that it is still going when the editor is
    // destroyed below.
    shell.getAudioExport().audioExportSettings.tailSeconds = 10.0;
    shell.getAudioExport().startAudioExportRender();
    ASSERT_TRUE (processor->offlineRenderActive.load());
    ASSERT_FALSE (processor->outputEnabled.load());

    // From here on shell is a dangling reference, so only the processor is asked. Both flags must
    // be restored by the destruction itself, as no message has run yet.
    editor.reset();
    EXPECT_TRUE (processor->outputEnabled.load());
    EXPECT_FALSE (processor->offlineRenderActive.load());
    // Gives the render's ending time to arrive. With no window left to take the result, the
    // temporary file has to be removed then.
    runMessages (50);
    EXPECT_EQ (getAudioExportTempFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 0)
        << "the render that finds no window deletes its file";
}
