// Side panels: the Recording panel's layout (one walk down its two columns that the painter and the
// presses share), its painter and its presses. The switches mirror at once into the processor's
// recorder, which the audio block reads; the preferences are saved through the settings.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/panels/PanelControls.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/PanelLook.h"
#include "platform/PlatformClock.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lengths at 100 % UI scale; the title strip is not scaled.
constexpr float kPanelWidth = 736.0f, kDefaultHeight = 760.0f, kMinHeight = 200.0f, kMaxHeight = 1500.0f;
// The title strip stays 46 px at every scale, while the rest of the panel grows with it.
constexpr float kTitleStrip = 46.0f, kPad = 24.0f, kColumnGap = 28.0f, kRollEdge = 4.0f;
constexpr float kStatusTop = 62.0f, kStatusHeight = 44.0f, kMidiButtonWidth = 100.0f, kMidiButtonHeight = 24.0f;
constexpr float kHeaderAdvance = 27.0f, kSegmentHeight = 30.0f, kSegmentAdvance = 43.0f, kLineAdvance = 16.0f;
constexpr float kSliderLabel = 92.0f, kSliderTrackX = 96.0f, kSliderHeight = 16.0f, kSliderAdvance = 35.0f;
constexpr float kCheckRow = 30.0f, kCheckGap = 6.0f, kOffsetRow = 28.0f, kRawRow = 40.0f;
constexpr float kDoneWidth = 96.0f, kDoneHeight = 36.0f, kFooterSpace = 72.0f;
// Extra pixels around a strength slider that still count as a press on it. They are not scaled.
constexpr float kSliderGrowX = 2.0f, kSliderGrowY = 5.0f;
// One press on minus or plus moves the timing offset by 5 ms, and the result is held within -150
// to 150 ms.
constexpr int kOffsetStepMs = 5, kOffsetLimitMs = 150;
// A host note younger than this many milliseconds makes the status box say that MIDI is being
// received.
constexpr juce::uint32 kMidiArrivingMs = 2000;
// Indexed by the pressed bend chip, so the order must match the labels in the painter and its
// selection test. Zero stands for Auto.
constexpr std::array<int, 4> kBendRanges { 0, 24, 48, 96 };
constexpr juce::uint32 kWarning = 0xfff59e0b, kGrey = 0xff64748b, kLight = 0xffcbd5e1;

/** What the layout depends on besides the roll's size. */
struct RecordingInputs
{
    // UI scale factor that the walk multiplies its lengths by.
    float s = 1.0f;
    juce::Rectangle<float> roll;
    juce::Point<float> pos;    // top-left chosen by a title drag; negative: centred
    // When set, the walk places neither the simplify chips nor the strength sliders, which makes
    // the panel shorter.
    bool highSample = false;
    // Simplify mode, already clamped to 0 to 2 by recordingInputs. Mode 2 has no strength sliders.
    int mode = 0;
};

/** Where the painter writes what the layout only places: section headers and grey lines. */
struct RecordingText
{
    juce::Rectangle<float> statusBox;
    // The walk appends to both vectors and never clears them, so each walk needs a fresh
    // RecordingText.
    std::vector<std::pair<juce::Rectangle<float>, juce::String>> headers, lines;
    juce::Rectangle<float> offsetLabel, offsetValue, raw;
    // Distance from the panel's top to the end of the content, footer included, and so independent
    // of where the panel sits.
    float contentHeight = 0.0f;
};

