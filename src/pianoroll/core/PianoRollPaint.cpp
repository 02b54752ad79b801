// The paint order: frame preparation (note copy, timeline, zoom clamp, follow modes, scroll clamp),
// the layers of every concern in their fixed order, the small overlays that paint draws itself,
// and the section timing.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/WholePixelImage.h"

#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/core/ScopedPaintTimer.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/view/RollGamepad.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/view/RollVoiceTrace.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/paint/DrawnBoundsRecorder.h"
#include "pianoroll/paint/RollPaintCaches.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"

namespace
{
constexpr float kTwoPi = 6.2832f;   // the camera shake's own constant, kept for identical motion

// Follow of one note: how close the view eases towards the note's pitch per frame.
constexpr double kFollowNoteReach = 1.0;          // beats before the start and after the end
// Keeps the easing moving: at a smoothing of 1 the view still covers 2% of the remaining distance
// per frame instead of standing still.
constexpr float kFollowSmoothingScale = 0.98f;

// Camera shake amplitudes (rows, beats).
constexpr float kShakeRows = 1.5f;
constexpr float kShakeBeats = 0.8f;

// Shadows.
const juce::Colour kKeyShadowColour { 0x38000000 };
constexpr float kKeyShadowWidth = 7.0f;
const juce::Colour kBottomShadowColour { 0x40000000 };
constexpr float kBottomShadowHeight = 9.0f;

// Guides and pitch markers.
const juce::Colour kGuideColour { 0xFF00E5FF };
constexpr float kGuideAlpha = 0.7f;
const juce::Colour kRawVoiceDotColour { 0xAA94A3B8 };
const juce::Colour kVoiceBarColour { 0x5522C55E };
const juce::Colour kVoiceDiscColour { 0xFF22C55E };
constexpr float kRawVoiceMinDifference = 0.03f;
constexpr int kMidiChannelCount = 16;          // one input pitch marker per channel at most

// Press-and-hold ring.
constexpr float kHoldRingDurationMs = 1300.0f;
// A fraction of the hold time: 0.12 of 1300 ms keeps the ring hidden for the first 156 ms, so a
// quick click does not flash it.
constexpr float kHoldRingDelay = 0.12f;
// Also a fraction of the hold time: the ring reaches full strength at 0.12 + 0.23 = 0.35, or 455
// ms.
constexpr float kHoldRingFadeSpan = 0.23f;
const juce::Colour kHoldDiscColour { 0x66000000 };
const juce::Colour kHoldCircleColour { 0x66FFFFFF };
const juce::Colour kHeldPointHaloColour { 0x44FBBF24 };
const juce::Colour kHeldPointColour { 0xFFFBBF24 };

// Help panel fade-in.
constexpr float kHelpFadeMs = 150.0f;
constexpr float kHelpFadeDone = 0.999f;
} // namespace

//==================================================================================================
bool RollPaintCommands::isPaintTimingEnabled() const noexcept
{
    // Timing needs a processor and a flag to read; with either missing it counts as off. paint and
    // paintUnderNotes ask here before they start their timers.
    return roll.processor != nullptr && roll.perfOverlayEnabled != nullptr && roll.perfOverlayEnabled->load (std::memory_order_acquire);
}

