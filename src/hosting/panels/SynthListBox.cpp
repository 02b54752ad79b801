/*
 * Draws a column of plug-in rows and turns mouse positions back into rows. Painting and hit
 * testing share one fractional row spacing, which follows the current UI scale, so a row is found
 * where it was drawn. Each paint also stores where the round badges lie, and a mouse release reads
 * those places to choose between the two callbacks. The hovered row is kept between mouse events
 * and brightens that row at the next paint. The owner fills in the rows and gives the list the
 * height it asks for.
 */
#include "hosting/panels/SynthListBox.h"

#include "theme/UiFonts.h"

#include <cmath>

namespace
{
const juce::Colour kHoverFill (0xff18283d);
const juce::Colour kNameColour (0xffe2e8f0);
const juce::Colour kAuFill (0x336366f1);
const juce::Colour kAuText (0xff818cf8);
const juce::Colour kWorkInProgress (0xfff59e0b);

const juce::Colour kNoteNone (0xff64748b);
const juce::Colour kNoteEffect (0xff38bdf8);
const juce::Colour kNoteWarning (0xffef4444);
const juce::Colour kNoteReady (0xff22c55e);
const juce::Colour kNoteSetup (0xfff59e0b);

constexpr float kNameX = 14.0f;
constexpr float kBadgeDiameter = 18.0f;
constexpr float kBadgeHitMargin = 4.0f;
constexpr const char* kBuiltInMark = "Glimmerode";
} // namespace

SynthListBox::SynthListBox() = default;

float SynthListBox::rowPitch() const
{
    return currentUiScaleFactor() * rowHeight + kRowGap;
}

float SynthListBox::rowTop (int row) const
{
    // At scale 1 with 28-pixel rows the pitch is 30, so the rows start at 2, 32, 62 and so on.
    return kRowGap + (float) row * rowPitch();
}

int SynthListBox::rowAtY (float y) const
{
    // With a pitch of 30, y = 61 lies in the gap under row 1: 59 / 30 is cut to 1. The cast cuts
    // towards zero, so the 2 pixels above the first row also give row 0.
    const int row = (int) ((y - kRowGap) / rowPitch());
    return row < 0 || row >= rows.size() ? -1 : row;
}

int SynthListBox::preferredHeight() const
{
    // Rows lie a fractional pitch apart: whole-pixel rows would leave the last rows outside.
    const int rowsHeight = (int) std::ceil ((double) rowPitch() * rows.size());
    // Three rows at a pitch of 32.8 need 98.4, rounded up to 99, plus 4 makes 103. An empty list
    // gets the minimum of 20.
    return juce::jmax (kMinListHeight, rowsHeight + kListPadding);
}

juce::String SynthListBox::guideTextFor (const ScannedPlugin& row)
{
    if (row.setupNote.isNotEmpty())
        return row.setupNote;

    return row.name + " may or may not be MPE compatible.\nPlease refer to " + row.name + "'s documentation for MPE setup instructions.";
}

bool SynthListBox::noteMentionsAny (const juce::String& note, std::initializer_list<const char*> phrases)
{
    for (const auto* phrase : phrases)
        if (note.contains (phrase))
            return true;

    return false;
}

// The tests run in order and the first match wins. "Ready to play, basic MIDI only" holds phrases
// of two groups and gets the warning colour, because that group is tested before readiness. The
// phrases must be lower-case, as the note is lower-cased first. A note that matches no phrase gets
// the setup colour.
juce::Colour SynthListBox::noteColour (const juce::String& setupNote)
{
    const auto note = setupNote.toLowerCase();

    if (note.isEmpty())
        return kNoteNone;
    if (note.contains ("effect plugin"))
        return kNoteEffect;
    if (noteMentionsAny (note, { "no mpe", "not supported", "basic midi only", "crash" }))
        return kNoteWarning;
    if (noteMentionsAny (note, { "ready", "out of the box", "mpe presets" }))
        return kNoteReady;
    return kNoteSetup;
}