// Places the panel and its controls by moving one vertical cursor down each column. It is run
// twice: a first call with height 0 uses the default height as a guess and yields contentHeight,
// and a second call with the fitted height gives the real positions. The guess does not spoil the
// measurement, since the rows stack from the panel's top, but a centred panel's top and the Done
// button depend on the height and are right only after the second call.
void walkRecordingPanel (const RecordingInputs& in, RollRecordingPanels::RecordingPanelLayout& l, RecordingText& t, float measuredHeight)
{
    const float s = in.s;
    const float w = kPanelWidth * s;
    const float h = measuredHeight > 1.0f ? measuredHeight : kDefaultHeight * s;
    // Each axis is judged separately. At 100 % in a roll 1200 px wide, a negative x gives (1200 -
    // 736) / 2 = 232.
    float x = in.pos.x >= 0.0f ? in.pos.x : (in.roll.getWidth() - w) / 2.0f;
    float y = in.pos.y >= 0.0f ? in.pos.y : (in.roll.getHeight() - h) / 2.0f;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A roll 700 px wide would give 700 - 736 - 4 = -40, so the bound becomes 4 and the
    // panel sits at the left edge, overflowing to the right.
    x = std::clamp (x, kRollEdge, std::max (kRollEdge, in.roll.getWidth() - w - kRollEdge));
    y = std::clamp (y, kRollEdge, std::max (kRollEdge, in.roll.getHeight() - h - kRollEdge));

    // Clears the rectangles of the previous walk. Controls that this walk skips stay empty, and
    // the painter and the press handler rely on that to ignore them.
    l = {};
    l.panel = { x, y, w, h };
    l.titleBar = l.panel.withHeight (kTitleStrip);
    l.close = { l.panel.getRight() - 42.0f * s, y + 16.0f * s, 24.0f * s, 24.0f * s };
    t.statusBox = { x + kPad * s, y + kStatusTop * s, w - 2.0f * kPad * s, kStatusHeight * s };
    l.midiSettings = { t.statusBox.getRight() - (12.0f + kMidiButtonWidth) * s, t.statusBox.getCentreY() - kMidiButtonHeight * s / 2.0f,
                       kMidiButtonWidth * s, kMidiButtonHeight * s };
    // Anchored to the panel's bottom right corner, unlike the columns, so it moves with the final
    // height.
    l.done = { l.panel.getRight() - (kPad + kDoneWidth) * s, l.panel.getBottom() - (kPad + kDoneHeight) * s, kDoneWidth * s, kDoneHeight * s };

    // The 76 is two paddings of 24 plus the column gap of 28 and has to change with them. At 100 %
    // each column is (736 - 76) / 2 = 330 wide.
    const float colW = (w - 76.0f * s) / 2.0f;
    const float top = t.statusBox.getBottom() + 18.0f * s;
    // The three helpers below take the column's cursor by reference, place one item and advance
    // the cursor, so the order of the calls is the order on screen.
    const auto header = [&] (float cx, float& cy, const juce::String& text)
    {
        t.headers.push_back ({ { cx, cy, colW, 18.0f * s }, text });
        cy += kHeaderAdvance * s;
    };
    const auto line = [&] (float cx, float& cy, const juce::String& text)
    {
        // Starts 8 above the cursor to tuck the text under the row it explains. After a chip row
        // the cursor is 43 below the row's top, so the text begins at 35, 5 below the 30 high
        // chips.
        t.lines.push_back ({ { cx, cy - 8.0f * s, colW, 14.0f * s }, text });
        cy += kLineAdvance * s;
    };
    const auto segments = [&] (float cx, float& cy, auto& out)
    {
        // The chip count comes from the size of the array passed in, so adding a choice to the
        // layout's array also divides the row differently.
        out = PanelLayout::chipRow<std::tuple_size<std::decay_t<decltype (out)>>::value> ({ cx, cy, colW, kSegmentHeight * s }, 0.0f);
        cy += kSegmentAdvance * s;
    };

    // Left column.
    float lx = x + kPad * s, ly = top;
    header (lx, ly, "RECORD EXPRESSION");
    // Pitch and the three switchable lanes share one row of four chips but are kept apart in the
    // layout. The copy shifts the indices by one, so expressionToggles starts with Pressure.
    std::array<juce::Rectangle<float>, 4> chips;
    segments (lx, ly, chips);
    l.pitchChip = chips[0];
    std::copy (chips.begin() + 1, chips.end(), l.expressionToggles.begin());
    header (lx, ly, "PITCH BEND RANGE");
    segments (lx, ly, l.bendChoices);
    line (lx, ly, "Match your controller - Seaboard, Osmose and Push 3 use 48st");
    header (lx, ly, "CAPTURE");
    segments (lx, ly, l.captureChoices);
    line (lx, ly, in.highSample ? "~3x denser event capture, kept almost verbatim - heavy on purpose"
                                : "Throttled event capture - the take is then reduced below");

    // Right column.
    float rx = lx + colW + kColumnGap * s, ry = top;
    header (rx, ry, "SIMPLIFY TAKES");
    // High sample replaces the chips and sliders with two lines of text, and everything below in
    // this column moves up.
    if (in.highSample)
    {
        line (rx, ry, "Bypassed - High sample keeps every event (~0.2 cent tolerance).");
        line (rx, ry, "Set Capture to Standard to reduce takes.");
    }
    else
    {
        segments (rx, ry, l.simplifyChoices);
        // Ordered as the simplify chips are: Musical, Geometric, Off.
        static const char* descriptions[] = { "Keeps holds flat, vibrato peaks and on-beat landmarks",
                                              "Plain shape-preserving reduction (Douglas-Peucker)",
                                              "Ships every raw sample - heavy, for forensic capture" };
        line (rx, ry, descriptions[std::clamp (in.mode, 0, 2)]);
        // Off has no strength to adjust, so its sliders keep the empty rectangles from the reset.
        if (in.mode != 2)
            for (auto& slider : l.strengthSliders)
            {
                // The track begins 96 into the column to leave room for the label, which leaves
                // 234 of the 330. The advance of 35 covers the 16 high track and the value text
                // painted under it.
                slider = { rx + kSliderTrackX * s, ry, colW - kSliderTrackX * s, kSliderHeight * s };
                ry += kSliderAdvance * s;
            }
    }
    ry += 4.0f * s;
    header (rx, ry, "LFO CAPTURE");
    // Toggle 0, the raw copy, is placed at the foot of the column, so this loop starts at 1.
    for (size_t i = 1; i < 3; ++i)   // capture LFOs, fine tuning
    {
        l.toggles[i] = { rx, ry, colW, kCheckRow * s };
        // Advances 30 + 16 + 6 = 52 at 100 %, although the row that takes presses is 30 high. The
        // description is painted from about 24.5 to 48.5 below the row's top and would run into
        // the next row with a smaller step.
        ry += (kCheckRow + kLineAdvance + kCheckGap) * s;
    }
    t.offsetLabel = { rx, ry, colW, kOffsetRow * s };
    // The 142 is minus button, gap, value, gap and plus button: 26 + 3 + 84 + 3 + 26. It puts the
    // right edge of the plus button on the column's edge.
    const float minusX = rx + colW - 142.0f * s;
    l.offsetMinus = { minusX, ry + 1.0f * s, 26.0f * s, 26.0f * s };
    t.offsetValue = { minusX + 29.0f * s, ry + 1.0f * s, 84.0f * s, 26.0f * s };
    l.offsetPlus = { minusX + 116.0f * s, ry + 1.0f * s, 26.0f * s, 26.0f * s };
    ry += kOffsetRow * s + 10.0f * s;
    line (rx, ry, "Most players hit 30-80ms early on a click; + shifts recorded notes later");
    header (rx, ry, "COUNT-IN");
    l.countIn = { rx, ry, colW, kCheckRow * s };
    ry += (kCheckRow + kCheckGap) * s;
    l.toggles[0] = { rx, ry, colW, kRawRow * s };
    ry += (kRawRow + kCheckGap) * s;

    // The longer column sets the height. At 100 % in Musical mode, the left column ends 366 below
    // the panel's top and the right one at 578, giving 578 + 72 = 650. Off drops two sliders of 35
    // each, for 580, and High sample comes to 553.
    t.contentHeight = kFooterSpace * s + std::max (ly, ry) - y;
}

