// Side panels: the User Preferences card: its rows (laid out once for the hit rectangles and again
// for drawing, from the same walk), the scrolling viewport with its bar and fades, and the painter.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLook.h"
#include "pianoroll/panels/SegmentLook.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 kAmber = 0xfff59e0b, kDescription = 0xff94a3b8, kSliderLabel = 0xff64748b;
constexpr const char* kVersion = "0.9.9.4";
constexpr const char* kPrivacyLinkText = "Privacy Policy";

/** Every size of the card at the current UI scale (the fonts scale themselves). */
struct Metrics
{
    // The sizes start at zero and are filled in by the constructor, in pixels that already include
    // the scale. Code that uses them must not multiply them by s again.
    float s = 1.0f, headerRow = 0.0f, heading = 0.0f, title = 0.0f, description = 0.0f, segment = 0.0f;
    float version = 0.0f, checkbox = 0.0f, radio = 0.0f, knob = 0.0f, line = 1.0f;
    float cardX = 0.0f, cardWidth = 0.0f, contentX = 0.0f, contentWidth = 0.0f;

    // Takes the roll's width because the card is centred in it and shrinks with it. The heights
    // depend on the scale and the fonts alone.
    explicit Metrics (float rollWidth)
    {
        s = currentUiScaleFactor();
        const float semi12 = makeUiFontSemiBold (12.0f).getHeight(), ui10 = makeUiFont (10.0f).getHeight();
        // Each height is the larger of the measured font plus some air and a scaled minimum, so a
        // tall font widens the row instead of being cut off. Font heights are not multiplied by s,
        // as they already carry the scale.
        headerRow = std::max (4.0f * s + makeUiFontSemiBold (18.0f).getHeight(), 24.0f * s);
        heading = std::max (5.0f * s + semi12, 18.0f * s);
        title = std::max (4.0f * s + semi12, 16.0f * s);
        description = std::max (4.0f * s + ui10, 14.0f * s);
        segment = std::max (12.0f * s + semi12, 26.0f * s);
        version = std::max (3.0f * s + makeUiFont (9.0f).getHeight(), 12.0f * s);
        checkbox = std::max (0.85f * semi12, 13.0f * s);
        radio = std::max (0.46f * semi12, 7.0f * s);
        knob = std::max (0.6f * ui10, 7.0f * s);
        line = std::max (s, 1.0f);
        // At scale 1 a roll 1000 px wide gives min (max (968, 240), 400) = 400, so cardX is 300,
        // contentX 322 and contentWidth 356. For a roll 200 px wide the lower limit of 240 wins
        // and cardX becomes -20, so the card overhangs both sides.
        cardWidth = std::min (std::max (rollWidth - 32.0f * s, 240.0f), 400.0f * s);
        cardX = std::floor ((rollWidth - cardWidth) / 2.0f);
        contentX = cardX + 22.0f * s;
        contentWidth = std::max (cardWidth - 44.0f * s, 40.0f);
    }

    // The 28 units are the 18 above the header row, where the title and close box start, and 10
    // below it before the viewport.
    float headerBlock() const noexcept { return headerRow + 28.0f * s; }
};

/** What the rows show; read once per walk. */
struct RowState
{
    bool fullscreenRow = false, fullscreenOn = false;
    juce::Colour accent;
};

/** Lays out the rows from startY, writing their hit rectangles into the layout, and draws them when
    a graphics context is given. Returns the content height. */
