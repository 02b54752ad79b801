// Editor window: choosing the instrument. The synth menu under the Synth page's "Browse..." button,
// the VST3 chooser, the tab button's "Unload Synth" menu, loads started from the editor with their
// posted results, onPluginLoaded (the plug-in's editor, the window fitted around it, cleared
// mappings and the MPE hint), and the scan-paths menu behind the page's gear button.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/DetachedSynthWindow.h"
#include "editor/MenuAfterPress.h"
#include "editor/SynthMenuRules.h"
#include "fx/MappableParameter.h"
#include "hosting/PluginLoadLog.h"
#include "hosting/PluginScanner.h"
#include "hosting/ScanPaths.h"
#include "hosting/panels/SynthListBox.h"
#include "hosting/panels/PluginWindowOrder.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

namespace
{
// A dismissed JUCE menu returns 0, so the ids start at 1. Detected synths count up from
// kFirstDetectedSynth without an upper end, so every fixed id must stay below 100.
enum SynthMenuId
{
    kBrowseForVst3 = 1,
    kUnloadHosted = 2,
    kScanForAll = 3,
    kBuiltInSynth = 50,
    kBuiltInSampler = 51,
    kFirstDetectedSynth = 100
};

// These ids may overlap those of SynthMenuId, because each menu has its own result handler. Within
// this menu the ranges must stay apart: 200 to 299 for removing paths, 301 to 303 for the modes.
enum ScanPathsMenuId
{
    // Shared by rows that only show text. They are added disabled, so the handler needs no case
    // for this id.
    kDisabledRow = -1,
    kAddScanPath = 100,
    kFirstRemoveId = 200,
    // The three mode ids must stay consecutive and in this order: the stored pluginHostingMode is
    // the chosen id minus kModeAuto.
    kModeAuto = 301,
    kModeEmbedded = 302,
    kModeNativeWindow = 303,
    // Past 100 paths the first id range would run into the mode ids: later paths count from here.
    kLateRemoveIdBase = 1000
};

// Gives the first range the ids 200 to 299, which end just below kModeAuto at 301.
constexpr int kRemoveIdsInFirstRange = 100;
constexpr int kUnloadSynthTabItem = 1;
// The bytes go through CharPointer_UTF8 because a juce::String made from a plain char literal
// expects ASCII.
const juce::String kTick (juce::CharPointer_UTF8 ("\xe2\x9c\x93 "));

constexpr int kFitMinWidth = 900;
constexpr int kFitMinHeight = 400;
// The margins are the room kept around the plug-in's editor: an 800x600 editor asks for 822x729,
// and the minimum width then raises 822 to 900.
constexpr int kFitWidthMargin = 22;
constexpr int kFitHeightMargin = 129;
// On a scaled display, an editor larger than this in either direction is taken to have reported
// physical pixels.
constexpr int kScaledEditorWidth = 1400;
constexpr int kScaledEditorHeight = 900;
// These two are the floor for the window's largest allowed size, used as it stands when the
// displays are small or their area is unknown.
constexpr int kLimitMinWidth = 2000;
constexpr int kLimitMinHeight = 1200;
constexpr int kLimitDisplayMargin = 64;
constexpr int kLimitGrowth = 200;
} // namespace

// Sorts a setup note by its wording: 0 for ready, 1 for everything not recognised, 2 for no MPE, 3
// for unknown. The order of the tests matters: "MPE presets not supported" also contains a phrase
// of the ready group and gives 2 only because the negative phrases come first.
int SynthMenuRules::mpeReadinessKind (const juce::String& setupNote)
{
    // The phrases below are written in lower case, so the note is lowered once here.
    const auto note = setupNote.toLowerCase();

    if (SynthListBox::noteMentionsAny (note, { "no mpe", "not supported", "basic midi only" }))
        return 2;
    if (SynthListBox::noteMentionsAny (note, { "ready", "out of the box", "mpe presets" }))
        return 0;
    if (note.contains ("may or may not"))
        return 3;
    return 1;
}

