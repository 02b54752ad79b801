// Voice settings panel: the ROUTES tab's routes and rows. Each of the eleven voice routes has a
// switch, a smoothing knob, a curve pad and a destination box; the rows show the routes the user
// listed (the editor's routeSlots) in the user's order, and the detail area shows the selected
// route. Also the options built with the routes but shown elsewhere (TRACK's consonant and
// voiceless options, OUT's 14-bit pairs).
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "tuning/PitchText.h"

#include <algorithm>

namespace
{
// Builds the controls of every route once and from then on only fills, shows and hides them. Two
// kinds of index meet here: switches, knobs, pads and destination boxes go by route, while
// rowSourceBoxes go by row and find their route through the editor's routeSlots. addRoute and
// swapRowRoute edit that list and then call refreshRouteRows, which brings the boxes and their
// visibility in line and hands over to refreshRouteDetail for the selected route. Being listed and
// being on are separate: a listed route can be switched off, and its flag lives in the engine.
const char* const kRouteNames[] = { "LOUD", "OPEN", "JAW", "TONGUE", "NOISE", "PITCH", "GROWL", "RESO", "BEND", "CLIP", "PUNCH" };

// Indexed by route like the names above, so a route that is added or moved has to be added or
// moved in both tip tables as well.
const char* const kRouteHelps[] = {
    "LOUD - how loud you are, after the Input curve. The workhorse: volume, filter cutoff, pressure.",
    "OPEN - how open the sound is. Rises as a vowel opens up or the tone gets edge; a natural filter driver.",
    "JAW - jaw openness (F1): closed 'ee' to open 'ah'. Slow, deliberate shaping.",
    "TONGUE - tongue front/back (F2): back 'oo' to front 'ee'. The vowel axis; good for wavetable or formant sweeps.",
    "NOISE - how much of the sound is air rather than tone: s, sh, f, whispers. Made to drive a noise oscillator's level.",
    "PITCH - your sung pitch as a position in your range, low to high, sent as a CC (the note itself is separate).",
    "GROWL - roughness and rasp in the voice. Distortion amount loves it.",
    "RESO - formant prominence: how focused and resonant the tone is.",
    "BEND - distance from the note's centre, signed: vibrato and scoops as a CC.",
    "CLIP - how hard the input drives toward clipping; a grit detector.",
    "PUNCH - attack strength: spikes on a hard onset, then decays.",
};

// buildRouteControls checks for PITCH before it reads this table, so the null entry is not turned
// into a tip.
const char* const kSwitchTips[] = {
    "Loudness (dB-mapped) drives MPE channel pressure.",
    "Spectral brightness centroid (oo=0, ee=1) - the simple 1-D vowel dial. Use JAW+TONGUE for the true 2-D vowel space; all three "
    "are mappable at once.",
    "LPC formant F1 - jaw openness, ABSOLUTE 250-900 Hz (formants don't follow pitch). Map to a bandpass over that range, KEYTRACK "
    "OFF. Pairs with TONGUE/F2 for the full vowel space.",
    "LPC formant F2 - tongue front/back, ABSOLUTE 700-2500 Hz (formants don't follow pitch - that's why vowels survive a melody). Map "
    "to a bandpass sweeping that range, KEYTRACK OFF. With JAW on F1 (250-900 Hz) the two recreate the vowel space.",
    "Voicelessness - breath, /s/ /sh/ /f/, anything loud but unpitched - drives CC2. Map CC2 to your synth's noise oscillator level; "
    "map it INVERTED to osc A/B level for a pitched<->noise crossfade.",
    nullptr,   // PITCH: its register's ends are named as the key column names them (pitchRouteTip)
    "Period-doubling depth - vocal fry / false-fold growl. The tracker already measures it (it's what octave-error logic fights); map "
    "to ring-mod amount, FM depth or drive and SNARL.",
    "Formant prominence: pressed/twangy phonation = sharp resonances (high), breathy/relaxed = wide (low). Map to your formant filter "
    "resonance or the inverse-bed's notch gain - vowels get MORE pronounced exactly when you pronounce them more.",
    "How far the voice is bent from the note it is sounding, +/-2 semitones with the middle meaning in tune.\nUnlike PITCH, which is "
    "where you are in your range, BEND follows the note: vibrato, scoops and falls become modulation whatever note you sing.",
    "How hard you are driving the input into the ceiling - leaning into the mic as a performance gesture.\nMeasured as the mean "
    "excess above a -3 dB knee, so it rises smoothly; the floating-point gain keeps the take clean while this reads hot. Map it to "
    "distortion drive or saturation.",
    "Plosive bursts - the release of /p/ /t/ /k/ - as an impulse.\nIt looks for a closure, a broadband transient and a return to "
    "silence, so a sustaining fricative such as /s/ is rejected. Try a transient shaper, drive or a filter envelope, and set this "
    "route's print rate to Hard attacks or faster.",
};

// The last entry describes a length because PUNCH uses its smoothing slot as a decay; its knob
// still shows 0 to 100 %.
const char* const kSmoothTips[] = {
    "Lag on the Pressure output: low = tight dynamics, high = steady macro control.",
    "Lag on the Mouth/Slide output: low = fast vowel articulation, high = smooth sweeps.",
    "Lag on the Jaw output. Keep LOW - consonant identity lives in fast formant movement.",
    "Lag on the Tongue output. Keep LOW - consonant identity lives in fast formant movement.",
    "Lag on the Noise output: low = crisp consonant bursts, high = washy swells.",
    "Lag on the Pitch route output.",
    "Lag on the Growl route output.",
    "Lag on the Reso output.",
    "Lag on the Bend output.",
    "Lag on the Clip output.",
    "How long each punch rings, 20 ms to 400 ms. An impulse has no meaningful lag-smoothing, so this slot is a decay rather than a "
    "Smooth: short is a click, long is a swell.",
};

const char* const kInvertTip = "Send 127-value instead, to drive a synth parameter DOWN as the voice gets noisier.";
const char* const kVowelTip = "Autotune for vowels: pulls the measured jaw/tongue point toward the nearest vowel (oo/ee/eh/ah/oh). Full "
                              "strength near a vowel, fades between them - glides survive, landings get pronounced. Watch the map: "
                              "ghost = sung, bright = sent.";
const char* const kLockTip = "How far to lean on your CALIBRATED vowel shapes rather than the measured formant peaks.\n"
                             "0 means peaks only. The calibrated shape takes over only on a confidently identified, well-lit, held "
                             "vowel and hands back to the peaks as soon as the voice moves: raise it if sustained vowels sound "
                             "scratchy, lower it if vowels feel snapped.";
const char* const kHoldTip = "Note-off follows Gate OFF alone: voiceless sounds that keep level (/s/ /t/ /f/) sustain the note instead of "
                             "chopping it, and the NOISE route voices them. Turn off for hard staccato gating.";
const char* const kVoicelessTip = "A deliberate /sss/ with no pitch fires a note within ~6 ms (at your last sung pitch) so the NOISE route "
                                  "can voice it - no more waiting for the tracker to find pitch in pure noise.\n\n"
                                  "Needs the NOISE route switched on: this option decides when the note fires, the route makes the sound.\n\n"
                                  "It has its own detector and ignores Clarity and Breath, but Gate On still applies.";
const char* const kCc14Tip = "Send CC1-31 targets as high-res pairs (CC + CC+32): 16384 steps instead of 128, erasing the staircase that "
                             "rings resonant filters.\nIt only helps if the synth reads 14-bit CC; CC74 and CCs above 31 stay 7-bit.";
const char* const kAddRouteTip = "Add a row and choose which voice signal drives it.";

// Compared with the route number, so it holds only while these three routes stay at the end of the
// order.
constexpr int kRoutesWithHeldOutput = 8;   // LOUD .. RESO report what they send; BEND, CLIP, PUNCH only their input

// A linear search is enough, since addRoute takes a route only once and the list stays at eleven
// entries or fewer.
bool isListed (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

/** The PITCH switch's tip: the register it reads runs from note 36 to note 84. */
juce::String pitchRouteTip()
{
    return "Absolute register: where the performance sits between " + noteNameForPitch (36) + " and " + noteNameForPitch (84)
           + " (transpose applied). Map to anything that should follow how HIGH you are - brightness, width, sample morph.";
}
} // namespace

juce::String routeDisplayName (int route)
{
    // Out-of-range numbers are clamped: -1 gives LOUD and 20 gives PUNCH, instead of a read
    // outside the table.
    return kRouteNames[juce::jlimit (0, VoiceSettingsComponent::kNumRoutes - 1, route)];
}

juce::String routeRowTooltip (int route)
{
    return juce::String (kRouteHelps[juce::jlimit (0, VoiceSettingsComponent::kNumRoutes - 1, route)])
           + "\n\nThe dropdown swaps which signal drives this row.";
}

//==================================================================================================
void VoiceSettingsComponent::buildRouteControls()
{
    auto& eng = engine();

    for (int r = 0; r < kNumRoutes; ++r)
    {
        auto& toggle = routeSwitches[(size_t) r];
        toggle.setButtonText ({});
        toggle.setTooltip (r == VoiceEngine::routePitch ? pitchRouteTip() : juce::String (kSwitchTips[r]));
        // The engine holds the truth when the panel is built. The switch copies it without
        // notification, so building the panel does not run the handler.
        toggle.setToggleState (eng.routeOnFlag (r).load(), juce::dontSendNotification);
        // The toggle has already flipped when onClick runs, so its state is the new one to store.
        // Using a switch also selects its route, which brings that route's pad and knob into the
        // detail area.
        toggle.onClick = [this, r]
        {
            engine().routeOnFlag (r).store (routeSwitches[(size_t) r].getToggleState());
            selectedRoute = r;
            refreshRouteDetail();
        };
        addAndMakeVisible (toggle);

        auto& knob = routeSmoothKnobs[(size_t) r];
        // The engine keeps smoothing as 0 to 1 and the knob shows percent: 0.25 appears as 25, and
        // the handler divides by 100 on the way back.
        buildKnob (knob, 0.0, 100.0, 1.0, eng.routeSmoothing (r).load() * 100.0, " %", kSmoothTips[r]);
        knob.onValueChange = [this, r] { engine().routeSmoothing (r).store ((float) routeSmoothKnobs[(size_t) r].getValue() / 100.0f); };

        auto& pad = routePads[(size_t) r];
        pad.onCurveChanged = [this, r] (const float* samples, int count) { publishCurve33 (engine().getRouteCurve (r), samples, count); };
        // The pad asks for live values through these callbacks, so nothing here has to push them
        // to it.
        pad.liveInput = [this, r] { return engine().routeInput[(size_t) r].load(); };
        if (r < kRoutesWithHeldOutput)
        {
            // A held note below zero means that none is sounding.
            pad.noNoteSounding = [this] { return engine().heldNote.load() < 0; };
            pad.heldOutput = [this, r] { return engine().routeOutput[(size_t) r].load(); };
        }
        addAndMakeVisible (pad);

        // This also adds the box to the panel, so no addAndMakeVisible follows for it.
        addRouteDestinationBox (routeDestinationBoxes[(size_t) r], r);
    }

    // Ties a toggle to an engine flag. Both are captured by reference and the handler outlives
    // this method, so whatever is passed has to live as long as the toggle can be clicked; the
    // calls below pass members of the panel and of the engine.
    const auto option = [this] (juce::ToggleButton& toggle, const char* tip, std::atomic<bool>& setting)
    {
        toggle.setTooltip (tip);
        toggle.setToggleState (setting.load(), juce::dontSendNotification);
        toggle.onClick = [&toggle, &setting] { setting.store (toggle.getToggleState()); };
        addAndMakeVisible (toggle);
    };
    // Unlike the three after it, this toggle is tied to a route: refreshRouteDetail shows it only
    // while NOISE is selected.
    option (invertCcToggle, kInvertTip, eng.noiseInvert);
    option (holdThroughConsonantsToggle, kHoldTip, eng.offOnGateOffOnly);
    option (voicelessStartsToggle, kVoicelessTip, eng.noiseStartsNotes);
    option (cc14BitToggle, kCc14Tip, eng.cc14bit);

    for (int row = 0; row < kNumRoutes; ++row)
    {
        auto& box = rowSourceBoxes[(size_t) row];
        // Each row offers all routes, listed ones too, because picking a listed one makes two rows
        // trade places. Ids are route + 1, as 0 means no selection.
        for (int r = 0; r < kNumRoutes; ++r)
            box.addItem (kRouteNames[r], r + 1);
        // The row number stands in for a route until refreshRouteRows sets the tip of the route
        // that is really listed there.
        box.setTooltip (routeRowTooltip (row));
        box.onChange = [this, row] { swapRowRoute (row); };
        addAndMakeVisible (box);
    }

    addRouteButton.setTooltip (kAddRouteTip);
    addRouteButton.onClick = [this] { showAddRouteMenu(); };
    addAndMakeVisible (addRouteButton);
}

void VoiceSettingsComponent::buildRouteDetailControls()
{
    auto& eng = engine();
    buildKnob (lockKnob, 0.0, 100.0, 1.0, recorder().vowelLean.load() * 100.0, " %", kLockTip);
    lockKnob.onValueChange = [this]
    {
        // The recorder keeps the setting; its live tracker reads a copy of it.
        const float lock = (float) lockKnob.getValue() / 100.0f;
        // Both copies have to be written. With the recorder's alone the running tracker would keep
        // the old value; with the tracker's alone this knob would start from the old one when the
        // panel is built again.
        recorder().vowelLean.store (lock);
        recorder().tracker.vowelLean.store (lock);
    };

    buildKnob (vowelKnob, 0.0, 100.0, 1.0, eng.vowelTune.load() * 100.0, " %", kVowelTip);
    vowelKnob.onValueChange = [this] { engine().vowelTune.store ((float) vowelKnob.getValue() / 100.0f); };
}

//==================================================================================================
void VoiceSettingsComponent::setRouteEnabled (int route, bool on)
{
    // Changes the engine's flag only. The caller has to set the route's switch as well, as
    // addRoute does, or the two would disagree.
    engine().routeOnFlag (route).store (on);
}

bool VoiceSettingsComponent::isSelectedRouteListed() const
{
    return ! editor.routeSlots.empty() && isListed (editor.routeSlots, selectedRoute);
}

void VoiceSettingsComponent::showAddRouteMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    // Only routes without a row are offered, with route + 1 as the id, which addRoute undoes.
    for (int r = 0; r < kNumRoutes; ++r)
        if (! isListed (editor.routeSlots, r))
            menu.addItem (r + 1, kRouteNames[r]);

