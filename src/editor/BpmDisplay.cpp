/*
 * Shows the tempo between a minus and a plus zone and lets the user change it by click, wheel,
 * typing or tapping. The value follows either dawBpm or manualBpm, chosen by linkedToDaw, and a
 * change is stored before announce passes it to the owner. When tempoFromHost is set, left clicks
 * and the wheel go to onHostTempoClick instead of changing anything. Painting also records the
 * text's bounds and font size, which beginTextEdit uses to lay the editor over the number. The tap
 * pad is a separate component that turns click times into a tempo and reports it through a
 * callback.
 */
#include "editor/BpmDisplay.h"

#include "editor/HeaderButtonStyle.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include "GlimmerodeBinaryData.h"

#include <cmath>

namespace
{
using namespace HeaderButtonStyle;

constexpr float kZoneWidth = 22.0f;
// Half a pixel of border plus the zone width; mouseDown and mouseDoubleClick use it as the end of
// the minus zone.
constexpr float kLeftZoneEnd = 22.5f;
constexpr float kHighlightTrim = 9.0f;
constexpr float kLinkedBorderWidth = 0.8f;
constexpr float kManualBorderWidth = 1.5f;
const juce::Colour kManualColour (0xFFF59E0B);
constexpr float kManualBorderAlpha = 0.6f;
const juce::Colour kZoneHover (0xFF1A2030);
constexpr float kZoneFlashAlpha = 0.35f;
const juce::Colour kGlyph (0xFFD0D8E0);
constexpr float kZoneGlyphHeight = 14.82f;
constexpr float kGlyphKerning = 0.01f;
constexpr double kWholeTolerance = 0.0005;
// Tighter than kWholeTolerance, so the editor reveals fractions the display hides: 120.0003 is
// shown as 120 but opens for editing as 120.0003.
constexpr double kTypedTolerance = 0.0001;
constexpr int kTempoDecimals = 4;
constexpr float kLinkBox = 11.0f;
constexpr float kLinkGap = 3.0f;
// Equals a stroke of 2 in the 24-unit space of the link paths after scaling to kLinkBox: 2 * 11 /
// 24.
constexpr float kLinkStroke = 0.9166667f;
constexpr float kLinkAlpha = 0.85f;
const char* const kLinkedPath = "M8 12 L16 12 M9 17 L7 17 C4.2385 17 2 14.7615 2 12 C2 9.2385 4.2385 7 7 7 L9 7 "
                                "M15 7 L17 7 C19.7615 7 22 9.2385 22 12 C22 14.7615 19.7615 17 17 17 L15 17";
const char* const kUnlinkedPath = "M18.84 12.25 L20.56 10.54 C22 9 22 5.5 20.44 3.56 C18.9 2 15.4 2 13.49 3.56 L11.77 5.27 "
                                  "M5.17 11.75 L3.46 13.46 C2 15 2 18.5 3.58 20.53 C5.1 22 8.6 22 10.53 20.53 L12.24 18.82 "
                                  "M8 2 L8 5 M2 8 L5 8 M16 19 L16 22 M19 16 L22 16";
constexpr int kEditorPadX = 16;
constexpr int kEditorMinWidth = 34;
constexpr int kEditorFallbackInset = 20;
// Enough for three digits, the point and kTempoDecimals digits, as in 120.1234.
constexpr int kEditorMaxChars = 8;

constexpr int kTapWidth = 200;
constexpr int kTapHeight = 128;
const juce::Colour kTapBackground (0xFF0D1420);
const juce::Colour kTapPadIdle (0xFF16213A);
constexpr juce::uint8 kTapPadPressedAlpha = 0x47;
const juce::Colour kTapHint (0xFF64748B);

enum MenuItem
{
    // Numbering starts at 1 because JUCE reports a dismissed menu as 0, which then matches no
    // item.
    itemTypeBpm = 1,
    itemTapTempo = 2,
    itemStretch = 3
};

juce::Font zoneGlyphFont()
{
    // The typeface is created once and kept, while the font is built on each call so that its
    // height follows the current UI scale.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (GlimmerodeBinaryData::SairaSemiCondensedRegular_ttf,
                                                                          (size_t) GlimmerodeBinaryData::SairaSemiCondensedRegular_ttfSize);
    juce::Font font (typeface);
    font.setHeight (juce::jlimit (0.1f, 10000.0f, kZoneGlyphHeight * currentUiScaleFactor()));
    return font.withExtraKerningFactor (kGlyphKerning);
}