// Gathers the inputs for both the painter and layoutRecordingPanel. Reading them in one place
// keeps the drawn controls and the pressed ones in agreement. The stored simplify mode is clamped
// because it selects texts from arrays of three.
RecordingInputs recordingInputs (const juce::Component& roll, juce::Point<float> pos)
{
    const auto& settings = UserSettings::instance();
    return { currentUiScaleFactor(), roll.getLocalBounds().toFloat(), pos, settings.mpeHighSampleRecording,
             std::clamp (settings.getRecordSimplifyMode(), 0, 2) };
}

/** The panel's own height from its content, held between 200 and 1500 px. */
float fittedHeight (float content)
{
    // The limits are plain pixels and do not follow the UI scale. Content of 650 at a scale of 2.5
    // would need 1625 and is held to 1500.
    return kMinHeight > content ? kMinHeight : std::min (kMaxHeight, content);
}

// Adds a plus sign from 1 up, as zero needs none and negative numbers bring their own: "+30 ms",
// "0 ms", "-5 ms".
juce::String offsetText (int ms)
{
    return (ms >= 1 ? "+" : "") + juce::String (ms) + " ms";
}
} // namespace

// Works out the control rectangles afresh from the current settings, with one walk to measure and
// one to place. The texts of both walks are dropped, since callers need just the rectangles.
RollRecordingPanels::RecordingPanelLayout RollRecordingPanels::layoutRecordingPanel() const
{
    RecordingPanelLayout l;
    RecordingText measure;
    const auto in = recordingInputs (roll, recordingPanelPos);
    walkRecordingPanel (in, l, measure, 0.0f);
    const float recordingPanelHeight = fittedHeight (measure.contentHeight);
    // A separate object from the measuring one, so the second walk does not append to the first
    // walk's texts.
    RecordingText t;
    walkRecordingPanel (in, l, t, recordingPanelHeight);
    return l;
}

