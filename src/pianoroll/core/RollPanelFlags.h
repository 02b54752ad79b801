// Which of the roll's panels, cards and overlays are open: paint draws the open ones and the press
// chain offers them the press first. Message thread only.
#pragma once

struct RollPanelFlags
{
    bool helpPanelOpen = false;
    bool designPanelOpen = false;
    bool noteDesignOpen = false;
    bool exportPanelOpen = false;
    bool preferencesOpen = false;
    bool cameraPanelOpen = false;
    bool scanAudioPanelOpen = false;
    bool tuningSnapPanelOpen = false;
    bool setPitchPanelOpen = false;
    bool stretchPanelOpen = false;
    bool playbackSettingsPanelOpen = false;
    bool recordingPanelOpen = false;
    bool mpeDefaultsOpen = false;
    bool ccRecordPanelOpen = false;
    bool saveAsPatternOpen = false;
    bool synthSwapDialogOpen = false;
    bool linkMergeDragging = false;
    bool shortcutOverlayOpen = false;
    bool filesDraggedOver = false;
    bool toolDialogOpen = false;
    bool linkPanelOpen = false;                   // "uiLinkPanel"
    bool spectrogramPanelLocked = false;

    // The Quick Start is the Help panel opened by itself once after the editor opens: it is open
    // exactly while that panel is. The pending flag holds the settings' wish from construction
    // until the panel has been shown once; the quick-bar flag is copied from the settings then too.
    bool quickStartPanelOpen() const noexcept { return helpPanelOpen; }
    bool quickStartPending = true;
    bool quickBarCollapsed = false;
};
