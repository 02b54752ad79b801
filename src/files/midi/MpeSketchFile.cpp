/*
 * Converts notes to the ".mpe" JSON text and back. Writing builds one object tree from the notes
 * and their curve points, turns it into a single line of text and hands that to the file writer.
 * Reading parses the text, then judges the notes one at a time: a damaged document is refused with
 * a reason, a bad note is skipped and counted, and a bad curve point is dropped without a count.
 * Curves read with a note pass through makeCurveReadable, which gives them their sorted times in
 * 0..1.
 */
#include "files/midi/MpeSketchFile.h"
#include "platform/BoundedDocuments.h"
#include "platform/WholeFileWriter.h"

#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
    // A parser's complaint may quote the file; a hostile one must not fill the message.
    constexpr int kMaxQuotedChars = 120;

    namespace Keys
    {
        // These names are the file format: after renaming a key, the field reads as missing in
        // files already written.
        const juce::Identifier format ("format"), version ("version"), loopEndBeat ("loopEndBeat"),
            loopEndManual ("loopEndManual"), loopCount ("loopCount"), notes ("notes");
        const juce::Identifier noteNumber ("noteNumber"), startBeat ("startBeat"), lengthBeats ("lengthBeats"),
            velocity ("velocity"), releaseVelocity ("releaseVelocity"), ghosted ("ghosted"),
            pitchPoints ("pitchPoints"), pressurePoints ("pressurePoints"), slidePoints ("slidePoints"),
            panPoints ("panPoints"), pressureEdited ("prEd"), slideEdited ("slEd"), panEdited ("paEd");
        // Pitch points use these long names, while pressure, slide and pan points use the short
        // set below. A list written in one shape cannot be read as the other.
        const juce::Identifier time ("time"), pitchOffset ("pitchOffset"), handleInX ("handleInX"),
            handleInY ("handleInY"), handleOutX ("handleOutX"), handleOutY ("handleOutY"),
            handlesBroken ("handlesBroken");
        const juce::Identifier t ("t"), v ("v"), hix ("hix"), hiy ("hiy"), hox ("hox"), hoy ("hoy"), broken ("broken");
    }

    juce::var pitchPointObject (const PitchPoint& point)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty (Keys::time, point.time);
        object->setProperty (Keys::pitchOffset, point.value);
        object->setProperty (Keys::handleInX, point.handleInX);
        object->setProperty (Keys::handleInY, point.handleInY);
        object->setProperty (Keys::handleOutX, point.handleOutX);
        object->setProperty (Keys::handleOutY, point.handleOutY);
        object->setProperty (Keys::handlesBroken, point.handlesBroken);
        return juce::var (object);
    }

    // Handles are written only when the point has some, which keeps dense curves small. The broken
    // flag goes with them, so it is not stored for a point without handles.
    juce::var expressionPointObject (const PitchPoint& point)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty (Keys::t, point.time);
        object->setProperty (Keys::v, point.value);
        if (point.hasHandles())
        {
            object->setProperty (Keys::hix, point.handleInX);
            object->setProperty (Keys::hiy, point.handleInY);
            object->setProperty (Keys::hox, point.handleOutX);
            object->setProperty (Keys::hoy, point.handleOutY);
            if (point.handlesBroken)
                object->setProperty (Keys::broken, true);
        }
        return juce::var (object);
    }

    juce::var pointArray (const std::vector<PitchPoint>& points, juce::var (*toObject) (const PitchPoint&))
    {
        juce::Array<juce::var> array;
        for (const auto& point : points)
            array.add (toObject (point));
        return juce::var (array);
    }

    // Leaves out empty expression curves and edited flags that are false, since readNote takes a
    // missing key for just that. The pitch list is written even when empty.
    juce::var noteObject (const NoteData& note)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty (Keys::noteNumber, (int) note.noteNumber);
        object->setProperty (Keys::startBeat, note.startBeat);
        object->setProperty (Keys::lengthBeats, note.lengthBeats);
        object->setProperty (Keys::velocity, (int) note.velocity);
        object->setProperty (Keys::releaseVelocity, (int) note.releaseVelocity);
        if (note.ghosted)
            object->setProperty (Keys::ghosted, true);
        object->setProperty (Keys::pitchPoints, pointArray (note.pitchPoints, pitchPointObject));
        if (! note.pressurePoints.empty())
            object->setProperty (Keys::pressurePoints, pointArray (note.pressurePoints, expressionPointObject));
        if (! note.slidePoints.empty())
            object->setProperty (Keys::slidePoints, pointArray (note.slidePoints, expressionPointObject));
        if (! note.panPoints.empty())
            object->setProperty (Keys::panPoints, pointArray (note.panPoints, expressionPointObject));
        if (note.pressureEdited)
            object->setProperty (Keys::pressureEdited, true);
        if (note.slideEdited)
            object->setProperty (Keys::slideEdited, true);
        if (note.panEdited)
            object->setProperty (Keys::panEdited, true);
        return juce::var (object);
    }

    double finiteOrZero (double value) noexcept { return std::isfinite (value) ? value : 0.0; }

    /** A JSON number; text, flags, lists and objects are none, whatever the JSON value would
        convert them to ("x" reads as 0). */
    bool isNumber (const juce::var& value) noexcept { return value.isInt() || value.isInt64() || value.isDouble(); }

    /** False when the key is present with a value that is no number; a missing key is read as 0. */
    bool numberOrMissing (const juce::var& object, const juce::Identifier& key)
    {
        return ! object.hasProperty (key) || isNumber (object.getProperty (key, {}));
    }

    // One field of the wrong kind rejects the whole object, so callers can convert the fields
    // afterwards without text turning into 0.
    bool allNumbersOrMissing (const juce::var& object, std::initializer_list<juce::Identifier> keys)
    {
        return std::all_of (keys.begin(), keys.end(), [&object] (const juce::Identifier& key) { return numberOrMissing (object, key); });
    }

    // Any result but read can leave the NoteData partly filled, so the caller has to discard it.
    enum class NoteRead { read, unreadable, startsTooEarly, endsTooLate };

    /** An integer field cut toward zero into its range; read through a double so that a huge
        number never reaches an out-of-range integer conversion. */
    int clampedInt (const juce::var& value, int low, int high) noexcept
    {
        const double d = value;
        // The clamp below would let a NaN through, and converting that to int is undefined.
        if (std::isnan (d))
            return low;
        // The clamp comes before the cast: 1e20 becomes high, and 60.9 within the range becomes
        // 60.
        return (int) std::trunc (juce::jlimit ((double) low, (double) high, d));
    }

    /** A hand-edited file may hold anything: the model's readers expect times in 0..1 in order,
        and a NaN would break both the sort and every reader. */
    void makeCurveReadable (std::vector<PitchPoint>& points)
    {
        // A point without a finite time or value has no place on the curve and is removed, whereas
        // a bad handle is just set to 0 below. This has to precede the sort, whose comparison
        // gives no valid order with a NaN.
        points.erase (std::remove_if (points.begin(), points.end(), [] (const PitchPoint& p)
                                      { return ! std::isfinite (p.time) || ! std::isfinite (p.value); }),
                      points.end());

        for (auto& point : points)
        {
            // Done before sorting because it can create equal times: 1.2 and 1.1 both become 1.0,
            // and the stable sort then keeps them in file order.
            point.time = juce::jlimit (0.0, 1.0, point.time);
            point.handleInX = finiteOrZero (point.handleInX);
            point.handleInY = finiteOrZero (point.handleInY);
            point.handleOutX = finiteOrZero (point.handleOutX);
            point.handleOutY = finiteOrZero (point.handleOutY);
        }

        std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b)
                          { return a.time < b.time; });
    }

    // Appends the points as the file has them, unsorted and unclamped; both callers run
    // makeCurveReadable afterwards.
    void readPitchPoints (const juce::var& object, std::vector<PitchPoint>& points)
    {
        // The array outlives the temporary var because object shares it by reference count. A
        // missing key or a value of another type gives null, and the points stay as they are.
        const auto* array = object.getProperty (Keys::pitchPoints, {}).getArray();
        if (array == nullptr)
            return;

        for (const auto& element : *array)
        {
            // A bad point is dropped alone; the note stays and the skipped count does not change.
            if (! element.isObject() || ! allNumbersOrMissing (element, { Keys::time, Keys::pitchOffset, Keys::handleInX,
                                                                          Keys::handleInY, Keys::handleOutX, Keys::handleOutY }))
                continue;
            PitchPoint point;
            point.time = element.getProperty (Keys::time, {});
            point.value = element.getProperty (Keys::pitchOffset, {});
            point.handleInX = element.getProperty (Keys::handleInX, {});
            point.handleInY = element.getProperty (Keys::handleInY, {});
            point.handleOutX = element.getProperty (Keys::handleOutX, {});
            point.handleOutY = element.getProperty (Keys::handleOutY, {});
            point.handlesBroken = element.getProperty (Keys::handlesBroken, {});
            // The file does not store origin, so points read from it get false.
            point.origin = false;
            points.push_back (point);
        }
    }

    /** Unreadable for a note that cannot be played: a number field holding something that is no
        number (text among them), or a start or length that is not finite. A missing, zero,
        negative or positive but shorter length becomes the shortest length the note store's edits
        leave a note with. A note starting before beat 0 lies before the sketch, and one ending past
        kLatestNoteEndBeats would stretch the timeline past anything playable; a drop, which moves
        the earliest note to where it lands, would carry either span with it. */
    NoteRead readNote (const juce::var& object, NoteData& note)
    {
        // Checked before any conversion, because a var holding text would turn into a number
        // without complaint.
        if (! allNumbersOrMissing (object, { Keys::noteNumber, Keys::startBeat, Keys::lengthBeats, Keys::velocity,
                                             Keys::releaseVelocity }))
            return NoteRead::unreadable;

        // A missing note number reads as 0 and is then clamped, unlike a missing velocity, which
        // keeps NoteData's default.
        note.noteNumber = clampedInt (object.getProperty (Keys::noteNumber, {}), NoteSequence::minNoteNumber,
                                      NoteSequence::maxNoteNumber);
        note.startBeat = object.getProperty (Keys::startBeat, {});
        note.lengthBeats = object.getProperty (Keys::lengthBeats, {});
        if (! std::isfinite (note.startBeat) || ! std::isfinite (note.lengthBeats))
            return NoteRead::unreadable;
        // Raised before the end is checked, so endsWithin judges the length the note will really
        // have.
        if (! (note.lengthBeats >= NoteData::minLengthBeats))
            note.lengthBeats = NoteData::minLengthBeats;
        if (note.startBeat < 0.0)
            return NoteRead::startsTooEarly;
        if (! NoteTimeline::endsWithin (note))
            return NoteRead::endsTooLate;

        if (object.hasProperty (Keys::velocity))
            note.velocity = clampedInt (object.getProperty (Keys::velocity, {}), NoteSequence::minVelocity,
                                        NoteSequence::maxVelocity);
        if (object.hasProperty (Keys::releaseVelocity))
            note.releaseVelocity = clampedInt (object.getProperty (Keys::releaseVelocity, {}),
                                               NoteSequence::minReleaseVelocity, NoteSequence::maxReleaseVelocity);
        if (object.hasProperty (Keys::ghosted))
            note.ghosted = object.getProperty (Keys::ghosted, {});

        // The curves are read only for a note that is kept, as the refusals above have returned by
        // now.
        readPitchPoints (object, note.pitchPoints);
        readMpePointList (object, Keys::pressurePoints, note.pressurePoints);
        readMpePointList (object, Keys::slidePoints, note.slidePoints);
        readMpePointList (object, Keys::panPoints, note.panPoints);
        for (auto* curve : { &note.pitchPoints, &note.pressurePoints, &note.slidePoints, &note.panPoints })
            makeCurveReadable (*curve);

        // A missing flag converts to false, matching noteObject, which writes these three only
        // when true.
        note.pressureEdited = object.getProperty (Keys::pressureEdited, {});
        note.slideEdited = object.getProperty (Keys::slideEdited, {});
        note.panEdited = object.getProperty (Keys::panEdited, {});
        return NoteRead::read;
    }
}

