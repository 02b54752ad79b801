// GlimmerodeAudioProcessor: restoring the plug-in state document. Sections are read in a fixed
// order; every missing key takes its default and every number read is brought into the range its
// setting can hold, so that an old, partial or damaged document still gives a working instance.
// No processor lock is taken: the audio thread keeps running and sees each section as it is
// published (the notes once, the lanes once, the trigger snapshots once). The notes and lanes are
// read straight from the document's text where they are in the form the state writer writes.
#include "processor/GlimmerodeAudioProcessor.h"
#include "platform/BoundedDocuments.h"

#include "fx/MappableParameter.h"
#include "model/PianoRollTool.h"
#include "tuning/ScaleDefinition.h"
#include "tuning/TuningFiles.h"
#include "tuning/TuningPresets.h"
#include "processor/InstanceLinkRegistry.h"
#include "processor/SavedViewSettings.h"
#include "processor/StateCurvePoints.h"
#include "processor/StateDocumentText.h"
#include "processor/StateLaneElement.h"
#include "processor/StateNoteElement.h"
#include "processor/StateRollElements.h"
#include "processor/StateTriggerElements.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const char* const kStateRootTag = "Glimmerode";
    const char* const kLegacyStateRootTag = "Brevallo";
    constexpr char kMidiInputSeparator = '|';

    // The framework's UTF-8 decoder may look a few bytes past a truncated multi-byte sequence; the
    // restore parses a copy with this many zero bytes after the host's data.
    constexpr size_t kParsePadding = 8;
    constexpr int kBinaryHeaderBytes = 8;     // magic, then the length of the XML text
    constexpr int kLengthOffset = 4;

    constexpr auto release = std::memory_order_release;

    // The opening of a note element in the document's text: the tag, then what may end its name.
    constexpr char kNoteTagOpening[] = "<note";

    /** How many note elements the document's text opens, whatever the structure around them: a
        damaged byte can nest later notes inside an earlier one or push them out of the notes
        section, and the reader must be able to say how many it lost. Linear in the text. */
    int countNoteTagsInText (const char* text, size_t size)
    {
        constexpr size_t tagLength = sizeof (kNoteTagOpening) - 1;
        if (size <= tagLength)
            return 0;

        // Only ASCII letters can lower to the tag's letters (no byte above 0x7F lowers into
        // ASCII), so the letters are compared without the C library's case tables.
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

        int count = 0;
        const auto* const last = text + size - tagLength;     // the last '<' that can open a tag
        for (const auto* p = text; p < last;)
        {
            const auto* open = static_cast<const char*> (std::memchr (p, '<', (size_t) (last - p)));
            if (open == nullptr)
                break;
            p = open + 1;

            size_t k = 1;
            while (k < tagLength && lower (open[k]) == kNoteTagOpening[k])
                ++k;
            const auto after = open[tagLength];
            if (k == tagLength && (after == ' ' || after == '/' || after == '>' || after == '\t' || after == '\r' || after == '\n'))
                ++count;
        }
        return count;
    }

    template <typename Element>
    int countNoteChildren (const Element& notes)
    {
        int count = 0;
        for (const auto* child : notes.getChildIterator())
            if (child->hasTagName ("Note"))
                ++count;
        return count;
    }

    constexpr int kDefaultTimeSigNumerator = 4;
    constexpr int kDefaultTimeSigDenominator = 4;
    constexpr int kMinBendRange = 1;
    constexpr int kMaxBendRange = 96;
    constexpr int kMinGrooveDiv = 1;                // grid steps per beat
    constexpr int kMaxGrooveDiv = 16;
    constexpr int kMaxOutputMode = 1;               // 0 MPE, 1 Pitch Wheel
    constexpr int kHighestNote = 127;
    constexpr int kMinEdo = 1;
    constexpr int kMaxEdo = 128;
    constexpr int kPitchClasses = 12;
    constexpr int kMaxTool = static_cast<int> (PianoRollTool::camera);
    constexpr int kMaxFollowMode = followNote;
    constexpr int kAdaptiveGrid = -1;
    constexpr int kMaxGridIndex = 8;                // finer grids double per step from index 2 on
    constexpr int kMaxEditorTab = 1;                // 0 piano roll, 1 synth view
    constexpr std::uint32_t kDefaultPlayheadColour = 0xFFFBBF24u;

    // No built-in instrument setting reaches this far; a value beyond it (or not a number at all)
    // is damage, and the instrument's setters would carry it into the voices.
    constexpr double kMaxInstrumentValue = 1.0e9;
    const char* const kInstrumentKeyPrefix = "bis";
    const char* const kSynthRoutesTag = "BisModRoutes";

    bool isSaneNumber (const juce::String& text)
    {
        const auto value = text.getDoubleValue();
        return std::isfinite (value) && std::abs (value) <= kMaxInstrumentValue;
    }

    /** The built-in instruments' keys and routes of the document, without the values that no
        setting can hold (they read as missing). */
    std::unique_ptr<juce::XmlElement> saneInstrumentKeys (const juce::XmlElement& d)
    {
        auto keys = std::make_unique<juce::XmlElement> (d.getTagName());
        for (int i = 0; i < d.getNumAttributes(); ++i)
        {
            const auto name = d.getAttributeName (i);
            if (name.startsWith (kInstrumentKeyPrefix) && isSaneNumber (d.getAttributeValue (i)))
                keys->setAttribute (name, d.getAttributeValue (i));
        }

        if (const auto* routes = d.getChildByName (kSynthRoutesTag))
        {
            auto* copy = keys->createNewChildElement (kSynthRoutesTag);
            for (const auto* r : routes->getChildIterator())
            {
                auto* route = copy->createNewChildElement (r->getTagName());
                for (int i = 0; i < r->getNumAttributes(); ++i)
                    if (isSaneNumber (r->getAttributeValue (i)))
                        route->setAttribute (r->getAttributeName (i), r->getAttributeValue (i));
            }
        }

        // The sample's path is text, not a number.
        if (d.hasAttribute ("bisSmpFile"))
            keys->setAttribute ("bisSmpFile", d.getStringAttribute ("bisSmpFile"));
        return keys;
    }

    bool isStateRoot (const juce::XmlElement& e)
    {
        // Exactly these names: the framework's tag test ignores case.
        return e.getTagName() == kStateRootTag || e.getTagName() == kLegacyStateRootTag;
    }

    double real (const juce::XmlElement& d, const char* key, double missing)
    {
        return StateCurvePoints::readFinite (d, key, missing);
    }

    bool flag (const juce::XmlElement& d, const char* key, bool missing) { return d.getBoolAttribute (key, missing); }
    int integer (const juce::XmlElement& d, const char* key, int missing) { return d.getIntAttribute (key, missing); }
    int clamped (const juce::XmlElement& d, const char* key, int missing, int low, int high)
    {
        return std::clamp (d.getIntAttribute (key, missing), low, high);
    }
}

