// Side panels: the spectrogram panel, the floating card over a scanned audio file. Its five
// collapsible sections tune how the picture is drawn (SPECTROGRAM, CLARITY), how the file is aligned
// and analysed (ALIGN), how the audio is heard (PLAYBACK) and how melodies are traced (TRACE). Here
// are its layout, its painter, its BPM field and the rescan that analysis changes need.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/panels/SpectrogramNoteExtraction.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace ScanPanels;

namespace
{
// Sizes here are for UI scale 1 and are multiplied by the layout's s where they are used: at s =
// 1.5 the card is 232 * 1.5 = 348 px wide.
constexpr float kWidth = 232.0f, kRightGap = 52.0f, kBottomGap = 12.0f, kRadius = 7.0f;
constexpr float kTitleHeight = 30.0f, kTopGap = 8.0f, kHeaderHeight = 22.0f, kHeaderReach = 4.0f, kInner = 12.0f;
// A slider row of 30 splits into 18 above the track for label and value, the 4 px track, and 8
// below it.
constexpr float kSliderRow = 30.0f, kSwitchRow = 22.0f, kValueRow = 20.0f, kTrackTop = 18.0f, kTrackHeight = 4.0f;
constexpr float kButtonGap = 6.0f, kButtonHeight = 24.0f, kBottomPad = 10.0f;
constexpr float kSwitchWidth = 30.0f, kSwitchHeight = 15.0f, kStepSide = 16.0f, kBoxHeight = 16.0f, kStepGap = 2.0f;
constexpr float kMonitorHeight = 16.0f, kMonitorGap = 4.0f, kMonitorPad = 14.0f, kVolumeLabel = 70.0f;
constexpr int kRescanTimerMs = 33;
constexpr int kBpmCharacters = 6;

// Bit k of the mask is set while section k is expanded: a mask of 5 (binary 101) opens sections 0
// and 2.
bool sectionOpen (int sections, int section) { return (sections & (1 << section)) != 0; }

/** The height the expanded section's rows take. */
float sectionRowsHeight (int section)
{
    // These sums must match the rows that layoutSpectrogramPanel hands out for the same section,
    // because the card's height is taken from here before any row is placed. The spectrogram
    // section, for instance, has three sliders and a switch: 3 * 30 + 22 = 112. A row added on one
    // side only would move the bottom buttons out of step with the card's lower edge.
    switch (section)
    {
        case spectrogramSection: return 3.0f * kSliderRow + kSwitchRow;
        case claritySection:     return 3.0f * kSliderRow;
        case alignSection:       return 5.0f * kValueRow;
        case playbackSection:    return 2.0f * kSwitchRow;
        case traceSection:       return 2.0f * kSliderRow + kSwitchRow;
        default:                 return 0.0f;
    }
}

// The detail setting is either the blend value, shown as BLEND, or a step whose window size is
// shown. The layout measures this same text, so the button's width changes with the setting.
juce::String fftButtonText (const SpectrogramScanner& scanner)
{
    const int detail = scanner.settings.detail;
    return "FFT " + (detail == SpectrogramScanner::kDetailBlend ? juce::String ("BLEND")
                                                                 : juce::String (SpectrogramScanner::windowSize (detail)));
}

// The panel's fonts have no arrow glyphs: the disclosure and menu triangles are drawn.
constexpr float kTriangle = 6.0f, kTriangleGap = 4.0f;

// The size is the length of the triangle's base; its depth is 0.6 of that, centred on the given
// point. At size 6 the downward one is 6 wide and 3.6 high. Without pointsDown it points right, as
// for a closed section.
void paintTriangle (juce::Graphics& g, juce::Point<float> centre, float size, bool pointsDown, juce::Colour colour)
{
    const float h = size / 2.0f;
    juce::Path triangle;
    if (pointsDown)
        triangle.addTriangle (centre.x - h, centre.y - h * 0.6f, centre.x + h, centre.y - h * 0.6f, centre.x, centre.y + h * 0.6f);
    else
        triangle.addTriangle (centre.x - h * 0.6f, centre.y - h, centre.x - h * 0.6f, centre.y + h, centre.x + h * 0.6f, centre.y);
    g.setColour (colour);
    g.fillPath (triangle);
}

// The layout measures the monitor labels with this font and the painter draws them with it, so
// both must keep using it for the segments to fit their text.
juce::Font monitorFont() { return makeUiFontSemiBold (9.0f); }
constexpr std::array<const char*, 3> kMonitorLabels { "AUDIO", "MIDI", "BOTH" };

// Only the corner radius follows s; the outline stays 1 px wide and is inset by half a pixel so
// that the stroke falls inside the box.
void drawValueBox (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, float s)
{
    g.setColour (juce::Colour (0x1affffff));
    g.fillRoundedRectangle (box, 4.0f * s);
    g.setColour (juce::Colour (0x22ffffff));
    g.drawRoundedRectangle (box.reduced (0.5f), 4.0f * s, 1.0f);
    g.setColour (juce::Colour (0xffe4ebf5));
    g.setFont (makeUiFontSemiBold (10.0f));
    g.drawText (text, box, juce::Justification::centred, false);
}

void drawStepBox (juce::Graphics& g, juce::Rectangle<float> box, const char* sign, float s)
{
    g.setColour (juce::Colour (0x22ffffff));
    g.fillRoundedRectangle (box, 3.0f * s);
    g.setColour (juce::Colour (0xffdfe7f2));
    g.setFont (makeUiFontSemiBold (12.0f));
    g.drawText (sign, box, juce::Justification::centred, false);
}

// Draws across the whole row from its left edge, so a value or control can share the row at the
// right. It leaves its colour and font set on g; callers set their own before drawing more text.
void drawRowLabel (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (makeDisplayFontSemiBold (11.0f));
    g.drawText (text, row, juce::Justification::centredLeft, false);
}
} // namespace

