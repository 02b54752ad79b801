// Stamp patterns, their files and the library, and the custom chord file.
#include "pianoroll/stamps/CustomChord.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "platform/BoundedDocuments.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

namespace
{
NoteData note (int number, double start, double length)
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}

/** Runs python3 on the script with the file as its argument; its output, trimmed. */
juce::String runPython (const juce::String& script, const juce::File& file)
{
    juce::ChildProcess python;

    // The message is returned in place of output, so a machine without python3 fails the
    // comparison with a readable reason.
    if (! python.start (juce::StringArray { "python3", "-c", script, file.getFullPathName() }))
        return "python3 did not start";

    // The output is read to its end before waiting, because a child blocked on a full pipe would
    // never exit.
    const auto output = python.readAllProcessOutput();
    python.waitForProcessToFinish (10000);
    return output.trim();
}

// The library is one instance shared by the whole process, so its lists are emptied before and
// after each test. Otherwise patterns from one test's redirected folders would show up in the next
// test's counts.
class StampFiles : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        library.patterns.clear();
        library.allTags.clear();
    }

    void TearDown() override
    {
        library.patterns.clear();
        library.allTags.clear();
        RedirectedFolders::TearDown();
    }

    // The notes start at beat 4 and pitch 60, but a pattern stores offsets from its first beat and
    // lowest pitch: beats 0, 0.5 and 1, pitches 0, 4 and 7. The last end, 5.5, minus 4 gives 1.5
    // total beats.
    StampPattern riff (const juce::String& name)
    {
        auto pattern = StampPattern::fromNotes ({ note (60, 4.0, 1.0), note (64, 4.5, 1.0), note (67, 5.0, 0.5) });
        pattern.name = name;
        return pattern;
    }

    StampLibrary& library = StampLibrary::getInstance();
};
} // namespace

// An independent parser reads the file, which shows that it is plain JSON. Python keeps the keys
// of an object in file order, so the joined names also check the order of writing.
TEST_F (StampFiles, aSavedPatternIsOneJsonObjectWithItsKeysInOrder)
{
    auto pattern = riff ("My Riff: #1");
    ASSERT_TRUE (library.savePattern (pattern));
    // savePattern fills in the file of the pattern it is given. The replacement is not one for
    // one: the three characters ": #" become two underscores.
    EXPECT_EQ (pattern.file, StampLibrary::getUserFolder().getChildFile ("My_Riff__1.glkstamp"));
    ASSERT_TRUE (pattern.file.existsAsFile());

    const auto summary = runPython ("import json, sys\n"
                                    "d = json.load(open(sys.argv[1]))\n"
                                    "print(','.join(d.keys()), d['version'], [n['pitchOffset'] for n in d['notes']],"
                                    " [float(n['beatOffset']) for n in d['notes']])",
                                    pattern.file);
    EXPECT_EQ (summary, "name,version,totalBeats,pitchSpan,createdDate,tags,notes 1 [0, 4, 7] [0.0, 0.5, 1.0]");

    const auto read = StampLibrary::readPatternFile (pattern.file, false);
    // The name comes from inside the JSON, so the characters that the file name could not keep are
    // still there.
    EXPECT_EQ (read.name, "My Riff: #1");
    EXPECT_EQ (read.noteCount, 3);
    EXPECT_DOUBLE_EQ (read.totalBeats, 1.5);
    EXPECT_EQ (read.pitchSpan, 7);
}

// Each save starts from a new pattern with the same name, and a taken file name gets _2, then _3,
// instead of replacing the earlier file.
TEST_F (StampFiles, savedNamesNeverOverwriteAndAreSanitised)
{
    for (int i = 0; i < 3; ++i)
    {
        auto pattern = riff ("Riff");
        ASSERT_TRUE (library.savePattern (pattern));
    }

    const auto folder = StampLibrary::getUserFolder();
    EXPECT_TRUE (folder.getChildFile ("Riff.glkstamp").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Riff_2.glkstamp").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Riff_3.glkstamp").existsAsFile());
    EXPECT_EQ (library.getNumPatterns(), 3);

    // Letters outside ASCII are dropped, while each question mark becomes an underscore; if
    // nothing is left, the name is "stamp". The literal is split after \x9c because the following
    // "be" would otherwise be read as more hex digits.
    EXPECT_EQ (StampLibrary::fileBaseNameFor (juce::CharPointer_UTF8 ("\xc3\x9c" "berleitung")), "berleitung");
    EXPECT_EQ (StampLibrary::fileBaseNameFor ("???"), "___");
    EXPECT_EQ (StampLibrary::fileBaseNameFor (juce::CharPointer_UTF8 ("\xc3\x84\xc3\x96")), "stamp");
}

