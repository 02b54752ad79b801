// The paint order: frame preparation (note copy, timeline, zoom clamp, follow modes, scroll clamp),
// the layers of every concern in their fixed order, the small overlays that paint draws itself,
// and the section timing.
#include "pianoroll/core/PianoRollEditor.h"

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
#include "pianoroll/paint/RollPaintOverlays.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2832f;   // the camera shake's own constant, kept for identical motion

// Follow of one note: how close the view eases towards the note's pitch per frame.
constexpr double kFollowNoteReach = 1.0;          // beats before the start and after the end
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
constexpr float kHoldRingDelay = 0.12f;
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
bool PianoRollEditor::isPaintTimingEnabled() const noexcept
{
    return processor != nullptr && perfOverlayEnabled != nullptr && perfOverlayEnabled->load (std::memory_order_acquire);
}

void PianoRollEditor::paint (juce::Graphics& g)
{
    const double totalStart = juce::Time::getMillisecondCounterHiRes();
    const bool timing = isPaintTimingEnabled();
    std::atomic<float>* totalTarget = timing ? paintTotalMs : nullptr;

    {
        ScopedPaintTimer prep (&paintSectionMs[sectionPrep], timing);
        prepareFrame (g);
    }

    paintCachedBackground (g);
    paintOutOfRangeShading (g);

    {
        ScopedPaintTimer ghosts (&paintSectionMs[sectionGhosts], timing);
        paintForeignNotes (g);
    }

    const bool spectrogramOnTop = UserSettings::instance().getScanOverlayOnTop();

    if (! spectrogramOnTop)
        paintSpectrogramOverlay (g);

    {
        ScopedPaintTimer image (&paintSectionMs[sectionImage], timing);
        paintImageOverlay (g);
    }

    {
        ScopedPaintTimer headnav (&paintSectionMs[sectionHeadnav], timing);
        paintRuler (g);
        paintPlaybackStrip (g);
        paintCueBar (g);

        if (navigationShown && ! navigationFloating)
            paintNavigationStrip (g);

        paintLoopRegion (g);
        paintToolButtons (g);

        if (! isPlaying.load (std::memory_order_acquire))
            paintCameraPath (g);
    }

    paintKeyColumnShadow (g);
    paintNoteBodies (g);

    if (spectrogramOnTop)
        paintSpectrogramOverlay (g);

    paintPitchCurves (g);
    clearSelectionActionBounds();
    paintActionToolbar (g);

    {
        ScopedPaintTimer control (&paintSectionMs[sectionControl], timing);
        paintControlLayer (g);
    }

    paintBottomShadow (g);

    {
        ScopedPaintTimer expr (&paintSectionMs[sectionExpr], timing);
        paintExpressionEditor (g);
    }

    {
        ScopedPaintTimer dialogs (&paintSectionMs[sectionDialogs], timing);
        paintDialogsLayer (g);
    }

    if (totalTarget != nullptr)
    {
        const auto elapsed = static_cast<float> (juce::Time::getMillisecondCounterHiRes() - totalStart);
        totalTarget->store (ScopedPaintTimer::decayedPeak (totalTarget->load (std::memory_order_relaxed), elapsed),
                            std::memory_order_release);
    }
}

//==================================================================================================
void PianoRollEditor::prepareFrame (juce::Graphics&)
{
    syncNotesFromModel();

    if (! isNoteDragHoldingTimeline())
    {
        const int grown = updateTimelineLength();

        // A timeline that only grows keeps the number of visible beats: the zoom grows with it.
        if (! UserSettings::instance().getAutoExpandTimeline() && timelineBeats > 0 && timelineBeats < grown)
            horizontalZoom *= static_cast<float> (grown) / static_cast<float> (timelineBeats);

        timelineBeats = grown;
    }

    horizontalZoom = std::clamp (horizontalZoom, 1.0f, maxHorizontalZoom());

    const float visibleBeats = static_cast<float> (timelineBeats) / horizontalZoom;
    const float maxScroll = std::max (0.0f, static_cast<float> (timelineBeats) - visibleBeats);

    if (followMode != followOff)
    {
        if (isPlaying.load (std::memory_order_acquire))
        {
            // A followed view is left unclamped: it may scroll before beat 0 to keep the playhead centred.
            followFrame (visibleBeats);
            return;
        }

        if (! followCamera->followRestored)
        {
            scrollBeat = followCamera->followScrollBeat;
            scrollKey = followCamera->followScrollKey;
            followCamera->followRestored = true;
        }
    }

    scrollBeat = clampScrollBeat (scrollBeat, maxScroll);
}

