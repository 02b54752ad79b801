// GlimmerodeAudioProcessor: writing the plug-in state that the host stores (binary-wrapped XML),
// with the parameter-mapping and voice-route elements. Saving takes no processor lock: the notes
// and lanes are copies taken under the note store's mutex, shared settings are read from atomics.
// The notes and lanes are written straight as text where their stand-ins stand.
#include "processor/GlimmerodeAudioProcessor.h"

#include "fx/MappableParameter.h"
#include "processor/SavedViewSettings.h"
#include "processor/StateDocumentText.h"
#include "processor/StateLaneElement.h"
#include "processor/StateNoteElement.h"
#include "processor/StateRollElements.h"
#include "processor/StateTriggerElements.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <cmath>

namespace
{
    // describeUnreadableState compares the root tag letter for letter with its own list, so a new
    // name here has to be added there as well.
    const char* const kStateRootTag = "Glimmerode";
    const char* const kStateVersion = "0.9.9.4";
    const char* const kMidiInputSeparator = "|";

    constexpr auto acquire = std::memory_order_acquire;

    // A first guess at the size of the document, so that its block seldom grows while written.
    constexpr size_t kDocumentBytesWithoutNotes = 1 << 15;
    // Together with the base size, 100 notes give a first guess of 32768 + 51200 = 83968 bytes.
    constexpr size_t kBytesPerNote = 512;

    // The voice routes in the order of the "VoiceRoutes" element, with the settings behind each.
    struct VoiceRouteFields
    {
        // The name is written as the "n" attribute and is the only key by which restoreVoiceRoutes
        // finds a route again. Renaming one would leave that route of existing projects
        // unrestored.
        const char* name;
        // These are pointers to members, not to values: they need an engine to apply to, as in
        // voiceEngine.*route.on. One table can thus serve both the writing and the restoring.
        std::atomic<bool> VoiceEngine::*on;
        std::atomic<int> VoiceEngine::*target;
        std::atomic<float> VoiceEngine::*smoothing;
    };

    // The restore searches by name, so rows can be moved or added without harm to saved projects.
    // The member names do not follow one pattern (the switch of "loud" is pressureEnabled, the
    // target of "noise" is noiseCC), so check each row when editing.
    const VoiceRouteFields kVoiceRoutes[] = {
        { "loud",   &VoiceEngine::pressureEnabled,     &VoiceEngine::loudTarget,   &VoiceEngine::loudSmooth },
        { "mouth",  &VoiceEngine::slideFromBrightness, &VoiceEngine::mouthTarget,  &VoiceEngine::mouthSmooth },
        { "jaw",    &VoiceEngine::jawRouteOn,          &VoiceEngine::jawTarget,    &VoiceEngine::jawSmooth },
        { "tongue", &VoiceEngine::tongueRouteOn,       &VoiceEngine::tongueTarget, &VoiceEngine::tongueSmooth },
        { "noise",  &VoiceEngine::noiseRouteOn,        &VoiceEngine::noiseCC,      &VoiceEngine::noiseSmooth },
        { "pitch",  &VoiceEngine::pitchRouteOn,        &VoiceEngine::pitchTarget,  &VoiceEngine::pitchSmooth },
        { "growl",  &VoiceEngine::growlRouteOn,        &VoiceEngine::growlTarget,  &VoiceEngine::growlSmooth },
        { "reso",   &VoiceEngine::resoRouteOn,         &VoiceEngine::resoTarget,   &VoiceEngine::resoSmooth },
        { "bend",   &VoiceEngine::bendRouteOn,         &VoiceEngine::bendTarget,   &VoiceEngine::bendSmooth },
        { "clip",   &VoiceEngine::clipRouteOn,         &VoiceEngine::clipTarget,   &VoiceEngine::clipSmooth },
        { "punch",  &VoiceEngine::punchRouteOn,        &VoiceEngine::punchTarget,  &VoiceEngine::punchSmooth },
    };

