/*
 * Paints the update banner, follows the pointer over its button and opens the download page on a
 * press. The version and address come from the shared UpdateNotice, copied under its mutex so that
 * the lock is not held while drawing or opening the browser. paint() also lays out the button and
 * stores its rectangle, which updateHover() tests, so hover works with the layout of the last
 * paint.
 */
#include "editor/UpdateBanner.h"

#include "platform/UrlOpener.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
constexpr const char* kDefaultDownloadPage = "https://glimmerode.app/download";
constexpr const char* kHint = "Only download Glimmerode from glimmerode.app";

// Darkens by dividing the colour channels and keeping alpha: 1.42 leaves about 70 % of the
// brightness.
juce::Colour divided (juce::Colour c, float by)
{
    return juce::Colour::fromFloatRGBA (c.getFloatRed() / by, c.getFloatGreen() / by, c.getFloatBlue() / by, c.getFloatAlpha());
}
}

UpdateNotice& UpdateNotice::instance()
{
    // Created on the first call; C++ guarantees that this happens once even when several threads
    // arrive together.
    static UpdateNotice notice;
    return notice;
}

UpdateBanner::UpdateBanner()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void UpdateBanner::updateHover (juce::Point<float> point)
{
    // Before the first paint the rectangle has no size, so nothing counts as hovered. The early
    // return below spares a repaint for each mouse move that changes nothing.
    const bool now = point.x >= buttonX && point.y >= buttonY && point.x < buttonX + buttonWidth && point.y < buttonY + buttonHeight;
    if (now == hovered)
        return;
    hovered = now;
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void UpdateBanner::mouseExit (const juce::MouseEvent&)
{
    if (! hovered)
        return;
    hovered = false;
    repaint();
}

void UpdateBanner::mouseDown (const juce::MouseEvent&)
{
    juce::String address;
    {
        auto& notice = UpdateNotice::instance();
        const std::lock_guard<std::mutex> guard (notice.mutex);
        // The position is not tested, as the whole banner acts as the button. The copy lets the
        // lock go before the browser is opened.
        address = notice.downloadUrl;
    }
    openUrlInBrowser (address.isNotEmpty() ? address : juce::String (kDefaultDownloadPage));
}

void UpdateBanner::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto s = currentUiScaleFactor();
    auto& theme = ThemeManager::instance();
    const auto accent = theme.getAccentColour();
    const bool light = theme.isLightTheme();
    const auto pad = 10.0f * s, lineHeight = 14.0f * s, buttonW = 88.0f * s, margin = 8.0f * s;

    g.fillAll (juce::Colour (0xFF0F172Au));
    g.setColour (accent);
    g.fillRect (0.0f, 0.0f, (float) (int) juce::jmax (3.0f * s, 2.0f), H);

    juce::String version;
    {
        auto& notice = UpdateNotice::instance();
        const std::lock_guard<std::mutex> guard (notice.mutex);
        version = notice.latestVersion;
    }
    const auto text = version.isNotEmpty() ? "Update available: v" + version : juce::String ("Update available");
    const auto main = makeUiFontSemiBold (11.0f);
    const auto textY = (float) (int) ((H - lineHeight) * 0.5f);
    // Reserves room for the button, so a long text is shortened instead of running under it: at
    // scale 1 a banner 600 wide leaves 600 - 20 - 102 = 478.
    const auto textWidth = juce::jmax ((float) (int) (20.0f * s), W + (float) (int) (-2.0f * pad) - (float) (int) (lineHeight + buttonW));
    g.setFont (main);
    g.setColour (juce::Colour (light ? 0xFF111111u : 0xFFF1F5F9u));
    g.drawText (text, juce::Rectangle<float> ((float) (int) pad, textY, textWidth, (float) (int) lineHeight), juce::Justification::centredLeft, true);

    auto r = main.getStringWidthFloat (text) + pad;
    const auto hintFont = makeUiFont (9.5f);
    const auto h = hintFont.getStringWidthFloat (kHint);
    // The hint appears only if it fits whole together with the button. At scale 1, a text of 150
    // and a hint of 200 need more than 10 + 160 + 200 + 14 + 88 + 8 = 480 pixels.
    if (W > pad + r + h + lineHeight + buttonW + margin)
    {
        g.setFont (hintFont);
        g.setColour (juce::Colour (light ? 0xFF555555u : 0xFFB0BEC5u));
        g.drawText (kHint, juce::Rectangle<float> ((float) (int) pad + r, textY, (float) (int) h + 4.0f, (float) (int) lineHeight),
                    juce::Justification::centredLeft, false);
        r += pad + h;
    }

    // The button follows the text and stops at the right margin. With the widths above, a banner
    // of 600 puts it at min(504, 384) = 384; one of 400 drops the hint and gives min(304, 174) =
    // 174.
    buttonX = juce::jmin (W - buttonW - margin, lineHeight + r);
    buttonY = 4.0f * s;
    buttonWidth = buttonW;
    buttonHeight = H - margin;
    const juce::Rectangle<float> button (buttonX, buttonY, buttonWidth, buttonHeight);
    const auto corner = 5.0f * s;

    juce::Colour outline;
    if (hovered)
    {
        g.setGradientFill (juce::ColourGradient (accent, 0.0f, button.getY(), divided (accent, 1.42f), 0.0f, button.getBottom(), false));
        g.fillRoundedRectangle (button, corner);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
        // A highlight along the top edge, inset by the corner radius to stay off the rounded
        // corners.
        g.fillRect (buttonX + 5.0f * s, 4.0f * s, buttonW - 10.0f * s, 1.0f);
        outline = divided (accent, 1.55f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1B2438u), 0.0f, button.getY(), juce::Colour (0xFF121A2Bu), 0.0f,
                                                 button.getBottom(), false));
        g.fillRoundedRectangle (button, corner);
        outline = accent.withAlpha ((juce::uint8) 0x99);
    }
    g.setColour (outline);
    // The half-pixel inset centres the one-pixel line inside the button's edge, so it is not drawn
    // half outside.
    g.drawRoundedRectangle (button.getX() + 0.5f, button.getY() + 0.5f, juce::jmax (0.0f, button.getWidth() - 1.0f),
                            juce::jmax (0.0f, button.getHeight() - 1.0f), corner, 1.0f);

    g.setFont (main);
    g.setColour (hovered ? juce::Colours::white : accent);
    g.drawText ("Get update", button.toNearestInt(), juce::Justification::centred, false);
}
