// Mouse handling: the Note Design panel's presses, drags and typed names, the picked colour, Apply
// (which makes the note's look the design new notes take) and the controller-lane menu.
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/NoteDesignLayout.h"

#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/NoteDesignColours.h"
#include "pianoroll/panels/PanelLayout.h"
#include "theme/ThemeManager.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
// Maps the index of a pressed source button to the mode number written to the note. The numbers
// are not consecutive, so index 1 gives mode 3, not 2. The order must match the buttons in the
// layout's sources.
constexpr int kSourceModes[] = { 1, 3, 4, 5, 6, 7 };
constexpr int kMaxNameLength = 20;
// Scroll distance for one unit of wheel delta, so a delta of 0.5 moves the content by 30.
constexpr float kWheelStep = 60.0f;

// Press and drag both go through this function, so a given x yields the same width in either case.
// The slider fraction is bent by dragGainCurve and is not used directly as the width.
float lineWidthAt (juce::Rectangle<float> slider, float x)
{
    return dragGainCurve (PanelLayout::sliderFractionAt (slider, x));
}

// The sort is stable, so stops at equal positions keep their relative order while one is dragged
// across another.
void sortStops (std::vector<GradientStop>& stops)
{
    std::stable_sort (stops.begin(), stops.end(), [] (const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
}
} // namespace

// Resolves the stops the panel shows and edits: the note's own list first, then the preset its
// index names, then nothing. The result is a copy, so callers must write it back with
// setGradientStops. Editing a note that shows a preset therefore gives the note its own stops and
// leaves the preset alone.
std::vector<GradientStop> RollNoteDesignPanel::workingGradientStops (int noteId) const
{
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr)
        return {};
    if (! note->gradientStops.empty())
        return note->gradientStops;
    // The index is checked at both ends, so a negative or outdated value falls through to an empty
    // list.
    if (note->expressionGradient >= 0 && note->expressionGradient < (int) roll.gradientPresets.size())
        return roll.gradientPresets[(size_t) note->expressionGradient].stops;
    return {};
}

// Runs one write over the panel's note and the selected notes inside a batch. It takes no undo
// snapshot; callers that want an undo step take one first. The callback must not change the
// selection, because the set is being iterated.
void RollNoteDesignPanel::designedNotesDo (const std::function<void (int)>& write)
{
    roll.sequence->beginBatch();
    if (noteDesignNoteId >= 0)
        write (noteDesignNoteId);
    // The panel's note may also be selected, so it is skipped here to avoid a second write. With
    // panel note 4 and selection 4, 7, the calls are 4 then 7.
    for (const int id : roll.noteSelection.selectedNoteIds)
        if (id != noteDesignNoteId)
            write (id);
    roll.sequence->endBatch();
}

void RollNoteDesignPanel::closeNoteDesignPanel()
{
    roll.panelFlags.noteDesignOpen = false;
    // Minus one means no note. Code that still needs the id must copy it or finish before calling
    // this.
    noteDesignNoteId = -1;
    noteDesignSvDragging = noteDesignHueDragging = noteDesignLineWidthDragging = noteDesignStopDragging = false;
    roll.repaint();
}

// Sends the picked hue, saturation and brightness to one of two places. A selected stop on the
// expression tab is written to the notes at once, while a note colour stays in the panel until
// Apply.
void RollNoteDesignPanel::applyDesignColourPick()
{
    roll.noteLook.designDefault = false;
    const auto colour = juce::Colour::fromHSV (designHue, designSaturation, designBrightness, 1.0f).getARGB();

    if (noteDesignTab == expressionTab && selectedGradientStop >= 0)
    {
        // The selected index is checked against a fresh list, since the note's stops may have
        // become shorter since the stop was chosen.
        auto stops = workingGradientStops (noteDesignNoteId);
        if (selectedGradientStop >= (int) stops.size())
            return;
        stops[(size_t) selectedGradientStop].colour = colour;
        designedNotesDo ([&] (int id) { roll.sequence->setGradientStops (id, stops); });
        roll.syncNotesFromModel();
        return;
    }

    (designEditSlot == 1 ? designColourB : designColourA) = colour;
}

