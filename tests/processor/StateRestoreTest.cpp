// Restoring documents: accepted roots, defaults for missing keys, clamps of values read, the older
// key sets of the trigger modulation routes, and what a restore always resets.
#include "StateTestSupport.h"
#include "fx/MappableParameter.h"
#include "processor/InstanceLinkRegistry.h"
#include "processor/SavedViewSettings.h"

#include "settings/UserSettings.h"
#include "tuning/TuningFiles.h"

#include <cmath>
#include <functional>

using namespace StateTestSupport;

namespace
{
    // Notes climb one key and one beat at a time and last half a beat, so none overlap: a count of
    // 3 gives keys 40, 41 and 42 at beats 0, 1 and 2. Up to 88 notes stay within key 127. The
    // editorW of 900 serves other tests as a mark that this document was taken.
    juce::String withNotes (const juce::String& root, int count)
    {
        juce::String notes;
        for (int i = 0; i < count; ++i)
            notes << "<Note nn=\"" << (40 + i) << "\" start=\"" << i << "\" len=\"0.5\" vel=\"77\"/>";
        return "<" + root + " editorW=\"900\" scaleMode=\"3\"><Notes>" + notes + "</Notes></" + root + ">";
    }

    // Keeps the order of the sequence, so comparing two results also compares the order of their
    // notes.
    std::vector<int> noteNumbers (GlimmerodeAudioProcessor& p)
    {
        std::vector<int> numbers;
        for (const auto& n : p.getNoteSequence().getNotes())
            numbers.push_back (n.noteNumber);
        return numbers;
    }
}

TEST_F (StateTest, RestoringAnOlderRootKeepsEveryNote)
{
    // Both instances get the same content under different root tags, so a difference afterwards
    // can come only from the tag.
    GlimmerodeAudioProcessor current, older;
    restore (current, withNotes ("Glimmerode", 12));
    restore (older, withNotes ("Brevallo", 12));

    EXPECT_EQ (noteNumbers (older).size(), 12u);
    EXPECT_EQ (noteNumbers (older), noteNumbers (current));
    // Comparing the full saved text covers the root tag too: both instances save under the same
    // one, whichever they were restored from.
    EXPECT_EQ (textOf (*documentOf (older)), textOf (*documentOf (current)));
}

TEST_F (StateTest, DocumentsThatAreNotItsStateChangeNothing)
{
    // One letter too many, a different case, and bare XML text without the binary header. The
    // length of 25 is the text without its closing null.
    const juce::MemoryBlock cases[] = {
        binaryOf (withNotes ("Glimmerodes", 3)),
        binaryOf (withNotes ("brevallo", 3)),
        juce::MemoryBlock ("<Glimmerode editorW=\"5\"/>", 25),
    };

    for (const auto& bytes : cases)
    {
        GlimmerodeAudioProcessor processor;
        // A note of its own makes the instance differ from a fresh one, so a restore that cleared
        // or reset it would show in the comparison.
        processor.getNoteSequence().addNoteAt (64, 0.0, 1.0);
        const auto before = textOf (*documentOf (processor));
        restore (processor, bytes);
        // A refused document must not raise the flags that a successful restore sets, or the
        // instance would act as if new state had arrived.
        EXPECT_FALSE (processor.stateRestored.load());
        EXPECT_FALSE (processor.viewStateExchange.isRestorePending());
        EXPECT_EQ (textOf (*documentOf (processor)), before);
    }
}

