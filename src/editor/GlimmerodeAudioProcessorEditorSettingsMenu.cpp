// Editor window: the Settings button's menu and the Record button's record options.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/MenuAfterPress.h"
#include "model/CCLane.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
// Builds the Settings and Record menus and acts on the item chosen in each. A builder gives each
// item a number from the enums here, and the matching result handler turns that number back into
// an action; numbering starts at 1 because JUCE reports 0 for a menu dismissed without a choice.
// The record menu also has one item per CC lane: building it fills recordOptionsLaneIds, which its
// handler then indexes, so the two must keep the same order.
enum SettingsMenuItem
{
    settingsShortcuts = 1,
    settingsDesign = 2,
    settingsPreferences = 3,
    settingsRecording = 4,
    settingsCamera = 5,
    settingsMidi = 6,
    settingsAudio = 7,
    settingsFullscreen = 8
};

// Lanes are numbered upward from recordFirstLane without a gap, so a fixed item has to stay below
// 100 or it would be taken for a lane.
enum RecordOptionsItem
{
    recordNotes = 1,
    recordSettings = 20,
    recordFirstLane = 100
};

juce::String laneMenuName (const CCLane& lane)
{
    return lane.name.isNotEmpty() ? lane.name : laneControllerName (lane.cc);
}

juce::String ticked (const juce::String& text, bool on)
{
    // The mark is written as UTF-8 bytes and needs the explicit wrapper, because a juce::String
    // made from a plain char pointer expects ASCII.
    return on ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 ")) + text : text;
}
}

juce::PopupMenu GlimmerodeAudioProcessorEditor::buildSettingsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (settingsShortcuts, "Customize Shortcuts");
    menu.addItem (settingsDesign, "Change Design");
    menu.addSeparator();
    menu.addItem (settingsPreferences, "User Preferences...");
    menu.addItem (settingsRecording, "Recording Settings...");
    menu.addItem (settingsCamera, "Camera Settings...");
    menu.addSeparator();
    menu.addItem (settingsMidi, "MIDI Settings...");
    if (processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        menu.addItem (settingsAudio, "Audio Settings...");
        menu.addItem (settingsFullscreen, ticked ("Fullscreen  (F11)", isFullscreen));
    }
    return menu;
}

void GlimmerodeAudioProcessorEditor::showSettingsMenu()
{
    // The menu is handed over as a function, so its ticks show the state at the time it is built.
    showMenuAfterPress (
        *this, [this] { return buildSettingsMenu(); }, [this] { return juce::PopupMenu::Options().withTargetComponent (&settingsButton); },
        [this] (int result) { handleSettingsMenuResult (result); });
}

void GlimmerodeAudioProcessorEditor::handleSettingsMenuResult (int result)
{
    switch (result)
    {
        case settingsShortcuts:
            // The roll's tab is brought forward before its panel opens, here and in the other
            // cases that open one.
            showPianoRollTab();
            pianoRoll->openShortcutEditor();
            break;
        case settingsDesign:
            showPianoRollTab();
            pianoRoll->openDesignPanel();
            break;
        case settingsPreferences:
            showPianoRollTab();
            pianoRoll->openPreferencesPanel();
            break;
        case settingsCamera:
            showPianoRollTab();
            pianoRoll->openCameraPanel();
            break;
        case settingsRecording:
            showPianoRollTab();
            pianoRoll->openRecordingPanel();
            break;
        case settingsMidi:       showRoutingDialog(); break;
        case settingsAudio:      showAudioSettingsDialog(); break;
        case settingsFullscreen: toggleFullscreen(); break;
        default: break;
    }
    settingsButton.repaint();
}

juce::PopupMenu GlimmerodeAudioProcessorEditor::buildRecordOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (recordNotes, ticked ("Notes", processorRef.midiRecorder.midiRecordArmed.load (std::memory_order_acquire)));
    menu.addSeparator();
    menu.addItem (recordSettings, "Recording Settings...");

    const auto lanes = processorRef.getNoteSequence().getCCLanes();
    // Cleared even when there are no lanes, so that IDs from an earlier menu can't be matched by a
    // later result.
    recordOptionsLaneIds.clear();
    if (! lanes.empty())
    {
        menu.addSeparator();
        menu.addSectionHeader ("CC Automation");
        for (const auto& lane : lanes)
        {
            // The list's size before the push is this lane's index, so the third lane gets 100 + 2
            // = 102.
            menu.addItem (recordFirstLane + (int) recordOptionsLaneIds.size(),
                          ticked (laneMenuName (lane), pianoRoll->isLaneRecordArmed (lane.id)));
            recordOptionsLaneIds.push_back (lane.id);
        }
    }
    return menu;
}

void GlimmerodeAudioProcessorEditor::showRecordOptionsMenu()
{
    showMenuAfterPress (
        *this, [this] { return buildRecordOptionsMenu(); }, [this] { return juce::PopupMenu::Options().withTargetComponent (&recordButton); },
        [this] (int result) { handleRecordOptionsResult (result); });
}

void GlimmerodeAudioProcessorEditor::handleRecordOptionsResult (int result)
{
    // A result of 102 toggles the lane stored at index 2; 0 matches no branch. Since lane IDs were
    // stored, not positions looked up again, a lane list that changes while the menu is open can't
    // redirect the click to another lane.
    if (result == recordNotes)
        flipMidiRecordArm();
    else if (result == recordSettings)
    {
        showPianoRollTab();
        pianoRoll->openRecordingPanel();
    }
    else if (result >= recordFirstLane && result - recordFirstLane < (int) recordOptionsLaneIds.size())
        pianoRoll->toggleLaneRecordArm (recordOptionsLaneIds[(size_t) (result - recordFirstLane)]);
    pianoRoll->repaint();
}
