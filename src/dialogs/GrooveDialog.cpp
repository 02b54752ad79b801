// The groove dialog: layout, painting, knob drags, keys and tooltips.
#include "dialogs/GrooveDialog.h"

#include "dialogs/PaintedDialogControls.h"
#include "dialogs/ToolDialogFrame.h"
#include "pianoroll/tools/FloatingDialogs.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
namespace pdc = PaintedDialogControls;

constexpr std::array<float, GrooveDialog::numKnobs> kKnobX { 34.0f, 146.0f, 258.0f, 370.0f };
constexpr float kKnobY = 126.0f, kKnobSize = 58.0f, kKnobGrow = 8.0f;
constexpr float kNearZeroSwing = 0.025f, kNearZeroAccentOrTail = 0.03f;
const juce::Colour kGrey { 0xFF64748B };

struct KnobSpec
{
    const char* label;
    float low, high, perPixel, zero, snap;
    bool signedText;
};

// Moving up raises the value; the step per logical pixel is chosen so that a 50-pixel drag
// sweeps the swing by one triplet and the other knobs by most of their range.
constexpr std::array<KnobSpec, GrooveDialog::numKnobs> kKnobs { {
    { "SWING", -1.0f, 1.5f, 0.02f, 0.4f, kNearZeroSwing, true },
    { "TIGHTEN", 0.0f, 1.0f, 0.008f, 0.0f, 0.0f, false },
    { "ACCENT", -1.0f, 1.0f, 0.016f, 0.5f, kNearZeroAccentOrTail, true },
    { "TAIL", -1.0f, 1.0f, 0.016f, 0.5f, kNearZeroAccentOrTail, true },
} };

float knobFraction (int knob, float value)
{
    const auto& spec = kKnobs[static_cast<size_t> (knob)];
    return (value - spec.low) / (spec.high - spec.low);
}

juce::String knobTooltip (const char* description, const char* low, const char* high, const char* note)
{
    return juce::String (juce::CharPointer_UTF8 (description)) + "\n\nLowest:  " + juce::String (juce::CharPointer_UTF8 (low))
           + "\nHighest:  " + juce::String (juce::CharPointer_UTF8 (high)) + "\n\n" + juce::String (juce::CharPointer_UTF8 (note));
}
} // namespace

GrooveDialog::GrooveDialog()
{
    tooltipWindow.setLookAndFeel (&tipLook);
    setWantsKeyboardFocus (true);
}

GrooveDialog::~GrooveDialog()
{
    tooltipWindow.setLookAndFeel (nullptr);
}

void GrooveDialog::notifyChanged()
{
    if (onGrooveChanged)
        onGrooveChanged (settings);
    repaint();
}

juce::String GrooveDialog::swingReadout (float swing)
{
    if (std::abs (swing) <= 0.001f)
        return "straight";
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x89\x88 MPC ")) + juce::String (static_cast<double> (swing) * 100.0 / 6.0 + 50.0, 1);
}

float& GrooveDialog::knobValue (int knob) noexcept
{
    switch (knob)
    {
        case swingKnob: return settings.swing;
        case tightenKnob: return settings.tighten;
        case accentKnob: return settings.accent;
        default: return settings.tail;
    }
}

int GrooveDialog::knobAt (juce::Point<float> p) const
{
    const float grow = kKnobGrow * ToolDialogFrame::scale();
    for (int k = 0; k < numKnobs; ++k)
        if (knobBounds[static_cast<size_t> (k)].expanded (grow).contains (p))
            return k;
    return -1;
}

