/*
 * Checks a log that is opened and stopped by marker files on the desktop. Each poll handles the
 * opening marker first and the stop marker second, and deletes a marker it acts on. Opening starts
 * an empty file with a start line, each write adds a line with its elapsed time, and stopping adds
 * a stop line. A marker that does not fit the log's current state stays in place for a later poll.
 */
#include "RedirectedFolders.h"

#include "settings/DiagnosticLog.h"

#include <atomic>
#include <regex>
#include <thread>

namespace
{
class DiagnosticLogMarkers : public RedirectedFolders
{
protected:
    juce::File logFile() const { return productFolder().getChildFile ("mpe_record.log"); }
    juce::File openMarker() const { return desktop.getChildFile ("MPE_RECORD_LOG"); }
    juce::File stopMarker() const { return desktop.getChildFile ("MPE_RECORD_STOP"); }

    // The text is arbitrary, since only the presence of the marker as a file counts. A failed
    // ASSERT returns from this helper only, not from the test that called it.
    static void place (const juce::File& marker) { ASSERT_TRUE (marker.replaceWithText ("anything")); }

    juce::String logText() const { return logFile().loadFileAsString(); }

    DiagnosticLog log;
};

// Lines end in CR LF, so tests that split the text at the line feed still see a carriage return at
// the end of each line.
const juce::String startLine = "=== MPE Record Log Started ===\r\n";
const juce::String stopLine = "=== STOPPED ===\r\n";
} // namespace

TEST_F (DiagnosticLogMarkers, BothMarkersOnAClosedLogOpenAndCloseItInOnePoll)
{
    place (openMarker());
    place (stopMarker());

    pollMpeRecordLogMarkers (log);

    EXPECT_FALSE (log.isOpen());
    EXPECT_EQ (logText(), startLine + stopLine);
    EXPECT_FALSE (openMarker().exists());
    EXPECT_FALSE (stopMarker().exists());
}

TEST_F (DiagnosticLogMarkers, LinesCarryMillisecondsSinceOpeningThenTwoSpaces)
{
    place (openMarker());
    pollMpeRecordLogMarkers (log);
    ASSERT_TRUE (log.isOpen());

    log.write ("RAW BEND ch=2 value=8192");
    // The two escaped bytes form one character outside ASCII, which must survive both the write
    // and the reading back.
    log.writeString (juce::String (juce::CharPointer_UTF8 ("ENG note-on id=7 \xc3\xa9")));
    log.flush();

    juce::StringArray lines;
    lines.addTokens (logText(), "\n", {});
    ASSERT_EQ (lines.size(), 4) << "three lines and the empty tail after the last line break";
    EXPECT_EQ (lines[0], "=== MPE Record Log Started ===\r");

    // The elapsed time differs from run to run, so the pattern accepts any digits and captures
    // only the text after the two spaces.
    const std::regex timed ("^[0-9]+ms  (.*)\r$");
    std::smatch match;
    const std::string first = lines[1].toStdString();
    ASSERT_TRUE (std::regex_match (first, match, timed)) << first;
    EXPECT_EQ (match[1], "RAW BEND ch=2 value=8192");
    const std::string second = lines[2].toStdString();
    ASSERT_TRUE (std::regex_match (second, match, timed)) << second;
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (match[1].str().c_str())),
               juce::String (juce::CharPointer_UTF8 ("ENG note-on id=7 \xc3\xa9")));
    EXPECT_TRUE (lines[3].isEmpty());

    place (stopMarker());
    pollMpeRecordLogMarkers (log);
    // The stop line follows the last entry directly and carries no time of its own.
    EXPECT_TRUE (logText().endsWith (juce::String (juce::CharPointer_UTF8 ("ENG note-on id=7 \xc3\xa9\r\n")) + stopLine));
}

TEST_F (DiagnosticLogMarkers, WritesToAClosedLogLeaveTheFileUnchanged)
{
    place (openMarker());
    pollMpeRecordLogMarkers (log);
    log.write ("kept");
    place (stopMarker());
    pollMpeRecordLogMarkers (log);
    // Read after the stop, so it already ends with the stop line and a late write would show as a
    // difference.
    const auto closedText = logText();

    log.write ("RAW lost");
    log.writeString ("RAW lost too");
    log.flush();

    EXPECT_EQ (logText(), closedText);
    EXPECT_TRUE (closedText.contains ("ms  kept\r\n"));
}

