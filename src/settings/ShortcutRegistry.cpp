/*
 * Maps typed characters to actions and held modifier keys to gestures, and turns the user's
 * changes into JSON and back. The constructor registers the built-in bindings and snapshots them;
 * later edits touch only the live map, and comparing it with the snapshot tells what is default
 * and what must be saved. Characters are folded to lower case on the way in, so matching is a
 * plain comparison. Assigning a key takes it from other actions, whereas modifier clashes are only
 * reported. Nothing here locks, so callers must keep access to one thread at a time.
 */
#include "settings/ShortcutRegistry.h"

namespace
{
const char* const kUnknownIdString = "unknown";
const char* const kKeyProperty = "key";
const char* const kAltProperty = "alt";
const char* const kLabelSeparator = "/";

const char* const kSectionTools = "Tools";
const char* const kSectionEditing = "Editing";
const char* const kSectionView = "View";

// Zero doubles as the character of a key press that produces no text, so each match must test for
// it first.
constexpr std::int32_t kNoKey = 0;

struct ModifierWord
{
    ModifierChoice choice;
    const char* word;
};

// Read with an exact, case-sensitive comparison; ctrl is also what any unknown word means.
constexpr ModifierWord kModifierWords[] {
    { ModifierChoice::ctrl, "ctrl" },
    { ModifierChoice::alt, "alt" },
    { ModifierChoice::shift, "shift" },
    { ModifierChoice::rawctrl, "rawctrl" },
};

// Folds ASCII letters only: 'P' becomes 'p', while digits, signs and accented letters pass
// unchanged. Stored keys must have gone through this, or been written in lower case, to match at
// all.
std::int32_t foldKey (juce::juce_wchar c) noexcept
{
    return (std::int32_t) ((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
}

// Undoes the folding for display, so a stored 'p' is shown as "P"; no key gives an empty label.
juce::String keyLabel (std::int32_t key)
{
    if (key == kNoKey)
        return {};
    const auto c = (juce::juce_wchar) key;
    return juce::String::charToString ((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
}

// The form written to JSON: unlike keyLabel() it keeps the stored lower case, and no key becomes
// "", which keyFromText() reads back as no key.
juce::String keyText (std::int32_t key)
{
    return key == kNoKey ? juce::String() : juce::String::charToString ((juce::juce_wchar) key);
}

// Only the first character counts, so "Pencil" would load as 'p'. The test for empty text is what
// lets a saved "" clear a key.
std::int32_t keyFromText (const juce::String& text)
{
    return text.isEmpty() ? kNoKey : foldKey (text[0]);
}

const char* modifierWord (ModifierChoice choice)
{
    for (const auto& entry : kModifierWords)
        if (entry.choice == choice)
            return entry.word;
    return kModifierWords[0].word;
}

// A value that is not a string, such as a number, also yields ctrl, even for a gesture whose
// default is another modifier.
ModifierChoice modifierFromVar (const juce::var& value)
{
    if (value.isString())
        for (const auto& entry : kModifierWords)
            if (value.toString() == entry.word)
                return entry.choice;
    return ModifierChoice::ctrl;
}
} // namespace

//==================================================================================================
juce::String shortcutActionIdString (ShortcutAction action)
{
    // These strings are the property names in the saved shortcuts. Renaming one makes a binding
    // saved under the old name get skipped on loading, so the action silently keeps its default.
    switch (action)
    {
        case ShortcutAction::toolPencil:         return "toolPencil";
        case ShortcutAction::toolPoint:          return "toolPoint";
        case ShortcutAction::toolPerform:        return "toolPerform";
        case ShortcutAction::toolSelect:         return "toolSelect";
        case ShortcutAction::toolCut:            return "toolCut";
        case ShortcutAction::toolBrush:          return "toolBrush";
        case ShortcutAction::toolStamp:          return "toolStamp";
        case ShortcutAction::quickJoin:          return "quickJoin";
        case ShortcutAction::quickLFO:           return "quickLFO";
        case ShortcutAction::quickRamp:          return "quickRamp";
        case ShortcutAction::strum:              return "strum";
        case ShortcutAction::chop:               return "chop";
        case ShortcutAction::unison:             return "unison";
        case ShortcutAction::tune:               return "tune";
        case ShortcutAction::zoomToFit:          return "zoomToFit";
        case ShortcutAction::cycleFollow:        return "cycleFollow";
        case ShortcutAction::toggleOscilloscope: return "toggleOscilloscope";
        case ShortcutAction::toggleReveal:       return "toggleReveal";
        case ShortcutAction::toggleHelp:         return "toggleHelp";
        case ShortcutAction::openLFODialog:      return "openLFODialog";
    }
    return kUnknownIdString;
}

juce::String modifierIdString (std::int32_t modifierId)
{
    // Modifier ids are plain integers, so a default case is needed. A new id must get its own
    // string here: ids sharing "unknown" would overwrite each other in the JSON.
    switch (modifierId)
    {
        case ModifierBinding::kHighlightSelect: return "highlightSelect";
        case ModifierBinding::kAddPitchPoints:  return "addPitchPoints";
        default:                                return kUnknownIdString;
    }
}

juce::String modifierChoiceLabel (const ModifierBinding& binding)
{
    // ctrl and rawctrl share a label, in step with isModifierHeld(), which tests both the same
    // way.
    switch (binding.choice)
    {
        case ModifierChoice::ctrl:
        case ModifierChoice::rawctrl: return "Ctrl";
        case ModifierChoice::alt:     return "Alt";
        case ModifierChoice::shift:   return "Shift";
    }
    return "?";
}

//==================================================================================================
ShortcutRegistry& ShortcutRegistry::instance()
{
    static ShortcutRegistry registry;
    return registry;
}

// Only key bindings need a snapshot, because each modifier entry carries its own defaultChoice.
ShortcutRegistry::ShortcutRegistry()
{
    registerDefaultBindings();
    registerDefaultModifiers();
    // Taken before anything (the settings file included) can change a binding, so it always holds
    // the built-in defaults.
    defaultBindings = bindings;
}

void ShortcutRegistry::addDefaultBinding (ShortcutAction action, std::int32_t key, std::int32_t altKey, bool ignoreWithCtrl,
                                          const juce::String& displayName, const juce::String& section)
{
    // Replaces any entry the action already has. The keys are stored without folding, so letters
    // must be passed in lower case.
    bindings[action] = KeyBinding { action, key, altKey, ignoreWithCtrl, displayName, section };
}

void ShortcutRegistry::registerDefaultBindings()
{
    using A = ShortcutAction;
    // The flag after the two keys is ignoreWithCtrl. Where it is false, a press with Ctrl held
    // still matches if its text character is the key.
    addDefaultBinding (A::toolPencil,         'v', 'm',   false, "Pencil",       kSectionTools);
    addDefaultBinding (A::toolPoint,          'p', kNoKey, true,  "Point",        kSectionTools);
    // Registered without a key so that the action has an entry: setKey() can then give it one, and
    // until that happens no press matches it.
    addDefaultBinding (A::toolPerform,        kNoKey, kNoKey, true, "Perform",    kSectionTools);
    addDefaultBinding (A::toolSelect,         'e', 'h',   false, "Select",       kSectionTools);
    // With the flag true, Ctrl+C does not select the Cut tool.
    addDefaultBinding (A::toolCut,            'c', kNoKey, true,  "Cut",          kSectionTools);
    addDefaultBinding (A::toolBrush,          'b', kNoKey, false, "Brush",        kSectionTools);
    addDefaultBinding (A::toolStamp,          's', kNoKey, true,  "Stamp",        kSectionTools);
    addDefaultBinding (A::quickJoin,          'j', kNoKey, true,  "Join",         kSectionEditing);
    addDefaultBinding (A::quickLFO,           'l', kNoKey, true,  "LFO",          kSectionEditing);
    addDefaultBinding (A::quickRamp,          'r', kNoKey, true,  "Quick Ramp",   kSectionEditing);
    addDefaultBinding (A::strum,              'g', kNoKey, true,  "Strum",        kSectionEditing);
    addDefaultBinding (A::chop,               'k', kNoKey, true,  "Chop",         kSectionEditing);
    addDefaultBinding (A::unison,             'u', kNoKey, true,  "Unison",       kSectionEditing);
    addDefaultBinding (A::tune,               't', kNoKey, true,  "Tune",         kSectionEditing);
    addDefaultBinding (A::zoomToFit,          'z', kNoKey, true,  "Zoom to Fit",  kSectionView);
    addDefaultBinding (A::cycleFollow,        'f', kNoKey, false, "Cycle Follow", kSectionView);
    addDefaultBinding (A::toggleOscilloscope, 'o', kNoKey, true,  "Visualizer",   kSectionView);
    addDefaultBinding (A::toggleReveal,       'w', kNoKey, true,  "Reveal Mode",  kSectionView);
    // Matching goes by the typed character, so on layouts where "?" is Shift+"/" both signs are
    // listed to make the key work with or without Shift.
    addDefaultBinding (A::toggleHelp,         '/', '?',   false, "Help",         kSectionView);
}

void ShortcutRegistry::registerDefaultModifiers()
{
    // Assigning over the entries, rather than inserting, is what lets resetToDefaults() call this
    // without clearing the map. The two defaults differ, so a new registry has no modifier
    // conflict.
    modifiers[ModifierBinding::kHighlightSelect] = ModifierBinding { ModifierBinding::kHighlightSelect,
                                                                     ModifierChoice::ctrl, ModifierChoice::ctrl,
                                                                     "Highlight Select", "Click+drag to box-select notes" };
    modifiers[ModifierBinding::kAddPitchPoints] = ModifierBinding { ModifierBinding::kAddPitchPoints,
                                                                    ModifierChoice::alt, ModifierChoice::alt,
                                                                    "Add Pitch Points", "Click on note to place pitch point" };
}

//==================================================================================================
const KeyBinding& ShortcutRegistry::getBinding (ShortcutAction action) const
{
    // An action without an entry gets this shared empty binding, which is static so that the
    // returned reference stays valid. References to real entries die when resetToDefaults() clears
    // the map; copy whatever must outlast that.
    static const KeyBinding empty;
    const auto found = bindings.find (action);
    return found != bindings.end() ? found->second : empty;
}

juce::String ShortcutRegistry::getActionDisplayName (ShortcutAction action) const
{
    return getBinding (action).displayName;
}

bool ShortcutRegistry::hasKey (ShortcutAction action) const
{
    // The count test makes an unregistered action answer false whatever a default-built KeyBinding
    // holds as its key.
    return bindings.count (action) > 0 && getBinding (action).key != kNoKey;
}

bool ShortcutRegistry::hasAltKey (ShortcutAction action) const
{
    return bindings.count (action) > 0 && getBinding (action).altKey != kNoKey;
}

juce::String ShortcutRegistry::getKeyLabel (ShortcutAction action) const
{
    return keyLabel (getBinding (action).key);
}

juce::String ShortcutRegistry::getAltKeyLabel (ShortcutAction action) const
{
    return keyLabel (getBinding (action).altKey);
}

juce::String ShortcutRegistry::getKeyLabelWithAlt (ShortcutAction action) const
{
    // Pencil, with 'v' and 'm', reads "V/M"; without an alternative key the label is the primary
    // one alone.
    if (! hasAltKey (action))
        return getKeyLabel (action);

    // A slash key is its own separator: Help's "/" and "?" read "/?", not "//?".
    const auto primary = getKeyLabel (action);
    const auto alternative = getAltKeyLabel (action);
    const auto separator = (primary == kLabelSeparator || alternative == kLabelSeparator) ? "" : kLabelSeparator;
    return primary + separator + alternative;
}

bool ShortcutRegistry::isDefaultBinding (ShortcutAction action) const
{
    const auto live = bindings.find (action);
    const auto original = defaultBindings.find (action);
    // An action missing from either map has nothing to differ from, so it reports default.
    if (live == bindings.end() || original == defaultBindings.end())
        return true;
    return live->second.key == original->second.key && live->second.altKey == original->second.altKey;
}

void ShortcutRegistry::clearBinding (ShortcutAction action)
{
    const auto found = bindings.find (action);
    if (found == bindings.end())
        return;
    // The entry itself stays, keeping its name, section and Ctrl flag, so that setKey() can still
    // find it. For an action with default keys this counts as a change and is saved.
    found->second.key = kNoKey;
    found->second.altKey = kNoKey;
}

bool ShortcutRegistry::matchesKeyPress (ShortcutAction action, const juce::KeyPress& keyPress) const
{
    if (! enabled)
        return false;

    const auto found = bindings.find (action);
    if (found == bindings.end())
        return false;

    const auto& binding = found->second;
    // Lets a press with Ctrl held fall through, so the caller can offer it to other commands using
    // the same letter.
    if (binding.ignoreWithCtrl && keyPress.getModifiers().isCtrlDown())
        return false;

    const auto typed = foldKey (keyPress.getTextCharacter());
    // Without the kNoKey tests, a press with no text character would fold to 0 and match every
    // action whose key was cleared.
    return (binding.key != kNoKey && typed == binding.key)
        || (binding.altKey != kNoKey && typed == binding.altKey);
}

ShortcutRegistry::KeyConflictResult ShortcutRegistry::checkKeyConflict (ShortcutAction action, juce::juce_wchar character) const
{
    KeyConflictResult result;
    const auto key = foldKey (character);
    // These characters are refused outright: allowed is left as KeyConflictResult sets it up, and
    // no conflict is searched for.
    if (key == 0 || key == '\t' || key == '\n' || key == ' ')
        return result;

    // A conflict does not withdraw the permission. The result lets the caller name the action that
    // would lose the key, and nothing changes until setKey() or setAltKey() is called.
    result.allowed = true;
    for (const auto& [otherAction, binding] : bindings)
    {
        // The action's own keys are skipped, so typing its present key again is no conflict.
        if (otherAction == action)
            continue;
        if (binding.key == key || binding.altKey == key)
        {
            result.conflict = true;
            result.conflictingActionId = (std::int32_t) otherAction;
            result.conflictingDisplayName = binding.displayName;
            break;
        }
    }
    return result;
}

void ShortcutRegistry::setKey (ShortcutAction action, juce::juce_wchar character)
{
    const auto found = bindings.find (action);
    if (found == bindings.end())
        return;

    // Does not repeat the refusals of checkKeyConflict(), so callers ask that first. A character
    // of 0 simply clears the primary key.
    const auto key = foldKey (character);
    // The key is taken from every other action, in either position, so one press cannot match two
    // of them. Giving 'H' to Cut folds it to 'h' and clears Select's alternative, while Select
    // keeps 'e'.
    for (auto& [otherAction, binding] : bindings)
    {
        if (otherAction == action)
            continue;
        if (binding.key == key)
            binding.key = kNoKey;
        if (binding.altKey == key)
            binding.altKey = kNoKey;
    }
    found->second.key = key;
}

void ShortcutRegistry::setAltKey (ShortcutAction action, juce::juce_wchar character)
{
    const auto found = bindings.find (action);
    if (found == bindings.end())
        return;

    const auto key = foldKey (character);
    // Takes the key from others just as setKey() does. The action's own primary key is not
    // compared, so both positions may end up holding the same character.
    for (auto& [otherAction, binding] : bindings)
    {
        if (otherAction == action)
            continue;
        if (binding.key == key)
            binding.key = kNoKey;
        if (binding.altKey == key)
            binding.altKey = kNoKey;
    }
    found->second.altKey = key;
}

void ShortcutRegistry::clearAltKey (ShortcutAction action)
{
    const auto found = bindings.find (action);
    // The primary key stays. Where the default has an alternative, as with Pencil's 'm', clearing
    // it makes the binding differ from the default.
    if (found != bindings.end())
        found->second.altKey = kNoKey;
}

//==================================================================================================
const ModifierBinding& ShortcutRegistry::getModifierBinding (std::int32_t modifierId) const
{
    static const ModifierBinding empty;
    const auto found = modifiers.find (modifierId);
    return found != modifiers.end() ? found->second : empty;
}

void ShortcutRegistry::setModifier (std::int32_t modifierId, ModifierChoice choice)
{
    const auto found = modifiers.find (modifierId);
    // Unlike setKey(), this takes nothing from the other gesture: both may end up on the same
    // modifier, and the conflict queries below then report it.
    if (found != modifiers.end())
        found->second.choice = choice;
}

bool ShortcutRegistry::isModifierDefault (std::int32_t modifierId) const
{
    const auto found = modifiers.find (modifierId);
    return found == modifiers.end() || found->second.choice == found->second.defaultChoice;
}

bool ShortcutRegistry::modifierConflicts (std::int32_t modifierId) const
{
    return findConflictingModifier (modifierId) != nullptr;
}

bool ShortcutRegistry::hasModifierConflict() const
{
    // Starting the inner loop after the outer position compares each pair once and never an entry
    // with itself.
    for (auto a = modifiers.begin(); a != modifiers.end(); ++a)
        for (auto b = std::next (a); b != modifiers.end(); ++b)
            if (a->second.choice == b->second.choice)
                return true;
    return false;
}

juce::String ShortcutRegistry::getConflictingModifierName (std::int32_t modifierId) const
{
    const auto* other = findConflictingModifier (modifierId);
    return other != nullptr ? other->displayName : juce::String();
}

const ModifierBinding* ShortcutRegistry::findConflictingModifier (std::int32_t modifierId) const
{
    const auto found = modifiers.find (modifierId);
    if (found == modifiers.end())
        return nullptr;

    // The binding is a reference into the map, so the returned address is that of the stored entry
    // and not of a local copy.
    for (const auto& [otherId, binding] : modifiers)
        if (otherId != modifierId && binding.choice == found->second.choice)
            return &binding;
    return nullptr;
}

bool ShortcutRegistry::isModifierHeld (std::int32_t modifierId, const juce::ModifierKeys& held) const
{
    const auto found = modifiers.find (modifierId);
    if (found == modifiers.end())
        return false;

    // Only the chosen modifier is tested, so Ctrl+Shift satisfies a gesture bound to ctrl as well
    // as one bound to shift.
    switch (found->second.choice)
    {
        case ModifierChoice::ctrl:
        case ModifierChoice::rawctrl: return held.isCtrlDown();
        case ModifierChoice::alt:     return held.isAltDown();
        case ModifierChoice::shift:   return held.isShiftDown();
    }
    return false;
}

void ShortcutRegistry::resetToDefaults()
{
    // defaultBindings is left alone, so after this every binding compares equal to it and
    // createShortcutsJson() has nothing to write. The enabled switch is not part of the reset.
    bindings.clear();
    registerDefaultBindings();
    registerDefaultModifiers();
}

//==================================================================================================
void ShortcutRegistry::loadBindingsFromJson (const juce::var& shortcuts)
{
    auto* object = shortcuts.getDynamicObject();
    if (object == nullptr)
        return;

    // Walks the registered actions rather than the JSON, so unknown names in the file are ignored.
    // An action the file leaves out keeps its current binding, not its default; call
    // resetToDefaults() first if earlier edits must not remain.
    for (auto& [action, binding] : bindings)
    {
        const juce::Identifier name (shortcutActionIdString (action));
        if (! object->hasProperty (name))
            continue;

        auto* entry = object->getProperty (name).getDynamicObject();
        if (entry == nullptr)
            continue;

        // An entry without "key" reads as empty text and so clears the primary key. Keys are set
        // directly, without taking them from other actions as setKey() does.
        binding.key = keyFromText (entry->getProperty (kKeyProperty).toString());
        if (entry->hasProperty (kAltProperty))
            binding.altKey = keyFromText (entry->getProperty (kAltProperty).toString());
    }
}

void ShortcutRegistry::loadModifiersFromJson (const juce::var& json)
{
    auto* object = json.getDynamicObject();
    if (object == nullptr)
        return;

    for (auto& [id, binding] : modifiers)
    {
        const juce::Identifier name (modifierIdString (id));
        // An absent gesture keeps its current choice, while one that is present but unreadable
        // becomes ctrl.
        if (object->hasProperty (name))
            binding.choice = modifierFromVar (object->getProperty (name));
    }
}

juce::var ShortcutRegistry::createShortcutsJson() const
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the new object at once, so it is freed even when the
    // function returns an empty var instead.
    juce::var json (object);

    for (const auto& [action, binding] : bindings)
    {
        const auto original = defaultBindings.find (action);
        if (original == defaultBindings.end())
            continue;
        // Saving only differences lets an untouched action follow a later change of the built-in
        // defaults.
        if (binding.key == original->second.key && binding.altKey == original->second.altKey)
            continue;

        // A missing "alt" keeps the default alternative key on reading, so an alternative key that
        // was cleared or taken by another action is written as "" to stay cleared after a restart.
        auto* entry = new juce::DynamicObject();
        // An action that lost its key is written too. If Perform takes 'p', the JSON holds "p" for
        // toolPerform and "" for toolPoint; without the second, both would answer to 'p' after
        // loading.
        entry->setProperty (kKeyProperty, keyText (binding.key));
        if (binding.altKey != kNoKey || original->second.altKey != kNoKey)
            entry->setProperty (kAltProperty, keyText (binding.altKey));
        object->setProperty (juce::Identifier (shortcutActionIdString (action)), juce::var (entry));
    }

    // With everything at its default the result is a void var rather than an empty object, so the
    // caller can tell that there is nothing to save.
    return object->getProperties().isEmpty() ? juce::var() : json;
}

juce::var ShortcutRegistry::createModifiersJson() const
{
    auto* object = new juce::DynamicObject();
    juce::var json (object);

    for (const auto& [id, binding] : modifiers)
        if (binding.choice != binding.defaultChoice)
            object->setProperty (juce::Identifier (modifierIdString (id)), modifierWord (binding.choice));

    return object->getProperties().isEmpty() ? juce::var() : json;
}
