// The groove activity test and the defaults of a new groove record.
#include "dialogs/GrooveSettings.h"

#include <gtest/gtest.h>

TEST (GrooveSettings, ANewRecordHasTheDefaultsAndIsInactive)
{
    const GrooveSettings g;
    EXPECT_FALSE (g.enabled);
    EXPECT_EQ (g.stepsPerBeat, 4);
    EXPECT_EQ (g.amount, 1.0f);
    EXPECT_EQ (g.tail, 1.0f);
    EXPECT_TRUE (g.stepTemplate.empty());
    EXPECT_EQ (g.templateBeats, 4.0);
    EXPECT_EQ (g.trailingBeats, 4.0);
    EXPECT_FALSE (g.isActive());

    // The copy is changed first and then copied again into a const record, so the 2.0 read back
    // has been through two copies and shows the field travels with the record.
    GrooveSettings copy = g;
    copy.trailingBeats = 2.0;
    const GrooveSettings copied = copy;
    EXPECT_EQ (copied.trailingBeats, 2.0);
}

// Swing and accent count by magnitude after scaling by the amount, and must lie strictly above
// 1e-4. Swing 0.0002 passes at amount 1, but at amount 0.0001 only 2e-8 is left. Tighten and tail
// never make a groove active by themselves, and a cleared enabled flag overrules a swing of 0.5.
TEST (GrooveSettings, IsActiveFollowsItsTruthTable)
{
    struct Case { const char* name; bool enabled; float amount, swing, accent; bool withTemplate; float tighten, tail; bool active; };
    const Case cases[] = {
        { "only enabled", true, 1.0f, 0.0f, 0.0f, false, 0.0f, 1.0f, false },
        { "swing 0.0002", true, 1.0f, 0.0002f, 0.0f, false, 0.0f, 1.0f, true },
        { "swing 0.0002 at amount 0.0001", true, 0.0001f, 0.0002f, 0.0f, false, 0.0f, 1.0f, false },
        { "swing exactly 1e-4", true, 1.0f, 1.0e-4f, 0.0f, false, 0.0f, 1.0f, false },
        { "negative swing", true, 1.0f, -0.5f, 0.0f, false, 0.0f, 1.0f, true },
        { "accent only", true, 1.0f, 0.0f, -0.3f, false, 0.0f, 1.0f, true },
        { "one-entry template", true, 1.0f, 0.0f, 0.0f, true, 0.0f, 1.0f, true },
        { "tighten and tail only", true, 1.0f, 0.0f, 0.0f, false, 1.0f, 0.5f, false },
        { "swing while disabled", false, 1.0f, 0.5f, 0.0f, false, 0.0f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        GrooveSettings g;
        g.enabled = c.enabled;
        g.amount = c.amount;
        g.swing = c.swing;
        g.accent = c.accent;
        g.tighten = c.tighten;
        g.tail = c.tail;

        // Without this the template stays empty, so the other rows test the numeric fields alone.
        if (c.withTemplate)
            g.stepTemplate = { 0.1f };

        EXPECT_EQ (g.isActive(), c.active) << c.name;
    }
}