TEST_F (StateTest, MissingKeysTakeTheirDefaultsAndUnknownOnesAreIgnored)
{
    GlimmerodeAudioProcessor processor;
    // The instance is first moved away from its defaults, here and in the lines below. Otherwise a
    // restore that skipped missing keys would look the same as one that resets them.
    fillWithSketch (processor, 3);
    processor.savedView->editorH = 999;
    processor.loopMarkerGhosted = false;
    processor.savedView->uiGridVis = false;
    processor.savedView->autoColor = false;
    processor.midiInIgnoreHost.store (true);
    processor.timeSignaturePacked.store (packTimeSignature (7, 8));

    // The document has a valid root but holds nothing the program knows, so each expected value
    // below must come from a default.
    restore (processor, "<Glimmerode futureKey=\"x\"><FutureElement a=\"1\"/></Glimmerode>");
    const auto doc = documentOf (processor);

    struct Case { const char* key; double expected; };
    // Expected values are read from the document saved afterwards, not from the members, so each
    // row checks both the default and its way back into the saved keys.
    const Case cases[] = {
        { "editorW", 1000 }, { "editorH", 650 }, { "timeSigNum", 4 }, { "timeSigDen", 4 }, { "loopStartBar", 1 },
        { "loopEndBeat", -1 }, { "loopMarkerGhosted", 1 }, { "grooveOn", 0 }, { "grooveSwing", 0 }, { "grooveAmount", 1 },
        { "grooveDiv", 4 }, { "mpePitchBendRange", 48 }, { "mpeManagerBendRange", 2 }, { "monoBendRange", 12 },
        { "triggerLoopWhileHeld", 1 }, { "triggerModRouteCount", 0 }, { "gridTuningEdo", 12 }, { "scaleMode", 0 },
        { "viewScrollX", 0 }, { "viewScrollY", 55 }, { "viewZoomX", 2 }, { "viewZoomY", 5.12 }, { "joinLen", 0.5 },
        { "joinRMin", 0.01 }, { "noteWidthFactor", 0.35 }, { "pitchPointSize", 10 }, { "playheadThickness", 2 },
        { "uiTool", 0 }, { "uiGridFixed", -1 }, { "uiGridVis", 1 }, { "uiGridOp", 0.5 }, { "uiExprH", 150 }, { "uiEDO", 12 },
        { "uiRampD", 7 }, { "uiRampT", 0.25 }, { "uiStrumAmt", 0.125 }, { "uiStrumKeep", 1 }, { "uiNoteLen", 1 },
        { "uiKbOctave", 3 }, { "autoColor", 1 }, { "tuneSnapHz", 440 }, { "midiInIgnoreHost", 0 }, { "useBuiltInSynth", 1 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (doc->getDoubleAttribute (c.key), c.expected, 1.0e-6) << c.key;

    // The colour is saved as a signed number: the bits 0xFFFBBF24 read as int are -278748, hence
    // the cast on the expected side.
    EXPECT_EQ (doc->getIntAttribute ("playheadColor"), (int) 0xFFFBBF24u);

    // Sections without their element keep what the instance had; the trigger lists and the
    // per-key settings are always replaced.
    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 3);
    // The three lanes and the one design are those fillWithSketch put there.
    EXPECT_EQ (processor.getNoteSequence().getCCLanes().size(), 3u);
    EXPECT_EQ (processor.savedView->savedDesigns.size(), 1u);
    EXPECT_TRUE (processor.getTriggerCues().empty());
    EXPECT_TRUE (processor.getTriggerModRoutes().empty());
    EXPECT_TRUE (processor.savedView->customNoteSettings.empty());
    EXPECT_TRUE (processor.stateRestored.load());
    EXPECT_TRUE (processor.viewStateExchange.isRestorePending());
}

TEST_F (StateTest, ValuesOutsideTheirRangesAreBroughtIntoThem)
{
    // The attributes go into an otherwise empty root; the key names the value to look up in the
    // document saved next.
    struct Case { const char* attributes; const char* key; double expected; };
    // Out-of-range numbers go to the nearest end, such as uiEDO 500 to 128. Values that are not
    // finite take a fallback: loopStartBar "nan" becomes 1, not an end of a range. The time
    // signature is judged as a pair: with 7/6 the valid 7 is dropped too and the numerator reads
    // 4, and 40/4 also reads 4, not an upper limit.
    const Case cases[] = {
        { "mpeManagerBendRange=\"0\"", "mpeManagerBendRange", 1 },
        { "mpeManagerBendRange=\"200\"", "mpeManagerBendRange", 96 },
        { "uiEDO=\"500\"", "uiEDO", 128 },
        { "uiTab=\"5\"", "uiTab", 1 },
        { "scaleMode=\"99\"", "scaleMode", 11 },
        { "scaleMode=\"-4\"", "scaleMode", 0 },
        { "uiTool=\"42\"", "uiTool", 7 },
        { "tuneSnapIdx=\"-5\"", "tuneSnapIdx", 0 },
        { "tuneSnapIdx=\"999\"", "tuneSnapIdx", 22 },   // the last built-in tuning: no user files here
        { "tuneSnapIdx=\"22\"", "tuneSnapIdx", 22 },
        { "gridTuningEdo=\"0\"", "gridTuningEdo", 1 },
        { "gridTuningEdo=\"100000\"", "gridTuningEdo", 128 },
        { "grooveDiv=\"0\"", "grooveDiv", 1 },
        { "grooveDiv=\"1000000\"", "grooveDiv", 16 },
        { "uiFollow=\"12\"", "uiFollow", 3 },
        { "uiGridFixed=\"40\"", "uiGridFixed", 8 },
        { "midiOutputMode=\"7\"", "midiOutputMode", 1 },
        { "playbackMode=\"-2\"", "playbackMode", 0 },
        { "triggerNote=\"900\"", "triggerNote", 127 },
        { "loopStartBar=\"nan\"", "loopStartBar", 1 },
        { "loopWrapStart=\"inf\"", "loopWrapStart", 0 },
        { "voiceBus=\"99\"", "voiceBus", 7 },
        { "timeSigNum=\"7\" timeSigDen=\"8\"", "timeSigNum", 7 },
        { "timeSigNum=\"7\" timeSigDen=\"8\"", "timeSigDen", 8 },
        { "timeSigNum=\"7\" timeSigDen=\"6\"", "timeSigNum", 4 },
        { "timeSigNum=\"40\" timeSigDen=\"4\"", "timeSigNum", 4 },
    };

    for (const auto& c : cases)
    {
        // A new instance for each row keeps one row's values from leaking into the next.
        GlimmerodeAudioProcessor processor;
        restore (processor, juce::String ("<Glimmerode ") + c.attributes + "/>");
        EXPECT_NEAR (documentOf (processor)->getDoubleAttribute (c.key), c.expected, 1.0e-9) << c.attributes;
    }
}

TEST_F (StateTest, NotesReadFromADocumentAreValidNotes)
{
    GlimmerodeAudioProcessor processor;
    // Four children, of which three become notes: one with each number out of range, one without a
    // usable place, one with most keys missing, and one under a foreign tag.
    restore (processor, "<Glimmerode><Notes>"
                        "<Note nn=\"300\" start=\"-5\" len=\"-1\" vel=\"0\" relVel=\"900\"/>"
                        "<Note start=\"nan\" len=\"inf\"/>"
                        "<Note exprCol=\"3\" exprGrad=\"55\"/>"
                        "<Other nn=\"10\"/>"
                        "</Notes></Glimmerode>");

    // A start and length that are no numbers give the note no place: it is left out and counted,
    // not put at beat 0 in silence.
    EXPECT_EQ (processor.notesWithoutNumbers.exchange (0), 1);
    const auto notes = processor.getNoteSequence().getNotes();
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ (notes.size(), 3u);   // every other child is a note, whatever its tag
    // The first note is brought into range field by field: key 300 to 127, start -5 to 0, length
    // -1 to the shortest allowed. Velocity 0 becomes 1, since a MIDI note-on with velocity 0
    // counts as a note-off.
    EXPECT_EQ (notes[0].noteNumber, 127);
    EXPECT_EQ (notes[0].startBeat, 0.0);
    EXPECT_EQ (notes[0].lengthBeats, NoteData::minLengthBeats);
    EXPECT_EQ (notes[0].velocity, 1);
    EXPECT_EQ (notes[0].releaseVelocity, 127);
    // Missing start and length are not an error, unlike "nan" and "inf": the note gets beat 0 and
    // a length of 1.
    EXPECT_EQ (notes[1].startBeat, 0.0);
    EXPECT_EQ (notes[1].lengthBeats, 1.0);
    EXPECT_EQ (notes[1].expressionColourMode, 3);
    EXPECT_EQ (notes[1].expressionGradient, 0) << "a preset beyond the list reads as the first";
    EXPECT_EQ (notes[2].noteNumber, 10);

    // None of these notes brought an id or a curve, yet each must have a positive id and filled
    // expression curves after the restore.
    for (const auto& n : notes)
    {
        EXPECT_GT (n.id, 0);
        EXPECT_FALSE (n.pressurePoints.empty());   // default expression curves
        EXPECT_FALSE (n.slidePoints.empty());
        EXPECT_FALSE (n.panPoints.empty());
    }
}

TEST_F (StateTest, RestoringManyNotesPublishesOnce)
{
    GlimmerodeAudioProcessor source, target;
    // 500 notes, so that publishing note by note would raise the version far beyond the single
    // step expected.
    fillWithSketch (source, 500);
    const auto bytes = stateBytes (source);

    const auto before = target.getNoteSequence().getNotesVersion();
    restore (target, bytes);
    EXPECT_EQ (target.getNoteSequence().getNoteCount(), 500);
    // The whole list is put in place as one change. Adding the notes one at a time would have
    // readers of the version see hundreds of half-restored sequences.
    EXPECT_EQ (target.getNoteSequence().getNotesVersion(), before + 1);
}

TEST_F (StateTest, StackGroupsRaiseTheNextGroup)
{
    GlimmerodeAudioProcessor processor;
    // Group 7 asks for a next group of at least 8. The largest int is there because adding one to
    // it would overflow, so the next group cannot simply be the highest one read plus one.
    restore (processor, "<Glimmerode><Notes><Note sgrp=\"3\"/><Note sgrp=\"7\"/><Note sgrp=\"2147483647\"/></Notes></Glimmerode>");
    const auto next = processor.getNoteSequence().getNextStackGroupId();
    EXPECT_GE (next, 8);
    EXPECT_LT (next, std::numeric_limits<int>::max());   // room left to hand out groups
}

TEST_F (StateTest, CuesFollowTheirRules)
{
    juce::String cues;
    // Nine cues, one more than the list holds, starting four beats apart. Cue 2 lacks a name, cue
    // 3 has sync and colour out of range, and cue 4 has no usable end but a loop length.
    for (int i = 0; i < 9; ++i)
        cues << "<Cue note=\"" << (60 + i) << "\" beat=\"" << (i * 4) << "\""
             << (i == 2 ? juce::String() : " name=\"C" + juce::String (i) + "\"")
             << (i == 3 ? " sync=\"12\" colorIndex=\"40\"" : "")
             << (i == 4 ? " endBeat=\"-1\" loopDur=\"2\"" : "") << "/>";

    GlimmerodeAudioProcessor processor;
    restore (processor, "<Glimmerode triggerEnabled=\"1\" playbackMode=\"0\"><TriggerCues>" + cues
                            + "<NotACue/></TriggerCues></Glimmerode>");

    const auto& list = processor.getTriggerCues();
    // The ninth cue is dropped. The entries are indexed below, so the size is asserted first.
    ASSERT_EQ (list.size(), 8u);
    // A missing name is made from the position counted from one: index 2 gives "Trigger 3".
    EXPECT_EQ (list[2].name, "Trigger 3");
    EXPECT_EQ (list[3].sync, 7);
    EXPECT_EQ (list[3].colorIndex, 7);
    EXPECT_EQ (list[5].colorIndex, 5);          // missing: the number of cues before it, modulo 8
    // Cue 4 starts at beat 4 x 4 = 16. With an endBeat of -1 its end is the start plus loopDur: 16
    // + 2 = 18.
    EXPECT_EQ (list[4].endBeat, 16.0 + 2.0);
    // The document says playbackMode 0, but triggerEnabled is 1 as well, and the mode ends up as
    // 1.
    EXPECT_EQ (processor.playbackMode.load(), 1);

    // The test does not refresh the snapshots itself, so the count of 8 shows that the restore
    // did.
    auto snapshot = processor.takeTriggerCueSnapshot();
    EXPECT_EQ (snapshot.count(), 8);
}

TEST_F (StateTest, TheThreeGenerationsOfRouteKeysAreUnderstood)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        // Expected routes in list order, as pairs of source and target.
        std::vector<std::pair<int, int>> sourceAndTarget;
    };

    // Twenty routes whose sources run 1 to 6 over and over, all with target 1. The string has to
    // stay alive and unchanged while the table below is in use, because that table holds a raw
    // pointer into it.
    juce::String twenty = "triggerModRouteCount=\"20\"";
    for (int i = 0; i < 20; ++i)
        twenty << " triggerModRoute" << i << "Src=\"" << (i % 6 + 1) << "\" triggerModRoute" << i << "Tgt=\"1\"";

    // What is left of the twenty: the first sixteen in order, so the last source kept is 15 % 6 +
    // 1 = 4.
    std::vector<std::pair<int, int>> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.emplace_back (i % 6 + 1, 1);

    // In the form with four fixed routes the position gives the source: route 0 has source 1 and
    // route 3 has source 4. Route 1 is switched off and leaves no entry, and a missing target
    // reads as 0. In the last row a triggerModRouteCount of 0 is still a count: its presence alone
    // makes the older keys be ignored.
    const Case cases[] = {
        { "current, capped at sixteen", twenty.toRawUTF8(), sixteen },
        { "four fixed routes", "triggerModRoute0En=\"1\" triggerModRoute1En=\"0\" triggerModRoute3En=\"1\" triggerModRoute3Tgt=\"2\"",
          { { 1, 0 }, { 4, 2 } } },
        { "three switches", "triggerModPitch=\"1\" triggerModSlide=\"1\" triggerModSlideOvr=\"1\"", { { 1, 1 }, { 3, 3 } } },
        { "none", "", {} },
        { "current wins over older keys", "triggerModRouteCount=\"0\" triggerModPitch=\"1\" triggerModRoute0En=\"1\"", {} },
    };

    for (const auto& c : cases)
    {
        GlimmerodeAudioProcessor processor;
        // A route is already there, so the rows expecting an empty list also prove that the
        // restore clears the old one.
        processor.getTriggerModRoutes() = { route (2, 2, 2) };
        restore (processor, juce::String ("<Glimmerode ") + c.attributes + "/>");

        const auto& routes = processor.getTriggerModRoutes();
        // The loop indexes both lists by the same i, so their sizes must match before it starts.
        ASSERT_EQ (routes.size(), c.sourceAndTarget.size()) << c.name;
        for (size_t i = 0; i < routes.size(); ++i)
        {
            EXPECT_EQ (routes[i].source, c.sourceAndTarget[i].first) << c.name << " " << i;
            EXPECT_EQ (routes[i].target, c.sourceAndTarget[i].second) << c.name << " " << i;
            ASSERT_EQ (routes[i].curve.size(), 2u) << c.name;   // the default curve (0, 0), (1, 1)
            EXPECT_EQ (routes[i].curve[1].value, 1.0);
        }
        // The snapshot has to follow the list without a refresh by the test; otherwise it would
        // still hold the routes from before the restore.
        auto snapshot = processor.takeTriggerModRouteSnapshot();
        EXPECT_EQ (snapshot.routes().size(), c.sourceAndTarget.size()) << c.name;
    }
}

