// The document getStateInformation writes: its byte form, the root attributes in order, the child
// elements, and how values are encoded.
#include "StateTestSupport.h"

#include "processor/InstanceLinkRegistry.h"

#include <cstring>

using namespace StateTestSupport;

namespace
{
    constexpr std::uint32_t kBinaryXmlMagic = 0x21324356;   // "VC2!" in file order

    // An XmlElement keeps its attributes in the order they were added, so comparing the joined
    // names checks order as well as presence.
    juce::StringArray attributeNames (const juce::XmlElement& xml)
    {
        juce::StringArray names;
        for (int i = 0; i < xml.getNumAttributes(); ++i)
            names.add (xml.getAttributeName (i));
        return names;
    }

    // The order of the names is part of the expectation, across the blocks as well as within them.
    // A new attribute that a fresh instance writes has to be entered here at the place where it is
    // written. Attributes that depend on content, such as instanceName, bisSmpFile or the numbered
    // trigger routes, do not belong in this list.
    juce::StringArray expectedFreshAttributes()
    {
        juce::StringArray keys { "version", "voiceBus", "editorW", "editorH", "timeSigNum", "timeSigDen", "timeSigFollowHost",
                                 "loopStartBar", "loopEndBeat", "loopEndManual", "loopMarkerGhosted", "loopWrapStart",
                                 "grooveOn", "grooveSwing", "grooveAmount", "grooveTighten", "grooveAccent", "grooveDiv",
                                 "loopCount", "outputEnabled", "midiOutputEnabled", "internalAudioEnabled",
                                 "mpePitchBendRange", "mpeManagerBendRange", "mpeWheelEnabled", "midiOutputMode",
                                 "monoBendRange", "playbackMode", "triggerNote", "triggerEnabled", "triggerLoopWhileHeld",
                                 "triggerPolyMode", "triggerModRouteCount", "gridTuningOn", "gridTuningEdo", "gridTuningRoot",
                                 "scaleHighlight", "scaleRoot", "scaleMode", "scaleLock", "scalePredictor", "viewScrollX",
                                 "viewScrollY", "viewZoomX", "viewZoomY", "joinLen", "joinRand", "joinRMin", "joinRMax",
                                 "noteWidthFactor", "assignWidthSrc", "pitchPointSize", "playheadColor", "playheadOpacity",
                                 "playheadThickness", "spaceBarDAW", "useBuiltInSynth", "useSamplerMode" };
        keys.addArray ({ "bisWave", "bisOct", "bisSemi", "bisUnison", "bisDetune", "bisLevel", "bisAtk", "bisHold", "bisDec",
                         "bisSus", "bisRel", "bisFiltOn", "bisFiltType", "bisFiltCut", "bisFiltRes", "bisFiltDrv", "bisPhase",
                         "bisPhaseRand", "bisTune", "bisWidth", "bisBlend", "bisPressCut", "bisSlideCut", "bisFiltMix",
                         "bisGlide", "bisPan", "bisFEnvAmt", "bisFEnvAtk", "bisFEnvDec", "bisFEnvSus", "bisFEnvRel",
                         "bisVelAmt", "bisVelCut", "bisPressCrv", "bisSlideCrv", "bisVelCrv", "bisRelCrv",
                         "bisMacro0", "bisMacro1", "bisMacro2", "bisMacro3" });
        keys.addArray ({ "bisSmpRoot", "bisSmpLoopMode", "bisSmpLoopStart", "bisSmpLoopEnd", "bisSmpStart", "bisSmpEnd",
                         "bisSmpOct", "bisSmpSemi", "bisSmpLevel", "bisSmpInterp", "bisSmpAtk", "bisSmpHold", "bisSmpDec",
                         "bisSmpSus", "bisSmpRel", "bisSmpFiltOn", "bisSmpFiltType", "bisSmpFiltCut", "bisSmpFiltRes",
                         "bisSmpFiltDrv", "bisSmpFiltMix" });
        keys.addArray ({ "uiTool", "uiTriplet", "uiGridFixed", "uiGridVis", "uiGridOp", "uiClean", "metroVol", "metroSound",
                         "midiInDev", "midiOutDev", "midiOutRate", "midiInIgnoreHost", "uiLinkPanel", "uiReveal", "uiFollow",
                         "uiMarker", "uiExprH", "uiEDO", "uiTab", "uiRampD", "uiRampT", "uiRampExt", "uiRampEnd",
                         "uiStrumAmt", "uiStrumDir", "uiStrumKeep", "uiNoteLen", "uiKbOctave", "autoColor",
                         "exprPitchGlobal", "tuneSnapOn", "tuneSnapIdx", "tuneSnapHz" });
        return keys;
    }
}

