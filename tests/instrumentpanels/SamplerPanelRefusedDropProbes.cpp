// Files whose headers claim what no sound holds, dropped on the sampler page and answered to its LOAD
// chooser as the musician does: the page keeps showing and playing the sample it had, and a good
// file dropped after them becomes the sample.
#include "PanelTestSupport.h"

#include "files/FileChooserLauncher.h"
#include "support/HostileAudioHeaders.h"

using namespace paneltest;

namespace
{
// Opens no dialog: it keeps the page's callback, and the test calls it with a file in place of the
// user's choice. A later launch replaces the kept callback.
class AnsweringChooser : public FileChooserLauncher
{
public:
    void launch (const FileChooserRequest&, ResultHandler onResult) override { handler = std::move (onResult); }
    ResultHandler handler;
};

class SamplerPanelRefusedDrop : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel.setEngine (&sampler);
        panel.setChooserLauncher (&chooser);
        // At the design size a click position in design units is also a pixel position.
        panel.setBounds (0, 0, (int) BuiltInSamplerPanel::designWidth, (int) BuiltInSamplerPanel::designHeight);
        paintOnce (panel);
    }

    void TearDown() override
    {
        sampler.releaseSampleSlots();
        PanelFixture::TearDown();
    }

    juce::File place (const juce::MemoryBlock& bytes, const juce::String& name) const
    {
        const auto file = root.getChildFile (name);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a file.
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    BuiltInSampler sampler;
    BuiltInSamplerPanel panel;
    AnsweringChooser chooser;
};
} // namespace

TEST_F (SamplerPanelRefusedDrop, aRefusedFileLeavesTheSampleAndAGoodDropAfterItLoads)
{
    const auto tone = writeWav (root.getChildFile ("Tone.wav"), 9400);
    panel.filesDropped ({ tone.getFullPathName() }, 10, 10);
    ASSERT_EQ (sampler.getSampleName(), "Tone");
    // Loop mode and points are set by hand so that a refused file that reset them would be
    // noticed, even if the name stayed.
    sampler.setLoopMode (1);
    sampler.setLoopPoints (2000, 6000);
    // The reference picture is taken after the loop is set; every later comparison is against this
    // one.
    const auto shown = paintOnce (panel);

    const juce::File hostile[] = {
        place (HostileAudioHeaders::wav ({ 5761, 8, 44100, 5761 * 100, 0 }), "channels.wav"),
        place (HostileAudioHeaders::aiff ({ 1, 0, 100, 0x400e, 0xac440000u, false }), "zero.aif"),
        place (HostileAudioHeaders::flac (0xffffffffull), "long.flac"),
    };
    // Each file is tried by drop and then through LOAD. Nothing is reset between rounds, so damage
    // done by one file would also show in the next.
    for (const auto& file : hostile)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        panel.filesDropped ({ file.getFullPathName() }, 10, 10);
        EXPECT_EQ (sampler.getSampleName(), "Tone");
        EXPECT_EQ (sampler.getSampleFile(), tone.getFullPathName());
        EXPECT_EQ (sampler.getLoopMode(), 1);
        EXPECT_EQ (sampler.getLoopStart(), 2000);
        EXPECT_EQ (sampler.getLoopEnd(), 6000);

        click (panel, { 30.0f, 20.0f });   // LOAD
        ASSERT_TRUE (chooser.handler != nullptr);
        chooser.handler (file);
        EXPECT_EQ (sampler.getSampleName(), "Tone") << "through LOAD as well";

        const auto after = paintOnce (panel);
        bool same = true;
        // Compares every third pixel in both directions, about one in nine. Testing same in both
        // loop conditions stops at the first difference, which a later match would otherwise
        // overwrite.
        for (int y = 0; y < after.getHeight() && same; y += 3)
            for (int x = 0; x < after.getWidth() && same; x += 3)
                same = after.getPixelAt (x, y) == shown.getPixelAt (x, y);
        EXPECT_TRUE (same) << "the page shows the sample it had";
    }

    // At 2000 frames this sample is shorter than the old loop end of 6000, so it is loaded over
    // loop points that lie outside it.
    const auto kick = writeWav (root.getChildFile ("Kick.wav"), 2000);
    panel.filesDropped ({ kick.getFullPathName() }, 10, 10);
    EXPECT_EQ (sampler.getSampleName(), "Kick");
    // The length shows that the audio was replaced too, not just the name: the old sample had 9400
    // frames.
    EXPECT_EQ (sampler.getCurrentSample()->getLength(), 2000);
}