int MpeFileReadResult::notesUnreadable() const
{
    // Whatever has no counter of its own is unreadable: 5 skipped with 2 too early and 1 too late
    // leaves 2. This holds only while both counters are also included in skippedNotes.
    return skippedNotes - notesStartingTooEarly - notesEndingTooLate;
}

// Names just the reasons that occurred, as in "3 note(s) skipped - 1 not readable (...); 2
// starting before beat 0". There is no full stop at the end, since the import's warning adds its
// own.
juce::String MpeFileReadResult::describeSkippedNotes() const
{
    if (skippedNotes <= 0)
        return {};

    juce::StringArray why;
    if (const auto unreadable = notesUnreadable(); unreadable > 0)
        why.add (juce::String (unreadable) + " not readable (a start, length or other value that is no number)");
    if (notesStartingTooEarly > 0)
        why.add (juce::String (notesStartingTooEarly) + " starting before beat 0");
    if (notesEndingTooLate > 0)
        why.add (juce::String (notesEndingTooLate) + " ending past beat " + juce::String ((juce::int64) MpeSketchFormat::kLatestNoteEndBeats));
    return juce::String (skippedNotes) + " note(s) skipped - " + why.joinIntoString ("; ");
}

// Ghosted notes are included with their flag, unlike in the MPE MIDI export, and the notes keep
// their order.
juce::var makeMpeSketchObject (const std::vector<NoteData>& notes, const MpeLoopValues& loop)
{
    juce::Array<juce::var> noteArray;
    for (const auto& note : notes)
        noteArray.add (noteObject (note));

    auto* root = new juce::DynamicObject();
    root->setProperty (Keys::format, MpeSketchFormat::kFormatName);
    root->setProperty (Keys::version, MpeSketchFormat::kVersion);
    root->setProperty (Keys::loopEndBeat, loop.loopEndBeat);
    root->setProperty (Keys::loopEndManual, loop.loopEndManual);
    root->setProperty (Keys::loopCount, loop.loopCount);
    root->setProperty (Keys::notes, juce::var (noteArray));
    return juce::var (root);
}

