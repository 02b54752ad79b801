/*
 * Keeps the program's user settings in one in-memory record that mirrors a JSON file. The first
 * call of instance() loads the file over the built-in defaults, bringing numbers into range and
 * ignoring a file it cannot use; the setters change the record, and save() turns all of it back
 * into text through toJson() and rewrites the file. Shortcuts and mouse modifiers are not held
 * here: load() passes them to the ShortcutRegistry, and toJson() asks the registry for them.
 * Because of that shared registry, which belongs to the message thread, saving belongs there too.
 * A new persistent setting needs both a read in load() and a matching write in toJson() under the
 * same key.
 */
#include "settings/UserSettings.h"

#include "platform/BoundedDocuments.h"
#include "platform/RegularFileReader.h"
#include "settings/DamagedSettingsNotice.h"
#include "platform/WholeFileWriter.h"
#include "settings/ShortcutRegistry.h"

#include "platform/PlatformFolders.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace
{
constexpr const char* kSettingsFileName = "settings.json";

// A file written by this version is at this schema; older files lose their renderer choice once.
constexpr int kSettingsSchemaVersion = 1;

// Percent, not a factor. The same pair limits the loaded values, the setter and the getter, so
// getUiScaleFactor() stays between 1.0 and 2.0.
constexpr int kUiScaleMinPercent = 100;
constexpr int kUiScaleMaxPercent = 200;
constexpr int kPitchBendRangeMin = 1;
constexpr int kPitchBendRangeMax = 96;
// Applied in both directions, so the offset runs from -150 to 150 ms.
constexpr int kRecordOffsetLimitMs = 150;
constexpr double kFollowOffsetMax = 4.0;
constexpr float kTrackpadScrollSpeedMin = 1.0f;
constexpr float kTrackpadScrollSpeedMax = 5.0f;
// Files older than the trackpad key scrolled at this speed, so a missing key keeps their feel.
constexpr float kTrackpadScrollSpeedWhenMissing = 3.0f;
// The "Max" constants for modes, layouts and sources are the highest valid value, not a count: a
// limit of 2 allows 0, 1 and 2.
constexpr int kRecordSimplifyModeMax = 2;
constexpr int kRightClickModeMax = 1;
// A set of allowed values rather than a range: load() replaces a number that is not listed by the
// default instead of moving it to the nearest one.
constexpr int kKeyAnalysisBarChoices[] = { 1, 4, 8, 16, 32 };
// The lower limit is above zero, unlike the other 0 to 1 amounts in this record.
constexpr float kBrushSimplifyMin = 0.05f;
constexpr int kPluginHostingModeMax = 2;
constexpr int kKeyboardLayoutMax = 2;
constexpr int kAssignWidthSourceMax = 3;
// These limits hold for widths above zero only; setPianoKeyUserWidth() stores zero or less as 0
// without applying them.
constexpr int kPianoKeyMinUserWidth = 28;
constexpr int kPianoKeyMaxUserWidth = 240;
// Float settings are widened to double before they are written, so 0.1f appears in the file as
// about 0.100000001490116. The digits look odd but give the same float when read back.
constexpr int kJsonDecimalPlaces = 15;

// The fallback serves only when the key is absent. A value of another type goes through the
// framework's conversion to bool, so a number other than 0 reads as true.
bool readBool (const juce::var& root, const char* key, bool fallback)
{
    return static_cast<bool> (root.getProperty (key, fallback));
}

// The framework's own double-to-int conversion is undefined outside the int range; a hand-edited
// file must not be able to reach that, so out-of-range numbers saturate before truncation.
int readInt (const juce::var& root, const char* key, int fallback)
{
    // The value may arrive as a double, a 64-bit integer or something else, depending on how the
    // number was written in the file, and each kind needs its own way to int. The result always
    // fits an int but not yet the setting's own range, which the caller applies.
    const auto value = root.getProperty (key, fallback);

    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);
        // NaN fails both comparisons below and would reach the cast, so it has to be caught first.
        if (std::isnan (d))
            return fallback;
        // For example 3e9 gives 2147483647, which the caller's limits then bring down to, say, 200
        // for uiScale.
        if (d >= static_cast<double> (std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (d <= static_cast<double> (std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        // Truncates towards zero: 150.9 reads as 150.
        return static_cast<int> (d);
    }

    // Whole numbers too large for an int take this way; a plain cast would wrap them round.
    // 5000000000 becomes 2147483647 instead of an unrelated smaller number.
    if (value.isInt64())
        return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max(),
                                                            static_cast<juce::int64> (value)));

    // Plain ints, booleans and text are left. The framework converts these itself, so the text
    // "120" reads as 120.
    return static_cast<int> (value);
}

// Text such as "nan" converts to a non-finite number, which no clamp can bring into range.
double readDouble (const juce::var& root, const char* key, double fallback)
{
    const auto d = static_cast<double> (root.getProperty (key, fallback));
    return std::isfinite (d) ? d : fallback;
}

// Goes through readDouble() so that a float setting gets the same protection from non-finite
// values.
float readFloat (const juce::var& root, const char* key, float fallback)
{
    return static_cast<float> (readDouble (root, key, static_cast<double> (fallback)));
}

// Paths in the file are absolute; anything else (empty, relative, garbage) names no folder.
juce::File fileFromText (const juce::String& text)
{
    // The check comes before the File is built because the framework's File constructor expects an
    // absolute path and asserts in debug builds on a relative one. Callers recognise the empty
    // result by comparing it with juce::File().
    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return {};
    return juce::File (text);
}

// Replaces the whole map with the entries under the key. Each value is limited to lo to hi, and a
// non-finite one is left out, so its theme has no entry.
void readThemeMap (const juce::var& root, const char* key, std::map<juce::String, float>& map,
                   float lo, float hi)
{
    // Cleared before the key is looked up, so a file without it, or with something other than an
    // object there, leaves the map empty rather than holding old entries.
    map.clear();
    const auto value = root.getProperty (key, {});
    if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
        {
            const auto d = static_cast<double> (property.value);
            if (std::isfinite (d))
                map[property.name.toString()] = juce::jlimit (lo, hi, static_cast<float> (d));
        }
    }
}

