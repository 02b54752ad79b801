// How the mixer page fills an effect slot or the generator slot: the pickers over the scanner's
// list, the file choosers, the loads and their completions, the generator's window, and the
// notifications the chain and the generator send before a plug-in goes away.
#include "fx/panels/FxEditorWindows.h"

#include "hosting/PluginScanner.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
/** Lower-case name fragments of known MIDI generators, tried in this order. */
const char* const kGeneratorFragments[] = {
    "chordz", "scaler", "cthulhu", "ripchord", "instachord", "instacomposer", "chordjam", "riffer",
    "chordpotion", "phrasebox", "orb producer", "captain chords", "rapidcomposer", "harvest", "chord prism"
};

// Answers whether the list holds anything makeEffectEntries can offer, so a full list made up of
// other tiers still counts as having none.
bool hasEffectTier (const juce::Array<ScannedPlugin>& list)
{
    for (const auto& plugin : list)
        if (plugin.tier == PluginTier::NotCompatible || plugin.tier == PluginTier::Unknown)
            return true;
    return false;
}
} // namespace

// Hooks the page into the chain and the generator. The two window callbacks act within the call
// itself, because a plug-in's editor has to be destroyed before the plug-in; the missing-plug-in
// text is display only and is posted to the message thread instead.
void FxMixerPanel::installNotifications()
{
    juce::WeakReference<FxMixerPanel> weak (this);
    auto& chain = processor->getFxChain();
    chain.onSlotWillChange = [this] (int slot)
    {
        // An index outside the slot range would read past both window arrays below.
        if (! juce::isPositiveAndBelow (slot, kNumSlots))
            return;
        // Both holders are emptied, whichever of them has a window; resetting an empty one does
        // nothing.
        floatingWindows[(size_t) slot].reset();
        dockedFrames[(size_t) slot].reset();
    };
    processor->getMidiGenerator().onWillUnload = [this] { generatorWindow.reset(); };
    chain.onPluginMissing = [weak] (int slot, const juce::String& displayName)
    {
        // Slots are counted from 0 but shown from 1, so slot 0 with an empty display name gives
        // "Slot 1: effect not found - kept, will re-save".
        const auto message = "Slot " + juce::String (slot + 1) + ": " + (displayName.isNotEmpty() ? displayName : juce::String ("effect"))
                             + " not found - kept, will re-save";
        // The posted lambda may run after the panel is gone, so it carries its own copy of the
        // text and resolves the weak reference when it runs, not when it is posted.
        juce::MessageManager::callAsync ([weak, message]
                                         {
                                             if (auto* panel = weak.get())
                                                 panel->setStatusMessage (message);
                                         });
    };
}

// Collects the picker rows in two passes over one list, so the NotCompatible tier comes first and
// Unknown after it, with the scanner's order kept inside each tier.
std::vector<FxPickerEntry> FxMixerPanel::makeEffectEntries()
{
    auto& scanner = processor->getPluginScanner();
    auto list = scanner.copyList();
    // The cached results are read only when the list has nothing to offer. The list is a copy, so
    // it must be fetched again to show what the cache brought in.
    if (! hasEffectTier (list) && scanner.loadScanResultsCache())
        list = scanner.copyList();

    std::vector<FxPickerEntry> entries;
    // With A (Unknown), B (NotCompatible) and C (Unknown) in the list, the rows come out as B, A,
    // C, and the third field is true for B alone.
    for (const int tier : { (int) PluginTier::NotCompatible, (int) PluginTier::Unknown })
        for (const auto& plugin : list)
            if (plugin.tier == tier)
                entries.push_back ({ plugin.name, plugin.file, tier == PluginTier::NotCompatible });
    return entries;
}

