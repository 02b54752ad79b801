// Stamps, chords and scales: the Patterns tab's browser, the pattern ghost and placing a pattern.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "pianoroll/stamps/StampPanelLayout.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/stamps/RollStampTool.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollHoverHints.h"

namespace
{
// Draws the Patterns tab of the stamp panel, previews the selected pattern under the pointer and
// writes that pattern into the note sequence. The parts meet in one index into the library's
// pattern list: the browser highlights that entry, the ghost draws it and placing copies it into
// the sequence. The browser is laid out while it is painted, so each pass also refreshes the
// bounds of the chips, cards, list and buttons, and these are only as current as the last paint.
// The ghost reads the model without changing it, while placing takes an undo snapshot, adds the
// notes as one batch and then resyncs the roll.
const juce::Colour kChipFill { 0xff0f0f14 }, kChipBorder { 0xff252530 }, kDimText { 0xff94a3b8 };

// The hover state picks fill, outline and text colours together. The scale s applies to the corner
// radius and line width here, while r is expected to be scaled by the caller already.
void drawBrowserButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool hovered,
                        juce::Colour accent, float s)
{
    g.setColour (hovered ? accent.withAlpha ((juce::uint8) 0x2e) : juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (r, 4.0f * s);
    g.setColour (hovered ? accent : juce::Colour (0xff475569));
    g.drawRoundedRectangle (r, 4.0f * s, 1.0f * s);
    g.setColour (hovered ? accent.brighter (0.3f) : juce::Colour (0xffcbd5e1));
    g.setFont (makeUiFontSemiBold (11.0f));
    g.drawText (label, r, juce::Justification::centred, false);
}

/** The selected pattern, or null when the index lies outside the library. */
StampPattern* selectedPattern (int index)
{
    auto& patterns = StampLibrary::getInstance().patterns;
    // The pointer leads into the library's own vector, so it must not be kept across anything that
    // adds, removes or reloads patterns. An index of -1, or one equal to the size, gives null.
    return index >= 0 && index < (int) patterns.size() ? &patterns[(size_t) index] : nullptr;
}
} // namespace

