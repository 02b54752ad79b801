// The join settings dialog: layout by scale, the length grid and range rows, the Randomize switch.
#include "dialogs/JoinSettingsDialog.h"

#include "dialogs/PaintedDialogControls.h"
#include "dialogs/ToolDialogFrame.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
namespace pdc = PaintedDialogControls;

// Computes one of two layouts, the fixed length grid or the Min and Max rows, then paints and
// hit-tests from the same stored positions. resized fills in those Y positions and the switch
// rectangles, so it has to run before painting or clicks can use them. mouseDown changes either
// the double behind lengthTarget or the index pair and repaints; flipping randomize also reruns
// resized, because the dialog's height depends on it. lengthRows and randomizeRow turn the current
// state into segment rows, which the shared painter draws.
constexpr int kMargin = 14;
constexpr int kLabelColumn = 42;
// The grid pitch exceeds the cell height by 4, so a thin strip between the two grid rows belongs
// to no cell.
constexpr int kGridCellHeight = 30, kGridRowPitch = 34, kRangeRowHeight = 26;
constexpr int kTitleZone = 44;
// Lies between the first two ladder values, 0.01 and 0.0625, so of the ladder only the first reads
// as "Instant".
constexpr double kInstantBelow = 0.05;
const juce::Colour kMuted { 0xFF94A3B8 }, kHint { 0xFF64748B };
constexpr float kLengthLabelHeight = 15.0f, kRangeLabelHeight = 13.0f, kSeedLabelHeight = 13.0f;
constexpr float kDimmed = 0.3f;   // opacity of the lengths beyond the other end of the random range

int px (double n) { return ToolDialogFrame::px (n, ToolDialogFrame::scale()); }
} // namespace

juce::String joinLengthLabel (int index)
{
    return index >= 0 && index < static_cast<int> (joinLengthLabels.size()) ? joinLengthLabels[(size_t) index] : "?";
}

// The target is not owned and has to outlive the dialog. Null is accepted: the grid then shows no
// selection and clicks on it write nothing.
JoinSettingsDialog::JoinSettingsDialog (double* target) : lengthTarget (target)
{
    joinButton.setText ("Join");
    joinButton.setGlowColour (juce::Colour (0xFF22C55E));
    // Calling an empty std::function throws, so both buttons test their callback first; it may be
    // set after construction or not at all.
    joinButton.onClick = [this] { if (onJoin) onJoin(); };
    doneButton.setText ("Done");
    doneButton.setGlowColour (juce::Colour (0xFF64748B));
    doneButton.onClick = [this] { if (onDone) onDone(); };
    addAndMakeVisible (joinButton);
    addAndMakeVisible (doneButton);
}

// minLength and maxLength are derived from the indices, so this has to follow each index change.
// Indices 0 and 5 give 0.01 and 1.0 beats. There is no range check here: both indices must be
// within 0..7.
void JoinSettingsDialog::takeRangeFromIndices()
{
    minLength = joinLengthValues[static_cast<size_t> (minIndex)];
    maxLength = joinLengthValues[static_cast<size_t> (maxIndex)];
}

juce::String JoinSettingsDialog::valueText() const
{
    if (randomize)
        return joinLengthLabel (minIndex) + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 ")) + joinLengthLabel (maxIndex);
    // Without a target the text falls back to half a beat and reads "0.500 beats".
    const double length = lengthTarget != nullptr ? *lengthTarget : 0.5;
    return length < kInstantBelow ? juce::String ("Instant") : juce::String (length, 3) + " beats";
}