void PianoRollEditor::followFrame (float visibleBeats)
{
    const double playhead = playheadBeat.load (std::memory_order_acquire);
    scrollBeat = static_cast<float> (playhead - static_cast<double> (visibleBeats) / 2.0);

    if (followMode == followCameraPath && followCamera->cameraPath.size() >= 2)
        scrollKey = clampScrollKey (evaluateCameraPath (playhead) + kDefaultScrollKey);

    if (followMode == followNote && followCamera->followNoteId >= 0)
    {
        const auto it = std::find_if (localNotes.begin(), localNotes.end(),
                                      [this] (const NoteData& n) { return n.id == followCamera->followNoteId; });

        if (it != localNotes.end() && playhead >= it->startBeat - kFollowNoteReach
            && playhead <= it->startBeat + it->lengthBeats + kFollowNoteReach)
        {
            const double pitch = it->noteNumber + it->pitchAtBeat (playhead);
            const float visibleKeys = getVisibleKeyCount();
            const float target = std::clamp (static_cast<float> (127.0 - pitch) - visibleKeys / 2.0f, 0.0f,
                                             std::max (0.0f, static_cast<float> (kNumKeys) - visibleKeys));
            const float smoothing = UserSettings::instance().getCameraFollowSmoothing();
            scrollKey += (1.0f - kFollowSmoothingScale * smoothing) * (target - scrollKey);
        }
    }

    const float shake = UserSettings::instance().getCameraShakeAmount();

    if (shake > 0.0f)
    {
        const auto t = static_cast<float> (juce::Time::getMillisecondCounterHiRes() * 0.001);
        scrollKey += kShakeRows * shake
                     * (0.3f * std::sin (kTwoPi * 1.41f * t + 2.3f) + 0.5f * std::sin (kTwoPi * 0.37f * t + 1.7f)
                        + 0.2f * std::sin (kTwoPi * 4.13f * t + 0.9f));
        scrollBeat += kShakeBeats * shake
                      * (0.5f * std::sin (kTwoPi * 0.31f * t) + 0.3f * std::sin (kTwoPi * 1.17f * t)
                         + 0.2f * std::sin (kTwoPi * 3.73f * t));
    }

    followCamera->followScrollBeat = scrollBeat;
    followCamera->followScrollKey = scrollKey;
    followCamera->followRestored = false;
}

float PianoRollEditor::evaluateCameraPath (double beat) const noexcept
{
    const auto& first = followCamera->cameraPath.front();
    const auto& last = followCamera->cameraPath.back();

    if (beat <= first.time)
        return static_cast<float> (first.value);

    if (beat >= last.time)
        return static_cast<float> (last.value);

    for (size_t i = 0; i + 1 < followCamera->cameraPath.size(); ++i)
    {
        const auto& a = followCamera->cameraPath[i];
        const auto& b = followCamera->cameraPath[i + 1];

        if (! (a.time <= beat && beat <= b.time))
            continue;

        const double gap = b.time - a.time;
        const double u = gap > 0.0 ? (beat - a.time) / gap : 0.0;

        if (! a.hasHandles() && ! b.hasHandles())
            return static_cast<float> (a.value + u * (b.value - a.value));

        // The camera path pairs the earlier key's in-handle with the later key's out-handle.
        const double v = 1.0 - u;
        return static_cast<float> (v * v * v * a.value + 3.0 * v * v * u * (a.value + a.handleInY)
                                   + 3.0 * v * u * u * (b.value + b.handleOutY) + u * u * u * b.value);
    }

    return 0.0f;
}

