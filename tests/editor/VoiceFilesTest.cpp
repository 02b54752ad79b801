// The editor's voice files: named profiles and the current one, whole-panel presets, the route
// slots mirrored into the processor, and what the editor restores when it opens.
#include "editor/EditorTestSupport.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/profiles/VoiceProfileFiles.h"

using namespace editortest;

namespace
{
// Checks the path between voice files on disk and the state they describe: the editor's current
// profile and panel fields, the voice engine's and recorder's atomics, and the route slots copied
// into the processor. Most tests set recognisable values, save or hand-write a file, change the
// live values and load, so that what is left shows what the file decided. Loads and saves report
// their outcome through the roll's toast. Opening an editor also reads files, and the first editor
// of a processor does so differently from later ones, so tests that need a first editor replace
// the processor while no editor is open.
class VoiceFiles : public EditorFixture
{
protected:
    juce::String toastTitle() { return editor->getPianoRoll()->getToastTitle(); }
};
} // namespace

TEST_F (VoiceFiles, namedProfilesAreListedOnceAndSavingReplacesTheOlderCopy)
{
    openEditor();
    const auto folder = voiceProfilesFolder();
    VoiceProfile ann;
    ann.name = "Ann";
    // The same profile is stored under both extensions, and the list must show one name for the
    // two files. Saving under that name later has to remove the .xml copy.
    ASSERT_TRUE (writeVoiceProfileFile (folder.getChildFile ("Ann.gvc"), ann));
    ASSERT_TRUE (writeVoiceProfileFile (folder.getChildFile ("Ann.xml"), ann));
    EXPECT_EQ (listVoiceProfileNames(), juce::StringArray ("Ann"));

    editor->currentVoiceProfile.gateOnDb = -44.0f;
    ASSERT_TRUE (editor->saveVoiceProfileAs ("Ann"));
    EXPECT_FALSE (folder.getChildFile ("Ann.xml").exists());
    EXPECT_TRUE (currentVoiceProfileFile().loadFileAsString().contains ("name=\"Ann\""));

    // The outer spaces are trimmed and the slash and colon dropped, which leaves "ABC". The
    // cleaned name goes into the profile as well as the file name, so the two keep matching.
    ASSERT_TRUE (editor->saveVoiceProfileAs ("  A/B:C  "));
    EXPECT_TRUE (folder.getChildFile ("ABC.gvc").existsAsFile());
    EXPECT_EQ (editor->currentVoiceProfile.name, "ABC");
}

TEST_F (VoiceFiles, anyXmlReadsAsANamedProfileWithItsMissingValuesAtTheirDefaults)
{
    openEditor();
    auto& profile = editor->currentVoiceProfile;
    // These values differ from what a load puts in for missing attributes, so the test can tell a
    // reset field from an untouched one. The noise floor goes from -60 to -100, while the vowel's
    // 700 and 4 repetitions stay.
    profile.noiseFloorDb = -60.0f;
    profile.inputGainDb = 12.0f;
    profile.vowels[2].f1 = 700.0f;
    profile.vowels[2].reps = 4;

    voiceProfilesFolder().getChildFile ("Bob.gvc").replaceWithText ("<GLKit><Trig name=\"x\"/></GLKit>");
    EXPECT_TRUE (editor->loadVoiceProfileFile ("Bob"));
    EXPECT_FLOAT_EQ (profile.noiseFloorDb, -100.0f);
    EXPECT_FLOAT_EQ (profile.inputGainDb, 999.0f);
    EXPECT_FLOAT_EQ (profile.vowels[2].f1, 700.0f) << "vowels the file does not mention keep their values";
    EXPECT_EQ (profile.vowels[2].reps, 4);
    EXPECT_EQ (profile.name, "Bob") << "a file without a name gives the profile the name asked for";
    EXPECT_TRUE (currentVoiceProfileFile().loadFileAsString().contains ("name=\"Bob\""));

    // Moved off the -100 the last load left, so that a failed load that reset the profile would
    // show. Unparsable text and a missing file must both leave the -60 in place.
    profile.noiseFloorDb = -60.0f;
    voiceProfilesFolder().getChildFile ("Broken.gvc").replaceWithText ("not xml at all");
    EXPECT_FALSE (editor->loadVoiceProfileFile ("Broken"));
    EXPECT_FALSE (editor->loadVoiceProfileFile ("Nobody"));
    EXPECT_FLOAT_EQ (profile.noiseFloorDb, -60.0f);
}