TEST_F (StateTest, RouteFieldsOutsideTheirTablesAreClamped)
{
    GlimmerodeAudioProcessor processor;
    // One route with five fields out of range. Each is clamped by itself and the route is kept,
    // not dropped.
    restore (processor, "<Glimmerode triggerModRouteCount=\"1\" triggerModRoute0Src=\"99\" triggerModRoute0Tgt=\"-3\""
                        " triggerModRoute0CC=\"400\" triggerModRoute0Bind=\"9\" triggerModRoute0BndCue=\"20\"/>");
    ASSERT_EQ (processor.getTriggerModRoutes().size(), 1u);
    const auto& r = processor.getTriggerModRoutes()[0];
    // Too high ends at the last entry of a table and too low at the first: source 99 becomes
    // sourceVelocity, target -3 becomes targetNone.
    EXPECT_EQ (r.source, (int) TriggerModRoute::sourceVelocity);
    EXPECT_EQ (r.target, (int) TriggerModRoute::targetNone);
    EXPECT_EQ (r.cc, 127);
    EXPECT_EQ (r.bind, (int) TriggerModRoute::bindPerTrigger);
    // The bound cue is an index into a list of at most eight cues, so 20 becomes 7.
    EXPECT_EQ (r.boundCue, 7);
}

TEST_F (StateTest, VoiceRoutesChangeOnlyWhatTheElementNames)
{
    GlimmerodeAudioProcessor processor;
    auto& engine = processor.getVoiceEngine();
    // Read before the restores, since nothing below names this field and it has to come out
    // unchanged.
    const float loudBefore = engine.loudSmooth;

    // Two restores in a row: the first gives slots and spacing, the second one route without them.
    // What the second leaves out must survive from the first.
    restore (processor, "<Glimmerode><VoiceRoutes slots=\"1,2\" spacing=\"3\"/></Glimmerode>");
    EXPECT_TRUE (processor.takeVoiceRoutesRestored());
    restore (processor, "<Glimmerode><VoiceRoutes><R n=\"pitch\" on=\"1\" t=\"21\" s=\"0.5\"/></VoiceRoutes></Glimmerode>");

    EXPECT_TRUE (engine.pitchRouteOn);
    EXPECT_EQ (engine.pitchTarget, 21);
    EXPECT_FLOAT_EQ (engine.pitchSmooth, 0.5f);
    // Compared exactly, without tolerance, because the value must not have been written at all.
    EXPECT_EQ (engine.loudSmooth, loudBefore);

    const auto doc = documentOf (processor);
    const auto* routes = doc->getChildByName ("VoiceRoutes");
    // Slots and spacing still read as the first document gave them, although the second
    // VoiceRoutes element had neither.
    EXPECT_EQ (routes->getStringAttribute ("slots"), "1,2");
    EXPECT_EQ (routes->getStringAttribute ("spacing"), "3");
}

