// What's New panel: the two lists inside its viewports, the news cards and the folding release
// notes, with the text-layout helpers they share.
#include "editor/WhatsNewDialog.h"

#include "platform/UrlOpener.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
    constexpr juce::uint32 kWhite = 0xFFFFFFFFu;

    // Read from the theme on each call and never cached here, so the next repaint after a theme
    // change picks up the new accent.
    juce::Colour accentColour()
    {
        return ThemeManager::instance().getAccentColour();
    }

    // Scales red, green and blue but leaves alpha alone, so a factor below 1 darkens a colour
    // without making it more transparent.
    juce::Colour scaledRgb (juce::Colour c, float factor)
    {
        return juce::Colour::fromFloatRGBA (c.getFloatRed() * factor, c.getFloatGreen() * factor, c.getFloatBlue() * factor,
                                            c.getFloatAlpha());
    }

    // Draws one unwrapped line. The area is rounded to whole pixels, and the final true lets text
    // that is too long end in an ellipsis instead of being cut off.
    void drawLine (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                   juce::Rectangle<float> area, juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, area.toNearestInt(), justification, true);
    }

    // Left and top edges count as inside, right and bottom do not, so two touching rectangles
    // never both claim a point. An empty rectangle matches nothing, which is how cards without a
    // button stay unclickable.
    bool inside (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return ! r.isEmpty() && p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
    }

    void setHandCursor (juce::Component& c, bool hand)
    {
        c.setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

juce::TextLayout makeWrappedTextLayout (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    juce::AttributedString attributed;
    attributed.setLineSpacing (2.0f);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, font, colour);
    juce::TextLayout layout;
    // The floor of 20 keeps a very narrow or negative width, as can arise while the panel has no
    // size yet, from reaching the layout.
    layout.createLayout (attributed, juce::jmax (width, 20.0f));
    return layout;
}

juce::TextLayout layoutReleaseNoteBullet (const juce::String& text, float width)
{
    juce::AttributedString attributed;
    attributed.setLineSpacing (3.5f);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);

    const auto rest = juce::Colour (0xFF97A6BBu);
    const auto split = text.indexOf (": ");
    // The lead must be 2 to 46 characters long. "Mixer: Faster redraw" splits at 5, giving a
    // semi-bold "Mixer", then two spaces and "Faster redraw"; the colon is dropped. With no ": "
    // the index is -1, so the whole bullet takes the plain style, as it does when the colon comes
    // late in a long sentence.
    if (split >= 2 && split <= 46)
    {
        attributed.append (text.substring (0, split), makeUiFontSemiBold (13.0f), juce::Colour (0xFFE7EDF6u));
        attributed.append ("  " + text.substring (split + 2).trim(), makeUiFont (12.5f), rest);
    }
    else
    {
        attributed.append (text, makeUiFont (12.5f), rest);
    }

    juce::TextLayout layout;
    layout.createLayout (attributed, juce::jmax (width, 20.0f));
    return layout;
}

void drawDisclosureTriangle (juce::Graphics& g, float x, float y, bool unfolded, juce::Colour colour)
{
    juce::Path triangle;
    if (unfolded)
        triangle.addTriangle (x - 4.0f, y - 2.0f, x + 4.0f, y - 2.0f, x, y + 3.5f);
    else
        triangle.addTriangle (x - 2.0f, y - 4.0f, x - 2.0f, y + 4.0f, x + 3.5f, y);
    g.setColour (colour);
    g.fillPath (triangle);
}

//==================================================================================================
WhatsNewDialog::NewsContent::NewsContent() : items (NewsStore::instance().getNews()) {}

