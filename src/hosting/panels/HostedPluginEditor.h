// The Synth page: the editor's synth view while a hosted instrument (or none) is the sound source.
// It shows one of four views: the synth browser (scan buttons, search, Browse, the scan-paths gear
// and four tier panels filled from the PluginScanner), the loading view, the hosted plug-in's
// editor (embedded under a header that can be dragged, or as a native child window of the editor's
// top-level window), or the detached view while that editor floats in its own window.
//
// The page owns the plug-in's editor while it shows it, but loads nothing itself: the editor window
// installs the callbacks below, which load, unload and open the menus, and calls the page back.
// Message thread only, except the scans it starts on the scanner's threads.
//
// Files by concern: HostedPluginEditor.cpp (widgets, lists, scans, installing the plug-in's editor),
// HostedPluginEditorPaint.cpp (the four views and the button looks), HostedPluginEditorMouse.cpp
// (hit areas, dragging, hover, the timer), HostedPluginEditorWindows.cpp (floating window, native
// child window, window order).
#pragma once

#include "hosting/PluginScanner.h"
#include "hosting/panels/TierPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ConfirmDialog;
class DetachedSynthWindow;
class FloatContentHost;
class MpeGuideDialog;

class HostedPluginEditor : public juce::Component,
                           private juce::Timer,
                           private juce::ComponentListener
{
public:
    /** The look of the page's buttons: a dark bevel whose outline lights in its colour on hover. */
    class BevelLF : public juce::LookAndFeel_V4
    {
    public:
        explicit BevelLF (juce::Colour hoverOutline);

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted,
                                   bool down) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

        juce::Colour hoverOutlineColour;
    };

    /** The gear of the scan-paths button, drawn instead of a text. */
    class GearBtnLF : public BevelLF
    {
    public:
        GearBtnLF();

        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

        /** The gear's outline on its 24-unit design square. */
        static juce::Path gearOutline();
    };

    static constexpr int kTimerIntervalMs = 33;
    static constexpr int kHeaderHeight = 32;        // the embedded editor's header bar
    static constexpr int kMinLayoutSide = 100;      // smaller pages keep their offsets
    static constexpr const char* kBuiltInSynthName = "Glimmerode Synth";
    static constexpr const char* kSamplerSentinelFileName = "__glimmerode_sampler_sentinel__";

    HostedPluginEditor();
    ~HostedPluginEditor() override;

    //==============================================================================================
    /** The scanner that fills the lists (not owned; set by the editor right after construction). */
    void setScanner (PluginScanner* newScanner) noexcept { scanner = newScanner; }
    PluginScanner* getScanner() const noexcept { return scanner; }

    void setPluginName (const juce::String& name) { pluginName = name; }
    const juce::String& getPluginName() const noexcept { return pluginName; }
    /** The loading view while busy; the browser's widgets hide while it shows. */
    void setLoadingStatus (bool isBusy, const juce::String& text);
    bool isBusy() const noexcept { return busy; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    /** Clears the busy state without the setter's side effects (the load's posted result). */
    void clearBusyState() { busy = false; statusText.clear(); }

    /** Takes ownership of the plug-in's editor and shows it embedded or as a native child window
        (by the display mode); null leaves the page without one. */
    void setPluginEditor (juce::Component* editor, const juce::String& name);
    /** Removes and deletes the plug-in's editor and returns to the browser. */
    void clearPluginEditor();
    bool hasPluginEditor() const noexcept { return pluginEditor != nullptr; }
    juce::Component* getPluginEditor() const noexcept { return pluginEditor.get(); }
    bool isNativeChild() const noexcept { return nativeChild; }

    /** Hides the plug-in's editor while other UI covers the page; showPluginWindow undoes it. */
    void hidePluginWindow();
    void showPluginWindow();
    bool isPluginWindowHidden() const noexcept { return hidden; }

    void setInfoText (const juce::StringArray& lines);
    void setBrowserControlsVisible (bool visible);

    //==============================================================================================
    /** Floats the plug-in's editor in its own window (true) or docks it again (false). */
    void setDetached (bool shouldFloat);
    bool isDetached() const noexcept { return detached; }
    /** Deletes the floating window (keeping its bounds); the plug-in's editor stays set. */
    void destroyDetachedWindow();
    DetachedSynthWindow* getDetachedWindow() const noexcept { return detachedWindow.get(); }
    FloatContentHost* getFloatHost() const noexcept { return floatHost.get(); }
    /** Puts the floating window above every window again after the editor pushed it behind. */
    void restoreTopmost();
    /** The work area a floating window opens in: that of the display holding the centre of the
        saved bounds (when there are any), else that of the display holding most of the page, else
        0, 0, 1280 x 800. */
    static juce::Rectangle<int> floatingWindowArea (const juce::Array<juce::Displays::Display>& displays,
                                                    juce::Rectangle<int> savedBounds, juce::Rectangle<int> pageScreenBounds);
    void attachAsNativeChild();
    void repositionNativeChild();
    void syncNativeChildVisibility();
    void releaseKeyboardHook();

    //==============================================================================================
    /** Starts a quick scan (force: ignore the shared result and the cache); nothing while one runs. */
    void startScan (bool force);
    /** Asks "Deep Scan?" and starts one when the user confirms; nothing while one runs. */
    void confirmDeepScan();
    /** Fills the four panels from the scanner's list and the search text. */
    void refreshSynthList();
    /** The end of a quick scan the page started (posted to the message thread): Quick Scan reads
        and works as before, and the lists refresh. */
    void quickScanFinished();
    /** The end of a deep scan the page started: both scan buttons work again, the lists refresh. */
    void deepScanFinished();

    bool isQuickScanning() const noexcept { return quickScanning; }
    bool isDeepScanning() const noexcept { return deepScanning; }
    ConfirmDialog* getDeepScanDialog() const noexcept { return deepScanDialog.get(); }
    MpeGuideDialog* getGuideDialog() const noexcept { return guideDialog.get(); }
    TierPanel& getTierPanel (int index) noexcept { return *tierPanels[(size_t) juce::jlimit (0, 3, index)]; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::TextButton& getQuickScanButton() noexcept { return quickScanButton; }
    juce::TextButton& getDeepScanButton() noexcept { return deepScanButton; }
    juce::TextButton& getHelpButton() noexcept { return helpButton; }
    juce::TextButton& getBrowseButton() noexcept { return browseButton; }
    juce::TextButton& getGearButton() noexcept { return gearButton; }

    //==============================================================================================
    /** The card, button row and list area of the browser for a page of this size. */
    struct BrowserLayout
    {
        int cardX, cardWidth, top, buttonsY, listTop, listBottom;
    };
    BrowserLayout browserLayout() const;
    /** Where the embedded editor lies (under its header); recomputes the centring offsets when the
        page or the editor changed size and the user has not dragged it. */
    juce::Rectangle<int> embeddedEditorBounds();
    void clampEditorOffset();
    void repositionEmbeddedEditor();
    juce::Point<int> getEditorOffset() const noexcept { return { offX, offY }; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    //==============================================================================================
    // Installed by the editor window; an empty callback is skipped.
    std::function<void()> onBrowse;
    std::function<void (const juce::File&)> onLoadPluginFile;
    std::function<void()> onOpenScanPaths;
    std::function<void()> onChooseBuiltInSynth;
    std::function<void()> onChooseBuiltInSampler;
    std::function<void()> onShowHelp;
    std::function<void()> onRestoreEditorSize;              // stored for the editor, never run here
    std::function<juce::Component*()> makePluginEditor;     // a new editor of the hosted plug-in (owned by the caller), or null
    std::function<void()> onCloseRequested;
    std::function<void (bool)> onDetachedChanged;
    std::function<void()> onSpaceModeChanged;
    /** Raised on the message thread when the hosted instrument renamed or re-described its
        parameters (heard through getInstrumentListener). */
    std::function<void()> onParametersChanged;

    /** Given to the synth host (SynthHost::addInstrumentListener) by the page's owner, which
        removes it again before the page goes: it hears the instrument on any thread and raises
        onParametersChanged on the message thread. */
    juce::AudioProcessorListener& getInstrumentListener() noexcept { return instrumentWatch; }

    bool repinPending = false;

    // Hit areas as last painted.
    juce::Rectangle<float> headerRect, detachRect, closeRect;
    juce::Rectangle<float> redockRect, showRect, pinRect;

private:
    class InstrumentWatch : public juce::AudioProcessorListener,
                            private juce::AsyncUpdater
    {
    public:
        explicit InstrumentWatch (HostedPluginEditor& owner) : page (owner) {}
        ~InstrumentWatch() override { cancelPendingUpdate(); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    private:
        void handleAsyncUpdate() override;

        HostedPluginEditor& page;
    };

    void timerCallback() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    void layoutBrowser();
    void refillWhenEmpty();
    void choosePlugin (const juce::File& file);
    void showGuide (const juce::String& name, const juce::String& text);
    void bringEditorToFront();
    void setPinned (bool pinned);
    void stopWatchingEditor();
    /** Takes the plug-in's editor out of the page or the floating window and deletes it. */
    void deletePluginEditor();
    void installFloatHostCallbacks();
    std::uintptr_t pageWindowHandle() const;

    void paintBrowser (juce::Graphics& g);
    void paintLoading (juce::Graphics& g);
    void paintEmbeddedFrame (juce::Graphics& g);
    void paintDetached (juce::Graphics& g);

    //==============================================================================================
    PluginScanner* scanner = nullptr;
    juce::String pluginName;
    bool busy = false;
    juce::String statusText;
    std::unique_ptr<juce::Component> pluginEditor;
    std::unique_ptr<FloatContentHost> floatHost;
    std::unique_ptr<DetachedSynthWindow> detachedWindow;
    bool detached = false;
    bool nativeChild = false;
    std::uintptr_t nativeParent = 0;
    bool hidden = false;
    std::uintptr_t hookedWindow = 0;
    juce::Rectangle<int> savedWindowBounds;
    int offX = 0, offY = 0;
    bool layoutValid = false, userMoved = false;
    int cachedPageW = 0, cachedPageH = 0, cachedEditorW = 0, cachedEditorH = 0;
    bool dragging = false;
    int dragAnchorX = 0, dragAnchorY = 0;
    bool focusSeen = false;
    bool quickScanning = false, deepScanning = false;
    bool hoverDetach = false, hoverClose = false, hoverRedock = false, hoverShow = false, hoverPin = false;
    bool resizeGuard = false;
    juce::StringArray infoLines;
    std::unique_ptr<ConfirmDialog> deepScanDialog;
    std::unique_ptr<MpeGuideDialog> guideDialog;
    InstrumentWatch instrumentWatch { *this };

    BevelLF skyLook { juce::Colour (0xff38bdf8) };
    BevelLF slateLook { juce::Colour (0xff475569) };
    BevelLF sharedSlateLook { juce::Colour (0xff475569) };
    GearBtnLF gearLook;

    juce::TextButton quickScanButton { "Quick Scan" }, deepScanButton { "Deep Scan" }, helpButton { "?" };
    juce::TextEditor searchBox;
    juce::TextButton browseButton { "Browse..." }, gearButton;
    std::array<std::unique_ptr<TierPanel>, 4> tierPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPluginEditor)
};
