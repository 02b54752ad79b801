// RoutingDialog: the layout and painting. The panel lays itself out from top to bottom with a
// running cursor, records the hit areas the mouse code reads, and measures its own height.
#include "midiio/panels/RoutingDialog.h"
#include "theme/PanelFit.h"

#include "platform/PlatformClock.h"
#include "settings/UserSettings.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
constexpr auto left = juce::Justification::centredLeft;
constexpr auto right = juce::Justification::centredRight;
constexpr auto centred = juce::Justification::centred;

// All values are 0xAARRGGBB. kRed marks a failure such as a port that could not open or a
// suspended host. kAmber marks advice the user should act on, such as the echo notice or an
// out-of-range bend value.
const juce::Colour kRule { 0xFF334155 }, kMuted { 0xFF555568 }, kGrey { 0xFF8B97A8 }, kRed { 0xFFF87171 },
    kAmber { 0xFFFBBF24 }, kOffOutline { 0xFF222A36 }, kSlate { 0xFF64748B }, kLabel { 0xFFE2E8F0 },
    kChipOff { 0xFF94A3B8 }, kOutlineOff { 0xFF475569 };

// Darkens a colour by dividing red, green and blue and cutting off the fraction, with alpha left
// as it is. A channel of 248 divided by 1.1 gives 225. The divisor must be at least 1, since a
// smaller one could push a channel past 255, beyond what uint8 holds.
juce::Colour divided (juce::Colour c, float by)
{
    return juce::Colour ((juce::uint8) ((float) c.getRed() / by), (juce::uint8) ((float) c.getGreen() / by),
                         (juce::uint8) ((float) c.getBlue() / by), c.getAlpha());
}

// Position and size are cut to whole pixels separately, so the right edge can land short of the
// exact one: x 10.9 with width 20.9 ends at 30, not 31.8. Callers that need a tight fit add a
// spare pixel to the width.
juce::Rectangle<int> box (float x, float y, float w, float h)
{
    return { (int) x, (int) y, (int) w, (int) h };
}

void text (juce::Graphics& g, const juce::String& s, const juce::Font& font, juce::Colour colour,
           juce::Rectangle<int> area, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    // The last argument lets JUCE shorten text that does not fit with an ellipsis, which is what
    // happens to long port names.
    g.drawText (s, area, justification, true);
}

void fillGradient (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    // The gradient replaces the current colour, so a caller that strokes an outline afterwards has
    // to set its colour again.
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillPath (shape);
}

/** A rectangle with only the corners on one side rounded. */
juce::Path sideRoundedRect (juce::Rectangle<float> r, float corner, bool leftSide)
{
    juce::Path p;
    // The four flags are top left, top right, bottom left and bottom right, hence the alternating
    // pattern for a left or right side.
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                           leftSide, ! leftSide, leftSide, ! leftSide);
    return p;
}

/** The selected / unselected look of a chip or a mode segment. */
void paintChip (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area, bool selected, juce::Colour colour)
{
    if (selected)
        fillGradient (g, shape, area, divided (colour, 1.1f), divided (colour, 1.4f));
    else
        fillGradient (g, shape, area, juce::Colour (0xE0080C14), juce::Colour (0xF0040810));
    // A selected chip is outlined with a divisor of 1.5, a little darker than the 1.4 at the
    // bottom of its gradient, so the edge still shows.
    g.setColour (selected ? divided (colour, 1.5f) : kOutlineOff);
    g.strokePath (shape, juce::PathStrokeType (0.8f));
}

// Insets by half a pixel on each side so that a thin stroke centred on the edge stays within the
// shape. The size stops at zero, so an empty rectangle does not turn negative.
juce::Rectangle<float> reducedHalf (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };
}
} // namespace