// Draws the panel from the same two walks as layoutRecordingPanel, but keeps the text positions
// too. It also publishes the panel's bounds and its controls' bounds in recordingPanels, and
// empties both once the panel is closed.
void PianoRollEditor::paintRecordingPanel (juce::Graphics& g)
{
    if (! panelFlags.recordingPanelOpen)
    {
        recordingPanels->recordingPanelBounds = {};
        recordingPanels->recordingPanelControlBounds.clear();
        return;
    }

    const auto in = recordingInputs (*this, recordingPanels->recordingPanelPos);
    RollRecordingPanels::RecordingPanelLayout l;
    RecordingText t;
    walkRecordingPanel (in, l, t, 0.0f);
    const float recordingPanelHeight = fittedHeight (t.contentHeight);
    // The measuring walk has already filled the headers and lines. Without this reset each would
    // be drawn twice, and at different heights whenever the two walks put the panel's top in
    // different places.
    t = {};
    walkRecordingPanel (in, l, t, recordingPanelHeight);
    recordingPanels->recordingPanelBounds = l.panel;
    recordingPanels->recordingPanelControlBounds = l.controls();

    const float s = in.s;
    const auto& settings = UserSettings::instance();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto play = juce::Colour (ThemeManager::instance().getCurrentTheme().play);
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::recordingPanel);
    const auto hovered = [&] (juce::Rectangle<float> r) { return r.contains (mouse); };

    // The veil covers the whole editor, so it has to come before the panel's body.
    PanelLook::paintVeil (g, getLocalBounds().toFloat(), PanelLook::veilSettings);
    PanelLook::paintBody (g, l.panel, PanelLook::designBodyStyle (6.0f));

    // Title row: the red dot with its ring, the title, the close cross.
    const juce::Colour red (0xffd92626);
    // The centre is 29 from the left and the radius 5, which lines the dot up with the 24 padding
    // of the content below.
    const auto dot = juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre ({ l.panel.getX() + 29.0f * s, l.panel.getY() + 28.0f * s });
    g.setColour (red.withAlpha (0.25f));
    g.drawEllipse (dot.expanded (3.0f * s), 1.5f);
    g.setColour (red);
    g.fillEllipse (dot);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontBold (18.0f));
    g.drawText ("Recording", juce::Rectangle<float> (dot.getRight() + 10.0f * s, l.panel.getY() + 16.0f * s, 300.0f * s, 24.0f * s),
                juce::Justification::centredLeft, false);
    drawCloseIcon (g, l.close, hovered (l.close));

    // MIDI status box.
    const bool inHost = processor != nullptr && processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone;
    const auto ports = processor != nullptr ? processor->getMidiInputIds() : juce::StringArray();
    // Zero serves as "no note yet" and also covers the case without a processor.
    const int lastNote = processor != nullptr ? processor->lastHostNoteTimeMs.load (std::memory_order_acquire) : 0;
    // The time is kept in a signed int and is cast back to unsigned before subtracting. A note
    // 1999 ms old still counts as arriving, one 2000 ms old does not. The test runs during
    // painting, so the text changes with the next repaint.
    const bool arriving = lastNote != 0 && PlatformClock::millisecondCounter() - static_cast<juce::uint32> (lastNote) < kMidiArrivingMs;
    const juce::String activity = arriving ? "Receiving MIDI" : "Waiting for MIDI";
    juce::String first, second;
    bool firstWarns = false;
    // inHost is true only when there is a processor, which is why this branch uses the pointer
    // without checking it. The standalone branch also serves an editor with no processor and then
    // reports no inputs.
    if (inHost)
    {
        firstWarns = processor->midiInIgnoreHost.load (std::memory_order_acquire);
        first = firstWarns ? "DAW MIDI: ignored" : "DAW MIDI: on (keys / piano roll pass through)";
        second = ports.isEmpty() ? activity : "Also direct: " + ports.joinIntoString (", ");
    }
    else
    {
        firstWarns = ports.isEmpty();
        first = firstWarns ? "No MIDI inputs enabled" : "Inputs: " + ports.joinIntoString (", ");
        second = activity;
    }
    g.setColour (juce::Colour (0xff080c12));
    g.fillRoundedRectangle (t.statusBox, 4.0f * s);
    g.setColour (juce::Colour (PanelLook::controlBorder));
    g.drawRoundedRectangle (t.statusBox.reduced (0.5f), 4.0f * s, 1.0f);
    const auto activityDot = juce::Rectangle<float> (9.0f * s, 9.0f * s).withCentre ({ t.statusBox.getX() + 16.0f * s, t.statusBox.getCentreY() });
    g.setColour (arriving ? play : juce::Colour (0xff475569));
    g.fillEllipse (activityDot);
    // The right trim of 140 keeps long port names clear of the MIDI Settings button, which takes
    // up 100 plus its margin of 12.
    const auto text = t.statusBox.withTrimmedLeft (30.0f * s).withTrimmedRight (140.0f * s);
    g.setColour (juce::Colour (firstWarns ? kWarning : kLight));
    g.setFont (makeUiFont (11.0f));
    g.drawText (first, text.withTrimmedTop (6.0f * s).withHeight (16.0f * s), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (kGrey));
    g.setFont (makeUiFont (9.5f));
    g.drawText (second, text.withTrimmedTop (23.0f * s).withHeight (14.0f * s), juce::Justification::centredLeft, true);
    PanelLook::paintControl (g, l.midiSettings, hovered (l.midiSettings), accent);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (11.0f));
    g.drawText ("MIDI Settings", l.midiSettings, juce::Justification::centred, false);

    // The rule is drawn 18 below the header's top, inside the 27 that the walk reserved for it.
    for (const auto& [r, label] : t.headers)
    {
        g.setColour (juce::Colour (kGrey));
        g.setFont (makeUiFontBold (10.0f));
        g.drawText (label, r.withHeight (14.0f * s), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff1e293b));
        g.fillRect (r.getX(), r.getY() + 18.0f * s, r.getWidth(), 1.0f);
    }
    for (const auto& [r, label] : t.lines)
    {
        g.setColour (juce::Colour (kGrey));
        g.setFont (makeUiFont (9.5f));
        g.drawText (label, r, juce::Justification::centredLeft, true);
    }

    // Left column: expression chips, bend range, capture.
    static const char* chipNames[] = { "Pressure", "Slide", "Pan" };
    // Same order as expressionToggles and chipNames. These are the editor's own flags, not the
    // recorder's copies, so the chips work without a processor.
    const bool armed[] = { recordArms.recordSwitches.pressureRecordArmed, recordArms.recordSwitches.slideRecordArmed, expressionEditor->panRecordArmed };
    // Painted as switched on in every state, and the press handler has no case for it: pitch
    // cannot be turned off here.
    PanelControls::paintSegment (g, l.pitchChip, "Pitch", true, accent, 11.0f);
    for (size_t i = 0; i < 3; ++i)
        PanelControls::paintSegment (g, l.expressionToggles[i], chipNames[i], armed[i], accent, 11.0f);

    // Zero means that no fixed range is chosen. The Auto chip then shows the range in force, with
    // 48 as the figure when there is no processor.
    const int override = processor != nullptr ? processor->mpePitchBendRange.load (std::memory_order_acquire) : 0;
    const int active = processor != nullptr ? processor->getActiveBendRange() : 48;
    // Turns the stored range back into a chip index, the reverse of kBendRanges. A value outside
    // the list selects the Auto chip.
    const int bendSelected = override == 24 ? 1 : override == 48 ? 2 : override == 96 ? 3 : 0;
    const juce::String bendLabels[] = { "Auto (" + juce::String (active) + ")", "24st", "48st", "96st" };
    for (size_t i = 0; i < 4; ++i)
        PanelControls::paintSegment (g, l.bendChoices[i], bendLabels[i], static_cast<int> (i) == bendSelected, accent, 11.0f);
    PanelControls::paintSegment (g, l.captureChoices[0], "Standard", ! in.highSample, accent, 11.0f);
    PanelControls::paintSegment (g, l.captureChoices[1], "High sample", in.highSample, accent, 11.0f);

    // Right column: simplify mode and strengths, LFO capture, offset, count-in, raw copy.
    if (! in.highSample)
    {
        // The index of a chip is the mode number that a press on it stores.
        static const char* modes[] = { "Musical", "Geometric", "Off" };
        for (size_t i = 0; i < 3; ++i)
            PanelControls::paintSegment (g, l.simplifyChoices[i], modes[i], static_cast<int> (i) == in.mode, accent, 11.0f);
    }
    const float strengths[] = { settings.getRecordSimplifyStrength(), settings.getRecordSimplifyStrengthExpr() };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto track = l.strengthSliders[i];
        // Empty in High sample and in Off, where the walk places no sliders.
        if (track.isEmpty())
            continue;
        const float v = std::clamp (strengths[i], 0.0f, 1.0f);
        g.setColour (juce::Colour (0xffcbd5e1));
        g.setFont (makeUiFont (11.0f));
        g.drawText (i == 0 ? "Pitch" : "Expression", juce::Rectangle<float> (track.getX() - kSliderTrackX * s, track.getY(), kSliderLabel * s, track.getHeight()),
                    juce::Justification::centredLeft, true);
        const auto groove = track.withSizeKeepingCentre (track.getWidth(), 6.0f * s);
        g.setColour (juce::Colour (0xff1e293b));
        g.fillRoundedRectangle (groove, 3.0f * s);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xd9)));
        // The fill is never narrower than the groove is high, so its rounded ends keep their shape
        // when the strength is at or near zero.
        g.fillRoundedRectangle (groove.withWidth (std::max (groove.getWidth() * v, 6.0f * s)), 3.0f * s);
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (12.0f * s, 12.0f * s).withCentre ({ track.getX() + track.getWidth() * v, track.getCentreY() }));
        // The cents figure is 0.8 times 10 to the power of the strength, rounded: 0 gives 1 cent,
        // 0.5 gives 2.53 and so 3, and 1 gives 8. The percentage is cut off rather than rounded.
        const juce::String valueText = i == 0 ? juce::String (static_cast<int> (v * 100.0f)) + "% - keeps pitch detail above ~"
                                                    + juce::String (juce::roundToInt (std::pow (10.0, (double) v) * 0.008 * 100.0)) + " cents"
                                              : juce::String (static_cast<int> (v * 100.0f)) + "% - pressure / slide / pan lanes";
        g.setColour (juce::Colour (kGrey));
        g.setFont (makeUiFont (9.5f));
        g.drawText (valueText, juce::Rectangle<float> (track.getX(), track.getBottom() + 2.0f * s, track.getWidth(), 14.0f * s),
                    juce::Justification::centredLeft, true);
    }

    // Draws one tick row: hover tint, box, label and, if given, a description of up to two lines.
    // The description may reach below the row's rectangle, and that part neither lights up nor
    // takes presses.
    const auto paintCheckboxRow = [&] (juce::Rectangle<float> row, bool ticked, const juce::String& label, const juce::String& description,
                               float labelFont)
    {
        if (hovered (row))
        {
            g.setColour (juce::Colour (0x0effffff));
            g.fillRoundedRectangle (row, 4.0f * s);
        }
        // Centres the box in the first 30 of the row at most, so the 40 high raw row has its box
        // at the same height as the others, 7.5 below the top.
        const auto box = juce::Rectangle<float> (row.getX() + 6.0f * s, row.getY() + (std::min (row.getHeight(), kCheckRow * s) - 15.0f * s) / 2.0f,
                                                 15.0f * s, 15.0f * s);
        PanelControls::paintTickBox (g, box, ticked, accent);
        g.setColour (juce::Colours::white);
        g.setFont (makeUiFont (labelFont));
        g.drawText (label, juce::Rectangle<float> (box.getRight() + 8.0f * s, box.getY() - 2.0f * s, row.getRight() - box.getRight() - 8.0f * s, 19.0f * s),
                    juce::Justification::centredLeft, true);
        if (description.isNotEmpty())
        {
            g.setColour (juce::Colour (kGrey));
            g.setFont (makeUiFont (9.5f));
            g.drawFittedText (description, juce::Rectangle<float> (box.getRight() + 8.0f * s, box.getBottom() + 2.0f * s,
                                                                   row.getRight() - box.getRight() - 8.0f * s, 24.0f * s).toNearestInt(),
                              juce::Justification::topLeft, 2);
        }
    };
    // The toggle numbers are fixed by the press handler: 0 is the raw copy, 1 the LFO capture and
    // 2 the fine tuning. The count-in has a rectangle of its own.
    paintCheckboxRow (l.toggles[1], settings.getRecordCaptureLfos(), "Replace performed vibrato with editable LFOs",
              "Converts when an LFO reproduces the gesture (sine or triangle)", 12.0f);
    paintCheckboxRow (l.toggles[2], settings.getPreserveFineTuning(), "Preserve fine tuning (JI / EDO / microtonal)",
              "Cleanup keeps deliberate detunes instead of snapping levels to the nearest semitone", 12.0f);
    paintCheckboxRow (l.countIn, settings.getRecordCountIn(), "4 beats of click before the take", {}, 12.0f);
    paintCheckboxRow (l.toggles[0], settings.getRecordRawAndSimplified(), "Record raw and simplified",
              "Adds the untouched take as a silent red ghost - heavy curves, bigger sketches. Off after restart.", 11.0f);

    const int offset = settings.getRecordOffsetMs();
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFont (12.0f));
    g.drawText ("Record timing offset", t.offsetLabel, juce::Justification::centredLeft, true);
    for (const auto& [button, sign] : { std::pair { l.offsetMinus, "-" }, std::pair { l.offsetPlus, "+" } })
    {
        PanelLook::paintControl (g, button, hovered (button), accent);
        g.setColour (juce::Colours::white);
        g.setFont (makeUiFontSemiBold (14.0f));
        g.drawText (sign, button, juce::Justification::centred, false);
    }
    g.setColour (juce::Colour (0xff0e1220));
    g.fillRoundedRectangle (t.offsetValue, 4.0f * s);
    // An offset other than zero gets the accent border and white text, so a shifted recording
    // stands out.
    g.setColour (offset != 0 ? accent : juce::Colour (PanelLook::controlBorder));
    g.drawRoundedRectangle (t.offsetValue.reduced (0.5f), 4.0f * s, 1.0f);
    g.setColour (offset != 0 ? juce::Colours::white : juce::Colour (kGrey));
    // No font is set for the value, so it takes the semi-bold 14 that the button loop set last.
    g.drawText (offsetText (offset), t.offsetValue, juce::Justification::centred, false);

    // Footer: status and "Done".
    const bool recordArmed = processor != nullptr && processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire);
    g.setFont (makeUiFont (11.0f));
    g.setColour (juce::Colour (kGrey));
    // Starts at the padding and ends 24 before the Done button. Long status text is shortened
    // instead of running under it.
    const auto statusRow = juce::Rectangle<float> (l.panel.getX() + kPad * s, l.done.getY(), l.done.getX() - l.panel.getX() - 2.0f * kPad * s, l.done.getHeight());
    g.drawText ("Status: ", statusRow, juce::Justification::centredLeft, false);
    g.setColour (recordArmed ? play : juce::Colour (kGrey));
    g.drawText (recordArmed ? "ARMED - play your controller to record" : "Ready - arm RECORD to capture",
                statusRow.withTrimmedLeft (46.0f * s), juce::Justification::centredLeft, true);
    const auto donePath = makeBevelledPanelPath (l.done, 3.0f, 6.0f);
    g.setColour (accent.withAlpha (hovered (l.done) ? 0.45f : 0.3f));
    g.fillPath (donePath);
    g.setColour (accent);
    g.strokePath (donePath, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (13.0f));
    g.drawText ("Done", l.done, juce::Justification::centred, false);
}