// Measures each card and records its span and button rectangle, one entry per item in item order,
// then sizes the component to fit. paint() draws from these arrays and buttonAt() searches them,
// so this must run again whenever the width or the items change.
void WhatsNewDialog::NewsContent::layoutCards (int width)
{
    cardSpans.clear();
    buttonBounds.clear();
    const auto w = (float) width;
    if (items.empty())
    {
        // Leaves room for the two message lines that paint() draws at 34 and 56 when there is no
        // news.
        setSize (width, 140);
        return;
    }

    // Text width: the card is 4 narrower than the component, with 14 of padding on each side.
    // paint() derives the same value, and the two must agree or the text will wrap differently
    // from what was measured here.
    const auto t = w - 4.0f - 28.0f;
    float y = 2.0f;
    for (const auto& item : items)
    {
        // The 35 is 14 of top padding plus the 21 of the date line, and the 6 separates title from
        // body. Fonts must match those in paint(). A title of 18, a body of 30 and a button give
        // 18 + 6 + 35 + 30 + 40 + 14 = 143.
        auto height = makeWrappedTextLayout (item.title, makeUiFontSemiBold (14.5f), juce::Colour (kWhite), t).getHeight() + 6.0f + 35.0f;
        if (item.body.isNotEmpty())
            height += makeWrappedTextLayout (item.body, makeUiFont (12.5f), juce::Colour (0xFFB6C2D4u), t).getHeight();
        // A 28 high button with a gap of 12 above it.
        if (item.ctaLabel.isNotEmpty())
            height += 40.0f;
        height += 14.0f;

        cardSpans.push_back ({ y, height });
        // An item without a label still gets an empty rectangle, so that a button index is also an
        // item index. In a card 143 high the button starts 101 below the top, 12 under a body that
        // ends at 89.
        buttonBounds.push_back (item.ctaLabel.isNotEmpty() ? juce::Rectangle<float> (16.0f, y + height - 14.0f - 28.0f, juce::jmin (t, 190.0f), 28.0f)
                                                           : juce::Rectangle<float>());
        y += height + 10.0f;
    }
    setSize (width, juce::jmax (10, (int) (y + 2.0f)));
}

int WhatsNewDialog::NewsContent::buttonAt (juce::Point<float> point) const
{
    for (size_t i = 0; i < buttonBounds.size(); ++i)
        if (inside (buttonBounds[i], point))
            return (int) i;
    return -1;
}

void WhatsNewDialog::NewsContent::mouseMove (const juce::MouseEvent& event)
{
    const auto hovered = buttonAt (event.position);
    // Repaints only when the pointer crosses into or out of a button, not on every movement.
    if (hovered == hoveredButton)
        return;
    hoveredButton = hovered;
    setHandCursor (*this, hovered >= 0);
    repaint();
}

void WhatsNewDialog::NewsContent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredButton < 0)
        return;
    hoveredButton = -1;
    repaint();
}

void WhatsNewDialog::NewsContent::mouseDown (const juce::MouseEvent& event)
{
    const auto index = buttonAt (event.position);
    if (index < 0 || index >= (int) items.size())
        return;
    const auto& url = items[(size_t) index].ctaUrl;
    // A link that fails the check is ignored, so clicking its button does nothing.
    if (isAllowedNewsLink (url))
        openUrlInBrowser (url);
}

