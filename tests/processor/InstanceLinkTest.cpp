/*
 * Links pairs of live processors and checks what each holds while linked and after the link ends.
 * A note link replaces the roll with the other instance's notes and can push edits back, while a
 * synth link takes over the instrument bindings. Both set the instance's own content aside in a
 * save state that lasts until no link remains. Each test follows the order set up, link, inspect,
 * unlink, compare with the start, and the failure cases check that a refused, broken or closed
 * link leaves nothing borrowed behind.
 */
#include "fx/MappableParameter.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace
{
    // Adds nothing to the base fixture; it only gives these tests their suite name.
    class InstanceLinks : public RedirectedFolders {};

    int counterOf (const juce::String& name) { return name.fromLastOccurrenceOf (" ", false, false).getIntValue(); }

    // Keeps the order in which the sequence stores its notes, so the comparisons below check order
    // as well as content.
    std::vector<int> pitchesOf (const std::vector<NoteData>& notes)
    {
        std::vector<int> pitches;
        for (const auto& n : notes)
            pitches.push_back (n.noteNumber);
        return pitches;
    }
}

TEST_F (InstanceLinks, TwoInstancesRegisterWithCountingNamesAndTheirSwatches)
{
    auto& registry = InstanceLinkRegistry::instance();
    // Read before the two processors exist, because the expected colours and counts follow from
    // how many instances were already open.
    const int openBefore = registry.getNumInstances();

    GlimmerodeAudioProcessor first, second;
    const auto firstName = registry.getInstanceName (&first);
    const auto secondName = registry.getInstanceName (&second);
    EXPECT_TRUE (firstName.startsWith ("Glimmerode "));
    EXPECT_EQ (counterOf (secondName), counterOf (firstName) + 1);

    // The table wraps after eight entries: with 7 instances open before, the first takes index 7
    // and the second (7 + 1) % 8 = 0.
    const std::uint32_t swatches[] = { 0xFF6366F1, 0xFFEC4899, 0xFF14B8A6, 0xFFF97316, 0xFF8B5CF6, 0xFF22D3EE, 0xFFA3E635, 0xFFFBBF24 };
    EXPECT_EQ (registry.getColour (&first), swatches[openBefore % 8]);
    EXPECT_EQ (registry.getColour (&second), swatches[(openBefore + 1) % 8]);

    // The asking instance is left out: openBefore + 2 open, minus itself.
    EXPECT_EQ (registry.countOtherInstances (&first), openBefore + 1);
    const auto list = registry.listInstances (&first);
    // The list includes the asking instance, and exactly one row may be marked as its own.
    int selfRows = 0;
    for (const auto& row : list)
        selfRows += row.isSelf ? 1 : 0;
    EXPECT_EQ (selfRows, 1);
}

TEST_F (InstanceLinks, ANoteLinkRoundTripGivesEachInstanceItsOwnNotesBack)
{
    GlimmerodeAudioProcessor mine, theirs;
    mine.getNoteSequence().addNoteAt (60, 0.0, 1.0);
    theirs.getNoteSequence().addNoteAt (40, 0.0, 1.0);
    theirs.getNoteSequence().addNoteAt (43, 1.0, 1.0);

    // From here the roll of `mine` shows the other's notes 40 and 43, and its own note 60 is set
    // aside.
    mine.linkToInstance (&theirs);
    EXPECT_EQ (mine.getNoteLinkTarget(), &theirs);
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 40, 43 }));
    // The recorded version must be the one the roll has after taking over the linked notes; a
    // version read before the replacement would not match.
    EXPECT_EQ (mine.getLinkedNotesVersion(), (std::int64_t) mine.getNoteSequence().getNotesVersion());

    // An edit in the linked roll goes back to the other instance.
    mine.getNoteSequence().addNoteAt (47, 2.0, 1.0);
    mine.pushNotesToLinkedInstance();
    EXPECT_EQ (pitchesOf (theirs.getNoteSequence().getNotes()), (std::vector<int> { 40, 43, 47 }));

    // Brings back note 60 here, while the other instance keeps the pushed 47: unlinking does not
    // revert the edits made through the link.
    mine.unlinkInstance();
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 60 }));
    EXPECT_EQ (pitchesOf (theirs.getNoteSequence().getNotes()), (std::vector<int> { 40, 43, 47 }));
    EXPECT_EQ (mine.getNoteLinkTarget(), nullptr);
    EXPECT_FALSE (mine.hasLinkSaveState());

    // Each replacement was one undo step: the unlink undoes back to the linked notes, and the
    // link itself undoes back to the instance's own.
    EXPECT_EQ (mine.getNoteSequence().getUndoCount(), 2u);
    // addNoteAt adds no undo step of its own, so the count of 2 is the link and the unlink. The
    // first undo therefore shows the linked notes with the added 47, not just the 40 and 43 that
    // were taken over.
    mine.getNoteSequence().undo();
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 40, 43, 47 }));
    mine.getNoteSequence().undo();
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 60 }));
    // The other instance took the explicit push and the unlink's last push.
    EXPECT_EQ (theirs.getNoteSequence().getUndoCount(), 2u);
}

