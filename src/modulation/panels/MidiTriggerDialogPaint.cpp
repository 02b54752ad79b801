// The trigger dialog's painting: the frame, the options row, the cue rows with their controls and
// the list geometry, recording every clickable area as it draws. The route rows are drawn by the
// matrix's own painter.
#include "modulation/panels/MidiTriggerDialog.h"

#include "pianoroll/paint/TriggerDisplay.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
// Layout sizes here are unscaled units, multiplied by scale() where they are used. A row is 74
// units tall on a pitch of 77, which leaves a gap of 3 units between neighbours.
constexpr float kRowPitch = 77.0f, kRowHeight = 74.0f;
constexpr float kListTop = 90.0f;
// The 54 units of an open matrix are 44 above the first route row and 10 below the last.
// paintMatrix in the routes file writes the 34 and the 130 as plain literals, so a change to
// either number has to be made in both places or the reserved height no longer fits what is drawn.
constexpr float kClosedMatrix = 36.0f, kRouteRow = 34.0f, kRouteViewport = 130.0f, kMatrixChrome = 54.0f;

const juce::Colour kGrey (0xff555568), kSlate (0xff64748b), kMuted (0xff94a3b8), kDim (0xff475569), kFieldText (0xffcbd5e1);
const juce::Colour kLearn (0xffef4444), kLearned (0xff22c55e);

juce::String glyph (juce::juce_wchar c) { return juce::String::charToString (c); }

juce::Font symbolFont (float height) { return makeSymbolFont (height); }

// The on state wins over hover: a pill that is on looks the same with or without the mouse over
// it, and hover only brightens one that is off.
void drawTogglePill (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool hover, juce::Colour accent)
{
    const auto r = area.translated (0.5f, 0.5f).withSizeKeepingCentre (area.getWidth() - 1.0f, area.getHeight() - 1.0f);
    g.setColour (on ? accent.withAlpha ((juce::uint8) 0x29) : hover ? juce::Colour (0xff19202e) : juce::Colour (0xff141a26));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (on ? accent.withAlpha ((juce::uint8) 0xa6) : hover ? juce::Colour (0xff33405a) : juce::Colour (0xff243040));
    g.drawRoundedRectangle (r, 4.0f, on ? 1.1f : 0.8f);
}

/** Only the part of a control that the list shows reacts: a row scrolled half out of the list must
    not take clicks meant for the options row above it. */
void clipToList (MidiTriggerDialog::CueAreas& a, juce::Rectangle<float> list)
{
    // An area that misses the list entirely becomes empty, and an empty rectangle contains no
    // point. A new control in CueAreas has to be added to this list too, or it would react outside
    // the visible part.
    for (auto* r : { &a.row, &a.enabled, &a.name, &a.badge, &a.remove, &a.note, &a.oct, &a.start, &a.end, &a.loopBack, &a.sync })
        *r = r->getIntersection (list);
}

// Text that does not fit its area is cut without an ellipsis, because the last argument of
// drawText is false.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour,
           juce::Justification just = juce::Justification::centred)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (s, area, just, false);
}
} // namespace

// The list gets what the fixed parts leave over. With the matrix open and two routes, the matrix
// takes 2 * 34 + 54 = 122 units, so the list is the window height less 122 + 24 + 90 = 236 units.
// From four routes on, the rows count as 130 and the list stops shrinking. A window too small for
// all of it gives a height of zero, not a negative one.
float MidiTriggerDialog::cueListHeight() const
{
    const float s = scale();
    const float matrix = isModMatrixExpanded()
                             ? std::min (kRouteViewport, kRouteRow * (float) routes().size()) + kMatrixChrome
                             : kClosedMatrix;
    return std::max (0.0f, (float) getHeight() - matrix * s - 24.0f * s - kListTop * s);
}

// The extra 36 units make room for the add button, which starts 4 units below the last row and is
// 28 tall. Five cues need 5 * 77 + 36 = 421 units, so a list 300 units high scrolls by at most
// 121. Content that fits gives zero.
float MidiTriggerDialog::maxCueScroll() const
{
    return std::max (0.0f, ((float) cues.size() * kRowPitch + 36.0f) * scale() - cueListHeight());
}

// Collects the cue index of each active player slot. Two slots playing the same cue give one
// entry, and without a processor the result is empty. The acquire load of the active flag comes
// first, so the cue index is not read ahead of it.
juce::Array<int> MidiTriggerDialog::soundingCues() const
{
    juce::Array<int> sounding;
    if (processor != nullptr)
        for (const auto& slot : processor->triggerPlayer.triggerSlotStates)
            if (slot.active.load (std::memory_order_acquire))
                sounding.addIfNotAlreadyThere (slot.cue.load (std::memory_order_relaxed));
    return sounding;
}

