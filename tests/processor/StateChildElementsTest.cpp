// The child elements of the state document at the level of one record: point forms, the note's
// conditional keys, chop and LFO elements, and the origin repair of older documents.
#include "StateTestSupport.h"

#include "processor/StateNoteElement.h"

using namespace StateTestSupport;

namespace
{
    // The returned reference belongs to notes, so it dies with that element or with the next call
    // of this helper on it, whichever comes first.
    const juce::XmlElement& written (juce::XmlElement& notes, const NoteData& note)
    {
        // Without the clearing, a second call on the same parent would append its note, and the
        // first child would still be the earlier one.
        notes.deleteAllChildElements();
        StateNoteElement::write (notes, note);
        return *notes.getFirstChildElement();
    }

    std::unique_ptr<juce::XmlElement> parsed (const juce::String& text) { return juce::parseXML (text); }

    // Times, values and outgoing handles are compared exactly, so a number that loses a digit on
    // its way through text fails. Incoming handles and the broken and origin flags are not part of
    // the comparison; a test that cares about a flag checks it itself.
    void expectSamePoints (const std::vector<PitchPoint>& a, const std::vector<PitchPoint>& b, const char* what)
    {
        // The size check guards the indexing of b below. An ASSERT returns from this helper only,
        // so the calling test carries on after a mismatch.
        ASSERT_EQ (a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].time, b[i].time) << what << i;
            EXPECT_EQ (a[i].value, b[i].value) << what << i;
            EXPECT_EQ (a[i].handleOutX, b[i].handleOutX) << what << i;
            EXPECT_EQ (a[i].handleOutY, b[i].handleOutY) << what << i;
        }
    }
}

TEST (StateChildElements, HandlesAreWrittenByForm)
{
    NoteData note;
    PitchPoint p (0.5, 1.0);
    // A single handle coordinate is set, which is enough to tell the two forms apart: one writes
    // the whole set of handle keys, the other only what differs from the default.
    p.handleOutY = 0.25;
    note.pitchPoints = { p };
    note.hasChop = true;
    note.chop.velocityPoints = { p };

    juce::XmlElement notes ("Notes");
    const auto& e = written (notes, note);
    const auto* pp = e.getChildByName ("PP");
    // A pitch point carries all four handle keys, even though three of them were never set here.
    for (const char* key : { "hix", "hiy", "hox", "hoy" })
        EXPECT_TRUE (pp->hasAttribute (key)) << key;

    // The same point as a chop velocity point writes hoy alone.
    const auto* cvp = e.getChildByName ("Chop")->getChildByName ("CVP");
    EXPECT_TRUE (cvp->hasAttribute ("hoy"));
    for (const char* key : { "hix", "hiy", "hox", "broken" })
        EXPECT_FALSE (cvp->hasAttribute (key)) << key;
}

TEST (StateChildElements, TheBrokenFlagSurvivesOnRenderedPointsButNotOnEnvelopes)
{
    PitchPoint p (0.2, 0.3);
    p.handleInX = -0.1;
    p.handlesBroken = true;

    LfoSpan span;
    // One point goes into both lists, so a difference in the output comes from the element it is
    // written as, not from its data.
    span.depthEnv = { p };
    span.renderedPoints = { p };
    NoteData note;
    note.lfoSpans = { span };

    juce::XmlElement notes ("Notes");
    const auto& e = written (notes, note);
    const auto* lfo = e.getChildByName ("LFO");
    EXPECT_FALSE (lfo->getChildByName ("DP")->hasAttribute ("broken"));
    EXPECT_TRUE (lfo->getChildByName ("GP")->getBoolAttribute ("broken"));

    // The flag on the depth envelope was true in the note and comes back false, because its
    // element has no key to carry it. This loss is expected.
    const auto back = StateNoteElement::read (e);
    EXPECT_FALSE (back.lfoSpans[0].depthEnv[0].handlesBroken);
    EXPECT_TRUE (back.lfoSpans[0].renderedPoints[0].handlesBroken);
}

