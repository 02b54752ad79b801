// A named shared-memory area that another process can open under the same name (POSIX shm).
// The object lives in the system until it is removed by name, so a writer and a reader find each
// other whichever starts first; mapping failures leave the region unmapped and are reported by
// open() returning false.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

class SharedMemoryRegion
{
public:
    SharedMemoryRegion() = default;
    ~SharedMemoryRegion();

    /** Creates the area (zero-filled) or opens the existing one of that name, and maps
        `sizeInBytes` bytes read-write. Any previous mapping is closed first. Fails (false,
        nothing mapped) for an empty or malformed name, a size of 0, an existing area smaller
        than the size, or any system refusal. */
    bool open (const std::string& name, std::size_t sizeInBytes) noexcept;

    /** Unmaps the view and closes the handle; does nothing when not mapped. */
    void close() noexcept;

    bool isMapped() const noexcept { return view != nullptr; }
    /** True when the last successful open() created the area rather than finding it. */
    bool wasCreated() const noexcept { return created; }
    void* data() const noexcept { return view; }
    std::size_t size() const noexcept { return mappedSize; }

    /** Removes the name from the system; processes that have it mapped keep their view. */
    static bool removeName (const std::string& name) noexcept;

private:
    static std::string systemName (const std::string& name);

    void* view = nullptr;
    std::size_t mappedSize = 0;
    int fd = -1;
    bool created = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedMemoryRegion)
};
