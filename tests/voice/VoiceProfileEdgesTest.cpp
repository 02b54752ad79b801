// A singer's profile at its edges: what a hand-edited or foreign element reads as, and what
// applying a partial, flat or measured profile leaves in the tracker and the engine.
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/profiles/VoiceProfileApply.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Null comes back when the text is not well-formed XML, and the tests dereference the result at
// once, so any literal passed in has to parse.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    return juce::parseXML (juce::String (text));
}

// Fills every slot with one repetition, so the profile counts as having all its vowels and
// applying it reaches the brightness map. F1 just climbs from 300 to 700 Hz; the cases vary only
// F2 and brightness. The array references accept exactly five values, so a row of another length
// does not compile.
VoiceProfile fiveVowels (const float (&f2s)[5], const float (&brightness)[5])
{
    VoiceProfile p;
    for (int i = 0; i < 5; ++i)
    {
        auto& v = p.vowels[(size_t) i];
        v.f1 = 300.0f + 100.0f * (float) i;
        v.f2 = f2s[i];
        v.brightness = brightness[i];
        v.reps = 1;
    }
    return p;
}
} // namespace

TEST (VoiceProfileElement, flagsAreIntegersAndVowelsFollowTheDocumentOrder)
{
    // The attribute is read as a number and compared with zero: "true" has no leading digits and
    // reads as 0, while "2" counts as set just as "1" does.
    const struct { const char* value; bool expected; } flags[] = { { "true", false }, { "2", true }, { "0", false }, { "1", true } };
    for (const auto& f : flags)
    {
        VoiceProfile p;
        p.fromXml (*parse ((juce::String ("<VoiceProfile haveLevels=\"") + f.value + "\" haveChain=\"" + f.value + "\"/>").toRawUTF8()));
        EXPECT_EQ (p.haveLevels, f.expected) << f.value;
        EXPECT_EQ (p.haveChain, f.expected) << f.value;
    }

    VoiceProfile p;
    // Slots are filled by position among the Vowel elements. The Other element uses up no slot, so
    // EH lands in slot 1, and slot 2, which has no element left, stays unmeasured.
    p.fromXml (*parse ("<VoiceProfile><Vowel name=\"EE\" f1=\"270\" f2=\"2290\" reps=\"2\"/>"
                       "<Other f1=\"1\"/><Vowel name=\"EH\" f1=\"530\" f2=\"1840\" reps=\"1\"/></VoiceProfile>"));
    EXPECT_FLOAT_EQ (p.vowels[0].f1, 270.0f) << "the first Vowel fills OO whatever its name";
    EXPECT_FLOAT_EQ (p.vowels[1].f2, 1840.0f) << "other tags are skipped";
    EXPECT_EQ (p.vowels[2].reps, 0);
}

TEST (VoiceProfileElement, shapesTakeTheirRegisterClampedAndOnlyTheNumbersTheyHold)
{
    VoiceProfile p;
    // 9 is a marker that appears nowhere in the low register's numbers, so an entry the read left
    // alone can be told from one it wrote.
    for (auto& shape : p.vowels[0].shapes)
        shape.v.fill (9.0f);
    // This register already counts as present, with a pitch of 220 Hz and 3 repetitions. The
    // second Vowel in the text has no Shape child, so reading must not clear it.
    p.vowels[1].shapes[0] = { {}, 220.0f, 3 };
    p.vowels[1].shapes[0].v.fill (0.5f);

    juce::String twenty;
    // Entry i of the list holds the number i + 1, so v[15] being 16 shows that the first sixteen
    // were taken in order and the last four dropped.
    for (int i = 1; i <= 20; ++i)
        twenty << (i > 1 ? " " : "") << i;
    // The higher register is written first on purpose: a shape is placed by its clamped reg
    // attribute, not by its order among the Shape elements.
    const auto text = "<VoiceProfile><Vowel f1=\"300\" f2=\"800\" reps=\"1\">"
                      "<Shape reg=\"5\" f0=\"330\" reps=\"1\" v=\"" + twenty + "\"/>"
                      "<Shape reg=\"-2\" f0=\"160\" reps=\"1\" v=\"0.1 0.2 0.3\"/></Vowel><Vowel/></VoiceProfile>";
    p.fromXml (*juce::parseXML (text));

    const auto& high = p.vowels[0].shapes[1];
    EXPECT_FLOAT_EQ (high.f0, 330.0f) << "a register of 5 is register 1";
    EXPECT_FLOAT_EQ (high.v[15], 16.0f) << "twenty numbers fill sixteen";
    const auto& low = p.vowels[0].shapes[0];
    EXPECT_FLOAT_EQ (low.f0, 160.0f) << "a negative register is register 0";
    EXPECT_FLOAT_EQ (low.v[2], 0.3f);
    EXPECT_FLOAT_EQ (low.v[3], 9.0f) << "three numbers change only the first three";
    EXPECT_TRUE (p.vowels[1].shapes[0].isPresent()) << "a register without a Shape keeps what it held";
    EXPECT_FLOAT_EQ (p.vowels[1].shapes[0].v[7], 0.5f);

    VoiceProfile written;
    written.vowels[3].shapes[0].reps = 2;    // no pitch: not a shape
    const auto xml = written.toXml();
    VoiceProfile back;
    back.fromXml (*xml);
    EXPECT_FALSE (back.vowels[3].shapes[0].isPresent());
    int shapes = 0;
    // Counts the elements in the XML itself. The check on the read-back profile would also pass if
    // a Shape with zero pitch had been written.
    for (const auto* v : xml->getChildWithTagNameIterator ("Vowel"))
        shapes += v->getNumChildElements();
    EXPECT_EQ (shapes, 0);
}