// Makes this note's look the current design, then recolours the notes that follow the default if
// the colours moved. No undo snapshot is taken here; applyNoteDesign takes one before calling.
void RollNoteDesignPanel::setCurrentDesignFromNote (int noteId)
{
    const NoteData* found = roll.sequence->findNote (noteId);
    if (found == nullptr)
        return;
    const NoteData n = *found;
    auto& design = roll.noteLook.currentDesign;

    bool changed = false;
    // A note with custom colours that does not follow the default leaves the design's colours
    // untouched. The width, point and expression settings further down are copied in either case.
    if (! n.hasCustomColours || n.usesDefaultDesign)
    {
        std::uint32_t a = n.colourA, b = n.colourB;
        if (! n.hasCustomColours)
        {
            // A note without custom colours takes the theme's note colour, with a second colour
            // derived from it by a divisor of 1.15.
            a = ThemeManager::instance().getNoteColour().getARGB();
            b = NoteDesignColours::divided (a, 1.15f);
        }
        // The comparison has to come before the two assignments, or it would always find the
        // colours equal.
        changed = a != design.colourA || b != design.colourB;
        design.colourA = a;
        design.colourB = b;
        design.isGradient = a != b;
    }

    design.lineWidth = n.lineWidth;
    design.hasCustomPointColour = n.hasPointColour;
    design.pointColour = n.pointColour;
    design.exprColourMode = n.expressionColourMode;
    design.exprGradientIndex = n.expressionGradient;
    design.exprGradientStops = n.gradientStops;
    design.exprCCLane = n.exprCCLane;
    design.valid = true;

    // Followers receive colours and nothing else from this function, so a change in width or
    // expression alone needs no pass over the notes.
    if (! changed)
        return;

    roll.sequence->beginBatch();
    for (const auto& other : roll.sequence->getNotes())
        if (other.id != noteId && other.usesDefaultDesign)
        {
            roll.sequence->setNoteColours (other.id, design.colourA, design.colourB);
            // Set after the colours, so the note ends up marked as a follower whatever the colour
            // write does to that flag.
            roll.sequence->setNoteUsesDefaultDesign (other.id, true);
        }
    roll.sequence->endBatch();
    roll.syncNotesFromModel();
}

