// KeyboardMidiDialog: the key rows of each layout, the painting and the presses.
#include "midiio/panels/KeyboardMidiDialog.h"

#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"

namespace
{
// The share of each channel's distance to white that lightened keeps, so the smaller number gives
// the lighter text.
constexpr float kLayoutTextLighten = 0.7692308f, kToggleTextLighten = 0.8333333f;

juce::Colour lightened (juce::Colour c, float keep)
{
    // With keep 0.7692, a channel of 100 becomes 255 - 155 * 0.7692 = 135.8, cut to 135. A channel
    // already at 255 stays there, and the result cannot leave 0..255 while keep is within 0..1.
    const auto channel = [keep] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * keep); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

/** A row written as ten characters, a space for a gap, with the semitone of each cell. */
KeyboardMidiDialog::KeyRow makeRow (const char* labels, std::array<int, 10> semitones, bool black)
{
    // labels must hold at least ten characters, because the loop reads one per cell without
    // looking for the terminator.
    KeyboardMidiDialog::KeyRow row {};
    for (size_t i = 0; i < row.size(); ++i)
    {
        const char c = labels[i];
        // The key code is the character's own code, 65 for 'A', and paintKeyRow looks held keys up
        // by it. A space forces semitone -1 whatever the array says, which marks the cell as a
        // gap.
        row[i] = { c, c == ' ' ? 0 : (int) (unsigned char) c, c == ' ' ? -1 : semitones[i], black };
    }
    return row;
}

void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, float corner)
{
    // The gradient takes absolute y values, so it is tied to this rectangle and has to be set
    // again for each one.
    g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom()));
    g.fillRoundedRectangle (r, corner);
}
} // namespace

std::array<KeyboardMidiDialog::KeyRow, 4> KeyboardMidiDialog::keyRowsFor (int layout)
{
    // Semitones count from the C of the shown octave. The upper rows start at 12 and the lower
    // ones run on to 16, so the two overlap: on QWERTY both Q and the comma play semitone 12.
    constexpr std::array<int, 10> upperBlack { -1, 13, 15, -1, 18, 20, 22, -1, 25, 27 };
    constexpr std::array<int, 10> upperWhite { 12, 14, 16, 17, 19, 21, 23, 24, 26, 28 };
    constexpr std::array<int, 10> lowerBlack { 1, 3, -1, 6, 8, 10, -1, 13, 15, -1 };
    constexpr std::array<int, 10> lowerWhite { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16 };

    // The layouts differ only in their labels and share the semitone arrays, so a position keeps
    // its pitch: the first key of the bottom row is semitone 0 whether it reads W, Y or Z. Each
    // space in a label string must line up with a -1 in its array, or a playable cell is lost.
    if (layout == azerty)
        return { makeRow (" 23 567 90", upperBlack, true), makeRow ("AZERTYUIOP", upperWhite, false),
                 makeRow ("SD GHJ LM ", lowerBlack, true), makeRow ("WXCVBN,;:!", lowerWhite, false) };
    if (layout == qwertz)
        return { makeRow (" 23 567 90", upperBlack, true), makeRow ("QWERTZUIOP", upperWhite, false),
                 makeRow ("SD GHJ L; ", lowerBlack, true), makeRow ("YXCVBNM,./", lowerWhite, false) };
    return { makeRow (" 23 567 90", upperBlack, true), makeRow ("QWERTYUIOP", upperWhite, false),
             makeRow ("SD GHJ L; ", lowerBlack, true), makeRow ("ZXCVBNM,./", lowerWhite, false) };
}

juce::String KeyboardMidiDialog::noteName (int note)
{
    // At kMaxOctave the highest key is 8 * 12 + 28 = 124, so the limit of 127 is reached only if
    // octaveSource holds a larger octave. Such a key is still drawn, without a name.
    if (note < 0 || note > 127)
        return {};
    return noteNameForPitch (note);
}

