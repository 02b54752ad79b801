// Only an ordinary file is opened for reading; anything else in its place is refused at once with
// what it is, and a link to an ordinary file reads as that file.
#include "platform/RegularFileReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    // Gives each test a new folder under a random name, so that the files, links and pipes it
    // makes cannot meet those of another run.
    class RegularFileReaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_gate_" + juce::Uuid().toString());
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        void TearDown() override
        {
            if (socketDescriptor >= 0)
                ::close (socketDescriptor);
            folder.deleteRecursively();
        }

        juce::File at (const char* name) const { return folder.getChildFile (name); }

        // Binding is what creates the socket's entry in the folder. The descriptor stays open
        // until TearDown closes it; the fixture has room for one, so a test calls this once. The
        // full path has to fit in sun_path.
        juce::File makeSocket (const char* name)
        {
            const auto file = at (name);
            socketDescriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
            EXPECT_EQ (::bind (socketDescriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
            return file;
        }

        juce::File folder;
        // Zero is a valid descriptor, so -1 marks that no socket was made.
        int socketDescriptor = -1;
    };
}

TEST_F (RegularFileReaderTest, OnlyAnOrdinaryFileOpensAndAnythingElseSaysWhatItIs)
{
    ASSERT_TRUE (at ("song.txt").replaceWithText ("twelve bytes"));
    ASSERT_EQ (::symlink (at ("song.txt").getFullPathName().toRawUTF8(), at ("link.txt").getFullPathName().toRawUTF8()), 0);
    // Nothing holds the writing end, so an ordinary blocking open for reading would wait here
    // without end.
    ASSERT_EQ (::mkfifo (at ("pipe.txt").getFullPathName().toRawUTF8(), 0600), 0);
    // A link whose target is a device: the refusal has to come from what the link leads to, not
    // from the link itself.
    ASSERT_EQ (::symlink ("/dev/zero", at ("zero.txt").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (at ("folder.txt").createDirectory().wasOk());

    // An empty refusal means the file must open. A path that runs through an ordinary file, as
    // song.txt/inside.txt does, counts as missing, and so does an empty File.
    const struct { juce::File file; juce::String refusal; } cases[] = {
        { at ("song.txt"), "" },
        { at ("link.txt"), "" },
        { at ("missing.txt"), "The file does not exist" },
        { at ("song.txt/inside.txt"), "The file does not exist" },
        { at ("pipe.txt"), "It is a named pipe, not a file" },
        { at ("zero.txt"), "It is a device, not a file" },
        { juce::File ("/dev/urandom"), "It is a device, not a file" },
        { at ("folder.txt"), "It is a folder" },
        { makeSocket ("socket.txt"), "It is a socket, not a file" },
        { juce::File(), "The file does not exist" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        // On a thread of its own, so that an open that waits on the pipe fails instead of hanging.
        auto task = std::async (std::launch::async, [&c]
        {
            juce::String refusal;
            auto stream = RegularFileReader::open (c.file, refusal);
            // The dash stands for a null stream, which keeps a refusal apart from a stream that
            // opened and read nothing.
            return std::make_pair (stream != nullptr ? stream->readEntireStreamAsString() : juce::String ("-"), refusal);
        });
        if (task.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the open waited for more than 5 s";
            // The future's destructor waits for its task, so a stuck open has to be freed before
            // the loop moves on. Opening the pipe for writing releases the blocked reader, and
            // closing it again gives that reader end of file. O_NONBLOCK makes this open fail at
            // once when no reader is there, and the loop tries again after 20 ms.
            while (task.wait_for (std::chrono::milliseconds (20)) != std::future_status::ready)
                if (const int writer = ::open (c.file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    ::close (writer);
            continue;
        }
        const auto [text, refusal] = task.get();
        EXPECT_EQ (refusal, c.refusal);
        EXPECT_EQ (text, c.refusal.isEmpty() ? juce::String ("twelve bytes") : juce::String ("-"));
        // The description covers only things that exist and are not ordinary files. For pipe.txt
        // it equals the refusal; for missing.txt and song.txt it is empty.
        EXPECT_EQ (RegularFileReader::describeNotAFile (c.file),
                   c.refusal.startsWith ("It is") ? c.refusal : juce::String()) << "the look without opening agrees";
        EXPECT_EQ (RegularFileReader::isRegularFile (c.file), c.refusal.isEmpty());
    }
}

TEST_F (RegularFileReaderTest, AFileThisUserMayNotReadSaysSo)
{
    const auto locked = at ("locked.txt");
    ASSERT_TRUE (locked.replaceWithText ("secret"));
    // Mode 0 shuts out the owner too. Deleting needs rights on the folder, not on the file, so
    // TearDown can still remove it.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads a file of mode 000 (the reader table drops the privilege per thread)";

    juce::String refusal;
    EXPECT_EQ (RegularFileReader::open (locked, refusal), nullptr);
    EXPECT_EQ (refusal, "There is no permission to read the file");
}

TEST_F (RegularFileReaderTest, TheStreamReadsSeeksAndKnowsItsLength)
{
    const auto file = at ("bytes.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    juce::String refusal;
    auto stream = RegularFileReader::open (file, refusal);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 10);
    char bytes[4] {};
    EXPECT_EQ (stream->read (bytes, 4), 4);
    EXPECT_EQ (juce::String (bytes, 4), "0123");
    EXPECT_TRUE (stream->setPosition (8));
    // From position 8 of 10 only two bytes remain, so a request for 4 returns 2 and the position
    // stops at 10.
    EXPECT_EQ (stream->read (bytes, 4), 2) << "no more than the file holds";
    EXPECT_EQ (stream->getPosition(), 10);
    EXPECT_TRUE (stream->isExhausted());
}