TEST_F (StateTest, PerKeySettingsSkipKeysOutsideTheKeyboard)
{
    GlimmerodeAudioProcessor processor;
    // Keys 128 and -1 lie just outside the MIDI range of 0 to 127 and are skipped. The last child
    // is read despite its foreign tag.
    restore (processor, "<Glimmerode><CustomNoteSettings><CNS nn=\"128\" name=\"x\"/><CNS nn=\"-1\"/>"
                        "<CNS nn=\"40\" autoCol=\"1\" colA=\"-16777216\"/><Any nn=\"41\" name=\"Tom\"/>"
                        "</CustomNoteSettings></Glimmerode>");

    // The size is checked before the lookups, because indexing this container by a missing key
    // would add that key.
    ASSERT_EQ (processor.savedView->customNoteSettings.size(), 2u);
    // The document stores colours as signed numbers: -16777216 has the bits 0xFF000000.
    EXPECT_EQ (processor.savedView->customNoteSettings[40].colour, 0xFF000000u);
    EXPECT_TRUE (processor.savedView->customNoteSettings[40].autoColour);
    EXPECT_EQ (processor.savedView->customNoteSettings[41].customName, "Tom");
    EXPECT_FALSE (processor.savedView->customNoteSettings[41].autoColour);
}

TEST_F (StateTest, TheBuiltInInstrumentsChangeOnlyWithTheirGuardKeys)
{
    GlimmerodeAudioProcessor processor;
    // Values that a restore would have no reason to produce, so leaving them alone can be told
    // apart from resetting them.
    processor.getBuiltInSynth().setLevelDb (-20.0f);
    processor.getBuiltInSynth().setWaveform (2);
    processor.getBuiltInSampler().setLevelDb (-6.0f);

    // A document without instrument keys leaves synth and sampler as they are, unlike the general
    // settings, where a missing key means the default.
    restore (processor, "<Glimmerode/>");
    EXPECT_FLOAT_EQ (processor.getBuiltInSynth().getLevelDb(), -20.0f);
    EXPECT_EQ (processor.getBuiltInSynth().getWaveform(), 2);
    EXPECT_FLOAT_EQ (processor.getBuiltInSampler().getLevelDb(), -6.0f);

    restore (processor, "<Glimmerode bisWave=\"1\" bisSmpOct=\"2\" bisSmpLevel=\"-3\" bisSmpFile=\"/no/such/sample.wav\"/>");
    // Once bisWave is present the synth is restored as a whole: the level, missing from the
    // document, goes to -8 dB and does not stay at -20.
    EXPECT_FLOAT_EQ (processor.getBuiltInSynth().getLevelDb(), -8.0f);
    EXPECT_EQ (processor.getBuiltInSynth().getWaveform(), 1);
    EXPECT_FLOAT_EQ (processor.getBuiltInSampler().getLevelDb(), -3.0f);
    EXPECT_EQ (processor.getBuiltInSampler().getOctave(), 2);
    // The file does not exist, so the sampler ends up without a path instead of naming a sample it
    // could not load.
    EXPECT_TRUE (processor.getBuiltInSampler().getSampleFile().isEmpty());
}

