// The Note Design panel's state and code: the note it designs, the colour picker and gradient stops
// pending until Apply, the naming of saved designs, its tabs' scrolling and drags, and its presses,
// keys and wheel. Its open flag stays on the roll, which the painters select on. Message thread only.
#pragma once

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PianoRollEditor;

struct RollNoteDesignPanel
{
    explicit RollNoteDesignPanel (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // The panel's tabs, in the order they are shown.
    enum NoteDesignTab { colorTab = 0, styleTab = 1, expressionTab = 2 };

    // The Note Design panel: what it edits (pending until Apply on the Color tab).
    int noteDesignNoteId = -1;
    NoteDesignTab noteDesignTab = colorTab;       // kept between openings
    juce::uint32 designColourA = 0xff22c55e, designColourB = 0xff16a34a;
    bool designIsGradient = false;
    int designEditSlot = 0;                       // 0 the Top colour, 1 the Bottom colour
    float designHue = 0.33f, designSaturation = 0.7f, designBrightness = 0.75f;
    bool namingDesign = false, namingGradient = false;
    juce::String designNameText, gradientNameText;
    float noteDesignScroll = 0.0f;
    float noteDesignContentHeight = 0.0f;         // tab content height at the last paint
    int selectedGradientStop = -1;
    // The drag a press began: the saturation-brightness square, the hue bar, the line width, a gradient stop.
    bool noteDesignSvDragging = false, noteDesignHueDragging = false, noteDesignLineWidthDragging = false, noteDesignStopDragging = false;
    juce::Point<float> noteDesignHover { -1.0f, -1.0f };

    struct NoteDesignLayout;
    NoteDesignLayout layoutNoteDesignPanel() const;
    /** Turns the picker's hue, saturation and brightness into the opaque colour being edited. */
    void applyDesignColourPick();
    /** After Apply: the note's look becomes the design new notes take. */
    void setCurrentDesignFromNote (int noteId);
    void pressNoteDesignPanel (const juce::MouseEvent& e);
    bool dragNoteDesignPanel (juce::Point<float> at);
    bool noteDesignKeyPressed (const juce::KeyPress& key);
    void closeNoteDesignPanel();

    /** The working stops of the note: its own, else its preset's, else none. */
    std::vector<GradientStop> workingGradientStops (int noteId) const;
    /** Runs the write for the designed note, then for each other selected note. */
    void designedNotesDo (const std::function<void (int)>& write);
    void toggleDesignDefault();
    void applyNoteDesign();
    void saveNamedDesign();
    void saveNamedGradient();
    bool pressNoteDesignStyle (const NoteDesignLayout& l, juce::Point<float> p);
    bool pressNoteDesignExpression (const NoteDesignLayout& l, const juce::MouseEvent& e);
    bool noteDesignWheel (float deltaY);
};
