// Every reader of outside data, each fed the bytes of one file as the product would meet it: the
// damaged-input corpus test replays stored inputs through them, and the fuzz targets (fuzz/) feed
// them generated ones. A reader either refuses the bytes or reads them; it must never crash.
#pragma once

#include "files/StillImageFileReader.h"
#include "files/midi/DropPreviewReaders.h"
#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MidiFileImport.h"
#include "files/midi/MpeSketchFile.h"
#include "pianoroll/core/GifImageDecoder.h"
#include "platform/BoundedDocuments.h"

// The light set (GLIMMERODE_LIGHT_READERS) needs only the platform, model and MIDI-file code, so a
// fuzz target of it builds in minutes; the full set needs the whole product.
#if ! GLIMMERODE_LIGHT_READERS
 #include "dialogs/ChopDialog.h"
 #include "files/FileChooserLauncher.h"
 #include "files/UserMessages.h"
 #include "files/sketch/SketchFileCommands.h"
 #include "files/sketch/TemplateFileCommands.h"
 #include "modulation/LfoFiles.h"
 #include "pianoroll/stamps/CustomChord.h"
 #include "pianoroll/stamps/StampLibrary.h"
 #include "platform/PlatformFolders.h"
 #include "processor/GlimmerodeAudioProcessor.h"
 #include "settings/DamagedSettingsNotice.h"
 #include "settings/UserSettings.h"
 #include "theme/ColourTheme.h"
 #include "tuning/TuningFiles.h"
 #include "voice/VoiceProfile.h"
 #include "voice/pads/KitFile.h"
 #include "voice/profiles/VoicePresetEngine.h"