TEST_F (StateTest, ParameterMappingsAreBoundWithoutDrivingTheirTargets)
{
    GlimmerodeAudioProcessor processor;
    // Set directly on the synth before the restore. The document's 0.25 would mean 20 x 1000^0.25,
    // about 112 Hz, so a restore that drove the target would be plain to see.
    processor.getBuiltInSynth().setFilterCutoff (1234.0);

    // Two slots can be bound: number 0 to the synth's cutoff and number 20 to effect slot 2. The
    // other three each have one value out of range: the index 500, the hosted parameter -1, the
    // effect slot 77.
    restore (processor, "<Glimmerode><ParamMappings>"
                        "<Slot index=\"0\" hostedParam=\"0\" fxSlot=\"-1\" name=\"Cutoff\" value=\"0.25\"/>"
                        "<Slot index=\"20\" hostedParam=\"5\" fxSlot=\"2\" name=\"Fx Drive\" value=\"0.75\"/>"
                        "<Slot index=\"500\" hostedParam=\"3\"/><Slot index=\"21\" hostedParam=\"-1\"/>"
                        "<Slot index=\"22\" hostedParam=\"3\" fxSlot=\"77\"/>"
                        "</ParamMappings></Glimmerode>");

    // The parameter shows what its target holds (1234 Hz = 20 x 1000^v) by the time the restore
    // returns, and the target keeps it.
    auto* cutoff = processor.getMappableParameter (0);
    // The expected value is the scale solved for v: ln(61.7) / ln(1000), about 0.597, not the 0.25
    // in the document.
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (cutoff)->getValue(), std::log (1234.0 / 20.0) / std::log (1000.0), 1.0e-4);
    EXPECT_TRUE (cutoff->hasValueCallback());
    EXPECT_DOUBLE_EQ (processor.getBuiltInSynth().getFilterCutoff(), 1234.0);

    auto* fx = processor.getMappableParameter (20);
    EXPECT_TRUE (fx->isMapped());
    EXPECT_EQ (fx->getTargetSource(), 2);
    EXPECT_EQ (fx->getTargetName(), "Fx Drive");
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (fx)->getValue(), 0.75f, 1.0e-4f) << "an empty slot: the document's value";
    // An invalid hosted parameter or effect slot leaves the parameter unmapped; it is not clamped
    // to a neighbour, which would bind it to something the user did not choose.
    EXPECT_FALSE (processor.getMappableParameter (21)->isMapped());
    EXPECT_FALSE (processor.getMappableParameter (22)->isMapped());
    EXPECT_TRUE (processor.getMappableParameter (1)->isMapped());   // slots absent from the document stay
}

