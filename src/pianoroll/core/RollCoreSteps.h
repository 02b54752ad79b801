// The core code's own steps of the piano roll: the paint frame's layers, the key edits and the
// computer keyboard, the count-in, the toasts, the note menu's context and the trigger dialog.
// Declared apart from the roll's class so that only the core files that call them (and the tests)
// include this list.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"
#include "dialogs/SimplifyDialog.h"
#include "files/midi/MpeExportOptions.h"
#include "midiio/panels/KeyboardMidiDialog.h"

class DrawnBoundsRecorder;

/** Made on the spot around the roll (`RollCoreSteps { *this }.step (...)`) and holding nothing but the
    reference: a callback that runs later captures the roll and makes a new one. */
struct RollCoreSteps
{
    PianoRollEditor& roll;

    /** The panels the editor's top-bar menus open in the roll. */
    enum class MenuPanel { help, shortcuts, design, preferences, camera, stretch };
    bool isPanelOpen (MenuPanel panel) const noexcept;

    // What the exports read of the roll.
    const MpeExportOptions& getMpeExportOptions() const noexcept;

    // Coordinates and the view model.
    float maxHorizontalZoom() const noexcept;

    // Note edits of the roll.
    /** Bends one note onto the tuning: a note without points gets a flat curve at the degree's
        offset, a curved note has every point moved to its nearest tuned pitch. root -1 takes each
        moment's root from the lowest note sounding in the context. True when a point changed. */
    static bool retuneNoteToTuning (NoteSequence& seq, int id, const Tuning& tuning,
                                    const std::vector<NoteData>& context, double refHz, int root);
    /** After the pitch grid changed, asks whether the notes should move onto its steps. */
    void changeTuningGrid();
    /** Moves every note to the nearest step of the pitch grid as one undo step; curves ride along. */
    void conformNotesToGrid();
    /** Takes the dialog off the roll and deletes it once its own callback has returned. */
    void dismissConfirmDialog (std::unique_ptr<ConfirmDialog>& dialog);

    // The simplify dialog.
    SimplifyDialog* getSimplifyDialog() const noexcept;

    // Per-tick services.
    bool isToastVisible() const noexcept;

    // Playback start, the count-in and the computer keyboard.
    /** The ms between arpeggio steps: rate row 0..6 (1 bar .. 1/64; negative: 1 bar), note type
        0 plain, 1 dotted, 2 triplet, at the tempo (120 below 20 bpm). */
    static double arpeggioStepMs (int rate, int noteType, double bpm) noexcept;
    /** Where Space starts playback: the ruler selection's start, else the marker, less the follow
        offset while following. */
    double getPlaybackStartBeat() const;
    /** A count-in precedes playback: the Perform tool, or recording armed with "recordCountIn". */
    bool isCountInWanted() const;
    /** Clicks once now and then once a beat from the roll's tick until the bar is counted. */
    void startCountIn (double startBeat, bool forHost);
    bool isCountInActive() const noexcept;
    /** The computer keyboard as MIDI: the note a key code plays in the current layout and octave
        (-1 for none), one message played from it, and the releases found by asking for the keys. */
    int computerKeyToMidiNote (int keyCode) const;
    void sendKeyboardMidi (const juce::MidiMessage& message);
    void setComputerKeyboardEnabled (bool on) noexcept;
    bool isComputerKeyboardEnabled() const noexcept;
    KeyboardMidiDialog* getKeyboardMidiDialog() const noexcept;

    // Voice frames printed as notes (PianoRollVoiceTake.cpp).
    /** The nearest note, or the nearest scale note when renote snaps to the key. */
    int snapTakeNote (double pitch, std::uint16_t tuneScaleMask, int tuneKeyRoot) const noexcept;
    /** The frames of the take being sung, and which controller their routed value holds. */
    const std::vector<VoiceTracePoint>& getVoiceTrace() const noexcept;
    int getVoiceRouteKind() const noexcept;

    // The computer keyboard's held keys.
    /** Note-offs for every held computer key (nothing recorded), then forgets them. */
    void releaseHeldKeys();
    /** The channel of a held key whose channel was not kept: 1 in Pitch Wheel mode, else 16. */
    int defaultKeyboardChannel() const noexcept;
    /** Forgets, without sending anything, the sounds keys started: after a stop request the
        processor silences every channel itself. */
    void forgetKeyboardSounds();

    // Per-key note settings (custom names and colours of the key column).
    void applyKeyNoteResult (int note, const juce::String& name, bool autoColour, std::uint32_t colour, bool clear);
    void placeKeyNoteDialog (int y, bool autoColour);
    void closeKeyNoteDialogLater();

