// The feedback watch: a delayed copy of the output arriving at the voice input raises the toast,
// once per twenty checks at most; silence, unrelated input or too short a history raise nothing.
#include "EditorTestSupport.h"

#include "editor/FeedbackDetector.h"
#include "pianoroll/core/PianoRollEditor.h"

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

namespace
{
constexpr const char* kFeedbackTitle = "Audio feedback loop detected";

/** Fills the rings as the audio block would: `written` values, the input a copy of the output
    `delay` values late (or independent noise when delay < 0), scaled by the levels. */
void fillRings (OutputMeters& meters, std::uint32_t written, int delay, float outputLevel, float inputLevel)
{
    constexpr int size = OutputMeters::kFeedbackRingSize;
    juce::Random random (42);
    // The 1000 extra values give the earliest inputs something to copy: with a delay of 900, the
    // input at i = 0 reads output[100] instead of an index below zero.
    std::vector<float> output (written + 1000u);
    for (auto& v : output)
        v = (random.nextFloat() * 2.0f - 1.0f) * outputLevel;

    for (std::uint32_t i = 0; i < written; ++i)
    {
        // Once more values are written than the ring holds, later ones replace the oldest, so only
        // the last `size` values remain.
        const auto slot = (size_t) (i % (std::uint32_t) size);
        const float out = output[i + 1000u];
        // The output already carries its own level, so dividing by it leaves the copy at the input
        // level: 0.5 and 0.2 give a copy peaking at 0.2. The floor of 1e-9 keeps a silent output
        // from dividing by zero; the copy is then zero too.
        const float in = delay >= 0 ? output[i + 1000u - (std::uint32_t) delay] * inputLevel / juce::jmax (outputLevel, 1e-9f)
                                    : (random.nextFloat() * 2.0f - 1.0f) * inputLevel;
        meters.feedbackOutputRing[slot].store (out);
        meters.feedbackInputRing[slot].store (in);
    }
    meters.feedbackWriteCounter.store (written);
}
} // namespace

TEST (FeedbackDetector, onlyADelayedCopyOfTheOutputCorrelates)
{
    const struct
    {
        const char* name;
        std::uint32_t written;
        int delay;
        float outputLevel, inputLevel;
        bool feedback;
    } cases[] = {
        { "a copy 300 values late", 3000, 300, 0.5f, 0.2f, true },
        { "a copy at once", 3000, 0, 0.5f, 0.5f, true },
        { "a copy 900 values late", 6000, 900, 0.5f, 0.1f, true },
        { "unrelated input", 3000, -1, 0.5f, 0.5f, false },
        { "silent input", 3000, 30, 0.5f, 0.0f, false },
        { "silent output", 3000, -1, 0.0f, 0.5f, false },
        { "too short a history", 1932, 30, 0.5f, 0.5f, false },
    };

    for (const auto& c : cases)
    {
        auto meters = std::make_unique<OutputMeters>();
        fillRings (*meters, c.written, c.delay, c.outputLevel, c.inputLevel);
        EXPECT_EQ (FeedbackDetector::correlate (*meters) > 0.72, c.feedback) << c.name;
    }
}

class FeedbackWatch : public EditorFixture
{
protected:
    // Blanks the toast before ticking, so a title left by an earlier call cannot count as a new
    // report.
    bool checkRaisedToast (GlimmerodeAudioProcessorEditor& shell)
    {
        auto& roll = *shell.getPianoRoll();
        roll.showToast ({}, {});
        Access::tick (shell, GlimmerodeAudioProcessorEditor::kFeedbackCheckTicks);
        return roll.getToastTitle() == kFeedbackTitle;
    }
};

TEST_F (FeedbackWatch, feedbackRaisesTheToastOnceInEveryTwentyChecksAndSilenceNever)
{
    auto& shell = openEditor();

    fillRings (processor->outputMeters, 3000, 0, 0.0f, 0.0f);
    for (int check = 0; check < 25; ++check)
        EXPECT_FALSE (checkRaisedToast (shell)) << "silence, check " << check;

    // The rings are filled once for all the checks below, so the quiet ones after the first report
    // come from the hold-off and not from changed input.
    fillRings (processor->outputMeters, 3000, 48, 0.5f, 0.3f);
    EXPECT_TRUE (checkRaisedToast (shell));
    EXPECT_EQ (shell.getPianoRoll()->getToastMessage(),
               "The audio reaching Glimmerode is its OWN output. Glimmerode FX is probably on the master bus - move it to the mic track only.");

    // The report above counts as check 0; checks 1 to 19 must stay quiet although the copy is
    // still in the rings.
    for (int check = 1; check < 20; ++check)
        EXPECT_FALSE (checkRaisedToast (shell)) << "held off, check " << check;
    EXPECT_TRUE (checkRaisedToast (shell)) << "the twentieth check may report again";
}
