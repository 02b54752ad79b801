// Voice settings panel: what the OUT tab's controls change. Velocity source, legato switches,
// keeping notes in key, the live trace, the spectrogram overlay and the polish pass write their
// settings at once; the capture matrix and the pills' menu choose which streams are heard live and
// which a take prints, and every change of a monitor flag re-applies the engine's mutes.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "settings/UserSettings.h"
#include "voice/VoiceEngine.h"

namespace
{
// Menu labels by row, in the same order as the cases in captureRow.
const char* const kCaptureRowNames[] = { "Notes", "Expression", "Trigger hits" };

// Points at one row's two flags inside the editor, so writing through it changes the editor
// itself. It is fetched afresh for each use and must not outlive the editor.
struct CaptureFlags
{
    bool* record;
    bool* monitor;
};

// Single place that ties a row number to its flags, shared by the menu and the OUT matrix. Rows
// other than 0 and 1 fall to the trigger hits, so callers limit the row beforehand.
CaptureFlags captureRow (GlimmerodeAudioProcessorEditor& editor, int row)
{
    switch (row)
    {
        case 0:  return { &editor.recNotes, &editor.monNotes };
        case 1:  return { &editor.recExpr, &editor.monExpr };
        default: return { &editor.recTrigs, &editor.monTrigs };
    }
}
} // namespace

// Connects the OUT tab's controls and sets their tooltips. Values for the engine go through atomic
// exchanges, while the others are plain flags in the editor or the saved user settings. The
// handlers capture this, which holds because the controls are members of the panel.
void VoiceSettingsComponent::buildOutHandlers()
{
    // Combo box ids start at 1 and the engine's sources at 0, so id 3 becomes 2. With nothing
    // selected the id is 0, and the limit turns the resulting -1 into source 0.
    velocityBox.onChange = [this] { engine().velSource.exchange (juce::jlimit (0, 2, velocityBox.getSelectedId() - 1)); };
    legatoToggle.onClick = [this] { engine().renoteLegato.exchange (legatoToggle.getToggleState()); };
    keepInKeyToggle.onClick = [this] { engine().noteSnapKey.exchange (keepInKeyToggle.getToggleState()); };
    spectrogramToggle.onClick = [this] { editor.scan = spectrogramToggle.getToggleState(); };
    liveTraceToggle.onClick = [this]
    {
        // The roll takes the flag at once: switching off clears a trace that is on screen now,
        // not at the editor's next voice tick.
        editor.voiceTrace = liveTraceToggle.getToggleState();
        // The roll may be absent; the editor's flag is set either way.
        if (auto* roll = editor.getPianoRoll())
            roll->setLiveTraceOn (editor.voiceTrace);
    };
    polishToggle.onClick = [this]
    {
        // Saved on every click, so the choice doesn't depend on a later save.
        auto& settings = UserSettings::instance();
        settings.voicePolishPass = polishToggle.getToggleState();
        settings.save();
    };
    // Writes the playback flag alone, whereas the monitor pill also switches the voice input and
    // re-applies the mutes.
    livePreviewToggle.onClick = [this] { editor.previewPlayback = livePreviewToggle.getToggleState(); };
    for (auto* toggle : { &liveTraceToggle, &polishToggle, &livePreviewToggle })
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The note style, switch and timing controls get only their tooltips here, not a handler.
    noteStyleBox.setTooltip ("How pitch leaves as MIDI, live and recorded, after TUNE.\n\nMPE: notes bend with your voice and record "
                             "as pitch curves.\nPlain notes: the pitch wheel never moves; sliding into the next note re-fires it, and "
                             "recording lays down standard notes without points.");
    switchSlider.setTooltip ("Plain notes only: how far the TUNED pitch must travel into the next note before it re-fires - TUNE runs "
                             "first, so more correction means cleaner switches.\n\nLow values step quickly through runs and glides; "
                             "high values keep vibrato and scoops on one note. With a Timing rate it decides whether each tick "
                             "jumps. A switch also needs the new note decisively closer (0.2 semitone past the midpoint), so wobble "
                             "at the boundary never fires.");
    timingBox.setTooltip ("Plain notes only: WHEN a switch may happen.\n\nFree switches the moment the pitch crosses Switch at. A "
                          "rate puts switches on the beat grid: far enough at the tick, it jumps; otherwise it holds to the next "
                          "tick. It follows the host's or the roll's clock during playback and free-runs at the same tempo while "
                          "monitoring.");
    legatoToggle.setTooltip ("Plain notes only: at a switch the NEW note starts before the old one ends. Mono/porta synths glide "
                             "across the overlap instead of re-attacking - portamento never fires across a gap. Recorded notes "
                             "overlap by one frame for the same reason.");
    velocityBox.setTooltip ("What velocity measures.\n\nLoudness: the onset's level.\nAttack speed: how fast the level rose, "
                            "measured from an always-running history so it starts below the gate - about 12 ms to peak gives full "
                            "velocity, about 150 ms is a swell.\nBlend of both: the two together.");
    liveTraceToggle.setTooltip ("Draw the pitch and expression of the note you are singing RIGHT NOW, on the roll where it will land. "
                                "It clears as each note commits, so it leads into the real note instead of covering it.");
    spectrogramToggle.setTooltip ("After a take, analyze the recording into the piano-roll spectrogram overlay. Off by default - the "
                                  "notes are usually what you want; the WAV is kept either way (drag it out below).");
    polishToggle.setTooltip ("Final pass over notes printed from a voice take - the same chain an MPE controller recording gets: LFO "
                             "Capture (steady vibrato becomes a real LFO), then the Record modal's Simplify mode and strength "
                             "sliders, and at 100% Musical the full polish (snapped levels, easy glides, light time quantize).\n\n"
                             "Off keeps the raw traced curve.");
    keepInKeyToggle.setTooltip ("Notes commit to the nearest note of the locked key - the roll's key lock or the key picked in mic "
                                "setup. With no key lock this does nothing. TUNE pulls the PITCH; this decides the NOTE.");
}

