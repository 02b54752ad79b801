// Paint: the drop preview while files are dragged over the roll, and the synth swap confirmation card.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/CardDrawing.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/core/RollDropPreview.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
constexpr juce::uint32 kDropCyan = 0xff00e5ff;
} // namespace

// Paints one of two looks over the same grid rectangle. With parsed notes in dropPreview it tints
// the grid, draws a ghost for each note that would land, marks the drop beat, puts a note count
// beside the pointer and returns. Without notes it falls through to an accent outline and a
// centred prompt, so files that yield no notes still get an answer.
void PianoRollEditor::paintDropPreview (juce::Graphics& g)
{
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const juce::Colour cyan (kDropCyan);

    // Both tests matter: a preview flagged as having notes but holding an empty list gets the
    // general prompt rather than a lone drop line with a count.
    if (fileDrop->dropPreview.hasNotes && ! fileDrop->dropPreview.notes.empty())
    {
        g.setColour (cyan.withAlpha (0.06f));
        g.fillRect (grid);

        {
            // The clip keeps ghosts scrolled partly out of view from painting over the key column
            // or header. It ends with this block, so the count pill below can follow the pointer
            // past the grid's edge.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (RollCoordinateSteps { *this }.getGridArea());
            const float keyHeight = RollCoordinateSteps { *this }.getKeyHeight(), ppb = RollCoordinateSteps { *this }.getPixelsPerBeat();

            for (const auto& note : fileDrop->dropPreview.notes)
            {
                // A note rejected here gets no ghost, whatever its pitch. Pitch is treated
                // differently: it is clamped on the next step, not rejected.
                if (! fileDrop->landsWithinTimeline (note))
                    continue;
                // A transposition that runs off the keyboard parks the note on the edge row
                // instead of dropping it: note 5 with a transpose of -12 gives -7 and is drawn at
                // pitch 0.
                const int pitch = juce::jlimit (0, kNumKeys - 1, note.noteNumber + fileDrop->dropPreview.transpose);
                const float x = beatToX (note.startBeat + fileDrop->dropPreview.startBeat), y = RollCoordinateSteps { *this }.pitchToY (pitch);
                // The 2 px inset on each side keeps neighbouring ghosts visibly apart. At 40 px
                // per beat a half-beat note spans 20 px and is drawn 16 px wide.
                const juce::Rectangle<float> r (x + 2.0f, y + 2.0f, ppb * static_cast<float> (note.lengthBeats) - 4.0f, keyHeight - 4.0f);
                g.setColour (cyan.withAlpha (0.2f));
                g.fillRoundedRectangle (r, 3.0f);
                g.setColour (cyan.withAlpha (0.5f));
                g.drawRoundedRectangle (r, 3.0f, 1.0f);
            }

            // Note starts are relative to the drop, so this line stands where a note with
            // startBeat 0 would begin. A first note that starts later leaves a gap after the line.
            const float x0 = beatToX (fileDrop->dropPreview.startBeat);
            juce::Path line, dashed;
            line.startNewSubPath (x0, grid.getY());
            line.lineTo (x0, grid.getBottom());
            const float dashes[] = { 6.0f, 4.0f };
            // createDashedStroke writes the outline of the dashes, 6 px drawn and 4 px skipped,
            // into a new path. That outline already has the stroke's thickness, which is why it is
            // filled afterwards and not stroked.
            juce::PathStrokeType (1.5f).createDashedStroke (dashed, line, dashes, 2);
            g.setColour (cyan.withAlpha (0.65f));
            g.fillPath (dashed);
        }

        // Sits up and to the right so the pointer doesn't cover the count: with the mouse at (200,
        // 100) the pill runs from x 214 to 294 and from y 72 to 94.
        const juce::Rectangle<float> pill (static_cast<float> (fileDrop->dropPreview.mouseX) + 14.0f, static_cast<float> (fileDrop->dropPreview.mouseY) - 28.0f,
                                           80.0f, 22.0f);
        g.setColour (juce::Colour (0xdd0f172a));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (cyan.withAlpha (0.7f));
        g.drawRoundedRectangle (pill, 4.0f, 1.0f);
        drawCardText (g, juce::String (fileDrop->notesThatLand()) + " notes", makeUiFontSemiBold (11.0f),
                      juce::Colours::white.withAlpha (0.9f), pill);
        return;
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    g.setColour (accent.withAlpha (0.05f));
    g.fillRect (grid);
    g.setColour (accent.withAlpha (0.55f));
    g.drawRoundedRectangle (grid.reduced (3.0f), 8.0f, 1.6f);

    const juce::String text ("Drop audio to scan   |   images overlay");
    const auto font = makeDisplayFontSemiBold (14.0f);
    // The width follows the measured text plus 18 px at each end, so a change of wording needs no
    // new size. The corner radius used below is half the 38 px height, which gives fully round
    // ends; change the two together.
    const auto pill = juce::Rectangle<float> (font.getStringWidthFloat (text) + 36.0f, 38.0f).withCentre (grid.getCentre());
    g.setColour (juce::Colour (0xe0080c14));
    g.fillRoundedRectangle (pill, 19.0f);
    g.setColour (accent.withAlpha (0.5f));
    g.drawRoundedRectangle (pill.reduced (0.5f), 19.0f, 1.0f);
    drawCardText (g, text, font, juce::Colours::white.withAlpha (0.92f), pill);
}

// Paints the card and lays it out in the same pass: the dialog, confirm and cancel rectangles are
// written to cardBounds here, so they match the component's size as of the last paint.
// linkPromptUnlink picks between restoring the user's own synth and swapping to the named one,
// which changes the tint, height, body text and confirm label.
void PianoRollEditor::paintSynthSwapConfirmation (juce::Graphics& g)
{
    const bool restore = cardBounds->linkPromptUnlink;
    const auto& theme = ThemeManager::instance();
    const auto c = restore ? theme.getAccent2Colour() : juce::Colour (0xff22c55e);

    g.fillAll (juce::Colour (0xcc000000));
    // The restore card is 50 px shorter because it has neither the warning strip nor the wrapped
    // note. The buttons hang from the bottom edge and follow this height.
    const float cardHeight = restore ? 190.0f : 240.0f;
    // In a 1000 by 600 component the 240 px card starts at (290, 180). Everything below is placed
    // from that corner.
    cardBounds->swapDialogBounds = juce::Rectangle<float> (420.0f, cardHeight).withCentre (getLocalBounds().toFloat().getCentre());
    const float x = cardBounds->swapDialogBounds.getX(), y = cardBounds->swapDialogBounds.getY();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff141418), x, y, juce::Colour (0xff0a0a0e),
                                             cardBounds->swapDialogBounds.getRight(), cardBounds->swapDialogBounds.getBottom(), false));
    g.fillRoundedRectangle (cardBounds->swapDialogBounds, 6.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (cardBounds->swapDialogBounds, 6.0f, 1.0f);
    g.setColour (c.withAlpha (0.3f));
    // The strip is the 420 px card width less 1 px for the border on each side. The 376 px used
    // for the text rows is likewise 420 less two 22 px margins, so a new card width means changing
    // these numbers too.
    g.fillRect (x + 1.0f, y + 1.0f, 418.0f, 2.0f);

    drawCardText (g, restore ? juce::String ("Restore Your Synth") : "Swap to " + cardBounds->linkPromptName + "'s Synth",
                  makeUiFontSemiBold (18.0f), juce::Colour (0xfff1f5f9), { x + 22.0f, y + 22.0f, 376.0f, 24.0f },
                  juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xff1e293b));
    g.fillRect (x + 22.0f, y + 52.0f, 376.0f, 1.0f);

    const auto left = juce::Justification::centredLeft;

    if (restore)
    {
        drawCardText (g, "Your original synth and all its settings will be restored.", makeUiFont (13.0f),
                      juce::Colour (0xffcbd5e1), { x + 22.0f, y + 66.0f, 376.0f, 18.0f }, left);
        drawCardText (g, "Parameter mappings will revert to their saved state.", makeUiFont (12.0f),
                      juce::Colour (0xff64748b), { x + 22.0f, y + 90.0f, 376.0f, 16.0f }, left);
    }
    else
    {
        drawCardText (g, "This will replace your current synth with theirs.", makeUiFont (13.0f),
                      juce::Colour (0xffcbd5e1), { x + 22.0f, y + 66.0f, 376.0f, 18.0f }, left);
        const juce::Rectangle<float> warning (x + 22.0f, y + 92.0f, 376.0f, 30.0f);
        const juce::Colour amber (0xfff59e0b);
        g.setColour (amber.withAlpha (0.15f));
        g.fillRoundedRectangle (warning, 4.0f);
        g.setColour (amber.withAlpha (0.35f));
        g.drawRoundedRectangle (warning, 4.0f, 0.5f);
        // The symbol's bytes lie outside ASCII, so they must go through fromUTF8; the plain char
        // pointer constructor of juce::String expects ASCII text.
        drawCardText (g, juce::String::fromUTF8 ("\xe2\x9a\xa0") + "  Automation & parameter mappings may change",
                      makeUiFontSemiBold (11.0f), juce::Colour (0xfffbbf24), { x + 32.0f, y + 92.0f, 356.0f, 30.0f }, left);

        const juce::Colour grey (0xff94a3b8);
        // One attributed string lets a single word carry its own weight and colour while the whole
        // sentence still wraps as one text.
        juce::AttributedString runs;
        runs.setJustification (left);
        runs.setWordWrap (juce::AttributedString::byWord);
        runs.append ("You can restore your original synth at any time by\nclicking the same ", makeUiFont (12.0f), grey);
        runs.append ("SYNTH", makeUiFontSemiBold (12.0f), c);
        runs.append (" button again.", makeUiFont (12.0f), grey);
        runs.draw (g, { x + 22.0f, y + 132.0f, 376.0f, 36.0f });
    }

    // 54 px is the 36 px button height plus an 18 px bottom margin: on the 240 px card the buttons
    // run from y + 186 to y + 222.
    const float buttonY = y + cardHeight - 54.0f;
    cardBounds->swapConfirmBounds = { x + 278.0f, buttonY, 120.0f, 36.0f };
    // Shifted left by the 120 px button width plus a 12 px gap, so cancel starts at x + 146.
    // Confirm ends at x + 398, level with the text's right margin.
    cardBounds->swapCancelBounds = cardBounds->swapConfirmBounds.translated (-132.0f, 0.0f);
    const auto font = makeUiFontSemiBold (13.0f);
    paintBevelledButton (g, cardBounds->swapCancelBounds,
                         { 3.0f, 6.0f, 0.8f, juce::Colour (0xe0101820), juce::Colour (0xf0040810), juce::Colour (0xff475569),
                           juce::Colour (0xffcbd5e1), std::nullopt },
                         "Cancel", font);
    const auto& confirm = cardBounds->swapConfirmBounds;
    // The optional last value is a thin translucent highlight laid along the button's top edge.
    // Cancel passes nullopt and stays flat, which leaves confirm as the more prominent of the two.
    paintBevelledButton (g, confirm,
                         { 3.0f, 6.0f, 0.8f, c.darker (0.1f), c.darker (0.4f), c.darker (0.5f), juce::Colours::white,
                           std::make_pair (juce::Rectangle<float> (confirm.getX() + 4.0f, confirm.getY(), confirm.getWidth() - 11.0f, 1.2f),
                                           juce::Colours::white.withAlpha (0.15f)) },
                         restore ? "Restore" : "Swap Synth", font);
}