// Each paint is also the layout pass. It places the panel, then hands the cursor y by reference
// through the input, output and mode sections, which advance it by what they drew. Hit areas are
// stored on the way in panel coordinates, before the shrinking transform, so they are as current
// as the last paint. The final cursor gives the content height, which the next paint uses to
// centre the panel.
void RoutingDialog::paint (juce::Graphics& g)
{
    const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
    lastScale = s;
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto accent2 = ThemeManager::instance().getAccent2Colour();

    g.fillAll (juce::Colour (0xCC000000));

    const int numInputs = availableInputs.size();
    // A first guess at the height, used until a measured one exists. It counts at least one input
    // row, because an empty list still shows a message, and adds 34 for the DAW row, the same
    // amount paintInputSection advances for it.
    const float estimate = (float) (juce::jmax (1, juce::jmin (numInputs, kMaxVisibleInputs)) * kRowPitch + 610
                                    + (showDawInputRow ? 34 : 0)) * s;
    const float h = contentHeight > 0.0f ? contentHeight : estimate;
    const float pw = (float) kPanelWidth * s;
    const float dw = (float) getWidth(), dh = (float) getHeight();
    // The origin goes negative when the panel is larger than the dialog: a height of 700 in a 600
    // pixel window starts at -50. The transform below brings such a panel back into view.
    panelBounds = { (dw - pw) / 2.0f, (dh - h) / 2.0f, pw, h };

    // A window too small for the panel shows it shrunk about its centre (PanelFit).
    panelToDialog = PanelFit::of (panelBounds, getLocalBounds().toFloat()).toArea;
    // From here on all drawing is in panel coordinates, and the transform stays in force until the
    // end of the paint.
    g.addTransform (panelToDialog);
    // Hover tests compare against hit areas in panel coordinates, so the pointer has to be
    // converted too. The kNoHover marker is passed through unconverted so that it keeps its
    // special value.
    const auto mouse = hoverPoint == kNoHover ? kNoHover : toPanel (hoverPoint);
    const auto& P = panelBounds;

    juce::Path panel;
    panel.addRoundedRectangle (P, 4.0f);
    fillGradient (g, panel, P, juce::Colour (0xF2141418), juce::Colour (0xF20A0A0E));
    g.setColour (kRule);
    g.drawRoundedRectangle (P.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (P.getX() + 4.0f * s, P.getY(), pw - 8.0f * s, 1.0f);

    const float L = contentLeft(), W = (float) (kPanelWidth - 48) * s;
    float y = P.getY() + 18.0f * s;
    text (g, "MIDI Settings", makeUiFontSemiBold (18.0f), juce::Colours::white, box (L, y, W - 28.0f * s, 24.0f * s), left);
    // 40 from the right edge less a width of 26 leaves a margin of 14, equal to the one at the
    // top.
    closeButtonBounds = { P.getX() + pw - 40.0f * s, P.getY() + 14.0f * s, 26.0f * s, 26.0f * s };
    drawCloseIcon (g, closeButtonBounds, closeButtonBounds.contains (mouse));
    y += 42.0f * s;

    paintInputSection (g, y, s, accent, mouse);
    paintOutputSection (g, y, s, accent, mouse);

    paintSectionHeader (g, y, s, "ROUTING", accent, false);
    paintToggleRow (g, L, y, W, s, "MIDI Output", "Send MPE data to plugin MIDI-out ports", midiOutputEnabled, midiOutputRow, accent, mouse);
    // paintToggleRow takes y by value and leaves the cursor alone, so the caller advances it. A
    // row is 34 tall, and 36 leaves a gap of 2.
    y += 36.0f * s;
    paintToggleRow (g, L, y, W, s, "Internal Audio", "Render audio from built-in synth or hosted VST", internalAudioEnabled,
                    internalAudioRow, accent, mouse);
    y += 36.0f * s;

    paintModeSection (g, y, s, accent, accent2);
    // The 64 reserves room for the footer, whose Done button starts 54 above the bottom, so 10
    // stay free under the content. Subtracting the panel's top makes the result independent of
    // where this paint centred the panel, so a repaint with the new height measures the same again
    // and the process settles.
    measure (y - P.getY() + 64.0f * s);
    paintFooter (g, h, s, accent, mouse);

    // Painted last because the editor dims the whole panel and has to lie over everything on it.
    if (rangeEditorTarget != noRangeEditor)
        paintRangeEditor (g, s, accent, mouse);
}

// Stores a changed content height and asks for another paint, since the current one has already
// placed the panel with the old value.
void RoutingDialog::measure (float measuredHeight)
{
    // The tolerance of one pixel keeps rounding from causing endless repaints: going from 700 to
    // 700.6 is ignored, while 716 is stored and painted again.
    if (std::abs (measuredHeight - contentHeight) <= 1.0f)
        return;

    contentHeight = measuredHeight;
    // The callback runs later on the message thread, when the dialog may already be deleted. The
    // SafePointer then reads as null and the repaint is skipped.
    juce::Component::SafePointer<RoutingDialog> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe != nullptr)
            safe->repaint();
    });
}

// Draws a title with a rule under it and moves y to the first content line. That takes 24 units,
// or 34 with the extra gap that separates a section from the one before it.
void RoutingDialog::paintSectionHeader (juce::Graphics& g, float& y, float s, const juce::String& title, juce::Colour accent, bool first)
{
    const float L = contentLeft(), W = (float) (kPanelWidth - 48) * s;
    if (! first)
        y += 10.0f * s;
    text (g, title, makeUiFontSemiBold (11.0f), accent, box (L, y, W, 16.0f * s), left);
    g.setColour (kRule);
    g.fillRect (L, y + 17.0f * s, W, 1.0f);
    y += 24.0f * s;
}

