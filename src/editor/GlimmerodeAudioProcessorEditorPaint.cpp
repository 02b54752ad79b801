// Editor window: painting. The header band behind the top-bar widgets with their shadows, the
// transport group's frame, the logo with the version and wrapper badge, the transport chip; over
// the children the performance overlay and the render notice; and the overlay's figures as a plain
// text report for the clipboard.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/EditorPaintState.h"
#include "editor/HeaderButtonStyle.h"
#include "editor/ProductVersion.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/UrlOpener.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{

constexpr const char* kProductPage = "https://glimmerode.app";
// Height of the brand row at 100 %. The logo, version and chip are centred on half of it even when
// the band behind them is taller.
constexpr float kUnscaledHeaderHeight = 48.0f;

// Header band colours, per channel of the theme background.
constexpr float kBandDarken = 0.952381f;
// Works on the distance to 255, so it brightens without overflowing, while the bottom factor
// multiplies the value itself. A band channel of 40 becomes 46 at the top and 38 at the bottom.
constexpr float kBandTopLift = 0.97276264f;
constexpr float kBandBottomDarken = 0.95969284f;
constexpr juce::uint32 kWidgetShadow = 0x20000000u;
constexpr juce::uint32 kGroupHighlight = 0x15FFFFFFu;
constexpr juce::uint32 kGroupBorder = 0xFF475569u;
// A uint8 on purpose of the call: it picks the withAlpha overload that takes 0 to 255, so 56 is
// about 22 %. A float would be read as 0 to 1.
constexpr juce::uint8 kSeparatorAlpha = 56;
constexpr float kSeparatorInset = 11.0f;

// The logo: its artwork's background, lettering and accent colours are swapped for the theme's.
constexpr juce::uint32 kLogoLettering = 0xFFFDFDFDu;
// These colours repeat the fills in kLogoSvg. The replacement in buildLogo looks for equal
// colours, so a fill changed in the artwork has to be changed here too.
constexpr juce::uint32 kLogoAccent = 0xFF62D230u;
constexpr juce::uint32 kLogoBackground = 0xFF000A1Du;
constexpr float kLogoUnitsPerLine = 193.0f;     // SVG units per 11 px of logo at 100 %
constexpr float kLogoLineHeight = 11.0f;
// The centre of the diamond in SVG units. paint puts this point at the logo's left position and
// half the row height, so the diamond's left tip, 100 units further left, lies about 5.7 pixels
// before that position at 100 %.
constexpr float kLogoAnchorX = 144.0f, kLogoAnchorY = 338.5f;
// Width counted from the anchor: 1888 * 11 / 193 is about 107.6 pixels at 100 %. It sets the
// logo's clickable width and where the version block starts.
constexpr float kLogoWidthUnits = 1888.0f;
constexpr float kLogoLeft = 18.0f;
constexpr float kVersionGap = 6.0f + 8.0f;      // from the logo to the version block
const char* const kLogoSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2172 724">)"
    R"(<path fill="#000A1D" d="M0 0H2172V724H0Z"/>)"
    R"(<path fill="#62D230" d="M144 158L244 338.5L144 519L44 338.5Z"/>)"
    R"(<path fill="#FDFDFD" d="M144 248L194 338.5L144 429L94 338.5Z"/>)"
    R"(<text x="300" y="443" fill="#FDFDFD" font-family="sans-serif" font-weight="bold" font-size="290">Glimmerode</text>)"
    R"(</svg>)";

// Overlay.
constexpr juce::uint32 kOverlayBody = 0xE8060A12u;
constexpr juce::uint32 kFrameRed = 0xFFEF4444u, kFrameAmber = 0xFFF59E0Bu, kFrameGreen = 0xFF22C55Eu;
// Percent of the time one audio block may take. Both are compared with a strict greater-than.
constexpr double kLoadRed = 90.0, kLoadAmber = 50.0;
constexpr float kOverrunActive = 0.5f;
// Shortest time over which paints are counted before the FPS figure is renewed.
constexpr double kFpsWindowMs = 500.0;

// Render notice.
constexpr juce::uint32 kRenderDim = 0xCC000000u;
constexpr juce::uint32 kRenderBox = 0xFF1E293Bu, kRenderBorder = 0xFF3A3A48u, kRenderText = 0xFF22C55Eu;