// Tests the controls in a fixed order, and the first hit wins. The tabs, picker, slots and buttons
// come before the content check, so the tab-specific controls react only to points inside the
// content area. Branches that return early skip the shared repaint at the end.
void RollNoteDesignPanel::pressNoteDesignPanel (const juce::MouseEvent& e)
{
    const auto l = layoutNoteDesignPanel();
    const auto p = e.position;
    // Keeps the picker's hue, saturation and brightness in step with a stored colour, so the next
    // drag starts from that colour.
    const auto hsbFrom = [this] (juce::uint32 argb)
    {
        const juce::Colour c (argb);
        designHue = c.getHue();
        designSaturation = c.getSaturation();
        designBrightness = c.getBrightness();
    };
    // Loads both colours but points the picker at the slot being edited. It leaves the solid or
    // gradient choice alone, so a saved design sets that choice itself before calling.
    const auto takePair = [&] (juce::uint32 a, juce::uint32 b)
    {
        designColourA = a;
        designColourB = b;
        hsbFrom (designEditSlot == 1 ? b : a);
        roll.noteLook.designDefault = false;
    };

    if (! l.panel.contains (p))
    {
        closeNoteDesignPanel();
        return;
    }

    if (l.defaultToggle.contains (p))
        toggleDesignDefault();
    else if (const int tab = PanelLayout::indexContaining (l.tabs, p); tab >= 0)
    {
        noteDesignTab = static_cast<NoteDesignTab> (tab);
        // The index belongs to the stop being edited, so it is dropped on a tab change, and later
        // colour picks go to the note colours until a stop is chosen again.
        selectedGradientStop = -1;
        noteDesignScroll = 0.0f;
    }
    else if (l.square.contains (p))
    {
        // Saturation grows to the right and brightness falls downwards. In a 200 by 100 square, a
        // press 50 across and 25 down gives 0.25 and 0.75.
        designSaturation = juce::jlimit (0.0f, 1.0f, (p.x - l.square.getX()) / l.square.getWidth());
        designBrightness = 1.0f - juce::jlimit (0.0f, 1.0f, (p.y - l.square.getY()) / l.square.getHeight());
        applyDesignColourPick();
        // Set on the press so that later moves reach the same control through dragNoteDesignPanel.
        noteDesignSvDragging = true;
    }
    else if (l.hueBar.contains (p))
    {
        designHue = juce::jlimit (0.0f, 1.0f, (p.y - l.hueBar.getY()) / l.hueBar.getHeight());
        applyDesignColourPick();
        noteDesignHueDragging = true;
    }
    else if (l.solid.contains (p) || l.gradient.contains (p))
    {
        designIsGradient = l.gradient.contains (p);
        roll.noteLook.designDefault = false;
    }
    else if (l.slotTop.contains (p) || l.slotBottom.contains (p))
    {
        // Changing slot reloads the picker from that slot's colour; without this the next pick
        // would start from the other slot's hue.
        designEditSlot = l.slotBottom.contains (p) ? 1 : 0;
        hsbFrom (designEditSlot == 1 ? designColourB : designColourA);
    }
    else if (const int pair = PanelLayout::indexContaining (l.pairSwatches, p); pair >= 0)
        takePair (NoteDesignColours::presets[(size_t) pair].top, NoteDesignColours::presets[(size_t) pair].bottom);
    else if (l.cancel.contains (p))
        closeNoteDesignPanel();
    else if (l.apply.contains (p))
        applyNoteDesign();
    else if (! l.content.contains (p))
        return;
    else if (noteDesignTab == colorTab)
    {
        if (const int preset = PanelLayout::indexContaining (l.presets, p); preset >= 0)
            takePair (NoteDesignColours::presets[(size_t) preset].top, NoteDesignColours::presets[(size_t) preset].bottom);
        else if (l.designSave.contains (p))
        {
            // The same button opens and cancels the name entry, and the text is cleared both ways
            // so an old name does not reappear.
            namingDesign = ! namingDesign;
            designNameText.clear();
        }
        else if (namingDesign && l.designOk.contains (p))
            saveNamedDesign();
        else if (const int del = PanelLayout::indexContaining (l.designDeletes, p); del >= 0)
            roll.noteLook.savedDesigns.erase (roll.noteLook.savedDesigns.begin() + del);
        else if (const int row = PanelLayout::indexContaining (l.designRows, p); row >= 0)
        {
            const auto d = roll.noteLook.savedDesigns[(size_t) row];
            designIsGradient = d.gradient;
            takePair (d.colourA, d.colourB);
        }
        else
            return;
    }
    else if (noteDesignTab == styleTab)
    {
        if (! pressNoteDesignStyle (l, p))
            return;
    }
    else if (! pressNoteDesignExpression (l, e))
        return;

    roll.repaint();
}

// Flips the flag first, then acts on its new value. Turning it off clears the follower mark on the
// notes and leaves their colours as they are.
void RollNoteDesignPanel::toggleDesignDefault()
{
    roll.noteLook.designDefault = ! roll.noteLook.designDefault;
    // Taken before the first write, so undo returns to the notes as they were before the toggle.
    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();

    if (roll.noteLook.designDefault)
    {
        const auto accent = ThemeManager::instance().getCurrentTheme().accent;
        // Until a design has been applied the theme accent stands in, paired with a second colour
        // made with a divisor of 1.3.
        const auto a = roll.noteLook.currentDesign.valid ? roll.noteLook.currentDesign.colourA : accent;
        const auto b = roll.noteLook.currentDesign.valid ? roll.noteLook.currentDesign.colourB : NoteDesignColours::divided (accent, 1.3f);
        designedNotesDo ([&] (int id)
        {
            roll.sequence->setNoteColours (id, a, b);
            roll.sequence->setNoteUsesDefaultDesign (id, true);
            // Mode 0 turns expression colouring off. With the stops emptied as well, the note's
            // stop list falls back to preset 0 if there is one.
            roll.sequence->setNoteExpressionColouring (id, 0, 0);
            roll.sequence->setGradientStops (id, {});
        });
        // The panel's own colours and picker are reloaded too, so a later Apply writes the colours
        // now on the notes and not the earlier pick.
        designColourA = a;
        designColourB = b;
        designIsGradient = a != b;
        const juce::Colour c (a);
        designHue = c.getHue();
        designSaturation = c.getSaturation();
        designBrightness = c.getBrightness();
    }
    else
        designedNotesDo ([&] (int id) { roll.sequence->setNoteUsesDefaultDesign (id, false); });

    roll.sequence->endBatch();
    roll.syncNotesFromModel();
}

