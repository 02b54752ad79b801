// A roll on its own note store with the settings it reads pinned to known values.
#pragma once

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/RollPaintCaches.h"
#include "settings/UserSettings.h"
#include "support/BufferedScreen.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include "pianoroll/paint/RollPaintSteps.h"

namespace RollTestSupport
{
constexpr int kDefaultRollWidth = 1046;   // one beat is 31.25 px at the default view
constexpr int kDefaultRollHeight = 600;

/** Opens the roll's protected state to the tests. */
class ProbeRoll : public PianoRollEditor
{
public:
    using PianoRollEditor::PianoRollEditor;

    using PianoRollEditor::viewModel;
    using PianoRollEditor::gridState;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::rollMenuShown;
    using PianoRollEditor::clipboards;
    using PianoRollEditor::stamp;
    using PianoRollEditor::localNotesVersion;
    using PianoRollEditor::localLanesVersion;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::noteLook;
    using PianoRollEditor::followCamera;
    using PianoRollEditor::imageOverlay;
    using PianoRollEditor::paintOverlays;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::linkPanelState;
    using PianoRollEditor::recordingPanels;
    using PianoRollEditor::keyboardState;

    // The note canvas.
    using PianoRollEditor::localNotes;
    using PianoRollEditor::paintCaches;
    using PianoRollEditor::displaySettings;
    using PianoRollEditor::renderNote;
    using PianoRollEditor::paintNoteBodies;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::gesture;
    using PianoRollEditor::lfoOverlay;
    using PianoRollEditor::lfoEditing;
    using PianoRollEditor::toolPreviews;
    using PianoRollEditor::tool;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::curveTools;

    // The roll around the notes.
    using PianoRollEditor::renderBackground;
    using PianoRollEditor::processor;
    using PianoRollEditor::tuningState;
    using PianoRollEditor::quickSettings;
    using PianoRollEditor::rollClockMs;
    using PianoRollEditor::navigation;
    using PianoRollEditor::chopCache;
    using PianoRollEditor::spectrogramTrace;
    using PianoRollEditor::paintKeyColumn;
    using PianoRollEditor::paintRuler;
    using PianoRollEditor::paintCueBar;

    // Gestures: what the press leaves for the drag and the release.
    using PianoRollEditor::cardBounds;

    // Presses: the toolbar, the tools' own press state and the rectangles their painters store.
    using PianoRollEditor::exportPanelState;
    using PianoRollEditor::toolbarState;
    using PianoRollEditor::expressionEditor;
    using PianoRollEditor::menuRequests;
    using PianoRollEditor::performTake;
};

/** A probe roll whose menus are held for the test instead of opening a window: the last menu, its
    answer, and how many have opened. */
class HeldMenuRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    void showRollMenu (juce::PopupMenu menu, juce::Point<int>, int, std::function<void (int)> onResult) override
    {
        shown = std::move (menu);
        answer = std::move (onResult);
        ++opened;
    }

    juce::PopupMenu shown;
    int opened = 0;
    std::function<void (int)> answer;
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
// The roll composes its layer images over what lies below them: premultiplied rounding may move a
// channel by a level or two where notes are translucent, never more.
constexpr int kCompositingTolerance = 3;

/** The largest difference of any channel at any pixel of two images of one size. */
inline int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

/** Paints into `frame` as the framework paints a repaint of `parts` (roll pixels) over it, at a
    device scale. */
inline void paintRollParts (PianoRollEditor& roll, juce::Image& frame, float scale, const juce::RectangleList<int>& parts)
{
    juce::Graphics g (frame);
    juce::RectangleList<int> device;
    for (const auto& r : parts)
        device.add ((r.toFloat() * scale).getSmallestIntegerContainer());
    g.reduceClipRegion (device);
    g.addTransform (juce::AffineTransform::scale (scale));
    roll.paint (g);
}

/** Where two frames of one size first differ in any bit, empty when nowhere. */
inline std::string firstDifference (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return "differs at " + std::to_string (x) + "," + std::to_string (y);
    return {};
}

/** A fresh paint of the whole roll, as a window shows it after its first exposure. */
inline juce::Image freshRollPaint (PianoRollEditor& roll)
{
    return glimmerode::testing::BufferedScreen::freshPaint (roll);   // with the number fields a panel shows
}

using glimmerode::testing::pixelsThatDiffer;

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

/** A synthesised release, at `at`, of a left press made at the same place. */
inline void releaseRollAt (PianoRollEditor& roll, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    roll.mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                    0.0f, 0.0f, 0.0f, &roll, &roll, now, at, now, 1, false });
}
} // namespace RollTestSupport
