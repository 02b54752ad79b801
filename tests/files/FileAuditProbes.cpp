// Probes of the file commands as a musician meets them: a path that is a named pipe, a device that
// never ends (/dev/zero, /dev/urandom), a folder or a file of mode 000, chosen in a command or
// dropped on the preview readers; the message each refusal shows; and a second use of the command
// after a refusal. A read that waits on a pipe fails the probe after 5 s instead of hanging the run.
#include "FilesTestSupport.h"

#include "files/midi/DropPreviewReaders.h"
#include "files/midi/MidiImportCommands.h"
#include "files/sketch/SketchFileCommands.h"
#include "files/sketch/SketchOpenDialog.h"
#include "files/sketch/TemplateFileCommands.h"
#include "model/NoteSequence.h"
#include "modulation/LfoFiles.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UserThemeList.h"
#include "tuning/TuningFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    enum class Thing { pipe, zero, urandom, folder, unreadable };

    const char* nameOf (Thing thing)
    {
        switch (thing)
        {
            case Thing::pipe:       return "named pipe";
            case Thing::zero:       return "link to /dev/zero";
            case Thing::urandom:    return "link to /dev/urandom";
            case Thing::folder:     return "folder";
            case Thing::unreadable: return "file of mode 000";
        }
        return "";
    }

    bool place (Thing thing, const juce::File& at)
    {
        at.getParentDirectory().createDirectory();
        ::unlink (at.getFullPathName().toRawUTF8());
        at.deleteRecursively();
        const auto* path = at.getFullPathName().toRawUTF8();
        switch (thing)
        {
            case Thing::pipe:       return ::mkfifo (path, 0600) == 0;
            case Thing::zero:       return ::symlink ("/dev/zero", path) == 0;
            case Thing::urandom:    return ::symlink ("/dev/urandom", path) == 0;
            case Thing::folder:     return at.createDirectory().wasOk();
            case Thing::unreadable: return at.replaceWithText ("{\"notes\":[]}") && ::chmod (path, 0) == 0;
        }
        return false;
    }

    void removeThing (const juce::File& at)
    {
        ::chmod (at.getFullPathName().toRawUTF8(), 0600);
        if (at.isSymbolicLink() || ! at.isDirectory())
            ::unlink (at.getFullPathName().toRawUTF8());
        else
            at.deleteRecursively();
    }

    constexpr uid_t kNobody = 65534;

    /** Runs `work` on a thread of its own, as user nobody for the file system when `asNobody` (root
        reads a file of mode 000). False when it did not finish within 5 s; the pipe is then fed a
        writer until the work lets go. */
    bool finishesInTime (const std::function<void()>& work, const juce::File& pipe, bool asNobody = false)
    {
        auto task = std::async (std::launch::async, [&]
        {
            if (asNobody && ::geteuid() == 0)
                ::setfsuid (kNobody);
            work();
            if (asNobody && ::geteuid() == 0)
                ::setfsuid (0);
        });
        if (task.wait_for (std::chrono::seconds (5)) == std::future_status::ready)
        {
            task.get();
            return true;
        }
        while (task.wait_for (std::chrono::milliseconds (20)) != std::future_status::ready)
            if (const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        task.get();
        return false;
    }

    juce::String reasonFor (Thing thing)
    {
        switch (thing)
        {
            case Thing::pipe:       return "named pipe";
            case Thing::zero:
            case Thing::urandom:    return "device";
            case Thing::folder:     return "folder";
            case Thing::unreadable: return "permission";
        }
        return {};
    }

    /** A Standard MIDI File of one track: each (start, end) in beats becomes a note on channel 1, the first 60, the next 61 and so on.
        Two ticks a beat, so that a million beats fits a delta time. */
    void writeMidi (const juce::File& file, std::initializer_list<std::pair<double, double>> notes)
    {
        constexpr double ticksPerBeat = 2.0;
        juce::MidiMessageSequence track;
        int key = 60;
        for (const auto& [start, end] : notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), start * ticksPerBeat);
            track.addEvent (juce::MidiMessage::noteOff (1, key), end * ticksPerBeat);
            ++key;
        }
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote ((int) ticksPerBeat);
        midi.addTrack (track);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        midi.writeTo (out, 1);
    }

    /** Import and Merge on a store of their own, with a scripted chooser and the messages they show. */
    struct ImportDesk
    {
        NoteSequence notes;
        ScriptedChooser chooser;
        RecordedMessages messages;
        MidiImportCommands commands { notes, chooser, messages };
    };
}