// Transport chip.
constexpr const char* kChipPlaying = "PLAYING";
// paint picks the chip's colour by comparing its text with these constants, so the four texts have
// to stay different from one another.
constexpr const char* kChipHost = "DAW";
constexpr const char* kChipIdle = "IDLE";
constexpr const char* kChipNoAudio = "NO AUDIO";
constexpr juce::uint32 kChipHostColour = 0xFFEF4444u;
constexpr juce::uint32 kChipNoAudioColour = 0xFFEF4444u;
constexpr juce::uint32 kChipIdleLight = 0xFF555555u, kChipIdleDark = 0xFFB0BEC5u;

// Rounds to the nearest whole value and clamps, so a factor that leads outside 0 to 255 cannot
// wrap around in the cast.
juce::uint8 channel (float value)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (value));
}

// Calls f once each for red, green and blue with a value from 0 to 255; alpha is passed on
// unchanged.
juce::Colour perChannel (juce::Colour c, const std::function<float (float)>& f)
{
    return juce::Colour (channel (f (c.getRed())), channel (f (c.getGreen())), channel (f (c.getBlue())), c.getAlpha());
}

// Goes by the strongest channel, not by perceived brightness: pure blue counts as light. The
// border lies between 127 (0.498, dark) and 128 (0.502, light).
bool isLight (juce::Colour c)
{
    return (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f > 0.5f;
}

// The editor paints before its children, so the widget later covers all but the lower edge of this
// shape, which is moved down by 2 pixels.
void drawWidgetShadow (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour (juce::Colour (kWidgetShadow));
    g.fillRoundedRectangle (bounds.translated (0, 2).toFloat(), 4.0f);
}

// The exact plug-in format for the text report; the header's badge only tells standalone from
// plug-in. A type without a case of its own reads as undefined.
const char* wrapperName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST:        return "VST";
        case juce::AudioProcessor::wrapperType_VST3:       return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:  return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AUv3";
        case juce::AudioProcessor::wrapperType_AAX:        return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
        case juce::AudioProcessor::wrapperType_Unity:      return "Unity";
        case juce::AudioProcessor::wrapperType_LV2:        return "LV2";
        case juce::AudioProcessor::wrapperType_Undefined:
        default:                                           return "Undefined";
    }
}

// Pixels per SVG unit: 11 / 193, about 0.057, at 100 %.
float logoScale (float s)
{
    return kLogoLineHeight * s / kLogoUnitsPerLine;
}

// This and the next three helpers are shared by paint and brandBlockRight, so the width reserved
// for the brand block is measured with the fonts and text it is drawn with.
juce::Font versionPrefixFont()
{
    return makeUiFont (11.0f);
}

juce::Font versionNumberFont()
{
    return makeUiFontSemiBold (12.5f).withExtraKerningFactor (0.12f);
}

juce::Font wrapperBadgeFont (bool standalone)
{
    // The longer word is spaced more tightly than the shorter one.
    return makeUiFont (8.0f).withExtraKerningFactor (standalone ? 0.16f : 0.34f);
}

const char* wrapperBadge (bool standalone)
{
    return standalone ? "STANDALONE" : "PLUGIN";
}

juce::String ms (float value, int decimals)
{
    return juce::String (value, decimals) + " ms";
}

/** The logo drawable for the three colours, from the artwork without its background. */
std::unique_ptr<juce::Drawable> buildLogo (juce::Colour lettering, juce::Colour accent, juce::Colour background)
{
    // parse gives null for malformed XML. The empty result makes paint leave the logo out and try
    // again on its next run.
    auto svg = juce::XmlDocument::parse (kLogoSvg);
    if (svg == nullptr)
        return {};

    for (auto* child = svg->getFirstChildElement(); child != nullptr;)
    {
        // Fetched before the removal, which deletes the child and with it the link to its
        // neighbour.
        auto* next = child->getNextElement();
        // This path fills the whole canvas and would cover the header's gradient with a solid box.
        // Only direct children of the root are looked at, so it must not be moved into a group.
        if (child->hasTagName ("path") && child->getStringAttribute ("fill").equalsIgnoreCase ("#000A1D"))
            svg->removeChildElement (child, true);
        child = next;
    }

    auto logo = juce::Drawable::createFromSVG (*svg);
    if (logo != nullptr)
    {
        logo->replaceColour (juce::Colour (kLogoLettering), lettering);
        logo->replaceColour (juce::Colour (kLogoAccent), accent);
        logo->replaceColour (juce::Colour (kLogoBackground), background);
    }
    return logo;
}
} // namespace

