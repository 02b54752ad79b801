// Synth page: the browser's widgets and lists, the scans it starts, and installing and removing the
// hosted plug-in's editor.
#include "hosting/panels/HostedPluginEditor.h"

#include "editor/ConfirmDialog.h"
#include "editor/DetachedSynthWindow.h"
#include "hosting/ScanPaths.h"
#include "hosting/panels/MpeGuideDialog.h"
#include "hosting/panels/PluginWindowOrder.h"
#include "platform/NativeWindows.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

namespace
{
const juce::Colour kSearchBackground (0xff0b1018);
const juce::Colour kSearchText (0xffe2e8f0);
const juce::Colour kSearchOutline (0xff2a3648);
// The leading b2 is the alpha, 178 of 255, so the focused outline lets about 30% of what lies
// under it through.
const juce::Colour kSearchFocusedOutline (0xb222c55e);
const juce::Colour kSearchHint (0xff64748b);
constexpr float kSearchFontHeight = 12.0f;

constexpr const char* kScanningText = "Scanning...";
// Quick Scan and Deep Scan have to match the texts the buttons are constructed with in the header,
// because the finish handlers put these back after "Scanning...".
constexpr const char* kQuickScanText = "Quick Scan";
constexpr const char* kDeepScanText = "Deep Scan";

// One row of the table the constructor builds the panels from. Its index ties everything together:
// row i describes tierPanels[i], layoutBrowser places the panel by that index, and
// refreshSynthList asks the scanner for the row's tier.
struct TierPanelLook
{
    const char* title;
    const char* warning;
    juce::uint32 colour;
    float rowHeight, nameFontHeight;
    int tier;
};

// In child order: top left, top right, bottom left, bottom right.
constexpr TierPanelLook kTierPanels[] = {
    { "MPE COMPATIBLE", "", 0xff22c55e, 44.0f, 20.0f, PluginTier::MpeCompatible },
    { "BASIC MIDI ONLY", "", 0xfff59e0b, 40.0f, 18.0f, PluginTier::BasicMidiOnly },
    { "UNKNOWN", "WARNING: loading an unknown synth could crash your DAW", 0xff64748b, 34.0f, 15.0f, PluginTier::Unknown },
    { "NOT COMPATIBLE / EFFECTS", "", 0xffef4444, 34.0f, 15.0f, PluginTier::NotCompatible },
};

// Truncates instead of rounding: at scale 1.25 a length of 54 is 67.5 and becomes 67.
int scaled (float s, float length)
{
    return (int) (length * s);
}

// Looks for the phrases anywhere in the note, whatever the case, so "MPE ready out of the box"
// counts. An entry that passes is listed ahead of the other compatible ones.
bool isReadyNote (const juce::String& setupNote)
{
    const auto note = setupNote.toLowerCase();
    return note.contains ("ready") || note.contains ("out of the box") || note.contains ("mpe presets");
}

// Ignores case, so "alpha" sorts before "Beta". std::sort is not stable, so names that differ only
// in case can end up in either order.
void sortByName (juce::Array<ScannedPlugin>& list)
{
    std::sort (list.begin(), list.end(), [] (const ScannedPlugin& a, const ScannedPlugin& b) { return a.name.compareIgnoreCase (b.name) < 0; });
}
} // namespace

