/*
 * Exercises ShortcutRegistry: which key presses trigger an action, how rebinding moves a key
 * between actions, and how key and modifier choices travel to and from JSON. The JSON holds
 * differences from the defaults, so many tests change a registry, look at the written text and
 * load it into a second one. Nearly every test builds its own registry, which keeps changes from
 * leaking. The last one looks at the shared instance and leaves it unchanged.
 */
#include "settings/ShortcutRegistry.h"

#include <gtest/gtest.h>

namespace
{
using A = ShortcutAction;

juce::var json (const char* text)
{
    return juce::JSON::parse (juce::String (text));
}

// The second argument asks for single-line output, so the expected strings below depend on JUCE's
// spacing after colons and commas.
juce::String oneLine (const juce::var& value)
{
    return juce::JSON::toString (value, true);
}

// Key code and text character are set to the same value, so a test passes whichever of the two the
// registry compares. Passing 0 gives a press whose code equals the value of an empty key slot.
juce::KeyPress typed (juce::juce_wchar c, juce::ModifierKeys modifiers = {})
{
    return juce::KeyPress ((int) c, modifiers, c);
}
} // namespace

TEST (ShortcutRegistry, defaultKeysAndLabelsMatchTheTable)
{
    const ShortcutRegistry registry;
    const std::tuple<A, const char*, const char*, const char*> cases[] {
        { A::toolPencil, "V/M", "Pencil", "Tools" },       { A::toolPoint, "P", "Point", "Tools" },
        { A::toolPerform, "", "Perform", "Tools" },        { A::toolSelect, "E/H", "Select", "Tools" },
        { A::toolCut, "C", "Cut", "Tools" },               { A::toolBrush, "B", "Brush", "Tools" },
        { A::toolStamp, "S", "Stamp", "Tools" },           { A::quickJoin, "J", "Join", "Editing" },
        { A::quickLFO, "L", "LFO", "Editing" },            { A::quickRamp, "R", "Quick Ramp", "Editing" },
        { A::strum, "G", "Strum", "Editing" },             { A::chop, "K", "Chop", "Editing" },
        { A::unison, "U", "Unison", "Editing" },           { A::tune, "T", "Tune", "Editing" },
        { A::zoomToFit, "Z", "Zoom to Fit", "View" },      { A::cycleFollow, "F", "Cycle Follow", "View" },
        { A::toggleOscilloscope, "O", "Visualizer", "View" }, { A::toggleReveal, "W", "Reveal Mode", "View" },
        { A::toggleHelp, "/?", "Help", "View" },
    };

    // Checked before the loop because the loop looks at the listed actions alone: an extra default
    // binding missing from the table would otherwise go unnoticed.
    ASSERT_EQ (registry.getBindings().size(), std::size (cases));
    for (const auto& [action, label, name, section] : cases)
    {
        // A label joins the two keys with a slash, as in V/M. Help, bound to the slash and the
        // question mark, shows as /? with no further separator.
        EXPECT_EQ (registry.getKeyLabelWithAlt (action), label) << name;
        EXPECT_EQ (registry.getActionDisplayName (action), name);
        EXPECT_EQ (registry.getBinding (action).section, section) << name;
        EXPECT_TRUE (registry.isDefaultBinding (action)) << name;
    }

    EXPECT_EQ (ShortcutRegistry::shortcutDisplayOrder.size(), 19u);
    EXPECT_EQ (shortcutActionIdString (A::toggleHelp), "toggleHelp");
    EXPECT_EQ (shortcutActionIdString (A::openLFODialog), "openLFODialog");
    // 42 names no action, and the lookup still has to return a usable string.
    EXPECT_EQ (shortcutActionIdString (static_cast<A> (42)), "unknown");
}

TEST (ShortcutRegistry, anActionWithoutBindingNeverMatchesAndHasNoLabel)
{
    ShortcutRegistry registry;
    // One action that exists but has no binding, and one value outside the enum. Both must be
    // answered with empty results.
    for (const auto action : { A::openLFODialog, static_cast<A> (-3) })
    {
        EXPECT_FALSE (registry.hasKey (action));
        EXPECT_EQ (registry.getKeyLabelWithAlt (action), "");
        EXPECT_EQ (registry.getActionDisplayName (action), "");
        EXPECT_EQ (registry.getBinding (action).key, 0);
        EXPECT_TRUE (registry.isDefaultBinding (action));
        // The binding returned for such an action has key 0, so a plain comparison with a press of
        // code 0 would match. The registry has to rule that out.
        EXPECT_FALSE (registry.matchesKeyPress (action, typed (0)));
        // Writing to an action without a binding must be ignored, not create an entry; the count
        // after the loop confirms it for openLFODialog.
        registry.setKey (action, 'q');
        registry.clearBinding (action);
    }
    EXPECT_EQ (registry.getBindings().count (A::openLFODialog), 0u);
}

