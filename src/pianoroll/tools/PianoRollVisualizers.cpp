// Edit operations: opening Visualizer windows over the roll, the callbacks through which they ask
// the roll for notes, the play head and onsets, and their own closing.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/tools/NoteTools.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/UiFonts.h"
#include "tuning/panels/Oscilloscope.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// Opens Visualizer windows over the roll and connects each to it through callbacks. The roll owns
// the windows in `visualizerWindows` and also holds them as child components, so closing one means
// detaching it before it is erased. The callbacks keep note ids and look them up in `localNotes`
// on each call, so they follow edits and cope with deleted notes. One processor flag,
// `visualizerOpen`, serves all the windows: opening sets it, and a window's own close request
// clears it once the list is empty.
const NoteData* findNote (const std::vector<NoteData>& notes, int id)
{
    for (const auto& note : notes)
        if (note.id == id)
            return &note;
    return nullptr;
}
} // namespace

// The range leaves out `from` and includes `to`, so back-to-back ranges report an onset once: a
// note at 4.25 belongs to (4.0, 4.25] and not to (4.25, 4.5].
std::vector<Oscilloscope::GrooveHit> NoteTools::grooveHits (const std::vector<NoteData>& notes, double from, double to)
{
    std::vector<Oscilloscope::GrooveHit> hits;
    for (const auto& note : notes)
    {
        const auto b = note.startBeat;
        if (note.ghosted || ! (from < b && b <= to))
            continue;
        // A hit is its phase within the beat and a 0..1 strength: beat 5.75 gives 0.75. Using
        // floor keeps the phase positive before beat zero, so -0.25 also gives 0.75.
        hits.push_back ({ (float) (b - std::floor (b)), juce::jlimit (0.0f, 1.0f, (float) note.velocity / 127.0f) });
    }
    return hits;
}

juce::Rectangle<int> NoteTools::visualizerBounds (juce::Rectangle<int> grid, int alreadyOpen, float s)
{
    const auto scaled = [s] (double n) { return (int) (n * s); };
    const int width = std::min (grid.getWidth() - scaled (40), scaled (420));
    const int offset = scaled (26) * alreadyOpen;
    // Centred on the grid, then shifted by one step per open window so that they cascade. With a
    // 1000 wide grid at 0, scale 1 and two windows open, the width is 420, the offset 52 and x is
    // 52 + 500 - 210 = 342.
    const int x = offset + (int) (grid.getX() + grid.getWidth() * 0.5) - width / 2;
    const int y = offset + grid.getY() + scaled (30);
    return { x, y, width, scaled (220) };
}

void PianoRollEditor::showVisualizer()
{
    if (processor == nullptr || (int) visualizerWindows.size() >= Oscilloscope::kMaxOpen)
        return;

    auto window = std::make_unique<Oscilloscope> (*processor);
    auto& scope = *window;
    scope.sampleRate = processor->getSampleRateValue();
    scope.bpm = processor->hostBpm.load (std::memory_order_acquire);
    // The new window is not in the list yet, so the count is that of the others and the first
    // window gets no offset.
    scope.setBounds (NoteTools::visualizerBounds (RollCoordinateSteps { *this }.getGridArea(), (int) visualizerWindows.size(), currentUiScaleFactor()));

    juce::Component::SafePointer<PianoRollEditor> safeRoll (this);
    auto* address = &scope;
    // The roll may be gone when the delayed close runs, hence the safe pointer. The raw address is
    // only compared until the list shows that the roll still owns that window, so a repeated
    // request finds nothing and does no harm.
    scope.onCloseRequested = [safeRoll, address]
    {
        // Asked from inside the window's own handler: the close runs on a later turn of the loop.
        juce::MessageManager::callAsync ([safeRoll, address]
        {
            auto* roll = safeRoll.getComponent();
            if (roll == nullptr)
                return;
            auto& windows = roll->visualizerWindows;
            const auto found = std::find_if (windows.begin(), windows.end(),
                                             [address] (const auto& w) { return w.get() == address; });
            if (found != windows.end())
            {
                // Erasing destroys the window, so it stops listening and ticking and leaves the
                // roll's children first.
                address->listening = false;
                address->stopTicking();
                address->setVisible (false);
                roll->removeChildComponent (address);
                windows.erase (found);
            }
            if (windows.empty() && roll->processor != nullptr)
                roll->processor->visualizer.visualizerOpen.store (false, std::memory_order_release);
            roll->repaint();
        });
    };
    // The primary note wins. If its id no longer matches a note, the first selected id is tried,
    // and { -1, -1 } reports that there is no target.
    scope.getLearnTarget = [this]() -> std::pair<int, int>
    {
        if (noteSelection.primaryNoteId >= 0)
            if (const auto* note = findNote (localNotes, noteSelection.primaryNoteId))
                return { note->id, note->noteNumber };
        if (! noteSelection.selectedNoteIds.empty())
            if (const auto* note = findNote (localNotes, *noteSelection.selectedNoteIds.begin()))
                return { note->id, note->noteNumber };
        return { -1, -1 };
    };
    // Includes the note's pitch curve at the play head, unlike the locked frequency below, which
    // comes from the note number alone. A deleted note gives 0.
    scope.getNoteFrequency = [this] (int id)
    {
        const auto* note = findNote (localNotes, id);
        return note == nullptr ? 0.0f
                               : Oscilloscope::noteFrequency (note->noteNumber + note->pitchAtBeat (playheadBeat.load (std::memory_order_relaxed)));
    };
    scope.getPlayheadBeat = [this] { return playheadBeat.load (std::memory_order_relaxed); };
    scope.getGrooveHits = [this] (double from, double to) { return NoteTools::grooveHits (localNotes, from, to); };

    if (noteSelection.primaryNoteId >= 0)
    {
        scope.setLockedNoteId (noteSelection.primaryNoteId);
        if (const auto* note = findNote (localNotes, noteSelection.primaryNoteId))
            scope.setLockedFrequency (Oscilloscope::noteFrequency (note->noteNumber));
    }

    addAndMakeVisible (scope);
    scope.listening = true;
    processor->visualizer.visualizerOpen.store (true, std::memory_order_release);
    scope.startTicking();
    scope.toFront (false);
    // Moving the unique_ptr leaves the window itself in place, so `scope` and the address held by
    // the close callback stay valid.
    visualizerWindows.push_back (std::move (window));
    repaint();
}

void PianoRollEditor::toggleOscilloscope (bool closeAll)
{
    if (closeAll)
    {
        RollToolCommands { *this }.closeAllVisualizers();
        return;
    }

    showVisualizer();
    if (noteSelection.selectedNoteIds.empty() || visualizerWindows.empty())
        return;

    // When the limit kept a new window from opening, this is the last one already there. The lock
    // set here replaces the one showVisualizer took from the primary note.
    if (auto* newest = dynamic_cast<Oscilloscope*> (visualizerWindows.back().get()))
    {
        const auto id = *noteSelection.selectedNoteIds.begin();
        newest->setLockedNoteId (id);
        if (const auto* note = findNote (localNotes, id))
            newest->setLockedFrequency (Oscilloscope::noteFrequency (note->noteNumber));
    }
}