TEST_F (StateTest, EachRestoreNudgesTheUndoGuardAcrossTheMiddle)
{
    GlimmerodeAudioProcessor processor;
    // The guard rests at 0.5. The first restore moves it to 0.51 and the second to 0.49, so the
    // value changes both times; setting it to one fixed value would make the second restore look
    // like no change.
    auto* guard = processor.getUndoGuardParameter();
    EXPECT_FLOAT_EQ (guard->get(), 0.5f);
    restore (processor, "<Glimmerode/>");
    EXPECT_NEAR (guard->get(), 0.51f, 1.0e-6f);
    restore (processor, "<Glimmerode/>");
    EXPECT_NEAR (guard->get(), 0.49f, 1.0e-6f);
}

TEST_F (StateTest, TheAssignWidthSourceIsClampedIntoTheSettings)
{
    GlimmerodeAudioProcessor processor;
    // The value goes into UserSettings, a single object shared by the process, and not just into
    // this processor. That is why the settings file has to exist afterwards.
    restore (processor, "<Glimmerode assignWidthSrc=\"9\"/>");
    EXPECT_EQ (UserSettings::instance().getAssignWidthSource(), 3);
    EXPECT_TRUE (settingsFile().existsAsFile());
    // A missing key does not mean "leave it": the shared setting goes from 3 back to 0.
    restore (processor, "<Glimmerode/>");
    EXPECT_EQ (UserSettings::instance().getAssignWidthSource(), 0);
}