TEST_F (StateTest, TheBytesAreJuceBinaryXmlWithTheLengthOfTheTextAndAClosingZero)
{
    GlimmerodeAudioProcessor processor;
    const auto bytes = stateBytes (processor);
    // Nine bytes are the frame alone: four of magic, four of length and the closing zero. The
    // check also makes the header reads below stay inside the block.
    ASSERT_GT (bytes.getSize(), 9u);

    std::uint32_t magic = 0, length = 0;
    std::memcpy (&magic, bytes.getData(), 4);
    std::memcpy (&length, static_cast<const char*> (bytes.getData()) + 4, 4);
    // Both header fields are stored little-endian, so they are swapped on a big-endian machine
    // before they are compared.
    EXPECT_EQ (juce::ByteOrder::swapIfBigEndian (magic), kBinaryXmlMagic);
    // The length counts the text only. A text of 1000 bytes gives a block of 1009 bytes and a
    // length field of 1000.
    EXPECT_EQ ((size_t) juce::ByteOrder::swapIfBigEndian (length), bytes.getSize() - 9);
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0);

    // The limit passed here counts characters, while length counts bytes. UTF-8 text never has
    // more characters than bytes, and the closing zero ends the string if it has fewer.
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (bytes.getData()) + 8), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // The document is written on a single line, with no break even after the XML declaration.
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST_F (StateTest, AFreshInstanceWritesExactlyTheSpecifiedAttributesInOrder)
{
    GlimmerodeAudioProcessor processor;
    const auto doc = documentOf (processor);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName(), "Glimmerode");
    // Joined into one string, the lists fail on a missing, extra or misplaced name alike, and the
    // failure message shows both orders in full.
    EXPECT_EQ (attributeNames (*doc).joinIntoString (" "), expectedFreshAttributes().joinIntoString (" "));
    EXPECT_EQ (doc->getStringAttribute ("version"), "0.9.9.4");
}

TEST_F (StateTest, AFreshInstanceWritesExactlyTheSpecifiedElements)
{
    GlimmerodeAudioProcessor processor;
    const auto doc = documentOf (processor);
    ASSERT_NE (doc, nullptr);

    // A fresh instance has no curve elements for trigger routes, no TriggerCues and no
    // CustomNoteSettings; these appear only once there is content, as the full sketch further down
    // shows.
    EXPECT_EQ (childTags (*doc).joinIntoString (" "),
               "HostedPlugin ParamMappings FxChain MidiGenerator VoiceRoutes Notes Theme BisModRoutes SavedDesigns "
               "SavedExprGrads CCLanes");
    // The lists stand in every document, empty when there is nothing in them: a restore keeps the
    // instance's own lists where a document has no element.
    for (const char* list : { "Notes", "SavedDesigns", "SavedExprGrads", "CCLanes" })
        EXPECT_EQ (doc->getChildByName (list)->getNumChildElements(), 0) << list;
    // This count is taken from the synth instead of being fixed at zero, so the test holds
    // whatever routes a new instance starts with.
    EXPECT_EQ (doc->getChildByName ("BisModRoutes")->getNumChildElements(), (int) processor.getBuiltInSynth().getModRoutes().size());

    const auto* mappings = doc->getChildByName ("ParamMappings");
    // All 15 slots are written even when nothing is mapped. The assertion also protects the loop,
    // since getChildElement returns null past the last child.
    ASSERT_EQ (mappings->getNumChildElements(), 15);
    for (int i = 0; i < 15; ++i)
    {
        const auto* slot = mappings->getChildElement (i);
        EXPECT_EQ (slot->getTagName(), "Slot");
        // Position and index agree, so slot 0 comes first and slot 14 last.
        EXPECT_EQ (slot->getIntAttribute ("index"), i);
        EXPECT_EQ (attributeNames (*slot).joinIntoString (" "), "index hostedParam fxSlot name value");
    }

    const auto* voiceRoutes = doc->getChildByName ("VoiceRoutes");
    juce::StringArray names;
    for (const auto* r : voiceRoutes->getChildIterator())
        names.add (r->getStringAttribute ("n"));
    // The eleven routes are identified by name, and their order is fixed too.
    EXPECT_EQ (names.joinIntoString (" "), "loud mouth jaw tongue noise pitch growl reso bend clip punch");
    EXPECT_TRUE (voiceRoutes->hasAttribute ("slots"));
    EXPECT_TRUE (voiceRoutes->hasAttribute ("spacing"));
}