// Paints back to front, so a call's place in this function decides what it covers. The frame is
// prepared first because every later layer reads the scroll, zoom and note copy settled there.
void PianoRollEditor::paint (juce::Graphics& g)
{
    const double totalStart = juce::Time::getMillisecondCounterHiRes();
    const bool timing = RollPaintCommands { *this }.isPaintTimingEnabled();
    // Null when timing is off, and possibly null when it is on, which is why the end of paint
    // tests the pointer and not the flag.
    std::atomic<float>* totalTarget = timing ? paintTotalMs : nullptr;

    // The view's origin lies on this paint's device pixels; hit-tests until the next paint use the same.
    if (const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor(); deviceScale > 0.0f && std::isfinite (deviceScale))
        viewModel.deviceScale = deviceScale;

    {
        // The inner block ends the timer with the section; without it the time of the following
        // layers would be counted as preparation.
        ScopedPaintTimer prep (&paintSectionMs[sectionPrep], timing);
        RollCoreSteps { *this }.prepareFrame (g);
    }

    // The background's pass may lay its image around the grid only and leave the grid to the note
    // layer's pass, which then lays both layers from one image. The layers between them are drawn
    // with the grid left out meanwhile, and where they would have drawn into it is kept, so that
    // the note layer's pass puts the frame together there in the usual order.
    auto& composite = paintCaches->grid;
    // Cleared before the background pass, since that pass may set pending again. Parts or layer
    // bits left from the last frame would otherwise be replayed in this one.
    composite.pending = false;
    composite.underNotes.clear();
    composite.layersUnderNotes = 0;
    {
        // Composing is allowed only during this one call; the setter puts the old value back at
        // the end of the block, however the block is left.
        const juce::ScopedValueSetter<bool> composing (composite.allowed, true);
        paintCachedBackground (g);
    }

    if (composite.pending)
    {
        // The lower bound keeps the scale positive, so sizes multiplied by it cannot all collapse
        // to zero.
        const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0e-3f);
        const auto grid = RollCoordinateSteps { *this }.getGridArea();
        const juce::Rectangle<int> deviceArea (juce::roundToInt (static_cast<float> (getWidth()) * scale),
                                               juce::roundToInt (static_cast<float> (getHeight()) * scale));

        // The recorder takes its clip from the frame's before the grid is left out: a repaint of a
        // part within the grid leaves the frame's clip nothing outside it, yet the layers drawn
        // there must be recorded.
        juce::Graphics::ScopedSaveState saved (g);
        // The grid is widened outwards to whole device pixels, so a pixel it covers only in part
        // counts as grid. At scale 1.5 a left edge at 61 lies at 91.5 and is taken as 91.
        DrawnBoundsRecorder recorder (g.getInternalContext(), deviceArea, scale, (grid.toFloat() * scale).getSmallestIntegerContainer());
        // Leaves a rim one unit wide inside the grid open to drawing; only the area within it is
        // kept out.
        g.excludeClipRegion (grid.reduced (1));
        // The layers draw through the recorder, which sits in front of the real context and notes
        // what falls into the grid.
        juce::Graphics recorded (recorder);
        RollCoreSteps { *this }.paintUnderNotes (recorded, RollCoreSteps::everyLayerUnderNotes, &recorder);
    }
    else
    {
        // Without a pending composite the layers and the key column's shadow go straight to the
        // screen. In the other case the shadow is missing here on purpose: layGridUnderNotes lays
        // it after the replayed layers.
        RollCoreSteps { *this }.paintUnderNotes (g, RollCoreSteps::everyLayerUnderNotes, nullptr);
        RollCoreSteps { *this }.paintKeyColumnShadow (g);
    }

    paintNoteBodies (g);
    const bool spectrogramOnTop = UserSettings::instance().getScanOverlayOnTop();

    // The same setting is read in paintUnderNotes, where the heatmap is drawn if it is off, so it
    // appears either above or below the note bodies.
    if (spectrogramOnTop)
        paintSpectrogramHeatmap (g);

    paintPitchCurves (g);
    RollPaintCommands { *this }.clearSelectionActionBounds();
    toolbarState->actionColumn.paintOver (g, getLocalBounds(), [this] (juce::Graphics& column) { paintActionToolbar (column); });

    {
        ScopedPaintTimer control (&paintSectionMs[sectionControl], timing);
        RollCoreSteps { *this }.paintControlLayer (g);
    }

    // Lies over the notes and the control layer, but under the expression editor and the dialogs
    // painted next.
    RollCoreSteps { *this }.paintBottomShadow (g);

    {
        ScopedPaintTimer expr (&paintSectionMs[sectionExpr], timing);
        paintExpressionEditor (g);
    }

    {
        ScopedPaintTimer dialogs (&paintSectionMs[sectionDialogs], timing);
        RollCoreSteps { *this }.paintDialogsLayer (g);
    }

    if (totalTarget != nullptr)
    {
        // The published figure is a decaying peak, not the last frame's time: the stored value and
        // this frame's go through decayedPeak together.
        const auto elapsed = static_cast<float> (juce::Time::getMillisecondCounterHiRes() - totalStart);
        totalTarget->store (ScopedPaintTimer::decayedPeak (totalTarget->load (std::memory_order_relaxed), elapsed),
                            std::memory_order_release);
    }
}

//==================================================================================================
void RollCoreSteps::prepareFrame (juce::Graphics&)
{
    // The note copy comes first because the follow code and all paint layers read it. The rest
    // runs in dependency order: timeline length, then zoom, then visible beats, then scroll.
    roll.syncNotesFromModel();

    // While a note drag holds the timeline, its length stays as it is, so the beat scale does not
    // shift under the pointer.
    if (! RollCoreSteps { roll }.isNoteDragHoldingTimeline())
    {
        // The old length is still in the view model at this point, and the zoom correction needs
        // both. With 64 beats at zoom 2 growing to 128, the zoom becomes 4 and 32 beats stay
        // visible.
        const int grown = RollLayoutUpdates { roll }.updateTimelineLength();

        // A timeline that only grows keeps the number of visible beats: the zoom grows with it.
        if (! UserSettings::instance().getAutoExpandTimeline() && roll.viewModel.timelineBeats > 0 && roll.viewModel.timelineBeats < grown)
            roll.viewModel.horizontalZoom *= static_cast<float> (grown) / static_cast<float> (roll.viewModel.timelineBeats);

        roll.viewModel.timelineBeats = grown;
    }

    // Runs after the correction above, which can push the zoom past its upper limit. The lower
    // limit of 1 also keeps the next division from a zero zoom.
    roll.viewModel.horizontalZoom = std::clamp (roll.viewModel.horizontalZoom, 1.0f, maxHorizontalZoom());

    // At 64 beats and zoom 2, 32 beats are visible and the scroll may run to 32; at zoom 1
    // everything fits and the limit is 0.
    const float visibleBeats = static_cast<float> (roll.viewModel.timelineBeats) / roll.viewModel.horizontalZoom;
    const float maxScroll = std::max (0.0f, static_cast<float> (roll.viewModel.timelineBeats) - visibleBeats);

    if (roll.playbackState.followMode != followOff)
    {
        if (roll.isPlaying.load (std::memory_order_acquire))
        {
            // A followed view is left unclamped: it may scroll before beat 0 to keep the playhead centred.
            followFrame (visibleBeats);
            return;
        }

        // Runs once after playback stops: the view returns to the last followed position and the
        // flag is set, so later frames leave the user free to scroll. followFrame clears the flag
        // again.
        if (! roll.followCamera->followRestored)
        {
            roll.viewModel.scrollBeat = roll.followCamera->followScrollBeat;
            roll.viewModel.scrollKey = roll.followCamera->followScrollKey;
            roll.followCamera->followRestored = true;
        }
    }

    roll.viewModel.scrollBeat = RollCoordinateSteps { roll }.clampScrollBeat (roll.viewModel.scrollBeat, maxScroll);
}