void WhatsNewDialog::NewsContent::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    if (items.empty())
    {
        drawLine (g, "No news right now.", makeUiFont (13.0f), juce::Colour (0xFF5B6B82u), { 0.0f, 34.0f, W, 20.0f }, juce::Justification::centred);
        drawLine (g, "Anything worth knowing will show up here.", makeUiFont (11.5f), juce::Colour (0xFF44536Bu), { 0.0f, 56.0f, W, 18.0f },
                  juce::Justification::centred);
        return;
    }

    const auto accent = accentColour();
    const auto seen = UserSettings::instance().seenNewsIds;
    const auto c = W - 4.0f;
    const auto t = c - 28.0f;

    // Before the first layoutCards() call cardSpans is empty, and checking both sizes means
    // nothing is drawn rather than reading past its end.
    for (size_t i = 0; i < items.size() && i < cardSpans.size(); ++i)
    {
        const auto& item = items[i];
        const auto top = cardSpans[i].top;
        const auto height = cardSpans[i].height;
        const bool isNew = ! seen.contains (item.id);

        g.setColour (juce::Colour (0x59000000u));
        g.fillRoundedRectangle (2.0f, top, c, height, 5.0f);
        // The cast selects the withAlpha overload that takes 0 to 255; the float overload expects
        // 0 to 1.
        g.setColour (isNew ? accent.withAlpha ((juce::uint8) 0x73) : juce::Colour (0x24FFFFFFu));
        // A stroke is centred on its path, so the half-pixel inset keeps the 1 pixel border within
        // the filled card. The jmax calls stop a tiny component from producing a negative size.
        g.drawRoundedRectangle (2.5f, top + 0.5f, juce::jmax (0.0f, c - 1.0f), juce::jmax (0.0f, height - 1.0f), 5.0f, 1.0f);

        float dateX = 16.0f;
        if (isNew)
        {
            g.setColour (accent);
            g.fillRoundedRectangle (2.0f, top + 8.0f, 2.5f, height - 16.0f, 1.25f);
            g.fillRoundedRectangle (16.0f, top + 14.0f, 38.0f, 15.0f, 2.5f);
            drawLine (g, "NEW", makeUiFontSemiBold (9.5f), juce::Colour (0xFF07101Cu), { 16.0f, top + 14.0f, 38.0f, 15.0f },
                      juce::Justification::centred);
            // Moves the date past the badge: 16 + 38 wide + 8 of gap. The width passed below
            // shrinks by the same 46, so the date's right limit stays put.
            dateX = 62.0f;
        }

        const auto y = top + 14.0f;
        if (item.dateLabel.isNotEmpty())
            drawLine (g, item.dateLabel, makeUiFont (11.0f), juce::Colour (0xFF6B7C94u), { dateX, y, t - (dateX - 16.0f), 15.0f },
                      juce::Justification::centredLeft);

        const auto title = makeWrappedTextLayout (item.title, makeUiFontSemiBold (14.5f), juce::Colour (kWhite), t);
        title.draw (g, { 16.0f, y + 21.0f, t, title.getHeight() });
        if (item.body.isNotEmpty())
        {
            const auto body = makeWrappedTextLayout (item.body, makeUiFont (12.5f), juce::Colour (0xFFB6C2D4u), t);
            body.draw (g, { 16.0f, y + 21.0f + title.getHeight() + 6.0f, t, body.getHeight() });
        }

        if (item.ctaLabel.isEmpty() || i >= buttonBounds.size())
            continue;

        const auto b = buttonBounds[i];
        const auto bottomColour = scaledRgb (accent, 2.0f / 3.0f);
        // The hovered button starts from the full accent, the others from about 87% of it; both
        // fade to two thirds at the bottom.
        const auto topColour = (int) i == hoveredButton ? accent : scaledRgb (accent, 1.0f / 1.15f);
        g.setGradientFill (juce::ColourGradient (topColour, 0.0f, b.getY(), bottomColour, 0.0f, b.getBottom(), false));
        g.fillRoundedRectangle (b, 4.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2E));
        g.fillRect (b.getX() + 5.0f, b.getY(), b.getWidth() - 10.0f, 1.0f);
        drawLine (g, item.ctaLabel, makeUiFontSemiBold (12.0f), juce::Colour (kWhite), b, juce::Justification::centred);

        if (item.ctaDestLabel.isNotEmpty())
            drawLine (g, "opens " + item.ctaDestLabel, makeUiFont (10.5f), juce::Colour (0xFF5B6B82u),
                      { b.getRight() + 10.0f, b.getY(), 150.0f, b.getHeight() }, juce::Justification::centredLeft);
    }
}

//==================================================================================================
WhatsNewDialog::NotesContent::NotesContent (const juce::String& version)
    : bulletIndent (18.0f * currentUiScaleFactor()),
      versionRowHeight (30.0f * currentUiScaleFactor()),
      unfoldedGap (22.0f * currentUiScaleFactor()),
      bulletGap (13.0f * currentUiScaleFactor()),
      buildVersion (version),
      versions (NewsStore::instance().getReleaseNotes (version))
{
    // Fold flags run parallel to versions and their sections. The running version starts unfolded,
    // and each version has its first section open, ready for when the version itself is unfolded.
    for (const auto& v : versions)
    {
        versionUnfolded.push_back (v.version == buildVersion ? 1 : 0);
        std::vector<juce::uint8> sections (v.sections.size(), 0);
        if (! sections.empty())
            sections[0] = 1;
        sectionUnfolded.push_back (std::move (sections));
    }
    // A lone version opens even if it is not the running one, so the list does not start as a
    // single folded line.
    if (versions.size() == 1)
        versionUnfolded[0] = 1;
}