TEST (VoiceProfileApplyEdges, theBrightnessMapFollowsTheVowelsOrFallsBack)
{
    // With brightness nearly flat (a spread of 0.04), the F2 span decides: 2000 / 800 = 2.5 is
    // wide enough to use as it is, 1400 / 1000 = 1.4 is not and gives 700 to 2500 Hz. The last two
    // rows have a usable brightness spread but no usable line through the points, so they get the
    // same default range.
    const struct { const char* what; float f2s[5]; float brightness[5]; float low, high, bLow, bHigh; } cases[] = {
        { "flat brightness, F2 spans more than half again", { 800, 1000, 1300, 1700, 2000 }, { 0.5f, 0.51f, 0.52f, 0.53f, 0.54f },
          800.0f, 2000.0f, 0.0f, 1.0f },
        { "flat brightness, F2 too narrow", { 1000, 1100, 1200, 1300, 1400 }, { 0.5f, 0.51f, 0.52f, 0.53f, 0.54f },
          700.0f, 2500.0f, 0.0f, 1.0f },
        { "brightness all above one clamps to a zero denominator", { 800, 1000, 1300, 1700, 2000 }, { 1.1f, 1.2f, 1.3f, 1.4f, 1.5f },
          700.0f, 2500.0f, 1.1f, 1.5f },
        { "a fit whose low end falls to 200 Hz or below", { 150, 1000, 1300, 1700, 2000 }, { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f },
          700.0f, 2500.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // New objects for each row: two rows expect identical figures, and values left by an
        // earlier row could otherwise pass for a result.
        InputRecorder recorder;
        VoiceEngine engine;
        float f2s[5], brightness[5];
        std::copy (std::begin (c.f2s), std::end (c.f2s), f2s);
        std::copy (std::begin (c.brightness), std::end (c.brightness), brightness);
        applyProfileToVoice (fiveVowels (f2s, brightness), recorder, engine);
        EXPECT_FLOAT_EQ (recorder.f2CurveLowHz.load(), c.low) << c.what;
        EXPECT_FLOAT_EQ (recorder.f2CurveHighHz.load(), c.high) << c.what;
        EXPECT_FLOAT_EQ (recorder.f2CurveBrightLow.load(), c.bLow) << c.what;
        EXPECT_FLOAT_EQ (recorder.f2CurveBrightHigh.load(), c.bHigh) << c.what;
    }
}

TEST (VoiceProfileApplyEdges, rangeGatesAndGainFollowTheProfileOnlyWhereItMeasuredThem)
{
    InputRecorder recorder;
    VoiceEngine engine;
    // These three values are marks to be found again after a profile that measured neither a chain
    // nor the vowels.
    recorder.inputGainDb.store (3.0f);
    engine.gateOn.store (0.2f);
    engine.vowelCentreJaw[2].store (0.33f);

    VoiceProfile narrow;
    narrow.pitchLoNote = 50.0f;
    // Half a semitone is too narrow to serve as a range, so the engine is expected to get 36 to 84
    // instead of these two notes.
    narrow.pitchHiNote = 50.5f;
    applyProfileToVoice (narrow, recorder, engine);
    EXPECT_FLOAT_EQ (engine.pitchRangeLow.load(), 36.0f);
    EXPECT_FLOAT_EQ (engine.pitchRangeHigh.load(), 84.0f);
    EXPECT_FLOAT_EQ (engine.gateOn.load(), 0.2f) << "no chain measured";
    EXPECT_FLOAT_EQ (recorder.inputGainDb.load(), 3.0f);
    EXPECT_FLOAT_EQ (engine.vowelCentreJaw[2].load(), 0.33f) << "anchors stay without five vowels";
    EXPECT_EQ (recorder.tracker.activeTemplateSet.load(), -1);

    // A gate of -40 dB becomes the linear level 10^(-40/20) = 0.01, while -100 dB means no gate
    // and becomes exactly 0; the 1e-6 tolerance is tight enough to tell that from 0.00001. A gain
    // of 999 means not measured and leaves the 3 dB alone, as auto gain does even when 6 dB was
    // measured.
    const struct { float gateOnDb, inputGainDb; bool autoGain; float gate, gain; } chains[] = {
        { -100.0f, 999.0f, false, 0.0f, 3.0f }, { -40.0f, 6.0f, false, 0.01f, 6.0f }, { -40.0f, 6.0f, true, 0.01f, 3.0f },
    };
    for (const auto& c : chains)
    {
        // The rows share one recorder, so the gain has to go back to 3 dB each time. Without this
        // the 6 dB from the second row would still be there in the third, which expects 3.
        recorder.inputGainDb.store (3.0f);
        recorder.autoGain.store (c.autoGain);
        VoiceProfile p;
        p.haveChain = true;
        p.gateOnDb = c.gateOnDb;
        p.inputGainDb = c.inputGainDb;
        // Two octaves, wide enough to be taken over as they are, unlike the half semitone above.
        p.pitchLoNote = 45.0f;
        p.pitchHiNote = 69.0f;
        applyProfileToVoice (p, recorder, engine);
        EXPECT_NEAR (engine.gateOn.load(), c.gate, 1e-6f) << c.gateOnDb;
        EXPECT_FLOAT_EQ (recorder.inputGainDb.load(), c.gain) << c.inputGainDb << (c.autoGain ? " with auto gain" : "");
        EXPECT_FLOAT_EQ (engine.loudRangeHighDb.load(), 0.0f);
        EXPECT_FLOAT_EQ (engine.pitchRangeHigh.load(), 69.0f);
    }
}
