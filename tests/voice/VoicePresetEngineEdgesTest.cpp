// A voice preset's "Engine" element edited by hand: the spacing values are held to what a print can
// use, lists change only the routes they name, and the old single channel scope fills the gaps.
#include "voice/profiles/VoicePresetEngine.h"

#include <gtest/gtest.h>

namespace
{
struct Loaded
{
    InputRecorder recorder;
    VoiceEngine engine;
    VoicePresetEditorPart part;
};

// Returns void because ASSERT_NE leaves the function with a plain return. Malformed attributes
// therefore stop the load before the null document is dereferenced.
void load (Loaded& l, const char* attributes)
{
    const auto xml = juce::parseXML (juce::String ("<Engine ") + attributes + "/>");
    ASSERT_NE (xml, nullptr);
    readEngineElement (*xml, l.engine, l.recorder, l.part);
}
} // namespace

TEST (VoicePresetEngineEdges, expressionSpacingIsHeldBetweenTwoAndSixtyMilliseconds)
{
    // The last two cases name no attribute: the value already in the editor part is limited too,
    // so 90 falls to 60, while 15 is in range and stays.
    const struct { const char* attributes; int before, after; } cases[] = {
        { "exprSpacingMs=\"1\"", 15, 2 }, { "exprSpacingMs=\"100\"", 15, 60 }, { "exprSpacingMs=\"30\"", 15, 30 },
        { "", 90, 60 }, { "", 15, 15 },
    };
    for (const auto& c : cases)
    {
        Loaded l;
        l.part.exprSpacingMs = c.before;
        load (l, c.attributes);
        EXPECT_EQ (l.part.exprSpacingMs, c.after) << "'" << c.attributes << "' from " << c.before;
    }
}

TEST (VoicePresetEngineEdges, routeListsChangeOnlyTheRoutesTheyName)
{
    Loaded l;
    // Starting values differ from those in the lists below, so a route that was left alone can be
    // told from one that was written.
    l.part.routeSpacingMs.fill (30);
    for (auto& ms : l.engine.routeReleaseMs)
        ms.store (77);
    l.engine.routeCcScope[0].store (0);
    l.engine.routeCcScope[1].store (3);
    for (size_t r = 2; r < l.engine.routeCcScope.size(); ++r)
        l.engine.routeCcScope[r].store (0);
    load (l, "routeSpacingMs=\"1,0,-5,61\" routeReleaseMs=\"10,,20,\" routeCcScope=\"0,3,\" ccScope=\"1\"");

    // Zero is kept and -5 becomes 0, while other values are held to 2 through 60, so 1 rises to 2
    // and 61 drops to 60. The list names four routes; the other seven keep 30.
    const int spacing[] = { 2, 0, 0, 60, 30, 30, 30, 30, 30, 30, 30 };
    for (size_t r = 0; r < 11; ++r)
        EXPECT_EQ (l.part.routeSpacingMs[r], spacing[r]) << "spacing of route " << r;
    const int release[] = { 10, 77, 20, 77 };
    for (size_t r = 0; r < 4; ++r)
        EXPECT_EQ (l.engine.routeReleaseMs[r].load(), release[r]) << "release of route " << r << " (an empty token keeps it)";
    EXPECT_EQ (l.engine.routeCcScope[0].load(), 2) << "scope 0 after the list takes \"ccScope\" + 1: channel 1 only";
    // The list gave this route a scope of its own, so the single channel value does not replace
    // it.
    EXPECT_EQ (l.engine.routeCcScope[1].load(), 3);
    EXPECT_EQ (l.part.routeSlots, "") << "an Engine element without routeSlots empties the slot list";
}