// One pass both draws the dialog and rebuilds the areas that mouse handling relies on, so clicks
// are matched against the last painted layout. It also corrects the scroll positions, which makes
// painting more than a read of the state.
void MidiTriggerDialog::paint (juce::Graphics& g)
{
    const float s = scale();
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto accent = ThemeManager::instance().getAccentColour();

    // Clearing first means that whatever this pass does not draw keeps an empty area and takes no
    // clicks, such as the route rows of a closed matrix. It has to precede paintFrame, which
    // already records the close button.
    areas = {};
    // paintCueRow writes into this array by index, so it needs its full size before the first row
    // is painted.
    areas.cues.resize (cues.size());
    paintFrame (g, s);

    // Options row.
    text (g, "Loop While Held", { 20 * s, 44 * s, 130 * s, 22 * s }, makeUiFont (11.0f), kMuted, juce::Justification::centredLeft);
    areas.loopSwitch = { 150 * s, 45 * s, 46 * s, 20 * s };
    drawTogglePill (g, areas.loopSwitch, loopWhileHeld, areas.loopSwitch.contains (mouse), accent);
    text (g, loopWhileHeld ? "ON" : "OFF", areas.loopSwitch, makeUiFontSemiBold (9.5f), loopWhileHeld ? juce::Colours::white : kGrey);

    areas.polySwitch = { W - 120 * s, 45 * s, 100 * s, 20 * s };
    // A mode value of 1 is poly. Any other value, or no processor at all, shows as mono.
    const bool poly = processor != nullptr && processor->triggerPolyMode.load (std::memory_order_acquire) == 1;
    // The two halves of 50 units exist just for drawing and hover. The recorded click area is the
    // whole switch of 100 units.
    const auto monoHalf = areas.polySwitch.withWidth (50 * s), polyHalf = monoHalf.translated (50 * s, 0.0f);
    drawTogglePill (g, monoHalf, ! poly, monoHalf.contains (mouse), accent);
    drawTogglePill (g, polyHalf, poly, polyHalf.contains (mouse), accent);
    text (g, "MONO", monoHalf, makeUiFontSemiBold (9.5f), ! poly ? juce::Colours::white : kGrey);
    text (g, "POLY", polyHalf, makeUiFontSemiBold (9.5f), poly ? juce::Colours::white : kGrey);

    drawSectionHeading (g, juce::Rectangle<float> (20 * s, 72 * s, W - 40 * s, 12 * s).toNearestInt(), "TRIGGERS", s);

    // Cue list.
    const float listHeight = cueListHeight();
    areas.list = { 20 * s, kListTop * s, W - 40 * s, listHeight };
    // The limit shrinks when cues are removed and when the matrix closes, so an old scroll
    // position may now be too large. It is corrected before any row position is derived from it.
    cueScroll = juce::jlimit (0.0f, maxCueScroll(), cueScroll);
    // Taken once per paint, so all rows are drawn from the same snapshot of the player.
    const auto sounding = soundingCues();
    {
        juce::Graphics::ScopedSaveState clip (g);
        // Keeps half scrolled rows from drawing over the options row. The saved state ends with
        // this block, so the fade and the matrix below are drawn unclipped.
        g.reduceClipRegion (areas.list.toNearestInt());
        for (int i = 0; i < (int) cues.size(); ++i)
        {
            // At scale 1 with a scroll of 100, row 0 lies at -10 and ends at 64, above the list
            // top of 90, and is skipped. Row 1 lies at 67 and ends at 141, so its part from 90
            // down is shown.
            const float y = (kListTop + kRowPitch * i) * s - cueScroll;
            if (y + kRowHeight * s <= areas.list.getY() || y >= areas.list.getBottom())
                continue;   // entirely outside: its areas stay empty
            paintCueRow (g, i, y, s, sounding);
            // Has to follow paintCueRow, which stores the full rectangles and draws from them.
            // Clipping them earlier would squash the controls of a half visible row.
            clipToList (areas.cues[(size_t) i], areas.list);
        }

        // At the limit the button is not drawn and its area stays empty from the reset above.
        if ((int) cues.size() < kMaxCues)
        {
            // Centred between the side margins: a window 600 wide at scale 1 gives 20 + (600 - 40
            // - 130) / 2 = 235, so the button runs from 235 to 365. It scrolls along with the
            // rows.
            const auto area = juce::Rectangle<float> (20 * s + (W - 40 * s - 130 * s) / 2,
                                                      (kListTop + kRowPitch * (float) cues.size() + 4) * s - cueScroll, 130 * s, 28 * s);
            // Only the visible part reacts, so a click in the options row never reaches it.
            areas.addTrigger = area.getIntersection (areas.list);
            // Hover is tested on the clipped area, while the button is drawn from the full one so
            // that its shape does not change at the list edge.
            const bool hovered = areas.addTrigger.contains (mouse);
            g.setGradientFill (juce::ColourGradient (accent.withAlpha (hovered ? 0.2f : 0.12f), 0.0f, area.getY(),
                                                     accent.withAlpha (hovered ? 0.1f : 0.06f), 0.0f, area.getBottom(), false));
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (accent.withAlpha (hovered ? 0.8f : 0.5f));
            g.drawRoundedRectangle (area, 4.0f, hovered ? 1.1f : 0.8f);
            text (g, "+ Add Trigger", area, makeUiFontSemiBold (11.0f), accent);
        }
    }

    const float maxScroll = maxCueScroll();
    // The fade hints at more rows below, so it goes away once less than about a pixel of scrolling
    // is left. The margin absorbs rounding in the scroll position.
    if (maxScroll > 0.0f && cueScroll < maxScroll - 1.0f)
    {
        const auto fade = juce::Rectangle<float> (20 * s, areas.list.getBottom() - 16 * s, W - 40 * s, 16 * s);
        // Both ends share the same colour and differ in opacity alone, so the rows darken into the
        // background without a tint.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x000a0e18), 0.0f, fade.getY(), juce::Colour (0xff0a0e18), 0.0f,
                                                 fade.getBottom(), false));
        g.fillRect (fade);
    }

    // Taking the matrix height as the remainder keeps it in step with cueListHeight, even where
    // that was held at zero. The top passed to paintMatrix works out to 4 units below the list.
    const float matrix = H - listHeight - 24.0f * s - kListTop * s;   // the section's height P
    paintMatrix (g, H - matrix - 20.0f * s, s);

    // Drawn last because the matrix panel fills the window down to its bottom edge and would cover
    // this line.
    text (g, "Note-On = Start  |  Note-Off = Stop  |  Drag markers to set range", { 20 * s, H - 18 * s, W - 40 * s, 14 * s },
          makeUiFont (9.0f), kSlate);
}

