// The chop dialog: slice positions and rhythm ranges, the division cells, both modes' heights, the
// user rhythms read from MIDI files, and a rescan that keeps the chosen index.
#include "ToolDialogTestSupport.h"

#include "dialogs/ChopDialog.h"
#include "files/MidoMidiWriter.h"
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/** Points the product folder at a fresh temporary folder for one test. */
struct ScopedProductFolder
{
    // Each test declares this before its dialog. The folder is new and empty, so the rhythm list
    // starts with the built-in entries alone, and the override is already in place when the dialog
    // first looks for user rhythms.
    ScopedProductFolder()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("glimmerode-chop", "", false);
        root.createDirectory();
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, root);
    }
    // Clears the override before deleting, so the product folder no longer points at a path that
    // is about to vanish. Being declared first in a test, this runs after the dialog has been
    // destroyed.
    ~ScopedProductFolder()
    {
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
        root.deleteRecursively();
    }
    // Only builds the path. The folder exists once a dialog has been constructed or the test has
    // created it.
    juce::File rhythms() const { return root.getChildFile ("Glimmerode").getChildFile ("Rhythms"); }
    juce::File root;
};

// Ticks per quarter note in every MIDI file written here, so a tick value of n * kTicks lies n
// beats into the file.
constexpr int kTicks = 480;

// A false result on the first write is taken to mean that python3 with mido is not available, and
// the calling test then skips itself.
bool writeRhythm (const juce::File& file, std::vector<Mido::Track> tracks)
{
    return Mido::write (file, tracks, 1, kTicks);
}

// Builds one track with the tempo event first, then a note-on and note-off of pitch 60 for each
// start and end pair. The tempo is in microseconds per quarter note: 500000 is 120 BPM, 1000000 is
// 60 BPM.
Mido::Track notes (std::initializer_list<std::pair<int, int>> startEndTicks, int tempo = 500000)
{
    Mido::Track track { Mido::tempo (0, tempo) };
    for (const auto& [a, b] : startEndTicks)
    {
        track.push_back (Mido::noteOn (a, 1, 60));
        track.push_back (Mido::noteOff (b, 1, 60));
    }
    return track;
}

void expectPositions (const std::vector<double>& actual, const std::vector<double>& expected)
{
    // A fatal assertion leaves only this helper, which keeps the loop below from indexing past the
    // shorter vector; the calling test carries on.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-9) << i;
}

// Gives -1 for a name that is not listed. Callers that cast the result to size_t to index the
// rhythms must therefore ask for a name that is present.
int rhythmIndex (const ChopDialog& d, const char* name)
{
    return d.rhythmNames.indexOf (name);
}
} // namespace

TEST (ChopDialog, slicesAndRhythmsFollowTheSpeedCurveAndRate)
{
    ScopedProductFolder folder;
    ChopDialog d;
    runMessageLoop();
    expectPositions (d.computeSlicePositions(), { 0.0, 0.25, 0.5, 0.75, 1.0 });
    // A flat curve spaces the slices evenly even when its value is zero, so a zero speed must not
    // collapse the positions or divide by zero.
    d.getSpeedCanvas().setPoints ({ PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) });
    expectPositions (d.computeSlicePositions(), { 0.0, 0.25, 0.5, 0.75, 1.0 });
    d.getSpeedCanvas().setPoints ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) });

    d.chopMode = 1;
    d.selectedRhythm = rhythmIndex (d, "Off-Beat");
    // Ranges are fractions of the segment, which spans four beats here. The first off-beat starts
    // half a beat in, 0.5 / 4 = 0.125, and ends at 0.225; the others follow one beat, or 0.25,
    // apart.
    const auto ranges = d.rhythmDensity();
    ASSERT_EQ (ranges.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (ranges[i].first, 0.125 + 0.25 * static_cast<double> (i), 1e-9);
        EXPECT_NEAR (ranges[i].second, 0.225 + 0.25 * static_cast<double> (i), 1e-9);
    }
    // In Rhythm mode the positions are the start and end of every range with 0 and 1 added around
    // them: 4 ranges give 8 edges, 10 positions in all.
    expectPositions (d.computeSlicePositions(), { 0, 0.125, 0.225, 0.375, 0.475, 0.625, 0.725, 0.875, 0.975, 1 });

    // Half rate stretches the pattern to twice its length, so two of the four hits still fit. The
    // first start moves from 0.125 to 0.25, and the second end from 0.475 to 0.95. Double rate
    // packs in eight.
    d.rateValue = 0.5;
    const auto slow = d.rhythmDensity();
    ASSERT_EQ (slow.size(), 2u);
    EXPECT_NEAR (slow[0].first, 0.25, 1e-9);
    EXPECT_NEAR (slow[1].second, 0.95, 1e-9);
    d.rateValue = 2.0;
    EXPECT_EQ (d.rhythmDensity().size(), 8u);

    d.rateValue = 1.0;
    d.selectedRhythm = rhythmIndex (d, "Clave");
    // This pattern has a hit at the very start, so the added leading 0 and the first range's own
    // start both appear. Equal positions are kept, not merged.
    const auto clave = d.computeSlicePositions();
    ASSERT_GE (clave.size(), 2u);
    EXPECT_EQ (clave[0], 0.0);
    EXPECT_EQ (clave[1], 0.0);
    // An index beyond the list yields no positions at all, not even the 0 and 1 ends. The rescan
    // test relies on the same rule.
    d.selectedRhythm = 999;
    EXPECT_TRUE (d.computeSlicePositions().empty());
}