// Keeps the part after the last slash and cuts only the last extension:
// "/usr/lib/vst3/My.Synth.vst3" becomes "My.Synth". A path without a slash is used whole.
juce::String SynthMenuRules::pluginDisplayName (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const int dot = name.lastIndexOfChar ('.');
    // A dot in first place is part of the name, not the start of an extension, so ".synth" comes
    // back unchanged.
    return dot > 0 ? name.substring (0, dot) : name;
}

void GlimmerodeAudioProcessorEditor::appendEditorLogLine (const juce::String& text)
{
    appendEditorLoadStep (text);
}

//==================================================================================================
juce::PopupMenu GlimmerodeAudioProcessorEditor::buildSynthMenu()
{
    // The menu is built anew each time it opens, from the host, the scanner and the two instrument
    // flags, so ticks, detected synths and the unload row reflect the state at that moment.
    auto& scanner = processorRef.getPluginScanner();
    auto& host = processorRef.getSynthHost();
    const bool loaded = host.isPluginLoaded();
    const bool builtIn = processorRef.useBuiltInSynth.load (std::memory_order_acquire);
    const bool sampler = processorRef.useSamplerMode.load (std::memory_order_acquire);

    juce::PopupMenu menu;
    // chooseBuiltInSampler sets useBuiltInSynth as well, so the synth's tick must also check that
    // the sampler is off. Without that check both rows would be ticked.
    menu.addItem (kBuiltInSynth, (builtIn && ! sampler && ! loaded ? kTick : juce::String()) + "Glimmerode Synth (early beta)");
    menu.addItem (kBuiltInSampler, (sampler ? kTick : juce::String()) + "Glimmerode Sampler (early beta)");
    menu.addSeparator();
    menu.addItem (kBrowseForVst3, "Browse for VST3...");

    if (scanner.hasList())
    {
        menu.addSeparator();
        menu.addSectionHeader ("Detected Synths");
        const auto list = scanner.copyList();

        // The id carries the position in the list: the third detected synth gets 102, and
        // handleSynthMenuResult subtracts 100 to find it again.
        for (int i = 0; i < list.size(); ++i)
            menu.addItem (kFirstDetectedSynth + i, list.getReference (i).name);
    }

    menu.addSeparator();
    // Only the wording depends on isListReady. The rows above depend on hasList, so the two can
    // differ.
    menu.addItem (kScanForAll, scanner.isListReady() ? "Re-scan for all VSTs..." : "Scan for all VSTs...");

    if (loaded)
    {
        menu.addSeparator();
        menu.addItem (kUnloadHosted, "Unload: " + host.getPluginName());
    }

    return menu;
}

// Tries the cheapest source first: the cached results are read only when the scanner has no list,
// and a scan starts only when the cache gives none either.
void GlimmerodeAudioProcessorEditor::showSynthMenu()
{
    auto& scanner = processorRef.getPluginScanner();

    // The menu opens at once all the same: before any scan it has no detected synths.
    if (! scanner.hasList() && ! scanner.loadScanResultsCache())
        hostedPluginPage.startScan (false);

    // showMenuAsync returns at once and the editor can be deleted while the menu is open. The
    // SafePointer turns null in that case, where a captured this would dangle.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    buildSynthMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&hostedPluginPage.getBrowseButton()),
                                    [safe] (int result)
                                    {
                                        // A result of 0 means the menu was dismissed without a
                                        // choice.
                                        if (safe != nullptr && result != 0)
                                            safe->handleSynthMenuResult (result);
                                    });
}