// Paints the background, the title and the close button. It must run after the areas are reset,
// since it records the close area, and before everything else, since its gradient covers the whole
// window.
void MidiTriggerDialog::paintFrame (juce::Graphics& g, float s)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto bounds = juce::Rectangle<float> (W, H);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff11161f), 0.0f, 0.0f, juce::Colour (0xff0a0d15), 0.0f, H, false));
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setColour (juce::Colour (0xff2a3548));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x10));
    g.fillRect (2.0f, 0.0f, W - 4.0f, 1.0f);

    g.setFont (makeUiFontSemiBold (16.0f));
    g.setColour (juce::Colours::white);
    // The title ends 48 units from the right edge, 10 short of the close button, and is squeezed
    // onto one line if the window is narrow.
    g.drawFittedText ("MIDI Trigger Setup", juce::Rectangle<float> (20 * s, 14 * s, W - 68 * s, 24 * s).toNearestInt(),
                      juce::Justification::centredLeft, 1);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x28));
    // Six dots, three across at 7 units apart and two down at 5 apart. The listed values are
    // centres, so the radius of 1.25 is taken off to get the corner that fillEllipse expects.
    for (float x : { W / 2 - 8 * s, W / 2 - 1 * s, W / 2 + 6 * s })
        for (float y : { 16 * s, 21 * s })
            g.fillEllipse (x - 1.25f * s, y - 1.25f * s, 2.5f * s, 2.5f * s);

    areas.close = { W - 38 * s, 14 * s, 24 * s, 24 * s };
    text (g, glyph (0x2715), areas.close, symbolFont (15.0f), areas.close.contains (mouse) ? juce::Colours::white : kSlate);
}