//==================================================================================================
SpectrogramPanelLayout ScanPanels::layoutSpectrogramPanel (juce::Rectangle<int> gridArea, const ScanPanelsState& state,
                                                           const SpectrogramScanner& scanner, int sections, float s)
{
    // Rectangles that are never assigned stay empty, and that is how the painter knows that a
    // row's section is closed.
    SpectrogramPanelLayout l;
    // With neither a picture nor a result there is no card: the layout goes back before shown is
    // set, and the painter stops on that.
    if (! scanner.hasImage() && ! scanner.hasResult())
        return l;

    l.shown = true;
    l.s = s;
    const auto grid = gridArea.toFloat();
    const bool collapsed = state.spectrogramPanelCollapsed;

    // The height is summed first because the card is placed from its bottom edge. At s = 1 with
    // all five sections closed it is 30 + 8 + 5 * 22 + 2 * (6 + 24) + 10 = 218; each open section
    // adds its rows, so an open CLARITY makes it 308.
    float height = kTitleHeight * s;
    if (! collapsed)
    {
        height += (kTopGap + (float) numSections * kHeaderHeight + 2.0f * (kButtonGap + kButtonHeight) + kBottomPad) * s;
        for (int k = 0; k < numSections; ++k)
            if (sectionOpen (sections, k))
                height += sectionRowsHeight (k) * s;
    }

    const float w = kWidth * s;
    // The offset moves the card from its resting place near the grid's bottom-right corner, and
    // the result is held inside the grid. For a grid from 0 to 1000 at s = 1 the card rests at
    // 1000 - 232 - 52 = 716; an offset of 100 asks for 816 and gets 768. The inner jmax keeps the
    // upper limit from falling below the lower one, which jlimit requires, so in a grid narrower
    // than the card the left edges meet.
    const float x = juce::jlimit (grid.getX(), juce::jmax (grid.getX(), grid.getRight() - w),
                                  grid.getRight() - w - kRightGap * s + state.spectrogramPanelOffset.x);
    // Being measured from the bottom, the card grows upwards when a section opens, until its top
    // meets the grid's. In a grid too short for it the top edge wins and the lower part runs past
    // the bottom, which keeps the title strip in view.
    const float y = juce::jlimit (grid.getY(), juce::jmax (grid.getY(), grid.getBottom() - height),
                                  grid.getBottom() - height - kBottomGap * s + state.spectrogramPanelOffset.y);
    l.body = { x, y, w, height };
    l.titleStrip = l.body.withHeight (kTitleHeight * s);

    // Text width plus 14 of padding and 10 for the triangle and its gap. The right edge is fixed
    // 12 px inside the card, so a longer text extends the button to the left.
    const auto fftWidth = (float) monitorFont().getStringWidthFloat (fftButtonText (scanner)) + (14.0f + kTriangle + kTriangleGap) * s;
    l.fftButton = { l.body.getRight() - 12.0f * s - fftWidth, l.titleStrip.getCentreY() - 8.0f * s, fftWidth, 16.0f * s };

    // A collapsed card is just the title strip, as its height had nothing added; all rows below
    // keep empty rectangles.
    if (collapsed)
        return l;

    const float left = x + kInner * s, innerWidth = w - 2.0f * kInner * s;
    float top = l.titleStrip.getBottom() + kTopGap * s;
    // Takes an unscaled height, returns the next full-width row and moves top below it, so the
    // order of the calls is the order on the card. At s = 1 a row is 232 - 24 = 208 wide.
    const auto nextRow = [&] (float rowHeight)
    {
        const juce::Rectangle<float> row (left, top, innerWidth, rowHeight * s);
        top += rowHeight * s;
        return row;
    };
    // Records two rectangles per slider: the whole row, which the painter registers as the
    // control, and the thin track, which shows the value.
    const auto slider = [&] (int id)
    {
        const auto row = nextRow (kSliderRow);
        l.sliderRows[(size_t) id] = row;
        l.sliders[(size_t) id] = { row.getX(), row.getY() + kTrackTop * s, row.getWidth(), kTrackHeight * s };
    };
    // The width is unscaled; the box is 16 high and centred in its row, ending at the row's right
    // edge.
    const auto rightBox = [&] (juce::Rectangle<float> row, float width)
    {
        return juce::Rectangle<float> (row.getRight() - width * s, row.getCentreY() - kBoxHeight * s / 2.0f, width * s, kBoxHeight * s);
    };
    const auto switchIn = [&] (juce::Rectangle<float> row)
    {
        return juce::Rectangle<float> (row.getRight() - kSwitchWidth * s, row.getCentreY() - kSwitchHeight * s / 2.0f,
                                       kSwitchWidth * s, kSwitchHeight * s);
    };
    // Built from the right: plus box, value, minus box, so steps[0] lowers and steps[1] raises.
    // With a value width of 40 at s = 1 and the row ending at 208, plus spans 192 to 208, the
    // value 150 to 190 and minus 132 to 148.
    const auto stepper = [&] (juce::Rectangle<float> row, float valueWidth, std::array<juce::Rectangle<float>, 2>& steps,
                              juce::Rectangle<float>& value)
    {
        steps[1] = rightBox (row, kStepSide);
        value = steps[1].withWidth (valueWidth * s).withRightX (steps[1].getX() - kStepGap * s);
        steps[0] = steps[1].withRightX (value.getX() - kStepGap * s);
    };

    for (int k = 0; k < numSections; ++k)
    {
        // Closed sections get a header too, since it is their only visible part. It reaches 4 px
        // past the rows on both sides, and the painter takes that reach off again when it draws.
        l.headers[(size_t) k] = nextRow (kHeaderHeight).expanded (kHeaderReach * s, 0.0f);
        if (! sectionOpen (sections, k))
            continue;

        switch (k)
        {
            case spectrogramSection:
                slider (thresholdSlider);
                slider (opacitySlider);
                slider (brightnessSlider);
                l.overlayRow = nextRow (kSwitchRow);
                l.overlaySwitch = switchIn (l.overlayRow);
                break;
            case claritySection:
                slider (blurSlider);
                slider (focusSlider);
                slider (chokeSlider);
                break;
            case alignSection:
                l.bpmRow = nextRow (kValueRow);
                l.bpmBox = rightBox (l.bpmRow, 56.0f);
                l.offsetRow = nextRow (kValueRow);
                l.offsetBox = rightBox (l.offsetRow, 68.0f);
                l.octaveRow = nextRow (kValueRow);
                stepper (l.octaveRow, 40.0f, l.octaveSteps, l.octaveValue);
                l.tuneRow = nextRow (kValueRow);
                stepper (l.tuneRow, 52.0f, l.tuneSteps, l.tuneValue);
                l.channelRow = nextRow (kValueRow);
                l.channelBox = rightBox (l.channelRow, 64.0f);
                break;
            case playbackSection:
            {
                l.monitorRow = nextRow (kSwitchRow);
                float right = l.monitorRow.getRight();
                // The segments are as wide as their labels, so they are placed from the right edge
                // inwards, starting with BOTH; AUDIO ends up leftmost, wherever the widths put it.
                for (int i = 2; i >= 0; --i)
                {
                    const float bw = monitorFont().getStringWidthFloat (kMonitorLabels[(size_t) i]) + kMonitorPad * s;
                    l.monitor[(size_t) i] = { right - bw, l.monitorRow.getCentreY() - kMonitorHeight * s / 2.0f, bw, kMonitorHeight * s };
                    right -= bw + kMonitorGap * s;
                }
                // This slider bypasses the helper above because its label stands beside the track,
                // not over it: the label takes 70 and the track the remaining 138 of 208 at s = 1,
                // centred in the lower switch row.
                const auto row = nextRow (kSwitchRow);
                l.sliderRows[audioVolumeSlider] = row;
                l.sliders[audioVolumeSlider] = { row.getX() + kVolumeLabel * s, row.getCentreY() - kTrackHeight * s / 2.0f,
                                                 row.getWidth() - kVolumeLabel * s, kTrackHeight * s };
                break;
            }
            case traceSection:
                l.traceRow = nextRow (kSwitchRow);
                l.traceSwitch = switchIn (l.traceRow);
                slider (smoothingSlider);
                slider (quantizeSlider);
                break;
            default:
                break;
        }
    }

    // These gaps and heights are the ones counted in the card's height. With every section closed
    // at s = 1, Extract spans 154 to 178 below the card's top and Clear 184 to 208, which leaves
    // the bottom pad of 10 in 218.
    top += kButtonGap * s;
    l.extract = nextRow (kButtonHeight);
    top += kButtonGap * s;
    l.clear = nextRow (kButtonHeight);
    return l;
}

