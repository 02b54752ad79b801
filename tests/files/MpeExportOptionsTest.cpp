// The Export panel's MPE settings shape the MPE MIDI file: the member bend range and which
// expressions it carries.
#include "FilesTestSupport.h"
#include "support/IndependentMidiReader.h"

#include "files/midi/MpeMidiExport.h"

#include <gtest/gtest.h>

class MpeExportOptionsTest : public FilesTest {};

TEST_F (MpeExportOptionsTest, TheOptionsSetTheMemberRangeAndLeaveOutExcludedExpressions)
{
    SKIP_WITHOUT_MIDO();

    NoteData note = makeNote (60, 0.0, 1.0);
    note.pressurePoints = curve ({ { 0.0, 0.2 }, { 1.0, 0.9 } });
    note.slidePoints = curve ({ { 0.0, 0.1 }, { 1.0, 0.9 } });
    note.panPoints = curve ({ { 0.0, 0.3 }, { 1.0, 0.7 } });

    // The last three numbers are flags, 1 where an expression must appear and 0 where it must not.
    // They follow the option flags in the order pressure, slide, pan: the first row turns on slide
    // alone and expects 0, 1, 0.
    struct Case { MpeExportOptions options; int range; int pressures, slides, pans; };
    const Case cases[] = {
        { { 24, false, true, false }, 24, 0, 1, 0 },
        { { 96, true, false, true }, 96, 1, 0, 1 },
        { { 1, false, false, false }, 1, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        MidiExportSource source;
        source.hasProcessor = true;
        // Differs from 24, 96 and 1, so the range check below passes only if the range in the
        // options wins over this one.
        source.mpeBendRange = 48;
        source.notes = { note };
        source.mpeOptions = c.options;
        const auto read = IndependentMidiReader::read (exportMpeMidiFile (source));
        ASSERT_TRUE (read.has_value());

        int memberRanges = 0, pressures = 0, slides = 0, pans = 0;
        for (const auto& e : read->events)
        {
            // Controller 6 carries the bend range once on each of channels 2 to 16, hence the 15
            // below. Channel 1 is left out because it is not a member channel.
            memberRanges += e.is ("control_change") && e.control == 6 && e.channel >= 2 && e.value == c.range;
            pressures += e.is ("aftertouch");
            slides += e.is ("control_change") && e.control == 74;
            pans += e.is ("control_change") && e.control == 10;
        }
        EXPECT_EQ (memberRanges, 15) << c.range;
        // How many updates a curve sends is not the point here, so each count is reduced to sent
        // or not sent.
        EXPECT_EQ (pressures > 0 ? 1 : 0, c.pressures);
        EXPECT_EQ (slides > 0 ? 1 : 0, c.slides);
        EXPECT_EQ (pans > 0 ? 1 : 0, c.pans);
    }
}
