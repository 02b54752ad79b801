/*
 * Checks the path of a user's tuning: a Scala file is imported, stored as JSON in the tunings
 * folder, listed again and deleted. Importing saves the tuning as well as returning it, so a
 * refused import is also checked for leaving the folder empty. Listing skips files it can't use
 * and queues a notice for them, which takeSkippedTuningFileNotices hands over and clears. That
 * queue lives outside the fixture, so tests that compare notices must empty it before they write
 * their files.
 */
#include "tuning/TuningFiles.h"
#include "tuning/TuningPresets.h"

#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Scala sources go directly under root and saved tunings into tunings(), so a test can look at
// what the import wrote without meeting its own input.
class TuningFiles : public RedirectedFolders
{
protected:
    // Only names the folder. A test that writes into it before anything has been saved must create
    // it first.
    juce::File tunings() const { return productFolder().getChildFile ("tunings"); }

    // An existing file is overwritten, which lets loops reuse one name. The check is an EXPECT
    // because ASSERT can't be used in a function that returns a value.
    juce::File writeScala (const juce::String& fileName, const juce::String& text) const
    {
        auto file = root.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // On failure an empty Tuning comes back, so a caller should check the size of centOffsets
    // before it reads many of them.
    Tuning importOk (const juce::File& file) const
    {
        juce::String error;
        auto tuning = importScalaTuning (file, error);
        EXPECT_TRUE (tuning.has_value()) << error;
        EXPECT_TRUE (error.isEmpty());
        return tuning.value_or (Tuning {});
    }

    /** The tunings folder made, and no notice of an earlier listing waiting. */
    void startWithoutNotices() const
    {
        // A failing ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE (tunings().createDirectory().wasOk());
        takeSkippedTuningFileNotices();
    }

    /** A user tuning file in the tunings folder, named after the file, its count and offsets as
        JSON text. */
    void writeUserTuning (const juce::String& fileName, const juce::String& count, const juce::String& offsets) const
    {
        // Count and offsets are inserted without quotes, so texts such as NaN or 1e300 reach the
        // JSON parser as bare tokens.
        ASSERT_TRUE (tunings().getChildFile (fileName).replaceWithText (
            "{\"name\":\"" + fileName + "\",\"numIntervals\":" + count + ",\"centOffsets\":" + offsets + "}"));
    }

    // The given line becomes degree 7. The unison is not listed in a Scala file but takes index 0
    // of centOffsets, and the closing 2/1 is not stored, so twelve lines give twelve offsets and
    // the fifth is at index 7.
    static juce::String twelveDegrees (const juce::String& fifthLine)
    {
        return "Just fifth\n 12\n!\n16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n" + fifthLine + "\n8/5\n5/3\n9/5\n15/8\n2/1\n";
    }
};
} // namespace

TEST_F (TuningFiles, aScalaFifthReadsTheSameAsRatioWithWordsAndAsCentsWithAComment)
{
    // A dot marks a value in cents; without one it is a ratio. 3/2 is 1200 * log2(1.5) = 701.955
    // cents, and 700 for seven semitones leaves 1.955. Words after the value and anything from the
    // exclamation mark on are ignored, also after a tab.
    for (const auto* fifth : { "3/2 fifth", "701.955 ! 3/2", "701.955", "3/2\t! tab" })
    {
        const auto t = importOk (writeScala ("fifth.scl", twelveDegrees (fifth)));
        ASSERT_EQ (t.centOffsets.size(), 12u) << fifth;
        EXPECT_NEAR (t.centOffsets[7], 1.955, 0.001) << fifth;
        EXPECT_TRUE (t.rootDependent);
        EXPECT_EQ (t.name, "Just fifth");
        EXPECT_EQ (t.category, "Custom");
        EXPECT_FALSE (t.builtIn);
        EXPECT_EQ (t.sourcePath, root.getChildFile ("fifth.scl").getFullPathName());
    }
    // A ratio that is no ratio moves nothing; a bare integer is a whole ratio (3/1, a tritave).
    EXPECT_DOUBLE_EQ (importOk (writeScala ("zero.scl", twelveDegrees ("0/1"))).centOffsets[7], 0.0);
    // 3/1 is 1901.955 cents, and less the 700 of its degree that is 1201.955. The offset is not
    // folded back into an octave.
    EXPECT_NEAR (importOk (writeScala ("three.scl", twelveDegrees ("3"))).centOffsets[7], 1201.955, 0.001);
}