    // With all eleven routes listed there is nothing to offer, and no empty menu opens.
    if (menu.getNumItems() == 0)
        return;

    // The answer comes after this method has returned, when the panel may be gone. A dismissed
    // menu answers 0, which addRoute turns away.
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addRouteButton),
                        [safe] (int result)
                        {
                            if (safe != nullptr)
                                safe->addRoute (result);
                        });
}

void VoiceSettingsComponent::addRoute (int itemId)
{
    auto& slots = editor.routeSlots;
    const int route = itemId - 1;
    // The list is checked again because it may have changed while the menu was open. A duplicate
    // would give one route two rows, although it has a single switch and a single destination box.
    if (itemId <= 0 || (int) slots.size() >= kNumRoutes || route >= kNumRoutes || isListed (slots, route))
        return;

    slots.push_back (route);
    setRouteEnabled (route, true);
    // Set without notification, so the switch's onClick does not run; that is why the engine's
    // flag is stored separately above.
    routeSwitches[(size_t) route].setToggleState (true, juce::dontSendNotification);
    selectedRoute = route;
    refreshRouteRows();
}

void VoiceSettingsComponent::swapRowRoute (int row)
{
    auto& slots = editor.routeSlots;
    if (row < 0 || row >= (int) slots.size())
        return;

    const int incoming = rowSourceBoxes[(size_t) row].getSelectedId() - 1;
    const int outgoing = slots[(size_t) row];
    // -1 comes from an empty selection. Picking the route that the row already shows changes
    // nothing either.
    if (incoming < 0 || incoming == outgoing)
        return;

    // If another row holds the incoming route, that row takes the outgoing one, so no route ends
    // up listed twice. With LOUD, JAW, NOISE, picking NOISE in the first row gives NOISE, JAW,
    // LOUD.
    for (size_t j = 0; j < slots.size(); ++j)
    {
        if ((int) j != row && slots[j] == incoming)
        {
            slots[j] = outgoing;
            break;
        }
    }

    slots[(size_t) row] = incoming;
    // The selection follows the pick, so the detail area shows the route that was just chosen.
    selectedRoute = incoming;
    refreshRouteRows();
}

