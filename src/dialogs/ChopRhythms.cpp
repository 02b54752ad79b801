// The chop dialog's rhythms: the built-in patterns, the user's MIDI files in the rhythms folder,
// and the scrolling list in which one is picked.
#include "dialogs/ChopDialog.h"
#include "files/midi/MidiFileImport.h"

#include "platform/PlatformFolders.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Row geometry shared by refreshRhythmList, rowAt and paint, which must agree or clicks land on
// the wrong row. A row starts at row * 30, plus 20 from the first user row on when the USER header
// shows. With the 8 built-ins and 2 user files the first user row starts at 260 and the list is
// 320 high.
constexpr int kRowHeight = 30;
constexpr int kUserHeader = 20;

ChopRhythm rhythm (double length, std::vector<std::pair<double, double>> pairs)
{
    return { length, std::move (pairs) };
}

// Steps of 0.75 and 0.25 beats alternate until the bar of 4 is full, each sounding for 85% of its
// step: (0, 0.6375), (0.75, 0.9625), (1, 1.6375) and so on, eight ranges in all.
ChopRhythm dottedEighth()
{
    ChopRhythm r;
    double start = 0.0;
    // The tolerance keeps a start that is only a rounding error short of 4 from adding a ninth
    // range.
    for (int i = 0; start < 4.0 - 1e-9; ++i)
    {
        const double duration = i % 2 == 0 ? 0.75 : 0.25;
        r.pairs.emplace_back (start, juce::jmin (4.0, start + 0.85 * duration));
        start += duration;
    }
    return r;
}

// Repeats the ranges of one beat in each of four beats, so Swing's (0.667, 0.9) becomes (2.667,
// 2.9) in the third. Give them in ascending order within 0..1, because rhythmDensity stops a cycle
// at the first start past the end.
ChopRhythm everyBeat (std::initializer_list<std::pair<double, double>> perBeat)
{
    ChopRhythm r;
    for (int i = 0; i < 4; ++i)
        for (const auto& [a, b] : perBeat)
            r.pairs.emplace_back (i + a, i + b);
    return r;
}
} // namespace

juce::File getRhythmsFolder()
{
    return PlatformFolders::productFolder().getChildFile ("Rhythms");
}

ChopRhythm rhythmFromMidiFile (const juce::MidiFile& source)
{
    // The conversion rewrites the timestamps in place, so it runs on a copy and the caller's file
    // keeps its ticks.
    juce::MidiFile file (source);
    file.convertTimestampTicksToSeconds();

    // The last track that holds a tempo event decides, by its first one.
    double bpm = 120.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* track = file.getTrack (t);
        for (const auto* holder : *track)
            if (holder->message.isTempoMetaEvent())
            {
                // A tempo of zero length would divide by zero, so it leaves bpm as it was, yet it
                // still ends the search in this track.
                const double secondsPerQuarter = holder->message.getTempoSecondsPerQuarterNote();
                if (secondsPerQuarter > 0.0)
                    bpm = 60.0 / secondsPerQuarter;
                // Leaves this track only; a later track with a tempo event can still replace the
                // value.
                break;
            }
    }

    ChopRhythm result;
    std::map<int, double> pendingStarts;   // shared by every track and channel
    double largestEnd = 0.0;
    // One tempo turns all the seconds back into beats: at 120 bpm a beat lasts 0.5 s, so a note at
    // 1.5 s starts on beat 3.
    const double secondsPerBeat = 60.0 / bpm;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& message = holder->message;
            const double beat = message.getTimeStamp() / secondsPerBeat;
            // JUCE reports a note-on with velocity 0 as a note-off here, so files that end their
            // notes that way pair up as well.
            if (message.isNoteOn())
            {
                // A second note-on of the same pitch before its note-off replaces the stored
                // start, so one range results, counted from the later start.
                pendingStarts[message.getNoteNumber()] = beat;
            }
            else if (message.isNoteOff())
            {
                const auto pending = pendingStarts.find (message.getNoteNumber());
                if (pending == pendingStarts.end())
                    continue;
                result.pairs.emplace_back (pending->second, beat);
                pendingStarts.erase (pending);
                largestEnd = juce::jmax (largestEnd, beat);
            }
        }

    // Tracks are read one after another, so the ranges are not yet in time order. rhythmDensity
    // needs ascending starts, since it leaves a cycle at the first one past the end.
    std::sort (result.pairs.begin(), result.pairs.end());
    // A last end at 4.5 gives 8 beats and one at exactly 4 gives 4. Without any finished note the
    // result is 0, which the next check turns into 4, as the length is later used as a divisor.
    result.lengthBeats = 4.0 * std::ceil (largestEnd / 4.0);
    if (result.lengthBeats < 1.0)
        result.lengthBeats = 4.0;
    return result;
}

