// Side panels: the Scan Audio panel, the modal card that a dropped audio file opens. It names the
// file and asks for the audio's own tempo, the channel and the analysis detail (and, stand-alone,
// whether the transport takes the audio's tempo) before "Scan" hands them to the processor's
// spectrogram scanner.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "pianoroll/panels/PanelLook.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollCardBounds.h"

namespace
{
// Lays out, opens, closes and paints the card that takes the settings of an audio scan. One layout
// function works out every rectangle from the roll's bounds, the row count and the UI scale, and
// the painter draws from that same result. Opening resets the choices and creates the tempo field,
// which gets its bounds only when the card is painted. Closing reads the field and, when a scan is
// wanted and the file exists, fills in the scanner's settings before starting it. The path,
// channel, tempo switch and field are shared through ScanPanelsState, while the detail choice is
// read from the scanner's own settings.
constexpr float kWidth = 720.0f, kBaseHeight = 276.0f, kRowHeight = 44.0f, kRadius = 10.0f;
constexpr float kInset = 30.0f, kTitleTop = 24.0f, kFileGap = 34.0f, kLineGap = 28.0f, kBoxGap = 32.0f;
constexpr float kBoxPad = 10.0f, kControlInset = 16.0f;
constexpr float kBpmBoxWidth = 124.0f, kBpmBoxHeight = 34.0f;
constexpr float kChannelWidth = 76.0f, kDetailWidth = 54.0f, kChipHeight = 30.0f, kChipRadius = 6.0f;
constexpr float kSwitchWidth = 38.0f, kSwitchHeight = 19.0f, kKnob = 15.0f, kSwitchReach = 8.0f;
constexpr float kButtonLift = 22.0f, kButtonHeight = 36.0f, kScanWidth = 110.0f, kCancelWidth = 96.0f, kButtonGap = 12.0f;
constexpr int kBpmCharacters = 6;
constexpr double kFallbackTempo = 120.0;
constexpr int kScanTimerMs = 33;

// A null processor counts as not stand-alone, so such a card gets three rows and no tempo switch.
bool isStandalone (const GlimmerodeAudioProcessor* processor)
{
    return processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

/** n buttons joined side by side, right-aligned in the row `inset` from its right edge. */
template <size_t n>
std::array<juce::Rectangle<float>, n> joinedButtons (juce::Rectangle<float> row, float inset, float width, float height)
{
    std::array<juce::Rectangle<float>, n> buttons;
    // Starts at the left edge of the whole group. With a 660 wide row, inset 16 and three buttons
    // of 76, the lefts are 416, 492 and 568, and the last button ends at 644, 16 short of the
    // row's right edge.
    float x = row.getRight() - inset - width * (float) n;
    for (auto& b : buttons)
    {
        b = { x, row.getCentreY() - height / 2.0f, width, height };
        x += width;
    }
    return buttons;
}

/** A row of joined buttons: outer corners rounded, the selected one in the accent. */
template <size_t n>
void paintJoinedButtons (juce::Graphics& g, const std::array<juce::Rectangle<float>, n>& buttons,
                         const std::array<const char*, n>& labels, int selected, float fontHeight, float radius, juce::Colour accent)
{
    for (size_t i = 0; i < n; ++i)
    {
        const auto b = buttons[i];
        // A selected index of -1 matches no button, so the row is then drawn with none lit.
        const bool first = i == 0, last = i + 1 == n, on = (int) i == selected;
        juce::Path shape;
        shape.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), b.getHeight(), radius, radius, first, last, first, last);
        g.setColour (on ? accent.withAlpha (0.18f) : juce::Colour (0x10ffffff));
        g.fillPath (shape);
        g.setColour (on ? accent.withAlpha (0.85f) : juce::Colour (0x24ffffff));
        g.strokePath (shape, juce::PathStrokeType (1.0f));
        g.setColour (on ? juce::Colours::white : juce::Colour (0xff8fa0b5));
        g.setFont (makeDisplayFontSemiBold (fontHeight));
        g.drawText (labels[i], b, juce::Justification::centred, false);
    }
}

