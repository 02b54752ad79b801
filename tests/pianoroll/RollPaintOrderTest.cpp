// The paint pass: frame preparation, the layer order, the follow modes and the overlays that paint
// draws itself, all painted into an image without a display.
#include "RollTestSupport.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/panels/RollLinkPanel.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
/** Records every layer painter that paint calls, in call order. */
class LayerRecordingRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    // Names in the order in which paint reached them. The list grows across frames until
    // paintAndRecord() empties it.
    std::vector<std::string> calls;
    // The answer the badge painter below gives to paint. It is false at first, so a test has to
    // ask for the drawn badge.
    bool recordArmedBadgeDrawn = false;

// Each use makes an override that notes its own name through the # operator and draws nothing. The
// override keyword turns a renamed painter or a changed signature into a build error, so the list
// cannot quietly go out of step with the editor.
#define GLIMMERODE_RECORD_LAYER(name) \
    void name (juce::Graphics&) override { calls.push_back (#name); }

    // With these layers empty, the pixels in a test image come from what paint draws itself, and
    // hit rectangles change only through paint. A painter left out of this list would run for real
    // and be absent from the recorded calls.
    GLIMMERODE_RECORD_LAYER (paintCachedBackground)
    GLIMMERODE_RECORD_LAYER (paintOutOfRangeShading)
    GLIMMERODE_RECORD_LAYER (paintRuler)
    GLIMMERODE_RECORD_LAYER (paintCueBar)
    GLIMMERODE_RECORD_LAYER (paintNavigationStrip)
    GLIMMERODE_RECORD_LAYER (paintNavigationPanel)
    GLIMMERODE_RECORD_LAYER (paintToolButtons)
    GLIMMERODE_RECORD_LAYER (paintNoteBodies)
    GLIMMERODE_RECORD_LAYER (paintPitchCurves)
    GLIMMERODE_RECORD_LAYER (paintRampPanel)
    GLIMMERODE_RECORD_LAYER (paintGestureTrail)
    GLIMMERODE_RECORD_LAYER (paintBrushStroke)
    GLIMMERODE_RECORD_LAYER (paintTracePreview)
    GLIMMERODE_RECORD_LAYER (paintActionToolbar)
    GLIMMERODE_RECORD_LAYER (paintPositionMarkers)
    GLIMMERODE_RECORD_LAYER (paintKeyColumn)
    GLIMMERODE_RECORD_LAYER (paintFollowNoteMarker)
    GLIMMERODE_RECORD_LAYER (paintTuningLabels)
    GLIMMERODE_RECORD_LAYER (paintSnapToolbar)
    GLIMMERODE_RECORD_LAYER (paintPlaybackStrip)
    GLIMMERODE_RECORD_LAYER (paintLoopRegion)
    GLIMMERODE_RECORD_LAYER (paintExpressionEditor)
    GLIMMERODE_RECORD_LAYER (paintLiveVoiceTrace)
    GLIMMERODE_RECORD_LAYER (paintImageOverlayPanel)
    GLIMMERODE_RECORD_LAYER (paintStampPreview)
    GLIMMERODE_RECORD_LAYER (paintSelectionSummary)
    GLIMMERODE_RECORD_LAYER (paintStampPanel)
    GLIMMERODE_RECORD_LAYER (paintSaveAsPatternPanel)
    GLIMMERODE_RECORD_LAYER (paintBrushSettingsPanel)
    GLIMMERODE_RECORD_LAYER (paintForeignNotes)
    GLIMMERODE_RECORD_LAYER (paintSpectrogramHeatmap)
    GLIMMERODE_RECORD_LAYER (paintSpectrogramPanel)
    GLIMMERODE_RECORD_LAYER (paintNoteDesignPanel)
    GLIMMERODE_RECORD_LAYER (paintHelpPanel)
    GLIMMERODE_RECORD_LAYER (paintDesignPanel)
    GLIMMERODE_RECORD_LAYER (paintExportPanel)
    GLIMMERODE_RECORD_LAYER (paintPreferencesPanel)
    GLIMMERODE_RECORD_LAYER (paintCameraPanel)
    GLIMMERODE_RECORD_LAYER (paintScanAudioPanel)
    GLIMMERODE_RECORD_LAYER (paintLinkPanel)
    GLIMMERODE_RECORD_LAYER (paintLinkMergePreview)
    GLIMMERODE_RECORD_LAYER (paintCCRecordPanel)
    GLIMMERODE_RECORD_LAYER (paintMpeDefaultsPanel)
    GLIMMERODE_RECORD_LAYER (paintRecordingPanel)
    GLIMMERODE_RECORD_LAYER (paintTuningSnapPanel)
    GLIMMERODE_RECORD_LAYER (paintSetPitchPanel)
    GLIMMERODE_RECORD_LAYER (paintStretchPanel)
    GLIMMERODE_RECORD_LAYER (paintPlaybackSettingsPanel)
    GLIMMERODE_RECORD_LAYER (paintCameraPath)
    GLIMMERODE_RECORD_LAYER (paintBoxSelection)
    GLIMMERODE_RECORD_LAYER (paintNoteTransformBox)
    GLIMMERODE_RECORD_LAYER (paintPointTransformBox)
    GLIMMERODE_RECORD_LAYER (paintCutLine)
    GLIMMERODE_RECORD_LAYER (paintPitchPaintHeader)
    GLIMMERODE_RECORD_LAYER (paintSpectrogramScanCard)
    GLIMMERODE_RECORD_LAYER (paintCornerButtons)
    GLIMMERODE_RECORD_LAYER (paintPluginDisabledCard)
    GLIMMERODE_RECORD_LAYER (paintToast)
    GLIMMERODE_RECORD_LAYER (paintKeyboardBanner)
    GLIMMERODE_RECORD_LAYER (paintShortcutOverlay)
    GLIMMERODE_RECORD_LAYER (paintDropPreview)
    GLIMMERODE_RECORD_LAYER (paintSynthSwapConfirmation)
#undef GLIMMERODE_RECORD_LAYER

    void resetPanelHitRects() override { calls.push_back ("resetPanelHitRects"); }

    // The override above hides the real painter from a normal virtual call. The qualified call
    // reaches the editor's own version, which the timing test at the end needs.
    void paintRealSpectrogramHeatmap (juce::Graphics& g) { PianoRollEditor::paintSpectrogramHeatmap (g); }

    // The only recorded painter with a result: paint uses it to decide whether the CC recording
    // panel follows, so an open panel alone is not enough.
    bool paintRecordArmedBadge (juce::Graphics&) override
    {
        calls.push_back ("paintRecordArmedBadge");
        return recordArmedBadgeDrawn;
    }

    // Sets every flag that the order test needs through pointers to the flags. Navigation is left
    // docked, so the strip is painted and paintNavigationPanel does not appear.
    void openEveryPanel()
    {
        for (bool* flag : { &panelFlags.helpPanelOpen, &panelFlags.designPanelOpen, &panelFlags.noteDesignOpen, &panelFlags.exportPanelOpen,
                            &panelFlags.preferencesOpen, &panelFlags.cameraPanelOpen, &panelFlags.scanAudioPanelOpen, &panelFlags.tuningSnapPanelOpen,
                            &panelFlags.setPitchPanelOpen, &panelFlags.stretchPanelOpen, &panelFlags.playbackSettingsPanelOpen, &panelFlags.recordingPanelOpen,
                            &panelFlags.mpeDefaultsOpen, &panelFlags.ccRecordPanelOpen, &panelFlags.saveAsPatternOpen, &panelFlags.synthSwapDialogOpen,
                            &panelFlags.linkMergeDragging, &panelFlags.shortcutOverlayOpen, &panelFlags.filesDraggedOver, &panelFlags.linkPanelOpen })
            *flag = true;

        // Without this the CC recording panel would be missing from the frame, although its flag
        // is set.
        recordArmedBadgeDrawn = true;
    }
};

// Takes the roll, the sequence and the pinned settings from RollFixture, which is a plain mix-in
// beside the gtest base.
struct RollPaint : ::testing::Test, RollFixture<LayerRecordingRoll>
{
    // Clears the list first, so the result covers exactly one frame, and returns a copy that later
    // frames cannot change.
    std::vector<std::string> paintAndRecord()
    {
        roll->calls.clear();
        paintFrame();
        return roll->calls;
    }
};

// Later entries lie over earlier ones, so the order decides what covers what. The heatmap is here
// in its default place under the notes, and resetPanelHitRects comes before the panels, so that
// rectangles set while they are painted are not wiped in the same frame.
const std::vector<std::string> kEveryLayerInOrder {
    "paintCachedBackground", "paintOutOfRangeShading", "paintForeignNotes", "paintSpectrogramHeatmap",
    "paintRuler", "paintPlaybackStrip", "paintCueBar", "paintNavigationStrip", "paintLoopRegion", "paintToolButtons",
    "paintCameraPath", "paintNoteBodies", "paintPitchCurves", "paintActionToolbar",
    "resetPanelHitRects", "paintRampPanel", "paintBoxSelection", "paintNoteTransformBox", "paintPointTransformBox",
    "paintCutLine", "paintGestureTrail", "paintBrushStroke", "paintTracePreview", "paintSelectionSummary", "paintStampPanel",
    "paintStampPreview", "paintBrushSettingsPanel", "paintPositionMarkers", "paintKeyColumn", "paintSaveAsPatternPanel",
    "paintPitchPaintHeader", "paintFollowNoteMarker", "paintSpectrogramScanCard", "paintSpectrogramPanel",
    "paintTuningLabels",
    "paintExpressionEditor",
    "paintLiveVoiceTrace", "paintSnapToolbar", "paintImageOverlayPanel", "paintCornerButtons", "paintNoteDesignPanel",
    "paintHelpPanel", "paintDesignPanel", "paintExportPanel", "paintPluginDisabledCard", "paintToast",
    "paintKeyboardBanner", "paintShortcutOverlay", "paintDropPreview", "paintPreferencesPanel", "paintCameraPanel",
    "paintScanAudioPanel", "paintLinkPanel", "paintSynthSwapConfirmation", "paintLinkMergePreview",
    "paintRecordArmedBadge", "paintCCRecordPanel", "paintMpeDefaultsPanel", "paintRecordingPanel",
    "paintTuningSnapPanel", "paintSetPitchPanel", "paintStretchPanel", "paintPlaybackSettingsPanel",
};

// Compares whole names, so paintNavigationStrip is not taken for paintNavigationPanel.
bool contains (const std::vector<std::string>& calls, const std::string& name)
{
    return std::find (calls.begin(), calls.end(), name) != calls.end();
}
} // namespace