TEST (ShortcutRegistry, keyPressesMatchEitherKeyAndRespectTheCtrlRule)
{
    const ShortcutRegistry registry;
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    struct Case
    {
        A action;
        juce::KeyPress press;
        bool matches;
    };
    // Letters match in either case, so a shifted M still reaches toolPencil through its second
    // key. Ctrl blocks toolPoint but not toolPencil, so the Ctrl rule depends on the action.
    // toolPerform has a binding with both slots empty, and a press of code 0 must not match it.
    const Case cases[] {
        { A::toolPencil, typed ('v'), true },      { A::toolPencil, typed ('M', shift), true },
        { A::toolPencil, typed ('v', ctrl), true }, { A::toolPoint, typed ('p', ctrl), false },
        { A::toolPoint, typed ('P'), true },       { A::toolPerform, typed (0), false },
        { A::toggleHelp, typed ('?', shift), true }, { A::toolCut, typed ('x'), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (registry.matchesKeyPress (c.action, c.press), c.matches)
            << shortcutActionIdString (c.action) << " " << c.press.getTextDescription();
}

TEST (ShortcutRegistry, aDisabledRegistryMatchesNoKeyPressUntilEnabledAgain)
{
    ShortcutRegistry registry;
    EXPECT_TRUE (registry.isEnabled()) << "a new registry is enabled";

    registry.setEnabled (false);
    for (const auto action : ShortcutRegistry::shortcutDisplayOrder)
    {
        const auto& binding = registry.getBinding (action);
        for (const auto key : { binding.key, binding.altKey })
        {
            // Zero marks an empty slot, as in both slots of toolPerform, so there is no key to
            // try.
            if (key != 0)
            {
                EXPECT_FALSE (registry.matchesKeyPress (action, typed ((juce::juce_wchar) key)))
                    << shortcutActionIdString (action) << " matched while the registry is disabled";
            }
        }
    }
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::toolPencil), "V/M") << "disabling keeps the bindings";

    registry.setEnabled (true);
    EXPECT_TRUE (registry.matchesKeyPress (A::toolPencil, typed ('v')));
    EXPECT_TRUE (registry.matchesKeyPress (A::toolPencil, typed ('m')));
}

TEST (ShortcutRegistry, rebindingTakesTheKeyAwayFromEveryOtherAction)
{
    ShortcutRegistry registry;
    // The slash was the first key of toggleHelp. That slot empties while the question mark stays
    // in the second, and hasKey then reports false, so it speaks for the first key alone. The
    // label J/ shows that a slash used as the second key gets no separator in front.
    registry.setAltKey (A::quickJoin, '/');
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::quickJoin), "J/");
    EXPECT_FALSE (registry.hasKey (A::toggleHelp));
    EXPECT_EQ (registry.getAltKeyLabel (A::toggleHelp), "?");

    // The capital M is the same key as the m in toolPencil's second slot, so toolPencil drops from
    // V/M to V.
    registry.setKey (A::toolCut, 'M');
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::toolCut), "M");
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::toolPencil), "V");

    // A key is taken whichever slot it sits in: assigning v as a second key empties toolPencil's
    // first slot, which leaves that action with no key.
    registry.setAltKey (A::toolBrush, 'v');
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::toolBrush), "B/V");
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::toolPencil), "");
    EXPECT_FALSE (registry.isDefaultBinding (A::toolPencil));

    registry.clearAltKey (A::toolBrush);
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::toolBrush), "B");
}

TEST (ShortcutRegistry, conflictCheckNamesTheFirstActionHoldingTheKey)
{
    const ShortcutRegistry registry;
    struct Case
    {
        A action;
        juce::juce_wchar c;
        bool allowed, conflict;
        std::int32_t other;
        const char* otherName;
    };
    // 3 and 18 are the zero-based places of toolSelect and toggleHelp in the table of defaults
    // above, and 20 accompanies each answer without a conflict. An action's own key is no
    // conflict, as v for toolPencil shows. Space, tab and 0 are refused outright, with conflict
    // left false. A key held by another action is still allowed, since assigning it takes it away.
    const Case cases[] {
        { A::toolCut, 'H', true, true, 3, "Select" },   { A::toolCut, 'q', true, false, 20, "" },
        { A::toolPencil, 'v', true, false, 20, "" },    { A::toolCut, ' ', false, false, 20, "" },
        { A::toolCut, '\t', false, false, 20, "" },     { A::toolCut, 0, false, false, 20, "" },
        { A::toolCut, '?', true, true, 18, "Help" },
    };
    for (const auto& c : cases)
    {
        const auto result = registry.checkKeyConflict (c.action, c.c);
        EXPECT_EQ (result.allowed, c.allowed) << (int) c.c;
        EXPECT_EQ (result.conflict, c.conflict) << (int) c.c;
        EXPECT_EQ (result.conflictingActionId, c.other) << (int) c.c;
        EXPECT_EQ (result.conflictingDisplayName, c.otherName) << (int) c.c;
    }
}