juce::String trimmedDecimals (double value)
{
    auto text = juce::String (value, kTempoDecimals);
    // The text has four decimals, so the loop stops at the point at the latest and cannot eat
    // zeros of the whole part: "128.5000" becomes "128.5".
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}
} // namespace

//==================================================================================================
BpmDisplay::BpmDisplay()
{
    setTooltip (juce::String (juce::CharPointer_UTF8 ("Tempo \xe2\x80\x94 click center to link/unlink DAW BPM")));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    bpmEditor.setJustification (juce::Justification::centred);
    // Only digits and the point can be entered, so no sign or exponent reaches endTextEdit.
    bpmEditor.setInputRestrictions (kEditorMaxChars, "0123456789.");
    bpmEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0D1117));
    bpmEditor.setColour (juce::TextEditor::textColourId, kManualColour);
    bpmEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x66F59E0B));
    bpmEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    bpmEditor.setColour (juce::TextEditor::outlineColourId, kManualColour);
    bpmEditor.setColour (juce::TextEditor::focusedOutlineColourId, kManualColour);
    bpmEditor.onReturnKey = [this] { endTextEdit (true); };
    // Clicking elsewhere commits the number just like Return; Escape is the way to discard it.
    bpmEditor.onFocusLost = [this] { endTextEdit (true); };
    bpmEditor.onEscapeKey = [this] { endTextEdit (false); };
    // Added hidden. Its visibility doubles as the mark that an edit is in progress, which
    // endTextEdit tests.
    addChildComponent (bpmEditor);
}

BpmDisplay::~BpmDisplay()
{
    stopTimer();
}

juce::String BpmDisplay::formatTempo (double bpm)
{
    // Values within the tolerance of a whole number lose their decimals: 120.0004 reads 120, while
    // 120.001 keeps them.
    if (std::abs (bpm - std::round (bpm)) > kWholeTolerance)
        return trimmedDecimals (bpm);
    return juce::String ((juce::int64) std::llround (bpm));
}

// Start of the plus zone, shared by painting and hit testing so the two agree. A width of 150
// gives 149 + 0.5 - 22 = 127.5.
float BpmDisplay::rightEdge() const noexcept
{
    return juce::jmax ((float) getWidth() - 1.0f, 0.0f) + 0.5f - kZoneWidth;
}

