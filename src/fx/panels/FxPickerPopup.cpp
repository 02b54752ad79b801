// The effect picker: a search field over the scanned plug-ins, categorized ones first; a click or
// Return takes an entry, the footer opens a file chooser instead. It lives in a call-out box.
#include "fx/panels/FxMixerPanel.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Truncates toward zero, so 26.4 gives 26 and -3.7 gives -3; list rows scrolled above the top take
// negative values.
int tr (float v) { return (int) v; }
} // namespace

// Moves the list out of the caller's vector instead of copying it, so the caller must not expect
// its entries back. The order in the body matters: the filter needs the entries, and the final
// setSize() needs the search field.
FxMixerPanel::FxPickerPopup::FxPickerPopup (std::vector<Entry>& entriesToTake, bool listIsReady)
    : entries (std::move (entriesToTake)), listReady (listIsReady)
{
    entriesToTake.clear();
    const auto accent = ThemeManager::instance().getAccentColour();
    searchField.setMultiLine (false);
    searchField.setTextToShowWhenEmpty ("Search effects...", juce::Colour (0xFF64748B));
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF060A12));
    searchField.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFE2E8F0));
    searchField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF334155));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, accent.withAlpha ((juce::uint8) 0xB2));
    searchField.setFont (makeUiFont (13.0f));
    searchField.addListener (this);
    addAndMakeVisible (searchField);
    // The field is still empty here, so the first filter run lets the whole list through.
    rebuildFilter();
    const float s = currentUiScaleFactor();
    // Changing the size calls resized(), which places the search field and sets listTop. At a
    // scale of 1.25 the popup is 340 by 435 pixels.
    setSize (tr (272.0f * s), tr (348.0f * s));
}

FxMixerPanel::FxPickerPopup::~FxPickerPopup()
{
    searchField.removeListener (this);
}

// Whole pixels, shared by painting and the scroll range so that the two agree on the list's
// length: at a scale of 1.3, 31.2 becomes 31.
int FxMixerPanel::FxPickerPopup::rowHeight() const
{
    return tr (24.0f * currentUiScaleFactor());
}

// Stores indices into entries, not copies, so entries must not be reordered without running this
// again. The two passes keep the original order within each group: with A uncategorized and B and
// C categorized, the result is 1, 2, 0.
void FxMixerPanel::FxPickerPopup::rebuildFilter()
{
    const auto query = searchField.getText().trim().toLowerCase();
    filtered.clear();
    for (const bool categorized : { true, false })
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].categorized == categorized && (query.isEmpty() || entries[i].name.toLowerCase().contains (query)))
                filtered.push_back ((int) i);
}

// The space between the search field and the footer, less a gap of 6 scaled pixels. At scale 1 and
// a height of 348 that is 348 - 40 - 6 - 40 = 262. A popup too short for it gets a height of zero,
// not a negative one.
juce::Rectangle<float> FxMixerPanel::FxPickerPopup::getListArea() const
{
    const float s = currentUiScaleFactor();
    return { 0.0f, listTop, (float) getWidth(), juce::jmax (0.0f, (float) getHeight() - 40.0f * s - 6.0f * s - listTop) };
}

// The upper 22 of the footer's 40 scaled pixels. mouseMove() and mouseDown() work out the same
// band themselves, so a change here has to be made there too.
juce::Rectangle<float> FxMixerPanel::FxPickerPopup::footerButtonLine() const
{
    const float s = currentUiScaleFactor();
    return { 0.0f, (float) getHeight() - 40.0f * s, (float) getWidth(), 22.0f * s };
}

// Walks up the parents to the nearest call-out box and closes that. Outside such a box it does
// nothing.
void FxMixerPanel::FxPickerPopup::dismiss()
{
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (parent))
        {
            box->dismiss();
            return;
        }
}

// Takes an index into entries, not a row number. An index out of range still closes the popup and
// reports a file with an empty path.
void FxMixerPanel::FxPickerPopup::choose (int entryIndex)
{
    const auto path = juce::isPositiveAndBelow (entryIndex, (int) entries.size()) ? entries[(size_t) entryIndex].path : juce::String();
    // The path and the callback are copied before the box is told to close, so the call below does
    // not rely on this popup's members.
    auto callback = onChoose;
    dismiss();
    if (callback)
        callback (juce::File (path));
}

