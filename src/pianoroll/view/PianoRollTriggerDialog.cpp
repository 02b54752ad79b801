// Menus, overlays and expression editor: the trigger dialog hosted by the roll: opened from the
// processor's cues (one default cue when there are none), its edits pushed to the processor with
// the note-learn request, and closed by a posted deletion.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

namespace
{
constexpr float kDialogWidth = 600.0f, kDialogHeight = 470.0f;
constexpr int kRightMargin = 52;

TriggerCue defaultCue()
{
    TriggerCue cue;
    cue.note = 60;
    cue.startBeat = 0.0;
    cue.endBeat = TriggerCueTiming::kAutomaticEnd;
    cue.allOctaves = true;
    cue.anyKey = true;
    cue.enabled = true;
    cue.colorIndex = 0;
    cue.loopDur = TriggerCueTiming::kNoLoop;
    cue.loopBack = TriggerCueTiming::kNoLoop;
    cue.sync = 0;
    cue.name = "Trigger 1";
    return cue;
}

/** A note-learn request is published between two epoch bumps, so that a note captured for an
    older request is dropped. */
void publishLearnRequest (GlimmerodeAudioProcessor& p, int cue)
{
    p.triggerLearn.learnGeneration.fetch_add (1, std::memory_order_acq_rel);
    p.triggerLearn.armedLearnCue.store (cue, std::memory_order_release);
    p.triggerLearn.learnGeneration.fetch_add (1, std::memory_order_acq_rel);
}
} // namespace

void PianoRollEditor::toggleTriggerDialog()
{
    if (triggerDialog != nullptr)
    {
        closeTriggerDialog();
        return;
    }

    std::vector<TriggerCue> cues;
    if (processor != nullptr)
        cues = processor->getTriggerCues();
    if (cues.empty())
        cues.push_back (defaultCue());
    triggerDialog = std::make_unique<MidiTriggerDialog> (std::move (cues));

    const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
    const int w = (int) (kDialogWidth * s), h = (int) (kDialogHeight * s);
    triggerDialog->setBounds (getWidth() - w - kRightMargin, (getHeight() - h) / 2, w, h);
    addAndMakeVisible (*triggerDialog);
    triggerDialog->toFront (true);
    repaint();
}

void PianoRollEditor::applyTriggerDialog()
{
    if (processor == nullptr || triggerDialog == nullptr)
        return;
    processor->getTriggerCues() = triggerDialog->getWorkingCues();
    publishLearnRequest (*processor, TriggerLearnHandshake::kNoCue);
    processor->refreshTriggerSnapshots();
    repaint();
}

void PianoRollEditor::closeTriggerDialog()
{
    if (triggerDialog == nullptr)
        return;
    if (processor != nullptr)
    {
        processor->getTriggerCues() = triggerDialog->getWorkingCues();
        publishLearnRequest (*processor, TriggerLearnHandshake::kNoCue);
        processor->refreshTriggerSnapshots();
        const bool enabled = processor->triggerEnabled.load (std::memory_order_acquire);
        playbackMode = enabled ? 1 : 0;
        processor->playbackMode.store (playbackMode, std::memory_order_release);
    }

    // The close may come from the dialog's own callback: it goes once that has returned.
    removeChildComponent (triggerDialog.get());
    auto* going = triggerDialog.release();
    juce::MessageManager::callAsync ([going] { delete going; });
    repaint();
}

std::pair<double, double> PianoRollEditor::getRangeForNewCue() const
{
    if (timeRangeShown && timeRangeStart < timeRangeEnd)
        return { timeRangeStart, timeRangeEnd };
    if (selectedNoteIds.empty() || processor == nullptr)
        return { -1.0, -1.0 };

    double start = std::numeric_limits<double>::max(), end = std::numeric_limits<double>::lowest();
    for (const auto& note : sequence->getNotes())
    {
        if (selectedNoteIds.count (note.id) == 0)
            continue;
        start = std::min (start, note.startBeat);
        end = std::max (end, note.startBeat + note.lengthBeats);
    }
    return end > start ? std::make_pair (start, end) : std::make_pair (-1.0, -1.0);
}