//==================================================================================================
void GlimmerodeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    viewStateExchange.setKeepsLiveGroove (false);
    if (restoreFromBytes (data, sizeInBytes, true))
        takeRefusedHostStateNotice();   // an earlier refusal's "kept its project" no longer holds
    else
        reportRefusedHostState (data, sizeInBytes);
}

bool GlimmerodeAudioProcessor::restoreFromBytes (const void* data, int sizeInBytes, bool clearUndo)
{
    unreadNoteElements.store (0);
    notesEndingPastTimeline.store (0);
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    bool accepted = false;
    try
    {
        // The framework's reader parses whatever part of a cut document arrived, and a partial
        // document would reset every key it lost to its default: the text must be all there.
        if (sizeInBytes > kBinaryHeaderBytes)
        {
            const auto declaredLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, kLengthOffset));
            if ((juce::uint64) declaredLength + kBinaryHeaderBytes > (juce::uint64) sizeInBytes)
                return false;
        }

        juce::MemoryBlock copy ((size_t) sizeInBytes + kParsePadding, true);
        copy.copyFrom (data, 0, (size_t) sizeInBytes);

        SectionsReadFromText sections;
        int noteElementsRead = 0, endingPastTimeline = 0;
        const auto document = StateDocumentText::readBinary (copy.getData(), sizeInBytes, {
            { "Notes",
              [&sections, &noteElementsRead, &endingPastTimeline] (const StateTextElement& e)
              { sections.notes = StateNoteElement::readList (e, noteElementsRead, endingPastTimeline); },
              [&sections, &noteElementsRead, &endingPastTimeline] { sections.notes.reset(); noteElementsRead = 0; endingPastTimeline = 0; } },
            { "CCLanes",
              [&sections] (const StateTextElement& e) { sections.lanes = StateLaneElement::read (e); },
              [&sections] { sections.lanes.reset(); } } });
        if (document == nullptr || ! isStateRoot (*document))
            return false;

        if (! sections.notes.has_value())
            if (const auto* notesElement = document->getChildByName ("Notes"))
                noteElementsRead = countNoteChildren (*notesElement);

        const auto declaredLength = sizeInBytes > kBinaryHeaderBytes
                                        ? (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, kLengthOffset))
                                        : (size_t) 0;
        const auto textBytes = std::min (declaredLength, (size_t) sizeInBytes - std::min ((size_t) sizeInBytes, (size_t) kBinaryHeaderBytes));
        const auto noteTags = countNoteTagsInText (static_cast<const char*> (copy.getData()) + kBinaryHeaderBytes, textBytes);
        unreadNoteElements.store (std::max (0, noteTags - noteElementsRead));
        notesEndingPastTimeline.store (endingPastTimeline);

        accepted = true;
        restoreDocument (*document, clearUndo, sections);
    }
    catch (...)
    {
        // A document that cannot be read any further keeps what was restored so far; nothing
        // crosses back into the host.
    }
    return accepted;
}