//==================================================================================================
void GlimmerodeAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::instance();
    const float s = currentUiScaleFactor();
    const float H = kUnscaledHeaderHeight * s;

    // Example: a background channel of 42 gives 40. The whole editor is filled with this colour
    // first and the header's gradient goes over it, so areas no child covers show the plain band
    // colour.
    const auto band = perChannel (theme.getBackgroundColour(), [] (float v) { return v * kBandDarken; });
    g.fillAll (band);
    const auto bandTop = perChannel (band, [] (float v) { return 255.0f - (255.0f - v) * kBandTopLift; });
    const auto bandBottom = perChannel (band, [] (float v) { return v * kBandBottomDarken; });
    // The band runs under both rows when the centre block has a row of its own.
    const float bandHeight = (float) juce::jmin (getHeight(), juce::jmax (headerHeight, (int) H));
    g.setGradientFill (juce::ColourGradient (bandTop, 0.0f, 0.0f, bandBottom, 0.0f, bandHeight, false));
    g.fillRect (0.0f, 0.0f, (float) getWidth(), bandHeight);

    // The casts give the list one element type. A hidden widget keeps its bounds, so without the
    // visibility test its shadow would remain as a stray mark in the header.
    for (juce::Component* widget : { (juce::Component*) &soundButton, (juce::Component*) &playButton, (juce::Component*) &recordButton,
                                     (juce::Component*) &metronomeButton, (juce::Component*) &bpmDisplay, (juce::Component*) &followButton,
                                     (juce::Component*) &revealButton, (juce::Component*) &undoButton, (juce::Component*) &redoButton,
                                     (juce::Component*) &fileButton, (juce::Component*) &synthTabButton, (juce::Component*) &settingsButton,
                                     (juce::Component*) &fullscreenButton, (juce::Component*) &outputModePill })
        if (widget->isVisible())
            drawWidgetShadow (g, widget->getBounds());

    // An empty rectangle means there is no transport group to frame, and its separators are left
    // out with it.
    if (! transportGroupBounds.isEmpty())
    {
        const auto frame = transportGroupBounds;
        drawWidgetShadow (g, frame.toNearestInt());
        {
            juce::Graphics::ScopedSaveState saved (g);
            // paintPanelFace gets only a size and draws from the origin, so the origin moves to
            // the frame. The saved state puts it back before the separators, which use editor
            // coordinates.
            g.setOrigin (frame.getPosition().toInt());
            // The returned outline is kept for the border, which is stroked last so that the
            // highlight line does not cross it.
            const auto outline = HeaderButtonStyle::paintPanelFace (g, frame.getWidth(), frame.getHeight(), false, 9.0f);
            g.setColour (juce::Colour (kGroupHighlight));
            g.fillRect (4.0f, 0.0f, frame.getWidth() - 8.0f, 1.0f);
            HeaderButtonStyle::strokePanelBorder (g, outline, juce::Colour (kGroupBorder), 0.8f);
        }

        // The inset is taken off at both ends, so a frame of 22 pixels or less would leave lines
        // of no or negative height. A frame of 32 gets lines of 10.
        if (frame.getHeight() > 2.0f * kSeparatorInset)
        {
            g.setColour (juce::Colours::white.withAlpha (kSeparatorAlpha));
            for (const juce::Component* button : { (juce::Component*) &soundButton, (juce::Component*) &playButton,
                                                   (juce::Component*) &micButton, (juce::Component*) &recordButton })
                g.fillRect ((float) button->getRight(), frame.getY() + kSeparatorInset, 1.0f, frame.getHeight() - 2.0f * kSeparatorInset);
        }
    }

    // The logo, rebuilt only when one of its colours changed.
    const auto lettering = isLight (band) ? juce::Colour (0xFF000000) : juce::Colour (0xFFFFFFFF);
    const auto accent = theme.getAccentColour();
    const auto logoBackground = band.darker();
    // The key for the cached drawable. Parsing the artwork on every repaint would be wasted work,
    // and a colour that buildLogo takes but this key lacks would go stale after a theme change.
    const std::array<juce::uint32, 3> colours { lettering.getARGB(), accent.getARGB(), logoBackground.getARGB() };
    if (paintState->logoDrawable == nullptr || colours != paintState->logoColours)
    {
        paintState->logoDrawable = buildLogo (lettering, accent, logoBackground);
        paintState->logoColours = colours;
    }

    const float logoSize = logoScale (s);
    const float logoX = kLogoLeft * s;
    if (paintState->logoDrawable != nullptr)
        paintState->logoDrawable->draw (g, 1.0f, juce::AffineTransform::scale (logoSize).translated (logoX - kLogoAnchorX * logoSize, H / 2.0f - kLogoAnchorY * logoSize));
    // Also the area in which mouseMove and mouseDown take the pointer to be on the logo, set even
    // when no drawable could be built. At 100 % it runs from 18 to about 125.6 across and from
    // 14.1 to 33.9 down.
    paintState->logoBounds = { logoX, H / 2.0f - 0.9f * kLogoLineHeight * s, kLogoWidthUnits * logoSize, 1.8f * kLogoLineHeight * s };

    // Version and wrapper badge.
    const auto textColour = lettering.withAlpha (0.85f);
    const auto vFont = versionPrefixFont();
    const auto versionFont = versionNumberFont();
    const bool standalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    const auto badgeFont = wrapperBadgeFont (standalone);
    // Measured, not fixed, because the number follows directly after the "v" and its length varies
    // with the version.
    const float vWidth = vFont.getStringWidthFloat ("v");
    const float versionWidth = versionFont.getStringWidthFloat (kProductVersion);
    // The version line, a gap of 3 and the badge line are centred as one block on the brand row.
    const float blockHeight = versionFont.getHeight() + 3.0f * s + badgeFont.getHeight();
    const float blockX = paintState->logoBounds.getRight() + kVersionGap * s;
    const float blockY = H / 2.0f - blockHeight / 2.0f;

    g.setColour (textColour);
    g.setFont (vFont);
    g.drawText ("v", juce::Rectangle<float> (blockX, blockY, vWidth, versionFont.getHeight()), juce::Justification::centredLeft, false);
    g.setFont (versionFont);
    g.drawText (kProductVersion, juce::Rectangle<float> (blockX + vWidth, blockY, versionWidth, versionFont.getHeight()),
                juce::Justification::centredLeft, false);
    // The badge is centred under the version and may be wider than it: it is never cut short.
    const juce::String badge = wrapperBadge (standalone);
    // The 2 extra pixels keep rounding from clipping the last letter. With a version 40 wide and a
    // badge 60 wide the badge starts 10 to the left of the version and ends 10 to its right.
    const float badgeWidth = juce::jmax (vWidth + versionWidth, badgeFont.getStringWidthFloat (badge) + 2.0f);
    g.setFont (badgeFont);
    g.drawText (badge,
                juce::Rectangle<float> (blockX + (vWidth + versionWidth - badgeWidth) / 2.0f, blockY + versionFont.getHeight() + 3.0f * s,
                                        badgeWidth, badgeFont.getHeight()),
                juce::Justification::centred, false);

    // Transport chip, when it fits before the centre block (or, with the block on a row of its
    // own, before the right cluster).
    const float chipX = blockX + vWidth + versionWidth + 10.0f * s;
    const float chipW = 100.0f * s, chipH = 14.0f * s;
    // Cleared before the fit test, so a chip that is not drawn leaves no invisible place to click
    // from an earlier paint.
    paintState->chipBounds = {};
    if (chipX + chipW + 8.0f <= (float) headerChipLimit)
    {
        // The same text decides the colour below; anything that is not one of the first three
        // falls to the idle shade, chosen to suit a light or dark background.
        const auto text = getTransportChipText();
        juce::Colour state;
        if (text == kChipNoAudio)
            state = juce::Colour (kChipNoAudioColour);
        else if (text == kChipPlaying)
            state = juce::Colour (theme.getCurrentTheme().play);
        else if (text == kChipHost)
            state = juce::Colour (kChipHostColour);
        else
            state = juce::Colour (isLight (theme.getBackgroundColour()) ? kChipIdleLight : kChipIdleDark);

        const juce::Rectangle<float> chip (chipX, H / 2.0f - chipH / 2.0f, chipW, chipH);
        paintState->chipBounds = chip;
        g.setGradientFill (juce::ColourGradient (bandTop, 0.0f, chip.getY(), bandBottom, 0.0f, chip.getBottom(), false));
        g.fillRoundedRectangle (chip, chipH / 2.0f);
        g.setColour (state);
        const float dot = 6.0f * s;
        // The dot takes 6 to 12 pixels from the chip's left edge at 100 %, and the text starts at
        // 16.
        g.fillEllipse (chip.getX() + 6.0f * s, chip.getCentreY() - dot / 2.0f, dot, dot);
        g.setFont (makeUiFontSemiBold (9.0f));
        g.drawText (text, chip.withTrimmedLeft (16.0f * s), juce::Justification::centredLeft, false);
    }
}