// Builds the clickable rows: one header per version, plus one per non-empty heading in unfolded
// versions. paint() repeats this walk instead of reading rows, so each vertical step and the row
// order must be the same in both. Otherwise clicks and hover would land on the wrong line.
void WhatsNewDialog::NotesContent::layoutRows (int width)
{
    // Kept so that mouseDown() can lay the rows out again after a fold without being told the
    // width.
    layoutWidth = width;
    rows.clear();
    const auto w = (float) width;
    float y = 4.0f;

    for (size_t i = 0; i < versions.size(); ++i)
    {
        rows.push_back ({ 2.0f, y, w - 6.0f, versionRowHeight - 6.0f, (int) i, -1 });
        y += versionRowHeight;
        // At a scale of 1, a folded first version has its row at 4 to 28 and the next header
        // starts at 4 + 30 + 12 = 46.
        if (versionUnfolded[i] == 0)
        {
            y += 12.0f;
            continue;
        }

        const auto& sections = versions[i].sections;
        for (size_t j = 0; j < sections.size(); ++j)
        {
            // A section without a heading gets no row, so it cannot be folded: its flag is not
            // consulted and its bullets always show with the version.
            if (sections[j].heading.isNotEmpty())
            {
                rows.push_back ({ 2.0f, y, w - 6.0f, 18.0f, (int) i, (int) j });
                y += 24.0f;
                if (sectionUnfolded[i][j] == 0)
                    continue;
            }
            // Wraps to the same width as paint(), where e is the component width less 4.
            for (const auto& bullet : sections[j].bullets)
                y += layoutReleaseNoteBullet (bullet, w - 4.0f - bulletIndent).getHeight() + bulletGap;
            y += 10.0f;
        }
        y += unfoldedGap;
    }
    setSize (width, juce::jmax (10, (int) (y + 8.0f)));
}

int WhatsNewDialog::NotesContent::rowAt (juce::Point<float> point) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (inside ({ rows[i].x, rows[i].y, rows[i].width, rows[i].height }, point))
            return (int) i;
    return -1;
}

void WhatsNewDialog::NotesContent::mouseMove (const juce::MouseEvent& event)
{
    const auto hovered = rowAt (event.position);
    if (hovered == hoveredRow)
        return;
    hoveredRow = hovered;
    setHandCursor (*this, hovered >= 0);
    repaint();
}

void WhatsNewDialog::NotesContent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow < 0)
        return;
    hoveredRow = -1;
    repaint();
}

void WhatsNewDialog::NotesContent::mouseDown (const juce::MouseEvent& event)
{
    const auto index = rowAt (event.position);
    if (index < 0)
        return;
    // This refers into rows, which layoutRows() clears, so it must not be used after that call.
    // The flag lives in a separate vector and is changed first.
    const auto& row = rows[(size_t) index];
    auto& flag = row.section < 0 ? versionUnfolded[(size_t) row.version]
                                 : sectionUnfolded[(size_t) row.version][(size_t) row.section];
    flag = flag != 0 ? 0 : 1;
    // Folding renumbers the rows below, so the old index could highlight a different row. The next
    // mouse move finds the right one.
    hoveredRow = -1;
    layoutRows (layoutWidth);
    repaint();
}

