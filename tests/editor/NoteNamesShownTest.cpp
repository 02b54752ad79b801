// One pitch reads one way wherever the product names it: the roll's key column, the voice panel's
// pitch card, the computer-keyboard dialog, the trigger dialog, the sampler's root key, the chord
// ghost and the pitch-with-cents text all give note 60 as "C5", and a typed name reads back to the
// note it names.
#include "EditorTestSupport.h"

#include "instrumentpanels/BuiltInSamplerPanel.h"
#include "instrumentpanels/BuiltInSynthPanel.h"
#include "instruments/BuiltInSynth.h"
#include "midiio/panels/KeyboardMidiDialog.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/stamps/ChordNaming.h"
#include "tuning/PitchText.h"
#include "voice/VoiceEngine.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceSettingsWindow.h"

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

// Sentences that name a note: the PITCH route's register runs from note 36 to note 84, and the
// synth's master tuning and the Set Pitch panel's reference are the frequency of note 69.
class NoteNamesInSentences : public editortest::EditorFixture
{
};

TEST_F (NoteNamesInSentences, TheyNameTheirNotesAsTheKeyColumnDoes)
{
    openEditor();
    editor->showVoiceSettingsDialog();
    auto* panel = editor->getVoiceSettingsWindow()->getPanel();
    ASSERT_NE (panel, nullptr);

    BuiltInSynth synth;
    BuiltInSynthPanel synthPanel;
    synthPanel.setEngine (&synth);
    juce::String tuningItem;
    const auto patchMenu = synthPanel.buildPatchMenu();
    for (juce::PopupMenu::MenuItemIterator it (patchMenu); it.next();)
        if (it.getItem().text.startsWith ("Master tuning"))
            tuningItem = it.getItem().text;

    const struct
    {
        const char* where;
        juce::String text;
        const char* names;
        const char* namesNot;
    } sentences[] = {
        { "PITCH route switch tip", panel->routeSwitches[(size_t) VoiceEngine::routePitch].getTooltip(), "between C3 and C7", "C2" },
        { "synth master tuning menu", tuningItem, "Master tuning  (A5 = 440.0 Hz)", "A4" },
        { "Set Pitch reference caption", referencePitchCaption(), "REFERENCE PITCH (A5)", "A4" },
    };
    for (const auto& sentence : sentences)
    {
        EXPECT_TRUE (sentence.text.contains (sentence.names)) << sentence.where << ": " << sentence.text;
        EXPECT_FALSE (sentence.text.contains (sentence.namesNot)) << sentence.where << ": " << sentence.text;
    }
    editor->closeVoiceSettingsWindow();
}
