// Keeps the roll's spectrogram picture current: the scan publishes from its own thread, and the
// editor's tick asks the roll to repaint when a new picture or a scan's progress is there to see.
#pragma once

class PianoRollEditor;
class SpectrogramScanner;

/** Repaints the roll while a scan runs and once when the scanner's picture changed. */
void refreshSpectrogramOverlay (PianoRollEditor& roll, const SpectrogramScanner& scanner);