// Writes the panel's colours to the designed notes, stores them as the current design, passes them
// to the default followers, then reads the edited note back for its remaining settings.
void RollNoteDesignPanel::applyNoteDesign()
{
    if (noteDesignNoteId < 0)
    {
        closeNoteDesignPanel();
        return;
    }

    // A solid design uses the first colour twice, which makes the later a != b test false. The
    // second slot's colour is ignored here but is not lost from the panel.
    const auto a = designColourA, b = designIsGradient ? designColourB : designColourA;
    const int edited = noteDesignNoteId;

    // The whole Apply, including the notes that follow the default design, is one undo step.
    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();
    designedNotesDo ([&] (int id) { roll.sequence->setNoteColours (id, a, b); });
    roll.noteLook.currentDesign.colourA = a;
    roll.noteLook.currentDesign.colourB = b;
    roll.noteLook.currentDesign.isGradient = a != b;
    roll.noteLook.currentDesign.valid = true;
    // Notes already written above are left out, so this pass does not mark them as followers
    // again.
    for (const auto& n : roll.sequence->getNotes())
        if (n.usesDefaultDesign && n.id != edited && roll.noteSelection.selectedNoteIds.count (n.id) == 0)
        {
            roll.sequence->setNoteColours (n.id, a, b);
            roll.sequence->setNoteUsesDefaultDesign (n.id, true);
        }
    roll.sequence->endBatch();
    roll.syncNotesFromModel();
    // Runs after the colours are stored and before the panel closes. It adds the line width, point
    // colour and expression settings to the current design.
    setCurrentDesignFromNote (edited);
    closeNoteDesignPanel();
}

void RollNoteDesignPanel::saveNamedDesign()
{
    // An empty entry gets a numbered name from the list size: with two designs saved, the next is
    // "Design 3". Rows are picked by index, so names need not be unique.
    const auto name = designNameText.isEmpty() ? "Design " + juce::String (roll.noteLook.savedDesigns.size() + 1) : designNameText;
    roll.noteLook.savedDesigns.push_back ({ name, designColourA, designColourB, designIsGradient });
    namingDesign = false;
    designNameText.clear();
}

void RollNoteDesignPanel::saveNamedGradient()
{
    const auto name = gradientNameText.isEmpty() ? "Gradient " + juce::String (roll.noteLook.savedGradients.size() + 1) : gradientNameText;
    // Saves the resolved stops, so a note that is showing a preset stores a copy of that preset's
    // stops under the new name.
    roll.noteLook.savedGradients.push_back ({ name, workingGradientStops (noteDesignNoteId) });
    namingGradient = false;
    gradientNameText.clear();
}