void GrooveDialog::paint (juce::Graphics& g)
{
    const float s = ToolDialogFrame::scale();
    const auto W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const auto accent = ToolDialogFrame::accent();
    const auto at = [s] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * s, y * s, w * s, h * s); };
    const auto hovered = [this] (juce::Rectangle<float> r) { return hover.isOver (r); };

    pdc::paintFrame (g, getLocalBounds().toFloat());
    g.setColour (juce::Colours::white);
    g.setFont (pdc::uiFont (20.0f, s, true));
    g.drawText ("Groove", at (14, 10, 200, 24), juce::Justification::centredLeft);
    pdc::paintGrip (g, W / 2.0f, s);

    closeBounds = { W - 36.0f * s, 10.0f * s, 22.0f * s, 22.0f * s };
    pdc::paintCloseGlyph (g, closeBounds, hovered (closeBounds) ? juce::Colours::white : kGrey, s);

    const juce::Rectangle<float> choiceRow (120.0f * s, 0.0f, W - 134.0f * s, 24.0f * s);
    if (selectionAvailable)
    {
        g.setColour (accent);
        g.setFont (pdc::uiFont (13.0f, s));
        g.drawText ("APPLY TO", at (14, 40, 160, 15), juce::Justification::centredLeft);
        const auto row = choiceRow.withY (34.0f * s);
        for (int k = 0; k < 2; ++k)
            scopeBounds[static_cast<size_t> (k)] = pdc::choiceBounds (row, 2, k);
        pdc::SegmentRow scope;
        scope.cells = { scopeBounds[0], scopeBounds[1] };
        scope.labels = { "Whole track", selectionLabel };
        scope.selected = applyToSelection ? 1 : 0;
        scope.hovered = hovered (scopeBounds[0]) ? 0 : hovered (scopeBounds[1]) ? 1 : -1;
        scope.lit = accent;
        pdc::paintSegmentRow (g, scope, s);
    }
    else
    {
        scopeBounds = {};
        g.setColour (accent);
        g.setFont (pdc::uiFont (11.0f, s));
        g.drawText ("Applies to every note on this track  |  Bake writes it in", 14.0f * s, 40.0f * s, W - 28.0f * s,
                    14.0f * s, juce::Justification::centredLeft);
    }

    pdc::paintDivider (g, 74.0f * s, W, s);
    g.setColour (accent);
    g.setFont (pdc::uiFont (13.0f, s));
    g.drawText ("SWING", at (14, 82, 160, 15), juce::Justification::centredLeft);
    const auto gridRow = choiceRow.withY (80.0f * s);
    for (int k = 0; k < 2; ++k)
        gridBounds[static_cast<size_t> (k)] = pdc::choiceBounds (gridRow, 2, k);
    pdc::SegmentRow grid;
    grid.cells = { gridBounds[0], gridBounds[1] };
    grid.labels = { "1/8 pairs", "1/16 pairs" };
    grid.selected = settings.stepsPerBeat == 2 ? 0 : 1;
    grid.hovered = hovered (gridBounds[0]) ? 0 : hovered (gridBounds[1]) ? 1 : -1;
    grid.lit = accent;
    pdc::paintSegmentRow (g, grid, s);
    pdc::paintDivider (g, 118.0f * s, W, s);

    for (int k = 0; k < numKnobs; ++k)
    {
        const auto& spec = kKnobs[static_cast<size_t> (k)];
        const float x = kKnobX[static_cast<size_t> (k)];
        auto& bounds = knobBounds[static_cast<size_t> (k)];
        bounds = at (x, kKnobY, kKnobSize, kKnobSize);
        const float value = knobValue (k);
        pdc::paintKnob (g, bounds, knobFraction (k, value), spec.zero, s);

        g.setColour (juce::Colours::white);
        g.setFont (pdc::uiFont (12.0f, s, true));
        g.drawText (pdc::percentText (value, spec.signedText), at (x, 148, 58, 14), juce::Justification::centred);
        g.setColour (accent);
        g.setFont (pdc::uiFont (11.5f, s));
        g.drawText (spec.label, at (x - 12, 188, 82, 14), juce::Justification::centred);
    }

    g.setColour (kGrey);
    g.setFont (pdc::uiFont (10.0f, s));
    g.drawText (swingReadout (settings.swing), at (kKnobX[0] - 20, 203, 98, 13), juce::Justification::centred);

    if (anyNoteChopped)
    {
        g.setColour (juce::Colour (0xBFF59E0B));
        g.drawText ("Chops keep their own slice timing", 14.0f * s, H - 30.0f * s, W - 268.0f * s, 18.0f * s,
                    juce::Justification::centredLeft);
    }

    cancelBounds = { W - 250.0f * s, H - 32.0f * s, 70.0f * s, 22.0f * s };
    pdc::paintButton (g, cancelBounds, "Cancel", pdc::ButtonKind::secondary, hovered (cancelBounds), s);

    if (applyToSelection)
        bakeBounds = {};
    else
    {
        bakeBounds = { W - 172.0f * s, H - 32.0f * s, 70.0f * s, 22.0f * s };
        pdc::paintButton (g, bakeBounds, "Bake", hasNotes ? pdc::ButtonKind::secondary : pdc::ButtonKind::disabled,
                          hovered (bakeBounds), s);
    }

    keepLiveBounds = { W - 94.0f * s, H - 32.0f * s, 80.0f * s, 22.0f * s };
    const bool applyDisabled = applyToSelection && ! hasNotes;
    pdc::paintButton (g, keepLiveBounds, applyToSelection ? "Apply" : "Keep live",
                      applyDisabled ? pdc::ButtonKind::disabled : pdc::ButtonKind::primary, hovered (keepLiveBounds), s);
}

void GrooveDialog::mouseDown (const juce::MouseEvent& event)
{
    dragMode = 0;
    dragger.end();
    const auto p = event.position;

    if (closeBounds.contains (p) || cancelBounds.contains (p))
    {
        if (onCancel)
            onCancel();
        return;
    }

    if (bakeBounds.contains (p))
    {
        if (hasNotes && onBake)
            onBake();
        return;
    }

    if (keepLiveBounds.contains (p))
    {
        if (onKeepLive)
            onKeepLive();
        return;
    }

    if (selectionAvailable)
        for (int k = 0; k < 2; ++k)
            if (scopeBounds[static_cast<size_t> (k)].contains (p))
            {
                const bool toSelection = k == 1;
                if (toSelection != applyToSelection)
                {
                    applyToSelection = toSelection;
                    if (onScopeChanged)
                        onScopeChanged (applyToSelection);
                }
                repaint();
                return;
            }

    for (int k = 0; k < 2; ++k)
        if (gridBounds[static_cast<size_t> (k)].contains (p))
        {
            settings.stepsPerBeat = k == 0 ? 2 : 4;
            notifyChanged();
            return;
        }

    if (const int knob = knobAt (p); knob >= 0)
    {
        dragMode = knob + 1;
        dragStartY = p.y;
        dragStartValue = knobValue (knob);
        return;
    }

    dragger.start (*this, event, true, ToolDialogFrame::scale());
}