// Picks generators by name instead of by tier, and drops entries whose file no longer exists on
// disk.
std::vector<FxPickerEntry> FxMixerPanel::makeGeneratorEntries()
{
    auto& scanner = processor->getPluginScanner();
    auto list = scanner.copyList();
    // Unlike the effect list, the cache is tried only when the list is completely empty, not when
    // it merely lacks a match.
    if (list.isEmpty() && scanner.loadScanResultsCache())
        list = scanner.copyList();

    std::vector<FxPickerEntry> entries;
    for (const auto& plugin : list)
    {
        // The fragments are lower case and contains() is case-sensitive, so "Scaler 2" has to
        // become "scaler 2" before it can match "scaler".
        const auto lower = plugin.name.toLowerCase();
        for (const auto* fragment : kGeneratorFragments)
        {
            if (! lower.contains (fragment))
                continue;
            // A path that the scanner lists twice is offered once; the first entry's name is kept.
            const bool taken = std::any_of (entries.begin(), entries.end(), [&plugin] (const FxPickerEntry& e) { return e.path == plugin.file; });
            if (plugin.file.isNotEmpty() && juce::File (plugin.file).exists() && ! taken)
                entries.push_back ({ plugin.name, plugin.file, true });
            // One matching fragment settles the plug-in, whether or not it was added, so a name
            // containing two fragments is not handled twice.
            break;
        }
    }
    return entries;
}

void FxMixerPanel::showPicker (std::unique_ptr<FxPickerPopup> picker, juce::Rectangle<float> target)
{
    // The raw pointer is taken before the move below empties the unique_ptr; from then on the
    // call-out box owns the picker.
    openPicker = picker.get();
    // With no parent component the call-out box expects screen coordinates, while the target is in
    // the panel's own.
    const auto screenArea = localAreaToGlobal (target.getSmallestIntegerContainer());
    juce::CallOutBox::launchAsynchronously (std::move (picker), screenArea, nullptr);
}

FxMixerPanel::FxPickerPopup* FxMixerPanel::getOpenPicker() const noexcept
{
    // Gives null when no picker was shown or the last one has been deleted.
    return dynamic_cast<FxPickerPopup*> (openPicker.getComponent());
}

std::unique_ptr<FxMixerPanel::FxPickerPopup> FxMixerPanel::makeEffectPicker (int slot)
{
    auto entries = makeEffectEntries();
    auto picker = std::make_unique<FxPickerPopup> (entries, processor->getPluginScanner().isListReady());
    // The picker lives in its own call-out box and may outlive the panel, so its callbacks hold a
    // weak reference and do nothing once the panel is gone.
    juce::WeakReference<FxMixerPanel> weak (this);
    picker->onChoose = [weak, slot] (juce::File file)
    {
        if (auto* panel = weak.get())
            panel->loadSlotFromFile (slot, file);
    };
    picker->onBrowse = [weak, slot]
    {
        if (auto* panel = weak.get())
            panel->browseForEffect (slot);
    };
    return picker;
}

std::unique_ptr<FxMixerPanel::FxPickerPopup> FxMixerPanel::makeGeneratorPicker()
{
    auto entries = makeGeneratorEntries();
    auto picker = std::make_unique<FxPickerPopup> (entries, processor->getPluginScanner().isListReady());
    picker->kindWord = "MIDI generators";
    juce::WeakReference<FxMixerPanel> weak (this);
    picker->onChoose = [weak] (juce::File file)
    {
        if (auto* panel = weak.get())
            panel->loadGeneratorFromFile (file);
    };
    picker->onBrowse = [weak]
    {
        if (auto* panel = weak.get())
            panel->browseForGenerator();
    };
    return picker;
}

void FxMixerPanel::showEffectPicker (int slot)
{
    // The strip areas used as anchor come from the layout, so it is refreshed first.
    updateLayout();
    // The clamp affects just the strip the box points at; the picker keeps the slot number as it
    // was given.
    showPicker (makeEffectPicker (slot), stripAreas[(size_t) juce::jlimit (0, kNumSlots - 1, slot)]);
}