template <typename Layout>
float walkRows (Layout& l, juce::Graphics* g, const Metrics& m, const RowState& state, float startY)
{
    // y is the running position, captured by reference in the lambdas below, so the order of the
    // calls is the order on screen. Hit rectangles and steps of y must stay outside the tests for
    // g; otherwise the measured layout and the drawn rows would drift apart.
    auto& settings = UserSettings::instance();
    const float s = m.s, cx = m.contentX, cw = m.contentWidth;
    float y = startY;

    const auto text = [g] (const juce::String& t, juce::Rectangle<float> r, const juce::Font& font, juce::Colour colour,
                           juce::Justification just = juce::Justification::centredLeft)
    {
        if (g == nullptr)
            return;
        g->setFont (font);
        g->setColour (colour);
        g->drawText (t, r, just, true);
    };
    // Moves y past the heading itself, while the gap to the first row is added by the caller.
    const auto heading = [&] (const juce::String& t)
    {
        text (t, { cx, y, cw, m.heading }, makeUiFontSemiBold (12.0f), state.accent);
        y += m.heading;
    };
    // Leaves y where it is, unlike heading. The row lambdas that call it move y afterwards, past
    // the title, a gap of s and the description.
    const auto titleAndDescription = [&] (float titleX, const juce::String& title, const juce::String& description)
    {
        text (title, { titleX, y, cx + cw - titleX, m.title }, makeUiFontSemiBold (12.0f), juce::Colours::white);
        text (description, { titleX, y + m.title + s, cx + cw - titleX, m.description }, makeUiFont (10.0f), juce::Colour (kDescription));
    };
    const auto radioRow = [&] (const juce::String& title, const juce::String& description, bool selected)
    {
        // The hit rectangle covers title and description, so a press on either line falls in the
        // row. The next row starts at its bottom edge plus the caller's gap.
        const juce::Rectangle<float> row (cx, y, cw, m.title + s + m.description);
        if (g != nullptr)
        {
            const juce::Point<float> centre (cx + m.radio, y + m.title / 2.0f);
            g->setColour (selected ? state.accent : juce::Colour (0xff475569));
            g->drawEllipse (juce::Rectangle<float> (2.0f * m.radio, 2.0f * m.radio).withCentre (centre), std::max (2.0f * s, 1.5f));
            if (selected)
            {
                g->setColour (state.accent);
                // The dot is 1.14 radii across inside a ring of 2 radii, a little over half its
                // width.
                g->fillEllipse (juce::Rectangle<float> (1.14f * m.radio, 1.14f * m.radio).withCentre (centre));
            }
        }
        titleAndDescription (cx + 2.0f * m.radio + 9.0f * s, title, description);
        y = row.getBottom();
        return row;
    };
    const auto checkRow = [&] (const juce::String& title, const juce::String& hint, const juce::String& description,
                               bool ticked, juce::Colour tick)
    {
        // Unlike a radio row, the returned rectangle is the title line alone. The description
        // below it is not part of the hit area, although y moves past both.
        const juce::Rectangle<float> row (cx, y, cw, m.title);
        const float titleX = cx + m.checkbox + 9.0f * s;
        if (g != nullptr)
        {
            const auto box = juce::Rectangle<float> (cx, y + (m.title - m.checkbox) / 2.0f, m.checkbox, m.checkbox);
            g->setColour (ticked ? tick : juce::Colour (0xff334155));
            g->fillRoundedRectangle (box, 2.5f * s);
            g->setColour (juce::Colour (0x25ffffff));
            g->drawRoundedRectangle (box, 2.5f * s, std::max (0.6f * s, 0.6f));
            if (ticked)
                SegmentLook::paintTick (*g, box, juce::Colours::white);
            if (hint.isNotEmpty())
            {
                // The hint has to start after the title as drawn, so the title is measured in the
                // same font. The width left for it is held at zero or more, for a title that
                // already fills the row.
                const float after = titleX + makeUiFontSemiBold (12.0f).getStringWidthFloat (title) + 0.7f * 9.0f * s;
                text (hint, { after, y, std::max (0.0f, cx + cw - after), m.title }, makeUiFont (11.0f), juce::Colour (kDescription));
            }
        }
        titleAndDescription (titleX, title, description);
        y += m.title + s + m.description;
        return row;
    };
    // buttons needs at least as many entries as there are labels, and there must be at least one
    // label. The segments touch without a gap, and they are written while measuring too. A
    // selected value outside the range, such as -1, leaves them all unlit.
    const auto segmentedRow = [&] (auto& buttons, const juce::StringArray& labels, float buttonWidth, int selected,
                                   bool plainUnselected, float fontHeight)
    {
        const int n = labels.size();
        for (int i = 0; i < n; ++i)
            buttons[(size_t) i] = { cx + buttonWidth * static_cast<float> (i), y, buttonWidth, m.segment };
        if (g != nullptr)
        {
            // One shadow is drawn under the joined outline before the segments. A shadow for each
            // segment would fall on its neighbours.
            const auto whole = buttons[0].getUnion (buttons[(size_t) n - 1]);
            juce::DropShadow (juce::Colour (0x40000000), juce::roundToInt (std::max (3.0f * s, 1.0f)),
                              { 0, juce::roundToInt (std::max (2.0f * s, 1.0f)) })
                .drawForRectangle (*g, whole.toNearestInt());
            const SegmentLook::Fill fill { 0xe0080c14, 0xf0040810, std::max (0.8f * s, 0.8f) };
            for (int i = 0; i < n; ++i)
            {
                const auto r = buttons[(size_t) i];
                const float corner = 2.5f * s;
                juce::Path shape;
                // The four flags are top left, top right, bottom left and bottom right. The first
                // segment is rounded on its left and the last on its right, so the row reads as
                // one shape with square joints inside.
                shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                                           i == 0, i == n - 1, i == 0, i == n - 1);
                const bool active = i == selected;
                const auto font = active || ! plainUnselected ? makeUiFontSemiBold (fontHeight) : makeUiFont (fontHeight);
                SegmentLook::paint (*g, shape, r, active, state.accent, labels[i], font, fill);
                // Drawn after the segment's own fill, on its left edge, so that the fill does not
                // cover it. The first segment has no neighbour on that side.
                if (i > 0)
                    SegmentLook::paintDivider (*g, r.getX(), r, s);
            }
        }
        y += m.segment;
    };

    heading ("Right-Click Behavior");
    y += 7.0f * s;
    l.contextMenuRow = radioRow ("Context Menu", "Right-click shows menu. Right-click drag through to erase.", settings.getRightClickMode() == 0);
    y += 9.0f * s;
    l.quickDeleteRow = radioRow ("Quick Delete", "Right-click deletes. Hold 0.5s for context menu. Drag to erase.", settings.getRightClickMode() == 1);

    y += 12.0f * s;
    heading ("UI Scale");
    y += 7.0f * s;
    // Stays -1 when the stored percentage equals none of the presets, and then no button is lit.
    int scaleIndex = -1;
    for (size_t i = 0; i < l.uiScalePresets.size(); ++i)
        if (l.uiScalePresets[i] == settings.getUiScalePercent())
            scaleIndex = static_cast<int> (i);
    // The labels are written out by hand and have to follow the order of uiScalePresets, since
    // scaleIndex is a position in that list. At scale 1 with 356 px of content a button is min
    // (71.2, 56) = 56 px wide, 280 for the row.
    segmentedRow (l.uiScaleButtons, { "100%", "125%", "150%", "175%", "200%" }, std::floor (std::min (cw / 5.0f, 56.0f * s)), scaleIndex, false, 12.0f);
    y += 12.0f * s;

    // Trackpad speed: heading with its value, the slider, then "Slow" and "Fast" under it.
    const float speed = settings.trackpadScrollSpeed;
    // Drawn before the heading because heading moves y on. Both texts share one line, the value on
    // the right and the title on the left.
    text (juce::String (speed, 1) + "x", { cx, y, cw, m.heading }, makeUiFontSemiBold (11.0f), juce::Colours::white,
          juce::Justification::centredRight);
    heading ("Trackpad Scroll Speed");
    y += 7.0f * s;
    const float r = m.knob;
    // The area for presses is 2 units taller than the knob at the top and at the bottom, and spans
    // the full content width.
    l.trackpadSliderHit = { cx, y - 2.0f * s, cw, 2.0f * r + 4.0f * s };
    // The track is inset by the knob's radius on both sides, so the knob's centre can reach either
    // end while its disc stays inside the content. The minimum of 1 keeps the width above zero on
    // a very narrow card.
    l.trackpadTrack = { cx + r, y, std::max (cw - 2.0f * r, 1.0f), 2.0f * r };
    if (g != nullptr)
    {
        const auto track = l.trackpadTrack;
        const float centreY = y + r, t = std::max (4.0f * s, 4.0f);
        const juce::Rectangle<float> bar (track.getX(), centreY - t / 2.0f, track.getWidth(), t);
        g->setGradientFill (juce::ColourGradient (juce::Colour (0xff0e1220), 0.0f, bar.getY(), juce::Colour (0xff1a2030), 0.0f, bar.getBottom(), false));
        g->fillRoundedRectangle (bar, t / 2.0f);
        // Maps speeds 1 to 5 onto 0 to 1: a speed of 3 gives (3 - 1) / 4 = 0.5, the middle of the
        // track. Values outside that range are held at the ends.
        const float f = juce::jlimit (0.0f, 1.0f, (speed - 1.0f) / 4.0f);
        if (f > 0.0f)
        {
            g->setGradientFill (juce::ColourGradient (SegmentLook::scaled (state.accent, 1.0f / 1.2f), bar.getX(), 0.0f,
                                                      state.accent, bar.getX() + f * bar.getWidth(), 0.0f, false));
            g->fillRoundedRectangle (bar.withWidth (f * bar.getWidth()), t / 2.0f);
        }
        const juce::Point<float> knob (track.getX() + f * track.getWidth(), centreY);
        const auto disc = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (knob);
        juce::Path discPath;
        discPath.addEllipse (disc);
        juce::DropShadow (juce::Colour (0x60000000), juce::roundToInt (std::max (3.0f * s, 1.0f)),
                          { 0, juce::roundToInt (std::max (s, 1.0f)) }).drawForPath (*g, discPath);
        // Lightens the accent by shrinking each channel's distance from 255: a channel of 140 is
        // 115 away, 115 / 1.15 = 100, so it becomes 155. Dividing the distance instead of scaling
        // the channel means it cannot pass 255.
        const auto light = juce::Colour ((juce::uint8) (255 - (255 - state.accent.getRed()) / 1.15f),
                                         (juce::uint8) (255 - (255 - state.accent.getGreen()) / 1.15f),
                                         (juce::uint8) (255 - (255 - state.accent.getBlue()) / 1.15f), state.accent.getAlpha());
        g->setGradientFill (juce::ColourGradient (light, 0.0f, disc.getY(), SegmentLook::scaled (state.accent, 1.0f / 1.2f), 0.0f, disc.getBottom(), false));
        g->fillEllipse (disc);
        const float dot = std::max (2.0f * s, 2.0f);
        g->setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
        g->fillEllipse (juce::Rectangle<float> (2.0f * dot, 2.0f * dot).withCentre (knob));
    }
    // This step must match the knob's diameter used above and is taken while measuring as well.
    y += 2.0f * s + 2.0f * r;
    const float labelWidth = std::max (40.0f * s, 24.0f);
    text ("Slow", { cx, y, labelWidth, m.description }, makeUiFont (10.0f), juce::Colour (kSliderLabel));
    text ("Fast", { cx + cw - labelWidth, y, labelWidth, m.description }, makeUiFont (10.0f), juce::Colour (kSliderLabel),
          juce::Justification::centredRight);
    y += m.description + 12.0f * s;

    l.autoExpandRow = checkRow ("Auto-Expand Timeline", {}, "Automatically resize timeline when notes are placed or deleted.",
                             settings.getAutoExpandTimeline(), state.accent);
    y += 9.0f * s;
    l.hideGhostsRow = checkRow ("Hide Ghosts During Playback", {}, "Hide ghosted notes from view while transport is playing.",
                             settings.getHideGhostsDuringPlayback(), state.accent);
    y += 9.0f * s;
    l.viewBeforeBarOneRow = checkRow ("View Before Bar 1", {}, "Let the view scroll a little before the song starts, so bar 1 can sit mid-screen.",
                                   settings.viewBeforeBarOne, state.accent);
    y += 9.0f * s;
    {
        // What is shared is read beside the switch that shares it: the link sits on the row's title
        // line, right-aligned, and is tested before the row's toggle.
        const auto font = makeUiFont (11.0f);
        // The text width is rounded up with a little to spare, so the link is not cut short with
        // an ellipsis, and it is capped at the content width.
        const float linkWidth = std::min (cw, std::ceil (font.getStringWidthFloat (kPrivacyLinkText)) + 2.0f * s);
        // y is not moved here, so the link shares its line with the row that follows and lies over
        // the right end of usageRow. A press there is inside both rectangles.
        l.privacyLink = { cx + cw - linkWidth, y, linkWidth, m.title };
        text (kPrivacyLinkText, l.privacyLink, font, state.accent, juce::Justification::centredRight);
    }
    l.usageRow = checkRow ("Share Basic Usage Data", {}, "Optional: random app ID, version, OS, and DAW name.",
                            settings.getUsageTelemetryEnabled(), state.accent);
    // Cleared first because the layout walks the same object twice. With the row hidden the
    // rectangle stays empty and contains no point, and the rows below move up.
    l.fullscreenRow = {};
    if (state.fullscreenRow)
    {
        y += 9.0f * s;
        l.fullscreenRow = checkRow ("Fullscreen", "(F11)", "Borderless full-screen view. Press F11 or Esc to exit.",
                                 state.fullscreenOn, juce::Colour (kAmber));
    }
    y += 9.0f * s;
    l.gdiRow = checkRow ("Compatibility renderer (GDI)", {}, "Leave OFF. Only enable if you see stutter or visual glitches.",
                           settings.getUseSoftwareRenderer(), juce::Colour (kAmber));

    y += 12.0f * s;
    heading ("Assign Width");
    y += 7.0f * s;
    // Four segments share the full content width, 356 / 4 = 89 px each at scale 1. The stored
    // source number is used directly as the position, so the labels have to stay in this order.
    segmentedRow (l.assignWidthButtons, { "Off", "Pressure", "Slide", "Pan" }, cw / 4.0f, settings.getAssignWidthSource(), true, 11.0f);
    y += 12.0f * s;

    if (g != nullptr)
    {
        g->setColour (juce::Colour (0x18ffffff));
        g->fillRect (cx, y, cw, m.line);
    }
    y += m.line + 9.0f * s;
    // Leaves an empty strip the height of a description line between the rule and the version
    // text. It counts towards the content height.
    y += 2.0f * s + m.description;
    text (juce::String ("Glimmerode v") + kVersion, { cx, y, cw, m.version }, makeUiFont (9.0f), juce::Colour (0xff475569));
    y += m.version;
    // The height does not depend on startY, which is why layoutPreferencesPanel can measure from 0
    // and place the rows later.
    return y - startY;
}

