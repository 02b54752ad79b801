// Side panels: the two small panels with number fields, Playback Settings (start bar and loop
// count) and Stretch MIDI to BPM, with their layouts (shared by painter and presses), painters,
// openers and applies.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/NumberField.h"
#include "pianoroll/panels/PanelLook.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollSettingsPanels.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
constexpr int kStatusMs = 4000;
// kPad is taken off both sides of a panel, so the fields are 320 - 48 = 272 px wide in Playback
// Settings and 360 - 48 = 312 px wide in Stretch.
constexpr float kPad = 24.0f, kFieldHeight = 30.0f, kButtonHeight = 32.0f, kButtonGap = 8.0f;
constexpr float kBodyRadius = 5.0f, kButtonRadius = 4.0f;

// Playback Settings: 320 x 260.
constexpr float kPlaybackWidth = 320.0f, kPlaybackHeight = 260.0f, kPlaybackButtonWidth = 132.0f;
constexpr int kPlaybackFieldChars = 10;
constexpr float kPlaybackFieldFont = 14.0f;

// Stretch: 360 x 300.
constexpr float kStretchWidth = 360.0f, kStretchHeight = 300.0f;

// Built from the code point, so the sign does not depend on the encoding of the source text.
// applyPlaybackSettings reads it back as 0, which stands for endless.
const juce::String kInfinity = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));
const juce::String kStretchDescription =
    "For a take transcribed while the canvas sat at the wrong tempo. Changing the BPM alone moves the audio and "
    "leaves the MIDI on the same beats - this moves the MIDI instead. \"+ set BPM\" also drops the project to the "
    "performed tempo, which is usually what you want.";

// The result is in the roll's own coordinates. Rounding down keeps the panel on whole pixels: a
// roll 1001 px wide gives (1001 - 320) / 2 = 340.5, so x is 340. A roll smaller than the panel
// gives a negative origin, and the panel then hangs over both edges evenly.
juce::Rectangle<float> centredBody (juce::Rectangle<int> roll, float w, float h)
{
    return { std::floor ((static_cast<float> (roll.getWidth()) - w) / 2.0f), std::floor ((static_cast<float> (roll.getHeight()) - h) / 2.0f), w, h };
}

// Darkens the colour channels and leaves alpha as it was. k has to stay between 0 and 1, because a
// product above 255 does not fit the cast. Fractions are cut off: 200 * 0.714 = 142.8 becomes 142.
juce::Colour scaledChannels (juce::Colour c, float k)
{
    return juce::Colour::fromRGBA (static_cast<juce::uint8> (c.getRed() * k), static_cast<juce::uint8> (c.getGreen() * k),
                                   static_cast<juce::uint8> (c.getBlue() * k), c.getAlpha());
}

/** A label in the accent over its hint or field. */
void paintAccentLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box)
{
    g.setColour (ThemeManager::instance().getAccentColour());
    g.setFont (makeUiFontSemiBold (13.0f));
    g.drawText (text, box, juce::Justification::centredLeft, true);
}

/** "Cancel" and the like: plain; "Apply" and the stretch buttons: the accent gradient. A plain
    button's text turns white under the mouse only where `plainTextLightens` asks for it. */
void paintPanelButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary, bool hovered,
                       juce::uint32 plainFill, juce::uint32 plainHoverFill, juce::uint32 plainOutline, float fontHeight,
                       bool plainTextLightens = true)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    // A primary button takes its colours from the accent alone, so callers may pass 0 for the
    // three plain colours.
    if (primary)
    {
        const auto top = hovered ? accent : accent.darker (0.15f);
        g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), scaledChannels (accent, 0.714f), r.getBottom()));
        g.fillRoundedRectangle (r, kButtonRadius);
        g.setColour (scaledChannels (accent, 0.667f));
    }
    else
    {
        g.setColour (juce::Colour (hovered ? plainHoverFill : plainFill));
        g.fillRoundedRectangle (r, kButtonRadius);
        g.setColour (juce::Colour (plainOutline));
    }
    // Pulling the outline in by half its width keeps the 1 px stroke inside r.
    g.drawRoundedRectangle (r.reduced (0.5f), kButtonRadius, 1.0f);

    // The whole condition before the question mark picks the colour: white for a primary button,
    // or for a hovered one that lightens, and the body colour otherwise.
    g.setColour (primary || (hovered && plainTextLightens) ? juce::Colours::white : juce::Colour (PanelLook::bodyTextColour));
    g.setFont (makeUiFontSemiBold (fontHeight));
    // Two lines are allowed because the third Stretch button has a line break in its text.
    g.drawFittedText (text, r.toNearestInt().reduced (4, 2), juce::Justification::centred, 2);
}