/** The text after the path's last separator, the whole path when it has none. */
juce::String shownFileName (const juce::String& path)
{
    // lastIndexOfChar gives -1 when there is no separator. A path that ends in a separator yields
    // an empty name.
    const int cut = path.lastIndexOfChar (juce::File::getSeparatorChar());
    return cut >= 0 ? path.substring (cut + 1) : path;
}

/** Each colour channel multiplied by k. */
juce::Colour scaled (juce::Colour c, float k)
{
    // Alpha is kept as it is, so a factor below 1 darkens the colour without making it more
    // transparent.
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * k, c.getFloatGreen() * k, c.getFloatBlue() * k, c.getFloatAlpha());
}
} // namespace

// Depends only on its arguments, so equal inputs give equal rectangles. The card is centred and
// not shrunk to fit: in a roll narrower than 720 * s its left edge lies outside the roll. At scale
// 1 in a 1000 x 700 roll at the origin, the stand-alone card is 452 high (276 + 4 * 44) and starts
// at (140, 124).
ScanAudioPanelLayout ScanPanels::layoutScanAudioPanel (juce::Rectangle<int> roll, bool standalone, float s)
{
    ScanAudioPanelLayout l;
    l.s = s;
    // The fourth row is the tempo switch, offered only stand-alone. The heights of the card and
    // the settings box both follow from this count.
    l.rowCount = standalone ? 4 : 3;

    const float w = kWidth * s, h = (kBaseHeight + kRowHeight * (float) l.rowCount) * s;
    l.body = { (float) roll.getX() + ((float) roll.getWidth() - w) / 2.0f, (float) roll.getY() + ((float) roll.getHeight() - h) / 2.0f, w, h };

    // The sum of the painter's steps down the card: title at 24, file name at 58, explanation at
    // 86, box at 118. A changed gap moves the text and the box together because both use these
    // constants.
    const float boxTop = l.body.getY() + (kTitleTop + kFileGap + kLineGap + kBoxGap) * s;
    l.settingsBox = { l.body.getX() + kInset * s, boxTop, w - 2.0f * kInset * s, (kRowHeight * (float) l.rowCount + 2.0f * kBoxPad) * s };

    for (int i = 0; i < l.rowCount; ++i)
        l.rows[(size_t) i] = { l.settingsBox.getX(), boxTop + (kBoxPad + kRowHeight * (float) i) * s, l.settingsBox.getWidth(), kRowHeight * s };

    const float inset = kControlInset * s;
    // The row order is fixed here and must match the painter's label and hint arrays: 0 tempo, 1
    // channel, 2 detail, 3 tempo switch.
    const auto& bpmRow = l.rows[0];
    l.bpmBox = { bpmRow.getRight() - inset - kBpmBoxWidth * s, bpmRow.getCentreY() - kBpmBoxHeight * s / 2.0f, kBpmBoxWidth * s, kBpmBoxHeight * s };
    l.channels = joinedButtons<3> (l.rows[1], inset, kChannelWidth * s, kChipHeight * s);
    l.details = joinedButtons<6> (l.rows[2], inset, kDetailWidth * s, kChipHeight * s);

    // With three rows the switch rectangles are left unset, and the painter skips an empty switch.
    if (l.rowCount == 4)
    {
        const auto& row = l.rows[3];
        l.tempoSwitch = { row.getRight() - inset - kSwitchWidth * s, row.getCentreY() - kSwitchHeight * s / 2.0f, kSwitchWidth * s, kSwitchHeight * s };
        // The clickable area reaches 8 units past the switch on each side, 54 x 35 instead of 38 x
        // 19, which still fits inside the 44 high row.
        l.tempoSwitchHit = l.tempoSwitch.expanded (kSwitchReach * s);
    }

    // Measured up from the card's bottom edge, so the buttons keep their place there whatever the
    // row count: their tops are 58 units above it (22 + 36).
    const float buttonTop = l.body.getBottom() - (kButtonLift + kButtonHeight) * s;
    l.scan = { l.body.getRight() - (kInset + kScanWidth) * s, buttonTop, kScanWidth * s, kButtonHeight * s };
    l.cancel = { l.scan.getX() - (kButtonGap + kCancelWidth) * s, buttonTop, kCancelWidth * s, kButtonHeight * s };
    return l;
}