// Writes the form that readThemeMap() reads: one property per theme name.
juce::var themeMapToJson (const std::map<juce::String, float>& map)
{
    auto object = new juce::DynamicObject();
    for (const auto& [name, value] : map)
        object->setProperty (name, static_cast<double> (value));
    // The object is reference-counted and the returned var takes ownership, so it must not be
    // deleted by hand.
    return juce::var (object);
}

/** Why the settings text did not parse: the bounded parser's own refusal of what it does not read
    safely (too deep, a number or text beyond its bounds), or the JSON parser's complaint. */
juce::String describeUnparsedSettings (const juce::String& parserMessage)
{
    // Recognises the bounded parser's own refusals by how their text begins. If that wording
    // changes, they are reported as "It is not JSON (...)" instead, so the two have to change
    // together.
    if (parserMessage.startsWith ("The document"))
        return parserMessage;
    return "It is not JSON (" + parserMessage + ")";
}

} // namespace

//==================================================================================================
juce::File userSettingsFolder()
{
    return PlatformFolders::productFolder();
}

// An empty File means that there is no product folder to work in. load() then takes the settings
// as missing and save() does nothing, so any new caller has to check for it as well.
juce::File userSettingsFile()
{
    const auto folder = PlatformFolders::createProductFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile (kSettingsFileName);
}

//==================================================================================================
UserSettings& UserSettings::instance()
{
    // The one read of the file is part of the thread-safe static initialisation, so concurrent
    // first callers all see a loaded record.
    struct LoadedSettings
    {
        // Runs while the static below is still being initialised. Nothing that load() reaches may
        // call UserSettings::instance(), because re-entering the initialisation of a local static
        // is undefined behaviour.
        LoadedSettings() { record.load(); }
        UserSettings record;
    };

    static LoadedSettings loaded;
    return loaded.record;
}

UserSettings::UserSettings() = default;

