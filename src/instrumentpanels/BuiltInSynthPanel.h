// The page of the built-in wavetable synthesizer: every sound parameter as a knob or a small
// display on a fixed 960 x 756 design canvas, the modulation routing (grips dragged onto knobs like
// cables, rings with depth handles, route menus) and the expression cards. It has no child
// components: paint draws everything and records the geometry (knob centres, grips, cards, route
// handles, buttons) that the next mouse events hit-test. It keeps no sound state: every value is
// read from the engine at paint time and written back at once. Message thread only.
//
// Split over files by concern: BuiltInSynthPanel.cpp (canvas, header, knobs and their table, mouse
// dispatch, patch menu, tooltip, timer, keys), BuiltInSynthPanelSections.cpp (the oscillator,
// unison, envelope and filter displays), BuiltInSynthPanelModulation.cpp (macro strip and
// expression cards) and BuiltInSynthPanelRouting.cpp (rings, handles, cables and route menus).
#pragma once

#include "instrumentpanels/BuiltInPanelPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class BuiltInSynth;

class BuiltInSynthPanel : public juce::Component,
                          private juce::Timer
{
public:
    static constexpr float designWidth = 960.0f;
    static constexpr float designHeight = 756.0f;
    static constexpr int maxKnobs = 24;
    static constexpr int timerIntervalMs = 33;
    static constexpr juce::uint32 tooltipDelayMs = 450;
    /** Sounding voices the displays follow at most. */
    static constexpr int maxLiveVoices = 16;

    /** Knob ids: the order in which paint draws them. */
    enum KnobId
    {
        knobWave = 0, knobOctave, knobSemitones, knobLevel, knobPhase, knobRandom,
        knobVoices, knobDetune, knobBlend, knobWidth,
        knobAttack, knobHold, knobDecay, knobSustain, knobRelease,
        knobCutoff, knobResonance, knobDrive, knobMix,
        knobMacro1, knobMacro2, knobMacro3, knobMacro4,
        knobGlide
    };

    /** Hover ids of the controls that are not knobs. */
    enum ControlId
    {
        filterToggleControl = 101,
        filterTypeControl = 102,
        velocityCardControl = 106,
        pressureCardControl = 107,
        slideCardControl = 108,
        panCardControl = 109
    };

    /** The expression cards, in the order their presses are tested. */
    enum Card
    {
        pressureCard = 0,
        slideCard = 1,
        panCard = 2,
        velocityCard = 3,
        numCards = 4
    };

    struct RouteHandle
    {
        juce::Point<float> position;
        int routeIndex = -1;
        int source = -1;
    };

    BuiltInSynthPanel();
    ~BuiltInSynthPanel() override;

    /** Stores the engine (not owned; null paints only the background) and repaints. */
    void setEngine (BuiltInSynth* engine);
    BuiltInSynth* getEngine() const noexcept { return synth; }

    /** Run by a click on the SAMPLER tab; the owner switches the sounding instrument. */
    std::function<void()> onSwitchToSampler;
    /** Request slots the editor fills for its own synth-view controls; nothing on this page raises them. */
    bool midiOutputEnabled = true;
    std::function<void()> onBack;
    std::function<void()> onMidiSettings;

    //==============================================================================================
    /** The registered knob nearest to a design position when closer than 30 (lower id on a tie), else -1. */
    int knobAt (juce::Point<float> designPosition) const noexcept;
    /** A component position in design units, as the last paint mapped the canvas. */
    juce::Point<float> toDesign (juce::Point<float> componentPosition) const noexcept;
    /** The target a knob stands for (a SynthModTarget), or -1. */
    static int knobModTarget (int knobId) noexcept;
    /** The knob that stands for a target, or -1. */
    static int knobForTarget (int target) noexcept;

    /** The value text a knob shows while it is hot. */
    juce::String knobValueText (int knobId) const;

    /** Names and colour of the routing sources and targets, as menus and rings show them. */
    static juce::String modSourceName (int source);
    static juce::String modTargetName (int target);
    static juce::Colour modSourceColour (int source);

    //==============================================================================================
    // Menus: each is built by one function and answered by one dispatch on its item ids.
    juce::PopupMenu buildPatchMenu() const;
    void handlePatchMenuResult (int result);
    /** Items of one route: ids routeIndex x 10 + 1000 + action. */
    juce::PopupMenu buildRouteMenu (int routeIndex) const;
    /** The menu of a knob that has a target. */
    juce::PopupMenu buildKnobMenu (int target) const;
    juce::PopupMenu buildSourceMenu (int source) const;
    /** The result of a knob, source or route menu, shown with that target and source (-1 none). */
    void handleRouteMenuResult (int result, int target, int source);
    /** Shows a menu at the mouse; its result goes to handleRouteMenuResult while the panel lives. */
    void showMenuAtMouse (juce::PopupMenu menu, int target, int source);
    void showSourceRouteMenu (int source);

    /** The tooltip box drawn by the last paint; empty when none was drawn. */
    juce::Rectangle<float> getTooltipBounds() const noexcept { return tooltipBounds; }

    //==============================================================================================
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    friend class BuiltInSynthPanelTestAccess;

    void timerCallback() override;

    // Header, frame, knobs (BuiltInSynthPanel.cpp).
    void drawHeader (juce::Graphics& g);
    void drawSectionFrames (juce::Graphics& g);
    void drawSection (juce::Graphics& g, const juce::String& title, float y, float x, float width, float height,
                      void (BuiltInSynthPanel::*content) (juce::Graphics&, float, float, float));
    void drawKnob (juce::Graphics& g, float x, float top, const juce::String& label, const juce::String& valueText,
                   float position);
    /** drawKnob with the label, value and position of the knob table. */
    void drawTableKnob (juce::Graphics& g, int knobId, float x, float top);
    float knobPosition (int knobId) const;
    void applyKnobDrag (int knobId, float dy, float total);
    void setKnobDefault (int knobId);
    void drawTooltip (juce::Graphics& g);
    int hoverIdAt (juce::Point<float> p) const noexcept;

    // Section displays (BuiltInSynthPanelSections.cpp).
    void drawOscillatorSection (juce::Graphics& g, float x, float top, float width);
    void drawUnisonSection (juce::Graphics& g, float x, float top, float width);
    void drawEnvelopeSection (juce::Graphics& g, float x, float top, float width);
    void drawFilterSection (juce::Graphics& g, float x, float top, float width);
    void drawEnvelopeGraph (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawFilterResponse (juce::Graphics& g, juce::Rectangle<float> plot);
    juce::Path filterResponsePath (double cutoff, juce::Rectangle<float> plot) const;
    void drawFilterToggle (juce::Graphics& g, juce::Rectangle<float> section);
    void dragReleaseHandle (juce::Point<float> p);
    void stepFilterType (juce::Point<float> p);

    // Macro strip and expression cards (BuiltInSynthPanelModulation.cpp).
    void drawModulationSection (juce::Graphics& g, float x, float top, float width);
    void drawCurveCard (juce::Graphics& g, int card);
    void drawCardCurve (juce::Graphics& g, int card);
    static void drawCurveHandle (juce::Graphics& g, juce::Colour colour, juce::Point<float> centre, float radius);
    void drawLiveDots (juce::Graphics& g, int card);
    void drawCardCaption (juce::Graphics& g, int card);
    void drawGrip (juce::Graphics& g, juce::Rectangle<float> grip, bool hot, juce::Colour hotFill);
    float cardCurve (int card, float t) const;
    juce::Rectangle<float> cardRect (int card) const noexcept;
    juce::Point<float> cardPoint (int card, float t, float v) const noexcept;
    bool pressCard (juce::Point<float> p);
    void applyCurveDrag (juce::Point<float> p);
    bool resetCardAt (juce::Point<float> p);
    juce::String velocityTargetLine() const;

    // Routing (BuiltInSynthPanelRouting.cpp).
    void drawModulationRings (juce::Graphics& g, int knobId, juce::Point<float> centre, float position);
    void drawRoutingOverlays (juce::Graphics& g);
    juce::Point<float> gripCentre (int source) const noexcept;
    int routeHandleAt (juce::Point<float> p) const noexcept;
    bool pressSourceGrip (juce::Point<float> p);
    bool pressMacroGrip (juce::Point<float> p);
    bool openSourceMenuAt (juce::Point<float> p);
    void openKnobMenu (int knobId);
    bool startRingDrag (juce::Point<float> p);
    void startRouteDrag (int routeIndex, juce::Point<float> p);
    void dragRouteDepth (juce::Point<float> p);
    void dropCable (juce::Point<float> p);

    //==============================================================================================
    BuiltInSynth* synth = nullptr;
    std::array<juce::Point<float>, maxKnobs> knobCentres {};
    int knobCount = 0;
    int activeKnob = -1;
    juce::Colour accentColour { 0xFF22C55E };
    float lastDragY = 0.0f;
    float dragStartY = 0.0f;
    int dragStartWave = 0, dragStartOctave = 0, dragStartSemitones = 0, dragStartUnison = 1;
    juce::Point<float> mousePos;
    int routeDragIndex = -1;
    juce::Point<float> routeDragStart;
    std::vector<RouteHandle> routeHandles;
    std::array<juce::Rectangle<float>, 4> macroGripRects {};
    int cableSource = -1;
    juce::Point<float> cableEnd;
    int hoveredSource = -1;
    juce::Rectangle<float> velocityCardRect, pressureCardRect, slideCardRect, panCardRect;
    juce::Rectangle<float> velocityGripRect, pressureGripRect, slideGripRect;
    int curveDrag = -1;
    int curveDragEndHandle = 0;
    double routeDragStartDepth = 0.0;
    int hoverControl = -1;
    juce::uint32 hoverStartMs = 0;
    float viewScale = 1.0f;
    juce::Point<float> viewOffset;
    juce::Rectangle<float> filterToggleRect, filterTypeRect;
    juce::Rectangle<float> synthTabRect, samplerTabRect, settingsButtonRect;
    bool releaseHandleDragging = false;
    juce::Point<float> releaseHandle { -100.0f, -100.0f };
    juce::Rectangle<float> releaseArea;
    juce::Rectangle<float> tooltipBounds;
    PanelBackdrop backdrop;
    // The tooltip's clock; tests put a clock of their own here.
    juce::uint32 (*millisecondCounter)() = &juce::Time::getMillisecondCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSynthPanel)
};
