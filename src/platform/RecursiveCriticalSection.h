// Recursive critical section: the processor lock.
// Setup code (prepareToPlay, releaseResources) enters it and may re-enter it on the same thread;
// the audio thread only ever calls tryEnter, so it never waits on a holder.
#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

class RecursiveCriticalSection
{
public:
    RecursiveCriticalSection() = default;

    /** Blocks until this thread holds the section; re-entry by the holder never blocks. */
    void enter() noexcept;
    /** Takes the section when it is free or already held by this thread; never waits. */
    bool tryEnter() noexcept;
    /** Undoes one enter or successful tryEnter of this thread. */
    void exit() noexcept;

    /** Holds the section for a scope (setup threads only, never the audio thread). */
    class ScopedEnter
    {
    public:
        explicit ScopedEnter (RecursiveCriticalSection& s) noexcept : section (s) { section.enter(); }
        ~ScopedEnter() { section.exit(); }
        ScopedEnter (const ScopedEnter&) = delete;
        ScopedEnter& operator= (const ScopedEnter&) = delete;

    private:
        RecursiveCriticalSection& section;
    };

private:
    std::recursive_mutex mutex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecursiveCriticalSection)
};