//==================================================================================================
void RoutingDialog::paintInputSection (juce::Graphics& g, float& y, float s, juce::Colour accent, juce::Point<float> mouse)
{
    const float L = contentLeft(), W = (float) (kPanelWidth - 48) * s;
    const int count = availableInputs.size();
    paintSectionHeader (g, y, s, "MIDI INPUT", accent, true);

    visibleInputRows = juce::jmin (count, kMaxVisibleInputs);
    // The port list can shrink between paints, so the scroll position is clamped again each time.
    // With two more ports than kMaxVisibleInputs it may be 0, 1 or 2, and with fewer ports it is
    // 0. This keeps inputScroll plus a visible row inside availableInputs.
    inputScroll = juce::jlimit (0, juce::jmax (count - kMaxVisibleInputs, 0), inputScroll);
    inputListBounds = { L, y, W, (float) (visibleInputRows * kRowPitch) * s };
    // Emptying all the rows first means that one not shown this time keeps no old hit area. The
    // array needs at least kMaxVisibleInputs entries, as the loop below fills it by visible row.
    inputRowBounds.fill ({});

    if (count == 0)
    {
        text (g, "No MIDI inputs found on this system.", makeUiFont (11.0f), kSlate, box (L, y, W, 24.0f * s), left);
        y += 24.0f * s;
    }

    for (int i = 0; i < visibleInputRows; ++i)
    {
        // The bounds must be stored before the call, because paintInputRow reads its rectangle
        // from here and ignores its y argument.
        inputRowBounds[(size_t) i] = { L, y, W, 22.0f * s };
        paintInputRow (g, i, y, s, accent, mouse);
        y += (float) kRowPitch * s;
    }

    if (count > kMaxVisibleInputs)
    {
        text (g, getInputCounterText(), makeUiFont (9.5f), kMuted, box (L, y, W, 12.0f * s), right);
        y += 12.0f * s;
    }
    y += 4.0f * s;

    // The two branches advance by different amounts, 20 with the message and 8 without, so
    // enabling the first port changes the measured height and moves everything below.
    if (enabledInputs.isEmpty())
    {
        text (g, "No ports enabled - host MIDI only", makeUiFont (10.0f), kMuted, box (L + 2.0f * s, y, W * 0.6f, 14.0f * s), left);
        y += 20.0f * s;
    }
    else
    {
        y += 8.0f * s;
    }

    // Cleared first so that a hidden DAW row cannot be hit where it was last drawn.
    toggleRowBounds[dawInputRow] = {};
    if (showDawInputRow)
    {
        // The switch shows whether DAW notes are let in, so it is the inverse of dawInputMuted.
        paintToggleRow (g, L, y, W, s, "DAW input (host MIDI)",
                        dawInputMuted ? "Muted until reopen - notes from the DAW are ignored"
                                      : "Notes routed from the DAW play here - off stops doubled notes",
                        ! dawInputMuted, dawInputRow, accent, mouse);
        y += 34.0f * s;
    }

    // The cursor advances by 18 with or without this message, so the sections below do not jump
    // when the host suspends or resumes.
    if (hostSuspended)
        text (g, "Host has suspended Glimmerode - turn off Smart Disable for this plugin.", makeUiFont (10.0f), kRed,
              box (L, y, W, 14.0f * s), left);
    y += 18.0f * s;
}