juce::String makeMpeSketchText (const std::vector<NoteData>& notes, const MpeLoopValues& loop)
{
    constexpr bool kAllOnOneLine = true;
    // Decimals beyond kMaxDecimalPlaces are lost, so a value may come back slightly different from
    // the one in memory.
    return juce::JSON::toString (makeMpeSketchObject (notes, loop), kAllOnOneLine, MpeSketchFormat::kMaxDecimalPlaces);
}

bool writeMpeSketchText (const juce::File& target, const juce::String& text, juce::String* whyFailed)
{
    return writeWholeFile (target, text, whyFailed);
}

// Either refuses the text as a whole, with a reason and no notes, or returns the notes it could
// read and counts the others. An empty "notes" list is no refusal and gives an empty result.
MpeFileReadResult readMpeSketchText (const juce::String& text)
{
    MpeFileReadResult result;
    juce::var root;
    if (const auto parsed = BoundedDocuments::parseJson (text, root); parsed.failed())
    {
        result.refusal = "The file is not readable JSON (" + parsed.getErrorMessage().substring (0, kMaxQuotedChars) + ")";
        return result;
    }
    // A JSON list counts as an object to the framework's value; only a real object holds keys.
    if (root.getDynamicObject() == nullptr)
    {
        result.refusal = "The file holds no JSON object";
        return result;
    }

    // The pointer is into data that root keeps alive, so root must not be changed or released
    // while the loop runs.
    const auto* notes = root.getProperty (Keys::notes, {}).getArray();
    if (notes == nullptr)
    {
        result.refusal = "The file holds no \"notes\" list";
        return result;
    }

    for (const auto& element : *notes)
    {
        // A fresh note per element, so nothing of a half-read one carries over to the next.
        NoteData note;
        const auto read = element.isObject() ? readNote (element, note) : NoteRead::unreadable;
        if (read == NoteRead::read)
            result.notes.push_back (std::move (note));
        else
            ++result.skippedNotes;
        // These counters come on top of skippedNotes, not instead of it, because notesUnreadable
        // subtracts them from it.
        if (read == NoteRead::startsTooEarly)
            ++result.notesStartingTooEarly;
        if (read == NoteRead::endsTooLate)
            ++result.notesEndingTooLate;
    }
    return result;
}

