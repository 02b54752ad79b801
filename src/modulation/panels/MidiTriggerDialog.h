// The "MIDI Trigger Setup" dialog: edits a working copy of the trigger cues (up to eight phrases
// that MIDI keys fire) and, in its lower MOD MATRIX, the processor's live modulation routes. Every
// edit is handed to the owner through onChange; the owner copies the cues into the processor and
// republishes. While it is open the roll shows its working list instead of the processor's.
// Painting records every clickable area; clicks, tooltips and the cursor read only those areas.
// Message thread only.
#pragma once

#include "engine/TriggerModRoute.h"
#include "modulation/panels/ModCurveEditor.h"
#include "processor/TriggerCue.h"
#include "theme/ScopedTooltipWindow.h"
#include "theme/TipLnF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class GlimmerodeAudioProcessor;

/** The dialog's size at the current UI scale. */
int triggerDialogWidth();
int triggerDialogHeight();

/** "C5" for note 60, as the roll's key column names it; only the pitch class ("C") without the octave. */
juce::String triggerNoteName (int note, bool withOctave = true);

class MidiTriggerDialog : public juce::Component, public juce::TooltipClient, public PaintedTipControls, private juce::Timer
{
public:
    static constexpr int kMaxCues = 8;
    static constexpr int kMaxRoutes = 16;
    static constexpr int kTimerMs = 66;
    static constexpr int kSyncChoices = 8;

    MidiTriggerDialog();
    explicit MidiTriggerDialog (std::vector<TriggerCue> initialCues);
    ~MidiTriggerDialog() override;

    //==============================================================================================
    // What the owner sets and reads.
    GlimmerodeAudioProcessor* processor = nullptr;   // null: the dialog edits only its copies
    std::vector<TriggerCue> cues;                    // the working copy
    bool triggerEnabled = false;                     // copied in and out by the owner, never changed here
    bool loopWhileHeld = true;
    int learningCue = -1;                            // the cue whose key the next played note sets
    int lastLearnedCue = -1;                         // shows "Learned"
    int selectedCue = -1;                            // the roll's cue bar reads and writes it
    float cueScroll = 0.0f;

    std::function<void()> onClose, onChange;
    /** A beat range for a new cue, (-1, -1) for none. */
    std::function<std::pair<double, double>()> rangeForNewCue;

    const std::vector<TriggerCue>& getWorkingCues() const noexcept { return cues; }
    std::vector<TriggerCue>& getWorkingCues() noexcept { return cues; }
    int getSelectedCueIndex() const noexcept { return selectedCue; }
    /** Selects a cue; an index outside the list selects none. */
    void selectCue (int index) noexcept { selectedCue = index >= 0 && index < (int) cues.size() ? index : -1; }

    /** Sets the learning cue and, with a processor, arms the processor's key learn with it. */
    void setLearningCue (int cue);
    /** Quarter notes per bar of the processor's time signature, 4 without one. */
    double barLengthBeats() const;
    /** Quarter notes per beat of the time signature, 1 without a processor. */
    double beatLengthBeats() const;
    /** Bar and beat from 1, "2:2.5" for 5.5 beats in 4/4. */
    juce::String formatBarBeat (double beats) const;

    //==============================================================================================
    // Cue edits (each ends with onChange and a repaint).
    /** Appends a cue with the defaults for the current count; false at eight cues. */
    bool addCue();
    void deleteCue (int index);

    juce::PopupMenu buildNoteMenu (int cue) const;
    void applyNoteMenuResult (int cue, int itemId);
    juce::PopupMenu buildEndMenu (int cue) const;
    void applyEndMenuResult (int cue, int itemId);
    /** The phrase end the LOOP BACK menu measures from (see the menu). */
    double loopBackPhraseEnd (int cue) const;
    juce::PopupMenu buildLoopBackMenu (int cue, double phraseEnd) const;
    void applyLoopBackMenuResult (int cue, int itemId, double phraseEnd);
    juce::PopupMenu buildSyncMenu (int cue) const;
    void applySyncMenuResult (int cue, int itemId);

