// Side panels: the layouts of the settings panels (Tuning Snap, Set Pitch) and the painters that draw
// from them until the panels' own looks are drawn. The presses test the same layouts
// (PianoRollSettingsPanelPresses.cpp).
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "theme/UiFonts.h"

#include <algorithm>

namespace
{
// Tuning Snap.
constexpr float kTuningWidth = 340.0f, kTuningHeight = 520.0f, kTuningRow = 18.0f;
constexpr int kTuningListRows = 23;             // the built-in tunings

// Button panels: Set Pitch.
constexpr float kButtonHeight = 32.0f, kButtonGap = 8.0f, kFieldHeight = 30.0f;

juce::Rectangle<float> centredIn (juce::Rectangle<int> area, float w, float h)
{
    return juce::Rectangle<float> (w, h).withCentre (area.toFloat().getCentre());
}

juce::Rectangle<float> closeBox (juce::Rectangle<float> panel, float s)
{
    return { panel.getRight() - 42.0f * s, panel.getY() + 18.0f * s, 24.0f * s, 24.0f * s };
}

/** `count` buttons across the bottom of a panel, `pad` in from its sides and bottom. */
std::vector<juce::Rectangle<float>> bottomButtons (juce::Rectangle<float> panel, int count, float pad, float s)
{
    std::vector<juce::Rectangle<float>> buttons;
    const float w = (panel.getWidth() - 2.0f * pad - kButtonGap * s * static_cast<float> (count - 1)) / static_cast<float> (count);
    const float y = panel.getBottom() - pad - kButtonHeight * s;
    for (int i = 0; i < count; ++i)
        buttons.push_back ({ panel.getX() + pad + static_cast<float> (i) * (w + kButtonGap * s), y, w, kButtonHeight * s });
    return buttons;
}

/** A centred panel of w x h (at 100 %) with a close box and two buttons across its bottom. */
template <typename ButtonPanel>
ButtonPanel twoButtonPanel (juce::Rectangle<int> area, float w, float h, float s)
{
    ButtonPanel l;
    l.panel = centredIn (area, w * s, h * s);
    l.close = closeBox (l.panel, s);
    l.buttons = bottomButtons (l.panel, 2, 24.0f * s, s);
    return l;
}
} // namespace

PianoRollEditor::TuningSnapPanelLayout PianoRollEditor::layoutTuningSnapPanel() const
{
    TuningSnapPanelLayout l;
    const float s = currentUiScaleFactor();
    l.panel = centredIn (getLocalBounds(), kTuningWidth * s, std::min (kTuningHeight * s, static_cast<float> (getHeight()) - 20.0f));
    l.close = closeBox (l.panel, s);
    const auto inner = l.panel.reduced (16.0f * s).withTrimmedTop (40.0f * s);
    l.enable = inner.withHeight (26.0f * s);
    l.root = PanelLayout::chipRow<2> (inner.withY (l.enable.getBottom() + 8.0f * s).withHeight (26.0f * s), 6.0f * s);
    float y = l.root[0].getBottom() + 12.0f * s;
    for (int i = 0; i < kTuningListRows && y + kTuningRow * s <= inner.getBottom(); ++i, y += kTuningRow * s)
        l.presets.push_back (inner.withY (y).withHeight (kTuningRow * s));
    return l;
}

PianoRollEditor::ButtonPanelLayout PianoRollEditor::layoutSetPitchPanel() const
{
    // Buttons: "Cancel", "Apply", "Note + Cents", "Frequency".
    const float s = currentUiScaleFactor();
    auto l = twoButtonPanel<ButtonPanelLayout> (getLocalBounds(), 340.0f, 260.0f, s);
    const auto modes = PanelLayout::chipRow<2> ({ l.panel.getX() + 24.0f * s, l.panel.getY() + 56.0f * s,
                                                  l.panel.getWidth() - 48.0f * s, 28.0f * s }, 6.0f * s);
    l.buttons.insert (l.buttons.end(), modes.begin(), modes.end());
    l.fields.push_back ({ l.panel.getX() + 24.0f * s, l.panel.getY() + 110.0f * s, l.panel.getWidth() - 48.0f * s, kFieldHeight * s });
    return l;
}

//==================================================================================================
namespace
{
template <typename... Groups>
std::vector<juce::Rectangle<float>> gather (std::initializer_list<juce::Rectangle<float>> singles, const Groups&... groups)
{
    std::vector<juce::Rectangle<float>> all (singles);
    (all.insert (all.end(), std::begin (groups), std::end (groups)), ...);
    return all;
}
} // namespace

void PianoRollEditor::paintTuningSnapPanel (juce::Graphics& g)
{
    const auto l = layoutTuningSnapPanel();
    PanelLayout::paintStandIn (g, l.panel, "Tuning Snap", gather ({ l.close, l.enable }, l.root, l.presets));
}

void PianoRollEditor::paintSetPitchPanel (juce::Graphics& g)
{
    const auto l = layoutSetPitchPanel();
    PanelLayout::paintStandIn (g, l.panel, "Set Pitch", gather ({ l.close }, l.buttons, l.fields));
    if (setPitchTargetField != nullptr)
        setPitchTargetField->setBounds (l.fields[0].toNearestInt());
}
