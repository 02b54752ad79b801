// Side panels: the Link panel (this instance and every other open one, with its eye, note count,
// MIDI and SYNTH buttons and a mini roll of its notes), the fading refusal under it, and the
// preview that follows the mouse during a merge drag.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/LinkMiniRoll.h"
#include "pianoroll/panels/PanelLook.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/core/RollTickState.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Plain pixels, not multiplied by the UI scale. A row step of 60 holds a 56 high card and a gap of
// 4. With two rows the panel is 96 + 120 = 216 high and the last card ends at 80 + 60 + 56 = 196.
constexpr float kWidth = 300.0f, kAloneHeight = 136.0f, kListTop = 80.0f, kRowStep = 60.0f, kBaseHeight = 96.0f;

// The outline runs from the left corner over the top and back underneath, and the pupil is a
// separate circle around the box's centre, 12, 12. The path is meant to be stroked; filling it
// would lose the eye's shape.
juce::Path openEyeGlyph()
{
    juce::Path p;
    p.startNewSubPath (2.0f, 12.0f);
    p.cubicTo (5.0f, 6.7f, 8.3f, 4.0f, 12.0f, 4.0f);
    p.cubicTo (15.7f, 4.0f, 19.0f, 6.7f, 22.0f, 12.0f);
    p.cubicTo (19.0f, 17.3f, 15.7f, 20.0f, 12.0f, 20.0f);
    p.cubicTo (8.3f, 20.0f, 5.0f, 17.3f, 2.0f, 12.0f);
    p.closeSubPath();
    p.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
    return p;
}

juce::Path closedEyeGlyph()
{
    juce::Path p;
    p.startNewSubPath (2.0f, 8.0f);
    p.cubicTo (5.0f, 16.0f, 17.0f, 16.0f, 22.0f, 8.0f);
    // The lashes come in pairs mirrored about x = 12, the middle of the box: 20 and 4, 18.274 and
    // 5.726, 15 and 9. Each is its own sub-path, so no line joins it to the lid or to the next
    // lash.
    const float lashes[4][4] = { { 20.0f, 15.0f, 18.274f, 12.95f }, { 4.0f, 15.0f, 5.726f, 12.95f },
                                 { 15.0f, 18.0f, 14.278f, 14.75f }, { 9.0f, 18.0f, 9.722f, 14.75f } };
    for (const auto& l : lashes)
    {
        p.startNewSubPath (l[0], l[1]);
        p.lineTo (l[2], l[3]);
    }
    return p;
}