// Works in two stages: first it decides whether the file holds usable settings, then it copies
// them key by key. Every early return comes before the first setting is assigned, so an unusable
// file never leaves a half-loaded record; for instance() that means the built-in defaults.
void UserSettings::load()
{
    const auto file = userSettingsFile();
    if (file == juce::File() || ! file.existsAsFile())
    {
        // Set only here, when there is no folder or no file. An unreadable, empty or damaged file
        // returns further down without setting it.
        settingsFileMissing = true;
        return;
    }

    // A file that cannot be opened at all may be fine (another program holds it); one that opens
    // but is not a settings object would be overwritten with defaults by the next save, losing the
    // musician's folders and choices, so it is moved aside first and the musician told once.
    juce::var root;
    // Stays empty while nothing is wrong. Its text both marks the file as damaged and gives the
    // reason passed on with the notice.
    juce::String damage;
    if (const auto size = file.getSize(); size > BoundedDocuments::kMaxSmallFileBytes)
        damage = BoundedDocuments::describeFileTooLarge (size, BoundedDocuments::kMaxSmallFileBytes);
    else
    {
        // A named pipe or a device in the file's place is no settings file either, but nothing of
        // the musician's is in it to keep: it is left alone, as a file that cannot be opened is.
        if (juce::String unread; RegularFileReader::open (file, unread) == nullptr)
            return;

        // A read that fails once the file opened (replaced or cut meanwhile, a read error) says
        // nothing against what the file holds: only content that does not parse is damage.
        juce::String text, unread;
        if (! BoundedDocuments::readTextFile (file, text, BoundedDocuments::kMaxSmallFileBytes, unread))
            return;
        // An empty file (a save cut short before its first byte) holds nothing to keep.
        if (text.trim().isEmpty())
            return;

        if (const auto parsed = BoundedDocuments::parseJson (text, root); parsed.failed())
            damage = describeUnparsedSettings (parsed.getErrorMessage());
        // The framework counts an array as an object; only a JSON object holds settings.
        else if (root.getDynamicObject() == nullptr)
            damage = "It holds no settings object";
    }

    // Both kinds of damage, too large and unparsable, end here. Returning keeps the defaults in
    // memory, and a later save() can then write a new file without overwriting the old contents.
    if (damage.isNotEmpty())
    {
        DamagedSettingsNotice::setAside (file, damage);
        return;
    }

    // A missing key reads as the built-in default, except where noted.
    const UserSettings defaults;

    // Only folders that exist at this moment are taken. One that is absent while loading is left
    // out of the list, and the next save() writes the list without it.
    customScanPaths.clear();
    if (auto* paths = root.getProperty ("customScanPaths", {}).getArray())
        for (const auto& element : *paths)
            if (const auto folder = fileFromText (element.toString()); folder.isDirectory())
                customScanPaths.add (folder);

    // Unlike the scan folders, this one need not exist: any absolute path is kept. A missing or
    // relative path leaves the member as it was.
    if (const auto folder = fileFromText (root.getProperty ("defaultMidiDirectory", {}).toString()); folder != juce::File())
        defaultMidiDirectory = folder;

    showQuickStartOnOpen = readBool (root, "showQuickStartOnOpen", defaults.showQuickStartOnOpen);
    rightClickMode = readInt (root, "rightClickMode", defaults.rightClickMode);
    // Read first, limit afterwards: 250 in the file becomes 200, 50 becomes 100, and a missing key
    // gives the default.
    uiScale = juce::jlimit (kUiScaleMinPercent, kUiScaleMaxPercent, readInt (root, "uiScale", defaults.uiScale));
    // A negative value means that plugin instances have no scale of their own and follow uiScale.
    // It must not be limited, since -1 would turn into 100 and cut that link.
    uiScalePlugin = readInt (root, "uiScalePlugin", defaults.uiScalePlugin);
    if (uiScalePlugin >= 0)
        uiScalePlugin = juce::jlimit (kUiScaleMinPercent, kUiScaleMaxPercent, uiScalePlugin);
    showSynthQuickStart = readBool (root, "showSynthQuickStart", defaults.showSynthQuickStart);
    showModeOnboarding = readBool (root, "showModeOnboarding", defaults.showModeOnboarding);
    realisticPianoKeys = readBool (root, "realisticPianoKeys", defaults.realisticPianoKeys);
    pointTimeRail = readBool (root, "pointTimeRail", defaults.pointTimeRail);
    scanOverlayOnTop = readBool (root, "scanOverlayOnTop", defaults.scanOverlayOnTop);
    scanPanelSections = readInt (root, "scanPanelSections", defaults.scanPanelSections);
    jiRootSource = readInt (root, "jiRootSource", defaults.jiRootSource);
    viewBeforeBarOne = readBool (root, "viewBeforeBarOne", defaults.viewBeforeBarOne);
    pitchBendRange = juce::jlimit (kPitchBendRangeMin, kPitchBendRangeMax, readInt (root, "pitchBendRange", defaults.pitchBendRange));
    recordOffsetMs = juce::jlimit (-kRecordOffsetLimitMs, kRecordOffsetLimitMs, readInt (root, "recordOffsetMs", defaults.recordOffsetMs));
    followOffset = juce::jlimit (0.0, kFollowOffsetMax, readDouble (root, "followOffset", defaults.followOffset));
    // The fallback is the older speed of 3.0, not the record's default, so a fresh install and a
    // file without this key can end up with different speeds.
    trackpadScrollSpeed = juce::jlimit (kTrackpadScrollSpeedMin, kTrackpadScrollSpeedMax,
                                        readFloat (root, "trackpadScrollSpeed", kTrackpadScrollSpeedWhenMissing));
    autoExpandTimeline = readBool (root, "autoExpandTimeline", defaults.autoExpandTimeline);
    hideGhostsDuringPlayback = readBool (root, "hideGhostsDuringPlayback", defaults.hideGhostsDuringPlayback);
    mpeHighSampleRecording = readBool (root, "mpeHighSampleRecording", defaults.mpeHighSampleRecording);
    recordSimplifyMode = juce::jlimit (0, kRecordSimplifyModeMax, readInt (root, "recordSimplifyMode", defaults.recordSimplifyMode));
    recordSimplifyStrength = juce::jlimit (0.0f, 1.0f, readFloat (root, "recordSimplifyStrength", defaults.recordSimplifyStrength));
    recordSimplifyStrengthExpr = juce::jlimit (0.0f, 1.0f, readFloat (root, "recordSimplifyStrengthExpr", defaults.recordSimplifyStrengthExpr));

    // Files without the "recordDefaultsV2" marker take today's take-simplification defaults once;
    // every save writes the marker, so the reset never repeats.
    if (! readBool (root, "recordDefaultsV2", false))
    {
        // Must stay below the three reads it overrides; placed above them, the old values from the
        // file would win again.
        recordSimplifyMode = defaults.recordSimplifyMode;
        recordSimplifyStrength = defaults.recordSimplifyStrength;
        recordSimplifyStrengthExpr = defaults.recordSimplifyStrengthExpr;
    }

    recordCaptureLFOs = readBool (root, "recordCaptureLFOs", defaults.recordCaptureLFOs);
    midiInputsChosen = readBool (root, "midiInputsChosen", defaults.midiInputsChosen);
    preserveFineTuning = readBool (root, "preserveFineTuning", defaults.preserveFineTuning);
    voicePolishPass = readBool (root, "voicePolishPass", defaults.voicePolishPass);
    mixerPanelOpen = readBool (root, "mixerPanelOpen", defaults.mixerPanelOpen);
    synthOpensDetached = readBool (root, "synthOpensDetached", defaults.synthOpensDetached);
    mixerPanelX = readInt (root, "mixerPanelX", defaults.mixerPanelX);
    mixerPanelY = readInt (root, "mixerPanelY", defaults.mixerPanelY);
    // Not a stored setting: toJson() writes no key for it, so a load always starts with it off.
    recordRawAndSimplified = false;

    keyAnalysisBars = readInt (root, "keyAnalysisBars", defaults.keyAnalysisBars);
    // For example 8 is kept, while 5 is not in the list and becomes the default.
    if (std::find (std::begin (kKeyAnalysisBarChoices), std::end (kKeyAnalysisBarChoices), keyAnalysisBars)
        == std::end (kKeyAnalysisBarChoices))
        keyAnalysisBars = defaults.keyAnalysisBars;

    cameraFollowSmoothing = juce::jlimit (0.0f, 1.0f, readFloat (root, "cameraFollowSmoothing", defaults.cameraFollowSmoothing));
    cameraRightClickFollow = readBool (root, "cameraRightClickFollow", defaults.cameraRightClickFollow);
    cameraShakeAmount = juce::jlimit (0.0f, 1.0f, readFloat (root, "cameraShakeAmount", defaults.cameraShakeAmount));
    recordCountIn = readBool (root, "recordCountIn", defaults.recordCountIn);
    brushSimplify = juce::jlimit (kBrushSimplifyMin, 1.0f, readFloat (root, "brushSimplify", defaults.brushSimplify));
    brushSnapStart = readBool (root, "brushSnapStart", defaults.brushSnapStart);
    gridOpacity = juce::jlimit (0.0f, 1.0f, readFloat (root, "gridOpacity", defaults.gridOpacity));
    pianoKeyUserWidth = readInt (root, "pianoKeyUserWidth", defaults.pianoKeyUserWidth);
    synthSpaceLock = readBool (root, "synthSpaceLock", defaults.synthSpaceLock);
    // Both maps are keyed by theme name but differ in range: opacity runs from 0 to 1, while tone
    // is signed and runs from -1 to 1.
    readThemeMap (root, "themeGridOpacity", themeGridOpacity, 0.0f, 1.0f);
    readThemeMap (root, "themeGridTone", themeGridTone, -1.0f, 1.0f);
    pluginHostingMode = juce::jlimit (0, kPluginHostingModeMax, readInt (root, "pluginHostingMode", defaults.pluginHostingMode));
    quickBarCollapsed = readBool (root, "quickBarCollapsed", defaults.quickBarCollapsed);
    // Also not stored in the file: the choice made through setAssignWidthSource() lasts until the
    // next load.
    assignWidthSource = 0;
    keyboardLayout = juce::jlimit (0, kKeyboardLayoutMax, readInt (root, "keyboardLayout", defaults.keyboardLayout));
    useSoftwareRenderer = readBool (root, "useSoftwareRenderer", defaults.useSoftwareRenderer);

    // Has to follow the read of useSoftwareRenderer, which the step below may reset. A file
    // without this key counts as schema 0 and is therefore treated as old.
    settingsSchemaVersion = readInt (root, "settingsSchemaVersion", defaults.settingsSchemaVersion);
    if (settingsSchemaVersion < kSettingsSchemaVersion)
    {
        useSoftwareRenderer = false;
        // Changes the record only. The file keeps its old schema number until something calls
        // save(), and until then the renderer choice is dropped again at each start.
        settingsSchemaVersion = kSettingsSchemaVersion;
    }

    detachedSynthOnTop = readBool (root, "detachedSynthOnTop", defaults.detachedSynthOnTop);
    usageTelemetryEnabled = readBool (root, "usageTelemetryEnabled", defaults.usageTelemetryEnabled);

    if (const auto folder = fileFromText (root.getProperty ("lastBrowseDirectory", {}).toString()); folder != juce::File())
        lastBrowseDirectory = folder;

    seenNewsIds.clear();
    // Repeated ids are folded into one, so the list keeps the first position of each.
    if (auto* ids = root.getProperty ("seenNewsIds", {}).getArray())
        for (const auto& element : *ids)
            seenNewsIds.addIfNotAlreadyThere (element.toString());

    lastSeenWhatsNewVersion = root.getProperty ("lastSeenWhatsNewVersion", {}).toString();
    showWhatsNewOnStartup = readBool (root, "showWhatsNewOnStartup", defaults.showWhatsNewOnStartup);

    // The registry holds the live keys; the file only stores how they differ from the defaults.
    if (const auto shortcuts = root.getProperty ("shortcuts", {}); shortcuts.isObject())
        ShortcutRegistry::instance().loadBindingsFromJson (shortcuts);
    // Applied on top of whatever the registry holds. load() does not reset the registry first, so
    // a file without this property leaves the modifiers untouched.
    if (const auto modifiers = root.getProperty ("modifiers", {}); modifiers.isObject())
        ShortcutRegistry::instance().loadModifiersFromJson (modifiers);
}