// Works from top to bottom, where the height of the chip rows decides where the cards start and
// the footer is measured from the bottom edge. It must run on the message thread, because it
// creates and moves a child component as well as drawing.
void RollStampTool::paintPatternBrowser (juce::Graphics& g, float x, float y, float w, float h)
{
    const auto s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    auto& library = StampLibrary::getInstance();

    // Search box, magnifier and field.
    const juce::Rectangle<float> searchBox (x, y, w, 24.0f * s);
    g.setColour (juce::Colour (0xff0a0e15));
    g.fillRoundedRectangle (searchBox, 3.0f * s);
    g.setColour (kChipBorder);
    g.drawRoundedRectangle (searchBox, 3.0f * s, 0.5f * s);
    {
        // The factor 0.7071 is the cosine and sine of 45 degrees, so the handle starts exactly on
        // the lower right rim of the lens.
        const auto cx = x + 13.4f * s, cy = y + 11.4f * s, r = 3.3f * s;
        juce::Path glass;
        glass.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
        glass.startNewSubPath (cx + r * 0.7071f, cy + r * 0.7071f);
        glass.lineTo (x + 19.0f * s, y + 17.0f * s);
        g.setColour (accent.withAlpha ((juce::uint8) 0x73));
        g.strokePath (glass, juce::PathStrokeType (1.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The field is built on the first paint that needs it and then kept. It starts from
    // patternSearchText, so a filter that is already set shows up in a newly built field.
    if (patternSearchField == nullptr)
    {
        patternSearchField = std::make_unique<juce::TextEditor> ("stampSearch");
        auto& field = *patternSearchField;
        field.setMultiLine (false);
        field.setTextToShowWhenEmpty ("Search patterns...", juce::Colour (0xff64748b));
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
        field.setColour (juce::CaretComponent::caretColourId, accent);
        field.setFont (makeUiFont (11.0f));
        field.setText (patternSearchText, false);
        // A new search text changes which cards are listed, so the old scroll offset no longer
        // means anything and goes back to the top.
        field.onTextChange = [this]
        {
            patternSearchText = patternSearchField->getText();
            patternBrowserScroll = 0.0f;
            roll.repaint();
        };
        // The text is cleared without a change notification, so onTextChange does not run and the
        // stored text, the scroll and the repaint have to be handled here too.
        field.onEscapeKey = [this]
        {
            patternSearchText = {};
            patternSearchField->setText ({}, false);
            patternBrowserScroll = 0.0f;
            roll.repaint();
        };
        roll.addAndMakeVisible (field);
    }

    // The left inset of 22 units keeps the typed text clear of the magnifier, and the narrower
    // width leaves 4 units free at the right edge.
    patternSearchField->setBounds (juce::Rectangle<float> (x + 22.0f * s, y, w - 26.0f * s, 24.0f * s).toNearestInt());
    // A child component does not follow a transform set on g, so the panel's fit has to be given
    // to the field itself. It is renewed with each paint to follow changes in the panel's layout.
    patternSearchField->setTransform (stampPanelFit (layoutStampPanel().panel).toArea);

    // Tag chips.
    patternTagChipBounds.clear();
    // This is the card grid's start when there are no tags: 24 units of search box and a gap of 6.
    // With tags it is replaced below the last chip row.
    float top = y + 30.0f * s;

    if (! library.allTags.empty())
    {
        const auto chipFont = makeUiFont (12.0f);
        float cx = x, rowTop = y + 30.0f * s;

        // Places, draws and records one chip, then moves cx past it. With w = 200, cx = x + 150
        // and a width of 60, the chip would end at 210, so it moves to a new row 27 units down.
        // The test cx > x keeps a chip wider than the whole row from wrapping when it already
        // stands at the row's start, which would leave an empty row.
        const auto chip = [&] (const juce::String& label, const juce::String& tag, bool mayWrap)
        {
            const auto width = chipFont.getStringWidthFloat (label) + 16.0f * s;

            if (mayWrap && cx + width > x + w && cx > x)
            {
                cx = x;
                rowTop += 27.0f * s;
            }

            const juce::Rectangle<float> r (cx, rowTop, width, 24.0f * s);
            // An empty tag stands for the "All" chip, which counts as selected while no tag is
            // chosen. Other tags are compared without regard to case.
            const auto selected = tag.isEmpty() ? selectedPatternTag.isEmpty() : tag.equalsIgnoreCase (selectedPatternTag);
            g.setColour (selected ? accent.withAlpha ((juce::uint8) 0x33) : kChipFill);
            g.fillRoundedRectangle (r, 3.0f * s);
            g.setColour (selected ? accent : kChipBorder);
            g.drawRoundedRectangle (r, 3.0f * s, (selected ? 1.0f : 0.5f) * s);
            g.setColour (selected ? accent.brighter (0.3f) : kDimText);
            g.setFont (selected ? makeUiFontSemiBold (12.0f) : chipFont);
            g.drawText (label, r, juce::Justification::centred, false);
            patternTagChipBounds.emplace_back (r, tag);
            cx += width + 5.0f * s;
        };

        chip ("All", {}, false);

        for (const auto& tag : library.allTags)
            chip (tag, tag, true);

        top = rowTop + 32.0f * s;
    }

    // The card grid.
    const auto listHeight = (y + h) - top - 58.0f * s;
    // The result holds indices into library.patterns, not patterns. That is why
    // selectedPatternIndex stays valid when the search or tag changes and the cards move.
    const auto filtered = library.filterPatterns (patternSearchText, selectedPatternTag);
    patternCardBounds.clear();
    // Emptied first so that no list area from an earlier paint remains when nothing matches.
    patternBrowserListBounds = {};

    if (filtered.empty())
    {
        g.setColour (juce::Colour (0x9994a3b8));
        g.setFont (makeUiFont (12.0f));
        g.drawText ("No patterns yet", juce::Rectangle<float> (x, top + 20.0f * s, w, 20.0f * s), juce::Justification::centred, false);
        g.setColour (juce::Colour (0x6694a3b8));
        g.setFont (makeUiFont (10.0f));
        g.drawText ("Select notes > Right Click > Save as Pattern", juce::Rectangle<float> (x, top + 42.0f * s, w, 16.0f * s),
                    juce::Justification::centred, false);
    }
    else
    {
        const auto cardWidth = (w - 8.0f * s) / 2.0f;
        const auto rowStep = 128.0f * s;
        // Two cards share a row, so the count is rounded up: 5 patterns give (5 + 1) / 2 = 3 rows,
        // or 384 units of content at scale 1.
        const auto content = rowStep * (float) (((int) filtered.size() + 1) / 2);
        // The scroll is limited here, where both heights are known. With 384 units of content and
        // a list of 300 it stays within 0 to 84, and it becomes 0 when everything fits.
        patternBrowserScroll = juce::jlimit (0.0f, std::max (0.0f, content - listHeight), patternBrowserScroll);
        const juce::Rectangle<float> listArea (x, top, w, std::max (0.0f, listHeight));
        patternBrowserListBounds = listArea;

        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (listArea.toNearestInt());

        for (size_t k = 0; k < filtered.size(); ++k)
        {
            // k % 2 gives the column and k / 2 the row, so k = 3 is the right card of the second
            // row. A card of 120 in a step of 128 leaves the same gap of 8 as between the columns.
            const juce::Rectangle<float> card (x + (float) (k % 2) * (cardWidth + 8.0f * s),
                                               top + (float) (k / 2) * rowStep - patternBrowserScroll, cardWidth, 120.0f * s);

            // Cards outside the list are skipped before their preview is looked at, so a large
            // library renders only the previews that come into view.
            if (card.getBottom() < top || card.getY() > top + listHeight)
                continue;

            auto& pattern = library.patterns[(size_t) filtered[k]];
            const auto selected = filtered[k] == selectedPatternIndex;
            // The recorded bounds are cut to the list area, so a card scrolled halfway out does
            // not reach over the chips or the footer.
            patternCardBounds.emplace_back (card.getIntersection (listArea), filtered[k]);

            g.setColour (selected ? accent.withAlpha ((juce::uint8) 0x1f) : juce::Colour (0xff0a0e15));
            g.fillRoundedRectangle (card, 3.0f * s);
            // 0x252530 has no alpha byte and would be fully transparent by itself; withAlpha
            // supplies the opacity. The same holds for the 0x94a3b8 colours below.
            g.setColour (selected ? accent.withAlpha ((juce::uint8) 0xb2) : juce::Colour (0x252530).withAlpha ((juce::uint8) 0x66));
            g.drawRoundedRectangle (card, 3.0f * s, (selected ? 1.5f : 0.5f) * s);

            const juce::Rectangle<float> thumb (card.getX() + 3.0f * s, card.getY() + 2.0f * s, cardWidth - 6.0f * s, 68.0f * s);

            if (pattern.previewDirty)
                pattern.renderPreview ((int) thumb.getWidth(), (int) thumb.getHeight());

            if (pattern.previewImage.isValid())
                g.drawImage (pattern.previewImage, thumb);

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (selected ? 0xff : 0xd9)));
            g.setFont (makeUiFontSemiBold (14.0f));
            g.drawText (pattern.name, juce::Rectangle<float> (card.getX() + 6.0f * s, card.getY() + 74.0f * s, cardWidth - 12.0f * s, 20.0f * s),
                        juce::Justification::centredLeft, true);

            if (! pattern.tags.empty())
            {
                juce::StringArray tags;

                for (const auto& tag : pattern.tags)
                    tags.add (tag);

                g.setColour (juce::Colour (0x94a3b8).withAlpha ((juce::uint8) 0xb2));
                g.setFont (makeUiFont (11.0f));
                g.drawText (tags.joinIntoString (", "),
                            juce::Rectangle<float> (card.getX() + 6.0f * s, card.getY() + 94.0f * s, cardWidth - 12.0f * s, 18.0f * s),
                            juce::Justification::centredLeft, true);
            }
        }

        // The bar appears only when the content is taller than the list, which also keeps the
        // divisor below above zero.
        if (content > listHeight && listHeight > 0.0f)
        {
            // The thumb takes the visible share of the list, but at least 20 units. At scale 1, a
            // list of 300 over 384 of content gives about 234. The thumb's travel is the list
            // height less its own height, so it touches the bottom exactly at the largest scroll.
            const auto thumbHeight = std::max (listHeight * listHeight / content, 20.0f * s);
            const auto thumbTop = top + (listHeight - thumbHeight) * patternBrowserScroll / (content - listHeight);
            g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
            g.fillRoundedRectangle (x + w - 3.0f * s, thumbTop, 3.0f * s, thumbHeight, 1.5f * s);
        }
    }

    // Footer hint and the two buttons.
    const auto footerY = y + h - 40.0f * s;
    g.setColour (juce::Colour (0x94a3b8).withAlpha ((juce::uint8) 0x80));
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Right Click notes > Save as Pattern  |  Drop .glkstamp files into folder",
                juce::Rectangle<float> (x, footerY - 13.0f * s, w, 12.0f * s), juce::Justification::centred, false);

    // Both buttons and their gap fill 85 percent of the width, centred by the 7.5 percent inset.
    // For w = 320 at scale 1 each is 133 wide, and the pair runs from 24 to 296.
    const auto buttonWidth = (0.85f * w - 6.0f * s) / 2.0f;
    patternOpenFolderBounds = { x + 0.075f * w, footerY + 4.0f * s, buttonWidth, 28.0f * s };
    patternRescanBounds = patternOpenFolderBounds.translated (buttonWidth + 6.0f * s, 0.0f);
    const auto mouse = roll.hoverHints->pointerOver (RollHoverHints::Lit::stampPatternButtons);
    drawBrowserButton (g, patternOpenFolderBounds, "Open Folder", patternOpenFolderBounds.contains (mouse), accent, s);
    drawBrowserButton (g, patternRescanBounds, "Rescan", patternRescanBounds.contains (mouse), accent, s);
}