/** An eye drawn from the 24-unit glyph box at `scale`, its top-left at `origin`. */
void paintEye (juce::Graphics& g, bool open, juce::Point<float> origin, float scale, juce::Colour colour)
{
    auto glyph = open ? openEyeGlyph() : closedEyeGlyph();
    // Scaling comes before the move, so `origin` is in the caller's coordinates and isn't scaled
    // itself. The stroke is scaled too: at 7/12 the 24-unit box becomes 14 pixels and the line
    // about 1.2.
    glyph.applyTransform (juce::AffineTransform::scale (scale).translated (origin));
    g.setColour (colour);
    g.strokePath (glyph, juce::PathStrokeType (2.0f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
               juce::Rectangle<float> box, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, box, justification, true);
}
/** A symbol from the symbol face followed by text in `font`, as one line: the interface face has no
    symbols. */
void drawSymbolAndText (juce::Graphics& g, juce::juce_wchar symbol, const juce::String& text, const juce::Font& font,
                        juce::Colour colour, juce::Rectangle<float> box, juce::Justification justification)
{
    juce::AttributedString line;
    // The symbol font is asked for with the UI scale divided out of the text font's height. A text
    // font 18 high at a factor of 1.5 therefore passes 12 to makeSymbolFont.
    line.append (juce::String::charToString (symbol), makeSymbolFont (font.getHeight() / currentUiScaleFactor()), colour);
    line.append (text, font, colour);
    line.setJustification (justification);
    line.setWordWrap (juce::AttributedString::none);
    line.draw (g, box);
}

/** A row's mini roll, drawn once per change of the instance's notes: a long sketch of curved notes
    takes far longer to stroke than a frame lasts, and the panel repaints with every roll paint. */
struct CachedMiniRoll
{
    // The notes are recognised by the address of their vector and not by content. Holding a share
    // of them is what makes that sound: the vector can't be freed while its entry lives, so no new
    // vector can turn up at the same address and match an old picture.
    std::shared_ptr<const std::vector<NoteData>> notes;
    juce::uint32 colour = 0;
    int width = 0, height = 0;
    juce::Image image;
};

void paintCachedMiniRoll (juce::Graphics& g, const std::shared_ptr<const std::vector<NoteData>>& notes,
                          juce::Rectangle<float> box, juce::Colour colour)
{
    // Message thread only, like every paint. An entry whose notes only the cache still holds is
    // stale: the registry has replaced them.
    static std::vector<CachedMiniRoll> cache;
    // Runs before the lookup and on each call, which is how entries leave the cache. The caller
    // still holds a share of the notes it passes in, so the entry about to be looked up survives.
    cache.erase (std::remove_if (cache.begin(), cache.end(), [] (const CachedMiniRoll& c) { return c.notes.use_count() <= 1; }),
                 cache.end());

    // The picture is made in physical pixels to stay sharp on a dense display. A 68 by 28 box at a
    // scale of 1.5 becomes an image of 102 by 42. The scale is held at 1 or more, so the picture
    // isn't made coarser than the box.
    const float k = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int width = juce::roundToInt (std::ceil (box.getWidth() * k)), height = juce::roundToInt (std::ceil (box.getHeight() * k));
    if (width <= 0 || height <= 0)
        return;

    // All four parts have to match. The colour includes its alpha, so a row shown and then hidden
    // has two entries, and moving to a display with another scale makes a new one.
    auto found = std::find_if (cache.begin(), cache.end(), [&] (const CachedMiniRoll& c)
    { return c.notes == notes && c.colour == colour.getARGB() && c.width == width && c.height == height; });

    if (found == cache.end())
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            // The inner block ends the drawing context before the image is put into the cache, so
            // that drawing is finished by the time the picture is used.
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (k));
            paintLinkMiniRoll (ig, *notes, { 0.0f, 0.0f, box.getWidth(), box.getHeight() }, colour, 1.2f);
        }
        cache.push_back ({ notes, colour.getARGB(), width, height, image });
        // The iterator is fetched again because adding to the vector may move its storage, and
        // `found` was the old end.
        found = std::prev (cache.end());
    }

    g.setOpacity (1.0f);   // an image takes the opacity of the colour set last
    // The image is shrunk by the factor it was enlarged with, so it covers the box in the caller's
    // units with one image pixel to a physical pixel.
    g.drawImageTransformed (found->image, juce::AffineTransform::scale (1.0f / k).translated (box.getX(), box.getY()));
}
} // namespace