void GlimmerodeAudioProcessor::restoreDocument (const juce::XmlElement& d, bool clearUndo, SectionsReadFromText& sections)
{
    stateRestored.store (true, release);

    // The editor's copy-back pauses while the view fields are replaced, whatever happens below.
    // The host hears of the restore (names, values, latency) only once the restore has returned:
    // a host may hold a lock of its own while it restores and wait on it when called back.
    viewStateExchange.beginRestore();
    restoreRunning.store (true, release);
    struct RestoreEnd
    {
        GlimmerodeAudioProcessor& processor;
        ~RestoreEnd()
        {
            processor.viewStateExchange.endRestore();
            processor.restoreRunning.store (false, std::memory_order_release);
            processor.hostNotices->deferNotices();
        }
    } restoreEnd { *this };

    if (const auto* hosted = d.getChildByName ("HostedPlugin"))
        synthHost.restoreFromState (*hosted);

    if (const auto* routes = d.getChildByName ("VoiceRoutes"))
        restoreVoiceRoutes (*routes);

    if (const auto* generator = d.getChildByName ("MidiGenerator"))
        midiGenerator.restoreFromStateXml (*generator, synthHost.getFormatManager(), {});

    if (const auto* chain = d.getChildByName ("FxChain"))
        fxChain.restoreFromStateXml (*chain, synthHost.getFormatManager(), [this]
        {
            if (restoreRunning && juce::MessageManager::existsAndIsCurrentThread())
                latencyChangedWhileRestoring = true;
            else
                updateLatency();
        });

    if (d.hasAttribute ("voiceBus"))
        setVoiceBusIndex (d.getIntAttribute ("voiceBus"));

    if (d.hasAttribute ("instanceName"))
    {
        // Tidied as a rename in the Link panel is, so that the name saved back is the one the
        // other instances show (documents with padded or empty names keep writing what they did).
        instanceName = InstanceLinkRegistry::tidyName (d.getStringAttribute ("instanceName"));
        InstanceLinkRegistry::instance().updateInstance (this, instanceName);
    }

    if (const auto* mappings = d.getChildByName ("ParamMappings"))
        restoreParamMappings (*mappings);

    // One publication for the whole sketch; the store raises its next stack group above every
    // group in use.
    if (sections.notes.has_value())
        noteSequence.replaceAllNotes (std::move (*sections.notes));
    else if (const auto* notesElement = d.getChildByName ("Notes"))
    {
        int endingPastTimeline = 0;
        noteSequence.replaceAllNotes (StateNoteElement::readAll (*notesElement, endingPastTimeline));
        notesEndingPastTimeline.store (endingPastTimeline);
    }

    restoreTransportAndTriggerSettings (d);
    restoreTriggers (d);

    if (const auto* theme = d.getChildByName ("Theme"))
        ThemeManager::instance().fromXml (*theme);

    restoreRollAndInstruments (d);
    restorePortsAndTools (d);

    if (sections.lanes.has_value())
        noteSequence.setCCLanes (*sections.lanes);
    else if (const auto* lanesElement = d.getChildByName ("CCLanes"))
    {
        auto lanes = StateLaneElement::read (*lanesElement);
        noteSequence.setCCLanes (lanes);
    }

    noteExternalEdit();
    nudgeUndoGuard();

    if (clearUndo)
        noteSequence.clearUndoHistory();
}

