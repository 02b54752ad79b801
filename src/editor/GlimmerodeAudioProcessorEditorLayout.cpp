// Editor window: layout. Every length is the 100 % size times the UI scale, each truncated on its
// own; sums are formed from the truncated parts, so positions never drift by a rounding pixel.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/ConfirmDialog.h"
#include "editor/HeaderButtonStyle.h"
#include "files/sketch/SketchOpenDialog.h"
#include "hosting/panels/MpeGuideDialog.h"
#include "midiio/panels/ModeOnboardingDialog.h"
#include "midiio/panels/RoutingDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "theme/ThemeManager.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

#include <cmath>
#include <utility>

namespace
{
// The cast drops the fraction: at scale 1.25 a length of 26 gives 32 and not 32.5. Two such parts
// add up to 64, whereas 52 scaled in one go would be 65, so mixing the two ways would shift
// neighbours by a pixel.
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
constexpr int kUnscaledCentreRowHeight = 40;   // the centre block's own row in narrow windows
} // namespace

// Whole tempos, within the tolerance, get the fixed width of 92. Others grow with their text: six
// characters need 80 + 4 * 6 = 104, while three give 92, the minimum.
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

    // Cards cover the whole window, and those not open are null and skipped. The casts give the
    // list a single element type.
    for (juce::Component* card : { (juce::Component*) routingDialog.get(), (juce::Component*) audioExport.getExportSettingsModal(),
                                   (juce::Component*) audioExport.getAudioRenderModal(),
                                   whatsNewDialog.get(), (juce::Component*) sketchOpenDialog.get(), (juce::Component*) activeDialog.get(),
                                   (juce::Component*) modeOnboardingDialog.get(), (juce::Component*) activeGuideDialog.get() })
        if (card != nullptr)
            card->setBounds (full);

    // Only a normal roll window is remembered. Fullscreen, the other tabs and sizes below the
    // minimum leave the last saved size alone.
    if (activeTab == Tab::pianoRoll && W >= kMinUnscaledWidth && H >= kMinUnscaledHeight && ! isFullscreen)
    {
        processorRef.savedView->editorW = W;
        processorRef.savedView->editorH = H;
    }

    // The header goes first, because it sets headerHeight, where the content begins.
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

    // The button takes room only while visible; without it the others move up to the right edge.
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

    // At scale 1 in a window 1000 wide without the fullscreen button, x1 is 958. The synth tab
    // then spans 858 to 958, the mixer button 820 to 854, the file button 768 to 816, redo 738 to
    // 764 and undo 710 to 736.
    const int x1 = x;
    mixerButton.setBounds (x1 - w34 - w100 - g4, by, w34, btn);
    fileButton.setBounds (x1 - hdr - (g4 + w34) - w100 - g4, by, hdr, btn);
    const int undoX = x1 - 2 * (w26 + g4) - g2 - hdr - (g4 + w34) - w100;
    undoButton.setBounds (undoX, by, w26, btn);
    redoButton.setBounds (undoX + g2 + w26, by, w26, btn);

    // The centre block: pill, transport group, tempo display, follow and reveal. Its room ends
    // at the undo button, wherever the fullscreen button has pushed the right cluster.
    const int avail = undoX;
    const int bpmW = tempoDisplayWidth();
    const int groupW = 5 * btn;
    const bool followOn = followButton.followMode != 0;
    const bool revealOn = revealButton.revealOn;
    const int pillW = outputModePill.getPreferredWidth();
    const int pillGap = scaled (s, 8);
    const int ph = scaled (s, 24);
    const int leftLimit = (int) std::ceil (brandBlockRight()) + g6;

    // How far the block reaches with its transport group at L; follow and reveal show both when
    // asked (or both are on), else only the active one.
    struct Block
    {
        int L = 0, left = 0, right = 0;
        bool follow = false, reveal = false;
    };
    const auto blockAt = [&] (int L, bool bothShown)
    {
        Block b;
        b.L = L;
        b.left = L - pillGap - pillW;
        b.follow = bothShown || followOn;
        b.reveal = bothShown || revealOn;
        // First pixel after the tempo display and its gap. With neither button shown the gap is
        // dropped again, so the block ends at the display.
        const int xF = L + 2 * g6 + groupW + bpmW;
        const int shown = (b.follow ? 1 : 0) + (b.reveal ? 1 : 0);
        b.right = shown > 0 ? xF + shown * w34 : xF - g6;
        return b;
    };
    const auto fits = [&] (const Block& b) { return b.left >= leftLimit && b.right <= avail; };

    // Centred on the window while nothing collides.
    const bool pairWanted = followOn || revealOn
                            || (g6 + bpmW + groupW) / 2 + W / 2 + 2 * w34 + g6 + scaled (s, 2) <= avail;
    // Centring leaves the pill out. In the same window with a display 92 wide, the group, display,
    // gaps and both buttons make 140 + 92 + 80 = 312, so L is 500 - 156 = 344 and the block ends
    // at 656.
    const int extra = pairWanted ? 2 * (g6 + w34) : g6;
    const int centredL = W / 2 - (extra + bpmW + groupW) / 2;
    auto block = blockAt (centredL, centredL + 2 * g6 + groupW + bpmW + g2 + 2 * w34 < avail);
    bool ownRow = false;

    if (! fits (block))
    {
        // Off centre, as close to it as the logo and the undo button allow; follow and reveal
        // both when they fit, else only while active.
        for (const bool bothShown : { true, false })
        {
            block = blockAt (centredL, bothShown);
            // The left side goes first: a block starting at 100 with the limit at 130 moves right
            // by 30. Otherwise one ending at 720 with 710 available moves left by 10. A block
            // wider than the room still fails the test below.
            const int shift = block.left < leftLimit ? leftLimit - block.left : juce::jmin (0, avail - block.right);
            block = blockAt (centredL + shift, bothShown);
            if (fits (block))
                break;
        }

        // Too narrow for one row: the block gets a row of its own under the others, centred, so
        // that no control covers another.
        if (! fits (block))
        {
            ownRow = true;
            const auto widthOf = [&] (bool bothShown)
            {
                // Laid out at L = 0, where the left edge is negative: right minus left is the full
                // width, and -left is the distance from the block's edge to its transport group.
                const auto b = blockAt (0, bothShown);
                return std::pair<int, int> { b.right - b.left, -b.left };
            };
            const bool bothShown = widthOf (true).first <= W - 2 * g10;
            const auto [width, offset] = widthOf (bothShown);
            block = blockAt ((W - width) / 2 + offset, bothShown);
        }
    }

    const int rowTop = ownRow ? hdr : 0;
    const int rowHeight = ownRow ? scaled (s, kUnscaledCentreRowHeight) : hdr;
    const int rowY = rowTop + (rowHeight - btn) / 2;
    const int L = block.L;
    // At scale 1 this is 48, or 88 with the second row. layoutContent() and layoutMixerPanel()
    // both start below it.
    headerHeight = rowTop + rowHeight;

    outputModePill.setBounds (L - pillGap - pillW, rowTop + (rowHeight - ph) / 2, pillW, ph);
    headerChipLimit = ownRow ? undoX : outputModePill.getX();

    soundButton.setBounds (L, rowY, btn, btn);
    playButton.setBounds (L + btn, rowY, btn, btn);
    micButton.setBounds (L + 2 * btn, rowY, btn, btn);
    recordButton.setBounds (L + 3 * btn, rowY, btn, btn);
    metronomeButton.setBounds (L + 4 * btn, rowY, btn, btn);
    transportGroupBounds = juce::Rectangle<int> (L, rowY, groupW, btn).toFloat();
    bpmDisplay.setBounds (L + g6 + groupW, rowY, bpmW, btn);

    const int xF = L + 2 * g6 + groupW + bpmW;
    // A button shown alone takes the first place at xF, so no hole is left for the hidden one.
    followButton.setVisible (block.follow);
    revealButton.setVisible (block.reveal);
    if (block.follow && block.reveal)
    {
        followButton.setBounds (xF, rowY, w34, btn);
        revealButton.setBounds (xF + w34, rowY, w34, btn);
    }
    else if (block.follow || block.reveal)
    {
        (block.follow ? (juce::Component&) followButton : (juce::Component&) revealButton).setBounds (xF, rowY, w34, btn);
    }
}