void RoutingDialog::paintInputRow (juce::Graphics& g, int row, float /*y*/, float s, juce::Colour accent, juce::Point<float> mouse)
{
    const float L = contentLeft(), W = (float) (kPanelWidth - 48) * s;
    // row counts visible rows from the top, while index is the position in the full port list.
    // Flash, receiving state and state text all go by index, and only the hit area goes by row.
    const int index = inputScroll + row;
    const auto& name = availableInputs[index];
    const auto R = inputRowBounds[(size_t) row];
    const bool on = enabledInputs.contains (name), failed = failedInputs.contains (name), hovered = R.contains (mouse);
    // The highlight lasts kFlashMs after flashTimeMs. Only the time is compared here, so it
    // disappears with the first paint after that.
    const bool flashing = index == flashIndex && PlatformClock::millisecondCounter() - flashTimeMs < (std::uint32_t) kFlashMs;

    g.setColour (on ? accent.withAlpha (hovered ? 0.26f : 0.18f) : juce::Colour (hovered ? 0xE0121620 : 0xE00C1018));
    g.fillRoundedRectangle (R, 3.0f);
    // The order sets the priority: a flash hides the red of a failed port, and red hides the
    // enabled outline. The dot has no flash colour, so a failed port stays recognisable during
    // one.
    g.setColour (flashing ? accent : failed ? kRed : on ? accent.withAlpha (0.55f) : kOffOutline);
    g.drawRoundedRectangle (reducedHalf (R), 3.0f, flashing ? 1.4f : 0.8f);

    const juce::Point<float> dot { L + 12.0f * s, R.getCentreY() };
    g.setColour (failed ? kRed : on ? accent : juce::Colour (0xFF39404D));
    g.fillEllipse (juce::Rectangle<float> (6.0f * s, 6.0f * s).withCentre (dot));

    text (g, name, on ? makeUiFontSemiBold (11.5f) : makeUiFont (11.5f), on ? juce::Colours::white : kGrey,
          box (L + 24.0f * s, R.getY(), W - 130.0f * s, R.getHeight()), left);

    // The halo goes over the dot, so a receiving port glows whatever colour its dot has.
    if (isInputReceiving (index))
    {
        g.setColour (accent.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (12.0f * s, 12.0f * s).withCentre (dot));
    }

    const auto state = getInputStateText (index);
    // The colour is chosen by matching the wording from getInputStateText, so the texts there and
    // here must change together. A text that matches nothing is drawn in kMuted.
    const auto colour = state == "in use elsewhere" ? kRed
                        : state == "receiving"      ? accent
                        : (state.endsWith ("s since last note") || state == "connected, idle") ? kGrey
                                                                                              : kMuted;
    text (g, state, makeUiFont (10.0f), colour, box (L + W - 134.0f * s, R.getY(), 126.0f * s, R.getHeight()), right);
}

//==================================================================================================
void RoutingDialog::paintOutputSection (juce::Graphics& g, float& y, float s, juce::Colour accent, juce::Point<float> mouse)
{
    const float L = contentLeft(), W = (float) (kPanelWidth - 48) * s;
    paintSectionHeader (g, y, s, "HARDWARE MIDI OUT", accent, false);

    // The whole box is the click target for choosing a port.
    outputBoxBounds = { L, y, W, 26.0f * s };
    const auto& B = outputBoxBounds;
    const bool named = outputPortName.isNotEmpty(), hovered = B.contains (mouse);
    g.setColour (named ? accent.withAlpha (hovered ? 0.26f : 0.18f) : juce::Colour (hovered ? 0xE0121620 : 0xE00C1018));
    g.fillRoundedRectangle (B, 3.0f);
    // A failure takes priority over the chosen name, so a port that is named but could not open
    // gets a red outline and dot while its name stays readable.
    g.setColour (outputFailed ? kRed : named ? accent.withAlpha (0.55f) : kOffOutline);
    g.drawRoundedRectangle (reducedHalf (B), 3.0f, 0.8f);
    g.setColour (outputFailed ? kRed : named ? accent : juce::Colour (0xFF39404D));
    g.fillEllipse (juce::Rectangle<float> (6.0f * s, 6.0f * s).withCentre ({ L + 12.0f * s, B.getCentreY() }));
    text (g, named ? outputPortName : juce::String ("None - host only"), named ? makeUiFontSemiBold (11.5f) : makeUiFont (11.5f),
          named ? juce::Colours::white : kGrey, box (L + 24.0f * s, B.getY(), W - 140.0f * s, B.getHeight()), left);
    text (g, outputFailed ? "could not open" : "click to choose", makeUiFont (10.0f), outputFailed ? kRed : kMuted,
          box (L + W - 110.0f * s, B.getY(), 102.0f * s, B.getHeight()), right);

    // The box is 26 tall, so 38 leaves 12 below it. The caption starts one unit higher, 11 below
    // the box.
    y += (10.0f + 28.0f) * s;
    text (g, "Thin dense MPE - bend rate (pressure/CC scale down)", makeUiFont (10.0f), kGrey, box (L, y - 1.0f * s, W, 12.0f * s), left);
    y += 16.0f * s;

    static const char* const rateLabels[] = { "Off", "32", "64", "128", "256" };
    // Labels, outputRateChoices and hit areas are matched by index, so all three must keep the
    // same order and rateChipBounds must not outgrow the five labels. At scale 1 and a width of
    // 500, the chips start 100 apart and are 97 wide.
    for (size_t k = 0; k < rateChipBounds.size(); ++k)
    {
        auto& chip = rateChipBounds[k];
        chip = { L + (float) k * W / 5.0f, y, W / 5.0f - 3.0f * s, 22.0f * s };
        // A rate that is not among the choices leaves every chip unlit.
        const bool selected = outputRate == outputRateChoices[k];
        g.setColour (selected ? accent.withAlpha (0.25f) : juce::Colour (0xE00C1018));
        g.fillRoundedRectangle (chip, 3.0f);
        g.setColour (selected ? accent.withAlpha (0.6f) : kOffOutline);
        g.drawRoundedRectangle (reducedHalf (chip), 3.0f, 0.8f);
        text (g, rateLabels[k], selected ? makeUiFontSemiBold (10.5f) : makeUiFont (10.5f), selected ? juce::Colours::white : kGrey,
              chip.toNearestIntEdges(), centred);
    }

    y += (12.0f + 22.0f) * s;
    paintToggleRow (g, L, y, W, s, "Passthrough", "Also send the DAW's incoming MIDI out this port - off stops loops", passthroughOn,
                    passthroughRow, accent, mouse);
    y += 38.0f * s;

    // This line takes space only while an echo is detected. The 16 units then go into the measured
    // height and the panel grows on the following paint.
    if (echoDetected)
    {
        text (g, "Your DAW is routing this port back into Glimmerode - echo blocked. Remove it from the DAW's MIDI inputs.",
              makeUiFont (10.0f), kAmber, box (L, y, W, 14.0f * s), left);
        y += 16.0f * s;
    }
}

