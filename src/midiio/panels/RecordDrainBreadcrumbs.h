// The record drain's trail: one timestamped line per step of every recorded note that the editor
// moves into the sketch, so that a take which hangs or loses notes shows where. Written only while
// the user keeps raw copies of recorded takes (the record-raw-and-simplified switch).
#pragma once

#include <juce_core/juce_core.h>

/** Appends "%H:%M:%S " and the text as one line to "record_drain_breadcrumbs.log" in the product
    folder while the switch is on; a file above 1 MiB starts again with "(rotated)". Message thread. */
void appendRecordDrainBreadcrumb (const juce::String& text);

namespace RecordDrainBreadcrumbs
{
    constexpr const char* kFileName = "record_drain_breadcrumbs.log";
    constexpr juce::int64 kRotateBytes = 1 << 20;

    /** The same, into a file of the caller's choosing and without looking at the switch. */
    void appendTo (const juce::File& file, const juce::String& text);
}