//==================================================================================================
void BpmDisplay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float innerH = juce::jmax (h - 1.0f, 0.0f);
    const float right = rightEdge();
    const bool hovered = isMouseOver (false);
    const auto play = themePlayColour();

    const auto outline = paintPanelFace (g, w, h, hovered, kHighlightTrim);

    if (linkedToDaw)
        strokePanelBorder (g, outline, restingBorder(), kLinkedBorderWidth);
    else
        strokePanelBorder (g, outline, kManualColour.withAlpha (kManualBorderAlpha), kManualBorderWidth);

    const float dividerBottom = innerH + 0.5f - 3.0f;
    // In a very low component the divider would have no height left, so none is drawn.
    if (dividerBottom > 3.5f)
    {
        g.setColour (restingBorder());
        g.fillRect (juce::Rectangle<float> (kZoneWidth, 3.5f, 1.0f, dividerBottom - 3.5f));
        g.fillRect (juce::Rectangle<float> ((float) (int) right, 3.5f, 1.0f, dividerBottom - 3.5f));
    }

    const int mouseX = getMouseXYRelative().x;
    const auto shadeZone = [&] (juce::Rectangle<float> zone, bool flashing, bool hoverShade)
    {
        if (! flashing && ! hoverShade)
            return;
        // The zones are plain rectangles; clipping to the panel outline keeps them inside its
        // shape, and the saved state lifts the clip again afterwards.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outline);
        g.setColour (flashing ? play.withAlpha (kZoneFlashAlpha) : kZoneHover);
        g.fillRect (zone);
    };
    // pressedStep is -1 or 1 while a step flashes and 0 otherwise. The flash colour takes
    // precedence over the hover shade.
    shadeZone ({ 0.5f, 0.5f, kZoneWidth, innerH }, pressedStep == -1, hovered && mouseX <= 21);
    shadeZone ({ right, 0.5f, kZoneWidth, innerH }, pressedStep == 1, hovered && mouseX > (int) right);

    g.setFont (zoneGlyphFont());
    g.setColour (pressedStep == -1 ? play : kGlyph);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")), juce::Rectangle<float> (0.0f, 0.0f, kZoneWidth, h - 1.0f),
                juce::Justification::centred, false);
    g.setColour (pressedStep == 1 ? play : kGlyph);
    g.drawText ("+", juce::Rectangle<float> (right, 0.0f, kZoneWidth, h - 1.0f), juce::Justification::centred, false);

    const auto text = formatTempo (getShownBpm());
    const bool decimals = text.containsChar ('.');
    // Longer readings get a smaller font: "120" uses 14, "99.5" uses 13 and "128.25" uses 12. The
    // size is kept for the text editor.
    textFontSize = text.length() >= 6 ? 12.0f : decimals ? 13.0f : 14.0f;
    const auto font = makeDisplayFontSemiBold (textFontSize);
    const int textWidth = (int) font.getStringWidthFloat (text);
    // Centres the number together with its link symbol, 14 being the gap of 3 plus the box of 11.
    // With right at 127.5 and a text width of 26, x0 is (103 - 40) / 2 + 23.5 = 55.
    const float x0 = ((right - 24.5f) - (float) (textWidth + 14)) / 2.0f + 23.5f;

    // The extra pixel makes up for the fraction cut off textWidth. beginTextEdit reads these
    // bounds later.
    textBounds = { (int) x0, 0, textWidth + 1, (int) innerH };
    g.setFont (font);
    g.setColour (linkedToDaw ? kGlyph : kManualColour);
    g.drawText (text, textBounds, juce::Justification::centred, false);

    auto link = juce::Drawable::parseSVGPath (linkedToDaw ? kLinkedPath : kUnlinkedPath);
    const float scale = kLinkBox / 24.0f;
    // Scaling comes first, so the translation is in final pixels, not in path units.
    link.applyTransform (juce::AffineTransform::scale (scale).translated (x0 + (float) textWidth + kLinkGap,
                                                                          innerH / 2.0f + 0.5f - kLinkBox / 2.0f));
    g.setColour ((linkedToDaw ? play : kManualColour).withAlpha (kLinkAlpha));
    g.strokePath (link, juce::PathStrokeType (kLinkStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==================================================================================================
void BpmDisplay::announce (double bpm)
{
    if (onBpmChanged)
        onBpmChanged (bpm);
}

// Takes over the DAW tempo as the manual value, so a following step or wheel move starts from it
// and not from an older manual one. Does nothing when already manual.
void BpmDisplay::unlink()
{
    if (linkedToDaw)
    {
        linkedToDaw = false;
        manualBpm = dawBpm;
    }
}

void BpmDisplay::step (double delta, int flash)
{
    // Has to come before the addition: linked at 128, a step of 1 must give 129.
    unlink();
    manualBpm = juce::jlimit (kMinBpm, kMaxBpm, manualBpm + delta);
    announce (manualBpm);
    pressedStep = flash;
    // Restarts on each step, so with quick clicks the flash lasts until the given time after the
    // last one.
    startTimer (kStepFlashMs);
    repaint();
}

void BpmDisplay::mouseDown (const juce::MouseEvent& event)
{
    // Handled before the host check, so the menu still opens while the host sets the tempo; typing
    // and tapping are then disabled and stretching stays available.
    if (event.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.addItem (itemTypeBpm, "Type BPM...", ! tempoFromHost);
        menu.addItem (itemTapTempo, "Tap Tempo...", ! tempoFromHost);
        menu.addSeparator();
        menu.addItem (itemStretch, "Stretch MIDI to BPM...");

        // The menu answers later, when this component may be gone; the safe pointer is then null
        // and the result is dropped.
        juce::Component::SafePointer<BpmDisplay> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
        {
            if (safe != nullptr)
                safe->onTempoMenuResult (result);
        });
        return;
    }

    if (tempoFromHost)
    {
        if (onHostTempoClick)
            onHostTempoClick();
        return;
    }

    // Shift makes the step ten times finer.
    const double stepSize = event.mods.isShiftDown() ? 0.1 : 1.0;
    const int x = event.getPosition().x;

    if ((float) x < kLeftZoneEnd)
    {
        step (-stepSize, -1);
        return;
    }

    if ((float) x > rightEdge())
    {
        step (stepSize, 1);
        return;
    }

    if (linkedToDaw)
    {
        // Unlinking freezes the DAW tempo as the manual one, so the number does not jump at the
        // click.
        manualBpm = dawBpm;
        linkedToDaw = false;
        announce (manualBpm);
    }
    else
    {
        linkedToDaw = true;
        announce (dawBpm);
    }

    repaint();
}

void BpmDisplay::mouseDoubleClick (const juce::MouseEvent& event)
{
    const float x = (float) event.getPosition().x;

    // Both limits belong to the centre, the exact complement of the strict tests in mouseDown, so
    // a double click on a step zone does not open the editor.
    if (x >= kLeftZoneEnd && x <= rightEdge())
        beginTextEdit();
}

void BpmDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (tempoFromHost)
    {
        if (onHostTempoClick)
            onHostTempoClick();
        return;
    }

    unlink();
    // The change is proportional to the wheel movement and not rounded: a deltaY of 0.2 adds 1
    // BPM, or 0.1 with Shift.
    manualBpm = juce::jlimit (kMinBpm, kMaxBpm, manualBpm + (double) wheel.deltaY * (event.mods.isShiftDown() ? 0.5 : 5.0));
    announce (manualBpm);
    repaint();
}