// Reads the accent at the time of the call, so a changed theme shows up in the next walk.
RowState rowState (bool fullscreenRow, bool fullscreenOn)
{
    return { fullscreenRow, fullscreenOn, ThemeManager::instance().getAccentColour() };
}
} // namespace

RollSettingsPanels::PreferencesPanelLayout RollSettingsPanels::layoutPreferencesPanel() const
{
    PreferencesPanelLayout l;
    const Metrics m (static_cast<float> (roll.getWidth()));
    const float s = m.s;
    l.s = s;
    l.headerRow = m.headerRow;
    // The row appears when the roll has both callbacks, one to switch and one to ask.
    // paintPreferencesContent uses the same test, and the two have to agree or the drawn rows
    // would not match their hit rectangles.
    const bool fullscreenRow = roll.onToggleFullscreen != nullptr && roll.isFullscreenActive != nullptr;
    // The on state affects the tick alone and nothing is drawn here, so false will do and
    // isFullscreenActive is not called.
    const auto state = rowState (fullscreenRow, false);

    // The first walk is for the height, which decides the card, the viewport and the scroll range.
    // Its rectangles, counted from 0, are overwritten by the second walk below.
    l.contentHeight = walkRows (l, nullptr, m, state, 0.0f);
    // The card is as tall as its content needs but keeps 16 units clear above and below. At scale
    // 1 with a header row of 24, content of 700 wants 700 + 52 + 16 = 768; a roll 600 px high
    // allows 568, so the viewport is 500 and maxScroll 200.
    const float h = std::min (std::max (static_cast<float> (roll.getHeight()) - 32.0f * s, 160.0f * s),
                              l.contentHeight + m.headerBlock() + 16.0f * s);
    const float x = m.cardX, y = std::floor ((static_cast<float> (roll.getHeight()) - h) / 2.0f), w = m.cardWidth;
    l.cardBounds = { x, y, w, h };
    l.closeBox = { x + w - 22.0f * s - m.headerRow, y + 18.0f * s, m.headerRow, m.headerRow };
    l.viewportBounds = { x, y + m.headerBlock(), w, std::max (h - m.headerBlock() - 16.0f * s, 0.0f) };
    l.maxScroll = std::max (l.contentHeight - l.viewportBounds.getHeight(), 0.0f);

    // The stored offset may lie outside the range after a resize or a change of rows. This const
    // method limits a copy, and paintPreferencesPanel writes the limited value back.
    const float scroll = juce::jlimit (0.0f, l.maxScroll, prefsScroll);
    // Places the rows where they appear on screen. Rows scrolled out of view keep rectangles
    // outside viewportBounds, so a press has to be tested against the viewport as well.
    walkRows (l, nullptr, m, state, l.viewportBounds.getY() - scroll);

    if (l.maxScroll > 0.0f && l.viewportBounds.getHeight() > 0.0f)
    {
        const float b = std::max (3.0f * s, 3.0f), centreX = x + w - 11.0f * s;
        const juce::Rectangle<float> visible (centreX - b / 2.0f, l.viewportBounds.getY(), b, l.viewportBounds.getHeight());
        // The bar is 3 units wide, and 5 more on each side make it easier to grab. The painter
        // takes the same 5 off again, so the two numbers must change together.
        l.scrollTrack = visible.expanded (5.0f * s, 0.0f);
        const float viewport = l.viewportBounds.getHeight();
        // The thumb takes the share of the track that is in view: 500 * 500 / 700 = 357 px in the
        // example above, and at least 20 units for long content. The content height is above zero
        // here because maxScroll is.
        const float thumbHeight = std::max (viewport * viewport / l.contentHeight, 20.0f * s);
        // The thumb travels over what it leaves free of the track. With an offset of 50 out of 200
        // it sits 0.25 * (500 - 357) = 36 px below the top.
        const float thumbTop = l.viewportBounds.getY() + scroll / l.maxScroll * (viewport - thumbHeight);
        l.scrollThumb = { l.scrollTrack.getX(), thumbTop, l.scrollTrack.getWidth(), thumbHeight };
    }
    return l;
}

