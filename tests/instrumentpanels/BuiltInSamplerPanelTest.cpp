// The sampler page driven as a user drives it: drops, control drags, buttons, menus and the
// waveform markers, over a real BuiltInSampler with test-made sample files.
#include "PanelTestSupport.h"

#include "files/FileChooserLauncher.h"

using namespace paneltest;
using Access = BuiltInSamplerPanelTestAccess;
using P = BuiltInSamplerPanel;

namespace
{
/** Records the LOAD request and answers it when the test says. */
class ScriptedChooser : public FileChooserLauncher
{
public:
    void launch (const FileChooserRequest& r, ResultHandler onResult) override
    {
        request = r;
        handler = std::move (onResult);
        ++launches;
    }

    FileChooserRequest request;
    ResultHandler handler;
    int launches = 0;
};
} // namespace

class SamplerPanel : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel.setEngine (&sampler);
        panel.setChooserLauncher (&chooser);
        panel.setBounds (0, 0, (int) P::designWidth, (int) P::designHeight);
        paintOnce (panel);
    }

    void TearDown() override
    {
        sampler.releaseSampleSlots();
        PanelFixture::TearDown();
    }

    juce::Point<float> knobCentre (int control) const
    {
        for (const auto& hit : Access::knobHits (panel))
            if (hit.control == control)
                return { hit.bounds.getCentreX(), hit.bounds.getY() + 22.0f };
        ADD_FAILURE() << "no knob for control " << control;
        return {};
    }

    juce::Point<float> buttonCentre (int control) const
    {
        for (const auto& hit : Access::buttonHits (panel))
            if (hit.control == control)
                return hit.bounds.getCentre();
        ADD_FAILURE() << "no button for control " << control;
        return {};
    }

    void loadSample (int frames, std::function<float (int)> shape = {})
    {
        ASSERT_TRUE (sampler.loadSampleFile (writeWav (root.getChildFile ("Tone.wav"), frames, shape).getFullPathName()).wasOk());
        paintOnce (panel);
    }

    /** A 9400-frame sample looping over frames 2000 to 6000, painted: where its crossfade handle is. */
    juce::Rectangle<float> loopWithItsCrossfadeHandle()
    {
        loadSample (9400);
        sampler.setLoopMode (1);
        sampler.setLoopPoints (2000, 6000);
        paintOnce (panel);
        return Access::crossfadeHandle (panel);
    }

    BuiltInSampler sampler;
    BuiltInSamplerPanel panel;
    ScriptedChooser chooser;
};

