// The "MIDI Settings" dialog, laid over the whole editor: the system's MIDI input ports, the
// hardware output port with its thinning and passthrough, the two routing switches and the output
// mode with its bend ranges. It owns no port and no setting: it shows a copy that the editor
// refreshes ten times a second and reports every action through the callbacks the editor installs.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

class RoutingDialog : public juce::Component,
                      private juce::Timer
{
public:
    enum ToggleRowId { midiOutputRow = 0, internalAudioRow, dawInputRow, passthroughRow, numToggleRows };
    enum RangeEditorTarget { noRangeEditor = -1, pitchWheelRange = 0, mpePerNoteRange = 1, globalWheelRange = 2 };

    static constexpr int kPanelWidth = 500;
    static constexpr int kMaxVisibleInputs = 4;
    static constexpr int kRowPitch = 24;
    static constexpr int kRefreshMs = 100;
    static constexpr int kFlashMs = 2600;
    static constexpr int kReceivingMs = 1200;
    static constexpr int kConnectedMs = 3000;
    static constexpr int kMinRange = 1, kMaxRange = 96;
    static constexpr std::array<int, 5> outputRateChoices { 0, 32, 64, 128, 256 };

    RoutingDialog();
    ~RoutingDialog() override;

    /** Starts the 100 ms refresh. */
    void startRefreshing() { startTimer (kRefreshMs); }

    // Routing values, copied from the processor on opening and handed back through onApply.
    bool midiOutputEnabled = true;
    bool internalAudioEnabled = true;
    int mpePitchBendRange = 48;
    int mpeManagerBendRange = 2;
    bool mpeWheelEnabled = false;
    int midiOutputMode = 0;           // 0 MPE (Polyphonic), 1 Pitch Wheel
    int monoBendRange = 12;

    // Port model, filled by the editor's refresh.
    juce::StringArray availableInputs, enabledInputs, failedInputs;
    juce::Array<int> msSinceChannelMessage, msSinceAnyMessage;   // parallel to availableInputs, -1 = never
    juce::StringArray availableOutputs;
    juce::String outputPortName;      // empty: "None - host only"
    bool outputFailed = false;
    int outputRate = 0;
    bool passthroughOn = false;
    bool echoDetected = false;
    bool hostSuspended = false;
    bool dawInputMuted = false;
    bool showDawInputRow = true;

    // View state.
    int inputScroll = 0;
    int visibleInputRows = 0;
    int flashIndex = -1;
    std::uint32_t flashTimeMs = 0;
    float contentHeight = 0.0f;
    int rangeEditorTarget = noRangeEditor;
    juce::String rangeEditorText;

    /** How the panel as laid out maps onto the dialog: the identity where the panel fits, else the
        panel shrunk about the dialog's centre so that the whole of it shows (the window's smallest
        sizes). Set by paint. */
    juce::AffineTransform panelToDialog;
    /** A point of the dialog in the panel's coordinates, those of the hit areas. */
    juce::Point<float> toPanel (juce::Point<float> inDialog) const { return inDialog.transformedBy (panelToDialog.inverted()); }

    // Hit areas, recorded by paint in panel coordinates (dialog coordinates where the panel fits).
    juce::Rectangle<float> panelBounds, closeButtonBounds, doneButtonBounds, inputListBounds, outputBoxBounds,
        globalWheelSwitchBounds, rangeEditorCardBounds, rangeEditorApplyBounds, rangeEditorCancelBounds;
    std::array<juce::Rectangle<float>, kMaxVisibleInputs> inputRowBounds {};
    std::array<juce::Rectangle<float>, 5> rateChipBounds {};
    std::array<juce::Rectangle<float>, numToggleRows> toggleRowBounds {};
    std::array<juce::Rectangle<float>, 2> modeSegmentBounds {};
    std::array<juce::Rectangle<float>, 5> mpeRangeFieldBounds {}, globalRangeFieldBounds {}, pitchWheelRangeFieldBounds {};

    /** Installed by the editor; an empty one is skipped. */
    std::function<void (const juce::String& portName, bool on)> onInputToggle;
    std::function<void (const juce::String& portName)> onOutputSelect;
    std::function<void (bool on)> onPassthroughChanged;
    std::function<void (int rate)> onOutputRateChanged;
    std::function<void()> onDawInputMuteChanged;
    std::function<void()> onApply;
    std::function<void()> onClose;
    std::function<void()> onRefresh;

    /** The state text of input `index` ("receiving", "connected, idle", ...). */
    juce::String getInputStateText (int index) const;
    bool isInputReceiving (int index) const;
    /** "showing 1-4 of 6  (scroll)", empty with four inputs or fewer. */
    juce::String getInputCounterText() const;

    /** The output port menu and its answer (ids: 1 none, 2.. the outputs in list order). */
    juce::PopupMenu buildOutputMenu() const;
    static void handleOutputMenuResult (juce::Component::SafePointer<RoutingDialog> dialog,
                                        const juce::StringArray& names, int result);

    void openRangeEditor (int target);
    void applyRangeEditor();
    void closeRangeEditor();
    int getRangeValue (int target) const;
    /** The four preset chips of a range field. */
    static const std::array<int, 4>& getRangePresets (int target);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void timerCallback() override;

    void paintInputSection (juce::Graphics& g, float& y, float s, juce::Colour accent, juce::Point<float> mouse);
    void paintInputRow (juce::Graphics& g, int row, float y, float s, juce::Colour accent, juce::Point<float> mouse);
    void paintOutputSection (juce::Graphics& g, float& y, float s, juce::Colour accent, juce::Point<float> mouse);
    void paintModeSection (juce::Graphics& g, float& y, float s, juce::Colour accent, juce::Colour accent2);
    void paintFooter (juce::Graphics& g, float h, float s, juce::Colour accent, juce::Point<float> mouse);
    void paintSectionHeader (juce::Graphics& g, float& y, float s, const juce::String& title, juce::Colour accent, bool first);
    void paintToggleRow (juce::Graphics& g, float x, float y, float width, float s, const juce::String& label,
                         const juce::String& subtitle, bool on, int id, juce::Colour accent, juce::Point<float> mouse);
    void paintRangeField (juce::Graphics& g, float x, float y, float s, juce::Colour colour, bool mpe, bool global);
    void paintRangeEditor (juce::Graphics& g, float s, juce::Colour accent, juce::Point<float> mouse);
    void measure (float measuredHeight);

    bool rangeEditorMouseDown (juce::Point<float> position);
    bool rangeFieldMouseDown (juce::Point<float> position, const std::array<juce::Rectangle<float>, 5>& field, int target);
    bool isOverClickable (juce::Point<float> position) const;
    void showOutputMenu();
    int& rangeValue (int target);
    float contentLeft() const noexcept { return panelBounds.getX() + 24.0f * lastScale; }

    float lastScale = 1.0f;
    static constexpr juce::Point<float> kNoHover { -1.0e6f, -1.0e6f };
    juce::Point<float> hoverPoint = kNoHover;   // the pointer as the last move saw it; lights the row under it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingDialog)
};