TEST_F (StateTest, ValuesAreEncodedAsTheDocumentPrescribes)
{
    GlimmerodeAudioProcessor processor;
    // Turned on deliberately: the document must still say 0, as the table below expects.
    processor.timeSigFollowHost = true;
    processor.rememberMidiInputIds ({ "port-a", "port-b" });
    // The float nearest to 0.1 becomes about 0.10000000149 as a double, so its text is not the
    // plain 0.1.
    processor.grooveSwing.store (0.1f);

    const auto doc = documentOf (processor);
    // A scratch element lets the framework format the widened value, so the expected text follows
    // its number formatting and need not be spelled out here.
    juce::XmlElement widened ("widened");
    widened.setAttribute ("v", (double) 0.1f);

    struct Case { const char* key; juce::String text; };
    // The colour shows the signed form: 0xFFFBBF24 lies 278748 below 2 to the power 32, so as a
    // 32-bit integer it reads -278748.
    const Case cases[] = {
        { "playheadColor", "-278748" },          // 0xFFFBBF24 as a signed decimal
        { "timeSigFollowHost", "0" },             // never stored as on
        { "midiInDev", "port-a|port-b" },
        { "outputEnabled", "1" },
        { "triggerNote", "-1" },
        { "grooveSwing", widened.getStringAttribute ("v") },   // float precision, widened to double
    };
    for (const auto& c : cases)
        EXPECT_EQ (doc->getStringAttribute (c.key), c.text) << c.key;

    // An instance that was never named and has no sample file leaves these keys out entirely
    // instead of writing them empty.
    EXPECT_FALSE (doc->hasAttribute ("instanceName"));
    EXPECT_FALSE (doc->hasAttribute ("bisSmpFile"));
}

TEST_F (StateTest, ARestoredInstanceNameIsSavedBackAsTheOtherInstancesShowIt)
{
    const struct { const char* stored; const char* kept; } cases[] = {
        { "Lead", "Lead" },
        { "  Lead \n", "Lead" },        // padding is dropped as a rename drops it
        { "", "Glimmerode" },            // an empty name is taken, and shows as the product's name
    };
    for (const auto& c : cases)
    {
        // A new processor for each case keeps the name restored by one case from being mistaken
        // for the result of the next.
        GlimmerodeAudioProcessor processor;
        // The stored document holds nothing but the name, so the restore has to cope with every
        // other attribute and element being absent.
        juce::XmlElement stored ("Glimmerode");
        stored.setAttribute ("instanceName", c.stored);
        restore (processor, binaryOf (stored));

        // The registry is asked by the address of the processor, which must therefore still be
        // alive at this point.
        EXPECT_EQ (InstanceLinkRegistry::instance().getInstanceName (&processor), c.kept) << c.stored;
        const auto doc = documentOf (processor);
        ASSERT_NE (doc, nullptr);
        // The fallback text separates a missing attribute from an empty one; either would fail
        // here, but the message tells which it was.
        EXPECT_EQ (doc->getStringAttribute ("instanceName", "(none)"), c.kept) << c.stored;
    }
}

TEST_F (StateTest, RoutesAreNumberedAttributesWithACurveElementOnlyForTwoOrMorePoints)
{
    GlimmerodeAudioProcessor processor;
    // The last argument is the number of curve points. Three, one and none cover both sides of the
    // limit of two, so only the first route gets a curve element.
    processor.getTriggerModRoutes() = { route (1, 1, 3), route (5, TriggerModRoute::targetController, 1),
                                        route (6, TriggerModRoute::targetVelocity, 0) };
    const auto doc = documentOf (processor);

    EXPECT_EQ (doc->getIntAttribute ("triggerModRouteCount"), 3);
    // Each route writes the full set of these keys, whatever its target. The controller keys are
    // present on the velocity route too.
    for (const char* suffix : { "Src", "CC", "En", "Tgt", "TgtCC", "Ovr", "Anchor", "OutMin", "OutMax", "Bind", "BndCue" })
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (doc->hasAttribute ("triggerModRoute" + juce::String (i) + suffix)) << i << suffix;
    // The label is the exception: a route without one leaves the key out.
    EXPECT_FALSE (doc->hasAttribute ("triggerModRoute0Label"));

    EXPECT_NE (doc->getChildByName ("triggerModRoute0Curve"), nullptr);
    EXPECT_EQ (doc->getChildByName ("triggerModRoute0Curve")->getNumChildElements(), 3);
    EXPECT_EQ (doc->getChildByName ("triggerModRoute1Curve"), nullptr);
    EXPECT_EQ (doc->getChildByName ("triggerModRoute2Curve"), nullptr);

    // The record's own numbering: a controller target is 4 and velocity 5, in the document too.
    EXPECT_EQ (doc->getIntAttribute ("triggerModRoute1Tgt"), (int) TriggerModRoute::targetController);
    EXPECT_EQ (doc->getIntAttribute ("triggerModRoute2Tgt"), (int) TriggerModRoute::targetVelocity);
}

