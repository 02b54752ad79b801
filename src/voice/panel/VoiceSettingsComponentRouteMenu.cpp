// Voice settings panel: where a route's value goes (destination boxes), the row menu with the
// route's less common options, the panel-wide print detail, and the MIDI-learn sweep that moves a
// route's controller slowly up and down so a synth's learn can see it.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
// Translates between three numberings: destinations (a controller number, or below zero for
// pressure), ComboBox item ids and popup menu ids. A destination box writes straight into the
// engine's route target, which the row menu and the sweep read back. showRouteMenu opens the menu
// asynchronously, and applyRouteMenuChoice carries out the answer on the engine's or the editor's
// settings. A sweep is just the state in sweepingRoute and sweepPhase: the menu sets it, and each
// stepRouteSweep call advances it and sends one value through sendRouteValue.
constexpr int kPressure = -1;
constexpr int kSlideCc = 74;
constexpr int kPanCc = 10;
constexpr int kVoiceChannel = 16;   // the voice note's own channel
constexpr int kGlobalChannel = 1;
constexpr int kPressureFloor = 10;  // the engine never sends less pressure either

// A destination that the item table lacks (a preset may bring any controller) gets an item of its
// own, with this id plus the controller number.
constexpr int kExtraDestinationIdBase = 100;

struct DestinationItem
{
    const char* name;
    // ComboBox item id: unique, below kExtraDestinationIdBase and not 0, which means no selection.
    int id;
    // A controller number, or kPressure for channel pressure.
    int value;
};

// The first two entries have to stay the per-note ones, because addRouteDestinationBox lists them
// by index under its first heading and all others under the second.
const DestinationItem kDestinations[] = {
    { "Pressure (Z)", 1, kPressure }, { "Slide CC74 (Y)", 2, kSlideCc }, { "CC1 Mod", 3, 1 },   { "CC2 Breath", 4, 2 },
    { "CC3", 5, 3 },                  { "CC11 Expr", 6, 11 },            { "CC16", 7, 16 },     { "CC10 Pan", 8, kPanCc },
    { "CC75", 9, 75 },                { "CC76", 10, 76 },
};
// The target for an item id that matches nothing, such as 0 for an empty selection.
constexpr int kFallbackDestination = 76;

enum RouteMenuId
{
    // Each First value is a base to which a table index is added, so the ranges must not overlap:
    // spacing uses 10 to 14, scope 21 to 23, release 30 to 35 and noise 40 to 41. No item uses 0,
    // the result of a dismissed menu.
    menuSweep = 1, menuFlip = 2, menuRemove = 3,
    menuSpacingFirst = 10, menuScopeFirst = 21, menuReleaseFirst = 30, menuNoiseFirst = 40
};

struct Choice
{
    const char* name;
    int value;
};

// Values are milliseconds between points, so 15 gives 1000 / 15, about 67 per second. 0 means that
// the route has no spacing of its own.
const Choice kSpacings[] = { { "Same as all", 0 }, { "Smooth shapes  33 x/sec", 30 }, { "Normal singing  67 x/sec", 15 },
                             { "Hard attacks  125 x/sec", 8 }, { "Everything  250 x/sec", 4 } };
// 0 and 1 are codes and not durations; the larger values are milliseconds.
const Choice kReleases[] = { { "Hold last value", 0 }, { "Drop now", 1 }, { "Hold 250 ms, then drop", 250 },
                             { "Hold 500 ms, then drop", 500 }, { "Hold 1 s, then drop", 1000 }, { "Hold 2 s, then drop", 2000 } };
// The stored scope is the position here plus one. A stored 0 acts like 1, both channels.
const char* const kScopes[] = { "Both channels", "Global (ch1)", "Per-note channel" };
const char* const kNoiseReadings[] = { "Balance - proportion of turbulence (default)", "Amount - scaled by how loud it is" };

const char* const kPrintRates[] = { "Smooth - 33/s", "Normal - 67/s", "Hard attacks - 125/s", "Everything - 250/s" };
// Runs parallel to kPrintRates: item id i + 1 stands for entry i in both.
constexpr int kPrintSpacings[] = { 30, 15, 8, 4 };

// The sweep climbs from 0 to 1 in 36 ticks of the 30 Hz timer and falls back in 36 more.
constexpr float kSweepStep = 0.027777778f;