ScanAudioPanelLayout ScanPanels::layoutScanAudioPanel (juce::Rectangle<int> roll, const GlimmerodeAudioProcessor* processor)
{
    return layoutScanAudioPanel (roll, isStandalone (processor), currentUiScaleFactor());
}

// Background and outlines are transparent because the card's painter draws the box behind the
// field, including its focus colour. The caller has to add the field to the roll and keep it
// alive.
std::unique_ptr<juce::TextEditor> ScanPanels::makeScanAudioBpmField()
{
    auto field = std::make_unique<juce::TextEditor> ("scanAudioBpm");
    field->setMultiLine (false);
    field->setFont (makeUiFontSemiBold (15.0f));
    field->setJustification (juce::Justification::centred);
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    // Only digits and the point can be typed, six characters at most, so a negative tempo cannot
    // be entered. An empty field is a valid answer and means the project's tempo.
    field->setInputRestrictions (kBpmCharacters, "0123456789.");
    field->setTextToShowWhenEmpty ("project", juce::Colour (0xff5f7089));
    return field;
}

// Channel and tempo switch start afresh for each file. The detail choice is not touched here, so
// it carries over from the scanner's settings.
void ScanPanels::openScanAudioPanel (PianoRollEditor& roll, const juce::String& path)
{
    auto& state = ScanPanelsState::of (roll);
    state.scanAudioPath = path;
    state.scanAudioMatchTempo = false;
    state.scanAudioChannel = 0;
    // Detaches a field left from an earlier opening before the assignment below destroys it.
    if (state.scanAudioBpmField != nullptr)
        roll.removeChildComponent (state.scanAudioBpmField.get());
    state.scanAudioBpmField = makeScanAudioBpmField();
    roll.addAndMakeVisible (*state.scanAudioBpmField);
    // False brings the field forward without giving it the keyboard focus.
    state.scanAudioBpmField->toFront (false);
    roll.repaint();
}