//==================================================================================================
TEST (ShortcutRegistryJson, readingTheShortcutsObjectFollowsTheExamples)
{
    struct Case
    {
        const char* shortcuts;
        const char* pencilLabel;
    };
    // The two slots treat a missing property differently. An entry without "key" empties the first
    // slot, so {"alt": "x"} gives /X, while an entry without "alt" keeps the default second key,
    // so {"key": ""} gives /M. Clearing the second key takes an explicit empty string. Entries
    // that are not objects, names in another case and a top-level array leave the default V/M.
    const Case cases[] {
        { R"({"toolPencil": {"key": "Q"}})", "Q/M" },
        { R"({"toolPencil": {"alt": "x"}})", "/X" },
        { R"({"toolPencil": {"key": ""}})", "/M" },
        { R"({"toolPencil": {"key": "q", "alt": ""}})", "Q" },
        { R"({"toolPencil": {"key": "\u00e9"}})", "\xc3\xa9/M" },
        { R"({"toolPencil": "q"})", "V/M" },
        { R"({"toolpencil": {"key": "q"}})", "V/M" },
        { R"(["toolPencil"])", "V/M" },
    };
    for (const auto& c : cases)
    {
        ShortcutRegistry registry;
        registry.loadBindingsFromJson (json (c.shortcuts));
        // The expected label for é is given as UTF-8 bytes, which need CharPointer_UTF8 to be
        // decoded. It also shows that é stays in lower case while q is shown as Q.
        EXPECT_EQ (registry.getKeyLabelWithAlt (A::toolPencil), juce::String (juce::CharPointer_UTF8 (c.pencilLabel))) << c.shortcuts;
    }

    ShortcutRegistry registry;
    // Reading must not create a binding for an action that has none, and a capital Y is stored as
    // y.
    registry.loadBindingsFromJson (json (R"({"openLFODialog": {"key": "d"}, "zoomToFit": {"key": "Y"}})"));
    EXPECT_EQ (registry.getBindings().count (A::openLFODialog), 0u);
    EXPECT_EQ (registry.getBinding (A::zoomToFit).key, (std::int32_t) 'y');
}

TEST (ShortcutRegistryJson, onlyBindingsThatDifferFromTheDefaultsAreWritten)
{
    ShortcutRegistry registry;
    EXPECT_TRUE (registry.createShortcutsJson().isVoid());

    // An action that differs in one slot is written with both, so the unchanged m appears as well.
    registry.setKey (A::toolPencil, 'q');
    EXPECT_EQ (oneLine (registry.createShortcutsJson()), R"({"toolPencil": {"key": "q", "alt": "m"}})");

    registry.clearBinding (A::toolCut);
    // With v back in place and m untouched, toolPencil equals its default again and drops out of
    // the text. toolCut has no default second key, so its entry carries just the emptied first
    // one.
    registry.setKey (A::toolPencil, 'v');
    EXPECT_EQ (oneLine (registry.createShortcutsJson()), R"({"toolCut": {"key": ""}})");
}

TEST (ShortcutRegistryJson, aClearedOrTakenAlternativeKeyStaysClearedAfterReading)
{
    ShortcutRegistry edited;
    edited.clearBinding (A::toolSelect);
    edited.setKey (A::toolCut, 'm');
    // The empty "alt" entries matter: a reader that finds no "alt" keeps the default second key.
    // Without them toolSelect would get its H back, and toolPencil would claim the m that toolCut
    // has taken.
    EXPECT_EQ (oneLine (edited.createShortcutsJson()),
               R"({"toolPencil": {"key": "v", "alt": ""}, "toolSelect": {"key": "", "alt": ""}, "toolCut": {"key": "m"}})");

    ShortcutRegistry restored;
    restored.loadBindingsFromJson (edited.createShortcutsJson());
    EXPECT_EQ (restored.getKeyLabelWithAlt (A::toolSelect), "");
    EXPECT_EQ (restored.getKeyLabelWithAlt (A::toolPencil), "V");
    EXPECT_EQ (restored.getKeyLabelWithAlt (A::toolCut), "M");
}

