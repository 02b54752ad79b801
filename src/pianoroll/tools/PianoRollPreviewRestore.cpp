// Edit operations: putting back the notes that a quantize or groove preview changed.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"

namespace
{
void writeBack (NoteSequence& sequence, const std::vector<NoteData>& saved)
{
    sequence.beginBatch();

    for (const auto& note : saved)
        sequence.replaceNote (note.id, note);

    sequence.endBatch();
}
} // namespace

void PianoRollEditor::restoreQuantizeSnapshot()
{
    writeBack (*sequence, quantizeSnapshot);
}

void PianoRollEditor::restoreGrooveSnapshot()
{
    writeBack (*sequence, grooveSnapshot);
}