TEST_F (VoiceFiles, aPresetStoresPanelChoicesAndChannelScopesAsWritten)
{
    openEditor();
    auto& engine = processor->getVoiceEngine();
    const auto file = voicePresetsFolder().getChildFile ("Odd.gvp");
    file.replaceWithText ("<GLVoicePreset version=\"1\">"
                          "<Engine routeCcScope=\"5,0,-1,2,\" ccScope=\"4\"/>"
                          "<UI style=\"9\" scale=\"0\" curvePreset=\"40\" scaleSel=\"12\"/>"
                          "</GLVoicePreset>");
    // Route 4 starts at 3 because its token, after the last comma, is empty. Had it started at 0
    // like the others, the replacement of 0 by ccScope + 1 = 5 would hide whether the token was
    // skipped. Route 5 lies past the list and shows that replacement.
    for (int r = 0; r < VoiceEngine::numRoutes; ++r)
        engine.routeCcScope[(size_t) r].store (r == 4 ? 3 : 0);

    ASSERT_TRUE (editor->loadVoicePreset (file, true));
    EXPECT_EQ (editor->style, 9);
    EXPECT_EQ (editor->scale, 0);
    EXPECT_EQ (editor->curvePreset, 40);
    EXPECT_EQ (editor->scaleSel, 12);
    EXPECT_EQ (engine.routeCcScope[0].load(), 5) << "a scope the table does not name sends on both channels, as written";
    EXPECT_EQ (engine.routeCcScope[1].load(), 5) << "scope 0 after the list takes \"ccScope\" + 1";
    EXPECT_EQ (engine.routeCcScope[2].load(), -1);
    EXPECT_EQ (engine.routeCcScope[3].load(), 2);
    EXPECT_EQ (engine.routeCcScope[4].load(), 3) << "an empty token leaves its route";
    EXPECT_EQ (engine.routeCcScope[5].load(), 5);
}

TEST_F (VoiceFiles, aPresetThatSwitchesNoteRecordingKeepsTheNotesOffFlagItsInverse)
{
    openEditor();
    for (const bool recordNotes : { false, true })
    {
        const auto file = voicePresetsFolder().getChildFile ("Notes.gvp");
        file.replaceWithText (juce::String ("<GLVoicePreset version=\"1\"><UI recNotes=\"") + (recordNotes ? "1" : "0") + "\"/></GLVoicePreset>");
        // Both flags start opposite to what the file asks for, so neither check can pass by
        // leftover state. The file names only recNotes; recNotesOff has to be derived from it.
        editor->recNotes = ! recordNotes;
        editor->recNotesOff = recordNotes;

        ASSERT_TRUE (editor->loadVoicePreset (file, true));
        EXPECT_EQ (editor->recNotes, recordNotes);
        EXPECT_EQ (editor->recNotesOff, ! recordNotes);
    }
}