TEST_F (InstanceLinks, ALoopOfTwoIsRefusedAndAClosedTargetEndsTheLink)
{
    GlimmerodeAudioProcessor mine;
    mine.getNoteSequence().addNoteAt (64, 0.0, 1.0);
    {
        GlimmerodeAudioProcessor theirs;
        theirs.getNoteSequence().addNoteAt (30, 0.0, 1.0);
        // `theirs` already follows `mine`, so the next link in the opposite direction would close
        // a loop and has to be refused.
        theirs.linkToInstance (&mine);
        mine.linkToInstance (&theirs);
        // Reading the refusal also clears it, which is why the second call returns false.
        EXPECT_TRUE (mine.takeLinkRefused());
        EXPECT_FALSE (mine.takeLinkRefused());
        // With this direction gone there is no loop left, and the same link that was refused is
        // accepted. `theirs` also has its own note 30 back by then, which is what `mine` receives.
        theirs.unlinkInstance();

        mine.linkToInstance (&theirs);
        EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 30 }));
    }

    // The target was destroyed at the end of the scope while still linked. Its departure alone
    // must clear the pointer, which would otherwise dangle, and bring back the own note 64.
    EXPECT_EQ (mine.getNoteLinkTarget(), nullptr);
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 64 }));
}

TEST_F (InstanceLinks, UnlinkingASynthPutsEveryBindingBackExactly)
{
    GlimmerodeAudioProcessor mine, theirs;
    // One binding of each kind goes in: an effect mix, an effect slot's parameter and a hosted
    // instrument's parameter. Unlinking has to restore target, source and name for all of them.
    mine.setParameterMapping (20, MappableParameter::kTargetEffectMix, "FX 1 Mix", 0);
    mine.setParameterMapping (21, 12, "Slot 3 param", 2);
    mine.setParameterMapping (22, 5, "Own hosted", MappableParameter::kSourceInstrument);
    // Knob 5 keeps its default binding in `mine` and is cleared in `theirs`, so the link has to
    // take over an absent binding as well as a different one.
    theirs.clearParameterMapping (5);
    theirs.setParameterMapping (22, 9, "Their hosted", MappableParameter::kSourceInstrument);

    mine.linkSynthToInstance (&theirs);
    EXPECT_EQ (mine.getSynthLinkTarget(), &theirs);
    EXPECT_FALSE (mine.getMappableParameter (5)->isMapped());
    EXPECT_EQ (mine.getMappableParameter (22)->getTargetParameterIndex(), 9);

    mine.unlinkSynth();
    EXPECT_EQ (mine.getSynthLinkTarget(), nullptr);
    EXPECT_FALSE (mine.hasLinkSaveState());

    // The expected rows add two knobs that the test never binds in `mine`: 5, which must return to
    // its default "Release", and 60, which must still be unbound with an empty name. Source -1 is
    // the instrument; 0 and 2 are the sources given above.
    struct Expected { int index; int target; int source; const char* name; };
    const Expected expected[] = {
        { 5, 5, -1, "Release" },
        { 20, MappableParameter::kTargetEffectMix, 0, "FX 1 Mix" },
        { 21, 12, 2, "Slot 3 param" },
        { 22, 5, -1, "Own hosted" },
        { 60, MappableParameter::kTargetUnbound, -1, "" },
    };
    for (const auto& e : expected)
    {
        const auto* p = mine.getMappableParameter (e.index);
        EXPECT_EQ (p->getTargetParameterIndex(), e.target) << e.index;
        EXPECT_EQ (p->getTargetSource(), e.source) << e.index;
        EXPECT_EQ (p->getTargetName(), e.name) << e.index;
    }
}

