// Drum pads: the automatic sound class, the kit the engine gets, kit files (limits, decimals, take
// audio that another program can decode) and pad samples read from real audio files.
#include "voice/VoiceEngine.h"
#include "voice/pads/KitFile.h"
#include "voice/pads/PadSampleFile.h"
#include "voice/pads/TriggerKitSync.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A pad with n takes, each the same feature vector unless `vary` spreads them. */
TriggerPad taughtPad (int takes, float brightness, float vary = 0.0f, int type = (int) TriggerPadType::automatic)
{
    // With `vary` at 0 the takes are identical and agree perfectly. With 0.02, feature 0 is 0.50
    // in take 0 and 0.54 in take 1, since (1 * 7 + 0) % 5 is 2.
    TriggerPad pad;
    pad.name = "Pad";
    pad.type = type;
    pad.takeCount = takes;
    pad.tmplN = takes;
    for (int t = 0; t < takes; ++t)
    {
        for (int i = 0; i < TriggerPad::kFeatures; ++i)
            pad.bank[(size_t) t][(size_t) i] = 0.5f + 0.01f * (float) (i % 5) + vary * (float) ((t * 7 + i * 3) % 5);
        pad.takeBr[(size_t) t] = brightness;
        pad.takeDb[(size_t) t] = -12.0f;
        pad.takeDbE[(size_t) t] = -14.0f;
    }
    // The pad's single template is a copy of the start of take 0, so kTemplateSize must not exceed
    // kFeatures.
    for (int i = 0; i < TriggerPad::kTemplateSize; ++i)
        pad.tmpl[(size_t) i] = pad.bank[0][(size_t) i];
    return pad;
}

// Each call makes a folder with a new random name, so tests running at the same time cannot meet
// in one. The calling test deletes it at its end.
juce::File scratchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_kit_" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

juce::String debianPython()
{
    // The system interpreter finds numpy installed as a system package, which another python3
    // earlier on the search path may not. Without it, the name is left to the search path.
    return juce::File ("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3";
}
} // namespace

TEST (TriggerPadClass, twoDullFlatTakesAreAKick)
{
    // A single take leaves the class undecided. From two takes on, brightness alone separates
    // these pads, because their levels and features are the same: 0.3 gives a kick and 0.7 a
    // hi-hat.
    EXPECT_EQ (taughtPad (1, 0.3f).detectType(), TriggerPadType::automatic);
    EXPECT_EQ (taughtPad (2, 0.3f).detectType(), TriggerPadType::kick);
    EXPECT_EQ (taughtPad (2, 0.7f).detectType(), TriggerPadType::hiHat);
}

TEST (TriggerKitSync, identicalTakesSitJustBelowPerfectByTheirClassMargin)
{
    // The takes of each pad are equal, so the threshold is perfect similarity less a margin: 1 -
    // 0.12 = 0.88 for the dull automatic pad and 1 - 0.09 = 0.91 for the snare. The differing
    // margins show that the class takes part in the result.
    std::vector<TriggerPad> pads { taughtPad (3, 0.3f), taughtPad (3, 0.5f, 0.0f, (int) TriggerPadType::snare) };
    TriggerKitPad records[TriggerKitPad::kMaxPads];
    ASSERT_EQ (buildTriggerKit (pads, 5.8, records), 2);
    EXPECT_NEAR (records[0].similarityThreshold, 0.88f, 1e-4f);
    EXPECT_NEAR (records[1].similarityThreshold, 0.91f, 1e-4f);

    // Two takes are too few for a threshold of their own.
    pads = { taughtPad (2, 0.3f) };
    buildTriggerKit (pads, 5.8, records);
    EXPECT_FLOAT_EQ (records[0].similarityThreshold, 0.7f);
}

TEST (TriggerKitSync, theEngineGetsTheKitAndTriggersOnlyWhenSomethingIsTaught)
{
    VoiceEngine engine;
    // A pad without takes does not switch the triggers on, although the second argument is true.
    // Adding one taught pad does.
    std::vector<TriggerPad> pads { TriggerPad() };
    syncTriggerKit (pads, true, engine);
    EXPECT_FALSE (engine.triggersActive.load());

    pads.push_back (taughtPad (4, 0.3f, 0.02f));
    pads[1].note = 40;
    syncTriggerKit (pads, true, engine);
    EXPECT_TRUE (engine.triggersActive.load());

    // Reading the kit back from the engine checks what was really handed over. The untaught pad
    // keeps its slot, so an index in the kit is still the index in `pads`; only hasTemplate tells
    // the two apart.
    VoiceEngine::TriggerKit kit {};
    int count = 0;
    ASSERT_TRUE (engine.readTriggerKit (kit, count));
    EXPECT_EQ (count, 2);
    EXPECT_EQ (kit[1].note, 40);
    EXPECT_EQ (kit[1].templateCount, 4);
    EXPECT_TRUE (kit[1].hasTemplate);
    EXPECT_FALSE (kit[0].hasTemplate);
}

