// Paint: the cards that report a state over the grid: the spectrogram scan's progress and error
// cards, the plug-in disabled card, the toast, the computer-keyboard banner and the record-armed badge.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/CardDrawing.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/UiFonts.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"

// Paints the cards that report a state over the roll, reading that state at paint time and drawing
// nothing when it does not apply. The scan card works from one snapshot, which holds progress to 0
// to 1 and is a default one when there is no processor; the other methods test their own flags and
// return early. The scan's cancel box, the keyboard banner and the record badge also leave their
// rectangles in cardBounds, so what is remembered is what was drawn.
RollScanCardState PianoRollEditor::getScanCardState() const
{
    if (processor == nullptr)
        return {};

    auto& scanner = processor->getSpectrogramScanner();
    return { true, scanner.isScanning(), scanner.hasFailed(),
             juce::jlimit (0.0f, 1.0f, scanner.getProgress()) };
}

void PianoRollEditor::paintSpectrogramScanCard (juce::Graphics& g)
{
    const auto scan = getScanCardState();

    if (! scan.exists)
        return;

    const auto centre = RollCoordinateSteps { *this }.getGridArea().toFloat().getCentre();

    // Running is tested before failed, so a scan under way hides the report of an earlier failure.
    if (scan.running)
    {
        // The 220 px bar is centred on the grid, and the card adds 10 px on each side of it, which
        // gives 240. The bar's 24 px start 10 px below the card's top and leave 10 px under it, so
        // 44 in height. These are plain pixels, not multiplied by the UI scale as in the other
        // cards.
        const float left = centre.x - 110.0f, top = centre.y - 14.0f;
        const juce::Rectangle<float> card (left - 10.0f, top - 8.0f, 240.0f, 44.0f);
        g.setColour (juce::Colour (0xee0a1520));
        g.fillRoundedRectangle (card, 8.0f);
        g.setColour (juce::Colour (0x44ffffff));
        g.drawRoundedRectangle (card, 8.0f, 1.0f);
        // The cast cuts the fraction off, so a progress of 0.996 reads 99% and 100% appears only
        // when progress reaches 1.
        drawCardText (g, "Analyzing... " + juce::String (static_cast<int> (scan.progress * 100.0f)) + "%",
                      makeUiFontSemiBold (10.0f), juce::Colour (0xff7dd3fc), card.withHeight (16.0f));

        g.setColour (juce::Colour (0x33ffffff));
        g.fillRoundedRectangle (left, top + 2.0f, 220.0f, 24.0f, 4.0f);
        const float filled = scan.progress * 220.0f;

        // A fill of 2 px or less is left out: a progress of 0.005 would give a sliver of 1.1 px
        // under 4 px corners.
        if (filled > 2.0f)
        {
            g.setColour (juce::Colour (0xff22d3ee));
            g.fillRoundedRectangle (left, top + 2.0f, filled, 24.0f, 4.0f);
            const double ms = juce::Time::getMillisecondCounter();
            // The sine is shifted into 0 to 1 before it is scaled, so the alpha swings between 0
            // and 0.3, once in about 1.6 s. It moves only as often as the card is repainted.
            g.setColour (juce::Colours::white.withAlpha (0.3f * static_cast<float> (0.5 * std::sin (ms * 0.004) + 0.5)));
            g.fillRoundedRectangle (left, top + 2.0f, filled / 2.0f, 12.0f, 4.0f);
        }

        // The card ends at left + 230, so the cancel box stands 4 px to the right of it, with its
        // middle at the height of the bar's middle.
        cardBounds->scanCancelBounds = { left + 234.0f, top + 6.0f, 16.0f, 16.0f };
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRoundedRectangle (cardBounds->scanCancelBounds, 3.0f);
        drawCardText (g, "X", makeUiFontSemiBold (10.0f), juce::Colours::white, cardBounds->scanCancelBounds);
    }
    else if (scan.failed)
    {
        const juce::Rectangle<float> card (centre.x - 150.0f, centre.y - 20.0f, 300.0f, 40.0f);
        g.setColour (juce::Colour (0xee1a0a0a));
        g.fillRoundedRectangle (card, 8.0f);
        g.setColour (juce::Colour (0xaaef4444));
        g.drawRoundedRectangle (card, 8.0f, 1.0f);
        // The text holds bytes beyond ASCII, which juce::String takes correctly only through
        // fromUTF8.
        drawCardText (g, juce::String::fromUTF8 ("Scan failed \xe2\x80\x94 not enough memory"), makeUiFontSemiBold (9.0f),
                      juce::Colour (0xfffca5a5), card.withHeight (22.0f));
        // Both lines get a 22 px band. The second starts 18 px down and so ends exactly at the
        // card's 40 px bottom edge.
        drawCardText (g, "Try a larger FFT size or shorter audio file", makeUiFont (7.5f), juce::Colour (0xaaef4444),
                      card.withY (card.getY() + 18.0f).withHeight (22.0f));
    }
}