// Expects i to be valid in both cues and areas.cues, and y to be the row's top in window
// coordinates with scrolling already applied. The rectangles it stores are unclipped; paint trims
// them afterwards.
void MidiTriggerDialog::paintCueRow (juce::Graphics& g, int i, float y, float s, const juce::Array<int>& sounding)
{
    const float W = (float) getWidth();
    const auto& cue = cues[(size_t) i];
    auto& a = areas.cues[(size_t) i];
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto colour = triggerCueColour (cue.colorIndex);
    const bool learning = learningCue == i, isSounding = sounding.contains (i), selected = selectedCue == i;
    const bool highlighted = learning || isSounding || selected;

    a.row = { 20 * s, y, W - 40 * s, kRowHeight * s };
    const bool hovered = a.row.contains (mouse);
    const bool lit = hovered || highlighted;
    g.setGradientFill (juce::ColourGradient (lit ? juce::Colour (0xff19202e) : juce::Colour (0xff141a26), 0.0f, y,
                                             lit ? juce::Colour (0xff121722) : juce::Colour (0xff0f141d), 0.0f, a.row.getBottom(), false));
    g.fillRoundedRectangle (a.row, 5.0f);
    // The border shows one state at a time, in the order learning, sounding, selected, hovered. A
    // selected cue that is sounding therefore has its own colour, and the accent returns when it
    // stops.
    g.setColour (learning ? kLearn.withAlpha (0.55f)
                 : isSounding ? colour.withAlpha (0.55f)
                 : selected ? accent.withAlpha (0.45f)
                 : hovered ? juce::Colour (0xff33405a) : juce::Colour (0xff243040));
    g.drawRoundedRectangle (a.row, 5.0f, highlighted ? 1.2f : 1.0f);

    a.enabled = { 30 * s, y + 10 * s, 16 * s, 16 * s };
    g.setColour (cue.enabled ? colour : kDim);
    g.fillEllipse (a.enabled);
    if (cue.enabled)
        text (g, glyph (0x2713), a.enabled, symbolFont (10.0f), juce::Colours::white);

    a.name = { 52 * s, y + 6 * s, 180 * s, 24 * s };
    // A cue without a name is numbered from one, so index 0 reads "Trigger 1". The source menu of
    // the routes names such cues the same way.
    text (g, cue.name.isNotEmpty() ? cue.name : "Trigger " + juce::String (i + 1), a.name, makeUiFontSemiBold (12.0f),
          isSounding ? colour : cue.enabled ? juce::Colours::white : kMuted, juce::Justification::centredLeft);

    // The badge area is recorded even when neither of the two badges is drawn in it.
    a.badge = { W - 140 * s, y + 7 * s, 60 * s, 22 * s };
    if (learning)
    {
        g.setColour (kLearn.withAlpha (0.15f));
        g.fillRoundedRectangle (a.badge, 3.0f);
        g.setColour (kLearn.withAlpha (0.5f));
        g.drawRoundedRectangle (a.badge, 3.0f, 0.8f);
        text (g, "WAITING", a.badge, makeUiFontSemiBold (10.0f), kLearn);
    }
    else if (lastLearnedCue == i)
    {
        text (g, "Learned", a.badge, makeUiFontSemiBold (9.0f), kLearned);
    }

    a.remove = { W - 68 * s, y + 8 * s, 22 * s, 20 * s };
    text (g, glyph (0x2715), a.remove, symbolFont (14.0f), kLearn.withAlpha (0.5f));

    const float captionY = y + 32 * s;
    // A cue that answers to any key has no octave box, so the fields after it move 34 units left
    // to close the gap. Captions and fields share this start, which keeps them aligned.
    const float x0 = (cue.anyKey ? 122.0f : 156.0f) * s;
    text (g, "KEY", { 30 * s, captionY, 84 * s, 13 * s }, makeUiFontSemiBold (8.5f), kGrey, juce::Justification::centredLeft);
    if (! cue.anyKey)
        text (g, "OCT", { 122 * s, captionY, 26 * s, 13 * s }, makeUiFont (10.0f), kSlate);
    text (g, "START", { x0, captionY, 78 * s, 13 * s }, makeUiFontSemiBold (8.5f), kGrey, juce::Justification::centredLeft);
    text (g, "END", { x0 + 86 * s, captionY, 78 * s, 13 * s }, makeUiFontSemiBold (8.5f), kGrey, juce::Justification::centredLeft);
    // Zero is a real loop position and lights the caption; only a negative value means automatic.
    text (g, "LOOP BACK", { x0 + 172 * s, captionY, 78 * s, 13 * s }, makeUiFont (10.0f), cue.loopBack >= 0.0 ? accent : kDim,
          juce::Justification::centredLeft);
    text (g, "SYNC", { x0 + 258 * s, captionY, 56 * s, 13 * s }, makeUiFont (10.0f), cue.sync > 0 ? accent : kDim,
          juce::Justification::centredLeft);

    a.note = { 30 * s, y + 47 * s, 84 * s, 24 * s };
    if (learning)
    {
        // Turns the clock into a pulse between 0 and 1 that repeats about once a second, as 2 pi /
        // 0.006 is roughly 1047 ms. The fill opacity moves from 0.1 to 0.2 and the border from 0.5
        // to 0.9. The phase is read at paint time, so the pulse moves only as long as the dialog
        // is repainted.
        const float p = std::sin ((float) juce::Time::getMillisecondCounterHiRes() * 0.006f) * 0.5f + 0.5f;
        g.setColour (kLearn.withAlpha (0.1f + 0.1f * p));
        g.fillRoundedRectangle (a.note, 4.0f);
        g.setColour (kLearn.withAlpha (0.5f + 0.4f * p));
        g.drawRoundedRectangle (a.note, 4.0f, 1.2f);
        text (g, "LISTENING...", a.note, makeUiFontSemiBold (9.5f), kLearn);
    }
    else if (cue.anyKey)
    {
        g.setColour (colour.withAlpha (0.12f));
        g.fillRoundedRectangle (a.note, 4.0f);
        g.setColour (colour.withAlpha (0.5f));
        g.drawRoundedRectangle (a.note, 4.0f, 0.8f);
        text (g, "ANY KEY", a.note, makeUiFontSemiBold (11.0f), colour);
    }
    else
    {
        drawInsetWell (g, a.note, juce::Colours::transparentBlack);
        if (cue.enabled)
        {
            g.setColour (colour.withAlpha (0.45f));
            g.drawRoundedRectangle (a.note.reduced (0.5f), 2.0f, 0.8f);
        }
        text (g, triggerNoteName (cue.note, ! cue.allOctaves), a.note, makeUiFontSemiBold (12.0f),
              cue.enabled ? juce::Colours::white : kMuted);
    }

    // For an any-key cue the octave area is left empty, so the hidden box cannot be clicked.
    if (! cue.anyKey)
    {
        a.oct = { 127 * s, y + 50 * s, 18 * s, 18 * s };
        drawGlassButton (g, a.oct, cue.allOctaves, a.oct.contains (mouse), juce::Colours::transparentBlack);
        if (cue.allOctaves)
            text (g, glyph (0x2713), a.oct, symbolFont (12.0f), accent);
    }

    // Draws one value box. The accent outline marks a value that was set explicitly, as with a
    // loop position or a sync length.
    const auto field = [&] (juce::Rectangle<float> area, const juce::String& value, juce::Colour textColour, bool outlined)
    {
        drawInsetWell (g, area, juce::Colours::transparentBlack);
        if (outlined)
        {
            g.setColour (accent.withAlpha (0.35f));
            g.drawRoundedRectangle (area.reduced (0.5f), 2.0f, 0.8f);
        }
        text (g, value, area, makeUiFont (11.0f), textColour);
    };
    // The position in this table is the value of cue.sync, so the order must not change on its
    // own.
    static const char* const syncTexts[] = { "Off", "2 beat", "1 bar", "2 bar", "4 bar", "8 bar", "16 bar", "32 bar" };
    const float fieldY = y + 47 * s;
    a.start = { x0, fieldY, 78 * s, 24 * s };
    a.end = { x0 + 86 * s, fieldY, 78 * s, 24 * s };
    a.loopBack = { x0 + 172 * s, fieldY, 78 * s, 24 * s };
    a.sync = { x0 + 258 * s, fieldY, 56 * s, 24 * s };
    field (a.start, formatBarBeat (cue.startBeat), kFieldText, false);
    // A negative end beat stands for the end of the loop and is shown as words, since it is not a
    // position to format.
    field (a.end, cue.endBeat < 0.0 ? juce::String ("Loop End") : formatBarBeat (cue.endBeat), kFieldText, false);
    if (cue.loopBack < 0.0)
        field (a.loopBack, "Auto", kSlate, false);
    else
        field (a.loopBack, formatBarBeat (cue.loopBack), juce::Colours::white.withAlpha (0.85f), true);
    // The clamp keeps the table lookup in range: a sync of 9 would read "32 bar" and one of -1
    // "Off".
    field (a.sync, syncTexts[juce::jlimit (0, 7, cue.sync)], cue.sync > 0 ? kFieldText : kMuted, cue.sync > 0);
}