// Painting is also the layout pass: it stores the bounds of the close, layout, octave and toggle
// controls, and mouseDown tests presses against them. Until the first paint they are empty and no
// press hits them. Whoever moves a control here moves its press area too.
void KeyboardMidiDialog::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const float W = (float) getWidth(), H = (float) getHeight(), left = 12.0f * s;
    const auto accent = ThemeManager::instance().getAccentColour();
    // Read afresh at each paint, so after a layout press mouseDown needs only to save and repaint.
    const int layout = UserSettings::instance().keyboardLayout;

    fillVertical (g, { 0.0f, 0.0f, W, H }, juce::Colour (0xF20E1220), juce::Colour (0xF2060A12), 6.0f);
    g.setColour (juce::Colour (0xFF2A2A3E));
    g.drawRoundedRectangle (0.5f, 0.5f, W - 1.0f, H - 1.0f, 6.0f, 1.2f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (6.0f, 0.0f, W - 12.0f, 1.0f);

    g.setColour (juce::Colour (0x28FFFFFF));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            g.fillEllipse (W / 2.0f - 10.0f * s + (float) column * 8.0f * s, 6.0f * s + (float) row * 5.0f * s, 2.5f * s, 2.5f * s);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (16.0f));
    g.drawText ("Computer Keyboard", juce::Rectangle<float> (left, 18.0f * s, 200.0f * s, 22.0f * s), juce::Justification::centredLeft, true);

    const juce::Point<float> closeCentre { W - 22.0f * s, 28.0f * s };
    closeBounds = juce::Rectangle<float> (20.0f * s, 20.0f * s).withCentre (closeCentre);
    g.setColour (juce::Colour (0xFF94A3B8));
    const float arm = 4.0f * s;
    g.drawLine (closeCentre.x - arm, closeCentre.y - arm, closeCentre.x + arm, closeCentre.y + arm, 1.5f);
    g.drawLine (closeCentre.x - arm, closeCentre.y + arm, closeCentre.x + arm, closeCentre.y - arm, 1.5f);

    static const char* const layoutNames[] = { "QWERTY", "AZERTY", "QWERTZ" };
    const auto buttonFont = makeUiFontSemiBold (10.0f);
    std::array<float, 3> widths {};
    // Starts with the two gaps of 4 between the three buttons; the loop adds each width, and the
    // sum then centres the group.
    float total = 8.0f * s;
    for (size_t i = 0; i < widths.size(); ++i)
        total += (widths[i] = buttonFont.getStringWidthFloat (layoutNames[i]) + 18.0f * s);
    float bx = (W - total) / 2.0f;
    // An unknown stored value lights the QWERTY button, matching the rows keyRowsFor falls back
    // to.
    const int shownLayout = layout == azerty || layout == qwertz ? layout : qwerty;
    for (size_t i = 0; i < widths.size(); ++i)
    {
        const auto r = juce::Rectangle<float> (bx, 46.0f * s, widths[i], 22.0f * s);
        // The index doubles as the ComputerKeyboardLayout value that mouseDown stores, so
        // layoutNames must stay in the order of that enum.
        layoutButtonBounds[i] = r;
        bx += widths[i] + 4.0f * s;
        const bool selected = (int) i == shownLayout;
        g.setColour (selected ? accent.withAlpha (0.22f) : juce::Colour (0xFF0F0F14));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (selected ? accent : juce::Colour (0xFF252530));
        g.drawRoundedRectangle (r, 4.0f, selected ? 1.2f : 0.6f);
        g.setColour (selected ? lightened (accent, kLayoutTextLighten) : juce::Colour (0xFF94A3B8));
        g.setFont (selected ? buttonFont : makeUiFont (10.0f));
        g.drawText (layoutNames[i], r, juce::Justification::centred, true);
    }

    const auto rows = keyRowsFor (layout);
    const auto labelFont = makeUiFontSemiBold (9.5f);
    const auto sectionLabel = [&] (const juce::String& text, float y)
    {
        // The cast selects the 8-bit overload of withAlpha, where 0xB2 is about 70 percent; a bare
        // integer would be ambiguous with the float overload.
        g.setColour (accent.withAlpha ((juce::uint8) 0xB2));
        g.setFont (labelFont);
        g.drawText (text, juce::Rectangle<float> (left, y, W - 2.0f * left, 14.0f * s), juce::Justification::centredLeft, true);
    };

    // From here each y builds on the one before. At scale 1 the upper black row starts at 94, the
    // upper white at 129, the separator at 179, the lower rows at 202 and 237, the octave line at
    // 293, and the toggle spans 331 to 363, so the panel must be at least that high.
    const float y0 = 78.0f * s;
    sectionLabel (layout == azerty ? "UPPER  (1-0 / A-P)" : "UPPER  (1-0 / Q-P)", y0);
    paintKeyRow (g, rows[0], y0 + 16.0f * s, 32.0f * s, accent);
    // 35 is the black row's height of 32 plus 3, the same gap paintKeyRow leaves between
    // neighbouring keys.
    const float upperWhiteY = y0 + 16.0f * s + 35.0f * s;
    paintKeyRow (g, rows[1], upperWhiteY, 42.0f * s, accent);

    const float separatorY = upperWhiteY + 42.0f * s + 8.0f * s;
    g.setColour (accent.withAlpha ((juce::uint8) 0x26));
    g.fillRect (left, separatorY, W - 2.0f * left, 1.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x14));
    g.fillRect (left, separatorY + 2.0f * s, W - 2.0f * left, 1.0f);

    const float lowerLabelY = separatorY + 7.0f * s;
    sectionLabel (layout == azerty ? "LOWER  (S-M / W-!)" : layout == qwertz ? "LOWER  (S-; / Y-/)" : "LOWER  (S-; / Z-/)", lowerLabelY);
    paintKeyRow (g, rows[2], lowerLabelY + 16.0f * s, 32.0f * s, accent);
    const float lowerWhiteY = lowerLabelY + 16.0f * s + 35.0f * s;
    paintKeyRow (g, rows[3], lowerWhiteY, 42.0f * s, accent);

    const float y1 = lowerWhiteY + 42.0f * s + 14.0f * s;
    g.setColour (accent.withAlpha ((juce::uint8) 0x1F));
    g.fillRect (left, y1 - 7.0f * s, W - 2.0f * left, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xE6));
    g.setFont (makeUiFont (13.0f));
    g.drawText ("Octave: C" + juce::String (shownOctave()), juce::Rectangle<float> (left, y1, 100.0f * s, 24.0f * s),
                juce::Justification::centredLeft, true);

    octaveDownBounds = { 112.0f * s, y1, 34.0f * s, 24.0f * s };
    octaveUpBounds = octaveDownBounds.translated (40.0f * s, 0.0f);
    // One character written as three UTF-8 bytes; CharPointer_UTF8 is needed because a String
    // built from a plain char pointer expects ASCII.
    const auto minusSign = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    // Both pairs must have the same type for the braced list to be deduced, hence the explicit
    // String around the plus.
    for (const auto& [bounds, label] : { std::pair { octaveDownBounds, minusSign }, std::pair { octaveUpBounds, juce::String ("+") } })
    {
        fillVertical (g, bounds, juce::Colour (0xFF1E2235), juce::Colour (0xFF141828), 5.0f);
        g.setColour (juce::Colour (0xFF3A3A5A));
        g.drawRoundedRectangle (bounds, 5.0f, 0.7f);
        g.setColour (juce::Colours::white);
        g.setFont (makeUiFontSemiBold (14.0f));
        g.drawText (label, bounds, juce::Justification::centred, true);
    }
    g.setColour (juce::Colour (0xFF64748B));
    g.setFont (makeUiFont (10.5f));
    g.drawText ("( " + minusSign + " / = keys )", juce::Rectangle<float> (octaveUpBounds.getRight() + 10.0f * s, y1, 120.0f * s, 24.0f * s),
                juce::Justification::centredLeft, true);

    toggleBounds = { left, y1 + 24.0f * s + 14.0f * s, W - 2.0f * left, 32.0f * s };
    const bool on = isEnabled();
    if (on)
        fillVertical (g, toggleBounds, accent.withAlpha (0.2f), accent.withAlpha (0.08f), 6.0f);
    else
        fillVertical (g, toggleBounds, juce::Colour (0xFF1A1A28), juce::Colour (0xFF12121E), 6.0f);
    g.setColour (on ? accent.withAlpha (0.7f) : juce::Colour (0xFF3A3A50));
    g.drawRoundedRectangle (toggleBounds, 6.0f, on ? 1.2f : 0.7f);
    g.setColour (on ? lightened (accent, kToggleTextLighten) : juce::Colour (0xFF7A7A9A));
    g.setFont (makeUiFontSemiBold (13.0f));
    g.drawText (on ? "Keyboard MIDI: ON" : "Keyboard MIDI: OFF", toggleBounds, juce::Justification::centred, true);
}

