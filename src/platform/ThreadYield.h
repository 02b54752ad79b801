// Gives up the rest of the calling thread's time slice (the back-off of spin loops).
#pragma once

/** Lets another ready thread run; returns at once when none is waiting. */
void yieldTimeSlice() noexcept;
