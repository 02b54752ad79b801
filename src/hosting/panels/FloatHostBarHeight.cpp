#include "hosting/panels/FloatHostBarHeight.h"

#include "theme/UiFonts.h"

#include <cmath>

namespace
{
constexpr float kUnscaledBarHeight = 32.0f;
}

int floatHostBarHeight()
{
    return (int) std::lround (kUnscaledBarHeight * currentUiScaleFactor());
}
