// Editor window: the status bar.
#include "editor/StatusBar.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
constexpr float kIconSide = 16.0f;
constexpr float kIconLeft = 6.0f;
constexpr float kIconGap = 10.0f;
constexpr float kTitleWidth = 20.0f;
constexpr float kTitleLeft = 6.0f;
constexpr int kPlainLeft = 8;
constexpr float kKeyGap = 7.0f;
} // namespace

using Bar = StatusBar;

Bar::StatusBar()
{
    // Clicks pass through to whatever lies behind the strip; the second false does the same for
    // child components.
    setInterceptsMouseClicks (false, false);
}

void Bar::showMessage (const juce::String& newTitle, const juce::String& newMessage, const juce::Image& newIcon)
{
    // The pending copies are written before the early return because they steer the fade: a
    // message shown again while it fades out matches the shown text, keeps its alpha and climbs
    // back in advanceFade().
    pendingTitle = newTitle;
    pendingMessage = newMessage;
    pendingIcon = newIcon;

    if (newTitle == title && newMessage == message && newIcon == icon)
        return;

    title = newTitle;
    message = newMessage;
    icon = newIcon;
    alpha = 1.0f;
    repaint();
}

void Bar::clearMessage()
{
    // Only the pending copies are emptied, so paint() still has the shown text to draw while
    // advanceFade() takes it out.
    pendingTitle.clear();
    pendingMessage.clear();
    pendingIcon = {};
}

void Bar::advanceFade()
{
    if (pendingMessage.isNotEmpty())
    {
        if (alpha < 1.0f)
        {
            // Reached when a fade-out was interrupted by the same message, as new text starts at
            // 1. An alpha of 0.4 becomes 0.5 on this tick.
            alpha = juce::jmin (alpha + kFadeInStep, 1.0f);
            repaint();
        }
        return;
    }

    if (alpha > 0.0f)
    {
        alpha -= kFadeOutStep;

        if (alpha <= 0.0f)
        {
            alpha = 0.0f;
            // At 0.06 a tick, a full message is gone after 17 ticks. Emptying the text here makes
            // the same message count as new next time, so it appears at full strength.
            title.clear();
            message.clear();
        }

        repaint();
    }
}

void Bar::paint (juce::Graphics& g)
{
    if (message.isEmpty() || alpha <= 0.0f)
        return;

    const auto& theme = ThemeManager::instance();
    const float s = currentUiScaleFactor();
    const int H = getHeight();
    int W = getWidth();
    int x = 0;

    if (icon.isValid())
    {
        g.setOpacity (alpha);
        g.drawImage (icon, juce::Rectangle<float> (kIconLeft, ((float) H - kIconSide * s) / 2.0f, kIconSide * s, kIconSide * s));
        // At scale 1 the text starts at 26, 4 pixels past the icon's right edge at 22. The limit
        // keeps W from going negative in a narrow strip.
        x = juce::jmin (W, (int) (kIconSide * s + kIconGap));
        W -= x;
    }
    else if (title.isNotEmpty())
    {
        const int titleW = juce::jmin (W, (int) (kTitleWidth * s + kTitleLeft));
        g.setFont (makeUiFont (13.0f));
        g.setColour (theme.getSecondaryTextColour().withAlpha (alpha));
        g.drawText (title, juce::Rectangle<int> ((int) kTitleLeft, 0, titleW, H), juce::Justification::centred, true);
        x = titleW;
        W -= x;
    }
    else
    {
        x = kPlainLeft;
        W = juce::jmax (W - kPlainLeft, 0);
    }

    const int bar = message.indexOfChar ('|');
    const auto textColour = theme.getTextColour().withAlpha (alpha);

    // "Save | Ctrl+S" gives the key "Save:" and the rest "Ctrl+S"; later bars stay in the rest.
    // With no bar (-1) or one at index 0 there is no key, and the message is drawn whole.
    if (bar >= 1)
    {
        const auto key = message.substring (0, bar).trim() + ":";
        const auto rest = message.substring (bar + 1).trim();
        const auto keyFont = makeUiFontBold (11.5f);
        const int keyW = juce::jmin (W, (int) (keyFont.getStringWidthFloat (key) + kKeyGap * s));

        g.setFont (keyFont);
        g.setColour (theme.getAccentColour().withAlpha (alpha));
        g.drawText (key, juce::Rectangle<int> (x, 0, keyW, H), juce::Justification::centredLeft, true);

        g.setFont (makeUiFont (11.0f));
        g.setColour (textColour);
        g.drawText (rest, juce::Rectangle<int> (x + keyW, 0, W - keyW, H), juce::Justification::centredLeft, true);
        return;
    }

    g.setFont (makeUiFont (11.0f));
    g.setColour (textColour);
    g.drawText (message, juce::Rectangle<int> (x, 0, W, H), juce::Justification::centredLeft, true);
}