// Names and rhythms are parallel lists joined by index, so entries should be added through here to
// keep them in step.
void ChopDialog::addRhythm (const juce::String& name, const ChopRhythm& r)
{
    rhythmNames.add (name);
    rhythms.push_back (r);
}

void ChopDialog::buildRhythmPresets()
{
    rhythms.clear();
    rhythmNames.clear();
    addRhythm ("Dotted 8th", dottedEighth());
    addRhythm ("Swing", everyBeat ({ { 0.0, 0.58 }, { 0.667, 0.9 } }));
    addRhythm ("Off-Beat", everyBeat ({ { 0.5, 0.9 } }));
    addRhythm ("Tresillo", rhythm (4, { { 0, 0.7 }, { 0.75, 1.45 }, { 1.5, 2 }, { 2, 2.7 }, { 2.75, 3.45 }, { 3.5, 4 } }));
    addRhythm ("Clave", rhythm (4, { { 0, 0.2 }, { 0.75, 0.95 }, { 1.5, 1.7 }, { 2, 2.2 }, { 3, 3.2 } }));
    addRhythm ("Trap", rhythm (4, { { 0, 0.18 }, { 0.5, 0.56 }, { 0.625, 0.685 }, { 1, 1.18 }, { 1.5, 1.68 },
                                    { 1.75, 1.93 }, { 2, 2.18 }, { 2.5, 2.56 }, { 2.625, 2.685 }, { 2.75, 2.93 },
                                    { 3, 3.18 }, { 3.5, 3.68 }, { 3.75, 3.93 } }));
    // The length only sets the scale: rhythmDensity divides by it, so the second hit starts a
    // third of the way through a cycle.
    addRhythm ("Waltz", rhythm (3, { { 0, 0.85 }, { 1, 1.6 }, { 2, 2.6 } }));
    addRhythm ("Euclidean", rhythm (4, { { 0, 0.425 }, { 0.5, 0.925 }, { 1.5, 1.925 }, { 2, 2.425 }, { 3, 3.425 } }));
    // Must be taken after the last built-in and before the user's files: loadUserRhythms cuts both
    // lists back to this index, and the list draws its USER header there.
    firstUserRhythm = static_cast<int> (rhythms.size());
    loadUserRhythms();
    refreshRhythmList();
}

// Drops the earlier user entries, keeps the built-ins and reads the folder again, so repeated
// calls add no duplicates. It does not resize the list; refreshRhythmList has to follow.
void ChopDialog::loadUserRhythms()
{
    // selectedRhythm stays an index: after a rescan it may name another rhythm or none (no ranges),
    // and the list shows which.
    rhythms.resize (static_cast<size_t> (juce::jmin (firstUserRhythm, static_cast<int> (rhythms.size()))));
    rhythmNames.removeRange (firstUserRhythm, rhythmNames.size());

    const auto folder = getRhythmsFolder();
    if (! folder.isDirectory())
    {
        folder.createDirectory();
    }
    else
    {
        // The extensions match in any case ("groove.MID"), which the wildcard would not.
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
        files.removeIf ([] (const juce::File& f) { return ! f.hasFileExtension ("mid;midi"); });
        // Sorting by path without regard to case gives the rows a fixed order, whatever order the
        // folder search returns.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
        for (const auto& file : files)
        {
            juce::MidiFile midi;
            // No made-up note-offs: a note-on that never ends must not become a range.
            if (! readMidiFileWithinBudget (file, midi))
                continue;
            const auto r = rhythmFromMidiFile (midi);
            // A file without one finished note gets no row.
            if (r.pairs.empty())
                continue;
            const auto fileName = file.getFileName();
            // Only the last extension goes: "groove.v2.mid" shows as "groove.v2". A name whose
            // only dot comes first, such as ".mid", is kept whole.
            const int dot = fileName.lastIndexOfChar ('.');
            addRhythm (dot > 0 ? fileName.substring (0, dot) : fileName, r);
        }
    }
}

// Call it after the rhythms or the viewport's width change; it sizes the content to the rows, with
// small minimums for an empty list or a viewport not yet laid out. Selection and preview stay
// untouched.
void ChopDialog::refreshRhythmList()
{
    rhythmList.owner = this;
    const int count = static_cast<int> (rhythms.size());
    const bool hasUser = firstUserRhythm > 0 && firstUserRhythm < count;
    rhythmList.setSize (juce::jmax (100, viewport.getWidth() - 12),
                        juce::jmax (10, kRowHeight * count + (hasUser ? kUserHeader : 0)));
    rhythmList.repaint();
}