// Draws a row with a label, a subtitle and a switch, and stores the whole row as the hit area
// under id, which must be a valid index into toggleRowBounds. Clicking the text therefore counts
// as much as clicking the switch.
void RoutingDialog::paintToggleRow (juce::Graphics& g, float x, float y, float width, float s, const juce::String& label,
                                    const juce::String& subtitle, bool on, int id, juce::Colour accent, juce::Point<float> mouse)
{
    const juce::Rectangle<float> R { x, y, width, 34.0f * s };
    toggleRowBounds[(size_t) id] = R;

    juce::Path shape;
    shape.addRoundedRectangle (R, 4.0f);
    fillGradient (g, shape, R, juce::Colour (R.contains (mouse) ? 0xE8101820 : 0xE0080C14), juce::Colour (0xF0040810));
    // The cast selects the withAlpha overload that takes 0 to 255. A plain int would be ambiguous
    // between that one and the float overload, which takes 0 to 1. 0x66 is 40 percent.
    g.setColour (on ? accent.withAlpha ((juce::uint8) 0x66) : kOutlineOff);
    g.drawRoundedRectangle (R, 4.0f, on ? 1.0f : 0.6f);

    // The switch is 34 wide and starts 44 from the right, leaving a margin of 10. Its height of 17
    // with 8.5 above centres it in the row of 34.
    const juce::Rectangle<float> T { x + width - 44.0f * s, y + 8.5f * s, 34.0f * s, 17.0f * s };
    g.setColour (on ? accent.withAlpha ((juce::uint8) 0x66) : juce::Colour (0x33FFFFFF));
    g.fillRoundedRectangle (T, 8.5f * s);
    // The knob is 15 wide with an inset of 1. Shifted by 17 it ends at 17 + 1 + 15 = 33 of 34, so
    // the gap is 1 at either end.
    const float k = on ? T.getX() + 17.0f * s : T.getX();
    g.setColour (on ? accent : kSlate);
    g.fillEllipse (k + 1.0f * s, T.getY() + 1.0f * s, 15.0f * s, 15.0f * s);

    text (g, label, makeUiFontSemiBold (13.0f), on ? juce::Colours::white : kChipOff, box (x + 14.0f * s, y, width * 0.3f, 34.0f * s), left);
    // The label may use 30 percent of the width and the subtitle starts after 34 percent, so the
    // two cannot overlap. The subtitle stops 8 short of the switch.
    const float subtitleX = x + 14.0f * s + width * 0.34f;
    text (g, subtitle, makeUiFont (11.0f), on ? juce::Colour (0xFFCBD5E1) : kChipOff,
          box (subtitleX, y, T.getX() - subtitleX - 8.0f * s, 34.0f * s), left);
}

