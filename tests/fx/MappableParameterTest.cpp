// The host parameters that bindings give a meaning: how the host knows them before and after a
// binding.
#include "fx/MappableParameter.h"

#include <gtest/gtest.h>

TEST (MappableParameterTest, aFreshParameterIsKnownByItsNumberIdAndFirstVersion)
{
    MappableParameter param (5);
    EXPECT_EQ (param.getParameterID(), "mappedParam5");
    EXPECT_EQ (param.getVersionHint(), 1);
    EXPECT_EQ (param.getName (64), "Param 6");
    EXPECT_FALSE (param.isMapped());

    param.setMapping (3, "", MappableParameter::kSourceInstrument);
    EXPECT_TRUE (param.isMapped());
    EXPECT_EQ (param.getName (64), "Param 6") << "a binding without a name keeps the numbered name";

    param.setMapping (3, "Cutoff", MappableParameter::kSourceInstrument);
    EXPECT_EQ (param.getName (3), "Cut");
    param.setMapping (MappableParameter::kTargetEffectMix, "FX 1 Mix", 0);
    EXPECT_FALSE (param.isMapped()) << "a slot-mix binding counts as unmapped";
}