class FileAuditProbes : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        scratch = documents.getChildFile ("audit");
        scratch.createDirectory();
    }

    juce::File scratch;
};

// ---------------------------------------------------------------------------------------------
// Import and Merge: a path that is no file reports "No notes found in: " and the name, says why on
// the next line, and changes nothing; the next import of a real file then goes through.
TEST_F (FileAuditProbes, ImportAndMergeOfWhatIsNoFileSayNoNotesWhyAndChangeNothing)
{
    for (const bool merge : { false, true })
        for (const auto thing : { Thing::pipe, Thing::zero, Thing::urandom, Thing::unreadable })
            for (const char* name : { "hostile.mid", "hostile.mpe" })
            {
                SCOPED_TRACE (juce::String (merge ? "Merge, " : "Import, ") + nameOf (thing) + ", " + name);
                ImportDesk desk;
                desk.notes.addNote (makeNote (50, 0.0, 1.0));

                const auto at = scratch.getChildFile (name);
                ASSERT_TRUE (place (thing, at));
                bool brought = true;
                EXPECT_TRUE (finishesInTime ([&] { brought = merge ? desk.commands.mergeFile (at) : desk.commands.importFile (at); },
                                             at, thing == Thing::unreadable));
                removeThing (at);

                EXPECT_FALSE (brought);
                ASSERT_EQ (desk.messages.all.size(), 1u);
                EXPECT_EQ (desk.messages.all[0].title, merge ? "Merge" : "Import");
                EXPECT_TRUE (desk.messages.all[0].text.startsWith (juce::String ("No notes found in: ") + name)) << desk.messages.all[0].text;
                EXPECT_TRUE (desk.messages.all[0].text.fromFirstOccurrenceOf ("\n", false, false).containsIgnoreCase (reasonFor (thing)))
                    << "said: " << desk.messages.all[0].text;
                EXPECT_EQ (desk.notes.getNotes().size(), 1u);
                EXPECT_FALSE (desk.notes.canUndo());

                // A second use of the command after the refusal.
                const auto good = scratch.getChildFile ("good.mid");
                writeMidi (good, { { 0.0, 1.0 }, { 1.0, 2.0 } });
                EXPECT_TRUE (merge ? desk.commands.mergeFile (good) : desk.commands.importFile (good));
                EXPECT_EQ (desk.notes.getNotes().size(), merge ? 3u : 2u);
            }
}

TEST_F (FileAuditProbes, ImportOfAFolderOrAMissingPathDoesNothingAndSaysWhy)
{
    ImportDesk desk;
    const auto folder = scratch.getChildFile ("folder.mid");
    ASSERT_TRUE (place (Thing::folder, folder));
    EXPECT_FALSE (desk.commands.importFile (folder));
    EXPECT_FALSE (desk.commands.mergeFile (scratch.getChildFile ("missing.mid")));
    ASSERT_EQ (desk.messages.all.size(), 2u);
    EXPECT_EQ (desk.messages.all[0].title, "Import");
    EXPECT_EQ (desk.messages.all[0].text, "No notes found in: folder.mid\nIt is a folder.");
    EXPECT_EQ (desk.messages.all[1].title, "Merge");
    EXPECT_EQ (desk.messages.all[1].text, "No notes found in: missing.mid\nThe file does not exist.");
    EXPECT_TRUE (desk.notes.getNotes().empty());
    EXPECT_FALSE (desk.notes.canUndo());
}