// Flattens the controls into one list for the painter to publish. The title bar is left out, and
// controls that the walk skipped are included as empty rectangles.
std::vector<juce::Rectangle<float>> RollRecordingPanels::RecordingPanelLayout::controls() const
{
    std::vector<juce::Rectangle<float>> all { close, done, midiSettings, offsetMinus, offsetPlus, countIn, pitchChip };
    all.insert (all.end(), bendChoices.begin(), bendChoices.end());
    all.insert (all.end(), expressionToggles.begin(), expressionToggles.end());
    all.insert (all.end(), captureChoices.begin(), captureChoices.end());
    all.insert (all.end(), simplifyChoices.begin(), simplifyChoices.end());
    all.insert (all.end(), strengthSliders.begin(), strengthSliders.end());
    all.insert (all.end(), toggles.begin(), toggles.end());
    return all;
}

//==================================================================================================
void RollRecordingPanels::closeRecordingPanel()
{
    // Ends a title or slider drag along with the panel, so neither is still marked as running when
    // it opens again; -1 means no slider is held. The panel's position is left alone. The repaint
    // then lets the painter clear the published bounds.
    roll.panelFlags.recordingPanelOpen = false;
    recordingPanelDragging = false;
    recordSimplifySliderDragged = -1;
    roll.repaint();
}

