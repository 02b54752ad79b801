// Gestures on a roll of the default size (31.25 px per beat from x 46, rows 20 px high, note 60's
// row from y 340 to 360): synthesised drag and release events, the gesture state a press would
// leave, and the auditions the roll queued, read back from the processor's preview ring.
#pragma once

#include "RollTestSupport.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/RedirectedFolders.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace RollTestSupport
{
constexpr float kGridLeft = 46.0f;
constexpr float kPixelsPerBeat = 31.25f;
constexpr float kRowHeight = 20.0f;

inline float xOfBeat (double beat) { return kGridLeft + kPixelsPerBeat * static_cast<float> (beat); }
/** The centre of a pitch's row. */
inline float yOfPitch (double pitch) { return 100.0f + kRowHeight * (127.0f - static_cast<float> (pitch) - 55.0f) + kRowHeight / 2.0f; }

inline NoteData makeNote (int number, double start, double length, std::vector<PitchPoint> points = {})
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchPoints = std::move (points);
    return n;
}

/** Every message queued on the processor's preview ring since the last call, in order. */
inline std::vector<juce::MidiMessage> drainQueuedPreviews (GlimmerodeAudioProcessor& processor)
{
    processor.getBlockMidiOut().clear();
    processor.drainPreviewRing ({});
    std::vector<juce::MidiMessage> out;

    for (const auto metadata : processor.getBlockMidiOut())
        out.push_back (metadata.getMessage());

    processor.getBlockMidiOut().clear();
    return out;
}

/** A roll of the default size editing a real processor's store, with the settings pinned. */
template <typename Roll>
class ProcessorRollTest : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        roll = std::make_unique<Roll> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->setProcessor (processor.get());
    }

    void TearDown() override
    {
        roll.reset();
        processor.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    NoteSequence& sequence() { return processor->getNoteSequence(); }
    std::vector<juce::MidiMessage> queued() { return drainQueuedPreviews (*processor); }

    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<GlimmerodeAudioProcessor> processor;
    std::unique_ptr<Roll> roll;
};

