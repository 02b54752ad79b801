// The arpeggiator dialog: controls, preview, layout, painting and mouse handling.
#include "tuning/panels/ArpDialog.h"

#include "dialogs/ToolDialogFrame.h"
#include "theme/UiFonts.h"
#include "tuning/Arpeggiator.h"

#include <cmath>

// Lets the user shape an arpeggio from a set of source notes and sends each result to a preview
// callback. The two knobs, the type cells and the pattern cells all end in refreshPreview, which
// rebuilds the notes from sourceNotes and the current choices and hands them to onPreview. The
// cells are not child components: resized computes their rectangles, paint draws them and the
// mouse handlers hit-test them, so those three must agree on the same arrays. The layout must have
// run before painting or hit-testing means anything; the constructor ensures this by setting the
// size last.
const std::array<const char*, ArpDialog::kRateCount> ArpDialog::rateLabels { "1 Bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
// Runs parallel to rateLabels, both indexed by the rate knob's value, so an entry added or moved
// in one must be in the other. The entry at arpRateBar is not used by stepBeatsFor, which takes
// the bar's length from barLengthBeats.
const std::array<double, ArpDialog::kRateCount> ArpDialog::rateBeats { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
const std::array<const char*, 3> ArpDialog::typeLabels { "Note", "Dot", "Trip" };
// The position is the value: a clicked cell's index is stored in pattern, passed to
// arpeggiateNotes and compared with kRandomSeedPattern. Reordering these labels alone would make a
// cell play something other than it says. The same holds for typeLabels and noteType.
const std::array<const char*, 6> ArpDialog::patternLabels { "Up", "Down", "U/D", "D/U", "Conv", "Rand" };

namespace
{
constexpr juce::uint32 kCaptionColour = 0xffcbd5e1;
constexpr juce::uint32 kReadoutColour = 0xff94a3b8;
constexpr float kCaptionFont = 13.0f;

using ToolDialogFrame::px;

void setUpKnob (juce::Slider& knob, juce::LookAndFeel& look, double low, double high, double value)
{
    knob.setLookAndFeel (&look);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Must follow setRange, because a slider limits a new value to the range it has at that
    // moment.
    knob.setRange (low, high, 1.0);
    // Asynchronous on purpose: the first preview reaches the roll after its launcher has installed
    // the callbacks, without any user action.
    knob.setValue (value, juce::sendNotificationAsync);
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::uint32 colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (juce::Justification::centred);
    // Clicks on the label fall through to the dialog's own mouse handlers.
    label.setInterceptsMouseClicks (false, false);
}

juce::StringArray toStringArray (const char* const* labels, int count)
{
    juce::StringArray result;
    for (int i = 0; i < count; ++i)
        result.add (labels[i]);
    return result;
}

/** The index of the rectangle holding the point (left and top inclusive), or -1. */
template <size_t N>
int hitIndex (const std::array<juce::Rectangle<float>, N>& cells, juce::Point<float> at)
{
    // Neighbouring cells share an edge; since right and bottom are exclusive, a point on that edge
    // belongs to the cell on the right.
    for (size_t i = 0; i < N; ++i)
        if (cells[i].contains (at))
            return (int) i;
    return -1;
}
} // namespace

ArpDialog::ArpDialog()
{
    setUpKnob (rateKnob, knobLookAndFeel, 0.0, kRateCount - 1, kDefaultRate);
    setUpKnob (gateKnob, knobLookAndFeel, 5.0, 100.0, kDefaultGate);
    // The handlers can be attached after setUpKnob has set the values because that notification is
    // delivered later, from the message loop.
    rateKnob.onValueChange = [this] { refreshPreview(); };
    gateKnob.onValueChange = [this] { refreshPreview(); };

    setUpLabel (rateLabel, "Rate", makeUiFont (kCaptionFont), kCaptionColour);
    setUpLabel (gateLabel, "Gate", makeUiFont (kCaptionFont), kCaptionColour);
    setUpLabel (rateValueLabel, rateLabels[(size_t) kDefaultRate], makeUiFontSemiBold (kCaptionFont), kReadoutColour);
    setUpLabel (gateValueLabel, juce::String (kDefaultGate) + "%", makeUiFontSemiBold (kCaptionFont), kReadoutColour);

    for (auto* child : std::initializer_list<juce::Component*> { &rateKnob, &gateKnob, &rateLabel, &gateLabel,
                                                                 &rateValueLabel, &gateValueLabel })
        addAndMakeVisible (child);

    ToolDialogFrame::addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);
    setSize (kBaseWidth, kBaseHeight);
}

ArpDialog::~ArpDialog()
{
    // A LookAndFeel must not be destroyed while a component still uses it. The destructor body
    // runs before any member is destroyed, so detaching here holds whatever order the members are
    // declared in.
    rateKnob.setLookAndFeel (nullptr);
    gateKnob.setLookAndFeel (nullptr);
}

double ArpDialog::stepBeatsFor (int rateIndex) const noexcept
{
    // Out-of-range indices are pulled to the nearest end, so -1 reads as 0. For the bar rate the
    // step follows barLengthBeats: at 3.0 it is 3 beats, not the table's 4.
    const auto index = juce::jlimit (0, kRateCount - 1, rateIndex);
    return index == arpRateBar ? barLengthBeats : rateBeats[(size_t) index];
}

void ArpDialog::refreshPreview()
{
    const auto rateIndex = juce::jlimit (0, kRateCount - 1, (int) rateKnob.getValue());
    const auto gatePercent = (int) gateKnob.getValue();
    rateValueLabel.setText (rateLabels[(size_t) rateIndex], juce::dontSendNotification);
    gateValueLabel.setText (juce::String (gatePercent) + "%", juce::dontSendNotification);

    // Starts from sourceNotes every time, so successive previews replace one another rather than
    // arpeggiating an arpeggio. The gate goes in as a fraction: 80% becomes 0.8, and the knob's
    // range keeps it within 0.05 to 1.0. The seed is reused when a knob or the note type changes;
    // only a click on the random pattern draws a new one.
    auto notes = arpeggiateNotes (sourceNotes, stepBeatsFor (rateIndex), noteType, gateKnob.getValue() / 100.0,
                                  pattern, seed);
    if (onPreview)
        onPreview (std::move (notes));
}

//==================================================================================================
void ArpDialog::resized()
{
    const auto s = ToolDialogFrame::scale();
    const int w = getWidth();
    const int d = px (68, s), knobTop = px (54, s), knobBottom = knobTop + d;
    // Centres the knobs at one quarter and three quarters of the width: with w = 400 and d = 68,
    // the left edges are 66 and 266 and the centres 100 and 300.
    const int rateLeft = w / 4 - d / 2, gateLeft = rateLeft + w / 2;

    rateKnob.setBounds (rateLeft, knobTop, d, d);
    gateKnob.setBounds (gateLeft, knobTop, d, d);
    rateLabel.setBounds (rateLeft - 10, knobBottom + 2, d + 20, px (16, s));
    gateLabel.setBounds (gateLeft - 10, knobBottom + 2, d + 20, px (16, s));
    rateValueLabel.setBounds (rateLeft - 10, knobBottom + px (16, s), d + 20, px (14, s));
    gateValueLabel.setBounds (gateLeft - 10, knobBottom + px (16, s), d + 20, px (14, s));

    const int margin = px (12, s), labelWidth = px (55, s), rowHeight = px (26, s);
    const float x0 = (float) (labelWidth + margin + px (4, s));
    const float rowWidth = (float) (w - margin) - x0;

    // From here down each section's top is derived from the one above, so changing one spacing
    // moves everything below it, including the final height. The rules are kept as y positions for
    // paint.
    ruleY[0] = knobBottom + px (36, s);
    const int typeTop = ruleY[0] + px (8, s);
    for (size_t i = 0; i < typeButtonBounds.size(); ++i)
        typeButtonBounds[i] = { x0 + rowWidth * (float) i / 3.0f, (float) typeTop, rowWidth / 3.0f, (float) rowHeight };
    typeLabelBounds = { (float) margin, (float) typeTop, (float) labelWidth, (float) rowHeight };

    ruleY[1] = typeTop + rowHeight + px (8, s);
    const int patternTop = ruleY[1] + px (8, s);
    for (size_t i = 0; i < patternButtonBounds.size(); ++i)
        patternButtonBounds[i] = { x0 + rowWidth * (float) i / 6.0f, (float) patternTop, rowWidth / 6.0f, (float) rowHeight };
    patternLabelBounds = { (float) margin, (float) patternTop, (float) labelWidth, (float) rowHeight };

    ruleY[2] = patternTop + rowHeight + px (10, s);
    const int buttonTop = ruleY[2] + px (10, s), buttonWidth = px (100, s), buttonHeight = px (34, s);
    const int cancelLeft = w - margin - buttonWidth;
    cancelButton.setBounds (cancelLeft, buttonTop, buttonWidth, buttonHeight);
    applyButton.setBounds (cancelLeft - px (6, s) - buttonWidth, buttonTop, buttonWidth, buttonHeight);

    const int height = buttonTop + buttonHeight + px (12, s);
    // This calls resized again. The height depends on the scale and not on the current height, so
    // the second pass finds them equal and stops; deriving it from getHeight could recurse without
    // end.
    if (height != getHeight())
        setBounds (getX(), getY(), w, height);
}

//==================================================================================================
void ArpDialog::paintRow (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                          const juce::StringArray& labels, int selected) const
{
    ToolDialogFrame::ToggleStyle style;
    style.corner = 3.0f;
    style.outlineWidth = 0.8f;
    style.topStripHeight = 1.2f;
    style.selectedTopAlpha = (float) 0x2e / 255.0f;
    style.unselectedTopLine = true;
    // The cast picks the 8-bit overload of withAlpha (0x59 is about 35%); a plain int would be
    // ambiguous with the float one.
    style.labelShadow = juce::Colours::black.withAlpha ((juce::uint8) 0x59);
    style.selectedFont = makeUiFontSemiBold (14.0f);
    style.unselectedFont = makeUiFont (14.0f);

    // A row wrapped by a narrow dialog is painted as one segmented group per line.
    size_t first = 0;
    while (first < cells.size())
    {
        auto last = first + 1;
        // Tops within 2 pixels of the group's first cell count as the same line. Tops of 166, 166
        // and 192 give one group of two cells and one of a single cell.
        while (last < cells.size() && std::abs (cells[last].getY() - cells[first].getY()) <= 2.0f)
            ++last;

        std::vector<juce::Rectangle<float>> group (cells.begin() + (long) first, cells.begin() + (long) last);
        juce::StringArray groupLabels;
        auto area = group.front();
        for (auto i = first; i < last; ++i)
        {
            groupLabels.add (labels[(int) i]);
            area = area.getUnion (cells[i]);
        }
        ToolDialogFrame::paintCellShadow (g, area, 0.0f, 2.0f, 4.0f, juce::Colour (0x40000000));
        // The selection is made relative to the group: cell 4 in a group starting at 3 becomes 1.
        // A selection on another line gives an index outside this group, such as 1 - 3 = -2.
        ToolDialogFrame::paintCells (g, group, groupLabels, selected - (int) first, style);
        first = last;
    }
}

void ArpDialog::paint (juce::Graphics& g)
{
    const auto s = ToolDialogFrame::scale();
    const auto w = (float) getWidth();
    const auto accent = ToolDialogFrame::accent();
    const auto bounds = getLocalBounds().toFloat();

    ToolDialogFrame::paintBackground (g, bounds, juce::Colour (0xf20e1220), juce::Colour (0xf2060a12), 5.0f);
    ToolDialogFrame::paintBorder (g, bounds, 5.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    // Inset by the 5-pixel corner radius so the highlight does not run past the rounded corners.
    g.fillRect (5.0f, 0.0f, w - 10.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (20.0f));
    g.drawText ("Arpeggiate", juce::Rectangle<float> (12.0f, 4.0f * s, w - 24.0f, 26.0f * s),
                juce::Justification::centredLeft, false);

    ToolDialogFrame::paintGrip (g, w - 36.0f * s, 12.0f * s, 8.0f * s, 6.0f * s, 3.0f * s);

    g.setColour (accent);
    g.setFont (makeUiFont (11.0f));
    g.drawText ("Select notes to arpeggiate  |  Live preview",
                juce::Rectangle<float> (12.0f * s, 32.0f * s, w - 24.0f * s, 14.0f * s), juce::Justification::centredLeft,
                true);

    g.setColour (accent.withAlpha ((juce::uint8) 0x33));
    for (const auto y : ruleY)
    {
        // Each rule is a pair of one-pixel lines with a one-pixel gap, starting at the y that
        // resized stored.
        g.fillRect (12.0f * s, (float) y, w - 24.0f * s, 1.0f);
        g.fillRect (12.0f * s, (float) y + 2.0f, w - 24.0f * s, 1.0f);
    }

    g.setColour (accent);
    g.setFont (makeUiFont (13.0f));
    g.drawText ("TYPE", typeLabelBounds, juce::Justification::centredLeft, false);
    g.drawText ("PATTERN", patternLabelBounds, juce::Justification::centredLeft, false);

    paintRow (g, { typeButtonBounds.begin(), typeButtonBounds.end() }, toStringArray (typeLabels.data(), 3), noteType);
    paintRow (g, { patternButtonBounds.begin(), patternButtonBounds.end() }, toStringArray (patternLabels.data(), 6),
              pattern);
}

//==================================================================================================
void ArpDialog::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (event.position.y < kHeaderHeight ? juce::MouseCursor::DraggingHandCursor
                                                     : juce::MouseCursor::NormalCursor);
    const auto type = hitIndex (typeButtonBounds, event.position), shape = hitIndex (patternButtonBounds, event.position);
    // Repaints only when the pointer enters another cell or leaves one, not on every movement.
    if (type != hoveredType || shape != hoveredPattern)
    {
        hoveredType = type;
        hoveredPattern = shape;
        repaint();
    }
}

void ArpDialog::mouseDown (const juce::MouseEvent& event)
{
    if (event.position.y < kHeaderHeight)
    {
        dragger.startDraggingComponent (this, event);
        // Remembers that the press began in the header; mouseDrag needs this because the dragger
        // has a valid start point only after startDraggingComponent.
        dragging = true;
    }

    if (const auto type = hitIndex (typeButtonBounds, event.position); type >= 0)
    {
        noteType = type;
        repaint();
        // Runs after noteType is stored, since refreshPreview reads the member. The pattern branch
        // likewise sets pattern and seed first.
        refreshPreview();
        return;
    }

    if (const auto shape = hitIndex (patternButtonBounds, event.position); shape >= 0)
    {
        pattern = shape;
        // Every click on the random pattern reshuffles, also when it was already chosen.
        if (shape == kRandomSeedPattern)
            seed = ToolDialogFrame::nextSeed();
        repaint();
        refreshPreview();
    }
}

void ArpDialog::mouseDrag (const juce::MouseEvent& event)
{
    // The null constrainer means no limits are applied to where the dialog may be dragged.
    if (dragging)
        dragger.dragComponent (this, event, nullptr);
}

void ArpDialog::mouseUp (const juce::MouseEvent&)
{
    // Without this, a later press on a cell or on the background would go on moving the dialog
    // when dragged.
    dragging = false;
}