TEST_F (VoiceFiles, aPresetRoundTripRestoresThePanelAndHandEditedValuesAreHeld)
{
    openEditor();
    auto& engine = processor->getVoiceEngine();
    auto& recorder = processor->getRecorder();
    engine.trigWait.store (3);
    engine.gateOn.store (0.2f);
    editor->style = 4;
    editor->gateSame = true;
    editor->exprSpacingMs = 33;
    editor->setRouteSlotsFromString ("3,0,5");
    recorder.hpfHz.store (120.0f);

    const auto file = voicePresetsFolder().getChildFile ("Mine.gvp");
    ASSERT_TRUE (editor->saveVoicePreset (file));
    EXPECT_EQ (toastTitle(), "Preset saved: Mine");

    // Each value saved above is now changed, so a field the load skips keeps its second value and
    // fails its check. Automatic gain is switched on only here, to show that loading turns it off.
    engine.trigWait.store (1);
    engine.gateOn.store (0.01f);
    editor->style = 1;
    editor->gateSame = false;
    editor->exprSpacingMs = 15;
    editor->setRouteSlotsFromString ("1");
    recorder.hpfHz.store (55.0f);
    recorder.autoGain.store (true);

    ASSERT_TRUE (editor->loadVoicePreset (file, false));
    EXPECT_EQ (engine.trigWait.load(), 3);
    EXPECT_FLOAT_EQ (engine.gateOn.load(), 0.2f);
    EXPECT_EQ (editor->style, 4);
    EXPECT_TRUE (editor->gateSame);
    EXPECT_EQ (editor->exprSpacingMs, 33);
    EXPECT_EQ (editor->routeSlotsToString(), "3,0,5");
    EXPECT_EQ (processor->getVoiceRouteSlots(), "3,0,5");
    EXPECT_FLOAT_EQ (recorder.hpfHz.load(), 120.0f);
    EXPECT_FALSE (recorder.autoGain.load()) << "a preset always switches automatic gain off";

    auto text = file.loadFileAsString();
    // Both edits break a rule the loader has to restore. A trigWait of 0 is raised to 1, and in
    // the slot list the second 3 is dropped as a duplicate while 11 and -1 are dropped as no
    // routes, leaving "3,2".
    text = text.replace ("trigWait=\"3\"", "trigWait=\"0\"").replace ("routeSlots=\"3,0,5\"", "routeSlots=\"3,3,11,-1,2\"");
    text = text.replace ("<Engine ", "<Engine levelWindowMs=\"50\" ");
    // The replacement closes the attribute with the new value and lets the old value fall into an
    // extra attribute, x or y. The edit therefore works whatever number was saved, without naming
    // the attribute twice in one tag.
    text = text.replace ("loudTarget=\"", "loudTarget=\"300\" x=\"").replace ("noteEntryMode=\"", "noteEntryMode=\"99\" y=\"");
    const auto edited = voicePresetsFolder().getChildFile ("Edited.gvp");
    edited.replaceWithText (text);
    ASSERT_TRUE (editor->loadVoicePreset (edited, true));
    EXPECT_EQ (engine.trigWait.load(), 1);
    EXPECT_EQ (editor->routeSlotsToString(), "3,2");
    EXPECT_FLOAT_EQ (recorder.levelWindowMs.load(), 21.0f);
    EXPECT_LE (engine.loudTarget.load(), 127) << "controller numbers reach the analysis thread clamped";
    EXPECT_EQ (engine.noteEntryMode.load(), 3);
}

TEST_F (VoiceFiles, aFailedPresetWriteSaysSoAndABadPresetLoadsNothing)
{
    openEditor();
    const auto blocked = voicePresetsFolder().getChildFile ("blocked");
    ASSERT_TRUE (blocked.createDirectory());
    // The folder "missing" is not created, so there is nowhere to write the file. The save has to
    // return false and say so in the toast.
    EXPECT_FALSE (editor->saveVoicePreset (blocked.getChildFile ("missing").getChildFile ("x.gvp")));
    EXPECT_EQ (toastTitle(), "Could not save preset");

    const auto bad = voicePresetsFolder().getChildFile ("bad.gvp");
    // This is well-formed XML, so only the root element's name can refuse it. Presets are stricter
    // here than named profiles, which load from a document with any root.
    bad.replaceWithText ("<VoiceProfile/>");
    processor->getVoiceEngine().trigWait.store (3);
    EXPECT_FALSE (editor->loadVoicePreset (bad, false));
    EXPECT_EQ (toastTitle(), "Could not read preset");
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "bad.gvp: Its document is <VoiceProfile>, not a voice preset's <GLVoicePreset>.");

    const auto missing = voicePresetsFolder().getChildFile ("gone.gvp");
    EXPECT_FALSE (editor->loadVoicePreset (missing, false));
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "gone.gvp: The file does not exist.");
    EXPECT_EQ (processor->getVoiceEngine().trigWait.load(), 3);
}