// Repeats the sums of paint without reading anything paint has stored, so it can be asked before
// the first paint. A change to the logo, gap or version block in paint has to be made here as
// well. With the block at 140, a version 40 wide and a badge 60 wide the result is 140 + 20 + 30 =
// 190; with a badge of 30 it is 180.
float GlimmerodeAudioProcessorEditor::brandBlockRight() const
{
    const float s = currentUiScaleFactor();
    const bool standalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    const float blockX = kLogoLeft * s + kLogoWidthUnits * logoScale (s) + kVersionGap * s;
    const float versionWidth = versionPrefixFont().getStringWidthFloat ("v") + versionNumberFont().getStringWidthFloat (kProductVersion);
    const float badgeWidth = wrapperBadgeFont (standalone).getStringWidthFloat (wrapperBadge (standalone)) + 2.0f;
    // The badge is centred under the version and may stick out on both sides.
    return blockX + versionWidth / 2.0f + juce::jmax (versionWidth, badgeWidth) / 2.0f;
}

// The chip as last painted; empty when there was no room for it.
juce::Rectangle<float> GlimmerodeAudioProcessorEditor::getTransportChipBounds() const noexcept
{
    return paintState->chipBounds;
}

juce::String GlimmerodeAudioProcessorEditor::getTransportChipText() const
{
    const auto& p = processorRef;
    // Without a running device nothing plays, whatever the playback flag says.
    if (audioOutputState != AudioOutputState::running)
        return kChipNoAudio;
    // Tested before the host's flag, so the chip names the internal playback when both are
    // running.
    if (p.internalPlaying.load (std::memory_order_acquire))
        return kChipPlaying;
    if (p.hostPlaying.load (std::memory_order_acquire))
        return kChipHost;
    return kChipIdle;
}

