// The exact bytes of the state document: a sketch full of edge values (signed zeros, tiny and huge
// magnitudes, values that are not numbers, long curves, names with markup and non-ASCII text)
// writes its notes and lanes exactly as the stored copy, and the whole document is byte for byte
// what the framework writes for the same tree.
#include "StateTestSupport.h"

#include <limits>

using namespace StateTestSupport;

namespace
{
    juce::File sectionsFixture()
    {
        return juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/fixtures/state/edge_sketch_sections.xml");
    }

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    // Every branch of the framework's number text: zeros, whole numbers, each band of decimal
    // places, the scientific ranges at both ends, their borders, and the values that are no number.
    const double kEdgeValues[] = { 0.0, -0.0, 1.0, -3.0, 0.5, 0.1, 0.30000000000000004, 2.0 / 3.0, -7.25, 0.015625,
                                   0.0123456789, 0.00123, 0.000123456, 1e-5, 1.00001e-5, 9.99e-6, 1e-7, -5.551115123125783e-17,
                                   4.9e-324, 2.2250738585072014e-308, 12.345678901234567, 123.456, 1234.5678, 65535.99999,
                                   99999.5, 123456.789, 999999.9999999, 1e6, -1e7, 10000000.5, 1e21, 1.7976931348623157e308,
                                   -2.5e-300, 2147483647.0, -2147483648.0, 4294967296.0, kNaN, -kNaN, kInf, -kInf };
    constexpr int kNumEdgeValues = (int) (sizeof (kEdgeValues) / sizeof (kEdgeValues[0]));

    double edge (int i) { return kEdgeValues[i % kNumEdgeValues]; }

    PitchPoint edgePoint (int i)
    {
        PitchPoint p (edge (i), edge (i + 7));
        if (i % 3 == 0)
        {
            p.handleInX = edge (i + 11);
            p.handleOutY = edge (i + 13);
            p.handlesBroken = i % 2 == 0;
        }
        return p;
    }

    std::vector<PitchPoint> edgeCurve (int first, int count)
    {
        std::vector<PitchPoint> points;
        for (int i = 0; i < count; ++i)
            points.push_back (edgePoint (first + i));
        return points;
    }

    /** A note whose every written number walks through the edge values from `first` on. */
    NoteData edgeNote (int first)
    {
        auto n = richNote (40 + first % 40, first * 0.75);
        n.microPitch = edge (first + 1);
        n.lineWidth = (float) edge (first + 2);
        n.opacity = (float) edge (first + 3);
        n.pitchPoints = edgeCurve (first, 5);
        n.pitchPoints.back().origin = true;
        n.pressurePoints = edgeCurve (first + 5, 3);
        n.slidePoints = edgeCurve (first + 8, 2);
        n.panPoints = edgeCurve (first + 10, 2);
        n.gradientStops[0].position = (float) edge (first + 4);

        auto& lfo = n.lfoSpans[0];
        lfo.t0 = edge (first + 12);
        lfo.startValue = edge (first + 14);
        lfo.depthEnv = edgeCurve (first + 15, 2);
        lfo.speedEnv = edgeCurve (first + 17, 2);
        auto& exprLfo = n.expressionLfoSpans[0];
        exprLfo.cycles = edge (first + 19);
        exprLfo.shape = edgeCurve (first + 20, 2);
        n.chop.gap = edge (first + 22);
        n.chop.shapePoints = edgeCurve (first + 23, 2);
        n.chop.gapPoints = edgeCurve (first + 25, 3);
        n.chop.sliceTimes = { edge (first + 28), edge (first + 29) };
        n.chop.ranges = { { edge (first + 30), edge (first + 31) } };
        return n;
    }

    void fillWithEdgeSketch (GlimmerodeAudioProcessor& p)
    {
        juce::XmlElement named ("Glimmerode");
        named.setAttribute ("instanceName", juce::String::fromUTF8 ("Bass & <Lead> \"\xc3\xa9\" \xf0\x9f\x8e\xb9\n"));
        restore (p, binaryOf (named));

        fillWithSketch (p, 3);
        auto notes = p.getNoteSequence().getNotes();
        for (int i = 0; i < kNumEdgeValues; i += 4)
            notes.push_back (edgeNote (i));

        // A long drawn curve with exact, machine-independent values.
        NoteData drawn;
        drawn.startBeat = 64.0;
        for (int i = 0; i < 300; ++i)
            drawn.pitchPoints.emplace_back (i / 299.0, ((i * 37) % 101) / 13.0 - 3.0);
        notes.push_back (drawn);
        p.getNoteSequence().replaceAllNotes (notes);

        auto lanes = p.getNoteSequence().getCCLanes();
        lanes[0].name = "Lane <1> & \"quoted\" 'apos' >";
        lanes[1].name = juce::String::fromUTF8 ("Crescendo \xe2\x80\x93 \xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xb9");
        lanes[2].name = "tab\tnew\nline\rend";
        lanes[2].points = edgeCurve (3, 12);
        p.getNoteSequence().setCCLanes (lanes);

        p.getTriggerCues()[0].name = juce::String::fromUTF8 ("Cue \xe2\x9c\x93 <&>");
    }

    juce::String sectionsText (const juce::XmlElement& doc)
    {
        return textOf (*doc.getChildByName ("Notes")) + "\n" + textOf (*doc.getChildByName ("CCLanes")) + "\n";
    }
}

TEST_F (StateTest, TheNotesAndLanesOfAnEdgeSketchKeepTheirExactText)
{
    GlimmerodeAudioProcessor processor;
    fillWithEdgeSketch (processor);
    const auto doc = documentOf (processor);
    ASSERT_NE (doc, nullptr);

    const auto expected = sectionsFixture().loadFileAsString();
    ASSERT_TRUE (expected.isNotEmpty()) << sectionsFixture().getFullPathName();
    EXPECT_TRUE (sectionsText (*doc) == expected);
}

TEST_F (StateTest, TheDocumentIsByteForByteWhatTheFrameworkWritesForItsTree)
{
    GlimmerodeAudioProcessor processor;
    fillWithEdgeSketch (processor);
    const auto bytes = stateBytes (processor);
    const auto doc = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (doc, nullptr);

    const auto reference = binaryOf (*doc);
    EXPECT_EQ (bytes.getSize(), reference.getSize());
    EXPECT_TRUE (bytes == reference);
}
