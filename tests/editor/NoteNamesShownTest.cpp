// One pitch reads one way wherever the product names it: the roll's key column, the voice panel's
// pitch card, the computer-keyboard dialog, the trigger dialog, the sampler's root key, the chord
// ghost and the pitch-with-cents text all give note 60 as "C5", and a typed name reads back to the
// note it names.
#include "instrumentpanels/BuiltInSamplerPanel.h"
#include "midiio/panels/KeyboardMidiDialog.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/stamps/ChordNaming.h"
#include "tuning/PitchText.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace
{
struct NamedNote
{
    int note;
    const char* name;
};

// Note 60 is C5, 57 (220 Hz) A4; the octave is the note divided by 12.
constexpr NamedNote kNamedNotes[] = {
    { 57, "A4" }, { 60, "C5" }, { 61, "C#5" }, { 70, "A#5" }, { 0, "C0" }, { 11, "B0" },
    { 12, "C1" }, { 36, "C3" }, { 69, "A5" }, { 127, "G10" },
};

struct Display
{
    const char* where;
    std::function<juce::String (int)> name;
    int lowest = 0;   // the pitch card reads a pitch of 0 as no pitch ("--")
};
} // namespace

TEST (NoteNamesShown, EveryDisplayNamesANoteAsTheKeyColumnDoes)
{
    const Display displays[] = {
        { "shared note name", [] (int n) { return noteNameForPitch (n); } },
        { "voice panel pitch card", [] (int n) { return pitchReadout ((float) n); }, 1 },
        { "computer-keyboard dialog", [] (int n) { return KeyboardMidiDialog::noteName (n); } },
        { "trigger cue note", [] (int n) { return triggerNoteName (n); } },
        { "sampler root key", [] (int n) { return samplerNoteName (n); } },
        { "chord ghost", [] (int n) { return noteNameWithOctave (n); } },
        { "pitch with cents", [] (int n) { return formatPitchWithCents (n, 0.0); } },
    };

    for (const auto& display : displays)
        for (const auto& c : kNamedNotes)
        {
            if (c.note >= display.lowest)
            {
                EXPECT_EQ (display.name (c.note), juce::String (c.name)) << display.where << ", note " << c.note;
            }
        }
}

TEST (NoteNamesShown, ATypedNameReadsBackToTheNoteItNames)
{
    for (int note = 0; note <= 127; ++note)
        EXPECT_EQ (parseNoteName (noteNameForPitch (note)), (double) note) << noteNameForPitch (note);

    for (const auto& c : kNamedNotes)
        EXPECT_EQ (parseNoteName (c.name), (double) c.note) << c.name;
}