void GlimmerodeAudioProcessorEditor::layoutContent (int W, int H)
{
    const float s = currentUiScaleFactor();
    // Capped by the window's height, so the remaining height q cannot go below zero in a very low
    // window.
    const int top = juce::jmin (H, headerHeight);
    const int cw = juce::jmax (0, W - 2 * kContentInset);
    int y = top;
    int q = juce::jmax (0, H - top);
    q -= juce::jmin (q, kBottomMargin);

    if (updateBanner.isVisible())
    {
        // The banner and its gap take at most what is left. With H at 600, a header of 48 and
        // scale 1, q is 546 at first; the banner's 26 + 4 leave 516.
        const int bh = juce::jmin (q, scaled (s, 26));
        updateBanner.setBounds (kContentInset, y, cw, bh);
        const int gap = juce::jmin (q - bh, 4);
        y += bh + gap;
        q -= bh + gap;
    }

    // The roll shares this area with the strip and the two synth pages below, which are laid out
    // whether visible or not, so switching tabs only has to change visibility.
    pianoRoll->setBounds (kContentInset, y, cw, q);
    statusBar.setBounds (kStatusBarX, y + q - scaled (s, 24), juce::jmin (kStatusBarMaxWidth, W - kStatusBarRightReserve),
                         scaled (s, 22));
    // It lies over the bottom edge of the roll and would be hidden behind it otherwise.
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

    // A negative saved coordinate selects the default place: in a window 1000 wide at scale 1, x
    // is 1000 - 330 - 56 = 614 and y is 60 + 40 = 100.
    if (settings.mixerPanelX < 0 || settings.mixerPanelY < 0)
    {
        x = juce::jmax (0, W - pw - kMixerRightReserve);
        y = kMixerDefaultTop + scaled (s, 40);
    }
    else
    {
        // Only the position on screen is pulled in; the setting stays as saved, so the panel
        // returns there when the window grows again.
        x = juce::jmin (settings.mixerPanelX, juce::jmax (0, W - pw));
        y = settings.mixerPanelY;
    }

    // Never over the header's controls, its second row in narrow windows included.
    const int top = juce::jmin (headerHeight, H);
    // A panel that fits stays wholly above the bottom edge: 500 high in a window of 600, a saved y
    // of 300 becomes 100. A taller one may hang over the edge, with its top kept 40 pixels inside
    // where the window's height allows.
    const int maxY = mph <= H ? H - mph : juce::jmax (0, H - kMixerBottomReserve);
    // The inner jmax keeps the range valid when maxY lies above the header's end; the header then
    // wins.
    y = juce::jlimit (top, juce::jmax (top, maxY), y);
    mixerPanel.setBounds (x, y, pw, mph);
}

void GlimmerodeAudioProcessorEditor::resetEditorSize()
{
    // The limits are set first, since the minimum they return raises a reset size that would be
    // too small for the current scale. The window keeps its position.
    const auto limits = setResizeLimitsAtScale (kMaxWidthWithoutDisplays, kMaxHeightWithoutDisplays);
    setBounds (getX(), getY(), juce::jmax (kResetWidth, limits.minWidth), juce::jmax (kResetHeight, limits.minHeight));
}