// Fixed rows are handled in the switch. Whatever is left from 100 upwards is a detected synth,
// looked up by position.
void GlimmerodeAudioProcessorEditor::handleSynthMenuResult (int itemId)
{
    switch (itemId)
    {
        case kBuiltInSynth:
        case kBuiltInSampler:
            if (itemId == kBuiltInSampler)
                chooseBuiltInSampler();
            else
                chooseBuiltInSynth();
            // Comes after the choice because setActiveTab picks its page from the instrument flags
            // and from whether a plug-in is loaded, both of which the chosen method has just
            // changed.
            setActiveTab (Tab::synthView);
            return;

        case kBrowseForVst3:
            browseForVst3Plugin();
            return;

        case kUnloadHosted:
            unloadHostedPlugin();
            synthTabButton.setLabel ("Synth");
            repaint();
            return;

        case kScanForAll:
            hostedPluginPage.confirmDeepScan();
            return;

        default:
            break;
    }

    // Ids below 100 that the switch did not take belong to no row and are ignored.
    if (itemId < kFirstDetectedSynth)
        return;

    const auto list = processorRef.getPluginScanner().copyList();
    const int index = itemId - kFirstDetectedSynth;
    // The list is copied again here, so the index is checked against its present size. An index
    // past its end gives an empty path, and nothing is loaded.
    const auto path = juce::isPositiveAndBelow (index, list.size()) ? list.getReference (index).file : juce::String();

    if (path.isNotEmpty())
        loadHostedPluginFile (path, true);
}

void GlimmerodeAudioProcessorEditor::browseForVst3Plugin()
{
    // A VST3 bundle is a folder on Linux: the chooser takes folders as well as files.
    const FileChooserRequest request { "Select a VST3 plugin", juce::File(), "*.vst3",
                                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                           | juce::FileBrowserComponent::canSelectDirectories,
                                       ChooserSlot::open };
    // The chooser answers later, possibly after this editor is gone. An empty File is taken as no
    // choice and leaves the current instrument alone.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    chooserLauncher.launch (request, [safe] (const juce::File& chosen)
    {
        if (safe != nullptr && chosen != juce::File())
            safe->loadHostedPluginFile (chosen.getFullPathName(), false);
    });
}