TEST_F (StampFiles, aPatternThatCannotBeWrittenIsNotListed)
{
    // A file where the folder should be: nothing can be written into it.
    ASSERT_TRUE (StampLibrary::getUserFolder().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (StampLibrary::getUserFolder().replaceWithText ("in the way"));

    auto pattern = riff ("Lost");
    // A failed write must also keep the pattern out of the list, or the library would offer one
    // that has no file behind it.
    EXPECT_FALSE (library.savePattern (pattern));
    EXPECT_EQ (library.getNumPatterns(), 0);
}

// The file has three entries: one with values out of range, one with few keys, and a bare number
// where a note should be. The reader repairs them one by one and does not refuse the file.
TEST_F (StampFiles, theReaderKeepsOnlySoundValues)
{
    const auto file = StampLibrary::getUserFolder().getChildFile ("Bad.glkstamp");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (R"({"totalBeats": 8, "notes": [
        {"beatOffset": -3, "pitchOffset": -5, "lengthBeats": 1e300, "velocity": 900,
         "pitchPoints": [{"t": 0.9, "p": 2, "hix": -0.1, "hiy": 1, "hox": 0.1, "hoy": 0, "brk": true}, {"t": -4, "p": 1}, {"t": 0.5, "p": 0}],
         "pressure": [{"t": 3, "v": 0.2}, {"t": 0.1}]},
        {"lengthBeats": -2, "velocity": 0},
        7]})"));

    const auto pattern = StampLibrary::readPatternFile (file, false);
    // The JSON has no name, so the file name without its extension is used.
    EXPECT_EQ (pattern.name, "Bad");
    // The bare 7 still counts as a note, one made of defaults, which is why its velocity reads 100
    // further down.
    ASSERT_EQ (pattern.notes.size(), 3u);

    const auto& first = pattern.notes[0];
    EXPECT_EQ (first.beatOffset, 0.0);
    EXPECT_EQ (first.pitchOffset, 0);
    EXPECT_EQ (first.velocity, 127);
    ASSERT_EQ (first.pitchPoints.size(), 3u);
    // Times are limited to 0..1 and the points sorted: the one at -4 becomes 0 and moves from
    // second place to first, and the one at 0.9 moves from first to last.
    EXPECT_EQ (first.pitchPoints[0].time, 0.0);
    EXPECT_EQ (first.pitchPoints[0].value, 1.0);
    EXPECT_EQ (first.pitchPoints[2].time, 0.9);
    EXPECT_EQ (first.pitchPoints[2].handleInY, 1.0);     // handles travel with their point
    EXPECT_TRUE (first.pitchPoints[2].handlesBroken);
    ASSERT_EQ (first.pressurePoints.size(), 2u);
    // Sorting applies here too. The point at 0.1 comes first and, having no value, reads 0.5; the
    // one at 3 is limited to 1 and comes second.
    EXPECT_EQ (first.pressurePoints[0].value, 0.5);
    EXPECT_EQ (first.pressurePoints[1].time, 1.0);

    // A length of -2 is replaced by one beat. A velocity of 0 is raised to 1, which differs from a
    // missing velocity, read as 100.
    EXPECT_EQ (pattern.notes[1].lengthBeats, 1.0);
    EXPECT_EQ (pattern.notes[1].velocity, 1);
    EXPECT_EQ (pattern.notes[2].velocity, 100);

    // The thumbnail of a note claiming 1e300 beats still draws, in bounded time.
    auto copy = pattern;
    copy.renderPreview (160, 68);
    EXPECT_TRUE (copy.previewImage.isValid());
    EXPECT_FALSE (copy.previewDirty);
}