TEST (ChopDialog, divisionCellsCountSlicesPerGrid)
{
    ScopedProductFolder folder;
    ChopDialog d;
    struct Case { int grid; std::vector<int> counts; };
    // Grid 1 gives one and a half times the counts of grid 0. Grid 2 gives two thirds, rounded to
    // the nearest whole: 16 becomes 10.67 and so 11, 32 becomes 21.33 and so 21.
    for (const auto& c : { Case { 0, { 4, 8, 16, 32 } }, Case { 1, { 6, 12, 24, 48 } }, Case { 2, { 3, 5, 11, 21 } } })
    {
        d.gridType = c.grid;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (d.sliceCountForDivision (k), c.counts[static_cast<size_t> (k)]) << c.grid << " " << k;
    }
    d.gridType = 0;
    // An eighth of the default four beats: division 2 falls from 16 slices to 2, while division 0
    // would come to half a slice and is reported as 1.
    d.segmentBeats = 0.5;
    EXPECT_EQ (d.sliceCountForDivision (0), 1);
    EXPECT_EQ (d.sliceCountForDivision (2), 2);
}

TEST (ChopDialog, theHeightFollowsTheModeAndPressesReachTheirControls)
{
    ScopedProductFolder folder;
    for (const int percent : { 100, 200 })
    {
        // Has to exist before the dialog is built and placed, since the expected sizes below are
        // all multiplied by the scale it sets.
        ScopedUiScale scale (percent);
        const float s = ToolDialogFrame::scale();
        juce::Component roll;
        roll.setSize (2400, 2000);
        ChopDialog d;
        std::vector<std::vector<double>> previews;
        d.onPreview = [&previews] (std::vector<double> p) { previews.push_back (std::move (p)); };
        placeLikeTheRoll (roll, d, ChopDialog::kBaseWidth, ChopDialog::kBaseHeight, s);
        EXPECT_EQ (d.getWidth(), static_cast<int> (520 * s));
        EXPECT_EQ (d.getHeight(), static_cast<int> (420 * s));
        // Construction and placement send no preview by themselves; the first one arrives from a
        // queued message once the loop runs.
        EXPECT_TRUE (previews.empty());
        runMessageLoop();
        EXPECT_FALSE (previews.empty());
        paintInto (d, "chop-slices-" + juce::String (percent));

        pressAt (d, d.getModeBounds (1).getCentre());
        EXPECT_EQ (d.chopMode, 1);
        EXPECT_EQ (d.getHeight(), static_cast<int> (456 * s));
        EXPECT_TRUE (d.getViewport().isVisible());
        EXPECT_FALSE (d.getSlicesSlider().isVisible());
        const auto before = previews.size();
        // Pressing the mode that is already active still sends exactly one more preview.
        pressAt (d, d.getModeBounds (1).getCentre());
        EXPECT_EQ (previews.size(), before + 1);
        // The division cells are not there in Rhythm mode.
        const int slices = d.getSlices();
        pressAt (d, d.getDivisionBounds (1).getCentre());
        runMessageLoop();
        EXPECT_EQ (d.getSlices(), slices);
        paintInto (d, "chop-rhythm-" + juce::String (percent));
        pressAt (d, d.getModeBounds (0).getCentre());
        EXPECT_EQ (d.getHeight(), static_cast<int> (420 * s));

        paintInto (d);
        pressAt (d, d.getDivisionBounds (1).getCentre());
        runMessageLoop();
        // Division 1 on the default grid over four beats is 8 slices, the same count that the
        // division cell test expects.
        EXPECT_EQ (d.getSlices(), 8);
        EXPECT_EQ (d.getSlicesValueLabel().getText(), "8");
        pressAt (d, d.getTabBounds (2).getCentre().toFloat());
        EXPECT_EQ (d.curveTab, 2);
        EXPECT_TRUE (d.getVelocityCanvas().isVisible());
        EXPECT_FALSE (d.getSpeedCanvas().isVisible());
    }
}

