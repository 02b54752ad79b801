// A singer's measured voice: room and singing levels, the gates, loudness floor and input gain
// chosen from them, the comfortable pitch range and five vowel records with their spectral shapes.
// A plain value type; the editor holds the current one and the quick calibration measures into its
// own. Its XML element is the content of every profile file.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

struct VoiceProfile
{
    static constexpr int kShapeBands = 16;
    static constexpr int kRegisters = 2;             // the low and the high holds of a vowel
    static constexpr float kNoFloorDb = -100.0f;
    static constexpr float kInputGainNotMeasured = 999.0f;
    static constexpr float kGainMeasuredBelow = 900.0f;

    /** The vowels in profile order. */
    enum VowelIndex { vowelOO = 0, vowelOH, vowelAH, vowelEH, vowelEE, numVowels };

    /** One register's spectral shape: a unit-length 16-band vector when measured. */
    struct Shape
    {
        std::array<float, kShapeBands> v {};
        float f0 = 0.0f;     // Hz
        int reps = 0;        // holds averaged into v; 0 = no shape

        bool isPresent() const noexcept { return reps > 0 && f0 > 0.0f; }
    };

    /** One vowel's measurements, averaged over its accepted holds. */
    struct Vowel
    {
        std::array<Shape, kRegisters> shapes {};
        float f1 = 0.0f, f2 = 0.0f;                  // Hz
        float f1Spread = 0.0f, f2Spread = 0.0f;      // highest minus lowest over the holds, Hz
        float brightness = 0.0f;
        float reso = 0.0f;
        float f0 = 0.0f;                             // Hz
        int reps = 0;                                // 0 = not measured

        bool isValid() const noexcept { return reps > 0 && f1 > 0.0f && f2 > 0.0f; }
    };

    std::array<Vowel, numVowels> vowels {};
    juce::String name;
    float noiseFloorDb = kNoFloorDb;
    float quietPeakDb = 0.0f;
    float loudPeakDb = 0.0f;
    bool haveLevels = false;
    float gateOnDb = 0.0f;
    float gateOffDb = 0.0f;
    float loudFloorDb = 0.0f;
    float inputGainDb = kInputGainNotMeasured;
    bool haveChain = false;
    float pitchLoNote = 0.0f;    // fractional MIDI notes, 0 = not measured
    float pitchHiNote = 0.0f;

    /** Every vowel is valid: the profile can place the vowel map and its templates. */
    bool hasAllVowels() const noexcept;

    /** Takes over another profile: its five vowels and its level, gate, chain and range fields are
        copied and the two names are exchanged. */
    void moveFrom (VoiceProfile&& other) noexcept;

    /** A new "VoiceProfile" element (owned by the caller). */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Reads an element into this record without resetting it first: scalar fields take their
        defaults when missing, while vowels and shapes the element does not mention keep what they
        held. The tag is not checked. */
    void fromXml (const juce::XmlElement& element);

    /** "OO", "OH", "AH", "EH", "EE"; an index outside 0..4 is clamped. */
    static const char* vowelName (int index) noexcept;
};
