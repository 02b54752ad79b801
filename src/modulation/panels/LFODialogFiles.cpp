// The LFO dialog's file actions: saving presets, saving shapes, the saved-shapes menu with its
// deletions, and waveform import and export, all through the injectable chooser launcher.
#include "modulation/panels/LFODialog.h"

// Shared by the preset and waveform actions. The save flag picks the browser mode and the chooser
// slot, and onResult gets the chosen file, possibly long after this call has returned.
void LFODialog::launchChooser (const juce::String& title, const juce::String& pattern, bool save,
                               std::function<void (const juce::File&)> onResult)
{
    FileChooserRequest request;
    request.title = title;
    request.startLocation = lfoPresetsFolder();
    request.patterns = pattern;
    request.flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                         : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.slot = save ? ChooserSlot::save : ChooserSlot::open;
    // The result may come after the dialog is gone; it then applies to nothing.
    juce::Component::SafePointer<LFODialog> self (this);
    launcher->launch (request, [self, onResult = std::move (onResult)] (const juce::File& chosen)
    {
        // This check is what lets the callers' callbacks capture a plain this: they do not run
        // once the dialog has been deleted.
        if (self != nullptr)
            onResult (chosen);
    });
}

void LFODialog::savePresetWithChooser()
{
    launchChooser ("Save LFO Preset", "*.gllfop", true, [this] (const juce::File& chosen)
    {
        // The preset is gathered when the file is chosen, not when the chooser opens, so edits
        // made in between are saved as well.
        LfoPresetData preset;
        preset.cycles = cyclesSlider.getValue();
        preset.depth = depthSlider.getValue();
        preset.noteBeats = noteBeats;
        preset.tiedEndpoints = shapeCanvas.areEndsLinked();
        preset.perpMode = perpMode;
        preset.shape = shapeCanvas.getPoints();
        preset.depthEnv = depthEnvCanvas.getPoints();
        preset.speedEnv = speedEnvCanvas.getPoints();
        // An empty File as the result means nothing was written, and the combo then keeps its
        // list.
        if (saveLfoPresetFile (chosen, preset) != juce::File())
            refreshPresetCombo();
    });
}

void LFODialog::saveShape()
{
    saveCurrentShape (activeCanvasTab, activeCanvas().getPoints());
}

// Runs from a menu row whose callback holds no dialog, so it must not need one. The flag goes up
// before the deletion and stays up even if that fails; the reopened menu lists the shapes afresh
// either way.
void LFODialog::deleteSavedShape (const juce::File& shapeFile, const std::shared_ptr<bool>& refreshFlag)
{
    if (refreshFlag != nullptr)
        *refreshFlag = true;
    // The trash keeps the shape recoverable; deleting outright is the fallback when the move
    // fails.
    if (! shapeFile.moveToTrash())
        shapeFile.deleteFile();
}

// Row ids are the shape's index plus 1, since JUCE reports 0 for a menu closed without a choice.
// onSavedShapesMenuResult undoes the offset, so the two must change together.
juce::PopupMenu LFODialog::buildSavedShapesMenu (const std::vector<SavedShape>& shapes, std::shared_ptr<bool> deletedFlag)
{
    juce::PopupMenu menu;
    if (shapes.empty())
        menu.addItem (-1, "No saved shapes yet", false);
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const auto file = shapes[i].file;
        auto row = std::make_unique<SavedShapeRow> (shapes[i].name, renderShapeThumbnail (shapes[i].points, shapes[i].range01),
                                                    [file, deletedFlag] { deleteSavedShape (file, deletedFlag); });
        juce::PopupMenu::Item item (shapes[i].name);
        item.itemID = static_cast<int> (i) + 1;
        // The item's reference-counted pointer takes over the row, hence the release.
        item.customComponent = row.release();
        menu.addItem (std::move (item));
    }
    menu.addSeparator();
    menu.addItem (kImportItem, "Import shape from file...");
    menu.addItem (kExportItem, "Export current shape...");
    return menu;
}

void LFODialog::showSavedShapesMenu()
{
    auto shapes = listSavedShapes();
    // Shared between the rows, which raise the flag, and the menu callback, which reads it after
    // this function has returned.
    auto deleted = std::make_shared<bool> (false);
    auto menu = buildSavedShapesMenu (shapes, deleted);
    juce::WeakReference<LFODialog> self (this);
    // The callback keeps the very list the menu was built from, so an id still names the right
    // shape if the folder changes meanwhile.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&savedButton),
                        [self, shapes = std::move (shapes), deleted] (int id)
                        {
                            if (auto* dialog = self.get())
                                dialog->onSavedShapesMenuResult (id, shapes, *deleted);
                        });
}

void LFODialog::onSavedShapesMenuResult (int id, const std::vector<SavedShape>& shapes, bool deleted)
{
    // Must come first: a click on a row's delete cross also triggers the row, so id names the
    // shape just deleted and would load it into the canvas below.
    if (deleted)
    {
        // The menu comes back without the deleted shape, so several can go in a row.
        juce::WeakReference<LFODialog> self (this);
        // Posting the call lets the current menu callback finish before a new menu opens. The
        // dialog may be deleted in between, hence the weak reference.
        juce::MessageManager::callAsync ([self]
        {
            if (auto* dialog = self.get())
                dialog->showSavedShapesMenu();
        });
        return;
    }
    if (id == kImportItem)
    {
        launchChooser ("Import Waveform", "*.glwav", false, [this] (const juce::File& chosen)
        {
            juce::String refusal;
            auto points = importWaveformFile (chosen, refusal);
            // No points means nothing was imported and the canvas stays as it was. The user is
            // told only if there is a reason to give and a handler to show it.
            if (points.empty())
            {
                if (refusal.isNotEmpty() && onRefusal)
                    onRefusal ("Waveform not imported", chosen.getFileName() + ": " + refusal + ".");
                return;
            }
            activeCanvas().setPoints (std::move (points));
            // The preset highlight belongs to the shape tab, so an import into an envelope leaves
            // it alone.
            if (activeCanvasTab == 0)
                setSelectedShapePreset (-1);
            rebuildPreview();
        });
        return;
    }
    if (id == kExportItem)
    {
        launchChooser ("Export Waveform", "*.glwav", true,
                       [this] (const juce::File& chosen) { exportWaveformFile (chosen, activeCanvas().getPoints()); });
        return;
    }
    // Ids 0 and -1 match no branch and change nothing. Id 3 loads shapes[2]; the last argument is
    // true for the two envelope tabs.
    if (id >= 1 && id <= static_cast<int> (shapes.size()))
    {
        activeCanvas().setPoints (savedShapePointsFor (shapes[static_cast<size_t> (id - 1)], activeCanvasTab != 0));
        if (activeCanvasTab == 0)
            setSelectedShapePreset (-1);
        rebuildPreview();
    }
}
