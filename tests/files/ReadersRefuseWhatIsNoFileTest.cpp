// Every reader of a file, handed a path that names a named pipe, a device, a folder or a file it
// may not read, refuses at once and, where it hands a reason on, says what the path is. A pipe
// that nothing writes to made each reader wait in its open for ever, so every read here runs on a
// thread of its own with a time limit: a reader that blocks fails the test, and the pipe is then
// opened for writing to let it go. A socket, a missing file and a link to nothing are refused
// with what they are too, by the commands that open a chosen file as well as by the readers.
#include "FilesTestSupport.h"

#include "files/StillImageFileReader.h"
#include "files/midi/MidiFileImport.h"
#include "files/midi/MidiImportCommands.h"
#include "files/midi/MpeSketchFile.h"
#include "files/sketch/SketchFileCommands.h"
#include "files/sketch/TemplateFileCommands.h"
#include "instruments/BuiltInSampler.h"
#include "modulation/LfoFiles.h"
#include "pianoroll/core/GifFileReader.h"
#include "pianoroll/stamps/CustomChord.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "platform/BoundedDocuments.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/DamagedSettingsNotice.h"
#include "settings/UserSettings.h"
#include "theme/ColourTheme.h"
#include "tuning/TuningFiles.h"
#include "voice/pads/KitFile.h"
#include "voice/pads/PadSampleFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    enum class Kind { namedPipe, device, folder, unreadable, socket, missing, linkToNothing };

    const char* nameOf (Kind kind)
    {
        switch (kind)
        {
            case Kind::namedPipe:     return "named pipe";
            case Kind::device:        return "device";
            case Kind::folder:        return "folder";
            case Kind::unreadable:    return "unreadable file";
            case Kind::socket:        return "socket";
            case Kind::missing:       return "missing file";
            case Kind::linkToNothing: return "link to nothing";
        }
        return "";
    }

    /** The reason a reader that hands one on must give. */
    juce::String reasonFor (Kind kind)
    {
        switch (kind)
        {
            case Kind::namedPipe:  return "It is a named pipe, not a file";
            case Kind::device:     return "It is a device, not a file";
            case Kind::folder:     return "It is a folder";
            case Kind::unreadable: return "There is no permission to read the file";
            case Kind::socket:     return "It is a socket, not a file";
            case Kind::missing:
            case Kind::linkToNothing: return "The file does not exist";
        }
        return {};
    }

    /** A socket bound at the path; the socket file stays when the descriptor is closed. */
    bool placeSocket (const juce::File& at)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = at.getFullPathName();
        if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            return false;
        std::memcpy (address.sun_path, path.toRawUTF8(), (size_t) path.getNumBytesAsUTF8());
        const int descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const bool bound = descriptor >= 0 && ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        if (descriptor >= 0)
            ::close (descriptor);
        return bound;
    }

    /** Puts a thing of the kind at the path: a pipe nothing writes to, a link to /dev/zero (a
        device that never ends and reports no size), an empty folder, or a file of mode 000. */
    bool place (Kind kind, const juce::File& at)
    {
        at.getParentDirectory().createDirectory();
        at.deleteRecursively();
        const auto path = at.getFullPathName();
        switch (kind)
        {
            case Kind::namedPipe:  return ::mkfifo (path.toRawUTF8(), 0600) == 0;
            case Kind::device:     return ::symlink ("/dev/zero", path.toRawUTF8()) == 0;
            case Kind::folder:     return at.createDirectory().wasOk();
            case Kind::unreadable: return at.replaceWithText ("{}") && ::chmod (path.toRawUTF8(), 0) == 0;
            case Kind::socket:     return placeSocket (at);
            case Kind::missing:    return ! at.exists();
            case Kind::linkToNothing:
                return ::symlink (at.getSiblingFile ("nothing here").getFullPathName().toRawUTF8(), path.toRawUTF8()) == 0;
        }
        return false;
    }

    constexpr uid_t kNobody = 65534;

    /** What one read gave: whether the reader took the path as its input, what it said. */
    struct Outcome
    {
        bool read = false;
        juce::String said;
        bool blocked = false;
        bool privilegeKept = false;
    };

    /** Runs the read on its own thread. Without the superuser's privilege (while the tests run as
        root, the thread's file-system user becomes "nobody") when `asOtherUser`, so that a file
        of mode 000 really cannot be read. A read not done within 5 s is counted as blocked; the
        pipe at `pipe` is then opened for writing until the reader lets go. */
    Outcome readOnItsOwnThread (const std::function<Outcome()>& read, const juce::File& pipe, bool asOtherUser,
                                const juce::File& unreadableProbe)
    {
        auto task = std::async (std::launch::async, [&]
        {
            if (asOtherUser && ::geteuid() == 0)
            {
                ::setfsuid (kNobody);
                ::setfsuid (kNobody);
            }
            Outcome outcome;
            const int probe = asOtherUser ? ::open (unreadableProbe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK) : -1;
            if (probe >= 0)
            {
                ::close (probe);
                outcome.privilegeKept = true;
            }
            else
            {
                outcome = read();
            }
            if (asOtherUser && ::geteuid() == 0)
                ::setfsuid (0);
            return outcome;
        });

        if (task.wait_for (std::chrono::seconds (5)) == std::future_status::ready)
            return task.get();

        while (task.wait_for (std::chrono::milliseconds (20)) != std::future_status::ready)
            if (const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        auto outcome = task.get();
        outcome.blocked = true;
        return outcome;
    }

    struct Reader
    {
        const char* name;
        /** Where the thing lies: a file name in the scratch folder, or a path under the product's
            own folders that the reader looks into by itself. */
        std::function<juce::File (const juce::File& scratch)> where;
        std::function<Outcome (const juce::File&)> read;
        /** Which reasons the reader hands on (in its refusal, its message or its notice): every
            one, only what a path that is no file is, or none. */
        enum class Says { why, whatItIs, nothing } says = Says::why;
        /** A reader that lists a folder's files sees no folder among them: that row has nothing to ask. */
        bool meetsFolders = true;
    };

    juce::File inScratch (const juce::File& scratch, const char* name) { return scratch.getChildFile (name); }

    Outcome refusedUnless (bool read, const juce::String& said = {}) { return { read, said }; }
}