//==================================================================================================
void PianoRollEditor::paintSpectrogramPanel (juce::Graphics& g)
{
    // Emptied before the early returns, so a card that is hidden or collapsed leaves none of the
    // previous paint's rectangles behind.
    cardBounds->scanPanelBounds = {};
    cardBounds->scanPanelControlBounds.clear();
    cardBounds->scanPanelOctaveBounds = {};
    cardBounds->scanPanelOverlayToggleBounds = {};

    if (processor == nullptr)
        return;

    auto& scanner = processor->getSpectrogramScanner();
    auto& state = ScanPanelsState::of (*this);
    const int sections = UserSettings::instance().scanPanelSections;
    const auto l = layoutSpectrogramPanel (RollCoordinateSteps { *this }.getGridArea(), state, scanner, sections, currentUiScaleFactor());
    if (! l.shown)
        return;

    const float s = l.s;
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto targets = targetsOf (*processor, state);
    const bool collapsed = state.spectrogramPanelCollapsed;
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::spectrogramPanel);

    {
        juce::ColourGradient fill (juce::Colour (0xf20e1220), 0.0f, l.body.getY(), juce::Colour (0xf2060a12), 0.0f, l.body.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (l.body, kRadius * s);
        g.setColour (juce::Colour (0xff39465e));
        // The stroke is s wide and centred on its path, so an inset of half of s keeps it within
        // the body.
        g.drawRoundedRectangle (l.body.reduced (0.5f * s), kRadius * s, s);
    }

    // Title strip: name, lock badge, grip dots and the FFT menu button.
    {
        juce::Path strip;
        // The lower corners are rounded only when collapsed, because the strip is then the whole
        // card; otherwise it meets the rows with a straight edge.
        strip.addRoundedRectangle (l.titleStrip.getX(), l.titleStrip.getY(), l.titleStrip.getWidth(), l.titleStrip.getHeight(),
                                   kRadius * s, kRadius * s, true, true, collapsed, collapsed);
        g.setColour (juce::Colour (0x14ffffff));
        g.fillPath (strip);
        g.setColour (juce::Colours::white);
        g.setFont (makeDisplayFontSemiBold (13.0f));
        g.drawText ("Scan", l.titleStrip.withTrimmedLeft (14.0f * s), juce::Justification::centredLeft, false);

        if (panelFlags.spectrogramPanelLocked)
        {
            // Fits between the title and the grip dots: at s = 1 the badge ends 100 px from the
            // card's left edge and the first dot starts at 103.
            const juce::Rectangle<float> badge (l.titleStrip.getX() + 56.0f * s, l.titleStrip.getCentreY() - 7.0f * s, 44.0f * s, 14.0f * s);
            g.setColour (juce::Colour (0x40f59e0b));
            g.fillRoundedRectangle (badge, 3.0f * s);
            g.setColour (juce::Colour (0xfff59e0b));
            g.setFont (makeUiFontSemiBold (8.5f));
            g.drawText ("LOCKED", badge, juce::Justification::centred, false);
        }

        g.setColour (juce::Colour (0x28ffffff));
        // Five 2 px squares, 6 px apart, around the strip's centre: at s = 1 they cover 26 px.
        for (int i = -2; i <= 2; ++i)
            g.fillRect (l.titleStrip.getCentreX() + (float) i * 6.0f * s - s, l.titleStrip.getCentreY() - s, 2.0f * s, 2.0f * s);

        const auto pill = l.fftButton;
        g.setColour (accent.withAlpha (0.12f));
        g.fillRoundedRectangle (pill, pill.getHeight() / 2.0f);
        g.setColour (accent.withAlpha (0.35f));
        g.drawRoundedRectangle (pill.reduced (0.5f), pill.getHeight() / 2.0f, 1.0f);
        // The triangle is centred on the right edge of this area, 10 px inside the pill at s = 1,
        // so the text must be kept to the left of it.
        const auto textArea = pill.withTrimmedRight ((kTriangle + kTriangleGap) * s);
        g.setColour (accent.brighter (0.3f));
        g.setFont (makeDisplayFontSemiBold (9.5f));
        g.drawText (fftButtonText (scanner), textArea.withTrimmedLeft (4.0f * s), juce::Justification::centred, false);
        paintTriangle (g, { textArea.getRight(), pill.getCentreY() }, kTriangle * s, true, accent.brighter (0.3f));
    }

    // The body and the FFT button are registered before the collapsed test because they exist in
    // both states; everything after it belongs to the expanded card.
    cardBounds->scanPanelBounds = l.body;
    cardBounds->scanPanelControlBounds.push_back (l.fftButton);

    if (collapsed)
        return;

    for (int k = 0; k < numSections; ++k)
    {
        const auto header = l.headers[(size_t) k];
        // The divider, triangle and text line up with the rows, while the hover test and the
        // registered control use the wider header.
        const auto inner = header.reduced (kHeaderReach * s, 0.0f);
        g.setColour (juce::Colour (0x16ffffff));
        g.fillRect (inner.getX(), inner.getY(), inner.getWidth(), 1.0f);
        const bool open = sectionOpen (sections, k);
        const auto headerColour = juce::Colour (header.contains (mouse) ? 0xff9fb0c8 : 0xff5f7089);
        paintTriangle (g, { inner.getX() + kTriangle * s / 2.0f, inner.getCentreY() }, kTriangle * s, open, headerColour);
        g.setColour (headerColour);
        g.setFont (makeDisplayFontSemiBold (10.0f));
        g.drawText (sectionNames[(size_t) k], inner.withTrimmedLeft ((kTriangle + 2.0f * kTriangleGap) * s),
                    juce::Justification::centredLeft, false);
        // A closed section shows a summary of its values at the right, in the place where an open
        // one has only its name.
        if (! open)
        {
            g.setColour (juce::Colour (0xff48566c));
            g.setFont (makeUiFont (9.5f));
            g.drawText (sectionSummary (k, targets, state.traceEnabled), inner, juce::Justification::centredRight, false);
        }
        cardBounds->scanPanelControlBounds.push_back (header);
    }

    // Sliders (Audio vol is drawn with the monitor row's colours and a knob).
    const bool monitoring = scanner.audioPlayback.load (std::memory_order_acquire);
    for (int id = 0; id < numSliderIds; ++id)
    {
        const auto track = l.sliders[(size_t) id];
        // An empty track means that the slider's section is closed, so this loop needs no
        // knowledge of which section holds which slider.
        if (track.isEmpty())
            continue;

        const auto row = l.sliderRows[(size_t) id];
        const float position = sliderPosition (id, targets);
        // The full row is registered rather than the 4 px track, which gives the pointer a much
        // taller target.
        cardBounds->scanPanelControlBounds.push_back (row);

        if (id == audioVolumeSlider)
        {
            // Dull colours show that audio playback is off; the row has already been registered
            // above, so it counts as a control in either state.
            drawRowLabel (g, row, sliderLabel (id), juce::Colour (monitoring ? 0xffdfe7f2 : 0xff5f6f88));
            // The cast picks the 0 to 255 overload of withAlpha. A plain int would be ambiguous
            // between that one and the 0 to 1 float overload used for the accent below.
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (monitoring ? 0x1e : 0x10)));
            g.fillRoundedRectangle (track, 2.0f * s);
            g.setColour (accent.withAlpha (monitoring ? 0.85f : 0.3f));
            g.fillRoundedRectangle (track.withWidth (juce::jmax (3.0f * s, track.getWidth() * position)), 2.0f * s);
            const float knob = 7.0f * s;
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (monitoring ? 0xff : 0x66)));
            // The knob's centre travels the full track, so at either end half of it, 3.5 px at s =
            // 1, hangs over; the card's inner margin has room for that.
            g.fillEllipse (track.getX() + track.getWidth() * position - knob / 2.0f, track.getCentreY() - knob / 2.0f, knob, knob);
            continue;
        }

        // Label and value share the strip above the track, 16 px high at s = 1, one from the left
        // and the other from the right; it ends 2 px before the track begins.
        drawRowLabel (g, row.withHeight (kTrackTop * s - 2.0f * s), sliderLabel (id), juce::Colour (0xff9fb0c8));
        g.setColour (juce::Colour (0xffe4ebf5));
        g.setFont (makeUiFontSemiBold (10.5f));
        g.drawText (sliderText (id, targets), row.withHeight (kTrackTop * s - 2.0f * s), juce::Justification::centredRight, false);
        g.setColour (juce::Colour (0x1effffff));
        g.fillRoundedRectangle (track, 2.0f * s);
        g.setColour (accent.withAlpha (0.85f));
        // The filled part never gets narrower than 3 px times s, so a slider at its lowest
        // position still shows a mark. At s = 1 a 208 px track at 0.25 is filled for 52 px.
        g.fillRoundedRectangle (track.withWidth (juce::jmax (3.0f * s, track.getWidth() * position)), 2.0f * s);
    }

    // Draws nothing when the switch's section is closed. Only the switch itself is registered as a
    // control, not its label or the rest of the row.
    const auto switchRow = [&] (juce::Rectangle<float> row, juce::Rectangle<float> sw, const char* label, bool on)
    {
        if (sw.isEmpty())
            return;
        drawRowLabel (g, row, label, juce::Colour (on ? 0xffdfe7f2 : 0xff9fb0c8));
        paintSwitch (g, sw, on, accent, sw.getHeight() - 4.0f, 2.0f);
        cardBounds->scanPanelControlBounds.push_back (sw);
    };
    switchRow (l.overlayRow, l.overlaySwitch, "Overlay notes", UserSettings::instance().getScanOverlayOnTop());
    switchRow (l.traceRow, l.traceSwitch, "Trace", state.traceEnabled);
    // Empty while the SPECTROGRAM section is closed, as the layout then never placed the switch.
    cardBounds->scanPanelOverlayToggleBounds = l.overlaySwitch;

    // The five ALIGN rows are laid out together, so the BPM box alone tells whether all of them
    // are there.
    if (! l.bpmBox.isEmpty())
    {
        const auto& settings = scanner.settings;
        drawRowLabel (g, l.bpmRow, "BPM", juce::Colour (0xff9fb0c8));
        drawValueBox (g, l.bpmBox, bpmText (settings.audioBpm), s);
        drawRowLabel (g, l.offsetRow, "Offset", juce::Colour (0xff9fb0c8));
        drawValueBox (g, l.offsetBox, offsetText (settings.offsetBeats), s);
        drawRowLabel (g, l.octaveRow, "Octave", juce::Colour (0xff9fb0c8));
        drawStepBox (g, l.octaveSteps[0], "-", s);
        drawValueBox (g, l.octaveValue, octaveText (settings.octaveShift), s);
        drawStepBox (g, l.octaveSteps[1], "+", s);
        drawRowLabel (g, l.tuneRow, "Tune", juce::Colour (0xff9fb0c8));
        drawStepBox (g, l.tuneSteps[0], "-", s);
        // Rounded for display only: a tuning of 440.4 reads 440 Hz while the setting keeps its
        // fraction.
        drawValueBox (g, l.tuneValue, juce::String (juce::roundToInt (settings.tuneHz)) + " Hz", s);
        drawStepBox (g, l.tuneSteps[1], "+", s);
        drawRowLabel (g, l.channelRow, "Channel", juce::Colour (0xff9fb0c8));
        // The limit keeps the index within the three names, so a setting of 5 would show the last
        // one; the setting itself is not changed.
        drawValueBox (g, l.channelBox, channelNames[(size_t) juce::jlimit (0, 2, settings.channel)], s);
        // For octave and tune only the step boxes are controls; the values between them are just
        // shown.
        for (auto r : { l.bpmBox, l.offsetBox, l.octaveSteps[0], l.octaveSteps[1], l.tuneSteps[0], l.tuneSteps[1], l.channelBox })
            cardBounds->scanPanelControlBounds.push_back (r);
        cardBounds->scanPanelOctaveBounds = l.octaveSteps;
    }

    if (! l.monitorRow.isEmpty())
    {
        drawRowLabel (g, l.monitorRow, "Monitor", juce::Colour (0xff9fb0c8));
        // The mode is compared with the label index: 0 lights AUDIO, 1 MIDI and 2 BOTH.
        const int mode = monitorMode (targets);
        for (int i = 0; i < 3; ++i)
        {
            const auto b = l.monitor[(size_t) i];
            const float r = b.getHeight() / 2.0f;
            if (i == mode)
            {
                g.setColour (accent);
                g.fillRoundedRectangle (b, r);
            }
            else
            {
                g.setColour (juce::Colour (0x14ffffff));
                g.fillRoundedRectangle (b, r);
                g.setColour (juce::Colour (0x28ffffff));
                g.drawRoundedRectangle (b.reduced (0.5f), r, 1.0f);
            }
            g.setColour (juce::Colour (i == mode ? 0xff06121c : 0xff9fb0c8));
            g.setFont (monitorFont());
            g.drawText (kMonitorLabels[(size_t) i], b, juce::Justification::centred, false);
            cardBounds->scanPanelControlBounds.push_back (b);
        }
    }

    // The two buttons.
    const bool extracting = state.isExtracting();
    const float radius = 6.0f * s;
    // The Extract button doubles as the cancel button during a run, in line with extractMidi,
    // which stops a running job when called again; stronger colours and another text mark that
    // state.
    g.setColour (accent.withAlpha (extracting ? 0.28f : 0.13f));
    g.fillRoundedRectangle (l.extract, radius);
    g.setColour (accent.withAlpha (extracting ? 0.7f : 0.35f));
    g.drawRoundedRectangle (l.extract.reduced (0.5f), radius, 1.0f);
    g.setColour (extracting ? juce::Colours::white : accent.withAlpha ((juce::uint8) 0xf2));
    g.setFont (makeDisplayFontSemiBold (11.0f));
    g.drawText (extracting ? "Extracting...  (click to cancel)" : "Extract MIDI (mono)", l.extract, juce::Justification::centred, false);

    g.setColour (juce::Colour (0x1aff5f5f));
    g.fillRoundedRectangle (l.clear, radius);
    g.setColour (juce::Colour (0x4dff5f5f));
    g.drawRoundedRectangle (l.clear.reduced (0.5f), radius, 1.0f);
    g.setColour (juce::Colour (0xffffa1a1));
    // Uses the font set for the Extract text above, so the two buttons change together.
    g.drawText ("Clear Scan", l.clear, juce::Justification::centred, false);
    cardBounds->scanPanelControlBounds.push_back (l.extract);
    cardBounds->scanPanelControlBounds.push_back (l.clear);
}

