// Painting: where the seven tool buttons sit in the toolbar row. The painter draws them there and
// the press hits them there, so both read this one layout.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/UserSettings.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/view/PlaybackGroupFit.h"

#include <algorithm>

namespace
{
constexpr float kButtonWidth = 36.0f, kButtonHeight = 24.0f;   // at 100 % UI scale
constexpr float kRightMargin = 6.0f;                            // px from the roll's right edge, not scaled
constexpr float kRowSlack = 30.0f;
constexpr float kNarrowestButton = 24.0f;                       // at 100 %: an 18 px icon and its margins
} // namespace

ToolButtonRow RollPaintCommands::getToolButtonRow() const
{
    return layoutToolButtonRow (static_cast<float> (roll.getWidth()), UserSettings::getUiScaleFactor (UserSettings::instance()),
                                roll.viewModel.toolbarHeight);
}

ToolButtonRow layoutToolButtonRow (float width, float scale, int toolbarHeight)
{
    ToolButtonRow row;
    row.height = kButtonHeight * scale;
    row.y = (static_cast<float> (toolbarHeight) - row.height) / 2.0f;

    // Right-aligned at their full width while the glyphs and the playback group fit left of them;
    // on a narrower roll (the window's smallest widths) the buttons narrow instead of lying over
    // the playback switch, down to a width that still holds their icons.
    const float fixed = kRightMargin + kRowSlack;
    const float fitting = (width - fixed - playbackRowLeftRoom (scale)) / static_cast<float> (ToolButtonRow::numButtons);
    row.buttonWidth = std::clamp (fitting, kNarrowestButton * scale, kButtonWidth * scale);
    row.x0 = width - kRightMargin - ToolButtonRow::numButtons * row.buttonWidth - kRowSlack;
    return row;
}