// Moves the view for one frame of playback: the playhead is centred, then the vertical position is
// set by the follow mode, then the shake is added. The outcome is stored for prepareFrame to
// restore after playback.
void RollCoreSteps::followFrame (float visibleBeats)
{
    const double playhead = roll.playheadBeat.load (std::memory_order_acquire);
    // Puts the playhead in the middle: at beat 8 with 32 visible beats the scroll becomes -8,
    // which shows empty space before the start.
    roll.viewModel.scrollBeat = static_cast<float> (playhead - static_cast<double> (visibleBeats) / 2.0);

    // The path's value is an offset from the default scroll position, not a key number. The size
    // check also protects evaluateCameraPath, which reads the first and last entries
    // unconditionally.
    if (roll.playbackState.followMode == followCameraPath && roll.followCamera->cameraPath.size() >= 2)
        roll.viewModel.scrollKey = RollCoordinateSteps { roll }.clampScrollKey (evaluateCameraPath (playhead) + PianoRollView::kDefaultScrollKey);

    if (roll.playbackState.followMode == followNote && roll.followCamera->followNoteId >= 0)
    {
        const auto it = std::find_if (roll.localNotes.begin(), roll.localNotes.end(),
                                      [this] (const NoteData& n) { return n.id == roll.followCamera->followNoteId; });

        // Outside this window, from one beat before the note to one beat after it, the vertical
        // position is no longer steered and stays where the follow left it.
        if (it != roll.localNotes.end() && playhead >= it->startBeat - kFollowNoteReach
            && playhead <= it->startBeat + it->lengthBeats + kFollowNoteReach)
        {
            const double pitch = it->noteNumber + it->pitchAtBeat (playhead);
            const float visibleKeys = RollCoordinateSteps { roll }.getVisibleKeyCount();
            // Rows count downwards from key 127, so pitch 60 with 24 visible keys gives 127 - 60 -
            // 12 = 55 as the top row. The inner maximum keeps the upper bound from falling below
            // 0, which std::clamp does not permit.
            const float target = std::clamp (static_cast<float> (127.0 - pitch) - visibleKeys / 2.0f, 0.0f,
                                             std::max (0.0f, static_cast<float> (PianoRollEditor::kNumKeys) - visibleKeys));
            const float smoothing = UserSettings::instance().getCameraFollowSmoothing();
            // Covers a fixed share of the remaining distance per frame: a smoothing of 0 jumps
            // there at once, 0.5 covers 51% each time. The speed therefore depends on the frame
            // rate.
            roll.viewModel.scrollKey += (1.0f - kFollowSmoothingScale * smoothing) * (target - roll.viewModel.scrollKey);
        }
    }

    const float shake = UserSettings::instance().getCameraShakeAmount();

    if (shake > 0.0f)
    {
        // Uses the clock rather than the playhead, so the shake keeps its speed at any tempo.
        const auto t = static_cast<float> (juce::Time::getMillisecondCounterHiRes() * 0.001);
        // The three weights add up to 1, so the offset stays within 1.5 rows times the shake
        // amount. The unrelated frequencies keep the motion from repeating visibly.
        roll.viewModel.scrollKey += kShakeRows * shake
                     * (0.3f * std::sin (kTwoPi * 1.41f * t + 2.3f) + 0.5f * std::sin (kTwoPi * 0.37f * t + 1.7f)
                        + 0.2f * std::sin (kTwoPi * 4.13f * t + 0.9f));
        // The weights add up to 1 here as well, which limits the offset to 0.8 beats times the
        // amount. The scroll was set afresh from the playhead above, so these offsets do not pile
        // up from frame to frame.
        roll.viewModel.scrollBeat += kShakeBeats * shake
                      * (0.5f * std::sin (kTwoPi * 0.31f * t) + 0.3f * std::sin (kTwoPi * 1.17f * t)
                         + 0.2f * std::sin (kTwoPi * 3.73f * t));
    }

    // Saved after the shake, so the view restored after playback is the one last shown and does
    // not jump.
    roll.followCamera->followScrollBeat = roll.viewModel.scrollBeat;
    roll.followCamera->followScrollKey = roll.viewModel.scrollKey;
    roll.followCamera->followRestored = false;
}

