// Helpers shared by the plug-in state tests: a fixture whose user folders point at a temporary tree
// (a restore writes the settings file), and small ways to take and hand over state documents.
#pragma once

#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

namespace StateTestSupport
{
    // Uses JUCE's own format of header and text, the one that getXmlFromBinary in documentOf
    // expects.
    inline juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // Text that does not parse gives an empty block, not an error. A slip in a test's XML literal
    // therefore shows up as a restore that changed nothing.
    inline juce::MemoryBlock binaryOf (const juce::String& xmlText)
    {
        auto xml = juce::parseXML (xmlText);
        return xml != nullptr ? binaryOf (*xml) : juce::MemoryBlock();
    }

    inline juce::MemoryBlock stateBytes (GlimmerodeAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Goes through the saved bytes, so tests see what a host would store and not the members
    // behind it. The result is null when the bytes do not parse; callers that dereference it at
    // once count on a good save.
    inline std::unique_ptr<juce::XmlElement> documentOf (GlimmerodeAudioProcessor& p)
    {
        const auto bytes = stateBytes (p);
        return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    }

    inline void restore (GlimmerodeAudioProcessor& p, const juce::MemoryBlock& bytes)
    {
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    // For documents written as text in a test. They travel the same way as saved bytes: parsed,
    // packed as binary, then handed to setStateInformation.
    inline void restore (GlimmerodeAudioProcessor& p, const juce::String& xmlText)
    {
        restore (p, binaryOf (xmlText));
    }

    // A single line without the XML header, so two documents can be compared as strings. The order
    // of attributes and children counts in that comparison.
    inline juce::String textOf (const juce::XmlElement& xml)
    {
        return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    // Direct children only, in document order, with repeated tags listed as often as they occur.
    inline juce::StringArray childTags (const juce::XmlElement& xml)
    {
        juce::StringArray tags;
        for (const auto* c : xml.getChildIterator())
            tags.add (c->getTagName());
        return tags;
    }

    /** A note with a bent pitch curve, edited expression, an LFO span, an expression LFO and a chop. */
    inline NoteData richNote (int noteNumber, double start)
    {
        NoteData n;
        n.noteNumber = noteNumber;
        n.microPitch = 0.25;
        n.startBeat = start;
        n.lengthBeats = 1.5;
        n.velocity = 90;
        n.releaseVelocity = 30;
        // The same group for each note built here, so all notes of a sketch belong to group 3.
        n.stackGroup = 3;
        n.pitchPoints = { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 2.0 } };
        // Only the middle point gets a handle and broken handles, and only the last is marked as
        // origin, so a mix-up between points would be noticed.
        n.pitchPoints[1].handleOutX = 0.1;
        n.pitchPoints[1].handleOutY = -0.5;
        n.pitchPoints[1].handlesBroken = true;
        n.pitchPoints[2].origin = true;
        n.pressurePoints = { { 0.0, 0.2 }, { 1.0, 0.9 } };
        n.slidePoints = { { 0.0, 0.5 }, { 0.4, 0.7 } };
        n.panPoints = { { 0.0, 0.5 } };
        n.pressureEdited = true;
        n.hasCustomColours = true;
        n.colourA = 0xFF112233u;
        n.colourB = 0xFF445566u;
        n.ghosted = true;
        n.lineWidth = 2.5f;
        n.opacity = 0.5f;
        n.hasPointColour = true;
        n.pointColour = 0xFFABCDEFu;
        n.expressionColourMode = 4;
        n.expressionGradient = -1;
        n.exprCCLane = 2;
        n.gradientStops = { { 0.0f, 0xFF000000u }, { 1.0f, 0xFFFFFFFFu } };

        LfoSpan lfo;
        lfo.t0 = 0.2;
        lfo.t1 = 0.8;
        lfo.ai0 = 0;
        lfo.ai1 = 1;
        lfo.cycles = 3.0;
        lfo.depth = 0.5;
        lfo.perpMode = true;
        lfo.shape = { { 0.0, 0.0 }, { 0.5, 1.0 } };
        lfo.depthEnv = { { 0.0, 1.0 } };
        // The first and last rendered points lie on t0 and t1, 0.2 and 0.8. Keep them in step when
        // changing the span.
        lfo.renderedPoints = { { 0.2, 0.0 }, { 0.5, 0.4 }, { 0.8, 0.0 } };
        n.lfoSpans.push_back (lfo);

        ExpressionLfoSpan exprLfo;
        exprLfo.type = 1;
        exprLfo.t0 = 0.1;
        exprLfo.t1 = 0.9;
        exprLfo.startValue = 0.3;
        exprLfo.endValue = 0.6;
        // Starts at t0 with startValue and ends at t1 with endValue: 0.3 at 0.1 and 0.6 at 0.9.
        exprLfo.renderedPoints = { { 0.1, 0.3 }, { 0.9, 0.6 } };
        n.expressionLfoSpans.push_back (exprLfo);

        n.hasChop = true;
        n.chop.mode = 1;
        n.chop.slices = 6;
        n.chop.gap = 0.2;
        n.chop.rangeStart = 0.1;
        n.chop.rangeEnd = 0.9;
        n.chop.sliceTimes = { 0.0, 0.5, 1.0 };
        n.chop.ranges = { { 0.0, 0.4 }, { 0.5, 1.0 } };
        n.chop.velocityPoints = { { 0.0, 0.8 } };
        n.chop.rhythmLength = 2.0;
        n.chop.rhythmRate = 0.5;
        return n;
    }

    // The caller picks id and controller; the rest is the same for all lanes apart from the name,
    // which is made from the id.
    inline CCLane richLane (int id, int cc)
    {
        CCLane lane;
        lane.id = id;
        lane.cc = cc;
        lane.channel = 3;
        lane.name = "Lane " + juce::String (id);
        lane.colour = 0xFF8B5CF6u;
        lane.defaultValue = 0.25;
        lane.points = { { 0.0, 0.1 }, { 2.0, 0.9 }, { 4.0, 0.3 } };
        LfoSpan span;
        span.ai0 = 0;
        span.ai1 = 1;
        span.t0 = 0.0;
        span.t1 = 2.0;
        // The ends repeat the lane's points 0 and 1, (0, 0.1) and (2, 0.9), matching ai0, ai1, t0
        // and t1. A change to the lane's points has to be made here too.
        span.renderedPoints = { { 0.0, 0.1 }, { 1.0, 0.5 }, { 2.0, 0.9 } };
        lane.lfoSpans.push_back (span);
        return lane;
    }

    inline TriggerModRoute route (int source, int target, int curvePoints)
    {
        TriggerModRoute r;
        r.source = source;
        r.target = target;
        r.cc = 21;
        r.targetCC = 74;
        r.override = true;
        r.anchor = 0.25;
        // Bound to the cue at index 1, so the list of cues needs at least two entries for the
        // binding to have a cue; fillWithSketch makes three.
        r.bind = TriggerModRoute::bindCue;
        r.boundCue = 1;
        r.outMin = 0.0;
        r.outMax = 127.0;
        // Spreads the points evenly from 0 to 1 with values going between 0 and 0.75: three points
        // give (0, 0), (0.5, 0.75), (1, 0). The jmax keeps a single point from dividing by zero,
        // and a count of 0 leaves the curve as it was built.
        for (int i = 0; i < curvePoints; ++i)
            r.curve.emplace_back (i / (double) juce::jmax (1, curvePoints - 1), (i % 2) * 0.75);
        return r;
    }

    /** Fills a processor with many notes, lanes, cues, routes and roll settings. */
    inline void fillWithSketch (GlimmerodeAudioProcessor& p, int numNotes)
    {
        // Keys run from 36 to 83 and start over after 48 notes. Starts are half a beat apart and
        // lengths 1.5 beats, so up to three notes sound together.
        std::vector<NoteData> notes;
        for (int i = 0; i < numNotes; ++i)
            notes.push_back (richNote (36 + i % 48, i * 0.5));
        // Replaces the list in one call, so the processor holds exactly numNotes notes whatever it
        // had before.
        p.getNoteSequence().replaceAllNotes (notes);

        // The ids have gaps and two of the lanes have negative cc values, so code that takes ids
        // for positions or expects only 0 to 127 is put to the test.
        std::vector<CCLane> lanes { richLane (1, 74), richLane (4, -1), richLane (9, -1003) };
        p.getNoteSequence().setCCLanes (lanes);

        auto& cues = p.getTriggerCues();
        // The getter hands out the processor's own list; without clearing, a second fill would
        // append three more cues.
        cues.clear();
        for (int i = 0; i < 3; ++i)
        {
            TriggerCue cue;
            cue.note = 48 + i;
            cue.startBeat = i * 4.0;
            cue.endBeat = i * 4.0 + 4.0;
            cue.colorIndex = i;
            // One cue has a loop length, another a loop back, and -1 stands in the cues without
            // them, so both cases of each field occur.
            cue.loopDur = i == 1 ? 2.0 : -1.0;
            cue.loopBack = i == 2 ? 1.0 : -1.0;
            cue.sync = i;
            cue.name = "Cue " + juce::String (i + 1);
            cues.push_back (cue);
        }
        auto& routes = p.getTriggerModRoutes();
        // Curves of three, two and one points, so the smallest curve is covered as well.
        routes = { route (1, 1, 3), route (5, TriggerModRoute::targetController, 2), route (6, TriggerModRoute::targetVelocity, 1) };
        // Must follow the edits above: they changed the lists directly, and the snapshots would
        // otherwise still show the old cues and routes.
        p.refreshTriggerSnapshots();

        p.savedView->savedDesigns = { { "Warm", 0xFFFF0000u, 0xFF00FF00u, true } };
        p.savedView->savedExprGradients = { { "Fire", { { 0.0f, 0xFF000000u }, { 1.0f, 0xFFFF8800u } } } };
        // Two keys with a gap between them, one with automatic colour on and one with it off.
        p.savedView->customNoteSettings[60] = { "Kick", true, 0xFF123456u };
        p.savedView->customNoteSettings[62] = { "Snare", false, 0u };
        p.savedView->scaleMode = 5;
        p.savedView->uiTool = 3;
        p.savedView->viewScrollX = 12.5f;
        p.savedView->editorW = 1234;
        p.loopEndBeat.store (16.0);
        p.grooveOn.store (true);
        p.grooveSwing.store (0.4f);
    }
}

/** Every state test runs with the user folders redirected: restoring may rewrite settings.json. */
class StateTest : public RedirectedFolders
{
};