//==================================================================================================
void GlimmerodeAudioProcessor::restoreParamMappings (const juce::XmlElement& element)
{
    for (const auto* slot : element.getChildIterator())
    {
        const int index = slot->getIntAttribute ("index", -1);
        const int hostedParam = slot->getIntAttribute ("hostedParam", -1);
        const int source = slot->getIntAttribute ("fxSlot", MappableParameter::kSourceInstrument);
        auto* param = getMappableParameter (index);

        // A source outside the instrument and the effect slots names nothing to bind to, and a
        // slot mix needs a slot.
        const bool slotMix = hostedParam == MappableParameter::kTargetEffectMix;
        if (param == nullptr || (hostedParam < 0 && ! slotMix) || source < MappableParameter::kSourceInstrument
            || source >= FxChain::kNumSlots || (slotMix && source < 0))
            continue;

        param->setMapping (hostedParam, slot->getStringAttribute ("name"), source);

        // The stored value is the parameter's, not a new value for its target; the host hears of
        // it once the restore has returned.
        const auto value = (float) std::clamp (StateCurvePoints::readFinite (*slot, "value", 0.0), 0.0, 1.0);
        param->setValueWithoutForwarding (value);
        markValueForRestoreNotice (index);
    }
}

void GlimmerodeAudioProcessor::restoreTransportAndTriggerSettings (const juce::XmlElement& d)
{
    savedView->editorW = integer (d, "editorW", 1000);
    savedView->editorH = integer (d, "editorH", 650);

    const int numerator = integer (d, "timeSigNum", kDefaultTimeSigNumerator);
    const int denominator = integer (d, "timeSigDen", kDefaultTimeSigDenominator);
    timeSignaturePacked.store (isValidTimeSignature (numerator, denominator)
                                   ? packTimeSignature (numerator, denominator)
                                   : packTimeSignature (kDefaultTimeSigNumerator, kDefaultTimeSigDenominator),
                               release);
    timeSigFollowHost = flag (d, "timeSigFollowHost", false);

    loopStartBar.store (real (d, "loopStartBar", 1.0), release);
    loopEndBeat.store (real (d, "loopEndBeat", -1.0), release);
    loopEndManual = flag (d, "loopEndManual", false);
    loopMarkerGhosted = flag (d, "loopMarkerGhosted", true);
    loopWrapStart.store (real (d, "loopWrapStart", 0.0), release);
    grooveOn.store (flag (d, "grooveOn", false), release);
    grooveSwing.store ((float) real (d, "grooveSwing", 0.0), release);
    grooveAmount.store ((float) real (d, "grooveAmount", 1.0), release);
    grooveTighten.store ((float) real (d, "grooveTighten", 0.0), release);
    grooveAccent.store ((float) real (d, "grooveAccent", 0.0), release);
    grooveDiv.store (clamped (d, "grooveDiv", 4, kMinGrooveDiv, kMaxGrooveDiv), release);
    loopCount.store (real (d, "loopCount", 0.0), release);

    outputEnabled.store (flag (d, "outputEnabled", true), release);
    midiOutputEnabled.store (flag (d, "midiOutputEnabled", true), release);
    internalAudioEnabled.store (flag (d, "internalAudioEnabled", true), release);
    mpePitchBendRange.store (integer (d, "mpePitchBendRange", 48), release);
    mpeManagerBendRange.store (clamped (d, "mpeManagerBendRange", 2, kMinBendRange, kMaxBendRange), release);
    mpeWheelEnabled.store (flag (d, "mpeWheelEnabled", false), release);
    midiOutputMode.store (clamped (d, "midiOutputMode", 0, 0, kMaxOutputMode), release);
    monoBendRange.store (integer (d, "monoBendRange", 12), release);
    playbackMode.store (clamped (d, "playbackMode", kPlaybackModeAuto, kPlaybackModeAuto, kPlaybackModeTrigger), release);
    triggerNote.store (clamped (d, "triggerNote", -1, -1, kHighestNote), release);
    triggerEnabled.store (flag (d, "triggerEnabled", false), release);
    triggerLoopWhileHeld.store (flag (d, "triggerLoopWhileHeld", true), release);
    triggerPolyMode.store (integer (d, "triggerPolyMode", 0), release);
}

