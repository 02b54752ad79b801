// What the tests that show a dialog in a real window share: one private X server for the whole
// test program, started before the first window opens.
#pragma once

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

/** A test that shows its dialog in a real window; skipped where no X server can be started. The
    server is one for the program: the framework stays connected to the first display it opened, so
    a second server would only take the pointer and the screen away from the windows. */
class DialogInARealWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! display().ok())
            GTEST_SKIP() << display().failure;
        ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
    }

    static glimmerode::testing::ProcessDisplay& display()
    {
        static glimmerode::testing::ProcessDisplay server;
        return server;
    }
};
