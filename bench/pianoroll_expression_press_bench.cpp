// Speed of a press in the expression editor's controller-lane tab on a 50,000-point lane: the
// nearest-point search over the whole lane plus the press's undo snapshot (a full copy of the
// lanes). Measured for a press on a point (select and start a move) and for a right press in
// empty space (search only, nothing changes).
#include "RollBenchSupport.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"

namespace
{
constexpr int kLanePoints = 50000;

class LaneRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;
    using PianoRollEditor::expressionPanel;
};

void pressLane (benchmark::State& state, bool onPoint)
{
    RollBenchSupport::initialiseJuceOnce();
    UserSettings::instance().uiScale = 100;
    NoteSequence sequence;
    const int lane = sequence.addCCLane (1, "Mod");
    std::vector<PitchPoint> points;
    points.reserve (kLanePoints);
    for (int i = 0; i < kLanePoints; ++i)
        points.emplace_back (i * 0.01, 0.5 + 0.4 * std::sin (i * 0.05));
    sequence.addCCLanePoints (lane, points);

    LaneRoll roll (sequence);
    roll.setSize (RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight);
    roll.expressionPanel.expressionPanelOpen = true;
    roll.expressionPanel.expressionPanelSlide = 1.0f;
    roll.expressionPanel.expressionTab = 4;
    roll.expressionPanel.expressionLaneId = lane;
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    juce::Image image (juce::Image::ARGB, RollBenchSupport::kRollWidth, RollBenchSupport::kRollHeight, true);
    {
        juce::Graphics g (image);
        roll.paint (g);
    }

    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    const auto& first = sequence.editCCLane (lane)->points.front();
    const juce::Point<float> at = onPoint ? juce::Point<float> (roll.beatToX (first.time), RollExpressionGeometry { roll }.expressionValueToY (first.value, body))
                                          : juce::Point<float> (body.getRight() - 3.0f, body.getY() + 2.0f);
    const auto mods = onPoint ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys::rightButtonModifier;
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &roll, &roll, now, at, now, 1, false);
    for (auto _ : state)
    {
        roll.mouseDown (press);
        roll.mouseUp (press);
    }
}
} // namespace

static void BM_LaneTabPressOnPoint50k (benchmark::State& state) { pressLane (state, true); }
static void BM_LaneTabRightPressEmpty50k (benchmark::State& state) { pressLane (state, false); }
BENCHMARK (BM_LaneTabPressOnPoint50k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LaneTabRightPressEmpty50k)->Unit (benchmark::kMicrosecond);