void GlimmerodeAudioProcessor::restoreTriggers (const juce::XmlElement& d)
{
    triggerModRoutes = StateTriggerElements::readRoutes (d);

    // The cue list is replaced: a key learned for a cue of the old list must not land on the new one.
    cancelTriggerLearn();
    triggerCues.clear();
    if (const auto* cues = d.getChildByName ("TriggerCues"))
        triggerCues = StateTriggerElements::readCues (*cues, kMaxTriggerCues);

    refreshTriggerSnapshots();

    if (triggerEnabled.load (std::memory_order_acquire) && ! triggerCues.empty())
        playbackMode.store (kPlaybackModeTrigger, release);
}

void GlimmerodeAudioProcessor::restoreRollAndInstruments (const juce::XmlElement& d)
{
    savedView->gridTuningOn = flag (d, "gridTuningOn", false);
    savedView->gridTuningEdo = clamped (d, "gridTuningEdo", 12, kMinEdo, kMaxEdo);
    savedView->gridTuningRoot = clamped (d, "gridTuningRoot", 0, 0, kPitchClasses - 1);
    savedView->scaleHighlight = flag (d, "scaleHighlight", false);
    savedView->scaleRoot = clamped (d, "scaleRoot", 0, 0, kPitchClasses - 1);
    savedView->scaleMode = clamped (d, "scaleMode", 0, 0, kNumBuiltInScales - 1);
    savedView->scaleLock = flag (d, "scaleLock", false);
    savedView->scalePredictor = flag (d, "scalePredictor", false);
    savedView->viewScrollX = (float) real (d, "viewScrollX", 0.0);
    savedView->viewScrollY = (float) real (d, "viewScrollY", 55.0);
    savedView->viewZoomX = (float) real (d, "viewZoomX", 2.0);
    savedView->viewZoomY = (float) real (d, "viewZoomY", 5.12);
    savedView->joinLen = real (d, "joinLen", 0.5);
    savedView->joinRand = flag (d, "joinRand", false);
    savedView->joinRMin = real (d, "joinRMin", 0.01);
    savedView->joinRMax = real (d, "joinRMax", 1.0);
    savedView->noteWidthFactor = (float) real (d, "noteWidthFactor", 0.35);

    // The settings file is rewritten only when the source really changes.
    auto& settings = UserSettings::instance();
    const int widthSource = integer (d, "assignWidthSrc", 0);
    if (widthSource != settings.getAssignWidthSource())
        settings.setAssignWidthSource (widthSource);

    savedView->pitchPointSize = (float) real (d, "pitchPointSize", 10.0);
    savedView->playheadColor = StateCurvePoints::readColour (d, "playheadColor", kDefaultPlayheadColour);
    savedView->playheadOpacity = (float) std::clamp (real (d, "playheadOpacity", 1.0), 0.0, 1.0);
    savedView->playheadThickness = (float) real (d, "playheadThickness", 2.0);
    savedView->spaceBarDAW = flag (d, "spaceBarDAW", false);

    savedView->tuneSnapOn = flag (d, "tuneSnapOn", false);
    // The list behind this index is the built-in tunings followed by the user's files as they are
    // now: an index past its end (a file deleted since) takes the last tuning.
    const int tuningCount = static_cast<int> (builtInTuningPresets().size() + loadCustomTunings().size());
    savedView->tuneSnapIdx = juce::jlimit (0, std::max (0, tuningCount - 1), integer (d, "tuneSnapIdx", 0));
    savedView->tuneSnapHz = real (d, "tuneSnapHz", 440.0);
    useBuiltInSynth.store (flag (d, "useBuiltInSynth", true), release);
    useSamplerMode.store (flag (d, "useSamplerMode", false), release);

    const auto instrumentKeys = saneInstrumentKeys (d);
    builtInSynth.readState (*instrumentKeys);
    const auto sample = builtInSampler.readState (*instrumentKeys);
    if (sample.path.isNotEmpty())
        restoreSamplerSample (sample);
}

