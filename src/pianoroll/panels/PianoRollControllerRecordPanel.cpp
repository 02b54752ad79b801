// Side panels: the controller-lane recording panel that the "REC ARMED" pill opens: its layout
// (shared by painter and presses) and its presses. The recording switches mirror at once into the
// processor's recorder.
#include "pianoroll/core/PianoRollEditor.h"

#include "engine/PlaybackEngine.h"
#include "model/NoteSequence.h"
#include "pianoroll/panels/PanelControls.h"
#include "pianoroll/panels/PanelLayout.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"

namespace
{
// Lengths at 100 % UI scale; the gaps to the roll's edge and to the pill are not scaled.
constexpr float kLanePanelWidth = 250.0f, kLaneRowHeight = 20.0f, kLaneMargin = 12.0f, kLaneTitleHeight = 22.0f;
constexpr float kLaneFooterHeight = 15.0f, kRowInset = 6.0f, kIndent = 14.0f, kBoxSide = 12.0f, kChipGap = 6.0f;
constexpr float kCloseSide = 14.0f, kPillGap = 6.0f, kRollEdgeGap = 4.0f;

/** The lanes a click adds and arms, in the order offered; those a lane already carries are left out. */
struct QuickAddLane
{
    const char* name;
    // Values from 0 up are MIDI controller numbers; pitch bend and aftertouch, which have none,
    // use -1 and -2.
    int controller;
};
// The order here is the order of the chips, and missingQuickAddLanes returns positions in this
// table.
constexpr std::array<QuickAddLane, 6> kQuickAddLanes { { { "Mod Wheel", 1 }, { "Pitch Bend", -1 }, { "Aftertouch", -2 },
                                                         { "Expression", 11 }, { "Breath", 2 }, { "Sustain", 64 } } };

// A lane whose cc is at or below this is a parameter lane, listed but not armable. The -1 and -2
// of the table above lie well over it and count as ordinary lanes.
constexpr int kParameterLaneBase = -1000;

// Returns indexes into kQuickAddLanes, not controller numbers: with lanes for 1 and 64 present the
// result is 1, 2, 3, 4.
std::vector<int> missingQuickAddLanes (const std::vector<CCLane>& lanes)
{
    std::vector<int> missing;
    for (size_t i = 0; i < kQuickAddLanes.size(); ++i)
        if (std::none_of (lanes.begin(), lanes.end(), [&] (const CCLane& l) { return l.cc == kQuickAddLanes[i].controller; }))
            missing.push_back (static_cast<int> (i));
    return missing;
}

// The table's own name comes first, so a chip reads as listed there; other controllers fall back
// to ccControllerName.
juce::String quickAddName (int controller)
{
    for (const auto& entry : kQuickAddLanes)
        if (entry.controller == controller)
            return entry.name;
    return ccControllerName (controller);
}
} // namespace