void KeyboardMidiDialog::paintKeyRow (juce::Graphics& g, const KeyRow& row, float y, float height, juce::Colour accent) const
{
    const float s = currentUiScaleFactor();
    const float left = 12.0f * s, gap = 3.0f * s;
    // Ten cells share what the two margins and nine gaps leave. At scale 1 and a width of 351 that
    // is (351 - 24 - 27) / 10 = 30, so cells start every 33 pixels and the last ends at 339, 12
    // short of the edge.
    const float keyWidth = ((float) getWidth() - 2.0f * left - 9.0f * gap) / (float) kCellsPerRow;
    // Held keys light up only while Keyboard MIDI is on, even if the map still has entries.
    const bool showPressed = isEnabled() && heldKeysSource != nullptr;

    for (size_t i = 0; i < row.size(); ++i)
    {
        const auto& cap = row[i];
        // A gap draws nothing but still uses up its column, which keeps the black keys in place
        // above the white ones.
        if (cap.semitone < 0)
            continue;

        const juce::Rectangle<float> r { left + (float) i * (keyWidth + gap), y, keyWidth, height };
        // Octave 3 puts semitone 0 at note 36 and the first key of the upper white row at 48.
        const int note = shownOctave() * 12 + cap.semitone;
        const bool pressed = showPressed && heldKeysSource->count (cap.keyCode) > 0;

        if (pressed)
            fillVertical (g, r, accent.withAlpha ((juce::uint8) 0x99), accent.withAlpha ((juce::uint8) 0x59), 5.0f);
        else if (cap.black)
            fillVertical (g, r, juce::Colour (0xFF1A1A2E), juce::Colour (0xFF141422), 5.0f);
        else
            fillVertical (g, r, juce::Colour (0xFF2A2A48), juce::Colour (0xFF1E1E36), 5.0f);

        g.setColour (pressed ? accent.withAlpha ((juce::uint8) 0xCC) : juce::Colour (0xFF3A3A5A));
        g.drawRoundedRectangle (r, 5.0f, pressed ? 1.5f : 0.7f);
        if (pressed)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 0x1F));
            g.fillRoundedRectangle (r.reduced (2.0f * s), 3.0f);
        }

        g.setColour (pressed ? juce::Colours::white : juce::Colour (0xFFBBBBDD));
        g.setFont (makeUiFontSemiBold (cap.black ? 9.5f : 12.0f));
        g.drawText (noteName (note), r, juce::Justification::centred, true);

        if (cap.label != ' ')
        {
            g.setColour (pressed ? juce::Colours::white.withAlpha ((juce::uint8) 0xBF) : juce::Colour (0xFF555577));
            g.setFont (makeUiFont (8.5f));
            g.drawText (juce::String::charToString ((juce::juce_wchar) (unsigned char) cap.label),
                        juce::Rectangle<float> (r.getX() + 4.0f * s, r.getY() + 3.0f * s, keyWidth - 8.0f * s,
                                                juce::jmin (height - 6.0f * s, 11.0f * s)),
                        juce::Justification::topLeft, true);
        }
    }
}