// Serves both ways out: with startScan false it only removes the field and repaints. With
// startScan true but no processor or no such file, it closes in the same way and starts nothing.
void ScanPanels::closeScanAudioPanel (PianoRollEditor& roll, GlimmerodeAudioProcessor* processor, bool startScan)
{
    auto& state = ScanPanelsState::of (roll);
    // The text is copied first, because the field is given up below while the tempo is still
    // needed after that.
    const auto typed = state.scanAudioBpmField != nullptr ? state.scanAudioBpmField->getText() : juce::String();

    if (state.scanAudioBpmField != nullptr)
    {
        // Hidden at once, so the field disappears without waiting for its release.
        state.scanAudioBpmField->setVisible (false);
        releaseChildAsync (roll, state.scanAudioBpmField);
    }

    const auto& path = state.scanAudioPath;
    // The absolute-path test comes first because juce::File expects an absolute path and asserts
    // on a relative one in debug builds.
    if (startScan && processor != nullptr && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
    {
        auto& scanner = processor->getSpectrogramScanner();
        const double bpm = typed.trim().getDoubleValue();
        // Empty text reads as 0, and anything not above 0 is passed on as -1, meaning no tempo of
        // the audio's own. "128" gives 128.
        scanner.settings.audioBpm = bpm > 0.0 ? bpm : -1.0;
        scanner.settings.channel = state.scanAudioChannel;

        auto& tempo = processor->getOwnPlayHead().tempo;
        double projectBpm = tempo.load (std::memory_order_acquire);
        // Written as a negated comparison so that a NaN tempo also falls back to 120, as zero and
        // negative ones do.
        if (! (projectBpm > 0.0))
            projectBpm = kFallbackTempo;

        // Without a typed tempo there is nothing to match, so the switch then has no effect. With
        // 128 typed and the project at 120, the scan starts with 128 when the switch is on, and
        // with 120 when it is off.
        if (state.scanAudioMatchTempo && bpm > 0.0 && isStandalone (processor))
        {
            tempo.store (bpm, std::memory_order_release);
            projectBpm = bpm;
        }

        scanner.startScan (path, projectBpm, 0.0);
        // About 30 timer callbacks a second. If the roll's timer is already running, this restarts
        // it at the new interval.
        roll.startTimer (kScanTimerMs);
    }

    roll.repaint();
}

// Does more than draw: it also places the tempo field over its box and stores the button
// rectangles that the hover code tests, so both follow the roll's size only once the card is
// painted again.
void PianoRollEditor::paintScanAudioPanel (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    auto& state = ScanPanelsState::of (*this);
    const auto l = ScanPanels::layoutScanAudioPanel (getLocalBounds(), processor);
    const float s = l.s;
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto& scanner = processor->getSpectrogramScanner();

    PanelLook::paintVeil (g, getLocalBounds().toFloat(), PanelLook::veilScanAudio);
    {
        juce::ColourGradient fill (juce::Colour (0xf20e1220), 0.0f, l.body.getY(), juce::Colour (0xf2060a12), 0.0f, l.body.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (l.body, kRadius * s);
        g.setColour (juce::Colour (0xff39465e));
        g.drawRoundedRectangle (l.body.reduced (0.5f), kRadius * s, 1.0f);
    }

    const float left = l.body.getX() + kInset * s, textWidth = l.body.getWidth() - 2.0f * kInset * s;
    float y = l.body.getY() + kTitleTop * s;
    g.setColour (juce::Colours::white);
    g.setFont (makeDisplayFontSemiBold (20.0f));
    g.drawText ("Scan Audio", juce::Rectangle<float> (left, y, textWidth, 26.0f * s), juce::Justification::centredLeft, false);
    y += kFileGap * s;
    g.setColour (accent.brighter (0.2f));
    g.setFont (makeUiFontSemiBold (14.0f));
    g.drawText (shownFileName (state.scanAudioPath), juce::Rectangle<float> (left, y, textWidth, 20.0f * s), juce::Justification::centredLeft, true);
    y += kLineGap * s;
    g.setColour (juce::Colour (0xffa9b6c8));
    g.setFont (makeUiFont (13.0f));
    g.drawText ("Maps the file's frequencies onto the roll as a spectrogram. Long files take a moment.",
                juce::Rectangle<float> (left, y, textWidth, 18.0f * s), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x2e000000));
    g.fillRoundedRectangle (l.settingsBox, 8.0f);
    g.setColour (juce::Colour (0x14ffffff));
    g.drawRoundedRectangle (l.settingsBox.reduced (0.5f), 8.0f, 1.0f);

    // A negative index means that no button stands for the current detail setting; the hint is
    // then empty and no detail button is lit.
    const int detailButton = ScanPanels::detailButtonOf (scanner.settings.detail);
    const juce::String rowLabels[] { "Audio BPM", "Channel", "Detail (FFT)", "Match project tempo" };
    const juce::String rowHints[] { "Empty = project tempo. Set it if the audio has its own.",
                                    "A part living in one side scans cleaner alone.",
                                    detailButton >= 0 ? ScanPanels::detailButtons[(size_t) detailButton].hint : "",
                                    "Sets Glimmerode's transport to this BPM." };

    for (int i = 0; i < l.rowCount; ++i)
    {
        // Label and hint share the row's height: in a 44 high row the label sits on the line at
        // 24.2 and the hint starts at 25.5.
        const auto row = l.rows[(size_t) i].withTrimmedLeft (16.0f * s);
        g.setColour (juce::Colour (0xffcfd9e6));
        g.setFont (makeDisplayFontSemiBold (13.5f));
        g.drawText (rowLabels[i], row.withHeight (row.getHeight() * 0.55f), juce::Justification::bottomLeft, false);
        g.setColour (juce::Colour (0xff6b7c94));
        g.setFont (makeUiFont (10.5f));
        g.drawText (rowHints[i], row.withTrimmedTop (row.getHeight() * 0.58f).withWidth (row.getWidth() * 0.55f),
                    juce::Justification::topLeft, true);
    }

    // Audio BPM box and its field.
    auto* field = state.scanAudioBpmField.get();
    const bool focused = field != nullptr && field->hasKeyboardFocus (true);
    g.setColour (juce::Colour (0xff0a0f1a));
    g.fillRoundedRectangle (l.bpmBox, 7.0f);
    g.setColour (focused ? accent : juce::Colour (0xff3d4a60));
    g.drawRoundedRectangle (l.bpmBox.reduced (0.5f), 7.0f, focused ? 1.5f : 1.0f);

    if (field != nullptr)
    {
        // The field sits over the painted box, shrunk with the card where the roll is too small for it.
        const auto fieldBounds = l.bpmBox.reduced (6.0f * s, 4.0f * s).toNearestInt();
        // This runs during painting, so the bounds are set only when they really change.
        if (field->getBounds() != fieldBounds)
            field->setBounds (fieldBounds);
        field->setTransform (RollMouseHandlers { *this }.panelFit (RollPanel::scanAudio).toArea);
    }

    paintJoinedButtons<3> (g, l.channels, ScanPanels::channelNames, state.scanAudioChannel, 12.5f, kChipRadius * s, accent);

    std::array<const char*, 6> detailLabels {};
    for (size_t i = 0; i < detailLabels.size(); ++i)
        detailLabels[i] = ScanPanels::detailButtons[i].label;
    paintJoinedButtons<6> (g, l.details, detailLabels, detailButton, 11.5f, kChipRadius * s, accent);

    if (! l.tempoSwitch.isEmpty())
        ScanPanels::paintSwitch (g, l.tempoSwitch, state.scanAudioMatchTempo, accent, kKnob * s, 2.0f * s);

    g.setColour (juce::Colour (0x14ffffff));
    g.fillRoundedRectangle (l.cancel, 7.0f);
    g.setColour (juce::Colour (0x2effffff));
    g.drawRoundedRectangle (l.cancel.reduced (0.5f), 7.0f, 1.0f);
    g.setColour (juce::Colour (0xffb8c4d6));
    g.setFont (makeDisplayFontSemiBold (13.5f));
    g.drawText ("Cancel", l.cancel, juce::Justification::centred, false);

    // The button's shades are all derived from the accent, so they follow the theme: an accent
    // channel of 210 becomes 200 at the top and 150 at the bottom, with a darker outline of about
    // 135.
    juce::ColourGradient scanFill (scaled (accent, 20.0f / 21.0f), 0.0f, l.scan.getY(), scaled (accent, 5.0f / 7.0f), 0.0f, l.scan.getBottom(), false);
    g.setGradientFill (scanFill);
    g.fillRoundedRectangle (l.scan, 7.0f);
    g.setColour (scaled (accent, 20.0f / 31.0f));
    g.drawRoundedRectangle (l.scan.reduced (0.5f), 7.0f, 1.0f);
    // The font set for "Cancel" is still active and serves this label too.
    g.setColour (juce::Colours::white);
    g.drawText ("Scan", l.scan, juce::Justification::centred, false);

    // The hover's pointing-hand targets: Scan, Cancel, the switch and the channel buttons.
    cardBounds->scanAudioButtonBounds = { l.scan, l.cancel, l.tempoSwitchHit, l.channels[0], l.channels[1], l.channels[2] };
}