// Handles a press while the panel is open and returns true for each one, so nothing beneath the
// panel should act on it. False means the panel is closed. The first matching test wins, which
// makes the order of the tests matter.
bool RollRecordingPanels::pressRecordingPanel (const juce::MouseEvent& e)
{
    if (! roll.panelFlags.recordingPanelOpen)
        return false;

    const auto at = e.position;
    // Computed from the current settings instead of the last painted bounds, so a press straight
    // after a mode change meets the new layout.
    const auto l = layoutRecordingPanel();
    auto& settings = UserSettings::instance();
    // Null without a processor. The settings and the editor's flags still change then, and just
    // the mirroring is skipped.
    auto* recorder = roll.processor != nullptr ? &roll.processor->midiRecorder : nullptr;

    const auto indexIn = [&] (const auto& rects) { return PanelLayout::indexContaining (rects, at); };

    // A press outside the panel closes it and is used up by that. The close cross overlaps the
    // title bar, so it must be tested first, or a press on it would start a drag.
    if (! l.panel.contains (at) || l.close.contains (at) || l.done.contains (at))
    {
        closeRecordingPanel();
        return true;
    }

    if (l.titleBar.contains (at))
    {
        recordingPanelDragging = true;
        // Keeps where in the panel the pointer took hold. A press at (300, 120) on a panel at
        // (232, 100) gives (68, 20).
        recordingPanelGrab = at - l.panel.getPosition();
        return true;
    }

    // The range goes straight to the processor and is not written to the settings here. Without a
    // processor the press changes nothing but still counts as handled.
    if (const int i = indexIn (l.bendChoices); i >= 0)
    {
        if (roll.processor != nullptr)
        {
            roll.processor->mpePitchBendRange.store (kBendRanges[(size_t) i]);
            roll.repaint();
        }
        return true;
    }

    if (const int i = indexIn (l.expressionToggles); i >= 0)
    {
        // Picks the editor's flag by chip index, flips it, then copies the new value to the
        // matching recorder switch. Both selections must keep the order Pressure, Slide, Pan.
        bool* flag = i == 0 ? &roll.recordArms.recordSwitches.pressureRecordArmed : i == 1 ? &roll.recordArms.recordSwitches.slideRecordArmed : &roll.expressionEditor->panRecordArmed;
        *flag = ! *flag;
        if (recorder != nullptr)
            (i == 0 ? recorder->recordPressure : i == 1 ? recorder->recordSlide : recorder->recordPan).store (*flag);
        roll.repaint();
        return true;
    }

    if (const int i = indexIn (l.captureChoices); i >= 0)
    {
        // Written to the settings, which the layout reads, and to the recorder. Index 1 is High
        // sample, and choosing it removes the simplify controls at the next walk.
        settings.setMpeHighSampleRecording (i == 1);
        if (recorder != nullptr)
            recorder->recordHighResolution.store (i == 1);
        roll.repaint();
        return true;
    }

    if (const int i = indexIn (l.simplifyChoices); i >= 0)
    {
        // Stored in the settings alone. Choosing Off or leaving it also changes the panel's
        // height, as the sliders go or come back.
        settings.setRecordSimplifyMode (i);
        roll.repaint();
        return true;
    }

    for (int i = 0; i < static_cast<int> (l.strengthSliders.size()); ++i)
    {
        const auto slider = l.strengthSliders[(size_t) i];
        // The empty test has to come before the growing: an empty rectangle at the origin grown by
        // 2 and 5 becomes 4 by 10 and could catch a press. A 16 high track accepts presses over
        // 26.
        if (slider.isEmpty() || ! slider.expanded (kSliderGrowX, kSliderGrowY).contains (at))
            continue;

        const float v = PanelLayout::sliderFractionAt (slider, at.x);
        i == 0 ? settings.setRecordSimplifyStrength (v, false) : settings.setRecordSimplifyStrengthExpr (v, false);
        // Remembers which slider is held, 0 for pitch and 1 for expression, until closing the
        // panel or other code resets it.
        recordSimplifySliderDragged = i;
        roll.repaint();
        return true;
    }

    if (l.midiSettings.contains (at))
    {
        // Closes this panel before the callback runs, so the callback finds it already shut. The
        // callback may be unset, and calling an empty std::function would throw.
        closeRecordingPanel();
        if (roll.onOpenMidiSettings)
            roll.onOpenMidiSettings();
        return true;
    }

    if (const int i = indexIn (l.toggles); i >= 0)
    {
        if (i == 0)
            settings.setRecordRawAndSimplified (! settings.getRecordRawAndSimplified());
        else if (i == 1)
            settings.setRecordCaptureLfos (! settings.getRecordCaptureLfos());
        else
            settings.setPreserveFineTuning (! settings.getPreserveFineTuning());
        roll.repaint();
        return true;
    }

    if (l.offsetMinus.contains (at) || l.offsetPlus.contains (at))
    {
        const int step = l.offsetMinus.contains (at) ? -kOffsetStepMs : kOffsetStepMs;
        // Clamped after the step, so a press at the limit has no effect: 150 + 5 stays 150, and
        // -148 - 5 becomes -150.
        const int offset = std::clamp (settings.getRecordOffsetMs() + step, -kOffsetLimitMs, kOffsetLimitMs);
        settings.setRecordOffsetMs (offset);
        // The processor keeps its own copy of the offset, so it must be updated together with the
        // setting.
        if (roll.processor != nullptr)
            roll.processor->recordOffsetMs.store (offset);
        roll.repaint();
        return true;
    }

    if (l.countIn.contains (at))
    {
        settings.setRecordCountIn (! settings.getRecordCountIn());
        roll.repaint();
    }

    // Presses on the Pitch chip, the texts or bare background end here and are swallowed, leaving
    // the panel open.
    return true;
}