//==================================================================================================
TEST (KitFiles, aKitReloadsToItsWrittenDecimalsWithItsTakeAudio)
{
    const auto folder = scratchFolder();
    const double rate = 44100.0;

    // These values have more decimals than the file keeps, so the reloaded ones show the rounding:
    // brightness to three places (0.31234 becomes 0.312), levels to two (-12.3456 becomes -12.35)
    // and features to five (0.1234567 becomes 0.12346).
    auto pad = taughtPad (2, 0.31234f);
    // The ampersand and the quotes have a meaning of their own in XML, so the name survives only
    // if it is escaped on writing and restored on reading.
    pad.name = "Snare & \"ghost\"";
    pad.note = 38;
    pad.vel = false;
    pad.guardMs = 80.0f;
    pad.cutSelf = true;
    pad.simLo = 0.8765f;
    pad.takeDb[0] = -12.3456f;
    pad.bank[1][5] = 0.1234567f;
    // A tenth of a second, with audio for the first of the two takes only. The sine is about 350
    // Hz, far below what the stored rate of 22050 Hz can carry, so it should come back nearly
    // unchanged.
    pad.takeAudio[0].setSize (1, 4410);
    for (int i = 0; i < 4410; ++i)
        pad.takeAudio[0].setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    pad.takeAudioValid[0] = true;

    const auto file = folder.getChildFile ("Beat.glkit");
    ASSERT_TRUE (writeKitFile (file, { pad }, rate));

    std::vector<TriggerPad> back;
    ASSERT_TRUE (readKitFile (file, back, rate));
    ASSERT_EQ (back.size(), 1u);
    const auto& b = back[0];
    EXPECT_EQ (b.name, pad.name);
    EXPECT_EQ (b.note, 38);
    EXPECT_FALSE (b.vel);
    EXPECT_TRUE (b.cutSelf);
    EXPECT_FLOAT_EQ (b.guardMs, 80.0f);
    EXPECT_FLOAT_EQ (b.takeDb[0], -12.35f);
    EXPECT_FLOAT_EQ (b.takeBr[0], 0.312f);
    EXPECT_FLOAT_EQ (b.bank[1][5], 0.12346f);
    EXPECT_EQ (b.takeCount, 2);
    ASSERT_TRUE (b.takeAudioValid[0]);
    // The second take still counts as a take, but has no audio to restore.
    EXPECT_FALSE (b.takeAudioValid[1]);
    EXPECT_EQ (b.takeAudio[0].getNumSamples(), 4410);
    // The tolerance leaves room for rounding to 16 bits and for converting the rate down and back
    // up.
    EXPECT_NEAR (b.takeAudio[0].getSample (0, 1000), pad.takeAudio[0].getSample (0, 1000), 1e-3f);
    folder.deleteRecursively();
}

TEST (KitFiles, handEditedValuesAreHeldToWhatTheKitCanUse)
{
    juce::XmlElement root ("GLKit");
    // Ten pads where eight fit. The first has too many takes (15, held to 12) and the others a
    // negative number (held to 0), so both limits are met in one document.
    for (int i = 0; i < 10; ++i)
    {
        // The root element owns the new child and frees it, so nothing is deleted here.
        auto* trig = root.createNewChildElement ("Trig");
        trig->setAttribute ("name", "T" + juce::String (i));
        trig->setAttribute ("takeCount", i == 0 ? 15 : -3);
        trig->setAttribute ("tmplN", -1);
        trig->setAttribute ("note", 300);
        // Text that can be read as a number that is not finite. Every comparison with such a value
        // is false, so a plain minimum or maximum check could let it through.
        trig->setAttribute ("simLo", "nan");
        trig->setAttribute ("guardMs", 0.0);
    }
    std::vector<TriggerPad> pads;
    ASSERT_TRUE (readKitPads (root, pads, 44100.0));
    ASSERT_EQ (pads.size(), 8u);
    EXPECT_EQ (pads[0].takeCount, 12);
    EXPECT_EQ (pads[1].takeCount, 0);
    EXPECT_EQ (pads[0].tmplN, 0);
    EXPECT_EQ (pads[0].note, 127);
    EXPECT_TRUE (std::isfinite (pads[0].simLo));
    EXPECT_GE (pads[0].guardMs, 30.0f);

    // Another document is no kit, and the pads stay as they were; an empty kit gets one pad.
    EXPECT_FALSE (readKitPads (juce::XmlElement ("GLVoicePreset"), pads, 44100.0));
    EXPECT_EQ (pads.size(), 8u);
    ASSERT_TRUE (readKitPads (juce::XmlElement ("GLKit"), pads, 44100.0));
    ASSERT_EQ (pads.size(), 1u);
    EXPECT_EQ (pads[0].name, "Kick");
}

