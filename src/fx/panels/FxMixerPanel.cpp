#include "fx/panels/FxMixerPanel.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
constexpr int kHeaderHeight = 26;
constexpr int kRowHeight = 24;
constexpr int kPadding = 8;
constexpr float kCorner = 6.0f;
const juce::Colour kPanelFill (0xF00B1019);
const juce::Colour kPanelBorder (0xFF334155);
const juce::Colour kRowFill (0xFF111827);
const juce::Colour kEmptySlotText (0xFF64748B);
} // namespace

FxMixerPanel::FxMixerPanel (GlimmerodeAudioProcessor& owner) : processor (owner)
{
}

int FxMixerPanel::headerHeight() const
{
    return (int) ((float) kHeaderHeight * currentUiScaleFactor());
}

int FxMixerPanel::getContentHeight() const
{
    const float s = currentUiScaleFactor();
    return headerHeight() + kNumSlots * (int) ((float) kRowHeight * s) + 2 * (int) ((float) kPadding * s);
}

void FxMixerPanel::showEffectEditorFrames()
{
}

juce::Rectangle<float> FxMixerPanel::closeButtonBounds() const
{
    const float h = (float) headerHeight();
    return { (float) getWidth() - h, 0.0f, h, h };
}

void FxMixerPanel::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (kPanelFill);
    g.fillRoundedRectangle (bounds, kCorner);
    g.setColour (kPanelBorder);
    g.drawRoundedRectangle (bounds.reduced (0.5f), kCorner, 1.0f);

    const int header = headerHeight();
    g.setColour (ThemeManager::instance().getAccentColour());
    g.setFont (makeDisplayFontSemiBold (12.0f));
    g.drawText ("MIXER", juce::Rectangle<int> ((int) (kPadding * s), 0, getWidth(), header), juce::Justification::centredLeft, false);
    drawCloseIcon (g, closeButtonBounds().reduced (4.0f * s), isMouseOver (false) && closeButtonBounds().contains (getMouseXYRelative().toFloat()));

    auto& chain = processor.getFxChain();
    const int row = (int) ((float) kRowHeight * s);
    const int pad = (int) ((float) kPadding * s);
    g.setFont (makeUiFont (11.0f));

    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        const juce::Rectangle<int> area (pad, header + pad + slot * row, getWidth() - 2 * pad, row - 2);
        g.setColour (kRowFill);
        g.fillRoundedRectangle (area.toFloat(), 3.0f);
        const auto name = chain.getSlot (slot).name;
        g.setColour (name.isEmpty() ? kEmptySlotText : ThemeManager::instance().getTextColour());
        g.drawText ("FX " + juce::String (slot + 1) + "   " + (name.isEmpty() ? juce::String ("empty") : name),
                    area.reduced (pad, 0), juce::Justification::centredLeft, true);
    }
}

void FxMixerPanel::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;

    if (closeButtonBounds().contains (event.position))
    {
        if (onClose)
            onClose();
        return;
    }

    if (event.y < headerHeight())
    {
        dragging = true;
        dragStartTopLeft = getPosition();
    }
}

void FxMixerPanel::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    const auto moved = dragStartTopLeft + event.getOffsetFromDragStart();
    setTopLeftPosition (moved);

    if (onMoved)
        onMoved (moved);
}

void FxMixerPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragging && onMoveEnded)
        onMoveEnded (getPosition());

    dragging = false;
}