TEST_F (RollPaint, WithEveryPanelOpenTheLayersArePaintedInTheirFixedOrder)
{
    roll->openEveryPanel();
    // The two lists are compared as a whole, so a missing, an extra, a repeated or a swapped layer
    // fails alike.
    EXPECT_EQ (paintAndRecord(), kEveryLayerInOrder);
}

// The roll is used as the fixture makes it, with no panel opened. The floating navigation panel
// belongs in this list too, because navigation starts docked.
TEST_F (RollPaint, ClosedPanelsAreNotPainted)
{
    const auto calls = paintAndRecord();

    for (const auto* closed : { "paintSaveAsPatternPanel", "paintNoteDesignPanel", "paintHelpPanel", "paintDesignPanel",
                                "paintExportPanel", "paintShortcutOverlay", "paintDropPreview", "paintPreferencesPanel",
                                "paintCameraPanel", "paintScanAudioPanel", "paintLinkPanel", "paintSynthSwapConfirmation",
                                "paintLinkMergePreview", "paintCCRecordPanel", "paintMpeDefaultsPanel",
                                "paintRecordingPanel", "paintTuningSnapPanel", "paintSetPitchPanel", "paintStretchPanel",
                                "paintPlaybackSettingsPanel", "paintNavigationPanel" })
        EXPECT_FALSE (contains (calls, closed)) << closed;

    // These two layers need no open panel. They show that the frame really was painted, since an
    // empty list would pass all the checks above.
    EXPECT_TRUE (contains (calls, "paintNavigationStrip"));
    EXPECT_TRUE (contains (calls, "paintLiveVoiceTrace"));
}