HostedPluginEditor::HostedPluginEditor()
{
    quickScanButton.setLookAndFeel (&skyLook);
    // A press forces a fresh scan, unlike refillWhenEmpty, which passes false and accepts earlier
    // results.
    quickScanButton.onClick = [this] { startScan (true); };
    deepScanButton.setLookAndFeel (&slateLook);
    deepScanButton.onClick = [this] { confirmDeepScan(); };
    helpButton.setLookAndFeel (&sharedSlateLook);
    helpButton.setTooltip ("Synth Browser Help");
    helpButton.onClick = [this]
    {
        if (onShowHelp)
            onShowHelp();
    };

    searchBox.setColour (juce::TextEditor::backgroundColourId, kSearchBackground);
    searchBox.setColour (juce::TextEditor::textColourId, kSearchText);
    searchBox.setColour (juce::TextEditor::outlineColourId, kSearchOutline);
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, kSearchFocusedOutline);
    searchBox.setFont (juce::Font (kSearchFontHeight));
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.setTextToShowWhenEmpty ("Search plugins...", kSearchHint);
    searchBox.onTextChange = [this] { refreshSynthList(); };
    searchBox.onEscapeKey = [this]
    {
        // The explicit refresh brings the full lists back before the handler returns, whether or
        // not clear() raises onTextChange.
        searchBox.clear();
        refreshSynthList();
    };

    browseButton.setLookAndFeel (&sharedSlateLook);
    browseButton.onClick = [this]
    {
        if (onBrowse)
            onBrowse();
    };
    gearButton.setLookAndFeel (&gearLook);
    gearButton.setTooltip ("Settings - manage VST scan paths");
    gearButton.onClick = [this]
    {
        if (onOpenScanPaths)
            onOpenScanPaths();
    };

    for (auto* button : { &quickScanButton, &deepScanButton, &helpButton })
    {
        // The click fires on the press, not on the release.
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (button);
    }

    addAndMakeVisible (searchBox);

    for (auto* button : { &browseButton, &gearButton })
    {
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (button);
    }

    // The panels exist from here on. Code that lays out or fills the browser dereferences all four
    // without a null check.
    for (size_t i = 0; i < tierPanels.size(); ++i)
    {
        const auto& look = kTierPanels[i];
        tierPanels[i] = std::make_unique<TierPanel> (look.title, look.warning, juce::Colour (look.colour), look.rowHeight, look.nameFontHeight);
        auto& list = tierPanels[i]->getList();
        list.onPluginChosen = [this] (const juce::File& file) { choosePlugin (file); };
        list.onGuideRequested = [this] (const juce::String& name, const juce::String& text) { showGuide (name, text); };
        addAndMakeVisible (*tierPanels[i]);
    }

    startTimer (kTimerIntervalMs);
}

HostedPluginEditor::~HostedPluginEditor()
{
    // Nothing may tick while the page is being taken apart below.
    stopTimer();

    // Has to come before the pointer is nulled, the last point at which the page can reach the
    // scanner. The scanner is not owned and may outlive the page.
    if (scanner != nullptr)
        scanner->setListChangedCallback ({});

    // A page on its way out starts no scan when its editor goes.
    scanner = nullptr;

    // The buttons do not own their looks, which are members of this page, so they are detached
    // before either is destroyed.
    for (auto* button : { &quickScanButton, &deepScanButton, &helpButton, &browseButton, &gearButton })
        button->setLookAndFeel (nullptr);

    // The floating window goes first and leaves the plug-in's editor set; clearPluginEditor then
    // deletes the editor. That call also shows and lays out the widgets and panels, so it belongs
    // here, while the members still exist.
    destroyDetachedWindow();
    clearPluginEditor();
    deepScanDialog.reset();
    guideDialog.reset();
}

//==================================================================================================
void HostedPluginEditor::setLoadingStatus (bool isBusy, const juce::String& text)
{
    busy = isBusy;
    statusText = text;
    // The widgets follow the busy flag alone, whether or not an editor is installed.
    // clearBusyState ends the busy state and leaves them as they are.
    setBrowserControlsVisible (! busy);
    repaint();
}

void HostedPluginEditor::setInfoText (const juce::StringArray& lines)
{
    infoLines = lines;

    // The lines are stored in either case, but a page that shows an editor is not repainted for
    // them.
    if (pluginEditor == nullptr)
        repaint();
}

void HostedPluginEditor::setBrowserControlsVisible (bool visible)
{
    // The casts give the list one element type, since the search box and the buttons are different
    // classes.
    for (juce::Component* widget : { (juce::Component*) &searchBox, (juce::Component*) &quickScanButton, (juce::Component*) &deepScanButton,
                                     (juce::Component*) &helpButton, (juce::Component*) &browseButton, (juce::Component*) &gearButton })
        widget->setVisible (visible);

    for (auto& panel : tierPanels)
        panel->setVisible (visible);

    // resized() skips the browser while an editor is installed, so the widgets may still have
    // bounds for an older page size when they come back.
    if (visible)
        resized();
}

