// Stereo state-variable filter (trapezoidal integration) with a saturating drive stage in front.
// One object serves both channels of a synthesizer or sampler voice.
#pragma once

class BuiltInSynthFilter
{
public:
    enum Mode
    {
        lowPass12 = 0,
        lowPass24 = 1,
        highPass12 = 2,
        bandPass12 = 3,
        notch = 4
    };

    static constexpr double minCutoffHz = 20.0;
    static constexpr double maxCutoffHz = 20000.0;

    /** Sets the rate, marks the coefficients for recomputation and zeroes every state. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Clamps to 20..20000 Hz; the coefficients are recomputed only when the value changes. */
    void setCutoff (double hz) noexcept;

    /** Clamps to 0..1; the coefficients are recomputed only when the value changes. */
    void setResonance (double newResonance) noexcept;

    /** 0 passes the input untouched; 1 saturates it fully. Takes effect on the next sample. */
    void setDrive (double newDrive) noexcept { drive = newDrive; }

    /** Any value outside the five modes passes the driven input through. */
    void setMode (int newMode) noexcept { mode = newMode; }

    /** A disabled filter returns its input unchanged, without drive. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }

    void resetStates() noexcept;

    /** Only the lowest bit of the channel number is used. */
    float processSample (float x, int channel) noexcept;

    /** Filters both channels of a block as processSample would sample by sample, but for rounding:
        the drive runs in single precision over the whole block, the sections in an equivalent
        state-space form with both channels side by side. The outputs may be the inputs. */
    void processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       int numSamples) noexcept;

    double getCutoff() const noexcept { return cutoff; }
    double getResonance() const noexcept { return resonance; }
    double getDrive() const noexcept { return drive; }
    int getMode() const noexcept { return mode; }
    bool isEnabled() const noexcept { return enabled; }
    /** Damping (1/Q) in use; recomputed lazily on the next processed sample. */
    double getDamping() const noexcept { return k; }

private:
    struct Integrators
    {
        double s1 = 0.0;
        double s2 = 0.0;
    };

    void updateCoefficients() noexcept;
    void updateDriveNorm() noexcept;
    double driven (double x) noexcept;
    void driveBlock (const float* in, float* out, int numSamples) noexcept;
    template <int blockMode>
    void filterBlock (float* left, float* right, int numSamples) noexcept;
    void runSection (Integrators& section, double input, double& band, double& low) const noexcept;

    double sampleRate = 44100.0;
    int mode = lowPass12;
    double cutoff = maxCutoffHz;
    double resonance = 0.0;
    double drive = 0.0;
    bool enabled = false;
    bool coefficientsDirty = true;
    double g = 0.0;
    double k = 2.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    Integrators stageOne[2];
    Integrators stageTwo[2];

    // tanh (4d + 1) only changes with the drive, so it is cached against the drive it was made for.
    double cachedDrive = -1.0;
    double cachedDriveNorm = 1.0;
};
