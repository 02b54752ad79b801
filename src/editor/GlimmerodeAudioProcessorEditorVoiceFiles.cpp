// Editor window: the singer's profile and its files, whole-panel voice presets, the route slots
// mirrored into the processor, and the voice set-up an opening editor restores.
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/BoundedDocuments.h"

#include "files/FileChoosers.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "platform/WholeFileWriter.h"
#include "voice/profiles/VoicePresetEngine.h"
#include "voice/profiles/VoiceProfileApply.h"
#include "voice/profiles/VoiceProfileFiles.h"

namespace
{
// Reads and writes the voice set-up as XML files and keeps the editor, the voice engine, the
// recorder and the processor in step with them. A profile is read into currentVoiceProfile and
// then applied to recorder and engine, with a working copy beside the named files. A preset covers
// the whole panel: loading checks the root tag before changing anything, fills the editor's fields
// section by section and rebuilds the panel last. Route slots and spacings are held by the editor
// and mirrored to the processor as comma-separated text. On opening, the preset or the engine's
// routes come first and the profile second.
constexpr const char* kPresetTag = "GLVoicePreset";
// Keeps the toast short when a foreign file has a very long root tag: of 300 characters the first
// 40 are quoted.
constexpr int kMaxQuotedPresetTagChars = 40;
// Written into each preset; loadVoicePreset decides by the root tag and does not compare this
// number.
constexpr int kPresetVersion = 1;
constexpr int kLastRoute = VoiceEngine::numRoutes - 1;
constexpr float kMinCardWeight = 0.35f, kMaxCardWeight = 6.0f;
constexpr int kMaxStripExtra = 400;
constexpr int kMinCurvePoints = 2;

// In the order of the editor's lists in the two functions below.
const char* const kCurveTags[] = { "PadDyn", "PadLoud", "PadMouth", "PadNoise", "PadTongue", "PadJaw",
                                   "PadPitch", "PadGrowl", "PadReso", "PadBend", "PadClip", "PadPunch" };

// An empty list still creates its element. Reading that back finds no points and so leaves the
// receiving curve as it was, rather than clearing it.
void writePadCurve (juce::XmlElement& root, const char* tag, const CurvePadPoints& points)
{
    auto* curve = root.createNewChildElement (tag);
    for (const auto& p : points)
    {
        auto* point = curve->createNewChildElement ("Pt");
        point->setAttribute ("x", (double) p.x);
        point->setAttribute ("y", (double) p.y);
        point->setAttribute ("bend", (double) p.bend);
    }
}

/** Every child of the first element with the tag is a point, whatever its own tag; fewer than two
    points leave the list as it was. */
void readPadCurve (const juce::XmlElement& root, const char* tag, CurvePadPoints& points)
{
    const auto* curve = root.getChildByName (tag);
    if (curve == nullptr)
        return;
    // Points are gathered in a local list and moved over at the end, so a curve with a single
    // point never replaces a usable one. A missing attribute reads as 0.
    CurvePadPoints read;
    for (const auto* p : curve->getChildIterator())
        read.push_back ({ (float) p->getDoubleAttribute ("x"), (float) p->getDoubleAttribute ("y"),
                          (float) p->getDoubleAttribute ("bend") });
    if ((int) read.size() >= kMinCurvePoints)
        points = std::move (read);
}

/** Route indices 0..10 in order, each once; a token that is not a number reads 0. */
void readSlotsText (const juce::String& text, std::vector<int>& slots)
{
    // Appends to the list it is given and leaves it alone for empty text; callers that want a
    // replacement clear it first.
    if (text.isEmpty())
        return;
    for (const auto& token : BoundedDocuments::splitList (text))
    {
        // With "3,3,12,x,5" the second 3 is a duplicate, 12 is past the last route and x reads as
        // 0, so an empty list ends up as 3, 0, 5.
        const int route = token.trim().getIntValue();
        if (route >= 0 && route <= kLastRoute && std::find (slots.begin(), slots.end(), route) == slots.end())
            slots.push_back (route);
    }
}

// The attribute is tested first because a plain read of a missing one gives false. An element
// without the key thus keeps the present setting.
void readFlag (const juce::XmlElement& e, const char* key, bool& flag)
{
    if (e.hasAttribute (key))
        flag = e.getBoolAttribute (key);
}

/** Stored as written: a box shows no choice for an id it does not hold. */
void readInt (const juce::XmlElement& e, const char* key, int& value)
{
    if (e.hasAttribute (key))
        value = e.getIntAttribute (key);
}

// Applies no range of its own; loadVoicePreset limits the card weights after reading them.
void readFloat (const juce::XmlElement& e, const char* key, float& value)
{
    if (e.hasAttribute (key))
        value = (float) e.getDoubleAttribute (key);
}
} // namespace

