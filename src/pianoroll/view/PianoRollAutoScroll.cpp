// Auto-scroll of drags: a drag inside the band along an edge of the note grid scrolls the view one
// step per drag event, faster the deeper it reaches into the band.
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>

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

void PianoRollEditor::autoScrollNearEdges (float x, float y)
{
    const auto grid = getGridArea().toFloat();

    if (x < grid.getX() + kEdgeBand)
        viewModel.scrollBeat = std::max (viewModel.scrollBeat - kBeatsPerStep * depthInto (grid.getX() + kEdgeBand - x),
                               -getScrollMarginBeats());
    else if (x > grid.getRight() - kEdgeBand)
        viewModel.scrollBeat += kBeatsPerStep * depthInto (x - (grid.getRight() - kEdgeBand));

    if (y < grid.getY() + kEdgeBand)
        viewModel.scrollKey = clampScrollKey (viewModel.scrollKey - kRowsPerStep * depthInto (grid.getY() + kEdgeBand - y));
    else if (y > grid.getBottom() - kEdgeBand)
        viewModel.scrollKey += kRowsPerStep * depthInto (y - (grid.getBottom() - kEdgeBand));

    const float timeline = static_cast<float> (viewModel.timelineBeats);
    viewModel.scrollBeat = clampScrollBeat (viewModel.scrollBeat, std::max (0.0f, timeline - timeline / viewModel.horizontalZoom));
    viewModel.scrollKey = clampScrollKey (viewModel.scrollKey);
}