void FxMixerPanel::FxPickerPopup::resized()
{
    const float s = currentUiScaleFactor();
    searchField.setBounds (tr (8.0f * s), tr (8.0f * s), getWidth() - tr (16.0f * s), tr (26.0f * s));
    // The field ends at 34 scaled pixels, which leaves 6 before the first row.
    listTop = 40.0f * s;
}

void FxMixerPanel::FxPickerPopup::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const float W = (float) getWidth(), H = (float) getHeight();
    const int rowH = rowHeight();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto list = getListArea();

    g.fillAll (juce::Colour (0xFF0D1220));
    // Hit testing uses the rectangles collected here, so the mouse handlers see the rows as they
    // were last painted.
    rowBounds.clear();

    for (size_t t = 0; t < filtered.size(); ++t)
    {
        const float y = listTop - (float) scrollOffset + (float) t * (float) rowH;
        const juce::Rectangle<float> row (6.0f * s, y, W - 12.0f * s, (float) rowH);
        // Stored for rows out of view as well, so that an index in rowBounds equals the index in
        // filtered. Clipping to the list keeps the hidden part of a row from taking clicks meant
        // for the footer.
        rowBounds.push_back (row.getIntersection (list));
        // Skips the drawing only. At scale 1 with an offset of 48, row 0 runs from -8 to 16, ends
        // above the list's top at 40 and is left out.
        if (! (y + (float) rowH > listTop - 2.0f && y < H))
            continue;

        const auto& entry = entries[(size_t) filtered[t]];
        const bool hovered = (int) t == hoveredRow;
        // The first row keeps a faint highlight and the "Enter" label because Return takes it,
        // wherever the pointer is.
        if (hovered || t == 0)
        {
            g.setColour (hovered ? accent.withAlpha ((juce::uint8) 0x2E) : juce::Colour (0x10FFFFFF));
            g.fillRoundedRectangle (row, 4.0f * s);
        }
        g.setFont (makeUiFont (12.0f));
        g.setColour (! entry.categorized ? juce::Colour (0xFF8A97A8) : hovered ? juce::Colours::white : juce::Colour (0xFFE2E8F0));
        g.drawText (entry.name, juce::Rectangle<int> (tr (14.0f * s), tr (y), tr (W - 52.0f * s), rowH), juce::Justification::centredLeft, true);

        g.setFont (makeUiFont (8.5f));
        g.setColour (juce::Colour (0xFF64748B));
        if (! entry.categorized)
            g.drawText ("?", juce::Rectangle<int> (tr (W - 24.0f * s), tr (y), tr (12.0f * s), rowH), juce::Justification::centred, false);
        if (t == 0)
            g.drawText ("Enter", juce::Rectangle<int> (tr (W - 52.0f * s), tr (y), tr (38.0f * s), rowH), juce::Justification::centredRight, false);
    }

    if (filtered.empty())
    {
        g.setColour (juce::Colour (0xFF64748B));
        g.setFont (makeUiFont (11.0f));
        // An empty result from a non-empty list can only come from the query. The scan hint
        // therefore needs an empty list, an empty query and a list that is not ready.
        const bool noMatches = searchField.getText().trim().isNotEmpty() || ! entries.empty();
        g.drawText (noMatches ? juce::String ("No matches") : "No " + kindWord + " found",
                    juce::Rectangle<int> (0, tr (8.0f * s + listTop), getWidth(), tr (20.0f * s)), juce::Justification::centred, true);
        if (! noMatches && ! listReady)
            g.drawText ("Run Deep Scan in the Synth tab", juce::Rectangle<int> (0, tr (26.0f * s + listTop), getWidth(), tr (20.0f * s)),
                        juce::Justification::centred, true);
    }

    // Painted after the rows, so it covers a last row that reaches past the list's bottom edge.
    g.setColour (juce::Colour (0xFF0A0E18));
    g.fillRect (juce::Rectangle<float> (0.0f, list.getBottom(), W, H - list.getBottom()));
    g.setFont (makeUiFont (11.5f));
    g.setColour (footerHovered ? juce::Colours::white : juce::Colour (0xFF94A3B8));
    g.drawText ("Browse for effect...", footerButtonLine().toNearestInt(), juce::Justification::centred, true);
    g.setFont (makeUiFont (8.5f));
    g.setColour (juce::Colour (0xFF4A5568));
    g.drawText ("? = uncategorized. Deep Scan sorts effects from synths.",
                juce::Rectangle<int> (0, tr (H - 40.0f * s + 22.0f * s + 1.0f), getWidth(), tr (12.0f * s)), juce::Justification::centred, true);
}

