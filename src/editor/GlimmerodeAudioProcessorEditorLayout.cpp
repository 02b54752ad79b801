// Editor window: layout. Every length is the 100 % size times the UI scale, each truncated on its
// own; sums are formed from the truncated parts, so positions never drift by a rounding pixel.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/HeaderButtonStyle.h"
#include "theme/ThemeManager.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
int scaled (float s, int length)
{
    return (int) (s * (float) length);
}

constexpr int kBpmMinUnscaledWidth = 92;
constexpr int kBpmBaseWidth = 80;
constexpr int kBpmWidthPerChar = 4;
constexpr double kWholeTempoTolerance = 0.0005;
constexpr int kContentInset = 6;
constexpr int kBottomMargin = 6;
constexpr int kStatusBarX = 106;
constexpr int kStatusBarMaxWidth = 700;
constexpr int kStatusBarRightReserve = 132;
constexpr int kMixerRightReserve = 56;
constexpr int kMixerDefaultTop = 60;
constexpr int kMixerBottomReserve = 40;
} // namespace

int GlimmerodeAudioProcessorEditor::tempoDisplayWidth() const
{
    const float s = currentUiScaleFactor();
    const double bpm = bpmDisplay.getShownBpm();

    if (std::abs (bpm - std::round (bpm)) <= kWholeTempoTolerance)
        return scaled (s, kBpmMinUnscaledWidth);

    const int chars = BpmDisplay::formatTempo (bpm).length();
    return (int) ((float) juce::jmax (kBpmMinUnscaledWidth, kBpmBaseWidth + kBpmWidthPerChar * chars) * s);
}

void GlimmerodeAudioProcessorEditor::resized()
{
    const int W = getWidth(), H = getHeight();
    const juce::Rectangle<int> full (0, 0, W, H);

    for (juce::Component* card : { (juce::Component*) routingDialog.get(), (juce::Component*) audioExport.getExportSettingsModal(),
                                   (juce::Component*) audioExport.getAudioRenderModal(),
                                   whatsNewDialog.get(), (juce::Component*) sketchOpenDialog.get(), (juce::Component*) activeDialog.get(),
                                   (juce::Component*) modeOnboardingDialog.get(), (juce::Component*) activeGuideDialog.get() })
        if (card != nullptr)
            card->setBounds (full);

    if (activeTab == Tab::pianoRoll && W >= kMinUnscaledWidth && H >= kMinUnscaledHeight && ! isFullscreen)
    {
        processorRef.editorW = W;
        processorRef.editorH = H;
    }

    layoutHeader (W);
    layoutContent (W, H);
}

