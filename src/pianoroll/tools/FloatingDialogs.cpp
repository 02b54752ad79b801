// Edit operations: placement, keys, dragging and write-back shared by the floating edit dialogs.
#include "pianoroll/tools/FloatingDialogs.h"

#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace FloatingDialogs
{
// Gives the edit dialogs their scaled sizes, starting position, key handling and dragging, and
// writes edited notes back to the sequence. A drag must be started before it can move anything,
// and the start also fixes whether and how tightly the dialog is kept on screen.
int scaledSize (int logical, float scale) noexcept
{
    return (int) ((float) logical * scale);
}

juce::Rectangle<int> placeDialog (Placement placement, int rollWidth, int rollHeight, int width, int height) noexcept
{
    if (placement == Placement::centred)
    {
        auto x = (rollWidth - width) / 2;
        // Prefers 62% of the roll's height but keeps 8 px free below: in a roll 600 high, a dialog
        // 300 high goes to 292, not 372.
        auto y = std::min (rollHeight - height - 8, (int) (0.62 * rollHeight));

        if (x < 1)
            x = 0;

        if (rollHeight - height - 8 < 0 || (int) (0.62 * rollHeight) < 0)
            y = 0;

        return { x, y, width, height };
    }

    auto x = rollWidth - width - 20;
    auto y = rollHeight - height - 70;
    return { x < 10 ? 10 : x, y < 30 ? 30 : y, width, height };
}

void writeBackById (NoteSequence& sequence, const std::vector<NoteData>& notes)
{
    sequence.beginBatch();

    // Notes are matched by id, so their order in the list need not follow the sequence.
    for (const auto& note : notes)
        sequence.replaceNote (note.id, note);

    sequence.endBatch();
}

bool handleDialogKey (const juce::KeyPress& key, const std::function<void()>& commit, const std::function<void()>& cancel)
{
    const auto mods = key.getModifiers();

    // Combinations such as Shift+Return are left unhandled for others to use.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (cancel)
            cancel();

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (commit)
            commit();

        return true;
    }

    return false;
}

void Dragger::start (juce::Component& dialog, const juce::MouseEvent& e, bool constrained, float scale)
{
    constrain = constrained;
    // At scale 1.5, at least 60 px vertically and 90 px horizontally must stay visible.
    const auto vertical = (int) (40.0f * scale), horizontal = (int) (60.0f * scale);
    constrainer.setMinimumOnscreenAmounts (vertical, horizontal, vertical, horizontal);
    dragger.startDraggingComponent (&dialog, e);
    dragging = true;
}

void Dragger::drag (juce::Component& dialog, const juce::MouseEvent& e)
{
    if (dragging)
        dragger.dragComponent (&dialog, e, constrain ? &constrainer : nullptr);
}
} // namespace FloatingDialogs
