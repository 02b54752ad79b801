// How many note elements of the last restored or opened document a processor could not read as
// notes (a damaged document still loads what it can, but never silently). The restore records the
// count on the thread that restores; the Open Sketch command or the editor takes it on the message
// thread and tells the musician. Kept beside the processor, keyed by it, and forgotten when it goes.
#pragma once

class GlimmerodeAudioProcessor;

namespace UnreadNotesReport
{
    /** Replaces the processor's count (0 when every note element was read). */
    void record (const GlimmerodeAudioProcessor& processor, int unreadNotes);

    /** The processor's count, which is then 0. */
    int take (const GlimmerodeAudioProcessor& processor);

    /** Drops the processor's entry; called when it is destroyed. */
    void forget (const GlimmerodeAudioProcessor& processor);
}
