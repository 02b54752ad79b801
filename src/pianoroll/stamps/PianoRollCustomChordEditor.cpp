// Stamps, chords and scales: the custom chord editor the roll paints over itself.
#include "pianoroll/core/PianoRollEditor.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/stamps/RollStampTool.h"

#include <algorithm>

namespace
{
// Paints the custom chord editor as a box over the roll and handles the presses and drags on it.
// Painting and hit testing both call layoutEditor with the roll's size and the drag offset, so
// what is drawn and what is clicked agree. Edits gather in the customChordEdit fields and reach
// customChords only through Save, where editingCustomChordIndex decides between replacing and
// appending. A press on the title strip arms the drag that dragCustomChordEditor then carries out.
constexpr float kBoxWidth = 340.0f, kBoxHeight = 360.0f, kTitleHeight = 28.0f;
constexpr float kWhiteKeyWidth = 20.0f, kKeyboardOffset = 112.0f;
// Semitones above the root for the white keys from left to right: two octaves and the closing 24.
constexpr int customChordWhiteKeyIntervals[15] { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24 };

struct BlackKey
{
    int interval;        // -1: no key in this slot
    float position;      // in white-key widths from the keyboard's left edge
};

// Slot i stands for the gap after white key i. The -1 slots are the gaps where a piano has no
// black key, such as 4 to 5 and 11 to 12, and both loops over the table must skip them.
constexpr BlackKey customChordBlackKeys[13] {
    { 1, 0.7f }, { 3, 1.7f }, { -1, 0.0f }, { 6, 3.7f }, { 8, 4.7f }, { 10, 5.7f }, { -1, 0.0f },
    { 13, 7.7f }, { 15, 8.7f }, { -1, 0.0f }, { 18, 10.7f }, { 20, 11.7f }, { 22, 12.7f },
};

/** Inside with the left and top edges, without the right and bottom ones. */
bool inside (juce::Rectangle<float> r, float x, float y) noexcept
{
    // Leaving out the far edges means two touching rectangles never both claim a point.
    return x >= r.getX() && y >= r.getY() && x < r.getRight() && y < r.getBottom();
}

// A throwaway set of rectangles in roll coordinates, computed anew for each paint or press. cx is
// the left edge of the content, 20 inside the box.
struct EditorLayout
{
    juce::Rectangle<float> box, nameBox, allowInversions, cancel, save;
    float cx = 0.0f, keyboardTop = 0.0f;

    // Keys are 19 wide at steps of 20, so a one-pixel gap separates them; the last, i = 14, ends
    // at cx + 299, within the 300 wide content.
    juce::Rectangle<float> whiteKey (int i) const { return { cx + kWhiteKeyWidth * (float) i, keyboardTop, 19.0f, 60.0f }; }
    // Interval 1 at position 0.7 spans cx + 18 to cx + 30, so it overlaps the upper part of the
    // first two white keys.
    juce::Rectangle<float> blackKey (const BlackKey& k) const { return { cx + kWhiteKeyWidth * k.position + 4.0f, keyboardTop, 12.0f, 38.0f }; }
};

EditorLayout layoutEditor (float rollWidth, float rollHeight, juce::Point<float> offset)
{
    EditorLayout l;
    // Centred, moved by the offset, then held inside the roll: 1000 wide gives 330, and an offset
    // of -400 gives -70, raised to 0. In a roll narrower than the box the upper limit would turn
    // negative; the max makes it 0 and pins the box to the left edge.
    const auto x = juce::jlimit (0.0f, std::max (0.0f, rollWidth - kBoxWidth), rollWidth / 2.0f - kBoxWidth / 2.0f + offset.x);
    const auto y = juce::jlimit (0.0f, std::max (0.0f, rollHeight - kBoxHeight), rollHeight / 2.0f - kBoxHeight / 2.0f + offset.y);
    l.box = { x, y, kBoxWidth, kBoxHeight };
    l.cx = x + 20.0f;
    l.nameBox = { l.cx, y + 60.0f, 300.0f, 26.0f };
    l.keyboardTop = y + kKeyboardOffset;
    l.allowInversions = { l.cx, y + 204.0f, 140.0f, 14.0f };
    l.cancel = { l.cx + 108.0f, y + 228.0f, 90.0f, 28.0f };
    l.save = { l.cx + 210.0f, y + 228.0f, 90.0f, 28.0f };
    return l;
}

bool hasInterval (const std::vector<int>& intervals, int interval)
{
    return std::find (intervals.begin(), intervals.end(), interval) != intervals.end();
}
} // namespace

