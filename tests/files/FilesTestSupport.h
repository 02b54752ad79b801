// Shared pieces of the file tests: folders redirected (temporary folder included), a chooser that
// answers as a test script says, messages kept for inspection, Open Sketch with both, and small note
// builders.
#pragma once

#include "files/FileChooserLauncher.h"
#include "files/UserMessages.h"
#include "files/sketch/SketchFileCommands.h"
#include "model/NoteData.h"
#include "settings/RedirectedFolders.h"

#include <vector>

/** Every launch is recorded; the test answers the newest one of a slot when it likes. */
class ScriptedChooser : public FileChooserLauncher
{
public:
    struct Launch
    {
        FileChooserRequest request;
        ResultHandler handler;
    };

    void launch (const FileChooserRequest& request, ResultHandler onResult) override
    {
        launches.push_back ({ request, std::move (onResult) });
    }

    /** Answers the newest launch with the file (an empty file: cancelled). */
    void choose (const juce::File& chosen)
    {
        ASSERT_FALSE (launches.empty());
        auto handler = launches.back().handler;
        handler (chosen);
    }

    const FileChooserRequest& lastRequest() const { return launches.back().request; }

    std::vector<Launch> launches;
};

class RecordedMessages : public UserMessages
{
public:
    struct Message
    {
        juce::String kind, title, text;
    };

    void warn (const juce::String& title, const juce::String& text) override { all.push_back ({ "warn", title, text }); }
    void inform (const juce::String& title, const juce::String& text) override { all.push_back ({ "inform", title, text }); }
    void toast (const juce::String& title, const juce::String& text) override { all.push_back ({ "toast", title, text }); }

    std::vector<Message> all;
};

/** Open Sketch on an instance as the musician meets it: a scripted chooser, the messages it shows,
    and how many times it offered a sketch for opening. */
struct OpenSketchDesk
{
    explicit OpenSketchDesk (GlimmerodeAudioProcessor& processor) : sketch (processor, chooser, messages)
    {
        sketch.showSketchOpenDialog = [this] (auto) { ++offered; };
    }

    OpenSketchDesk (const OpenSketchDesk&) = delete;
    OpenSketchDesk& operator= (const OpenSketchDesk&) = delete;

    ScriptedChooser chooser;
    RecordedMessages messages;
    SketchFileCommands sketch;
    int offered = 0;
};

/** Redirected roaming, Documents, Desktop and temporary folders. */
class FilesTest : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        redirectTempFolder();
    }
};

inline NoteData makeNote (int noteNumber, double startBeat, double lengthBeats, int velocity = 100)
{
    NoteData note;
    note.noteNumber = noteNumber;
    note.startBeat = startBeat;
    note.lengthBeats = lengthBeats;
    note.velocity = velocity;
    return note;
}

/** A curve of straight segments through (time, value) pairs. */
inline std::vector<PitchPoint> curve (std::initializer_list<std::pair<double, double>> points)
{
    std::vector<PitchPoint> result;
    for (const auto& [t, v] : points)
        result.emplace_back (t, v);
    return result;
}