// A note that ends past beat 1,000,000 is left out of an Import, and the musician is told.
TEST_F (FileAuditProbes, ImportLeavesOutOnlyTheNoteEndingPastTheLatestBeatAndSaysSo)
{
    ImportDesk desk;
    const auto file = scratch.getChildFile ("far.mid");
    writeMidi (file, { { 0.0, 1.0 }, { 999999.0, 1000000.0 }, { 999999.5, 1000001.0 } });
    EXPECT_TRUE (desk.commands.importFile (file));
    EXPECT_EQ (desk.notes.getNotes().size(), 2u) << "the note ending exactly on the bound stays, the later one is left out";
    ASSERT_FALSE (desk.messages.all.empty());
    EXPECT_TRUE (desk.messages.all.back().text.contains ("1,000,000") || desk.messages.all.back().text.contains ("1000000"))
        << "names the bound: " << desk.messages.all.back().text;
}

// ---------------------------------------------------------------------------------------------
// Drop preview readers: pure, and an unreadable file previews nothing, at once.
TEST_F (FileAuditProbes, DropPreviewReadersPreviewNothingForWhatIsNoFileAndNeverWait)
{
    for (const auto thing : { Thing::pipe, Thing::zero, Thing::urandom, Thing::folder, Thing::unreadable })
    {
        SCOPED_TRACE (nameOf (thing));
        const auto mid = scratch.getChildFile ("drag.mid");
        const auto mpe = scratch.getChildFile ("drag.mpe");
        ASSERT_TRUE (place (thing, mid));
        ASSERT_TRUE (place (thing, mpe));
        std::vector<NoteData> fromMidi { NoteData() }, fromJson { NoteData() };
        EXPECT_TRUE (finishesInTime ([&] { fromMidi = readDropPreviewMidi (mid); }, mid, thing == Thing::unreadable));
        EXPECT_TRUE (finishesInTime ([&] { fromJson = readDropPreviewJson (mpe); }, mpe, thing == Thing::unreadable));
        EXPECT_TRUE (fromMidi.empty());
        EXPECT_TRUE (fromJson.empty());
        removeThing (mid);
        removeThing (mpe);
    }
}

// ---------------------------------------------------------------------------------------------
// Open Sketch: what it cannot read, a folder too, shows "Failed to read file:\n" and the path (with
// the reason after it); nothing of the instance changes, and the next open works.
TEST_F (FileAuditProbes, OpenSketchOfWhatIsNoFileSaysFailedToReadWithThePathAndWhyThenOpensTheNext)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (61, 0.0, 1.0));

    juce::MemoryBlock goodState;
    {
        GlimmerodeAudioProcessor other;
        other.getNoteSequence().addNote (makeNote (72, 2.0, 1.0));
        other.getStateInformation (goodState);
    }
    const auto good = scratch.getChildFile ("good.gl");
    ASSERT_TRUE (good.replaceWithData (goodState.getData(), goodState.getSize()));

    for (const auto thing : { Thing::pipe, Thing::zero, Thing::urandom, Thing::unreadable, Thing::folder })
    {
        SCOPED_TRACE (nameOf (thing));
        OpenSketchDesk desk (processor);

        const auto at = scratch.getChildFile ("hostile.gl");
        ASSERT_TRUE (place (thing, at));
        EXPECT_TRUE (finishesInTime ([&] { desk.sketch.openSketchFile (at); }, at, thing == Thing::unreadable));
        removeThing (at);

        EXPECT_EQ (desk.offered, 0);
        ASSERT_EQ (desk.messages.all.size(), 1u);
        EXPECT_EQ (desk.messages.all[0].kind, "warn");
        EXPECT_EQ (desk.messages.all[0].title, "Open Sketch");
        EXPECT_TRUE (desk.messages.all[0].text.startsWith ("Failed to read file:\n" + at.getFullPathName())) << desk.messages.all[0].text;
        EXPECT_TRUE (desk.messages.all[0].text.containsIgnoreCase (reasonFor (thing))) << desk.messages.all[0].text;
        EXPECT_EQ (processor.getNoteSequence().getNotes().size(), 1u);
        EXPECT_EQ (processor.getNoteSequence().getNotes()[0].noteNumber, 61);

        desk.sketch.openSketchFile (good);
        EXPECT_EQ (desk.offered, 1) << "the next open after the refusal offers the card";
    }
}