//==================================================================================================
void GlimmerodeAudioProcessorEditor::loadVoiceSetupAtStart()
{
    // The first editor of an instance starts from "Default.gvp" (its route list stays empty
    // unless the preset has one); a later one lists the routes the engine has switched on, so that
    // reopening the editor keeps what plays on the ROUTES page.
    const auto preset = voicePresetsFolder().getChildFile ("Default.gvp");
    // exchange returns the old value, so exactly one call per processor sees false. The mark lives
    // in the processor and outlasts the editor, and it is set even when there is no default
    // preset.
    const bool first = ! processorRef.firstEditorOpened.exchange (true);
    if (first)
    {
        // Loaded silently: no toast appears, and the preset's saved preview switch is not acted
        // on, so opening the editor does not start voice input by this path.
        if (preset.existsAsFile())
            loadVoicePreset (preset, true);
    }
    else
    {
        fillRouteSlotsFromEngine();
    }
    // Comes after the preset because both write to the engine and recorder: where they touch the
    // same setting, the singer's profile has the last word.
    loadCurrentVoiceProfile();
}

void GlimmerodeAudioProcessorEditor::applyVoiceProfile()
{
    applyProfileToVoice (currentVoiceProfile, *recorder, *voiceEngine);
}

// The working copy has its own file, apart from the named profiles, and loadCurrentVoiceProfile
// starts from it the next time an editor opens.
void GlimmerodeAudioProcessorEditor::saveCurrentVoiceProfile()
{
    writeVoiceProfileFile (currentVoiceProfileFile(), currentVoiceProfile);
}

// Reads the working copy mainly to learn which profile was in use, then prefers that profile's own
// file. If the working copy is absent or cannot be parsed, the profile stays as it is and nothing
// is applied.
void GlimmerodeAudioProcessorEditor::loadCurrentVoiceProfile()
{
    const auto file = currentVoiceProfileFile();
    if (! file.existsAsFile())
        return;
    const auto element = BoundedDocuments::parseXmlFile (file);
    if (element == nullptr)
        return;

    currentVoiceProfile.fromXml (*element);

    // An edited named profile wins over the copy kept as the current one.
    const auto name = currentVoiceProfile.name;
    // The name is a copy on purpose: the call replaces currentVoiceProfile, its name included,
    // while still using the argument. If the named file cannot be parsed, the call returns false
    // before changing anything, and the working copy read above is applied instead.
    if (name.isNotEmpty() && voiceProfileFile (name).existsAsFile() && loadVoiceProfileFile (name))
        return;
    applyVoiceProfile();
}

// Saves under a name cleaned for use as a file name, so "Alto/1" is stored as "Alto1", both as the
// file and inside the profile. Returns false if nothing is left of the name or the write fails.
bool GlimmerodeAudioProcessorEditor::saveVoiceProfileAs (const juce::String& requested)
{
    const auto name = juce::File::createLegalFileName (requested).trim();
    if (name.isEmpty())
        return false;

    // The profile takes the new name only once a file holds it: a failed write leaves it as it was.
    const auto previousName = currentVoiceProfile.name;
    // Set before writing because the file is written from the profile itself and has to contain
    // the new name.
    currentVoiceProfile.name = name;
    const auto folder = voiceProfilesFolder();
    if (! writeVoiceProfileFile (folder.getChildFile (name + ".gvc"), currentVoiceProfile))
    {
        currentVoiceProfile.name = previousName;
        return false;
    }

    // Removed only after the .gvc file has been written, so a failed save cannot cost the user the
    // one copy under this name.
    const auto older = folder.getChildFile (name + ".xml");
    if (older.existsAsFile())
        older.deleteFile();
    // Puts the new name into the working copy as well, so the next editor finds its way to the
    // named file.
    saveCurrentVoiceProfile();
    return true;
}