TEST_F (StateTest, ARestoreEndsACueKeyLearnAndDropsItsWaitingResult)
{
    GlimmerodeAudioProcessor processor;
    // The cues are resized directly in the list, so the snapshots must be refreshed before
    // learning is armed for cue 1.
    processor.getTriggerCues().resize (2);
    processor.refreshTriggerSnapshots();
    processor.triggerLearn.armTriggerLearn (1);
    // Read after arming, because the posted note has to carry the generation that is current at
    // that moment.
    const auto generation = processor.triggerLearn.learnGeneration.load();
    // A learned note, 72, is now waiting to be applied. If it were not accepted, the checks below
    // would prove nothing.
    ASSERT_TRUE (processor.triggerLearn.postLearnedTriggerNote (1, 72, 1, generation));

    // Gives cue 1 the note 62, which the waiting 72 would overwrite if it outlived the restore.
    restore (processor, "<Glimmerode><TriggerCues><Cue note=\"60\"/><Cue note=\"62\"/></TriggerCues></Glimmerode>");

    EXPECT_EQ (processor.triggerLearn.armedLearnCue.load(), TriggerLearnHandshake::kNoCue);
    EXPECT_FALSE (processor.triggerLearn.isPending());
    // Called on purpose with nothing pending: applying must leave the restored note alone.
    processor.applyLearnedTriggerNote();
    EXPECT_EQ (processor.getTriggerCues()[1].note, 62);
}

TEST_F (StateTest, MidiPortsNamedButAbsentOpenNothingAndTheNextSaveNamesNoOutputPort)
{
    GlimmerodeAudioProcessor processor;
    // Names two inputs and one output that do not exist. The restore has to finish without opening
    // a port or keeping their names.
    restore (processor, "<Glimmerode midiInDev=\"||no-such-port-a||no-such-port-b|\" midiOutDev=\"no-such-out\" midiOutRate=\"64\"/>");
    EXPECT_FALSE (processor.midiInputsOpen.load());
    EXPECT_TRUE (processor.getMidiInputIds().isEmpty());
    EXPECT_FALSE (processor.getMidiBridgeOut().isPortOpen());
    EXPECT_TRUE (processor.getMidiBridgeOut().getDeviceName().isEmpty());
    // The rate is a setting of its own and is kept even though the port it was meant for is
    // absent.
    EXPECT_EQ (documentOf (processor)->getIntAttribute ("midiOutRate"), 64);
    // The saved key names the port that is open, and none is.
    EXPECT_EQ (documentOf (processor)->getStringAttribute ("midiOutDev"), "");
}

TEST_F (StateTest, ATuningSnapIndexPastTheListTakesTheLastUserTuning)
{
    // One user tuning is saved before the processor restores. It lengthens the list by one, and
    // since the last built-in tuning has index 22, the clamp for 999 now ends at 23.
    Tuning mine;
    mine.name = "Mine";
    mine.category = "Custom";
    mine.builtIn = false;
    mine.centOffsets.assign (12, 0.0);
    saveCustomTuning (mine);

    GlimmerodeAudioProcessor processor;
    restore (processor, "<Glimmerode tuneSnapIdx=\"999\"/>");
    EXPECT_EQ (documentOf (processor)->getIntAttribute ("tuneSnapIdx"), 23);
}

