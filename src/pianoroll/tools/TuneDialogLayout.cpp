// The Tune dialog's layout, painting and mouse handling.
#include "pianoroll/tools/TuneDialog.h"

#include "theme/ThemeManager.h"

namespace
{
// Lays the dialog out into stored rectangles, then draws from them and tests the mouse against the
// same ones, so picture and hit areas agree. The layout depends on the categories, on whether the
// selected tuning needs a root and on autoRoot; code that changes one of these must call resized
// and then repaint. List rows are not stored: paint and mouseDown compute them alike from
// rowHeight and listScroll. A press in the top strip sets headerDrag, which decides whether the
// following drag events go to the dragger.
constexpr const char* kCustomCategory = "Custom";
const juce::Colour kBody { 0xf0101828 }, kBorder { 0xff334155 }, kFieldBack { 0xff1e293b }, kFieldOutline { 0xff475569 },
    kTabText { 0xffcbd5e1 }, kRowText { 0xffe2e8f0 }, kMutedText { 0xff64748b }, kListBack { 0xff0f172a };
}

// Works from top to bottom, each part placed from the one above, while the button row hangs from
// the bottom edge. At scale 1 the list ends at 166, the root row starts at 178, the second
// separator lies at 210 and the readout starts at 216.
void TuneDialog::resized()
{
    const float s = scale;
    const juce::Font tabFont (12.0f * s);
    tabRects.clear();
    float x = 12.0f * s;
    for (const auto& category : categories)
    {
        // Tabs are as wide as their text plus 8 units on either side: a text of 30 pixels at scale
        // 1 gives a tab of 46, and the next one starts at 12 + 46 + 4 = 62.
        const float w = (float) tabFont.getStringWidthFloat (category) + 16.0f * s;
        tabRects.push_back ({ x, 48.0f * s, w, 22.0f * s });
        x += w + 4.0f * s;
    }
    listRect = { 12.0f * s, 76.0f * s, (float) getWidth() - 24.0f * s, 90.0f * s };
    separator1Y = listRect.getBottom() + 4.0f * s;
    rootRowY = (int) (listRect.getBottom() + 12.0f * s);

    const bool rootControls = selectedIsRootDependent();
    rootLabel.setVisible (rootControls);
    rootLabel.setBounds ((int) (12 * s), rootRowY, (int) (36 * s), (int) (26 * s));
    // Without root controls the rectangle is empty, which paint takes as "draw no toggle" and
    // which contains no point for the mouse code.
    autoToggleRect = rootControls ? juce::Rectangle<float> (50 * s, (float) rootRowY + 2 * s, 50 * s, 22 * s) : juce::Rectangle<float>();
    rootBox.setVisible (rootControls && ! autoRoot);
    rootBox.setBounds ((int) (104 * s), rootRowY, (int) (70 * s), (int) (26 * s));
    // The reference field closes up to what is visible on its left: 12 with no root controls, 106
    // after the Auto toggle that ends at 100, 178 after the root list that ends at 174.
    const float refX = ! rootControls ? 12 * s : (autoRoot ? 106 * s : 178 * s);
    refLabel.setBounds ((int) refX, rootRowY, (int) (30 * s), (int) (26 * s));
    refField.setBounds ((int) (refX + 32 * s), rootRowY + (int) (2 * s), (int) (58 * s), (int) (22 * s));

    separator2Y = (float) rootRowY + 32.0f * s;
    buttonRowY = getHeight() - (int) (14 * s) - (int) (32 * s);
    const int margin = (int) (12 * s);
    const int readoutTop = (int) (separator2Y + 6 * s);
    // In a very low dialog the readout shrinks to nothing instead of getting a negative height.
    readoutBox.setBounds (margin, readoutTop, getWidth() - 2 * margin, std::max (0, buttonRowY - (int) (8 * s) - readoutTop));

    const int buttonW = (int) (100 * s), buttonH = (int) (32 * s);
    cancelButton.setBounds (getWidth() - margin - buttonW, buttonRowY, buttonW, buttonH);
    applyButton.setBounds (cancelButton.getX() - (int) (6 * s) - buttonW, buttonRowY, buttonW, buttonH);
    // Must be the font paint uses for this button, or the measured width would not fit the text.
    const juce::Font importFont (12.0f * s, juce::Font::bold);
    const float importW = std::max (90.0f * s, importFont.getStringWidthFloat ("Import .scl") + 20.0f * s);
    importRect = { (float) margin, (float) buttonRowY + (32.0f * s - 26.0f * s) / 2.0f, importW, 26.0f * s };
}