TEST_F (StampFiles, theLibraryListsUserPatternsInFolderOrderThenFactoryOnes)
{
    const auto user = StampLibrary::getUserFolder();
    const auto factory = user.getChildFile ("Factory");
    ASSERT_TRUE (factory.getChildFile ("Deep").createDirectory().wasOk());
    // A template in which % is replaced by the name. One empty note is enough, since a pattern
    // without notes is not listed.
    const juce::String one (R"({"name": "%", "tags": ["Jazz"], "notes": [{}]})");

    // Enough names that the folder's own listing order is unlikely to be their name order.
    const juce::StringArray userNames { "h", "b", "f", "a", "g", "c", "e", "d" };
    for (const auto& name : userNames)
        ASSERT_TRUE (user.getChildFile (name + ".glkstamp").replaceWithText (one.replace ("%", name)));
    // Two of these should be listed, x and y. The other two should not: "d" lies in a subfolder of
    // the factory folder, and "Empty" has no notes.
    for (const auto& [folder, name] : { std::pair { factory, "y" }, { factory, "x" }, { factory.getChildFile ("Deep"), "d" }, { user, "Empty" } })
        ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".glkstamp")
                         .replaceWithText (juce::String (name) == "Empty" ? juce::String ("{}") : one.replace ("%", name)));

    // The user folder's patterns as the folder lists them, then the factory's, nothing sorted.
    std::vector<juce::String> expected;
    // The expected order comes from the same kind of folder search, without subfolders, so the
    // test holds whatever order the file system gives.
    for (const auto& folder : { user, factory })
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.glkstamp"))
            if (file.getFileNameWithoutExtension() != "Empty")
                expected.push_back (file.getFileNameWithoutExtension());

    library.rescan();
    // Eight user patterns and two factory ones, so indices 0 to 7 are the user's, and 8 and 9 the
    // factory's.
    ASSERT_EQ (library.getNumPatterns(), 10);
    std::vector<juce::String> listed;
    for (const auto& pattern : library.patterns)
        listed.push_back (pattern.name);
    EXPECT_EQ (listed, expected);
    EXPECT_FALSE (library.patterns[7].isFactory);
    EXPECT_TRUE (library.patterns[8].isFactory);
    EXPECT_TRUE (library.patterns[9].isFactory);
    // All ten files carry "Jazz", which is kept once and in lower case.
    EXPECT_EQ (library.allTags, std::vector<juce::String> { "jazz" });
    // Finds a pattern's index by name, since its place in the list depends on the folder's order.
    const auto named = [this] (const juce::String& name)
    {
        for (int i = 0; i < library.getNumPatterns(); ++i)
            if (library.patterns[(size_t) i].name == name)
                return i;
        return -1;
    };
    // The search ignores case and looks at tags as well as names: "JAZ" is in no name, yet it
    // finds all ten patterns through their tag.
    EXPECT_EQ (library.filterPatterns ("B", {}), std::vector<int> { named ("b") });
    EXPECT_EQ (library.filterPatterns ("JAZ", "jazz").size(), 10u);
    EXPECT_TRUE (library.filterPatterns ("zzz", "jazz").empty());
}

// The root has to be an array. A lone object is refused and leaves the list empty, whereas odd
// entries inside an array are filled in or limited.
TEST_F (StampFiles, customChordFilesKeepTheirListAndTheirBounds)
{
    std::vector<CustomChord> chords;
    EXPECT_FALSE (customChordsFromJson (juce::JSON::parse (R"({"name": "x"})"), chords));
    EXPECT_TRUE (chords.empty());

    // The first entry lacks everything but a name and the second is not an object, yet both become
    // chords. In the third, intervals are limited to 0..127, so -4 becomes 0 and 300 becomes 127.
    ASSERT_TRUE (customChordsFromJson (juce::JSON::parse (R"([{"name": "Only"}, 5, {"intervals": [0, -4, 300, 7]}])"), chords));
    ASSERT_EQ (chords.size(), 3u);
    EXPECT_EQ (chords[0].name, "Only");
    EXPECT_EQ (chords[0].family, "Custom");
    EXPECT_TRUE (chords[0].allowInversions);
    EXPECT_EQ (chords[0].intervals, std::vector<int> { 0 });
    EXPECT_EQ (chords[1].name, "Custom");
    EXPECT_EQ (chords[2].intervals, (std::vector<int> { 0, 0, 127, 7 }));

    juce::String many ("[{\"intervals\": [");

    for (int i = 0; i < 500; ++i)
        many << (i == 0 ? "" : ",") << i % 12;

    // A successful read replaces the earlier chords, so chords[0] is now the long one, cut from
    // 500 intervals to the limit.
    ASSERT_TRUE (customChordsFromJson (juce::JSON::parse (many + "]}]"), chords));
    EXPECT_EQ ((int) chords[0].intervals.size(), kMaxCustomChordIntervals);

    const auto file = customChordsFile();
    // Inversions are switched off here because a missing key reads as true; only a stored false
    // shows that the flag survives the file.
    ASSERT_TRUE (writeCustomChordsFile (file, { { "Mine", { 0, 24 }, "Custom", false } }));
    std::vector<CustomChord> read;
    readCustomChordsFile (file, read);
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0].intervals, (std::vector<int> { 0, 24 }));
    EXPECT_FALSE (read[0].allowInversions);
    // The exact text fixes the order of the keys and the single-line layout, which reading the
    // file back would not show.
    EXPECT_EQ (file.loadFileAsString(), R"([{"name": "Mine", "family": "Custom", "allowInversions": false, "intervals": [0, 24]}])");
}