void GrooveDialog::mouseDrag (const juce::MouseEvent& event)
{
    if (dragger.isDragging())
    {
        dragger.drag (*this, event);
        return;
    }

    if (dragMode == 0)
        return;

    const int knob = dragMode - 1;
    const auto& spec = kKnobs[static_cast<size_t> (knob)];
    const float d = (dragStartY - event.position.y) / juce::jmax (ToolDialogFrame::scale(), 0.5f);
    float value = juce::jlimit (spec.low, spec.high, dragStartValue + spec.perPixel * d);
    if (std::abs (value) < spec.snap)
        value = 0.0f;
    knobValue (knob) = value;
    notifyChanged();
}

void GrooveDialog::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
    dragger.end();
}

void GrooveDialog::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (const int knob = knobAt (event.position); knob >= 0)
    {
        knobValue (knob) = 0.0f;
        notifyChanged();
    }
}

void GrooveDialog::mouseMove (const juce::MouseEvent& event)
{
    hover.moveTo (*this, event.position, { closeBounds, scopeBounds[0], scopeBounds[1], gridBounds[0], gridBounds[1],
                                           cancelBounds, bakeBounds, keepLiveBounds });
}

void GrooveDialog::mouseExit (const juce::MouseEvent&)
{
    hover.leave (*this);
}

bool GrooveDialog::keyPressed (const juce::KeyPress& key)
{
    return FloatingDialogs::handleDialogKey (key, onKeepLive, onCancel);
}

juce::String GrooveDialog::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

juce::String GrooveDialog::tooltipAt (juce::Point<float> p) const
{

    if (closeBounds.contains (p) || cancelBounds.contains (p))
        return "Close and put everything back (Esc)";
    if (keepLiveBounds.contains (p))
        return "Keep the groove running: the grid stays swung, notes sit in the pocket, and new notes are born in it. "
               "Re-open any time to change or remove it.";
    if (bakeBounds.contains (p))
        return hasNotes ? "Bake: the notes stay exactly where they are and the groove is forgotten, so the grid springs back "
                          "to straight and the notes carry the feel themselves."
                        : "Nothing to bake yet - there are no notes on the roll. The groove still runs on the grid, and "
                          "anything you draw is born in it.";
    if (gridBounds[0].contains (p))
        return "Swing the 8th offbeats - the jazz and shuffle feel. Applying 8th swing to a 16th part is the classic "
               "mistake: it sounds like someone tripping over.";
    if (gridBounds[1].contains (p))
        return "Swing the 16ths - what MPC, Maschine and FL swing by default, and where modern bounce lives";

    switch (knobAt (p))
    {
        case swingKnob:
            return knobTooltip ("How far the groove's offbeats move against the downbeats, which never move at all. This is the swing itself.",
                                "-100% - offbeats land EARLY, the rushed or reverse feel (MPC 33)",
                                "+150% - a hard shuffle well past the triplet (MPC 75)",
                                "0 is straight and has a detent. +100% is the exact triplet, MPC 66 - the classic swing "
                                "everything else is measured against. Double-click to reset.");
        case tailKnob:
            return knobTooltip ("How much of a note's END travels with its start when the groove moves it.",
                                "-100% - the end is pulled back a further step, finishing EARLIER than you played it: the shortest, "
                                "most clipped reading of the note",
                                "+100% - the end follows and the note keeps its length (the whole note simply slides)",
                                "0 is the centre and has a detent: the end holds exactly where you played it, so a note pushed late "
                                "is trimmed instead of overhanging the next one. Go negative on legato lines that still bleed at 0. "
                                "Double-click to reset.");
        case accentKnob:
            return knobTooltip ("Velocity, the other half of groove: how hard the offbeats are played. Downbeats are never touched.",
                                "-100% - offbeats duck away and the downbeats dominate",
                                "+100% - offbeats are leant on, the pushed and syncopated feel",
                                "Swing moves the offbeats, accent hits them harder. Together they are what most people actually "
                                "mean by groove.");
        case tightenKnob:
            return knobTooltip ("What happens to notes that are NOT sitting exactly on the groove's grid - how strongly each one "
                                "belongs to its nearest step.",
                                "0% - the push is shared smoothly, so an off-grid note keeps a proportional amount of it (a true "
                                "timeline warp)",
                                "100% - a note anywhere inside a step takes that step's FULL push, which is how groove templates behave",
                                "Only does anything on material that is already off the grid - on a perfectly quantized part the two "
                                "ends look identical.");
        default:
            return {};
    }
}