//==================================================================================================
void RoutingDialog::paintModeSection (juce::Graphics& g, float& y, float s, juce::Colour accent, juce::Colour accent2)
{
    const float L = contentLeft(), W = (float) (kPanelWidth - 48) * s;
    paintSectionHeader (g, y, s, "OUTPUT MODE & PITCH", accent, false);

    static const char* const modeLabels[] = { "MPE (Polyphonic)", "Pitch Wheel" };
    // The segment index is the midiOutputMode value itself: 0 is MPE and 1 is the pitch wheel.
    for (int i = 0; i < 2; ++i)
    {
        auto& segment = modeSegmentBounds[(size_t) i];
        segment = { L + (float) i * W / 2.0f, y, W / 2.0f, 28.0f * s };
        const bool selected = midiOutputMode == i;
        paintChip (g, sideRoundedRect (segment, 3.0f, i == 0), segment, selected, accent);
        if (i == 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (std::floor (L + W / 2.0f), y + 2.0f * s, 1.0f, 24.0f * s);
        }
        text (g, modeLabels[i], makeUiFontSemiBold (12.0f), selected ? juce::Colours::white : kChipOff,
              segment.toNearestIntEdges(), centred);
    }
    y += (28.0f + 14.0f + 4.0f) * s;

    // Only the fields of the current mode are filled in below. Emptying them all first keeps the
    // other mode's chips, and a hidden global wheel field, from still reacting to clicks.
    mpeRangeFieldBounds.fill ({});
    globalRangeFieldBounds.fill ({});
    pitchWheelRangeFieldBounds.fill ({});
    globalWheelSwitchBounds = {};

    if (midiOutputMode == 0)
    {
        const auto width = [] (const juce::String& t) { return makeUiFont (12.0f).getStringWidthFloat (t); };
        const float gw = juce::jmax (width ("Global Wheel") + 8.0f * s, 100.0f * s);
        // One column start serves both rows so that their chips line up. The 42 covers the gap of
        // 4, the switch of 30 and 8 of clearance. At scale 1 the minimum of 150 holds until "MPE
        // Bend Range" is wider than 138 or "Global Wheel" wider than 100.
        const float col = std::max ({ gw + 42.0f * s, width ("MPE Bend Range") + 12.0f * s, 150.0f * s });

        text (g, "MPE Bend Range", makeUiFont (12.0f), kLabel, box (L, y, col - 12.0f * s, 20.0f * s), left);
        paintRangeField (g, L + col, y, s, accent, true, false);
        y += 32.0f * s;

        text (g, "Global Wheel", makeUiFont (12.0f), mpeWheelEnabled ? kLabel : juce::Colour (0xFF5B6675), box (L, y, gw, 20.0f * s), left);
        globalWheelSwitchBounds = { L + gw + 4.0f * s, y + 2.0f * s, 30.0f * s, 15.0f * s };
        const auto& S = globalWheelSwitchBounds;
        g.setColour (mpeWheelEnabled ? accent.withAlpha (0.4f) : juce::Colour (0x33FFFFFF));
        g.fillRoundedRectangle (S, 7.5f * s);
        g.setColour (mpeWheelEnabled ? accent : kSlate);
        g.fillEllipse ((mpeWheelEnabled ? S.getX() + 15.0f * s : S.getX()) + 1.0f * s, S.getY() + 1.0f * s, 13.0f * s, 13.0f * s);
        // The range can be edited only while the global wheel is on. Otherwise its hit areas stay
        // empty, but the row takes the same height.
        if (mpeWheelEnabled)
            paintRangeField (g, L + col, y, s, accent, true, true);
        y += 26.0f * s;

        text (g, mpeWheelEnabled ? "Ch1 pitch wheel - bends every sounding note together (MPE convention: 2)"
                                 : "Off - per-note bend only. Turn on to also bend every sounding note with the wheel.",
              makeUiFont (10.0f), kSlate, box (L, y, W - 20.0f * s, 16.0f * s), left);
        y += 14.0f * s;
        // The space for this line is added even when it is left out, so switching the global wheel
        // does not change the panel height.
        if (mpeWheelEnabled)
            text (g, "Always recorded and correct on playback; live preview needs synth master-bend support.", makeUiFont (10.0f),
                  kOutlineOff, box (L, y, W - 20.0f * s, 14.0f * s), left);
        y += 20.0f * s;
        return;
    }

    // Pitch wheel mode has a single range, drawn in the second accent colour to set it apart from
    // the MPE fields.
    const float col = juce::jmax (makeUiFont (12.0f).getStringWidthFloat ("Bend Range") + 12.0f * s, 120.0f * s);
    text (g, "Bend Range", makeUiFont (12.0f), kLabel, box (L, y, col - 12.0f * s, 20.0f * s), left);
    paintRangeField (g, L + col, y, s, accent2, false, false);
    y += 34.0f * s;
    // The same number is given for both directions: a range of 12 reads "12 up / 12 down".
    const auto n = juce::String (monoBendRange);
    text (g, "Set your synth's bend range to " + n + " up / " + n + " down to match.", makeUiFontSemiBold (11.0f), kAmber,
          box (L, y, W, 16.0f * s), left);
    y += 20.0f * s;
    text (g, "All notes on ch1. Pitch wheel follows the active bend curve.", makeUiFont (10.5f), juce::Colours::white.withAlpha (0.4f),
          box (L, y, W, 14.0f * s), left);
    y += 18.0f * s;
}

