/*
 * Turns a UI scale factor into whole pixels: 32 at scale 1, 48 at 1.5.
 */
#include "hosting/panels/FloatHostBarHeight.h"

#include "theme/UiFonts.h"

#include <cmath>

namespace
{
constexpr float kUnscaledBarHeight = 32.0f;
}

int floatHostBarHeight()
{
    return floatHostBarHeightAtScale (currentUiScaleFactor());
}

int floatHostBarHeightAtScale (float scale)
{
    return (int) std::lround (kUnscaledBarHeight * scale);
}
