// A set of small non-negative keys (note numbers, or channel x stride + note) kept by the audio
// thread in fixed storage, so that inserting never allocates.
#pragma once

#include <bitset>
#include <cstddef>

template <int NumKeys>
class HeldNoteSet
{
public:
    static constexpr int kNumKeys = NumKeys;

    /** Keys outside 0 .. NumKeys - 1 are ignored. */
    void insert (int key) noexcept { if (isKey (key)) keys.set ((std::size_t) key); }
    /** True when the key was in the set. */
    bool erase (int key) noexcept
    {
        if (! contains (key))
            return false;
        keys.reset ((std::size_t) key);
        return true;
    }
    void clear() noexcept { keys.reset(); }
    bool contains (int key) const noexcept { return isKey (key) && keys.test ((std::size_t) key); }
    bool empty() const noexcept { return keys.none(); }
    int size() const noexcept { return (int) keys.count(); }

    /** Calls `visit` with each key in the set, ascending. */
    template <typename Visit>
    void forEachAscending (Visit&& visit) const
    {
        for (int key = 0; key < NumKeys; ++key)
            if (keys.test ((std::size_t) key))
                visit (key);
    }

private:
    static constexpr bool isKey (int key) noexcept { return key >= 0 && key < NumKeys; }

    std::bitset<(std::size_t) NumKeys> keys;
};
