// The editor's tick asks the tracker for its late shape exactly while drum pads trigger or one is
// being taught.
#include "EditorTestSupport.h"

#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

class PadFeatureTick : public EditorFixture
{
};

TEST_F (PadFeatureTick, theTickAsksForTheLateShapeWhilePadsTriggerOrLearn)
{
    auto& shell = openEditor();
    auto& engine = shell.getVoiceEngine();
    auto& late = shell.getRecorder().tracker.lateAnalysisEnabled;

    struct Case
    {
        bool triggering, teaching, lateShape;
    };
    for (const auto& c : { Case { false, false, false }, Case { true, false, true }, Case { false, true, true },
                           Case { true, true, true }, Case { false, false, false } })
    {
        engine.triggersActive = c.triggering;
        engine.teachArmed = c.teaching;
        late = ! c.lateShape;
        Access::tick (shell);
        EXPECT_EQ (late.load(), c.lateShape) << "triggering " << c.triggering << ", teaching " << c.teaching;
    }
}