// Works upwards from the bottom edge, using the height this paint was laid out with and not the
// one just measured. After a height change the footer therefore reaches its final place on the
// repaint that measure requests.
void RoutingDialog::paintFooter (juce::Graphics& g, float h, float s, juce::Colour accent, juce::Point<float> mouse)
{
    const auto& P = panelBounds;
    const float L = contentLeft(), W = (float) (kPanelWidth - 48) * s;
    text (g, "Both outputs can be active simultaneously for previewing + external routing.", makeUiFont (10.0f),
          juce::Colours::white.withAlpha ((juce::uint8) 0x4C), box (L, P.getY() + h - 52.0f * s, W, 14.0f * s), left);

    // 114 from the right with a width of 90 leaves a margin of 24. 54 up with a height of 32
    // leaves 22 below.
    doneButtonBounds = { P.getRight() - 114.0f * s, P.getY() + h - 54.0f * s, 90.0f * s, 32.0f * s };
    const auto& D = doneButtonBounds;
    const auto shape = makeBevelledPanelPath (D, 3.0f, 6.0f);
    fillGradient (g, shape, D, D.contains (mouse) ? accent : divided (accent, 1.1f), divided (accent, 1.4f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2E));
    g.fillRect (D.getX() + 4.0f * s, D.getY(), D.getWidth() - 11.0f * s, 1.2f);
    g.setColour (divided (accent, 1.5f));
    g.strokePath (shape, juce::PathStrokeType (0.8f));
    text (g, "Done", makeUiFontSemiBold (14.0f), juce::Colours::white, D.toNearestIntEdges(), centred);
}

//==================================================================================================
// The bend range fields and the range editor card.
void RoutingDialog::paintRangeField (juce::Graphics& g, float x, float y, float s, juce::Colour colour, bool mpe, bool global)
{
    // global is tested before mpe here and in the next line. Both must pick the same case, or the
    // chips would show one range and store their hit areas for another.
    const int target = global ? globalWheelRange : mpe ? mpePerNoteRange : pitchWheelRange;
    auto& field = global ? globalRangeFieldBounds : mpe ? mpeRangeFieldBounds : pitchWheelRangeFieldBounds;
    const auto& presets = getRangePresets (target);
    const int value = getRangeValue (target);
    const auto plusMinus = juce::String (juce::CharPointer_UTF8 ("\xc2\xb1"));

    // Entry 4 and the offset of 200 belong to the Custom chip, which leaves room for four presets
    // of 50 each. A fifth would be drawn under the Custom chip and have its hit area overwritten.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const juce::Rectangle<float> chip { x + 50.0f * s * (float) i, y - 3.0f * s, 50.0f * s, 28.0f * s };
        field[i] = chip;
        const bool selected = value == presets[i];
        juce::Path shape;
        if (i == 0)
            shape = sideRoundedRect (chip, 3.0f, true);
        else
            shape.addRectangle (chip);
        paintChip (g, shape, chip, selected, colour);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
        g.fillRect (std::floor (chip.getRight()), chip.getY() + 2.0f * s, 1.0f, chip.getHeight() - 4.0f * s);
        text (g, plusMinus + juce::String (presets[i]), selected ? makeUiFontSemiBold (11.0f) : makeUiFont (11.0f),
              selected ? juce::Colours::white : kChipOff, chip.toNearestIntEdges(), centred);
    }

    // A value outside the presets lights the last chip, which then shows the number in place of
    // "Custom". If 7 is not a preset, it reads ±7.
    const bool custom = std::find (presets.begin(), presets.end(), value) == presets.end();
    const auto label = custom ? plusMinus + juce::String (value) : juce::String ("Custom");
    const auto font = custom ? makeUiFontSemiBold (11.0f) : makeUiFont (11.0f);
    // The chip grows with its text but is never narrower than 52, so its hit area does not shrink
    // for short numbers.
    const float width = juce::jmax (font.getStringWidthFloat (label) + 14.0f * s, 52.0f * s);
    const juce::Rectangle<float> chip { x + 200.0f * s, y - 3.0f * s, width, 28.0f * s };
    field[4] = chip;
    juce::Path shape;
    const float corner = juce::jmin (3.0f, chip.getWidth() / 2.0f, chip.getHeight() / 2.0f);
    shape = sideRoundedRect (chip, corner, false);
    paintChip (g, shape, chip, custom, colour);
    text (g, label, font, custom ? juce::Colours::white : kChipOff, chip.toNearestIntEdges(), centred);
}

