// The built-in synthesizer's value maps read backwards, for the parameters that a fresh instance
// binds to it: the parameter value that gives the synthesizer the value a state document says it
// holds.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace glimmerode::hosting
{
struct SynthBinding
{
    int parameter;
    const char* stateKey;
    std::function<double (double)> valueShowing;
};

inline const std::vector<SynthBinding>& synthBindings()
{
    static const std::vector<SynthBinding> bindings {
        { 0, "bisFiltCut", [] (double hz) { return std::log (hz / 20.0) / std::log (1000.0); } },
        { 1, "bisFiltRes", [] (double r) { return r; } },
        { 2, "bisAtk", [] (double s) { return std::sqrt (s / 32.0); } },
        { 3, "bisDec", [] (double s) { return std::sqrt (s / 32.0); } },
        { 4, "bisSus", [] (double s) { return s; } },
        { 5, "bisRel", [] (double s) { return std::sqrt (s / 32.0); } },
        { 6, "bisDetune", [] (double cents) { return cents / 100.0; } },
        { 7, "bisLevel", [] (double db) { return (db + 60.0) / 66.0; } },
        { 8, "bisMacro0", [] (double v) { return v; } },
        { 11, "bisMacro3", [] (double v) { return v; } },
        { 12, "bisGlide", [] (double s) { return std::sqrt (s / 2.0); } },
        { 13, "bisVelAmt", [] (double v) { return v; } },
        { 14, "bisVelCut", [] (double octaves) { return octaves / 3.0; } },
    };
    return bindings;
}

/** One step of a mapped parameter. */
constexpr double kOneStep = 0.0001;
} // namespace glimmerode::hosting