// Each failure returns before currentVoiceProfile is touched. On success the profile is applied
// and also becomes the working copy. The argument must not refer to currentVoiceProfile.name,
// which is overwritten before the argument's last use.
bool GlimmerodeAudioProcessorEditor::loadVoiceProfileFile (const juce::String& name)
{
    const auto file = voiceProfileFile (name);
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;
    // Any root is read: a file the user put in the profiles folder under a profile's name is that
    // profile, whatever its first tag says.
    const auto element = BoundedDocuments::parseXmlFile (file);
    if (element == nullptr)
        return false;

    currentVoiceProfile.fromXml (*element);
    // A profile without a name takes the one it was asked for by. Otherwise the working copy would
    // be nameless and the next start could not look for the named file.
    if (currentVoiceProfile.name.isEmpty())
        currentVoiceProfile.name = name;
    applyVoiceProfile();
    saveCurrentVoiceProfile();
    return true;
}

//==================================================================================================
juce::String GlimmerodeAudioProcessorEditor::routeSlotsToString() const
{
    // Slots 3, 0, 5 give "3,0,5", and no slots give an empty string, which setRouteSlotsFromString
    // turns back into an empty list.
    juce::StringArray slots;
    for (int route : routeSlots)
        slots.add (juce::String (route));
    return slots.joinIntoString (",");
}

// Replaces the list and passes it to the processor together with the current routeSpacingMs, so
// new spacings have to be in place before this is called.
void GlimmerodeAudioProcessorEditor::setRouteSlotsFromString (const juce::String& text)
{
    routeSlots.clear();
    readSlotsText (text, routeSlots);
    storeRouteSlotsAndSpacing();
}

// Goes from the processor to the editor without storing back. Using setRouteSlotsFromString here
// would write the editor's old spacings to the processor before the restored ones are read below.
// Empty text means nothing to restore and keeps what the editor has.
void GlimmerodeAudioProcessorEditor::restoreRouteSlotsAndSpacing()
{
    if (const auto& slots = processorRef.getVoiceRouteSlots(); slots.isNotEmpty())
    {
        routeSlots.clear();
        readSlotsText (slots, routeSlots);
    }

    if (const auto& spacing = processorRef.getVoiceRouteSpacing(); spacing.isNotEmpty())
    {
        const auto tokens = BoundedDocuments::splitList (spacing);
        // Stops at the shorter of the two: "5,10" sets the first two routes and leaves the others,
        // and surplus entries are ignored. The values are taken without a range check.
        for (int r = 0; r < juce::jmin (tokens.size(), (int) routeSpacingMs.size()); ++r)
            routeSpacingMs[(size_t) r] = tokens[r].trim().getIntValue();
    }

    rebuildVoiceSettingsPanel();
    repaint();
}

