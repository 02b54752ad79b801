// Mouse handling: the drags that change the view and the timeline rather than notes, and those of
// the tools that follow the mouse: the key column's width, pan and zoom, the box selection of notes
// or pitch points, the playback start, the time range, the loop and trigger-cue markers, the key
// column's audition glide and the Brush stroke.
#include "pianoroll/core/PianoRollEditor.h"

#include "modulation/panels/MidiTriggerDialog.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMinKeyColumn = 28, kMaxKeyColumn = 240;
// A zoom step multiplies the current zoom by 1 + pixels * this, so a 25 px move gives a factor of
// 1.1 one way and 0.9 the other.
constexpr float kZoomPerPixel = 0.004f;
// The time zoom's upper limit is the larger of this ceiling and the timeline's length in beats, so
// a 256-beat timeline can be zoomed in until a single beat fills the grid.
constexpr float kMinHorizontalZoom = 1.0f, kMinTimelineZoomCeiling = 128.0f;
constexpr float kMinVerticalZoom = 0.5f, kMaxVerticalZoom = 8.0f;
constexpr float kOvershootFraction = 0.25f;     // how far the view may show beyond either end
constexpr double kShortestCue = 1.0, kShortestReturn = 0.25;
constexpr double kBrushBeatStep = 0.01, kBrushPitchStep = 0.05;
// A MIDI pitch wheel value has 14 bits: 0 to 16383, with 8192 meaning no bend.
constexpr int kMaxBend = 16383, kWheelCentre = 8192;
constexpr int kAuditionVelocity = 100;
} // namespace

bool PianoRollEditor::dragKeyColumnRow (const juce::MouseEvent& e)
{
    if (! keyColumnResizing)
        return false;

    keyColumnWidth = std::clamp (juce::roundToInt (e.position.x), kMinKeyColumn, kMaxKeyColumn);
    repaint();
    return true;
}

// The key glide is tested before the brush stroke. Once the mouse leaves the key column the glide
// branch no longer applies, and the sounding key is left as it is.
bool PianoRollEditor::dragToolFollowRows (const juce::MouseEvent& e)
{
    const float x = e.position.x, y = e.position.y;

    if (keyAuditionNote >= 0 && processor != nullptr && x < static_cast<float> (keyColumnWidth))
    {
        const int row = yToPitch (y);
        // Off the keyboard, or still on the same key, the drag is consumed without sending MIDI,
        // so a held key is not retriggered by every small move.
        if (row < 0 || row >= kNumKeys || row == keyAuditionNote)
            return true;

        // The old key's note-off has to be queued before keyAuditionNote is overwritten, or the
        // old note would keep sounding. The wheel is centred before the new note-on because brush
        // auditions bend this same preview channel.
        queuePreview (juce::MidiMessage::noteOff (GlimmerodeAudioProcessor::kPreviewChannel, keyAuditionNote, (juce::uint8) 0));
        keyAuditionNote = row;
        queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel, kWheelCentre));
        queuePreview (juce::MidiMessage::noteOn (GlimmerodeAudioProcessor::kPreviewChannel, row, (juce::uint8) kAuditionVelocity));
        repaint();
        return true;
    }

    if (! brushStrokeActive)
        return false;

    autoScrollNearEdges (x, y);
    const double beat = xToBeat (x);
    const int row = yToPitch (y);
    // The offset from the row's centre gives a fractional pitch, so the stroke can run between
    // semitones.
    double pitch = row + pixelsToSemitones (y - (pitchToY (row) + getKeyHeight() / 2.0f));

    // Shift or the right button holds the stroke on the semitone it reached.
    if (! brushStroke.empty() && (juce::ModifierKeys::currentModifiers.isRightButtonDown() || e.mods.isShiftDown()))
        pitch = std::round (brushStroke.back().pitch);

    // Thins the stroke: a point is added when either the beat or the pitch has moved far enough.
    // From beat 4.00, pitch 60.0, a move to 4.005 at the same pitch adds nothing, while 60.1 at
    // the same beat does. Moving left also adds points, so beats in the stroke need not ascend.
    if (brushStroke.empty() || std::abs (beat - brushStroke.back().beat) > kBrushBeatStep
        || std::abs (pitch - brushStroke.back().pitch) > kBrushPitchStep)
        brushStroke.push_back ({ beat, pitch });

    if (processor != nullptr && auditionNote >= 0 && ! brushStroke.empty())
    {
        // Bend is measured from the note that was struck, not from the last point. With 4096 units
        // per semitone, 1.5 semitones up gives 6144 + 8192 = 14336; two semitones up gives 16384,
        // which the clamp below brings to 16383.
        const double bend = std::trunc (getBendUnitsPerSemitone() * (pitch - auditionNote)) + kWheelCentre;
        queuePreview (juce::MidiMessage::pitchWheel (GlimmerodeAudioProcessor::kPreviewChannel,
                                                     static_cast<int> (std::clamp (bend, 0.0, static_cast<double> (kMaxBend)))));
    }

    repaint();
    return true;
}

