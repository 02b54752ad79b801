/*
 * Maps a named POSIX shared-memory object into the process and keeps the view, its length and the
 * descriptor together as one state. open() first drops whatever was mapped, then creates or finds
 * the object, sizes it if it is empty and maps it; the members are filled last, so a failed call
 * leaves them at their unmapped values. Closing ends this object's mapping but leaves the name in
 * the system until removeName() unlinks it.
 */
#include "platform/SharedMemoryRegion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr mode_t kShmPermissions = 0600;
    constexpr std::size_t kMaxNameLength = 250;   // NAME_MAX less the leading slash
}

SharedMemoryRegion::~SharedMemoryRegion()
{
    close();
}

std::string SharedMemoryRegion::systemName (const std::string& name)
{
    // POSIX names are "/" followed by one path component.
    if (name.empty() || name.size() > kMaxNameLength || name.find ('/') != std::string::npos
        || name.find ('\0') != std::string::npos)
        return {};

    return "/" + name;
}

bool SharedMemoryRegion::open (const std::string& name, std::size_t sizeInBytes) noexcept
{
    close();

    try
    {
        const auto shmName = systemName (name);
        if (shmName.empty() || sizeInBytes == 0)
            return false;

        // O_EXCL lets exactly one of several racing openers create the object; the others get
        // EEXIST and open what is there. isNew remembers which, because a later failure may unlink
        // only a name this call made.
        bool isNew = true;
        int handle = ::shm_open (shmName.c_str(), O_RDWR | O_CREAT | O_EXCL, kShmPermissions);
        if (handle < 0 && errno == EEXIST)
        {
            isNew = false;
            handle = ::shm_open (shmName.c_str(), O_RDWR, kShmPermissions);
        }
        if (handle < 0)
            return false;

        struct stat info {};
        if (::fstat (handle, &info) != 0)
        {
            ::close (handle);
            return false;
        }

        // A size of 0 means the creator has not sized it yet (or we just created it): size it now.
        // An area that is non-empty but smaller would fault on access past its end: refuse it.
        const auto existing = static_cast<std::size_t> (info.st_size);
        if (existing == 0)
        {
            if (::ftruncate (handle, static_cast<off_t> (sizeInBytes)) != 0)
            {
                ::close (handle);
                if (isNew)
                    ::shm_unlink (shmName.c_str());
                return false;
            }
        }
        else if (existing < sizeInBytes)
        {
            ::close (handle);
            return false;
        }

        // Only the requested length is mapped: asking for 4096 bytes of an 8192-byte area gives a
        // view, and a size(), of 4096.
        void* mapped = ::mmap (nullptr, sizeInBytes, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
        if (mapped == MAP_FAILED)
        {
            ::close (handle);
            if (isNew)
                ::shm_unlink (shmName.c_str());
            return false;
        }

        view = mapped;
        mappedSize = sizeInBytes;
        fd = handle;
        created = isNew;
        return true;
    }
    catch (...)
    {
        // Building the name can throw for lack of memory, which must not leave a noexcept
        // function.
        close();
        return false;
    }
}

void SharedMemoryRegion::close() noexcept
{
    if (view != nullptr)
        ::munmap (view, mappedSize);
    // 0 is a valid descriptor, so -1 marks none.
    if (fd >= 0)
        ::close (fd);

    // The reset makes a repeated close() do nothing, as when the destructor follows an explicit
    // call.
    view = nullptr;
    mappedSize = 0;
    fd = -1;
    created = false;
}

bool SharedMemoryRegion::removeName (const std::string& name) noexcept
{
    try
    {
        const auto shmName = systemName (name);
        return ! shmName.empty() && ::shm_unlink (shmName.c_str()) == 0;
    }
    catch (...)
    {
        return false;
    }
}