const char* const kDestinationTip = "Where this route's value goes - mix and match freely (noise to Slide, mouth to Pressure, anything).";
const char* const kPrintLabelTip = "How densely automation is written when a take PRINTS. It does not affect what you hear - live always "
                                   "streams at the tracker's full rate. Individual routes can override this from their row menu.";
const char* const kPrintBoxTip = "PRINT ONLY - it never changes what you hear; live monitoring always streams at the tracker's full rate.\n"
                                 "Each route can override it from its row menu. The spacing applies to the per-note MPE lanes, the "
                                 "timeline CC lanes and the pitch curve alike.\n"
                                 "It is stated in time because it has to keep up with the voice, not the tempo: vowel and formant motion "
                                 "takes 30-80 ms (Normal resolves it), the fastest thing worth keeping is a 5-15 ms attack, and the "
                                 "tracker itself runs at 2.67 ms.";
} // namespace

juce::String routeDestinationName (int destination)
{
    if (destination < 0)
        return "Pressure (Z)";
    switch (destination)
    {
        case kSlideCc: return "Slide CC74 (Y)";
        case kPanCc:   return "CC10 Pan";
        case 1:        return "CC1 Mod";
        case 2:        return "CC2 Breath";
        default:       return "CC" + juce::String (destination);
    }
}

// Returns 0, which no entry uses, for a controller that the table lacks, such as 20. Any negative
// destination finds the pressure entry.
int routeDestinationItemId (int destination)
{
    for (const auto& item : kDestinations)
        if (item.value == destination || (destination < 0 && item.value == kPressure))
            return item.id;
    return 0;
}

int routeDestinationFromItemId (int itemId)
{
    for (const auto& item : kDestinations)
        if (item.id == itemId)
            return item.value;
    // These ids carry the controller number themselves: 120 gives CC20. They cannot clash with the
    // table, whose ids end at 10.
    if (itemId >= kExtraDestinationIdBase && itemId < kExtraDestinationIdBase + 128)
        return itemId - kExtraDestinationIdBase;
    return kFallbackDestination;
}

int voiceRouteCcNumber (GlimmerodeAudioProcessorEditor& editor, int route)
{
    // Negative when the route drives pressure, so callers test the sign before using the result as
    // a controller number.
    return editor.getVoiceEngine().routeTarget (route).load();
}

//==================================================================================================
void VoiceSettingsComponent::addRouteDestinationBox (juce::ComboBox& box, int route)
{
    box.addSectionHeading ("Per-note (MPE)");
    box.addItem (kDestinations[0].name, kDestinations[0].id);
    box.addItem (kDestinations[1].name, kDestinations[1].id);
    box.addSectionHeading ("Global CC");
    for (size_t i = 2; i < std::size (kDestinations); ++i)
        box.addItem (kDestinations[i].name, kDestinations[i].id);

    // A controller the table lacks is shown as what it is: showing another one would hide what the
    // route really sends.
    const int destination = engine().routeTarget (route).load();
    int id = routeDestinationItemId (destination);
    if (id == 0)
    {
        // A target of 20 gets id 120. The limit keeps the id inside the range that
        // routeDestinationFromItemId reads back.
        id = kExtraDestinationIdBase + juce::jlimit (0, 127, destination);
        box.addItem (routeDestinationName (destination), id);
    }
    box.setSelectedId (id, juce::dontSendNotification);

    box.setTooltip (kDestinationTip);
    // The box is captured by reference and the handler runs long after this method, so the caller
    // has to pass a box that lives on, such as a member.
    box.onChange = [this, &box, route] { engine().routeTarget (route).store (routeDestinationFromItemId (box.getSelectedId())); };
    addAndMakeVisible (box);
}

void VoiceSettingsComponent::buildPrintDetail()
{
    buildCaption (printDetailLabel, "Print detail");
    printDetailLabel.setTooltip (kPrintLabelTip);

    for (int i = 0; i < (int) std::size (kPrintRates); ++i)
        printDetailBox.addItem (kPrintRates[i], i + 1);
    printDetailBox.setTooltip (kPrintBoxTip);

    const int spacing = editor.exprSpacingMs;
    // The spacing is sorted into a band and not matched exactly: 10 ms shows as item 3, Hard
    // attacks, and 30 or more as item 1. The stored value itself stays as it is.
    printDetailBox.setSelectedId (spacing < 8 ? 4 : spacing < 15 ? 3 : spacing < 30 ? 2 : 1, juce::dontSendNotification);
    printDetailBox.onChange = [this]
    {
        // The limit turns the id 0 of an empty selection into 1, so the index stays within 0 to 3.
        editor.exprSpacingMs = kPrintSpacings[juce::jlimit (1, 4, printDetailBox.getSelectedId()) - 1];
    };
    addAndMakeVisible (printDetailBox);
}