    // Flags are stored as the numbers 1 and 0, which restoreVoiceRoutes reads back as an integer
    // compared with 0.
    void setFlag (juce::XmlElement& e, const char* key, bool value) { e.setAttribute (key, value ? 1 : 0); }
    void setFloat (juce::XmlElement& e, const char* key, float value) { e.setAttribute (key, (double) value); }
}

//==================================================================================================
void GlimmerodeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The tree is built first, with "Notes" and "CCLanes" as empty elements; their content is
    // written only by the last call. applySketchSections also parses this output to merge a sketch
    // with the running project, so a setting left out here is missing from that merge too.
    juce::XmlElement root (kStateRootTag);
    root.setAttribute ("version", kStateVersion);
    // An unnamed instance writes no attribute at all, rather than an empty one.
    if (instanceName.isNotEmpty())
        root.setAttribute ("instanceName", instanceName);
    root.setAttribute ("voiceBus", voiceBus.getSelectedIndex());

    // The root takes ownership of a child and deletes it, so each unique_ptr must release its
    // element; with get() it would be freed twice.
    root.addChildElement (synthHost.createStateXml().release());
    root.addChildElement (createParamMappingsXml().release());
    root.addChildElement (fxChain.createStateXml().release());
    root.addChildElement (midiGenerator.createStateXml().release());
    root.addChildElement (createVoiceRoutesXml().release());

    // Shared, not copied: the writer only reads the notes.
    const auto notes = noteSequence.shareNotes();
    // Each section pairs an element of the tree with the function that writes its content. The
    // lambdas hold references, so the notes, the lanes and the root must all live until
    // writeBinary has run.
    std::vector<StateDocumentText::WrittenSection> textSections {
        { root.createNewChildElement ("Notes"), [&notes] (StateTextWriter& w) { StateNoteElement::writeAll (w, notes); } }
    };

    // The editor copies the view fields in on the message thread while a host may save from
    // another one: they are read under the exchange's lock, and only the text is written after it.
    auto viewLock = viewStateExchange.lock();

    // Both numbers come from one read of the packed value, so a change during the save cannot pair
    // an old numerator with a new denominator.
    const auto signature = getTimeSignature();
    root.setAttribute ("editorW", savedView->editorW);
    root.setAttribute ("editorH", savedView->editorH);
    root.setAttribute ("timeSigNum", signature.numerator);
    root.setAttribute ("timeSigDen", signature.denominator);
    // Following the host is a live choice of the session, never a property of the project.
    setFlag (root, "timeSigFollowHost", false);
    root.setAttribute ("loopStartBar", loopStartBar.load (acquire));
    root.setAttribute ("loopEndBeat", loopEndBeat.load (acquire));
    setFlag (root, "loopEndManual", loopEndManual);
    setFlag (root, "loopMarkerGhosted", loopMarkerGhosted);
    root.setAttribute ("loopWrapStart", loopWrapStart.load (acquire));
    setFlag (root, "grooveOn", grooveOn.load (acquire));
    setFloat (root, "grooveSwing", grooveSwing.load (acquire));
    setFloat (root, "grooveAmount", grooveAmount.load (acquire));
    setFloat (root, "grooveTighten", grooveTighten.load (acquire));
    setFloat (root, "grooveAccent", grooveAccent.load (acquire));
    root.setAttribute ("grooveDiv", grooveDiv.load (acquire));
    root.setAttribute ("loopCount", loopCount.load (acquire));
    setFlag (root, "outputEnabled", outputEnabled.load (acquire));
    setFlag (root, "midiOutputEnabled", midiOutputEnabled.load (acquire));
    setFlag (root, "internalAudioEnabled", internalAudioEnabled.load (acquire));
    root.setAttribute ("mpePitchBendRange", mpePitchBendRange.load (acquire));
    root.setAttribute ("mpeManagerBendRange", mpeManagerBendRange.load (acquire));
    setFlag (root, "mpeWheelEnabled", mpeWheelEnabled.load (acquire));
    root.setAttribute ("midiOutputMode", midiOutputMode.load (acquire));
    root.setAttribute ("monoBendRange", monoBendRange.load (acquire));
    root.setAttribute ("playbackMode", playbackMode.load (acquire));
    root.setAttribute ("triggerNote", triggerNote.load (acquire));
    setFlag (root, "triggerEnabled", triggerEnabled.load (acquire));
    setFlag (root, "triggerLoopWhileHeld", triggerLoopWhileHeld.load (acquire));
    root.setAttribute ("triggerPolyMode", triggerPolyMode.load (acquire));
    // The count is written even when it is 0. Its key starts with the prefix by which
    // applySketchSections drops a sketch's routes, but that step spares keys the current state
    // has, and this one is always there.
    root.setAttribute ("triggerModRouteCount", (int) triggerModRoutes.size());

    // Routes are written into the root itself under their index, counted from 0, while the cues
    // get an element of their own.
    for (size_t i = 0; i < triggerModRoutes.size(); ++i)
        StateTriggerElements::writeRoute (root, (int) i, triggerModRoutes[i]);

    // Without cues there is no element. When a sketch is opened without its notes,
    // applySketchSections copies this element over from the current state, and an empty list
    // simply leaves it nothing to copy.
    if (! triggerCues.empty())
        root.addChildElement (StateTriggerElements::writeCues (triggerCues).release());

    // The theme comes from an object shared across the process, so the document gets what is in
    // use at the moment of saving. The same goes for the width source taken from UserSettings
    // below.
    root.addChildElement (ThemeManager::instance().toXml().release());

    setFlag (root, "gridTuningOn", savedView->gridTuningOn);
    root.setAttribute ("gridTuningEdo", savedView->gridTuningEdo);
    root.setAttribute ("gridTuningRoot", savedView->gridTuningRoot);
    setFlag (root, "scaleHighlight", savedView->scaleHighlight);
    root.setAttribute ("scaleRoot", savedView->scaleRoot);
    root.setAttribute ("scaleMode", savedView->scaleMode);
    setFlag (root, "scaleLock", savedView->scaleLock);
    setFlag (root, "scalePredictor", savedView->scalePredictor);
    setFloat (root, "viewScrollX", savedView->viewScrollX);
    setFloat (root, "viewScrollY", savedView->viewScrollY);
    setFloat (root, "viewZoomX", savedView->viewZoomX);
    setFloat (root, "viewZoomY", savedView->viewZoomY);
    root.setAttribute ("joinLen", savedView->joinLen);
    setFlag (root, "joinRand", savedView->joinRand);
    root.setAttribute ("joinRMin", savedView->joinRMin);
    root.setAttribute ("joinRMax", savedView->joinRMax);
    setFloat (root, "noteWidthFactor", savedView->noteWidthFactor);
    root.setAttribute ("assignWidthSrc", UserSettings::instance().getAssignWidthSource());
    setFloat (root, "pitchPointSize", savedView->pitchPointSize);
    // The attribute is a signed number: a 32-bit colour with its top bit set, such as 0xff000000,
    // is written as -16777216. Casting it back to unsigned gives the same bits.
    root.setAttribute ("playheadColor", (int) savedView->playheadColor);
    setFloat (root, "playheadOpacity", savedView->playheadOpacity);
    setFloat (root, "playheadThickness", savedView->playheadThickness);
    setFlag (root, "spaceBarDAW", savedView->spaceBarDAW);
    setFlag (root, "useBuiltInSynth", useBuiltInSynth.load (acquire));
    setFlag (root, "useSamplerMode", useSamplerMode.load (acquire));

    // The synthesizer's attributes, its "BisModRoutes" child and its macros, in that order.
    builtInSynth.writeState (root);
    // The synthesizer and the sampler write into the same root as the settings here. setAttribute
    // replaces a value already present, so a key used in two places would keep only the last one
    // written.
    builtInSampler.writeState (root);

    root.setAttribute ("uiTool", savedView->uiTool);
    setFlag (root, "uiTriplet", savedView->uiTriplet);
    root.setAttribute ("uiGridFixed", savedView->uiGridFixed);
    setFlag (root, "uiGridVis", savedView->uiGridVis);
    setFloat (root, "uiGridOp", savedView->uiGridOp);
    setFlag (root, "uiClean", savedView->uiClean);
    setFloat (root, "metroVol", metroVol.load (acquire));
    root.setAttribute ("metroSound", metroSound.load (acquire));
    // The whole list fits in one attribute: the ids A and B become "A|B", and an empty list
    // becomes an empty text. The output below is stored by its device name instead.
    root.setAttribute ("midiInDev", midiInputIds.joinIntoString (kMidiInputSeparator));
    root.setAttribute ("midiOutDev", midiBridgeOut.getDeviceName());
    root.setAttribute ("midiOutRate", midiBridgeOut.rate.load (acquire));
    setFlag (root, "midiInIgnoreHost", midiInIgnoreHost.load (acquire));
    setFlag (root, "uiLinkPanel", savedView->uiLinkPanel);
    setFlag (root, "uiReveal", savedView->uiReveal);
    root.setAttribute ("uiFollow", savedView->uiFollow);
    root.setAttribute ("uiMarker", savedView->uiMarker);
    root.setAttribute ("uiExprH", savedView->uiExprH);
    root.setAttribute ("uiEDO", savedView->uiEDO);
    root.setAttribute ("uiTab", savedView->uiTab);
    root.setAttribute ("uiRampD", savedView->uiRampD);
    root.setAttribute ("uiRampT", savedView->uiRampT);
    setFlag (root, "uiRampExt", savedView->uiRampExt);
    setFlag (root, "uiRampEnd", savedView->uiRampEnd);
    root.setAttribute ("uiStrumAmt", savedView->uiStrumAmt);
    root.setAttribute ("uiStrumDir", savedView->uiStrumDir);
    setFlag (root, "uiStrumKeep", savedView->uiStrumKeep);
    root.setAttribute ("uiNoteLen", savedView->uiNoteLen);
    root.setAttribute ("uiKbOctave", savedView->uiKbOctave);

    // These lists are written even when empty: a restore keeps the lists of the instance where
    // the document has none (older documents), so only an element that is always there brings
    // back exactly what the project held.
    root.addChildElement (StateRollElements::writeDesigns (savedView->savedDesigns).release());
    setFlag (root, "autoColor", savedView->autoColor);
    setFlag (root, "exprPitchGlobal", savedView->exprPitchGlobal);

    root.addChildElement (StateRollElements::writeGradients (savedView->savedExprGradients).release());

    // The lanes come from the note store, which has its own mutex, while the view lock is still
    // held. Code that needs both must take them in this order, or two threads can block each other
    // for good.
    const auto lanes = noteSequence.getCCLanes();
    // The element takes its place in the tree now, between the gradients and the key settings,
    // although its content is written later. Further children do not move it, so the pointer stays
    // good.
    textSections.push_back ({ root.createNewChildElement ("CCLanes"),
                              [&lanes] (StateTextWriter& w) { StateLaneElement::write (w, lanes); } });

    if (! savedView->customNoteSettings.empty())
        root.addChildElement (StateRollElements::writeKeySettings (savedView->customNoteSettings).release());

    setFlag (root, "tuneSnapOn", savedView->tuneSnapOn);
    root.setAttribute ("tuneSnapIdx", savedView->tuneSnapIdx);
    root.setAttribute ("tuneSnapHz", savedView->tuneSnapHz);

    // From here on savedView must not be read. The section writers use only the local notes and
    // lanes, so the long work of turning them into text does not hold up the editor.
    viewLock.unlock();

    // The size is only a starting guess; it affects how often the block grows, not what is
    // written.
    StateDocumentText::writeBinary (root, textSections, kDocumentBytesWithoutNotes + notes.size() * kBytesPerNote, destData);
}

