// Every reader of outside data meets damaged and hostile input: the small inputs stored under
// tests/fixtures/hostile/<reader>/ and the huge ones made here. Each must be refused or read, never
// crash; a fault found once stays fixed. The huge inputs once took seconds to minutes or gigabytes
// in quadratic reads: what kept them linear is checked here by what the readers do and hold, never
// by a clock (their speed is measured in bench/files_readers_bench.cpp), and ctest gives these
// tests a timeout so that a read that hangs still fails.
#include "support/HostileReaders.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <vector>

// The heap the calling thread holds while a watch is on, for the checks of what a reader keeps in
// memory. The test program replaces the global operator new for this.
namespace CorpusHeapWatch
{
    thread_local bool watching = false;
    thread_local std::int64_t held = 0, mostHeld = 0;

    void noteTaken (void* block) noexcept
    {
        if (watching && block != nullptr)
        {
            held += (std::int64_t) malloc_usable_size (block);
            mostHeld = std::max (mostHeld, held);
        }
    }

    void* take (std::size_t size)
    {
        void* block = std::malloc (size == 0 ? 1 : size);
        if (block == nullptr)
            throw std::bad_alloc();
        noteTaken (block);
        return block;
    }

    void* takeAligned (std::size_t size, std::align_val_t alignment)
    {
        const auto align = static_cast<std::size_t> (alignment);
        void* block = std::aligned_alloc (align, ((size == 0 ? 1 : size) + align - 1) / align * align);
        if (block == nullptr)
            throw std::bad_alloc();
        noteTaken (block);
        return block;
    }

    void give (void* block) noexcept
    {
        // A block taken before the watch began and given back during it lowers the count: the
        // watch can only read less than the reader held, never more.
        if (watching && block != nullptr)
            held -= (std::int64_t) malloc_usable_size (block);
        std::free (block);
    }

    /** The most heap bytes the calling thread held at once, beyond what it held when the watch
        began, for as long as the watch lives. */
    class Watch
    {
    public:
        Watch() noexcept
        {
            held = 0;
            mostHeld = 0;
            watching = true;
        }
        ~Watch() { watching = false; }
        std::int64_t mostBytesHeld() const noexcept { return mostHeld; }

        Watch (const Watch&) = delete;
        Watch& operator= (const Watch&) = delete;
    };
}