    enum class Prompt { start, end, loopBack, rename };
    /** Opens the prompt as an asynchronous alert window (a plug-in has no modal loop). */
    void openPrompt (Prompt kind, int cue);
    /** What OK in a prompt does with the typed text; values outside the accepted range are dropped. */
    void applyPromptText (Prompt kind, int cue, const juce::String& text);
    juce::AlertWindow* getOpenPrompt() const noexcept { return openPromptWindow.getComponent(); }

    //==============================================================================================
    // The modulation matrix.
    std::vector<TriggerModRoute> localRoutes;   // used without a processor
    int learningRoute = -1;
    int anchorDragRoute = -1;
    float routeScroll = 0.0f;
    std::unique_ptr<ModCurveEditor> curveEditor;
    int curveEditorRoute = -1;   // the route the open curve editor shapes; follows removals

    /** The processor's routes, or localRoutes without one. */
    std::vector<TriggerModRoute>& routes() noexcept;
    const std::vector<TriggerModRoute>& routes() const noexcept;
    bool isModMatrixExpanded() const noexcept;

    /** Appends a Velocity-to-None route; false at sixteen routes. */
    bool addRoute();
    /** Removes a route; routes bound to later cues keep their cue and a learn follows its route. */
    void removeRoute (int index);
    double routeLiveInput (int route) const;
    static juce::String routeSourceLabel (const TriggerModRoute& route);
    static juce::String routeSourceName (const TriggerModRoute& route);
    static juce::String routeTargetText (const TriggerModRoute& route);
    static juce::String routeTargetName (const TriggerModRoute& route);
    juce::PopupMenu buildRouteSourceMenu (int route) const;
    void applyRouteSourceMenuResult (int route, int itemId);
    juce::PopupMenu buildRouteTargetMenu (int route) const;
    void applyRouteTargetMenuResult (int route, int itemId);
    void setRouteAnchorFromX (int route, float x, bool snap);
    void showRouteSourceMenu (int route);
    void openRouteCurveEditor (int route);
    /** Takes the curve editor out of its parent and deletes it on a later message-thread turn. */
    void dismissCurveEditor();

    //==============================================================================================
    // Areas recorded by the last paint (empty when not shown).
    struct CueAreas
    {
        juce::Rectangle<float> row, enabled, name, badge, remove, note, oct, start, end, loopBack, sync;
    };
    struct RouteAreas
    {
        juce::Rectangle<float> source, target, curve, mode, anchor, remove;
    };
    struct Areas
    {
        juce::Rectangle<float> close, loopSwitch, polySwitch, list, addTrigger, matrixHeader, addRoute;
        std::vector<CueAreas> cues;
        std::vector<RouteAreas> routes;
    };
    const Areas& getAreas() const noexcept { return areas; }
    /** The cue list's height and the largest scroll, as the paint lays them out. */
    float cueListHeight() const;
    float maxCueScroll() const;

    /** One tick of the 66 ms timer (learn hand-overs, repaint). */
    void tick();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;
    /** Every cue and route row repeats the same tips: the row under the pointer tells them apart. */
    int tipControlUnderPointer() const override;

private:
    void timerCallback() override { tick(); }
    void changed();
    float scale() const;
    bool dispatchRouteClick (const juce::MouseEvent& event);
    void dispatchCueClick (int cue, int control, const juce::MouseEvent& event);
    void showMenuAt (juce::PopupMenu menu, std::function<void (int)> result);
    void takeLearnedRouteSource();
    void updateHoverCursor();

    void paintFrame (juce::Graphics& g, float s);
    void paintCueRow (juce::Graphics& g, int index, float y, float s, const juce::Array<int>& sounding);
    void paintMatrix (juce::Graphics& g, float top, float s);
    void paintRouteRow (juce::Graphics& g, int index, float y, float s);
    juce::Array<int> soundingCues() const;

    Areas areas;
    juce::Point<float> mouse { -1.0f, -1.0f };
    bool titleDrag = false;
    juce::ComponentDragger dragger;
    VoiceStyle::TipLnF tipLook;
    ScopedTooltipWindow tooltipWindow { this, 600 };
    juce::Component::SafePointer<juce::AlertWindow> openPromptWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTriggerDialog)
};