//==================================================================================================
bool GlimmerodeAudioProcessorEditor::saveVoicePreset (const juce::File& file)
{
    juce::XmlElement root (kPresetTag);
    root.setAttribute ("version", kPresetVersion);

    auto* layout = root.createNewChildElement ("Layout");
    layout->setAttribute ("cardAudio", (double) cardAudio);
    layout->setAttribute ("cardVowel", (double) cardVowel);
    layout->setAttribute ("cardPitch", (double) cardPitch);
    layout->setAttribute ("stripExtra", stripExtra);
    layout->setAttribute ("stripPinned", stripPinned ? 1 : 0);

    // Spacings and slots belong to the editor, not the engine, so they are handed over to be
    // written within the Engine element. The members are filled by position.
    VoicePresetEditorPart part { exprSpacingMs, routeSpacingMs, routeSlotsToString() };
    writeEngineElement (*root.createNewChildElement ("Engine"), *voiceEngine, *recorder, part);
    writeRecorderElement (*root.createNewChildElement ("Recorder"), *recorder);

    auto* ui = root.createNewChildElement ("UI");
    ui->setAttribute ("style", style);
    ui->setAttribute ("scale", scale);
    ui->setAttribute ("curvePreset", curvePreset);
    // The first entry spells out the pair type and the others take theirs from it. Flags are
    // written as 1 or 0, which readFlag reads back as true or false.
    for (const auto& [key, flag] : { std::pair<const char*, bool> { "flatNotes", flatNotes }, { "anchorQuiet", anchorQuiet },
                                     { "recNotes", recNotes }, { "voiceTrace", voiceTrace }, { "recExpr", recExpr },
                                     { "recTrigs", recTrigs }, { "monNotes", monNotes }, { "monExpr", monExpr },
                                     { "monTrigs", monTrigs }, { "gateSame", gateSame }, { "scan", scan },
                                     { "previewMonitor", previewMonitor } })
        ui->setAttribute (key, flag ? 1 : 0);
    ui->setAttribute ("scaleSel", scaleSel);
    ui->setAttribute ("previewPlayback", previewPlayback ? 1 : 0);

    const CurvePadPoints* const curves[] = { &PadDyn, &PadLoud, &PadMouth, &PadNoise, &PadTongue, &PadJaw,
                                             &PadPitch, &PadGrowl, &PadReso, &PadBend, &PadClip, &PadPunch };
    // Tag and curve are paired by index alone. The list above, the one in loadVoicePreset and
    // kCurveTags have to change together, or a curve would come back in another pad.
    for (size_t i = 0; i < std::size (kCurveTags); ++i)
        writePadCurve (root, kCurveTags[i], *curves[i]);

    if (! writeWholeFile (file, root.toString()))
    {
        pianoRoll->showToast ("Could not save preset", file.getFullPathName());
        return false;
    }
    pianoRoll->showToast ("Preset saved: " + file.getFileNameWithoutExtension(), "Everything in the voice panel, one file.");
    return true;
}