TEST (ShortcutRegistryJson, writtenShortcutsReadBackIntoAFreshRegistry)
{
    ShortcutRegistry edited;
    edited.setKey (A::quickLFO, 'Q');
    edited.setAltKey (A::toolCut, 'x');
    edited.clearBinding (A::toggleHelp);

    ShortcutRegistry restored;
    // Goes through text and back, not straight from one var to another, so the written form has to
    // parse too. Each displayed action is then compared, which also catches a load that disturbs
    // an unedited binding.
    restored.loadBindingsFromJson (json (oneLine (edited.createShortcutsJson()).toRawUTF8()));
    for (const auto action : ShortcutRegistry::shortcutDisplayOrder)
        EXPECT_EQ (restored.getKeyLabelWithAlt (action), edited.getKeyLabelWithAlt (action)) << shortcutActionIdString (action);
}

//==================================================================================================
TEST (ShortcutModifiers, defaultsAndLabels)
{
    const ShortcutRegistry registry;
    const auto& highlight = registry.getModifierBinding (ModifierBinding::kHighlightSelect);
    const auto& pitch = registry.getModifierBinding (ModifierBinding::kAddPitchPoints);
    EXPECT_EQ (highlight.displayName, "Highlight Select");
    EXPECT_EQ (highlight.description, "Click+drag to box-select notes");
    EXPECT_EQ (modifierChoiceLabel (highlight), "Ctrl");
    EXPECT_EQ (pitch.displayName, "Add Pitch Points");
    EXPECT_EQ (pitch.description, "Click on note to place pitch point");
    EXPECT_EQ (modifierChoiceLabel (pitch), "Alt");
    EXPECT_FALSE (registry.hasModifierConflict());

    ModifierBinding odd;
    // Plain numbers are cast so that a value without a label can be tried; 7 comes out as a
    // question mark.
    for (const auto& [choice, label] : { std::pair { 2, "Shift" }, { 3, "Ctrl" }, { 7, "?" } })
    {
        odd.choice = static_cast<ModifierChoice> (choice);
        EXPECT_EQ (modifierChoiceLabel (odd), label);
    }
    // Index 5 has no modifier binding; the lookups answer with an empty name and the word unknown.
    EXPECT_EQ (registry.getModifierBinding (5).displayName, "");
    EXPECT_EQ (modifierIdString (5), "unknown");
}

TEST (ShortcutModifiers, sameChoiceConflictsButCtrlAndRawCtrlDoNot)
{
    ShortcutRegistry registry;
    // Alt is already the default of addPitchPoints, so both entries now hold the same choice and
    // each names the other as its rival.
    registry.setModifier (ModifierBinding::kHighlightSelect, ModifierChoice::alt);
    EXPECT_TRUE (registry.modifierConflicts (0));
    EXPECT_TRUE (registry.modifierConflicts (1));
    EXPECT_TRUE (registry.hasModifierConflict());
    EXPECT_EQ (registry.getConflictingModifierName (0), "Add Pitch Points");
    EXPECT_EQ (registry.getConflictingModifierName (1), "Highlight Select");
    EXPECT_FALSE (registry.isModifierDefault (0));

    // Conflicts compare the stored choices, not the physical keys. Ctrl and rawctrl count as
    // different here, although a held ctrlModifier satisfies both in the next test.
    registry.setModifier (ModifierBinding::kHighlightSelect, ModifierChoice::rawctrl);
    registry.setModifier (ModifierBinding::kAddPitchPoints, ModifierChoice::ctrl);
    EXPECT_FALSE (registry.hasModifierConflict());
    EXPECT_EQ (registry.getConflictingModifierName (0), "");
    // An index without a binding has no conflict and counts as default.
    EXPECT_FALSE (registry.modifierConflicts (9));
    EXPECT_TRUE (registry.isModifierDefault (9));
}

