// Probes of state text that opens with a byte-order mark or declares a document type, met as a host
// restoring its project and as Open Sketch: a mark opening the text only marks its encoding; a mark
// after other text, or a document type, is refused with a reason and the instance keeps its notes;
// the next good state then restores.
#include "FilesTestSupport.h"

#include "files/sketch/SketchFileCommands.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    constexpr juce::uint32 kFramingMagic = 0x21324356;

    /** The state's XML text taken out of the framework's binary framing. */
    std::string stateText (const juce::MemoryBlock& state)
    {
        juce::uint32 magic = 0, size = 0;
        EXPECT_GE (state.getSize(), 8u);
        std::memcpy (&magic, state.getData(), 4);
        std::memcpy (&size, static_cast<const char*> (state.getData()) + 4, 4);
        EXPECT_EQ (juce::ByteOrder::swapIfBigEndian (magic), kFramingMagic) << "the state is not framed as expected";
        const auto* text = static_cast<const char*> (state.getData()) + 8;
        return std::string (text, ::strnlen (text, state.getSize() - 8));
    }

    /** The text framed again, as the framework frames a state: magic, size with its end mark, text, end mark. */
    juce::MemoryBlock framed (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) kFramingMagic);
        out.writeInt ((int) text.size() + 1);
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    const std::string kMark ("\xEF\xBB\xBF");
}

class StateTextMarks : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        GlimmerodeAudioProcessor other;
        other.getNoteSequence().addNote (makeNote (72, 2.0, 1.0));
        juce::MemoryBlock state;
        other.getStateInformation (state);
        text = stateText (state);
        ASSERT_NE (text.find ("<Glimmerode"), std::string::npos) << text.substr (0, 200);
        // Text before the root's declaration would not be XML at all: the mark goes in front of it.
    }

    std::string text;
};

TEST_F (StateTextMarks, AHostStateWhoseTextOpensWithAByteOrderMarkRestoresOthersLeaveTheInstanceAsItWas)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (61, 0.0, 1.0));

    struct Row
    {
        const char* name;
        std::string text;
        bool restores;
    };
    const std::string doctype ("<!DOCTYPE Glimmerode [<!ENTITY x \"xx\">]>");
    const auto rootAt = text.find ("<Glimmerode");
    const Row rows[] {
        { "document type before the root", text.substr (0, rootAt) + doctype + text.substr (rootAt), false },
        { "mark after a space", " " + kMark + text, false },
        { "two marks", kMark + kMark + text, false },
        { "mark opening the text", kMark + text, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        processor.getNoteSequence().clearNotes();
        processor.getNoteSequence().addNote (makeNote (61, 0.0, 1.0));
        const auto bytes = framed (row.text);
        processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
        const auto notes = processor.getNoteSequence().getNotes();
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].noteNumber, row.restores ? 72 : 61);
    }
}

TEST_F (StateTextMarks, OpenSketchNamesTheMarkOrTheDocumentTypeItRefusesWithWhereItStands)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (61, 0.0, 1.0));
    const auto rootAt = text.find ("<Glimmerode");

    struct Row
    {
        const char* name;
        std::string text;
        const char* reason;   // empty: the sketch is offered for opening
    };
    const Row rows[] {
        { "mark after a space", " " + kMark + text, "byte-order mark stands before its first element, at line 1, byte 2" },
        { "second mark", kMark + kMark + text, "byte-order mark stands before its first element, at line 1, byte 4" },
        { "document type", text.substr (0, rootAt) + "<!DOCTYPE Glimmerode>" + text.substr (rootAt), "document type" },
        { "mark opening the text", kMark + text, "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        OpenSketchDesk desk (processor);

        const auto file = documents.getChildFile ("marked.gl");
        const auto bytes = framed (row.text);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        desk.sketch.openSketchFile (file);

        if (juce::String (row.reason).isEmpty())
        {
            EXPECT_EQ (desk.offered, 1);
            EXPECT_TRUE (desk.messages.all.empty()) << desk.messages.all[0].text;
        }
        else
        {
            EXPECT_EQ (desk.offered, 0);
            ASSERT_EQ (desk.messages.all.size(), 1u);
            EXPECT_EQ (desk.messages.all[0].title, "Open Sketch");
            EXPECT_TRUE (desk.messages.all[0].text.contains (row.reason)) << desk.messages.all[0].text;
        }
        EXPECT_EQ (processor.getNoteSequence().getNotes()[0].noteNumber, 61);
    }
}