// Collects the rows, derives the height from their count, places the panel by the pill and then
// gives each row its bounds. The height sum and the later steps of y must add up the same parts,
// so a new kind of row or heading has to go into both. It reads recArmedBounds, so the pill's
// position must be current.
RollRecordingPanels::ControllerRecordLayout RollRecordingPanels::layoutControllerRecordPanel() const
{
    ControllerRecordLayout l;
    const float s = currentUiScaleFactor();
    const float w = kLanePanelWidth * s, rowH = kLaneRowHeight * s;
    // Without a processor the panel behaves as in MPE mode, here and in the painter.
    const bool mpe = roll.processor == nullptr || roll.processor->midiOutputMode.load (std::memory_order_acquire) == PlaybackEngine::kOutputModeMpe;

    // Rows first: their count gives the height.
    std::vector<std::pair<int, int>> rows;   // kind, id
    // Kinds: 0 the Notes switch, 1 a per-note expression switch, 2 a CC lane or a text line about
    // lanes, 3 a parameter lane, 4 a chip that adds a lane. Painter and press handler both branch
    // on these numbers.
    rows.push_back ({ 0, 0 });
    // The four expression switches are listed only while notes are armed in MPE mode, so the panel
    // grows and shrinks with the Notes switch.
    if (roll.recordArms.recordSwitches.recordArmNotes && mpe)
        for (int i = 0; i < 4; ++i)
            rows.push_back ({ 1, i });
    // Negative ids mark text lines of kind 2: -2 is the heading, -1 the notice that there are no
    // lanes. Real lanes are told apart by an id of 0 or more.
    rows.push_back ({ 2, -2 });
    for (const auto& lane : roll.localLanes)
        rows.push_back ({ lane.cc <= kParameterLaneBase ? 3 : 2, lane.id });
    if (roll.localLanes.empty())
        rows.push_back ({ 2, -1 });
    const auto quickAdd = missingQuickAddLanes (roll.localLanes);
    // Two chips to a row, rounded up: five missing lanes take three rows.
    const int chipRows = static_cast<int> ((quickAdd.size() + 1) / 2);

    // At 100 % with notes off and no lanes: 34 for margin and title, 3 rows of 20, 3 chip rows of
    // 20 with a 15 heading, then 15 + 12 for footer and margin, 196 in all.
    float h = (kLaneMargin + kLaneTitleHeight) * s + static_cast<float> (rows.size()) * rowH;
    if (! quickAdd.empty())
        h += static_cast<float> (chipRows) * rowH + kLaneFooterHeight * s;
    h += (kLaneFooterHeight + kLaneMargin) * s;

    // Under the pill, right edges lined up, kept right of the key column and inside the roll.
    const float keyRight = static_cast<float> (roll.viewModel.keyColumnWidth) + kRollEdgeGap;
    // With the pill's right edge at 900 and a width of 250 this gives 650. If it falls left of the
    // key column's limit, that limit is used instead.
    const float aligned = roll.cardBounds->recArmedBounds.getRight() - w;
    // The inner max lets the key column win in a roll too narrow for both limits, so the panel
    // then doesn't slide over the keys.
    const float x = aligned < keyRight ? keyRight
                                       : std::min (std::max (static_cast<float> (roll.getWidth()) - w - kRollEdgeGap, keyRight), aligned);
    const float top = roll.cardBounds->recArmedBounds.getBottom() + kPillGap;
    l.panel = { x, top, w, h };
    // Centred in the title's height: at 100 % it sits 12 + (22 - 14) / 2 = 16 px below the panel's
    // top.
    l.close = { l.panel.getRight() - (kLaneMargin + kCloseSide) * s, top + kLaneMargin * s + (kLaneTitleHeight - kCloseSide) * s / 2.0f,
                kCloseSide * s, kCloseSide * s };

    float y = top + (kLaneMargin + kLaneTitleHeight) * s;
    const float rowX = x + kRowInset * s, rowW = w - 2.0f * kRowInset * s;
    for (const auto& [kind, id] : rows)
    {
        l.rows.push_back ({ { rowX, y, rowW, rowH }, kind, id });
        y += rowH;
    }

    if (! quickAdd.empty())
    {
        y += kLaneFooterHeight * s;   // the "ADD + ARM A LANE" header
        // At 100 % the row is 250 - 12 = 238 wide, so each chip gets (238 - 6) / 2 = 116.
        const float chipW = (rowW - kChipGap * s) / 2.0f;
        for (size_t i = 0; i < quickAdd.size(); ++i)
        {
            // Chips fill left to right, then down: index 4 lands in the left column of the third
            // row.
            const float cx = rowX + static_cast<float> (i % 2) * (chipW + kChipGap * s);
            const float cy = y + static_cast<float> (i / 2) * rowH;
            // The id of a chip is its controller number, as no lane exists for it yet. One pixel
            // off the top and bottom leaves a 2 px gap between chip rows.
            l.rows.push_back ({ { cx, cy + 1.0f, chipW, rowH - 2.0f }, 4, kQuickAddLanes[(size_t) quickAdd[i]].controller });
        }
    }
    return l;
}

