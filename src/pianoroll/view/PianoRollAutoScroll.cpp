// Auto-scroll of drags: a drag inside the band along an edge of the note grid scrolls the view one
// step per drag event, faster the deeper it reaches into the band.
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
constexpr float kEdgeBand = 60.0f;            // px
constexpr float kBeatsPerStep = 0.35f;        // at full depth
constexpr float kRowsPerStep = 0.3f;          // at full depth

float depthInto (float distance) noexcept
{
    const float t = std::clamp (distance / kEdgeBand, 0.0f, 1.0f);
    return t * t;
}
} // namespace

void RollMouseHandlers::autoScrollNearEdges (float x, float y)
{
    const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();

    if (x < grid.getX() + kEdgeBand)
        roll.viewModel.scrollBeat = std::max (roll.viewModel.scrollBeat - kBeatsPerStep * depthInto (grid.getX() + kEdgeBand - x),
                               -RollCoordinateSteps { roll }.getScrollMarginBeats());
    else if (x > grid.getRight() - kEdgeBand)
        roll.viewModel.scrollBeat += kBeatsPerStep * depthInto (x - (grid.getRight() - kEdgeBand));

    if (y < grid.getY() + kEdgeBand)
        roll.viewModel.scrollKey = RollCoordinateSteps { roll }.clampScrollKey (roll.viewModel.scrollKey - kRowsPerStep * depthInto (grid.getY() + kEdgeBand - y));
    else if (y > grid.getBottom() - kEdgeBand)
        roll.viewModel.scrollKey += kRowsPerStep * depthInto (y - (grid.getBottom() - kEdgeBand));

    const float timeline = static_cast<float> (roll.viewModel.timelineBeats);
    roll.viewModel.scrollBeat = RollCoordinateSteps { roll }.clampScrollBeat (roll.viewModel.scrollBeat, std::max (0.0f, timeline - timeline / roll.viewModel.horizontalZoom));
    roll.viewModel.scrollKey = RollCoordinateSteps { roll }.clampScrollKey (roll.viewModel.scrollKey);
}