//==================================================================================================
void HostedPluginEditor::refreshSynthList()
{
    if (scanner == nullptr)
        return;

    // Stands in for the built-in synth until the scanner's list has an entry for it, so the synth
    // can be offered before any scan. A matching entry replaces it in the loop below; if several
    // match, the last one is kept.
    ScannedPlugin builtIn { kBuiltInSynthName, {}, PluginTier::MpeCompatible, "MPE ready out of the box", 0 };
    juce::Array<ScannedPlugin> ready, others;

    for (const auto& entry : scanner->copyListWithTier (PluginTier::MpeCompatible))
    {
        if (entry.name.contains ("Glimmerode"))
            builtIn = entry;
        else if (isReadyNote (entry.setupNote))
            ready.add (entry);
        else
            others.add (entry);
    }

    sortByName (ready);
    sortByName (others);

    const auto query = searchBox.getText().trim().toLowerCase();

    // An empty query keeps the whole list. Otherwise the trimmed, lower-case query must occur
    // somewhere in the name, and this applies to the built-in synth too, so a search can empty the
    // first panel.
    auto filtered = [&query] (const juce::Array<ScannedPlugin>& list)
    {
        if (query.isEmpty())
            return list;

        juce::Array<ScannedPlugin> kept;

        for (const auto& entry : list)
            if (entry.name.toLowerCase().contains (query))
                kept.add (entry);

        return kept;
    };

    // The built-in synth leads, then the ready instruments, then the others, each group sorted by
    // itself: a ready "Zeta" comes before an "Alpha" without a ready note.
    juce::Array<ScannedPlugin> first { builtIn };
    first.addArray (ready);
    first.addArray (others);
    tierPanels[0]->setPlugins (filtered (first));

    // Panel 0 was filled above with its own grouping; the other three keep the order the scanner
    // returns.
    for (size_t i = 1; i < tierPanels.size(); ++i)
        tierPanels[i]->setPlugins (filtered (scanner->copyListWithTier (kTierPanels[i].tier)));

    resized();
    repaint();
}

// Fills the browser by the cheapest means available: the list the scanner already holds, then its
// results cache, then a scan. An empty first panel is the sign that filling is needed, so repeated
// calls cost little once it has rows.
void HostedPluginEditor::refillWhenEmpty()
{
    if (scanner == nullptr || ! tierPanels[0]->getList().rows.isEmpty())
        return;

    // The cache is read only when the scanner has no list yet.
    if (scanner->hasList() || scanner->loadScanResultsCache())
    {
        refreshSynthList();
        return;
    }

    // Refreshing first lists the built-in synth while the scan is still running; quickScanFinished
    // fills in the rest.
    refreshSynthList();
    startScan (false);
}

void HostedPluginEditor::startScan (bool force)
{
    if (scanner == nullptr || quickScanning)
        return;

    // The state is set before the scan starts, so the finish handler cannot run first and have its
    // reset overwritten.
    quickScanning = true;
    quickScanButton.setButtonText (kScanningText);
    quickScanButton.setEnabled (false);

    // The scan can outlast the page. The callback then finds a null pointer and does nothing.
    juce::Component::SafePointer<HostedPluginEditor> safe (this);
    scanner->startQuickScanThread (force, pluginScanPaths (UserSettings::instance()), [safe]
    {
        if (safe != nullptr)
            safe->quickScanFinished();
    });
}