//==================================================================================================
void PianoRollEditor::paintControlLayer (juce::Graphics& g)
{
    resetPanelHitRects();
    paintRampPanel (g);
    paintBoxSelection (g);
    paintNoteTransformBox (g);
    paintPointTransformBox (g);
    paintCutLine (g);
    paintGestureTrail (g);
    paintBrushStroke (g);
    paintTracePreview (g);
    paintStampPreview (g);
    paintSelectionSummary (g);
    paintStampPanel (g);
    paintBrushSettingsPanel (g);
    paintPositionMarkers (g);
    paintPitchPointLabels (g);
    paintKeyColumn (g);

    if (saveAsPatternOpen)
        paintSaveAsPatternPanel (g);

    paintPitchPaintHeader (g);
    paintFollowNoteMarker (g);
    gamepad->paintGamepadCursor (g);
    paintSpectrogramScanCard (g);
    paintSpectrogramPanel (g);
    paintGuideLines (g);
    paintTuningLabels (g);
    paintPitchMarkers (g);
}

void PianoRollEditor::paintDialogsLayer (juce::Graphics& g)
{
    if (voiceTake->liveTraceOn)
        paintLiveVoiceTrace (g);

    paintSnapToolbar (g);
    paintImageOverlayPanel (g);
    paintCornerButtons (g);

    if (noteDesignOpen)
        paintNoteDesignPanel (g);

    paintHelpPanelWithFade (g);

    if (designPanelOpen)
        paintDesignPanel (g);

    if (exportPanelOpen)
        paintExportPanel (g);

    paintPluginDisabledCard (g);
    paintToast (g);
    paintHoldRing (g);
    paintHeldSegmentPoints (g);
    paintKeyboardBanner (g);

    // The overlay opens from its corner button, the Help key and the shortcut editor.
    if (shortcutOverlayOpen)
        paintShortcutOverlay (g);

    if (filesDraggedOver)
        paintDropPreview (g);

    if (preferencesOpen)
        paintPreferencesPanel (g);

    if (cameraPanelOpen)
        paintCameraPanel (g);

    if (scanAudioPanelOpen)
        paintScanAudioPanel (g);

    if (navigationShown && navigationFloating)
        paintNavigationPanel (g);

    if (linkPanelOpen)
    {
        paintLinkPanel (g);
    }
    else
    {
        // A hidden panel must never answer a click where its buttons were.
        linkPanelBounds = {};
        linkPanelCloseBounds = {};
        linkPanelRowBounds.clear();
    }

    if (synthSwapDialogOpen)
        paintSynthSwapConfirmation (g);

    if (linkMergeDragging)
        paintLinkMergePreview (g);

    const bool recordArmedShown = paintRecordArmedBadge (g);

    if (ccRecordPanelOpen && recordArmedShown)
    {
        paintCCRecordPanel (g);
    }
    else
    {
        recordingPanels->ccRecordPanelBounds = {};
        recordingPanels->ccRecordCloseBounds = {};
        recordingPanels->ccRecordRowBounds.clear();
    }

    if (mpeDefaultsOpen)
        paintMpeDefaultsPanel (g);

    if (recordingPanelOpen)
        paintRecordingPanel (g);

    if (tuningSnapPanelOpen)
        paintTuningSnapPanel (g);

    if (setPitchPanelOpen)
        paintSetPitchPanel (g);

    if (stretchPanelOpen)
        paintStretchPanel (g);

    if (playbackSettingsPanelOpen)
        paintPlaybackSettingsPanel (g);
}

//==================================================================================================
void PianoRollEditor::paintKeyColumnShadow (juce::Graphics& g)
{
    const auto grid = getGridArea();
    const auto left = static_cast<float> (keyColumnWidth);

    g.setGradientFill (juce::ColourGradient (kKeyShadowColour, left, 0.0f, kKeyShadowColour.withAlpha ((juce::uint8) 0),
                                             left + kKeyShadowWidth, 0.0f, false));
    g.fillRect (left, static_cast<float> (grid.getY()), kKeyShadowWidth, static_cast<float> (grid.getHeight()));
}