// Builds the complete file contents from the record and the registry. Keys that load() does not
// know are not carried over, so they disappear from the file with the next save.
juce::var UserSettings::toJson() const
{
    auto object = new juce::DynamicObject();
    // Takes ownership of the object straight away; the raw pointer is kept only for filling it in
    // and stays valid as long as this var does.
    const juce::var json (object);

    juce::Array<juce::var> scanPaths;
    for (const auto& folder : customScanPaths)
        scanPaths.add (folder.getFullPathName());

    juce::Array<juce::var> newsIds;
    for (const auto& id : seenNewsIds)
        newsIds.add (id);

    // Widens explicitly to double, the type in which the framework's var holds fractional numbers.
    const auto setFloat = [object] (const char* key, float value) { object->setProperty (key, static_cast<double> (value)); };

    object->setProperty ("customScanPaths", scanPaths);
    object->setProperty ("seenNewsIds", newsIds);
    object->setProperty ("lastSeenWhatsNewVersion", lastSeenWhatsNewVersion);
    object->setProperty ("showWhatsNewOnStartup", showWhatsNewOnStartup);
    // An unset folder is left out instead of being written as empty text; load() treats the
    // missing key as no choice.
    if (defaultMidiDirectory != juce::File())
        object->setProperty ("defaultMidiDirectory", defaultMidiDirectory.getFullPathName());
    object->setProperty ("showQuickStartOnOpen", showQuickStartOnOpen);
    object->setProperty ("rightClickMode", rightClickMode);
    object->setProperty ("uiScale", uiScale);
    object->setProperty ("uiScalePlugin", uiScalePlugin);
    object->setProperty ("showSynthQuickStart", showSynthQuickStart);
    object->setProperty ("showModeOnboarding", showModeOnboarding);
    object->setProperty ("realisticPianoKeys", realisticPianoKeys);
    object->setProperty ("pointTimeRail", pointTimeRail);
    object->setProperty ("scanOverlayOnTop", scanOverlayOnTop);
    object->setProperty ("scanPanelSections", scanPanelSections);
    object->setProperty ("jiRootSource", jiRootSource);
    object->setProperty ("viewBeforeBarOne", viewBeforeBarOne);
    object->setProperty ("pitchBendRange", pitchBendRange);
    object->setProperty ("recordOffsetMs", recordOffsetMs);
    object->setProperty ("followOffset", followOffset);
    setFloat ("trackpadScrollSpeed", trackpadScrollSpeed);
    object->setProperty ("autoExpandTimeline", autoExpandTimeline);
    object->setProperty ("hideGhostsDuringPlayback", hideGhostsDuringPlayback);
    object->setProperty ("mpeHighSampleRecording", mpeHighSampleRecording);
    object->setProperty ("recordSimplifyMode", recordSimplifyMode);
    setFloat ("recordSimplifyStrength", recordSimplifyStrength);
    setFloat ("recordSimplifyStrengthExpr", recordSimplifyStrengthExpr);
    object->setProperty ("recordCaptureLFOs", recordCaptureLFOs);
    object->setProperty ("midiInputsChosen", midiInputsChosen);
    object->setProperty ("preserveFineTuning", preserveFineTuning);
    object->setProperty ("voicePolishPass", voicePolishPass);
    // Always true, whatever was loaded: it tells load() that the three take-simplification values
    // in this file are to be trusted as the musician's own.
    object->setProperty ("recordDefaultsV2", true);
    object->setProperty ("mixerPanelOpen", mixerPanelOpen);
    object->setProperty ("synthOpensDetached", synthOpensDetached);
    object->setProperty ("mixerPanelX", mixerPanelX);
    object->setProperty ("mixerPanelY", mixerPanelY);
    object->setProperty ("keyAnalysisBars", keyAnalysisBars);
    setFloat ("cameraFollowSmoothing", cameraFollowSmoothing);
    object->setProperty ("cameraRightClickFollow", cameraRightClickFollow);
    setFloat ("cameraShakeAmount", cameraShakeAmount);
    setFloat ("brushSimplify", brushSimplify);
    object->setProperty ("recordCountIn", recordCountIn);
    object->setProperty ("brushSnapStart", brushSnapStart);
    object->setProperty ("pianoKeyUserWidth", pianoKeyUserWidth);
    object->setProperty ("synthSpaceLock", synthSpaceLock);
    setFloat ("gridOpacity", gridOpacity);
    object->setProperty ("themeGridOpacity", themeMapToJson (themeGridOpacity));
    object->setProperty ("themeGridTone", themeMapToJson (themeGridTone));
    object->setProperty ("pluginHostingMode", pluginHostingMode);
    object->setProperty ("quickBarCollapsed", quickBarCollapsed);
    object->setProperty ("keyboardLayout", keyboardLayout);
    object->setProperty ("useSoftwareRenderer", useSoftwareRenderer);
    // A record that never read a file still holds schema 0; writing that would make the next
    // start treat the renderer choice just saved as an old file's and drop it.
    object->setProperty ("settingsSchemaVersion", juce::jmax (settingsSchemaVersion, kSettingsSchemaVersion));
    object->setProperty ("detachedSynthOnTop", detachedSynthOnTop);
    object->setProperty ("usageTelemetryEnabled", usageTelemetryEnabled);
    if (lastBrowseDirectory != juce::File())
        object->setProperty ("lastBrowseDirectory", lastBrowseDirectory.getFullPathName());
    // The registry returns void when nothing differs from its defaults. Leaving the property out
    // then means that a default key changed later also reaches musicians who never rebound it.
    const auto& shortcutRegistry = ShortcutRegistry::instance();
    if (const auto shortcuts = shortcutRegistry.createShortcutsJson(); ! shortcuts.isVoid())
        object->setProperty ("shortcuts", shortcuts);
    if (const auto modifiers = shortcutRegistry.createModifiersJson(); ! modifiers.isVoid())
        object->setProperty ("modifiers", modifiers);

    return json;
}