TEST_F (StampFiles, stampAndChordFilesNestedTooDeepOrTooLargeAreRefusedWhole)
{
    // Each file is otherwise sound: one note, one chord. A refused stamp has no notes (and so is not
    // listed); a refused chord file leaves the list as it was.
    const auto brackets = [] (int levels)
    {
        // Gives `levels` empty arrays inside one another: 2 gives [[]].
        return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
    };
    struct Case
    {
        const char* what;
        int levels;           // of the whole document, the root counted as the first
        juce::int64 padding;  // spaces after the document
        bool read;
    };
    // The first two cases lie on either side of the depth limit. The third has only three levels,
    // but its padding alone equals the size limit, so the text in front of it takes the file over.
    const Case cases[] = { { "64 levels", 64, 0, true },
                           { "65 levels", 65, 0, false },
                           { "just over 16 MB", 3, BoundedDocuments::kMaxSmallFileBytes, false } };

    const auto folder = StampLibrary::getUserFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    for (const auto& c : cases)
    {
        const auto padding = juce::String::repeatedString (" ", (int) c.padding);

        // {"extra": [[...]]}: the root object is one level.
        const auto stampFile = folder.getChildFile ("Deep.glkstamp");
        // The root object uses one level, so 64 levels need 63 brackets. The notes reach a depth
        // of three at most and never decide the result.
        ASSERT_TRUE (stampFile.replaceWithText (R"({"notes": [{"velocity": 90}], "extra": )" + brackets (c.levels - 1) + "}" + padding));
        EXPECT_EQ (StampLibrary::readPatternFile (stampFile, false).notes.size(), c.read ? 1u : 0u) << c.what;

        // [{"extra": [[...]]}]: the root array and the chord are two.
        const auto chordFile = customChordsFile();
        ASSERT_TRUE (chordFile.replaceWithText (R"([{"name": "Read", "extra": )" + brackets (c.levels - 2) + "}]" + padding));
        // The list starts with one chord, so a refused file, which must leave "Kept", can be told
        // apart from one that emptied the list.
        std::vector<CustomChord> chords { { "Kept", { 0, 7 }, "Custom", true } };
        readCustomChordsFile (chordFile, chords);
        ASSERT_EQ (chords.size(), 1u) << c.what;
        EXPECT_EQ (chords[0].name, c.read ? "Read" : "Kept") << c.what;
    }
}

// The same three points are saved as a pitch curve and as a pressure curve. Handles and flags may
// appear only in the pitch curve, and only where they say something; the file is then read back to
// see what survived.
TEST_F (StampFiles, curvesWriteHandlesAndFlagsOnlyWhenThereIsSomethingToKeep)
{
    auto point = [] (double t, double v, double handle, bool broken, bool origin)
    {
        PitchPoint p (t, v);
        p.handleOutY = handle;
        p.handlesBroken = broken;
        p.origin = origin;
        return p;
    };

    // `keys` lists what the file should hold for the point, in order; `broken` and `origin` are
    // what should come back after reading, not what was set.
    struct Case { PitchPoint p; const char* keys; bool broken; bool origin; };
    const Case cases[] {
        { point (0.0, 1.0, 0.00005, true, false), "t,p", false, false },            // handles within the tolerance: no "brk" either
        { point (0.5, 2.0, 0.5, true, false), "t,p,hix,hiy,hox,hoy,brk", true, false },
        { point (1.0, 0.0, 0.0, false, true), "t,p,org", false, true },
    };

    StampPattern pattern;
    pattern.name = "Curves";
    // writePatternFile writes to the file the pattern already names, so the path is set here and
    // its folder created first; savePattern would have chosen a name itself.
    pattern.file = StampLibrary::getUserFolder().getChildFile ("Curves.glkstamp");
    ASSERT_TRUE (pattern.file.getParentDirectory().createDirectory().wasOk());
    StampNote stampNote;
    for (const auto& c : cases)
    {
        stampNote.pitchPoints.push_back (c.p);
        stampNote.pressurePoints.push_back (c.p);
    }
    pattern.notes.push_back (stampNote);
    // The note was pushed in directly and not through fromNotes, so the extents have to be worked
    // out before writing.
    pattern.updateExtents();
    ASSERT_TRUE (StampLibrary::writePatternFile (pattern));

    const auto json = juce::JSON::parse (pattern.file);
    const auto& written = *json["notes"][0].getDynamicObject();
    // A micro pitch of zero is left out of the file and has to come back as 0.0 when it is read.
    EXPECT_FALSE (written.hasProperty ("microPitch"));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        juce::StringArray keys;
        // JUCE keeps an object's properties in the order they were parsed, so the joined names
        // show the order in the file as well as the set of keys.
        for (const auto& property : json["notes"][0]["pitchPoints"][(int) i].getDynamicObject()->getProperties())
            keys.add (property.name.toString());
        EXPECT_EQ (keys.joinIntoString (","), cases[i].keys) << i;
        EXPECT_FALSE (json["notes"][0]["pressure"][(int) i].getDynamicObject()->hasProperty ("brk")) << i;
        EXPECT_FALSE (json["notes"][0]["pressure"][(int) i].getDynamicObject()->hasProperty ("org")) << i;
    }

    const auto read = StampLibrary::readPatternFile (pattern.file, false);
    ASSERT_EQ (read.notes.size(), 1u);
    EXPECT_EQ (read.notes[0].microPitch, 0.0);
    ASSERT_EQ (read.notes[0].pitchPoints.size(), std::size (cases));
    ASSERT_EQ (read.notes[0].pressurePoints.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (read.notes[0].pitchPoints[i].handlesBroken, cases[i].broken) << i;
        EXPECT_EQ (read.notes[0].pitchPoints[i].origin, cases[i].origin) << i;
        EXPECT_FALSE (read.notes[0].pressurePoints[i].handlesBroken) << i;
        EXPECT_FALSE (read.notes[0].pressurePoints[i].origin) << i;
    }
    // The 0.00005 handle was below the tolerance and never written, so it returns as exactly 0,
    // not as a small number.
    EXPECT_EQ (read.notes[0].pitchPoints[0].handleOutY, 0.0);
}