// Paints from the layout and records what it painted: the panel, its close box and a target for
// each clickable row. The press methods test these records and don't lay out again, so a press
// meets what was last on screen.
void PianoRollEditor::paintCCRecordPanel (juce::Graphics& g)
{
    // With the panel shut or the pill gone, the records are emptied so that no press can hit a
    // panel that isn't drawn.
    if (! panelFlags.ccRecordPanelOpen || cardBounds->recArmedBounds.isEmpty())
    {
        recordingPanels->ccRecordPanelBounds = {};
        recordingPanels->ccRecordPanelClose = {};
        recordingPanels->ccRecordTargets.clear();
        return;
    }

    const auto l = recordingPanels->layoutControllerRecordPanel();
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::ccRecordPanel);
    const bool mpe = processor == nullptr || processor->midiOutputMode.load (std::memory_order_acquire) == PlaybackEngine::kOutputModeMpe;
    recordingPanels->ccRecordPanelBounds = l.panel;
    recordingPanels->ccRecordPanelClose = l.close;
    // Rebuilt on every paint; without this the targets of earlier paints would pile up.
    recordingPanels->ccRecordTargets.clear();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xf5121826), l.panel.getY(), juce::Colour (0xf5080c14), l.panel.getBottom()));
    g.fillRoundedRectangle (l.panel, 6.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (l.panel.reduced (0.5f), 6.0f * s, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontBold (12.0f));
    g.drawText ("Armed for recording", juce::Rectangle<float> (l.panel.getX() + kLaneMargin * s, l.panel.getY() + kLaneMargin * s,
                                                               l.panel.getWidth() - 3.0f * kLaneMargin * s, kLaneTitleHeight * s),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (l.close.contains (mouse) ? 0xffef4444 : 0xff64748b));
    g.drawLine (l.close.getX(), l.close.getY(), l.close.getRight(), l.close.getBottom(), 1.5f);
    g.drawLine (l.close.getX(), l.close.getBottom(), l.close.getRight(), l.close.getY(), 1.5f);

    const auto smallGrey = [&] (const juce::String& text, juce::Rectangle<float> r, juce::Justification j)
    {
        g.setColour (juce::Colour (0xff64748b));
        g.setFont (makeUiFont (9.5f));
        g.drawText (text, r, j, true);
    };

    // Negative until the first chip is met, so the heading above the chips is drawn once, and not
    // at all when there are none.
    float quickAddTop = -1.0f;
    for (const auto& row : l.rows)
    {
        if (row.kind == 4)
        {
            if (quickAddTop < 0.0f)
            {
                // Undoes the layout's steps: the chip's 1 px inset, then the heading's height,
                // which leads back to the heading's top.
                quickAddTop = row.bounds.getY() - 1.0f - kLaneFooterHeight * s;
                smallGrey ("ADD + ARM A LANE", { row.bounds.getX(), quickAddTop, l.panel.getWidth(), kLaneFooterHeight * s },
                           juce::Justification::centredLeft);
            }
            PanelControls::paintSegment (g, row.bounds, "+ " + quickAddName (row.id), row.bounds.contains (mouse), accent, 10.5f);
            recordingPanels->ccRecordTargets.push_back ({ row.bounds, row.kind, row.id });
            continue;
        }

        // Text lines are drawn and left without a target, so a press on them changes nothing.
        if (row.kind == 2 && row.id < 0)
        {
            smallGrey (row.id == -2 ? "CC LANES" : "No CC lanes yet", row.bounds, juce::Justification::centredLeft);
            continue;
        }

        // Label, secondary text, state and whether the row takes clicks.
        juce::String label, secondary;
        bool on = false, clickable = true, indented = false;
        if (row.kind == 0)
        {
            label = "Notes";
            on = recordArms.recordSwitches.recordArmNotes;
            // Off takes precedence over the output mode: with notes unarmed the text is the
            // overdub one in MPE mode too.
            secondary = ! on ? "overdub - no notes" : mpe ? "MPE" : "Pitch wheel";
        }
        else if (row.kind == 1)
        {
            static const char* names[] = { "Pitch bend", "Pressure", "Slide (CC74)", "Pan (CC10)" };
            label = names[row.id];
            // The ids 0 to 3 follow the order of the names above, and pressControllerRecordPanel
            // uses the same order. Pan's flag lives in the expression editor, the other three in
            // recordSwitches.
            on = row.id == 0 ? recordArms.recordSwitches.recordArmPitchBend : row.id == 1 ? recordArms.recordSwitches.pressureRecordArmed
               : row.id == 2 ? recordArms.recordSwitches.slideRecordArmed : expressionEditor->panRecordArmed;
            indented = true;
        }
        else
        {
            // The row carries only the lane's id, so name and cc are looked up here; a row whose
            // lane isn't found is left out, target included.
            const auto lane = std::find_if (localLanes.begin(), localLanes.end(), [&] (const CCLane& c) { return c.id == row.id; });
            if (lane == localLanes.end())
                continue;
            if (row.kind == 3)
            {
                label = lane->name.isNotEmpty() ? lane->name : juce::String ("Parameter");
                secondary = "not recordable - map it to a CC";
                clickable = false;
            }
            else
            {
                label = lane->name.isNotEmpty() ? lane->name : "CC " + juce::String (lane->cc);
                // Uses find because operator[] would add an entry while painting; a lane without
                // an entry counts as not armed.
                const auto armed = recordArms.laneRecordArmed.find (lane->id);
                on = armed != recordArms.laneRecordArmed.end() && armed->second;
            }
        }

        // The indent moves only the box; the label follows because it is placed from the box's
        // right edge. The row's bounds, and so its target, keep the full width.
        const auto box = juce::Rectangle<float> (row.bounds.getX() + (indented ? kIndent * s : 0.0f), row.bounds.getCentreY() - kBoxSide * s / 2.0f,
                                                 kBoxSide * s, kBoxSide * s);
        if (! clickable)
        {
            g.setColour (juce::Colour (0xff334155));
            g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);
        }
        else if (on)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);
            PanelControls::paintTick (g, box, accent);
        }
        else
        {
            g.setColour (juce::Colour (0x14ffffff));
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (juce::Colour (0xff64748b));
            g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);
        }

        g.setColour (juce::Colour (! clickable ? 0xff475569 : on ? 0xffffffff : 0xff94a3b8));
        g.setFont (makeUiFont (11.0f));
        g.drawText (label, row.bounds.withTrimmedLeft (box.getRight() - row.bounds.getX() + 6.0f * s), juce::Justification::centredLeft, true);
        if (secondary.isNotEmpty())
            smallGrey (secondary, row.bounds.withTrimmedRight (2.0f * s), juce::Justification::centredRight);
        // Parameter lanes get no target, so a press on one is still taken by the panel but
        // switches nothing.
        if (clickable)
            recordingPanels->ccRecordTargets.push_back ({ row.bounds, row.kind, row.id });
    }

    smallGrey ("Right-click the chip: capture + reduction settings",
               { l.panel.getX() + kLaneMargin * s, l.panel.getBottom() - (kLaneMargin + kLaneFooterHeight) * s,
                 l.panel.getWidth() - 2.0f * kLaneMargin * s, kLaneFooterHeight * s },
               juce::Justification::centredLeft);
}