// The order of the tests matters: layout buttons first, then the drag strip, then the remaining
// controls. The layout and drag branches return, so one press does one thing.
void KeyboardMidiDialog::mouseDown (const juce::MouseEvent& e)
{
    const float s = currentUiScaleFactor();
    const auto p = e.position;

    for (size_t i = 0; i < layoutButtonBounds.size(); ++i)
        if (layoutButtonBounds[i].contains (p))
        {
            auto& settings = UserSettings::instance();
            settings.keyboardLayout = (int) i;
            settings.save();
            repaint();
            return;
        }

    // The strip above the layout buttons, which start at 46, moves the panel. The close button
    // lies inside that strip and has to be excluded, or pressing it would start a drag.
    if (p.y < 46.0f * s && ! toggleBounds.contains (p) && ! closeBounds.contains (p))
    {
        dragging = true;
        dragger.startDraggingComponent (this, e);
        return;
    }

    if (toggleBounds.contains (p))
    {
        if (onEnabledChanged)
            onEnabledChanged (! isEnabled());
        repaint();
    }
    else if (closeBounds.contains (p))
    {
        if (onClose)
            onClose();
    }
    else if (octaveDownBounds.contains (p) || octaveUpBounds.contains (p))
    {
        const int step = octaveUpBounds.contains (p) ? 1 : -1;
        // The test accepts 0 to kMaxOctave inclusive, so stepping up from 8 or down from 0 reports
        // nothing. Without an octaveSource the shown octave is a fixed default, and no change is
        // reported either.
        if (octaveSource != nullptr && onOctaveChanged && juce::isPositiveAndNotGreaterThan (shownOctave() + step, kMaxOctave))
            onOctaveChanged (shownOctave() + step);
        repaint();
    }
}

void KeyboardMidiDialog::mouseDrag (const juce::MouseEvent& e)
{
    // Only a press that began in the strip has started the dragger, so drags from other controls
    // are ignored. The null constrainer means the panel's position is not limited here.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void KeyboardMidiDialog::mouseUp (const juce::MouseEvent&)
{
    // Cleared on every release, so the next press has to begin in the strip again before it can
    // move the panel.
    dragging = false;
}