void GlimmerodeAudioProcessorEditor::mouseMove (const juce::MouseEvent& event)
{
    const bool overLogo = paintState->logoBounds.contains (event.position);
    // The chip reacts to the pointer only while there is no running output, the one state in which
    // mouseDown has something to explain.
    const bool overChip = audioOutputState != AudioOutputState::running && paintState->chipBounds.contains (event.position);
    // Leaves early unless one of the two states changed, so the cursor is not set again on every
    // move.
    if (overLogo == paintState->logoHovered && overChip == paintState->chipHovered)
        return;

    paintState->logoHovered = overLogo;
    paintState->chipHovered = overChip;
    setMouseCursor (overLogo || overChip ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void GlimmerodeAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // An open notice takes the click before anything else, so neither the logo nor the chip can be
    // reached through it. After that, clicks that began on another component are dropped, because
    // their position is relative to that component and could match the logo by accident.
    if (mpeNotice.visible)
        handleMpeNoticeClick (event.x, event.y);
    else if (event.eventComponent != this)
        return;
    else if (paintState->logoBounds.contains (event.position))
        openUrlInBrowser (kProductPage);
    else if (audioOutputState != AudioOutputState::running && paintState->chipBounds.contains (event.position))
        explainNoAudio (audioOutputState);
}

//==================================================================================================
juce::Colour GlimmerodeAudioProcessorEditor::perfFrameColour (double loadPercent, float overrunIndicator) noexcept
{
    // A recent overrun turns the frame red even at a low load. The limits themselves belong to the
    // milder colour: exactly 90 is still amber and exactly 50 still green.
    if (overrunIndicator > kOverrunActive || loadPercent > kLoadRed)
        return juce::Colour (kFrameRed);
    return juce::Colour (loadPercent > kLoadAmber ? kFrameAmber : kFrameGreen);
}

void GlimmerodeAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // JUCE calls this after the children have painted. The three parts are drawn in order, so the
    // synth notice covers the figures and the render notice covers both.
    if (perfOverlayEnabled)
    {
        auto& p = processorRef;
        auto& f = p.loadFigures;
        const float s = currentUiScaleFactor();

        // Counts the editor's own paints while the overlay is on, so the figure is the repaint
        // rate and not a timer's rate: 30 paints in 500 ms show as 60.
        ++paintState->perfFrameCounter;
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (now - paintState->perfWindowStartMs >= kFpsWindowMs)
        {
            paintState->perfFps = (float) (paintState->perfFrameCounter * 1000.0 / juce::jmax (1.0, now - paintState->perfWindowStartMs));
            paintState->perfFrameCounter = 0;
            paintState->perfWindowStartMs = now;
        }

        const int blockSize = p.getBlockSizeValue();
        const double rate = p.getSampleRateValue();
        // Time one block lasts: 512 samples at 48000 Hz give 10.67 ms, so a block that took 5.33
        // ms is a load of 50 %. Without a sample rate the budget is 0, and the load then stays 0
        // instead of dividing by it.
        const double budget = rate > 0.0 ? blockSize / rate * 1000.0 : 0.0;
        const float blockMs = f.blockPeakMs.load();
        const double load = budget > 0.0 ? blockMs / budget * 100.0 : 0.0;
        const float indicator = f.loadScore.load();
        // With no instrument loaded its delay counts as 0.
        const int synthDelay = p.getSynthHost().isPluginLoaded() ? p.getSynthHost().getPluginLatencySamples() : 0;
        // Clamped so the delay never shows as negative. The fx figure further down is this total
        // less the synth's share.
        const int totalDelay = juce::jmax (0, synthDelay + p.getEffectsLatency());

        juce::StringArray lines;
        lines.add ("AUDIO " + juce::String (blockMs, 2) + " ms  (" + juce::String (load, 1) + "% of " + juce::String (blockSize) + "smp @ "
                   + juce::String (rate / 1000.0, 1) + "k)");
        // The labels carry their own padding to one common length.
        for (const auto& [label, figure] : { std::pair<const char*, float> { "  synth ", f.instrumentPeakMs.load() },
                                             { "  fx    ", f.fxChainPeakMs.load() }, { "  engine", f.enginePeakMs.load() },
                                             { "  expand", f.mergedTriggerPeakMs.load() } })
            lines.add (juce::String (label) + " " + ms (figure, 2));
        lines.add ("  overruns " + juce::String (f.overrunCount.load()) + (indicator > kOverrunActive ? "  (ACTIVE)" : ""));
        lines.add ("PAINT  " + ms (f.paintTotalPeakMs.load(), 2));
        // Matched by position with the piano roll's paintSectionMs. There are eleven names, so
        // numPaintSections must not exceed that: a new section needs a name here and in
        // buildPerfReport, in the same place.
        const char* const sections[] = { "  prep  ", "  grid  ", "  ghosts", "  spectr", "  image ", "  headnv",
                                         "  notes ", "  lfo   ", "  ctrl  ", "  expr  ", "  dialog" };
        for (int i = 0; i < PianoRollEditor::numPaintSections; ++i)
            lines.add (juce::String (sections[i]) + " " + ms (pianoRoll->paintSectionMs[(size_t) i], 2));
        lines.add ("UITICK " + ms (f.editorTickPeakMs.load(), 2));
        lines.add ("FPS    " + juce::String (paintState->perfFps, 1));
        lines.add ("voices " + juce::String (p.getPlaybackEngine().getActiveVoiceCount()) + "  notes "
                   + juce::String (p.getNoteSequence().getNoteCount()));
        // The time needs a sample rate; without one a question mark stands in its place, while the
        // sample count is still shown.
        lines.add ("PDC    " + juce::String (totalDelay) + "smp (" + (rate > 0.0 ? juce::String (totalDelay / rate * 1000.0, 1) : juce::String ("?"))
                   + "ms)");
        lines.add ("  synth " + juce::String (synthDelay) + "  fx " + juce::String (totalDelay - synthDelay));
        lines.add ("F10 close   C copy report");

        const auto font = makeUiFont (11.0f);
        const int width = (int) (260.0f * s);
        // Grows with the number of lines, so a line added above needs no change here.
        const int height = (int) ((float) lines.size() * font.getHeight() + 16.0f * s);
        const auto roll = pianoRoll->getBounds();
        const int x = roll.getRight() - (int) (10.0f * s) - width;
        // Sits 52 above the roll's bottom edge, but never higher than 44 from the editor's top. At
        // 100 % with a height of 300, a bottom edge at 800 gives y 448, and one at 300 gives 44
        // instead of -52.
        const int y = juce::jmax ((int) (44.0f * s), roll.getBottom() - (int) (52.0f * s) - height);
        paintState->perfOverlayBounds = { x, y, width, height };

        g.setColour (juce::Colour (kOverlayBody));
        g.fillRoundedRectangle (paintState->perfOverlayBounds.toFloat(), 6.0f);
        g.setColour (perfFrameColour (load, indicator));
        g.drawRoundedRectangle (paintState->perfOverlayBounds.toFloat().reduced (0.5f), 6.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // drawMultiLineText takes the baseline of the first line, not its top, hence the added
        // ascent.
        g.drawMultiLineText (lines.joinIntoString ("\n"), x + (int) (8.0f * s), y + (int) (8.0f * s) + (int) font.getAscent(), width - (int) (16.0f * s));
    }

    if (mpeNotice.visible)
        paintSynthNotice (g);

    // The progress card says the same while it is up; the notice covers a render whose card is gone.
    if (audioExport.audioRenderInProgress && audioExport.getAudioRenderModal() == nullptr)
    {
        g.fillAll (juce::Colour (kRenderDim));
        // A fixed size in pixels that does not follow the UI scale.
        const auto box = getLocalBounds().withSizeKeepingCentre (280, 70).toFloat();
        g.setColour (juce::Colour (kRenderBox));
        g.fillRoundedRectangle (box, 8.0f);
        g.setColour (juce::Colour (kRenderBorder));
        g.drawRoundedRectangle (box, 8.0f, 1.0f);
        g.setColour (juce::Colour (kRenderText));
        g.setFont (makeUiFont (16.0f));
        g.drawText ("Rendering Audio...", box, juce::Justification::centred, false);
    }
}

// Reads the figures afresh instead of reusing the overlay's lines, so it needs no earlier paint of
// the overlay. Each figure is loaded separately, so the values may stem from different audio
// blocks.
juce::String GlimmerodeAudioProcessorEditor::buildPerfReport() const
{
    auto& p = processorRef;
    auto& f = p.loadFigures;
    const int blockSize = p.getBlockSizeValue();
    const double rate = p.getSampleRateValue();
    // The same sum as in paintOverChildren, with the same guard for a missing sample rate, so the
    // two show the same budget.
    const double budget = rate > 0.0 ? blockSize / rate * 1000.0 : 0.0;
    // Three decimals here against two in the overlay; each label brings its own padding.
    const auto line = [] (const char* label, float value) { return juce::String (label) + juce::String (value, 3) + " ms\n"; };

    juce::String report = "=== Glimmerode perf report ===\n";
    report << "version " << kProductVersion << "  wrapper " << wrapperName (p.wrapperType) << "\n";
    report << "buffer " << blockSize << " smp @ " << juce::String (rate, 0) << " Hz  (budget " << juce::String (budget, 2) << " ms)\n";
    report << line ("audio.block   ", f.blockPeakMs.load()) << line ("audio.synth   ", f.instrumentPeakMs.load())
           << line ("audio.fx      ", f.fxChainPeakMs.load()) << line ("audio.engine  ", f.enginePeakMs.load())
           << line ("audio.expand  ", f.mergedTriggerPeakMs.load());
    report << "audio.overruns " << f.overrunCount.load() << "\n";
    report << line ("paint.total   ", f.paintTotalPeakMs.load());

    // The same eleven sections in the same order as the overlay's table, under longer names. Both
    // tables have to change together.
    const char* const sections[] = { "paint.prep    ", "paint.grid    ", "paint.ghosts  ", "paint.spectro ", "paint.image   ", "paint.headnav ",
                                     "paint.notes   ", "paint.lfo     ", "paint.control ", "paint.expr    ", "paint.dialogs " };
    for (int i = 0; i < PianoRollEditor::numPaintSections; ++i)
        report << line (sections[i], pianoRoll->paintSectionMs[(size_t) i]);

    report << line ("ui.tick       ", f.editorTickPeakMs.load());
    // The session's size goes with the timings because more notes, more voices or a larger editor
    // mean more work to play and paint.
    report << "session: notes " << p.getNoteSequence().getNoteCount() << "  voices " << p.getPlaybackEngine().getActiveVoiceCount()
           << "  editor " << getWidth() << "x" << getHeight() << "\n";
    report << "synth: " << p.getSynthHost().getPluginName() << "\n";
    return report;
}
