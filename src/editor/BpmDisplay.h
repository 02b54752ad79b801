// The header's tempo field: the tempo between a "-" zone and a "+" zone, with a chain-link glyph
// that tells whether it follows the host's tempo. Stand-alone, the user steps, wheels, types or taps
// the tempo; inside a host the gestures go to onHostTempoClick instead. The display changes no
// processor state itself: every new tempo leaves through onBpmChanged. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class BpmDisplay : public juce::Component,
                   public juce::SettableTooltipClient,
                   private juce::Timer
{
public:
    static constexpr double kMinBpm = 20.0;
    static constexpr double kMaxBpm = 999.0;
    static constexpr int kStepFlashMs = 120;

    BpmDisplay();
    ~BpmDisplay() override;

    /** The tempo as the display writes it: whole within 0.0005, else up to 4 decimals with
        trailing zeros and a trailing point removed (120.25, 133.3333, 120). */
    static juce::String formatTempo (double bpm);

    /** The tempo shown now: the host's while linked, else the user's. */
    double getShownBpm() const noexcept { return linkedToDaw ? dawBpm : manualBpm; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMove (const juce::MouseEvent&) override { repaint(); }
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    /** Shows and focuses the typed-value field over the tempo text. */
    void beginTextEdit();
    /** Hides the typed-value field; with apply, takes a value in 20..999 from it. */
    void endTextEdit (bool apply);
    /** The right-click menu's answer: 1 type, 2 tap, 3 stretch; anything else does nothing. */
    void onTempoMenuResult (int itemId);

    /** The pad of the "Tap Tempo..." call-out: the tempo of the last taps. */
    class TapTempoComp : public juce::Component
    {
    public:
        static constexpr double kResetAfterMs = 2000.0;
        static constexpr size_t kMaxTaps = 9;

        TapTempoComp();
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent&) override;
        /** One tap at the given millisecond time. */
        void registerTap (double nowMs);

        std::function<void (double)> onTempo;
        double lastBpm = 0.0;
        std::vector<double> tapTimes;
    };

    bool linkedToDaw = true;
    double dawBpm = 120.0;
    double manualBpm = 120.0;
    std::function<void (double)> onBpmChanged;
    std::function<void()> onStretchRequested;
    bool tempoFromHost = false;
    std::function<void()> onHostTempoClick;
    int pressedStep = 0;   // -1 the "-" zone flashes, +1 the "+" zone, 0 none

    juce::TextEditor bpmEditor;
    juce::Rectangle<int> textBounds;   // where paint last drew the tempo text
    float textFontSize = 14.0f;

private:
    void timerCallback() override;
    float rightEdge() const noexcept;
    void unlink();
    void step (double delta, int flash);
    void announce (double bpm);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BpmDisplay)
};