void PianoRollEditor::paintBottomShadow (juce::Graphics& g)
{
    const auto grid = getGridArea();
    const auto bottom = static_cast<float> (grid.getBottom());
    const auto top = bottom - kBottomShadowHeight;

    if (top <= static_cast<float> (grid.getY()))
        return;

    g.setGradientFill (juce::ColourGradient (kBottomShadowColour.withAlpha ((juce::uint8) 0), 0.0f, top,
                                             kBottomShadowColour, 0.0f, bottom, false));
    g.fillRect (0.0f, top, static_cast<float> (getWidth()), kBottomShadowHeight);
}

void PianoRollEditor::paintImageOverlay (juce::Graphics& g)
{
    if (! imageOverlay->overlayShown || ! imageOverlay->overlayImage.isValid())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getGridArea());

    const float x = beatToX (imageOverlay->overlayBeat);
    const float y = pitchToY (static_cast<int> (imageOverlay->overlayPitch));

    const float refPixelsPerBeat = static_cast<float> (getWidth() - keyColumnWidth)
                                   / (static_cast<float> (timelineBeats) / imageOverlay->overlayRefZoomX);
    const float refKeyHeight = static_cast<float> (getHeight() - headerHeight)
                               / (static_cast<float> (kNumKeys) / imageOverlay->overlayRefZoomY);

    const float w = static_cast<float> (imageOverlay->overlayImage.getWidth()) * imageOverlay->overlayScaleW * getPixelsPerBeat()
                    / refPixelsPerBeat;
    const float h = static_cast<float> (imageOverlay->overlayImage.getHeight()) * imageOverlay->overlayScaleH * getKeyHeight() / refKeyHeight;

    g.setOpacity (imageOverlay->overlayOpacity);
    g.drawImage (imageOverlay->overlayImage, static_cast<int> (x), static_cast<int> (y), static_cast<int> (w), static_cast<int> (h),
                 0, 0, imageOverlay->overlayImage.getWidth(), imageOverlay->overlayImage.getHeight());
    g.setOpacity (1.0f);
}

void PianoRollEditor::paintGuideLines (juce::Graphics& g)
{
    if (! paintOverlays->snapGuideVisible)
        return;

    const auto grid = getGridArea();
    g.setColour (kGuideColour.withAlpha (kGuideAlpha));

    if (static_cast<float> (keyColumnWidth) <= paintOverlays->snapGuideX && paintOverlays->snapGuideX <= static_cast<float> (getWidth()))
        g.drawVerticalLine (static_cast<int> (paintOverlays->snapGuideX), static_cast<float> (grid.getY()), static_cast<float> (grid.getBottom()));

    if (static_cast<float> (headerHeight) <= paintOverlays->snapGuideY && paintOverlays->snapGuideY <= static_cast<float> (getHeight()))
        g.drawHorizontalLine (static_cast<int> (paintOverlays->snapGuideY), static_cast<float> (grid.getX()), static_cast<float> (grid.getRight()));
}