void* operator new (std::size_t size) { return CorpusHeapWatch::take (size); }
void* operator new[] (std::size_t size) { return CorpusHeapWatch::take (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return CorpusHeapWatch::take (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return CorpusHeapWatch::take (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return CorpusHeapWatch::takeAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return CorpusHeapWatch::takeAligned (size, a); }
void operator delete (void* p) noexcept { CorpusHeapWatch::give (p); }
void operator delete[] (void* p) noexcept { CorpusHeapWatch::give (p); }
void operator delete (void* p, std::size_t) noexcept { CorpusHeapWatch::give (p); }
void operator delete[] (void* p, std::size_t) noexcept { CorpusHeapWatch::give (p); }
void operator delete (void* p, std::align_val_t) noexcept { CorpusHeapWatch::give (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { CorpusHeapWatch::give (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { CorpusHeapWatch::give (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { CorpusHeapWatch::give (p); }

namespace
{
    juce::File corpusFolder()
    {
        return juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/fixtures/hostile");
    }

    void feed (HostileReaders::Context& context, const HostileReaders::Reader& reader, const juce::MemoryBlock& bytes)
    {
        reader.read (context, bytes.getData(), bytes.getSize());
    }

    using HostileReaders::binaryState;
    using HostileReaders::bytesOf;

    using HostileReaders::midiFileOf;
    using HostileReaders::repeatedText;

    class DamagedInputCorpus : public ::testing::Test
    {
    protected:
        void expectRefusedOrRead (const char* readerName, const juce::MemoryBlock& bytes, const juce::String& what)
        {
            const auto* reader = HostileReaders::find (readerName);
            ASSERT_NE (reader, nullptr) << readerName << ": " << what;
            feed (context, *reader, bytes);
        }

        HostileReaders::Context context;
    };
}

TEST_F (DamagedInputCorpus, EveryStoredInputIsRefusedOrReadByItsReader)
{
    int inputs = 0;
    for (const auto& reader : HostileReaders::all())
    {
        const auto folder = corpusFolder().getChildFile (reader.name);
        ASSERT_TRUE (folder.isDirectory()) << "each reader has damaged inputs: " << reader.name;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            EXPECT_LE (bytes.getSize(), (size_t) 16384) << "stored inputs stay small: " << file.getFileName();
            SCOPED_TRACE ((juce::String (reader.name) + "/" + file.getFileName()).toStdString());
            feed (context, reader, bytes);
            ++inputs;
        }
    }
    EXPECT_GT (inputs, 0);
}

TEST_F (DamagedInputCorpus, NestingThatWouldExhaustTheStackIsRefusedByEveryDocumentReader)
{
    // 60 KB of '[' reached a depth of about 52,000 in the framework's JSON parser, 90 KB of "<a>" about
    // 26,000 in its XML parser: each overflowed the stack.
    const auto deepJson = "{\"version\": 1, \"notes\": " + repeatedText ("[", 60000);
    const auto deepXml = "<Glimmerode>" + repeatedText ("<a>", 30000);
    for (const auto* reader : { "json", "settings", "theme", "tuning", "lfo", "mpe", "stamp", "chords" })
        expectRefusedOrRead (reader, bytesOf (deepJson), "60 KB of '['");
    for (const auto* reader : { "xml", "preset", "kit", "profile", "template" })
        expectRefusedOrRead (reader, bytesOf (deepXml), "90 KB of <a>");
    for (const auto* reader : { "state", "sketch" })
        expectRefusedOrRead (reader, binaryState (deepXml + "</Glimmerode>"), "90 KB of <a>");

    // Every one of them reads through the bounded documents, which refuse such nesting before the
    // framework's parser sees a byte: the refusal says why, and nothing is parsed.
    juce::var parsed;
    const auto refusal = BoundedDocuments::parseJson (juce::String (deepJson), parsed);
    EXPECT_TRUE (refusal.failed());
    EXPECT_TRUE (refusal.getErrorMessage().isNotEmpty());
    EXPECT_TRUE (parsed.isVoid());
    EXPECT_EQ (BoundedDocuments::parseXml (juce::String (deepXml)), nullptr);
    const auto state = binaryState (deepXml + "</Glimmerode>");
    EXPECT_EQ (BoundedDocuments::parseXmlFromBinary (state.getData(), state.getSize()), nullptr);
}

// One attribute of 50 MB took 4.5 s to restore, and a megabyte of name stayed in every later state.
// Text may hold a megabyte, encoded data (plug-in states) 32 MB; 40 MB of base-64 characters, and
// two megabytes of text, are refused by every reader before it parses. Each reader meets each value
// in a row of its own: a row writes and reads one document of that size, so no row's work grows
// with the number of readers.
namespace
{
    enum class DocumentForm { json, xml, binaryXml };

    struct OversizedValueRow
    {
        const char* reader;
        DocumentForm form;
        bool encoded;   // 40 MB of base-64 characters, else two megabytes of text
    };

    /** The document of that form whose one name holds the value, made in place: the value is
        never held a second time beside it. */
    std::string documentHolding (bool encoded, DocumentForm form)
    {
        const std::string piece = encoded ? "QUJD" : "ab ";
        const size_t times = encoded ? (size_t) 10 * 1024 * 1024 : (size_t) 700000;
        const bool json = form == DocumentForm::json;
        std::string document = json ? "{\"name\": \"" : "<Glimmerode editorW=\"1\" name=\"";
        document.reserve (document.size() + piece.size() * times + 32);
        for (size_t i = 0; i < times; ++i)
            document += piece;
        document += json ? "\", \"notes\": []}" : "\"/>";
        return document;
    }

    std::vector<OversizedValueRow> oversizedValueRows()
    {
        std::vector<OversizedValueRow> rows;
        for (const bool encoded : { true, false })
        {
            for (const auto* reader : { "json", "settings", "theme", "tuning", "lfo", "mpe", "stamp", "chords" })
                rows.push_back ({ reader, DocumentForm::json, encoded });
            for (const auto* reader : { "xml", "preset", "kit", "profile", "template" })
                rows.push_back ({ reader, DocumentForm::xml, encoded });
            for (const auto* reader : { "state", "sketch" })
                rows.push_back ({ reader, DocumentForm::binaryXml, encoded });
        }
        return rows;
    }

    std::string describe (const OversizedValueRow& row)
    {
        return std::string (row.reader) + (row.encoded ? "_40MBOfBase64" : "_2MBOfText");
    }

    std::string rowName (const ::testing::TestParamInfo<OversizedValueRow>& info) { return describe (info.param); }

    // The row as the test list shows it (not its bytes, which hold a pointer).
    [[maybe_unused]] void PrintTo (const OversizedValueRow& row, std::ostream* out) { *out << describe (row); }

    std::string valueName (const ::testing::TestParamInfo<bool>& value)
    {
        return value.param ? "40MBOfBase64" : "2MBOfText";
    }

    class DamagedInputCorpusValues : public DamagedInputCorpus,
                                     public ::testing::WithParamInterface<OversizedValueRow>
    {
    };

    class DamagedInputCorpusCaps : public ::testing::TestWithParam<bool>
    {
    };
}

TEST_P (DamagedInputCorpusValues, ValuesBeyondTheSizeCapsAreRefusedByEveryDocumentReader)
{
    const auto& row = GetParam();
    const auto bytes = [&]
    {
        const auto document = documentHolding (row.encoded, row.form);
        return row.form == DocumentForm::binaryXml ? binaryState (document) : bytesOf (document);
    }();
    expectRefusedOrRead (row.reader, bytes, row.form == DocumentForm::json ? "a huge string" : "a huge attribute");
}

INSTANTIATE_TEST_SUITE_P (EachReader, DamagedInputCorpusValues, ::testing::ValuesIn (oversizedValueRows()), rowName);

TEST_P (DamagedInputCorpusCaps, ValuesBeyondTheSizeCapsAreRefusedByTheBoundedDocuments)
{
    {
        const juce::String xml (documentHolding (GetParam(), DocumentForm::xml));
        juce::String refusal;
        EXPECT_EQ (BoundedDocuments::parseXml (xml, refusal), nullptr);
        EXPECT_TRUE (refusal.startsWith ("An attribute value is too large")) << refusal;
    }
    {
        const auto state = binaryState (documentHolding (GetParam(), DocumentForm::xml));
        EXPECT_EQ (BoundedDocuments::parseXmlFromBinary (state.getData(), state.getSize()), nullptr);
    }
    juce::var parsed;
    EXPECT_TRUE (BoundedDocuments::parseJson (juce::String (documentHolding (GetParam(), DocumentForm::json)), parsed).failed());
}

INSTANTIATE_TEST_SUITE_P (EachValue, DamagedInputCorpusCaps, ::testing::Bool(), valueName);

TEST_F (DamagedInputCorpus, ASketchWithManyTopLevelElementsIsSortedInOnePass)
{
    // 80,000 top-level elements took 15 s when each removal searched the list from its start.
    constexpr int kPairs = 40000;
    const auto sketch = HostileReaders::manyTopLevelElements (kPairs);
    expectRefusedOrRead ("sketch", binaryState (sketch), "80,000 top-level elements");
    expectRefusedOrRead ("template", bytesOf (sketch), "80,000 top-level elements");

    // Both readers set sections aside through removeChildrenWhere: each element is looked at once,
    // and the kept ones stay, in order, without the others.
    auto document = BoundedDocuments::parseXml (juce::String (sketch));
    ASSERT_NE (document, nullptr);
    int looks = 0;
    BoundedDocuments::removeChildrenWhere (*document, [&looks] (const juce::XmlElement& element)
                                           {
                                               ++looks;
                                               return element.hasTagName ("Theme");
                                           });
    EXPECT_EQ (looks, 2 * kPairs);
    int kept = 0, keptOthers = 0;
    for (const auto* child : document->getChildIterator())
    {
        ++kept;
        keptOthers += child->hasTagName ("CustomNoteSettings") ? 0 : 1;
    }
    EXPECT_EQ (kept, kPairs);
    EXPECT_EQ (keptOthers, 0);
}

namespace
{
    struct NoteEvents
    {
        int ons = 0, offs = 0, linked = 0;
    };

    /** The note-ons and note-offs of every track, and how many note-ons the framework's note-off
        matching linked to a note-off. */
    NoteEvents noteEventsOf (const juce::MidiFile& file)
    {
        NoteEvents counted;
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (const auto* holder : *file.getTrack (t))
            {
                counted.ons += holder->message.isNoteOn() ? 1 : 0;
                counted.offs += holder->message.isNoteOff() ? 1 : 0;
                counted.linked += holder->noteOffObject != nullptr ? 1 : 0;
            }
        return counted;
    }
}

TEST_F (DamagedInputCorpus, RepeatedNoteOnsArePairedInOnePassWithoutTheFrameworksNoteOffSearch)
{
    // A file of repeated note-ons took 72 s in the framework's note-off matching, which searches
    // ahead from every note-on for its note-off. The readers pair notes themselves in one pass.
    constexpr int kRepeats = 200000;
    std::vector<juce::MidiMessage> repeatedOns;
    for (int i = 0; i < kRepeats; ++i)
        repeatedOns.push_back (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (i));
    const auto bytes = midiFileOf (repeatedOns);
    expectRefusedOrRead ("midi", bytes, "200,000 repeated note-ons");

    // The framework's matching never ran: it would have put a note-off before every repetition and
    // linked each note-on to it.
    const auto file = context.place (bytes.getData(), bytes.getSize(), "repeated.mid");
    juce::MidiFile asStored;
    ASSERT_TRUE (readMidiFileWithinBudget (file, asStored));
    const auto stored = noteEventsOf (asStored);
    EXPECT_EQ (stored.ons, kRepeats);
    EXPECT_EQ (stored.offs, 0);
    EXPECT_EQ (stored.linked, 0);

    // Each repetition closes the note before it, the last stays open.
    const auto inBeats = readMidiFileInBeats (file);
    ASSERT_TRUE (inBeats.has_value());
    const auto paired = noteEventsOf (inBeats->file);
    EXPECT_EQ (paired.ons, kRepeats);
    EXPECT_EQ (paired.offs, kRepeats - 1);
    EXPECT_EQ (paired.linked, 0);
    EXPECT_EQ (midiEventsToNotes (inBeats->file).notes.size(), (size_t) kRepeats - 1);
    EXPECT_EQ (readDropPreviewMidi (file).size(), (size_t) kRepeats - 1);
}

TEST_F (DamagedInputCorpus, BendsUnderManyHeldNotesAreHeldOnceNotCopiedIntoEveryNote)
{
    // 128 held notes under half a million bends copied every bend into every note (2.2 GB).
    constexpr int kNotes = 128, kBends = 200000, kWheelSteps = 16384;
    std::vector<juce::MidiMessage> bends;
    for (int note = 0; note < kNotes; ++note)
        bends.push_back (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
    for (int i = 0; i < kBends; ++i)
        bends.push_back (juce::MidiMessage::pitchWheel (1, i % kWheelSteps).withTimeStamp (1 + i));
    for (int note = 0; note < kNotes; ++note)
        bends.push_back (juce::MidiMessage::noteOff (1, note).withTimeStamp (300000));
    const auto bytes = midiFileOf (bends);
    expectRefusedOrRead ("midi", bytes, "128 held notes under 200,000 bends");

    const auto inBeats = readMidiFileInBeats (context.place (bytes.getData(), bytes.getSize(), "bends.mid"));
    ASSERT_TRUE (inBeats.has_value());
    MidiImportResult read;
    std::int64_t mostBytesHeld = 0;
    {
        const CorpusHeapWatch::Watch watch;
        read = midiEventsToNotes (inBeats->file);
        mostBytesHeld = watch.mostBytesHeld();
    }

    ASSERT_EQ (read.notes.size(), (size_t) kNotes);
    EXPECT_EQ (read.notesWithPitchCurve, kNotes);

    // A copy of every bend (its beat and value) for every note is 128 x 200,000 x 16 bytes, about
    // 410 MB; the channel's bends held once, the events in time order and the thinned curves come
    // to a few tens of megabytes.
    const std::int64_t everyBendInEveryNote = (std::int64_t) kNotes * kBends * 2 * (std::int64_t) sizeof (double);
    EXPECT_LT (mostBytesHeld, everyBendInEveryNote / 4) << mostBytesHeld << " bytes held at most";

    // Each curve is thinned, not a point per bend: a point stays where it lies at least
    // kMinPointSpacing of the note after the last one kept, or moves at least kMinPitchChange
    // semitones from it. So a note holds at most 1 / kMinPointSpacing points of the first kind, the
    // bends' whole movement / kMinPitchChange of the second, and its two ends.
    double movement = 0.0;
    for (int i = 1; i < kBends; ++i)
        movement += std::abs ((i % kWheelSteps) - ((i - 1) % kWheelSteps)) * MidiImportFormat::kBendStep * read.pitchBendRange;
    const auto mostPoints = (size_t) (1.0 / MidiImportFormat::kMinPointSpacing + movement / MidiImportFormat::kMinPitchChange) + 3;
    ASSERT_LT (mostPoints, (size_t) kBends / 20);
    for (const auto& note : read.notes)
        EXPECT_LE (note.pitchPoints.size(), mostPoints) << "note " << note.noteNumber;
}

TEST_F (DamagedInputCorpus, TheRefusalsThatReachTheUserNameTheirReason)
{
    // The readers refused these with a reason that no message carried: Open Sketch, Open Template
    // and a host's restore now say it, and the ".mpe" reader hands it to Import and Merge.
    struct Recorded : UserMessages
    {
        void warn (const juce::String&, const juce::String& text) override { texts.add (text); }
        void inform (const juce::String&, const juce::String& text) override { texts.add (text); }
        void toast (const juce::String&, const juce::String&) override {}
        juce::StringArray texts;
    };

    const auto deepXml = "<Glimmerode>" + repeatedText ("<a>", 30000) + "</Glimmerode>";
    const auto hugeXml = "<Glimmerode editorW=\"1\" name=\"" + repeatedText ("ab ", 700000) + "\"/>";
    struct Case { const char* what; std::string xml; juce::String reason; };
    const Case cases[] = {
        { "90 KB of <a>", deepXml, "The document nests deeper than 64 levels" },
        { "a 2 MB attribute", hugeXml, "An attribute value is too large: 2.1 MB, where text may hold 1.0 MB and encoded data 32.0 MB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = binaryState (c.xml);
        EXPECT_EQ (SketchFileCommands::whyNotASketch (state), c.reason);

        auto& processor = context.processor();
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (processor.takeRefusedHostStateNotice(), c.reason);

        Recorded messages;
        TemplateFileCommands templates (processor, context.chooser, messages);
        const auto xml = bytesOf (c.xml);
        templates.openTemplateFile (context.place (xml.getData(), xml.getSize(), "input.glt"));
        EXPECT_EQ (messages.texts, juce::StringArray { "That file is not a Glimmerode template.\n" + c.reason + "." });
    }

    const auto deepJson = "{\"version\": 1, \"notes\": " + repeatedText ("[", 60000);
    EXPECT_EQ (readMpeSketchText (juce::String (deepJson)).refusal, "The file is not readable JSON (The document nests deeper than 64 levels)");
}