// Shows where the selected pattern would land, with the pointer's row as the root pitch and the
// snapped pointer position as the start beat.
void RollStampTool::paintPatternGhost (juce::Graphics& g)
{
    const auto* pattern = selectedPattern (selectedPatternIndex);
    const auto mouse = stampHoverPosition;

    // The ghost needs the stamp tool, the Patterns tab and a pattern with notes. The pointer must
    // also be right of the keys, below the header and off the stamp panel, with no other stamp
    // gesture under way.
    if (roll.tool != PianoRollTool::stamp || stampPanelTab != 1 || pattern == nullptr || pattern->notes.empty()
        || stampOtherGesture || mouse.x < (float) roll.viewModel.keyColumnWidth || mouse.y < (float) roll.viewModel.headerHeight
        || (! stampPanelBounds.isEmpty() && stampPanelBounds.contains (mouse)))
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();
    const auto root = RollCoordinateSteps { roll }.yToPitch (mouse.y);
    // Snapping can round to a beat before the start of the roll, so the result is held at 0 or
    // later.
    const auto start = std::max (0.0, RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (mouse.x), false));
    const auto keyHeight = RollCoordinateSteps { roll }.getKeyHeight();
    const auto tuned = roll.tuningState.tuneSnapOn && roll.tuningState.tuningLoaded && ! roll.tuningState.currentTuning.centOffsets.empty();
    int lowestPlaced = 127;

    // The lowest note after limiting to 0 to 127 supplies the tuning's root pitch class. With root
    // 60 and offsets 0, -3 and 7 it is 57, and 57 % 12 = 9. It has to be known before the first
    // note is drawn.
    for (const auto& note : pattern->notes)
        lowestPlaced = std::min (lowestPlaced, juce::jlimit (0, 127, root + note.pitchOffset));

    const auto lineWidth = std::max (keyHeight * roll.displaySettings.noteWidthFactor, 1.5f);

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (grid.toNearestInt());
        // Long notes may run underneath the stamp panel, so its area is cut out and the ghost does
        // not paint over it.
        g.excludeClipRegion (stampPanelBounds.getSmallestIntegerContainer());

        for (const auto& note : pattern->notes)
        {
            const auto pitch = juce::jlimit (0, 127, root + note.pitchOffset);
            // The cents are divided by 100 because one row is a semitone: 50 cents move the note
            // by half a row.
            const auto rows = tuned ? roll.tuningState.currentTuning.centsForNote (pitch, lowestPlaced % 12, roll.tuningState.tuneSnapHz) / 100.0 : 0.0;
            const auto x = roll.beatToX (start + note.beatOffset);
            const auto width = roll.beatToX (start + note.beatOffset + note.lengthBeats) - x;
            const auto rowTop = RollCoordinateSteps { roll }.fractionalPitchToY (pitch + rows);

            // Beats read from a pattern can give positions that are not finite, and such values
            // must not reach the path code. Notes that begin past the right edge are skipped as
            // well.
            if (! std::isfinite (x) || ! std::isfinite (width) || x > grid.getRight())
                continue;

            // Only the part on screen is drawn: a length read from a file may reach far beyond it.
            const auto visibleRight = std::min (x + width, grid.getRight() + 2.0f);

            // A note without pitch points is a plain bar; one with points is drawn further down as
            // a line along its curve.
            if (note.pitchPoints.empty())
            {
                const juce::Rectangle<float> r (x, rowTop, std::max (0.0f, visibleRight - x), keyHeight);
                g.setColour (accent.withAlpha ((juce::uint8) 0x40));
                g.fillRoundedRectangle (r, 2.0f);
                g.setColour (accent.withAlpha ((juce::uint8) 0x80));
                g.drawRoundedRectangle (r, 2.0f, 1.0f);
                continue;
            }

            // Point times are fractions of the note's length, and the line begins at the first
            // point. With a first time of 0.25 and a width of 200, it starts 51 pixels into the
            // note, including the 1 pixel inset.
            const auto e = juce::jlimit (0.0, 1.0, note.pitchPoints.front().time);
            const auto lineLeft = x + width * (float) e + 1.0f;
            const auto lineRight = std::min (x + width - 1.0f, visibleRight);
            const auto lineWidthPx = lineRight - lineLeft;

            if (lineWidthPx < 1.0f)
                continue;

            const auto fullWidth = (x + width - 1.0f) - lineLeft;
            // Aims at one segment per 6 pixels, with at least 12: a line of 60 pixels gets 12 and
            // one of 300 gets 50. The cap at the grid's width in pixels bounds the work for each
            // note.
            const auto segments = std::min ((int) (lineWidthPx / 6.0f) >= 13 ? (int) (lineWidthPx / 6.0f) : 12,
                                            std::max (12, (int) grid.getWidth()));
            // Sampling stops at the visible edge without squeezing the curve. If 74 of 148 pixels
            // show, the fraction is 0.5 and u runs from 0 to 0.5; with e = 0.25, t then runs from
            // 0.25 to 0.625.
            const auto visibleFraction = fullWidth > 0.0f ? lineWidthPx / fullWidth : 1.0f;
            juce::Path line;

            for (int i = 0; i <= segments; ++i)
            {
                const auto u = (double) i / segments * visibleFraction;
                const auto t = e + (1.0 - e) * u;
                const auto px = lineLeft + (float) u * fullWidth;
                // The curve value counts rows from the middle of the note's own row. It is
                // subtracted because y grows downwards, so a value of 2 lies two rows higher.
                const auto py = rowTop + keyHeight * 0.5f - keyHeight * (float) pitchCurveValueAt (note.pitchPoints, t);
                i == 0 ? line.startNewSubPath (px, py) : line.lineTo (px, py);
            }

            // The line is turned into the outline of its stroke first, so that the band can be
            // filled faintly and edged more strongly, like the plain bars.
            juce::Path stroke;
            juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, line);
            g.setColour (accent.withAlpha ((juce::uint8) 0x40));
            g.fillPath (stroke);
            g.setColour (accent.withAlpha ((juce::uint8) 0x80));
            g.strokePath (stroke, juce::PathStrokeType (1.0f));
        }
    }

    const auto text = pattern->name + " | " + juce::String (pattern->noteCount) + " notes";
    const juce::Font font (12.0f);
    const auto width = font.getStringWidthFloat (text) + 16.0f;
    const juce::Rectangle<float> room (0.0f, (float) roll.viewModel.headerHeight, (float) roll.getWidth(),
                                       (float) (roll.getHeight() - roll.viewModel.headerHeight));
    // The label is drawn after the clip has ended, so it may extend past the grid. It is placed
    // within the area below the header, and the panel's bounds are passed along for the placement.
    const auto box = drawStampGhostLabelFrame (g, placeStampGhostLabel (mouse, width, 22.0f, 30.0f, room, stampPanelBounds), accent);
    stampGhostLabelBounds = box;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
    g.setFont (font);
    g.drawText (text, box.reduced (4.0f, 0.0f), juce::Justification::centred, false);
}