void SynthListBox::paint (juce::Graphics& g)
{
    // Drops the places of rows that have gone since the last paint, which a click could otherwise
    // still hit.
    badgeRects.clear();

    const float s = currentUiScaleFactor();
    const float H = s * rowHeight;
    const float width = (float) getWidth();
    const auto clip = g.getClipBounds().toFloat();
    const auto nameFont = makeUiFontSemiBold (nameFontHeight);
    const auto badgeFont = makeUiFontSemiBold (12.0f);

    for (int i = 0; i < rows.size(); ++i)
    {
        const float y = rowTop (i);
        const auto& row = rows.getReference (i);
        const bool hovered = i == hoverRow;

        // A long name gives way to its badges, so that they stay inside the row.
        const float d = kBadgeDiameter * s;
        // At scale 1 and width 300, a row with an AU badge reserves 58 pixels, which leaves the
        // name 224. The name then ends at 238 at the latest, the AU badge spans 242 to 268 and the
        // round badge 274 to 292.
        const float badgesWidth = (row.isAU != 0 ? 4.0f + 26.0f * s : 0.0f) + 6.0f + d + 4.0f;
        const float nameSpace = juce::jmax (0.0f, width - 18.0f - badgesWidth);
        const float nameEnd = kNameX + juce::jmin (nameFont.getStringWidthFloat (row.name), nameSpace);
        const juce::Rectangle<float> au (nameEnd + 4.0f, y + (H - 14.0f * s) / 2.0f, 26.0f * s, 14.0f * s);
        const float anchor = row.isAU != 0 ? au.getRight() : nameEnd;
        const juce::Rectangle<float> badge (anchor + 6.0f, y + (H - d) / 2.0f, d, d);

        // Every row's badge is placed, also outside a partial repaint: a click on a badge that was
        // not redrawn must still open the guide rather than load the plug-in.
        badgeRects[i] = badge;

        if (y > clip.getBottom() || y + H < clip.getY())
            continue;

        if (hovered)
        {
            g.setColour (kHoverFill);
            g.fillRoundedRectangle (2.0f, y, width - 4.0f, H, 4.0f);
        }

        g.setColour (colour.withAlpha (hovered ? 0.9f : 0.4f));
        g.fillRoundedRectangle (4.0f, y + 4.0f, 3.0f, H - 8.0f, 1.5f);

        g.setColour (kNameColour);
        g.setFont (nameFont);
        g.drawText (row.name, juce::Rectangle<float> (kNameX, y, nameSpace, H).toNearestInt(), juce::Justification::centredLeft, true);

        if (row.isAU != 0)
        {
            g.setColour (kAuFill);
            g.fillRoundedRectangle (au, 3.0f);
            g.setColour (kAuText);
            g.setFont (makeUiFontSemiBold (8.0f));
            g.drawText ("AU", au, juce::Justification::centred, false);
        }

        const auto noteColourOfRow = noteColour (row.setupNote);
        g.setColour (noteColourOfRow.withAlpha (hovered ? 0.7f : 0.25f));
        g.fillEllipse (badge);
        g.setColour (noteColourOfRow.withAlpha (hovered ? 1.0f : 0.6f));
        g.drawEllipse (badge, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (hovered ? 1.0f : 0.7f));
        g.setFont (badgeFont);
        g.drawText ("?", badge, juce::Justification::centred, false);

        if (row.name.contains (kBuiltInMark))
        {
            g.setColour (kWorkInProgress);
            g.setFont (makeUiFontSemiBold (9.0f));
            g.drawText ("WORK IN PROGRESS", juce::Rectangle<int> ((int) (nameEnd + 6.0f + d + 6.0f * s), (int) y, (int) (120.0f * s), (int) H),
                        juce::Justification::centredLeft, false);
        }
    }
}

void SynthListBox::mouseMove (const juce::MouseEvent& event)
{
    const int row = rowAtY (event.position.y);

    // Moves inside one row change nothing that is painted, so only a change of row repaints.
    if (row != hoverRow)
    {
        hoverRow = row;
        repaint();
    }

    setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    const bool hasNote = row >= 0 && rows.getReference (row).setupNote.isNotEmpty();
    setTooltip (hasNote ? "MPE Guide: " + rows.getReference (row).setupNote : juce::String());
}

void SynthListBox::mouseExit (const juce::MouseEvent&)
{
    if (hoverRow >= 0)
    {
        hoverRow = -1;
        repaint();
    }

    setTooltip ({});
}

void SynthListBox::mouseUp (const juce::MouseEvent& event)
{
    const int row = rowAtY (event.position.y);

    if (row < 0)
        return;

    // A copy, so that a callback that replaces the rows leaves the name and the text in use
    // untouched.
    const auto chosen = rows.getReference (row);
    const auto badge = badgeRects.find (row);

    // The margin is added on each side: an 18-pixel badge takes clicks over 26 pixels. Before the
    // first paint no place is stored, and the click chooses the plug-in.
    if (badge != badgeRects.end() && badge->second.expanded (kBadgeHitMargin).contains (event.position))
    {
        if (onGuideRequested)
            onGuideRequested (chosen.name, guideTextFor (chosen));
        return;
    }

    // A row without a file path still calls back, with an empty File, so the receiver must expect
    // one.
    if (onPluginChosen)
        onPluginChosen (chosen.file.isEmpty() ? juce::File() : juce::File (chosen.file));
}