// Rewrites the whole file, not just the setting that changed, so values stored earlier by setters
// that do not save are written along with it.
void UserSettings::save()
{
    const auto text = juce::JSON::toString (toJson(), true, kJsonDecimalPlaces);

    const auto target = userSettingsFile();
    // Without a folder the save is skipped silently; the changed values still hold in memory for
    // this session.
    if (target == juce::File())
        return;

    writeWholeTextFile (target, text);
}

//==================================================================================================
int UserSettings::getUiScalePercent() const
{
    // A plugin instance uses its own scale once it has one. With uiScalePlugin at -1 and uiScale
    // at 150 it gets 150; with uiScalePlugin at 125 it gets 125. Outside a plugin, uiScalePlugin
    // is ignored.
    const auto percent = (isPluginInstance && uiScalePlugin >= 0) ? uiScalePlugin : uiScale;
    return juce::jlimit (kUiScaleMinPercent, kUiScaleMaxPercent, percent);
}

float UserSettings::getUiScaleFactor (const UserSettings& settings)
{
    // Dividing by a float keeps the fraction: 150 gives 1.5, where integer division would give 1.
    return static_cast<float> (settings.getUiScalePercent()) / 100.0f;
}

juce::File UserSettings::getMidiDirectory() const
{
    // Checked at each call because the folder may have been deleted or its drive removed since it
    // was stored. The stored path is kept, so it is used again once the folder is back.
    if (lastBrowseDirectory.isDirectory())
        return lastBrowseDirectory;
    return PlatformFolders::get (PlatformFolders::Kind::documents);
}