// Starts a load and returns before its result is known. The page shows the busy state until the
// posted callback clears it and hands over to onPluginLoaded. The flag fromDetectedList only adds
// a log line to that callback.
void GlimmerodeAudioProcessorEditor::loadHostedPluginFile (const juce::String& path, bool fromDetectedList)
{
    // The floating window and the old editor go before the host is asked to load, so the page does
    // not keep showing an editor whose plug-in may be replaced. If the load fails, onPluginLoaded
    // can create it again.
    hostedPluginPage.destroyDetachedWindow();
    hostedPluginPage.clearPluginEditor();
    hostedPluginPage.setLoadingStatus (true, SynthMenuRules::pluginDisplayName (path));
    setActiveTab (Tab::synthView);

    // The host may call back on any thread: the result goes to the message thread, and is dropped
    // there when this editor is gone.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    processorRef.getSynthHost().loadPluginFromFile (path, [safe, fromDetectedList] (bool success, const juce::String& message)
    {
        // success and message are copied into the posted lambda. The message arrives as a
        // reference that need not outlive the host's call, while the lambda runs later.
        juce::MessageManager::callAsync ([safe, fromDetectedList, success, message]
        {
            if (safe == nullptr)
                return;

            if (fromDetectedList)
                safe->appendEditorLogLine ("  [8b] callAsync callback entered (success=" + juce::String (success ? "true" : "false") + ")");

            // The busy state ends on failure as well as on success, and before onPluginLoaded puts
            // an editor in the page or a warning on the screen.
            auto& page = safe->hostedPluginPage;
            page.clearBusyState();
            page.setBrowserControlsVisible (true);
            page.repaint();
            safe->onPluginLoaded (success, message);
        });
    });
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::onPluginLoaded (bool success, const juce::String& message)
{
    // Runs on the message thread after a load. A failure restores the old editor where it can,
    // warns and returns. A success switches the instrument flags, drops old bindings, installs the
    // new editor, fits the window and only then shows the synth view.
    auto& p = processorRef;
    auto& host = p.getSynthHost();

    // Only a successful load takes the notice down. After a failure it stays, since there may
    // still be no instrument.
    if (success && mpeNotice.visible)
    {
        mpeNotice.visible = false;

        if (mpeNoticeOverlay != nullptr)
        {
            removeChildComponent (mpeNoticeOverlay.get());
            mpeNoticeOverlay.reset();
        }

        repaint();
    }

    if (! success)
    {
        // A failed file scan leaves the previous plug-in in place: show it again.
        if (host.isPluginLoaded() && ! hostedPluginPage.hasPluginEditor())
        {
            // The host can return no editor. The page, the tab and the label then stay as they
            // are, and only the warning below is shown.
            if (auto* editor = host.createPluginEditor())
            {
                hostedPluginPage.setPluginEditor (editor, host.getPluginName());
                setActiveTab (Tab::synthView);
                synthTabButton.setLabel ("Piano Roll");
            }
        }

        // With no display there is nowhere to put a message box, so the warning is skipped.
        if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Failed to load plugin", message);

        return;
    }

    // The plug-in replaces either built-in instrument. Both flags must be cleared before
    // setActiveTab below, which reads them again, as synthTabLabel does.
    p.useBuiltInSynth.exchange (false, std::memory_order_acq_rel);
    p.useSamplerMode.exchange (false, std::memory_order_acq_rel);

    // The old instrument's bindings go; the effect slots did not change, so the bindings to their
    // mixes stay and keep moving them.
    for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters; ++i)
        if (const auto* param = p.getMappableParameter (i);
            param != nullptr && param->getTargetParameterIndex() != MappableParameter::kTargetEffectMix)
            p.clearParameterMapping (i);

    // Follows the loop above so that the strip no longer shows the bindings just cleared.
    parameterStrip.refreshParameterNames();
    const auto name = host.getPluginName();
    synthTabButton.setLabel (name);
    // Done again although loadHostedPluginFile did it: setActiveTab gives the page an editor
    // whenever a plug-in is loaded and the page has none, so one can have appeared since.
    hostedPluginPage.destroyDetachedWindow();
    hostedPluginPage.clearPluginEditor();

    appendEditorLogLine ("  [9] createHostedEditor()...");
    juce::AudioProcessorEditor* editor = nullptr;

    // createEditorIfNeeded hands back an editor that is still active instead of a new one, which
    // is another reason to clear the page first. A plug-in without an editor leaves the pointer
    // null, and the steps below allow for that.
    if (auto* instance = host.getPluginInstance(); instance != nullptr && instance->hasEditor())
        editor = instance->createEditorIfNeeded();

    appendEditorLogLine ("  [10] createHostedEditor() returned "
                         + (editor != nullptr ? "OK (" + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()) + ")"
                                              : juce::String ("nullptr")));

    if (editor != nullptr)
        appendEditorLogLine (juce::String (juce::CharPointer_UTF8 ("  [11] setEditor() \xe2\x80\x94 hosting mode: "))
                             + (usesNativePluginWindow (name) ? "Native Window" : "Embedded"));

    hostedPluginPage.setPluginEditor (editor, name);
    appendEditorLogLine ("  [12] setEditor() complete");

    // This load's editor is in place: the tick must not take the new load for one made elsewhere
    // and replace the editor with a second one.
    watch.synthLoaded = true;
    watch.synthLoadGeneration = host.getLoadGeneration();

    if (editor != nullptr)
    {
        if (UserSettings::instance().synthOpensDetached)
            hostedPluginPage.setDetached (true);

        // The main window is fitted only when the editor sits inside it. With a floating editor
        // its size is left alone.
        if (hostedPluginPage.getDetachedWindow() == nullptr)
        {
            const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
            const auto fit = SynthMenuRules::fitWindowToPluginEditor (editor->getWidth(), editor->getHeight(), getWidth(), getHeight(),
                                                                      display, totalDisplayArea());
            // The limits are raised before the new size is set. Each is at least 200 above the
            // fitted size, so the bounds below stay within them.
            setResizeLimitsAtScale (fit.maxWidth, fit.maxHeight);

            // In full screen the window keeps its bounds, but the new limits apply all the same.
            if (! isFullscreen)
                setBounds (getX(), getY(), fit.width, fit.height);
        }
    }

    // Called only now that the flags are cleared and the page has its editor: setActiveTab would
    // otherwise see an empty page and create an editor of its own.
    setActiveTab (Tab::synthView);

    if (! hostedPluginPage.hasPluginEditor())
        hostedPluginPage.repaint();

    // setActiveTab fills an empty strip with the plug-in's name and kind 3 as a stopgap. This
    // later call replaces that with the note and kind found for the plug-in.
    const auto note = findSetupNote (name);
    parameterStrip.setSynthInfo (name, note, SynthMenuRules::mpeReadinessKind (note));
    synthTabButton.setLabel ("Piano Roll");
}

