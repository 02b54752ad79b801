#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <map>

/** The piano roll's actions that have single-key shortcuts. The numbers are stable: they order
    the table and the settings file. */
enum class ShortcutAction : std::int32_t
{
    toolPencil = 0,
    toolPoint = 1,
    toolPerform = 2,
    toolSelect = 3,
    toolCut = 4,
    toolBrush = 5,
    toolStamp = 6,
    quickJoin = 7,
    quickLFO = 8,
    quickRamp = 9,
    strum = 10,
    chop = 11,
    unison = 12,
    tune = 13,
    zoomToFit = 14,
    cycleFollow = 15,
    toggleOscilloscope = 16,
    toggleReveal = 17,
    toggleHelp = 18,
    openLFODialog = 19   // has an id string but never a binding
};

/** The action's property name in the settings file; "unknown" for any other value. */
juce::String shortcutActionIdString (ShortcutAction action);

/** One action's keys: plain characters without modifiers, lower-cased; 0 = none. */
struct KeyBinding
{
    ShortcutAction actionId = ShortcutAction::toolPencil;
    std::int32_t key = 0;
    std::int32_t altKey = 0;
    /** A key press with Ctrl held never matches; without the flag Ctrl does not matter. */
    bool ignoreWithCtrl = false;
    juce::String displayName;
    /** "Tools", "Editing" or "View". */
    juce::String section;
};

/** Which modifier key a rebindable mouse gesture waits for. ctrl and rawctrl both test Ctrl but
    are distinct choices (they never conflict with each other). */
enum class ModifierChoice : std::int32_t
{
    ctrl = 0,
    alt = 1,
    shift = 2,
    rawctrl = 3
};

/** One rebindable mouse modifier. */
struct ModifierBinding
{
    static constexpr std::int32_t kHighlightSelect = 0;
    static constexpr std::int32_t kAddPitchPoints = 1;

    std::int32_t id = 0;
    ModifierChoice choice = ModifierChoice::ctrl;
    ModifierChoice defaultChoice = ModifierChoice::ctrl;
    juce::String displayName;
    juce::String description;
};

/** The modifier's property name in the settings file; "unknown" for any other id. */
juce::String modifierIdString (std::int32_t modifierId);

/** "Ctrl" (for ctrl and rawctrl), "Alt", "Shift", or "?" for any other value. */
juce::String modifierChoiceLabel (const ModifierBinding& binding);

/** The process-wide table of the roll's single-key shortcuts and its two rebindable mouse
    modifiers. Only entries that differ from the defaults go to the settings file, under
    "shortcuts" and "modifiers"; the registry never saves by itself, its editors call
    UserSettings::save afterwards.

    Threading: message thread only (key and mouse handling, painting, the settings file); no
    lock. Unknown ids never fail: lookups give empty records, tests give false, edits do nothing. */
class ShortcutRegistry
{
public:
    using BindingMap = std::map<ShortcutAction, KeyBinding>;
    using ModifierMap = std::map<std::int32_t, ModifierBinding>;

    /** The outcome of asking whether a character may be bound to an action. */
    struct KeyConflictResult
    {
        static constexpr std::int32_t kNoAction = 20;

        bool allowed = false;
        bool conflict = false;
        std::int32_t conflictingActionId = kNoAction;
        juce::String conflictingDisplayName;
    };

    static constexpr std::array<ShortcutAction, 19> shortcutDisplayOrder {
        ShortcutAction::toolPencil, ShortcutAction::toolPoint, ShortcutAction::toolPerform,
        ShortcutAction::toolSelect, ShortcutAction::toolCut, ShortcutAction::toolBrush,
        ShortcutAction::toolStamp, ShortcutAction::quickJoin, ShortcutAction::quickLFO,
        ShortcutAction::quickRamp, ShortcutAction::strum, ShortcutAction::chop,
        ShortcutAction::unison, ShortcutAction::tune, ShortcutAction::zoomToFit,
        ShortcutAction::cycleFollow, ShortcutAction::toggleOscilloscope, ShortcutAction::toggleReveal,
        ShortcutAction::toggleHelp
    };
    static constexpr std::array<std::int32_t, 2> modifierDisplayOrder { ModifierBinding::kHighlightSelect,
                                                                        ModifierBinding::kAddPitchPoints };