void UserSettings::setMidiDirectory (const juce::File& chosen)
{
    // Accepts a folder or a file: choosing /music/song.mid stores /music. A path that is not an
    // existing folder is treated like a file, so its parent is stored.
    lastBrowseDirectory = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
    save();
}

void UserSettings::markMidiInputsChosen()
{
    midiInputsChosen = true;
    save();
}

//==================================================================================================
void UserSettings::setShowQuickStartOnOpen (bool show)      { showQuickStartOnOpen = show; save(); }
// The one-line setters store the value and then write the whole file at once, even when the value
// has not changed. They suit single choices such as a menu click, not a stream of values.
void UserSettings::setPointTimeRail (bool on)               { pointTimeRail = on; save(); }
void UserSettings::setRealisticPianoKeys (bool on)          { realisticPianoKeys = on; save(); }
void UserSettings::setViewBeforeBarOne (bool on)            { viewBeforeBarOne = on; save(); }
void UserSettings::setJiRootSource (int source)             { jiRootSource = source; save(); }
void UserSettings::setScanPanelSections (int sections)      { scanPanelSections = sections; save(); }
void UserSettings::setScanOverlayOnTop (bool onTop)         { scanOverlayOnTop = onTop; save(); }
void UserSettings::setSynthSpaceLock (bool on)              { synthSpaceLock = on; save(); }
// The only setter in this group that limits its argument; the other integer ones store what they
// are given.
void UserSettings::setRightClickMode (int mode)             { rightClickMode = juce::jlimit (0, kRightClickModeMax, mode); save(); }
void UserSettings::setAutoExpandTimeline (bool on)          { autoExpandTimeline = on; save(); }
void UserSettings::setCameraRightClickFollow (bool on)      { cameraRightClickFollow = on; save(); }
void UserSettings::setRecordCountIn (bool on)               { recordCountIn = on; save(); }
void UserSettings::setBrushSnapStart (bool on)              { brushSnapStart = on; save(); }
void UserSettings::setHideGhostsDuringPlayback (bool hide)  { hideGhostsDuringPlayback = hide; save(); }
void UserSettings::setRecordRawAndSimplified (bool on)      { recordRawAndSimplified = on; save(); }
void UserSettings::setPreserveFineTuning (bool on)          { preserveFineTuning = on; save(); }
void UserSettings::setRecordCaptureLfos (bool on)           { recordCaptureLFOs = on; save(); }
void UserSettings::setMpeHighSampleRecording (bool on)      { mpeHighSampleRecording = on; save(); }
void UserSettings::setQuickBarCollapsed (bool collapsed)    { quickBarCollapsed = collapsed; save(); }
void UserSettings::setUseSoftwareRenderer (bool on)         { useSoftwareRenderer = on; save(); }
void UserSettings::setUsageTelemetryEnabled (bool on)       { usageTelemetryEnabled = on; save(); }

