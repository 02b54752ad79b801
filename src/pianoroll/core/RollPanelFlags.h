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
    bool scanPanelLocked = false;

    // The quick-start panel, and the quick-start and quick-bar flags copied from the settings at
    // construction.
    bool quickStartPanelOpen = false;
    bool quickStartShown = true;
    bool quickBarCollapsed = false;
};