class ReadersRefuseWhatIsNoFile : public FilesTest
{
protected:
    void TearDown() override
    {
        processor.reset();
        DamagedSettingsNotice::take();
        takeSkippedTuningFileNotices();
        FilesTest::TearDown();
    }

    void SetUp() override
    {
        FilesTest::SetUp();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
    }

    std::unique_ptr<GlimmerodeAudioProcessor> processor;

    /** Puts each kind of thing where each reader looks and asks it to read: it must neither wait
        nor take the thing, and must say what it is when it hands reasons on. */
    void tryEachReader (std::initializer_list<Kind> kinds, const std::vector<Reader>& chosenReaders)
    {
        const auto scratch = documents.getChildFile ("hostile");
        for (const auto kind : kinds)
        {
            for (const auto& reader : chosenReaders)
            {
                if (kind == Kind::folder && ! reader.meetsFolders)
                    continue;
                SCOPED_TRACE (juce::String (reader.name) + ", " + nameOf (kind));
                const auto at = reader.where (scratch);
                if (! place (kind, at))
                {
                    ADD_FAILURE() << "could not put it at " << at.getFullPathName();
                    continue;
                }

                const auto outcome = readOnItsOwnThread ([&] { return reader.read (at); }, at, kind == Kind::unreadable, at);
                if (outcome.privilegeKept)
                {
                    ADD_FAILURE() << "this thread could still read a file of mode 000";
                }
                else
                {
                    EXPECT_FALSE (outcome.blocked) << "the reader waited on the path for more than 5 s";
                    EXPECT_FALSE (outcome.read) << "the reader took it as its input";
                    if (reader.says == Reader::Says::why || (reader.says == Reader::Says::whatItIs && kind != Kind::unreadable))
                    {
                        EXPECT_TRUE (outcome.said.containsIgnoreCase (reasonFor (kind))) << "said: " << outcome.said;
                    }
                }

                // The framework takes a socket for a folder and cannot delete it as one.
                struct stat info {};
                ::chmod (at.getFullPathName().toRawUTF8(), 0600);
                if (::lstat (at.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
                    at.deleteRecursively();
                else
                    ::unlink (at.getFullPathName().toRawUTF8());
            }
        }
    }

    /** Import (`replace`) or Merge of the path, and the message it showed. */
    std::function<Outcome (const juce::File&)> bringingIn (bool replace)
    {
        return [this, replace] (const juce::File& f)
        {
            ScriptedChooser chooser;
            RecordedMessages messages;
            MidiImportCommands commands (processor->getNoteSequence(), chooser, messages);
            const bool read = replace ? commands.importFile (f) : commands.mergeFile (f);
            return refusedUnless (read, messages.all.empty() ? juce::String() : messages.all.back().text);
        };
    }

    std::vector<Reader> readers()
    {
        return {
            { "document bytes", [] (const juce::File& s) { return inScratch (s, "input.bin"); }, [] (const juce::File& f)
              {
                  juce::MemoryBlock bytes;
                  juce::String refusal;
                  return refusedUnless (BoundedDocuments::readFileBytes (f, bytes, 1 << 20, refusal), refusal);
              } },
            { "XML document (voice preset, profile, kit)", [] (const juce::File& s) { return inScratch (s, "input.gvp"); }, [] (const juce::File& f)
              {
                  juce::String refusal;
                  return refusedUnless (BoundedDocuments::parseXmlFile (f, 1 << 20, refusal) != nullptr, refusal);
              } },
            { "MIDI import", [] (const juce::File& s) { return inScratch (s, "input.mid"); }, [] (const juce::File& f)
              {
                  juce::String refusal;
                  return refusedUnless (readMidiFileInBeats (f, refusal).has_value(), refusal);
              } },
            { "MPE file", [] (const juce::File& s) { return inScratch (s, "input.mpe"); }, [] (const juce::File& f)
              {
                  const auto result = readMpeSketchFile (f);
                  return refusedUnless (result.refusal.isEmpty(), result.refusal);
              } },
            { "GIF drop", [] (const juce::File& s) { return inScratch (s, "input.gif"); }, [] (const juce::File& f)
              {
                  std::vector<GifFrame> frames;
                  juce::String refusal;
                  return refusedUnless (GifFileReader::readFile (f, frames, refusal), refusal);
              } },
            { "picture drop", [] (const juce::File& s) { return inScratch (s, "input.png"); }, [] (const juce::File& f)
              {
                  juce::Image image;
                  juce::String refusal;
                  return refusedUnless (StillImageFileReader::readFile (f, image, refusal), refusal);
              }, Reader::Says::whatItIs },
            { "template", [] (const juce::File& s) { return inScratch (s, "input.glt"); }, [this] (const juce::File& f)
              {
                  ScriptedChooser chooser;
                  RecordedMessages messages;
                  TemplateFileCommands templates (*processor, chooser, messages);
                  templates.openTemplateFile (f);
                  return refusedUnless (messages.all.empty(), messages.all.empty() ? juce::String() : messages.all.back().text);
              } },
            { "Import", [] (const juce::File& s) { return inScratch (s, "input.mid"); }, bringingIn (true) },
            { "Merge", [] (const juce::File& s) { return inScratch (s, "input.mid"); }, bringingIn (false) },
            { "Open Sketch", [] (const juce::File& s) { return inScratch (s, "input.gl"); }, [this] (const juce::File& f)
              {
                  ScriptedChooser chooser;
                  RecordedMessages messages;
                  SketchFileCommands sketch (*processor, chooser, messages);
                  bool offered = false;
                  sketch.showSketchOpenDialog = [&offered] (auto) { offered = true; };
                  sketch.openSketchFile (f);
                  return refusedUnless (offered, messages.all.empty() ? juce::String() : messages.all.back().text);
              } },
            { "Scala import", [] (const juce::File& s) { return inScratch (s, "input.scl"); }, [] (const juce::File& f)
              {
                  juce::String error;
                  return refusedUnless (parseScalaTuning (f, error).has_value(), error);
              } },
            { "tunings folder", [] (const juce::File&) { return tuningsFolder().getChildFile ("x.gltune"); }, [] (const juce::File&)
              {
                  const auto tunings = loadCustomTunings();
                  return refusedUnless (! tunings.empty(), takeSkippedTuningFileNotices().joinIntoString ("\n"));
              }, Reader::Says::whatItIs, false },
            { "settings", [] (const juce::File&) { return PlatformFolders::productFolder().getChildFile ("settings.json"); }, [] (const juce::File& f)
              {
                  UserSettings settings;
                  settings.load();
                  // Nothing of the musician's is in a pipe or a device: it is neither read nor set aside.
                  const bool setAside = DamagedSettingsNotice::take().isNotEmpty() || ! (f.exists() || f.isSymbolicLink());
                  return refusedUnless (setAside);
              }, Reader::Says::nothing },
            { "theme", [] (const juce::File& s) { return inScratch (s, "input.glktheme"); }, [] (const juce::File& f)
              {
                  return refusedUnless (ColourTheme::readFromFile (f).name.isNotEmpty());
              }, Reader::Says::nothing },
            { "LFO preset", [] (const juce::File& s) { return inScratch (s, "input.gllfop"); }, [] (const juce::File& f)
              {
                  juce::String refusal;
                  return refusedUnless (readLfoPresetFile (f, refusal).has_value(), refusal);
              } },
            { "waveform", [] (const juce::File& s) { return inScratch (s, "input.glwav"); }, [] (const juce::File& f)
              {
                  juce::String refusal;
                  return refusedUnless (! importWaveformFile (f, refusal).empty(), refusal);
              } },
            { "kit", [] (const juce::File& s) { return inScratch (s, "input.glkit"); }, [] (const juce::File& f)
              {
                  std::vector<TriggerPad> pads;
                  juce::String refusal;
                  return refusedUnless (readKitFile (f, pads, 48000.0, refusal), refusal);
              } },
            { "stamp", [] (const juce::File& s) { return inScratch (s, "input.glkstamp"); }, [] (const juce::File& f)
              {
                  return refusedUnless (! StampLibrary::readPatternFile (f, false).notes.empty());
              }, Reader::Says::nothing },
            { "custom chords", [] (const juce::File& s) { return inScratch (s, "custom_chords.json"); }, [] (const juce::File& f)
              {
                  std::vector<CustomChord> chords;
                  readCustomChordsFile (f, chords);
                  return refusedUnless (! chords.empty());
              }, Reader::Says::nothing },
            { "pad sample", [] (const juce::File& s) { return inScratch (s, "input.wav"); }, [] (const juce::File& f)
              {
                  juce::AudioBuffer<float> sample;
                  std::array<float, TriggerPad::kPeakBins> peaks {};
                  juce::String refusal;
                  return refusedUnless (readPadSampleFile (f, 48000.0, sample, peaks, refusal), refusal);
              } },
            { "sampler", [] (const juce::File& s) { return inScratch (s, "input.wav"); }, [] (const juce::File& f)
              {
                  BuiltInSampler sampler;
                  const auto result = sampler.loadSampleFile (f.getFullPathName());
                  return refusedUnless (result.wasOk(), result.getErrorMessage());
              } },
        };
    }
};

TEST_F (ReadersRefuseWhatIsNoFile, EachReaderRefusesAPipeADeviceAFolderAndAnUnreadableFileAtOnceAndSaysWhy)
{
    tryEachReader ({ Kind::namedPipe, Kind::device, Kind::folder, Kind::unreadable }, readers());
}

TEST_F (ReadersRefuseWhatIsNoFile, CommandsAndReadersSayASocketAMissingFileOrALinkToNothingIsNoFile)
{
    // The framework takes a socket for a folder; the commands that open a chosen file said
    // nothing at all of any of these.
    const juce::StringArray named { "Import", "Merge", "Open Sketch", "template", "GIF drop", "Scala import",
                                    "LFO preset", "waveform", "kit", "pad sample", "document bytes",
                                    "XML document (voice preset, profile, kit)", "MIDI import", "MPE file" };
    auto chosen = readers();
    chosen.erase (std::remove_if (chosen.begin(), chosen.end(), [&named] (const Reader& r) { return ! named.contains (r.name); }),
                  chosen.end());
    ASSERT_EQ ((int) chosen.size(), named.size());
    tryEachReader ({ Kind::socket, Kind::missing, Kind::linkToNothing }, chosen);
}

TEST_F (ReadersRefuseWhatIsNoFile, AHostRestoreGoesThroughWithAPipeInTheTuningsFolderAndSaysItSkippedIt)
{
    juce::MemoryBlock state;
    {
        GlimmerodeAudioProcessor saved;
        saved.getNoteSequence().addNote (makeNote (64, 1.0, 2.0));
        saved.getStateInformation (state);
    }

    const auto pipe = tuningsFolder().getChildFile ("x.gltune");
    ASSERT_TRUE (place (Kind::namedPipe, pipe));
    const auto outcome = readOnItsOwnThread ([&]
    {
        processor->setStateInformation (state.getData(), (int) state.getSize());
        return Outcome { processor->getNoteSequence().getNotes().size() == 1, {} };
    }, pipe, false, {});

    EXPECT_FALSE (outcome.blocked) << "the host waited on the restore for more than 5 s";
    EXPECT_TRUE (outcome.read) << "the project's note is back";
    EXPECT_TRUE (takeSkippedTuningFileNotices().contains ("x.gltune: it is a named pipe, not a file"));
    ::unlink (pipe.getFullPathName().toRawUTF8());
}