class Gestures : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        makeRoll (ownSequence);
    }

    void TearDown() override
    {
        roll.reset();
        processor.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    /** A processor whose note store the roll edits and whose preview ring takes its auditions. */
    void attachProcessor()
    {
        roll.reset();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        makeRoll (processor->getNoteSequence());
        roll->setProcessor (processor.get());
    }

    NoteSequence& store() { return processor != nullptr ? processor->getNoteSequence() : ownSequence; }

    int add (NoteData note)
    {
        const int id = store().addNote (std::move (note));
        roll->syncNotesFromModel();
        return id;
    }

    NoteData stored (int id)
    {
        for (const auto& n : store().getNotes())
            if (n.id == id)
                return n;
        ADD_FAILURE() << "no note " << id;
        return {};
    }

    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, 1, at != pressedAt };
    }

    void drag (juce::Point<float> at, juce::Point<float> pressedAt, juce::ModifierKeys keys = {})
    {
        roll->mouseDrag (event (at, pressedAt, keys.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }

    void release (juce::Point<float> at, juce::Point<float> pressedAt, juce::ModifierKeys keys = {})
    {
        roll->mouseUp (event (at, pressedAt, keys.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }

    // What the press leaves behind for each gesture, with the undo snapshot it pushes.
    void pressMove (int id, juce::Point<float> at)
    {
        const NoteData note = stored (id);
        store().pushUndoSnapshot();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        roll->gesture->noteMoveActive = true;
        roll->gesture->noteMovePrimary = id;
        roll->gesture->pressedNoteId = id;
        roll->gesture->noteMovePressPos = at;
        roll->gesture->noteMovePrimaryNote = note.noteNumber;
        roll->gesture->noteMovePrimaryStart = note.startBeat;
        roll->gesture->noteMovePrimaryMicro = note.microPitch;
        roll->gesture->noteMoveOrigins = { { id, { note.noteNumber, note.startBeat } } };
        RollMouseHandlers { *roll }.setDragMode (kDragNoteMove);
    }

    void pressResize (int id, bool fromStart)
    {
        const NoteData note = stored (id);
        store().pushUndoSnapshot();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        roll->gesture->resizeActive = true;
        roll->gesture->resizeFromLeft = fromStart;
        roll->gesture->resizeNoteId = id;
        roll->gesture->resizeGroup = { { id, note.lengthBeats } };
        roll->gesture->resizeGroupStarts = { { id, note.startBeat } };
        RollMouseHandlers { *roll }.setDragMode (kDragNoteResize);
    }

    void pressPoint (int id, int index, juce::Point<float> at)
    {
        const NoteData note = stored (id);
        store().pushUndoSnapshot();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        roll->noteSelection.selectedPoints = { { id, index } };
        roll->gesture->pointDragActive = true;
        roll->gesture->pointDragIndex = index;
        roll->gesture->pointDragPressPos = at;
        roll->gesture->pointTimeAtPress = note.pitchPoints[(size_t) index].time;
        roll->gesture->pointValueAtPress = note.pitchPoints[(size_t) index].value;
        RollMouseHandlers { *roll }.setDragMode (kDragCurveEdit);
    }

    /** The press-and-hold on segment (first, first + 1) that then moves it as a whole. */
    void pressSegmentMove (int id, int first, juce::Point<float> at)
    {
        const NoteData note = stored (id);
        store().pushUndoSnapshot();
        roll->noteSelection.primaryNoteId = id;
        roll->gesture->noteMoveActive = true;
        roll->gesture->noteMovePrimary = id;
        roll->gesture->segmentMoveActive = true;
        roll->gesture->segmentMoveNote = id;
        roll->gesture->segmentMoveFirst = first;
        roll->gesture->segmentMoveSecond = first + 1;
        roll->gesture->segmentMovePressPos = at;
        roll->gesture->segmentMoveTimeA = note.pitchPoints[(size_t) first].time;
        roll->gesture->segmentMoveTimeB = note.pitchPoints[(size_t) first + 1].time;
        roll->gesture->segmentMoveValueA = note.pitchPoints[(size_t) first].value;
        roll->gesture->segmentMoveValueB = note.pitchPoints[(size_t) first + 1].value;
        roll->gesture->segmentMoveNoteStart = note.startBeat;
        roll->gesture->segmentMoveNoteLength = note.lengthBeats;
        roll->gesture->segmentMoveOrigins.clear();

        for (const auto& point : note.pitchPoints)
            roll->gesture->segmentMoveOrigins.emplace_back (note.startBeat + point.time * note.lengthBeats, point.value);
    }

    /** One paint into an image: the painters leave the rectangles that presses test. */
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    /** A single press at a point, as the framework sends it. */
    void pressAt (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           roll.get(), roll.get(), now, at, now, clicks, false });
    }

    /** Undo steps the history holds, the start a press still holds counted as one (it is emptied on
        the way). */
    int undoSteps()
    {
        const auto steps = static_cast<int> (store().getUndoCount());
        store().settleHeldUndoSnapshot();
        while (store().canUndo())
            store().undo();
        return steps;
    }

    /** Every message queued for the audio thread since the last call, in order. */
    std::vector<juce::MidiMessage> queuedAuditions() { return drainQueuedPreviews (*processor); }

    std::unique_ptr<PinnedSettings> pinned;
    NoteSequence ownSequence;
    std::unique_ptr<GlimmerodeAudioProcessor> processor;
    std::unique_ptr<ProbeRoll> roll;

private:
    void makeRoll (NoteSequence& notes)
    {
        roll = std::make_unique<ProbeRoll> (notes);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }
};

/** A readable form of a MIDI message for comparisons ("ch16 note-off 60"). */
inline std::string describe (const juce::MidiMessage& m)
{
    const auto channel = "ch" + std::to_string (m.getChannel()) + " ";

    if (m.isNoteOn())
        return channel + "note-on " + std::to_string (m.getNoteNumber()) + " v" + std::to_string (m.getVelocity());
    if (m.isNoteOff())
        return channel + "note-off " + std::to_string (m.getNoteNumber());
    if (m.isPitchWheel())
        return channel + "wheel " + std::to_string (m.getPitchWheelValue());
    if (m.isController())
        return channel + "cc" + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue());
    if (m.isChannelPressure())
        return channel + "pressure " + std::to_string (m.getChannelPressureValue());
    return channel + "other";
}

/** The controller-lane recording panel's row of a kind and value as the roll lays it out now, or null.
    Points into a layout kept until the next call. */
template <typename Roll>
const RollRecordingPanels::CCRecordRow* controllerRecordRow (Roll& roll, int kind, int value)
{
    static RollRecordingPanels::ControllerRecordLayout layout;
    layout = roll.recordingPanels->layoutControllerRecordPanel();
    for (const auto& r : layout.rows)
        if (r.kind == kind && r.id == value)
            return &r;
    return nullptr;
}

inline std::vector<std::string> describe (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<std::string> out;
    for (const auto& m : messages)
        out.push_back (describe (m));
    return out;
}

/** Installed on a visible roll, records what it asks to repaint: the whole roll or its areas. */
struct RepaintLog : juce::CachedComponentImage
{
    static RepaintLog& attach (juce::Component& roll)
    {
        auto* log = new RepaintLog();
        roll.setVisible (true);
        roll.setCachedComponentImage (log);   // the roll owns it
        return *log;
    }

    void clear()
    {
        all = false;
        areas.clear();
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { all = true; return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
    void releaseResources() override {}

    bool all = false;
    std::vector<juce::Rectangle<int>> areas;
};
} // namespace RollTestSupport