/** The loop count as the field shows it: endless as the infinity sign, whole counts without decimals. */
juce::String loopCountText (double count)
{
    // Zero or less is how an endless loop is stored. Of the other counts, 3.0 is shown as "3" and
    // 2.5 as "2.50".
    if (count <= 0.0)
        return kInfinity;
    if (count == std::floor (count))
        return juce::String (static_cast<juce::int64> (count));
    return juce::String (count, 2);
}
/** A tempo row of the Stretch panel: the label in the accent, 20 px above the field's box, onto
    which the field is moved. */
void paintStretchTempoRow (juce::Graphics& g, const juce::String& label, juce::TextEditor* field, juce::Rectangle<float> fieldBox)
{
    paintAccentLabel (g, label, fieldBox.withY (fieldBox.getY() - 20.0f).withHeight (18.0f));
    // The editor is a child component with its own bounds, so it is moved to the box of the
    // current layout on each paint and follows the panel when the roll changes size. It may be
    // null, in which case the label is painted alone.
    if (field != nullptr)
        field->setBounds (fieldBox.toNearestInt());
}

void paintStretchButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary, juce::Point<float> mouse)
{
    paintPanelButton (g, r, text, primary, r.contains (mouse), 0xff141c28, 0xff1e2939, PanelLook::controlBorder, 12.0f, false);
}
} // namespace

//==================================================================================================
RollSettingsPanels::ButtonPanelLayout RollSettingsPanels::layoutPlaybackSettingsPanel() const
{
    // Buttons: "Cancel", "Apply"; fields: start bar, loop count.
    ButtonPanelLayout l;
    // The layout is worked out from the roll's current size on each call and not stored, so a
    // caller has to ask again after a resize.
    l.panel = centredBody (roll.getLocalBounds(), kPlaybackWidth, kPlaybackHeight);
    l.close = PanelLook::closeBounds (l.panel);
    const float x = l.panel.getX() + kPad, y = l.panel.getY(), w = kPlaybackWidth - 2.0f * kPad;
    // The order matters: paintPlaybackSettingsPanel puts the start bar editor on entry 0 and the
    // loop editor on entry 1. From the panel's top the boxes cover 92 to 122 and 166 to 196, which
    // leaves 10 px before the buttons at 206.
    l.fields = { { x, y + 92.0f, w, kFieldHeight }, { x, y + 166.0f, w, kFieldHeight } };
    // Two buttons and their gap fill the content width exactly: 132 + 8 + 132 = 272. A change to
    // one of these widths needs a matching change in the others.
    l.buttons = { { x, y + 206.0f, kPlaybackButtonWidth, kButtonHeight },
                  { x + kPlaybackButtonWidth + kButtonGap, y + 206.0f, kPlaybackButtonWidth, kButtonHeight } };
    return l;
}

