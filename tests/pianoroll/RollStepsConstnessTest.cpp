// The roll's steps structs and a const roll: the structs whose steps only read are made around a
// const roll and see it const; the structs with steps that write are made only around a roll that
// may be written, so a const function of the roll cannot reach a write through them.
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/view/RollExportSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
// Compile-time questions about how the roll's steps structs can be constructed, answered by type
// traits without building a struct or a roll. The tests put each struct through two constructor
// checks or a check of its `roll` member, so a constructor or member that changes its constness
// shows up here as a failed expectation. A struct that keeps a plain `PianoRollEditor&` yields
// false here, because that reference cannot bind to a const roll.
template <typename Steps>
constexpr bool madeAroundConstRoll = std::is_constructible_v<Steps, const PianoRollEditor&>;

// The counterpart with a writable roll. It tells a struct that refuses const from one that cannot
// be made from a roll at all.
template <typename Steps>
constexpr bool madeAroundRoll = std::is_constructible_v<Steps, PianoRollEditor&>;

// Compares the declared type of the member, reference included: a copy, a pointer or a
// `PianoRollEditor&` gives false. The constructor check alone would not show what the struct
// keeps.
template <typename Steps>
constexpr bool seesRollConst = std::is_same_v<decltype (Steps::roll), const PianoRollEditor&>;
} // namespace

TEST (RollStepsConstness, TheStepsThatOnlyReadAreMadeAroundAConstRollAndSeeItConst)
{
    EXPECT_TRUE (madeAroundConstRoll<RollCoordinateSteps> && seesRollConst<RollCoordinateSteps>);
    EXPECT_TRUE (madeAroundConstRoll<RollSnapSteps> && seesRollConst<RollSnapSteps>);
    EXPECT_TRUE (madeAroundConstRoll<RollNoteQueries> && seesRollConst<RollNoteQueries>);
    EXPECT_TRUE (madeAroundConstRoll<RollHitTestSteps> && seesRollConst<RollHitTestSteps>);
    EXPECT_TRUE (madeAroundConstRoll<RollLfoGeometry> && seesRollConst<RollLfoGeometry>);
}

// A const reference also binds to a writable object, so non-const functions of the roll can use
// these structs too.
TEST (RollStepsConstness, TheStepsThatOnlyReadAreMadeAroundAWritableRollToo)
{
    EXPECT_TRUE (madeAroundRoll<RollCoordinateSteps>);
    EXPECT_TRUE (madeAroundRoll<RollSnapSteps>);
    EXPECT_TRUE (madeAroundRoll<RollNoteQueries>);
    EXPECT_TRUE (madeAroundRoll<RollHitTestSteps>);
    EXPECT_TRUE (madeAroundRoll<RollLfoGeometry>);
}

TEST (RollStepsConstness, NoStructWithAStepThatWritesIsMadeAroundAConstRoll)
{
    EXPECT_FALSE (madeAroundConstRoll<RollLayoutUpdates>);
    EXPECT_FALSE (madeAroundConstRoll<RollNoteEditSteps>);
    EXPECT_FALSE (madeAroundConstRoll<RollAuditions>);
    EXPECT_FALSE (madeAroundConstRoll<RollExpressionGeometry>);
    EXPECT_FALSE (madeAroundConstRoll<RollExportSteps>);
    EXPECT_FALSE (madeAroundConstRoll<RollToolCommands>);
    EXPECT_FALSE (madeAroundConstRoll<RollLfoCommands>);
    EXPECT_FALSE (madeAroundConstRoll<RollPanelCommands>);
    EXPECT_FALSE (madeAroundConstRoll<RollCurveCommands>);
    EXPECT_FALSE (madeAroundConstRoll<RollPaintCommands>);

    // For these three, the false above must come from the const, since the same constructor
    // argument without const is accepted.
    EXPECT_TRUE (madeAroundRoll<RollLayoutUpdates> && madeAroundRoll<RollNoteEditSteps> && madeAroundRoll<RollPaintCommands>);
}