int ChopDialog::RhythmListContent::rowAt (int y) const
{
    if (owner == nullptr || owner->rhythms.empty())
        return -1;
    const int count = static_cast<int> (owner->rhythms.size());
    const bool hasUser = owner->firstUserRhythm > 0 && owner->firstUserRhythm < count;
    for (int row = 0; row < count; ++row)
    {
        // The header's 20 px belong to no row: with 8 built-ins and a user file, y 240 to 259
        // gives -1 and 260 gives row 8.
        const int top = row * kRowHeight + (hasUser && row >= owner->firstUserRhythm ? kUserHeader : 0);
        if (y >= top && y < top + kRowHeight)
            return row;
    }
    return -1;
}

void ChopDialog::RhythmListContent::paint (juce::Graphics& g)
{
    if (owner == nullptr)
        return;
    const auto lit = ToolDialogFrame::accent();
    const int count = static_cast<int> (owner->rhythms.size());
    const bool hasUser = owner->firstUserRhythm > 0 && owner->firstUserRhythm < count;
    const float width = static_cast<float> (getWidth());
    for (int row = 0; row < count; ++row)
    {
        const float y = static_cast<float> (row * kRowHeight + (hasUser && row >= owner->firstUserRhythm ? kUserHeader : 0));
        // In Slices mode selectedRhythm keeps its value but no row is lit.
        const bool selected = owner->chopMode == 1 && row == owner->selectedRhythm;
        if (selected || row == hoveredRow)
        {
            g.setColour (selected ? lit.withAlpha (static_cast<juce::uint8> (0x40)) : juce::Colour (0x15ffffff));
            g.fillRoundedRectangle (2.0f, y + 1.0f, width - 4.0f, 28.0f, 4.0f);
        }
        if (hasUser && row == owner->firstUserRhythm)
        {
            g.setFont (makeUiFontSemiBold (9.0f));
            g.setColour (juce::Colour (0xff4ade80));
            g.drawText ("USER", juce::Rectangle<float> (8.0f, y - 20.0f, 44.0f, 20.0f), juce::Justification::centredLeft,
                        false);
            g.setColour (juce::Colour (0x594ade80));
            g.fillRect (42.0f, y - 10.0f, width - 50.0f, 1.0f);
        }
        g.setFont (makeUiFont (12.0f));
        g.setColour (selected ? juce::Colours::white : juce::Colour (0xffcbd5e1));
        const auto name = row < owner->rhythmNames.size() ? owner->rhythmNames[row] : juce::String ("Preset");
        g.drawText (name, juce::Rectangle<float> (10.0f, y, 120.0f, 30.0f), juce::Justification::centredLeft, true);

        const auto& r = owner->rhythms[static_cast<size_t> (row)];
        // Guards the divisions by the length below.
        if (r.lengthBeats > 0.001)
        {
            const float W = width - 138.0f;
            g.setColour (juce::Colour (0xff0f172a));
            g.fillRoundedRectangle (130.0f, y + 9.0f, W, 12.0f, 3.0f);
            g.setColour (selected ? lit : lit.withAlpha (0.6f));
            // Each range is scaled to the strip: at a width of 338 the strip is 200 wide, so
            // Clave's 0.75 to 0.95 starts at 167.5 and is 10 wide. Very short ranges still get 1
            // px.
            for (const auto& [a, b] : r.pairs)
                g.fillRoundedRectangle (130.0f + static_cast<float> (a / r.lengthBeats) * W, y + 10.0f,
                                        juce::jmax (1.0f, static_cast<float> ((b - a) / r.lengthBeats) * W), 10.0f, 2.0f);
        }
    }
}

void ChopDialog::RhythmListContent::mouseDown (const juce::MouseEvent& event)
{
    const int row = rowAt (event.y);
    if (owner == nullptr || row < 0)
        return;
    // Mode and index are stored before the owner is called, since rhythmDensity returns nothing
    // unless chopMode is 1. A click on a row thus also leaves Slices mode.
    owner->chopMode = 1;
    owner->selectedRhythm = row;
    owner->setRhythmMode();
    owner->firePreview();
    repaint();
}

void ChopDialog::RhythmListContent::mouseMove (const juce::MouseEvent& event)
{
    const int row = rowAt (event.y);
    if (row != hoveredRow)
    {
        hoveredRow = row;
        repaint();
    }
}

void ChopDialog::RhythmListContent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow != -1)
    {
        hoveredRow = -1;
        repaint();
    }
}
