// The plain 2-D sample that the curve reductions measure distances on. The axes are used as they
// are: no scaling between time and value.
#pragma once

struct CurveSample
{
    double x = 0.0;   // time: note time 0..1, a span's 0..1, or beats for lanes
    double y = 0.0;   // value: semitones, or 0..1 for expression curves and lanes
};