// Stacks the rows downwards, each Y derived from the one above, and fits the dialog's height to
// the result. Only the rows of the current mode get new positions; gridY or the Min and Max
// positions of the other mode keep their old values, so readers must check randomize first.
void JoinSettingsDialog::resized()
{
    const float s = ToolDialogFrame::scale();
    const int W = ToolDialogFrame::px (kBaseWidth, s);
    labelY = px (46);
    if (randomize)
        randomizeY = labelY + px (28);
    else
    {
        gridY = labelY + px (28);
        randomizeY = gridY + px (72);
    }

    // These three rectangles stay fractional and touch edge to edge; painting and mouseDown share
    // them, so what is drawn is what can be clicked.
    const float segmentTop = static_cast<float> (randomizeY) + s;
    onBounds = { 130.0f * s, segmentTop, 50.0f * s, 28.0f * s };
    offBounds = { 180.0f * s, segmentTop, 50.0f * s, 28.0f * s };
    seedBounds = { 230.0f * s, segmentTop, 55.0f * s, 28.0f * s };

    const int step = px (34);
    if (randomize)
    {
        minRowY = randomizeY + step;
        maxRowY = randomizeY + 2 * step;
        noteY = randomizeY + 3 * step;
    }
    else
    {
        noteY = randomizeY + step;
    }

    const int y = noteY + px (24);
    joinButton.setBounds (px (kMargin), y, px (110), px (36));
    // canJoin is a plain field, so a change to it reaches the button at the next resized call, not
    // at once.
    joinButton.setEnabled (canJoin);
    doneButton.setBounds (W - px (110) - px (kMargin), y, px (110), px (36));

    const int height = y + px (36) + px (12);
    // setSize calls resized again when the size changes. The second pass computes the same numbers
    // and finds them already in place, so the recursion ends there.
    if (getWidth() != W || getHeight() != height)
        setSize (W, height);
}

int JoinSettingsDialog::lengthCellAt (juce::Point<float> p, int top) const
{
    const float s = ToolDialogFrame::scale();
    const float m = static_cast<float> (px (kMargin));
    const auto W = static_cast<float> (getWidth());

    if (! randomize)
    {
        // At scale 1 with a width of 420 and a margin of 14, each cell is (420 - 28) / 4 = 98
        // wide. With top at 74, the point (120, 110) falls in column 1 (112 to 210) and row 1 (108
        // to 138), giving index 5.
        const float cw = (W - 2.0f * m) / 4.0f;
        for (int i = 0; i < 8; ++i)
        {
            const float x = m + static_cast<float> (i % 4) * cw;
            const float y = static_cast<float> (top) + static_cast<float> (i / 4) * kGridRowPitch * s;
            if (p.x >= x && p.x < x + cw && p.y >= y && p.y < y + kGridCellHeight * s)
                return i;
        }
        return -1;
    }

    if (p.y < static_cast<float> (top) || p.y >= static_cast<float> (top) + kRangeRowHeight * s)
        return -1;
    const float left = m + kLabelColumn * s;
    // The Min and Max rows lose the label column on the left. At scale 1 and width 420 they start
    // at 56 with cells 350 / 8 = 43.75 wide, so x = 200 gives floor (3.29) = 3. This must match
    // the rectangle built in lengthRows.
    const float sw = (W - 2.0f * m - kLabelColumn * s) / 8.0f;
    const int i = static_cast<int> (std::floor ((p.x - left) / sw));
    return p.x >= left && i >= 0 && i < 8 ? i : -1;
}