// Collects the instances and places their rectangles without changing any panel state. With no
// processor the layout comes back empty.
RollLinkPanel::LinkPanelLayout RollLinkPanel::layoutLinkPanel() const
{
    LinkPanelLayout l;
    if (roll.processor == nullptr)
        return l;

    for (const auto& info : InstanceLinkRegistry::instance().listInstances (roll.processor))
    {
        // This instance fills the header fields and the others become rows in the order the
        // registry lists them. The empty braces stand for the row's rectangles, which can be set
        // only after the row count has fixed the panel's height and position.
        if (info.isSelf)
        {
            l.selfName = info.name;
            l.selfColour = info.colour;
            l.selfNoteCount = info.noteCount;
        }
        else
            l.linkRows.push_back ({ info.instance, info.name, info.colour, info.noteCount, {}, {}, {}, {}, {}, {} });
    }

    const float height = l.linkRows.empty() ? kAloneHeight : kBaseHeight + kRowStep * static_cast<float> (l.linkRows.size());
    const float w = static_cast<float> (roll.getWidth()), h = static_cast<float> (roll.getHeight()), top = static_cast<float> (roll.viewModel.headerHeight);
    // The UI scale affects where the panel starts out and not its size. Before any drag, the gap
    // at its right is 16 + 52 * s: 68 pixels at scale 1 and 120 at scale 2.
    const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
    // The card sits at the right, under the header, moved by the user's drag; it never leaves the
    // roll's area below the header.
    const float x = juce::jlimit (0.0f, std::max (0.0f, w - kWidth), w - 316.0f - 52.0f * s + linkPanelPos.x);
    // The inner max keeps the upper limit from falling below the lower one in a roll too short for
    // the card, where the card then stays at the header's edge. With a roll height of 600, a
    // header of 50 and a card of 216, y can run from 50 to 384 and starts at 58.
    const float y = juce::jlimit (top, std::max (top, h - height), top + 8.0f + linkPanelPos.y);

    l.panel = { x, y, kWidth, height };
    l.close = { x + 262.0f, y + 12.0f, 24.0f, 22.0f };
    // The title bar spans the full width and so contains the close box. Code that tests a press
    // against both has to try the close box first.
    l.titleBar = { x, y, kWidth, 40.0f };
    l.linkNameBounds = { x + 10.0f, y + 44.0f, 280.0f, 32.0f };

    for (size_t i = 0; i < l.linkRows.size(); ++i)
    {
        auto& row = l.linkRows[i];
        const float t = y + kListTop + kRowStep * static_cast<float> (i);
        // The rectangles are in roll coordinates and lie inside the card, so a hit on the card
        // says nothing about which part was meant. The visibility strip ends 34 below the card's
        // top and the two buttons begin at 36, so those don't overlap.
        row.card = { x + 10.0f, t, 280.0f, 56.0f };
        row.visibility = { x + 12.0f, t, 194.0f, 34.0f };
        row.preview = { x + 208.0f, t + 6.0f, 68.0f, 28.0f };
        row.midiButton = { x + 56.0f, t + 36.0f, 52.0f, 18.0f };
        row.synthButton = { x + 114.0f, t + 36.0f, 58.0f, 18.0f };
        row.eyeHand = { x + 20.0f, t + 20.0f, 20.0f, 16.0f };
    }
    return l;
}

