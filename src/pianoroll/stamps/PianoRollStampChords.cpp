// Stamps, chords and scales: the Stamp tool's chord selection and the custom chord list and file.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/stamps/ChordNaming.h"
#include "pianoroll/stamps/RollStampTool.h"

#include <algorithm>

// The reference is to a live table: the custom one is refilled by rebuildCustomChordTable, so
// don't keep an entry of it across a change to the custom chords.
const std::vector<ChordShape>& RollStampTool::getChordFamilyTable (int family) const noexcept
{
    return family == ChordFamilies::custom ? customChordTable : builtInChordTable (family);
}

// The index is clamped here, so callers get a chord whatever the selection holds. In a table of
// five, index 7 gives entry 4 and -1 gives entry 0; an empty table gives the first single chord.
const ChordShape& RollStampTool::getCurrentChord() const noexcept
{
    const auto& table = getChordFamilyTable (stampChordFamily);

    if (table.empty())
        return singleChords.front();

    if (stampChordIndex < 0)
        return table.front();

    return table[(size_t) std::min (stampChordIndex, (int) table.size() - 1)];
}

std::vector<int> RollStampTool::getCurrentChordIntervals() const
{
    return getCurrentChord().intervals;
}

const char* RollStampTool::getCurrentChordName() const noexcept
{
    return getCurrentChord().name;
}

juce::String PianoRollEditor::getChordKeyReadout() const
{
    if (! isPlaying.load())
        return {};

    return juce::String (buildChordKeyReadout (localNotes, playheadBeat.load()));
}

//==================================================================================================
void RollStampTool::loadCustomChords()
{
    readCustomChordsFile (customChordsFile(), customChords);
    rebuildCustomChordTable();
}

void RollStampTool::saveCustomChords()
{
    const auto file = customChordsFile();

    // The list only lives in memory until this write succeeds; losing it quietly would lose the
    // user's chords at the next start.
    if (! writeCustomChordsFile (file, customChords))
        roll.showToast ("Failed to write file:", file.getFullPathName());
}

// Each entry borrows its name as a raw pointer into the text held by customChords. Run this after
// every change to that list and before a name is read again.
void RollStampTool::rebuildCustomChordTable()
{
    customChordTable.clear();
    customChordTable.reserve (customChords.size());

    for (const auto& chord : customChords)
        customChordTable.push_back ({ chord.name.toRawUTF8(), chord.intervals });
}

void RollStampTool::deleteCustomChord (int index)
{
    if (index < 0 || index >= (int) customChords.size())
        return;

    // The order matters: the table is rebuilt from the shortened list first, because the clamp
    // below reads its new size. With four chords and index 3 selected, a deletion leaves index 2;
    // deleting the last one gives 0.
    customChords.erase (customChords.begin() + index);
    rebuildCustomChordTable();
    saveCustomChords();

    if (stampChordFamily == ChordFamilies::custom)
        stampChordIndex = stampChordIndex < 0 ? 0 : std::min (stampChordIndex, std::max (0, (int) customChordTable.size() - 1));
}