// Needs at least one key on the path and expects them in order of time. Before the first and after
// the last key the end value is held.
float RollCoreSteps::evaluateCameraPath (double beat) const noexcept
{
    const auto& first = roll.followCamera->cameraPath.front();
    const auto& last = roll.followCamera->cameraPath.back();

    if (beat <= first.time)
        return static_cast<float> (first.value);

    if (beat >= last.time)
        return static_cast<float> (last.value);

    for (size_t i = 0; i + 1 < roll.followCamera->cameraPath.size(); ++i)
    {
        const auto& a = roll.followCamera->cameraPath[i];
        const auto& b = roll.followCamera->cameraPath[i + 1];

        if (! (a.time <= beat && beat <= b.time))
            continue;

        const double gap = b.time - a.time;
        // Two keys at the same time would divide by zero; the position is then 0 and the earlier
        // key's value applies.
        const double u = gap > 0.0 ? (beat - a.time) / gap : 0.0;

        // Without handles on either side the value runs straight: from 0 at beat 0 to 8 at beat 4,
        // beat 1 gives 2.
        if (! a.hasHandles() && ! b.hasHandles())
            return static_cast<float> (a.value + u * (b.value - a.value));

        // The camera path pairs the earlier key's in-handle with the later key's out-handle.
        const double v = 1.0 - u;
        // A cubic Bezier over the values, with the elapsed share of time used directly as its
        // parameter. The handles are offsets from their own key's value. Halfway the weights are
        // 1/8, 3/8, 3/8 and 1/8, so keys 0 and 8 with zero handle offsets give 4.
        return static_cast<float> (v * v * v * a.value + 3.0 * v * v * u * (a.value + a.handleInY)
                                   + 3.0 * v * u * u * (b.value + b.handleOutY) + u * u * u * b.value);
    }

    // A beat between the first and the last key lies in some neighbouring pair, so an ordinary
    // number does not get this far.
    return 0.0f;
}

//==================================================================================================
void RollCoreSteps::paintUnderNotes (juce::Graphics& g, std::uint32_t layers, DrawnBoundsRecorder* recorder)
{
    const bool timing = RollPaintCommands { roll }.isPaintTimingEnabled();
    auto& composite = roll.paintCaches->grid;
    // One bit per layer, handed out in call order. The mask recorded in one pass is read back in
    // another, so both must meet the same sequence of paintLayer calls.
    std::uint32_t layer = 1;

    // Each layer in its turn: with a recorder, what it drew into the grid is kept, and so is that
    // it drew there, so that putting the grid together later runs only the layers that did.
    const auto paintLayer = [&] (auto&& paintIt)
    {
        const auto bit = layer;
        // Moves on before the mask is tested: a skipped layer must still use up its bit, or every
        // later layer would answer to the wrong one. For the same reason the conditions of
        // optional layers sit inside their lambdas and not around the calls.
        layer <<= 1;
        if ((layers & bit) == 0)
            return;

        paintIt();
        // Only a recording pass sets bits. A layer that drew nothing into the grid keeps its bit
        // clear and is not run again when the grid is put together.
        if (recorder != nullptr && recorder->takeParts (composite.underNotes))
            composite.layersUnderNotes |= bit;
    };

    paintLayer ([&] { roll.paintOutOfRangeShading (g); });
    paintLayer ([&]
    {
        ScopedPaintTimer ghosts (&roll.paintSectionMs[PianoRollEditor::sectionGhosts], timing);
        roll.paintForeignNotes (g);
    });
    paintLayer ([&]
    {
        // The lower of the heatmap's two possible places; paint draws it above the note bodies
        // when the setting is on.
        if (! UserSettings::instance().getScanOverlayOnTop())
            roll.paintSpectrogramHeatmap (g);
    });
    paintLayer ([&]
    {
        ScopedPaintTimer image (&roll.paintSectionMs[PianoRollEditor::sectionImage], timing);
        paintImageOverlay (g);
    });

    // Declared outside the lambdas, so it runs to the end of the function and covers every layer
    // from the ruler to the camera path.
    ScopedPaintTimer headnav (&roll.paintSectionMs[PianoRollEditor::sectionHeadnav], timing);
    paintLayer ([&] { roll.paintRuler (g); });
    paintLayer ([&] { roll.paintPlaybackStrip (g); });
    paintLayer ([&] { roll.paintCueBar (g); });
    paintLayer ([&]
    {
        // Only the docked strip belongs here. The floating form is painted with the dialogs, above
        // the notes.
        if (roll.viewModel.navigationShown && ! roll.viewModel.navigationFloating)
            roll.paintNavigationStrip (g);
    });
    paintLayer ([&] { roll.paintLoopRegion (g); });
    paintLayer ([&] { roll.paintToolButtons (g); });
    paintLayer ([&]
    {
        // The path is hidden while playing; during a followed playback the view itself moves along
        // it or past it.
        if (! roll.isPlaying.load (std::memory_order_acquire))
            roll.paintCameraPath (g);
    });
}

// Puts the given part of the grid together in the order used without a composite: background, the
// layers under the notes, then the key column's shadow. It relies on the image and the layer mask
// left by this frame's background and recording passes.
void RollCoreSteps::layGridUnderNotes (juce::Graphics& g, const juce::RectangleList<int>& area)
{
    auto& caches = *roll.paintCaches;
    // Marks the postponed grid as dealt with, so it is not taken for outstanding work again.
    caches.grid.pending = false;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0e-3f);
    // The cached image is in device pixels while g works in logical units: at scale 2 an image 800
    // pixels wide has to cover 400 units.
    drawImageOnWholePixels (g, caches.backgroundCache, juce::AffineTransform::scale (1.0f / scale));
    // Runs only the layers noted as having drawn into the grid. No recorder is passed, so the
    // replay does not add to the kept parts or the mask.
    paintUnderNotes (g, caches.grid.layersUnderNotes, nullptr);
    paintKeyColumnShadow (g);
}