void RollStampTool::paintCustomChordEditor (juce::Graphics& g)
{
    const auto l = layoutEditor ((float) roll.getWidth(), (float) roll.getHeight(), customChordEditorOffset);
    // These bounds are as of the last paint; customChordEditorMouseDown works out its own layout
    // and does not depend on them.
    customChordEditorBounds = l.box;
    const auto accent = ThemeManager::instance().getAccentColour().brighter (0.15f);
    // The same condition guards Save in customChordEditorMouseDown. Change both together, or the
    // button will look live and do nothing.
    const auto canSave = customChordEditName.isNotEmpty() && customChordEditIntervals.size() >= 2;

    g.setColour (juce::Colour (0x99000000));
    // Dims the whole roll, so it has to come before the box is drawn.
    g.fillAll();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf2060a12), 0.0f, l.box.getY(), juce::Colour (0xf20e1220), 0.0f, l.box.getBottom(), false));
    g.fillRoundedRectangle (l.box, 3.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (l.box.reduced (0.5f), 3.0f, 1.0f);

    g.setColour (juce::Colour (0x28ffffff));   // the title bar's grip

    for (int i = 0; i < 3; ++i)
        g.fillEllipse (l.box.getRight() - 30.0f + (float) i * 6.0f, l.box.getY() + 12.0f, 2.5f, 2.5f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (16.0f));
    // An index of 0 or more means an existing chord is being edited, -1 a new one.
    g.drawText (editingCustomChordIndex >= 0 ? "Edit Custom Chord" : "Create Custom Chord",
                juce::Rectangle<float> (l.box.getX() + 20.0f, l.box.getY() + 16.0f, 270.0f, 20.0f), juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Name", juce::Rectangle<float> (l.cx, l.nameBox.getY() - 16.0f, 300.0f, 14.0f), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (l.nameBox, 3.0f);
    g.setColour (juce::Colour (0xff252530));
    g.drawRoundedRectangle (l.nameBox, 3.0f, 1.0f);
    g.setFont (makeUiFont (12.0f));
    g.setColour (customChordEditName.isEmpty() ? juce::Colour (0xff64748b) : juce::Colours::white);
    g.drawText (customChordEditName.isEmpty() ? juce::String ("Enter chord name...") : customChordEditName,
                l.nameBox.reduced (8.0f, 0.0f), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Intervals (click to toggle)", juce::Rectangle<float> (l.cx, l.keyboardTop - 16.0f, 300.0f, 14.0f),
                juce::Justification::centredLeft, false);

    // White keys go first because the black ones overlap them.
    for (int i = 0; i < 15; ++i)
    {
        const auto interval = customChordWhiteKeyIntervals[i];
        const auto r = l.whiteKey (i);
        const auto selected = hasInterval (customChordEditIntervals, interval);
        // The root is tinted and labelled whether or not 0 is in the list; only its outline
        // follows the selection.
        g.setColour (interval == 0 ? accent.withAlpha (0.3f) : (selected ? accent.withAlpha (0.5f) : juce::Colour (0xffe2e8f0)));
        g.fillRect (r);
        g.setColour (selected ? accent : juce::Colour (0xff94a3b8));
        g.drawRect (r, selected ? 1.5f : 0.5f);

        if (selected || interval == 0)
        {
            g.setColour (juce::Colour (0xff0f172a));
            g.setFont (makeUiFontSemiBold (9.0f));
            // The label uses the lowest 18 of the key's 60 pixels, clear of the black keys, which
            // end at 38.
            g.drawText (juce::String (interval), r.withTrimmedTop (42.0f), juce::Justification::centred, false);
        }
    }

    for (const auto& key : customChordBlackKeys)
    {
        if (key.interval < 0)
            continue;

        const auto r = l.blackKey (key);
        const auto selected = hasInterval (customChordEditIntervals, key.interval);
        g.setColour (selected ? accent : juce::Colour (0xff1a2236));
        g.fillRect (r);

        if (selected)
        {
            g.setColour (juce::Colours::white);
            g.setFont (makeUiFontSemiBold (8.0f));
            g.drawText (juce::String (key.interval), r.withTrimmedTop (22.0f), juce::Justification::centred, false);
        }
    }

    juce::StringArray intervals;

    for (const auto interval : customChordEditIntervals)
        intervals.add (juce::String (interval));

    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Intervals: " + intervals.joinIntoString (", "), juce::Rectangle<float> (l.cx, l.keyboardTop + 66.0f, 300.0f, 14.0f),
                juce::Justification::centredLeft, true);

    // Only the square is drawn as the box, but the clickable area is 140 wide and takes in the
    // label too.
    const juce::Rectangle<float> tick (l.cx, l.allowInversions.getY(), 14.0f, 14.0f);
    g.setColour (juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (tick, 2.0f);
    g.setColour (customChordEditAllowInversions ? accent : juce::Colour (0xff252530));
    g.drawRoundedRectangle (tick, 2.0f, 1.0f);

    // Fills with the accent colour still set for the outline above, so no colour change may come
    // between them.
    if (customChordEditAllowInversions)
        g.fillRoundedRectangle (tick.reduced (3.5f), 1.0f);

    g.setColour (juce::Colour (0xffe2e8f0));
    g.setFont (makeUiFont (11.0f));
    g.drawText ("Allow inversions", juce::Rectangle<float> (l.cx + 20.0f, l.allowInversions.getY(), 120.0f, 14.0f),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (l.cancel, 3.0f);
    g.setColour (juce::Colour (0xff252530));
    g.drawRoundedRectangle (l.cancel, 3.0f, 0.5f);
    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (makeUiFont (12.0f));
    g.drawText ("Cancel", l.cancel, juce::Justification::centred, false);

    g.setColour (canSave ? accent.withAlpha (0.2f) : juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (l.save, 3.0f);
    g.setColour (canSave ? accent : juce::Colour (0xff252530));
    g.drawRoundedRectangle (l.save, 3.0f, canSave ? 1.5f : 0.5f);
    g.setColour (canSave ? accent.brighter (0.3f) : juce::Colour (0xff94a3b8));
    g.setFont (makeUiFontSemiBold (12.0f));
    g.drawText ("Save", l.save, juce::Justification::centred, false);
}

// Returns true for every press while the editor is open, even one that hits nothing, so the caller
// can tell it was handled. The tests run from the box inwards, and their order settles overlaps.
bool RollStampTool::customChordEditorMouseDown (float x, float y)
{
    if (! customChordEditorOpen)
        return false;

    const auto l = layoutEditor ((float) roll.getWidth(), (float) roll.getHeight(), customChordEditorOffset);

    // A press outside closes the box without saving and still counts as handled.
    if (! inside (l.box, x, y))
    {
        customChordEditorOpen = false;
        roll.repaint();
        return true;
    }

    // Comparing y is enough, as the point is already known to be inside the box.
    if (y < l.box.getY() + kTitleHeight)
    {
        customChordEditorDragging = true;
        customChordEditorLastMouse = { x, y };
        return true;
    }

    if (inside (l.nameBox, x, y))
    {
        // The answer comes through a callback, and the roll may be gone by then. The safe pointer
        // turns null in that case, which is why the callback reaches the stamp tool through it and
        // does not capture this.
        juce::Component::SafePointer<PianoRollEditor> safeRoll (&this->roll);
        stampPrompter.askText ("Chord Name", "Enter a name for your custom chord:", "name", "Name", customChordEditName,
                               [safeRoll] (bool ok, const juce::String& text)
                               {
                                   if (safeRoll == nullptr)
                                       return;

                                   // An empty answer is taken as the name too; Save then stays off
                                   // until there is text.
                                   if (ok)
                                       safeRoll->stamp->customChordEditName = text;

                                   safeRoll->repaint();
                               });
        return true;
    }

    // Removes the interval if present, else adds it, so none appears twice through clicks. The
    // sort keeps the list ascending whatever the order of clicks.
    const auto toggle = [this] (int interval)
    {
        auto& intervals = customChordEditIntervals;
        const auto found = std::find (intervals.begin(), intervals.end(), interval);

        if (found != intervals.end())
            intervals.erase (found);
        else
            intervals.push_back (interval);

        std::sort (intervals.begin(), intervals.end());
        roll.repaint();
    };

    // Black keys are tested before white ones, matching the paint order. A press at cx + 22 near
    // the top of the keyboard lies in both interval 1 and interval 2, and must go to 1, which is
    // on top.
    for (const auto& key : customChordBlackKeys)
    {
        if (key.interval >= 0 && inside (l.blackKey (key), x, y))
        {
            toggle (key.interval);
            return true;
        }
    }

    for (int i = 0; i < 15; ++i)
    {
        if (inside (l.whiteKey (i), x, y))
        {
            // The root cannot be toggled; a press on it is handled without effect.
            if (customChordWhiteKeyIntervals[i] != 0)
                toggle (customChordWhiteKeyIntervals[i]);

            return true;
        }
    }

    if (inside (l.allowInversions, x, y))
    {
        customChordEditAllowInversions = ! customChordEditAllowInversions;
    }
    else if (inside (l.cancel, x, y))
    {
        customChordEditorOpen = false;
        editingCustomChordIndex = -1;
    }
    else if (inside (l.save, x, y))
    {
        if (customChordEditName.isNotEmpty() && customChordEditIntervals.size() >= 2)
        {
            // The values follow CustomChord's field order, so reordering its fields means changing
            // this line.
            const CustomChord chord { customChordEditName, customChordEditIntervals, "Custom", customChordEditAllowInversions };
            int index = editingCustomChordIndex;

            // An index of -1, or one past the end of the list, appends: with three chords held,
            // the new one gets index 3.
            if (index >= 0 && index < (int) customChords.size())
            {
                customChords[(size_t) index] = chord;
            }
            else
            {
                customChords.push_back (chord);
                index = (int) customChords.size() - 1;
            }

            stampChordIndex = index;
            // Custom table rows borrow the text of the chord names, and the replacement or append
            // above may have freed it. The rebuild therefore comes before anything reads the table
            // again.
            rebuildCustomChordTable();
            saveCustomChords();
            stampChordFamily = ChordFamilies::custom;
            // The inversion picked for the previous chord does not carry over, as the new one may
            // have fewer notes.
            stampInversion = 0;
            // Back to -1, so the index of the chord just saved cannot make a later new chord
            // overwrite it.
            editingCustomChordIndex = -1;
            customChordEditorOpen = false;
        }
    }
    else
    {
        return true;
    }

    roll.repaint();
    return true;
}

// Does nothing unless a press on the title strip has armed the drag; false tells the caller the
// movement was not used.
bool RollStampTool::dragCustomChordEditor (float x, float y)
{
    if (! customChordEditorOpen || ! customChordEditorDragging)
        return false;

    customChordEditorOffset += juce::Point<float> (x, y) - customChordEditorLastMouse;
    // Moves the reference point along, so each call adds only the latest step. From 100, events at
    // 110 and 125 add 10 and 15; without this line the second would add 25 and the box would run
    // ahead of the mouse.
    customChordEditorLastMouse = { x, y };
    roll.repaint();
    return true;
}
