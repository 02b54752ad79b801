#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

/** A process-wide text log ("mpe_record.log" in the product folder) for tracing what the engine
    does with MIDI while a take is recorded or played. Closed by default; switched on and off by
    marker files on the Desktop (see pollMpeRecordLogMarkers).

    Threading: writers run on the audio thread and the message thread. While closed, a write costs
    one atomic read and nothing else. While open, every line takes the log's mutex, so the audio
    thread may wait for another writer's line or a flush: the one place it is allowed to block, and
    only while a user has asked for the log. Opening and closing run on the message thread. */
class DiagnosticLog
{
public:
    /** The process-wide log, closed when built; the file is closed at process exit. */
    static DiagnosticLog& instance();

    /** A closed log. The process uses instance(); separate logs exist for exercising the markers. */
    DiagnosticLog();
    ~DiagnosticLog();

    bool isOpen() const noexcept { return open.load (std::memory_order_acquire); }

    /** Writes one line: the whole milliseconds since the log was opened, "ms", two spaces, the
        text. Returns at once while the log is closed. */
    void write (const char* utf8Text);
    void writeString (const juce::String& text);

    /** Truncates "mpe_record.log" and starts it again with line times from 0. */
    void openMpeRecordLog();

    /** Pushes buffered lines to the file; the editor's timer calls it once a second rather than
        every line paying for a disk write. */
    void flush();

    static constexpr const char* kLogFileName = "mpe_record.log";
    static constexpr const char* kStartLine = "=== MPE Record Log Started ===";
    static constexpr const char* kStopLine = "=== STOPPED ===";

private:
    using Clock = std::chrono::steady_clock;

    friend void pollMpeRecordLogMarkers (DiagnosticLog&);

    /** Writes the stop line and closes the file. */
    void close();

    std::atomic<bool> open { false };
    std::mutex mutex;                                     // guards stream
    std::unique_ptr<juce::FileOutputStream> stream;
    std::atomic<Clock::rep> startTime { 0 };              // Clock ticks of the last opening

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagnosticLog)
};

/** Looks for "MPE_RECORD_LOG" and "MPE_RECORD_STOP" on the Desktop and opens or closes the log;
    a marker is deleted only when it changes the log's state. The opening marker is handled first,
    so both markers at once give a log holding only its start and stop lines. Message thread; the
    editor's timer calls this at most once a second. */
void pollMpeRecordLogMarkers (DiagnosticLog& log);

/** Desktop marker file names; their content does not matter. */
inline constexpr const char* kMpeRecordLogMarker = "MPE_RECORD_LOG";
inline constexpr const char* kMpeRecordStopMarker = "MPE_RECORD_STOP";