// The file's own totals, 8 beats and a span of 30, are ignored. The notes end at 1 + 2 = 3 and 2 +
// 1 = 3 beats, and their pitches 5 and 2 are 3 apart. The word in "version" does not stop the
// read.
TEST_F (StampFiles, theReaderRecomputesTheExtentsAndFillsMissingKeys)
{
    const auto folder = StampLibrary::getUserFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("Told.glkstamp");
    ASSERT_TRUE (file.replaceWithText (R"({"version": "any", "totalBeats": 8, "pitchSpan": 30, "notes": [
        {"beatOffset": 1, "pitchOffset": 5, "lengthBeats": 2}, {"beatOffset": 2, "pitchOffset": 2, "pressure": [{"t": 0.5}]}]})"));

    const auto read = StampLibrary::readPatternFile (file, false);
    EXPECT_EQ (read.name, "Told");
    EXPECT_DOUBLE_EQ (read.totalBeats, 3.0);
    EXPECT_EQ (read.pitchSpan, 3);
    ASSERT_EQ (read.notes.size(), 2u);
    EXPECT_EQ (read.notes[1].lengthBeats, 1.0);
    EXPECT_EQ (read.notes[1].velocity, 100);
    ASSERT_EQ (read.notes[1].pressurePoints.size(), 1u);
    EXPECT_EQ (read.notes[1].pressurePoints[0].value, 0.5);

    // A missing list of notes and an empty one read alike: no notes, even though the pattern has a
    // name.
    for (const auto* text : { R"({"name": "x"})", R"({"name": "x", "notes": []})" })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_TRUE (StampLibrary::readPatternFile (file, false).notes.empty()) << text;
    }
}

TEST_F (StampFiles, aPatternBuiltFromNotesBakesEachLfoSpanIntoItsCurve)
{
    auto n = note (60, 2.0, 1.0);
    n.pitchPoints = { { 0.0, 0.0 }, { 0.1, 1.0 }, { 0.19995, 2.0 }, { 0.4, 3.0 }, { 0.60005, 4.0 }, { 0.9, 5.0 } };
    LfoSpan span;
    span.t0 = 0.2;
    span.t1 = 0.6;
    span.renderedPoints = { { 0.3, -1.0 }, { 0.5, 1.0 } };
    n.lfoSpans.push_back (span);

    const auto pattern = StampPattern::fromNotes ({ n });
    std::vector<std::pair<double, double>> curve;
    for (const auto& p : pattern.notes[0].pitchPoints)
        curve.emplace_back (p.time, p.value);
    EXPECT_EQ (curve, (std::vector<std::pair<double, double>> { { 0.0, 0.0 }, { 0.1, 1.0 }, { 0.3, -1.0 }, { 0.5, 1.0 }, { 0.9, 5.0 } }));
    // The pitch span measures the distance between notes, so a single note gives 0 however far its
    // curve bends.
    EXPECT_EQ (pattern.pitchSpan, 0);
    EXPECT_DOUBLE_EQ (pattern.totalBeats, 1.0);
}