void PianoRollEditor::paintPluginDisabledCard (juce::Graphics& g)
{
    // The flag is atomic and read once per paint, so the whole card is drawn from one answer.
    if (processor == nullptr || ! processor->hostSuspended.load (std::memory_order_seq_cst))
        return;

    const float s = currentUiScaleFactor();
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    g.setColour (juce::Colour (0xcc0a0a14));
    g.fillRect (grid);

    const juce::String title ("GLIMMERODE DISABLED"), body ("Re-enable the plugin in your DAW to resume");
    const auto titleFont = makeUiFontSemiBold (22.0f), bodyFont = makeUiFont (11.0f);
    const float textWidth = std::max (titleFont.getStringWidthFloat (title), bodyFont.getStringWidthFloat (body));
    // The minimum and the text's need are settled first and the cap comes last, so a narrow grid
    // wins over the text. At scale 1 a text of 250 px asks for 298, but a grid 200 px wide allows
    // only 184. The cap itself stops at 120 px, so on a narrower grid the card is wider than the
    // grid.
    const float w = std::min (std::max (280.0f * s, textWidth + 48.0f * s), std::max (120.0f, grid.getWidth() - 16.0f * s));
    const juce::Rectangle<float> card (grid.getCentreX() - w / 2.0f, grid.getCentreY() - 40.0f * s, w, 80.0f * s);

    g.setColour (juce::Colour (0xee1a1a2e));
    g.fillRoundedRectangle (card, 12.0f * s);
    g.setColour (juce::Colour (0x66ff4444));
    g.drawRoundedRectangle (card, 12.0f * s, 1.5f * s);
    drawCardText (g, title, titleFont, juce::Colour (0xffff6666), { card.getX(), card.getY() + 12.0f * s, w, 28.0f * s });
    drawCardText (g, body, bodyFont, juce::Colour (0xbb94a3b8), { card.getX(), card.getY() + 44.0f * s, w, 20.0f * s });
}

void PianoRollEditor::paintToast (juce::Graphics& g)
{
    const float a = juce::jlimit (0.0f, 1.0f, hoverHints->toastAlpha);

    if (! hoverHints->toastShown || a <= 0.0f)
        return;

    const float s = currentUiScaleFactor();
    const float cx = static_cast<float> (getWidth()) / 2.0f;
    // A growing toastRise lifts the toast, since y runs downwards.
    float cy = static_cast<float> (getHeight()) / 2.0f - hoverHints->toastRise;
    const auto titleFont = makeUiFontSemiBold (18.0f), messageFont = makeUiFont (13.0f);
    // Title row, gap and message row. The message is placed 34 units down, which is 26 + 8, so
    // these numbers and the offset in the last call must change together.
    const float blockHeight = 26.0f * s + 8.0f * s + 20.0f * s;
    const float textWidth = std::max (titleFont.getStringWidthFloat (hoverHints->toastTitle), messageFont.getStringWidthFloat (hoverHints->toastMessage));
    // The backing is 40 units wider than w, so at the cap it fills the roll exactly: at scale 1 a
    // roll of 500 px gives w = 460 and a backing of 500.
    const float w = std::min (std::max (520.0f * s, textWidth + 32.0f * s), std::max (160.0f, static_cast<float> (getWidth()) - 40.0f * s));
    // Worked out anew on each call, because cy may still change below. A rectangle stored here
    // would keep the old height on screen.
    const auto backing = [&] { return juce::Rectangle<float> (cx - (w + 40.0f * s) / 2.0f, cy - blockHeight / 2.0f - 12.0f * s, w + 40.0f * s,
                                                              blockHeight + 24.0f * s); };

    // The Quick Start card stays whole: the toast rises above it where the roll has room there, and
    // what of it would still reach over the card is not drawn.
    juce::Graphics::ScopedSaveState clip (g);
    if (panelFlags.helpPanelOpen && settingsPanels != nullptr)
    {
        const auto card = settingsPanels->layoutHelpPanel().panel;
        const float gap = 8.0f * s;
        // The test asks where the top would land after the move. At scale 1 the backing is 78 px
        // tall: a card top at 200 puts it at 114, which clears a header of 100, while a card top
        // at 180 gives 94 and the toast stays where it was.
        if (backing().intersects (card) && card.getY() - gap - backing().getHeight() >= static_cast<float> (viewModel.headerHeight))
            cy -= backing().getBottom() - (card.getY() - gap);
        // Rounded outwards to whole pixels, so the card's partly covered edge pixels are kept
        // clear too. The saved state above lifts this clip again when the method ends.
        g.excludeClipRegion (card.getSmallestIntegerContainer());
    }

    g.setColour (juce::Colours::black.withAlpha (0.65f * a));
    g.fillRoundedRectangle (backing(), 10.0f * s);

    // Draws the shadow first and the text over it. The shadow's alpha follows the line's, so both
    // fade together.
    const auto line = [&] (const juce::String& text, const juce::Font& font, float top, float alpha)
    {
        const juce::Rectangle<float> box (cx - w / 2.0f, top, w, font.getHeight());
        drawCardText (g, text, font, juce::Colours::black.withAlpha (0.7f * alpha), box.translated (2.0f * s, 2.0f * s));
        drawCardText (g, text, font, juce::Colours::white.withAlpha (alpha), box);
    };
    line (hoverHints->toastTitle, titleFont, cy - blockHeight / 2.0f, a);
    line (hoverHints->toastMessage, messageFont, cy - blockHeight / 2.0f + 34.0f * s, 0.75f * a);
}