//==================================================================================================
bool VoiceSettingsComponent::canSweepRoute (int route) const
{
    const int destination = voiceRouteCcNumber (editor, route);
    // The first test rules out pressure, which is negative.
    return destination >= 0 && destination != kSlideCc && destination != kPanCc;
}

juce::PopupMenu VoiceSettingsComponent::buildRouteMenu (int row) const
{
    juce::PopupMenu menu;
    const auto& slots = editor.routeSlots;
    if (row < 0 || row >= (int) slots.size())
        return menu;

    const int r = slots[(size_t) row];
    const int destination = voiceRouteCcNumber (editor, r);
    const auto& eng = engine();
    const bool sweeping = r == sweepingRoute;

    // A route being swept keeps this item enabled whatever its destination is now. Otherwise,
    // moving it to pressure in mid-sweep would leave no way to stop the sweep from here.
    menu.addItem (menuSweep, sweeping ? "Stop sweeping (MIDI Learn)" : "MIDI Learn - sweep this CC", canSweepRoute (r) || sweeping, sweeping);

    juce::PopupMenu spacing;
    // Ticks need an exact match, so a spacing that is not in the table leaves every item unticked.
    for (int i = 0; i < (int) std::size (kSpacings); ++i)
        spacing.addItem (menuSpacingFirst + i, kSpacings[i].name, true, editor.routeSpacingMs[(size_t) r] == kSpacings[i].value);
    menu.addSubMenu ("Print detail (this route)", spacing);

    if (r == VoiceEngine::routeNoise)
    {
        juce::PopupMenu noise;
        for (int i = 0; i < (int) std::size (kNoiseReadings); ++i)
            noise.addItem (menuNoiseFirst + i, kNoiseReadings[i], true, eng.noiseMode.load() == i);
        menu.addSubMenu ("Noise reading", noise);
    }

    juce::PopupMenu release;
    for (int i = 0; i < (int) std::size (kReleases); ++i)
        release.addItem (menuReleaseFirst + i, kReleases[i].name, true, eng.routeReleaseMs[(size_t) r].load() == kReleases[i].value);
    menu.addSubMenu ("When the note ends", release);

    // sendRouteValue sends pressure and slide on the voice channel alone, so a choice of channel
    // would have no effect on them.
    if (destination >= 0 && destination != kSlideCc)
    {
        juce::PopupMenu scope;
        // Stored scopes start at 1 and list positions at 0: scope 3 ticks position 2, while 0 and
        // 1 both tick position 0.
        const int ticked = juce::jmax (eng.routeCcScope[(size_t) r].load() - 1, 0);
        for (int i = 0; i < (int) std::size (kScopes); ++i)
            scope.addItem (menuScopeFirst + i, kScopes[i], true, i == ticked);
        menu.addSubMenu ("CC channel (this route)", scope);
    }

    menu.addSeparator();
    menu.addItem (menuFlip, "Flip direction", true, eng.routeInvert[(size_t) r].load());
    menu.addSeparator();
    menu.addItem (menuRemove, "Remove this route");
    return menu;
}

void VoiceSettingsComponent::showRouteMenu (int row)
{
    if (row < 0 || row >= (int) editor.routeSlots.size())
        return;

    // Captured along with the row, because the list can change while the menu is open and the row
    // could then hold another route.
    const int route = editor.routeSlots[(size_t) row];
    auto menu = buildRouteMenu (row);
    menu.setLookAndFeel (&lookAndFeel);

    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea (localAreaToGlobal (routeMenuGlyphs[(size_t) row])),
                        [safe, row, route] (int result)
                        {
                            if (safe != nullptr)
                                safe->applyRouteMenuChoice (row, route, result);
                        });
}

