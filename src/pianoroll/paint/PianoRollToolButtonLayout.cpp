// Painting: where the seven tool buttons sit in the toolbar row. The painter draws them there and
// the press hits them there, so both read this one layout.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"
#include "pianoroll/paint/RollPaintCommands.h"

namespace
{
constexpr float kButtonWidth = 36.0f, kButtonHeight = 24.0f;   // at 100 % UI scale
constexpr float kRightMargin = 6.0f;                            // px from the roll's right edge, not scaled
constexpr float kRowSlack = 30.0f;
} // namespace

ToolButtonRow RollPaintCommands::getToolButtonRow() const
{
    const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
    ToolButtonRow row;
    row.buttonWidth = kButtonWidth * s;
    row.height = kButtonHeight * s;
    row.x0 = static_cast<float> (roll.getWidth()) - kRightMargin - ToolButtonRow::numButtons * row.buttonWidth - kRowSlack;
    row.y = (static_cast<float> (roll.viewModel.toolbarHeight) - row.height) / 2.0f;
    return row;
}
