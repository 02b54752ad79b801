// The game-controller cursor: waking, recentring, moving by the squared deflection, its limits and
// its time-out, on a clock the test drives.
#include "pianoroll/core/GamepadCursor.h"

#include <gtest/gtest.h>

namespace
{
struct Cursor : ::testing::Test
{
    // The clock reads the member on every call, so a test lets time pass by adding to now, without
    // sleeping.
    Cursor() { cursor.wallClockMs = [this] { return now; }; }

    GamepadState stick (float x, float y)
    {
        GamepadState s;
        s.connected = true;
        s.leftX = x;
        s.leftY = y;
        return s;
    }

    // The visible range is beats 8 to 16 and notes 48 to 72, which puts the centre at beat 12 and
    // pitch 60.
    void tick (float x, float y) { cursor.update (stick (x, y), 8.0, 16.0, 48, 72, 1.0f); }

    std::int64_t now = 100000;
    GamepadCursor cursor;
};
} // namespace

TEST_F (Cursor, WakesOnTheVisibleCentreAndMovesByTheSquaredDeflection)
{
    tick (0.01f, -0.01f);
    EXPECT_FALSE (cursor.active) << "0.01 neither moves nor wakes";
    EXPECT_EQ (cursor.beat, 0.0);

    tick (0.5f, 0.0f);
    ASSERT_TRUE (cursor.active);
    EXPECT_NEAR (cursor.beat, 12.0 + 0.0125, 1.0e-9) << "recentred, then a quarter of 0.05";
    EXPECT_NEAR (cursor.pitch, 60.0, 1.0e-9);

    tick (0.0f, -1.0f);
    EXPECT_NEAR (cursor.pitch, 60.08, 1.0e-9) << "pushing up raises the pitch";
    EXPECT_EQ (cursor.note, 60);
    EXPECT_NEAR (cursor.blinkPhase, 0.04f, 1.0e-6f);
}

TEST_F (Cursor, StaysInsideTheRollAndHidesAfterFiveSeconds)
{
    tick (-1.0f, 1.0f);
    // The last argument is ten times that of tick(), which lets 400 updates reach both ends of the
    // grid.
    for (int i = 0; i < 400; ++i)
        cursor.update (stick (-1.0f, -1.0f), 8.0, 16.0, 48, 72, 10.0f);
    EXPECT_EQ (cursor.beat, 0.0);
    EXPECT_EQ (cursor.pitch, 127.0);
    EXPECT_EQ (cursor.note, 127);

    // The pause counts from the last movement. The centred tick at 5000 ms is no movement and does
    // not restart it, so one more millisecond is enough to hide the cursor.
    now += 5000;
    tick (0.0f, 0.0f);
    EXPECT_TRUE (cursor.active) << "5 s exactly is not yet a pause";
    now += 1;
    tick (0.0f, 0.0f);
    EXPECT_FALSE (cursor.active);
    EXPECT_EQ (cursor.pitch, 127.0) << "it stays where it was";

    // 0.2 squared is 0.04, times 0.05 gives 0.002 beats from the centre at 12.
    tick (0.2f, 0.0f);
    EXPECT_NEAR (cursor.beat, 12.0 + 0.002, 1.0e-9) << "the next movement recentres first";

    auto off = stick (1.0f, 0.0f);
    off.connected = false;
    cursor.update (off, 8.0, 16.0, 48, 72, 1.0f);
    EXPECT_NEAR (cursor.beat, 12.002, 1.0e-9) << "no controller, no movement";
}
