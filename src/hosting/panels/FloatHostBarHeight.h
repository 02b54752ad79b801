// The header bar height shared by the windows that float an instrument and by the built-in
// instrument's card.
#pragma once

/** round (32 x the UI scale factor) pixels; the scale is 1 to 2. */
int floatHostBarHeight();
/** The bar's height at a given scale factor (1 = 100 %). */
int floatHostBarHeightAtScale (float scale);