void PianoRollEditor::paintKeyboardBanner (juce::Graphics& g)
{
    if (! keyboardState->keyboardMidiEnabled || panelFlags.shortcutOverlayOpen || panelFlags.designPanelOpen || panelFlags.helpPanelOpen || panelFlags.preferencesOpen)
    {
        // Emptied when the banner is hidden, so that no rectangle from an earlier paint stays
        // behind.
        cardBounds->keyboardBannerBounds = {};
        return;
    }

    const float s = currentUiScaleFactor();
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const auto text = juce::String::fromUTF8 ("\xe2\x9a\xa0  Some Shortcuts disabled \xe2\x80\x94 Computer Keyboard active  \xe2\x9a\xa0");
    const auto font = makeUiFontSemiBold (11.0f);
    const float w = std::min (std::max (320.0f * s, font.getStringWidthFloat (text) + 24.0f * s),
                              std::max (120.0f, grid.getWidth() - 16.0f * s));
    // The banner's top lies 58 units above the grid's bottom and it is 26 high, which leaves 32
    // units free below it.
    cardBounds->keyboardBannerBounds = { grid.getX() + (grid.getWidth() - w) / 2.0f, grid.getBottom() - 58.0f * s, w, 26.0f * s };

    g.setColour (juce::Colour (0xe00f172a));
    g.fillRoundedRectangle (cardBounds->keyboardBannerBounds, 6.0f * s);
    g.setColour (juce::Colour (0xfffbbf24).withAlpha (0.3f));
    g.drawRoundedRectangle (cardBounds->keyboardBannerBounds, 6.0f * s, s);
    drawCardText (g, text, font, juce::Colour (0xfffbbf24), cardBounds->keyboardBannerBounds);
}

bool PianoRollEditor::paintRecordArmedBadge (juce::Graphics& g)
{
    // Cleared before the test, so a badge that is not drawn leaves an empty rectangle; the return
    // value tells the caller which case it was.
    cardBounds->recArmedBounds = {};

    if (processor == nullptr || ! processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire))
        return false;

    const float s = currentUiScaleFactor();
    const juce::String title ("REC ARMED"), sub (panelFlags.ccRecordPanelOpen ? "close" : "settings");
    const auto titleFont = makeUiFontSemiBold (11.0f), subFont = makeUiFont (10.0f);
    const float tw = titleFont.getStringWidthFloat (title) + 2.0f * s, sw = subFont.getStringWidthFloat (sub) + 2.0f * s;
    // The sum runs from left to right: 26 units for the dot and its margins, the title, a gap of
    // 10, the second word and 8 at the end. At scale 1, texts of 70 and 50 px need 164, so the
    // minimum of 186 holds.
    const float w = std::max (186.0f * s, 26.0f * s + tw + 10.0f * s + sw + 8.0f * s), h = 26.0f * s;
    cardBounds->recArmedBounds = { static_cast<float> (getWidth()) - w - 52.0f * s, static_cast<float> (viewModel.headerHeight) + 10.0f * s, w, h };
    const auto& r = cardBounds->recArmedBounds;

    g.setColour (juce::Colour (0xe8140a0c));
    g.fillRoundedRectangle (r, 13.0f * s);
    g.setColour (juce::Colour (0xffef4444).withAlpha (0.85f));
    g.drawRoundedRectangle (r, 13.0f * s, s);
    // The dot pulses on the roll's clock, the one its tick animates by.
    const double ms = rollClockMs();
    // The alpha moves between 0.44 and 1, so the dot dims but does not vanish; one pulse takes
    // about 1.76 s.
    g.setColour (juce::Colour (0xffef4444).withAlpha (0.72f + 0.28f * static_cast<float> (std::sin (ms / 280.0))));
    g.fillEllipse (r.getX() + 9.0f * s, r.getY() + 8.0f * s, 10.0f * s, 10.0f * s);
    drawCardText (g, title, titleFont, juce::Colours::white, { r.getX() + 26.0f * s, r.getY(), tw, h },
                  juce::Justification::centredLeft);
    drawCardText (g, sub, subFont, juce::Colour (0xff94a3b8), { r.getRight() - 8.0f * s - sw, r.getY(), sw, h },
                  juce::Justification::centredRight);
    return true;
}