TEST_F (RollPaint, TheSpectrogramOverlayLiesOverTheNotesWhenTheSettingSaysSo)
{
    pinned.settings.scanOverlayOnTop = true;
    const auto calls = paintAndRecord();

    // Gives a layer's position in the frame. A missing layer would get the position after the last
    // one and could pass a less-than check, which is why the count is tested first.
    const auto at = [&] (const char* name) { return std::find (calls.begin(), calls.end(), name) - calls.begin(); };
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "paintSpectrogramHeatmap"), 1);
    EXPECT_LT (at ("paintNoteBodies"), at ("paintSpectrogramHeatmap"));
    EXPECT_LT (at ("paintSpectrogramHeatmap"), at ("paintPitchCurves"));
}

TEST_F (RollPaint, AFloatingNavigationIsDrawnAsAPanelNotAsTheDockedStrip)
{
    // Strip and panel exclude each other, so the switch must both add the one and remove the
    // other.
    roll->viewModel.navigationFloating = true;
    const auto calls = paintAndRecord();
    EXPECT_FALSE (contains (calls, "paintNavigationStrip"));
    EXPECT_TRUE (contains (calls, "paintNavigationPanel"));
}

TEST_F (RollPaint, TheCameraPathIsHiddenWhilePlaying)
{
    // Playing is the only change here; the same layer is in the fixed order of a stopped roll.
    roll->isPlaying = true;
    EXPECT_FALSE (contains (paintAndRecord(), "paintCameraPath"));
}

