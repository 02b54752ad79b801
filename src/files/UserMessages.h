// How the file commands tell the user what happened: a warning or an information box (title and
// text), or a toast on the piano roll (title and one line). Commands depend on this interface
// only; the editor installs the real one.
#pragma once

#include "model/NoteTimeline.h"

#include <juce_core/juce_core.h>

class UserMessages
{
public:
    virtual ~UserMessages() = default;

    /** A failure: the warning icon, the command's name as the title. */
    virtual void warn (const juce::String& title, const juce::String& message) = 0;
    /** A refusal: the information icon, the command's name as the title. */
    virtual void inform (const juce::String& title, const juce::String& message) = 0;
    /** A short confirmation on the piano roll. */
    virtual void toast (const juce::String& title, const juce::String& message) = 0;
};

/** A message with the reason behind it on its own line, ended by a full stop ("Failed to save
    sketch to:\n<path>\nThere is no space left on the disk."); the message alone when there is no
    reason. */
inline juce::String withReason (const juce::String& message, const juce::String& reason)
{
    return reason.isEmpty() ? message : message + "\n" + reason + (reason.endsWithChar ('.') ? "" : ".");
}

/** What was left out of notes brought in for ending too late: "3 note(s) end past beat 1000000,
    the latest a note may end on". */
inline juce::String describeNotesEndingPastTimeline (int count)
{
    return juce::String (count) + " note(s) end past beat " + juce::String ((juce::int64) NoteTimeline::kLatestEndBeat)
           + ", the latest a note may end on";
}

/** What was left out of a state or sketch for holding a number that is none: "2 note(s) hold a
    pitch, start, length, velocity or curve point that is no number". */
inline juce::String describeNotesWithoutNumbers (int count)
{
    return juce::String (count) + " note(s) hold a pitch, start, length, velocity or curve point that is no number";
}

/** What was left out of notes brought in, each cause on its own: "1 note(s) have a start or length
    that is no finite number; 3 note(s) end past beat 1000000, the latest a note may end on". */
inline juce::String describeNotesLeftOut (const NoteTimeline::NotesLeftOut& leftOut)
{
    juce::StringArray why;
    if (leftOut.withoutFiniteSpan > 0)
        why.add (juce::String (leftOut.withoutFiniteSpan) + " note(s) have a start or length that is no finite number");
    if (leftOut.endingPast > 0)
        why.add (describeNotesEndingPastTimeline (leftOut.endingPast));
    return why.joinIntoString ("; ");
}

/** The title over that text, naming what brought the notes in: "2 pasted note(s) left out". */
inline juce::String notesLeftOutTitle (const NoteTimeline::NotesLeftOut& leftOut, const juce::String& broughtInAs)
{
    return juce::String (leftOut.total()) + " " + broughtInAs + " note(s) left out";
}
