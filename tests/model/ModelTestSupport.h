// Small fixtures shared by the note-store tests: point lists, spans and whole-record comparison.
#pragma once

#include <gtest/gtest.h>

#include "model/NoteSequence.h"

#include <vector>

namespace modeltest
{
    // Handles, handlesBroken and origin keep what the two-argument constructor gives them, so a
    // test that needs a handle sets it on the point afterwards, as the re-timing tests do with
    // handleOutX.
    inline PitchPoint pt (double t, double v) { return PitchPoint (t, v); }

    // Fields without a parameter, such as startValue, cycles and depth, keep their defaults. An
    // anchor of -1 leaves that end free; 0 or above is an index into the note's pitchPoints, and
    // the caller must keep t0 and t1 in step with the points it names.
    inline LfoSpan span (double t0, double t1, int ai0 = -1, int ai1 = -1, std::vector<PitchPoint> rendered = {})
    {
        LfoSpan s;
        s.t0 = t0;
        s.t1 = t1;
        s.ai0 = ai0;
        s.ai1 = ai1;
        s.renderedPoints = std::move (rendered);
        return s;
    }

    inline ExpressionLfoSpan exprSpan (int type, double t0, double t1, int ai0 = -1, int ai1 = -1,
                                       std::vector<PitchPoint> rendered = {})
    {
        ExpressionLfoSpan s;
        s.type = type;
        s.t0 = t0;
        s.t1 = t1;
        s.ai0 = ai0;
        s.ai1 = ai1;
        s.renderedPoints = std::move (rendered);
        return s;
    }

    inline std::vector<double> times (const std::vector<PitchPoint>& points)
    {
        std::vector<double> t;
        for (const auto& p : points)
            t.push_back (p.time);
        return t;
    }

    inline std::vector<double> values (const std::vector<PitchPoint>& points)
    {
        std::vector<double> v;
        for (const auto& p : points)
            v.push_back (p.value);
        return v;
    }