    // Paint steps that paint performs itself.
    void prepareFrame (juce::Graphics& g);
    void followFrame (float visibleBeats);
    void paintKeyColumnShadow (juce::Graphics& g);
    /** Where the key column's shadow falls on the grid (logical pixels). */
    juce::Rectangle<float> getKeyColumnShadowArea() const;
    /** The layers between the background and the notes, in their order: those of `layers` (one bit
        each, in that order). With a recorder, what each drew into the grid is kept in the grid's
        composite, with the bits of the layers that drew there. */
    static constexpr std::uint32_t everyLayerUnderNotes = ~std::uint32_t { 0 };
    void paintUnderNotes (juce::Graphics& g, std::uint32_t layers, DrawnBoundsRecorder* recorder);
    /** Puts down, within `area` of the grid, what lies under the notes when the background's pass
        left the grid to the note layer's: the background's image, the layers under the notes and
        the key column's shadow. */
    void layGridUnderNotes (juce::Graphics& g, const juce::RectangleList<int>& area);
    void paintImageOverlay (juce::Graphics& g);
    void paintGuideLines (juce::Graphics& g);
    void drawPitchMarker (juce::Graphics& g, double pitch, bool voice, double rawPitch);
    void paintPitchMarkers (juce::Graphics& g);
    void paintBottomShadow (juce::Graphics& g);
    void paintHoldRing (juce::Graphics& g);
    void paintHeldSegmentPoints (juce::Graphics& g);
    void paintHelpPanelWithFade (juce::Graphics& g);
    void paintControlLayer (juce::Graphics& g);
    void paintDialogsLayer (juce::Graphics& g);
    float evaluateCameraPath (double beat) const noexcept;

    // The clipboard and selection keys and the note edits by keyboard.
    /** Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V / Ctrl+Shift+V, Ctrl+D and Ctrl+B. */
    void selectAllKey();
    void copyKey();
    void cutKey();
    void pasteKey (bool keepStackGroups);
    void deselectAllKey();
    void duplicateAfterSelection();
    /** Delete or Backspace: lane points, expression points, pitch points, else notes. */
    void deleteKey();
    /** Ctrl+Z (undo), Ctrl+Y and Ctrl+Shift+Z (redo), when there is a step to take. */
    void historyKey (bool undo);
    /** Up or Down with Ctrl (octave) or Shift (semitone, or to the next scale note under scale lock). */
    void transposeKey (bool up, bool octave);
    /** Ctrl+Q; false when it opened nothing. */
    bool simplifyKey();
    /** "n": folds the curve starts of the selected notes into their note numbers; false without a note. */
    bool alignNotesToCurveStarts();
    /** The selected notes that sound at the first one's start, on channels 2..9, briefly. */
    void auditionTransposedNotes();
    void releasePreviewNotes();
    /** The delayed note-off of one audition note: the roll (gone: nothing), the audition it
        belongs to, the note and its channel. */
    struct AuditionNoteOffCall
    {
        juce::Component::SafePointer<PianoRollEditor> roll;
        int generation = 0, note = 0, channel = 1;
    };
    /** A later audition makes the call do nothing. */
    static void auditionNoteOff (const AuditionNoteOffCall& call);
    /** Selected pitch points are edited by the keys: in the Point tool, or after Ctrl+A selected them. */
    bool isPointEditMode() const noexcept;

    // The note menu.
    NoteMenuContext makeNoteMenuContext (int noteId, float x) const;
    juce::PopupMenu buildNoteContextMenu (const NoteMenuContext& context) const;

    // The trigger setup dialog, hosted as a child of the roll (PianoRollTriggerDialog.cpp).
    /** Pushes the dialog's cues, switches and learn request to the processor and republishes. */
    void applyTriggerDialog();
    /** The ruler range, else the extent of the selected notes; (-1, -1) when neither gives one. */
    std::pair<double, double> getRangeForNewCue() const;

    // Shortcut overlay: its lists' scroll bar, stored for the mouse code (PianoRollHelpOverlay.cpp).
    void paintPanelScrollbar (juce::Graphics& g, float x, float y, float visibleHeight, float contentHeight, float scale);

    // The roll's tick (PianoRollTimer.cpp) and the Space key's hand-over to the host.
    /** The expression editor has finished sliding open or closed. */
    bool isExpressionPanelSettled() const noexcept;
    /** Beats before the first bar of the loop region's "Start At Bar". */
    double getLoopStartOffsetBeats() const noexcept;
    /** Hands a space-bar press to the host's window, for the host's transport. */
    void handSpaceToHost();
    /** Repaints a strip 10 px wide centred on x over the area's height: where a play head was or is. */
    void repaintStripAtX (float x, juce::Rectangle<int> area);
    void followHostPlayhead();
    void grabHeldNote();
    void countInStep (std::int64_t nowMs);
    void idleStep();
    bool isNoteDragHoldingTimeline() const noexcept;
    bool isTransportRunning() const noexcept;
};