TEST (ShortcutModifiers, heldTestsTheFlagOfTheChoiceWhateverElseIsHeld)
{
    ShortcutRegistry registry;
    using M = juce::ModifierKeys;
    struct Case
    {
        ModifierChoice choice;
        int held;
        bool expected;
    };
    // Further modifiers held at the same time do not spoil a match: Shift is found while Ctrl and
    // Alt are down too. The last row uses a choice outside the enum, which stays unmatched even
    // with every keyboard modifier held.
    const Case cases[] {
        { ModifierChoice::shift, M::shiftModifier | M::ctrlModifier | M::altModifier, true },
        { ModifierChoice::shift, M::ctrlModifier, false },
        { ModifierChoice::rawctrl, M::ctrlModifier, true },
        { ModifierChoice::ctrl, M::ctrlModifier | M::shiftModifier, true },
        { ModifierChoice::alt, M::altModifier, true },
        { ModifierChoice::alt, M::shiftModifier, false },
        { static_cast<ModifierChoice> (9), M::allKeyboardModifiers, false },
    };
    for (const auto& c : cases)
    {
        registry.setModifier (ModifierBinding::kHighlightSelect, c.choice);
        EXPECT_EQ (registry.isModifierHeld (ModifierBinding::kHighlightSelect, M (c.held)), c.expected)
            << (int) c.choice << " with " << c.held;
    }
    EXPECT_FALSE (registry.isModifierHeld (4, M (M::allKeyboardModifiers)));
}

TEST (ShortcutModifiers, theModifiersObjectReadsExactWordsAndWritesOnlyChanges)
{
    struct Case
    {
        const char* modifiers;
        ModifierChoice highlight, pitch;
    };
    // A name that is absent keeps its default, but a value that is no known word is read as ctrl.
    // The number 2 therefore moves addPitchPoints from alt to ctrl, and "Shift" with a capital
    // gives ctrl for highlightSelect.
    const Case cases[] {
        { R"({"highlightSelect": "shift"})", ModifierChoice::shift, ModifierChoice::alt },
        { R"({"highlightSelect": "Shift"})", ModifierChoice::ctrl, ModifierChoice::alt },
        { R"({"addPitchPoints": "rawctrl"})", ModifierChoice::ctrl, ModifierChoice::rawctrl },
        { R"({"addPitchPoints": 2})", ModifierChoice::ctrl, ModifierChoice::ctrl },
        { R"({"addPitchPoints": "ctrl", "highlightSelect": "alt"})", ModifierChoice::alt, ModifierChoice::ctrl },
        { R"("shift")", ModifierChoice::ctrl, ModifierChoice::alt },
    };
    for (const auto& c : cases)
    {
        ShortcutRegistry registry;
        registry.loadModifiersFromJson (json (c.modifiers));
        EXPECT_EQ (registry.getModifierBinding (0).choice, c.highlight) << c.modifiers;
        EXPECT_EQ (registry.getModifierBinding (1).choice, c.pitch) << c.modifiers;
    }

    ShortcutRegistry registry;
    EXPECT_TRUE (registry.createModifiersJson().isVoid());
    registry.setModifier (1, ModifierChoice::shift);
    EXPECT_EQ (oneLine (registry.createModifiersJson()), R"({"addPitchPoints": "shift"})");
    // 11 is no known choice. It differs from the default, so an entry is written, and the word
    // used for it is ctrl; reading that back restores the default.
    registry.setModifier (0, static_cast<ModifierChoice> (11));
    EXPECT_EQ (oneLine (registry.createModifiersJson()), R"({"highlightSelect": "ctrl", "addPitchPoints": "shift"})");
}

TEST (ShortcutRegistry, resetRestoresEveryKeyAndModifierSoNothingIsWritten)
{
    ShortcutRegistry registry;
    registry.setKey (A::toolPencil, 'q');
    registry.clearBinding (A::toggleHelp);
    registry.setModifier (0, ModifierChoice::shift);
    registry.setModifier (1, ModifierChoice::ctrl);

    // One call must undo key and modifier changes alike. The void results below are how the
    // registry says there is nothing to store.
    registry.resetToDefaults();
    for (const auto action : ShortcutRegistry::shortcutDisplayOrder)
        EXPECT_TRUE (registry.isDefaultBinding (action)) << shortcutActionIdString (action);
    EXPECT_EQ (registry.getKeyLabelWithAlt (A::toggleHelp), "/?");
    EXPECT_TRUE (registry.isModifierDefault (0));
    EXPECT_TRUE (registry.isModifierDefault (1));
    EXPECT_TRUE (registry.createShortcutsJson().isVoid());
    EXPECT_TRUE (registry.createModifiersJson().isVoid());
}

TEST (ShortcutRegistry, theProcessWideRegistryIsOneObject)
{
    // Addresses are compared, since two separate registries could hold equal bindings.
    EXPECT_EQ (&ShortcutRegistry::instance(), &ShortcutRegistry::instance());
    EXPECT_EQ (ShortcutRegistry::instance().getDefaultBindings().size(), 19u);
}
