// Real failing disks for one scope, to see what a save says when the system refuses it: a folder
// this thread may not write in (EACCES), and a tiny disk that fills up (ENOSPC); and a "file"
// that never ends, to see that a reader stops at its cap.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

/** Makes `folder` read-only (mode 0555) for this thread. The superuser writes anywhere whatever the
    mode, so while it runs as root the thread's file-system user becomes "nobody", which drops that
    privilege for this thread alone. isApplied() is false when a write into the folder still
    succeeds, and the test then says why it skips. */
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (const juce::File& folderToProtect) : folder (folderToProtect)
    {
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
        if (::geteuid() == 0)
        {
            constexpr uid_t kNobody = 65534;
            ::setfsuid (kNobody);
            switchedUser = ::setfsuid (kNobody) == (int) kNobody;
        }

        const auto probe = folder.getChildFile ("probe");
        applied = ! probe.create().wasOk();
        probe.deleteFile();
    }

    ~ScopedReadOnlyFolder()
    {
        if (switchedUser)
            ::setfsuid (0);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    bool isApplied() const { return applied; }

private:
    juce::File folder;
    bool switchedUser = false;
    bool applied = false;
};

/** A 64 KB memory disk mounted on `folder` (which must be empty). Needs the privilege to mount;
    isMounted() is false without it, and the test says why it skips. */
class ScopedTinyDisk
{
public:
    explicit ScopedTinyDisk (const juce::File& mountPoint) : folder (mountPoint)
    {
        folder.createDirectory();
        mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") == 0;
    }

    ~ScopedTinyDisk()
    {
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool isMounted() const { return mounted; }

    /** Fills the disk with a file of zeros, a kilobyte at a time, until no more fits; true when the
        disk is then full. */
    bool fill()
    {
        juce::FileOutputStream out (folder.getChildFile ("filler"));
        const juce::HeapBlock<char> zeros (1024, true);
        while (out.openedOk() && out.write (zeros, 1024) && out.getStatus().wasOk())
            out.flush();
        out.flush();
        return mounted && folder.getBytesFreeOnVolume() < 1024;
    }

private:
    juce::File folder;
    bool mounted = false;
};

/** A named pipe at `path` that a thread feeds with zeros while a reader keeps it open, up to
    `limit` bytes (so that a reader without a cap still ends): to a reader it is a file of size 0
    that never ends, as a device or a pipe given a file's name would be. bytesTaken() tells how
    much the reader took before it closed the pipe. */
class ScopedEndlessFile
{
public:
    ScopedEndlessFile (const juce::File& path, juce::int64 limit) : file (path)
    {
        file.deleteFile();
        std::signal (SIGPIPE, SIG_IGN);   // a write after the reader closed fails instead
        made = ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
        if (made)
            feeder = std::thread ([this, limit]
            {
                const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY);
                if (fd < 0)
                {
                    fed = true;
                    return;
                }
                const std::vector<char> zeros (65536, 0);
                while (taken < limit)
                {
                    const auto written = ::write (fd, zeros.data(), zeros.size());
                    if (written <= 0)
                        break;
                    taken += written;
                }
                ::close (fd);
                fed = true;
            });
    }

    ~ScopedEndlessFile()
    {
        finish();
        file.deleteFile();
    }

    bool isMade() const { return made; }

    /** How much the reader took; call it after the reader has closed the file. */
    juce::int64 bytesTaken()
    {
        finish();
        return taken;
    }

private:
    juce::File file;
    bool made = false;
    std::atomic<juce::int64> taken { 0 };
    std::atomic<bool> fed { false };
    std::thread feeder;

    /** Ends the feeder: one more reader that opens and closes at once frees a feeder still
        waiting for its reader, and a feeder whose reader has gone fails its next write. */
    void finish()
    {
        if (! feeder.joinable())
            return;
        // Again and again: a reader that refused the pipe without opening it leaves the feeder
        // perhaps not yet waiting when the first such reader comes and goes.
        while (! fed)
        {
            if (const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        feeder.join();
    }
};