TEST_F (TuningFiles, theMeantoneRowInCentsMatchesTheBuiltInMeantoneAndAWideThirdStays)
{
    const auto t = importOk (writeScala ("meantone.scl",
        "! meantone.scl\n!\nQuarter-comma meantone\n12\n!\n 117.108\n 193.157\n 310.265\n 386.314\n 503.422\n 620.529\n"
        " 696.578\n 813.686\n 889.735\n 1006.843\n 1082.892\n 2/1\n"));
    const auto presets = builtInTuningPresets();
    const auto& builtIn = presets[13];
    // The preset is fetched by position, so the name check stops the test if the list has been
    // reordered.
    ASSERT_EQ (builtIn.name, "Meantone (1/4 comma)");
    for (size_t d = 0; d < 12; ++d)
        EXPECT_NEAR (t.centOffsets[d], builtIn.centOffsets[d], 0.05) << d;

    // 350 cents stands halfway between degrees 3 and 4. It must stay on degree 3 as +50, because a
    // line's place in the file decides its degree, not the nearest semitone.
    const auto neutral = importOk (writeScala ("neutral.scl", twelveDegrees ("3/2").replace ("6/5", "350.0")));
    EXPECT_NEAR (neutral.centOffsets[3], 50.0, 1e-9);
    EXPECT_NEAR (neutral.centsForNote (63, 0, 440.0) + 300.0, 350.0, 1e-9);
}

TEST_F (TuningFiles, anEmptyDescriptionTakesTheFileNameAndASevenStepScaleFollowsPitchClasses)
{
    // The first line that is no comment is the description even when it is blank, so the blank
    // line here gives an empty name and the file name steps in. Only the last extension is
    // removed, which keeps the other dots.
    const auto t = importOk (writeScala ("my.scale.v2.scl",
        "! comment before the description\n\n! between\n7\n171.429\n342.857\n514.286\n685.714\n857.143\n1028.571\n2/1\n"));
    EXPECT_EQ (t.name, "my.scale.v2");
    EXPECT_EQ (t.numIntervals, 7);
    // Twelve degrees gave a root-dependent tuning above; seven do not.
    EXPECT_FALSE (t.rootDependent);
    ASSERT_EQ (t.centOffsets.size(), 7u);
    const auto edo = makeEdoTuning (7);
    for (size_t d = 0; d < 7; ++d)
        EXPECT_NEAR (t.centOffsets[d], edo.centOffsets[d], 0.001) << d;
    // The import itself has stored the tuning; nothing here calls saveCustomTuning.
    EXPECT_TRUE (customTuningFile ("my.scale.v2").existsAsFile());
}

TEST_F (TuningFiles, unreadableFilesAndCountsOutsideTheAllowedRangeAreRefusedNamingTheCauseAndWritingNothing)
{
    const std::pair<juce::File, juce::String> cases[] = {
        { root.getChildFile ("missing.scl"), "The file does not exist." },
        { root, "It is a folder." },
        { writeScala ("zero.scl", "Zero\n0\n"), "The degree count 0 on line 2 lies outside 1 to 4096." },
        { writeScala ("huge.scl", "Huge\n4097\n100.0\n"), "The degree count 4097 on line 2 lies outside 1 to 4096." },
        { writeScala ("overflow.scl", "Overflow\n4294967297\n100.0\n"),
          "The degree count 4294967297 on line 2 lies outside 1 to 4096." },
        { writeScala ("intmax.scl", "Int max\n! the count\n2147483647\n"),
          "The degree count 2147483647 on line 3 lies outside 1 to 4096." },
        { writeScala ("negative.scl", "Negative\n-5\n100.0\n"), "The degree count -5 on line 2 lies outside 1 to 4096." },
        { writeScala ("word.scl", "Word\ntwelve\n"),
          "Line 2 (\"twelve\") should give the degree count, a whole number from 1 to 4096." },
        { writeScala ("nocount.scl", "! only a description\nNo count\n"), "It has no line with the degree count." },
        { writeScala ("comments.scl", "! a comment\n! another\n"), "It holds only comments." },
        { writeScala ("empty.scl", ""), "It is empty." },
        { writeScala ("blank.scl", " \r\n\t\n"), "It is empty." },
    };
    for (const auto& [file, reason] : cases)
    {
        juce::String error;
        EXPECT_FALSE (importScalaTuning (file, error).has_value()) << file.getFileName();
        EXPECT_EQ (error, "Failed to read file:\n" + file.getFullPathName() + "\n" + reason);
    }

    // A file over the reader's cap names both sizes.
    const auto large = root.getChildFile ("large.scl");
    {
        // The block closes the stream, so the whole file is on disk before the import. The file is
        // only a few bytes over 16 MiB, yet the message must say 16.1 MB, since 16.0 against a
        // limit of 16.0 would explain nothing.
        juce::FileOutputStream out (large);
        ASSERT_TRUE (out.openedOk());
        out.writeString ("Large\n12\n");
        out.writeRepeatedByte ('!', (size_t) (16 * 1024 * 1024));
    }
    juce::String largeError;
    EXPECT_FALSE (importScalaTuning (large, largeError).has_value());
    EXPECT_EQ (largeError, "Failed to read file:\n" + large.getFullPathName()
                               + "\nThe file is 16.1 MB, where the reader takes at most 16.0 MB.");
    // This must come before the import below, which succeeds and writes a file.
    EXPECT_TRUE (tunings().findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());
    // The upper limit itself is allowed. The file lists no degrees at all, and the offsets are
    // still filled up to the declared count.
    EXPECT_EQ (importOk (writeScala ("max.scl", "Max\n4096\n")).centOffsets.size(), 4096u);
}

