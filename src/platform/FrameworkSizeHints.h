// The window manager's copy of a window's size limits. Each time the framework moves or sizes one
// of its windows it writes the window's limits (WM_NORMAL_HINTS) and then, in the same breath,
// writes the property again with the new position and size only, which replaces the limits: the
// window manager then lets the musician drag the window smaller than its content allows. Besides
// the moves and sizes the app asks for, the framework does this by itself before the first paint
// of a window and before any paint that follows three seconds without one, with no change of the
// window's bounds that a listener would see. Message thread.
#pragma once

namespace FrameworkSizeHints
{
/** From now on every write of a window's size hints on the framework's X connection that names no
    limits carries the limits last written there for that window, so that a move or resize keeps
    them. False when there is no framework X connection. Safe to call again. */
bool keepLimitsAcrossMovesAndSizes();
} // namespace FrameworkSizeHints
