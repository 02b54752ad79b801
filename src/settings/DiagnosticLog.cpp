#include "settings/DiagnosticLog.h"

#include "platform/PlatformFolders.h"

#include <cstdio>
#include <cstring>

namespace
{
// The product's text files use CR LF line ends on every platform.
constexpr const char* kLineEnd = "\r\n";
constexpr size_t kLineEndLength = 2;

// Large enough for any 64-bit millisecond count, "ms" and the two spaces.
constexpr size_t kTimePrefixCapacity = 32;
} // namespace

DiagnosticLog& DiagnosticLog::instance()
{
    static DiagnosticLog log;
    return log;
}

DiagnosticLog::DiagnosticLog() = default;

DiagnosticLog::~DiagnosticLog()
{
    open.store (false, std::memory_order_release);
    const std::lock_guard<std::mutex> lock (mutex);
    stream.reset();
}

void DiagnosticLog::write (const char* utf8Text)
{
    if (! open.load (std::memory_order_acquire))
        return;

    // Read before the lock, so a line's time is when it was written, not when the lock was won.
    const auto now = Clock::now().time_since_epoch().count();

    const std::lock_guard<std::mutex> lock (mutex);
    if (stream == nullptr)
        return;

    // A writer that passed the open test just before a close and reopen can read a time older
    // than the new start; such a line counts as written at the start.
    const auto elapsed = Clock::duration (juce::jmax<Clock::rep> (0, now - startTime.load (std::memory_order_acquire)));
    const auto ms = static_cast<long long> (std::chrono::duration_cast<std::chrono::milliseconds> (elapsed).count());

    char prefix[kTimePrefixCapacity];
    const auto prefixLength = std::snprintf (prefix, sizeof (prefix), "%lldms  ", ms);
    if (prefixLength > 0)
        stream->write (prefix, static_cast<size_t> (prefixLength));
    if (utf8Text != nullptr)
        stream->write (utf8Text, std::strlen (utf8Text));
    stream->write (kLineEnd, kLineEndLength);
}

void DiagnosticLog::writeString (const juce::String& text)
{
    if (open.load (std::memory_order_acquire))
        write (text.toRawUTF8());
}

void DiagnosticLog::openMpeRecordLog()
{
    const auto folder = PlatformFolders::createProductFolder();
    const auto file = folder == juce::File() ? juce::File() : folder.getChildFile (kLogFileName);

    {
        // Reopening an open log starts a fresh file instead of leaving the old stream attached
        // to a deleted file; the lock keeps writers that passed the open test off the stream
        // while it is replaced.
        const std::lock_guard<std::mutex> lock (mutex);
        stream.reset();

        if (file != juce::File())
        {
            if (file.existsAsFile())
                file.deleteFile();

            auto newStream = std::make_unique<juce::FileOutputStream> (file);
            // FileOutputStream appends; a file that could not be deleted must still start empty.
            if (newStream->openedOk() && newStream->setPosition (0) && newStream->truncate().wasOk())
                stream = std::move (newStream);
        }

        if (stream != nullptr)
        {
            stream->write (kStartLine, std::strlen (kStartLine));
            stream->write (kLineEnd, kLineEndLength);
        }
    }

    // Set last: writers test open first, so the stream and start time are ready before anyone
    // can write a line. A log whose file could not be created is open all the same and writes
    // nothing.
    startTime.store (Clock::now().time_since_epoch().count(), std::memory_order_release);
    open.store (true, std::memory_order_release);
}

void DiagnosticLog::close()
{
    // Cleared first so that new writers stop at the atomic; one that already passed it either
    // finishes its line before the stop line or finds the stream gone.
    open.store (false, std::memory_order_release);

    const std::lock_guard<std::mutex> lock (mutex);
    if (stream == nullptr)
        return;

    stream->write (kStopLine, std::strlen (kStopLine));
    stream->write (kLineEnd, kLineEndLength);
    stream->flush();
    stream.reset();
}

void DiagnosticLog::flush()
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (stream != nullptr)
        stream->flush();
}

void pollMpeRecordLogMarkers (DiagnosticLog& log)
{
    const auto desktop = PlatformFolders::get (PlatformFolders::Kind::desktop);
    if (desktop == juce::File())
        return;

    // A marker that cannot be deleted is acted on anyway; it stays and is seen again next poll.
    const auto openMarker = desktop.getChildFile (kMpeRecordLogMarker);
    if (openMarker.existsAsFile() && ! log.isOpen())
    {
        openMarker.deleteFile();
        log.openMpeRecordLog();
    }

    const auto stopMarker = desktop.getChildFile (kMpeRecordStopMarker);
    if (stopMarker.existsAsFile() && log.isOpen())
    {
        stopMarker.deleteFile();
        log.close();
    }
}