TEST_F (DiagnosticLogMarkers, OpeningMarkerOnAnOpenLogStaysUntilTheLogIsStoppedThenTruncatesIt)
{
    place (openMarker());
    pollMpeRecordLogMarkers (log);
    log.write ("first session");

    place (openMarker());
    pollMpeRecordLogMarkers (log);
    EXPECT_TRUE (openMarker().existsAsFile());
    EXPECT_TRUE (log.isOpen());

    place (stopMarker());
    pollMpeRecordLogMarkers (log);
    EXPECT_FALSE (log.isOpen());
    EXPECT_TRUE (openMarker().existsAsFile()) << "the stop poll handled the opening marker before the stop";

    // The marker left over from the first session now meets a closed log, so this poll opens it
    // again. Finding only the start line shows that the earlier session was truncated.
    pollMpeRecordLogMarkers (log);
    EXPECT_TRUE (log.isOpen());
    EXPECT_FALSE (openMarker().exists());
    log.flush();
    EXPECT_EQ (logText(), startLine);
}

TEST_F (DiagnosticLogMarkers, StopMarkerOnAClosedLogWaitsForTheNextOpening)
{
    place (stopMarker());
    // Polled twice to show that the waiting marker is neither used up nor the cause of a log file
    // being created.
    pollMpeRecordLogMarkers (log);
    pollMpeRecordLogMarkers (log);
    EXPECT_TRUE (stopMarker().existsAsFile());
    EXPECT_FALSE (logFile().exists());

    place (openMarker());
    // The opening marker opens the log, and the stop marker that was waiting then applies within
    // the same poll.
    pollMpeRecordLogMarkers (log);

    EXPECT_FALSE (log.isOpen());
    EXPECT_FALSE (stopMarker().exists());
    EXPECT_EQ (logText(), startLine + stopLine);
}

TEST_F (DiagnosticLogMarkers, FoldersNamedLikeMarkersAreIgnored)
{
    ASSERT_TRUE (openMarker().createDirectory().wasOk());
    pollMpeRecordLogMarkers (log);
    EXPECT_FALSE (log.isOpen());
    EXPECT_TRUE (openMarker().isDirectory());

    // Opened by a direct call, because the folder made above occupies the opening marker's name.
    log.openMpeRecordLog();
    ASSERT_TRUE (stopMarker().createDirectory().wasOk());
    pollMpeRecordLogMarkers (log);
    EXPECT_TRUE (log.isOpen());
}

TEST_F (DiagnosticLogMarkers, LogThatCannotCreateItsFileIsOpenButWritesNothing)
{
    // A folder at the log's own path keeps the file from being created.
    ASSERT_TRUE (logFile().createDirectory().wasOk());

    place (openMarker());
    pollMpeRecordLogMarkers (log);
    // Being open is a state of the log and does not depend on having a file, so the stop marker
    // below still finds a session to end.
    EXPECT_TRUE (log.isOpen());
    log.write ("RAW nowhere");
    log.flush();

    place (stopMarker());
    pollMpeRecordLogMarkers (log);
    EXPECT_FALSE (log.isOpen());
    EXPECT_TRUE (logFile().isDirectory());
}

TEST_F (DiagnosticLogMarkers, ReopeningAnOpenLogStartsAFreshFile)
{
    log.openMpeRecordLog();
    log.write ("old session");

    // There is no stop in between, so this call itself must drop the line of the first session.
    log.openMpeRecordLog();
    log.write ("new session");
    log.flush();

    const auto text = logText();
    EXPECT_TRUE (text.startsWith (startLine));
    EXPECT_FALSE (text.contains ("old session"));
    EXPECT_TRUE (text.contains ("ms  new session\r\n"));
}

TEST_F (DiagnosticLogMarkers, LinesFromAnotherThreadStayWholeAcrossOpeningAndClosing)
{
    constexpr int kSessions = 25;
    std::atomic<bool> running { true };

    // Writes without regard to the log's state, so its calls can fall before, during or after an
    // opening or a stop. Those that meet a closed log are dropped.
    std::thread audioLikeWriter ([this, &running]
    {
        for (int n = 0; running.load (std::memory_order_acquire); ++n)
            log.write ((n % 2) == 0 ? "RAW BEND ch=2" : "ENG path=MPE");
    });

    for (int session = 0; session < kSessions; ++session)
    {
        place (openMarker());
        pollMpeRecordLogMarkers (log);
        log.flush();
        place (stopMarker());
        pollMpeRecordLogMarkers (log);
        ASSERT_FALSE (log.isOpen());
    }

    running.store (false, std::memory_order_release);
    audioLikeWriter.join();

    juce::StringArray lines;
    lines.addTokens (logText(), "\n", {});
    // Each opening truncates the file, so only the last of the 25 sessions is left. It may hold no
    // timed line at all, since the writer is not synchronised with the polls; three entries are
    // then the start line, the stop line and the empty tail.
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "=== MPE Record Log Started ===\r");
    EXPECT_EQ (lines[lines.size() - 2], "=== STOPPED ===\r");
    EXPECT_TRUE (lines[lines.size() - 1].isEmpty());

    const std::regex timed ("^[0-9]+ms  (RAW BEND ch=2|ENG path=MPE)\r$");
    for (int i = 1; i < lines.size() - 2; ++i)
        EXPECT_TRUE (std::regex_match (lines[i].toStdString(), timed)) << lines[i];
}
