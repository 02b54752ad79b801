// The ids of the expression editor's lane menus: which lane controller a result or a mapped
// plug-in parameter stands for.
#pragma once

#include <optional>

/** The lane controller an add-lane menu result stands for (-99 learn), or nothing. */
std::optional<int> laneIdForMenuResult (int result);

/** The lane controller of mapped parameter j: -(1000 + j). */
int laneIdForMappedParameter (int parameterIndex);