//==================================================================================================
std::unique_ptr<juce::XmlElement> GlimmerodeAudioProcessor::createParamMappingsXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("ParamMappings");
    for (int i = 0; i < kNumMappableParameters; ++i)
    {
        const auto* param = getMappableParameter (i);
        // A skipped parameter leaves a gap but shifts nothing, because every slot carries its own
        // index.
        if (param == nullptr)
            continue;
        // Slot-mix bindings are saved too: a musician's mix automation must survive the project.
        const auto binding = param->getBinding();
        // A negative target normally means unbound, and such a parameter gets no slot. The effect
        // mix is marked by a negative value as well, so it has to be excepted by name.
        if (binding.targetParameterIndex < 0 && binding.targetParameterIndex != MappableParameter::kTargetEffectMix)
            continue;

        auto* slot = element->createNewChildElement ("Slot");
        slot->setAttribute ("index", i);
        // Target and source come from the one copy taken above, so they belong together even if
        // the binding changes during the save.
        slot->setAttribute ("hostedParam", binding.targetParameterIndex);
        slot->setAttribute ("fxSlot", binding.targetSource);
        slot->setAttribute ("name", param->getTargetName());
        // getValue is called through the base class, and by JUCE's convention it gives the
        // normalised position from 0 to 1, not a figure in the parameter's own unit.
        slot->setAttribute ("value", (double) static_cast<const juce::AudioProcessorParameter*> (param)->getValue());
    }
    return element;
}