TEST_F (VoiceFiles, theFirstEditorLoadsTheDefaultPresetAndTheProfileALaterOneKeepsTheSlots)
{
    openEditor();
    editor->setRouteSlotsFromString ("4,1");
    ASSERT_TRUE (editor->saveVoicePreset (voicePresetsFolder().getChildFile ("Default.gvp")));
    editor->currentVoiceProfile.pitchLoNote = 40.0f;
    editor->currentVoiceProfile.pitchHiNote = 70.0f;
    editor->saveCurrentVoiceProfile();
    editor.reset();
    // The new processor has had no editor yet, so the next one counts as its first and reads the
    // files again. The slots must come from Default.gvp, and the low pitch limit of 40 from the
    // saved current profile.
    processor = std::make_unique<GlimmerodeAudioProcessor>();

    openEditor();
    EXPECT_EQ (editor->routeSlotsToString(), "4,1");
    EXPECT_FLOAT_EQ (processor->getVoiceEngine().pitchRangeLow.load(), 40.0f);

    // A marker on the engine: if the second editor loaded the default preset again, the trigWait
    // saved there would replace this 3.
    processor->getVoiceEngine().trigWait.store (3);
    editor.reset();
    openEditor();
    EXPECT_EQ (processor->getVoiceEngine().trigWait.load(), 3) << "a later editor of the instance does not load Default.gvp again";
}

TEST_F (VoiceFiles, withoutDefaultPresetTheFirstEditorListsNoRoutesAndALaterOneListsThoseSwitchedOn)
{
    for (const char* preset : { "", "not a preset" })
    {
        const auto defaultPreset = voicePresetsFolder().getChildFile ("Default.gvp");
        defaultPreset.deleteFile();
        if (*preset != 0)
        {
            ASSERT_TRUE (defaultPreset.replaceWithText (preset));
        }
        // A new processor for each round makes the next editor a first one again. The two routes
        // are switched on before it opens, so the empty list shows that a first editor does not
        // pick them up, while the later one lists them as slots 0 and 1.
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        auto& engine = processor->getVoiceEngine();
        engine.pressureEnabled.store (true);
        engine.slideFromBrightness.store (true);

        openEditor();
        EXPECT_EQ (editor->routeSlotsToString(), "") << "Default.gvp: \"" << preset << "\"";

        editor.reset();
        openEditor();
        EXPECT_EQ (editor->routeSlotsToString(), "0,1") << "a later editor lists the routes switched on";
        editor.reset();
    }
}

TEST_F (VoiceFiles, aGoodPresetLoadsAfterARefusedOne)
{
    openEditor();
    processor->getVoiceEngine().trigWait.store (2);
    const auto good = voicePresetsFolder().getChildFile ("Good.gvp");
    ASSERT_TRUE (editor->saveVoicePreset (good));
    // The live value now differs from the 2 in the good file. After the refused preset it must
    // still be 3, and only the good one may bring it back to 2, so each step leaves its own trace.
    processor->getVoiceEngine().trigWait.store (3);

    const auto bad = voicePresetsFolder().getChildFile ("words.gvp");
    bad.replaceWithText ("a preset, in words");
    EXPECT_FALSE (editor->loadVoicePreset (bad, false));
    EXPECT_EQ (toastTitle(), "Could not read preset");
    EXPECT_TRUE (editor->getPianoRoll()->getToastMessage().startsWith ("words.gvp")) << editor->getPianoRoll()->getToastMessage();
    EXPECT_EQ (processor->getVoiceEngine().trigWait.load(), 3);

    EXPECT_TRUE (editor->loadVoicePreset (good, false));
    EXPECT_EQ (toastTitle(), "Preset loaded: Good");
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "All tabs applied.");
    EXPECT_EQ (processor->getVoiceEngine().trigWait.load(), 2);
}
