// What the roll's floating edit dialogs share: placement, dragging, keys, and writing notes back by
// id for the preview, commit and cancel of a dialog that edits a snapshot of notes.
// Message thread only.
#pragma once

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class NoteSequence;

namespace FloatingDialogs
{
/** Centred kinds (groove, quantize) sit in the middle of the roll, low; corner kinds bottom right. */
enum class Placement { centred, corner };

/** After placing: take the keyboard focus (centred kinds), come to the front with focus (unison,
    strum, chop), or only be added (ramp, join settings). */
enum class Focus { keyboard, toFrontWithFocus, none };

/** A logical size on screen: times the UI scale, truncated to whole pixels. */
int scaledSize (int logical, float scale) noexcept;

/** The dialog's bounds in a roll of the given size for its scaled size. */
juce::Rectangle<int> placeDialog (Placement placement, int rollWidth, int rollHeight, int width, int height) noexcept;

/** Copies each note whole over the live note with its id; notes deleted meanwhile are skipped.
    One publish covers the whole list, so the audio thread never plays a half-written state. */
void writeBackById (NoteSequence& sequence, const std::vector<NoteData>& notes);

/** Escape cancels and Enter commits (neither with Shift, Ctrl or Alt); both keys are consumed even
    without a callback. False for every other key, which the dialog passes on. */
bool handleDialogKey (const juce::KeyPress& key, const std::function<void()>& commit, const std::function<void()>& cancel);

/** Drags a dialog by its own surface inside the roll. Centred kinds keep 40 x scale pixels on
    screen at the top and bottom and 60 x scale at the sides; corner kinds move freely. */
class Dragger
{
public:
    void start (juce::Component& dialog, const juce::MouseEvent& e, bool constrained, float scale);
    void drag (juce::Component& dialog, const juce::MouseEvent& e);
    void end() noexcept { dragging = false; }
    bool isDragging() const noexcept { return dragging; }

private:
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    bool constrain = false, dragging = false;
};
} // namespace FloatingDialogs