TEST (StateChildElements, ConditionalNoteKeysAreLeftOutAndReadBackAsDefaults)
{
    NoteData note;
    // Close enough to 1 to count as fully opaque: the key is left out, and the value reads back as
    // exactly 1, not 0.9995.
    note.opacity = 0.9995f;
    // In mode 0 the gradient number, the lane and the single stop below are set but not written,
    // so 5 reads back as 0, lane 3 as -1 and the stops as an empty list.
    note.expressionColourMode = 0;
    note.expressionGradient = 5;
    note.exprCCLane = 3;
    note.gradientStops = { { 0.5f, 0xFF00FF00u } };
    note.hasChop = true;
    // The chop follows the same pattern: in mode 0 its rhythm length of 8 beats is dropped and
    // reads back as 4, and the one range is lost, while the Chop element itself is still written
    // and keeps hasChop true.
    note.chop.mode = 0;
    note.chop.rhythmLength = 8.0;
    note.chop.ranges = { { 0.0, 0.5 } };

    juce::XmlElement notes ("Notes");
    const auto& e = written (notes, note);
    for (const char* key : { "opac", "exprCol", "exprGrad", "exprCCLane", "mp", "sgrp", "colA", "ptCol", "lineW", "ghosted" })
        EXPECT_FALSE (e.hasAttribute (key)) << key;
    EXPECT_EQ (e.getChildByName ("ExprGS"), nullptr);

    const auto* chop = e.getChildByName ("Chop");
    EXPECT_FALSE (chop->hasAttribute ("rlen"));
    EXPECT_FALSE (chop->hasAttribute ("rrate"));
    EXPECT_EQ (chop->getChildByName ("CRG"), nullptr);

    const auto back = StateNoteElement::read (e);
    EXPECT_EQ (back.opacity, 1.0f);
    EXPECT_EQ (back.expressionGradient, 0);
    EXPECT_EQ (back.exprCCLane, -1);
    EXPECT_TRUE (back.gradientStops.empty());
    EXPECT_TRUE (back.hasChop);
    EXPECT_EQ (back.chop.rhythmLength, 4.0);
    EXPECT_EQ (back.chop.rhythmRate, 1.0);
    EXPECT_TRUE (back.chop.ranges.empty());
}

TEST (StateChildElements, ARichNoteReadsBackFieldForField)
{
    const auto note = richNote (61, 3.25);
    juce::XmlElement notes ("Notes");
    const auto back = StateNoteElement::read (written (notes, note));

    EXPECT_EQ (back.noteNumber, note.noteNumber);
    EXPECT_EQ (back.microPitch, note.microPitch);
    EXPECT_EQ (back.startBeat, note.startBeat);
    EXPECT_EQ (back.lengthBeats, note.lengthBeats);
    EXPECT_EQ (back.velocity, note.velocity);
    EXPECT_EQ (back.releaseVelocity, note.releaseVelocity);
    EXPECT_EQ (back.stackGroup, note.stackGroup);
    EXPECT_EQ (back.colourA, note.colourA);
    EXPECT_EQ (back.colourB, note.colourB);
    EXPECT_EQ (back.ghosted, note.ghosted);
    EXPECT_EQ (back.lineWidth, note.lineWidth);
    EXPECT_EQ (back.opacity, note.opacity);
    EXPECT_EQ (back.pointColour, note.pointColour);
    EXPECT_EQ (back.expressionColourMode, note.expressionColourMode);
    EXPECT_EQ (back.expressionGradient, note.expressionGradient);
    EXPECT_EQ (back.exprCCLane, note.exprCCLane);
    // Sizes are asserted before an element is indexed, here and for the spans and ranges below.
    ASSERT_EQ (back.gradientStops.size(), 2u);
    EXPECT_EQ (back.gradientStops[1].colour, 0xFFFFFFFFu);
    expectSamePoints (back.pitchPoints, note.pitchPoints, "pitch");
    // Point 1 of the rich note has broken handles and point 2 is the origin; both flags are
    // checked by hand because expectSamePoints leaves them out.
    EXPECT_TRUE (back.pitchPoints[1].handlesBroken);
    EXPECT_TRUE (back.pitchPoints[2].origin);
    expectSamePoints (back.pressurePoints, note.pressurePoints, "pressure");
    expectSamePoints (back.slidePoints, note.slidePoints, "slide");
    EXPECT_TRUE (back.pressureEdited);
    ASSERT_EQ (back.lfoSpans.size(), 1u);
    EXPECT_EQ (back.lfoSpans[0].ai1, 1);
    EXPECT_TRUE (back.lfoSpans[0].perpMode);
    expectSamePoints (back.lfoSpans[0].renderedPoints, note.lfoSpans[0].renderedPoints, "lfo");
    ASSERT_EQ (back.expressionLfoSpans.size(), 1u);
    EXPECT_EQ (back.expressionLfoSpans[0].type, 1);
    EXPECT_EQ (back.expressionLfoSpans[0].startValue, 0.3);
    EXPECT_TRUE (back.hasChop);
    EXPECT_EQ (back.chop.sliceTimes, note.chop.sliceTimes);
    ASSERT_EQ (back.chop.ranges.size(), 2u);
    EXPECT_EQ (back.chop.rangeStart, 0.1);
    EXPECT_EQ (back.chop.rhythmRate, 0.5);
}