void HostedPluginEditor::confirmDeepScan()
{
    if (scanner == nullptr || deepScanning)
        return;

    // A dialog left open by an earlier press is replaced, so there is at most one.
    if (deepScanDialog != nullptr)
        removeChildComponent (deepScanDialog.get());

    deepScanDialog = std::make_unique<ConfirmDialog> (
        "Deep Scan?", "Searches every VST3 directory for installed plugins. On a large collection this can take a few minutes.", "Scan", 0,
        "Cancel");

    juce::Component::SafePointer<HostedPluginEditor> safe (this);
    deepScanDialog->onResult = [safe] (bool confirmed)
    {
        if (safe == nullptr)
            return;

        auto& page = *safe;

        // The dialog is inside its own handler here: it goes once that has returned.
        if (page.deepScanDialog != nullptr)
        {
            page.removeChildComponent (page.deepScanDialog.get());
            // release() empties deepScanDialog at once, while the dialog itself lives until the
            // message loop has dropped the empty lambda. The shared_ptr is needed because
            // callAsync takes a std::function, which must be copyable, and a captured unique_ptr
            // is not.
            juce::MessageManager::callAsync ([dialog = std::shared_ptr<ConfirmDialog> (page.deepScanDialog.release())] {});
        }

        // Checked again because the page keeps running while the dialog is open: the scanner may
        // be gone or a deep scan under way by the time the user answers.
        if (! confirmed || page.scanner == nullptr || page.deepScanning)
            return;

        page.deepScanning = true;
        page.deepScanButton.setButtonText (kScanningText);
        page.deepScanButton.setEnabled (false);
        // A deep scan blocks both buttons, though only its own changes text; deepScanFinished
        // enables both again.
        page.quickScanButton.setEnabled (false);
        page.scanner->startDeepScanThread (pluginScanPaths (UserSettings::instance()), [safe]
        {
            if (safe != nullptr)
                safe->deepScanFinished();
        });
    };

    addAndMakeVisible (*deepScanDialog);
    deepScanDialog->setBounds (getLocalBounds());
    deepScanDialog->toFront (true);

    // JUCE expects a component to be on screen before it takes the keyboard focus, and the page
    // may be hidden here.
    if (deepScanDialog->isShowing())
        deepScanDialog->grabKeyboardFocus();
}

void HostedPluginEditor::quickScanFinished()
{
    quickScanning = false;
    quickScanButton.setButtonText (kQuickScanText);
    quickScanButton.setEnabled (true);
    refreshSynthList();
}

void HostedPluginEditor::deepScanFinished()
{
    deepScanning = false;
    deepScanButton.setButtonText (kDeepScanText);
    deepScanButton.setEnabled (true);
    quickScanButton.setEnabled (true);
    refreshSynthList();
}

//==================================================================================================
void HostedPluginEditor::choosePlugin (const juce::File& file)
{
    // Sorts a chosen row into three cases: an empty path is the built-in synth, the sentinel name
    // is the built-in sampler, and the rest is a plug-in file to load.
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        if (onChooseBuiltInSynth)
            onChooseBuiltInSynth();
        return;
    }

    // Only the file name is compared, so the folder does not matter. The test comes before
    // exists() because the sentinel is a marker and need not be on disk.
    if (file.getFileName() == kSamplerSentinelFileName)
    {
        if (onChooseBuiltInSampler)
            onChooseBuiltInSampler();
        return;
    }

    // A plug-in removed from disk since it was scanned is still listed; choosing it does nothing.
    if (file.exists() && onLoadPluginFile)
        onLoadPluginFile (file);
}

void HostedPluginEditor::showGuide (const juce::String& name, const juce::String& text)
{
    if (guideDialog != nullptr)
        removeChildComponent (guideDialog.get());

    guideDialog = std::make_unique<MpeGuideDialog> (name, text);
    juce::Component::SafePointer<HostedPluginEditor> safe (this);
    guideDialog->onClose = [safe]
    {
        if (safe == nullptr || safe->guideDialog == nullptr)
            return;

        // The guide is inside its own handler here: it goes once that has returned.
        safe->removeChildComponent (safe->guideDialog.get());
        // Once released, guideDialog is null, so a second onClose stops at the check above while
        // the guide waits for the message loop to delete it.
        juce::MessageManager::callAsync ([dialog = std::shared_ptr<MpeGuideDialog> (safe->guideDialog.release())] {});
    };

    addAndMakeVisible (*guideDialog);
    guideDialog->setBounds (getLocalBounds());

    if (guideDialog->isShowing())
        guideDialog->grabKeyboardFocus();
}

//==================================================================================================
void HostedPluginEditor::InstrumentWatch::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Instruments announce this from whichever thread relabels them; one raise covers a burst.
    if (details.parameterInfoChanged)
        triggerAsyncUpdate();
}