MpeFileReadResult readMpeSketchFile (const juce::File& file)
{
    juce::String text;
    MpeFileReadResult result;
    // The reader puts its reason straight into result, which is then returned without notes. On
    // success this result is dropped and the one from the text takes its place, with any refusal
    // of its own.
    if (! BoundedDocuments::readTextFile (file, text, BoundedDocuments::kMaxSmallFileBytes, result.refusal))
        return result;
    return readMpeSketchText (text);
}

// Appends the points of one pressure, slide or pan list in file order. It neither sorts nor
// clamps: readNote does that afterwards, and another caller that needs ordered times in 0..1 has
// to see to it itself.
void readMpePointList (const juce::var& noteObject, const juce::Identifier& key, std::vector<PitchPoint>& points)
{
    const auto* array = noteObject.getProperty (key, {}).getArray();
    if (array == nullptr)
        return;

    for (const auto& element : *array)
    {
        if (! element.isObject() || ! allNumbersOrMissing (element, { Keys::t, Keys::v, Keys::hix, Keys::hiy, Keys::hox, Keys::hoy }))
            continue;
        PitchPoint point;
        point.time = element.getProperty (Keys::t, {});
        point.value = element.getProperty (Keys::v, {});
        // An absent handle keeps PitchPoint's default, which fits expressionPointObject leaving
        // out the handles of a point that has none.
        if (element.hasProperty (Keys::hix)) point.handleInX = element.getProperty (Keys::hix, {});
        if (element.hasProperty (Keys::hiy)) point.handleInY = element.getProperty (Keys::hiy, {});
        if (element.hasProperty (Keys::hox)) point.handleOutX = element.getProperty (Keys::hox, {});
        if (element.hasProperty (Keys::hoy)) point.handleOutY = element.getProperty (Keys::hoy, {});
        if (element.hasProperty (Keys::broken)) point.handlesBroken = element.getProperty (Keys::broken, {});
        point.origin = false;
        points.push_back (point);
    }
}

// Reads a pitch curve the way readNote does. Points already in the vector stay and are repaired
// and sorted together with the new ones, so pass an empty vector to get the file's curve alone.
void readMpePitchCurve (const juce::var& noteObject, std::vector<PitchPoint>& points)
{
    readPitchPoints (noteObject, points);
    makeCurveReadable (points);
}