//==================================================================================================
void RollCoreSteps::paintControlLayer (juce::Graphics& g)
{
    roll.resetPanelHitRects();
    roll.paintRampPanel (g);
    roll.paintBoxSelection (g);
    roll.paintNoteTransformBox (g);
    roll.paintPointTransformBox (g);
    roll.paintCutLine (g);
    roll.paintGestureTrail (g);
    roll.paintBrushStroke (g);
    roll.paintTracePreview (g);
    roll.paintSelectionSummary (g);
    // The preview's label beside the pointer is drawn over the Stamp panel, never cut by it; its
    // ghost notes keep out of the panel.
    roll.paintStampPanel (g);
    roll.paintStampPreview (g);
    roll.paintBrushSettingsPanel (g);
    roll.paintPositionMarkers (g);
    RollPaintCommands { roll }.paintPitchPointLabels (g);
    // Painted after the previews, labels and selection boxes, so it covers whatever of them
    // reaches in over the keys from the grid.
    roll.paintKeyColumn (g);

    if (roll.panelFlags.saveAsPatternOpen)
        roll.paintSaveAsPatternPanel (g);

    roll.paintPitchPaintHeader (g);
    roll.paintFollowNoteMarker (g);
    roll.gamepad->paintGamepadCursor (g);
    roll.paintSpectrogramScanCard (g);
    roll.paintSpectrogramPanel (g);
    paintGuideLines (g);
    roll.paintTuningLabels (g);
    // Has to follow the key column, because the discs sit left of the grid's edge and would be
    // hidden under the keys.
    paintPitchMarkers (g);
}

// The order of the calls is the stacking order: a panel painted later lies over the earlier ones.
// Moving a call also changes which backdrop panel is the first to trigger underBackdrop.
void RollCoreSteps::paintDialogsLayer (juce::Graphics& g)
{
    // A panel too large for the roll is painted shrunk into it (see RollMouseHandlers::panelFit).
    // Each backdrop panel paints its veil over all that lies under it. What the window floats over
    // the roll goes in just before the first of them, so that it lies over the roll's own layers
    // as it does without a backdrop, and under the veil.
    bool underBackdropPainted = false;
    const auto underBackdrop = [this, &g, &underBackdropPainted]
    {
        // The exchange marks the step as done in the same expression that tests it, so the
        // window's part is painted once per frame at most, however many backdrop panels are open.
        if (std::exchange (underBackdropPainted, true) || roll.paintUnderBackdrop == nullptr)
            return;
        // The callback may change the clip or the transform; the saved state keeps that away from
        // the panels that follow.
        juce::Graphics::ScopedSaveState state (g);
        roll.paintUnderBackdrop (g);
    };
    const auto paintFitted = [this, &g, &underBackdrop] (RollPanel panel, const auto& paintPanel)
    {
        // Must come before the transform, or the window's part would be shrunk along with the
        // panel.
        underBackdrop();
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (RollMouseHandlers { roll }.panelFit (panel).toArea);
        paintPanel();
    };
    if (roll.voiceTake->liveTraceOn)
        roll.paintLiveVoiceTrace (g);

    roll.paintSnapToolbar (g);
    roll.paintImageOverlayPanel (g);
    roll.paintCornerButtons (g);

    if (roll.panelFlags.noteDesignOpen)
        roll.paintNoteDesignPanel (g);

    // Called even when the help panel is closed, since that is when it resets the fade for the
    // next opening.
    paintHelpPanelWithFade (g);

    if (roll.panelFlags.designPanelOpen)
        roll.paintDesignPanel (g);

    if (roll.panelFlags.exportPanelOpen)
    {
        // Panels that are not fitted have to trigger this step themselves before they paint;
        // paintFitted does it for the others.
        underBackdrop();
        roll.paintExportPanel (g);
    }

    roll.paintPluginDisabledCard (g);
    roll.paintToast (g);
    paintHoldRing (g);
    paintHeldSegmentPoints (g);
    roll.paintKeyboardBanner (g);

    // The overlay opens from its corner button, the Help key and the shortcut editor.
    if (roll.panelFlags.shortcutOverlayOpen)
        roll.paintShortcutOverlay (g);

    if (roll.panelFlags.filesDraggedOver)
        roll.paintDropPreview (g);

    if (roll.panelFlags.preferencesOpen)
    {
        underBackdrop();
        roll.paintPreferencesPanel (g);
    }

    if (roll.panelFlags.cameraPanelOpen)
        paintFitted (RollPanel::camera, [&] { roll.paintCameraPanel (g); });

    if (roll.panelFlags.scanAudioPanelOpen)
        paintFitted (RollPanel::scanAudio, [&] { roll.paintScanAudioPanel (g); });

    if (roll.viewModel.navigationShown && roll.viewModel.navigationFloating)
        roll.paintNavigationPanel (g);

    if (roll.panelFlags.linkPanelOpen)
    {
        roll.paintLinkPanel (g);
    }
    else
    {
        // A hidden panel must never answer a click where its buttons were.
        roll.linkPanelState->linkPanelBounds = {};
        roll.linkPanelState->linkPanelCloseBounds = {};
        roll.linkPanelState->linkPanelRowBounds.clear();
    }

    if (roll.panelFlags.synthSwapDialogOpen)
        roll.paintSynthSwapConfirmation (g);

    if (roll.panelFlags.linkMergeDragging)
        roll.paintLinkMergePreview (g);

    // The badge is painted on its own account, and its result also decides below whether the CC
    // panel may appear. An open panel stays hidden while the badge is not shown.
    const bool recordArmedShown = roll.paintRecordArmedBadge (g);

    if (roll.panelFlags.ccRecordPanelOpen && recordArmedShown)
    {
        roll.paintCCRecordPanel (g);
    }
    else
    {
        // Covers both cases, a closed panel and one hidden for lack of the badge: the old click
        // areas must not outlive the drawing.
        roll.recordingPanels->ccRecordPanelBounds = {};
        roll.recordingPanels->ccRecordPanelClose = {};
        roll.recordingPanels->ccRecordTargets.clear();
    }

    if (roll.panelFlags.mpeDefaultsOpen)
        paintFitted (RollPanel::mpeDefaults, [&] { roll.paintMpeDefaultsPanel (g); });

    if (roll.panelFlags.recordingPanelOpen)
        paintFitted (RollPanel::recording, [&] { roll.paintRecordingPanel (g); });

    if (roll.panelFlags.tuningSnapPanelOpen)
    {
        underBackdrop();
        roll.paintTuningSnapPanel (g);
    }

    if (roll.panelFlags.setPitchPanelOpen)
        paintFitted (RollPanel::setPitch, [&] { roll.paintSetPitchPanel (g); });

    if (roll.panelFlags.stretchPanelOpen)
    {
        underBackdrop();
        roll.paintStretchPanel (g);
    }

    if (roll.panelFlags.playbackSettingsPanelOpen)
    {
        underBackdrop();
        roll.paintPlaybackSettingsPanel (g);
    }
}