// Builds the same three rows for either set, ticking the flags that are on. Item ids are the row
// plus 1 because JUCE reports 0 when a menu is dismissed without a choice.
juce::PopupMenu VoiceSettingsComponent::buildCaptureFlagsMenu (bool monitorSet) const
{
    juce::PopupMenu menu;
    for (int row = 0; row < 3; ++row)
    {
        const auto rowFlags = captureRow (editor, row);
        menu.addItem (row + 1, kCaptureRowNames[row], true, monitorSet ? *rowFlags.monitor : *rowFlags.record);
    }
    return menu;
}

// Opens the menu at a pill, given in the panel's coordinates and converted to the screen's. The
// call returns at once; the choice arrives later in applyCaptureMenuChoice.
void VoiceSettingsComponent::showVoiceOutputMenu (bool monitorSet, juce::Rectangle<int> area)
{
    // Without a display a menu has nowhere to appear (JUCE would place it against no screen).
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    // The panel may be deleted while the menu is open, so the callback holds a safe pointer, which
    // becomes null, and checks it before use.
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    buildCaptureFlagsMenu (monitorSet)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (area)),
                        [safe, monitorSet] (int result)
                        {
                            if (safe != nullptr)
                                safe->applyCaptureMenuChoice (monitorSet, result);
                        });
}

// Flips the flag behind the chosen item. Id 0, a dismissed menu, and anything beyond the three
// rows change nothing.
void VoiceSettingsComponent::applyCaptureMenuChoice (bool monitorSet, int itemId)
{
    if (itemId < 1 || itemId > 3)
        return;
    const auto rowFlags = captureRow (editor, itemId - 1);
    // A reference, so that the flip below lands in the editor and not in a copy.
    bool& flag = monitorSet ? *rowFlags.monitor : *rowFlags.record;
    flag = ! flag;
    // Monitor flags take effect through the engine's mutes, which have to be applied again. Record
    // flags leave the mutes alone, but recNotesOff must remain the opposite of recNotes.
    if (monitorSet)
        applyMonitorSwitches();
    else
        editor.recNotesOff = ! editor.recNotes;
    repaint();
}

// Moves one row of the OUT matrix a step through its four states and wraps round after the last.
// The row is limited to 0 to 2 before its flags are fetched.
void VoiceSettingsComponent::stepCaptureRow (int row)
{
    // The flags are read as a two-bit number, raised by one and written back. Monitor only is 1
    // and becomes 2, record only; both is 3, and 4 modulo 4 returns to off.
    const auto rowFlags = captureRow (editor, juce::jlimit (0, 2, row));
    // off -> monitor only -> record only -> both -> off, counting record as 2 and monitor as 1
    const int state = ((*rowFlags.record ? 2 : 0) + (*rowFlags.monitor ? 1 : 0) + 1) % 4;
    *rowFlags.record = (state & 2) != 0;
    *rowFlags.monitor = (state & 1) != 0;
    // Only the notes row can change recNotes, so only there does its opposite need updating.
    if (row == 0)
        editor.recNotesOff = ! editor.recNotes;
    // The monitor bit is the lowest one and flips with every step, so the mutes are due for an
    // update each time.
    applyMonitorSwitches();
    repaint();
}