// Returns before the undo snapshot when there is nothing to place, so an empty stamp leaves no
// undo step behind.
void RollStampTool::placeStampPattern (double beat, int rootPitch)
{
    const auto* found = selectedPattern (selectedPatternIndex);

    if (found == nullptr || found->notes.empty())
        return;

    // A full copy, so the loop does not depend on a pointer into the library while the sequence is
    // being edited.
    const auto pattern = *found;
    // Taken once and before the first note is added, so the snapshot holds the state from before
    // the whole pattern.
    roll.sequence->pushUndoSnapshot();
    std::set<int> placed;
    roll.sequence->beginBatch();

    for (const auto& note : pattern.notes)
    {
        // Pitches beyond the range are held at its ends instead of dropped: root 125 with offset 7
        // becomes 127. The ghost limits pitches in the same way.
        const auto pitch = juce::jlimit (0, 127, rootPitch + note.pitchOffset);
        const auto id = roll.sequence->addNoteAt (pitch, beat + note.beatOffset, note.lengthBeats);
        roll.sequence->setNoteVelocity (id, note.velocity);

        if (note.microPitch != 0.0)
            roll.sequence->setNoteMicroPitch (id, note.microPitch);

        // All points go in before any handles are set, because handles are addressed by index. The
        // pattern's index i is used for the note's point too, so both lists must be in the same
        // order.
        for (const auto& point : note.pitchPoints)
            roll.sequence->insertPitchPoint (id, point.time, point.value);

        for (size_t i = 0; i < note.pitchPoints.size(); ++i)
        {
            const auto& point = note.pitchPoints[i];

            // Handles within 0.0001 of zero on all four values are treated as unset and the point
            // is left as inserted. The broken flag is passed on only together with real handles.
            if (std::abs (point.handleInX) > 0.0001 || std::abs (point.handleInY) > 0.0001
                || std::abs (point.handleOutX) > 0.0001 || std::abs (point.handleOutY) > 0.0001)
            {
                roll.sequence->setPitchPointHandles (id, (int) i, point.handleInX, point.handleInY, point.handleOutX, point.handleOutY);

                if (point.handlesBroken)
                    roll.sequence->setPitchPointHandlesBroken (id, (int) i, true);
            }
        }

        if (! note.pressurePoints.empty())
            roll.sequence->setPressurePoints (id, note.pressurePoints);

        if (! note.slidePoints.empty())
            roll.sequence->setSlidePoints (id, note.slidePoints);

        if (! note.panPoints.empty())
            roll.sequence->setPanPoints (id, note.panPoints);

        roll.applyCurrentDesignToNote (id);
        roll.applyKeyColourToNote (id, pitch);
        placed.insert (id);
    }

    roll.sequence->endBatch();

    // Only the ids gathered above are retuned, so notes that were already there keep their pitch.
    // This waits until the batch has ended and applies to a grid of 12 divisions or one with no
    // division set.
    if (roll.tuningState.tuneSnapOn && (roll.gridState.edoDivision == 12 || roll.gridState.edoDivision <= 0))
        RollNoteEditSteps { roll }.retuneNotes (placed);

    // The notes were added to the sequence directly, so the roll has to take them over from the
    // model before it repaints.
    roll.syncNotesFromModel();
    roll.repaint();
}
