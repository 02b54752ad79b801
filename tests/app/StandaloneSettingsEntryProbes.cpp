// Probes of the stand-alone app's own settings file met one start after another: a start while a
// named pipe stands in its place, then a start after the pipe was replaced by a good settings file.
// The second start reads that file (a value only the file held is still there after the app saved
// on quitting) and writes its own settings into it again.
#include "StandaloneAppFixture.h"

#include <fstream>

#include <sys/stat.h>

using namespace standalonetest;

TEST_F (StandaloneApp, APipeInPlaceOfTheSettingsThenAGoodFileTheSecondStartReadsAndKeepsIt)
{
    const auto entry = home.path / ".config" / "Glimmerode.settings";
    fs::create_directories (entry.parent_path());
    ASSERT_EQ (::mkfifo (entry.c_str(), 0600), 0);

    startShowAndClose ("with-pipe");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE (fs::is_fifo (fs::symlink_status (entry))) << "the pipe was replaced";

    // The pipe goes; a good settings file, written as the framework writes it, takes its place.
    fs::remove (entry);
    {
        std::ofstream good (entry);
        good << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                "  <VALUE name=\"keptByTheUser\" val=\"seventeen\"/>\n</PROPERTIES>\n";
    }
    ASSERT_TRUE (fs::is_regular_file (entry));

    startShowAndClose ("with-good-file");
    if (HasFatalFailure())
        return;

    const auto log = readFile (home.path / "with-good-file.log");
    EXPECT_EQ (log.find ("Settings not read"), std::string::npos) << log;

    const auto after = readFile (entry);
    EXPECT_NE (after.find ("<VALUE name=\"keptByTheUser\" val=\"seventeen\"/>"), std::string::npos)
        << "the value the file held before the start is lost:\n" << after;
    EXPECT_NE (after.find ("name=\"audioSetup\""), std::string::npos) << "the app did not write its settings on quitting:\n" << after;
}