// The first active gesture in the order tested handles the event and returns true; false means
// none of them did.
bool PianoRollEditor::dragTimelineAndViewRows (const juce::MouseEvent& e)
{
    const float x = e.position.x, y = e.position.y;
    const bool alt = e.mods.isAltDown();

    if (playheadMarkerDragging)
    {
        markerBeat = snapBeat (std::max (0.0, xToBeat (x)), alt);
        repaint();
        return true;
    }

    if (timeRangeSelecting)
    {
        const double b = snapBeatNonNegative (xToBeat (x), alt);
        // The anchor stays put and the ends are sorted, so dragging left across it works: anchor 8
        // with the mouse at 5 gives 5 to 8.
        timeRangeStart = std::min (b, timeRangeAnchor);
        timeRangeEnd = std::max (b, timeRangeAnchor);
        repaint();
        return true;
    }

    if (loopStartDragging)
    {
        const double b = snapBeat (std::max (0.0, xToBeat (x)), alt);
        // Limited after snapping, so the start stays at least one beat before the content's end:
        // with content ending at 16, beat 20 becomes 15. Content shorter than one beat gives 0.
        loopWrapStart = std::max (0.0, std::min (b, getContentEndBeat() - 1.0));
        repaint();
        return true;
    }

    if (loopEndDragging)
    {
        // Never beyond the visible right edge, never before the first beat.
        loopEndBeat = snapBeat (std::min (std::max (1.0, xToBeat (x)), xToBeat (static_cast<float> (getWidth()))), alt);
        loopEndManual = true;
        repaint();
        return true;
    }

    if (cueDragging && cueEditor != nullptr)
    {
        auto& cues = cueEditor->getWorkingCues();
        const int selected = cueEditor->getSelectedCueIndex();
        // Without a valid selected cue the event falls through to the pan and box tests below.
        if (selected >= 0 && selected < static_cast<int> (cues.size()))
        {
            auto& cue = cues[(size_t) selected];
            const double b = snapBeat (xToBeat (x), alt);
            if (cueMarkerKind == 0)
            {
                cue.startBeat = std::max (0.0, b);
                // An endBeat of 0 or less means the cue has no end, and moving the start must not
                // create one. Otherwise the start pushes the end along: with 4 to 6, dragging the
                // start to 7 moves the end to 8 and loopDur becomes 1. loopDur must be rewritten
                // whenever either end changes.
                if (cue.endBeat > 0.0)
                {
                    cue.endBeat = std::max (cue.startBeat + kShortestCue, cue.endBeat);
                    cue.loopDur = cue.endBeat - cue.startBeat;
                }
            }
            else if (cueMarkerKind == 1)
            {
                cue.endBeat = std::max (cue.startBeat + kShortestCue, b);
                cue.loopDur = cue.endBeat - cue.startBeat;
            }
            else
            {
                // The upper limit is applied last and wins. For a cue from 4 to 8, beat 3 becomes
                // 4.25 and beat 9 becomes 8; without an end, the content's end is the limit.
                cue.loopBack = std::min (std::max (cue.startBeat + kShortestReturn, b), cue.endBeat > 0.0 ? cue.endBeat : getContentEndBeat());
            }

            if (processor != nullptr)
            {
                // The processor's list must hold the edited cues before its snapshots are
                // refreshed.
                processor->getTriggerCues() = cues;
                processor->refreshTriggerSnapshots();
            }
            cueEditor->repaint();
            repaint();
            return true;
        }
    }

    if (panGestureActive)
    {
        const float dx = x - panPressPos.x, dy = y - panPressPos.y;
        // Zooming stays centred on where the button went down, not on the moving mouse.
        const auto focus = e.mouseDownPosition;
        const bool ctrl = e.mods.isCtrlDown();

        if (ctrl || alt)
        {
            // Ctrl: up and down zoom pitch, sideways time; Alt the other way round. Each step is
            // relative to the last, so the reference moves with it.
            if (ctrl)
            {
                zoomPitchAround (focus.y, -dy * kZoomPerPixel);
                zoomTimeAround (focus.x, dx * kZoomPerPixel);
            }
            else
            {
                zoomTimeAround (focus.x, -dy * kZoomPerPixel);
                zoomPitchAround (focus.y, dx * kZoomPerPixel);
            }
            // The cursor shows which zoom changes more, not the way the mouse moves: under Alt a
            // mostly vertical drag zooms time and so shows the left-right arrows.
            setMouseCursor ((ctrl ? std::abs (dx) > std::abs (dy) : std::abs (dy) >= std::abs (dx))
                                ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
            panPressPos = e.position;
            // Rebasing the scroll too lets a plain pan carry on without a jump if the modifier is
            // released in mid-drag.
            panScrollAtPress = { scrollBeat, scrollKey };
        }
        else
        {
            // Panning is computed from the scroll at the press rather than added up per event, so
            // rounding does not accumulate.
            scrollBeat = clampScrollBeat (panScrollAtPress.x - dx / getPixelsPerBeat(),
                                          std::max (0.0f, static_cast<float> (timelineBeats) - getVisibleBeats()));
            scrollKey = clampScrollKey (panScrollAtPress.y - dy / getKeyHeight());
        }
        repaint();
        return true;
    }

    if (boxSelectActive)
    {
        if (boxSelectPointMode)
            setMouseCursor (pointSelectCursor);

        // The anchor is kept as a beat and a row and turned into pixels on each event, so that
        // corner stays on its musical position when the view scrolls during the drag.
        const juce::Point<float> anchor (beatToX (boxAnchorBeat),
                                         getKeyHeight() * (boxAnchorRow - scrollKey) + static_cast<float> (headerHeight));
        boxCurrentPos = e.position;

        if (boxSelectPointMode || tool == PianoRollTool::point)
        {
            const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (anchor.x, x), std::min (anchor.y, y),
                                                                        std::max (anchor.x, x), std::max (anchor.y, y));
            // Without Shift the selection is rebuilt on every move, so points the box has left
            // drop out. With Shift they stay selected.
            if (! e.mods.isShiftDown())
            {
                selectedPoints.clear();
                selectedSegments.clear();
            }
            for (const auto& note : localNotes)
            {
                if (note.ghosted)
                    continue;
                const auto geo = getNoteGeometry (note);
                for (size_t i = 0; i < note.pitchPoints.size(); ++i)
                {
                    const auto at = pitchPointPosition (geo, note.pitchPoints[i].time, note.pitchPoints[i].value);
                    // Every edge counts as inside, so a box with no width or height can still
                    // catch a point.
                    if (at.x >= box.getX() && at.x <= box.getRight() && at.y >= box.getY() && at.y <= box.getBottom())
                        selectedPoints.insert ({ note.id, static_cast<int> (i) });
                }
            }
        }
        else
        {
            selectInRect (anchor.x, anchor.y, x, y, e.mods.isShiftDown());
        }

        autoScrollNearEdges (x, y);
        repaint();
        return true;
    }

    return false;
}

