// The pull of an LFO depth drag towards whole numbers.
#pragma once

/** For x of at least 1, the whole number nearest to x when it lies within 0.12, else x (LFO depth drags). */
double snapToWholeIfClose (double x);