void FxMixerPanel::showGeneratorPicker()
{
    updateLayout();
    showPicker (makeGeneratorPicker(), generatorStripArea);
}

void FxMixerPanel::browseForEffect (int slot)
{
    FileChooserRequest request;
    request.title = "Load Effect";
    request.patterns = "*.vst3;*.clap";
    // Directories can be chosen as well as files because a VST3 plug-in may be a bundle, which is
    // a folder on disk.
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories;
    juce::WeakReference<FxMixerPanel> weak (this);
    fileChooser->launch (request, [weak, slot] (const juce::File& chosen)
                         {
                             // The answer comes through a callback, so the panel is checked again,
                             // and an empty path loads nothing.
                             if (auto* panel = weak.get())
                                 if (chosen.getFullPathName().isNotEmpty())
                                     panel->loadSlotFromFile (slot, chosen);
                         });
}

void FxMixerPanel::browseForGenerator()
{
    FileChooserRequest request;
    request.title = "Load MIDI Generator";
    request.patterns = "*.vst3;*.clap";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories;
    juce::WeakReference<FxMixerPanel> weak (this);
    fileChooser->launch (request, [weak] (const juce::File& chosen)
                         {
                             if (auto* panel = weak.get())
                                 if (chosen.getFullPathName().isNotEmpty())
                                     panel->loadGeneratorFromFile (chosen);
                         });
}

void FxMixerPanel::loadSlotFromFile (int slot, juce::File file)
{
    juce::WeakReference<FxMixerPanel> weak (this);
    processor->getFxChain().loadSlotFromFile (slot, file, processor->getSynthHost().getFormatManager(),
                                              [weak, slot] (bool ok, juce::String)
                                              {
                                                  auto* panel = weak.get();
                                                  if (panel == nullptr)
                                                      return;
                                                  // Latency and display are refreshed after a failed
                                                  // load too; the editor opens only after a successful
                                                  // one.
                                                  panel->processor->updateLatency();
                                                  panel->repaint();
                                                  if (ok)
                                                      panel->showSlotEditor (slot);
                                              });
}

void FxMixerPanel::loadGeneratorFromFile (juce::File file)
{
    juce::WeakReference<FxMixerPanel> weak (this);
    processor->getMidiGenerator().loadFromFile (file, processor->getSynthHost().getFormatManager(),
                                                [weak] (bool ok, juce::String)
                                                {
                                                    auto* panel = weak.get();
                                                    if (panel == nullptr)
                                                        return;
                                                    // Success opens the generator's window, while
                                                    // failure is reported in the status line; the error
                                                    // text passed in is not shown.
                                                    if (ok)
                                                        panel->showGeneratorEditor();
                                                    else
                                                        panel->setStatusMessage ("MIDI GEN: could not load that plugin");
                                                    panel->repaint();
                                                });
}

void FxMixerPanel::showGeneratorEditor()
{
    auto& generator = processor->getMidiGenerator();
    auto* plugin = generator.getPlugin();
    if (plugin == nullptr)
        return;
    if (generatorWindow != nullptr)
    {
        // There is one generator window, so a second request raises it, without taking keyboard
        // focus, instead of creating another editor.
        generatorWindow->toFront (false);
        return;
    }
    // A plug-in may have no editor, in which case no window is created.
    auto* editor = plugin->createEditorIfNeeded();
    if (editor == nullptr)
        return;

    generatorWindow = makeGenFloatWindow (generator.getName(), *this);
    // The window owns the editor from here on, so resetting generatorWindow also deletes the
    // editor. This is what the unload paths rely on.
    generatorWindow->setContentOwned (editor, true);
    // Small editors still get a usable window: one of 180 by 300 gives a window of 220 by 300.
    generatorWindow->centreWithSize (juce::jmax (220, editor->getWidth()), juce::jmax (120, editor->getHeight()));
    generatorWindow->setVisible (true);
}
