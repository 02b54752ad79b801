/*
 * Checks the process-wide registry that processors enter when constructed and leave when
 * destroyed. The tests build real processors and read the registry through its singleton, so
 * counts and name numbers carry over between tests and are compared with values read beforehand.
 * They cover naming, double registration, removal listeners and the note copies handed to other
 * instances. Processor pointers serve as keys, and some are looked up after the object has gone.
 */
#include "ProcessorTestSupport.h"

#include "processor/InstanceLinkRegistry.h"

#include <gtest/gtest.h>

namespace
{
    // Reads the digits after the last space, so "Glimmerode 12" gives 12. A name that ends without
    // a number gives 0.
    int counterOf (const juce::String& name)
    {
        return name.fromLastOccurrenceOf (" ", false, false).getIntValue();
    }
}

TEST (InstanceLinkRegistry, ProcessorsRegisterWithACountingNameAndLeaveOnDestruction)
{
    auto& registry = InstanceLinkRegistry::instance();
    // The singleton may already hold instances, so the count is checked as a difference and not as
    // an absolute number.
    const int before = registry.getNumInstances();

    auto first = std::make_unique<GlimmerodeAudioProcessor>();
    auto second = std::make_unique<GlimmerodeAudioProcessor>();
    // Kept as a lookup key for the checks after the reset; it dangles from then on and must not be
    // dereferenced.
    auto* firstPtr = first.get();

    EXPECT_EQ (registry.getNumInstances(), before + 2);
    const auto firstName = registry.getInstanceName (first.get());
    const auto secondName = registry.getInstanceName (second.get());
    EXPECT_TRUE (firstName.startsWith ("Glimmerode "));
    EXPECT_EQ (counterOf (secondName), counterOf (firstName) + 1);

    first.reset();
    EXPECT_FALSE (registry.isRegistered (firstPtr));
    EXPECT_EQ (registry.getInstanceName (firstPtr), juce::String());

    // The counter never goes back, so a new instance does not reuse the closed one's number.
    GlimmerodeAudioProcessor third;
    EXPECT_EQ (counterOf (registry.getInstanceName (&third)), counterOf (secondName) + 1);
}

TEST (InstanceLinkRegistry, RegisteringTwiceKeepsOneEntryAndRenamingFallsBackToTheProductName)
{
    auto& registry = InstanceLinkRegistry::instance();
    GlimmerodeAudioProcessor processor;
    // Read after the constructor has registered the processor, so a repeated registration must
    // leave this count as it is.
    const int count = registry.getNumInstances();
    const auto name = registry.getInstanceName (&processor);

    registry.registerInstance (&processor, [] { return std::uint64_t { 0 }; }, [] { return std::vector<NoteData>(); });
    EXPECT_EQ (registry.getNumInstances(), count);
    EXPECT_EQ (registry.getInstanceName (&processor), name);

    registry.updateInstance (&processor, "Lead");
    EXPECT_EQ (registry.getInstanceName (&processor), "Lead");
    registry.updateInstance (&processor, " Pad ");
    EXPECT_EQ (registry.getInstanceName (&processor), " Pad ") << "the callers tidy; the registry takes the name as given";
    // An empty name selects the bare product name, without the instance's former number.
    registry.updateInstance (&processor, {});
    EXPECT_EQ (registry.getInstanceName (&processor), "Glimmerode");
}

TEST (InstanceLinkRegistry, OthersHearOfADepartureWhileItIsStillRegisteredAndOutsideTheLock)
{
    auto& registry = InstanceLinkRegistry::instance();
    GlimmerodeAudioProcessor listener;
    auto leaving = std::make_unique<GlimmerodeAudioProcessor>();
    auto* leavingPtr = leaving.get();

    // Both locals are destroyed before `listener`, so the callback must not run for the listener's
    // own departure. The next test checks that rule.
    std::vector<GlimmerodeAudioProcessor*> heard;
    bool wasRegistered = false;
    registry.addRemovalListener (&listener, [&] (GlimmerodeAudioProcessor* removed)
    {
        heard.push_back (removed);
        wasRegistered = registry.isRegistered (removed);   // would deadlock if called under the lock
    });

    leaving.reset();

    // Exactly one call is expected, made before the entry was removed: the callback still found
    // the instance, while the check after the reset no longer does.
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard.front(), leavingPtr);
    EXPECT_TRUE (wasRegistered);
    EXPECT_FALSE (registry.isRegistered (leavingPtr));
}

TEST (InstanceLinkRegistry, AnInstancesOwnListenersGoWithIt)
{
    auto& registry = InstanceLinkRegistry::instance();
    auto owner = std::make_unique<GlimmerodeAudioProcessor>();
    int calls = 0;
    registry.addRemovalListener (owner.get(), [&calls] (GlimmerodeAudioProcessor*) { ++calls; });

    // The owner leaves first, then another instance closes. A count of zero therefore covers both
    // the owner's own departure and later ones.
    owner.reset();
    GlimmerodeAudioProcessor other;
    { GlimmerodeAudioProcessor closing; }

    EXPECT_EQ (calls, 0);
}

TEST (InstanceLinkRegistry, ANoteSetIsCopiedOncePerChangeAndAHeldSetKeepsItsNotes)
{
    auto& registry = InstanceLinkRegistry::instance();
    GlimmerodeAudioProcessor viewer, shown;
    shown.getNoteSequence().addNoteAt (60, 0.0, 1.0);

    // Collects afresh on each call and picks the set by its source, since other open instances may
    // be listed too. After a reported failure it returns an empty set, which the null check below
    // catches.
    const auto setOf = [&]
    {
        for (const auto& set : registry.collectForeignNoteSets (&viewer, {}))
            if (set.source == &shown)
                return set;
        ADD_FAILURE() << "no set for the instance";
        return InstanceLinkRegistry::ForeignNoteSet();
    };

    const auto before = setOf();
    ASSERT_NE (before.notes, nullptr);
    // Compares pointers, not contents: an equal pointer shows that the same copy was handed out
    // again.
    EXPECT_EQ (setOf().notes, before.notes) << "no new copy while the notes stay";
    EXPECT_EQ (before.sourceName, registry.getInstanceName (&shown));

    shown.getNoteSequence().addNoteAt (64, 1.0, 1.0);
    const auto after = setOf();
    EXPECT_NE (after.notes, before.notes);
    EXPECT_EQ (after.notes->size(), 2u);
    EXPECT_EQ (before.notes->size(), 1u) << "a set handed out before the change is left as it was";

    // The per-note copies say the same.
    int copies = 0;
    // This form gives one entry per note instead of one per instance, so the two notes of `shown`
    // count as 2.
    for (const auto& foreign : registry.collectForeignNotes (&viewer, {}))
        copies += foreign.source == &shown ? 1 : 0;
    EXPECT_EQ (copies, 2);
}