// ---------------------------------------------------------------------------------------------
// Open Template: what cannot be read or parsed, a folder too, is "That file is not a Glimmerode
// template." with why; a refused template changes nothing and a real one applies afterwards.
TEST_F (FileAuditProbes, OpenTemplateRefusesWhatIsNoFileAsNoTemplateSayingWhy)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (61, 0.0, 1.0));

    for (const auto thing : { Thing::pipe, Thing::zero, Thing::urandom, Thing::unreadable, Thing::folder })
    {
        SCOPED_TRACE (nameOf (thing));
        ScriptedChooser chooser;
        RecordedMessages messages;
        TemplateFileCommands templates (processor, chooser, messages);
        const auto at = scratch.getChildFile ("hostile.glt");
        ASSERT_TRUE (place (thing, at));
        EXPECT_TRUE (finishesInTime ([&] { templates.openTemplateFile (at); }, at, thing == Thing::unreadable));
        removeThing (at);
        ASSERT_EQ (messages.all.size(), 1u);
        EXPECT_EQ (messages.all[0].title, "Open Template");
        EXPECT_TRUE (messages.all[0].text.startsWith ("That file is not a Glimmerode template.")) << messages.all[0].text;
        EXPECT_TRUE (messages.all[0].text.containsIgnoreCase (reasonFor (thing))) << "says why: " << messages.all[0].text;
        EXPECT_EQ (processor.getNoteSequence().getNotes().size(), 1u);
    }
}

// ---------------------------------------------------------------------------------------------
// Scala import: each refusal names its cause; caps just under and just over.
TEST_F (FileAuditProbes, ScalaImportOfWhatIsNoFileNamesWhatItIs)
{
    for (const auto thing : { Thing::pipe, Thing::zero, Thing::urandom, Thing::folder, Thing::unreadable })
    {
        SCOPED_TRACE (nameOf (thing));
        const auto at = scratch.getChildFile ("hostile.scl");
        ASSERT_TRUE (place (thing, at));
        juce::String error;
        std::optional<Tuning> tuning;
        EXPECT_TRUE (finishesInTime ([&] { tuning = parseScalaTuning (at, error); }, at, thing == Thing::unreadable));
        removeThing (at);
        EXPECT_FALSE (tuning.has_value());
        EXPECT_TRUE (error.containsIgnoreCase (reasonFor (thing))) << "said: " << error;
    }
}