TEST_F (TuningFiles, aSavedTuningRoundTripsThroughPythonJson)
{
    // The values are picked to be changed or strained by saving: the space, colon and slash of the
    // name each become an underscore in the file name only, the category World is stored as
    // Custom, and the offsets include a long fraction and a very small number.
    Tuning t;
    t.name = "My Scale: a/b";
    t.category = "World";
    t.rootDependent = false;
    t.numIntervals = 5;
    t.centOffsets = { 0.0, 11.731285269777758, -3.5, 49.0, 1e-7 };
    t.builtIn = false;
    t.sourcePath = "/home/someone/scales/my scale.scl";
    ASSERT_TRUE (saveCustomTuning (t));
    const auto file = tunings().getChildFile ("My_Scale__a_b.gltune");
    ASSERT_TRUE (file.existsAsFile());

    // Python reads it, checks the keys in their order, and writes its own layout back.
    juce::ChildProcess python;
    // Python's dict keeps the order of the file, so comparing list(d) checks the order of the keys
    // as well. The dump then rewrites the file with another indentation and number format, which
    // the loader must read equally well.
    const auto script = "import json,sys\n"
                        "p=sys.argv[1]\n"
                        "d=json.load(open(p,encoding='utf-8'))\n"
                        "assert list(d)==['name','category','rootDependent','numIntervals','centOffsets','sourcePath'],list(d)\n"
                        "assert d['category']=='Custom' and d['rootDependent'] is False and d['numIntervals']==5\n"
                        "json.dump(d,open(p,'w',encoding='utf-8'),indent=2)\n"
                        "print('ok')\n";
    ASSERT_TRUE (python.start (juce::StringArray { "python3", "-c", script, file.getFullPathName() }));
    // Reading all output waits for the script to end, so the rewritten file is complete before it
    // is loaded. The word ok is printed last; a failed assert leaves its traceback here instead.
    const auto output = python.readAllProcessOutput();
    ASSERT_EQ (output.trim(), "ok") << output;

    const auto loaded = loadCustomTunings();
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_EQ (loaded[0].name, t.name);
    EXPECT_EQ (loaded[0].category, "Custom");
    EXPECT_FALSE (loaded[0].rootDependent);
    EXPECT_EQ (loaded[0].numIntervals, 5);
    ASSERT_EQ (loaded[0].centOffsets.size(), t.centOffsets.size());
    for (size_t d = 0; d < t.centOffsets.size(); ++d)
        EXPECT_NEAR (loaded[0].centOffsets[d], t.centOffsets[d], 1e-12);   // written with 15 decimals
    EXPECT_EQ (loaded[0].sourcePath, t.sourcePath);
    EXPECT_FALSE (loaded[0].builtIn);

    // Deleting a built-in preset must leave the user's files alone.
    deleteCustomTuning (builtInTuningPresets()[0]);
    EXPECT_TRUE (file.existsAsFile());
    deleteCustomTuning (loaded[0]);
    EXPECT_FALSE (file.existsAsFile());
}

