// Plug-in scanner: the built-in compatibility table, and the remote compatibility list that is
// downloaded once per scanner and consulted before the table by the deep scan.
#include "hosting/PluginScanner.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace
{
// Supplies MPE ratings by plug-in name from two sources: rows compiled into the program, which
// buildCompatTable copies into compatTable, and a downloaded list, which ends up in remoteCompat.
// A download runs on its own worker: startCompatListFetch starts the thread, fetchRemoteCompatList
// reads and parses the body there, and mergeRemoteCompatEntries, posted to the message thread,
// stores the entries and runs the list-changed callback. The worker itself writes no scanner
// table, so the merge needs listMutex while the built-in table is read without a lock. The posted
// merge reaches the scanner through the shared async state, because the scanner may be gone by the
// time it runs.
struct CompatRow
{
    // Must be lower case, since names are compared in that form. It is also kept to ASCII, because
    // it becomes a juce::String through the plain const char* constructor. By the prefix rule
    // stated at classifyVst3Bundle a short key also covers its longer relatives: "kontakt 9" has
    // no row of its own and falls to "kontakt".
    const char* key;          // lower-case plug-in name
    // A PluginTier value. Some rows hold Unknown, such as "nexus" and "icarus 2", so finding a row
    // does not mean that a rating is known.
    int tier;
    // Convert it with String::fromUTF8: the "omnisphere 2" note begins with a character outside
    // ASCII. It may be empty but is not null in these rows.
    const char* setupNote;    // UTF-8
};

// Keys in code-point order, as the table keeps them.
constexpr CompatRow kCompatRows[] = {
    { "3x osc", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "absynth", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "absynth 5", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "ace", PluginTier::BasicMidiOnly, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "alchemy", PluginTier::BasicMidiOnly, "Enable MPE, set MPE pitch bend range to 48" },
    { "analog lab", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "analog lab v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "animoog", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "animoog z", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "arcade", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "asm hydrasynth", PluginTier::NotCompatible, "Hardware editor/librarian -- generates no audio in DAW" },
    { "astra", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "atoms", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "avenger", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "avenger 2", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "ba-1", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "bazille", PluginTier::BasicMidiOnly, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "bbc so", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "biotek", PluginTier::MpeCompatible, "1. Toggle MPE in Global Menu  2. Activate MPE on each Sound page" },
    { "biotek 2", PluginTier::MpeCompatible, "1. Toggle MPE in Global Menu  2. Activate MPE on each Sound page" },
    { "blade 2", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "blofeld", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "cableguys shaperbox", PluginTier::NotCompatible, "Effect plugin" },
    { "cherry audio", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "chroma", PluginTier::NotCompatible, "Effect plugin" },
    { "chromaphone", PluginTier::BasicMidiOnly, "Enable MPE, set MPE pitch bend range to 48" },
    { "chromaphone 3", PluginTier::BasicMidiOnly, "Enable MPE, set MPE pitch bend range to 48" },
    { "cs-80 v", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "cs-80 v4", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "cthulhu", PluginTier::NotCompatible, "MIDI chord/arp generator -- not a synth" },
    { "current", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "cypher2", PluginTier::BasicMidiOnly, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "cytomic the drop", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "cz v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "dco-106", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "dexed", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "diva", PluginTier::MpeCompatible, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "dune 3", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "dune3", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "dx7 v", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "eastwest opus", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "emulator v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "equator", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "equator2", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "europa", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "fabfilter pro-c", PluginTier::NotCompatible, "Effect plugin" },
    { "fabfilter pro-l", PluginTier::NotCompatible, "Effect plugin" },
    { "fabfilter pro-q", PluginTier::NotCompatible, "Effect plugin" },
    { "fabfilter pro-r", PluginTier::NotCompatible, "Effect plugin" },
    { "falcon", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "falcon 2", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "falcon 3", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "fl studio", PluginTier::NotCompatible, "Effect plugin" },
    { "flex", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "fm8", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "fruity", PluginTier::NotCompatible, "Effect plugin" },
    { "generate", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "gladiator", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "gladiator 3", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "gullfoss", PluginTier::NotCompatible, "Effect plugin" },
    { "gx-80", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "halion", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "halion sonic", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "harmless", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "harmor", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "hive", PluginTier::BasicMidiOnly, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "hive 2", PluginTier::MpeCompatible, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "hydrasynth", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "hydrasynth editor", PluginTier::NotCompatible, "Hardware editor/librarian -- generates no audio in DAW" },
    { "icarus 2", PluginTier::Unknown, "Forum claims MPE but official manual has no MPE documentation" },
    { "icarus 3", PluginTier::Unknown, "Forum claims MPE but official manual has no MPE documentation" },
    { "jd-800", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "jun-6 v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "juno-106", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "juno-x editor", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only, edits the hardware's sounds" },
    { "jup-8 v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "jup-8 v4", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "jupiter-8", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "keyscape", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "kontakt", PluginTier::BasicMidiOnly, "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend" },
    { "kontakt 7", PluginTier::BasicMidiOnly, "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend" },
    { "kontakt 7 portable", PluginTier::BasicMidiOnly, "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend" },
    { "kontakt 8", PluginTier::BasicMidiOnly, "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend" },
    { "korg m1", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "korg modwave", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "korg mono/poly", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "korg multi/poly", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "korg polysix", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "korg wavestate", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "labs", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "largo", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "limitless", PluginTier::NotCompatible, "Effect plugin" },
    { "lounge lizard", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "lounge lizard ep-5", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "m1", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "mariana", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "massive", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "massive x", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "memorymode", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "mini v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "mini v3", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "minibrute v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "minimoog model d", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "modo bass", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "modo bass 2", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "modo drum", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "modular v", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "modwave", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "modwave native", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "monark", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "monopoly", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "moog model d", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "multi/poly", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "multi/poly native", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "multipoly", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "nave", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "neutron", PluginTier::NotCompatible, "Effect plugin" },
    { "neutron 4", PluginTier::NotCompatible, "Effect plugin" },
    { "nexus", PluginTier::Unknown, "" },
    { "nexus 3", PluginTier::Unknown, "" },
    { "nexus 4", PluginTier::Unknown, "" },
    { "noisy", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "omnisphere", PluginTier::BasicMidiOnly, "No MPE before version 3 -- basic MIDI only" },
    { "omnisphere 2", PluginTier::BasicMidiOnly, "\xe2\x9a\xa0 User-reported frequent crashes when hosted -- load at your own risk" },
    { "omnisphere 3", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "omnisphere3", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "op-xa v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "opsix", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "opsix native", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "opus", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "output arcade", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "ozone", PluginTier::NotCompatible, "Effect plugin" },
    { "ozone 11", PluginTier::NotCompatible, "Effect plugin" },
    { "padshop", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "phase plant", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "phaseplant", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "pianoteq", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "pianoteq 8", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "pigments", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "pigments 4", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "pigments 5", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "plasmonic", PluginTier::BasicMidiOnly, "Enable MPE, set MPE pitch bend range to 48" },
    { "polysix", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "predator 3", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "prophet v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "prophet-5 v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "prophet-vs v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "purity", PluginTier::BasicMidiOnly, "Enable MPE, set MPE pitch bend range to 48" },
    { "quanta", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "quanta 2", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "raum", PluginTier::NotCompatible, "Effect plugin" },
    { "rc-20", PluginTier::NotCompatible, "Effect plugin" },
    { "reaktor", PluginTier::BasicMidiOnly, "No MPE -- per-note pitch depends on the ensemble, basic MIDI only" },
    { "reaktor 6", PluginTier::BasicMidiOnly, "No MPE -- per-note pitch depends on the ensemble, basic MIDI only" },
    { "replika", PluginTier::NotCompatible, "Effect plugin" },
    { "repro", PluginTier::MpeCompatible, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "repro-1", PluginTier::MpeCompatible, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "repro-5", PluginTier::MpeCompatible, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "retrologue", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "saturn", PluginTier::NotCompatible, "Effect plugin" },
    { "saturn 2", PluginTier::NotCompatible, "Effect plugin" },
    { "serum", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "serum 2", PluginTier::MpeCompatible, "MPE ready out of the box" },
    { "serum fx", PluginTier::NotCompatible, "Effect plugin" },
    { "serum2", PluginTier::MpeCompatible, "MPE ready out of the box" },
    { "serumfx", PluginTier::NotCompatible, "Effect plugin" },
    { "sh-101", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "shaperbox", PluginTier::NotCompatible, "Effect plugin" },
    { "softube modular", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "soothe", PluginTier::NotCompatible, "Effect plugin" },
    { "soothe2", PluginTier::NotCompatible, "Effect plugin" },
    { "soundtoys", PluginTier::NotCompatible, "Effect plugin" },
    { "spire", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "spitfire", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "splice astra", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "sq80 v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "strobe2", PluginTier::MpeCompatible, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "strum gs", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "studio player", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "subcraft", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "super 8", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "supercharger", PluginTier::NotCompatible, "Effect plugin" },
    { "surge", PluginTier::BasicMidiOnly, "Menu > MIDI Settings > Enable MPE, uncheck scene channel override" },
    { "surge xt", PluginTier::MpeCompatible, "Menu > MIDI Settings > Enable MPE, uncheck scene channel override" },
    { "surge xt effects", PluginTier::NotCompatible, "Effect plugin" },
    { "sylenth1", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "synplant", PluginTier::MpeCompatible, "Menu > MIDI Settings > Pitch Wheel: 48, click Make Default to save" },
    { "synplant 2", PluginTier::MpeCompatible, "Menu > MIDI Settings > Pitch Wheel: 48, click Make Default to save" },
    { "synthmaster", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "synthmaster one", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "syntronik 2", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "syntronik2", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "sytrus", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "tal-j-8", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "tal-u-no-lx", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "tal-u-no-lx-v2", PluginTier::MpeCompatible, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
    { "thor", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "tone2 icarus", PluginTier::Unknown, "Forum claims MPE but official manual has no MPE documentation" },
    { "trash", PluginTier::NotCompatible, "Effect plugin" },
    { "u-he ace", PluginTier::BasicMidiOnly, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock" },
    { "ultra analog", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "valhalla", PluginTier::NotCompatible, "Effect plugin" },
    { "vital", PluginTier::MpeCompatible, "Advanced Tab > MPE Enabled (bottom-left checkbox), Voices: 16+, Pitch Bend Range: 48" },
    { "vocoder v", PluginTier::MpeCompatible, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48" },
    { "voltage modular", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "waldorf blofeld", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "waldorf iridium", PluginTier::Unknown, "Hardware has MPE; VST3 port unconfirmed" },
    { "waldorf largo", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "waldorf nave", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "waldorf quantum", PluginTier::Unknown, "Hardware has MPE; VST3 port unconfirmed" },
    { "wavestate", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "wavestate native", PluginTier::BasicMidiOnly, "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1" },
    { "wavestation", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "xfer cthulhu", PluginTier::NotCompatible, "MIDI chord/arp generator -- not a synth" },
    { "zebra 3", PluginTier::MpeCompatible, "MPE ready out of the box" },
    { "zebra2", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "zebra3", PluginTier::MpeCompatible, "MPE ready out of the box" },
    { "zebralette", PluginTier::BasicMidiOnly, "No MPE support -- basic MIDI only" },
    { "zenology", PluginTier::BasicMidiOnly, "No MPE -- use Pitch Wheel mode, Edit > Pro Edit > Common: set Bend Range Up and Down to match your Pitch Wheel range in MIDI Settings" },
    { "zenology pro", PluginTier::BasicMidiOnly, "No MPE -- use Pitch Wheel mode, Edit > Pro Edit > Common: set Bend Range Up and Down to match your Pitch Wheel range in MIDI Settings" },
};

// The one row that gets a display name of its own. The comparison is for the whole key, so the
// separate "synplant 2" row is not affected.
constexpr const char* kSynplantKey = "synplant";
// A quick-scan hit on the "synplant" row is listed under this name; the other rows carry a null
// display name.
constexpr const char* kSynplantDisplayName = "Synplant 2";

// A member opener: the key in double quotes, a colon and the value's opening quote.
constexpr const char* kNameOpener = "\"name\":\"";
// Openers are matched byte for byte, so the list has to be compact JSON: a space after the colon
// would keep a member from being found. The tier must be a quoted word, not a number.
constexpr const char* kTierOpener = "\"tier\":\"";
// Notes are the optional member of a record; name and tier are required for an entry.
constexpr const char* kNotesOpener = "\"notes\":\"";

// Turns the tier word of a remote record into a PluginTier value. The comparison is exact,
// including case, so "Verified" gives Unknown.
int tierOfWord (const std::string& word)
{
    // The one word that yields the best rating, tier 0.
    if (word == "verified")
        return PluginTier::MpeCompatible;
    // Mind the wording: "compatible" in the remote list means ordinary MIDI, tier 1, and not the
    // MpeCompatible tier.
    if (word == "compatible")
        return PluginTier::BasicMidiOnly;
    // Tier 2, the same rating that effects and hardware editors have in the built-in rows.
    if (word == "not_synth")
        return PluginTier::NotCompatible;
    // An empty or unfamiliar word does not reject the record; its entry is stored with tier 3, so
    // a list with new words still loads.
    return PluginTier::Unknown;
}

// Cuts the half-open byte range from begin up to, but without, end out of the body and decodes it
// as UTF-8. The callers cut at double quotes, and that byte cannot occur inside a multi-byte UTF-8
// character, so no character is split. Equal offsets give an empty string.
juce::String fieldText (const std::string& body, size_t begin, size_t end)
{
    // Field separators are replaced here, on entry, so that names and notes from the download meet
    // the rule for cache lines. The cast to int is enough for a downloaded body, which is at most
    // 1,048,576 bytes long.
    return PluginScanner::withoutFieldBreaks (juce::String::fromUTF8 (body.data() + begin, (int) (end - begin)));
}

// The endpoint is kept scrambled so that it does not stand in the binary as text: each byte is
// XORed with a key that starts at kCompatEndpointKey and grows by one per position.
constexpr unsigned char kCompatEndpointKey = 0x5a;
// The 49 bytes have no terminator, so their length comes from the array size. The key byte depends
// on the position, running from 0x5a at index 0 to 0x8a at index 48; inserting or removing a byte
// therefore means scrambling all the bytes after it again.
constexpr unsigned char kCompatEndpoint[] = {
    0x32, 0x2f, 0x28, 0x2d, 0x2d, 0x65, 0x4f, 0x4e, 0x12, 0x06, 0x08, 0x09, 0x11, 0x0e, 0x0b, 0x02, 0x44,
    0x08, 0x03, 0x00, 0x41, 0x08, 0x1c, 0x18, 0x1f, 0x1e, 0x11, 0x07, 0x19, 0x13, 0x1d, 0x56, 0x09, 0x02,
    0x12, 0x09, 0x16, 0x52, 0xe3, 0xee, 0xef, 0xf3, 0xe5, 0xf1, 0xa8, 0xed, 0xfb, 0xe6, 0xe4
};

/** The address tests set in place of the maker's; unset until they do. */
std::optional<juce::String>& compatListAddress()
{
    // A function-local static is built on first use, and the language makes that first use
    // thread-safe. An optional is needed because an empty address is a valid setting of its own
    // and differs from "not set".
    static std::optional<juce::String> address;
    return address;
}

// Guards the address above. The setting is shared by the whole process, while a scanner's own
// mutexes protect just that scanner, so it needs a lock outside the class.
std::mutex& compatListAddressMutex()
{
    // Built on first use like the address, so it is ready even when it is called during the
    // start-up of other static objects.
    static std::mutex mutex;
    return mutex;
}
} // namespace

// Fills compatTable from the static rows. It takes no lock, so it has to finish before another
// thread can read the table. A second run would write the same values to the same keys.
void PluginScanner::buildCompatTable()
{
    // Assigning through the index operator means that a repeated key would keep its last row. The
    // entry stores the note and display name as pointers, which stay valid because they point to
    // string literals. Comparing with strcmp matters: comparing the pointers would not compare the
    // text.
    for (const auto& row : kCompatRows)
        compatTable[row.key] = { row.tier, row.setupNote, std::strcmp (row.key, kSynplantKey) == 0 ? kSynplantDisplayName : nullptr };
}

// Undoes the scrambling by applying the same XOR again, since XOR with an equal key byte is its
// own inverse. The plain text exists just in the local array and in the returned string.
juce::String PluginScanner::makersCompatListAddress()
{
    // Read through a volatile pointer: the compiler would otherwise fold the bytes back into the
    // plain text at build time.
    const volatile unsigned char* scrambled = kCompatEndpoint;
    // The element type is one byte wide, so sizeof gives the number of elements, 49. There is no
    // room for a terminator.
    std::array<char, sizeof (kCompatEndpoint)> plain {};
    // The sum is computed as size_t and cut to its low eight bits by the cast. With a start of
    // 0x5a, which is 90, the key would wrap to 0 at index 166, well beyond the present length;
    // longer data would still decode if it were scrambled with the same wrap.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = (char) (scrambled[i] ^ (unsigned char) (kCompatEndpointKey + i));
    // The explicit length is required because the array is not null-terminated.
    return juce::String::fromUTF8 (plain.data(), (int) plain.size());
}

// Returns the address by value, so the caller can use it after the lock is released and a later
// change does not touch a download already under way.
juce::String PluginScanner::getCompatListAddress()
{
    // Held until the return value has been made, so a concurrent set cannot alter the string while
    // it is being copied.
    const std::lock_guard<std::mutex> lock (compatListAddressMutex());
    const auto& address = compatListAddress();
    // Tests whether an address was set, not whether it is empty. An empty one is returned as it is
    // and makes fetchRemoteCompatList stop, instead of falling back to the maker's endpoint.
    return address.has_value() ? *address : makersCompatListAddress();
}

// Takes effect for downloads that read the address afterwards, in every scanner of the process.
// There is no call to unset it; passing makersCompatListAddress() restores the normal behaviour.
void PluginScanner::setCompatListAddress (const juce::String& address)
{
    // The same mutex as in the getter, since scanner workers may be reading the address meanwhile.
    const std::lock_guard<std::mutex> lock (compatListAddressMutex());
    compatListAddress() = address;
}

//==================================================================================================
void PluginScanner::startCompatListFetch()
{
    // The flag is a plain bool, so two callers at once could both pass this test; the callers have
    // to hold scanMutex.
    if (compatFetchStarted)
        return;

    // Set before the thread starts, and not reset when the download fails. A machine without a
    // connection thus makes one attempt per scanner, not one per scan.
    compatFetchStarted = true;

    // Assigning to a std::thread that is still joinable terminates the program, so the slot has to
    // be emptied first.
    if (compatFetchThread.joinable())
        compatFetchThread.join();

    // The thread receives a raw scanner pointer, which is valid because teardown joins this slot
    // before the scanner is deleted. The async state is passed as a shared pointer and gets its
    // own reference.
    compatFetchThread = std::thread (compatFetchThreadMain, this, asyncState);
}

// Entry point of the download worker. It wraps the real work so that no exception leaves the
// thread.
void PluginScanner::compatFetchThreadMain (PluginScanner* scanner, std::shared_ptr<AsyncCallbackState> state)
{
    // An exception that escapes a thread function ends the whole process. The list is optional, so
    // a failure such as running out of memory is dropped and the scans go on with the built-in
    // table.
    try
    {
        scanner->fetchRemoteCompatList();
    }
    catch (...)
    {
    }

    // Gives up this thread's reference on both the normal and the failed path. A merge that is
    // already queued holds a reference of its own.
    state.reset();
}

// Runs on the worker and may block on the network. Cancellation is polled before the request,
// after the connection and after parsing; each early return simply leaves the remote entries as
// they were.
void PluginScanner::fetchRemoteCompatList()
{
    // Teardown may begin before the new thread gets to run, and then no connection should be
    // opened.
    if (isCancelled())
        return;

    // Read once into a local, so the test for emptiness and the request use the same address.
    const auto address = getCompatListAddress();

    if (address.isEmpty())
        return;

    // Blocks until the connection succeeds or fails. inAddress keeps any parameters in the
    // address, which makes this a GET request. The 3000 ms limit applies to connecting and is not
    // a limit for the whole download.
    auto stream = juce::URL (address).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress).withConnectionTimeoutMs (kCompatFetchTimeoutMs));

    // A null stream means that the connection failed. The cancel test follows because connecting
    // can take seconds, while teardown waits to join this thread.
    if (stream == nullptr || isCancelled())
        return;

    juce::MemoryBlock body;
    // Stops at 1,048,576 bytes, which bounds the memory used whatever the server sends. A body cut
    // inside a name or tier loses that record, one cut inside the notes keeps the record with an
    // empty note, and the records before it remain intact.
    stream->readIntoMemoryBlock (body, kMaxCompatListBytes);

    if (body.isEmpty())
        return;

    // Kept non-const so that the table can be moved into the posted callback instead of being
    // copied.
    auto entries = parseRemoteCompatList (body.toString());

    // Avoids queuing a merge for a scanner that is shutting down. It is no guarantee, since
    // cancellation can follow right after it, so the merge tests again.
    if (isCancelled())
        return;

    // The lambda captures the shared state and not the scanner, as the scanner can be deleted
    // while the message waits in the queue. A body without any record is posted too, so the
    // list-changed callback can run without a new entry.
    juce::MessageManager::callAsync ([state = asyncState, parsed = std::move (entries)] { mergeRemoteCompatEntries (state, parsed); });
}

// Scans the text for known member openers instead of building a JSON tree. A record is read in the
// order name, tier, optional notes. Other members between them are passed over, and text after the
// last complete record is ignored, so damaged input yields the entries read so far and not an
// error.
PluginScanner::RemoteCompatTable PluginScanner::parseRemoteCompatList (const juce::String& text)
{
    RemoteCompatTable entries;
    // Works on UTF-8 bytes, so all the positions below are byte offsets, which is what fieldText
    // expects.
    const std::string body = text.toStdString();
    const std::string nameOpener (kNameOpener), tierOpener (kTierOpener), notesOpener (kNotesOpener);
    // Where the search for the next record begins.
    size_t position = 0;

    // For "name":"Serum 2","tier":"verified" at the start of the body, the name opener is found at
    // 0 and is 8 bytes long, so the name spans 8 to 15. The tier opener is at 17, its word spans
    // 25 to 33, and the next search starts at 33. The entry is "serum 2" with tier 0 and an empty
    // note.
    for (;;)
    {
        const auto nameAt = body.find (nameOpener, position);

        // The normal way out: no further record. An empty body leaves here at once and gives an
        // empty table.
        if (nameAt == std::string::npos)
            break;

        const auto nameBegin = nameAt + nameOpener.size();
        // A value ends at the first double quote after its opener.
        const auto nameEnd = body.find ('"', nameBegin);

        // The text ends inside a name, as it can after the size limit has cut it.
        if (nameEnd == std::string::npos)
            break;

        // Starts at the name's closing quote, so a tier written ahead of the name is not looked
        // at.
        const auto tierAt = body.find (tierOpener, nameEnd);

        // With no tier left anywhere in the rest of the text, no later record could be complete
        // either, so the loop can end.
        if (tierAt == std::string::npos)
            break;

        const auto tierBegin = tierAt + tierOpener.size();
        const auto tierEnd = body.find ('"', tierBegin);

        // A tier word without its closing quote may be cut short, so it is not interpreted.
        if (tierEnd == std::string::npos)
            break;

        // A record's notes are its own: the search stops at the next record's name.
        const auto nextName = body.find (nameOpener, tierEnd);
        // The search starts after the tier, so notes are found just when they follow it.
        const auto notesAt = body.find (notesOpener, tierEnd);
        // Stays empty when the record has no notes or they are not closed; the rating is kept in
        // both cases.
        juce::String notes;

        // For the last record nextName is npos, the largest size_t value, so the comparison also
        // holds there without a special case.
        if (notesAt != std::string::npos && notesAt < nextName)
        {
            const auto notesBegin = notesAt + notesOpener.size();
            const auto notesEnd = body.find ('"', notesBegin);

            // Catches notes that lack their closing quote. The next quote is then the one that
            // opens the following record's name opener, which makes notesEnd equal to nextName,
            // and the note is dropped rather than filled with foreign text.
            if (notesEnd != std::string::npos && notesEnd < nextName)
                notes = fieldText (body, notesBegin, notesEnd);
        }

        // Brings the name into the form of the built-in keys. Trimming comes last because
        // fieldText may have turned a separator at either end into a space: " Serum 2|" becomes
        // "serum 2".
        const auto key = fieldText (body, nameBegin, nameEnd).toLowerCase().trim();
        // Overwrites the tier and the notes together, so a repeated name does not mix the values
        // of two records.
        entries[key] = { tierOfWord (body.substr (tierBegin, tierEnd - tierBegin)), notes };
        // Going on from the tier's closing quote is enough, since the notes hold no quote and so
        // cannot contain a name opener. It lies beyond the name just found, so each round advances
        // and the loop ends.
        position = tierEnd;
    }

    return entries;
}

// Runs on the message thread as the last step of a download. It adds to the remote entries but
// does not rate the published plug-ins again; the new entries count for classifications that
// receive a later copy of them.
void PluginScanner::mergeRemoteCompatEntries (const std::shared_ptr<AsyncCallbackState>& state, const RemoteCompatTable& entries)
{
    // Held to the end of the method, callback included. Teardown needs this mutex to clear the
    // owner, so the scanner cannot be cut off halfway through.
    const std::lock_guard<std::mutex> stateLock (state->mutex);
    // Read under the lock; the pointer must not be used after the lock is released.
    auto* scanner = state->owner;

    // The owner is null once teardown has cut the callbacks off. The cancel flag covers the time
    // before that, when teardown has begun but the owner is still set.
    if (scanner == nullptr || scanner->isCancelled())
        return;

    // Declared outside the inner block so that the copy outlives listMutex.
    std::function<void()> listChanged;

    {
        // Scan threads may be copying the remote entries at this moment, and a std::map must not
        // be read while it is being changed.
        const std::lock_guard<std::recursive_mutex> lock (scanner->listMutex);

        // Replaces entries of the same key and leaves other existing ones in place.
        for (const auto& [key, entry] : entries)
            scanner->remoteCompat[key] = entry;

        // Copied under the lock because setListChangedCallback may replace the function at any
        // time; the copy stays callable even then.
        listChanged = scanner->onListChanged;
    }

    // Called after listMutex is released, so scan threads are not held up while the receiver
    // works. The state's mutex is still locked and is not recursive, so the callback must not tear
    // this scanner down. The test is needed because calling an empty std::function throws.
    if (listChanged)
        listChanged();
}