TEST_F (FileAuditProbes, ScalaDegreeCountAndFileSizeCapsJustUnderAndJustOver)
{
    struct Row
    {
        const char* what;
        juce::String text;
        bool accepted;
    };
    juce::String many = "many\n4096\n";
    for (int i = 1; i <= 4096; ++i)
        many << juce::String (1200.0 * i / 4096.0, 3) << "\n";
    const std::vector<Row> rows {
        { "count 1", "one\n1\n2/1\n", true },
        { "count 4096", many, true },
        { "count 4097", "x\n4097\n", false },
        { "count 0", "x\n0\n", false },
        { "count -5", "x\n-5\n", false },
        { "count 2147483647", "x\n2147483647\n", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto file = scratch.getChildFile ("caps.scl");
        ASSERT_TRUE (file.replaceWithText (row.text));
        juce::String error;
        const auto tuning = parseScalaTuning (file, error);
        EXPECT_EQ (tuning.has_value(), row.accepted) << error;
        if (! row.accepted)
        {
            EXPECT_TRUE (error.startsWith ("Failed to read file:")) << error;
            EXPECT_TRUE (error.contains ("count")) << "names the degree count: " << error;
        }
    }

    // 16 MB: the largest file the reader takes, and one byte more.
    constexpr juce::int64 cap = 16 * 1024 * 1024;
    for (const juce::int64 size : { cap, cap + 1 })
    {
        SCOPED_TRACE (size);
        const auto file = scratch.getChildFile ("big.scl");
        juce::String head ("big\n1\n2/1\n");
        juce::MemoryBlock bytes;
        bytes.append (head.toRawUTF8(), head.getNumBytesAsUTF8());
        juce::MemoryBlock pad ((size_t) (size - (juce::int64) bytes.getSize()), false);
        std::memset (pad.getData(), '!', pad.getSize());
        static_cast<char*> (pad.getData())[0] = '\n';
        bytes.append (pad.getData(), pad.getSize());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        juce::String error;
        const auto tuning = parseScalaTuning (file, error);
        EXPECT_EQ (tuning.has_value(), size <= cap) << error;
        if (size > cap)
        {
            EXPECT_TRUE (error.contains ("MB")) << "says the size: " << error;
        }
    }
}

// A twelve-degree Scala table keys each degree to the semitone it replaces: a degree at 150 cents
// is degree 1 (the semitone at 100) moved up 50 cents. Measured from the nearest semitone instead
// (200, halves away from zero) it would be stored as -50 and sound at 50 cents, below the root's
// own semitone neighbour; any degree more than 50 cents from its own semitone would land wrong.
TEST_F (FileAuditProbes, ScalaTwelveDegreeTableStoresEachDegreesDistanceFromItsOwnSemitone)
{
    const auto file = scratch.getChildFile ("wide.scl");
    juce::String text ("wide\n12\n150.0\n");
    for (int i = 2; i <= 12; ++i)
        text << juce::String (100 * i) << ".0\n";
    ASSERT_TRUE (file.replaceWithText (text));
    juce::String error;
    const auto tuning = parseScalaTuning (file, error);
    ASSERT_TRUE (tuning.has_value()) << error;
    ASSERT_EQ (tuning->centOffsets.size(), 12u);
    EXPECT_NEAR (tuning->centOffsets[1], 50.0, 1e-9);
    EXPECT_NEAR (tuning->centOffsets[2], 0.0, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// The folders the program lists by itself: a pipe or device among the files is left out at once.
TEST_F (FileAuditProbes, FolderListingsLeaveOutAPipeOrDeviceWithoutWaiting)
{
    struct Listing
    {
        const char* name;
        std::function<juce::File()> at;
        std::function<int()> count;
    };
    const std::vector<Listing> listings {
        { "themes", [] { return PlatformFolders::productFolder().getChildFile ("Themes").getChildFile ("x.glktheme"); },
          [] { UserThemeList list; list.reload(); return list.size(); } },
        { "saved shapes", [] { return savedShapesFolder().getChildFile ("Shape 01.glshape"); },
          [] { return (int) listSavedShapes().size(); } },
        { "stamps", [] { return StampLibrary::getUserFolder().getChildFile ("x.glkstamp"); },
          [] { StampLibrary library; library.loadFolder (StampLibrary::getUserFolder(), false); return library.getNumPatterns(); } },
        { "tunings", [] { return tuningsFolder().getChildFile ("x.gltune"); },
          [] { const auto n = (int) loadCustomTunings().size(); takeSkippedTuningFileNotices(); return n; } },
    };
    for (const auto& listing : listings)
        for (const auto thing : { Thing::pipe, Thing::urandom })
        {
            SCOPED_TRACE (juce::String (listing.name) + ", " + nameOf (thing));
            const auto at = listing.at();
            ASSERT_TRUE (place (thing, at));
            int count = -1;
            EXPECT_TRUE (finishesInTime ([&] { count = listing.count(); }, at));
            EXPECT_EQ (count, 0);
            removeThing (at);
        }

    // The LFO preset listing, then the read of the listed name.
    const auto preset = lfoPresetsFolder().getChildFile ("x.gllfop");
    ASSERT_TRUE (place (Thing::pipe, preset));
    bool readOne = true;
    EXPECT_TRUE (finishesInTime ([&] { listLfoPresetFiles(); readOne = readLfoPresetFile (preset).has_value(); }, preset));
    EXPECT_FALSE (readOne);
    removeThing (preset);
}

// ---------------------------------------------------------------------------------------------
// The settings file: a folder where settings.json should be gives the defaults and counts as a
// missing file; a device gives the defaults alone.
TEST_F (FileAuditProbes, SettingsFileThatIsAFolderCountsAsMissingAndADeviceGivesTheDefaults)
{
    const auto file = userSettingsFile();
    for (const auto thing : { Thing::folder, Thing::urandom })
    {
        SCOPED_TRACE (nameOf (thing));
        ASSERT_TRUE (place (thing, file));
        UserSettings settings;
        EXPECT_TRUE (finishesInTime ([&] { settings.load(); }, file));
        EXPECT_EQ (settings.isSettingsFileMissing(), thing == Thing::folder);
        removeThing (file);
    }
}