void VoiceSettingsComponent::refreshRouteRows()
{
    const auto& slots = editor.routeSlots;
    const bool onRoutes = activeTab == tabRoutes;

    for (int row = 0; row < kNumRoutes; ++row)
    {
        auto& box = rowSourceBoxes[(size_t) row];
        if (row >= (int) slots.size())
        {
            // Rows past the end of the list are hidden further down; their boxes just rest on the
            // first route.
            box.setSelectedId (1, juce::dontSendNotification);
            continue;
        }
        // Set without notification, or onChange would call swapRowRoute in the middle of the
        // refresh.
        box.setSelectedId (slots[(size_t) row] + 1, juce::dontSendNotification);
        box.setTooltip (routeRowTooltip (slots[(size_t) row]));
    }

    // A route that has left the list cannot stay selected, so the first listed one takes over.
    // With an empty list the selection is kept and refreshRouteDetail hides the detail controls
    // instead.
    if (! slots.empty() && ! isListed (slots, selectedRoute))
        selectedRoute = slots.front();

    for (int r = 0; r < kNumRoutes; ++r)
    {
        // These controls go by route, so a listed route shows its own switch and destination box
        // whichever row it is in.
        const bool listed = onRoutes && isListed (slots, r);
        routeSwitches[(size_t) r].setVisible (listed);
        routeDestinationBoxes[(size_t) r].setVisible (listed);
    }

    // The source boxes go by row: with three routes listed, rows 0 to 2 are visible on the ROUTES
    // tab.
    for (int row = 0; row < kNumRoutes; ++row)
        rowSourceBoxes[(size_t) row].setVisible (onRoutes && row < (int) slots.size());

    // Lays out the rows just shown or hidden. refreshRouteDetail lays out once more after it has
    // changed the detail controls.
    resized();
    refreshRouteDetail();
    repaint();
}