TEST_F (TuningFiles, loadingSkipsFilesThatAreNotJsonOrHoldABadCountOrANonFiniteOffset)
{
    ASSERT_TRUE (tunings().createDirectory().wasOk());
    // Only two of these load. The bare array and the object without name or count fall back to the
    // name Custom, twelve degrees and no offsets. The text file has another extension, and -1e999
    // is valid JSON that overflows to an infinity.
    const std::pair<const char*, const char*> files[] = {
        { "broken.gltune", "{\"name\": " },
        { "zero.gltune", "{\"name\":\"Zero\",\"numIntervals\":0,\"centOffsets\":[1]}" },
        { "huge.gltune", "{\"name\":\"Huge\",\"numIntervals\":1e12,\"centOffsets\":[1]}" },
        { "bare.gltune", "[1, 2]" },
        { "other.txt", "{\"name\":\"Not a tuning\"}" },
        { "defaults.gltune", "{\"category\":\"World\"}" },
        { "infinite.gltune", "{\"name\":\"Infinite\",\"numIntervals\":12,\"centOffsets\":[0,-1e999]}" },
    };
    for (const auto& [name, text] : files)
        ASSERT_TRUE (tunings().getChildFile (name).replaceWithText (text));

    // The notices of this listing are not taken, so they can still be waiting when a later test
    // starts.
    const auto loaded = loadCustomTunings();
    juce::StringArray names;
    for (const auto& t : loaded)
    {
        names.add (t.name);
        EXPECT_EQ (t.category, "Custom");
        EXPECT_EQ (t.numIntervals, 12);
        EXPECT_TRUE (t.centOffsets.empty());
    }
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Custom,Custom");   // the array and the key-less object
}

TEST_F (TuningFiles, aTuningFileThatIsEmptyOrTooLargeIsSkippedSayingWhich)
{
    startWithoutNotices();
    ASSERT_TRUE (tunings().getChildFile ("empty.gltune").replaceWithText (""));
    ASSERT_TRUE (tunings().getChildFile ("blank.gltune").replaceWithText ("  \r\n"));
    {
        juce::FileOutputStream out (tunings().getChildFile ("large.gltune"));
        ASSERT_TRUE (out.openedOk());
        // One byte over the limit, and all spaces: the notice must give the size, not call the
        // file empty, so the size has to be judged before the content.
        out.writeRepeatedByte (' ', (size_t) (16 * 1024 * 1024 + 1));
    }

    EXPECT_TRUE (loadCustomTunings().empty());
    auto notices = takeSkippedTuningFileNotices();
    // Sorted because the order in which a folder lists its files is not fixed.
    notices.sort (false);
    EXPECT_EQ (notices.joinIntoString ("|"), "blank.gltune: it is empty|empty.gltune: it is empty|"
                                             "large.gltune: the file is 16.1 MB, where the reader takes at most 16.0 MB");
}

TEST_F (TuningFiles, aScalaDegreeThatIsNoNumberOrMovesBeyondEightOctavesIsRefusedNamingItsLineAndDegree)
{
    // The seventh degree (the fifth) stands on line 10 of the file.
    const char* refused[] = {
        "9/inf", "Infinity/4", "100.0e999", "nan.0", "NaN", "inf", "9/nan", "1e300/1e-300", "1e300",
        "1.0e300",      // cents far beyond any pitch
        "10300.001",    // 9600.001 cents above its semitone
        "-8900.001",    // 9600.001 cents below it
    };
    for (const auto* word : refused)
    {
        const auto file = writeScala ("degree.scl", twelveDegrees (word));
        juce::String error;
        EXPECT_FALSE (importScalaTuning (file, error).has_value()) << word;
        EXPECT_TRUE (error.startsWith ("Failed to read file:\n" + file.getFullPathName() + "\n")) << error;
        EXPECT_TRUE (error.contains ("line 10, degree 7")) << word << ": " << error;
        // The message must quote the word as it stands in the file, so the user can search for it.
        EXPECT_TRUE (error.contains (word)) << error;
    }
    EXPECT_TRUE (tunings().findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());

    // Eight octaves either way are still a tuning.
    EXPECT_NEAR (importOk (writeScala ("high.scl", twelveDegrees ("10300.0"))).centOffsets[7], 9600.0, 1e-9);
    // The limit is inclusive on both sides: -8900 - 700 = -9600 is accepted, as 10300 - 700 = 9600
    // is above.
    EXPECT_NEAR (importOk (writeScala ("low.scl", twelveDegrees ("-8900.0"))).centOffsets[7], -9600.0, 1e-9);
}