// Walks the rows with a layout of its own that is thrown away, so the hit rectangles are not
// touched. With measureOnly nothing is drawn and the returned content height is the whole result.
float RollSettingsPanels::paintPreferencesContent (juce::Graphics& g, float startY, bool measureOnly)
{
    PreferencesPanelLayout l;
    const Metrics m (static_cast<float> (roll.getWidth()));
    const bool fullscreenRow = roll.onToggleFullscreen != nullptr && roll.isFullscreenActive != nullptr;
    // The test on the left keeps isFullscreenActive from being called when it is not set.
    const auto state = rowState (fullscreenRow, fullscreenRow && roll.isFullscreenActive());
    return walkRows (l, measureOnly ? nullptr : &g, m, state, startY);
}

void PianoRollEditor::paintPreferencesPanel (juce::Graphics& g)
{
    const auto l = settingsPanels->layoutPreferencesPanel();
    const float s = l.s;
    // Every paint keeps the offset inside the range the content now has.
    settingsPanels->prefsScroll = juce::jlimit (0.0f, l.maxScroll, settingsPanels->prefsScroll);
    // Holds the largest scroll offset, 200 in the example above, and not the full height of the
    // rows.
    settingsPanels->prefsContentHeight = l.maxScroll;
    // A drag cannot go on once everything fits, since the bar it was holding is gone.
    if (l.maxScroll <= 0.0f)
        settingsPanels->scrollDragging = false;

    PanelLook::paintVeil (g, getLocalBounds().toFloat(), PanelLook::veilSettings);
    const float line = std::max (s, 1.0f);
    const auto card = l.cardBounds;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, card.getY(), juce::Colour (0xf2060a12), 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 5.0f * s);
    g.setColour (juce::Colour (PanelLook::controlBorder));
    g.drawRoundedRectangle (card.reduced (line / 2.0f), 5.0f * s, line);
    g.setColour (juce::Colour (0x12ffffff));
    // A thin highlight on the top edge, shortened by the corner radius at both ends so that it
    // does not stick out past the rounding.
    g.fillRect (card.getX() + 5.0f * s, card.getY(), std::max (0.0f, card.getWidth() - 10.0f * s), line);

    const float contentX = card.getX() + 22.0f * s;
    // Repeats the content width from Metrics and takes off the close box and a gap of 8 units: 356
    // - 24 - 8 = 324 at scale 1. The title is shortened before it can run under the cross.
    const float titleWidth = std::max (20.0f, std::max (card.getWidth() - 44.0f * s, 40.0f) - l.closeBox.getWidth() - 8.0f * s);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (18.0f));
    g.drawText ("User Preferences", juce::Rectangle<float> (contentX, card.getY() + 18.0f * s, titleWidth, l.headerRow),
                juce::Justification::centredLeft, true);
    const bool closeHovered = l.closeBox.contains (hoverHints->pointerOver (RollHoverHints::Lit::preferencesPanel));
    SegmentLook::paintCross (g, l.closeBox, closeHovered ? juce::Colours::white : juce::Colour (PanelLook::labelColour), 9.0f * s);

    const auto viewport = l.viewportBounds;
    {
        // The clip keeps rows that are partly scrolled out from painting over the header and the
        // lower margin. It ends with this block, before the bar and the fades are drawn.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (viewport.toNearestInt());
        // Starts where the second walk of layoutPreferencesPanel did, because prefsScroll was
        // limited above. That is what keeps the drawn rows on their hit rectangles.
        settingsPanels->paintPreferencesContent (g, viewport.getY() - settingsPanels->prefsScroll, false);
    }

    if (l.maxScroll > 0.0f && viewport.getHeight() > 0.0f)
    {
        const auto accent = ThemeManager::instance().getAccentColour();
        const float b = std::max (3.0f * s, 3.0f);
        const auto visible = l.scrollTrack.reduced (5.0f * s, 0.0f);
        g.setColour (juce::Colour (0x15ffffff));
        g.fillRoundedRectangle (visible, b / 2.0f);
        g.setColour (accent.withAlpha (settingsPanels->scrollDragging ? 0.85f : 0.55f));
        g.fillRoundedRectangle (l.scrollThumb.reduced (5.0f * s, 0.0f), b / 2.0f);

        // At most a quarter of the viewport, so the two fades cannot meet in a very low one.
        const float fade = std::min (viewport.getHeight() / 4.0f, 14.0f * s);
        // Inset by the width of the card's outline, which would otherwise be painted over at both
        // sides.
        const auto band = viewport.reduced (line, 0.0f);
        // Each fade shows that there is more content in its direction and goes away at that end.
        // The half pixel absorbs rounding in the offset.
        if (settingsPanels->prefsScroll < l.maxScroll - 0.5f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x00060a12), 0.0f, viewport.getBottom() - fade,
                                                     juce::Colour (0xe0060a12), 0.0f, viewport.getBottom(), false));
            g.fillRect (band.withTop (viewport.getBottom() - fade));
        }
        if (settingsPanels->prefsScroll > 0.5f)
        {
            // Runs upwards, from clear at the lower edge of the band to nearly solid at the
            // viewport's top. The solid end has the card's upper colour, as the fade below has its
            // lower one, so the rows seem to sink into the card.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x00060a12), 0.0f, viewport.getY() + fade,
                                                     juce::Colour (0xe00e1220), 0.0f, viewport.getY(), false));
            g.fillRect (band.withHeight (fade));
        }
    }
}