namespace
{
    /** A sample load posted by a restore. The processor may be gone by the time it runs; the
        token says whether it is. */
    struct SampleLoadRequest
    {
        BuiltInSampler* sampler;
        std::weak_ptr<float> alive;
        BuiltInSampler::SampleState sample;

        void run() const
        {
            if (alive.expired())
                return;

            // A file that is not there keeps its place in the state for the next save.
            sampler->restoreSample (sample);
        }

        void operator()() const { run(); }
    };
}

void GlimmerodeAudioProcessor::restoreSamplerSample (const BuiltInSampler::SampleState& sample)
{
    SampleLoadRequest request { &builtInSampler, samplerLoadToken, sample };

    if (juce::MessageManager::existsAndIsCurrentThread())
        request.run();
    else
        juce::MessageManager::callAsync (std::move (request));
}

void GlimmerodeAudioProcessor::restorePortsAndTools (const juce::XmlElement& d)
{
    if (const auto* designs = d.getChildByName ("SavedDesigns"))
        savedView->savedDesigns = StateRollElements::readDesigns (*designs);
    savedView->autoColor = flag (d, "autoColor", true);
    savedView->exprPitchGlobal = flag (d, "exprPitchGlobal", false);
    if (const auto* gradients = d.getChildByName ("SavedExprGrads"))
        savedView->savedExprGradients = StateRollElements::readGradients (*gradients);

    savedView->customNoteSettings.clear();
    if (const auto* keys = d.getChildByName ("CustomNoteSettings"))
        savedView->customNoteSettings = StateRollElements::readKeySettings (*keys);

    savedView->uiTool = clamped (d, "uiTool", 0, 0, kMaxTool);
    savedView->uiTriplet = flag (d, "uiTriplet", false);
    savedView->uiGridFixed = clamped (d, "uiGridFixed", kAdaptiveGrid, kAdaptiveGrid, kMaxGridIndex);
    savedView->uiGridVis = flag (d, "uiGridVis", true);
    savedView->uiGridOp = (float) std::clamp (real (d, "uiGridOp", 0.5), 0.0, 1.0);
    savedView->uiClean = flag (d, "uiClean", false);
    metroVol.store ((float) real (d, "metroVol", 1.0), release);
    metroSound.store (integer (d, "metroSound", 0), release);

    midiInIgnoreHost.store (false, release);
    midiBridgeOut.rate.store (std::max (0, integer (d, "midiOutRate", 0)), release);

    if (const auto outputId = d.getStringAttribute ("midiOutDev"); outputId.isNotEmpty())
        midiBridgeOut.setOutputDevice (outputId);

    auto inputNames = BoundedDocuments::splitList (d.getStringAttribute ("midiInDev"), kMidiInputSeparator);
    inputNames.removeEmptyStrings();
    if (isStandalone())
        rememberMidiInputIds (inputNames);
    else
        for (const auto& name : inputNames)
            setMidiInputDeviceEnabled (name, true);

    savedView->uiLinkPanel = flag (d, "uiLinkPanel", false);
    savedView->uiReveal = flag (d, "uiReveal", false);
    savedView->uiFollow = clamped (d, "uiFollow", followOff, followOff, kMaxFollowMode);
    savedView->uiMarker = real (d, "uiMarker", 0.0);
    savedView->uiExprH = integer (d, "uiExprH", 150);
    savedView->uiEDO = clamped (d, "uiEDO", 12, kMinEdo, kMaxEdo);
    savedView->uiTab = clamped (d, "uiTab", 0, 0, kMaxEditorTab);
    savedView->uiRampD = real (d, "uiRampD", 7.0);
    savedView->uiRampT = real (d, "uiRampT", 0.25);
    savedView->uiRampExt = flag (d, "uiRampExt", false);
    savedView->uiRampEnd = flag (d, "uiRampEnd", false);
    savedView->uiStrumAmt = real (d, "uiStrumAmt", 0.125);
    savedView->uiStrumDir = integer (d, "uiStrumDir", 0);
    savedView->uiStrumKeep = flag (d, "uiStrumKeep", true);
    savedView->uiNoteLen = real (d, "uiNoteLen", 1.0);
    savedView->uiKbOctave = integer (d, "uiKbOctave", 3);
}