void UserSettings::setRecordSimplifyMode (int mode)
{
    recordSimplifyMode = juce::jlimit (0, kRecordSimplifyModeMax, mode);
    save();
}

// Limits the source to 0 to 3.
void UserSettings::setAssignWidthSource (int source)
{
    assignWidthSource = juce::jlimit (0, kAssignWidthSourceMax, source);
    save();
}

// Sets the scale of the kind of instance that is running and leaves the other alone. After the
// first call in a plugin, uiScalePlugin is at least 100, so the plugin no longer follows uiScale.
void UserSettings::setUiScale (int percent)
{
    const auto clamped = juce::jlimit (kUiScaleMinPercent, kUiScaleMaxPercent, percent);
    (isPluginInstance ? uiScalePlugin : uiScale) = clamped;
    save();
}

void UserSettings::setRecordOffsetMs (int ms)
{
    // Limited the same way as in load(), so a value set here reads back unchanged.
    recordOffsetMs = juce::jlimit (-kRecordOffsetLimitMs, kRecordOffsetLimitMs, ms);
    save();
}

void UserSettings::setTrackpadScrollSpeed (float speed)
{
    // Does not save, and neither do the camera smoothing, camera shake and brush simplify setters
    // below. The value takes effect in memory at once but reaches the file only with a later
    // save(), which the caller has to see to.
    trackpadScrollSpeed = juce::jlimit (kTrackpadScrollSpeedMin, kTrackpadScrollSpeedMax, speed);
}