TEST_F (TuningFiles, aTuningFileWithAnOffsetThatIsNoNumberOrTooFarIsSkippedAndSaysWhyOnce)
{
    startWithoutNotices();

    struct Case { const char* file; const char* offsets; const char* why; };
    // NaN and Infinity are no JSON tokens, so those files fail in the parser and no degree can be
    // named. The other three parse, and their offset is refused. Degrees count from 0, so the
    // third element is degree 2.
    const Case cases[] = {
        { "nan.gltune",       "[0, 5, NaN]",       "not JSON" },
        { "infinity.gltune",  "[0, 5, Infinity]",  "not JSON" },
        { "minus_inf.gltune", "[0, 5, -1e999]",    "degree 2" },
        { "huge.gltune",      "[0, 5, 1e308]",     "degree 2" },
        { "far.gltune",       "[0, 5, -9600.5]",   "degree 2" },
    };
    for (const auto& c : cases)
        writeUserTuning (c.file, "3", c.offsets);
    // Exactly 9600 cents either way loads, the same inclusive limit as for a Scala degree.
    ASSERT_TRUE (tunings().getChildFile ("edge.gltune").replaceWithText (
        "{\"name\":\"Edge\",\"numIntervals\":3,\"centOffsets\":[0, 9600, -9600]}"));
    // Every element of the list is read as a number, as the file's other readers read it: a
    // quoted "7" is 7 cents, a word that holds no number moves nothing.
    ASSERT_TRUE (tunings().getChildFile ("quoted.gltune").replaceWithText (
        "{\"name\":\"Quoted\",\"numIntervals\":3,\"centOffsets\":[0, \"7\", \"a third\"]}"));

    auto loaded = loadCustomTunings();
    ASSERT_EQ (loaded.size(), 2u);
    std::sort (loaded.begin(), loaded.end(), [] (const Tuning& a, const Tuning& b) { return a.name < b.name; });
    EXPECT_EQ (loaded[0].name, "Edge");
    EXPECT_EQ (loaded[1].name, "Quoted");
    EXPECT_EQ (loaded[1].centOffsets, (std::vector<double> { 0.0, 7.0, 0.0 }));

    const auto notices = takeSkippedTuningFileNotices();
    // The exact count also shows that the two files that loaded left no notice.
    EXPECT_EQ (notices.size(), (int) std::size (cases)) << notices.joinIntoString ("\n");
    for (const auto& c : cases)
    {
        int found = -1;
        // The colon and space belong to the match, so the whole file name has to agree, not just
        // its beginning.
        for (int i = 0; i < notices.size(); ++i)
            if (notices[i].startsWith (juce::String (c.file) + ": "))
                found = i;
        ASSERT_GE (found, 0) << c.file << " skipped without a word";
        EXPECT_TRUE (notices[found].contains (c.why)) << notices[found];
    }

    // Listed again, the same files say nothing more; a file that changes says why again.
    loadCustomTunings();
    // The first notices were taken above, so an empty list means that the second listing added
    // none for the unchanged files.
    EXPECT_TRUE (takeSkippedTuningFileNotices().isEmpty());
    // The new text is four bytes shorter than the old, so the change shows in the file's size and
    // not just in its time. It is still refused, as 12345 lies beyond 9600.
    ASSERT_TRUE (tunings().getChildFile ("huge.gltune").replaceWithText (
        "{\"name\":\"huge\",\"numIntervals\":3,\"centOffsets\":[0, 5, 12345, 1]}"));
    loadCustomTunings();
    const auto again = takeSkippedTuningFileNotices();
    // Exactly one: the four files left as they were must stay silent while the changed one speaks.
    ASSERT_EQ (again.size(), 1);
    EXPECT_TRUE (again[0].startsWith ("huge.gltune: ")) << again[0];
}

TEST_F (TuningFiles, aNoticeNamesAHugeOffsetInAShortForm)
{
    // An offset of 1e308 was printed with all of its digits, some hundreds of them.
    startWithoutNotices();

    struct Case { const char* file; const char* offset; const char* notice; };
    // Huge values are printed in exponent form, while one close to the limit keeps three decimals,
    // so 9600.5 can still be told from the 9600 it is compared with.
    const Case cases[] = {
        { "a.gltune", "1e308", "a.gltune: the offset of degree 1, 1e+308 cents lies more than 9600 cents from its degree" },
        { "b.gltune", "-2.5e12", "b.gltune: the offset of degree 1, -2.5e+12 cents lies more than 9600 cents from its degree" },
        { "c.gltune", "9600.5", "c.gltune: the offset of degree 1, 9600.500 cents lies more than 9600 cents from its degree" },
    };
    for (const auto& c : cases)
        writeUserTuning (c.file, "2", juce::String ("[0, ") + c.offset + "]");
    // A bad count is reported in the same short form, together with the allowed range.
    writeUserTuning ("d.gltune", "1e300", "[0]");

    EXPECT_TRUE (loadCustomTunings().empty());
    auto notices = takeSkippedTuningFileNotices();
    // The file names run from a to d, so after sorting notice i belongs to case i and the bad
    // count comes last.
    notices.sort (false);
    ASSERT_EQ (notices.size(), 4) << notices.joinIntoString ("\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (notices[i], cases[i].notice);
    EXPECT_EQ (notices[3], "d.gltune: its degree count 1e+300 lies outside 1 to " + juce::String (kMaxTuningDegrees));
}