// Returns true when the press was used up here. The open panel is tested before the pill, and a
// press between its rows is used up too, so it doesn't reach the roll beneath.
bool RollPanelCommands::pressRecordingControls (const juce::MouseEvent& e)
{
    const auto at = e.position;

    // Only where the panel was painted: it follows the chip, which may have gone since.
    if (roll.panelFlags.ccRecordPanelOpen && roll.recordingPanels->ccRecordPanelBounds.contains (at))
    {
        roll.recordingPanels->pressControllerRecordPanel (at);
        roll.repaint();
        return true;
    }

    if (! roll.cardBounds->recArmedBounds.isEmpty() && roll.cardBounds->recArmedBounds.contains (at))
    {
        // The right button opens the recording settings; other buttons show or hide this panel.
        if (e.mods.isRightButtonDown())
            roll.openRecordingPanel();
        else
            roll.panelFlags.ccRecordPanelOpen = ! roll.panelFlags.ccRecordPanelOpen;
        roll.repaint();
        return true;
    }

    return false;
}

// Handles a press already known to lie in the panel: the close box first, then the first target
// that contains the point. It changes the roll's switches and leaves the repaint to the caller.
void RollRecordingPanels::pressControllerRecordPanel (juce::Point<float> at)
{
    if (ccRecordPanelClose.contains (at))
    {
        roll.panelFlags.ccRecordPanelOpen = false;
        return;
    }

    // Null without a processor: the switches still flip in the editor, only the copy to the
    // recorder is skipped.
    auto* recorder = roll.processor != nullptr ? &roll.processor->midiRecorder : nullptr;

    for (const auto& target : ccRecordTargets)
    {
        if (! target.bounds.contains (at))
            continue;

        if (target.kind == 0)
        {
            // The editor's flag flips first and its new value is then stored, so the recorder
            // takes the state that the panel shows.
            roll.recordArms.recordSwitches.recordArmNotes = ! roll.recordArms.recordSwitches.recordArmNotes;
            if (recorder != nullptr)
                recorder->midiRecordEnabled.store (roll.recordArms.recordSwitches.recordArmNotes);
        }
        else if (target.kind == 1)
        {
            bool* flag = target.id == 0 ? &roll.recordArms.recordSwitches.recordArmPitchBend : target.id == 1 ? &roll.recordArms.recordSwitches.pressureRecordArmed
                       : target.id == 2 ? &roll.recordArms.recordSwitches.slideRecordArmed : &roll.expressionEditor->panRecordArmed;
            *flag = ! *flag;
            // Must choose by the same ids as the flag above, or a switch would drive another one's
            // recording.
            if (recorder != nullptr)
                (target.id == 0 ? recorder->recordBend : target.id == 1 ? recorder->recordPressure
                 : target.id == 2 ? recorder->recordSlide : recorder->recordPan).store (*flag);
        }
        else if (target.kind == 2 && target.id >= 0)
        {
            // operator[] creates a missing entry as false, so the first press on a lane that was
            // never armed turns it on.
            roll.recordArms.laneRecordArmed[target.id] = ! roll.recordArms.laneRecordArmed[target.id];
        }
        else if (target.kind == 4)
        {
            // A chip's id is a controller number; the id that addCCLane returns is the lane's, and
            // it is the one used to arm the lane and to select it in the expression panel.
            const int id = roll.sequence->addCCLane (target.id, laneControllerName (target.id));
            RollNoteEditSteps { roll }.refreshLocalCCLanes();
            roll.recordArms.laneRecordArmed[id] = true;
            roll.expressionPanel.expressionTab = expressionTabLane;
            roll.expressionPanel.expressionLaneId = id;
            // Called only while the expression panel is shut, since toggling an open one would
            // close it just as the new lane is selected.
            if (! roll.expressionPanel.expressionPanelOpen)
                RollExpressionGeometry { roll }.toggleExpressionPanel();
        }
        // Ends the search after one target, so a press changes at most one row.
        return;
    }
}