// The rectangles are filled in by hand as if an earlier frame had shown the panels. The panel
// painters are empty in this roll, so the clearing has to come from paint itself. Left in place,
// the rectangles would describe buttons that are no longer on screen.
TEST_F (RollPaint, ClosingTheLinkPanelClearsItsHitRectanglesInTheSameFrame)
{
    roll->linkPanelState->linkPanelBounds = { 10.0f, 10.0f, 100.0f, 100.0f };
    roll->linkPanelState->linkPanelCloseBounds = { 10.0f, 10.0f, 8.0f, 8.0f };
    roll->linkPanelState->linkPanelRowBounds.push_back ({ 10.0f, 30.0f, 100.0f, 12.0f });
    roll->recordingPanels->ccRecordPanelBounds = { 10.0f, 10.0f, 100.0f, 100.0f };
    roll->recordingPanels->ccRecordTargets.push_back ({ { 10.0f, 30.0f, 100.0f, 12.0f }, 0, 0 });
    roll->panelFlags.ccRecordPanelOpen = true;   // open, but the record-armed badge is not drawn

    paintAndRecord();

    EXPECT_TRUE (roll->linkPanelState->linkPanelBounds.isEmpty());
    EXPECT_TRUE (roll->linkPanelState->linkPanelCloseBounds.isEmpty());
    EXPECT_TRUE (roll->linkPanelState->linkPanelRowBounds.empty());
    EXPECT_TRUE (roll->recordingPanels->ccRecordPanelBounds.isEmpty());
    EXPECT_TRUE (roll->recordingPanels->ccRecordTargets.empty());
}

// The view starts with 64 beats at zoom 2, which shows 64 / 2 = 32 beats. After growth to 72 beats
// the zoom must become 2 * 72 / 64 = 2.25, and 72 / 2.25 is 32 again, so the notes do not shrink
// on screen.
TEST_F (RollPaint, ATimelineThatOnlyGrowsKeepsTheNumberOfVisibleBeats)
{
    sequence.addNoteAt (60, 39.0, 1.0);   // grows the timeline from 64 to 72 beats
    paintAndRecord();
    EXPECT_EQ (roll->viewModel.timelineBeats, 72);
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 2.0f * 72.0f / 64.0f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.getVisibleBeats(), 32.0f);
}

// The same growth with autoExpandTimeline on: the zoom stays at 2, so the view now spans 72 / 2 =
// 36 beats and not 32.
TEST_F (RollPaint, ATimelineThatFollowsTheContentKeepsTheZoom)
{
    pinned.settings.autoExpandTimeline = true;
    sequence.addNoteAt (60, 39.0, 1.0);
    paintAndRecord();
    EXPECT_EQ (roll->viewModel.timelineBeats, 72);
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 2.0f);
}

