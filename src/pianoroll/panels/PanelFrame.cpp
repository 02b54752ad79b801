// Side panels: what the frame gives every panel beside its look: the centred bounds of the common
// panel size.
#include "pianoroll/panels/PanelFrame.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "settings/UserSettings.h"

#include <algorithm>
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
constexpr int kCentredWidth = 420, kCentredHeight = 480, kRollMargin = 20;
constexpr int kMinPercent = 100, kMaxPercent = 200;
} // namespace

juce::Rectangle<int> getCentredPanelBounds (int rollWidth, int rollHeight, int uiScalePercent)
{
    const double f = std::clamp (uiScalePercent, kMinPercent, kMaxPercent) / 100.0;
    const int w = static_cast<int> (kCentredWidth * f);
    const int h = std::min (static_cast<int> (kCentredHeight * f), rollHeight - kRollMargin);
    return { (rollWidth - w) / 2, (rollHeight - h) / 2, w, h };
}

juce::Rectangle<int> RollPanelCommands::getCentredPanelBounds() const
{
    return ::getCentredPanelBounds (roll.getWidth(), roll.getHeight(), UserSettings::instance().getUiScalePercent());
}