std::unique_ptr<juce::XmlElement> GlimmerodeAudioProcessor::createVoiceRoutesXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("VoiceRoutes");
    for (const auto& route : kVoiceRoutes)
    {
        auto* r = element->createNewChildElement ("R");
        r->setAttribute ("n", route.name);
        // Passing the atomic as a bool loads it. The three fields are loaded one by one, so a
        // change made during the save can fall between them.
        setFlag (*r, "on", voiceEngine.*route.on);
        // The parentheses are needed because the dot of a call binds tighter than .*; without them
        // load would be looked up on the member pointer.
        r->setAttribute ("t", (voiceEngine.*route.target).load());
        setFloat (*r, "s", voiceEngine.*route.smoothing);
    }
    // Both texts are written even when empty. The restore tests for the attribute, not its
    // content, so an empty layout replaces the one in the instance.
    element->setAttribute ("slots", routeSlots);
    element->setAttribute ("spacing", routeSpacing);
    return element;
}

void GlimmerodeAudioProcessor::restoreVoiceRoutes (const juce::XmlElement& element)
{
    // The loop walks the table, not the document: elements with an unknown name are ignored, and a
    // route the document lacks keeps its present settings.
    for (const auto& route : kVoiceRoutes)
    {
        const juce::XmlElement* found = nullptr;
        for (const auto* r : element.getChildWithTagNameIterator ("R"))
        {
            // The comparison is exact, including case. If two elements bear the same name, the
            // first one counts.
            if (r->getStringAttribute ("n") == route.name)
            {
                found = r;
                break;
            }
        }

        if (found == nullptr)
            continue;

        // Each attribute is tested by itself, so an element with only "t" changes the target and
        // leaves the switch and the smoothing alone.
        if (found->hasAttribute ("on"))
            voiceEngine.*route.on = found->getIntAttribute ("on") != 0;
        if (found->hasAttribute ("t"))
            voiceEngine.*route.target = found->getIntAttribute ("t");
        if (found->hasAttribute ("s"))
        {
            const auto smoothing = found->getDoubleAttribute ("s");
            // A NaN or infinity would spread into whatever is computed from it, so such a number
            // is dropped and the present smoothing stays.
            if (std::isfinite (smoothing))
                voiceEngine.*route.smoothing = (float) smoothing;
        }
    }

    // Where the document lacks one of these texts, the instance keeps its own.
    if (element.hasAttribute ("slots"))
        routeSlots = element.getStringAttribute ("slots");
    if (element.hasAttribute ("spacing"))
        routeSpacing = element.getStringAttribute ("spacing");

    // This is set last, once both texts are in place, and also when the element carried neither of
    // them.
    routeLayoutRestored = true;
}