// Works out the window size for a docked plug-in editor, and the resize limits that go with it.
// For an 1800x1200 editor at scale 2 in a 1000x700 window, the editor counts as 900x600, asks for
// 922x729, and the window becomes 1000x729 if the display has room.
SynthMenuRules::WindowFit SynthMenuRules::fitWindowToPluginEditor (
    int pluginWidth, int pluginHeight, int editorWidth, int editorHeight, const juce::Displays::Display* display,
    juce::Rectangle<int> allDisplays)
{
    int w = pluginWidth, h = pluginHeight;

    // Big editors on scaled displays report physical pixels: take them at their logical size.
    if (display != nullptr && display->scale > 1.0 && (w > kScaledEditorWidth || h > kScaledEditorHeight))
    {
        w = (int) (w / display->scale);
        h = (int) (h / display->scale);
    }

    WindowFit fit;
    // The window only grows at this step: the present size wins over a smaller request.
    fit.width = juce::jmax (editorWidth, juce::jmax (kFitMinWidth, w + kFitWidthMargin));
    fit.height = juce::jmax (editorHeight, juce::jmax (kFitMinHeight, h + kFitHeightMargin));

    if (display != nullptr)
    {
        // Clamping to the display comes last and so overrides the minimum: with 800 pixels of
        // usable width the result is 800, not 900.
        fit.width = juce::jmin (fit.width, display->userArea.getWidth());
        fit.height = juce::jmin (fit.height, display->userArea.getHeight());
    }

    // An empty area, as when no display is known, adds nothing, and the limits then come from the
    // floors and the growth margin. With 2560x1440 in all, they are at least 2624x1504.
    const bool haveArea = allDisplays.getWidth() >= 1 && allDisplays.getHeight() >= 1;
    fit.maxHeight = juce::jmax (kLimitMinHeight, haveArea ? allDisplays.getHeight() + kLimitDisplayMargin : 0, fit.height + kLimitGrowth);
    fit.maxWidth = juce::jmax (kLimitMinWidth, haveArea ? allDisplays.getWidth() + kLimitDisplayMargin : 0, fit.width + kLimitGrowth);
    return fit;
}

// Looks for a note in three steps: an entry with exactly this name, then the longest entry name
// contained in the plug-in's name, then a general text. The result is therefore not empty.
juce::String GlimmerodeAudioProcessorEditor::findSetupNote (const juce::String& pluginName)
{
    auto& scanner = processorRef.getPluginScanner();

    // Only the cache is tried here. Looking up a note does not start a scan.
    if (! scanner.hasList())
        scanner.loadScanResultsCache();

    juce::String note;

    if (scanner.hasList())
    {
        const auto list = scanner.copyList();

        for (const auto& entry : list)
        {
            if (entry.name == pluginName)
            {
                note = entry.setupNote;
                break;
            }
        }

        // Also reached when the exact entry exists but has an empty note.
        if (note.isEmpty())
        {
            int longest = -1;

            for (const auto& entry : list)
            {
                // The longest contained name is the most specific: for "Synth Pro X", an entry
                // "Synth Pro" beats "Synth". On equal lengths the earlier entry stays.
                if (entry.setupNote.isNotEmpty() && pluginName.containsIgnoreCase (entry.name) && entry.name.length() > longest)
                {
                    longest = entry.name.length();
                    note = entry.setupNote;
                }
            }
        }
    }

    // mpeReadinessKind looks for the words "may or may not" to return 3. Rewording this text
    // without changing that test would turn the unknown kind into 1.
    if (note.isEmpty())
        note = pluginName + " may or may not be MPE compatible.\nPlease refer to " + pluginName
             + "'s documentation for MPE setup instructions.";

    return note;
}