// The note ends at beat 100, well past the 64 beats, so the timeline would grow if no drag were
// running.
TEST_F (RollPaint, ANoteDragHoldsTheTimeline)
{
    roll->gesture->groupDragActive = true;
    sequence.addNoteAt (60, 99.0, 1.0);
    paintAndRecord();
    EXPECT_EQ (roll->viewModel.timelineBeats, 64);
}

TEST_F (RollPaint, PlayheadFollowCentresThePlayheadUnclampedAndPutsTheViewBackAfterStop)
{
    roll->playbackState.followMode = followPlayhead;
    roll->viewModel.scrollBeat = 8.0f;
    roll->playheadBeat = 2.0;
    roll->isPlaying = true;

    paintAndRecord();
    // The view shows 32 beats, so centring a playhead at beat 2 puts the left edge at 2 - 16 =
    // -14. The usual limit at 0 is not applied while following, or the playhead would sit left of
    // the centre near the start.
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, -14.0f);

    roll->isPlaying = false;
    paintAndRecord();
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f);   // the stored -14 is put back, then clamped

    // A scroll made after the stop must survive the next frame. If the stored position were put
    // back on every stopped frame, the user could not scroll any more.
    roll->viewModel.scrollBeat = 5.0f;
    paintAndRecord();
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 5.0f);   // restored once only
}

// No follow mode is set here. The playhead at beat 40 is just at the right edge of the 32 beats
// shown from beat 8, and still the view does not move.
TEST_F (RollPaint, PlayheadFollowOnlyRunsWhileAFollowModeIsOn)
{
    roll->viewModel.scrollBeat = 8.0f;
    roll->playheadBeat = 40.0;
    roll->isPlaying = true;
    paintAndRecord();
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 8.0f);
}

TEST_F (RollPaint, TheCameraPathSetsTheVerticalScrollAtThePlayhead)
{
    roll->playbackState.followMode = followCameraPath;
    // Each point is a beat and an offset in rows from the view's resting key of 55, so this path
    // runs from 55 at beat 0 to 65 at beat 8.
    roll->followCamera->cameraPath = { PitchPoint (0.0, 0.0), PitchPoint (8.0, 10.0) };
    roll->isPlaying = true;

    // Beat 4 is half way and gives 55 + 5 = 60, and beat 2 gives 55 + 2.5. Before the first point
    // and after the last one the end values hold. The beats are out of order on purpose of the
    // check: the result depends on the playhead alone and not on the previous frame.
    const std::pair<double, float> cases[] = { { 4.0, 60.0f }, { -3.0, 55.0f }, { 2.0, 57.5f }, { 20.0, 65.0f } };
    for (const auto& [beat, key] : cases)
    {
        roll->playheadBeat = beat;
        paintAndRecord();
        EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, key) << beat;
    }

    roll->followCamera->cameraPath[0].handleInY = 4.0;   // a Bezier segment through the key's in-handle
    roll->playheadBeat = 4.0;
    paintAndRecord();
    // Beat 4 is t = 0.5, where the cubic Bezier weights are 0.125, 0.375, 0.375 and 0.125. The
    // first point adds 0, the handle 0.375 * 4 = 1.5, the second control value 3.75 and the end
    // point 1.25, so the key is 55 + 6.5 = 61.5.
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, 55.0f + 0.375f * 4.0f + 0.375f * 10.0f + 0.125f * 10.0f);
}