TEST_F (InstanceLinks, UnlinkingNotesWhileASynthLinkRemainsKeepsTheSaveState)
{
    GlimmerodeAudioProcessor mine, theirs;
    mine.linkToInstance (&theirs);
    mine.linkSynthToInstance (&theirs);
    // Both links share one save state. Dropping it here would leave the later unlinkSynth with
    // nothing to restore the bindings from.
    mine.unlinkInstance();
    EXPECT_TRUE (mine.hasLinkSaveState());
    mine.unlinkSynth();
    EXPECT_FALSE (mine.hasLinkSaveState());
}

TEST_F (InstanceLinks, AnUnlinkWithoutANoteLinkLeavesTheOwnNotesAlone)
{
    GlimmerodeAudioProcessor mine, theirs;
    mine.getNoteSequence().addNoteAt (60, 0.0, 1.0);
    mine.linkSynthToInstance (&theirs);

    // A save state exists because of the synth link, but the notes were never replaced. The undo
    // count of 0 shows that they were not even rewritten with equal content.
    mine.unlinkInstance();
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 60 }));
    EXPECT_EQ (mine.getNoteSequence().getUndoCount(), 0u);
    EXPECT_EQ (mine.getSynthLinkTarget(), &theirs) << "the synth link stays";
    mine.unlinkSynth();
}

TEST_F (InstanceLinks, ASynthLinkWhoseInstrumentThrowsFormsNoLinkAndGivesBackWhatTheLastLinkSetAside)
{
    // Runs once with the synth link alone and once with a note link beside it, because the save
    // state must go in the first case and stay in the second.
    for (const bool noteLinked : { false, true })
    {
        GlimmerodeAudioProcessor mine, theirs, third;
        mine.setParameterMapping (22, 5, "Own hosted", MappableParameter::kSourceInstrument);
        theirs.setParameterMapping (22, 9, "Their hosted", MappableParameter::kSourceInstrument);
        third.useBuiltInSynth = false;   // the link has to swap a hosted instrument in

        if (noteLinked)
            mine.linkToInstance (&theirs);
        mine.linkSynthToInstance (&theirs);
        // Makes sure the first link really took over binding 9; otherwise finding 5 at the end
        // would prove nothing.
        ASSERT_EQ (mine.getSynthLinkTarget(), &theirs);
        ASSERT_EQ (mine.getMappableParameter (22)->getTargetParameterIndex(), 9);

        // The swap throws once (a plug-in window that fails to close, here).
        bool thrown = false;
        // std::exchange returns the old flag, so the first call throws and later calls pass. Any
        // further release during the recovery can then go through.
        mine.getSynthHost().onBeforePluginRelease = [&thrown]
        {
            if (! std::exchange (thrown, true))
                throw std::runtime_error ("the instrument's window would not close");
        };
        // Nothing here catches the exception, so linkSynthToInstance has to deal with it itself;
        // one that escaped would fail the test.
        mine.linkSynthToInstance (&third);
        // The callback refers to `thrown`, which is destroyed before `mine`, so it must be removed
        // before the scope ends.
        mine.getSynthHost().onBeforePluginRelease = nullptr;
        ASSERT_TRUE (thrown);

        // The failed link falls back to no link at all, not to the earlier one with `theirs`, and
        // so binding 22 returns to the own 5 instead of the 9 held until now.
        EXPECT_EQ (mine.getSynthLinkTarget(), nullptr) << "note linked: " << noteLinked;
        EXPECT_EQ (mine.getMappableParameter (22)->getTargetParameterIndex(), 5) << "note linked: " << noteLinked;
        EXPECT_EQ (mine.getMappableParameter (22)->getTargetName(), "Own hosted") << "note linked: " << noteLinked;
        EXPECT_EQ (mine.hasLinkSaveState(), noteLinked) << "the note link still keeps the own notes aside";
        EXPECT_EQ (mine.getNoteLinkTarget(), noteLinked ? &theirs : nullptr);
    }
}