void FxMixerPanel::FxPickerPopup::mouseMove (const juce::MouseEvent& event)
{
    const float s = currentUiScaleFactor();
    const auto p = event.position;
    int row = -1;
    for (size_t t = 0; t < rowBounds.size(); ++t)
        if (rowBounds[t].contains (p))
            row = (int) t;
    const float H = (float) getHeight();
    // The caption under the button line lies outside this band and does not react.
    const bool footer = p.x >= 0.0f && p.x < (float) getWidth() && p.y >= H - 40.0f * s && p.y < H - 18.0f * s;
    // Repaints only when the hovered target changes, not on each pointer movement.
    if (row != hoveredRow || footer != footerHovered)
    {
        hoveredRow = row;
        footerHovered = footer;
        repaint();
    }
}

// Also sent when the pointer moves onto the search field: no row is under it then.
void FxMixerPanel::FxPickerPopup::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow != -1 || footerHovered)
    {
        hoveredRow = -1;
        footerHovered = false;
        repaint();
    }
}

void FxMixerPanel::FxPickerPopup::mouseDown (const juce::MouseEvent& event)
{
    const float s = currentUiScaleFactor();
    const auto p = event.position;
    const float H = (float) getHeight();
    if (p.x >= 0.0f && p.x < (float) getWidth() && p.y >= H - 40.0f * s && p.y < H - 18.0f * s)
    {
        // Copied before the popup is dismissed, as in choose().
        auto browse = onBrowse;
        dismiss();
        if (browse)
            browse();
        return;
    }
    // Checks both sizes because typing rebuilds filtered at once, while rowBounds still has the
    // old rows until the next paint.
    for (size_t t = 0; t < rowBounds.size() && t < filtered.size(); ++t)
        if (rowBounds[t].contains (p))
        {
            choose (filtered[t]);
            return;
        }
}

void FxMixerPanel::FxPickerPopup::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Twenty rows of 24 pixels in a list 262 high can scroll by 480 - 262 = 218. A list that fits
    // gets 0 and stays put.
    const int maxOffset = juce::jmax (0, (int) filtered.size() * rowHeight() - (int) getListArea().getHeight());
    // A positive delta moves back toward the top: 0.5 takes 45 pixels off the offset.
    scrollOffset -= (int) (wheel.deltaY * 90.0f);
    scrollOffset = scrollOffset < 0 ? 0 : juce::jmin (scrollOffset, maxOffset);
    repaint();
}

// Handles Escape when the key reaches the popup itself; the search field reports its own through
// the listener. Other keys are passed on by returning false.
bool FxMixerPanel::FxPickerPopup::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        dismiss();
        return true;
    }
    return false;
}

// Focus can only be taken while the component is on screen. That may come about through its own
// visibility or by joining a visible parent, so parentHierarchyChanged() tries too.
void FxMixerPanel::FxPickerPopup::visibilityChanged()
{
    if (isVisible() && isShowing())
        searchField.grabKeyboardFocus();
}

void FxMixerPanel::FxPickerPopup::parentHierarchyChanged()
{
    if (isShowing())
        searchField.grabKeyboardFocus();
}

void FxMixerPanel::FxPickerPopup::textEditorTextChanged (juce::TextEditor&)
{
    // The new result may be shorter than the old offset, which would leave the list scrolled past
    // its end.
    scrollOffset = 0;
    rebuildFilter();
    repaint();
}

void FxMixerPanel::FxPickerPopup::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The front of filtered is the highlighted first row. With no match, Return leaves the popup
    // open.
    if (! filtered.empty())
        choose (filtered.front());
}

void FxMixerPanel::FxPickerPopup::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    dismiss();
}