#endif

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace HostileReaders
{
    /** The product's folders pointed into one scratch tree, the processor that restores states, and
        the file commands around it; made once and shared by every reader. */
    class Context
    {
    public:
        Context()
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("glimmerode_hostile_" + juce::Uuid().toString());
            root.createDirectory();
           #if ! GLIMMERODE_LIGHT_READERS
            for (auto kind : kRedirected)
            {
                const auto folder = root.getChildFile (juce::String ((int) kind));
                folder.createDirectory();
                PlatformFolders::setOverride (kind, folder);
            }
           #endif
            scratch = root.getChildFile ("in");
            scratch.createDirectory();
        }

        ~Context()
        {
           #if ! GLIMMERODE_LIGHT_READERS
            ownProcessor.reset();
            for (auto kind : kRedirected)
                PlatformFolders::setOverride (kind, {});
           #endif
            root.deleteRecursively();
        }

        /** The bytes as a file of that name in the scratch folder (or in `folder`). */
        juce::File place (const void* data, size_t size, const juce::String& name, juce::File folder = {})
        {
            if (folder == juce::File())
                folder = scratch;
            folder.createDirectory();
            const auto file = folder.getChildFile (name);
            file.replaceWithData (data, size);
            return file;
        }

        juce::File root, scratch;

       #if ! GLIMMERODE_LIGHT_READERS
        static constexpr PlatformFolders::Kind kRedirected[] = { PlatformFolders::Kind::roamingAppData, PlatformFolders::Kind::documents,
                                                                 PlatformFolders::Kind::desktop, PlatformFolders::Kind::temp };

        GlimmerodeAudioProcessor& processor()
        {
            if (ownProcessor == nullptr)
                ownProcessor = std::make_unique<GlimmerodeAudioProcessor>();
            return *ownProcessor;
        }

        struct NoChooser : FileChooserLauncher
        {
            void launch (const FileChooserRequest&, ResultHandler) override {}
        };

        struct NoMessages : UserMessages
        {
            void warn (const juce::String&, const juce::String&) override {}
            void inform (const juce::String&, const juce::String&) override {}
            void toast (const juce::String&, const juce::String&) override {}
        };

        std::unique_ptr<GlimmerodeAudioProcessor> ownProcessor;
        NoChooser chooser;
        NoMessages messages;
       #endif
    };

    // The huge inputs the damaged-input test and its bench feed to the readers.

    /** `piece` written `times` times. */
    inline std::string repeatedText (const std::string& piece, size_t times)
    {
        std::string text;
        text.reserve (piece.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    inline juce::MemoryBlock bytesOf (const std::string& text) { return juce::MemoryBlock (text.data(), text.size()); }

    /** The text in the framework's binary XML form, as a host's state or a sketch file holds it. */
    inline juce::MemoryBlock binaryState (const std::string& text)
    {
        juce::MemoryOutputStream out (text.size() + 9);   // whole at once: a huge text is not copied as it grows
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** A standard MIDI file of one track holding the events (time stamps in ticks). */
    inline juce::MemoryBlock midiFileOf (const std::vector<juce::MidiMessage>& events, int ticksPerQuarter = 480)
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

    /** 80,000 top-level elements in one document. */
    inline std::string manyTopLevelElements (int pairs = 40000)
    {
        return "<Glimmerode version=\"1\">" + repeatedText ("<CustomNoteSettings/><Theme/>", (size_t) pairs) + "</Glimmerode>";
    }

    struct Reader
    {
        const char* name;   // the corpus folder under tests/fixtures/hostile/ and the fuzz target
        std::function<void (Context&, const void*, size_t)> read;
    };

    /** The bytes as the product's file reader turns them into text. (The framework's
        createStringFromData reads a byte past the end of a buffer holding only a byte-order mark.) */
    inline juce::String textOf (const void* data, size_t size)
    {
        return BoundedDocuments::textFromFileBytes (data, size);
    }

    /** Reads every attribute of the element and of those inside it as numbers. Iterative: the
        document may nest as deep as the reader allows. Text between elements is the framework's
        "text" attribute of a text element; no reader of ours takes a number from it (the reader
        does not check numbers there), so it is not read here. */
    inline void readAttributesAsNumbers (const juce::XmlElement& root)
    {
        std::vector<const juce::XmlElement*> pending { &root };
        double sum = 0.0;
        while (! pending.empty())
        {
            const auto* element = pending.back();
            pending.pop_back();
            if (element->isTextElement())
                continue;
            for (int i = 0; i < element->getNumAttributes(); ++i)
            {
                const auto& value = element->getAttributeValue (i);
                sum += value.getDoubleValue();
                for (const auto separator : { ',', '|', ' ' })
                    for (const auto& item : BoundedDocuments::splitList (value, separator))
                        sum += item.getDoubleValue();
            }
            for (const auto* child : element->getChildIterator())
                pending.push_back (child);
        }
        // Kept, so that no read is optimised away.
        [[maybe_unused]] static volatile double sink = 0.0;
        sink = sum;
    }

    inline const std::vector<Reader>& all()
    {
        static const std::vector<Reader> readers {
            { "json", [] (Context&, const void* data, size_t size)
              {
                  BoundedDocuments::parseJson (textOf (data, size));
              } },
            { "xml", [] (Context&, const void* data, size_t size)
              {
                  // The write-back is part of it: a template or a sketch side is written out again
                  // in the single-line form of juce::AudioProcessor::copyXmlToBinary. Every
                  // attribute is read as the product's readers read numbers: whole, and item by
                  // item of a list cut at commas, bars or spaces.
                  if (auto document = BoundedDocuments::parseXml (textOf (data, size)))
                  {
                      juce::MemoryOutputStream binary;
                      document->writeTo (binary, juce::XmlElement::TextFormat().singleLine());
                      readAttributesAsNumbers (*document);
                  }
              } },
            { "list", [] (Context&, const void* data, size_t size)
              {
                  BoundedDocuments::splitList (textOf (data, size));
              } },
            { "mpe", [] (Context& context, const void* data, size_t size)
              {
                  const auto file = context.place (data, size, "input.mpe");
                  readMpeSketchFile (file);
                  readDropPreviewJson (file);
              } },
            { "midi", [] (Context& context, const void* data, size_t size)
              {
                  const auto file = context.place (data, size, "input.mid");
                  if (const auto read = readMidiFileInBeats (file))
                      midiEventsToNotes (read->file);
                  readDropPreviewMidi (file);
                 #if ! GLIMMERODE_LIGHT_READERS
                  juce::MidiFile rhythm;
                  if (readMidiFileWithinBudget (file, rhythm))
                      rhythmFromMidiFile (rhythm);
                 #endif
              } },
            { "gif", [] (Context&, const void* data, size_t size)
              {
                  std::vector<GifFrame> frames;
                  GifImageDecoder::decode (frames, static_cast<const std::uint8_t*> (data), size);
              } },
            { "image", [] (Context&, const void* data, size_t size)
              {
                  // A PNG, JPEG or BMP dropped on the roll: its header is checked, then it is decoded.
                  juce::Image image;
                  juce::String refusal;
                  StillImageFileReader::read (data, size, image, refusal);
              } },
           #if ! GLIMMERODE_LIGHT_READERS
            { "settings", [] (Context& context, const void* data, size_t size)
              {
                  const auto folder = PlatformFolders::get (PlatformFolders::Kind::roamingAppData)
                                          .getChildFile (PlatformFolders::kProductFolderName);
                  context.place (data, size, "settings.json", folder);
                  UserSettings settings;
                  settings.load();
                  DamagedSettingsNotice::take();
              } },
            { "theme", [] (Context& context, const void* data, size_t size)
              {
                  ColourTheme::readFromFile (context.place (data, size, "input.glktheme"));
              } },
            { "tuning", [] (Context& context, const void* data, size_t size)
              {
                  const auto file = context.place (data, size, "input.gltune", tuningsFolder());
                  loadCustomTunings();
                  file.deleteFile();
              } },
            { "scala", [] (Context& context, const void* data, size_t size)
              {
                  juce::String error;
                  parseScalaTuning (context.place (data, size, "input.scl"), error);
              } },
            { "lfo", [] (Context& context, const void* data, size_t size)
              {
                  const auto file = context.place (data, size, "input.gllfop");
                  readLfoPresetFile (file);
                  importWaveformFile (file);
              } },
            { "preset", [] (Context& context, const void* data, size_t size)
              {
                  const auto root = BoundedDocuments::parseXmlFile (context.place (data, size, "input.gvp"));
                  if (root == nullptr)
                      return;
                  auto& processor = context.processor();
                  if (const auto* engine = root->getChildByName ("Engine"))
                  {
                      VoicePresetEditorPart part;
                      readEngineElement (*engine, processor.getVoiceEngine(), processor.getRecorder(), part);
                  }
                  if (const auto* recorder = root->getChildByName ("Recorder"))
                      readRecorderElement (*recorder, processor.getRecorder());
              } },
            { "kit", [] (Context& context, const void* data, size_t size)
              {
                  std::vector<TriggerPad> pads;
                  readKitFile (context.place (data, size, "input.glkit"), pads, 48000.0);
              } },
            { "profile", [] (Context& context, const void* data, size_t size)
              {
                  if (const auto root = BoundedDocuments::parseXmlFile (context.place (data, size, "input.gvc")))
                  {
                      VoiceProfile profile;
                      profile.fromXml (*root);
                  }
              } },
            { "state", [] (Context& context, const void* data, size_t size)
              {
                  context.processor().setStateInformation (data, (int) size);
              } },
            { "sketch", [] (Context& context, const void* data, size_t size)
              {
                  // Open Sketch: the file is checked, then applied whole, notes only or synth only.
                  const juce::MemoryBlock bytes (data, size);
                  if (! SketchFileCommands::isSketchState (bytes))
                      return;
                  auto& processor = context.processor();
                  processor.applySketchSections (bytes.getData(), bytes.getSize(), true, false);
                  processor.applySketchSections (bytes.getData(), bytes.getSize(), false, true);
                  processor.applySketchSections (bytes.getData(), bytes.getSize(), true, true);
              } },
            { "template", [] (Context& context, const void* data, size_t size)
              {
                  TemplateFileCommands commands (context.processor(), context.chooser, context.messages);
                  commands.applyTemplateFile (context.place (data, size, "input.glt"), false);
              } },
            { "stamp", [] (Context& context, const void* data, size_t size)
              {
                  StampLibrary::readPatternFile (context.place (data, size, "input.glkstamp"), false);
              } },
            { "chords", [] (Context& context, const void* data, size_t size)
              {
                  std::vector<CustomChord> chords;
                  readCustomChordsFile (context.place (data, size, "custom_chords.json"), chords);
              } },
           #endif
        };
        return readers;
    }

    inline const Reader* find (const juce::String& name)
    {
        for (const auto& reader : all())
            if (name == reader.name)
                return &reader;
        return nullptr;
    }
}
