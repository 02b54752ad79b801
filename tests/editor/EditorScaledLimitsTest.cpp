// The editor's smallest size follows the UI scale, 600 x 400 times the scale, whatever set the
// limits last: the opening, a scale change in either direction, "Reset Size". A smaller editor
// lets its controls cover each other.
#include "EditorTestSupport.h"
#include "fx/panels/ParamMappingStrip.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "processor/SavedViewSettings.h"

using namespace editortest;

namespace
{
class EditorScaledLimits : public EditorFixture
{
protected:
    static void expectMinimum (GlimmerodeAudioProcessorEditor& shell, int width, int height, const char* after)
    {
        const auto* limits = shell.getConstrainer();
        ASSERT_NE (limits, nullptr) << after;
        EXPECT_EQ (limits->getMinimumWidth(), width) << after;
        EXPECT_EQ (limits->getMinimumHeight(), height) << after;
        EXPECT_GE (shell.getWidth(), width) << after;
        EXPECT_GE (shell.getHeight(), height) << after;
    }
};
} // namespace

TEST_F (EditorScaledLimits, theSmallestSizeIsTheScalesAfterOpeningAScaleChangeAndResetSize)
{
    // A run at 100 % left the smallest size it allowed; this one opens at 200 %.
    UserSettings::instance().uiScale = 200;
    processor->savedView->editorW = 600;
    processor->savedView->editorH = 400;
    auto& shell = openEditor();
    expectMinimum (shell, 1200, 800, "opening at 200 %");

    RollMouseHandlers { *shell.getPianoRoll() }.applyUiScale (100);
    expectMinimum (shell, 600, 400, "a change to 100 %");

    RollMouseHandlers { *shell.getPianoRoll() }.applyUiScale (150);
    expectMinimum (shell, 900, 600, "a change to 150 %");

    auto& strip = child<ParamMappingStrip>();
    ASSERT_TRUE (strip.onResetSize != nullptr);
    strip.onResetSize();
    expectMinimum (shell, 900, 600, "Reset Size at 150 %");
    EXPECT_EQ (shell.getWidth(), 900) << "Reset Size";
    EXPECT_EQ (shell.getHeight(), 700) << "Reset Size";

    RollMouseHandlers { *shell.getPianoRoll() }.applyUiScale (200);
    expectMinimum (shell, 1200, 800, "a change to 200 %");
}