void VoiceSettingsComponent::applyRouteMenuChoice (int row, int route, int itemId)
{
    // 0 is a dismissed menu. The route is checked because it indexes the arrays below.
    if (itemId == 0 || ! juce::isPositiveAndBelow (route, kNumRoutes))
        return;

    auto& eng = engine();
    const auto entry = (size_t) route;

    if (itemId == menuSweep)
    {
        if (route == sweepingRoute)
        {
            sweepingRoute = -1;
        }
        else
        {
            selectedRoute = route;
            // sweepingRoute holds a single route, so starting here ends a sweep on another one.
            sweepingRoute = route;
            sweepPhase = 0.0f;
        }
    }
    else if (itemId == menuFlip)
    {
        eng.routeInvert[entry].store (! eng.routeInvert[entry].load());
    }
    else if (itemId == menuRemove)
    {
        // Switched off before the row goes, because an unlisted route has no visible switch to
        // turn it off with.
        setRouteEnabled (route, false);
        routeSwitches[entry].setToggleState (false, juce::dontSendNotification);
        if (row >= 0 && row < (int) editor.routeSlots.size())
            editor.routeSlots.erase (editor.routeSlots.begin() + row);
        // This ends in a repaint, so the one at the bottom can be skipped.
        refreshRouteRows();
        return;
    }
    else if (itemId >= menuSpacingFirst && itemId < menuSpacingFirst + (int) std::size (kSpacings))
    {
        // Item 12 is index 2, Normal singing, and stores 15. The spacing belongs to the editor,
        // which has to store it, while scope, release and noise reading go to the engine.
        editor.routeSpacingMs[entry] = kSpacings[itemId - menuSpacingFirst].value;
        editor.storeRouteSlotsAndSpacing();
    }
    else if (itemId >= menuScopeFirst && itemId < menuScopeFirst + (int) std::size (kScopes))
    {
        eng.routeCcScope[entry].store (itemId - menuScopeFirst + 1);
    }
    else if (itemId >= menuReleaseFirst && itemId < menuReleaseFirst + (int) std::size (kReleases))
    {
        eng.routeReleaseMs[entry].store (kReleases[itemId - menuReleaseFirst].value);
    }
    else if (itemId >= menuNoiseFirst && itemId < menuNoiseFirst + (int) std::size (kNoiseReadings))
    {
        eng.noiseMode.store (itemId - menuNoiseFirst);
    }

    repaint();
}

//==================================================================================================
void VoiceSettingsComponent::stepRouteSweep()
{
    if (sweepingRoute < 0)
        return;

    sweepPhase += kSweepStep;
    // Subtracting 2 instead of setting 0 keeps the overshoot, so the pace stays even across the
    // wrap.
    if (sweepPhase >= 2.0f)
        sweepPhase -= 2.0f;
    // The second half of the phase is mirrored: 0.25 sends 0.25 on the way up, and 1.75 sends 0.25
    // on the way down.
    sendRouteValue (sweepingRoute, sweepPhase <= 1.0f ? sweepPhase : 2.0f - sweepPhase);
}

void VoiceSettingsComponent::sendRouteValue (int route, float x)
{
    const int destination = voiceRouteCcNumber (editor, route);
    // 0.5 gives 63.5, which rounds to 64. An x outside 0 to 1 ends at 0 or 127.
    const int v = juce::jlimit (0, 127, (int) std::round (x * 127.0f));

    if (destination < 0)
    {
        editor.sendVoiceMidi (juce::MidiMessage::channelPressureChange (kVoiceChannel, juce::jmax (v, kPressureFloor)));
        return;
    }
    if (destination == kSlideCc)
    {
        editor.sendVoiceMidi (juce::MidiMessage::controllerEvent (kVoiceChannel, kSlideCc, v));
        return;
    }

    // A route number out of range counts as scope 0 and goes to both channels.
    const int scope = juce::isPositiveAndBelow (route, kNumRoutes) ? engine().routeCcScope[(size_t) route].load() : 0;
    const int controller = destination & 0x7f;
    // Testing for the excluded channel lets 0 and 1 reach both: scope 2 sends on channel 1 only,
    // scope 3 on channel 16 only.
    if (scope != 3)
        editor.sendVoiceMidi (juce::MidiMessage::controllerEvent (kGlobalChannel, controller, v));
    if (scope != 2)
        editor.sendVoiceMidi (juce::MidiMessage::controllerEvent (kVoiceChannel, controller, v));
}
