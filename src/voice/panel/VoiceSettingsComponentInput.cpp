// Voice settings panel: the INPUT tab. Gain and filters, the dynamics curve and its presets, the
// note gates with their link, the loudness range with its anchor, the level window and the voice
// bus; plus DYNAMICS, which the ROUTES tab shows for the LOUD route.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// levelOnPad and the pad's onGateMoved callback both use this as the bottom of a 60 dB axis, so
// the two directions of the conversion stay in step when it changes.
constexpr double kGateFloorDb = -60.0;      // gates shown below this open at it
constexpr double kSilentDb = -100.0;        // at or below: gate 0 (none)
constexpr double kMinRangeSpanDb = 6.0;     // FULL stays at least this far above QUIET
constexpr double kQuietMinDb = -72.0;
constexpr double kHighCutOff = 19500.0;     // HIGH CUT at or above: filter off
constexpr double kHighCutTop = 20000.0;
constexpr double kHighCutKiloStart = 1000.0;

// One response curve as five points, level in on x and level out on y, both 0..1. The x values
// rise from 0 to 1, and an x belongs to the y at the same index.
struct DynamicsCurvePreset
{
    const char* name;
    std::array<float, 5> xs, ys;
};

// The combo box uses index + 1 as item id and editor.curvePreset keeps that id, so reordering the
// rows changes which curve a kept id selects. The first row is the identity curve and also the
// fallback in applyCurvePreset.
const DynamicsCurvePreset kCurvePresets[] = {
    { "Linear (off)",          { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } },
    { "Voice - gate & punch",  { 0.0f, 0.125f, 0.5f, 0.75f, 1.0f }, { 0.0f, 0.0f, 0.58f, 0.88f, 0.97f } },
    { "S-Curve - punch",       { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, { 0.0f, 0.10f, 0.5f, 0.90f, 1.0f } },
    { "Soft Compress",         { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, { 0.0f, 0.38f, 0.60f, 0.78f, 0.92f } },
    { "Hard Compress",         { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, { 0.0f, 0.52f, 0.72f, 0.85f, 0.94f } },
    { "Expander / de-noise",   { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, { 0.0f, 0.04f, 0.30f, 0.72f, 1.0f } },
};
constexpr int kNumCurvePresets = (int) std::size (kCurvePresets);

// Decibels to linear amplitude: -20 dB gives 0.1 and -6 dB about 0.5. The gate knobs start at -72
// dB, above the silent limit, so their lowest setting gives about 0.00025 and not 0.
float dbToGate (double db)
{
    return db > kSilentDb ? (float) std::pow (10.0, db / 20.0) : 0.0f;
}

double gateToDb (float amplitude)
{
    // Zero is caught first because its logarithm is minus infinity; 0.1 gives -20 dB.
    return amplitude > 0.0f ? juce::jmax (kGateFloorDb, 20.0 * std::log10 ((double) amplitude)) : kGateFloorDb;
}

/** A gate or a level as a position 0..1 on the dynamics pad's output axis (-60 dB at the bottom). */
float levelOnPad (float amplitude)
{
    // An amplitude of 0.1 is -20 dB, and (-20 + 60) / 60 puts it at 0.67; 0.001 and below sit at
    // 0, full scale at 1. There is no upper clamp, so an amplitude over 1 gives a position over 1.
    return amplitude > 0.0f ? (float) ((juce::jmax (20.0 * std::log10 ((double) amplitude), kGateFloorDb) - kGateFloorDb) / -kGateFloorDb)
                            : 0.0f;
}

const char* const kCurvePresetTip = "Envelope in -> out. S-Curve EXPANDS (sharper attacks/releases); Compress evens dynamics; "
                                    "Expander pushes the floor down. Drag the dots - X snaps to the grid.";
const char* const kBusTip = "Which Glimmerode FX send this instance listens to.\n"
                            "Put Glimmerode FX on the track carrying your mic and set it to the same bus.\n"
                            "Several instances can each take their own send, so two performers can drive separate instruments in one project.";
const char* const kAnchorTip = "Anchors the bottom of Loudness Range to the note gate: whatever is loud enough to START a note is "
                               "where expression begins. While on, QUIET is read-only and rides Note On.";
const char* const kGateLinkTip = "Links Note Off to Note On - one gate level, zero hysteresis, the snappiest response. Untick to give "
                                 "sustains a lower release threshold that survives consonants.";
} // namespace

//==================================================================================================
void VoiceSettingsComponent::buildInputControls()
{
    auto& rec = recorder();
    auto& eng = engine();

    rec.autoGain.store (false);
    manualGainDb = rec.inputGainDb.load();
    buildKnob (gainKnob, -12.0, 48.0, 0.1, manualGainDb, " dB", {});
    gainKnob.onValueChange = [this]
    {
        manualGainDb = (float) gainKnob.getValue();
        recorder().inputGainDb.store (manualGainDb);
    };

    buildKnob (lowCutKnob, 0.0, 200.0, 1.0, rec.hpfHz.load(), " Hz", {});
    lowCutKnob.onValueChange = [this] { recorder().hpfHz.store ((float) lowCutKnob.getValue()); };

    // Off is stored as 0, which lies below the knob's range, so it is shown as the top position,
    // which reads "Off".
    const float storedHighCut = rec.lpfHz.load();
    buildKnob (highCutKnob, 800.0, kHighCutTop, 50.0, storedHighCut >= kHighCutKiloStart ? storedHighCut : kHighCutTop, {}, {});
    highCutKnob.onValueChange = [this]
    {
        // The top end of the travel means off: 19500 stores 0, while 19450 stores 19450.
        const double v = highCutKnob.getValue();
        recorder().lpfHz.store (v >= kHighCutOff ? 0.0f : (float) v);
    };
    highCutKnob.textFromValueFunction = [] (double v) -> juce::String
    {
        if (v >= kHighCutOff)
            return "Off";
        if (v >= kHighCutKiloStart)
            return juce::String (v / 1000.0, 1) + "k";
        return juce::String ((int) v);
    };
    // buildKnob set the value before the text function existed, so the text has to be refreshed by
    // hand to show it in this form.
    highCutKnob.updateText();

    dynamicsPad.showAxisLabels = true;
    dynamicsPad.gateLevel = [this] (int gate) { return levelOnPad (gate == 0 ? engine().gateOn.load() : engine().gateOff.load()); };
    // Gate 0 is NOTE ON, the other NOTE OFF. This inverts levelOnPad: 0.67 becomes 0.67 * 60 - 60,
    // about -20 dB. Going through the knob with a synchronous notification runs its handler, so
    // the engine store, the link and the anchor act as if the knob had been turned.
    dynamicsPad.onGateMoved = [this] (int gate, float level)
    {
        (gate == 0 ? noteOnKnob : noteOffKnob).setValue (level * -kGateFloorDb + kGateFloorDb, juce::sendNotificationSync);
    };
    dynamicsPad.onCurveChanged = [this] (const float* samples, int count) { recorder().publishInputCurve (samples, count); };
    dynamicsPad.liveInput = [this] { return levelOnPad (juce::jmax (0.001f, recorder().peakHold.load())); };
    addAndMakeVisible (dynamicsPad);

    // Ids start at 1 because a ComboBox reserves 0 for "nothing selected".
    for (int i = 0; i < kNumCurvePresets; ++i)
        curvePresetBox.addItem (kCurvePresets[i].name, i + 1);
    curvePresetBox.setTooltip (kCurvePresetTip);
    curvePresetBox.onChange = [this]
    {
        editor.curvePreset = curvePresetBox.getSelectedId();
        applyCurvePreset();
    };
    addAndMakeVisible (curvePresetBox);

    buildKnob (noteOnKnob, -72.0, -6.0, 0.5, gateToDb (eng.gateOn.load()), " dB", {});
    // NOTE ON leads: it stores its own gate, copies itself to NOTE OFF when linked, then carries
    // QUIET along when anchored. buildDynamicsControls and anchorToggle also call this handler
    // directly, so it must work without a real change of value.
    noteOnKnob.onValueChange = [this]
    {
        const double db = noteOnKnob.getValue();
        engine().gateOn.store (dbToGate (db));
        if (editor.gateSame)
            noteOffKnob.setValue (db, juce::sendNotificationSync);
        if (editor.anchorQuiet)
            setQuietLevel (db);
    };

    buildKnob (noteOffKnob, -72.0, -6.0, 0.5, gateToDb (eng.gateOff.load()), " dB", {});
    noteOffKnob.setEnabled (! editor.gateSame);
    noteOffKnob.onValueChange = [this] { engine().gateOff.store (dbToGate (noteOffKnob.getValue())); };
}

// Has to run after buildInputControls: its last step calls noteOnKnob.onValueChange without a
// test, and calling an empty std::function throws.
void VoiceSettingsComponent::buildDynamicsControls()
{
    auto& eng = engine();

    buildKnob (dynamicsKnob, 0.0, 100.0, 1.0, eng.loudPeakMix.load() * 100.0, " % peak", {});
    dynamicsKnob.onValueChange = [this] { engine().loudPeakMix.store ((float) dynamicsKnob.getValue() / 100.0f); };

    buildKnob (averagingKnob, 3.0, 21.0, 1.0, recorder().levelWindowMs.load(), " ms", {});
    averagingKnob.onValueChange = [this] { recorder().setLevelWindowMs ((float) averagingKnob.getValue()); };

    for (int bus = 0; bus < 8; ++bus)
        busBox.addItem ("Bus " + voiceBusLetter (bus), bus + 1);
    // Selected without notification, so opening the panel does not write the bus back.
    busBox.setSelectedId (editor.getVoiceBusIndex() + 1, juce::dontSendNotification);
    busBox.setTooltip (kBusTip);
    busBox.onChange = [this] { editor.setVoiceBusIndex (busBox.getSelectedId() - 1); };
    if (isPlugin())
        addAndMakeVisible (busBox);
    else
        addChildComponent (busBox);

    buildKnob (quietKnob, kQuietMinDb, -6.0, 0.5, eng.loudRangeLowDb.load(), " dB", {});
    quietKnob.setEnabled (! editor.anchorQuiet);
    quietKnob.onValueChange = [this] { setQuietLevel (quietKnob.getValue()); };

    buildKnob (fullKnob, -30.0, 0.0, 1.0, eng.loudRangeHighDb.load(), " dB", {});
    // FULL pushes QUIET down to keep the 6 dB span. With QUIET at -20, turning FULL to -25 moves
    // QUIET to -31 and leaves FULL at -25. Both knobs are written without notification, so neither
    // handler runs again.
    fullKnob.onValueChange = [this]
    {
        auto& e = engine();
        const double top = fullKnob.getValue();
        if (top < e.loudRangeLowDb.load() + kMinRangeSpanDb)
        {
            e.loudRangeLowDb.store ((float) juce::jmax (top - kMinRangeSpanDb, kQuietMinDb));
            quietKnob.setValue (e.loudRangeLowDb.load(), juce::dontSendNotification);
        }
        e.loudRangeHighDb.store ((float) juce::jmax (e.loudRangeLowDb.load() + kMinRangeSpanDb, top));
        fullKnob.setValue (e.loudRangeHighDb.load(), juce::dontSendNotification);
        repaint (gateMeterArea.expanded (2));
    };

    for (auto* toggle : { &anchorToggle, &gateLinkToggle })
    {
        // The toggles borrow this look without owning it, so it has to be detached from them
        // before linkLnF is destroyed.
        toggle->setLookAndFeel (&linkLnF);
        toggle->setButtonText ({});
        addAndMakeVisible (*toggle);
    }

    anchorToggle.setToggleState (editor.anchorQuiet, juce::dontSendNotification);
    anchorToggle.setTooltip (kAnchorTip);
    // Ticking the anchor runs NOTE ON's handler by hand, because setting that knob to the value it
    // already has would notify nobody.
    anchorToggle.onClick = [this]
    {
        editor.anchorQuiet = anchorToggle.getToggleState();
        quietKnob.setEnabled (! editor.anchorQuiet);
        if (editor.anchorQuiet && noteOnKnob.onValueChange)
            noteOnKnob.onValueChange();
    };

    gateLinkToggle.setToggleState (editor.gateSame, juce::dontSendNotification);
    gateLinkToggle.setTooltip (kGateLinkTip);
    gateLinkToggle.onClick = [this]
    {
        editor.gateSame = gateLinkToggle.getToggleState();
        noteOffKnob.setEnabled (! editor.gateSame);
        if (editor.gateSame)
            noteOffKnob.setValue (noteOnKnob.getValue(), juce::sendNotificationSync);
    };

    // NOTE OFF and QUIET follow NOTE ON from the moment the panel opens.
    if (editor.gateSame || editor.anchorQuiet)
        noteOnKnob.onValueChange();
}

//==================================================================================================
void VoiceSettingsComponent::applyCurvePreset()
{
    // With nothing selected the id is 0 and the index -1, and the clamp picks the first row, the
    // linear curve.
    const auto& preset = kCurvePresets[juce::jlimit (0, kNumCurvePresets - 1, curvePresetBox.getSelectedId() - 1)];
    dynamicsPad.setPoints (preset.xs, preset.ys);
}

// The mirror of FULL's handler: here QUIET pushes FULL up. With FULL at -12, a QUIET of -10 raises
// FULL to -4. FULL stops at 0 dB, which holds QUIET to -6. Both the QUIET knob and an anchored
// NOTE ON come through here; the knob is written without notification because its handler is this
// method.
void VoiceSettingsComponent::setQuietLevel (double db)
{
    auto& e = engine();
    if (db > e.loudRangeHighDb.load() - kMinRangeSpanDb)
    {
        e.loudRangeHighDb.store ((float) juce::jmin (db + kMinRangeSpanDb, 0.0));
        fullKnob.setValue (e.loudRangeHighDb.load(), juce::dontSendNotification);
    }
    e.loudRangeLowDb.store ((float) juce::jmin ((double) e.loudRangeHighDb.load() - kMinRangeSpanDb, db));
    quietKnob.setValue (e.loudRangeLowDb.load(), juce::dontSendNotification);
    repaint (gateMeterArea.expanded (2));
}

//==================================================================================================
namespace
{
constexpr int kRoundTripWaitTicks = 3 * VoiceSettingsComponent::kTimerHz;   // a return later than 3 s is not the note
constexpr int kHitTripWaitTicks = 10 * VoiceSettingsComponent::kTimerHz;    // time to make the hit
}

void VoiceSettingsComponent::startRoundTripTest()
{
    if (roundTripStartTicks != 0)
        return;
    // Armed before the note goes out, so that even a very short chain is caught.
    recorder().armLatencyProbe();
    // A nonzero start time marks the test as running, so the tick count is kept at 1 or more.
    roundTripStartTicks = std::max<std::int64_t> (1, juce::Time::getHighResolutionTicks());
    roundTripTicksLeft = kRoundTripWaitTicks;
    editor.sendRoundTripTestNote (true);
    roundTripButton.setButtonText ("LISTENING...");
}

void VoiceSettingsComponent::startHitTripTest()
{
    if (hitTripTicksLeft > 0)
        return;
    auto& engine = this->engine();
    // The old result is wiped before arming, or the next tick would take it for the new hit. -1
    // stands for "still waiting".
    engine.latencyResultMs.store (-1.0f);
    engine.latencyArmed.store (true);
    hitTripTicksLeft = kHitTripWaitTicks;
    hitTripButton.setButtonText ("LISTENING...");
}

void VoiceSettingsComponent::tickHitTripTest()
{
    if (hitTripTicksLeft <= 0)
        return;
    auto& engine = this->engine();
    const float result = engine.latencyResultMs.load();
    juce::String caption;
    if (result >= 0.0f)
        caption = "HIT " + formatMilliseconds (result);
    else if (result < -1.5f || --hitTripTicksLeft <= 0)
        caption = "HIT: not heard";
    else
        return;
    engine.latencyArmed.store (false);
    hitTripTicksLeft = 0;
    hitTripButton.setButtonText (caption);
}

void VoiceSettingsComponent::tickRoundTripTest()
{
    if (roundTripStartTicks == 0)
        return;
    auto& rec = recorder();
    const auto heard = rec.latencyTicks.load (std::memory_order_acquire);
    juce::String caption;
    if (heard != 0)
    {
        // Clock ticks to milliseconds: at 10,000,000 ticks a second, 123,000 ticks are 12.3 ms.
        // The probe is armed before the start time is taken, so a sound in between could give a
        // negative difference; it is cut to 0.
        const double ms = (double) std::max<std::int64_t> (0, heard - roundTripStartTicks) * 1000.0
                          / (double) juce::Time::getHighResolutionTicksPerSecond();
        caption = "RT " + formatMilliseconds (ms);
    }
    else if (--roundTripTicksLeft > 0)
    {
        return;
    }
    else
    {
        rec.latencyArmed.store (false, std::memory_order_release);
        caption = "RT: not heard";
    }
    // Reached on both outcomes; without it the test note would be left on.
    editor.sendRoundTripTestNote (false);
    roundTripStartTicks = 0;
    roundTripButton.setButtonText (caption);
}