// Runs on the message thread. The watch is a member of the page and cancels a pending update when
// destroyed, so page is still valid here.
void HostedPluginEditor::InstrumentWatch::handleAsyncUpdate()
{
    if (page.onParametersChanged)
        page.onParametersChanged();
}

//==================================================================================================
void HostedPluginEditor::setPluginEditor (juce::Component* editor, const juce::String& name)
{
    const auto newName = name;   // may be pluginName itself, which the clear empties
    // Deletes the old editor before the new one is taken over, so a caller must not pass the
    // editor the page already holds. It also returns to the browser for a moment, which may refill
    // the lists or start a scan.
    clearPluginEditor();
    pluginName = newName;

    if (editor == nullptr)
    {
        repaint();
        return;
    }

    pluginEditor.reset (editor);
    pluginEditor->addComponentListener (this);
    nativeChild = false;
    // Forgets the previous editor's drag and cached sizes, so embeddedEditorBounds centres the new
    // one.
    layoutValid = userMoved = false;
    setBrowserControlsVisible (false);

    // A native child skips the steps below: it is no child component of the page, and no mouse
    // listener or keyboard hook is set up for it here.
    if (usesNativePluginWindow (newName))
    {
        attachAsNativeChild();
        repaint();
        return;
    }

    addAndMakeVisible (*pluginEditor);

    if (! detached)
    {
        // Only the position is used from these bounds; the plug-in's editor keeps the size it
        // chose.
        const auto bounds = embeddedEditorBounds();

        if (pluginEditor->getPosition() != bounds.getPosition())
            pluginEditor->setTopLeftPosition (bounds.getPosition());
    }

    // With true, presses and moves on the editor's nested children reach the page's mouse handlers
    // as well.
    pluginEditor->addMouseListener (this, true);
    hookedWindow = pageWindowHandle();
    installEditorKeyboardHook (hookedWindow);
    repaint();
}

// Called before the page deletes the editor itself, so componentBeingDeleted acts only on an
// editor that something else deletes.
void HostedPluginEditor::stopWatchingEditor()
{
    if (pluginEditor == nullptr)
        return;

    pluginEditor->removeMouseListener (this);
    pluginEditor->removeComponentListener (this);
}

void HostedPluginEditor::deletePluginEditor()
{
    if (pluginEditor == nullptr)
        return;

    // The floating window and its host let go of the editor before it is deleted, so neither keeps
    // a pointer into it.
    if (detachedWindow != nullptr)
        detachedWindow->setConstrainer (nullptr);

    if (floatHost != nullptr)
        floatHost->clearContent();

    stopWatchingEditor();

    // A native child is a desktop window of its own and has no parent component. Otherwise the
    // parent is looked up, because the editor may sit in the page, in the float host or, after
    // clearContent, nowhere.
    if (nativeChild)
        pluginEditor->removeFromDesktop();
    else if (auto* parent = pluginEditor->getParentComponent())
        parent->removeChildComponent (pluginEditor.get());

    pluginEditor.reset();
    nativeChild = false;
}

void HostedPluginEditor::clearPluginEditor()
{
    // The editor has to be gone before the widgets are shown: setBrowserControlsVisible lays the
    // browser out through resized(), which stops early while pluginEditor is set. Without an
    // editor this call does nothing and the rest still returns the page to the browser.
    deletePluginEditor();
    releaseKeyboardHook();
    pluginName.clear();
    setBrowserControlsVisible (true);
    refillWhenEmpty();
    repaint();
}

void HostedPluginEditor::componentBeingDeleted (juce::Component& component)
{
    if (&component != pluginEditor.get())
        return;

    if (floatHost != nullptr)
        floatHost->clearContent();

    if (detachedWindow != nullptr)
        detachedWindow->setConstrainer (nullptr);

    component.removeMouseListener (this);
    // release(), not reset(): the component is already inside its destructor, and deleting it from
    // here would destroy it twice.
    pluginEditor.release();
    nativeChild = false;
    hidden = false;
    setBrowserControlsVisible (true);
    refillWhenEmpty();
    repaint();
}