void WhatsNewDialog::NotesContent::paint (juce::Graphics& g)
{
    if (versions.empty())
        return;

    const auto accent = accentColour();
    const auto e = (float) getWidth() - 4.0f;
    const auto s = currentUiScaleFactor();
    int rowNumber = 0;
    float y = 4.0f;

    for (size_t i = 0; i < versions.size(); ++i)
    {
        const auto& version = versions[i];
        const bool unfolded = versionUnfolded[i] != 0;
        const bool current = version.version == buildVersion;
        // Counts rows in the order layoutRows() added them. The increment must happen for each
        // header, hovered or not, to keep later rows in step.
        const bool hovered = rowNumber++ == hoveredRow;

        if (i > 0)
        {
            g.setColour (juce::Colour (0x14FFFFFFu));
            g.fillRect (2.0f, y - 8.0f, e, 1.0f);
        }

        const auto triangleColour = hovered ? juce::Colour (kWhite)
                                  : current ? juce::Colours::white.withAlpha (0.8f)
                                            : juce::Colour (0xFF7385A0u).withAlpha (0.8f);
        drawDisclosureTriangle (g, 8.0f, y + 10.0f, unfolded, triangleColour);
        drawLine (g, "Version " + version.version, makeUiFontSemiBold (current ? 15.0f : 13.5f),
                  current || hovered ? juce::Colour (kWhite) : juce::Colour (0xFF8A99ADu), { 20.0f, y, (float) (int) (e - 220.0f), 20.0f },
                  juce::Justification::centredLeft);

        juce::String right = version.releasedOn;
        // A folded version shows its total instead of its contents: sections of 3 and 4 bullets
        // read "7 changes", followed by the release date if there is one.
        if (! unfolded)
        {
            int count = 0;
            for (const auto& section : version.sections)
                count += section.bullets.size();
            right = juce::String (count) + " changes";
            if (version.releasedOn.isNotEmpty())
                right << "   " << version.releasedOn;
        }
        if (right.isNotEmpty())
            drawLine (g, right, makeUiFont (12.5f), juce::Colour (0xFF7385A0u), { e - 212.0f, y, 210.0f, 20.0f }, juce::Justification::centredRight);

        y += versionRowHeight;
        if (! unfolded)
        {
            y += 12.0f;
            continue;
        }

        for (size_t j = 0; j < version.sections.size(); ++j)
        {
            const auto& section = version.sections[j];
            if (section.heading.isNotEmpty())
            {
                const bool sectionOpen = sectionUnfolded[i][j] != 0;
                const bool headingHovered = rowNumber++ == hoveredRow;
                drawDisclosureTriangle (g, 8.0f, y + 8.0f, sectionOpen, accent.withAlpha (headingHovered ? 1.0f : 0.75f));
                auto heading = section.heading.toUpperCase();
                // A folded heading adds a middle dot and its bullet count. The dot is given as
                // UTF-8 bytes, so it needs CharPointer_UTF8 to be read as one character.
                if (! sectionOpen)
                    heading << juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")) << section.bullets.size();
                // Only the typeface is taken from the helper, so the height has to be set here
                // with the scale applied: a scale of 1.5 gives 15.75.
                auto font = juce::Font (makeUiFontSemiBold (10.5f).getTypefacePtr()).withHeight (10.5f * s);
                font.setExtraKerningFactor (0.01f);
                drawLine (g, heading, font,
                          headingHovered || current ? accent : accent.withAlpha (0.62f), { 20.0f, y, (float) (int) (e - 20.0f), 16.0f },
                          juce::Justification::centredLeft);
                y += 24.0f;
                // Skips the bullets and also the trailing 10, exactly as layoutRows() does for a
                // folded section.
                if (! sectionOpen)
                    continue;
            }

            for (const auto& bullet : section.bullets)
            {
                const auto layout = layoutReleaseNoteBullet (bullet, e - bulletIndent);
                // 140 of 255, about 55% opacity.
                g.setColour (accent.withAlpha ((juce::uint8) 140));
                g.fillEllipse (6.0f, y + 6.5f, 3.5f, 3.5f);
                layout.draw (g, { bulletIndent, y, e - bulletIndent, layout.getHeight() });
                // Advances by the freshly measured height, so a bullet that wraps pushes the
                // following ones down by the amount layoutRows() allowed for.
                y += layout.getHeight() + bulletGap;
            }
            y += 10.0f;
        }
        y += unfoldedGap;
    }
}