void PianoRollEditor::paintLinkPanel (juce::Graphics& g)
{
    // Cleared before the early return, so that a panel painted without a processor leaves no row
    // bounds from an earlier paint. The loop below fills the list again in row order.
    linkPanelState->linkPanelRowBounds.clear();
    if (processor == nullptr)
        return;

    const auto l = linkPanelState->layoutLinkPanel();
    // The painted bounds are kept so that other code can refer to what was last drawn without
    // laying the panel out again.
    linkPanelState->linkPanelBounds = l.panel;
    linkPanelState->linkPanelCloseBounds = l.close;

    const auto accent = ThemeManager::instance().getAccentColour();
    const float x = l.panel.getX(), y = l.panel.getY();
    // Turns panel-relative positions into roll coordinates. Calls that don't go through it have to
    // add x and y themselves.
    const auto at = [x, y] (float rx, float ry, float rw, float rh) { return juce::Rectangle<float> (x + rx, y + ry, rw, rh); };

    PanelLook::paintBody (g, l.panel, PanelLook::designBodyStyle (4.0f));
    drawText (g, "Glimmerode Link", makeUiFontSemiBold (15.0f), juce::Colours::white, at (16.0f, 12.0f, 230.0f, 22.0f),
              juce::Justification::centredLeft);
    PanelLook::paintCloseBox (g, l.close, false);

    // The refresh comes before the set is read, so the eyes below are drawn from the refreshed
    // visibility.
    linkPanelState->refreshLinkVisibility();
    const auto& hidden = linkPanelState->hiddenLinkInstances;

    // This instance's own row.
    auto* const linkTarget = processor->getNoteLinkTarget();
    // While linked to another instance, this row's outline is fainter and its target's card gets
    // the strong one instead. This row also gains an eye for its own notes, and the colour dot
    // moves from 20 to 38 to make room for it.
    const bool linked = linkTarget != nullptr;
    const auto selfColour = juce::Colour (l.selfColour);
    g.setColour (accent.withAlpha (0.08f));
    g.fillRoundedRectangle (l.linkNameBounds, 4.0f);
    g.setColour (accent.withAlpha (linked ? 0.2f : 0.7f));
    g.drawRoundedRectangle (l.linkNameBounds, 4.0f, linked ? 0.5f : 1.5f);

    float dotX = 20.0f;
    if (linked)
    {
        const bool originalShown = hidden.count (processor) == 0;
        paintEye (g, originalShown, at (16.0f, 48.0f, 0.0f, 0.0f).getPosition(), 7.0f / 12.0f,
                  originalShown ? selfColour : juce::Colour (PanelLook::disabledColour));
        dotX = 38.0f;
    }
    g.setColour (selfColour);
    g.fillEllipse (x + dotX, y + 56.0f, 8.0f, 8.0f);

    const auto nameFont = makeUiFontSemiBold (12.0f);
    const float nameX = dotX + 14.0f;
    drawText (g, l.selfName, nameFont, juce::Colours::white, at (nameX, 48.0f, 200.0f, 16.0f), juce::Justification::centredLeft);
    // The badge follows the name, so its place comes from the name's measured width. That takes
    // the same font the name was drawn with.
    const float badgeX = nameX + nameFont.getStringWidthFloat (l.selfName) + 6.0f;
    g.setColour (accent.withAlpha (0.25f));
    g.fillRoundedRectangle (at (badgeX, 50.0f, 30.0f, 14.0f), 3.0f);
    drawText (g, "YOU", makeUiFontSemiBold (8.0f), accent, at (badgeX, 50.0f, 30.0f, 14.0f), juce::Justification::centred);
    drawText (g, juce::String::charToString ((juce::juce_wchar) 0x270e), makeSymbolFont (11.0f), juce::Colour (PanelLook::labelColour),
              at (266.0f, 48.0f, 18.0f, 16.0f), juce::Justification::centred);

    // Returns before the note count, the rows and the refusal message, so none of these is painted
    // while this instance is alone.
    if (l.linkRows.empty())
    {
        drawText (g, "No other instances open.", makeUiFont (12.0f), juce::Colour (PanelLook::bodyTextColour),
                  at (16.0f, 84.0f, 268.0f, 40.0f), juce::Justification::centredLeft);
        return;
    }

    drawText (g, juce::String (l.selfNoteCount) + " notes", makeUiFont (9.0f), juce::Colour (PanelLook::bodyTextColour),
              at (220.0f, 48.0f, 44.0f, 16.0f), juce::Justification::centredRight);

    auto* const synthSource = processor->getSynthLinkTarget();
    // Fetched once before the loop, and each row then picks its own sets by source.
    const auto foreign = InstanceLinkRegistry::instance().collectForeignNoteSets (processor, {});

    for (const auto& row : l.linkRows)
    {
        linkPanelState->linkPanelRowBounds.push_back (row.card);
        // The card's top relative to the panel, because `at` adds the panel's y again. Passing the
        // card's own y would count it twice.
        const float t = row.card.getY() - y;
        const bool shown = hidden.count (row.instance) == 0;
        const bool isTarget = row.instance == linkTarget;
        const auto colour = juce::Colour (row.colour);

        g.setColour (juce::Colour (0x0affffff));
        g.fillRoundedRectangle (row.card, 4.0f);
        g.setColour (isTarget ? accent.withAlpha (0.7f) : juce::Colour (0x08ffffff));
        g.drawRoundedRectangle (row.card, 4.0f, isTarget ? 1.5f : 0.5f);

        paintEye (g, shown, at (16.0f, t + 8.0f, 0.0f, 0.0f).getPosition(), 2.0f / 3.0f,
                  shown ? colour : juce::Colour (PanelLook::disabledColour));
        g.setColour (shown ? colour : colour.withAlpha (0.3f));
        g.fillEllipse (x + 42.0f, y + t + 10.0f, 8.0f, 8.0f);
        drawText (g, row.name, nameFont, shown ? juce::Colours::white : juce::Colour (PanelLook::labelColour),
                  at (56.0f, t + 6.0f, 150.0f, 16.0f), juce::Justification::centredLeft);
        drawText (g, juce::String (row.noteCount) + " notes", makeUiFont (10.0f), juce::Colour (PanelLook::bodyTextColour),
                  at (56.0f, t + 22.0f, 80.0f, 12.0f), juce::Justification::centredLeft);

        // An active button takes the row instance's colour and not the accent, through the
        // captured `colour`. MIDI and SYNTH are tested against separate targets, so a row can have
        // either, both or neither lit.
        const auto paintButton = [&] (juce::Rectangle<float> box, juce::juce_wchar symbol, const char* label, bool active)
        {
            g.setColour (active ? colour.withAlpha (0.25f) : juce::Colour (0x15ffffff));
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (active ? colour.withAlpha (0.5f) : juce::Colour (0x18ffffff));
            g.drawRoundedRectangle (box, 3.0f, 1.0f);
            drawSymbolAndText (g, symbol, label, makeUiFontSemiBold (9.0f),
                               active ? juce::Colours::white : juce::Colour (0xffb0bec5), box, juce::Justification::centred);
        };
        paintButton (row.midiButton, 0x266a, " MIDI", isTarget);
        paintButton (row.synthButton, 0x266b, " SYNTH", row.instance == synthSource);

        const auto previewBox = at (210.0f, t + 6.0f, 68.0f, 28.0f);
        g.setColour (juce::Colour (0xff0a0a0e));
        g.fillRoundedRectangle (previewBox, 3.0f);
        g.setColour (juce::Colour (0x10ffffff));
        g.drawRoundedRectangle (previewBox, 3.0f, 1.0f);

        // A hidden instance still shows its notes here, just fainter: alpha 0.25 instead of 0.7.
        // An instance with no matching set leaves the dark box empty.
        for (const auto& set : foreign)
            if (set.source == row.instance)
                paintCachedMiniRoll (g, set.notes, previewBox, colour.withAlpha (shown ? 0.7f : 0.25f));
    }

    // Painted after the rows and 4 pixels under the card, outside the panel's own bounds.
    if (tickState->linkMessageAlpha > 0.0f && tickState->linkMessage.isNotEmpty())
    {
        // An alpha above 1 counts as 1 for the fill and the text, so both stay at full strength
        // until it drops below 1. At 1.5 the fill's alpha is 224, and at 0.5 it is 112.
        const float a = std::min (tickState->linkMessageAlpha, 1.0f);
        const auto box = at (12.0f, l.panel.getHeight() + 4.0f, 276.0f, 26.0f);
        g.setColour (juce::Colour (0xff181818).withAlpha (static_cast<juce::uint8> (std::min (255.0f, 224.0f * a))));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colour (0xffef4444).withAlpha (0.5f * tickState->linkMessageAlpha));
        g.drawRoundedRectangle (box, 4.0f, 0.5f);
        drawSymbolAndText (g, 0x26a0, " " + tickState->linkMessage, makeUiFontSemiBold (10.0f),
                  juce::Colour (0xfffca5a5).withAlpha (a), at (20.0f, l.panel.getHeight() + 4.0f, 260.0f, 26.0f),
                  juce::Justification::centredLeft);
    }
}