void HostedPluginEditor::hidePluginWindow()
{
    if (pluginEditor == nullptr)
        return;

    // The native child is shown and hidden through its window handle, so its JUCE visible flag
    // stays as it was. showPluginWindow has to take the same branch.
    if (nativeChild)
        NativeWindows::setShown (nativeHandleOf (*pluginEditor), false);
    else
        pluginEditor->setVisible (false);

    hidden = true;
}

void HostedPluginEditor::showPluginWindow()
{
    // Acts only after hidePluginWindow, so a stray call does not show an editor that was hidden by
    // other means.
    if (pluginEditor == nullptr || ! hidden)
        return;

    hidden = false;

    if (nativeChild)
        NativeWindows::setShown (nativeHandleOf (*pluginEditor), true);
    else
        pluginEditor->setVisible (true);
}

//==================================================================================================
HostedPluginEditor::BrowserLayout HostedPluginEditor::browserLayout() const
{
    // Centres the card across the page but puts it two fifths down the spare height. At scale 1 a
    // 1200 x 900 page gives cardWidth 1040, cardX 80, a 884 and c 820, so top is 2 * 64 / 5 = 25
    // plus 8 = 33, buttonsY 87, listTop 123 and listBottom 853. At 800 x 600 the card fills the
    // page less its margins: 768 wide from x 16, top 8 and listBottom 592.
    const float s = currentUiScaleFactor();
    const int W = getWidth(), H = getHeight();
    BrowserLayout l {};
    l.cardWidth = juce::jmin (scaled (s, 1040.0f), W - scaled (s, 32.0f));
    l.cardX = (W - l.cardWidth) / 2;
    const int a = H - scaled (s, 16.0f);
    const int c = juce::jmin (scaled (s, 820.0f), a);
    l.top = juce::jmax (0, 2 * (a - c) / 5) + scaled (s, 8.0f);
    l.buttonsY = l.top + scaled (s, 54.0f);
    l.listTop = l.buttonsY + scaled (s, 36.0f);
    l.listBottom = l.top + c;
    return l;
}

void HostedPluginEditor::layoutBrowser()
{
    const float s = currentUiScaleFactor();
    const auto l = browserLayout();
    const int g = scaled (s, 10.0f), b = scaled (s, 26.0f), u = scaled (s, 82.0f);
    // The 134 is Browse's 100, a gap of 4 and the gear's 30, which ends flush with the card's
    // right edge.
    const int browseX = l.cardX + l.cardWidth - scaled (s, 134.0f);

    quickScanButton.setBounds (l.cardX, l.buttonsY, u, b);
    deepScanButton.setBounds (l.cardX + scaled (s, 86.0f), l.buttonsY, u, b);
    const int hx = l.cardX + scaled (s, 172.0f);
    helpButton.setBounds (hx, l.buttonsY, b, b);
    const int sx = hx + b + g;
    // The search box takes what is left between Help and Browse. For a card 1040 wide at x 80, sx
    // is 288 and browseX 986, so it is 688 wide; the minimum of 90 applies once the card is
    // narrower than 442.
    searchBox.setBounds (sx, l.buttonsY, juce::jmax (scaled (s, 90.0f), browseX - g - sx), b);
    browseButton.setBounds (browseX, l.buttonsY, scaled (s, 100.0f), b);
    gearButton.setBounds (l.cardX + l.cardWidth - scaled (s, 30.0f), l.buttonsY, scaled (s, 30.0f), b);

    const int p = (l.cardWidth - g) / 2;
    const int listHeight = l.listBottom - l.listTop;
    // The upper row gets 55% of the height and gives up the gap. With a list height of 730, q is
    // 401: the upper panels are 391 high, then come 10 of gap and 329 for the lower ones, ending
    // exactly at listBottom.
    const int q = (int) (listHeight * 0.55);
    tierPanels[0]->setBounds (l.cardX, l.listTop, p, q - g);
    tierPanels[1]->setBounds (l.cardX + p + g, l.listTop, p, q - g);
    tierPanels[2]->setBounds (l.cardX, l.listTop + q, p, listHeight - q);
    tierPanels[3]->setBounds (l.cardX + p + g, l.listTop + q, p, listHeight - q);
}