// Zooms by the factor 1 + s and scrolls so that the beat under focusX stays there, within the
// scroll limits. For a 1000 px grid, 128 beats, zoom 4 and scroll 16, a focus 250 px in lies on
// beat 24. With s = 1 the view shows 16 beats, so it starts at 24 - 0.25 * 16 = 20.
void PianoRollEditor::zoomTimeAround (float focusX, float s)
{
    const float keyColumn = static_cast<float> (keyColumnWidth), gridWidth = static_cast<float> (getWidth()) - keyColumn;
    // The old values are saved because beatAtFocus needs the scale from before the zoom, and both
    // the zoom and the timeline length are replaced first.
    const float z0 = horizontalZoom, b0 = scrollBeat, t0 = static_cast<float> (timelineBeats);

    horizontalZoom = std::clamp ((1.0f + s) * z0, kMinHorizontalZoom, std::max (kMinTimelineZoomCeiling, t0));
    timelineBeats = updateTimelineLength();
    const float visible = static_cast<float> (timelineBeats) / horizontalZoom;
    const float beatAtFocus = (focusX - keyColumn) / (gridWidth / (t0 / z0)) + b0;
    // This margin applies before the first beat: a 16-beat view may start at -4 when the setting
    // is on, and at 0 when it is off.
    const float m = UserSettings::instance().viewBeforeBarOne ? visible * kOvershootFraction : 0.0f;
    const float start = beatAtFocus - std::clamp ((focusX - keyColumn) / gridWidth, 0.0f, 1.0f) * visible;
    scrollBeat = start < -m ? -m : std::min (start, std::max (std::max (static_cast<float> (timelineBeats) - visible, 0.0f), -m));
}

void PianoRollEditor::zoomPitchAround (float focusY, float s)
{
    const float header = static_cast<float> (headerHeight), gridHeight = static_cast<float> (getHeight()) - header;
    const float zv = verticalZoom, ks = scrollKey;

    verticalZoom = std::clamp ((1.0f + s) * zv, kMinVerticalZoom, kMaxVerticalZoom);
    const int row = static_cast<int> ((focusY - header) / (gridHeight / (static_cast<float> (kNumKeys) / zv)) + ks);
    // Zoom 1 fits all the keys into the grid height, 0.5 leaves room for twice as many rows and 8
    // shows an eighth of them.
    const float rows = static_cast<float> (kNumKeys) / verticalZoom;
    scrollKey = clampScrollKey (static_cast<float> (std::clamp (row, 0, kNumKeys - 1))
                                - rows * std::clamp ((focusY - header) / gridHeight, 0.0f, 1.0f));
}