//==================================================================================================
void ScanPanels::rescan (PianoRollEditor& roll, SpectrogramScanner& scanner)
{
    // The analysis settings act on the file's samples, not on the finished picture, so the scanner
    // has to load the file again. Callers store the new setting first.
    scanner.reloadIfFileExists();
    // Sets the roll's timer to about 30 ticks a second, replacing its interval if it was already
    // running.
    roll.startTimer (kRescanTimerMs);
}

// Builds and fills the field but attaches neither callbacks nor a parent; openSpectrogramBpmField
// does both, and the caller owns the result.
std::unique_ptr<juce::TextEditor> ScanPanels::makeSpectrogramBpmField (double audioBpm, juce::Colour accent)
{
    auto field = std::make_unique<juce::TextEditor> ("spectrogramBpm");
    field->setMultiLine (false);
    field->setFont (makeUiFontSemiBold (11.0f));
    field->setJustification (juce::Justification::centred);
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0a0f1a));
    field->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field->setColour (juce::TextEditor::outlineColourId, accent.withAlpha ((juce::uint8) 0xcc));
    field->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    // Digits and the point only, so no minus sign can be typed; six characters hold a value such
    // as 174.55.
    field->setInputRestrictions (kBpmCharacters, "0123456789.");
    // A BPM of zero or less counts as not set and opens an empty field; 128 opens as 128.0.
    field->setText (audioBpm > 0.0 ? juce::String (audioBpm, 1) : juce::String(), juce::dontSendNotification);
    return field;
}

