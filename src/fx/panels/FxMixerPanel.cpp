// The mixer page's life cycle, geometry and 33 ms tick (bounds follow the chain, meter smoothing).
#include "fx/panels/FxMixerPanel.h"

#include "files/NativeFileChooserLauncher.h"
#include "fx/panels/FxEditorWindows.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/UiFonts.h"

namespace
{
// Keeps the mixer page's size, strip rectangles and meter levels in step with the effect chain. A
// timer compares the chain's version and the panel's size with what they should be, refits the
// bounds and pulls the panel back inside its parent, then smooths the output peaks and repaints.
// The row count derived from the loaded slots drives both the content height and the layout, so
// those two must agree on the same spacing.
constexpr float kLevelRelease = 0.86f;   // share of the previous level kept per tick when falling
// Share of the peak marker kept per tick; after 100 ticks, about 3.3 s, roughly 61% of it remains.
constexpr float kPeakHold = 0.995f;
} // namespace

int mixerPanelWidth()
{
    return (int) (330.0f * currentUiScaleFactor());
}

FxMixerPanel::FxMixerPanel (GlimmerodeAudioProcessor& owner)
    : processor (&owner), fileChooser (std::make_unique<NativeFileChooserLauncher>())
{
    startTimer (kTimerMs);
    installNotifications();
}

FxMixerPanel::~FxMixerPanel()
{
    // The callbacks are cleared first so the chain and generator cannot call into a panel that is
    // being torn down. The processor must therefore outlive the panel.
    auto& chain = processor->getFxChain();
    chain.onSlotWillChange = nullptr;
    chain.onPluginMissing = nullptr;
    processor->getMidiGenerator().onWillUnload = nullptr;

    generatorWindow.reset();
    for (auto& window : floatingWindows)
        window.reset();
    for (auto& frame : dockedFrames)
        frame.reset();
    fileChooser.reset();
    statusMessage = {};
    onCloseRequested = nullptr;
    onInstrumentClicked = nullptr;
    onMixAutomated = nullptr;
    onMoved = nullptr;
    onMoveFinished = nullptr;
    stopTimer();
}

bool FxMixerPanel::slotLoaded (int slot)
{
    return slot >= 0 && slot < kNumSlots && processor->getFxChain().getSlot (slot).plugin != nullptr;
}

bool FxMixerPanel::generatorLoaded()
{
    return processor->getMidiGenerator().getName().isNotEmpty();
}

// Shows rows up to the highest loaded slot plus one free row, capped at kNumSlots. Gaps count:
// with only slot 0 loaded it gives 2, with slots 0 and 2 loaded it gives 4, and with none it gives
// 1.
int FxMixerPanel::visibleEffectRows()
{
    for (int slot = kNumSlots - 1; slot >= 0; --slot)
        if (slotLoaded (slot))
            return juce::jmin (kNumSlots, slot + 2);
    return 1;
}

int FxMixerPanel::getContentHeight()
{
    // Must match updateLayout: with one row at scale 1 the height is 265, and the meter ends at
    // 233, leaving 32 below it.
    return (int) ((float) (44 * visibleEffectRows() + 221) * currentUiScaleFactor());
}

