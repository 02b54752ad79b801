// The panels the roll paints over its own content, in the order it paints them: a later one lies
// over an earlier one. Where two open panels overlap, what the musician sees on top is what a press
// there reaches, whatever order the press chain asks the panels in (`RollMouseHandlers::topPanelAt`).
#pragma once


/** In the order they are painted, the first lowest. */
enum class RollPanel
{
    none,
    spectrogram,
    noteDesign,
    help,
    design,
    exportPanel,
    preferences,
    camera,
    scanAudio,
    link,
    controllerRecord,
    mpeDefaults,
    recording,
    tuningSnap,
    setPitch,
    stretch,
    playbackSettings,
};
