// The note menu and right-click menu requests: menus that open after a delay ("rightClickMode" 1)
// and the note menu's pending request, which the tick fires. Message thread only.
#pragma once

#include <cstdint>

class PianoRollEditor;

struct RollMenuRequests
{
    explicit RollMenuRequests (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    bool deferredNoteMenu = false;
    int deferredNoteMenuId = -1;
    float deferredNoteMenuX = 0.0f;
    std::int64_t deferredNoteMenuMs = 0;          // wall clock of the click
    bool deferredPointMenu = false;
    int deferredPointMenuNoteId = -1, deferredPointMenuIndex = -1;
    float deferredPointMenuX = 0.0f, deferredPointMenuY = 0.0f;
    std::int64_t deferredPointMenuMs = 0;
    bool rightPressActive = false;
};