//==================================================================================================
juce::PopupMenu GlimmerodeAudioProcessorEditor::buildSynthTabMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processorRef.getSynthHost().getPluginName());
    menu.addSeparator();
    menu.addItem (kUnloadSynthTabItem, "Unload Synth");
    return menu;
}

void GlimmerodeAudioProcessorEditor::showSynthTabMenu()
{
    // The built-in instruments have no such menu, since there is no hosted plug-in to unload.
    if (! processorRef.getSynthHost().isPluginLoaded())
        return;

    showMenuAfterPress (
        *this, [this] { return buildSynthTabMenu(); }, [this] { return juce::PopupMenu::Options().withTargetComponent (&synthTabButton); },
        [this] (int result) { handleSynthTabMenuResult (result); });
}

void GlimmerodeAudioProcessorEditor::handleSynthTabMenuResult (int itemId)
{
    if (itemId != kUnloadSynthTabItem)
        return;

    // Unloading comes first because setActiveTab and synthTabLabel ask the host what is loaded,
    // and the button would otherwise still name the old plug-in.
    unloadHostedPlugin();
    setActiveTab (Tab::pianoRoll);
    synthTabButton.setLabel (synthTabLabel());
    repaint();
}

//==================================================================================================
int SynthMenuRules::removeScanPathId (int index)
{
    // Index 0 gives 200 and 99 gives 299, while 100 gives 1100. The late range thus begins at
    // 1100, because the whole index is added to its base.
    return index < kRemoveIdsInFirstRange ? kFirstRemoveId + index : kLateRemoveIdBase + index;
}

// The inverse of removeScanPathId. Ids of other rows, such as 100 or 301, and the unused ids 1000
// to 1099 give -1, so the handler can tell a removal from the rest. Both methods must change
// together.
int SynthMenuRules::scanPathIndexOfRemoveId (int itemId)
{
    if (itemId >= kFirstRemoveId && itemId < kFirstRemoveId + kRemoveIdsInFirstRange)
        return itemId - kFirstRemoveId;

    if (itemId >= kLateRemoveIdBase + kRemoveIdsInFirstRange)
        return itemId - kLateRemoveIdBase;

    return -1;
}

juce::PopupMenu GlimmerodeAudioProcessorEditor::buildScanPathsMenu()
{
    const auto& settings = UserSettings::instance();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Plugin Scan Paths");

    // The default folders are shown for information only: their rows are disabled and offer no
    // removal.
    for (const auto& folder : defaultVst3Folders())
        menu.addItem (kDisabledRow, folder.getFullPathName() + "  (default)", false);

    for (int i = 0; i < settings.customScanPaths.size(); ++i)
    {
        juce::PopupMenu pathMenu;
        // The id encodes the path's position in customScanPaths, which handleScanPathsMenuResult
        // uses to remove it.
        pathMenu.addItem (SynthMenuRules::removeScanPathId (i), "Remove this path");
        menu.addSubMenu (settings.customScanPaths.getReference (i).getFullPathName(), pathMenu);
    }

    menu.addSeparator();
    menu.addItem (kAddScanPath, "Add scan path...");
    menu.addSeparator();
    menu.addSectionHeader ("Plugin Display Mode");

    // 0 is auto, 1 embedded and 2 native window. The last argument of each addItem below ticks the
    // row of the current mode.
    const int mode = settings.pluginHostingMode;
    juce::PopupMenu modes;
    modes.addItem (kModeAuto, "Auto (recommended)", true, mode == 0);
    modes.addItem (kModeEmbedded, "Embedded", true, mode == 1);
    modes.addItem (kModeNativeWindow, "Native Window", true, mode == 2);
    modes.addSeparator();
    modes.addItem (kDisabledRow, "Auto: detects per-plugin (default)", false);
    modes.addItem (kDisabledRow, "Embedded: fixes black-screen plugins", false);
    modes.addItem (kDisabledRow, "Native Window: fixes crashing plugins", false);
    menu.addSubMenu ("Plugin Display Mode:  " + juce::String (mode == 0 ? "Auto" : mode == 1 ? "Embedded" : "Native Window"), modes);
    return menu;
}