TEST (StateChildElements, OlderPitchCurvesGetTheirAutomaticEndPoint)
{
    struct Case
    {
        const char* points;
        bool lastIsOrigin;
    };
    // Only the first row gets the flag: its curve leaves zero, comes back to zero at time 1, has
    // no handle on the last point and has no origin yet. The others fail in turn because the curve
    // is flat, ends at 0.99, has a handle on the end point, already marks an origin, or is a
    // single point.
    const Case cases[] = {
        { "<PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"2\"/><PP t=\"1\" p=\"0\"/>", true },
        { "<PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"0\"/><PP t=\"1\" p=\"0\"/>", false },
        { "<PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"2\"/><PP t=\"0.99\" p=\"0\"/>", false },
        { "<PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"2\"/><PP t=\"1\" p=\"0\" hoy=\"0.2\"/>", false },
        { "<PP t=\"0\" p=\"0\" org=\"1\"/><PP t=\"0.5\" p=\"2\"/><PP t=\"1\" p=\"0\"/>", false },
        { "<PP t=\"1\" p=\"0\"/>", false },
    };

    for (const auto& c : cases)
    {
        // The parsed element is a temporary that lives until the end of this statement, which is
        // long enough for read to return its own NoteData.
        const auto note = StateNoteElement::read (*parsed (juce::String ("<Note>") + c.points + "</Note>"));
        ASSERT_FALSE (note.pitchPoints.empty());
        EXPECT_EQ (note.pitchPoints.back().origin, c.lastIsOrigin) << c.points;
    }
}

TEST (StateChildElements, MissingPointAndSpanKeysTakeTheirDefaults)
{
    // The elements have no attributes at all, so each value checked below comes from the reader's
    // defaults.
    const auto note = StateNoteElement::read (*parsed ("<Note><LFO/><ExprLFO><EAP/></ExprLFO>"
                                                       "<Chop><CVP/><CSlice/><CRG/></Chop><ExprGS/></Note>"));
    ASSERT_EQ (note.lfoSpans.size(), 1u);
    EXPECT_EQ (note.lfoSpans[0].t1, 1.0);
    EXPECT_EQ (note.lfoSpans[0].cycles, 2.0);
    EXPECT_EQ (note.lfoSpans[0].ai0, -1);
    EXPECT_TRUE (note.lfoSpans[0].tiedEndpoints);
    ASSERT_EQ (note.expressionLfoSpans.size(), 1u);
    EXPECT_EQ (note.expressionLfoSpans[0].startValue, 0.5);
    // The default value of a point depends on the element it stands in: 0.5 for this rendered
    // point of an expression LFO, but 1.0 for the chop velocity point below.
    EXPECT_EQ (note.expressionLfoSpans[0].renderedPoints[0].value, 0.5);
    EXPECT_EQ (note.chop.slices, 4);
    EXPECT_EQ (note.chop.gap, 0.1);
    EXPECT_EQ (note.chop.velocityPoints[0].value, 1.0);
    EXPECT_EQ (note.chop.sliceTimes, std::vector<double> { 0.0 });
    EXPECT_EQ (note.gradientStops[0].colour, 0xFFFFFFFFu);
    EXPECT_FALSE (note.hasCustomColours);
}