std::vector<pdc::SegmentRow> JoinSettingsDialog::lengthRows (int top, int minMark, int maxMark) const
{
    const float s = ToolDialogFrame::scale();
    const float m = static_cast<float> (px (kMargin));
    const auto W = static_cast<float> (getWidth());
    auto& theme = ThemeManager::instance();
    std::vector<pdc::SegmentRow> rows;

    // Both marks negative selects the grid; otherwise the mark that is set says which range row is
    // wanted.
    if (minMark < 0 && maxMark < 0)
    {
        int selected = -1;
        // The tolerance absorbs rounding and is far smaller than the gaps in the ladder, so at
        // most one entry matches. A length that is not on the ladder leaves the grid without a
        // selection.
        for (int i = 0; i < 8; ++i)
            if (lengthTarget != nullptr && std::abs (*lengthTarget - joinLengthValues[static_cast<size_t> (i)]) < 0.001)
                selected = i;
        for (int gridRow = 0; gridRow < 2; ++gridRow)
        {
            const juce::Rectangle<float> r (m, static_cast<float> (top) + gridRow * kGridRowPitch * s, W - 2.0f * m, kGridCellHeight * s);
            pdc::SegmentRow row;
            for (int k = 0; k < 4; ++k)
            {
                row.cells.push_back (pdc::choiceBounds (r, 4, k));
                row.labels.add (joinLengthLabels[(size_t) (gridRow * 4 + k)]);
            }
            // With nothing selected, -1 / 4 truncates to 0 and so matches the first row, but -1 %
            // 4 is -1, which still means no lit cell. Index 6 lights cell 2 of the second row.
            row.selected = selected / 4 == gridRow ? selected % 4 : -1;
            row.lit = theme.getAccentColour();
            row.labelHeights.assign (4, kLengthLabelHeight);
            rows.push_back (std::move (row));
        }
        return rows;
    }

    const juce::Rectangle<float> r (m + kLabelColumn * s, static_cast<float> (top), W - 2.0f * m - kLabelColumn * s, kRangeRowHeight * s);
    pdc::SegmentRow row;
    for (int i = 0; i < 8; ++i)
    {
        row.cells.push_back (pdc::choiceBounds (r, 8, i));
        row.labels.add (joinLengthLabels[(size_t) i]);
        // Lengths beyond the other end of the range are dimmed but stay clickable.
        const bool beyond = (minMark >= 0 && i > maxIndex) || (maxMark >= 0 && i < minIndex);
        row.opacities.push_back (beyond ? kDimmed : 1.0f);
    }
    row.selected = minMark >= 0 ? minMark : maxMark;
    row.lit = theme.getAccent2Colour();
    row.labelHeights.assign (8, kRangeLabelHeight);
    rows.push_back (std::move (row));
    return rows;
}

pdc::SegmentRow JoinSettingsDialog::randomizeRow() const
{
    pdc::SegmentRow toggle;
    toggle.cells = { onBounds, offBounds };
    toggle.labels = { "On", "Off" };
    toggle.labelHeights = { kLengthLabelHeight, kLengthLabelHeight };
    if (randomize)
    {
        // The cell list and its labels and heights run in parallel, so Seed is appended to all
        // three.
        toggle.cells.push_back (seedBounds);
        toggle.labels.add ("Seed");
        toggle.labelHeights.push_back (kSeedLabelHeight);
    }
    toggle.selected = randomize ? 0 : 1;
    toggle.lit = ThemeManager::instance().getAccent2Colour();
    return toggle;
}

void JoinSettingsDialog::drawLengthRow (juce::Graphics& g, int top, int minMark, int maxMark) const
{
    for (const auto& row : lengthRows (top, minMark, maxMark))
        pdc::paintSegmentRow (g, row, ToolDialogFrame::scale());
}

