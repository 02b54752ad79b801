// A roll on its own note store with the settings it reads pinned to known values.
#pragma once

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "settings/UserSettings.h"

#include <memory>

namespace RollTestSupport
{
constexpr int kDefaultRollWidth = 1046;   // one beat is 31.25 px at the default view
constexpr int kDefaultRollHeight = 600;

/** Opens the roll's protected state to the tests. */
class ProbeRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;

    using PianoRollEditor::horizontalZoom;
    using PianoRollEditor::verticalZoom;
    using PianoRollEditor::scrollBeat;
    using PianoRollEditor::scrollKey;
    using PianoRollEditor::timelineBeats;
    using PianoRollEditor::storedTimelineBeats;
    using PianoRollEditor::keyColumnWidth;
    using PianoRollEditor::rulerHeight;
    using PianoRollEditor::toolbarHeight;
    using PianoRollEditor::navStripHeight;
    using PianoRollEditor::headerHeight;
    using PianoRollEditor::navigationShown;
    using PianoRollEditor::gridDivision;
    using PianoRollEditor::tripletGrid;
    using PianoRollEditor::gridOpacity;
    using PianoRollEditor::timeSnap;
    using PianoRollEditor::edoDivision;
    using PianoRollEditor::scaleHighlight;
    using PianoRollEditor::scaleLock;
    using PianoRollEditor::timeSigNumerator;
    using PianoRollEditor::timeSigDenominator;
    using PianoRollEditor::selectedPoints;
    using PianoRollEditor::selectedSegments;
    using PianoRollEditor::rollMenuShown;
    using PianoRollEditor::clipboards;
    using PianoRollEditor::stamp;
    using PianoRollEditor::localNotesVersion;
    using PianoRollEditor::localLanesVersion;
    using PianoRollEditor::loopEndBeat;
    using PianoRollEditor::loopEndManual;
    using PianoRollEditor::keyNoteSettings;
    using PianoRollEditor::followMode;
    using PianoRollEditor::followCamera;
    using PianoRollEditor::imageOverlay;
    using PianoRollEditor::paintOverlays;
    using PianoRollEditor::helpPanelOpen;
    using PianoRollEditor::designPanelOpen;
    using PianoRollEditor::noteDesignOpen;
    using PianoRollEditor::exportPanelOpen;
    using PianoRollEditor::preferencesOpen;
    using PianoRollEditor::cameraPanelOpen;
    using PianoRollEditor::scanAudioPanelOpen;
    using PianoRollEditor::tuningSnapPanelOpen;
    using PianoRollEditor::setPitchPanelOpen;
    using PianoRollEditor::stretchPanelOpen;
    using PianoRollEditor::playbackSettingsPanelOpen;
    using PianoRollEditor::recordingPanelOpen;
    using PianoRollEditor::mpeDefaultsOpen;
    using PianoRollEditor::ccRecordPanelOpen;
    using PianoRollEditor::saveAsPatternOpen;
    using PianoRollEditor::synthSwapDialogOpen;
    using PianoRollEditor::linkMergeDragging;
    using PianoRollEditor::shortcutOverlayOpen;
    using PianoRollEditor::filesDraggedOver;
    using PianoRollEditor::linkPanelOpen;
    using PianoRollEditor::navigationFloating;
    using PianoRollEditor::linkPanelBounds;
    using PianoRollEditor::linkPanelCloseBounds;
    using PianoRollEditor::linkPanelRowBounds;
    using PianoRollEditor::recordingPanels;

    // The note canvas.
    using PianoRollEditor::localNotes;
    using PianoRollEditor::primaryNoteId;
    using PianoRollEditor::selectedNoteIds;
    using PianoRollEditor::backgroundCache;
    using PianoRollEditor::backgroundCacheImageKey;
    using PianoRollEditor::lastBackgroundKey;
    using PianoRollEditor::backgroundCacheKey;
    using PianoRollEditor::flatBackground;
    using PianoRollEditor::gridVisible;
    using PianoRollEditor::scaleRoot;
    using PianoRollEditor::renderNote;
    using PianoRollEditor::paintNoteBodies;
    using PianoRollEditor::pitchPointsHidden;
    using PianoRollEditor::hoveredPoint;
    using PianoRollEditor::segmentBendTarget;
    using PianoRollEditor::lfoEditNoteId;
    using PianoRollEditor::lfoEditSpanIndex;
    using PianoRollEditor::lfoSpeedBarBounds;
    using PianoRollEditor::lfoBadgeYOverrides;
    using PianoRollEditor::toolPreviews;
    using PianoRollEditor::revealOn;
    using PianoRollEditor::pitchPointSize;
    using PianoRollEditor::noteWidthFactor;
    using PianoRollEditor::tool;
    using PianoRollEditor::expressionPanelOpen;
    using PianoRollEditor::expressionTab;
    using PianoRollEditor::expressionLaneId;
    using PianoRollEditor::curveTools;