//==================================================================================================
juce::Rectangle<float> RollCoreSteps::getKeyColumnShadowArea() const
{
    const auto grid = RollCoordinateSteps { roll }.getGridArea();
    // A strip 7 px wide that begins at the key column's right edge and spans the grid's height, so
    // the shadow falls on the grid and not on the keys.
    return { static_cast<float> (roll.viewModel.keyColumnWidth), static_cast<float> (grid.getY()), kKeyShadowWidth, static_cast<float> (grid.getHeight()) };
}

void RollCoreSteps::paintKeyColumnShadow (juce::Graphics& g)
{
    const auto area = getKeyColumnShadowArea();
    // Fades to the same colour at zero alpha. The cast selects the 8-bit overload of withAlpha, as
    // a bare 0 would fit the float one equally well.
    g.setGradientFill (juce::ColourGradient (kKeyShadowColour, area.getX(), 0.0f, kKeyShadowColour.withAlpha ((juce::uint8) 0),
                                             area.getRight(), 0.0f, false));
    g.fillRect (area);
}

void RollCoreSteps::paintBottomShadow (juce::Graphics& g)
{
    const auto grid = RollCoordinateSteps { roll }.getGridArea();
    const auto bottom = static_cast<float> (grid.getBottom());
    const auto top = bottom - kBottomShadowHeight;

    // In a grid no taller than the shadow the strip would reach its top edge or run into the
    // header, so it is left out.
    if (top <= static_cast<float> (grid.getY()))
        return;

    g.setGradientFill (juce::ColourGradient (kBottomShadowColour.withAlpha ((juce::uint8) 0), 0.0f, top,
                                             kBottomShadowColour, 0.0f, bottom, false));
    // Spans the roll's full width, so unlike the other shadow it also darkens the foot of the key
    // column.
    g.fillRect (0.0f, top, static_cast<float> (roll.getWidth()), kBottomShadowHeight);
}

// Keeps the image attached to beats and keys: its position comes from a beat and a pitch, and its
// size grows with the zoom relative to the reference zoom stored with it.
void RollCoreSteps::paintImageOverlay (juce::Graphics& g)
{
    if (! roll.imageOverlay->overlayShown || ! roll.imageOverlay->overlayImage.isValid())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // Zoomed or scrolled, the image can reach far past the grid; the clip keeps it off the keys
    // and the header.
    g.reduceClipRegion (RollCoordinateSteps { roll }.getGridArea());

    const float x = roll.beatToX (roll.imageOverlay->overlayBeat);
    const float y = RollCoordinateSteps { roll }.pitchToY (static_cast<int> (roll.imageOverlay->overlayPitch));

    // The beat width at the reference zoom in the present window: 800 px of grid, 64 beats and a
    // reference zoom of 2 give 800 / 32 = 25 px. At a current width of 50 px per beat the image is
    // drawn twice as wide.
    const float refPixelsPerBeat = static_cast<float> (roll.getWidth() - roll.viewModel.keyColumnWidth)
                                   / (static_cast<float> (roll.viewModel.timelineBeats) / roll.imageOverlay->overlayRefZoomX);
    // The same for the height of a key. As both reference sizes use the current window, resizing
    // it alone leaves the ratio to the zoom intact.
    const float refKeyHeight = static_cast<float> (roll.getHeight() - roll.viewModel.headerHeight)
                               / (static_cast<float> (PianoRollEditor::kNumKeys) / roll.imageOverlay->overlayRefZoomY);

    const float w = static_cast<float> (roll.imageOverlay->overlayImage.getWidth()) * roll.imageOverlay->overlayScaleW * RollCoordinateSteps { roll }.getPixelsPerBeat()
                    / refPixelsPerBeat;
    const float h = static_cast<float> (roll.imageOverlay->overlayImage.getHeight()) * roll.imageOverlay->overlayScaleH * RollCoordinateSteps { roll }.getKeyHeight() / refKeyHeight;

    g.setOpacity (roll.imageOverlay->overlayOpacity);
    // Position and size are cut to whole pixels, so while scrolling the image moves in steps of
    // one pixel.
    g.drawImage (roll.imageOverlay->overlayImage, static_cast<int> (x), static_cast<int> (y), static_cast<int> (w), static_cast<int> (h),
                 0, 0, roll.imageOverlay->overlayImage.getWidth(), roll.imageOverlay->overlayImage.getHeight());
    g.setOpacity (1.0f);
}