// A refused file returns false with nothing changed. In an accepted one, a section that is absent
// leaves its settings alone. With silent set there are no toasts and voice input is neither
// started nor stopped.
bool GlimmerodeAudioProcessorEditor::loadVoicePreset (const juce::File& file, bool silent)
{
    juce::String refusal;
    const auto root = BoundedDocuments::parseXmlFile (file, BoundedDocuments::kMaxSmallFileBytes, refusal);
    // Three refusals are told apart: a document with another root tag, a parse failure with the
    // parser's own reason, and one without a reason, which gets a general sentence.
    if (root != nullptr && ! root->hasTagName (kPresetTag))
        refusal = "Its document is <" + root->getTagName().substring (0, kMaxQuotedPresetTagChars) + ">, not a voice preset's <"
                  + kPresetTag + ">";
    else if (root == nullptr && refusal.isEmpty())
        refusal = "The file cannot be read";
    if (root == nullptr || ! root->hasTagName (kPresetTag))
    {
        if (! silent)
            pianoRoll->showToast ("Could not read preset", file.getFileName() + ": " + refusal + ".");
        return false;
    }

    if (const auto* engine = root->getChildByName ("Engine"))
    {
        // Starts from the present spacings, so those the reader does not set are kept, but from
        // empty slots, so a preset without a route list clears the routes shown.
        VoicePresetEditorPart part { exprSpacingMs, routeSpacingMs, {} };
        readEngineElement (*engine, *voiceEngine, *recorder, part);
        exprSpacingMs = part.exprSpacingMs;
        routeSpacingMs = part.routeSpacingMs;
        // Has to follow the two spacing assignments, since it stores the slots and routeSpacingMs
        // in the processor together.
        setRouteSlotsFromString (part.routeSlots);
    }

    if (const auto* rec = root->getChildByName ("Recorder"))
        readRecorderElement (*rec, *recorder);

    if (const auto* ui = root->getChildByName ("UI"))
    {
        readInt (*ui, "style", style);
        readInt (*ui, "scale", scale);
        readInt (*ui, "curvePreset", curvePreset);
        readFlag (*ui, "flatNotes", flatNotes);
        readFlag (*ui, "anchorQuiet", anchorQuiet);
        readFlag (*ui, "recNotes", recNotes);
        // Kept as the opposite of recNotes, also when the preset has no recNotes entry and the
        // flag kept its value.
        recNotesOff = ! recNotes;
        readFlag (*ui, "voiceTrace", voiceTrace);
        readFlag (*ui, "recExpr", recExpr);
        readFlag (*ui, "recTrigs", recTrigs);
        readFlag (*ui, "monNotes", monNotes);
        readFlag (*ui, "monExpr", monExpr);
        readFlag (*ui, "monTrigs", monTrigs);
        readFlag (*ui, "gateSame", gateSame);
        readFlag (*ui, "scan", scan);
        readInt (*ui, "scaleSel", scaleSel);
        readFlag (*ui, "previewPlayback", previewPlayback);
        // Placed after the engine, recorder and monitor flags have been read: switching the input
        // works out the mutes from monNotes, monExpr and monTrigs, and would otherwise use the old
        // ones. Without a saved value the input is set again to its present state.
        if (! silent)
            setVoiceInputEnabled (ui->getBoolAttribute ("previewMonitor", previewMonitor));
    }

    CurvePadPoints* const curves[] = { &PadDyn, &PadLoud, &PadMouth, &PadNoise, &PadTongue, &PadJaw,
                                       &PadPitch, &PadGrowl, &PadReso, &PadBend, &PadClip, &PadPunch };
    for (size_t i = 0; i < std::size (kCurveTags); ++i)
        readPadCurve (*root, kCurveTags[i], *curves[i]);

    if (const auto* layout = root->getChildByName ("Layout"))
    {
        readFloat (*layout, "cardAudio", cardAudio);
        readFloat (*layout, "cardVowel", cardVowel);
        readFloat (*layout, "cardPitch", cardPitch);
        // Applied even to weights the file does not mention. A weight of 0.1 becomes 0.35 and 9
        // becomes 6, so no card shrinks to nothing or crowds out the others.
        for (auto* weight : { &cardAudio, &cardVowel, &cardPitch })
            *weight = juce::jlimit (kMinCardWeight, kMaxCardWeight, *weight);
        // A missing entry keeps the present width; a saved 900 becomes 400 and -20 becomes 0.
        stripExtra = juce::jlimit (0, kMaxStripExtra, layout->getIntAttribute ("stripExtra", stripExtra));
        readFlag (*layout, "stripPinned", stripPinned);
    }

    // Comes last because the new panel is built from this editor once its fields are complete.
    // With the voice window closed it does nothing.
    rebuildVoiceSettingsPanel();
    if (! silent)
        pianoRoll->showToast ("Preset loaded: " + file.getFileNameWithoutExtension(), "All tabs applied.");
    return true;
}

void GlimmerodeAudioProcessorEditor::saveVoicePresetAs()
{
    // Held as a member because launchAsync returns at once and the chooser has to live until the
    // user has answered.
    voicePresetChooser = makeSaveVoicePresetChooser (voicePresetsFolder().getChildFile ("MyVoice.gvp"));
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    voicePresetChooser->launchAsync (ChooserModes::saveAskingBeforeOverwrite,
                                     [safe] (const juce::FileChooser& chooser)
                                     {
                                         auto file = chooser.getResult();
                                         // The editor may have been closed while the dialog was
                                         // open, and a cancelled dialog returns an empty File; in
                                         // both cases nothing is saved.
                                         if (safe == nullptr || file == juce::File())
                                             return;
                                         // Another ending is replaced, not added to, so
                                         // "MyVoice.txt" is saved as "MyVoice.gvp", and a bare
                                         // "MyVoice" gets the ending too.
                                         if (! file.hasFileExtension ("gvp"))
                                             file = file.withFileExtension ("gvp");
                                         safe->saveVoicePreset (file);
                                         safe->rebuildVoiceSettingsPanel();
                                     });
}