    // The roll around the notes.
    using PianoRollEditor::renderBackground;
    using PianoRollEditor::scalePredictor;
    using PianoRollEditor::loopStartBar;
    using PianoRollEditor::playheadMarkerBeat;
    using PianoRollEditor::playheadThickness;
    using PianoRollEditor::playheadColour;
    using PianoRollEditor::playheadOpacity;
    using PianoRollEditor::playbackMode;
    using PianoRollEditor::processor;
    using PianoRollEditor::pitchSnap;
    using PianoRollEditor::tuneSnapOn;
    using PianoRollEditor::tuningLoaded;
    using PianoRollEditor::currentTuning;
    using PianoRollEditor::joinLength;
    using PianoRollEditor::rollClockMs;
    using PianoRollEditor::navigation;
    using PianoRollEditor::chopCache;
    using PianoRollEditor::spectrogramTrace;
    using PianoRollEditor::paintKeyColumn;
    using PianoRollEditor::paintRuler;
    using PianoRollEditor::paintCueBar;

    // Gestures: what the press leaves for the drag and the release.
    using PianoRollEditor::unlinkQuestion;
    using PianoRollEditor::loopMarkerGhosted;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::cardBounds;

    // Presses: the toolbar, the tools' own press state and the rectangles their painters store.
    using PianoRollEditor::lastNoteLength;
    using PianoRollEditor::spaceBarToHost;
    using PianoRollEditor::segmentBrackets;
    using PianoRollEditor::gesture;
    using PianoRollEditor::exportPanelState;
    using PianoRollEditor::toolbarState;
    using PianoRollEditor::expressionEditor;
    using PianoRollEditor::menuRequests;
    using PianoRollEditor::performTake;
};

/** Pins the settings that the roll reads and puts them back afterwards. */
class PinnedSettings
{
public:
    PinnedSettings()
        : settings (UserSettings::instance()),
          autoExpand (settings.autoExpandTimeline), beforeBarOne (settings.viewBeforeBarOne),
          scale (settings.uiScale), scalePlugin (settings.uiScalePlugin), plugin (settings.isPluginInstance),
          keyWidth (settings.pianoKeyUserWidth), overlayOnTop (settings.scanOverlayOnTop),
          shake (settings.cameraShakeAmount), smoothing (settings.cameraFollowSmoothing),
          hideGhosts (settings.hideGhostsDuringPlayback), widthSource (settings.assignWidthSource),
          softwareRenderer (settings.useSoftwareRenderer), timeRail (settings.pointTimeRail)
    {
        settings.hideGhostsDuringPlayback = false;
        settings.assignWidthSource = 0;
        settings.useSoftwareRenderer = false;
        settings.pointTimeRail = false;
        settings.autoExpandTimeline = false;
        settings.viewBeforeBarOne = false;
        settings.uiScale = 100;
        settings.uiScalePlugin = -1;
        settings.isPluginInstance = false;
        settings.pianoKeyUserWidth = 0;
        settings.scanOverlayOnTop = false;
        settings.cameraShakeAmount = 0.0f;
        settings.cameraFollowSmoothing = 0.5f;
    }

    ~PinnedSettings()
    {
        settings.autoExpandTimeline = autoExpand;
        settings.viewBeforeBarOne = beforeBarOne;
        settings.uiScale = scale;
        settings.uiScalePlugin = scalePlugin;
        settings.isPluginInstance = plugin;
        settings.pianoKeyUserWidth = keyWidth;
        settings.scanOverlayOnTop = overlayOnTop;
        settings.cameraShakeAmount = shake;
        settings.cameraFollowSmoothing = smoothing;
        settings.hideGhostsDuringPlayback = hideGhosts;
        settings.assignWidthSource = widthSource;
        settings.useSoftwareRenderer = softwareRenderer;
        settings.pointTimeRail = timeRail;
    }

    UserSettings& settings;

private:
    bool autoExpand, beforeBarOne;
    int scale, scalePlugin;
    bool plugin;
    int keyWidth;
    bool overlayOnTop;
    float shake, smoothing;
    bool hideGhosts;
    int widthSource;
    bool softwareRenderer, timeRail;
};

/** Settings pinned first, then a store, then a roll of the default size on it. */
template <typename Roll = ProbeRoll>
struct RollFixture
{
    RollFixture()
    {
        roll = std::make_unique<Roll> (sequence);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }

    /** Paints one frame into an image, as the framework would without a display. */
    juce::Image paintFrame()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    /** Adds a note to the store: straight or along `curve`, chopped into four slices with gaps when
        `chopped`; its id. */
    int addSketchNote (int number, double start, double length, std::vector<PitchPoint> curve, bool chopped)
    {
        NoteData note;
        note.noteNumber = number;
        note.startBeat = start;
        note.lengthBeats = length;
        note.pitchPoints = std::move (curve);
        if (chopped)
        {
            note.hasChop = true;
            note.chop.sliceTimes = { 0.0, 0.25, 0.5, 0.75, 1.0 };
            note.chop.gap = 0.2;
        }
        return sequence.addNote (note);
    }

    /** One frame at a device scale, as a display that scales the roll would paint it. */
    juce::Image paintScaled (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (roll->getWidth() * scale), juce::roundToInt (roll->getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        roll->paint (g);
        return image;
    }

    PinnedSettings pinned;
    NoteSequence sequence;
    std::unique_ptr<Roll> roll;
};
/** Paints the whole roll once into an image, as a frame would, so the painters store their rectangles. */
inline void paintRollOnce (PianoRollEditor& roll)
{
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
    juce::Graphics g (image);
    roll.paint (g);
}

/** A synthesised press on the roll at `at`. */
inline void pressRollAt (PianoRollEditor& roll, juce::Point<float> at,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    roll.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                      &roll, &roll, now, at, now, 1, false });
}
} // namespace RollTestSupport