void BpmDisplay::timerCallback()
{
    pressedStep = 0;
    // Makes the timer fire once per step: it only has to end the flash.
    stopTimer();
    repaint();
}

//==================================================================================================
void BpmDisplay::beginTextEdit()
{
    const double v = getShownBpm();
    const int w = getWidth(), h = getHeight();
    const int left = juce::jmax (textBounds.getX() - kEditorPadX, 0);
    const int right = juce::jmin (w, textBounds.getRight() + kEditorPadX);
    const int top = juce::jmax (textBounds.getY() - 1, 0);
    const int bottom = juce::jmin (h, textBounds.getBottom() + 1);
    juce::Rectangle<int> box (left, top, right - left, bottom - top);

    // The bounds come from the last paint and may be too small to type in; the editor then takes
    // the component's width less a fixed inset.
    if (box.getWidth() < kEditorMinWidth || box.getHeight() <= 0)
        box = { kEditorFallbackInset, 2, juce::jmax (0, w - 2 * kEditorFallbackInset), juce::jmax (0, h - 4) };

    bpmEditor.setBounds (box);
    // A TextEditor applies setFont to text added afterwards, so the font must be set before the
    // text.
    bpmEditor.setFont (makeDisplayFontSemiBold (textFontSize));
    bpmEditor.setText (std::abs (v - std::round (v)) > kTypedTolerance ? juce::String (v, kTempoDecimals)
                                                                      : juce::String ((juce::int64) std::llround (v)),
                       juce::dontSendNotification);
    bpmEditor.setVisible (true);
    bpmEditor.toFront (false);
    // Focus can only go to a component that is showing, hence after setVisible. Selecting all lets
    // the first key replace the old number.
    bpmEditor.grabKeyboardFocus();
    bpmEditor.selectAll();
}

void BpmDisplay::endTextEdit (bool apply)
{
    // Hiding the focused editor makes it lose focus, which calls this again with apply set. The
    // editor is invisible by then, so the second call ends here; without the test, Escape would
    // commit the text after all.
    if (! bpmEditor.isVisible())
        return;

    const auto text = bpmEditor.getText();
    bpmEditor.setVisible (false);

    if (apply)
    {
        const double typed = text.getDoubleValue();

        // A number outside the limits is dropped, not clamped, and the tempo and link state stay
        // as they were.
        if (typed >= kMinBpm && typed <= kMaxBpm)
        {
            manualBpm = typed;
            linkedToDaw = false;
            announce (typed);
        }
    }

    repaint();
}