TEST_F (SamplerPanel, droppingATextWithAWavLoadsTheWavAndATextAloneIsRefused)
{
    const auto kick = writeWav (root.getChildFile ("Kick.WAV"), 2000);
    const auto text = root.getChildFile ("a.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));

    EXPECT_FALSE (panel.isInterestedInFileDrag ({ text.getFullPathName() }));
    const juce::StringArray both { text.getFullPathName(), kick.getFullPathName() };
    ASSERT_TRUE (panel.isInterestedInFileDrag (both));

    panel.fileDragEnter (both, 10, 10);
    paintOnce (panel);
    EXPECT_TRUE (Access::knobHits (panel).empty()) << "only the drop zone shows while a file hovers";

    panel.filesDropped (both, 10, 10);
    EXPECT_EQ (sampler.getSampleFile(), kick.getFullPathName());
    EXPECT_EQ (sampler.getCurrentSample()->getLength(), 2000);
}

TEST_F (SamplerPanel, loadAsksTheChooserForAnAudioFileAndLoadsTheAnswer)
{
    click (panel, { 66.0f, 20.0f });
    ASSERT_EQ (chooser.launches, 1);
    EXPECT_EQ (chooser.request.title, "Load Sample");
    EXPECT_EQ (chooser.request.patterns, "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3");

    click (panel, { 67.0f, 20.0f });
    EXPECT_EQ (chooser.launches, 1) << "the button's right edge is outside it";

    chooser.handler ({});
    EXPECT_FALSE (sampler.hasSample()) << "cancelled";
    chooser.handler (writeWav (root.getChildFile ("Pad.wav"), 500));
    EXPECT_TRUE (sampler.hasSample());
}

TEST_F (SamplerPanel, octaveMovesOnlyWithWholeStepsOfOneDragEvent)
{
    const auto oct = knobCentre (P::controlOctave);
    drag (panel, oct, { { 0, -3 }, { 0, -6 }, { 0, -9 }, { 0, -12 }, { 0, -15 }, { 0, -18 } });
    EXPECT_EQ (sampler.getOctave(), 0) << "3-unit events never reach a step";

    drag (panel, oct, { { 0, -16 } });
    EXPECT_EQ (sampler.getOctave(), 2);
}

TEST_F (SamplerPanel, cutoffTurnedDownTenUnitsFromTheTopIs19kHz)
{
    sampler.setFilterCutoff (20000.0);
    const auto cutoff = knobCentre (P::controlCutoff);
    drag (panel, cutoff, { { 0, -10 } });
    EXPECT_DOUBLE_EQ (sampler.getFilterCutoff(), 20000.0) << "turned up it stays at the top";
    drag (panel, cutoff, { { 0, 10 } });
    EXPECT_NEAR (sampler.getFilterCutoff(), 19000.0, 1.0e-6);
}

TEST_F (SamplerPanel, typeClickedFiveTimesComesBackToLp12)
{
    sampler.setFilterType (0);
    const auto type = buttonCentre (P::controlFilterType);
    for (int i = 0; i < 5; ++i)
    {
        click (panel, type);
        paintOnce (panel);
    }
    EXPECT_EQ (sampler.getFilterType(), 0);
}

TEST_F (SamplerPanel, theRootMenuListsElevenOctavesEndingWithG10)
{
    const auto menu = panel.buildRootMenu();
    juce::PopupMenu::MenuItemIterator octaves (menu);
    const juce::PopupMenu* last = nullptr;
    int count = 0;
    while (octaves.next())
    {
        ++count;
        last = octaves.getItem().subMenu.get();
    }
    ASSERT_EQ (count, 11);
    ASSERT_NE (last, nullptr);

    juce::PopupMenu::MenuItemIterator notes (*last);
    int items = 0;
    juce::PopupMenu::Item lastNote;
    while (notes.next())
    {
        ++items;
        lastNote = notes.getItem();
    }
    EXPECT_EQ (items, 8);
    EXPECT_EQ (lastNote.text, "G10");
    EXPECT_EQ (lastNote.itemID, 128);

    panel.handleRootMenuResult (128);
    EXPECT_EQ (sampler.getRootNote(), 60) << "no sample: nothing changes";
    loadSample (1000);
    panel.handleRootMenuResult (findItemId (menu, "A4"));
    EXPECT_EQ (sampler.getRootNote(), 57);
}

TEST_F (SamplerPanel, theGearResetKeepsTheSampleAndItsRoot)
{
    loadSample (1000);
    sampler.setRootNote (50);
    sampler.setFilterType (4);
    sampler.setFilterEnabled (false);
    sampler.setLevelDb (-12.0f);
    panel.handleGearMenuResult (1);
    EXPECT_TRUE (sampler.hasSample());
    EXPECT_EQ (sampler.getRootNote(), 50);
    EXPECT_EQ (sampler.getFilterType(), 1);
    EXPECT_TRUE (sampler.getFilterEnabled());
    EXPECT_FLOAT_EQ (sampler.getLevelDb(), 0.0f);
}

TEST_F (SamplerPanel, shiftDraggingTheStartMarkerLandsOnAZeroCrossing)
{
    loadSample (44100);
    const auto marker = Access::startMarker (panel);
    ASSERT_FALSE (marker.isEmpty());

    drag (panel, marker.getCentre(), { { 137.0f, 0.0f } }, shiftLeft);
    const auto start = sampler.getStart();
    ASSERT_GT (start, 0);
    const auto* x = sampler.getCurrentSample()->getAudio().getReadPointer (0);
    EXPECT_LT (x[start - 1] * x[start], 0.0f) << "the sign changes at the new start";

    paintOnce (panel);
    drag (panel, marker.getCentre() + juce::Point<float> (137.0f, 0.0f), { { 3.0f, 0.0f } });
    EXPECT_NE (sampler.getStart(), start) << "without Shift the marker follows the pointer";
}

TEST_F (SamplerPanel, theCrossfadeHandleLeftOfTheLoopStartGivesHalfTheLoop)
{
    const auto handle = loopWithItsCrossfadeHandle();
    ASSERT_FALSE (handle.isEmpty());

    const auto loopStartX = 10.0f + 2000.0f / 9400.0f * 940.0f;
    drag (panel, handle.getCentre(), { { loopStartX - 50.0f - handle.getCentreX(), 0.0f } });
    EXPECT_EQ (sampler.getCurrentSample()->crossfadeLength, 2000);
    EXPECT_EQ (sampler.getLoopEnd(), 6000) << "the handle, not the loop end under it, was held";

    paintOnce (panel);
    drag (panel, Access::crossfadeHandle (panel).getCentre(), { { 100.0f, 0.0f } });
    EXPECT_EQ (sampler.getCurrentSample()->crossfadeLength, 0) << "right of the loop end";
}

TEST_F (SamplerPanel, wheelZoomKeepsTheFrameUnderThePointerAndShortSamplesStayWhole)
{
    loadSample (94000);
    juce::MouseWheelDetails in {};
    in.deltaY = 1.0f;
    panel.mouseWheelMove (mouseAt (panel, { 480.0f, 90.0f }), in);
    paintOnce (panel);
    const auto marker = Access::startMarker (panel);
    EXPECT_TRUE (marker.isEmpty()) << "zoomed about the centre, frame 0 left the view";

    panel.mouseWheelMove (mouseAt (panel, { 480.0f, 90.0f }), juce::MouseWheelDetails {});
    paintOnce (panel);
    EXPECT_FALSE (Access::startMarker (panel).isEmpty()) << "a zero delta zooms out to the whole sample";

    loadSample (200);
    panel.mouseWheelMove (mouseAt (panel, { 480.0f, 90.0f }), in);
    paintOnce (panel);
    EXPECT_FALSE (Access::startMarker (panel).isEmpty()) << "fewer than 256 frames cannot be zoomed";
}

TEST_F (SamplerPanel, namesAndTimesReadAsOnTheKnobs)
{
    EXPECT_EQ (samplerNoteName (60), "C5");
    EXPECT_EQ (samplerNoteName (0), "C0");
    EXPECT_EQ (samplerNoteName (127), "G10");
    EXPECT_EQ (formatSamplerTime (0.005), "5ms");
    EXPECT_EQ (formatSamplerTime (1.5), "1.50s");
}

TEST_F (SamplerPanel, theSynthTabSwitchesBackAndWithoutAnEngineNothingElseActs)
{
    int switches = 0;
    panel.onSwitchToSynth = [&switches] { ++switches; };
    panel.setEngine (nullptr);
    paintOnce (panel);
    click (panel, { 780.0f, 20.0f });
    EXPECT_EQ (switches, 1);
    click (panel, { 30.0f, 20.0f });
    EXPECT_EQ (chooser.launches, 0);
}

TEST (SamplerWaveformPeaks, blockPeaksGiveWhatAFullScanGivesForAnyRange)
{
    constexpr int frames = 10 * 256 + 77;
    juce::AudioBuffer<float> audio (1, frames);
    juce::Random random (7);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
    BuiltInSamplerSample sample (std::move (audio), 44100.0, "Noise");
    const float* x = sample.getAudio().getReadPointer (0);

    BuiltInSamplerPanel::WaveformPeaks peaks;
    peaks.update (sample);

    const std::pair<int, int> ranges[] = { { 0, frames }, { 0, 1 }, { 255, 257 }, { 256, 512 }, { 1, 2560 },
                                           { 300, 2000 }, { 2560, frames }, { 511, 769 }, { frames - 1, frames } };
    for (const auto& [first, end] : ranges)
    {
        float lo = 0.0f, hi = 0.0f, expectedLo = 0.0f, expectedHi = 0.0f;
        peaks.scan (x, first, end, lo, hi);
        for (int f = first; f < end; ++f)
        {
            expectedLo = juce::jmin (expectedLo, x[f]);
            expectedHi = juce::jmax (expectedHi, x[f]);
        }
        EXPECT_EQ (lo, expectedLo) << first << ".." << end;
        EXPECT_EQ (hi, expectedHi) << first << ".." << end;
    }
}

TEST_F (SamplerPanel, theLoopButtonReadsTheSamplesModeAndWithoutASampleStaysOneShot)
{
    auto loopValue = [this]
    {
        for (const auto& hit : Access::buttonHits (panel))
            if (hit.control == 2)
                return hit.value;
        return juce::String ("(no LOOP button)");
    };

    EXPECT_EQ (loopValue(), "1-Shot");
    const auto loop = buttonCentre (2);
    click (panel, loop);
    paintOnce (panel);
    EXPECT_EQ (loopValue(), "1-Shot");
    EXPECT_FALSE (sampler.hasSample());

    loadSample (44100);
    for (const char* expected : { "Loop", "Ping-Pong", "1-Shot", "Loop" })
    {
        click (panel, loop);
        paintOnce (panel);
        EXPECT_EQ (loopValue(), expected);
    }
}

TEST_F (SamplerPanel, whileAFileDragHoversNoControlIsPaintedOrTakesAPress)
{
    const auto octave = knobCentre (3);
    const auto before = sampler.getOctave();

    panel.fileDragEnter ({ "/tmp/Kick.wav" }, 400, 100);
    paintOnce (panel);
    EXPECT_TRUE (Access::knobHits (panel).empty());
    EXPECT_TRUE (Access::buttonHits (panel).empty());
    drag (panel, octave, { { 0.0f, -16.0f } });
    EXPECT_EQ (sampler.getOctave(), before);

    panel.fileDragExit ({ "/tmp/Kick.wav" });
    paintOnce (panel);
    EXPECT_FALSE (Access::knobHits (panel).empty());
    drag (panel, octave, { { 0.0f, -16.0f } });
    EXPECT_EQ (sampler.getOctave(), before + 2);
}

TEST_F (SamplerPanel, aOneShotSampleShowsNoLoopHandlesAndAPressWhereTheyWereChangesNoLoop)
{
    const auto handle = loopWithItsCrossfadeHandle();
    ASSERT_FALSE (handle.isEmpty());
    const auto crossfade = sampler.getCurrentSample()->crossfadeLength;

    sampler.setLoopMode (0);
    paintOnce (panel);
    EXPECT_TRUE (Access::crossfadeHandle (panel).isEmpty());

    drag (panel, handle.getCentre(), { { -200.0f, 0.0f } });
    EXPECT_EQ (sampler.getCurrentSample()->crossfadeLength, crossfade);
    EXPECT_EQ (sampler.getLoopStart(), 2000);
    EXPECT_EQ (sampler.getLoopEnd(), 6000);
}