void RollCoreSteps::paintGuideLines (juce::Graphics& g)
{
    if (! roll.paintOverlays->snapGuideVisible)
        return;

    const auto grid = RollCoordinateSteps { roll }.getGridArea();
    g.setColour (kGuideColour.withAlpha (kGuideAlpha));

    // Each axis is checked on its own: a guide position outside the roll drops that line, while
    // the other can still be drawn.
    if (static_cast<float> (roll.viewModel.keyColumnWidth) <= roll.paintOverlays->snapGuideX && roll.paintOverlays->snapGuideX <= static_cast<float> (roll.getWidth()))
        g.drawVerticalLine (static_cast<int> (roll.paintOverlays->snapGuideX), static_cast<float> (grid.getY()), static_cast<float> (grid.getBottom()));

    if (static_cast<float> (roll.viewModel.headerHeight) <= roll.paintOverlays->snapGuideY && roll.paintOverlays->snapGuideY <= static_cast<float> (roll.getHeight()))
        g.drawHorizontalLine (static_cast<int> (roll.paintOverlays->snapGuideY), static_cast<float> (grid.getX()), static_cast<float> (grid.getRight()));
}

// Draws one marker on the edge between keys and grid, as a disc over the keys and a short bar into
// the grid. rawPitch is used only for the voice; other callers pass a negative value.
void RollCoreSteps::drawPitchMarker (juce::Graphics& g, double pitch, bool voice, double rawPitch)
{
    const float keyHeight = RollCoordinateSteps { roll }.getKeyHeight();
    const auto rowCentre = [this, keyHeight] (double p)
    {
        return RollCoordinateSteps { roll }.fractionalPitchToY (p) + keyHeight / 2.0f;
    };

    const float y = rowCentre (pitch);

    // Skips a marker whose row centre is scrolled out of view. In this negated form the test also
    // rejects a y that is not a number.
    if (! (static_cast<float> (roll.viewModel.headerHeight) < y && y < static_cast<float> (roll.getHeight())))
        return;

    const auto x0 = static_cast<float> (roll.viewModel.keyColumnWidth);

    if (voice)
    {
        // The raw pitch gets its own dot only when it can be told apart: 60.02 against 60 shows
        // none, 60.05 does. It is drawn first, so the main disc lies over it.
        if (rawPitch > 0.0 && std::abs (rawPitch - pitch) > kRawVoiceMinDifference)
        {
            g.setColour (kRawVoiceDotColour);
            g.fillEllipse (x0 - 9.0f, rowCentre (rawPitch) - 3.0f, 6.0f, 6.0f);
        }

        g.setColour (kVoiceBarColour);
        g.fillRect (x0, y - 0.75f, 26.0f, 1.5f);
        g.setColour (kVoiceDiscColour);
        g.fillEllipse (x0 - 10.0f, y - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (x0 - 10.0f, y - 4.0f, 8.0f, 8.0f, 1.0f);
        return;
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    g.setColour (accent.withAlpha (0.3f));
    g.fillRect (x0, y - 0.75f, 22.0f, 1.5f);
    g.setColour (accent);
    g.fillEllipse (x0 - 10.0f, y - 4.0f, 8.0f, 8.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (x0 - 10.0f, y - 4.0f, 8.0f, 8.0f, 1.0f);
}

// The voice marker needs no processor, so it is drawn before the null check; the input channels'
// markers come after it.
void RollCoreSteps::paintPitchMarkers (juce::Graphics& g)
{
    if (roll.voiceTake->voiceHeldPitch > 0.0f)
        drawPitchMarker (g, roll.voiceTake->voiceHeldPitch, true, roll.voiceTake->voiceLivePitch);

    if (roll.processor == nullptr)
        return;

    // Written by the audio thread each block; a frame may show a pitch one block old.
    const auto sounding = roll.processor->getSoundingInputChannels();

    // Bit n stands for channel n, counted from 0: a mask of binary 101 draws markers for channels
    // 0 and 2.
    for (int channel = 0; channel < kMidiChannelCount; ++channel)
        if ((sounding & (1u << channel)) != 0)
            drawPitchMarker (g, roll.processor->getInputChannelPitch (channel), false, -1.0);
}

// Derives everything from the time since the press, with no state of its own: hidden at first,
// then fading in while the arc closes.
void RollCoreSteps::paintHoldRing (juce::Graphics& g)
{
    if (! roll.paintOverlays->holdRingActive || roll.paintOverlays->holdNoteId < 0)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // Both times are widened to signed 64 bits before subtracting. A start slightly later than now
    // gives a small negative number, which the clamp turns into 0, where an unsigned difference
    // would wrap and show a full ring.
    const float t = std::clamp (static_cast<float> (static_cast<juce::int64> (now) - static_cast<juce::int64> (roll.paintOverlays->holdStartMs))
                                    / kHoldRingDurationMs, 0.0f, 1.0f);

    if (t < kHoldRingDelay)
        return;

    const float fade = std::clamp ((t - kHoldRingDelay) / kHoldRingFadeSpan, 0.0f, 1.0f);
    // Moves the ring 16 px right and 16 px up from the press position, so that the pointer does
    // not cover it.
    const float cx = roll.paintOverlays->holdX + 16.0f;
    const float cy = roll.paintOverlays->holdY - 16.0f;

    g.setColour (kHoldDiscColour.withMultipliedAlpha (fade));
    g.fillEllipse (cx - 13.0f, cy - 13.0f, 26.0f, 26.0f);
    g.setColour (kHoldCircleColour.withMultipliedAlpha (fade));
    g.drawEllipse (cx - 11.0f, cy - 11.0f, 22.0f, 22.0f, 2.0f);

    juce::Path arc;
    // Starts at the top and runs clockwise, half a circle at t 0.5. As t counts from the press,
    // the arc is already 12% long when the ring first appears.
    arc.addCentredArc (cx, cy, 11.0f, 11.0f, 0.0f, 0.0f, juce::MathConstants<float>::twoPi * t, true);
    g.setColour (ThemeManager::instance().getAccentColour().withAlpha (fade));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void RollCoreSteps::paintHeldSegmentPoints (juce::Graphics& g)
{
    if (! roll.paintOverlays->holdSegmentActive || roll.paintOverlays->holdNoteId < 0)
        return;

    // The hold stores an id and no pointer, because the local copy can be replaced between frames;
    // a note deleted meanwhile simply draws nothing.
    const auto it = std::find_if (roll.localNotes.begin(), roll.localNotes.end(),
                                  [this] (const NoteData& n) { return n.id == roll.paintOverlays->holdNoteId; });

    if (it == roll.localNotes.end())
        return;

    const float h = RollCoordinateSteps { roll }.getKeyHeight();

    for (const int index : { roll.paintOverlays->holdPointA, roll.paintOverlays->holdPointB })
    {
        // Each index is checked by itself, so one that no longer fits the edited curve does not
        // stop the other point from being drawn.
        if (index < 0 || index >= static_cast<int> (it->pitchPoints.size()))
            continue;

        const auto& point = it->pitchPoints[static_cast<size_t> (index)];
        const float x = roll.beatToX (it->startBeat)
                        + static_cast<float> (point.time) * RollCoordinateSteps { roll }.getPixelsPerBeat() * static_cast<float> (it->lengthBeats);
        // Starts from the centre of the note's row, fine pitch included, and goes up by one key
        // height per unit of the point's value, as the curve itself does.
        const float y = RollCoordinateSteps { roll }.fractionalPitchToY (it->noteNumber + it->microPitch) + h / 2.0f
                        - static_cast<float> (point.value) * h;

        g.setColour (kHeldPointHaloColour);
        g.fillEllipse (x - 8.0f, y - 8.0f, 16.0f, 16.0f);
        g.setColour (kHeldPointColour);
        g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
    }
}

// Runs the fade from paint alone: the first frame with the panel open records the start, and each
// unfinished frame asks for another one.
void RollCoreSteps::paintHelpPanelWithFade (juce::Graphics& g)
{
    if (! roll.panelFlags.helpPanelOpen)
    {
        // Without this reset a second opening would reuse the old start time and appear at full
        // strength at once.
        roll.helpOverlay->helpFadeStarted = false;
        return;
    }

    const auto now = juce::Time::getMillisecondCounter();

    if (! roll.helpOverlay->helpFadeStarted)
    {
        roll.helpOverlay->helpFadeStarted = true;
        roll.helpOverlay->helpFadeStartMs = now;
    }

    // Both values come from an unsigned millisecond counter, so the difference stays right even
    // when the counter wraps round to 0 between them.
    const float t = std::clamp (static_cast<float> (now - roll.helpOverlay->helpFadeStartMs) / kHelpFadeMs, 0.0f, 1.0f);
    // Fast at first and slower towards the end: after 75 of the 150 ms the panel is already at
    // 0.75.
    const float e = 1.0f - (1.0f - t) * (1.0f - t);

    // From about 145 ms on the panel is painted directly. This saves the transparency layer and,
    // as no repaint is requested, ends the animation.
    if (e >= kHelpFadeDone)
    {
        roll.paintHelpPanel (g);
        return;
    }

    // The panel is painted into a layer and blended as a whole; fading each element by itself
    // would let the overlapping ones show through one another.
    g.beginTransparencyLayer (e);
    roll.paintHelpPanel (g);
    g.endTransparencyLayer();
    // Requests the next step of the fade. No timer is involved, so without this call the panel
    // would stay half transparent until something else caused a repaint.
    roll.repaint();
}