void UserSettings::setCameraFollowSmoothing (float smoothing)
{
    cameraFollowSmoothing = juce::jlimit (0.0f, 1.0f, smoothing);
}

void UserSettings::setCameraShakeAmount (float amount)
{
    cameraShakeAmount = juce::jlimit (0.0f, 1.0f, amount);
}

void UserSettings::setBrushSimplify (float amount)
{
    // An amount of 0 is stored as 0.05, the same lower limit that load() applies.
    brushSimplify = juce::jlimit (kBrushSimplifyMin, 1.0f, amount);
}

void UserSettings::setPianoKeyUserWidth (int pixels)
{
    // Zero is kept apart as a value of its own, outside the limits: -5 and 0 both store 0, while
    // 10 becomes 28 and 300 becomes 240.
    if (pixels <= 0)
        pianoKeyUserWidth = 0;
    else
        pianoKeyUserWidth = juce::jlimit (kPianoKeyMinUserWidth, kPianoKeyMaxUserWidth, pixels);
    save();
}

void UserSettings::setThemeGridOpacity (const juce::String& themeName, float opacity)
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, opacity);
    // Adds the theme's entry if it has none yet. The general gridOpacity takes the same value, so
    // it always follows the theme changed last through this setter.
    themeGridOpacity[themeName] = clamped;
    gridOpacity = clamped;
    save();
}

// With saveNow false the new strength is held in memory only, which lets a caller pass many values
// in a row and write the file once, with the last one.
void UserSettings::setRecordSimplifyStrength (float strength, bool saveNow)
{
    recordSimplifyStrength = juce::jlimit (0.0f, 1.0f, strength);
    if (saveNow)
        save();
}

// The expression counterpart of the setter above: it has its own stored value but the same 0 to 1
// range and the same meaning of saveNow.
void UserSettings::setRecordSimplifyStrengthExpr (float strength, bool saveNow)
{
    recordSimplifyStrengthExpr = juce::jlimit (0.0f, 1.0f, strength);
    if (saveNow)
        save();
}
