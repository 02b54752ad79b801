// How the camera path looks over a stopped roll: its strength in the tools that edit it and in the
// others, the labels on its keys, and the single key that has no line to draw.
#include "PaintRecorder.h"
#include "RollTestSupport.h"

#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
constexpr juce::uint32 kViolet = 0x00b36bff;

class CameraRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::paintCameraPath;
};

/** The camera path alone, drawn through a recorder as the paint order draws it over the grid. */
struct PaintedPath
{
    explicit PaintedPath (CameraRoll& roll)
        : image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType()),
          recorder (std::make_unique<PaintRecorder> (image))
    {
        juce::Graphics g (*recorder);
        roll.paintCameraPath (g);
    }

    juce::Image image;
    std::unique_ptr<PaintRecorder> recorder;
};

struct RollCameraPathLook : ::testing::Test, RollFixture<CameraRoll>
{
    /** The path fills in the path's violet, by alpha, inside the band of the grid the keys lie on. */
    static std::vector<juce::uint8> violetPathAlphas (const PaintRecorder& recorder, juce::Rectangle<float> band)
    {
        std::vector<juce::uint8> alphas;
        for (const auto& f : recorder.fills)
            if (f.path && (f.colour.getARGB() & 0x00ffffffu) == kViolet && band.intersects (f.area))
                alphas.push_back (f.colour.getAlpha());
        return alphas;
    }

    juce::Rectangle<float> keyBand() const
    {
        const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();
        return { grid.getX(), grid.getCentreY() - 30.0f, grid.getWidth(), 60.0f };
    }
};
} // namespace

TEST_F (RollCameraPathLook, TheStrengthAndTheLabelsFollowTheTool)
{
    struct Case
    {
        const char* name;
        PianoRollTool tool;
        int selectedKey;
        juce::uint8 glow, line, body;
        int labels;
    };

    // Strength 0.9 in the Camera and Point tools, 0.35 elsewhere; the alpha byte is round(f x 255).
    const std::vector<Case> cases {
        { "Camera tool: every key labelled", PianoRollTool::camera, -1, 0x45, 0xe6, 0xe6, 3 },
        { "Point tool: no labels", PianoRollTool::point, -1, 0x45, 0xe6, 0xe6, 0 },
        { "Select tool: faint, no labels", PianoRollTool::select, -1, 0x1b, 0x59, 0x59, 0 },
        { "Select tool: only the marked key is labelled", PianoRollTool::select, 1, 0x1b, 0x59, 0x59, 1 },
    };

    paintFrame();
    roll->followCamera->cameraPath = { { 2.0, 0.0 }, { 4.5, 0.0 }, { 8.0, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        roll->tool = c.tool;
        roll->gesture->cameraSelectedKey = c.selectedKey;
        const PaintedPath painted (*roll);
        const auto alphas = violetPathAlphas (*painted.recorder, keyBand());

        ASSERT_GE (alphas.size(), 3u);
        EXPECT_EQ (alphas[0], c.glow) << "the wide glow first";
        EXPECT_EQ (alphas[1], c.line) << "then the line";
        EXPECT_EQ (alphas[2], c.body) << "then the unmarked keys' bodies";

        const int labels = (int) painted.recorder->findText ("2.0b").size() + (int) painted.recorder->findText ("4.5b").size()
                           + (int) painted.recorder->findText ("8.0b").size();
        EXPECT_EQ (labels, c.labels);
        if (c.selectedKey == 1)
        {
            EXPECT_TRUE (painted.recorder->wrote ("4.5b")) << "the marked key at beat 4.5";
        }
    }
    roll->gesture->cameraSelectedKey = -1;
}

TEST_F (RollCameraPathLook, ASingleKeyIsADiscWithoutALine)
{
    paintFrame();
    roll->tool = PianoRollTool::camera;
    roll->followCamera->cameraPath = { { 4.0, 0.0 } };
    const PaintedPath painted (*roll);
    const auto alphas = violetPathAlphas (*painted.recorder, keyBand());

    ASSERT_EQ (alphas.size(), 1u) << "no glow and no line, only the key's body";
    EXPECT_EQ (alphas[0], 0xe6);
    EXPECT_TRUE (painted.recorder->wrote ("4.0b"));
}
