/*
 * Opens ordinary files for reading and puts into words why a path is refused. The path is examined
 * with stat before opening and the descriptor with fstat afterwards, since the path may name
 * something else by then. Both results pass through describeKind, whose empty string means an
 * ordinary file, so open returns a stream exactly when it leaves refusal empty. The stream then
 * owns the descriptor and closes it when destroyed.
 */
#include "platform/RegularFileReader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The mode comes from stat or fstat, which follow symbolic links, so a link to an ordinary
    // file counts as one.
    juce::String describeKind (mode_t mode)
    {
        if (S_ISREG (mode))
            return {};
        if (S_ISDIR (mode))
            return "It is a folder";
        if (S_ISFIFO (mode))
            return "It is a named pipe, not a file";
        if (S_ISCHR (mode) || S_ISBLK (mode))
            return "It is a device, not a file";
        if (S_ISSOCK (mode))
            return "It is a socket, not a file";
        return "It is not a file";
    }

    // Takes an errno value. ENOTDIR means that a part of the path before the last is not a folder,
    // so the file cannot exist either.
    juce::String describeOpenError (int error)
    {
        switch (error)
        {
            case ENOENT:
            case ENOTDIR:
                return "The file does not exist";
            case EACCES:
            case EPERM:
                return "There is no permission to read the file";
            case EISDIR:
                return "It is a folder";
            default:
                return "The file cannot be read (" + juce::String (std::strerror (error)) + ")";
        }
    }

    /** The descriptor of an ordinary file, read from where the last read left off. The size is
        asked afresh each time, as the framework's own file stream does. */
    class DescriptorInputStream final : public juce::InputStream
    {
    public:
        explicit DescriptorInputStream (int openDescriptor) : descriptor (openDescriptor) {}
        ~DescriptorInputStream() override { ::close (descriptor); }

        juce::int64 getTotalLength() override
        {
            struct stat info {};
            return ::fstat (descriptor, &info) == 0 ? (juce::int64) info.st_size : -1;
        }

        int read (void* destination, int maxBytesToRead) override
        {
            int total = 0;
            auto* bytes = static_cast<char*> (destination);
            // One system read may deliver less than asked, so the loop goes on until the request
            // is filled, the file ends or an error occurs. Asked for 100 bytes with 60 left, it
            // gets 60, then 0, and returns 60. A read interrupted by a signal is repeated; bytes
            // read before an error are still returned.
            while (total < maxBytesToRead)
            {
                const auto got = ::read (descriptor, bytes + total, (size_t) (maxBytesToRead - total));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                total += (int) got;
            }
            position += total;
            return total;
        }

        // A failed fstat gives a length of -1, which makes this true and lets reading loops end.
        bool isExhausted() override { return position >= getTotalLength(); }
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            // The descriptor moves first, so a refused seek leaves position matching the real
            // offset.
            if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
                return false;
            position = newPosition;
            return true;
        }

    private:
        int descriptor;
        // Mirrors the descriptor's own offset, which is 0 after opening; read and setPosition must
        // move both together.
        juce::int64 position = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DescriptorInputStream)
    };
}

namespace RegularFileReader
{
    juce::String describeNotAFile (const juce::File& file)
    {
        struct stat info {};
        // A path that stat cannot reach also gives an empty string, so an empty result does not
        // prove that the file exists.
        if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return {};
        return describeKind (info.st_mode);
    }

    // Unlike describeNotAFile, this gives a reason for an empty or unreachable path as well.
    juce::String describeUnopenable (const juce::File& file)
    {
        if (file == juce::File())
            return describeOpenError (ENOENT);
        struct stat info {};
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return describeOpenError (errno);
        return describeKind (info.st_mode);
    }

    bool isRegularFile (const juce::File& file)
    {
        struct stat info {};
        return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    std::unique_ptr<juce::InputStream> open (const juce::File& file, juce::String& refusal)
    {
        refusal.clear();
        if (file == juce::File())
        {
            refusal = "The file does not exist";
            return nullptr;
        }

        // path points into the text held by pathText, which therefore has to live until the file
        // is opened.
        const auto pathText = file.getFullPathName();
        const auto* path = pathText.toRawUTF8();
        struct stat info {};
        if (::stat (path, &info) != 0)
        {
            refusal = describeOpenError (errno);
            return nullptr;
        }
        if (refusal = describeKind (info.st_mode); refusal.isNotEmpty())
            return nullptr;

        // Without O_NONBLOCK, opening a pipe that was put in the file's place since the look
        // above would wait for a writer that may never come.
        const int descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
        {
            refusal = describeOpenError (errno);
            return nullptr;
        }

        if (::fstat (descriptor, &info) != 0)
            refusal = describeOpenError (errno);
        else
            refusal = describeKind (info.st_mode);
        // No stream owns the descriptor yet, so a refusal here has to close it by hand.
        if (refusal.isNotEmpty())
        {
            ::close (descriptor);
            return nullptr;
        }

        // An ordinary file reads the same either way; the flag is cleared so that reads wait for
        // the disk as usual.
        if (const int flags = ::fcntl (descriptor, F_GETFL); flags >= 0)
            ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK);
        return std::make_unique<DescriptorInputStream> (descriptor);
    }
}
