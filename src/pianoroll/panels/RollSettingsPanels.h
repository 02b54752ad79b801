// The settings panels' state and code: the Help, Preferences, Camera, Tuning Snap, Set Pitch, Stretch
// and Playback Settings panels and the shortcut overlay's scroll bar: one layout each (defined
// beside its painter, which draws from it), their presses and what those leave for the drags.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/HelpPractice.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class PianoRollEditor;

struct RollSettingsPanels
{
    explicit RollSettingsPanels (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;


    // The settings panels: one layout each (defined beside its painter, which draws from it) and
    // what their presses leave for the drags.
    struct HelpPanelLayout;
    struct PreferencesPanelLayout;
    struct CameraPanelLayout;
    struct TuningSnapPanelLayout;
    struct ButtonPanelLayout;
    HelpPanelLayout layoutHelpPanel() const;
    PreferencesPanelLayout layoutPreferencesPanel() const;
    CameraPanelLayout layoutCameraPanel() const;
    TuningSnapPanelLayout layoutTuningSnapPanel() const;
    ButtonPanelLayout layoutSetPitchPanel() const;
    ButtonPanelLayout layoutStretchPanel() const;
    ButtonPanelLayout layoutPlaybackSettingsPanel() const;
    bool pressHelpPanel (juce::Point<float> at);
    void pressPreferencesPanel (juce::Point<float> at);
    void pressCameraPanel (juce::Point<float> at);
    void pressTuningSnapPanel (juce::Point<float> at);
    void pressSetPitchPanel (juce::Point<float> at);
    void pressButtonPanel (const ButtonPanelLayout& layout, juce::Point<float> at, const std::function<void (int)>& act);
    /** The pointer over an open button panel (Stretch, Playback Settings): the pointing hand over
        its close box, buttons and fields; the close box or button under the pointer is lit as
        `lit`, which its painter reads. */
    void hoverButtonPanel (const ButtonPanelLayout& layout, RollHoverHints::Lit lit, juce::Point<float> at);
    /** Flips the software renderer setting and gives the window the renderer it had before. */
    void switchRenderer();
    static int helpTabIndex;                      // the Help panel's tab, one for every roll
    /** The open Help / Quick Start card's tab buttons and UI scale buttons in the roll; empty while
        the card is closed. */
    static std::vector<juce::Rectangle<float>> quickStartCardControls (const PianoRollEditor& roll);
    /** The open Help / Quick Start card in the roll; empty while the card is closed. */
    static juce::Rectangle<float> quickStartCard (const PianoRollEditor& roll);
    bool helpRendererRowOpen = false;
    bool rendererPopupOpen = false;               // like the Set Pitch panel: while it is open a drag edits nothing
    // The Preferences panel: its scroll, its scroll bar's drag (the press's offset inside the thumb)
    // and its trackpad-speed slider's drag.
    float prefsScroll = 0.0f, prefsContentHeight = 0.0f, scrollGrabOffset = 0.0f;
    bool scrollDragging = false, trackpadSpeedDragging = false;
    bool cameraSmoothingDragging = false, cameraShakeDragging = false;
    /** The drags of the settings panels' sliders and scroll bars and of the shortcut overlay's
        scroll bar; true when one of them took the drag. */
    bool dragSettingsPanel (const juce::MouseEvent& e);
    /** Ends those drags; a slider's value reaches the settings file only here. */
    void releaseSettingsPanel();
    /** The pointing hand over the controls of the open settings panels; true when one is open. */
    bool hoverSettingsPanel (const juce::MouseEvent& e);
    /** Lays out (and unless measuring, draws) the Preferences rows from startY; returns their height. */
    float paintPreferencesContent (juce::Graphics& g, float startY, bool measureOnly);
    // How the Set Pitch panel takes its target: a note name with cents, or a frequency.
    enum SetPitchInputMode { noteCentsMode = 0, frequencyMode = 1 };
    SetPitchInputMode setPitchInputMode = noteCentsMode;


    // The Help card's practice mini-roll: its area (stored by the card's painter), its items and
    // the gesture a press on them started.
    juce::Rectangle<float> practiceArea;
    std::vector<PracticeItem> practiceItems;
    int practiceItemDragged = -1;
    bool practiceItemResizing = false, practiceItemMoving = false;
    float practiceGrabX = 0.0f, practiceStartAtPress = 0.0f;
    std::pair<int, int> practicePointDragged { -1, -1 };   // (item, point)
    /** A press inside the practice area: grabs a curve point, an item's end or body, or places an
        item on an empty spot; true when the press lay in the area. */
    bool pressPracticeArea (const juce::MouseEvent& e);
    /** The practice drags, in the drag chain's order: a right drag erases, then the point, then the
        item; true when one of them took the drag. */
    bool dragPracticeArea (const juce::MouseEvent& e);
    /** Ends a practice item or point drag. */
    void releasePracticeArea();
    /** A double-click inside the practice area adds a curve point to the item under it; true when
        the double-click lay in the area. */
    bool doubleClickPracticeArea (const juce::MouseEvent& e);
    /** Empties the practice mini-roll and forgets its gesture. */
    void clearPractice();
    void paintPractice (juce::Graphics& g, juce::Colour accent) const;


    // The shortcut overlay's layout (its painter draws from it) and its scroll drag.
    struct ShortcutOverlayLayout;
    ShortcutOverlayLayout layoutShortcutOverlay() const;
    void closeShortcutOverlay();
    /** Scrolls the list so that the grabbed thumb follows the mouse y along the painted track. */
    void dragShortcutScrollbar (float y);
    float panelScrollGrabY = 0.0f;

    // The text fields of the Playback and Set Pitch panels, and what the Set Pitch panel moves.
    std::unique_ptr<juce::TextEditor> playbackBarField, playbackLoopField;
    std::set<std::pair<int, int>> setPitchPoints; // (noteId, pointIndex)
    std::set<int> setPitchNotes;                  // whole notes
    std::unique_ptr<juce::TextEditor> setPitchTargetField;
};
