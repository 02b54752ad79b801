// What a test can read of the running or finished stand-alone app: the layout dump it keeps when
// started with "--layout-dump", the last state it keeps in its settings file for the next start,
// and the notes of a state or sketch blob.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace glimmerode::testing
{
struct DumpedComponent
{
    int depth = 0;
    std::string className;
    juce::Rectangle<int> bounds;   // relative to its window's top-left corner
    std::string name;
};

struct DumpedWindow
{
    std::string title;
    juce::Rectangle<int> screenBounds;
    std::vector<DumpedComponent> components;

    /** The first component whose class name ends with the given name (namespaces aside). */
    const DumpedComponent* find (const std::string& className) const
    {
        for (const auto& c : components)
            if (endsWithName (c.className, className))
                return &c;

        return nullptr;
    }

    std::vector<const DumpedComponent*> findAll (const std::string& className) const
    {
        std::vector<const DumpedComponent*> all;

        for (const auto& c : components)
            if (endsWithName (c.className, className))
                all.push_back (&c);

        return all;
    }

    static bool endsWithName (const std::string& full, const std::string& name)
    {
        if (full.size() < name.size() || full.compare (full.size() - name.size(), name.size(), name) != 0)
            return false;

        return full.size() == name.size() || full[full.size() - name.size() - 1] == ':';
    }
};

/** Reads the dump's text: "window" lines start a window, indented lines are its components. */
inline std::vector<DumpedWindow> parseLayoutDump (const juce::String& text)
{
    std::vector<DumpedWindow> windows;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith ("window \""))
        {
            DumpedWindow w;
            w.title = line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false).toStdString();
            const auto numbers = juce::StringArray::fromTokens (line.fromLastOccurrenceOf ("\"", false, false).trim(), " ", "");

            if (numbers.size() == 4)
                w.screenBounds = { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };

            windows.push_back (w);
            continue;
        }

        // Component lines are indented; the editor's state lines after the windows are not.
        if (windows.empty() || line.trim().isEmpty() || ! line.startsWithChar (' '))
            continue;

        DumpedComponent c;
        c.depth = (line.length() - line.trimStart().length()) / 2;
        const auto body = line.trimStart().upToFirstOccurrenceOf (" \"", false, false);
        c.name = line.fromFirstOccurrenceOf (" \"", false, false).dropLastCharacters (1).toStdString();
        auto tokens = juce::StringArray::fromTokens (body, " ", "");

        if (tokens.size() < 5)
            continue;

        const int n = tokens.size();
        c.bounds = { tokens[n - 4].getIntValue(), tokens[n - 3].getIntValue(), tokens[n - 2].getIntValue(), tokens[n - 1].getIntValue() };
        tokens.removeRange (n - 4, 4);
        c.className = tokens.joinIntoString (" ").toStdString();
        windows.back().components.push_back (c);
    }

    return windows;
}

/** The editor's state lines of the dump: the transport, the roll's view and how the key column
    and the chord ghost name two notes. */
struct EditorState
{
    bool present = false;
    std::string chip;
    bool playButtonPlaying = false;
    double playhead = 0.0;
    double zoomX = 0.0, zoomY = 0.0, scrollBeat = 0.0, scrollKey = 0.0;
    bool expressionOpen = false;
    double expressionSlide = 0.0;
    std::vector<std::tuple<int, std::string, std::string>> pitchNames;   // note, key column, chord ghost
    bool helpOpen = false;
    int expressionTab = 0;
    std::string tooltip;         // the tooltip the editor's window shows, empty when none
    juce::Rectangle<int> grid;   // in the window; its height may be negative when nothing is left of it
    std::vector<std::pair<std::string, juce::Rectangle<int>>> rollControls;   // the roll's painted controls, in the window

    std::optional<juce::Rectangle<int>> rollControl (const std::string& name) const
    {
        for (const auto& [n, r] : rollControls)
            if (n == name)
                return r;

        return std::nullopt;
    }
};