    // Compares doubles exactly, without a tolerance. That suits curves that must come through an
    // edit untouched or copied; times that an edit recalculates are checked one by one with
    // EXPECT_DOUBLE_EQ instead.
    inline bool samePoints (const std::vector<PitchPoint>& a, const std::vector<PitchPoint>& b)
    {
        // The sizes must match before the loop, because it indexes b with positions taken from a.
        if (a.size() != b.size())
            return false;

        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].handleInX != b[i].handleInX
                || a[i].handleInY != b[i].handleInY || a[i].handleOutX != b[i].handleOutX
                || a[i].handleOutY != b[i].handleOutY || a[i].handlesBroken != b[i].handlesBroken
                || a[i].origin != b[i].origin)
                return false;

        return true;
    }

    // A template because LfoSpan and ExpressionLfoSpan are separate types that share the members
    // read here. The rendered points are compared as well as the parameters, so a span whose
    // stored rendering changed counts as different even when its settings did not.
    template <typename Span>
    bool sameSpan (const Span& a, const Span& b)
    {
        return a.t0 == b.t0 && a.t1 == b.t1 && a.startValue == b.startValue && a.endValue == b.endValue
            && a.ai0 == b.ai0 && a.ai1 == b.ai1 && a.cycles == b.cycles && a.depth == b.depth
            && a.tiedEndpoints == b.tiedEndpoints && a.perpMode == b.perpMode
            && samePoints (a.shape, b.shape) && samePoints (a.depthEnv, b.depthEnv)
            && samePoints (a.speedEnv, b.speedEnv) && samePoints (a.renderedPoints, b.renderedPoints);
    }

    // Compares position by position: the same spans in another order count as different, which
    // matters because the store addresses spans by index.
    template <typename Span>
    bool sameSpans (const std::vector<Span>& a, const std::vector<Span>& b)
    {
        if (a.size() != b.size())
            return false;

        for (std::size_t i = 0; i < a.size(); ++i)
            if (! sameSpan (a[i], b[i]))
                return false;

        return true;
    }

    /** Every field a note carries, curves and spans included. */
    inline void expectSameNote (const NoteData& a, const NoteData& b)
    {
        EXPECT_EQ (a.id, b.id);
        EXPECT_EQ (a.noteNumber, b.noteNumber);
        EXPECT_EQ (a.microPitch, b.microPitch);
        EXPECT_EQ (a.startBeat, b.startBeat);
        EXPECT_EQ (a.lengthBeats, b.lengthBeats);
        EXPECT_EQ (a.velocity, b.velocity);
        EXPECT_EQ (a.releaseVelocity, b.releaseVelocity);
        // samePoints returns a bare bool, so a failure would print no values; the message says
        // which curve of which note differed.
        EXPECT_TRUE (samePoints (a.pitchPoints, b.pitchPoints)) << "pitch of note " << a.id;
        EXPECT_TRUE (samePoints (a.pressurePoints, b.pressurePoints)) << "pressure of note " << a.id;
        EXPECT_TRUE (samePoints (a.slidePoints, b.slidePoints)) << "slide of note " << a.id;
        EXPECT_TRUE (samePoints (a.panPoints, b.panPoints)) << "pan of note " << a.id;
        EXPECT_EQ (a.pressureEdited, b.pressureEdited);
        EXPECT_EQ (a.ghosted, b.ghosted);
        EXPECT_EQ (a.colourA, b.colourA);
        EXPECT_EQ (a.stackGroup, b.stackGroup);
        EXPECT_TRUE (sameSpans (a.lfoSpans, b.lfoSpans)) << "LFO spans of note " << a.id;
        EXPECT_TRUE (sameSpans (a.expressionLfoSpans, b.expressionLfoSpans)) << "expression spans of note " << a.id;
        EXPECT_EQ (a.hasChop, b.hasChop);
        EXPECT_EQ (a.chop.rangeStart, b.chop.rangeStart);
        EXPECT_EQ (a.chop.rangeEnd, b.chop.rangeEnd);
        EXPECT_EQ (a.chop.sliceTimes, b.chop.sliceTimes);
    }

    inline void expectSameNotes (const std::vector<NoteData>& a, const std::vector<NoteData>& b)
    {
        // A fatal assertion leaves this helper but not the test that called it. It is needed
        // because the loop would otherwise read past the end of the shorter list.
        ASSERT_EQ (a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            expectSameNote (a[i], b[i]);
    }

    inline void expectSameLanes (const std::vector<CCLane>& a, const std::vector<CCLane>& b)
    {
        // Lanes are matched by position, not by id, so a change in their order fails too. The size
        // check guards the indexing below.
        ASSERT_EQ (a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].id, b[i].id);
            EXPECT_EQ (a[i].cc, b[i].cc);
            EXPECT_EQ (a[i].channel, b[i].channel);
            EXPECT_EQ (a[i].name, b[i].name);
            EXPECT_EQ (a[i].label, b[i].label);
            EXPECT_EQ (a[i].colour, b[i].colour);
            EXPECT_EQ (a[i].defaultValue, b[i].defaultValue);
            EXPECT_TRUE (samePoints (a[i].points, b[i].points)) << "points of lane " << a[i].id;
            EXPECT_TRUE (sameSpans (a[i].lfoSpans, b[i].lfoSpans)) << "spans of lane " << a[i].id;
        }
    }

    /** The one note of a store, read back under its mutex. */
    inline NoteData noteById (const NoteSequence& seq, int id)
    {
        // The note is returned by value, so it does not follow later edits of the store; tests
        // call this again after each edit they want to see.
        for (const auto& n : seq.getNotes())
            if (n.id == id)
                return n;

        // ADD_FAILURE records the failure without returning, which lets it stand in a function
        // with a result, where ASSERT macros cannot be used. The caller goes on with a default
        // note, so further failures may follow this one.
        ADD_FAILURE() << "no note " << id;
        return {};
    }
} // namespace modeltest