// Returns true when a control was hit and the notes were written, which tells the caller to
// repaint.
bool RollNoteDesignPanel::pressNoteDesignStyle (const NoteDesignLayout& l, juce::Point<float> p)
{
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteDesignNoteId);
    if (note == nullptr)
        return false;
    const float width = note->lineWidth;

    if (l.lineSlider.contains (p))
    {
        // The snapshot is held once on the press. The width writes during the drag add none, so
        // the whole drag shares it.
        roll.sequence->holdUndoSnapshot();
        const float w = lineWidthAt (l.lineSlider, p.x);
        designedNotesDo ([&] (int id) { roll.sequence->setNoteLineWidth (id, w); });
        noteDesignLineWidthDragging = true;
    }
    else if (l.lineToggle.contains (p))
    {
        roll.sequence->holdUndoSnapshot();
        // A negative width means the note has none of its own. The panel's note decides the
        // direction and every designed note gets the same value, so a mixed selection ends up
        // uniform.
        const float w = width < 0.0f ? roll.displaySettings.noteWidthFactor : -1.0f;
        designedNotesDo ([&] (int id) { roll.sequence->setNoteLineWidth (id, w); });
    }
    else if (l.pointAuto.contains (p))
    {
        roll.sequence->holdUndoSnapshot();
        designedNotesDo ([&] (int id) { roll.sequence->clearNotePointColour (id); });
    }
    else if (l.pointCustom.contains (p))
    {
        roll.sequence->holdUndoSnapshot();
        // Switching to a custom colour needs a starting value, so the first swatch is used.
        designedNotesDo ([&] (int id) { roll.sequence->setNotePointColour (id, NoteDesignColours::swatches[0]); });
    }
    else if (const int swatch = PanelLayout::indexContaining (l.pointSwatches, p); swatch >= 0)
    {
        roll.sequence->holdUndoSnapshot();
        designedNotesDo ([&] (int id) { roll.sequence->setNotePointColour (id, NoteDesignColours::swatches[(size_t) swatch]); });
    }
    else
        return false;

    roll.syncNotesFromModel();
    return true;
}