inline EditorState parseEditorState (const juce::String& text)
{
    EditorState state;
    const auto quoted = [] (const juce::String& line, int index)
    {
        auto rest = line;
        for (int i = 0; i < index; ++i)
            rest = rest.fromFirstOccurrenceOf ("\"", false, false).fromFirstOccurrenceOf ("\"", false, false);
        return rest.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false).toStdString();
    };

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith ("transport \""))
        {
            state.present = true;
            state.chip = quoted (line, 0);
            const auto numbers = juce::StringArray::fromTokens (line.fromLastOccurrenceOf ("\"", false, false).trim(), " ", "");
            if (numbers.size() == 2)
            {
                state.playButtonPlaying = numbers[0] == "1";
                state.playhead = numbers[1].getDoubleValue();
            }
        }
        else if (line.startsWith ("view "))
        {
            const auto numbers = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (" ", false, false), " ", "");
            if (numbers.size() == 4)
            {
                state.zoomX = numbers[0].getDoubleValue();
                state.zoomY = numbers[1].getDoubleValue();
                state.scrollBeat = numbers[2].getDoubleValue();
                state.scrollKey = numbers[3].getDoubleValue();
            }
        }
        else if (line.startsWith ("expression "))
        {
            const auto numbers = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (" ", false, false), " ", "");
            if (numbers.size() == 2)
            {
                state.expressionOpen = numbers[0] == "1";
                state.expressionSlide = numbers[1].getDoubleValue();
            }
        }
        else if (line.startsWith ("panels "))
        {
            const auto numbers = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (" ", false, false), " ", "");
            if (numbers.size() == 2)
            {
                state.helpOpen = numbers[0] == "1";
                state.expressionTab = numbers[1].getIntValue();
            }
        }
        else if (line.startsWith ("tooltip \""))
        {
            state.tooltip = line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false).toStdString();
        }
        else if (line.startsWith ("grid "))
        {
            const auto n = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (" ", false, false), " ", "");
            if (n.size() == 4)
                state.grid = { n[0].getIntValue(), n[1].getIntValue(), n[2].getIntValue(), n[3].getIntValue() };
        }
        else if (line.startsWith ("rollcontrol \""))
        {
            const auto n = juce::StringArray::fromTokens (line.fromLastOccurrenceOf ("\"", false, false).trim(), " ", "");
            if (n.size() == 4)
                state.rollControls.emplace_back (quoted (line, 0),
                                                 juce::Rectangle<int> { n[0].getIntValue(), n[1].getIntValue(), n[2].getIntValue(), n[3].getIntValue() });
        }
        else if (line.startsWith ("pitchname "))
        {
            state.pitchNames.emplace_back (line.fromFirstOccurrenceOf (" ", false, false).getIntValue(), quoted (line, 0), quoted (line, 1));
        }
    }

    return state;
}

/** One note as the state stores it: number, start and length in beats, and its pitch points
    (time as a fraction of the note, value in semitones). */
struct StoredNote
{
    int number = -1;
    double start = 0.0, length = 0.0;
    std::vector<std::pair<double, double>> pitchPoints;
};

/** The state's root element, from the framework's binary-wrapped XML (a sketch file's bytes, or
    the state the stand-alone app keeps). */
inline std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

inline std::vector<StoredNote> notesOf (const juce::XmlElement& state)
{
    std::vector<StoredNote> notes;

    if (const auto* list = state.getChildByName ("Notes"))
    {
        for (const auto* n : list->getChildWithTagNameIterator ("Note"))
        {
            StoredNote note { n->getIntAttribute ("nn", -1), n->getDoubleAttribute ("start"), n->getDoubleAttribute ("len"), {} };

            for (const auto* p : n->getChildWithTagNameIterator ("PP"))
                note.pitchPoints.emplace_back (p->getDoubleAttribute ("t"), p->getDoubleAttribute ("p"));

            notes.push_back (note);
        }
    }

    return notes;
}

/** The state the stand-alone app keeps for its next start, from its settings file. */
inline std::optional<juce::MemoryBlock> keptState (const juce::File& settingsFile)
{
    const auto xml = juce::XmlDocument::parse (settingsFile);

    if (xml == nullptr)
        return std::nullopt;

    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") == "filterState")
        {
            juce::MemoryBlock blob;

            if (blob.fromBase64Encoding (value->getStringAttribute ("val")) && blob.getSize() > 0)
                return blob;
        }
    }

    return std::nullopt;
}
} // namespace glimmerode::testing