void PianoRollEditor::paintLinkMergePreview (juce::Graphics& g)
{
    const float mx = linkPanelState->linkMergePreviewPos.x, my = linkPanelState->linkMergePreviewPos.y;
    const auto colour = juce::Colour (InstanceLinkRegistry::instance().getColour (linkPanelState->linkMergeSourceId));
    // The box sits 12 pixels right of the pointer and is centred on it vertically, from 30 above
    // to 30 below. The mini roll fills 26 above to 12 below and the caption 16 to 28 below, so
    // both fit inside.
    const juce::Rectangle<float> box (mx + 12.0f, my - 30.0f, 100.0f, 60.0f);

    g.setColour (juce::Colour (0xdd0f172a));
    g.fillRoundedRectangle (box, 6.0f);
    // The cast picks the withAlpha that takes 0 to 255. The other one takes a float from 0 to 1,
    // and a plain int would be ambiguous between them.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x99)));
    g.drawRoundedRectangle (box, 6.0f, 1.5f);
    // Strokes the notes directly on each paint, without the image cache the rows use. The cache
    // needs a shared vector to recognise, and the merge notes are passed as they are.
    paintLinkMiniRoll (g, linkPanelState->linkMergeNotes, { mx + 16.0f, my - 26.0f, 92.0f, 38.0f },
                       colour.withAlpha (static_cast<juce::uint8> (0xbf)), 1.5f);
    drawText (g, "+ MERGE " + juce::String (static_cast<int> (linkPanelState->linkMergeNotes.size())) + " notes", makeUiFontSemiBold (9.0f),
              juce::Colours::white.withAlpha (static_cast<juce::uint8> (230)), { mx + 12.0f, my + 16.0f, 100.0f, 12.0f },
              juce::Justification::centred);
}