TEST_F (StateTest, RouteTargetsKeepTheirMeaningThroughARestore)
{
    GlimmerodeAudioProcessor source, target;
    // Two points on each route mean that their curve elements travel along with the numbered
    // attributes.
    source.getTriggerModRoutes() = { route (5, TriggerModRoute::targetController, 2), route (6, TriggerModRoute::targetVelocity, 2) };
    restore (target, stateBytes (source));

    // Both routes must arrive, and in the same order, before their targets are compared by index.
    ASSERT_EQ (target.getTriggerModRoutes().size(), 2u);
    EXPECT_EQ (target.getTriggerModRoutes()[0].target, (int) TriggerModRoute::targetController);
    EXPECT_EQ (target.getTriggerModRoutes()[1].target, (int) TriggerModRoute::targetVelocity);
}

TEST_F (StateTest, AFullSketchWritesItsElementsInTheSpecifiedOrder)
{
    GlimmerodeAudioProcessor processor;
    // The second argument is the number of notes, which the count of Notes children below
    // confirms.
    fillWithSketch (processor, 4);
    const auto doc = documentOf (processor);

    // Compared with a fresh instance, the route curves and TriggerCues stand between Notes and
    // Theme, and CustomNoteSettings closes the document. An element that moves breaks this test
    // even if a restore would still find it by name.
    EXPECT_EQ (childTags (*doc).joinIntoString (" "),
               "HostedPlugin ParamMappings FxChain MidiGenerator VoiceRoutes Notes triggerModRoute0Curve "
               "triggerModRoute1Curve TriggerCues Theme BisModRoutes SavedDesigns SavedExprGrads CCLanes CustomNoteSettings");
    EXPECT_EQ (doc->getChildByName ("Notes")->getNumChildElements(), 4);
    EXPECT_EQ (doc->getChildByName ("CCLanes")->getNumChildElements(), 3);
    EXPECT_EQ (doc->getChildByName ("TriggerCues")->getNumChildElements(), 3);

    const auto* cns = doc->getChildByName ("CustomNoteSettings");
    // The entries come in ascending note number, 60 before 62.
    EXPECT_EQ (cns->getChildElement (0)->getIntAttribute ("nn"), 60);
    EXPECT_EQ (cns->getChildElement (1)->getIntAttribute ("nn"), 62);
    // The second entry has no colour of its own, so the key is absent instead of holding a
    // default.
    EXPECT_FALSE (cns->getChildElement (1)->hasAttribute ("col"));
}

TEST_F (StateTest, AStateReadBackWritesTheSameDocument)
{
    GlimmerodeAudioProcessor source, target;
    fillWithSketch (source, 50);
    // Whatever reads back differently reads back so once: the second generation is the reference.
    restore (target, stateBytes (source));
    const auto first = documentOf (target);

    GlimmerodeAudioProcessor third;
    // The third instance is filled from the bytes of the second, not from the source, so any
    // normalising done by the first restore has already happened on both sides of the comparison.
    restore (third, stateBytes (target));
    const auto second = documentOf (third);
    // Whole texts are compared, so attribute order and number formatting have to be stable as well
    // as the values.
    EXPECT_EQ (textOf (*second), textOf (*first));

    // Notes, lanes and cues are held to a stricter rule than the rest: their text must match the
    // source after the very first restore.
    const auto original = documentOf (source);
    EXPECT_EQ (textOf (*original->getChildByName ("Notes")), textOf (*first->getChildByName ("Notes")));
    EXPECT_EQ (textOf (*original->getChildByName ("CCLanes")), textOf (*first->getChildByName ("CCLanes")));
    EXPECT_EQ (textOf (*original->getChildByName ("TriggerCues")), textOf (*first->getChildByName ("TriggerCues")));
    // Root attributes are looked up by name, so their order plays no part here. One that is
    // missing after the restore reads as an empty string and fails unless the original was empty
    // too.
    for (int i = 0; i < original->getNumAttributes(); ++i)
        EXPECT_EQ (first->getStringAttribute (original->getAttributeName (i)), original->getAttributeValue (i))
            << original->getAttributeName (i);
}