juce::Rectangle<int> HostedPluginEditor::embeddedEditorBounds()
{
    int W = getWidth(), H = getHeight();

    if (pluginEditor == nullptr)
        return { offX + 5, offY + kHeaderHeight, W, H };

    int w = pluginEditor->getWidth(), h = pluginEditor->getHeight();
    W = W > 0 ? W : getWidth();
    H = H > 0 ? H : getHeight();
    // An editor that has not been given a size yet is treated as being as large as the page.
    w = w > 0 ? w : W;
    h = h > 0 ? h : H;

    if (W >= kMinLayoutSide && H >= kMinLayoutSide)
    {
        const bool sameSizes = cachedPageW == W && cachedPageH == H && cachedEditorW == w && cachedEditorH == h;

        // The offsets are kept while neither size has changed, and after a drag whatever the sizes
        // do. In that case only the clamp below moves the editor.
        if (! (layoutValid && (userMoved || sameSizes)))
        {
            layoutValid = true;
            cachedPageW = W;
            cachedPageH = H;
            cachedEditorW = w;
            cachedEditorH = h;
            // The 10 is the 5 of inset on each side, and the 37 includes the 32 of header. A 1000
            // x 700 page with an 800 x 500 editor gives offX 95 and offY 81, so the editor lies at
            // 100, 113.
            offX = juce::jmax (0, (W - w - 10) / 2);
            offY = juce::jmax (6, (H - h - 37) / 2);
        }

        clampEditorOffset();
    }

    return { offX + 5, offY + kHeaderHeight, w, h };
}

void HostedPluginEditor::clampEditorOffset()
{
    if (pluginEditor == nullptr)
        return;

    const int d = pluginEditor->getWidth() + 10;
    const int m = getWidth() - d;
    // The limits swap because jlimit needs the lower one first. An editor that fits stays within
    // the page; a wider one can slide left until its right end shows: 800 wide on a 600 page makes
    // d 810 and m -210, so offX runs from -210 to 0.
    offX = d < getWidth() ? juce::jlimit (0, m, offX) : juce::jlimit (m, 0, offX);
    // Keeps the whole header on the page so it can still be grabbed; the editor itself may run off
    // the bottom.
    offY = juce::jlimit (0, juce::jmax (0, getHeight() - kHeaderHeight), offY);
}

void HostedPluginEditor::repositionEmbeddedEditor()
{
    if (detached || pluginEditor == nullptr || nativeChild)
        return;

    const auto bounds = embeddedEditorBounds();

    if (pluginEditor->getPosition() != bounds.getPosition())
        pluginEditor->setTopLeftPosition (bounds.getPosition());
}

void HostedPluginEditor::resized()
{
    // The dialogs cover the page in every view, so they are resized before the early return for an
    // installed editor.
    for (auto* dialog : { (juce::Component*) deepScanDialog.get(), (juce::Component*) guideDialog.get() })
        if (dialog != nullptr)
            dialog->setBounds (getLocalBounds());

    if (nativeChild)
        repositionNativeChild();
    else if (pluginEditor != nullptr && ! detached)
        repositionEmbeddedEditor();

    if (pluginEditor != nullptr)
        return;

    layoutBrowser();
}

void HostedPluginEditor::moved()
{
    // A native child does not move along with the page as a child component would, so it is placed
    // again.
    if (nativeChild)
        repositionNativeChild();
    else
        repositionEmbeddedEditor();
}

void HostedPluginEditor::visibilityChanged()
{
    syncNativeChildVisibility();

    // The constructor scans nothing; becoming visible without an editor is what fills empty lists.
    if (isVisible() && pluginEditor == nullptr)
        refillWhenEmpty();
}

void HostedPluginEditor::parentHierarchyChanged()
{
    // setPluginEditor may run before the page has a window to attach to. While nativeChild is
    // still false, each change of parents is another chance to attach.
    if (pluginEditor != nullptr && ! nativeChild && usesNativePluginWindow (pluginName))
        attachAsNativeChild();
}