TEST_F (RollPaint, FollowingANoteEasesTheViewTowardsItsPitchOnlyWithinReach)
{
    // The note runs from beat 10 to beat 12. The playhead at 8.5 is 1.5 beats early and out of
    // reach, while 11 is inside the note.
    const int id = sequence.addNoteAt (90, 10.0, 2.0);
    roll->playbackState.followMode = followNote;
    roll->followCamera->followNoteId = id;
    roll->isPlaying = true;

    roll->playheadBeat = 8.5;   // more than a beat before the start
    paintAndRecord();
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, 55.0f);

    roll->playheadBeat = 11.0;
    paintAndRecord();
    // Rows are counted downwards from pitch 127, so pitch 90 is row 37. Taking off half of the 25
    // visible rows centres it: 37 - 12.5 = 24.5.
    const float target = (127.0f - 90.0f) - 25.0f / 2.0f;
    // One frame covers 1 - 0.49 = 0.51 of the remaining way: 55 + 0.51 * (24.5 - 55) = 39.445. The
    // view thus nears the target over several frames and does not jump.
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, 55.0f + (1.0f - 0.98f * 0.5f) * (target - 55.0f));

    roll->followCamera->followNoteId = id + 100;   // a missing note leaves the view alone
    const float before = roll->viewModel.scrollKey;
    paintAndRecord();
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, before);
}

TEST_F (RollPaint, TheImageOverlayKeepsItsPlaceInBeatsAndRows)
{
    juce::Image red (juce::Image::ARGB, 20, 20, true);
    red.clear (red.getBounds(), juce::Colours::red);
    roll->imageOverlay->overlayImage = red;
    roll->imageOverlay->overlayShown = true;
    roll->imageOverlay->overlayOpacity = 1.0f;
    roll->imageOverlay->overlayBeat = 4.0;
    roll->imageOverlay->overlayPitch = 70.0f;

    const auto image = paintFrame();
    // Beat and pitch give the image's top left corner. The sample is taken 5 px inside it, away
    // from the edges, and at full opacity it must be pure red.
    const int x = (int) roll->beatToX (4.0);
    const int y = (int) RollCoordinateSteps { *roll }.pitchToY (70);
    EXPECT_EQ (image.getPixelAt (x + 5, y + 5), juce::Colours::red);

    // The picture is 20 px wide at zoom 2 and 40 px at zoom 4, so 35 px from its left edge is
    // inside and 45 px outside. Its height depends on the rows and not on this zoom, so y can be
    // used again.
    roll->viewModel.horizontalZoom = 4.0f;   // twice the pixels per beat: the image is drawn twice as wide
    const auto zoomed = paintFrame();
    const int zx = (int) roll->beatToX (4.0);
    EXPECT_EQ (zoomed.getPixelAt (zx + 35, y + 5), juce::Colours::red);
    EXPECT_NE (zoomed.getPixelAt (zx + 45, y + 5), juce::Colours::red);
}

TEST_F (RollPaint, GuideLinesAreDrawnAcrossTheGridOnly)
{
    // The frame without guides is painted first and serves as the reference, so any pixel that
    // differs later is due to the guides.
    const auto plain = paintFrame();
    roll->paintOverlays->snapGuideVisible = true;
    roll->paintOverlays->snapGuideX = 300.0f;
    roll->paintOverlays->snapGuideY = 250.0f;
    const auto guided = paintFrame();

    // The two guides cross at (300, 250). The samples at (300, 200) and (600, 250) lie on one line
    // each, and (301, 200) shows that the upright one is a single pixel wide.
    const auto changed = [&] (int x, int y) { return plain.getPixelAt (x, y) != guided.getPixelAt (x, y); };
    EXPECT_TRUE (changed (300, 200));
    EXPECT_TRUE (changed (600, 250));
    EXPECT_FALSE (changed (300, 50));    // the header is left alone
    EXPECT_FALSE (changed (20, 250));    // and so is the key column
    EXPECT_FALSE (changed (301, 200));
}