void TuneDialog::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (kBody);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (kBorder);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (18.0f * s, juce::Font::bold));
    g.drawText ("Tune Points", juce::Rectangle<float> (12 * s, 8 * s, bounds.getWidth() - 60 * s, 22 * s), juce::Justification::centredLeft);
    g.setColour (juce::Colour (0x40ffffff));
    // Six grip dots, three across and two down: i % 3 picks the column and i / 3 the row.
    for (int i = 0; i < 6; ++i)
        g.fillEllipse (bounds.getRight() - (20 + (i % 3) * 6) * s, (12 + (i / 3) * 6) * s, 3 * s, 3 * s);
    g.setColour (accent);
    // This font stays set for the tab names below, and resized measured the tabs with the same
    // size; change both together.
    g.setFont (juce::Font (12.0f * s));
    g.drawText ("Apply microtonal tuning to selected notes", juce::Rectangle<float> (12 * s, 30 * s, bounds.getWidth() - 24 * s, 16 * s),
                juce::Justification::centredLeft);

    for (size_t i = 0; i < tabRects.size(); ++i)
    {
        const bool current = (int) i == currentCategory;
        // The cast selects the overload that takes alpha from 0 to 255, so 0x40 is about a
        // quarter; a float would be read as 0 to 1.
        g.setColour (current ? accent.withAlpha ((juce::uint8) 0x40) : kFieldBack);
        g.fillRoundedRectangle (tabRects[i], 3.0f);
        g.setColour (current ? accent : kFieldOutline);
        g.drawRoundedRectangle (tabRects[i], 3.0f, 1.0f);
        g.setColour (current ? juce::Colours::white : kTabText);
        g.drawText (categories[(int) i], tabRects[i], juce::Justification::centred);
    }

    g.setColour (kListBack);
    g.fillRect (listRect);
    g.setColour (kBorder);
    g.drawRect (listRect, 1.0f);
    const auto entries = currentCategoryEntries();
    // A JUCE StringArray answers an index out of range with an empty string, so this also holds
    // when there are no categories.
    const bool custom = categories[currentCategory] == kCustomCategory;
    // rebuildTuningLists makes a category from at least one tuning, so with its lists this branch
    // means that currentCategory names no category.
    if (entries.empty())
    {
        g.setColour (kMutedText);
        g.setFont (juce::Font (10.0f * s));
        g.drawText (custom || categories.indexOf (kCustomCategory) < 0 ? "No custom tunings. Import a .scl file below." : "No presets in this category.",
                    listRect, juce::Justification::centred);
    }
    else
    {
        // Rows scrolled partly out of the list are cut at its edge. The saved state comes back at
        // the end of this block, so the separators and buttons below are drawn unclipped.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (listRect.toNearestInt());
        g.setFont (juce::Font (12.0f * s));
        const float rh = (float) rowHeight();
        for (size_t r = 0; r < entries.size(); ++r)
        {
            // The same formula as in mouseDown, with 2 units of space above the first row. At
            // scale 1 with listScroll 30, row 3 starts at 76 + 2 + 72 - 30 = 120.
            const juce::Rectangle<float> row (listRect.getX(), listRect.getY() + 2 * s + rh * (float) r - listScroll, listRect.getWidth(), rh);
            const bool selected = entries[r].index == selectedTuning;
            if (selected)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x33));
                g.fillRect (row);
                g.setColour (accent);
                g.drawRect (row, 1.0f);
            }
            else if (r % 2 == 1)
            {
                g.setColour (juce::Colour (0x08ffffff));
                g.fillRect (row);
            }
            g.setColour (selected ? juce::Colours::white : kRowText);
            g.drawText (entries[r].name, row.withTrimmedLeft (8 * s), juce::Justification::centredLeft);
            if (custom)
            {
                const auto cross = deleteBoxForRow (row).reduced (4 * s);
                g.setColour (kMutedText);
                g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.5f);
                g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, 1.5f);
            }
        }
    }

    for (float y : { separator1Y, separator2Y })
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x33));
        g.fillRect (12 * s, y, bounds.getWidth() - 24 * s, 1.0f);
        g.fillRect (12 * s, y + 2 * s, bounds.getWidth() - 24 * s, 1.0f);
    }

    if (! autoToggleRect.isEmpty())
    {
        g.setColour (autoRoot ? accent.withAlpha ((juce::uint8) 0x40) : kFieldBack);
        g.fillRoundedRectangle (autoToggleRect, 3.0f);
        g.setColour (autoRoot ? accent : kFieldOutline);
        g.drawRoundedRectangle (autoToggleRect, 3.0f, 1.0f);
        g.setColour (autoRoot ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.setFont (juce::Font (12.0f * s));
        g.drawText ("Auto", autoToggleRect, juce::Justification::centred);
    }

    g.setColour (kFieldBack);
    g.fillRoundedRectangle (importRect, 3.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (importRect, 3.0f, 1.0f);
    g.setColour (accent);
    g.setFont (juce::Font (12.0f * s, juce::Font::bold));
    g.drawText ("Import .scl", importRect, juce::Justification::centred);
}

void TuneDialog::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool overTab = std::any_of (tabRects.begin(), tabRects.end(), [p] (const auto& r) { return r.contains (p); });
    if (p.y < 34.0f * scale)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (overTab || listRect.contains (p) || autoToggleRect.contains (p) || importRect.contains (p))
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

// Areas are tried in turn and the first hit ends the search, except for the import button, which
// comes last.
void TuneDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Set anew on each press, so a drag that starts lower down does not inherit the flag from an
    // earlier one.
    headerDrag = p.y < 34.0f * scale;
    if (headerDrag)
    {
        dragger.start (*this, e, false, scale);
        return;
    }
    for (size_t i = 0; i < tabRects.size(); ++i)
        if (tabRects[i].contains (p))
        {
            currentCategory = (int) i;
            listScroll = 0.0f;
            const auto entries = currentCategoryEntries();
            // Changing the tab also selects the first tuning of the new category, so the readout
            // matches a row in the visible list.
            if (! entries.empty())
                selectedTuning = entries.front().index;
            afterListChange();
            return;
        }
    if (listRect.contains (p))
    {
        const auto entries = currentCategoryEntries();
        const float rh = (float) rowHeight();
        // The inverse of the row formula in paint: at scale 1 with listScroll 30, y = 125 gives
        // (125 - 76 - 2 + 30) / 24 = 3.2, row 3. floor is needed for the space above the first
        // row, where -0.04 must become -1 and be refused; a plain cast would make it 0.
        const int r = (int) std::floor ((p.y - listRect.getY() - 2 * scale + listScroll) / rh);
        if (r < 0 || r >= (int) entries.size())
            return;
        const juce::Rectangle<float> row (listRect.getX(), listRect.getY() + 2 * scale + rh * (float) r - listScroll, listRect.getWidth(), rh);
        // User tunings are deleted by a click on the cross or a right click anywhere on the row.
        // This is tested before selection, so the row is not selected first.
        if (categories[currentCategory] == kCustomCategory
            && (e.mods.isRightButtonDown() || deleteBoxForRow (row).contains (p)))
        {
            deleteCustomAt (entries[(size_t) r].index);
            return;
        }
        selectedTuning = entries[(size_t) r].index;
        afterListChange();
        return;
    }
    if (autoToggleRect.contains (p) && selectedIsRootDependent())
    {
        autoRoot = ! autoRoot;
        // autoRoot decides whether the root list is visible and where the reference field stands.
        resized();
        refreshReadout();
        repaint();
        return;
    }
    if (importRect.contains (p))
        startScalaImport();
}

void TuneDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (headerDrag)
        dragger.drag (*this, e);
}

void TuneDialog::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! listRect.contains (e.position))
        return;
    // Ten rows of 24 make 240; with a list 90 high the scroll may reach 240 - 90 + 4 = 154, the 4
    // leaving space above the first row and below the last. If the rows fit, the limit is 0 and
    // the list stays put.
    const float content = (float) rowHeight() * (float) currentCategoryEntries().size();
    listScroll = juce::jlimit (0.0f, std::max (0.0f, content - listRect.getHeight() + 4.0f * scale), listScroll - wheel.deltaY * 60.0f * scale);
    repaint();
}