void GlimmerodeAudioProcessorEditor::layoutHeader (int W)
{
    const float s = currentUiScaleFactor();
    const int hdr = scaled (s, 48), btn = scaled (s, 28), by = (hdr - btn) / 2;
    const int g2 = scaled (s, 2), g4 = scaled (s, 4), g6 = scaled (s, 6), g10 = scaled (s, 10);
    const int w26 = scaled (s, 26), w34 = scaled (s, 34), w100 = scaled (s, 100);

    // Right cluster, from the right edge inwards.
    int x = W - g10;

    if (fullscreenButton.isVisible())
    {
        x -= btn;
        fullscreenButton.setBounds (x, by, btn, btn);
        x -= g4;
    }

    x -= btn;
    settingsButton.setBounds (x, by, btn, btn);
    x -= g4;
    synthTabButton.setBounds (x - w100, by, w100, btn);

    const int x1 = x;
    mixerButton.setBounds (x1 - w34 - w100 - g4, by, w34, btn);
    fileButton.setBounds (x1 - hdr - (g4 + w34) - w100 - g4, by, hdr, btn);
    const int undoX = x1 - 2 * (w26 + g4) - g2 - hdr - (g4 + w34) - w100;
    undoButton.setBounds (undoX, by, w26, btn);
    redoButton.setBounds (undoX + g2 + w26, by, w26, btn);

    // The centre block: pill, transport group, tempo display, follow and reveal.
    const int avail = W - w34 - 2 * w26 - 4 * g4 - btn - g2 - hdr - w100 - g10;
    const int bpmW = tempoDisplayWidth();
    const int groupW = 5 * btn;
    const bool followOn = followButton.followMode != 0;
    const bool revealOn = revealButton.revealOn;
    const bool pairWanted = followOn || revealOn
                            || (g6 + bpmW + groupW) / 2 + W / 2 + 2 * w34 + g6 + scaled (s, 2) <= avail;
    const int extra = pairWanted ? 2 * (g6 + w34) : g6;
    const int L = W / 2 - (extra + bpmW + groupW) / 2;

    const int pillW = outputModePill.getPreferredWidth();
    const int ph = scaled (s, 24);
    outputModePill.setBounds (L - scaled (s, 8) - pillW, (hdr - ph) / 2, pillW, ph);

    soundButton.setBounds (L, by, btn, btn);
    playButton.setBounds (L + btn, by, btn, btn);
    micButton.setBounds (L + 2 * btn, by, btn, btn);
    recordButton.setBounds (L + 3 * btn, by, btn, btn);
    metronomeButton.setBounds (L + 4 * btn, by, btn, btn);
    transportGroupBounds = juce::Rectangle<int> (L, by, groupW, btn).toFloat();
    bpmDisplay.setBounds (L + g6 + groupW, by, bpmW, btn);

    const int xF = L + 2 * g6 + groupW + bpmW;

    if (xF + g2 + 2 * w34 < avail || (followOn && revealOn))
    {
        followButton.setBounds (xF, by, w34, btn);
        revealButton.setBounds (xF + w34, by, w34, btn);
        followButton.setVisible (true);
        revealButton.setVisible (true);
    }
    else
    {
        followButton.setVisible (followOn);
        revealButton.setVisible (! followOn && revealOn);
        (followOn ? (juce::Component&) followButton : (juce::Component&) revealButton).setBounds (xF, by, w34, btn);
    }
}

void GlimmerodeAudioProcessorEditor::layoutContent (int W, int H)
{
    const float s = currentUiScaleFactor();
    const int top = juce::jmin (H, scaled (s, 48));
    const int cw = juce::jmax (0, W - 2 * kContentInset);
    int y = top;
    int q = juce::jmax (0, H - top);
    q -= juce::jmin (q, kBottomMargin);

    if (updateBanner.isVisible())
    {
        const int bh = juce::jmin (q, scaled (s, 26));
        updateBanner.setBounds (kContentInset, y, cw, bh);
        const int gap = juce::jmin (q - bh, 4);
        y += bh + gap;
        q -= bh + gap;
    }

    pianoRoll.setBounds (kContentInset, y, cw, q);
    statusBar.setBounds (kStatusBarX, y + q - scaled (s, 24), juce::jmin (kStatusBarMaxWidth, W - kStatusBarRightReserve),
                         scaled (s, 22));
    statusBar.toFront (false);

    const int mh = juce::jmin (q, scaled (s, 40));
    parameterStrip.setBounds (kContentInset, y, cw, mh);
    layoutMixerPanel();
    hostedPluginPage.setBounds (kContentInset, y + mh, cw, q - mh);
    builtInSynthShell.setBounds (kContentInset, y + mh, cw, q - mh);
}

void GlimmerodeAudioProcessorEditor::layoutMixerPanel()
{
    const float s = currentUiScaleFactor();
    const auto& settings = UserSettings::instance();
    const int W = getWidth(), H = getHeight();
    const int pw = scaled (s, 330);
    const int mph = mixerPanel.getContentHeight();
    int x = 0, y = 0;

    if (settings.mixerPanelX < 0 || settings.mixerPanelY < 0)
    {
        x = juce::jmax (0, W - pw - kMixerRightReserve);
        y = kMixerDefaultTop + scaled (s, 40);
    }
    else
    {
        x = juce::jmin (settings.mixerPanelX, juce::jmax (0, W - pw));
        y = settings.mixerPanelY;
    }

    const int maxY = mph <= H ? H - mph : juce::jmax (0, H - kMixerBottomReserve);
    y = juce::jlimit (0, juce::jmax (0, maxY), y);
    mixerPanel.setBounds (x, y, pw, mph);
}

void GlimmerodeAudioProcessorEditor::resetEditorSize()
{
    setResizeLimits (kMinUnscaledWidth, kMinUnscaledHeight, kMaxWidthWithoutDisplays, kMaxHeightWithoutDisplays);
    setBounds (getX(), getY(), 900, 700);
}