// Turns the pointer position into one number for the highlight: 0 for the close box, 1 + index for
// a button, -1 for neither. With the pointer on the second button, lit is 2. The close box is
// tested first, and the loop stops at the first hit.
void RollSettingsPanels::hoverButtonPanel (const ButtonPanelLayout& l, RollHoverHints::Lit what, juce::Point<float> at)
{
    int lit = l.close.contains (at) ? 0 : -1;
    for (size_t i = 0; i < l.buttons.size() && lit < 0; ++i)
        if (l.buttons[i].contains (at))
            lit = 1 + static_cast<int> (i);
    // A field changes the mouse cursor but leaves lit at -1, so it does not count as a highlighted
    // part.
    const bool overField = std::any_of (l.fields.begin(), l.fields.end(), [at] (const auto& r) { return r.contains (at); });
    roll.setMouseCursor (lit >= 0 || overField ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    roll.hoverHints->light (what, at, l.panel, lit);
}

void PianoRollEditor::paintPlaybackSettingsPanel (juce::Graphics& g)
{
    const auto l = settingsPanels->layoutPlaybackSettingsPanel();
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::playbackSettingsPanel);
    PanelLook::paintFrame (g, getLocalBounds().toFloat(), l.panel, "Playback Settings", PanelLook::veilSettings,
                           l.close.contains (mouse), { 0xf20e1220, 0xf2060a12, PanelLook::controlBorder, kBodyRadius });

    const float x = l.panel.getX() + kPad, y = l.panel.getY(), w = kPlaybackWidth - 2.0f * kPad;
    const auto hint = [&] (const juce::String& text, float top)
    {
        g.setColour (juce::Colour (PanelLook::bodyTextColour));
        g.setFont (makeUiFont (10.0f));
        g.drawText (text, juce::Rectangle<float> (x, top, w, 14.0f), juce::Justification::centredLeft, true);
    };
    paintAccentLabel (g, "Start At Bar", { x, y + 56.0f, w, 18.0f });
    hint ("Supports fractional bars (.25, .5, .75)", y + 76.0f);
    paintAccentLabel (g, "Loop Count", { x, y + 130.0f, w, 18.0f });
    hint ("1 = play once, 2 = repeat once, etc.", y + 150.0f);

    paintPanelButton (g, l.buttons[0], "Cancel", false, l.buttons[0].contains (mouse), 0xff1e293b, 0xff2a3040, 0xff475569, 13.0f);
    paintPanelButton (g, l.buttons[1], "Apply", true, l.buttons[1].contains (mouse), 0, 0, 0, 13.0f);

    if (settingsPanels->playbackBarField != nullptr)
        settingsPanels->playbackBarField->setBounds (l.fields[0].toNearestInt());
    if (settingsPanels->playbackLoopField != nullptr)
        settingsPanels->playbackLoopField->setBounds (l.fields[1].toNearestInt());
}

// Prepares both editors, then fills them from the playback state. The setText calls use the fields
// without a null test, so both makePanelNumberField calls have to come first.
void RollPanelCommands::openPlaybackSettingsPanel()
{
    roll.panelFlags.playbackSettingsPanelOpen = true;
    makePanelNumberField (roll, roll.settingsPanels->playbackBarField, "bar", kPlaybackFieldChars, kPlaybackFieldFont);
    makePanelNumberField (roll, roll.settingsPanels->playbackLoopField, "loop", kPlaybackFieldChars, kPlaybackFieldFont);
    // The values in force, never text typed earlier and cancelled.
    roll.settingsPanels->playbackBarField->setText (juce::String (roll.playbackState.loopStartBar, 2), true);
    roll.settingsPanels->playbackLoopField->setText (loopCountText (roll.playbackState.loopCount), true);
    roll.repaint();
}

// Mode 1 stores the two values; any other mode closes the panel and leaves the playback state
// alone. Closing happens in both cases, even when a value was not accepted.
void RollPanelCommands::applyPlaybackSettings (int mode)
{
    if (mode == 1 && roll.settingsPanels->playbackBarField != nullptr && roll.settingsPanels->playbackLoopField != nullptr)
    {
        const double bar = roll.settingsPanels->playbackBarField->getText().getDoubleValue();
        // Text without a leading number reads as 0, so empty or unreadable input, like a bar below
        // 1, keeps the previous start bar. "3.25" is stored as 3.25.
        if (bar >= 1.0)
            roll.playbackState.loopStartBar = bar;

        // Empty, the infinity sign, 0 or anything below one pass: endless.
        const auto loopText = roll.settingsPanels->playbackLoopField->getText().trim();
        const double count = loopText.getDoubleValue();
        // The condition covers both tests before the question mark. The infinity sign has no
        // digits and reads as 0, so it ends up here as endless; "0.5" does too, while "1.5" is
        // kept as 1.5.
        roll.playbackState.loopCount = loopText.isEmpty() || count < 1.0 ? 0.0 : count;
    }

    roll.panelFlags.playbackSettingsPanelOpen = false;
    // The fields are dropped only after their text has been read above. openPlaybackSettingsPanel
    // prepares them again.
    dropPanelField (roll, roll.settingsPanels->playbackBarField);
    dropPanelField (roll, roll.settingsPanels->playbackLoopField);
    roll.repaint();
}