void JoinSettingsDialog::paint (juce::Graphics& g)
{
    const float s = ToolDialogFrame::scale();
    const auto W = static_cast<float> (getWidth());
    auto& theme = ThemeManager::instance();
    pdc::paintFrame (g, getLocalBounds().toFloat());

    const auto titleFont = pdc::uiFont (20.0f, s, true);
    g.setColour (juce::Colours::white);
    g.setFont (titleFont);
    g.drawText ("Join Settings", px (16), px (10), px (300), px (28), juce::Justification::centredLeft);
    g.setColour (kHint);
    g.setFont (pdc::uiFont (11.0f, s));
    // The hint starts where the measured title ends, so the width must come from the same font the
    // title was drawn with.
    g.drawText (ToolDialogFrame::generatorHint (ShortcutAction::quickJoin),
                px (16) + static_cast<int> (titleFont.getStringWidthFloat ("Join Settings")) + px (12), px (24), px (220), px (14),
                juce::Justification::centredLeft);

    g.setColour (juce::Colour (0x40FFFFFF));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (W - 44.0f * s + 10.0f * s * i, 14.0f * s + 8.0f * s * j, 4.0f * s, 4.0f * s);

    g.setColour (juce::Colours::white);
    g.setFont (pdc::uiFont (15.0f, s));
    g.drawText ("Transition Length", px (kMargin), labelY, getWidth() - px (28), px (24), juce::Justification::centredLeft);
    g.setColour (randomize ? theme.getAccent2Colour() : theme.getAccentColour());
    g.setFont (pdc::uiFont (15.0f, s, true));
    g.drawText (valueText(), px (kMargin), labelY, getWidth() - px (28), px (24), juce::Justification::centredRight);

    if (! randomize)
        drawLengthRow (g, gridY, -1, -1);

    g.setColour (kMuted);
    g.setFont (pdc::uiFont (16.0f, s));
    g.drawText ("Randomize", px (kMargin), randomizeY, px (116), px (28), juce::Justification::centredLeft);
    pdc::paintSegmentRow (g, randomizeRow(), s);

    if (randomize)
    {
        g.setColour (kMuted);
        g.setFont (pdc::uiFont (14.0f, s));
        g.drawText ("Min", px (kMargin), minRowY, px (36), px (26), juce::Justification::centredLeft);
        g.drawText ("Max", px (kMargin), maxRowY, px (36), px (26), juce::Justification::centredLeft);
        drawLengthRow (g, minRowY, minIndex, -1);
        drawLengthRow (g, maxRowY, -1, maxIndex);
    }

    g.setColour (kHint);
    g.setFont (pdc::uiFont (12.0f, s));
    g.drawText ("Controls pitch slide speed between joined notes", px (kMargin), noteY, getWidth() - px (28), px (20),
                juce::Justification::centredLeft);
}

void JoinSettingsDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;
    // The title zone is tested first and returns, so a press there starts a drag and never reaches
    // the controls.
    if (p.y < static_cast<float> (px (kTitleZone)))
    {
        dragging = true;
        dragger.startDraggingComponent (this, event);
        return;
    }

    if (! randomize)
        if (const int i = lengthCellAt (p, gridY); i >= 0)
        {
            if (lengthTarget != nullptr)
                *lengthTarget = joinLengthValues[static_cast<size_t> (i)];
            repaint();
            return;
        }

    if (onBounds.contains (p) || offBounds.contains (p))
    {
        // One press handles both halves: On sets the flag and anything else here must be Off. The
        // lengths are refreshed from the indices so the range is current as soon as it shows.
        randomize = onBounds.contains (p);
        if (randomize)
            takeRangeFromIndices();
        // Called directly because flipping the switch moves rows and changes the height, while
        // nothing else has resized the component.
        resized();
        repaint();
        return;
    }

    if (! randomize)
        return;

    if (seedBounds.contains (p))
    {
        repaint();
        return;
    }

    // Keeps minIndex <= maxIndex by letting the clicked end push the other. With a range of 0..5,
    // choosing 6 as Min moves Max to 6 as well; with 4..5, choosing 2 as Max pulls Min down to 2.
    if (const int i = lengthCellAt (p, minRowY); i >= 0)
    {
        minIndex = i;
        maxIndex = std::max (maxIndex, i);
    }
    else if (const int j = lengthCellAt (p, maxRowY); j >= 0)
    {
        maxIndex = j;
        minIndex = std::min (minIndex, j);
    }
    takeRangeFromIndices();
    repaint();
}

void JoinSettingsDialog::mouseDrag (const juce::MouseEvent& event)
{
    // Without this flag, a drag that began on a length cell would move the dialog using a start
    // point that was never recorded.
    if (dragging)
        dragger.dragComponent (this, event, nullptr);
}

void JoinSettingsDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}