bool RollNoteDesignPanel::pressNoteDesignExpression (const NoteDesignLayout& l, const juce::MouseEvent& e)
{
    const auto p = e.position;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteDesignNoteId);
    if (note == nullptr)
        return false;
    // Read before any write, so the branches below can change one of the two values and pass the
    // other back unchanged.
    const int mode = note->expressionColourMode, index = note->expressionGradient;
    const auto writeStops = [this] (const std::vector<GradientStop>& stops)
    {
        designedNotesDo ([&] (int id) { roll.sequence->setGradientStops (id, stops); });
    };

    if (l.exprOff.contains (p) || l.exprOn.contains (p))
    {
        roll.sequence->holdUndoSnapshot();
        const bool on = l.exprOn.contains (p);
        // Turning on starts at mode 1 and keeps the gradient index; turning off writes 0 for both.
        // The note's own stops are not touched.
        designedNotesDo ([&] (int id) { roll.sequence->setNoteExpressionColouring (id, on ? 1 : 0, on ? index : 0); });
        roll.noteLook.designDefault = false;
    }
    else if (const int source = PanelLayout::indexContaining (l.sources, p); source >= 0)
    {
        roll.sequence->holdUndoSnapshot();
        designedNotesDo ([&] (int id) { roll.sequence->setNoteExpressionColouring (id, kSourceModes[source], index); });
        roll.noteLook.designDefault = false;
    }
    else if (l.relative.contains (p) || l.global.contains (p))
        roll.noteLook.exprPitchGlobal = l.global.contains (p);
    else if (l.ccLane.contains (p))
    {
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        juce::PopupMenu menu;
        // Menu ids are shifted by one because a dismissed menu reports 0. Lane 0 becomes item 1,
        // and the result handler subtracts the one again.
        for (const auto& lane : roll.localLanes)
            menu.addItem (lane.id + 1, lane.name, true, lane.id == note->exprCCLane);
        if (roll.localLanes.empty())
            menu.addItem (-1, "(No CC lanes)", false);
        // The choice arrives in a callback, and the editor may be gone by then, so the callback
        // checks this pointer before using it.
        juce::Component::SafePointer<PianoRollEditor> safe (&roll);
        roll.showRollMenu (menu, p.toInt(), 0, [safe] (int result)
        {
            if (safe != nullptr)
                RollMouseHandlers { *safe }.onExpressionCcLaneMenuResult (result);
        });
        // Nothing has changed yet. The result handler syncs and repaints if a lane is chosen.
        return false;
    }
    else if (const int preset = PanelLayout::indexContaining (l.gradientPresets, p); preset >= 0 && preset < (int) roll.gradientPresets.size())
    {
        roll.sequence->holdUndoSnapshot();
        // The preset's stops are copied into each designed note along with its index, so later
        // stop edits work on the note's own list.
        const auto stops = roll.gradientPresets[(size_t) preset].stops;
        designedNotesDo ([&] (int id)
        {
            roll.sequence->setNoteExpressionColouring (id, mode, preset);
            roll.sequence->setGradientStops (id, stops);
        });
        selectedGradientStop = -1;
        roll.noteLook.designDefault = false;
    }
    else if (l.reset.contains (p))
    {
        roll.sequence->holdUndoSnapshot();
        designedNotesDo ([&] (int id)
        {
            // With no own stops and index 0, the note falls back to the first preset, while its
            // colouring mode is kept.
            roll.sequence->setGradientStops (id, {});
            roll.sequence->setNoteExpressionColouring (id, mode, 0);
        });
        selectedGradientStop = -1;
        roll.noteLook.designDefault = false;
    }
    else if (const int marker = PanelLayout::indexContaining (l.stopMarkers, p); marker >= 0)
    {
        auto stops = workingGradientStops (noteDesignNoteId);
        if (e.mods.isPopupMenu())
        {
            // A gradient keeps at least two stops.
            if (stops.size() <= 2)
                return false;
            roll.sequence->holdUndoSnapshot();
            stops.erase (stops.begin() + marker);
            writeStops (stops);
            selectedGradientStop = -1;
        }
        else
        {
            // A plain press selects the stop, loads its colour into the picker and arms the drag.
            // A popup-menu press removes the stop instead.
            selectedGradientStop = marker;
            const juce::Colour c (stops[(size_t) marker].colour);
            designHue = c.getHue();
            designSaturation = c.getSaturation();
            designBrightness = c.getBrightness();
            noteDesignStopDragging = true;
        }
        roll.noteLook.designDefault = false;
    }
    else if (l.bar.contains (p))
    {
        auto stops = workingGradientStops (noteDesignNoteId);
        // A new stop is kept just inside the two ends of the bar, so a press at the very left edge
        // lands at 0.01.
        const float at = juce::jlimit (0.01f, 0.99f, (p.x - l.bar.getX()) / l.bar.getWidth());
        // Sampled before the stop is inserted, so the new stop takes the colour the gradient
        // already has at that point.
        const auto colour = NoteDesignColours::colourAt (stops, at);
        roll.sequence->holdUndoSnapshot();
        stops.push_back ({ at, colour });
        sortStops (stops);
        writeStops (stops);
        // Sorting moves the new stop away from the end, so it is found again by position. Adding
        // 0.4 between stops at 0 and 1 selects index 1.
        for (size_t i = 0; i < stops.size(); ++i)
            if (std::abs (stops[i].position - at) < 0.001f)
            {
                selectedGradientStop = (int) i;
                break;
            }
        roll.noteLook.designDefault = false;
    }
    else if (l.gradientSave.contains (p))
    {
        namingGradient = ! namingGradient;
        gradientNameText.clear();
    }
    else if (namingGradient && l.gradientOk.contains (p))
        saveNamedGradient();
    else if (const int del = PanelLayout::indexContaining (l.gradientDeletes, p); del >= 0)
        roll.noteLook.savedGradients.erase (roll.noteLook.savedGradients.begin() + del);
    else if (const int row = PanelLayout::indexContaining (l.gradientRows, p); row >= 0)
    {
        roll.sequence->holdUndoSnapshot();
        writeStops (roll.noteLook.savedGradients[(size_t) row].stops);
        // The old index referred to the replaced list and could point at an unrelated stop.
        selectedGradientStop = -1;
    }
    else
        return false;

    roll.syncNotesFromModel();
    return true;
}

// Finishes the lane choice begun in pressNoteDesignExpression. It writes to the notes that are
// designed when the result arrives, and does its own sync and repaint because the press has
// already returned.
void RollMouseHandlers::onExpressionCcLaneMenuResult (int result)
{
    // Covers both a dismissed menu (0) and the disabled placeholder entry (-1).
    if (result <= 0)
        return;
    roll.sequence->pushUndoSnapshot();
    roll.noteDesignPanel->designedNotesDo ([&] (int id) { roll.sequence->setNoteExpressionCCLane (id, result - 1); });
    roll.noteLook.designDefault = false;
    roll.syncNotesFromModel();
    roll.repaint();
}