//==================================================================================================
RollSettingsPanels::ButtonPanelLayout RollSettingsPanels::layoutStretchPanel() const
{
    // Buttons: "Cancel", "Stretch", "Stretch\n+ set BPM"; fields: from, to.
    ButtonPanelLayout l;
    l.panel = centredBody (roll.getLocalBounds(), kStretchWidth, kStretchHeight);
    l.close = PanelLook::closeBounds (l.panel);
    const float x = l.panel.getX() + kPad, y = l.panel.getY(), w = kStretchWidth - 2.0f * kPad;
    // Three equal buttons share what two gaps leave: (312 - 16) / 3 = 98.67 px each. They start
    // 24, 130.67 and 237.33 px from the panel's left edge, and the last one ends at 336, which is
    // the right padding.
    const float buttonWidth = (w - 2.0f * kButtonGap) / 3.0f;
    for (int i = 0; i < 3; ++i)
        l.buttons.push_back ({ x + static_cast<float> (i) * (buttonWidth + kButtonGap), y + 244.0f, buttonWidth, kButtonHeight });
    // Each box leaves room above for the label that paintStretchTempoRow puts 20 px higher. The
    // first label starts at 106, below the description that ends at 100, and the second at 164,
    // below the first box that ends at 156.
    l.fields = { { x, y + 126.0f, w, kFieldHeight }, { x, y + 184.0f, w, kFieldHeight } };
    return l;
}

void PianoRollEditor::paintStretchPanel (juce::Graphics& g)
{
    const auto l = settingsPanels->layoutStretchPanel();
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::stretchPanel);
    PanelLook::paintFrame (g, getLocalBounds().toFloat(), l.panel, "Stretch MIDI to BPM", PanelLook::veilSettings,
                           l.close.contains (mouse),
                           { 0xf20e1220, 0xf2060a12, PanelLook::controlBorder, kBodyRadius });

    const float x = l.panel.getX() + kPad, y = l.panel.getY(), w = kStretchWidth - 2.0f * kPad;
    g.setColour (juce::Colour (PanelLook::bodyTextColour));
    g.setFont (makeUiFont (11.0f));
    // Up to four lines are allowed, and the scale of 1.0 stops JUCE from squeezing the letters
    // sideways to make the text fit.
    g.drawFittedText (kStretchDescription, juce::Rectangle<float> (x, y + 54.0f, w, 46.0f).toNearestInt(),
                      juce::Justification::topLeft, 4, 1.0f);

    paintStretchTempoRow (g, "Recorded while the canvas was at (BPM)", stretchFromField.get(), l.fields[0]);
    paintStretchTempoRow (g, "Actually performed at (BPM)", stretchToField.get(), l.fields[1]);

    g.setColour (juce::Colour (PanelLook::labelColour));
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Curves inside a note keep their shape. One undo step.", juce::Rectangle<float> (x, y + 222.0f, w, 14.0f),
                juce::Justification::centredLeft, true);

    paintStretchButton (g, l.buttons[0], "Cancel", false, mouse);
    paintStretchButton (g, l.buttons[1], "Stretch", true, mouse);
    paintStretchButton (g, l.buttons[2], "Stretch\n+ set BPM", true, mouse);
}

// Both fields are handed the same tempo, so the caller supplies one starting value and the user
// edits whichever side differs.
void PianoRollEditor::openStretchPanel (double tempo)
{
    ensureNumberEditor (*this, stretchFromField, "from", tempo);
    ensureNumberEditor (*this, stretchToField, "to", tempo);
    panelFlags.stretchPanelOpen = true;
    repaint();
}

// Mode 0 cancels, 1 stretches, and 2 stretches and also asks for the project tempo to be set. With
// 120 and 90 in the fields, mode 2 calls onStretchMidi (120, 90, true). With no callback installed
// the panel just closes, without a message.
void RollPanelCommands::applyStretchPanel (int mode)
{
    if (mode != 0 && roll.stretchFromField != nullptr && roll.stretchToField != nullptr && roll.onStretchMidi)
    {
        const double recorded = roll.stretchFromField->getText().getDoubleValue();
        const double performed = roll.stretchToField->getText().getDoubleValue();

        // Empty or unreadable text reads as 0 and lands in the status message. The panel closes in
        // that case too, so the user has to open it again to correct the entry.
        if (recorded >= 1.0 && performed >= 1.0)
            roll.onStretchMidi (recorded, performed, mode == 2);
        else
            roll.showStatusText ("Stretch needs two tempos above 1 BPM", kStatusMs);
    }

    roll.panelFlags.stretchPanelOpen = false;
    dropPanelField (roll, roll.stretchFromField);
    dropPanelField (roll, roll.stretchToField);
    roll.repaint();
}
