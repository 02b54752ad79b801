// Side panels: the controller-lane recording panel that the "REC ARMED" pill opens: its layout
// (shared by painter and presses) and its presses. The recording switches mirror at once into the
// processor's recorder.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/PanelLayout.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/UiFonts.h"

namespace
{
constexpr float kLanePanelWidth = 240.0f, kLaneRowHeight = 22.0f, kLaneTitleHeight = 26.0f, kLanePad = 8.0f;
constexpr float kCloseSide = 16.0f, kPillGap = 4.0f, kChipGap = 4.0f;
// The lanes the panel offers to add and arm: pitch bend, aftertouch, modulation, expression, slide.
constexpr std::array<int, 5> kAddableControllers { -1, -2, 1, 11, 74 };

constexpr int kParameterLaneBase = -1000;
constexpr int kLaneTab = 4;   // the expression editor's tab that shows a controller lane

} // namespace

PianoRollEditor::ControllerRecordLayout PianoRollEditor::layoutControllerRecordPanel() const
{
    ControllerRecordLayout l;
    const float s = currentUiScaleFactor();
    const auto grid = getGridArea().toFloat();
    const float w = kLanePanelWidth * s, rowH = kLaneRowHeight * s;
    const float right = recordArmedBadgeBounds.isEmpty() ? grid.getRight() - kLanePad * s : recordArmedBadgeBounds.getRight();
    const float top = recordArmedBadgeBounds.isEmpty() ? grid.getY() + kLanePad * s : recordArmedBadgeBounds.getBottom() + kPillGap * s;

    float y = top + kLaneTitleHeight * s;
    const float x = right - w;
    const auto addRow = [&] (int kind, int value)
    {
        l.rows.push_back ({ { x, y, w, rowH }, kind, value });
        y += rowH;
    };

    addRow (0, 0);
    if (recordSwitches.notes)
        for (int i = 0; i < 4; ++i)
            addRow (1, i);

    addRow (2, -2);
    if (localLanes.empty())
        addRow (2, -1);
    for (const auto& lane : localLanes)
        addRow (lane.cc <= kParameterLaneBase ? 3 : 2, lane.id);

    const auto chips = PanelLayout::chipRow<kAddableControllers.size()> ({ x + kLanePad * s, y, w - 2.0f * kLanePad * s, rowH }, kChipGap * s);
    for (size_t i = 0; i < chips.size(); ++i)
        l.rows.push_back ({ chips[i], 4, kAddableControllers[i] });
    y += rowH + kLanePad * s;

    l.panel = { x, top, w, y - top };
    l.close = juce::Rectangle<float> (kCloseSide * s, kCloseSide * s).withCentre ({ l.panel.getRight() - kLaneTitleHeight * s / 2.0f,
                                                                                 top + kLaneTitleHeight * s / 2.0f });
    return l;
}

void PianoRollEditor::paintCCRecordPanel (juce::Graphics& g)
{
    // Until the panel's own look is drawn: its frame and rows as plain boxes, from the layout the
    // presses test.
    const auto l = layoutControllerRecordPanel();
    ccRecordPanelBounds = l.panel;
    ccRecordCloseBounds = l.close;
    ccRecordRowBounds.clear();
    for (const auto& row : l.rows)
        ccRecordRowBounds.push_back (row.bounds);

    g.setColour (juce::Colour (0xf00e1220));
    g.fillRect (l.panel);
    g.setColour (juce::Colour (0xff334155));
    g.drawRect (l.panel);
    for (const auto& r : ccRecordRowBounds)
        g.drawRect (r);
}

bool PianoRollEditor::pressRecordingControls (const juce::MouseEvent& e)
{
    const auto at = e.position;

    if (ccRecordPanelOpen)
    {
        const auto l = layoutControllerRecordPanel();
        if (l.panel.contains (at))
        {
            pressControllerRecordPanel (l, at);
            repaint();
            return true;
        }
    }

    if (! recordArmedBadgeBounds.isEmpty() && recordArmedBadgeBounds.contains (at))
    {
        if (e.mods.isRightButtonDown())
            openRecordingPanel();
        else
            ccRecordPanelOpen = ! ccRecordPanelOpen;
        repaint();
        return true;
    }

    return false;
}

void PianoRollEditor::pressControllerRecordPanel (const ControllerRecordLayout& l, juce::Point<float> at)
{
    if (l.close.contains (at))
    {
        ccRecordPanelOpen = false;
        return;
    }

    auto* recorder = processor != nullptr ? &processor->midiRecorder : nullptr;

    for (const auto& row : l.rows)
    {
        if (! row.bounds.contains (at))
            continue;

        if (row.kind == 0)
        {
            recordSwitches.notes = ! recordSwitches.notes;
            if (recorder != nullptr)
                recorder->midiRecordEnabled.store (recordSwitches.notes);
        }
        else if (row.kind == 1)
        {
            bool* flag = row.value == 0 ? &recordSwitches.pitchBend : row.value == 1 ? &recordSwitches.pressure
                       : row.value == 2 ? &recordSwitches.slide : &recordPan;
            *flag = ! *flag;
            if (recorder != nullptr)
                (row.value == 0 ? recorder->recordBend : row.value == 1 ? recorder->recordPressure
                 : row.value == 2 ? recorder->recordSlide : recorder->recordPan).store (*flag);
        }
        else if (row.kind == 2 && row.value >= 0)
        {
            ccLaneRecordArmed[row.value] = ! ccLaneRecordArmed[row.value];
        }
        else if (row.kind == 4)
        {
            const int id = sequence->addCCLane (row.value, laneControllerName (row.value));
            refreshLocalCCLanes();
            ccLaneRecordArmed[id] = true;
            expressionTab = kLaneTab;
            expressionLaneId = id;
            if (! expressionEditorOpen)
                toggleExpressionPanel();
        }
        return;
    }
}
