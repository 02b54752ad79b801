/*
 * Checks the set of registered windows through its count alone: null adds nothing, a repeat adds
 * nothing, and a removal takes out one window.
 */
#include "platform/NativeWindows.h"

#include <gtest/gtest.h>

TEST (EditorKeyboardHook, keepsEachRegisteredWindowOnceAndIgnoresNone)
{
    // The count outlives this test, so each check is relative to its starting value.
    const int before = editorKeyboardHookWindowCount();
    constexpr std::uintptr_t window = 0x5a00017, other = 0x5a00042;

    installEditorKeyboardHook (0);
    EXPECT_EQ (editorKeyboardHookWindowCount(), before) << "no window, nothing registered";

    installEditorKeyboardHook (window);
    installEditorKeyboardHook (window);
    EXPECT_EQ (editorKeyboardHookWindowCount(), before + 1) << "a window registered twice is kept once";

    installEditorKeyboardHook (other);
    EXPECT_EQ (editorKeyboardHookWindowCount(), before + 2);

    removeEditorKeyboardHook (window);
    removeEditorKeyboardHook (other);
    // Removing an absent window must leave the count alone.
    removeEditorKeyboardHook (other);
    EXPECT_EQ (editorKeyboardHookWindowCount(), before);
}
