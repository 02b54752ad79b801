/*
 * Checks who holds the section by asking from a second thread, because the holder's own attempt
 * succeeds by re-entry and would prove nothing.
 */
#include "platform/RecursiveCriticalSection.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
    bool tryEnterFromOtherThread (RecursiveCriticalSection& section)
    {
        // The thread that enters also exits, and get() waits for it, so the probe leaves the
        // section as it found it.
        return std::async (std::launch::async, [&section]
        {
            const bool entered = section.tryEnter();
            if (entered)
                section.exit();
            return entered;
        }).get();
    }
}

TEST (RecursiveCriticalSection, TryEnterFromAnotherThreadFailsWhileHeldAndSucceedsAfterExit)
{
    RecursiveCriticalSection section;

    section.enter();
    EXPECT_FALSE (tryEnterFromOtherThread (section));

    section.exit();
    EXPECT_TRUE (tryEnterFromOtherThread (section));
}

TEST (RecursiveCriticalSection, HolderReentersAndKeepsItUntilTheLastExit)
{
    RecursiveCriticalSection section;

    section.enter();
    ASSERT_TRUE (section.tryEnter());   // the holder never blocks on itself
    section.enter();

    // Three entries less two exits leave one, so others stay shut out.
    section.exit();
    section.exit();
    EXPECT_FALSE (tryEnterFromOtherThread (section));

    section.exit();
    EXPECT_TRUE (tryEnterFromOtherThread (section));
}