void FxMixerPanel::updateLayout()
{
    const float s = currentUiScaleFactor();
    const float W = (float) getWidth();
    const int rows = visibleEffectRows();
    scale = s;
    margin = 12.0f * s;

    closeButtonArea = { W - 30.0f * s, 5.0f * s, 20.0f * s, 20.0f * s };
    generatorStripArea = { 12.0f * s, 35.0f * s, W - 24.0f * s, 26.0f * s };
    generatorBypassArea = { W - 74.0f * s, 39.0f * s, 34.0f * s, 18.0f * s };
    generatorRemoveArea = { W - 34.0f * s, 40.0f * s, 16.0f * s, 16.0f * s };
    instrumentStripArea = { 12.0f * s, 67.0f * s, W - 24.0f * s, 30.0f * s };
    instrumentKnobArea = { W - 36.0f * s, 73.0f * s, 18.0f * s, 18.0f * s };
    instrumentNameArea = { 12.0f * s, 67.0f * s, juce::jmax (0.0f, W - 98.0f * s), 30.0f * s };

    for (int i = 0; i < kNumSlots; ++i)
    {
        if (i >= rows)
        {
            // Hidden rows get empty rectangles, which contain no point and so cannot be hit.
            stripAreas[(size_t) i] = mixKnobAreas[(size_t) i] = gainBarAreas[(size_t) i] = removeAreas[(size_t) i] = {};
            continue;
        }
        const float y = 117.0f * s + 44.0f * s * (float) i;
        const float centre = y + 19.0f * s;
        stripAreas[(size_t) i] = { 12.0f * s, y, W - 24.0f * s, 38.0f * s };
        removeAreas[(size_t) i] = { W - 34.0f * s, centre - 8.0f * s, 16.0f * s, 16.0f * s };
        gainBarAreas[(size_t) i] = { W - 98.0f * s, centre - 7.0f * s, 54.0f * s, 7.0f * s };
        mixKnobAreas[(size_t) i] = { W - 136.0f * s, centre - 15.0f * s, 24.0f * s, 24.0f * s };
    }

    masterTop = 117.0f * s + 44.0f * s * (float) rows + 4.0f * s;
    masterBarArea = { 74.0f * s, masterTop + 12.0f * s, W - 86.0f * s, 22.0f * s };
    meterArea = { 12.0f * s, masterTop + 44.0f * s, W - 24.0f * s, 24.0f * s };
}

void FxMixerPanel::setStatusMessage (const juce::String& message)
{
    statusMessage = message;
    statusTime = juce::Time::getMillisecondCounter();
    repaint();
}

void FxMixerPanel::timerCallback()
{
    const int version = processor->getFxChain().getVersion();
    const bool sizeRight = getWidth() == mixerPanelWidth() && getHeight() == getContentHeight();

    // Size is checked besides the version because the UI scale can change without any edit to the
    // chain.
    if (version != layoutVersionSeen || ! sizeRight)
    {
        layoutVersionSeen = version;
        setBounds (getX(), getY(), mixerPanelWidth(), getContentHeight());

        if (auto* parent = getParentComponent())
        {
            const int x = getX(), y = getY();
            // Clamps to the parent: at x = 700 in a 1000-wide parent, a 330-wide panel moves to
            // 670. If the parent is narrower than the panel, it sits at 0.
            const int newX = x < 0 ? 0 : juce::jmin (juce::jmax (0, parent->getWidth() - getWidth()), x);
            const int newY = y < 0 ? 0 : juce::jmin (juce::jmax (0, parent->getHeight() - getHeight()), y);
            if (newX != x || newY != y)
                setBounds (newX, newY, getWidth(), getHeight());
        }
    }

    const float left = processor->outputMeters.outputPeakLeft.load (std::memory_order_relaxed);
    const float right = processor->outputMeters.outputPeakRight.load (std::memory_order_relaxed);
    // Rises at once and falls gradually: from a level of 1.0 with silence it goes to 0.86, then
    // about 0.74.
    const auto smooth = [] (float peak, float level) { return peak > level ? peak : (1.0f - kLevelRelease) * peak + kLevelRelease * level; };
    levelLeft = smooth (left, levelLeft);
    levelRight = smooth (right, levelRight);
    peakLeft = left > peakLeft ? left : peakLeft * kPeakHold;
    peakRight = right > peakRight ? right : peakRight * kPeakHold;
    // The tick only ever sets this latch, so one clipped peak stays marked after the level drops.
    if (left >= kClipPeak || right >= kClipPeak)
        clipLatched = true;

    if (isShowing())
        repaint (meterArea.getSmallestIntegerContainer().expanded (2, 14));

    // Tracked apart from the layout version, since a chain edit that leaves the bounds unchanged
    // would otherwise not redraw the strips.
    if (version != repaintVersionSeen)
    {
        repaintVersionSeen = version;
        repaint();
    }
}
