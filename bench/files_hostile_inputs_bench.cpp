// The huge hostile inputs of the damaged-input corpus test, timed here instead of there: each case
// reads one input of the size that once made a reader quadratic or exhaust its stack, through the
// reader the product uses, and is named by the input and the reader. A linear read takes well
// under a second; the quadratic reads took 15 s (the top-level elements) and 72 s (the repeated
// note-ons). bench/files_readers_bench.cpp shows how the same readers grow with their input.
#include "files/FileChooserLauncher.h"
#include "files/UserMessages.h"
#include "files/midi/DropPreviewReaders.h"
#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MidiFileImport.h"
#include "files/sketch/TemplateFileCommands.h"
#include "platform/BoundedDocuments.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "support/HostileReaders.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int kTopLevelPairs = 40000;   // 80,000 top-level elements
    constexpr int kRepeatedNoteOns = 200000;
    constexpr int kHeldNotes = 128, kBends = 200000;

    using HostileReaders::binaryState;
    using HostileReaders::midiFileOf;

    std::string manyTopLevelElements() { return HostileReaders::manyTopLevelElements (kTopLevelPairs); }

    /** The product's folders pointed into a scratch tree, and one processor that every state read
        goes into, made once for the whole program. */
    struct Product
    {
        static constexpr PlatformFolders::Kind kRedirected[] = { PlatformFolders::Kind::roamingAppData, PlatformFolders::Kind::documents,
                                                                 PlatformFolders::Kind::desktop, PlatformFolders::Kind::temp };

        using NoChooser = HostileReaders::Context::NoChooser;
        using NoMessages = HostileReaders::Context::NoMessages;

        Product()
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("glimmerode_hostile_bench", {}, false);
            for (auto kind : kRedirected)
            {
                const auto folder = root.getChildFile (juce::String ((int) kind));
                folder.createDirectory();
                PlatformFolders::setOverride (kind, folder);
            }
            processor = std::make_unique<GlimmerodeAudioProcessor>();
        }

        ~Product()
        {
            processor.reset();
            for (auto kind : kRedirected)
                PlatformFolders::setOverride (kind, {});
            root.deleteRecursively();
        }

        /** The bytes as a file of that name in the scratch tree. */
        juce::File place (const juce::MemoryBlock& bytes, const juce::String& name) const
        {
            const auto file = root.getChildFile (name);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }

        static Product& get()
        {
            static Product product;
            return product;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        juce::File root;
        std::unique_ptr<GlimmerodeAudioProcessor> processor;
        NoChooser chooser;
        NoMessages messages;
    };

    void sketchReaderOnManyTopLevelElements (benchmark::State& state)
    {
        // Open Sketch applies a file notes only, synth only and whole.
        const auto bytes = binaryState (manyTopLevelElements());
        auto& processor = *Product::get().processor;
        for (auto _ : state)
        {
            processor.applySketchSections (bytes.getData(), bytes.getSize(), true, false);
            processor.applySketchSections (bytes.getData(), bytes.getSize(), false, true);
            processor.applySketchSections (bytes.getData(), bytes.getSize(), true, true);
        }
    }

    void templateReaderOnManyTopLevelElements (benchmark::State& state)
    {
        const auto text = manyTopLevelElements();
        auto& product = Product::get();
        const auto file = product.place (juce::MemoryBlock (text.data(), text.size()), "many_elements.glt");
        TemplateFileCommands commands (*product.processor, product.chooser, product.messages);
        for (auto _ : state)
            benchmark::DoNotOptimize (commands.applyTemplateFile (file, false));
    }

    juce::File repeatedNoteOnsFile()
    {
        std::vector<juce::MidiMessage> events;
        for (int i = 0; i < kRepeatedNoteOns; ++i)
            events.push_back (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (i));
        return Product::get().place (midiFileOf (events), "repeated_note_ons.mid");
    }

    juce::File bendsUnderHeldNotesFile()
    {
        std::vector<juce::MidiMessage> events;
        for (int note = 0; note < kHeldNotes; ++note)
            events.push_back (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
        for (int i = 0; i < kBends; ++i)
            events.push_back (juce::MidiMessage::pitchWheel (1, i % 16384).withTimeStamp (1 + i));
        for (int note = 0; note < kHeldNotes; ++note)
            events.push_back (juce::MidiMessage::noteOff (1, note).withTimeStamp (kBends + 100));
        return Product::get().place (midiFileOf (events), "bends_under_held_notes.mid");
    }

    /** Import and Merge: the file read in beats, then its notes with their curves. */
    void midiImport (benchmark::State& state, const juce::File& file)
    {
        for (auto _ : state)
        {
            const auto read = readMidiFileInBeats (file);
            benchmark::DoNotOptimize (midiEventsToNotes (read->file));
        }
    }

    /** The roll's drop preview: note bodies only. */
    void dropPreview (benchmark::State& state, const juce::File& file)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (readDropPreviewMidi (file));
    }

    void repeatedNoteOnsImport (benchmark::State& state) { midiImport (state, repeatedNoteOnsFile()); }
    void repeatedNoteOnsDropPreview (benchmark::State& state) { dropPreview (state, repeatedNoteOnsFile()); }
    void bendsUnderHeldNotesImport (benchmark::State& state) { midiImport (state, bendsUnderHeldNotesFile()); }
    void bendsUnderHeldNotesDropPreview (benchmark::State& state) { dropPreview (state, bendsUnderHeldNotesFile()); }

    void deepJsonRefused (benchmark::State& state)
    {
        const juce::String text ("{\"version\": 1, \"notes\": " + HostileReaders::repeatedText ("[", 60000));
        for (auto _ : state)
        {
            juce::var parsed;
            benchmark::DoNotOptimize (BoundedDocuments::parseJson (text, parsed));
        }
    }

    void deepXmlRefused (benchmark::State& state)
    {
        const juce::String text ("<Glimmerode>" + HostileReaders::repeatedText ("<a>", 30000));
        for (auto _ : state)
            benchmark::DoNotOptimize (BoundedDocuments::parseXml (text));
    }

    void deepXmlStateRefused (benchmark::State& state)
    {
        const auto bytes = binaryState ("<Glimmerode>" + HostileReaders::repeatedText ("<a>", 30000) + "</Glimmerode>");
        auto& processor = *Product::get().processor;
        for (auto _ : state)
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    /** A state whose root holds one attribute of `bytes` bytes of base-64 characters. */
    juce::MemoryBlock stateWithOneAttributeOf (size_t bytes)
    {
        return binaryState ("<Glimmerode editorW=\"1\" name=\"" + std::string (bytes, 'A') + "\"/>");
    }

    void hugeAttributeStateRefused (benchmark::State& state)
    {
        // Past the 32 MB that encoded data may hold: the reader stops at the attribute.
        const auto bytes = stateWithOneAttributeOf ((size_t) 50 << 20);
        auto& processor = *Product::get().processor;
        for (auto _ : state)
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    void largestEncodedAttributeStateRead (benchmark::State& state)
    {
        // The largest encoded value accepted: what a huge plug-in state costs to restore.
        const auto bytes = stateWithOneAttributeOf ((size_t) 32 << 20);
        auto& processor = *Product::get().processor;
        for (auto _ : state)
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    void hugeJsonStringRefused (benchmark::State& state)
    {
        const juce::String text ("{\"name\": \"" + std::string ((size_t) 50 << 20, 'A') + "\"}");
        for (auto _ : state)
        {
            juce::var parsed;
            benchmark::DoNotOptimize (BoundedDocuments::parseJson (text, parsed));
        }
    }

    const bool registered = []
    {
        const std::pair<const char*, void (*) (benchmark::State&)> cases[] = {
            { "80,000 top-level elements, sketch reader (notes only, synth only, whole)", sketchReaderOnManyTopLevelElements },
            { "80,000 top-level elements, template reader", templateReaderOnManyTopLevelElements },
            { "200,000 repeated note-ons, MIDI import", repeatedNoteOnsImport },
            { "200,000 repeated note-ons, drop preview", repeatedNoteOnsDropPreview },
            { "128 held notes under 200,000 bends, MIDI import", bendsUnderHeldNotesImport },
            { "128 held notes under 200,000 bends, drop preview", bendsUnderHeldNotesDropPreview },
            { "60 KB of '[' (nesting 60,000), JSON reader refuses", deepJsonRefused },
            { "90 KB of <a> (nesting 30,000), XML reader refuses", deepXmlRefused },
            { "90 KB of <a> (nesting 30,000), host state refused", deepXmlStateRefused },
            { "one attribute of 50 MB, host state refused", hugeAttributeStateRefused },
            { "one attribute of 32 MB (encoded data), host state read", largestEncodedAttributeStateRead },
            { "one string of 50 MB, JSON reader refuses", hugeJsonStringRefused },
        };
        for (const auto& [name, run] : cases)
            benchmark::RegisterBenchmark (name, run)->Unit (benchmark::kMillisecond);
        return true;
    }();
}
