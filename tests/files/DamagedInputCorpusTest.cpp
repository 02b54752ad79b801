// Every reader of outside data meets damaged and hostile input: the small inputs stored under
// tests/fixtures/hostile/<reader>/ and the huge ones made here. Each must be refused or read, never
// crash, and finish within a second; a fault found once stays fixed.
#include "support/HostileReaders.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
    constexpr double kSecondPerInput = 1000.0;   // ms: orders of magnitude above a healthy read
    // ms for the huge inputs made here: several times what a linear read takes on a loaded
    // machine, a fraction of what the quadratic reads took (15 s, 72 s).
    constexpr double kHugeInputBudget = 10000.0;

    juce::File corpusFolder()
    {
        return juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/fixtures/hostile");
    }

    /** Feeds the bytes to the reader; the milliseconds it took. */
    double feed (HostileReaders::Context& context, const HostileReaders::Reader& reader, const juce::MemoryBlock& bytes)
    {
        const auto start = std::chrono::steady_clock::now();
        reader.read (context, bytes.getData(), bytes.getSize());
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    juce::MemoryBlock bytesOf (const std::string& text)
    {
        return juce::MemoryBlock (text.data(), text.size());
    }

    juce::MemoryBlock binaryState (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    std::string repeated (const std::string& piece, size_t times)
    {
        std::string text;
        text.reserve (piece.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    juce::MemoryBlock midiFile (const std::vector<juce::MidiMessage>& events, int ticksPerQuarter = 480)
    {
        juce::MidiMessageSequence track;
        for (const auto& event : events)
            track.addEvent (event);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarter);
        file.addTrack (track);
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    class DamagedInputCorpus : public ::testing::Test
    {
    protected:
        void expectRefusedOrRead (const char* readerName, const juce::MemoryBlock& bytes, const juce::String& what)
        {
            const auto* reader = HostileReaders::find (readerName);
            ASSERT_NE (reader, nullptr) << readerName;
            EXPECT_LT (feed (context, *reader, bytes), kHugeInputBudget) << readerName << ": " << what;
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
            EXPECT_LT (feed (context, reader, bytes), kSecondPerInput) << reader.name << "/" << file.getFileName();
            ++inputs;
        }
    }
    EXPECT_GT (inputs, 0);
}

TEST_F (DamagedInputCorpus, NestingThatWouldExhaustTheStackIsRefusedByEveryDocumentReader)
{
    // 60 KB of '[' reached a depth of about 52,000 in the framework's JSON parser, 90 KB of "<a>" about
    // 26,000 in its XML parser: each overflowed the stack.
    const auto deepJson = repeated ("[", 60000);
    const auto deepXml = repeated ("<a>", 30000);
    for (const auto* reader : { "json", "settings", "theme", "tuning", "lfo", "mpe", "stamp", "chords" })
        expectRefusedOrRead (reader, bytesOf ("{\"version\": 1, \"notes\": " + deepJson), "60 KB of '['");
    for (const auto* reader : { "xml", "preset", "kit", "profile", "template" })
        expectRefusedOrRead (reader, bytesOf ("<Glimmerode>" + deepXml), "90 KB of <a>");
    for (const auto* reader : { "state", "sketch" })
        expectRefusedOrRead (reader, binaryState ("<Glimmerode>" + deepXml + "</Glimmerode>"), "90 KB of <a>");
}

TEST_F (DamagedInputCorpus, ASketchWithManyTopLevelElementsOpensInLinearTime)
{
    // 80,000 top-level elements took 15 s when each removal searched the list from its start.
    const auto sketch = "<Glimmerode version=\"1\">" + repeated ("<CustomNoteSettings/><Theme/>", 40000) + "</Glimmerode>";
    expectRefusedOrRead ("sketch", binaryState (sketch), "80,000 top-level elements");
    expectRefusedOrRead ("template", bytesOf (sketch), "80,000 top-level elements");
}

TEST_F (DamagedInputCorpus, MidiFilesOfRepeatedNoteOnsOrManyBendsUnderManyNotesStayLinear)
{
    // A file of repeated note-ons took 72 s in the framework's note-off matching; 128 held notes
    // under half a million bends copied every bend into every note (2.2 GB).
    std::vector<juce::MidiMessage> repeatedOns;
    for (int i = 0; i < 200000; ++i)
        repeatedOns.push_back (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (i));
    expectRefusedOrRead ("midi", midiFile (repeatedOns), "200,000 repeated note-ons");

    std::vector<juce::MidiMessage> bends;
    for (int note = 0; note < 128; ++note)
        bends.push_back (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
    for (int i = 0; i < 200000; ++i)
        bends.push_back (juce::MidiMessage::pitchWheel (1, i % 16384).withTimeStamp (1 + i));
    for (int note = 0; note < 128; ++note)
        bends.push_back (juce::MidiMessage::noteOff (1, note).withTimeStamp (300000));
    expectRefusedOrRead ("midi", midiFile (bends), "128 held notes under 200,000 bends");
}