    /** Built on first use with the defaults; the settings loader applies the file afterwards. */
    static ShortcutRegistry& instance();

    /** A registry holding the defaults. The process uses instance(); separate registries let the
        file's rules be exercised without touching it. */
    ShortcutRegistry();

    //==============================================================================================
    void addDefaultBinding (ShortcutAction action, std::int32_t key, std::int32_t altKey, bool ignoreWithCtrl,
                            const juce::String& displayName, const juce::String& section);
    void registerDefaultBindings();
    void registerDefaultModifiers();

    /** The action's binding, or a shared empty one (no keys, empty texts) when it has none. */
    const KeyBinding& getBinding (ShortcutAction action) const;
    juce::String getActionDisplayName (ShortcutAction action) const;
    bool hasKey (ShortcutAction action) const;
    bool hasAltKey (ShortcutAction action) const;

    /** The key upper-cased as one character ("V"); empty without a key. */
    juce::String getKeyLabel (ShortcutAction action) const;
    juce::String getAltKeyLabel (ShortcutAction action) const;
    /** "V/M" with an alternative key, "P" without, "" without keys. */
    juce::String getKeyLabelWithAlt (ShortcutAction action) const;

    bool isDefaultBinding (ShortcutAction action) const;
    void clearBinding (ShortcutAction action);

    /** A disabled registry matches no key press; it starts enabled. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

    /** Does the key press trigger the action (its text character, A to Z folded to lower case)?
        Never while the registry is disabled. */
    bool matchesKeyPress (ShortcutAction action, const juce::KeyPress& keyPress) const;
    /** May the character be bound to the action, and which other action holds it already? */
    KeyConflictResult checkKeyConflict (ShortcutAction action, juce::juce_wchar character) const;
    /** Makes the character the action's key, taking it away from every other action. */
    void setKey (ShortcutAction action, juce::juce_wchar character);
    /** Makes the character the action's alternative key, taking it away from every other action. */
    void setAltKey (ShortcutAction action, juce::juce_wchar character);
    void clearAltKey (ShortcutAction action);

    //==============================================================================================
    /** The modifier's binding, or a shared empty one when the id has none. */
    const ModifierBinding& getModifierBinding (std::int32_t modifierId) const;
    /** Stores any choice value for an existing id. */
    void setModifier (std::int32_t modifierId, ModifierChoice choice);
    bool isModifierDefault (std::int32_t modifierId) const;
    bool modifierConflicts (std::int32_t modifierId) const;
    bool hasModifierConflict() const;
    juce::String getConflictingModifierName (std::int32_t modifierId) const;
    bool isModifierHeld (std::int32_t modifierId, const juce::ModifierKeys& modifiers) const;

    /** Restores every default key and modifier choice. Does not save. */
    void resetToDefaults();

    //==============================================================================================
    // The settings file's "shortcuts" and "modifiers" objects.

    /** Applies a "shortcuts" value: each bound action named by a property whose value is an object
        takes its "key" and, when present, its "alt". Anything else is ignored. */
    void loadBindingsFromJson (const juce::var& shortcuts);
    /** Applies a "modifiers" value: "alt", "shift", "rawctrl" (exact case), anything else ctrl. */
    void loadModifiersFromJson (const juce::var& modifiers);
    /** The "shortcuts" object of the actions that differ from their defaults; void when none does
        (the property is then left out of the file). */
    juce::var createShortcutsJson() const;
    /** The "modifiers" object of the choices that differ from their defaults; void when none does. */
    juce::var createModifiersJson() const;

    const BindingMap& getBindings() const noexcept { return bindings; }
    const BindingMap& getDefaultBindings() const noexcept { return defaultBindings; }
    const ModifierMap& getModifiers() const noexcept { return modifiers; }

private:
    /** The first other modifier binding, in ascending id order, with the same choice. */
    const ModifierBinding* findConflictingModifier (std::int32_t modifierId) const;

    bool enabled = true;
    BindingMap bindings;
    BindingMap defaultBindings;
    ModifierMap modifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutRegistry)
};