TEST_F (StateTest, AProjectSavedWithoutListsRestoresWithoutThemOnAnInstanceThatHasThem)
{
    // A host reopening a project, recalling a preset or undoing to an earlier state hands an
    // instance a document saved when these lists were empty: the instance's own lists must go.
    struct Case
    {
        // The list is named by a function, not a reference, so the same table can count it in
        // whichever instance is passed.
        const char* list;
        std::function<size_t (GlimmerodeAudioProcessor&)> count;
    };
    const Case cases[] = {
        { "controller lanes", [] (GlimmerodeAudioProcessor& p) { return p.getNoteSequence().getCCLanes().size(); } },
        { "saved designs", [] (GlimmerodeAudioProcessor& p) { return p.savedView->savedDesigns.size(); } },
        { "saved expression gradients", [] (GlimmerodeAudioProcessor& p) { return p.savedView->savedExprGradients.size(); } },
    };

    // One instance supplies a document with lists, one a document saved while they were empty, and
    // the third receives both in turn.
    GlimmerodeAudioProcessor withLists, withoutLists, instance;
    fillWithSketch (withLists, 2);
    const auto full = stateBytes (withLists);
    const auto empty = stateBytes (withoutLists);

    restore (instance, full);
    // The lists must have arrived first, or finding them empty later would say nothing about the
    // second restore.
    for (const auto& c : cases)
        ASSERT_GT (c.count (instance), 0u) << c.list;

    restore (instance, empty);
    for (const auto& c : cases)
        EXPECT_EQ (c.count (instance), 0u) << c.list << " outlived the project";

    // Documents written before the lists were always written restore as they did: without the
    // element, the instance's lists stay.
    restore (instance, full);
    // Here the list elements are absent, not empty. An empty element clears the list; a missing
    // one leaves it.
    restore (instance, "<Glimmerode editorW=\"900\"/>");
    for (const auto& c : cases)
        EXPECT_GT (c.count (instance), 0u) << c.list;
}

TEST_F (StateTest, ADocumentWithAValueLargerThanAnyTheProgramWritesIsRefusedWhole)
{
    // Text values hold at most a megabyte, encoded plug-in states 32 MB; a document holding more
    // changes nothing, wherever the value stands.
    const juce::String text = juce::String::repeatedString ("ab ", 700000);           // 2.1 MB of text
    // More than the megabyte allowed for text but far below the 32 MB for encoded states, so only
    // the place of the value decides whether the document is taken.
    const juce::String encoded = juce::String::repeatedString ("QUJD", 600000);       // 2.4 MB of base 64

    struct Case { const char* name; juce::String document; bool accepted; };
    // In all five documents editorW comes ahead of the long value. If a reader took values as it
    // went and stopped at the long one, 777 would already be in place.
    const Case cases[] = {
        { "root attribute", "<Glimmerode editorW=\"777\" midiInDev=\"" + text + "\"/>", false },
        { "note attribute", "<Glimmerode editorW=\"777\"><Notes><Note nn=\"61\" name=\"" + text + "\"/></Notes></Glimmerode>", false },
        { "lane name", "<Glimmerode editorW=\"777\"><CCLanes><CCLane id=\"2\" name=\"" + text + "\"/></CCLanes></Glimmerode>", false },
        { "element text", "<Glimmerode editorW=\"777\"><HostedPlugin><RecentPaths><Path>" + text
                              + "</Path></RecentPaths></HostedPlugin></Glimmerode>", false },
        { "effect state", "<Glimmerode editorW=\"777\"><FxChain><Slot index=\"0\" file=\"/nowhere/fx.so\" state=\"" + encoded
                              + "\"/></FxChain></Glimmerode>", true },
    };
    for (const auto& c : cases)
    {
        GlimmerodeAudioProcessor processor;
        // A known starting point of width 900 and three notes, asserted below so that "unchanged"
        // has a meaning.
        restore (processor, withNotes ("Glimmerode", 3));
        ASSERT_EQ (processor.savedView->editorW, 900);

        restore (processor, c.document);
        EXPECT_EQ (processor.savedView->editorW, c.accepted ? 777 : 900) << c.name;
        // Three notes in all rows: the refused documents must not replace them, and the accepted
        // one has no Notes element.
        EXPECT_EQ (noteNumbers (processor).size(), 3u) << c.name;
    }
}

TEST_F (StateTest, AnInstanceNameIsKeptToTheLengthTheRenameFieldTakes)
{
    GlimmerodeAudioProcessor processor;
    // Just short enough to pass the limit for a single value, so the document is accepted and it
    // is the name that gets cut.
    const auto longName = juce::String::repeatedString ("Lead ", 200000);   // a megabyte of name
    juce::XmlElement stored ("Glimmerode");
    // The two leading spaces must be removed before the cut to 32 characters; afterwards the name
    // would come out two characters short.
    stored.setAttribute ("instanceName", "  " + longName);
    restore (processor, binaryOf (stored));

    const auto kept = longName.substring (0, 32).trimEnd();
    // The name is held by a registry shared between instances, which looks it up by the
    // processor's address.
    EXPECT_EQ (InstanceLinkRegistry::instance().getInstanceName (&processor), kept);
    EXPECT_EQ (documentOf (processor)->getStringAttribute ("instanceName"), kept) << "every later state carries it";
}