void BpmDisplay::onTempoMenuResult (int itemId)
{
    if (itemId == itemTypeBpm)
    {
        beginTextEdit();
        return;
    }

    if (itemId == itemTapTempo)
    {
        auto pad = std::make_unique<TapTempoComp>();
        // The callout arranges itself around its content, so the pad needs its size before the
        // launch.
        pad->setSize (kTapWidth, kTapHeight);
        juce::Component::SafePointer<BpmDisplay> safe (this);
        pad->onTempo = [safe] (double bpm)
        {
            if (safe == nullptr)
                return;
            // State is updated before announce, so an owner that reads the display back in its
            // callback finds the new tempo.
            safe->linkedToDaw = false;
            safe->manualBpm = bpm;
            safe->announce (bpm);
            safe->repaint();
        };
        // The callout box takes ownership of the pad. With no parent given it opens on the
        // desktop, which is why the area is in screen coordinates.
        juce::CallOutBox::launchAsynchronously (std::move (pad), getScreenBounds(), nullptr);
        return;
    }

    if (itemId == itemStretch && onStretchRequested)
        onStretchRequested();
}

//==================================================================================================
BpmDisplay::TapTempoComp::TapTempoComp()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void BpmDisplay::TapTempoComp::mouseDown (const juce::MouseEvent&)
{
    registerTap (juce::Time::getMillisecondCounterHiRes());
}

// Averages the taps of one run into a tempo. A pause longer than kResetAfterMs starts a new run,
// and the first tap of a run yields no tempo since there is no interval yet.
void BpmDisplay::TapTempoComp::registerTap (double nowMs)
{
    if (! tapTimes.empty() && nowMs - tapTimes.back() > kResetAfterMs)
        tapTimes.clear();

    tapTimes.push_back (nowMs);

    if (tapTimes.size() > kMaxTaps)
        tapTimes.erase (tapTimes.begin(), tapTimes.end() - (std::ptrdiff_t) kMaxTaps);

    if (tapTimes.size() >= 2)
    {
        // The gaps in between cancel out, so first and last tap suffice: taps at 0, 500 and 1000
        // ms give 1000 / 2 = 500 ms.
        const double interval = (tapTimes.back() - tapTimes.front()) / (double) (tapTimes.size() - 1);

        // Two taps with the same time stamp would otherwise divide by zero.
        if (interval > 0.0)
        {
            // Rounds to a tenth: 500 ms gives 1200 / 10 = 120.0, and 470 ms gives 1276.6, rounded
            // to 1277, so 127.7.
            const double bpm = juce::jlimit (kMinBpm, kMaxBpm, std::round (600000.0 / interval) / 10.0);
            lastBpm = bpm;
            if (onTempo)
                onTempo (bpm);
        }
    }

    repaint();
}

void BpmDisplay::TapTempoComp::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto accent = ThemeManager::instance().getAccentColour();
    const bool pressed = isMouseButtonDown();

    g.setColour (kTapBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    const float padW = juce::jmax (w - 20.0f, 0.0f);
    // Takes off the margins and a strip for the text line: at 200 by 128 the pad is 180 by 74. The
    // floors keep a small component from producing negative sizes.
    const float padH = juce::jmax (juce::jmax (h - 20.0f, 0.0f) - 34.0f, 0.0f);
    const juce::Rectangle<float> pad (10.0f, 10.0f, padW, padH);
    g.setColour (pressed ? accent.withAlpha (kTapPadPressedAlpha) : kTapPadIdle);
    g.fillRoundedRectangle (pad, 6.0f);
    g.setColour (accent.withAlpha (pressed ? 1.0f : 0.55f));
    g.drawRoundedRectangle ({ 10.5f, 10.5f, padW - 1.0f, padH - 1.0f }, 6.0f, pressed ? 1.6f : 1.0f);

    g.setFont (makeDisplayFontSemiBold (17.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (pressed ? 0xFF : 0xD9)));
    g.drawText ("TAP", pad, juce::Justification::centred, false);

    const float lineH = juce::jmin (h, 30.0f);
    g.setFont (makeDisplayFontSemiBold (14.0f));
    // registerTap does not clear lastBpm when a new run starts, so the previous result stays
    // visible until the second tap replaces it.
    if (lastBpm > 0.0)
    {
        g.setColour (accent);
        g.drawText (juce::String (lastBpm, 1) + " BPM", juce::Rectangle<float> (0.0f, h - lineH, w, lineH),
                    juce::Justification::centred, false);
    }
    else
    {
        g.setColour (kTapHint);
        g.drawText ("tap in rhythm...", juce::Rectangle<float> (0.0f, h - lineH, w, lineH), juce::Justification::centred, false);
    }
}