void VoiceSettingsComponent::refreshRouteDetail()
{
    const auto& slots = editor.routeSlots;
    // Checked here as well as in refreshRouteRows, because a switch's onClick comes straight to
    // this method.
    if (! slots.empty() && ! isListed (slots, selectedRoute))
        selectedRoute = slots.front();

    // False on every other tab and when the list is empty, and then all the controls below are
    // hidden.
    const bool shown = activeTab == tabRoutes && ! slots.empty() && isListed (slots, selectedRoute);
    // Every route keeps its own pad and knob, so changing the selection is a matter of visibility,
    // with at most one pair showing.
    for (int r = 0; r < kNumRoutes; ++r)
    {
        routePads[(size_t) r].setVisible (shown && r == selectedRoute);
        routeSmoothKnobs[(size_t) r].setVisible (shown && r == selectedRoute);
    }

    // The remaining controls belong to particular routes: this knob to LOUD, the vowel and lock
    // knobs together to the vowel axes, and the invert toggle to NOISE.
    dynamicsKnob.setVisible (shown && selectedRoute == VoiceEngine::routeLoud);
    vowelKnob.setVisible (shown && isSelectedRouteVowelAxis());
    lockKnob.setVisible (shown && isSelectedRouteVowelAxis());
    invertCcToggle.setVisible (shown && selectedRoute == VoiceEngine::routeNoise);

    // Comes last, so that the layout works with the visibility that has just been decided.
    resized();
    repaint();
}