void ScanPanels::openSpectrogramBpmField (PianoRollEditor& roll, SpectrogramScanner& scanner, juce::Rectangle<float> bpmBox)
{
    // The box is empty when the card is collapsed or the ALIGN section is closed, and the field
    // then has no place to go.
    if (bpmBox.isEmpty())
        return;

    auto& state = ScanPanelsState::of (roll);
    if (state.spectrogramBpmField != nullptr)
        roll.removeChildComponent (state.spectrogramBpmField.get());
    state.spectrogramBpmField = makeSpectrogramBpmField (scanner.settings.audioBpm, ThemeManager::instance().getAccentColour());
    auto& field = *state.spectrogramBpmField;
    auto* owner = &scanner;
    auto* editor = &roll;
    // Return and a lost focus both apply the text, while Escape drops it. The callbacks hold plain
    // pointers, so the roll and the scanner must outlive the field.
    field.onReturnKey = [editor, owner] { commitSpectrogramBpmField (*editor, *owner, true); };
    field.onFocusLost = [editor, owner] { commitSpectrogramBpmField (*editor, *owner, true); };
    field.onEscapeKey = [editor, owner] { commitSpectrogramBpmField (*editor, *owner, false); };
    // A little larger than the painted box, to cover it: 56 by 16 becomes about 68 by 22. The
    // margin does not follow the UI scale.
    field.setBounds (bpmBox.expanded (6.0f, 3.0f).toNearestInt());
    roll.addAndMakeVisible (field);
    field.toFront (false);
    // Comes last because a component can take the keyboard focus only once it is showing on
    // screen.
    field.grabKeyboardFocus();
}

void ScanPanels::commitSpectrogramBpmField (PianoRollEditor& roll, SpectrogramScanner& scanner, bool apply)
{
    auto& state = ScanPanelsState::of (roll);
    // Ends the nested call that hiding the field sets off, and any commit that comes when no field
    // is open.
    if (state.spectrogramBpmField == nullptr)
        return;

    // Taken out of its member first: hiding it loses the focus, which calls here again and finds
    // no field.
    std::unique_ptr<juce::TextEditor> field (state.spectrogramBpmField.release());
    const auto text = field->getText();

    if (apply)
    {
        // Text without a number parses as 0, so an empty field, like a typed 0, stores -1, the
        // mark for no BPM; 128.5 is stored as it is.
        const double bpm = text.trim().getDoubleValue();
        scanner.settings.audioBpm = bpm > 0.0 ? bpm : -1.0;
        // The new BPM must be in the settings before this, since the rescan works from them.
        // Escape skips both steps and leaves the scan as it was.
        rescan (roll, scanner);
    }

    field->setVisible (false);
    // This runs inside the field's own callbacks, so destroying the field here would pull it away
    // from the code still running in it; its release is left for later.
    releaseChildAsync (roll, field);
    roll.repaint();
}