// Continues the drag that a press armed and returns false when there is none. Values are clamped
// to the control, so the pointer may leave it without ending the drag.
bool RollNoteDesignPanel::dragNoteDesignPanel (juce::Point<float> at)
{
    if (! roll.panelFlags.noteDesignOpen || ! (noteDesignSvDragging || noteDesignHueDragging || noteDesignLineWidthDragging || noteDesignStopDragging))
        return false;

    const auto l = layoutNoteDesignPanel();
    if (noteDesignSvDragging)
    {
        designSaturation = juce::jlimit (0.0f, 1.0f, (at.x - l.square.getX()) / l.square.getWidth());
        designBrightness = 1.0f - juce::jlimit (0.0f, 1.0f, (at.y - l.square.getY()) / l.square.getHeight());
        applyDesignColourPick();
    }
    else if (noteDesignHueDragging)
    {
        designHue = juce::jlimit (0.0f, 1.0f, (at.y - l.hueBar.getY()) / l.hueBar.getHeight());
        applyDesignColourPick();
    }
    else if (noteDesignLineWidthDragging)
    {
        const float w = lineWidthAt (l.lineSlider, at.x);
        designedNotesDo ([&] (int id) { roll.sequence->setNoteLineWidth (id, w); });
        roll.syncNotesFromModel();
    }
    else
    {
        auto stops = workingGradientStops (noteDesignNoteId);
        // The drag still counts as handled when the selected stop no longer exists.
        if (selectedGradientStop < 0 || selectedGradientStop >= (int) stops.size())
            return true;
        const float moved = juce::jlimit (0.0f, 1.0f, (at.x - l.bar.getX()) / l.bar.getWidth());
        // Position alone may match a neighbour after sorting, so the colour is remembered as a
        // second key.
        const auto colour = stops[(size_t) selectedGradientStop].colour;
        stops[(size_t) selectedGradientStop].position = moved;
        sortStops (stops);
        // The selection must follow the stop when it passes another. Moving index 1 from 0.5 to
        // 0.7 past a stop at 0.6 makes it index 2, and the next move would otherwise drag the
        // wrong one.
        for (size_t i = 0; i < stops.size(); ++i)
            if (std::abs (stops[i].position - moved) < 0.001f && stops[i].colour == colour)
                selectedGradientStop = (int) i;
        designedNotesDo ([&] (int id) { roll.sequence->setGradientStops (id, stops); });
        roll.syncNotesFromModel();
    }

    roll.repaint();
    return true;
}

bool RollNoteDesignPanel::noteDesignKeyPressed (const juce::KeyPress& key)
{
    if (! roll.panelFlags.noteDesignOpen)
        return false;

    // Only a name entry takes keys: without one, Escape goes on to stop the sounds and the panel
    // closes through its own controls.
    const bool gradientRow = namingGradient;
    if (! gradientRow && ! namingDesign)
        return false;

    // If both name entries are open, the gradient name receives the keys.
    auto& text = gradientRow ? gradientNameText : designNameText;
    const auto c = key.getTextCharacter();
    if (key == juce::KeyPress::escapeKey)
    {
        (gradientRow ? namingGradient : namingDesign) = false;
        // Escape drops the typed text and saves nothing.
        text.clear();
    }
    else if (key == juce::KeyPress::returnKey)
        gradientRow ? saveNamedGradient() : saveNamedDesign();
    else if (key == juce::KeyPress::backspaceKey)
        text = text.dropLastCharacters (1);
    else if (c >= 32 && c <= 126 && text.length() < kMaxNameLength)
        text += juce::String::charToString (c);

    roll.repaint();
    // Keys that add nothing, such as a character beyond the 20 allowed or outside printable ASCII,
    // are still consumed while a name is being typed.
    return true;
}

bool RollNoteDesignPanel::noteDesignWheel (float deltaY)
{
    if (! roll.panelFlags.noteDesignOpen)
        return false;
    // A positive delta scrolls back towards the top and stops at 0: from 100, a delta of 0.25
    // gives 85.
    noteDesignScroll = std::max (0.0f, noteDesignScroll - kWheelStep * deltaY);
    roll.repaint();
    return true;
}
