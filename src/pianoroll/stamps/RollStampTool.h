// The Stamp tool's state and code: the chord gesture, the Stamp panel and its chord and pattern
// tabs, the custom chord editor, the Save as Pattern panel and the chord preview. One per roll,
// made by the roll's constructor; the roll's painters and mouse handlers call into it.
// Message thread only.
#pragma once

#include "pianoroll/core/PianoRollTypes.h"
#include "pianoroll/stamps/ChordTables.h"
#include "pianoroll/stamps/CustomChord.h"
#include "pianoroll/stamps/StampPattern.h"
#include "theme/PanelFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PianoRollEditor;

struct RollStampTool
{
    explicit RollStampTool (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Chords, custom chords, patterns and the Save as Pattern panel. The state lives only as long
    // as the roll; custom chords and patterns are files.
    void loadCustomChords();
    const std::vector<ChordShape>& getChordFamilyTable (int family) const noexcept;
    /** The selected chord: the Single chord for an empty table, the first or last row for an index
        outside the table. */
    const ChordShape& getCurrentChord() const noexcept;
    std::vector<int> getCurrentChordIntervals() const;
    const char* getCurrentChordName() const noexcept;
    /** Chord rows the chord area keeps room for: the most any family needs, "+ Create" included. */
    int maxChordChipRows() const;
    /** Every rectangle of the Stamp panel at the current size, scale and state: the painter draws
        from it and the press handler hits it, so the two never disagree. */
    struct StampPanelLayout;
    StampPanelLayout layoutStampPanel() const;
    /** How the panel laid out at `panel` shows in the roll: in a roll too short for it, shrunk into
        its own column below the place it opens at; else as laid out. It is painted under `toArea`
        and a press on it is mapped back through `toPanel`. */
    PanelFit stampPanelFit (juce::Rectangle<float> panel) const;
    /** The point of the roll on the panel as laid out. */
    juce::Point<float> toStampPanel (juce::Point<float> inRoll) const;
    /** The Save as Pattern panel as laid out: centred in the roll at its own size. */
    juce::Rectangle<float> saveAsPatternPanelArea() const;
    /** How the Save as Pattern panel shows in the roll: shrunk into a roll too short for it, else
        as laid out. It is painted under `toArea`; the bounds it keeps for presses are where its
        controls show. */
    PanelFit saveAsPatternFit() const;

    void saveCustomChords();
    void rebuildCustomChordTable();
    void deleteCustomChord (int index);
    void paintCustomChordEditor (juce::Graphics& g);
    /** False while the editor is closed (the press is not the editor's). */
    bool customChordEditorMouseDown (float x, float y);
    bool dragCustomChordEditor (float x, float y);

    void paintPatternBrowser (juce::Graphics& g, float x, float y, float width, float height);
    void paintPatternGhost (juce::Graphics& g);
    /** The selected pattern with its earliest note at the beat and lowest at the root: one undo step. */
    void placeStampPattern (double beat, int rootPitch);
    void openSaveAsPatternPanel();
    void closeSaveAsPatternPanel();
    void commitSaveAsPattern();

    // The Stamp gestures: the roll's wheel, press, drag and release handlers call into these.
    /** One step per 0.15 of summed wheel: Ctrl the family, Shift the inversion, else the chord.
        True when a step was taken (the held preview is re-voiced then); false below a step and for
        an empty chord family. */
    bool stampWheelMove (const juce::MouseWheelDetails& wheel, juce::ModifierKeys mods);
    /** A press over the panel, the chord editor or the Save as Pattern panel; false when not taken. */
    bool stampPanelMouseDown (const juce::MouseEvent& e);
    /** A press on the grid: Highlight Select toggles or boxes, a press on a note selects and moves it
        (Shift toggles it in the selection, a selected one drags the group), else places a pattern or
        starts the chord gesture. */
    void stampGridMouseDown (const juce::MouseEvent& e);
    bool stampMouseDrag (const juce::MouseEvent& e);
    /** Moves the floating Stamp panel by the mouse step since the last one. */
    void dragStampPanel (float x, float y);
    /** Ends the chord gesture by placing the chord as one undo step; false when none was under way. */
    bool stampMouseUp (const juce::MouseEvent& e);
    /** The chord gesture's notes for a press at root from start, `length` beats long: the chord
        (an octave up over a bass note in Bass mode) or its arpeggio, pitches scale-snapped. */
    /** `kinds`, when given, receives per note 0 chord, 1 arpeggio, 2 bass (the ghost's colours). */
    std::vector<NoteData> buildStampChordNotes (int root, double start, double length, std::vector<int>* kinds = nullptr) const;
    /** Places the notes as new roll notes with the expression defaults and the current design,
        coloured by key (except a bass outside an arpeggio, per `kinds` as above), retuned when
        tuning snap is on. */
    std::vector<int> addStampedNotes (const std::vector<NoteData>& notes, const std::vector<int>& kinds);

    /** The text prompt (an AlertWindow in the product) and the folder reveal; tests answer them. */
    struct StampPrompter
    {
        std::function<void (const juce::String& title, const juce::String& message, const juce::String& fieldName,
                            const juce::String& fieldLabel, const juce::String& initialText,
                            std::function<void (bool ok, const juce::String& text)> done)> askText;
        std::function<void (const juce::File& folder)> reveal;
    };
    StampPrompter stampPrompter = makeDefaultStampPrompter();
    static StampPrompter makeDefaultStampPrompter();
    /** The pattern card menu's actions on the pattern it was opened for: 1 rename, 2 tags, 3 delete. */
    void applyPatternMenuResult (int itemId, const juce::File& patternFile);
    /** The chip layout the panel paints and the presses hit: one rectangle per chip in the row. */
    std::vector<juce::Rectangle<float>> layoutChipRow (const std::vector<float>& widths, float left, float top,
                                                       float chipHeight, float gap, float rowStep) const;

    int stampPanelTab = 0;                        // 0 Chords, 1 Patterns
    juce::Point<float> stampPanelOffset;
    int stampChordFamily = ChordFamilies::triads;
    int stampChordIndex = 0;
    int stampInversion = 0;
    bool stampArpEnabled = false;
    int stampArpRate = 3;                         // index into the step table {4, 2, 1, 0.5, ...} beats
    int stampArpMode = 0;                         // 0 Norm, 1 Dot, 2 Trip
    int stampArpDirection = 0;                    // 0 Up, 1 Dn, 2 UD, 3 Rnd
    double stampArpGate = 0.8;
    bool stampBassMode = false;
    bool stampArpIncludeBass = false;
    juce::Rectangle<float> stampPanelBounds;   // where the panel shows in the roll, as last painted
    juce::Rectangle<float> stampCreateButtonBounds, stampGateTrackBounds;   // on the panel as laid out
    juce::Point<float> stampHoverPosition;
    juce::Rectangle<float> stampGhostLabelBounds;   // the ghost's label box as last drawn; empty when none
    bool stampOtherGesture = false;               // the Stamp tool moves, erases or pans: no ghost
    double stampPressBeat = 0.0;                  // the chord gesture's start and root (stampPressActive)
    int stampPressPitch = 60;
    float stampWheelAccumulator = 0.0f;
    bool stampPanelDragging = false, stampGateDragging = false;
    juce::Point<float> stampPanelLastMouse;

    std::vector<CustomChord> customChords;
    std::vector<ChordShape> customChordTable;     // names borrowed from customChords
    bool customChordEditorOpen = false;
    juce::Rectangle<float> customChordEditorBounds;
    juce::Point<float> customChordEditorOffset;
    bool customChordEditorDragging = false;
    juce::Point<float> customChordEditorLastMouse;
    int editingCustomChordIndex = -1;
    int editingChordFamily = ChordFamilies::custom;   // the family the edited chord is saved under
    juce::String customChordEditName;
    std::vector<int> customChordEditIntervals;
    bool customChordEditAllowInversions = true;

    int selectedPatternIndex = -1;                // into StampLibrary::patterns
    juce::String patternSearchText, selectedPatternTag;
    float patternBrowserScroll = 0.0f;
    std::unique_ptr<juce::TextEditor> patternSearchField;
    juce::Rectangle<float> patternOpenFolderBounds, patternRescanBounds;
    std::vector<std::pair<juce::Rectangle<float>, juce::String>> patternTagChipBounds;   // "All" has no tag
    std::vector<std::pair<juce::Rectangle<float>, int>> patternCardBounds;               // card -> pattern index
    juce::Rectangle<float> patternBrowserListBounds;   // the card list's area as last painted; empty when none

    StampPattern pendingPattern;
    juce::String pendingPatternName;
    std::vector<juce::String> pendingPatternTags;
    std::unique_ptr<juce::TextEditor> patternNameField;
    std::vector<std::pair<juce::Rectangle<float>, juce::String>> saveAsPatternTagBounds;
    juce::Rectangle<float> saveAsPatternAddTagBounds, saveAsPatternCancelBounds, saveAsPatternSaveBounds;

    StampChordPreview chordPreview;

    bool stampPressActive = false;

    double stampDefaultLength = 1.0;              // a stamp placed by a plain click takes this length

    // The Stamp tool's chord preview (PianoRollChordPreview.cpp).
    enum ChordPreviewParts { previewArpPart = 1, previewSchedulePart = 2, previewBassPart = 4, previewSilenceAll = 8 };
    /** Space in the Stamp tool: true when the key goes no further (a plain Space goes on to playback). */
    bool stampSpaceKeyPressed (bool shiftDown);
    /** Sounds the current chord, or starts its arpeggio, at the row; false outside 0..127. Each note
        is a bend centre, the expression defaults when asked for, and its note-on. */
    bool soundHeldChord (int row, bool withExpression = true);
    int soundPlainChord (int root, const std::vector<int>& intervals, int bass, bool withExpression = true);
    /** Note-off and bend centre for every held preview note, then for the listed parts. */
    void releaseChordPreview (int parts);
    void sendChordPreviewNote (int note, int channel, bool withExpression = true);
    int chordPreviewRow (bool followMouse) const;
    std::int64_t chordPreviewNowMs() const;
    void chordPreviewStep (std::int64_t nowMs, bool spaceDown);
    void ghostPreviewStep();

    /** A sounding Stamp chord preview moves to `row` (the mouse's) when that differs from its row,
        or always with `evenOnSameRow` (the wheel changed the chord). */
    void revoiceChordPreview (int row, bool evenOnSameRow);
};
