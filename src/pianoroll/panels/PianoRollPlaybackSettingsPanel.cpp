// Side panels: the Playback Settings panel (start bar and loop count), opened from the toolbar's
// gear button in AUTO mode.
#include "pianoroll/core/PianoRollEditor.h"

void PianoRollEditor::openPlaybackSettingsPanel()
{
    playbackSettingsPanelOpen = true;
    repaint();
}