// Dims the panel and draws the card for typing a range on top, storing the card, Cancel and Apply
// areas. It only shows rangeEditorText and does not change or limit it.
void RoutingDialog::paintRangeEditor (juce::Graphics& g, float s, juce::Colour accent, juce::Point<float> mouse)
{
    const auto& P = panelBounds;
    g.setColour (juce::Colour (0xB0000000));
    g.fillRect (P);

    const float d = juce::jmin (P.getWidth() - 48.0f * s, 320.0f * s);
    rangeEditorCardBounds = { P.getCentreX() - d / 2.0f, P.getCentreY() - 88.0f * s, d, 176.0f * s };
    const auto& K = rangeEditorCardBounds;
    g.setColour (juce::Colour (0xF51A1A20));
    g.fillRoundedRectangle (K, 6.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x61));
    g.drawRoundedRectangle (K.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    g.fillRect (K.getX() + 6.0f * s, K.getY() + 1.0f, d - 12.0f * s, 1.0f);

    static const char* const titles[] = { "Pitch Wheel Range", "MPE Per-Note Range", "Global Wheel Range" };
    static const char* const help[] = { "How far the wheel bends. Match your synth's setting.",
                                        "How far a single note can slide on its own channel.",
                                        "How far the wheel bends every sounding note at once." };
    // Titles and help texts are looked up by the numeric value of the target, so their order must
    // match it. The clamp keeps the lookup inside the three entries.
    const int t = juce::jlimit (0, 2, rangeEditorTarget);
    text (g, titles[t], makeUiFontSemiBold (13.0f), kLabel, box (K.getX(), K.getY() + 16.0f * s, d, 18.0f * s), centred);
    text (g, help[t], makeUiFont (10.5f), kSlate, box (K.getX() + 14.0f * s, K.getY() + 36.0f * s, d - 28.0f * s, 14.0f * s), centred);

    const juce::Rectangle<float> E { K.getX() + 40.0f * s, K.getY() + 60.0f * s, d - 80.0f * s, 44.0f * s };
    g.setColour (juce::Colour (0xFF0D0D11));
    g.fillRoundedRectangle (E, 4.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x8C));
    g.drawRoundedRectangle (E.reduced (0.5f), 4.0f, 1.0f);

    const auto valueFont = makeUiFontSemiBold (24.0f), unitFont = makeUiFont (12.0f);
    const float tw = valueFont.getStringWidthFloat (rangeEditorText), sw = unitFont.getStringWidthFloat (" st");
    // Number, caret and unit are centred as one group. With a text width of 30, a caret of 2 and a
    // unit of 16, it starts 24 left of the centre. The caret's space is counted even while it is
    // hidden, so the text does not shift as it blinks.
    const float m = E.getCentreX() - (2.0f * s + tw + sw) / 2.0f;
    text (g, rangeEditorText, valueFont, juce::Colours::white, box (m, E.getY(), tw + 1.0f, E.getHeight()), left);
    // The caret shows in every other half second of the clock: 1200 / 500 is 2 and visible, 1700 /
    // 500 is 3 and hidden. It blinks only as often as the dialog is repainted.
    if ((PlatformClock::millisecondCounter() / 500) % 2 == 0)
    {
        g.setColour (accent);
        g.fillRect (m + tw + 1.0f, E.getY() + 12.0f * s, 2.0f * s, 20.0f * s);
    }
    text (g, " st", unitFont, kSlate, box (m + tw + 2.0f * s, E.getY(), sw + 1.0f, E.getHeight()), left);

    const float r = E.getY() + 54.0f * s;
    // getIntValue gives 0 for text without a number, so an empty field is excluded below to avoid
    // a warning before anything is typed. The message spells out the limits and must change along
    // with kMinRange and kMaxRange.
    const int typed = rangeEditorText.getIntValue();
    if (rangeEditorText.isNotEmpty() && (typed < kMinRange || typed > kMaxRange))
        text (g, "1-96 semitones", makeUiFont (10.0f), kAmber, box (K.getX(), r - 16.0f * s, d, 12.0f * s), centred);

    // The 40 is made up of two margins of 14 and a gap of 12 between the buttons. A card 320 wide
    // gives buttons of 140.
    const float bw = (d - 40.0f * s) / 2.0f;
    rangeEditorCancelBounds = { K.getX() + 14.0f * s, r, bw, 28.0f * s };
    rangeEditorApplyBounds = { K.getRight() - 14.0f * s - bw, r, bw, 28.0f * s };
    const auto& C = rangeEditorCancelBounds;
    const auto& A = rangeEditorApplyBounds;

    g.setColour (juce::Colour (0x18FFFFFF));
    g.fillRoundedRectangle (C, 4.0f);
    text (g, "Cancel", makeUiFontSemiBold (12.0f), C.contains (mouse) ? kLabel : kChipOff, C.toNearestIntEdges(), centred);

    juce::Path apply;
    apply.addRoundedRectangle (A, 4.0f);
    fillGradient (g, apply, A, A.contains (mouse) ? accent : divided (accent, 1.1f), divided (accent, 1.4f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2E));
    g.fillRect (A.getX() + 4.0f * s, A.getY(), bw - 8.0f * s, 1.2f);
    text (g, "Apply", makeUiFontSemiBold (12.0f), juce::Colours::white, A.toNearestIntEdges(), centred);
}