TEST_F (InstanceLinks, ASynthLinkTakesTheOtherInstancesInstrumentBindingsButNotThoseOfItsEffectSlots)
{
    GlimmerodeAudioProcessor mine, theirs;
    mine.setParameterMapping (30, 4, "Own hosted", MappableParameter::kSourceInstrument);
    // The same knob is bound to an effect slot in one instance and to the instrument in the other.
    // Only the source tells the two apart, so a copy that looked at the target number alone would
    // bind the wrong parameter.
    theirs.setParameterMapping (30, 3, "FX2: Gain", 1);
    theirs.setParameterMapping (31, 7, "Cutoff", MappableParameter::kSourceInstrument);

    mine.linkSynthToInstance (&theirs);

    // The other instance's effect knob is not this instance's instrument knob with the same number.
    EXPECT_FALSE (mine.getMappableParameter (30)->isMapped());
    EXPECT_EQ (mine.getMappableParameter (31)->getTargetParameterIndex(), 7);
    EXPECT_EQ (mine.getMappableParameter (31)->getTargetSource(), MappableParameter::kSourceInstrument);
    EXPECT_EQ (mine.getMappableParameter (31)->getTargetName(), juce::String ("Cutoff"));
    mine.unlinkSynth();
}

TEST_F (InstanceLinks, LinkingASecondTimeToTheSameInstanceKeepsWhatTheFirstLinkSetAside)
{
    GlimmerodeAudioProcessor mine, theirs;
    mine.getNoteSequence().addNoteAt (60, 0.0, 1.0);
    theirs.getNoteSequence().addNoteAt (40, 0.0, 1.0);
    mine.setParameterMapping (22, 5, "Own hosted", MappableParameter::kSourceInstrument);
    theirs.setParameterMapping (22, 9, "Their hosted", MappableParameter::kSourceInstrument);

    mine.linkToInstance (&theirs);
    mine.linkSynthToInstance (&theirs);
    // A repeated link that saved the current content again would store the borrowed note 40 and
    // binding 9 as the own ones, and unlinking could then no longer reach 60 and 5.
    mine.linkToInstance (&theirs);       // the second use of each link on the same instance
    mine.linkSynthToInstance (&theirs);
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 40 }));
    EXPECT_EQ (mine.getMappableParameter (22)->getTargetParameterIndex(), 9);

    mine.unlinkSynth();
    mine.unlinkInstance();
    EXPECT_EQ (pitchesOf (mine.getNoteSequence().getNotes()), (std::vector<int> { 60 })) << "the own notes, not the linked copy";
    EXPECT_EQ (mine.getMappableParameter (22)->getTargetParameterIndex(), 5) << "the own binding, not the linked one";
    EXPECT_EQ (mine.getMappableParameter (22)->getTargetName(), "Own hosted");
    EXPECT_FALSE (mine.hasLinkSaveState());
}

TEST_F (InstanceLinks, LinkedBindingsShowWhatTheirTargetsHoldEachTimeAndDriveNothing)
{
    GlimmerodeAudioProcessor mine, theirs;
    // The two instruments hold different sustain values, so the check on the knob can tell whose
    // value it shows.
    mine.getBuiltInSynth().setSustain (0.6);
    mine.getBuiltInSynth().setGlide (0.5);
    theirs.getBuiltInSynth().setSustain (0.2);
    theirs.setParameterMapping (22, 4, "Sustain", MappableParameter::kSourceInstrument);   // the synthesizer's sustain
    mine.setParameterMapping (22, 12, "Glide", MappableParameter::kSourceInstrument);

    // The second pass links again while already linked, and it must show the same value and move
    // neither synthesizer.
    for (int use = 1; use <= 2; ++use)
    {
        mine.linkSynthToInstance (&theirs);
        const auto* shown = mine.getParameters()[22];
        // Reads 0.6 from this instance's own synthesizer, since the link borrows the binding but
        // not the other's 0.2. The tolerance is one knob step.
        EXPECT_NEAR (shown->getValue(), 0.6f, MappableParameter::kStepSize) << "use " << use << ": the sustain this instance plays";
        EXPECT_EQ (shown->getName (64), "Sustain");
        EXPECT_DOUBLE_EQ (mine.getBuiltInSynth().getSustain(), 0.6) << "use " << use;
        EXPECT_DOUBLE_EQ (theirs.getBuiltInSynth().getSustain(), 0.2) << "use " << use;
    }

    // The knob is bound to glide again and has to show the glide now in force. The knob's scale is
    // quadratic: 2 s times 0.5 squared gives 0.5 s.
    mine.unlinkSynth();
    EXPECT_EQ (mine.getParameters()[22]->getName (64), "Glide");
    EXPECT_NEAR (mine.getParameters()[22]->getValue(), 0.5f, MappableParameter::kStepSize) << "sqrt (0.5 s / 2)";
    EXPECT_DOUBLE_EQ (mine.getBuiltInSynth().getGlide(), 0.5);
}