void GlimmerodeAudioProcessorEditor::showPluginScanPathsDialog()
{
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    buildScanPathsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&hostedPluginPage.getGearButton()), [safe] (int result)
    {
        // A dismissed menu's 0 is passed on here too. The handler finds no match for it and
        // returns before changing a setting.
        if (safe != nullptr)
            safe->handleScanPathsMenuResult (result);
    });
}

void GlimmerodeAudioProcessorEditor::handleScanPathsMenuResult (int itemId)
{
    auto& settings = UserSettings::instance();

    if (itemId == kAddScanPath)
    {
        // Linux has no common application-data folder for plug-ins: the chooser starts at home.
        const FileChooserRequest request { "Select plugin scan directory", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                           juce::String(),
                                           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                           ChooserSlot::open };
        juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
        chooserLauncher.launch (request, [safe] (const juce::File& chosen)
        {
            if (safe != nullptr)
                safe->onScanFolderChosen (chosen);
        });
        return;
    }

    // Must come before the test on the mode ids: the late removal ids lie above kModeNativeWindow
    // and would be thrown out there.
    if (const int index = SynthMenuRules::scanPathIndexOfRemoveId (itemId); index >= 0)
    {
        // The paths can change while the menu is open, so an index past the end removes nothing.
        if (index < settings.customScanPaths.size())
        {
            settings.customScanPaths.remove (index);
            settings.save();
        }

        hostedPluginPage.confirmDeepScan();
        hostedPluginPage.repaint();
        return;
    }

    if (itemId < kModeAuto || itemId > kModeNativeWindow)
        return;

    // Turns 301, 302 and 303 into 0, 1 and 2. It is stored and saved before the editor is created
    // again below.
    settings.pluginHostingMode = itemId - kModeAuto;
    settings.save();
    auto& host = processorRef.getSynthHost();

    if (host.isPluginLoaded())
    {
        // Only the editor is taken down and rebuilt for the new mode. The plug-in itself stays
        // loaded.
        hostedPluginPage.destroyDetachedWindow();
        hostedPluginPage.clearPluginEditor();
        hostedPluginPage.setPluginEditor (host.createPluginEditor(), host.getPluginName());
    }
}

void GlimmerodeAudioProcessorEditor::onScanFolderChosen (const juce::File& folder)
{
    // Covers a cancelled chooser, which gives an empty File, and a choice that is not an existing
    // folder.
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    auto& settings = UserSettings::instance();
    const auto path = folder.getFullPathName();
    bool listed = false;

    // Folders are compared by their full path text, so a symbolic link to a listed folder counts
    // as a new path.
    for (const auto& existing : settings.customScanPaths)
        listed = listed || existing.getFullPathName() == path;

    if (! listed)
    {
        settings.customScanPaths.add (folder);
        settings.save();
    }

    // Reached for a folder already listed too, so choosing it again still leads to the scan
    // prompt.
    hostedPluginPage.confirmDeepScan();
    hostedPluginPage.repaint();
}