void PianoRollEditor::drawPitchMarker (juce::Graphics& g, double pitch, bool voice, double rawPitch)
{
    const float keyHeight = getKeyHeight();
    const auto rowCentre = [this, keyHeight] (double p)
    {
        return static_cast<float> (127.0 - p - static_cast<double> (scrollKey)) * keyHeight
               + static_cast<float> (headerHeight) + keyHeight / 2.0f;
    };

    const float y = rowCentre (pitch);

    if (! (static_cast<float> (headerHeight) < y && y < static_cast<float> (getHeight())))
        return;

    const auto x0 = static_cast<float> (keyColumnWidth);

    if (voice)
    {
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

void PianoRollEditor::paintPitchMarkers (juce::Graphics& g)
{
    if (voiceTake->voiceHeldPitch > 0.0f)
        drawPitchMarker (g, voiceTake->voiceHeldPitch, true, voiceTake->voiceLivePitch);

    if (processor == nullptr)
        return;

    // Written by the audio thread each block; a frame may show a pitch one block old.
    const auto sounding = processor->getSoundingInputChannels();

    for (int channel = 0; channel < kMidiChannelCount; ++channel)
        if ((sounding & (1u << channel)) != 0)
            drawPitchMarker (g, processor->getInputChannelPitch (channel), false, -1.0);
}

void PianoRollEditor::paintHoldRing (juce::Graphics& g)
{
    if (! paintOverlays->holdRingActive || paintOverlays->holdNoteId < 0)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    const float t = std::clamp (static_cast<float> (static_cast<juce::int64> (now) - static_cast<juce::int64> (paintOverlays->holdStartMs))
                                    / kHoldRingDurationMs, 0.0f, 1.0f);

    if (t < kHoldRingDelay)
        return;

    const float fade = std::clamp ((t - kHoldRingDelay) / kHoldRingFadeSpan, 0.0f, 1.0f);
    const float cx = paintOverlays->holdX + 16.0f;
    const float cy = paintOverlays->holdY - 16.0f;

    g.setColour (kHoldDiscColour.withMultipliedAlpha (fade));
    g.fillEllipse (cx - 13.0f, cy - 13.0f, 26.0f, 26.0f);
    g.setColour (kHoldCircleColour.withMultipliedAlpha (fade));
    g.drawEllipse (cx - 11.0f, cy - 11.0f, 22.0f, 22.0f, 2.0f);

    juce::Path arc;
    arc.addCentredArc (cx, cy, 11.0f, 11.0f, 0.0f, 0.0f, juce::MathConstants<float>::twoPi * t, true);
    g.setColour (ThemeManager::instance().getAccentColour().withAlpha (fade));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PianoRollEditor::paintHeldSegmentPoints (juce::Graphics& g)
{
    if (! paintOverlays->holdSegmentActive || paintOverlays->holdNoteId < 0)
        return;

    const auto it = std::find_if (localNotes.begin(), localNotes.end(),
                                  [this] (const NoteData& n) { return n.id == paintOverlays->holdNoteId; });

    if (it == localNotes.end())
        return;

    const float h = getKeyHeight();

    for (const int index : { paintOverlays->holdPointA, paintOverlays->holdPointB })
    {
        if (index < 0 || index >= static_cast<int> (it->pitchPoints.size()))
            continue;

        const auto& point = it->pitchPoints[static_cast<size_t> (index)];
        const float x = beatToX (it->startBeat)
                        + static_cast<float> (point.time) * getPixelsPerBeat() * static_cast<float> (it->lengthBeats);
        const float y = fractionalPitchToY (it->noteNumber + it->microPitch) + h / 2.0f
                        - static_cast<float> (point.value) * h;

        g.setColour (kHeldPointHaloColour);
        g.fillEllipse (x - 8.0f, y - 8.0f, 16.0f, 16.0f);
        g.setColour (kHeldPointColour);
        g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
    }
}

void PianoRollEditor::paintHelpPanelWithFade (juce::Graphics& g)
{
    if (! helpPanelOpen)
    {
        helpOverlay->helpFadeStarted = false;
        return;
    }

    const auto now = juce::Time::getMillisecondCounter();

    if (! helpOverlay->helpFadeStarted)
    {
        helpOverlay->helpFadeStarted = true;
        helpOverlay->helpFadeStartMs = now;
    }

    const float t = std::clamp (static_cast<float> (now - helpOverlay->helpFadeStartMs) / kHelpFadeMs, 0.0f, 1.0f);
    const float e = 1.0f - (1.0f - t) * (1.0f - t);

    if (e >= kHelpFadeDone)
    {
        paintHelpPanel (g);
        return;
    }

    g.beginTransparencyLayer (e);
    paintHelpPanel (g);
    g.endTransparencyLayer();
    repaint();
}