TEST (ChopDialog, typedValuesOutsideTheirRangesChangeNothing)
{
    ScopedProductFolder folder;
    ChopDialog d;
    runMessageLoop();
    // A rejected slice count leaves both the old value and the typed text in place. This differs
    // from the rate label below, which goes back to showing its current value when the text is not
    // a number.
    d.getSlicesValueLabel().setText ("300", juce::sendNotificationSync);
    runMessageLoop();
    EXPECT_EQ (d.getSlices(), 4);
    EXPECT_EQ (d.getSlicesValueLabel().getText(), "300");
    d.getSlicesValueLabel().setText ("12", juce::sendNotificationSync);
    runMessageLoop();
    EXPECT_EQ (d.getSlices(), 12);
    d.getRateValueLabel().setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (d.getRateValueLabel().getText(), "1.0x");
    // The suffix may be upper case and set off by a space; the label is then rewritten in its own
    // form.
    d.getRateValueLabel().setText ("2.5 X", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (d.rateValue, 2.5);
    EXPECT_EQ (d.getRateValueLabel().getText(), "2.5x");
}

TEST (ChopRhythms, midiFilesWrittenByMidoBecomeUserRhythms)
{
    ScopedProductFolder folder;
    {
        ChopDialog first;   // creates the missing folder
        EXPECT_EQ (first.rhythms.size(), 8u);
        // Eight rows of 30 and no USER header, which appears only when there are user rhythms.
        EXPECT_EQ (first.getRhythmList().getHeight(), 240);
    }
    ASSERT_TRUE (folder.rhythms().isDirectory());
    if (! writeRhythm (folder.rhythms().getChildFile ("quarter.mid"), { notes ({ { 0, kTicks } }) }))
        GTEST_SKIP() << "python3 with mido is not installed";
    // A note ending at beat 5 does not fit one bar of four beats, so the pattern length becomes 8.
    // The name also shows that the extension matches in any case and that only the last one is
    // removed.
    ASSERT_TRUE (writeRhythm (folder.rhythms().getChildFile ("a.b.MID"), { notes ({ { 0, 5 * kTicks } }) }));
    ASSERT_TRUE (writeRhythm (folder.rhythms().getChildFile ("slow.midi"), { notes ({ { 0, kTicks } }, 1000000) }));
    // Two note-ons of one pitch before its note-off give one pair from the later start; a note
    // that never ends gives nothing, so a file of only such notes is skipped.
    Mido::Track twice { Mido::noteOn (0, 1, 60), Mido::noteOn (kTicks, 1, 60), Mido::noteOff (2 * kTicks, 1, 60) };
    ASSERT_TRUE (writeRhythm (folder.rhythms().getChildFile ("twice.mid"), { twice }));
    ASSERT_TRUE (writeRhythm (folder.rhythms().getChildFile ("open.mid"), { { Mido::noteOn (0, 1, 60) } }));
    folder.rhythms().getChildFile ("broken.mid").replaceWithText ("not a midi file");

    ChopDialog d;
    ASSERT_EQ (d.firstUserRhythm, 8);
    // User rhythms follow the eight built-in ones in name order, not in the order written, and the
    // unusable open.mid and broken.mid leave no entry.
    EXPECT_EQ (d.rhythmNames.joinIntoString (","),
               "Dotted 8th,Swing,Off-Beat,Tresillo,Clave,Trap,Waltz,Euclidean,a.b,quarter,slow,twice");
    const auto& quarter = d.rhythms[static_cast<size_t> (rhythmIndex (d, "quarter"))];
    ASSERT_EQ (quarter.pairs.size(), 1u);
    EXPECT_NEAR (quarter.pairs[0].first, 0.0, 1e-9);
    EXPECT_NEAR (quarter.pairs[0].second, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ (quarter.lengthBeats, 4.0);
    EXPECT_DOUBLE_EQ (d.rhythms[static_cast<size_t> (rhythmIndex (d, "a.b"))].lengthBeats, 8.0);
    // One quarter at 60 BPM lasts a second: one beat at the file's tempo.
    EXPECT_NEAR (d.rhythms[static_cast<size_t> (rhythmIndex (d, "slow"))].pairs[0].second, 1.0, 1e-9);
    const auto& later = d.rhythms[static_cast<size_t> (rhythmIndex (d, "twice"))];
    ASSERT_EQ (later.pairs.size(), 1u);
    EXPECT_NEAR (later.pairs[0].first, 1.0, 1e-9);

    // The list: 12 rows and the USER header; the header band selects nothing.
    auto& list = d.getRhythmList();
    EXPECT_EQ (list.getHeight(), 12 * 30 + 20);
    // The header covers y 240 to 259, so 245 hits no row. Below it the 20 pixels are taken off
    // first: (265 - 20) / 30 gives row 8.
    EXPECT_EQ (list.rowAt (8 * 30 + 5), -1);
    EXPECT_EQ (list.rowAt (8 * 30 + 25), 8);
    // y is 295, and (295 - 20) / 30 gives row 9, the second user rhythm. The press also switches
    // the dialog to Rhythm mode.
    list.mouseDown (mouseEventAt (list, { 50.0f, static_cast<float> (9 * 30 + 20 + 5) }));
    EXPECT_EQ (d.chopMode, 1);
    EXPECT_EQ (d.rhythmNames[d.selectedRhythm], "quarter");
    paintInto (list);
}

TEST (ChopRhythms, aRescanKeepsTheChosenIndexWhicheverRhythmNowHasIt)
{
    ScopedProductFolder folder;
    folder.rhythms().createDirectory();
    // One quarter note per file, at beats 0, 1 and 2 of a 4-beat pattern.
    for (const auto& [name, beat] : { std::pair<const char*, int> { "a.mid", 0 }, { "b.mid", 1 }, { "c.mid", 2 } })
    {
        // Written with JUCE's own MIDI classes, so this test runs without python3 or mido.
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), beat * kTicks);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), (beat + 1) * kTicks);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (kTicks);
        midi.addTrack (track);
        juce::FileOutputStream out (folder.rhythms().getChildFile (name));
        ASSERT_TRUE (out.openedOk() && midi.writeTo (out));
    }

    ChopDialog d;
    d.chopMode = 1;
    ASSERT_EQ (d.rhythmNames.joinIntoString (",", 8), "a,b,c");
    d.selectedRhythm = rhythmIndex (d, "b");
    ASSERT_EQ (d.selectedRhythm, 9);

    // Removing "a" moves "b" to 8 and "c" to 9. The selection stays at 9 and so now means "c",
    // whose note from beat 2 to 3 gives 0.5 and 0.75.
    folder.rhythms().getChildFile ("a.mid").deleteFile();
    d.getButton ("Scan").onClick();
    EXPECT_EQ (d.selectedRhythm, 9);
    EXPECT_EQ (d.rhythmNames[d.selectedRhythm], "c");
    expectPositions (d.computeSlicePositions(), { 0.0, 0.5, 0.75, 1.0 });

    // Only "b" remains, at index 8, so the kept 9 is out of range and yields no positions.
    folder.rhythms().getChildFile ("c.mid").deleteFile();
    d.getButton ("Scan").onClick();
    EXPECT_EQ (d.selectedRhythm, 9) << "past the end of the list now";
    EXPECT_TRUE (d.computeSlicePositions().empty());
}