TEST_F (RollPaint, EveryMidiInputChannelHoldingANoteGetsAnAccentMarkerAtItsPitch)
{
    GlimmerodeAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    roll->setProcessor (&processor);

    // The disc's centre, 6 px left of the grid on the row of the marked pitch (note 61: y 330).
    const auto accent = ThemeManager::instance().getAccentColour();
    const int discX = roll->viewModel.keyColumnWidth - 6;
    // Paints a new frame for each sample, so every check sees the channels as they are at that
    // moment. Pitch 61 is row 127 - 61 = 66, and with key 55 at the top its middle is 11.5 rows of
    // 20 px, or 230 px, down the grid.
    const auto discAt = [&] (int y) { return paintFrame().getPixelAt (discX, y); };

    EXPECT_NE (discAt (330), accent) << "no channel holds a note";

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // MIDI channels count from 1 and the mask's bits from 0, so channel 3 is bit 2. The note is
    // never released, and so it still counts as held when the frame is painted.
    midi.addEvent (juce::MidiMessage::noteOn (3, 61, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (processor.getSoundingInputChannels(), 1u << 2);

    EXPECT_EQ (discAt (330), accent);
    EXPECT_NE (discAt (350), accent) << "one row lower: nothing";

    // The processor is local to the test and is destroyed before the fixture's roll, so the roll
    // has to let go of it first.
    roll->setProcessor (nullptr);
    processor.releaseResources();
}

TEST_F (RollPaint, ARollWithoutAProcessorPaintsAndNeverTimes)
{
    // With the panels open, the frame takes its longest path through paint, and every stored
    // section time must still be zero.
    roll->openEveryPanel();
    paintFrame();
    for (const float section : roll->paintSectionMs)
        EXPECT_EQ (section, 0.0f);
}

TEST_F (RollPaint, WithTheOverlayOnEverySectionThatPaintTimesStoresADecayedPeak)
{
    GlimmerodeAudioProcessor processor;
    std::atomic<bool> overlay { false };
    std::atomic<float> total { 1000.0f };
    roll->setProcessor (&processor);
    roll->setPaintTimingFields (&overlay, &total);
    // A stored peak far above any real frame time makes the outcome exact: the new value is then
    // the old peak decayed by 0.5 %, 1000 * 0.995 = 995, whatever the machine measures.
    roll->paintSectionMs.fill (1000.0f);

    // The first frame runs with the switch off and must leave the total and all sections
    // untouched, without even decaying them.
    paintFrame();
    EXPECT_EQ (total.load(), 1000.0f);
    for (const float section : roll->paintSectionMs)
        EXPECT_EQ (section, 1000.0f);

    overlay = true;
    paintFrame();
    EXPECT_FLOAT_EQ (total.load(), 995.0f);   // an empty frame is far faster than the stored peak, even on a loaded machine

    using R = PianoRollEditor;
    for (const auto section : { R::sectionPrep, R::sectionGhosts, R::sectionImage, R::sectionHeadnav,
                                R::sectionControl, R::sectionExpr, R::sectionDialogs })
        EXPECT_FLOAT_EQ (roll->paintSectionMs[static_cast<size_t> (section)], 995.0f) << section;

    // The painters of these sections time themselves.
    for (const auto section : { R::sectionGrid, R::sectionSpectro, R::sectionNotes, R::sectionLfo })
        EXPECT_FLOAT_EQ (roll->paintSectionMs[static_cast<size_t> (section)], 1000.0f) << section;

    roll->setProcessor (nullptr);
}

TEST_F (RollPaint, TheSpectrogramOverlayTimesItselfWhileTheOverlayIsOn)
{
    GlimmerodeAudioProcessor processor;
    std::atomic<bool> overlay { true };
    std::atomic<float> total { 0.0f };
    roll->setProcessor (&processor);
    roll->setPaintTimingFields (&overlay, &total);
    // Gives the scanner an image extent of 16 beats, so that the heatmap painter has something to
    // draw and does reach its timing.
    processor.getSpectrogramScanner().setImageExtent (0.0, 16.0, 64);
    // A reference into the roll's array, so the checks below read the value that the painter has
    // just written.
    auto& spectro = roll->paintSectionMs[static_cast<size_t> (PianoRollEditor::sectionSpectro)];

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    juce::Graphics g (image);

    overlay = false;
    spectro = 1000.0f;
    // Called directly on a separate image and not through paint, where the recording override
    // would take the call and nothing would be timed.
    roll->paintRealSpectrogramHeatmap (g);
    EXPECT_EQ (spectro, 1000.0f) << "timing off: left alone";

    overlay = true;
    roll->paintRealSpectrogramHeatmap (g);
    EXPECT_FLOAT_EQ (spectro, 995.0f) << "a drawn overlay is far faster than the stored peak, which decays";

    roll->setProcessor (nullptr);
}