TEST (KitFiles, takeAudioDecodesOutsideThePlugInToThe22050HzTake)
{
    const auto folder = scratchFolder();
    const double rate = 44100.0;
    juce::AudioBuffer<float> take (1, 2205);
    for (int i = 0; i < take.getNumSamples(); ++i)
        take.setSample (0, i, 0.8f * std::sin (0.02f * (float) i) * std::exp (-0.001f * (float) i));

    const auto text = encodeTakeAudio (take, rate);
    folder.getChildFile ("aud.txt").replaceWithText (text);
    juce::String expected;
    // Going from 44100 to 22050 Hz keeps every second sample, and half of 2205 rounds down to
    // 1102. The last one read is 2 * 1101 = 2202, inside the take.
    for (int k = 0; k < 1102; ++k)
        expected << juce::String (juce::roundToInt (take.getSample (0, 2 * k) * 32767.0f)) << "\n";
    folder.getChildFile ("expected.txt").replaceWithText (expected);

    // The framework's base 64: byte count, ".", six-bit groups taken from the lowest bit up.
    const auto script = folder.getChildFile ("decode.py");
    // The text is split at the first "." only, because "." is also the digit zero of the alphabet.
    // The 2204 bytes need 2939 characters, which carry 17634 bits; cutting at count * 8 = 17632
    // drops the two spare ones. The script prints the number of samples and the largest
    // difference, or exits with 3 when numpy is missing.
    script.replaceWithText (
        "import sys\n"
        "try:\n    import numpy as np\nexcept ImportError:\n    print('numpy missing'); sys.exit(3)\n"
        "folder = sys.argv[1]\n"
        "text = open(folder + '/aud.txt').read().strip()\n"
        "count, body = text.split('.', 1)\n"
        "table = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'\n"
        "values = np.array([table.index(c) for c in body], dtype=np.int64)\n"
        "bits = ((values[:, None] >> np.arange(6)) & 1).astype(np.uint8).reshape(-1)\n"
        "raw = np.packbits(bits[: int(count) * 8], bitorder='little')\n"
        "got = raw.view('<i2').astype(int)\n"
        "want = np.array([int(x) for x in open(folder + '/expected.txt').read().split()])\n"
        "print(len(got), int(np.max(np.abs(got - want))))\n");

    juce::ChildProcess python;
    ASSERT_TRUE (python.start (juce::StringArray { debianPython(), script.getFullPathName(), folder.getFullPathName() }));
    // Reading goes on until the script's output ends, so the exit code is asked for only
    // afterwards.
    const auto out = python.readAllProcessOutput().trim();
    if (python.getExitCode() == 3)
        GTEST_SKIP() << "python3-numpy is not installed (scripts/install-deps.sh installs it)";
    const auto fields = juce::StringArray::fromTokens (out, " ", "");
    // Anything but two fields, such as a Python error message, stops the test here and is shown in
    // the failure.
    ASSERT_EQ (fields.size(), 2) << out;
    EXPECT_EQ (fields[0].getIntValue(), 1102);
    // One step of the 16-bit scale is allowed, since the encoder may round a value differently
    // from roundToInt.
    EXPECT_LE (fields[1].getIntValue(), 1);
    folder.deleteRecursively();
}

TEST (PadSamples, aLong48kHzFileLoadsAsItsFirstFourSecondsAtTheProcessorRate)
{
    const auto folder = scratchFolder();
    const auto wav = folder.getChildFile ("long.wav");
    juce::ChildProcess sox;
    // The comma expression waits up to 20 seconds, ignores the result of the wait and then looks
    // for the file. The test is therefore skipped both when sox cannot be started and when it
    // leaves no file behind.
    if (! sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", wav.getFullPathName(), "synth", "10",
                                         "sine", "220", "vol", "0.5" })
        || (sox.waitForProcessToFinish (20000), ! wav.existsAsFile()))
        GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh installs it)";

    juce::AudioBuffer<float> sample;
    std::array<float, TriggerPad::kPeakBins> peaks {};
    ASSERT_TRUE (readPadSampleFile (wav, 44100.0, sample, peaks));
    // Ten seconds at 48 kHz are cut to four and converted, giving 176400 samples; without the
    // conversion four seconds would be 192000.
    EXPECT_EQ (sample.getNumSamples(), 4 * 44100);
    // The sine keeps a steady amplitude of 0.5, so a bin well inside the sound peaks close to
    // that.
    EXPECT_NEAR (peaks[10], 0.5f, 0.02f);

    // A missing or broken file changes neither output.
    folder.getChildFile ("broken.wav").replaceWithText ("not audio");
    EXPECT_FALSE (readPadSampleFile (folder.getChildFile ("broken.wav"), 44100.0, sample, peaks));
    EXPECT_FALSE (readPadSampleFile (folder.getChildFile ("missing.wav"), 44100.0, sample, peaks));
    EXPECT_EQ (sample.getNumSamples(), 4 * 44100);
    folder.deleteRecursively();
}
